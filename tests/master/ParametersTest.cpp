/*
 * Checks the processor's parameter surface and its plain AudioProcessor answers. The first test
 * walks all 43 host slots in order. The first fourteen are built in a loop as amount/frequency
 * pairs for seven bands, and the other 29 come from the expectedTail table. expectParameter checks
 * each slot against one ExpectedParameter record, first through the shared ranged base and then
 * through the concrete float, bool or choice class its Kind names. Later tests cover choice texts,
 * bus layouts, clamping editor setters, how editor calls and host automation set the manual flag
 * of an automatic control, and the neutral answers indexed readers give out of range.
 */
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

using namespace solmere::master;

using solmere::test::Harness;

namespace
{
// Selects which concrete JUCE parameter class expectParameter casts to, and so which fields of
// ExpectedParameter it compares.
enum class Kind
{
    floating,
    boolean,
    choice
};

struct ExpectedParameter
{
    const char* id;
    const char* name;
    Kind kind;
    // Floats compare all four numbers, and an interval of 0 (stereoWidth) expects a range without
    // steps; booleans use only defaultValue, read as true above 0.5.
    float min, max, interval, defaultValue; // for choices: number of choices in max, default index
};

// Host slots 14 to 42 in order: entry i is expected at parameters[14 + i], so inserting or
// reordering a row shifts every later check and also the bypass check against slot 14.
const ExpectedParameter expectedTail[] {
    { "bypass", "Bypass", Kind::boolean, 0, 1, 1, 0 },
    { "correct", "Correct", Kind::boolean, 0, 1, 1, 0 },
    { "correctionMode", "Correction Mode", Kind::choice, 0, 2, 1, 0 },
    { "correctionHold", "Correction Hold", Kind::boolean, 0, 1, 1, 0 },
    { "sourceContext", "Dynamic Profile", Kind::choice, 0, 8, 1, 0 },
    { "overallGain", "Overall Gain", Kind::floating, -18, 12, 0.1f, 0 },
    { "compressorGlue", "Compressor Glue", Kind::floating, 0, 1, 0.01f, 0.52f },
    { "compressorSpeed", "Compressor Speed", Kind::floating, 0, 1, 0.01f, 0.48f },
    { "compressorMix", "Compressor Mix", Kind::floating, 0, 1, 0.01f, 0.78f },
    { "stereoWidth", "Stereo Width", Kind::floating, 0.65f, 1.35f, 0, 1.0f },
    { "limiterDrive", "Maximizer Lift", Kind::floating, 0, 9, 0.1f, 2.6f },
    { "limiterCeiling", "Limiter Ceiling", Kind::floating, -6, -0.1f, 0.1f, -1.5f },
    { "eqEnabled", "EQ Enabled", Kind::boolean, 0, 1, 1, 1 },
    { "compressorEnabled", "Compressor Enabled", Kind::boolean, 0, 1, 1, 1 },
    { "stereoEnabled", "Stereo Enabled", Kind::boolean, 0, 1, 1, 1 },
    { "maximizerEnabled", "Maximizer Enabled", Kind::boolean, 0, 1, 1, 1 },
    { "gainMatch", "Gain Match", Kind::boolean, 0, 1, 1, 0 },
    { "truePeak", "True Peak", Kind::boolean, 0, 1, 1, 1 },
    { "oversampling", "Oversampling", Kind::choice, 0, 4, 1, 2 },
    { "loudnessTarget", "Loudness Target", Kind::choice, 0, 4, 1, 2 },
    { "delta", "Delta Monitor", Kind::boolean, 0, 1, 1, 0 },
    { "punchLock", "Punch Lock", Kind::boolean, 0, 1, 1, 1 },
    { "translationMode", "Translation Check", Kind::choice, 0, 4, 1, 0 },
    { "lowCut", "Low Cut", Kind::floating, 0, 1, 0.001f, 0 },
    { "highCut", "High Cut", Kind::floating, 0, 1, 0.001f, 0 },
    { "eqLocked", "EQ Locked", Kind::boolean, 0, 1, 1, 0 },
    { "compressorLocked", "Compressor Locked", Kind::boolean, 0, 1, 1, 0 },
    { "stereoLocked", "Stereo Locked", Kind::boolean, 0, 1, 1, 0 },
    { "maximizerLocked", "Maximizer Locked", Kind::boolean, 0, 1, 1, 0 },
};

// hostIndex is used only in the trace text and is one-based, so parameters[0] is reported as host
// index 1. A failed ASSERT returns from this helper only, so the caller's loop still checks the
// next parameter.
void expectParameter (juce::AudioProcessorParameter* p, const ExpectedParameter& e, int hostIndex)
{
    SCOPED_TRACE (juce::String ("host index ") + juce::String (hostIndex) + " " + e.id);
    // Every kind first goes through the common RangedAudioParameter base: both ID accessors, the
    // name with room for 100 characters, version hint 1, automatable, not a meta parameter, and no
    // unit label.
    auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
    ASSERT_NE (ranged, nullptr);
    EXPECT_EQ (ranged->getParameterID(), juce::String (e.id));
    EXPECT_EQ (ranged->paramID, juce::String (e.id));
    EXPECT_EQ (ranged->getName (100), juce::String (e.name));
    EXPECT_EQ (ranged->getVersionHint(), 1);
    EXPECT_TRUE (ranged->isAutomatable());
    EXPECT_FALSE (ranged->isMetaParameter());
    EXPECT_TRUE (ranged->getLabel().isEmpty());

    switch (e.kind)
    {
        case Kind::floating:
        {
            auto* f = dynamic_cast<juce::AudioParameterFloat*> (p);
            ASSERT_NE (f, nullptr);
            EXPECT_FLOAT_EQ (f->range.start, e.min);
            EXPECT_FLOAT_EQ (f->range.end, e.max);
            EXPECT_FLOAT_EQ (f->range.interval, e.interval);
            EXPECT_FLOAT_EQ (f->range.skew, 1.0f);
            EXPECT_NEAR (f->get(), e.defaultValue, 1.0e-6f);
            // Checks the default a second way: the normalized default the host sees, mapped back
            // through the range, must also equal the table value, so a float whose current value
            // matches but whose stored default differs fails here.
            EXPECT_NEAR (f->convertFrom0to1 (static_cast<juce::AudioProcessorParameter*> (f)->getDefaultValue()), e.defaultValue, 1.0e-6f);
            break;
        }
        case Kind::boolean:
        {
            auto* b = dynamic_cast<juce::AudioParameterBool*> (p);
            ASSERT_NE (b, nullptr);
            // Boolean defaults are stored as 0 or 1 in the float field and compared against the
            // 0.5 threshold.
            EXPECT_EQ (b->get(), e.defaultValue > 0.5f);
            break;
        }
        case Kind::choice:
        {
            auto* c = dynamic_cast<juce::AudioParameterChoice*> (p);
            ASSERT_NE (c, nullptr);
            // The choice count is stored as a float in max, e.g. 4.0 for oversampling, and cast
            // back to int for the comparison.
            EXPECT_EQ (c->choices.size(), (int) e.max);
            EXPECT_EQ (c->getIndex(), (int) e.defaultValue);
            break;
        }
    }
}
} // namespace

