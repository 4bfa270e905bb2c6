#pragma once

#include "core/BandModel.h"

#include <array>

namespace solmere
{
using BandValues = std::array<float, numBands>;

/** The tonal block of a profile row: expected shares and how hard and how far correction may push. */
struct TonalProfile
{
    const char* name;
    BandValues shares;          // expected fraction of the analysed energy per band; sums to 1
    BandValues strength;        // fraction of a measured deviation turned into gain
    BandValues maxCorrectionDb; // largest automatic change per band before the fixed caps
    BandValues biasDb;          // small gain added when a band is corrected
};

/** Mastering rows add dynamics trims and Follow / Learn timings to the tonal block. */
struct MasterProfile : TonalProfile
{
    float glueTrim;
    float speedTrim;
    float mixTrim;
    float driveTrimDb;
    float followBlend;
    float followSeconds;
    float learnWindowSeconds;
};

inline constexpr int numMasterProfiles = 8;
inline constexpr int numEqProfiles = 6;

/** Solmere Master's eight dynamic profiles ("Balanced" ... "Natural"). */
extern const std::array<MasterProfile, numMasterProfiles> masterProfiles;

/** Solmere EQ's six source profiles ("General" ... "Mix"). */
extern const std::array<TonalProfile, numEqProfiles> eqProfiles;

/** Limits a mastering profile index to 0..7. */
constexpr int clampMasterProfile (int index) noexcept
{
    return index < 0 ? 0 : (index >= numMasterProfiles ? numMasterProfiles - 1 : index);
}
} // namespace solmere
