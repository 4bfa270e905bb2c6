/*
 * Implements the standalone window's content: files are read on a LoadThread and handed to the
 * host's playback on the message thread, and exports run through an ExportRunner, each reported in
 * the message bar. A 30 Hz timer drives the shared state. It collects a finished read or export,
 * passes the processor's latency on, and reads the file again when the device rate no longer
 * matches the track's playRate. The loop, the mix/master choice, loudness matching, the export bit
 * depth and the last folder live in the host's settings; the loop is kept in seconds so it
 * survives a rate change. Layout sizes the window to the editor plus the visible bars, and the
 * fitting flag stops resizes from feeding back.
 */
#include "core/standalone/ShellContent.h"

#include "core/ui/EditorFont.h"
#include "core/ui/EditorPalette.h"

namespace solmere::standalone
{
namespace
{
    // Lower-case and with the leading dot, the form isPlayableName compares against after lowering
    // the file's extension, so "Song.WAV" matches too.
    const juce::StringArray playableExtensions { ".wav", ".wave", ".aif", ".aiff", ".flac", ".ogg" };

    bool isPlayableName (const juce::File& file)
    {
        return playableExtensions.contains (file.getFileExtension().toLowerCase());
    }

    /** The rate a file is read at before any device has started. */
    constexpr double rateWithoutDevice = 48000.0;

    // Maps a format to the string kept under exportBits and compared in chooseExport; any format
    // other than int16 and float32 gives "24".
    juce::String bitsKey (render::SampleFormat format)
    {
        return format == render::SampleFormat::int16 ? "16" : format == render::SampleFormat::float32 ? "32" : "24";
    }
} // namespace

//============================================================================== LoadThread
class ShellContent::LoadThread : public juce::Thread
{
public:
    LoadThread (juce::File f, double r) : juce::Thread ("Solmere file reader"), file (std::move (f)), rate (r) {}
    // Waits with no timeout, so the thread never outlives the track and error fields it writes.
    ~LoadThread() override { stopThread (-1); }

    void run() override
    {
        // The stop callback lets the read give up when the thread is asked to exit; it then
        // returns null with an empty error, and takeLoadedTrack shows nothing for it.
        track = loadPlaybackTrack (file, rate, error, [this] { return threadShouldExit(); });
        // Set only after track and error are written; the message thread checks this flag before
        // reading either.
        finished.store (true);
    }

    juce::File file;
    double rate;
    std::unique_ptr<PlaybackTrack> track;
    juce::String error;
    std::atomic<bool> finished { false };
};

//============================================================================== ShellContent
ShellContent::ShellContent (ShellHost& h, ExportFunction f)
    : host (h), exportFunction (std::move (f))
{
    setLookAndFeel (&look);
    setWantsKeyboardFocus (true);

    auto& processor = host.getProcessor();
    // A processor without its own editor gets the generic one. The destructor tells the processor
    // before deleting whichever one is held here.
    editor.reset (processor.hasEditor() ? processor.createEditorIfNeeded() : new juce::GenericAudioProcessorEditor (processor));

    // Both notices start hidden; refresh, showError and the export steps make them visible.
    addChildComponent (muteNotice);
    addChildComponent (message);
    addAndMakeVisible (fileBar);
    if (editor != nullptr)
    {
        // Listening to the editor lets a resize it makes on its own resize the window through
        // componentMovedOrResized.
        editor->addComponentListener (this);
        addAndMakeVisible (editor.get());
    }

    fileBar.onOpen = [this] { chooseFile(); };
    fileBar.onPlayPause = [this] { togglePlay(); };
    fileBar.onSeek = [this] (double seconds)
    {
        auto& playback = host.getPlayback();
        if (playback.hasTrack())
            playback.seek ((juce::int64) std::llround (seconds * playback.getTrack()->playRate));
        refresh();
    };
    fileBar.onLoopToggled = [this] { toggleLoop(); };
    fileBar.onLoopMarked = [this] (double a, double b) { setLoopSeconds (a, b); };
    fileBar.onListenChosen = [this] (bool mix) { setListenToMix (mix); };
    fileBar.onMixOptions = [this]
    {
        juce::PopupMenu menu;
        menu.setLookAndFeel (&look);
        menu.addItem ("Play the mix at the master's loudness", true, host.getPlayback().isLoudnessMatched(),
                      [safe = juce::Component::SafePointer<ShellContent> (this)]
                      {
                          if (auto* self = safe.getComponent())
                              self->setLoudnessMatched (! self->host.getPlayback().isLoudnessMatched());
                      });
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&fileBar.getMixButton()));
    };
    fileBar.onExport = [this] { chooseExport(); };

    if (auto* settings = host.getSettings())
    {
        // Without a saved choice the master is heard and the mix is loudness matched.
        host.getPlayback().setListenToMix (settings->getBoolValue (settingsKeys::listenToMix, false));
        host.getPlayback().setLoudnessMatched (settings->getBoolValue (settingsKeys::matchLoudness, true));
    }

    // Referring to the host's value means the framework's own mute switch also triggers
    // valueChanged and so refresh.
    muteValue.referTo (host.getMuteInputValue());
    muteValue.addListener (this);
    refresh();
    fitToEditor();
    startTimerHz (30);
}

