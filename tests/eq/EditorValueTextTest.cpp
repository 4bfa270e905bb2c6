// What the knobs and cut sliders read and accept as text.
#include "eq/editor/EqValueText.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace solmere::eqeditor;

TEST (EqEditorValueText, GainReadsDecibelsWithoutAPlusSign)
{
    EXPECT_EQ (gainText (0.5), "0.0 dB");
    EXPECT_EQ (gainText (1.0), "9.0 dB");
    EXPECT_EQ (gainText (0.25), "-4.5 dB");
    EXPECT_EQ (gainText (-0.2), "-9.0 dB");
    EXPECT_EQ (gainText (0.4999), "0.0 dB"); // never "-0.0"
    EXPECT_DOUBLE_EQ (gainFromText ("4.5 dB"), 0.75);
    EXPECT_DOUBLE_EQ (gainFromText ("-12"), 0.0);
    EXPECT_DOUBLE_EQ (gainFromText ("20"), 1.0);
}

TEST (EqEditorValueText, BandFrequenciesClampIntoTheBandsRange)
{
    const int air = 4, weight = 0;
    EXPECT_DOUBLE_EQ (frequencyFromText (air, "2.5k"), 0.0);
    EXPECT_NEAR (frequencyFromText (air, "9k"), std::log (9000.0 / 7000.0) / std::log (16000.0 / 7000.0), 1e-12);
    EXPECT_NEAR (frequencyFromText (air, "9 KHZ"), frequencyFromText (air, "9000"), 1e-12);
    EXPECT_DOUBLE_EQ (frequencyFromText (weight, "500"), 1.0);
    EXPECT_EQ (formatFrequencyForBand (air, 0.0), "7.0 kHz");
    EXPECT_EQ (formatFrequencyForBand (air, 1.0), "16.0 kHz");
    EXPECT_EQ (formatFrequencyForBand (weight, 0.0), "30 Hz");
    EXPECT_EQ (formatFrequencyForBand (weight, 2.0), "100 Hz");
    EXPECT_EQ (getBandInfo (3), "presence");
    EXPECT_EQ (getBandInfo (42), "definition");
}

TEST (EqEditorValueText, CutsReadOffAtTheThresholdAndMapHertzBothWays)
{
    EXPECT_EQ (cutText (true, 0.015), "Off");
    EXPECT_EQ (cutText (true, 1.0), "120 Hz");
    EXPECT_EQ (cutText (false, 1.0), "12.0 kHz");
    EXPECT_EQ (cutText (false, 0.016), "22.0 kHz");
    EXPECT_DOUBLE_EQ (cutFromText (false, "8k"), 1.0); // below the slider's 12 kHz: its maximum cut
    EXPECT_DOUBLE_EQ (cutFromText (true, "off"), 0.0);
    EXPECT_DOUBLE_EQ (cutFromText (false, "OFF"), 0.0);
    EXPECT_DOUBLE_EQ (cutFromText (true, "-3"), 0.0);
    EXPECT_DOUBLE_EQ (cutFromText (true, "15 Hz"), 0.015);
    EXPECT_NEAR (cutFromText (true, "60"), 0.015 + 0.985 * std::log (3.0) / std::log (6.0), 1e-12);
    EXPECT_EQ (cutText (true, cutFromText (true, "60")), "60 Hz");
    EXPECT_DOUBLE_EQ (cutFromText (false, "30k"), 0.015); // above 22 kHz: the gentlest cut
}

TEST (EqEditorValueText, CutCaptionsReadOffAtZeroHertz)
{
    EXPECT_EQ (cutCaptionText (0.0f), "OFF");
    EXPECT_EQ (cutCaptionText (60.0f), "60 Hz");
    EXPECT_EQ (cutCaptionText (12000.0f), "12.0 kHz");
}
