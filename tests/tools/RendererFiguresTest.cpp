// Figures that describe the file: loudness range, loudest momentary and short-term loudness (checked
// against ffmpeg's ebur128), the loudness target stated plainly, the balance of the whole file, a
// report that agrees with the summary, and a true-peak warning only beyond what the reader can tell.
#include "RendererTestSupport.h"

#include "master/dsp/BalanceMeter.h"
#include "tools/render/master/FileBalance.h"
#include "tools/render/TruePeakReader.h"

using namespace solmere::render;
using namespace solmere::render::test;

namespace
{
/** Pink noise whose level swells and fades by +-9 dB over 7 s, with a quiet start: a loudness range
    of several LU that changes smoothly, so neighbouring 3 s windows differ little. */
Channels swellingNoise (int length, double rate, unsigned seed, int channels = 2)
{
    auto out = pinkNoise (length, seed);
    out.resize ((size_t) channels);
    for (auto& channel : out)
        for (int i = 0; i < length; ++i)
        {
            const double t = i / rate;
            const double dB = 9.0 * std::sin (2.0 * juce::MathConstants<double>::pi * t / 7.0) - (t < 2.0 ? 12.0 : 0.0);
            channel[(size_t) i] *= (float) (2.0 * std::pow (10.0, dB / 20.0));
        }
    return out;
}

void expectMatches (const juce::var& ours, const Ebur128Reading& theirs, const char* what)
{
    SCOPED_TRACE (what);
    ASSERT_TRUE (theirs.available);
    // Both meters filter with the standard's K-weighting and gate the same 400 ms and 3 s windows at the
    // same 100 ms steps; what is left is single- against double-precision filtering and ffmpeg's three
    // printed decimals: well inside 0.1 LU.
    EXPECT_NEAR ((double) ours["integratedLufs"], theirs.integrated, 0.1);
    EXPECT_NEAR ((double) ours["maxMomentaryLufs"], theirs.maxMomentary, 0.1);
    EXPECT_NEAR ((double) ours["maxShortTermLufs"], theirs.maxShortTerm, 0.1);
    // The range adds how the 10th and 95th percentiles are picked: ffmpeg takes the value at rank
    // round(0.1 n) from a histogram of 0.01 LU bins, Tech 3342's reference code the value at rank
    // round(0.1 (n - 1)) + 1 of the sorted list. The two ranks are at most one 100 ms step apart, and
    // on this material one step moves the short-term loudness by less than 0.1 LU: 0.2 LU holds that
    // and the histogram's rounding with room to spare, and still catches a wrong gate (20 LU) or
    // wrong percentiles (10th and 95th), which move the range by whole LU here.
    EXPECT_NEAR ((double) ours["loudnessRangeLu"], theirs.range, 0.2);
}
} // namespace

TEST (RendererFigures, LoudnessRangeAndLoudestWindowsAgreeWithFfmpeg)
{
    SOLMERE_REQUIRE_FFMPEG();
    struct Case
    {
        double rate;
        int channels;
        const char* mode;
    };
    for (const auto& c : { Case { 48000.0, 2, "learn" }, Case { 44100.0, 1, "off" } })
    {
        SCOPED_TRACE (juce::String (c.rate) + " Hz, " + juce::String (c.channels) + " channel(s)");
        ScratchDir scratch;
        const auto input = scratch.file ("in.wav"), output = scratch.file ("out.wav");
        writeWav (input, swellingNoise ((int) (c.rate * 24), c.rate, 41, c.channels), c.rate);

        juce::StringArray command { "master", input.getFullPathName(), "-o", output.getFullPathName(), "--bits", "32f", "--json" };
        if (juce::String (c.mode) == "off")
            command.addArray (juce::StringArray { "--set", "correct=off" });
        const auto json = renderJson (command);

        EXPECT_GT ((double) json["input"]["loudnessRangeLu"], 5.0) << "the fixture has a range worth measuring";
        expectMatches (json["input"], readEbur128 (input), "input");
        expectMatches (json, readEbur128 (output), "output");
    }
}

