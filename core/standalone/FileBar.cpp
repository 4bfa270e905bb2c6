/*
 * Builds the standalone player's top bar: open button, file name, play/pause, a position strip,
 * the time readout, and loop, mix, master and export buttons. setState pushes a FileBarState into
 * the bar, which enables the buttons and forwards the state to the strip; clicks and strip
 * gestures only call the optional std::function callbacks, each checked for null first.
 * PositionStrip turns clicks and drags into seek times and Shift-drags into a loop region reported
 * on release. ShellButtonLook draws the buttons in the palette colours, gold for a toggled one.
 */
#include "core/standalone/FileBar.h"

#include "core/ui/EditorFont.h"
#include "core/ui/EditorPalette.h"

#include <cmath>

namespace solmere::standalone
{
juce::String formatPlayTime (double seconds)
{
    // Negative times show as 0 and fractions are dropped: 3725.9 s gives 1:02:05, 65 s gives 1:05,
    // with minutes unpadded when there are no hours.
    const auto whole = (juce::int64) std::floor (std::max (0.0, seconds));
    const auto h = whole / 3600, m = (whole / 60) % 60, s = whole % 60;
    const auto two = [] (juce::int64 v) { return juce::String (v).paddedLeft ('0', 2); };
    return h > 0 ? juce::String (h) + ":" + two (m) + ":" + two (s) : juce::String (m) + ":" + two (s);
}

//============================================================================== PositionStrip
void PositionStrip::setState (const FileBarState& s)
{
    state = s;
    repaint();
}

double PositionStrip::secondsAt (float x) const
{
    if (getWidth() <= 0)
        return 0.0;
    // Proportional to x and clamped to the file: width 200, x 50 and 120 s give 30 s; a drag past
    // either edge gives 0 or the total.
    return juce::jlimit (0.0, state.totalSeconds, (double) x / getWidth() * state.totalSeconds);
}

void PositionStrip::paint (juce::Graphics& g)
{
    using namespace palette;
    auto r = getLocalBounds().toFloat().withSizeKeepingCentre ((float) getWidth(), 8.0f);
    g.setColour (paperLine);
    g.fillRoundedRectangle (r, 4.0f);
    // With no length nothing past the empty track is drawn, which also keeps xOf from dividing by
    // zero.
    if (state.totalSeconds <= 0.0)
        return;
    const auto xOf = [&] (double s) { return (float) (s / state.totalSeconds) * (float) getWidth(); };

    // While Shift-dragging the live selection is shown, otherwise the stored loop, and that only
    // when looping.
    const bool showMark = marking || state.looping;
    const double from = marking ? std::min (markStart, markEnd) : state.loopStart;
    const double to = marking ? std::max (markStart, markEnd) : state.loopEnd;
    if (showMark && to > from)
    {
        g.setColour (gold.withAlpha (0.6f));
        g.fillRect (juce::Rectangle<float> (xOf (from), 2.0f, xOf (to) - xOf (from), (float) getHeight() - 4.0f));
    }
    g.setColour (mint.darker (0.35f));
    g.fillRoundedRectangle (r.withWidth (xOf (state.seconds)), 4.0f);
    g.setColour (ink);
    g.fillEllipse (juce::Rectangle<float> (10.0f, 10.0f).withCentre ({ xOf (state.seconds), r.getCentreY() }));
}

void PositionStrip::mouseDown (const juce::MouseEvent& e)
{
    // The modifier is read once at the press, so releasing Shift mid-drag keeps marking.
    marking = e.mods.isShiftDown();
    if (marking)
        markStart = markEnd = secondsAt ((float) e.x);
    else if (onSeek)
        onSeek (secondsAt ((float) e.x));
}

void PositionStrip::mouseDrag (const juce::MouseEvent& e)
{
    if (marking)
    {
        markEnd = secondsAt ((float) e.x);
        repaint();
    }
    else if (onSeek)
        onSeek (secondsAt ((float) e.x));
}

void PositionStrip::mouseUp (const juce::MouseEvent&)
{
    // Selections of 0.05 s or less are dropped; start and end are ordered because the drag may go
    // left.
    if (marking && std::abs (markEnd - markStart) > 0.05 && onLoopMarked)
        onLoopMarked (std::min (markStart, markEnd), std::max (markStart, markEnd));
    marking = false;
    repaint();
}

//============================================================================== FileBar
FileBar::FileBar()
{
    setOpaque (true);
    for (auto* b : { &openButton, &playButton, &loopButton, &mixButton, &masterButton, &exportButton })
    {
        addAndMakeVisible (*b);
        b->setWantsKeyboardFocus (false); // the space bar belongs to play/pause, not to a button
    }
    addAndMakeVisible (strip);
    openButton.onClick = [this] { if (onOpen) onOpen(); };
    playButton.onClick = [this] { if (onPlayPause) onPlayPause(); };
    loopButton.onClick = [this] { if (onLoopToggled) onLoopToggled(); };
    mixButton.onClick = [this] { if (onListenChosen) onListenChosen (true); };
    masterButton.onClick = [this] { if (onListenChosen) onListenChosen (false); };
    // FileBar also hears the mix button's mouse events, which mouseDown uses for the right-click
    // options.
    mixButton.addMouseListener (this, false);
    exportButton.onClick = [this] { if (onExport) onExport(); };
    strip.onSeek = [this] (double s) { if (onSeek) onSeek (s); };
    strip.onLoopMarked = [this] (double a, double b) { if (onLoopMarked) onLoopMarked (a, b); };
    // The loop button shows only what setState reports, never its own click.
    loopButton.setClickingTogglesState (false);
    openButton.setTooltip ("Open an audio file to play through the processor (or drop one on the window)");
    playButton.setTooltip ("Play or pause the file (space bar)");
    loopButton.setTooltip ("Loop the marked region; Shift-drag on the strip to mark one");
    mixButton.setTooltip ("Hear the unprocessed mix, played at the master's loudness (right-click: without matching)");
    masterButton.setTooltip ("Hear the master: the mix through the processor");
    exportButton.setTooltip ("Render the whole file with the current settings and save the master");
    // Forces the first apply even though the default state equals the stored one.
    setState ({});
}

void FileBar::mouseDown (const juce::MouseEvent& e)
{
    if (e.eventComponent == &mixButton && e.mods.isPopupMenu() && onMixOptions)
        onMixOptions();
}

juce::String FileBar::getTimeText() const
{
    return formatPlayTime (state.seconds) + " / " + formatPlayTime (state.totalSeconds);
}

void FileBar::setState (const FileBarState& s)
{
    // initialised makes the first call apply even an unchanged state.
    if (s == state && initialised)
        return;
    initialised = true;
    state = s;
    // A file counts as loaded only once it has a name and is no longer loading.
    const bool loaded = s.fileName.isNotEmpty() && ! s.loading;
    playButton.setButtonText (s.playing ? "Pause" : "Play");
    playButton.setEnabled (loaded);
    loopButton.setEnabled (loaded);
    loopButton.setToggleState (s.looping, juce::dontSendNotification);
    mixButton.setToggleState (s.mix, juce::dontSendNotification);
    // The asterisk marks a mix heard without loudness matching.
    mixButton.setButtonText (s.matched ? "Mix" : "Mix*");
    masterButton.setToggleState (! s.mix, juce::dontSendNotification);
    mixButton.setEnabled (loaded);
    masterButton.setEnabled (loaded);
    // Export stays disabled while an export runs.
    exportButton.setEnabled (loaded && ! s.exporting);
    strip.setState (s);
    repaint();
}

void FileBar::paint (juce::Graphics& g)
{
    using namespace palette;
    g.fillAll (paper);
    g.setColour (paperLine);
    g.fillRect (getLocalBounds().removeFromBottom (1));
    g.setFont (ui::editorFont (14.0f));
    g.setColour (state.fileName.isEmpty() ? ink.withAlpha (0.72f) : ink);
    const auto name = state.fileName.isEmpty() ? juce::String ("No file: open one or drop it here")
                                               : state.loading ? state.fileName + juce::String::fromUTF8 (" (loading\xe2\x80\xa6)") : state.fileName;
    // One line, squeezed to at most 85% width before truncating.
    g.drawFittedText (name, nameArea, juce::Justification::centredLeft, 1, 0.85f);
    g.setColour (ink);
    g.drawText (getTimeText(), timeArea, juce::Justification::centred);
}

void FileBar::resized()
{
    auto r = getLocalBounds().reduced (8, 5);
    r.removeFromBottom (1);
    const auto place = [&r] (juce::Component& c, int w) { c.setBounds (r.removeFromLeft (w)); r.removeFromLeft (6); };
    place (openButton, 70);
    // The name takes a quarter of what remains, held between 120 and 320 px.
    nameArea = r.removeFromLeft (juce::jlimit (120, 320, r.getWidth() / 4));
    r.removeFromLeft (6);
    place (playButton, 60);
    // Reserves 242 px for loop (56), mix (44), master (60) and the gaps; export takes the
    // remaining 70.
    auto right = r.removeFromRight (70 + 6 + 44 + 60 + 6 + 56);
    timeArea = r.removeFromRight (110);
    r.removeFromRight (6);
    // The strip gets whatever width is left between play and the time readout.
    strip.setBounds (r);
    right.removeFromLeft (6);
    loopButton.setBounds (right.removeFromLeft (56));
    right.removeFromLeft (6);
    mixButton.setBounds (right.removeFromLeft (44));
    masterButton.setBounds (right.removeFromLeft (60));
    right.removeFromLeft (6);
    exportButton.setBounds (right);
}

//============================================================================== ShellButtonLook
ShellButtonLook::ShellButtonLook()
{
    using namespace palette;
    setColour (juce::TextButton::textColourOffId, ink);
    setColour (juce::TextButton::textColourOnId, ink);
    setColour (juce::PopupMenu::backgroundColourId, paper);
    setColour (juce::PopupMenu::textColourId, ink);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, mint.withAlpha (0.45f));
    setColour (juce::PopupMenu::highlightedTextColourId, ink);
}

void ShellButtonLook::drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour&, bool highlighted, bool down)
{
    using namespace palette;
    const auto r = b.getLocalBounds().toFloat().reduced (0.5f);
    // Toggle state wins over pressed and hover, so a toggled button stays gold while pressed.
    g.setColour (b.getToggleState() ? gold.withAlpha (0.55f) : down ? mint.withAlpha (0.55f) : highlighted ? mint.withAlpha (0.3f) : paper);
    g.fillRoundedRectangle (r, 4.0f);
    g.setColour (ink.withAlpha (b.isEnabled() ? 0.6f : 0.25f));
    g.drawRoundedRectangle (r, 4.0f, 1.0f);
}

juce::Font ShellButtonLook::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // 60% of the button height, at most 14: 20 px gives 12, 30 px gives 14.
    return ui::editorFont (std::min (14.0f, (float) buttonHeight * 0.6f));
}
} // namespace solmere::standalone
