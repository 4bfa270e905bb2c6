/*
 * Drives a complete render. It checks the files, opens the source, configures and settles the
 * processor, and runs one pass, or, with --integrated, a series of passes steered by
 * DeliverySearch. Only the best pass's sink is committed. The summary, saved state and report are
 * all taken from that pass's record. Bad input returns status 2, and failures to write return 1.
 */
#include "tools/render/Renderer.h"

#include "master/PluginProcessor.h"
#include "tools/render/AudioSources.h"
#include "tools/render/FileReport.h"
#include "tools/render/LoudnessDelivery.h"
#include "tools/render/ManualControls.h"
#include "tools/render/MasterSetup.h"
#include "tools/render/RenderPass.h"
#include "tools/render/TruePeakReader.h"
#include "tools/render/WavSink.h"

namespace solmere::render
{
namespace
{
    // First compares paths with symbolic links resolved, then compares file identifiers for
    // existing files.
    bool sameFile (const juce::File& a, const juce::File& b)
    {
        if (a.getLinkedTarget().getFullPathName() == b.getLinkedTarget().getFullPathName())
            return true;
        // Hard links and other aliases share the file identifier (the inode on Linux).
        return a.existsAsFile() && b.existsAsFile() && a.getFileIdentifier() == b.getFileIdentifier();
    }

    // Status 2 marks bad input, with no summary.
    RenderResult badInput (const juce::String& message) { return { 2, message, {} }; }

    std::unique_ptr<InputSource> openSource (const RenderOptions& options, juce::String& error)
    {
        return options.demo ? makeDemoSource (options.demoSeconds) : openFileSource (options.input, error);
    }

    // Writes to a hidden temporary file beside the target and replaces the target only once all
    // bytes are written, so a failed write leaves any previous file as it was.
    bool writeAtomically (const juce::File& file, const void* data, size_t size)
    {
        juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
        if (! temporary.getFile().replaceWithData (data, size))
            return false;
        return temporary.overwriteTargetFileWithTemporary();
    }

    // Reads the settled values straight from the processor. Band frequencies are interpolated on a
    // log scale, so a norm of 0 gives lowHz and a norm of 1 gives highHz.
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

    /** Everything a pass leaves that the summary, the report and the saved state need. */
    struct PassRecord
    {
        // Holding the sink here keeps the chosen pass's file alive after the loop. Replacing or
        // dropping the record takes its file with it.
        std::unique_ptr<WavSink> sink;
        PassFigures figures;
        RenderSummary::Settled settled;
        MasterReportValues report;
        juce::MemoryBlock state;
        juce::String profile, loudnessTarget, learnedDynamics;
        bool maximizerOn = true, referenceUsed = false, correctOn = false;
        float overallGainDb = 0.0f;
    };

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
        r.maximizerOn = processor.isMaximizerSectionEnabled() && ! processor.getParameterSet().bypass->get();
        r.referenceUsed = processor.hasReferenceProfile();
        r.overallGainDb = processor.getOverallGainDb();
        r.correctOn = processor.isCorrectEnabled();
        return r;
    }

    bool maximizerAvailable (const PellixAudioProcessor& p)
    {
        return p.isMaximizerSectionEnabled() && ! p.getParameterSet().bypass->get();
    }
} // namespace

