/*
 * Tests the automatic correction targets: which dynamics class a measurement falls into, the
 * dynamics targets, stereo width, the EQ band amounts and frequencies, the cut targets, the
 * smoothing time constants and the suggested single band move. Most tests compare against worked
 * values for chosen inputs. Others feed random, NaN and infinite inputs and check only that each
 * output stays in its range. The helpers build a plain profile row and turn wanted band gains into
 * dimension values, so EQ expectations can be written in dB and read back with (amount - 0.5) *
 * 18.
 */
#include "core/EqBandCorrection.h"
#include "master/correction/AutomaticTargets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

using namespace solmere::master;

namespace
{
using namespace solmere;

// Profile row 0 is the reference row for most worked values below.
const MasterProfile& balanced = masterProfiles[0];
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

/** A row whose gains are exactly the raw corrections: strength 1, no bias, no profile limit. */
MasterProfile plainProfile()
{
    MasterProfile p = masterProfiles[0];
    p.strength.fill (1.0f);
    // 9 dB is above every fixed per-band cap (the largest is 2.2 dB), so only the cap can limit a
    // request.
    p.maxCorrectionDb.fill (9.0f);
    p.biasDb.fill (0.0f);
    return p;
}

/** Dimension values that ask the plain row for these gains (dB); gain = -18 * (d - 0.5). */
BandValues dimensionsForGains (const BandValues& gains)
{
    BandValues d {};
    for (size_t b = 0; b < d.size(); ++b)
        d[b] = 0.5f - gains[b] / 18.0f;
    return d;
}

// 0.5 in all seven bands means every band is on target.
BandValues neutral() { return { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f }; }

struct Targets
{
    BandValues amounts {}, frequencies {};
};

Targets optimise (const BandValues& d, const MasterProfile& profile)
{
    Targets t;
    computeOptimizedTargetsForDimensions (d.data(), profile, t.amounts.data(), t.frequencies.data());
    return t;
}

TEST (DynamicsClass, ClassesFollowTheTableInOrder)
{
    struct Case { float crest, level, transient; int expected; };
    // Expected classes follow the names checked below: 0 Steady, 1 Punch, 2 Dense, 3 Open, 4
    // Moving. The 12.7 and 12.69 pair shows Punch starts at a crest of exactly 12.7 dB.
    const Case cases[] = {
        { 20.0f, -14.0f, 0.02f, 1 },  // Punch
        { 7.0f, -14.0f, 0.02f, 2 },   // Dense
        { 10.0f, -25.0f, 0.02f, 3 },  // Open
        { 10.0f, -16.0f, 0.02f, 0 },  // Steady
        { 10.0f, -16.0f, 0.07f, 4 },  // Moving: p = 0.56
        { 20.0f, -14.0f, 0.07f, 4 },  // Moving is tested before Punch
        { 8.5f, -16.0f, 0.1f, 2 },    // not Moving at crest 8.5; Dense by level
        { 12.7f, -16.0f, 0.02f, 1 },
        { 12.69f, -16.0f, 0.02f, 0 },
        { 9.0f, -17.0f, 0.02f, 2 },   // c < 9.4 with a loud level
        { 9.0f, -19.0f, 0.02f, 0 },
        { 9.0f, -22.0f, 0.02f, 0 },   // Open needs c > 9
        { 9.1f, -22.0f, 0.02f, 3 },
        { 30.0f, -14.0f, 0.0f, 1 },   // crest limited to 22
        { 2.0f, -30.0f, 0.0f, 2 },    // crest limited to 4
        { 10.0f, -60.0f, 0.0f, 3 },   // level limited to -48
        { 10.0f, -16.0f, -0.5f, 0 },  // negative transient never counts as moving
    };
    for (const auto& c : cases)
        EXPECT_EQ (chooseDynamicsProfile ({ c.crest, c.level, c.transient }), c.expected)
            << c.crest << " dB crest, " << c.level << " dB, transient " << c.transient;

    const char* names[] = { "Steady", "Punch", "Dense", "Open", "Moving" };
    // Indices outside 0..4 get the name at the clamped index: -2 reads "Steady", 7 reads "Moving".
    for (int i = -2; i < 8; ++i)
        EXPECT_STREQ (dynamicsProfileName (i), names[std::clamp (i, 0, 4)]) << i;
}

TEST (DynamicsTargets, WorkedTargetsPerClassProfileAndLoudness)
{
    const MasterProfile& loud = masterProfiles[1];
    struct Case { const char* name; DynamicsMeasurement m; DynamicsContext context; std::array<float, 4> expected; };
    // Against "steady", the -12 LUFS target raises only the lift, by exactly 2 dB. The loud
    // profile adds 0.05, 0.03 and 0.04 to the first three targets and 0.55 dB to the lift. A
    // short-term of -70 makes the estimate -16.7 instead of -20, so the lift falls by 3.3 dB.
    // Targets whose lift would pass 9 dB are held at 9.
    const Case cases[] = {
        // k = 1/3, p = 0.16: glue 0.4 + 0.18 + 0.0336, lift -14 + 20 - 0.2393
        { "steady", { 10.0f, -16.0f, 0.02f }, { 0, -20.0f, 0.0f, true, &balanced }, { 0.6136f, 0.500933f, 0.7436f, 5.760667f } },
        { "punch row", { 20.0f, -14.0f, 0.02f }, { 0, -20.0f, 0.0f, true, &balanced }, { 0.3836f, 0.2676f, 0.5636f, 4.944f } },
        { "dense row", { 7.0f, -14.0f, 0.02f }, { 0, -20.0f, 0.0f, true, &balanced }, { 0.7511f, 0.608433f, 0.8286f, 6.098167f } },
        { "open row", { 10.0f, -25.0f, 0.02f }, { 0, -20.0f, 0.0f, true, &balanced }, { 0.5936f, 0.470933f, 0.7136f, 6.460667f } },
        { "moving row", { 10.0f, -16.0f, 0.07f }, { 0, -20.0f, 0.0f, true, &balanced }, { 0.5676f, 0.374933f, 0.6476f, 5.370667f } },
        { "profile trims", { 10.0f, -16.0f, 0.02f }, { 0, -20.0f, 0.0f, true, &loud }, { 0.6636f, 0.530933f, 0.7836f, 6.310667f } },
        { "-12 LUFS target", { 10.0f, -16.0f, 0.02f }, { 1, -20.0f, 0.0f, true, &balanced }, { 0.6136f, 0.500933f, 0.7436f, 7.760667f } },
        { "no short-term yet: RMS - 0.7", { 10.0f, -16.0f, 0.02f }, { 0, -70.0f, 0.0f, true, &balanced }, { 0.6136f, 0.500933f, 0.7436f, 2.460667f } },
        { "index beyond 3 is -9 LUFS", { 10.0f, -16.0f, 0.02f }, { 7, -20.0f, 0.0f, true, &balanced }, { 0.6136f, 0.500933f, 0.7436f, 9.0f } },
        { "quiet estimate floors at -40", { 10.0f, -60.0f, 0.02f }, { -1, -100.0f, 0.0f, true, &balanced }, { 0.5936f, 0.470933f, 0.7136f, 9.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        float t[numDynamicsTargets] {};
        computeDynamicsTargets (c.m, c.context, t);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR (t[i], c.expected[i], 2.0e-5f) << i;
        // All cases have true peak on, so the fifth target, the ceiling, is -1.5 dB in each.
        EXPECT_EQ (t[4], -1.5f);
    }
}

TEST (DynamicsTargets, CeilingFollowsTruePeakAndAHardWorkingLimiterLowersTheLift)
{
    const DynamicsMeasurement m { 10.0f, -16.0f, 0.02f };
    auto liftAndCeiling = [&] (float reductionDb, bool truePeak)
    {
        float t[numDynamicsTargets] {};
        computeDynamicsTargets (m, { 0, -20.0f, reductionDb, truePeak, &balanced }, t);
        return std::pair<float, float> { t[3], t[4] };
    };

    EXPECT_EQ (liftAndCeiling (0.0f, true).second, -1.5f);
    EXPECT_EQ (liftAndCeiling (0.0f, false).second, -0.3f);

    const float free = liftAndCeiling (0.0f, true).first;
    struct Case { float reduction, drop; };
    // Up to 2.5 dB of reduction the lift is unchanged. Above that it drops 0.65 dB per dB, so 3.5
    // gives 0.65 and 4.5 gives 1.3. At 20 dB the drop equals the whole lift, so the lift ends at
    // 0.
    for (const auto& c : { Case { 2.5f, 0.0f }, Case { 3.5f, 0.65f }, Case { 4.5f, 1.3f }, Case { 20.0f, free } })
        EXPECT_NEAR (free - liftAndCeiling (c.reduction, true).first, c.drop, 1.0e-5f) << c.reduction;
}

TEST (DynamicsTargets, EveryTargetStaysInItsRange)
{
    std::mt19937 rng (11);
    std::uniform_real_distribution<float> crest (-5.0f, 40.0f), level (-120.0f, 10.0f), transient (-1.0f, 2.0f), lufs (-120.0f, 10.0f), gr (0.0f, 30.0f);
    const float extremes[] = { nan, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() };

    for (int i = 0; i < 4000; ++i)
    {
        DynamicsMeasurement m { crest (rng), level (rng), transient (rng) };
        // Every tenth iteration one measurement field is replaced, cycling through the three
        // fields, by NaN, +inf or -inf. The extreme value changes every 30 iterations.
        if (i % 10 == 0)
            m[(size_t) (i / 10) % 3] = extremes[(size_t) (i / 30) % 3];
        // Cycles the loudness target index 0..4, turns true peak on for even iterations, and walks
        // every profile row.
        const DynamicsContext context { i % 5, lufs (rng), gr (rng), i % 2 == 0, &masterProfiles[(size_t) (i % numMasterProfiles)] };

        float t[numDynamicsTargets] {};
        computeDynamicsTargets (m, context, t);
        // The ranges are 0.3..0.78 and 0.16..0.72, then 0.52..0.86, with the lift in 0..9 dB. They
        // must hold even for NaN or infinite inputs.
        ASSERT_TRUE (t[0] >= 0.3f && t[0] <= 0.78f) << t[0];
        ASSERT_TRUE (t[1] >= 0.16f && t[1] <= 0.72f) << t[1];
        ASSERT_TRUE (t[2] >= 0.52f && t[2] <= 0.86f) << t[2];
        ASSERT_TRUE (t[3] >= 0.0f && t[3] <= 9.0f) << t[3];
        ASSERT_TRUE (chooseDynamicsProfile (m) >= 0 && chooseDynamicsProfile (m) <= 4);
    }
}

TEST (StereoTarget, WidthTargets)
{
    struct Case { float sideToMid, correlation, expected; };
    // Widths stay between 0.84 and 1.18. A correlation of 0.05 or unknown gives the narrowest
    // width whatever the side level. At a correlation of 0.9, a side-to-mid ratio of 0.42 gives
    // exactly 1.0.
    const Case cases[] = {
        { 0.0f, 1.0f, 1.18f },      // mono mix: 1.1962 limited
        { 0.5f, 0.05f, 0.84f },     // low correlation, whatever the side
        { 1.8f, 0.05f, 0.84f },
        { 1.0f, 0.9f, 0.88f },
        { 0.7f, 0.9f, 0.95f },
        { 0.66f, 0.9f, 0.9136f },   // 1 + 0.36 * (0.42 - 0.66)
        { 0.42f, 0.9f, 1.0f },
        { 0.1f, 0.425f, 1.0576f },  // 1.1152 widening, half confidence, no mono bonus
        { 0.1f, 0.8f, 1.1602f },    // with the mono bonus, full confidence
        { 0.1f, 0.1f, 1.0f },       // no confidence at 0.1
        { 3.0f, 0.9f, 0.88f },      // side limited to 2
        { -1.0f, 5.0f, 1.18f },     // both limited
        { 0.3f, nan, 0.84f },       // unknown correlation counts as unsafe
    };
    for (const auto& c : cases)
        EXPECT_NEAR (computeStereoTarget (c.sideToMid, c.correlation), c.expected, 1.0e-5f) << c.sideToMid << ", " << c.correlation;
}

TEST (EqTargets, BoostAndCutTotalsAreScaledToTheirBudgets)
{
    const auto plain = plainProfile();
    struct Case { const char* name; BandValues gains; BandValues expectedDb; };
    // Totals are held to 3.2 dB of boost and 4.5 dB of cut. In the first case the boosts sum to
    // 6.4, so each is scaled by 3.2/6.4 = 0.5. In the second the cuts sum to 8, scaled by 4.5/8 =
    // 0.5625. In the last the boosts sum to 5.2 and are scaled by 3.2/5.2 ≈ 0.6154, so 2.0 becomes
    // 1.2308, while the 4 dB of cuts stay within budget.
    const Case cases[] = {
        { "boosts of 6.4 dB are halved", { 1.2f, 1.0f, 0.9f, 0.8f, 0.7f, 1.0f, 0.8f }, { 0.6f, 0.5f, 0.45f, 0.4f, 0.35f, 0.5f, 0.4f } },
        { "cuts of 8 dB scale to 4.5", { -1.5f, -1.2f, -1.0f, -1.0f, -0.8f, -1.5f, -1.0f },
          { -0.84375f, -0.675f, -0.5625f, -0.5625f, -0.45f, -0.84375f, -0.5625f } },
        { "within budget nothing scales", { 1.0f, -1.0f, 0.7f, -0.7f, 0.7f, 0.7f, -1.4f }, { 1.0f, -1.0f, 0.7f, -0.7f, 0.7f, 0.7f, -1.4f } },
        { "boost and cut budgets are separate", { 2.0f, 1.5f, -1.0f, -1.0f, -1.0f, 1.7f, -1.0f },
          { 1.230769f, 0.923077f, -1.0f, -1.0f, -1.0f, 1.046154f, -1.0f } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto t = optimise (dimensionsForGains (c.gains), plain);
        for (size_t b = 0; b < 7; ++b)
            EXPECT_NEAR ((t.amounts[b] - 0.5f) * 18.0f, c.expectedDb[b], 2.0e-4f) << b;
    }
}

TEST (EqTargets, PerBandCapsProfileLimitsAndBias)
{
    const auto plain = plainProfile();
    // Fixed per-band limits in dB. Dimension 0 asks for +9 dB, so band 0 gets 0.5 + 2.2/18 ≈
    // 0.6222.
    const BandValues capDb { 2.2f, 2.0f, 1.6f, 1.4f, 1.2f, 2.0f, 1.5f };
    for (size_t b = 0; b < 7; ++b)
    {
        SCOPED_TRACE (bands[b].displayName);
        for (float dimension : { 0.0f, 1.0f })
        {
            auto d = neutral();
            d[b] = dimension;
            // Plain row: only the fixed cap limits a full-scale request.
            EXPECT_NEAR (optimise (d, plain).amounts[b], 0.5f + (dimension < 0.5f ? capDb[b] : -capDb[b]) / 18.0f, 1.0e-6f);
            // Balanced: its own limit where it is tighter than the cap; its bias is inside the limit.
            const float limit = std::min (capDb[b], balanced.maxCorrectionDb[b]);
            EXPECT_NEAR (optimise (d, balanced).amounts[b], 0.5f + (dimension < 0.5f ? limit : -limit) / 18.0f, 1.0e-6f);
        }
    }

    // Bias: added in full with the correction, a quarter against it (weight +0.07, body -0.03).
    struct Case { size_t band; float dimension; float expectedDb; };
    // The balanced row turns the raw 1.8 dB of a 0.4 or 0.6 dimension into 0.72 dB. A quarter of
    // the weight bias is 0.07/4 = 0.0175, and a quarter of the body bias is 0.0075.
    for (const auto& c : { Case { weight, 0.4f, 0.72f + 0.07f }, Case { weight, 0.6f, -0.72f + 0.0175f },
                           Case { body, 0.4f, 0.72f - 0.0075f }, Case { body, 0.6f, -0.72f - 0.03f } })
    {
        auto d = neutral();
        d[c.band] = c.dimension;
        EXPECT_NEAR ((optimise (d, balanced).amounts[c.band] - 0.5f) * 18.0f, c.expectedDb, 1.0e-4f) << c.band << " at " << c.dimension;
    }

    // A correction below 0.05 dB is dropped together with its bias.
    MasterProfile gentle = balanced;
    gentle.strength.fill (0.05f);
    auto d = neutral();
    // 0.54 is a raw -0.72 dB. At strength 0.05 it is -0.036 dB, below 0.05, so the amount stays
    // 0.5 and the +0.07 weight bias is not added either.
    d[weight] = 0.54f; // raw -0.036 dB
    EXPECT_EQ (optimise (d, gentle).amounts[weight], 0.5f);
}

TEST (EqTargets, DeadZoneAndFrequencyDirectionPerBand)
{
    // Frequency target at |dev| = 0.25 (reach 0.9) for too little / too much energy.
    const BandValues tooLittle { 0.572f, 0.554f, 0.518f, 0.5f, 0.482f, 0.536f, 0.5f };
    // Weight moves +0.08 for too little energy and -0.22 for too much: 0.5 + 0.9 * 0.08 = 0.572
    // and 0.5 - 0.9 * 0.22 = 0.302. A band with 0.5 in a row has no frequency move in that
    // direction.
    const BandValues tooMuch { 0.302f, 0.374f, 0.572f, 0.68f, 0.734f, 0.428f, 0.626f };

    for (size_t b = 0; b < 7; ++b)
    {
        SCOPED_TRACE (bands[b].displayName);
        auto d = neutral();
        // 0.25 asks for a boost (too little energy), and 0.75 asks for a cut.
        d[b] = 0.25f;
        EXPECT_NEAR (optimise (d, balanced).frequencies[b], tooLittle[b], 1.0e-6f);
        d[b] = 0.75f;
        EXPECT_NEAR (optimise (d, balanced).frequencies[b], tooMuch[b], 1.0e-6f);

        // Deviations of 0.02 and 0.034 lie inside the dead zone, so neither the amount nor the
        // frequency moves.
        for (float inside : { 0.52f, 0.466f, 0.534f })
        {
            d[b] = inside;
            const auto t = optimise (d, balanced);
            EXPECT_EQ (t.amounts[b], 0.5f) << inside;
            EXPECT_EQ (t.frequencies[b], 0.5f) << inside;
        }
    }

    // The reach grows from 0.45 with the deviation: weight at dev 0.05 moves by 0.52875 * -0.22.
    auto d = neutral();
    d[weight] = 0.55f;
    EXPECT_NEAR (optimise (d, balanced).frequencies[weight], 0.5f - 0.52875f * 0.22f, 1.0e-6f);
}

TEST (EqTargets, TargetsStayInsideTheLimitsForAnyDimensions)
{
    // Per-band bounds on the amount that must hold for any profile row and any dimensions,
    // including values outside 0..1.
    const BandValues minimum { 0.22f, 0.22f, 0.28f, 0.32f, 0.36f, 0.24f, 0.30f };
    const BandValues maximum { 0.78f, 0.76f, 0.72f, 0.66f, 0.62f, 0.76f, 0.69f };
    std::mt19937 rng (3);
    std::uniform_real_distribution<float> value (-0.5f, 1.5f);

    for (int i = 0; i < 2000; ++i)
    {
        BandValues d {};
        for (auto& x : d)
            x = value (rng);
        // Every seventh iteration one band, cycling through all seven, gets a NaN dimension.
        if (i % 7 == 0)
            d[(size_t) (i / 7) % 7] = nan;

        const auto t = optimise (d, masterProfiles[(size_t) (i % numMasterProfiles)]);
        float boost = 0.0f, cut = 0.0f;
        for (size_t b = 0; b < 7; ++b)
        {
            ASSERT_TRUE (t.amounts[b] >= minimum[b] && t.amounts[b] <= maximum[b]) << t.amounts[b];
            ASSERT_TRUE (t.frequencies[b] >= 0.0f && t.frequencies[b] <= 1.0f) << t.frequencies[b];
            // Boosts and cuts are summed separately in dB, to check them against the 3.2 dB and
            // 4.5 dB budgets.
            const float g = (t.amounts[b] - 0.5f) * 18.0f;
            (g > 0.0f ? boost : cut) += std::abs (g);
            if (std::isnan (d[b]))
            {
                ASSERT_TRUE (t.amounts[b] == 0.5f && t.frequencies[b] == 0.5f); // unknown counts as on target
            }
        }
        ASSERT_LE (boost, 3.2f + 1.0e-4f);
        ASSERT_LE (cut, 4.5f + 1.0e-4f);
    }
}

TEST (CutTargets, LowAndHighCutFromSubAndUltraShares)
{
    struct Case { float share, low, high; };
    // The low cut stays 0 up to a share of 0.018 and tops out at 0.48. The high cut starts below
    // 0.018 and tops out at 0.46.
    const Case cases[] = {
        { 0.0f, 0.0f, 0.0f },
        { 0.012f, 0.0f, 0.0f },
        { 0.018f, 0.0f, 0.0424615f },      // low cut stays off up to 0.018
        { 0.04f, 0.124235f, 0.198154f },
        { 0.077f, 0.333176f, 0.46f },
        { 0.103f, 0.48f, 0.46f },
        { 0.9f, 0.48f, 0.46f },
    };
    for (const auto& c : cases)
    {
        EXPECT_NEAR (lowCutTarget (c.share), c.low, 1.0e-5f) << c.share;
        EXPECT_NEAR (highCutTarget (c.share), c.high, 1.0e-5f) << c.share;
    }
    // An unknown share gives no cut.
    EXPECT_EQ (lowCutTarget (nan), 0.0f);
    EXPECT_EQ (highCutTarget (nan), 0.0f);
}

TEST (CorrectionTiming, TimeConstants)
{
    EXPECT_EQ (cutTimeConstant (false, 7.0f), 3.5f);
    EXPECT_EQ (cutTimeConstant (true, 7.0f), 8.0f);  // "Balanced" in Follow
    EXPECT_EQ (cutTimeConstant (true, 9.0f), 9.0f);

    // With the first flag set, the time scales with the last argument: stereo at 7 gives 5.04
    // (0.72 of it). At 4.8 it gives 3.5, not 0.72 * 4.8 = 3.456.
    EXPECT_EQ (dynamicsTimeConstant (false, false, 7.0f), 2.6f);
    EXPECT_EQ (dynamicsTimeConstant (false, true, 7.0f), 1.2f);
    EXPECT_NEAR (dynamicsTimeConstant (true, true, 7.0f), 2.94f, 1.0e-6f);
    EXPECT_EQ (dynamicsTimeConstant (true, false, 4.0f), 1.8f);

    EXPECT_EQ (stereoTimeConstant (false, 7.0f), 2.6f);
    EXPECT_NEAR (stereoTimeConstant (true, 7.0f), 5.04f, 1.0e-6f);
    EXPECT_EQ (stereoTimeConstant (true, 4.8f), 3.5f);

    struct Case { bool restart; float distance; float expected; };
    // A restart gives 0.82 at any distance. Without one, distances of 0.37 and above give 0.82,
    // 0.15 to 0.36 give 2.4, and 0.14 and below give 8.5.
    for (const auto& c : { Case { true, 0.0f, 0.82f }, Case { false, 0.37f, 0.82f }, Case { false, 0.36f, 2.4f },
                           Case { false, 0.15f, 2.4f }, Case { false, 0.14f, 8.5f }, Case { false, 0.0f, 8.5f } })
        EXPECT_EQ (learnBandTimeConstant (c.restart, c.distance), c.expected) << c.restart << " " << c.distance;
}

TEST (SuggestedMove, BandGainAndFrequency)
{
    struct Case { const char* name; BandValues d; bool usable; int band; float gainDb; float frequency; };
    auto with = [] (std::initializer_list<std::pair<size_t, float>> changes)
    {
        auto d = neutral();
        for (const auto& [b, v] : changes)
            d[b] = v;
        return d;
    };
    // How far towards its placement a move goes: 0.45 near target, 0.9 from 0.22 off.
    auto reach = [] (float distance) { return 0.45f + 0.45f * std::min (distance / 0.22f, 1.0f); };
    // The move takes the worst band, and a tie goes to the lower band. Presence at 0.6 is a raw
    // -1.8 dB, of which the balanced row keeps -0.54 plus its -0.04 bias with the cut. Weight at
    // 0.0 is limited to the row's 2 dB and moves the frequency with full reach, 0.9 * 0.08.
    const Case cases[] = {
        { "not usable", with ({ { presence, 0.8f } }), false, -1, 0.0f, 0.5f },
        { "everything on target", neutral(), true, -1, 0.0f, 0.5f },
        { "weight on target, presence off", with ({ { presence, 0.6f } }), true, (int) presence, -0.54f - 0.04f, 0.5f + reach (0.1f) * 0.2f },
        { "tie goes to the lower band", with ({ { body, 0.625f }, { clarity, 0.375f } }), true, (int) body, -0.9f - 0.03f, 0.5f + reach (0.125f) * -0.14f },
        { "profile limit below 3 dB", with ({ { weight, 0.0f } }), true, (int) weight, 2.0f, 0.5f + 0.9f * 0.08f },
        { "air too much", with ({ { air, 0.61f } }), true, (int) air, -0.495f - 0.06f, 0.5f + reach (0.11f) * 0.26f },
        { "no dead zone for the single move", with ({ { weight, 0.51f } }), true, (int) weight, -0.072f + 0.0175f, 0.5f + reach (0.01f) * -0.22f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto move = computeSuggestedMove (c.d.data(), balanced, c.usable);
        EXPECT_EQ (move.band, c.band);
        EXPECT_NEAR (move.gainDb, c.gainDb, 1.0e-5f);
        EXPECT_NEAR (move.frequency, c.frequency, 1.0e-5f);
    }

    // The single move may go to 3 dB where the optimiser's cap stops at 2.2.
    const auto plain = plainProfile();
    const auto full = with ({ { weight, 0.0f } });
    // The plain row allows 9 dB, so the 3 dB limit of the single move is the one that applies.
    EXPECT_EQ (computeSuggestedMove (full.data(), plain, true).gainDb, 3.0f);
}

TEST (SuggestedMove, PerBandVariantHasADeadZone)
{
    // Band 1 (deviation 0.02) and band 4 (0) fall inside the 0.035 dead zone. Band 3 (0.05) is
    // just outside it.
    BandValues d { 0.3f, 0.52f, 0.7f, 0.45f, 0.5f, 0.9f, 0.1f };
    for (int b = 0; b < numBands; ++b)
    {
        SCOPED_TRACE (b);
        const auto move = computeSuggestedMoveForBand (d.data(), balanced, b);
        EXPECT_EQ (move.band, b);
        if (std::abs (d[(size_t) b] - 0.5f) < 0.035f)
        {
            EXPECT_EQ (move.gainDb, 0.0f);
            EXPECT_EQ (move.frequency, 0.5f);
            continue;
        }
        // Outside the dead zone: the same move as when this band alone is off target.
        auto alone = neutral();
        alone[(size_t) b] = d[(size_t) b];
        const auto single = computeSuggestedMove (alone.data(), balanced, true);
        EXPECT_EQ (move.gainDb, single.gainDb);
        EXPECT_EQ (move.frequency, single.frequency);
    }
    // A band index outside 0..6 yields no move, shown by band -1.
    EXPECT_EQ (computeSuggestedMoveForBand (d.data(), balanced, 7).band, -1);
    EXPECT_EQ (computeSuggestedMoveForBand (d.data(), balanced, -1).band, -1);
}
} // namespace
