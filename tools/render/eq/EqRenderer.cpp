#include "tools/render/eq/EqRenderer.h"

#include "tools/render/eq/EqPicture.h"

#include "eq/EditorCommands.h"
#include "core/TonalEq.h"
#include "eq/PluginProcessor.h"
#include "tools/render/AudioSources.h"
#include "tools/render/OutputFiles.h"
#include "tools/render/ParameterSettings.h"
#include "tools/render/Passage.h"
#include "tools/render/PlayThrough.h"
#include "tools/render/WavSink.h"

namespace solmere::render
{
using namespace solmere::eq;

namespace
{
    EqRenderResult badInput (const juce::String& message) { return { 2, message, {} }; }
    EqRenderResult failed (const juce::String& message) { return { 1, message, {} }; }

    /** Loads a saved state, then sets the goal and every --set in order, as a host would before playing. */
    juce::String configure (PellixAudioProcessor& processor, const EqRenderOptions& options, int numChannels,
                            const juce::MemoryBlock& savedState)
    {
        if (auto problem = setChannelLayout (processor, numChannels); problem.isNotEmpty())
            return problem;
        if (savedState.getSize() > 0)
            processor.setStateInformation (savedState.getData(), (int) savedState.getSize());
        if (options.goal)
            processor.setLearnProfileFromEditor (*options.goal);
        for (const auto& [id, value] : options.settings)
            if (auto problem = applySetting (processor, id, value); problem.isNotEmpty())
                return problem;
        return {};
    }

    /** Prepares the processor and plays it silence until it has settled on the settings: band and cut
        amounts move towards theirs a step per block, and the gain, band and cut ramps run for up to
        0.45 s. The file then starts with the EQ as set, as in a host that has been playing. Silent
        blocks leave source estimation where it starts. */
    void settle (PellixAudioProcessor& processor, double sampleRate, int blockSize, int numChannels)
    {
        processor.prepareToPlay (sampleRate, blockSize);
        // At least 64 blocks and 0.6 s of silence, made up to whole source-detection frames (10.7 ms),
        // so the file starts on a frame's edge at every rate and block size: where it starts within a
        // frame can move a borderline source's first decision by a second.
        const auto rampBlocks = (int) std::ceil (0.6 * sampleRate / blockSize);
        auto samples = (juce::int64) std::max (64, rampBlocks) * blockSize;
        int framesUnit = 1; // the fewest frames that are a whole number of samples at this rate
        while (framesUnit < 1000 && std::abs (std::remainder (512.0 * framesUnit * sampleRate / 48000.0, 1.0)) > 1.0e-9)
            ++framesUnit;
        const auto unit = (juce::int64) std::llround (512.0 * framesUnit * sampleRate / 48000.0);
        if (unit > 0 && framesUnit < 1000)
            samples = (samples + unit - 1) / unit * unit;
        juce::AudioBuffer<float> silence (numChannels, blockSize);
        juce::MidiBuffer midi;
        for (juce::int64 done = 0; done < samples;)
        {
            const int n = (int) std::min<juce::int64> (blockSize, samples - done);
            silence.setSize (numChannels, n, false, false, true);
            silence.clear();
            processor.processBlock (silence, midi);
            done += n;
        }
    }

    /** Plays the whole file to a processor set up as the render's and records what source detection
        decides, so Learn can then use what it heard rather than General. */
    juce::String listenForSource (const EqRenderOptions& options, InputSource& source, const juce::MemoryBlock& savedState,
                                  SourceTimeline& timeline)
    {
        PellixAudioProcessor listener;
        const int numChannels = source.getNumChannels();
        if (auto problem = configure (listener, options, numChannels, savedState); problem.isNotEmpty())
            return problem;
        settle (listener, source.getSampleRate(), options.blockSize, numChannels);
        juce::AudioBuffer<float> buffer (numChannels, options.blockSize);
        juce::MidiBuffer midi;
        source.seek (0);
        for (juce::int64 done = 0; done < source.getLengthInSamples();)
        {
            const int n = (int) std::min<juce::int64> (options.blockSize, source.getLengthInSamples() - done);
            buffer.setSize (numChannels, n, false, false, true);
            source.read (buffer, n);
            listener.processBlock (buffer, midi);
            done += n;
            timeline.record ((double) done / source.getSampleRate(), listener.getEffectiveSourceContext(),
                             listener.getSourceContextConfidence());
        }
        return {};
    }

