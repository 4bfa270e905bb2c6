#pragma once

#include <juce_graphics/juce_graphics.h>

namespace solmere::ui
{
/** The family every text of both windows asks for. */
inline constexpr const char* designFontName = "Futura";

/** A plain font of the given height in the design family; where that family is not installed, a
    bundled geometric sans-serif of the same character stands in for it (never the system's generic
    sans). Kerning is left to the caller (withExtraKerningFactor). */
juce::Font editorFont (float height);
} // namespace solmere::ui
