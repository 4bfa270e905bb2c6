// Undo is one snapshot that swaps; A and B are two saved states, and switching stores the one
// being left. Locks belong to the session and survive a switch.
#include "EditorHarness.h"

using namespace solmere::master;

using namespace solmere::test;

namespace
{
/** The attributes in which two saved states differ (numbers beyond float rounding), as text. */
juce::String stateDifferences (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    // Both blobs are parsed back into XML; if either fails, the function returns a non-empty
    // message so the comparison fails.
    auto xa = juce::AudioProcessor::getXmlFromBinary (a.getData(), (int) a.getSize());
    auto xb = juce::AudioProcessor::getXmlFromBinary (b.getData(), (int) b.getSize());
    if (xa == nullptr || xb == nullptr)
        return "unreadable state";
    juce::String differences;
    // Only a's attributes are walked; a name absent from b reads "(missing)", and extra names in b
    // are caught only by the count check below.
    for (int i = 0; i < xa->getNumAttributes(); ++i)
    {
        const auto name = xa->getAttributeName (i);
        const auto va = xa->getAttributeValue (i), vb = xb->getStringAttribute (name, "(missing)");
        // Text that differs only by rounding is ignored, e.g. "0.5" against "0.5000001" differs by
        // 1e-7, under the 1e-6 limit.
        if (va != vb && std::abs (va.getDoubleValue() - vb.getDoubleValue()) > 1e-6)
            differences << name << ": " << va << " / " << vb << "\n";
    }
    if (xa->getNumAttributes() != xb->getNumAttributes())
        differences << "attribute count differs";
    // An empty result means the states match, which is what every caller expects.
    return differences;
}

// The smoothed amount maps onto ±9 dB around 0.5: 0.5 gives 0 dB, 0.8333 gives 6 dB, 0 gives -9 dB
// and 1 gives +9 dB.
float bandGainDb (PellixAudioProcessor& p, int band) { return (p.getSmoothedBandAmount (band) - 0.5f) * 18.0f; }
} // namespace

using EditorUndo = EditorTest;

TEST_F (EditorUndo, UndoWithoutASnapshotDoesNothing)
{
    juce::MemoryBlock before, after;
    processor().getStateInformation (before);
    // With no edit made yet there is no snapshot, so Undo must leave the state unchanged.
    click (button ("Undo"));
    processor().getStateInformation (after);
    EXPECT_EQ (stateDifferences (before, after), "");
}

TEST_F (EditorUndo, UndoSwapsBackAndForth)
{
    click (button ("GAIN MATCH"));
    ASSERT_TRUE (processor().isGainMatchEnabled());

    click (button ("Undo"));
    EXPECT_FALSE (processor().isGainMatchEnabled());
    EXPECT_FALSE (button ("GAIN MATCH").getToggleState()) << "the controls follow at once";

    // The second Undo swaps the snapshot back, so Undo also serves as redo.
    click (button ("Undo"));
    EXPECT_TRUE (processor().isGainMatchEnabled());
    EXPECT_TRUE (button ("GAIN MATCH").getToggleState());
}

TEST_F (EditorUndo, EachKindOfEditStoresTheStateBeforeIt)
{
    struct Case
    {
        const char* what;
        std::function<void (EditorTest&)> edit;
        std::function<bool (PellixAudioProcessor&)> edited;
    };
    using P = PellixAudioProcessor;
    // Each case pairs an edit made through the window with a predicate that is true only once that
    // edit has reached the processor.
    const Case cases[] {
        { "band drag",
          [] (EditorTest& t) {
              auto& s = t.slider ("PUNCH gain");
              const auto centre = s.getLocalBounds().getCentre().toFloat();
              // The drag moves 60 pixels upward from the centre, enough to change the band's gain.
              const auto moved = centre + juce::Point<float> (0.0f, -60.0f);
              s.mouseDown (mouseEvent (s, centre, centre));
              s.mouseDrag (mouseEvent (s, moved, centre));
              s.mouseUp (mouseEvent (s, moved, centre));
          },
          [] (P& p) { return p.isBandManual (solmere::punch); } },
        { "compressor knob drag",
          [] (EditorTest& t) {
              auto& s = t.slider ("Compressor Glue");
              const auto centre = s.getLocalBounds().getCentre().toFloat();
              const auto moved = centre + juce::Point<float> (50.0f, 0.0f);
              s.mouseDown (mouseEvent (s, centre, centre));
              s.mouseDrag (mouseEvent (s, moved, centre));
              s.mouseUp (mouseEvent (s, moved, centre));
          },
          [] (P& p) { return p.isAutoControlManual (P::autoCompressorGlue); } },
        { "arrow key on a knob",
          [] (EditorTest& t) {
              auto& s = t.slider ("Maximizer Lift");
              // A single arrow-key press on the knob is enough to mark the control manual.
              s.keyPressed (juce::KeyPress (juce::KeyPress::upKey));
          },
          [] (P& p) { return p.isAutoControlManual (P::autoLimiterDrive); } },
        { "arrow key on a band",
          [] (EditorTest& t) { t.slider ("DEFINITION frequency").keyPressed (juce::KeyPress (juce::KeyPress::leftKey)); },
          [] (P& p) { return p.isBandManual (solmere::definition); } },
        { "section switch", [] (EditorTest& t) { t.click (t.button ("STEREO")); }, [] (P& p) { return ! p.isStereoSectionEnabled(); } },
        { "profile", [] (EditorTest& t) { t.control<juce::ComboBox> ("Dynamic Profile").setSelectedItemIndex (2, juce::sendNotificationSync); },
          [] (P& p) { return p.getSourceContext() == 2; } },
        { "Hold", [] (EditorTest& t) { t.click (t.button ("Hold")); }, [] (P& p) { return p.isCorrectionHeld(); } },
        { "translation menu", [] (EditorTest& t) { t.editor->handleTranslationMenuResult (602); }, [] (P& p) { return p.getTranslationMode() == 2; } },
        { "settings menu", [] (EditorTest& t) { t.editor->handleSettingsMenuResult (301); }, [] (P& p) { return p.getOversamplingChoice() == 1; } },
    };

    for (const auto& c : cases)
    {
        // Each case starts from a reopened window and first asserts that its edit is not already
        // in effect, so leftovers from an earlier case stop it at that assertion.
        reopen();
        SCOPED_TRACE (c.what);
        juce::MemoryBlock before, undone;
        processor().getStateInformation (before);
        ASSERT_FALSE (c.edited (processor()));
        c.edit (*this);
        ASSERT_TRUE (c.edited (processor()));
        // The snapshot is restored directly rather than through the Undo button, and the whole
        // saved state must then match the state before the edit.
        editor->restoreUndoState();
        processor().getStateInformation (undone);
        EXPECT_FALSE (c.edited (processor()));
        EXPECT_EQ (stateDifferences (before, undone), "");
    }
}

