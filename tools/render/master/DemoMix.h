#pragma once

#include "tools/render/AudioSources.h"

#include <cstdint>
#include <memory>
#include <random>

namespace solmere::render
{
/** A small synthesized stereo mix for demos and tests: kick, snare, bass, chords, hats and some
    air at 120 bpm. It streams: each call continues where the last one stopped, and the same
    length always gives the same samples. */
class DemoMix
{
public:
    explicit DemoMix (double sampleRate = 48000.0);

    /** Writes the next numSamples samples of the left and right channels. */
    void render (float* left, float* right, int numSamples);

    double getSampleRate() const noexcept { return sampleRate; }

private:
    float noise();
    void renderSample (float& left, float& right);

    double sampleRate;
    int64_t position = 0;
    std::minstd_rand noiseSource { 20261213u }; // its own, so every mix is the same whatever else draws numbers
    double kickPhase = 0.0, bassPhase = 0.0, snarePhase = 0.0;
    double chordPhases[3][2] {};
    float hatHighPass = 0.0f, hatPrevious = 0.0f;
    float airLowL = 0.0f, airLowR = 0.0f;
};

/** The demo mix as an input, stereo at 48 kHz. */
std::unique_ptr<InputSource> makeDemoSource (double seconds);
} // namespace solmere::render
