// The audio thread's side of file playback: it plays the track sample for sample, loops and stops
// where it should, makes no heap call, and the "Mix / Master" comparison is loudness-matched and
// switches without a click.
#include "AllocationCounter.h"
#include "RenderTestFiles.h"
#include "core/standalone/FilePlayback.h"

#include <cmath>

namespace solmere::standalone
{
namespace
{
    constexpr double rate = 48000.0;
    constexpr int block = 256;

    /** A track whose sample n holds n / 1e6 in both channels, so the output tells which frame played. */
    std::shared_ptr<const PlaybackTrack> indexTrack (int frames)
    {
        auto t = std::make_shared<PlaybackTrack>();
        t->playRate = t->fileRate = rate;
        t->audio.setSize (2, frames);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < frames; ++i)
                t->audio.setSample (ch, i, (float) i * 1.0e-6f);
        return t;
    }

    std::shared_ptr<const PlaybackTrack> trackOf (const render::test::Channels& audio)
    {
        auto t = std::make_shared<PlaybackTrack>();
        t->playRate = t->fileRate = rate;
        t->audio.setSize (2, (int) audio[0].size());
        for (int ch = 0; ch < 2; ++ch)
            t->audio.copyFrom (ch, 0, audio[(size_t) std::min<int> (ch, (int) audio.size() - 1)].data(), (int) audio[0].size());
        return t;
    }

    /** Stands in for the processor: output = gain * input through a one-pole low-pass (a tone change). */
    struct ToyProcessor
    {
        float gain = 1.0f, pole = 0.0f;
        float state[2] {};
        void process (const float* const* in, float* const* out, int n)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                {
                    state[ch] = (1.0f - pole) * in[ch][i] + pole * state[ch];
                    out[ch][i] = gain * state[ch];
                }
        }
    };

    /** One audio callback as the shell's holder runs it; returns false when there is no file. */
    bool runCallback (FilePlayback& playback, ToyProcessor& processor, juce::AudioBuffer<float>& out, int n = block)
    {
        const auto* in = playback.nextInput (n);
        if (in == nullptr)
            return false;
        processor.process (in, out.getArrayOfWritePointers(), n);
        playback.afterProcessing (out.getArrayOfWritePointers(), out.getNumChannels(), n);
        return true;
    }
} // namespace

TEST (FilePlayback, PlaysTheTrackFrameForFrameAfterAShortFadeIn)
{
    FilePlayback playback;
    playback.prepare (rate, block);
    ToyProcessor identity;
    juce::AudioBuffer<float> out (2, block);
    EXPECT_FALSE (runCallback (playback, identity, out)) << "no file: the live input applies";

    playback.setTrack (indexTrack (48000));
    playback.seek (1000);
    playback.setPlaying (true);
    std::vector<float> heard;
    for (int b = 0; b < 8; ++b)
    {
        ASSERT_TRUE (runCallback (playback, identity, out));
        heard.insert (heard.end(), out.getReadPointer (0), out.getReadPointer (0) + block);
    }
    const int fade = (int) std::ceil (FilePlayback::pauseFadeSeconds * rate);
    for (int i = fade; i < (int) heard.size(); ++i)
        ASSERT_FLOAT_EQ (heard[(size_t) i], (float) (1000 + i) * 1.0e-6f) << i;
    EXPECT_EQ (playback.getPosition(), 1000 + 8 * block);
}

TEST (FilePlayback, LoopsTheRegionAndStopsAtTheEndOfTheFile)
{
    FilePlayback playback;
    playback.prepare (rate, block);
    ToyProcessor identity;
    juce::AudioBuffer<float> out (2, block);
    const int frames = 20000;
    playback.setTrack (indexTrack (frames));

    playback.setLoop (5000, 5600, true);
    playback.seek (5000);
    playback.setPlaying (true);
    for (int b = 0; b < 40; ++b)
    {
        ASSERT_TRUE (runCallback (playback, identity, out));
        for (int i = 0; i < block; ++i)
        {
            const auto frame = std::lround (out.getSample (1, i) / 1.0e-6f);
            if (out.getSample (1, i) != 0.0f && b > 0)
            {
                ASSERT_TRUE (frame >= 5000 && frame < 5600) << "frame " << frame << " outside the loop";
            }
        }
        ASSERT_GE (playback.getPosition(), 5000);
        ASSERT_LE (playback.getPosition(), 5600);
    }

    // Loop off: it plays on to the end, then stops, ready to play again from the start.
    playback.setLoop (5000, 5600, false);
    for (int b = 0; b < frames / block + 2 && playback.isPlaying(); ++b)
        runCallback (playback, identity, out);
    EXPECT_FALSE (playback.isPlaying());
    EXPECT_EQ (playback.getPosition(), 0);
    runCallback (playback, identity, out);
    EXPECT_EQ (out.getMagnitude (0, block), 0.0f) << "silence once stopped";
}

TEST (FilePlayback, ATrackReadForAnotherRateStaysSilentUntilItIsReadAgain)
{
    FilePlayback playback;
    playback.prepare (rate, block);
    ToyProcessor identity;
    juce::AudioBuffer<float> out (2, block);
    playback.setTrack (indexTrack (48000));
    playback.seek (20000);
    playback.setPlaying (true);
    runCallback (playback, identity, out);
    EXPECT_GT (out.getMagnitude (0, block), 0.0f);

    playback.prepare (44100.0, block); // the device now runs at 44.1 kHz
    for (int b = 0; b < 4; ++b)
    {
        ASSERT_TRUE (runCallback (playback, identity, out)) << "the file, not the live input, feeds the processor";
        EXPECT_EQ (out.getMagnitude (0, block), 0.0f) << "a 48 kHz track would play 9 % sharp";
    }
}

