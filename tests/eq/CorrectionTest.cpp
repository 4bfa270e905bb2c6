// Learn, Follow and Hold: the targets the analysis gives, the Learn passage and its Hold, Follow's
// tracking and the manual bands the correction leaves alone.
#include "ProcessorHarness.h"

#include "eq/CorrectionTargets.h"

#include <map>

namespace solmere::eq::test
{
namespace
{
using Components = std::map<double, float>; // sine frequency (Hz) -> amplitude

/** A sum of sines, the same on both channels. */
Signal sines (const Components& components, double rate, double seconds)
{
    std::vector<float> x ((size_t) (seconds * rate), 0.0f);
    for (const auto& [frequency, amplitude] : components)
    {
        const auto s = sine (frequency, rate, (int) x.size(), amplitude);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] += s[i];
    }
    return { x, x };
}

/** Four sines that come as close to "Natural Balance" as the analysis's one-pole split allows (every
    dimension within 0.06 of 0.5). The centre of each band, for adding energy where a test wants it. */
const Components balancedMix { { 40.0, 0.047f }, { 150.0, 0.156f }, { 330.0, 0.112f }, { 3000.0, 0.111f } };
constexpr double bandCentreHz[] { 45.0, 330.0, 870.0, 4600.0, 14000.0, 150.0, 2100.0 };

Components with (Components mix, double frequency, float amplitude)
{
    mix[frequency] += amplitude;
    return mix;
}

/** The editor's Learn command. */
void pressLearn (PellixAudioProcessor& p)
{
    p.setCorrectionModeFromEditor (0);
    p.setCorrectEnabledFromEditor (true);
    p.setCorrectionHoldFromEditor (false);
    p.beginLearnPassageFromEditor();
}

struct EqSnapshot
{
    std::array<float, 7> amount {}, frequency {};
    float lowCut = 0.0f, highCut = 0.0f;
};

EqSnapshot snapshotOf (const PellixAudioProcessor& p)
{
    EqSnapshot s;
    for (int b = 0; b < 7; ++b)
    {
        s.amount[(size_t) b] = p.getHeldAmount (b);
        s.frequency[(size_t) b] = p.getHeldFrequency (b);
    }
    s.lowCut = p.getLowCutNormalized();
    s.highCut = p.getHighCutNormalized();
    return s;
}

void expectSame (const EqSnapshot& a, const EqSnapshot& b)
{
    for (size_t k = 0; k < 7; ++k)
    {
        EXPECT_EQ (a.amount[k], b.amount[k]) << "band " << k;
        EXPECT_EQ (a.frequency[k], b.frequency[k]) << "band " << k;
    }
    EXPECT_EQ (a.lowCut, b.lowCut);
    EXPECT_EQ (a.highCut, b.highCut);
}
} // namespace

