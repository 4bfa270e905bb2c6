#include "master/editor/Painting.h"

#include "core/ui/CompassDrawing.h"
#include "core/ui/EditorPalette.h"
#include "core/ui/EqResponse.h"
#include "core/ui/TrackedText.h"
#include "core/ui/ValueTexts.h"

#include <algorithm>
#include <cmath>

using namespace solmere::palette;

namespace solmere::master
{
namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;
constexpr float pi = juce::MathConstants<float>::pi;

/** The dominant band's glow while signal plays; none in silence. */
float glowGate (const PaintContext& context)
{
    return context.readings.monoRms >= 0.006f ? juce::jlimit (0.0f, 1.0f, context.state.dominantGlow) : 0.0f;
}

juce::Path petal (juce::Point<float> c, float angle, float length, float width)
{
    const juce::Point<float> d { length * std::cos (angle), length * std::sin (angle) };
    const juce::Point<float> n { -width * std::sin (angle), width * std::cos (angle) };
    const auto tip = c + d;
    juce::Path p;
    p.startNewSubPath (c);
    p.cubicTo (c + n + d * 0.2f, tip + n * 0.3f, tip);
    p.cubicTo (tip - n * 0.3f, c - n + d * 0.2f, c);
    p.closeSubPath();
    return p;
}

void drawFlower (juce::Graphics& g, juce::Point<float> c, float r, float gate, juce::Colour glow, const DisplayState& s)
{
    const float length = r * (0.57f + 0.018f * std::sin (0.31f * s.flowTime) + 0.025f * gate);
    const float width = r * (0.16f + 0.045f * s.activity);
    const juce::PathStrokeType stroke (0.75f + 0.3f * gate, juce::PathStrokeType::curved, juce::PathStrokeType::butt);
    // The ten petals are one shape turned round the centre: stroked once, pointing along x from
    // the origin, and filled turned into each place.
    juce::Path outline;
    stroke.createStrokedPath (outline, petal ({}, 0.0f, length, width), {}, g.getInternalContext().getPhysicalPixelScaleFactor());
    for (int k = 0; k < 10; ++k)
    {
        const float angle = (float) k * twoPi / 10.0f + s.petalTurn;
        const auto colour = visuals::zoneColours[(size_t) ((clampBand (s.dominantBand) + k) % numBands)].interpolatedWith (glow, 0.46f);
        g.setColour (colour.withAlpha (0.022f + 0.02f * s.activity + gate * (k % 2 == 0 ? 0.018f : 0.009f)));
        g.fillPath (outline, juce::AffineTransform::rotation (angle).translated (c));
    }
}

void drawSpiral (juce::Graphics& g, juce::Point<float> c, float r, const DisplayState& s)
{
    const auto at = [&] (float t)
    {
        const float radius = r * (0.055f + 0.455f * std::pow (t, 1.18f));
        const float angle = -pi / 2.0f + twoPi * 1.34f * t + 0.16f * std::sin (5.0f * t + s.compassSpin);
        return c + juce::Point<float> (radius * std::cos (angle), radius * std::sin (angle));
    };

    juce::Path spiral;
    for (int i = 0; i <= 92; ++i)
    {
        const auto p = at ((float) i / 92.0f);
        if (i == 0)
            spiral.startNewSubPath (p);
        else
            spiral.lineTo (p);
    }
    const auto colour = paper.withAlpha (0.035f + 0.05f * juce::jlimit (0.0f, 1.0f, s.activity));
    g.setColour (colour);
    g.strokePath (spiral, juce::PathStrokeType (1.05f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // Nine short spokes standing across the spiral where it passes, stroked as one path.
    juce::Path spokes;
    for (int j = 1; j <= 9; ++j)
    {
        const float t = (float) j / 10.0f;
        const auto p = at (t);
        const auto outward = (p - c) / std::max (p.getDistanceFrom (c), 1.0e-3f);
        spokes.startNewSubPath (p - outward * (0.018f * r));
        spokes.lineTo (p + outward * (0.018f * r));
    }
    g.strokePath (spokes, juce::PathStrokeType (0.8f));
}
} // namespace

void GlowCache::fill (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour, float deviceScale)
{
    if (! (radius > 0.0f) || ! (deviceScale > 0.0f))
        return;
    const int side = juce::jmax (1, (int) std::ceil (2.0f * radius * deviceScale));
    if (! image.isValid() || colour != imageColour || radius != imageRadius || deviceScale != imageScale)
    {
        image = juce::Image (juce::Image::ARGB, side, side, true, juce::SoftwareImageType());
        juce::Graphics ig (image);
        const juce::Point<float> mid { 0.5f * (float) side, 0.5f * (float) side };
        ig.setGradientFill (juce::ColourGradient (colour, mid, colour.withAlpha (0.0f), mid.translated (radius * deviceScale, 0.0f), true));
        ig.fillEllipse (juce::Rectangle<float> (2.0f * radius * deviceScale, 2.0f * radius * deviceScale).withCentre (mid));
        imageColour = colour;
        imageRadius = radius;
        imageScale = deviceScale;
    }
    // One image pixel per device pixel, centred where the gradient belongs. The canvas scale and
    // its inverse cancel to within float error: with low resampling quality the framework then
    // copies the image straight, rounded to whole pixels, instead of resampling every pixel.
    const float half = 0.5f * (float) side / deviceScale;
    // The copy takes the current colour's opacity (the petals' faint one before this): opaque.
    const juce::Graphics::ScopedSaveState saved (g);
    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / deviceScale).translated (centre.x - half, centre.y - half));
}

