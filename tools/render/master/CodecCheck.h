#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace solmere::render
{
/** A lossy codec a master is checked through, and its bit rate. */
struct CodecChoice
{
    juce::String name; // "mp3", "aac" or "opus"
    int kbps = 0;
    bool safe = false; // the ceiling comes down until this codec's decoded file stays under it

    juce::String describe() const { return name + " " + juce::String (kbps) + "k"; }
};

/** "aac", "opus:96", "mp3:320k"; nothing when the text names no codec or an unusable bit rate. */
std::optional<CodecChoice> parseCodec (const juce::String& text);

/** What a master reads after a trip through a codec. */
struct CodecReading
{
    CodecChoice codec;
    float truePeakDb = -100.0f; // of the decoded file, with the standard's four-times filter
    juce::String error;         // why the trip failed; empty when it worked
};

/** The ffmpeg the renderer runs, or an empty string with the reason in whyMissing. */
juce::String findFfmpeg (juce::String& whyMissing);

/** Encodes the file with ffmpeg at the codec's bit rate, decodes it to float and reads its true peak.
    The encoded and decoded files live in a temporary folder that is gone afterwards (and on a signal). */
CodecReading readThroughCodec (const juce::String& ffmpeg, const juce::File& master, const CodecChoice& codec);
} // namespace solmere::render
