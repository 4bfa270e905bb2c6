#pragma once

#include "master/PluginProcessor.h"
#include "master/correction/MasterReport.h"
#include "tools/render/PlayThrough.h"
#include "tools/render/master/Summary.h"

#include <functional>

namespace solmere::render
{
/** What one pass over the file measured: the levels of the output as written and the input as
    read, and the master's own figures. */
struct PassFigures : PassLevels
{
    float compressorDb = 0.0f, limiterDb = 0.0f; // largest gain reductions
    master::BalanceResult balance;                // of the output's non-silent audio
    double balanceSeconds = 0.0;
};

/** Plays the whole source through the processor from its first sample, removes the processor's
    latency (so output sample n lines up with input sample n) and writes every sample to the sink,
    measuring as it goes. The processor must have been started with startRenderPass. Progress goes
    from 0 to 1. Returns an error (writing failed) or an empty string. */
juce::String renderPass (PellixAudioProcessor& processor, InputSource& source, WavSink& sink, int blockSize,
                         PassFigures& figures, const std::function<void (double)>& progress,
                         const std::function<void (juce::int64 samplesRead)>& afterBlock = {});

/** Everything a pass leaves that the summary, the report and the saved state need. */
struct PassRecord
{
    std::unique_ptr<WavSink> sink;
    PassFigures figures;
    RenderSummary::Settled settled;
    master::MasterReportValues report;
    juce::MemoryBlock state;
    juce::Image picture; // the window at the end of the pass, when asked for
    juce::String profile, loudnessTarget, learnedDynamics;
    bool maximizerOn = true, referenceUsed = false, correctOn = false;
    float overallGainDb = 0.0f;
    int latencySamples = 0;
    float requestedCeilingDb = 0.0f; // the ceiling before any lowering for codecs
    bool nothingLearned = false;     // the file was silent, so the master rendered unlearned
};

/** Takes the finished pass's file and figures, and reads from the processor what the render settled on. */
PassRecord recordPass (PellixAudioProcessor& processor, std::unique_ptr<WavSink> sink, const PassFigures& figures);
} // namespace solmere::render
