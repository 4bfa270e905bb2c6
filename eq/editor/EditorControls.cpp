// The editor's child controls: their texts, ranges and handlers, and the Learn, Follow and Hold
// commands with the buttons' lit states.
#include "eq/PluginEditor.h"

#include "core/ui/EditorPalette.h"
#include "eq/EditorCommands.h"
#include "eq/PluginProcessor.h"
#include "eq/editor/EqValueText.h"
#include "core/ui/ValueTexts.h"
#include "eq/ParameterTable.h"

using namespace solmere::eq;
namespace palette = solmere::palette;

// Only the "balanced" button toggles itself on click; Learn, Follow and Hold get their lit states
// solely from updateCorrectionButtons after each command runs. The three mode buttons get the
// editor's look-and-feel and keyboard focus.
void PellixAudioProcessorEditor::configureModeButtons()
{
    correctButton.setButtonText ("balanced");
    learnButton.setButtonText ("Learn");
    followButton.setButtonText ("Follow");
    holdButton.setButtonText ("Hold");
    for (auto* b : { &learnButton, &followButton, &holdButton })
    {
        b->setLookAndFeel (&lookAndFeel);
        b->setWantsKeyboardFocus (true);
        // The description is built from the text set just above, for example "Learn automatic EQ
        // mode".
        b->setDescription (b->getButtonText() + " automatic EQ mode");
    }
    // Tab order runs from the profile box (1) through Follow, Learn and Hold (2 to 4). The band
    // sliders continue at 5 to 18 and the cut sliders at 19 and 20, so these numbers must stay
    // distinct from the ones set there.
    learnProfileBox.setExplicitFocusOrder (1);
    followButton.setExplicitFocusOrder (2);
    learnButton.setExplicitFocusOrder (3);
    holdButton.setExplicitFocusOrder (4);

    correctButton.setTooltip ("toggle balanced automatic correction");
    learnButton.setTooltip ("Capture a representative passage; preserve your manual EQ adjustments");
    followButton.setTooltip ("keep following the track as it changes");
    holdButton.setTooltip ("freeze the current followed correction");

    correctButton.setClickingTogglesState (true); // its handler reads the state the click leaves
    // The processor is told first and updateCorrectionButtons then re-reads every lit state from
    // it, so the buttons show what the processor holds rather than what the click assumed.
    correctButton.onClick = [this] {
        processor.setCorrectEnabledFromEditor (correctButton.getToggleState());
        updateCorrectionButtons();
    };
    // These are the same commands mouseDown runs for the painted mode slots, so a button press and
    // a slot press behave alike.
    learnButton.onClick = [this] { runLearnCommand(); };
    followButton.onClick = [this] { runFollowCommand(); };
    holdButton.onClick = [this] { runHoldCommand(); };
}

// Slider indices 0 to 6 are amounts and 7 to 13 frequencies, both at display column i % 7. The
// column maps to a band through displayBandOrder, and the EQ control number is the band for an
// amount or band + 7 for a frequency. For example, i = 9 is column 2, a frequency, so its control
// is displayBandOrder[2] + 7.
void PellixAudioProcessorEditor::configureBandSliders()
{
    for (int i = 0; i < 14; ++i)
    {
        auto& s = bandSliders[(size_t) i];
        const int position = i % 7;
        const int band = displayBandOrder[(size_t) position];
        const bool frequency = i >= 7;
        const int eqControl = frequency ? band + 7 : band;
        solmere::describeEqSlider (s, eqControl);
        s.onAllowAutomaticAdjustment = [this, eqControl] {
            processor.allowEqAutomaticAdjustmentFromEditor (solmere::automaticAdjustmentIndex (eqControl));
        };
        s.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        s.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        // The sliders have steps of their own (the parameters have none): 0.1 dB for an amount.
        const auto& info = frequency ? solmere::bandFrequencyInfo : solmere::bandAmountInfo;
        // An amount step of 1/180 of the 0..1 range, times the 18 dB span gainText maps that range
        // to, gives the 0.1 dB.
        s.setRange (info.minimum, info.maximum, frequency ? 0.001 : 1.0 / 180.0);
        s.setDoubleClickReturnValue (true, info.defaultValue);
        s.setLookAndFeel (&lookAndFeel);
        s.setWantsKeyboardFocus (true);
        // Column p gets focus 5 + 2p for its amount and 6 + 2p for its frequency, so Tab visits
        // amount then frequency per column. Column 0 gets 5 and 6, and column 6 gets 17 and 18.
        s.setExplicitFocusOrder (5 + 2 * position + (frequency ? 1 : 0));
        if (frequency)
        {
            s.textFromValueFunction = [band] (double v) { return solmere::ui::bandFrequencyText (band, v); };
            s.valueFromTextFunction = [band] (const juce::String& t) { return solmere::ui::bandFrequencyValueFromText (band, t); };
        }
        else
        {
            s.textFromValueFunction = [] (double v) { return gainText (v); };
            s.valueFromTextFunction = [] (const juce::String& t) { return gainFromText (t); };
        }
        // Slider index i doubles as the utility control index, so a knob turn takes the same
        // clamped path to the processor and the flower target as a mouse drag on the editor.
        s.onValueChange = [this, i] { setUtilityControlNormalizedValue (i, (float) bandSliders[(size_t) i].getValue()); };
        solmere::configureEqGestures (s, processor, eqControl, nullptr);
    }
}

