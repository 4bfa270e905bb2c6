// What each control of the window is, says and does. Every handler that changes the processor
// first stores an undo snapshot; value handlers do nothing while the sync writes values.
#include "master/PluginEditor.h"

#include "core/BandModel.h"
#include "core/ui/EditorPalette.h"
#include "master/EditorCommands.h"
#include "master/PluginProcessor.h"
#include "master/editor/ValueTexts.h"

namespace
{
using namespace solmere::palette;

/** The band colours, by band index. */
const std::array<juce::Colour, solmere::numBands> bandColours {
    juce::Colour { 0xFF5CC7D2 }, juce::Colour { 0xFFF2A466 }, juce::Colour { 0xFF7ECFBE }, juce::Colour { 0xFFED898F },
    juce::Colour { 0xFFAE9BD9 }, juce::Colour { 0xFF6FC6D2 }, juce::Colour { 0xFFE4CE7F },
};

/** The place of a band in the window's low-to-high order. */
int displayPosition (int band)
{
    for (int p = 0; p < solmere::numBands; ++p)
        if (solmere::bandsInFrequencyOrder[(size_t) p] == band)
            return p;
    return 0;
}


void nameSlider (juce::Slider& slider, const juce::String& name, const juce::String& description)
{
    slider.setName (name);
    slider.setTitle (name);
    slider.setDescription (description);
}

void focusAt (juce::Component& control, int focusOrder)
{
    control.setExplicitFocusOrder (focusOrder);
    control.setWantsKeyboardFocus (true);
}

template <typename Control>
void describe (Control& control, const juce::String& tooltip, int focusOrder)
{
    control.setTooltip (tooltip);
    focusAt (control, focusOrder);
}

void makeKnob (juce::Slider& slider)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
}

void makeFader (juce::Slider& slider)
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
}

const juce::String switchTip = "Use comparison state %; switching saves the state you are leaving";
} // namespace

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
    describe (comparisonAButton, switchTip.replace ("%", "A"), 27);
    describe (comparisonBButton, switchTip.replace ("%", "B"), 28);
    describe (undoButton, "Undo the last mastering change; click again to swap back", 29);
    describe (gainMatchToggle, "Compare processed and bypassed audio at the same perceived loudness", 30);
    describe (checkButton, "Check the master in mono, small-speaker, or phone playback", 31);
    describe (bypassToggle, "Temporarily disable the complete mastering chain", 32);
    describe (settingsButton, "Open source, loudness, quality, and metering settings", 33);
    deltaToggle.setTooltip ("Hear only what the mastering chain adds or removes");
    for (juce::Component* button : std::initializer_list<juce::Component*> {
             &comparisonAButton, &comparisonBButton, &undoButton, &gainMatchToggle, &checkButton, &bypassToggle, &settingsButton })
        button->setDescription (button->getName());

    // The switch itself stores the state being left, so A and B take no snapshot of their own.
    comparisonAButton.onClick = [this] { selectComparisonSlot (0); };
    comparisonBButton.onClick = [this] { selectComparisonSlot (1); };
    undoButton.onClick = [this] { restoreUndoState(); };
    gainMatchToggle.onClick = [this] {
        captureUndoState();
        audioProcessor.setGainMatchEnabledFromEditor (gainMatchToggle.getToggleState());
    };
    deltaToggle.onClick = [this] {
        captureUndoState();
        audioProcessor.setDeltaEnabledFromEditor (deltaToggle.getToggleState());
    };
    checkButton.onClick = [this] { showTranslationMenu(); };
    bypassToggle.onClick = [this] {
        captureUndoState();
        if (auto* bypass = bypassParameter())
            bypass->setValueNotifyingHost (bypassToggle.getToggleState() ? 1.0f : 0.0f);
    };
    settingsButton.onClick = [this] { showSettingsMenu(); };

    profileBox.addItemList ({ "BALANCED", "LOUD", "OPEN", "PUNCH", "WARM", "CLEAR", "DENSE", "NATURAL" }, 1);
    profileBox.setTitle (profileBox.getName());
    describe (profileBox, "Choose the mastering intention that guides Learn and Follow", 1);
    profileBox.onChange = [this] {
        if (syncingControls || profileBox.getSelectedItemIndex() < 0)
            return;
        captureUndoState();
        audioProcessor.setSourceContextFromEditor (profileBox.getSelectedItemIndex());
    };

    // An invisible label over the painted score: it carries the score's tooltip and accessible text.
    balanceScoreLabel.setTitle ("Tonal balance score");
    balanceScoreLabel.setText ("Tonal balance score: not yet measured", juce::dontSendNotification);
    balanceScoreLabel.setColour (juce::Label::textColourId, juce::Colours::transparentBlack);
    balanceScoreLabel.setTooltip ("Play a few seconds to measure tonal balance against the selected profile.");
    balanceScoreLabel.setInterceptsMouseClicks (true, false);
}

