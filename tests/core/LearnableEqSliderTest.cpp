/*
 * Tests LearnableEqSlider and the helpers that tie an EQ control to the host. findEqParameter maps
 * a control index to a parameter, configureEqGestures brackets edits in host gestures,
 * describeEqSlider sets the texts, and automaticAdjustmentIndex gives the control the "allow"
 * command applies to. The fixture wires a gain slider for index 3 (presenceAmount). HostGestureLog
 * records what reaches the host as lines such as "before", "begin presenceAmount", "value
 * presenceAmount" and "end presenceAmount", so tests check gestures by counting or comparing those
 * lines. Menus open inside a component owned by InlineMenuLookAndFeel and are read back through
 * their drawing, and tests that open one skip when no display exists.
 */
#include "core/EqTestProcessor.h"
#include "core/ui/LearnableEqSlider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{
using solmere::test::EqTestProcessor;
using solmere::test::HostGestureLog;

// Menus open inside this component instead of a desktop window, and every item drawn is noted, so
// a test sees the menu the user sees.
struct InlineMenuLookAndFeel : juce::LookAndFeel_V4
{
    // Returning the host component makes each popup menu a child of it, which is where openMenu
    // looks.
    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options&) override { return &host; }

    void drawPopupMenuItemWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area, bool highlighted,
                                       const juce::PopupMenu::Item& item, const juce::PopupMenu::Options& options) override
    {
        // Builds lines such as "1 enabled Allow Learn and Follow to adjust this control", the form
        // menuItems returns.
        drawnItems.add (juce::String (item.itemID) + (item.isEnabled ? " enabled" : " disabled")
                        + (item.isTicked ? " ticked " : " ") + item.text);
        juce::LookAndFeel_V4::drawPopupMenuItemWithOptions (g, area, highlighted, item, options);
    }

    juce::Component host;
    juce::StringArray drawnItems;
};

// A synthetic event at height 5 inside the slider's 20-pixel-high bounds; only x, the buttons and
// the dragged flag vary, and the click count is 1.
juce::MouseEvent mouseEvent (juce::Component& target, float x, juce::ModifierKeys mods, bool dragged = false)
{
    const juce::Point<float> position { x, 5.0f };
    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &target, &target, juce::Time::getCurrentTime(), position, juce::Time::getCurrentTime(), 1, dragged };
}

const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };
const juce::ModifierKeys ctrlLeftButton { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier };

void pumpMessages()
{
    // Runs the message loop for 30 ms so asynchronous menu work, such as dismissing or delivering
    // a chosen item, happens before the test checks.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
}

