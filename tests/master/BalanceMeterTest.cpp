/*
 * Checks BalanceMeter, which turns two-channel sample blocks into seven band powers, compares
 * their normalised shares with expected profile shares, and reports a score, a focus band and a
 * signed hint once three seconds of evidence are heard. The helpers predict band powers
 * analytically from the one-pole split, render deterministic stereo sines, and push them through
 * process in blocks. The tests cover when evidence completes, holding and clearing on silence,
 * resetting on non-finite samples and on new shares, rejecting bad arguments, the sample-rate
 * fallback, reset, and the static analyseShares and focusHint directly.
 */
#include "master/dsp/BalanceMeter.h"

#include "core/Profiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <vector>

using namespace solmere::master;

namespace
{
using solmere::master::BalanceResult;
using solmere::master::BalanceMeter;
using Shares = std::array<double, 7>;

constexpr double pi = 3.14159265358979323846;

// Copies one row of masterProfiles into doubles; row 0 is used as "Balanced" and row 4 as "Warm".
Shares sharesOf (int profileRow)
{
    Shares s {};
    for (size_t b = 0; b < s.size(); ++b)
        s[b] = (double) solmere::masterProfiles[(size_t) profileRow].shares[b];
    return s;
}

struct Tone { double frequency, amplitude; };

/** Mean-square band levels a set of sines must give, from the analytic response of the one-pole
    split y += c (x - y), H = c / (1 - (1 - c) z^-1), band signals as differences of low-passes. */
Shares analyticBandPowers (const std::vector<Tone>& tones, double fs)
{
    // The six crossover frequencies in Hz; band k is built from differences of the low-passes at
    // these corners.
    const double splits[] = { 100.0, 220.0, 500.0, 1500.0, 3000.0, 7000.0 };
    Shares powers {};
    for (const auto& tone : tones)
    {
        // e^{-jω} for the tone, which is the z^-1 that H is evaluated at.
        const auto z1 = std::polar (1.0, -2.0 * pi * tone.frequency / fs);
        std::complex<double> l[6];
        for (int k = 0; k < 6; ++k)
        {
            // Coefficient whose corner sits at splits[k]; at 48 kHz and 100 Hz, c = 1 -
            // exp(-0.01309), about 0.0130.
            const double c = 1.0 - std::exp (-2.0 * pi * splits[k] / fs);
            l[k] = c / (1.0 - (1.0 - c) * z1);
        }
        // Band order is not frequency order: index 5 holds 100 to 220 Hz and index 6 holds 1500 to
        // 3000 Hz, so the indices line up with the meter's band enum. The top band is 1 minus the
        // highest low-pass.
        const std::complex<double> band[7] = { l[0], l[2] - l[1], l[3] - l[2], l[5] - l[4], 1.0 - l[5], l[1] - l[0], l[4] - l[3] };
        for (size_t b = 0; b < 7; ++b)
            powers[b] += 0.5 * tone.amplitude * tone.amplitude * std::norm (band[b]);
    }
    return powers;
}

/** Share deviation in dB of each band, as the meter defines it. */
Shares deviationsDb (const Shares& powers, const Shares& expected)
{
    // Both vectors are normalised to their own sums, so only relative shares matter.
    double sumP = 0.0, sumX = 0.0;
    for (size_t b = 0; b < 7; ++b)
    {
        sumP += powers[b];
        sumX += expected[b];
    }
    Shares d {};
    for (size_t b = 0; b < 7; ++b)
        d[b] = 10.0 * std::log10 ((powers[b] / sumP) / (expected[b] / sumX));
    return d;
}

// At 48 kHz these five sines put band energies within about 1 dB of the "Balanced" shares (a
// non-negative least-squares fit: the leaky one-pole split cannot match them exactly).
const std::vector<Tone> balancedTones { { 20.0, 0.0475 }, { 180.0, 0.137 }, { 200.0, 0.0762 }, { 2400.0, 0.1026 }, { 21000.0, 0.0156 } };

// Needs the same fs as the meter, since the analytic responses depend on it.
std::vector<Tone> withAirRaisedTenDb (double fs)
{
    // Add energy at 21 kHz until the air band holds ten times its power.
    auto tones = balancedTones;
    // Air-band power from every tone, not only the 21 kHz one, because the low tones leak into it.
    const double airBefore = analyticBandPowers (tones, fs)[solmere::air];
    // Air power per unit squared amplitude at 21 kHz; power scales with A², so the gap divided by
    // this gives the A² to add.
    const double airPerUnit = analyticBandPowers ({ { 21000.0, 1.0 } }, fs)[solmere::air];
    // Adding 9 × airBefore of power brings the band to 10 × airBefore. The new amplitude comes
    // from summing squares, because both contributions sit at the same frequency.
    tones.back().amplitude = std::sqrt (tones.back().amplitude * tones.back().amplitude + 9.0 * airBefore / airPerUnit);
    return tones;
}

/** Stereo sines with seeded random phases, generated block by block. */
class ToneSource
{
public:
    // Seed 7 gives every source the same phases, so two sources built from the same tones render
    // identical samples. The reset test depends on that.
    ToneSource (std::vector<Tone> t, double rate) : tones (std::move (t)), fs (rate)
    {
        std::mt19937 rng (7);
        std::uniform_real_distribution<double> phase (0.0, 2.0 * pi);
        for (auto& p : phases)
            p = phase (rng);
    }

