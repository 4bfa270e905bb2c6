// Saving and restoring the processor's state block, as hosts and files feed it.
#include "ProcessorHarness.h"
#include "SavedStates.h"


using namespace solmere::test;

namespace
{
/** A processor with learned and captured material, manual edits and unusual settings. */
void makeEventful (Harness& h)
{
    auto& p = *h.processor;
    // Parameters are set before prepare() so the prepared processor starts from these unusual
    // values, not from the defaults.
    h.set ("sourceContext", 5.0f);
    h.set ("correct", 1.0f);
    h.set ("correctionMode", 1.0f);
    h.set ("oversampling", 3.0f);
    h.set ("translationMode", 2.0f);
    h.set ("punchLock", 0.0f);
    h.set ("stereoLocked", 1.0f);
    h.set ("overallGain", -2.5f);
    h.prepare();
    // These three editor calls should leave band 3, the low cut and the compressor mix marked
    // manual, which the round-trip test checks after restoring; the glue stays automatic.
    p.setDimensionAmountFromEditor (3, 0.7f);
    p.setLowCutNormalizedFromEditor (0.2f);
    p.setCompressorMixFromEditor (0.4f);

    // Ten seconds of a 700 Hz sine at 48 kHz, fed in 480-sample blocks, so there is enough
    // material for both the reference capture and the learned passage to finish, as the two
    // assertions require.
    const auto s = sine (700.0, 48000.0, 48000 * 10, 0.2f);
    p.startReferenceCaptureFromEditor();
    h.run ({ s, s }, 480);
    p.beginLearnPassageFromEditor();
    h.run ({ s, s }, 480);
    ASSERT_TRUE (p.hasReferenceProfile());
    ASSERT_TRUE (p.hasLearnedProfile());
    // Bypass is switched on only after the audio has run, so capture and learning see processed
    // blocks; the saved state must still carry bypass on.
    h.set ("bypass", 1.0f);
}
} // namespace

TEST (MasterState, RoundTripReproducesEveryAttributeAndFlag)
{
    Harness original;
    makeEventful (original);
    const auto saved = xmlOf (*original.processor);
    ASSERT_NE (saved, nullptr);
    // Everything the processor saves lives in attributes of one element, with no child elements.
    EXPECT_EQ (saved->getTagName(), "SolmereMasterState");
    EXPECT_EQ (saved->getNumChildElements(), 0);

    Harness copy;
    // The copy is fed the binary state block, the same path a host uses, not the XML.
    restore (*copy.processor, stateOf (*original.processor));
    const auto again = xmlOf (*copy.processor);
    // Attribute count and order must match exactly, so a restore followed by a save reproduces the
    // same layout.
    ASSERT_EQ (again->getNumAttributes(), saved->getNumAttributes());
    for (int i = 0; i < saved->getNumAttributes(); ++i)
    {
        const auto name = saved->getAttributeName (i);
        EXPECT_EQ (again->getAttributeName (i), name) << "attribute order";
        const auto a = saved->getAttributeValue (i), b = again->getAttributeValue (i);
        // Only values with a decimal point are compared within 1e-6, because float text can differ
        // in its last digits; integers, flags and strings must match exactly.
        if (a.containsOnly ("0123456789.-e") && a.containsAnyOf ("."))
            EXPECT_NEAR (a.getDoubleValue(), b.getDoubleValue(), 1.0e-6) << name;
        else
            EXPECT_EQ (a, b) << name;
    }

    auto& p = *copy.processor;
    for (int b = 0; b < 7; ++b)
    {
        EXPECT_EQ (p.isBandManual (b), original.processor->isBandManual (b)) << b;
        EXPECT_EQ (p.isBandHeld (b), original.processor->isBandHeld (b)) << b;
    }
    EXPECT_TRUE (p.isBandManual (3));
    // The restore sets band parameters itself; those changes must not mark a band manual.
    EXPECT_FALSE (p.isBandManual (0)) << "the restore's own parameter changes must not count as manual";
    EXPECT_TRUE (p.isAutoControlManual (PellixAudioProcessor::autoLowCut));
    EXPECT_TRUE (p.isAutoControlManual (PellixAudioProcessor::autoCompressorMix));
    EXPECT_FALSE (p.isAutoControlManual (PellixAudioProcessor::autoCompressorGlue));
    // State 3 is what a processor with a learned profile reports after restore.
    EXPECT_EQ (p.getLearnCaptureState(), 3);
    EXPECT_EQ (p.getSourceContext(), 5);
    EXPECT_NEAR (p.getCompressorGlue(), original.processor->getCompressorGlue(), 1.0e-6f) << "the automatic value survives";
    EXPECT_TRUE (p.getParameterSet().bypass->get()) << "a bypassed master reopens bypassed";
}

