#pragma once

#include <array>
#include <vector>

namespace solmere::render
{
/** True peak of a file as the loudness standard's reference meter reads it: every channel
    oversampled four times with the standard's own 48-tap interpolation filter (four phases of 12
    taps), the largest magnitude of the four phases and of the samples themselves kept. Delivery
    checks (ffmpeg, libebur128, streaming services) read with this filter, so the figure printed is
    the figure they read; the filter's passband ripple reads some sines up to 0.22 dB high, and the
    samples themselves keep it from ever reading below the sample peak. The processor's own maximizer
    and meter use a lighter estimate; this is the figure a mastering engineer checks. */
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

    /** How far a four-times reader can read low at this sample rate, in dB: a peak can fall between
        the four points it looks at, and for content up to 20 kHz (or the Nyquist frequency, if
        lower) the worst case reads cos(pi f / 4 fs) low: 0.56 dB at 44.1 kHz, 0.47 dB at 48 kHz,
        0.12 dB at 96 kHz, the standard's 0.69 dB at the Nyquist frequency. Every four-times meter
        shares this blind spot, since all of them look at the same points; the standard filter's
        ripple happens to lift most of it back. */
    static float worstUnderReadDb (double sampleRate) noexcept;

    /** How far the standard filter may read a sine above its true peak, in dB (its passband ripple). */
    static constexpr float filterOverReadDb = 0.23f;

    /** How far above the ceiling a reading may lie before it matters, in dB: conforming true-peak
        meters may read up to 0.2 dB high, and the maximizer keeps standard readings within 0.1 dB. */
    static constexpr float warningToleranceDb = 0.2f;

    /** The standard's interpolation filter, one row of taps per phase. */
    static constexpr int tapsPerPhase = 12, numPhases = 4;
    static const std::array<std::array<float, tapsPerPhase>, numPhases> phases;

private:
    static constexpr int carried = tapsPerPhase - 1; // samples a window reaches back
    static constexpr int chunk = 512;                // samples read per step

    /** A channel's last samples, then the next chunk: every window lies whole inside it. */
    using Window = std::array<float, carried + chunk>;

    std::vector<Window> history;
    float peak = 0.0f;
};
} // namespace solmere::render
