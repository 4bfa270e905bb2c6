/*
 * Renders a whole source through an audio processor into a sink while metering it.
 * setChannelLayout gives the processor matching mono or stereo buses in non-realtime mode.
 * playThrough then feeds blocks in order, measures input loudness from each block read, and hands
 * the latency-trimmed output to the true-peak reader, output loudness, the onOutput hook and the
 * sink. Results go into the caller's PassLevels.
 */
#include "tools/render/PlayThrough.h"

#include "core/DspMath.h"
#include "tools/render/TruePeakReader.h"

namespace solmere::render
{
namespace
{
    /** The channels of a buffer from a sample on, as the meters take them. */
    struct ChannelsFrom
    {
        ChannelsFrom (const juce::AudioBuffer<float>& buffer, int start)
        {
            // At most two channels get pointers; any others stay null.
            for (int ch = 0; ch < std::min (2, buffer.getNumChannels()); ++ch)
                pointers[ch] = buffer.getReadPointer (ch, start);
        }
        const float* pointers[2] {};
    };
} // namespace

juce::String setChannelLayout (juce::AudioProcessor& processor, int numChannels)
{
    processor.setNonRealtime (true);
    // Any count other than 1 asks for stereo.
    const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    if (! processor.setBusesLayout (layout))
        return "the processor refused a " + juce::String (numChannels) + "-channel layout";
    return {};
}

juce::String playThrough (juce::AudioProcessor& processor, InputSource& source, WavSink& sink, int blockSize,
                          const PassHooks& hooks, PassLevels& levels, const std::function<void (double)>& progress)
{
    const double sampleRate = source.getSampleRate();
    const int numChannels = source.getNumChannels();
    const juce::int64 total = source.getLengthInSamples();
    const int latency = processor.getLatencySamples();

    FileLoudness outputLoudness (sampleRate), inputLoudness (sampleRate);
    TruePeakReader truePeak (numChannels);

    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;
    juce::int64 read = 0, written = 0, toDiscard = latency;
    double lastReported = -1.0;
    source.seek (0);

    // The latency is removed by discarding the first L output samples and flushing L more at the end.
    while (written < total)
    {
        // Once the input is used up, silent blocks flush the processor's delayed tail.
        const int fromInput = (int) std::min<juce::int64> (blockSize, total - read);
        buffer.clear();
        if (fromInput > 0)
        {
            source.read (buffer, fromInput);
            inputLoudness.process (ChannelsFrom (buffer, 0).pointers, numChannels, fromInput);
        }
        read += fromInput;

        // A render on a thread of its own (the standalone's export) stops when that thread is asked to.
        if (auto* thread = juce::Thread::getCurrentThread(); thread != nullptr && thread->threadShouldExit())
            return "cancelled";

        processor.processBlock (buffer, midi);
        if (hooks.afterBlock)
            hooks.afterBlock (read);

        // Example: with a latency of 300 and a block size of 256, the first block is discarded
        // whole, and the second skips 44 samples and keeps 212.
        const int skip = (int) std::min<juce::int64> (toDiscard, blockSize);
        toDiscard -= skip;
        // Output stops at the input's length, so the file has exactly as many samples as the
        // source.
        const int keep = (int) std::min<juce::int64> (blockSize - skip, total - written);
        if (keep > 0)
        {
            const ChannelsFrom kept (buffer, skip);
            for (int ch = 0; ch < numChannels; ++ch)
                truePeak.process (ch, kept.pointers[ch], keep);
            outputLoudness.process (kept.pointers, numChannels, keep);
            if (hooks.onOutput)
                hooks.onOutput (kept.pointers, numChannels, keep);
            if (! sink.write (buffer, skip, keep))
                return "disk full?";
            written += keep;
        }

        // Progress is reported only after it rises by at least 1%; the start value of -1 makes the
        // first block report.
        const double fraction = (double) written / (double) std::max<juce::int64> (1, total);
        if (progress && fraction - lastReported >= 0.01)
        {
            progress (fraction);
            lastReported = fraction;
        }
    }
    // Called once, after the last block.
    truePeak.finish();

    levels.output = figuresOf (outputLoudness.getFigures());
    levels.input = figuresOf (inputLoudness.getFigures());
    levels.truePeakDb = gainToDb (truePeak.getPeak());
    return {};
}
} // namespace solmere::render
