// The window's buttons, boxes and score label: what each is, says and does. Every handler that
// changes the processor first stores an undo snapshot; box handlers do nothing while the sync
// writes values. The sliders are in EditorSliders.cpp.
#include "master/PluginEditor.h"

#include "core/ui/EditorPalette.h"
#include "master/EditorCommands.h"
#include "master/PluginProcessor.h"
#include "master/editor/ControlSetup.h"

namespace
{
using namespace solmere::palette;
using namespace solmere::master;

// The "%" is replaced with the slot letter in configureTopBar, so A reads "Use comparison state A;
// switching saves the state you are leaving".
const juce::String switchTip = "Use comparison state %; switching saves the state you are leaving";
} // namespace

// The sync runs last, once every box has its item list, so each value it writes has an item to
// select.
void PellixAudioProcessorEditor::configureControls()
{
    configureTopBar();
    configureCorrectionButtons();
    configureSections();
    configureEqSliders();
    configureDynamicsSliders();
    configureHiddenDuplicates();
    syncControlsFromProcessor();
}

void PellixAudioProcessorEditor::configureTopBar()
{
    // The third argument of describe continues one sequence across the window: profile 1,
    // Follow/Learn/Hold 2 to 4, the top bar 27 to 33, and the section switches and locks from 34.
    describe (comparisonAButton, switchTip.replace ("%", "A"), 27);
    describe (comparisonBButton, switchTip.replace ("%", "B"), 28);
    describe (undoButton, "Undo the last mastering change; click again to swap back", 29);
    describe (gainMatchToggle, "Compare processed and bypassed audio at the same perceived loudness", 30);
    describe (checkButton, "Check the master in mono, small-speaker, or phone playback", 31);
    describe (bypassToggle, "Temporarily disable the complete mastering chain", 32);
    describe (settingsButton, "Open source, loudness, quality, and metering settings", 33);
    // The delta toggle gets only a tooltip and is left out of the description loop below.
    deltaToggle.setTooltip ("Hear only what the mastering chain adds or removes");
    // Copies each control's name into its accessible description.
    for (juce::Component* button : std::initializer_list<juce::Component*> {
             &comparisonAButton, &comparisonBButton, &undoButton, &gainMatchToggle, &checkButton, &bypassToggle, &settingsButton })
        button->setDescription (button->getName());

    // The switch itself stores the state being left, so A and B take no snapshot of their own.
    comparisonAButton.onClick = [this] { selectComparisonSlot (0); };
    comparisonBButton.onClick = [this] { selectComparisonSlot (1); };
    undoButton.onClick = [this] { restoreUndoState(); };
    // The snapshot is stored before the processor changes, so undo returns to the state before the
    // click; getToggleState already holds the new state at this point.
    gainMatchToggle.onClick = [this] {
        captureUndoState();
        audioProcessor.setGainMatchEnabledFromEditor (gainMatchToggle.getToggleState());
    };
    deltaToggle.onClick = [this] {
        captureUndoState();
        audioProcessor.setDeltaEnabledFromEditor (deltaToggle.getToggleState());
    };
    checkButton.onClick = [this] { showTranslationMenu(); };
    // If bypassParameter gives null, the snapshot is still stored but no value is sent; the value
    // goes through the parameter so the host sees the change.
    bypassToggle.onClick = [this] {
        captureUndoState();
        if (auto* bypass = bypassParameter())
            bypass->setValueNotifyingHost (bypassToggle.getToggleState() ? 1.0f : 0.0f);
    };
    settingsButton.onClick = [this] { showSettingsMenu(); };

    // Item IDs start at 1, but the handler passes the zero-based index, so BALANCED reaches the
    // processor as 0 and NATURAL as 7.
    profileBox.addItemList ({ "BALANCED", "LOUD", "OPEN", "PUNCH", "WARM", "CLEAR", "DENSE", "NATURAL" }, 1);
    profileBox.setTitle (profileBox.getName());
    describe (profileBox, "Choose the mastering intention that guides Learn and Follow", 1);
    profileBox.onChange = [this] {
        // syncingControls is set while the sync writes values, so programmatic changes neither
        // store snapshots nor echo back to the processor; an index below 0 means nothing is
        // selected.
        if (syncingControls || profileBox.getSelectedItemIndex() < 0)
            return;
        captureUndoState();
        audioProcessor.setSourceContextFromEditor (profileBox.getSelectedItemIndex());
    };

    // An invisible label over the painted score: it carries the score's tooltip and accessible text.
    balanceScoreLabel.setTitle ("Tonal balance score");
    balanceScoreLabel.setText ("Tonal balance score: not yet measured", juce::dontSendNotification);
    // Transparent text keeps the label invisible over the painted score while its text still
    // reaches screen readers.
    balanceScoreLabel.setColour (juce::Label::textColourId, juce::Colours::transparentBlack);
    balanceScoreLabel.setTooltip ("Play a few seconds to measure tonal balance against the selected profile.");
    // The label must take mouse events for its tooltip to show; it has no children that need them.
    balanceScoreLabel.setInterceptsMouseClicks (true, false);
}

