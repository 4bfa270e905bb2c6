#pragma once

// An independent true-peak reading for tests: the loudness standard's own four-times oversampling
// filter (48 taps in four phases of 12), applied directly in double precision. Meters built on it
// are what our users check a master with.

#include <algorithm>
#include <cmath>
#include <vector>

namespace testing_reference
{
/** Largest |value| of x read at four points per sample, ignoring the first and last `skip` samples. */
inline double standardTruePeak (const std::vector<float>& x, size_t skip = 0)
{
    static const double phase0[12] = { 0.0017089843750, 0.0109863281250, -0.0196533203125, 0.0332031250000,
                                       -0.0594482421875, 0.1373291015625, 0.9721679687500, -0.1022949218750,
                                       0.0476074218750, -0.0266113281250, 0.0148925781250, -0.0083007812500 };
    static const double phase1[12] = { -0.0291748046875, 0.0292968750000, -0.0517578125000, 0.0891113281250,
                                       -0.1665039062500, 0.4650878906250, 0.7797851562500, -0.2003173828125,
                                       0.1015625000000, -0.0582275390625, 0.0330810546875, -0.0189208984375 };
    // Phases 2 and 3 are phases 1 and 0 reversed.
    double phases[4][12];
    for (int i = 0; i < 12; ++i)
    {
        phases[0][i] = phase0[i];
        phases[1][i] = phase1[i];
        phases[2][i] = phase1[11 - i];
        phases[3][i] = phase0[11 - i];
    }

    double peak = 0.0;
    const size_t edge = std::max (skip, (size_t) 12);
    for (size_t m = edge; m + edge < x.size(); ++m)
        for (const auto& h : phases)
        {
            double sum = 0.0;
            for (size_t i = 0; i < 12; ++i)
                sum += h[i] * (double) x[m - 11 + i];
            peak = std::max (peak, std::abs (sum));
        }
    return peak;
}

inline double toDb (double x) { return 20.0 * std::log10 (std::max (x, 1.0e-12)); }
} // namespace testing_reference
