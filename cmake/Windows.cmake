# The Windows build (scripts/windows.sh, with the cross toolchain of cmake/MinGW64.cmake): the subsystems
# whose platform parts exist on Windows, and their tests, which run under Wine (the toolchain's emulator).
# The content is made by a native build of the generator; scripts/windows.sh copies it into the program
# folder. The catalogs of po/ are compiled by the build machine's msgfmt into the program folder's locale/.
add_subdirectory(po)
foreach(dir src/platform src/log src/common src/res src/datafile src/config src/scene src/fish src/audio src/host
    src/app src/ui tools/datafile tools/contentgen tools/preview)
  add_subdirectory(${dir})
endforeach()

if(AQ_TESTS)
  enable_testing()
  # GoogleTest from Debian's sources (libgtest-dev), built by this cross compiler.
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  foreach(dir tests/log tests/res tests/datafile tests/config tests/platform tests/dsound tests/dshow tests/d3d9 tests/scene tests/fish tests/ui_windows tests/e2e_windows)
    add_subdirectory(${dir})
  endforeach()
endif()
