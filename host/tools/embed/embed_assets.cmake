# The embedding step: the front end goes into the executable, Brotli-compressed,
# as one blob linked with .incbin plus a generated table.
#
#   lumevo_embed_assets(TARGET target APP_DIR dir)
#
# The files are those under APP_DIR and those the build makes from npm packages
# (cmake/front_end.cmake). app/ is globbed rather than listed: it holds the
# pictures, sounds and page modules that change all the time, and what must not
# go missing is what the pages load, which lumevo_embed checks against the
# pages' own lists. The glob is checked again at every build, so a new, renamed
# or removed app file changes the table without re-running CMake by hand.
include_guard(GLOBAL)

function(lumevo_embed_assets)
  cmake_parse_arguments(E "" "TARGET;APP_DIR" "" ${ARGN})
  file(GLOB_RECURSE all_files CONFIGURE_DEPENDS LIST_DIRECTORIES false "${E_APP_DIR}/*")

  # Editor and system leftovers, and hidden files, are never part of the front
  # end; nor are copies of the generated files that an older setup wrote into
  # app/ (the build's own are the current ones).
  set(app_files "")
  foreach(file IN LISTS all_files)
    file(RELATIVE_PATH relative "${E_APP_DIR}" "${file}")
    if(relative MATCHES "(^|/)\\." OR relative MATCHES "(~|\\.swp|\\.swo|\\.orig|\\.rej|\\.tmp|\\.bak)$"
       OR relative MATCHES "(^|/)#[^/]*#$" OR relative MATCHES "(^|/)(Thumbs\\.db|desktop\\.ini)$"
       OR relative IN_LIST LUMEVO_GENERATED_APP_FILES)
      continue()
    endif()
    list(APPEND app_files "${file}")
  endforeach()

  lumevo_generate_app_files(generated_files)

  set(page_args "")
  foreach(page IN LISTS LUMEVO_APP_PAGES)
    list(APPEND page_args --page "${page}")
  endforeach()
  foreach(name IN LISTS LUMEVO_APP_NOT_WRITTEN_YET)
    if(EXISTS "${E_APP_DIR}/${name}")
      message(AUTHOR_WARNING "app/${name} is written now: take it off LUMEVO_APP_NOT_WRITTEN_YET "
                             "in cmake/front_end.cmake, so the build fails when it goes missing.")
    endif()
    list(APPEND page_args --not-written-yet "${name}")
  endforeach()

  set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/embedded")
  set(blob "${out_dir}/assets.br")
  set(table "${out_dir}/embedded_assets.cpp")
  set(asm "${out_dir}/embedded_assets.S")
  file(MAKE_DIRECTORY "${out_dir}")

  add_custom_command(
    OUTPUT "${blob}" "${table}" "${asm}"
    COMMAND lumevo_embed "${blob}" "${table}" "${asm}" ${page_args}
            --root "${E_APP_DIR}" ${app_files}
            --root "${LUMEVO_GENERATED_APP_DIR}" ${generated_files}
    DEPENDS lumevo_embed ${app_files} ${generated_files}
    COMMENT "Compressing the front end (app/ and the generated files) into the executable"
    VERBATIM)

  # .incbin is invisible to the compiler's dependency scan: name the blob by hand.
  set_source_files_properties("${asm}" PROPERTIES OBJECT_DEPENDS "${blob}")
  target_sources(${E_TARGET} PRIVATE "${table}" "${asm}")
endfunction()
