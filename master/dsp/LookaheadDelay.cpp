#include "master/dsp/LookaheadDelay.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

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
    scratch.assign ((size_t) lookahead + 1, 0.0f);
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
    if (! isReady() || numSamples <= 0)
        return;

    numChannels = std::min (numChannels, numLines);
    for (int ch = 0; ch < numChannels; ++ch)
    {
        delayLine (audio[ch], audioChannels[ch], numSamples);
        if (dryChannels != nullptr)
            delayLine (dry[ch], dryChannels[ch], numSamples);
    }
    writeIndex = (int) ((writeIndex + (std::int64_t) numSamples) % (lookahead + 1));
}

void LookaheadDelay::delayLine (std::vector<float>& line, float* data, int numSamples) noexcept
{
    // Block form of "write at the index, advance, read at the new index": the slots after the write
    // index hold the last L samples, oldest first; the output is that history followed by the input
    // shifted by L, and the last L samples become the new history.
    const int size = lookahead + 1;
    const int history = lookahead;
    auto ringAt = [&] (int offset) -> float& { return line[(size_t) ((writeIndex + 1 + offset) % size)]; };

    // Keep the newest L samples (from the history when the block is shorter than L).
    for (int j = 0; j < history; ++j)
    {
        const int source = numSamples - history + j; // index in the block, negative: still in the history
        scratch[(size_t) j] = source >= 0 ? data[source] : ringAt (source + history);
    }

    const int shifted = numSamples - history;
    if (shifted > 0)
        std::memmove (data + history, data, (size_t) shifted * sizeof (float));
    for (int i = 0; i < std::min (numSamples, history); ++i)
        data[i] = ringAt (i);

    // Lay the new history out after the write index the block ends on.
    const int endIndex = (int) ((writeIndex + (std::int64_t) numSamples) % size);
    for (int j = 0; j < history; ++j)
        line[(size_t) ((endIndex + 1 + j) % size)] = scratch[(size_t) j];
}
} // namespace solmere
