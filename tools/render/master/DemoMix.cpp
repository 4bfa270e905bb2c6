#include "tools/render/master/DemoMix.h"

#include <cmath>

namespace solmere::render
{
namespace
{
    constexpr double twoPi = 6.283185307179586;
    constexpr double beatsPerSecond = 2.0; // 120 bpm

    // A minor, F, C, G: one chord per bar, as frequencies of the pad's three notes and the bass root.
    constexpr double chordNotes[4][3] { { 220.0, 261.63, 329.63 }, { 174.61, 220.0, 261.63 },
                                        { 196.0, 261.63, 329.63 }, { 196.0, 246.94, 293.66 } };
    constexpr double bassRoots[4] { 55.0, 43.65, 65.41, 49.0 };

    double softSaw (double phase)
    {
        double sum = 0.0;
        for (int k = 1; k <= 6; ++k)
            sum += std::sin (phase * k) / k;
        return sum * 0.5;
    }
} // namespace

DemoMix::DemoMix (double rate) : sampleRate (rate > 0.0 ? rate : 48000.0) {}

float DemoMix::noise()
{
    return (float) noiseSource() / (float) std::minstd_rand::max() * 2.0f - 1.0f;
}

void DemoMix::render (float* left, float* right, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
        renderSample (left[i], right[i]);
}

void DemoMix::renderSample (float& left, float& right)
{
    const double t = (double) position / sampleRate;
    const double beats = t * beatsPerSecond;
    const double beatTime = (beats - std::floor (beats)) / beatsPerSecond;   // seconds since the beat
    const double eighthTime = std::fmod (t, 0.25);
    const int beatInBar = (int) std::floor (beats) % 4;
    const int chord = (int) std::floor (beats / 4.0) % 4;

    // Kick on every beat: a falling sine with a quick decay.
    const double kickFrequency = 48.0 + 110.0 * std::exp (-beatTime / 0.03);
    kickPhase += twoPi * kickFrequency / sampleRate;
    const double kick = 0.75 * std::sin (kickPhase) * std::exp (-beatTime / 0.22);

    // Snare on beats 2 and 4: a tone and a burst of noise.
    double snare = 0.0;
    snarePhase += twoPi * 185.0 / sampleRate;
    if (beatInBar == 1 || beatInBar == 3)
        snare = (0.25 * std::sin (snarePhase) + 0.22 * (double) noise()) * std::exp (-beatTime / 0.11);

    // Bass in eighths on the chord's root, gently saturated.
    bassPhase += twoPi * bassRoots[chord] / sampleRate;
    const double bass = 0.32 * std::tanh (1.8 * std::sin (bassPhase)) * (0.35 + 0.65 * std::exp (-eighthTime / 0.16));

    // Chords: three slightly detuned voices per side, spread across the stereo field.
    double padLeft = 0.0, padRight = 0.0;
    for (int v = 0; v < 3; ++v)
    {
        chordPhases[v][0] += twoPi * chordNotes[chord][v] * 0.9985 / sampleRate;
        chordPhases[v][1] += twoPi * chordNotes[chord][v] * 1.0015 / sampleRate;
        padLeft += softSaw (chordPhases[v][0]);
        padRight += softSaw (chordPhases[v][1]);
    }
    const double swell = 0.6 + 0.4 * std::sin (twoPi * t / 8.0);
    padLeft *= 0.055 * swell;
    padRight *= 0.055 * swell;

    // Hats in eighths: high-passed noise with a short decay, a little to the right.
    const float n = noise();
    hatHighPass = 0.55f * (hatHighPass + n - hatPrevious);
    hatPrevious = n;
    const double hat = 0.16 * (double) hatHighPass * std::exp (-eighthTime / 0.025);

    // Air: quiet, decorrelated high-frequency noise on both sides.
    const float airL = noise(), airR = noise();
    airLowL += (airL - airLowL) * 0.35f;
    airLowR += (airR - airLowR) * 0.35f;
    const double airLeft = 0.012 * (double) (airL - airLowL);
    const double airRight = 0.012 * (double) (airR - airLowR);

    const double centre = kick + snare + bass;
    constexpr double mixLevel = 0.5; // leaves the headroom of a finished, unmastered mix
    left = (float) (mixLevel * (centre + padLeft + 0.8 * hat + airLeft));
    right = (float) (mixLevel * (centre + padRight + hat + airRight));
    ++position;
}

namespace
{
    class DemoSource final : public StreamSource
    {
    public:
        explicit DemoSource (double seconds) : StreamSource (DemoMix().getSampleRate(), seconds) {}

    private:
        void restart() override { mix = DemoMix(); }
        void renderNext (float* left, float* right, int numSamples) override { mix.render (left, right, numSamples); }

        DemoMix mix;
    };
} // namespace

std::unique_ptr<InputSource> makeDemoSource (double seconds)
{
    return std::make_unique<DemoSource> (seconds);
}
} // namespace solmere::render
