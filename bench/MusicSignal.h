// A music-like stereo test signal for the benchmarks: pink-ish noise (a bed with the falling
// spectrum of a mix), a bass line, and drum-like transients (kick, snare, hats) that reach full
// scale, so a master's limiter has real work to do. Deterministic (fixed seed).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

namespace solmere_bench
{
constexpr double benchRate = 48000.0;

/** Four seconds (two bars at 120 BPM, twice, with different noise) of 48 kHz stereo, peak-normalised. */
class MusicSignal
{
public:
    static constexpr int length = 4 * 48000;

    /** peak: the largest |sample| of either channel after normalisation. */
    explicit MusicSignal (float peak = 1.0f)
    {
        std::mt19937 rng (11);
        std::normal_distribution<float> white (0.0f, 1.0f);
        for (auto& ch : channels)
            ch.assign ((size_t) length, 0.0f);

        // Paul Kellet's economy pink filter, one per source (common, left, right).
        struct Pink
        {
            float b0 = 0, b1 = 0, b2 = 0;
            float next (float w) noexcept
            {
                b0 = 0.99765f * b0 + w * 0.0990460f;
                b1 = 0.96300f * b1 + w * 0.2965164f;
                b2 = 0.57000f * b2 + w * 1.0526913f;
                return (b0 + b1 + b2 + w * 0.1848f) * 0.25f;
            }
        } common, side[2];

        constexpr float twoPi = 6.2831853f;
        const float fs = (float) benchRate;
        const float beat = 0.5f * fs; // samples per beat at 120 BPM
        const float bassNotes[] { 55.0f, 55.0f, 73.42f, 65.41f, 55.0f, 82.41f, 73.42f, 61.74f };
        float bassPhase = 0.0f, kickPhase = 0.0f;
        float snareEnv = 0.0f, hatEnv = 0.0f;
        float hatHp = 0.0f, hatPrev = 0.0f;

        for (int i = 0; i < length; ++i)
        {
            const float posInBeat = std::fmod ((float) i, beat);
            const int beatIndex = (int) ((float) i / beat);
            const float t = posInBeat / fs;

            // Kick on every beat: a pitch-dropping sine with a fast decay.
            if (posInBeat < 1.0f)
                kickPhase = 0.0f;
            const float kickFrequency = 48.0f + 110.0f * std::exp (-t * 35.0f);
            kickPhase += twoPi * kickFrequency / fs;
            const float kick = std::sin (kickPhase) * std::exp (-t * 9.0f);

            // Snare on the off-beats (2 and 4), hats on every eighth.
            if (posInBeat < 1.0f && beatIndex % 2 == 1)
                snareEnv = 1.0f;
            if (std::fmod ((float) i, beat * 0.5f) < 1.0f)
                hatEnv = 1.0f;
            snareEnv *= 0.99975f - 0.0002f * snareEnv;
            hatEnv *= 0.9985f;
            const float n = white (rng);
            hatHp = 0.9f * (hatHp + n - hatPrev);
            hatPrev = n;
            const float snare = snareEnv * (0.6f * n + 0.4f * std::sin (twoPi * 190.0f * (float) i / fs));
            const float hat = 0.25f * hatEnv * hatHp;

            bassPhase += twoPi * bassNotes[(beatIndex / 2) % 8] / fs;
            const float bass = 0.35f * std::sin (bassPhase) + 0.08f * std::sin (2.0f * bassPhase);

            const float bed = 0.5f * common.next (white (rng));
            const float centre = 0.8f * kick + bass + 0.45f * snare + bed;
            channels[0][(size_t) i] = centre + 0.3f * side[0].next (white (rng)) + 0.6f * hat;
            channels[1][(size_t) i] = centre + 0.3f * side[1].next (white (rng)) + 0.4f * hat;
        }

        float largest = 0.0f;
        for (auto& ch : channels)
            for (float x : ch)
                largest = std::max (largest, std::abs (x));
        for (auto& ch : channels)
            for (auto& x : ch)
                x *= peak / largest;
    }

    /** Copies the next numSamples of each channel into the destinations, wrapping around. */
    void copyNext (float* const* destinations, int numChannels, int numSamples) noexcept
    {
        for (int done = 0; done < numSamples;)
        {
            const int n = std::min (numSamples - done, length - (int) position);
            for (int ch = 0; ch < numChannels; ++ch)
                std::copy_n (channels[std::min (ch, 1)].begin() + (std::ptrdiff_t) position, n, destinations[ch] + done);
            done += n;
            position = (position + (size_t) n) % (size_t) length;
        }
    }

    const std::vector<float>& channel (int ch) const noexcept { return channels[std::min (ch, 1)]; }

private:
    std::vector<float> channels[2];
    size_t position = 0;
};
} // namespace solmere_bench