// A band gain slider wired the way both editors wire theirs: gestures around drags, the value
// written to the host parameter on every change, and the "allow" command.
class LearnableEqSliderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // As the default look it is the one the slider and its menu use, unless a test sets
        // another on the slider.
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        lookAndFeel.host.setBounds (0, 0, 800, 600);
        lookAndFeel.host.addAndMakeVisible (*slider);
        slider->setSliderStyle (juce::Slider::LinearHorizontal);
        slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        // With a 0..1 range the slider value can be written to the parameter unchanged, and the
        // 0.001 interval is the plain arrow step.
        slider->setRange (0.0, 1.0, 0.001);
        slider->setValue (0.5, juce::dontSendNotification);
        slider->setBounds (10, 10, 200, 20);
        // Each value change goes straight to the parameter for index 3, which the log records as a
        // "value presenceAmount" line.
        slider->onValueChange = [this] {
            solmere::findEqParameter (processor, band)->setValueNotifyingHost ((float) slider->getValue());
        };
        // The before-callback writes to the same log, so tests can see it run ahead of the
        // gesture's begin.
        solmere::configureEqGestures (*slider, processor, band, [this] { log.note ("before"); });
    }

    void TearDown() override
    {
        // Menus are dismissed and the loop pumped before the slider is destroyed, so no menu
        // outlives it.
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages();
        slider.reset();
        // The default is cleared before the lookAndFeel member is destroyed with the fixture.
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    // The framework places a menu on a display even inside a parent component; the test run
    // provides one (xvfb-run).
    static bool menusNeedADisplay()
    {
        // Without a primary display the framework cannot place a menu, so menu tests skip.
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr;
    }

    void giveBackCommand()
    {
        // The menu opens only once this command is set; without it right-click and Shift-F10 open
        // nothing.
        slider->onAllowAutomaticAdjustment = [this] { ++allowCalls; };
    }

    juce::Component* openMenu() const
    {
        // Only a visible child named "menu" counts, so a dismissed menu is not found.
        for (auto* child : lookAndFeel.host.getChildren())
            if (child->getName() == "menu" && child->isVisible())
                return child;
        return nullptr;
    }

    // The items as drawn: "<id> enabled|disabled [ticked] <text>".
    juce::StringArray menuItems (juce::Component& menu)
    {
        lookAndFeel.drawnItems.clear();
        // A snapshot paints the menu, which calls drawPopupMenuItemWithOptions for each item and
        // so refills drawnItems.
        menu.createComponentSnapshot (menu.getLocalBounds());
        return lookAndFeel.drawnItems;
    }

    // Keys reach the menu at once: while the test's process has no focused window, the menu would
    // close itself at the first message loop pass, as it does when the user switches applications.
    static void choose (juce::Component& menu, std::initializer_list<int> keys)
    {
        // All keys reach the menu before the loop runs once.
        for (const int key : keys)
            menu.keyPressed (juce::KeyPress (key));
        pumpMessages();
    }

    int countOf (const juce::String& line) const
    {
        return (int) std::count (log.lines.begin(), log.lines.end(), line);
    }

    // Control index 3 maps to presenceAmount, as the FindEqParameter test shows.
    static constexpr int band = 3;
    InlineMenuLookAndFeel lookAndFeel;
    EqTestProcessor processor { EqTestProcessor::allEqIds() };
    HostGestureLog log { processor };
    // Held by pointer so TearDown and the last menu test can destroy the slider before the fixture
    // ends.
    std::unique_ptr<solmere::LearnableEqSlider> slider = std::make_unique<solmere::LearnableEqSlider>();
    int allowCalls = 0;
};

TEST_F (LearnableEqSliderTest, TakesKeyboardFocusWhenClicked)
{
    EXPECT_TRUE (slider->getWantsKeyboardFocus());
    EXPECT_TRUE (slider->getMouseClickGrabsKeyboardFocus());
    EXPECT_EQ (slider->automaticAdjustmentMenuText, "Allow Learn and Follow to adjust this control");
}

TEST_F (LearnableEqSliderTest, MouseDragIsOneHostGestureOpenedAfterTheBeforeCallback)
{
    // The press at x 100 and the drags to 140 and 170 of the 200-pixel slider move the value above
    // 0.6, all in one gesture.
    slider->mouseDown (mouseEvent (*slider, 100.0f, leftButton));
    slider->mouseDrag (mouseEvent (*slider, 140.0f, leftButton, true));
    slider->mouseDrag (mouseEvent (*slider, 170.0f, leftButton, true));
    slider->mouseUp (mouseEvent (*slider, 170.0f, juce::ModifierKeys(), true));

    // At least before, begin, one value line and end.
    ASSERT_GE (log.lines.size(), 4u);
    EXPECT_EQ (log.lines.front(), "before");
    EXPECT_EQ (log.lines[1], "begin presenceAmount");
    EXPECT_EQ (log.lines.back(), "end presenceAmount");
    EXPECT_EQ (countOf ("begin presenceAmount"), 1);
    EXPECT_EQ (countOf ("end presenceAmount"), 1);
    EXPECT_GE (countOf ("value presenceAmount"), 1);
    EXPECT_GT (slider->getValue(), 0.6);
}

TEST_F (LearnableEqSliderTest, EachPlainArrowStepIsOneCompleteGesture)
{
    for (const auto code : { juce::KeyPress::rightKey, juce::KeyPress::leftKey, juce::KeyPress::upKey, juce::KeyPress::downKey })
    {
        SCOPED_TRACE (code);
        // Each key starts with an empty log but keeps the value the previous key left.
        log.lines.clear();
        const double before = slider->getValue();

        EXPECT_TRUE (slider->keyPressed (juce::KeyPress (code)));

        // Exactly one value write wrapped in one gesture, after the before-callback.
        const std::vector<juce::String> expected { "before", "begin presenceAmount", "value presenceAmount", "end presenceAmount" };
        EXPECT_EQ (log.lines, expected);
        EXPECT_NEAR (std::abs (slider->getValue() - before), 0.001, 1e-9);
    }
}

