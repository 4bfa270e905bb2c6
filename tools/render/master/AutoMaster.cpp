#include "tools/render/master/AutoMaster.h"

#include "master/EditorCommands.h"

namespace solmere::render
{
PassageRange findLoudestPassage (InputSource& source, double seconds)
{
    const auto total = source.getLengthInSamples();
    const int blockLength = std::max (1, (int) std::lround (source.getSampleRate() * 0.1));
    const auto window = (juce::int64) std::llround (seconds * source.getSampleRate());
    if (total <= window)
        return { 0, total };

    // Mean square of the channel average per 100 ms block, then the loudest run of whole blocks.
    std::vector<double> energy;
    juce::AudioBuffer<float> buffer (source.getNumChannels(), blockLength);
    source.seek (0);
    for (juce::int64 position = 0; position < total; position += blockLength)
    {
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
            sum += std::isfinite (mono) ? mono * mono : 0.0;
        }
        energy.push_back (sum);
    }

    const auto windowBlocks = (size_t) std::max<juce::int64> (1, window / blockLength);
    double running = 0.0, best = -1.0;
    size_t bestStart = 0;
    for (size_t i = 0; i < energy.size(); ++i)
    {
        running += energy[i];
        if (i >= windowBlocks)
            running -= energy[i - windowBlocks];
        if (i + 1 >= windowBlocks && running > best)
        {
            best = running;
            bestStart = i + 1 - windowBlocks;
        }
    }
    const auto start = (juce::int64) bestStart * blockLength;
    return { start, std::min (window, total - start) };
}

juce::String learnSettledMaster (PellixAudioProcessor& processor, InputSource& source, PassageRange passage, int blockSize)
{
    juce::AudioBuffer<float> buffer (source.getNumChannels(), blockSize);
    juce::MidiBuffer midi;

    // Plays the passage once, and stops on the block after which the processor asks for Hold, engaging
    // it as the editor does.
    auto playUntilHold = [&]
    {
        source.seek (passage.start);
        for (juce::int64 done = 0; done < passage.length; done += blockSize)
        {
            const int n = (int) std::min<juce::int64> (blockSize, passage.length - done);
            buffer.setSize (source.getNumChannels(), n, false, false, true);
            source.read (buffer, n);
            processor.processBlock (buffer, midi);
            if (solmere::engageHoldIfAsked (processor))
                return true;
        }
        return false;
    };

    solmere::pressLearn (processor);
    const double passageSeconds = (double) passage.length / source.getSampleRate();
    const int maxPlays = std::max (2, (int) std::ceil (30.0 / std::max (0.1, passageSeconds)));
    bool asked = false;
    for (int i = 0; i < maxPlays && ! asked; ++i)
        asked = playUntilHold();
    if (! asked)
        return "could not learn from the passage: too little of it is usable (quieter than about -44 dBFS RMS, "
               "or peaking above 0.96); lower the level with --set overallGain=-3, or choose another --passage";

    // One more block lets the engine take its Hold snapshot; then the bridge publishes, as its timer would.
    source.seek (passage.start);
    const int n = (int) std::min<juce::int64> (blockSize, std::max<juce::int64> (1, passage.length));
    buffer.setSize (source.getNumChannels(), n, false, false, true);
    buffer.clear();
    source.read (buffer, n);
    processor.processBlock (buffer, midi);
    processor.publishEqAutomation();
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
    const int maxPlays = std::max (2, (int) std::ceil (40.0 / std::max (0.1, passageSeconds)));
    for (int play = 0; play < maxPlays; ++play)
    {
        reference.seek (passage.start);
        for (juce::int64 done = 0; done < passage.length; done += blockSize)
        {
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
                    buffer.copyFrom (ch, 0, input, 0, 0, n);
                    buffer.addFrom (ch, 0, input, 1, 0, n);
                    buffer.applyGain (ch, 0, n, 0.5f);
                }
            }
            processor.processBlock (buffer, midi);
            if (processor.hasReferenceProfile() && ! processor.isReferenceCaptureActive())
                return {};
        }
    }
    return "could not capture the reference: too little of it is usable (quieter than about -44 dBFS RMS, "
           "or peaking above 0.96)";
}
} // namespace solmere::render
