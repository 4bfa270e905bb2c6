// The standalone application's window and audio: compiled into each standalone program, since the
// framework's plug-in holder is built against that program's plug-in settings. The framework's usual
// plug-in prelude (juce_IncludeModuleHeaders.h) defines a macro named Component; only the two headers
// the holder needs from it are included.
#include "core/standalone/ShellContent.h"
#include "core/standalone/StandaloneShell.h"
#include "core/ui/EditorPalette.h"

#include <juce_core/system/juce_TargetPlatform.h>
#include <juce_audio_plugin_client/utility/juce_CheckSettingMacros.h>
#include <juce_audio_plugin_client/utility/juce_IncludeSystemHeaders.h>
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_plugin_client/utility/juce_CreatePluginFilter.h>

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace solmere::standalone
{
namespace
{
    /** The playback comes first among the holder's bases, so it exists before the framework's holder
        starts the audio device in its constructor. */
    struct PlaybackStorage
    {
        // While nextInput returns null, the callback below falls through to the framework's
        // live-input path, so an empty playback leaves the device input handled as before.
        FilePlayback playback;
    };

    /** The framework's plug-in holder, with the audio callback taking its input from the open file
        while there is one. Without a file the framework's behaviour stands unchanged: live input,
        muted while its feedback protection says so. The file's audio is never muted: it cannot feed back. */
    class PlaybackHolder : private PlaybackStorage,
                           public juce::StandalonePluginHolder,
                           public ShellHost
    {
    public:
        // The false leaves the settings owned by the caller, which is the application's properties
        // object, so the framework's holder does not delete them when it goes.
        explicit PlaybackHolder (juce::PropertySet* settingsToUse)
            : juce::StandalonePluginHolder (settingsToUse, false)
        {
            // The framework started the device while this object was not yet complete, so its start
            // reached the framework's handler alone: the playback is sized for the device here. The
            // audio thread leaves the playback alone until a track is set, which happens later.
            if (auto* device = deviceManager.getCurrentAudioDevice())
                playback.prepare (device->getCurrentSampleRate(), device->getCurrentBufferSizeSamples());
        }

        // These overrides give ShellContent the framework holder's processor, settings and mute
        // value through the ShellHost interface, alongside this object's playback.
        juce::AudioProcessor& getProcessor() override { return *processor; }
        FilePlayback& getPlayback() override { return playback; }
        juce::PropertySet* getSettings() override { return settings.get(); }
        bool hasFeedbackRisk() const override { return getProcessorHasPotentialFeedbackLoop(); }
        juce::Value& getMuteInputValue() override { return shouldMuteInput; }
        // Written under the key the framework reads back for the input mute, so a choice made in
        // the shell survives a restart just as the framework's own does.
        void saveMuteChoice() override
        {
            // With no settings object, the choice lives only in the value until the program
            // closes.
            if (auto* s = settings.get())
                s->setValue ("shouldMuteInput", (bool) shouldMuteInput.getValue());
        }

    private:
        void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                                               int numSamples, const juce::AudioIODeviceCallbackContext& context) override
        {
            // A non-null block means the file supplies this block's input: the live inputs are
            // ignored whatever the mute state, and the early return keeps the file's audio out of
            // the mute branch below.
            if (const auto* fileInput = playback.nextInput (numSamples))
            {
                // The file is always passed as two channels, whatever the device's input count.
                player.audioDeviceIOCallbackWithContext (fileInput, 2, outputs, numOutputs, numSamples, context);
                // The playback sees the processed output only after the player has written it into
                // the device's buffers.
                playback.afterProcessing (outputs, numOutputs, numSamples);
                return;
            }
            // When the framework's mute flag is set, silence replaces the device's inputs.
            if (muteInput)
            {
                // Cleared on every block before use; its pointers have the channel and sample
                // counts audioDeviceAboutToStart gave it.
                emptyBuffer.clear();
                inputs = emptyBuffer.getArrayOfReadPointers();
            }
            player.audioDeviceIOCallbackWithContext (inputs, numInputs, outputs, numOutputs, numSamples, context);
        }

        void audioDeviceAboutToStart (juce::AudioIODevice* device) override
        {
            // Sized to the active input channels and the block size. For example, a device with
            // two inputs enabled at 512 samples gives a 2 × 512 silent buffer for the muted path.
            emptyBuffer.setSize (device->getActiveInputChannels().countNumberOfSetBits(), device->getCurrentBufferSizeSamples());
            emptyBuffer.clear();
            // Prepared again on every start, so a new sample rate or block size chosen in the
            // audio settings reaches the playback before the first callback at those settings.
            playback.prepare (device->getCurrentSampleRate(), device->getCurrentBufferSizeSamples());
            // The player starts only after the playback is ready, and is then given the device
            // manager's default MIDI output.
            player.audioDeviceAboutToStart (device);
            player.setMidiOutput (deviceManager.getDefaultMidiOutput());
        }

        void audioDeviceStopped() override
        {
            // Teardown runs in the reverse order of audioDeviceAboutToStart: MIDI output detached,
            // player stopped, playback told, silent buffer released.
            player.setMidiOutput (nullptr);
            player.audioDeviceStopped();
            playback.deviceStopped();
            emptyBuffer.setSize (0, 0);
        }
    };

    /** Keeps the window's size one the editor accepts: the window's frame and the bars are taken off,
        the editor's own constrainer decides, and they are added back. */
    class WindowConstrainer : public juce::ComponentBoundsConstrainer
    {
    public:
        WindowConstrainer (juce::ResizableWindow& w) : window (w) {}
        // Set by makeContent and nulled by resetToDefaultState before the content is deleted;
        // while it is null, checkBounds uses the plain constrainer.
        ShellContent* content = nullptr;

        // Worked case: a title bar of 30 and bars of 40 give a top border of 70. A drag to 900 ×
        // 700 asks the editor for 900 × 630; if the editor caps the height at 600, the window
        // becomes 900 × 670.
        void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous, const juce::Rectangle<int>& limits,
                          bool top, bool left, bool bottom, bool right) override
        {
            auto* editorConstrainer = content != nullptr ? content->getEditorConstrainer() : nullptr;
            if (editorConstrainer == nullptr)
            {
                ComponentBoundsConstrainer::checkBounds (bounds, previous, limits, top, left, bottom, right);
                return;
            }
            // The content border covers the title bar and the window's resize border; the native
            // frame is added when the peer reports one.
            juce::BorderSize<int> border = window.getContentComponentBorder();
            if (auto* peer = window.getPeer())
                if (const auto frame = peer->getFrameSizeIfPresent())
                    border = border.addedTo (*frame);
            // BorderSize takes the top first, so the bars count against the editor's height only.
            border = border.addedTo (juce::BorderSize<int> (content->barsHeight(), 0, 0, 0));

            // The requested position is put back afterwards: subtracting and adding the border
            // only moves the origin there and back, and the editor's constrainer may move it as
            // well.
            const auto requested = bounds;
            border.subtractFrom (bounds);
            // previous loses the same border, so the editor compares sizes on the same footing.
            editorConstrainer->checkBounds (bounds, border.subtractedFrom (previous), limits, top, left, bottom, right);
            border.addTo (bounds);
            bounds = bounds.withPosition (requested.getPosition());
            // Dragging the top or left edge alone keeps the opposite edge fixed. For example, a
            // top drag that the editor clamps shorter moves the top down rather than lifting the
            // bottom.
            if (top && ! bottom)
                bounds = bounds.withBottomY (previous.getBottom());
            if (left && ! right)
                bounds = bounds.withRightX (previous.getRight());
        }

    private:
        juce::ResizableWindow& window;
    };
} // namespace

