// The window's content with a stand-in processor: a file that cannot be opened is named in the
// window and changes nothing; the framework's input protection shows as a notice with a plain way
// out, remembered; the loop, the A/B choice and the folder are kept in the settings.
#include "StubProcessor.h"
#include "RenderTestFiles.h"
#include "core/standalone/ShellContent.h"

namespace solmere::standalone
{
namespace
{
    using render::test::ScratchDir;

    /** Stereo in and out, no editor of its own (the framework's generic one stands in). */
    struct StandInProcessor : test::StubProcessor
    {
        // Declares a stereo input bus and a stereo output bus, so the shell has a two-channel path
        // into and out of the processor.
        StandInProcessor()
            : StubProcessor (BusesProperties().withInput ("In", juce::AudioChannelSet::stereo())
                                               .withOutput ("Out", juce::AudioChannelSet::stereo())) {}
        // Writes exactly the five bytes "state". The export test checks that the request's state
        // reads back as "state", which shows the processor's saved state is what gets handed to
        // the renderer.
        void getStateInformation (juce::MemoryBlock& block) override { block.append ("state", 5); }
    };

    // Implements ShellHost entirely in memory. Each test reads the members directly to see what
    // ShellContent changed: the settings, the mute value and the count of saves.
    struct StandInHost : ShellHost
    {
        StandInProcessor processor;
        FilePlayback playback;
        juce::PropertySet settings;
        // Starts true, so the input protection is on when a ShellContent is built.
        juce::Value mute { true };
        // Together with the mute value, this is what makes the mute notice appear on construction;
        // the mute test sets it false to check that the notice then stays hidden.
        bool feedbackRisk = true;
        // Counts calls to saveMuteChoice; the mute test expects exactly one after a single click.
        int muteSaves = 0;

        juce::AudioProcessor& getProcessor() override { return processor; }
        FilePlayback& getPlayback() override { return playback; }
        // Returns the address of a member, so the settings outlive any ShellContent built on this
        // host. That is why the loop test can read the saved folder after its first content is
        // destroyed.
        juce::PropertySet* getSettings() override { return &settings; }
        bool hasFeedbackRisk() const override { return feedbackRisk; }
        juce::Value& getMuteInputValue() override { return mute; }
        void saveMuteChoice() override { ++muteSaves; }
    };

