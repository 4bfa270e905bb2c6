/*
 * Checks the processor's lookups by index: band names and ranges, source-context names, expected
 * shares for the selected profile, and the status texts before any audio has run.
 */
#include "ProcessorHarness.h"

using solmere::test::Harness;

TEST (MasterLookups, BandNamesRangesAndProfileNames)
{
    PellixAudioProcessor p;
    EXPECT_EQ (p.bandNameForIndex (0), "weight");
    // Band indices outside 0 to 6 give an empty name instead of clamping.
    EXPECT_TRUE (p.bandNameForIndex (7).isEmpty());
    EXPECT_TRUE (p.bandNameForIndex (-1).isEmpty());
    EXPECT_EQ (p.bandRangeForIndex (5), "100-220 hz");
    // Context indices clamp: 12 gives the last profile, -4 the first.
    EXPECT_EQ (p.getSourceContextName (12), "Natural");
    EXPECT_EQ (p.getSourceContextName (-4), "Balanced");
    EXPECT_EQ (p.getSourceContextName (3), "Punch");
    EXPECT_EQ (p.getCurrentDimensionText(), "Listening");
    EXPECT_EQ (p.getCurrentDescriptorText(), "balanced");
    EXPECT_EQ (p.getCurrentSuggestionText(), "Healthy signal");
}

TEST (MasterLookups, ExpectedShareFollowsTheSelectedProfile)
{
    Harness h;
    auto& p = *h.processor;
    EXPECT_FLOAT_EQ (p.expectedShareForBand (9), 0.08f);   // limited to definition
    EXPECT_FLOAT_EQ (p.expectedShareForBand (-2), 0.39f);  // limited to weight
    h.set ("sourceContext", 4.0f);                          // "Warm"
    EXPECT_FLOAT_EQ (p.expectedShareForBand (1), 0.19f);
}
