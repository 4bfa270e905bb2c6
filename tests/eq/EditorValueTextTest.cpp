// What the knobs and cut sliders read and accept as text.
#include "eq/editor/EqValueText.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace solmere::eq;

// The cases fit a linear map from the 0 to 1 knob value to -9 to +9 dB, so 18 dB across the range:
// 0.25 gives (0.25 - 0.5) * 18 = -4.5. Values outside the range read as the end value (-0.2 reads
// -9.0). Text parses back through the same map and is clamped: -12 dB gives 0, 20 dB gives 1.
TEST (EqEditorValueText, GainReadsDecibelsWithoutAPlusSign)
{
    EXPECT_EQ (gainText (0.5), "0.0 dB");
    EXPECT_EQ (gainText (1.0), "9.0 dB");
    EXPECT_EQ (gainText (0.25), "-4.5 dB");
    EXPECT_EQ (gainText (-0.2), "-9.0 dB");
    // 0.4999 maps to about -0.0018 dB, which rounds to zero and must show without a minus sign.
    EXPECT_EQ (gainText (0.4999), "0.0 dB"); // never "-0.0"
    EXPECT_DOUBLE_EQ (gainFromText ("4.5 dB"), 0.75);
    EXPECT_DOUBLE_EQ (gainFromText ("-12"), 0.0);
    EXPECT_DOUBLE_EQ (gainFromText ("20"), 1.0);
}

TEST (EqEditorValueText, BandNamesByIndex)
{
    // Index 3 is the fourth band in parameter order, and an index past the last band reads as the
    // last band's name.
    EXPECT_EQ (getBandInfo (3), "presence");
    EXPECT_EQ (getBandInfo (42), "definition");
}
