// The correction buttons as the editor and the renderer press them.
#include "ProcessorHarness.h"
#include "master/EditorCommands.h"

using namespace solmere::test;

namespace
{
// Starting states for the command cases. bringTo reaches the last three through the same press
// functions the buttons use.
enum class Start
{
    correctOff,
    learning,
    following,
    held
};

void bringTo (PellixAudioProcessor& p, Start start)
{
    switch (start)
    {
        // Correction-off has no button of its own, so it is set through the editor operation.
        case Start::correctOff: p.setCorrectEnabledFromEditor (false); break;
        case Start::learning:   solmere::master::pressLearn (p); break;
        case Start::following:  solmere::master::pressFollow (p); break;
        case Start::held:       solmere::master::pressHold (p); break;
    }
}
} // namespace

// Whatever state a button is pressed from, correction ends up enabled with the mode and hold flag
// its light stands for.
TEST (EditorCommands, EachButtonLeavesTheCorrectionAsItsLightSays)
{
    struct Case
    {
        Start start;
        void (*press) (PellixAudioProcessor&);
        // Per the cases, Learn leaves mode 0, and Follow and Hold leave mode 1.
        int mode;
        bool held;
    };
    const Case cases[] {
        { Start::held, solmere::master::pressLearn, 0, false },       { Start::correctOff, solmere::master::pressLearn, 0, false },
        { Start::held, solmere::master::pressFollow, 1, false },      { Start::learning, solmere::master::pressFollow, 1, false },
        { Start::correctOff, solmere::master::pressHold, 1, true },   { Start::learning, solmere::master::pressHold, 1, true },
        { Start::following, solmere::master::pressHold, 1, true },
    };
    for (const auto& c : cases)
    {
        Harness h;
        h.prepare();
        auto& p = *h.processor;
        bringTo (p, c.start);
        c.press (p);
        const auto label = ::testing::Message() << "from state " << (int) c.start << ", mode " << c.mode;
        EXPECT_TRUE (p.isCorrectEnabled()) << label;
        EXPECT_EQ (p.getCorrectionMode(), c.mode) << label;
        EXPECT_EQ (p.isCorrectionHeld(), c.held) << label;
    }
}

// engageHoldIfAsked answers a finished learned passage's request for Hold exactly once. It returns
// false before anything has been learned and after the request has been served.
TEST (EditorCommands, HoldEngagesOnceWhenALearnedPassageAsksForIt)
{
    Harness h;
    h.prepare();
    auto& p = *h.processor;
    solmere::master::pressLearn (p);
    EXPECT_FALSE (solmere::master::engageHoldIfAsked (p)) << "nothing learned yet";
    EXPECT_EQ (p.getCorrectionMode(), 0);

    // A steady, usable sine until the processor completes the passage.
    juce::AudioBuffer<float> buffer (2, 480);
    juce::MidiBuffer midi;
    double phase = 0.0;
    bool engaged = false;
    // At most 2000 blocks of 480 samples, which is 20 seconds of audio. The loop stops on the
    // first block after which Hold engages.
    for (int block = 0; block < 2000 && ! engaged; ++block)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float x = 0.3f * (float) std::sin (phase);
            // Advances the phase for a 1 kHz tone at 48000 samples a second. The same sample goes
            // to both channels, giving a mono sine at 0.3.
            phase += 2.0 * juce::MathConstants<double>::pi * 1000.0 / 48000.0;
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
        }
        p.processBlock (buffer, midi);
        engaged = solmere::master::engageHoldIfAsked (p);
    }
    ASSERT_TRUE (engaged);
    EXPECT_TRUE (p.hasLearnedProfile());
    EXPECT_TRUE (p.isCorrectEnabled());
    EXPECT_EQ (p.getCorrectionMode(), 1);
    EXPECT_TRUE (p.isCorrectionHeld());
    EXPECT_FALSE (solmere::master::engageHoldIfAsked (p)) << "one request, one Hold";
}