void PellixAudioProcessorEditor::configureCorrectionButtons()
{
    describe (followButton, "Adapt the learned master slowly as the song changes", 2);
    describe (learnButton, "Capture representative passages and build a stable master", 3);
    describe (holdButton, "Freeze the full EQ, compressor, stereo, and maximizer state for manual refinement", 4);

    followButton.onClick = [this] {
        captureUndoState();
        solmere::pressFollow (audioProcessor);
        showCorrectionMode (true, false, false);
    };
    learnButton.onClick = [this] {
        captureUndoState();
        solmere::pressLearn (audioProcessor);
        showCorrectionMode (false, true, false);
    };
    holdButton.onClick = [this] {
        captureUndoState();
        solmere::pressHold (audioProcessor);
        showCorrectionMode (false, false, true);
    };
}

void PellixAudioProcessorEditor::showCorrectionMode (bool followLit, bool learnLit, bool holdLit)
{
    followButton.setToggleState (followLit, juce::dontSendNotification);
    learnButton.setToggleState (learnLit, juce::dontSendNotification);
    holdButton.setToggleState (holdLit, juce::dontSendNotification);
    repaint();
}

void PellixAudioProcessorEditor::configureSections()
{
    struct Section
    {
        juce::ToggleButton& toggle;
        const char* text;
        juce::Colour colour;
        const char* switchTip;
        const char* lockTip;
        void (PellixAudioProcessor::*enable) (bool);
        void (PellixAudioProcessor::*lock) (bool);
    };
    const Section sections[] {
        { eqToggle, "EQ", aqua, "Turn the tonal EQ section on or off",
          "Keep EQ and filter settings fixed while Learn or Follow updates other sections",
          &PellixAudioProcessor::setEqSectionEnabledFromEditor, &PellixAudioProcessor::setEqSectionLockedFromEditor },
        { compressorToggle, "COMPRESSOR", mint, "Turn the dynamics compressor section on or off",
          "Keep compressor settings fixed while Learn or Follow updates other sections",
          &PellixAudioProcessor::setCompressorSectionEnabledFromEditor, &PellixAudioProcessor::setCompressorSectionLockedFromEditor },
        { stereoToggle, "STEREO", violet, "Turn the mono-safe stereo field section on or off",
          "Keep stereo settings fixed while Learn or Follow updates other sections",
          &PellixAudioProcessor::setStereoSectionEnabledFromEditor, &PellixAudioProcessor::setStereoSectionLockedFromEditor },
        { maximizerToggle, "MAXIMIZER", orange, "Turn the maximizer and true-peak ceiling section on or off",
          "Keep maximizer settings fixed while Learn or Follow updates other sections",
          &PellixAudioProcessor::setMaximizerSectionEnabledFromEditor, &PellixAudioProcessor::setMaximizerSectionLockedFromEditor },
    };

    for (size_t i = 0; i < std::size (sections); ++i)
    {
        const auto& section = sections[i];
        auto& toggle = section.toggle;
        auto& lock = sectionLockButtons[i];
        const int focus = 34 + 2 * (int) i;

        // The look and feel draws a switch, in the section's colour, for this property.
        toggle.getProperties().set ("sectionSwitch", true);
        toggle.setColour (juce::ToggleButton::tickColourId, section.colour);
        toggle.setButtonText (section.text);
        describe (toggle, section.switchTip, focus);
        toggle.setDescription (toggle.getName());
        toggle.onClick = [this, &toggle, enable = section.enable] {
            captureUndoState();
            (audioProcessor.*enable) (toggle.getToggleState());
        };

        lock.setClickingTogglesState (true);
        describe (lock, section.lockTip, focus + 1);
        lock.setDescription (lock.getName());
        lock.onClick = [this, &lock, setLocked = section.lock] {
            captureUndoState();
            (audioProcessor.*setLocked) (lock.getToggleState());
        };
    }
}

