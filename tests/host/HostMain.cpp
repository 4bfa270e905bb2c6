#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// As in a host: the message manager lives on the main thread for the whole run.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
