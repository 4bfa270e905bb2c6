#pragma once

#include "master/dsp/BalanceMeter.h"

#include <array>

namespace solmere::render
{
/** The tonal balance of a whole file's non-silent audio, against the same expected shares and
    scored by the same rule as the processor's balance meter. The processor's meter
    reads the last few seconds (2 s smoothing) and forgets everything after half a second of
    silence, so its reading at the end of a file describes the file's ending; this one averages
    the band powers of every non-silent 100 ms of the file. Its band split is the meter's: six
    one-pole low-passes at 100, 220, 500, 1500, 3000 and 7000 Hz, in double precision. */
class FileBalance
{
public:
    FileBalance (double sampleRate, int numChannels);

    /** Analyses the next samples of channels 0 and (when present) 1. */
    void process (const float* const* channels, int numChannels, int numSamples);

    /** Score and focus of everything analysed so far against the expected shares (in band
        order); available once 3 s of non-silent audio were analysed, as the meter's score is. */
    BalanceResult read (const std::array<double, 7>& expectedShares) const;

    /** Seconds of non-silent audio analysed. */
    double getAnalysedSeconds() const noexcept { return analysedSeconds; }

private:
    void finishChunk();

    static constexpr int numSplits = MasterBalanceMeter::numSplits;
    double sampleRate;
    int channels;
    int chunkLength, chunkFill = 0;
    std::array<double, numSplits> coefficients {};
    std::array<std::array<double, numSplits>, 2> lowPass {};
    std::array<double, 7> chunkBands {}, totalBands {};
    double chunkTotal = 0.0, analysedSeconds = 0.0;
    bool corrupt = false;
};
} // namespace solmere::render
