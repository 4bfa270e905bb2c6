#include "tools/render/Renderer.h"

#include "master/PluginProcessor.h"
#include "tools/render/AudioSources.h"
#include "tools/render/AutoMaster.h"
#include "tools/render/ProgrammeLoudness.h"
#include "tools/render/TruePeakReader.h"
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

    std::unique_ptr<InputSource> openSource (const RenderOptions& options, juce::String& error)
    {
        return options.demo ? makeDemoSource (options.demoSeconds) : openFileSource (options.input, error);
    }

    juce::String configure (PellixAudioProcessor& processor, int numChannels)
    {
        processor.setNonRealtime (true);
        const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        if (! processor.setBusesLayout (layout))
            return "the processor refused a " + juce::String (numChannels) + "-channel layout";

        return {};
    }

    juce::String applyOptions (PellixAudioProcessor& processor, const RenderOptions& options)
    {
        if (options.loadState != juce::File())
        {
            juce::MemoryBlock state;
            if (! options.loadState.loadFileAsData (state))
                return "cannot read the state file '" + options.loadState.getFullPathName() + "'";
            const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
            if (xml == nullptr || ! xml->hasTagName ("SolmereMasterState"))
                return "'" + options.loadState.getFullPathName() + "' is not a Solmere Master state";
            processor.setStateInformation (state.getData(), (int) state.getSize());
        }
        if (options.profile.isNotEmpty())
            if (auto problem = applySetting (processor, "sourceContext", options.profile); problem.isNotEmpty())
                return "--profile: " + problem;
        if (options.target.isNotEmpty())
            if (auto problem = applySetting (processor, "loudnessTarget", options.target); problem.isNotEmpty())
                return "--target: " + problem;
        for (const auto& [id, value] : options.settings)
            if (auto problem = applySetting (processor, id, value); problem.isNotEmpty())
                return problem;
        return {};
    }

    bool writeAtomically (const juce::File& file, const void* data, size_t size)
    {
        juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
        if (! temporary.getFile().replaceWithData (data, size))
            return false;
        return temporary.overwriteTargetFileWithTemporary();
    }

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
        return s;
    }
} // namespace

