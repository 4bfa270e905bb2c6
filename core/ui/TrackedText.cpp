/*
 * Draws editor text in two ways: fitted by the framework in one pass, or placed one character at a
 * time with a fixed gap, which returns each character's left edge. The brand-mark functions use
 * the per-character path and read those edges to place the bar over the A. The design-canvas
 * variants first set the font, with its height floor, and the colour.
 */
#include "core/ui/TrackedText.h"

#include "core/ui/EditorFont.h"

#include <cmath>

namespace solmere::ui
{
// At uiScale 1.5 the floor is 6 design units, which the canvas scale turns back into 9 screen
// pixels.
float minimumDesignTextHeight (float uiScale) noexcept
{
    // A degenerate scale (an editor with no width yet) must not blow the text up.
    return uiScale > 0.0f && std::isfinite (uiScale) ? 9.0f / uiScale : 9.0f;
}

void drawTrackedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                      float size, juce::Colour colour, float tracking,
                      juce::Justification justification, float uiScale)
{
    g.setFont (editorFont (juce::jmax (minimumDesignTextHeight (uiScale), size)).withExtraKerningFactor (tracking));
    g.setColour (colour);
    g.drawFittedText (text, area.toNearestInt(), justification, 1, 0.75f);
}

juce::Array<float> drawSpacedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                                   juce::Justification justification, float spacing, bool roundBaseline)
{
    const auto font = g.getCurrentFont();
    const int n = text.length();

    juce::Array<float> widths;
    float total = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const float w = font.getStringWidthFloat (juce::String::charToString (text[i]));
        widths.add (w);
        total += w;
    }
    // Spacing goes only between characters: three characters 10 wide with spacing 2 total 34, so
    // centred on x 50 they start at 33.
    if (n > 1)
        total += (float) (n - 1) * spacing;

    float x = area.getX();
    if (justification.testFlags (juce::Justification::right))
        x = area.getRight() - total;
    else if (justification.testFlags (juce::Justification::horizontallyCentred))
        x = area.getCentreX() - total * 0.5f;

    // The font's full height is centred in the area, and the baseline sits one ascent below its
    // top.
    float baseline = area.getY() + (area.getHeight() - font.getHeight()) * 0.5f + font.getAscent();
    if (roundBaseline)
        baseline = std::round (baseline);

    juce::Array<float> edges;
    juce::GlyphArrangement glyphs;
    for (int i = 0; i < n; ++i)
    {
        edges.add (x);
        glyphs.addLineOfText (font, juce::String::charToString (text[i]), x, baseline);
        x += widths[i] + spacing;
    }
    glyphs.draw (g);
    // The loop also added spacing after the last character, so it is taken back. In the example
    // the right end is 67, which is 33 + 34. Empty text returns only the start x.
    edges.add (n > 0 ? x - spacing : x);
    return edges;
}

void drawOrivaneText (juce::Graphics& g, const juce::String& suffix, juce::Rectangle<float> area,
                      juce::Justification justification, float spacing, bool roundBaseline)
{
    // The prefix gives at least seven characters, so edges[4], the left edge of the A, always
    // exists.
    const auto edges = drawSpacedText (g, "ORIVANE" + suffix, area, justification, spacing, roundBaseline);
    const auto font = g.getCurrentFont();
    const float height = font.getHeight();

    // The bar over the fifth letter: its own width, trimmed by 0.18 of it at both ends.
    const float left = edges[4];
    const float width = font.getStringWidthFloat ("A");
    float baseline = area.getY() + (area.getHeight() - height) * 0.5f + font.getAscent();
    if (roundBaseline)
        baseline = std::round (baseline);
    // The bar sits above the ascent by 3.5% of the font height and is 4.5% of it thick, each at
    // least one unit. At height 20 both come to 1.
    const float y = baseline - font.getAscent() - juce::jmax (0.035f * height, 1.0f);
    g.drawLine (left + 0.18f * width, y, left + width - 0.18f * width, y, juce::jmax (0.045f * height, 1.0f));
}

void drawOrivaneText (juce::Graphics& g, const juce::String& suffix, juce::Rectangle<float> area,
                      float size, juce::Colour colour, float tracking,
                      juce::Justification justification, float uiScale)
{
    g.setFont (editorFont (juce::jmax (minimumDesignTextHeight (uiScale), size)));
    g.setColour (colour);
    // Tracking becomes a fixed gap of tracking × size units instead of kerning, and the baseline
    // is not rounded.
    drawOrivaneText (g, suffix, area, justification, tracking * size, false);
}
} // namespace solmere::ui
