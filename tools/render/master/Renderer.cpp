#include "tools/render/master/Renderer.h"

#include "master/PluginProcessor.h"
#include "tools/render/AudioSources.h"
#include "tools/render/OutputFiles.h"
#include "tools/render/WavSink.h"
#include "tools/render/master/AutoMaster.h"
#include "tools/render/master/DemoMix.h"
#include "tools/render/master/FileReport.h"
#include "tools/render/master/LoudnessDelivery.h"
#include "tools/render/master/MasterSetup.h"
#include "tools/render/master/RenderPass.h"
#include "tools/render/master/WindowPicture.h"

namespace solmere::render
{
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
        if (auto problem = settleMaster (*r.processor, r.options, *r.source, r.passage, r.options.blockSize); problem.isNotEmpty())
            return badInput (problem);
        return proceed();
    }

    /** The listening pass: a learned master listens to the loudest passage unless --passage chose one. */
    RenderResult listen (Render& r)
    {
        if (r.options.correction == CorrectionRun::learnThenHold && ! r.options.passage)
            r.passage = findLoudestPassage (*r.source);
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
                               const ProgressCallback& progress)
    {
        const auto& options = r.options;
        // A held or uncorrected master renders the same file every time it is started again.
        const bool frozen = isMasterFrozen (*r.processor);
        if (options.integrated)
            search.emplace (*options.integrated, r.processor->getOverallGainDb());

        const int plannedPasses = search ? DeliverySearch::maxPasses : 1;
        std::optional<DeliverySettings> settings;
        for (int pass = 0;; ++pass)
        {
            if (pass > 0)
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
            if (window != nullptr)
                record.picture = window->snapshot();
            window.reset();
            record.settled.liftForDelivery = settings.has_value();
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

    //============================================================================== summary
    /** Moves the kept file onto the output, writes the state and the report beside it and sums up. */
    RenderResult finish (const Render& r, const std::optional<DeliverySearch>& search, const PassRecord& kept)
    {
        const auto& options = r.options;
        if (! kept.sink->commit())
            return failed ("could not finish '" + options.output.getFullPathName() + "'");

        const auto summary = summarise (options, *r.source, r.passage, kept, search ? &*search : nullptr);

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

    auto result = finish (render, search, *kept);
    if (result.exitCode == 0 && progress)
        progress (1.0);
    return result;
}
} // namespace solmere::render
