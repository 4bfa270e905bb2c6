/*
 * Turns per-block band amounts, band frequency norms and cut norms into coefficients for nine
 * biquad sections, and runs them in place per channel. prepare sets the rate and ramp lengths and
 * must come first: until then both design methods return without touching any coefficients. Each
 * block, prepareBands smooths the amounts, ramps gain and frequency, derives Q and redesigns the
 * bands, and prepareCuts ramps the cut norms and redesigns the two edge filters; process then runs
 * the cascade. DesignedFrom caches, keyed on the bit patterns of the design inputs, skip a
 * redesign when nothing moved, and a section that is an exact identity with zero state drops out
 * of the cascade.
 */
#include "core/TonalEq.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace solmere
{
namespace
{
constexpr float twoPi = 6.2831855f;
constexpr float sqrtTwo = 1.4142135f;
// Fraction of the remaining distance to the target amount covered per block in prepareBands: from
// 0.5 towards 1.0 the first block gives 0.59, the next 0.6638.
constexpr float amountSmoothing = 0.18f;
constexpr float flatAmount = 0.5f;
constexpr float flatLanding = 1.0e-4f; // of amount, about 0.002 dB
constexpr double bandRampSeconds = 0.08;
constexpr double cutRampSeconds = 0.45;
// Cut norms at or below this count as off; cutPosition maps the rest, up to 1, onto 0..1.
constexpr float cutOffThreshold = 0.015f;
constexpr float designLimit = 0.45f; // of the sample rate

int rampSteps (double seconds, double rate) noexcept
{
    // Ramp length in whole samples: 0.08 s at 48 kHz gives 3840, 0.45 s gives 21600; a rate that
    // is not positive gives 0 steps.
    return rate > 0.0 ? (int) std::floor (seconds * rate) : 0;
}

// A target approximately equal to the present one leaves the ramp (and its glide) alone.
void setRampTarget (LinearRamp& ramp, float target) noexcept
{
    if (! std::isfinite (target))
        return;

    const float present = ramp.getTargetValue();
    const float diff = std::abs (target - present);
    // Equal within float rounding: a gap no larger than the smallest normal float, or within one
    // epsilon of the larger magnitude.
    if (diff <= std::numeric_limits<float>::min()
        || diff <= std::numeric_limits<float>::epsilon() * std::max (std::abs (target), std::abs (present)))
        return;

    ramp.setTargetValue (target);
}

BiquadCoefficients normalise (float b0, float b1, float b2, float a0, float a1, float a2) noexcept
{
    // At 0 dB A is 1 and every b equals its a, so the section comes out as the exact identity
    // instead of a near-identity left by division.
    if (b0 == a0 && b1 == a1 && b2 == a2)
        return {};
    return { b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0 };
}

BiquadCoefficients designBand (int band, float gainDb, float frequencyHz, float q, float fs) noexcept
{
    // Above Nyquist the cookbook sections turn unstable; keep them where the edge filters stop.
    const float f = std::min (frequencyHz, designLimit * fs);
    // A is 10^(gain/40): 6 dB gives about 1.41, 0 dB exactly 1.
    const float A = std::sqrt (std::pow (10.0f, gainDb / 20.0f));
    const float w0 = twoPi * f / fs;
    const float sinW = std::sin (w0);
    const float cosW = std::cos (w0);

    // weight takes the low-shelf form, air the high-shelf form; k is 2·sqrt(A)·alpha with alpha =
    // sin(w0)/sqrt(2), a shelf slope of 1, so q does not enter either shelf.
    if (band == weight || band == air)
    {
        const float k = sqrtTwo * std::sqrt (A) * sinW;
        const float ap = A + 1.0f, am = A - 1.0f;

        if (band == weight)
            return normalise (A * (ap - am * cosW + k), 2.0f * A * (am - ap * cosW), A * (ap - am * cosW - k),
                              ap + am * cosW + k, -2.0f * (am + ap * cosW), ap + am * cosW - k);

        return normalise (A * (ap + am * cosW + k), -2.0f * A * (am + ap * cosW), A * (ap + am * cosW - k),
                          ap - am * cosW + k, 2.0f * (am - ap * cosW), ap - am * cosW - k);
    }

    // Every other band is a peaking section whose bandwidth comes from q.
    const float alpha = sinW / (2.0f * q);
    return normalise (1.0f + alpha * A, -2.0f * cosW, 1.0f - alpha * A,
                      1.0f + alpha / A, -2.0f * cosW, 1.0f - alpha / A);
}

BiquadCoefficients designCut (bool highPass, float cornerHz, float fs) noexcept
{
    // A corner that is zero, negative or NaN means the cut is off and gives the identity, so the
    // section can leave the cascade.
    if (! (cornerHz > 0.0f))
        return {};

    const float f = std::min (designLimit * fs, cornerHz);
    const float w0 = twoPi * f / fs;
    const float sinW = std::sin (w0);
    const float cosW = std::cos (w0);
    // alpha = sin(w0)/(2Q) with Q = 1/sqrt(2), a Butterworth second-order response.
    const float alpha = sinW / sqrtTwo;
    const float a0 = 1.0f + alpha;

    if (highPass)
        return { ((1.0f + cosW) / 2.0f) / a0, (-(1.0f + cosW)) / a0, ((1.0f + cosW) / 2.0f) / a0,
                 (-2.0f * cosW) / a0, (1.0f - alpha) / a0 };

    return { ((1.0f - cosW) / 2.0f) / a0, (1.0f - cosW) / a0, ((1.0f - cosW) / 2.0f) / a0,
             (-2.0f * cosW) / a0, (1.0f - alpha) / a0 };
}

// Position of a cut control above its off threshold, 0..1 (NaN counts as off).
bool cutPosition (float norm, float& position) noexcept
{
    if (! (norm > cutOffThreshold))
        return false;
    // Example: norm 1.0 gives position 1, norm 0.5075 gives 0.5.
    position = std::min ((norm - cutOffThreshold) / 0.985f, 1.0f);
    return true;
}

float clampNorm (float value) noexcept
{
    return value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f; // NaN becomes 0
}

// The band sections sit between the two cuts in processing order.
constexpr int processingOrder[TonalEq::numSections] {
    TonalEq::lowCutSection, weight, body, clarity, presence, air, punch, definition, TonalEq::highCutSection
};
} // namespace

TonalEq::TonalEq()
{
    for (int b = 0; b < numBands; ++b)
    {
        const auto& info = bands[(size_t) b];
        // Every band starts at the flat amount and 0 dB.
        smoothedAmounts[(size_t) b] = 0.5f;
        currentGainDb[(size_t) b] = 0.0f;
        currentFrequencyHz[(size_t) b] = info.startFrequencyHz;
        currentQ[(size_t) b] = info.startQ;
        gainRamps[(size_t) b].setCurrentAndTargetValue (0.0f);
        frequencyRamps[(size_t) b].setCurrentAndTargetValue (info.startFrequencyHz);
    }
}

void TonalEq::prepare (double newSampleRate, const BandValues& effectiveAmounts, float lowCutNorm, float highCutNorm) noexcept
{
    jassert (newSampleRate > 0.0);
    sampleRate = newSampleRate;

    const int bandSteps = rampSteps (bandRampSeconds, sampleRate);
    for (size_t b = 0; b < (size_t) numBands; ++b)
    {
        // Amounts jump to the given values, but the gain ramps restart at 0 dB, so the next
        // prepareBands ramps each gain over the 80 ms length towards its amount's dB.
        smoothedAmounts[b] = clamp01 (effectiveAmounts[b]);
        gainRamps[b].reset (bandSteps);
        gainRamps[b].setCurrentAndTargetValue (0.0f);
        frequencyRamps[b].reset (bandSteps);
        // The frequency ramp holds the current frequency, so prepare starts no sweep.
        frequencyRamps[b].setCurrentAndTargetValue (currentFrequencyHz[b]);
    }

    const int cutSteps = rampSteps (cutRampSeconds, sampleRate);
    lowCutRamp.reset (cutSteps);
    lowCutRamp.setCurrentAndTargetValue (lowCutNorm);
    highCutRamp.reset (cutSteps);
    highCutRamp.setCurrentAndTargetValue (highCutNorm);

    // The designs below need sampleRate set above; both return early while it is not positive.
    clearState();
    updateBandCoefficients();
    updateEdgeCoefficients (lowCutNorm, highCutNorm);
}

void TonalEq::clearState() noexcept
{
    for (int s = 0; s < numSections; ++s)
        for (int c = 0; c < numStates; ++c)
            z1[s][c] = z2[s][c] = 0.0f;
}

void TonalEq::prepareBands (const BandValues& effectiveAmounts, BandValues& effectiveFrequencyNorms, int numSamples) noexcept
{
    jassert (numSamples >= 0);

    for (size_t b = 0; b < (size_t) numBands; ++b)
    {
        auto& s = smoothedAmounts[b];
        const float target = effectiveAmounts[b];
        if (std::isfinite (target))
        {
            // A non-finite target leaves the smoothed amount where it was.
            s = s + (target - s) * amountSmoothing;
            // In floats the step stalls a few units of the last place short of its target. A band set
            // back to flat lands on it, so its section becomes the identity and leaves the cascade;
            // any other target is approached as before.
            if (target == flatAmount && std::abs (s - flatAmount) < flatLanding)
                s = flatAmount;
        }

        auto& norm = effectiveFrequencyNorms[b];
        norm = clampNorm (norm);
        const auto& info = bands[b];
        // The pow runs only when the norm changes: norm 0 gives lowHz, 1 gives highHz, 0.5 their
        // geometric mean.
        if (! frequencyFrom[b].same (norm, info.lowHz, info.highHz, 0.0f))
            frequencyFromNorm[b] = info.lowHz * std::pow (info.highHz / info.lowHz, norm);
        const float frequency = frequencyFromNorm[b];

        setRampTarget (gainRamps[b], amountToDb (s));
        setRampTarget (frequencyRamps[b], frequency);
        // The design for this block uses where the ramp stands after skipping the block's samples.
        currentGainDb[b] = gainRamps[b].skip (numSamples);
        currentFrequencyHz[b] = frequencyRamps[b].skip (numSamples);
        // Q widens with gain: 0 dB gives 0.76, 6 dB gives 1.96, 12 dB would give 3.16 and is held
        // at 2.8.
        currentQ[b] = std::clamp (0.76f + 0.2f * std::abs (currentGainDb[b]), 0.58f, 2.8f);
    }

    updateBandCoefficients();
}

void TonalEq::updateBandCoefficients() noexcept
{
    if (! (sampleRate > 0.0))
        return;

    const auto fs = (float) sampleRate;
    for (size_t b = 0; b < (size_t) numBands; ++b)
        if (! designedFrom[b].same (currentGainDb[b], currentFrequencyHz[b], currentQ[b], fs))
            coefficients[b] = designBand ((int) b, currentGainDb[b], currentFrequencyHz[b], currentQ[b], fs);
}

bool TonalEq::DesignedFrom::same (float a, float b, float c, float d) noexcept
{
    const float values[4] { a, b, c, d };
    std::uint32_t now[4];
    // Bits rather than float comparison, so the key matches exactly what the design saw, NaN
    // included.
    std::memcpy (now, values, sizeof (now));
    // A first call is never unchanged, so each section is designed at least once.
    const bool unchanged = valid && std::memcmp (now, bits, sizeof (now)) == 0;
    // The values are recorded either way, so each cache must be asked exactly once per design
    // decision.
    std::memcpy (bits, now, sizeof (now));
    valid = true;
    return unchanged;
}

void TonalEq::prepareCuts (float lowCutNorm, float highCutNorm, int numSamples) noexcept
{
    setRampTarget (lowCutRamp, lowCutNorm);
    setRampTarget (highCutRamp, highCutNorm);
    const float low = lowCutRamp.skip (numSamples);
    const float high = highCutRamp.skip (numSamples);
    updateEdgeCoefficients (low, high);
}

void TonalEq::updateEdgeCoefficients (float lowCutNorm, float highCutNorm) noexcept
{
    if (! (sampleRate > 0.0))
        return;

    const auto fs = (float) sampleRate;
    // The rate is part of the key, so a new rate redesigns both cuts even with unchanged norms.
    if (! designedFrom[lowCutSection].same (lowCutNorm, fs, 0.0f, 0.0f))
        coefficients[lowCutSection] = designCut (true, lowCutHz (lowCutNorm), fs);
    if (! designedFrom[highCutSection].same (highCutNorm, fs, 0.0f, 0.0f))
        coefficients[highCutSection] = designCut (false, highCutHz (highCutNorm), fs);
}

float TonalEq::lowCutHz (float norm) noexcept
{
    float position = 0.0f;
    // Position 0 gives 20 Hz, 0.5 about 49 Hz, 1 gives 120 Hz.
    return cutPosition (norm, position) ? 20.0f * std::pow (6.0f, position) : 0.0f;
}

float TonalEq::highCutHz (float norm) noexcept
{
    float position = 0.0f;
    // Position 0 gives 22000 Hz, which designCut holds at 0.45 of the rate (21600 Hz at 48 kHz);
    // position 1 gives about 12000 Hz.
    return cutPosition (norm, position) ? 22000.0f * std::pow (0.54545456f, position) : 0.0f;
}

float TonalEq::designedFrequencyHz (float frequencyHz, double sampleRate) noexcept
{
    // Example: 25000 Hz at 48 kHz becomes 21600 Hz.
    return std::min (frequencyHz, designLimit * (float) sampleRate);
}

float TonalEq::getSmoothedAmount (int band) const noexcept
{
    return isValidBand (band) ? smoothedAmounts[(size_t) band] : 0.5f;
}

void TonalEq::setSmoothedAmount (int band, float amount) noexcept
{
    jassert (isValidBand (band));
    // Release builds ignore an invalid band; the amount is stored as given, unclamped.
    if (isValidBand (band))
        smoothedAmounts[(size_t) band] = amount;
}

float TonalEq::getCurrentGainDb (int band) const noexcept
{
    return isValidBand (band) ? currentGainDb[(size_t) band] : 0.0f;
}

float TonalEq::getCurrentFrequencyHz (int band) const noexcept
{
    return isValidBand (band) ? currentFrequencyHz[(size_t) band] : 0.0f;
}

float TonalEq::getCurrentQ (int band) const noexcept
{
    return isValidBand (band) ? currentQ[(size_t) band] : 0.0f;
}

float TonalEq::maxCurrentGainDb() const noexcept
{
    float largest = 0.0f;
    // Only band gains count, never the cuts; starting at 0 makes all-cut bands return 0.
    for (auto g : currentGainDb)
        largest = std::max (largest, g);
    return largest;
}

const BiquadCoefficients& TonalEq::getCoefficients (int section) const noexcept
{
    jassert (section >= 0 && section < numSections);
    // Release builds return the nearest section for an out-of-range index.
    return coefficients[(size_t) std::clamp (section, 0, numSections - 1)];
}

int TonalEq::collectActiveSections (int* chain, bool usesFirst, bool usesSecond) const noexcept
{
    // An identity section with zero state passes its input through exactly; leave it out.
    int count = 0;
    for (int s : processingOrder)
    {
        // Only the states this call will run are checked: channel 0 uses the first, an extra
        // channel the second, stereo both.
        const bool stateIsZero = (! usesFirst || (z1[s][0] == 0.0f && z2[s][0] == 0.0f))
                              && (! usesSecond || (z1[s][1] == 0.0f && z2[s][1] == 0.0f));
        // An identity with leftover state stays, since its state flushes into the output over the
        // next two samples (z1 takes z2, z2 becomes 0).
        if (! (coefficients[(size_t) s].isIdentity() && stateIsZero))
            chain[count++] = s;
    }
    return count;
}

void TonalEq::process (float* const* channels, int numChannels, int numSamples) noexcept
{
    jassert (numChannels <= 0 || channels != nullptr);
    if (numChannels <= 0 || numSamples <= 0)
        return;

    jassert (channels[0] != nullptr);
    // Channels 0 and 1 run together on states 0 and 1; a mono buffer runs on state 0 alone.
    processLanes (channels, std::min (numChannels, 2), 0, numSamples);

    // Layouts carry at most two channels; any further channel continues the second state.
    for (int ch = 2; ch < numChannels; ++ch)
        processLanes (channels + ch, 1, 1, numSamples);

    clearNonFiniteState();
}

void TonalEq::clearNonFiniteState() noexcept
{
    for (int s = 0; s < numSections; ++s)
        for (int c = 0; c < numStates; ++c)
            if (! std::isfinite (z1[s][c]) || ! std::isfinite (z2[s][c]))
                z1[s][c] = z2[s][c] = 0.0f;
}
} // namespace solmere
