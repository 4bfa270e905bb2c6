/*
 * Paints the window in two layers over the 1680 by 945 design canvas, scaled separately in x and
 * y. The backdrop holds what does not change with the audio: fills, captions, dividers, empty
 * tracks and unlit meter segments. The live layer draws values, lit segments, marks and veils on
 * top of it. Each Painter part checks the layer and draws either its backdrop half and returns, or
 * its live half. paintWindow runs both layers in order; paintLayer and paintLivePanels choose
 * which of the panels and the moving stage a pass draws. livePanelKey flattens every value the
 * live panels read.
 */
#include "master/editor/Painting.h"

#include "core/ui/EditorPalette.h"
#include "core/ui/TrackedText.h"
#include "core/ui/ValueTexts.h"
#include "core/ui/WindowFamily.h"

#include <cmath>

using namespace solmere::palette;

namespace
{
/** Secondary captions on paper: ink light enough to rank below the values, dark enough for 3:1. */
const auto secondaryInk = solmere::palette::ink.withAlpha (0.62f);
} // namespace

namespace solmere::master
{
namespace
{
const auto left = juce::Justification::centredLeft;
const auto centred = juce::Justification::centred;

/** Band order on screen, low to high. */
constexpr std::array<int, numBands> displayOrder { weight, punch, body, clarity, definition, presence, air };

// Indexed by band index, not by screen position, so the entries follow the band enumeration rather
// than the displayOrder above.
const char* const bandRanges[numBands] = { "30 - 100 Hz", "220 - 500 Hz", "500 Hz - 1.5 kHz", "3 - 7 kHz",
                                           "7 - 16 kHz", "100 - 220 Hz", "1.5 - 3 kHz" };

// Holds the graphics context, the paint inputs and the layer being drawn. Its part methods draw in
// design units, which depends on the canvas transform paintParts sets before calling them.
struct Painter
{
    juce::Graphics& g;
    const PaintContext& context;
    Layer layer;

    bool backdrop() const noexcept { return layer == Layer::backdrop; }

    void text (const juce::String& s, juce::Rectangle<float> area, float size, juce::Colour colour, float tracking,
               juce::Justification justification = centred) const
    {
        ui::drawTrackedText (g, s, area, size, colour, tracking, justification, context.uiScale);
    }


    // The backdrop draws the title, captions and the mint dot. The live half draws only the score,
    // or "--" at 55 percent alpha while no score is available.
    void header() const
    {
        if (backdrop())
        {
            ui::drawOrivaneText (g, {}, { 32, 9, 220, 48 }, 28.0f, ink, 0.216667f, left, context.uiScale);
            text ("MASTERING PROCESSOR", { 254, 21, 288, 26 }, 10.0f, ink.withAlpha (0.88f), 0.19f, left);
            text ("PROFILE", { 556, 20, 58, 28 }, 9.0f, secondaryInk, 0.17f, left);
            g.setColour (mint);
            g.fillEllipse (766.0f, 27.0f, 10.0f, 10.0f);
            return;
        }
        const bool available = context.readings.scoreAvailable;
        text (available ? juce::String (context.state.scorePercent) + "%" : juce::String ("--"), { 785, 9, 100, 50 }, 36.0f,
              ink.withAlpha (available ? 1.0f : 0.55f), 0.0f);
    }

    void meters() const
    {
        const auto& s = context.state;
        // The layer is passed on, so each meter draws only the half that belongs to this pass.
        drawMeter (g, "INPUT", formatLevel (s.shownLoudness) + "  LUFS I", { 28, 91, 128, 482 }, s.inputPeak[0], s.inputPeak[1], context.uiScale, layer);
        drawMeter (g, "OUTPUT", formatLevel (s.shownOutputPeak) + "  dBTP", { 1524, 91, 128, 482 }, s.outputPeak[0], s.outputPeak[1], context.uiScale, layer);
    }

