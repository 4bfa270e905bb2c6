// The editor's drawing in distinct processor states, checked by what must be where: a mode button's
// fill, a lit meter segment, a knob's value arc, the status texts, the response curve's height.
#include "EditorFixture.h"

#include "core/ui/EditorPalette.h"
#include "core/ui/Visuals.h"
#include "eq/EditorCommands.h"
#include "eq/editor/Backdrop.h"
#include "eq/editor/Painting.h"

using namespace solmere::eq::test;
using namespace solmere::eq;
namespace palette = solmere::palette;

namespace
{
::testing::AssertionResult near (juce::Colour actual, juce::Colour expected, int tolerance)
{
    const int d = std::max ({ std::abs ((int) actual.getRed() - (int) expected.getRed()),
                              std::abs ((int) actual.getGreen() - (int) expected.getGreen()),
                              std::abs ((int) actual.getBlue() - (int) expected.getBlue()) });
    if (d <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.toDisplayString (false) << " is not " << expected.toDisplayString (false)
                                         << " (off by " << d << ")";
}

struct EqEditorSnapshot : EditorFixture
{
    juce::Image snapshot() { return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f); }

    juce::String statusLine() { return statusLineText (readReadings (processor()), editor->getDisplayState().signalFade); }
    juce::String badge() { return badgeWord (readReadings (processor()), editor->getDisplayState().shownScore); }

    /** The mode square's fill compared with the card behind it on the same row: mint 0.25 when
        active, paper 0.045 otherwise. */
    ::testing::AssertionResult modeButtonLit (const juce::Image& image, int symbol, bool active)
    {
        const auto square = editor->getSymbolButtonBounds (symbol);
        const int y = juce::roundToInt (square.getCentreY() + 0.4f * square.getHeight());
        const auto inside = image.getPixelAt (juce::roundToInt (square.getCentreX()), y);
        const auto behind = image.getPixelAt ((int) square.getX() + 1, y);
        return near (inside, behind.overlaidWith (active ? palette::mint.withAlpha (0.25f) : palette::paper.withAlpha (0.045f)), 3);
    }

    /** The input meter's lowest segment of the left column against the gap above it. */
    ::testing::AssertionResult lowestInputSegmentLit (const juce::Image& image, bool lit)
    {
        // At 1150 x 750 the scale runs from t = 110 down h = 281 px; segment 0 covers rows 389-390.
        const auto segment = image.getPixelAt (86, 389), gap = image.getPixelAt (86, 386);
        return near (segment, lit ? gap.overlaidWith (palette::mint.withAlpha (0.46f)) : gap, 3);
    }

    /** The smallest red value around the point where a gain knob's value arc passes 1.5 rad. */
    int arcRedAt (const juce::Image& image, int displayPosition)
    {
        const auto knob = editor->getUtilityControlBounds (displayPosition).getCentre();
        const float r = 29.0f; // the arc's radius: knob radius 24 + 5
        const int x = juce::roundToInt (knob.x + r * std::sin (1.5f)), y = juce::roundToInt (knob.y - r * std::cos (1.5f));
        int red = 255;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                red = std::min (red, (int) image.getPixelAt (x + dx, y + dy).getRed());
        return red;
    }
};
} // namespace

TEST_F (EqEditorSnapshot, FreshWindowIsReadyWithNothingLit)
{
    tick (3);
    const auto image = snapshot();
    ASSERT_EQ (image.getWidth(), 1150);
    ASSERT_EQ (image.getHeight(), 750);
    EXPECT_EQ (statusLine(), "READY TO LISTEN");
    EXPECT_EQ (badge(), "READY");
    for (int symbol : { 0, 1, 2 })
        EXPECT_TRUE (modeButtonLit (image, symbol, false)) << symbol;
    EXPECT_TRUE (lowestInputSegmentLit (image, false));
    EXPECT_TRUE (near (image.getPixelAt (600, 12), palette::paper, 2)); // the frame
    EXPECT_EQ (editor->getDisplayState().scorePercent, 0);
}

