// Source detection on real recordings: the corpus scripts/source_corpus.py cuts and renders from
// Debian packages (drum kits, sampled instruments, recorded speech, game music). The folder comes
// from SOLMERE_SOURCE_CORPUS; CTest builds it first. A kind whose package is missing is skipped.
#include "eq/LearnGoals.h"
#include "eq/PluginProcessor.h"
#include "tools/render/AudioSources.h"
#include "tools/render/eq/EqRenderer.h"
#include "tools/render/eq/EqSummary.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace solmere::eq
{
namespace
{
// One usable manifest row: the audio file, its kind from the second column, and the source
// description from the fourth.
struct Recording
{
    juce::File file;
    juce::String kind, source;
};

// Returns a default File when the variable is unset, which haveCorpus treats as no corpus.
juce::File corpusFolder()
{
    const auto* dir = std::getenv ("SOLMERE_SOURCE_CORPUS");
    return dir != nullptr ? juce::File (juce::String::fromUTF8 (dir)) : juce::File();
}

// Reads manifest.tsv in the corpus folder; a missing manifest yields no lines and so an empty
// list.
std::vector<Recording> corpus()
{
    std::vector<Recording> found;
    const auto folder = corpusFolder();
    juce::StringArray lines;
    folder.getChildFile ("manifest.tsv").readLines (lines);
    // Starts at 1 to pass over the header row. Rows with fewer than four tab-separated fields, or
    // whose file is absent, are left out, which is how a kind without its package drops out.
    for (int i = 1; i < lines.size(); ++i)
    {
        const auto fields = juce::StringArray::fromTokens (lines[i], "\t", "");
        if (fields.size() >= 4 && folder.getChildFile (fields[0]).existsAsFile())
            found.push_back ({ folder.getChildFile (fields[0]), fields[1], fields[3] });
    }
    return found;
}

// Kinds outside the map give -1, which no detected context equals; the block-size and rate test
// skips such recordings.
int expectedContext (const juce::String& kind)
{
    static const std::map<juce::String, int> contexts { { "bass", contextBass }, { "guitar", contextGuitar }, { "drums", contextDrums },
                                                        { "vocals", contextVocals }, { "mix", contextMix } };
    const auto it = contexts.find (kind);
    return it != contexts.end() ? it->second : -1;
}

/** A whole recording as float channels. */
struct Audio
{
    std::vector<std::vector<float>> channels;
    double rate = 48000.0;
};

// Reads the entire file into one buffer and copies each channel into its own vector. On an open
// failure it returns an Audio with no channels and the default 48 kHz rate.
Audio load (const juce::File& file)
{
    juce::String error;
    auto source = render::openFileSource (file, error, "analysed");
    if (source == nullptr)
        return {};
    juce::AudioBuffer<float> buffer (source->getNumChannels(), (int) source->getLengthInSamples());
    source->read (buffer, buffer.getNumSamples());
    Audio audio;
    audio.rate = source->getSampleRate();
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        audio.channels.emplace_back (buffer.getReadPointer (ch), buffer.getReadPointer (ch) + buffer.getNumSamples());
    return audio;
}

/** The recording at another rate, resampled by ffmpeg (a resampler with a proper anti-aliasing
    filter); nothing when ffmpeg is not there. */
std::optional<Audio> loadAtRate (const juce::File& file, double rate)
{
    // ffmpeg writes 32-bit float WAV at the requested rate into a temporary file. Any failure to
    // start, a run longer than 60 s or a non-zero exit gives nullopt.
    const auto converted = juce::File::createTempFile (".wav");
    juce::ChildProcess ffmpeg;
    const juce::StringArray command { "ffmpeg", "-v", "error", "-y", "-i", file.getFullPathName(), "-ar",
                                      juce::String ((int) rate), "-c:a", "pcm_f32le", converted.getFullPathName() };
    if (! ffmpeg.start (command) || ! ffmpeg.waitForProcessToFinish (60000) || ffmpeg.getExitCode() != 0)
        return std::nullopt;
    auto audio = load (converted);
    converted.deleteFile();
    return audio;
}

struct Detection
{
    int finalContext = contextGeneral;
    std::optional<double> firstDecision; // seconds at which a concrete source was first adopted
    // Counts every block after which the effective context differs from the previous one,
    // including a return to general.
    int changes = 0;
};

/** Plays audio to a fresh processor with the source on Auto, in blocks of blockSize. */
Detection detect (const Audio& audio, int blockSize)
{
    PellixAudioProcessor p;
    const int numChannels = (int) audio.channels.size();
    // Mono for a one-channel file, stereo otherwise, on both input and output, so the layout
    // matches the buffers passed in.
    const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    p.setBusesLayout (layout);
    // Selects the automatic source goal before prepareToPlay, so detection runs from the first
    // block.
    p.setLearnProfileFromEditor (autoSourceGoal);
    p.prepareToPlay (audio.rate, blockSize);

    Detection d;
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;
    const int length = (int) audio.channels[0].size();
    int last = contextGeneral;
    for (int start = 0; start < length; start += blockSize)
    {
        const int n = std::min (blockSize, length - start);
        // The last block may be shorter than blockSize. Keeping the allocation lets the buffer
        // shrink without reallocating.
        buffer.setSize (numChannels, n, false, false, true);
        for (int ch = 0; ch < numChannels; ++ch)
            buffer.copyFrom (ch, 0, audio.channels[(size_t) ch].data() + start, n);
        p.processBlock (buffer, midi);
        // The context is polled only between blocks, so a decision is timed at the end of the
        // block in which it appeared. With 512-sample blocks at 48 kHz, a change seen after the
        // third block records (1024 + 512) / 48000 = 0.032 s.
        const int now = p.getEffectiveSourceContext();
        if (now != last)
        {
            ++d.changes;
            // Only the first move to a concrete source sets the time; later changes just add to
            // the count.
            if (! d.firstDecision && now != contextGeneral)
                d.firstDecision = (start + n) / audio.rate;
            last = now;
        }
    }
    d.finalContext = last;
    return d;
}

bool haveCorpus()
{
    // Needs both the variable set and at least one manifest row with an existing file.
    return corpusFolder() != juce::File() && ! corpus().empty();
}
} // namespace

TEST (EqSourceCorpus, RealRecordingsAreHeardAsWhatTheyAre)
{
    if (! haveCorpus())
        GTEST_SKIP() << "no source corpus: run scripts/source_corpus.py and set SOLMERE_SOURCE_CORPUS";

    std::map<juce::String, std::pair<int, int>> rightOfKind; // kind -> (right, total)
    for (const auto& r : corpus())
    {
        const auto d = detect (load (r.file), 512);
        const int expected = expectedContext (r.kind);
        SCOPED_TRACE (r.file.getFileName() + " (" + r.source + "): " + sourceContextName (d.finalContext));
        // operator[] creates a zero pair for a new kind, and the binding refers into the map, so
        // the increments below update it.
        auto& [right, total] = rightOfKind[r.kind];
        ++total;
        right += d.finalContext == expected ? 1 : 0;
        // Never adopted as a voice or a drum kit when it is something else.
        if (r.kind != "vocals")
        {
            EXPECT_NE (d.finalContext, contextVocals);
        }
        if (r.kind != "drums")
        {
            EXPECT_NE (d.finalContext, contextDrums);
        }
    }
    // Basses, guitars, voices and mixes are found on two of three held-out recordings at least; drum
    // kits on some (in these 12 s excerpts a kit that pauses a lot has not yet heard enough to decide).
    for (const auto& kind : { "bass", "guitar", "vocals", "mix" })
    {
        // Integer form of right / total ≥ 2/3: 2 of 3 passes (6 ≥ 6), 1 of 2 fails (3 < 4). A kind
        // with no recordings gives 0 ≥ 0 and passes.
        const auto [right, total] = rightOfKind[kind];
        EXPECT_GE (right * 3, total * 2) << kind << ": " << right << " of " << total << " right";
    }
    const auto [kitsRight, kits] = rightOfKind["drums"];
    if (kits > 0)
    {
        EXPECT_GE (kitsRight, 1) << "no drum kit of " << kits << " found";
    }
}

TEST (EqSourceCorpus, TheDecisionDoesNotDependOnBlockSizeOrRate)
{
    if (! haveCorpus())
        GTEST_SKIP() << "no source corpus: run scripts/source_corpus.py and set SOLMERE_SOURCE_CORPUS";

    // Every recording that is detected at all.
    for (const auto& r : corpus())
    {
        // Only recordings with an expected source, and that reach a decision at 512 samples, serve
        // as a reference.
        if (expectedContext (r.kind) < 0)
            continue;
        const auto audio = load (r.file);
        const auto reference = detect (audio, 512);
        if (! reference.firstDecision)
            continue;
        SCOPED_TRACE (r.file.getFileName() + " (" + r.source + ")");

        // The 1000-sample size also covers blocks that are not powers of two. The 0.5 s tolerance
        // below exceeds the timing grain, which is largest for 4096 samples (about 0.085 s at 48
        // kHz).
        for (int blockSize : { 32, 64, 1000, 4096 })
        {
            const auto d = detect (audio, blockSize);
            EXPECT_EQ (d.finalContext, reference.finalContext) << "block " << blockSize;
            ASSERT_TRUE (d.firstDecision.has_value()) << "block " << blockSize;
            EXPECT_NEAR (*d.firstDecision, *reference.firstDecision, 0.5) << "block " << blockSize;
        }
        for (double rate : { 44100.0, 88200.0, 96000.0 })
        {
            const auto resampled = loadAtRate (r.file, rate);
            // A missing ffmpeg fails the test here rather than skipping it.
            ASSERT_TRUE (resampled.has_value()) << "ffmpeg could not resample to " << rate << " Hz";
            const auto d = detect (*resampled, 512);
            EXPECT_EQ (d.finalContext, reference.finalContext) << rate << " Hz";
            ASSERT_TRUE (d.firstDecision.has_value()) << rate << " Hz";
            EXPECT_NEAR (*d.firstDecision, *reference.firstDecision, 0.5) << rate << " Hz";
        }
    }
}
} // namespace solmere::eq

