/*
 * Builds the plain-text master report from a snapshot of values. It picks the band whose amount
 * sits furthest from the neutral 0.5 and converts that amount to dB, takes the higher of the two
 * output true peaks, and clamps the profile and translation indices into their tables. It then
 * writes one labelled line per value.
 */
#include "master/correction/MasterReport.h"

#include "master/correction/AutomaticTargets.h"

#include <algorithm>
#include <cmath>

namespace solmere::master
{
namespace
{
// Indexed by the translation mode once that mode is clamped to 0..3.
constexpr std::array<const char*, 4> translationModeNames { "Off", "Mono", "Small Speaker", "Phone" };

// One decimal place in the framework's fixed notation (so a small negative reads "-0.0").
juce::String oneDecimal (float value)
{
    // Anything that rounds to zero reads "0.0": a "-0.0" in a report only raises questions.
    const auto text = juce::String (value, 1);
    // For example, -0.04 formats as "-0.0" and is replaced, while -0.06 stays "-0.1".
    return text == "-0.0" ? juce::String ("0.0") : text;
}
} // namespace

int largestMoveBand (const BandValues& amounts) noexcept
{
    int best = 0;
    // Starting from band 0 and using a strict comparison keeps the lowest band on ties.
    float bestMove = std::abs (amounts[0] - 0.5f);
    for (int b = 1; b < numBands; ++b)
    {
        const float move = std::abs (amounts[(size_t) b] - 0.5f);
        if (move > bestMove)
        {
            best = b;
            bestMove = move;
        }
    }
    return best;
}

juce::String formatMasterReport (const MasterReportValues& values)
{
    // An out-of-range profile index is clamped, so the table lookup stays inside masterProfiles.
    const auto& profile = masterProfiles[(size_t) clampMasterProfile (values.profileIndex)];
    const int band = largestMoveBand (values.amounts);
    // An amount of 0.5 means no move, and each unit from there is 18 dB. For example, 0.75 gives
    // +4.5 dB and 0.2 gives -5.4 dB.
    const float moveDb = (values.amounts[(size_t) band] - 0.5f) * 18.0f;
    const float truePeak = std::max (values.outputTruePeakDb[0], values.outputTruePeakDb[1]);
    const int mode = std::clamp (values.translationMode, 0, (int) translationModeNames.size() - 1);

    juce::String text;
    text << "ORIVANE MASTERING PROCESSOR\n\n";
    text << "Learn passages: " << values.passageCount << "/1" << (values.learnedPresent ? " (locked)" : "") << "\n";
    // A captured reference replaces the profile's name on this line.
    text << "Tonal reference: " << (values.referencePresent ? "Captured reference" : profile.name) << "\n";
    text << "Largest EQ move: " << bands[(size_t) band].displayName << " " << oneDecimal (moveDb) << " dB\n";
    text << "Integrated loudness: " << oneDecimal (values.integratedLufs) << " LUFS\n";
    text << "Short-term loudness: " << oneDecimal (values.shortTermLufs) << " LUFS\n";
    text << "True peak: " << oneDecimal (truePeak) << " dBTP\n";
    text << "Dynamics profile: " << dynamicsProfileName (values.dynamicsClass) << "\n";
    text << "Compressor GR: " << oneDecimal (values.compressorReductionDb) << " dB\n";
    text << "Maximizer GR: " << oneDecimal (values.maximizerReductionDb) << " dB\n";
    text << "Punch Lock: " << (values.punchLock ? "On" : "Off") << "\n";
    // The last line has no line feed.
    text << "Translation Check: " << translationModeNames[(size_t) mode];
    return text;
}
} // namespace solmere::master
