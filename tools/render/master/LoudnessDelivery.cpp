#include "tools/render/master/LoudnessDelivery.h"

#include <algorithm>
#include <cmath>

namespace solmere::render
{
namespace
{
    double onStep (double dB) { return std::round (dB * 10.0) / 10.0; }
    constexpr double absorbedBelow = 0.1; // LU per dB of lift: the maximizer takes nine tenths of any more
} // namespace

DeliverySearch::DeliverySearch (double requestedLufs, float overallGainDb)
    : requested (requestedLufs),
      userGainDb (overallGainDb),
      minDrive (std::min (0.0, (double) minOverallGainDb - (double) overallGainDb)),
      maxDrive ((double) maxLiftDb + std::max (0.0, (double) maxOverallGainDb - (double) overallGainDb))
{
}

DeliverySettings DeliverySearch::settingsFor (double drive) const noexcept
{
    drive = juce::jlimit (minDrive, maxDrive, drive);
    const double lift = juce::jlimit (0.0, (double) maxLiftDb, drive);
    return { (float) onStep (lift), (float) onStep ((double) userGainDb + (drive - lift)) };
}

bool DeliverySearch::tried (double drive) const
{
    for (const auto& p : passes)
        if (std::abs (onStep (p.drive) - onStep (drive)) < 0.05)
            return true;
    return false;
}

double DeliverySearch::slopeNear (double drive) const
{
    // The secant through the two passes nearest this drive, at least 0.5 dB apart; one LU per dB
    // (an unlimited signal) until there are two.
    const Pass* nearest = nullptr;
    const Pass* second = nullptr;
    for (const auto& p : passes)
        if (nearest == nullptr || std::abs (p.drive - drive) < std::abs (nearest->drive - drive))
            nearest = &p;
    for (const auto& p : passes)
        if (std::abs (p.drive - nearest->drive) >= 0.5
            && (second == nullptr || std::abs (p.drive - drive) < std::abs (second->drive - drive)))
            second = &p;
    if (second == nullptr)
        return 1.0;
    return (nearest->lufs - second->lufs) / (nearest->drive - second->drive);
}

std::optional<DeliverySettings> DeliverySearch::record (DeliverySettings settings, double lufs, float reductionDb)
{
    passes.push_back ({ driveOf (settings), lufs, reductionDb });
    reason.clear();
    auto stop = [this] (juce::String why) -> std::optional<DeliverySettings>
    {
        reason = isMet() ? juce::String() : why;
        return std::nullopt;
    };

    if (lufs <= -99.95)
        return stop ("the file reads below the -70 LUFS gate (or is too short to measure): there is no loudness to raise");
    if (std::abs (lufs - requested) <= aimLu)
        return std::nullopt;

    // The passes on either side of the request that came closest.
    const Pass* quiet = nullptr;
    const Pass* loud = nullptr;
    for (const auto& p : passes)
    {
        if (p.lufs < requested && (quiet == nullptr || p.lufs > quiet->lufs))
            quiet = &p;
        if (p.lufs > requested && (loud == nullptr || p.lufs < loud->lufs))
            loud = &p;
    }

    // Approached from one side, a bending curve keeps the next pass short of the request: aim half
    // the tolerance past it, so a pass that falls a little short still lands inside.
    const double past = 0.5 * aimLu;
    double next = 0.0;
    if (quiet != nullptr && loud != nullptr)
    {
        const auto curved = throughThreeNearest (requested);
        const double span = loud->lufs - quiet->lufs;
        next = span > 1.0e-9 ? quiet->drive + (requested - quiet->lufs) * (loud->drive - quiet->drive) / span
                             : 0.5 * (quiet->drive + loud->drive);
        // Loudness bends as the maximizer takes more: the curve through three passes lands closer
        // than the straight line, as long as it stays between the two.
        if (curved && *curved > std::min (quiet->drive, loud->drive) && *curved < std::max (quiet->drive, loud->drive))
            next = *curved;
    }
    else if (loud == nullptr)
    {
        // Every pass too quiet: more lift, unless there is none left or the maximizer swallows it.
        float largestReduction = 0.0f;
        for (const auto& p : passes)
            largestReduction = std::max (largestReduction, p.reductionDb);
        const auto reduction = juce::String (largestReduction, 1);
        if (quiet->drive >= maxDrive - 0.05)
            return stop ("the lift is at its " + juce::String ((int) maxLiftDb) + " dB maximum and the overall gain at its +"
                         + juce::String ((int) maxOverallGainDb) + " dB maximum, with the maximizer already taking up to "
                         + reduction + " dB off the peaks under the ceiling");
        const double slope = slopeNear (quiet->drive);
        if (passes.size() >= 2 && slope < absorbedBelow)
            return stop ("the ceiling limits it: more drive would go into the maximizer, not into loudness ("
                         + juce::String (slope, 2) + " LU for each further dB, with up to " + reduction + " dB taken off the peaks)");
        next = quiet->drive + (requested + past - quiet->lufs) / std::max (slope, absorbedBelow);
        const auto curved = throughThreeNearest (requested + past);
        if (curved && *curved > next && *curved < quiet->drive + 3.0 * (next - quiet->drive))
            next = *curved; // the line through passes below the request steps short of a bending curve
    }
    else
    {
        // Every pass too loud: less lift, then less overall gain.
        if (loud->drive <= minDrive + 0.05)
            return stop ("even with no lift and the overall gain at its " + juce::String ((int) minOverallGainDb)
                         + " dB minimum the file reads " + juce::String (loud->lufs, 1) + " LUFS");
        next = loud->drive + (requested - past - loud->lufs) / std::max (slopeNear (loud->drive), 0.3);
        const auto curved = throughThreeNearest (requested - past);
        if (curved && *curved < next && *curved > loud->drive + 3.0 * (next - loud->drive))
            next = *curved;
    }

    if (passes.size() >= (size_t) maxPasses)
    {
        float largestReduction = 0.0f;
        for (const auto& p : passes)
            largestReduction = std::max (largestReduction, p.reductionDb);
        const auto& best = passes[(size_t) getBestPass()];
        return stop ("the closest of " + juce::String (maxPasses) + " passes; near it each further dB of drive changed the loudness by "
                     + juce::String (slopeNear (best.drive), 2) + " LU, with the maximizer taking up to " + juce::String (largestReduction, 1)
                     + " dB off the peaks under the ceiling");
    }

    next = onStep (juce::jlimit (minDrive, maxDrive, next));
    if (tried (next))
    {
        // The step grid is in the way: one step towards the request from the closest pass, if untried.
        const auto& best = passes[(size_t) getBestPass()];
        next = onStep (juce::jlimit (minDrive, maxDrive, best.drive + (best.lufs < requested ? 0.1 : -0.1)));
        if (tried (next))
            return stop ("the closest the lift's 0.1 dB steps allow");
    }
    return settingsFor (next);
}

std::optional<double> DeliverySearch::throughThreeNearest (double target) const
{
    // The drive as a quadratic in loudness through the three passes closest to the request
    // (inverse quadratic interpolation), read at the target loudness.
    if (passes.size() < 3)
        return std::nullopt;
    std::vector<const Pass*> nearest;
    for (const auto& p : passes)
        nearest.push_back (&p);
    std::sort (nearest.begin(), nearest.end(),
               [this] (const Pass* a, const Pass* b) { return std::abs (a->lufs - requested) < std::abs (b->lufs - requested); });
    nearest.resize (3);
    double drive = 0.0;
    for (size_t i = 0; i < 3; ++i)
    {
        double weight = nearest[i]->drive;
        for (size_t j = 0; j < 3; ++j)
        {
            if (j == i)
                continue;
            const double apart = nearest[i]->lufs - nearest[j]->lufs;
            if (std::abs (apart) < 0.02)
                return std::nullopt;
            weight *= (target - nearest[j]->lufs) / apart;
        }
        drive += weight;
    }
    return std::isfinite (drive) ? std::optional<double> (drive) : std::nullopt;
}

int DeliverySearch::getBestPass() const
{
    int best = 0;
    for (int i = 1; i < (int) passes.size(); ++i)
        if (std::abs (passes[(size_t) i].lufs - requested) < std::abs (passes[(size_t) best].lufs - requested))
            best = i;
    return best;
}

bool DeliverySearch::isMet() const
{
    return ! passes.empty() && std::abs (passes[(size_t) getBestPass()].lufs - requested) <= promiseLu + 1.0e-9;
}
} // namespace solmere::render
