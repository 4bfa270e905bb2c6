#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** How Solmere Master's window draws the framework's widgets. For now the framework's own look;
    the window's drawing replaces it. */
class MasterLookAndFeel : public juce::LookAndFeel_V4
{
};
