// What a delivered master can be trusted for: its true peak as the standard's reader reads it, its
// dither, its file type, and a render that never leaves debris or pads a cut-off input.
#include "RendererTestSupport.h"

#include "tools/render/TruePeakReader.h"
#include "tools/render/WavSink.h"

#include <cstdlib>
#include <sys/wait.h>

using namespace solmere::render;
using namespace solmere::render::test;

namespace
{
/** The standard's four-times reader written out plainly: every phase of its 48-tap filter summed in
    double precision, sample by sample, over the signal followed by silence. */
double annexTwoPeak (const std::vector<float>& x)
{
    // Each row is one of four phases. Row p is applied to the current and eleven previous samples
    // to give one interpolated point, so every input position yields four readings.
    static const double h[4][12] {
        { 0.0017089843750, 0.0109863281250, -0.0196533203125, 0.0332031250000, -0.0594482421875, 0.1373291015625, 0.9721679687500,
          -0.1022949218750, 0.0476074218750, -0.0266113281250, 0.0148925781250, -0.0083007812500 },
        { -0.0291748046875, 0.0292968750000, -0.0517578125000, 0.0891113281250, -0.1665039062500, 0.4650878906250, 0.7797851562500,
          -0.2003173828125, 0.1015625000000, -0.0582275390625, 0.0330810546875, -0.0189208984375 },
        { -0.0189208984375, 0.0330810546875, -0.0582275390625, 0.1015625000000, -0.2003173828125, 0.7797851562500, 0.4650878906250,
          -0.1665039062500, 0.0891113281250, -0.0517578125000, 0.0292968750000, -0.0291748046875 },
        { -0.0083007812500, 0.0148925781250, -0.0266113281250, 0.0476074218750, -0.1022949218750, 0.9721679687500, 0.1373291015625,
          -0.0594482421875, 0.0332031250000, -0.0196533203125, 0.0109863281250, 0.0017089843750 },
    };
    double peak = 0.0;
    // Indices outside the signal read as 0. This supplies the silence before and after the signal
    // that the standard loop runs over.
    const auto at = [&x] (long i) { return i >= 0 && i < (long) x.size() ? (double) x[(size_t) i] : 0.0; };
    // Running 12 positions past the end lets the last samples reach every tap, so a peak in the
    // filter's tail after the final sample is still counted.
    for (long n = 0; n < (long) x.size() + 12; ++n)
        for (const auto& phase : h)
        {
            double y = 0.0;
            for (int k = 0; k < 12; ++k)
                y += phase[k] * at (n - k);
            // Magnitude, so negative overshoots count as much as positive ones.
            peak = std::max (peak, std::abs (y));
        }
    return peak;
}

// Converts linear amplitude to dB: 0.5 gives about -6.02, and 0 gives minus infinity.
double dB (double x) { return 20.0 * std::log10 (x); }

/** Runs a shell command line; returns its exit status as a shell reports it. */
int shell (const juce::String& command)
{
    // On POSIX, std::system returns a wait status. A shell ended by a signal rather than by exit
    // yields -1 here.
    const int status = std::system (command.toRawUTF8());
    return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}
} // namespace

