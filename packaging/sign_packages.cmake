# Run by CPack after each generator has made its package: with a minisign
# secret key given (-DLUMEVO_SIGN_KEY=FILE), each package gets its .minisig
# beside it, the trusted comment naming the version and the file, which is
# what the update feed publishes with the release.
if(NOT CPACK_LUMEVO_SIGN_KEY)
  return()
endif()
find_program(LUMEVO_MINISIGN minisign)
if(NOT LUMEVO_MINISIGN)
  message(FATAL_ERROR "LUMEVO_SIGN_KEY is set but minisign is not installed (apt-get install minisign)")
endif()
foreach(file IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(name "${file}" NAME)
  # CPack hands over the package in its working folder before copying it out;
  # the signature goes straight to where the package ends up.
  set(signature "${CPACK_PACKAGE_DIRECTORY}/${name}.minisig")
  execute_process(
    COMMAND "${LUMEVO_MINISIGN}" -S -s "${CPACK_LUMEVO_SIGN_KEY}" -m "${file}" -x "${signature}"
            -t "lumevo ${CPACK_PACKAGE_VERSION} ${name}"
    RESULT_VARIABLE signed)
  if(NOT signed EQUAL 0)
    message(FATAL_ERROR "minisign could not sign ${file}")
  endif()
  message(STATUS "Signed ${name}: ${signature}")
endforeach()