    // Keeps the phases and the sample position, so the new tones continue in the same time line
    // without a restart.
    void setTones (std::vector<Tone> t) { tones = std::move (t); }
    void render (float* left, float* right, int n)
    {
        // Phase comes from the absolute sample index, so the output does not depend on how the
        // caller splits it into blocks.
        for (int i = 0; i < n; ++i, ++position)
        {
            double l = 0.0, r = 0.0;
            for (size_t k = 0; k < tones.size(); ++k)
            {
                const double w = 2.0 * pi * tones[k].frequency * (double) position / fs;
                // Tone k uses phases 2k and 2k+1, so with 16 phases a source holds at most 8
                // tones.
                l += tones[k].amplitude * std::sin (w + phases[2 * k]);
                r += tones[k].amplitude * std::sin (w + phases[2 * k + 1]);
            }
            left[i] = (float) l;
            right[i] = (float) r;
        }
    }

private:
    std::vector<Tone> tones;
    double fs;
    // Two random phases per tone, one per channel, so the channels differ in phase but not in band
    // power.
    std::array<double, 16> phases {};
    long long position = 0;
};

/** Feeds numSamples in blocks (the last one shorter) and returns the last reading. */
BalanceResult feed (BalanceMeter& meter, ToneSource& source, long long numSamples, int blockSize, const Shares& shares)
{
    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
    // Returned as is when numSamples is zero or negative and no block is processed.
    BalanceResult reading = meter.getLastReading();
    for (long long done = 0; done < numSamples; done += blockSize)
    {
        // Only the final block can be shorter, for example 274 samples when 143483 samples go in
        // blocks of 517.
        const int n = (int) std::min<long long> (blockSize, numSamples - done);
        source.render (left.data(), right.data(), n);
        // The channel pointers are rebuilt for each block, and each call to process gets the
        // current shares.
        const float* channels[] = { left.data(), right.data() };
        reading = meter.process (channels, 2, n, shares);
    }
    return reading;
}

// Sends the same buffer as both channels; used to feed silence or a near-silent DC level.
BalanceResult feedConstant (BalanceMeter& meter, float value, int numSamples, const Shares& shares)
{
    std::vector<float> data ((size_t) numSamples, value);
    const float* channels[] = { data.data(), data.data() };
    return meter.process (channels, 2, numSamples, shares);
}

// The state the tests expect after a rejection, a reset or a clear: nothing available and no
// focus.
void expectCleared (const BalanceResult& r)
{
    EXPECT_EQ (r.score, 0.0f);
    EXPECT_EQ (r.evidenceProgress, 0.0f);
    EXPECT_FALSE (r.available);
    EXPECT_EQ (r.focusBand, -1);
    EXPECT_EQ (BalanceMeter::focusHint (r), 0);
}

constexpr double fs48 = 48000.0;

TEST (BalanceMeter, BandPowersMatchingTheSharesScoreOneOnceThreeSecondsAreHeard)
{
    const auto balanced = sharesOf (0);
    for (double d : deviationsDb (analyticBandPowers (balancedTones, fs48), balanced))
        ASSERT_LT (std::abs (d), 1.1); // the fixture really matches within every tolerance

    BalanceMeter meter;
    meter.prepare (fs48);
    ToneSource source (balancedTones, fs48);

    // Odd blocks: the evidence must still reach exactly 3 s at the 144000th sample.
    auto reading = feed (meter, source, 144000 - 517, 517, balanced);
    EXPECT_FALSE (reading.available);
    EXPECT_NEAR (reading.evidenceProgress, (144000.0 - 517.0) / 144000.0, 1.0e-5);

    // This one block brings the total to exactly 144000 samples.
    reading = feed (meter, source, 517, 517, balanced);
    EXPECT_TRUE (reading.available);
    EXPECT_EQ (reading.evidenceProgress, 1.0f);
    // The score is exactly 1 even though the fixture deviates by up to about 1 dB, so deviations
    // inside tolerance cost nothing.
    EXPECT_EQ (reading.score, 1.0f);
    EXPECT_EQ (reading.focusBand, -1);
    EXPECT_EQ (BalanceMeter::focusHint (reading), 0);
}

TEST (BalanceMeter, AirRaisedTenDbIsTheFocusWithItsShareDeviation)
{
    const auto balanced = sharesOf (0);
    const auto raised = withAirRaisedTenDb (fs48);
    const auto expected = deviationsDb (analyticBandPowers (raised, fs48), balanced);

    BalanceMeter meter;
    meter.prepare (fs48);
    ToneSource source (balancedTones, fs48);
    // 3 s in blocks of 1024 ends with a 640-sample block.
    ASSERT_EQ (feed (meter, source, 3 * 48000, 1024, balanced).score, 1.0f);

    source.setTones (raised);
    const auto reading = feed (meter, source, 12 * 48000, 1024, balanced); // six smoothing time constants

    EXPECT_EQ (reading.focusBand, (int) solmere::air);
    EXPECT_EQ (BalanceMeter::focusHint (reading), 5);
    EXPECT_NEAR (reading.focusDeviationDb, expected[solmere::air], 0.1);
    // Well under 10 dB, because the raised air power also grows the total it is divided by.
    EXPECT_NEAR (reading.focusDeviationDb, 9.1, 0.3);
    EXPECT_LT (reading.score, 1.0f);
    EXPECT_GT (reading.score, 0.0f);
}

TEST (BalanceMeter, ShortSilenceKeepsTheReadingHalfASecondClearsIt)
{
    struct Case { double fs; int block; float level; };
    const Case cases[] = {
        { 48000.0, 4800, 0.0f },
        { 48000.0, 2400, 0.0f },     // 0.05 s blocks only add up to 0.5 s within rounding
        { 44100.0, 441, 0.0f },
        { 96000.0, 9600, 0.0008f },  // below 0.001 RMS counts as silence too
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.fs << " Hz, blocks of " << c.block << ", level " << c.level);
        const auto balanced = sharesOf (0);
        BalanceMeter meter;
        meter.prepare (c.fs);
        ToneSource source (balancedTones, c.fs);
        // 3.2 s passes the 3 s evidence mark for every case.
        const auto before = feed (meter, source, (long long) (3.2 * c.fs), c.block, balanced);
        ASSERT_TRUE (before.available);

        // For 48 kHz with 4800-sample blocks this is 4 blocks, and for 44.1 kHz with 441 it is 40.
        // The reading must stay frozen through all of them.
        const int blocksIn04 = (int) std::lround (0.4 * c.fs / c.block);
        for (int i = 0; i < blocksIn04; ++i)
        {
            const auto r = feedConstant (meter, c.level, c.block, balanced);
            EXPECT_EQ (r.score, before.score);
            EXPECT_EQ (r.evidenceProgress, before.evidenceProgress);
            EXPECT_TRUE (r.available);
            EXPECT_EQ (r.focusBand, before.focusBand);
        }

        // The remaining 0.1 s, one block of 4800 at 48 kHz, takes the silence to 0.5 s and clears
        // the reading.
        const int blocksTo05 = (int) std::lround (0.1 * c.fs / c.block);
        BalanceResult r;
        for (int i = 0; i < blocksTo05; ++i)
            r = feedConstant (meter, c.level, c.block, balanced);
        expectCleared (r);

        // Evidence counts again from nothing.
        r = feed (meter, source, c.block, c.block, balanced);
        // For example 4800 / 48000 / 3, about 0.0333 after one block.
        EXPECT_NEAR (r.evidenceProgress, c.block / c.fs / 3.0, 1.0e-6);
        EXPECT_FALSE (r.available);
    }
}

