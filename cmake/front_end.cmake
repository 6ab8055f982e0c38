# The front end's part of the build: the pages whose lists of scripts, style
# sheets and pictures must all be embedded, and the files made from npm
# packages (the icon sprite, the vendored three.js and their licence texts).
# Those are build steps that write into this build folder, never into app/, so
# a plain CMake build embeds them, a changed package makes them again, and two
# build folders never fight over them.

set(LUMEVO_APP_PAGES index.html launch.html audience.html terms.html)

# Files the pages already load whose modules are still to be written. Only these
# may be missing; any other file a page names and app/ lacks fails the build.
set(LUMEVO_APP_NOT_WRITTEN_YET)

set(LUMEVO_GENERATED_APP_DIR "${CMAKE_BINARY_DIR}/generated/app")
# Paths under app/ of the generated files, as tools/generated.js lists them.
set(LUMEVO_GENERATED_APP_FILES
  js/icons.js js/vendor/fontawesome.LICENSE.txt js/vendor/three.min.js js/vendor/three.LICENSE.txt
  js/assistant/sources.js)

find_program(LUMEVO_NODE NAMES node nodejs)
if(NOT LUMEVO_NODE)
  message(FATAL_ERROR "Node.js is needed to make the front end's icons and three.js: install it "
                      "(scripts/setup does), then run `npm ci` in ${PROJECT_SOURCE_DIR}.")
endif()

# A missing or stale node_modules would leave the icons or three.js out of the
# executable, or old in it: both stop here with the command that mends them.
set(lumevo_modules "${PROJECT_SOURCE_DIR}/node_modules")
file(READ "${PROJECT_SOURCE_DIR}/package.json" lumevo_package_json)
foreach(package three @fortawesome/free-solid-svg-icons)
  set(manifest "${lumevo_modules}/${package}/package.json")
  set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${manifest}")
  if(NOT EXISTS "${manifest}")
    message(FATAL_ERROR "The npm package ${package} is not installed (there is no "
                        "node_modules/${package}): run `npm ci` in ${PROJECT_SOURCE_DIR}, then run CMake again.")
  endif()
  string(JSON wanted ERROR_VARIABLE no_pin GET "${lumevo_package_json}" dependencies "${package}")
  file(READ "${manifest}" installed_json)
  string(JSON installed ERROR_VARIABLE no_version GET "${installed_json}" version)
  # Only a pinned version can be compared; a range is npm's to resolve.
  if(wanted MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$" AND NOT installed STREQUAL wanted)
    message(FATAL_ERROR "node_modules/${package} is version ${installed} but package.json asks for "
                        "${wanted}: run `npm ci` in ${PROJECT_SOURCE_DIR}, then run CMake again.")
  endif()
endforeach()
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             "${PROJECT_SOURCE_DIR}/package.json")

# Declares, in the calling folder, the steps that make the generated files, and
# sets out_var to the files they make (under LUMEVO_GENERATED_APP_DIR). Each
# step depends on its tool and on every package file the tool reads.
function(lumevo_generate_app_files out_var)
  set(dir "${LUMEVO_GENERATED_APP_DIR}")
  set(tools "${PROJECT_SOURCE_DIR}/tools")
  set(modules "${PROJECT_SOURCE_DIR}/node_modules")

  set(fontawesome "${modules}/@fortawesome/free-solid-svg-icons")
  set(icons "${dir}/js/icons.js" "${dir}/js/vendor/fontawesome.LICENSE.txt")
  add_custom_command(
    OUTPUT ${icons}
    COMMAND "${LUMEVO_NODE}" "${tools}/make-icons.js" "${dir}"
    DEPENDS "${tools}/make-icons.js" "${tools}/generated.js" "${fontawesome}/package.json"
            "${fontawesome}/index.js" "${fontawesome}/LICENSE.txt"
    COMMENT "Making the icon sprite (js/icons.js) from Font Awesome Free"
    VERBATIM)

  set(three "${modules}/three")
  set(vendored "${dir}/js/vendor/three.min.js" "${dir}/js/vendor/three.LICENSE.txt")
  add_custom_command(
    OUTPUT ${vendored}
    COMMAND "${LUMEVO_NODE}" "${tools}/vendor-three.js" "${dir}"
    DEPENDS "${tools}/vendor-three.js" "${tools}/generated.js" "${three}/package.json"
            "${three}/build/three.min.js" "${three}/LICENSE"
    COMMENT "Copying three.js (js/vendor/three.min.js) from its npm package"
    VERBATIM)

  # Quibo's lookup sources run the lessons' scripts with the lesson model and
  # the curriculum: any lesson file, either script or the Terms makes them again.
  file(GLOB_RECURSE lessons CONFIGURE_DEPENDS LIST_DIRECTORIES false
       "${PROJECT_SOURCE_DIR}/lessons/manifest.json" "${PROJECT_SOURCE_DIR}/lessons/subjects/*.js")
  set(sources "${dir}/js/assistant/sources.js")
  add_custom_command(
    OUTPUT ${sources}
    COMMAND "${LUMEVO_NODE}" "${tools}/make-sources.js" "${dir}"
    DEPENDS "${tools}/make-sources.js" "${tools}/sources/fixed.js" "${tools}/generated.js"
            "${PROJECT_SOURCE_DIR}/app/js/util.js" "${PROJECT_SOURCE_DIR}/app/js/slides.js"
            "${PROJECT_SOURCE_DIR}/app/js/curriculum.js" ${lessons}
    COMMENT "Making Quibo's lookup sources (js/assistant/sources.js) from the lessons"
    VERBATIM)

  set(${out_var} ${icons} ${vendored} ${sources} PARENT_SCOPE)
endfunction()