    // Writes stereo 24-bit noise at 44.1 kHz, seconds * 44100 frames long (88200 by default). The
    // rate differs from the 48 kHz device used here, so every open also resamples.
    juce::File writeSong (const ScratchDir& dir, const juce::String& name, double seconds = 2.0)
    {
        const auto file = dir.file (name);
        render::test::writeWav (file, render::test::noiseChannels (2, (int) (seconds * 44100.0), 1, 0.2f), 44100.0, 24);
        return file;
    }
} // namespace

TEST (ShellContent, AFileThatCannotBeOpenedIsNamedInTheWindowAndChangesNothing)
{
    ScratchDir dir;
    StandInHost host;
    // Prepared before the content exists, so the file is read at 48 kHz.
    host.playback.prepare (48000.0, 256);
    // An empty export function: this test never exports.
    ShellContent content (host, {});
    content.openFile (writeSong (dir, "song.wav"));
    // Called after each openFile so the outcome of the read is in place before the next line
    // checks it.
    content.finishLoading();
    const auto playing = host.playback.getTrack();
    ASSERT_NE (playing, nullptr);
    host.playback.setPlaying (true);
    // No callback runs in this test, so the position stays at 4800 unless an open disturbs it; the
    // loop below relies on that.
    host.playback.seek (4800);
    EXPECT_FALSE (content.getMessage().isVisible());

    const auto text = dir.file ("text.wav");
    text.replaceWithText ("RIFF? no");
    const auto surround = dir.file ("surround.wav");
    render::test::writeWav (surround, render::test::noiseChannels (6, 4800, 2), 48000.0, 24);
    // The same reasons loadPlaybackTrack gives; the window shows them after its own prefix.
    const struct { juce::File file; const char* reason; } cases[] = {
        { dir.file ("gone.flac"), "no such file" },
        { text, "not a readable WAV, AIFF, FLAC or Ogg Vorbis file" },
        { surround, "only mono and stereo files can be played" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName());
        content.openFile (c.file);
        content.finishLoading();
        EXPECT_TRUE (content.getMessage().isVisible());
        EXPECT_TRUE (content.getMessage().getMessage().startsWith ("Could not open the file: ")) << content.getMessage().getMessage();
        EXPECT_TRUE (content.getMessage().getMessage().contains (c.reason)) << content.getMessage().getMessage();
        // The same shared track object, not a copy or a reload of it.
        EXPECT_EQ (host.playback.getTrack(), playing) << "the open file stays";
        EXPECT_TRUE (host.playback.isPlaying());
        EXPECT_EQ (host.playback.getPosition(), 4800);
        EXPECT_EQ (content.getFileBar().getState().fileName, "song.wav");
        EXPECT_FALSE (content.getFileBar().getState().loading);
    }
    // The message takes a NoticeBar of height between the file bar and the editor; on dismissal
    // the content shrinks by exactly that height.
    EXPECT_EQ (content.getHeight(), content.getEditor()->getHeight() + FileBar::height + NoticeBar::height)
        << "the message has its own bar above the editor";

    // Dismissed, the window is as before.
    content.getMessage().getFirstAction().triggerClick();
    // Lets anything the click posted to the message thread run before the state is checked.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_FALSE (content.getMessage().isVisible());
    EXPECT_EQ (content.getHeight(), content.getEditor()->getHeight() + FileBar::height);
}

TEST (ShellContent, TheInputMuteIsANoticeWithAPlainWayOutThatIsRemembered)
{
    {
        StandInHost host;
        ShellContent content (host, {});
        // Visible straight after construction because the host reports a feedback risk and the
        // mute value is true.
        ASSERT_TRUE (content.getMuteNotice().isVisible());
        EXPECT_EQ (content.getMuteNotice().getMessage(), "Audio input is muted to avoid feedback loop");
        EXPECT_EQ (content.getMuteNotice().getFirstAction().getButtonText(), "Unmute input");

        content.getMuteNotice().getFirstAction().triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        // The click clears the host's mute value itself rather than any flag inside the content.
        EXPECT_FALSE ((bool) host.mute.getValue()) << "the framework's switch is what changes";
        EXPECT_EQ (host.muteSaves, 1) << "the choice is written at once";
        EXPECT_FALSE (content.getMuteNotice().isVisible());
        EXPECT_EQ (content.getHeight(), content.getEditor()->getHeight() + FileBar::height);
    }
    {
        // No input to feed back (the framework's own test), or a file playing: no notice.
        StandInHost host;
        // Without a feedback risk the notice stays hidden even though mute is still true.
        host.feedbackRisk = false;
        ShellContent content (host, {});
        EXPECT_FALSE (content.getMuteNotice().isVisible());
    }
    {
        ScratchDir dir;
        StandInHost host;
        ShellContent content (host, {});
        // With a track open the notice hides, while the mute value stays true.
        content.openFile (writeSong (dir, "song.wav"));
        content.finishLoading();
        EXPECT_FALSE (content.getMuteNotice().isVisible()) << "the file plays whatever the input mute says";
        EXPECT_TRUE ((bool) host.mute.getValue()) << "and the protection itself stays";
    }
}

TEST (ShellContent, TheLoopTheComparisonAndTheFolderAreKept)
{
    ScratchDir dir;
    const auto song = writeSong (dir, "song.wav", 3.0), other = writeSong (dir, "other.wav");
    StandInHost host;
    host.playback.prepare (48000.0, 256);
    {
        ShellContent content (host, {});
        content.openFile (song);
        content.finishLoading();
        // At 48 kHz these are frames 0.5 * 48000 = 24000 and 1.25 * 48000 = 60000, checked after
        // the reload below.
        content.setLoopSeconds (0.5, 1.25);
        content.setListenToMix (true);
        // Turning matching off is what makes the Mix button read "Mix*" in the next session.
        content.setLoudnessMatched (false);
    }
    // The content has been destroyed here, yet the folder of the opened song was written to the
    // host's settings.
    EXPECT_EQ (host.settings.getValue (settingsKeys::lastFolder), dir.dir.getFullPathName());

    // A new session: the A/B choice comes back at once, the loop with its file.
    host.playback.setTrack (nullptr);
    // Both playback settings are set against what was saved, so the checks below prove the new
    // content restores them from the settings.
    host.playback.setListenToMix (false);
    host.playback.setLoudnessMatched (true);
    ShellContent content (host, {});
    // Restored at construction, before any file is opened.
    EXPECT_TRUE (host.playback.isListeningToMix());
    EXPECT_TRUE (content.getFileBar().getMixButton().getToggleState());
    EXPECT_FALSE (host.playback.isLoudnessMatched()) << "matching was turned off";
    EXPECT_EQ (content.getFileBar().getMixButton().getButtonText(), "Mix*");
    // The loop is only restored when the same file is opened again.
    content.openFile (song);
    content.finishLoading();
    EXPECT_TRUE (host.playback.isLooping());
    EXPECT_EQ (host.playback.getLoopStart(), 24000);
    EXPECT_EQ (host.playback.getLoopEnd(), 60000);

    content.openFile (other);
    content.finishLoading();
    // Opening a different file leaves looping off.
    EXPECT_FALSE (host.playback.isLooping()) << "another file does not take this one's loop";
}

TEST (ShellContent, TheStripAndTheSpaceBarDriveTheTransport)
{
    ScratchDir dir;
    StandInHost host; // no device yet: the file is read at 48 kHz
    ShellContent content (host, {});
    // Returns false so the key can be handled elsewhere.
    EXPECT_FALSE (content.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey))) << "no file: the space bar is left to others";
    content.openFile (writeSong (dir, "song.wav", 3.0));
    content.finishLoading();

    content.getFileBar().setBounds (0, 0, 1280, FileBar::height);
    auto& strip = content.getFileBar().getStrip();
    // 3 s across 1280 pixels: the midpoint, 640, maps to 1.5 s.
    EXPECT_NEAR (strip.secondsAt ((float) strip.getWidth() / 2.0f), 1.5, 1e-9);
    content.getFileBar().onSeek (1.5);
    // 1.5 s * 48000 = 72000 frames.
    EXPECT_EQ (host.playback.getPosition(), 72000);
    // Whole seconds: 1.5 s shows as 0:01.
    EXPECT_EQ (content.getFileBar().getTimeText(), "0:01 / 0:03");

    // Each press toggles playback and reports the key as used.
    EXPECT_TRUE (content.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_TRUE (host.playback.isPlaying());
    EXPECT_EQ (content.getFileBar().getPlayButton().getButtonText(), "Pause");
    EXPECT_TRUE (content.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_FALSE (host.playback.isPlaying());
}

TEST (ShellContent, ANewDeviceRateReadsTheFileAgainAndGoesOnWhereItWas)
{
    ScratchDir dir;
    StandInHost host;
    host.playback.prepare (48000.0, 256);
    ShellContent content (host, {});
    content.openFile (writeSong (dir, "song.wav", 3.0));
    content.finishLoading();
    // 96000 / 48000 = 2 s.
    host.playback.seek (96000); // 2 s in
    host.playback.setPlaying (true);

    // Only the device rate changes here; the content finds out on its own.
    host.playback.prepare (44100.0, 512); // the user picked another rate in the audio settings
    // The window's tick notices, reads the file again and takes the result.
    for (int i = 0; i < 300 && host.playback.getTrack()->playRate != 44100.0; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    // Waits for the second read, which the polling loop above may still have in flight.
    content.finishLoading();
    ASSERT_NE (host.playback.getTrack(), nullptr);
    EXPECT_EQ (host.playback.getTrack()->playRate, 44100.0);
    // 3 s * 44100 = 132300 frames.
    EXPECT_EQ (host.playback.getTrack()->getNumFrames(), 3 * 44100);
    // The position is carried over in time rather than in frames: 96000 * 44100 / 48000 = 88200.
    EXPECT_EQ (host.playback.getPosition(), 88200) << "2 s in, at the new rate";
    EXPECT_TRUE (host.playback.isPlaying());
}

TEST (ShellContent, ExportRendersTheOpenFileWithTheProcessorsStateAndShowsTheFigures)
{
    ScratchDir dir;
    const auto song = writeSong (dir, "song.wav");
    StandInHost host;
    render::StateRenderRequest seen;
    // Stands in for the renderer: it records the request, reports progress once and returns fixed
    // figures, which the window then shows.
    ShellContent content (host, [&seen] (const render::StateRenderRequest& request, const std::function<void (double)>& progress)
    {
        seen = request;
        progress (0.5);
        ExportOutcome outcome;
        outcome.ok = true;
        outcome.figures = "Integrated loudness: -9.8 LUFS\nLoudness range: 4.1 LU\nTrue peak: -1.0 dBTP";
        return outcome;
    });
    content.openFile (song);
    content.finishLoading();
    content.startExport (dir.file ("master.wav"), render::SampleFormat::int16);
    EXPECT_TRUE (content.isExporting());
    // Completes the export so the outcome is shown before the checks.
    content.finishExport();

    EXPECT_EQ (seen.input, song);
    EXPECT_EQ (seen.output, dir.file ("master.wav"));
    EXPECT_EQ (seen.format, render::SampleFormat::int16);
    EXPECT_EQ (seen.state.toString(), "state");
    const auto& shown = content.getMessage().getMessage();
    EXPECT_TRUE (shown.contains ("-9.8 LUFS") && shown.contains ("4.1 LU") && shown.contains ("-1.0 dBTP")) << shown;
    // After a successful export the message offers "Show in folder" as its action.
    EXPECT_EQ (content.getMessage().getFirstAction().getButtonText(), "Show in folder");
}

TEST (ShellContent, CancelStopsTheExportAndSaysNothingWasWritten)
{
    ScratchDir dir;
    StandInHost host;
    // Atomic because it is set on the export thread and read on the test thread.
    std::atomic<bool> started { false };
    ShellContent content (host, [&started] (const render::StateRenderRequest&, const std::function<void (double)>& progress)
    {
        // As the renderer does on the export thread: block by block until the thread is asked to stop.
        started.store (true);
        // The body never finishes on its own; only a request for the export thread to stop ends
        // it, so the test can only pass if Cancel makes that request.
        while (! juce::Thread::currentThreadShouldExit())
        {
            progress (0.3);
            juce::Thread::sleep (1);
        }
        ExportOutcome outcome;
        outcome.error = "cancelled";
        return outcome;
    });
    content.openFile (writeSong (dir, "song.wav"));
    content.finishLoading();
    content.startExport (dir.file ("master.wav"), render::SampleFormat::int24);
    // Waits until the body is running, so the message and the button are checked while the export
    // is under way.
    while (! started.load())
        juce::Thread::sleep (1);
    EXPECT_TRUE (content.getMessage().getMessage().startsWith ("Exporting 'master.wav'"));
    // The export button stays disabled while an export runs.
    EXPECT_FALSE (content.getFileBar().getExportButton().isEnabled()) << "one export at a time";
    ASSERT_EQ (content.getMessage().getFirstAction().getButtonText(), "Cancel");

    // Clicking Cancel is followed by a dispatch and finishExport, so the export thread has stopped
    // before the outcome is checked.
    content.getMessage().getFirstAction().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    content.finishExport();
    EXPECT_FALSE (content.isExporting());
    // A fixed sentence is shown rather than the outcome's own error text, "cancelled".
    EXPECT_EQ (content.getMessage().getMessage(), "Export cancelled: no file was written");
    EXPECT_TRUE (content.getFileBar().getExportButton().isEnabled());
}
} // namespace solmere::standalone
