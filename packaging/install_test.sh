#!/bin/sh
# install.sh against made-up bundles in a temporary home: a good bundle
# installs and runs from ~/.local/bin, a newer one switches `current` and keeps
# the one before, and each hostile archive is refused with nothing installed
# touched and nothing written outside the home.
#   install_test.sh PATH/TO/install.sh
set -u
script=${1:?usage: install_test.sh PATH/TO/install.sh}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
unset XDG_DATA_HOME
mkdir -p "$HOME"
lib="$HOME/.local/lib/lumevo"
failures=0

fail() {
  printf 'FAIL: %s\n' "$*"
  failures=$((failures + 1))
}
expect_eq() {  # what, got, wanted
  [ "$2" = "$3" ] || fail "$1: got '$2', wanted '$3'"
}

# A bundle folder named top in $1 for version $2, made as the build makes it.
make_bundle() {
  root=$1/top
  mkdir -p "$root/bin" "$root/share/applications" "$root/share/icons/hicolor/32x32/apps" \
    "$root/share/doc/lumevo" "$root/share/man/man1"
  printf '%s\n' "$2" >"$root/VERSION"
  printf '#!/bin/sh\necho "lumevo %s"\n' "$2" >"$root/bin/lumevo"
  chmod 755 "$root/bin/lumevo"
  printf '[Desktop Entry]\nType=Application\nName=Lumevo\nExec=lumevo\nTryExec=lumevo\nIcon=lumevo\nStartupWMClass=Lumevo\n' \
    >"$root/share/applications/lumevo.desktop"
  printf 'png' >"$root/share/icons/hicolor/32x32/apps/lumevo.png"
  printf 'licence' >"$root/share/doc/lumevo/copyright"
  printf '%s' ".TH LUMEVO 1 $2" | gzip >"$root/share/man/man1/lumevo.1.gz"
  # A link that stays inside is allowed.
  ln -s copyright "$root/share/doc/lumevo/COPYING"
  cp "$script" "$root/install.sh"
}

archive() {  # name, folder holding top, then tar options
  name=$1
  dir=$2
  shift 2
  tar -czf "$work/$name.tar.gz" -C "$dir" top "$@"
  printf '%s' "$work/$name.tar.gz"
}

# A good bundle installs.
mkdir -p "$work/v1"
make_bundle "$work/v1" 0.5.8
out=$(sh "$script" "$(archive good-0.5.8 "$work/v1")" 2>&1) || fail "0.5.8 was refused: $out"
expect_eq "current after the first install" "$(readlink "$lib/current")" 0.5.8
expect_eq "the command starts the installed version" "$("$HOME/.local/bin/lumevo")" "lumevo 0.5.8"
desktop="$HOME/.local/share/applications/lumevo.desktop"
grep -qx "Exec=\"$HOME/.local/bin/lumevo\"" "$desktop" || fail "desktop entry Exec: $(grep Exec= "$desktop")"
grep -qx "StartupWMClass=Lumevo" "$desktop" || fail "desktop entry lost StartupWMClass"
[ -f "$HOME/.local/share/icons/hicolor/32x32/apps/lumevo.png" ] || fail "icon not installed"
[ -L "$lib/0.5.8/share/doc/lumevo/COPYING" ] || fail "an inside link was not kept"

# A newer one switches current and keeps the one before.
mkdir -p "$work/v2"
make_bundle "$work/v2" 0.5.9
out=$(sh "$script" "$(archive good-0.5.9 "$work/v2")" 2>&1) || fail "0.5.9 was refused: $out"
expect_eq "current after the update" "$(readlink "$lib/current")" 0.5.9
expect_eq "previous after the update" "$(readlink "$lib/previous")" 0.5.8
expect_eq "the command starts the new version" "$("$HOME/.local/bin/lumevo")" "lumevo 0.5.9"
[ -x "$lib/0.5.8/bin/lumevo" ] || fail "the version before was not kept"
expect_eq "man reads the new version's page" \
  "$(gzip -dc "$HOME/.local/share/man/man1/lumevo.1.gz")" ".TH LUMEVO 1 0.5.9"

# An unpacked bundle installs from its own folder.
mkdir -p "$work/v3"
make_bundle "$work/v3" 0.6.0-beta.1
out=$(sh "$work/v3/top/install.sh" 2>&1) || fail "the unpacked 0.6.0-beta.1 was refused: $out"
expect_eq "current after the unpacked install" "$(readlink "$lib/current")" 0.6.0-beta.1

