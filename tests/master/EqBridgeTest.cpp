// The EQ parameter bridge inside the processor: automatic values reach the host parameters,
// outside changes become manual, and manual stays manual.
#include "ProcessorHarness.h"

using namespace solmere::test;

namespace
{
constexpr int clarity = 2, weight = 0;

juce::RangedAudioParameter& parameter (PellixAudioProcessor& p, const juce::String& id)
{
    for (auto* candidate : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (candidate); ranged != nullptr && ranged->getParameterID() == id)
            return *ranged;
    throw std::runtime_error ("no parameter " + id.toStdString());
}

/** A processor that has been correcting a bright, mid-heavy signal long enough to hold every band. */
struct CorrectingHarness : Harness
{
    CorrectingHarness()
    {
        set ("correct", 1.0f);
        set ("correctionMode", 1.0f); // Follow
        prepare();
        const auto s = sine (1000.0, 48000.0, 48000, 0.3f);
        run ({ s, s });
    }
};
} // namespace

TEST (EqBridge, PublishesNothingWhileCorrectIsOff)
{
    Harness h;
    h.prepare();
    const auto s = sine (1000.0, 48000.0, 24000, 0.3f);
    h.run ({ s, s });
    h.processor->publishEqAutomation();
    for (int b = 0; b < 7; ++b)
    {
        EXPECT_FALSE (h.processor->isBandHeld (b));
        EXPECT_FLOAT_EQ (h.processor->getParameterSet().bandAmount[(size_t) b]->get(), 0.5f);
    }
}

TEST (EqBridge, PublishesHeldBandsWithoutMakingThemManual)
{
    CorrectingHarness h;
    auto& p = *h.processor;
    ASSERT_TRUE (p.isBandHeld (clarity));
    ASSERT_GT (std::abs (p.getHeldAmount (clarity) - 0.5f), 0.001f) << "the correction should have moved clarity";

    p.publishEqAutomation();
    for (int b = 0; b < 7; ++b)
    {
        EXPECT_NEAR (p.getParameterSet().bandAmount[(size_t) b]->get(), p.getHeldAmount (b), 1.0e-4f) << b;
        EXPECT_NEAR (p.getParameterSet().bandFrequency[(size_t) b]->get(), p.getHeldFrequency (b), 1.0e-4f) << b;
        EXPECT_FALSE (p.isBandManual (b)) << b;
    }
}

TEST (EqBridge, HostChangeOfAHeldBandMakesItManualAndItStaysPut)
{
    CorrectingHarness h;
    auto& p = *h.processor;
    auto& amount = parameter (p, "clarityAmount");
    amount.setValueNotifyingHost (0.9f);
    EXPECT_TRUE (p.isBandManual (clarity));
    EXPECT_FLOAT_EQ (p.getHeldAmount (clarity), 0.9f);

    const auto s = sine (1000.0, 48000.0, 24000, 0.3f);
    h.run ({ s, s });
    p.publishEqAutomation();
    EXPECT_FLOAT_EQ (amount.getValue(), 0.9f);
    EXPECT_FLOAT_EQ (p.getHeldAmount (clarity), 0.9f);

    // Given back, the correction takes it again from where the user left it.
    p.allowEqAutomaticAdjustmentFromEditor (clarity);
    EXPECT_FALSE (p.isBandManual (clarity));
    h.run ({ s, s });
    EXPECT_LT (p.getHeldAmount (clarity), 0.9f);
}

TEST (EqBridge, FirstChangeOfANeverHeldBandCopiesTheOtherControl)
{
    Harness fresh;
    auto& q = *fresh.processor;
    parameter (q, "bodyAmount").setValueNotifyingHost (0.3f);
    q.clearManualOverridesForEnabledSections(); // back to untouched: not held, not manual
    ASSERT_FALSE (q.isBandHeld (1));
    parameter (q, "bodyFrequency").setValueNotifyingHost (0.8f);
    EXPECT_TRUE (q.isBandHeld (1));
    EXPECT_TRUE (q.isBandManual (1));
    EXPECT_FLOAT_EQ (q.getHeldFrequency (1), 0.8f);
    EXPECT_FLOAT_EQ (q.getHeldAmount (1), 0.3f); // copied, so the amount does not jump
}

