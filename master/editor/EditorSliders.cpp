// The window's sliders: the learnable EQ controls (band gains and frequencies, the two cuts) and
// the dynamics and output knobs. Every drag, arrow step and give-back first stores an undo
// snapshot; value handlers do nothing while the sync writes values.
#include "master/PluginEditor.h"

#include "core/ui/EditorPalette.h"
#include "master/PluginProcessor.h"
#include "core/ui/Visuals.h"
#include "master/editor/ControlSetup.h"
#include "core/ui/ValueTexts.h"

using namespace solmere::master;
using namespace solmere::palette;

void PellixAudioProcessorEditor::configureEqSliders()
{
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
        gain.setColour (juce::Slider::rotarySliderFillColourId, solmere::visuals::zoneColours[(size_t) b]);
        gain.textFromValueFunction = [] (double dB) { return solmere::ui::gainText (dB); };
        gain.onValueChange = [this, b, &gain] {
            if (! syncingControls)
                audioProcessor.setDimensionAmountFromEditor (b, (float) ((gain.getValue() + 9.0) / 18.0));
        };

        auto& frequency = bandFrequencySliders[(size_t) b];
        learnable (frequency, solmere::numBands + b, 2 * p + 6);
        makeFader (frequency);
        // The slider steps finer than the parameter (which has no step) so arrow keys move it.
        frequency.setRange (solmere::bandFrequencyInfo.minimum, solmere::bandFrequencyInfo.maximum, 0.001);
        frequency.setDoubleClickReturnValue (true, solmere::bandFrequencyInfo.defaultValue);
        frequency.setColour (juce::Slider::trackColourId, solmere::visuals::zoneColours[(size_t) b]);
        frequency.textFromValueFunction = [b] (double value) { return solmere::ui::bandFrequencyText (b, value); };
        frequency.valueFromTextFunction = [b] (const juce::String& text) { return solmere::ui::bandFrequencyValueFromText (b, text); };
        frequency.onValueChange = [this, b, &frequency] {
            if (! syncingControls)
                audioProcessor.setDimensionFrequencyFromEditor (b, (float) frequency.getValue());
        };
    }

    struct CutRow
    {
        solmere::ui::Cut cut;
        solmere::master::AutoControl control;
        juce::Colour colour;
        int focus;
        ProcessorSetter set;
    };
    const CutRow cuts[] {
        { solmere::ui::Cut::low, solmere::master::autoLowCut, aqua, 19, [] (PellixAudioProcessor& p, float v) { p.setLowCutNormalizedFromEditor (v); } },
        { solmere::ui::Cut::high, solmere::master::autoHighCut, violet, 20, [] (PellixAudioProcessor& p, float v) { p.setHighCutNormalizedFromEditor (v); } },
    };
    for (size_t i = 0; i < cutSliders.size(); ++i)
    {
        const auto& row = cuts[i];
        auto& slider = cutSliders[i];
        learnable (slider, 2 * solmere::numBands + (int) i, row.focus); // 14 low cut, 15 high cut
        makeFader (slider);
        const auto& info = solmere::master::autoControlRows[row.control].info();
        slider.setRange (info.minimum, info.maximum, info.interval);
        slider.setDoubleClickReturnValue (true, info.defaultValue);
        slider.setColour (juce::Slider::trackColourId, row.colour);
        slider.textFromValueFunction = [cut = row.cut] (double value) { return solmere::ui::cutText (cut, value); };
        slider.valueFromTextFunction = [cut = row.cut] (const juce::String& text) { return solmere::ui::cutValueFromText (cut, text); };
        slider.onValueChange = [this, &slider, set = row.set] {
            if (! syncingControls)
                set (audioProcessor, (float) slider.getValue());
        };
    }
}

void PellixAudioProcessorEditor::configureDynamicsSliders()
{
    struct KnobRow
    {
        solmere::LearnableEqSlider& slider;
        solmere::master::AutoControl control;
        const char* name;
        const char* description;
        double step; ///< the slider's own step; the range comes from the control's row
        bool resets; ///< double-click returns to the control's default
        juce::Colour colour;
        int focus;
        ProcessorSetter set;
    };
    const char* compressorDescription = "Manually adjust this compressor setting";
    const KnobRow knobs[] {
        { compressorSliders[0], solmere::master::autoCompressorGlue, "Compressor Glue", compressorDescription, 0.01, false, aqua, 21, [] (PellixAudioProcessor& p, float v) { p.setCompressorGlueFromEditor (v); } },
        { compressorSliders[1], solmere::master::autoCompressorSpeed, "Compressor Speed", compressorDescription, 0.01, false, mint, 22, [] (PellixAudioProcessor& p, float v) { p.setCompressorSpeedFromEditor (v); } },
        { compressorSliders[2], solmere::master::autoCompressorMix, "Compressor Mix", compressorDescription, 0.01, false, coral, 23, [] (PellixAudioProcessor& p, float v) { p.setCompressorMixFromEditor (v); } },
        { widthSlider, solmere::master::autoStereoWidth, "Stereo Width", "Mono-safe stereo width; double-click resets to 100 percent", 0.01, true, violet, 24, [] (PellixAudioProcessor& p, float v) { p.setStereoWidthFromEditor (v); } },
        { liftSlider, solmere::master::autoLimiterDrive, "Maximizer Lift", "Adjust maximizer drive in decibels", 0.1, false, orange, 25, [] (PellixAudioProcessor& p, float v) { p.setLimiterDriveDbFromEditor (v); } },
        { ceilingSlider, solmere::master::autoLimiterCeiling, "True-Peak Ceiling", "Adjust the output true-peak ceiling in decibels", 0.1, false, aqua, 26, [] (PellixAudioProcessor& p, float v) { p.setLimiterCeilingDbFromEditor (v); } },
    };

    for (const auto& knob : knobs)
    {
        auto& slider = knob.slider;
        nameSlider (slider, knob.name, knob.description);
        makeKnob (slider);
        const auto& info = solmere::master::autoControlRows[knob.control].info();
        slider.setRange (info.minimum, info.maximum, knob.step);
        if (knob.resets)
            slider.setDoubleClickReturnValue (true, info.defaultValue);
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
        // The same give-back as the EQ controls: right-click, Ctrl-click or Shift+F10.
        slider.automaticAdjustmentMenuText = "Allow Learn and Follow to adjust this control";
        slider.onAllowAutomaticAdjustment = [this, control = knob.control] {
            captureUndoState();
            audioProcessor.allowAutomaticAdjustmentFromEditor (control);
        };
        slider.onValueChange = [this, &slider, set = knob.set] {
            if (syncingControls)
                return;
            if (! knobDragInProgress)
                captureUndoState();
            set (audioProcessor, (float) slider.getValue());
        };
    }
}