// Expects exactly 14 band slots plus the 29 tail rows, 43 in all, before any slot is inspected.
TEST (MasterParameters, AllFortyThreeInHostOrderWithIdsNamesRangesAndDefaults)
{
    PellixAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), 43);

    // Band order in the host slots runs from weight to definition; names pair with keys by
    // position.
    const char* keys[] { "weight", "body", "clarity", "presence", "air", "punch", "definition" };
    const char* names[] { "Weight", "Body", "Clarity", "Presence", "Air", "Punch", "Definition" };
    for (int b = 0; b < 7; ++b)
    {
        // These juce::String objects live until the end of the iteration, so the raw UTF-8
        // pointers placed in the brace-initialized ExpectedParameter stay valid for both calls
        // below.
        const auto amountId = juce::String (keys[b]) + "Amount", frequencyId = juce::String (keys[b]) + "Frequency";
        const auto amountName = juce::String (names[b]) + " Amount", frequencyName = juce::String (names[b]) + " Frequency";
        // Band b fills slots 2b and 2b+1, amount before frequency; for b = 3 (presence) that is
        // slots 6 and 7, traced as host indices 7 and 8. Both are unstepped 0..1 floats defaulting
        // to 0.5.
        expectParameter (parameters[2 * b], { amountId.toRawUTF8(), amountName.toRawUTF8(), Kind::floating, 0, 1, 0, 0.5f }, 2 * b + 1);
        expectParameter (parameters[2 * b + 1], { frequencyId.toRawUTF8(), frequencyName.toRawUTF8(), Kind::floating, 0, 1, 0, 0.5f }, 2 * b + 2);
    }

    for (int i = 0; i < (int) std::size (expectedTail); ++i)
        expectParameter (parameters[14 + i], expectedTail[i], 15 + i);

    // The host-facing bypass parameter must be the very object in slot 14, the first tail row.
    EXPECT_EQ (processor.getBypassParameter(), parameters[14]);
}

