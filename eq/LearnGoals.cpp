/*
 * Holds the learn goals and the lookups that connect goal indices, saved id strings, source
 * context names and tonal profiles. Each goal row carries an id, a description, a source family,
 * its own tonal profile and per-band cut and boost frequency aims, with the cut aims shared
 * through cutNorms. Auto and Legacy are goals outside the table and are resolved through the
 * source context: Auto defers to the detected context, and Legacy to the Source parameter.
 * selectedSourceContext, effectiveSourceContext and learningSourceProfile form the chain the
 * processor reads to pick the profile that drives correction.
 */
#include "eq/LearnGoals.h"

namespace solmere::eq
{
namespace
{
// Every goal cuts at the same places; only where it boosts differs.
constexpr BandValues cutNorms { 0.28f, 0.36f, 0.58f, 0.7f, 0.76f, 0.42f, 0.64f };
} // namespace

// Columns in band order: weight, body, clarity, presence, air, punch, definition.
const std::array<LearnProfile, numEqLearnProfiles> eqLearnProfiles { {
    { "natural-balance",
      "Gentle, evidence-led balance that preserves the source's character.",
      contextGeneral,
      { "Natural Balance",
        { 0.39f, 0.18f, 0.11f, 0.055f, 0.025f, 0.16f, 0.08f },
        { 0.58f, 0.55f, 0.48f, 0.42f, 0.36f, 0.58f, 0.46f },
        { 2.8f, 2.4f, 2.0f, 1.7f, 1.3f, 2.5f, 2.0f },
        { 0.08f, -0.02f, 0.04f, -0.04f, -0.07f, 0.02f, 0.05f } },
      cutNorms,
      { 0.58f, 0.56f, 0.52f, 0.5f, 0.48f, 0.54f, 0.5f },
      0.018f, 0.48f, 0.46f },
    { "vocal-intimate",
      "Warm vocal body with restrained upper mids.",
      contextVocals,
      { "Vocal — Intimate",
        { 0.0534603f, 0.320762f, 0.230851f, 0.0979782f, 0.0255152f, 0.0855365f, 0.185896f },
        { 0.2375f, 0.494f, 0.494f, 0.4275f, 0.266f, 0.3325f, 0.532f },
        { 0.9f, 1.8f, 1.89f, 1.53f, 0.9f, 1.26f, 1.98f },
        { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
      cutNorms,
      { 0.58f, 0.56f, 0.52f, 0.46f, 0.44f, 0.54f, 0.46f },
      0.018f, 0.48f, 0.46f },
    { "vocal-forward",
      "Favor intelligibility and existing note detail without thinning the voice.",
      contextVocals,
      { "Vocal — Forward",
        { 0.0381043f, 0.15718f, 0.261967f, 0.180043f, 0.0300071f, 0.0647773f, 0.267921f },
        { 0.25f, 0.52f, 0.52f, 0.45f, 0.28f, 0.35f, 0.56f },
        { 0.95f, 1.9f, 1.995f, 1.615f, 0.95f, 1.33f, 2.09f },
        { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
      cutNorms,
      { 0.58f, 0.56f, 0.52f, 0.54f, 0.52f, 0.54f, 0.54f },
      0.018f, 0.48f, 0.46f },
    { "vocal-airy",
      "Subtle upper-frequency openness with small boost limits; not a de-esser.",
      contextVocals,
      { "Vocal — Airy",
        { 0.0417403f, 0.194461f, 0.240621f, 0.148497f, 0.0687488f, 0.062856f, 0.243076f },
        { 0.225f, 0.468f, 0.468f, 0.405f, 0.252f, 0.315f, 0.504f },
        { 0.85f, 1.7f, 1.785f, 1.445f, 0.85f, 1.19f, 1.87f },
        { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
      cutNorms,
      { 0.58f, 0.56f, 0.52f, 0.57f, 0.55f, 0.54f, 0.57f },
      0.018f, 0.48f, 0.3f },
    { "vocal-blend",
      "A softer presence balance for a supporting vocal role; no automatic unmasking.",
      contextVocals,
      { "Vocal — Blend",
        { 0.0464516f, 0.295226f, 0.258065f, 0.101161f, 0.0270968f, 0.0908387f, 0.181161f },
        { 0.225f, 0.468f, 0.468f, 0.405f, 0.252f, 0.315f, 0.504f },
        { 0.85f, 1.7f, 1.785f, 1.445f, 0.85f, 1.19f, 1.87f },
        { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
      cutNorms,
      { 0.58f, 0.56f, 0.52f, 0.46f, 0.44f, 0.54f, 0.46f },
      0.018f, 0.48f, 0.46f },
    { "guitar-warm",
      "Rounded guitar body with smoother upper frequencies.",
      contextGuitar,
      { "Guitar — Warm",
        { 0.0863084f, 0.291291f, 0.215771f, 0.0800314f, 0.0191251f, 0.146626f, 0.160847f },
        { 0.285f, 0.532f, 0.513f, 0.437f, 0.266f, 0.475f, 0.532f },
        { 1.08f, 2.07f, 1.98f, 1.62f, 0.9f, 1.71f, 1.98f },
        { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
      cutNorms,
      { 0.58f, 0.56f, 0.52f, 0.45f, 0.43f, 0.54f, 0.45f },
      0.018f, 0.48f, 0.46f },
    { "guitar-defined",
      "Favor existing picking detail and note separation with bounded presence moves.",
      contextGuitar,
      { "Guitar — Defined",
        { 0.0614086f, 0.168874f, 0.249088f, 0.135866f, 0.0230282f, 0.112263f, 0.249472f },
        { 0.3f, 0.56f, 0.54f, 0.46f, 0.28f, 0.5f, 0.56f },
        { 1.14f, 2.185f, 2.09f, 1.71f, 0.95f, 1.805f, 2.09f },
        { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
      cutNorms,
      { 0.58f, 0.56f, 0.52f, 0.55f, 0.53f, 0.54f, 0.55f },
      0.018f, 0.48f, 0.46f },
    { "guitar-tight-rhythm",
      "Reduce low-mid congestion while retaining useful rhythm-guitar weight.",
      contextGuitar,
      { "Guitar — Tight Rhythm",
        { 0.0520781f, 0.149825f, 0.25338f, 0.144216f, 0.0165248f, 0.127591f, 0.256385f },
        { 0.3f, 0.56f, 0.54f, 0.46f, 0.28f, 0.5f, 0.56f },
        { 1.14f, 2.185f, 2.09f, 1.71f, 0.95f, 1.805f, 2.09f },
        { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
      cutNorms,
      { 0.58f, 0.56f, 0.52f, 0.52f, 0.5f, 0.54f, 0.52f },
      0.018f, 0.48f, 0.46f },
    { "acoustic-open",
      "Keep woody body while gently revealing string detail.",
      contextGuitar,
      { "Acoustic — Open",
        { 0.0639936f, 0.208979f, 0.237576f, 0.125987f, 0.049495f, 0.10399f, 0.209979f },
        { 0.27f, 0.504f, 0.486f, 0.414f, 0.252f, 0.45f, 0.504f },
        { 1.02f, 1.955f, 1.87f, 1.53f, 0.85f, 1.615f, 1.87f },
        { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
      cutNorms,
      { 0.58f, 0.56f, 0.52f, 0.56f, 0.54f, 0.54f, 0.56f },
      0.018f, 0.38f, 0.3f },
    { "bass-round",
      "Protect bass fundamentals and favor fullness over upper-mid emphasis.",
      contextBass,
      { "Bass — Round",
        { 0.590821f, 0.113491f, 0.0300417f, 0.00556328f, 0.00278164f, 0.236439f, 0.0208623f },
        { 0.468f, 0.432f, 0.288f, 0.198f, 0.144f, 0.495f, 0.252f },
        { 2.0f, 1.76f, 1.2f, 0.8f, 0.56f, 2.0f, 0.96f },
        { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
      cutNorms,
      { 0.58f, 0.56f, 0.52f, 0.46f, 0.44f, 0.54f, 0.46f },
      0.04f, 0.3f, 0.46f },
    { "bass-defined",
      "Reveal existing bass-note harmonics while preserving the fundamental; no added harmonics.",
      contextBass,
      { "Bass — Defined",
        { 0.47501f, 0.139144f, 0.0764694f, 0.0109956f, 0.0039984f, 0.244902f, 0.0494802f },
        { 0.494f, 0.456f, 0.304f, 0.209f, 0.152f, 0.5225f, 0.266f },
        { 2.125f, 1.87f, 1.275f, 0.85f, 0.595f, 2.125f, 1.02f },
        { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
      cutNorms,
      { 0.58f, 0.56f, 0.52f, 0.55f, 0.53f, 0.54f, 0.55f },
      0.04f, 0.32f, 0.46f },
    { "drums-punch",
      "Favor weight and attack-related frequency regions; EQ only, not transient shaping.",
      contextDrums,
      { "Drums — Punch",
        { 0.333176f, 0.0851869f, 0.0851869f, 0.0937056f, 0.0482726f, 0.248462f, 0.10601f },
        { 0.5f, 0.48f, 0.4f, 0.35f, 0.3f, 0.54f, 0.4f },
        { 1.995f, 1.9f, 1.615f, 1.425f, 1.045f, 2.09f, 1.52f },
        { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
      cutNorms,
      { 0.58f, 0.56f, 0.52f, 0.54f, 0.52f, 0.54f, 0.54f },
      0.018f, 0.38f, 0.46f },
    { "drums-natural",
      "Gentler kit correction that preserves body and the cymbal balance.",
      contextDrums,
      { "Drums — Natural",
        { 0.319425f, 0.124576f, 0.0998203f, 0.0862448f, 0.0562987f, 0.213815f, 0.0998203f },
        { 0.4f, 0.384f, 0.32f, 0.28f, 0.24f, 0.432f, 0.32f },
        { 1.47f, 1.4f, 1.19f, 1.05f, 0.77f, 1.54f, 1.12f },
        { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
      cutNorms,
      { 0.58f, 0.56f, 0.52f, 0.5f, 0.48f, 0.54f, 0.5f },
      0.018f, 0.35f, 0.3f },
    { "keys-clear",
      "A broad keys envelope that favors midrange clarity while retaining body.",
      contextGeneral,
      { "Keys — Clear",
        { 0.17072f, 0.236381f, 0.197957f, 0.0856031f, 0.0291829f, 0.124514f, 0.155642f },
        { 0.493f, 0.4675f, 0.408f, 0.357f, 0.306f, 0.493f, 0.391f },
        { 2.1f, 1.8f, 1.5f, 1.275f, 0.975f, 1.875f, 1.5f },
        { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
      cutNorms,
      { 0.58f, 0.56f, 0.52f, 0.53f, 0.51f, 0.54f, 0.53f },
      0.018f, 0.38f, 0.35f },
    { "synth-smooth",
      "Retain a broad synth foundation with less upper-mid abrasion.",
      contextGeneral,
      { "Synth — Smooth",
        { 0.335526f, 0.227733f, 0.128036f, 0.0389676f, 0.0227733f, 0.178138f, 0.0688259f },
        { 0.493f, 0.4675f, 0.408f, 0.357f, 0.306f, 0.493f, 0.391f },
        { 2.1f, 1.8f, 1.5f, 1.275f, 0.975f, 1.875f, 1.5f },
        { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
      cutNorms,
      { 0.58f, 0.56f, 0.52f, 0.45f, 0.43f, 0.54f, 0.45f },
      0.018f, 0.32f, 0.38f },
} };

// These are the display names of the two goals outside the table; learnGoalChoices lists them
// after the rows.
const char* const autoSourceGoalName = "Auto — Detect Source";
const char* const legacySourceGoalName = "Legacy Source";

const LearnProfile& learnGoalRow (int goal) noexcept
{
    // Any index outside the table, such as -1, falls back to row 0 (natural-balance), so callers
    // always get a valid row.
    return eqLearnProfiles[(size_t) (goal >= 0 && goal < numEqLearnProfiles ? goal : 0)];
}

int eqLearnProfileIndexForId (std::string_view id) noexcept
{
    // Ids are compared by text as string views, not by pointer, in a linear scan. The first match
    // wins, so "vocal-forward" gives 2.
    for (int g = 0; g < numEqLearnProfiles; ++g)
        if (id == eqLearnProfiles[(size_t) g].id)
            return g;
    // An id that matches no row and is not "auto-source" resolves to Legacy. A state whose goal id
    // is unknown therefore keeps its saved source context instead of taking a goal's family.
    return id == "auto-source" ? autoSourceGoal : legacySourceGoal;
}

const char* eqLearnProfileId (int goal) noexcept
{
    // The special goals are checked before learnGoalRow, which would turn an index outside the
    // table into row 0's id.
    if (goal == autoSourceGoal)
        return "auto-source";
    if (goal == legacySourceGoal)
        return "legacy-source";
    // For rows this inverts eqLearnProfileIndexForId: 2 gives "vocal-forward", which maps back to
    // 2. An index outside the table that is neither special goal comes back as "natural-balance",
    // which maps to 0.
    return learnGoalRow (goal).id;
}

const char* sourceContextName (int context) noexcept
{
    // The names are in SourceContext order, and the index passes through clampSourceContext before
    // the array is read.
    static constexpr const char* names[numSourceContexts] { "General", "Auto", "Bass", "Guitar", "Drums", "Vocals", "Mix" };
    return names[clampSourceContext (context)];
}

// General, Auto and any value outside Bass..Mix all get row 0 (General). For example, contextDrums
// (4) reads row 3.
const TonalProfile& sourceContextProfile (int context) noexcept
{
    // eqProfiles holds General, Bass, Guitar, Drums, Vocals, Mix: contexts 2..6 are rows 1..5.
    return eqProfiles[(size_t) (context >= contextBass && context <= contextMix ? context - 1 : 0)];
}

int selectedSourceContext (int goal, int sourceContextChoice) noexcept
{
    // Auto's selection is always contextAuto, whatever the Source parameter holds.
    if (goal == autoSourceGoal)
        return contextAuto;
    // Legacy is the only goal that passes the Source parameter through, so its choice may itself
    // be Auto.
    if (goal == legacySourceGoal)
        return sourceContextChoice;
    // A table goal sets its own source family: guitar-warm selects contextGuitar whatever Source
    // says.
    return learnGoalRow (goal).sourceFamily;
}

int effectiveSourceContext (int goal, int sourceContextChoice, int detectedContext) noexcept
{
    const int selected = selectedSourceContext (goal, sourceContextChoice);
    // Only an Auto selection is replaced by the detected context, which includes Legacy with
    // Source set to Auto.
    return selected == contextAuto ? detectedContext : selected;
}

const TonalProfile& learningSourceProfile (int goal, int sourceContextChoice, int detectedContext) noexcept
{
    // A table goal uses its own profile and ignores both contexts.
    if (goal >= 0 && goal < numEqLearnProfiles)
        return eqLearnProfiles[(size_t) goal].profile;
    // Auto and Legacy fall back to the context's table profile. Legacy with Source set to Bass
    // reads the Bass row, and Auto with a detected Drums context reads the Drums row.
    return sourceContextProfile (effectiveSourceContext (goal, sourceContextChoice, detectedContext));
}
} // namespace solmere::eq
