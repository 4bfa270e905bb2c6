/*
 * Turns text settings into normalised parameter values and applies them as a host would.
 * applySetting calls parseSetting, which looks the parameter up with findParameter and converts
 * the text with parsePlainValue. Only when both succeed is the value set, inside a change gesture.
 * parsePlainValue picks its rule by parameter kind: words for switches, an index, text or number
 * for choices, and range-checked numbers for everything else.
 */
#include "tools/render/ParameterSettings.h"

#include <cmath>

namespace solmere::render
{
namespace
{
    // The whole trimmed text must be one finite number: strtod must consume all of it, so "3x",
    // "nan" and "inf" are rejected.
    bool parseNumber (const juce::String& text, double& out)
    {
        const auto t = text.trim();
        if (t.isEmpty())
            return false;
        const auto* start = t.toRawUTF8();
        char* end = nullptr;
        out = std::strtod (start, &end);
        return end != start && *end == '\0' && std::isfinite (out);
    }

    /** A choice written as its number, with or without its unit: "-14", "-14.0" and "-14.0 LUFS"
        all name the choice "-14 LUFS". Returns -1 when no choice has that number. */
    int choiceByNumber (const juce::StringArray& choices, const juce::String& text)
    {
        double wanted = 0.0;
        // The unit is whatever follows the first space; text without a space has an empty unit,
        // which matches any choice's unit.
        const auto unit = text.fromFirstOccurrenceOf (" ", false, false).trim();
        if (! parseNumber (text.upToFirstOccurrenceOf (" ", false, false), wanted))
            return -1;
        for (int i = 0; i < choices.size(); ++i)
        {
            double number = 0.0;
            const auto choiceUnit = choices[i].fromFirstOccurrenceOf (" ", false, false).trim();
            // Example: "-14.0 LUFS" gives -14 with unit "LUFS"; choice "-14 LUFS" also parses to
            // -14 with unit "LUFS", so it matches. The first matching index wins.
            if (parseNumber (choices[i].upToFirstOccurrenceOf (" ", false, false), number) && std::abs (number - wanted) < 1.0e-9
                && (unit.isEmpty() || unit.equalsIgnoreCase (choiceUnit)))
                return i;
        }
        return -1;
    }
} // namespace

juce::RangedAudioParameter* findParameter (juce::AudioProcessor& processor, const juce::String& id)
{
    // Only ranged parameters are searched; the first one with the identifier is returned.
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (ranged->getParameterID() == id)
                return ranged;
    return nullptr;
}

juce::String parsePlainValue (const juce::RangedAudioParameter& parameter, const juce::String& text, float& normalisedOut)
{
    const auto id = parameter.getParameterID();
    const auto value = text.trim();

    if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
    {
        const auto lower = value.toLowerCase();
        if (lower == "on" || lower == "true" || lower == "1")
            normalisedOut = 1.0f;
        else if (lower == "off" || lower == "false" || lower == "0")
            normalisedOut = 0.0f;
        else
            return "'" + value + "' is not a value for " + id + " (use on or off)";
        return {};
    }

    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
    {
        // The exact choice text is tried first, ignoring case.
        int index = choice->choices.indexOf (value, true);
        // Next, up to three digits are read as an index. An index past the end becomes -1, so
        // choiceByNumber can still read "14" as a choice named "14 dB".
        if (index < 0 && value.isNotEmpty() && value.containsOnly ("0123456789") && value.length() < 4)
            index = value.getIntValue() < choice->choices.size() ? value.getIntValue() : -1;
        if (index < 0)
            index = choiceByNumber (choice->choices, value);
        if (index < 0)
            return "'" + value + "' is not a choice of " + id + " (choices: 0-" + juce::String (choice->choices.size() - 1)
                   + " or " + choice->choices.joinIntoString (", ") + ")";
        // The index goes through the parameter's own conversion so the normalised value lands on
        // its step.
        normalisedOut = choice->convertTo0to1 ((float) index);
        return {};
    }

    double number = 0.0;
    if (! parseNumber (value, number))
        return "'" + value + "' is not a number (parameter " + id + ")";

    // The range's ends are stored as floats: -0.1 is a hair below the float nearest -0.1, and must pass.
    const auto& range = parameter.getNormalisableRange();
    // Example: a range from -24 to -0.1 spans 23.9, so the slack is 2.39e-5.
    const double slack = 1.0e-6 * std::max (1.0, (double) std::abs (range.end - range.start));
    if (number < (double) range.start - slack || number > (double) range.end + slack)
        return juce::String (number) + " is outside the range of " + id + " (" + juce::String (range.start) + " to "
               + juce::String (range.end) + ")";
    // Clamped so a value admitted by the slack maps exactly onto the range's end.
    number = juce::jlimit ((double) range.start, (double) range.end, number);

    normalisedOut = parameter.convertTo0to1 ((float) number);
    return {};
}

juce::String parseSetting (juce::AudioProcessor& processor, const juce::String& id, const juce::String& text,
                           juce::RangedAudioParameter*& parameterOut, float& normalisedOut)
{
    parameterOut = findParameter (processor, id);
    if (parameterOut == nullptr)
        return "unknown parameter '" + id + "'";
    return parsePlainValue (*parameterOut, text, normalisedOut);
}

juce::String applySetting (juce::AudioProcessor& processor, const juce::String& id, const juce::String& text)
{
    juce::RangedAudioParameter* parameter = nullptr;
    float normalised = 0.0f;
    if (auto error = parseSetting (processor, id, text, parameter, normalised); error.isNotEmpty())
        return error;

    // The gesture brackets the change so listeners see one edit, as from a host.
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (normalised);
    parameter->endChangeGesture();
    return {};
}
} // namespace solmere::render
