# Sanitizer builds of the test programs. SOLMERE_SANITIZE names the sanitizers as -fsanitize=
# takes them: "address,undefined", "thread" or "realtime" (the last needs clang). Every target
# compiled here gets the flags, JUCE's module library (solmere_juce) included, so the runtime sees
# all the code it has to watch; the plug-in formats and the benchmarks are left out, since only
# the tests run.
set(SOLMERE_SANITIZE "" CACHE STRING
    "Build the tests with these sanitizers (address,undefined | thread | realtime); empty for none")

if(SOLMERE_SANITIZE)
    set(SOLMERE_BUILD_PLUGINS OFF)
    set(SOLMERE_BUILD_BENCHMARKS OFF)

    # Line tables are enough for the reports' stack traces and keep the objects small.
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        set(solmere_sanitize_debug -gline-tables-only)
    else()
        set(solmere_sanitize_debug -g1)
    endif()
    # Light optimisation for the address and thread runs: instrumented code compiled at -O3 took more
    # than twice as long (JUCE's graphics module under AddressSanitizer and UBSan: 141 s against 63 s
    # of CPU at -O1). SolmereJuce.cmake keeps JUCE's own -O3 out. The realtime run keeps -O3: it
    # checks the allocations the shipped code makes, and the optimiser removes some that -O1 keeps.
    if(SOLMERE_SANITIZE MATCHES "address|thread")
        set(SOLMERE_SANITIZE_LIGHT ON)
        set(CMAKE_C_FLAGS_RELEASE "-O1 -DNDEBUG")
        set(CMAKE_CXX_FLAGS_RELEASE "-O1 -DNDEBUG")
    endif()
    add_compile_options(-fsanitize=${SOLMERE_SANITIZE} -fno-omit-frame-pointer ${solmere_sanitize_debug})
    add_link_options(-fsanitize=${SOLMERE_SANITIZE})

    # A finding of undefined behaviour stops the test, so it fails instead of scrolling past.
    if(SOLMERE_SANITIZE MATCHES "undefined")
        add_compile_options(-fno-sanitize-recover=all)
    endif()

    # The load-time choice of a hot loop's copy runs a resolver while the program is being
    # relocated, before ThreadSanitizer's runtime is up; instrumented, it crashes every program.
    # The thread run watches threads, not vector code: it builds the baseline copy alone.
    if(SOLMERE_SANITIZE MATCHES "thread")
        set(SOLMERE_MULTIVERSION OFF)
    endif()

    # The realtime run checks at run time what the marked entry points reach; the compile-time
    # effect analysis cannot see across translation units and would only warn about every call.
    if(SOLMERE_SANITIZE MATCHES "realtime")
        add_compile_options(-Wno-function-effects -Wno-perf-constraint-implies-noexcept)
    endif()
endif()