void PellixAudioProcessorEditor::configureEqSliders()
{
    // Every drag, arrow step and give-back is undoable: each first stores a snapshot.
    const auto snapshot = [this] { captureUndoState(); };
    const auto learnable = [this, snapshot] (solmere::LearnableEqSlider& slider, int eqControl, int focusOrder) {
        solmere::describeEqSlider (slider, eqControl);
        focusAt (slider, focusOrder);
        slider.onAllowAutomaticAdjustment = [this, index = solmere::automaticAdjustmentIndex (eqControl)] {
            captureUndoState();
            audioProcessor.allowEqAutomaticAdjustmentFromEditor (index);
        };
        solmere::configureEqGestures (slider, audioProcessor, eqControl, snapshot);
    };

    for (int b = 0; b < solmere::numBands; ++b)
    {
        const int p = displayPosition (b);

        auto& gain = bandGainSliders[(size_t) b];
        learnable (gain, b, 2 * p + 5);
        makeKnob (gain);
        gain.setRange (-9.0, 9.0, 0.1);
        gain.setDoubleClickReturnValue (true, 0.0);
        gain.setColour (juce::Slider::rotarySliderFillColourId, bandColours[(size_t) b]);
        gain.textFromValueFunction = [] (double dB) { return solmere::master::gainText (dB); };
        gain.onValueChange = [this, b, &gain] {
            if (! syncingControls)
                audioProcessor.setDimensionAmountFromEditor (b, (float) ((gain.getValue() + 9.0) / 18.0));
        };

        auto& frequency = bandFrequencySliders[(size_t) b];
        learnable (frequency, solmere::numBands + b, 2 * p + 6);
        makeFader (frequency);
        frequency.setRange (0.0, 1.0, 0.001);
        frequency.setDoubleClickReturnValue (true, 0.5);
        frequency.setColour (juce::Slider::trackColourId, bandColours[(size_t) b]);
        frequency.textFromValueFunction = [b] (double value) { return solmere::master::bandFrequencyText (b, value); };
        frequency.valueFromTextFunction = [b] (const juce::String& text) { return solmere::master::bandFrequencyValueFromText (b, text); };
        frequency.onValueChange = [this, b, &frequency] {
            if (! syncingControls)
                audioProcessor.setDimensionFrequencyFromEditor (b, (float) frequency.getValue());
        };
    }

    struct CutSpec
    {
        solmere::master::Cut cut;
        juce::Colour colour;
        int focus;
        void (PellixAudioProcessor::*set) (float);
    };
    const CutSpec cuts[] {
        { solmere::master::Cut::low, aqua, 19, &PellixAudioProcessor::setLowCutNormalizedFromEditor },
        { solmere::master::Cut::high, violet, 20, &PellixAudioProcessor::setHighCutNormalizedFromEditor },
    };
    for (size_t i = 0; i < cutSliders.size(); ++i)
    {
        const auto& spec = cuts[i];
        auto& slider = cutSliders[i];
        learnable (slider, 2 * solmere::numBands + (int) i, spec.focus); // 14 low cut, 15 high cut
        makeFader (slider);
        slider.setRange (0.0, 1.0, 0.001);
        slider.setDoubleClickReturnValue (true, 0.0);
        slider.setColour (juce::Slider::trackColourId, spec.colour);
        slider.textFromValueFunction = [cut = spec.cut] (double value) { return solmere::master::cutText (cut, value); };
        slider.valueFromTextFunction = [cut = spec.cut] (const juce::String& text) { return solmere::master::cutValueFromText (cut, text); };
        slider.onValueChange = [this, &slider, set = spec.set] {
            if (! syncingControls)
                (audioProcessor.*set) ((float) slider.getValue());
        };
    }
}

