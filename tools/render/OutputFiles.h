#pragma once

#include <juce_core/juce_core.h>

namespace solmere::render
{
/** The audio file formats the renderer writes, chosen by the output's extension. */
enum class OutputFileType
{
    wav,
    flac
};

/** The type an output path names (".wav" or ".flac", any case), or an error naming what is accepted. */
juce::String outputFileTypeFor (const juce::File& file, OutputFileType& type);

/** True when two paths name one file: the same path after following links, or one file under two
    names (hard links share the file identifier). */
bool sameFile (const juce::File& a, const juce::File& b);

/** Writes the bytes to a temporary file beside the target and moves it over the target: the file
    appears complete or not at all. */
bool writeAtomically (const juce::File& file, const void* data, size_t size);
} // namespace solmere::render
