#pragma once

#include "core/BandModel.h"
#include "core/Profiles.h"

#include <array>
#include <atomic>

namespace solmere::eq
{
/** What Solmere EQ's audio thread publishes for the editor: peak meters, the status code, the mono
    analysis level, the analysis dimension values, the suggested band and the smoothed band amounts the EQ
    applies. Each
    value is one atomic and this class its only writer. The message thread posts one thing back: a
    jump of a band's smoothed amount after a user edit, which the audio thread takes. */
class PublishedMeters
{
public:
    PublishedMeters() noexcept
    {
        resetPeaks();
        for (int b = 0; b < numBands; ++b)
        {
            dimensions[(size_t) b].store (0.5f);
            appliedAmount[(size_t) b].store (0.5f);
            pendingJump[(size_t) b].store (-1.0f);
        }
    }

    //============================================================================== peaks (dBFS)
    /** Channel below 1 reads the left meter, anything else the right one. */
    float getInputPeakDb (int channel) const noexcept { return inputPeak[channel < 1 ? 0 : 1].load(); }
    float getOutputPeakDb (int channel) const noexcept { return outputPeak[channel < 1 ? 0 : 1].load(); }
    void publishInputPeaks (float left, float right) noexcept { inputPeak[0].store (left); inputPeak[1].store (right); }
    void publishOutputPeaks (float left, float right) noexcept { outputPeak[0].store (left); outputPeak[1].store (right); }
    void resetPeaks() noexcept
    {
        publishInputPeaks (-100.0f, -100.0f);
        publishOutputPeaks (-100.0f, -100.0f);
    }

    //============================================================================== analysis
    int getStatusCode() const noexcept { return statusCode.load(); }
    float getSignalRms() const noexcept { return signalRms.load(); }
    float getSignalPeak() const noexcept { return signalPeak.load(); }
    float getDimension (int band) const noexcept { return dimensions[(size_t) band].load(); }
    void publishStatusCode (int code) noexcept { statusCode.store (code); }
    void publishSignal (float rms, float peak) noexcept { signalRms.store (rms); signalPeak.store (peak); }
    void publishDimensions (const BandValues& values) noexcept
    {
        for (size_t b = 0; b < values.size(); ++b)
            dimensions[b].store (values[b]);
    }
    /** RMS at least 0.006 and peak at most 0.96 in the last block. */
    bool isSignalUsable() const noexcept { return signalRms.load() >= 0.006f && signalPeak.load() <= 0.96f; }

    //============================================================================== suggested move
    /** The band the suggested move names, or -1 for none. */
    int getSuggestedBand() const noexcept { return suggestedBand.load(); }
    void publishSuggestedBand (int band) noexcept { suggestedBand.store (band); }

    //============================================================================== band amounts
    float getAppliedAmount (int band) const noexcept { return appliedAmount[(size_t) band].load(); }
    void publishAppliedAmounts (const BandValues& amounts) noexcept
    {
        for (size_t b = 0; b < amounts.size(); ++b)
            appliedAmount[b].store (amounts[b]);
    }
    /** A user edit makes the band's smoothed amount jump (message thread). */
    void postSmoothedAmountJump (int band, float value) noexcept
    {
        pendingJump[(size_t) band].store (value);
        appliedAmount[(size_t) band].store (value);
    }
    /** The posted jump of a band, or a negative value. */
    float takeSmoothedAmountJump (int band) noexcept { return pendingJump[(size_t) band].exchange (-1.0f); }

private:
    std::array<std::atomic<float>, 2> inputPeak, outputPeak;
    std::atomic<int> statusCode { 0 }, suggestedBand { -1 };
    std::atomic<float> signalRms { 0.0f }, signalPeak { 0.0f };
    std::array<std::atomic<float>, numBands> dimensions, appliedAmount, pendingJump;
};
} // namespace solmere::eq
