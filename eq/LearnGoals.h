#pragma once

#include "core/Profiles.h"

#include <array>
#include <string_view>

namespace solmere::eq
{
/** Source contexts in the order of the "sourceContext" choices. Auto is never looked up as a
    profile: it stands for whatever source estimation has detected. */
enum SourceContext : int
{
    contextGeneral = 0,
    contextAuto = 1,
    contextBass = 2,
    contextGuitar = 3,
    contextDrums = 4,
    contextVocals = 5,
    contextMix = 6,
    numSourceContexts = 7
};

/** A learn goal: an intention for one kind of source, with its own tonal profile and the
    frequencies and edge limits the automatic correction aims at. Texts are UTF-8. */
struct LearnProfile
{
    const char* id;              // stable identifier kept in saved states
    const char* description;     // one sentence for the editor
    SourceContext sourceFamily;  // the broad source the goal is written for
    TonalProfile profile;        // its name is the goal's display name
    BandValues cutFrequencyNorm;   // where a band that must come down is cut
    BandValues boostFrequencyNorm; // where a band that must come up is raised
    float lowCutSubShareThreshold; // smoothed share below 30 Hz above which the low cut rises
    float lowCutMaxNorm;
    float highCutMaxNorm;
};

inline constexpr int numEqLearnProfiles = 15;
/** The two learn-goal choices after the table's rows. */
inline constexpr int autoSourceGoal = 15;
inline constexpr int legacySourceGoal = 16;
inline constexpr int numLearnGoals = 17;

/** The fifteen learn goals, in "learnProfile" choice order. */
extern const std::array<LearnProfile, numEqLearnProfiles> eqLearnProfiles;

/** Display names of the two extra goals (UTF-8). */
extern const char* const autoSourceGoalName;   // "Auto — Detect Source"
extern const char* const legacySourceGoalName; // "Legacy Source"

/** The row a goal index reads wherever a row is needed: 0..14 themselves, anything else row 0. */
const LearnProfile& learnGoalRow (int goal) noexcept;

/** Exact, case-sensitive: a row's id gives its index, "auto-source" 15, anything else 16. */
int eqLearnProfileIndexForId (std::string_view id) noexcept;

/** The saved-state identifier of a goal: the row's id, "auto-source" for 15, "legacy-source" for 16
    (row 0's id for any other index). */
const char* eqLearnProfileId (int goal) noexcept;

/** Limits any context to 0..6. */
constexpr int clampSourceContext (int context) noexcept
{
    return context < 0 ? 0 : (context >= numSourceContexts ? numSourceContexts - 1 : context);
}

/** "General", "Auto", "Bass", "Guitar", "Drums", "Vocals" or "Mix", the index clamped first. */
const char* sourceContextName (int context) noexcept;

/** The source profile of a concrete context: Bass..Mix their own rows, anything else "General". */
const TonalProfile& sourceContextProfile (int context) noexcept;

//============================================================================== goal resolution
/** The context a goal selects: 15 Auto, 16 the "sourceContext" choice, otherwise the row's family. */
int selectedSourceContext (int goal, int sourceContextChoice) noexcept;

/** The selected context with Auto replaced by the detected one. */
int effectiveSourceContext (int goal, int sourceContextChoice, int detectedContext) noexcept;

/** The profile learning and balance analysis use: a table goal's own, otherwise its effective context's. */
const TonalProfile& learningSourceProfile (int goal, int sourceContextChoice, int detectedContext) noexcept;
} // namespace solmere::eq
