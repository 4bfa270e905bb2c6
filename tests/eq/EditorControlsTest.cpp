// The real editor on a real processor: its controls reach the processor through the editor-facing
// operations, and follow what the processor publishes.
#include "EditorFixture.h"

#include "core/ui/EditorPalette.h"
#include "core/ui/Visuals.h"
#include "core/ui/WindowFamily.h"
#include "eq/editor/Painting.h"

#include <functional>

using namespace solmere::eq::test;

using EqEditorControls = EditorFixture;

// Each combo item id is one above the processor's profile index (id 4 gives index 3, id 16 gives
// index 15). A seventeenth item, for a saved session's source, shows up after the editor's tick
// and goes away once another goal is picked.
TEST_F (EqEditorControls, GoalSelectionReachesTheProcessorAndTheSavedSessionAppearsOnlyWhenChosen)
{
    auto& box = child<juce::ComboBox> ("Learn Profile");
    EXPECT_EQ (box.getNumItems(), 16);
    EXPECT_EQ (box.getSelectedId(), 1);
    EXPECT_EQ (box.getText(), "Natural Balance");

    // With sendNotificationSync the box's change handler runs before setSelectedId returns, so the
    // processor can be read on the very next line.
    box.setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (processor().getLearnProfileIndex(), 3);
    EXPECT_EQ (box.getText(), juce::String::fromUTF8 ("Vocal — Airy"));
    EXPECT_EQ (box.getTooltip(), processor().getLearnProfileDescription());

    box.setSelectedId (16, juce::sendNotificationSync);
    EXPECT_EQ (processor().getLearnProfileIndex(), 15);
    EXPECT_EQ (box.getText(), juce::String::fromUTF8 ("Auto — Detect Source"));

    // A saved session's source (the processor's goal 16) adds its own section on the next tick.
    processor().setSourceContextFromEditor (3);
    // The box is rebuilt on the editor's tick, so the seventeenth item and its selection are
    // checked only after this call.
    tick();
    EXPECT_EQ (box.getNumItems(), 17);
    EXPECT_EQ (box.getSelectedId(), 17);
    EXPECT_EQ (box.getText(), juce::String::fromUTF8 ("Saved — Guitar"));

    box.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (processor().getLearnProfileIndex(), 0);
    // Picking a normal goal drops the saved-session item again, taking the count back to 16.
    EXPECT_EQ (box.getNumItems(), 16);
}

// The drag is one press, ten upward steps and one release, so the gesture counter must see exactly
// one begin and one end, both on punchAmount, and no other band may turn manual.
TEST_F (EqEditorControls, AKnobDragIsOneHostGestureAndMakesItsBandManual)
{
    // GestureCounter counts begins and ends per parameter index. It has to be added before the
    // press and removed after the release so that it sees the whole drag.
    GestureCounter gestures;
    processor().addListener (&gestures);
    auto& knob = child<juce::Slider> ("PUNCH gain"); // display position 1, band 5
    const auto centre = knob.getLocalBounds().getCentre().toFloat();

    knob.mouseDown (mouse (knob, centre, centre));
    // dy goes 4, 8, … 40, which makes ten drag events. The last one is 40 px above the centre, the
    // same point as the mouseUp.
    for (float dy = 4.0f; dy <= 40.0f; dy += 4.0f)
        knob.mouseDrag (mouse (knob, centre.translated (0.0f, -dy), centre, true));
    knob.mouseUp (mouse (knob, centre.translated (0.0f, -40.0f), centre, true));
    processor().removeListener (&gestures);

    const int punch = parameterIndex ("punchAmount");
    EXPECT_EQ (gestures.begins[punch], 1);
    EXPECT_EQ (gestures.ends[punch], 1);
    // A map size of one means no parameter other than punchAmount began a gesture.
    EXPECT_EQ (gestures.begins.size(), 1u);
    EXPECT_TRUE (processor().isBandManual (5));
    EXPECT_GT (processor().getHeldAmount (5), 0.55f);
    // The processor applies exactly the value the knob shows, with no other change on the way.
    EXPECT_FLOAT_EQ (processor().getAppliedBandAmount (5), (float) knob.getValue());
    for (int b : { 0, 1, 2, 3, 4, 6 })
        EXPECT_FALSE (processor().isBandManual (b)) << b;
}

