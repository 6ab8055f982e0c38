# Read by CPack once per generator: the bundle takes the per-user desktop entry
# and install.sh, the .deb the system-wide entry, and both the shared files.
if(CPACK_GENERATOR MATCHES "DEB")
  set(CPACK_COMPONENTS_ALL app deb)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  set(CPACK_COMPONENTS_ALL app bundle)
  set(CPACK_PACKAGING_INSTALL_PREFIX "")
  # One folder named after the release, which install.sh sits in.
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()
