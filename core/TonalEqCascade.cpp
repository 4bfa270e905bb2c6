// The cascade of TonalEq, run as a pipeline across the sections.
//
// A single section's recursion is a dependency chain of four float operations per sample, so
// nine sections in a row leave the processor waiting. Here every (section, channel) pair is one
// lane of a four-float vector: at step t the lane of chain position p filters sample t - p, taking
// its input from the output of position p - 1 one step earlier. Each lane performs exactly the
// operations of the plain recursion in the same order, so the output is identical to it.
// Lanes outside the block (the first and last chain-length steps) keep their state untouched.

#include "core/TonalEq.h"

namespace solmere
{
namespace
{
using Vec = float __attribute__ ((vector_size (16)));
using Mask = int __attribute__ ((vector_size (16)));

constexpr int vectorWidth = 4;
constexpr int maxVectors = (2 * TonalEq::numSections + vectorWidth - 1) / vectorWidth;

// Lane l of vector v serves chain position (4v + l) / channels and channel (4v + l) % channels:
// stereo {p L, p R, p+1 L, p+1 R}, mono {p, p+1, p+2, p+3}.
struct Lanes
{
    Vec b0[maxVectors], b1[maxVectors], b2[maxVectors], a1[maxVectors], a2[maxVectors];
    Vec z1[maxVectors], z2[maxVectors];
    Mask position[maxVectors];
};

template <int Vectors, int Channels, bool Masked>
inline void step (Lanes& lanes, Vec (&y)[Vectors], Vec input, int t, int numSamples) noexcept
{
    // Every lane takes the previous step's output of the lane one chain position below it.
    Vec in[Vectors];
    if constexpr (Channels == 2)
    {
        in[0] = __builtin_shufflevector (input, y[0], 0, 1, 4, 5);
        for (int v = 1; v < Vectors; ++v)
            in[v] = __builtin_shufflevector (y[v - 1], y[v], 2, 3, 4, 5);
    }
    else
    {
        in[0] = __builtin_shufflevector (input, y[0], 0, 4, 5, 6);
        for (int v = 1; v < Vectors; ++v)
            in[v] = __builtin_shufflevector (y[v - 1], y[v], 3, 4, 5, 6);
    }

    for (int v = 0; v < Vectors; ++v)
    {
        const Vec out = lanes.b0[v] * in[v] + lanes.z1[v];
        const Vec next1 = lanes.b1[v] * in[v] - lanes.a1[v] * out + lanes.z2[v];
        const Vec next2 = lanes.b2[v] * in[v] - lanes.a2[v] * out;

        if constexpr (Masked)
        {
            // A lane is inside the block while 0 <= t - position < numSamples.
            const Mask active = (lanes.position[v] <= Mask {} + t) & (lanes.position[v] > Mask {} + (t - numSamples));
            lanes.z1[v] = (Vec) (((Mask) next1 & active) | ((Mask) lanes.z1[v] & ~active));
            lanes.z2[v] = (Vec) (((Mask) next2 & active) | ((Mask) lanes.z2[v] & ~active));
        }
        else
        {
            lanes.z1[v] = next1;
            lanes.z2[v] = next2;
        }

        y[v] = out;
    }
}

template <int Vectors, int Channels>
void runPipeline (Lanes& lanes, float* const* data, int numSamples, int chainLength) noexcept
{
    Vec y[Vectors] {};
    const int latency = chainLength - 1;
    const int total = numSamples + latency;
    const int outLane = Channels * latency;
    float* const first = data[0];
    float* const second = data[Channels - 1];

    auto inputAt = [&] (int t) { return Channels == 2 ? Vec { first[t], second[t], 0.0f, 0.0f } : Vec { first[t], 0.0f, 0.0f, 0.0f }; };
    auto output = [&] (int t)
    {
        first[t - latency] = y[outLane / vectorWidth][outLane % vectorWidth];
        if constexpr (Channels == 2)
            second[t - latency] = y[outLane / vectorWidth][outLane % vectorWidth + 1];
    };
    auto edgeStep = [&] (int t)
    {
        step<Vectors, Channels, true> (lanes, y, t < numSamples ? inputAt (t) : Vec {}, t, numSamples);
        if (t >= latency)
            output (t);
    };

    int t = 0;
    for (; t < latency; ++t)
        edgeStep (t);

    for (; t < numSamples; ++t)
    {
        step<Vectors, Channels, false> (lanes, y, inputAt (t), t, numSamples);
        output (t);
    }

    for (; t < total; ++t)
        edgeStep (t);
}

template <int Channels>
void dispatch (int vectors, Lanes& lanes, float* const* data, int numSamples, int chainLength) noexcept
{
    switch (vectors)
    {
        case 1: runPipeline<1, Channels> (lanes, data, numSamples, chainLength); break;
        case 2: runPipeline<2, Channels> (lanes, data, numSamples, chainLength); break;
        case 3: runPipeline<3, Channels> (lanes, data, numSamples, chainLength); break;
        case 4: if constexpr (Channels == 2) runPipeline<4, Channels> (lanes, data, numSamples, chainLength); break;
        default: if constexpr (Channels == 2) runPipeline<maxVectors, Channels> (lanes, data, numSamples, chainLength); break;
    }
}
} // namespace

void TonalEq::processLanes (float* const* data, int numChannels, int firstState, int numSamples) noexcept
{
    jassert (numChannels == 1 || (numChannels == 2 && firstState == 0));
    int chain[numSections];
    const int chainLength = collectActiveSections (chain, firstState == 0, firstState + numChannels > 1);
    if (chainLength == 0)
        return;

    Lanes lanes;
    const int vectors = (numChannels * chainLength + vectorWidth - 1) / vectorWidth;
    for (int lane = 0; lane < vectors * vectorWidth; ++lane)
    {
        const int v = lane / vectorWidth, l = lane % vectorWidth;
        const int p = lane / numChannels, state = firstState + lane % numChannels;
        // Padding lanes past the chain end are identities with zero state; their output is never read.
        const bool inChain = p < chainLength;
        const BiquadCoefficients c = inChain ? coefficients[(size_t) chain[p]] : BiquadCoefficients {};
        lanes.b0[v][l] = c.b0;
        lanes.b1[v][l] = c.b1;
        lanes.b2[v][l] = c.b2;
        lanes.a1[v][l] = c.a1;
        lanes.a2[v][l] = c.a2;
        lanes.z1[v][l] = inChain ? z1[chain[p]][state] : 0.0f;
        lanes.z2[v][l] = inChain ? z2[chain[p]][state] : 0.0f;
        lanes.position[v][l] = p;
    }

    if (numChannels == 2)
        dispatch<2> (vectors, lanes, data, numSamples, chainLength);
    else
        dispatch<1> (vectors, lanes, data, numSamples, chainLength);

    for (int lane = 0; lane < numChannels * chainLength; ++lane)
    {
        const int v = lane / vectorWidth, l = lane % vectorWidth;
        const int p = lane / numChannels, state = firstState + lane % numChannels;
        z1[chain[p]][state] = lanes.z1[v][l];
        z2[chain[p]][state] = lanes.z2[v][l];
    }
}
} // namespace solmere
