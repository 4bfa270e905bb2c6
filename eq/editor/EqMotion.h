#pragma once

#include "core/ui/MotionModels.h"
#include "eq/editor/EqReadings.h"

#include <array>

namespace solmere::eq
{
/** The compass's three motion models as this window feeds them: the band arcs' wake, the badge's
    currents and which manual parts of the response show. */
struct EqMotion
{
    visuals::WakeCaptureMotion wake;
    visuals::MagneticCurrentMotion magnetic;
    visuals::ManualEqResponseVisibility responseVisibility;
    double wakeTime = 0.0;
    bool hasWakeTime = false;

    /** The feedback records of the seven bands: a band counts as automatic while its manual flag is clear. */
    static std::array<visuals::WakeCaptureFeedback, 7> feedbackFor (const EqReadings&) noexcept;
    /** The arcs' mode: correcting with "correct" on, a usable signal and no bypass; held with Hold on. */
    static visuals::WakeCaptureMode wakeModeFor (const EqReadings&) noexcept;
    /** The badge currents' mode, which does not look at "correct". */
    static visuals::WakeCaptureMode currentModeFor (const EqReadings&) noexcept;

    /** One tick at wall-clock time now (seconds). */
    void advance (const EqReadings&, double now) noexcept;
};
} // namespace solmere::eq
