// The window's controls drive the processor through its editor operations: each button, box and
// menu item reaches the operation it stands for, and EQ drags are one host gesture each.
#include "GestureCounter.h"
#include "EditorHarness.h"

#include "core/ui/EditorPalette.h"

#include <functional>
#include <map>

using namespace solmere::master;

using namespace solmere::test;

namespace
{

// Finds a parameter's index by its ID with a linear scan, and returns -1 when no parameter
// matches. The cast is needed because only parameters with an ID carry paramID.
int parameterIndex (juce::AudioProcessor& processor, const juce::String& id)
{
    for (auto* p : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p); withId != nullptr && withId->paramID == id)
            return p->getParameterIndex();
    return -1;
}
} // namespace

using EditorControls = EditorTest;

// A mouse drag on an EQ slider wraps exactly one begin and end gesture around its own parameter,
// raises the value and marks the band manual. The slider's command then gives the band back.
TEST_F (EditorControls, BandDragIsOneHostGestureAndMakesTheBandManual)
{
    struct Case
    {
        const char* slider;
        int band;
        const char* parameter;
    };
    // Band indices as the processor counts them: 3 for PRESENCE and 0 for WEIGHT. Both the gain
    // knob and the frequency fader are covered.
    const Case cases[] { { "PRESENCE gain", 3, "presenceAmount" }, { "PRESENCE frequency", 3, "presenceFrequency" }, { "WEIGHT gain", 0, "weightAmount" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.slider);
        GestureCounter gestures;
        // The counter listens only for the drag and is removed before the checks, so it holds
        // nothing from the later command.
        processor().addListener (&gestures);
        auto& s = slider (c.slider);
        const auto before = s.getValue();
        const auto centre = s.getLocalBounds().getCentre().toFloat();
        // 40 px right and 40 px up, a move both the knob and the fader read as an increase.
        const auto moved = centre + juce::Point<float> (40.0f, -40.0f);

        s.mouseDown (mouseEvent (s, centre, centre));
        s.mouseDrag (mouseEvent (s, moved, centre));
        s.mouseUp (mouseEvent (s, moved, centre));
        processor().removeListener (&gestures);

        const int index = parameterIndex (processor(), c.parameter);
        // begins and ends are keyed by parameter index.
        EXPECT_EQ (gestures.begins[index], 1);
        EXPECT_EQ (gestures.ends[index], 1);
        // A single key means no other parameter saw a gesture during the drag.
        EXPECT_EQ (gestures.begins.size(), 1u) << "no other parameter's gesture";
        EXPECT_GT (s.getValue(), before);
        EXPECT_TRUE (processor().isBandManual (c.band));

        // The slider's command (its menu item and Shift+F10) gives the band back.
        auto& learnable = dynamic_cast<solmere::LearnableEqSlider&> (s);
        // The command callback must be set, or the menu item and Shift+F10 would do nothing.
        ASSERT_TRUE (learnable.onAllowAutomaticAdjustment != nullptr);
        learnable.onAllowAutomaticAdjustment();
        EXPECT_FALSE (processor().isBandManual (c.band));
    }
}

// Values set on the sliders arrive at the processor in its own units.
TEST_F (EditorControls, DraggedValuesReachTheProcessor)
{
    auto& gain = slider ("BODY gain");
    gain.setValue (4.5, juce::sendNotificationSync);
    // The gain slider spans -9 to +9 dB, and the processor holds a 0 to 1 amount: 4.5 dB gives
    // (4.5 + 9) / 18 = 0.75.
    EXPECT_NEAR (processor().getHeldAmount (solmere::body), (4.5f + 9.0f) / 18.0f, 1e-6f);

    auto& lowCut = slider ("Low Cut");
    lowCut.setValue (0.4, juce::sendNotificationSync);
    EXPECT_NEAR (processor().getLowCutNormalized(), 0.4f, 1e-6f);
    // Setting a cut from the editor marks that automatic control manual.
    EXPECT_TRUE (processor().isAutoControlManual (PellixAudioProcessor::autoLowCut));

    slider ("Stereo Width").setValue (1.2, juce::sendNotificationSync);
    EXPECT_NEAR (processor().getStereoWidth(), 1.2f, 1e-6f);
    slider ("True-Peak Ceiling").setValue (-3.0, juce::sendNotificationSync);
    EXPECT_NEAR (processor().getLimiterCeilingDb(), -3.0f, 1e-4f);
}

