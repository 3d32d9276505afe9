// simd.h - which vector paths are built.
//
//   TRAILS_SSE2   1 where the compiler targets SSE2 (every x86-64), else 0
//   TRAILS_AVX2   1 on x86, where AVX2 paths are built beside the plain
//                 ones and chosen at run time by the processor; else 0
// Both are 0 when TRAILS_NO_SIMD is defined (the CMake option of that
// name): then only the plain paths are built and run, as on a processor
// without vectors. Each vector path gives the same bytes as its plain one.
#pragma once

#if defined(__SSE2__) && !defined(TRAILS_NO_SIMD)
#define TRAILS_SSE2 1
#else
#define TRAILS_SSE2 0
#endif

#if (defined(__x86_64__) || defined(__i386__)) && !defined(TRAILS_NO_SIMD)
#define TRAILS_AVX2 1
#else
#define TRAILS_AVX2 0
#endif
