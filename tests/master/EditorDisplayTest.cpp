/*
 * Pushes noise block by block through a prepared processor with its editor open, calling the
 * editor's timer callback once for each 1/30 s of audio played, on a clock the test controls.
 * Snapshots paint the whole editor into an image. Pixels are read at design coordinates multiplied
 * by scale, so the window's output can be checked against processor state. The tests cover the
 * score text, the ring phase, the Learn arc, the Learn-to-Hold handoff, the bypass toggle and a
 * manual band's response curve. They also check that ticks write no parameters except that
 * handoff.
 */
#include "ProcessorHarness.h"
#include "core/ui/EditorPalette.h"
#include "core/ui/TrackedText.h"
#include "core/ui/Visuals.h"
#include "master/PluginEditor.h"
#include "master/editor/Painting.h"
#include "core/ui/ValueTexts.h"
#include "master/editor/ProcessorReadings.h"

#include <gtest/gtest.h>

using namespace solmere::palette;
using solmere::test::Harness;

namespace
{
// 1280 / 1680 ≈ 0.762, and 945 × 0.762 = 720, so a design x of 1470 lands on pixel 1120.
constexpr float scale = 1280.0f / 1680.0f; // the window opens at 1280 x 720: one scale both ways

// Sum of absolute red, green and blue differences, ignoring alpha, from 0 to 765; the tests treat
// values under about 12 as the same colour.
int channelDistance (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
}

/** Counts every parameter change the processor reports to its host. */
struct ParameterWrites : juce::AudioProcessorListener
{
    // Names in the order the changes arrived, with repeats kept, so a test can see both which
    // parameters were written and how often.
    juce::StringArray changed;
    void audioProcessorParameterChanged (juce::AudioProcessor* p, int index, float) override
    {
        changed.add (p->getParameters()[index]->getName (64));
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
};

/** A prepared processor with its window open, ticked on simulated time as audio plays. */
class EditorDisplay : public ::testing::Test
{
protected:
    Harness harness;
    PellixAudioProcessor& processor = *harness.processor;
    std::unique_ptr<PellixAudioProcessorEditor> editor;
    // now is what the editor reads as its clock. nextTick schedules ticks against audioTime, which
    // advances by one block's duration per processBlock call. All three start equal, so the first
    // block already fires one tick.
    double now = 1000.0, nextTick = 1000.0, audioTime = 1000.0;

    void SetUp() override { harness.prepare(); }
    void TearDown() override { editor.reset(); }

    void open()
    {
        // createEditor hands back a base-class pointer; the cast yields null if the editor is of
        // another type, which the assertion below catches.
        editor.reset (dynamic_cast<PellixAudioProcessorEditor*> (processor.createEditor()));
        ASSERT_NE (editor, nullptr);
        // The editor reads this lambda instead of real time, so animation depends only on how
        // often tick() runs.
        editor->setDisplayClock ([this] { return now; });
    }

    void tick()
    {
        // The clock moves before the callback so each callback sees exactly 1/30 s elapsed since
        // the last.
        now += 1.0 / 30.0;
        editor->timerCallback();
    }

    /** Plays noise (or silence) through the processor, one tick per 1/30 s of audio. */
    void play (double seconds, float amplitude = 0.3f)
    {
        // Static, so every call in every test draws fresh noise. Left and right take different
        // seeds, so the channels are uncorrelated.
        static unsigned seed = 1;
        const int length = (int) (seconds * harness.rate);
        const auto left = solmere::test::noise (length, amplitude, seed++), right = solmere::test::noise (length, amplitude, seed++);
        juce::AudioBuffer<float> buffer (2, harness.block);
        juce::MidiBuffer midi;
        // Only whole blocks are played; if length is not a multiple of the block size, the
        // remainder is never processed.
        for (int start = 0; start + harness.block <= length; start += harness.block)
        {
            buffer.copyFrom (0, 0, left.data() + start, harness.block);
            buffer.copyFrom (1, 0, right.data() + start, harness.block);
            processor.processBlock (buffer, midi);
            audioTime += harness.block / harness.rate;
            // A block longer than 1/30 s fires several ticks to catch up. While editor is null
            // (released by a test), audio still plays but no tick runs and nextTick falls behind.
            while (editor != nullptr && nextTick <= audioTime)
            {
                nextTick += 1.0 / 30.0;
                tick();
            }
        }
    }