TEST_F (EditorUndo, GivingABandBackCanBeUndone)
{
    // Setting the gain makes AIR manual; giving it back through the frequency slider must then be
    // undoable as its own step.
    slider ("AIR gain").setValue (3.0, juce::sendNotificationSync);
    ASSERT_TRUE (processor().isBandManual (solmere::air));
    dynamic_cast<solmere::LearnableEqSlider&> (slider ("AIR frequency")).onAllowAutomaticAdjustment();
    ASSERT_FALSE (processor().isBandManual (solmere::air));
    click (button ("Undo"));
    EXPECT_TRUE (processor().isBandManual (solmere::air));
}

using EditorComparison = EditorTest;

TEST_F (EditorComparison, SwitchingStoresTheSlotLeftAndRestoresTheOther)
{
    EXPECT_TRUE (button ("A").getToggleState());
    click (button ("B"));
    EXPECT_EQ (editor->getCurrentComparisonSlot(), 1);
    EXPECT_TRUE (button ("B").getToggleState());
    EXPECT_FALSE (button ("A").getToggleState());

    // The 6 dB edit is made while B is current, so it belongs to B.
    slider ("BODY gain").setValue (6.0, juce::sendNotificationSync);
    ASSERT_NEAR (bandGainDb (processor(), solmere::body), 6.0f, 1e-4f);

    // Returning to A stores B with its 6 dB and restores A's 0 dB in both the processor and the
    // slider.
    click (button ("A"));
    EXPECT_NEAR (bandGainDb (processor(), solmere::body), 0.0f, 1e-4f);
    EXPECT_NEAR (slider ("BODY gain").getValue(), 0.0, 1e-9);

    click (button ("B"));
    EXPECT_NEAR (bandGainDb (processor(), solmere::body), 6.0f, 1e-4f);
    EXPECT_NEAR (slider ("BODY gain").getValue(), 6.0, 1e-9);
    // Returning to B also restores the band's manual flag, not just its gain.
    EXPECT_TRUE (processor().isBandManual (solmere::body));
}

TEST_F (EditorComparison, SelectingTheCurrentSlotDoesNothing)
{
    click (button ("GAIN MATCH"));
    // A is already current, so this click stores nothing and leaves the GAIN MATCH setting on.
    click (button ("A"));
    EXPECT_TRUE (processor().isGainMatchEnabled());
    // Undo still holds the snapshot of the GAIN MATCH click, not one of the non-switch.
    editor->restoreUndoState();
    EXPECT_FALSE (processor().isGainMatchEnabled());
}

TEST_F (EditorComparison, UndoAfterASwitchRestoresTheStateLeftAndStaysOnTheNewSlot)
{
    click (button ("GAIN MATCH")); // A: gain match on
    click (button ("B"));          // B: the state the window opened with
    ASSERT_FALSE (processor().isGainMatchEnabled());

    // Undo brings back the state left when switching, which was A's with GAIN MATCH on, but the
    // current slot stays B.
    click (button ("Undo"));
    EXPECT_TRUE (processor().isGainMatchEnabled()) << "A's state";
    EXPECT_EQ (editor->getCurrentComparisonSlot(), 1);
    EXPECT_TRUE (button ("B").getToggleState());
}

TEST_F (EditorComparison, LocksAreKeptAcrossASwitch)
{
    click (button ("B"));
    click (button ("Compressor Lock"));
    click (button ("Maximizer Lock"));
    // The locks set while on B are still set after switching to A, since switching does not carry
    // them.
    click (button ("A"));
    EXPECT_TRUE (processor().isCompressorSectionLocked());
    EXPECT_TRUE (processor().isMaximizerSectionLocked());
    EXPECT_FALSE (processor().isEqSectionLocked());
    EXPECT_TRUE (button ("Compressor Lock").getToggleState());

    // Unlocking on A is not undone by returning to B either.
    click (button ("Compressor Lock"));
    click (button ("B"));
    EXPECT_FALSE (processor().isCompressorSectionLocked());
    EXPECT_TRUE (processor().isMaximizerSectionLocked());
}

TEST_F (EditorUndo, ResettingTheLoudnessMeterKeepsTheLastChangeUndoable)
{
    click (button ("GAIN MATCH"));
    // Resetting the meter, from the menu and then from its button, must not replace the undo
    // snapshot taken by the GAIN MATCH click.
    editor->handleSettingsMenuResult (PellixAudioProcessorEditor::resetLoudnessItem);
    click (button ("RESET METER"));
    click (button ("Undo"));
    EXPECT_FALSE (processor().isGainMatchEnabled());
}
