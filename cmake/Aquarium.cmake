# Shared build rules: compiler options, sanitizers, and the helpers that add libraries, tests, fuzz targets
# and benchmarks the same way everywhere.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

# Every target of ours links aq_options: the src/ include root, C++20 and warnings as errors.
add_library(aq_options INTERFACE)
target_include_directories(aq_options INTERFACE ${PROJECT_SOURCE_DIR}/src)
target_compile_features(aq_options INTERFACE cxx_std_20)
target_compile_options(aq_options INTERFACE -Wall -Wextra -Werror)
# GCC 12 at -O2 and above reports std::string concatenation ("a" + std::move(s)) as an overlapping memcpy
# (GCC bug 105651, fixed in GCC 13); the warning is wrong there, so it is off for that compiler only.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(aq_options INTERFACE -Wno-restrict)
endif()

# A fuzzing build instruments every library (not just the entry points) for coverage, and checks memory and
# undefined behaviour while it runs.
if(AQ_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(AQ_SANITIZE)
  set(aq_san -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${aq_san})
  add_link_options(${aq_san})
endif()

# aq_add_subdirectories(<dir>): adds every direct subfolder of <dir> that has a CMakeLists.txt, so a new
# subsystem needs no edit of a shared file.
function(aq_add_subdirectories dir)
  file(GLOB children LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# aq_install_man_page(<page> <section>): installs install/<page>.<section> compressed into
# man/man<section>, as Debian's policy asks of a package and man reads everywhere; gzip -n keeps the name
# and time out of the header, so the same page always gives the same bytes.
function(aq_install_man_page page section)
  # Windows has no manual pages; its installer ships the program folder alone.
  if(WIN32)
    return()
  endif()
  find_program(AQ_GZIP gzip REQUIRED)
  set(source ${PROJECT_SOURCE_DIR}/install/${page}.${section})
  set(copy ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.${section})
  add_custom_command(OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
    COMMAND ${AQ_GZIP} -9 -n -f ${copy}
    DEPENDS ${source}
    COMMENT "Compressing the manual page ${page}(${section})"
    VERBATIM)
  add_custom_target(aq_man_${page} ALL DEPENDS ${copy}.gz)
  install(FILES ${copy}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()

# aq_add_gtest(<name> LABELS <label>... SOURCES <file>... LIBS <target>... [ENV <VAR=value>...]
#              [RESOURCE_LOCK <resource>...] [PROPERTIES <property> <value>...])
# One GoogleTest executable; its tests are discovered when ctest runs and carry the given labels
# (unit, gl, audio, ui, e2e). Tests that drive the one shared X server (pointer, focus, windows) take
# RESOURCE_LOCK xserver, so ctest -j never runs two of them at once; PROPERTIES adds any other test
# properties. Tests include the shared helpers of tests/support as "support/..."; support/SystemFiles.h is
# built into every test program, in the implementation of the target system.
function(aq_add_gtest name)
  cmake_parse_arguments(T "" "" "LABELS;SOURCES;LIBS;ENV;RESOURCE_LOCK;PROPERTIES" ${ARGN})
  if(WIN32)
    set(system_files ${PROJECT_SOURCE_DIR}/tests/support/SystemFilesWindows.cpp)
  else()
    set(system_files ${PROJECT_SOURCE_DIR}/tests/support/SystemFilesPosix.cpp)
  endif()
  add_executable(${name} ${T_SOURCES} ${system_files})
  target_link_libraries(${name} PRIVATE aq_options ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE AQ_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             AQ_PROGRAM_DIR="${AQ_PROGRAM_DIR}")
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  # An empty property value would shift the pairs that follow it, so only given ones are passed.
  set(properties LABELS "${T_LABELS}" ${T_PROPERTIES})
  if(T_ENV)
    list(APPEND properties ENVIRONMENT "${T_ENV}")
  endif()
  if(T_RESOURCE_LOCK)
    list(APPEND properties RESOURCE_LOCK "${T_RESOURCE_LOCK}")
  endif()
  if(CMAKE_CROSSCOMPILING)
    # Under an emulator (Wine) each program is one test: listing its cases would cost a start of the
    # emulator per case, and Wine's console ends the listing's lines with CR LF.
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ${properties})
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
  endif()
endfunction()

# aq_add_fuzzer(<name> SOURCES <file>... LIBS <target>... CORPUS <dir>)
# A libFuzzer entry point (LLVMFuzzerTestOneInput). The test suite always replays the seed corpus through it
# with a plain driver; with AQ_FUZZ and clang it is also built as a real fuzzer, <name>_fuzzer.
function(aq_add_fuzzer name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name}_replay ${F_SOURCES} ${PROJECT_SOURCE_DIR}/fuzz/ReplayMain.cpp)
  target_link_libraries(${name}_replay PRIVATE aq_options ${F_LIBS})
  add_test(NAME fuzz_replay.${name} COMMAND ${name}_replay ${F_CORPUS})
  set_tests_properties(fuzz_replay.${name} PROPERTIES LABELS unit)
  if(AQ_FUZZ)
    add_executable(${name}_fuzzer ${F_SOURCES})
    target_link_libraries(${name}_fuzzer PRIVATE aq_options ${F_LIBS})
    target_compile_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
    target_link_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
  endif()
endfunction()

# aq_add_bench(<name> SOURCES <file>... LIBS <target>...): a Google Benchmark executable (never a test).
function(aq_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE aq_options ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# The Windows build makes its own GoogleTest (cmake/Windows.cmake) and has no benchmarks.
if(AQ_TESTS AND NOT WIN32)
  find_package(GTest REQUIRED)
endif()
if(AQ_BENCH AND NOT WIN32)
  find_package(benchmark REQUIRED)
endif()