// Each cut slider's command releases only its own cut. The other stays manual until its own
// command runs.
TEST_F (EditorControls, CutSliderCommandsGiveBackTheirOwnCut)
{
    auto& lowCut = dynamic_cast<solmere::LearnableEqSlider&> (slider ("Low Cut"));
    auto& highCut = dynamic_cast<solmere::LearnableEqSlider&> (slider ("High Cut"));
    lowCut.setValue (0.3, juce::sendNotificationSync);
    highCut.setValue (0.3, juce::sendNotificationSync);

    lowCut.onAllowAutomaticAdjustment();
    EXPECT_FALSE (processor().isAutoControlManual (PellixAudioProcessor::autoLowCut));
    EXPECT_TRUE (processor().isAutoControlManual (PellixAudioProcessor::autoHighCut));
    highCut.onAllowAutomaticAdjustment();
    EXPECT_FALSE (processor().isAutoControlManual (PellixAudioProcessor::autoHighCut));
}

// The timer sync leaves a slider the mouse is holding unchanged, while other controls still follow
// the processor. After release, the slider takes the processor's value on the next sync.
TEST_F (EditorControls, ASliderHeldWithTheMouseIsNotMovedBySync)
{
    auto& s = slider ("AIR gain");
    const auto centre = s.getLocalBounds().getCentre().toFloat();
    s.mouseDown (mouseEvent (s, centre, centre));
    const double held = s.getValue();

    processor().setDimensionAmountFromEditor (solmere::air, 0.9f); // e.g. host automation
    // timerCallback runs the same sync the editor's timer would.
    editor->timerCallback();
    EXPECT_DOUBLE_EQ (s.getValue(), held);
    EXPECT_NEAR (slider ("AIR frequency").getValue(), processor().getDimensionFrequencyNorm (solmere::air), 1e-3);

    s.mouseUp (mouseEvent (s, centre, centre));
    editor->timerCallback();
    // 0.9 on the 0 to 1 amount is (0.9 - 0.5) × 18 = 7.2 dB. The tolerance covers the slider's 0.1
    // dB step.
    EXPECT_NEAR (s.getValue(), (0.9 - 0.5) * 18.0, 0.051);
}

TEST_F (EditorControls, ButtonsCallTheirProcessorOperations)
{
    using P = PellixAudioProcessor;
    // A processor with no host bypass parameter counts as not bypassed.
    const auto bypassOn = [] (P& p) {
        auto* bypass = p.getBypassParameter();
        return bypass != nullptr && bypass->getValue() > 0.5f;
    };
    struct Case
    {
        const char* control;
        std::function<bool (P&)> before, after;
    };
    // before checks the default a fresh processor starts in. after checks what one click must
    // leave. The five section switches start on, so a click turns them off.
    const Case cases[] {
        { "GAIN MATCH", [] (P& p) { return ! p.isGainMatchEnabled(); }, [] (P& p) { return p.isGainMatchEnabled(); } },
        { "DELTA", [] (P& p) { return ! p.isDeltaEnabled(); }, [] (P& p) { return p.isDeltaEnabled(); } },
        { "BYPASS", [&] (P& p) { return ! bypassOn (p); }, bypassOn },
        { "EQ", [] (P& p) { return p.isEqSectionEnabled(); }, [] (P& p) { return ! p.isEqSectionEnabled(); } },
        { "COMP", [] (P& p) { return p.isCompressorSectionEnabled(); }, [] (P& p) { return ! p.isCompressorSectionEnabled(); } },
        { "STEREO", [] (P& p) { return p.isStereoSectionEnabled(); }, [] (P& p) { return ! p.isStereoSectionEnabled(); } },
        { "MAX", [] (P& p) { return p.isMaximizerSectionEnabled(); }, [] (P& p) { return ! p.isMaximizerSectionEnabled(); } },
        { "EQ Lock", [] (P& p) { return ! p.isEqSectionLocked(); }, [] (P& p) { return p.isEqSectionLocked(); } },
        { "Compressor Lock", [] (P& p) { return ! p.isCompressorSectionLocked(); }, [] (P& p) { return p.isCompressorSectionLocked(); } },
        { "Stereo Lock", [] (P& p) { return ! p.isStereoSectionLocked(); }, [] (P& p) { return p.isStereoSectionLocked(); } },
        { "Maximizer Lock", [] (P& p) { return ! p.isMaximizerSectionLocked(); }, [] (P& p) { return p.isMaximizerSectionLocked(); } },
        { "TRUE PEAK", [] (P& p) { return p.isTruePeakEnabled(); }, [] (P& p) { return ! p.isTruePeakEnabled(); } },
        { "Follow", [] (P& p) { return ! p.isCorrectEnabled(); },
          [] (P& p) { return p.isCorrectEnabled() && p.getCorrectionMode() == 1 && ! p.isCorrectionHeld(); } },
        { "Hold", [] (P& p) { return ! p.isCorrectionHeld(); },
          [] (P& p) { return p.isCorrectEnabled() && p.getCorrectionMode() == 1 && p.isCorrectionHeld(); } },
        { "Learn", [] (P& p) { return ! p.isCorrectEnabled(); },
          [] (P& p) { return p.isCorrectEnabled() && p.getCorrectionMode() == 0 && ! p.isCorrectionHeld(); } },
    };

    for (const auto& c : cases)
    {
        reopen(); // a fresh processor and window for every control
        SCOPED_TRACE (c.control);
        // ASSERT skips the click when the default differs, since after would then prove nothing.
        ASSERT_TRUE (c.before (processor()));
        click (button (c.control));
        EXPECT_TRUE (c.after (processor()));
        // The timer's sync shows the processor's state again and changes nothing of it.
        editor->timerCallback();
        // The sync must not undo or repeat what the click did.
        EXPECT_TRUE (c.after (processor()));
        // Every control but the switches that start on is lit now; Learn stays lit once a block
        // has started the passage.
        if (juce::String (c.control) == "Learn")
            play (0.1);
        editor->timerCallback();
        const juce::StringArray startOn { "EQ", "COMP", "STEREO", "MAX", "TRUE PEAK" };
        // The switches that started on were turned off by the click and are unlit. Every other
        // control is now lit.
        EXPECT_EQ (button (c.control).getToggleState(), ! startOn.contains (c.control));
    }
}

