/*
 * Pins the shared band tables and lookups: the chain of band edges, band keys and range labels per
 * program, the amount-to-dB scale and its inverse, the master and EQ profile tables, and the
 * dimension-state codes with their texts. Each test reads constant tables or calls pure functions,
 * so the tests share no state and may run in any order.
 */
#include "core/BandModel.h"
#include "core/DimensionState.h"
#include "core/Profiles.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>

using namespace solmere;

TEST (BandModel, BandsEdgesAndLabels)
{
    // Rising frequency: weight, punch, body, clarity, definition, presence, air; edges chain up.
    float previousHigh = 30.0f;
    // Edges chain: each band's low edge must equal the previous band's high edge, starting at 30
    // Hz, so after the loop previousHigh holds the top band's high edge.
    for (int band : bandsInFrequencyOrder)
    {
        EXPECT_FLOAT_EQ (bands[(size_t) band].lowHz, previousHigh) << bandKey (band);
        previousHigh = bands[(size_t) band].highHz;
    }
    EXPECT_FLOAT_EQ (previousHigh, 16000.0f);

    // Indices outside the seven bands, above or below, give an empty key rather than failing, and
    // bandRangeLabel does the same for 9.
    EXPECT_STREQ (bandKey (7), "");
    EXPECT_STREQ (bandKey (-1), "");
    EXPECT_STREQ (bandKey (definition), "definition");
    // Master labels put the unit only after the upper edge; EQ labels repeat it on both edges,
    // e.g. clarity reads "500-1.5k hz" in master and "500 hz-1.5k hz" in EQ.
    EXPECT_STREQ (bandRangeLabel (punch, Program::master), "100-220 hz");
    EXPECT_STREQ (bandRangeLabel (clarity, Program::master), "500-1.5k hz");
    EXPECT_STREQ (bandRangeLabel (clarity, Program::eq), "500 hz-1.5k hz");
    EXPECT_STREQ (bandRangeLabel (9, Program::eq), "");
}

TEST (BandModel, AmountScale)
{
    // The cases fit 18 × (amount − 0.5) clamped to ±9 dB: 0.5 gives 0 dB, 0.75 gives 4.5 dB, and
    // 1.4 and -0.3 clamp to 9 and -9.
    const std::pair<float, float> cases[] { { 0.5f, 0.0f }, { 0.0f, -9.0f }, { 1.0f, 9.0f }, { 0.75f, 4.5f }, { 1.4f, 9.0f }, { -0.3f, -9.0f } };
    for (const auto& [amount, dB] : cases)
        EXPECT_FLOAT_EQ (amountToDb (amount), dB) << amount;
    // dbToAmount inverts the scale: 4.5 dB maps back to 0.75, and 0.3 survives a round trip.
    EXPECT_FLOAT_EQ (dbToAmount (4.5f), 0.75f);
    EXPECT_FLOAT_EQ (dbToAmount (amountToDb (0.3f)), 0.3f);
}

TEST (Profiles, EveryRowsSharesSumToOne)
{
    // The sum starts from 0.0, so it accumulates in double; the 1e-6 tolerance absorbs the
    // rounding of the float shares.
    auto sum = [] (const BandValues& v) { return std::accumulate (v.begin(), v.end(), 0.0); };
    for (const auto& row : masterProfiles)
        EXPECT_NEAR (sum (row.shares), 1.0, 1.0e-6) << row.name;
    for (const auto& row : eqProfiles)
        EXPECT_NEAR (sum (row.shares), 1.0, 1.0e-6) << row.name;
}

TEST (Profiles, EqMixRowCarriesTheMasterBalancedTonalBlock)
{
    // EQ row 5 must carry master row 0's tonal block field by field (shares, strength, correction
    // limit, bias); only those four fields are compared.
    const auto& mix = eqProfiles[5];
    const auto& balanced = masterProfiles[0];
    EXPECT_STREQ (mix.name, "Mix");
    EXPECT_EQ (mix.shares, balanced.shares);
    EXPECT_EQ (mix.strength, balanced.strength);
    EXPECT_EQ (mix.maxCorrectionDb, balanced.maxCorrectionDb);
    EXPECT_EQ (mix.biasDb, balanced.biasDb);
}

