#pragma once

#include "tools/render/StateRender.h"
#include "tools/render/master/Renderer.h"

namespace solmere::render
{
/** Renders the request through Solmere Master's renderer, as `solmere-render master ... --load-state`
    does. On a juce::Thread the render stops (exit code 1, nothing written) when the thread is asked to exit. */
RenderResult renderMasterState (const StateRenderRequest& request, const ProgressCallback& progress = {});
} // namespace solmere::render
