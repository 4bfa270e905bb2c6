/*
 * Checks the master window's painting by rendering it into images and reading pixels back. The
 * fixture holds one DisplayState and one PaintReadings, paints them at 1280 x 720 through
 * paintWindow, and maps design coordinates to pixels with sx and sy, so each test edits those
 * records, paints, and samples points or regions. Other tests compare the full drawing with the
 * cached path, where Backdrop::drawWithUnderlay fills the backdrop and paintLayer adds the live
 * layer, both sharing one PaintCaches carried from paint to paint. They also check that the cache
 * keys and repaint regions cover everything that moves. A few tests call the status word, level
 * text and key functions directly without painting.
 */
#include "core/ui/EditorPalette.h"
#include "core/ui/TrackedText.h"
#include "master/editor/EditorLayout.h"
#include "master/editor/Backdrop.h"
#include "master/editor/Painting.h"
#include "core/ui/ValueTexts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cmath>
#include <functional>

using namespace solmere::master;

using namespace solmere;
using namespace solmere::palette;

namespace
{
constexpr int windowWidth = 1280, windowHeight = 720;
// Design units to window pixels, per axis: multiplying a design coordinate by these gives the
// pixel it lands on in the 1280 x 720 image.
constexpr float sx = (float) windowWidth / masterDesignWidth, sy = (float) windowHeight / masterDesignHeight;

// The compass of the stage: centre and radius in design units.
const juce::Point<float> compassCentre { 320.0f + 515.0f, 92.0f + 260.0f };
// 236.6 design units; with the centre at (835, 352), the probe points below are derived from these
// two values.
constexpr float compassRadius = 0.455f * 520.0f;

// Sum of the absolute red, green and blue differences, with alpha ignored; (10, 20, 30) against
// (13, 18, 30) gives 3 + 2 + 0 = 5. Used as a closeness score against expected colours.
int channelDistance (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
}

/** The largest difference of one colour channel. */
int channelDifference (juce::Colour a, juce::Colour b)
{
    // Used where a tolerance per channel matters more than the total: (10, 20, 30) against (13,
    // 18, 30) gives 3.
    return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()) });
}

/** The window painted from plain records, at 1280 x 720. */
class MasterWindowPaint : public ::testing::Test
{
protected:
    // Display values the painting reads; tests set fields on it before calling paint.
    DisplayState state;
    // Readings passed alongside the state, also edited per test.
    PaintReadings readings;

    void SetUp() override
    {
        // Every test starts from this seeded state and a 48000 Hz rate, so the rate-dependent
        // drawing has a defined value unless a test changes it.
        state.seed (0.0f, -1.0f, 0.0f);
        readings.sampleRate = 48000.0;
    }

    juce::Image paint() const
    {
        // Passing true clears the image first, so pixels the painting leaves untouched are black
        // rather than undefined.
        juce::Image image (juce::Image::RGB, windowWidth, windowHeight, true);
        juce::Graphics g (image);
        paintWindow (g, windowWidth, windowHeight, state, readings);
        return image;
    }

    static juce::Colour at (const juce::Image& image, juce::Point<float> design)
    {
        // Rounds to the nearest pixel, so a design point near a pixel border may land on either
        // neighbour.
        return image.getPixelAt (juce::roundToInt (design.x * sx), juce::roundToInt (design.y * sy));
    }

    /** The pixels of a design rectangle, inset a pixel so neighbours' antialiasing stays out. */
    static juce::Rectangle<int> pixels (juce::Rectangle<float> design)
    {
        // Scaled to pixels, rounded to whole pixels, then shrunk by one pixel on every side.
        return juce::Rectangle<float> (design.getX() * sx, design.getY() * sy, design.getWidth() * sx, design.getHeight() * sy)
            .toNearestInt()
            .reduced (1);
    }