// In this test, band -1 stands for the low cut and -2 for the high cut, and the manual lambda
// reads the matching processor flag. Setting 0.7 makes the control manual; calling its callback
// gives it back.
TEST_F (EqEditorControls, EachControlGivesItsOwnBandOrCutBack)
{
    struct Case { const char* name; int band; const char* menuText; };
    const Case cases[] {
        { "PRESENCE gain", 3, "Allow Learn and Follow to adjust this band" },
        { "PRESENCE frequency", 3, "Allow Learn and Follow to adjust this band" },
        { "AIR frequency", 4, "Allow Learn and Follow to adjust this band" },
        { "Low Cut", -1, "Allow Learn and Follow to adjust this control" },
        { "High Cut", -2, "Allow Learn and Follow to adjust this control" },
    };
    const auto manual = [this] (int band) {
        return band >= 0 ? processor().isBandManual (band) : (band == -1 ? processor().isLowCutManual() : processor().isHighCutManual());
    };
    for (const auto& c : cases)
    {
        auto& slider = child<solmere::LearnableEqSlider> (c.name);
        EXPECT_EQ (slider.automaticAdjustmentMenuText, c.menuText) << c.name;
        slider.setValue (0.7, juce::sendNotificationSync);
        EXPECT_TRUE (manual (c.band)) << c.name;
        // The ASSERT ends the case before a null callback could be called on the next line.
        ASSERT_TRUE (slider.onAllowAutomaticAdjustment != nullptr) << c.name;
        slider.onAllowAutomaticAdjustment();
        EXPECT_FALSE (manual (c.band)) << c.name;
    }
}

TEST_F (EqEditorControls, SlidersCarryTheirTextsRangesAndResetValues)
{
    auto& gain = child<juce::Slider> ("WEIGHT gain");
    EXPECT_EQ (gain.getTitle(), "WEIGHT gain");
    EXPECT_EQ (gain.getTooltip(), "WEIGHT gain; double-click resets; right-click or Shift-F10 allows Learn again");
    EXPECT_DOUBLE_EQ (gain.getDoubleClickReturnValue(), 0.5);
    // Gain moves in steps of 1/180 of the normalized range.
    EXPECT_DOUBLE_EQ (gain.getInterval(), 1.0 / 180.0);
    // 0.75 is 0.25 above the reset value 0.5 and reads 4.5 dB, which works out to 18 dB per unit
    // of the normalized value.
    EXPECT_EQ (gain.getTextFromValue (0.75), "4.5 dB");
    EXPECT_EQ (gain.getExplicitFocusOrder(), 5);

    auto& air = child<juce::Slider> ("AIR frequency");
    // AIR frequency maps log-wise from 7 kHz to 16 kHz. "2.5k" lies below that range and comes out
    // as 0. For "9k", ln(9/7) / ln(16/7) gives about 0.304.
    EXPECT_DOUBLE_EQ (air.getValueFromText ("2.5k"), 0.0);
    EXPECT_NEAR (air.getValueFromText ("9k"), std::log (9000.0 / 7000.0) / std::log (16000.0 / 7000.0), 1e-9);
    // The three focus orders (5, 18 and 20) equal 5 plus the utility index that the resize test
    // uses for each control's bounds (0, 13 and 15).
    EXPECT_EQ (air.getExplicitFocusOrder(), 5 + 2 * 6 + 1);

    auto& highCut = child<juce::Slider> ("High Cut");
    EXPECT_DOUBLE_EQ (highCut.getDoubleClickReturnValue(), 0.0);
    // The high cut treats 0 as Off: "8k" reads as the top of the range, while "off" and a
    // double-click both give 0.
    EXPECT_DOUBLE_EQ (highCut.getValueFromText ("8k"), 1.0);
    EXPECT_DOUBLE_EQ (highCut.getValueFromText ("off"), 0.0);
    EXPECT_EQ (highCut.getTextFromValue (0.0), "Off");
    EXPECT_EQ (highCut.getExplicitFocusOrder(), 20);
    EXPECT_EQ (highCut.getTooltip(), "High Cut; double-click for Off; right-click or Shift-F10 allows Learn again");
}

