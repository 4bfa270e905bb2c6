#include "ProcessorHarness.h"

#include "eq/SourceEstimation.h"

#include <limits>

namespace solmere::eq::test
{
namespace
{
SourceFeatures features (BandValues shares, float crest, float flux, float zcr, float side, float dips)
{
    SourceFeatures f;
    f.shares = shares;
    f.crestFactor = crest;
    f.spectralFlux = flux;
    f.zeroCrossingRate = zcr;
    f.stereoSideRatio = side;
    f.levelDips = dips;
    return f;
}

// The five class centres, each with the share of level dips its kind shows on recordings: each must be
// recognised as its own class.
const SourceFeatures bassLike = features ({ 0.553f, 0.149f, 0.0903f, 0.00646f, 0.00172f, 0.188f, 0.0114f }, 2.13f, 0.0485f, 0.0131f, 0.0f, 0.05f);
const SourceFeatures guitarLike = features ({ 0.161f, 0.193f, 0.316f, 0.0735f, 0.0233f, 0.12f, 0.113f }, 2.95f, 0.0507f, 0.0406f, 0.0f, 0.02f);
const SourceFeatures drumsLike = features ({ 0.524f, 0.084f, 0.0928f, 0.0647f, 0.099f, 0.104f, 0.0308f }, 2.5f, 0.107f, 0.109f, 0.117f, 0.45f);
const SourceFeatures vocalsLike = features ({ 0.278f, 0.161f, 0.271f, 0.0704f, 0.0411f, 0.103f, 0.0754f }, 2.55f, 0.0551f, 0.0449f, 0.0f, 0.2f);
const SourceFeatures mixLike = features ({ 0.392f, 0.173f, 0.225f, 0.0286f, 0.0145f, 0.127f, 0.0385f }, 2.44f, 0.0916f, 0.0464f, 0.636f, 0.02f);

SourceFeatures withDips (SourceFeatures f, float dips)
{
    f.levelDips = dips;
    return f;
}
} // namespace

TEST (EstimateSource, RecognisesEachClassAndScoresConfidence)
{
    struct Case
    {
        const char* what;
        SourceFeatures input;
        int context;
        float confidence;
        float tolerance;
    };
    // Expected confidences computed independently (double precision, Python) from the class table.
    const Case cases[] {
        { "bass centre", bassLike, contextBass, 1.0f, 1.0e-6f },
        { "guitar centre", guitarLike, contextGuitar, 1.0f, 1.0e-6f },
        { "drums centre", drumsLike, contextDrums, 1.0f, 1.0e-6f },
        { "vocals centre", vocalsLike, contextVocals, 1.0f, 1.0e-6f },
        { "mix centre", mixLike, contextMix, 1.0f, 1.0e-6f },
        { "a bass-heavy mix, near drums", features ({ 0.42f, 0.15f, 0.18f, 0.03f, 0.02f, 0.13f, 0.07f }, 2.45f, 0.09f, 0.05f, 0.6f, 0.02f),
          contextMix, 1.0f, 1.0e-6f },
        // Only plausible kinds compete: at the guitar's centre, a source that pauses like speech is a voice,
        // one that sustains is a guitar, and in between both compete (the voice's centre lies close, so
        // the guitar keeps only the strong-score floor).
        { "a guitar's balance that pauses like speech", withDips (guitarLike, 0.2f), contextVocals, 1.0f, 1.0e-6f },
        { "a guitar's balance with a few dips", withDips (guitarLike, 0.1f), contextGuitar, 0.7f, 1.0e-6f },
        // No kind fits: the nearest is named, with no confidence.
        { "bass, but too many zero crossings", features (bassLike.shares, 2.13f, 0.0485f, 0.05f, 0.0f, 0.05f), contextBass, 0.0f, 0.0f },
        { "a kit's spectrum whose level never drops", withDips (drumsLike, 0.05f), contextDrums, 0.0f, 0.0f },
        { "a muted guitar: pauses, but neither a guitar's sustain nor a voice's consonants",
          features ({ 0.259f, 0.216f, 0.234f, 0.042f, 0.014f, 0.175f, 0.059f }, 2.86f, 0.054f, 0.025f, 0.0f, 0.4f), contextGuitar, 0.0f, 0.0f },
        { "a voice's balance spread wider than any recorded voice is a mix",
          features (vocalsLike.shares, 2.55f, 0.0551f, 0.0449f, 0.9f, 0.2f), contextMix, 1.0f, 1.0e-6f },
        // Recorded sources near the edges of their kinds (mean features of corpus recordings); 0.5 tolerance
        // around 1 means "confident enough to be adopted".
        { "a mono mix: its bass and upper harmonics at once, at a steady level",
          features ({ 0.502f, 0.146f, 0.131f, 0.028f, 0.041f, 0.128f, 0.024f }, 2.23f, 0.111f, 0.064f, 0.0f, 0.049f), contextMix, 1.0f, 0.5f },
        { "a dark electronic kit, no cymbals, silent between hits",
          features ({ 0.748f, 0.077f, 0.037f, 0.003f, 0.003f, 0.130f, 0.004f }, 1.75f, 0.090f, 0.010f, 0.0f, 0.404f), contextDrums, 1.0f, 0.5f },
        { "a voice over room rumble is no kit",
          features ({ 0.51f, 0.127f, 0.11f, 0.04f, 0.05f, 0.135f, 0.027f }, 2.25f, 0.080f, 0.058f, 0.0f, 0.32f), contextVocals, 1.0f, 0.5f },
        { "a voice recorded wide in stereo is still a voice",
          features ({ 0.085f, 0.194f, 0.345f, 0.117f, 0.055f, 0.087f, 0.118f }, 2.69f, 0.033f, 0.062f, 0.685f, 0.165f), contextVocals, 1.0f, 0.5f },
        { "speech under loud hiss: no kind fits, a kit least of all",
          features ({ 0.273f, 0.112f, 0.210f, 0.078f, 0.195f, 0.072f, 0.061f }, 2.53f, 0.127f, 0.242f, 0.025f, 0.64f), -1, 0.0f, 0.0f },
        { "nothing near any class", features (bassLike.shares, 2.13f, 0.0485f, 0.8f, 0.0f, 0.05f), -1, 0.0f, 1.0e-6f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto e = estimateSource (c.input);
        if (c.context >= 0)
        {
            EXPECT_EQ (e.context, c.context);
        }
        EXPECT_NEAR (e.confidence, c.confidence, c.tolerance);
    }
}

TEST (EstimateSource, EqualScoresGoToTheEarlierClass)
{
    // A crest factor far beyond every centre drives all five scores to exactly 0: Bass comes first.
    auto f = bassLike;
    f.crestFactor = 1.0e6f;
    const auto e = estimateSource (f);
    EXPECT_EQ (e.context, contextBass);
    EXPECT_EQ (e.confidence, 0.0f);
}

TEST (EstimateSource, InvalidFeaturesGiveGeneralWithNoConfidence)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case { const char* what; SourceFeatures input; };
    auto with = [] (SourceFeatures f, auto change) { change (f); return f; };
    const Case cases[] {
        { "silence: all zero", SourceFeatures {} },
        { "NaN share", with (bassLike, [&] (auto& f) { f.shares[2] = nan; }) },
        { "negative share", with (bassLike, [] (auto& f) { f.shares[3] = -0.01f; f.shares[0] += 0.01f; }) },
        { "share above 1", with (bassLike, [] (auto& f) { f.shares = { 1.02f, 0, 0, 0, 0, 0, -0.02f }; }) },
        { "shares sum 1.06", with (bassLike, [] (auto& f) { f.shares[0] += 0.06f; }) },
        { "shares sum 0.94", with (bassLike, [] (auto& f) { f.shares[5] -= 0.06f; }) },
        { "negative crest", with (bassLike, [] (auto& f) { f.crestFactor = -1.0f; }) },
        { "infinite flux", with (bassLike, [&] (auto& f) { f.spectralFlux = inf; }) },
        { "NaN zero-crossing rate", with (bassLike, [&] (auto& f) { f.zeroCrossingRate = nan; }) },
        { "negative side ratio", with (bassLike, [] (auto& f) { f.stereoSideRatio = -0.1f; }) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto e = estimateSource (c.input);
        EXPECT_EQ (e.context, contextGeneral);
        EXPECT_EQ (e.confidence, 0.0f);
    }

    // Shares off by less than 0.05 still count.
    auto nearlyOne = bassLike;
    nearlyOne.shares[0] += 0.04f;
    EXPECT_EQ (estimateSource (nearlyOne).context, contextBass);
}

//==============================================================================
namespace
{
// Drives the decision with a constant feature stream in 10 ms blocks.
struct DecisionRun
{
    static constexpr double rate = 48000.0;
    static constexpr int block = 480;
    static constexpr double dt = block / rate;

    SourceEstimation estimation;
    double seconds = 0.0;
    int switches = 0;

    DecisionRun() { estimation.restart (contextAuto, autoSourceGoal); }

    void play (const SourceFeatures& f, double duration, bool usable = true)
    {
        for (double end = seconds + duration - 1.0e-9; seconds < end; seconds += dt)
            switches += estimation.update (contextAuto, f, usable, block, rate) ? 1 : 0;
    }

    /** Plays until the detected context changes; returns the time it changed, or -1. */
    double playUntilChange (const SourceFeatures& f, double limit)
    {
        const int before = estimation.getDetectedContext();
        for (double end = seconds + limit; seconds < end;)
        {
            play (f, dt);
            if (estimation.getDetectedContext() != before)
                return seconds;
        }
        return -1.0;
    }

    int detected() const { return estimation.getDetectedContext(); }
    float confidence() const { return estimation.getDetectedConfidence(); }
};
} // namespace

TEST (SourceDecision, NothingBeforeFourSecondsThenConfidenceRampsOverThree)
{
    DecisionRun run;
    run.play (bassLike, 3.99);
    EXPECT_EQ (run.detected(), contextGeneral);
    EXPECT_EQ (run.confidence(), 0.0f);

    // From 4 s the published confidence is the classifier's, scaled by (t - 4) / 3.
    for (double t : { 4.5, 5.5, 6.5, 7.5, 9.0 })
    {
        run.play (bassLike, t - run.seconds);
        const double ramp = std::clamp ((run.estimation.getAnalysedSeconds() - 4.0) / 3.0, 0.0, 1.0);
        const double raw = estimateSource (run.estimation.getAverages()).confidence;
        EXPECT_NEAR (run.confidence(), ramp * raw, 1.0e-5) << "at " << t << " s";
        EXPECT_GT (raw, 0.9);
    }
}

TEST (SourceDecision, BassIsAdoptedAfterConfidenceAndOneAndAHalfSecondsOfCandidacy)
{
    DecisionRun run;
    const double switched = run.playUntilChange (bassLike, 20.0);
    ASSERT_GT (switched, 0.0);
    EXPECT_EQ (run.detected(), contextBass);
    EXPECT_GE (run.confidence(), 0.62f);
    EXPECT_EQ (run.switches, 1);

    // The classifier says Bass with full confidence throughout, so candidacy starts when the ramp
    // reaches 0.5 (5.5 s) and the switch comes 1.5 s later, at 7 s.
    EXPECT_NEAR (switched, 7.0, 2.5 * DecisionRun::dt);
}

TEST (SourceDecision, LeavingAnAdoptedSourceNeedsMoreConfidenceAndThreeSeconds)
{
    DecisionRun run;
    ASSERT_GT (run.playUntilChange (bassLike, 20.0), 0.0);
    ASSERT_EQ (run.detected(), contextBass);

    // Follow the stream block by block: the switch to Mix must come at the first block where
    // Mix has been the confident (>= 0.5) answer for 3 s and the confidence is at least 0.74.
    int candidate = contextBass;
    double streak = 0.0;
    bool switchedAtFirstChance = false;
    for (int i = 0; i < 3000 && run.detected() == contextBass; ++i)
    {
        run.play (mixLike, DecisionRun::dt);
        const auto e = estimateSource (run.estimation.getAverages());
        const float m = run.confidence();
        if (e.context == candidate && m >= 0.5f)
            streak += DecisionRun::dt;
        else
        {
            candidate = e.context;
            streak = m >= 0.5f ? DecisionRun::dt : 0.0;
        }
        const bool due = candidate == contextMix && m >= 0.74f && streak >= 3.0;
        if (run.detected() != contextBass)
            switchedAtFirstChance = due;
        else
            ASSERT_FALSE (due) << "still Bass at " << run.seconds << " s although the switch was due";
    }
    EXPECT_EQ (run.detected(), contextMix);
    EXPECT_TRUE (switchedAtFirstChance);
}

TEST (SourceDecision, SixSecondsOfLowConfidenceFallBackButSilenceNever)
{
    DecisionRun run;
    ASSERT_GT (run.playUntilChange (bassLike, 20.0), 0.0);
    ASSERT_EQ (run.detected(), contextBass);

    // Twenty seconds of unusable blocks (silence, clipping) change nothing at all.
    const float before = run.confidence();
    run.play (SourceFeatures {}, 20.0, false);
    EXPECT_EQ (run.detected(), contextBass);
    EXPECT_EQ (run.confidence(), before);

    // Features no class explains: the confidence sinks; six seconds below 0.42 return to General.
    auto strange = bassLike;
    strange.zeroCrossingRate = 0.5f;
    double lowSince = -1.0;
    double fellBack = -1.0;
    for (int i = 0; i < 3000 && fellBack < 0.0; ++i)
    {
        run.play (strange, DecisionRun::dt);
        if (run.confidence() < 0.42f && lowSince < 0.0)
            lowSince = run.seconds - DecisionRun::dt;
        if (run.detected() == contextGeneral)
            fellBack = run.seconds;
    }
    ASSERT_GT (lowSince, 0.0);
    ASSERT_GT (fellBack, 0.0);
    EXPECT_NEAR (fellBack - lowSince, 6.0, 1.5 * DecisionRun::dt);
}

TEST (SourceDecision, FixedContextIsRepublishedWithFullConfidence)
{
    SourceEstimation estimation;
    estimation.restart (contextDrums, 16);
    EXPECT_EQ (estimation.getDetectedContext(), contextDrums);
    EXPECT_EQ (estimation.getDetectedConfidence(), 1.0f);
    for (int i = 0; i < 1000; ++i)
        EXPECT_FALSE (estimation.update (contextDrums, bassLike, true, 480, 48000.0));
    EXPECT_EQ (estimation.getDetectedContext(), contextDrums);
    EXPECT_EQ (estimation.getDetectedConfidence(), 1.0f);
    EXPECT_EQ (estimation.getAnalysedSeconds(), 0.0);
}

TEST (SourceDecision, RestartIsDueOnRequestOrWhenContextOrGoalChange)
{
    SourceEstimation estimation;
    estimation.restart (contextAuto, autoSourceGoal);
    EXPECT_FALSE (estimation.takeRestartNeed (contextAuto, autoSourceGoal));
    EXPECT_TRUE (estimation.takeRestartNeed (contextAuto, legacySourceGoal));
    EXPECT_TRUE (estimation.takeRestartNeed (contextBass, autoSourceGoal));
    estimation.requestRestart();
    EXPECT_TRUE (estimation.takeRestartNeed (contextAuto, autoSourceGoal));
    EXPECT_FALSE (estimation.takeRestartNeed (contextAuto, autoSourceGoal)); // the request is taken once

    // A restart may start from a decision already known (an offline render that listened first).
    estimation.requestRestart (contextBass);
    ASSERT_TRUE (estimation.takeRestartNeed (contextAuto, autoSourceGoal));
    EXPECT_EQ (estimation.getRequestedStart(), contextBass);
    estimation.restart (contextAuto, autoSourceGoal, estimation.getRequestedStart());
    EXPECT_EQ (estimation.getDetectedContext(), contextBass);
    EXPECT_EQ (estimation.getDetectedConfidence(), 0.0f);
    estimation.requestRestart();
    ASSERT_TRUE (estimation.takeRestartNeed (contextAuto, autoSourceGoal));
    EXPECT_EQ (estimation.getRequestedStart(), contextGeneral);
}
} // namespace solmere::eq::test
