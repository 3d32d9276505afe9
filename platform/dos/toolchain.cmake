# Toolchain for real-mode DOS: clang emits 16-bit code (32-bit operations
# through prefixes, so a 386 or later) with x87 floating point, and lld
# links it with com.ld into a flat .COM. The C++ headers are Debian's
# 32-bit ones (g++-multilib); the C library is the runtime in this folder.
#   cmake -S . -B build-dos -G Ninja -DCMAKE_TOOLCHAIN_FILE=platform/dos/toolchain.cmake
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(TRAILS_DOS ON CACHE BOOL "Build the programs for DOS" FORCE)
# No vector units on the machines this is for.
set(TRAILS_NO_SIMD ON CACHE BOOL "Leave out every vector path" FORCE)

find_program(DOS_CLANG NAMES clang clang-14 REQUIRED)
find_program(DOS_CLANGXX NAMES clang++ clang++-14 REQUIRED)
find_program(DOS_LLD NAMES ld.lld ld.lld-14 REQUIRED)
set(CMAKE_C_COMPILER ${DOS_CLANG})
set(CMAKE_CXX_COMPILER ${DOS_CLANGXX})
set(CMAKE_ASM_COMPILER ${DOS_CLANG})
set(CMAKE_LINKER ${DOS_LLD})

# The newest GCC whose 32-bit C++ headers are installed.
file(GLOB cxxdirs /usr/include/c++/*)
set(gccversion "")
foreach(dir IN LISTS cxxdirs)
    get_filename_component(v ${dir} NAME)
    if(EXISTS /usr/include/x86_64-linux-gnu/c++/${v}/32 AND v VERSION_GREATER gccversion)
        set(gccversion ${v})
    endif()
endforeach()
if(NOT gccversion)
    message(FATAL_ERROR "The DOS build needs the 32-bit C++ headers: install g++-multilib")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/x87flags.cmake)
list(JOIN DOS_CODE_FLAGS " " codeflags)
# EBP stays the frame pointer: SS keeps 64 KB limits (start.S), so nothing
# but the stack may be addressed through it.
set(dosflags "--target=i386-unknown-none -m16 ${codeflags} -fno-pic -fno-asynchronous-unwind-tables \
-ffunction-sections -fdata-sections -fno-omit-frame-pointer -D_GNU_SOURCE")
set(CMAKE_C_FLAGS_INIT "${dosflags}")
set(CMAKE_CXX_FLAGS_INIT "${dosflags} -fno-exceptions -fno-rtti -fno-threadsafe-statics \
-isystem /usr/include/c++/${gccversion} -isystem /usr/include/x86_64-linux-gnu/c++/${gccversion}/32 \
-isystem /usr/include/x86_64-linux-gnu -isystem /usr/include")
set(CMAKE_ASM_FLAGS_INIT "--target=i386-unknown-none -m16")

set(CMAKE_CXX_LINK_EXECUTABLE
    "<CMAKE_LINKER> -m elf_i386 -T ${CMAKE_CURRENT_LIST_DIR}/com.ld --gc-sections --oformat binary -Map=<TARGET>.map <LINK_FLAGS> <OBJECTS> <LINK_LIBRARIES> -o <TARGET>")
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
