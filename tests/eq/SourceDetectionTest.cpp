#include "ProcessorHarness.h"

#include <functional>

namespace solmere::eq::test
{
namespace
{
// A bass line: four notes between 98 and 147 Hz, a quarter second each, plucked (decaying) and with
// two harmonics, the same in both channels.
Signal bassLine (double rate, double seconds)
{
    const double notes[] { 110.0, 123.5, 146.8, 98.0 };
    const double twoPi = 2.0 * juce::MathConstants<double>::pi;
    const int n = (int) (seconds * rate);
    std::vector<float> x ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        const double t = i / rate;
        const double f = notes[(int) (t / 0.25) % 4];
        const double envelope = std::exp (-6.0 * std::fmod (t, 0.25));
        const double tone = std::sin (twoPi * f * t) + 0.6 * std::sin (twoPi * 2.0 * f * t) + 0.25 * std::sin (twoPi * 3.0 * f * t);
        x[(size_t) i] = (float) (0.3 * envelope * tone);
    }
    return { x, x };
}

Signal silence (double rate, double seconds)
{
    const std::vector<float> zero ((size_t) (seconds * rate), 0.0f);
    return { zero, zero };
}
} // namespace

TEST (EqSourceDetection, AutoHearsABassLineAsBass)
{
    Harness h (48000.0, 512);
    h.set ("learnProfile", 15.0f);
    h.prepare();
    auto& p = *h.processor;

    h.run (bassLine (h.rate, 3.9));
    EXPECT_EQ (p.getSelectedSourceContext(), contextAuto);
    EXPECT_EQ (p.getEffectiveSourceContext(), contextGeneral);
    EXPECT_EQ (p.getSourceContextConfidence(), 0.0f);
    EXPECT_EQ (juce::String (p.getLearningSourceProfile().name), "General");

    // Silence in between stops every clock.
    h.run (silence (h.rate, 5.0));
    EXPECT_EQ (p.getEffectiveSourceContext(), contextGeneral);
    EXPECT_EQ (p.getSourceContextConfidence(), 0.0f);

    h.run (bassLine (h.rate, 8.0));
    EXPECT_EQ (p.getEffectiveSourceContext(), contextBass);
    EXPECT_GE (p.getSourceContextConfidence(), 0.62f);
    EXPECT_EQ (juce::String (p.getLearningSourceProfile().name), "Bass");

    // Silence never returns a detected source to General.
    h.run (silence (h.rate, 10.0));
    EXPECT_EQ (p.getEffectiveSourceContext(), contextBass);
}

TEST (EqSourceDetection, DetectionHearsTheSameAtEveryBlockSize)
{
    // Features are measured over fixed frames carried across blocks, so the host's block size changes
    // nothing but where a decision is read: the confidence after the same audio agrees closely.
    struct Reading { int context; float confidence; };
    auto listen = [] (int blockSize)
    {
        Harness h (48000.0, blockSize);
        h.set ("learnProfile", 15.0f);
        h.prepare();
        h.run (bassLine (h.rate, 9.0));
        return Reading { h.processor->getEffectiveSourceContext(), h.processor->getSourceContextConfidence() };
    };
    const auto reference = listen (512);
    ASSERT_GT (reference.confidence, 0.0f);
    for (int blockSize : { 32, 333, 1000, 4096 })
    {
        const auto r = listen (blockSize);
        EXPECT_EQ (r.context, reference.context) << blockSize;
        EXPECT_NEAR (r.confidence, reference.confidence, 0.01f) << blockSize;
    }
}

TEST (EqSourceDetection, AFixedGoalNeverDetects)
{
    Harness h (44100.0, 300);
    h.set ("learnProfile", 9.0f); // "Bass — Round"
    h.prepare();
    h.run ({ noise (44100 * 6, 0.3f, 5), noise (44100 * 6, 0.3f, 6) });
    EXPECT_EQ (h.processor->getEffectiveSourceContext(), contextBass);
    EXPECT_EQ (h.processor->getSourceContextConfidence(), 1.0f);
}

TEST (EqSourceDetection, ChangingGoalOrContextRestartsFromGeneral)
{
    struct Case { const char* what; float goal; std::function<void (Harness&)> change; };
    const Case cases[] {
        { "another goal, still Auto by way of the legacy source", 15.0f, [] (Harness& h) { h.set ("learnProfile", 16.0f); } },
        // Nothing but the editor's request changes here: the same goal, the same context.
        { "the editor picks Auto again", 16.0f, [] (Harness& h) { h.processor->setSourceContextFromEditor (contextAuto); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Harness h (48000.0, 512);
        h.set ("sourceContext", (float) contextAuto);
        h.set ("learnProfile", c.goal);
        h.prepare();
        h.run (bassLine (h.rate, 9.0));
        ASSERT_EQ (h.processor->getEffectiveSourceContext(), contextBass);
        ASSERT_NE (h.processor->getAnalysisDimensionValue (weight), 0.5f);

        c.change (h);
        h.run (bassLine (h.rate, 0.02));
        EXPECT_EQ (h.processor->getSelectedSourceContext(), contextAuto);
        EXPECT_EQ (h.processor->getEffectiveSourceContext(), contextGeneral);
        EXPECT_EQ (h.processor->getSourceContextConfidence(), 0.0f);
        EXPECT_NEAR (h.processor->getAnalysisDimensionValue (weight), 0.5f, 0.01f); // restarted, one block in
    }
}
} // namespace solmere::eq::test
