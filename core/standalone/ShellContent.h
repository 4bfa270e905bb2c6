#pragma once

#include "core/standalone/ExportRunner.h"
#include "core/standalone/FileBar.h"
#include "core/standalone/FilePlayback.h"
#include "core/standalone/NoticeBar.h"
#include "core/standalone/ShellSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace solmere::standalone
{
/** What the shell's content needs from the application around it: the processor, the file
    playback the audio callback plays, the settings file, and the framework's input protection. */
class ShellHost
{
public:
    virtual ~ShellHost() = default;
    virtual juce::AudioProcessor& getProcessor() = 0;
    virtual FilePlayback& getPlayback() = 0;
    virtual juce::PropertySet* getSettings() = 0;
    /** True when the processor has inputs and outputs, so live input could feed back. */
    virtual bool hasFeedbackRisk() const = 0;
    /** The framework's "mute input" switch (true: live input is muted). */
    virtual juce::Value& getMuteInputValue() = 0;
    /** Writes the mute choice to the settings file at once, so it survives a crash too. */
    virtual void saveMuteChoice() = 0;
};

/** The standalone window's content: the notices, the file bar and the processor's editor below
    them. It opens files (Open…, a drop, the command line), runs the transport, the "Mix / Master"
    comparison and Export…, and keeps the loop, the A/B choice and the last folder in the settings. */
class ShellContent : public juce::Component,
                     public juce::FileDragAndDropTarget,
                     private juce::Timer,
                     private juce::ComponentListener,
                     private juce::Value::Listener
{
public:
    ShellContent (ShellHost& host, ExportFunction exportFunction);
    ~ShellContent() override;

    /** Starts reading a file in the background; it replaces the current one only once it has been
        read. A file that cannot be played leaves everything as it was and says why in the window. */
    void openFile (const juce::File& file);
    /** Once the file being read is open: play it, and/or export it to a file (the command line's
        --play and --export). */
    void whenLoaded (bool play, const juce::File& exportTarget = {}, render::SampleFormat format = render::SampleFormat::int24);
    /** True while a file is being read. */
    bool isLoading() const noexcept { return loader != nullptr; }
    /** Waits for a read in progress and takes its result (tests, and the command line's --play). */
    void finishLoading();

    /** Gives the processor a state saved by a host, the renderer (--save-state) or "Save current state...". */
    void loadState (const juce::File& file);

    void togglePlay();
    void toggleMixMaster();
    /** Hear the mix (true) or the master (false); the choice is kept in the settings. */
    void setListenToMix (bool mix);
    /** Plays the mix at the master's measured loudness (the default) or as it is; kept in the settings. */
    void setLoudnessMatched (bool matched);
    void toggleLoop();
    void setLoopSeconds (double start, double end);
    /** Renders the open file with the processor's state to the target file in the background. */
    void startExport (const juce::File& target, render::SampleFormat format);
    bool isExporting() const noexcept { return exporter != nullptr; }
    /** Waits for an export in progress and shows its outcome (tests). */
    void finishExport();
    void cancelExport();

    /** The size that holds the editor and the bars showing now. */
    int barsHeight() const;
    juce::AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }
    FileBar& getFileBar() noexcept { return fileBar; }
    NoticeBar& getMuteNotice() noexcept { return muteNotice; }
    NoticeBar& getMessage() noexcept { return message; }
    /** Brings the bars up to date with the playback (the 30 Hz tick does this too). */
    void refresh();

    /** The editor's constrainer, for the window's own. */
    juce::ComponentBoundsConstrainer* getEditorConstrainer() const;

    void resized() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int, int) override;

    /** The message shown for a file that could not be opened. */
    static juce::String openFailedMessage (const juce::String& why);

private:
    class LoadThread;

    void timerCallback() override;
    void componentMovedOrResized (juce::Component&, bool, bool) override;
    void valueChanged (juce::Value&) override;
    void takeLoadedTrack();
    void takeExportOutcome();
    void chooseFile();
    void chooseExport();
    void chooseExportFile (render::SampleFormat format);
    void fitToEditor();
    void applyRememberedLoop();
    void saveCurrentLoop();
    void showError (const juce::String& text);

    ShellHost& host;
    ExportFunction exportFunction;
    ShellButtonLook look;
    NoticeBar muteNotice, message;
    FileBar fileBar;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<LoadThread> loader;
    std::unique_ptr<ExportRunner> exporter;
    std::unique_ptr<juce::FileChooser> chooser;
    juce::Value muteValue;
    bool fitting = false;
    double resumeAtSeconds = -1.0; // a track read again at a new device rate goes on from here
    bool resumePlaying = false;
    bool playOnLoad = false;
    juce::File exportOnLoad;
    render::SampleFormat exportOnLoadFormat = render::SampleFormat::int24;
};
} // namespace solmere::standalone
