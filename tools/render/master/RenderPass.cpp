/*
 * Plays one whole pass of the source through the processor and gathers what that pass measured.
 * Then it reads back from the processor what the master settled on, so the summary, report and
 * saved state can use it. renderPass leaves the playing and writing to playThrough and attaches
 * hooks to it. After each block, one hook keeps the largest compressor and limiter gain
 * reductions. The other hook feeds every output block to a FileBalance. recordPass is meant to
 * follow renderPass on the same processor: it takes ownership of the pass's sink and copies the
 * figures alongside the processor's settled controls and state.
 */
#include "tools/render/master/RenderPass.h"

#include "tools/render/master/FileBalance.h"
#include "tools/render/master/FileReport.h"
#include "tools/render/master/ManualControls.h"

namespace solmere::render
{
using namespace solmere::master;

namespace
{
    RenderSummary::Settled settledControls (const PellixAudioProcessor& p)
    {
        RenderSummary::Settled s;
        for (int b = 0; b < numBands; ++b)
        {
            const auto& band = bands[(size_t) b];
            // The band gain comes from the smoothed amount, converted to dB.
            s.bandGainDb[b] = amountToDb (p.getSmoothedBandAmount (b));
            // The frequency is interpolated geometrically across the band's range: a norm of 0
            // gives lowHz and 1 gives highHz. For a band of 100 to 400 Hz, 0.5 gives 100 × 4^0.5 =
            // 200 Hz.
            s.bandFrequencyHz[b] = band.lowHz * std::pow (band.highHz / band.lowHz, p.getDimensionFrequencyNorm (b));
        }
        s.lowCutHz = p.getLowCutHz();
        s.highCutHz = p.getHighCutHz();
        s.glue = p.getCompressorGlue();
        s.speed = p.getCompressorSpeed();
        s.mix = p.getCompressorMix();
        s.width = p.getStereoWidth();
        s.liftDb = p.getLimiterDriveDb();
        s.ceilingDb = p.getLimiterCeilingDb();
        s.manual = manualControls (p);
        return s;
    }
} // namespace

juce::String renderPass (PellixAudioProcessor& processor, InputSource& source, WavSink& sink, int blockSize,
                         PassFigures& figures, const std::function<void (double)>& progress,
                         const std::function<void (juce::int64)>& afterBlock)
{
    FileBalance balance (source.getSampleRate(), source.getNumChannels());
    // Both start at 0, so a pass with no gain reduction reports 0 dB.
    float compressorDb = 0.0f, limiterDb = 0.0f;
    PassHooks hooks;
    hooks.afterBlock = [&] (juce::int64 samplesRead)
    {
        // The reduction is read after each block, so the result is the largest value seen at the
        // end of any block.
        compressorDb = std::max (compressorDb, processor.getCompressorGainReductionDb());
        limiterDb = std::max (limiterDb, processor.getLimiterGainReductionDb());
        if (afterBlock)
            afterBlock (samplesRead);
    };
    // Only the processed output is analysed for balance, not the input.
    hooks.onOutput = [&] (const float* const* channels, int numChannels, int numSamples) { balance.process (channels, numChannels, numSamples); };

    // On a write error the figures are left incomplete and the error is returned at once.
    if (auto error = playThrough (processor, source, sink, blockSize, hooks, figures, progress); error.isNotEmpty())
        return error;

    // Zero-initialised; each band's entry is filled with the processor's expected share for that
    // band, used by FileBalance::read.
    std::array<double, 7> expected {};
    for (int b = 0; b < numBands; ++b)
        expected[(size_t) b] = (double) processor.expectedShareForBand (b);

    figures.compressorDb = compressorDb;
    figures.limiterDb = limiterDb;
    figures.balance = balance.read (expected);
    figures.balanceSeconds = balance.getAnalysedSeconds();
    return {};
}

PassRecord recordPass (PellixAudioProcessor& processor, std::unique_ptr<WavSink> sink, const PassFigures& figures)
{
    PassRecord r;
    r.sink = std::move (sink);
    r.figures = figures;
    r.settled = settledControls (processor);
    r.report = reportValues (processor, figures);
    // The full state block is captured here so that --save-state can write the settled master.
    processor.getStateInformation (r.state);
    r.profile = processor.getSourceContextName (processor.getSourceContext());
    r.loudnessTarget = processor.getParameterSet().loudnessTarget->getCurrentChoiceName();
    // Empty when the processor has no learned profile.
    r.learnedDynamics = processor.hasLearnedProfile() ? processor.dynamicsProfileName (processor.getLearnedDynamicsProfile()) : juce::String();
    r.maximizerOn = processor.isMaximizerSectionEnabled() && ! processor.getParameterSet().bypass->get();
    r.referenceUsed = processor.hasReferenceProfile();
    r.overallGainDb = processor.getOverallGainDb();
    r.correctOn = processor.isCorrectEnabled();
    r.latencySamples = processor.getLatencySamples();
    return r;
}
} // namespace solmere::render
