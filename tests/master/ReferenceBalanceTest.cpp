// Reference capture, the tonal balance meter and the master report inside the processor.
#include "ProcessorHarness.h"

#include "master/correction/MasterReport.h"

using namespace solmere::test;

namespace
{
// Feeds identical sines to both channels in 480-sample blocks at 48 kHz; seconds become samples by
// truncation, so 0.01 s is 480 samples.
void feed (Harness& h, double seconds, float amplitude, double frequency = 700.0)
{
    const auto s = sine (frequency, 48000.0, (int) (seconds * 48000.0), amplitude);
    h.run ({ s, s }, 480);
}
} // namespace

TEST (MasterReference, CompletesAfterEightUsableSecondsAndReplacesTheShares)
{
    Harness h;
    h.prepare();
    auto& p = *h.processor;
    h.processor->beginLearnPassageFromEditor();
    // Eight seconds of tone completes a learn passage before reference capture begins.
    feed (h, 8.0, 0.2f);
    ASSERT_TRUE (p.hasLearnedProfile());

    p.startReferenceCaptureFromEditor();
    feed (h, 4.0, 0.2f);
    feed (h, 2.0, 0.0f); // silence does not count
    EXPECT_TRUE (p.isReferenceCaptureActive());
    // Four usable seconds of the eight needed; the two silent seconds add nothing.
    EXPECT_NEAR (p.getReferenceCaptureProgress(), 0.5f, 1.0e-3f);
    // 3.99 more seconds bring the total to 7.99, just short; the next 0.02 s crosses eight.
    feed (h, 3.99, 0.2f);
    EXPECT_FALSE (p.hasReferenceProfile());
    feed (h, 0.02, 0.2f);
    EXPECT_TRUE (p.hasReferenceProfile());
    EXPECT_FALSE (p.isReferenceCaptureActive());
    EXPECT_FLOAT_EQ (p.getReferenceCaptureProgress(), 1.0f);
    EXPECT_FALSE (p.hasLearnedProfile()) << "a new reference discards what was learned against the old shares";
    EXPECT_EQ (p.getLearnPassageCount(), 0);
    EXPECT_GT (p.expectedShareForBand (2), 0.4f) << "a 700 Hz reference lives mostly in clarity";

    // Profile 4 is selected before the reference is cleared, so band 1's share must then read that
    // profile's 0.19 from both accessors.
    h.set ("sourceContext", 4.0f);
    p.clearReferenceProfileFromEditor();
    feed (h, 0.01, 0.2f);
    EXPECT_FALSE (p.hasReferenceProfile());
    EXPECT_FLOAT_EQ (p.expectedShareForBand (1), 0.19f);
    EXPECT_FLOAT_EQ (p.getReferenceShare (1), 0.19f);
}

TEST (MasterBalance, BecomesAvailableAfterThreeSecondsAndRestartsOnAProfileChange)
{
    Harness h;
    h.neutralDynamics();
    h.prepare();
    auto& p = *h.processor;
    feed (h, 2.9, 0.2f);
    EXPECT_FALSE (p.isBalanceScoreAvailable());
    // 2.9 of the 3 seconds needed, so progress is about 0.967.
    EXPECT_NEAR (p.getBalanceEvidenceProgress(), 2.9f / 3.0f, 0.01f);
    feed (h, 0.2, 0.2f);
    EXPECT_TRUE (p.isBalanceScoreAvailable());
    EXPECT_LT (p.getBalanceScore(), 0.9f) << "a lone 700 Hz tone is far from any profile";
    EXPECT_NE (p.getBalanceFocusHint(), 0) << "some band is far off";

    // Changing the profile restarts the evidence: 0.5 s is not enough, and 0.5 + 2.6 = 3.1 s is.
    h.set ("sourceContext", 2.0f);
    feed (h, 0.5, 0.2f);
    EXPECT_FALSE (p.isBalanceScoreAvailable());
    feed (h, 2.6, 0.2f);
    EXPECT_TRUE (p.isBalanceScoreAvailable());

    p.releaseResources();
    // Releasing resources also withdraws the score and clears the focus hint.
    EXPECT_FALSE (p.isBalanceScoreAvailable());
    EXPECT_EQ (p.getBalanceFocusHint(), 0);
}

TEST (MasterReport, ReflectsTheProcessor)
{
    Harness h;
    h.prepare();
    auto& p = *h.processor;
    // A fresh processor reports exactly what the report reads for its documented defaults.
    EXPECT_EQ (p.getMasterReport(), solmere::master::formatMasterReport ({}));

    // Dimension 4 is Air in the band order; an amount of 0.75 must show as a 4.5 dB move in the
    // report.
    p.setDimensionAmountFromEditor (4, 0.75f);
    // Choice 3 is Phone, which the report's last line must name.
    p.setTranslationModeFromEditor (3);
    p.beginLearnPassageFromEditor();
    feed (h, 8.0, 0.2f);
    const auto report = p.getMasterReport();
    EXPECT_TRUE (report.contains ("\nLearn passages: 1/1 (locked)\n")) << report;
    EXPECT_TRUE (report.contains ("\nLargest EQ move: Air 4.5 dB\n")) << report;
    EXPECT_TRUE (report.contains ("\nMaximizer GR: 0.0 dB\n")) << report;
    EXPECT_TRUE (report.endsWith ("\nTranslation Check: Phone")) << report;
}

TEST (MasterSuggestions, ApplyingTheSuggestionHoldsEveryBandAsManual)
{
    Harness h;
    h.prepare();
    auto& p = *h.processor;
    // Six seconds of a 1 kHz tone builds enough state for a suggestion.
    feed (h, 6.0, 0.2f, 1000.0);
    EXPECT_GE (p.getCurrentDimensionState(), 3);
    EXPECT_FALSE (p.getSuggestedMoveBandName().isEmpty());
    // After applying the suggestion, every band must be held and manual, and its host parameter
    // must equal the held amount.
    p.requestApplySuggestedMove();
    for (int b = 0; b < 7; ++b)
    {
        EXPECT_TRUE (p.isBandHeld (b)) << b;
        EXPECT_TRUE (p.isBandManual (b)) << b;
        EXPECT_NEAR (p.getParameterSet().bandAmount[(size_t) b]->get(), p.getHeldAmount (b), 1.0e-6f) << b;
    }
}
