# Cross-build for 32-bit Windows (x86) with MinGW-w64, linked statically. The IDEs are 32-bit
# programs: a 32-bit Setup.exe starts on 32-bit Windows too and, on 64-bit Windows, sees the
# registry, the system folder and Program Files as they do.
#
# SETUP_THREAD_MODEL picks the compilers: "posix" (default) for the tests, since GoogleTest needs
# std::mutex; "win32" for the programs that ship, since the posix runtime (winpthreads) imports
# functions that Windows XP does not have.
if(NOT SETUP_THREAD_MODEL)
  set(SETUP_THREAD_MODEL posix)
endif()
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SETUP_THREAD_MODEL)

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-${SETUP_THREAD_MODEL})
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-${SETUP_THREAD_MODEL})
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
