/*
 * Fits a standalone editor to its screen. largestEditorSizeOnScreen finds the biggest size at a
 * fixed aspect ratio whose window fits the usable area, and limitEditorToScreen applies that size
 * as the editor's resize limits.
 */
#include "core/ui/ScreenFit.h"

#include <cmath>

namespace solmere::ui
{
juce::Point<int> largestEditorSizeOnScreen (juce::Rectangle<int> usableArea, juce::Point<int> frame,
                                            juce::Point<int> minimumSize, juce::Point<int> maximumSize, double aspectRatio)
{
    const int roomWidth = juce::jmin (maximumSize.x, usableArea.getWidth() - frame.x);
    const int roomHeight = juce::jmin (maximumSize.y, usableArea.getHeight() - frame.y);
    // The width the height allows, rounded down so the window never spills by a pixel.
    int width = juce::jmin (roomWidth, (int) std::floor ((double) roomHeight * aspectRatio));
    // The 1e-9 keeps a quotient such as 1400 / 1.6, which may come out a hair under 875, from
    // losing a pixel. A 1400 × 900 room at 1.6 gives 1400 × 875.
    int height = (int) std::floor ((double) width / aspectRatio + 1.0e-9);
    // Below the minimum, the minimum is returned even if it does not fit.
    if (width < minimumSize.x || height < minimumSize.y)
        return minimumSize;
    return { width, height };
}

void limitEditorToScreen (juce::AudioProcessorEditor& editor, juce::Component& window,
                          juce::Point<int> minimumSize, juce::Point<int> maximumSize, double aspectRatio)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window.getScreenBounds());
    if (display == nullptr)
        return;
    // The frame is the window's size beyond the editor, never negative.
    const juce::Point<int> frame { juce::jmax (0, window.getWidth() - editor.getWidth()),
                                   juce::jmax (0, window.getHeight() - editor.getHeight()) };
    const auto largest = largestEditorSizeOnScreen (display->userArea, frame, minimumSize, maximumSize, aspectRatio);
    editor.setResizeLimits (minimumSize.x, minimumSize.y, largest.x, largest.y);
    if (auto* limits = editor.getConstrainer())
        limits->setFixedAspectRatio (aspectRatio);
    // Only shrinks: a smaller editor keeps its size.
    if (editor.getWidth() > largest.x || editor.getHeight() > largest.y)
        editor.setSize (largest.x, largest.y);
}
} // namespace solmere::ui