TEST (EqTargets, FollowTheGoalsNumbers)
{
    const auto& natural = eqLearnProfiles[0];
    // Weight at 0.8: -3.132 dB raw plus the bias 0.08 reduced to 0.02, limited to Natural Balance's 2.8 dB.
    EXPECT_NEAR (eqCorrectionDb (0.8f, natural.profile, weight), -2.8f, 1.0e-5f);
    // Air at 0.6: 0.1 x -18 x 0.36 = -0.648 dB, the opposing bias -0.07 kept whole.
    EXPECT_NEAR (eqCorrectionDb (0.6f, natural.profile, air), -0.718f, 1.0e-5f);
    // Halfway through the fade-in (|d| = 0.0525): weight 0.5 of the full correction.
    EXPECT_NEAR (eqCorrectionDb (0.5525f, natural.profile, body), 0.5f * (0.0525f * -18.0f * 0.55f + -0.02f), 1.0e-5f);

    struct Case { const char* what; float value; float amount; float frequency; };
    const Case cases[] {
        // Too much weight: the frequency goes 0.9 of the way to the goal's cut frequency 0.28.
        { "weight 0.8", 0.8f, 0.5f - 2.8f / 18.0f, 0.5f + 0.9f * (0.28f - 0.5f) },
        { "within the dead zone", 0.534f, 0.5f, 0.5f },
        { "not a number", std::numeric_limits<float>::quiet_NaN(), 0.5f, 0.5f },
        { "far below: limited", -3.0f, 0.5f + 2.8f / 18.0f, 0.5f + 0.9f * (0.58f - 0.5f) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        float dimensions[7] { c.value, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f };
        float amounts[7], frequencies[7];
        computeEqTargets (dimensions, natural.profile, natural, amounts, frequencies);
        EXPECT_NEAR (amounts[0], c.amount, 1.0e-5f);
        EXPECT_NEAR (frequencies[0], c.frequency, 1.0e-5f);
        for (int b = 1; b < 7; ++b)
            EXPECT_TRUE (amounts[b] == 0.5f && frequencies[b] == 0.5f) << b;
    }

    // A strong weight deficit is still limited by the band's own amount range.
    float low[7] { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f }, amounts[7], frequencies[7];
    computeEqTargets (low, eqLearnProfiles[9].profile, eqLearnProfiles[9], amounts, frequencies);
    for (int b = 0; b < 7; ++b)
        EXPECT_TRUE (amounts[b] >= eqAmountTargetMinimum[(size_t) b] && amounts[b] <= eqAmountTargetMaximum[(size_t) b]) << b;
}

TEST (EqTargets, CutsRiseWithTheEdgeSharesWithinTheGoalsLimits)
{
    struct Case { const char* what; int goal; int context; float subShare; float topShare; float lowCut; float highCut; };
    const Case cases[] {
        { "nothing at the edges", 0, contextGeneral, 0.0f, 0.0f, 0.0f, 0.0f },
        { "Natural Balance, 0.085 above the threshold", 0, contextGeneral, 0.018f + 0.085f, 0.012f + 0.065f, 0.48f, 0.46f },
        { "Bass - Round limits the low cut to 0.3", 9, contextBass, 0.04f + 0.085f, 0.0f, 0.3f, 0.0f },
        { "Vocal - Airy limits the high cut to 0.3", 3, contextVocals, 0.0f, 0.5f, 0.0f, 0.3f },
        { "Auto hearing bass starts later", autoSourceGoal, contextBass, 0.04f, 0.0f, 0.0f, 0.0f },
        { "Legacy on General starts at 0.018", legacySourceGoal, contextGeneral, 0.04f, 0.0f, 0.022f / 0.085f * 0.48f, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto limits = eqEdgeLimits (c.goal, c.context);
        EXPECT_NEAR (eqLowCutTarget (c.subShare, limits), c.lowCut, 1.0e-5f);
        EXPECT_NEAR (eqHighCutTarget (c.topShare, limits), c.highCut, 1.0e-5f);
    }
}

TEST (EqCorrection, ARaisedBandIsCutAndALoweredBandRaised)
{
    // Each case adds one sine to the nearly balanced mix: at the band's own centre it raises the band,
    // elsewhere it lowers the band's share. Natural Balance asks for balance, so the band's target
    // must move against the change.
    struct Case { int band; double addedHz; bool raised; };
    std::vector<Case> cases;
    for (int b = 0; b < 7; ++b)
        cases.push_back ({ b, bandCentreHz[b], true });
    cases.insert (cases.end(), { { weight, 14000.0, false }, { body, 45.0, false }, { clarity, 45.0, false },
                                 { presence, 150.0, false }, { air, 150.0, false }, { punch, 14000.0, false },
                                 { definition, 45.0, false } });

    const auto settle = [] (const Components& mix)
    {
        Harness h;
        h.prepare();
        h.run (sines (mix, h.rate, 15.0));
        return h;
    };
    const auto base = settle (balancedMix);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (bandKey (c.band)) + (c.raised ? " raised" : " lowered"));
        const auto changed = settle (with (balancedMix, c.addedHz, c.raised ? 0.2f : 0.3f));
        const auto& p = *changed.processor;
        const auto& q = *base.processor;
        ASSERT_GT (p.getSignalRms(), 0.006f);
        // The analysis hears the change ...
        if (c.raised)
            ASSERT_GT (p.getAnalysisDimensionValue (c.band), q.getAnalysisDimensionValue (c.band) + 0.04f);
        else
            ASSERT_LT (p.getAnalysisDimensionValue (c.band), q.getAnalysisDimensionValue (c.band) - 0.04f);
        // ... and the correction answers it.
        if (c.raised)
            EXPECT_LT (p.getCorrectionTargetAmountForBand (c.band), q.getCorrectionTargetAmountForBand (c.band));
        else
            EXPECT_GT (p.getCorrectionTargetAmountForBand (c.band), q.getCorrectionTargetAmountForBand (c.band));
        EXPECT_GT (p.getCorrectionStrengthForBand (c.band), 0.0f);
    }
}