// The correction buttons light only the current mode. Learn stays lit once audio has started its
// passage.
TEST_F (EditorControls, CorrectionButtonsLightOneModeAndLearnStartsAPassage)
{
    click (button ("Hold"));
    EXPECT_TRUE (button ("Hold").getToggleState());
    EXPECT_FALSE (button ("Follow").getToggleState());

    click (button ("Learn"));
    EXPECT_TRUE (button ("Learn").getToggleState());
    EXPECT_FALSE (button ("Hold").getToggleState());
    play (0.5);
    // The learn capture state reads 1 after half a second of audio.
    EXPECT_EQ (processor().getLearnCaptureState(), 1);
    editor->timerCallback();
    EXPECT_TRUE (button ("Learn").getToggleState());
    EXPECT_FALSE (button ("Follow").getToggleState());
}

// Each combo box sets its processor choice at the index selected. Values the sync writes into a
// box are not sent back as edits.
TEST_F (EditorControls, ComboBoxesSetProfileLoudnessAndOversampling)
{
    control<juce::ComboBox> ("Dynamic Profile").setSelectedItemIndex (4, juce::sendNotificationSync);
    EXPECT_EQ (processor().getSourceContext(), 4);
    control<juce::ComboBox> ("Loudness Target").setSelectedItemIndex (0, juce::sendNotificationSync);
    EXPECT_EQ (processor().getLoudnessTargetChoice(), 0);
    control<juce::ComboBox> ("Oversampling").setSelectedItemIndex (3, juce::sendNotificationSync);
    EXPECT_EQ (processor().getOversamplingChoice(), 3);

    // Values written by the sync never reach the processor as edits.
    processor().setSourceContextFromEditor (6);
    editor->syncControlsFromProcessor();
    // Delivers any queued messages, so an edit the sync had triggered would have reached the
    // processor before the check.
    pumpMessages();
    // Source context 6 shows as DENSE.
    EXPECT_EQ (control<juce::ComboBox> ("Dynamic Profile").getText(), "DENSE");
    EXPECT_EQ (processor().getSourceContext(), 6);
}