juce::String compassStatusWord (const PaintContext& context)
{
    const auto& in = context.readings;
    if (in.scoreAvailable)
    {
        if (in.held)
            return "HELD";
        if (in.learnCaptureState == 1)
            return "LEARNING";
        return context.state.scoreFast > 0.86f ? "BALANCED" : "BALANCING";
    }
    return in.evidenceProgress > 0.0f ? "LISTENING" : "READY";
}

void drawResonanceField (juce::Graphics& g, juce::Point<float> centre, float radius, float activity)
{
    visuals::drawQuietPetals (g, centre, radius, juce::jlimit (0.0f, 1.0f, activity));
}

namespace
{
const juce::Rectangle<float> compassArea { 320.0f, 92.0f, 1030.0f, 520.0f };

juce::Colour glowColour (int dominantBand, float scoreFast)
{
    return visuals::zoneColours[(size_t) clampBand (dominantBand)]
        .interpolatedWith (mint, 0.2f * scoreFast)
        .interpolatedWith (gold, juce::jlimit (0.0f, 0.42f, 0.17f * scoreFast));
}

juce::Colour glowColour (const DisplayState& s)
{
    return glowColour (s.dominantBand, s.scoreFast);
}

/** The underlay's activity and score in steps of 1/64: a step moves the faint petals by under a
    tenth of a pixel and their colour and the glow's by well under a unit of a channel, and while
    music plays the underlay then holds still for many ticks, copied from the backdrop's image. */
float underlayStep (float x) noexcept
{
    return std::round (juce::jlimit (0.0f, 1.0f, x) * 64.0f) / 64.0f;
}

// The quiet petals and the glow, the lowest parts of the compass.
void drawUnderlay (juce::Graphics& g, juce::Point<float> c, float r, const PaintContext& context)
{
    const auto& s = context.state;
    const float activity = underlayStep (s.activity);
    drawResonanceField (g, c, 0.82f * r, activity);

    const auto glowCentre = glowColour (s.dominantBand, underlayStep (s.scoreFast)).withAlpha (0.055f + 0.035f * activity);
    if (context.caches != nullptr)
    {
        context.caches->glow.fill (g, c, 0.68f * r, glowCentre, context.uiScale * context.pixelScale);
    }
    else
    {
        g.setGradientFill (juce::ColourGradient (glowCentre, c, glowCentre.withAlpha (0.0f), c.translated (0.68f * r, 0.0f), true));
        g.fillEllipse (juce::Rectangle<float> (1.36f * r, 1.36f * r).withCentre (c));
    }
}
} // namespace

std::vector<float> compassUnderlayKey (const DisplayState& state)
{
    return { underlayStep (state.activity), (float) clampBand (state.dominantBand), underlayStep (state.scoreFast) };
}

