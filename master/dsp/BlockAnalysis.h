#pragma once

#include "core/BandSplit.h"
#include "core/Profiles.h"

#include <algorithm>
#include <array>

namespace solmere::master
{
/** What one analysis frame of the programme measured (band order for the shares). */
struct BlockFeatures
{
    BandValues shares {};         // band energy shares, summing to just under 1
    float monoRms = 0.0f;         // RMS of the channel average
    float monoPeak = 0.0f;        // largest |channel average|
    float allChannelPeak = 0.0f;  // largest |sample| of any input channel
    float activity = 0.0f;        // clamp01(6 * mono RMS)
    float crest = 0.0f;           // mono peak / max(mono RMS, 1e-6)
    float crestDb = 0.0f;         // at least 0
    float rmsDb = -100.0f;        // -100 for silence
    float transientMeasure = 0.0f; // spectral flux against the previous frame's shares
    float correlation = 1.0f;     // this frame's target; 1 for mono
    float sideToMidRatio = 0.0f;  // this frame's target, at most 2; 0 for mono
    float subShare = 0.0f;        // this frame's share below 30 Hz
    float ultraShare = 0.0f;      // this frame's share above 16 kHz
    bool finite = true;           // false when the frame held non-finite or overflowing samples
};

/** A frame that completed inside the present host block: where it ends, and the two features the
    audio path applies to the samples it governs (the compressor's punch factor, the EQ trim). */
struct FrameMark
{
    int end = 0;                  // index in the host block just past the frame's last sample
    float crest = 0.0f;           // the frame's mono peak / mono RMS
    float allChannelPeak = 0.0f;  // the frame's largest |sample| of any input channel
};

/** Block analysis of the mastering chain: band shares, level, crest, transients, stereo image,
    their smoothing, and the seven analysis dimension values with the current state code.

    Everything is measured over a fixed analysis frame of frameLengthFor (sampleRate) samples (512 at
    48 kHz), never over the host's block, so the measurements and everything that follows them do not
    depend on the block size the host picks. A frame that a block leaves unfinished continues in the
    next block; a long block completes several frames. The caller walks a block frame by frame:

        analysis.beginBlock (channels, numChannels, numSamples);
        while (analysis.nextFrame())
            ... per-frame consumers read getFeatures() and call updateAverages and trackDimensions
                with getFrameLength() ...

    A frame that is not finite reads as silence and moves no smoothed value. */
class BlockAnalysis
{
public:
    /** Frame length at 48 kHz; other rates scale it to the same duration (10.7 ms). */
    static constexpr int referenceFrameLength = 512;

    /** Most frame marks kept per host block (a block of 64 k samples at 48 kHz); the frames of a
        longer block beyond this share the last mark. */
    static constexpr int maxFrameMarks = 128;

    /** round(512 * sampleRate / 48000), at least 1: 512 at 48 kHz, 470 at 44.1 kHz, 1024 at 96 kHz. */
    static int frameLengthFor (double sampleRate) noexcept;

    /** Clears the split, the frame in progress and the history and sets every smoothed value to its start value. */
    void prepare (double sampleRate) noexcept;

    /** Starts one host block of the input channels (after the overall gain); the pointers must stay
        valid until nextFrame() returns false. Clears the frame marks of the previous block. */
    void beginBlock (const float* const* channels, int numChannels, int numSamples) noexcept;

    /** Runs the split up to the end of the next frame or of the block. Returns true when a frame
        completed: getFeatures() then holds its measurements and the stereo and sub/ultra smoothing
        has moved by one frame. Returns false once the block is used up. */
    bool nextFrame() noexcept;

    /** beginBlock, then nextFrame() until the block is used up; returns the number of frames completed. */
    int analyse (const float* const* channels, int numChannels, int numSamples) noexcept;

    /** Moves the crest dB, RMS dB and transient averages (1.2 s) towards the last frame's values by
        numSamples (the frame length, once per frame); runs after the reference capture. */
    void updateAverages (int numSamples) noexcept;

    /** Moves the dimension values towards the last frame's deviation from the expected shares by
        numSamples (the frame length, once per frame), on usable frames only. */
    void trackDimensions (const BandValues& expectedShares, int numSamples) noexcept;

    /** The current-dimension state code (0..16) of the last completed frame and the present dimension values. */
    int computeStateCode() const noexcept;

    /** A new dynamic profile: every share counts as new again and the dimensions restart at 0.5. */
    void onProfileChange() noexcept;