ShellContent::~ShellContent()
{
    // Order matters: the timer stops first so no tick touches the loader or exporter while they
    // go; resetting them waits for their threads; the processor is told before its editor is
    // deleted; the look is detached before the member itself is destroyed.
    stopTimer();
    exporter = nullptr;
    loader = nullptr;
    if (editor != nullptr)
    {
        editor->removeComponentListener (this);
        host.getProcessor().editorBeingDeleted (editor.get());
        editor = nullptr;
    }
    setLookAndFeel (nullptr);
}

juce::String ShellContent::openFailedMessage (const juce::String& why)
{
    return "Could not open the file: " + why;
}

//============================================================================== files
void ShellContent::openFile (const juce::File& file)
{
    // Before a device runs the file is read at 48000 Hz; once the device starts at another rate
    // the timer reads it again.
    const double rate = host.getPlayback().getSampleRate() > 0.0 ? host.getPlayback().getSampleRate() : rateWithoutDevice;
    // Replacing the loader waits for any read in progress to stop, so only the most recently
    // opened file is ever taken.
    loader = std::make_unique<LoadThread> (file, rate);
    loader->startThread();
    refresh();
}

void ShellContent::whenLoaded (bool play, const juce::File& exportTarget, render::SampleFormat format)
{
    // These are consumed once by the next takeLoadedTrack; an empty exportTarget means no export.
    playOnLoad = play;
    exportOnLoad = exportTarget;
    exportOnLoadFormat = format;
}

void ShellContent::finishLoading()
{
    if (loader == nullptr)
        return;
    // Blocks the calling thread, polling every 5 ms, until the read has finished.
    while (! loader->finished.load())
        juce::Thread::sleep (5);
    takeLoadedTrack();
}

