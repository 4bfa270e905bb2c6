#include "tools/render/WavSink.h"

#include <cmath>

namespace solmere::render
{
int WavSink::bitsFor (SampleFormat f) noexcept
{
    return f == SampleFormat::int16 ? 16 : (f == SampleFormat::int24 ? 24 : 32);
}

WavSink::WavSink (const juce::File& targetFile, double sampleRate, int channels, SampleFormat sampleFormat, int maxBlockSize)
    : target (targetFile), format (sampleFormat), numChannels (channels)
{
    if (! target.getParentDirectory().isDirectory())
    {
        error = "cannot write '" + target.getFullPathName() + "': the folder does not exist";
        return;
    }
    if (target.isDirectory())
    {
        error = "cannot write '" + target.getFullPathName() + "': it is a folder";
        return;
    }

    temporary = std::make_unique<juce::TemporaryFile> (target, juce::TemporaryFile::useHiddenFile);
    auto stream = temporary->getFile().createOutputStream();
    if (stream == nullptr)
    {
        error = "cannot write '" + target.getFullPathName() + "': no permission to create files in its folder";
        return;
    }

    juce::WavAudioFormat wav;
    writer.reset (wav.createWriterFor (stream.get(), sampleRate, (unsigned int) channels, bitsFor (format), {}, 0));
    if (writer == nullptr)
    {
        error = "cannot write a WAV file with these settings";
        return;
    }
    stream.release(); // the writer owns it now

    quantised.assign ((size_t) channels, std::vector<int> ((size_t) std::max (1, maxBlockSize)));
}

WavSink::~WavSink()
{
    writer.reset(); // close the stream before the temporary file deletes what is left of it
}

bool WavSink::write (const juce::AudioBuffer<float>& buffer, int start, int count)
{
    if (writer == nullptr || count <= 0)
        return writer != nullptr;

    if (format == SampleFormat::float32)
    {
        const float* channels[2] {};
        for (int ch = 0; ch < numChannels; ++ch)
            channels[ch] = buffer.getReadPointer (ch, start);
        return writer->writeFromFloatArrays (channels, numChannels, count);
    }

    // The writer takes left-justified 32-bit integers and keeps the top bits; quantising to the
    // target grid here, with dither of one LSB triangular, keeps that step exact.
    // A sample of exactly zero is written as zero, undithered: zero lies on every grid, so there is
    // no quantisation error for dither to decorrelate, and digital silence in stays digital silence
    // out (the "auto-black" of mastering dithers) instead of becoming a hiss of +-1 LSB.
    const int bits = bitsFor (format);
    const float scale = (float) (1 << (bits - 1));
    const int shift = 32 - bits;
    const int maxCode = (1 << (bits - 1)) - 1;
    const float toUnit = 1.0f / (float) std::minstd_rand::max();

    jassert (count <= (int) quantised[0].size());
    const int* channels[3] {}; // the writer reads up to a null entry
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const float* in = buffer.getReadPointer (ch, start);
        int* out = quantised[(size_t) ch].data();
        for (int i = 0; i < count; ++i)
        {
            const float x = std::isfinite (in[i]) ? in[i] : 0.0f;
            if (x == 0.0f)
            {
                out[i] = 0;
                continue;
            }
            const float dither = ((float) ditherSource() + (float) ditherSource()) * toUnit - 1.0f;
            const float code = std::nearbyint (x * scale + dither);
            const int q = (int) juce::jlimit (-(float) maxCode - 1.0f, (float) maxCode, code);
            out[i] = (int) ((unsigned int) q << shift);
        }
        channels[ch] = out;
    }
    return writer->write (channels, count);
}

bool WavSink::commit()
{
    if (writer == nullptr)
        return false;
    if (! writer->flush())
        return false;
    writer.reset();
    return temporary->overwriteTargetFileWithTemporary();
}
} // namespace solmere::render
