#!/bin/sh
# Installs a Lumevo bundle for the teacher who runs it, without root:
#   ~/.local/lib/lumevo/<version>/   the bundle's files
#   ~/.local/lib/lumevo/current      link to the version that starts
#   ~/.local/lib/lumevo/previous     link to the version before it (kept for going back)
#   ~/.local/bin/lumevo              link to current/bin/lumevo
#   ~/.local/share/applications/lumevo.desktop, the icons and the manual page
#
#   install.sh                         installs the unpacked bundle this script sits in
#   install.sh BUNDLE.tar.gz [VERSION]  checks and unpacks the archive itself first;
#                                       with VERSION, refuses a bundle of any other
#                                       version (the updater passes the version it
#                                       offered and checked the signature of)
#
# An archive is checked before anything is unpacked, and the unpacked tree
# again before it is moved into place: a name that is absolute or climbs with
# "..", a hard link, a device or pipe, or a symbolic link that could point out
# of the version folder refuses the whole bundle, and nothing installed before
# is touched.
set -eu

say() { printf '%s\n' "$*" >&2; }
refuse() {
  say "lumevo install: $*"
  exit 1
}

[ -n "${HOME:-}" ] || refuse "HOME is not set."
lib_root="$HOME/.local/lib/lumevo"
bin_dir="$HOME/.local/bin"
data_home="${XDG_DATA_HOME:-$HOME/.local/share}"

staging=""
cleanup() {
  if [ -n "$staging" ] && [ -d "$staging" ]; then rm -rf "$staging"; fi
}
trap cleanup EXIT
trap 'exit 1' HUP INT TERM

