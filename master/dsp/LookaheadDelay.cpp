#include "master/dsp/LookaheadDelay.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace solmere::master
{
namespace
{
// A ring of `size` slots read or written as at most two contiguous spans: from `start` to the end
// of the ring, then from its beginning. count <= size and 0 <= start < size.
void readRing (const float* ring, int size, int start, float* destination, int count) noexcept
{
    const int first = std::min (count, size - start);
    std::memcpy (destination, ring + start, (size_t) first * sizeof (float));
    std::memcpy (destination + first, ring, (size_t) (count - first) * sizeof (float));
}

void writeRing (float* ring, int size, int start, const float* source, int count) noexcept
{
    const int first = std::min (count, size - start);
    std::memcpy (ring + start, source, (size_t) first * sizeof (float));
    std::memcpy (ring, source + first, (size_t) (count - first) * sizeof (float));
}
} // namespace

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
    // shifted by L, and the last L samples become the new history. Every ring access is one or two
    // contiguous spans.
    const int size = lookahead + 1;
    const int history = lookahead;
    float* const ring = line.data();
    float* const newest = scratch.data();
    const int oldest = writeIndex + 1 == size ? 0 : writeIndex + 1; // ring slot of the oldest history sample

    // Keep the newest L samples: the tail of the history when the block is shorter than L, then the block.
    const int fromHistory = std::max (0, history - numSamples);
    readRing (ring, size, (int) ((oldest + (std::int64_t) numSamples) % size), newest, fromHistory);
    std::memcpy (newest + fromHistory, data + (numSamples - (history - fromHistory)),
                 (size_t) (history - fromHistory) * sizeof (float));

    const int shifted = numSamples - history;
    if (shifted > 0)
        std::memmove (data + history, data, (size_t) shifted * sizeof (float));
    readRing (ring, size, oldest, data, std::min (numSamples, history));

    // Lay the new history out after the write index the block ends on.
    const int endIndex = (int) ((writeIndex + (std::int64_t) numSamples) % size);
    writeRing (ring, size, endIndex + 1 == size ? 0 : endIndex + 1, newest, history);
}
} // namespace solmere::master