void ShellContent::takeLoadedTrack()
{
    // Moving the loader out first makes isLoading false, so the refresh below shows the new file
    // as current.
    auto done = std::move (loader);
    done->stopThread (-1);
    auto& playback = host.getPlayback();
    if (done->track == nullptr)
    {
        // On failure the current track stays; a read that was stopped has an empty error and shows
        // no message.
        resumeAtSeconds = -1.0;
        if (done->error.isNotEmpty())
            showError (openFailedMessage (done->error));
        refresh();
        return;
    }

    // Worked out before setTrack replaces the track it compares against.
    const bool sameFile = playback.hasTrack() && playback.getTrack()->file == done->file;
    std::shared_ptr<const PlaybackTrack> track (std::move (done->track));
    playback.setTrack (track);
    if (auto* settings = host.getSettings())
        rememberFolder (*settings, track->file);
    // Applies the saved loop only when it was saved for this very file.
    applyRememberedLoop();

    if (sameFile && resumeAtSeconds >= 0.0)
    {
        // The same file read again for a new device rate goes on where it was.
        playback.seek ((juce::int64) std::llround (resumeAtSeconds * track->playRate));
        playback.setPlaying (resumePlaying);
    }
    else if (track->warning.isNotEmpty())
    {
        message.show (track->warning, "Dismiss", [this] { message.setVisible (false); fitToEditor(); });
        message.setVisible (true);
    }
    else if (! isExporting())
        message.setVisible (false); // an older error no longer applies
    // Cleared so a later ordinary open of the same file starts from the beginning.
    resumeAtSeconds = -1.0;

    if (playOnLoad)
        playback.setPlaying (true);
    playOnLoad = false;
    if (exportOnLoad != juce::File())
        startExport (std::exchange (exportOnLoad, {}), exportOnLoadFormat);
    refresh();
    fitToEditor();
}

void ShellContent::chooseFile()
{
    const auto folder = host.getSettings() != nullptr ? lastFolder (*host.getSettings())
                                                      : juce::File::getSpecialLocation (juce::File::userMusicDirectory);
    // Kept as a member so the asynchronous dialog lives until its callback; the patterns match
    // playableExtensions.
    chooser = std::make_unique<juce::FileChooser> ("Open an audio file", folder, "*.wav;*.wave;*.aif;*.aiff;*.flac;*.ogg");
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [this] (const juce::FileChooser& fc)
                          {
                              // A cancelled dialog gives an empty File, and nothing is opened.
                              if (fc.getResult() != juce::File())
                                  openFile (fc.getResult());
                          });
}

bool ShellContent::isInterestedInFileDrag (const juce::StringArray& files)
{
    // A drag is accepted if any one of its files looks playable by extension; filesDropped then
    // opens only the first such file.
    for (const auto& f : files)
        if (isPlayableName (juce::File (f)))
            return true;
    return false;
}

void ShellContent::filesDropped (const juce::StringArray& files, int, int)
{
    for (const auto& f : files)
        if (isPlayableName (juce::File (f)))
        {
            openFile (juce::File (f));
            return;
        }
}

void ShellContent::showError (const juce::String& text)
{
    // Dismissing hides the bar and refits, because the window's height includes each visible bar.
    message.show (text, "Dismiss", [this] { message.setVisible (false); fitToEditor(); }, {}, {}, true);
    message.setVisible (true);
    fitToEditor();
}

void ShellContent::loadState (const juce::File& file)
{
    juce::MemoryBlock state;
    // An empty state file is refused like one that cannot be read, so the processor is never
    // handed zero bytes.
    if (! file.loadFileAsData (state) || state.getSize() == 0)
    {
        showError ("Could not read the state file '" + file.getFullPathName() + "'");
        return;
    }
    host.getProcessor().setStateInformation (state.getData(), (int) state.getSize());
}

//============================================================================== transport
void ShellContent::togglePlay()
{
    host.getPlayback().togglePlaying();
    refresh();
}

void ShellContent::toggleMixMaster() { setListenToMix (! host.getPlayback().isListeningToMix()); }

void ShellContent::setListenToMix (bool mix)
{
    auto& playback = host.getPlayback();
    playback.setListenToMix (mix);
    if (auto* settings = host.getSettings())
        settings->setValue (settingsKeys::listenToMix, playback.isListeningToMix());
    refresh();
}

void ShellContent::setLoudnessMatched (bool matched)
{
    host.getPlayback().setLoudnessMatched (matched);
    if (auto* settings = host.getSettings())
        settings->setValue (settingsKeys::matchLoudness, matched);
    refresh();
}

