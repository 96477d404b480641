// Functions compiled for more than one instruction set. AQ_AVX_CLONES before a function's definition makes
// it twice, for AVX and for any x86-64, and the loader picks one on the machine it runs on (GNU ifunc). The
// Windows loader has no ifunc: there the function is made once, for any x86-64.
//
// AQ_AVX_CLONES_DECLARATION goes before the function's declaration in its header. The compilers differ
// there: clang calls the loader's pick from other files only when their declaration names the clones too,
// while GCC, seeing them there, makes a picker of its own in every calling file, which names clones that
// only the defining file has.
#pragma once

#ifdef _WIN32
#define AQ_AVX_CLONES
#define AQ_AVX_CLONES_DECLARATION
#else
#define AQ_AVX_CLONES __attribute__((target_clones("avx", "default")))
#ifdef __clang__
#define AQ_AVX_CLONES_DECLARATION AQ_AVX_CLONES
#else
#define AQ_AVX_CLONES_DECLARATION
#endif
#endif
