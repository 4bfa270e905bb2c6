#pragma once

#include "tools/render/StateRender.h"
#include "tools/render/eq/EqRenderer.h"

namespace solmere::render
{
/** Renders the request through Solmere EQ's renderer, as `solmere-render eq ... --load-state` does.
    On a juce::Thread the render stops (exit code 1, nothing written) when the thread is asked to exit. */
EqRenderResult renderEqState (const StateRenderRequest& request, const ProgressCallback& progress = {});
} // namespace solmere::render
