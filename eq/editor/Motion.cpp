/*
 * Feeds the processor readings into the three visual motion models once per tick. advance builds
 * per-band feedback records and passes them, with the cut positions, to the response-visibility
 * model on every call. It then steps the wake model by the elapsed time and updates the magnetic
 * currents. The static helpers choose each model's mode.
 */
#include "eq/editor/Motion.h"

#include <cmath>

namespace solmere::eq
{
std::array<visuals::WakeCaptureFeedback, 7> Motion::feedbackFor (const Readings& r) noexcept
{
    std::array<visuals::WakeCaptureFeedback, 7> feedback {};
    for (size_t b = 0; b < 7; ++b)
    {
        auto& f = feedback[b];
        f.amount = r.amount[b];
        f.targetAmount = r.targetAmount[b];
        f.frequency = r.frequency[b];
        f.targetFrequency = r.targetFrequency[b];
        // Unlike the master window, a knob held with the mouse does not count: only the manual flag.
        f.automatic = ! r.bandManual[b];
    }
    return feedback;
}

visuals::WakeCaptureMode Motion::wakeModeFor (const Readings& r) noexcept
{
    auto mode = visuals::WakeCaptureMode::idle;
    if (r.correctEnabled && r.hasSignal() && r.signalPeak <= 0.96f && r.bypass < 0.5f)
        mode = visuals::WakeCaptureMode::correcting;
    // Checked last, so held overrides correcting whenever correct is enabled.
    if (r.correctEnabled && r.held)
        mode = visuals::WakeCaptureMode::held;
    return mode;
}

visuals::WakeCaptureMode Motion::currentModeFor (const Readings& r) noexcept
{
    // Held wins even with correct off, unlike the wake mode.
    if (r.held)
        return visuals::WakeCaptureMode::held;
    if (r.hasSignal() && r.bypass < 0.5f)
        return visuals::WakeCaptureMode::correcting;
    return visuals::WakeCaptureMode::idle;
}

void Motion::advance (const Readings& r, double now) noexcept
{
    const auto feedback = feedbackFor (r);
    // Runs before the clock check, so visibility still updates on a tick with a non-finite time.
    responseVisibility.observe (feedback, r.lowCut, r.highCut, ! r.lowCutManual, ! r.highCutManual);
    // A non-finite time skips the wake and the currents and leaves wakeTime as it was.
    if (! std::isfinite (now))
        return;
    // The first finite tick only records the time; ticks at 10.0 and then 10.016 advance the wake
    // by 0.016 s.
    if (hasWakeTime)
        wake.advanceBy (now - wakeTime, feedback, wakeModeFor (r));
    wakeTime = now;
    hasWakeTime = true;

    magnetic.update (currentModeFor (r), visuals::largestCorrectionPull (feedback), now);
}
} // namespace solmere::eq
