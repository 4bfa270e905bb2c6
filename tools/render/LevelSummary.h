#pragma once

#include "tools/render/ProgrammeLoudness.h"

#include <juce_core/juce_core.h>

namespace solmere::render
{
/** What a loudness meter reads from a whole file (ITU-R BS.1770 / EBU R 128). */
struct LoudnessFigures
{
    float integratedLufs = -100.0f;    // gated, over the whole file
    float rangeLu = 0.0f;              // loudness range, EBU Tech 3342
    float maxMomentaryLufs = -100.0f;  // loudest 400 ms (-100 when shorter)
    float maxShortTermLufs = -100.0f;  // loudest 3 s (-100 when shorter)
};

/** The figures a programme loudness has collected. */
LoudnessFigures figuresOf (const ProgrammeLoudness& programme);

/** What every render reports about the file it wrote: format, latency and levels. */
struct RenderedFile
{
    juce::File output;
    double sampleRate = 0.0;
    int numChannels = 0;
    juce::int64 numFrames = 0;
    int bitsPerSample = 24;
    int latencySamples = 0;
    LoudnessFigures loudness;        // of the output file
    LoudnessFigures inputLoudness;   // of the input
    float truePeakDb = -100.0f;      // the file's, read four times oversampled
};

/** True when a loudness reading is a measurement, not the -100 of "nothing passed the gates". */
bool isMeasured (float lufs);

/** "-14.2 LUFS". */
juce::String formatLufs (float lufs);

/** A loudness, or why a meter shows none. */
juce::String formatLufsOr (float lufs, const char* missing);

/** Why a file of this length has no integrated loudness: too short to measure, or below the gate. */
juce::String whyNoIntegratedLoudness (double seconds);

/** A loudness for JSON: the number, or null when nothing was measured. */
juce::var lufsJson (float lufs);

/** The four figures as a JSON object. */
juce::var loudnessJson (const LoudnessFigures& figures);

/** The summary's "Output:", "Format:" and "Latency:" lines. */
juce::String formatFileLines (const RenderedFile& file);

/** The "Loudness:" line: the output's integrated loudness and how it compares with the input's. */
juce::String formatLoudnessLine (const RenderedFile& file);

/** The "Range:" and "Loudest:" lines, output and input. */
juce::String formatRangeLines (const RenderedFile& file);

/** Sets the file's JSON properties, in this order: output, sampleRate, channels, frames,
    integratedLufs, loudnessRangeLu, maxMomentaryLufs, maxShortTermLufs, input, truePeakDb. */
void addFileProperties (juce::DynamicObject& object, const RenderedFile& file);
} // namespace solmere::render
