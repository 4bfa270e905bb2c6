#pragma once

#include "master/PluginProcessor.h"

namespace solmere::render
{
/** Sets a parameter of Solmere Master from its identifier and plain-unit text, as the user would.
    A control the automatic correction drives (a band's amount or frequency, the low and high cut,
    compressor glue, speed and mix, stereo width, maximizer lift and ceiling) is set through the
    editor's own setter, so it becomes manual exactly as a control the user touched in the editor:
    Learn, Follow and Hold leave it where it was set. Every other parameter is set as a host sets it.
    Returns a one-line error, or an empty string on success. */
juce::String applyMasterSetting (PellixAudioProcessor& processor, const juce::String& id, const juce::String& text);

/** A requested ceiling on the parameter's step grid: the step at or below the request (never above
    it), within the parameter's range. */
float ceilingOnStep (const juce::RangedAudioParameter& parameter, double requestedDb);

/** True when the identifier names one of the controls above. */
bool isAutomaticControl (const juce::String& id);

/** The automatic controls the processor treats as manual now, by identifier: "compressorGlue",
    "compressorSpeed", "compressorMix", "stereoWidth", "limiterDrive", "limiterCeiling", "lowCut",
    "highCut", and a band's key ("presence") for a band whose amount and frequency are manual. */
juce::StringArray manualControls (const PellixAudioProcessor& processor);
} // namespace solmere::render
