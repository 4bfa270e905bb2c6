#pragma once

#include "tools/render/Progress.h"
#include "tools/render/eq/EqOptions.h"
#include "tools/render/eq/EqSummary.h"

namespace solmere::render
{
/** Outcome of a render: exit status 0 with a summary, or a one-line error with status 2 (bad input) or 1. */
struct EqRenderResult
{
    int exitCode = 0;
    juce::String error;
    EqRenderSummary summary;
};

/** Runs Solmere EQ with the parameters as set over the input (or the demo) and writes the output
    file, complete or not at all. */
EqRenderResult renderEq (const EqRenderOptions& options, const ProgressCallback& progress = {});
} // namespace solmere::render