void ShellContent::toggleLoop()
{
    auto& playback = host.getPlayback();
    if (! playback.hasTrack())
        return;
    auto start = playback.getLoopStart(), end = playback.getLoopEnd();
    // Equal or inverted ends mean no range was marked, so toggling loops the whole file from frame
    // 0 to its last.
    if (end <= start) // nothing marked yet: the whole file
    {
        start = 0;
        end = playback.getTrack()->getNumFrames();
    }
    // The range stays as it is; only looping is switched on or off.
    playback.setLoop (start, end, ! playback.isLooping());
    saveCurrentLoop();
    refresh();
}

void ShellContent::setLoopSeconds (double start, double end)
{
    auto& playback = host.getPlayback();
    if (! playback.hasTrack())
        return;
    const double rate = playback.getTrack()->playRate;
    playback.setLoop ((juce::int64) std::llround (start * rate), (juce::int64) std::llround (end * rate), true);
    saveCurrentLoop();
    refresh();
}

void ShellContent::saveCurrentLoop()
{
    auto& playback = host.getPlayback();
    auto* settings = host.getSettings();
    if (settings == nullptr || ! playback.hasTrack())
        return;
    const double rate = playback.getTrack()->playRate;
    // Saved in seconds so it still fits after a read at another rate: frames 96000–192000 at 48000
    // Hz save as 2–4 s and come back at 44100 Hz as 88200–176400.
    saveLoop (*settings, { playback.getTrack()->file, (double) playback.getLoopStart() / rate,
                           (double) playback.getLoopEnd() / rate, playback.isLooping() });
}

void ShellContent::applyRememberedLoop()
{
    auto& playback = host.getPlayback();
    auto* settings = host.getSettings();
    if (settings == nullptr || ! playback.hasTrack())
        return;
    const auto loop = loadLoop (*settings);
    // A loop saved for another file, or with no length, is ignored.
    if (loop.file != playback.getTrack()->file || loop.end <= loop.start)
        return;
    const double rate = playback.getTrack()->playRate;
    playback.setLoop ((juce::int64) std::llround (loop.start * rate), (juce::int64) std::llround (loop.end * rate), loop.on);
}

bool ShellContent::keyPressed (const juce::KeyPress& key)
{
    // Space toggles only when a track is open; otherwise the key is passed on by returning false.
    if (key == juce::KeyPress::spaceKey && host.getPlayback().hasTrack())
    {
        togglePlay();
        return true;
    }
    return false;
}

//============================================================================== export
void ShellContent::chooseExport()
{
    auto& playback = host.getPlayback();
    if (! playback.hasTrack() || isExporting())
        return;
    juce::PopupMenu formats;
    formats.setLookAndFeel (&look);
    formats.addSectionHeader ("Export the master as");
    // The format chosen last is ticked; 24-bit until one is chosen, as in the renderer.
    const auto last = host.getSettings() != nullptr ? host.getSettings()->getValue (settingsKeys::exportBits, "24") : juce::String ("24");
    formats.addItem (24, "24-bit (default)", true, last == "24");
    formats.addItem (16, "16-bit with dither", true, last == "16");
    formats.addItem (32, "32-bit float", true, last == "32");
    formats.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&fileBar.getExportButton()),
                           [safe = juce::Component::SafePointer<ShellContent> (this)] (int bits)
                           {
                               // The item ids are the bit depths, and 0 means the menu was
                               // dismissed without a choice.
                               if (auto* self = safe.getComponent(); self != nullptr && bits != 0)
                                   self->chooseExportFile (bits == 16 ? render::SampleFormat::int16
                                                           : bits == 32 ? render::SampleFormat::float32 : render::SampleFormat::int24);
                           });
}

