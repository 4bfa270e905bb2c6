/*
 * Extends juce::Slider so a knob the automatic correction can move offers one menu command, opened
 * by right-click, Ctrl-click or Shift+F10, that runs onAllowAutomaticAdjustment, and so each
 * keyboard step reaches the host as one complete gesture. The free functions map an EQ control
 * index to a host parameter, a display name and an automatic-adjustment slot. configureEqGestures
 * fills onDragStart and onDragEnd, which keyPressed calls around each step, and describeEqSlider
 * sets the menu text that showAutomaticAdjustmentMenu shows.
 */
#include "core/ui/LearnableEqSlider.h"

#include "core/BandModel.h"
#include "core/HostParameterTable.h"

#include <cmath>

namespace solmere
{
namespace
{
// The control index of the low cut; eqParameterId, automaticAdjustmentIndex and describeEqSlider
// treat every other index past the band frequencies as the high cut.
constexpr int lowCutControl = 14;
// Any nonzero id works here, because the async menu reports 0 when it is dismissed without a
// choice.
constexpr int menuItemId = 1;

/** +1 or -1 for a coarse step (Shift with an arrow, Page Up or Page Down), 0 for any other key. */
int coarseStepDirection (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    const auto mods = key.getModifiers();
    if (code == juce::KeyPress::pageUpKey && ! mods.isAnyModifierKeyDown())
        return 1;
    if (code == juce::KeyPress::pageDownKey && ! mods.isAnyModifierKeyDown())
        return -1;
    // Shift+arrow counts only with Shift alone. Page keys with a modifier, and Shift combined with
    // Ctrl, Alt or Command, return 0 and reach the base slider.
    if (! mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return 0;
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        return 1;
    if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        return -1;
    return 0;
}

bool isArrowKey (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    return code == juce::KeyPress::upKey || code == juce::KeyPress::downKey
        || code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey;
}

// ModifierKeys::isPopupMenu() means Ctrl-click only on the Mac; the window offers Ctrl-click
// everywhere, for one-button mice and trackpads.
bool isMenuClick (const juce::ModifierKeys& mods)
{
    return mods.isPopupMenu() || (mods.isCtrlDown() && mods.isLeftButtonDown());
}
} // namespace

LearnableEqSlider::LearnableEqSlider()
{
    // Clicked or tabbed to, the slider takes Shift+F10 and the arrow keys.
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (true);
}

LearnableEqSlider::~LearnableEqSlider() = default;

void LearnableEqSlider::showAutomaticAdjustmentMenu()
{
    // Without a command nothing opens, yet keyPressed still reports Shift+F10 as handled.
    if (onAllowAutomaticAdjustment == nullptr)
        return;

    juce::PopupMenu menu;
    menu.addItem (menuItemId, automaticAdjustmentMenuText, true, false);
    // A menu of its own would take the framework's default look; it is drawn in the window's.
    menu.setLookAndFeel (&getLookAndFeel());

    // The menu is modeless and may outlive the slider; its answer is then dropped.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                        [safeThis = juce::Component::SafePointer<LearnableEqSlider> (this)] (int result)
                        {
                            if (result != menuItemId || safeThis == nullptr)
                                return;

                            // Checked again because the command may have been cleared while the
                            // menu was open.
                            if (safeThis->onAllowAutomaticAdjustment != nullptr)
                                safeThis->onAllowAutomaticAdjustment();
                        });
}

void LearnableEqSlider::mouseDown (const juce::MouseEvent& event)
{
    // With no command set, even a right-click falls through to juce::Slider::mouseDown.
    if (onAllowAutomaticAdjustment != nullptr && isMenuClick (event.mods))
    {
        showAutomaticAdjustmentMenu();
        // Skipping the base call keeps a menu click from starting a drag or moving the value.
        return;
    }

    juce::Slider::mouseDown (event);
}

bool LearnableEqSlider::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    if (key.getKeyCode() == juce::KeyPress::F10Key && mods.isShiftDown())
    {
        showAutomaticAdjustmentMenu();
        return true;
    }

    // An arrow step during a mouse drag already lies inside the drag's gesture; a second begin
    // would leave the host with unbalanced gestures.
    const bool plainArrow = isArrowKey (key)
                         && ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown());

    const int coarse = coarseStepDirection (key);
    // getThumbBeingDragged is negative when no drag runs. During a drag, a coarse key falls
    // through to the base slider and stays inside the drag's own gesture.
    if (coarse != 0 && getThumbBeingDragged() < 0)
    {
        if (onDragStart != nullptr)
            onDragStart();
        stepCoarsely (coarse);
        if (onDragEnd != nullptr)
            onDragEnd();
        return true;
    }

    // Other keys, arrows with Ctrl, Alt or Command, and any key during a drag go straight to the
    // base slider with no gesture of their own.
    if (! plainArrow || getThumbBeingDragged() >= 0)
        return juce::Slider::keyPressed (key);

    if (onDragStart != nullptr)
        onDragStart();

    const bool handled = juce::Slider::keyPressed (key);

    if (onDragEnd != nullptr)
        onDragEnd();

    // The gesture is begun and ended whether or not the base slider handled the key.
    return handled;
}

