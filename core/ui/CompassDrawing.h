#pragma once

#include "core/ui/EqResponse.h"
#include "core/ui/MotionModels.h"
#include "core/ui/StillLayer.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

/** The compass both windows draw around their centre: faint petals and rings, the seven band arcs
    and the badge with its status word. radius is the compass radius the window chose. */
namespace solmere::visuals
{
/** Twelve faint petals behind everything; activity (0-1) widens and brightens them. */
void drawQuietPetals (juce::Graphics& g, juce::Point<float> centre, float radius, float activity);

/** Four faint rings and a gold outer ring at 1.05 radius, breathing slightly with a finite phase. */
void drawQuietRings (juce::Graphics& g, juce::Point<float> centre, float radius, double phase);

/** How far the quiet rings of a compass of this radius move between two breathing phases: the
    largest change of any ring's radius, in the radius's units (0 when neither phase breathes). */
float quietRingsMovement (double fromPhase, double toPhase, float radius) noexcept;

/** The seven band arcs at their compass positions: at rest (unless atRest is false, when a window
    drew that part beforehand with drawZoneArcsAtRest), their wake and their current shift. */
void drawZoneArcs (juce::Graphics& g, juce::Point<float> centre, float radius, const WakeCaptureMotion& motion, bool atRest = true);
/** The faint place of every arc at rest alone: the part of the arcs that never moves (filled from
    the window's outlines when given). */
void drawZoneArcsAtRest (juce::Graphics& g, juce::Point<float> centre, float radius, class CompassOutlines* outlines = nullptr);

/** The centre badge: petal outlines with their travelling currents, a navy lozenge and the status
    word in paper. uiScale only raises the smallest text size (9.5 / uiScale). */
void drawReadout (juce::Graphics& g, juce::Point<float> centre, float radius, const juce::String& text,
                  const MagneticCurrentMotion& motion, float uiScale);

/** The stroked outlines of the compass's fixed shapes (each band arc at rest, the badge's petal
    outlines) for one centre, radius and stroke accuracy: stroked once and filled on every paint.
    An arc's shift and wake are the same outline moved, so they fill it translated. */
class CompassOutlines
{
public:
    /** The outlines for this compass, stroked again only when one of the three changed. accuracy
        is the context's physical pixel scale, which sets how finely a stroke follows its curve. */
    void prepare (juce::Point<float> centre, float radius, float accuracy);

    const juce::Path& arc (size_t position) const noexcept { return arcs[position]; }
    const juce::Path& readoutPetal (size_t petal) const noexcept { return petals[petal]; }

    /** How many times the outlines were stroked (tests). */
    int strokes() const noexcept { return strokeCount; }

private:
    juce::Point<float> shownCentre;
    float shownRadius = -1.0f, shownAccuracy = -1.0f;
    std::array<juce::Path, numBands> arcs;
    std::array<juce::Path, 12> petals;
    int strokeCount = 0;
};

/** The compass parts that stand still while no music plays (the band arcs, the badge), each kept
    as an image between a window's paints while its values do not change. (The quiet petals lie
    under everything that moves: the windows keep them in their backdrop's copy instead.) */
struct CompassStillParts
{
    ui::StillLayer readout;
    /** A window's own controls drawn over the compass (Solmere EQ's mode buttons). */
    ui::StillLayer controls;
    /** One per band arc, by position round the compass: small images instead of one the size of the compass. */
    std::array<ui::StillLayer, numBands> arcs;
    /** The EQ response drawn over the compass, computed again only when its bands change. */
    ui::EqResponseCache response;
    /** The arcs' and the badge's outlines, stroked once per size. */
    CompassOutlines outlines;
};

/** The same drawings through a window's still parts: toDevice maps g's coordinates to device
    pixels (the canvas scale times the physical pixel scale). */
void drawZoneArcs (juce::Graphics& g, juce::Point<float> centre, float radius, const WakeCaptureMotion& motion,
                   CompassStillParts& still, const juce::AffineTransform& toDevice, bool atRest = true);
void drawReadout (juce::Graphics& g, juce::Point<float> centre, float radius, const juce::String& text,
                  const MagneticCurrentMotion& motion, float uiScale, CompassStillParts& still, const juce::AffineTransform& toDevice);

/** One petal of the badge, in its own units (199.92 long), and 257 points spread evenly along it. */
struct Petal
{
    static constexpr int numSamples = 257;

    juce::Path path;
    std::array<juce::Point<float>, numSamples> points {};
};

/** The badge's twelve petals, built once and shared by every window. */
const std::array<Petal, 12>& readoutPetals();
} // namespace solmere::visuals
