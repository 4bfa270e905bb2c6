// The stages working together inside the processor, as a host drives it.
#include "ProcessorHarness.h"

using namespace solmere::test;

namespace
{
// Converts the RMS of samples from..to into dB; the 1e-30 keeps log10 finite on pure silence,
// which then reads about -600 dB instead of minus infinity.
double levelDb (const std::vector<float>& x, int from, int to) { return 20.0 * std::log10 (rms (x, from, to) + 1.0e-30); }

// Largest absolute sample from `from` to the end; the running peak starts at 0, so a range past
// the end returns 0.
float peakOf (const std::vector<float>& x, int from = 0)
{
    float peak = 0.0f;
    for (size_t i = (size_t) from; i < x.size(); ++i)
        peak = std::max (peak, std::abs (x[i]));
    return peak;
}
} // namespace

TEST (MasterStages, BandAmountParametersShapeTheSound)
{
    // A band at amount 1 lifts its centre by 9 dB; at 0 it cuts by 9 dB (centre = geometric mean of the band).
    struct Case
    {
        const char* id;
        float amount;
        double frequency, expectedDb;
    };
    // Each case checks the band's centre frequency, e.g. sqrt(500 * 1500) ≈ 866 Hz for clarity;
    // body at amount 0.5 is expected to leave the level unchanged.
    const Case cases[] {
        { "clarityAmount", 1.0f, std::sqrt (500.0 * 1500.0), 9.0 },
        { "clarityAmount", 0.0f, std::sqrt (500.0 * 1500.0), -9.0 },
        { "presenceAmount", 1.0f, std::sqrt (3000.0 * 7000.0), 9.0 },
        { "bodyAmount", 0.5f, std::sqrt (220.0 * 500.0), 0.0 },
    };
    for (const auto& c : cases)
    {
        // A fresh harness per case so one band's setting and filter state cannot carry into the
        // next case.
        Harness h;
        h.neutralDynamics();
        h.set (c.id, c.amount);
        h.prepare();
        // 96000 samples are 2 s at 48 kHz; only the last half second (72000 to 96000) is compared,
        // after the filter has settled.
        const auto s = sine (c.frequency, 48000.0, 96000, 0.05f);
        const auto out = h.run ({ s, s });
        // Output level minus input level in dB, within 0.1 dB of the expected lift or cut.
        EXPECT_NEAR (levelDb (out[0], 72000, 96000) - levelDb (s, 72000, 96000), c.expectedDb, 0.1) << c.id << " = " << c.amount;
    }
}

TEST (MasterStages, CutsFilterTheLowAndHighEnds)
{
    Harness h;
    h.neutralDynamics();
    h.set ("lowCut", 1.0f);   // 120 Hz high-pass
    h.set ("highCut", 1.0f);  // 12 kHz low-pass
    h.prepare();
    EXPECT_NEAR (h.processor->getLowCutHz(), 120.0f, 0.01f);
    EXPECT_NEAR (h.processor->getHighCutHz(), 12000.0f, 0.5f);

    // 30 Hz lies two octaves below the 120 Hz high-pass and must lose over 20 dB; 20 kHz lies
    // above the 12 kHz low-pass and must lose over 8 dB.
    for (const auto& [frequency, maxDb] : { std::pair { 30.0, -20.0 }, std::pair { 20000.0, -8.0 } })
    {
        Harness run;
        run.neutralDynamics();
        run.set ("lowCut", 1.0f);
        run.set ("highCut", 1.0f);
        run.prepare();
        const auto s = sine (frequency, 48000.0, 48000, 0.3f);
        const auto out = run.run ({ s, s });
        // Measured over the second half of the one-second tone, skipping the filters' start-up.
        EXPECT_LT (levelDb (out[0], 24000, 48000) - levelDb (s, 24000, 48000), maxDb) << frequency << " Hz";
    }
}

