/*
 * Checks the compass drawing by its pixels. Each test draws into a 600×600 image around the centre
 * (300, 300) over a known background, then compares colours with per-channel distances and finds
 * stroke centres along rays from the centre. The tests cover the band arcs and their shift and
 * wake, the quiet petals and rings, and the readout badge with its currents. A last test checks
 * that filling outlines kept in CompassStillParts looks like stroking directly. It also checks
 * that those outlines are stroked again only when the compass moves or changes size.
 */
#include "core/ui/CompassDrawing.h"
#include "core/ui/Visuals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{
using namespace solmere::visuals;

constexpr int side = 600;
const juce::Point<float> centre { 300.0f, 300.0f };

// The image starts cleared and is then filled with the background, so translucent strokes blend
// over a known colour and each expected value can be worked out.
juce::Image render (juce::Colour background, const std::function<void (juce::Graphics&)>& draw)
{
    juce::Image image (juce::Image::ARGB, side, side, true);
    juce::Graphics g (image);
    g.fillAll (background);
    draw (g);
    return image;
}

int distance (juce::Colour a, juce::Colour b)
{
    // Sum of absolute red, green and blue differences, ignoring alpha; the tests' thresholds (6,
    // 8, 12, 60, 200) are in these summed units.
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
}

// A colour laid over black at an opacity.
juce::Colour overBlack (juce::Colour c, float alpha)
{
    // Going a fraction alpha of the way from black to c gives the same colour as c drawn at that
    // opacity over black.
    return juce::Colours::black.interpolatedWith (c, alpha);
}

juce::Point<int> pixelAt (float angle, float radius)
{
    // Flooring instead of truncating keeps points left of or above the centre in the pixel that
    // contains them.
    return { (int) std::floor (centre.x + radius * std::cos (angle)), (int) std::floor (centre.y + radius * std::sin (angle)) };
}

// Along the ray at the angle, between r0 and r1 from the centre, the middle of the brightest stroke:
// the brightness-weighted mean distance within 4 pixels of the brightest sample.
float brightestRadius (const juce::Image& image, float angle, float r0, float r1)
{
    const auto brightnessAt = [&] (float r)
    {
        const auto p = pixelAt (angle, r);
        return image.getPixelAt (p.x, p.y).getPerceivedBrightness();
    };

    // A coarse scan in quarter-pixel steps; only a strictly brighter sample moves the peak, so
    // ties keep the smaller radius.
    float peak = r0;
    for (float r = r0; r <= r1; r += 0.25f)
        if (brightnessAt (r) > brightnessAt (peak))
            peak = r;

    // The peak is refined to the brightness-weighted mean within ±4 px, so an anti-aliased stroke
    // spread over several pixels yields a sub-pixel centre.
    double weighted = 0.0;
    double total = 0.0;
    for (float r = peak - 4.0f; r <= peak + 4.0f; r += 0.25f)
    {
        const auto w = (double) brightnessAt (r);
        weighted += w * (double) r;
        total += w;
    }
    return (float) (weighted / total);
}

