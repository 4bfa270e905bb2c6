/*
 * Builds the renderer's command line for a state export and formats the written file's loudness
 * and true-peak figures as three lines of text.
 */
#include "tools/render/StateRender.h"

namespace solmere::render
{
juce::StringArray stateRenderArguments (const juce::String& program, const StateRenderRequest& request,
                                        const juce::File& stateFile)
{
    // Any format that is neither int16 nor float32 falls through to "24", so the default int24
    // request gives --bits 24.
    const auto bits = request.format == SampleFormat::int16 ? "16" : request.format == SampleFormat::float32 ? "32f" : "24";
    return { program, request.input.getFullPathName(), "-o", request.output.getFullPathName(),
             "--load-state", stateFile.getFullPathName(), "--bits", bits, "--no-progress" };
}

juce::String formatExportFigures (const RenderedFile& file)
{
    juce::String text;
    text << "Integrated loudness: " << formatLufsOr (file.loudness.integratedLufs, "not measured (too short or too quiet)") << "\n";
    text << "Loudness range: " << juce::String (file.loudness.rangeLu, 1) << " LU\n";
    text << "True peak: " << juce::String (file.truePeakDb, 1) << " dBTP";
    return text;
}
} // namespace solmere::render