TEST (MasterStages, DefaultMasterHoldsTheCeilingOnHotMaterial)
{
    // Three ceilings, each driven hard by +12 dB gain and 9 dB of limiter drive into full-scale
    // noise.
    for (const float ceilingDb : { -1.5f, -0.1f, -6.0f })
    {
        Harness h;
        h.set ("overallGain", 12.0f);
        h.set ("limiterDrive", 9.0f);
        h.set ("limiterCeiling", ceilingDb);
        h.prepare();
        const auto out = h.run ({ noise (48000, 1.0f, 1), noise (48000, 1.0f, 2) }, 441);
        // dB to linear gain, e.g. -6 dB gives about 0.501; the 1.00001 factor below allows for
        // float rounding.
        const float ceiling = std::pow (10.0f, ceilingDb / 20.0f);
        EXPECT_LE (peakOf (out[0]), ceiling * 1.00001f) << ceilingDb;
        EXPECT_LE (peakOf (out[1]), ceiling * 1.00001f) << ceilingDb;
        EXPECT_LE (h.processor->getOutputTruePeakDb (0), ceilingDb + 0.01f);
        // Both dynamics stages must be doing real work, not just the final clamp.
        EXPECT_GT (h.processor->getLimiterGainReductionDb(), 6.0f);
        EXPECT_GT (h.processor->getCompressorGainReductionDb(), 0.5f);
    }
}

TEST (MasterStages, MetersFollowTheOutput)
{
    // A 1 kHz sine peaking at -20 dBFS in both channels reads -20 LUFS, as the loudness standard defines
    // it (K-weighting's +0.691 dB at 1 kHz cancels the -0.691 offset), and a -20 dB true peak.
    Harness h;
    h.neutralDynamics();
    h.prepare();
    // -20 dB is an amplitude of 0.1.
    const float amplitude = std::pow (10.0f, -20.0f / 20.0f);
    const auto s = sine (1000.0, 48000.0, 48000 * 4, amplitude);
    h.run ({ s, s });
    EXPECT_NEAR (h.processor->getIntegratedLufs(), -20.0f, 0.1f);
    EXPECT_NEAR (h.processor->getOutputTruePeakDb (0), -20.0f, 0.1f);
    EXPECT_NEAR (h.processor->getInputPeakDb (1), -20.0f, 0.1f);
    // Identical left and right channels give a correlation of 1.
    EXPECT_NEAR (h.processor->getStereoCorrelation(), 1.0f, 1.0e-3f);

    // After a reset, 16 silent samples hold no loudness to integrate, so the integrated reading
    // falls to its -100 floor.
    h.processor->resetLoudnessMeasurement();
    juce::AudioBuffer<float> tiny (2, 16);
    tiny.clear();
    juce::MidiBuffer midi;
    h.processor->processBlock (tiny, midi);
    EXPECT_FLOAT_EQ (h.processor->getIntegratedLufs(), -100.0f);
}

TEST (MasterStages, NonFiniteInputNeverPoisonsTheChain)
{
    Harness h;
    h.set ("correct", 1.0f);
    h.set ("gainMatch", 1.0f);
    h.set ("clarityAmount", 0.8f);
    h.prepare();
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (2, 512);

    // NaN, both infinities, and 3e38, which is finite but close to the largest float.
    const float bad[] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), 3.0e38f };
    for (const float value : bad)
    {
        const auto s = sine (440.0, 48000.0, 512, 0.3f);
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, s.data(), 512);
        // One bad sample in the left channel only, at index 100 of an otherwise clean block.
        buffer.setSample (0, 100, value);
        h.processor->processBlock (buffer, midi);

        // Two seconds of clean music afterwards: everything heard and measured is finite again.
        bool finite = true;
        for (int block = 0; block < 200; ++block)
        {
            const auto clean = sine (440.0, 48000.0, 512, 0.3f, block * 0.1);
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, clean.data(), 512);
            h.processor->processBlock (buffer, midi);
            // The first 21 blocks are left out so the chain has time to recover; every sample
            // after that must be finite.
            if (block > 20)
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 512; ++i)
                        finite = finite && std::isfinite (buffer.getSample (ch, i));
        }
        auto& p = *h.processor;
        EXPECT_TRUE (finite) << value;
        // The last block must still carry audible signal, so recovery does not mean the output was
        // muted.
        EXPECT_GT (rms ({ buffer.getReadPointer (0), buffer.getReadPointer (0) + 512 }, 0, 512), 0.01) << value;
        for (const float meter : { p.getMomentaryLufs(), p.getShortTermLufs(), p.getIntegratedLufs(), p.getOutputTruePeakDb (0),
                                   p.getCompressorGainReductionDb(), p.getLimiterGainReductionDb(), p.getStereoCorrelation() })
            EXPECT_TRUE (std::isfinite (meter)) << value;
        // Seven bands, each checked for a finite analysis value and a finite smoothed amount.
        for (int b = 0; b < 7; ++b)
            EXPECT_TRUE (std::isfinite (p.getAnalysisDimensionValue (b)) && std::isfinite (p.getSmoothedBandAmount (b))) << value;
    }
}
