/*
 * Draws the symbols of the editor's round mode buttons (learn, follow, hold) and its small icon
 * buttons, and can keep each drawing as coloured paths. paintSymbol is written once against a
 * Painter template. Given a juce::Graphics it draws directly; given a FillRecorder it turns every
 * fill and stroke into a path stored with its colour. paintSymbolButton draws straight to the
 * context. SymbolButtonPicture::paint records through FillRecorder only when the bounds, pixel
 * scale or look differ from the last recording, and otherwise refills the stored paths.
 */
#include "master/editor/SymbolPainting.h"

#include "core/ui/EditorPalette.h"

#include <cmath>
#include <vector>

using namespace solmere::palette;

namespace solmere::master
{
namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;

/** Takes the calls the icons make of a graphics context and keeps, instead of filling, each path
    the context would fill (the same path Graphics makes for each call, strokes stroked as it
    strokes them) with its colour: filled later, they draw the same pixels. */
class FillRecorder
{
public:
    // The accuracy is passed to createStrokedPath as its extra accuracy. It is set from the
    // physical pixel scale so that recorded strokes are flattened as finely as the device draws
    // them.
    explicit FillRecorder (float strokeAccuracy) : accuracy (strokeAccuracy) {}

    void setColour (juce::Colour c) { colour = c; }
    // Each fill takes whichever colour was set last, as Graphics' current colour would.
    void fillPath (const juce::Path& path) { fills.push_back ({ colour, path }); }
    void strokePath (const juce::Path& path, const juce::PathStrokeType& type)
    {
        juce::Path stroke;
        type.createStrokedPath (stroke, path, {}, accuracy);
        fillPath (stroke);
    }
    void fillEllipse (juce::Rectangle<float> area)
    {
        juce::Path p;
        p.addEllipse (area);
        fillPath (p);
    }
    void drawEllipse (juce::Rectangle<float> area, float thickness)
    {
        juce::Path p;
        // A circle becomes a ring between two concentric ellipses, filled even-odd so the inner
        // one cuts a hole whatever direction each was added in. For example, a 20-wide area with
        // thickness 2 fills the band between radius 9 and 11.
        if (area.getWidth() == area.getHeight())
        {
            p.addEllipse (area.expanded (thickness * 0.5f));
            p.addEllipse (area.reduced (thickness * 0.5f));
            p.setUsingNonZeroWinding (false);
            fillPath (p);
        }
        else
        {
            p.addEllipse (area);
            strokePath (p, juce::PathStrokeType (thickness));
        }
    }
    void drawLine (juce::Line<float> line, float thickness)
    {
        juce::Path p;
        // The segment is built as a rectangle of the given thickness along the line, so it can be
        // filled like any other shape.
        p.addLineSegment (line, thickness);
        fillPath (p);
    }
    void drawLine (float x1, float y1, float x2, float y2, float thickness) { drawLine ({ x1, y1, x2, y2 }, thickness); }
    void fillRoundedRectangle (juce::Rectangle<float> r, float corner)
    {
        juce::Path p;
        p.addRoundedRectangle (r, corner);
        fillPath (p);
    }
    void drawRoundedRectangle (juce::Rectangle<float> r, float corner, float thickness)
    {
        juce::Path p;
        p.addRoundedRectangle (r, corner);
        strokePath (p, juce::PathStrokeType (thickness));
    }