    /** The header's score region holds exactly `text` in the given alpha of ink. */
    void expectScoreText (const juce::Image& window, const juce::String& text, float alpha) const
    {
        // A reference image holding only paper and the text, drawn with the call, box, size and
        // scale the header is expected to use; the region must then match it pixel for pixel, so
        // anything else painted there fails.
        juce::Image expected (juce::Image::RGB, windowWidth, windowHeight, true);
        {
            juce::Graphics g (expected);
            g.fillAll (paper);
            g.addTransform (juce::AffineTransform::scale (sx, sy));
            ui::drawTrackedText (g, text, { 785, 9, 100, 50 }, 36.0f, ink.withAlpha (alpha), 0.0f, juce::Justification::centred, sx);
        }
        const auto region = pixels ({ 785, 9, 100, 50 });
        int inked = 0;
        for (int y = region.getY(); y < region.getBottom(); ++y)
            for (int x = region.getX(); x < region.getRight(); ++x)
            {
                // ASSERT stops at the first mismatch and returns from this helper, so one bad
                // region reports one pixel rather than thousands.
                ASSERT_EQ (window.getPixelAt (x, y), expected.getPixelAt (x, y)) << text << " at " << x << "," << y;
                // Counts the pixels the expected text actually inks; requiring more than 20 below
                // keeps an empty string or invisible ink from passing by matching a blank region.
                inked += expected.getPixelAt (x, y) != paper ? 1 : 0;
            }
        EXPECT_GT (inked, 20) << "the expected text draws something";
    }
};
} // namespace

TEST_F (MasterWindowPaint, ScoreReadsDashesBeforeTheFirstReadingAndThePercentAfter)
{
    // Before any score exists the header shows two dashes in faded ink; once a score is available
    // it shows the percentage in full ink.
    readings.scoreAvailable = false;
    expectScoreText (paint(), "--", 0.55f);

    readings.scoreAvailable = true;
    state.scorePercent = 87;
    expectScoreText (paint(), "87%", 1.0f);
}

TEST_F (MasterWindowPaint, EveryBandArcSitsAtItsCompassPosition)
{
    const auto image = paint();
    for (int k = 0; k < numBands; ++k)
    {
        // Position k holds the band orbitOrder lists at index k, not band k.
        const int band = visuals::orbitOrder[(size_t) k];
        // Positions step a seventh of a turn clockwise from the top: k = 0 gives -π/2, straight up
        // since y points down, and k = 1 lies 2π/7 further round.
        const float angle = (float) k * juce::MathConstants<float>::twoPi / 7.0f - juce::MathConstants<float>::halfPi;
        // Probe at 0.885 of the radius, on the ring where the arcs are drawn.
        const auto point = compassCentre + juce::Point<float> (std::cos (angle), std::sin (angle)) * (0.885f * compassRadius);
        const auto pixel = at (image, point);

        // The arc at rest (alpha 0.08) under the arc itself (0.88), over the stage.
        const auto drawn = [] (int b) { return navy.interpolatedWith (visuals::zoneColours[(size_t) b], 1.0f - 0.92f * 0.12f); };
        // best starts far above any possible distance, so the first band is always taken; the
        // strict comparison keeps the earlier band on a tie.
        int nearest = -1, best = 1 << 30;
        for (int b = 0; b < numBands; ++b)
            if (channelDistance (pixel, drawn (b)) < best)
            {
                best = channelDistance (pixel, drawn (b));
                nearest = b;
            }
        // Weight and punch share nearly one colour; either stands for both.
        const auto sameLook = [] (int a, int b) { return a == b || ((a == weight || a == punch) && (b == weight || b == punch)); };
        // The probe must be nearest to the expected band and also within 40 in absolute terms, so
        // a pixel far from every band colour fails even when the right band happens to be nearest.
        EXPECT_TRUE (sameLook (nearest, band)) << "position " << k << " shows band " << nearest << ", expected " << band;
        EXPECT_LT (best, 40) << "position " << k << " " << pixel.toDisplayString (false);
    }
}

