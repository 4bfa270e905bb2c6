/*
 * Runs the processor once over the whole source, writing latency-aligned output to a sink while
 * metering input and output loudness, output true peak, tonal balance and the largest compressor
 * and limiter gain reduction. recordPass then snapshots what the processor settled on, its state
 * block and its display names, after such a pass. The caller must prepare the processor before
 * renderPass and call recordPass afterwards, so that the snapshot reflects the pass just run.
 */
#include "tools/render/RenderPass.h"

#include "tools/render/FileBalance.h"
#include "tools/render/FileReport.h"
#include "tools/render/ManualControls.h"
#include "tools/render/ProgrammeLoudness.h"
#include "tools/render/TruePeakReader.h"

namespace solmere::render
{
namespace
{
    // Packs the programme figures into floats in the order integrated, loudness range, max
    // momentary, max short-term.
    LoudnessFigures figuresOf (const ProgrammeLoudness& p)
    {
        return { (float) p.integratedLufs(), (float) p.loudnessRangeLu(), (float) p.maxMomentaryLufs(), (float) p.maxShortTermLufs() };
    }

    /** The channels of a buffer from a sample on, as the meters take them. */
    struct ChannelsFrom
    {
        // Exposes at most two channel pointers from the given sample on. A mono buffer leaves the
        // second pointer null.
        ChannelsFrom (const juce::AudioBuffer<float>& buffer, int start)
        {
            for (int ch = 0; ch < std::min (2, buffer.getNumChannels()); ++ch)
                pointers[ch] = buffer.getReadPointer (ch, start);
        }
        const float* pointers[2] {};
    };

    // Each band's frequency is placed logarithmically between its lowHz and highHz. For example,
    // with 100 and 400 Hz, a norm of 0.5 gives 100 × 4^0.5 = 200 Hz.
    RenderSummary::Settled settledControls (const PellixAudioProcessor& p)
    {
        RenderSummary::Settled s;
        for (int b = 0; b < numBands; ++b)
        {
            const auto& band = bands[(size_t) b];
            s.bandGainDb[b] = amountToDb (p.getSmoothedBandAmount (b));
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
                         PassFigures& figures, const std::function<void (double)>& progress)
{
    const double sampleRate = source.getSampleRate();
    const int numChannels = source.getNumChannels();
    const juce::int64 total = source.getLengthInSamples();
    const int latency = processor.getLatencySamples();

    // Input and output have separate meters, and the input is measured before processBlock
    // overwrites the buffer in place.
    FileLoudness outputLoudness (sampleRate), inputLoudness (sampleRate);
    FileBalance balance (sampleRate, numChannels);
    TruePeakReader truePeak (numChannels);
    float compressorDb = 0.0f, limiterDb = 0.0f;

    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;
    juce::int64 read = 0, written = 0, toDiscard = latency;
    double lastReported = -1.0;
    // Rewinds so that every pass starts at the first sample, even after the source was read for
    // settling or an earlier pass.
    source.seek (0);

    // The latency is removed by discarding the first L output samples and flushing L more at the end.
    while (written < total)
    {
        // Once the input is used up, fromInput is 0 and the cleared buffer feeds silence, which
        // flushes the processor's latency tail.
        const int fromInput = (int) std::min<juce::int64> (blockSize, total - read);
        buffer.clear();
        if (fromInput > 0)
        {
            source.read (buffer, fromInput);
            inputLoudness.process (ChannelsFrom (buffer, 0).pointers, numChannels, fromInput);
        }
        read += fromInput;

        processor.processBlock (buffer, midi);
        // Keeps the largest reduction of any block, not the final one.
        compressorDb = std::max (compressorDb, processor.getCompressorGainReductionDb());
        limiterDb = std::max (limiterDb, processor.getLimiterGainReductionDb());

        // Drops the first `latency` output samples across as many blocks as needed. With latency
        // 700 and block 512, block one keeps 0 samples, block two skips 188 and keeps 324, and
        // later blocks skip none.
        const int skip = (int) std::min<juce::int64> (toDiscard, blockSize);
        toDiscard -= skip;
        // Capping at total - written makes the output exactly as long as the input.
        const int keep = (int) std::min<juce::int64> (blockSize - skip, total - written);
        if (keep > 0)
        {
            const ChannelsFrom kept (buffer, skip);
            for (int ch = 0; ch < numChannels; ++ch)
                truePeak.process (ch, kept.pointers[ch], keep);
            outputLoudness.process (kept.pointers, numChannels, keep);
            balance.process (kept.pointers, numChannels, keep);
            // A non-empty return is what marks failure for the caller.
            if (! sink.write (buffer, skip, keep))
                return "disk full?";
            written += keep;
        }

        // Dividing by at least 1 avoids division by zero, and the callback is called only after a
        // gain of at least 0.01 in fraction.
        const double fraction = (double) written / (double) std::max<juce::int64> (1, total);
        if (progress && fraction - lastReported >= 0.01)
        {
            progress (fraction);
            lastReported = fraction;
        }
    }
    // Lets the true-peak reader account for samples still held inside it before the peak is read.
    truePeak.finish();

    // The processor's expected share for each band is what the balance reading is judged against.
    // Only the first numBands slots are filled.
    std::array<double, 7> expected {};
    for (int b = 0; b < numBands; ++b)
        expected[(size_t) b] = (double) processor.expectedShareForBand (b);

    figures.output = figuresOf (outputLoudness.getFigures());
    figures.input = figuresOf (inputLoudness.getFigures());
    figures.truePeakDb = gainToDb (truePeak.getPeak());
    figures.compressorDb = compressorDb;
    figures.limiterDb = limiterDb;
    figures.balance = balance.read (expected);
    figures.balanceSeconds = balance.getAnalysedSeconds();
    return {};
}

// The sink's ownership moves into the record, and the processor state captured is the one the pass
// ended with.
PassRecord recordPass (PellixAudioProcessor& processor, std::unique_ptr<WavSink> sink, const PassFigures& figures)
{
    PassRecord r;
    r.sink = std::move (sink);
    r.figures = figures;
    r.settled = settledControls (processor);
    r.report = reportValues (processor, figures);
    processor.getStateInformation (r.state);
    r.profile = processor.getSourceContextName (processor.getSourceContext());
    r.loudnessTarget = processor.getParameterSet().loudnessTarget->getCurrentChoiceName();
    r.learnedDynamics = processor.hasLearnedProfile() ? processor.dynamicsProfileName (processor.getLearnedDynamicsProfile()) : juce::String();
    // The maximizer counts as on only when its section is enabled and the whole processor is not
    // bypassed.
    r.maximizerOn = processor.isMaximizerSectionEnabled() && ! processor.getParameterSet().bypass->get();
    r.referenceUsed = processor.hasReferenceProfile();
    r.overallGainDb = processor.getOverallGainDb();
    r.correctOn = processor.isCorrectEnabled();
    r.latencySamples = processor.getLatencySamples();
    return r;
}
} // namespace solmere::render