    /** Crest 10 dB, RMS -18 dB, transient 0.08: the averages' start values. */
    void resetDynamicsAverages() noexcept;

    /** Sets the seven dimension values to 0.5. */
    void resetDimensions() noexcept;

    /** True when the last completed frame is usable: mono RMS at least 0.006 and mono peak at most 0.96. */
    bool isUsableFrame() const noexcept;

    /** Samples per analysis frame at the prepared sample rate. */
    int getFrameLength() const noexcept { return frameLength; }

    /** Results of the last completed frame (all zero, not usable, before the first one). */
    const BlockFeatures& getFeatures() const noexcept { return features; }

    /** Number of frames that completed in the present host block (up to maxFrameMarks). */
    int getNumFrameMarks() const noexcept { return numMarks; }
    /** Mark of the i-th frame completed in the present host block, in order. */
    const FrameMark& getFrameMark (int index) const noexcept { return marks[(size_t) std::clamp (index, 0, maxFrameMarks - 1)]; }

    /** Splits a host block of numSamples into stretches and calls fn (start, length, mark) for each,
        in order: the samples of a frame that completed in this block are governed by that frame's
        mark; the samples after the last completed frame (the frame still in progress) by the latest
        completed frame. A block with no completed frame is one stretch under the latest frame. */
    template <typename Function>
    void forEachStretch (int numSamples, Function&& fn) const
    {
        int start = 0;
        for (int i = 0; i < numMarks && start < numSamples; ++i)
        {
            const auto& mark = marks[(size_t) i];
            const int end = std::min (mark.end, numSamples);
            if (end > start)
                fn (start, end - start, mark);
            start = std::max (start, end);
        }
        if (start < numSamples)
            fn (start, numSamples - start, FrameMark { numSamples, features.crest, features.allChannelPeak });
    }

    /** Stereo correlation, smoothed over 1 s (starts at 1). */
    float getCorrelation() const noexcept { return correlation; }
    /** Side-to-mid ratio, smoothed over 1 s (starts at 0). */
    float getSideToMidRatio() const noexcept { return sideToMid; }
    /** Share below 30 Hz, smoothed over 4 s. */
    float getSubShare() const noexcept { return subShare; }
    /** Share above 16 kHz, smoothed over 4 s. */
    float getUltraShare() const noexcept { return ultraShare; }
    /** Crest in dB, averaged over 1.2 s (starts at 10). */
    float getCrestDbAverage() const noexcept { return crestDbAverage; }
    /** RMS in dB, averaged over 1.2 s (starts at -18). */
    float getRmsDbAverage() const noexcept { return rmsDbAverage; }
    /** Transient measure, averaged over 1.2 s (starts at 0.08). */
    float getTransientAverage() const noexcept { return transientAverage; }
    /** Activity of the last completed frame. */
    float getActivity() const noexcept { return features.activity; }
    /** The seven analysis dimension values (0.5 = on the expected share). */
    const BandValues& getDimensions() const noexcept { return dimensions; }
    /** One dimension value; 0.5 for an invalid index. */
    float getDimension (int band) const noexcept;

    /** Number of one-pole low-passes of the band split. */
    static constexpr int numSplitFilters = solmere::numSplitFilters;

private:
    /** Energy, peak and stereo sums of the frame in progress. */
    struct FrameSums
    {
        float band[numBands] {};
        float mono = 0.0f, sub = 0.0f, ultra = 0.0f, peak = 0.0f, allPeak = 0.0f, side = 0.0f;
        double sumLL = 0.0, sumRR = 0.0, sumLR = 0.0;
    };

    void accumulate (int start, int count) noexcept;
    void finishFrame() noexcept;
    void addMark() noexcept;

    double sampleRate = 44100.0;
    int frameLength = referenceFrameLength;
    std::array<float, numSplitFilters> coefficients {};
    std::array<float, numSplitFilters> lowPass {};
    BandValues previousShares {};
    BlockFeatures features;

    // The frame in progress, carried across host blocks.
    FrameSums frame;
    int frameFill = 0;

    // The host block being walked.
    const float* const* blockChannels = nullptr;
    int blockNumChannels = 0, blockLength = 0, blockPosition = 0;
    std::array<FrameMark, maxFrameMarks> marks {};
    int numMarks = 0;

    float correlation = 1.0f, sideToMid = 0.0f, subShare = 0.0f, ultraShare = 0.0f;
    float crestDbAverage = 10.0f, rmsDbAverage = -18.0f, transientAverage = 0.08f;
    BandValues dimensions { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f };
};
} // namespace solmere::master