void PellixAudioProcessorEditor::configureDynamicsSliders()
{
    struct KnobSpec
    {
        juce::Slider& slider;
        const char* name;
        const char* description;
        double minimum, maximum, step;
        bool resets;
        double resetValue;
        juce::Colour colour;
        int focus;
        void (PellixAudioProcessor::*set) (float);
    };
    const char* compressorDescription = "Manually adjust this compressor setting";
    const KnobSpec knobs[] {
        { compressorSliders[0], "Compressor Glue", compressorDescription, 0.0, 1.0, 0.01, false, 0.0, aqua, 21, &PellixAudioProcessor::setCompressorGlueFromEditor },
        { compressorSliders[1], "Compressor Speed", compressorDescription, 0.0, 1.0, 0.01, false, 0.0, mint, 22, &PellixAudioProcessor::setCompressorSpeedFromEditor },
        { compressorSliders[2], "Compressor Mix", compressorDescription, 0.0, 1.0, 0.01, false, 0.0, coral, 23, &PellixAudioProcessor::setCompressorMixFromEditor },
        { widthSlider, "Stereo Width", "Mono-safe stereo width; double-click resets to 100 percent", 0.65, 1.35, 0.01, true, 1.0, violet, 24, &PellixAudioProcessor::setStereoWidthFromEditor },
        { liftSlider, "Maximizer Lift", "Adjust maximizer drive in decibels", 0.0, 9.0, 0.1, false, 0.0, orange, 25, &PellixAudioProcessor::setLimiterDriveDbFromEditor },
        { ceilingSlider, "True-Peak Ceiling", "Adjust the output true-peak ceiling in decibels", -6.0, -0.1, 0.1, false, 0.0, aqua, 26, &PellixAudioProcessor::setLimiterCeilingDbFromEditor },
    };

    for (const auto& knob : knobs)
    {
        auto& slider = knob.slider;
        nameSlider (slider, knob.name, knob.description);
        makeKnob (slider);
        slider.setRange (knob.minimum, knob.maximum, knob.step);
        if (knob.resets)
            slider.setDoubleClickReturnValue (true, knob.resetValue);
        slider.setColour (juce::Slider::rotarySliderFillColourId, knob.colour);
        focusAt (slider, knob.focus);
        slider.setMouseClickGrabsKeyboardFocus (true);
        // A drag, double-click or wheel move stores its snapshot when it starts. An arrow-key step
        // arrives without a drag, so it stores one itself, before the change reaches the processor.
        slider.onDragStart = [this] {
            knobDragInProgress = true;
            captureUndoState();
        };
        slider.onDragEnd = [this] { knobDragInProgress = false; };
        slider.onValueChange = [this, &slider, set = knob.set] {
            if (syncingControls)
                return;
            if (! knobDragInProgress)
                captureUndoState();
            (audioProcessor.*set) ((float) slider.getValue());
        };
    }
}

void PellixAudioProcessorEditor::configureHiddenDuplicates()
{
    loudnessTargetBox.addItemList ({ "-14 LUFS", "-12 LUFS", "-10 LUFS", "-9 LUFS" }, 1);
    loudnessTargetBox.onChange = [this] {
        if (syncingControls || loudnessTargetBox.getSelectedItemIndex() < 0)
            return;
        captureUndoState();
        audioProcessor.setLoudnessTargetFromEditor (loudnessTargetBox.getSelectedItemIndex());
    };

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
    resetMeterButton.onClick = [this] { audioProcessor.resetLoudnessMeasurement(); };
}
