#include "tools/render/Passage.h"

#include <vector>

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

std::optional<std::pair<double, double>> parsePassageSeconds (const juce::String& text)
{
    const auto startText = text.upToFirstOccurrenceOf ("-", false, false).trim();
    const auto endText = text.fromFirstOccurrenceOf ("-", false, false).trim();
    if (! text.containsChar ('-') || ! startText.containsOnly ("0123456789.") || ! endText.containsOnly ("0123456789.")
        || startText.isEmpty() || endText.isEmpty() || endText.getDoubleValue() <= startText.getDoubleValue())
        return std::nullopt;
    return std::pair { startText.getDoubleValue(), endText.getDoubleValue() };
}
} // namespace solmere::render
