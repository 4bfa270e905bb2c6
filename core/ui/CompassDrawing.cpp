/*
 * Builds and draws the compass: coloured zone arcs round the centre, a badge of twelve petals with
 * moving current trails behind a lozenge holding a word, and faint quiet petals and breathing
 * rings. Lengths are given in compass units, where a radius is 195 units, or in the petals' own
 * space, where a tip reaches about 200, and are scaled to the drawn radius. The petal shapes are
 * built once and sampled into points, so a current can be placed a fraction of the way round them.
 * CompassOutlines keeps the stroked arc and petal outlines for one centre, radius and accuracy,
 * and rebuilds them only when one of these changes. The overloads taking CompassStillParts pack
 * every input that alters a picture into a key and pass it, with a bounding box and a drawing
 * callback, to a still layer.
 */
#include "core/ui/CompassDrawing.h"

#include "core/ui/EditorFont.h"
#include "core/ui/Visuals.h"

#include <algorithm>
#include <cmath>

namespace solmere::visuals
{
namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;
// Twelve, matching the std::array sizes the petals are kept in.
constexpr int numPetals = 12;

juce::Point<float> onCircle (float angle) noexcept
{
    return { std::cos (angle), std::sin (angle) };
}

juce::Point<float> normalTo (float angle) noexcept
{
    // The unit vector a quarter turn ahead of onCircle (angle), which gives a petal its width.
    return { -std::sin (angle), std::cos (angle) };
}

float roundToHundredth (float value) noexcept
{
    // For example, 12.3456 becomes 12.35, and a value like -4e-8 from the cosine of a quarter turn
    // becomes zero.
    return std::round (value * 100.0f) / 100.0f;
}

juce::Point<float> roundToHundredth (juce::Point<float> p) noexcept
{
    return { roundToHundredth (p.x), roundToHundredth (p.y) };
}

Petal makePetal (int index)
{
    constexpr float reach = 199.916f;
    constexpr float inner = 43.46f;
    constexpr float width = 60.844f;

    // Petal 3: angle π/2 and d about (0, 1), so the tip rounds to (0, 199.92). The path runs from
    // the origin to the tip on one side of d and back on the other, with control points 60.844
    // sideways at 43.46 out, and 0.3 of that width near the tip.
    const float angle = (float) index * twoPi / (float) numPetals;
    const auto d = onCircle (angle);
    const auto n = normalTo (angle);

    Petal petal;
    const auto tip = roundToHundredth (d * reach);
    petal.path.startNewSubPath (0.0f, 0.0f);
    petal.path.cubicTo (roundToHundredth (d * inner + n * width), roundToHundredth (d * reach + n * (0.3f * width)), tip);
    petal.path.cubicTo (roundToHundredth (d * reach - n * (0.3f * width)), roundToHundredth (d * inner - n * width), { 0.0f, 0.0f });

    constexpr float tolerance = 0.08f;
    // Measured with the same tolerance as the sampling, so the samples fall at even distances. The
    // first and last samples both land on the origin, where the path starts and ends.
    const float length = petal.path.getLength ({}, tolerance);
    for (int j = 0; j < Petal::numSamples; ++j)
        petal.points[(size_t) j] = petal.path.getPointAlongPath (length * (float) j / (float) (Petal::numSamples - 1), {}, tolerance);

    return petal;
}

// A point a fraction q of the way round the petal (wrapping at 1), between its sampled points.
juce::Point<float> alongPetal (const Petal& petal, double q) noexcept
{
    // q is reduced to its fractional part, so 1.25 and -0.75 both give 0.25. x is then split into
    // a sample index and a fraction for linear interpolation, and the clamp keeps index + 1 inside
    // the array.
    const double x = (double) (Petal::numSamples - 1) * (q - std::floor (q));
    const int index = std::clamp ((int) std::floor (x), 0, Petal::numSamples - 2);
    const auto t = (float) (x - (double) index);
    const auto a = petal.points[(size_t) index];
    const auto b = petal.points[(size_t) index + 1];
    return a + (b - a) * t;
}

float badgeUnit (float radius) noexcept
{
    // One badge unit per 210 of radius, held between 0.7 and 1.5: radius 105 gives 0.7, and 420
    // gives 1.5.
    return juce::jlimit (0.7f, 1.5f, radius / 210.0f);
}

juce::Font readoutFont (float radius, float uiScale)
{
    // A scale of zero or less (a window not yet laid out) sets no minimum.
    const float smallest = uiScale > 0.0f && std::isfinite (uiScale) ? 9.5f / uiScale : 0.0f;
    // For example, radius 150 gives 10 × 0.714 ≈ 7.1. That is raised to 9.5 at a ui scale of 1 and
    // to 19 at 0.5, keeping size × uiScale at least 9.5.
    return solmere::ui::editorFont (std::max (smallest, 10.0f * badgeUnit (radius))).withExtraKerningFactor (0.14f);
}

// The word sets the badge's width.
float readoutDiameter (const juce::Font& font, float radius, const juce::String& text)
{
    const float u = badgeUnit (radius);
    // At u = 1, a word 40 wide gives max (64, 76) = 76, and one 70 wide gives 94.
    return std::max (24.0f * u + font.getStringWidthFloat (text), 76.0f * u);
}

juce::Rectangle<float> around (juce::Point<float> centre, float halfSide) noexcept
{
    return juce::Rectangle<float> (2.0f * halfSide, 2.0f * halfSide).withCentre (centre);
}

float arcAngle (size_t position) noexcept
{
    // Position 0 sits at the top (−π/2), and later positions follow at equal steps of a full turn
    // over numBands; with y pointing down, they run clockwise on screen.
    return (float) position * twoPi / (float) numBands - juce::MathConstants<float>::halfPi;
}

juce::PathStrokeType arcStroke (float radius)
{
    // 3.4 compass units wide.
    return { 3.4f * radius / 195.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}

// The arc at position k at rest: 112 segments along the circle at 0.885 radius.
juce::Path arcAtRest (juce::Point<float> centre, float radius, size_t position)
{
    constexpr float halfSpan = 0.38327432f;
    constexpr int segments = 112;
    // The arc spans twice halfSpan radians around its angle, drawn as 113 points.
    const float angle = arcAngle (position), arcRadius = 0.885f * radius;

    juce::Path arc;
    for (int j = 0; j <= segments; ++j)
    {
        const float theta = angle - halfSpan + 2.0f * halfSpan * (float) j / (float) segments;
        const auto p = centre + onCircle (theta) * arcRadius;
        if (j == 0)
            arc.startNewSubPath (p);
        else
            arc.lineTo (p);
    }
    return arc;
}

// Where a shift (x radial, outwards positive; y tangential; both in compass units of radius / 195)
// moves the arc at this position.
juce::AffineTransform arcShift (size_t position, float radius, double shiftX, double shiftY)
{
    const float scale = radius / 195.0f;
    const double c = std::cos ((double) arcAngle (position));
    const double s = std::sin ((double) arcAngle (position));
    // The shift is rotated from the arc's radial and tangential axes into screen axes, then
    // scaled. At position 0 (cos 0, sin −1), shiftX 10 at radius 195 moves the arc 10 px up, which
    // is outwards at the top.
    return juce::AffineTransform::translation (scale * (float) (shiftX * c - shiftY * s), scale * (float) (shiftX * s + shiftY * c));
}

// The arc at position k round the compass: at rest, its wake and its current shift, each the
// arc's stroked outline moved (stroked here when no outlines are given).
void drawZoneArc (juce::Graphics& g, juce::Point<float> centre, float radius, const WakeCaptureMotion& motion, size_t k,
                  const CompassOutlines* outlines, bool atRest = true)
{
    juce::Path stroked;
    if (outlines == nullptr)
        arcStroke (radius).createStrokedPath (stroked, arcAtRest (centre, radius, k), {}, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto& outline = outlines != nullptr ? outlines->arc (k) : stroked;
    // Position k decides where the arc sits; orbitOrder[k] picks the band whose colour and motion
    // it shows.
    const auto band = (size_t) orbitOrder[k];
    const auto colour = zoneColours[band];
    const auto& arc = motion.output[band];

    // Drawn back to front: the faint arc at rest, the wake when visible, then the arc at its
    // current shift on top.
    if (atRest)
    {
        g.setColour (colour.withAlpha (0.08f));
        g.fillPath (outline);
    }

    if (arc.wakeAlpha > 0.001f)
    {
        g.setColour (colour.withAlpha (arc.wakeAlpha));
        g.fillPath (outline, arcShift (k, radius, arc.wakeX, arc.wakeY));
    }

    g.setColour (colour.withAlpha (0.88f));
    g.fillPath (outline, arcShift (k, radius, arc.shiftX, arc.shiftY));
}

// The badge's petals: 0.77 radius long, centred on the compass.
juce::AffineTransform readoutToScreen (juce::Point<float> centre, float radius)
{
    // The petal tips reach 199.916 in their own space, so scaling by 0.77 radius / 199.92 puts
    // them at 0.77 radius; at radius 200 that is 154 px from the centre.
    return juce::AffineTransform::scale (0.77f * radius / 199.92f).translated (centre);
}

juce::PathStrokeType readoutOutlineStroke (float radius)
{
    // The transform moves the path but not the stroke's thickness, so the width of 1.25 petal
    // units is scaled here by the same factor.
    return { 1.25f * 0.77f * radius / 199.92f, juce::PathStrokeType::curved, juce::PathStrokeType::butt };
}
} // namespace

const std::array<Petal, 12>& readoutPetals()
{
    // Built once, on the first call; a function-local static is initialised only once, even across
    // threads.
    static const std::array<Petal, 12> petals = []
    {
        std::array<Petal, 12> made;
        for (int i = 0; i < numPetals; ++i)
            made[(size_t) i] = makePetal (i);
        return made;
    }();
    return petals;
}

void drawQuietPetals (juce::Graphics& g, juce::Point<float> centre, float radius, float activity)
{
    // At activity 0, the petals are drawn at alpha 0.038 with a half width of 0.28 radius; at
    // activity 1, at 0.063 and 0.36 radius. The 0.55 px stroke does not scale with the radius.
    const float alpha = 0.038f + 0.025f * activity;
    const float halfWidth = (0.28f + 0.08f * activity) * radius;
    const juce::PathStrokeType stroke (0.55f, juce::PathStrokeType::curved, juce::PathStrokeType::butt);

    for (int i = 0; i < numPetals; ++i)
    {
        const float angle = (float) i * twoPi / (float) numPetals;
        const auto d = onCircle (angle) * radius;
        const auto n = normalTo (angle) * halfWidth;
        const auto tip = centre + d * 0.92f;

        juce::Path petal;
        petal.startNewSubPath (centre);
        petal.cubicTo (centre + n + d * 0.2f, centre + d * 0.92f + n * 0.3f, tip);
        petal.cubicTo (tip - n * 0.3f, centre - n + d * 0.2f, centre);
        petal.closeSubPath();

        // Petals 0, 3, 6 and 9 are gold, the rest mint.
        g.setColour ((i % 3 == 0 ? gold : mint).withAlpha (alpha));
        g.strokePath (petal, stroke);
    }
}

namespace
{
constexpr std::array<float, 5> ringRadii { 0.47f, 0.615f, 0.76f, 0.905f, 1.05f };

float breathingFactor (double phase, size_t ring) noexcept
{
    // Each ring swells by up to ±2% and lags the ring inside it by 0.72 rad; a non-finite phase
    // leaves every ring at its rest size.
    return std::isfinite (phase) ? 1.0f + 0.02f * (float) std::sin (phase - 0.72 * (double) ring) : 1.0f;
}
} // namespace

float quietRingsMovement (double fromPhase, double toPhase, float radius) noexcept
{
    // The largest pixel distance any ring's radius moves between the two phases. For the outer
    // ring at radius 200, this is at most 2 × 0.02 × 1.05 × 200 = 8.4.
    float largest = 0.0f;
    for (size_t j = 0; j < ringRadii.size(); ++j)
        largest = std::max (largest, std::abs (breathingFactor (toPhase, j) - breathingFactor (fromPhase, j)) * ringRadii[j] * radius);
    return largest;
}

void drawQuietRings (juce::Graphics& g, juce::Point<float> centre, float radius, double phase)
{

    // Each ring is the band between two circles, filled even-odd (as Graphics::drawEllipse draws a
    // circle). The four paper rings never touch, so they go into one path and one fill: the same
    // pixels as four fills, for one edge table instead of four.
    juce::Path paperRings, goldRing;
    for (size_t j = 0; j < ringRadii.size(); ++j)
    {
        const bool outer = j == ringRadii.size() - 1;
        const float r = ringRadii[j] * radius * breathingFactor (phase, j);

        const juce::Rectangle<float> circle (centre.x - r, centre.y - r, 2.0f * r, 2.0f * r);
        const float thickness = outer ? 0.8f : 0.45f;
        auto& path = outer ? goldRing : paperRings;
        // The band is the outer ellipse minus the inner one, thickness wide and centred on r.
        path.addEllipse (circle.expanded (thickness * 0.5f));
        path.addEllipse (circle.reduced (thickness * 0.5f));
    }
    // Even-odd is needed because both ellipses wind the same way; nonzero winding would also fill
    // each inner disc.
    paperRings.setUsingNonZeroWinding (false);
    goldRing.setUsingNonZeroWinding (false);
    g.setColour (paper.withAlpha (0.045f));
    g.fillPath (paperRings);
    g.setColour (gold.withAlpha (0.12f));
    g.fillPath (goldRing);
}

void CompassOutlines::prepare (juce::Point<float> centre, float radius, float accuracy)
{
    // The comparison is exact: any change in centre, radius or pixel scale rebuilds every arc and
    // petal outline, and otherwise the call does nothing.
    if (centre == shownCentre && radius == shownRadius && accuracy == shownAccuracy)
        return;
    for (size_t k = 0; k < arcs.size(); ++k)
    {
        arcs[k].clear();
        arcStroke (radius).createStrokedPath (arcs[k], arcAtRest (centre, radius, k), {}, accuracy);
    }
    const auto& shapes = readoutPetals();
    for (size_t i = 0; i < petals.size(); ++i)
    {
        petals[i].clear();
        readoutOutlineStroke (radius).createStrokedPath (petals[i], shapes[i].path, readoutToScreen (centre, radius), accuracy);
    }
    shownCentre = centre;
    shownRadius = radius;
    shownAccuracy = accuracy;
    // Counts the rebuilds.
    ++strokeCount;
}

void drawZoneArcs (juce::Graphics& g, juce::Point<float> centre, float radius, const WakeCaptureMotion& motion, bool atRest)
{
    // Every arc is stroked afresh on each call, with no cached outlines.
    for (size_t k = 0; k < orbitOrder.size(); ++k)
        drawZoneArc (g, centre, radius, motion, k, nullptr, atRest);
}

void drawZoneArcsAtRest (juce::Graphics& g, juce::Point<float> centre, float radius, CompassOutlines* outlines)
{
    // The accuracy is the target's physical pixel scale, so a change of display scale also
    // rebuilds the cached outlines through prepare.
    const float accuracy = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (outlines != nullptr)
        outlines->prepare (centre, radius, accuracy);
    juce::Path stroked;
    for (size_t k = 0; k < orbitOrder.size(); ++k)
    {
        if (outlines == nullptr)
        {
            stroked.clear();
            arcStroke (radius).createStrokedPath (stroked, arcAtRest (centre, radius, k), {}, accuracy);
        }
        g.setColour (zoneColours[(size_t) orbitOrder[k]].withAlpha (0.08f));
        g.fillPath (outlines != nullptr ? outlines->arc (k) : stroked);
    }
}

namespace
{
// Drawn back to front: petal outlines, then each petal's current trail, then the navy lozenge, and
// the word last, on top.
void drawReadout (juce::Graphics& g, juce::Point<float> centre, float radius, const juce::String& text,
                  const MagneticCurrentMotion& motion, float uiScale, const CompassOutlines* outlines)
{
    const float u = badgeUnit (radius);

    // Petals and their currents.
    const float k = 0.77f * radius / 199.92f;
    const auto toScreen = readoutToScreen (centre, radius);
    const auto outline = readoutOutlineStroke (radius);
    const juce::PathStrokeType current (2.25f * k, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    // The outlines are brighter while the motion is not idle.
    const float outlineAlpha = motion.mode == WakeCaptureMode::idle ? 0.15f : 0.28f;
    const auto& petals = readoutPetals();

    for (size_t i = 0; i < petals.size(); ++i)
    {
        const juce::Colour colour { i % 3 == 0 ? 0xFFD9BD77u : 0xFF78CFBEu };
        g.setColour (colour.withAlpha (outlineAlpha));
        // Cached outlines are already stroked and transformed, so they are filled; otherwise the
        // petal is stroked through toScreen.
        if (outlines != nullptr)
            g.fillPath (outlines->readoutPetal (i));
        else
            g.strokePath (petals[i].path, outline, toScreen);

        const auto pose = motion.getPose (i);
        if (pose.opacity <= 0.001f)
            continue;

        // Each trail is 25 points spanning 0.13 of the petal ahead of pose.position. A start at
        // 0.95 passes 1 and wraps through alongPetal to end at 0.08.
        constexpr int currentPoints = 25;
        constexpr double currentLength = 0.13;
        juce::Path trail;
        for (int m = 0; m < currentPoints; ++m)
        {
            const auto p = alongPetal (petals[i], pose.position + currentLength * m / (currentPoints - 1)).transformedBy (toScreen);
            if (m == 0)
                trail.startNewSubPath (p);
            else
                trail.lineTo (p);
        }
        g.setColour (colour.withAlpha (pose.opacity));
        g.strokePath (trail, current);
    }

    const auto font = readoutFont (radius, uiScale);
    const float diameter = readoutDiameter (font, radius, text);

    {
        // The circle is squashed into a lozenge 30 u tall.
        juce::Graphics::ScopedSaveState saved (g);
        // A circle of the badge's diameter, squashed vertically about the centre: at u = 1 and
        // diameter 76, it becomes 76 wide and 30 tall.
        g.addTransform (juce::AffineTransform::scale (1.0f, 30.0f * u / diameter, centre.x, centre.y));
        // A radial gradient: solid navy at the centre, 0.99 alpha at 0.62 of the radius, and clear
        // at the edge.
        juce::ColourGradient glow (navy, centre, navy.withAlpha (0.0f), centre.translated (0.5f * diameter, 0.0f), true);
        glow.addColour (0.62, navy.withAlpha (0.99f));
        g.setGradientFill (glow);
        g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (centre));
    }

    g.setColour (paper);
    g.setFont (font);
    // Sets the baseline so the font's height is centred on centre.y.
    const int baseline = juce::roundToInt (centre.y - font.getHeight() / 2.0f + font.getAscent());
    g.drawSingleLineText (text, juce::roundToInt (centre.x), baseline, juce::Justification::horizontallyCentred);
}
} // namespace

void drawReadout (juce::Graphics& g, juce::Point<float> centre, float radius, const juce::String& text,
                  const MagneticCurrentMotion& motion, float uiScale)
{
    drawReadout (g, centre, radius, text, motion, uiScale, nullptr);
}

void drawZoneArcs (juce::Graphics& g, juce::Point<float> centre, float radius, const WakeCaptureMotion& motion,
                   CompassStillParts& still, const juce::AffineTransform& toDevice, bool atRest)
{
    still.outlines.prepare (centre, radius, g.getInternalContext().getPhysicalPixelScaleFactor());
    const float scale = radius / 195.0f;
    for (size_t k = 0; k < orbitOrder.size(); ++k)
    {
        const auto& arc = motion.output[(size_t) orbitOrder[k]];
        const bool wake = arc.wakeAlpha > 0.001f;
        // The wake fields are zeroed while the wake is hidden, so a hidden wake adds the same
        // values whatever its last position.
        const ui::StillLayer::Key key { centre.x, centre.y, radius, (float) arc.shiftX, (float) arc.shiftY,
                                        wake ? (float) arc.wakeX : 0.0f, wake ? (float) arc.wakeY : 0.0f, wake ? arc.wakeAlpha : 0.0f,
                                        atRest ? 1.0f : 0.0f };

        // The arc at rest, grown by half its stroke and by its largest shift in any direction.
        const float angle = (float) k * twoPi / (float) numBands - juce::MathConstants<float>::halfPi;
        constexpr float halfSpan = 0.38327432f;
        const float arcRadius = 0.885f * radius;
        // Points every 0.1 rad along it meet its true extent to within 0.00125 radius.
        juce::Point<float> low = centre + onCircle (angle - halfSpan) * arcRadius, high = low;
        // Nine points over the span, one every ≈0.096 rad.
        for (int j = 1; j <= 8; ++j)
        {
            const auto p = centre + onCircle (angle - halfSpan + 2.0f * halfSpan * (float) j / 8.0f) * arcRadius;
            low = { std::min (low.x, p.x), std::min (low.y, p.y) };
            high = { std::max (high.x, p.x), std::max (high.y, p.y) };
        }
        auto bounds = juce::Rectangle<float> (low, high);
        double reach = std::hypot (arc.shiftX, arc.shiftY);
        if (wake)
            reach = std::max (reach, std::hypot (arc.wakeX, arc.wakeY));
        // 1.7 compass units is half the 3.4 stroke; reach is the larger of the shift and wake
        // distances; and 2 px are spare.
        bounds = bounds.expanded (1.7f * scale + (float) reach * scale + 2.0f);

        still.arcs[k].draw (g, bounds, toDevice, key, [&] (juce::Graphics& target) { drawZoneArc (target, centre, radius, motion, k, &still.outlines, atRest); });
    }
}

void drawReadout (juce::Graphics& g, juce::Point<float> centre, float radius, const juce::String& text,
                  const MagneticCurrentMotion& motion, float uiScale, CompassStillParts& still, const juce::AffineTransform& toDevice)
{
    // The key carries the centre, radius, ui scale and idle flag, each petal's position and
    // opacity (both zero when hidden), and the text's characters.
    ui::StillLayer::Key key { centre.x, centre.y, radius, uiScale, motion.mode == WakeCaptureMode::idle ? 0.0f : 1.0f };
    for (size_t i = 0; i < readoutPetals().size(); ++i)
    {
        const auto pose = motion.getPose (i);
        const bool shown = pose.opacity > 0.001f;
        key.push_back (shown ? (float) pose.position : 0.0f);
        key.push_back (shown ? pose.opacity : 0.0f);
    }
    for (auto character : text)
        key.push_back ((float) character);

    // The petals reach 0.77 radius; the lozenge is as wide as its word needs.
    const float halfSide = std::max (0.77f * radius + 2.0f, 0.5f * readoutDiameter (readoutFont (radius, uiScale), radius, text) + 2.0f);
    still.outlines.prepare (centre, radius, g.getInternalContext().getPhysicalPixelScaleFactor());
    still.readout.draw (g, around (centre, halfSide), toDevice, key,
                        [&] (juce::Graphics& target) { drawReadout (target, centre, radius, text, motion, uiScale, &still.outlines); });
}
} // namespace solmere::visuals
