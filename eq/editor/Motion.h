#pragma once

#include "core/ui/MotionModels.h"
#include "eq/editor/Readings.h"

#include <array>

namespace solmere::eq
{
/** The compass's three motion models as this window feeds them: the band arcs' wake, the badge's
    currents and which manual parts of the response show. */
struct Motion
{
    visuals::WakeCaptureMotion wake;
    visuals::MagneticCurrentMotion magnetic;
    visuals::ManualEqResponseVisibility responseVisibility;
    double wakeTime = 0.0;
    bool hasWakeTime = false;

    /** The feedback records of the seven bands: a band counts as automatic while its manual flag is clear. */
    static std::array<visuals::WakeCaptureFeedback, 7> feedbackFor (const Readings&) noexcept;
    /** The arcs' mode: correcting with "correct" on, a usable signal and no bypass; held with Hold on. */
    static visuals::WakeCaptureMode wakeModeFor (const Readings&) noexcept;
    /** The badge currents' mode, which does not look at "correct". */
    static visuals::WakeCaptureMode currentModeFor (const Readings&) noexcept;

    /** One tick at wall-clock time now (seconds). */
    void advance (const Readings&, double now) noexcept;
};
} // namespace solmere::eq
