# Shared compiler settings for every target of the project.
add_library(lumevo_warnings INTERFACE)
target_compile_options(lumevo_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow)

if(LUMEVO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Every library is instrumented for coverage; only the fuzz targets link libFuzzer's main.
if(LUMEVO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "LUMEVO_FUZZ needs clang (for example -DCMAKE_CXX_COMPILER=clang++-14)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(CURL REQUIRED)
# SHA-256 of downloads as they arrive, with the processor's SHA instructions.
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
pkg_check_modules(BROTLI REQUIRED IMPORTED_TARGET libbrotlidec libbrotlienc)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
if(LUMEVO_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(LUMEVO_BENCH)
  find_package(benchmark REQUIRED)
endif()