TEST_F (EqEditorControls, ModeButtonsRunTheCommandsAndFollowThePublishedState)
{
    auto& learn = child<juce::Button> ("learn");
    auto& follow = child<juce::Button> ("follow");
    auto& hold = child<juce::Button> ("hold");
    // The lambda reports the Learn, Follow and Hold toggle states, in that order.
    const auto lit = [&] { return std::array<bool, 3> { learn.getToggleState(), follow.getToggleState(), hold.getToggleState() }; };
    using Lit = std::array<bool, 3>;

    EXPECT_EQ (lit(), (Lit { false, false, false }));
    // While correction is off, Learn is drawn dimmed and Follow at full alpha.
    EXPECT_NEAR (learn.getAlpha(), 0.78f, 0.005f);
    EXPECT_NEAR (follow.getAlpha(), 1.0f, 0.005f);
    EXPECT_EQ (learn.getDescription(), "Learn automatic EQ mode");

    // Calling onClick directly runs each button's command without any mouse events.
    learn.onClick();
    EXPECT_TRUE (processor().isCorrectEnabled());
    EXPECT_EQ (processor().getCorrectionMode(), 0);
    // Half a second of audio lets the passage start, since it begins with the next audio block.
    play (0.5);
    EXPECT_TRUE (processor().isLearnCaptureActive());
    EXPECT_EQ (lit(), (Lit { true, false, false }));
    EXPECT_NEAR (learn.getAlpha(), 1.0f, 0.005f);
    EXPECT_NEAR (follow.getAlpha(), 0.62f, 0.005f);
    EXPECT_NEAR (hold.getAlpha(), 0.48f, 0.005f);

    // The passage completes after 7.5 s; the timer turns it into a Hold.
    play (7.5);
    EXPECT_TRUE (processor().isCorrectionHeld());
    EXPECT_EQ (processor().getCorrectionMode(), 1);
    EXPECT_EQ (lit(), (Lit { false, false, true }));

    // Pressing Hold again keeps it held; it does not toggle it off.
    hold.onClick(); // not a toggle
    EXPECT_TRUE (processor().isCorrectionHeld());
    EXPECT_EQ (lit(), (Lit { false, false, true }));

    follow.onClick(); // releases Hold, keeps Follow
    EXPECT_FALSE (processor().isCorrectionHeld());
    EXPECT_TRUE (processor().isCorrectEnabled());
    EXPECT_EQ (lit(), (Lit { false, true, false }));

    // A second Follow press, while Follow runs unheld, turns correction off altogether.
    follow.onClick(); // Follow running unheld: turns "correct" off
    EXPECT_FALSE (processor().isCorrectEnabled());
    EXPECT_EQ (lit(), (Lit { false, false, false }));

    // A change made elsewhere (a host, automation) shows on the next tick.
    processor().setCorrectionModeFromEditor (1);
    processor().setCorrectEnabledFromEditor (true);
    processor().setCorrectionHoldFromEditor (true);
    // These setters bypass the buttons, so the toggles change only when the tick reads the
    // published state.
    tick();
    EXPECT_EQ (lit(), (Lit { false, false, true }));
}