void PellixAudioProcessorEditor::configureLearnProfileBox()
{
    learnProfileBox.setName ("Learn Profile");
    learnProfileBox.setTitle ("Learn Profile");
    learnProfileBox.setWantsKeyboardFocus (true);
    learnProfileBox.setLookAndFeel (&lookAndFeel);
    // The menu is filled before any handler exists, and updateLearnProfileMenu selects without
    // notification, so building it never sends a profile change.
    updateLearnProfileMenu();
    learnProfileBox.setColour (juce::ComboBox::backgroundColourId, palette::paper);
    learnProfileBox.setColour (juce::ComboBox::textColourId, palette::ink);
    learnProfileBox.setColour (juce::ComboBox::outlineColourId, palette::ink.withAlpha (0.3f));
    learnProfileBox.setColour (juce::ComboBox::arrowColourId, palette::ink.withAlpha (0.78f));
    learnProfileBox.onChange = [this] {
        // Item ids are the profile index plus one, because a combo box id of 0 means nothing is
        // selected.
        processor.setLearnProfileFromEditor (learnProfileBox.getSelectedId() - 1);
        // This only rebuilds if the processor's index or source context now differs from what is
        // shown, and it refreshes the tooltip and description.
        updateLearnProfileMenu();
        repaint();
    };
}

void PellixAudioProcessorEditor::configureTrimSlider()
{
    trimSlider.setSliderStyle (juce::Slider::LinearVertical);
    trimSlider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 72, 22);
    const auto& gain = solmere::eq::parameterRow (&solmere::eq::Parameters::overallGain).info;
    trimSlider.setRange (gain.minimum, gain.maximum, gain.interval);
    // This is set without notification, so opening the editor does not write the current gain back
    // to the processor.
    trimSlider.setValue (processor.getOverallGainDb(), juce::dontSendNotification);
    trimSlider.setDoubleClickReturnValue (true, gain.defaultValue);
    trimSlider.setTooltip ("trim level before analysis and EQ so Learn hears the adjusted signal");
    trimSlider.setColour (juce::Slider::trackColourId, juce::Colour (0xFF68766C));
    trimSlider.setColour (juce::Slider::thumbColourId, juce::Colour (0xFFF4EADB));
    trimSlider.setColour (juce::Slider::backgroundColourId, juce::Colour (0xFF26312F));
    trimSlider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0xFF26312F));
    trimSlider.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xFFF4EADB));
    trimSlider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0xFF68766C));
    // For example, 2.5 gives "+2.5 dB", -3 gives "-3.0 dB", and 0 gives "0.0 dB" with no sign.
    trimSlider.textFromValueFunction = [] (double v) { return (v > 0.0 ? "+" : "") + juce::String (v, 1) + " dB"; };
    trimSlider.onValueChange = [this] {
        processor.setOverallGainDbFromEditor ((float) trimSlider.getValue());
        repaint();
    };
}

void PellixAudioProcessorEditor::configureCutSliders()
{
    for (int k = 0; k < 2; ++k)
    {
        auto& s = cutSliders[(size_t) k];
        const bool low = k == 0;
        // The low cut is EQ control 14 and the high cut 15, after the 14 band controls 0 to 13.
        const int eqControl = low ? 14 : 15;
        s.setLookAndFeel (&lookAndFeel);
        s.setSliderStyle (juce::Slider::LinearHorizontal);
        s.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        const auto& info = solmere::eq::parameterRow (low ? &solmere::eq::Parameters::lowCut : &solmere::eq::Parameters::highCut).info;
        s.setRange (info.minimum, info.maximum, info.interval);
        s.setDoubleClickReturnValue (true, info.defaultValue);
        s.setColour (juce::Slider::trackColourId, low ? palette::aqua : palette::violet);
        solmere::describeEqSlider (s, eqControl);
        s.setExplicitFocusOrder (low ? 19 : 20);
        s.textFromValueFunction = [low] (double v) { return solmere::ui::cutText (low ? solmere::ui::Cut::low : solmere::ui::Cut::high, v); };
        s.valueFromTextFunction = [low] (const juce::String& t) { return solmere::ui::cutValueFromText (low ? solmere::ui::Cut::low : solmere::ui::Cut::high, t); };
        s.onAllowAutomaticAdjustment = [this, eqControl] {
            processor.allowEqAutomaticAdjustmentFromEditor (solmere::automaticAdjustmentIndex (eqControl));
        };
        solmere::configureEqGestures (s, processor, eqControl, nullptr);
        // The slider's range keeps the value inside the cut parameter's limits. This handler
        // writes straight to the processor rather than through setUtilityControlNormalizedValue.
        s.onValueChange = [this, low, &s] {
            if (low)
                processor.setLowCutNormalizedFromEditor ((float) s.getValue());
            else
                processor.setHighCutNormalizedFromEditor ((float) s.getValue());
            repaint();
        };
    }
}