void PellixAudioProcessorEditor::configureCorrectionButtons()
{
    describe (followButton, "Adapt the learned master slowly as the song changes", 2);
    describe (learnButton, "Capture representative passages and build a stable master", 3);
    describe (holdButton, "Freeze the full EQ, compressor, stereo, and maximizer state for manual refinement", 4);

    // Each mode button stores a snapshot, sends its command, then lights only itself through
    // showCorrectionMode.
    followButton.onClick = [this] {
        captureUndoState();
        solmere::master::pressFollow (audioProcessor);
        showCorrectionMode (true, false, false);
    };
    learnButton.onClick = [this] {
        captureUndoState();
        solmere::master::pressLearn (audioProcessor);
        showCorrectionMode (false, true, false);
    };
    holdButton.onClick = [this] {
        captureUndoState();
        solmere::master::pressHold (audioProcessor);
        showCorrectionMode (false, false, true);
    };
}

// dontSendNotification keeps these state changes from firing the buttons' onClick handlers, which
// would store snapshots and send the commands again.
void PellixAudioProcessorEditor::showCorrectionMode (bool followLit, bool learnLit, bool holdLit)
{
    followButton.setToggleState (followLit, juce::dontSendNotification);
    learnButton.setToggleState (learnLit, juce::dontSendNotification);
    holdButton.setToggleState (holdLit, juce::dontSendNotification);
    // Repaints the whole editor, not only the three buttons.
    repaint();
}

