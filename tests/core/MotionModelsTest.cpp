/*
 * Tests the motion models behind the EQ visuals. correctionPull turns one band's feedback into a
 * signed pull with a dead zone, and dampedSpringStep moves a spring exactly. WakeCaptureMotion
 * shifts each of seven arcs by a pull and draws a wake that trails it in time.
 * MagneticCurrentMotion keeps an energy and phase from which each current's pose is computed, and
 * ManualEqResponseVisibility decides which manual controls are shown. The tests fix the constants
 * by exact numbers: a 0.035 dead zone, shifts of 12 and 8 at full pull, a 22-frame wake delay at
 * 30 frames a second, a 9.2 s current cycle and a 1.2 s energy time constant.
 */
#include "core/ui/MotionModels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using namespace solmere::visuals;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
// One tick of a 30-per-second timer, the step the motion tests advance by.
constexpr double frame = 1.0 / 30.0;
constexpr auto idle = WakeCaptureMode::idle;
constexpr auto correcting = WakeCaptureMode::correcting;
constexpr auto held = WakeCaptureMode::held;

// Every band automatic, its amount 0.02 below its target: u = 0.5.
BandFeedback pulledUp()
{
    BandFeedback bands;
    for (auto& band : bands)
        band.targetAmount = 0.52;
    return bands;
}

void run (WakeCaptureMotion& motion, const BandFeedback& feedback, WakeCaptureMode mode, double seconds, double step = frame)
{
    // The 1e-9 stops accumulated rounding from adding an extra step, so 10 s is 300 frames.
    for (double t = 0.0; t < seconds - 1e-9; t += step)
        motion.advanceBy (step, feedback, mode);
}

void expectSameArcs (const WakeCaptureMotion& a, const WakeCaptureMotion& b)
{
    // Compares all seven arcs; wakeAlpha is a float, the other fields doubles.
    for (int band = 0; band < 7; ++band)
    {
        SCOPED_TRACE (band);
        const auto& x = a.output[(size_t) band];
        const auto& y = b.output[(size_t) band];
        EXPECT_DOUBLE_EQ (x.shiftX, y.shiftX);
        EXPECT_DOUBLE_EQ (x.shiftY, y.shiftY);
        EXPECT_DOUBLE_EQ (x.wakeX, y.wakeX);
        EXPECT_DOUBLE_EQ (x.wakeY, y.wakeY);
        EXPECT_FLOAT_EQ (x.wakeAlpha, y.wakeAlpha);
    }
}

