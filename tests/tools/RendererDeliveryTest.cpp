// --integrated: a file delivered at the integrated loudness asked for, the ceiling kept, or a plain
// reason why not.
#include "RendererTestSupport.h"

#include "tools/render/master/LoudnessDelivery.h"

#include <functional>

using namespace solmere::render;
using namespace solmere::render::test;

namespace
{
struct SearchRun
{
    DeliverySettings delivered;
    double lufs = 0.0;
    int passes = 0;
    bool met = false;
    juce::String reason;
};

/** Runs the search against a model of the file's loudness as a function of lift and overall gain,
    starting from the settled lift, as the renderer does with real passes. */
SearchRun runSearch (double requested, float userGainDb, float settledLiftDb, const std::function<double (DeliverySettings)>& loudness)
{
    DeliverySearch search (requested, userGainDb);
    std::vector<std::pair<DeliverySettings, double>> passes;
    std::optional<DeliverySettings> next = DeliverySettings { settledLiftDb, userGainDb };
    while (next)
    {
        // Both controls move in their parameters' 0.1 dB steps and stay in range.
        EXPECT_GE (next->liftDb, 0.0f);
        EXPECT_LE (next->liftDb, 9.0f);
        EXPECT_GE (next->overallGainDb, -18.0f);
        if (passes.size() > 0)
        {
            EXPECT_NEAR (next->liftDb * 10.0f, std::round (next->liftDb * 10.0f), 1.0e-3f);
            EXPECT_NEAR (next->overallGainDb * 10.0f, std::round (next->overallGainDb * 10.0f), 1.0e-3f);
        }
        const double lufs = loudness (*next);
        passes.emplace_back (*next, lufs);
        next = search.record (passes.back().first, lufs, 0.0f);
        if (passes.size() > 10)
            break;
    }
    const auto& best = passes[(size_t) search.getBestPass()];
    return { best.first, best.second, search.getPassCount(), search.isMet(), search.getReason() };
}
} // namespace

TEST (RendererDelivery, TheSearchFindsTheLiftForTheRequest)
{
    // Below the maximizer, loudness rises one LU per dB of lift.
    auto run = runSearch (-14.0, 0.0f, 2.6f, [] (DeliverySettings s) { return -18.0 + (double) s.liftDb + (double) s.overallGainDb; });
    EXPECT_TRUE (run.met);
    EXPECT_NEAR (run.lufs, -14.0, DeliverySearch::aimLu);
    EXPECT_LE (run.passes, 2);

    // Into the maximizer each dB of lift buys less loudness.
    const auto limited = [] (DeliverySettings s) { return -20.0 + 8.0 * (1.0 - std::exp (-(double) s.liftDb / 4.0)) + (double) s.overallGainDb; };
    run = runSearch (-14.0, 0.0f, 1.0f, limited);
    EXPECT_TRUE (run.met);
    EXPECT_NEAR (run.lufs, -14.0, DeliverySearch::aimLu);
    EXPECT_NEAR (run.delivered.liftDb, 4.0 * std::log (4.0), 0.25); // 0.1 LU at half a LU per dB
    EXPECT_LE (run.passes, DeliverySearch::maxPasses);

    // A request quieter than the file with no lift lowers the overall gain, the lift at 0.
    run = runSearch (-14.0, -1.0f, 2.6f, [] (DeliverySettings s) { return -7.0 + (double) s.liftDb + (double) s.overallGainDb; });
    EXPECT_TRUE (run.met);
    EXPECT_NEAR (run.lufs, -14.0, DeliverySearch::aimLu);
    EXPECT_EQ (run.delivered.liftDb, 0.0f);
    EXPECT_NEAR (run.delivered.overallGainDb, -7.0f, 0.25f);
}

