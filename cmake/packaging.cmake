# Releases: `cmake --build <dir> --target package` makes
#  - lumevo-<version>-linux-x86_64.tar.gz, the per-user bundle: one folder with
#    install.sh, VERSION, bin/lumevo, the desktop entry, the icons and the
#    licence texts; install.sh puts it under the teacher's home without root;
#  - lumevo_<version>_amd64.deb, installed system-wide by the system's
#    software tool, depending on chromium.
# The two share the executable, icons and licences (component "app"); each
# adds its own desktop entry (components "bundle" and "deb"), chosen per
# generator in packaging/cpack_per_generator.cmake.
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

# The bundle's entry names the command; install.sh writes in the full path of
# ~/.local/bin/lumevo. The package's names /usr/bin/lumevo.
set(LUMEVO_DESKTOP_EXEC lumevo)
configure_file("${packaging}/lumevo.desktop.in" "${staged}/bundle/lumevo.desktop" @ONLY)
set(LUMEVO_DESKTOP_EXEC /usr/bin/lumevo)
configure_file("${packaging}/lumevo.desktop.in" "${staged}/deb/lumevo.desktop" @ONLY)
file(WRITE "${staged}/VERSION" "${PROJECT_VERSION}\n")

install(FILES "${staged}/bundle/lumevo.desktop" DESTINATION share/applications COMPONENT bundle)
install(PROGRAMS "${packaging}/install.sh" DESTINATION . COMPONENT bundle)
install(FILES "${staged}/VERSION" DESTINATION . COMPONENT bundle)
install(FILES "${staged}/deb/lumevo.desktop" DESTINATION share/applications COMPONENT deb)

set(CPACK_PACKAGE_NAME lumevo)
set(CPACK_PACKAGE_VENDOR "Lumevo")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Lesson presentations and handouts for the TechPro Hospitality and Tourism electives")
set(CPACK_PACKAGE_CONTACT "Lumevo developer <lumevo@localhost>")
set(CPACK_GENERATOR TGZ DEB)
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_THREADS 0)

set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_PACKAGE_FILE_NAME "lumevo-${PROJECT_VERSION}-${LUMEVO_PLATFORM_KEY}")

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