TEST (MasterState, OlderStatesLoadWithTheirDefaults)
{
    {
        Harness h;
        // An attribute named weight sets band 0's amount and holds that band without marking it
        // manual; bands without a value stay unheld.
        restoreText (*h.processor, R"(<SolmereMasterState weight="0.8"/>)");
        auto& p = *h.processor;
        EXPECT_FLOAT_EQ (p.getParameterSet().bandAmount[0]->get(), 0.8f);
        EXPECT_TRUE (p.isBandHeld (0));
        EXPECT_FALSE (p.isBandManual (0));
        EXPECT_FALSE (p.isBandHeld (1));
        EXPECT_FLOAT_EQ (p.getParameterSet().loudnessTarget->getIndex(), 2);
    }
    for (const bool correct : { true, false })
    {
        Harness h;
        // With correctionMode 1, the held state follows the correct flag in both cases.
        restoreText (*h.processor, juce::String (R"(<SolmereMasterState correctionMode="1" correct=")") + (correct ? "1" : "0") + R"("/>)");
        EXPECT_EQ (h.processor->getCorrectionMode(), 1);
        EXPECT_EQ (h.processor->isCorrectionHeld(), correct);
    }
    {
        Harness h;
        // A passage count of 5 is read back as 1, and sourceContext 6 is ignored, so the context
        // stays 0.
        restoreText (*h.processor, R"(<SolmereMasterState learnedProfile="1" learnPassageCount="5" sourceContext="6"/>)");
        EXPECT_EQ (h.processor->getLearnPassageCount(), 1);
        EXPECT_EQ (h.processor->getLearnCaptureState(), 3);
        EXPECT_TRUE (h.processor->hasLearnedProfile());
        EXPECT_EQ (h.processor->getSourceContext(), 0) << "without genreProfilesV1 the profile starts at Balanced";
    }
    // Bypass: a state without the key leaves the switch as the user has it; a saved one sets it.
    for (const auto& [xml, expected] : { std::pair { R"(<SolmereMasterState overallGainDb="1"/>)", true },
                                         std::pair { R"(<SolmereMasterState bypass="0"/>)", false } })
    {
        Harness h;
        // Bypass starts on, so only a state that saves the key can switch it off.
        h.set ("bypass", 1.0f);
        restoreText (*h.processor, xml);
        EXPECT_EQ (h.processor->getParameterSet().bypass->get(), expected) << xml;
    }
}

TEST (MasterState, ForeignOrUnreadableDataChangesNothing)
{
    Harness h;
    h.set ("overallGain", 3.0f);
    // The binary state taken here is the reference that every failed restore below must leave
    // unchanged.
    const auto before = stateOf (*h.processor);
    // Only the SolmereMasterState tag is accepted; another root element is ignored.
    restoreText (*h.processor, R"(<PellixState overallGainDb="-9"/>)");
    const char garbage[] = "not a state at all";
    h.processor->setStateInformation (garbage, (int) sizeof (garbage));
    h.processor->setStateInformation (nullptr, 0);
    // A state cut off inside its attribute list, in its text or in its bytes, is no state either.
    restoreText (*h.processor, R"(<SolmereMasterState overallGainDb="-9")");
    auto truncated = before;
    // Halving the binary block cuts the state off inside its bytes.
    truncated.setSize (before.getSize() / 2);
    restore (*h.processor, truncated);
    EXPECT_EQ (stateOf (*h.processor), before);
}

TEST (MasterState, HostileBlocksLeaveEveryValueInRange)
{
    Harness seed;
    makeEventful (seed);
    Harness h;
    h.prepare();
    // Each hostile variant of the eventful state is restored in turn, and the lambda checks that
    // every value it reads stays in the range it allows.
    restoreHostileBlocks (*h.processor, stateOf (*seed.processor), hostileStateValues(), "SolmereMasterState", [] (PellixAudioProcessor& p) {
        for (int b = 0; b < 7; ++b)
        {
            ASSERT_TRUE (p.getHeldAmount (b) >= 0.0f && p.getHeldAmount (b) <= 1.0f);
            ASSERT_TRUE (p.getHeldFrequency (b) >= 0.0f && p.getHeldFrequency (b) <= 1.0f);
            ASSERT_TRUE (p.getReferenceShare (b) >= 0.0f && p.getReferenceShare (b) <= 1.0f);
        }
        ASSERT_TRUE (p.getCompressorGlue() >= 0.0f && p.getCompressorGlue() <= 1.0f);
        ASSERT_TRUE (p.getCompressorMix() >= 0.0f && p.getCompressorMix() <= 1.0f);
        // The width limits 0.65 to 1.35 are the same bounds the stereo width stage clamps its
        // target to.
        ASSERT_TRUE (p.getStereoWidth() >= 0.65f && p.getStereoWidth() <= 1.35f);
        ASSERT_TRUE (p.getLimiterDriveDb() >= 0.0f && p.getLimiterDriveDb() <= 9.0f);
        ASSERT_TRUE (p.getLimiterCeilingDb() >= -6.0f && p.getLimiterCeilingDb() <= -0.1f);
        ASSERT_TRUE (p.getLowCutNormalized() >= 0.0f && p.getLowCutNormalized() <= 1.0f);
        ASSERT_TRUE (p.getOverallGainDb() >= -18.0f && p.getOverallGainDb() <= 12.0f);
        // Learned material is either present or absent after any restore: a count of 0 or 1, a
        // capture state of 0 or 3.
        ASSERT_TRUE (p.getLearnPassageCount() == 0 || p.getLearnPassageCount() == 1);
        ASSERT_TRUE (p.getLearnCaptureState() == 0 || p.getLearnCaptureState() == 3);
        ASSERT_TRUE (p.getLearnedDynamicsProfile() >= 0 && p.getLearnedDynamicsProfile() <= 4);
        ASSERT_TRUE (p.getSourceContext() >= 0 && p.getSourceContext() <= 7);
    });
}