std::vector<float> compassOuterKey (const DisplayState& s, const PaintReadings& in)
{
    // The underlay, the rings, the band arcs and the badge (its currents and its word) reach
    // beyond the compass's centre; the flower and the spiral stay inside it.
    auto key = compassUnderlayKey (s);
    key.push_back ((float) s.shownRingPhase);
    for (const auto& arc : s.wakeMotion.output)
        for (double x : { arc.shiftX, arc.shiftY, arc.wakeX, arc.wakeY, (double) arc.wakeAlpha })
            key.push_back ((float) x);
    key.push_back ((float) s.magneticMotion.mode);
    for (size_t i = 0; i < visuals::readoutPetals().size(); ++i)
    {
        const auto pose = s.magneticMotion.getPose (i);
        key.push_back ((float) pose.position);
        key.push_back (pose.opacity);
    }
    for (float x : { in.scoreAvailable ? 1.0f : 0.0f, in.held ? 1.0f : 0.0f, (float) in.learnCaptureState, in.evidenceProgress, s.scoreFast })
        key.push_back (x);
    return key;
}

std::vector<float> responseKey (const DisplayState& s, const PaintReadings& in)
{
    // What drawEqResponse reads. The ribbon's phase counts only while the ribbon ripples (its depth
    // follows the activity and the bands' pull); its slow breathing changes the ribbon's faint
    // alpha by far less than a unit of a channel per tick, so it counts in steps of 1/256.
    std::vector<float> key { s.activity, s.signalFade, in.eqOn ? 1.0f : 0.0f, in.lowCutHz, in.highCutHz, (float) in.sampleRate,
                             std::round (256.0f * (0.88f + 0.12f * std::sin (0.48f * s.flowTime))) };
    for (size_t b = 0; b < s.shownAmount.size(); ++b)
        for (float x : { s.shownAmount[b], s.shownFrequency[b], s.shownTargetAmount[b], s.shownTargetFrequency[b], s.shownStrength[b],
                         in.bandManual[b] ? 1.0f : 0.0f, s.responseVisibility.bandVisible[b] ? 1.0f : 0.0f })
            key.push_back (x);
    key.push_back (s.responseVisibility.lowCutVisible ? 1.0f : 0.0f);
    key.push_back (s.responseVisibility.highCutVisible ? 1.0f : 0.0f);
    const bool ripples = s.activity > 0.0f || std::any_of (s.shownStrength.begin(), s.shownStrength.end(), [] (float x) { return x > 0.0f; })
                         || std::any_of (s.shownAmount.begin(), s.shownAmount.end(), [] (float x) { return x != 0.5f; });
    key.push_back (ripples ? s.flowTime : 0.0f);
    return key;
}

void paintCompassUnderlay (juce::Graphics& g, int width, int height, const DisplayState& state,
                           const PaintReadings& readings, PaintCaches* caches)
{
    if (width <= 0 || height <= 0)
        return;
    const float uiScale = (float) width / masterDesignWidth, yScale = (float) height / masterDesignHeight;
    const juce::Graphics::ScopedSaveState saved (g);
    const PaintContext context { state, readings, uiScale, caches, g.getInternalContext().getPhysicalPixelScaleFactor(), yScale };
    g.addTransform (juce::AffineTransform::scale (uiScale, yScale));
    drawUnderlay (g, compassArea.getCentre(), 0.455f * std::min (compassArea.getWidth(), compassArea.getHeight()), context);
}

void paintCompassRings (juce::Graphics& g, int width, int height, const DisplayState& state, PaintCaches* caches)
{
    if (width <= 0 || height <= 0)
        return;
    const juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (juce::AffineTransform::scale ((float) width / masterDesignWidth, (float) height / masterDesignHeight));
    const float r = 0.455f * std::min (compassArea.getWidth(), compassArea.getHeight());
    visuals::drawQuietRings (g, compassArea.getCentre(), r, state.shownRingPhase);
    visuals::drawZoneArcsAtRest (g, compassArea.getCentre(), r, caches != nullptr ? &caches->still.outlines : nullptr);
}