TEST_F (MasterWindowPaint, ResponseStandsAFullBoostAtItsBandFrequency)
{
    // Full amount and its target together, with frequency at its midpoint, so the curve shows its
    // peak where the test computes it; signalFade 1 keeps the curve fully visible.
    state.shownAmount[presence] = 1.0f; // +9 dB
    state.shownTargetAmount[presence] = 1.0f;
    state.shownFrequency[presence] = state.shownTargetFrequency[presence] = 0.5f;
    state.signalFade = 1.0f;
    const auto image = paint();

    const double f = ui::bandFrequencyHz (presence, 0.5);
    // Position of f on a logarithmic axis from 20 Hz to 20 kHz: 20 Hz gives 0, 20 kHz gives 1, and
    // about 632 Hz gives 0.5.
    const float t = (float) (std::log (f / 20.0) / std::log (20000.0 / 20.0));
    // The axis spans 3.44 radii centred on the compass, so t = 0 lies 1.72 radii left of the
    // centre and t = 0.5 on the centre.
    const float x = compassCentre.x - 1.72f * compassRadius + t * 3.44f * compassRadius;
    // A full boost puts the peak 0.16 radii above the compass centre, about 37.9 design units with
    // a radius of 236.6.
    const float expectedY = compassCentre.y - 0.16f * compassRadius;

    // The band's colour is strongest on the curve.
    const int px = juce::roundToInt (x * sx);
    // Scans the column at the peak's x from 0.4 radii above the centre to four pixels short of it,
    // keeping the row where red most exceeds blue; best starts at -1000 so the first row always
    // counts.
    int reddest = -1, best = -1000;
    for (int y = juce::roundToInt ((compassCentre.y - 0.4f * compassRadius) * sy); y < juce::roundToInt (compassCentre.y * sy) - 4; ++y)
    {
        const auto p = image.getPixelAt (px, y);
        if (p.getRed() - p.getBlue() > best)
        {
            best = p.getRed() - p.getBlue();
            reddest = y;
        }
    }
    // Within two pixels of the expected height, and with a red lead over blue above 15 so an
    // uncoloured column cannot pass.
    EXPECT_NEAR ((float) reddest, expectedY * sy, 2.0f);
    EXPECT_GT (best, 15);
}

TEST_F (MasterWindowPaint, FourteenKilohertzMarkerOnlyWhereTheRateReachesIt)
{
    // 14 kHz on the same axis as above, since 20000 / 20 = 1000: log(700) / log(1000) is about
    // 0.948, placing the label about 1.54 radii right of the centre, near x = 1200 design units.
    const float t = (float) (std::log (14000.0 / 20.0) / std::log (1000.0));
    const float x = compassCentre.x - 1.72f * compassRadius + t * 3.44f * compassRadius;
    // A 44 by 16 box centred on that x, just below the compass centre line, where the marker's
    // label should stand.
    const auto labelBox = pixels ({ x - 22.0f, compassCentre.y + 12.0f, 44.0f, 16.0f });
    const auto labelled = [&] (const juce::Image& image)
    {
        for (int y = labelBox.getY(); y < labelBox.getBottom(); ++y)
            for (int px = labelBox.getX(); px < labelBox.getRight(); ++px)
                if (channelDistance (image.getPixelAt (px, y), navy) > 60)
                    return true;
        return false;
    };

    // At 48000 Hz half the rate is 24 kHz and the label must appear; at 22050 Hz half the rate is
    // 11025 Hz, below 14 kHz, and it must not.
    readings.sampleRate = 48000.0;
    EXPECT_TRUE (labelled (paint()));
    readings.sampleRate = 22050.0;
    EXPECT_FALSE (labelled (paint()));
}