TEST_F (EqEditorControls, PressesInTheModeSlotsRunTheirCommands)
{
    // The press goes to the editor itself at the centre of a mode slot: symbol 0 is Learn, 1 is
    // Follow and 2 is Hold.
    const auto press = [this] (int symbol) {
        const auto p = editor->getSymbolButtonBounds (symbol).getCentre();
        editor->mouseDown (mouse (*editor, p, p));
        editor->mouseUp (mouse (*editor, p, p));
    };
    // From off, pressing Hold also turns correction on.
    press (2); // Hold
    EXPECT_TRUE (processor().isCorrectEnabled());
    EXPECT_TRUE (processor().isCorrectionHeld());
    press (0); // Learn
    EXPECT_FALSE (processor().isCorrectionHeld());
    EXPECT_EQ (processor().getCorrectionMode(), 0);
    press (1); // Follow
    EXPECT_EQ (processor().getCorrectionMode(), 1);
    EXPECT_TRUE (processor().isCorrectEnabled());
}

TEST_F (EqEditorControls, ThePressBesideAKnobDragsItWithoutAHostGesture)
{
    GestureCounter gestures;
    processor().addListener (&gestures);
    const auto knob = editor->getUtilityControlBounds (0); // weight gain
    // The press lands 4 px left of the weight-gain knob's bounds. That area still maps to utility
    // control 0, as the ASSERT confirms.
    const juce::Point<float> start { knob.getX() - 4.0f, knob.getCentreY() };
    ASSERT_EQ (editor->getUtilityControlAt (start), 0);

    editor->mouseDown (mouse (*editor, start, start));
    // The press alone marks the band manual and re-sends its value of 0.5.
    EXPECT_TRUE (processor().isBandManual (0)); // the press alone re-sends the value
    EXPECT_FLOAT_EQ (processor().getAppliedBandAmount (0), 0.5f);

    editor->mouseDrag (mouse (*editor, start.translated (80.0f, 0.0f), start, true));
    // 160 px cover the whole range. Starting from 0.5, a move of 80 px to the right adds 0.5 and
    // reaches 1.0.
    EXPECT_NEAR (processor().getAppliedBandAmount (0), 1.0f, 1e-6); // 160 px span the range: 80 px is half
    editor->mouseDrag (mouse (*editor, start.translated (-40.0f, 40.0f), start, true));
    // Moving 40 px left and 40 px down adds up to 80 px of lowering, taking 0.5 down to 0.0.
    EXPECT_NEAR (processor().getAppliedBandAmount (0), 0.0f, 1e-6); // left and down lower it
    editor->mouseUp (mouse (*editor, start, start, true));
    editor->mouseDrag (mouse (*editor, start.translated (60.0f, 0.0f), start, true));
    EXPECT_NEAR (processor().getAppliedBandAmount (0), 0.0f, 1e-6); // no drag after release
    processor().removeListener (&gestures);
    // Dragging through the editor's own area changes values without opening a host gesture.
    EXPECT_TRUE (gestures.begins.empty());

    // The low cut's area drives the low cut.
    const auto cut = editor->getUtilityControlBounds (14);
    const juce::Point<float> onCut { cut.getX() - 3.0f, cut.getCentreY() };
    editor->mouseDown (mouse (*editor, onCut, onCut));
    editor->mouseDrag (mouse (*editor, onCut.translated (32.0f, 0.0f), onCut, true));
    // Utility control 14 is the low cut. Its 32 px drag over the same 160 px span gives 32 / 160 =
    // 0.2.
    EXPECT_NEAR (processor().getLowCutNormalized(), 0.2f, 1e-3);
    EXPECT_TRUE (processor().isLowCutManual());
}