TEST (Profiles, SpotValuesFromEachTable)
{
    // Single entries from several rows of both tables are pinned, so an edit to any of these rows
    // shows up here.
    EXPECT_STREQ (masterProfiles[4].name, "Warm");
    EXPECT_FLOAT_EQ (masterProfiles[4].shares[body], 0.19f);
    EXPECT_FLOAT_EQ (masterProfiles[1].strength[punch], 0.44f);
    EXPECT_FLOAT_EQ (masterProfiles[3].maxCorrectionDb[punch], 2.1f);
    EXPECT_FLOAT_EQ (masterProfiles[5].biasDb[definition], 0.12f);
    EXPECT_FLOAT_EQ (masterProfiles[7].driveTrimDb, -0.55f);
    EXPECT_FLOAT_EQ (masterProfiles[2].learnWindowSeconds, 15.5f);
    EXPECT_FLOAT_EQ (masterProfiles[6].followSeconds, 4.8f);
    EXPECT_STREQ (eqProfiles[4].name, "Vocals");
    EXPECT_FLOAT_EQ (eqProfiles[1].shares[weight], 0.54f);
    EXPECT_FLOAT_EQ (eqProfiles[2].biasDb[body], -0.16f);
}

TEST (DimensionState, TextsPerCodeAndProgram)
{
    struct Case
    {
        int code;
        Program program;
        const char *dimension, *descriptor, *suggestion;
    };
    // Code 0 and the out-of-range codes 17 and -1 all fall back to the listening texts; one code
    // can read differently per program, as code 7 and code 13 show.
    const Case cases[] {
        { 0, Program::master, "Listening", "balanced", "Healthy signal" },
        { 17, Program::master, "Listening", "balanced", "Healthy signal" },
        { -1, Program::eq, "Listening", "balanced", "Healthy signal" },
        { 1, Program::master, "weight", "quiet", "Signal is very quiet" },
        { 2, Program::master, "presence", "peaking", "Reduce level before shaping" },
        { 7, Program::master, "punch", "thick", "Tighten upper bass" },
        { 7, Program::eq, "punch", "heavy", "Tighten punch" },
        { 8, Program::eq, "punch", "weak", "Add punch" },
        { 13, Program::master, "definition", "dense", "Relax high mids" },
        { 13, Program::eq, "definition", "edgy", "Smooth definition" },
        { 16, Program::eq, "air", "dull", "Add air" },
    };
    for (const auto& c : cases)
    {
        const auto t = dimensionStateTexts (c.code, c.program);
        EXPECT_STREQ (t.dimension, c.dimension) << c.code;
        EXPECT_STREQ (t.descriptor, c.descriptor) << c.code;
        EXPECT_STREQ (t.suggestion, c.suggestion) << c.code;
    }
}

TEST (DimensionState, EachBandOwnsAPairOfCodesNamedAfterIt)
{
    // Each band owns an odd code for "above" and the next even code for "below", so clarity gets 9
    // and 10 and air's "below" is 16; an out-of-range band gives code 0.
    for (int band = 0; band < numBands; ++band)
    {
        const int above = dimensionStateCodeForBand (band, true);
        EXPECT_EQ (dimensionStateCodeForBand (band, false), above + 1);
        EXPECT_EQ (above % 2, 1);
        // The "above" code's dimension text is the band's own key.
        EXPECT_STREQ (dimensionStateTexts (above, Program::master).dimension, bandKey (band));
    }
    EXPECT_EQ (dimensionStateCodeForBand (clarity, true), 9);
    EXPECT_EQ (dimensionStateCodeForBand (air, false), 16);
    EXPECT_EQ (dimensionStateCodeForBand (9, true), 0);
}
