// What both windows share beyond their widgets: the window limited to the screen, keyboard focus
// shown only after the keyboard was used, and a look for what a window opens (menus, tooltips).
#include "core/ui/ScreenFit.h"
#include "core/ui/ShowingState.h"
#include "core/ui/WindowFamily.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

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

TEST (FocusVisibility, APressHidesTheOutlineAKeyShowsIt)
{
    // A window with a control; the press and the key arrive as the framework delivers them to a
    // listener on the window (every press inside it, every key its controls leave).
    juce::Component window;
    juce::Slider control;
    window.addAndMakeVisible (control);
    window.setSize (240, 100);
    control.setBounds (10, 10, 200, 24);
    solmere::ui::FocusVisibility focus (window);
    juce::MouseListener& pointer = focus;
    juce::KeyListener& keys = focus;
    const auto press = [&] {
        const juce::Point<float> at { 50.0f, 20.0f };
        pointer.mouseDown ({ juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier,
                             1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &control, &control, juce::Time::getCurrentTime(), at,
                             juce::Time::getCurrentTime(), 1, false });
    };

    // A fresh window shows no outline: the first focus may come from a click.
    EXPECT_FALSE (focus.isShowingOutline());
    EXPECT_FALSE (solmere::ui::windowShowsFocus (control));

    // Tab: the outline shows, and the key is not consumed, so it still moves the focus.
    EXPECT_FALSE (keys.keyPressed (juce::KeyPress (juce::KeyPress::tabKey), &window));
    EXPECT_TRUE (focus.isShowingOutline());
    EXPECT_TRUE (solmere::ui::windowShowsFocus (control));

    // A click hides it again, for the control clicked and every other.
    press();
    EXPECT_FALSE (solmere::ui::windowShowsFocus (control));
    EXPECT_FALSE (solmere::ui::showsFocusOutline (control)); // and never without focus

    // Outside any such window a focused control shows its outline as the framework's controls do.
    juce::Slider loose;
    EXPECT_TRUE (solmere::ui::windowShowsFocus (loose));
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

TEST (ShowingState, OnScreenOnlyWhileTheComponentAndEveryParentAreVisibleOnTheDesktop)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs a display (xvfb-run)";

    // Without a window manager some window properties name atoms that do not exist; the framework's
    // X error handler would end the test program over them.
    using Handler = int (*) (void*, void*);
    if (void* x11 = dlopen ("libX11.so.6", RTLD_LAZY))
        if (auto* setHandler = reinterpret_cast<Handler (*) (Handler)> (dlsym (x11, "XSetErrorHandler")))
            setHandler ([] (void*, void*) { return 0; });

    juce::Component editor;
    editor.setSize (200, 100);
    juce::DocumentWindow window ("Showing", juce::Colours::black, juce::DocumentWindow::allButtons, false);
    window.setContentNonOwned (&editor, true);
    solmere::ui::ShowingState showing;
    EXPECT_FALSE (showing.update (editor)) << "no window on the desktop";

    window.addToDesktop();
    window.setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    const struct
    {
        const char* name;
        bool windowVisible, editorVisible, showing;
    } cases[] {
        { "both visible", true, true, true },
        { "the editor hidden", true, false, false },
        { "the window hidden", false, true, false },
        { "both visible again", true, true, true },
    };
    for (const auto& c : cases)
    {
        window.setVisible (c.windowVisible);
        editor.setVisible (c.editorVisible);
        // Every tick of a period, not only the ones that ask the window system.
        for (int tick = 0; tick < 20; ++tick)
            EXPECT_EQ (showing.update (editor), c.showing) << c.name << ", tick " << tick;
        EXPECT_EQ (editor.isShowing(), c.showing) << c.name;
    }
    window.removeFromDesktop();
    EXPECT_FALSE (showing.update (editor)) << "the window taken off the desktop";
    window.clearContentComponent();
}
