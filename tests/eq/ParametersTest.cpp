/*
 * Pins the host-facing surface of the processor: parameter order, identifiers, names, ranges,
 * defaults, version hints and classes, plus the choice lists, bus layouts and values a new
 * processor reports. The expected values sit in one table in host order, and the first test walks
 * the processor's parameters against it index by index. Saved sessions and host automation depend
 * on these values, so a change to any of them must change this table too. The other tests check
 * the choice strings, fixed plugin properties and supported layouts, and the getters' defaults on
 * a fresh, unprepared processor.
 */
#include "ProcessorHarness.h"

#include "eq/LearnGoals.h"

namespace solmere::eq::test
{
namespace
{
// Selects which parameter class a row must be: float, bool or choice.
enum class Kind { floating, boolean, choice };

struct ParameterRow
{
    const char* id;
    const char* name;
    Kind kind;
    // Bool rows use range 0 to 1 with step 1. For choice rows the minimum and maximum are the
    // first and last index, and the default is an index. For example, sourceContext spans 0 to 6
    // for its seven choices.
    float minimum, maximum, step, defaultValue; // plain units; choices: index range and default index
};

// Host order, ranges and defaults as hosts and saved sessions know them.
const ParameterRow expectedParameters[] {
    { "weightAmount", "Weight Amount", Kind::floating, 0, 1, 0, 0.5f },
    { "weightFrequency", "Weight Frequency", Kind::floating, 0, 1, 0, 0.5f },
    { "bodyAmount", "Body Amount", Kind::floating, 0, 1, 0, 0.5f },
    { "bodyFrequency", "Body Frequency", Kind::floating, 0, 1, 0, 0.5f },
    { "clarityAmount", "Clarity Amount", Kind::floating, 0, 1, 0, 0.5f },
    { "clarityFrequency", "Clarity Frequency", Kind::floating, 0, 1, 0, 0.5f },
    { "presenceAmount", "Presence Amount", Kind::floating, 0, 1, 0, 0.5f },
    { "presenceFrequency", "Presence Frequency", Kind::floating, 0, 1, 0, 0.5f },
    { "airAmount", "Air Amount", Kind::floating, 0, 1, 0, 0.5f },
    { "airFrequency", "Air Frequency", Kind::floating, 0, 1, 0, 0.5f },
    { "punchAmount", "Punch Amount", Kind::floating, 0, 1, 0, 0.5f },
    { "punchFrequency", "Punch Frequency", Kind::floating, 0, 1, 0, 0.5f },
    { "definitionAmount", "Definition Amount", Kind::floating, 0, 1, 0, 0.5f },
    { "definitionFrequency", "Definition Frequency", Kind::floating, 0, 1, 0, 0.5f },
    { "bypass", "Bypass", Kind::boolean, 0, 1, 1, 0 },
    { "correct", "Correct", Kind::boolean, 0, 1, 1, 0 },
    { "correctionMode", "Correction Mode", Kind::choice, 0, 1, 1, 0 },
    { "correctionHold", "Correction Hold", Kind::boolean, 0, 1, 1, 0 },
    { "sourceContext", "Source", Kind::choice, 0, 6, 1, 0 },
    { "overallGain", "Overall Gain", Kind::floating, -18, 12, 0.1f, 0 },
    { "compressorGlue", "Compressor Glue", Kind::floating, 0, 1, 0.01f, 0.52f },
    { "compressorSpeed", "Compressor Speed", Kind::floating, 0, 1, 0.01f, 0.48f },
    { "compressorMix", "Compressor Mix", Kind::floating, 0, 1, 0.01f, 0.78f },
    { "limiterDrive", "Limiter Drive", Kind::floating, 0, 6, 0.1f, 2.6f },
    { "limiterCeiling", "Limiter Ceiling", Kind::floating, -6, -0.1f, 0.1f, -1 },
    { "lowCut", "Low Cut", Kind::floating, 0, 1, 0.001f, 0 },
    { "highCut", "High Cut", Kind::floating, 0, 1, 0.001f, 0 },
    { "learnProfile", "Learn Profile", Kind::choice, 0, 16, 1, 0 },
};
} // namespace

// Position in the parameter list is the host index, so a row out of place fails both the
// identifier check and the index check.
TEST (EqParameters, HostOrderRangesDefaultsAndVersionHints)
{
    PellixAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    // This must stop the test on a count mismatch, because the loop indexes the table by the
    // processor's parameter positions.
    ASSERT_EQ (parameters.size(), (int) std::size (expectedParameters));

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& row = expectedParameters[i];
        SCOPED_TRACE (row.id);
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), row.id);
        // The 100-character limit is large enough that no name is shortened.
        EXPECT_EQ (p->getName (100), row.name);
        EXPECT_EQ (p->getParameterIndex(), i);
        // learnProfile alone carries version hint 2; every other parameter carries 1.
        EXPECT_EQ (p->getVersionHint(), juce::String (row.id) == "learnProfile" ? 2 : 1);
        EXPECT_TRUE (p->getLabel().isEmpty());

        const auto& range = p->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.minimum);
        EXPECT_FLOAT_EQ (range.end, row.maximum);
        // A skew of 1 means every range is linear, so normalised and plain values are related by a
        // simple scaling.
        EXPECT_FLOAT_EQ (range.skew, 1.0f);
        // Both the declared default and the current value must convert back to the row's default,
        // so construction must not move any parameter.
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (p->getDefaultValue()), row.defaultValue);
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (p->getValue()), row.defaultValue);

        switch (row.kind)
        {
            case Kind::floating:
                EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (p), nullptr);
                // The step is compared only for float rows; bool and choice rows are checked by
                // class alone.
                EXPECT_FLOAT_EQ (range.interval, row.step);
                break;
            case Kind::boolean: EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (p), nullptr); break;
            case Kind::choice: EXPECT_NE (dynamic_cast<juce::AudioParameterChoice*> (p), nullptr); break;
        }
    }
}