TEST (EqCorrection, LearnCompletesAfterSevenAndAHalfSecondsAndAsksForHoldOnce)
{
    struct Case { const char* what; float level; };
    for (const auto& c : { Case { "music", 1.0f }, Case { "silence: the clock runs anyway", 0.0f } })
    {
        SCOPED_TRACE (c.what);
        Harness h (48000.0, 480); // 10 ms blocks
        h.prepare();
        auto& p = *h.processor;
        auto mix = balancedMix;
        for (auto& [f, a] : mix)
            a *= c.level;
        const auto second = sines (mix, h.rate, 1.0);

        pressLearn (p);
        EXPECT_FALSE (p.isLearnCaptureActive()) << "the passage starts with the next block";
        for (int s = 0; s < 7; ++s)
            h.run (second);
        EXPECT_TRUE (p.isLearnCaptureActive());
        EXPECT_NEAR (p.getLearnCaptureProgress(), 7.0f / 7.5f, 1.0e-3f);
        EXPECT_FALSE (p.consumeLearnAutoHoldRequestFromEditor());

        const Signal almost { std::vector<float> (second[0].begin(), second[0].begin() + 23520),
                              std::vector<float> (second[1].begin(), second[1].begin() + 23520) };
        h.run (almost); // 7.49 s
        EXPECT_TRUE (p.isLearnCaptureActive());
        EXPECT_FALSE (p.consumeLearnAutoHoldRequestFromEditor());
        h.run ({ std::vector<float> (480, 0.0f), std::vector<float> (480, 0.0f) });
        EXPECT_FALSE (p.isLearnCaptureActive());
        EXPECT_EQ (p.getLearnCaptureProgress(), 1.0f);
        EXPECT_TRUE (p.consumeLearnAutoHoldRequestFromEditor());
        EXPECT_FALSE (p.consumeLearnAutoHoldRequestFromEditor()) << "one request per passage";
        h.run (second);
        EXPECT_FALSE (p.consumeLearnAutoHoldRequestFromEditor());

        // The editor turns it into a Hold.
        const auto learned = snapshotOf (p);
        p.completeLearnPassageAsHoldFromEditor();
        EXPECT_TRUE (p.isCorrectEnabled());
        EXPECT_EQ (p.getCorrectionMode(), 1);
        EXPECT_TRUE (p.isCorrectionHeld());
        for (int b = 0; b < 7; ++b)
            EXPECT_TRUE (p.isBandHeld (b));
        EXPECT_FALSE (p.consumeLearnAutoHoldRequestFromEditor());
        h.run (second);
        expectSame (snapshotOf (p), learned);
    }
}

TEST (EqCorrection, LearnConvergesAndHoldKeepsItWhileTheMusicChanges)
{
    Harness h;
    h.prepare();
    auto& p = *h.processor;
    const auto bright = with (balancedMix, bandCentreHz[presence], 0.2f);
    pressLearn (p);
    h.run (sines (bright, h.rate, 8.0));
    ASSERT_TRUE (p.consumeLearnAutoHoldRequestFromEditor());
    EXPECT_LT (p.getHeldAmount (presence), 0.5f) << "Learn cut the raised presence";

    const auto learned = snapshotOf (p);
    p.completeLearnPassageAsHoldFromEditor();
    // Entirely different music: a heavy low end, then silence, then the bright mix again.
    h.run (sines (with (balancedMix, bandCentreHz[weight], 0.3f), h.rate, 6.0));
    h.run (sines ({}, h.rate, 1.0));
    h.run (sines (bright, h.rate, 2.0));
    expectSame (snapshotOf (p), learned);
    EXPECT_TRUE (p.isHoldSnapshotTaken());

    // Releasing Hold lets Follow move on from the held values.
    p.setCorrectionHoldFromEditor (false);
    h.run (sines (with (balancedMix, bandCentreHz[weight], 0.3f), h.rate, 3.0));
    EXPECT_LT (p.getHeldAmount (weight), learned.amount[weight]);
}

