#pragma once

#include "master/PluginProcessor.h"
#include "tools/render/AudioSources.h"
#include "tools/render/master/AutoMaster.h"
#include "tools/render/master/RenderOptions.h"

namespace solmere::render
{
/** Makes a processor for the render and applies everything the command line says before any audio
    of the input is played: the channel layout, the reference capture, a loaded state, the profile, the
    target and every --set. Returns an error (bad input) or an empty string. */
juce::String configureMaster (PellixAudioProcessor& processor, const RenderOptions& options, int numChannels);

/** Prepares the processor for the input and, for automatic mastering, settles it: a learned master
    plays its passage and is held (learnSettledMaster), Follow is engaged for --mode follow.
    Returns an error (bad input) or an empty string. */
juce::String settleMaster (PellixAudioProcessor& processor, const RenderOptions& options, InputSource& source,
                           PassageRange passage, int blockSize);

/** Starts a render pass from the first sample of the file with a clean signal state and the settled
    master kept. The processor is prepared again, as a host prepares a plug-in before a bounce: that
    clears filters, envelopes, delay lines, ramps and meters (which after a listening pass still carry
    the passage), and keeps what the user settled (held EQ, automatic values, manual flags, the learned
    profile; Hold takes its snapshot again from those values on the first usable block). A quarter of a
    second of silence then lets the gain ramps reach their settings. */
void startRenderPass (PellixAudioProcessor& processor, double sampleRate, int blockSize);

/** True when a render cannot change the master: the correction is off, or Follow is held. Rendering
    again after startRenderPass then gives the same file; otherwise a render needs a new processor. */
bool isMasterFrozen (const PellixAudioProcessor& processor);
} // namespace solmere::render