RenderResult renderMaster (const RenderOptions& options, const ProgressCallback& progress)
{
    // Checked before anything is opened or created, catching links and hard links that the
    // parser's path comparison cannot see.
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

    auto processor = std::make_unique<PellixAudioProcessor>();
    if (auto problem = configureMaster (*processor, options, numChannels); problem.isNotEmpty())
        return badInput (problem);
    if (options.integrated && ! maximizerAvailable (*processor))
        return badInput ("--integrated needs the maximizer: it reaches the loudness with the lift, under the ceiling");

    PassageRange passage;
    if (options.passage)
    {
        // Seconds are rounded to samples. At 48 kHz, "30-38" gives start 1,440,000 and length
        // 384,000. Only the end needs checking, since the parser already ensures end > start.
        passage.start = (juce::int64) std::llround (options.passage->first * sampleRate);
        passage.length = (juce::int64) std::llround (options.passage->second * sampleRate) - passage.start;
        if (passage.start + passage.length > total)
            return badInput ("--passage ends after the end of the input (" + juce::String ((double) total / sampleRate, 2) + " s)");
    }

    // Only now that the input and every setting are known good may an output file appear.
    auto makeSink = [&] { return std::make_unique<WavSink> (options.output, sampleRate, numChannels, options.format, blockSize); };
    auto sink = makeSink();
    if (sink->getError().isNotEmpty())
        return badInput (sink->getError());

    // A learned master with no --passage learns from the loudest passage. Other modes keep the
    // default PassageRange.
    if (options.correction == CorrectionRun::learnThenHold && ! options.passage)
        passage = findLoudestPassage (*source);
    if (auto problem = settleMaster (*processor, options, *source, passage, blockSize); problem.isNotEmpty())
        return badInput (problem);

    // A held or uncorrected master renders the same file every time it is started again; a master
    // that keeps adapting is made afresh for every pass.
    const bool frozen = isMasterFrozen (*processor);
    std::optional<DeliverySearch> search;
    if (options.integrated)
        search.emplace (*options.integrated, processor->getOverallGainDb());

    const auto writeFailed = [&] { return RenderResult { 1, "writing '" + options.output.getFullPathName() + "' failed (disk full?)", {} }; };
    const int plannedPasses = search ? DeliverySearch::maxPasses : 1;
    std::optional<DeliverySettings> settings;
    std::optional<PassRecord> best;
    for (int pass = 0;; ++pass)
    {
        if (pass > 0)
        {
            // An adapting master is rebuilt and settled again, so every pass starts from the same
            // learned state rather than from where the last pass left off.
            if (! frozen)
            {
                processor = std::make_unique<PellixAudioProcessor>();
                if (auto problem = configureMaster (*processor, options, numChannels); problem.isNotEmpty())
                    return badInput (problem);
                if (auto problem = settleMaster (*processor, options, *source, passage, blockSize); problem.isNotEmpty())
                    return badInput (problem);
            }
            // Each pass writes a fresh sink because the previous one moved into its record.
            // Failing here is status 1, unlike the first sink's status 2.
            sink = makeSink();
            if (sink->getError().isNotEmpty())
                return { 1, sink->getError(), {} };
        }
        // Settings exist only from the second pass of a search on, and they impose the lift and
        // overall gain the search asked for.
        if (settings)
        {
            processor->setLimiterDriveDbFromEditor (settings->liftDb);
            processor->setOverallGainDbFromEditor (settings->overallGainDb);
        }

        startRenderPass (*processor, sampleRate, blockSize);
        PassFigures figures;
        // Spreads progress over the planned passes. With 4 planned passes, halfway through pass 1
        // reports 0.375. The value is capped at 0.99 so that 1.0 arrives only after every file is
        // written.
        const auto passProgress = [&] (double f) { if (progress) progress (std::min (0.99, (pass + f) / plannedPasses)); };
        if (renderPass (*processor, *source, *sink, blockSize, figures, passProgress).isNotEmpty())
            return writeFailed();

        auto record = recordPass (*processor, std::move (sink), figures);
        record.settled.liftForDelivery = settings.has_value();
        if (! search)
        {
            best = std::move (record);
            break;
        }

        // The search is given this pass's lift, overall gain, measured integrated loudness and
        // limiter reduction. It returns the next settings, or nothing once it stops.
        settings = search->record ({ processor->getLimiterDriveDb(), processor->getOverallGainDb() }, figures.output.integratedLufs,
                                   figures.limiterDb);
        if (search->getBestPass() == pass)
            best = std::move (record); // the file of a worse pass goes with its record
        if (! settings)
            break;
    }
    processor->releaseResources();

    // Only the best pass's output reaches the final path. Until then the output exists only as the
    // sink's temporary file.
    if (! best->sink->commit())
        return { 1, "could not finish '" + options.output.getFullPathName() + "'", {} };

    RenderSummary summary;
    summary.output = options.output;
    summary.sampleRate = sampleRate;
    summary.numChannels = numChannels;
    summary.numFrames = total;
    summary.bitsPerSample = WavSink::bitsFor (options.format);
    // Latency is read from the last processor, which is the same one in a frozen run or an equally
    // configured one otherwise.
    summary.latencySamples = processor->getLatencySamples();
    summary.loudness = best->figures.output;
    summary.inputLoudness = best->figures.input;
    summary.truePeakDb = best->figures.truePeakDb;
    summary.truePeakToleranceDb = TruePeakReader::warningToleranceDb;
    summary.ceilingDb = best->settled.ceilingDb;
    summary.maximizerOn = best->maximizerOn;
    summary.compressorGainReductionDb = best->figures.compressorDb;
    summary.limiterGainReductionDb = best->figures.limiterDb;
    summary.correction = options.correction;
    summary.correctOn = best->correctOn;
    summary.passageStartSeconds = (double) passage.start / sampleRate;
    summary.passageEndSeconds = (double) (passage.start + passage.length) / sampleRate;
    summary.profile = best->profile;
    summary.loudnessTarget = best->loudnessTarget;
    // The choice text, such as "-10 LUFS", is parsed back to a number, and -10 is used if it
    // cannot be read.
    summary.loudnessTargetLufs = (float) parseLufs (best->loudnessTarget).value_or (-10.0);
    summary.learnedDynamics = best->learnedDynamics;
    summary.settled = best->settled;
    summary.balanceScore = best->figures.balance.score;
    summary.balanceAvailable = best->figures.balance.available;
    summary.balanceFocusHint = MasterBalanceMeter::focusHint (best->figures.balance);
    summary.balanceSeconds = best->figures.balanceSeconds;
    summary.referenceUsed = best->referenceUsed;
    if (search)
    {
        auto& d = summary.delivery;
        d.requested = true;
        d.requestedLufs = *options.integrated;
        d.met = search->isMet();
        d.passes = search->getPassCount();
        d.liftDb = best->settled.liftDb;
        d.overallGainDb = best->overallGainDb;
        d.reason = search->getReason();
    }

    // The state and report are written after the audio is committed, so a failure here returns 1
    // with the output file already in place.
    if (options.saveState != juce::File() && ! writeAtomically (options.saveState, best->state.getData(), best->state.getSize()))
        return { 1, "could not write the state file '" + options.saveState.getFullPathName() + "'", {} };
    if (options.report != juce::File())
    {
        const auto report = formatFileReport (best->report, summary);
        if (! writeAtomically (options.report, report.toRawUTF8(), report.getNumBytesAsUTF8()))
            return { 1, "could not write the report '" + options.report.getFullPathName() + "'", {} };
    }
    // The only report of 1.0, since every pass's progress was capped at 0.99.
    if (progress)
        progress (1.0);
    return { 0, {}, summary };
}
} // namespace solmere::render