# A genuine bundle of another version, offered as the expected one, is
# refused before anything moves; the expected version itself installs.
mkdir -p "$work/older"
make_bundle "$work/older" 0.5.7
out=$(sh "$script" "$(archive older-0.5.7 "$work/older")" 0.7.1 2>&1) &&
  fail "0.5.7 installed when 0.7.1 was expected"
case "$out" in
  *"lumevo install: the bundle holds version 0.5.7, not the expected 0.7.1."*) ;;
  *) fail "the wrong version was refused without saying so: $out" ;;
esac
expect_eq "current after the wrong version" "$(readlink "$lib/current")" 0.6.0-beta.1
[ ! -e "$lib/0.5.7" ] || fail "the wrong version's folder was made"
[ -z "$(find "$lib" -maxdepth 1 -name '.*.*' ! -name .install.lock | head -n 1)" ] || fail "the wrong version left a folder"
out=$(sh "$script" "$(archive expected-0.5.7 "$work/older")" 0.5.7 2>&1) ||
  fail "0.5.7 was refused when it was expected: $out"
expect_eq "current after the expected version" "$(readlink "$lib/current")" 0.5.7
sh "$work/v3/top/install.sh" >/dev/null 2>&1 || fail "0.6.0-beta.1 could not be put back"

# Hostile archives. Each case: name | how its folder is spoiled | tar options.
# The spoiling runs in the folder holding top; $work/outside is the place an
# escaping entry would reach.
mkdir -p "$work/outside"
state_before=$(cd "$HOME" && find . -printf '%p %y %l %s\n' | sort)
while IFS='|' read -r name spoil options; do
  [ -n "$name" ] || continue
  dir="$work/case-$name"
  mkdir -p "$dir"
  make_bundle "$dir" 0.7.0
  (cd "$dir" && eval "$spoil")
  # shellcheck disable=SC2086
  bad=$(eval archive "bad-$name" "\"$dir\"" $options)
  if out=$(sh "$script" "$bad" 2>&1); then
    fail "$name: installed, wanted a refusal"
  else
    case "$out" in
      *"lumevo install: "*) ;;
      *) fail "$name: refused without saying why: $out" ;;
    esac
  fi
  [ ! -e "$lib/0.7.0" ] || fail "$name: a version folder was made"
  [ -z "$(ls -A "$work/outside")" ] || fail "$name: wrote outside: $(ls -A "$work/outside")"
  [ ! -e "$HOME/escaped" ] || fail "$name: wrote into the home"
  leftovers=$(find "$lib" -maxdepth 1 -name '.*.*' ! -name .install.lock | head -n 1)
  [ -z "$leftovers" ] || fail "$name: left $leftovers"
  expect_eq "$name: current" "$(readlink "$lib/current")" 0.6.0-beta.1
  rm -rf "$work/outside"/* "$HOME/escaped"
done <<EOF
dot-dot|printf x >top/evil|-P --transform=s,^top/evil,top/../../../../../escaped,
dot-dot-inside|mkdir top/a; printf x >top/a/evil|-P --transform=s,^top/a/evil,top/a/../../../outside/evil,
absolute|printf x >top/evil|-P --transform=s,^top/evil,$work/outside/evil,
link-absolute|ln -s "$work/outside" top/share/out|
link-climbing|ln -s ../../../.. top/bin/up|
link-then-file|ln -s "$work/outside" top/out; mkdir real; printf x >real/evil|-P --transform=s,^real/evil,top/out/evil, real
hard-link|ln top/bin/lumevo top/bin/again|
fifo|mkfifo top/pipe|
version-climbs|printf '../../escaped\n' >top/VERSION|
version-not-semantic|printf 'latest\n' >top/VERSION|
two-folders|mkdir second; printf x >second/f|second
no-executable|rm top/bin/lumevo|
EOF
state_after=$(cd "$HOME" && find . -printf '%p %y %l %s\n' | sort)
expect_eq "the installed versions after the refusals" "$state_after" "$state_before"
expect_eq "the command after the refusals" "$("$HOME/.local/bin/lumevo")" "lumevo 0.6.0-beta.1"

if [ "$failures" -ne 0 ]; then
  printf '%d failures\n' "$failures"
  exit 1
fi
echo "install.sh: all cases hold"