TEST (EqBridge, EditorFrequencyEditHoldsTheBandThroughTheBridge)
{
    Harness h;
    auto& p = *h.processor;
    h.set ("presenceAmount", 0.35f);
    p.clearManualOverridesForEnabledSections();
    p.setDimensionFrequencyFromEditor (3, 0.25f);
    EXPECT_TRUE (p.isBandManual (3));
    EXPECT_TRUE (p.isBandHeld (3));
    EXPECT_FLOAT_EQ (p.getHeldFrequency (3), 0.25f);
    EXPECT_FLOAT_EQ (p.getHeldAmount (3), 0.35f);
}

TEST (EqBridge, AllowAutomaticAdjustmentIndexRules)
{
    Harness h;
    auto& p = *h.processor;
    for (int b = 0; b < 7; ++b)
        p.setDimensionAmountFromEditor (b, 0.6f);
    p.setLowCutNormalizedFromEditor (0.3f);
    p.setHighCutNormalizedFromEditor (0.3f);

    for (const int ignored : { 9, -1, 100 })
        p.allowEqAutomaticAdjustmentFromEditor (ignored);
    for (int b = 0; b < 7; ++b)
        EXPECT_TRUE (p.isBandManual (b));

    p.allowEqAutomaticAdjustmentFromEditor (7);
    EXPECT_FALSE (p.isAutoControlManual (PellixAudioProcessor::autoLowCut));
    EXPECT_TRUE (p.isAutoControlManual (PellixAudioProcessor::autoHighCut));
    p.allowEqAutomaticAdjustmentFromEditor (8);
    EXPECT_FALSE (p.isAutoControlManual (PellixAudioProcessor::autoHighCut));
    p.allowEqAutomaticAdjustmentFromEditor (4);
    EXPECT_FALSE (p.isBandManual (4));
    EXPECT_TRUE (p.isBandHeld (4));           // the held values stay for the correction to continue from
    EXPECT_FLOAT_EQ (p.getHeldAmount (4), 0.6f);
}

TEST (EqBridge, LockedEqIsNeitherPublishedNorCleared)
{
    CorrectingHarness h;
    auto& p = *h.processor;
    p.setDimensionAmountFromEditor (clarity, 0.7f);
    h.set ("eqLocked", 1.0f);
    const float before = p.getParameterSet().bandAmount[weight]->get();
    const auto s = sine (1000.0, 48000.0, 24000, 0.3f);
    h.run ({ s, s });
    p.publishEqAutomation();
    EXPECT_FLOAT_EQ (p.getParameterSet().bandAmount[weight]->get(), before);

    p.clearManualOverridesForEnabledSections();
    EXPECT_TRUE (p.isBandManual (clarity));
    EXPECT_TRUE (p.isBandHeld (clarity));
}

TEST (EqBridge, SwitchedOffTheBandsPlayWhatTheHostShows)
{
    // Like the cuts and the dynamics controls, the bands go back to their parameters when "correct" is
    // switched off. The bridge kept those at the held values, so nothing moves audibly; a band the
    // user took keeps the user's value.
    CorrectingHarness h;
    auto& p = *h.processor;
    p.setDimensionAmountFromEditor (clarity, 0.7f);
    const auto s = sine (1000.0, 48000.0, 24000, 0.3f);
    h.run ({ s, s });
    p.publishEqAutomation();
    // Switched off between two timer passes: the held values have moved on a little since the last one.
    const auto shortly = sine (1000.0, 48000.0, 2048, 0.3f);
    h.run ({ shortly, shortly });
    std::array<float, 7> before {};
    for (int b = 0; b < 7; ++b)
        before[(size_t) b] = p.getHeldAmount (b);
    ASSERT_GT (std::abs (before[weight] - 0.5f), 0.001f) << "the correction should have moved weight";
    ASSERT_NE (before[weight], p.getParameterSet().bandAmount[weight]->get());

    p.setCorrectEnabledFromEditor (false);
    h.run ({ s, s });
    for (int b = 0; b < 7; ++b)
    {
        const auto bi = (size_t) b;
        if (b == clarity)
            continue;
        EXPECT_TRUE (p.isBandHeld (b)) << b;
        EXPECT_EQ (p.getHeldAmount (b), p.getParameterSet().bandAmount[bi]->get()) << b;
        EXPECT_EQ (p.getHeldFrequency (b), p.getParameterSet().bandFrequency[bi]->get()) << b;
        EXPECT_NEAR (p.getHeldAmount (b), before[bi], 1.0e-3f) << b;
    }
    EXPECT_TRUE (p.isBandManual (clarity));
    EXPECT_FLOAT_EQ (p.getHeldAmount (clarity), 0.7f);
}
