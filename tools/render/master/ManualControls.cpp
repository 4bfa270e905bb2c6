#include "tools/render/master/ManualControls.h"

#include "tools/render/ParameterSettings.h"

namespace solmere::render
{
using namespace solmere::master;

namespace
{
    using Control = PellixAudioProcessor::AutoControl;

    /** The automatic control with that parameter identifier, or numAutoControls. */
    Control findAutomatic (const juce::String& id)
    {
        for (int c = 0; c < solmere::master::numAutoControls; ++c)
            if (id == solmere::master::autoControlRows[c].info().id)
                return (Control) c;
        return solmere::master::numAutoControls;
    }

    /** The band and whether the identifier is its amount (true) or frequency (false); band -1 if neither. */
    std::pair<int, bool> findBandControl (const juce::String& id)
    {
        for (int b = 0; b < numBands; ++b)
        {
            const juce::String key (bands[(size_t) b].key);
            if (id == key + solmere::bandAmountInfo.id)
                return { b, true };
            if (id == key + solmere::bandFrequencyInfo.id)
                return { b, false };
        }
        return { -1, false };
    }
} // namespace

float ceilingOnStep (const juce::RangedAudioParameter& parameter, double requestedDb)
{
    const auto& range = parameter.getNormalisableRange();
    const double step = range.interval > 0.0f ? (double) range.interval : 0.01;
    const double steps = std::floor ((requestedDb - (double) range.start) / step + 1.0e-6);
    return juce::jlimit (range.start, range.end, (float) ((double) range.start + steps * step));
}

bool isAutomaticControl (const juce::String& id)
{
    return findAutomatic (id) != solmere::master::numAutoControls || findBandControl (id).first >= 0;
}

juce::String applyMasterSetting (PellixAudioProcessor& processor, const juce::String& id, const juce::String& text)
{
    if (! isAutomaticControl (id))
        return applySetting (processor, id, text);

    juce::RangedAudioParameter* parameter = nullptr;
    float normalised = 0.0f;
    if (auto error = parseSetting (processor, id, text, parameter, normalised); error.isNotEmpty())
        return error;

    // In the parameter's own units and steps, so the value the render uses is the one it reports.
    // A ceiling between two steps takes the lower one: a ceiling is a promise not to go above it.
    float plain = parameter->convertFrom0to1 (normalised);
    const auto automatic = findAutomatic (id);
    if (automatic == solmere::master::autoLimiterCeiling)
        plain = ceilingOnStep (*parameter, text.getDoubleValue());
    if (automatic != solmere::master::numAutoControls)
    {
        // As the editor's setter: the control becomes manual, its automatic value follows.
        processor.setAutoControlFromEditor (automatic, plain);
        return {};
    }
    const auto [band, amount] = findBandControl (id);
    if (amount)
        processor.setDimensionAmountFromEditor (band, plain);
    else
        processor.setDimensionFrequencyFromEditor (band, plain);
    return {};
}

juce::StringArray manualControls (const PellixAudioProcessor& processor)
{
    juce::StringArray manual;
    for (int c = 0; c < solmere::master::numAutoControls; ++c)
        if (processor.isAutoControlManual ((Control) c))
            manual.add (solmere::master::autoControlRows[c].info().id);
    for (int b = 0; b < numBands; ++b)
        if (processor.isBandManual (b))
            manual.add (bands[(size_t) b].key);
    return manual;
}
} // namespace solmere::render
