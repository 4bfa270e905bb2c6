#pragma once

// What both programs' processor tests drive their processor with: a layout, host-style parameter
// access and block-wise runs. Each program's harness (tests/master/ProcessorHarness.h,
// tests/eq/ProcessorHarness.h) adds its own helpers on top.
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace solmere::test
{
/** A processor in a mono or stereo layout, with parameters set the way a host sets them. */
template <typename Processor>
struct PluginHarness
{
    explicit PluginHarness (double sampleRate = 48000.0, int blockSize = 512, int channels = 2)
        : rate (sampleRate), block (blockSize)
    {
        const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        processor->setBusesLayout (layout);
        processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    }

    void prepare() { processor->prepareToPlay (rate, block); }

    juce::RangedAudioParameter* parameter (const juce::String& id) const
    {
        for (auto* p : processor->getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                if (ranged->getParameterID() == id)
                    return ranged;
        return nullptr;
    }

    /** Sets a parameter by identifier in plain units, as host automation does. */
    void set (const juce::String& id, float plainValue)
    {
        if (auto* p = parameter (id))
            p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
        else
            ADD_FAILURE() << "no parameter " << id;
    }

    /** Runs a whole signal through the processor in blocks of the given size (the prepared one
        unless given; the last may be shorter). */
    std::vector<std::vector<float>> run (const std::vector<std::vector<float>>& input, int blockSize = 0)
    {
        blockSize = blockSize > 0 ? blockSize : block;
        const int channels = (int) input.size();
        const int length = (int) input[0].size();
        std::vector<std::vector<float>> output (input);
        juce::AudioBuffer<float> buffer (channels, blockSize);
        juce::MidiBuffer midi;
        for (int start = 0; start < length; start += blockSize)
        {
            const int n = std::min (blockSize, length - start);
            buffer.setSize (channels, n, false, false, true);
            for (int ch = 0; ch < channels; ++ch)
                buffer.copyFrom (ch, 0, input[(size_t) ch].data() + start, n);
            processor->processBlock (buffer, midi);
            for (int ch = 0; ch < channels; ++ch)
                std::copy (buffer.getReadPointer (ch), buffer.getReadPointer (ch) + n, output[(size_t) ch].data() + start);
        }
        return output;
    }

    std::unique_ptr<Processor> processor = std::make_unique<Processor>();
    double rate;
    int block;
};

inline std::vector<float> sine (double frequency, double rate, int length, float amplitude = 0.5f, double phase = 0.0)
{
    std::vector<float> out ((size_t) length);
    for (int i = 0; i < length; ++i)
        out[(size_t) i] = amplitude * (float) std::sin (phase + 2.0 * juce::MathConstants<double>::pi * frequency * i / rate);
    return out;
}

inline std::vector<float> noise (int length, float amplitude, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-amplitude, amplitude);
    std::vector<float> out ((size_t) length);
    for (auto& x : out)
        x = uniform (random);
    return out;
}
} // namespace solmere::test
