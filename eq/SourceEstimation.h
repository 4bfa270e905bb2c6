#pragma once

#include "core/Profiles.h"
#include "eq/LearnGoals.h"

#include <atomic>

namespace solmere::eq
{
/** What the classifier looks at: one block's measurements, or their running averages. */
struct SourceFeatures
{
    BandValues shares {};         // band order; each 0..1, summing to about 1
    float crestFactor = 0.0f;     // peak / RMS of the mono analysis signal
    float spectralFlux = 0.0f;    // sum of positive share increases from the previous block
    float zeroCrossingRate = 0.0f; // crossings per sample, scaled to 44.1 kHz
    float stereoSideRatio = 0.0f; // sqrt (side energy / mono energy), at most 2; 0 for mono
    float levelDips = 0.0f;       // 1 for a frame 15 dB or more under the recent loud level; averaged,
                                  // the share of such frames: the gaps and decays of speech and hits
};

/** The classifier's answer: General (0) or a concrete source 2..6, and how sure it is (0..1). */
struct SourceEstimate
{
    int context = contextGeneral;
    float confidence = 0.0f;
};

/** Scores the features against five source classes (Bass, Guitar, Drums, Vocals, Mix). Features
    that cannot come from audio (non-finite, negative, shares not summing to about 1) give General
    with confidence 0; an implausible best class gives that class with confidence 0. Pure. */
SourceEstimate estimateSource (const SourceFeatures& features) noexcept;

/** Decides, slowly and conservatively, what source the EQ hears while the selected context is Auto,
    and publishes the decision. Features are averaged over seconds; nothing is decided before four
    seconds of usable signal; a new source must be confident and stable for a while before it is
    adopted; a long stretch of low confidence falls back to General. A fixed selected context is
    simply republished with confidence 1. Audio thread, except the two readers and requestRestart. */
class SourceEstimation
{
public:
    SourceEstimation() noexcept { restart (contextGeneral, 0); }

    /** Starts over for a selected context and learn goal: under Auto the detected context is
        startingContext (General unless a decision is already known) with confidence 0, otherwise the
        selected context with confidence 1; every average and timer cleared. */
    void restart (int selectedContext, int learnGoal, int startingContext = contextGeneral) noexcept;

    /** Asks the audio thread to restart at its next block (message thread); under Auto detection then
        starts from startingContext instead of General. */
    void requestRestart (int startingContext = contextGeneral) noexcept
    {
        requestedStart.store (startingContext);
        restartRequested.store (true);
    }

    /** The starting context of the last request (audio thread, after takeRestartNeed). */
    int getRequestedStart() const noexcept { return takenStart; }

    /** True when a restart is due: requested, or the selected context or learn goal changed since the
        last restart. Takes the request. */
    bool takeRestartNeed (int selectedContext, int learnGoal) noexcept;

    /** One block: averages its features when it is usable and updates the decision. Returns true when
        the detected context switched or fell back to General, so what was measured against the old
        source must start again. */
    bool update (int selectedContext, const SourceFeatures& block, bool usable, int numSamples, double sampleRate) noexcept;

    /** The published decision; any thread. */
    int getDetectedContext() const noexcept { return detectedContext.load(); }
    float getDetectedConfidence() const noexcept { return detectedConfidence.load(); }

    /** Seconds of usable signal averaged since the last restart (audio thread). */
    double getAnalysedSeconds() const noexcept { return analysedSeconds; }
    /** The running averages (audio thread). */
    const SourceFeatures& getAverages() const noexcept { return averages; }

    static constexpr double decisionStartSeconds = 4.0;
    static constexpr double confidenceRampSeconds = 3.0;
    static constexpr double fallbackSeconds = 6.0;

private:
    void average (const SourceFeatures& block, double dt) noexcept;
    bool decide (double dt) noexcept;

    SourceFeatures averages;
    double analysedSeconds = 0.0;
    int candidate = contextGeneral;
    double candidateSeconds = 0.0;
    double lowConfidenceSeconds = 0.0;
    int lastSelectedContext = contextGeneral;
    int lastLearnGoal = 0;

    std::atomic<int> detectedContext { contextGeneral };
    std::atomic<float> detectedConfidence { 0.0f };
    std::atomic<bool> restartRequested { false };
    std::atomic<int> requestedStart { contextGeneral };
    int takenStart = contextGeneral;
};
} // namespace solmere::eq
