#include "core/ui/EditorFont.h"

namespace solmere::ui
{
juce::Font editorFont (float height)
{
    return juce::Font (designFontName, height, juce::Font::plain);
}
} // namespace solmere::ui
