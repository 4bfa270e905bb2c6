// The flower on its stage card: quiet petals and rings, the EQ response ribbon, the ripple loops, the
// band arcs with the centre badge, and the mode buttons, all clipped to the card.
#include "eq/editor/Painting.h"

#include "core/ui/CompassDrawing.h"
#include "core/ui/EditorFont.h"
#include "core/ui/EditorPalette.h"
#include "core/ui/EqResponse.h"
#include "core/ui/TrackedText.h"
#include "core/ui/Visuals.h"
#include "core/ui/ValueTexts.h"

#include <cmath>

namespace solmere::eq
{
namespace
{
constexpr int responsePoints = 221;

void drawMarkerLabel (juce::Graphics& g, const juce::String& label, juce::Rectangle<float> area, juce::Colour colour)
{
    g.setFont (ui::editorFont (8.0f));
    g.setColour (colour);
    ui::drawSpacedText (g, label, area, juce::Justification::centred, 0.9f);
}
} // namespace

ui::EqResponseInput responseInput (const PaintFrame& f)
{
    const auto& d = f.display;
    const auto& visible = f.motion.responseVisibility;
    ui::EqResponseInput in;
    for (int b = 0; b < 7; ++b)
    {
        const auto i = (size_t) b;
        auto& band = in.bands[i];
        band.gainDb = ((double) d.shownBandAmount[i] - 0.5) * 18.0;
        band.frequencyHz = ui::bandFrequencyHz (b, (double) d.flowerNodes[i].frequency);
        // No target curve in this window: each band's target is what it shows.
        band.targetGainDb = band.gainDb;
        band.targetFrequencyHz = band.frequencyHz;
        band.manual = true;
        band.weight = visible.bandVisible[i] ? 1.0f : d.signalFade;
    }
    in.lowCutHz = f.readings.lowCutHz;
    in.highCutHz = f.readings.highCutHz;
    in.lowCutWeight = visible.lowCutVisible ? 1.0f : d.signalFade;
    in.highCutWeight = visible.highCutVisible ? 1.0f : d.signalFade;
    in.sampleRate = f.readings.sampleRate;
    in.signalFade = d.signalFade;
    in.numPoints = responsePoints;
    return in;
}

ui::EqResponseStyle responseStyle (const PaintFrame& f)
{
    ui::EqResponseStyle style;
    style.centre = f.layout.flowerCentre();
    style.radius = f.layout.flowerRadius();
    const float w = f.layout.responseHalfWidth();
    style.x0 = style.centre.x - w;
    style.x1 = style.centre.x + w;
    style.alpha = 1.0f;
    style.drawTarget = false;
    style.activity = f.display.activity;
    style.ribbonActivityGain = 1.0f; // the ripple's depth is the activity alone
    style.ribbonIntensityGain = 0.0f;
    style.ribbonPhase = (float) f.animationTime();
    style.breathing = 1.0f;
    style.ribbonAlphaBase = 0.035f;
    style.baselineAlpha = 0.1f;
    style.baselineThickness = 0.75f;
    style.markerLineAlpha = 0.18f;
    style.markerLabelAlpha = 0.55f; // brighter than the ticks, so the labels read (over 3:1 on the stage)
    style.bandColours = visuals::zoneColours;
    style.drawMarkerLabel = drawMarkerLabel;
    return style;
}

namespace
{
void paintResponse (juce::Graphics& g, const PaintFrame& f)
{
    if (f.still != nullptr)
    {
        ui::drawEqResponse (g, f.still->response.compute (responseInput (f)), responseStyle (f));
        return;
    }
    ui::EqResponse response;
    ui::computeEqResponse (responseInput (f), response);
    ui::drawEqResponse (g, response, responseStyle (f));
}
} // namespace

void paintFlower (juce::Graphics& g, const PaintFrame& f, Layer layer)
{
    const auto card = f.layout.flowerArea();
    if (layer == Layer::backdrop)
    {
        g.setColour (palette::navyDeep.withAlpha (0.42f));
        g.fillRoundedRectangle (card, 3.0f);
        g.setColour (palette::gold.withAlpha (0.24f));
        g.drawRoundedRectangle (card, 3.0f, 0.78f);
        return;
    }

    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (card.getSmallestIntegerContainer());
    if (! f.petalsInBackdrop)
        paintFlowerPetals (g, f);

    const auto c = f.layout.flowerCentre();
    const float R = f.layout.flowerRadius();
    const auto word = badgeWord (f.readings, f.display.shownScore);
    if (! f.ringsInBackdrop)
        visuals::drawQuietRings (g, c, R, f.display.shownRingPhase);
    if (f.still == nullptr)
    {
        paintResponse (g, f);
        paintRippleLoops (g, f);
        visuals::drawZoneArcs (g, c, R, f.motion.wake);
        visuals::drawReadout (g, c, R, word, f.motion.magnetic, 1.0f);
    }
    else
    {
        // The same drawing order, the parts that stand still copied from their images.
        const auto toDevice = juce::AffineTransform::scale (g.getInternalContext().getPhysicalPixelScaleFactor());
        paintResponse (g, f);
        paintRippleLoops (g, f);
        visuals::drawZoneArcs (g, c, R, f.motion.wake, *f.still, toDevice);
        visuals::drawReadout (g, c, R, word, f.motion.magnetic, 1.0f, *f.still, toDevice);

        const auto& r = f.readings;
        juce::Rectangle<float> buttons;
        for (int symbol : { learnSymbol, followSymbol, holdSymbol })
            buttons = buttons.getUnion (f.layout.symbolButtonBounds (symbol)).getUnion (f.layout.symbolCaptionBounds (symbol));
        const ui::StillLayer::Key key { buttons.getX(), buttons.getY(), buttons.getWidth(), buttons.getHeight(), (float) f.hoveredSymbol,
                                        r.correctEnabled ? 1.0f : 0.0f, r.follow ? 1.0f : 0.0f, r.held ? 1.0f : 0.0f };
        f.still->controls.draw (g, buttons.expanded (2.0f), toDevice, key, [&f] (juce::Graphics& target) { paintModeButtons (target, f); });
        return;
    }
    paintModeButtons (g, f);
}

std::vector<float> flowerKey (const PaintFrame& f)
{
    // Motions far below a pixel leave the key alone: the activity to a thousandth, the ribbon's
    // and the ripples' phase only while their swing reaches a fiftieth of a pixel.
    const auto& d = f.display;
    const float activity = std::round (d.activity * 1024.0f) / 1024.0f;
    std::vector<float> key { (float) d.shownRingPhase, activity };

    const auto in = responseInput (f);
    for (const auto& band : in.bands)
        for (double x : { band.gainDb, band.frequencyHz, (double) band.weight })
            key.push_back ((float) x);
    for (double x : { in.lowCutHz, in.highCutHz, (double) in.lowCutWeight, (double) in.highCutWeight, in.sampleRate, (double) in.signalFade })
        key.push_back ((float) x);
    if (1.5f * d.activity >= 0.02f)
        key.push_back ((float) f.animationTime());

    // The ripple loops: circles bulged by the band amounts and wobbled by the activity.
    double swing = 0.0065 * (double) d.activity;
    for (size_t b = 0; b < d.shownBandAmount.size(); ++b)
    {
        key.push_back (d.shownBandAmount[b]);
        swing += (0.012 + 0.026 * (double) d.activity) * std::abs ((double) juce::jlimit (0.0f, 1.0f, d.shownBandAmount[b]) - 0.5) / (double) (b + 2);
    }
    if (swing * (double) f.layout.flowerRadius() >= 0.02)
        key.push_back ((float) f.animationTime());

    for (const auto& arc : f.motion.wake.output)
        for (double x : { arc.shiftX, arc.shiftY, arc.wakeX, arc.wakeY, (double) arc.wakeAlpha })
            key.push_back ((float) x);
    key.push_back ((float) f.motion.magnetic.mode);
    for (size_t i = 0; i < visuals::readoutPetals().size(); ++i)
    {
        const auto pose = f.motion.magnetic.getPose (i);
        key.push_back ((float) pose.position);
        key.push_back (pose.opacity);
    }
    for (auto character : badgeWord (f.readings, d.shownScore))
        key.push_back ((float) character);
    const auto& r = f.readings;
    for (float x : { (float) f.hoveredSymbol, r.correctEnabled ? 1.0f : 0.0f, r.follow ? 1.0f : 0.0f, r.held ? 1.0f : 0.0f })
        key.push_back (x);
    return key;
}

float flowerPetalsStep (float activity) noexcept
{
    return std::round (juce::jlimit (0.0f, 1.0f, activity) * 64.0f) / 64.0f;
}

void paintFlowerPetals (juce::Graphics& g, const PaintFrame& f)
{
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (f.layout.flowerArea().getSmallestIntegerContainer());
    visuals::drawQuietPetals (g, f.layout.flowerCentre(), 0.82f * f.layout.flowerRadius(), flowerPetalsStep (f.display.activity));
}

void paintFlowerRings (juce::Graphics& g, const PaintFrame& f)
{
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (f.layout.flowerArea().getSmallestIntegerContainer());
    visuals::drawQuietRings (g, f.layout.flowerCentre(), f.layout.flowerRadius(), f.display.shownRingPhase);
}

void paintLayer (juce::Graphics& g, const PaintFrame& f, Layer layer)
{
    if (layer == Layer::backdrop)
        paintBackground (g, f);
    // A tick repaints the flower and only those other parts whose values changed (the areas the
    // editor repaints): the live parts outside the region being painted are not drawn at all, nor
    // those the backdrop's copy already holds.
    const auto& l = f.layout;
    const bool panels = layer == Layer::backdrop || ! f.panelsInBackdrop;
    const auto shown = [&] (juce::Rectangle<float> area)
    { return layer == Layer::backdrop || (panels && g.clipRegionIntersects (area.getSmallestIntegerContainer().expanded (2))); };
    if (shown ({ 0.0f, 0.0f, l.width, 72.0f }))
        paintHeader (g, f, layer);
    if (shown (l.inputMeterBounds()) || shown (l.outputMeterBounds()))
        paintMeters (g, f, layer);
    paintFlower (g, f, layer);
    const juce::Rectangle<float> panel { 0.0f, l.rowTop - 4.0f, l.width, l.height - l.rowTop + 4.0f };
    if (shown (panel))
    {
        paintBandCards (g, f, layer);
        paintFooter (g, f, layer);
    }
}

void paintLivePanels (juce::Graphics& g, const PaintFrame& f)
{
    // The same parts in the same order as the live layer draws them; the flower lies apart from all.
    paintHeader (g, f, Layer::live);
    paintMeters (g, f, Layer::live);
    paintBandCards (g, f, Layer::live);
    paintFooter (g, f, Layer::live);
}

std::vector<float> livePanelKey (const PaintFrame& f)
{
    // What paintHeader, paintMeters, paintBandCards and paintFooter read on the live layer.
    const auto& d = f.display;
    const auto& r = f.readings;
    std::vector<float> key { d.signalFade < 0.04f ? 0.0f : 1.0f, r.held ? 1.0f : 0.0f, r.follow ? 1.0f : 0.0f,
                             (float) r.detectedSource, r.sourceConfidence, d.scoreMeasured ? 1.0f : 0.0f, d.shownScore,
                             (float) d.scorePercent, d.inputPeak[0], d.inputPeak[1], d.outputPeak[0], d.outputPeak[1],
                             r.lowCutHz, r.highCutHz, r.lowCutManual ? 1.0f : 0.0f, r.highCutManual ? 1.0f : 0.0f };
    for (size_t b = 0; b < r.amount.size(); ++b)
    {
        key.push_back (r.amount[b]);
        key.push_back (r.frequency[b]);
        key.push_back (r.bandManual[b] ? 1.0f : 0.0f);
    }
    return key;
}

void paintWindow (juce::Graphics& g, const PaintFrame& f)
{
    paintLayer (g, f, Layer::backdrop);
    paintLayer (g, f, Layer::live);
}
} // namespace solmere::eq
