#include "eq/PluginEditor.h"

#include "eq/PluginProcessor.h"
#include "eq/editor/EqPaintFrame.h"

using namespace solmere::eqeditor;

void PellixAudioProcessorEditor::paint (juce::Graphics& g)
{
    const EqPaintFrame frame { layout(), display, motion, readEqReadings (processor), now(), learnProfileBox.getBounds().toFloat() };
    backdrop.draw (g, frame);
    paintEqLayer (g, frame, EqLayer::live);
}
