// A control set on the command line is the user's: the automatic mastering leaves it where it was
// set, and the summary says so.
#include "RendererTestSupport.h"

#include "core/TonalEq.h"

#include <map>

using namespace solmere::render;
using namespace solmere::render::test;

namespace
{
struct Expectation
{
    const char* id;         // as given to --set
    const char* value;      // plain units
    const char* settledKey; // in the JSON "settled" object
    double settled;         // as the summary reports it
    const char* manualName; // in the JSON "manual" list
};

/** The summary's entry that starts with the label (up to the next comma or line end) ends "(set by you)". */
bool markedAsYours (const juce::String& summary, const juce::String& label)
{
    const int at = summary.indexOf (label);
    if (at < 0)
        return false;
    auto entry = summary.substring (at);
    entry = entry.upToFirstOccurrenceOf (",", false, false).upToFirstOccurrenceOf ("\n", false, false);
    return entry.endsWith ("(set by you)");
}
} // namespace

TEST (RendererManual, SetAutomaticControlsStayWhereTheyWereSet)
{
    ScratchDir scratch;
    writeWav (scratch.file ("pink.wav"), pinkNoise (48000 * 10, 12), 48000.0);
    const auto in = scratch.file ("pink.wav").getFullPathName();

    // Three that the automatic values used to replace (with -1.58, 3.58 and 0.67)...
    const std::vector<Expectation> replacedBefore {
        { "limiterCeiling", "-3", "limiterCeilingDb", -3.0, "limiterCeiling" },
        { "limiterDrive", "0", "limiterDriveDb", 0.0, "limiterDrive" },
        { "compressorGlue", "0", "compressorGlue", 0.0, "compressorGlue" },
    };
    // ... and every other control the correction drives.
    const std::vector<Expectation> others {
        { "compressorSpeed", "0.2", "compressorSpeed", 0.2, "compressorSpeed" },
        { "compressorMix", "0.55", "compressorMix", 0.55, "compressorMix" },
        { "stereoWidth", "0.9", "stereoWidth", 0.9, "stereoWidth" },
        { "lowCut", "0.3", "lowCutHz", solmere::TonalEq::lowCutHz (0.3f), "lowCut" },
        { "highCut", "0.2", "highCutHz", solmere::TonalEq::highCutHz (0.2f), "highCut" },
        { "presenceAmount", "0.7", "presenceGainDb", (0.7 - 0.5) * 18.0, "presence" },
    };

    for (const char* mode : { "learn", "follow" })
    {
        for (const auto* group : { &replacedBefore, &others })
        {
            SCOPED_TRACE (mode);
            juce::StringArray command { "master", in, "-o", scratch.file ("out.wav").getFullPathName(), "--mode", mode, "--bits", "32f" };
            for (const auto& e : *group)
                command.addArray (juce::StringArray { "--set", juce::String (e.id) + "=" + e.value });

            auto jsonCommand = command;
            jsonCommand.add ("--json");
            const auto json = renderJson (jsonCommand);
            const auto* manual = json["manual"].getArray();
            ASSERT_NE (manual, nullptr);
            for (const auto& e : *group)
            {
                SCOPED_TRACE (e.id);
                EXPECT_NEAR ((double) json["settled"][e.settledKey], e.settled, 1.0e-3 * std::max (1.0, std::abs (e.settled)));
                EXPECT_TRUE (manual->contains (juce::var (e.manualName)));
            }

            // The text summary marks the same controls as the user's.
            command.add ("--no-progress");
            const auto text = runRenderer (command);
            ASSERT_EQ (text.exitCode, 0) << text.output;
            const std::map<juce::String, juce::String> labels { { "limiterCeiling", "ceiling -3.00 dB" }, { "limiterDrive", "lift 0.00 dB" },
                                                                { "compressorGlue", "glue 0.00" }, { "compressorSpeed", "speed 0.20" },
                                                                { "compressorMix", "mix 0.55" }, { "stereoWidth", "width 0.900" },
                                                                { "lowCut", "low cut " }, { "highCut", "high cut " },
                                                                { "presenceAmount", "Presence 3.6 dB @ " } };
            for (const auto& e : *group)
                EXPECT_TRUE (markedAsYours (text.output, labels.at (e.id))) << e.id << "\n" << text.output;
        }
    }

    // The ceiling the user set is the one the maximizer holds: no sample above -3 dBFS.
    const auto json = renderJson ({ "master", in, "-o", scratch.file ("ceiling.wav").getFullPathName(), "--bits", "32f", "--set", "limiterCeiling=-3",
                                    "--json" });
    EXPECT_NEAR ((double) json["ceilingDb"], -3.0, 1.0e-6);
    float peak = 0.0f;
    for (const auto& channel : readWav (scratch.file ("ceiling.wav")))
        for (float x : channel)
            peak = std::max (peak, std::abs (x));
    EXPECT_LE (peak, std::pow (10.0f, -3.0f / 20.0f) * 1.0001f);
}

TEST (RendererManual, ControlsLeftToTheCorrectionAreNotMarked)
{
    ScratchDir scratch;
    writeWav (scratch.file ("pink.wav"), pinkNoise (48000 * 10, 13), 48000.0);
    const auto result = runRenderer ({ "master", scratch.file ("pink.wav").getFullPathName(), "-o", scratch.file ("out.wav").getFullPathName(),
                                       "--set", "overallGain=-1" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_FALSE (result.output.contains ("set by you")) << result.output;
    const auto json = renderJson ({ "master", scratch.file ("pink.wav").getFullPathName(), "-o", scratch.file ("out.wav").getFullPathName(),
                                    "--json" });
    ASSERT_NE (json["manual"].getArray(), nullptr);
    EXPECT_TRUE (json["manual"].getArray()->isEmpty());
}