TEST (RendererDelivery, TheSearchSaysWhyARequestIsOutOfReach)
{
    // With the lift at its maximum the overall gain (before the maximizer, so it drives it just as the
    // lift does) takes over; only both at their maxima stop the search.
    const auto driven = [] (DeliverySettings s) { return -20.0 + 12.0 * (1.0 - std::exp (-(double) (s.liftDb + s.overallGainDb) / 6.0)); };
    auto run = runSearch (-10.0, 0.0f, 2.6f, driven);
    EXPECT_TRUE (run.met) << run.reason;
    EXPECT_EQ (run.delivered.liftDb, 9.0f);
    EXPECT_NEAR (run.delivered.overallGainDb, 6.0 * std::log (6.0) - 9.0, 0.25);

    run = runSearch (-10.0, 0.0f, 8.0f, [] (DeliverySettings s) { return -40.0 + (double) s.liftDb + (double) s.overallGainDb; });
    EXPECT_FALSE (run.met);
    EXPECT_EQ (run.delivered.liftDb, 9.0f) << "the closest pass is kept";
    EXPECT_EQ (run.delivered.overallGainDb, 12.0f);
    EXPECT_TRUE (run.reason.contains ("9 dB maximum") && run.reason.contains ("+12 dB maximum")) << run.reason;

    // A maximizer that swallows the lift: stop instead of crushing the file for nothing.
    run = runSearch (-12.0, 0.0f, 2.6f, [] (DeliverySettings s) { return -15.0 + 0.05 * (double) s.liftDb; });
    EXPECT_FALSE (run.met);
    EXPECT_TRUE (run.reason.contains ("into the maximizer")) << run.reason;
    EXPECT_LE (run.passes, 3);

    run = runSearch (-40.0, -10.0f, 2.6f, [] (DeliverySettings s) { return -6.0 + (double) s.liftDb + (double) s.overallGainDb; });
    EXPECT_FALSE (run.met);
    EXPECT_EQ (run.delivered.overallGainDb, -18.0f);
    EXPECT_TRUE (run.reason.contains ("-18 dB minimum")) << run.reason;

    // Within the promise counts as met, with no reason given; just outside it does not.
    run = runSearch (-14.0, 0.0f, 9.0f, [] (DeliverySettings s) { return -14.08 + 0.0 * (double) s.liftDb; });
    EXPECT_TRUE (run.met);
    EXPECT_TRUE (run.reason.isEmpty());
    run = runSearch (-14.0, 0.0f, 9.0f, [] (DeliverySettings s) { return -14.4 + 0.0 * (double) s.liftDb; });
    EXPECT_FALSE (run.met);
}

namespace
{
/** Dynamic material: pink-noise hits on every beat over a bed, in quiet and loud sections of 5 s:
    about -19.6 LUFS with peaks at -2.4 dBFS, a crest factor near 17 dB and a range of 6 LU. */
Channels dynamicMix (int length, double rate)
{
    auto out = pinkNoise (length, 101);
    for (auto& channel : out)
        for (int i = 0; i < length; ++i)
        {
            const double t = i / rate;
            const double section = std::fmod (t, 10.0) < 5.0 ? 0.5 : 1.0;
            channel[(size_t) i] *= (float) (3.0 * section * (0.6 + std::exp (-std::fmod (t, 0.5) / 0.06)));
        }
    return out;
}

/** Dense material: pink noise softly saturated, about -17.3 LUFS with peaks at -7.8 dBFS. */
Channels denseMix (int length)
{
    auto out = pinkNoise (length, 202);
    for (auto& channel : out)
        for (auto& x : channel)
            x = 0.6f * std::tanh (4.0f * x);
    return out;
}

float samplePeak (const Channels& audio)
{
    float peak = 0.0f;
    for (const auto& channel : audio)
        for (float x : channel)
            peak = std::max (peak, std::abs (x));
    return peak;
}
} // namespace

TEST (RendererDelivery, DynamicAndDenseFilesAreDeliveredAtTheRequestWithTheCeilingKept)
{
    ScratchDir scratch;
    const double rate = 48000.0;
    const int length = (int) rate * 20;
    writeWav (scratch.file ("dynamic.wav"), dynamicMix (length, rate), rate);
    writeWav (scratch.file ("dense.wav"), denseMix (length), rate);

    for (const auto* name : { "dynamic.wav", "dense.wav" })
        for (const auto* request : { "-14", "-18.5", "-9" })
        {
            SCOPED_TRACE (juce::String (name) + " at " + request);
            const auto output = scratch.file ("out.wav");
            const auto json = renderJson ({ "master", scratch.file (name).getFullPathName(), "-o", output.getFullPathName(), "--integrated",
                                            request, "--json" });
            const double requested = juce::String (request).getDoubleValue();
            ASSERT_TRUE (json["delivery"].isObject());
            EXPECT_TRUE ((bool) json["delivery"]["met"]) << json["delivery"]["reason"].toString();
            EXPECT_NEAR ((double) json["integratedLufs"], requested, 0.1);
            EXPECT_LE ((int) json["delivery"]["passes"], 4);
            EXPECT_EQ ((double) json["ceilingDb"], -1.5) << "the ceiling is never moved";

            const auto audio = readWav (output);
            EXPECT_LE (samplePeak (audio), std::pow (10.0f, -1.5f / 20.0f) * 1.0001f) << "no sample above the ceiling";

            // An independent meter agrees the file is where it was asked to be.
            const auto reading = readEbur128 (output);
            if (reading.available)
            {
                EXPECT_NEAR (reading.integrated, requested, 0.12);
            }

            const auto manual = json["manual"].getArray();
            ASSERT_NE (manual, nullptr);
            EXPECT_FALSE (manual->contains ("limiterDrive")) << "the lift is the delivery's, not the user's";
        }
}

