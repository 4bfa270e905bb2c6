#pragma once

#include <array>

namespace solmere
{
/** Number of tonal bands ("dimensions"). */
inline constexpr int numBands = 7;

/** Band indices. Every per-band array uses this order, which is not the frequency order. */
enum Band : int
{
    weight = 0,
    body = 1,
    clarity = 2,
    presence = 3,
    air = 4,
    punch = 5,
    definition = 6
};

/** Which program a text or label is for: a few labels differ between the two. */
enum class Program
{
    master,
    eq
};

/** Constant description of one band. */
struct BandInfo
{
    const char* key;          // stem of the parameter identifiers
    const char* displayName;  // stem of the parameter names
    float lowHz;              // lower edge of the band's sweep range
    float highHz;             // upper edge
    float startFrequencyHz;   // design frequency before the first block
    float startQ;             // design Q before the first block
    const char* masterRangeLabel;
    const char* eqRangeLabel;
};

/** The seven bands in band-index order. */
extern const std::array<BandInfo, numBands> bands;

/** Band indices from low to high frequency: weight, punch, body, clarity, definition, presence, air. */
inline constexpr std::array<int, numBands> bandsInFrequencyOrder { weight, punch, body, clarity, definition, presence, air };

/** True for 0..6. */
constexpr bool isValidBand (int index) noexcept { return index >= 0 && index < numBands; }

/** Limits any index to 0..6. */
constexpr int clampBand (int index) noexcept { return index < 0 ? 0 : (index >= numBands ? numBands - 1 : index); }

/** Band key for 0..6, otherwise an empty string. */
const char* bandKey (int index) noexcept;

/** The program's range label for 0..6, otherwise an empty string. */
const char* bandRangeLabel (int index, Program program) noexcept;

/** Amount (0..1, 0.5 neutral) to band gain in dB, limited to -9..+9. */
float amountToDb (float amount) noexcept;

/** Band gain in dB to amount; the inverse of amountToDb inside -9..+9 dB. */
float dbToAmount (float dB) noexcept;
} // namespace solmere
