#pragma once

#include "tools/render/StateRender.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

namespace solmere::standalone
{
/** How an export ended. */
struct ExportOutcome
{
    bool ok = false, cancelled = false;
    juce::String error;   // why it failed, one line
    juce::String figures; // the renderer's integrated loudness, range and true peak, one a line
};

/** A program's offline render of a whole file with a saved state (its renderer's --load-state run).
    Runs on the export thread; progress goes from 0 to 1. */
using ExportFunction = std::function<ExportOutcome (const render::StateRenderRequest&, const std::function<void (double)>& progress)>;

/** The ExportFunction of a program's state render (its renderer's renderMasterState or renderEqState):
    the outcome and, when it worked, the figures of the file written. */
template <typename StateRender>
ExportFunction exportThrough (StateRender renderState)
{
    return [renderState] (const render::StateRenderRequest& request, const std::function<void (double)>& progress)
    {
        const auto result = renderState (request, progress);
        ExportOutcome outcome;
        outcome.ok = result.exitCode == 0;
        outcome.error = result.error;
        if (outcome.ok)
            outcome.figures = render::formatExportFigures (result.summary);
        return outcome;
    };
}

/** Runs one export on a thread of its own, so the window and the audio go on meanwhile. The message
    thread polls it (getProgress, isFinished) and may cancel it: the render stops at its next block and
    leaves no file behind. */
class ExportRunner : private juce::Thread
{
public:
    ExportRunner (ExportFunction function, render::StateRenderRequest request);
    ~ExportRunner() override;

    void start();
    void cancel();

    double getProgress() const noexcept { return progress.load(); }
    bool isFinished() const noexcept { return finished.load(); }
    /** What happened; valid once isFinished. */
    const ExportOutcome& getOutcome() const noexcept { return outcome; }
    const render::StateRenderRequest& getRequest() const noexcept { return request; }

private:
    void run() override;

    ExportFunction function;
    render::StateRenderRequest request;
    std::atomic<double> progress { 0.0 };
    std::atomic<bool> finished { false }, cancelRequested { false };
    ExportOutcome outcome;
};
} // namespace solmere::standalone
