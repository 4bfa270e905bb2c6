/*
 * Draws a one-line notice with up to two action buttons and an optional progress bar. show()
 * replaces the message, the warning flag and both buttons, hides the progress bar, lays the
 * buttons out and repaints. Because show() resets the progress to hidden, setProgress must be
 * called after it. paint() keeps the text clear of whichever buttons are visible.
 */
#include "core/standalone/NoticeBar.h"

#include "core/ui/EditorFont.h"
#include "core/ui/EditorPalette.h"

namespace solmere::standalone
{
NoticeBar::NoticeBar()
{
    setOpaque (true);
    addChildComponent (first);
    addChildComponent (second);
}

void NoticeBar::show (const juce::String& text, const juce::String& firstAction, std::function<void()> onFirst,
                      const juce::String& secondAction, std::function<void()> onSecond, bool warning)
{
    message = text;
    isWarning = warning;
    progress = -1.0;
    first.setButtonText (firstAction);
    first.onClick = std::move (onFirst);
    first.setVisible (firstAction.isNotEmpty());
    second.setButtonText (secondAction);
    second.onClick = std::move (onSecond);
    second.setVisible (secondAction.isNotEmpty());
    // Changing a button's text or visibility does not change the bar's bounds, so JUCE would not
    // call resized; it is called here so the buttons are placed for their new labels.
    resized();
    repaint();
}

void NoticeBar::setProgress (double fraction)
{
    progress = fraction;
    repaint();
}

void NoticeBar::paint (juce::Graphics& g)
{
    using namespace palette;
    auto r = getLocalBounds();
    g.fillAll (paper);
    g.setColour (isWarning ? coral : gold);
    g.fillRect (r.removeFromLeft (4));
    g.setColour (paperLine);
    g.fillRect (r.removeFromBottom (1));

    auto text = r.reduced (10, 0);
    // Each visible button takes its width plus the 8-pixel gap that resized leaves, so the text
    // and progress bar never run under the buttons.
    text.removeFromRight ((first.isVisible() ? first.getWidth() + 8 : 0) + (second.isVisible() ? second.getWidth() + 8 : 0));
    if (progress >= 0.0)
    {
        // The track is 150 by 6 pixels, centred in a 160-pixel slot at the right of the text area.
        auto bar = text.removeFromRight (160).withSizeKeepingCentre (150, 6).toFloat();
        g.setColour (paperLine);
        g.fillRoundedRectangle (bar, 3.0f);
        g.setColour (mint.darker (0.3f));
        // The fraction is clamped, so 1.7 draws a full bar and a small negative value never
        // reaches here.
        g.fillRoundedRectangle (bar.withWidth (bar.getWidth() * (float) juce::jlimit (0.0, 1.0, progress)), 3.0f);
    }
    g.setColour (ink);
    g.setFont (ui::editorFont (14.0f));
    g.drawFittedText (message, text, juce::Justification::centredLeft, 1, 0.9f);
}

void NoticeBar::resized()
{
    auto r = getLocalBounds().reduced (8, 4);
    r.removeFromBottom (1);
    // The second button is placed first so it ends up rightmost, with the first to its left. Each
    // is at least 70 pixels wide, otherwise its label's width plus 24.
    for (auto* button : { &second, &first })
        if (button->isVisible())
        {
            const int w = juce::jmax (70, ui::editorFont (14.0f).getStringWidth (button->getButtonText()) + 24);
            button->setBounds (r.removeFromRight (w));
            r.removeFromRight (8);
        }
}
} // namespace solmere::standalone
