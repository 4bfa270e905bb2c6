#pragma once

#include "tools/render/RenderOptions.h"
#include "tools/render/Summary.h"

#include <functional>

namespace solmere::render
{
/** Outcome of a render: exit status 0 with a summary, or a one-line error with status 2 (bad input) or 1. */
struct RenderResult
{
    int exitCode = 0;
    juce::String error;
    RenderSummary summary;
};

/** Called now and then with the fraction done, 0..1. */
using ProgressCallback = std::function<void (double)>;

/** Runs Solmere Master over the input (or the demo) and writes the output file, complete or not at all. */
RenderResult renderMaster (const RenderOptions& options, const ProgressCallback& progress = {});
} // namespace solmere::render