TEST (BalanceMeter, NonFiniteSampleResetsAndTheMeterRecovers)
{
    struct Case { float bad; int channel; };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = { { std::numeric_limits<float>::quiet_NaN(), 0 }, { std::numeric_limits<float>::quiet_NaN(), 1 },
                           { inf, 0 }, { -inf, 1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.bad << " on channel " << c.channel);
        const auto balanced = sharesOf (0);
        BalanceMeter meter;
        meter.prepare (fs48);
        ToneSource source (balancedTones, fs48);
        // Blocks of 480 are 0.01 s at 48 kHz, which the evidence checks below rely on.
        ASSERT_TRUE (feed (meter, source, 3 * 48000, 480, balanced).available);

        std::vector<float> left (480, 0.1f), right (480, 0.1f);
        (c.channel == 0 ? left : right)[100] = c.bad;
        const float* channels[] = { left.data(), right.data() };
        expectCleared (meter.process (channels, 2, 480, balanced));

        auto r = feed (meter, source, 480, 480, balanced);
        // Evidence restarts with this block alone: 480 samples is 0.01 s of the 3 s needed.
        EXPECT_NEAR (r.evidenceProgress, 0.01 / 3.0, 1.0e-6);
        r = feed (meter, source, 3 * 48000, 480, balanced);
        EXPECT_TRUE (r.available);
        EXPECT_EQ (r.score, 1.0f); // no poisoned filter or power state
    }
}

