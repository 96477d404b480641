# Cross build for 64-bit Windows with Debian's MinGW-w64 (the posix thread model, so std::thread and
# std::mutex work). Everything of the compiler's (libgcc, libstdc++, winpthread) is linked statically, so the
# programs need no DLL beside the system's, under Wine as on Windows.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(aq_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${aq_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${aq_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${aq_mingw}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${aq_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# What ships (aquarium.scr, the installer's contents) is stripped of the static runtime's symbols in Release.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
