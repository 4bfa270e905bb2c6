#pragma once

#include "core/BandModel.h"

#include <array>
#include <cstddef>

/** The small state machines that turn the processor's band values into the compass's motion. They
    advance by wall-clock seconds, so the look does not depend on the timer rate. */
namespace solmere::visuals
{
/** What one band is doing, in the processor's normalised 0-1 quantities. */
struct WakeCaptureFeedback
{
    double amount = 0.5;          // current band amount (0.5 = no boost or cut)
    double targetAmount = 0.5;    // where the automatic correction is heading
    double frequency = 0.5;       // current normalised band frequency
    double targetFrequency = 0.5; // where the automatic correction is heading
    bool automatic = true;        // neither protected by a manual edit nor held by the mouse
};

using BandFeedback = std::array<WakeCaptureFeedback, numBands>;

/** What the correction is doing as a whole. */
enum class WakeCaptureMode : int
{
    idle = 0,       // no automatic correction running
    correcting = 1, // Learn or Follow working on live signal
    held = 2        // Hold on, or the EQ section locked
};

/** How hard the correction pulls a band, -1 to 1: the distance to its targets, with a small dead
    zone around zero. 0 when any of the four values is outside 0-1 or not a number. */
double correctionPull (const WakeCaptureFeedback& band) noexcept;

/** The largest |correctionPull| over the seven bands, automatic or not: the current's drive. */
double largestCorrectionPull (const BandFeedback& bands) noexcept;

/** A critically damped spring's position and velocity. */
struct Spring
{
    double position = 0.0;
    double velocity = 0.0;
};

/** Moves the spring exactly dt seconds towards target at the given rate (1/s); snaps it onto the
    target once both its distance and its velocity are below 0.0005. */
void dampedSpringStep (Spring& spring, double target, double rate, double dt) noexcept;

/** Turns the quiet rings' phase (one turn in 24 s) by the wall-clock time since the last step, then
    remembers now. The first step, a gap longer than 0.25 s (a stalled message thread) and a clock
    that is not finite leave the phase where it is. */
void stepRingPhase (double& ringPhase, double& ringTime, bool& hasRingTime, double now) noexcept;

/** The seven arcs' displacements and the fading wake each one leaves. */
class WakeCaptureMotion
{
public:
    static constexpr int historySize = 128;
    static constexpr double wakeDelaySeconds = 0.7333333333333333; // 22 frames at 30 Hz

    struct ArcShift
    {
        double x = 0.0;
        double y = 0.0;
    };

    struct Sample
    {
        double time = 0.0;
        std::array<ArcShift, numBands> shifts {};
    };

    /** One arc's displacement (x radial, y tangential) and where it was wakeDelaySeconds ago. */
    struct Output
    {
        double shiftX = 0.0;
        double shiftY = 0.0;
        double wakeX = 0.0;
        double wakeY = 0.0;
        float wakeAlpha = 0.0f;
    };

    /** Advances the arcs by the elapsed seconds. Calls with a time that is not positive, not finite
        or above 0.25 s are ignored; longer steps than 0.05 s advance by 0.05 s. In held mode only
        bands that are not automatic move, and nothing moves when all of them are. */
    void advanceBy (double seconds, const BandFeedback& feedback, WakeCaptureMode mode);

    /** Each band's arc, by band index. */
    std::array<Output, numBands> output {};

private:
    void findWake (int band);

    std::array<Sample, historySize> history {};
    std::array<Spring, numBands> pull {};
    std::array<Spring, numBands> drift {};
    std::array<Spring, numBands> residual {};
    std::array<bool, numBands> wasManual {};
    int writeIndex = 1; // slot 0 is a sample at time 0 with the arcs at rest
    int count = 1;
    double elapsed = 0.0;
};

/** The three bright currents that travel along the centre badge's petals while the correction works. */
class MagneticCurrentMotion
{
public:
    static constexpr double cycleSeconds = 9.2;

    struct Pose
    {
        double position = 0.0; // along the petal, 0-1
        float opacity = 0.0f;
    };

    /** One timer tick: the tick's mode, the drive (largestCorrectionPull of the tick's feedback) and
        the clock in seconds. The energy follows the drive while correcting (time constant 1.2 s) and
        decays otherwise; the currents travel only while correcting; held mode freezes both. */
    void update (WakeCaptureMode newMode, double drive, double nowSeconds) noexcept;

    /** Where the current on petal i is and how bright: petals i, i + 3, i + 6, i + 9 share one
        current; the three currents are 2.5 s apart on the 9.2 s cycle. */
    Pose getPose (size_t petalIndex) const noexcept;

    double phase = 0.0;  // seconds into the cycle
    double energy = 0.0; // 0-1
    double lastTime = 0.0;
    bool hasLastTime = false;
    WakeCaptureMode mode = WakeCaptureMode::idle;
};

/** Which manually set parts of the EQ response the windows show: a manual band (or cut) appears once
    the user has actually changed it, and stays until it is automatic again. */
class ManualEqResponseVisibility
{
public:
    void observe (const BandFeedback& feedback, double lowCut, double highCut,
                  bool lowCutAutomatic, bool highCutAutomatic) noexcept;

    std::array<double, numBands> amount {};
    std::array<double, numBands> frequency {};
    double lowCut = 0.0;
    double highCut = 0.0;
    std::array<bool, numBands> bandVisible {};
    bool lowCutVisible = false;
    bool highCutVisible = false;
    bool hasPrevious = false;
};

/** The cubic timing curve with control points (0.4, 0) and (0.6, 1), for x in 0-1. */
double easeInOut (double x) noexcept;
} // namespace solmere::visuals
