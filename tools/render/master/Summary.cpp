// The renderer's summary, as text and as JSON, and the master report of a rendered file.
#include "tools/render/master/Summary.h"

#include "tools/render/AudioSources.h"
#include "tools/render/TruePeakReader.h"
#include "tools/render/master/AutoMaster.h"
#include "tools/render/master/FileReport.h"
#include "tools/render/master/LoudnessDelivery.h"
#include "tools/render/master/RenderPass.h"

namespace solmere::render
{
using namespace solmere::master;

namespace
{
    // Maps the correction mode to the short word used in the Correction line and the JSON
    // "correction" field; any value other than the three named ones, off included, reads "off".
    const char* correctionName (CorrectionRun run)
    {
        return run == CorrectionRun::learnThenHold ? "learn"
             : run == CorrectionRun::follow        ? "follow"
             : run == CorrectionRun::fromState     ? "state"
                                                   : "off";
    }

    /** "2.6 LU below", "0.4 LU above", "right on" a reference loudness. */
    juce::String difference (float value, float reference)
    {
        // Positive d means the value is louder than the reference; for example -11.2 against -14.0
        // gives d = 2.8 and "2.8 LU above".
        const float d = value - reference;
        // Differences under 0.05 LU would print as 0.0 at one decimal, so they read "right on"
        // rather than "0.0 LU above".
        if (std::abs (d) < 0.05f)
            return "right on";
        return juce::String (std::abs (d), 1) + " LU " + (d < 0.0f ? "below" : "above");
    }

    // The settled state's manual list holds the ids of controls the user set, so the correction
    // left them alone.
    bool isManual (const RenderSummary::Settled& s, const char* id) { return s.manual.contains (id); }

    /** The mark of a control the correction left alone. */
    juce::String mark (const RenderSummary::Settled& s, const char* id)
    {
        // The delivery and codec reasons win over the plain "set by you" mark, because the lift
        // and ceiling can be in the manual list for those reasons rather than by the user's
        // choice.
        if (juce::String (id) == "limiterDrive" && s.liftForDelivery)
            return s.liftHeldLoudness ? " (set to keep the loudness for the codecs)" : " (set for --integrated)";
        if (juce::String (id) == "limiterCeiling" && s.ceilingForCodecs)
            return " (lowered for the codecs)";
        return isManual (s, id) ? " (set by you)" : "";
    }

    /** The loudness target line: the automatic lift's target, what the file reached and the difference. */
    juce::String targetLine (const RenderSummary& s)
    {
        // The cast truncates toward zero, so a target of -10.5 LUFS would print as "-10 LUFS".
        const auto target = juce::String ((int) s.loudnessTargetLufs) + " LUFS";
        const auto reached = "the whole file reads " + formatLufs (s.loudness.integratedLufs) + " integrated, "
                             + difference (s.loudness.integratedLufs, s.loudnessTargetLufs) + " it";
        // When the lift was fixed for delivery or by the user, the automatic lift never chased the
        // target, so the line says so but still reports where the file landed.
        if (s.settled.liftForDelivery)
            return target + ", not in use: the lift was set " + (s.settled.liftHeldLoudness ? "to keep the loudness for the codecs" : "for --integrated")
                   + " (" + reached + ")";
        if (isManual (s.settled, "limiterDrive"))
            return target + ", not in use: you set the lift (" + reached + ")";

        // Only learnThenHold and follow get their own wording; every other mode, fromState
        // included, gets the general sentence.
        const juce::String aim = s.correction == CorrectionRun::learnThenHold ? "the automatic lift aims at it on the learned passage's short-term loudness"
                               : s.correction == CorrectionRun::follow        ? "the automatic lift follows it on the short-term loudness of the music as it plays"
                                                                               : "the automatic lift aims at it on short-term loudness (the learned passage's, once learned)";
        // The hint to use --integrated appears only at 0.5 LU or more off; for example a -10
        // target reached at -12.6 is 2.6 LU off and suggests "--integrated -10".
        return target + ": " + aim + ";\n             " + reached
               + (std::abs (s.loudness.integratedLufs - s.loudnessTargetLufs) >= 0.5f
                      ? ". For a file at " + target + " integrated, use --integrated " + juce::String ((int) s.loudnessTargetLufs)
                      : juce::String());
    }