    void bandColumns() const
    {
        const auto& in = context.readings;
        if (backdrop())
        {
            g.setColour (paperLine.withAlpha (0.85f));
            // The first six x positions are the boundaries between band columns (34 + 112.857 per
            // column). The last three are the section edges that the off-section veils start from.
            for (float x : { 146.857f, 259.714f, 372.571f, 485.429f, 598.286f, 711.143f, 825.0f, 1115.0f, 1345.0f })
                g.fillRect (x, 634.0f, 1.0f, 238.0f);
        }

        for (int p = 0; p < numBands; ++p)
        {
            const int b = displayOrder[(size_t) p];
            // Column left edge by screen position: position 0 is at 34 and position 6 is at
            // 711.14. The band's data is read with b, not p.
            const float x = 34.0f + 112.85714f * (float) p;
            if (backdrop())
            {
                g.setColour (visuals::zoneColours[(size_t) b]);
                g.fillEllipse (x + 7.0f, 657.0f, 8.0f, 8.0f);
                text (juce::String (bands[(size_t) b].displayName).toUpperCase(), { x + 19.0f, 647.0f, 90.8571f, 26.0f }, 11.5f, ink, 0.045f, left);
                text (bandRanges[b], { x + 2.0f, 674.0f, 108.857f, 20.0f }, 7.6f, ink.withAlpha (0.62f), 0.06f);
                continue;
            }
            // The values come from the band's slider readings, so they show what the controls
            // show.
            text (ui::gainText (in.gainDb[(size_t) b]), { x + 2.0f, 699.0f, 108.857f, 20.0f }, 10.0f, ink, 0.04f);
            text ("FREQ  " + ui::bandFrequencyText (b, in.frequencyNorm[(size_t) b]), { x + 2.0f, 850.0f, 108.857f, 22.0f },
                  7.8f, ink.withAlpha (0.72f), 0.05f);
        }
    }

    void compressor() const
    {
        const auto& in = context.readings;
        const auto& s = context.state;
        if (backdrop())
        {
            for (const auto& [caption, x] : { std::pair<const char*, float> { "GLUE", 828.0f }, { "SPEED", 910.0f }, { "MIX", 992.0f } })
                text (caption, { x, 812, 92, 22 }, 9.0f, ink.withAlpha (0.62f), 0.15f);
            text ("GR", { 1068, 671, 44, 20 }, 9.0f, ink.withAlpha (0.62f), 0.14f);
            // A reading of 0 dB draws only the empty track, because the fill is skipped for values
            // that are not above zero. The live pass then adds just the fill.
            drawGainReductionMeter (g, { 1084, 700, 13, 122 }, 0.0f);
            return;
        }
        text (juce::String (juce::roundToInt (100.0f * in.glue)) + "%", { 828, 699, 92, 20 }, 10.0f, ink, 0.04f);
        // Speed 0 to 1 is shown as 60 down to 7 ms. For example, speed 0 reads "60 ms" and speed 1
        // reads "7 ms".
        text (juce::String (juce::roundToInt (60.0f - 53.0f * in.speed)) + " ms", { 910, 699, 92, 20 }, 10.0f, ink, 0.04f);
        text (juce::String (juce::roundToInt (100.0f * in.mix)) + "%", { 992, 699, 92, 20 }, 10.0f, ink, 0.04f);
        drawGainReductionFill (g, { 1084, 700, 13, 122 }, s.compressorReduction);
        text ("-" + juce::String (s.compressorReduction, 1), { 1054, 828, 72, 20 }, 9.0f, ink, 0.06f);
    }

