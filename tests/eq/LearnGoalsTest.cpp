/*
 * Checks the table of learn goals and how the processor maps a goal and a source context to the
 * profile it learns with. The table tests compare rows with one another and with the
 * source-context rows. The identifier tests check lookup by string in both directions. The
 * processor tests set the learnProfile and sourceContext parameters the way a host does. They then
 * read back the selected and effective contexts, the confidence, the names and descriptions. They
 * also cover the editor commands, whose values are clamped and which release Hold or mark edits as
 * manual.
 */
#include "ProcessorHarness.h"

#include "eq/LearnGoals.h"

namespace solmere::eq::test
{
TEST (EqLearnGoals, TableRowsAreConsistent)
{
    // The table holds 15 goal rows, indices 0 to 14. Auto (15) and the legacy source goal (16) are
    // not rows in it.
    ASSERT_EQ (eqLearnProfiles.size(), 15u);
    // Every goal row must carry this same cut-frequency row, so the check is one exact comparison
    // per goal.
    const BandValues cut { 0.28f, 0.36f, 0.58f, 0.7f, 0.76f, 0.42f, 0.64f };
    for (const auto& goal : eqLearnProfiles)
    {
        SCOPED_TRACE (goal.id);
        float sum = 0.0f;
        // The shares of each profile must sum to 1 within 1e-5.
        for (float s : goal.profile.shares)
            sum += s;
        EXPECT_NEAR (sum, 1.0f, 1.0e-5f);
        EXPECT_EQ (goal.cutFrequencyNorm, cut);
        // Only natural-balance may carry a nonzero bias; every other goal must have all bias
        // values equal to zero.
        if (std::string_view (goal.id) != "natural-balance")
        {
            for (float bias : goal.profile.biasDb)
                EXPECT_EQ (bias, 0.0f);
        }
    }

    // The natural-balance goal carries the numbers of the "General" source row.
    const auto& natural = eqLearnProfiles[0].profile;
    // Row 0 must match the General source row field by field, so changing either row means
    // changing the other.
    const auto& general = sourceContextProfile (contextGeneral);
    EXPECT_EQ (natural.shares, general.shares);
    EXPECT_EQ (natural.strength, general.strength);
    EXPECT_EQ (natural.maxCorrectionDb, general.maxCorrectionDb);
    EXPECT_EQ (natural.biasDb, general.biasDb);

    // Spot checks of the per-goal columns.
    EXPECT_EQ (std::string_view (eqLearnProfiles[7].id), "guitar-tight-rhythm");
    EXPECT_EQ (eqLearnProfiles[9].lowCutSubShareThreshold, 0.04f);
    EXPECT_EQ (eqLearnProfiles[9].lowCutMaxNorm, 0.3f);
    EXPECT_EQ (eqLearnProfiles[3].highCutMaxNorm, 0.3f);
    // This is an exact float comparison, so the table value must be written with these digits.
    EXPECT_EQ (eqLearnProfiles[14].profile.shares[weight], 0.335526f);
    EXPECT_EQ (eqLearnProfiles[12].boostFrequencyNorm[presence], 0.5f);
    EXPECT_EQ (eqLearnProfiles[13].sourceFamily, contextGeneral);
}

TEST (EqLearnGoals, IdentifiersMapToIndices)
{
    struct Case { const char* id; int index; };
    // The lookup is exact and case-sensitive. A capitalised name, an empty string or a trailing
    // space all give 16, the same index that legacy-source maps to.
    const Case cases[] {
        { "natural-balance", 0 }, { "vocal-airy", 3 }, { "Vocal-airy", 16 }, { "guitar-tight-rhythm", 7 },
        { "synth-smooth", 14 }, { "auto-source", 15 }, { "legacy-source", 16 }, { "", 16 }, { "bass-round ", 16 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (eqLearnProfileIndexForId (c.id), c.index) << '"' << c.id << '"';

    // Every goal index must survive the round trip from index to identifier and back.
    for (int g = 0; g < numLearnGoals; ++g)
        EXPECT_EQ (eqLearnProfileIndexForId (eqLearnProfileId (g)), g);
}

TEST (EqLearnGoals, SourceContextNamesAndProfiles)
{
    // The loop starts at -1, so names[i + 1] is the name expected for context i. Both -1 and 0
    // read General, and both 6 and 7 read Mix.
    const char* names[] { "General", "General", "Auto", "Bass", "Guitar", "Drums", "Vocals", "Mix", "Mix" };
    for (int i = -1; i <= 7; ++i)
        EXPECT_STREQ (sourceContextName (i), names[i + 1]);

    struct Case { int context; const char* profile; };
    const Case cases[] { { 0, "General" }, { 1, "General" }, { 2, "Bass" }, { 3, "Guitar" }, { 4, "Drums" },
                         { 5, "Vocals" }, { 6, "Mix" }, { 7, "General" }, { -3, "General" } };
    // Profiles fall back differently from names: Auto (1) uses the General profile, and so do the
    // out-of-range contexts 7 and -3, although context 7 is named Mix.
    for (const auto& c : cases)
        EXPECT_STREQ (sourceContextProfile (c.context).name, c.profile) << c.context;
}

TEST (EqLearnGoals, ProcessorResolvesGoalToContextAndProfile)
{
    struct Case
    {
        int goal;
        int sourceContext;
        int selected;
        int effective;     // before any detection: Auto reads as General
        float confidence;  // Auto reads the detected confidence, 0 before detection
        const char* profile;
    };
    // Goals 0 to 14 choose their own source family whatever the sourceContext parameter says; goal
    // 9 with source 4 still resolves to Bass. Goal 15 selects Auto. Goal 16 keeps the parameter's
    // context and learns with that context's source row.
    const Case cases[] {
        { 0, 0, contextGeneral, contextGeneral, 1.0f, "Natural Balance" },
        { 3, 0, contextVocals, contextVocals, 1.0f, "Vocal — Airy" },        // the goal's own profile
        { 9, 4, contextBass, contextBass, 1.0f, "Bass — Round" },
        { 13, 0, contextGeneral, contextGeneral, 1.0f, "Keys — Clear" },
        { 15, 2, contextAuto, contextGeneral, 0.0f, "General" },
        { 16, contextVocals, contextVocals, contextVocals, 1.0f, "Vocals" }, // the source row
        { 16, contextMix, contextMix, contextMix, 1.0f, "Mix" },
        { 16, contextAuto, contextAuto, contextGeneral, 0.0f, "General" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.goal) + " / " + juce::String (c.sourceContext));
        Harness h;
        // Both parameters are set before prepare. The sourceContext choice index is used directly
        // as the context constant.
        h.set ("learnProfile", (float) c.goal);
        h.set ("sourceContext", (float) c.sourceContext);
        h.prepare();
        auto& p = *h.processor;
        EXPECT_EQ (p.getLearnProfileIndex(), c.goal);
        EXPECT_EQ (p.getSelectedSourceContext(), c.selected);
        EXPECT_EQ (p.getEffectiveSourceContext(), c.effective);
        EXPECT_EQ (p.getSourceContextConfidence(), c.confidence);
        EXPECT_EQ (juce::String::fromUTF8 (p.getLearningSourceProfile().name), juce::String::fromUTF8 (c.profile));
    }
}

TEST (EqLearnGoals, NamesAndDescriptions)
{
    Harness h;
    auto& p = *h.processor;
    const auto dash = juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x94"));
    h.set ("sourceContext", (float) contextDrums);
    // The name for goal 16 follows the current sourceContext parameter. It is built from "Saved",
    // the dash and the context's name, including Auto.
    EXPECT_EQ (p.getLearnProfileName (16), "Saved " + dash + " Drums");
    h.set ("sourceContext", (float) contextAuto);
    EXPECT_EQ (p.getLearnProfileName (16), "Saved " + dash + " Auto");
    EXPECT_EQ (p.getLearnProfileName (15), "Auto " + dash + " Detect Source");
    EXPECT_EQ (p.getLearnProfileName (10), "Bass " + dash + " Defined");
    // Goal indices outside 0 to 16, on either side, fall back to the first goal's name. A source
    // index past the end reads Mix.
    EXPECT_EQ (p.getLearnProfileName (17), "Natural Balance");
    EXPECT_EQ (p.getLearnProfileName (-1), "Natural Balance");
    EXPECT_EQ (p.getSourceContextName (42), "Mix");

    // Each description is the goal's own first sentence followed by this shared tail. The leading
    // space joins the two parts.
    const juce::String tail = " Select a goal, then Learn from a representative passage. Hold and manual EQ decisions are preserved.";
    struct Case { int goal; juce::String first; };
    const Case cases[] {
        { 16, "Preserve this session's original source profile and source automation." },
        { 15, "Conservatively identify the broad source; Auto does not choose an artistic goal." },
        { 6, "Favor existing picking detail and note separation with bounded presence moves." },
    };
    for (const auto& c : cases)
    {
        h.set ("learnProfile", (float) c.goal);
        EXPECT_EQ (p.getLearnProfileDescription(), c.first + tail);
    }
}

TEST (EqLearnGoals, EditorCommandsClampAndNotify)
{
    Harness h;
    auto& p = *h.processor;

    // Context 9 clamps to Mix. An editor change of source also switches the goal to the legacy
    // source goal, so the chosen context takes effect.
    p.setSourceContextFromEditor (9);
    EXPECT_EQ (p.getSourceContext(), contextMix);
    EXPECT_EQ (p.getLearnProfileIndex(), legacySourceGoal);
    p.setSourceContextFromEditor (-2);
    EXPECT_EQ (p.getSourceContext(), contextGeneral);

    // Editor goal indices clamp to the range 0 to 16.
    p.setLearnProfileFromEditor (40);
    EXPECT_EQ (p.getLearnProfileIndex(), 16);
    p.setLearnProfileFromEditor (-3);
    EXPECT_EQ (p.getLearnProfileIndex(), 0);
    p.setLearnProfileFromEditor (11);
    EXPECT_EQ (p.getLearnProfileIndex(), 11);

    // Each case names a setter and getter pair as member pointers. The input is out of range or in
    // range, and the output is the clamped value. The limits match the parameter ranges: gain -18
    // to 12 dB, glue and speed 0 to 1, drive 0 to 6 dB, ceiling -6 to -0.1 dB.
    struct Case { void (PellixAudioProcessor::*setter) (float); float (PellixAudioProcessor::*getter)() const; float in, out; };
    const Case cases[] {
        { &PellixAudioProcessor::setOverallGainDbFromEditor, &PellixAudioProcessor::getOverallGainDb, 30.0f, 12.0f },
        { &PellixAudioProcessor::setOverallGainDbFromEditor, &PellixAudioProcessor::getOverallGainDb, -40.0f, -18.0f },
        { &PellixAudioProcessor::setOverallGainDbFromEditor, &PellixAudioProcessor::getOverallGainDb, -6.0f, -6.0f },
        { &PellixAudioProcessor::setCompressorGlueFromEditor, &PellixAudioProcessor::getCompressorGlue, 1.5f, 1.0f },
        { &PellixAudioProcessor::setCompressorSpeedFromEditor, &PellixAudioProcessor::getCompressorSpeed, -0.5f, 0.0f },
        { &PellixAudioProcessor::setCompressorMixFromEditor, &PellixAudioProcessor::getCompressorMix, 0.25f, 0.25f },
        { &PellixAudioProcessor::setLimiterDriveDbFromEditor, &PellixAudioProcessor::getLimiterDriveDb, 9.0f, 6.0f },
        { &PellixAudioProcessor::setLimiterCeilingDbFromEditor, &PellixAudioProcessor::getLimiterCeilingDb, 0.0f, -0.1f },
        { &PellixAudioProcessor::setLimiterCeilingDbFromEditor, &PellixAudioProcessor::getLimiterCeilingDb, -9.0f, -6.0f },
    };
    for (const auto& c : cases)
    {
        (p.*c.setter) (c.in);
        EXPECT_NEAR ((p.*c.getter)(), c.out, 1.0e-5f) << c.in;
    }

    p.setCorrectEnabledFromEditor (true);
    p.setCorrectionModeFromEditor (1);
    p.setCorrectionHoldFromEditor (true);
    EXPECT_TRUE (p.isCorrectEnabled());
    EXPECT_EQ (p.getCorrectionMode(), 1);
    EXPECT_TRUE (p.isCorrectionHeld());
    // Mode 0 is the first choice, Learn.
    p.setCorrectionModeFromEditor (0); // Learn releases Hold
    EXPECT_FALSE (p.isCorrectionHeld());
    p.setCorrectionModeFromEditor (1);
    p.setCorrectionHoldFromEditor (true);
    p.setCorrectEnabledFromEditor (false); // turning the correction off releases Hold too
    EXPECT_FALSE (p.isCorrectEnabled());
    EXPECT_FALSE (p.isCorrectionHeld());
}

TEST (EqLearnGoals, EqEditsBecomeManualThroughTheSharedBookkeeping)
{
    Harness h;
    auto& p = *h.processor;

    // Band 2 is the clarity band. One editor amount change must mark it held and manual, write the
    // host parameter, and set the applied amount, all to the same 0.8.
    p.setDimensionAmountFromEditor (2, 0.8f);
    EXPECT_TRUE (p.isBandHeld (2));
    EXPECT_TRUE (p.isBandManual (2));
    EXPECT_FLOAT_EQ (p.getHeldAmount (2), 0.8f);
    EXPECT_FLOAT_EQ (h.parameter ("clarityAmount")->getValue(), 0.8f);
    EXPECT_FLOAT_EQ (p.getAppliedBandAmount (2), 0.8f);

    // A frequency edit sets only the manual flag directly. The held flag follows from the
    // parameter change the edit causes.
    p.setDimensionFrequencyFromEditor (4, 0.9f);
    EXPECT_TRUE (p.isBandManual (4));
    EXPECT_TRUE (p.isBandHeld (4)); // through the bridge's report of the parameter change
    EXPECT_FLOAT_EQ (p.getDimensionFrequencyNorm (4), 0.9f);
    // A band that was never edited keeps the default frequency of 0.5.
    EXPECT_EQ (p.getDimensionFrequencyNorm (7), 0.5f);

    // 1.4 is clamped to 1, and any editor cut change marks the cut as manual.
    p.setLowCutNormalizedFromEditor (1.4f);
    EXPECT_TRUE (p.isLowCutManual());
    EXPECT_FLOAT_EQ (p.getLowCutNormalized(), 1.0f);
    EXPECT_GT (p.getLowCutHz(), 0.0f);
    p.setLowCutNormalizedFromEditor (0.01f);
    EXPECT_EQ (p.getLowCutHz(), 0.0f); // at or below 0.015 the cut is off

    // A host moving a cut takes it as manual too.
    h.set ("highCut", 0.4f);
    EXPECT_TRUE (p.isHighCutManual());

    // Index 7 here clears the low-cut manual flag, just as the band indices address bands.
    p.allowEqAutomaticAdjustmentFromEditor (7);
    EXPECT_FALSE (p.isLowCutManual());
    // Clearing overrides resets every manual flag, band and cut alike, but keeps held amounts.
    p.clearManualOverrides();
    for (int b = 0; b < numBands; ++b)
        EXPECT_FALSE (p.isBandManual (b));
    EXPECT_FALSE (p.isHighCutManual());
    EXPECT_TRUE (p.isBandHeld (2)); // held values stay
}
} // namespace solmere::eq::test
