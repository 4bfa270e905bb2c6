/*
 * Measures where a master's true peak lands after a round trip through a lossy codec, using an
 * external ffmpeg. parseCodec reads a "name[:kbps]" option against the fixed codec table, and
 * findFfmpeg looks in two fixed paths. readThroughCodec encodes to one scratch file, decodes that
 * to 32-bit float WAV in a second, and reads the decoded samples through TruePeakReader. Scratch
 * files are registered as pending so a signal removes them, and their destructors delete them on
 * every return path. Failures come back as text in the reading.
 */
#include "tools/render/master/CodecCheck.h"

#include "core/DspMath.h"
#include "tools/render/PendingFiles.h"
#include "tools/render/TruePeakReader.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace solmere::render
{
namespace
{
    // A row gives the name the user types, the ffmpeg encoder, the output extension (which picks
    // the container) and the bit rate used when none is given.
    struct CodecRow
    {
        const char* name;
        const char* encoder;
        const char* extension;
        int defaultKbps;
    };
    // Bit rates a streaming service encodes at, on the lower side, where overshoots are largest.
    constexpr CodecRow codecRows[] {
        { "mp3", "libmp3lame", ".mp3", 128 },
        { "aac", "aac", ".m4a", 128 },
        { "opus", "libopus", ".opus", 96 },
    };

    // Exact match against lowercase names; an unknown name gives nullptr.
    const CodecRow* findRow (const juce::String& name)
    {
        for (const auto& row : codecRows)
            if (name == row.name)
                return &row;
        return nullptr;
    }

    /** Runs a command to its end; returns the first lines of what it said when it failed. */
    juce::String run (const juce::StringArray& command)
    {
        juce::ChildProcess child;
        if (! child.start (command, juce::ChildProcess::wantStdErr | juce::ChildProcess::wantStdOut))
            return "could not start " + command[0];
        // The output is drained before waiting, so a child that fills its pipe cannot stall the
        // wait.
        const auto said = child.readAllProcessOutput();
        child.waitForProcessToFinish (-1);
        if (child.getExitCode() != 0)
            return said.trim().isEmpty() ? juce::String ("ffmpeg failed") : said.trim().upToFirstOccurrenceOf ("\n", false, false);
        return {};
    }

    /** A file in the temporary folder that signals remove too. */
    struct ScratchFile
    {
        // Each object gets a fresh name in the temp folder, and the returned slot is kept so the
        // same entry can be dropped later.
        explicit ScratchFile (const juce::String& extension)
            : file (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("solmere-codec", extension, false)),
              slot (rememberPendingFile (file.getFullPathName().toRawUTF8()))
        {
        }
        // The file is deleted before its slot is forgotten, so a signal that arrives in between
        // still removes it.
        ~ScratchFile()
        {
            file.deleteFile();
            forgetPendingFile (slot);
        }
        juce::File file;
        int slot;
    };
} // namespace

std::optional<CodecChoice> parseCodec (const juce::String& text)
{
    // The name is trimmed and case-insensitive: " MP3:320k" looks up "mp3".
    const auto name = text.upToFirstOccurrenceOf (":", false, false).trim().toLowerCase();
    const auto* row = findRow (name);
    if (row == nullptr)
        return std::nullopt;
    // parseCodec never sets safe; it stays false here.
    CodecChoice choice { name, row->defaultKbps, false };
    if (text.containsChar (':'))
    {
        auto rate = text.fromFirstOccurrenceOf (":", false, false).trim().toLowerCase();
        if (rate.endsWith ("k"))
            rate = rate.dropLastCharacters (1);
        // After one trailing "k" is dropped, only one to four digits pass, so "320k" gives 320
        // while "", "1e3" and "96kbps" are rejected before getIntValue runs.
        if (rate.isEmpty() || ! rate.containsOnly ("0123456789") || rate.length() > 4)
            return std::nullopt;
        choice.kbps = rate.getIntValue();
        // Accepted bit rates run from 16 to 512 inclusive; "8" and "1000" give nothing.
        if (choice.kbps < 16 || choice.kbps > 512)
            return std::nullopt;
    }
    return choice;
}

juce::String findFfmpeg (juce::String& whyMissing)
{
    // Only these two locations are tried; PATH is not searched.
    for (const auto* path : { "/usr/bin/ffmpeg", "/usr/local/bin/ffmpeg" })
        if (juce::File (path).existsAsFile())
            return path;
    whyMissing = "--codec needs ffmpeg to encode and decode the master, and none was found (scripts/setup.sh installs it; "
                 "on Debian: apt-get install ffmpeg)";
    return {};
}

CodecReading readThroughCodec (const juce::String& ffmpeg, const juce::File& master, const CodecChoice& codec)
{
    CodecReading reading;
    reading.codec = codec;
    const auto* row = findRow (codec.name);
    // The codec is expected to come from parseCodec, so its name is in the table.
    jassert (row != nullptr);

    // Both scratch files are destroyed at every return below, so no early return leaves a file
    // behind.
    ScratchFile encoded (row->extension), decoded (".wav");
    // "-nostdin" keeps ffmpeg off the terminal, "-y" overwrites without asking, and "-v error"
    // limits its output to errors, so run reports an error line.
    if (auto problem = run ({ ffmpeg, "-nostdin", "-v", "error", "-y", "-i", master.getFullPathName(), "-c:a", row->encoder, "-b:a",
                              juce::String (codec.kbps) + "k", encoded.file.getFullPathName() });
        problem.isNotEmpty())
    {
        reading.error = "encoding to " + codec.describe() + " failed: " + problem;
        return reading;
    }
    // Decoding to float keeps samples above full scale that integer PCM would clip, so overshoots
    // still show in the peak.
    if (auto problem = run ({ ffmpeg, "-nostdin", "-v", "error", "-y", "-i", encoded.file.getFullPathName(), "-c:a", "pcm_f32le",
                              decoded.file.getFullPathName() });
        problem.isNotEmpty())
    {
        reading.error = "decoding the " + codec.describe() + " file failed: " + problem;
        return reading;
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (decoded.file));
    if (reader == nullptr)
    {
        reading.error = "could not read the decoded " + codec.describe() + " file";
        return reading;
    }
    const int channels = (int) reader->numChannels;
    TruePeakReader truePeak (channels);
    juce::AudioBuffer<float> buffer (channels, 65536);
    // Reads in chunks of 65536 samples; the last chunk holds what remains.
    for (juce::int64 done = 0; done < reader->lengthInSamples;)
    {
        const int n = (int) std::min<juce::int64> (buffer.getNumSamples(), reader->lengthInSamples - done);
        reader->read (&buffer, 0, n, done, true, true);
        for (int ch = 0; ch < channels; ++ch)
            truePeak.process (ch, buffer.getReadPointer (ch), n);
        done += n;
    }
    truePeak.finish();
    reading.truePeakDb = gainToDb (truePeak.getPeak());
    return reading;
}
} // namespace solmere::render