void ShellContent::chooseExportFile (render::SampleFormat format)
{
    auto& playback = host.getPlayback();
    if (! playback.hasTrack() || isExporting())
        return;
    auto* settings = host.getSettings();
    if (settings != nullptr)
        settings->setValue (settingsKeys::exportBits, bitsKey (format));
    const auto input = playback.getTrack()->file;
    const auto folder = settings != nullptr ? lastFolder (*settings) : input.getParentDirectory();
    // For "song.flac" this suggests "song (master).wav" in the last folder used.
    const auto suggestion = folder.getChildFile (input.getFileNameWithoutExtension() + " (master).wav");
    chooser = std::make_unique<juce::FileChooser> ("Export the master", suggestion, "*.wav;*.flac");
    chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                              | juce::FileBrowserComponent::warnAboutOverwriting,
                          [safe = juce::Component::SafePointer<ShellContent> (this), format] (const juce::FileChooser& fc)
                          {
                              if (auto* self = safe.getComponent(); self != nullptr && fc.getResult() != juce::File())
                                  self->startExport (fc.getResult(), format);
                          });
}

void ShellContent::startExport (const juce::File& target, render::SampleFormat format)
{
    auto& playback = host.getPlayback();
    if (! playback.hasTrack() || isExporting())
        return;
    render::StateRenderRequest request;
    request.input = playback.getTrack()->file;
    request.output = target;
    request.format = format;
    // The processor's state is taken now, so changes made while the export runs do not reach the
    // file.
    host.getProcessor().getStateInformation (request.state);
    if (auto* settings = host.getSettings())
        rememberFolder (*settings, target);

    exporter = std::make_unique<ExportRunner> (exportFunction, std::move (request));
    exporter->start();
    // Cancel only asks the runner to stop; the outcome still arrives through takeExportOutcome.
    message.show ("Exporting '" + target.getFileName() + "'" + juce::String::fromUTF8 ("\xe2\x80\xa6"), "Cancel", [this] { cancelExport(); });
    message.setProgress (0.0);
    message.setVisible (true);
    refresh();
    fitToEditor();
}

void ShellContent::cancelExport()
{
    if (exporter != nullptr)
        exporter->cancel();
}

void ShellContent::finishExport()
{
    if (exporter == nullptr)
        return;
    // Blocks the calling thread, polling every 5 ms, until the runner reports it has finished.
    while (! exporter->isFinished())
        juce::Thread::sleep (5);
    takeExportOutcome();
}

void ShellContent::takeExportOutcome()
{
    // Both are copied before the runner is released, since they belong to it.
    const auto outcome = exporter->getOutcome();
    const auto target = exporter->getRequest().output;
    exporter = nullptr; // joins the finished thread

    if (outcome.ok)
        message.show ("Exported '" + target.getFileName() + "':  " + outcome.figures.replace ("\n", juce::String::fromUTF8 ("  \xc2\xb7  ")),
                      "Show in folder", [target] { target.revealToUser(); },
                      "Dismiss", [this] { message.setVisible (false); fitToEditor(); });
    else if (outcome.cancelled)
        message.show ("Export cancelled: no file was written", "Dismiss", [this] { message.setVisible (false); fitToEditor(); });
    else
        message.show ("Export failed: " + outcome.error, "Dismiss", [this] { message.setVisible (false); fitToEditor(); }, {}, {}, true);
    message.setVisible (true);
    refresh();
    fitToEditor();
}

//============================================================================== tick
void ShellContent::refresh()
{
    auto& playback = host.getPlayback();
    FileBarState s;
    if (loader != nullptr)
    {
        // While a read runs, its file's name is shown as loading even though the old track may
        // still be playing below.
        s.fileName = loader->file.getFileName();
        s.loading = true;
    }
    else if (playback.hasTrack())
        s.fileName = playback.getTrack()->file.getFileName();
    if (playback.hasTrack())
    {
        const double rate = playback.getTrack()->playRate;
        s.playing = playback.isPlaying();
        // The playback counts frames; everything the bar shows is converted to seconds at the
        // track's rate.
        s.seconds = (double) playback.getPosition() / rate;
        s.totalSeconds = playback.getTrack()->getSeconds();
        s.looping = playback.isLooping();
        s.loopStart = (double) playback.getLoopStart() / rate;
        s.loopEnd = (double) playback.getLoopEnd() / rate;
    }
    s.mix = playback.isListeningToMix();
    s.matched = playback.isLoudnessMatched();
    s.exporting = isExporting();
    fileBar.setState (s);

    // The framework's protection stays; its notice shows only while the live input is what plays.
    const bool muteShown = host.hasFeedbackRisk() && (bool) muteValue.getValue() && ! playback.hasTrack();
    // Acting only when visibility changes avoids refitting the window on every tick.
    if (muteShown != muteNotice.isVisible())
    {
        if (muteShown)
            muteNotice.show ("Audio input is muted to avoid feedback loop", "Unmute input",
                             [this] { muteValue.setValue (false); host.saveMuteChoice(); });
        muteNotice.setVisible (muteShown);
        fitToEditor();
    }
}

