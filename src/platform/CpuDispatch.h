// Functions compiled for more than one instruction set. AQ_AVX_CLONES before a function's declaration makes
// it twice, for AVX and for any x86-64, and the loader picks one on the machine it runs on (GNU ifunc). The
// Windows loader has no ifunc: there the function is made once, for any x86-64.
#pragma once

#ifdef _WIN32
#define AQ_AVX_CLONES
#else
#define AQ_AVX_CLONES __attribute__((target_clones("avx", "default")))
#endif