TEST (MasterParameters, ChoiceTextsInOrder)
{
    PellixAudioProcessor processor;
    // Finds the first choice parameter with the given ID and joins its texts with '|'; an unknown
    // ID yields an empty string, which fails the comparison instead of crashing.
    auto choices = [&] (const char* id)
    {
        for (auto* p : processor.getParameters())
            if (auto* c = dynamic_cast<juce::AudioParameterChoice*> (p); c != nullptr && c->getParameterID() == id)
                return c->choices.joinIntoString ("|");
        return juce::String();
    };
    EXPECT_EQ (choices ("correctionMode"), "Learn|Follow");
    // Eight texts, matching the max of 8 in the sourceContext row of the table.
    EXPECT_EQ (choices ("sourceContext"), "Balanced|Loud|Open|Punch|Warm|Clear|Dense|Natural");
    EXPECT_EQ (choices ("oversampling"), "Off|2x|4x|8x");
    EXPECT_EQ (choices ("loudnessTarget"), "-14 LUFS|-12 LUFS|-10 LUFS|-9 LUFS");
    EXPECT_EQ (choices ("translationMode"), "Off|Mono|Small Speaker|Phone");
}

TEST (MasterFacade, StandardAnswers)
{
    PellixAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Mastering Processor");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_TRUE (processor.getProgramName (0).isEmpty());
    EXPECT_TRUE (processor.hasEditor());
    // getBus is dereferenced directly, so these lines rely on a default-constructed processor
    // having one input and one output bus.
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
}

