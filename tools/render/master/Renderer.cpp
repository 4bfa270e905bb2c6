#include "tools/render/master/Renderer.h"

#include "master/PluginProcessor.h"
#include "tools/render/AudioSources.h"
#include "tools/render/OutputFiles.h"
#include "tools/render/Passage.h"
#include "tools/render/WavSink.h"
#include "tools/render/master/AutoMaster.h"
#include "tools/render/master/CodecCheck.h"
#include "tools/render/master/DemoMix.h"
#include "tools/render/master/FileReport.h"
#include "tools/render/master/LoudnessDelivery.h"
#include "tools/render/master/MasterSetup.h"
#include "tools/render/master/RenderPass.h"
#include "tools/render/master/WindowPicture.h"

namespace solmere::render
{
using namespace solmere::master;

namespace
{
    /** A render in progress: what the prepare phase opened and checked, and the processor the
        listening and render passes play through. */
    struct Render
    {
        explicit Render (const RenderOptions& o) : options (o) {}

        const RenderOptions& options;
        std::unique_ptr<InputSource> source;
        double sampleRate = 0.0;
        int numChannels = 0;
        juce::int64 total = 0;
        std::unique_ptr<PellixAudioProcessor> processor;
        PassageRange passage;
        bool nothingToLearn = false;   // the input is digital silence
        float requestedCeilingDb = 0.0f;
        float userGainDb = 0.0f;               // the overall gain before any delivery moved it
        std::optional<float> ceilingOverride;  // a ceiling lowered for the codecs
        std::optional<double> heldLufs;        // the loudness kept while the ceiling comes down for the codecs
        juce::String ffmpeg;
        std::unique_ptr<WavSink> sink; // the output of the next pass

        std::unique_ptr<WavSink> makeSink() const
        {
            return std::make_unique<WavSink> (options.output, sampleRate, numChannels, options.format, options.blockSize);
        }
    };

    RenderResult proceed() { return {}; }
    RenderResult badInput (const juce::String& message) { return { 2, message, {} }; }
    RenderResult failed (const juce::String& message) { return { 1, message, {} }; }

    bool maximizerAvailable (const PellixAudioProcessor& p)
    {
        return p.isMaximizerSectionEnabled() && ! p.getParameterSet().bypass->get();
    }

    //============================================================================== prepare
    /** Opens the input, configures the processor and checks every setting; only when all of it is good
        does the output file (a temporary beside it, until the render commits) appear. */
    RenderResult prepare (Render& r)
    {
        const auto& options = r.options;
        if (! options.demo && sameFile (options.input, options.output))
            return badInput ("the output file is the input file; choose another output path");

        juce::String error;
        r.source = options.demo ? makeDemoSource (options.demoSeconds) : openFileSource (options.input, error, "mastered");
        if (r.source == nullptr)
            return badInput (error);

        r.sampleRate = r.source->getSampleRate();
        r.numChannels = r.source->getNumChannels();
        r.total = r.source->getLengthInSamples();
        if (r.total <= 0)
            return badInput ("'" + options.input.getFullPathName() + "' contains no audio");

        r.processor = std::make_unique<PellixAudioProcessor>();
        if (auto problem = configureMaster (*r.processor, options, r.numChannels); problem.isNotEmpty())
            return badInput (problem);
        r.requestedCeilingDb = r.processor->getLimiterCeilingDb();
        r.userGainDb = r.processor->getOverallGainDb();
        if (! options.codecs.empty())
        {
            juce::String why;
            r.ffmpeg = findFfmpeg (why);
            if (r.ffmpeg.isEmpty())
                return badInput (why);
        }
        if (options.integrated && ! maximizerAvailable (*r.processor))
            return badInput ("--integrated needs the maximizer: it reaches the loudness with the lift, under the ceiling");

        if (options.passage)
        {
            r.passage.start = (juce::int64) std::llround (options.passage->first * r.sampleRate);
            r.passage.length = (juce::int64) std::llround (options.passage->second * r.sampleRate) - r.passage.start;
            if (r.passage.start + r.passage.length > r.total)
                return badInput ("--passage ends after the end of the input (" + juce::String ((double) r.total / r.sampleRate, 2) + " s)");
        }

        if (options.picture != juce::File() && ! options.picture.getParentDirectory().isDirectory())
            return badInput ("cannot write '" + options.picture.getFullPathName() + "': the folder does not exist");

        r.sink = r.makeSink();
        if (r.sink->getError().isNotEmpty())
            return badInput (r.sink->getError());
        return proceed();
    }

