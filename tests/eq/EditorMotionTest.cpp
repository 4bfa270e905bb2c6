// How the window feeds the compass's motion models: the modes of the arcs and of the badge's
// currents, and which bands count as automatic.
#include "eq/editor/Motion.h"

#include <gtest/gtest.h>

using namespace solmere::eq;
using solmere::visuals::WakeCaptureMode;

TEST (EqEditorMotion, ArcAndCurrentModesFollowCorrectSignalBypassAndHold)
{
    // One Readings setup with the expected mode of the arcs (wake) and of the badge's currents.
    struct Case
    {
        const char* name;
        bool correct;
        float rms, peak, bypass;
        bool held;
        WakeCaptureMode wake, current;
    };
    const auto idle = WakeCaptureMode::idle, correcting = WakeCaptureMode::correcting, held = WakeCaptureMode::held;
    const Case cases[] {
        { "off and silent", false, 0.0f, 0.0f, 0.0f, false, idle, idle },
        { "correcting a usable signal", true, 0.05f, 0.3f, 0.0f, false, correcting, correcting },
        { "bypassed", true, 0.05f, 0.3f, 1.0f, false, idle, idle },
        { "clipping input: not usable, the currents still run", true, 0.05f, 0.99f, 0.0f, false, idle, correcting },
        { "correct off: the currents do not look at it", false, 0.05f, 0.3f, 0.0f, false, idle, correcting },
        { "held and silent", true, 0.0f, 0.0f, 0.0f, true, held, held },
        { "Hold with correct off: only the currents hold", false, 0.05f, 0.3f, 0.0f, true, idle, held },
    };
    // Each case starts from default Readings and sets only these five fields.
    for (const auto& c : cases)
    {
        Readings r;
        r.correctEnabled = c.correct;
        r.signalRms = c.rms;
        r.signalPeak = c.peak;
        r.bypass = c.bypass;
        r.held = c.held;
        // From the cases: a bypass of 1.0 idles both, a peak of 0.99 idles only the arcs, and with
        // correct off only the currents follow the signal or Hold.
        EXPECT_EQ (Motion::wakeModeFor (r), c.wake) << c.name;
        EXPECT_EQ (Motion::currentModeFor (r), c.current) << c.name;
    }
}

TEST (EqEditorMotion, OnlyTheManualFlagMakesABandManualAndTheFirstTickOnlyStartsTheClock)
{
    Readings r;
    r.bandManual[3] = true;
    r.targetAmount[1] = 0.52f; // a pull of u = 0.5 on body
    const auto feedback = Motion::feedbackFor (r);
    // Only index 3 has the manual flag; every other band, including 1 with its target, stays
    // automatic.
    for (size_t b = 0; b < 7; ++b)
        EXPECT_EQ (feedback[b].automatic, b != 3) << b;
    // The float 0.52f widened to double, so targetAmount must hold that float value exactly.
    EXPECT_DOUBLE_EQ (feedback[1].targetAmount, 0.52f);

    r.correctEnabled = true;
    r.signalRms = 0.05f;
    r.signalPeak = 0.3f;
    Motion motion;
    // The first advance only records the time, so nothing has moved yet.
    motion.advance (r, 10.0);
    EXPECT_EQ (motion.wake.output[1].shiftX, 0.0); // no previous time yet
    // A 1/30 s step with correct on and a usable signal lets the pull on band 1 move its arc.
    motion.advance (r, 10.0 + 1.0 / 30.0);
    EXPECT_GT (motion.wake.output[1].shiftX, 0.0); // pulled outwards
    EXPECT_EQ (motion.magnetic.mode, WakeCaptureMode::correcting);
}
