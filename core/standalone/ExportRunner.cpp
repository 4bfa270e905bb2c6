/*
 * Runs one export function on its own thread; the owner polls progress and finished, and outcome
 * is written before finished is set.
 */
#include "core/standalone/ExportRunner.h"

namespace solmere::standalone
{
ExportRunner::ExportRunner (ExportFunction f, render::StateRenderRequest r)
    : juce::Thread ("Solmere export"), function (std::move (f)), request (std::move (r))
{
}

ExportRunner::~ExportRunner()
{
    cancel();
    stopThread (-1); // the render stops at its next block: a matter of milliseconds
}

void ExportRunner::start() { startThread(); }

void ExportRunner::cancel()
{
    cancelRequested.store (true);
    signalThreadShouldExit();
}

void ExportRunner::run()
{
    ExportOutcome result;
    if (function)
        result = function (request, [this] (double f) { progress.store (f); });
    else
        result.error = "this program cannot export";
    // A cancel overrides whatever the render returned, so a cancelled export reports no error.
    if (cancelRequested.load())
    {
        result.ok = false;
        result.cancelled = true;
        result.error.clear();
    }
    outcome = result;
    finished.store (true);
}
} // namespace solmere::standalone
