# Warnings for our own sources only (JUCE's modules keep their own settings).
function(solmere_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
        -Wunused -Wcast-align -Wnull-dereference -Wdouble-promotion -Wformat=2)
    if(SOLMERE_WARNINGS_AS_ERRORS)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
