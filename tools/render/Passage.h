#pragma once

#include "tools/render/AudioSources.h"

#include <optional>
#include <utility>

namespace solmere::render
{
/** A stretch of the input, in samples. */
struct PassageRange
{
    juce::int64 start = 0;
    juce::int64 length = 0;
};

/** The loudest stretch of the given length (mean square of the channel average per 100 ms),
    or the whole input when it is shorter. Reads the source from its start. */
PassageRange findLoudestPassage (InputSource& source, double seconds = 8.0);

/** The plain levels of a passage, linear: sample peak, RMS and the size of its mean (a DC offset). */
struct PassageLevels
{
    float peak = 0.0f;
    double rms = 0.0, offset = 0.0;
};

/** Reads the passage from the source (moving its read position) and measures it. */
PassageLevels measurePassage (InputSource& source, PassageRange passage);

/** Why a passage with these levels gives a learn nothing to settle on, in words that name the
    cause and what to do about it. */
juce::String whyNotLearnable (const PassageLevels& levels);

/** "START-END" in seconds, END after START; nothing when the text is not that. */
std::optional<std::pair<double, double>> parsePassageSeconds (const juce::String& text);

/** Plays the passage to the processor the way a user would: presses Learn, plays the passage (again
    if needed) until the processor completes it and asks for Hold, engages Hold as the editor does,
    plays one more block so the engine takes its Hold snapshot, and lets the EQ bridge publish as its
    timer would. pressLearn (processor) and engageHoldIfAsked (processor) are the program's editor
    commands. Returns false when the passage never completed. */
template <typename Processor, typename PressLearn, typename EngageHold>
bool learnUntilHeld (Processor& processor, InputSource& source, PassageRange passage, int blockSize,
                     PressLearn&& pressLearn, EngageHold&& engageHoldIfAsked)
{
    juce::AudioBuffer<float> buffer (source.getNumChannels(), blockSize);
    juce::MidiBuffer midi;

    auto playUntilHold = [&]
    {
        source.seek (passage.start);
        for (juce::int64 done = 0; done < passage.length; done += blockSize)
        {
            const int n = (int) std::min<juce::int64> (blockSize, passage.length - done);
            buffer.setSize (source.getNumChannels(), n, false, false, true);
            source.read (buffer, n);
            processor.processBlock (buffer, midi);
            if (engageHoldIfAsked (processor))
                return true;
        }
        return false;
    };

    pressLearn (processor);
    const double passageSeconds = (double) passage.length / source.getSampleRate();
    const int maxPlays = std::max (2, (int) std::ceil (30.0 / std::max (0.1, passageSeconds)));
    bool asked = false;
    for (int i = 0; i < maxPlays && ! asked; ++i)
        asked = playUntilHold();
    if (! asked)
        return false;

    source.seek (passage.start);
    const int n = (int) std::min<juce::int64> (blockSize, std::max<juce::int64> (1, passage.length));
    buffer.setSize (source.getNumChannels(), n, false, false, true);
    buffer.clear();
    source.read (buffer, n);
    processor.processBlock (buffer, midi);
    processor.publishEqAutomation();
    return true;
}
} // namespace solmere::render
