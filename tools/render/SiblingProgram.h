#pragma once

#include <juce_core/juce_core.h>

namespace solmere::render
{
/** Replaces this process with the executable `name` in the folder of this process's own executable
    (found through /proc/self/exe, never through PATH or the arguments), handing it argv unchanged.
    Returns only when that fails, with the reason. */
juce::String execSibling (const char* name, char* const argv[]);
} // namespace solmere::render
