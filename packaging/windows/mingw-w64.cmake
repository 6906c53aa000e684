# Cross-compiling for Windows x64 on Debian with MinGW-w64 (posix threads, which
# Qt needs). PLEQ_WINDOWS_PREFIX is the folder holding Qt, SQLite and libpq
# built for Windows (scripts/windows-toolchain prints it); its link "freexl"
# names the folder of FreeXL and its iconv (scripts/windows-freexl).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
# Try-compiles see the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PLEQ_WINDOWS_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${PLEQ_WINDOWS_PREFIX} ${PLEQ_WINDOWS_PREFIX}/freexl)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