    //============================================================================== listening pass
    /** Prepares the processor for the input and settles it: a learned master listens to its passage and
        is held; Follow is engaged; otherwise the settings stand. */
    RenderResult settle (Render& r)
    {
        if (! r.nothingToLearn)
        {
            if (settleMaster (*r.processor, r.options, *r.source, r.passage, r.options.blockSize).isNotEmpty())
                return badInput ("could not learn from the passage: " + whyNotLearnable (measurePassage (*r.source, r.passage)));
            return proceed();
        }
        // Silence: the settings stand as they are, nothing is learned.
        auto asTheyAre = r.options;
        asTheyAre.correction = CorrectionRun::fromState;
        settleMaster (*r.processor, asTheyAre, *r.source, r.passage, r.options.blockSize);
        return proceed();
    }

    /** The listening pass: a learned master listens to the loudest passage unless --passage chose one.
        A file of digital silence has nothing to learn and renders with the settings as they are. */
    RenderResult listen (Render& r)
    {
        if (r.options.correction == CorrectionRun::learnThenHold && ! r.options.passage)
        {
            r.passage = findLoudestPassage (*r.source);
            r.nothingToLearn = measurePassage (*r.source, r.passage).peak == 0.0f
                               && measurePassage (*r.source, { 0, r.total }).peak == 0.0f;
        }
        return settle (r);
    }

    /** A processor configured and settled afresh on the same passage, as the first was: a master that
        keeps adapting would otherwise start the next pass where the last one left it. */
    RenderResult startAfresh (Render& r)
    {
        r.processor = std::make_unique<PellixAudioProcessor>();
        if (auto problem = configureMaster (*r.processor, r.options, r.numChannels); problem.isNotEmpty())
            return badInput (problem);
        return settle (r);
    }

    //============================================================================== render passes
    /** Renders the whole file from its first sample, once, or pass after pass while a delivery search
        sets the lift. Leaves the record of the pass whose file is kept in kept. */
    RenderResult renderPasses (Render& r, std::optional<DeliverySearch>& search, std::optional<PassRecord>& kept,
                               const ProgressCallback& progress, std::optional<DeliverySettings> settings = {}, bool again = false)
    {
        const auto& options = r.options;
        // A held or uncorrected master renders the same file every time it is started again.
        const bool frozen = isMasterFrozen (*r.processor);
        search.reset();
        if (options.integrated)
            search.emplace (*options.integrated, r.userGainDb);
        else if (r.heldLufs)
            search.emplace (*r.heldLufs, r.userGainDb);

        const int plannedPasses = search ? DeliverySearch::maxPasses : 1;
        for (int pass = 0;; ++pass)
        {
            if (pass > 0 || again)
            {
                if (! frozen)
                    if (auto result = startAfresh (r); result.exitCode != 0)
                        return result;
                r.sink = r.makeSink();
                if (r.sink->getError().isNotEmpty())
                    return failed (r.sink->getError());
            }
            if (settings)
            {
                r.processor->setLimiterDriveDbFromEditor (settings->liftDb);
                r.processor->setOverallGainDbFromEditor (settings->overallGainDb);
            }
            if (r.ceilingOverride)
                r.processor->setLimiterCeilingDbFromEditor (*r.ceilingOverride);

            startRenderPass (*r.processor, r.sampleRate, options.blockSize);
            PassFigures figures;
            const auto passProgress = [&] (double f) { if (progress) progress (std::min (0.99, (pass + f) / plannedPasses)); };
            // The window watches the end of every pass; the kept pass's picture is the one written.
            std::unique_ptr<WindowPicture> window;
            std::function<void (juce::int64)> watch;
            if (options.picture != juce::File())
            {
                window = std::make_unique<WindowPicture> (*r.processor, r.sampleRate, r.total);
                watch = [&window] (juce::int64 read) { window->afterBlock (read); };
            }
            if (renderPass (*r.processor, *r.source, *r.sink, options.blockSize, figures, passProgress, watch).isNotEmpty())
                return failed ("writing '" + options.output.getFullPathName() + "' failed (disk full?)");

            auto record = recordPass (*r.processor, std::move (r.sink), figures);
            record.requestedCeilingDb = r.requestedCeilingDb;
            record.nothingLearned = r.nothingToLearn;
            if (window != nullptr)
                record.picture = window->snapshot();
            window.reset();
            record.settled.liftForDelivery = settings.has_value();
            record.settled.liftHeldLoudness = settings.has_value() && ! options.integrated;
            record.settled.ceilingForCodecs = r.ceilingOverride.has_value();
            if (! search)
            {
                kept = std::move (record);
                break;
            }

            settings = search->record ({ r.processor->getLimiterDriveDb(), r.processor->getOverallGainDb() },
                                       figures.output.integratedLufs, figures.limiterDb);
            if (search->getBestPass() == pass)
                kept = std::move (record); // the file of a worse pass goes with its record
            if (! settings)
                break;
        }
        r.processor->releaseResources();
        return proceed();
    }