TEST (RendererDelivery, AnUnreachableRequestSaysWhyAndStillSucceeds)
{
    ScratchDir scratch;
    writeWav (scratch.file ("dense.wav"), denseMix (48000 * 12), 48000.0);
    const juce::StringArray command { "master", scratch.file ("dense.wav").getFullPathName(), "-o", scratch.file ("out.wav").getFullPathName(),
                                      "--integrated", "-3.0" };
    const auto text = runRenderer (command);
    EXPECT_EQ (text.exitCode, 0) << text.output;
    EXPECT_TRUE (text.output.contains ("Delivery:    -3.0 LUFS integrated asked")) << text.output;
    EXPECT_TRUE (text.output.contains ("not reachable")) << text.output;
    EXPECT_TRUE (scratch.file ("out.wav").existsAsFile());

    auto jsonCommand = command;
    jsonCommand.add ("--json");
    const auto json = renderJson (jsonCommand);
    EXPECT_FALSE ((bool) json["delivery"]["met"]);
    EXPECT_TRUE (json["delivery"]["reason"].toString().isNotEmpty());
    EXPECT_LE (samplePeak (readWav (scratch.file ("out.wav"))), std::pow (10.0f, -1.5f / 20.0f) * 1.0001f);
}

TEST (RendererDelivery, ContradictoryRequestsAreBadInput)
{
    ScratchDir scratch;
    writeWav (scratch.file ("in.wav"), pinkNoise (48000 * 2, 9), 48000.0);
    for (const auto& args : { juce::StringArray { "--integrated", "-14", "--set", "limiterDrive=3" },
                              juce::StringArray { "--integrated", "-14", "--set", "maximizerEnabled=off" },
                              juce::StringArray { "--integrated", "-14", "--set", "bypass=on" },
                              juce::StringArray { "--integrated", "-60" }, juce::StringArray { "--integrated", "loud" },
                              juce::StringArray { "--integrated" } })
    {
        juce::StringArray command { "master", scratch.file ("in.wav").getFullPathName(), "-o", scratch.file ("out.wav").getFullPathName() };
        command.addArray (args);
        const auto result = runRenderer (command);
        EXPECT_EQ (result.exitCode, 2) << args.joinIntoString (" ") << ": " << result.output;
        EXPECT_TRUE (result.output.contains ("--integrated")) << result.output;
        EXPECT_FALSE (scratch.file ("out.wav").exists());
    }
}

TEST (RendererDelivery, AQuietMixWithHeadroomLandsOnTheNumber)
{
    // A mono tone mix at about -24 LUFS peaking far below the ceiling: the lift alone (9 dB at most)
    // cannot reach -14 without the maximizer working, so the overall gain has to add the rest.
    ScratchDir scratch;
    const double rate = 44100.0;
    Channels mono (1, std::vector<float> ((size_t) rate * 12));
    for (size_t i = 0; i < mono[0].size(); ++i)
    {
        const double t = (double) i / rate;
        mono[0][i] = (float) (0.07 * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t)
                              + 0.03 * std::sin (2.0 * juce::MathConstants<double>::pi * 1320.0 * t) * (std::fmod (t, 0.25) < 0.125 ? 1.0 : 0.3));
    }
    writeWav (scratch.file ("quiet.wav"), mono, rate);
    const auto output = scratch.file ("out.wav");
    const auto json = renderJson ({ "master", scratch.file ("quiet.wav").getFullPathName(), "-o", output.getFullPathName(), "--integrated", "-14",
                                    "--json" });
    EXPECT_TRUE ((bool) json["delivery"]["met"]) << json["delivery"]["reason"].toString();
    EXPECT_NEAR ((double) json["integratedLufs"], -14.0, 0.1);
    const auto reading = readEbur128 (output);
    if (reading.available)
    {
        EXPECT_NEAR (reading.integrated, -14.0, 0.12);
    }
    EXPECT_LE (samplePeak (readWav (output)), std::pow (10.0f, -1.5f / 20.0f) * 1.0001f);
}