//============================================================================== ShellWindow
class ShellWindow : public juce::DocumentWindow
{
public:
    // The holder is built in the initialiser list, so the processor and audio device already exist
    // when makeContent runs in the body.
    ShellWindow (const juce::String& title, juce::PropertySet* settings, ExportFunction exportFunction)
        : juce::DocumentWindow (title, palette::paper, juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton),
          holder (settings), exporter (std::move (exportFunction)), constrainer (*this)
    {
        setConstrainer (&constrainer);
        // false puts the buttons on the right, leaving the left of the title bar to the Options
        // button.
        setTitleBarButtonsRequired (juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, false);
        // The base Component's version makes the button a child of the window itself, on its title
        // bar, rather than of the content area.
        juce::Component::addAndMakeVisible (optionsButton);
        // Set to fire on mouse down, so the menu opens on the press.
        optionsButton.setTriggeredOnMouseDown (true);
        optionsButton.onClick = [this] { showOptions(); };
        optionsButton.setLookAndFeel (&optionsLook);

        // The content is made first, so the window already has the content's size when
        // placeOnScreen centres it.
        makeContent();
        placeOnScreen (settings);
    }

    ~ShellWindow() override
    {
        if (auto* settings = holder.settings.get())
        {
            settings->setValue ("windowX", getX());
            settings->setValue ("windowY", getY());
        }
        // Audio stops first, so the callback no longer reads the track or the processor while the
        // track is cleared and the content deleted; the holder itself outlives the body.
        holder.stopPlaying();
        holder.getPlayback().setTrack (nullptr);
        clearContentComponent();
        optionsButton.setLookAndFeel (nullptr);
    }