    RenderResult commit (const Render& r, const PassRecord& kept)
    {
        if (! kept.sink->commit())
            return failed ("could not finish '" + r.options.output.getFullPathName() + "'");
        return proceed();
    }

    //============================================================================== codecs
    std::vector<CodecReading> readCodecs (const Render& r, juce::String& error)
    {
        std::vector<CodecReading> readings;
        for (const auto& codec : r.options.codecs)
        {
            readings.push_back (readThroughCodec (r.ffmpeg, r.options.output, codec));
            if (readings.back().error.isNotEmpty())
                error = readings.back().error;
        }
        return readings;
    }

    /** How far the worst --codec-safe codec decodes above the ceiling asked for, in dB (0 or less: none). */
    float worstOvershoot (const Render& r, const std::vector<CodecReading>& readings)
    {
        float worst = -100.0f;
        for (const auto& reading : readings)
            if (reading.codec.safe)
                worst = std::max (worst, reading.truePeakDb - r.requestedCeilingDb);
        return worst;
    }

    /** Checks the committed master through each codec; with --codec-safe, lowers the ceiling under the
        file's true peak by the worst overshoot (on the ceiling's 0.1 dB steps) and renders again,
        until every safe codec decodes at or under the ceiling asked for, at most four more times. */
    RenderResult checkCodecs (Render& r, std::optional<DeliverySearch>& search, std::optional<PassRecord>& kept, CodecOutcome& outcome,
                              const ProgressCallback& progress)
    {
        constexpr int maxExtraRenders = 4;
        constexpr float lowestCeilingDb = -6.0f;
        juce::String error;
        outcome.checked = true;
        outcome.requestedCeilingDb = outcome.finalCeilingDb = kept->settled.ceilingDb;
        outcome.lufsBefore = outcome.lufsAfter = kept->figures.output.integratedLufs;
        outcome.before = outcome.after = readCodecs (r, error);
        if (error.isNotEmpty())
            return failed (error);
        for (const auto& codec : r.options.codecs)
            outcome.safeAsked = outcome.safeAsked || codec.safe;

        float ceiling = kept->settled.ceilingDb;
        float lastOvershoot = 100.0f;
        bool quieterTried = false;
        while (outcome.safeAsked && worstOvershoot (r, outcome.after) > 0.0f)
        {
            // An overshoot the last lowering did not reduce comes from passages the maximizer does not
            // touch, or from the encoder's own noise, which rides on the loudness: a lower ceiling
            // cannot reach it, only a quieter master can. Without --integrated the master may give up
            // that much loudness, once; a loudness the user asked for is kept and the miss reported.
            const float overshoot = worstOvershoot (r, outcome.after);
            const float overshootStep = std::ceil (overshoot * 10.0f - 1.0e-3f) / 10.0f;
            const bool quieter = overshoot >= lastOvershoot && r.heldLufs && ! quieterTried;
            if (overshoot >= lastOvershoot && ! quieter)
            {
                outcome.safe = false;
                outcome.reason = "lowering the ceiling left the overshoot at " + juce::String (overshoot, 2)
                                 + " dB: it comes from passages the maximizer does not touch, or from the encoder itself; a master "
                                 + juce::String (std::max (0.1f, overshootStep), 1) + " dB quieter would stay under it";
                break;
            }
            lastOvershoot = overshoot;
            if (outcome.extraRenders == maxExtraRenders || (! quieter && ceiling <= lowestCeilingDb + 0.05f))
            {
                outcome.safe = false;
                outcome.reason = outcome.extraRenders < maxExtraRenders ? "the ceiling is at its -6 dB minimum"
                                                                         : "the closest of " + juce::String (maxExtraRenders) + " more renders";
                break;
            }
            if (quieter)
            {
                quieterTried = true;
                // The encoders' overshoot wanders by a few tenths from render to render: a margin.
                r.heldLufs = *r.heldLufs - (double) (overshootStep + 0.2f);
            }
            else
            {
                // A codec's overshoot rides on the file's own true peak, which may lie below the ceiling
                // (a master the maximizer barely touched): bring the ceiling under the peak the file may
                // have, by the worst overshoot, rounded down to the ceiling's 0.1 dB steps.
                const float allowedPeak = std::min (ceiling, kept->figures.truePeakDb) - overshoot;
                const float step = std::max (0.1f, overshootStep);
                ceiling = std::max (lowestCeilingDb, std::min (std::round ((ceiling - step) * 10.0f) / 10.0f,
                                                               std::floor (allowedPeak * 10.0f + 1.0e-3f) / 10.0f));
                r.ceilingOverride = ceiling;
                // A lower ceiling alone would cost the master its loudness; the lift keeps the loudness
                // the first render had, as --integrated keeps the one asked for.
                if (! r.options.integrated && ! r.heldLufs && outcome.lufsBefore > -70.0f && maximizerAvailable (*r.processor))
                    r.heldLufs = outcome.lufsBefore;
            }
            outcome.loudnessHeld = r.options.integrated.has_value() || r.heldLufs.has_value();
            outcome.quieterForCodecs = quieterTried;

            std::optional<DeliverySettings> start;
            if (outcome.loudnessHeld)
                start = DeliverySettings { kept->settled.liftDb, kept->overallGainDb }; // the last delivery is a close start
            kept.reset();
            if (auto result = renderPasses (r, search, kept, progress, start, true); result.exitCode != 0)
                return result;
            if (auto result = commit (r, *kept); result.exitCode != 0)
                return result;
            ++outcome.extraRenders;
            outcome.finalCeilingDb = kept->settled.ceilingDb;
            outcome.lufsAfter = kept->figures.output.integratedLufs;
            outcome.after = readCodecs (r, error);
            if (error.isNotEmpty())
                return failed (error);
        }
        return proceed();
    }