TEST (RendererDelivery, CodecSafeKeepsEveryDecodedFileUnderTheCeiling)
{
    SOLMERE_REQUIRE_FFMPEG();
    // Bright material: a sawtooth chord with white-noise hats, pushed to -11 LUFS. Its lossy
    // encodings decode well above the ceiling (about +0.2 dBTP from AAC at the ceiling asked for).
    ScratchDir scratch;
    const double rate = 44100.0;
    std::mt19937 random (3);
    std::uniform_real_distribution<float> white (-1.0f, 1.0f);
    Channels audio (2, std::vector<float> ((size_t) rate * 10));
    for (size_t i = 0; i < audio[0].size(); ++i)
    {
        const double t = (double) i / rate;
        double saw = 0.0;
        for (double f : { 440.0, 554.4, 659.3 })
            saw += 0.25 * (std::fmod (t * f, 1.0) - 0.5);
        const double hat = (double) white (random) * 0.5 * std::exp (-std::fmod (t * 8.0, 1.0) * 25.0);
        audio[0][i] = (float) (0.5 * (saw + hat));
        audio[1][i] = (float) (0.5 * (saw - hat));
    }
    writeWav (scratch.file ("bright.wav"), audio, rate);

    // With --integrated the lift keeps the loudness asked for; without it, the loudness of the first
    // render, so a lower ceiling costs the master next to nothing either way.
    for (const auto& loudness : { juce::StringArray { "--integrated", "-11" }, juce::StringArray() })
    {
        SCOPED_TRACE (loudness.isEmpty() ? "the learned loudness" : "--integrated -11");
        const auto output = scratch.file ("out.wav");
        juce::StringArray args { "master", scratch.file ("bright.wav").getFullPathName(), "-o", output.getFullPathName() };
        args.addArray (loudness);
        args.addArray ({ "--codec-safe", "aac", "--codec-safe", "opus", "--codec", "mp3", "--json" });
        const auto json = renderJson (args);
        const auto codecs = json["codecs"];
        ASSERT_TRUE (codecs.isObject()) << juce::JSON::toString (json);
        EXPECT_TRUE ((bool) codecs["safe"]) << codecs["reason"].toString();
        EXPECT_EQ ((double) codecs["requestedCeilingDb"], -1.5);
        EXPECT_LT ((double) codecs["finalCeilingDb"], -1.5);
        EXPECT_GE ((int) codecs["extraRenders"], 1) << "the codecs overshot the ceiling asked for, so it came down";
        const auto* before = codecs["before"].getArray();
        ASSERT_NE (before, nullptr);
        EXPECT_GT ((double) (*before)[0]["truePeakDb"], -1.5) << "the first render's AAC file overshoots";
        const auto* after = codecs["after"].getArray();
        ASSERT_NE (after, nullptr);
        ASSERT_EQ (after->size(), 3);
        for (const auto& reading : *after)
        {
            if (reading["codec"].toString() != "mp3")
            {
                EXPECT_LE ((double) reading["truePeakDb"], -1.5) << reading["codec"].toString();
            }
        }

        // ffmpeg agrees, encoding, decoding and reading the true peak on its own (to the 0.1 dB it prints).
        for (const auto& [encoder, file] : { std::pair<const char*, const char*> { "aac", "x.m4a" }, { "libopus", "x.opus" } })
        {
            const auto encoded = scratch.file (file);
            juce::ChildProcess encode;
            ASSERT_TRUE (encode.start (juce::StringArray { "ffmpeg", "-v", "error", "-y", "-i", output.getFullPathName(), "-c:a", encoder, "-b:a",
                                                           juce::String (encoder) == "aac" ? "128k" : "96k", encoded.getFullPathName() }));
            encode.waitForProcessToFinish (60000);
            juce::ChildProcess read;
            ASSERT_TRUE (read.start (juce::StringArray { "ffmpeg", "-nostats", "-hide_banner", "-i", encoded.getFullPathName(), "-af", "ebur128=peak=true",
                                                         "-f", "null", "-" },
                                     juce::ChildProcess::wantStdErr));
            double peak = 100.0;
            for (const auto& line : juce::StringArray::fromLines (read.readAllProcessOutput()))
                if (line.trim().startsWith ("Peak:"))
                    peak = line.fromFirstOccurrenceOf ("Peak:", false, false).getDoubleValue();
            EXPECT_LE (peak, -1.45) << encoder;
        }
        EXPECT_LT ((double) codecs["integratedLufsBefore"] - (double) codecs["integratedLufsAfter"], 0.5) << "the loudness it cost";
        EXPECT_TRUE ((bool) codecs["loudnessHeld"]);
        const auto* manual = json["manual"].getArray();
        ASSERT_NE (manual, nullptr);
        EXPECT_FALSE (manual->contains ("limiterCeiling")) << "the codecs lowered the ceiling, not the user";
        EXPECT_FALSE (manual->contains ("limiterDrive"));
        EXPECT_EQ (json["delivery"].isObject(), ! loudness.isEmpty()) << "a delivery is reported only when --integrated asked for one";
        EXPECT_TRUE (output.existsAsFile());
    }
}
