#pragma once

#include <juce_graphics/juce_graphics.h>

namespace solmere::ui
{
/** The family every text of both windows asks for. */
inline constexpr const char* designFontName = "Futura";

/** A plain font of the given height in the design family; where that family is not installed (as on
    Debian), the bundled League Spartan, a geometric sans-serif of the same lineage, stands in for it
    rather than the system's generic sans. Kerning is left to the caller (withExtraKerningFactor).
    Message thread (or any one thread that draws). */
juce::Font editorFont (float height);

/** True when the design family itself is installed and used. */
bool isDesignFontInstalled();

/** The bundled fallback font's copyright and licence (SIL Open Font License 1.1), shipped with it. */
juce::String fallbackFontLicence();
} // namespace solmere::ui