TEST (RendererFigures, AFileShorterThanThreeSecondsHasNoShortTermReading)
{
    SOLMERE_REQUIRE_FFMPEG();
    ScratchDir scratch;
    writeWav (scratch.file ("in.wav"), pinkNoise (48000 * 2, 5), 48000.0);
    const auto json = renderJson ({ "master", scratch.file ("in.wav").getFullPathName(), "-o", scratch.file ("out.wav").getFullPathName(),
                                    "--set", "correct=off", "--json" });
    EXPECT_TRUE (json["maxShortTermLufs"].isVoid());
    EXPECT_FALSE (json["maxMomentaryLufs"].isVoid());
    // ffmpeg shows its floor until a 3 s window is full.
    EXPECT_LT (readEbur128 (scratch.file ("out.wav")).maxShortTerm, -120.0);
}

TEST (RendererFigures, TheSummaryStatesTargetReachedLoudnessAndDifference)
{
    RenderSummary s;
    s.sampleRate = 48000.0;
    s.correction = CorrectionRun::learnThenHold;
    s.correctOn = true;
    s.loudnessTarget = "-14 LUFS";
    s.loudnessTargetLufs = -14.0f;
    s.loudness.integratedLufs = -15.3f;
    s.inputLoudness.integratedLufs = -14.2f;
    const auto text = formatSummary (s);
    EXPECT_TRUE (text.contains ("Loudness:    -15.3 LUFS integrated, 1.1 LU quieter than the input (-14.2 LUFS)")) << text;
    EXPECT_TRUE (text.contains ("Target:      -14 LUFS")) << text;
    EXPECT_TRUE (text.contains ("the whole file reads -15.3 LUFS integrated, 1.3 LU below it")) << text;
    EXPECT_TRUE (text.contains ("--integrated -14")) << text;
    const auto json = juce::JSON::parse (formatJson (s));
    EXPECT_NEAR ((double) json["loudnessTargetLufs"], -14.0, 1.0e-9);
    EXPECT_NEAR ((double) json["integratedMinusTargetLu"], -1.3, 1.0e-4);

    s.loudness.integratedLufs = -9.6f;
    EXPECT_TRUE (formatSummary (s).contains ("4.6 LU louder than the input")) << formatSummary (s);
    EXPECT_TRUE (formatSummary (s).contains ("4.4 LU above it")) << formatSummary (s);

    // A lift the user set is not aimed at the target, and the summary says so.
    s.settled.manual.add ("limiterDrive");
    EXPECT_TRUE (formatSummary (s).contains ("-14 LUFS, not in use: you set the lift")) << formatSummary (s);

    // Without the correction there is no target to speak of.
    s.correction = CorrectionRun::off;
    s.correctOn = false;
    EXPECT_FALSE (formatSummary (s).contains ("Target:"));
}

TEST (RendererFigures, ALearnedRenderStatesItsTargetAndWhereTheFileLanded)
{
    ScratchDir scratch;
    writeWav (scratch.file ("in.wav"), pinkNoise (48000 * 12, 8), 48000.0);
    const juce::StringArray command { "master", scratch.file ("in.wav").getFullPathName(), "-o", scratch.file ("out.wav").getFullPathName(),
                                      "--target", "-14.0" };
    auto jsonCommand = command;
    jsonCommand.add ("--json");
    const auto json = renderJson (jsonCommand);
    const double integrated = (double) json["integratedLufs"];
    EXPECT_NEAR ((double) json["integratedMinusTargetLu"], integrated + 14.0, 1.0e-4);

    const auto text = runRenderer (command);
    ASSERT_EQ (text.exitCode, 0) << text.output;
    EXPECT_TRUE (text.output.contains ("Target:      -14 LUFS: the automatic lift aims at it on the learned passage's short-term loudness")) << text.output;
    EXPECT_TRUE (text.output.contains ("the whole file reads " + juce::String (integrated, 1) + " LUFS integrated, ")) << text.output;
    EXPECT_TRUE (text.output.contains (juce::String (std::abs (integrated + 14.0), 1) + " LU " + (integrated < -14.0 ? "below" : "above") + " it"))
        << text.output;
}

