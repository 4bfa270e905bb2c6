#pragma once

#include "tools/render/CommonOptions.h"
#include "tools/render/LevelSummary.h"

#include <juce_core/juce_core.h>

namespace solmere::render
{
/** A render of a whole file with a processor state as a host saved it: what the standalone's
    Export... asks for. It runs exactly as `solmere-render PROGRAM INPUT -o OUTPUT --load-state STATE
    --bits BITS` would, so the file is the same, bit for bit. */
struct StateRenderRequest
{
    juce::File input, output;
    SampleFormat format = SampleFormat::int24;
    juce::MemoryBlock state;
};

/** The renderer's command line for the request, with the state read from stateFile. */
juce::StringArray stateRenderArguments (const juce::String& program, const StateRenderRequest& request,
                                        const juce::File& stateFile);

/** The figures a person wants after an export: integrated loudness, loudness range and true peak, one a line. */
juce::String formatExportFigures (const RenderedFile& file);
} // namespace solmere::render
