# The code and arithmetic of the DOS build, shared by dos/toolchain.cmake
# and the host test that builds the programs the same way (tests/dos):
#   -march=i386           nothing a 386 lacks
#   -ffp-contract=off     no fused operations: each one rounds by itself
#   -ffp-exception-behavior=maytrap
#                         every cast to float rounds: otherwise clang's
#                         x87 code may keep such a value in a register at
#                         double precision, and the chains drift from the
#                         other builds' within a few thousand frames
set(DOS_CODE_FLAGS -march=i386 -mtune=i486 -ffp-contract=off -ffp-exception-behavior=maytrap)
# The runtime itself (platform/dos) is also built with -fno-builtin: no
# loop of its own is turned into a call of the routine it is. The programs
# keep the builtins, so that a small fixed-size copy is a few moves, not a
# call.