TEST (DrawZoneArcs, EachBandSitsAtItsCompassPositionInItsColour)
{
    constexpr float radius = 195.0f; // one compass unit per pixel
    const WakeCaptureMotion atRest;
    const auto image = render (juce::Colours::black, [&] (auto& g) { drawZoneArcs (g, centre, radius, atRest); });

    for (int k = 0; k < 7; ++k)
    {
        SCOPED_TRACE (k);
        // Band k sits at k·2π/7 − π/2; with y growing downward, k = 0 points straight up. The
        // pixel is sampled at the 0.885 rest radius, which the check below confirms.
        const float angle = (float) k * juce::MathConstants<float>::twoPi / 7.0f - juce::MathConstants<float>::halfPi;
        const auto p = pixelAt (angle, 0.885f * radius);
        const auto seen = image.getPixelAt (p.x, p.y);

        // The arc at rest and its shift coincide: 0.88 over 0.08 of the band's colour.
        const auto expected = orbitOrder[(size_t) k];
        int nearest = -1;
        int nearestDistance = std::numeric_limits<int>::max();
        for (int band = 0; band < 7; ++band)
        {
            const auto colour = zoneColours[(size_t) band];
            // The expected colour is 0.08 of the band's colour over black with 0.88 of the colour
            // laid on top. The test's own comment says the resting arc and its shift coincide. The
            // nearest of the seven colours must be the band orbitOrder places at k, within 12.
            const int d = distance (seen, overBlack (colour, 0.08f).interpolatedWith (colour, 0.88f));
            if (d < nearestDistance)
            {
                nearest = band;
                nearestDistance = d;
            }
        }
        EXPECT_EQ (nearest, expected);
        EXPECT_LT (nearestDistance, 12);
    }

    // Air at the top.
    EXPECT_EQ (orbitOrder[0], solmere::air);
    // Along the upward ray, the stroke centre found between 150 and 200 px must lie at 0.885 × 195
    // ≈ 172.6 px, within a pixel.
    EXPECT_NEAR (brightestRadius (image, -juce::MathConstants<float>::halfPi, 150.0f, 200.0f), 0.885f * radius, 1.0f);
}

TEST (DrawZoneArcs, ShiftAndWakeMoveTheArcRadially)
{
    constexpr float radius = 260.0f; // a compass unit is 4/3 pixel
    // unit = 260 / 195 ≈ 1.333, so a shift of 10 units should move the arc about 13.3 px.
    constexpr float unit = radius / 195.0f;
    constexpr float up = -juce::MathConstants<float>::halfPi;
    const auto air = zoneColours[solmere::air];

    WakeCaptureMotion motion;
    auto& arc = motion.output[solmere::air];
    // The air arc is pushed 10 units out with its wake 10 units in at opacity 0.25; both are read
    // along the upward ray, where air sits.
    arc.shiftX = 10.0;
    arc.wakeX = -10.0;
    arc.wakeAlpha = 0.25f;
    const auto image = render (juce::Colours::black, [&] (auto& g) { drawZoneArcs (g, centre, radius, motion); });

    const auto at = [&] (float r) { const auto p = pixelAt (up, r); return image.getPixelAt (p.x, p.y); };
    const float rest = 0.885f * radius;

    // Three layers are told apart by their colours. The shifted arc is at 0.88 opacity, 13.3 px
    // outside rest, and the wake is at 0.25, 13.3 px inside. The rest radius keeps only the 0.08
    // base.
    EXPECT_NEAR (brightestRadius (image, up, rest - 25.0f, rest + 25.0f), rest + 10.0f * unit, 1.0f);
    EXPECT_LT (distance (at (rest + 10.0f * unit), overBlack (air, 0.88f)), 12);
    EXPECT_LT (distance (at (rest - 10.0f * unit), overBlack (air, 0.25f)), 8);
    EXPECT_LT (distance (at (rest), overBlack (air, 0.08f)), 6);
}

