#include "tools/render/OutputFiles.h"

namespace solmere::render
{
bool sameFile (const juce::File& a, const juce::File& b)
{
    if (a.getLinkedTarget().getFullPathName() == b.getLinkedTarget().getFullPathName())
        return true;
    // Hard links and other aliases share the file identifier (the inode on Linux).
    return a.existsAsFile() && b.existsAsFile() && a.getFileIdentifier() == b.getFileIdentifier();
}

bool writeAtomically (const juce::File& file, const void* data, size_t size)
{
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    if (! temporary.getFile().replaceWithData (data, size))
        return false;
    return temporary.overwriteTargetFileWithTemporary();
}
} // namespace solmere::render