    // Describes an --integrated request: when met, the lift, overall gain and pass count; when
    // not, how far off the delivered loudness is, the search's reason and the pass count it kept
    // the closest from.
    juce::String deliveryLine (const RenderSummary& s)
    {
        const auto& d = s.delivery;
        juce::String text;
        text << juce::String (d.requestedLufs, 1) << " LUFS integrated asked, " << formatLufs (s.loudness.integratedLufs) << " delivered";
        if (d.met)
            text << " (lift " << juce::String (d.liftDb, 1) << " dB, overall gain " << juce::String (d.overallGainDb, 1) << " dB; "
                 << d.passes << (d.passes == 1 ? " pass)" : " passes)");
        else
            text << ", " << difference (s.loudness.integratedLufs, (float) d.requestedLufs) << " the request: not reachable, "
                 << d.reason << " (kept the closest of " << d.passes << (d.passes == 1 ? " pass)" : " passes)");
        return text;
    }

    juce::String peaksLine (const std::vector<CodecReading>& readings)
    {
        juce::StringArray parts;
        // Only positive peaks get an explicit "+", since negative values already print their sign
        // and zero prints none.
        for (const auto& r : readings)
            parts.add (r.codec.describe() + " " + (r.truePeakDb > 0.0f ? "+" : "") + juce::String (r.truePeakDb, 2) + " dBTP");
        return parts.joinIntoString (", ");
    }

    juce::String codecLines (const CodecOutcome& c)
    {
        juce::String text;
        // The first codec line is always written once codecs were checked, listing each codec's
        // decoded peak before any codec-safe work.
        text << "Codecs:      decoded true peak " << peaksLine (c.before) << " (ceiling " << juce::String (c.requestedCeilingDb, 1) << " dB";
        juce::StringArray over;
        // The 0.005 dB slack keeps a peak that prints equal to the ceiling at two decimals off the
        // "above it" list; for a -1.0 ceiling, -0.996 is not listed and -0.99 is.
        for (const auto& r : c.before)
            if (r.truePeakDb > c.requestedCeilingDb + 0.005f)
                over.add (r.codec.describe() + " by " + juce::String (r.truePeakDb - c.requestedCeilingDb, 2) + " dB");
        text << (over.isEmpty() ? juce::String (": all at or under it)") : "; above it: " + over.joinIntoString (", ") + ")") << "\n";
        // Without a codec-safe request the report stops at the measurement; the second line only
        // describes the extra renders made for it.
        if (! c.safeAsked)
            return text;
        if (c.extraRenders == 0)
            return text << "Codec-safe:  nothing to do: every file decodes at or under the ceiling\n";
        // The loudness cost is before minus after, so a drop from -9.0 to -9.4 LUFS reports "a
        // cost of 0.40 LU".
        text << "Codec-safe:  ceiling " << juce::String (c.requestedCeilingDb, 1) << " -> " << juce::String (c.finalCeilingDb, 1) << " dB ("
             << c.extraRenders << (c.extraRenders == 1 ? " more render" : " more renders") << "), decoded true peak now " << peaksLine (c.after)
             << "; loudness " << formatLufs (c.lufsBefore) << " -> " << formatLufs (c.lufsAfter) << ", a cost of "
             << juce::String (c.lufsBefore - c.lufsAfter, 2) << " LU";
        // A quieter master takes precedence in the explanation over a held loudness; the two are
        // never both printed.
        if (c.quieterForCodecs)
            text << " (the encoders' overshoot did not fall with the ceiling, so the master was made quieter)";
        else if (c.loudnessHeld)
            text << " (the lift held the loudness)";
        if (! c.safe)
            text << "; still above: " << c.reason;
        return text << "\n";
    }

