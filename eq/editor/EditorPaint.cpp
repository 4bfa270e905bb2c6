#include "eq/PluginEditor.h"

#include "eq/PluginProcessor.h"
#include "eq/editor/EqPaintFrame.h"

using namespace solmere::eqeditor;

void PellixAudioProcessorEditor::paint (juce::Graphics& g)
{
    int hovered = -1;
    for (const auto& [button, symbol] : { std::pair<const juce::Button*, int> { &learnButton, learnSymbol }, { &followButton, followSymbol }, { &holdButton, holdSymbol } })
        if (button->isOver())
            hovered = symbol;
    EqPaintFrame frame { layout(), display, motion, readEqReadings (processor), now(), learnProfileBox.getBounds().toFloat(), hovered, &still };
    frame.petalsInBackdrop = frame.panelsInBackdrop = backdrop.drawWithPetals (g, frame, true);
    paintEqLayer (g, frame, EqLayer::live);
}