TEST_F (EditorControls, MenuItemsCallTheirOperations)
{
    using P = PellixAudioProcessor;
    struct Case
    {
        int id;
        std::function<bool (P&)> after;
    };
    // Per the cases, 200 to 203 set loudness targets 0 to 3 and 300 to 303 set oversampling 0 to
    // 3. 400 and 410 toggle true peak and punch lock, which start on, and 601 to 603 set
    // translation modes 1 to 3.
    const Case cases[] {
        { 200, [] (P& p) { return p.getLoudnessTargetChoice() == 0; } },
        { 203, [] (P& p) { return p.getLoudnessTargetChoice() == 3; } },
        { 300, [] (P& p) { return p.getOversamplingChoice() == 0; } },
        { 303, [] (P& p) { return p.getOversamplingChoice() == 3; } },
        { 400, [] (P& p) { return ! p.isTruePeakEnabled(); } },
        { 410, [] (P& p) { return ! p.isPunchLockEnabled(); } },
        { 601, [] (P& p) { return p.getTranslationMode() == 1; } },
        { 602, [] (P& p) { return p.getTranslationMode() == 2; } },
        { 603, [] (P& p) { return p.getTranslationMode() == 3; } },
    };
    for (const auto& c : cases)
    {
        // Each case starts on a fresh processor, so the loop ends with the last case's translation
        // mode 3 in place.
        reopen();
        SCOPED_TRACE (c.id);
        // IDs from translationItem upward belong to the translation menu, and lower ones to the
        // settings menu.
        if (c.id >= PellixAudioProcessorEditor::translationItem)
            editor->handleTranslationMenuResult (c.id);
        else
            editor->handleSettingsMenuResult (c.id);
        EXPECT_TRUE (c.after (processor()));
    }

    // Toggling items flip back on a second choice; a dismissed menu (0) changes nothing.
    editor->handleTranslationMenuResult (0);
    EXPECT_EQ (processor().getTranslationMode(), 3);
    editor->handleTranslationMenuResult (PellixAudioProcessorEditor::translationItem);
    // Choosing translationItem after mode 3 gives mode 0.
    EXPECT_EQ (processor().getTranslationMode(), 0);
    editor->handleSettingsMenuResult (PellixAudioProcessorEditor::truePeakItem);
    editor->handleSettingsMenuResult (PellixAudioProcessorEditor::truePeakItem);
    // Two true-peak choices turn it off and on again, leaving its default.
    EXPECT_TRUE (processor().isTruePeakEnabled());
}

// The menus tick the item matching each current setting, and the CHECK button's text names the
// translation mode in use.
TEST_F (EditorControls, MenusTickTheCurrentSettingsAndCheckReadsTheMode)
{
    processor().setTranslationModeFromEditor (3);
    processor().setLoudnessTargetFromEditor (1);
    editor->syncControlsFromProcessor();
    // Translation mode 3 shows as PHONE on the button.
    EXPECT_EQ (button ("CHECK").getButtonText(), "PHONE");

    // Walks submenus too, and fails the test when the ID is missing, rather than reporting false
    // silently.
    const auto ticked = [] (const juce::PopupMenu& menu, int id) {
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().itemID == id)
                return it.getItem().isTicked;
        ADD_FAILURE() << "no item " << id;
        return false;
    };
    const auto translation = editor->createTranslationMenu();
    EXPECT_TRUE (ticked (translation, 603));
    EXPECT_FALSE (ticked (translation, 600));

    const auto settings = editor->createSettingsMenu();
    // Loudness target 1 ticks item 201 and no other target.
    EXPECT_TRUE (ticked (settings, 201));
    EXPECT_FALSE (ticked (settings, 202));
    EXPECT_TRUE (ticked (settings, 302)); // 4x by default
    EXPECT_TRUE (ticked (settings, 400));
    // True peak and punch lock start on, so both items are ticked.
    EXPECT_TRUE (ticked (settings, 410));
}

// The capture item starts a reference capture and disables itself while the capture runs. The
// clear item is enabled only while a reference exists, and drops it.
TEST_F (EditorControls, ReferenceItemsStartACaptureAndClearAReference)
{
    auto menuItem = [this] (int id) {
        const auto menu = editor->createSettingsMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().itemID == id)
                return it.getItem();
        ADD_FAILURE() << "no item " << id;
        return juce::PopupMenu::Item();
    };
    EXPECT_FALSE (menuItem (421).isEnabled) << "nothing to clear";
    EXPECT_EQ (menuItem (420).text, "Capture Reference (8 seconds)");

    editor->handleSettingsMenuResult (PellixAudioProcessorEditor::captureReferenceItem);
    // The capture is checked after half a second of playback, and it is still active then.
    play (0.5);
    EXPECT_TRUE (processor().isReferenceCaptureActive());
    EXPECT_EQ (menuItem (420).text, "Capturing Reference...");
    EXPECT_FALSE (menuItem (420).isEnabled);

    // A state that carries a reference: the clear item drops it.
    juce::MemoryBlock state;
    processor().getStateInformation (state);
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    xml->setAttribute ("referenceProfile", 1);
    juce::AudioProcessor::copyXmlToBinary (*xml, state);
    processor().setStateInformation (state.getData(), (int) state.getSize());
    ASSERT_TRUE (processor().hasReferenceProfile());
    EXPECT_TRUE (menuItem (421).isEnabled);

    editor->handleSettingsMenuResult (PellixAudioProcessorEditor::clearReferenceItem);
    // The reference is checked as gone after half a second of playback.
    play (0.5);
    EXPECT_FALSE (processor().hasReferenceProfile());
}

