#pragma once

#include "core/Profiles.h"

#include <array>
#include <juce_core/juce_core.h>

namespace solmere::master
{
/** Everything the master report shows, read by the processor from its atomics and parameters. */
struct MasterReportValues
{
    int passageCount = 0;              // Learn passages in the learned profile (0 or 1)
    bool learnedPresent = false;       // a learned profile exists
    bool referencePresent = false;     // reference shares are in force
    int profileIndex = 0;              // selected dynamic profile row (limited to 0..7)
    BandValues amounts { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f }; // current band amounts (held, else smoothed)
    float integratedLufs = -100.0f;    // published integrated loudness
    float shortTermLufs = -100.0f;     // published short-term loudness
    std::array<float, 2> outputTruePeakDb { -100.0f, -100.0f }; // published output true peaks
    int dynamicsClass = 0;             // learned dynamics class (0 "Steady" before any learning)
    float compressorReductionDb = 0.0f; // published compressor gain reduction
    float maximizerReductionDb = 0.0f;  // published maximizer gain reduction
    bool punchLock = true;             // "punchLock" (on when missing)
    int translationMode = 0;           // "translationMode" index (limited to 0..3)
};

/** Band with the largest |amount - 0.5|; the lower band on ties, so 0 when all are equal. */
int largestMoveBand (const BandValues& amounts) noexcept;

/** The twelve-line plain-text master report, numbers with one decimal place, no final line feed. */
juce::String formatMasterReport (const MasterReportValues& values);
} // namespace solmere::master
