#include "master/MasterParameters.h"

#include "master/AutomaticControls.h"

namespace solmere
{
namespace
{
    juce::AudioParameterFloat* makeFloat (const char* id, const char* name, float min, float max, float interval, float defaultValue)
    {
        return new juce::AudioParameterFloat (juce::ParameterID { id, 1 }, name,
                                              juce::NormalisableRange<float> (min, max, interval), defaultValue);
    }

    juce::AudioParameterBool* makeBool (const char* id, const char* name, bool defaultValue)
    {
        return new juce::AudioParameterBool (juce::ParameterID { id, 1 }, name, defaultValue);
    }

    juce::AudioParameterChoice* makeChoice (const char* id, const char* name, juce::StringArray choices, int defaultIndex)
    {
        return new juce::AudioParameterChoice (juce::ParameterID { id, 1 }, name, std::move (choices), defaultIndex);
    }

    template <typename Param>
    Param* add (juce::AudioProcessor& processor, Param* parameter)
    {
        processor.addParameter (parameter);
        return parameter;
    }

    // A control with an automatic value, created from its row of the control table.
    juce::AudioParameterFloat* addAutomatic (juce::AudioProcessor& processor, juce::AudioParameterFloat* MasterParameters::*member)
    {
        for (const auto& row : autoControlRows)
            if (row.parameter == member)
                return add (processor, makeFloat (row.parameterId, row.parameterName, row.minimum, row.maximum, row.interval, row.defaultValue));
        jassertfalse;
        return nullptr;
    }
} // namespace

void MasterParameters::createAndAdd (juce::AudioProcessor& processor)
{
    // Band parameters come first in host order, amount before frequency for each band.
    for (int band = 0; band < numBands; ++band)
    {
        const auto& info = bands[(size_t) band];
        const auto key = juce::String (info.key);
        const auto name = juce::String (info.displayName);
        bandAmount[(size_t) band] = add (processor, makeFloat ((key + "Amount").toRawUTF8(), (name + " Amount").toRawUTF8(), 0.0f, 1.0f, 0.0f, 0.5f));
        bandFrequency[(size_t) band] = add (processor, makeFloat ((key + "Frequency").toRawUTF8(), (name + " Frequency").toRawUTF8(), 0.0f, 1.0f, 0.0f, 0.5f));
    }

    bypass = add (processor, makeBool ("bypass", "Bypass", false));
    correct = add (processor, makeBool ("correct", "Correct", false));
    correctionMode = add (processor, makeChoice ("correctionMode", "Correction Mode", { "Learn", "Follow" }, 0));
    correctionHold = add (processor, makeBool ("correctionHold", "Correction Hold", false));
    sourceContext = add (processor, makeChoice ("sourceContext", "Dynamic Profile",
                                                { "Balanced", "Loud", "Open", "Punch", "Warm", "Clear", "Dense", "Natural" }, 0));
    overallGain = add (processor, makeFloat ("overallGain", "Overall Gain", -18.0f, 12.0f, 0.1f, 0.0f));
    compressorGlue = addAutomatic (processor, &MasterParameters::compressorGlue);
    compressorSpeed = addAutomatic (processor, &MasterParameters::compressorSpeed);
    compressorMix = addAutomatic (processor, &MasterParameters::compressorMix);
    stereoWidth = addAutomatic (processor, &MasterParameters::stereoWidth);
    limiterDrive = addAutomatic (processor, &MasterParameters::limiterDrive);
    limiterCeiling = addAutomatic (processor, &MasterParameters::limiterCeiling);
    eqEnabled = add (processor, makeBool ("eqEnabled", "EQ Enabled", true));
    compressorEnabled = add (processor, makeBool ("compressorEnabled", "Compressor Enabled", true));
    stereoEnabled = add (processor, makeBool ("stereoEnabled", "Stereo Enabled", true));
    maximizerEnabled = add (processor, makeBool ("maximizerEnabled", "Maximizer Enabled", true));
    gainMatch = add (processor, makeBool ("gainMatch", "Gain Match", false));
    truePeak = add (processor, makeBool ("truePeak", "True Peak", true));
    oversampling = add (processor, makeChoice ("oversampling", "Oversampling", { "Off", "2x", "4x", "8x" }, 2));
    loudnessTarget = add (processor, makeChoice ("loudnessTarget", "Loudness Target",
                                                 { "-14 LUFS", "-12 LUFS", "-10 LUFS", "-9 LUFS" }, 2));
    delta = add (processor, makeBool ("delta", "Delta Monitor", false));
    punchLock = add (processor, makeBool ("punchLock", "Punch Lock", true));
    translationMode = add (processor, makeChoice ("translationMode", "Translation Check",
                                                  { "Off", "Mono", "Small Speaker", "Phone" }, 0));
    lowCut = addAutomatic (processor, &MasterParameters::lowCut);
    highCut = addAutomatic (processor, &MasterParameters::highCut);
    eqLocked = add (processor, makeBool ("eqLocked", "EQ Locked", false));
    compressorLocked = add (processor, makeBool ("compressorLocked", "Compressor Locked", false));
    stereoLocked = add (processor, makeBool ("stereoLocked", "Stereo Locked", false));
    maximizerLocked = add (processor, makeBool ("maximizerLocked", "Maximizer Locked", false));
}
} // namespace solmere