// The last index and source context shown are cached, so repeated calls rebuild nothing until
// either changes. Profiles 0 to 14 get ids 1 to 15, and profile 15 gets id 16 after a separator.
// Profile 16, the saved session, gets id 17 and is listed only while it is the current goal, so it
// drops out of the menu at the next rebuild once another profile is chosen.
void PellixAudioProcessorEditor::updateLearnProfileMenu()
{
    const int goal = processor.getLearnProfileIndex();
    const int context = processor.getSourceContext();
    if (goal == shownProfileIndex && context == shownSourceContext)
        return;

    learnProfileBox.clear (juce::dontSendNotification);
    learnProfileBox.addSectionHeading ("Learn intentions");
    for (int i = 0; i < 15; ++i)
        learnProfileBox.addItem (processor.getLearnProfileName (i), i + 1);
    learnProfileBox.addSeparator();
    learnProfileBox.addItem (processor.getLearnProfileName (15), 16);
    if (goal == 16)
    {
        learnProfileBox.addSeparator();
        learnProfileBox.addSectionHeading ("Saved session");
        learnProfileBox.addItem (processor.getLearnProfileName (16), 17);
    }
    // This is selected without notification so a rebuild never re-enters onChange. For example,
    // goal 16 selects id 17.
    learnProfileBox.setSelectedId (goal + 1, juce::dontSendNotification);
    const auto description = processor.getLearnProfileDescription();
    learnProfileBox.setTooltip (description);
    learnProfileBox.setDescription (description);
    shownProfileIndex = goal;
    shownSourceContext = context;
}

bool PellixAudioProcessorEditor::isSliderHeld (const juce::Slider& slider) const
{
    return slider.isMouseButtonDown();
}

// Every band slider is first re-read from the processor, skipping any slider under the mouse so
// the readback does not fight a drag. These setValue calls send no notification, so onValueChange
// does not write the values back.
void PellixAudioProcessorEditor::updateCorrectionButtons()
{
    for (int i = 0; i < 14; ++i)
    {
        auto& s = bandSliders[(size_t) i];
        if (isSliderHeld (s))
            continue;
        const int band = bandOfUtilityControl (i);
        const float value = isFrequencyControl (i) ? processor.getDimensionFrequencyNorm (band) : processor.getAppliedBandAmount (band);
        s.setValue (value, juce::dontSendNotification);
    }

    const bool on = processor.isCorrectEnabled();
    const bool following = processor.getCorrectionMode() == 1;
    // Hold only counts while the correction mode is 1 (following).
    const bool held = following && processor.isCorrectionHeld();
    const bool learning = processor.isLearnCaptureActive();
    correctButton.setToggleState (on, juce::dontSendNotification);
    learnButton.setToggleState (learning, juce::dontSendNotification);
    // Follow lights only when correction is on, following and not held, and Hold only when on and
    // held, so the two are never lit together. Learn lights while a capture runs, whatever the on
    // state. For example, on, mode 1 and held gives Follow off and Hold lit.
    followButton.setToggleState (on && following && ! held, juce::dontSendNotification);
    holdButton.setToggleState (on && held, juce::dontSendNotification);

    learnButton.setAlpha (learning ? 1.0f : 0.78f);
    // Follow and Hold dim only while correction is on in a mode other than 1; with correction off
    // they stay at full alpha.
    followButton.setAlpha (following || ! on ? 1.0f : 0.62f);
    holdButton.setAlpha (following || ! on ? 1.0f : 0.48f);
}

// Each command presses through the shared EQ commands and then re-syncs sliders and buttons; Learn
// also repaints the whole window.
void PellixAudioProcessorEditor::runLearnCommand()
{
    solmere::eq::pressLearn (processor);
    updateCorrectionButtons();
    repaint();
}

void PellixAudioProcessorEditor::runFollowCommand()
{
    solmere::eq::pressFollow (processor);
    updateCorrectionButtons();
}

void PellixAudioProcessorEditor::runHoldCommand()
{
    solmere::eq::pressHold (processor);
    updateCorrectionButtons();
}
