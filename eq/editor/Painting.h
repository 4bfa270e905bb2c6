#pragma once

#include "core/ui/CompassDrawing.h"
#include "core/ui/EqResponse.h"
#include "eq/editor/DisplayState.h"
#include "eq/editor/Layout.h"
#include "eq/editor/Motion.h"
#include "eq/editor/Readings.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace solmere::eq
{
/** Everything one paint of the window reads: the layout, the timer's display state and motion, the
    processor's present readings and the animation clock. Painting only reads. */
struct PaintFrame
{
    Layout layout;
    const DisplayState& display;
    const Motion& motion;
    Readings readings;
    double seconds = 0.0;                  // wall-clock seconds of the animation clock
    juce::Rectangle<float> learnProfileBox; // where the learn-goal box sits
    int hoveredSymbol = -1;                 // the mode button under the pointer (0 Learn, 1 Follow, 2 Hold), -1 none
    /** The editor's images of the flower's still parts; none draws everything directly. */
    visuals::CompassStillParts* still = nullptr;
    /** True when the backdrop's copy already holds the flower's quiet petals. */
    bool petalsInBackdrop = false;
    /** True when the backdrop's copy already holds the quiet rings over the petals. */
    bool ringsInBackdrop = false;
    /** True when the backdrop's copy already holds the live header, meters, band cards and footer. */
    bool panelsInBackdrop = false;

    /** The ribbon's and the ripples' time: wall-clock seconds x 0.5. */
    double animationTime() const noexcept { return seconds * 0.5; }
};

/** The window is drawn in two layers: the backdrop holds everything that depends on the size alone
    (frame, cards, scales, captions, knob bodies), the live layer everything that moves. No live part
    lies under a backdrop part drawn later, so backdrop then live equals the whole drawing order. */
enum class Layer
{
    backdrop,
    live
};

/** The whole window: the backdrop, then the live layer. */
void paintWindow (juce::Graphics&, const PaintFrame&);
/** One layer of the window, in drawing order. */
void paintLayer (juce::Graphics&, const PaintFrame&, Layer);

/** The live layer's header, meters, band cards and footer alone, drawn whole (no region test): what
    the backdrop's copy holds while their values stand still. */
void paintLivePanels (juce::Graphics&, const PaintFrame&);
/** Every value paintLivePanels draws from besides the layout. */
std::vector<float> livePanelKey (const PaintFrame&);

/** The parts, each drawing its share of a layer. */
void paintBackground (juce::Graphics&, const PaintFrame&);   // backdrop only
void paintHeader (juce::Graphics&, const PaintFrame&, Layer);
void paintMeters (juce::Graphics&, const PaintFrame&, Layer);
void paintFlower (juce::Graphics&, const PaintFrame&, Layer); // the live part clipped to the stage card
/** Every value the flower's stage card draws from besides the layout, with motions far below a
    pixel left out: while it stays the same, the card need not be painted again. */
std::vector<float> flowerKey (const PaintFrame&);
/** The flower's quiet petals alone, clipped to the stage card, at their activity in the steps of
    flowerPetalsStep. */
void paintFlowerPetals (juce::Graphics&, const PaintFrame&);
/** The activity the quiet petals are drawn at: in steps of 1/64, each moving them by about a tenth
    of a pixel and their colour by a fraction of a unit, so while music plays they hold still for
    many ticks and are copied from the backdrop's image. */
float flowerPetalsStep (float activity) noexcept;
/** The quiet rings over the petals, clipped to the stage card. */
void paintFlowerRings (juce::Graphics&, const PaintFrame&);
void paintRippleLoops (juce::Graphics&, const PaintFrame&);
void paintModeButtons (juce::Graphics&, const PaintFrame&);
void paintBandCards (juce::Graphics&, const PaintFrame&, Layer);
void paintFooter (juce::Graphics&, const PaintFrame&, Layer);

/** A knob as the band cards draw it: the body (backdrop), and the value arc and pointer for a value
    0..1 on a 4.64 rad arc from -2.32 rad (live). */
void paintKnobBody (juce::Graphics&, juce::Point<float> centre, float radius);
void paintKnobValue (juce::Graphics&, juce::Point<float> centre, float radius, float value, juce::Colour bandColour);

/** Where the mark of a manual band (beside its gain knob) and of a manual cut (0 low, 1 high) sits. */
juce::Point<float> manualMarkCentre (const Layout&, int displayPosition);
juce::Point<float> cutManualMarkCentre (const Layout&, int cut);

/** What the flower's response curve is computed from, and how this window places and styles it. */
ui::EqResponseInput responseInput (const PaintFrame&);
ui::EqResponseStyle responseStyle (const PaintFrame&);

/** The radius of ripple loop k (0..4) at angle theta: its base radius, bulged by the shown band
    amounts (band b shapes the (b + 2)-fold ripple) and a small wobble that grows with activity.
    V is the loops' phase time, (0.48 activity + 0.18) x the animation time. */
double rippleLoopRadius (const std::array<float, 7>& shownBandAmount, double activity, double V, int k, double theta, double radius);

/** The header's status line and the badge word for a state. */
juce::String statusLineText (const Readings&, float signalFade);
juce::String badgeWord (const Readings&, float shownScore);
} // namespace solmere::eq