TEST_F (MasterWindowPaint, SwitchedOffSectionsAreVeiledInPaper)
{
    // A pointer to a member of PaintReadings lets one loop switch each section's flag in turn.
    struct Case { const char* name; bool PaintReadings::*flag; juce::Point<float> probe; };
    const Case cases[] = { { "compressor", &PaintReadings::compressorOn, { 1090, 760 } },
                           { "maximizer", &PaintReadings::maximizerOn, { 1621, 760 } },
                           { "stereo", &PaintReadings::stereoOn, { 1170, 861 } },
                           { "eq", &PaintReadings::eqOn, { 41 + 7, 661 } } };
    for (const auto& c : cases)
    {
        // Paints with the section on, then off, then turns it back on so the following cases see
        // only their own section switched off.
        readings.*c.flag = true;
        const auto open = at (paint(), c.probe);
        readings.*c.flag = false;
        const auto veiled = at (paint(), c.probe);
        readings.*c.flag = true;

        // A probe on bare paper would look the same veiled or not, so it must land on drawn
        // content for the check to mean anything.
        EXPECT_NE (open, paper) << c.name << " probe lies on something drawn";
        // A switched-off section is expected to show its open colour moved 58% of the way toward
        // paper, within a distance of 9.
        const auto expected = open.interpolatedWith (paper, 0.58f);
        EXPECT_LE (channelDistance (veiled, expected), 9) << c.name << ": " << veiled.toDisplayString (false) << " vs " << expected.toDisplayString (false);
    }
}

TEST (MasterCompassWord, FollowsTheScoreAndTheCorrection)
{
    // available and held set the readings' scoreAvailable and held, learn sets learnCaptureState,
    // scoreFast goes to the state, and evidence sets evidenceProgress.
    struct Case { bool available, held; int learn; float scoreFast, evidence; const char* word; };
    // HELD wins over a running Learn once a score exists, while held without a score reads
    // LISTENING; with Learn idle, scoreFast 0.87 reads BALANCED and 0.86 BALANCING, so the
    // threshold falls between them.
    const Case cases[] = { { false, false, 0, 0.0f, 0.0f, "READY" }, { false, true, 1, 0.0f, 0.3f, "LISTENING" },
                           { true, true, 1, 0.9f, 1.0f, "HELD" }, { true, false, 1, 0.9f, 1.0f, "LEARNING" },
                           { true, false, 0, 0.87f, 1.0f, "BALANCED" }, { true, false, 0, 0.86f, 1.0f, "BALANCING" } };
    for (const auto& c : cases)
    {
        DisplayState state;
        state.scoreFast = c.scoreFast;
        PaintReadings readings;
        readings.scoreAvailable = c.available;
        readings.held = c.held;
        readings.learnCaptureState = c.learn;
        readings.evidenceProgress = c.evidence;
        EXPECT_EQ (compassStatusWord ({ state, readings, 1.0f }), juce::String (c.word));
    }
}

TEST (MasterPaintingText, LevelsReadAsTheMetersWriteThem)
{
    // Levels at or below -99 read as "-inf"; positive levels carry a plus sign, zero does not, and
    // one decimal is always shown.
    EXPECT_EQ (formatLevel (-100.0f), "-inf");
    EXPECT_EQ (formatLevel (-99.0f), "-inf");
    EXPECT_EQ (formatLevel (1.5f), "+1.5");
    EXPECT_EQ (formatLevel (-2.0f), "-2.0");
    EXPECT_EQ (formatLevel (0.0f), "0.0");
}

