# The packages checked the way a distribution and a software centre check
# them: Debian's lintian on the .deb, desktop-file-validate on the desktop
# entries and appstreamcli on the metainfo, each failing on a warning.
# Making the packages strips and compresses the executable, and lintian takes
# its time: those tests carry the label "slow" (left out of the sanitizer
# run, whose executable is not what ships). All carry "packaging".
set(test_packages "${CMAKE_BINARY_DIR}/packaging/test-packages")
find_program(LUMEVO_LINTIAN lintian)
find_program(LUMEVO_DESKTOP_FILE_VALIDATE desktop-file-validate)
find_program(LUMEVO_APPSTREAMCLI appstreamcli)

# From what the build made, as `cpack` in the build folder would, into a
# folder of the tests' own so no release in the build folder is touched.
add_test(NAME packaging_make_packages
         COMMAND sh -c [[rm -rf "$1" && exec "$2" --config "$3" -B "$1"]] sh
                 "${test_packages}" "${CMAKE_CPACK_COMMAND}" "${CMAKE_BINARY_DIR}/CPackConfig.cmake")
set_tests_properties(packaging_make_packages PROPERTIES FIXTURES_SETUP lumevo_packages)

add_test(NAME packaging_lintian
         COMMAND sh -c [[exec "$1" --fail-on error,warning --display-info "$2"/lumevo_*.deb]] sh
                 "${LUMEVO_LINTIAN}" "${test_packages}")

# The files a teacher's menu, manual and install.sh need, in the bundle's
# one folder.
add_test(NAME packaging_bundle_contents
         COMMAND sh -c [[
           listing=$(tar -tzf "$1/$2.tar.gz") || exit 1
           status=0
           for file in install.sh VERSION bin/lumevo share/applications/lumevo.desktop \
                       share/man/man1/lumevo.1.gz share/doc/lumevo/copyright \
                       share/doc/lumevo/changelog.gz; do
             printf '%s\n' "$listing" | grep -qxF "$2/$file" || { echo "missing: $2/$file"; status=1; }
           done
           exit $status]] sh "${test_packages}" "${LUMEVO_BUNDLE_NAME}")

# The .deb's files as installed: the metainfo's launchable, icon and desktop
# entry are looked up in the same tree.
add_test(NAME packaging_appstream_tree
         COMMAND sh -c [[
           root=$(mktemp -d) && trap 'rm -rf "$root"' EXIT
           dpkg-deb -x "$2"/lumevo_*.deb "$root" && "$1" validate-tree --no-net --explain "$root"]]
                 sh "${LUMEVO_APPSTREAMCLI}" "${test_packages}")

set_tests_properties(packaging_make_packages packaging_lintian packaging_bundle_contents
                     packaging_appstream_tree PROPERTIES LABELS "slow;packaging")
set_tests_properties(packaging_lintian packaging_bundle_contents packaging_appstream_tree
                     PROPERTIES FIXTURES_REQUIRED lumevo_packages)

# The configured files themselves, without making a package: quick enough for
# every run.
# desktop-file-validate passes a file with only hints, such as two main
# categories (the menu then shows Lumevo twice): any message fails here.
add_test(NAME packaging_desktop_entries
         COMMAND sh -c [=[out=$("$@" 2>&1); status=$?; printf '%s' "$out"; [ $status -eq 0 ] && [ -z "$out" ]]=]
                 sh "${LUMEVO_DESKTOP_FILE_VALIDATE}" "${staged}/bundle/lumevo.desktop"
                 "${staged}/deb/${LUMEVO_APP_ID}.desktop")
add_test(NAME packaging_appstream_metainfo
         COMMAND "${LUMEVO_APPSTREAMCLI}" validate --no-net --explain
                 "${staged}/deb/${LUMEVO_APP_ID}.metainfo.xml")
set_tests_properties(packaging_desktop_entries packaging_appstream_metainfo
                     PROPERTIES LABELS packaging)
