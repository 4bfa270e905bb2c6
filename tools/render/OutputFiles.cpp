/*
 * Helpers for writing render outputs: choosing the audio format from the file extension, telling
 * whether two paths name one file, and replacing a file whole. writeAtomically registers its
 * temporary file in the pending-file table for the length of the write, so an interrupting signal
 * removes it.
 */
#include "tools/render/OutputFiles.h"

#include "tools/render/PendingFiles.h"

namespace solmere::render
{
juce::String outputFileTypeFor (const juce::File& file, OutputFileType& type)
{
    // Lowercased so "OUT.WAV" is accepted; on an error, type is left as it was.
    const auto extension = file.getFileExtension().toLowerCase();
    if (extension == ".wav")
        type = OutputFileType::wav;
    else if (extension == ".flac")
        type = OutputFileType::flac;
    else
        return "cannot write '" + file.getFileName() + "': the renderer writes WAV (.wav) or FLAC (.flac) files; "
               "name the output with one of those extensions";
    return {};
}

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
    // The slot is -1 when the table is full or the path too long; forgetPendingFile ignores it.
    const int slot = rememberPendingFile (temporary.getFile().getFullPathName().toRawUTF8());
    const bool written = temporary.getFile().replaceWithData (data, size) && temporary.overwriteTargetFileWithTemporary();
    forgetPendingFile (slot);
    return written;
}
} // namespace solmere::render
