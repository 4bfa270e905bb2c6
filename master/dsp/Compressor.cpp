#include "master/dsp/Compressor.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace solmere::master
{
namespace
{
constexpr int groupLength = 8;
constexpr int chunkLength = 256; // samples whose gains are worked out before they are applied
constexpr float floorDb = -96.0f;

// Nothing real is louder than +60 dBFS; capping the detector there lets it come back within about
// a second after an overflow instead of releasing from hundreds of dB.
constexpr float largestLevel = 1000.0f;

// 20 log10(x) and 10^(x / 20) through log2 and exp2, which libm computes several times faster
// than log10 and pow (within an ulp of the same values).
constexpr float dbPerOctave = 6.0205999132796239f; // 20 log10(2)
constexpr float octavesPerDb = 0.16609640474436813f; // log2(10) / 20

// a when c holds, else b, without a branch: the knee region and the attack or release choice follow
// the music, so a branch would be mispredicted often.
inline float select (bool c, float a, float b) noexcept
{
    std::uint32_t ua, ub;
    std::memcpy (&ua, &a, sizeof (ua));
    std::memcpy (&ub, &b, sizeof (ub));
    const std::uint32_t mask = 0u - (std::uint32_t) c;
    const std::uint32_t bits = (ua & mask) | (ub & ~mask);
    float result;
    std::memcpy (&result, &bits, sizeof (result));
    return result;
}

float detectorDb (float linear) noexcept
{
    const float x = linear + 1.0e-9f;
    return x > 0.0f ? std::max (floorDb, dbPerOctave * std::log2 (x)) : floorDb;
}
} // namespace

void Compressor::prepare (double newSampleRate)
{
    jassert (newSampleRate > 0.0);
    sampleRate = (float) (newSampleRate > 0.0 ? newSampleRate : 44100.0);
    attackCoefficientOf.forget();
    releaseCoefficientOf.forget();
    reset();
}

void Compressor::reset() noexcept
{
    state = State {};
}

Compressor::BlockCoefficients Compressor::makeCoefficients (const CompressorSettings& s) noexcept
{
    jassert (std::isfinite (s.glue) && std::isfinite (s.speed) && std::isfinite (s.mix));
    const float glue = std::clamp (s.glue, 0.0f, 1.0f);
    const float speed = std::clamp (s.speed, 0.0f, 1.0f);

    float ratio = std::min (1.15f + 1.85f * glue, 3.0f);
    if (s.punchLock)
        ratio = std::min (ratio, 2.5f);

    const float minimumAttack = s.punchLock ? 0.018f : 0.007f;
    const float crestDb = s.crestAverageDb;
    const float crestWeight = crestDb < 6.0f ? 1.0f : 1.0f - (std::min (crestDb, 18.0f) - 6.0f) / 12.0f;
    const float transientWeight = std::clamp (8.0f * s.transientAverage, 0.0f, 1.0f);
    const float peakWeight = std::clamp (0.48f - 0.16f * crestWeight + 0.1f * transientWeight, 0.2f, 0.58f);
    const float release = std::clamp (0.44f - 0.335f * speed + 0.075f * crestWeight - 0.055f * transientWeight, 0.085f, 0.52f);
    const float attack = std::max (0.06f - 0.053f * speed, minimumAttack);
    const float crest = s.blockCrest;
    const float punchFactor = crest < 2.2f ? 1.0f : 1.0f - 0.42f * (std::min (crest, 5.0f) - 2.2f) / 2.8f;

    BlockCoefficients k {};
    k.ratioFactor = 1.0f - 1.0f / ratio;
    k.thresholdDb = -10.5f - 12.5f * glue;
    k.peakWeight = peakWeight;
    k.punchFactor = punchFactor;
    k.rmsCoefficient = rmsCoefficientOf.of (sampleRate, [] (float fs) { return std::exp (-8.0f / (0.055f * fs)); });
    k.attackCoefficient = attackCoefficientOf.of (attack, [this] (float seconds) { return std::exp (-8.0f / (sampleRate * seconds)); });
    k.releaseCoefficient = releaseCoefficientOf.of (release, [this] (float seconds) { return std::exp (-8.0f / (sampleRate * seconds)); });
    k.punchLock = s.punchLock;
    return k;
}

namespace
{
// A group holding NaN or infinity says nothing about the level: the detector and the envelope hold,
// so one corrupt sample cannot poison them. A finite overflow of the sum still counts.
inline bool isCorrupt (float sumOfSquares, float peak) noexcept
{
    return std::isnan (sumOfSquares) || ! std::isfinite (peak);
}

// The gain computer's static curve: dB of reduction for a detector level in dB.
template <typename Coefficients>
inline float reductionFor (float level, const Coefficients& k) noexcept
{
    const float over = level - k.thresholdDb;

    // Above the knee: over times the ratio factor; inside it the soft curve; below it nothing.
    const float line = over * k.ratioFactor;
    const float knee = (over + 3.0f) * (over + 3.0f) / 12.0f * k.ratioFactor;
    float reduction = select (over >= 3.0f, line, select (over > -3.0f, knee, 0.0f));

    if (k.punchLock)
        reduction = std::min (k.punchFactor * reduction, 3.5f);
    return reduction;
}

template <typename State, typename Coefficients>
inline void runGainComputer (State& s, const Coefficients& k, int numChannels) noexcept
{
    if (! isCorrupt (s.groupSumOfSquares, s.groupPeak))
    {
        const float meanSquare = s.groupSumOfSquares / (float) std::max (1, s.samplesCounted * numChannels);
        const float rms = std::min (std::sqrt (meanSquare), largestLevel);
        s.smoothedRms = rms + (s.smoothedRms - rms) * k.rmsCoefficient;

        const float peak = std::min (s.groupPeak, largestLevel);
        const float level = (1.0f - k.peakWeight) * detectorDb (s.smoothedRms) + k.peakWeight * detectorDb (peak);
        const float reduction = reductionFor (level, k);

        const float coefficient = select (reduction > s.envelopeDb, k.attackCoefficient, k.releaseCoefficient);
        s.envelopeDb = reduction + (s.envelopeDb - reduction) * coefficient;
    }

    const float target = s.envelopeDb >= 100.0f ? 0.0f : std::exp2 (-s.envelopeDb * octavesPerDb);
    s.gainStep = (target - s.appliedGain) * 0.125f;

    s.groupPeak = 0.0f;
    s.groupSumOfSquares = 0.0f;
    s.samplesCounted = 0;
    s.subBlockCounter = 0;
}

constexpr int maxGroups = chunkLength / groupLength;

/** A chunk's whole groups worked out stage by stage: each stage runs over every group before the
    next starts, so the logarithms, the exponentials and the group sums of different groups overlap
    and only the cheap recursions (the RMS smoother, the envelope, the gain ramp) go group after group.
    The values are those of running the gain computer group by group. */
struct WholeGroups
{
    float sumOfSquares[maxGroups];
    float peak[maxGroups];
    float smoothedRms[maxGroups];
    float reduction[maxGroups];
    float envelope[maxGroups];
    float target[maxGroups];

    template <int FixedChannels>
    void measure (const float* const* channels, int count, int start, int groups) noexcept
    {
        for (int g = 0; g < groups; ++g)
        {
            float sum = 0.0f, largest = 0.0f;
            for (int j = 0; j < groupLength; ++j)
            {
                float squares = 0.0f;
                for (int ch = 0; ch < (FixedChannels > 0 ? FixedChannels : count); ++ch)
                {
                    const float x = channels[ch][start + g * groupLength + j];
                    squares += x * x;
                    largest = std::max (largest, std::abs (x)); // a NaN sample leaves the peak alone
                }
                sum += squares;
            }
            sumOfSquares[g] = sum;
            peak[g] = largest;
        }
    }

    template <typename State, typename Coefficients>
    void computeGains (State& s, const Coefficients& k, int count, int groups) noexcept
    {
        const float divisor = (float) std::max (1, groupLength * count);
        float rmsState = s.smoothedRms;
        for (int g = 0; g < groups; ++g)
        {
            const float rms = std::min (std::sqrt (sumOfSquares[g] / divisor), largestLevel);
            const float next = rms + (rmsState - rms) * k.rmsCoefficient;
            rmsState = isCorrupt (sumOfSquares[g], peak[g]) ? rmsState : next;
            smoothedRms[g] = rmsState;
        }
        s.smoothedRms = rmsState;

        for (int g = 0; g < groups; ++g)
        {
            const float level = (1.0f - k.peakWeight) * detectorDb (smoothedRms[g])
                              + k.peakWeight * detectorDb (std::min (peak[g], largestLevel));
            reduction[g] = reductionFor (level, k);
        }

        float env = s.envelopeDb;
        for (int g = 0; g < groups; ++g)
        {
            const float r = reduction[g];
            const float coefficient = select (r > env, k.attackCoefficient, k.releaseCoefficient);
            const float next = r + (env - r) * coefficient;
            env = isCorrupt (sumOfSquares[g], peak[g]) ? env : next;
            envelope[g] = env;
        }
        s.envelopeDb = env;

        for (int g = 0; g < groups; ++g)
            target[g] = envelope[g] >= 100.0f ? 0.0f : std::exp2 (-envelope[g] * octavesPerDb);
    }

    /** The applied gain of every sample: seven steps of the previous group's slope, then the new slope
        towards this group's target from where those steps ended. */
    template <typename State>
    void ramp (State& s, float* gains, int groups) noexcept
    {
        float applied = s.appliedGain, step = s.gainStep;
        for (int g = 0; g < groups; ++g)
        {
            float* out = gains + g * groupLength;
            float running = applied;
            for (int j = 0; j < groupLength - 1; ++j)
            {
                running += step;
                out[j] = applied = std::clamp (running, 0.0f, 1.0f);
            }
            step = (target[g] - applied) * 0.125f;
            out[groupLength - 1] = applied = std::clamp (applied + step, 0.0f, 1.0f);
        }
        s.appliedGain = applied;
        s.gainStep = step;
    }
};
} // namespace

template <int FixedChannels>
float Compressor::run (float* const* channels, int numChannels, int numSamples, const BlockCoefficients& k, float mix) noexcept
{
    // The state lives in locals: the audio pointers could alias members as far as the compiler knows.
    // Per chunk, the gains of every sample are worked out first (whole groups stage by stage, a group
    // cut by the chunk's edges sample by sample); then they are applied channel by channel in a loop
    // the compiler vectorises.
    const int count = FixedChannels > 0 ? FixedChannels : numChannels;
    State s = state;
    float largestEnvelope = s.envelopeDb;
    float gains[chunkLength];
    WholeGroups whole;

    for (int start = 0; start < numSamples; start += chunkLength)
    {
        const int n = std::min (chunkLength, numSamples - start);

        // Samples i .. end - 1 of a group cut by the chunk's edges, the last of them completing the
        // group when the counter reaches 8.
        auto partial = [&] (int i, int end)
        {
            const int length = end - i;
            float sum = s.groupSumOfSquares;
            float peak = s.groupPeak;
            for (int j = 0; j < length; ++j)
            {
                float squares = 0.0f;
                for (int ch = 0; ch < count; ++ch)
                {
                    const float x = channels[ch][start + i + j];
                    squares += x * x;
                    peak = std::max (peak, std::abs (x));
                }
                sum += squares;
            }
            s.groupSumOfSquares = sum;
            s.groupPeak = peak;
            s.samplesCounted += length;

            const bool completesGroup = s.subBlockCounter + length == groupLength;
            const int steady = completesGroup ? length - 1 : length;

            // The applied gain moves by the step each sample, clamped to 0..1. The step keeps its sign
            // over the stretch, so clamping the running sum gives exactly the values of clamping each
            // sum in turn, with one dependent addition per sample.
            float gain = s.appliedGain;
            float running = gain;
            float* g = gains + i;
            for (int j = 0; j < steady; ++j)
            {
                running += s.gainStep;
                g[j] = gain = std::clamp (running, 0.0f, 1.0f);
            }
            s.appliedGain = gain;

            if (completesGroup)
            {
                runGainComputer (s, k, count);
                largestEnvelope = std::max (largestEnvelope, s.envelopeDb);
                s.appliedGain = g[length - 1] = std::clamp (s.appliedGain + s.gainStep, 0.0f, 1.0f);
            }
            else
            {
                s.subBlockCounter += length;
            }
        };

        int i = 0;
        if (s.subBlockCounter != 0)
        {
            const int end = std::min (n, groupLength - s.subBlockCounter);
            partial (0, end);
            i = end;
        }
        if (const int groups = (n - i) / groupLength; groups > 0 && s.subBlockCounter == 0)
        {
            whole.measure<FixedChannels> (channels, count, start + i, groups);
            whole.computeGains (s, k, count, groups);
            whole.ramp (s, gains + i, groups);
            for (int g = 0; g < groups; ++g)
                largestEnvelope = std::max (largestEnvelope, whole.envelope[g]);
            i += groups * groupLength;
        }
        if (i < n)
            partial (i, n);

        for (int ch = 0; ch < count; ++ch)
        {
            float* x = channels[ch] + start;
            for (int j = 0; j < n; ++j)
                x[j] = x[j] + mix * (gains[j] * x[j] - x[j]);
        }
    }

    state = s;
    return largestEnvelope;
}

float Compressor::process (float* const* channels, int numChannels, int numSamples, const CompressorSettings& settings) noexcept
{
    jassert (channels != nullptr || numChannels <= 0);

    if (numChannels <= 0 || numSamples <= 0)
        return state.envelopeDb;

    const auto k = makeCoefficients (settings);
    const float mix = std::clamp (settings.mix, 0.0f, 1.0f);

    if (numChannels == 2)
        return run<2> (channels, numChannels, numSamples, k, mix);
    if (numChannels == 1)
        return run<1> (channels, numChannels, numSamples, k, mix);
    return run<0> (channels, numChannels, numSamples, k, mix);
}
} // namespace solmere::master