    // Null when there is no content, and while resetToDefaultState has it cleared.
    ShellContent* getContent() const { return dynamic_cast<ShellContent*> (getContentComponent()); }
    PlaybackHolder& getHolder() { return holder; }

    void closeButtonPressed() override
    {
        // The processor's state is saved before quitting; quitting then destroys the window
        // through shutdown.
        holder.savePluginState();
        juce::JUCEApplicationBase::quit();
    }

    /** Keys no control took, wherever the focus was (or none): the space bar plays and pauses. */
    bool keyPressed (const juce::KeyPress& key) override
    {
        // The content gets first refusal, so a key it handles, such as the space bar, does not
        // reach the window's own handling.
        if (auto* content = getContent(); content != nullptr && content->keyPressed (key))
            return true;
        return juce::DocumentWindow::keyPressed (key);
    }

    void resized() override
    {
        juce::DocumentWindow::resized();
        // Placed on the title bar, 8 px from the left and 6 px down, 8 px shorter than the bar.
        optionsButton.setBounds (8, 6, 60, getTitleBarHeight() - 8);
    }

private:
    void makeContent()
    {
        auto* content = new ShellContent (holder, exporter);
        // The constrainer learns the content before setContentOwned attaches it and resizes the
        // window to fit.
        constrainer.content = content;
        setContentOwned (content, true);
        // Resizable only when the editor is; false asks for resizing by the window border rather
        // than by a corner resizer.
        if (auto* editor = content->getEditor())
            setResizable (editor->isResizable(), false);
    }

    void placeOnScreen (juce::PropertySet* settings)
    {
        const auto& displays = juce::Desktop::getInstance().getDisplays();
        const auto* primary = displays.getPrimaryDisplay();
        // With no primary display, the window keeps its current bounds.
        if (primary == nullptr)
            return;
        // Centred on the primary display's usable area, then moved to the saved corner when both
        // coordinates are stored; setBoundsConstrained then passes the result through the window's
        // constrainer.
        auto area = juce::Rectangle<int> (getWidth(), getHeight()).withCentre (primary->userArea.getCentre());
        if (settings != nullptr && settings->containsKey ("windowX") && settings->containsKey ("windowY"))
            area.setPosition (settings->getIntValue ("windowX"), settings->getIntValue ("windowY"));
        setBoundsConstrained (area);
    }

    void showOptions()
    {
        juce::PopupMenu m;
        m.setLookAndFeel (&optionsLook);
        // Item ids start at 1 because the asynchronous callback receives 0 when the menu is
        // dismissed.
        m.addItem (1, "Audio/MIDI Settings...");
        m.addSeparator();
        m.addItem (2, "Save current state...");
        m.addItem (3, "Load a saved state...");
        m.addSeparator();
        m.addItem (4, "Reset to default state");
        m.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&optionsButton),
                         [safe = juce::Component::SafePointer<ShellWindow> (this)] (int result)
                         {
                             // The SafePointer becomes null if the window was deleted while the
                             // menu was open.
                             if (safe == nullptr)
                                 return;
                             switch (result)
                             {
                                 case 1: safe->holder.showAudioSettingsDialog(); break;
                                 case 2: safe->holder.askUserToSaveState(); break;
                                 case 3: safe->holder.askUserToLoadState(); break;
                                 case 4: safe->resetToDefaultState(); break;
                                 default: break;
                             }
                         });
    }

    /** As the framework's window does: a new processor from its defaults, the file kept. */
    void resetToDefaultState()
    {
        // Audio stops before anything is deleted, so no callback runs while the processor is
        // replaced.
        holder.stopPlaying();
        // The constrainer loses the content before the content is deleted.
        constrainer.content = nullptr;
        clearContentComponent();
        // The content and its editor go before the processor they refer to.
        holder.deletePlugin();
        if (auto* settings = holder.settings.get())
            settings->removeValue ("filterState");
        holder.createPlugin();
        makeContent();
        // Audio restarts only once the new processor and its content exist.
        holder.startPlaying();
    }

    // Declared first, so it is built before, and destroyed after, the other members; optionsLook
    // comes before optionsButton for the same reason.
    PlaybackHolder holder;
    ExportFunction exporter;
    WindowConstrainer constrainer;
    ShellButtonLook optionsLook;
    juce::TextButton optionsButton { "Options" };
};

