#pragma once

#include "master/dsp/BalanceMeter.h"

#include <array>

namespace solmere::render
{
/** The tonal balance of a whole file's non-silent audio, against the same expected shares and
    scored by the same rule as the processor's balance meter. The processor's meter
    reads the last few seconds (2 s smoothing) and forgets everything after half a second of
    silence, so its reading at the end of a file describes the file's ending; this one averages
    the band powers of every non-silent 100 ms of the file through the meter's own band split. */
class FileBalance
{
public:
    FileBalance (double sampleRate, int numChannels);

    /** Analyses the next samples of channels 0 and (when present) 1. */
    void process (const float* const* channels, int numChannels, int numSamples);

    /** Score and focus of everything analysed so far against the expected shares (in band
        order); available once 3 s of non-silent audio were analysed, as the meter's score is. */
    master::BalanceResult read (const std::array<double, 7>& expectedShares) const;

    /** Seconds of non-silent audio analysed. */
    double getAnalysedSeconds() const noexcept { return analysedSeconds; }

private:
    void finishChunk();

    double sampleRate;
    int channels;
    int chunkLength, chunkFill = 0;
    master::BalanceBandSplit split;
    std::array<double, 7> chunkBands {}, totalBands {};
    double chunkTotal = 0.0, analysedSeconds = 0.0;
    bool corrupt = false;
};
} // namespace solmere::render
