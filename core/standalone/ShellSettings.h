#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace solmere::standalone
{
/** What the standalone shell keeps in the application's settings file beside the framework's own
    keys (audio setup, input mute, window position, processor state). */
namespace settingsKeys
{
inline constexpr const char* lastFolder = "shellLastFolder";   // where Open… and Export… start
inline constexpr const char* loopFile = "shellLoopFile";       // the file the loop belongs to
inline constexpr const char* loopStart = "shellLoopStart";     // seconds
inline constexpr const char* loopEnd = "shellLoopEnd";         // seconds
inline constexpr const char* loopOn = "shellLoopOn";
inline constexpr const char* listenToMix = "shellListenToMix"; // the A/B choice: true hears the mix
inline constexpr const char* matchLoudness = "shellMatchLoudness"; // the mix at the master's loudness
inline constexpr const char* exportBits = "shellExportBits";   // 16, 24 or 32 (float)
} // namespace settingsKeys

/** A loop region remembered for one file, in seconds. */
struct RememberedLoop
{
    juce::File file;
    double start = 0.0, end = 0.0;
    bool on = false;
};

void saveLoop (juce::PropertySet& settings, const RememberedLoop& loop);
RememberedLoop loadLoop (const juce::PropertySet& settings);

/** The folder the file choosers start in: the last one used, else the user's music folder. */
juce::File lastFolder (const juce::PropertySet& settings);
void rememberFolder (juce::PropertySet& settings, const juce::File& fileOrFolder);
} // namespace solmere::standalone
