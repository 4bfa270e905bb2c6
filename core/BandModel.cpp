/*
 * Holds the constant table of the seven bands and the lookups on it. Key and range label are
 * looked up by index, with an empty string for an invalid index. Two functions map between a band
 * amount and its gain in dB.
 */
#include "core/BandModel.h"

#include <algorithm>

namespace solmere
{
// Rows follow the Band enum order, not frequency order. Each row gives key, name, sweep range,
// start frequency and Q, then the master and EQ range labels.
const std::array<BandInfo, numBands> bands { {
    { "weight", "Weight", 30.0f, 100.0f, 65.0f, 0.7f, "30-100 hz", "30-100 hz" },
    { "body", "Body", 220.0f, 500.0f, 320.0f, 1.0f, "220-500 hz", "220-500 hz" },
    { "clarity", "Clarity", 500.0f, 1500.0f, 900.0f, 1.0f, "500-1.5k hz", "500 hz-1.5k hz" },
    { "presence", "Presence", 3000.0f, 7000.0f, 4500.0f, 1.0f, "3-7k hz", "3-7k hz" },
    { "air", "Air", 7000.0f, 16000.0f, 10000.0f, 0.7f, "7-16k hz", "7-16k hz" },
    { "punch", "Punch", 100.0f, 220.0f, 150.0f, 0.9f, "100-220 hz", "100-220 hz" },
    { "definition", "Definition", 1500.0f, 3000.0f, 2200.0f, 1.0f, "1.5-3k hz", "1.5-3k hz" },
} };

const char* bandKey (int index) noexcept
{
    return isValidBand (index) ? bands[(size_t) index].key : "";
}

const char* bandRangeLabel (int index, Program program) noexcept
{
    if (! isValidBand (index))
        return "";
    const auto& band = bands[(size_t) index];
    return program == Program::master ? band.masterRangeLabel : band.eqRangeLabel;
}

float amountToDb (float amount) noexcept
{
    // Spreads 18 dB over the 0..1 range: 0.5 gives 0 dB, 0.75 gives 4.5 dB, and amounts outside
    // 0..1 saturate at -9 or +9 dB.
    return std::clamp ((amount - 0.5f) * 18.0f, -9.0f, 9.0f);
}

float dbToAmount (float dB) noexcept
{
    // Not limited: 9 dB gives 1.0 and -9 dB gives 0.0, but 12 dB gives about 1.17.
    return 0.5f + dB / 18.0f;
}
} // namespace solmere