//============================================================================== ShellApplication
ShellApplication::ShellApplication()
{
    // The framework's settings file, "<plug-in name>.settings" in the user's configuration folder.
    juce::PropertiesFile::Options options;
    options.applicationName = getApplicationName();
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
   #if JUCE_LINUX || JUCE_BSD
    // Linux and BSD keep the file under ~/.config; elsewhere the empty folder name leaves the
    // framework's default location.
    options.folderName = "~/.config";
   #else
    options.folderName = "";
   #endif
    properties.setStorageParameters (options);
}

ShellApplication::~ShellApplication() = default;

// JucePlugin_Name is read as UTF-8, so a name with non-ASCII characters keeps them.
const juce::String ShellApplication::getApplicationName() { return juce::CharPointer_UTF8 (JucePlugin_Name); }
const juce::String ShellApplication::getApplicationVersion() { return JucePlugin_VersionString; }

void ShellApplication::initialise (const juce::String& commandLine)
{
    auto* settings = properties.getUserSettings();
    // Called before the window exists, because the holder reads the settings while it is built.
    prepareSettings (*settings);
    // The window's holder gets these settings without ownership; they stay owned by properties
    // until shutdown saves them.
    window = std::make_unique<ShellWindow> (getApplicationName(), settings, makeExportFunction());
    window->setVisible (true);

    // [FILE] [--load-state STATE] [--play] [--export OUTPUT [--bits 16|24|32f]]
    const auto args = juce::StringArray::fromTokens (commandLine, true);
    juce::File file, exportTarget, state;
    bool play = false;
    // int24 unless --bits says otherwise.
    auto format = render::SampleFormat::int24;
    for (int i = 0; i < args.size(); ++i)
    {
        // An option that needs a value but comes last on the line matches no branch and is
        // dropped.
        const auto arg = args[i].unquoted();
        if (arg == "--play")
            play = true;
        else if (arg == "--load-state" && i + 1 < args.size())
            state = juce::File::getCurrentWorkingDirectory().getChildFile (args[++i].unquoted());
        else if (arg == "--export" && i + 1 < args.size())
            exportTarget = juce::File::getCurrentWorkingDirectory().getChildFile (args[++i].unquoted());
        else if (arg == "--bits" && i + 1 < args.size())
        {
            const auto bits = args[++i].unquoted();
            // "16" gives int16, any value starting with "32" (so 32 and 32f) gives float32, and
            // any other value, such as 24 or 8, gives int24.
            format = bits == "16" ? render::SampleFormat::int16 : bits.startsWith ("32") ? render::SampleFormat::float32 : render::SampleFormat::int24;
        }
        else if (! arg.startsWith ("-") && file == juce::File())
            file = juce::File::getCurrentWorkingDirectory().getChildFile (arg);
    }
    // The state is loaded before the file is opened.
    if (state != juce::File())
        if (auto* content = window->getContent())
            content->loadState (state);
    if (file != juce::File())
        if (auto* content = window->getContent())
        {
            // The play and export request is registered before openFile starts the load.
            content->whenLoaded (play, exportTarget, format);
            content->openFile (file);
        }
}

void ShellApplication::shutdown()
{
    // The window goes first, so its destructor writes the window position into the settings before
    // they are saved.
    window = nullptr;
    properties.saveIfNeeded();
}

void ShellApplication::systemRequestedQuit()
{
    // The processor's state is saved on every request, including one that is retried below.
    if (window != nullptr)
        window->getHolder().savePluginState();
    // Open modal components are cancelled first, and the request is tried again 100 ms later; it
    // quits only when none were left to cancel.
    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        juce::Timer::callAfterDelay (100, [] {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });
        return;
    }
    quit();
}
} // namespace solmere::standalone
