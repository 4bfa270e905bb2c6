#pragma once

/** SOLMERE_HOT_LOOP before a function that holds a hot loop builds it twice on x86-64 Linux with
    GCC: once for the baseline x86-64 the plug-in ships for, and once for x86-64-v3 (AVX2 and FMA).
    The loader picks the copy for the CPU at hand (GCC function multiversioning through an ifunc),
    so the plug-in never assumes AVX2 yet uses it where it exists. The two copies may differ in float
    rounding (FMA contracts a multiply and an add), never otherwise. Configure with
    -DSOLMERE_MULTIVERSION=OFF to build the baseline copy alone. */
#if defined(SOLMERE_MULTIVERSION) && SOLMERE_MULTIVERSION && defined(__GNUC__) && ! defined(__clang__) \
    && defined(__x86_64__) && defined(__linux__)
 #define SOLMERE_HOT_LOOP __attribute__ ((target_clones ("arch=x86-64-v3", "default")))
 #define SOLMERE_HAS_X86_64_V3_CLONES 1
#else
 #define SOLMERE_HOT_LOOP
 #define SOLMERE_HAS_X86_64_V3_CLONES 0
#endif