namespace solmere::eq
{
TEST (EqSourceCorpus, AutoLearnsWithWhatItDetected)
{
    if (! haveCorpus())
        GTEST_SKIP() << "no source corpus: run scripts/source_corpus.py and set SOLMERE_SOURCE_CORPUS";

    // One output file serves every render and is overwritten each time; only the summaries are
    // compared.
    const auto out = juce::File::createTempFile (".wav");
    // Renders with learning followed by holding, under the given goal and parameter settings, and
    // returns the render's result with its summary.
    auto learnWith = [&] (const juce::File& input, int goal, std::vector<std::pair<juce::String, juce::String>> settings)
    {
        render::EqRenderOptions o;
        o.program = "eq";
        o.input = input;
        o.output = out;
        o.format = render::SampleFormat::float32;
        o.progress = false;
        o.correction = render::CorrectionRun::learnThenHold;
        o.goal = goal;
        o.settings = std::move (settings);
        return render::renderEq (o);
    };

    int compared = 0;
    for (const auto& r : corpus())
    {
        const auto automatic = learnWith (r.file, autoSourceGoal, {});
        ASSERT_EQ (automatic.exitCode, 0) << automatic.error;
        // Recordings where automatic learning adopted no source give nothing to compare against.
        if (! automatic.summary.learnedSourceDetected)
            continue;
        SCOPED_TRACE (r.file.getFileName() + " learned as " + sourceContextName (automatic.summary.learnedSource));
        ++compared;
        // The same source chosen by hand: the saved-session goal with that context.
        const auto byHand = learnWith (r.file, legacySourceGoal, { { "sourceContext", sourceContextName (automatic.summary.learnedSource) } });
        ASSERT_EQ (byHand.exitCode, 0) << byHand.error;
        for (int b = 0; b < numBands; ++b)
        {
            // Gains must agree within 0.05 dB and frequencies within 1 %; the cuts follow with 0.5
            // Hz for the low cut and 50 Hz for the high cut.
            EXPECT_NEAR (automatic.summary.bandGainDb[b], byHand.summary.bandGainDb[b], 0.05) << "band " << b;
            EXPECT_NEAR (automatic.summary.bandFrequencyHz[b], byHand.summary.bandFrequencyHz[b],
                         0.01f * byHand.summary.bandFrequencyHz[b]) << "band " << b;
        }
        EXPECT_NEAR (automatic.summary.lowCutHz, byHand.summary.lowCutHz, 0.5);
        EXPECT_NEAR (automatic.summary.highCutHz, byHand.summary.highCutHz, 50.0);
        EXPECT_TRUE (formatEqSummary (automatic.summary).contains ("the EQ was learned as"));

        // The same recording at 44.1 kHz learns as the same source, decided first within half a second.
        const auto converted = juce::File::createTempFile (".wav");
        juce::ChildProcess ffmpeg;
        ASSERT_TRUE (ffmpeg.start (juce::StringArray { "ffmpeg", "-v", "error", "-y", "-i", r.file.getFullPathName(), "-ar", "44100",
                                                       "-c:a", "pcm_f32le", converted.getFullPathName() })
                     && ffmpeg.waitForProcessToFinish (60000) && ffmpeg.getExitCode() == 0);
        const auto at44 = learnWith (converted, autoSourceGoal, {});
        converted.deleteFile();
        ASSERT_EQ (at44.exitCode, 0) << at44.error;
        EXPECT_EQ (at44.summary.learnedSource, automatic.summary.learnedSource) << "at 44.1 kHz";
        // Time of the first change to a concrete source, or -1 when there is none.
        auto firstDecision = [] (const render::EqRenderSummary& s)
        {
            for (const auto& change : s.detection.getChanges())
                if (change.context != contextGeneral)
                    return change.seconds;
            return -1.0;
        };
        EXPECT_NEAR (firstDecision (at44.summary), firstDecision (automatic.summary), 0.5) << "at 44.1 kHz";
    }
    out.deleteFile();
    // Fails when the loop compared nothing, so a corpus where no recording is detected does not
    // pass silently.
    EXPECT_GT (compared, 0) << "no recording of the corpus was detected as a source";
}
} // namespace solmere::eq
