/*
 * Tests TonalEq's per-block control path and its processing. prepareBands must smooth each band's
 * amount, glide gain, Q and frequency across blocks, and clamp out-of-range norms in the caller's
 * array. Processing must equal a plain per-sample cascade for one to three channels and any block
 * size. After a block with non-finite input, only the poisoned channel's state may restart, and
 * coefficients must depend on the present settings alone, not on earlier rates or values. Every
 * test prepares an EQ before calling prepareBands, prepareCuts or process.
 */
#include "TonalEqTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace solmere;
using namespace tonal_eq_test;

namespace
{
// The plain per-sample recursion through the sections in processing order.
void referenceCascade (const TonalEq& eq, float (&z)[TonalEq::numSections][2], float* data, int n)
{
    // Both cuts wrap the seven bands: the low cut first, the high cut last.
    const int order[] { TonalEq::lowCutSection, weight, body, clarity, presence, air, punch, definition, TonalEq::highCutSection };
    for (int i = 0; i < n; ++i)
    {
        float x = data[i];
        for (int s : order)
        {
            const auto& c = eq.getCoefficients (s);
            // Transposed direct form II: the output is b0 x plus the first state, then both states
            // advance from x and y.
            const float y = c.b0 * x + z[s][0];
            z[s][0] = c.b1 * x - c.a1 * y + z[s][1];
            z[s][1] = c.b2 * x - c.a2 * y;
            x = y;
        }
        data[i] = x;
    }
}
} // namespace

TEST (TonalEq, AmountSmoothingMovesEighteenPercentPerBlock)
{
    const double fs = 48000.0;
    // 480 samples is 10 ms at 48 kHz, and rampLength is 80 ms, so each block covers an eighth of
    // the glide.
    const int n = 480, rampLength = 3840; // 80 ms
    TonalEq eq;
    eq.prepare (fs, neutral, 0.0f, 0.0f);

    auto amounts = neutral;
    amounts[clarity] = 1.0f;
    double smoothed = 0.5, gain = 0.0;
    for (int block = 1; block <= 6; ++block)
    {
        auto norms = neutral;
        eq.prepareBands (amounts, norms, n);
        // Each block the ramp restarts from where it is towards the new target, over the full 80 ms.
        smoothed += (1.0 - smoothed) * 0.18;
        // Gain covers n / rampLength (1/8) of the gap to the new target. At block 1 the target is
        // (0.59 - 0.5) * 18 = 1.62 dB, so the gain becomes 0.2025 dB.
        gain += ((smoothed - 0.5) * 18.0 - gain) * n / rampLength;
        EXPECT_NEAR (eq.getSmoothedAmount (clarity), smoothed, 1.0e-6) << "block " << block;
        EXPECT_NEAR (eq.getCurrentGainDb (clarity), gain, 1.0e-4) << "block " << block;
        if (block == 1)
        {
            EXPECT_NEAR (eq.getSmoothedAmount (clarity), 0.59f, 1.0e-6f);
        }
    }
}

TEST (TonalEq, ABandSmoothedBackToFlatBecomesTheIdentity)
{
    // In single precision the 18 % step would stall a few units of the last place short of 0.5, leaving
    // a section a millionth of a decibel off flat that never drops out of the cascade. A target that is
    // not flat is approached as it always was.
    struct Case { float from, to; bool identityAtRest; };
    // Flat targets reached from below, above and between must end exactly flat; targets 0.00005
    // off flat must keep a live section.
    const Case cases[] { { 0.0f, 0.5f, true }, { 1.0f, 0.5f, true }, { 0.37f, 0.5f, true }, { 0.5f, 0.50005f, false },
                         { 0.7f, 0.50005f, false }, { 0.3f, 0.49995f, false } };
    for (int band = 0; band < numBands; ++band)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (bandKey (band)) + " from " + juce::String (c.from) + " to " + juce::String (c.to, 5));
            auto start = neutral, target = neutral;
            start[(size_t) band] = c.from;
            target[(size_t) band] = c.to;
            TonalEq eq;
            eq.prepare (48000.0, start, 0.0f, 0.0f);
            settle (eq, start, neutral);

            // Fifty blocks bring the amount within 1e-4 of its target from anywhere; the gain then
            // glides for 80 ms (7.5 blocks).
            for (int block = 0; block < 58; ++block)
            {
                auto norms = neutral;
                eq.prepareBands (target, norms, 512);
            }
            EXPECT_EQ (eq.getCoefficients (band).isIdentity(), c.identityAtRest);
            if (c.identityAtRest)
            {
                // Exact equality: the amount snaps to 0.5 rather than stalling short of it.
                EXPECT_EQ (eq.getSmoothedAmount (band), 0.5f);
                EXPECT_EQ (eq.getCurrentGainDb (band), 0.0f);
            }
        }
    }
}

