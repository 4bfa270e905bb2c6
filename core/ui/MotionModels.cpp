/*
 * Turns per-band feedback into animation state that advances by wall-clock seconds. correctionPull
 * rates a band's distance to its targets from -1 to 1. WakeCaptureMotion drives three springs per
 * band into arc shifts, writes them to a 128-sample ring and reads back each arc's place
 * wakeDelaySeconds ago as its wake. MagneticCurrentMotion eases an energy towards
 * largestCorrectionPull and runs the petal currents' phase, shaped by easeInOut, while
 * ManualEqResponseVisibility latches which manual edits to show.
 */
#include "core/ui/MotionModels.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace solmere::visuals
{
namespace
{
constexpr double arcReach = 12.0;       // largest arc displacement, in compass units
constexpr double automaticRate = 2.35;  // spring rate of bands the correction moves
constexpr double manualRate = 3.5;      // spring rate of bands the user moves
constexpr double longestStep = 0.05;
// Longer gaps, such as a stalled thread, are dropped rather than played back.
constexpr double longestGap = 0.25;

bool isUnit (double value) noexcept
{
    return value >= 0.0 && value <= 1.0; // false for NaN too
}

// A manual band leans by its own value: 0.5 is its rest place.
double manualTarget (double value) noexcept
{
    return isUnit (value) ? 2.0 * (value - 0.5) : 0.0;
}

bool changed (double before, double after) noexcept
{
    return std::isfinite (before) && std::isfinite (after) && std::abs (after - before) > 1e-6;
}
} // namespace

double correctionPull (const WakeCaptureFeedback& band) noexcept
{
    if (! (isUnit (band.amount) && isUnit (band.targetAmount) && isUnit (band.frequency) && isUnit (band.targetFrequency)))
        return 0.0;

    // Full pull is reached 0.04 from the target amount, or 0.18 from the target frequency at a 0.3
    // weight. For example, amount 0.5 heading to 0.52 with the frequency on target gives u = 0.5.
    const double u = std::clamp ((band.targetAmount - band.amount) / 0.04
                                     + 0.3 * (band.targetFrequency - band.frequency) / 0.18,
                                 -1.0, 1.0);
    // This is the dead zone: |u| up to 0.035 gives 0, and dividing by 0.965 still maps 1 to 1. A u
    // of 0.5 gives about 0.482.
    const double magnitude = std::max (std::abs (u) - 0.035, 0.0) / 0.965;
    return u < 0.0 ? -magnitude : magnitude;
}

double largestCorrectionPull (const BandFeedback& bands) noexcept
{
    double largest = 0.0;
    for (const auto& band : bands)
        largest = std::max (largest, std::abs (correctionPull (band)));
    return largest;
}

void stepRingPhase (double& ringPhase, double& ringTime, bool& hasRingTime, double now) noexcept
{
    if (! std::isfinite (now))
        return;
    if (hasRingTime)
    {
        const double dt = now - ringTime;
        // isnormal rejects a zero or NaN gap; 2π/24 per second makes one turn in 24 s.
        if (std::isnormal (dt) && dt > 0.0 && dt <= 0.25)
            ringPhase = std::fmod (ringPhase + dt * juce::MathConstants<double>::twoPi / 24.0, juce::MathConstants<double>::twoPi);
    }
    ringTime = now;
    hasRingTime = true;
}

void dampedSpringStep (Spring& spring, double target, double rate, double dt) noexcept
{
    const double d = spring.position - target;
    // Closed-form critically damped solution x(t) = (d + (v + r d) t) e^(-r t), so one step of
    // 0.05 s lands where two steps of 0.025 s would.
    const double t = d * rate + spring.velocity;
    const double decay = std::exp (-rate * dt);
    spring.position = (d + t * dt) * decay + target;
    spring.velocity = (spring.velocity - t * rate * dt) * decay;

    if (std::abs (spring.position - target) < 0.0005 && std::abs (spring.velocity) < 0.0005)
        spring = { target, 0.0 };
}

void WakeCaptureMotion::advanceBy (double seconds, const BandFeedback& feedback, WakeCaptureMode mode)
{
    if (! (std::isfinite (seconds) && seconds > 0.0 && seconds <= longestGap))
        return;

    const bool held = mode == WakeCaptureMode::held;
    // Frozen means no sample is written and elapsed stays put, so the wake holds still too.
    if (held && std::all_of (feedback.begin(), feedback.end(), [] (const auto& band) { return band.automatic; }))
        return; // the picture freezes

    const double dt = std::min (seconds, longestStep);
    elapsed += dt;

    std::array<bool, numBands> moved {};
    for (size_t b = 0; b < (size_t) numBands; ++b)
    {
        const auto& band = feedback[b];
        // A held automatic band keeps its springs and output, and moved stays false so its wake is
        // not recomputed.
        if (held && band.automatic)
            continue;

        moved[b] = true;
        auto& out = output[b];

        if (band.automatic)
        {
            // Hand-over from the user: start the residual where the arc is, so it does not jump.
            if (wasManual[b])
                residual[b] = { (out.shiftY - 8.0 * pull[b].position - 3.5 * pull[b].velocity) / 12.0, 0.0 };

            // Only the correcting mode pulls towards the targets; idle lets the arc relax to 0.
            const double target = mode == WakeCaptureMode::correcting ? correctionPull (band) : 0.0;
            dampedSpringStep (pull[b], target, automaticRate, dt);
            dampedSpringStep (residual[b], 0.0, automaticRate, dt);
            // The residual, set at hand-over so that this sum starts at the arc's old shiftY,
            // decays away beneath the pull.
            out.shiftY = 12.0 * residual[b].position + 8.0 * pull[b].position + 3.5 * pull[b].velocity;
        }
        else
        {
            // On entering manual, drift starts at the current shiftY / 12 so the arc continues
            // from where it was.
            if (! wasManual[b])
                drift[b] = { out.shiftY / 12.0, 0.0 };

            // The amount leans the arc radially and the frequency tangentially. Amount 1.0 drives
            // pull to 1, so shiftX settles at 12.
            dampedSpringStep (pull[b], manualTarget (band.amount), manualRate, dt);
            dampedSpringStep (drift[b], manualTarget (band.frequency), manualRate, dt);
            out.shiftY = 12.0 * drift[b].position + 2.0 * pull[b].velocity;
            residual[b] = {};
        }

        out.shiftX = std::clamp (arcReach * pull[b].position, -arcReach, arcReach);
        out.shiftY = std::clamp (out.shiftY, -arcReach, arcReach);
        wasManual[b] = ! band.automatic;
    }

    // Each call that is not frozen writes one sample holding every arc, with unmoved arcs at their
    // last output.
    auto& sample = history[(size_t) writeIndex];
    sample.time = elapsed;
    for (size_t b = 0; b < (size_t) numBands; ++b)
        sample.shifts[b] = { output[b].shiftX, output[b].shiftY };
    writeIndex = (writeIndex + 1) % historySize;
    count = std::min (count + 1, historySize);

    for (int b = 0; b < numBands; ++b)
    {
        if (! moved[(size_t) b])
            continue;

        findWake (b);

        const auto i = (size_t) b;
        const double speed = feedback[i].automatic ? std::abs (pull[i].velocity)
                                                   : std::hypot (pull[i].velocity, drift[i].velocity);
        output[i].wakeAlpha = (float) (0.25 * std::min (2.5 * speed, 1.0));
    }
}

void WakeCaptureMotion::findWake (int band)
{
    const auto at = [this] (int index) -> const Sample& { return history[(size_t) ((index + historySize) % historySize)]; };
    const auto b = (size_t) band;
    const double t0 = elapsed - wakeDelaySeconds;

    int newer = writeIndex - 1;
    ArcShift wake = at (newer).shifts[b];

    // With only one sample, or with the newest no later than t0, the newest sample is the wake.
    if (count >= 2 && at (newer).time > t0)
    {
        // Walk back to the first sample old enough and interpolate towards the one after it; when
        // the ring is not that long yet, the oldest sample stands in.
        bool found = false;
        for (int step = 1; step < count && ! found; ++step)
        {
            const int older = newer - 1;
            const auto& o = at (older);
            const auto& n = at (newer);
            if (o.time <= t0)
            {
                const double span = n.time - o.time;
                // Example: o at 1.00 s, n at 1.05 s and t0 at 1.02 s give f = 0.4. Equal times
                // give the older sample.
                const double f = span > 0.0 ? (t0 - o.time) / span : 0.0;
                wake = { o.shifts[b].x + (n.shifts[b].x - o.shifts[b].x) * f,
                         o.shifts[b].y + (n.shifts[b].y - o.shifts[b].y) * f };
                found = true;
            }
            newer = older;
        }
        if (! found)
            wake = at (newer).shifts[b];
    }

    output[b].wakeX = wake.x;
    output[b].wakeY = wake.y;
}

void MagneticCurrentMotion::update (WakeCaptureMode newMode, double drive, double nowSeconds) noexcept
{
    mode = newMode;
    if (! std::isfinite (nowSeconds))
        return;

    // Held mode freezes energy and phase but still records the time, so leaving held does not
    // count the held span.
    if (hasLastTime && mode != WakeCaptureMode::held)
    {
        const double dt = nowSeconds - lastTime;
        if (dt > 0.0 && dt <= longestGap)
        {
            const bool correcting = mode == WakeCaptureMode::correcting;
            const double target = correcting && std::isfinite (drive) ? std::clamp (drive, 0.0, 1.0) : 0.0;
            // Exponential smoothing with a 1.2 s time constant: a 0.05 s tick closes about 4.1% of
            // the gap.
            energy += (target - energy) * (1.0 - std::exp (-dt / 1.2));
            if (correcting)
                phase = std::fmod (phase + dt, cycleSeconds);
        }
    }

    lastTime = nowSeconds;
    hasLastTime = true;
}

double easeInOut (double x) noexcept
{
    // x(t) of the cubic Bézier from (0,0) through (0.4,0) and (0.6,1) to (1,1). It rises
    // monotonically, so the 24 halvings below pin t to within 2^-24; x = 0.5 gives t = 0.5 and y =
    // 0.5.
    const auto curveX = [] (double t) { return 1.2 * (1.0 - t) * (1.0 - t) * t + 1.8 * (1.0 - t) * t * t + t * t * t; };

    double low = 0.0;
    double high = 1.0;
    for (int i = 0; i < 24; ++i)
    {
        const double mid = 0.5 * (low + high);
        if (x > curveX (mid))
            low = mid;
        else
            high = mid;
    }

    const double t = 0.5 * (low + high);
    return 3.0 * (1.0 - t) * t * t + t * t * t;
}

MagneticCurrentMotion::Pose MagneticCurrentMotion::getPose (size_t petalIndex) const noexcept
{
    const auto k = (double) (petalIndex % 3);
    const double c = std::fmod (2.5 * k + phase, cycleSeconds) / cycleSeconds;

    // The envelope climbs from 0.32 to 0.78 over the first 45% of the cycle and falls back over
    // the rest.
    const double envelope = c < 0.45 ? 0.32 + 0.46 * easeInOut (std::clamp (c / 0.45, 0.0, 1.0))
                                     : 0.78 - 0.46 * easeInOut (std::clamp ((c - 0.45) / 0.55, 0.0, 1.0));

    // Idle gives 0. Correcting at full energy peaks at 0.6 × 0.78 = 0.468.
    double opacity = 0.0;
    if (mode == WakeCaptureMode::held)
        opacity = 0.22 * envelope;
    else if (mode == WakeCaptureMode::correcting)
        opacity = 0.6 * (0.75 + 0.25 * energy) * envelope;

    // The 0.28 k offset is wrapped into 0-1: k = 2 at c = 0 gives -0.56, read as 0.44.
    const double position = easeInOut (std::clamp (c, 0.0, 1.0)) - 0.28 * k;
    return { position - std::floor (position), (float) opacity };
}

void ManualEqResponseVisibility::observe (const BandFeedback& feedback, double newLowCut, double newHighCut,
                                          bool lowCutAutomatic, bool highCutAutomatic) noexcept
{
    for (size_t b = 0; b < (size_t) numBands; ++b)
    {
        const auto& band = feedback[b];
        // An automatic band hides at once. A manual band shows only after a value differs from the
        // previous observation, and then stays shown while it is manual.
        if (band.automatic)
            bandVisible[b] = false;
        else if (hasPrevious && (changed (amount[b], band.amount) || changed (frequency[b], band.frequency)))
            bandVisible[b] = true;

        amount[b] = band.amount;
        frequency[b] = band.frequency;
    }

    const auto follow = [this] (bool& visible, double& last, double now, bool automatic)
    {
        if (automatic)
            visible = false;
        else if (hasPrevious && changed (last, now))
            visible = true;
        last = now;
    };
    follow (lowCutVisible, lowCut, newLowCut, lowCutAutomatic);
    follow (highCutVisible, highCut, newHighCut, highCutAutomatic);

    // The first call only records values, so a band that starts out manual stays hidden until it
    // changes.
    hasPrevious = true;
}
} // namespace solmere::visuals
