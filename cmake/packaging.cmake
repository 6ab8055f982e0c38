# Releases: `cmake --build <dir> --target package` makes
#  - lumevo-<version>-linux-x86_64.tar.gz, the per-user bundle: one folder with
#    install.sh, VERSION, bin/lumevo, the desktop entry, the icons, the manual
#    page and the licence texts; install.sh puts it under the teacher's home
#    without root;
#  - lumevo_<version>_amd64.deb, installed system-wide by the system's
#    software tool, depending on chromium, with the AppStream metainfo that
#    software centres list it by;
#  - lumevo-<version>-screenshot.png, the picture the metainfo points to,
#    published with the release files.
# The two packages share the executable, icons, manual page, changelog and
# licences (component "app"); each adds its own desktop entry (components
# "bundle" and "deb"), chosen per generator in
# packaging/cpack_per_generator.cmake.
if(LUMEVO_TESTS)
  add_test(NAME packaging_install_script
           COMMAND sh "${PROJECT_SOURCE_DIR}/packaging/install_test.sh"
                   "${PROJECT_SOURCE_DIR}/packaging/install.sh")
endif()
if(NOT TARGET lumevo)
  return()
endif()

set(LUMEVO_PLATFORM_KEY "linux-x86_64")
set(packaging "${PROJECT_SOURCE_DIR}/packaging")
set(staged "${CMAKE_BINARY_DIR}/packaging")

