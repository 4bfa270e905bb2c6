// Every render starts from a clean signal state: nothing of the listening pass leaks into the file,
// and digital silence in is digital silence out.
#include "RendererTestSupport.h"

#include "tools/render/WavSink.h"

using namespace solmere::render;
using namespace solmere::render::test;

namespace
{
/** The smallest fixture that shows a leak: half a second of digital silence, then loud pink noise
    whose loudest 8 s the listening pass learns from (charging EQ, compressor, maximizer and meters). */
Channels silenceThenNoise (int silentSamples, int noiseSamples)
{
    auto noise = pinkNoise (noiseSamples, 77);
    Channels out (2, std::vector<float> ((size_t) silentSamples, 0.0f));
    for (size_t ch = 0; ch < 2; ++ch)
        for (float x : noise[ch])
            out[ch].push_back (2.0f * x);
    return out;
}

/** Largest magnitude of the first `length` samples of every channel. */
float leadingPeak (const Channels& audio, size_t length)
{
    float peak = 0.0f;
    for (const auto& channel : audio)
        for (size_t i = 0; i < std::min (length, channel.size()); ++i)
            peak = std::max (peak, std::abs (channel[i]));
    return peak;
}
} // namespace

TEST (RendererCleanStart, AFileBeginningInDigitalSilenceStartsSilentInEveryMode)
{
    ScratchDir scratch;
    const int rate = 48000, silent = rate / 2;
    writeWav (scratch.file ("in.wav"), silenceThenNoise (silent, rate * 9), rate);
    const auto in = scratch.file ("in.wav").getFullPathName();
    const auto state = scratch.file ("learned.state").getFullPathName();

    struct Case
    {
        const char* name;
        juce::StringArray args;
    };
    const Case cases[] {
        { "learn, 24-bit", { "--save-state", state } },
        { "learn, 16-bit", { "--bits", "16" } },
        { "learn, float", { "--bits", "32f" } },
        { "learn, odd block", { "--block", "333" } },
        { "follow", { "--mode", "follow" } },
        { "loaded state", { "--load-state", state } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::StringArray command { "master", in, "-o", scratch.file ("out.wav").getFullPathName(), "--json" };
        command.addArray (c.args);
        const auto json = renderJson (command);
        const auto output = readWav (scratch.file ("out.wav"));
        ASSERT_EQ (output.size(), 2u);

        // The first 10 ms, and indeed the whole silent start, are exactly zero: no jump from the
        // passage, and no dither hiss on silence.
        EXPECT_EQ (leadingPeak (output, (size_t) rate / 100), 0.0f);
        EXPECT_EQ (leadingPeak (output, (size_t) silent), 0.0f);
        // The music itself is there, mastered.
        EXPECT_GT (leadingPeak (output, output[0].size()), 0.1f);
    }
}

TEST (RendererCleanStart, ALearnedRenderIsTheRenderOfItsSavedState)
{
    // Rendering straight after the listening pass and rendering later from the saved master start
    // from the same state, so they give the same file, sample for sample.
    ScratchDir scratch;
    writeWav (scratch.file ("in.wav"), silenceThenNoise (4800, 48000 * 10), 48000.0);
    const auto in = scratch.file ("in.wav").getFullPathName();
    const auto state = scratch.file ("m.state").getFullPathName();
    renderJson ({ "master", in, "-o", scratch.file ("learned.wav").getFullPathName(), "--bits", "32f", "--save-state", state, "--json" });
    renderJson ({ "master", in, "-o", scratch.file ("loaded.wav").getFullPathName(), "--bits", "32f", "--load-state", state, "--json" });

    const auto learned = readWav (scratch.file ("learned.wav"));
    const auto loaded = readWav (scratch.file ("loaded.wav"));
    ASSERT_EQ (learned.size(), 2u);
    EXPECT_TRUE (learned == loaded);
}

TEST (RendererCleanStart, DitherLeavesDigitalSilenceAlone)
{
    ScratchDir scratch;
    const int length = 4800;
    // Silence, then a signal of a quarter LSB at 16 bits (dither must still reach the grid codes
    // around it), then silence again.
    juce::AudioBuffer<float> buffer (2, length * 3);
    buffer.clear();
    for (int ch = 0; ch < 2; ++ch)
        for (int i = length; i < 2 * length; ++i)
            buffer.setSample (ch, i, 0.25f / 32768.0f);

    {
        WavSink sink (scratch.file ("out.wav"), 48000.0, 2, SampleFormat::int16, length * 3);
        ASSERT_TRUE (sink.getError().isEmpty());
        ASSERT_TRUE (sink.write (buffer, 0, length * 3));
        ASSERT_TRUE (sink.commit());
    }
    const auto output = readWav (scratch.file ("out.wav"));
    int nonZeroInSignal = 0;
    for (const auto& channel : output)
        for (int i = 0; i < length * 3; ++i)
        {
            const bool inSignal = i >= length && i < 2 * length;
            if (! inSignal)
                ASSERT_EQ (channel[(size_t) i], 0.0f) << i;
            else
                nonZeroInSignal += channel[(size_t) i] != 0.0f;
        }
    EXPECT_GT (nonZeroInSignal, length / 10) << "a signal below one LSB is still dithered";
}
