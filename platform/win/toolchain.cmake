# Toolchain for 64-bit Windows: Debian's mingw-w64 cross compiler makes
# programs linked statically (no DLL beside them) for the window subsystem
# (no console opens with them), to be run on Windows 10 or later.
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=platform/win/toolchain.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(triple x86_64-w64-mingw32)
find_program(WIN_CC NAMES ${triple}-gcc REQUIRED)
find_program(WIN_CXX NAMES ${triple}-g++ REQUIRED)
find_program(WIN_RC NAMES ${triple}-windres REQUIRED)
set(CMAKE_C_COMPILER ${WIN_CC})
set(CMAKE_CXX_COMPILER ${WIN_CXX})
set(CMAKE_RC_COMPILER ${WIN_RC})
set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The programs only, all in the build folder's top: the tests run them
# from the host build.
set(TRAILS_TESTS OFF CACHE BOOL "Build the tests" FORCE)
set(TRAILS_BENCH OFF CACHE BOOL "Build the benchmarks" FORCE)
set(TRAILS_TOOLS OFF CACHE BOOL "Build pictool and trailrec" FORCE)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -mwindows -s")
# Windows 10's interfaces (per-monitor DPI) are called directly.
set(CMAKE_CXX_FLAGS_INIT "-D_WIN32_WINNT=0x0A00 -DWINVER=0x0A00")