TEST (MasterFacade, BusLayouts)
{
    PellixAudioProcessor processor;
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set in, out;
        bool accepted;
    };
    // Only equal mono or equal stereo on both sides is accepted; mismatched widths, a disabled bus
    // and 5.1 are all expected to be rejected.
    const Case cases[] {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::mono(), false },
        { Set::mono(), Set::stereo(), false },
        { Set::disabled(), Set::disabled(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::disabled(), Set::stereo(), false },
    };
    for (const auto& c : cases)
    {
        // A fresh layout per case with exactly one input and one output bus, so nothing carries
        // over between cases.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST (MasterFacade, EditorSettersClampAndMarkManual)
{
    Harness h;
    auto& p = *h.processor;

    // Choices: below the range gives the first, above it the last.
    p.setOversamplingFromEditor (-3);
    p.setLoudnessTargetFromEditor (-3);
    p.setTranslationModeFromEditor (-3);
    EXPECT_EQ (p.getOversamplingChoice(), 0);
    EXPECT_EQ (p.getLoudnessTargetChoice(), 0);
    EXPECT_EQ (p.getTranslationMode(), 0);
    p.setOversamplingFromEditor (9);
    p.setLoudnessTargetFromEditor (9);
    p.setTranslationModeFromEditor (9);
    EXPECT_EQ (p.getOversamplingChoice(), 3);
    EXPECT_EQ (p.getLoudnessTargetChoice(), 3);
    EXPECT_EQ (p.getTranslationMode(), 3);

    // 2.0 exceeds stereoWidth's 1.35 maximum. The clamped value must reach the host parameter and
    // the auto control's stored value, and the call must set that control's manual flag.
    p.setStereoWidthFromEditor (2.0f);
    EXPECT_FLOAT_EQ (p.getParameterSet().stereoWidth->get(), 1.35f);
    EXPECT_FLOAT_EQ (p.getAutoControlValue (PellixAudioProcessor::autoStereoWidth), 1.35f);
    EXPECT_TRUE (p.isAutoControlManual (PellixAudioProcessor::autoStereoWidth));

    // Pairs each setter and getter as member-function pointers, so one loop checks every clamped
    // float control against the auto control it drives.
    struct FloatCase
    {
        void (PellixAudioProcessor::*setter) (float);
        float (PellixAudioProcessor::*getter)() const;
        PellixAudioProcessor::AutoControl control;
        float tooLow, low, tooHigh, high;
    };
    // tooLow and tooHigh lie outside each range from the tail table, and low and high are its
    // ends; for example, the limiter ceiling clamps -60 to -6 and 3 to -0.1.
    const FloatCase cases[] {
        { &PellixAudioProcessor::setCompressorGlueFromEditor, &PellixAudioProcessor::getCompressorGlue, PellixAudioProcessor::autoCompressorGlue, -1, 0, 2, 1 },
        { &PellixAudioProcessor::setCompressorSpeedFromEditor, &PellixAudioProcessor::getCompressorSpeed, PellixAudioProcessor::autoCompressorSpeed, -1, 0, 2, 1 },
        { &PellixAudioProcessor::setCompressorMixFromEditor, &PellixAudioProcessor::getCompressorMix, PellixAudioProcessor::autoCompressorMix, -1, 0, 2, 1 },
        { &PellixAudioProcessor::setLimiterDriveDbFromEditor, &PellixAudioProcessor::getLimiterDriveDb, PellixAudioProcessor::autoLimiterDrive, -4, 0, 20, 9 },
        { &PellixAudioProcessor::setLimiterCeilingDbFromEditor, &PellixAudioProcessor::getLimiterCeilingDb, PellixAudioProcessor::autoLimiterCeiling, -60, -6, 3, -0.1f },
        { &PellixAudioProcessor::setLowCutNormalizedFromEditor, &PellixAudioProcessor::getLowCutNormalized, PellixAudioProcessor::autoLowCut, -1, 0, 5, 1 },
        { &PellixAudioProcessor::setHighCutNormalizedFromEditor, &PellixAudioProcessor::getHighCutNormalized, PellixAudioProcessor::autoHighCut, -1, 0, 5, 1 },
    };
    for (const auto& c : cases)
    {
        (p.*c.setter) (c.tooLow);
        // After the low call, both the effective getter and the stored auto value must read the
        // lower end; the upper end is then checked through the getter, together with the manual
        // flag.
        EXPECT_NEAR ((p.*c.getter)(), c.low, 1.0e-5f);
        EXPECT_NEAR (p.getAutoControlValue (c.control), c.low, 1.0e-5f);
        (p.*c.setter) (c.tooHigh);
        EXPECT_NEAR ((p.*c.getter)(), c.high, 1.0e-5f);
        EXPECT_TRUE (p.isAutoControlManual (c.control));
    }

    // Overall gain is not in the auto-control table, so only its clamp to the -18..12 dB range is
    // checked.
    p.setOverallGainDbFromEditor (40.0f);
    EXPECT_FLOAT_EQ (p.getOverallGainDb(), 12.0f);
    p.setOverallGainDbFromEditor (-40.0f);
    EXPECT_FLOAT_EQ (p.getOverallGainDb(), -18.0f);
}

TEST (MasterFacade, HostAutomationOfWidthMarksItManual)
{
    Harness h;
    // A fresh harness starts with the width flag clear, so the flip below comes from the
    // host-style set alone.
    EXPECT_FALSE (h.processor->isAutoControlManual (PellixAudioProcessor::autoStereoWidth));
    h.set ("stereoWidth", 0.8f);
    EXPECT_TRUE (h.processor->isAutoControlManual (PellixAudioProcessor::autoStereoWidth));
    EXPECT_NEAR (h.processor->getAutoControlValue (PellixAudioProcessor::autoStereoWidth), 0.8f, 1.0e-5f);
    // Other parameters never touch the flags.
    h.set ("compressorGlue", 0.3f);
    EXPECT_FALSE (h.processor->isAutoControlManual (PellixAudioProcessor::autoCompressorGlue));
}

// The three steps run in order: the host sets glue, correction is switched on, then the editor
// takes over; each step changes which source the getter reads from.
TEST (MasterFacade, EffectiveValueFollowsCorrectAndManualFlag)
{
    Harness h;
    auto& p = *h.processor;
    h.set ("compressorGlue", 0.3f);
    EXPECT_NEAR (p.getCompressorGlue(), 0.3f, 1.0e-6f);      // "correct" off: the parameter
    h.set ("correct", 1.0f);
    EXPECT_NEAR (p.getCompressorGlue(), 0.52f, 1.0e-6f);     // on, flag clear: the automatic value
    p.setCompressorGlueFromEditor (0.7f);
    EXPECT_NEAR (p.getCompressorGlue(), 0.7f, 1.0e-6f);      // the user took it
}

// The processor is never prepared, so these are the initial values. An index of 7 or -1 falls
// outside the dimension and meter ranges and gives 0.5 or -100 dB; loudness reads -100 dB,
// correlation and confidence read 1, and no band is suggested.
TEST (MasterFacade, IndexedReadersGiveNeutralAnswersOutsideTheirRange)
{
    PellixAudioProcessor p;
    EXPECT_FLOAT_EQ (p.getAnalysisDimensionValue (7), 0.5f);
    EXPECT_FLOAT_EQ (p.getAnalysisDimensionValue (-1), 0.5f);
    EXPECT_FLOAT_EQ (p.getInputPeakDb (5), -100.0f);
    EXPECT_FLOAT_EQ (p.getOutputTruePeakDb (-1), -100.0f);
    EXPECT_FLOAT_EQ (p.getMomentaryLufs(), -100.0f);
    EXPECT_FLOAT_EQ (p.getStereoCorrelation(), 1.0f);
    EXPECT_FLOAT_EQ (p.getSourceContextConfidence(), 1.0f);
    EXPECT_TRUE (p.getSuggestedMoveBandName().isEmpty());
}
