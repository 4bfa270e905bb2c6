/*
 * Prepares Solmere Master for a file render in three steps: configureMaster sets the channel
 * layout, captures an optional reference and applies the state file, profile, target and
 * individual settings. settleMaster prepares the processor at the source's rate and then either
 * learns and holds over the passage or presses Follow. startRenderPass re-prepares the processor
 * and feeds it a quarter second of silence before each pass, and isMasterFrozen tells whether the
 * correction is switched off or held.
 */
#include "tools/render/master/MasterSetup.h"

#include "master/EditorCommands.h"
#include "tools/render/ParameterSettings.h"
#include "tools/render/PlayThrough.h"
#include "tools/render/master/ManualControls.h"

namespace solmere::render
{
using namespace solmere::master;

namespace
{
    // A state file is loaded first so that the profile, the target and then each explicit setting
    // override what it restored; the first failure returns at once and leaves the later options
    // unapplied.
    juce::String applyOptions (PellixAudioProcessor& processor, const RenderOptions& options)
    {
        if (options.loadState != juce::File())
        {
            juce::MemoryBlock state;
            if (! options.loadState.loadFileAsData (state))
                return "cannot read the state file '" + options.loadState.getFullPathName() + "'";
            const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
            // The blob must decode to XML with the master's tag before it reaches
            // setStateInformation, so an unrelated file gives an error instead of being loaded.
            if (xml == nullptr || ! xml->hasTagName ("SolmereMasterState"))
                return "'" + options.loadState.getFullPathName() + "' is not a Solmere Master state";
            processor.setStateInformation (state.getData(), (int) state.getSize());
        }
        if (options.profile.isNotEmpty())
            if (auto problem = applySetting (processor, parameterRow (&Parameters::sourceContext).info.id, options.profile); problem.isNotEmpty())
                return "--profile: " + problem;
        if (options.target.isNotEmpty())
            if (auto problem = applySetting (processor, parameterRow (&Parameters::loudnessTarget).info.id, options.target); problem.isNotEmpty())
                return "--target: " + problem;
        // Goes through applyMasterSetting, so an automatic control set here becomes manual as it
        // would from the editor.
        for (const auto& [id, value] : options.settings)
            if (auto problem = applyMasterSetting (processor, id, value); problem.isNotEmpty())
                return problem;
        return {};
    }
} // namespace

juce::String configureMaster (PellixAudioProcessor& processor, const RenderOptions& options, int numChannels)
{
    // The layout is set before the reference is captured, since the capture runs with the same
    // channel count.
    if (auto problem = setChannelLayout (processor, numChannels); problem.isNotEmpty())
        return problem;

    // The reference goes first: completing it discards any learned profile, and it keeps through
    // every later preparation.
    if (options.reference != juce::File())
    {
        juce::String problem;
        auto reference = openFileSource (options.reference, problem, "mastered");
        if (reference == nullptr)
            return "--reference: " + problem;
        problem = captureReference (processor, *reference, numChannels, options.blockSize);
        if (problem.isNotEmpty())
            return "--reference: " + problem;
    }

    return applyOptions (processor, options);
}

juce::String settleMaster (PellixAudioProcessor& processor, const RenderOptions& options, InputSource& source,
                           PassageRange passage, int blockSize)
{
    const double sampleRate = source.getSampleRate();
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    // Any mode other than learn-then-hold or follow leaves the processor as prepared.
    if (options.correction == CorrectionRun::learnThenHold)
        return learnSettledMaster (processor, source, passage, blockSize);

    if (options.correction == CorrectionRun::follow)
        solmere::master::pressFollow (processor);
    return {};
}

void startRenderPass (PellixAudioProcessor& processor, double sampleRate, int blockSize)
{
    // Releasing before preparing again makes every pass start from a freshly prepared processor.
    processor.releaseResources();
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    // At least one channel, so a processor reporting no inputs still gets a buffer.
    const int channels = std::max (1, processor.getTotalNumInputChannels());
    // Quarter-second length: at 48 kHz with 512-sample blocks, 12000 samples, that is 23 full
    // blocks and a last one of 224.
    const int length = std::max (1, (int) (0.25 * sampleRate));
    juce::AudioBuffer<float> silence (channels, std::min (blockSize, length));
    juce::MidiBuffer midi;
    for (int done = 0; done < length;)
    {
        const int n = std::min (blockSize, length - done);
        // Shrinks the final block in place without reallocating, and clears it since its contents
        // are not kept.
        silence.setSize (channels, n, false, false, true);
        silence.clear();
        processor.processBlock (silence, midi);
        done += n;
    }
}

bool isMasterFrozen (const PellixAudioProcessor& processor)
{
    // Frozen when correction is off, or when the correction mode is 1 and the correction is held.
    return ! processor.isCorrectEnabled() || (processor.getCorrectionMode() == 1 && processor.isCorrectionHeld());
}
} // namespace solmere::render