    // Kept public so that paint can move the recorded paths out once recording is done.
    std::vector<SymbolButtonPicture::Fill> fills;

private:
    float accuracy;
    juce::Colour colour;
};

// Curved joints and rounded ends, used by the undo arrow and the follow curves.
juce::PathStrokeType roundStroke (float width)
{
    return { width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}

template <typename Painter>
void drawUndo (Painter& g, juce::Point<float> c, float d)
{
    // The familiar turn-back arrow: an open three-quarter circle whose left end carries a filled
    // head pointing back, anticlockwise; it reads at 20 px where a spiral did not.
    const float radius = 0.25f * d;
    // The arc sweeps 4.1 radians clockwise from lower left, past the top, to lower right, which
    // leaves a gap at the bottom.
    const float start = -1.9f, end = 2.2f; // radians clockwise from 12 o'clock
    juce::Path arc;
    arc.addCentredArc (c.x, c.y + 0.03f * d, radius, radius, 0.0f, start, end, true);
    // The stroke is never thinner than 1.6, and it grows with the icon at 0.075 d.
    g.strokePath (arc, roundStroke (juce::jmax (1.6f, 0.075f * d)));

    // The arc's start point, using the same angle convention as addCentredArc (x by sine, y by
    // minus cosine), with the same 0.03 d drop as the arc's centre.
    const juce::Point<float> tip { c.x + radius * std::sin (start), c.y + 0.03f * d - radius * std::cos (start) };
    // Anticlockwise along the circle at the start: the way back.
    const juce::Point<float> back { -std::cos (start), -std::sin (start) };
    // The perpendicular to back; the head's base spans ±0.62 head across the tip, giving a
    // triangle pointing along back.
    const juce::Point<float> side { -back.y, back.x };
    const float head = 0.17f * d;
    juce::Path arrow;
    arrow.startNewSubPath (tip + back * head);
    arrow.lineTo (tip + side * (0.62f * head));
    arrow.lineTo (tip - side * (0.62f * head));
    arrow.closeSubPath();
    g.fillPath (arrow);
}

template <typename Painter>
void drawSettings (Painter& g, juce::Point<float> c, float d)
{
    // A ring of radius 0.27 d around a 4-unit dot, with eight spokes 45° apart that run from the
    // ring out to 0.39 d.
    g.drawEllipse (juce::Rectangle<float> (0.54f * d, 0.54f * d).withCentre (c), 2.0f);
    g.fillEllipse (juce::Rectangle<float> (4.0f, 4.0f).withCentre (c));
    for (int k = 0; k < 8; ++k)
    {
        const float angle = (float) k * twoPi / 8.0f;
        g.drawLine ({ c.getPointOnCircumference (0.27f * d, angle), c.getPointOnCircumference (0.39f * d, angle) }, 2.0f);
    }
}

template <typename Painter>
void drawLearn (Painter& g, juce::Point<float> c, float d)
{
    g.fillEllipse (juce::Rectangle<float> (0.08f * d, 0.08f * d).withCentre (c));
    // Each row holds a half-width, a half-height and a stroke thickness: the three ellipses widen
    // outwards and thin from 1.55 to 1.15.
    const float sizes[3][3] = { { 0.15f, 0.075f, 1.55f }, { 0.225f, 0.115f, 1.35f }, { 0.3f, 0.155f, 1.15f } };
    for (const auto& s : sizes)
        g.drawEllipse (juce::Rectangle<float> (2.0f * s[0] * d, 2.0f * s[1] * d).withCentre (c), s[2]);
    // Two short vertical ticks at ±0.31 d, just beyond the outer ellipse's 0.3 d half-width.
    for (float side : { -1.0f, 1.0f })
        g.drawLine (c.x + side * 0.31f * d, c.y - 0.06f * d, c.x + side * 0.31f * d, c.y + 0.06f * d, 1.25f);
}

template <typename Painter>
void drawFollow (Painter& g, juce::Point<float> c, float d)
{
    // Two mirrored S-curves; each cubic's midpoint, (P0 + 3P1 + 3P2 + P3) / 8, works out to c, so
    // both cross at the dot.
    for (float flip : { 1.0f, -1.0f })
    {
        juce::Path curve;
        curve.startNewSubPath (c.x - 0.3f * d, c.y - flip * 0.13f * d);
        curve.cubicTo (c.x - 0.1f * d, c.y + flip * 0.18f * d, c.x + 0.1f * d, c.y - flip * 0.18f * d, c.x + 0.3f * d, c.y + flip * 0.13f * d);
        g.strokePath (curve, roundStroke (1.65f));
    }
    g.fillEllipse (juce::Rectangle<float> (0.07f * d, 0.07f * d).withCentre (c));
}

template <typename Painter>
void drawHold (Painter& g, juce::Point<float> c, float d)
{
    // A rounded upright bar raised by 0.04 d, crossed at its middle and standing in a flat ellipse
    // near its bottom.
    const auto bar = juce::Rectangle<float> (0.17f * d, 0.48f * d).withCentre (c.translated (0.0f, -0.04f * d));
    g.drawRoundedRectangle (bar, 0.08f * d, 1.55f);
    g.drawLine (bar.getX() - 0.06f * d, bar.getCentreY(), bar.getRight() + 0.06f * d, bar.getCentreY(), 1.25f);
    g.drawEllipse (juce::Rectangle<float> (0.56f * d, 0.28f * d).withCentre ({ c.x, bar.getBottom() - 0.04f * d }), 1.15f);
}

template <typename Painter>
void drawLock (Painter& g, juce::Point<float> c, float d, bool locked)
{
    // The body sits 0.09 d below centre, filled when locked and only outlined when open.
    const auto body = juce::Rectangle<float> (0.4f * d, 0.3f * d).withCentre (c.translated (0.0f, 0.09f * d));
    const float line = juce::jmax (1.3f, 0.055f * d);
    if (locked)
        g.fillRoundedRectangle (body, 0.05f * d);
    else
        g.drawRoundedRectangle (body, 0.05f * d, line);

    // The shackle: seated in the body when locked, lifted and swung open when not.
    const float lift = locked ? 0.0f : 0.08f * d;
    // top is the shackle's highest edge and w its width, so the arc's centre lies w / 2 below top.
    const float w = 0.24f * d, top = body.getY() - 0.2f * d - lift;
    juce::Path shackle;
    // When open, the left leg starts a quarter of the lift above the body and the right leg stops
    // at top + w, so the shackle no longer meets the body on the right.
    shackle.startNewSubPath (body.getCentreX() - w / 2.0f, body.getY() - (locked ? 0.0f : lift * 0.25f));
    shackle.lineTo (body.getCentreX() - w / 2.0f, top + w / 2.0f);
    // Runs from −quarter to +quarter turn, which is the upper half-circle from 9 to 3 o'clock,
    // joined to the left leg's end.
    shackle.addCentredArc (body.getCentreX(), top + w / 2.0f, w / 2.0f, w / 2.0f, 0.0f, -twoPi / 4.0f, twoPi / 4.0f);
    shackle.lineTo (body.getCentreX() + w / 2.0f, locked ? body.getY() : top + w);
    g.strokePath (shackle, juce::PathStrokeType (line));
}
} // namespace

namespace
{
template <typename Painter>
void paintSymbol (Painter& g, juce::Rectangle<float> bounds, const SymbolButtonLook& look)
{
    // The symbol fits the largest square inside a 2-unit inset. Bounds too small for that square
    // draw nothing.
    const auto area = bounds.reduced (2.0f);
    const float d = std::min (area.getWidth(), area.getHeight());
    if (d <= 0.0f)
        return;
    const auto c = area.getCentre();
    // A value with no matching case draws only the circle or focus outline, through the default
    // branch.
    const auto symbol = (ButtonSymbol) look.symbol;
    const bool mode = symbol == ButtonSymbol::learn || symbol == ButtonSymbol::follow || symbol == ButtonSymbol::hold;

    if (mode)
    {
        const auto circle = juce::Rectangle<float> (d, d).withCentre (c);
        const auto colour = look.on ? mint : paper;
        g.setColour (colour.withAlpha (look.on ? 0.28f : 0.06f));
        g.fillEllipse (circle);
        g.setColour (colour.withAlpha (look.mouseOver ? 0.95f : 0.58f));
        g.drawEllipse (circle, look.on ? 2.0f : 1.0f);
        // The focus ring is drawn in paper, one unit inside the border.
        if (look.showFocusRing)
        {
            g.setColour (paper);
            g.drawEllipse (circle.reduced (1.0f), 2.0f);
        }
    }
    else if (look.keyboardFocus)
    {
        g.setColour (ink);
        g.drawRoundedRectangle (bounds.reduced (1.0f), 5.0f, 2.0f);
    }

    // A pressed button dims its symbol to 0.55 alpha.
    const float alpha = look.pressed ? 0.55f : 0.92f;
    g.setColour ((mode ? gold : ink).withAlpha (alpha));
    switch (symbol)
    {
        case ButtonSymbol::undo: drawUndo (g, c, d); break;
        case ButtonSymbol::settings: drawSettings (g, c, d); break;
        case ButtonSymbol::learn: drawLearn (g, c, d); break;
        case ButtonSymbol::follow: drawFollow (g, c, d); break;
        case ButtonSymbol::hold: drawHold (g, c, d); break;
        case ButtonSymbol::sectionLock:
            // Unlocked stays quieter than locked, yet above 3:1 against the paper.
            g.setColour (look.on ? orange.withAlpha (look.pressed ? 0.72f : 0.96f) : ink.withAlpha (look.mouseOver ? 0.82f : 0.64f));
            drawLock (g, c, d, look.on);
            break;
        default: break;
    }
}
} // namespace

void paintSymbolButton (juce::Graphics& g, juce::Rectangle<float> bounds, const SymbolButtonLook& look)
{
    paintSymbol (g, bounds, look);
}

void SymbolButtonPicture::paint (juce::Graphics& g, juce::Rectangle<float> bounds, const SymbolButtonLook& look)
{
    // The physical pixel scale sets the stroke accuracy and is part of the key, so moving to a
    // display of another density records the paths again.
    const float accuracy = g.getInternalContext().getPhysicalPixelScaleFactor();
    // Eleven values hold everything the drawing depends on, with the booleans stored as 0 or 1;
    // any difference from shownKey records the paths again.
    const std::array<float, 11> key { bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(), accuracy, (float) look.symbol,
                                      look.on ? 1.0f : 0.0f, look.mouseOver ? 1.0f : 0.0f, look.pressed ? 1.0f : 0.0f,
                                      look.showFocusRing ? 1.0f : 0.0f, look.keyboardFocus ? 1.0f : 0.0f };
    // recorded is false until the first paint, so the first call always records; recordings counts
    // every recording.
    if (! recorded || key != shownKey)
    {
        FillRecorder recorder (accuracy);
        paintSymbol (recorder, bounds, look);
        fills = std::move (recorder.fills);
        shownKey = key;
        recorded = true;
        ++recordings;
    }
    // The paths are filled in recorded order, so later shapes cover earlier ones just as they did
    // when drawn directly.
    for (const auto& fill : fills)
    {
        g.setColour (fill.colour);
        g.fillPath (fill.path);
    }
}
} // namespace solmere::master