# Who makes Lumevo, as the packages, the manual page and the software centre
# name it; the application identifier also names the data folder.
set(LUMEVO_APP_ID com.orvanta.lumevo)
set(LUMEVO_DEVELOPER "Orvanta Learning Studio")
set(LUMEVO_SUPPORT_ADDRESS support@orvanta.ph)
set(LUMEVO_HOMEPAGE https://lumevo.ph)
set(LUMEVO_PACKAGE_MAINTAINER "${LUMEVO_DEVELOPER} <${LUMEVO_SUPPORT_ADDRESS}>"
    CACHE STRING "Maintainer of the .deb and signer of its changelog: \"Name <address>\"")
# Where the release files are published; the metainfo's screenshot is one.
set(LUMEVO_RELEASE_BASE "${LUMEVO_HOMEPAGE}/updates/lumevo" CACHE STRING
    "Address the release files (packages, signatures, screenshot) are published under")

include("${packaging}/release_notes.cmake")
lumevo_release_notes("${packaging}/releases.txt" "${PROJECT_VERSION}" lumevo
                     "${LUMEVO_PACKAGE_MAINTAINER}" LUMEVO_RELEASE)

# The screenshot goes beside the packages under a name of its own version,
# so each release's metainfo shows the picture of that release.
set(screenshot "${packaging}/screenshot-library.png")
set(LUMEVO_SCREENSHOT_NAME "lumevo-${PROJECT_VERSION}-screenshot.png")
set(LUMEVO_SCREENSHOT_URL "${LUMEVO_RELEASE_BASE}/${LUMEVO_SCREENSHOT_NAME}")
file(READ "${screenshot}" png_head LIMIT 24 HEX)
string(SUBSTRING "${png_head}" 32 8 width_hex)
string(SUBSTRING "${png_head}" 40 8 height_hex)
math(EXPR LUMEVO_SCREENSHOT_WIDTH "0x${width_hex}")
math(EXPR LUMEVO_SCREENSHOT_HEIGHT "0x${height_hex}")
configure_file("${screenshot}" "${CMAKE_BINARY_DIR}/${LUMEVO_SCREENSHOT_NAME}" COPYONLY)

install(TARGETS lumevo RUNTIME DESTINATION bin COMPONENT app)
foreach(size_file 32x32:32x32.png 128x128:128x128.png 256x256:128x128@2x.png)
  string(REPLACE ":" ";" pair "${size_file}")
  list(GET pair 0 size)
  list(GET pair 1 file)
  install(FILES "${PROJECT_SOURCE_DIR}/app/icons/${file}" DESTINATION "share/icons/hicolor/${size}/apps"
          RENAME lumevo.png COMPONENT app)
endforeach()
install(FILES "${packaging}/copyright" "${LUMEVO_GENERATED_APP_DIR}/js/vendor/fontawesome.LICENSE.txt"
              "${LUMEVO_GENERATED_APP_DIR}/js/vendor/three.LICENSE.txt"
        DESTINATION share/doc/lumevo COMPONENT app)
if(EXISTS /usr/share/doc/nlohmann-json3-dev/copyright)
  install(FILES /usr/share/doc/nlohmann-json3-dev/copyright DESTINATION share/doc/lumevo
          RENAME nlohmann-json.copyright COMPONENT app)
endif()

# The manual page and the changelog, gzipped at their best and without a
# name or time in the header, as Debian's policy asks (the same sources give
# the same bytes).
configure_file("${packaging}/lumevo.1.in" "${staged}/lumevo.1" @ONLY)
file(WRITE "${staged}/changelog.in" "${LUMEVO_RELEASE_CHANGELOG}")
configure_file("${staged}/changelog.in" "${staged}/changelog" COPYONLY)
find_program(LUMEVO_GZIP gzip REQUIRED)
foreach(doc lumevo.1 changelog)
  add_custom_command(OUTPUT "${staged}/${doc}.gz"
                     COMMAND "${LUMEVO_GZIP}" -9n -c "${staged}/${doc}" > "${staged}/${doc}.gz"
                     DEPENDS "${staged}/${doc}" VERBATIM)
endforeach()
add_custom_target(lumevo_package_docs ALL DEPENDS "${staged}/lumevo.1.gz" "${staged}/changelog.gz")
install(FILES "${staged}/lumevo.1.gz" DESTINATION share/man/man1 COMPONENT app)
install(FILES "${staged}/changelog.gz" DESTINATION share/doc/lumevo COMPONENT app)

# The bundle's entry names the command; install.sh writes in the full path of
# ~/.local/bin/lumevo and installs it as lumevo.desktop. The package's entry
# names /usr/bin/lumevo and is named by the application identifier, which the
# metainfo's launchable gives.
set(LUMEVO_DESKTOP_EXEC lumevo)
configure_file("${packaging}/lumevo.desktop.in" "${staged}/bundle/lumevo.desktop" @ONLY)
set(LUMEVO_DESKTOP_EXEC /usr/bin/lumevo)
configure_file("${packaging}/lumevo.desktop.in" "${staged}/deb/${LUMEVO_APP_ID}.desktop" @ONLY)
set(LUMEVO_APPSTREAM_RELEASES "${LUMEVO_RELEASE_APPSTREAM}")
configure_file("${packaging}/${LUMEVO_APP_ID}.metainfo.xml.in"
               "${staged}/deb/${LUMEVO_APP_ID}.metainfo.xml" @ONLY)
file(WRITE "${staged}/VERSION" "${PROJECT_VERSION}\n")

install(FILES "${staged}/bundle/lumevo.desktop" DESTINATION share/applications COMPONENT bundle)
install(PROGRAMS "${packaging}/install.sh" DESTINATION . COMPONENT bundle)
install(FILES "${staged}/VERSION" DESTINATION . COMPONENT bundle)
install(FILES "${staged}/deb/${LUMEVO_APP_ID}.desktop" DESTINATION share/applications COMPONENT deb)
install(FILES "${staged}/deb/${LUMEVO_APP_ID}.metainfo.xml" DESTINATION share/metainfo COMPONENT deb)

set(CPACK_PACKAGE_NAME lumevo)
set(CPACK_PACKAGE_VENDOR "${LUMEVO_DEVELOPER}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${LUMEVO_HOMEPAGE}")
# The synopsis stays under 80 characters; the lines below it are the
# package's extended description.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "lesson slides and handouts for TechPro Hospitality and Tourism")
set(CPACK_PACKAGE_DESCRIPTION [[
Lumevo holds a senior-high-school teacher's lessons for the DepEd TechPro
Hospitality and Tourism electives, arranged by the curriculum: subjects,
terms, weeks and sessions.

It presents a session's slides on the laptop and, at the same time, in a
second window on the projector; shows and prints a subject's documents
(pacing guides, daily lesson logs, lesson plans, learners' sheets, modules);
and builds assessments with a Table of Specifications, shuffled sets and
answer keys. Lessons are brought up to date at every start and kept on the
computer for classes without a connection. Quibo, the assistant, answers
questions about Lumevo offline.
]])
set(CPACK_PACKAGE_CONTACT "${LUMEVO_PACKAGE_MAINTAINER}")
set(CPACK_GENERATOR TGZ DEB)
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_THREADS 0)

set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(LUMEVO_BUNDLE_NAME "lumevo-${PROJECT_VERSION}-${LUMEVO_PLATFORM_KEY}")
set(CPACK_PACKAGE_FILE_NAME "${LUMEVO_BUNDLE_NAME}")

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_DEPENDS chromium)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_PROJECT_CONFIG_FILE "${packaging}/cpack_per_generator.cmake")
set(LUMEVO_SIGN_KEY "" CACHE FILEPATH "minisign secret key that signs the packages (none: unsigned)")
set(CPACK_LUMEVO_SIGN_KEY "${LUMEVO_SIGN_KEY}")
set(CPACK_POST_BUILD_SCRIPTS "${packaging}/sign_packages.cmake")
include(CPack)

if(LUMEVO_TESTS)
  include("${packaging}/package_tests.cmake")
endif()