void drawCompass (juce::Graphics& g, juce::Rectangle<float> area, const PaintContext& context)
{
    const auto& s = context.state;
    const auto c = area.getCentre();
    const float r = 0.455f * std::min (area.getWidth(), area.getHeight());
    auto* caches = context.caches;
    const auto toDevice = juce::AffineTransform::scale (context.uiScale * context.pixelScale, context.yScale * context.pixelScale);

    // Everything but the response stays inside the compass's reach. A tick repaints a list of
    // rectangles, and every stroke is clipped against that list; clipped to the one rectangle
    // first, each stroke meets a single rectangle instead.
    {
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (compassReach().getSmallestIntegerContainer());
        if (caches == nullptr || ! caches->underlayInBackdrop)
            drawUnderlay (g, c, r, context);
        // The faint rings lie under the flower and the spiral (where they cross, both are so faint
        // that the order changes no pixel by more than a unit), so the backdrop's copy can hold them,
        // and the arcs' places at rest over them (nothing drawn in between reaches the arcs).
        const bool ringsHeld = caches != nullptr && caches->ringsInBackdrop;
        if (! ringsHeld)
            visuals::drawQuietRings (g, c, r, s.shownRingPhase);

        const float gate = glowGate (context);
        const auto glow = glowColour (s);
        drawFlower (g, c, r, gate, glow, s);
        drawSpiral (g, c, r, s);

        if (caches != nullptr)
            visuals::drawZoneArcs (g, c, r, s.wakeMotion, caches->still, toDevice, ! ringsHeld);
        else
            visuals::drawZoneArcs (g, c, r, s.wakeMotion);
    }
    drawEqResponse (g, area, c, r, context);

    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (compassReach().getSmallestIntegerContainer());
    if (caches != nullptr)
        visuals::drawReadout (g, c, r, compassStatusWord (context), s.magneticMotion, context.uiScale, caches->still, toDevice);
    else
        visuals::drawReadout (g, c, r, compassStatusWord (context), s.magneticMotion, context.uiScale);
}

void drawEqResponse (juce::Graphics& g, juce::Rectangle<float>, juce::Point<float> c, float r, const PaintContext& context)
{
    const auto& s = context.state;
    const auto& in = context.readings;
    const auto& visible = s.responseVisibility;

    ui::EqResponseInput input;
    for (int b = 0; b < numBands; ++b)
    {
        const auto i = (size_t) b;
        auto& band = input.bands[i];
        band.gainDb = (s.shownAmount[i] - 0.5f) * 18.0f;
        band.frequencyHz = ui::bandFrequencyHz (b, s.shownFrequency[i]);
        band.targetGainDb = (s.shownTargetAmount[i] - 0.5f) * 18.0f;
        band.targetFrequencyHz = ui::bandFrequencyHz (b, s.shownTargetFrequency[i]);
        band.manual = in.bandManual[i];
        band.strength = s.shownStrength[i];
        band.weight = visible.bandVisible[i] ? 1.0f : s.signalFade;
    }
    input.lowCutHz = in.lowCutHz;
    input.highCutHz = in.highCutHz;
    input.lowCutWeight = visible.lowCutVisible ? 1.0f : s.signalFade;
    input.highCutWeight = visible.highCutVisible ? 1.0f : s.signalFade;
    input.sampleRate = in.sampleRate;
    input.signalFade = s.signalFade;

    ui::EqResponse computed;
    const auto& response = context.caches != nullptr ? context.caches->still.response.compute (input)
                                                     : (ui::computeEqResponse (input, computed), computed);

    ui::EqResponseStyle style;
    style.centre = c;
    style.radius = r;
    style.x0 = c.x - 1.72f * r;
    style.x1 = c.x + 1.72f * r;
    style.alpha = in.eqOn ? 1.0f : 0.26f;
    style.activity = s.activity;
    style.ribbonPhase = s.flowTime;
    style.breathing = 0.88f + 0.12f * std::sin (0.48f * s.flowTime);
    std::copy (visuals::zoneColours.begin(), visuals::zoneColours.end(), style.bandColours.begin());
    const float uiScale = context.uiScale;
    style.drawMarkerLabel = [uiScale] (juce::Graphics& graphics, const juce::String& label, juce::Rectangle<float> box, juce::Colour colour)
    { ui::drawTrackedText (graphics, label, box, 8.0f, colour, 0.12f, juce::Justification::centred, uiScale); };

    ui::drawEqResponse (g, response, style);
}

