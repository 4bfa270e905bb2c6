#include "tools/render/WavSink.h"

#include "core/HotLoop.h"
#include "tools/render/PendingFiles.h"

#include <cmath>
#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace solmere::render
{
namespace
{
    /** A 32-bit integer hash with full avalanche: consecutive counters give independent-looking words. */
    inline std::uint32_t mix (std::uint32_t x) noexcept
    {
        x ^= x >> 16;
        x *= 0x7feb352du;
        x ^= x >> 15;
        x *= 0x846ca68bu;
        x ^= x >> 16;
        return x;
    }

    SOLMERE_HOT_LOOP void fillTriangular (float* out, int count, std::uint32_t first) noexcept
    {
        constexpr float unit = 1.0f / 16777216.0f; // 24 bits: every draw exact in a float
        for (int i = 0; i < count; ++i)
        {
            const std::uint32_t n = first + 2u * (std::uint32_t) i;
            const float a = (float) (int) (mix (n) >> 8) * unit;
            const float b = (float) (int) (mix (n + 1u) >> 8) * unit;
            out[i] = (a + b) - 1.0f;
        }
    }

    /** Rounds to the nearest integer, halves to even, as std::nearbyint does in the default rounding
        mode, four at a time where the instruction set has it. */
    SOLMERE_HOT_LOOP void quantise (const float* in, const float* dither, int* out, int count, float scale, float lowest,
                                    float highest, int shift) noexcept
    {
        int i = 0;
#if defined(__SSE2__)
        const __m128 vScale = _mm_set1_ps (scale), vLow = _mm_set1_ps (lowest), vHigh = _mm_set1_ps (highest);
        const __m128 zero = _mm_setzero_ps();
        const __m128i vShift = _mm_cvtsi32_si128 (shift);
        for (; i + 4 <= count; i += 4)
        {
            const __m128 x = _mm_loadu_ps (in + i);
            // Non-finite samples and exact zeros become zero: x - x is zero only for finite x.
            const __m128 finite = _mm_cmpeq_ps (_mm_sub_ps (x, x), zero);
            const __m128 live = _mm_and_ps (finite, _mm_cmpneq_ps (x, zero));
            __m128 code = _mm_add_ps (_mm_mul_ps (x, vScale), _mm_loadu_ps (dither + i));
            code = _mm_min_ps (_mm_max_ps (code, vLow), vHigh);
            const __m128i q = _mm_and_si128 (_mm_cvtps_epi32 (code), _mm_castps_si128 (live));
            _mm_storeu_si128 ((__m128i*) (out + i), _mm_sll_epi32 (q, vShift));
        }
#endif
        for (; i < count; ++i)
        {
            const float x = in[i];
            if (! std::isfinite (x) || x == 0.0f)
            {
                out[i] = 0;
                continue;
            }
            const float code = std::nearbyint (x * scale + dither[i]);
            const int q = (int) std::min (highest, std::max (lowest, code));
            out[i] = (int) ((unsigned int) q << shift);
        }
    }
} // namespace

void TpdfDither::fill (float* out, int count) noexcept
{
    fillTriangular (out, count, counter);
    counter += 2u * (std::uint32_t) count;
}

int WavSink::bitsFor (SampleFormat f) noexcept
{
    return f == SampleFormat::int16 ? 16 : (f == SampleFormat::int24 ? 24 : 32);
}

WavSink::WavSink (const juce::File& targetFile, double sampleRate, int channels, SampleFormat sampleFormat, int maxBlockSize)
    : target (targetFile), format (sampleFormat), numChannels (channels)
{
    OutputFileType type = OutputFileType::wav;
    if (auto problem = outputFileTypeFor (target, type); problem.isNotEmpty())
    {
        error = problem;
        return;
    }
    flac = type == OutputFileType::flac;
    if (flac && format == SampleFormat::float32)
    {
        error = "cannot write '" + target.getFileName() + "': FLAC holds 16- or 24-bit samples; use --bits 16 or 24, or a .wav file";
        return;
    }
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
    pendingSlot = rememberPendingFile (temporary->getFile().getFullPathName().toRawUTF8());

    std::unique_ptr<juce::AudioFormat> fileFormat;
    if (type == OutputFileType::flac)
        fileFormat = std::make_unique<juce::FlacAudioFormat>();
    else
        fileFormat = std::make_unique<juce::WavAudioFormat>();
    writer.reset (fileFormat->createWriterFor (stream.get(), sampleRate, (unsigned int) channels, bitsFor (format), {},
                                               type == OutputFileType::flac ? 5 : 0));
    if (writer == nullptr)
    {
        error = "cannot write a " + juce::String (type == OutputFileType::flac ? "FLAC" : "WAV") + " file with these settings";
        return;
    }
    stream.release(); // the writer owns it now

    const auto frames = (size_t) std::max (1, maxBlockSize);
    quantised.assign ((size_t) channels, std::vector<int> (frames));
    dither.resize (frames);
}

WavSink::~WavSink()
{
    writer.reset(); // close the stream before the temporary file deletes what is left of it
    temporary.reset();
    forgetPendingFile (pendingSlot);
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
    const float highest = (float) ((1 << (bits - 1)) - 1), lowest = -highest - 1.0f;

    jassert (count <= (int) quantised[0].size());
    const int* channels[3] {}; // the writer reads up to a null entry
    for (int ch = 0; ch < numChannels; ++ch)
    {
        ditherSource.fill (dither.data(), count);
        int* out = quantised[(size_t) ch].data();
        quantise (buffer.getReadPointer (ch, start), dither.data(), out, count, scale, lowest, highest, shift);
        channels[ch] = out;
    }
    return writer->write (channels, count);
}

bool WavSink::commit()
{
    if (writer == nullptr)
        return false;
    // The FLAC writer has no flush of its own (it finishes the stream when it closes); the WAV
    // writer's flush writes the final header and reports a full disk.
    if (! flac && ! writer->flush())
        return false;
    writer.reset();
    const bool moved = temporary->overwriteTargetFileWithTemporary();
    forgetPendingFile (pendingSlot);
    pendingSlot = -1;
    return moved;
}
} // namespace solmere::render