TEST_F (MasterWindowPaint, TheCachedBackdropDrawsWhatTheFullDrawingDraws)
{
    // A busy window: meters lit, score shown, a section off, manual marks, Learn running.
    state.activity = 0.7f;
    state.signalFade = 1.0f;
    state.inputPeak = { -6.0f, -9.0f };
    state.outputPeak = { -1.0f, -2.0f };
    state.compressorReduction = 4.0f;
    state.limiterReduction = 2.0f;
    state.scorePercent = 83;
    readings.scoreAvailable = true;
    readings.learnCaptureState = 1;
    readings.learnProgress = 0.4f;
    readings.monoRms = 0.1f;
    readings.stereoOn = false;
    readings.bandManual[2] = true;
    readings.controlManual[4] = true;
    // Arcs shifted off their places with their wakes behind, and the badge's currents running.
    for (size_t b = 0; b < state.wakeMotion.output.size(); ++b)
    {
        auto& arc = state.wakeMotion.output[b];
        // Arc 0 shifts by (9, -11), arc 1 by (6, -7), and so on; each wake sits halfway back and
        // is visible only on even arcs.
        arc.shiftX = 9.0 - 3.0 * (double) b;
        arc.shiftY = 4.0 * (double) b - 11.0;
        arc.wakeX = 0.5 * arc.shiftX;
        arc.wakeY = 0.5 * arc.shiftY;
        arc.wakeAlpha = b % 2 == 0 ? 0.3f : 0.0f;
    }
    state.magneticMotion.mode = visuals::WakeCaptureMode::correcting;
    state.magneticMotion.energy = 1.0;
    state.magneticMotion.phase = 3.0;

    // Three window sizes, so the caching is checked at other scales than the design's.
    for (const auto size : { juce::Point<int> (1120, 630), juce::Point<int> (1280, 720), juce::Point<int> (1920, 1080) })
    {
        juce::Image whole (juce::Image::RGB, size.x, size.y, true);
        {
            juce::Graphics g (whole);
            paintWindow (g, size.x, size.y, state, readings);
        }
        for (const bool withPanels : { false, true })
        {
            // Fresh backdrop and caches for each pass, so the first paint starts with nothing
            // cached.
            Backdrop backdrop;
            PaintCaches caches;
            // The backdrop is drawn into its image, then copied, and so are the compass underlay and
            // the rings over it. The live panels and the still parts are drawn straight, then (their
            // values having stood still) into their images, then copied.
            for (int paint = 0; paint < 3; ++paint)
            {
                juce::Image cached (juce::Image::RGB, size.x, size.y, true);
                {
                    juce::Graphics g (cached);
                    // The backdrop call reports whether it drew the compass underlay, and that
                    // result is stored in the caches handed to paintLayer next.
                    caches.underlayInBackdrop = backdrop.drawWithUnderlay (g, size.x, size.y, state, readings, caches, withPanels);
                    paintLayer (g, size.x, size.y, state, readings, Layer::live, &caches);
                }
                EXPECT_TRUE (caches.underlayInBackdrop);
                EXPECT_TRUE (caches.ringsInBackdrop);
                // Panels join the backdrop only when allowed, and only from the second paint on.
                EXPECT_EQ (caches.panelsInBackdrop, withPanels && paint > 0);
                // Blending into a transparent image before the window rounds a little differently
                // from blending straight into it (the glow from its first paint on, the still parts
                // once they are copied): two units of a channel at most, on well under one pixel in a hundred.
                int differing = 0, largest = 0;
                for (int y = 0; y < size.y; ++y)
                    for (int x = 0; x < size.x; ++x)
                    {
                        const int d = channelDifference (whole.getPixelAt (x, y), cached.getPixelAt (x, y));
                        largest = std::max (largest, d);
                        differing += d > 0 ? 1 : 0;
                    }
                EXPECT_LE (largest, 2) << size.toString() << " paint " << paint;
                // Fewer than one pixel in a hundred may differ, which is 9216 at 1280 x 720.
                EXPECT_LT (differing, size.x * size.y / 100) << size.toString() << " paint " << paint;
                // The first still-arc image exists only from the second paint on.
                EXPECT_EQ (caches.still.arcs[0].holdsImage(), paint > 0);
                // Prints the counts so the margin left under the tolerances shows in the test log.
                std::printf ("%dx%d paint %d%s: %d pixels differ, by at most %d\n", size.x, size.y, paint,
                             withPanels ? " (panels held)" : "", differing, largest);
            }
        }
    }
}