std::vector<float> learnStrandsKey (const DisplayState& s, const PaintReadings& in)
{
    // What the strands are drawn from. Their phase and the spin that swells them count in steps
    // of an eighth of a design unit of the strands' swing: with nothing playing they drift a
    // hundredth of a unit per tick.
    const float gate = in.monoRms >= 0.006f ? juce::jlimit (0.0f, 1.0f, s.dominantGlow) : 0.0f;
    const float swing = 8.0f * (7.0f + 2.0f * gate + 4.0f);
    return { (float) juce::jlimit (0, 4, s.dominantBand), s.scoreFast, gate, s.activity,
             std::round (s.strandPhase * swing), std::round (std::sin (s.compassSpin) * (1.2f + 2.8f * gate) * 8.0f) };
}

void drawLearnColumn (juce::Graphics& g, const PaintContext& context, Layer layer)
{
    if (layer == Layer::backdrop)
    {
        g.setColour (paper.withAlpha (0.12f));
        g.drawEllipse (241.0f, 290.0f, 82.0f, 82.0f, 1.0f);
        for (const auto& [label, y, alpha] : { std::tuple<const char*, float, float> { "FOLLOW", 229.0f, 0.8f }, { "LEARN", 374.0f, 0.88f }, { "HOLD", 519.0f, 0.7f } })
            ui::drawTrackedText (g, label, { 227.0f, y, 110.0f, 20.0f }, 9.0f, paper.withAlpha (alpha), 0.18f, juce::Justification::centred, context.uiScale);
        return;
    }

    const auto& s = context.state;
    const auto& in = context.readings;
    const float gate = glowGate (context);
    const auto c1 = visuals::zoneColours[(size_t) juce::jlimit (0, 4, s.dominantBand)].interpolatedWith (mint, 0.22f * s.scoreFast);
    const auto c2 = c1.interpolatedWith (gold, juce::jlimit (0.0f, 0.45f, 0.18f * s.scoreFast));
    const float spin = s.strandPhase;
    const float amplitude = 7.0f + 2.0f * gate + std::sin (s.compassSpin) * (1.2f + 2.8f * gate);

    // The strands in their own rectangle of the repainted region (see drawCompass).
    g.saveState();
    g.reduceClipRegion (learnStrands().getSmallestIntegerContainer());
    juce::Path first, second;
    for (int i = 0; i <= 112; ++i)
    {
        const float t = (float) i / 112.0f;
        const float y = 119.0f + 441.0f * t;
        const float e = 0.65f + 0.35f * std::sin (pi * t);
        const juce::Point<float> a { 217.0f + amplitude * e * std::sin (twoPi * 3.0f * t + spin), y };
        const juce::Point<float> b { 217.0f + amplitude * e * std::sin (twoPi * 3.0f * t + spin + pi), y };
        if (i == 0)
        {
            first.startNewSubPath (a);
            second.startNewSubPath (b);
        }
        else
        {
            first.lineTo (a);
            second.lineTo (b);
        }
        if (i % 14 == 0 && i >= 14 && i <= 98)
        {
            g.setColour (c2.withAlpha ((0.045f + 0.075f * gate) * std::sin (pi * t)));
            g.drawLine ({ a, b }, 0.45f);
        }
    }
    g.setColour (c2.withAlpha (juce::jlimit (0.0f, 1.0f, 0.14f + 0.38f * gate + 0.05f * s.activity)));
    g.strokePath (first, juce::PathStrokeType (1.15f + 0.35f * gate, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (paper.withAlpha (0.1f + 0.11f * gate));
    g.strokePath (second, juce::PathStrokeType (0.85f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.restoreState();

    if (in.learnCaptureState == 1)
    {
        juce::Path arc;
        arc.addCentredArc (282.0f, 331.0f, 39.0f, 39.0f, 0.0f, 0.0f, twoPi * juce::jlimit (0.0f, 1.0f, in.learnProgress), true);
        g.setColour (c2.interpolatedWith (mint, 0.8f).withAlpha (0.94f));
        g.strokePath (arc, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}
} // namespace solmere::master