RenderResult renderMaster (const RenderOptions& options, const ProgressCallback& progress)
{
    if (! options.demo && sameFile (options.input, options.output))
        return badInput ("the output file is the input file; choose another output path");

    juce::String error;
    auto source = openSource (options, error);
    if (source == nullptr)
        return badInput (error);

    const double sampleRate = source->getSampleRate();
    const int numChannels = source->getNumChannels();
    const int blockSize = options.blockSize;
    const juce::int64 total = source->getLengthInSamples();
    if (total <= 0)
        return badInput ("'" + options.input.getFullPathName() + "' contains no audio");

    PellixAudioProcessor processor;
    if (auto problem = configure (processor, numChannels); problem.isNotEmpty())
        return badInput (problem);

    // The reference goes first: completing it discards any learned profile, and it keeps through
    // every later preparation.
    if (options.reference != juce::File())
    {
        juce::String problem;
        auto reference = openFileSource (options.reference, problem);
        if (reference == nullptr)
            return badInput ("--reference: " + problem);
        problem = captureReference (processor, *reference, numChannels, blockSize);
        if (problem.isNotEmpty())
            return badInput ("--reference: " + problem);
    }

    if (auto problem = applyOptions (processor, options); problem.isNotEmpty())
        return badInput (problem);

    PassageRange passage;
    if (options.passage)
    {
        passage.start = (juce::int64) std::llround (options.passage->first * sampleRate);
        passage.length = (juce::int64) std::llround (options.passage->second * sampleRate) - passage.start;
        if (passage.start + passage.length > total)
            return badInput ("--passage ends after the end of the input (" + juce::String ((double) total / sampleRate, 2) + " s)");
    }

    // Only now that the input and every setting are known good may an output file appear.
    WavSink sink (options.output, sampleRate, numChannels, options.format, blockSize);
    if (sink.getError().isNotEmpty())
        return badInput (sink.getError());

    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    if (options.correction == CorrectionRun::learnThenHold)
    {
        // The processor stays prepared from here on: the settled master goes straight into the render.
        if (! options.passage)
            passage = findLoudestPassage (*source);
        if (auto problem = learnSettledMaster (processor, *source, passage, blockSize); problem.isNotEmpty())
            return badInput (problem);
    }
    else if (options.correction == CorrectionRun::follow)
    {
        processor.setCorrectEnabledFromEditor (true);
        processor.setCorrectionModeFromEditor (1);
        processor.setCorrectionHoldFromEditor (false);
    }

    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;
    if (options.correction == CorrectionRun::learnThenHold)
    {
        // The listening pass left every stage settled on the music; a look-ahead's worth of silence
        // empties the delay lines so no passage audio leaks into the first output samples.
        juce::AudioBuffer<float> flush (numChannels, processor.getLatencySamples());
        flush.clear();
        processor.processBlock (flush, midi);
    }
    else
    {
        // A short silent pre-roll lets the EQ and gain ramps reach their settings, so the file is
        // processed with them from its first sample.
        for (int preroll = 0; preroll * blockSize < (int) (0.25 * sampleRate); ++preroll)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
        }
    }
    processor.resetLoudnessMeasurement();

    const int latency = processor.getLatencySamples();
    ProgrammeLoudness programme;
    float compressorDb = 0.0f, limiterDb = 0.0f;
    TruePeakReader truePeak (numChannels);
    juce::int64 read = 0, written = 0, toDiscard = latency;
    double lastReported = -1.0;
    source->seek (0);

    // The latency is removed by discarding the first L output samples and flushing L more at the end.
    while (written < total)
    {
        const int fromInput = (int) std::min<juce::int64> (blockSize, total - read);
        buffer.clear();
        if (fromInput > 0)
            source->read (buffer, fromInput);
        read += fromInput;

        processor.processBlock (buffer, midi);
        programme.collect (processor.getLoudnessMeter());
        compressorDb = std::max (compressorDb, processor.getCompressorGainReductionDb());
        limiterDb = std::max (limiterDb, processor.getLimiterGainReductionDb());

        const int skip = (int) std::min<juce::int64> (toDiscard, blockSize);
        toDiscard -= skip;
        const int keep = (int) std::min<juce::int64> (blockSize - skip, total - written);
        if (keep > 0)
        {
            for (int ch = 0; ch < numChannels; ++ch)
                truePeak.process (ch, buffer.getReadPointer (ch, skip), keep);
            if (! sink.write (buffer, skip, keep))
                return { 1, "writing '" + options.output.getFullPathName() + "' failed (disk full?)", {} };
            written += keep;
        }

        const double fraction = (double) written / (double) std::max<juce::int64> (1, total);
        if (progress && fraction - lastReported >= 0.01)
        {
            progress (fraction);
            lastReported = fraction;
        }
    }

    truePeak.finish();
    const auto settled = settledControls (processor);
    const float balanceScore = processor.getBalanceScore();
    const bool balanceAvailable = processor.isBalanceScoreAvailable();
    const int balanceHint = processor.getBalanceFocusHint();
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    const auto report = processor.getMasterReport();
    processor.releaseResources();
    if (! sink.commit())
        return { 1, "could not finish '" + options.output.getFullPathName() + "'", {} };
    if (options.saveState != juce::File() && ! writeAtomically (options.saveState, state.getData(), state.getSize()))
        return { 1, "could not write the state file '" + options.saveState.getFullPathName() + "'", {} };
    if (options.report != juce::File() && ! writeAtomically (options.report, report.toRawUTF8(), report.getNumBytesAsUTF8()))
        return { 1, "could not write the report '" + options.report.getFullPathName() + "'", {} };
    if (progress)
        progress (1.0);

    RenderSummary summary;
    summary.output = options.output;
    summary.sampleRate = sampleRate;
    summary.numChannels = numChannels;
    summary.numFrames = total;
    summary.bitsPerSample = WavSink::bitsFor (options.format);
    summary.latencySamples = latency;
    summary.integratedLufs = (float) programme.integratedLufs();
    summary.shortTermLufs = processor.getShortTermLufs();
    summary.momentaryLufs = processor.getMomentaryLufs();
    summary.truePeakDb = gainToDb (truePeak.getPeak());
    summary.ceilingDb = settled.ceilingDb;
    summary.maximizerOn = processor.isMaximizerSectionEnabled() && ! processor.getParameterSet().bypass->get();
    summary.compressorGainReductionDb = compressorDb;
    summary.limiterGainReductionDb = limiterDb;
    summary.correction = options.correction;
    summary.passageStartSeconds = (double) passage.start / sampleRate;
    summary.passageEndSeconds = (double) (passage.start + passage.length) / sampleRate;
    summary.profile = processor.getSourceContextName (processor.getSourceContext());
    summary.loudnessTarget = processor.getParameterSet().loudnessTarget->getCurrentChoiceName();
    summary.learnedDynamics = processor.hasLearnedProfile() ? processor.dynamicsProfileName (processor.getLearnedDynamicsProfile()) : juce::String();
    summary.settled = settled;
    summary.balanceScore = balanceScore;
    summary.balanceAvailable = balanceAvailable;
    summary.balanceFocusHint = balanceHint;
    summary.referenceUsed = processor.hasReferenceProfile();
    return { 0, {}, summary };
}

