// The dark stage: the input and output meters, the ripple loops inside the flower and the three
// mode buttons.
#include "eq/editor/Painting.h"

#include "core/ui/EditorFont.h"
#include "core/ui/EditorPalette.h"
#include "core/ui/TrackedText.h"

#include <array>
#include <algorithm>
#include <cmath>

namespace solmere::eq
{
namespace
{
// Each meter column is drawn as this many evenly spaced segments from the bottom of the scale to
// the top.
constexpr int meterSegments = 38;
// The scale runs from +6 dB at the top to -60 dB at the bottom, a 66 dB span. Each mark becomes a
// labelled grid line.
constexpr float meterMarks[] { 6.0f, 0.0f, -6.0f, -12.0f, -18.0f, -24.0f, -30.0f, -40.0f, -60.0f };

// Draws either the static frame (background, scale, troughs, labels) or, for the live layer, only
// the lit segments. Both layers derive t, h and columnX the same way, so live segments line up
// with the frame's marks and troughs.
void paintMeter (juce::Graphics& g, const juce::String& label, juce::Rectangle<float> rect, const std::array<float, 2>& levels,
                 Layer layer)
{
    const float x = rect.getX(), y = rect.getY();
    const float t = y + 28.0f;
    // The clamps keep h at zero or above, and together they amount to max(height - 82, 0): a 300
    // px tall rect gives 218 px of scale.
    const float h = std::max (std::max (std::max (rect.getHeight() - 32.0f, 0.0f) - 38.0f, 0.0f) - 12.0f, 0.0f);
    // Left and right columns sit 17 px apart, each trough 13 px wide.
    const float columnX[] { x + 55.0f, x + 72.0f };
    if (layer == Layer::live)
    {
        for (size_t ch = 0; ch < 2; ++ch)
        {
            const float level = levels[ch];
            // Written as a negated comparison so a NaN level, for which every comparison is false,
            // is skipped too.
            if (! (level >= -60.0f))
                continue; // below the scale (or not a number): nothing lit
            // The level's y on the scale, with anything above +6 dB pinned to the top. Example:
            // -27 dB gives (33 / 66) = 0.5, so the position is t + 0.5h.
            const float position = t + h * (1.0f - (std::min (level, 6.0f) + 60.0f) / 66.0f);
            for (int j = 0; j < meterSegments; ++j)
            {
                const float share = (float) j / (float) (meterSegments - 1);
                // Segments run from the bottom (share 0, at t + h) to the top (share 1, at t).
                const float sy = t + h - share * h;
                // Going upward, the first segment above the level's y ends the column, so only
                // segments at or below the level light.
                if (position > sy)
                    break;
                // The top 24% of the scale is orange, the part above 55% is gold, and the rest is
                // mint. Alpha rises with height from 0.46 to 0.82.
                const auto colour = share > 0.76f ? palette::orange : (share > 0.55f ? palette::gold : palette::mint);
                g.setColour (colour.withAlpha (0.46f + 0.36f * share));
                // A 9 px bar inset 2 px into the 13 px trough, drawn just above sy.
                g.fillRect (columnX[ch] + 2.0f, sy - 2.0f, 9.0f, 1.2f);
            }
        }
        return;
    }

    g.setColour (palette::navyDeep.withAlpha (0.42f));
    g.fillRoundedRectangle (rect, 3.0f);
    g.setColour (palette::gold.withAlpha (0.24f));
    g.drawRoundedRectangle (rect, 3.0f, 0.78f);

    // The same mapping as the live position: +6 dB maps to t, -60 dB to t + h. Only the bottom end
    // is clamped.
    const auto levelY = [t, h] (float dB) { return t + (6.0f - std::max (dB, -60.0f)) * h / 66.0f; };

    g.setFont (ui::editorFont (9.5f));
    for (float mark : meterMarks)
    {
        const float my = levelY (mark);
        g.setColour (palette::paper.withAlpha (0.52f));
        // Positive marks get a "+"; 0 gets no sign, and negative marks carry their own minus.
        g.drawText ((mark > 0.0f ? "+" : "") + juce::String ((int) mark), juce::Rectangle<float> (x + 7.0f, my - 7.0f, 34.0f, 14.0f),
                    juce::Justification::centredRight, false);
        g.setColour (palette::gold.withAlpha (0.16f));
        g.drawLine (x + 47.0f, my, rect.getRight() - 8.0f, my, 0.45f);
    }

    for (float cx : columnX)
    {
        g.setColour (palette::paper.withAlpha (0.1f));
        g.fillRoundedRectangle (cx, t, 13.0f, h, 1.5f);
    }

    g.setFont (ui::editorFont (8.0f));
    g.setColour (palette::paper.withAlpha (0.58f));
    g.drawText ("L", juce::Rectangle<float> (columnX[0], t + h + 2.0f, 13.0f, 12.0f), juce::Justification::centred, false);
    g.drawText ("R", juce::Rectangle<float> (columnX[1], t + h + 2.0f, 13.0f, 12.0f), juce::Justification::centred, false);

    g.setFont (ui::editorFont (12.0f));
    g.setColour (palette::paper.withAlpha (0.82f));
    // The caption is centred in a 112 px band at the bottom of the meter.
    ui::drawSpacedText (g, label, { x, y + rect.getHeight() - 25.0f, 112.0f, 18.0f }, juce::Justification::centred, 1.8f);
}
} // namespace

void paintMeters (juce::Graphics& g, const PaintFrame& f, Layer layer)
{
    // Each meter draws its own stereo peak pair from the display readings.
    paintMeter (g, "INPUT", f.layout.inputMeterBounds(), f.display.inputPeak, layer);
    paintMeter (g, "OUTPUT", f.layout.outputMeterBounds(), f.display.outputPeak, layer);
}

// Radius of loop k at angle theta. A base ring r0 grows with k, and a sum S perturbs it: band b
// drives harmonic b + 2 with weight (amount - 0.5) / (b + 2), so a band at 0.5 adds nothing.
// Activity scales S and adds a wobble of 4 to 6 lobes, chosen by k % 3.
double rippleLoopRadius (const std::array<float, 7>& amounts, double activity, double V, int k, double theta, double R)
{
    // Each band drifts at its own rate, so the harmonics slide against one another as V advances.
    static constexpr double rates[] { 0.92, 1.02, 1.12, 1.22, 1.32, 1.42, 1.52 };
    double S = 0.0;
    for (size_t b = 0; b < 7; ++b)
    {
        const double shape = (double) juce::jlimit (0.0f, 1.0f, amounts[b]) - 0.5;
        const double phase = V * rates[b] + 0.83 * (double) b;
        S += shape * std::sin ((double) (b + 2) * theta + phase) / (double) (b + 2);
    }
    const double s = k / 4.0;
    // With k = 0 the ring sits at 0.115R; with k = 4 it sits at 0.59R, close to the 0.62R clip
    // radius.
    const double r0 = (0.115 + 0.475 * s) * R;
    // |S| is at most 0.5 times the sum of 1/2 through 1/8, about 0.86. At activity 1 the
    // deflection therefore reaches about 0.038 * 0.86 + 0.0065, roughly 0.039R, so loop 4 can pass
    // 0.62R.
    return r0 + R * ((0.012 + 0.026 * activity) * S + 0.0065 * activity * std::sin (3.1 * s + (4 + k % 3) * theta - 1.35 * V));
}

void paintRippleLoops (juce::Graphics& g, const PaintFrame& f)
{
    const auto c = f.layout.flowerCentre();
    const double R = f.layout.flowerRadius();
    const double activity = f.display.activity;
    // The animation phase advances at 0.18 per unit of time at activity 0 and 0.66 at activity 1.
    const double V = (0.48 * activity + 0.18) * f.animationTime();

    constexpr int points = 112;
    std::array<juce::Path, 5> loops;
    double reach = 0.0;
    for (int k = 0; k < 5; ++k)
    {
        auto& loop = loops[(size_t) k];
        // j runs to points inclusive, so the last point lands at theta = 2π on top of the first
        // before the path is closed.
        for (int j = 0; j <= points; ++j)
        {
            const double theta = juce::MathConstants<double>::twoPi * j / points;
            const double r = rippleLoopRadius (f.display.shownBandAmount, activity, V, k, theta, R);
            // The largest radius across all five loops decides whether the clip below is needed.
            reach = std::max (reach, std::abs (r));
            const juce::Point<float> p { c.x + (float) (r * std::cos (theta)), c.y + (float) (r * std::sin (theta)) };
            if (j == 0)
                loop.startNewSubPath (p);
            else
                loop.lineTo (p);
        }
        loop.closeSubPath();
    }

    // Restores the clip region when the function returns.
    juce::Graphics::ScopedSaveState saved (g);
    const float thickness = (float) (0.48 + 0.48 * activity);
    // The loops stay inside the circle they are clipped to unless the bands bulge them far out.
    // While every stroke keeps two pixels clear of its edge, the clip covers them fully and changes
    // no pixel: it is left out, and the strokes meet no edge table.
    const auto clipRadius = (float) (0.62 * R);
    // Example with R = 200: clipRadius is 124, and a calm loop 4 reaches about 118, so 118 + 0.48
    // + 2 is under 124 and no clip is set.
    if (reach + 0.5 * (double) thickness + 2.0 >= (double) clipRadius)
    {
        juce::Path circle;
        circle.addEllipse (c.x - clipRadius, c.y - clipRadius, 2.0f * clipRadius, 2.0f * clipRadius);
        g.reduceClipRegion (circle);
    }

    for (int k = 0; k < 5; ++k)
    {
        const double s = k / 4.0;
        // Colour shifts from mint toward gold, up to 58% at the outermost loop, at a faint alpha
        // that grows with activity.
        g.setColour (palette::mint.interpolatedWith (palette::gold, (float) (0.58 * s)).withAlpha ((float) (0.032 + 0.05 * activity)));
        g.strokePath (loops[(size_t) k], juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
    }
}

namespace
{
// A dot with three ellipses, each twice as wide as tall, their strokes thinning outward. f is the
// button width, so the symbol scales with it.
void paintLearnSymbol (juce::Graphics& g, juce::Point<float> c, float f)
{
    const float dot = 0.08f * f;
    g.fillEllipse (c.x - dot / 2.0f, c.y - dot / 2.0f, dot, dot);
    const float sizes[][3] { { 0.15f, 0.075f, 1.45f }, { 0.225f, 0.115f, 1.27f }, { 0.3f, 0.155f, 1.09f } };
    for (const auto& e : sizes)
        g.drawEllipse (c.x - e[0] * f, c.y - e[1] * f, 2.0f * e[0] * f, 2.0f * e[1] * f, e[2]);
}

void paintFollowSymbol (juce::Graphics& g, juce::Point<float> c, float f)
{
    const juce::PathStrokeType stroke (1.55f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    // The mirror flips every vertical offset, giving two S-curves that cross at the centre.
    for (float mirror : { 1.0f, -1.0f })
    {
        juce::Path wave;
        wave.startNewSubPath (c.x - 0.3f * f, c.y - mirror * 0.13f * f);
        wave.cubicTo (c.x - 0.1f * f, c.y + mirror * 0.18f * f, c.x + 0.1f * f, c.y - mirror * 0.18f * f,
                      c.x + 0.3f * f, c.y + mirror * 0.13f * f);
        g.strokePath (wave, stroke);
    }
    const float dot = 0.07f * f;
    g.fillEllipse (c.x - dot / 2.0f, c.y - dot / 2.0f, dot, dot);
}

// An upright rounded bar with a crossbar, ringed by a flat ellipse.
void paintHoldSymbol (juce::Graphics& g, juce::Point<float> c, float f)
{
    const float w = 0.17f * f, h = 0.48f * f;
    g.drawRoundedRectangle (c.x - w / 2.0f, c.y - h / 2.0f, w, h, 0.08f * f, 1.55f);
    g.drawLine (c.x - w / 2.0f, c.y, c.x + w / 2.0f, c.y, 1.25f);
    g.drawEllipse (c.x - 0.28f * f, c.y - 0.14f * f, 0.56f * f, 0.28f * f, 1.15f);
}
} // namespace

void paintModeButtons (juce::Graphics& g, const PaintFrame& f)
{
    const auto& r = f.readings;
    const bool following = r.correctEnabled && r.follow;
    // The three active conditions exclude one another, so at most one button is lit, and none is
    // lit while correction is off.
    const struct { int symbol; bool active; const char* caption; } buttons[] {
        { followSymbol, following && ! r.held, "FOLLOW" },
        { learnSymbol, r.correctEnabled && ! r.follow, "LEARN" },
        { holdSymbol, following && r.held, "HOLD" },
    };
    for (const auto& b : buttons)
    {
        const auto square = f.layout.symbolButtonBounds (b.symbol);
        const float size = square.getWidth();
        const auto colour = b.active ? palette::mint : palette::paper;
        // Under the pointer a button brightens, so it reads as something to press.
        const bool hovered = f.hoveredSymbol == b.symbol;
        // Hover adds 0.1 alpha to the fill, whether the button is active or not.
        g.setColour (colour.withAlpha ((b.active ? 0.25f : 0.045f) + (hovered ? 0.1f : 0.0f)));
        g.fillEllipse (square);
        g.setColour (colour.withAlpha (b.active ? 0.92f : 0.52f));
        g.drawEllipse (square, b.active ? 1.8f : 1.0f);

        // Every symbol is drawn in gold; the symbol painters draw with this current colour.
        g.setColour (palette::gold.withAlpha (0.94f));
        const auto centre = square.getCentre();
        // Any symbol other than learn or follow is drawn as hold.
        if (b.symbol == learnSymbol)
            paintLearnSymbol (g, centre, size);
        else if (b.symbol == followSymbol)
            paintFollowSymbol (g, centre, size);
        else
            paintHoldSymbol (g, centre, size);

        g.setFont (ui::editorFont (9.0f));
        g.setColour (palette::paper.withAlpha (0.72f));
        ui::drawSpacedText (g, b.caption, f.layout.symbolCaptionBounds (b.symbol), juce::Justification::centred, 1.4f);
    }
}
} // namespace solmere::eq