TEST (TonalEq, GainAndFrequencyGlideLinearlyOverEightyMilliseconds)
{
    for (double fs : { 44100.0, 48000.0 })
    {
        SCOPED_TRACE (fs);
        // 441 samples at 44.1 kHz and 480 at 48 kHz are both 10 ms.
        const int n = (int) (fs / 100.0); // 10 ms, so the 80 ms glide takes eight blocks
        auto amounts = neutral;
        amounts[presence] = 1.0f;
        TonalEq eq;
        eq.prepare (fs, amounts, 0.0f, 0.0f); // the smoothed amount starts there; the gain ramp at 0 dB

        auto norms = neutral;
        norms[presence] = 1.0f;
        // The glide starts from the band's start frequency and ends at 7000 Hz, presence at norm
        // 1.
        const double from = bands[presence].startFrequencyHz, to = 7000.0;
        for (int block = 1; block <= 10; ++block)
        {
            // A copy, since prepareBands writes clamped norms back into its argument.
            auto held = norms;
            eq.prepareBands (amounts, held, n);
            // Progress reaches 1 at block 8 and holds there through block 10.
            const double progress = std::min (1.0, block / 8.0);
            EXPECT_NEAR (eq.getCurrentGainDb (presence), 9.0 * progress, 1.0e-4) << "block " << block;
            // Q is tied to the gain by 0.76 + 0.2 |gain dB|, so it glides linearly too.
            EXPECT_NEAR (eq.getCurrentQ (presence), 0.76 + 0.2 * 9.0 * progress, 1.0e-4);
            EXPECT_NEAR (eq.getCurrentFrequencyHz (presence), from + (to - from) * progress, 0.05) << "block " << block;
        }
    }
}

TEST (TonalEq, FrequencyNormsAreClampedInPlace)
{
    TonalEq eq;
    eq.prepare (48000.0, neutral, 0.0f, 0.0f);
    // -0.5 clamps to 0, 1.5 to 1, and NaN to 0.
    BandValues norms { -0.5f, 1.5f, std::numeric_limits<float>::quiet_NaN(), 0.25f, 1.0f, 0.0f, 0.75f };
    for (int i = 0; i < 20; ++i)
    {
        auto held = norms;
        eq.prepareBands (neutral, held, 512);
        if (i == 0)
        {
            EXPECT_EQ (held, (BandValues { 0.0f, 1.0f, 0.0f, 0.25f, 1.0f, 0.0f, 0.75f }));
        }
    }
    // Weight at norm 0 gives 30 Hz. Body clamped to 1 and clarity with NaN taken as 0 both give
    // 500 Hz.
    EXPECT_FLOAT_EQ (eq.getCurrentFrequencyHz (weight), 30.0f);
    EXPECT_FLOAT_EQ (eq.getCurrentFrequencyHz (body), 500.0f);
    EXPECT_FLOAT_EQ (eq.getCurrentFrequencyHz (clarity), 500.0f);
}

