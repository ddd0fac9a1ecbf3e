# Shared build settings and the helpers every folder uses.

add_compile_options(-Wall -Wextra -Wshadow -Wmissing-declarations)
# The trees CI and landing build turn every warning into an error: the sanitizer
# test build, the fuzz targets and the benchmarks' own tree (whatever their cache holds).
option(TRX_WERROR "Treat warnings as errors" ${TRX_SANITIZE})
if(TRX_WERROR OR TRX_FUZZ OR (TRX_BENCH AND NOT TRX_TESTS))
  add_compile_options(-Werror)
endif()
if(TRX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
# The coverage tree of scripts/coverage: gcc counts every line each run reaches.
if(TRX_COVERAGE)
  add_compile_options(--coverage -fprofile-update=atomic)
  add_link_options(--coverage)
endif()
if(TRX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TRX_FUZZ needs clang (CXX=clang++)")
  endif()
  # Every library is instrumented for coverage; only the targets link the fuzzer's main.
  # Undefined behaviour stops the input, as in the test build, so a fuzz run cannot pass it by.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

find_package(PkgConfig REQUIRED)

# trx_use_backend(<executable> sdl|null): the os backend the program links, last.
function(trx_use_backend target backend)
  set_target_properties(${target} PROPERTIES TRX_BACKEND ${backend})
  target_link_libraries(${target} PRIVATE os)
endfunction()

# trx_name_film_module(<executable>): a program that does not lie in the game folder
# gets the path of its build's film module, which it names with os::UseFilmModule.
function(trx_name_film_module target)
  target_compile_definitions(${target} PRIVATE TRX_FILM_MODULE="$<TARGET_FILE:os_film>")
endfunction()

# trx_library(<name> [DIR <dir>] [RECURSE] [DEPS <libs>...])
# A static library of every .cpp in the folder (with RECURSE, in its subfolders
# too). A folder with no sources yet becomes an interface library, so the tree
# builds while it grows.
function(trx_library name)
  cmake_parse_arguments(ARG "RECURSE" "DIR" "DEPS" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  if(ARG_RECURSE)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  endif()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()