TEST (RendererFigures, TargetsAreAcceptedAsWrittenWithDecimals)
{
    for (const auto* text : { "-14", "-14.0", "-14 LUFS", "-14.0 LUFS" })
    {
        const auto parsed = parseArguments ({ "master", "in.wav", "-o", "out.wav", "--target", text });
        ASSERT_TRUE (parsed.options.has_value()) << text << ": " << parsed.error;
        EXPECT_EQ (parsed.options->target, "-14 LUFS") << text;
    }
    EXPECT_FALSE (parseArguments ({ "master", "in.wav", "-o", "out.wav", "--target", "-13.9" }).options.has_value());
    EXPECT_TRUE (parseArguments ({ "master", "in.wav", "-o", "out.wav", "--target", "-11" }).error.contains ("--integrated"));

    ScratchDir scratch;
    writeWav (scratch.file ("in.wav"), pinkNoise (48000, 3), 48000.0);
    for (const auto* text : { "-9.0", "-9", "-9 LUFS", "3" })
    {
        const auto json = renderJson ({ "master", scratch.file ("in.wav").getFullPathName(), "-o", scratch.file ("out.wav").getFullPathName(),
                                        "--set", juce::String ("loudnessTarget=") + text, "--json" });
        EXPECT_EQ (json["loudnessTarget"].toString(), "-9 LUFS") << text;
    }
}

TEST (RendererFigures, TheBalanceDescribesTheWholeFileNotItsEnding)
{
    // Ten seconds of music and two of trailing silence: the processor's meter forgets everything
    // after half a second of silence and would have nothing to say.
    ScratchDir scratch;
    const int rate = 48000;
    auto music = pinkNoise (rate * 10, 17);
    auto withTail = music;
    for (auto& channel : withTail)
        channel.resize ((size_t) rate * 12, 0.0f);
    writeWav (scratch.file ("music.wav"), music, rate);
    writeWav (scratch.file ("tail.wav"), withTail, rate);

    const auto render = [&] (const char* name)
    {
        return renderJson ({ "master", scratch.file (name).getFullPathName(), "-o", scratch.file ("out.wav").getFullPathName(), "--set",
                             "correct=off", "--json" });
    };
    const auto plain = render ("music.wav");
    const auto tail = render ("tail.wav");
    ASSERT_TRUE ((bool) tail["balanceAvailable"]);
    EXPECT_NEAR ((double) tail["balanceSeconds"], 10.0, 0.15);
    EXPECT_NEAR ((double) tail["balanceScore"], (double) plain["balanceScore"], 0.01) << "silence changes nothing";
    EXPECT_EQ ((int) tail["balanceFocusHint"], (int) plain["balanceFocusHint"]);
}

