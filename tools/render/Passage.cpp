/*
 * Chooses and checks the stretch of input a learn pass plays. findLoudestPassage reads the whole
 * source in 100 ms blocks and slides a window over their energies. parsePassageSeconds reads a
 * range the user gave instead. measurePassage reports a range's peak, RMS and DC offset, and
 * whyNotLearnable turns those levels into a message. Both readers seek the source, so its read
 * position afterwards is not the start.
 */
#include "tools/render/Passage.h"

#include <vector>

namespace solmere::render
{
PassageRange findLoudestPassage (InputSource& source, double seconds)
{
    const auto total = source.getLengthInSamples();
    // 100 ms rounded to samples, at least one: 4410 samples at 44100 Hz.
    const int blockLength = std::max (1, (int) std::lround (source.getSampleRate() * 0.1));
    const auto window = (juce::int64) std::llround (seconds * source.getSampleRate());
    // Input no longer than the window is returned whole, without being read.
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
            // A non-finite average counts as silence, so one bad sample cannot dominate the
            // search.
            sum += std::isfinite (mono) ? mono * mono : 0.0;
        }
        energy.push_back (sum);
    }

    // The window in whole blocks, rounded down, at least one: 8 s at 44100 Hz is 352800 samples,
    // or 80 blocks.
    const auto windowBlocks = (size_t) std::max<juce::int64> (1, window / blockLength);
    double running = 0.0, best = -1.0;
    size_t bestStart = 0;
    for (size_t i = 0; i < energy.size(); ++i)
    {
        running += energy[i];
        if (i >= windowBlocks)
            running -= energy[i - windowBlocks];
        // A strict comparison keeps the earliest of equally loud windows; best starts at -1 so
        // all-silent input still picks the first window.
        if (i + 1 >= windowBlocks && running > best)
        {
            best = running;
            bestStart = i + 1 - windowBlocks;
        }
    }
    const auto start = (juce::int64) bestStart * blockLength;
    // The length is clipped where the window would run past the end of the input.
    return { start, std::min (window, total - start) };
}

std::optional<std::pair<double, double>> parsePassageSeconds (const juce::String& text)
{
    // Example: "12.5-20" gives 12.5 and 20. Only digits and dots are allowed, so signs and
    // exponents fail, and END must exceed START.
    const auto startText = text.upToFirstOccurrenceOf ("-", false, false).trim();
    const auto endText = text.fromFirstOccurrenceOf ("-", false, false).trim();
    if (! text.containsChar ('-') || ! startText.containsOnly ("0123456789.") || ! endText.containsOnly ("0123456789.")
        || startText.isEmpty() || endText.isEmpty() || endText.getDoubleValue() <= startText.getDoubleValue())
        return std::nullopt;
    return std::pair { startText.getDoubleValue(), endText.getDoubleValue() };
}
} // namespace solmere::render

namespace solmere::render
{
PassageLevels measurePassage (InputSource& source, PassageRange passage)
{
    constexpr int blockLength = 4096;
    juce::AudioBuffer<float> buffer (source.getNumChannels(), blockLength);
    double sum = 0.0, sumSquares = 0.0;
    float peak = 0.0f;
    juce::int64 count = 0;
    source.seek (passage.start);
    for (juce::int64 done = 0; done < passage.length; done += blockLength)
    {
        const int n = (int) std::min<juce::int64> (blockLength, passage.length - done);
        buffer.clear();
        source.read (buffer, n);
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < n; ++i)
            {
                const float x = buffer.getSample (ch, i);
                // Non-finite samples are left out of the peak and of both means.
                if (! std::isfinite (x))
                    continue;
                peak = std::max (peak, std::abs (x));
                sum += (double) x;
                sumSquares += (double) x * (double) x;
                ++count;
            }
    }
    PassageLevels levels;
    levels.peak = peak;
    // With no finite samples, rms and offset stay 0.
    if (count > 0)
    {
        levels.rms = std::sqrt (sumSquares / (double) count);
        levels.offset = std::abs (sum / (double) count);
    }
    return levels;
}

juce::String whyNotLearnable (const PassageLevels& levels)
{
    // The floor turns zero into -200 dBFS rather than the logarithm of zero.
    const auto dB = [] (double x) { return juce::String (20.0 * std::log10 (std::max (x, 1.0e-10)), 1) + " dBFS"; };
    // Causes are checked in order (silence, DC, clipping, quietness), and only the first that
    // applies is reported.
    if (levels.peak == 0.0f)
        return "the passage is digital silence; choose another --passage";
    // The mean's size above 90% of the RMS means the signal is mostly offset.
    if (levels.rms > 0.0 && levels.offset > 0.9 * levels.rms)
        return "the passage is mostly a constant offset (DC of " + dB (levels.offset) + "), with no music in it to learn from; "
               "render it with --set correct=off, or remove the offset first";
    if (levels.peak > 0.96f)
        return "the passage peaks at " + dB (levels.peak) + ", above the 0.96 (-0.35 dBFS) learning allows; "
               "lower the level with --set overallGain=-3, or choose another --passage";
    if (levels.rms < 0.0063)
        return "the passage is too quiet to learn from (" + dB (levels.rms) + " RMS; learning needs about -44 dBFS); "
               "choose another --passage, or render with --set correct=off";
    return "too little of the passage is usable (quieter than about -44 dBFS RMS, or peaking above 0.96); "
           "choose another --passage, or lower the level with --set overallGain=-3";
}
} // namespace solmere::render
