/*
 * Tests that a ParameterInfo of each kind (number, switch, choice) becomes the matching JUCE
 * parameter on a stub processor through addParameter. They also check that saveParameter writes
 * the value into a ValueTree attribute named by the id, and that restoreParameter reads it back
 * from an XmlElement attribute. Both accept a null parameter: save then writes the default, and
 * restore then changes nothing. The shared Fixture creates the three parameters in a fixed order,
 * so each test indexes created[] alongside ceiling, safety and quality.
 */
#include "StubProcessor.h"
#include "core/HostParameterTable.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using solmere::ParameterInfo;

// One of each kind, with defaults away from the ranges' ends so a fallback cannot pass by accident.
juce::StringArray threeChoices() { return { "Low", "Mid", "High" }; }
// Range -6 to -0.1 in steps of 0.1 with default -1.5; the first test expects this number parameter
// to report version hint 1.
constexpr ParameterInfo ceiling = solmere::numberParameter ("ceiling", "Ceiling", -6.0, -0.1, 0.1, -1.5);
constexpr ParameterInfo safety = solmere::switchParameter ("safety", "Safety", true);
// The test below reads 1 as the default index and 2 as the version hint of this choice.
constexpr ParameterInfo quality = solmere::choiceParameter ("quality", "Quality", threeChoices, 1, 2);

struct Fixture
{
    Fixture()
    {
        // This order makes created[0] the ceiling, [1] the switch and [2] the choice, which every
        // test relies on.
        for (const auto* info : { &ceiling, &safety, &quality })
            created.push_back (solmere::addParameter (processor, *info));
    }

    solmere::test::StubProcessor processor;
    std::vector<juce::RangedAudioParameter*> created;
};
} // namespace

TEST (HostParameterTable, EachKindBecomesItsFrameworkParameterWithRangeDefaultAndVersionHint)
{
    Fixture f;
    ASSERT_EQ (f.processor.getParameters().size(), 3);

    auto* number = dynamic_cast<juce::AudioParameterFloat*> (f.created[0]);
    ASSERT_NE (number, nullptr);
    EXPECT_EQ (number->getParameterID(), "ceiling");
    EXPECT_EQ (number->getName (100), "Ceiling");
    EXPECT_FLOAT_EQ (number->range.start, -6.0f);
    EXPECT_FLOAT_EQ (number->range.end, -0.1f);
    EXPECT_FLOAT_EQ (number->range.interval, 0.1f);
    EXPECT_FLOAT_EQ (number->get(), -1.5f);
    EXPECT_EQ (number->getVersionHint(), 1);

    auto* toggle = dynamic_cast<juce::AudioParameterBool*> (f.created[1]);
    ASSERT_NE (toggle, nullptr);
    EXPECT_TRUE (toggle->get());

    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (f.created[2]);
    ASSERT_NE (choice, nullptr);
    EXPECT_EQ (choice->choices, threeChoices());
    EXPECT_EQ (choice->getIndex(), 1);
    EXPECT_EQ (choice->getVersionHint(), 2);
}

