#pragma once

#include "master/editor/DisplayState.h"
#include "core/ui/Visuals.h"

#include <juce_graphics/juce_graphics.h>

namespace solmere
{
/** The design canvas every coordinate of the window is given in. */
inline constexpr float masterDesignWidth = 1680.0f, masterDesignHeight = 945.0f;

/** What painting reads from the processor and the controls, in plain values. */
struct MasterPaintReadings
{
    bool scoreAvailable = false, held = false;
    int learnCaptureState = 0;
    float learnProgress = 0.0f, evidenceProgress = 0.0f;
    float monoRms = 0.0f;
    double sampleRate = 0.0; // 0 before the processor was prepared
    bool eqOn = true, compressorOn = true, stereoOn = true, maximizerOn = true;
    std::array<bool, numBands> bandManual {};
    float lowCutHz = 0.0f, highCutHz = 0.0f;
    std::array<float, numBands> gainDb {};                                              // gain slider values
    std::array<float, numBands> frequencyNorm { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f }; // frequency slider values
    float glue = 0.5f, speed = 0.5f, mix = 1.0f, width = 1.0f; // compressor and width slider values
    float correlation = 1.0f;
};

/** One paint's inputs: the display state, the readings and the window's scale. */
struct MasterPaintContext
{
    const MasterDisplayState& state;
    const MasterPaintReadings& readings;
    float uiScale = 1.0f; // window width / design width
};

/** The whole window behind the controls, into a width x height graphics context. */
void paintMasterWindow (juce::Graphics& g, int width, int height, const MasterDisplayState& state, const MasterPaintReadings& readings);

/** The compass of the stage (design units). */
void drawCompass (juce::Graphics& g, juce::Rectangle<float> area, const MasterPaintContext& context);

/** The EQ response over the compass, centred on c with compass radius r. */
void drawEqResponse (juce::Graphics& g, juce::Rectangle<float> area, juce::Point<float> c, float r, const MasterPaintContext& context);

/** The Learn column beside the Follow, Learn and Hold buttons. */
void drawLearnColumn (juce::Graphics& g, const MasterPaintContext& context);

/** A two-column peak meter with its label and value text. */
void drawMeter (juce::Graphics& g, const juce::String& label, const juce::String& valueText,
                juce::Rectangle<float> area, float left, float right, float uiScale);

/** A gain-reduction bar: 15 dB fills it, negative values draw nothing. */
void drawGainReductionMeter (juce::Graphics& g, juce::Rectangle<float> area, float dB);

/** The quiet petals behind the compass at the display's activity. */
void drawResonanceField (juce::Graphics& g, juce::Point<float> centre, float radius, float activity);

/** The compass's status word. */
juce::String compassStatusWord (const MasterPaintContext& context);

/** A level as the meters write it: "-inf" at or below -99, else signed with one decimal. */
juce::String formatLevel (float dB);

} // namespace solmere
