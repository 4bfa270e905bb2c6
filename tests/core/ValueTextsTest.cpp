// What the EQ controls read, and what a typed text sets them to.
#include "core/ui/ValueTexts.h"

#include "core/BandModel.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace solmere::ui;

TEST (SharedValueTexts, GainTexts)
{
    // Values far enough below zero read -inf instead of a number, as -99 and -120 both do. Tiny
    // values on either side of zero, and 0.04, round to 0.0 dB with no sign. Only positive
    // readings carry a "+".
    const std::pair<double, const char*> cases[] {
        { 1.5, "+1.5 dB" }, { -2.0, "-2.0 dB" }, { 0.0, "0.0 dB" }, { 9.0, "+9.0 dB" }, { -9.0, "-9.0 dB" },
        { -99.0, "-inf dB" }, { -120.0, "-inf dB" }, { 1e-12, "0.0 dB" }, { -1e-12, "0.0 dB" }, { 0.04, "0.0 dB" },
    };
    for (const auto& [dB, text] : cases)
        EXPECT_EQ (gainText (dB), text) << dB;
}

TEST (SharedValueTexts, BandFrequencyTextsRunOverEachBandsRange)
{
    struct Case
    {
        int band;
        double value;
        const char* text;
    };
    // Each band's 0..1 value spans that band's own frequency range, so one value reads differently
    // per band: weight runs from 30 Hz to 100 Hz, presence starts at 3.0 kHz and air ends at 16.0
    // kHz. Readings in kHz carry one decimal, those in Hz none.
    const Case cases[] {
        { solmere::weight, 0.0, "30 Hz" },      { solmere::weight, 1.0, "100 Hz" },
        { solmere::body, 0.5, "332 Hz" },       { solmere::clarity, 1.0, "1.5 kHz" },
        { solmere::presence, 0.0, "3.0 kHz" },  { solmere::air, 1.0, "16.0 kHz" },
        { solmere::punch, 0.0, "100 Hz" },      { solmere::definition, 0.5, "2.1 kHz" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (bandFrequencyText (c.band, c.value), c.text) << c.band << " " << c.value;
}

TEST (SharedValueTexts, TypedBandFrequenciesAreLimitedToTheBand)
{
    struct Case
    {
        int band;
        const char* text;
        double value;
    };
    // Typed hertz map back on a log scale within the band, value = log(f / low) / log(high / low).
    // For example 4500 Hz in presence's 3–7 kHz gives ln 1.5 / ln(7/3) ≈ 0.479. Hertz outside the
    // band clamp to 0 or 1, unparsable text gives 0, "k" and "K" both mean kHz, and a leading
    // space is ignored.
    const Case cases[] {
        { solmere::presence, "2.5k", 0.0 },                 // 2500 Hz is below presence's 3 kHz
        { solmere::presence, "7 kHz", 1.0 },
        { solmere::presence, "20k", 1.0 },
        { solmere::presence, "4500", std::log (1.5) / std::log (7.0 / 3.0) },
        { solmere::presence, "4.5K", std::log (1.5) / std::log (7.0 / 3.0) },
        { solmere::weight, " 55 Hz", std::log (55.0 / 30.0) / std::log (100.0 / 30.0) },
        { solmere::weight, "nonsense", 0.0 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (bandFrequencyValueFromText (c.band, c.text), c.value, 1e-9) << c.text;

    // Typing what the slider shows lands on the same place.
    for (int band = 0; band < solmere::numBands; ++band)
        for (double v : { 0.0, 0.25, 0.8, 1.0 })
            EXPECT_NEAR (bandFrequencyValueFromText (band, bandFrequencyText (band, v)), v, 0.02) << band << " " << v;
}

TEST (SharedValueTexts, CutTexts)
{
    // 0.5075 on the low cut is 0.015 + 0.985 × 0.5, halfway up the log scale from 20 Hz to 120 Hz:
    // 20 × √6 ≈ 49 Hz. Values up to 0.015 read Off, while 0.016 on the high cut already reads its
    // gentlest 22.0 kHz.
    const std::tuple<Cut, double, const char*> cases[] {
        { Cut::low, 0.0, "Off" },      { Cut::low, 0.015, "Off" },     { Cut::low, 1.0, "120 Hz" },
        { Cut::low, 0.5075, "49 Hz" }, { Cut::high, 0.0, "Off" },      { Cut::high, 1.0, "12.0 kHz" },
        { Cut::high, 0.016, "22.0 kHz" },
    };
    for (const auto& [cut, value, text] : cases)
        EXPECT_EQ (cutText (cut, value), text) << value;
}

TEST (SharedValueTexts, TypedCuts)
{
    // Off, 0 and negative hertz give 0. Hertz in range map as 0.015 + 0.985 × log(f / start) /
    // log(end / start). The low cut runs from 20 Hz up to 120 Hz and the high cut from 22 kHz down
    // to 12 kHz, so each value grows as the cut bites harder. Hertz past either end clamp to 0.015
    // or 1.
    const std::tuple<Cut, const char*, double> cases[] {
        { Cut::low, "off", 0.0 },
        { Cut::high, "OFF", 0.0 },
        { Cut::low, "0", 0.0 },
        { Cut::low, "-5 Hz", 0.0 },
        { Cut::low, "15 Hz", 0.015 },  // below the range: the lowest corner, which reads Off
        { Cut::low, "20", 0.015 },
        { Cut::low, "120 Hz", 1.0 },
        { Cut::low, "300", 1.0 },
        { Cut::low, "49", 0.015 + 0.985 * std::log (49.0 / 20.0) / std::log (6.0) },
        { Cut::high, "22k", 0.015 },
        { Cut::high, "30 kHz", 0.015 },
        { Cut::high, "12 kHz", 1.0 },
        { Cut::high, "8000", 1.0 },
        { Cut::high, "16k", 0.015 + 0.985 * std::log (16.0 / 22.0) / std::log (12.0 / 22.0) },
    };
    for (const auto& [cut, text, value] : cases)
        EXPECT_NEAR (cutValueFromText (cut, text), value, 1e-9) << text;
    EXPECT_EQ (cutText (Cut::low, cutValueFromText (Cut::low, "15 Hz")), "Off");
}

TEST (SharedValueTexts, BandFrequenciesClampIntoTheBandsRange)
{
    // The band arguments are plain ints here, the indices of air and weight.
    const int air = 4, weight = 0;
    EXPECT_DOUBLE_EQ (bandFrequencyValueFromText (air, "2.5k"), 0.0);
    // 9 kHz in air's 7–16 kHz range gives ln(9/7) / ln(16/7) ≈ 0.304.
    EXPECT_NEAR (bandFrequencyValueFromText (air, "9k"), std::log (9000.0 / 7000.0) / std::log (16000.0 / 7000.0), 1e-12);
    EXPECT_NEAR (bandFrequencyValueFromText (air, "9 KHZ"), bandFrequencyValueFromText (air, "9000"), 1e-12);
    EXPECT_DOUBLE_EQ (bandFrequencyValueFromText (weight, "500"), 1.0);
    EXPECT_EQ (bandFrequencyText (air, 0.0), "7.0 kHz");
    EXPECT_EQ (bandFrequencyText (air, 1.0), "16.0 kHz");
    EXPECT_EQ (bandFrequencyText (weight, 0.0), "30 Hz");
    // A value past 1 reads as the band's top frequency, so the display clamps as well as the
    // parser.
    EXPECT_EQ (bandFrequencyText (weight, 2.0), "100 Hz");
}

TEST (SharedValueTexts, CutsReadOffAtTheThresholdAndMapHertzBothWays)
{
    EXPECT_EQ (cutText (Cut::low, 0.015), "Off");
    EXPECT_EQ (cutText (Cut::low, 1.0), "120 Hz");
    EXPECT_EQ (cutText (Cut::high, 1.0), "12.0 kHz");
    EXPECT_EQ (cutText (Cut::high, 0.016), "22.0 kHz");
    EXPECT_DOUBLE_EQ (cutValueFromText (Cut::high, "8k"), 1.0); // below the slider's 12 kHz: its maximum cut
    EXPECT_DOUBLE_EQ (cutValueFromText (Cut::low, "off"), 0.0);
    EXPECT_DOUBLE_EQ (cutValueFromText (Cut::high, "OFF"), 0.0);
    EXPECT_DOUBLE_EQ (cutValueFromText (Cut::low, "-3"), 0.0);
    EXPECT_DOUBLE_EQ (cutValueFromText (Cut::low, "15 Hz"), 0.015);
    // 60 Hz is three times the 20 Hz start: 0.015 + 0.985 × ln 3 / ln 6 ≈ 0.619. The next line
    // checks that this value displays back as 60 Hz.
    EXPECT_NEAR (cutValueFromText (Cut::low, "60"), 0.015 + 0.985 * std::log (3.0) / std::log (6.0), 1e-12);
    EXPECT_EQ (cutText (Cut::low, cutValueFromText (Cut::low, "60")), "60 Hz");
    EXPECT_DOUBLE_EQ (cutValueFromText (Cut::high, "30k"), 0.015); // above 22 kHz: the gentlest cut
}

TEST (SharedValueTexts, CutCaptionsReadOffAtZeroHertz)
{
    // The caption takes hertz, not a slider value, and zero reads OFF in capitals, unlike
    // cutText's Off.
    EXPECT_EQ (cutCaptionText (0.0), "OFF");
    EXPECT_EQ (cutCaptionText (60.0), "60 Hz");
    EXPECT_EQ (cutCaptionText (12000.0), "12.0 kHz");
}
