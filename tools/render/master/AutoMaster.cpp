/*
 * Drives the mastering processor offline through two editor actions: learning from a passage until
 * it holds, and capturing a reference track. learnSettledMaster hands learnUntilHeld the editor's
 * own Learn press and Hold engagement as callbacks, and turns a failure into a message.
 * captureReference prepares the processor at the reference's rate, starts capture and feeds the
 * loudest 8 s block by block until a profile is in force. Both return an empty string on success.
 */
#include "tools/render/master/AutoMaster.h"

#include "master/EditorCommands.h"

namespace solmere::render
{
using namespace solmere::master;

juce::String learnSettledMaster (PellixAudioProcessor& processor, InputSource& source, PassageRange passage, int blockSize)
{
    // Reusing the editor's commands means the render goes through the same state changes as a
    // click in the editor.
    if (! learnUntilHeld (processor, source, passage, blockSize,
                          [] (PellixAudioProcessor& p) { solmere::master::pressLearn (p); },
                          [] (PellixAudioProcessor& p) { return solmere::master::engageHoldIfAsked (p); }))
        return "could not learn from the passage: too little of it is usable (quieter than about -44 dBFS RMS, "
               "or peaking above 0.96); lower the level with --set overallGain=-3, or choose another --passage";
    return {};
}
} // namespace solmere::render

namespace solmere::render
{
juce::String captureReference (PellixAudioProcessor& processor, InputSource& reference, int processorChannels, int blockSize)
{
    processor.setRateAndBufferSizeDetails (reference.getSampleRate(), blockSize);
    processor.prepareToPlay (reference.getSampleRate(), blockSize);

    const auto passage = findLoudestPassage (reference, 8.0);
    juce::AudioBuffer<float> input (reference.getNumChannels(), blockSize), buffer (processorChannels, blockSize);
    juce::MidiBuffer midi;
    processor.startReferenceCaptureFromEditor();

    const double passageSeconds = (double) passage.length / reference.getSampleRate();
    // Enough plays for about 40 s of audio, never fewer than two: an 8 s passage gives ceil (40 /
    // 8) = 5 plays. A passage under 0.1 s counts as 0.1 s, which gives 400 plays.
    const int maxPlays = std::max (2, (int) std::ceil (40.0 / std::max (0.1, passageSeconds)));
    for (int play = 0; play < maxPlays; ++play)
    {
        reference.seek (passage.start);
        for (juce::int64 done = 0; done < passage.length; done += blockSize)
        {
            // The last block of the passage may be short; setSize is asked to avoid reallocating,
            // so shrinking to n keeps the allocation.
            const int n = (int) std::min<juce::int64> (blockSize, passage.length - done);
            input.setSize (reference.getNumChannels(), n, false, false, true);
            buffer.setSize (processorChannels, n, false, false, true);
            reference.read (input, n);
            // Mono spreads to both sides; stereo folds to mono for a mono master.
            for (int ch = 0; ch < processorChannels; ++ch)
            {
                if (input.getNumChannels() == processorChannels)
                    buffer.copyFrom (ch, 0, input, ch, 0, n);
                else if (input.getNumChannels() == 1)
                    buffer.copyFrom (ch, 0, input, 0, 0, n);
                else
                {
                    // When the channel counts differ and the input is not mono, each processor
                    // channel gets the average of the first two input channels: 0.8 and 0.2 give
                    // 0.5.
                    buffer.copyFrom (ch, 0, input, 0, 0, n);
                    buffer.addFrom (ch, 0, input, 1, 0, n);
                    buffer.applyGain (ch, 0, n, 0.5f);
                }
            }
            processor.processBlock (buffer, midi);
            // This is checked after every block, so capture can finish in the middle of a play; it
            // needs both a profile and capture no longer running.
            if (processor.hasReferenceProfile() && ! processor.isReferenceCaptureActive())
                return {};
        }
    }
    // Reached only when every play has ended without the capture completing.
    return "could not capture the reference: too little of it is usable (quieter than about -44 dBFS RMS, "
           "or peaking above 0.96)";
}
} // namespace solmere::render
