#include "tools/render/Renderer.h"

#include "master/PluginProcessor.h"
#include "tools/render/AudioSources.h"
#include "tools/render/ParameterSettings.h"
#include "tools/render/WavSink.h"

namespace solmere::render
{
namespace
{
    bool sameFile (const juce::File& a, const juce::File& b)
    {
        if (a.getLinkedTarget().getFullPathName() == b.getLinkedTarget().getFullPathName())
            return true;
        // Hard links and other aliases share the file identifier (the inode on Linux).
        return a.existsAsFile() && b.existsAsFile() && a.getFileIdentifier() == b.getFileIdentifier();
    }

    RenderResult badInput (const juce::String& message) { return { 2, message, {} }; }

    /** Follows the processor's meters across the render. */
    struct MeterWatch
    {
        void afterBlock (const PellixAudioProcessor& p)
        {
            truePeakDb = std::max ({ truePeakDb, p.getOutputTruePeakDb (0), p.getOutputTruePeakDb (1) });
            compressorDb = std::max (compressorDb, p.getCompressorGainReductionDb());
            limiterDb = std::max (limiterDb, p.getLimiterGainReductionDb());
        }

        float truePeakDb = -100.0f, compressorDb = 0.0f, limiterDb = 0.0f;
    };
} // namespace

RenderResult renderMaster (const RenderOptions& options, const ProgressCallback& progress)
{
    juce::String error;
    std::unique_ptr<InputSource> source;
    if (options.demo)
    {
        source = makeDemoSource (options.demoSeconds);
    }
    else
    {
        if (sameFile (options.input, options.output))
            return badInput ("the output file is the input file; choose another output path");
        source = openFileSource (options.input, error);
        if (source == nullptr)
            return badInput (error);
    }

    const double sampleRate = source->getSampleRate();
    const int numChannels = source->getNumChannels();
    const int blockSize = options.blockSize;

    PellixAudioProcessor processor;
    processor.setNonRealtime (true);
    const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    if (! processor.setBusesLayout (layout))
        return badInput ("the processor refused a " + juce::String (numChannels) + "-channel layout");

    for (const auto& [id, value] : options.settings)
        if (auto problem = applySetting (processor, id, value); problem.isNotEmpty())
            return badInput (problem);

    // Only now that the input and every setting are known good may an output file appear.
    WavSink sink (options.output, sampleRate, numChannels, options.format, blockSize);
    if (sink.getError().isNotEmpty())
        return badInput (sink.getError());

    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    const int latency = processor.getLatencySamples();

    const juce::int64 total = source->getLengthInSamples();
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;
    MeterWatch meters;
    juce::int64 read = 0, written = 0, toDiscard = latency;
    double lastReported = -1.0;

    // The latency is removed by discarding the first L output samples and flushing L more at the end.
    while (written < total)
    {
        const int fromInput = (int) std::min<juce::int64> (blockSize, total - read);
        buffer.clear();
        if (fromInput > 0)
            source->read (buffer, fromInput);
        read += fromInput;

        processor.processBlock (buffer, midi);
        meters.afterBlock (processor);

        const int skip = (int) std::min<juce::int64> (toDiscard, blockSize);
        toDiscard -= skip;
        const int keep = (int) std::min<juce::int64> (blockSize - skip, total - written);
        if (keep > 0 && ! sink.write (buffer, skip, keep))
            return { 1, "writing '" + options.output.getFullPathName() + "' failed (disk full?)", {} };
        written += std::max (0, keep);

        const double fraction = (double) written / (double) total;
        if (progress && fraction - lastReported >= 0.01)
        {
            progress (fraction);
            lastReported = fraction;
        }
    }

    processor.releaseResources();
    if (! sink.commit())
        return { 1, "could not finish '" + options.output.getFullPathName() + "'", {} };
    if (progress)
        progress (1.0);

    RenderSummary summary;
    summary.output = options.output;
    summary.sampleRate = sampleRate;
    summary.numChannels = numChannels;
    summary.numFrames = total;
    summary.bitsPerSample = WavSink::bitsFor (options.format);
    summary.latencySamples = latency;
    summary.integratedLufs = processor.getIntegratedLufs();
    summary.shortTermLufs = processor.getShortTermLufs();
    summary.momentaryLufs = processor.getMomentaryLufs();
    summary.truePeakDb = meters.truePeakDb;
    summary.compressorGainReductionDb = meters.compressorDb;
    summary.limiterGainReductionDb = meters.limiterDb;
    return { 0, {}, summary };
}

juce::String formatSummary (const RenderSummary& s)
{
    const auto seconds = s.sampleRate > 0.0 ? (double) s.numFrames / s.sampleRate : 0.0;
    juce::String text;
    text << "Output:      " << s.output.getFullPathName() << "\n"
         << "Format:      " << juce::String (seconds, 2) << " s, " << juce::String (s.sampleRate, 0) << " Hz, "
         << (s.numChannels == 1 ? "mono" : "stereo") << ", " << (s.bitsPerSample == 32 ? "32-bit float" : juce::String (s.bitsPerSample) + "-bit") << "\n"
         << "Latency:     " << s.latencySamples << " samples (removed)\n"
         << "Loudness:    " << juce::String (s.integratedLufs, 1) << " LUFS integrated, "
         << juce::String (s.shortTermLufs, 1) << " LUFS short-term at the end\n"
         << "True peak:   " << juce::String (s.truePeakDb, 2) << " dBTP (largest)\n"
         << "Reduction:   compressor " << juce::String (s.compressorGainReductionDb, 2) << " dB, maximizer "
         << juce::String (s.limiterGainReductionDb, 2) << " dB (largest)\n";
    return text;
}

juce::String formatJson (const RenderSummary& s)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("output", s.output.getFullPathName());
    object->setProperty ("sampleRate", s.sampleRate);
    object->setProperty ("channels", s.numChannels);
    object->setProperty ("frames", s.numFrames);
    object->setProperty ("integratedLufs", s.integratedLufs);
    object->setProperty ("shortTermLufs", s.shortTermLufs);
    object->setProperty ("momentaryLufs", s.momentaryLufs);
    object->setProperty ("truePeakDb", s.truePeakDb);
    object->setProperty ("compressorGainReductionDb", s.compressorGainReductionDb);
    object->setProperty ("limiterGainReductionDb", s.limiterGainReductionDb);
    object->setProperty ("latencySamples", s.latencySamples);
    return juce::JSON::toString (juce::var (object), true);
}
} // namespace solmere::render
