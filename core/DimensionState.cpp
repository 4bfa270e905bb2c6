/*
 * Turns measured band shares into a single state code for the signal, plus the texts shown for it.
 * trackDimensionValues smooths each band's share deviation into a 0..1 value, block by block.
 * dimensionStateCode picks a code from those values and the block's level. dimensionStateTexts
 * gives the dimension, descriptor and suggestion for a code, with three EQ-program wordings
 * replacing the master ones.
 */
#include "core/DimensionState.h"

#include "core/DspMath.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace solmere
{
namespace
{
    // Indexed by code: 0 is Listening, 1 quiet and 2 peaking, followed by one pair per band, the
    // above text first and the below text second.
    constexpr std::array<DimensionStateTexts, numDimensionStates> masterTexts { {
        { "Listening", "balanced", "Healthy signal" },
        { "weight", "quiet", "Signal is very quiet" },
        { "presence", "peaking", "Reduce level before shaping" },
        { "weight", "boomy", "Tighten sub energy" },
        { "weight", "thin", "Add low weight" },
        { "body", "crowded", "Reduce low mids" },
        { "body", "hollow", "Add body" },
        { "punch", "thick", "Tighten upper bass" },
        { "punch", "light", "Add low impact" },
        { "clarity", "forward", "Smooth mid focus" },
        { "clarity", "veiled", "Open the mids" },
        { "presence", "harsh", "Reduce upper energy" },
        { "presence", "soft", "Add presence" },
        { "definition", "dense", "Relax high mids" },
        { "definition", "blurred", "Add definition" },
        { "air", "bright", "Soften top end" },
        { "air", "dull", "Add air" },
    } };

    // The pair of codes per band, in band order.
    constexpr std::array<int, numBands> firstCodeOfBand { 3, 5, 9, 11, 15, 7, 13 };
} // namespace

DimensionStateTexts dimensionStateTexts (int code, Program program) noexcept
{
    // Negative or too-large codes fall back to Listening, which keeps the table lookup in range.
    if (code < 1 || code >= numDimensionStates)
        code = 0;

    if (program == Program::eq)
    {
        if (code == 7)
            return { "punch", "heavy", "Tighten punch" };
        if (code == 8)
            return { "punch", "weak", "Add punch" };
        if (code == 13)
            return { "definition", "edgy", "Smooth definition" };
    }
    return masterTexts[(size_t) code];
}

int dimensionStateCodeForBand (int band, bool above) noexcept
{
    if (! isValidBand (band))
        return 0;
    // Example: body (index 1) starts at 5, so above gives 5 "crowded" and at or below gives 6
    // "hollow".
    return firstCodeOfBand[(size_t) band] + (above ? 0 : 1);
}

void trackDimensionValues (BandValues& dimensions, const BandValues& shares, const BandValues& expectedShares,
                           int numSamples, double sampleRate) noexcept
{
    const float a = blockSmoothing (2.4f, numSamples, sampleRate);
    for (size_t b = 0; b < (size_t) numBands; ++b)
    {
        // A share 0.1 above the expected one gives 0.1 * 2.2 + 0.5 = 0.72. clamp01 keeps the
        // target in 0..1, so a deviation of about 0.23 or more saturates.
        const float target = clamp01 ((shares[b] - expectedShares[b]) * 2.2f + 0.5f);
        if (std::isfinite (target))
            dimensions[b] = dimensions[b] + (target - dimensions[b]) * a;
    }
}

int dimensionStateCode (const BandValues& dimensions, float monoRms, float monoPeak) noexcept
{
    int strongest = 0;
    float largest = std::abs (dimensions[0] - 0.5f);
    for (int b = 1; b < numBands; ++b)
    {
        const float deviation = std::abs (dimensions[(size_t) b] - 0.5f);
        if (deviation > largest) // the earlier band wins a tie
        {
            largest = deviation;
            strongest = b;
        }
    }

    // The level checks come before the band check, so a quiet or clipping block reports that
    // whatever its band values.
    if (monoRms < 0.006f)
        return 1;
    if (monoPeak > 0.96f)
        return 2;
    if (largest < 0.08f)
        return 0;
    return dimensionStateCodeForBand (strongest, dimensions[(size_t) strongest] > 0.5f);
}
} // namespace solmere
