#pragma once

#include "core/BandSplit.h"
#include "core/HalfbandDecimator.h"
#include "core/RateConverter.h"
#include "core/Profiles.h"
#include "eq/SourceEstimation.h"

#include <algorithm>

namespace solmere::eq
{
/** What one block of the EQ's input measured, after the overall gain. */
struct BlockFeatures
{
    SourceFeatures source;        // shares, crest, flux, zero-crossing rate, side ratio
    float signalRms = 0.0f;       // RMS of the mono analysis signal
    float signalPeak = 0.0f;      // largest |mono sample|
    float allChannelPeak = 0.0f;  // largest |sample| of any channel: what the output trim reads

    /** Level enough to judge and no clipping: RMS at least 0.006 and peak at most 0.96. */
    bool isUsable() const noexcept { return signalRms >= 0.006f && signalPeak <= 0.96f; }
};

/** What one fixed analysis frame measured for source detection: the same measurements as a block's,
    over 512 samples of the signal at 48 kHz whatever block size and rate the host picks, so detection
    hears the same thing at every block size and rate. */
struct SourceFrame
{
    SourceFeatures source;  // flux against the previous frame's shares
    bool usable = false;    // mono RMS at least 0.006 and mono peak at most 0.96, and finite
};

/** Solmere EQ's block analysis: the shared band split on the channel average, plus what source
    estimation and the edge targets need (zero crossings, side energy, four-second sub and top
    shares), and the seven analysis dimension values with the block's status code. Audio thread. */
class BlockAnalysis
{
public:
    /** Clears every filter, history and smoothed share; dimension values back to 0.5. */
    void prepare (double sampleRate) noexcept;

    /** Forgets the previous block's shares and mono sample, so flux and zero crossings start afresh. */
    void resetHistory() noexcept;

    /** Measures one block of numChannels channels (at least 1). Non-finite audio reads as silence
        and leaves no trace in the filters. */
    const BlockFeatures& analyse (const float* const* channels, int numChannels, int numSamples) noexcept;

    /** Moves the dimension values towards the last block's shares against the expected ones; only
        usable blocks move them. */
    void trackDimensions (const BandValues& expectedShares, int numSamples) noexcept;
    void resetDimensions() noexcept { dimensions.fill (0.5f); }

    /** Status code 0..16 of the last block. */
    int statusCode() const noexcept;

    const BlockFeatures& getFeatures() const noexcept { return features; }

    /** Frames that completed in the last analysed block, in order; a frame a block leaves unfinished
        continues in the next one. A block longer than maxSourceFrames frames keeps its first ones. */
    int getNumSourceFrames() const noexcept { return std::min (numSourceFrames, maxSourceFrames); }
    const SourceFrame& getSourceFrame (int index) const noexcept { return sourceFrames[(size_t) std::clamp (index, 0, maxSourceFrames - 1)]; }
    /** Samples per source frame, at the rate detection hears (getFrameRate()). */
    int getFrameLength() const noexcept { return frameLength; }
    /** The rate detection hears: 48 kHz when the prepared rate converts to it (every rate of the 44.1
        and 48 kHz families from 32 kHz up), else the prepared rate, halved while above 64 kHz. */
    double getFrameRate() const noexcept { return frameRate; }

    /** 256 frames: a block of 131072 samples at 48 kHz. */
    static constexpr int maxSourceFrames = 256;
    const BandValues& getDimensions() const noexcept { return dimensions; }
    /** Shares of energy below 30 Hz and above 16 kHz, each smoothed over four seconds. */
    float getSubShare() const noexcept { return subShare; }
    float getTopShare() const noexcept { return topShare; }

private:
    /** Sums of the source frame in progress. */
    struct FrameSums
    {
        float band[numBands] {};
        float mono = 0.0f, peak = 0.0f, side = 0.0f;
        int crossings = 0;
    };
    void finishSourceFrame() noexcept;
    /** Adds stretches of the detection signal (mono and side, at frameRate) to the frames. */
    void hearDetectionSignal (const float* mono, const float* side, int numSamples) noexcept;
    void resetDetectionSignal() noexcept;

    /** Brings one signal to the rate detection hears: half-band stages, then a conversion. */
    struct DetectionPath
    {
        std::array<HalfbandDecimator, 3> halves;
        RateConverter converter;
        /** Converts numSamples (at most 256, at 32 kHz or more when converting) into output (room for
            400); returns how many. */
        int process (const float* input, int numSamples, float* output, int stages, bool convert) noexcept;
        void reset() noexcept;
    };

    double sampleRate = 44100.0;
    double frameRate = 44100.0;
    int frameLength = 512;
    FrameSums frame;
    int frameFill = 0;
    BandValues previousFrameShares {};
    float recentLoudRms = 0.0f;   // the loudest frame RMS, falling 6 dB per second
    float loudRmsRelease = 1.0f;  // its fall per frame
    std::array<SourceFrame, maxSourceFrames> sourceFrames {};
    int numSourceFrames = 0;
    SplitCoefficients coefficients {};
    std::array<float, numSplitFilters> lowPass {};
    // Away from 48 kHz detection hears the signal brought to 48 kHz (halved while above 64 kHz, then
    // converted): the split's one-poles weigh the top bands differently at other rates, peaks and
    // crossings fall differently, and a source must not change kind with the session's rate. At
    // 48 kHz, and at rates that do not convert, the frames take the block's own split.
    int detectionStages = 0;
    bool converting = false;
    bool streamed = false;
    int streamDelay = 0; // the paths' delay in converted samples
    int streamSkip = 0;  // converted samples still to drop, so frames start where 48 kHz's do
    DetectionPath monoPath, sidePath;
    SplitCoefficients detectionCoefficients {};
    std::array<float, numSplitFilters> detectionLowPass {};
    bool detectionCrossingPositive = true;
    static constexpr float crossingDeadBand = 3.0e-5f; // about one step of 16-bit audio
    bool crossingPositive = true;                       // which side of the dead band the signal was last on
    BandValues previousShares {};
    float subShare = 0.0f, topShare = 0.0f;
    BandValues dimensions {};
    BlockFeatures features;
};
} // namespace solmere::eq