// The menu item and the RESET METER button both restart integrated loudness.
TEST_F (EditorControls, ResetLoudnessRestartsTheMeasurement)
{
    struct Case
    {
        const char* how;
        std::function<void()> reset;
    };
    const Case cases[] {
        { "menu", [this] { editor->handleSettingsMenuResult (PellixAudioProcessorEditor::resetLoudnessItem); } },
        { "button", [this] { click (button ("RESET METER")); } },
    };
    for (const auto& c : cases)
    {
        reopen();
        SCOPED_TRACE (c.how);
        play (2.0);
        // Two seconds of audio lift the integrated loudness above -70 LUFS, so a reset is visible.
        ASSERT_GT (processor().getIntegratedLufs(), -70.0f);
        c.reset();
        play (0.05);
        // After the reset and 0.05 s more audio, the reading is back at -99 LUFS or below.
        EXPECT_LE (processor().getIntegratedLufs(), -99.0f);
    }
}

// Relearn lights Learn alone, sets correction to mode 0 without hold, and returns edited bands and
// controls in unlocked sections to automatic adjustment. Playback then starts a learn passage.
TEST_F (EditorControls, RelearnLightsLearnAndGivesBackUnlockedSections)
{
    slider ("CLARITY gain").setValue (3.0, juce::sendNotificationSync);
    slider ("Compressor Glue").setValue (0.9, juce::sendNotificationSync);
    click (button ("Hold"));
    // Editing a gain marks its band manual before relearn runs.
    ASSERT_TRUE (processor().isBandManual (solmere::clarity));

    editor->handleSettingsMenuResult (PellixAudioProcessorEditor::relearnItem);
    EXPECT_TRUE (button ("Learn").getToggleState());
    EXPECT_FALSE (button ("Follow").getToggleState());
    EXPECT_FALSE (button ("Hold").getToggleState());
    EXPECT_TRUE (processor().isCorrectEnabled());
    EXPECT_EQ (processor().getCorrectionMode(), 0);
    EXPECT_FALSE (processor().isCorrectionHeld());
    EXPECT_FALSE (processor().isBandManual (solmere::clarity));
    EXPECT_FALSE (processor().isAutoControlManual (PellixAudioProcessor::autoCompressorGlue));
    play (0.5);
    EXPECT_EQ (processor().getLearnCaptureState(), 1);
}

// With the EQ section locked, relearn leaves the edited band manual.
TEST_F (EditorControls, RelearnKeepsALockedSectionManual)
{
    slider ("CLARITY gain").setValue (3.0, juce::sendNotificationSync);
    click (button ("EQ Lock"));
    editor->handleSettingsMenuResult (PellixAudioProcessorEditor::relearnItem);
    EXPECT_TRUE (processor().isBandManual (solmere::clarity));
}

// The editor's sync engages Hold once a finished Learn passage asks for it, and lights Hold rather
// than Follow.
TEST_F (EditorControls, SyncTurnsOnHoldWhenAFinishedLearnAsksForIt)
{
    click (button ("Learn"));
    // Play until the passage completes and the processor asks for Hold (the timer keeps asking).
    for (int i = 0; i < 60 && ! processor().isCorrectionHeld(); ++i)
    {
        play (0.5);
        editor->syncControlsFromProcessor();
    }
    EXPECT_TRUE (processor().isCorrectionHeld());
    EXPECT_TRUE (processor().isCorrectEnabled());
    EXPECT_EQ (processor().getCorrectionMode(), 1);
    EXPECT_TRUE (button ("Hold").getToggleState());
    EXPECT_FALSE (button ("Follow").getToggleState());
}

// Turning a section off dims its controls to about 0.35 alpha. Controls of sections still on keep
// full alpha.
TEST_F (EditorControls, SectionSwitchesDimTheirControls)
{
    click (button ("COMP"));
    editor->syncControlsFromProcessor();
    EXPECT_NEAR (slider ("Compressor Mix").getAlpha(), 0.35f, 0.01f);
    EXPECT_FLOAT_EQ (slider ("WEIGHT gain").getAlpha(), 1.0f);
    click (button ("EQ"));
    editor->syncControlsFromProcessor();
    EXPECT_NEAR (slider ("High Cut").getAlpha(), 0.35f, 0.01f);
    EXPECT_FLOAT_EQ (slider ("Maximizer Lift").getAlpha(), 1.0f);
}