    void stereo() const
    {
        const auto& in = context.readings;
        if (backdrop())
        {
            text ("STEREO FIELD", { 1136, 657, 188, 20 }, 8.0f, secondaryInk, 0.12f);
            text ("WIDTH", { 1168, 812, 104, 22 }, 9.0f, ink.withAlpha (0.62f), 0.15f);
            g.setColour (ink.withAlpha (0.1f));
            g.fillRoundedRectangle (1164.0f, 860.0f, 112.0f, 3.0f, 1.5f);
            return;
        }
        text (juce::String (juce::roundToInt (100.0f * in.width)) + "%", { 1168, 699, 104, 20 }, 10.0f, ink, 0.04f);
        // A non-finite reading shows as 0. The bar spans (c + 1) / 2 of 112 units: -1 gives an
        // empty bar, 0 gives 56 and +1 gives the full 112. Readings below 0.15 turn it coral.
        const float correlation = std::isfinite (in.correlation) ? juce::jlimit (-1.0f, 1.0f, in.correlation) : 0.0f;
        text ("CORR  " + juce::String (correlation, 2), { 1140, 835, 160, 20 }, 8.0f, ink.withAlpha (0.64f), 0.08f);
        g.setColour ((correlation < 0.15f ? coral : mint).withAlpha (0.82f));
        g.fillRoundedRectangle (1164.0f, 860.0f, 112.0f * juce::jlimit (0.0f, 1.0f, (correlation + 1.0f) / 2.0f), 3.0f, 1.5f);
    }

    void maximizer() const
    {
        const auto& s = context.state;
        if (backdrop())
        {
            text ("LOUDNESS LIFT / TRUE-PEAK CEILING", { 1352, 657, 292, 20 }, 8.0f, secondaryInk, 0.11f);
            text ("LIFT", { 1370, 812, 104, 22 }, 9.0f, ink.withAlpha (0.62f), 0.15f);
            text ("CEILING", { 1476, 812, 116, 22 }, 9.0f, ink.withAlpha (0.62f), 0.15f);
            text ("TP", { 1600, 671, 45, 20 }, 9.0f, ink.withAlpha (0.62f), 0.14f);
            drawGainReductionMeter (g, { 1615, 700, 13, 122 }, 0.0f);
            return;
        }
        text (juce::String (s.shownLift, 1) + " dB", { 1370, 699, 104, 20 }, 10.0f, ink, 0.03f);
        text (juce::String (s.shownCeiling, 1) + " dBTP", { 1478, 699, 112, 20 }, 10.0f, ink, 0.03f);
        drawGainReductionFill (g, { 1615, 700, 13, 122 }, s.limiterReduction);
        // The TP value is the louder of the two output channel peaks, written by formatLevel.
        text (formatLevel (std::max (s.outputPeak[0], s.outputPeak[1])), { 1579, 828, 86, 20 }, 9.0f, ink, 0.04f);
    }

    // Band marks are placed by screen position and coloured by band. Control marks follow the
    // order of controlManualMarkCentre: glue, speed, mix, width, lift, ceiling, low cut, high cut.
    // Each colour matches its knob's fill colour.
    void manualMarks() const
    {
        const auto& in = context.readings;
        for (int p = 0; p < numBands; ++p)
        {
            const int b = displayOrder[(size_t) p];
            if (in.bandManual[(size_t) b])
                ui::drawManualMark (g, bandManualMarkCentre (p), 5.0f, visuals::zoneColours[(size_t) b]);
        }
        const juce::Colour controlColours[] { aqua, mint, coral, violet, orange, aqua, aqua, violet };
        for (int c = 0; c < (int) in.controlManual.size(); ++c)
            if (in.controlManual[(size_t) c])
                ui::drawManualMark (g, controlManualMarkCentre (c), 5.0f, controlColours[c]);
    }