# A link target stays inside the folder of its link (or below) when it is
# relative and never climbs.
link_target_stays_inside() {
  case "$1" in
    "" | /*) return 1 ;;
  esac
  case "/$1/" in
    */../*) return 1 ;;
  esac
  return 0
}

check_member_name() {
  case "$1" in
    "" | /*) refuse "the bundle holds an absolute path: $1" ;;
  esac
  case "/$1/" in
    */../*) refuse "the bundle holds a path that climbs out with '..': $1" ;;
  esac
  # GNU tar lists a name holding a newline or a backslash with a backslash
  # escape; such names have no place in a release.
  case "$1" in
    *\\*) refuse "the bundle holds a name with unusual characters: $1" ;;
  esac
}

check_archive() {
  archive=$1
  names=$(tar -tzf "$archive") || refuse "$archive is not a readable .tar.gz bundle."
  [ -n "$names" ] || refuse "$archive is empty."
  printf '%s\n' "$names" | while IFS= read -r name; do
    check_member_name "$name"
  done
  # Member kinds from the long listing: only files, folders and symbolic
  # links whose target stays inside.
  tar -tvzf "$archive" | while IFS= read -r line; do
    case "$line" in
      -* | d*) ;;
      l*)
        rest=${line#* -> }
        [ "$rest" != "$line" ] || refuse "the bundle holds a link that cannot be read: $line"
        case "$rest" in
          *" -> "*) refuse "the bundle holds a link that cannot be read: $line" ;;
        esac
        link_target_stays_inside "$rest" || refuse "the bundle holds a link out of its folder: $line"
        ;;
      h*) refuse "the bundle holds a hard link: $line" ;;
      *) refuse "the bundle holds something that is not a file, folder or link: $line" ;;
    esac
  done
}

# The unpacked tree, checked from the file system itself (no listing to parse).
check_tree() {
  tree=$1
  odd=$(find "$tree" ! -type f ! -type d ! -type l -print | head -n 1)
  [ -z "$odd" ] || refuse "the bundle holds something that is not a file, folder or link: ${odd#"$tree"/}"
  linked=$(find "$tree" -type f -links +1 -print | head -n 1)
  [ -z "$linked" ] || refuse "the bundle holds a hard link: ${linked#"$tree"/}"
  find "$tree" -type l -print | while IFS= read -r link; do
    target=$(readlink "$link")
    link_target_stays_inside "$target" || refuse "the bundle holds a link out of its folder: ${link#"$tree"/} -> $target"
  done
}

mkdir -p "$lib_root"
# Every Lumevo start tidies what an install left half done; while this holds
# the lock, the folders made here and the version switched to are not that.
if command -v flock >/dev/null 2>&1; then
  exec 9>"$lib_root/.install.lock"
  flock -w 60 9 || refuse "another install of Lumevo is still running."
fi

expected=""
if [ $# -ge 2 ]; then expected=$2; fi
if [ $# -ge 1 ]; then
  archive=$1
  [ -f "$archive" ] || refuse "$archive: no such file."
  check_archive "$archive"
  staging=$(mktemp -d "$lib_root/.unpack.XXXXXX")
  tar -xzf "$archive" -C "$staging" --no-same-owner --no-same-permissions ||
    refuse "$archive could not be unpacked."
  check_tree "$staging"
  # One top folder, the bundle.
  set -- "$staging"/*
  [ $# -eq 1 ] && [ -d "$1" ] && [ ! -L "$1" ] || refuse "$archive must hold one folder, the bundle."
  bundle=$1
else
  bundle=$(cd "$(dirname "$0")" && pwd -P)
  check_tree "$bundle"
fi

[ -f "$bundle/VERSION" ] || refuse "the bundle has no VERSION file."
version=$(head -n 1 "$bundle/VERSION")
# The version names a folder: digits, dots and a plain pre-release tag only.
printf '%s\n' "$version" | grep -Eq '^[0-9]+\.[0-9]+\.[0-9]+(-[0-9A-Za-z.]+)?$' ||
  refuse "the bundle's version is not a version: $version"
# A genuine release of another version, offered under this one's name, must
# not take its place: nothing is moved before this holds.
if [ -n "$expected" ] && [ "$version" != "$expected" ]; then
  refuse "the bundle holds version $version, not the expected $expected."
fi
[ -f "$bundle/bin/lumevo" ] && [ ! -L "$bundle/bin/lumevo" ] || refuse "the bundle has no bin/lumevo."

target="$lib_root/$version"
current_before=""
if [ -L "$lib_root/current" ]; then current_before=$(readlink "$lib_root/current"); fi

# The running version's folder is never replaced in place: the same version
# again goes in beside it, then takes its name.
incoming=$(mktemp -d "$lib_root/.incoming.XXXXXX")
if [ -n "$staging" ]; then
  rmdir "$incoming"
  mv "$bundle" "$incoming"
else
  cp -R -P "$bundle/." "$incoming/"
fi
chmod 0755 "$incoming" "$incoming/bin/lumevo"
if [ -e "$target" ] || [ -L "$target" ]; then
  old=$(mktemp -d "$lib_root/.old.XXXXXX")
  mv "$target" "$old/"
  mv "$incoming" "$target"
  rm -rf "$old"
else
  mv "$incoming" "$target"
fi

# Switched by renaming a new link over the old one, so a start at any moment
# finds either the old version or the new one.
switch_link() {
  ln -sfn "$1" "$lib_root/.$2.new"
  mv -T "$lib_root/.$2.new" "$lib_root/$2"
}
if [ -n "$current_before" ] && [ "$current_before" != "$version" ] && [ -d "$lib_root/$current_before" ]; then
  switch_link "$current_before" previous
fi
switch_link "$version" current

mkdir -p "$bin_dir"
ln -sfn "$lib_root/current/bin/lumevo" "$bin_dir/.lumevo.new"
mv -T "$bin_dir/.lumevo.new" "$bin_dir/lumevo"

# The desktop entry starts the link by its full path: ~/.local/bin is not on
# every desktop session's PATH.
apps="$data_home/applications"
mkdir -p "$apps"
if [ -f "$target/share/applications/lumevo.desktop" ]; then
  sed "s|^Exec=.*|Exec=\"$bin_dir/lumevo\"|; s|^TryExec=.*|TryExec=$bin_dir/lumevo|" \
    "$target/share/applications/lumevo.desktop" >"$apps/.lumevo.desktop.new"
  mv "$apps/.lumevo.desktop.new" "$apps/lumevo.desktop"
fi
if [ -d "$target/share/icons/hicolor" ]; then
  for icon in "$target"/share/icons/hicolor/*/apps/lumevo.png; do
    [ -f "$icon" ] || continue
    size=$(basename "$(dirname "$(dirname "$icon")")")
    mkdir -p "$data_home/icons/hicolor/$size/apps"
    cp "$icon" "$data_home/icons/hicolor/$size/apps/lumevo.png"
  done
fi
# man finds ~/.local/share/man through ~/.local/bin on the PATH; the page is a
# link through current, so each update brings its own.
if [ -f "$target/share/man/man1/lumevo.1.gz" ]; then
  mkdir -p "$data_home/man/man1"
  ln -sfn "$lib_root/current/share/man/man1/lumevo.1.gz" "$data_home/man/man1/.lumevo.1.gz.new"
  mv -T "$data_home/man/man1/.lumevo.1.gz.new" "$data_home/man/man1/lumevo.1.gz"
fi
# Menus pick the entry up sooner where these tools are there; neither is needed.
if command -v update-desktop-database >/dev/null 2>&1; then
  update-desktop-database -q "$apps" 2>/dev/null || true
fi
if command -v gtk-update-icon-cache >/dev/null 2>&1; then
  gtk-update-icon-cache -q -t "$data_home/icons/hicolor" 2>/dev/null || true
fi

say "Lumevo $version is installed: start it from the menu or with $bin_dir/lumevo"
