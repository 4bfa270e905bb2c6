#pragma once

#include "tools/render/AudioSources.h"

#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace solmere::render
{
/** What the EQ's demo plays: one source at a time, as the EQ expects. */
enum class DemoSourceKind
{
    bass,   // a picked bass line
    vocals, // a sung line: a pulse-like voice through moving vowel formants, with a little breath
    both    // the bass line for the first half, then the sung line
};

/** A small synthesized single source for the EQ's demo and tests, the same on both channels. It
    streams: each call continues where the last one stopped, and the same settings always give the
    same samples. */
class EqDemo
{
public:
    /** switchSeconds: where `both` changes from the bass line to the voice. */
    EqDemo (DemoSourceKind kind, double switchSeconds, double sampleRate = 48000.0);

    /** Writes the next numSamples samples of the left and right channels. */
    void render (float* left, float* right, int numSamples);

    double getSampleRate() const noexcept { return sampleRate; }

private:
    static constexpr int numHarmonics = 48;
    static constexpr int controlInterval = 32; // samples between updates of pitch and spectrum

    float bassSample (double seconds);
    float voiceSample (double seconds);
    void updateVoice (double seconds);

    DemoSourceKind kind;
    double switchSeconds, sampleRate;
    int64_t position = 0;
    std::minstd_rand noiseSource { 20261213u }; // its own, so every demo is the same whatever else draws numbers

    double bassPhase = 0.0;
    double voicePhase = 0.0, voiceIncrement = 0.0;
    std::array<float, numHarmonics> harmonicGain {};
    float breathLow = 0.0f;
    float voiceLevel = 0.0f;

    static constexpr float roomWidth = 0.35f;
    std::vector<float> room; // the voice 13 ms ago
    int roomPosition = 0;
};

/** The demo as an input, stereo at 48 kHz. */
std::unique_ptr<InputSource> makeEqDemoSource (DemoSourceKind kind, double seconds);
} // namespace solmere::render
