/*
 * Turns an EqRenderSummary into two reports: an aligned text block for the terminal and one JSON
 * object. formatEqSummary starts with the shared file, loudness and range lines. It then adds true
 * peak, goal, source, correction, per-band EQ and settings lines, built by the local helpers.
 * formatEqJson adds the shared file properties, then only the fields that apply to this render:
 * detection only when detecting, passage bounds and usable share only for learnThenHold, and the
 * learned source only when learnedSource is not negative. Both only read the summary and keep
 * nothing between calls.
 */
#include "tools/render/eq/EqSummary.h"

#include "core/BandModel.h"
#include "eq/LearnGoals.h"

namespace solmere::render
{
using namespace solmere::eq;

namespace
{
    juce::String contextName (int context) { return sourceContextName (context); }

    // Two decimals, so 0.738 prints as "0.74".
    juce::String confidence (float value) { return juce::String (value, 2); }

    /** "Bass at 6.4 s (confidence 0.74), General at 21.0 s (confidence 0.31)". */
    juce::String changeList (const SourceTimeline& timeline)
    {
        // One item per change, joined with commas; a timeline with no changes gives an empty
        // string.
        juce::StringArray items;
        for (const auto& change : timeline.getChanges())
            items.add (contextName (change.context) + " at " + juce::String (change.seconds, 1) + " s (confidence "
                       + confidence (change.confidence) + ")");
        return items.joinIntoString (", ");
    }

    juce::String sourceLine (const EqRenderSummary& s)
    {
        // Without Auto the goal fixes the source, so the timeline is not read and the confidence
        // is given as 1.
        if (! s.detecting)
            return s.selectedSource + ", as the goal selects (confidence 1)";

        // With nothing recorded this is General with confidence 0.
        const auto final = s.detection.getFinal();
        juce::String text = "Auto: ";
        // getFirstDecision skips changes back to General, so a timeline that only ever settled on
        // General takes the "no source detected" branch.
        if (s.detection.getFirstDecision())
            text << "detected " << changeList (s.detection);
        else
            text << "no source detected with confidence; General throughout";
        // The thirteen-space indent lines continuation lines up under the text after the "Source:
        // " label in formatEqSummary.
        text << ";\n             at the end " << contextName (final.context) << " with confidence " << confidence (final.confidence);
        // learnedSource stays -1 unless Learn ran under Auto; learnedSourceDetected then tells a
        // detected source apart from the General fallback.
        if (s.learnedSource >= 0)
            text << ";\n             " << (s.learnedSourceDetected ? "the EQ was learned as " + contextName (s.learnedSource) + ", the source detected over the whole file"
                                                                    : juce::String ("no source was detected in the whole file: the EQ was learned as General"));
        return text;
    }

    /** One decimal, and never "-0.0": a gain that rounds to nothing reads 0.0. */
    juce::String db (float value)
    {
        // juce::String (-0.04f, 1) gives "-0.0", which is replaced so a near-zero cut does not
        // print with a sign.
        const auto text = juce::String (value, 1);
        return text == "-0.0" ? juce::String ("0.0") : text;
    }

    // Zero or below means the filter is off; otherwise the value is rounded, so 79.6 prints as "80
    // Hz".
    juce::String hz (float value) { return value > 0.0f ? juce::String (juce::roundToInt (value)) + " Hz" : juce::String ("off"); }

    juce::var readingJson (const SourceTimeline::Reading& r)
    {
        // The var created from the pointer is reference-counted and owns the object from here on.
        auto* o = new juce::DynamicObject();
        o->setProperty ("seconds", r.seconds);
        o->setProperty ("source", contextName (r.context));
        o->setProperty ("confidence", r.confidence);
        return juce::var (o);
    }

    juce::var readingsJson (const std::vector<SourceTimeline::Reading>& readings)
    {
        juce::Array<juce::var> list;
        for (const auto& r : readings)
            list.add (readingJson (r));
        return list;
    }

    juce::var detectionJson (const SourceTimeline& timeline)
    {
        auto* o = new juce::DynamicObject();
        const auto first = timeline.getFirstDecision();
        // With no decision both fields are left as empty vars rather than zero, so a reader can
        // tell "never decided" from "decided at 0 s".
        o->setProperty ("firstDecisionSeconds", first ? juce::var (first->seconds) : juce::var());
        o->setProperty ("firstDecision", first ? juce::var (contextName (first->context)) : juce::var());
        o->setProperty ("finalSource", contextName (timeline.getFinal().context));
        o->setProperty ("finalConfidence", timeline.getFinal().confidence);
        o->setProperty ("changes", readingsJson (timeline.getChanges()));
        o->setProperty ("perSecond", readingsJson (timeline.getPerSecond()));
        return juce::var (o);
    }
    // Short tokens for the JSON "correction" field; the final return covers a value outside the
    // four enumerators.
    juce::String correctionName (CorrectionRun run)
    {
        switch (run)
        {
            case CorrectionRun::learnThenHold: return "learn";
            case CorrectionRun::follow: return "follow";
            case CorrectionRun::fromState: return "state";
            case CorrectionRun::off: return "off";
        }
        return {};
    }

