// In the standalone shell the window names itself, asks for all three title-bar buttons and
// centres itself on its first tick; inside a plug-in host it leaves the host's window alone.
#include "EditorHarness.h"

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
        EXPECT_EQ (window.getBounds().withZeroOrigin(), size);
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
