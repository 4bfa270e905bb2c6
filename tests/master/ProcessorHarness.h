#pragma once

#include "master/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace solmere::test
{
/** A prepared processor with helpers to set parameters the way a host does. */
struct Harness
{
    explicit Harness (double sampleRate = 48000.0, int blockSize = 512, int channels = 2)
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

    /** Sets a parameter by identifier in plain units. */
    void set (const juce::String& id, float plainValue)
    {
        for (auto* p : processor->getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                if (ranged->getParameterID() == id)
                {
                    ranged->setValueNotifyingHost (ranged->convertTo0to1 (plainValue));
                    return;
                }
        ADD_FAILURE() << "no parameter " << id;
    }

    /** Everything that changes level or image set to neutral, so the chain is a pure delay. */
    void neutralDynamics()
    {
        set ("compressorEnabled", 0.0f);
        set ("maximizerEnabled", 0.0f);
        set ("stereoEnabled", 0.0f);
    }

    /** Runs a whole signal through the processor in blocks of the prepared size (the last may be shorter). */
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

    std::unique_ptr<PellixAudioProcessor> processor = std::make_unique<PellixAudioProcessor>();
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

/** RMS of samples [from, to). */
inline double rms (const std::vector<float>& x, int from, int to)
{
    double sum = 0.0;
    for (int i = from; i < to; ++i)
        sum += (double) x[(size_t) i] * (double) x[(size_t) i];
    return std::sqrt (sum / std::max (1, to - from));
}
} // namespace solmere::test