TEST (FilePlayback, ThePlaybackPathMakesNoHeapCall)
{
    FilePlayback playback;
    playback.prepare (rate, block);
    ToyProcessor processor { 2.0f, 0.5f };
    juce::AudioBuffer<float> out (2, block);
    auto first = trackOf (render::test::pinkNoise (48000 * 2, 4));
    auto second = indexTrack (30000);

    long heapCalls = 0;
    for (int round = 0; round < 2; ++round)
    {
        playback.setTrack (round == 0 ? first : second); // the message thread's part, outside the probe
        playback.setPlaying (true);
        solmere::test::AllocationProbe probe;
        for (int b = 0; b < 600; ++b)
        {
            // Requests from the message thread land between callbacks.
            if (b == 100) playback.setListenToMix (true);
            if (b == 200) playback.seek (12345);
            if (b == 250) playback.setLoop (1000, 9000, true);
            if (b == 300) playback.setProcessorLatency (480);
            if (b == 400) playback.setListenToMix (false);
            if (b == 450) playback.setPlaying (false);
            if (b == 500) playback.setPlaying (true);
            runCallback (playback, processor, out, b % 2 == 0 ? block : 37);
        }
        heapCalls += probe.count();
    }
    EXPECT_EQ (heapCalls, 0);
    playback.releaseRetired();
}

TEST (FilePlayback, TheMixIsPlayedAtTheMastersLoudness)
{
    SOLMERE_REQUIRE_FFMPEG();
    // A master 7 dB louder and darker than the mix, as the processor might make it.
    const struct { float gain, pole; } masters[] = { { 2.24f, 0.3f }, { 0.5f, 0.0f } };
    for (const auto& m : masters)
    {
        SCOPED_TRACE (m.gain);
        FilePlayback playback;
        playback.prepare (rate, block);
        ToyProcessor processor { m.gain, m.pole };
        playback.setTrack (trackOf (render::test::pinkNoise ((int) rate * 40, 21)));
        playback.setPlaying (true);
        juce::AudioBuffer<float> out (2, block);
        const int blocksPerPass = (int) (10.0 * rate) / block;

        render::test::Channels master (2), mix (2);
        const auto record = [&] (render::test::Channels& into)
        {
            for (int b = 0; b < blocksPerPass; ++b)
            {
                runCallback (playback, processor, out);
                for (int ch = 0; ch < 2; ++ch)
                    into[(size_t) ch].insert (into[(size_t) ch].end(), out.getReadPointer (ch), out.getReadPointer (ch) + block);
            }
        };
        record (master);                  // 0-10 s: the master, while both sides are measured
        playback.setListenToMix (true);
        for (int b = 0; b < 10; ++b)      // the crossfade
            runCallback (playback, processor, out);
        record (mix);                     // then 10 s of the mix at the matched level

        render::test::ScratchDir dir;
        const auto a = dir.file ("master.wav"), b = dir.file ("mix.wav");
        render::test::writeWav (a, master, rate);
        render::test::writeWav (b, mix, rate);
        const auto masterReading = render::test::readEbur128 (a), mixReading = render::test::readEbur128 (b);
        ASSERT_TRUE (masterReading.available && mixReading.available);
        EXPECT_NEAR (mixReading.integrated, masterReading.integrated, 0.2)
            << "match gain " << playback.getMatchGainDb() << " dB";

        // Unmatched, the mix plays as it is: as far from the master as the processor's gain makes it.
        playback.setLoudnessMatched (false);
        render::test::Channels plain (2);
        for (int b2 = 0; b2 < 10; ++b2)
            runCallback (playback, processor, out);
        record (plain);
        render::test::writeWav (b, plain, rate);
        EXPECT_GT (std::abs (render::test::readEbur128 (b).integrated - masterReading.integrated), 4.0);
    }
}

TEST (FilePlayback, SwitchingBetweenMixAndMasterMakesNoClick)
{
    // The master is the mix upside down: a hard switch would jump by twice the signal.
    FilePlayback playback;
    playback.prepare (rate, block);
    ToyProcessor inverted { -1.0f, 0.0f };
    render::test::Channels sine (2, std::vector<float> ((size_t) rate * 4));
    for (auto& ch : sine)
        for (size_t i = 0; i < ch.size(); ++i)
            ch[i] = 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 200.0 * (double) i / rate);
    playback.setTrack (trackOf (sine));
    playback.setPlaying (true);
    juce::AudioBuffer<float> out (2, block);

    std::vector<float> heard;
    for (int b = 0; b < 400; ++b)
    {
        if (b == 200 || b == 300)
            playback.setListenToMix (b == 200);
        runCallback (playback, inverted, out);
        heard.insert (heard.end(), out.getReadPointer (0), out.getReadPointer (0) + block);
    }
    // The steepest step of a steady 200 Hz sine of 0.5 is 0.5 * 2 pi 200 / 48000 = 0.013 per sample.
    float steepest = 0.0f;
    for (size_t i = 40 * block; i < heard.size(); ++i)
        steepest = std::max (steepest, std::abs (heard[i] - heard[i - 1]));
    EXPECT_LT (steepest, 0.02f);
}
} // namespace solmere::standalone