TEST_F (LearnableEqSliderTest, ArrowsWithAModifierAreNotWrappedInAGesture)
{
    // Shift is the coarse step (below); the other modifiers leave the key to the plain slider.
    for (const auto mods : { juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::altModifier, juce::ModifierKeys::commandModifier })
    {
        SCOPED_TRACE (mods);
        log.lines.clear();
        // Whatever keyPressed returns, no line is logged and the value stays at 0.5.
        slider->keyPressed (juce::KeyPress (juce::KeyPress::rightKey, juce::ModifierKeys (mods), 0));
        EXPECT_TRUE (log.lines.empty());
        EXPECT_DOUBLE_EQ (slider->getValue(), 0.5);
    }
}

TEST_F (LearnableEqSliderTest, CoarseStepsReachEitherEndInTenPressesEachOneGesture)
{
    struct Range
    {
        double low, high, interval, start;
    };
    // The frequency slider's travel, the master's gain knob (-9..9 dB in 0.1) and its ceiling knob,
    // whose tenth (0.59 dB) does not fall on its 0.1 dB grid, each from an awkward starting point.
    const Range ranges[] { { 0.0, 1.0, 0.001, 0.5 }, { -9.0, 9.0, 0.1, 0.3 }, { -6.0, -0.1, 0.1, -3.3 } };
    struct Key
    {
        juce::KeyPress press;
        int direction;
    };
    // Shift with an arrow, or Page Up and Page Down alone, are the coarse keys; a direction of 1
    // points to the high end.
    const Key keys[] { { juce::KeyPress (juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier, 0), 1 },
                       { juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0), 1 },
                       { juce::KeyPress (juce::KeyPress::pageUpKey), 1 },
                       { juce::KeyPress (juce::KeyPress::leftKey, juce::ModifierKeys::shiftModifier, 0), -1 },
                       { juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0), -1 },
                       { juce::KeyPress (juce::KeyPress::pageDownKey), -1 } };
    for (const auto& range : ranges)
        for (const auto& key : keys)
            // From the far end, so that all ten presses are needed; then from inside the range.
            for (const double start : { key.direction > 0 ? range.low : range.high, range.start })
            {
                SCOPED_TRACE (juce::String (start) + " in " + juce::String (range.low) + ".." + juce::String (range.high) + " "
                              + key.press.getTextDescription());
                // Range and start are set without notification, so the setup logs nothing.
                slider->setRange (range.low, range.high, range.interval);
                slider->setValue (start, juce::dontSendNotification);
                log.lines.clear();

                const double end = key.direction > 0 ? range.high : range.low;
                double previous = slider->getValue();
                for (int press = 0; press < 10; ++press)
                {
                    EXPECT_TRUE (slider->keyPressed (key.press));
                    // A press either moves the value in its direction or leaves it at the end it
                    // has reached.
                    const bool moved = (slider->getValue() - previous) * key.direction > 0.0;
                    EXPECT_TRUE (moved || slider->getValue() == end) << "press " << press;
                    previous = slider->getValue();
                }
                EXPECT_DOUBLE_EQ (slider->getValue(), end);
                // Every press is its own complete gesture.
                EXPECT_EQ (countOf ("before"), 10);
                EXPECT_EQ (countOf ("begin presenceAmount"), 10);
                EXPECT_EQ (countOf ("end presenceAmount"), 10);
            }
}

