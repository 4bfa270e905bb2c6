#include "master/dsp/TranslationCheck.h"

#include "core/HotLoop.h"

#include <algorithm>
#include <cmath>

namespace solmere::master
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

SOLMERE_HOT_LOOP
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

    // Written so that each one-pole update depends on its previous value through one multiply-add:
    // high = d high + d (x - previous), low = e low + (1 - e) high. The state lives in locals while
    // the block runs (the audio pointers could alias it).
    const float g = 1.0f - e;
    for (int ch = 0; ch < std::min (numChannels, 2); ++ch)
    {
        auto& s = state[ch];
        auto* data = channels[ch];
        float high = s.highPass, previous = s.previousInput, low = s.lowPass;
        for (int i = 0; i < numSamples; ++i)
        {
            const float x = data[i];
            // The decayed terms come first: with FMA the compiler fuses the first product it meets.
            const float decayedHigh = d * high;
            high = decayedHigh + d * (x - previous);
            previous = x;
            const float decayedLow = e * low;
            low = decayedLow + g * high;
            data[i] = low;
        }
        s.highPass = high;
        s.previousInput = previous;
        s.lowPass = low;

        // A non-finite sample would otherwise stay in the one-pole states for good.
        if (! std::isfinite (s.highPass) || ! std::isfinite (s.lowPass) || ! std::isfinite (s.previousInput))
            s = {};
    }
}
} // namespace solmere::master