    // In the live half the veils come last, so a switched-off section's values, marks and captions
    // are all covered. Their x ranges meet the section dividers of the band columns.
    void cutsVeilsAndFooter() const
    {
        const auto& in = context.readings;
        if (backdrop())
        {
            text ("LOW CUT", { 36, 912, 88, 22 }, 9.0f, ink.withAlpha (0.78f), 0.1f, left);
            text ("HIGH CUT", { 1206, 912, 98, 22 }, 9.0f, ink.withAlpha (0.78f), 0.1f, left);
            g.setColour (paperLine);
            g.fillRect (34.0f, 906.0f, 1612.0f, 1.0f);
            ui::drawOrivaneText (g, "  AUDIO PROCESSING", { 550, 912, 580, 22 }, 13.0f, ink.withAlpha (0.65f), 0.14f, centred, context.uiScale);
            return;
        }
        manualMarks();
        text (ui::cutCaptionText (in.lowCutHz), { 300, 912, 90, 22 }, 9.0f, ink.withAlpha (0.82f), 0.02f, left);
        text (ui::cutCaptionText (in.highCutHz), { 1480, 912, 162, 22 }, 9.0f, ink.withAlpha (0.82f), 0.02f, left);

        // Translucent paper over the whole lower panel of each disabled section makes it read as
        // inactive without hiding it.
        g.setColour (paper.withAlpha (0.58f));
        if (! in.eqOn) g.fillRect (0.0f, 614.0f, 825.0f, 270.0f);
        if (! in.compressorOn) g.fillRect (826.0f, 614.0f, 289.0f, 270.0f);
        if (! in.stereoOn) g.fillRect (1116.0f, 614.0f, 229.0f, 270.0f);
        if (! in.maximizerOn) g.fillRect (1346.0f, 614.0f, 334.0f, 270.0f);
    }
};
} // namespace

// Each step of 790 / 7 = 112.857 matches the band-column spacing. For example, position 0 gives x
// = 53.43 + 72 = 125.43 and position 1 gives 238.29.
juce::Point<float> bandManualMarkCentre (int displayPosition)
{
    // Beside the top right of the band's gain knob (74 units square at 728).
    return { (374.0f + 790.0f * (float) displayPosition) / 7.0f + 72.0f, 733.0f };
}

juce::Point<float> controlManualMarkCentre (int control)
{
    // Beside the knobs' top right corners; the cuts' between the fader and its value.
    const juce::Point<float> centres[] { { 906.0f, 734.0f }, { 988.0f, 734.0f }, { 1070.0f, 734.0f }, { 1257.0f, 729.0f },
                                         { 1459.0f, 729.0f }, { 1571.0f, 729.0f }, { 295.0f, 923.0f }, { 1475.0f, 923.0f } };
    // The index is clamped, so any control number picks one of the eight centres: -1 maps to glue
    // and 9 maps to high cut.
    return centres[juce::jlimit (0, 7, control)];
}

juce::String formatLevel (float dB)
{
    // Written as a negated comparison so that NaN also yields "-inf". So does exactly -99. For
    // example, 0.5 gives "+0.5"; zero gets no plus sign.
    if (! (dB > -99.0f))
        return "-inf";
    return (dB > 0.0f ? "+" : "") + juce::String (dB, 1);
}

void drawGainReductionMeter (juce::Graphics& g, juce::Rectangle<float> area, float dB)
{
    g.setColour (ink.withAlpha (0.1f));
    g.fillRoundedRectangle (area, 2.0f);
    drawGainReductionFill (g, area, dB);
}

void drawGainReductionFill (juce::Graphics& g, juce::Rectangle<float> area, float dB)
{
    // Zero, negative and NaN readings draw nothing.
    if (! (dB > 0.0f))
        return;
    // The fill grows up from the bottom in proportion to dB / 15, capped at full height. For
    // example, 7.5 dB fills half of a 122-unit bar, which is 61 units.
    const float h = area.getHeight() * std::min (dB / 15.0f, 1.0f);
    g.setColour (mint.withAlpha (0.84f));
    g.fillRoundedRectangle (area.withTop (area.getBottom() - h), 2.0f);
}

// Draws both layers in turn, for callers that paint a meter in one pass.
void drawMeter (juce::Graphics& g, const juce::String& label, const juce::String& valueText,
                juce::Rectangle<float> r, float leftLevel, float rightLevel, float uiScale)
{
    drawMeter (g, label, valueText, r, leftLevel, rightLevel, uiScale, Layer::backdrop);
    drawMeter (g, label, valueText, r, leftLevel, rightLevel, uiScale, Layer::live);
}

void drawMeter (juce::Graphics& g, const juce::String& label, const juce::String& valueText,
                juce::Rectangle<float> r, float leftLevel, float rightLevel, float uiScale, Layer layer)
{
    const bool backdrop = layer == Layer::backdrop;
    // The label strip is 42 units, or the whole area if that is shorter.
    const float hl = std::min (r.getHeight(), 42.0f);
    if (backdrop)
    {
        g.setColour (gold.withAlpha (0.28f));
        g.drawRoundedRectangle (r, 3.0f, 1.0f);
        ui::drawTrackedText (g, label, r.withHeight (hl), 12.0f, paper.withAlpha (0.82f), 0.18f, centred, uiScale);
    }

    // m is the height of the segment column and o its baseline. For the input meter (y 91, height
    // 482): m = 482 - 42 - 24 - 58 = 358 and o = 91 + 42 + 12 + 358 = 503. u is the centre between
    // the L and R columns: x + 28 + 36.
    const float m = std::max (std::max (r.getHeight() - hl - 24.0f, 0.0f) - 58.0f, 0.0f);
    const float o = r.getY() + hl + 12.0f + m;
    const float u = r.getX() + 28.0f + std::max (r.getWidth() - 56.0f, 0.0f) / 2.0f;

    for (int i = 0; i < 26; ++i)
    {
        // There are 26 segments from -60 dB in 2.64 dB steps, so the top one (i = 25) is +6 dB.
        // Segments above -3 dB are coral, above -12 dB gold, and mint below that.
        const float dB = -60.0f + 2.64f * (float) i;
        const auto colour = dB > -3.0f ? coral : (dB > -12.0f ? gold : mint);
        const float y = o - 3.0f - m * (float) i / 26.0f;
        // The unlit segments belong to the backdrop; a lit one is drawn over its unlit place.
        for (const auto& [x, level] : { std::pair<float, float> { u - 20.0f, leftLevel }, { u + 4.0f, rightLevel } })
        {
            // The backdrop paints every segment faintly. The live pass paints only the segments
            // the channel's level reaches, opaque, over the same rectangles.
            if (backdrop || level >= dB)
            {
                g.setColour (colour.withAlpha (backdrop ? 0.09f : 0.92f));
                g.fillRect (x, y, 16.0f, 2.0f);
            }
        }
    }

    if (backdrop)
    {
        ui::drawTrackedText (g, "L     R", { r.getX() + 28.0f, o + 6.0f, std::max (r.getWidth() - 56.0f, 0.0f), 20.0f }, 9.0f,
                             paper.withAlpha (0.6f), 0.12f, centred, uiScale);
        return;
    }
    ui::drawTrackedText (g, valueText, { r.getX(), r.getBottom() - 31.0f, r.getWidth(), 22.0f }, 10.0f,
                         paper.withAlpha (0.82f), 0.08f, centred, uiScale);
}

// No caches are passed, so the live layer redraws the panels as well as the stage.
void paintWindow (juce::Graphics& g, int width, int height, const DisplayState& state, const PaintReadings& readings)
{
    paintLayer (g, width, height, state, readings, Layer::backdrop);
    paintLayer (g, width, height, state, readings, Layer::live);
}

namespace
{
/** Which parts a pass draws: the panels (header, meters, lower panel), and the moving stage (the
    compass and the Learn column's live part). */
void paintParts (juce::Graphics& g, int width, int height, const DisplayState& state, const PaintReadings& readings,
                 Layer layer, PaintCaches* caches, bool panels, bool stage)
{
    // Returning early keeps both scale factors above zero.
    if (width <= 0 || height <= 0)
        return;
    // The x and y scales are independent, so a window off the design aspect ratio is stretched.
    // Text sizes use only the width-based uiScale.
    const float uiScale = (float) width / masterDesignWidth;
    const float yScale = (float) height / masterDesignHeight;
    // Restores the graphics state when this returns, undoing the canvas transform that paintPanels
    // adds.
    const juce::Graphics::ScopedSaveState saved (g);
    const PaintContext context { state, readings, uiScale, caches, g.getInternalContext().getPhysicalPixelScaleFactor(), yScale };
    const Painter painter { g, context, layer };

    // Every panel on the design canvas, in painting order; the compass only moves, so only the live
    // layer has it.
    const auto paintPanels = [&] (bool clipped) {
        g.addTransform (juce::AffineTransform::scale (uiScale, yScale));
        // A tick repaints the moving stage and only those other parts whose values changed: the
        // live parts outside the region being painted are not drawn at all.
        const auto shown = [&] (juce::Rectangle<float> area)
        { return panels && (! clipped || g.clipRegionIntersects (area.getSmallestIntegerContainer())); };
        if (shown ({ 0.0f, 0.0f, masterDesignWidth, 68.0f }))
            painter.header();
        if (shown ({ 26.0f, 89.0f, 132.0f, 486.0f }) || shown ({ 1522.0f, 89.0f, 132.0f, 486.0f }))
            painter.meters();
        if (stage && layer == Layer::live)
            drawCompass (g, { 320, 92, 1030, 520 }, context); // the compass area: see paintCompassUnderlay
        if (stage)
            drawLearnColumn (g, context, layer);
        if (shown ({ 0.0f, 613.0f, masterDesignWidth, 332.0f }))
        {
            painter.bandColumns();
            painter.compressor();
            painter.stereo();
            painter.maximizer();
            painter.cutsVeilsAndFooter();
        }
    };

    // Only the full live pass, which draws the stage, tests the clip. paintLivePanels passes stage
    // false and so draws every panel.
    if (layer == Layer::live)
    {
        paintPanels (stage);
        return;
    }

    // The backdrop in whole pixels, before the canvas scale: the same picture, without the scaled
    // rectangles' antialiased edges (the largest fills of the window).
    const auto row = [yScale] (float y) { return juce::roundToInt (y * yScale); };
    g.setColour (paper);
    g.fillRect (0, 0, width, row (67.0f));
    g.fillRect (0, row (614.0f), width, height - row (614.0f));
    g.setColour (navy);
    g.fillRect (0, row (68.0f), width, row (614.0f) - row (68.0f));
    g.setColour (paperLine);
    g.fillRect (0, row (67.0f), width, std::max (1, row (68.0f) - row (67.0f)));
    g.fillRect (0, row (613.0f), width, std::max (1, row (614.0f) - row (613.0f)));

    // The backdrop is never clipped, so every panel's backdrop half is drawn.
    paintPanels (false);
}
} // namespace

void paintLayer (juce::Graphics& g, int width, int height, const DisplayState& state,
                       const PaintReadings& readings, Layer layer, PaintCaches* caches)
{
    // When the caches report that the panels are already baked into the backdrop, the live pass
    // draws only the stage.
    const bool panelsHeld = layer == Layer::live && caches != nullptr && caches->panelsInBackdrop;
    paintParts (g, width, height, state, readings, layer, caches, ! panelsHeld, true);
}

void paintLivePanels (juce::Graphics& g, int width, int height, const DisplayState& state, const PaintReadings& readings)
{
    // Draws the panels' live halves with no stage and no caches.
    paintParts (g, width, height, state, readings, Layer::live, nullptr, true, false);
}

std::vector<float> livePanelKey (const DisplayState& s, const PaintReadings& in)
{
    // What the live header, meters and lower panel read (Painter), in the order they read it.
    std::vector<float> key { in.scoreAvailable ? 1.0f : 0.0f, (float) s.scorePercent, s.shownLoudness, s.shownOutputPeak,
                             s.inputPeak[0], s.inputPeak[1], s.outputPeak[0], s.outputPeak[1] };
    key.insert (key.end(), in.gainDb.begin(), in.gainDb.end());
    key.insert (key.end(), in.frequencyNorm.begin(), in.frequencyNorm.end());
    for (float x : { in.glue, in.speed, in.mix, s.compressorReduction, in.width, in.correlation, s.shownLift, s.shownCeiling,
                     s.limiterReduction, in.lowCutHz, in.highCutHz })
        key.push_back (x);
    for (bool on : in.bandManual)
        key.push_back (on ? 1.0f : 0.0f);
    for (bool on : in.controlManual)
        key.push_back (on ? 1.0f : 0.0f);
    for (bool on : { in.eqOn, in.compressorOn, in.stereoOn, in.maximizerOn })
        key.push_back (on ? 1.0f : 0.0f);
    return key;
}
} // namespace solmere::master