TEST (EqCorrection, HoldMeansNothingInLearnAndFreezesFollowWhereItIs)
{
    Harness h;
    h.prepare();
    auto& p = *h.processor;
    const auto heavy = sines (with (balancedMix, bandCentreHz[weight], 0.3f), h.rate, 2.0);
    p.setCorrectEnabledFromEditor (true);
    h.set ("correctionHold", 1.0f); // in Learn: no effect
    h.run (heavy);
    const float afterLearn = p.getHeldAmount (weight);
    EXPECT_LT (afterLearn, 0.5f);
    h.run (heavy);
    EXPECT_LT (p.getHeldAmount (weight), afterLearn) << "Learn kept moving";

    p.setCorrectionModeFromEditor (1);
    h.set ("correctionHold", 1.0f);
    const auto atSwitch = snapshotOf (p);
    h.run (sines (with (balancedMix, bandCentreHz[air], 0.2f), h.rate, 3.0));
    expectSame (snapshotOf (p), atSwitch);
}

TEST (EqCorrection, FollowAdaptsWhenTheMaterialChanges)
{
    Harness h;
    h.prepare();
    auto& p = *h.processor;
    p.setCorrectionModeFromEditor (1);
    p.setCorrectEnabledFromEditor (true);

    h.run (sines (with (balancedMix, bandCentreHz[presence], 0.2f), h.rate, 10.0));
    const float afterBright = p.getHeldAmount (presence);
    EXPECT_LT (afterBright, 0.48f);
    h.run (sines (with (balancedMix, bandCentreHz[weight], 0.3f), h.rate, 12.0));
    EXPECT_GT (p.getHeldAmount (presence), afterBright + 0.02f) << "presence comes back once the music is dark";
    EXPECT_LT (p.getHeldAmount (weight), 0.47f);
    // The bridge publishes what Follow holds, as automation rather than manual edits.
    p.publishEqAutomation();
    EXPECT_NEAR (h.parameter ("weightAmount")->getValue(), p.getHeldAmount (weight), 1.0e-4f);
    EXPECT_FALSE (p.isBandManual (weight));

    // Switched off, the correction leaves the EQ and the parameters where it left them.
    p.setCorrectEnabledFromEditor (false);
    const auto atOff = snapshotOf (p);
    const float published = h.parameter ("weightAmount")->getValue();
    h.run (sines (with (balancedMix, bandCentreHz[presence], 0.2f), h.rate, 3.0));
    p.publishEqAutomation();
    for (size_t b = 0; b < 7; ++b)
        EXPECT_EQ (p.getHeldAmount ((int) b), atOff.amount[b]) << b;
    EXPECT_EQ (h.parameter ("weightAmount")->getValue(), published);
}

TEST (EqCorrection, ManualBandsAndCutsAreNeverMoved)
{
    struct Case { const char* what; int mode; bool hold; };
    for (const auto& c : { Case { "Learn", 0, false }, Case { "Follow", 1, false }, Case { "Hold", 1, true } })
    {
        SCOPED_TRACE (c.what);
        Harness h;
        h.prepare();
        auto& p = *h.processor;
        p.setCorrectionModeFromEditor (c.mode);
        p.setCorrectEnabledFromEditor (true);
        p.setCorrectionHoldFromEditor (c.hold);
        p.setDimensionAmountFromEditor (clarity, 0.8f);
        p.setDimensionFrequencyFromEditor (clarity, 0.3f);
        p.setLowCutNormalizedFromEditor (0.2f);
        if (c.mode == 0)
            p.beginLearnPassageFromEditor();

        // Material that asks for big moves everywhere, clarity and the low cut included.
        const auto busy = sines ({ { 20.0, 0.3f }, { 870.0, 0.3f }, { 14000.0, 0.2f } }, h.rate, 9.0);
        h.run (busy);
        EXPECT_EQ (p.getHeldAmount (clarity), 0.8f);
        EXPECT_EQ (p.getHeldFrequency (clarity), 0.3f);
        EXPECT_TRUE (p.isBandManual (clarity));
        EXPECT_EQ (p.getLowCutNormalized(), 0.2f);
        if (! c.hold)
        {
            EXPECT_NE (p.getHeldAmount (air), 0.5f) << "the other bands did move";
        }

        // Given back, the band moves on from where the user left it.
        p.allowEqAutomaticAdjustmentFromEditor (clarity);
        p.allowEqAutomaticAdjustmentFromEditor (7);
        p.setCorrectionHoldFromEditor (false);
        p.setCorrectionModeFromEditor (1);
        h.run (busy);
        EXPECT_LT (p.getHeldAmount (clarity), 0.8f);
        EXPECT_NE (p.getLowCutNormalized(), 0.2f);
    }
}

