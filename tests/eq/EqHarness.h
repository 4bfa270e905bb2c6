/*
 * Builds one EQ processor in a mono or stereo bus layout and drives it the way a host would.
 * Parameters are found by identifier and set in plain units through their normalised range. Whole
 * signals are fed in blocks through processBlock. The constructor only records rate and block
 * size, so a test sets parameters first and then calls prepare. The free functions make
 * deterministic sine and noise inputs and measure peaks of the results.
 */
#pragma once

#include "eq/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace solmere::eq::test
{
using Signal = std::vector<std::vector<float>>;

/** A Solmere EQ processor in a mono or stereo layout, with host-style parameter access. */
struct EqHarness
{
    explicit EqHarness (double sampleRate = 48000.0, int blockSize = 512, int channels = 2)
        : rate (sampleRate), block (blockSize)
    {
        // Only a count of 1 selects mono; any other count, including 0 or more than 2, gives
        // stereo.
        const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        processor->setBusesLayout (layout);
        processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    }

    void prepare() { processor->prepareToPlay (rate, block); }

    // This is a linear search over every parameter; it returns nullptr when no ranged parameter
    // has this identifier.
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
        // A missing identifier records a non-fatal test failure and leaves the processor
        // unchanged, so the test keeps running.
        if (auto* p = parameter (id))
            p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
        else
            ADD_FAILURE() << "no parameter " << id;
    }

    /** Runs a signal through in blocks of the given size (the last may be shorter). */
    Signal run (const Signal& input, int blockSize = 0)
    {
        // A size of zero or less falls back to the block size given at construction.
        blockSize = blockSize > 0 ? blockSize : block;
        const int channels = (int) input.size();
        // The input must have at least one channel, and no channel may be shorter than the first,
        // because every channel is read for the first channel's length.
        const int length = (int) input[0].size();
        // The output starts as a copy of the input, so its channel count and lengths already match
        // what is written back.
        Signal output (input);
        juce::AudioBuffer<float> buffer (channels, blockSize);
        juce::MidiBuffer midi;
        for (int start = 0; start < length; start += blockSize)
        {
            // For example, 1000 samples in blocks of 512 run as 512 and then 488.
            const int n = std::min (blockSize, length - start);
            // n never exceeds blockSize, so with the last argument set to avoid reallocating,
            // resizing keeps the buffer's first allocation.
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

inline std::vector<float> sine (double frequency, double rate, int length, float amplitude = 0.5f)
{
    std::vector<float> out ((size_t) length);
    for (int i = 0; i < length; ++i)
        out[(size_t) i] = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / rate);
    return out;
}

inline std::vector<float> noise (int length, float amplitude, unsigned seed)
{
    // A fixed seed makes the noise repeat exactly from run to run.
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> uniform (-amplitude, amplitude);
    std::vector<float> out ((size_t) length);
    for (auto& x : out)
        x = uniform (generator);
    return out;
}

// Returns the largest absolute sample from index from onward, and 0 when from is at or past the
// end.
inline float peakOf (const std::vector<float>& x, size_t from = 0)
{
    float peak = 0.0f;
    for (size_t i = from; i < x.size(); ++i)
        peak = std::max (peak, std::abs (x[i]));
    return peak;
}
} // namespace solmere::eq::test