void ShellContent::timerCallback()
{
    auto& playback = host.getPlayback();
    playback.releaseRetired();
    // Passed on every tick, so a latency the processor changes takes effect within a tick.
    playback.setProcessorLatency (host.getProcessor().getLatencySamples());

    if (loader != nullptr && loader->finished.load())
        takeLoadedTrack();
    if (exporter != nullptr)
    {
        message.setProgress (exporter->getProgress());
        if (exporter->isFinished())
            takeExportOutcome();
    }

    // The device now runs at another rate: the file is read again for it, from where it was.
    if (loader == nullptr && playback.hasTrack() && playback.getSampleRate() > 0.0
        && playback.getTrack()->playRate != playback.getSampleRate())
    {
        resumeAtSeconds = (double) playback.getPosition() / playback.getTrack()->playRate;
        resumePlaying = playback.isPlaying();
        openFile (playback.getTrack()->file);
    }
    refresh();
}

void ShellContent::valueChanged (juce::Value&) { refresh(); }

//============================================================================== layout
int ShellContent::barsHeight() const
{
    return FileBar::height + (muteNotice.isVisible() ? NoticeBar::height : 0) + (message.isVisible() ? NoticeBar::height : 0);
}

juce::ComponentBoundsConstrainer* ShellContent::getEditorConstrainer() const
{
    return editor != nullptr ? editor->getConstrainer() : nullptr;
}

void ShellContent::fitToEditor()
{
    if (editor == nullptr)
        return;
    // While fitting is true, the editor's own resize callback does not call back into this method,
    // and resized only moves the editor.
    const juce::ScopedValueSetter<bool> scope (fitting, true);
    // Taken in this component's coordinates so any transform on the editor, such as a scale, is
    // included in the size.
    const auto area = getLocalArea (editor.get(), editor->getLocalBounds());
    setSize (area.getWidth(), area.getHeight() + barsHeight());
    resized();
}

void ShellContent::componentMovedOrResized (juce::Component&, bool, bool resizedNow)
{
    if (resizedNow && ! fitting)
        fitToEditor();
}

void ShellContent::resized()
{
    auto r = getLocalBounds();
    if (muteNotice.isVisible())
        muteNotice.setBounds (r.removeFromTop (NoticeBar::height));
    if (message.isVisible())
        message.setBounds (r.removeFromTop (NoticeBar::height));
    fileBar.setBounds (r.removeFromTop (FileBar::height));
    if (editor == nullptr)
        return;
    // Mapped through the inverse of the editor's transform because its position is given before
    // that transform applies.
    const auto topLeft = r.getTopLeft().toFloat().transformedBy (editor->getTransform().inverted());
    // While fitting, this component was just sized to the editor, so it is only moved; otherwise
    // the space left under the bars is offered to the editor through its constrainer.
    if (fitting)
        editor->setTopLeftPosition (topLeft.roundToInt());
    else
        editor->setBoundsConstrained (editor->getLocalArea (this, r.toFloat()).withPosition (topLeft).toNearestInt());
}

void ShellContent::paint (juce::Graphics& g) { g.fillAll (palette::paper); }
} // namespace solmere::standalone
