#include "tools/render/master/StateExport.h"

namespace solmere::render
{
using namespace solmere::master;

RenderResult renderMasterState (const StateRenderRequest& request, const ProgressCallback& progress)
{
    // The state goes through a file so the render reads it exactly as the command line's would.
    juce::TemporaryFile stateFile (".state");
    if (! stateFile.getFile().replaceWithData (request.state.getData(), request.state.getSize()))
        return { 1, "could not write a temporary state file", {} };

    const auto parsed = parseArguments (stateRenderArguments ("master", request, stateFile.getFile()));
    if (! parsed.options)
        return { 2, parsed.error, {} };
    return renderMaster (*parsed.options, progress);
}
} // namespace solmere::render
