#include "ProcessorHarness.h"

#include "eq/BlockAnalysis.h"

#include <algorithm>
#include <complex>

namespace solmere::eq::test
{
namespace
{
// Steady-state response of the one-pole y += (x - y) a at angular frequency w.
std::complex<double> onePole (double cornerHz, double w, double rate)
{
    const double a = 1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * cornerHz / rate);
    return a / (1.0 - (1.0 - a) * std::exp (std::complex<double> (0.0, -w)));
}

const BlockFeatures& analyseFor (BlockAnalysis& analysis, const Signal& signal, double seconds, double rate, int block = 1024)
{
    const int channels = (int) signal.size();
    const int total = (int) (seconds * rate);
    const BlockFeatures* last = nullptr;
    for (int start = 0; start + block <= total; start += block)
    {
        const float* pointers[2] { signal[0].data() + start, signal[(size_t) channels - 1].data() + start };
        last = &analysis.analyse (pointers, channels, block);
    }
    return *last;
}
} // namespace

TEST (EqBlockAnalysis, SharesFollowTheAnalyticSplitResponse)
{
    // A steady sine's band shares are the band responses' energies: differences of one-poles.
    for (double frequency : { 80.0, 700.0, 2200.0, 9000.0 })
    {
        SCOPED_TRACE (frequency);
        const double rate = 48000.0;
        BlockAnalysis analysis;
        analysis.prepare (rate);
        const auto x = sine (frequency, rate, 96000, 0.4f);
        const auto& f = analyseFor (analysis, { x }, 2.0, rate, 4800); // 4800 samples: whole cycles of every tone

        const double w = 2.0 * juce::MathConstants<double>::pi * frequency / rate;
        const auto lp = [&] (double hz) { return onePole (hz, w, rate); };
        const std::complex<double> one (1.0, 0.0);
        const std::complex<double> band[numBands] {
            lp (100), lp (500) - lp (220), lp (1500) - lp (500), lp (7000) - lp (3000), one - lp (7000), lp (220) - lp (100), lp (3000) - lp (1500)
        };
        double total = 0.0;
        for (const auto& h : band)
            total += std::norm (h);
        for (int b = 0; b < numBands; ++b)
            EXPECT_NEAR (f.source.shares[(size_t) b], std::norm (band[b]) / total, 2.0e-3) << bandKey (b);

        EXPECT_NEAR (f.signalRms, 0.4 / std::sqrt (2.0), 1.0e-3);
        EXPECT_NEAR (f.source.crestFactor, std::sqrt (2.0), 0.01);
        EXPECT_NEAR (f.source.zeroCrossingRate, 2.0 * frequency / 44100.0, 2.0e-4); // crossings per sample at 44.1 kHz
        EXPECT_NEAR (f.source.spectralFlux, 0.0, 1.0e-3);                           // nothing changes between blocks
    }
}

TEST (EqBlockAnalysis, SharesMatchScipy)
{
    // Band energies of the one-pole differences from scipy.signal.freqz at 48 kHz, normalised to shares.
    struct Case { double frequency; BandValues shares; };
    const Case cases[] {
        { 700.0, { 0.0449f, 0.2166f, 0.5419f, 0.0353f, 0.0083f, 0.0589f, 0.0941f } },
        { 9000.0, { 0.0004f, 0.0028f, 0.0345f, 0.2992f, 0.5935f, 0.0005f, 0.0692f } },
    };
    for (const auto& c : cases)
    {
        BlockAnalysis analysis;
        analysis.prepare (48000.0);
        const auto& f = analyseFor (analysis, { sine (c.frequency, 48000.0, 96000, 0.4f) }, 2.0, 48000.0, 4800);
        for (size_t b = 0; b < (size_t) numBands; ++b)
            EXPECT_NEAR (f.source.shares[b], c.shares[b], 2.0e-3f) << c.frequency << " Hz, " << bandKey ((int) b);
    }
}