TEST_F (EqEditorControls, ResizingPlacesEveryControlOnTheLayout)
{
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    // The ratio 1.5333… equals both 1150/750 and 1840/1200. The two sizes tested below are
    // therefore the smallest width and the largest height the constrainer allows.
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1.5333333333333334);
    EXPECT_EQ (constrainer->getMinimumWidth(), 1150);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1200);
    EXPECT_TRUE (editor->isResizable());

    for (auto size : { juce::Point<int> (1150, 750), juce::Point<int> (1840, 1200) })
    {
        editor->setSize (size.x, size.y);
        const solmere::eq::Layout l ((float) size.x, (float) size.y);
        EXPECT_EQ (child<juce::Button> ("follow").getBounds(), l.symbolButtonBounds (1).toNearestInt());
        EXPECT_EQ (child<juce::Button> ("hold").getBounds(), l.symbolButtonBounds (2).toNearestInt());
        EXPECT_EQ (child<juce::Slider> ("WEIGHT gain").getBounds(), l.utilityControlBounds (0).toNearestInt());
        EXPECT_EQ (child<juce::Slider> ("AIR frequency").getBounds(), l.utilityControlBounds (13).toNearestInt());
        EXPECT_EQ (child<juce::Slider> ("High Cut").getBounds(), l.utilityControlBounds (15).toNearestInt());
        // The goal box is fixed at 226 by 32 px, 24 px from the top, with its left edge 270 px in
        // from the window's right edge at either size.
        EXPECT_EQ (child<juce::ComboBox> ("Learn Profile").getBounds(), juce::Rectangle<int> (size.x - 270, 24, 226, 32));
        EXPECT_NEAR (editor->getFlowerRadius(), size.x == 1150 ? 157.905f : 353.655f, 1e-3);
    }
}

TEST_F (EqEditorControls, TheStandaloneWindowIsNamedOnTheFirstTick)
{
    // Only in the standalone application: a plug-in host's window is not the editor's to rename.
    juce::DocumentWindow hostWindow ("Host", juce::Colours::black, 0, false);
    // A window that is not standalone keeps its own name through the editor's tick.
    hostWindow.setContentNonOwned (editor.get(), true);
    tick();
    EXPECT_EQ (hostWindow.getName(), "Host");
    hostWindow.clearContentComponent();

    // setTypeOfNextNewPlugin affects the next processor constructed. It is reset right after the
    // Harness is built so that later processors are not created as standalone.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    Harness standalone;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    std::unique_ptr<juce::AudioProcessorEditor> ownEditor (standalone.processor->createEditor());
    juce::DocumentWindow window ("Solmere EQ", juce::Colours::black, 0, false);
    window.setContentNonOwned (ownEditor.get(), true);
    // Calling timerCallback directly stands in for the first tick, so the rename happens without
    // waiting for the timer.
    dynamic_cast<PellixAudioProcessorEditor&> (*ownEditor).timerCallback();
    EXPECT_EQ (window.getName(), "Orivane EQ");
    EXPECT_NE (window.getCloseButton(), nullptr);
    EXPECT_NE (window.getMinimiseButton(), nullptr);
    EXPECT_NE (window.getMaximiseButton(), nullptr);
    window.clearContentComponent();
}

TEST_F (EqEditorControls, EveryGoalNameIsWholeInItsBoxAtEverySize)
{
    auto& box = child<juce::ComboBox> ("Learn Profile");
    for (const auto size : { juce::Point<int> (1150, 750), juce::Point<int> (1840, 1200) })
    {
        editor->setSize (size.x, size.y);
        // A JUCE ComboBox shows its text through a Label child, whose font and inner width decide
        // whether each name fits.
        auto* label = dynamic_cast<juce::Label*> (box.getChildComponent (0));
        ASSERT_NE (label, nullptr);
        const auto font = label->getFont();
        // The room is the label's width minus its border, which is the space the text actually
        // gets.
        const float room = (float) label->getBorderSize().subtractedFrom (label->getLocalBounds()).getWidth();
        EXPECT_GE (font.getHeight(), 9.0f);
        // The ASSERT ensures that the loop below checks all sixteen goal names.
        ASSERT_GE (box.getNumItems(), 16);
        for (int i = 0; i < box.getNumItems(); ++i)
            EXPECT_LE (font.getStringWidthFloat (box.getItemText (i)), room) << box.getItemText (i) << " at " << size.x;
    }
}

