#pragma once

#include "core/BandModel.h"
#include "core/ui/DisplayClock.h"
#include "core/ui/MotionModels.h"

#include <juce_core/juce_core.h>

#include <array>
#include <functional>
#include <limits>

namespace solmere::master
{
/** What one tick reads of a band. */
struct BandReading
{
    float amount = 0.5f, frequency = 0.5f;             // published amount, normalised frequency
    float targetAmount = 0.5f, targetFrequency = 0.5f; // where the correction heads
    float strength = 0.0f;                             // correction strength
    bool manual = false;                               // the band's manual flag
    bool heldByMouse = false;                          // its gain or frequency slider is held down
};

/** Everything one tick reads from the processor and the controls, in plain values. */
struct TickReadings
{
    float compressorSpeed = 0.5f;
    float monoRms = 0.0f, monoPeak = 0.0f;
    bool scoreAvailable = false;
    float score = 0.0f;
    int focusHint = 0;
    juce::String profileName;
    std::array<BandReading, numBands> bands {};
    float lowCut = 0.0f, highCut = 0.0f;
    bool lowCutManual = false, highCutManual = false;
    bool correctEnabled = false, eqEnabled = true, eqLocked = false, held = false;
    float bypassValue = 0.0f;
    std::array<float, 2> inputPeakDb { -100.0f, -100.0f }, outputPeakDb { -100.0f, -100.0f };
    float compressorReductionDb = 0.0f, limiterReductionDb = 0.0f;
    float integratedLufs = -100.0f;
};

/** The score as shown: rounded to a whole percent (halves to even) and never 100 unless the
    score is 1, so a near miss never reads as perfect. */
int cappedScorePercent (float score, float currentScore) noexcept;

/** The hint under the tonal balance score for the given reading. */
juce::String balanceHintText (bool available, int scorePercent, int focusHint, const juce::String& profileName);

/** Solmere Master's display state: what painting reads, moved once per 30 Hz tick towards the
    processor's values. A tick is stepClock (the ring phase), then advance (everything else that
    follows the processor), then, after the controls were synced, refreshRoundedReadouts. */
class DisplayState
{
public:
    /** Seeds from the processor's values when the editor opens. */
    void seed (float limiterDriveDb, float limiterCeilingDb, float balanceScore);

    /** The clock step: advances the rings by the time since the last tick (gaps over 0.25 s
        are a stalled thread and move nothing). */
    void stepClock (double now);

    /** Moves the display towards one tick's readings and feeds the motion models. */
    void advance (const TickReadings& readings);

    /** Every 12th call takes the lift and ceiling readouts from the controls, to one decimal. */
    void refreshRoundedReadouts (double liftDb, double ceilingDb);

    /** The score label's text for the last tick. */
    juce::String scoreLabelText() const;

    /** True when the last advance changed balanceHint (the label's tooltip then follows it). */
    bool hintChanged() const noexcept { return hintChangedOnLastTick; }

    /** flowTime wraps at this period: every fixed rate painting applies to it (0.31, 0.48, 0.24,
        0.15, 0.025, 0.18) turns a whole number of times over it, so the wrap is invisible and a
        window left open for weeks keeps its float precision. */
    static constexpr float flowPeriod = 400.0f * juce::MathConstants<float>::pi;

    /** The phase step of one tick: flowTime by the compressor speed's rate, the petals and the
        Learn strands by their rates at the present activity and glow, compassSpin by the glow;
        every phase stays wrapped. The rates that change with the music are integrated here
        rather than multiplied by the whole running time, so a change of level turns the petals
        on from where they stand instead of swinging them round. */
    void advancePhases (float compressorSpeed, float strandGate);

    // What painting reads.
    float flowTime = 0.0f;
    float petalTurn = 0.0f;   // the flower's rotation, radians, wrapped to one turn
    float strandPhase = 0.0f; // the Learn column strands' phase, radians, wrapped to one turn
    double ringPhase = 0.0;
    /** The phase the rings are drawn at: the breathing phase as it stood when the rings last moved a
        visible step (stepClock). */
    double shownRingPhase = 0.0;
    float activity = 0.0f, signalFade = 0.0f;
    float scoreFast = 0.0f, scoreSlow = 0.0f;
    int scorePercent = 0;
    std::array<float, numBands> shownAmount {}, shownFrequency {}, shownTargetAmount {}, shownTargetFrequency {}, shownStrength {};
    float shownLift = 0.0f, shownCeiling = 0.0f;
    std::array<float, 2> inputPeak { -100.0f, -100.0f }, outputPeak { -100.0f, -100.0f };
    float compressorReduction = 0.0f, limiterReduction = 0.0f;
    float shownLoudness = -100.0f, shownOutputPeak = -100.0f;
    int dominantBand = clarity;
    float dominantGlow = 0.0f;
    float compassSpin = 0.0f;

    visuals::WakeCaptureMotion wakeMotion;
    visuals::MagneticCurrentMotion magneticMotion;
    visuals::ManualEqResponseVisibility responseVisibility;

    // The tick's own bookkeeping.
    double ringTime = 0.0;
    bool hasRingTime = false;
    double wakeTime = 0.0;
    bool hasWakeTime = false;
    float activityTarget = 0.0f;
    bool scoreWasAvailable = false;
    int scoreTicks = 0;
    juce::String balanceHint;
    int dominantHoldTicks = 0;
    int roundingTicks = 0;
    int loudnessTicks = 0;

private:
    void followActivity (float rms);
    void followScore (const TickReadings& readings);
    void followBands (const TickReadings& readings, std::array<visuals::WakeCaptureFeedback, numBands>& feedback);
    void followDominantBand (float rms);
    void followMeters (const TickReadings& readings);

    double now = std::numeric_limits<double>::quiet_NaN(); // the clock of the tick in progress
    bool hintChangedOnLastTick = false;
};
} // namespace solmere::master