TEST_F (MasterWindowPaint, TheCompassCopiesAreDrawnAgainWhenWhatTheyShowChanges)
{
    // One window painted tick after tick through its caches while the values the underlay, the
    // rings and the panels are drawn from change one at a time: every paint must look like the
    // full drawing of that tick, so no copy outlives its values.
    state.activity = 0.2f;
    state.signalFade = 1.0f;
    state.scoreFast = 0.3f;
    readings.monoRms = 0.1f;
    struct Step
    {
        const char* name;
        std::function<void (DisplayState&, PaintReadings&)> change;
    };
    const Step steps[] {
        { "nothing", [] (DisplayState&, PaintReadings&) {} },
        { "rings breathe", [] (DisplayState& s, PaintReadings&) { s.shownRingPhase += 1.4; } },
        { "activity grows", [] (DisplayState& s, PaintReadings&) { s.activity = 0.9f; } },
        { "another band dominates", [] (DisplayState& s, PaintReadings&) { s.dominantBand = (s.dominantBand + 3) % numBands; } },
        { "the score rises", [] (DisplayState& s, PaintReadings&) { s.scoreFast = 0.95f; } },
        { "rings and activity together", [] (DisplayState& s, PaintReadings&) { s.shownRingPhase += 2.0; s.activity = 0.05f; } },
        { "a meter lights", [] (DisplayState& s, PaintReadings&) { s.inputPeak = { -3.0f, -20.0f }; } },
        { "nothing again", [] (DisplayState&, PaintReadings&) {} },
    };
    // At one and at two device pixels per window pixel (the copies sit on whole device pixels).
    for (const float pixelScale : { 1.0f, 2.0f })
    {
        const int w = juce::roundToInt (pixelScale * windowWidth), h = juce::roundToInt (pixelScale * windowHeight);
        Backdrop backdrop;
        PaintCaches caches;
        // Copies of the fixture's records, changed step by step; the backdrop and caches live
        // across all steps of one scale, so a copy left over from an earlier step would show as a
        // difference.
        auto stepState = state;
        auto stepReadings = readings;
        for (const auto& step : steps)
        {
            step.change (stepState, stepReadings);
            // This step's reference, drawn in full with no caches.
            juce::Image whole (juce::Image::RGB, w, h, true);
            {
                juce::Graphics g (whole);
                // Scaling the graphics draws the same 1280 x 720 window onto two device pixels per
                // window pixel at scale 2.
                g.addTransform (juce::AffineTransform::scale (pixelScale));
                paintWindow (g, windowWidth, windowHeight, stepState, stepReadings);
            }
            // Two paints of each tick's values: the one that notices the change and the one that copies.
            for (int tick = 0; tick < 2; ++tick)
            {
                juce::Image cached (juce::Image::RGB, w, h, true);
                {
                    juce::Graphics g (cached);
                    g.addTransform (juce::AffineTransform::scale (pixelScale));
                    caches.underlayInBackdrop = backdrop.drawWithUnderlay (g, windowWidth, windowHeight, stepState, stepReadings, caches, true);
                    paintLayer (g, windowWidth, windowHeight, stepState, stepReadings, Layer::live, &caches);
                }
                EXPECT_TRUE (caches.underlayInBackdrop && caches.ringsInBackdrop) << step.name;
                int differing = 0, largest = 0;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                    {
                        const int d = channelDifference (whole.getPixelAt (x, y), cached.getPixelAt (x, y));
                        largest = std::max (largest, d);
                        differing += d > 0 ? 1 : 0;
                    }
                // One channel unit more than the single-scale test allows.
                EXPECT_LE (largest, 3) << step.name << ", paint " << tick << ", scale " << pixelScale;
                EXPECT_LT (differing, w * h / 100) << step.name << ", paint " << tick << ", scale " << pixelScale;
            }
        }
    }
}