TEST (DrawQuietPetals, GoldEveryThirdPetalMintBetweenBrighterWithActivity)
{
    constexpr float radius = 250.0f;

    // The petals are nearly transparent; twenty coats make their colour measurable.
    const auto coated = [&] (float activity)
    {
        return render (juce::Colours::black, [&] (auto& g) {
            // Drawing twenty times builds up the nearly transparent alpha until the channel
            // margins of 10 levels can be measured.
            for (int coat = 0; coat < 20; ++coat)
                drawQuietPetals (g, centre, radius, activity);
        });
    };
    // The brightest pixel near petal i's tip, at 0.92 radius.
    const auto tipColour = [&] (const juce::Image& image, int petal)
    {
        // Petal i points at i·2π/12 with no offset, so petal 0 points right. The 5×5 search around
        // the 0.92-radius tip absorbs flooring and anti-aliasing.
        const float angle = (float) petal * juce::MathConstants<float>::twoPi / 12.0f;
        const auto tip = pixelAt (angle, 0.92f * radius);
        // A default juce::Colour is transparent black with brightness 0, so any lit pixel replaces
        // it.
        juce::Colour brightest;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (const auto c = image.getPixelAt (tip.x + dx, tip.y + dy); c.getPerceivedBrightness() > brightest.getPerceivedBrightness())
                    brightest = c;
        return brightest;
    };

    const auto quiet = coated (0.0f);
    const auto active = coated (1.0f);
    for (int petal = 0; petal < 12; ++petal)
    {
        SCOPED_TRACE (petal);
        const auto c = tipColour (quiet, petal);
        // Petals 0, 3, 6 and 9 must be gold (red above blue by more than 10); the others must be
        // mint (green above red by more than 10).
        if (petal % 3 == 0)
            EXPECT_GT (c.getRed(), c.getBlue() + 10); // gold
        else
            EXPECT_GT (c.getGreen(), c.getRed() + 10); // mint
        // With activity 1, every petal's tip must come out brighter than when quiet.
        EXPECT_GT (tipColour (active, petal).getPerceivedBrightness(), c.getPerceivedBrightness());
    }
}

TEST (DrawQuietRings, OuterGoldRingBreathesWithThePhase)
{
    constexpr float radius = 260.0f;
    constexpr float up = -juce::MathConstants<float>::halfPi;
    const double widest = juce::MathConstants<double>::halfPi + 0.72 * 4; // sin (phase - 0.72 x 4) = 1

    const struct
    {
        double phase;
        float outerRadius;
    } cases[] = {
        { std::numeric_limits<double>::quiet_NaN(), 1.05f * radius },
        { std::numeric_limits<double>::infinity(), 1.05f * radius },
        { widest, 1.05f * 1.02f * radius },
        { widest + juce::MathConstants<double>::pi, 1.05f * 0.98f * radius },
    };
    // The outer ring sits at 1.05 × radius, scaled by 1.02 at the widest phase and 0.98 half a
    // cycle later. A NaN or infinite phase must leave it unscaled rather than breaking the
    // drawing.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.phase);
        const auto image = render (juce::Colours::black, [&] (auto& g) { drawQuietRings (g, centre, radius, c.phase); });
        // The search span 0.96–1.1 × radius covers the whole breathing range 1.05 × [0.98, 1.02].
        const float found = brightestRadius (image, up, 0.96f * radius, 1.1f * radius);
        EXPECT_NEAR (found, c.outerRadius, 0.75f);

        const auto p = pixelAt (up, found);
        const auto seen = image.getPixelAt (p.x, p.y);
        EXPECT_GT (seen.getRed(), seen.getBlue()); // gold, not paper
    }
}

TEST (DrawReadout, WordInPaperOnANavyBadgeAtTheCentre)
{
    constexpr float radius = 210.0f; // u = 1
    const juce::Colour background { 0xFF808080 };

    // The same placement checks must hold at UI scale 1 and at scale 0.
    for (const float uiScale : { 1.0f, 0.0f })
    {
        SCOPED_TRACE (uiScale);
        const MagneticCurrentMotion quiet;
        const auto image = render (background, [&] (auto& g) { drawReadout (g, centre, radius, "HELD", quiet, uiScale); });

        // Paper where the letters are, in a box the size of the 10 px word around the centre.
        juce::Rectangle<int> letters;
        // Every paper-coloured pixel (distance under 60) inside an 80×30 box around the centre
        // grows the bounding box of the letters.
        for (int y = 285; y < 315; ++y)
            for (int x = 260; x < 340; ++x)
                if (distance (image.getPixelAt (x, y), paper) < 60)
                    letters = letters.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : letters.getUnion ({ x, y, 1, 1 });

        ASSERT_FALSE (letters.isEmpty());
        // The word must be centred horizontally within 2 px and lie vertically between 294 and
        // 306.
        EXPECT_NEAR (letters.getCentreX(), centre.x, 2.0f);
        EXPECT_GE (letters.getY(), 294);
        EXPECT_LE (letters.getBottom(), 306);
        EXPECT_GT (letters.getWidth(), 15);

        // Navy beside the word, inside the 76 px wide, 30 px tall lozenge; not above it.
        EXPECT_LT (distance (image.getPixelAt (300 + 22, 300), navy), 8);
        EXPECT_LT (distance (image.getPixelAt (300 - 22, 300), navy), 8);
        // Twenty pixels above the centre lies outside the 30 px tall badge (half height 15), so
        // that pixel must be far from navy.
        EXPECT_GT (distance (image.getPixelAt (300, 300 - 20), navy), 200);
    }
}