TEST_F (LearnableEqSliderTest, TheMenuIsDrawnInTheSlidersOwnLook)
{
    if (menusNeedADisplay())
        GTEST_SKIP() << "no display to open a menu on";
    // The window's look is set on the slider (or inherited from the window), not the default one:
    // the menu must open in that look, as the slider's other drawing does.
    InlineMenuLookAndFeel windowLook;
    windowLook.host.setBounds (0, 0, 800, 600);
    // The slider's own look replaces the default for this test, and its host is a different
    // component from the fixture's.
    slider->setLookAndFeel (&windowLook);
    giveBackCommand();

    slider->keyPressed (juce::KeyPress (juce::KeyPress::F10Key, juce::ModifierKeys::shiftModifier, 0));
    pumpMessages();

    juce::Component* menu = nullptr;
    for (auto* child : windowLook.host.getChildren())
        if (child->getName() == "menu" && child->isVisible())
            menu = child;
    ASSERT_NE (menu, nullptr);
    EXPECT_EQ (&menu->getLookAndFeel(), &windowLook);
    // The menu is under the slider's look's host, not the default look's host.
    EXPECT_EQ (openMenu(), nullptr);
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages();
    // Detached before windowLook, a local, is destroyed.
    slider->setLookAndFeel (nullptr);
}

TEST_F (LearnableEqSliderTest, ArrowDuringAMouseDragStaysInsideTheDragsGesture)
{
    slider->mouseDown (mouseEvent (*slider, 110.0f, leftButton));
    // The arrow arrives between mouseDown and mouseUp, so it must not start a second gesture.
    slider->keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    slider->mouseUp (mouseEvent (*slider, 110.0f, juce::ModifierKeys()));

    EXPECT_EQ (countOf ("begin presenceAmount"), 1);
    EXPECT_EQ (countOf ("end presenceAmount"), 1);
    EXPECT_EQ (log.lines.back(), "end presenceAmount");
}