TEST (RendererTruePeak, AgreesWithTheStandardsReader)
{
    const double pi = juce::MathConstants<double>::pi;
    struct Case
    {
        const char* what;
        std::function<float (int)> signal;
    };
    std::mt19937 random (5);
    std::normal_distribution<float> gauss (0.0f, 0.25f);
    std::vector<float> noise (9000);
    for (auto& v : noise)
        v = std::clamp (gauss (random), -1.0f, 1.0f);
    const Case cases[] {
        { "quarter-rate sine off its crests", [pi] (int i) { return (float) std::sin (0.5 * pi * i + 0.25 * pi); } },
        { "997 Hz", [pi] (int i) { return (float) (0.5 * std::sin (2.0 * pi * 997.0 * i / 48000.0 + 0.3)); } },
        { "19 kHz at 44.1 kHz", [pi] (int i) { return (float) (0.7 * std::sin (2.0 * pi * 19000.0 * i / 44100.0 + 1.1)); } },
        { "clipped square", [] (int i) { return (i / 37) % 2 == 0 ? 0.9f : -0.9f; } },
        { "lone impulse", [] (int i) { return i == 4000 ? 1.0f : 0.0f; } },
        { "clipped noise", [&noise] (int i) { return noise[(size_t) i]; } },
    };
    for (const auto& c : cases)
    {
        std::vector<float> x (9000);
        for (int i = 0; i < (int) x.size(); ++i)
            x[(size_t) i] = c.signal (i);
        // One channel, fed in uneven chunks of 3001 and 5999 samples, so a reading across a block
        // boundary must agree with the one-pass reference. finish is called before getPeak.
        TruePeakReader reader (1);
        reader.process (0, x.data(), 3001);
        reader.process (0, x.data() + 3001, (int) x.size() - 3001);
        reader.finish();
        float samplePeak = 0.0f;
        for (float v : x)
            samplePeak = std::max (samplePeak, std::abs (v));
        const double standard = annexTwoPeak (x);
        // The same filter, so the same reading, except where the standard reads below a sample.
        EXPECT_NEAR (dB (reader.getPeak()), dB (std::max (standard, (double) samplePeak)), 0.005) << c.what;
        // The reader must also never read more than 0.005 dB below the standard.
        EXPECT_GE (dB (reader.getPeak()), dB (standard) - 0.005) << c.what;
    }
}

TEST (RendererDither, IsTriangularOfOneLsbEachSideAndUncorrelated)
{
    TpdfDither dither;
    std::vector<float> d (1 << 20);
    // 1048576 values in chunks of 777 make 1349 full chunks and a last one of 403, so the
    // generator must carry on across calls of any length.
    for (size_t done = 0; done < d.size(); done += 777)
        dither.fill (d.data() + done, (int) std::min<size_t> (777, d.size() - done));

    double sum = 0.0, squares = 0.0, lag = 0.0;
    std::array<int, 20> histogram {};
    for (size_t i = 0; i < d.size(); ++i)
    {
        // Values are in LSB units and must lie strictly inside (-1, 1).
        ASSERT_GT (d[i], -1.0f);
        ASSERT_LT (d[i], 1.0f);
        const double v = d[i];
        sum += v;
        squares += v * v;
        if (i > 0)
            lag += v * (double) d[i - 1];
        // Twenty bins of width 0.1 starting at -1: -0.95 lands in bin 0 and 0.05 in bin 10. The
        // clamp keeps values that round onto an edge inside the array.
        ++histogram[(size_t) std::clamp ((int) ((d[i] + 1.0f) * 10.0f), 0, 19)];
    }
    const double n = (double) d.size();
    EXPECT_NEAR (sum / n, 0.0, 0.003);
    // 1/6 is 1/12 + 1/12: the variance of two independent uniforms of width 1, whose sum is this
    // triangle.
    EXPECT_NEAR (squares / n, 1.0 / 6.0, 0.002) << "the variance of a triangle of half-width 1";
    // A mean product of neighbours near 0 means successive values carry no linear correlation.
    EXPECT_NEAR (lag / n, 0.0, 0.002);
    for (int b = 0; b < 20; ++b)
    {
        // The triangle's share in the bin [x0, x0 + 0.1).
        const double x0 = -1.0 + b * 0.1, x1 = x0 + 0.1;
        // Triangle CDF on [-1, 1]. Bin 10, [0, 0.1), expects 0.595 - 0.5 = 0.095 of the values,
        // and bin 0 only 0.005.
        const auto cdf = [] (double x) { return x < 0.0 ? 0.5 * (1.0 + x) * (1.0 + x) : 1.0 - 0.5 * (1.0 - x) * (1.0 - x); };
        EXPECT_NEAR (histogram[(size_t) b] / n, cdf (x1) - cdf (x0), 0.002) << "bin " << b;
    }
}