TEST (DrawReadout, CurrentsTravelThePetalsOnlyWhileCorrecting)
{
    constexpr float radius = 210.0f;
    // Petal tips lie about 199.92 petal units out (see the ReadoutPetals test), so k places each
    // tip at 0.77 × radius.
    const float k = 0.77f * radius / 199.92f;

    MagneticCurrentMotion motion;
    motion.phase = 0.3 * 9.2; // petal 0's current well away from the badge
    motion.energy = 1.0;
    motion.mode = WakeCaptureMode::correcting;
    const auto pose = motion.getPose (0);
    ASSERT_GT (pose.opacity, 0.3f);

    // A point on the current, a little way along it, on petal 0.
    const auto& petal = readoutPetals()[0];
    // Points are indexed at 256 × the fraction along the petal, so adding 0.06 samples a point
    // slightly ahead of the current's position.
    const auto index = (size_t) std::floor (256.0 * (pose.position + 0.06));
    const auto onCurrent = (petal.points[index] * k + centre).toInt();
    // The sample must lie over 60 px from the centre, outside the badge, so the word cannot light
    // it.
    ASSERT_GT (onCurrent.getDistanceFrom (centre.toInt()), 60);

    // Only the mode changes between the two renders, so any difference in the red channel, where
    // gold shows, comes from the mode alone.
    const auto brightnessAt = [&] (WakeCaptureMode mode)
    {
        motion.mode = mode;
        const auto image = render (juce::Colours::black, [&] (auto& g) { drawReadout (g, centre, radius, "BALANCING", motion, 1.0f); });
        return image.getPixelAt (onCurrent.x, onCurrent.y).getRed();
    };

    const int idle = brightnessAt (WakeCaptureMode::idle);
    const int correcting = brightnessAt (WakeCaptureMode::correcting);
    EXPECT_LT (idle, 60);              // outline only, at 0.15
    EXPECT_GT (correcting, idle + 60); // the gold current over a stronger outline
}

TEST (ReadoutPetals, TwelveEvenlySampledPetalsFromTheCentreToTheirTip)
{
    const auto& petals = readoutPetals();
    // Two calls return the same address: the petal table is built once and handed out by
    // reference.
    EXPECT_EQ (&petals, &readoutPetals()); // built once

    for (size_t i = 0; i < petals.size(); ++i)
    {
        SCOPED_TRACE (i);
        const float angle = (float) i * juce::MathConstants<float>::twoPi / 12.0f;
        const juce::Point<float> tip { 199.916f * std::cos (angle), 199.916f * std::sin (angle) };
        const auto& points = petals[i].points;

        // The outline starts at the centre and ends back near it, and index 128 is the tip because
        // the petal is symmetric.
        EXPECT_LT (points.front().getDistanceFromOrigin(), 0.01f);
        EXPECT_LT (points.back().getDistanceFromOrigin(), 0.2f);
        EXPECT_LT (points[128].getDistanceFrom (tip), 0.5f); // the petal is symmetric about its axis

        // Even spacing along the outline.
        const float first = points[1].getDistanceFrom (points[0]);
        // Consecutive points must be spaced within 0.25 of the first gap, so the outline is
        // resampled evenly by length.
        for (size_t j = 1; j < points.size(); ++j)
            EXPECT_NEAR (points[j].getDistanceFrom (points[j - 1]), first, 0.25f);
    }
}
} // namespace