TEST_F (LearnableEqSliderTest, ShiftF10IsConsumedEvenWithoutACommand)
{
    // Shift-F10 is consumed with no command and no menu opens, while plain F10 is passed on.
    EXPECT_TRUE (slider->keyPressed (juce::KeyPress (juce::KeyPress::F10Key, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ (openMenu(), nullptr);
    EXPECT_FALSE (slider->keyPressed (juce::KeyPress (juce::KeyPress::F10Key)));
    EXPECT_TRUE (log.lines.empty());
}

TEST_F (LearnableEqSliderTest, ShiftF10OpensTheMenuWhateverElseIsHeld)
{
    if (menusNeedADisplay())
        GTEST_SKIP() << "no display to open a menu on";
    giveBackCommand();
    // The cast makes the list's element type int; Command or Alt held with Shift still opens the
    // menu.
    for (const int mods : { (int) juce::ModifierKeys::shiftModifier,
                            juce::ModifierKeys::shiftModifier | juce::ModifierKeys::commandModifier,
                            juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier })
    {
        SCOPED_TRACE (mods);
        EXPECT_TRUE (slider->keyPressed (juce::KeyPress (juce::KeyPress::F10Key, juce::ModifierKeys (mods), 0)));
        auto* menu = openMenu();
        ASSERT_NE (menu, nullptr);
        // A single enabled item with id 1 and the default text.
        EXPECT_EQ (menuItems (*menu), juce::StringArray ("1 enabled Allow Learn and Follow to adjust this control"));
        // Escape closes the menu without choosing, so the command is never called.
        choose (*menu, { juce::KeyPress::escapeKey });
    }
    EXPECT_EQ (allowCalls, 0);
}

TEST_F (LearnableEqSliderTest, MenuClickOffersTheCommandWithoutMovingTheValue)
{
    if (menusNeedADisplay())
        GTEST_SKIP() << "no display to open a menu on";
    giveBackCommand();
    slider->automaticAdjustmentMenuText = "Allow Learn and Follow to adjust this band";

    // A right-button press and a Ctrl-left press are both menu clicks.
    for (const auto mods : { rightButton, ctrlLeftButton })
    {
        SCOPED_TRACE (mods.getRawFlags());
        const int callsBefore = allowCalls;
        slider->mouseDown (mouseEvent (*slider, 180.0f, mods));
        // The drag before release must not move the value, which is still 0.5 after both rounds.
        slider->mouseDrag (mouseEvent (*slider, 190.0f, mods, true));
        slider->mouseUp (mouseEvent (*slider, 190.0f, juce::ModifierKeys(), true));

        auto* menu = openMenu();
        ASSERT_NE (menu, nullptr);
        EXPECT_EQ (menuItems (*menu), juce::StringArray ("1 enabled Allow Learn and Follow to adjust this band"));
        // Opening the menu alone does not run the command.
        EXPECT_EQ (allowCalls, callsBefore);

        // Down highlights the single item and Return chooses it, which runs the command exactly
        // once.
        choose (*menu, { juce::KeyPress::downKey, juce::KeyPress::returnKey });
        EXPECT_EQ (allowCalls, callsBefore + 1);
    }

    EXPECT_DOUBLE_EQ (slider->getValue(), 0.5);
    // A menu click sends no gesture.
    EXPECT_TRUE (log.lines.empty());
}

TEST_F (LearnableEqSliderTest, DismissingTheMenuDoesNothing)
{
    if (menusNeedADisplay())
        GTEST_SKIP() << "no display to open a menu on";
    giveBackCommand();
    slider->showAutomaticAdjustmentMenu();
    auto* menu = openMenu();
    ASSERT_NE (menu, nullptr);
    choose (*menu, { juce::KeyPress::escapeKey });
    EXPECT_EQ (allowCalls, 0);
}

TEST_F (LearnableEqSliderTest, RightDragAfterAnEarlierDragLeavesTheValueAlone)
{
    if (menusNeedADisplay())
        GTEST_SKIP() << "no display to open a menu on";
    giveBackCommand();
    // A plain left click; the value it leaves is the one the right drag must keep.
    slider->mouseDown (mouseEvent (*slider, 110.0f, leftButton));
    slider->mouseUp (mouseEvent (*slider, 110.0f, juce::ModifierKeys()));
    const double settled = slider->getValue();
    log.lines.clear();

    slider->mouseDown (mouseEvent (*slider, 110.0f, rightButton));
    slider->mouseDrag (mouseEvent (*slider, 200.0f, rightButton, true));
    slider->mouseUp (mouseEvent (*slider, 200.0f, juce::ModifierKeys(), true));

    EXPECT_DOUBLE_EQ (slider->getValue(), settled);
    EXPECT_TRUE (log.lines.empty());
}

TEST_F (LearnableEqSliderTest, WithoutACommandARightClickIsAPlainSliderClick)
{
    // With no command a right click is a plain click and so sends one complete gesture.
    slider->mouseDown (mouseEvent (*slider, 150.0f, rightButton));
    slider->mouseUp (mouseEvent (*slider, 150.0f, juce::ModifierKeys()));
    slider->showAutomaticAdjustmentMenu();

    EXPECT_EQ (openMenu(), nullptr);
    EXPECT_EQ (countOf ("begin presenceAmount"), 1);
    EXPECT_EQ (countOf ("end presenceAmount"), 1);
}

TEST_F (LearnableEqSliderTest, ChoosingTheItemAfterTheSliderIsGoneDoesNothing)
{
    if (menusNeedADisplay())
        GTEST_SKIP() << "no display to open a menu on";
    giveBackCommand();
    slider->showAutomaticAdjustmentMenu();
    auto* menu = openMenu();
    ASSERT_NE (menu, nullptr);

    // The slider is destroyed while its menu stays open; choosing the item afterwards must not
    // reach the command.
    slider.reset();
    choose (*menu, { juce::KeyPress::downKey, juce::KeyPress::returnKey });
    EXPECT_EQ (allowCalls, 0);
}

TEST (FindEqParameter, MapsEveryControlIndexToItsIdentifier)
{
    EqTestProcessor processor { EqTestProcessor::allEqIds() };
    const struct
    {
        int index;
        const char* id;
    } cases[] = {
        { 0, "weightAmount" },       { 3, "presenceAmount" },       { 6, "definitionAmount" },
        { 7, "weightFrequency" },    { 11, "airFrequency" },        { 13, "definitionFrequency" },
        { 14, "lowCut" },            { 15, "highCut" },             { 16, "highCut" },
        { 1000, "highCut" },
    };
    // Indexes 0 to 6 are band gains, 7 to 13 band frequencies and 14 and 15 the cuts; any index
    // above 15 still gives highCut, and -1 gives null.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        auto* parameter = solmere::findEqParameter (processor, c.index);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->paramID, c.id);
    }
    EXPECT_EQ (solmere::findEqParameter (processor, -1), nullptr);
}

TEST (FindEqParameter, SkipsParametersWithoutAnIdentifierAndTakesTheFirstMatch)
{
    EqTestProcessor processor { {} };
    // The only parameter has no identifier, so index 14 finds nothing.
    processor.addParameterWithoutId();
    // Two parameters share the id lowCut, and the one registered first is returned.
    EqTestProcessor duplicates { { "lowCut", "lowCut" } };

    EXPECT_EQ (solmere::findEqParameter (processor, 14), nullptr);
    EXPECT_EQ (solmere::findEqParameter (duplicates, 14), duplicates.getParameters()[0]);
}

TEST (ConfigureEqGestures, AMissingParameterStillRunsTheBeforeCallbackButSendsNoGesture)
{
    juce::StringArray ids = EqTestProcessor::allEqIds();
    // Index 11 is airFrequency, removed here, so configureEqGestures finds no parameter for it.
    ids.removeString ("airFrequency");
    EqTestProcessor processor { ids };
    HostGestureLog log { processor };

    juce::Slider slider;
    int before = 0;
    solmere::configureEqGestures (slider, processor, 11, [&] { ++before; });
    // The drag callbacks are called directly, as the slider would call them around a drag.
    slider.onDragStart();
    slider.onDragEnd();

    EXPECT_EQ (before, 1);
    EXPECT_TRUE (log.lines.empty());

    // An empty before-callback is allowed.
    solmere::configureEqGestures (slider, processor, 15, {});
    slider.onDragStart();
    slider.onDragEnd();
    EXPECT_EQ (log.lines, (std::vector<juce::String> { "begin highCut", "end highCut" }));
}

TEST (DescribeEqSlider, GivesBothWindowsTheSameTextsAndGiveBackIndex)
{
    const struct
    {
        int index;
        const char* name;
        const char* tooltip;
        const char* menu;
        // The control that the allow command adjusts. A band's gain and frequency share their band
        // (index 10 is band 3's frequency, 10 minus 7), the low cut gives 7 and the high cut 8.
        int giveBack;
    } cases[] = {
        { 0, "WEIGHT gain", "WEIGHT gain; double-click resets; right-click or Shift-F10 allows Learn again",
          "Allow Learn and Follow to adjust this band", 0 },
        { 3, "PRESENCE gain", "PRESENCE gain; double-click resets; right-click or Shift-F10 allows Learn again",
          "Allow Learn and Follow to adjust this band", 3 },
        { 10, "PRESENCE frequency", "PRESENCE frequency; double-click resets; right-click or Shift-F10 allows Learn again",
          "Allow Learn and Follow to adjust this band", 3 },
        { 13, "DEFINITION frequency", "DEFINITION frequency; double-click resets; right-click or Shift-F10 allows Learn again",
          "Allow Learn and Follow to adjust this band", 6 },
        { 14, "Low Cut", "Low Cut; double-click for Off; right-click or Shift-F10 allows Learn again",
          "Allow Learn and Follow to adjust this control", 7 },
        { 15, "High Cut", "High Cut; double-click for Off; right-click or Shift-F10 allows Learn again",
          "Allow Learn and Follow to adjust this control", 8 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        solmere::LearnableEqSlider slider;
        solmere::describeEqSlider (slider, c.index);
        EXPECT_EQ (slider.getName(), c.name);
        EXPECT_EQ (slider.getTitle(), c.name);
        EXPECT_EQ (slider.getTooltip(), c.tooltip);
        EXPECT_EQ (slider.automaticAdjustmentMenuText, c.menu);
        EXPECT_EQ (solmere::automaticAdjustmentIndex (c.index), c.giveBack);
        // Every description ends with the same sentence.
        EXPECT_TRUE (slider.getDescription().endsWith ("Shift-F10 allows automatic adjustment again."));
    }
}
} // namespace
