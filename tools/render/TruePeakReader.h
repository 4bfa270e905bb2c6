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

    /** How far this reader can read low at this sample rate, in dB: a peak can fall between the four
        points it looks at, and for content up to 20 kHz (or the Nyquist frequency, if lower) the worst
        case reads cos(pi f / 4 fs) low: 0.56 dB at 44.1 kHz, 0.47 dB at 48 kHz, 0.12 dB at 96 kHz, the
        standard's 0.69 dB at the Nyquist frequency. The interpolation itself reads sines within 0.01 dB.
        Every four-times meter shares this blind spot, since all of them look at the same points. */
    static float worstUnderReadDb (double sampleRate) noexcept;

    /** How far above the ceiling a reading may lie before it matters, in dB: conforming true-peak
        meters may read up to 0.2 dB high, and the maximizer keeps standard readings within 0.1 dB. */
    static constexpr float warningToleranceDb = 0.2f;

private:
    static constexpr int tapsPerPhase = 32;
    static constexpr int carried = tapsPerPhase - 1; // samples a window reaches back
    static constexpr int chunk = 256;                // samples read per step

    /** A channel's last samples, then the next chunk: every window lies whole inside it. */
    using Window = std::array<float, carried + chunk>;

    void readChunk (const Window& window, int numSamples) noexcept;

    std::array<std::array<float, tapsPerPhase>, 3> phases {};
    std::vector<Window> history;
    float peak = 0.0f;
};
} // namespace solmere::render