TEST_F (EqEditorSnapshot, LearnRunningLightsLearnAndTheMeters)
{
    solmere::eq::pressLearn (processor());
    play (2.0);
    ASSERT_TRUE (processor().isLearnCaptureActive());
    const auto image = snapshot();
    EXPECT_EQ (statusLine(), "BALANCING MIX");
    EXPECT_EQ (badge(), "LEARNING");
    EXPECT_TRUE (modeButtonLit (image, 0, true));
    EXPECT_TRUE (modeButtonLit (image, 1, false));
    EXPECT_TRUE (modeButtonLit (image, 2, false));
    EXPECT_TRUE (lowestInputSegmentLit (image, true));
}

TEST_F (EqEditorSnapshot, HoldAfterAFinishedPassage)
{
    solmere::eq::pressLearn (processor());
    play (8.5);
    ASSERT_TRUE (processor().isCorrectionHeld());
    const auto image = snapshot();
    EXPECT_EQ (statusLine(), "BALANCE HELD");
    EXPECT_EQ (badge(), "HELD");
    EXPECT_TRUE (modeButtonLit (image, 2, true));
    EXPECT_TRUE (modeButtonLit (image, 0, false));
    EXPECT_TRUE (modeButtonLit (image, 1, false));

    // The signal stops: the status and badge return to ready once the fade has fallen below 0.04.
    for (int i = 0; i < 30 * 6; ++i)
    {
        harness.run ({ std::vector<float> (1600), std::vector<float> (1600) });
        tick();
    }
    EXPECT_EQ (badge(), "READY");
    EXPECT_EQ (statusLine(), "READY TO LISTEN");
    EXPECT_TRUE (lowestInputSegmentLit (snapshot(), false)); // the meters have fallen below -60 dB
}

TEST_F (EqEditorSnapshot, AutoSourceFollowingShowsTheGoalAndFollow)
{
    child<juce::ComboBox> ("Learn Profile").setSelectedId (16, juce::sendNotificationSync);
    solmere::eq::pressFollow (processor());
    // A bass line: low fundamentals with a few harmonics.
    const int length = (int) (6.0 * harness.rate), chunk = 1600;
    std::vector<float> bass ((size_t) length);
    for (int i = 0; i < length; ++i)
    {
        const double t = i / harness.rate, f = (i / 24000) % 2 == 0 ? 55.0 : 73.4;
        bass[(size_t) i] = (float) (0.35 * std::sin (2 * juce::MathConstants<double>::pi * f * t)
                                    + 0.08 * std::sin (4 * juce::MathConstants<double>::pi * f * t));
    }
    for (int start = 0; start + chunk <= length; start += chunk)
    {
        std::vector<float> part (bass.begin() + start, bass.begin() + start + chunk);
        harness.run ({ part, part });
        tick();
    }
    EXPECT_EQ (processor().getSelectedSourceContext(), 1); // Auto
    const auto image = snapshot();
    auto& box = child<juce::ComboBox> ("Learn Profile");
    EXPECT_EQ (box.getText(), juce::String::fromUTF8 ("Auto — Detect Source"));
    EXPECT_TRUE (box.getDescription().startsWith ("Conservatively identify the broad source"));
    // Six seconds are not enough to decide: detection says it is listening.
    EXPECT_EQ (statusLine(), juce::String::fromUTF8 ("FOLLOWING MIX · LISTENING"));
    EXPECT_TRUE (badge() == "BALANCING" || badge() == "BALANCED") << badge();
    EXPECT_TRUE (modeButtonLit (image, 1, true));
    EXPECT_TRUE (modeButtonLit (image, 2, false));
}

TEST (EqEditorStatusLine, WithTheSourceOnAutoItNamesWhatDetectionDecided)
{
    struct Case { int detected; float confidence; bool held; const char* expected; };
    const Case cases[] {
        { -1, 1.0f, false, "BALANCING MIX" },              // a goal with its own source: nothing to detect
        { solmere::eq::contextGeneral, 0.0f, false, "BALANCING MIX · LISTENING" },
        { solmere::eq::contextBass, 0.734f, false, "BALANCING MIX · BASS 73 %" },
        { solmere::eq::contextVocals, 1.0f, true, "BALANCE HELD · VOCALS 100 %" },
        { solmere::eq::contextMix, 0.004f, false, "BALANCING MIX · MIX 0 %" },
    };
    for (const auto& c : cases)
    {
        Readings r;
        r.detectedSource = c.detected;
        r.sourceConfidence = c.confidence;
        r.held = c.held;
        EXPECT_EQ (statusLineText (r, 1.0f), juce::String::fromUTF8 (c.expected));
        EXPECT_EQ (statusLineText (r, 0.0f), "READY TO LISTEN") << "no signal: nothing about the source";
    }
}