TEST (EqBlockAnalysis, SideRatioAndPeaks)
{
    const double rate = 44100.0;
    const auto x = sine (440.0, rate, 44100, 0.5f);
    std::vector<float> inverted (x.size());
    for (size_t i = 0; i < x.size(); ++i)
        inverted[i] = -x[i];
    std::vector<float> half (x.size());
    for (size_t i = 0; i < x.size(); ++i)
        half[i] = 0.5f * x[i];

    struct Case { const char* what; Signal signal; float side; };
    const Case cases[] {
        { "mono", { x }, 0.0f },
        { "identical channels", { x, x }, 0.0f },
        { "opposite polarity: capped at 2", { x, inverted }, 2.0f },
        { "one channel at half level", { x, half }, (0.25f * 0.5f) / (0.75f * 0.5f) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        BlockAnalysis analysis;
        analysis.prepare (rate);
        const auto& f = analyseFor (analysis, c.signal, 0.5, rate, 441);
        EXPECT_NEAR (f.source.stereoSideRatio, c.side, 1.0e-3f);
        EXPECT_NEAR (f.allChannelPeak, 0.5f, 1.0e-3f);
    }
}

TEST (EqBlockAnalysis, SubAndTopSharesSmoothOverFourSeconds)
{
    const double rate = 48000.0;
    BlockAnalysis analysis;
    analysis.prepare (rate);
    const auto x = sine (20.0, rate, (int) (4.0 * rate), 0.5f);
    analyseFor (analysis, { x }, 4.0, rate, 2400);

    // Raw sub share of a 20 Hz tone is |LP30|^2; after 4 s the smoother has come 1 - 1/e of the way.
    const double w = 2.0 * juce::MathConstants<double>::pi * 20.0 / rate;
    const double raw = std::norm (onePole (30.0, w, rate));
    EXPECT_NEAR (analysis.getSubShare(), raw * (1.0 - std::exp (-1.0)), 0.01);
    EXPECT_LT (analysis.getTopShare(), 1.0e-3f);
}
TEST (EqBlockAnalysis, LevelDipsMarkFramesFarUnderTheRecentLoudLevel)
{
    // One second of a 1 kHz tone, then a quieter stretch. A frame counts as a dip while it sits 15 dB or
    // more under the loud level, which falls 6 dB per second: 20 dB down stays a dip for (20 - 15) / 6 s.
    struct Case
    {
        const char* what;
        float dropDb;
        double quietSeconds;
        double expectedDipSeconds;
    };
    const Case cases[] {
        { "a steady tone", 0.0f, 1.0, 0.0 },
        { "10 dB down: a phrase getting softer", 10.0f, 1.0, 0.0 },
        { "20 dB down, briefly: a pause", 20.0f, 0.5, 0.5 },
        { "20 dB down for long: the new level", 20.0f, 2.0, 5.0 / 6.0 },
    };
    const double rate = 48000.0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        BlockAnalysis analysis;
        analysis.prepare (rate);
        const int loud = (int) rate;
        const int total = loud + (int) (c.quietSeconds * rate);
        auto x = sine (1000.0, rate, total, 0.5f);
        for (int i = loud; i < total; ++i)
            x[(size_t) i] *= juce::Decibels::decibelsToGain (-c.dropDb);

        const int frame = analysis.getFrameLength();
        int dips = 0, loudDips = 0;
        for (int start = 0, n = 0; start + frame <= total; start += frame, ++n)
        {
            const float* pointers[1] { x.data() + start };
            analysis.analyse (pointers, 1, frame);
            ASSERT_EQ (analysis.getNumSourceFrames(), 1);
            const auto& f = analysis.getSourceFrame (0);
            EXPECT_TRUE (f.usable);
            const bool dip = f.source.levelDips > 0.5f;
            (start + frame <= loud ? loudDips : dips) += dip ? 1 : 0;
        }
        EXPECT_EQ (loudDips, 0);
        EXPECT_NEAR (dips * frame / rate, c.expectedDipSeconds, 2.0 * frame / rate);
    }
}

