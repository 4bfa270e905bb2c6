// Saving and restoring Solmere EQ's state block, as hosts and files feed it.
#include "ProcessorHarness.h"
#include "SavedStates.h"

#include <functional>

namespace solmere::eq::test
{
using namespace solmere::test;

namespace
{
// Two sines, 150 Hz at 0.3 and 4600 Hz at 0.15, are summed and the same samples go to both
// channels, giving the analysis a low and a high region to follow.
Signal music (double rate, double seconds)
{
    const int n = (int) (seconds * rate);
    auto low = sine (150.0, rate, n, 0.3f), high = sine (4600.0, rate, n, 0.15f);
    // The sum is built in place in the low buffer, which is then returned for both channels.
    for (size_t i = 0; i < low.size(); ++i)
        low[i] += high[i];
    return { low, low };
}

/** A processor that has followed music and holds it, with a goal, a source, settings off their
    defaults, a manual band and a manual cut. */
void makeEventful (Harness& h)
{
    // Settings are changed before the four seconds of music, so the analysis runs with them; Hold
    // is switched on only afterwards, so there is followed material to hold, and half a second
    // more lets the held values settle.
    auto& p = *h.processor;
    h.prepare();
    p.setSourceContextFromEditor (contextVocals);
    // Goal 9 is saved by its identifier, which the round-trip test expects to read "bass-round".
    p.setLearnProfileFromEditor (9);
    p.setOverallGainDbFromEditor (-2.5f);
    p.setCompressorGlueFromEditor (0.31f);
    p.setLimiterDriveDbFromEditor (4.2f);
    p.setLimiterCeilingDbFromEditor (-3.3f);
    p.setCorrectionModeFromEditor (1);
    p.setCorrectEnabledFromEditor (true);
    // Set through the editor, so presence is the one band later expected to be manual after a
    // restore.
    p.setDimensionAmountFromEditor (presence, 0.71f);
    // Likewise makes the high cut manual while the low cut stays automatic.
    p.setHighCutNormalizedFromEditor (0.25f);
    h.run (music (h.rate, 4.0));
    p.setCorrectionHoldFromEditor (true);
    h.run (music (h.rate, 0.5));
    p.publishEqAutomation();
    // Bypass is set last, so the saved state records it on, and a restore whose text has no bypass
    // key is expected to leave it on.
    h.set ("bypass", 1.0f);
}

// The exact order of attributes in a saved element: seven bands of four keys each, then sixteen
// global keys, 44 in all; a new saved key must be added here in its saved position or the
// round-trip test fails.
const char* const keyOrder[] {
    "weightAmount", "weightFrequency", "weightManual", "weightOverride",
    "bodyAmount", "bodyFrequency", "bodyManual", "bodyOverride",
    "clarityAmount", "clarityFrequency", "clarityManual", "clarityOverride",
    "presenceAmount", "presenceFrequency", "presenceManual", "presenceOverride",
    "airAmount", "airFrequency", "airManual", "airOverride",
    "punchAmount", "punchFrequency", "punchManual", "punchOverride",
    "definitionAmount", "definitionFrequency", "definitionManual", "definitionOverride",
    "correct", "correctionMode", "correctionHold", "sourceContext", "learnProfileId", "overallGainDb",
    "compressorGlue", "compressorSpeed", "compressorMix", "limiterDriveDb", "limiterCeilingDb",
    "lowCut", "highCut", "lowCutManual", "highCutManual", "bypass",
};
} // namespace

TEST (EqState, RoundTripReproducesEveryParameterHeldValueAndFlag)
{
    Harness original;
    makeEventful (original);
    auto& o = *original.processor;
    // The saved element must be flat: one tag, no children, only attributes.
    const auto saved = xmlOf (o);
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getTagName(), "PellixState");
    EXPECT_EQ (saved->getNumChildElements(), 0);
    ASSERT_EQ (saved->getNumAttributes(), (int) std::size (keyOrder));
    for (int i = 0; i < saved->getNumAttributes(); ++i)
        EXPECT_EQ (saved->getAttributeName (i), keyOrder[i]);
    // The goal is stored as its identifier, not as its index.
    EXPECT_EQ (saved->getStringAttribute ("learnProfileId"), "bass-round");
    EXPECT_EQ (saved->getStringAttribute ("correctionHold"), "1");