TEST_F (EqEditorSnapshot, KnobArcsShowThePublishedGain)
{
    processor().setDimensionAmountFromEditor (0, 1.0f);  // weight, display position 0: +9 dB
    processor().setDimensionAmountFromEditor (5, 0.2f);  // punch, display position 1: -5.4 dB
    tick();
    const auto image = snapshot();
    EXPECT_LT (arcRedAt (image, 0), 160); // the aqua arc reaches past 1.5 rad
    EXPECT_GT (arcRedAt (image, 1), 215); // the arc stops short of it: paper
    EXPECT_GT (arcRedAt (image, 2), 215); // body at 0 dB: the arc ends at 12 o'clock
}

TEST (EqEditorResponse, CurveHeightAndSpanFollowTheShownBands)
{
    const Layout layout (1150, 750);
    DisplayState display;
    display.signalFade = 1.0f;
    display.shownBandAmount[2] = 1.0f;       // clarity +9 dB: a peak
    display.flowerNodes[2].frequency = 0.5f; // 500 x 3^0.5 = 866 Hz
    Motion motion;
    Readings readings;
    readings.sampleRate = 48000.0;
    const PaintFrame frame { layout, display, motion, readings, 0.0, {} };

    solmere::ui::EqResponse response;
    solmere::ui::computeEqResponse (responseInput (frame), response);
    const auto style = responseStyle (frame);
    EXPECT_EQ (response.numPoints, 221);

    const auto c = layout.flowerCentre();
    const float R = layout.flowerRadius();
    const float dBToPixels = 0.16f * R / 9.0f; // +-9 dB over 0.16 R
    // At the peak's centre the curve stands the band's full gain above the centre line.
    const int centre = juce::roundToInt (std::log (866.0254 / 20.0) / std::log (20000.0 / 20.0) * 220.0);
    EXPECT_NEAR (solmere::ui::shownCurveY (response, style, centre), c.y - 9.0f * dBToPixels, 0.3f * dBToPixels);
    // Far from it, the flat bands leave the curve on the centre line.
    EXPECT_NEAR (solmere::ui::shownCurveY (response, style, 0), c.y, 0.1f * dBToPixels);
    EXPECT_NEAR (solmere::ui::shownCurveY (response, style, 220), c.y, 0.1f * dBToPixels);

    // It spans 1.72 R each side at this size, clear of the mode buttons.
    EXPECT_FLOAT_EQ (style.x1 - c.x, std::min (c.x - (236.0f + 28.0f), 1.72f * R));
    EXPECT_FLOAT_EQ (c.x - style.x0, style.x1 - c.x);
    EXPECT_FALSE (style.drawTarget);

    // Without signal, a band the user never touched fades out of the curve.
    display.signalFade = 0.0f;
    solmere::ui::computeEqResponse (responseInput (frame), response);
    EXPECT_NEAR (solmere::ui::shownCurveY (response, style, centre), c.y, 1e-3f);
}

