// What both windows share beyond their widgets: the window limited to the screen, keyboard focus
// shown only after the keyboard was used, and a look for what a window opens (menus, tooltips).
#include "core/ui/ScreenFit.h"
#include "core/ui/WindowFamily.h"

#include <gtest/gtest.h>

using solmere::ui::largestEditorSizeOnScreen;

TEST (ScreenFit, TheLargestWindowFitsTheUsableAreaAtItsAspectRatio)
{
    struct Case
    {
        const char* name;
        juce::Rectangle<int> usable;
        juce::Point<int> frame, minimum, maximum;
        double aspect;
        juce::Point<int> expected;
    };
    const Case cases[] {
        // 1920 x 1200 with a 64 px title and shell bar: both windows were taller than the screen.
        { "master, 1920 x 1200", { 0, 0, 1920, 1200 }, { 8, 64 }, { 1120, 630 }, { 1920, 1080 }, 16.0 / 9.0, { 1912, 1075 } },
        { "EQ, 1920 x 1200", { 0, 0, 1920, 1200 }, { 8, 64 }, { 1150, 750 }, { 1840, 1200 }, 23.0 / 15.0, { 1741, 1135 } },
        // A screen with room to spare: the editor's own maximum.
        { "master, 2560 x 1440", { 0, 0, 2560, 1440 }, { 8, 64 }, { 1120, 630 }, { 1920, 1080 }, 16.0 / 9.0, { 1920, 1080 } },
        // A panel's usable area (a task bar taken off) on a second screen.
        { "EQ, 1600 x 900 beside", { 1920, 40, 1600, 860 }, { 0, 30 }, { 1150, 750 }, { 1840, 1200 }, 23.0 / 15.0, { 1272, 829 } },
        // Smaller than the minimum window: the minimum stays (the controls need it).
        { "master, 1024 x 600", { 0, 0, 1024, 600 }, { 8, 64 }, { 1120, 630 }, { 1920, 1080 }, 16.0 / 9.0, { 1120, 630 } },
    };
    for (const auto& c : cases)
    {
        const auto size = largestEditorSizeOnScreen (c.usable, c.frame, c.minimum, c.maximum, c.aspect);
        EXPECT_EQ (size, c.expected) << c.name << ": " << size.toString();
        if (size != c.minimum)
        {
            EXPECT_LE (size.x + c.frame.x, c.usable.getWidth()) << c.name;
            EXPECT_LE (size.y + c.frame.y, c.usable.getHeight()) << c.name;
            EXPECT_NEAR ((double) size.x / size.y, c.aspect, 2.0 / size.y) << c.name;
        }
    }
}

namespace
{
/** A look that notes whether it drew a slider's focus outline. */
struct FocusNotingLook : solmere::ui::WindowFamilyLookAndFeel
{
    void drawLinearSlider (juce::Graphics&, int, int, int, int, float, float, float, juce::Slider::SliderStyle, juce::Slider& slider) override
    {
        outlineDrawn = solmere::ui::showsFocusOutline (slider);
    }
    bool outlineDrawn = false;
};

/** A small window with two sliders, on the desktop, as a user sees it. */
struct FocusWindow : juce::Component
{
    FocusWindow()
    {
        setLookAndFeel (&look);
        setFocusContainerType (FocusContainerType::keyboardFocusContainer);
        for (auto* s : { &first, &second })
        {
            s->setSliderStyle (juce::Slider::LinearHorizontal);
            s->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
            s->setWantsKeyboardFocus (true);
            addAndMakeVisible (*s);
        }
        first.setBounds (10, 10, 200, 24);
        second.setBounds (10, 50, 200, 24);
        setSize (240, 100);
    }
    ~FocusWindow() override { setLookAndFeel (nullptr); }

    bool drawsOutline (juce::Slider& slider)
    {
        look.outlineDrawn = false;
        slider.createComponentSnapshot (slider.getLocalBounds());
        return look.outlineDrawn;
    }

