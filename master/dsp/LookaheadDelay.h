#pragma once

#include <cstddef>
#include <vector>

namespace solmere::master
{
/** The look-ahead delay of channels 0 and 1 and of their dry copy: four lines of L + 1 samples
    sharing one write index. Writing at the index, advancing, then reading at the new index
    delays by exactly L samples. */
class LookaheadDelay
{
public:
    static constexpr int numLines = 2;

    /** Sizes every line to lookahead + 1 zeros and rewinds the index. */
    void prepare (int lookahead);

    /** Zeros the lines and rewinds the index; keeps the size. */
    void reset() noexcept;

    int getLookahead() const noexcept { return lookahead; }

    /** True when the lines hold L + 1 samples for L >= 1. */
    bool isReady() const noexcept { return lookahead >= 1 && (int) audio[0].size() == lookahead + 1; }

    void writeAudio (int line, float x) noexcept { audio[line][(size_t) writeIndex] = x; }
    void writeDry (int line, float x) noexcept { dry[line][(size_t) writeIndex] = x; }
    void advance() noexcept { writeIndex = writeIndex + 1 > lookahead ? 0 : writeIndex + 1; }
    float readAudio (int line) const noexcept { return audio[line][(size_t) writeIndex]; }
    float readDry (int line) const noexcept { return dry[line][(size_t) writeIndex]; }

    /** Passes up to two audio channels, and optionally their dry copies, through the lines unchanged.
        dryChannels may be null; numChannels is limited to 2. */
    void delayBlock (float* const* audioChannels, float* const* dryChannels, int numChannels, int numSamples) noexcept;

private:
    void delayLine (std::vector<float>& line, float* data, int numSamples) noexcept;

    std::vector<float> audio[numLines], dry[numLines];
    std::vector<float> scratch; // the newest samples of a block, while its line is rewritten
    int lookahead = 0;
    int writeIndex = 0;
};
} // namespace solmere::master