TEST_F (EqEditorSnapshot, TheCachedBackdropDrawsWhatTheFullDrawingOrderDraws)
{
    solmere::eq::pressLearn (processor());
    play (1.0);
    for (auto size : { juce::Point<int> (1150, 750), juce::Point<int> (1380, 900) })
    {
        editor->setSize (size.x, size.y);
        const PaintFrame frame { Layout ((float) size.x, (float) size.y), editor->getDisplayState(), editor->getMotion(),
                                   readReadings (processor()), clockSeconds,
                                   child<juce::ComboBox> ("Learn Profile").getBounds().toFloat() };
        juce::Image whole (juce::Image::ARGB, size.x, size.y, true), cached (juce::Image::ARGB, size.x, size.y, true);
        {
            juce::Graphics g (whole);
            paintWindow (g, frame);
        }
        // The second paint copies the cached backdrop and, the flower's values having stood still,
        // draws its still parts into their images; the third copies those too.
        for (int pass = 0; pass < 3; ++pass)
        {
            {
                juce::Graphics g (cached);
                editor->paint (g);
            }
            // Blending into a transparent image first rounds a little differently where strokes
            // of a still part cross: two units of a channel at most.
            int differing = 0;
            for (int y = 0; y < size.y; y += 2)
                for (int x = 0; x < size.x; x += 2)
                    differing += near (whole.getPixelAt (x, y), cached.getPixelAt (x, y), 2) ? 0 : 1;
            EXPECT_EQ (differing, 0) << size.x << " x " << size.y << " pass " << pass;
            EXPECT_EQ (editor->getStillParts().readout.holdsImage(), pass > 0);
        }
    }
}

TEST_F (EqEditorSnapshot, TheFlowersCopiesAreDrawnAgainWhenWhatTheyShowChanges)
{
    // One window painted through its backdrop's copies while the petals' activity, the rings'
    // breathing and the panels' values change one at a time: every paint must look like the full
    // drawing of those values, so no copy outlives what it shows.
    solmere::eq::pressLearn (processor());
    play (1.0);
    DisplayState display = editor->getDisplayState();
    display.activity = 0.2f;
    struct Step
    {
        const char* name;
        std::function<void (DisplayState&)> change;
    };
    const Step steps[] {
        { "nothing", [] (DisplayState&) {} },
        { "rings breathe", [] (DisplayState& d) { d.shownRingPhase += 1.4; } },
        { "activity grows", [] (DisplayState& d) { d.activity = 0.9f; } },
        { "rings and activity together", [] (DisplayState& d) { d.shownRingPhase += 2.0; d.activity = 0.05f; } },
        { "a meter lights", [] (DisplayState& d) { d.inputPeak = { -3.0f, -20.0f }; } },
        { "nothing again", [] (DisplayState&) {} },
    };
    const juce::Point<int> size { 1150, 750 };
    // At one and at two device pixels per window pixel (the copies sit on whole device pixels).
    for (const float pixelScale : { 1.0f, 2.0f })
    {
        const int w = juce::roundToInt (pixelScale * (float) size.x), h = juce::roundToInt (pixelScale * (float) size.y);
        Backdrop backdrop;
        auto stepDisplay = display;
        for (const auto& step : steps)
        {
            step.change (stepDisplay);
            PaintFrame frame { Layout ((float) size.x, (float) size.y), stepDisplay, editor->getMotion(), readReadings (processor()), clockSeconds,
                               child<juce::ComboBox> ("Learn Profile").getBounds().toFloat() };
            juce::Image whole (juce::Image::ARGB, w, h, true);
            {
                juce::Graphics g (whole);
                g.addTransform (juce::AffineTransform::scale (pixelScale));
                paintWindow (g, frame);
            }
            for (int tick = 0; tick < 2; ++tick)
            {
                juce::Image cached (juce::Image::ARGB, w, h, true);
                {
                    juce::Graphics g (cached);
                    g.addTransform (juce::AffineTransform::scale (pixelScale));
                    backdrop.drawWithPetals (g, frame, true);
                    paintLayer (g, frame, Layer::live);
                }
                EXPECT_TRUE (frame.petalsInBackdrop && frame.ringsInBackdrop) << step.name;
                int differing = 0;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        differing += near (whole.getPixelAt (x, y), cached.getPixelAt (x, y), 2) ? 0 : 1;
                // The rounding of blending into the opaque copies: two units of a channel at most.
                EXPECT_EQ (differing, 0) << step.name << ", paint " << tick << ", scale " << pixelScale;
            }
        }
    }
}

