#pragma once

#include "tools/render/RenderOptions.h"

#include <functional>

namespace solmere::render
{
/** What a finished render reports. */
struct RenderSummary
{
    juce::File output;
    double sampleRate = 0.0;
    int numChannels = 0;
    juce::int64 numFrames = 0;
    int bitsPerSample = 24;
    int latencySamples = 0;
    float integratedLufs = -100.0f;
    float shortTermLufs = -100.0f;
    float momentaryLufs = -100.0f;
    float truePeakDb = -100.0f;   // the file's, read four times oversampled
    float ceilingDb = 0.0f;       // the maximizer's ceiling the render used
    bool maximizerOn = true;
    float compressorGainReductionDb = 0.0f;
    float limiterGainReductionDb = 0.0f;

    CorrectionRun correction = CorrectionRun::off;
    double passageStartSeconds = 0.0, passageEndSeconds = 0.0; // the learned passage
    juce::String profile, loudnessTarget, learnedDynamics;
    float balanceScore = 0.0f;
    bool balanceAvailable = false, referenceUsed = false;
    int balanceFocusHint = 0;

    /** The automatic controls as the render used them, in display units. */
    struct Settled
    {
        float bandGainDb[7] {}, bandFrequencyHz[7] {};
        float lowCutHz = 0.0f, highCutHz = 0.0f;
        float glue = 0.0f, speed = 0.0f, mix = 0.0f, width = 1.0f, liftDb = 0.0f, ceilingDb = 0.0f;
    } settled;
};

/** Outcome of a render: exit status 0 with a summary, or a one-line error with status 2 (bad input) or 1. */
struct RenderResult
{
    int exitCode = 0;
    juce::String error;
    RenderSummary summary;
};

/** Called now and then with the fraction done, 0..1. */
using ProgressCallback = std::function<void (double)>;

/** Runs Solmere Master over the input (or the demo) and writes the output file, complete or not at all. */
RenderResult renderMaster (const RenderOptions& options, const ProgressCallback& progress = {});

/** The human-readable summary printed after a render. */
juce::String formatSummary (const RenderSummary& summary);

/** The summary as one JSON object. */
juce::String formatJson (const RenderSummary& summary);
} // namespace solmere::render