    FocusNotingLook look;
    juce::Slider first, second;
    solmere::ui::FocusVisibility focus { *this };
};
} // namespace

TEST (FocusVisibility, AClickGivesFocusSilentlyAKeyShowsIt)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "keyboard focus needs a window on a display (the test run provides one with xvfb-run)";

    FocusWindow window;
    // A window as the standalone shell makes one (a bare desktop window asks Xvfb for atoms it lacks).
    window.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar | juce::ComponentPeer::windowHasTitleBar);
    window.setVisible (true);
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto pump = [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (20); };
    pump();

    // A real click on the first slider, through the window's peer: it takes focus, shows no outline.
    const auto at = window.first.getBounds().getCentre().toFloat();
    const auto time = juce::Time::getMillisecondCounter();
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys::leftButtonModifier,
                            juce::MouseInputSource::defaultPressure, 0.0f, time);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(),
                            juce::MouseInputSource::defaultPressure, 0.0f, time + 10);
    pump();
    if (! window.first.hasKeyboardFocus (false))
        window.first.grabKeyboardFocus(); // a display without a focused application window
    ASSERT_TRUE (window.first.hasKeyboardFocus (false));
    EXPECT_FALSE (window.focus.isShowingOutline());
    EXPECT_FALSE (window.drawsOutline (window.first));

    // Tab moves on and the outline shows; a later click hides it again.
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::tabKey));
    pump();
    EXPECT_TRUE (window.second.hasKeyboardFocus (false));
    EXPECT_TRUE (window.drawsOutline (window.second));
    EXPECT_FALSE (window.drawsOutline (window.first));

    // Tab from the last control wraps to the first.
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::tabKey));
    pump();
    EXPECT_TRUE (window.first.hasKeyboardFocus (false));

    const auto secondAt = window.second.getBounds().getCentre().toFloat();
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, secondAt, juce::ModifierKeys::leftButtonModifier,
                            juce::MouseInputSource::defaultPressure, 0.0f, time + 500);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, secondAt, juce::ModifierKeys(),
                            juce::MouseInputSource::defaultPressure, 0.0f, time + 510);
    pump();
    EXPECT_FALSE (window.focus.isShowingOutline());
    EXPECT_FALSE (window.drawsOutline (window.second));
    window.removeFromDesktop();
}

TEST (WindowFamilyLook, MenusTooltipsAndMessagesAreSetInTheDesignFont)
{
    solmere::ui::WindowFamilyLookAndFeel look;
    const auto family = solmere::ui::editorFont (13.0f).getTypefaceName();
    EXPECT_EQ (look.getPopupMenuFont().getTypefaceName(), family);
    EXPECT_EQ (look.getAlertWindowMessageFont().getTypefaceName(), family);
    EXPECT_EQ (look.getAlertWindowTitleFont().getTypefaceName(), family);
    EXPECT_EQ (solmere::ui::WindowFamilyLookAndFeel::tooltipFont().getTypefaceName(), family);
    // On paper in ink, like the windows, not the framework's dark default.
    EXPECT_EQ (look.findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xFFEFF3EA));
    EXPECT_EQ (look.findColour (juce::TooltipWindow::backgroundColourId), juce::Colour (0xFFEFF3EA));
    EXPECT_EQ (look.findColour (juce::AlertWindow::backgroundColourId), juce::Colour (0xFFEFF3EA));

    // A tooltip's box holds its text in that font.
    const juce::String tip = "WEIGHT gain; double-click resets; right-click or Shift-F10 allows Learn again";
    const auto box = look.getTooltipBounds (tip, { 100, 100 }, { 0, 0, 1920, 1080 });
    const float lineWidth = solmere::ui::WindowFamilyLookAndFeel::tooltipFont().getStringWidthFloat (tip);
    EXPECT_GE ((float) box.getWidth() * 2.0f, juce::jmin (lineWidth, 360.0f));
}