TEST (EqEditorPetals, TheirActivityMovesInStepsOfASixtyFourth)
{
    EXPECT_EQ (flowerPetalsStep (0.5f + 0.3f / 64.0f), 0.5f);
    EXPECT_EQ (flowerPetalsStep (0.5f - 0.3f / 64.0f), 0.5f);
    EXPECT_EQ (flowerPetalsStep (0.5f + 0.7f / 64.0f), 0.5f + 1.0f / 64.0f);
    EXPECT_EQ (flowerPetalsStep (1.4f), 1.0f);
    EXPECT_EQ (flowerPetalsStep (-0.2f), 0.0f);
}

TEST (EqEditorResponse, TheRibbonMovesWithActivityAloneAndFadesInAboveTheLowestFrequencies)
{
    const Layout layout (1150, 750);
    DisplayState display;
    display.signalFade = 1.0f;
    display.shownBandAmount[2] = 0.9f; // a strong band: the master window's ribbon would move on that alone
    Motion motion;
    Readings readings; // no low cut
    solmere::ui::EqResponse response;
    {
        const PaintFrame still { layout, display, motion, readings, 3.7, {} };
        solmere::ui::computeEqResponse (responseInput (still), response);
        const auto style = responseStyle (still);
        for (int i = 0; i < 221; ++i)
            ASSERT_FLOAT_EQ (solmere::ui::ribbonY (response, style, i), solmere::ui::shownCurveY (response, style, i)) << i;
    }
    display.activity = 1.0f;
    const PaintFrame moving { layout, display, motion, readings, 3.7, {} };
    solmere::ui::computeEqResponse (responseInput (moving), response);
    const auto style = responseStyle (moving);
    for (int i = 0; i <= 7; ++i) // t = i / 220 up to 0.035: no wobble yet
        EXPECT_FLOAT_EQ (solmere::ui::ribbonY (response, style, i), solmere::ui::shownCurveY (response, style, i)) << i;
    float largest = 0.0f;
    for (int i = 60; i < 160; ++i)
        largest = std::max (largest, std::abs (solmere::ui::ribbonY (response, style, i) - solmere::ui::shownCurveY (response, style, i)));
    EXPECT_GT (largest, 0.3f);
}

TEST (EqEditorRipples, FlatBandsDrawCirclesAndTheWeightBandATwofoldRipple)
{
    const double R = 157.905;
    std::array<float, 7> flat {};
    flat.fill (0.5f);
    for (int k = 0; k < 5; ++k)
        for (double theta : { 0.0, 0.7, 2.1, 4.0 })
            EXPECT_NEAR (rippleLoopRadius (flat, 0.0, 1.3, k, theta, R), (0.115 + 0.475 * k / 4.0) * R, 1e-9);

    auto weightUp = flat;
    weightUp[0] = 1.0f;
    const int k = 2;
    double deepest = 0.0;
    for (int j = 0; j < 64; ++j)
    {
        const double theta = j * juce::MathConstants<double>::twoPi / 64.0;
        const double r = rippleLoopRadius (weightUp, 0.0, 1.3, k, theta, R);
        EXPECT_NEAR (r, rippleLoopRadius (weightUp, 0.0, 1.3, k, theta + juce::MathConstants<double>::pi, R), 1e-9); // two-fold
        deepest = std::max (deepest, std::abs (r - (0.115 + 0.475 * k / 4.0) * R));
    }
    EXPECT_NEAR (deepest, 0.012 * R * 0.5 / 2.0, 0.01 * 0.012 * R); // (a - 0.5) / 2 of the 0.012 R bulge
}

TEST_F (EqEditorSnapshot, SnapshotForReview)
{
    const auto directory = juce::SystemStats::getEnvironmentVariable ("SOLMERE_SNAPSHOT_DIR", {});
    if (directory.isEmpty())
        GTEST_SKIP() << "set SOLMERE_SNAPSHOT_DIR to write the window's picture";
    solmere::eq::pressLearn (processor());
    play (2.0);
    const juce::File folder (directory);
    ASSERT_TRUE (folder.createDirectory());
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    const auto file = folder.getChildFile ("eq-editor-1150x750.png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    juce::PNGImageFormat png;
    ASSERT_TRUE (png.writeImageToStream (image, out));
}
