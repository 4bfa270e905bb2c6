#pragma once

#include "core/BandModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class PellixAudioProcessor;

/** Small set-up steps the window's controls share. */
namespace solmere::master
{
/** What a control table row calls on the processor. Plain function pointers rather than pointers
    to member functions: GCC 12 with -fsanitize=undefined miscompiles a lambda that captures `this`
    together with a pointer to member function (the captured `this` reads as garbage there). */
using ProcessorSetter = void (*) (PellixAudioProcessor&, float);
using SectionSetter = void (*) (PellixAudioProcessor&, bool);

/** The place of a band in the window's low-to-high order. */
inline int displayPosition (int band)
{
    for (int p = 0; p < solmere::numBands; ++p)
        if (solmere::bandsInFrequencyOrder[(size_t) p] == band)
            return p;
    return 0;
}

/** Keyboard focus in the window's explicit order. */
inline void focusAt (juce::Component& control, int focusOrder)
{
    control.setExplicitFocusOrder (focusOrder);
    control.setWantsKeyboardFocus (true);
}

/** A tooltip and a place in the focus order. */
template <typename Control>
void describe (Control& control, const juce::String& tooltip, int focusOrder)
{
    control.setTooltip (tooltip);
    focusAt (control, focusOrder);
}

/** A slider's component name, accessible title and description. */
inline void nameSlider (juce::Slider& slider, const juce::String& name, const juce::String& description)
{
    slider.setName (name);
    slider.setTitle (name);
    slider.setDescription (description);
}

/** A knob dragged horizontally or vertically, without a text box. */
inline void makeKnob (juce::Slider& slider)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
}

/** A horizontal fader without a text box. */
inline void makeFader (juce::Slider& slider)
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
}
} // namespace solmere::master
