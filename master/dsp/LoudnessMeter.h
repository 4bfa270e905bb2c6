#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace solmere::master
{
/** K-weighted loudness of channels 0 and 1 on consecutive 100 ms blocks: momentary (newest 4
    blocks), short-term (newest 30) and integrated (gated at -70 LUFS and 10 LU below the
    absolute-gated mean, over the newest 600 blocks, i.e. a rolling 60 s). */
class LoudnessMeter
{
public:
    /** Stored 100 ms blocks: 60 s. */
    static constexpr int ringSize = 600;

    /** Designs the two K-weighting sections for the rate (in double, stored as float), sets the
        100 ms block length and clears the filter state. */
    void configure (double sampleRate);

    /** Clears the blocks, the partial block and the counts, reads -100 everywhere, and configures. */
    void prepare (double sampleRate);

    /** Asks the audio thread to restart the measurement at its next process call (any thread). */
    void requestReset() noexcept { resetRequested.store (true); }

    /** Measures a block of channels 0 and (when present) 1; higher channels are ignored. */
    void process (const float* const* channels, int numChannels, int numSamples) noexcept;

    /** Momentary loudness, LUFS (-100 until the first block completes). */
    float getMomentaryLufs() const noexcept { return momentary.load (std::memory_order_relaxed); }

    /** Short-term loudness, LUFS. */
    float getShortTermLufs() const noexcept { return shortTerm.load (std::memory_order_relaxed); }

    /** Gated loudness over the stored blocks, LUFS (-100 when no block passes the gates). */
    float getIntegratedLufs() const noexcept { return integrated.load (std::memory_order_relaxed); }

    /** Samples per 100 ms block at the configured rate. */
    int getBlockLength() const noexcept { return blockLength; }

    /** 100 ms blocks completed since the measurement (re)started; lets offline tools collect every block. */
    std::int64_t getCompletedBlockCount() const noexcept { return completedBlocks; }

    /** K-weighted mean square of a stored block, age 0 being the newest (0 outside the stored range). */
    double getStoredBlockEnergy (int age) const noexcept;

private:
    struct Section
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    };

    void clearMeasurement() noexcept;
    void completeBlock() noexcept;
    void publish() noexcept;

    Section shelf, highPass;
    // Direct form I histories per channel: the shelf's inputs x, its outputs y (which are the
    // high-pass's inputs) and the high-pass's outputs u, newest first.
    float x1[2] {}, x2[2] {}, y1[2] {}, y2[2] {}, u1[2] {}, u2[2] {};
    int blockLength = 4410;

    std::array<double, ringSize> blockEnergy {};
    std::array<double, ringSize> blockLoudness {};
    int writeIndex = 0;
    int validBlocks = 0;
    std::int64_t completedBlocks = 0;
    double partialSum[2] {}; // per channel, each summed in sample order
    int partialCount = 0;

    std::atomic<bool> resetRequested { false };
    std::atomic<float> momentary { -100.0f }, shortTerm { -100.0f }, integrated { -100.0f };
};
} // namespace solmere::master