// The saved block's bytes depend on each attribute's type, so a number must stay a double, a
// switch a bool and a choice an int; a missing parameter writes its default.
TEST (HostParameterTable, SaveWritesEachKindWithItsOwnTypeAndAMissingParameterAsItsDefault)
{
    Fixture f;
    // setValueNotifyingHost takes a normalised value, so -3 dB is first mapped onto 0..1, about
    // 0.508 of the -6..-0.1 range.
    f.created[0]->setValueNotifyingHost (f.created[0]->convertTo0to1 (-3.0f));
    f.created[1]->setValueNotifyingHost (0.0f);
    // Three choices give an index range of 0..2, so index 2 maps to 1.0.
    f.created[2]->setValueNotifyingHost (f.created[2]->convertTo0to1 (2.0f));

    juce::ValueTree saved ("S"), defaults ("S");
    const ParameterInfo* infos[] { &ceiling, &safety, &quality };
    for (size_t i = 0; i < 3; ++i)
    {
        solmere::saveParameter (saved, infos[i]->id, *infos[i], f.created[i]);
        // With a null parameter saveParameter writes the info's default, which the defaults tree
        // checks below.
        solmere::saveParameter (defaults, infos[i]->id, *infos[i], nullptr);
    }

    EXPECT_TRUE (saved["ceiling"].isDouble());
    // The parameter holds a float, so the saved double is -3 as a float widened, not the exact
    // double.
    EXPECT_DOUBLE_EQ ((double) saved["ceiling"], (double) -3.0f);
    EXPECT_TRUE (saved["safety"].isBool());
    EXPECT_FALSE ((bool) saved["safety"]);
    EXPECT_TRUE (saved["quality"].isInt());
    EXPECT_EQ ((int) saved["quality"], 2);

    EXPECT_DOUBLE_EQ ((double) defaults["ceiling"], (double) -1.5f);
    EXPECT_TRUE ((bool) defaults["safety"]);
    EXPECT_EQ ((int) defaults["quality"], 1);
}

TEST (HostParameterTable, RestoreTakesTheDefaultForAMissingOrUnreadableValueAndKeepsToTheRange)
{
    struct Case
    {
        const char* name;
        const char* ceilingText; // null: attribute missing
        const char* safetyText;
        const char* qualityText;
        float ceilingDb;
        bool safetyOn;
        int qualityIndex;
    };
    // A missing or "nan" value takes the default, and numbers past either end clamp: "4" gives
    // -0.1 dB and "9" index 2, while "-40" gives -6 dB and "-3" index 0.
    const Case cases[] {
        { "missing", nullptr, nullptr, nullptr, -1.5f, true, 1 },
        { "in range", "-2.5", "0", "2", -2.5f, false, 2 },
        { "not finite", "nan", "1", "0", -1.5f, true, 0 },
        { "beyond the ends", "4", "1", "9", -0.1f, true, 2 },
        { "below the ends", "-40", "0", "-3", -6.0f, false, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Fixture f;
        // Start every parameter away from the expected value, so a restore that does nothing fails.
        f.created[0]->setValueNotifyingHost (f.created[0]->convertTo0to1 (-5.0f));
        f.created[1]->setValueNotifyingHost (c.safetyOn ? 0.0f : 1.0f);
        // convertTo0to1 of 0 or 1 selects index 0 or 1, so the choice starts at 0 when 1 is
        // expected and at 1 otherwise, never at the expected index.
        f.created[2]->setValueNotifyingHost (f.created[2]->convertTo0to1 (c.qualityIndex == 1 ? 0.0f : 1.0f));

        juce::XmlElement xml ("S");
        if (c.ceilingText != nullptr)
            xml.setAttribute ("ceiling", c.ceilingText);
        if (c.safetyText != nullptr)
            xml.setAttribute ("safety", c.safetyText);
        if (c.qualityText != nullptr)
            xml.setAttribute ("quality", c.qualityText);

        solmere::restoreParameter (xml, "ceiling", ceiling, f.created[0]);
        solmere::restoreParameter (xml, "safety", safety, f.created[1]);
        solmere::restoreParameter (xml, "quality", quality, f.created[2]);

        EXPECT_NEAR (static_cast<juce::AudioParameterFloat*> (f.created[0])->get(), c.ceilingDb, 1.0e-5f);
        EXPECT_EQ (static_cast<juce::AudioParameterBool*> (f.created[1])->get(), c.safetyOn);
        EXPECT_EQ (static_cast<juce::AudioParameterChoice*> (f.created[2])->getIndex(), c.qualityIndex);
    }
}

TEST (HostParameterTable, RestoreSkipsAMissingParameter)
{
    juce::XmlElement xml ("S");
    xml.setAttribute ("ceiling", -2.0);
    for (const auto* info : { &ceiling, &safety, &quality })
        solmere::restoreParameter (xml, info->id, *info, nullptr); // must not crash
    // Reaching this line is the check: with no parameter, restore has nothing to write to.
    SUCCEED();
}