TEST (CorrectionPull, FollowsTheDistanceToTheTargetsWithADeadZone)
{
    // A distance of 0.5 less the 0.035 dead zone, rescaled by the 0.965 left, is about 0.4819.
    const double half = (0.5 - 0.035) / 0.965;
    const struct
    {
        const char* label;
        WakeCaptureFeedback band;
        double pull;
    } cases[] = {
        { "at rest", {}, 0.0 },
        { "amount 0.02 below target", { 0.5, 0.52, 0.5, 0.5, true }, half },
        { "amount 0.02 above target", { 0.52, 0.5, 0.5, 0.5, true }, -half },
        { "inside the dead zone", { 0.5, 0.5012, 0.5, 0.5, true }, 0.0 },
        { "frequency alone", { 0.5, 0.5, 0.5, 0.68, true }, (0.3 - 0.035) / 0.965 },
        { "limited to one", { 0.1, 0.9, 0.1, 0.9, true }, 1.0 },
        { "limited to minus one", { 0.9, 0.1, 0.5, 0.5, false }, -1.0 },
        { "amount out of range", { 1.2, 0.5, 0.5, 0.5, true }, 0.0 },
        { "target below zero", { 0.5, -0.1, 0.5, 0.5, true }, 0.0 },
        { "frequency not a number", { 0.5, 0.9, nan, 0.5, true }, 0.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Fields are amount, targetAmount, frequency, a value the frequency is compared with, and
        // automatic. An amount gap of 0.02 gives u 0.5 and a frequency gap of 0.18 gives u 0.3,
        // while values outside 0..1 or not a number give no pull.
        EXPECT_NEAR (correctionPull (c.band), c.pull, 1e-12);
    }

    BandFeedback bands;
    bands[2] = { 0.6, 0.58, 0.5, 0.5, false };
    bands[5] = { 0.5, 0.51, 0.5, 0.5, true };
    // Band 2 pulls about -0.482 and band 5 about 0.223; the result is the larger magnitude, and
    // band 2 counts although it is not automatic.
    EXPECT_NEAR (largestCorrectionPull (bands), half, 1e-12);
}

TEST (DampedSpring, StepsExactlyAndSnapsOntoItsTarget)
{
    // The step is the exact solution: two half steps land where one whole step does.
    Spring whole { 1.0, -0.5 };
    Spring halves = whole;
    dampedSpringStep (whole, 0.25, 2.35, 0.1);
    dampedSpringStep (halves, 0.25, 2.35, 0.05);
    dampedSpringStep (halves, 0.25, 2.35, 0.05);
    // Equal to within 1e-12 only because each step is the exact solution; an approximate step
    // would differ between one step and two.
    EXPECT_NEAR (whole.position, halves.position, 1e-12);
    EXPECT_NEAR (whole.velocity, halves.velocity, 1e-12);

    // Critically damped: it never overshoots, and it settles exactly.
    Spring spring { 1.0, 0.0 };
    for (int i = 0; i < 300; ++i)
    {
        dampedSpringStep (spring, 0.0, 3.5, frame);
        EXPECT_GE (spring.position, 0.0);
    }
    // After 300 frames the spring is exactly on its target with zero velocity.
    EXPECT_EQ (spring.position, 0.0);
    EXPECT_EQ (spring.velocity, 0.0);
}

TEST (WakeCaptureMotion, IgnoresStepsThatAreNotAShortPositiveTime)
{
    // Zero, negative and non-finite steps, and 0.3 s, longer than the longest accepted step, must
    // leave the motion as new.
    for (const double seconds : { 0.0, -0.1, inf, -inf, nan, 0.3 })
    {
        SCOPED_TRACE (seconds);
        WakeCaptureMotion ignored;
        ignored.advanceBy (seconds, pulledUp(), correcting);
        expectSameArcs (ignored, WakeCaptureMotion {});

        // Nothing of the ignored call shows later either.
        WakeCaptureMotion fresh;
        ignored.advanceBy (frame, pulledUp(), correcting);
        fresh.advanceBy (frame, pulledUp(), correcting);
        expectSameArcs (ignored, fresh);
    }
}

TEST (WakeCaptureMotion, LongGapsAdvanceByTheLongestStepOnly)
{
    WakeCaptureMotion capped;
    WakeCaptureMotion reference;
    WakeCaptureMotion longest;
    capped.advanceBy (0.2, pulledUp(), correcting);
    longest.advanceBy (0.25, pulledUp(), correcting);
    reference.advanceBy (0.05, pulledUp(), correcting);
    // Steps of 0.2 and 0.25 s count as 0.05 s, so a long timer gap cannot throw the arcs far.
    expectSameArcs (capped, reference);
    expectSameArcs (longest, reference);
    EXPECT_GT (reference.output[0].shiftX, 0.0);
}

TEST (WakeCaptureMotion, CorrectionPullsTheArcOutwardsToRest)
{
    WakeCaptureMotion motion;
    run (motion, pulledUp(), correcting, 10.0);
    const double pull = (0.5 - 0.035) / 0.965;
    for (const auto& arc : motion.output)
    {
        // 12 times 0.4819 is about 5.78, and 8 times it about 3.86.
        EXPECT_NEAR (arc.shiftX, 12.0 * pull, 1e-9);
        EXPECT_NEAR (arc.shiftY, 8.0 * pull, 1e-9);
        EXPECT_DOUBLE_EQ (arc.wakeX, arc.shiftX); // the arc has been still for longer than the wake's delay
        // No wake is drawn while the arc is still.
        EXPECT_EQ (arc.wakeAlpha, 0.0f);
    }

    // Idle again, the arcs return to their rest place.
    run (motion, pulledUp(), idle, 10.0);
    for (const auto& arc : motion.output)
    {
        // Exactly zero: the x shift snaps onto rest.
        EXPECT_EQ (arc.shiftX, 0.0);
        EXPECT_NEAR (arc.shiftY, 0.0, 1e-9);
    }
}

TEST (WakeCaptureMotion, APullInsideTheDeadZoneDoesNotMoveTheArc)
{
    BandFeedback bands;
    // A gap of 0.0012 against the 0.04 amount scale gives u 0.03, below the 0.035 dead zone.
    bands[0].targetAmount = 0.5 + 0.03 * 0.04; // u = 0.03
    WakeCaptureMotion motion;
    run (motion, bands, correcting, 5.0);
    expectSameArcs (motion, WakeCaptureMotion {});
}

TEST (WakeCaptureMotion, WakeIsWhereTheArcWasAboutThreeQuartersOfASecondAgo)
{
    struct Seen
    {
        double time, x, y;
    };
    // The arc's history from rest at time zero, against which the wake is recomputed.
    std::vector<Seen> seen { { 0.0, 0.0, 0.0 } };

    // Uneven steps, as a timer delivers them; the band is pulled, then let go by the user.
    WakeCaptureMotion motion;
    double elapsed = 0.0;
    auto bands = pulledUp();
    for (int i = 0; i < 90; ++i)
    {
        const double dt = (i % 3 == 0) ? 0.045 : 0.021;
        // From step 40 the user holds band 3, with its amount and frequency away from their
        // targets.
        if (i == 40)
            bands[3] = { 0.9, 0.5, 0.2, 0.5, false };
        motion.advanceBy (dt, bands, correcting);
        elapsed += dt;
        const auto& arc = motion.output[3];
        seen.push_back ({ elapsed, arc.shiftX, arc.shiftY });

        // The wake's time is 22 frames of 1/30 s, about 0.733 s, before now; until that is
        // positive, the wake stays at the first point.
        const double t0 = elapsed - 22.0 / 30.0;
        double wakeX = seen.front().x;
        double wakeY = seen.front().y;
        for (size_t j = 1; j < seen.size(); ++j)
        {
            // Linear interpolation between the two recorded points that bracket t0.
            if (seen[j - 1].time <= t0 && t0 < seen[j].time)
            {
                const double f = (t0 - seen[j - 1].time) / (seen[j].time - seen[j - 1].time);
                wakeX = seen[j - 1].x + (seen[j].x - seen[j - 1].x) * f;
                wakeY = seen[j - 1].y + (seen[j].y - seen[j - 1].y) * f;
            }
        }
        SCOPED_TRACE (i);
        EXPECT_NEAR (arc.wakeX, wakeX, 1e-9);
        EXPECT_NEAR (arc.wakeY, wakeY, 1e-9);
        EXPECT_GE (arc.wakeAlpha, 0.0f);
        EXPECT_LE (arc.wakeAlpha, 0.25f);
    }
    EXPECT_GT (motion.output[3].wakeAlpha, 0.0f); // still moving towards the user's value
}

TEST (WakeCaptureMotion, HeldModeMovesOnlyBandsTheUserHolds)
{
    WakeCaptureMotion motion;
    run (motion, pulledUp(), correcting, 1.0);

    // All automatic: the picture freezes.
    const WakeCaptureMotion before = motion;
    run (motion, pulledUp(), held, 1.0);
    expectSameArcs (motion, before);

    // One band held by the mouse: it alone moves; the others keep their shifts and wakes.
    auto bands = pulledUp();
    // Band 4 turns manual; under held mode it alone moves, by more than one unit along x.
    bands[4] = { 0.95, 0.5, 0.5, 0.5, false };
    run (motion, bands, held, 1.0);
    for (size_t b = 0; b < 7; ++b)
    {
        SCOPED_TRACE (b);
        const auto& now = motion.output[b];
        const auto& then = before.output[b];
        if (b == 4)
        {
            EXPECT_GT (now.shiftX, then.shiftX + 1.0);
            continue;
        }
        EXPECT_EQ (now.shiftX, then.shiftX);
        EXPECT_EQ (now.shiftY, then.shiftY);
        EXPECT_EQ (now.wakeX, then.wakeX);
        EXPECT_EQ (now.wakeAlpha, then.wakeAlpha);
    }
}

TEST (WakeCaptureMotion, ShiftYStaysContinuousWhenTheUserLetsGo)
{
    // The user holds the band with its frequency far from the middle, then gives it back.
    BandFeedback manual;
    manual[1] = { 0.5, 0.5, 0.9, 0.9, false };
    BandFeedback automatic = manual;
    automatic[1].automatic = true;

    WakeCaptureMotion motion;
    run (motion, manual, correcting, 3.0);
    const double whileHeld = motion.output[1].shiftY;
    // Above 9, more than the 8 an automatic band reaches at full pull.
    ASSERT_GT (whileHeld, 9.0);

    motion.advanceBy (frame, automatic, correcting);
    // One frame after the band is given back, shiftY has moved less than 0.1, so it does not jump.
    EXPECT_NEAR (motion.output[1].shiftY, whileHeld, 0.1);

    // From there it eases back to rest.
    run (motion, automatic, correcting, 6.0);
    EXPECT_NEAR (motion.output[1].shiftY, 0.0, 1e-9);
}

TEST (MagneticCurrentMotion, PoseAtTheStartOfTheCycle)
{
    MagneticCurrentMotion motion;
    motion.mode = correcting;
    motion.energy = 1.0;

    const auto first = motion.getPose (0);
    EXPECT_NEAR (first.position, 0.0, 1e-9);
    EXPECT_NEAR (first.opacity, 0.6f * 0.32f, 1e-6f);
    // Currents 0, 3, 6 and 9 share one pose, so the pose repeats every three currents.
    for (const size_t sibling : { 3u, 6u, 9u })
    {
        EXPECT_EQ (motion.getPose (sibling).position, first.position);
        EXPECT_EQ (motion.getPose (sibling).opacity, first.opacity);
    }

    // The second current is 2.5 s into its cycle, 0.28 further back along its petal.
    const double c = 2.5 / 9.2;
    // 2.5 s of a 9.2 s cycle is about 0.272; adding 1 brings the position back into range after
    // moving back 0.28.
    const double expected = easeInOut (c) - 0.28 + 1.0;
    EXPECT_NEAR (motion.getPose (1).position, expected, 1e-9);
    // The rise term uses c / 0.45, about 0.604 here, and 0.6 is the correcting scale at energy 1.
    EXPECT_NEAR (motion.getPose (1).opacity, 0.6 * (0.32 + 0.46 * easeInOut (c / 0.45)), 1e-6);
}

TEST (MagneticCurrentMotion, OpacityByMode)
{
    MagneticCurrentMotion motion;
    motion.energy = 0.5;
    for (const double phase : { 0.0, 1.3, 4.0, 7.7 })
    {
        SCOPED_TRACE (phase);
        motion.phase = phase;
        motion.mode = idle;
        EXPECT_EQ (motion.getPose (0).opacity, 0.0f);
        EXPECT_EQ (motion.getPose (2).opacity, 0.0f);

        motion.mode = held;
        const float heldOpacity = motion.getPose (0).opacity;
        motion.mode = correcting;
        // At energy 0.5 the correcting opacity is the held one moved from the 0.22 scale to 0.6,
        // times 0.875.
        EXPECT_NEAR (motion.getPose (0).opacity, heldOpacity / 0.22f * 0.6f * 0.875f, 1e-6f);
        EXPECT_GT (heldOpacity, 0.22f * 0.32f - 1e-6f);
        // Held opacity lies between 0.22 times 0.32 and 0.22 times 0.78, which is 0.32 plus 0.46.
        EXPECT_LT (heldOpacity, 0.22f * 0.78f + 1e-6f);
    }
}

TEST (EaseInOut, IsTheTimingCurveThroughItsMidpoint)
{
    EXPECT_NEAR (easeInOut (0.0), 0.0, 1e-12);
    EXPECT_NEAR (easeInOut (0.5), 0.5, 1e-6);
    EXPECT_NEAR (easeInOut (1.0), 1.0, 1e-6);
    EXPECT_LT (easeInOut (0.2), 0.2); // slow start
    // Symmetric about the midpoint, so the slow start is mirrored by a slow end.
    EXPECT_NEAR (easeInOut (0.2) + easeInOut (0.8), 1.0, 1e-6);
}

TEST (MagneticCurrentMotion, UpdateFollowsTheDriveOnlyWhileCorrecting)
{
    MagneticCurrentMotion motion;
    motion.update (correcting, 0.8, 100.0); // the first tick only starts the clock
    EXPECT_EQ (motion.energy, 0.0);
    EXPECT_EQ (motion.phase, 0.0);

    motion.update (correcting, 0.8, 100.1);
    // A 0.1 s tick closes 1 - e^(-0.1/1.2), about 8%, of the gap to the drive: about 0.064.
    const double rise = 0.8 * (1.0 - std::exp (-0.1 / 1.2));
    EXPECT_NEAR (motion.energy, rise, 1e-12);
    EXPECT_NEAR (motion.phase, 0.1, 1e-9);

    motion.update (correcting, 3.0, 100.2); // a drive above one counts as one
    // The drive of 3.0 is taken as 1.
    EXPECT_NEAR (motion.energy, rise + (1.0 - rise) * (1.0 - std::exp (-0.1 / 1.2)), 1e-12);

    // Held: frozen, whatever the time and drive.
    const auto energy = motion.energy;
    const auto phase = motion.phase;
    motion.update (held, 1.0, 100.3);
    EXPECT_EQ (motion.energy, energy);
    EXPECT_EQ (motion.phase, phase);
    EXPECT_EQ (motion.mode, held);

    // Idle: the energy fades and the currents stop travelling.
    motion.update (idle, 1.0, 100.4);
    EXPECT_NEAR (motion.energy, energy * std::exp (-0.1 / 1.2), 1e-12);
    EXPECT_EQ (motion.phase, phase);

    // A gap longer than 0.25 s, a clock going back and a broken clock change nothing but the clock.
    for (const double now : { 100.7, 100.6, nan })
    {
        SCOPED_TRACE (now);
        const auto before = motion.energy;
        motion.update (correcting, 1.0, now);
        EXPECT_EQ (motion.energy, before);
    }
    EXPECT_EQ (motion.lastTime, 100.6);
}

TEST (MagneticCurrentMotion, PhaseWrapsAtTheCycle)
{
    MagneticCurrentMotion motion;
    motion.update (correcting, 0.5, 0.0);
    double now = 0.0;
    for (int i = 0; i < 300; ++i)
        motion.update (correcting, 0.5, now += 0.05);
    // 300 ticks of 0.05 s make 15 s, which wraps once to 5.8 s.
    EXPECT_NEAR (motion.phase, std::fmod (15.0, 9.2), 1e-6);
}

TEST (ManualEqResponseVisibility, ShowsAManualBandOnlyOnceTheUserChangedIt)
{
    ManualEqResponseVisibility visibility;
    BandFeedback bands;
    bands[2] = { 0.7, 0.5, 0.4, 0.5, false };

    // The first look and unchanged values never count as a change.
    for (int i = 0; i < 5; ++i)
        visibility.observe (bands, 0.2, 0.8, false, false);
    EXPECT_FALSE (visibility.bandVisible[2]);
    EXPECT_FALSE (visibility.lowCutVisible);

    // A change of 5e-7 is ignored and one of 2e-6 counts, so the threshold lies between them.
    bands[2].amount += 5e-7; // below the threshold
    visibility.observe (bands, 0.2, 0.8, false, false);
    EXPECT_FALSE (visibility.bandVisible[2]);

    bands[2].frequency += 2e-6;
    visibility.observe (bands, 0.2, 0.8, false, false);
    EXPECT_TRUE (visibility.bandVisible[2]);
    visibility.observe (bands, 0.2, 0.8, false, false);
    EXPECT_TRUE (visibility.bandVisible[2]); // stays after the change

    // Automatic bands are hidden whatever they do.
    bands[0].amount = 0.9;
    visibility.observe (bands, 0.2, 0.8, false, false);
    EXPECT_FALSE (visibility.bandVisible[0]);

    bands[2].automatic = true;
    visibility.observe (bands, 0.2, 0.8, false, false);
    EXPECT_FALSE (visibility.bandVisible[2]);
    bands[2].automatic = false;
    visibility.observe (bands, 0.2, 0.8, false, false);
    // A band given back and then taken again stays hidden until a new change.
    EXPECT_FALSE (visibility.bandVisible[2]); // hidden again until the next change
}

TEST (ManualEqResponseVisibility, CutsFollowTheSameRules)
{
    ManualEqResponseVisibility visibility;
    const BandFeedback bands;
    visibility.observe (bands, 0.2, 0.8, false, true);
    visibility.observe (bands, 0.3, 0.9, false, true);
    EXPECT_TRUE (visibility.lowCutVisible);
    EXPECT_FALSE (visibility.highCutVisible); // automatic

    // The low cut becomes automatic and is hidden; the high cut's value becomes not a number.
    visibility.observe (bands, 0.3, nan, true, false);
    EXPECT_FALSE (visibility.lowCutVisible);
    // A change from not a number does not count, but the next real change does.
    visibility.observe (bands, 0.3, 0.5, true, false); // from not-a-number: no change
    EXPECT_FALSE (visibility.highCutVisible);
    visibility.observe (bands, 0.3, 0.6, true, false);
    EXPECT_TRUE (visibility.highCutVisible);
}
} // namespace