TEST (MasterCompassUnderlay, ItsKeyMovesInTheStepsItIsDrawnAt)
{
    // The underlay is drawn at its activity and score in steps of 1/64: values within a step share
    // one key (one image), a step apart they do not.
    DisplayState a, b;
    a.activity = b.activity = 0.5f;
    a.scoreFast = b.scoreFast = 0.5f;
    // 0.5 × 64 = 32, and moving 0.3/64 either way gives 32.3 and 31.7, which must share the key of
    // 32, while a full 1/64 reaches 33 and must not.
    b.activity = 0.5f + 0.3f / 64.0f;
    b.scoreFast = 0.5f - 0.3f / 64.0f;
    EXPECT_EQ (compassUnderlayKey (a), compassUnderlayKey (b));
    b.activity = 0.5f + 1.0f / 64.0f;
    EXPECT_NE (compassUnderlayKey (a), compassUnderlayKey (b));
    b.activity = a.activity;
    b.scoreFast = 0.5f + 1.0f / 64.0f;
    EXPECT_NE (compassUnderlayKey (a), compassUnderlayKey (b));
}

TEST_F (MasterWindowPaint, AManualControlCarriesAMarkInItsColourThatGoesWhenGivenBack)
{
    struct Case
    {
        const char* name;
        // Returns a reference to the flag, so one callable both sets and clears it.
        std::function<bool&(PaintReadings&)> flag;
        juce::Point<float> centre;
        juce::Colour colour;
    };
    const Case cases[] {
        { "weight band", [] (PaintReadings& r) -> bool& { return r.bandManual[weight]; }, bandManualMarkCentre (0), visuals::zoneColours[weight] },
        { "air band", [] (PaintReadings& r) -> bool& { return r.bandManual[air]; }, bandManualMarkCentre (6), visuals::zoneColours[air] },
        { "glue", [] (PaintReadings& r) -> bool& { return r.controlManual[0]; }, controlManualMarkCentre (0), aqua },
        { "mix", [] (PaintReadings& r) -> bool& { return r.controlManual[2]; }, controlManualMarkCentre (2), coral },
        { "width", [] (PaintReadings& r) -> bool& { return r.controlManual[3]; }, controlManualMarkCentre (3), violet },
        { "lift", [] (PaintReadings& r) -> bool& { return r.controlManual[4]; }, controlManualMarkCentre (4), orange },
        { "high cut", [] (PaintReadings& r) -> bool& { return r.controlManual[7]; }, controlManualMarkCentre (7), violet },
    };
    for (const auto& c : cases)
    {
        c.flag (readings) = true;
        // Probes the mark's centre with the control manual, then again with it given back.
        const auto marked = at (paint(), c.centre);
        c.flag (readings) = false;
        const auto given = at (paint(), c.centre);
        // Manual: within 12 of the mark colour; given back, more than 40 away, so the mark is gone
        // and not merely dimmed.
        EXPECT_LE (channelDistance (marked, c.colour), 12) << c.name << ": " << marked.toDisplayString (false);
        EXPECT_GT (channelDistance (given, c.colour), 40) << c.name << ": " << given.toDisplayString (false);
    }
}

