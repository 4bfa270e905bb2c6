/*
 * Stores and reads the shell's remembered loop and last folder in a PropertySet, the loop as a
 * file path with start and end in seconds. Values read back are checked, so a missing, relative or
 * stale entry gives a harmless default.
 */
#include "core/standalone/ShellSettings.h"

namespace solmere::standalone
{
void saveLoop (juce::PropertySet& settings, const RememberedLoop& loop)
{
    settings.setValue (settingsKeys::loopFile, loop.file.getFullPathName());
    settings.setValue (settingsKeys::loopStart, loop.start);
    settings.setValue (settingsKeys::loopEnd, loop.end);
    settings.setValue (settingsKeys::loopOn, loop.on);
}

RememberedLoop loadLoop (const juce::PropertySet& settings)
{
    RememberedLoop loop;
    const auto path = settings.getValue (settingsKeys::loopFile);
    // An empty or relative path leaves the file empty, so the loop matches no track.
    if (juce::File::isAbsolutePath (path))
        loop.file = juce::File (path);
    loop.start = settings.getDoubleValue (settingsKeys::loopStart, 0.0);
    loop.end = settings.getDoubleValue (settingsKeys::loopEnd, 0.0);
    // Looping is on only for a range with positive length, whatever was stored.
    loop.on = settings.getBoolValue (settingsKeys::loopOn, false) && loop.end > loop.start;
    return loop;
}

juce::File lastFolder (const juce::PropertySet& settings)
{
    const auto path = settings.getValue (settingsKeys::lastFolder);
    // Falls back to the Music folder when nothing is stored, the path is relative, or the folder
    // no longer exists.
    if (juce::File::isAbsolutePath (path) && juce::File (path).isDirectory())
        return juce::File (path);
    return juce::File::getSpecialLocation (juce::File::userMusicDirectory);
}

void rememberFolder (juce::PropertySet& settings, const juce::File& fileOrFolder)
{
    // A file gives its parent folder, so both an opened file and an export target can be passed.
    const auto folder = fileOrFolder.isDirectory() ? fileOrFolder : fileOrFolder.getParentDirectory();
    settings.setValue (settingsKeys::lastFolder, folder.getFullPathName());
}
} // namespace solmere::standalone
