# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (POSIX thread model).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VMTX_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VMTX_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VMTX_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${VMTX_MINGW}-windres)

# Headers, libraries and packages come from the MinGW tree and from the roots
# given on the command line (CMAKE_FIND_ROOT_PATH), never from the build
# machine's /usr; programs are the build machine's.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${VMTX_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A library's own package file knows its link dependencies and definitions
# (a static Xerces needs both); CMake's find modules do not.
set(CMAKE_FIND_PACKAGE_PREFER_CONFIG ON)
