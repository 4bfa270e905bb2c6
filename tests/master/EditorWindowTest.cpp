// In the standalone shell the window names itself, asks for all three title-bar buttons and
// centres itself on its first tick; inside a plug-in host it leaves the host's window alone.
#include "EditorHarness.h"

#include "core/ui/EditorPalette.h"
#include "core/ui/WindowFamily.h"
#include "master/editor/Painting.h"

using namespace solmere::master;

namespace
{
std::unique_ptr<PellixAudioProcessor> processorFor (juce::AudioProcessor::WrapperType wrapper)
{
    // The processor learns its wrapper at construction, as the framework's wrappers arrange.
    juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
    auto processor = std::make_unique<PellixAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}
} // namespace

TEST (MasterEditorWindow, StandaloneWindowIsNamedAndCentredOnTheFirstTick)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    if (displays.getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs a display (xvfb-run)";

    struct Case
    {
        juce::AudioProcessor::WrapperType wrapper;
        bool prepared;
    };
    for (const auto c : { Case { juce::AudioProcessor::wrapperType_Standalone, true }, Case { juce::AudioProcessor::wrapperType_VST3, false } })
    {
        SCOPED_TRACE (c.wrapper);
        auto processor = processorFor (c.wrapper);
        juce::DocumentWindow window ("Mastering Processor", juce::Colours::black, juce::DocumentWindow::closeButton, false);
        window.setTopLeftPosition (3, 4);
        auto* editor = new PellixAudioProcessorEditor (*processor);
        window.setContentOwned (editor, true);
        const auto size = window.getBounds().withZeroOrigin();

        editor->timerCallback();
        EXPECT_EQ (window.getName(), c.prepared ? "Orivane Master Processor" : "Mastering Processor");
        EXPECT_EQ (window.getMinimiseButton() != nullptr, c.prepared);
        EXPECT_EQ (window.getMaximiseButton() != nullptr, c.prepared);
        EXPECT_NE (window.getCloseButton(), nullptr);
        // The window keeps its size unless it did not fit the screen: then it is limited to it.
        const auto usable = displays.getPrimaryDisplay()->userArea;
        if (! c.prepared || (size.getWidth() <= usable.getWidth() && size.getHeight() <= usable.getHeight()))
        {
            EXPECT_EQ (window.getBounds().withZeroOrigin(), size);
        }
        else
        {
            EXPECT_LE (window.getWidth(), usable.getWidth());
            EXPECT_LE (window.getHeight(), usable.getHeight());
            EXPECT_NEAR ((double) editor->getWidth() / editor->getHeight(), 16.0 / 9.0, 0.01);
        }
        if (c.prepared)
        {
            const auto centre = displays.getPrimaryDisplay()->userArea.getCentre();
            EXPECT_LE (window.getBounds().getCentre().getDistanceFrom (centre), 1) << window.getBounds().toString() << " in " << displays.getPrimaryDisplay()->userArea.toString();

            // Once only: a later rename by the shell stands.
            window.setName ("Renamed");
            editor->timerCallback();
            EXPECT_EQ (window.getName(), "Renamed");
        }
        window.clearContentComponent();
    }
}

namespace
{
/** Hosts every pop-up menu inside the window instead of a desktop window of its own, so a test can
    find it and send it keys. */
struct MenusInsideTheWindow : juce::LookAndFeel_V4
{
    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options&) override { return host; }
    juce::Component* host = nullptr;
};

juce::Component* openMenu (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (child->getName() == "menu" && child->isVisible())
            return child;
    return nullptr;
}

juce::Button* buttonNamed (juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
        if (child->getName() == name)
            return dynamic_cast<juce::Button*> (child);
    return nullptr;
}
/** A window whose menus open inside it (a test has no desktop to put them on), over its processor. */
class MasterWindowWithMenus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "needs a display (xvfb-run)";
        editor = std::make_unique<PellixAudioProcessorEditor> (processor);
        menus.host = editor.get();
        editor->setLookAndFeel (&menus); // a slider's menu takes the window's look, as its drawing does
    }

    /** Shift+F10 on the control, then the menu's first item: "give back". */
    void giveBackThroughMenu (juce::Slider& control)
    {
        EXPECT_TRUE (control.keyPressed (juce::KeyPress (juce::KeyPress::F10Key, juce::ModifierKeys::shiftModifier, 0)));
        auto* menu = openMenu (*editor);
        ASSERT_NE (menu, nullptr);
        menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        solmere::test::EditorTest::pumpMessages();
    }

    PellixAudioProcessor processor;
    MenusInsideTheWindow menus;
    std::unique_ptr<PellixAudioProcessorEditor> editor; // declared last: goes before its look and processor
};
} // namespace