    Harness copy;
    copy.prepare();
    // The copy is prepared before the restore, as a host would do.
    restore (*copy.processor, stateOf (o));
    auto& p = *copy.processor;
    // Saving the restored copy again must give the same text in every attribute, which also
    // catches values that were parsed but written back differently.
    const auto again = xmlOf (p);
    ASSERT_EQ (again->getNumAttributes(), saved->getNumAttributes());
    for (int i = 0; i < saved->getNumAttributes(); ++i)
        EXPECT_EQ (again->getAttributeValue (i), saved->getAttributeValue (i)) << saved->getAttributeName (i);

    // Every parameter must be ranged, and the copy's normalised values must match the original's
    // one for one.
    for (auto* parameter : o.getParameters())
    {
        const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        ASSERT_NE (ranged, nullptr);
        EXPECT_FLOAT_EQ (copy.parameter (ranged->getParameterID())->getValue(), ranged->getValue()) << ranged->getParameterID();
    }
    EXPECT_TRUE (copy.parameter ("bypass")->getValue() > 0.5f) << "a bypassed EQ reopens bypassed";
    for (int b = 0; b < 7; ++b)
    {
        EXPECT_FLOAT_EQ (p.getHeldAmount (b), o.getHeldAmount (b)) << b;
        EXPECT_FLOAT_EQ (p.getHeldFrequency (b), o.getHeldFrequency (b)) << b;
        EXPECT_EQ (p.isBandHeld (b), o.isBandHeld (b)) << b;
        EXPECT_EQ (p.isBandManual (b), o.isBandManual (b)) << b;
        // With a band held, the amount actually applied must equal the held amount right after the
        // restore.
        EXPECT_FLOAT_EQ (p.getAppliedBandAmount (b), o.getHeldAmount (b)) << b;
    }
    EXPECT_TRUE (p.isBandManual (presence));
    // Restoring writes the parameters itself; only presence was changed through the editor, so
    // weight must stay automatic.
    EXPECT_FALSE (p.isBandManual (weight)) << "the restore's own parameter writes must not count as manual";
    EXPECT_TRUE (p.isHighCutManual());
    EXPECT_FALSE (p.isLowCutManual());
    EXPECT_FLOAT_EQ (p.getHighCutNormalized(), 0.25f);
    EXPECT_FLOAT_EQ (p.getLowCutNormalized(), o.getLowCutNormalized());
    EXPECT_EQ (p.getLearnProfileIndex(), 9);
    EXPECT_EQ (p.getSourceContext(), contextVocals);
    EXPECT_TRUE (p.isCorrectionHeld());

    // The restored Hold has no snapshot yet: the first engine step takes it from the restored values.
    EXPECT_FALSE (p.isHoldSnapshotTaken());
    // One second of audio is enough for the engine to take its first step, and that step must keep
    // the held amounts as they were restored.
    copy.run (music (copy.rate, 1.0));
    EXPECT_TRUE (p.isHoldSnapshotTaken());
    for (int b = 0; b < 7; ++b)
        EXPECT_FLOAT_EQ (p.getHeldAmount (b), o.getHeldAmount (b)) << b;
}

