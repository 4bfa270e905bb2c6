#pragma once

/** SOLMERE_HOT_LOOP before a function that holds a hot loop builds it twice on x86-64 Linux with
    GCC: once for the baseline x86-64 the plug-in ships for, and once for x86-64-v3 (AVX2 and FMA).
    The loader picks the copy for the CPU at hand (GCC function multiversioning through an ifunc),
    so the plug-in never assumes AVX2 yet uses it where it exists. The two copies may differ in float
    rounding (FMA contracts a multiply and an add), never otherwise. Configure with
    -DSOLMERE_MULTIVERSION=OFF to build the baseline copy alone.

    Where the AVX2 copy needs different code (wider vectors, an explicit fused multiply-add), write two
    functions of the same signature, __attribute__ ((target ("default"))) and
    __attribute__ ((target ("arch=x86-64-v3"))), the second inside #if SOLMERE_HAS_X86_64_V3_CLONES
    (the EQ cascade, the balance meter's split and the stereo width do). Check the AVX2 copy's code:
    GCC's tuning may fuse the product that is not on a recursion and leave the recursion slower. */
#if defined(SOLMERE_MULTIVERSION) && SOLMERE_MULTIVERSION && defined(__GNUC__) && ! defined(__clang__) \
    && defined(__x86_64__) && defined(__linux__)
 #define SOLMERE_HOT_LOOP __attribute__ ((target_clones ("arch=x86-64-v3", "default")))
 #define SOLMERE_HAS_X86_64_V3_CLONES 1
#else
 #define SOLMERE_HOT_LOOP
 #define SOLMERE_HAS_X86_64_V3_CLONES 0
#endif