namespace
{
/** Mean shares and zero-crossing rate of the detection frames over a stretch of mono signal. */
struct FrameMeans
{
    BandValues shares {};
    BandValues blockShares {};
    float zcr = 0.0f;
};

FrameMeans detectionMeans (const std::vector<float>& x, double rate, int block)
{
    BlockAnalysis analysis;
    analysis.prepare (rate);
    FrameMeans means;
    int frames = 0, blocks = 0;
    const int skip = (int) (0.2 * rate); // the filters settle
    for (int start = 0; start + block <= (int) x.size(); start += block)
    {
        const float* pointers[1] { x.data() + start };
        const auto& f = analysis.analyse (pointers, 1, block);
        if (start < skip)
            continue;
        for (int b = 0; b < numBands; ++b)
            means.blockShares[(size_t) b] += f.source.shares[(size_t) b];
        ++blocks;
        for (int i = 0; i < analysis.getNumSourceFrames(); ++i, ++frames)
        {
            const auto& frame = analysis.getSourceFrame (i).source;
            for (int b = 0; b < numBands; ++b)
                means.shares[(size_t) b] += frame.shares[(size_t) b];
            means.zcr += frame.zeroCrossingRate;
        }
    }
    for (int b = 0; b < numBands; ++b)
    {
        means.shares[(size_t) b] /= (float) std::max (frames, 1);
        means.blockShares[(size_t) b] /= (float) std::max (blocks, 1);
    }
    means.zcr /= (float) std::max (frames, 1);
    return means;
}

/** One second of a voice-like blend of partials up to 11 kHz, computed at any rate. */
std::vector<float> partials (double rate)
{
    const double hz[] { 130.0, 390.0, 910.0, 2300.0, 4100.0, 7300.0, 11000.0 };
    const double level[] { 0.3, 0.2, 0.15, 0.06, 0.04, 0.02, 0.015 };
    std::vector<float> x ((size_t) rate);
    for (size_t i = 0; i < x.size(); ++i)
    {
        double sum = 0.0;
        for (int k = 0; k < 7; ++k)
            sum += level[k] * std::sin (2.0 * juce::MathConstants<double>::pi * hz[k] * (double) i / rate + k);
        x[i] = (float) sum;
    }
    return x;
}
} // namespace

namespace
{
/** Every detection frame of a mono signal played in blocks of the given size. */
std::vector<SourceFrame> detectionFrames (const std::vector<float>& x, double rate, int block)
{
    BlockAnalysis analysis;
    analysis.prepare (rate);
    std::vector<SourceFrame> frames;
    for (int start = 0; start < (int) x.size(); start += block)
    {
        const int n = std::min (block, (int) x.size() - start);
        const float* pointers[1] { x.data() + start };
        analysis.analyse (pointers, 1, n);
        for (int i = 0; i < analysis.getNumSourceFrames(); ++i)
            frames.push_back (analysis.getSourceFrame (i));
    }
    return frames;
}

int firstUsable (const std::vector<SourceFrame>& frames)
{
    const auto found = std::find_if (frames.begin(), frames.end(), [] (const SourceFrame& f) { return f.usable; });
    return (int) (found - frames.begin());
}
} // namespace

TEST (EqBlockAnalysis, DetectionHearsTheSameFramesAtEveryRate)
{
    // The split's one-poles weigh the top bands differently at other rates than at 48 kHz (the block's
    // own shares show it), and peaks and crossings fall differently; detection hears the signal brought
    // to 48 kHz, so its frames agree with 48 kHz's frame by frame, and start where they do.
    auto withPause = [] (double rate)
    {
        auto x = partials (rate);
        std::fill (x.begin(), x.begin() + (long) (0.25 * rate), 0.0f);
        return x;
    };
    const auto reference = detectionFrames (withPause (48000.0), 48000.0, 512);
    const auto referenceMeans = detectionMeans (partials (48000.0), 48000.0, 512);
    struct Case { double rate; int block; };
    const Case cases[] { { 44100.0, 441 }, { 44100.0, 32 }, { 88200.0, 1000 }, { 96000.0, 64 }, { 96000.0, 4096 },
                         { 176400.0, 512 }, { 192000.0, 512 }, { 32000.0, 300 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rate) + " Hz, block " + juce::String (c.block));
        const auto frames = detectionFrames (withPause (c.rate), c.rate, c.block);
        EXPECT_NEAR ((double) frames.size(), (double) reference.size(), 1.0);
        EXPECT_EQ (firstUsable (frames), firstUsable (reference));
        const int settled = firstUsable (reference) + 20; // the split's filters have settled
        float zcr = 0.0f;
        int compared = 0;
        for (int i = settled; i < (int) std::min (frames.size(), reference.size()) - 1; ++i)
        {
            const auto& f = frames[(size_t) i].source;
            const auto& r = reference[(size_t) i].source;
            for (int b = 0; b < numBands; ++b)
                ASSERT_NEAR (f.shares[(size_t) b], r.shares[(size_t) b], 0.0015f) << "frame " << i << ", band " << b;
            ASSERT_NEAR (f.crestFactor, r.crestFactor, 0.02f * r.crestFactor) << "frame " << i;
            // A crossing that falls on a frame's edge may count in its neighbour.
            ASSERT_NEAR (f.zeroCrossingRate, r.zeroCrossingRate, 2.5f / 470.0f) << "frame " << i;
            zcr += f.zeroCrossingRate - r.zeroCrossingRate;
            ++compared;
        }
        EXPECT_GT (compared, 40);
        EXPECT_NEAR (zcr / (float) std::max (compared, 1), 0.0f, 0.0005f) << "mean zero-crossing rate";
        if (c.rate > 64000.0)
        {
            const auto m = detectionMeans (partials (c.rate), c.rate, c.block);
            EXPECT_GT (m.blockShares[air] - referenceMeans.blockShares[air], 0.003f) << "the split at the session's rate hears more air";
        }
    }
}