TEST (RendererOutput, WritesFlacForFlacAndRefusesOtherTypes)
{
    ScratchDir scratch;
    const auto in = scratch.file ("in.wav");
    writeWav (in, noiseChannels (2, 48000, 4, 0.3f), 48000.0);

    // The upper-case .FLAC extension must still select FLAC output.
    const auto wav = scratch.file ("out.wav"), flac = scratch.file ("out.FLAC");
    for (const auto& out : { wav, flac })
    {
        const auto run = runRenderer ({ "master", in.getFullPathName(), "-o", out.getFullPathName(), "--set", "correct=off", "--no-progress" });
        ASSERT_EQ (run.exitCode, 0) << run.output;
    }
    int bits = 0;
    // readWav also reads the FLAC file here and reports 24 bits for a render given no --bits.
    const auto fromFlac = readWav (flac, nullptr, &bits);
    EXPECT_EQ (bits, 24);
    // The two renders are separate processes, so equal samples also mean the dither repeats from
    // run to run.
    EXPECT_EQ (fromFlac, readWav (wav)) << "the same samples, dither included, in either file";
    ASSERT_EQ (fromFlac.size(), 2u);
    // 48000 frames in, 48000 frames out: no padding.
    EXPECT_EQ (fromFlac[0].size(), 48000u);

    // Counts in.wav, out.wav and out.FLAC. A refused run must leave this count unchanged,
    // temporary files included.
    const int filesBefore = scratch.countFiles();
    struct Case
    {
        juce::StringArray args;
        const char* mentions;
    };
    // Each refusal's message must contain the given text: .mp3 output mentions .flac, a name
    // without an extension mentions .wav, and 32-bit float with FLAC mentions FLAC.
    const Case refused[] {
        { { "-o", scratch.file ("x.mp3").getFullPathName() }, ".flac" },
        { { "-o", scratch.file ("x").getFullPathName() }, ".wav" },
        { { "-o", scratch.file ("x.flac").getFullPathName(), "--bits", "32f" }, "FLAC" },
    };
    for (const auto& c : refused)
    {
        juce::StringArray args { "master", in.getFullPathName() };
        args.addArray (c.args);
        const auto run = runRenderer (args);
        EXPECT_EQ (run.exitCode, 2) << run.output;
        EXPECT_TRUE (run.output.contains (c.mentions)) << run.output;
        EXPECT_EQ (scratch.countFiles(), filesBefore);
    }

    // A directory given as input is refused with exit code 2 and a message saying so.
    const auto folder = runRenderer ({ "master", scratch.dir.getFullPathName(), "-o", scratch.file ("y.wav").getFullPathName() });
    EXPECT_EQ (folder.exitCode, 2);
    EXPECT_TRUE (folder.output.contains ("is a directory")) << folder.output;
}

TEST (RendererOutput, AStoppedRenderLeavesNothingBehind)
{
    ScratchDir scratch;
    const auto out = scratch.file ("out.wav");
    for (const char* signal : { "TERM", "INT" })
    {
        // Ten minutes of demo take far longer than a second to render: the signal comes mid-render.
        const auto status = shell ("timeout --preserve-status -s " + juce::String (signal) + " 1.5 " + juce::String (SOLMERE_RENDER_EXECUTABLE)
                                   + " master --demo --demo-seconds 600 --no-progress -o " + out.getFullPathName().quoted() + " > /dev/null 2>&1");
        // timeout --preserve-status reports a command ended by a signal as 128 plus the signal
        // number: 143 for SIGTERM and 130 for SIGINT.
        EXPECT_EQ (status, 128 + (juce::String (signal) == "TERM" ? SIGTERM : SIGINT)) << signal;
        // The scratch directory starts empty and nothing else writes to it, so any file left would
        // be partial output or its temporary.
        EXPECT_EQ (scratch.countFiles(), 0) << signal << ": no output and no temporary file";
    }
}

TEST (RendererInput, ACutOffFileRendersWhatItHoldsAndSaysSo)
{
    ScratchDir scratch;
    const auto in = scratch.file ("cut.wav");
    // 16-bit stereo takes 4 bytes per frame, so 4 s of samples take 768000 bytes.
    writeWav (in, noiseChannels (2, 48000 * 4, 8, 0.3f), 48000.0, 16);
    // Keep the header (which still announces 4 s) and the first 1.5 s of samples.
    const auto header = in.getSize() - 48000 * 4 * 4;
    juce::MemoryBlock bytes;
    in.loadFileAsData (bytes);
    // Keeps 72000 frames × 4 bytes = 288000 sample bytes, which is 1.5 s at 48 kHz.
    in.replaceWithData (bytes.getData(), (size_t) (header + 72000 * 4));

    const auto out = scratch.file ("out.wav");
    const auto run = runRenderer ({ "master", in.getFullPathName(), "-o", out.getFullPathName(), "--no-progress" });
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("shorter than its header says")) << run.output;
    const auto audio = readWav (out);
    ASSERT_EQ (audio.size(), 2u);
    // Exactly the 72000 frames the file holds, not the 192000 the header announces.
    EXPECT_EQ (audio[0].size(), 72000u);
}

