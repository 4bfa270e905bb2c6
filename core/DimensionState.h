#pragma once

#include "core/BandModel.h"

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

/** The state code naming a band's deviation: the lower code of the band's pair when above, the higher when at or below. */
int dimensionStateCodeForBand (int band, bool above) noexcept;
} // namespace solmere
