# Runs lumevo_embed the way the build does, over a copy of the fixture front
# end with one file taken away (REMOVE; "-" takes none, "twice" adds a second
# root that gives js/app.js again). EXPECT is "ok" for a run that must succeed,
# otherwise a pattern the failing run's message must hold.
file(REMOVE_RECURSE "${WORK}")
file(COPY "${FIXTURE}/" DESTINATION "${WORK}/app")
set(second_root "")
if(REMOVE STREQUAL "twice")
  file(COPY "${FIXTURE}/js/app.js" DESTINATION "${WORK}/generated/js")
  set(second_root --root "${WORK}/generated" "${WORK}/generated/js/app.js")
elseif(NOT REMOVE STREQUAL "-")
  file(REMOVE "${WORK}/app/${REMOVE}")
endif()
file(GLOB_RECURSE files LIST_DIRECTORIES false "${WORK}/app/*")

execute_process(
  COMMAND "${EMBED}" "${WORK}/assets.br" "${WORK}/table.cpp" "${WORK}/assets.S"
          --page index.html --page launch.html --page help/index.html
          --not-written-yet js/later.js
          --root "${WORK}/app" ${files} ${second_root}
  RESULT_VARIABLE result ERROR_VARIABLE message)

if(EXPECT STREQUAL "ok")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "lumevo_embed failed (${result}):\n${message}")
  endif()
  file(READ "${WORK}/table.cpp" table)
  foreach(key /index.html /help/index.html /js/app.js /img/mark.png)
    string(FIND "${table}" "\"${key}\"" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "the table has no ${key}:\n${table}")
    endif()
  endforeach()
elseif(result EQUAL 0)
  message(FATAL_ERROR "lumevo_embed succeeded; it should have failed with '${EXPECT}'")
elseif(NOT message MATCHES "${EXPECT}")
  message(FATAL_ERROR "lumevo_embed failed without naming '${EXPECT}':\n${message}")
endif()