// The symbol buttons show a focus ring for focus gained by Tab or directly. A mouse press hides
// it, and focus that comes from a mouse click does not show it.
TEST_F (EditorControls, SymbolButtonsShowTheFocusRingOnlyForKeyboardFocus)
{
    auto& learn = dynamic_cast<PellixAudioProcessorEditor::SymbolButton&> (button ("Learn"));
    learn.focusGained (juce::Component::focusChangedByTabKey);
    EXPECT_TRUE (learn.isShowingFocusRing());
    learn.focusLost (juce::Component::focusChangedByTabKey);
    EXPECT_FALSE (learn.isShowingFocusRing());
    learn.focusGained (juce::Component::focusChangedDirectly);
    EXPECT_TRUE (learn.isShowingFocusRing());
    const auto centre = learn.getLocalBounds().getCentre().toFloat();
    learn.mouseDown (mouseEvent (learn, centre, centre));
    EXPECT_FALSE (learn.isShowingFocusRing());
    learn.focusGained (juce::Component::focusChangedByMouseClick);
    EXPECT_FALSE (learn.isShowingFocusRing());
}

// Each named control is focusable, has its explicit focus order and, where given, its tooltip. The
// section switches show long texts but keep short descriptions.
TEST_F (EditorControls, TextsTooltipsAndFocusOrder)
{
    struct Case
    {
        const char* name;
        int focus;
        const char* tooltip;
    };
    const Case cases[] {
        { "Dynamic Profile", 1, "Choose the mastering intention that guides Learn and Follow" },
        { "Follow", 2, "Adapt the learned master slowly as the song changes" },
        { "Learn", 3, "Capture representative passages and build a stable master" },
        { "Hold", 4, "Freeze the full EQ, compressor, stereo, and maximizer state for manual refinement" },
        { "WEIGHT gain", 5, "WEIGHT gain; double-click resets; right-click or Shift-F10 allows Learn again" },
        { "WEIGHT frequency", 6, "WEIGHT frequency; double-click resets; right-click or Shift-F10 allows Learn again" },
        { "PUNCH gain", 7, nullptr },
        { "AIR frequency", 18, nullptr },
        { "Low Cut", 19, "Low Cut; double-click for Off; right-click or Shift-F10 allows Learn again" },
        { "High Cut", 20, "High Cut; double-click for Off; right-click or Shift-F10 allows Learn again" },
        { "Compressor Glue", 21, nullptr },
        { "True-Peak Ceiling", 26, nullptr },
        { "A", 27, "Use comparison state A; switching saves the state you are leaving" },
        { "B", 28, "Use comparison state B; switching saves the state you are leaving" },
        { "Undo", 29, "Undo the last mastering change; click again to swap back" },
        { "GAIN MATCH", 30, "Compare processed and bypassed audio at the same perceived loudness" },
        { "CHECK", 31, "Check the master in mono, small-speaker, or phone playback" },
        { "BYPASS", 32, "Temporarily disable the complete mastering chain" },
        { "Settings", 33, "Open source, loudness, quality, and metering settings" },
        { "EQ", 34, "Turn the tonal EQ section on or off" },
        { "EQ Lock", 35, "Keep EQ and filter settings fixed while Learn or Follow updates other sections" },
        { "MAX", 40, "Turn the maximizer and true-peak ceiling section on or off" },
        { "Maximizer Lock", 41, "Keep maximizer settings fixed while Learn or Follow updates other sections" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Component* found = nullptr;
        // Finds a child by name. If several share the name, the last one wins.
        for (auto* child : editor->getChildren())
            if (child->getName() == c.name)
                found = child;
        ASSERT_NE (found, nullptr);
        EXPECT_EQ (found->getExplicitFocusOrder(), c.focus);
        EXPECT_TRUE (found->getWantsKeyboardFocus());
        // A null tooltip means the case checks only the name, focus order and focusability.
        if (c.tooltip != nullptr)
        {
            EXPECT_EQ (dynamic_cast<juce::SettableTooltipClient&> (*found).getTooltip(), c.tooltip);
        }
    }

    EXPECT_EQ (button ("COMP").getButtonText(), "COMPRESSOR");
    EXPECT_EQ (button ("COMP").getDescription(), "COMP");
    EXPECT_EQ (button ("MAX").getButtonText(), "MAXIMIZER");
    // Section switches carry the sectionSwitch property.
    EXPECT_TRUE ((bool) button ("STEREO").getProperties()["sectionSwitch"]);
    EXPECT_EQ (button ("STEREO").findColour (juce::ToggleButton::tickColourId), solmere::palette::violet);
    EXPECT_EQ (button ("Undo").getDescription(), "Undo");
    EXPECT_EQ (slider ("Stereo Width").getDescription(), "Mono-safe stereo width; double-click resets to 100 percent");
    EXPECT_EQ (slider ("Low Cut").getDescription(),
               "Manual adjustment is preserved during Learn and Follow. Double-click for Off; Shift-F10 allows automatic adjustment again.");
    EXPECT_EQ (dynamic_cast<solmere::LearnableEqSlider&> (slider ("BODY frequency")).automaticAdjustmentMenuText,
               "Allow Learn and Follow to adjust this band");
    EXPECT_FALSE (button ("DELTA").isVisible());
    // DELTA is both hidden and given empty bounds.
    EXPECT_TRUE (button ("DELTA").getBounds().isEmpty());
    EXPECT_FALSE (button ("TRUE PEAK").isVisible());
    EXPECT_FALSE (control<juce::ComboBox> ("Oversampling").isVisible());
    EXPECT_EQ (control<juce::Label> ("Tonal balance score").getText(), "Tonal balance score: not yet measured");
}

// Under a wrapper with no host bypass parameter, the BYPASS button switches the processor's own
// bypass parameter. The button also follows that parameter when something else changes it.
TEST (MasterEditorBypass, BypassSwitchesTheProcessorsOwnParameterWhereTheWrapperTakesNone)
{
    // The LV2 wrapper gets no host bypass parameter, yet "bypass" works there as a parameter.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
    PellixAudioProcessor processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    ASSERT_EQ (processor.getBypassParameter(), nullptr);
    auto* bypass = processor.getParameterSet().bypass;
    ASSERT_NE (bypass, nullptr);

    PellixAudioProcessorEditor editor (processor);
    juce::Button* toggle = nullptr;
    for (auto* child : editor.getChildren())
        if (child->getName() == "BYPASS")
            toggle = dynamic_cast<juce::Button*> (child);
    ASSERT_NE (toggle, nullptr);

    // triggerClick sends the click through the message queue, so messages are pumped before the
    // parameter is read.
    toggle->triggerClick();
    EditorTest::pumpMessages();
    EXPECT_TRUE (bypass->get());

    // And the switch shows the parameter when something else moves it.
    bypass->setValueNotifyingHost (0.0f);
    // The sync reads the parameter back into the button's toggle state.
    editor.syncControlsFromProcessor();
    EXPECT_FALSE (toggle->getToggleState());
}

// The sliders turn typed text into values and values into the text they display.
TEST_F (EditorControls, SlidersReadAndTakeTypedValues)
{
    EXPECT_EQ (slider ("PRESENCE frequency").getValueFromText ("2.5k"), 0.0); // 2500 Hz, limited to 3 kHz
    EXPECT_EQ (slider ("PRESENCE frequency").getTextFromValue (1.0), "7.0 kHz");
    EXPECT_EQ (slider ("Low Cut").getValueFromText ("off"), 0.0);
    // A typed "15 Hz" gives 0.015 on the low cut, and 0.015 is still shown as Off.
    EXPECT_NEAR (slider ("Low Cut").getValueFromText ("15 Hz"), 0.015, 1e-12);
    EXPECT_EQ (slider ("Low Cut").getTextFromValue (0.015), "Off");
    EXPECT_EQ (slider ("High Cut").getTextFromValue (1.0), "12.0 kHz");
    // Gains show one decimal with an explicit sign.
    EXPECT_EQ (slider ("WEIGHT gain").getTextFromValue (1.5), "+1.5 dB");
    EXPECT_EQ (slider ("WEIGHT gain").getTextFromValue (-2.0), "-2.0 dB");
}

// Each slider's range, step, double-click reset, style and lack of a text box, followed by the
// defaults the controls take from the processor.
TEST_F (EditorControls, SlidersHaveTheirRangesStepsAndResets)
{
    struct Case
    {
        const char* name;
        double minimum, maximum, step;
        bool resets;
        double reset;
        juce::Slider::SliderStyle style;
    };
    const auto knob = juce::Slider::RotaryHorizontalVerticalDrag;
    const auto fader = juce::Slider::LinearHorizontal;
    const Case cases[] {
        { "BODY gain", -9, 9, 0.1, true, 0.0, knob },
        { "BODY frequency", 0, 1, 0.001, true, 0.5, fader },
        { "Low Cut", 0, 1, 0.001, true, 0.0, fader },
        { "High Cut", 0, 1, 0.001, true, 0.0, fader },
        { "Compressor Glue", 0, 1, 0.01, false, 0.0, knob },
        { "Compressor Speed", 0, 1, 0.01, false, 0.0, knob },
        { "Compressor Mix", 0, 1, 0.01, false, 0.0, knob },
        { "Stereo Width", 0.65, 1.35, 0.01, true, 1.0, knob },
        { "Maximizer Lift", 0, 9, 0.1, false, 0.0, knob },
        { "True-Peak Ceiling", -6, -0.1, 0.1, false, 0.0, knob },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& s = slider (c.name);
        EXPECT_DOUBLE_EQ (s.getMinimum(), c.minimum);
        EXPECT_DOUBLE_EQ (s.getMaximum(), c.maximum);
        EXPECT_DOUBLE_EQ (s.getInterval(), c.step);
        EXPECT_EQ (s.isDoubleClickReturnEnabled(), c.resets);
        // The reset value is checked only where double-click reset is enabled.
        if (c.resets)
        {
            EXPECT_DOUBLE_EQ (s.getDoubleClickReturnValue(), c.reset);
        }
        EXPECT_EQ (s.getSliderStyle(), c.style);
        EXPECT_EQ (s.getTextBoxPosition(), juce::Slider::NoTextBox);
    }

    // The controls start where the processor stands: its defaults.
    EXPECT_NEAR (slider ("Compressor Glue").getValue(), 0.52, 1e-9);
    EXPECT_NEAR (slider ("Maximizer Lift").getValue(), 2.6, 1e-9);
    EXPECT_NEAR (slider ("True-Peak Ceiling").getValue(), -1.5, 1e-9);
    EXPECT_EQ (control<juce::ComboBox> ("Oversampling").getText(), "4X");
    EXPECT_EQ (control<juce::ComboBox> ("Loudness Target").getText(), "-10 LUFS");
}

// Tab visits the 41 focusable controls in their focus order and skips the hidden ones.
TEST_F (EditorControls, TabWalksTheControlsInTheirOrder)
{
    const juce::StringArray expected {
        "Dynamic Profile", "Follow", "Learn", "Hold",
        "WEIGHT gain", "WEIGHT frequency", "PUNCH gain", "PUNCH frequency", "BODY gain", "BODY frequency",
        "CLARITY gain", "CLARITY frequency", "DEFINITION gain", "DEFINITION frequency", "PRESENCE gain",
        "PRESENCE frequency", "AIR gain", "AIR frequency", "Low Cut", "High Cut",
        "Compressor Glue", "Compressor Speed", "Compressor Mix", "Stereo Width", "Maximizer Lift", "True-Peak Ceiling",
        "A", "B", "Undo", "GAIN MATCH", "CHECK", "BYPASS", "Settings",
        "EQ", "EQ Lock", "COMP", "Compressor Lock", "STEREO", "Stereo Lock", "MAX", "Maximizer Lock",
    };
    auto traverser = editor->createKeyboardFocusTraverser();
    ASSERT_NE (traverser, nullptr);
    juce::StringArray walked;
    // The cap of 60 stops the walk if the traverser ever cycles.
    for (auto* c = traverser->getDefaultComponent (editor.get()); c != nullptr && walked.size() < 60; c = traverser->getNextComponent (c))
        walked.add (c->getName());
    EXPECT_EQ (walked, expected);
}

// CHECK is lit and names the mode only while a translation mode is active, and it is drawn lit to
// match its toggle state.
TEST_F (EditorControls, CheckIsLitExactlyWhileACheckChangesWhatIsHeard)
{
    struct Case
    {
        int mode;
        const char* text;
        bool lit;
    };
    // Modes 1 to 3 light the button with their names. Mode 0 shows CHECK unlit.
    for (const auto& c : { Case { 1, "MONO", true }, Case { 2, "SMALL", true }, Case { 3, "PHONE", true }, Case { 0, "CHECK", false } })
    {
        processor().setTranslationModeFromEditor (c.mode);
        editor->syncControlsFromProcessor();
        EXPECT_EQ (button ("CHECK").getButtonText(), c.text);
        EXPECT_EQ (button ("CHECK").getToggleState(), c.lit) << c.text;

        // Lit means drawn lit: the mint fill of a lit button against the paper of an idle one.
        auto& check = button ("CHECK");
        const auto image = check.createComponentSnapshot (check.getLocalBounds(), true, 1.0f);
        // A pixel 4 px in from the left at mid-height, inside the button's fill.
        const auto inside = image.getPixelAt (4, check.getHeight() / 2);
        // Green above red by more than 8 is taken as the mint fill of a lit button. Otherwise the
        // button shows the paper of an idle one.
        EXPECT_EQ (inside.getGreen() > inside.getRed() + 8, c.lit) << c.text << " " << inside.toDisplayString (true);
    }
}
