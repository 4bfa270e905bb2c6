#include "master/correction/AutomaticTargets.h"

#include <algorithm>
#include <cmath>
#include <juce_core/juce_core.h>

namespace solmere::master
{
namespace
{
// Like std::clamp, but a NaN lands on the lower limit, so a broken measurement can never push a
// control outside its range.
inline float limit (float x, float lo, float hi) noexcept
{
    return x > lo ? (x < hi ? x : hi) : lo;
}

// A non-finite dimension value is treated as on target rather than poisoning the budgets.
inline float deviationOf (float dimension) noexcept
{
    return std::isfinite (dimension) ? dimension - 0.5f : 0.0f;
}

constexpr std::array<const char*, numDynamicsClasses> dynamicsClassNames { "Steady", "Punch", "Dense", "Open", "Moving" };
constexpr std::array<float, 4> loudnessTargets { -14.0f, -12.0f, -10.0f, -9.0f };

// Glue, speed, mix and lift adjustment per dynamics class ("Steady" adds nothing).
constexpr std::array<std::array<float, 4>, numDynamicsClasses> classAdjustments { {
    { 0.0f, 0.0f, 0.0f, 0.0f },
    { -0.05f, -0.08f, -0.06f, -0.45f },
    { 0.07f, 0.05f, 0.04f, 0.2f },
    { -0.02f, -0.03f, -0.03f, 0.7f },
    { -0.03f, -0.07f, -0.08f, -0.25f },
} };

// Fixed per-band gain caps (dB) and amount limits of the optimiser, band order.
constexpr BandValues gainCapDb { 2.2f, 2.0f, 1.6f, 1.4f, 1.2f, 2.0f, 1.5f };
constexpr BandValues minimumAmount { 0.22f, 0.22f, 0.28f, 0.32f, 0.36f, 0.24f, 0.30f };
constexpr BandValues maximumAmount { 0.78f, 0.76f, 0.72f, 0.66f, 0.62f, 0.76f, 0.69f };
constexpr float boostBudgetDb = 3.2f;
constexpr float cutBudgetDb = 4.5f;
constexpr float deadZone = 0.035f; // |dimension - 0.5| below this needs no correction

// Where inside its range a band's frequency moves to, for too little / too much energy.
constexpr BandValues directionTooLittle { 0.08f, 0.06f, 0.02f, 0.0f, -0.02f, 0.04f, 0.0f };
constexpr BandValues directionTooMuch { -0.22f, -0.14f, 0.08f, 0.2f, 0.26f, -0.08f, 0.14f };

// Placement of a suggested move inside the band's range, for too little / too much energy.
constexpr BandValues placementTooLittle { 0.58f, 0.56f, 0.52f, 0.5f, 0.48f, 0.54f, 0.5f };
constexpr BandValues placementTooMuch { 0.28f, 0.36f, 0.58f, 0.7f, 0.76f, 0.42f, 0.64f };

/** dB asked for by a deviation: too much energy is cut, too little boosted. */
inline float rawCorrectionDb (float deviation, float strength) noexcept
{
    return -std::clamp (18.0f * deviation, -9.0f, 9.0f) * strength;
}

/** Adds the band's bias (a quarter of it when it works against the correction) and limits. */
inline float biasedGainDb (float raw, float biasDb, float limitDb) noexcept
{
    if (std::abs (raw) < 0.05f)
        return 0.0f;

    const bool opposes = (raw < -0.05f && biasDb > 0.0f) || (raw > 0.05f && biasDb < 0.0f);
    const float bias = opposes ? biasDb * 0.25f : biasDb;
    return std::clamp (raw + bias, -limitDb, limitDb);
}

inline float suggestedGainDb (float deviation, const MasterProfile& profile, size_t b) noexcept
{
    const float raw = rawCorrectionDb (deviation, profile.strength[b]);
    return biasedGainDb (raw, profile.biasDb[b], std::min (profile.maxCorrectionDb[b], 3.0f));
}

inline float suggestedFrequency (float deviation, size_t b) noexcept
{
    const float placement = deviation > 0.0f ? placementTooMuch[b] : placementTooLittle[b];
    const float reach = 0.45f + 0.45f * std::min (std::abs (deviation) / 0.22f, 1.0f);
    return std::clamp (0.5f + reach * (placement - 0.5f), 0.0f, 1.0f);
}
} // namespace

int chooseDynamicsProfile (const DynamicsMeasurement& dynamics) noexcept
{
    const float crest = std::clamp (dynamics[0], 4.0f, 22.0f);
    const float level = std::clamp (dynamics[1], -48.0f, -4.0f);
    const float transient = dynamics[2];
    const float p = std::min (8.0f * transient, 1.0f);

    if (transient >= 0.0f && p > 0.48f && crest > 8.5f)
        return 4;
    if (crest >= 12.7f)
        return 1;
    if (crest <= 8.4f || (crest < 9.4f && level > -18.0f))
        return 2;
    if (level < -21.0f && crest > 9.0f)
        return 3;
    return 0;
}

const char* dynamicsProfileName (int index) noexcept
{
    return dynamicsClassNames[(size_t) std::clamp (index, 0, numDynamicsClasses - 1)];
}

float loudnessTargetLufs (int index) noexcept
{
    return loudnessTargets[(size_t) std::clamp (index, 0, (int) loudnessTargets.size() - 1)];
}

void computeDynamicsTargets (const DynamicsMeasurement& dynamics, const DynamicsContext& context, float* target) noexcept
{
    jassert (target != nullptr);
    jassert (context.profile != nullptr);
    const MasterProfile& profile = context.profile != nullptr ? *context.profile : masterProfiles[0];

    const float crest = dynamics[0], level = dynamics[1], transient = dynamics[2];
    const float k = crest < 6.0f ? 0.0f : limit ((crest - 6.0f) / 12.0f, 0.0f, 1.0f); // how dynamic the material is
    const float p = limit (8.0f * transient, 0.0f, 1.0f);

    float glue = limit (0.4f + 0.27f * (1.0f - k) + 0.04f * (1.0f - p), 0.34f, 0.74f);
    float speed = limit (0.6f - 0.23f * k - 0.14f * p, 0.2f, 0.68f);
    float mix = limit (0.63f + 0.18f * (1.0f - k) - 0.04f * p, 0.58f, 0.84f);

    // Without a short-term reading yet, estimate the loudness from the RMS level.
    const float loudnessNow = context.shortTermLufs > -70.0f ? context.shortTermLufs
                                                              : std::clamp (level - 0.7f, -40.0f, -4.0f);
    float lift = limit (loudnessTargetLufs (context.loudnessTargetIndex) - loudnessNow - (0.55f * k + 0.35f * p), 0.0f, 9.0f);

    const auto& adjustment = classAdjustments[(size_t) chooseDynamicsProfile (dynamics)];
    glue = limit (glue + adjustment[0] + profile.glueTrim, 0.3f, 0.78f);
    speed = limit (speed + adjustment[1] + profile.speedTrim, 0.16f, 0.72f);
    mix = limit (mix + adjustment[2] + profile.mixTrim, 0.52f, 0.86f);
    lift = limit (lift + adjustment[3] + profile.driveTrimDb, 0.0f, 9.0f);

    // A limiter already working hard gets less drive.
    if (context.maximizerReductionDb > 2.5f)
        lift = limit (lift - 0.65f * (context.maximizerReductionDb - 2.5f), 0.0f, 9.0f);

    target[0] = glue;
    target[1] = speed;
    target[2] = mix;
    target[3] = lift;
    target[4] = context.truePeakOn ? -1.5f : -0.3f;
}

float computeStereoTarget (float sideToMid, float correlation) noexcept
{
    const float r = limit (correlation, -1.0f, 1.0f);
    if (r < 0.1f)
        return 0.84f;

    const float w = limit (sideToMid, 0.0f, 2.0f);
    if (w > 0.9f)
        return 0.88f;
    if (w > 0.66f)
        return 0.95f;

    float d = 1.0f + 0.36f * (0.42f - w);
    if (w < 0.2f && r > 0.72f)
        d += 0.045f;

    // Widen only as far as the correlation makes it safe.
    if (d > 1.0f)
        d = 1.0f + (d - 1.0f) * std::clamp ((r - 0.1f) / 0.65f, 0.0f, 1.0f);

    return std::clamp (d, 0.82f, 1.18f);
}

void computeOptimizedTargetsForDimensions (const float* dimensions, const MasterProfile& profile,
                                           float* amounts, float* frequencies) noexcept
{
    jassert (dimensions != nullptr && amounts != nullptr && frequencies != nullptr);

    BandValues deviation {}, gain {};
    float boostTotal = 0.0f, cutTotal = 0.0f;

    for (size_t b = 0; b < (size_t) numBands; ++b)
    {
        deviation[b] = deviationOf (dimensions[b]);
        const float raw = std::abs (deviation[b]) < deadZone ? 0.0f : rawCorrectionDb (deviation[b], profile.strength[b]);
        gain[b] = biasedGainDb (raw, profile.biasDb[b], std::min (profile.maxCorrectionDb[b], gainCapDb[b]));

        if (gain[b] > 0.0f)
            boostTotal += gain[b];
        else
            cutTotal -= gain[b];
    }

    // Keep the whole move musical: total boost and total cut each have a budget.
    const float boostScale = boostTotal > boostBudgetDb ? boostBudgetDb / boostTotal : 1.0f;
    const float cutScale = cutTotal > cutBudgetDb ? cutBudgetDb / cutTotal : 1.0f;

    for (size_t b = 0; b < (size_t) numBands; ++b)
    {
        const float scaled = gain[b] * (gain[b] >= 0.0f ? boostScale : cutScale);
        amounts[b] = std::clamp (0.5f + scaled / 18.0f, minimumAmount[b], maximumAmount[b]);

        const float distance = std::abs (deviation[b]);
        if (distance < deadZone)
        {
            frequencies[b] = 0.5f;
            continue;
        }

        const float reach = 0.45f + 0.45f * std::clamp ((distance - 0.015f) / 0.2f, 0.0f, 1.0f);
        const float direction = deviation[b] > 0.0f ? directionTooMuch[b] : directionTooLittle[b];
        frequencies[b] = std::clamp (0.5f + reach * direction, 0.0f, 1.0f);
    }
}

float lowCutTarget (float subShare) noexcept
{
    return subShare > 0.018f ? std::clamp ((subShare - 0.018f) / 0.085f * 0.48f, 0.0f, 0.48f) : 0.0f;
}

float highCutTarget (float ultraShare) noexcept
{
    return ultraShare > 0.012f ? std::clamp ((ultraShare - 0.012f) / 0.065f * 0.46f, 0.0f, 0.46f) : 0.0f;
}

float cutTimeConstant (bool follow, float followSeconds) noexcept
{
    return follow ? std::max (followSeconds, 8.0f) : 3.5f;
}

float dynamicsTimeConstant (bool follow, bool learned, float followSeconds) noexcept
{
    if (follow)
        return std::max (0.42f * followSeconds, 1.8f);

    return learned ? 1.2f : 2.6f;
}

float stereoTimeConstant (bool follow, float followSeconds) noexcept
{
    return follow ? std::max (0.72f * followSeconds, 3.5f) : 2.6f;
}

SuggestedMove computeSuggestedMove (const float* dimensions, const MasterProfile& profile, bool usable) noexcept
{
    jassert (dimensions != nullptr);

    if (! usable)
        return {};

    // Strictly larger replaces: the lower band wins a tie.
    size_t best = 0;
    float bestDistance = std::abs (deviationOf (dimensions[0]));
    for (size_t b = 1; b < (size_t) numBands; ++b)
    {
        const float distance = std::abs (deviationOf (dimensions[b]));
        if (distance > bestDistance)
        {
            best = b;
            bestDistance = distance;
        }
    }

    if (bestDistance <= 0.0f)
        return {};

    const float deviation = deviationOf (dimensions[best]);
    return { (int) best, suggestedGainDb (deviation, profile, best), suggestedFrequency (deviation, best) };
}

SuggestedMove computeSuggestedMoveForBand (const float* dimensions, const MasterProfile& profile, int band) noexcept
{
    jassert (dimensions != nullptr);

    if (! isValidBand (band))
        return {};

    const auto b = (size_t) band;
    const float deviation = deviationOf (dimensions[b]);

    if (std::abs (deviation) < deadZone)
        return { band, 0.0f, 0.5f };

    return { band, suggestedGainDb (deviation, profile, b), suggestedFrequency (deviation, b) };
}
} // namespace solmere::master
