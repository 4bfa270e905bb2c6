// The light parts of the window: background and frame, header, band cards with their knobs, the cut
// captions and the footer.
#include "eq/editor/Painting.h"

#include "core/ui/Visuals.h"
#include "core/ui/EditorFont.h"
#include "core/ui/EditorPalette.h"
#include "core/ui/TrackedText.h"
#include "core/ui/WindowFamily.h"
#include "eq/editor/EqValueText.h"
#include "core/ui/ValueTexts.h"
#include "eq/LearnGoals.h"

#include <cmath>

namespace solmere::eq
{
namespace
{
/** Secondary texts on paper: lighter than the values, still 3:1 against the paper. */
const auto secondaryInk = palette::ink.withAlpha (0.66f);

// Indexed by band index, not by display position: band 5 is PUNCH, which displayBandOrder puts at
// position 1.
const char* const upperBandNames[] { "WEIGHT", "BODY", "CLARITY", "PRESENCE", "AIR", "PUNCH", "DEFINITION" };

// Sets the font and colour on every call, so callers never restore either.
void text (juce::Graphics& g, const juce::String& s, juce::Rectangle<float> r, float height, juce::Colour colour,
           float spacing, juce::Justification j)
{
    g.setFont (ui::editorFont (height));
    g.setColour (colour);
    ui::drawSpacedText (g, s, r, j, spacing);
}
} // namespace

juce::String statusLineText (const Readings& r, float signalFade)
{
    // Below a fade of 0.04 only the ready text shows, whatever the mode.
    if (signalFade < 0.04f)
        return "READY TO LISTEN";
    // Held takes priority over follow; without either the line reads as balancing.
    const juce::String mode = r.held ? "BALANCE HELD" : r.follow ? "FOLLOWING MIX" : "BALANCING MIX";
    // readReadings leaves -1 unless the source is on Auto, so only the mode is shown.
    if (r.detectedSource < 0)
        return mode;
    // With the source on Auto, what detection has decided and how sure it is; until it decides, that it listens.
    const juce::String source = r.detectedSource == contextGeneral
                                    ? juce::String ("LISTENING")
                                    : juce::String (sourceContextName (r.detectedSource)).toUpperCase() + " "
                                          + juce::String (juce::roundToInt (100.0f * juce::jlimit (0.0f, 1.0f, r.sourceConfidence))) + " %";
    // The two parts are joined by a middle dot with spaces; a confidence of 0.734 shows as 73 %.
    return mode + juce::String::fromUTF8 (" \u00b7 ") + source;
}

juce::String badgeWord (const Readings& r, float shownScore)
{
    // The order of tests sets the priority; a score of exactly 0.86 still reads BALANCING.
    if (! r.hasSignal())
        return "READY";
    if (r.held)
        return "HELD";
    if (r.learnCaptureActive)
        return "LEARNING";
    return shownScore > 0.86f ? "BALANCED" : "BALANCING";
}

void paintBackground (juce::Graphics& g, const PaintFrame& f)
{
    const auto& l = f.layout;
    g.fillAll (palette::paper);
    const auto stage = l.stage();
    g.setColour (palette::navy);
    g.fillRect (stage);
    // A vertical gradient from aqua (alpha 0.055) at y = 82 to transparent navyDeep at y = 82 + Fh,
    // laid one pixel row at a time: the same colours as a gradient fill at a fraction of its cost.
    const juce::ColourGradient glow (palette::aqua.withAlpha (0.055f), 0.0f, 82.0f,
                                     palette::navyDeep.withAlpha (0.0f), 0.0f, 82.0f + l.flowerHeight, false);
    // Rows run from the stage's truncated top to its rounded-up bottom, and each row is
    // intersected with the stage so a fractional edge stays inside it.
    const int top = (int) stage.getY(), bottom = (int) std::ceil (stage.getBottom());
    for (int y = top; y < bottom; ++y)
    {
        // The row centre maps to the gradient; with Fh 313, row 238 gives (238.5 - 82) / 313 =
        // 0.5. Rows above 82 clamp to 0, and a zero flower height gives 1, the transparent end,
        // without dividing.
        const float position = l.flowerHeight > 0.0f ? ((float) y + 0.5f - 82.0f) / l.flowerHeight : 1.0f;
        g.setColour (glow.getColourAtPosition (juce::jlimit (0.0, 1.0, (double) position)));
        g.fillRect (juce::Rectangle<float> (stage.getX(), (float) y, stage.getWidth(), 1.0f).getIntersection (stage));
    }

    const auto inner = l.innerArea();
    g.setColour (palette::paperLine.withAlpha (0.82f));
    g.drawRoundedRectangle (inner, 7.0f, 0.72f);
    g.setColour (palette::gold.withAlpha (0.32f));
    // Gold rules at the header's bottom (y 72) and 59 px above the window's bottom edge.
    g.drawLine (inner.getX(), 72.0f, inner.getRight(), 72.0f, 0.72f);
    g.drawLine (inner.getX(), l.height - 59.0f, inner.getRight(), l.height - 59.0f, 0.72f);
}

void paintHeader (juce::Graphics& g, const PaintFrame& f, Layer layer)
{
    const float w = f.layout.width;
    const auto& d = f.display;
    if (layer == Layer::backdrop)
    {
        g.setFont (ui::editorFont (24.0f));
        g.setColour (palette::ink.withAlpha (0.96f));
        // The wordmark and the PROFILE caption depend only on the size and the box position, so
        // they belong to the backdrop; the caption ends 8 px left of the learn box.
        ui::drawOrivaneText (g, {}, { 35.0f, 25.0f, 210.0f, 32.0f }, juce::Justification::centredLeft, 5.2f);
        const auto box = f.learnProfileBox;
        text (g, "PROFILE", { box.getX() - 120.0f, box.getY(), 112.0f, box.getHeight() }, 10.5f,
              palette::ink.withAlpha (0.84f), 1.8f, juce::Justification::centredRight);
        return;
    }

    text (g, statusLineText (f.readings, d.signalFade), { w / 2.0f - 170.0f, 21.0f, 340.0f, 17.0f }, 12.0f,
          secondaryInk, 3.4f, juce::Justification::centred);

    // No score before the first usable signal: a dimmed "--", as the master window shows it.
    if (! d.scoreMeasured)
    {
        text (g, "--", { w / 2.0f - 80.0f, 37.0f, 160.0f, 30.0f }, 31.0f, palette::ink.withAlpha (0.55f), 0.0f,
              juce::Justification::centred);
        return;
    }

    const float score = juce::jlimit (0.0f, 1.0f, d.shownScore);
    // The colour moves from coral toward ink with the square of the score, at most 18 % at a score
    // of 1 and 4.5 % at 0.5.
    const auto scoreColour = palette::coral.interpolatedWith (palette::ink, 0.18f * score * score);
    text (g, juce::String (d.scorePercent) + "%", { w / 2.0f - 80.0f, 37.0f, 160.0f, 30.0f }, 31.0f,
          scoreColour.withAlpha (0.95f), 0.0f, juce::Justification::centred);
    g.setColour (scoreColour.withAlpha (0.78f));
    // The underline grows from w / 2 - 102 by 204 px times the score.
    g.drawLine (w / 2.0f - 102.0f, 65.0f, w / 2.0f - 102.0f + 204.0f * score, 65.0f, 1.3f);
}

juce::Point<float> manualMarkCentre (const Layout& l, int displayPosition)
{
    // Past the top right of the gain knob's value arc (radius 29).
    return { l.columnX (displayPosition) + l.columnWidth / 2.0f + 30.0f, l.rowTop + 74.0f };
}

juce::Point<float> cutManualMarkCentre (const Layout& l, int cut)
{
    // Just past the right end of the cut's fader.
    const auto fader = l.utilityControlBounds (cut == 0 ? 14 : 15);
    return { fader.getRight() + 6.0f, fader.getCentreY() };
}

void paintKnobBody (juce::Graphics& g, juce::Point<float> c, float r)
{
    g.setColour (juce::Colours::white.withAlpha (0.32f));
    // A white halo 3 px wider and 1 px lower sits under a paper face with a thin ink outline.
    g.fillEllipse (c.x - r - 3.0f, c.y - r - 3.0f + 1.0f, 2.0f * (r + 3.0f), 2.0f * (r + 3.0f));
    g.setColour (palette::paper.withAlpha (0.98f));
    g.fillEllipse (c.x - r, c.y - r, 2.0f * r, 2.0f * r);
    g.setColour (palette::ink.withAlpha (0.64f));
    g.drawEllipse (c.x - r, c.y - r, 2.0f * r, 2.0f * r, 0.78f);
}

void paintKnobValue (juce::Graphics& g, juce::Point<float> c, float r, float value, juce::Colour bandColour)
{
    const float start = -2.32f;
    // The value is capped at 1; the sweep starts at -2.32 rad, so a value of 0.5 ends at 0 rad,
    // straight up. The pointer's sin / -cos uses the same angle.
    const float end = start + 4.64f * std::min (value, 1.0f);
    juce::Path arc;
    // The value arc rings the body 5 px outside its radius.
    arc.addCentredArc (c.x, c.y, r + 5.0f, r + 5.0f, 0.0f, start, end, true);
    g.setColour (bandColour.withAlpha (0.82f));
    g.strokePath (arc, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setColour (palette::ink.withAlpha (0.72f));
    g.drawLine (c.x, c.y, c.x + 0.62f * r * std::sin (end), c.y - 0.62f * r * std::cos (end), 1.0f);
}

void paintBandCards (juce::Graphics& g, const PaintFrame& f, Layer layer)
{
    const auto& l = f.layout;
    const float d = l.columnWidth, y = l.rowTop;
    for (int p = 0; p < 7; ++p)
    {
        // p orders the cards on screen; b picks the readings, colour and name.
        const int b = displayBandOrder[(size_t) p];
        const float x = l.columnX (p);
        const auto colour = visuals::zoneColours[(size_t) b];
        const juce::Point<float> gainKnob { x + d / 2.0f, y + 102.0f }, frequencyKnob { x + d / 2.0f, y + 195.0f };
        // The backdrop pass draws the card, dot, name, captions and knob bodies, then skips the
        // live values through continue.
        if (layer == Layer::backdrop)
        {
            const juce::Rectangle<float> card { x, y, d, 216.0f };
            g.setColour (palette::paper.withAlpha (0.98f));
            g.fillRoundedRectangle (card, 4.0f);
            g.setColour (palette::paperLine.withAlpha (0.82f));
            g.drawRoundedRectangle (card, 4.0f, 0.72f);
            g.setColour (colour.withAlpha (0.9f));
            g.fillEllipse (x + 12.0f, y + 18.0f, 6.0f, 6.0f);
            text (g, upperBandNames[b], { x + 24.0f, y + 10.0f, d - 30.0f, 24.0f }, 10.5f, palette::ink.withAlpha (0.92f), 1.1f,
                  juce::Justification::centredLeft);
            text (g, "GAIN", { x, y + 33.0f, d, 16.0f }, 11.0f, palette::ink.withAlpha (0.78f), 1.2f, juce::Justification::centred);
            paintKnobBody (g, gainKnob, 24.0f);
            text (g, "FREQUENCY", { x, y + 136.0f, d, 16.0f }, 10.0f, palette::ink.withAlpha (0.72f), 1.1f, juce::Justification::centred);
            paintKnobBody (g, frequencyKnob, 15.0f);
            continue;
        }

        const float amount = f.readings.amount[(size_t) b];
        const float frequency = f.readings.frequency[(size_t) b];
        text (g, gainText (amount), { x, y + 51.0f, d, 20.0f }, 14.0f, palette::ink.withAlpha (0.88f), 0.0f, juce::Justification::centred);
        paintKnobValue (g, gainKnob, 24.0f, amount, colour);
        // The mark appears only while the band is manual.
        if (f.readings.bandManual[(size_t) b])
            ui::drawManualMark (g, manualMarkCentre (l, p), 4.0f, colour);
        text (g, ui::bandFrequencyText (b, frequency), { x, y + 154.0f, d, 18.0f }, 12.0f, palette::ink.withAlpha (0.9f), 0.0f,
              juce::Justification::centred);
        paintKnobValue (g, frequencyKnob, 15.0f, frequency, colour);
    }
}

void paintFooter (juce::Graphics& g, const PaintFrame& f, Layer layer)
{
    const float w = f.layout.width, cy = f.layout.footerCentreY();
    const auto left = juce::Justification::centredLeft;
    if (layer == Layer::live)
    {
        const auto value = palette::ink.withAlpha (0.76f);
        // The live layer draws the cut values and, only for manual cuts, their marks: aqua for the
        // low cut and violet for the high.
        text (g, ui::cutCaptionText (f.readings.lowCutHz), { 295.0f, cy - 11.0f, 70.0f, 22.0f }, 10.0f, value, 0.0f, left);
        if (f.readings.lowCutManual)
            ui::drawManualMark (g, cutManualMarkCentre (f.layout, 0), 4.0f, palette::aqua);
        if (f.readings.highCutManual)
            ui::drawManualMark (g, cutManualMarkCentre (f.layout, 1), 4.0f, palette::violet);
        text (g, ui::cutCaptionText (f.readings.highCutHz), { w - 109.0f, cy - 11.0f, 82.0f, 22.0f }, 10.0f, value, 0.0f, left);
        return;
    }

    const auto caption = palette::ink.withAlpha (0.72f);
    // The fixed captions and the footer wordmark go into the backdrop.
    text (g, "LOW CUT", { 35.0f, cy - 11.0f, 96.0f, 22.0f }, 10.0f, caption, 2.1f, left);
    text (g, "HIGH CUT", { w - 387.0f, cy - 11.0f, 104.0f, 22.0f }, 10.0f, caption, 2.1f, left);
    g.setFont (ui::editorFont (12.0f));
    g.setColour (palette::ink.withAlpha (0.65f));
    ui::drawOrivaneText (g, "  AUDIO PROCESSING", { w / 2.0f - 200.0f, cy - 11.0f, 400.0f, 22.0f }, juce::Justification::centred, 2.0f);
}
} // namespace solmere::eq