    juce::String correctionLine (const EqRenderSummary& s)
    {
        // Built from the end-of-file flags: correction off wins, then held, then following;
        // otherwise learning.
        const auto state = ! s.correctOn ? juce::String ("correction off")
                                         : (s.held ? juce::String ("held") : (s.followMode ? juce::String ("following") : juce::String ("learning")));
        switch (s.correction)
        {
            case CorrectionRun::learnThenHold:
                // For example, a 12.0 to 20.0 s passage that ended held reads "learned from
                // 12.0-20.0 s, then the whole file rendered with the learned EQ held".
                return "learned from " + juce::String (s.passageStartSeconds, 1) + "-" + juce::String (s.passageEndSeconds, 1)
                       + " s, then the whole file rendered with the learned EQ " + state;
            case CorrectionRun::follow: return "Follow: the correction adapts through the file";
            case CorrectionRun::fromState: return "as the loaded state set it (" + state + ")";
            case CorrectionRun::off: return "off: the settings alone";
        }
        return {};
    }
} // namespace

juce::String formatEqSummary (const EqRenderSummary& s)
{
    juce::String text = formatFileLines (s) + formatLoudnessLine (s) + formatRangeLines (s);
    text << "True peak:   " << juce::String (s.truePeakDb, 2) << " dBTP (largest)";
    // The clipping note goes on the same line only when the peak is strictly above 0 dBTP.
    if (s.truePeakDb > 0.0f)
        text << " - above 0 dBTP: the file clips on playback; lower overallGain or the boosts";
    text << "\n";

    text << "Goal:        " << s.goalName << " (" << s.goalId << ")\n"
         << "Source:      " << sourceLine (s) << "\n"
         << "Automatic:   " << correctionLine (s) << "\n"
         << "EQ:          ";
    // Bands print low to high in one line, which ends after air; every other band is followed by a
    // comma.
    for (int b : bandsInFrequencyOrder)
        text << bands[(size_t) b].displayName << " " << db (s.bandGainDb[b]) << " dB @ "
             << juce::roundToInt (s.bandFrequencyHz[b]) << " Hz" << (b == air ? "\n" : ", ");
    text << "Settings:    low cut " << hz (s.lowCutHz) << ", high cut " << hz (s.highCutHz) << ", overall gain "
         << db (s.overallGainDb) << " dB, correct " << (s.correctOn ? "on" : "off")
         << (s.bypass ? ", bypassed" : "") << "\n";
    // One line per warning, and none when the list is empty.
    for (const auto& warning : s.warnings)
        text << "Warning:     " << warning << "\n";
    return text;
}

juce::String formatEqJson (const EqRenderSummary& s)
{
    auto* object = new juce::DynamicObject();
    addFileProperties (*object, s);
    object->setProperty ("latencySamples", s.latencySamples);
    object->setProperty ("goal", s.goalName);
    object->setProperty ("goalId", s.goalId);
    object->setProperty ("selectedSource", s.selectedSource);
    // "source" is the context in force at the end of the file, while "selectedSource" is what the
    // goal asked for.
    object->setProperty ("source", s.detectedSource);
    object->setProperty ("sourceConfidence", s.sourceConfidence);
    if (s.detecting)
        object->setProperty ("detection", detectionJson (s.detection));
    object->setProperty ("correction", correctionName (s.correction));
    // The passage bounds mean something only when Learn listened to a passage, so other runs omit
    // them.
    if (s.correction == CorrectionRun::learnThenHold)
    {
        object->setProperty ("passageStartSeconds", s.passageStartSeconds);
        object->setProperty ("passageEndSeconds", s.passageEndSeconds);
    }
    object->setProperty ("held", s.held);
    if (s.learnedSource >= 0)
    {
        object->setProperty ("learnedSource", contextName (s.learnedSource));
        object->setProperty ("learnedSourceDetected", s.learnedSourceDetected);
    }
    if (s.correction == CorrectionRun::learnThenHold)
        object->setProperty ("usablePassageShare", s.usablePassageShare);
    // A StringArray converts to a var array, which becomes a JSON array of strings.
    object->setProperty ("warnings", juce::var (s.warnings));

    auto* settings = new juce::DynamicObject();
    settings->setProperty ("bypass", s.bypass);
    settings->setProperty ("correct", s.correctOn);
    settings->setProperty ("overallGainDb", s.overallGainDb);
    settings->setProperty ("lowCutHz", s.lowCutHz);
    settings->setProperty ("highCutHz", s.highCutHz);
    // Each band adds two keys from its key plus a suffix: a band keyed k gives "kGainDb" and
    // "kFrequencyHz".
    for (int b = 0; b < numBands; ++b)
    {
        settings->setProperty (juce::String (bands[(size_t) b].key) + "GainDb", s.bandGainDb[b]);
        settings->setProperty (juce::String (bands[(size_t) b].key) + "FrequencyHz", s.bandFrequencyHz[b]);
    }
    object->setProperty ("settings", juce::var (settings));
    // The true flag writes the whole object on one line, which main follows with a newline.
    return juce::JSON::toString (juce::var (object), true);
}
} // namespace solmere::render
