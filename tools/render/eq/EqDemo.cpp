#include "tools/render/eq/EqDemo.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace solmere::render
{
namespace
{
    constexpr double twoPi = 6.283185307179586;

    double midiToHz (double note) { return 440.0 * std::pow (2.0, (note - 69.0) / 12.0); }

    /** A bass riff at 100 bpm, one note per beat (MIDI notes), low enough for the EQ's source
        estimation to hear a clear bass (most energy below 220 Hz, almost none above 3 kHz). */
    constexpr int bassNotes[] { 40, 40, 47, 50, 52, 52, 50, 45, 43, 43, 50, 52, 54, 52, 50, 47 };
    constexpr double bassBeat = 0.6;

    /** The sung line: a note (MIDI) and a vowel per syllable. */
    struct Syllable
    {
        int note, vowel;
    };
    constexpr Syllable melody[] { { 62, 0 }, { 65, 1 }, { 67, 3 }, { 69, 0 }, { 67, 2 }, { 65, 1 }, { 64, 3 }, { 62, 0 },
                                  { 60, 1 }, { 62, 0 }, { 65, 2 }, { 67, 0 }, { 69, 3 }, { 65, 1 }, { 64, 0 }, { 62, 3 } };
    constexpr double syllableSeconds = 0.8;

    /** Formant frequencies and bandwidths (Hz) of the vowels a, e, i, o. */
    struct Vowel
    {
        double frequency[4], bandwidth[4];
    };
    constexpr Vowel vowels[] {
        { { 750, 1800, 2700, 3500 }, { 90, 120, 150, 170 } },
        { { 450, 2100, 2800, 3600 }, { 80, 120, 150, 170 } },
        { { 300, 2400, 3000, 3700 }, { 70, 120, 150, 170 } },
        { { 480, 1600, 2600, 3400 }, { 80, 110, 150, 170 } },
    };

    /** Magnitude of a formant as a resonant band-pass: 1 at its centre, falling 6 dB per octave
        beyond its bandwidth on either side. */
    double resonance (double f, double formant, double bandwidth)
    {
        const double detune = (formant / bandwidth) * (f / formant - formant / f);
        return 1.0 / std::sqrt (1.0 + detune * detune);
    }

    /** How strong each formant is. The voice is bright (strong second and third formants, a weak
        first) so that its energy lies where the EQ's analysis expects a voice's: little below
        220 Hz, most between 500 Hz and 3 kHz. */
    constexpr double formantLevel[4] { 0.3, 1.0, 0.9, 0.3 };

    /** The chest: a broad resonance under the formants that carries the pitch. */
    constexpr double chestHz = 300.0, chestBandwidth = 300.0, chestLevel = 0.3;

    /** A note's gain at t seconds into it: 1 in the middle, rising over `attack` seconds and
        falling over the last `release` seconds of its length, 0 outside. */
    double noteEnvelope (double t, double length, double attack, double release)
    {
        if (t < 0.0 || t >= length)
            return 0.0;
        return std::min ({ 1.0, t / attack, (length - t) / release });
    }
} // namespace

EqDemo::EqDemo (DemoSourceKind k, double switchAt, double rate)
    : kind (k), switchSeconds (switchAt), sampleRate (rate), room ((size_t) std::max (1.0, std::round (0.013 * rate)), 0.0f)
{
}

float EqDemo::bassSample (double seconds)
{
    const auto beat = (int64_t) std::floor (seconds / bassBeat);
    const double t = seconds - (double) beat * bassBeat;
    const double frequency = midiToHz (bassNotes[beat % (int64_t) std::size (bassNotes)]);
    bassPhase = std::fmod (bassPhase + twoPi * frequency / sampleRate, twoPi);

    // A plucked string: bright at the attack, the upper harmonics dying faster than the fundamental.
    const double bright = std::exp (-t / 0.12);
    const double p = bassPhase;
    const double tone = std::sin (p) + (0.45 + 0.15 * bright) * std::sin (2.0 * p) + 0.12 * bright * std::sin (3.0 * p)
                        + 0.05 * bright * std::sin (4.0 * p);
    const double level = (0.55 + 0.45 * std::exp (-t / 0.25)) * noteEnvelope (t, bassBeat * 0.92, 0.004, 0.03);
    return (float) (0.22 * level * tone);
}

void EqDemo::updateVoice (double seconds)
{
    const double syllablePosition = seconds / syllableSeconds;
    const auto index = (int64_t) std::floor (syllablePosition);
    const double t = (syllablePosition - (double) index) * syllableSeconds;
    const auto& now = melody[index % (int64_t) std::size (melody)];
    const auto& before = melody[(index + (int64_t) std::size (melody) - 1) % (int64_t) std::size (melody)];

    // Glide into the note over 70 ms, then a vibrato that starts after a quarter of a second.
    const double glide = std::min (1.0, t / 0.07);
    const double vibrato = t > 0.25 ? 0.35 * std::min (1.0, (t - 0.25) / 0.2) * std::sin (twoPi * 5.5 * t) : 0.0;
    const double f0 = midiToHz ((double) before.note + ((double) now.note - (double) before.note) * glide + vibrato);
    voiceIncrement = twoPi * f0 / sampleRate;

    // The vowel moves from the last one to this one over 90 ms.
    const double morph = std::min (1.0, t / 0.09);
    const auto& from = vowels[before.vowel];
    const auto& to = vowels[now.vowel];
    for (int k = 0; k < numHarmonics; ++k)
    {
        const double f = f0 * (k + 1);
        if (f > 0.45 * sampleRate)
        {
            harmonicGain[(size_t) k] = 0.0f;
            continue;
        }
        double formants = chestLevel * resonance (f, chestHz, chestBandwidth);
        for (int i = 0; i < 4; ++i)
        {
            const double formant = from.frequency[i] + (to.frequency[i] - from.frequency[i]) * morph;
            const double bandwidth = from.bandwidth[i] + (to.bandwidth[i] - from.bandwidth[i]) * morph;
            formants += formantLevel[i] * resonance (f, formant, bandwidth);
        }
        harmonicGain[(size_t) k] = (float) (formants / std::pow (k + 1.0, 0.6)); // the glottal pulse falls with frequency
    }

    // Syllables are sung legato: the level dips between them instead of stopping.
    voiceLevel = (float) (0.25 + 0.75 * noteEnvelope (t, syllableSeconds, 0.06, 0.08));
}

float EqDemo::voiceSample (double seconds)
{
    if (position % controlInterval == 0)
        updateVoice (seconds);
    voicePhase = std::fmod (voicePhase + voiceIncrement, twoPi);

    double voiced = 0.0;
    for (int k = 0; k < numHarmonics; ++k)
        if (harmonicGain[(size_t) k] > 0.0f)
            voiced += (double) harmonicGain[(size_t) k] * std::sin ((k + 1) * voicePhase);

    // Breath: noise above about 2 kHz, following the voice.
    const float white = std::uniform_real_distribution<float> (-1.0f, 1.0f) (noiseSource);
    breathLow += (white - breathLow) * 0.23f;
    const double breath = 0.02 * (double) (white - breathLow);

    return (float) (0.1 * (double) voiceLevel * (voiced + breath));
}

void EqDemo::render (float* left, float* right, int numSamples)
{
    for (int i = 0; i < numSamples; ++i, ++position)
    {
        const double seconds = (double) position / sampleRate;
        const bool voice = kind == DemoSourceKind::vocals || (kind == DemoSourceKind::both && seconds >= switchSeconds);
        if (! voice)
        {
            left[i] = right[i] = bassSample (seconds);
            continue;
        }
        // The voice in a small room: an early reflection, opposite on the two sides, widens it and
        // leaves the mono sum alone.
        const float x = voiceSample (kind == DemoSourceKind::both ? seconds - switchSeconds : seconds);
        const float reflection = roomWidth * room[(size_t) roomPosition];
        room[(size_t) roomPosition] = x;
        roomPosition = (roomPosition + 1) % (int) room.size();
        left[i] = x + reflection;
        right[i] = x - reflection;
    }
}

namespace
{
    class EqDemoSource final : public StreamSource
    {
    public:
        EqDemoSource (DemoSourceKind k, double seconds)
            : StreamSource (48000.0, seconds), kind (k), switchSeconds (seconds * 0.5), demo (k, switchSeconds)
        {
        }

    private:
        void restart() override { demo = EqDemo (kind, switchSeconds); }
        void renderNext (float* left, float* right, int numSamples) override { demo.render (left, right, numSamples); }

        DemoSourceKind kind;
        double switchSeconds;
        EqDemo demo;
    };
} // namespace

std::unique_ptr<InputSource> makeEqDemoSource (DemoSourceKind kind, double seconds)
{
    return std::make_unique<EqDemoSource> (kind, seconds);
}
} // namespace solmere::render