TEST_F (EqEditorControls, AManualControlIsMarkedInItsColourUntilGivenBack)
{
    using solmere::eq::Layout;
    struct Case
    {
        const char* name;
        std::function<juce::Point<float> (const Layout&)> mark;
        juce::Colour colour;
    };
    // PRESENCE is at display position 5, WEIGHT at 0.
    const Case cases[] {
        { "PRESENCE frequency", [] (const Layout& l) { return solmere::eq::manualMarkCentre (l, 5); }, solmere::visuals::zoneColours[3] },
        { "WEIGHT gain", [] (const Layout& l) { return solmere::eq::manualMarkCentre (l, 0); }, solmere::visuals::zoneColours[0] },
        { "Low Cut", [] (const Layout& l) { return solmere::eq::cutManualMarkCentre (l, 0); }, solmere::palette::aqua },
        { "High Cut", [] (const Layout& l) { return solmere::eq::cutManualMarkCentre (l, 1); }, solmere::palette::violet },
    };
    // The lambda ticks first so the editor repaints the current manual state. The snapshot is
    // taken at scale 1, so layout coordinates can be used directly as pixel coordinates.
    const auto pixel = [this] (juce::Point<float> at) {
        tick();
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), false, 1.0f);
        return image.getPixelAt (juce::roundToInt (at.x), juce::roundToInt (at.y));
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto at = c.mark (Layout ((float) editor->getWidth(), (float) editor->getHeight()));
        // Before the edit, the mark point must not be in the control's colour. After setValue it
        // must be, and it must lose that colour again once the control is given back.
        EXPECT_NE (pixel (at), c.colour);
        auto& slider = child<solmere::LearnableEqSlider> (c.name);
        slider.setValue (0.7, juce::sendNotificationSync);
        EXPECT_EQ (pixel (at), c.colour);
        slider.onAllowAutomaticAdjustment();
        EXPECT_NE (pixel (at), c.colour);
    }
}

TEST_F (EqEditorControls, TheWindowExplainsItselfAndShowsNoScoreBeforeOne)
{
    // Tooltips in the window's look after the master window's pause; every control carries one.
    juce::TooltipWindow* tips = nullptr;
    // The loop looks for the tooltip window among the editor's children and keeps the last one it
    // finds.
    for (auto* c : editor->getChildren())
        if (auto* t = dynamic_cast<juce::TooltipWindow*> (c))
            tips = t;
    ASSERT_NE (tips, nullptr);
    EXPECT_NE (dynamic_cast<solmere::ui::WindowFamilyLookAndFeel*> (&tips->getLookAndFeel()), nullptr);
    // The reference dynamic_cast throws std::bad_cast if a named child is not a
    // SettableTooltipClient.
    for (const auto* name : { "learn", "follow", "hold", "Low Cut", "High Cut", "AIR gain", "Learn Profile" })
        EXPECT_TRUE (dynamic_cast<juce::SettableTooltipClient&> (child<juce::Component> (name)).getTooltip().isNotEmpty()) << name;

    // Before any signal the score reads "--" in dimmed ink, not a coral "0%".
    const auto coralPixels = [this] {
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), false, 1.0f);
        const int w = editor->getWidth();
        int count = 0;
        for (int y = 37; y < 67; ++y)
            for (int x = w / 2 - 80; x < w / 2 + 80; ++x)
            {
                const auto p = image.getPixelAt (x, y);
                count += (p.getRed() > p.getBlue() + 60 && p.getRed() > 180) ? 1 : 0;
            }
        return count;
    };
    // Three ticks with no audio leave the score unmeasured, so no coral pixels are drawn.
    tick (3);
    EXPECT_FALSE (editor->getDisplayState().scoreMeasured);
    EXPECT_EQ (coralPixels(), 0);
    // One second of audio gives a measured score, which is then drawn in coral, counted as more
    // than 20 pixels.
    play (1.0);
    EXPECT_TRUE (editor->getDisplayState().scoreMeasured);
    EXPECT_GT (coralPixels(), 20);
}
