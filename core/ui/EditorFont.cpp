#include "core/ui/EditorFont.h"

#include <cstddef>

namespace solmere::embedded
{
extern const unsigned char fallbackFont[];
extern const std::size_t fallbackFontSize;
extern const unsigned char fallbackFontLicence[];
extern const std::size_t fallbackFontLicenceSize;
} // namespace solmere::embedded

namespace solmere::ui
{
namespace
{
juce::Typeface::Ptr fallbackTypeface()
{
    // Made once: every editor of the process shares it, and the font cache keeps what it renders.
    static const juce::Typeface::Ptr typeface =
        juce::Typeface::createSystemTypefaceFor (embedded::fallbackFont, embedded::fallbackFontSize);
    return typeface;
}
} // namespace

bool isDesignFontInstalled()
{
    // Scanning the installed families is slow; the answer does not change while the program runs.
    static const bool installed = juce::Font::findAllTypefaceNames().contains (designFontName, true);
    return installed;
}

juce::Font editorFont (float height)
{
    if (isDesignFontInstalled())
        return juce::Font (designFontName, height, juce::Font::plain);

    if (auto typeface = fallbackTypeface())
        return juce::Font (typeface).withHeight (height);

    return juce::Font (designFontName, height, juce::Font::plain);
}

juce::String fallbackFontLicence()
{
    return juce::String::fromUTF8 (reinterpret_cast<const char*> (embedded::fallbackFontLicence),
                                   static_cast<int> (embedded::fallbackFontLicenceSize));
}
} // namespace solmere::ui
