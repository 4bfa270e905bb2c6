/*
 * Checks that the editor font draws in the design family when that is installed, and otherwise in
 * a bundled face. It also checks that derived fonts keep that face and that the bundled face's
 * licence text is available. inkedPixels renders text into an offscreen image, so a test can tell
 * real glyphs from a face that draws nothing.
 */
#include <gtest/gtest.h>

#include "core/ui/EditorFont.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
int inkedPixels (const juce::Font& font, const juce::String& text)
{
    // The canvas starts fully transparent, so every pixel with alpha comes from the drawn text.
    juce::Image image (juce::Image::ARGB, 200, 60, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::black);
    g.setFont (font);
    g.drawSingleLineText (text, 10, 45);

    // Only pixels more than half opaque are counted, so faint antialiased edges alone cannot pass
    // for drawn glyphs.
    int inked = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            inked += image.getPixelAt (x, y).getAlpha() > 128 ? 1 : 0;
    return inked;
}
} // namespace

TEST (EditorFont, DrawsInTheDesignFamilyOrTheBundledGeometricSans)
{
    const auto font = solmere::ui::editorFont (36.0f);
    EXPECT_FLOAT_EQ (font.getHeight(), 36.0f);

    // When the design family is present, its name is the only thing checked; the fallback checks
    // below apply only without it.
    if (solmere::ui::isDesignFontInstalled())
    {
        EXPECT_EQ (font.getTypefaceName(), juce::String (solmere::ui::designFontName));
        return;
    }

    // Not the system's generic sans: the bundled face by name, and visibly different glyphs.
    EXPECT_EQ (font.getTypefacePtr()->getName(), juce::String ("League Spartan"));
    const auto generic = juce::Font (juce::Font::getDefaultSansSerifFontName(), 36.0f, juce::Font::plain);
    EXPECT_NE (font.getStringWidthFloat ("ORIVANE MASTER"), generic.getStringWidthFloat ("ORIVANE MASTER"));
    // A face that draws nothing would leave the count at zero, far under the 200 this string must
    // ink.
    EXPECT_GT (inkedPixels (font, "HELD 97%"), 200);
}

TEST (EditorFont, KerningAndHeightChangesKeepTheFace)
{
    // Kerning is set before the height change and must survive it, so the kerned 20-point font has
    // to measure wider than a plain 20-point one.
    const auto font = solmere::ui::editorFont (12.0f).withExtraKerningFactor (0.14f).withHeight (20.0f);
    EXPECT_EQ (font.getTypefacePtr()->getName(), solmere::ui::editorFont (12.0f).getTypefacePtr()->getName());
    EXPECT_GT (font.getStringWidthFloat ("BALANCED"),
               solmere::ui::editorFont (20.0f).getStringWidthFloat ("BALANCED"));
}

TEST (EditorFont, ShipsTheFallbackFontsLicence)
{
    const auto licence = solmere::ui::fallbackFontLicence();
    EXPECT_TRUE (licence.contains ("SIL OPEN FONT LICENSE Version 1.1"));
    EXPECT_TRUE (licence.contains ("League Spartan") || licence.contains ("league-spartan"));
}
