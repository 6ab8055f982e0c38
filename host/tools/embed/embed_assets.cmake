# The embedding step: every file under app/ goes into the executable,
# Brotli-compressed, as one blob linked with .incbin plus a generated table.
#
#   lumevo_embed_assets(TARGET target APP_DIR dir)
#
# The glob is checked again at every build, so a new, renamed or removed app
# file changes the table without re-running CMake by hand.

add_executable(lumevo_embed ${CMAKE_CURRENT_LIST_DIR}/embed.cpp)
target_link_libraries(lumevo_embed PRIVATE PkgConfig::BROTLI Threads::Threads lumevo_warnings)

function(lumevo_embed_assets)
  cmake_parse_arguments(E "" "TARGET;APP_DIR" "" ${ARGN})
  file(GLOB_RECURSE all_files CONFIGURE_DEPENDS LIST_DIRECTORIES false "${E_APP_DIR}/*")

  # Editor and system leftovers, and hidden files, are never part of the front end.
  set(app_files "")
  foreach(file IN LISTS all_files)
    file(RELATIVE_PATH relative "${E_APP_DIR}" "${file}")
    if(relative MATCHES "(^|/)\\." OR relative MATCHES "(~|\\.swp|\\.swo|\\.orig|\\.rej|\\.tmp|\\.bak)$"
       OR relative MATCHES "(^|/)#[^/]*#$" OR relative MATCHES "(^|/)(Thumbs\\.db|desktop\\.ini)$")
      continue()
    endif()
    list(APPEND app_files "${file}")
  endforeach()

  set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/embedded")
  set(blob "${out_dir}/assets.br")
  set(table "${out_dir}/embedded_assets.cpp")
  set(asm "${out_dir}/embedded_assets.S")
  file(MAKE_DIRECTORY "${out_dir}")

  add_custom_command(
    OUTPUT "${blob}" "${table}" "${asm}"
    COMMAND lumevo_embed "${E_APP_DIR}" "${blob}" "${table}" "${asm}" ${app_files}
    DEPENDS lumevo_embed ${app_files}
    COMMENT "Compressing the front end (app/) into the executable"
    VERBATIM)

  # .incbin is invisible to the compiler's dependency scan: name the blob by hand.
  set_source_files_properties("${asm}" PROPERTIES OBJECT_DEPENDS "${blob}")
  target_sources(${E_TARGET} PRIVATE "${table}" "${asm}")
endfunction()
