#pragma once

#include "master/dsp/LoudnessMeter.h"

#include <cstddef>
#include <vector>

namespace solmere::render
{
/** Loudness figures of a whole programme, however long, from every 100 ms K-weighted block of a
    loudness meter, the way loudness meters read a file:
    - integrated: 400 ms windows every 100 ms, gated at -70 LUFS and 10 LU below the absolute-gated mean;
    - momentary and short-term: 400 ms and 3 s windows every 100 ms, counted once they are full;
    - loudness range (EBU Tech 3342): short-term windows gated at -70 LUFS and 20 LU below their
      absolute-gated mean, the spread between their 10th and 95th percentiles. */
class ProgrammeLoudness
{
public:
    /** Takes the blocks the meter completed since the last call (call at least once a minute of audio). */
    void collect (const master::LoudnessMeter& meter);

    /** Gated loudness of everything collected, LUFS (-100 when nothing passes the gates). */
    double integratedLufs() const;

    /** Loudness range, LU (0 when no short-term window passes the gates). */
    double loudnessRangeLu() const;

    /** Loudest 400 ms window, LUFS (-100 when less than 400 ms was collected). */
    double maxMomentaryLufs() const;

    /** Loudest 3 s window, LUFS (-100 when less than 3 s was collected). */
    double maxShortTermLufs() const;

    /** Forgets everything collected. */
    void clear() { blocks.clear(); lastCount = 0; }

private:
    /** Mean block energy of every run of `length` consecutive blocks, oldest first. */
    std::vector<double> windowEnergies (size_t length) const;

    std::vector<double> blocks;
    std::int64_t lastCount = 0;
};

/** The loudness figures of audio handed over as it goes (a file as it is read or written): a
    K-weighting meter of its own, whatever the processor's meters are doing, feeding a ProgrammeLoudness. */
class FileLoudness
{
public:
    explicit FileLoudness (double sampleRate);

    /** Measures the next samples of channels 0 and (when present) 1. */
    void process (const float* const* channels, int numChannels, int numSamples);

    const ProgrammeLoudness& getFigures() const noexcept { return programme; }

private:
    master::LoudnessMeter meter;
    ProgrammeLoudness programme;
    int chunkLength;
};
} // namespace solmere::render
