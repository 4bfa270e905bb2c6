#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace solmere::standalone
{
/** A one-line notice across the top of the window, in the window's own paper and ink: a message,
    an optional progress bar and up to two plain actions ("Unmute input"; "Cancel"; "Show in folder"). */
class NoticeBar : public juce::Component
{
public:
    static constexpr int height = 30;

    NoticeBar();

    /** Shows a message with actions (an empty label hides that action). A warning is drawn in coral. */
    void show (const juce::String& message, const juce::String& firstAction = {}, std::function<void()> onFirst = {},
               const juce::String& secondAction = {}, std::function<void()> onSecond = {}, bool warning = false);
    /** Shows a fraction done (0..1) beside the message; a negative value hides it. */
    void setProgress (double fraction);

    const juce::String& getMessage() const noexcept { return message; }
    juce::TextButton& getFirstAction() noexcept { return first; }
    juce::TextButton& getSecondAction() noexcept { return second; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::String message;
    bool isWarning = false;
    double progress = -1.0;
    juce::TextButton first, second;
};
} // namespace solmere::standalone
