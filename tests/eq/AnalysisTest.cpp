#include "EqHarness.h"

#include "eq/BlockAnalysis.h"

#include <complex>

namespace solmere::eqtest
{
namespace
{
// Steady-state response of the one-pole y += (x - y) a at angular frequency w.
std::complex<double> onePole (double cornerHz, double w, double rate)
{
    const double a = 1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * cornerHz / rate);
    return a / (1.0 - (1.0 - a) * std::exp (std::complex<double> (0.0, -w)));
}

const EqBlockFeatures& analyseFor (EqBlockAnalysis& analysis, const Signal& signal, double seconds, double rate, int block = 1024)
{
    const int channels = (int) signal.size();
    const int total = (int) (seconds * rate);
    const EqBlockFeatures* last = nullptr;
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
        EqBlockAnalysis analysis;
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
        EqBlockAnalysis analysis;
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
        EqBlockAnalysis analysis;
        analysis.prepare (rate);
        const auto& f = analyseFor (analysis, c.signal, 0.5, rate, 441);
        EXPECT_NEAR (f.source.stereoSideRatio, c.side, 1.0e-3f);
        EXPECT_NEAR (f.allChannelPeak, 0.5f, 1.0e-3f);
    }
}

TEST (EqBlockAnalysis, SubAndTopSharesSmoothOverFourSeconds)
{
    const double rate = 48000.0;
    EqBlockAnalysis analysis;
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
        EqBlockAnalysis analysis;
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

} // namespace solmere::eqtest