    juce::var readingsJson (const std::vector<CodecReading>& readings)
    {
        juce::Array<juce::var> list;
        for (const auto& r : readings)
        {
            // Each reading becomes its own object; wrapping it in a juce::var hands ownership to
            // the var's reference count.
            auto* o = new juce::DynamicObject();
            o->setProperty ("codec", r.codec.name);
            o->setProperty ("kbps", r.codec.kbps);
            o->setProperty ("truePeakDb", r.truePeakDb);
            list.add (juce::var (o));
        }
        return list;
    }
} // namespace

// Collects one render's result into the summary: the kept pass supplies the measured and settled
// figures, the source the file shape, the passage the learn window, and the optional delivery
// search the --integrated outcome.
RenderSummary summarise (const RenderOptions& options, const InputSource& source, const PassageRange& passage,
                         const PassRecord& kept, const DeliverySearch* delivery, const CodecOutcome& codecs)
{
    const double sampleRate = source.getSampleRate();
    RenderSummary summary;
    summary.output = options.output;
    summary.sampleRate = sampleRate;
    summary.numChannels = source.getNumChannels();
    summary.numFrames = source.getLengthInSamples();
    summary.bitsPerSample = WavSink::bitsFor (options.format);
    summary.latencySamples = kept.latencySamples;
    summary.loudness = kept.figures.output;
    summary.inputLoudness = kept.figures.input;
    summary.truePeakDb = kept.figures.truePeakDb;
    summary.truePeakToleranceDb = TruePeakReader::warningToleranceDb;
    summary.ceilingDb = kept.settled.ceilingDb;
    summary.maximizerOn = kept.maximizerOn;
    summary.compressorGainReductionDb = kept.figures.compressorDb;
    summary.limiterGainReductionDb = kept.figures.limiterDb;
    summary.correction = options.correction;
    summary.correctOn = kept.correctOn;
    // Sample positions become seconds; a passage starting at 441000 with length 882000 at 44100 Hz
    // reads 10.0-30.0 s.
    summary.passageStartSeconds = (double) passage.start / sampleRate;
    summary.passageEndSeconds = (double) (passage.start + passage.length) / sampleRate;
    summary.profile = kept.profile;
    summary.loudnessTarget = kept.loudnessTarget;
    // A target string that does not parse as LUFS falls back to -10 LUFS for the numeric target.
    summary.loudnessTargetLufs = (float) parseLufs (kept.loudnessTarget).value_or (-10.0);
    summary.learnedDynamics = kept.learnedDynamics;
    summary.settled = kept.settled;
    summary.balanceScore = kept.figures.balance.score;
    summary.balanceAvailable = kept.figures.balance.available;
    summary.balanceFocusHint = BalanceMeter::focusHint (kept.figures.balance);
    summary.balanceSeconds = kept.figures.balanceSeconds;
    summary.referenceUsed = kept.referenceUsed;
    summary.codecs = codecs;
    if (auto warning = source.getWarning(); warning.isNotEmpty())
        summary.notes.add (warning);
    // The ceiling moves in 0.1 dB steps downward, so a setting that differs from the ceiling
    // actually used gets a note; asking -0.95 is reported as used -1.0 dB.
    for (const auto& [id, value] : options.settings)
        if (id == "limiterCeiling" && std::abs (value.getDoubleValue() - (double) kept.requestedCeilingDb) > 1.0e-4)
            summary.notes.add ("limiterCeiling=" + value + " lies between the ceiling's 0.1 dB steps: used "
                               + juce::String (kept.requestedCeilingDb, 1) + " dB, the step below (a ceiling is never raised)");
    if (kept.nothingLearned)
        summary.notes.add ("the file is digital silence: there was nothing to learn, so it was rendered with the settings as they are");
    // Only a non-null delivery search marks the summary as requested, which is what turns on the
    // Delivery line and the JSON delivery object.
    if (delivery != nullptr)
    {
        auto& d = summary.delivery;
        d.requested = true;
        // Dereferences the --integrated value unchecked, so a delivery search must only be passed
        // when that option is set.
        d.requestedLufs = *options.integrated;
        d.met = delivery->isMet();
        d.passes = delivery->getPassCount();
        d.liftDb = kept.settled.liftDb;
        d.overallGainDb = kept.overallGainDb;
        d.reason = delivery->getReason();
        // Copies every pass the search made, in order, for the JSON "tried" list.
        for (int i = 0; i < delivery->getPassCount(); ++i)
            d.tried.push_back (delivery->getPass (i));
    }
    return summary;
}

bool isTruePeakAboveCeiling (const RenderSummary& s)
{
    // Counts only with the maximizer on, and only beyond the meters' tolerance, so a peak a little
    // over the ceiling but within the tolerance is not flagged.
    return s.maximizerOn && s.truePeakDb > s.ceilingDb + s.truePeakToleranceDb;
}

juce::String formatSummary (const RenderSummary& s)
{
    const auto& out = s.loudness;
    juce::String text = formatFileLines (s) + formatLoudnessLine (s);

    // A delivery request replaces the target line; the target line also needs the correction
    // running and a measured integrated loudness.
    if (s.delivery.requested)
        text << "Delivery:    " << deliveryLine (s) << "\n";
    else if (s.correctOn && isMeasured (out.integratedLufs))
        text << "Target:      " << targetLine (s) << "\n";

    text << formatRangeLines (s);

    text << "True peak:   " << juce::String (s.truePeakDb, 2) << " dBTP (largest)";
    // The warning text and the JSON "truePeakAboveCeiling" flag share isTruePeakAboveCeiling, so
    // the two outputs agree.
    if (isTruePeakAboveCeiling (s))
        text << " - above the " << juce::String (s.ceilingDb, 1) << " dB ceiling by " << juce::String (s.truePeakDb - s.ceilingDb, 2)
             << " dB, more than true-peak meters may read high (" << juce::String (s.truePeakToleranceDb, 2)
             << " dB); lower the ceiling or the lift for streaming";
    text << "\n"
         << "Reduction:   compressor " << juce::String (s.compressorGainReductionDb, 2) << " dB, maximizer "
         << juce::String (s.limiterGainReductionDb, 2) << " dB (largest)\n";

    if (s.codecs.checked)
        text << codecLines (s.codecs);
    for (const auto& note : s.notes)
        text << "Note:        " << note << "\n";

    text << "Balance:     ";
    if (s.balanceAvailable)
    {
        // The score is against the reference when one was used, otherwise against the named
        // profile.
        text << juce::String (s.balanceScore, 2) << " against " << (s.referenceUsed ? juce::String ("the reference") : s.profile)
             << " over the file's " << juce::String (s.balanceSeconds, 1) << " s of non-silent audio";
        // The hint's sign gives the direction and its size is the band index plus one, with 0
        // meaning no hint; -3 names bands[2] as "too little".
        if (s.balanceFocusHint != 0)
            text << ", furthest off: " << bands[(size_t) (std::abs (s.balanceFocusHint) - 1)].displayName
                 << (s.balanceFocusHint > 0 ? " (too much)" : " (too little)");
    }
    else
    {
        // The 3 s figure here is text only; whether balance is available comes from the meter.
        text << "not enough evidence (" << juce::String (s.balanceSeconds, 1) << " s of non-silent audio; 3 s needed)";
    }
    text << "\n";

    // With the correction off there is nothing learned or settled to show, so the text ends after
    // the balance line.
    if (s.correction == CorrectionRun::off)
        return text;

    const auto& c = s.settled;
    text << "Correction:  " << (s.correction == CorrectionRun::learnThenHold ? "learned " + juce::String (s.passageStartSeconds, 1) + "-"
                                                                                     + juce::String (s.passageEndSeconds, 1) + " s, then held"
                                                                               : juce::String (correctionName (s.correction)))
         << "; profile " << s.profile << ", target " << s.loudnessTarget
         << (s.learnedDynamics.isNotEmpty() ? ", dynamics " + s.learnedDynamics : juce::String()) << "\n"
         << "Settled EQ:  ";
    // A newline follows the air band and ", " every other band, so the line reads as intended only
    // while air is last in bandsInFrequencyOrder.
    for (int b : bandsInFrequencyOrder)
        text << bands[(size_t) b].displayName << " " << juce::String (c.bandGainDb[b], 1) << " dB @ "
             << juce::roundToInt (c.bandFrequencyHz[b]) << " Hz" << mark (c, bands[(size_t) b].key) << (b == air ? "\n" : ", ");
    // A cut frequency of zero or below is shown as "off"; every control carries the same mark as
    // the EQ bands.
    text << "Settled:     low cut " << (c.lowCutHz > 0.0f ? juce::String (c.lowCutHz, 1) + " Hz" : juce::String ("off")) << mark (c, "lowCut")
         << ", high cut " << (c.highCutHz > 0.0f ? juce::String (juce::roundToInt (c.highCutHz)) + " Hz" : juce::String ("off")) << mark (c, "highCut")
         << ", glue " << juce::String (c.glue, 2) << mark (c, "compressorGlue")
         << ", speed " << juce::String (c.speed, 2) << mark (c, "compressorSpeed")
         << ", mix " << juce::String (c.mix, 2) << mark (c, "compressorMix")
         << ", width " << juce::String (c.width, 3) << mark (c, "stereoWidth")
         << ", lift " << juce::String (c.liftDb, 2) << " dB" << mark (c, "limiterDrive")
         << ", ceiling " << juce::String (c.ceilingDb, 2) << " dB" << mark (c, "limiterCeiling") << "\n";
    return text;
}

// Builds the machine-readable counterpart of formatSummary from the same summary, using the same
// conditions for the codec, delivery and correction sections.
juce::String formatJson (const RenderSummary& s)
{
    auto* object = new juce::DynamicObject();
    addFileProperties (*object, s);
    object->setProperty ("truePeakToleranceDb", s.truePeakToleranceDb);
    object->setProperty ("truePeakAboveCeiling", isTruePeakAboveCeiling (s));
    object->setProperty ("ceilingDb", s.ceilingDb);
    object->setProperty ("compressorGainReductionDb", s.compressorGainReductionDb);
    object->setProperty ("limiterGainReductionDb", s.limiterGainReductionDb);
    object->setProperty ("latencySamples", s.latencySamples);
    object->setProperty ("balanceScore", s.balanceScore);
    object->setProperty ("balanceAvailable", s.balanceAvailable);
    object->setProperty ("balanceFocusHint", s.balanceFocusHint);
    object->setProperty ("balanceSeconds", s.balanceSeconds);
    object->setProperty ("correction", correctionName (s.correction));
    object->setProperty ("reference", s.referenceUsed);
    // The codecs object appears only when the codecs were checked, as with the text's codec lines.
    if (s.codecs.checked)
    {
        auto* c = new juce::DynamicObject();
        c->setProperty ("requestedCeilingDb", s.codecs.requestedCeilingDb);
        c->setProperty ("finalCeilingDb", s.codecs.finalCeilingDb);
        c->setProperty ("safeAsked", s.codecs.safeAsked);
        c->setProperty ("safe", s.codecs.safe);
        c->setProperty ("extraRenders", s.codecs.extraRenders);
        c->setProperty ("loudnessHeld", s.codecs.loudnessHeld);
        c->setProperty ("quieter", s.codecs.quieterForCodecs);
        c->setProperty ("integratedLufsBefore", lufsJson (s.codecs.lufsBefore));
        c->setProperty ("integratedLufsAfter", lufsJson (s.codecs.lufsAfter));
        c->setProperty ("before", readingsJson (s.codecs.before));
        c->setProperty ("after", readingsJson (s.codecs.after));
        c->setProperty ("reason", s.codecs.reason);
        object->setProperty ("codecs", juce::var (c));
    }
    juce::Array<juce::var> notes;
    for (const auto& note : s.notes)
        notes.add (note);
    object->setProperty ("notes", notes);
    if (s.correction != CorrectionRun::off)
    {
        object->setProperty ("profile", s.profile);
        object->setProperty ("loudnessTarget", s.loudnessTarget);
        object->setProperty ("loudnessTargetLufs", s.loudnessTargetLufs);
        // Same condition as the text's Target line, so the difference is only given where that
        // line would appear.
        if (s.correctOn && ! s.delivery.requested && isMeasured (s.loudness.integratedLufs))
            object->setProperty ("integratedMinusTargetLu", s.loudness.integratedLufs - s.loudnessTargetLufs);
        // Passage bounds and learned dynamics are reported only for learnThenHold, the one mode
        // that learns a passage.
        if (s.correction == CorrectionRun::learnThenHold)
        {
            object->setProperty ("passageStartSeconds", s.passageStartSeconds);
            object->setProperty ("passageEndSeconds", s.passageEndSeconds);
            object->setProperty ("learnedDynamics", s.learnedDynamics);
        }
    }
    if (s.delivery.requested)
    {
        auto* d = new juce::DynamicObject();
        d->setProperty ("requestedLufs", s.delivery.requestedLufs);
        d->setProperty ("integratedLufs", lufsJson (s.loudness.integratedLufs));
        d->setProperty ("met", s.delivery.met);
        d->setProperty ("passes", s.delivery.passes);
        d->setProperty ("limiterDriveDb", s.delivery.liftDb);
        d->setProperty ("overallGainDb", s.delivery.overallGainDb);
        d->setProperty ("reason", s.delivery.reason);
        juce::Array<juce::var> tried;
        // Each tried pass becomes a two-element array of drive and loudness, in search order.
        for (const auto& [drive, lufs] : s.delivery.tried)
            tried.add (juce::Array<juce::var> { drive, lufs });
        d->setProperty ("tried", tried);
        object->setProperty ("delivery", juce::var (d));
    }

    juce::Array<juce::var> manual;
    // Drops the lift set for delivery and the ceiling lowered for the codecs, matching the
    // precedence in mark, so "manual" lists only controls the user set.
    for (const auto& id : s.settled.manual)
        if (! (id == "limiterDrive" && s.settled.liftForDelivery) && ! (id == "limiterCeiling" && s.settled.ceilingForCodecs))
            manual.add (id);
    object->setProperty ("manual", manual);

    auto* settled = new juce::DynamicObject();
    for (int b = 0; b < numBands; ++b)
    {
        // Keys are built from each band's key plus a unit suffix, giving one gain and one
        // frequency property per band.
        settled->setProperty (juce::String (bands[(size_t) b].key) + "GainDb", s.settled.bandGainDb[b]);
        settled->setProperty (juce::String (bands[(size_t) b].key) + "FrequencyHz", s.settled.bandFrequencyHz[b]);
    }
    settled->setProperty ("lowCutHz", s.settled.lowCutHz);
    settled->setProperty ("highCutHz", s.settled.highCutHz);
    settled->setProperty ("compressorGlue", s.settled.glue);
    settled->setProperty ("compressorSpeed", s.settled.speed);
    settled->setProperty ("compressorMix", s.settled.mix);
    settled->setProperty ("stereoWidth", s.settled.width);
    settled->setProperty ("limiterDriveDb", s.settled.liftDb);
    settled->setProperty ("limiterCeilingDb", s.settled.ceilingDb);
    object->setProperty ("settled", juce::var (settled));
    // The true argument writes the JSON on one line.
    return juce::JSON::toString (juce::var (object), true);
}

//============================================================================== report
MasterReportValues reportValues (const PellixAudioProcessor& p, const PassFigures& figures)
{
    // Reads the processor's state after the render together with the kept pass's measured figures,
    // for formatMasterReport.
    MasterReportValues v;
    v.passageCount = p.getLearnPassageCount();
    v.learnedPresent = p.hasLearnedProfile();
    v.referencePresent = p.hasReferenceProfile();
    v.profileIndex = clampMasterProfile (p.getSourceContext());
    for (int b = 0; b < numBands; ++b)
        v.amounts[(size_t) b] = p.isBandHeld (b) ? p.getHeldAmount (b) : p.getSmoothedBandAmount (b);
    v.integratedLufs = figures.output.integratedLufs;
    v.shortTermLufs = figures.output.maxShortTermLufs;
    // The measured true peak fills both entries of the pair.
    v.outputTruePeakDb = { figures.truePeakDb, figures.truePeakDb };
    v.dynamicsClass = p.getLearnedDynamicsProfile();
    v.compressorReductionDb = figures.compressorDb;
    v.maximizerReductionDb = figures.limiterDb;
    v.punchLock = p.isPunchLockEnabled();
    // The translation mode is clamped into 0 to 3 before it reaches the report.
    v.translationMode = juce::jlimit (0, 3, p.getTranslationMode());
    return v;
}

juce::String formatFileReport (const MasterReportValues& values, const RenderSummary& s)
{
    // A zero sample rate gives zero seconds instead of a division by zero, for the no-loudness
    // explanations.
    const auto seconds = s.sampleRate > 0.0 ? (double) s.numFrames / s.sampleRate : 0.0;
    auto lines = juce::StringArray::fromLines (formatMasterReport (values));
    for (auto& line : lines)
    {
        // Rewrites lines of formatMasterReport by their exact prefixes; if that wording changes,
        // the matching line silently keeps its original form.
        if (line.startsWith ("Integrated loudness: ") && ! isMeasured (values.integratedLufs))
            line = "Integrated loudness: " + whyNoIntegratedLoudness (seconds);
        else if (line.startsWith ("Short-term loudness: "))
            line = isMeasured (values.shortTermLufs) ? line + " (loudest 3 s)" : "Short-term loudness: n/a (the file is shorter than 3 s)";
        else if (line.startsWith ("True peak: "))
            line << " (read four times oversampled)";
        else if (line.startsWith ("Compressor GR: ") || line.startsWith ("Maximizer GR: "))
            line << " (largest)";
    }

    juce::String text = lines.joinIntoString ("\n");
    // The added lines come from the summary, measured over the whole rendered file, alongside the
    // input's loudness for comparison.
    text << "\n\nLevels above are measured over the whole rendered file.\n"
         << "Loudness range: " << juce::String (s.loudness.rangeLu, 1) << " LU\n"
         << "Momentary loudness: " << formatLufsOr (s.loudness.maxMomentaryLufs, "n/a") << " (loudest 400 ms)\n"
         << "Input: " << (isMeasured (s.inputLoudness.integratedLufs) ? formatLufs (s.inputLoudness.integratedLufs) + " integrated"
                                                                       : whyNoIntegratedLoudness (seconds))
         << ", range "
         << juce::String (s.inputLoudness.rangeLu, 1) << " LU, loudest short-term " << formatLufsOr (s.inputLoudness.maxShortTermLufs, "n/a");
    // Uses the same precedence as formatSummary: the delivery line when requested, otherwise the
    // target comparison only with the correction running and a measured loudness.
    if (s.delivery.requested)
        text << "\nDelivery: " << deliveryLine (s);
    else if (s.correctOn && isMeasured (s.loudness.integratedLufs))
        text << "\nLoudness target: " << juce::String ((int) s.loudnessTargetLufs) << " LUFS; the whole file reads "
             << difference (s.loudness.integratedLufs, s.loudnessTargetLufs) << " it";
    return text;
}
} // namespace solmere::render