TEST_F (MasterWindowWithMenus, MenusOpenFromTheirButtonsAndAChoiceReachesTheProcessor)
{
    // CHECK, then down to "Phone" and return: the translation check is on Phone and CHECK says so.
    auto* check = buttonNamed (*editor, "CHECK");
    ASSERT_NE (check, nullptr);
    check->triggerClick();
    solmere::test::EditorTest::pumpMessages();
    auto* menu = openMenu (*editor);
    ASSERT_NE (menu, nullptr);
    for (int i = 0; i < 4; ++i)
        menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    solmere::test::EditorTest::pumpMessages();
    EXPECT_EQ (processor.getTranslationMode(), 3);
    editor->syncControlsFromProcessor();
    EXPECT_EQ (check->getButtonText(), "PHONE");

    // The settings menu opens from the gear; Escape changes nothing.
    auto* settings = buttonNamed (*editor, "Settings");
    ASSERT_NE (settings, nullptr);
    juce::MemoryBlock before, after;
    processor.getStateInformation (before);
    settings->triggerClick();
    solmere::test::EditorTest::pumpMessages();
    menu = openMenu (*editor);
    ASSERT_NE (menu, nullptr);
    menu->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    solmere::test::EditorTest::pumpMessages();
    processor.getStateInformation (after);
    EXPECT_EQ (before, after);

    // A window that closes with a menu open takes the menu with it; nothing answers later.
    editor->showTranslationMenu();
    solmere::test::EditorTest::pumpMessages();
    editor.reset();
    juce::PopupMenu::dismissAllActiveMenus();
    solmere::test::EditorTest::pumpMessages();
    EXPECT_EQ (processor.getTranslationMode(), 3);
}

TEST_F (MasterWindowWithMenus, ShiftF10OnABandGivesItBackThroughItsMenu)
{
    juce::Slider* clarityFrequency = nullptr;
    for (auto* child : editor->getChildren())
        if (child->getName() == "CLARITY frequency")
            clarityFrequency = dynamic_cast<juce::Slider*> (child);
    ASSERT_NE (clarityFrequency, nullptr);

    clarityFrequency->setValue (0.8, juce::sendNotificationSync);
    ASSERT_TRUE (processor.isBandManual (solmere::clarity));

    giveBackThroughMenu (*clarityFrequency);
    EXPECT_FALSE (processor.isBandManual (solmere::clarity));

    // Giving a band back is one undo step.
    editor->restoreUndoState();
    EXPECT_TRUE (processor.isBandManual (solmere::clarity));
}

TEST_F (MasterWindowWithMenus, ADynamicsKnobIsMarkedManualAndGivenBackThroughItsMenu)
{
    editor->setSize (1680, 945); // one pixel per design unit

    const auto markPixel = [&] (int control) {
        juce::Image image (juce::Image::RGB, editor->getWidth(), editor->getHeight(), true);
        juce::Graphics g (image);
        editor->paint (g);
        const auto at = solmere::master::controlManualMarkCentre (control).roundToInt();
        return image.getPixelAt (at.x, at.y);
    };

    struct Case
    {
        const char* name;
        solmere::master::AutoControl control;
        juce::Colour colour;
    };
    for (const auto& c : { Case { "Compressor Mix", solmere::master::autoCompressorMix, solmere::palette::coral },
                           Case { "Stereo Width", solmere::master::autoStereoWidth, solmere::palette::violet },
                           Case { "True-Peak Ceiling", solmere::master::autoLimiterCeiling, solmere::palette::aqua } })
    {
        SCOPED_TRACE (c.name);
        juce::Slider* knob = nullptr;
        for (auto* child : editor->getChildren())
            if (child->getName() == c.name)
                knob = dynamic_cast<juce::Slider*> (child);
        ASSERT_NE (knob, nullptr);

        EXPECT_NE (markPixel ((int) c.control), c.colour);
        knob->setValue (knob->getMinimum(), juce::sendNotificationSync);
        ASSERT_TRUE (processor.isAutoControlManual (c.control));
        EXPECT_EQ (markPixel ((int) c.control), c.colour);

        giveBackThroughMenu (*knob);
        EXPECT_FALSE (processor.isAutoControlManual (c.control));
        EXPECT_NE (markPixel ((int) c.control), c.colour);
    }
}

TEST (MasterEditorWindow, TooltipsAreDrawnInTheWindowsLook)
{
    PellixAudioProcessor processor;
    PellixAudioProcessorEditor editor (processor);
    juce::TooltipWindow* tips = nullptr;
    for (auto* child : editor.getChildren())
        if (auto* t = dynamic_cast<juce::TooltipWindow*> (child))
            tips = t;
    ASSERT_NE (tips, nullptr);
    EXPECT_EQ (&tips->getLookAndFeel(), &editor.getLookAndFeel());
    EXPECT_NE (dynamic_cast<solmere::ui::WindowFamilyLookAndFeel*> (&tips->getLookAndFeel()), nullptr);
}
