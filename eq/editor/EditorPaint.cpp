/*
 * Paints the editor from one PaintFrame of layout, display, motion, processor readings and time:
 * the backdrop with petals first, then the live layer.
 */
#include "eq/PluginEditor.h"

#include "eq/PluginProcessor.h"
#include "eq/editor/Painting.h"

using namespace solmere::eq;

// Returns the first hovered mode button's symbol, or -1.
int PellixAudioProcessorEditor::hoveredSymbol() const
{
    for (const auto& [button, symbol] : { std::pair<const juce::Button*, int> { &learnButton, learnSymbol }, { &followButton, followSymbol }, { &holdButton, holdSymbol } })
        if (button->isOver())
            return symbol;
    return -1;
}

void PellixAudioProcessorEditor::paint (juce::Graphics& g)
{
    PaintFrame frame { layout(), display, motion, readReadings (processor), now(), learnProfileBox.getBounds().toFloat(), hoveredSymbol(), &still };
    backdrop.drawWithPetals (g, frame, true);
    paintLayer (g, frame, Layer::live);
}