TEST (RendererFigures, TheFileBalanceScoresAsTheProcessorsMeterDoesOnSteadyMusic)
{
    // On steady material the meter's 2 s average settles on the file's average, so both readings
    // agree: the file balance splits the bands as the meter does and scores them by its rule. A sum of
    // sines, one in each band and some far from their share, is as steady as material gets.
    const double rate = 48000.0;
    const int length = (int) rate * 12, block = 480;
    const double frequencies[] { 60.0, 330.0, 900.0, 5000.0, 11000.0, 160.0, 2200.0 }; // band order
    const double amplitudes[] { 0.3, 0.05, 0.04, 0.08, 0.01, 0.1, 0.03 };
    Channels noise (2, std::vector<float> ((size_t) length));
    for (int i = 0; i < length; ++i)
    {
        double x = 0.0;
        for (int b = 0; b < 7; ++b)
            x += amplitudes[b] * std::sin (2.0 * juce::MathConstants<double>::pi * frequencies[b] * i / rate + b);
        noise[0][(size_t) i] = noise[1][(size_t) i] = (float) x;
    }
    const std::array<double, 7> expected { 0.39, 0.18, 0.11, 0.055, 0.025, 0.16, 0.08 };

    solmere::master::BalanceMeter meter;
    meter.prepare (rate);
    FileBalance file (rate, 2);
    solmere::master::BalanceResult reading;
    for (int start = 0; start < length; start += block)
    {
        const float* channels[2] { noise[0].data() + start, noise[1].data() + start };
        reading = meter.process (channels, 2, block, expected);
        file.process (channels, 2, block);
    }
    const auto whole = file.read (expected);
    ASSERT_TRUE (reading.available && whole.available);
    EXPECT_GT (reading.score, 0.2f);
    EXPECT_LT (reading.score, 0.95f);
    EXPECT_NEAR (whole.score, reading.score, 0.005);
    EXPECT_EQ (whole.focusBand, reading.focusBand);
    EXPECT_NEAR (whole.focusDeviationDb, reading.focusDeviationDb, 0.05f);
}

TEST (RendererFigures, TheReportGivesTheFilesFiguresNotTheLastBlocks)
{
    // Trailing silence used to leave the report at the meters' floor: -100 dBTP and no reduction.
    ScratchDir scratch;
    auto audio = pinkNoise (48000 * 10, 29);
    for (auto& channel : audio)
    {
        for (auto& x : channel)
            x *= 5.0f;
        channel.resize (48000 * 12, 0.0f);
    }
    writeWav (scratch.file ("in.wav"), audio, 48000.0);
    const auto json = renderJson ({ "master", scratch.file ("in.wav").getFullPathName(), "-o", scratch.file ("out.wav").getFullPathName(),
                                    "--set", "limiterDrive=6", "--report", scratch.file ("report.txt").getFullPathName(), "--json" });
    const auto report = scratch.file ("report.txt").loadFileAsString();
    const auto line = [&report] (const char* start) { return report.fromFirstOccurrenceOf (start, false, false).upToFirstOccurrenceOf ("\n", false, false); };
    const auto oneDecimal = [] (const juce::var& v) { return juce::String ((double) v, 1); };

    EXPECT_TRUE (report.startsWith ("ORIVANE MASTERING PROCESSOR\n\n"));
    EXPECT_EQ (line ("Integrated loudness: "), oneDecimal (json["integratedLufs"]) + " LUFS");
    EXPECT_EQ (line ("Short-term loudness: "), oneDecimal (json["maxShortTermLufs"]) + " LUFS (loudest 3 s)");
    EXPECT_EQ (line ("True peak: "), oneDecimal (json["truePeakDb"]) + " dBTP (read four times oversampled)");
    EXPECT_EQ (line ("Maximizer GR: "), oneDecimal (json["limiterGainReductionDb"]) + " dB (largest)");
    EXPECT_EQ (line ("Compressor GR: "), oneDecimal (json["compressorGainReductionDb"]) + " dB (largest)");
    EXPECT_EQ (line ("Loudness range: "), oneDecimal (json["loudnessRangeLu"]) + " LU");
    EXPECT_GT ((double) json["limiterGainReductionDb"], 0.5);
    EXPECT_FALSE (report.contains ("-100.0")) << report;
}