TEST_F (MasterWindowPaint, EverythingThatMovesLiesInsideTheAreasATickRepaints)
{
    // Two ticks of a window learning music: every phase, arc, current and level of the display moves,
    // the readings of the lower panel and the header stay. Only the always repainted parts may
    // differ, the rest of the compass only when its own values changed, and the Learn ring only
    // when its progress or colour changed.
    readings.scoreAvailable = true;
    readings.learnCaptureState = 1;
    readings.learnProgress = 0.4f;
    readings.monoRms = 0.1f;
    readings.bandManual[1] = true;
    // Sets every moving value from t, and t = 0 and t = 1 are the two ticks: even bands rise and
    // odd bands fall in amount, and arcs shift up to 12 units with their wakes mirrored on the
    // opposite side.
    const auto move = [this] (float t)
    {
        state.ringPhase = state.shownRingPhase = 1.3 + (double) t;
        state.flowTime = 7.0f + 3.0f * t;
        state.petalTurn = 0.4f + t;
        state.strandPhase = 2.0f + 2.0f * t;
        state.compassSpin = 1.0f + 2.5f * t;
        state.activity = 0.3f + 0.6f * t;
        state.signalFade = 0.5f + 0.5f * t;
        state.dominantGlow = 0.2f + 0.7f * t;
        for (size_t b = 0; b < state.shownAmount.size(); ++b)
        {
            state.shownAmount[b] = 0.5f + (b % 2 == 0 ? 0.45f : -0.45f) * t;
            state.shownFrequency[b] = 0.2f + 0.6f * t;
            state.shownStrength[b] = t;
            auto& arc = state.wakeMotion.output[b];
            arc.shiftX = (b % 2 == 0 ? 12.0 : -12.0) * (double) t;
            arc.shiftY = (b % 3 == 0 ? -12.0 : 12.0) * (double) t;
            arc.wakeX = -arc.shiftX;
            arc.wakeY = -arc.shiftY;
            arc.wakeAlpha = 0.4f * t;
        }
        state.magneticMotion.mode = visuals::WakeCaptureMode::correcting;
        state.magneticMotion.energy = t;
        state.magneticMotion.phase = 1.0 + 4.0 * (double) t;
    };

    // Returns how many changed pixels lie outside every allowed region, with regions scaled to the
    // window and grown by two pixels for antialiasing; moving parts, response and strands are
    // always allowed, the compass reach and Learn ring only when asked.
    const auto outside = [] (const juce::Image& a, const juce::Image& b, bool withRing, bool withCompass = true)
    {
        juce::RectangleList<int> repainted;
        for (const auto& part : RepaintRegions::movingParts())
            repainted.add (master::scaleToWindow (part, windowWidth, windowHeight).expanded (2));
        // The response and the strands move in both cases below.
        for (const auto& part : { responseBand(), learnStrands() })
            repainted.add (master::scaleToWindow (part, windowWidth, windowHeight).expanded (2));
        if (withCompass)
            repainted.add (master::scaleToWindow (compassReach(), windowWidth, windowHeight).expanded (2));
        if (withRing)
            repainted.add (master::scaleToWindow (RepaintRegions::learnRing(), windowWidth, windowHeight).expanded (2));
        int changed = 0, missed = 0;
        for (int y = 0; y < windowHeight; ++y)
            for (int x = 0; x < windowWidth; ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                {
                    ++changed;
                    missed += repainted.containsPoint ({ x, y }) ? 0 : 1;
                }
        // The display must also have changed enough, over 10000 pixels with the compass or 1000
        // without, so a frozen paint cannot pass with nothing missed.
        EXPECT_GT (changed, withCompass ? 10000 : 1000) << "the display moved";
        return missed;
    };

    move (0.0f);
    // Every later paint is compared with this first one.
    const auto first = paint();
    // Only what the centre of the compass, the response and the strands draw moves: the flower,
    // the spiral, the ribbon and the strands turn, the glow on the flower and strands grows.
    const auto stillRest = state;
    state.flowTime += 2.0f;
    state.petalTurn += 1.0f;
    state.compassSpin += 2.5f;
    state.strandPhase += 2.0f;
    state.dominantGlow = 0.9f;
    // Turning the flower, spiral, ribbon and strands leaves the outer compass key alone but
    // changes the response and strands keys, so only those may repaint and the compass reach is
    // not allowed here.
    EXPECT_EQ (compassOuterKey (state, readings), compassOuterKey (stillRest, readings));
    EXPECT_NE (responseKey (state, readings), responseKey (stillRest, readings));
    EXPECT_NE (learnStrandsKey (state, readings), learnStrandsKey (stillRest, readings));
    EXPECT_EQ (outside (first, paint(), false, false), 0);

    // At t = 1 the arcs, amounts and levels move too, changing the outer key, so the whole compass
    // reach is allowed.
    move (1.0f);
    EXPECT_NE (compassOuterKey (state, readings), compassOuterKey (stillRest, readings));
    EXPECT_EQ (outside (first, paint(), false), 0);

    // Learn progress, the dominant band and the score change, so the Learn ring is allowed as
    // well.
    readings.learnProgress = 0.9f;
    state.dominantBand = state.dominantBand == 0 ? 1 : 0;
    state.scoreFast = 0.9f;
    EXPECT_EQ (outside (first, paint(), true), 0);
}
