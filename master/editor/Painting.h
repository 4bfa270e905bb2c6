#pragma once

#include "master/editor/DisplayState.h"
#include "core/ui/CompassDrawing.h"
#include "core/ui/Visuals.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace solmere::master
{
/** The design canvas every coordinate of the window is given in. */
inline constexpr float masterDesignWidth = 1680.0f, masterDesignHeight = 945.0f;

/** What painting reads from the processor and the controls, in plain values. */
struct PaintReadings
{
    bool scoreAvailable = false, held = false;
    int learnCaptureState = 0;
    float learnProgress = 0.0f, evidenceProgress = 0.0f;
    float monoRms = 0.0f;
    double sampleRate = 0.0; // 0 before the processor was prepared
    bool eqOn = true, compressorOn = true, stereoOn = true, maximizerOn = true;
    std::array<bool, numBands> bandManual {};
    /** Manual flags of the glue, speed, mix, width, lift, ceiling, low cut and high cut, in that order. */
    std::array<bool, 8> controlManual {};
    float lowCutHz = 0.0f, highCutHz = 0.0f;
    std::array<float, numBands> gainDb {};                                              // gain slider values
    std::array<float, numBands> frequencyNorm { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f }; // frequency slider values
    float glue = 0.5f, speed = 0.5f, mix = 1.0f, width = 1.0f; // compressor and width slider values
    float correlation = 1.0f;
};

/** The compass glow, a large radial gradient that changes only with the music: drawn into an image
    when its colour or size changes, copied otherwise (at rest it never changes). */
class GlowCache
{
public:
    /** Fills the circle of the given radius (design units) around centre with the gradient from
        colour at the centre to transparent at the edge. deviceScale is device pixels per design unit. */
    void fill (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour, float deviceScale);

private:
    juce::Image image;
    juce::Colour imageColour;
    float imageRadius = 0.0f, imageScale = 0.0f;
};

/** What the editor keeps between paints of the compass: the glow and the parts that stand still
    while no music plays. */
struct PaintCaches
{
    GlowCache glow;
    visuals::CompassStillParts still;
    /** Set for one paint when the backdrop's copy already holds the compass underlay. */
    bool underlayInBackdrop = false;
    /** Set for one paint when the backdrop's copy already holds the quiet rings (and the arcs' places
        at rest) over the underlay. */
    bool ringsInBackdrop = false;
    /** Set for one paint when the backdrop's copy already holds the live header, meters and lower panel. */
    bool panelsInBackdrop = false;
};

/** One paint's inputs: the display state, the readings and the window's scale. */
struct PaintContext
{
    const DisplayState& state;
    const PaintReadings& readings;
    float uiScale = 1.0f;                 // window width / design width
    PaintCaches* caches = nullptr;  // the editor's caches; none draws everything directly
    float pixelScale = 1.0f;              // device pixels per window pixel
    float yScale = 1.0f;                  // window height / design height
};

/** The window is drawn in two layers: the backdrop holds what depends on the size alone (fills,
    captions, scales, unlit meter segments, the footer) and can be drawn once into an image; the
    live layer holds everything that moves or follows a value. No live part lies under a backdrop
    part drawn later, so backdrop then live is the whole drawing. */
enum class Layer
{
    backdrop,
    live
};

/** The whole window behind the controls, into a width x height graphics context. */
void paintWindow (juce::Graphics& g, int width, int height, const DisplayState& state, const PaintReadings& readings);

/** One layer of the window (see Layer); the live layer may take the compass's glow and its
    still parts from the editor's caches. */
void paintLayer (juce::Graphics& g, int width, int height, const DisplayState& state,
                       const PaintReadings& readings, Layer layer, PaintCaches* caches = nullptr);

/** The live layer's header, meters and lower panel alone, drawn whole (no region test): what the
    backdrop's copy holds while their values stand still. */
void paintLivePanels (juce::Graphics& g, int width, int height, const DisplayState& state, const PaintReadings& readings);
/** Every value paintLivePanels draws from besides the size. */
std::vector<float> livePanelKey (const DisplayState& state, const PaintReadings& readings);

/** The parts of the stage that move, in design units: the compass as far as its breathing rings
    and shifted arcs reach, the band its EQ response and labels are clipped to, and the Learn strands. */
inline juce::Rectangle<float> compassReach() noexcept { return { 575.0f, 92.0f, 520.0f, 520.0f }; }
/** The compass's centre, as far as the flower's petals (0.62 radius) and the spiral reach. */
inline juce::Rectangle<float> compassCentreArea() noexcept { return { 685.0f, 202.0f, 300.0f, 300.0f }; }
inline juce::Rectangle<float> responseBand() noexcept { return { 396.0f, 306.0f, 878.0f, 92.0f }; }
inline juce::Rectangle<float> learnStrands() noexcept { return { 198.0f, 112.0f, 40.0f, 456.0f }; }

/** The compass of the stage (design units). */
void drawCompass (juce::Graphics& g, juce::Rectangle<float> area, const PaintContext& context);

/** What lies under everything else that moves: the compass's quiet petals and its glow, drawn
    over the backdrop into a width x height context. */
void paintCompassUnderlay (juce::Graphics& g, int width, int height, const DisplayState& state,
                           const PaintReadings& readings, PaintCaches* caches);
/** The quiet rings at the display's breathing phase and the band arcs' faint places at rest, into a
    width x height context: drawn over the underlay and under everything else of the compass. */
void paintCompassRings (juce::Graphics& g, int width, int height, const DisplayState& state, PaintCaches* caches = nullptr);
/** Every value the underlay is drawn from besides the size (its activity and score in the steps
    it is drawn at). */
std::vector<float> compassUnderlayKey (const DisplayState& state);
/** Every value the compass draws from outside its centre (compassCentreArea) besides the size. */
std::vector<float> compassOuterKey (const DisplayState& state, const PaintReadings& readings);
/** What the EQ response across the compass is drawn from, its slow breathing in steps far below a
    unit of a channel: while it stays the same, the response band need not be painted again. */
std::vector<float> responseKey (const DisplayState& state, const PaintReadings& readings);
/** What the Learn strands are drawn from, their drift in steps of an eighth of a design unit. */
std::vector<float> learnStrandsKey (const DisplayState& state, const PaintReadings& readings);

/** The EQ response over the compass, centred on c with compass radius r. */
void drawEqResponse (juce::Graphics& g, juce::Rectangle<float> area, juce::Point<float> c, float r, const PaintContext& context);

/** The Learn column beside the Follow, Learn and Hold buttons: its ring and captions in the
    backdrop, the strands and the progress arc live. */
void drawLearnColumn (juce::Graphics& g, const PaintContext& context, Layer layer);

/** A two-column peak meter with its label and value text. */
void drawMeter (juce::Graphics& g, const juce::String& label, const juce::String& valueText,
                juce::Rectangle<float> area, float left, float right, float uiScale);
/** One layer of a meter: outline, label, scale and unlit segments; or the lit segments and value. */
void drawMeter (juce::Graphics& g, const juce::String& label, const juce::String& valueText,
                juce::Rectangle<float> area, float left, float right, float uiScale, Layer layer);

/** A gain-reduction bar: 15 dB fills it, negative values draw nothing. */
void drawGainReductionMeter (juce::Graphics& g, juce::Rectangle<float> area, float dB);
/** The bar's fill alone, over its background. */
void drawGainReductionFill (juce::Graphics& g, juce::Rectangle<float> area, float dB);

/** The quiet petals behind the compass at the display's activity. */
void drawResonanceField (juce::Graphics& g, juce::Point<float> centre, float radius, float activity);

/** The compass's status word. */
juce::String compassStatusWord (const PaintContext& context);

/** Where the manual marks sit on the design canvas: band gain knobs by display position, then the
    glue, speed, mix, width, lift and ceiling knobs and the low and high cut. */
juce::Point<float> bandManualMarkCentre (int displayPosition);
juce::Point<float> controlManualMarkCentre (int control);

/** A level as the meters write it: "-inf" at or below -99, else signed with one decimal. */
juce::String formatLevel (float dB);

} // namespace solmere::master
