#pragma once

#include "master/dsp/LoudnessMeter.h"

#include <vector>

namespace solmere::render
{
/** Integrated loudness of a whole programme, however long: collects every 100 ms K-weighted block
    of a loudness meter and gates 400 ms windows (75 % overlap) at -70 LUFS and 10 LU below the
    absolute-gated mean, as the loudness standard measures a file. */
class ProgrammeLoudness
{
public:
    /** Takes the blocks the meter completed since the last call. */
    void collect (const LoudnessMeter& meter);

    /** Gated loudness of everything collected, LUFS (-100 when nothing passes the gates). */
    double integratedLufs() const;

    /** Forgets everything collected. */
    void clear() { blocks.clear(); lastCount = 0; }

private:
    std::vector<double> blocks;
    std::int64_t lastCount = 0;
};
} // namespace solmere::render
