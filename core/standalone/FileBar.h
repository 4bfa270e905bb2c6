#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace solmere::standalone
{
/** What the file bar shows, read from the playback each tick. */
struct FileBarState
{
    juce::String fileName;        // empty: no file
    bool loading = false;
    bool playing = false;
    double seconds = 0.0, totalSeconds = 0.0;
    bool looping = false;
    double loopStart = 0.0, loopEnd = 0.0; // seconds
    bool mix = false;                      // "Mix" is heard rather than "Master"
    bool matched = true;                   // the mix is played at the master's loudness
    bool exporting = false;

    bool operator== (const FileBarState& o) const noexcept
    {
        return fileName == o.fileName && loading == o.loading && playing == o.playing && seconds == o.seconds
               && totalSeconds == o.totalSeconds && looping == o.looping && loopStart == o.loopStart && loopEnd == o.loopEnd
               && mix == o.mix && matched == o.matched && exporting == o.exporting;
    }
    bool operator!= (const FileBarState& o) const noexcept { return ! (*this == o); }
};

/** "0:07" or "1:02:03": a time as the transport shows it (whole seconds, rounded down). */
juce::String formatPlayTime (double seconds);

/** The position strip: the file's length from left to right, the played part, the loop region.
    Click or drag to move the play position; Shift-drag marks a loop region. */
class PositionStrip : public juce::Component
{
public:
    std::function<void (double seconds)> onSeek;
    std::function<void (double start, double end)> onLoopMarked;

    void setState (const FileBarState& s);
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** The time at an x position, within the file. */
    double secondsAt (float x) const;

private:
    FileBarState state;
    bool marking = false;
    double markStart = 0.0, markEnd = 0.0;
};

/** The slim bar above the editor: "Open…", the file's name, play/pause, the position strip,
    elapsed and total time, loop, the "Mix / Master" comparison and "Export…". It only shows and
    reports: the shell acts on the callbacks. */
class FileBar : public juce::Component
{
public:
    static constexpr int height = 34;

    FileBar();

    std::function<void()> onOpen, onPlayPause, onLoopToggled, onExport;
    /** "Mix" (true) or "Master" (false) was chosen. */
    std::function<void (bool mix)> onListenChosen;
    /** A right-click on "Mix": the comparison's options. */
    std::function<void()> onMixOptions;
    std::function<void (double seconds)> onSeek;
    std::function<void (double start, double end)> onLoopMarked;

    /** Shows the state; nothing is repainted when it has not changed (the shell sends it 30 times a second). */
    void setState (const FileBarState& s);
    const FileBarState& getState() const noexcept { return state; }

    juce::TextButton& getOpenButton() noexcept { return openButton; }
    juce::TextButton& getPlayButton() noexcept { return playButton; }
    juce::TextButton& getLoopButton() noexcept { return loopButton; }
    juce::TextButton& getMixButton() noexcept { return mixButton; }
    juce::TextButton& getMasterButton() noexcept { return masterButton; }
    juce::TextButton& getExportButton() noexcept { return exportButton; }
    PositionStrip& getStrip() noexcept { return strip; }
    juce::String getTimeText() const;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Also hears "Mix"'s clicks: a right-click there asks for its options. */
    void mouseDown (const juce::MouseEvent&) override;

private:
    FileBarState state;
    bool initialised = false;
    juce::TextButton openButton { juce::String::fromUTF8 ("Open\xe2\x80\xa6") }, playButton, loopButton { "Loop" },
                     mixButton { "Mix" }, masterButton { "Master" }, exportButton { juce::String::fromUTF8 ("Export\xe2\x80\xa6") };
    PositionStrip strip;
    juce::Rectangle<int> nameArea, timeArea;
};

/** The look of the shell's own bars and buttons: paper, ink, the design font. */
class ShellButtonLook : public juce::LookAndFeel_V4
{
public:
    ShellButtonLook();
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
};
} // namespace solmere::standalone