    void learnUntilDone()
    {
        processor.setCorrectEnabledFromEditor (true);
        processor.setCorrectionModeFromEditor (0);
        processor.beginLearnPassageFromEditor();
        // Gives capture at most 20 seconds of audio; state 3 is what the tests treat as a finished
        // Learn.
        for (int i = 0; i < 20 && processor.getLearnCaptureState() != 3; ++i)
            play (1.0);
        ASSERT_EQ (processor.getLearnCaptureState(), 3);
    }

    juce::Image snapshot() const
    {
        // Cleared RGB image the size of the window. Passing true to paintEntireComponent ignores
        // the editor's own alpha, so pixels can be compared against solid colours.
        juce::Image image (juce::Image::RGB, editor->getWidth(), editor->getHeight(), true);
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
        return image;
    }

    static juce::Colour at (const juce::Image& image, float x, float y)
    {
        // Takes a point in the 1680-wide design canvas and reads the window pixel it rounds to.
        return image.getPixelAt (juce::roundToInt (x * scale), juce::roundToInt (y * scale));
    }

    /** The header score area holds exactly this text, in this alpha of ink. */
    static bool scoreReads (const juce::Image& window, const juce::String& text, float alpha)
    {
        // Builds the reference the score area should match: paper background, then the same
        // tracked-text call at the design rectangle, under the same scale transform.
        juce::Image expected (juce::Image::RGB, window.getWidth(), window.getHeight(), true);
        {
            juce::Graphics g (expected);
            g.fillAll (paper);
            g.addTransform (juce::AffineTransform::scale (scale));
            solmere::ui::drawTrackedText (g, text, { 785, 9, 100, 50 }, 36.0f, ink.withAlpha (alpha), 0.0f,
                                          juce::Justification::centred, scale);
        }
        // The score label's hit area lies over the text but draws nothing.
        const auto area = juce::Rectangle<float> (785, 9, 100, 50).transformedBy (juce::AffineTransform::scale (scale)).toNearestInt().reduced (1);
        // Every pixel of the scaled rectangle, shrunk by one pixel on each side to skip edge
        // pixels that rounding may blend, must match exactly; a single difference fails.
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (window.getPixelAt (x, y) != expected.getPixelAt (x, y))
                    return false;
        return true;
    }
};
} // namespace

TEST_F (EditorDisplay, FreshWindowWaitsForItsFirstReading)
{
    open();
    // One tick is enough for the editor to draw its state before any reading exists: "--" in faded
    // ink and the READY status word.
    tick();
    EXPECT_FALSE (processor.isBalanceScoreAvailable());
    const auto window = snapshot();
    EXPECT_TRUE (scoreReads (window, "--", 0.55f));
    EXPECT_EQ (solmere::master::compassStatusWord ({ editor->getDisplayState(), solmere::master::readPaintReadings (processor), scale }), "READY");
    // The meters start at -100 dB: no segment lit.
    EXPECT_LT (channelDistance (at (window, 28 + 28 + 44, 91 + 42 + 12 + 358 - 4), navy), 30);
}

TEST_F (EditorDisplay, FirstTickMovesNoRingAndTheSecondDoes)
{
    open();
    tick();
    // The first tick has no earlier time to measure from, so the ring does not advance; the second
    // sees 1/30 s elapsed.
    EXPECT_EQ (editor->getDisplayState().ringPhase, 0.0);
    tick();
    EXPECT_GT (editor->getDisplayState().ringPhase, 0.0);
}

TEST_F (EditorDisplay, LearnRunningDrawsItsProgressRound)
{
    open();
    processor.setCorrectEnabledFromEditor (true);
    processor.setCorrectionModeFromEditor (0);
    processor.beginLearnPassageFromEditor();
    play (4.0);
    // State 1 is Learn still capturing; requiring more than 0.2 progress gives an arc long enough
    // to sample.
    ASSERT_EQ (processor.getLearnCaptureState(), 1);
    const float progress = processor.getLearnCaptureProgress();
    ASSERT_GT (progress, 0.2f);

    // Halfway along the arc drawn so far, on the circle of radius 39 around the Learn button.
    const float angle = juce::MathConstants<float>::pi * progress;
    const auto window = snapshot();
    const auto onArc = at (window, 282.0f + 39.0f * std::sin (angle), 331.0f - 39.0f * std::cos (angle));
    EXPECT_GT (channelDistance (onArc, navy), 200) << onArc.toDisplayString (false);
    // Past the progress the circle stays dark.
    const float beyond = juce::MathConstants<float>::twoPi * std::min (progress + 0.15f, 0.98f);
    EXPECT_LT (channelDistance (at (window, 282.0f + 39.0f * std::sin (beyond), 331.0f - 39.0f * std::cos (beyond)), navy), 120);
    EXPECT_EQ (editor->getDisplayState().scoreLabelText().startsWith ("Tonal balance score: "), true);
}

TEST_F (EditorDisplay, FinishedLearnHandsOverToHoldOnceAndTheWindowShowsIt)
{
    open();
    learnUntilDone();
    // The processor reports Learn finished, but Hold comes on only through the editor's tick,
    // which ran during play().
    EXPECT_TRUE (processor.isCorrectionHeld()) << "the tick's sync engaged Hold";
    EXPECT_EQ (processor.getCorrectionMode(), 1);

    // The user goes back to Follow: later ticks must not engage Hold again.
    processor.setCorrectionHoldFromEditor (false);
    play (1.0);
    EXPECT_FALSE (processor.isCorrectionHeld());

    processor.setCorrectionHoldFromEditor (true);
    play (2.0);
    ASSERT_TRUE (processor.isBalanceScoreAvailable());
    const auto window = snapshot();
    // Hold lit (mint at 0.28 inside its circle), Follow unlit (paper at 0.06).
    EXPECT_LT (channelDistance (at (window, 282, 443 + 62), navy.interpolatedWith (mint, 0.28f)), 12);
    EXPECT_LT (channelDistance (at (window, 282, 153 + 62), navy.interpolatedWith (paper, 0.06f)), 12);
    // With a score available the header shows the rounded percent in full ink, and the accessible
    // label spells it out in words.
    EXPECT_TRUE (scoreReads (window, juce::String (editor->getDisplayState().scorePercent) + "%", 1.0f));
    EXPECT_EQ (editor->getDisplayState().scoreLabelText(),
               "Tonal balance score: " + juce::String (editor->getDisplayState().scorePercent) + " percent");
}

TEST_F (EditorDisplay, ReferenceHeldScoresAgainstTheReference)
{
    open();
    processor.startReferenceCaptureFromEditor();
    // Reference capture runs on audio alone; up to 20 seconds are played until a profile exists.
    for (int i = 0; i < 20 && ! processor.hasReferenceProfile(); ++i)
        play (1.0);
    ASSERT_TRUE (processor.hasReferenceProfile());
    processor.setCorrectEnabledFromEditor (true);
    processor.setCorrectionHoldFromEditor (true);
    processor.setCorrectionModeFromEditor (1);
    play (3.0);
    ASSERT_TRUE (processor.isBalanceScoreAvailable());
    const auto& display = editor->getDisplayState();
    EXPECT_TRUE (scoreReads (snapshot(), juce::String (display.scorePercent) + "%", 1.0f));
    EXPECT_EQ (solmere::master::compassStatusWord ({ display, solmere::master::readPaintReadings (processor), scale }), "HELD");
}

TEST_F (EditorDisplay, BypassLightsItsToggleAndStillsTheCurrents)
{
    open();
    // Setting the value through the parameter notifies the host like a user change; the editor
    // picks it up on the next tick during play().
    processor.getParameterSet().bypass->setValueNotifyingHost (1.0f);
    play (1.0);
    EXPECT_EQ (editor->getDisplayState().magneticMotion.mode, solmere::visuals::WakeCaptureMode::idle);
    // BYPASS (1470, 16, 110, 38): its box is filled mint while on.
    EXPECT_LT (channelDistance (at (snapshot(), 1470 + 17, 16 + 19 + 6), mint), 12);

    processor.getParameterSet().bypass->setValueNotifyingHost (0.0f);
    play (0.5);
    // Half a second after bypass is cleared, the currents are back in correcting mode and the
    // toggle has returned to paper.
    EXPECT_EQ (editor->getDisplayState().magneticMotion.mode, solmere::visuals::WakeCaptureMode::correcting);
    EXPECT_LT (channelDistance (at (snapshot(), 1470 + 17, 16 + 19 + 6), paper), 12);
}

TEST_F (EditorDisplay, AManualBandShowsItsGainInTheResponseWithoutSignal)
{
    open();
    play (0.5, 0.0f);
    // Set by hand, the band is marked manual. Playing silence afterwards means no automatic
    // correction moves the curve, so only this gain is drawn.
    processor.setDimensionAmountFromEditor (solmere::presence, 0.9f); // +7.2 dB, by hand
    play (12.0, 0.0f);                                                  // silence: only manual changes show
    ASSERT_TRUE (processor.isBandManual (solmere::presence));
    ASSERT_TRUE (editor->getDisplayState().responseVisibility.bandVisible[solmere::presence]);

    const juce::Point<float> c { 835.0f, 352.0f };
    // The response radius in design units: 0.455 × 520 = 236.6.
    const float r = 0.455f * 520.0f;
    const float norm = processor.getDimensionFrequencyNorm (solmere::presence);
    const double f = solmere::ui::bandFrequencyHz (solmere::presence, norm);
    // Top of the frequency axis: 0.45 × rate, capped at 20 kHz. At 48 kHz, 0.45 × 48000 = 21600,
    // so the 20000 cap applies.
    const float fmax = (float) std::min (0.45 * harness.rate, 20000.0);
    // Log-frequency mapping over a span of 3.44 r centred on c.x: 20 Hz lands at c.x − 1.72 r and
    // fmax at c.x + 1.72 r.
    const float x = c.x - 1.72f * r + (float) (std::log (f / 20.0) / std::log ((double) fmax / 20.0)) * 3.44f * r;
    // Gain maps to height at 0.16 r per 9 dB: 7.2 dB gives 0.16 × 236.6 × 0.8 ≈ 30.3 above centre,
    // about y 321.7 in design units.
    const float expectedY = c.y - 0.16f * r * 7.2f / 9.0f;

    const auto window = snapshot();
    const int px = juce::roundToInt (x * scale);
    int reddest = -1, best = -1000;
    // Scans the column from 0.3 r above the centre down to three pixels above it. The row where
    // red most exceeds blue is taken as the curve; on ties the topmost row wins, since the
    // comparison is strict.
    for (int y = juce::roundToInt ((c.y - 0.3f * r) * scale); y < juce::roundToInt (c.y * scale) - 3; ++y)
    {
        const auto p = window.getPixelAt (px, y);
        if (p.getRed() - p.getBlue() > best)
        {
            best = p.getRed() - p.getBlue();
            reddest = y;
        }
    }
    // Allows 2.5 pixels for anti-aliasing and rounding of the curve position.
    EXPECT_NEAR ((float) reddest, expectedY * scale, 2.5f);
}

TEST_F (EditorDisplay, TicksWriteNothingButTheHoldHandOff)
{
    open();
    processor.setCorrectEnabledFromEditor (true);
    processor.setCorrectionModeFromEditor (1); // Follow, live
    play (2.0);

    ParameterWrites writes;
    processor.addListener (&writes);
    // State is compared byte for byte as well as through the listener, so a change that skips host
    // notification still fails the test.
    juce::MemoryBlock before, after;
    processor.getStateInformation (before);
    for (int i = 0; i < 60; ++i)
        tick();
    processor.getStateInformation (after);
    EXPECT_TRUE (writes.changed.isEmpty()) << writes.changed.joinIntoString (", ").toStdString();
    EXPECT_EQ (before, after);

    // A Learn finishing while no tick runs: the next tick hands over to Hold, and writes only that.
    auto* window = editor.release();
    processor.setCorrectionModeFromEditor (0);
    processor.beginLearnPassageFromEditor();
    for (int i = 0; i < 20 && processor.getLearnCaptureState() != 3; ++i)
        play (1.0);
    ASSERT_EQ (processor.getLearnCaptureState(), 3);
    editor.reset (window);
    writes.changed.clear();
    tick();
    EXPECT_TRUE (processor.isCorrectionHeld());
    for (const auto& name : writes.changed)
        EXPECT_TRUE (juce::StringArray ({ "Correct", "Correction Hold", "Correction Mode" }).contains (name)) << name;
    EXPECT_TRUE (writes.changed.contains ("Correction Hold"));
    writes.changed.clear();
    // Once Hold is engaged, thirty more ticks must write nothing; the handoff does not repeat.
    for (int i = 0; i < 30; ++i)
        tick();
    EXPECT_TRUE (writes.changed.isEmpty()) << writes.changed.joinIntoString (", ").toStdString();
    processor.removeListener (&writes);
}
