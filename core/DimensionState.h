#pragma once

#include "core/BandModel.h"
#include "core/Profiles.h"

namespace solmere
{
/** The three texts shown for a current-dimension state code. */
struct DimensionStateTexts
{
    const char* dimension;
    const char* descriptor;
    const char* suggestion;
};

/** Codes 0..16; 0 is "Listening", 1 too quiet, 2 near clipping, 3..16 a band above / below its share. */
inline constexpr int numDimensionStates = 17;

/** Texts for a state code in the given program; any code outside 1..16 reads as code 0. */
DimensionStateTexts dimensionStateTexts (int code, Program program) noexcept;

/** Moves the seven analysis dimension values one block towards what the measured band shares say
    against the expected ones (0.5 on target, 2.4 s time constant). The caller decides whether the
    block is usable; a non-finite target leaves its value alone. */
void trackDimensionValues (BandValues& dimensions, const BandValues& shares, const BandValues& expectedShares,
                           int numSamples, double sampleRate) noexcept;

/** The state code of a block: 1 too quiet (mono RMS below 0.006), 2 near clipping (mono peak above
    0.96), 0 when every dimension is within 0.08 of 0.5, otherwise the code of the most deviating
    band (the earlier band on ties). */
int dimensionStateCode (const BandValues& dimensions, float monoRms, float monoPeak) noexcept;

/** The state code naming a band's deviation: the lower code of the band's pair when above, the higher when at or below. */
int dimensionStateCodeForBand (int band, bool above) noexcept;
} // namespace solmere
