#pragma once

#include "core/DspMath.h"
#include "core/Profiles.h"

#include <array>
#include <cstdint>

namespace solmere
{
/** One second-order section, normalised so that a0 = 1. The default is the identity. */
struct BiquadCoefficients
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;

    /** True for b0 = 1 and every other coefficient 0. */
    bool isIdentity() const noexcept { return b0 == 1.0f && b1 == 0.0f && b2 == 0.0f && a1 == 0.0f && a2 == 0.0f; }
};

/** The shared tonal EQ: per channel a cascade of a low-cut high-pass, the seven band sections
    and a high-cut low-pass, with the per-block smoothing and design of the band and cut controls.
    Everything runs on the audio thread except prepare(). */
class TonalEq
{
public:
    /** Sections are stored as the seven bands in band order, then the low cut, then the high cut. */
    static constexpr int numSections = numBands + 2;
    static constexpr int lowCutSection = numBands;
    static constexpr int highCutSection = numBands + 1;
    /** Filter state exists for two channels: channel 0 uses the first, every other channel the second. */
    static constexpr int numStates = 2;

    /** Every section starts as the identity, every band at its start frequency and Q. */
    TonalEq();

    /** Sets the smoothed amounts, resets the ramps for the rate, clears the state and designs every section. */
    void prepare (double sampleRate, const BandValues& effectiveAmounts, float lowCutNorm, float highCutNorm) noexcept;

    /** Clears z1 and z2 of all nine sections (releaseResources). */
    void clearState() noexcept;

    /** Per-block band preparation: smoothing, gain and frequency ramps, Q, then the band design.
        Clamps each frequency norm to 0..1 in place so the caller can store it as the held frequency. */
    void prepareBands (const BandValues& effectiveAmounts, BandValues& effectiveFrequencyNorms, int numSamples) noexcept;

    /** Designs the seven band sections from the current gain, frequency and Q; nothing before prepare. */
    void updateBandCoefficients() noexcept;

    /** Per-block cut preparation: 450 ms ramps towards the cut values, then the edge design. */
    void prepareCuts (float lowCutNorm, float highCutNorm, int numSamples) noexcept;

    /** Designs the low-cut and high-cut sections from normalised cut values; nothing before prepare. */
    void updateEdgeCoefficients (float lowCutNorm, float highCutNorm) noexcept;

    /** Runs the nine-section cascade in place over every channel. */
    void process (float* const* channels, int numChannels, int numSamples) noexcept;

    /** The smoothed amount of a band (0.5 for an invalid index). */
    float getSmoothedAmount (int band) const noexcept;
    /** All seven smoothed amounts, for publishing. */
    const BandValues& getSmoothedAmounts() const noexcept { return smoothedAmounts; }
    /** Makes a band's smoothed amount jump, as an applied suggested move does. */
    void setSmoothedAmount (int band, float amount) noexcept;

    /** Gain in dB used by the band's last design (0 for an invalid index). */
    float getCurrentGainDb (int band) const noexcept;
    /** Frequency in Hz used by the band's last design (0 for an invalid index). */
    float getCurrentFrequencyHz (int band) const noexcept;
    /** Q used by the band's last design (ignored by the two shelves; 0 for an invalid index). */
    float getCurrentQ (int band) const noexcept;
    /** The largest current band gain in dB, at least 0; drives the EQ trim. */
    float maxCurrentGainDb() const noexcept;

    /** Coefficients of a section (bands 0..6, then lowCutSection, highCutSection). */
    const BiquadCoefficients& getCoefficients (int section) const noexcept;

    /** The rate given to prepare (0 before). */
    double getSampleRate() const noexcept { return sampleRate; }

    /** Low-cut corner in Hz for a normalised value, 0 when off (no limit from the sample rate). */
    static float lowCutHz (float norm) noexcept;
    /** High-cut corner in Hz for a normalised value, 0 when off (no limit from the sample rate). */
    static float highCutHz (float norm) noexcept;
    /** The frequency a section is designed at for a requested one: no section sits above 0.45 of the
        sample rate, where the cookbook sections would fold over Nyquist. */
    static float designedFrequencyHz (float frequencyHz, double sampleRate) noexcept;

private:
    int collectActiveSections (int* chain, bool usesFirst, bool usesSecond) const noexcept;
    // One or two channels through the cascade; with one channel, firstState picks its state.
    void processLanes (float* const* data, int numChannels, int firstState, int numSamples) noexcept;
    void clearNonFiniteState() noexcept;

    double sampleRate = 0.0;
    BandValues smoothedAmounts {}, currentGainDb {}, currentFrequencyHz {}, currentQ {};
    std::array<LinearRamp, numBands> gainRamps, frequencyRamps;
    LinearRamp lowCutRamp, highCutRamp;

    // What each section was last designed from (bit patterns, the rate last): the design is a pure
    // function of them, so a block in which they did not move keeps its coefficients. The same for
    // each band's frequency from its normalised value.
    struct DesignedFrom
    {
        std::uint32_t bits[4] {};
        bool valid = false;

        /** Whether the values are those of the last call; remembers them either way. */
        bool same (float a, float b, float c, float d) noexcept;
    };
    std::array<DesignedFrom, numSections> designedFrom {};
    std::array<DesignedFrom, numBands> frequencyFrom {};
    BandValues frequencyFromNorm {};

    std::array<BiquadCoefficients, numSections> coefficients {};
    float z1[numSections][numStates] {};
    float z2[numSections][numStates] {};
};
} // namespace solmere
