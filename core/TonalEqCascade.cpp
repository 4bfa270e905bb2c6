// The cascade of TonalEq, run as a pipeline across the sections.
//
// A single section's recursion is a dependency chain of four float operations per sample, so nine
// sections in a row leave the processor waiting. Here every (section, channel) pair is one lane of a
// float vector: at step t the lane of chain position p filters sample t - p, taking its input from
// the output of position p - 1 one step earlier. Each lane performs exactly the operations of the
// plain recursion in the same order (this file is built without multiply-add contraction), so the
// output is identical to it.
//
// Positions are strided across the V vectors: pair j of vector v (one lane per channel) holds
// position j V + v. Vector v then takes its input from vector v - 1 lane for lane, and only vector 0
// needs a shuffle: vector V - 1 moved up by one pair, with the new input sample in front.
// Lanes outside the block (the first and last chain-length steps) keep their state untouched.
//
// Baseline x86-64 runs four-float vectors; where the CPU has AVX2, a second build of the same code
// runs eight-float vectors (GCC function multiversioning, chosen at load time).

#include "core/TonalEq.h"

#include "core/HotLoop.h"

namespace solmere
{
namespace
{
template <int Width>
struct VectorTypes;

template <>
struct VectorTypes<4>
{
    typedef float Vec __attribute__ ((vector_size (16)));
    typedef int Mask __attribute__ ((vector_size (16)));
};

template <>
struct VectorTypes<8>
{
    typedef float Vec __attribute__ ((vector_size (32)));
    typedef int Mask __attribute__ ((vector_size (32)));
};

// Stereo on four lanes needs the most vectors: two positions per vector.
constexpr int maxVectors = (TonalEq::numSections + 1) / 2;

template <int Width>
struct Lanes
{
    using Vec = typename VectorTypes<Width>::Vec;
    using Mask = typename VectorTypes<Width>::Mask;
    Vec b0[maxVectors], b1[maxVectors], b2[maxVectors], a1[maxVectors], a2[maxVectors];
    Vec z1[maxVectors], z2[maxVectors];
    Mask position[maxVectors];
};

// Everything below is inlined into the entry point of its build, so each build gets its own code.
#define SOLMERE_INLINE inline __attribute__ ((always_inline))

template <int Width, int Vectors, int Channels, bool Masked>
SOLMERE_INLINE void step (Lanes<Width>& lanes, typename Lanes<Width>::Vec (&y)[Vectors], const typename Lanes<Width>::Vec& input,
                          int t, int numSamples) noexcept
{
    using Vec = typename Lanes<Width>::Vec;
    using Mask = typename Lanes<Width>::Mask;

    // Every lane takes the previous step's output of the position below it: vector 0 takes the last
    // vector moved up by one pair of lanes, with the input pair in front.
    Vec in[Vectors];
    const Vec& last = y[Vectors - 1];
    if constexpr (Width == 4 && Channels == 2)
        in[0] = __builtin_shufflevector (input, last, 0, 1, 4, 5);
    else if constexpr (Width == 4)
        in[0] = __builtin_shufflevector (input, last, 0, 4, 5, 6);
    else if constexpr (Channels == 2)
        in[0] = __builtin_shufflevector (input, last, 0, 1, 8, 9, 10, 11, 12, 13);
    else
        in[0] = __builtin_shufflevector (input, last, 0, 8, 9, 10, 11, 12, 13, 14);
    for (int v = 1; v < Vectors; ++v)
        in[v] = y[v - 1];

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

template <int Width, int Vectors, int Channels>
SOLMERE_INLINE void runPipeline (Lanes<Width>& lanes, float* const* data, int numSamples, int chainLength) noexcept
{
    using Vec = typename Lanes<Width>::Vec;
    Vec y[Vectors] {};
    const int latency = chainLength - 1;
    const int total = numSamples + latency;
    // The last position's first lane.
    const int outVector = latency % Vectors;
    const int outLane = Channels * (latency / Vectors);
    float* const first = data[0];
    float* const second = data[Channels - 1];

    // The input pair of step t (zeros past the block) and the output pair that step t completes.
    Vec x {};
    auto load = [&] (int t)
    {
        x[0] = t < numSamples ? first[t] : 0.0f;
        if constexpr (Channels == 2)
            x[1] = t < numSamples ? second[t] : 0.0f;
    };
    auto output = [&] (int t)
    {
        first[t - latency] = y[outVector][outLane];
        if constexpr (Channels == 2)
            second[t - latency] = y[outVector][outLane + 1];
    };

    int t = 0;
    for (; t < latency; ++t)
    {
        load (t);
        step<Width, Vectors, Channels, true> (lanes, y, x, t, numSamples);
    }

    for (; t < numSamples; ++t)
    {
        x[0] = first[t];
        if constexpr (Channels == 2)
            x[1] = second[t];
        step<Width, Vectors, Channels, false> (lanes, y, x, t, numSamples);
        output (t);
    }

    for (; t < total; ++t)
    {
        load (t);
        step<Width, Vectors, Channels, true> (lanes, y, x, t, numSamples);
        output (t);
    }
}

template <int Width, int Channels>
SOLMERE_INLINE void dispatch (int vectors, Lanes<Width>& lanes, float* const* data, int numSamples, int chainLength) noexcept
{
    switch (vectors)
    {
        case 1: runPipeline<Width, 1, Channels> (lanes, data, numSamples, chainLength); break;
        case 2: runPipeline<Width, 2, Channels> (lanes, data, numSamples, chainLength); break;
        case 3: runPipeline<Width, 3, Channels> (lanes, data, numSamples, chainLength); break;
        case 4: if constexpr (Width == 4 && Channels == 2) runPipeline<Width, 4, Channels> (lanes, data, numSamples, chainLength); break;
        default: if constexpr (Width == 4 && Channels == 2) runPipeline<Width, maxVectors, Channels> (lanes, data, numSamples, chainLength); break;
    }
}

/** The sections of the chain, in order, with their states (two per section). */
struct Chain
{
    const BiquadCoefficients* coefficients[TonalEq::numSections];
    float* z1[TonalEq::numSections];
    float* z2[TonalEq::numSections];
    int length;
};

template <int Width>
SOLMERE_INLINE void runCascade (const Chain& chain, float* const* data, int numChannels, int firstState, int numSamples) noexcept
{
    Lanes<Width> lanes;
    const int pairsPerVector = Width / numChannels;
    const int vectors = (chain.length + pairsPerVector - 1) / pairsPerVector;
    for (int v = 0; v < vectors; ++v)
    {
        for (int l = 0; l < Width; ++l)
        {
            const int p = (l / numChannels) * vectors + v, state = firstState + l % numChannels;
            // Padding lanes past the chain end are identities with zero state; their output is never read.
            const bool inChain = p < chain.length;
            const BiquadCoefficients c = inChain ? *chain.coefficients[p] : BiquadCoefficients {};
            lanes.b0[v][l] = c.b0;
            lanes.b1[v][l] = c.b1;
            lanes.b2[v][l] = c.b2;
            lanes.a1[v][l] = c.a1;
            lanes.a2[v][l] = c.a2;
            lanes.z1[v][l] = inChain ? chain.z1[p][state] : 0.0f;
            lanes.z2[v][l] = inChain ? chain.z2[p][state] : 0.0f;
            lanes.position[v][l] = p;
        }
    }

    if (numChannels == 2)
        dispatch<Width, 2> (vectors, lanes, data, numSamples, chain.length);
    else
        dispatch<Width, 1> (vectors, lanes, data, numSamples, chain.length);

    for (int v = 0; v < vectors; ++v)
    {
        for (int l = 0; l < Width; ++l)
        {
            const int p = (l / numChannels) * vectors + v, state = firstState + l % numChannels;
            if (p < chain.length)
            {
                chain.z1[p][state] = lanes.z1[v][l];
                chain.z2[p][state] = lanes.z2[v][l];
            }
        }
    }
}

#undef SOLMERE_INLINE

#if SOLMERE_HAS_X86_64_V3_CLONES
__attribute__ ((target ("default")))
#endif
void cascade (const Chain& chain, float* const* data, int numChannels, int firstState, int numSamples) noexcept
{
    runCascade<4> (chain, data, numChannels, firstState, numSamples);
}

#if SOLMERE_HAS_X86_64_V3_CLONES
__attribute__ ((target ("arch=x86-64-v3")))
void cascade (const Chain& chain, float* const* data, int numChannels, int firstState, int numSamples) noexcept
{
    runCascade<8> (chain, data, numChannels, firstState, numSamples);
}
#endif
} // namespace

void TonalEq::processLanes (float* const* data, int numChannels, int firstState, int numSamples) noexcept
{
    jassert (numChannels == 1 || (numChannels == 2 && firstState == 0));
    int sections[numSections];
    Chain chain {};
    chain.length = collectActiveSections (sections, firstState == 0, firstState + numChannels > 1);
    if (chain.length == 0)
        return;

    for (int p = 0; p < chain.length; ++p)
    {
        chain.coefficients[p] = &coefficients[(size_t) sections[p]];
        chain.z1[p] = z1[sections[p]];
        chain.z2[p] = z2[sections[p]];
    }
    cascade (chain, data, numChannels, firstState, numSamples);
}
} // namespace solmere