void LearnableEqSlider::stepCoarsely (int direction)
{
    // A tenth of the travel, rounded outwards onto the slider's interval, so ten steps always
    // reach the end from anywhere.
    const double position = juce::jlimit (0.0, 1.0, valueToProportionOfLength (getValue()) + 0.1 * (direction > 0 ? 1.0 : -1.0));
    double target = proportionOfLengthToValue (position);
    const auto range = getRange();
    if (const double interval = getInterval(); interval > 0.0)
    {
        // Example on a linear range of 0 to 10 with interval 0.3: upwards from 0, the tenth gives
        // 1.0, steps is 3.33 and ceil makes 4, so the target is 1.2. Downwards from 1.2, position
        // 0.02 gives 0.2 and floor makes 0. The 1e-6 keeps a quotient like 3.0000001 from rounding
        // up a whole interval.
        const double steps = (target - range.getStart()) / interval;
        const double snapped = direction > 0 ? std::ceil (steps - 1.0e-6) : std::floor (steps + 1.0e-6);
        // clipValue pulls a snap past the end back in: upwards from 9.9, the target 10 snaps to
        // 10.2 and is clipped to 10.
        target = range.clipValue (range.getStart() + snapped * interval);
    }
    // Synchronous notification runs the value listeners before keyPressed calls onDragEnd, so the
    // change lands inside the gesture.
    setValue (target, juce::sendNotificationSync);
}

juce::String eqParameterId (int eqControlIndex)
{
    // A negative index gives an empty id, which findEqParameter turns into null.
    if (eqControlIndex < 0)
        return {};
    if (eqControlIndex < numBands)
        return juce::String (bandKey (eqControlIndex)) + bandAmountInfo.id;
    if (eqControlIndex < 2 * numBands)
        return juce::String (bandKey (eqControlIndex % numBands)) + bandFrequencyInfo.id;
    return eqControlIndex == lowCutControl ? lowCutInfo.id : highCutInfo.id;
}

juce::AudioProcessorParameterWithID* findEqParameter (juce::AudioProcessor& processor, int eqControlIndex)
{
    const auto id = eqParameterId (eqControlIndex);
    if (id.isEmpty())
        return nullptr;

    // This is a linear search. Parameters without an ID are skipped, and the first one with a
    // matching paramID wins.
    for (auto* parameter : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            if (withId->paramID == id)
                return withId;

    return nullptr;
}

void configureEqGestures (juce::Slider& slider,
                          juce::AudioProcessor& processor,
                          int eqControlIndex,
                          std::function<void()> beforeGesture)
{
    // Parameters live as long as the processor, which outlives every editor and slider.
    auto* parameter = findEqParameter (processor, eqControlIndex);

    // Replaces any earlier callbacks. When no parameter was found, a drag still runs beforeGesture
    // but sends no host gesture.
    slider.onDragStart = [parameter, beforeGesture = std::move (beforeGesture)]
    {
        if (beforeGesture != nullptr)
            beforeGesture();
        if (parameter != nullptr)
            parameter->beginChangeGesture();
    };

    slider.onDragEnd = [parameter]
    {
        if (parameter != nullptr)
            parameter->endChangeGesture();
    };
}

int automaticAdjustmentIndex (int eqControlIndex) noexcept
{
    if (eqControlIndex < 0)
        return -1;
    // A band's gain and frequency share one slot: with seven bands, both 3 and 10 give 3, 14 gives
    // 7 and any index from 15 on gives 8.
    if (eqControlIndex < 2 * numBands)
        return eqControlIndex % numBands;
    return eqControlIndex == lowCutControl ? numBands : numBands + 1;
}

void describeEqSlider (LearnableEqSlider& slider, int eqControlIndex)
{
    juce::String name;
    juce::String description;
    juce::String tooltipTail;

    // Indices outside the bands, negative ones included, take the else branch, where anything but
    // the low cut is named High Cut.
    if (eqControlIndex >= 0 && eqControlIndex < 2 * numBands)
    {
        name = juce::String (bandKey (eqControlIndex % numBands)).toUpperCase()
             + (eqControlIndex < numBands ? " gain" : " frequency");
        description = "Manual adjustment protects this band's gain and frequency during Learn and Follow. "
                      "Shift-F10 allows automatic adjustment again.";
        tooltipTail = "; double-click resets; right-click or Shift-F10 allows Learn again";
        slider.automaticAdjustmentMenuText = "Allow Learn and Follow to adjust this band";
    }
    else
    {
        name = eqControlIndex == lowCutControl ? "Low Cut" : "High Cut";
        description = "Manual adjustment is preserved during Learn and Follow. Double-click for Off; "
                      "Shift-F10 allows automatic adjustment again.";
        tooltipTail = "; double-click for Off; right-click or Shift-F10 allows Learn again";
        slider.automaticAdjustmentMenuText = "Allow Learn and Follow to adjust this control";
    }

    slider.setName (name);
    slider.setTitle (name);
    slider.setDescription (description);
    slider.setTooltip (name + tooltipTail);
}
} // namespace solmere
