#pragma once

#include "tools/render/Progress.h"
#include "tools/render/master/RenderOptions.h"
#include "tools/render/master/Summary.h"

namespace solmere::render
{
/** Outcome of a render: exit status 0 with a summary, or a one-line error with status 2 (bad input) or 1. */
struct RenderResult
{
    int exitCode = 0;
    juce::String error;
    RenderSummary summary;
};

/** Runs Solmere Master over the input (or the demo) and writes the output file, complete or not at all. */
RenderResult renderMaster (const RenderOptions& options, const ProgressCallback& progress = {});
} // namespace solmere::render