TEST (RendererInput, SilenceRendersAsSilenceAndOtherUnlearnableInputNamesItsReason)
{
    ScratchDir scratch;
    const auto silent = scratch.file ("silent.wav"), dc = scratch.file ("dc.wav"), out = scratch.file ("out.wav");
    writeWav (silent, Channels (2, std::vector<float> (48000 * 3, 0.0f)), 48000.0);
    // A full-scale constant of 1.0 on both channels.
    writeWav (dc, Channels (2, std::vector<float> (48000 * 3, 1.0f)), 48000.0);

    auto run = runRenderer ({ "master", silent.getFullPathName(), "-o", out.getFullPathName(), "--no-progress" });
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("nothing to learn")) << run.output;
    // Every output sample of the silent input must be exactly zero.
    for (const auto& channel : readWav (out))
        for (float x : channel)
            ASSERT_EQ (x, 0.0f);

    run = runRenderer ({ "master", dc.getFullPathName(), "-o", out.getFullPathName(), "--no-progress" });
    EXPECT_EQ (run.exitCode, 2) << run.output;
    EXPECT_TRUE (run.output.contains ("constant offset (DC")) << run.output;

    // A file shorter than a loudness measurement's 400 ms says so rather than blaming the gate.
    writeWav (scratch.file ("short.wav"), noiseChannels (2, 14400, 3, 0.3f), 48000.0);
    // 14400 samples are 0.3 s at 48 kHz, under the 0.4 s a loudness measurement needs.
    run = runRenderer ({ "master", scratch.file ("short.wav").getFullPathName(), "-o", out.getFullPathName(), "--set", "correct=off",
                         "--no-progress" });
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("shorter than the 0.4 s")) << run.output;
    EXPECT_FALSE (run.output.contains ("-70 LUFS gate")) << run.output;
}

TEST (RendererSettings, CeilingsAtTheRangesEndsAndOffTheStep)
{
    ScratchDir scratch;
    const auto in = scratch.file ("in.wav"), out = scratch.file ("out.wav");
    writeWav (in, noiseChannels (2, 24000, 6, 0.3f), 48000.0);
    struct Case
    {
        const char* value;
        double used; // NAN: refused
        bool noted;
    };
    // A value in range and on a 0.1 dB step is used as given. A value off the step is used at the
    // next lower step with a note, including the halfway values -1.45 and -0.15. Values outside -6
    // to -0.1 are refused.
    const Case cases[] {
        { "-0.1", -0.1, false }, { "-6", -6.0, false }, { "-1.4", -1.4, false },
        { "-1.45", -1.5, true }, { "-0.15", -0.2, true }, { "-5.99", -6.0, true },
        { "-0.05", NAN, false }, { "-6.05", NAN, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        const auto run = runRenderer ({ "master", in.getFullPathName(), "-o", out.getFullPathName(), "--set", "correct=off", "--set",
                                        juce::String ("limiterCeiling=") + c.value, "--json", "--no-progress" });
        if (std::isnan (c.used))
        {
            EXPECT_EQ (run.exitCode, 2) << run.output;
            EXPECT_TRUE (run.output.contains ("-6 to -0.1")) << run.output;
            continue;
        }
        ASSERT_EQ (run.exitCode, 0) << run.output;
        const auto json = juce::JSON::parse (run.output);
        // ceilingDb reports the value actually used, not the one asked for.
        EXPECT_NEAR ((double) json["ceilingDb"], c.used, 1.0e-4);
        // The note appears exactly when the value was moved onto a step.
        EXPECT_EQ (juce::JSON::toString (json["notes"]).contains ("between the ceiling's 0.1 dB steps"), c.noted) << run.output;
    }
}
