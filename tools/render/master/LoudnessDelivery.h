#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace solmere::render
{
/** The two controls a loudness delivery moves, in dB. */
struct DeliverySettings
{
    float liftDb = 0.0f;
    float overallGainDb = 0.0f;
};

/** Finds the maximizer lift (and overall gain) that delivers a file at a requested integrated
    loudness, pass by pass: each pass is a full render whose file is measured, and the next setting
    comes from the passes so far (the first step assumes one LU per dB, then secants, and between a
    pass that was too quiet and one too loud, interpolation). The ceiling is never touched. Both
    controls move as one "drive": the lift first, up to its 9 dB maximum, then the overall gain
    above the user's, up to its +12 dB maximum (it sits before the maximizer, so it drives it the
    same way); a request quieter than the file at no lift lowers the overall gain instead.

    Both controls move in their parameters' 0.1 dB steps. The search stops once a pass lands within
    0.1 LU, after four passes, or when the request is out of reach: the drive at its maximum, the
    maximizer swallowing the drive (less than 0.1 LU for each further dB: the ceiling is what
    limits), or the overall gain at its -18 dB minimum. The best pass is then the file to keep. */
class DeliverySearch
{
public:
    static constexpr double aimLu = 0.1;     // a pass this close ends the search
    static constexpr double promiseLu = 0.1; // what --integrated promises when the request is in reach
    static constexpr int maxPasses = 4;
    static constexpr float maxLiftDb = 9.0f, minOverallGainDb = -18.0f, maxOverallGainDb = 12.0f;

    /** requestedLufs: the integrated loudness asked for; overallGainDb: the overall gain the user set. */
    DeliverySearch (double requestedLufs, float overallGainDb);

    /** Records a pass rendered with these settings: the file's integrated loudness (-100 or less when
        nothing passed the gates) and the maximizer's largest gain reduction. Returns the settings of
        the next pass, or nothing when the search is over. */
    std::optional<DeliverySettings> record (DeliverySettings tried, double integratedLufs, float maximizerReductionDb);

    /** Index of the recorded pass closest to the request (the earlier one on a tie). */
    int getBestPass() const;

    /** The best pass is within 0.1 LU of the request. */
    bool isMet() const;

    /** Why the request is out of reach, in plain words; empty when it is met. */
    const juce::String& getReason() const noexcept { return reason; }

    int getPassCount() const noexcept { return (int) passes.size(); }

    /** Pass i's drive (lift plus overall gain moved, dB) and integrated loudness. */
    std::pair<double, double> getPass (int i) const { return { passes[(size_t) i].drive, passes[(size_t) i].lufs }; }

private:
    struct Pass
    {
        double drive, lufs;
        float reductionDb;
    };

    /** Lift, plus overall gain above or below the user's: one number that loudness rises with. */
    double driveOf (DeliverySettings s) const noexcept { return s.liftDb + (s.overallGainDb - userGainDb); }
    DeliverySettings settingsFor (double drive) const noexcept;
    double slopeNear (double drive) const;
    std::optional<double> throughThreeNearest (double targetLufs) const;
    bool tried (double drive) const;

    double requested;
    float userGainDb;
    double minDrive, maxDrive;
    std::vector<Pass> passes;
    juce::String reason;
};
} // namespace solmere::render