TEST (EqParameters, ChoiceListsAndBypass)
{
    Harness h;
    auto* mode = dynamic_cast<juce::AudioParameterChoice*> (h.parameter ("correctionMode"));
    auto* source = dynamic_cast<juce::AudioParameterChoice*> (h.parameter ("sourceContext"));
    auto* goal = dynamic_cast<juce::AudioParameterChoice*> (h.parameter ("learnProfile"));
    ASSERT_TRUE (mode != nullptr && source != nullptr && goal != nullptr);

    EXPECT_EQ (mode->choices, (juce::StringArray { "Learn", "Follow" }));
    EXPECT_EQ (source->choices, (juce::StringArray { "General", "Auto", "Bass", "Guitar", "Drums", "Vocals", "Mix" }));

    // Entries backed by the goal table must equal each profile's name. The last two entries, Auto
    // and Legacy Source, are checked separately below.
    ASSERT_EQ (goal->choices.size(), 17);
    for (int g = 0; g < numEqLearnProfiles; ++g)
        EXPECT_EQ (goal->choices[g], juce::String::fromUTF8 (eqLearnProfiles[(size_t) g].profile.name));
    // The dash is U+2014 with a space on either side.
    EXPECT_EQ (goal->choices[1], juce::String (juce::CharPointer_UTF8 ("Vocal \xe2\x80\x94 Intimate")));
    EXPECT_EQ (goal->choices[15], juce::String (juce::CharPointer_UTF8 ("Auto \xe2\x80\x94 Detect Source")));
    EXPECT_EQ (goal->choices[16], "Legacy Source");

    // The bypass parameter the host sees must be the same object as the bypass parameter in the
    // list.
    EXPECT_EQ (h.processor->getBypassParameter(), h.parameter ("bypass"));
}

TEST (EqParameters, FixedPropertiesAndLayouts)
{
    PellixAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Solmere EQ");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_TRUE (processor.getProgramName (0).isEmpty());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);

    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    struct Case { juce::AudioChannelSet in, out; bool supported; };
    // Only matching mono-to-mono or stereo-to-stereo layouts are accepted; a mismatched or
    // surround layout is rejected.
    const Case cases[] {
        { mono, mono, true },
        { stereo, stereo, true },
        { mono, stereo, false },
        { stereo, mono, false },
        { juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1(), false },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.supported) << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

// Every value is read without prepare or processing, so each is the processor's state at
// construction.
TEST (EqParameters, NewProcessorReportsItsDefaults)
{
    PellixAudioProcessor processor;
    EXPECT_EQ (processor.getLearnProfileIndex(), 0);
    EXPECT_EQ (processor.getLearnProfileName (processor.getLearnProfileIndex()), "Natural Balance");
    EXPECT_EQ (processor.getSourceContext(), 0);
    EXPECT_EQ (processor.getSourceContextName (processor.getSourceContext()), "General");
    EXPECT_EQ (processor.getCorrectionMode(), 0);
    EXPECT_FALSE (processor.isCorrectEnabled());
    EXPECT_FALSE (processor.isCorrectionHeld());
    EXPECT_FLOAT_EQ (processor.getCompressorGlue(), 0.52f);
    EXPECT_FLOAT_EQ (processor.getCompressorSpeed(), 0.48f);
    EXPECT_FLOAT_EQ (processor.getCompressorMix(), 0.78f);
    EXPECT_FLOAT_EQ (processor.getLimiterDriveDb(), 2.6f);
    EXPECT_FLOAT_EQ (processor.getLimiterCeilingDb(), -1.0f);
    EXPECT_EQ (processor.getEffectiveSourceContext(), contextGeneral);
    EXPECT_FLOAT_EQ (processor.getSourceContextConfidence(), 1.0f);
    for (int ch = 0; ch < 2; ++ch)
    {
        // -100 dB is the level read before any audio has passed.
        EXPECT_EQ (processor.getInputPeakDb (ch), -100.0f);
        EXPECT_EQ (processor.getOutputPeakDb (ch), -100.0f);
    }
    for (int b = 0; b < numBands; ++b)
    {
        EXPECT_EQ (processor.getHeldAmount (b), 0.5f);
        EXPECT_FALSE (processor.isBandHeld (b));
        EXPECT_FALSE (processor.isBandManual (b));
        // Held amounts and analysis values start at the 0.5 midpoint, with no band held or manual.
        EXPECT_EQ (processor.getAnalysisDimensionValue (b), 0.5f);
    }
    EXPECT_EQ (processor.getLowCutNormalized(), 0.0f);
    EXPECT_EQ (processor.getHighCutNormalized(), 0.0f);
}
} // namespace solmere::eq::test
