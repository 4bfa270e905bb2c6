#pragma once

#include "master/editor/DisplayState.h"
#include "master/editor/Painting.h"

class PellixAudioProcessor;

namespace solmere::master
{
/** What a display tick reads from the processor. The editor adds what only it knows: which
    sliders the mouse holds and the profile box's text (here the profile's name). */
TickReadings readTickReadings (const PellixAudioProcessor& processor);

/** What painting reads from the processor. The control values are the processor's own here; the
    editor puts its sliders' values in their place. */
PaintReadings readPaintReadings (const PellixAudioProcessor& processor);
} // namespace solmere::master
