#pragma once

#include "eq/editor/Readings.h"

#include <array>

namespace solmere::eq
{
/** Gain and frequency of one band as the flower shows it. */
struct FlowerNode
{
    float gainDb = 0.0f;     // -9..9
    float frequency = 0.5f;  // normalised, at most 1
    bool valid = false;

    /** Makes the node valid with its gain limited to -9..9 dB and its frequency to at most 1. */
    void set (float newGainDb, float newFrequency) noexcept;
};

/** The gain in dB a band amount stands for, clamped to -9..9 (the amount to 0..1 first). */
float amountToShownDb (float amount) noexcept;

/** What the window shows between two timer ticks: meters, score, activity and the flower's band
    values, each moved a step per 30 Hz tick towards the processor's readings. Written only by tick(). */
struct DisplayState
{
    // Per-tick smoothing coefficients, c = 1 - exp(-1 / (30 tau)).
    static constexpr float meterFallDbPerTick = 0.85f;   // 25.5 dB/s
    static constexpr float scoreCoefficient = 0.015037298f;       // tau 2.2 s
    static constexpr float activityRiseCoefficient = 0.05880606f; // 0.55 s
    static constexpr float activityFallCoefficient = 0.013792872f;// 2.4 s
    static constexpr float activityCoefficient = 0.04650307f;     // 0.7 s
    static constexpr float signalFadeFallCoefficient = 0.027395546f; // 1.2 s
    static constexpr float flowerCoefficient = 0.024389028f;      // 1.35 s
    static constexpr float bandAmountCoefficient = 0.026314259f;  // 1.25 s
    static constexpr int scoreRefreshTicks = 14;

    double ringPhase = 0.0, ringTime = 0.0;
    /** The phase the rings are drawn at: the breathing phase as it stood when they last moved a
        visible step (stepShownRings). */
    double shownRingPhase = 0.0;
    bool hasRingTime = false;
    std::array<float, 2> inputPeak { -100.0f, -100.0f }, outputPeak { -100.0f, -100.0f };
    float shownScore = 0.0f;
    int scorePercent = 0, scoreTicks = 0;
    /** Set by the first tick with usable signal: before it there is no score to show ("--"). */
    bool scoreMeasured = false;
    float activityTarget = 0.0f, activity = 0.0f, signalFade = 0.0f;
    std::array<FlowerNode, 7> flowerNodes {}, flowerTargets {};
    std::array<float, 7> shownBandAmount {};

    DisplayState() { shownBandAmount.fill (0.5f); }

    /** The constructor's seed: the flower at the processor's present bands, the score at its present value. */
    void seed (const Readings& readings) noexcept;

    /** Steps the ring phase by the wall-clock time since the last call (one turn in 24 s); gaps
        longer than 0.25 s, the first call and a non-finite clock leave it where it is. */
    void advanceClock (double nowSeconds) noexcept;

    /** Moves the rings' drawn phase to the running one once some ring of a flower of this radius
        (pixels) would move a tenth of a pixel: they breathe a few hundredths of a pixel per tick,
        and the wide area they span is then not repainted on every tick. */
    void stepShownRings (float radius) noexcept;

    /** One tick's smoothing: meters, score, activity and the flower's band values. */
    void follow (const Readings& readings) noexcept;

    /** Sets a band's flower target, as a knob moved by the user does between ticks. */
    void setFlowerTarget (int band, float gainDb, float frequency) noexcept;
};
} // namespace solmere::eq
