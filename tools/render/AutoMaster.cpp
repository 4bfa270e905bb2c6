/*
 * Finds the loudest passage of an input and drives a processor through learning on it.
 * findLoudestPassage reads the whole source in 100 ms blocks and records each block's summed
 * square of the channel mean. It then slides a window of whole blocks over those sums and keeps
 * the largest total. learnSettledMaster plays that passage once in correction mode 0, starts a
 * learn pass and replays the passage until the processor asks for Hold. It then switches to Hold
 * in mode 1, processes one more block and publishes the EQ automation. Both functions seek the
 * source themselves, so its earlier position does not matter.
 */
#include "tools/render/AutoMaster.h"

namespace solmere::render
{
PassageRange findLoudestPassage (InputSource& source, double seconds)
{
    const auto total = source.getLengthInSamples();
    // About 100 ms per block: at 48000 Hz that is 4800 samples. At least 1, so very low rates
    // still advance the loop.
    const int blockLength = std::max (1, (int) std::lround (source.getSampleRate() * 0.1));
    const auto window = (juce::int64) std::llround (seconds * source.getSampleRate());
    // A file no longer than the window is its own loudest passage.
    if (total <= window)
        return { 0, total };

    // Mean square of the channel average per 100 ms block, then the loudest run of whole blocks.
    std::vector<double> energy;
    juce::AudioBuffer<float> buffer (source.getNumChannels(), blockLength);
    source.seek (0);
    for (juce::int64 position = 0; position < total; position += blockLength)
    {
        // The last block may be short: at 48000 Hz a total of 10000 samples gives blocks of 4800,
        // 4800 and 400.
        const int n = (int) std::min<juce::int64> (blockLength, total - position);
        buffer.clear();
        source.read (buffer, n);
        double sum = 0.0;
        for (int i = 0; i < n; ++i)
        {
            double mono = 0.0;
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                mono += (double) buffer.getSample (ch, i);
            mono /= buffer.getNumChannels();
            // A non-finite mean adds nothing, so one bad sample cannot turn every later window sum
            // into NaN.
            sum += std::isfinite (mono) ? mono * mono : 0.0;
        }
        energy.push_back (sum);
    }

    // The window in whole blocks, rounded down and at least 1. For example, 10 s at 48000 Hz is
    // 480000 / 4800 = 100 blocks.
    const auto windowBlocks = (size_t) std::max<juce::int64> (1, window / blockLength);
    double running = 0.0, best = -1.0;
    size_t bestStart = 0;
    for (size_t i = 0; i < energy.size(); ++i)
    {
        running += energy[i];
        if (i >= windowBlocks)
            running -= energy[i - windowBlocks];
        // Only full windows are compared. Because best starts at -1, the first full window wins
        // even when it is silent, and the strict > keeps the earliest window among equal totals.
        if (i + 1 >= windowBlocks && running > best)
        {
            best = running;
            bestStart = i + 1 - windowBlocks;
        }
    }
    const auto start = (juce::int64) bestStart * blockLength;
    // The length is clipped to what remains after the start.
    return { start, std::min (window, total - start) };
}

juce::String learnSettledMaster (PellixAudioProcessor& processor, InputSource& source, PassageRange passage, int blockSize)
{
    juce::AudioBuffer<float> buffer (source.getNumChannels(), blockSize);
    juce::MidiBuffer midi;

    // Plays the passage once; with stopOnHold, stops on the block after which the processor asks for Hold.
    auto play = [&] (bool stopOnHold)
    {
        // Every play seeks back to the start, so each repeat feeds the processor the same audio.
        source.seek (passage.start);
        for (juce::int64 done = 0; done < passage.length; done += blockSize)
        {
            const int n = (int) std::min<juce::int64> (blockSize, passage.length - done);
            // Shortens the last block so processBlock sees exactly n samples, keeping the
            // allocation.
            buffer.setSize (source.getNumChannels(), n, false, false, true);
            source.read (buffer, n);
            processor.processBlock (buffer, midi);
            if (stopOnHold && processor.consumeLearnAutoHoldRequestFromEditor())
                return true;
        }
        return false;
    };

    processor.setCorrectEnabledFromEditor (true);
    processor.setCorrectionModeFromEditor (0);
    // This first pass runs with correction on in mode 0 before learning begins, and it does not
    // check for a Hold request.
    play (false);

    processor.beginLearnPassageFromEditor();
    const double passageSeconds = (double) passage.length / source.getSampleRate();
    // Enough repeats to cover about 30 s, with at least 2. A 4 s passage gives ceil(7.5) = 8
    // plays; a passage under 0.1 s counts as 0.1 s, which gives 300.
    const int maxPlays = std::max (2, (int) std::ceil (30.0 / std::max (0.1, passageSeconds)));
    bool asked = false;
    for (int i = 0; i < maxPlays && ! asked; ++i)
        asked = play (true);
    if (! asked)
        return "could not learn from the passage: too little of it is usable (quieter than about -44 dBFS RMS, "
               "or peaking above 0.96); lower the level with --set overallGain=-3, or choose another --passage";

    // What the editor does when it takes the auto-hold request.
    processor.setCorrectEnabledFromEditor (true);
    processor.setCorrectionHoldFromEditor (true);
    processor.setCorrectionModeFromEditor (1);

    // One more block lets the engine take its Hold snapshot; then the bridge publishes, as its timer would.
    source.seek (passage.start);
    // At least one sample, even for an empty passage.
    const int n = (int) std::min<juce::int64> (blockSize, std::max<juce::int64> (1, passage.length));
    buffer.setSize (source.getNumChannels(), n, false, false, true);
    buffer.clear();
    source.read (buffer, n);
    processor.processBlock (buffer, midi);
    processor.publishEqAutomation();
    return {};
}
} // namespace solmere::render
