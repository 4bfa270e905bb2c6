#pragma once

#include "tools/render/LevelSummary.h"
#include "tools/render/eq/EqOptions.h"
#include "tools/render/eq/SourceTimeline.h"

namespace solmere::render
{
/** What a finished render of the EQ reports. */
struct EqRenderSummary : RenderedFile
{
    int goal = 0;                       // "learnProfile" index
    juce::String goalName, goalId;
    juce::String selectedSource;        // the context the goal selects ("Auto" when detecting)
    bool detecting = false;             // the selected context is Auto
    SourceTimeline detection;           // what detection decided, when detecting
    juce::String detectedSource;        // the effective context at the end of the file
    float sourceConfidence = 1.0f;      // its confidence at the end of the file

    int learnedSource = -1;             // the context Learn used under Auto (-1: not a learn under Auto)
    bool learnedSourceDetected = false; // detection decided on it before Learn (else General: nothing detected)
    float usablePassageShare = 1.0f;    // of what Learn heard, the share loud enough and unclipped
    juce::StringArray warnings;         // what the user should know about this render

    CorrectionRun correction = CorrectionRun::off;
    double passageStartSeconds = 0.0, passageEndSeconds = 0.0; // what Learn listened to
    bool held = false, followMode = false;               // the correction's state at the end of the file

    bool bypass = false, correctOn = false;
    float overallGainDb = 0.0f;
    float lowCutHz = 0.0f, highCutHz = 0.0f; // 0 when off
    float bandGainDb[7] {}, bandFrequencyHz[7] {};
};

/** The human-readable summary printed after a render. */
juce::String formatEqSummary (const EqRenderSummary& summary);

/** The summary as one JSON object. */
juce::String formatEqJson (const EqRenderSummary& summary);
} // namespace solmere::render