    /** Seconds of audio the source detection needs before it can decide: four of usable signal,
        then the confidence ramp and a stable candidate. */
    constexpr double detectionSeconds = 4.0 + 1.5;

    EqRenderSummary summarise (const EqRenderOptions& options, const InputSource& source, const PellixAudioProcessor& p,
                               const PassLevels& levels, const SourceTimeline& timeline, PassageRange passage)
    {
        EqRenderSummary s;
        s.correction = options.correction;
        if (options.correction == CorrectionRun::learnThenHold)
        {
            s.passageStartSeconds = (double) passage.start / source.getSampleRate();
            s.passageEndSeconds = (double) (passage.start + passage.length) / source.getSampleRate();
        }
        s.held = p.isCorrectEnabled() && p.getCorrectionMode() == 1 && p.isCorrectionHeld();
        s.followMode = p.getCorrectionMode() == 1;
        s.output = options.output;
        s.sampleRate = source.getSampleRate();
        s.numChannels = source.getNumChannels();
        s.numFrames = source.getLengthInSamples();
        s.bitsPerSample = WavSink::bitsFor (options.format);
        s.latencySamples = p.getLatencySamples();
        s.loudness = levels.output;
        s.inputLoudness = levels.input;
        s.truePeakDb = levels.truePeakDb;

        s.goal = p.getLearnProfileIndex();
        s.goalName = p.getLearnProfileName (s.goal);
        s.goalId = eqLearnProfileId (s.goal);
        s.selectedSource = p.getSourceContextName (p.getSelectedSourceContext());
        s.detecting = p.getSelectedSourceContext() == contextAuto;
        s.detection = timeline;
        s.detectedSource = p.getSourceContextName (p.getEffectiveSourceContext());
        s.sourceConfidence = p.getSourceContextConfidence();

        const auto& params = p.getParameterSet();
        s.bypass = params.bypass != nullptr && params.bypass->get();
        s.correctOn = p.isCorrectEnabled();
        s.overallGainDb = p.getOverallGainDb();
        s.lowCutHz = p.getLowCutHz();
        s.highCutHz = p.getHighCutHz();
        // What the filters use: no section is designed above 0.45 of the sample rate.
        s.highCutHz = s.highCutHz > 0.0f ? TonalEq::designedFrequencyHz (s.highCutHz, s.sampleRate) : 0.0f;
        s.lowCutHz = s.lowCutHz > 0.0f ? TonalEq::designedFrequencyHz (s.lowCutHz, s.sampleRate) : 0.0f;
        for (int b = 0; b < numBands; ++b)
        {
            const auto& band = bands[(size_t) b];
            s.bandGainDb[b] = amountToDb (p.getAppliedBandAmount (b));
            s.bandFrequencyHz[b] = TonalEq::designedFrequencyHz (
                band.lowHz * std::pow (band.highHz / band.lowHz, p.getDimensionFrequencyNorm (b)), s.sampleRate);
        }

        const double seconds = (double) source.getLengthInSamples() / source.getSampleRate();
        if (s.detecting && seconds < detectionSeconds)
            s.warnings.add ("the file is " + juce::String (seconds, 2) + " s long: source detection needs at least "
                            + juce::String (detectionSeconds, 1) + " s of usable audio to decide, so the source stayed General");
        return s;
    }
} // namespace

EqRenderResult renderEq (const EqRenderOptions& options, const ProgressCallback& progress)
{
    if (! options.demo && sameFile (options.input, options.output))
        return badInput ("the output file is the input file; choose another output path");

    juce::String error;
    auto source = options.demo ? makeEqDemoSource (options.demoSource, options.demoSeconds)
                               : openFileSource (options.input, error, "processed");
    if (source == nullptr)
        return badInput (error);
    const double sampleRate = source->getSampleRate();
    const int numChannels = source->getNumChannels();
    if (source->getLengthInSamples() <= 0)
        return badInput ("'" + options.input.getFullPathName() + "' contains no audio");

    juce::MemoryBlock savedState;
    if (options.loadState != juce::File())
    {
        if (! options.loadState.loadFileAsData (savedState))
            return badInput ("cannot read the state file '" + options.loadState.getFullPathName() + "'");
        const auto xml = juce::AudioProcessor::getXmlFromBinary (savedState.getData(), (int) savedState.getSize());
        if (xml == nullptr || ! xml->hasTagName ("PellixState"))
            return badInput ("'" + options.loadState.getFullPathName() + "' is not a Solmere EQ state");
    }

    auto processor = std::make_unique<PellixAudioProcessor>();
    if (auto problem = configure (*processor, options, numChannels, savedState); problem.isNotEmpty())
        return badInput (problem);

    PassageRange passage;
    if (options.correction == CorrectionRun::learnThenHold)
    {
        if (options.passage)
        {
            passage.start = (juce::int64) std::llround (options.passage->first * sampleRate);
            passage.length = (juce::int64) std::llround (options.passage->second * sampleRate) - passage.start;
            if (passage.start + passage.length > source->getLengthInSamples())
                return badInput ("--passage ends after the end of the input ("
                                 + juce::String ((double) source->getLengthInSamples() / sampleRate, 2) + " s)");
        }
        else
        {
            passage = findLoudestPassage (*source);
        }
    }

    if (options.picture != juce::File() && ! options.picture.getParentDirectory().isDirectory())
        return badInput ("cannot write the picture '" + options.picture.getFullPathName() + "': its folder does not exist");

    // Only when everything is good does the output (a temporary beside it, until commit) appear.
    WavSink sink (options.output, sampleRate, numChannels, options.format, options.blockSize);
    if (sink.getError().isNotEmpty())
        return badInput (sink.getError());

    // A passage is played again and again until Learn completes; below a tenth of a second that is a
    // click, not a source to learn from.
    constexpr double shortestLearnableSeconds = 0.1;
    const double inputSeconds = (double) source->getLengthInSamples() / sampleRate;
    if (options.correction == CorrectionRun::learnThenHold && inputSeconds < shortestLearnableSeconds)
        return badInput ("'" + options.input.getFileName() + "' is " + juce::String (inputSeconds, 4)
                         + " s long: too short to learn from (Learn needs at least " + juce::String (shortestLearnableSeconds, 1)
                         + " s); render it with --set correct=off or --load-state");

    // With the source on Auto, detection listens to the whole file first, and Learn then learns with
    // what it decided at the end: the file holds one source, and by its end detection has heard the
    // most of it (an early guess, a guitar for a voice's first words, is not what Learn should use).
    int learnedSource = -1;
    bool learnedSourceDetected = false;
    if (options.correction == CorrectionRun::learnThenHold && processor->getSelectedSourceContext() == contextAuto)
    {
        SourceTimeline heard;
        if (auto problem = listenForSource (options, *source, savedState, heard); problem.isNotEmpty())
            return badInput (problem);
        learnedSource = heard.getChanges().empty() ? contextGeneral : heard.getChanges().back().context;
        learnedSourceDetected = learnedSource != contextGeneral;
    }

    int passageBlocks = 0, usableBlocks = 0;
    if (options.correction == CorrectionRun::learnThenHold)
    {
        // The listening pass, as a user would: Learn, the passage, Hold. The file is then rendered by a
        // processor started from that learned state, so nothing of the listening pass leaks into it and
        // the render equals a render of the saved state.
        settle (*processor, sampleRate, options.blockSize, numChannels);
        if (learnedSourceDetected)
            processor->startSourceDetectionFrom (learnedSource);
        const auto holdIfAsked = [&] (PellixAudioProcessor& p)
        {
            ++passageBlocks;
            usableBlocks += p.getSignalRms() >= 0.006f && p.getSignalPeak() <= 0.96f ? 1 : 0;
            return solmere::eq::engageHoldIfAsked (p);
        };
        if (! learnUntilHeld (*processor, *source, passage, options.blockSize,
                              [] (PellixAudioProcessor& p) { solmere::eq::pressLearn (p); }, holdIfAsked))
            return badInput ("could not learn from the passage: too little of it is usable (quieter than about -44 dBFS "
                             "RMS, or peaking above 0.96); lower the level with --set overallGain=-3, or choose another --passage");
        juce::MemoryBlock learned;
        processor->getStateInformation (learned);
        processor = std::make_unique<PellixAudioProcessor>();
        if (auto problem = setChannelLayout (*processor, numChannels); problem.isNotEmpty())
            return badInput (problem);
        processor->setStateInformation (learned.getData(), (int) learned.getSize());
    }
    else if (options.correction == CorrectionRun::follow)
    {
        solmere::eq::pressFollow (*processor);
    }

    settle (*processor, sampleRate, options.blockSize, numChannels);

    SourceTimeline timeline;
    const bool detecting = processor->getSelectedSourceContext() == contextAuto;
    std::unique_ptr<EqWindowPicture> picture;
    if (options.picture != juce::File())
        picture = std::make_unique<EqWindowPicture> (*processor, sampleRate, source->getLengthInSamples());
    PassHooks hooks;
    hooks.afterBlock = [&] (juce::int64 samplesRead)
    {
        if (detecting)
            timeline.record ((double) samplesRead / sampleRate, processor->getEffectiveSourceContext(), processor->getSourceContextConfidence());
        if (picture != nullptr)
            picture->afterBlock (samplesRead);
    };

    PassLevels levels;
    const auto passProgress = [&] (double f) { if (progress) progress (std::min (0.99, f)); };
    if (playThrough (*processor, *source, sink, options.blockSize, hooks, levels, passProgress).isNotEmpty())
        return failed ("writing '" + options.output.getFullPathName() + "' failed (disk full?)");
    juce::MemoryBlock pictureFile;
    if (picture != nullptr)
    {
        pictureFile = picture->drawPng();
        picture = nullptr;
        if (pictureFile.isEmpty())
            return failed ("could not draw the window picture");
    }
    processor->releaseResources();

    if (! sink.commit())
        return failed ("could not finish '" + options.output.getFullPathName() + "'");
    if (options.picture != juce::File() && ! writeAtomically (options.picture, pictureFile.getData(), pictureFile.getSize()))
        return failed ("could not write the picture '" + options.picture.getFullPathName() + "'");
    if (options.saveState != juce::File())
    {
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        if (! writeAtomically (options.saveState, state.getData(), state.getSize()))
            return failed ("could not write the state file '" + options.saveState.getFullPathName() + "'");
    }
    if (progress)
        progress (1.0);
    auto summary = summarise (options, *source, *processor, levels, timeline, passage);
    summary.learnedSource = learnedSource;
    summary.learnedSourceDetected = learnedSourceDetected;
    if (auto warning = source->getWarning(); warning.isNotEmpty())
        summary.warnings.add (warning);
    if (passageBlocks > 0)
    {
        summary.usablePassageShare = (float) usableBlocks / (float) passageBlocks;
        if (summary.usablePassageShare < 0.5f)
            summary.warnings.add ("only " + juce::String (juce::roundToInt (100.0f * summary.usablePassageShare))
                                  + " % of the learned passage was usable (the rest too quiet, below about -44 dBFS RMS, or "
                                    "peaking above 0.96): the EQ learned from little or nothing; choose a louder, unclipped "
                                    "--passage or set overallGain");
    }
    return { 0, {}, summary };
}
} // namespace solmere::render