TEST (TonalEq, LargestCurrentGainIsNeverBelowZero)
{
    struct Case { BandValues amounts; float expectedDb; };
    // The result is the largest band gain, floored at 0: all-cut settings give 0, an amount of
    // 0.75 gives +4.5 dB, and 1 gives +9 dB.
    const Case cases[] {
        { neutral, 0.0f },
        { { 0.5f, 0.25f, 0.5f, 0.0f, 0.5f, 0.5f, 0.5f }, 0.0f },
        { { 0.5f, 0.5f, 0.75f, 0.5f, 0.5f, 0.6f, 0.5f }, 4.5f },
        { { 1.0f, 0.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.9f }, 9.0f },
    };
    for (const auto& c : cases)
    {
        TonalEq eq;
        eq.prepare (48000.0, c.amounts, 0.0f, 0.0f);
        settle (eq, c.amounts, neutral);
        EXPECT_NEAR (eq.maxCurrentGainDb(), c.expectedDb, 1.0e-4);
    }
}

TEST (TonalEq, CascadeEqualsThePlainRecursionForAnyLayoutAndBlockSize)
{
    // Sizes mix single samples, small odd sizes, powers of two and sizes just past them.
    const int blockSizes[] { 1, 2, 3, 5, 8, 9, 10, 17, 64, 513, 4096, 7 };
    for (int numChannels : { 1, 2, 3 })
    {
        SCOPED_TRACE (numChannels);
        TonalEq eq;
        eq.prepare (44100.0, neutral, 0.0f, 0.0f);
        float reference[2][TonalEq::numSections][2] {};
        int block = 0;

        for (int n : blockSizes)
        {
            // Settings change between blocks: sections appear and glide; from block 8 clarity is back at
            // exactly 0 dB (an identity section whose state is not yet zero).
            BandValues amounts { 0.8f, 0.3f, 0.5f, 0.65f, 0.4f, 0.9f, 0.2f };
            // Blocks 0-2 are neutral, block 3 uses these amounts, blocks 4-7 push clarity to 0.95,
            // and from block 8 clarity's smoothed amount is forced to 0.5.
            if (block < 3)
                amounts = neutral;
            if (block >= 8)
                eq.setSmoothedAmount (clarity, 0.5f);
            else if (block > 3)
                amounts[clarity] = 0.95f;
            auto norms = neutral;
            // Each block moves one band's norm, cycling through the bands.
            norms[(size_t) (block % numBands)] = 0.1f * (float) block;
            // From block 8, 4000 samples exceeds the 80 ms glide at 44.1 kHz (3528 samples), so
            // each glide completes within the block.
            const int advance = block >= 8 ? 4000 : 1000;
            eq.prepareBands (amounts, norms, advance);
            // The low cut comes in at block 2 and the high cut at block 5, so each section appears
            // mid-stream.
            eq.prepareCuts (block < 2 ? 0.0f : 0.6f, block < 5 ? 0.0f : 0.4f, advance);
            if (block >= 8)
            {
                ASSERT_TRUE (eq.getCoefficients (clarity).isIdentity());
            }

            std::vector<std::vector<float>> audio, expected;
            std::vector<float*> channels;
            for (int ch = 0; ch < numChannels; ++ch)
            {
                audio.push_back (noise (n, (unsigned) (100 * block + ch)));
                expected.push_back (audio.back());
                // The reference runs before process, with the coefficients just prepared for this
                // block.
                referenceCascade (eq, reference[std::min (ch, 1)], expected.back().data(), n);
            }
            for (auto& a : audio)
                channels.push_back (a.data());
            eq.process (channels.data(), numChannels, n);

            for (int ch = 0; ch < numChannels; ++ch)
                for (int i = 0; i < n; ++i)
                    ASSERT_NEAR (audio[(size_t) ch][(size_t) i], expected[(size_t) ch][(size_t) i], 1.0e-6f)
                        << "block " << block << " channel " << ch << " sample " << i;
            ++block;
        }
    }
}

