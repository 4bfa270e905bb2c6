#include "master/correction/ReferenceCapture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace solmere::master;

namespace
{
using namespace solmere;

// Analysis shares sum to just under 1; the capture must normalise them.
const BandValues trackShares { 0.30f, 0.20f, 0.12f, 0.08f, 0.05f, 0.15f, 0.09f }; // sum 0.99

/** Feeds seconds of equal blocks; returns the 1-based block that completed the capture, or 0. */
int feed (ReferenceCapture& capture, double seconds, int blockSize, double fs, const BandValues& shares = trackShares, float rms = 0.1f)
{
    const int blocks = (int) std::ceil (seconds * fs / blockSize - 1.0e-9);
    for (int i = 1; i <= blocks; ++i)
        if (capture.addBlock (shares, rms, blockSize, fs))
            return i;
    return 0;
}

TEST (ReferenceCapture, SilenceBetweenTwoHalvesDoesNotCount)
{
    struct Case { int block; double fs; };
    for (const auto& c : { Case { 6000, 48000.0 }, Case { 4800, 48000.0 }, Case { 441, 44100.0 }, Case { 1000, 96000.0 } })
    {
        SCOPED_TRACE (testing::Message() << c.block << " samples at " << c.fs);
        ReferenceCapture capture;
        capture.start();
        ASSERT_EQ (feed (capture, 4.0, c.block, c.fs), 0);
        EXPECT_NEAR (capture.getProgress(), 0.5f, 1.0e-6f);
        EXPECT_TRUE (capture.isActive());

        // The 2 s of silence are not usable: the processor does not feed them, nothing moves.
        EXPECT_NEAR (capture.getProgress(), 0.5f, 1.0e-6f);

        const int blocksIn4 = (int) std::lround (4.0 * c.fs / c.block);
        EXPECT_EQ (feed (capture, 4.0, c.block, c.fs), blocksIn4); // completes on the last block, not before
        EXPECT_FALSE (capture.isActive());
        EXPECT_EQ (capture.getProgress(), 1.0f);
    }
}

TEST (ReferenceCapture, SharesAreLoudnessWeightedAndNormalised)
{
    const BandValues other { 0.10f, 0.10f, 0.30f, 0.20f, 0.10f, 0.05f, 0.10f }; // sum 0.95
    ReferenceCapture capture;
    capture.start();
    feed (capture, 4.0, 6000, 48000.0, trackShares, 0.2f);
    ASSERT_EQ (feed (capture, 4.0, 6000, 48000.0, other, 0.02f), 32);

    // Means weighted 100 : 1, then divided by their sum.
    BandValues expected {};
    float sum = 0.0f;
    for (size_t b = 0; b < 7; ++b)
    {
        expected[b] = (100.0f * trackShares[b] + other[b]) / 101.0f;
        sum += expected[b];
    }
    float total = 0.0f;
    for (size_t b = 0; b < 7; ++b)
    {
        EXPECT_NEAR (capture.getShares()[b], expected[b] / sum, 1.0e-6f) << b;
        total += capture.getShares()[b];
    }
    EXPECT_NEAR (total, 1.0f, 1.0e-6f);
}

TEST (ReferenceCapture, StartClearAndResetCommands)
{
    ReferenceCapture capture;
    EXPECT_FALSE (capture.isActive());
    EXPECT_EQ (feed (capture, 10.0, 6000, 48000.0), 0); // no capture running: nothing happens
    EXPECT_EQ (capture.getProgress(), 0.0f);
    EXPECT_EQ (capture.getShares(), masterProfiles[0].shares);

    capture.start();
    feed (capture, 3.0, 6000, 48000.0);
    capture.start(); // a new start restarts the count
    EXPECT_EQ (capture.getProgress(), 0.0f);
    EXPECT_EQ (feed (capture, 8.0, 6000, 48000.0), 64);

    capture.start();
    feed (capture, 3.0, 6000, 48000.0);
    capture.clear();
    EXPECT_FALSE (capture.isActive());
    EXPECT_EQ (capture.getProgress(), 0.0f);
    EXPECT_EQ (feed (capture, 10.0, 6000, 48000.0), 0);

    capture.start();
    feed (capture, 3.0, 6000, 48000.0);
    capture.reset(); // prepareToPlay
    EXPECT_FALSE (capture.isActive());
    EXPECT_EQ (capture.getProgress(), 0.0f);
    capture.start();
    EXPECT_EQ (feed (capture, 8.0, 6000, 48000.0), 64);

    // Once complete, further blocks change nothing.
    const auto shares = capture.getShares();
    EXPECT_EQ (feed (capture, 8.0, 6000, 48000.0, BandValues { 1, 0, 0, 0, 0, 0, 0 }), 0);
    EXPECT_EQ (capture.getShares(), shares);
    EXPECT_EQ (capture.getProgress(), 1.0f);
}

TEST (ReferenceCapture, DegenerateShares)
{
    // All-zero shares (the floor of 1e-6 on the sum) give zeros, not NaN.
    ReferenceCapture capture;
    capture.start();
    ASSERT_EQ (feed (capture, 8.0, 48000, 48000.0, BandValues {}), 8);
    for (float s : capture.getShares())
        EXPECT_EQ (s, 0.0f);

    // A zero-length block counts as one sample; a rate of 0 counts as 1 Hz.
    capture.start();
    EXPECT_FALSE (capture.addBlock (trackShares, 0.1f, 0, 48000.0));
    EXPECT_NEAR (capture.getProgress(), 0.125f / 48000.0f, 1.0e-9f);
    EXPECT_FALSE (capture.addBlock (trackShares, 0.1f, 7, 0.0));
    EXPECT_TRUE (capture.addBlock (trackShares, 0.1f, 1, 0.5));
}
} // namespace
