#include "core/DimensionState.h"

#include <array>
#include <cstddef>

namespace solmere
{
namespace
{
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
    return firstCodeOfBand[(size_t) band] + (above ? 0 : 1);
}
} // namespace solmere
