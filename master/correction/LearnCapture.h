#pragma once

#include "core/Profiles.h"

#include <array>

namespace solmere::master
{
/** The twelve values a Learn passage averages: one block's measurements, or a passage's means. */
struct PassageValues
{
    BandValues shares {};      // band energy shares, band order
    float crestDb = 0.0f;      // crest factor in dB
    float rmsDb = 0.0f;        // RMS level in dBFS
    float transient = 0.0f;    // transient measure (spectral flux)
    float sideToMid = 0.0f;    // side-to-mid ratio
    float correlation = 0.0f;  // stereo correlation
};

/** What a completed Learn passage left behind; the defaults are those of a state without one. */
struct LearnedProfile
{
    bool present = false;
    BandValues dimensions { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f }; // 0.5 = on the expected share
    std::array<float, 3> dynamics { 10.0f, -18.0f, 0.08f };              // crest dB, RMS dB, transient
    std::array<float, 2> stereo { 0.42f, 0.75f };                         // side-to-mid, correlation
    int dynamicsClass = 0;                                                // chooseDynamicsProfile of dynamics
};

/** The audio-thread accumulator of one Learn passage: loudness-weighted means of the frame
    measurements over a passage of usable audio. LearnSession owns the request, the capture state and
    the learned profile, and drives this class once per analysis frame; prepareToPlay calls reset(). */
class LearnCapture
{
public:
    /** A request during a capture closes it only after this much usable audio. */
    static constexpr double minimumCloseSeconds = 2.5;

    /** Rounding allowance on summed block lengths, so that blocks adding up to 7.5 s reach 7.5 s. */
    static constexpr double timeTolerance = 1.0e-9;

    /** Passage length in seconds of a profile row: half its Learn window (6.5 to 8.5 s). */
    static float passageSeconds (const MasterProfile& profile) noexcept { return profile.learnWindowSeconds * 0.5f; }

    /** Clears the accumulators and the progress: a new passage starts. */
    void begin() noexcept;

    /** Clears the accumulators and the progress (prepareToPlay); the passage means stay. */
    void reset() noexcept { begin(); }

    /** Sets the passage means to 0 (a new Learn discards the old passage). */
    void clearPassageMeans() noexcept { means = {}; }

    /** Adds one usable block of numSamples samples; returns true once the passage length is reached. */
    bool addBlock (const PassageValues& block, float monoRms, int numSamples, double sampleRate, float passageLengthSeconds) noexcept;

    /** True when enough audio is captured for a learn request to close the passage early. */
    bool canClose() const noexcept { return seconds + timeTolerance >= minimumCloseSeconds; }

    /** Turns the sums into passage means and clears the accumulators; false (nothing changes) without weight. */
    bool finish() noexcept;

    /** Share of the passage length captured, 0..1 (1 after a successful finish). */
    float getProgress() const noexcept { return progress; }

    /** Seconds of usable audio in the current passage. */
    double getCapturedSeconds() const noexcept { return seconds; }

    /** The means of the last finished passage. */
    const PassageValues& getPassageMeans() const noexcept { return means; }

private:
    // Double accumulators keep the passage end on the block where the seconds really add up.
    std::array<double, 12> sums {};
    double weight = 0.0;
    double seconds = 0.0;
    float progress = 0.0f;
    PassageValues means;
};

/** The learned profile of passage means against the expected shares the dimensions are measured from. */
LearnedProfile makeLearnedProfile (const PassageValues& means, const BandValues& expectedShares) noexcept;

/** Fills the seven dimension values the EQ corrects from: the live ones without a learned profile,
    the learned ones in Learn, and (1 - followBlend) * learned + followBlend * live in Follow. */
void correctionDimensions (const float* live, const LearnedProfile& learned, bool follow, float followBlend, float* out) noexcept;

/** The dynamics measurement the compressor and maximizer targets use: live, or blended with the learned one. */
std::array<float, 3> correctionDynamics (const std::array<float, 3>& live, const LearnedProfile& learned,
                                          bool follow, float followBlend) noexcept;

/** Stereo width target from the live image, blended with the learned image's target when learned. */
float correctionStereoTarget (float sideToMid, float correlation, const LearnedProfile& learned,
                              bool follow, float followBlend) noexcept;
} // namespace solmere::master