TEST (RendererTruePeak, ReadsSinesWithinTheFourTimesBlindSpot)
{
    EXPECT_NEAR (TruePeakReader::worstUnderReadDb (48000.0), 0.474, 0.001);
    EXPECT_NEAR (TruePeakReader::worstUnderReadDb (44100.0), 0.563, 0.001);
    EXPECT_NEAR (TruePeakReader::worstUnderReadDb (96000.0), 0.117, 0.001);
    EXPECT_NEAR (TruePeakReader::worstUnderReadDb (8000.0), 0.688, 0.001); // the standard's figure at Nyquist

    // The reader reads high by at most the standard filter's ripple, and low by at most the blind spot:
    // sines up to 20 kHz at every phase, including those whose crests fall halfway between the
    // reader's points (a quarter and a third of the rate repeat the same points forever).
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (double frequency : { 997.0, 7000.0, rate / 4.0, rate / 3.0, 15000.0, 19000.0, 20000.0 })
            for (int k = 0; k < 24; ++k)
            {
                if (frequency > 20000.0)
                    continue;
                TruePeakReader reader (1);
                std::vector<float> x ((size_t) rate / 4);
                for (size_t i = 0; i < x.size(); ++i)
                {
                    const double edge = std::min (1.0, (double) std::min (i, x.size() - 1 - i) / 2000.0);
                    x[i] = (float) (0.5 * edge * std::sin (2.0 * juce::MathConstants<double>::pi * frequency * (double) i / rate + k * 0.1309));
                }
                reader.process (0, x.data(), (int) x.size());
                reader.finish();
                const double error = 20.0 * std::log10 ((double) reader.getPeak() / 0.5);
                ASSERT_LE (error, TruePeakReader::filterOverReadDb) << rate << " Hz rate, " << frequency << " Hz";
                ASSERT_GE (error, -TruePeakReader::worstUnderReadDb (rate)) << rate << " Hz rate, " << frequency << " Hz";
            }
}

TEST (RendererTruePeak, ReadsTheSameHoweverTheFileIsCut)
{
    // Quarter-rate bursts 45 degrees off their crests (samples at 0.707, true peak 1), one short and
    // straddling sample 256, one later and longer: their peaks lie only between samples, so a reader
    // that lost samples where it was fed in pieces would read them differently.
    std::vector<float> x (6000, 0.0f);
    for (int i = 0; i < 12; ++i)
        x[(size_t) (250 + i)] = (float) std::sin (0.5 * juce::MathConstants<double>::pi * i + 0.25 * juce::MathConstants<double>::pi);
    for (int i = 0; i < 3000; ++i)
        x[(size_t) (2000 + i)] = (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 0.23 * i + 0.4));

    const auto read = [&] (size_t piece)
    {
        TruePeakReader reader (2);
        for (size_t start = 0; start < x.size(); start += piece)
            reader.process (1, x.data() + start, (int) std::min (piece, x.size() - start));
        reader.finish();
        return reader.getPeak();
    };
    const float whole = read (x.size());
    EXPECT_GT (whole, 0.75f); // above every sample: the reading comes from between them
    for (size_t piece : { 1, 7, 31, 32, 255, 256, 257, 1000 })
        EXPECT_EQ (read (piece), whole) << piece << " samples at a time";
}

TEST (RendererTruePeak, WarnsOnlyBeyondTheReadersTolerance)
{
    RenderSummary s;
    s.sampleRate = 48000.0;
    s.ceilingDb = -1.5f;
    s.truePeakToleranceDb = TruePeakReader::warningToleranceDb;
    const auto warned = [&s] (float truePeak)
    {
        s.truePeakDb = truePeak;
        const bool flagged = (bool) juce::JSON::parse (formatJson (s))["truePeakAboveCeiling"];
        EXPECT_EQ (flagged, formatSummary (s).contains ("above the -1.5 dB ceiling"));
        return flagged;
    };
    EXPECT_FALSE (warned (-1.5f));
    EXPECT_FALSE (warned (-1.4f));  // 0.1 dB over: fine for delivery, within what meters may read high
    EXPECT_FALSE (warned (-1.35f));
    EXPECT_TRUE (warned (-1.25f));  // 0.25 dB over: more than a conforming meter explains
    EXPECT_TRUE (warned (0.2f));
    s.maximizerOn = false;          // no ceiling to hold
    EXPECT_FALSE (warned (0.2f));
}