TEST (TonalEq, NonFiniteInputLeavesNoTraceAfterTheBlock)
{
    const BandValues amounts { 0.8f, 0.3f, 0.6f, 0.7f, 0.35f, 0.9f, 0.2f };
    const float inf = std::numeric_limits<float>::infinity();
    // NaN, both infinities, and a finite value large enough to overflow inside the recursion.
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), inf, -inf, 3.0e38f })
    {
        SCOPED_TRACE (bad);
        // eq gets the bad samples, clean never does, and restarted runs only the left signal, with
        // its state cleared at block 2.
        TonalEq eq, clean, restarted;
        for (auto* e : { &eq, &clean, &restarted })
        {
            e->prepare (48000.0, amounts, 0.5f, 0.5f);
            settle (*e, amounts, neutral, 0.5f, 0.5f);
        }

        for (int block = 0; block < 4; ++block)
        {
            const int n = 256;
            auto left = noise (n, (unsigned) block), right = noise (n, (unsigned) block + 50);
            auto cleanLeft = left, cleanRight = right, restartedLeft = left;
            // Two consecutive bad samples, in block 1 only.
            if (block == 1)
                left[100] = left[101] = bad;
            if (block == 2)
                restarted.clearState();
            float* channels[] { left.data(), right.data() };
            float* cleanChannels[] { cleanLeft.data(), cleanRight.data() };
            float* restartedChannels[] { restartedLeft.data() };
            eq.process (channels, 2, n);
            clean.process (cleanChannels, 2, n);
            restarted.process (restartedChannels, 1, n);

            // Block 1's own output, which the bad samples reach, is not checked.
            if (block < 2)
                continue;
            // The poisoned left state starts again from zero; the right channel never saw the bad samples.
            for (int i = 0; i < n; ++i)
            {
                ASSERT_TRUE (std::isfinite (left[(size_t) i]));
                ASSERT_NEAR (left[(size_t) i], restartedLeft[(size_t) i], 1.0e-6f);
                ASSERT_NEAR (right[(size_t) i], cleanRight[(size_t) i], 1.0e-6f);
            }
        }
    }
}

// Sections are redesigned only when what they are designed from moved. An EQ that ran at one rate
// and was prepared again at another, or whose settings came back to earlier values, must hold
// exactly the coefficients of an EQ that only ever saw the present settings.
TEST (TonalEq, CoefficientsAreThoseOfThePresentSettingsWhateverCameBefore)
{
    auto amounts = neutral;
    amounts[weight] = 0.8f;
    amounts[presence] = 0.2f;
    auto norms = neutral;
    norms[body] = 0.9f;

    // This local settle prepares at the given rate, then runs 200 blocks of 512 with fixed bands
    // and cuts so every glide completes.
    auto settle = [&] (TonalEq& eq, double fs, const BandValues& a, const BandValues& f, float lowCut, float highCut)
    {
        eq.prepare (fs, a, lowCut, highCut);
        for (int block = 0; block < 200; ++block)
        {
            auto held = f;
            eq.prepareBands (a, held, 512);
            eq.prepareCuts (lowCut, highCut, 512);
        }
    };

    auto other = amounts;
    other[presence] = 0.9f;
    auto otherNorms = norms;
    otherNorms[body] = 0.1f;

    TonalEq fresh;
    // The reference EQ only ever saw 96 kHz and these settings.
    settle (fresh, 96000.0, amounts, norms, 0.3f, 0.4f);

    struct Path { const char* name; bool viaOtherRate, viaOtherSettings; };
    const Path paths[] { { "the same settings at another rate first", true, false },
                         { "other settings and a cut off first", false, true },
                         { "both", true, true } };
    for (const auto& path : paths)
    {
        SCOPED_TRACE (path.name);
        TonalEq travelled;
        if (path.viaOtherRate)
            settle (travelled, 44100.0, amounts, norms, 0.3f, 0.4f);
        if (path.viaOtherSettings)
            settle (travelled, 96000.0, other, otherNorms, 0.6f, 0.0f);
        settle (travelled, 96000.0, amounts, norms, 0.3f, 0.4f);
        for (int s = 0; s < TonalEq::numSections; ++s)
        {
            const auto& a = travelled.getCoefficients (s);
            const auto& b = fresh.getCoefficients (s);
            SCOPED_TRACE ("section " + std::to_string (s));
            // Exact equality: any coefficient that was not redesigned from the present settings
            // would differ in some bit.
            EXPECT_EQ (a.b0, b.b0);
            EXPECT_EQ (a.b1, b.b1);
            EXPECT_EQ (a.b2, b.b2);
            EXPECT_EQ (a.a1, b.a1);
            EXPECT_EQ (a.a2, b.a2);
        }
    }
}
