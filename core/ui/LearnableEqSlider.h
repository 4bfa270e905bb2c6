#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace solmere
{
/** A slider for an EQ control that the automatic correction may also move. Once the user has moved
    it, the correction leaves it alone; this slider offers the one command that hands it back, through
    a right-click (or Ctrl-click) menu and through Shift+F10. Each arrow-key step, fine or coarse, is
    reported as one complete drag, so the host records it as one gesture. The same class serves every
    knob the correction may take over (the master's dynamics, width and maximizer too). */
class LearnableEqSlider : public juce::Slider
{
public:
    LearnableEqSlider();
    ~LearnableEqSlider() override;

    /** What the menu command does. While it is empty the slider behaves like a plain slider. */
    std::function<void()> onAllowAutomaticAdjustment;

    /** The text of the menu's single item. */
    juce::String automaticAdjustmentMenuText { "Allow Learn and Follow to adjust this control" };

    /** Opens the one-item menu beside the slider, unless no command is set. The menu is modeless;
        choosing its item after the slider is gone does nothing. */
    void showAutomaticAdjustmentMenu();

    void mouseDown (const juce::MouseEvent& event) override;
    /** Arrows step by the slider's interval, Shift with an arrow and Page Up/Down by a tenth of
        its travel; each step is one complete gesture. Shift+F10 opens the menu. */
    bool keyPressed (const juce::KeyPress& key) override;

    /** One coarse step up (+1) or down (-1): a tenth of the travel, never short of the end after ten. */
    void stepCoarsely (int direction);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LearnableEqSlider)
};

/** The host parameter identifier of an EQ control: 0-6 band amounts ("weightAmount"...), 7-13 band
    frequencies ("weightFrequency"...), 14 "lowCut", 15 and above "highCut". */
juce::String eqParameterId (int eqControlIndex);

/** The processor's parameter for an EQ control index (see eqParameterId), or null when it has none. */
juce::AudioProcessorParameterWithID* findEqParameter (juce::AudioProcessor& processor, int eqControlIndex);

/** Brackets every drag of the slider (and every arrow-key step of a LearnableEqSlider) with a host
    gesture on the EQ control's parameter. beforeGesture, when set, runs first on every drag start.
    Replaces the slider's onDragStart and onDragEnd. */
void configureEqGestures (juce::Slider& slider,
                          juce::AudioProcessor& processor,
                          int eqControlIndex,
                          std::function<void()> beforeGesture);

/** The index the processor's allowEqAutomaticAdjustmentFromEditor takes for an EQ control index:
    a band's gain and frequency share the band (0-6), the low cut is 7 and the high cut 8. */
int automaticAdjustmentIndex (int eqControlIndex) noexcept;

/** Gives a learnable slider the name, title, accessible description, tooltip and menu text both
    windows use for the EQ control index (see eqParameterId). */
void describeEqSlider (LearnableEqSlider& slider, int eqControlIndex);
} // namespace solmere