void PellixAudioProcessorEditor::configureSections()
{
    // One table row per section: the toggle is a reference to an editor member, and the two
    // setters send its enabled and locked state to the processor.
    struct Section
    {
        juce::ToggleButton& toggle;
        const char* text;
        juce::Colour colour;
        const char* switchTip;
        const char* lockTip;
        SectionSetter enable;
        SectionSetter lock;
    };
    // The row order (EQ, compressor, stereo, maximizer) must match sectionLockButtons, because row
    // i is paired with lock i.
    const Section sections[] {
        { eqToggle, "EQ", aqua, "Turn the tonal EQ section on or off",
          "Keep EQ and filter settings fixed while Learn or Follow updates other sections",
          [] (PellixAudioProcessor& p, bool on) { p.setEqSectionEnabledFromEditor (on); },
          [] (PellixAudioProcessor& p, bool on) { p.setEqSectionLockedFromEditor (on); } },
        { compressorToggle, "COMPRESSOR", mint, "Turn the dynamics compressor section on or off",
          "Keep compressor settings fixed while Learn or Follow updates other sections",
          [] (PellixAudioProcessor& p, bool on) { p.setCompressorSectionEnabledFromEditor (on); },
          [] (PellixAudioProcessor& p, bool on) { p.setCompressorSectionLockedFromEditor (on); } },
        { stereoToggle, "STEREO", violet, "Turn the mono-safe stereo field section on or off",
          "Keep stereo settings fixed while Learn or Follow updates other sections",
          [] (PellixAudioProcessor& p, bool on) { p.setStereoSectionEnabledFromEditor (on); },
          [] (PellixAudioProcessor& p, bool on) { p.setStereoSectionLockedFromEditor (on); } },
        { maximizerToggle, "MAXIMIZER", orange, "Turn the maximizer and true-peak ceiling section on or off",
          "Keep maximizer settings fixed while Learn or Follow updates other sections",
          [] (PellixAudioProcessor& p, bool on) { p.setMaximizerSectionEnabledFromEditor (on); },
          [] (PellixAudioProcessor& p, bool on) { p.setMaximizerSectionLockedFromEditor (on); } },
    };

    for (size_t i = 0; i < std::size (sections); ++i)
    {
        const auto& section = sections[i];
        auto& toggle = section.toggle;
        auto& lock = sectionLockButtons[i];
        // The switch gets the even number and its lock the next odd one: EQ 34 and 35, compressor
        // 36 and 37, stereo 38 and 39, maximizer 40 and 41.
        const int focus = 34 + 2 * (int) i;

        // The look and feel draws a switch, in the section's colour, for this property.
        toggle.getProperties().set ("sectionSwitch", true);
        toggle.setColour (juce::ToggleButton::tickColourId, section.colour);
        toggle.setButtonText (section.text);
        describe (toggle, section.switchTip, focus);
        toggle.setDescription (toggle.getName());
        // The setter is copied into the lambda because the sections table is local and goes away
        // when this function returns; the toggle is captured by reference, which stays valid
        // because it refers to an editor member.
        toggle.onClick = [this, &toggle, enable = section.enable] {
            captureUndoState();
            enable (audioProcessor, toggle.getToggleState());
        };

        // A click flips the lock's state before onClick runs, so getToggleState gives the new
        // value.
        lock.setClickingTogglesState (true);
        describe (lock, section.lockTip, focus + 1);
        lock.setDescription (lock.getName());
        lock.onClick = [this, &lock, setLocked = section.lock] {
            captureUndoState();
            setLocked (audioProcessor, lock.getToggleState());
        };
    }
}

void PellixAudioProcessorEditor::configureHiddenDuplicates()
{
    // The items come from the loudness-target parameter's own choice list, so a box index and a
    // parameter choice index always refer to the same target.
    loudnessTargetBox.addItemList (solmere::master::parameterRow (&solmere::master::Parameters::loudnessTarget).info.choices(), 1);
    loudnessTargetBox.onChange = [this] {
        if (syncingControls || loudnessTargetBox.getSelectedItemIndex() < 0)
            return;
        captureUndoState();
        audioProcessor.setLoudnessTargetFromEditor (loudnessTargetBox.getSelectedItemIndex());
    };

    // The index goes to the processor as 0 for OFF through 3 for 8X.
    oversamplingBox.addItemList ({ "OFF", "2X", "4X", "8X" }, 1);
    oversamplingBox.onChange = [this] {
        if (syncingControls || oversamplingBox.getSelectedItemIndex() < 0)
            return;
        captureUndoState();
        audioProcessor.setOversamplingFromEditor (oversamplingBox.getSelectedItemIndex());
    };

    truePeakToggle.onClick = [this] {
        if (syncingControls)
            return;
        captureUndoState();
        audioProcessor.setTruePeakEnabledFromEditor (truePeakToggle.getToggleState());
    };
    // Resetting the meter stores no undo snapshot and has no sync guard.
    resetMeterButton.onClick = [this] { audioProcessor.resetLoudnessMeasurement(); };
}
