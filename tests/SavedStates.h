#pragma once

// Saving and restoring a processor's state block as hosts and files feed it, and the hostile-block
// loop both programs' state tests run: whatever a block holds, every value stays in its range and
// the audio stays sound.
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>

namespace solmere::test
{
inline juce::MemoryBlock stateOf (juce::AudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

inline std::unique_ptr<juce::XmlElement> xmlOf (juce::AudioProcessor& p)
{
    const auto block = stateOf (p);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

/** A state block around any text, framed the way the framework frames XML. */
inline juce::MemoryBlock frame (const juce::String& text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) text.getNumBytesAsUTF8() + 1);
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8() + 1);
    return block;
}

inline void restore (juce::AudioProcessor& p, const juce::MemoryBlock& block) { p.setStateInformation (block.getData(), (int) block.getSize()); }
inline void restoreText (juce::AudioProcessor& p, const juce::String& text) { restore (p, frame (text)); }

/** Attribute values no saved state holds: not numbers, out of any range, denormal, malformed. */
inline juce::StringArray hostileStateValues()
{
    return { "nan", "inf", "-inf", "1e39", "-1e39", "99999999999999999999", "-7", "0x10", "", "true",
             "\xff\xfe", "1e-320", "3.5", "-0.0001", "12abc" };
}

/** Restores 1500 damaged blocks into the prepared `processor` (stereo, 256-sample blocks): `valid`
    with bits flipped or cut short, its attributes set to one of `hostile`, or random text, sometimes
    opened with `stateTag`. After each, `checkRanges (processor)` asserts every value is in range, and
    a block of audio must come out finite and within full scale. */
template <typename Processor, typename CheckRanges>
void restoreHostileBlocks (Processor& processor, const juce::MemoryBlock& valid, const juce::StringArray& hostile,
                           const juce::String& stateTag, CheckRanges&& checkRanges)
{
    const auto validText = juce::AudioProcessor::getXmlFromBinary (valid.getData(), (int) valid.getSize())->toString();
    std::mt19937 random (20261213);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;

    for (int iteration = 0; iteration < 1500; ++iteration)
    {
        juce::MemoryBlock block;
        switch (random() % 3)
        {
            case 0: // bytes of the framed block flipped, or cut short
            {
                block = valid;
                auto* bytes = static_cast<unsigned char*> (block.getData());
                for (int m = 0, count = 1 + (int) (random() % 8); m < count && block.getSize() > 0; ++m)
                    bytes[random() % block.getSize()] ^= (unsigned char) (1u << (random() % 8));
                if (random() % 4 == 0)
                    block.setSize (random() % block.getSize(), false);
                break;
            }
            case 1: // attribute values replaced with hostile text
            {
                auto xml = juce::parseXML (validText);
                for (int m = 0, count = 1 + (int) (random() % 6); m < count; ++m)
                {
                    const int attribute = (int) (random() % (unsigned) xml->getNumAttributes());
                    xml->setAttribute (xml->getAttributeName (attribute), hostile[(int) (random() % (unsigned) hostile.size())]);
                }
                block = frame (xml->toString());
                break;
            }
            default: // random text, sometimes with the right tag
                juce::String text = random() % 2 ? "<" + stateTag + " " : juce::String ("<");
                for (int c = 0, count = (int) (random() % 200); c < count; ++c)
                    text += juce::String::charToString ((juce::juce_wchar) (32 + random() % 95));
                block = frame (text + "/>");
                break;
        }

        restore (processor, block);

        SCOPED_TRACE ("iteration " + std::to_string (iteration));
        checkRanges (processor);
        if (::testing::Test::HasFatalFailure())
            return;

        // And the audio stays sound after whatever was loaded.
        for (int i = 0; i < 256; ++i)
            buffer.setSample (0, i, 0.3f * std::sin (0.05f * (float) i)), buffer.setSample (1, i, 0.2f);
        processor.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)) && std::abs (buffer.getSample (ch, i)) <= 1.0f);
    }
}
} // namespace solmere::test
