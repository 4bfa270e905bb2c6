#include "tools/render/ProgrammeLoudness.h"

#include <cmath>

namespace solmere::render
{
void ProgrammeLoudness::collect (const LoudnessMeter& meter)
{
    const auto count = meter.getCompletedBlockCount();
    if (count < lastCount)
        lastCount = 0; // the meter restarted its measurement
    const auto fresh = (int) std::min<std::int64_t> (count - lastCount, LoudnessMeter::ringSize);
    for (int age = fresh - 1; age >= 0; --age)
        blocks.push_back (meter.getStoredBlockEnergy (age));
    lastCount = count;
}

double ProgrammeLoudness::integratedLufs() const
{
    auto loudness = [] (double meanSquare) { return 10.0 * std::log10 (std::max (1.0e-12, meanSquare)) - 0.691; };

    std::vector<double> windows;
    for (size_t i = 0; i + 4 <= blocks.size(); ++i)
        windows.push_back ((blocks[i] + blocks[i + 1] + blocks[i + 2] + blocks[i + 3]) * 0.25);

    double sum = 0.0;
    int count = 0;
    for (double w : windows)
        if (loudness (w) > -70.0)
            sum += w, ++count;
    if (count == 0)
        return -100.0;

    const double relativeGate = loudness (sum / count) - 10.0;
    sum = 0.0;
    count = 0;
    for (double w : windows)
        if (loudness (w) > -70.0 && loudness (w) > relativeGate)
            sum += w, ++count;
    return count == 0 ? -100.0 : loudness (sum / count);
}
} // namespace solmere::render