TEST (EqBlockAnalysis, FramesStartOverWhereTheHistoryIsForgotten)
{
    // Detection forgets its history at a block's edge (a new source context, a restart); the next frames
    // must cover the same stretches of music at every rate, not lag by what the rate conversion still
    // holds. The music starts 14 samples (at 48 kHz) into the 15th frame after the restart, so a frame
    // a millisecond late would hold less of it and read another crest.
    const double restartSeconds = 0.1;
    const double onsetSeconds = restartSeconds + (14.0 * 512.0 + 14.0) / 48000.0;
    auto framesAfterRestart = [&] (double rate)
    {
        auto x = partials (rate);
        std::fill (x.begin(), x.begin() + (long) std::ceil (onsetSeconds * rate), 0.0f);
        BlockAnalysis analysis;
        analysis.prepare (rate);
        const int block = (int) std::lround (rate / 100.0); // 10 ms: the restart falls on a block's edge
        std::vector<SourceFrame> frames;
        for (int start = 0; start + block <= (int) x.size(); start += block)
        {
            if (start == (int) std::lround (restartSeconds * rate))
            {
                analysis.resetHistory();
                frames.clear();
            }
            const float* pointers[1] { x.data() + start };
            analysis.analyse (pointers, 1, block);
            for (int i = 0; i < analysis.getNumSourceFrames(); ++i)
                frames.push_back (analysis.getSourceFrame (i));
        }
        return frames;
    };
    const auto reference = framesAfterRestart (48000.0);
    ASSERT_GT (reference.size(), 20u);
    ASSERT_TRUE (reference[14].usable);
    for (double rate : { 44100.0, 88200.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        const auto frames = framesAfterRestart (rate);
        ASSERT_GT (frames.size(), 20u);
        EXPECT_EQ (firstUsable (frames), 14);
        EXPECT_NEAR (frames[14].source.crestFactor, reference[14].source.crestFactor, 0.02f * reference[14].source.crestFactor);
    }
}

TEST (EqBlockAnalysis, ZeroCrossingsIgnoreRippleUnderOneStep)
{
    // A 2 kHz tone in the first three quarters of every frame, then a pause: exact silence, or the ripple
    // a resampler leaves (alternating 1e-5). The ripple must not count, at any rate.
    for (double rate : { 48000.0, 44100.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        const int frame = analysisFrameLength (rate);
        const int ramp = (int) (0.0005 * rate); // soft edges: a hard gate rings in a resampler's filter
        std::vector<float> silent ((size_t) rate), ripple ((size_t) rate);
        for (size_t i = 0; i < silent.size(); ++i)
        {
            const int inFrame = (int) (i % (size_t) frame);
            const bool sounding = inFrame < frame * 3 / 4;
            const int edge = std::min (inFrame, frame * 3 / 4 - inFrame);
            const float gain = edge >= ramp ? 1.0f : 0.5f - 0.5f * (float) std::cos (juce::MathConstants<double>::pi * edge / ramp);
            silent[i] = sounding ? gain * 0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 2000.0 * (double) i / rate) : 0.0f;
            ripple[i] = sounding ? silent[i] : (i % 2 == 0 ? 1.0e-5f : -1.0e-5f);
        }
        const float clean = detectionMeans (silent, rate, 512).zcr;
        EXPECT_NEAR (clean, 2.0f * 2000.0f * 0.75f / 44100.0f, 0.01f);
        EXPECT_NEAR (detectionMeans (ripple, rate, 512).zcr, clean, 0.001f);
    }
}

} // namespace solmere::eq::test
