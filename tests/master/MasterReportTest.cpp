/*
 * Checks the plain-text master report that formatMasterReport builds from a MasterReportValues
 * record. One test fixes the whole text for default values, and one fixes it for a learned passage
 * with a captured reference. A table of cases then changes one field each and checks only the line
 * it affects, along with the thirteen-line shape and the absence of a trailing newline. Together
 * they pin how values are rounded, clamped and named.
 */
#include "master/correction/MasterReport.h"

#include <gtest/gtest.h>

using namespace solmere::master;

namespace
{
using solmere::master::MasterReportValues;

/** The report's lines, the empty second line included. */
juce::StringArray linesOf (const juce::String& text)
{
    // Splits at every newline with no quote characters; consecutive newlines give an empty entry,
    // which the blank line after the title relies on.
    return juce::StringArray::fromTokens (text, "\n", "");
}

TEST (MasterReport, BeforeAnyLearningOrReference)
{
    // Defaults give no passages, no EQ move and every level at -100.
    const auto text = solmere::master::formatMasterReport (MasterReportValues {});
    EXPECT_EQ (text, juce::String ("ORIVANE MASTERING PROCESSOR\n"
                                   "\n"
                                   "Learn passages: 0/1\n"
                                   "Tonal reference: Balanced\n"
                                   "Largest EQ move: Weight 0.0 dB\n"
                                   "Integrated loudness: -100.0 LUFS\n"
                                   "Short-term loudness: -100.0 LUFS\n"
                                   "True peak: -100.0 dBTP\n"
                                   "Dynamics profile: Steady\n"
                                   "Compressor GR: 0.0 dB\n"
                                   "Maximizer GR: 0.0 dB\n"
                                   "Punch Lock: On\n"
                                   "Translation Check: Off"));
}

TEST (MasterReport, AfterAPassageWithAReference)
{
    MasterReportValues v;
    v.passageCount = 1;
    v.learnedPresent = true;
    v.referencePresent = true;
    // Profile 4 alone would read Warm, but with a reference present the line reads Captured
    // reference instead.
    v.profileIndex = 4;
    // Each amount's distance from 0.5 counts 18 dB per unit: 0.625 gives +2.25 dB and 0.375 gives
    // -2.25 dB.
    v.amounts = { 0.45f, 0.52f, 0.5f, 0.5f, 0.625f, 0.375f, 0.5f }; // air and punch equally far off: air first
    v.integratedLufs = -10.96f;
    v.shortTermLufs = -9.04f;
    // Only the higher of the two true peaks is reported, so -1.48 rounds to -1.5.
    v.outputTruePeakDb = { -1.62f, -1.48f };
    v.dynamicsClass = 2;
    // In the expected text 2.25 prints as 2.2 and 3.75 as 3.8, so exact halves go toward the even
    // digit, while -10.96 simply rounds to -11.0.
    v.compressorReductionDb = 2.25f;
    v.maximizerReductionDb = 3.75f;
    v.punchLock = false;
    // Mode 3 reads Phone.
    v.translationMode = 3;

    EXPECT_EQ (solmere::master::formatMasterReport (v), juce::String ("ORIVANE MASTERING PROCESSOR\n"
                                                              "\n"
                                                              "Learn passages: 1/1 (locked)\n"
                                                              "Tonal reference: Captured reference\n"
                                                              "Largest EQ move: Air 2.2 dB\n"
                                                              "Integrated loudness: -11.0 LUFS\n"
                                                              "Short-term loudness: -9.0 LUFS\n"
                                                              "True peak: -1.5 dBTP\n"
                                                              "Dynamics profile: Dense\n"
                                                              "Compressor GR: 2.2 dB\n"
                                                              "Maximizer GR: 3.8 dB\n"
                                                              "Punch Lock: Off\n"
                                                              "Translation Check: Phone"));
}

TEST (MasterReport, LineByLineChoices)
{
    struct Case { const char* name; void (*set) (MasterReportValues&); int line; const char* expected; };
    // Out-of-range indices clamp to the first or last name. The largest move is picked by distance
    // from 0.5 whatever its sign, with a tie going to the lower index. A move of -0.036 dB from
    // 0.498 prints as 0.0 with no sign, and 0.34 prints as 0.3 with no plus sign.
    const Case cases[] = {
        { "profile name", [] (MasterReportValues& v) { v.profileIndex = 4; }, 3, "Tonal reference: Warm" },
        { "profile index limited above", [] (MasterReportValues& v) { v.profileIndex = 12; }, 3, "Tonal reference: Natural" },
        { "profile index limited below", [] (MasterReportValues& v) { v.profileIndex = -4; }, 3, "Tonal reference: Balanced" },
        { "passage count without a profile", [] (MasterReportValues& v) { v.passageCount = 1; }, 2, "Learn passages: 1/1" },
        { "a cut is the largest move", [] (MasterReportValues& v) { v.amounts[5] = 0.3f; v.amounts[1] = 0.6f; }, 4, "Largest EQ move: Punch -3.6 dB" },
        { "equal moves: the lower band", [] (MasterReportValues& v) { v.amounts[6] = 0.25f; v.amounts[3] = 0.75f; }, 4, "Largest EQ move: Presence 4.5 dB" },
        { "a tiny cut reads as no move", [] (MasterReportValues& v) { v.amounts[2] = 0.498f; }, 4, "Largest EQ move: Clarity 0.0 dB" },
        { "higher of the two true peaks", [] (MasterReportValues& v) { v.outputTruePeakDb = { 0.34f, -3.0f }; }, 7, "True peak: 0.3 dBTP" },
        { "dynamics class limited", [] (MasterReportValues& v) { v.dynamicsClass = 9; }, 8, "Dynamics profile: Moving" },
        { "one decimal, rounded", [] (MasterReportValues& v) { v.compressorReductionDb = 1.96f; }, 9, "Compressor GR: 2.0 dB" },
        { "translation mode 1", [] (MasterReportValues& v) { v.translationMode = 1; }, 12, "Translation Check: Mono" },
        { "translation mode 2", [] (MasterReportValues& v) { v.translationMode = 2; }, 12, "Translation Check: Small Speaker" },
        { "translation mode limited above", [] (MasterReportValues& v) { v.translationMode = 7; }, 12, "Translation Check: Phone" },
        { "translation mode limited below", [] (MasterReportValues& v) { v.translationMode = -1; }, 12, "Translation Check: Off" },
    };

    for (const auto& c : cases)
    {
        // Adds the case name to any failure reported inside this loop body.
        SCOPED_TRACE (c.name);
        MasterReportValues v;
        c.set (v);
        const auto text = solmere::master::formatMasterReport (v);
        const auto lines = linesOf (text);
        ASSERT_EQ (lines.size(), 13); // twelve lines and the empty one after the title
        EXPECT_EQ (lines[1], juce::String());
        EXPECT_EQ (lines[c.line], juce::String (c.expected)); // line n sits at index n, after the empty one
        EXPECT_FALSE (text.endsWithChar ('\n'));
    }
}
} // namespace