TEST (BalanceMeter, NewExpectedSharesRestartTheEvidenceButRescaledOnesDoNot)
{
    const auto balanced = sharesOf (0);
    BalanceMeter meter;
    meter.prepare (fs48);
    ToneSource source (balancedTones, fs48);
    ASSERT_TRUE (feed (meter, source, 3 * 48000, 480, balanced).available);

    Shares doubled = balanced;
    for (auto& s : doubled)
        s *= 2.0; // same target once normalised
    // A uniform scale leaves the normalised target unchanged, so evidence and availability carry
    // on.
    EXPECT_TRUE (feed (meter, source, 480, 480, doubled).available);

    // A profile with different normalised shares discards the evidence, so only this block counts.
    auto r = feed (meter, source, 480, 480, sharesOf (4)); // "Warm"
    EXPECT_FALSE (r.available);
    EXPECT_NEAR (r.evidenceProgress, 0.01 / 3.0, 1.0e-6);
    // Together with the first block this makes exactly 3 s on the new shares.
    EXPECT_TRUE (feed (meter, source, 3 * 48000 - 480, 480, sharesOf (4)).available);
}

TEST (BalanceMeter, AcceptedAndRejectedInput)
{
    std::vector<float> tone (4800);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.0011f * std::sqrt (2.0f) * (float) std::sin (2.0 * pi * 1000.0 * (double) i / fs48); // RMS just above silence
    std::vector<float> nans (tone.size(), std::numeric_limits<float>::quiet_NaN());
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();

    struct Case { const char* name; std::vector<const float*> pointers; int numChannels, numSamples; double presenceShare; bool accepted; };
    // The cases show that only the first numChannels pointers are read, capped at two: mono never
    // touches the null second pointer, and a third NaN channel is ignored.
    const Case cases[] = {
        { "mono, second pointer null", { tone.data(), nullptr }, 1, 4800, 0.055, true },
        { "third channel never analysed", { tone.data(), tone.data(), nans.data() }, 3, 4800, 0.055, true },
        { "stereo with a null second channel", { tone.data(), nullptr }, 2, 4800, 0.055, false },
        { "null first channel", { nullptr, tone.data() }, 2, 4800, 0.055, false },
        { "null channel array", {}, 2, 4800, 0.055, false },
        { "no channels", { tone.data() }, 0, 4800, 0.055, false },
        { "no samples", { tone.data(), tone.data() }, 2, 0, 0.055, false },
        { "zero share", { tone.data(), tone.data() }, 2, 4800, 0.0, false },
        { "negative share", { tone.data(), tone.data() }, 2, 4800, -0.1, false },
        { "NaN share", { tone.data(), tone.data() }, 2, 4800, nan, false },
        { "infinite share", { tone.data(), tone.data() }, 2, 4800, inf, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BalanceMeter meter;
        meter.prepare (fs48);
        const float* channels[] = { tone.data(), tone.data() };
        // Primes 0.1 s of evidence, so a rejected call shows up as a clear rather than as no
        // change.
        ASSERT_GT (meter.process (channels, 2, 4800, sharesOf (0)).evidenceProgress, 0.0f);

        auto shares = sharesOf (0);
        shares[solmere::presence] = c.presenceShare;
        // An empty pointer list becomes a null channel array.
        const auto r = meter.process (c.pointers.empty() ? nullptr : c.pointers.data(), c.numChannels, c.numSamples, shares);
        if (c.accepted)
            EXPECT_NEAR (r.evidenceProgress, 0.2 / 3.0, 1.0e-6);
        else
            expectCleared (r);
    }
}

TEST (BalanceMeter, PrepareFallsBackTo44100AndResetKeepsTheDesign)
{
    // Zero, negative, NaN and infinite rates all fall back to 44100.
    for (double rate : { 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        BalanceMeter meter;
        meter.prepare (rate);
        EXPECT_EQ (meter.getSampleRate(), 44100.0) << rate;
    }

    // A reset meter must read exactly like a freshly prepared one.
    const auto balanced = sharesOf (0);
    const auto raised = withAirRaisedTenDb (96000.0);
    BalanceMeter used, fresh;
    used.prepare (96000.0);
    fresh.prepare (96000.0);
    ToneSource warmUp (balancedTones, 96000.0);
    // Warms up on different shares so that leftover state would show in the comparison.
    feed (used, warmUp, 96000, 960, sharesOf (4));
    used.reset();
    expectCleared (used.getLastReading());
    // reset keeps the prepared rate and the filter design, and clears only the readings.
    EXPECT_EQ (used.getSampleRate(), 96000.0);

    // a and b share the seed, so both meters get the same samples, and exact equality is the
    // expected result.
    ToneSource a (raised, 96000.0), b (raised, 96000.0);
    const auto fromUsed = feed (used, a, 4 * 96000, 960, balanced);
    const auto fromFresh = feed (fresh, b, 4 * 96000, 960, balanced);
    EXPECT_EQ (fromUsed.score, fromFresh.score);
    EXPECT_EQ (fromUsed.focusBand, fromFresh.focusBand);
    EXPECT_EQ (fromUsed.focusDeviationDb, fromFresh.focusDeviationDb);
}

TEST (BalanceMeter, AnalyseSharesFocusTiesScoreAndInvalidInput)
{
    const Shares equal { 1, 1, 1, 1, 1, 1, 1 };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case { const char* name; Shares powers; Shares expected; int focus; int hint; double score; };
    // Score -1 in a case means it is not checked. In the hint column, an excess in band b reads as
    // b+1 and a shortfall as -(b+1).
    const Case cases[] = {
        { "all on target", equal, equal, -1, 0, 1.0 },
        { "equal excess in body and clarity: lower band", { 1, 4, 4, 1, 1, 1, 1 }, equal, 1, 2, -1 },
        { "equal shortfall in weight and body: lower band", { 0.1, 0.1, 1, 1, 1, 1, 1 }, equal, 0, -1, -1 },
        { "a strictly larger later excess wins", { 1, 4, 4.01, 1, 1, 1, 1 }, equal, 2, 3, -1 },
        { "equal excess in presence and punch: punch, whose tolerance is tighter", { 1, 1, 1, 4, 1, 4, 1 }, equal, 5, 6, -1 },
        // air: d = 10 log10(7 * 10 / 16) = 6.41 dB, excess 3.41; the others -3.59 dB, excess 1.59 / 1.09
        { "worked score", { 1, 1, 1, 1, 10, 1, 1 }, equal, 4, 5, 0.7867081 },
        { "negative power", { 1, 1, -1, 1, 1, 1, 1 }, equal, -1, 0, 0.0 },
        { "NaN power", { 1, nan, 1, 1, 1, 1, 1 }, equal, -1, 0, 0.0 },
        { "no power", { 0, 0, 0, 0, 0, 0, 0 }, equal, -1, 0, 0.0 },
        { "zero expected share", equal, { 1, 1, 1, 0, 1, 1, 1 }, -1, 0, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto r = BalanceMeter::analyseShares (c.powers, c.expected);
        EXPECT_EQ (r.focusBand, c.focus);
        EXPECT_EQ (BalanceMeter::focusHint (r), c.hint);
        // Score is always checked for range, even when no exact value is given.
        if (c.score >= 0.0)
        {
            EXPECT_NEAR (r.score, c.score, 1.0e-6);
        }
        EXPECT_GE (r.score, 0.0f);
        EXPECT_LE (r.score, 1.0f);
    }

    // A huge excess floors the score at 0.
    EXPECT_EQ (BalanceMeter::analyseShares ({ 1, 0, 0, 0, 0, 0, 0 }, equal).score, 0.0f);

    BalanceResult exact;
    exact.focusBand = 6;
    EXPECT_EQ (BalanceMeter::focusHint (exact), 7); // a deviation of exactly 0 reads as "too much"
}
} // namespace
