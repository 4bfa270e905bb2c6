#pragma once

namespace solmere::master
{
/** Listening aid applied last, after every meter: mono fold-down, and for the small-speaker and
    phone modes a first-order high-pass then low-pass per channel. It changes only what is heard. */
class TranslationCheck
{
public:
    enum Mode
    {
        off = 0,
        mono = 1,
        smallSpeaker = 2,
        phone = 3
    };

    /** Clears the filters and remembers the mode, so the first block does not count as a switch. */
    void prepare (int currentMode) noexcept;

    /** Applies the mode to channels 0 and 1. A change of mode clears the filters first. */
    void process (float* const* channels, int numChannels, int numSamples, int mode, double sampleRate) noexcept;

private:
    struct ChannelState
    {
        float highPass = 0.0f, previousInput = 0.0f, lowPass = 0.0f;
    };

    void clear() noexcept;

    ChannelState state[2];
    int lastMode = off;
};
} // namespace solmere::master