namespace
{
    const char* correctionName (CorrectionRun run)
    {
        return run == CorrectionRun::learnThenHold ? "learn"
             : run == CorrectionRun::follow        ? "follow"
             : run == CorrectionRun::fromState     ? "state"
                                                   : "off";
    }
} // namespace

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
         << "True peak:   " << juce::String (s.truePeakDb, 2) << " dBTP (largest)"
         << (s.maximizerOn && s.truePeakDb > s.ceilingDb + 0.05f ? " - above the " + juce::String (s.ceilingDb, 1) + " dB ceiling between samples; "
                                                  "lower the ceiling or the lift for streaming"
                                                : juce::String())
         << "\n"
         << "Reduction:   compressor " << juce::String (s.compressorGainReductionDb, 2) << " dB, maximizer "
         << juce::String (s.limiterGainReductionDb, 2) << " dB (largest)\n"
         << "Balance:     " << (s.balanceAvailable ? juce::String (s.balanceScore, 2) + " against " + (s.referenceUsed ? juce::String ("the reference") : s.profile)
                                                   : juce::String ("not enough evidence"))
         << (s.balanceAvailable && s.balanceFocusHint != 0 ? juce::String (", furthest off: ") + bands[(size_t) (std::abs (s.balanceFocusHint) - 1)].displayName
                                                                 + (s.balanceFocusHint > 0 ? " (too much)" : " (too little)")
                                                           : juce::String())
         << "\n";

    if (s.correction == CorrectionRun::off)
        return text;

    text << "Correction:  " << (s.correction == CorrectionRun::learnThenHold ? "learned " + juce::String (s.passageStartSeconds, 1) + "-"
                                                                                     + juce::String (s.passageEndSeconds, 1) + " s, then held"
                                                                               : juce::String (correctionName (s.correction)))
         << "; profile " << s.profile << ", target " << s.loudnessTarget
         << (s.learnedDynamics.isNotEmpty() ? ", dynamics " + s.learnedDynamics : juce::String()) << "\n"
         << "Settled EQ:  ";
    for (int b : bandsInFrequencyOrder)
        text << bands[(size_t) b].displayName << " " << juce::String (s.settled.bandGainDb[b], 1) << " dB @ "
             << juce::roundToInt (s.settled.bandFrequencyHz[b]) << " Hz" << (b == air ? "\n" : ", ");
    text << "Settled:     low cut " << (s.settled.lowCutHz > 0.0f ? juce::String (s.settled.lowCutHz, 1) + " Hz" : juce::String ("off"))
         << ", high cut " << (s.settled.highCutHz > 0.0f ? juce::String (juce::roundToInt (s.settled.highCutHz)) + " Hz" : juce::String ("off"))
         << ", glue " << juce::String (s.settled.glue, 2) << ", speed " << juce::String (s.settled.speed, 2)
         << ", mix " << juce::String (s.settled.mix, 2) << ", width " << juce::String (s.settled.width, 3)
         << ", lift " << juce::String (s.settled.liftDb, 2) << " dB, ceiling " << juce::String (s.settled.ceilingDb, 2) << " dB\n";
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
    object->setProperty ("ceilingDb", s.ceilingDb);
    object->setProperty ("compressorGainReductionDb", s.compressorGainReductionDb);
    object->setProperty ("limiterGainReductionDb", s.limiterGainReductionDb);
    object->setProperty ("latencySamples", s.latencySamples);
    object->setProperty ("balanceScore", s.balanceScore);
    object->setProperty ("balanceAvailable", s.balanceAvailable);
    object->setProperty ("balanceFocusHint", s.balanceFocusHint);
    object->setProperty ("correction", correctionName (s.correction));
    object->setProperty ("reference", s.referenceUsed);
    if (s.correction != CorrectionRun::off)
    {
        object->setProperty ("profile", s.profile);
        object->setProperty ("loudnessTarget", s.loudnessTarget);
        if (s.correction == CorrectionRun::learnThenHold)
        {
            object->setProperty ("passageStartSeconds", s.passageStartSeconds);
            object->setProperty ("passageEndSeconds", s.passageEndSeconds);
            object->setProperty ("learnedDynamics", s.learnedDynamics);
        }
    }

    auto* settled = new juce::DynamicObject();
    for (int b = 0; b < numBands; ++b)
    {
        settled->setProperty (juce::String (bands[(size_t) b].key) + "GainDb", s.settled.bandGainDb[b]);
        settled->setProperty (juce::String (bands[(size_t) b].key) + "FrequencyHz", s.settled.bandFrequencyHz[b]);
    }
    settled->setProperty ("lowCutHz", s.settled.lowCutHz);
    settled->setProperty ("highCutHz", s.settled.highCutHz);
    settled->setProperty ("compressorGlue", s.settled.glue);
    settled->setProperty ("compressorSpeed", s.settled.speed);
    settled->setProperty ("compressorMix", s.settled.mix);
    settled->setProperty ("stereoWidth", s.settled.width);
    settled->setProperty ("limiterDriveDb", s.settled.liftDb);
    settled->setProperty ("limiterCeilingDb", s.settled.ceilingDb);
    object->setProperty ("settled", juce::var (settled));
    return juce::JSON::toString (juce::var (object), true);
}
} // namespace solmere::render
