/*
 * Tests that SourceTimeline keeps the readings recorded over a render, and that findLearnGoal
 * matches goal names. Each record call takes a time in seconds, a source context and a confidence.
 * From these the timeline gives the context changes, the first decision, the final reading and a
 * per-second list. The last test looks goals up by display name or id and checks the index
 * returned for each.
 */
#include "tools/render/eq/EqOptions.h"
#include "tools/render/eq/SourceTimeline.h"

#include "eq/LearnGoals.h"

#include <gtest/gtest.h>

using namespace solmere::render;

TEST (SourceTimeline, KeepsChangesTheFirstDecisionAndOneReadingPerSecond)
{
    // Nine readings every 0.4 s, where context 0 is General and 2 is Bass. Reading 5, at 2.0 s, is
    // the first Bass one, and reading 8, at 3.2 s, returns to General.
    SourceTimeline timeline;
    // Blocks of 0.4 s: General, then Bass from 2.0 s, back to General at 3.2 s.
    const std::pair<int, float> readings[] { { 0, 0.0f }, { 0, 0.0f }, { 0, 0.3f }, { 0, 0.5f }, { 2, 0.7f },
                                             { 2, 0.8f }, { 2, 0.6f }, { 0, 0.2f }, { 0, 0.1f } };
    double seconds = 0.0;
    // seconds is raised before each record call, so the readings fall at 0.4, 0.8, … 3.6 s.
    for (const auto& [context, confidence] : readings)
        timeline.record (seconds += 0.4, context, confidence);

    // The General context at the start is not counted as a change, so only the moves to Bass and
    // back appear.
    ASSERT_EQ (timeline.getChanges().size(), 2u);
    EXPECT_NEAR (timeline.getChanges()[0].seconds, 2.0, 1.0e-9);
    EXPECT_EQ (timeline.getChanges()[0].context, solmere::eq::contextBass);
    EXPECT_EQ (timeline.getChanges()[1].context, solmere::eq::contextGeneral);
    ASSERT_TRUE (timeline.getFirstDecision().has_value());
    EXPECT_NEAR (timeline.getFirstDecision()->seconds, 2.0, 1.0e-9);
    EXPECT_EQ (timeline.getFinal().context, solmere::eq::contextGeneral);
    EXPECT_FLOAT_EQ (timeline.getFinal().confidence, 0.1f);

    // The first reading at or after 0, 1, 2 and 3 s.
    ASSERT_EQ (timeline.getPerSecond().size(), 4u);
    // Each entry is the first reading at or after a whole second: 0.4 for 0 s, 1.2 for 1 s, 2.0
    // for 2 s and 3.2 for 3 s. The last reading at 3.6 s reaches no fourth second, so there are
    // four entries.
    const double expected[] { 0.4, 1.2, 2.0, 3.2 };
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR (timeline.getPerSecond()[i].seconds, expected[i], 1.0e-9);
}

// The reading at 2.5 s is the first at or after 0, 1 and 2 s, yet it appears once, and 5.0 s gives
// the second entry.
TEST (SourceTimeline, BlocksLongerThanASecondGiveOneReadingEach)
{
    SourceTimeline timeline;
    timeline.record (2.5, 0, 0.0f);
    timeline.record (5.0, 0, 0.0f);
    EXPECT_EQ (timeline.getPerSecond().size(), 2u);
    EXPECT_FALSE (timeline.getFirstDecision().has_value()); // General throughout
    EXPECT_TRUE (timeline.getChanges().empty());
}

// Goals match by display name or id in any letter case, with surrounding spaces ignored.
// Look-alikes, partial names, empty text and a bare index give no goal, shown here as -1.
TEST (LearnGoalNames, DisplayNamesAndIdsInAnyCase)
{
    struct Case
    {
        const char* text; // UTF-8
        int goal;         // -1: not a goal
    };
    const Case cases[] {
        { "Vocal \xe2\x80\x94 Airy", 3 }, { "vocal \xe2\x80\x94 airy", 3 }, { "VOCAL-AIRY", 3 }, { " bass-round ", 9 },
        { "Natural Balance", 0 }, { "synth-smooth", 14 }, { "Auto \xe2\x80\x94 Detect Source", 15 }, { "auto-source", 15 },
        { "legacy source", 16 }, { "Legacy-Source", 16 },
        { "Vocal - Airy", -1 }, { "vocal", -1 }, { "", -1 }, { "3", -1 },
    };
    for (const auto& c : cases)
    {
        const auto goal = findLearnGoal (juce::String::fromUTF8 (c.text));
        EXPECT_EQ (goal.value_or (-1), c.goal) << c.text;
    }
}
