#include "master/dsp/TranslationCheck.h"

#include <algorithm>
#include <cmath>

namespace solmere
{
void TranslationCheck::prepare (int currentMode) noexcept
{
    clear();
    lastMode = currentMode;
}

void TranslationCheck::clear() noexcept
{
    state[0] = {};
    state[1] = {};
}

void TranslationCheck::process (float* const* channels, int numChannels, int numSamples, int mode, double sampleRate) noexcept
{
    if (mode != lastMode)
    {
        clear();
        lastMode = mode;
    }

    if (mode == off || numChannels < 1)
        return;

    if (numChannels >= 2)
    {
        auto* left = channels[0];
        auto* right = channels[1];
        for (int i = 0; i < numSamples; ++i)
            left[i] = right[i] = (left[i] + right[i]) * 0.5f;
    }

    if (mode != smallSpeaker && mode != phone)
        return;

    // The multipliers are -2 pi f in single precision; exp runs once per block.
    const float highPassMultiplier = mode == smallSpeaker ? -2.0f * 3.14159265f * 105.0f : -2.0f * 3.14159265f * 180.0f;
    const float lowPassMultiplier = mode == smallSpeaker ? -2.0f * 3.14159265f * 8500.0f : -2.0f * 3.14159265f * 5000.0f;
    const float fs = (float) sampleRate;
    const float d = std::exp (highPassMultiplier / fs);
    const float e = std::exp (lowPassMultiplier / fs);

    for (int ch = 0; ch < std::min (numChannels, 2); ++ch)
    {
        auto& s = state[ch];
        auto* data = channels[ch];
        for (int i = 0; i < numSamples; ++i)
        {
            const float x = data[i];
            s.highPass = d * (s.highPass + x - s.previousInput);
            s.previousInput = x;
            s.lowPass = s.lowPass + (s.highPass - s.lowPass) * (1.0f - e);
            data[i] = s.lowPass;
        }

        // A non-finite sample would otherwise stay in the one-pole states for good.
        if (! std::isfinite (s.highPass) || ! std::isfinite (s.lowPass) || ! std::isfinite (s.previousInput))
            s = {};
    }
}
} // namespace solmere