TEST (CompassOutlines, ArcsAndBadgeFilledFromTheirOutlinesLookAsStrokedAndFollowTheCompass)
{
    // The window's still parts fill outlines stroked once per compass; every arc's shift and wake
    // moves the outline. Drawn that way (each paint moving the arcs and currents, so nothing is
    // copied) the compass must look as stroked straight, also after the compass moved or grew.
    CompassStillParts still;
    WakeCaptureMotion motion;
    MagneticCurrentMotion currents;
    currents.mode = WakeCaptureMode::correcting;
    currents.energy = 1.0;
    struct Compass
    {
        juce::Point<float> centre;
        float radius;
        bool strokedAgain;
    };
    // The five compasses pair up: the first paint strokes into an empty cache, and repeating it
    // must not stroke again. Moving the centre strokes again, as does shrinking to 180; repeating
    // that size reuses the outlines.
    const Compass compasses[] { { centre, 240.0f, true }, { centre, 240.0f, false }, { centre + juce::Point<float> (7.5f, -3.25f), 240.0f, true },
                                { centre, 180.0f, true }, { centre, 180.0f, false } };
    int paint = 0;
    for (const auto& compass : compasses)
    {
        for (size_t b = 0; b < motion.output.size(); ++b)
        {
            auto& arc = motion.output[b];
            // The motion changes on every paint, so reused outlines must still follow new shifts,
            // wakes and current phases. Even bands get a visible wake at 0.3, odd ones none.
            arc.shiftX = 6.0 - (double) b + 0.37 * paint;
            arc.shiftY = (double) b - 3.0 - 0.21 * paint;
            arc.wakeX = -0.5 * arc.shiftX;
            arc.wakeY = 0.5 * arc.shiftY;
            arc.wakeAlpha = b % 2 == 0 ? 0.3f : 0.0f;
        }
        currents.phase = 0.7 * paint;
        ++paint;
        // The rise of the strokes() counter across this paint tells whether the outlines were
        // rebuilt.
        const int before = still.outlines.strokes();
        const auto filled = render (juce::Colours::black, [&] (auto& g) {
            // Passing still selects the outline-filling path; the calls below without it stroke
            // directly and serve as the reference.
            drawZoneArcs (g, compass.centre, compass.radius, motion, still, {});
            drawReadout (g, compass.centre, compass.radius, "LEARNING", currents, 1.0f, still, {});
        });
        EXPECT_EQ (still.outlines.strokes() > before, compass.strokedAgain) << "paint " << paint;
        const auto stroked = render (juce::Colours::black, [&] (auto& g) {
            drawZoneArcs (g, compass.centre, compass.radius, motion);
            drawReadout (g, compass.centre, compass.radius, "LEARNING", currents, 1.0f);
        });
        int differing = 0, largest = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
            {
                const auto a = filled.getPixelAt (x, y), b = stroked.getPixelAt (x, y);
                // Each pixel is compared by its largest channel difference. At most 1 level of
                // difference is allowed, on fewer than 360 pixels (600 × 600 / 1000).
                const int d = std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()) });
                largest = std::max (largest, d);
                differing += d > 0 ? 1 : 0;
            }
        EXPECT_LE (largest, 1) << "paint " << paint;
        EXPECT_LT (differing, side * side / 1000) << "paint " << paint;
        // No arc may hold an image; the still parts are kept only as outlines.
        EXPECT_FALSE (still.arcs[0].holdsImage()) << "paint " << paint;
    }
}
