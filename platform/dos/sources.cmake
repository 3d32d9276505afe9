# The sources of the DOS runtime and of the DOS backend, named relative to
# this folder: for the DOS build of the tree (CMakeLists.txt here and
# platform/CMakeLists.txt) and for the installed package, which builds a
# program of one's own for DOS from them.
set(DOS_RUNTIME start.S dosint.S crt.cpp stdio.cpp x87maths.cpp libm.cpp)
# The runtime is built without the compiler's builtins, so that its own
# memory and string routines are not turned into calls of themselves.
set(DOS_RUNTIME_OPTIONS $<$<COMPILE_LANGUAGE:CXX>:-fno-builtin>)
set(DOS_BACKEND dospc.cpp arena.cpp dosmouse.cpp)
