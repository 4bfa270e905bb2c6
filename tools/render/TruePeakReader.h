#pragma once

#include <array>
#include <vector>

namespace solmere::render
{
/** True peak of a file the way loudness meters read it: every channel oversampled four times with a
    windowed-sinc interpolator (32 taps per phase), the largest magnitude kept. The processor's own
    maximizer and meter use a lighter cubic estimate; this is the figure a mastering engineer checks. */
class TruePeakReader
{
public:
    explicit TruePeakReader (int numChannels);

    /** Feeds the next samples of one channel. */
    void process (int channel, const float* samples, int numSamples);

    /** Runs the interpolator past the last samples fed (call once, at the end). */
    void finish();

    /** Largest magnitude seen, linear. */
    float getPeak() const noexcept { return peak; }

private:
    static constexpr int tapsPerPhase = 32;
    void push (int channel, float x);

    std::array<std::array<float, tapsPerPhase>, 3> phases {};
    std::vector<std::array<float, tapsPerPhase>> history;
    std::vector<int> filled;
    float peak = 0.0f;
};
} // namespace solmere::render
