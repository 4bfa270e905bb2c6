#pragma once

#include "core/Profiles.h"
#include "eq/LearnGoals.h"

namespace solmere::eq
{
/** Normalised amount limits of the automatic EQ per band (about -5 to +5 dB for weight, -2.5 to
    +2.2 dB for air): the correction never pushes a band further than these. */
inline constexpr BandValues eqAmountTargetMinimum { 0.22f, 0.22f, 0.28f, 0.32f, 0.36f, 0.24f, 0.30f };
inline constexpr BandValues eqAmountTargetMaximum { 0.78f, 0.76f, 0.72f, 0.66f, 0.62f, 0.76f, 0.69f };

/** The correction in dB the profile asks of band k at dimension value b: proportional to the
    deviation from 0.5, with the profile's bias, faded in between 0.035 and 0.07 of deviation and
    limited to the profile's largest correction. 0 for a value that is not finite. */
float eqCorrectionDb (float dimension, const TonalProfile& profile, int band) noexcept;

/** Where a band's centre frequency should go: towards the goal's cut frequency when the band is too
    strong, towards its boost frequency when too weak; further the larger the deviation. reachScale
    turns the deviation into the 0..1 reach. 0.5 (the band's centre) within 0.035 of balance. */
float eqFrequencyTarget (float dimension, const LearnProfile& goal, int band, float reachStart, float reachScale) noexcept;

/** The seven amount and frequency targets for the dimension values. */
void computeEqTargets (const float* dimensions, const TonalProfile& profile, const LearnProfile& goal,
                       float* amounts, float* frequencies) noexcept;

/** The edge rules of a learn goal: its own row's, and for Auto and Legacy the defaults, with the
    higher sub threshold for a bass source. */
struct EdgeLimits
{
    float lowCutSubShareThreshold = 0.018f;
    float lowCutMaxNorm = 0.48f;
    float highCutMaxNorm = 0.46f;
};
EdgeLimits eqEdgeLimits (int goal, int effectiveContext) noexcept;

/** Low and high cut targets (normalised) from the four-second sub and top shares. */
float eqLowCutTarget (float subShare, const EdgeLimits& limits) noexcept;
float eqHighCutTarget (float topShare, const EdgeLimits& limits) noexcept;

/** What the balance score reads of one band. */
struct BandBalance
{
    float dimension, amountTarget, frequencyTarget, amount, frequency;
};

/** 0..1: how well the EQ sits on its targets (mostly) and how balanced the source already is,
    faded in with the level above the usable threshold; above 0.985 counts as 1. */
float eqBalanceScore (const BandBalance* perBand, float signalRms) noexcept;

/** The band furthest from balance (lowest index on ties), or -1 when all sit exactly on 0.5. */
int eqSuggestedBand (const float* dimensions) noexcept;
} // namespace solmere::eq
