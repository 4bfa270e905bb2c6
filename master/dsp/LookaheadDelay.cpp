#include "master/dsp/LookaheadDelay.h"

#include <algorithm>

namespace solmere
{
void LookaheadDelay::prepare (int newLookahead)
{
    lookahead = std::max (0, newLookahead);
    for (int line = 0; line < numLines; ++line)
    {
        audio[line].assign ((size_t) lookahead + 1, 0.0f);
        dry[line].assign ((size_t) lookahead + 1, 0.0f);
    }
    writeIndex = 0;
}

void LookaheadDelay::reset() noexcept
{
    for (int line = 0; line < numLines; ++line)
    {
        std::fill (audio[line].begin(), audio[line].end(), 0.0f);
        std::fill (dry[line].begin(), dry[line].end(), 0.0f);
    }
    writeIndex = 0;
}

void LookaheadDelay::delayBlock (float* const* audioChannels, float* const* dryChannels, int numChannels, int numSamples) noexcept
{
    if (! isReady())
        return;

    numChannels = std::min (numChannels, numLines);
    for (int i = 0; i < numSamples; ++i)
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            writeAudio (ch, audioChannels[ch][i]);
            if (dryChannels != nullptr)
                writeDry (ch, dryChannels[ch][i]);
        }
        advance();
        for (int ch = 0; ch < numChannels; ++ch)
        {
            audioChannels[ch][i] = readAudio (ch);
            if (dryChannels != nullptr)
                dryChannels[ch][i] = readDry (ch);
        }
    }
}
} // namespace solmere
