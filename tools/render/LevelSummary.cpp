/*
 * Turns loudness figures and render facts into summary text and JSON properties. A reading of -100
 * marks "not measured": the text then gives a reason or "n/a", and the JSON gives null. figuresOf
 * narrows the programme loudness's readings to float. The format functions each return finished
 * lines ending in a newline, so callers can concatenate them.
 */
#include "tools/render/LevelSummary.h"

#include <cmath>

namespace solmere::render
{
LoudnessFigures figuresOf (const ProgrammeLoudness& p)
{
    return { (float) p.integratedLufs(), (float) p.loudnessRangeLu(), (float) p.maxMomentaryLufs(), (float) p.maxShortTermLufs() };
}

// The threshold sits just above -100 so the float sentinel counts as missing even after rounding,
// while -99.9 still counts as measured.
bool isMeasured (float lufs) { return lufs > -99.95f; }

juce::String formatLufs (float value) { return juce::String (value, 1) + " LUFS"; }

juce::String formatLufsOr (float value, const char* missing) { return isMeasured (value) ? formatLufs (value) : juce::String (missing); }

juce::String whyNoIntegratedLoudness (double seconds)
{
    // Below 0.4 s there is no 400 ms block to measure, so the missing value is explained by the
    // length. Otherwise the gate is the reason.
    if (seconds < 0.4)
        return "not measured: the file is " + juce::String (seconds, 2) + " s long, shorter than the 0.4 s a loudness measurement needs";
    return "below the -70 LUFS gate";
}

// An empty var is written as null in JSON.
juce::var lufsJson (float value) { return isMeasured (value) ? juce::var (value) : juce::var(); }

juce::var loudnessJson (const LoudnessFigures& f)
{
    // The var takes ownership of the reference-counted object.
    auto* o = new juce::DynamicObject();
    o->setProperty ("integratedLufs", lufsJson (f.integratedLufs));
    // The range is always a number, never null, unlike the three LUFS fields.
    o->setProperty ("loudnessRangeLu", f.rangeLu);
    o->setProperty ("maxMomentaryLufs", lufsJson (f.maxMomentaryLufs));
    o->setProperty ("maxShortTermLufs", lufsJson (f.maxShortTermLufs));
    return juce::var (o);
}

juce::String formatFileLines (const RenderedFile& s)
{
    // A zero sample rate shows 0 s instead of dividing by zero.
    const auto seconds = s.sampleRate > 0.0 ? (double) s.numFrames / s.sampleRate : 0.0;
    juce::String text;
    text << "Output:      " << s.output.getFullPathName() << "\n"
         << "Format:      " << juce::String (seconds, 2) << " s, " << juce::String (s.sampleRate, 0) << " Hz, "
         << (s.numChannels == 1 ? "mono" : "stereo") << ", " << (s.bitsPerSample == 32 ? "32-bit float" : juce::String (s.bitsPerSample) + "-bit") << "\n"
         << "Latency:     " << s.latencySamples << " samples (removed)\n";
    return text;
}

juce::String formatLoudnessLine (const RenderedFile& s)
{
    const auto& out = s.loudness;
    const auto& in = s.inputLoudness;
    const auto seconds = s.sampleRate > 0.0 ? (double) s.numFrames / s.sampleRate : 0.0;
    juce::String text;
    text << "Loudness:    " << (isMeasured (out.integratedLufs) ? formatLufs (out.integratedLufs) + " integrated" : whyNoIntegratedLoudness (seconds));
    if (isMeasured (out.integratedLufs) && isMeasured (in.integratedLufs))
    {
        const float change = out.integratedLufs - in.integratedLufs;
        // Differences under 0.05 LU read "as loud as", because one decimal would print 0.0. An
        // output of -14.0 against an input of -16.3 reads "2.3 LU louder than the input (-16.3
        // LUFS)".
        text << ", " << (std::abs (change) < 0.05f ? juce::String ("as loud as")
                                                   : juce::String (std::abs (change), 1) + " LU " + (change > 0.0f ? "louder" : "quieter") + " than")
             << " the input (" << formatLufs (in.integratedLufs) << ")";
    }
    text << "\n";
    return text;
}

juce::String formatRangeLines (const RenderedFile& s)
{
    const auto& out = s.loudness;
    const auto& in = s.inputLoudness;
    juce::String text;
    // Each output figure is followed by the input's, and missing input peaks read plain "n/a".
    text << "Range:       " << juce::String (out.rangeLu, 1) << " LU loudness range (EBU Tech 3342; input " << juce::String (in.rangeLu, 1) << " LU)\n"
         << "Loudest:     momentary " << formatLufsOr (out.maxMomentaryLufs, "n/a (under 0.4 s)") << ", short-term "
         << formatLufsOr (out.maxShortTermLufs, "n/a (under 3 s)") << " (input " << formatLufsOr (in.maxMomentaryLufs, "n/a") << " and "
         << formatLufsOr (in.maxShortTermLufs, "n/a") << ")\n";
    return text;
}

void addFileProperties (juce::DynamicObject& object, const RenderedFile& s)
{
    object.setProperty ("output", s.output.getFullPathName());
    object.setProperty ("sampleRate", s.sampleRate);
    object.setProperty ("channels", s.numChannels);
    object.setProperty ("frames", s.numFrames);
    object.setProperty ("integratedLufs", lufsJson (s.loudness.integratedLufs));
    object.setProperty ("loudnessRangeLu", s.loudness.rangeLu);
    object.setProperty ("maxMomentaryLufs", lufsJson (s.loudness.maxMomentaryLufs));
    object.setProperty ("maxShortTermLufs", lufsJson (s.loudness.maxShortTermLufs));
    object.setProperty ("input", loudnessJson (s.inputLoudness));
    object.setProperty ("truePeakDb", s.truePeakDb);
}
} // namespace solmere::render