// Each case is restored over an eventful processor, so any key absent from the text must fall back
// to its default instead of keeping the earlier value, except bypass, which a missing key leaves
// unchanged.
TEST (EqState, OlderAndPartialStatesLoadWithTheirDefaults)
{
    using Check = std::function<void (PellixAudioProcessor&)>;
    struct Case { const char* what; const char* xml; Check check; };
    const Case cases[] {
        { "bare older amount key", R"(<PellixState weight="0.7" punch="0.9"/>)", [] (PellixAudioProcessor& p) {
              EXPECT_FLOAT_EQ (p.getHeldAmount (weight), 0.7f);
              EXPECT_TRUE (p.isBandHeld (weight));
              EXPECT_FALSE (p.isBandManual (weight));
              EXPECT_FLOAT_EQ (p.getParameterSet().bandAmount[weight]->get(), 0.7f);
              EXPECT_FLOAT_EQ (p.getHeldAmount (punch), 0.5f) << "punch never had a bare key";
              EXPECT_FALSE (p.isBandHeld (punch));
          } },
        { "the new key wins over the old", R"(<PellixState weight="0.7" weightAmount="0.6" weightManual="0"/>)", [] (PellixAudioProcessor& p) {
              EXPECT_FLOAT_EQ (p.getHeldAmount (weight), 0.6f);
              EXPECT_FALSE (p.isBandHeld (weight));
          } },
        { "no goal identifier: Legacy Source keeps the saved context", R"(<PellixState sourceContext="4"/>)", [] (PellixAudioProcessor& p) {
              // Without learnProfileId the legacy goal is chosen; sourceContext 4 is read as
              // drums, and that context appears in the goal's name.
              EXPECT_EQ (p.getLearnProfileIndex(), legacySourceGoal);
              EXPECT_EQ (p.getSelectedSourceContext(), contextDrums);
              EXPECT_EQ (p.getLearnProfileName (legacySourceGoal), juce::String::fromUTF8 ("Saved — Drums"));
          } },
        { "a known goal", R"(<PellixState learnProfileId="bass-round"/>)", [] (PellixAudioProcessor& p) { EXPECT_EQ (p.getLearnProfileIndex(), 9); } },
        { "auto", R"(<PellixState learnProfileId="auto-source"/>)", [] (PellixAudioProcessor& p) { EXPECT_EQ (p.getLearnProfileIndex(), autoSourceGoal); } },
        { "unknown goal", R"(<PellixState learnProfileId="Vocal-airy"/>)", [] (PellixAudioProcessor& p) { EXPECT_EQ (p.getLearnProfileIndex(), legacySourceGoal); } },
        { "Follow without a hold key, correct on", R"(<PellixState correctionMode="1" correct="1"/>)", [] (PellixAudioProcessor& p) {
              // An older Follow state had no hold key, so Hold is inferred from whether correction
              // was on.
              EXPECT_EQ (p.getCorrectionMode(), 1);
              EXPECT_TRUE (p.isCorrectionHeld());
          } },
        { "Follow without a hold key, correct off", R"(<PellixState correctionMode="1" correct="0"/>)", [] (PellixAudioProcessor& p) {
              EXPECT_EQ (p.getCorrectionMode(), 1);
              EXPECT_FALSE (p.isCorrectionHeld());
          } },
        { "hold in Learn", R"(<PellixState correctionMode="0" correctionHold="1" correct="1"/>)", [] (PellixAudioProcessor& p) {
              // Hold only means something in Follow; in Learn (mode 0) a saved hold is dropped.
              EXPECT_EQ (p.getCorrectionMode(), 0);
              EXPECT_FALSE (p.isCorrectionHeld());
          } },
        { "out of range numbers are limited", R"(<PellixState overallGainDb="30" sourceContext="12" limiterCeilingDb="3" lowCut="2" bodyFrequency="-4"/>)",
          [] (PellixAudioProcessor& p) {
              // Each number is clamped to its range: gain 30 gives 12, context 12 gives the last
              // context (mix), ceiling 3 gives -0.1, low cut 2 gives 1, and a body frequency of -4
              // gives 0.
              EXPECT_FLOAT_EQ (p.getOverallGainDb(), 12.0f);
              EXPECT_EQ (p.getSourceContext(), contextMix);
              EXPECT_FLOAT_EQ (p.getLimiterCeilingDb(), -0.1f);
              EXPECT_FLOAT_EQ (p.getParameterSet().lowCut->get(), 1.0f);
              EXPECT_FLOAT_EQ (p.getHeldFrequency (body), 0.0f);
          } },
        { "an empty element: the defaults", R"(<PellixState/>)", [] (PellixAudioProcessor& p) {
              EXPECT_FALSE (p.isCorrectEnabled());
              EXPECT_EQ (p.getCorrectionMode(), 0);
              // These are the defaults an empty element restores.
              EXPECT_FLOAT_EQ (p.getCompressorMix(), 0.78f);
              EXPECT_FLOAT_EQ (p.getLimiterDriveDb(), 2.6f);
              for (int b = 0; b < 7; ++b)
                  EXPECT_FALSE (p.isBandHeld (b) || p.isBandManual (b)) << b;
              EXPECT_TRUE (p.getParameterSet().bypass->get()) << "a state without the key leaves bypass as it was";
          } },
        { "bypass saved off", R"(<PellixState bypass="0"/>)", [] (PellixAudioProcessor& p) { EXPECT_FALSE (p.getParameterSet().bypass->get()); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Harness h;
        makeEventful (h); // whatever was there before is replaced
        restoreText (*h.processor, c.xml);
        c.check (*h.processor);
    }
}

// None of these inputs may alter even one byte of the state: a foreign tag, a state wrapped in
// another element, cut-off text, bytes that are not a state, a null block, a negative size and a
// binary block cut in half.
TEST (EqState, ForeignOrUnreadableDataChangesNothing)
{
    Harness h;
    makeEventful (h);
    auto& p = *h.processor;
    const auto before = stateOf (p);

    restoreText (p, R"(<SolmereMasterState overallGainDb="-9"/>)");
    restoreText (p, R"(<Wrapper><PellixState overallGainDb="-9"/></Wrapper>)");
    restoreText (p, R"(<PellixState overallGainDb="-9")"); // cut off: the parser alone would take it
    const char garbage[] = "not a state at all";
    p.setStateInformation (garbage, (int) sizeof (garbage));
    p.setStateInformation (nullptr, 0);
    // Real state data with a negative size must be refused instead of read.
    p.setStateInformation (before.getData(), -5);
    auto truncated = before;
    truncated.setSize (before.getSize() / 2);
    restore (p, truncated);
    EXPECT_EQ (stateOf (p), before);
    // The manual flags survive as well: only presence, set in makeEventful, stays manual.
    for (int b = 0; b < 7; ++b)
        EXPECT_EQ (p.isBandManual (b), b == presence) << b;
}

TEST (EqState, HostileBlocksLeaveEveryValueInRange)
{
    Harness seed;
    makeEventful (seed);
    // A goal identifier where a number belongs and markup characters are added to the hostile
    // values.
    auto hostile = hostileStateValues();
    hostile.addArray (juce::StringArray { "bass-round", "<>&\"" }); // a goal's id where a number belongs, markup
    Harness h;
    h.prepare();
    // The seed's saved state supplies the blocks to be damaged; the check below is run on the
    // restored processor, and every value must stay inside its range whatever the block held.
    restoreHostileBlocks (*h.processor, stateOf (*seed.processor), hostile, "PellixState", [] (PellixAudioProcessor& p) {
        for (int b = 0; b < 7; ++b)
        {
            ASSERT_TRUE (p.getHeldAmount (b) >= 0.0f && p.getHeldAmount (b) <= 1.0f);
            ASSERT_TRUE (p.getHeldFrequency (b) >= 0.0f && p.getHeldFrequency (b) <= 1.0f);
            ASSERT_TRUE (p.getAppliedBandAmount (b) >= 0.0f && p.getAppliedBandAmount (b) <= 1.0f);
        }
        ASSERT_TRUE (p.getLowCutNormalized() >= 0.0f && p.getLowCutNormalized() <= 1.0f);
        ASSERT_TRUE (p.getHighCutNormalized() >= 0.0f && p.getHighCutNormalized() <= 1.0f);
        // These bounds match the clamping seen in the out-of-range case: gain -18 to 12 dB,
        // ceiling -6 to -0.1 dB, drive 0 to 6 dB.
        ASSERT_TRUE (p.getOverallGainDb() >= -18.0f && p.getOverallGainDb() <= 12.0f);
        ASSERT_TRUE (p.getCompressorGlue() >= 0.0f && p.getCompressorGlue() <= 1.0f);
        ASSERT_TRUE (p.getLimiterDriveDb() >= 0.0f && p.getLimiterDriveDb() <= 6.0f);
        ASSERT_TRUE (p.getLimiterCeilingDb() >= -6.0f && p.getLimiterCeilingDb() <= -0.1f);
        ASSERT_TRUE (p.getSourceContext() >= 0 && p.getSourceContext() <= 6);
        ASSERT_TRUE (p.getLearnProfileIndex() >= 0 && p.getLearnProfileIndex() <= 16);
        ASSERT_TRUE (p.getCorrectionMode() == 0 || p.getCorrectionMode() == 1);
        // Hold may only be on in Follow mode with correction on, the same rule the partial-state
        // cases show.
        ASSERT_FALSE (p.isCorrectionHeld() && (p.getCorrectionMode() == 0 || ! p.isCorrectEnabled()));
    });
}
} // namespace solmere::eq::test