TEST (EqCorrection, SwitchesResetThePassageAndTheSnapshot)
{
    Harness h;
    h.prepare();
    auto& p = *h.processor;
    const auto music = sines (balancedMix, h.rate, 2.0);

    pressLearn (p);
    h.run (music);
    ASSERT_TRUE (p.isLearnCaptureActive());
    p.setCorrectEnabledFromEditor (false);
    EXPECT_FALSE (p.isLearnCaptureActive());
    EXPECT_EQ (p.getLearnCaptureProgress(), 0.0f);

    pressLearn (p);
    h.run (music);
    p.setCorrectionModeFromEditor (1); // Follow has no passage
    EXPECT_FALSE (p.isLearnCaptureActive());
    h.run (sines (balancedMix, h.rate, 8.0));
    EXPECT_FALSE (p.consumeLearnAutoHoldRequestFromEditor());

    // A Learn request in Follow starts no passage; Hold takes its snapshot and loses it when released.
    p.beginLearnPassageFromEditor();
    p.setCorrectionHoldFromEditor (true);
    h.run (music);
    EXPECT_FALSE (p.isLearnCaptureActive());
    EXPECT_TRUE (p.isHoldSnapshotTaken());
    p.setCorrectionHoldFromEditor (false);
    EXPECT_FALSE (p.isHoldSnapshotTaken());
}

TEST (EqCorrection, BalanceScoreAndSuggestedMove)
{
    Harness h;
    h.prepare();
    auto& p = *h.processor;
    EXPECT_EQ (p.getBalanceScore(), 0.0f);
    EXPECT_EQ (p.getSuggestedMoveBand(), -1);
    EXPECT_EQ (p.getSuggestedMoveBandName(), "");
    for (int b : { -1, 7 })
    {
        EXPECT_EQ (p.getCorrectionTargetAmountForBand (b), 0.5f);
        EXPECT_EQ (p.getCorrectionStrengthForBand (b), 0.0f);
    }

    const auto bright = sines (with (balancedMix, bandCentreHz[presence], 0.2f), h.rate, 10.0);
    h.run (bright);
    int furthest = 0;
    for (int b = 1; b < 7; ++b)
        if (std::abs (p.getAnalysisDimensionValue (b) - 0.5f) > std::abs (p.getAnalysisDimensionValue (furthest) - 0.5f))
            furthest = b;
    EXPECT_EQ (p.getSuggestedMoveBand(), furthest);
    EXPECT_EQ (p.getSuggestedMoveBandName(), juce::String (bandKey (furthest)));
    EXPECT_EQ (p.getSuggestedMoveRangeLabel(), juce::String (bandRangeLabel (furthest, Program::eq)));
    const float uncorrected = p.getBalanceScore();

    // Follow settles on its targets, and the score says so.
    p.setCorrectionModeFromEditor (1);
    p.setCorrectEnabledFromEditor (true);
    h.run (bright);
    EXPECT_GT (p.getBalanceScore(), uncorrected + 0.1f);
    EXPECT_LE (p.getBalanceScore(), 1.0f);

    // Applying the suggestion moves every band at once, as the user's own edit.
    Harness fresh;
    fresh.prepare();
    fresh.run (bright);
    auto& q = *fresh.processor;
    q.requestApplySuggestedMove();
    EXPECT_LT (q.getHeldAmount (presence), 0.5f);
    EXPECT_LT (q.getHeldAmount (presence), q.getCorrectionTargetAmountForBand (presence) + 1.0e-6f);
    for (int b = 0; b < 7; ++b)
        EXPECT_TRUE (q.isBandHeld (b));
    EXPECT_NEAR (q.getAppliedBandAmount (presence), q.getHeldAmount (presence), 1.0e-6f);

    // During silence there is nothing to suggest or apply.
    fresh.run (sines ({}, fresh.rate, 0.1));
    EXPECT_EQ (q.getSuggestedMoveBand(), -1);
    EXPECT_EQ (q.getBalanceScore(), 0.0f);
    EXPECT_EQ (q.getCorrectionTargetAmountForBand (presence), 0.5f);
}
} // namespace solmere::eq::test