    //============================================================================== summary
    RenderResult finish (const Render& r, const std::optional<DeliverySearch>& search, const PassRecord& kept, const CodecOutcome& codecs)
    {
        const auto& options = r.options;
        // A search that only held the loudness for the codecs is no delivery the user asked for.
        const auto* delivery = search && options.integrated ? &*search : nullptr;
        const auto summary = summarise (options, *r.source, r.passage, kept, delivery, codecs);

        if (options.saveState != juce::File() && ! writeAtomically (options.saveState, kept.state.getData(), kept.state.getSize()))
            return failed ("could not write the state file '" + options.saveState.getFullPathName() + "'");
        if (options.report != juce::File())
        {
            const auto report = formatFileReport (kept.report, summary);
            if (! writeAtomically (options.report, report.toRawUTF8(), report.getNumBytesAsUTF8()))
                return failed ("could not write the report '" + options.report.getFullPathName() + "'");
        }
        if (options.picture != juce::File())
            if (auto problem = writePicture (kept.picture, options.picture); problem.isNotEmpty())
                return failed (problem);
        return { 0, {}, summary };
    }
} // namespace

RenderResult renderMaster (const RenderOptions& options, const ProgressCallback& progress)
{
    Render render (options);
    if (auto result = prepare (render); result.exitCode != 0)
        return result;
    if (auto result = listen (render); result.exitCode != 0)
        return result;

    std::optional<DeliverySearch> search;
    std::optional<PassRecord> kept;
    if (auto result = renderPasses (render, search, kept, progress); result.exitCode != 0)
        return result;

    if (auto result = commit (render, *kept); result.exitCode != 0)
        return result;
    CodecOutcome codecs;
    if (! options.codecs.empty())
        if (auto result = checkCodecs (render, search, kept, codecs, progress); result.exitCode != 0)
            return result;

    auto result = finish (render, search, *kept, codecs);
    if (result.exitCode == 0 && progress)
        progress (1.0);
    return result;
}
} // namespace solmere::render
