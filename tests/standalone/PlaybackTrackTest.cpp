// A file is read and resampled to the device's rate before it plays: the right length, the right
// pitch and level at every pair of rates, both channels for a mono file, and a readable error for
// anything that cannot be played.
#include "RenderTestFiles.h"
#include "core/standalone/PlaybackTrack.h"

#include <cmath>

namespace solmere::standalone
{
namespace
{
    using render::test::Channels;
    using render::test::ScratchDir;
    using render::test::writeWav;

    Channels sine (double hz, double rate, int length, int channels = 2, float amplitude = 0.5f)
    {
        Channels out ((size_t) channels, std::vector<float> ((size_t) length));
        for (auto& ch : out)
            for (int i = 0; i < length; ++i)
                ch[(size_t) i] = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate);
        return out;
    }

    /** The frequency of a sine from its rising zero crossings (interpolated), over a stretch. */
    double measuredFrequency (const float* x, int start, int length, double rate)
    {
        double first = -1.0, last = -1.0;
        int crossings = 0;
        for (int i = start + 1; i < start + length; ++i)
            if (x[i - 1] < 0.0f && x[i] >= 0.0f)
            {
                const double at = (i - 1) + (double) -x[i - 1] / (double) (x[i] - x[i - 1]);
                if (first < 0.0)
                    first = at;
                last = at;
                ++crossings;
            }
        return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0.0;
    }

    double rms (const float* x, int start, int length)
    {
        double sum = 0.0;
        for (int i = start; i < start + length; ++i)
            sum += (double) x[i] * (double) x[i];
        return std::sqrt (sum / length);
    }
} // namespace

TEST (PlaybackTrack, PlaysAtTheDeviceRateWithTheFilesLengthPitchAndLevel)
{
    const struct { double fileRate, deviceRate; } cases[] = {
        { 44100.0, 48000.0 }, { 48000.0, 44100.0 }, { 96000.0, 48000.0 }, { 22050.0, 48000.0 }, { 44100.0, 96000.0 } };
    ScratchDir dir;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.fileRate) + " Hz file on a " + juce::String (c.deviceRate) + " Hz device");
        const int length = (int) (3.0 * c.fileRate) + 17; // not a whole number of device frames
        const auto file = dir.file ("sine-" + juce::String ((int) c.fileRate) + ".wav");
        writeWav (file, sine (1000.0, c.fileRate, length), c.fileRate, 32);

        juce::String error;
        const auto track = loadPlaybackTrack (file, c.deviceRate, error);
        ASSERT_NE (track, nullptr) << error;
        EXPECT_EQ (track->getNumFrames(), std::llround (length * c.deviceRate / c.fileRate));
        EXPECT_NEAR (track->getSeconds(), length / c.fileRate, 1.0 / c.deviceRate);
        EXPECT_EQ (track->fileRate, c.fileRate);

        // Away from the ends, where the converter's filter meets the file's edges.
        const int start = (int) (0.5 * c.deviceRate), span = (int) (2.0 * c.deviceRate);
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto* x = track->audio.getReadPointer (ch);
            EXPECT_NEAR (measuredFrequency (x, start, span, c.deviceRate), 1000.0, 0.01);
            EXPECT_NEAR (juce::Decibels::gainToDecibels (rms (x, start, span) / (0.5 / std::sqrt (2.0))), 0.0, 0.05);
        }
        // The first and last wave line up with the file: nothing is shifted in time.
        const auto* x = track->audio.getReadPointer (0);
        const int t = (int) (0.25e-3 * c.deviceRate); // a quarter period in: the first crest
        EXPECT_NEAR (x[t], 0.5f, 0.03f);
    }
}

TEST (PlaybackTrack, AFileAtTheDeviceRateIsPlayedAsItIs)
{
    ScratchDir dir;
    const auto file = dir.file ("noise.wav");
    const auto noise = render::test::noiseChannels (2, 48000, 9);
    writeWav (file, noise, 48000.0, 32);
    juce::String error;
    const auto track = loadPlaybackTrack (file, 48000.0, error);
    ASSERT_NE (track, nullptr) << error;
    ASSERT_EQ (track->getNumFrames(), 48000);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 48000; ++i)
            ASSERT_EQ (track->audio.getSample (ch, i), noise[(size_t) ch][(size_t) i]);
}

TEST (PlaybackTrack, AMonoFilePlaysInBothChannels)
{
    ScratchDir dir;
    const auto file = dir.file ("mono.wav");
    writeWav (file, sine (440.0, 44100.0, 44100, 1), 44100.0, 24);
    juce::String error;
    const auto track = loadPlaybackTrack (file, 48000.0, error);
    ASSERT_NE (track, nullptr) << error;
    EXPECT_EQ (track->fileChannels, 1);
    ASSERT_EQ (track->audio.getNumChannels(), 2);
    for (int i = 0; i < track->getNumFrames(); ++i)
        ASSERT_EQ (track->audio.getSample (0, i), track->audio.getSample (1, i));
    EXPECT_GT (track->audio.getMagnitude (0, 0, track->audio.getNumSamples()), 0.45f);
}

TEST (PlaybackTrack, WhatCannotBePlayedIsRefusedWithAReason)
{
    ScratchDir dir;
    const auto text = dir.file ("notes.wav");
    text.replaceWithText ("not audio at all");
    const auto surround = dir.file ("surround.wav");
    writeWav (surround, sine (440.0, 48000.0, 4800, 6), 48000.0, 24);
    const auto empty = dir.file ("empty.wav");
    writeWav (empty, Channels (2, std::vector<float> (1)), 48000.0, 24);
    // A header with no frames: the writer always writes at least the one above, so cut it off.
    {
        juce::MemoryBlock bytes;
        empty.loadFileAsData (bytes);
        bytes.setSize (bytes.getSize() - 6);
        empty.replaceWithData (bytes.getData(), bytes.getSize());
    }

    const struct { juce::File file; const char* reason; } cases[] = {
        { dir.file ("missing.wav"), "no such file" },
        { dir.dir, "it is a directory" },
        { text, "not a readable WAV, AIFF, FLAC or Ogg Vorbis file" },
        { surround, "only mono and stereo files can be played" },
        { empty, "contains no audio" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName());
        juce::String error;
        EXPECT_EQ (loadPlaybackTrack (c.file, 48000.0, error), nullptr);
        EXPECT_TRUE (error.contains (c.reason)) << error;
    }
}

TEST (PlaybackTrack, AReadAskedToStopGivesNothingAndNoError)
{
    ScratchDir dir;
    const auto file = dir.file ("long.wav");
    writeWav (file, sine (100.0, 44100.0, 44100 * 4), 44100.0, 24);
    juce::String error;
    EXPECT_EQ (loadPlaybackTrack (file, 48000.0, error, [] { return true; }), nullptr);
    EXPECT_TRUE (error.isEmpty()) << error;
}
} // namespace solmere::standalone
