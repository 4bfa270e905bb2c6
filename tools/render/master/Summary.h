#pragma once

#include "tools/render/LevelSummary.h"
#include "tools/render/master/RenderOptions.h"

#include <vector>

namespace solmere::render
{
class DeliverySearch;
class InputSource;
struct PassageRange;
struct PassRecord;

/** How a --integrated request went. */
struct DeliveryOutcome
{
    bool requested = false;
    double requestedLufs = 0.0;
    bool met = false;             // the file is within 0.1 LU of the request
    int passes = 0;               // renders made
    float liftDb = 0.0f;          // the lift the delivered file was rendered with
    float overallGainDb = 0.0f;   // and the overall gain
    juce::String reason;          // why the request was not met (empty when it was)
    std::vector<std::pair<double, double>> tried; // each pass's drive (dB) and integrated loudness
};

/** How the master came through the lossy codecs it was checked with. */
struct CodecOutcome
{
    bool checked = false;
    bool safeAsked = false;               // --codec-safe: the ceiling came down until the codecs' files stay under
    bool safe = true;                     // every --codec-safe codec decodes at or under the ceiling asked for
    float requestedCeilingDb = 0.0f;      // the ceiling asked for
    float finalCeilingDb = 0.0f;          // the ceiling the kept file was rendered with
    float lufsBefore = -100.0f, lufsAfter = -100.0f; // integrated loudness at the two ceilings
    int extraRenders = 0;
    bool loudnessHeld = false;            // the lift kept the loudness while the ceiling came down
    bool quieterForCodecs = false;        // ... until the encoders' own overshoot asked for a quieter master
    std::vector<CodecReading> before, after; // decoded true peaks at the ceiling asked for, and at the final one
    juce::String reason;                  // why a --codec-safe request could not be met
};

/** What a finished render of the master reports. */
struct RenderSummary : RenderedFile
{
    float truePeakToleranceDb = 0.5f; // how far above the ceiling a reading may lie before it matters
    float ceilingDb = 0.0f;          // the maximizer's ceiling the render used
    bool maximizerOn = true;
    float compressorGainReductionDb = 0.0f; // largest over the file
    float limiterGainReductionDb = 0.0f;

    CorrectionRun correction = CorrectionRun::off;
    bool correctOn = false;          // "correct" was on for the render (a loaded state decides too)
    double passageStartSeconds = 0.0, passageEndSeconds = 0.0; // the learned passage
    juce::String profile, loudnessTarget, learnedDynamics;
    float loudnessTargetLufs = -10.0f;

    // The tonal balance of the file's non-silent audio.
    float balanceScore = 0.0f;
    bool balanceAvailable = false, referenceUsed = false;
    int balanceFocusHint = 0;
    double balanceSeconds = 0.0;

    /** The automatic controls as the render used them, in display units, and which of them are manual. */
    struct Settled
    {
        float bandGainDb[7] {}, bandFrequencyHz[7] {};
        float lowCutHz = 0.0f, highCutHz = 0.0f;
        float glue = 0.0f, speed = 0.0f, mix = 0.0f, width = 1.0f, liftDb = 0.0f, ceilingDb = 0.0f;
        juce::StringArray manual; // identifiers, as manualControls() names them
        bool liftForDelivery = false; // the lift was set by --integrated, not by the user
        bool liftHeldLoudness = false; // ... or set to keep the loudness while the ceiling came down for the codecs
        bool ceilingForCodecs = false; // the ceiling was lowered for the codecs, not by the user
    } settled;

    DeliveryOutcome delivery;
    juce::StringArray notes; // what the user should know about the input and the settings used
    CodecOutcome codecs;
};

/** The summary of a finished render: the input read, the passage learned, the pass whose file was
    kept and, when --integrated asked for one, how the delivery search went. */
RenderSummary summarise (const RenderOptions& options, const InputSource& source, const PassageRange& passage,
                         const PassRecord& kept, const DeliverySearch* delivery, const CodecOutcome& codecs = {});

/** The human-readable summary printed after a render. */
juce::String formatSummary (const RenderSummary& summary);

/** The summary as one JSON object. */
juce::String formatJson (const RenderSummary& summary);

/** True when the file's true peak reads above the ceiling by more than the reader can tell apart. */
bool isTruePeakAboveCeiling (const RenderSummary& summary);
} // namespace solmere::render
