/*
 * Checks how text effects change a list of glyph records, with no font or screen involved. The
 * usual path is to build an effect, move its clock with Advance, pass a list from Glyphs to Apply,
 * which alters it in place, and read back position, pivot, scale, angle and colour. Advance has to
 * come before Apply, because Apply places the glyphs for the time reached so far. The curve
 * functions are also called directly, which separates a wrong curve from a wrong use of it. No
 * effect or glyph list is shared between tests.
 */
#include "engine/graphics/TextEffects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

using namespace Engine::Graphics;

namespace {

TEST(ScaleColorAlpha, ScalesTheTopByteOnly)
{
    struct Case {
        uint32_t colour;
        float factor;
        uint32_t expected;
    };
    // The scaled alpha is clamped to 0..255 and truncated, not rounded: 128 * 3 becomes 255, and
    // 255 * 0.999 = 254.7 becomes 0xFE. A NaN factor counts as 0.
    const Case cases[] = {
        {0x80FFFFFF, 0.5f, 0x40FFFFFF}, {0x80123456, 3.0f, 0xFF123456}, {0x80123456, -1.0f, 0x00123456},
        {0xFF00FF00, 1.0f, 0xFF00FF00}, {0xFFFFFFFF, 0.999f, 0xFEFFFFFF}, {0x10ABCDEF, 0.0f, 0x00ABCDEF},
        {0xFFFFFFFF, std::nanf(""), 0x00FFFFFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScaleColorAlpha(c.colour, c.factor), c.expected) << std::hex << c.colour << " " << c.factor;
}

// Glyphs without a sprite have frames of size 0 x 0, so their positions show only the effect's own movement.
std::vector<CTextGlyph> Glyphs(int n)
{
    std::vector<CTextGlyph> glyphs(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        CTextGlyph& g = glyphs[static_cast<size_t>(i)];
        g.x = 10.0f * static_cast<float>(i);
        g.y = 0.0f;
        // The pivot is the centre of a cell 10 wide and 20 high, in the same absolute coordinates
        // as x and y; Apply makes it relative to the glyph.
        g.pivotX = g.x + 5.0f;
        g.pivotY = 10.0f;
        // Ascending codes identify the glyphs after a reordering, and the shuffle test needs them
        // already sorted.
        g.code = static_cast<uint16_t>('a' + i);
        // Full alpha makes the resulting top byte simply 255 times the effect's alpha.
        g.colour = 0xFF204060;
    }
    return glyphs;
}

TEST(TextEffect, DefaultCurves)
{
    CTextEffect effect;
    EXPECT_FLOAT_EQ(effect.GetScale(0.0f, 0).x, 0.0f);
    EXPECT_FLOAT_EQ(effect.GetScale(1.0f, 0).y, 1.0f);
    // The scale overshoots before it settles.
    EXPECT_GT(effect.GetScale(0.8f, 0).x, 1.0f);
    EXPECT_FLOAT_EQ(effect.GetAlpha(0.25f, 0), 0.25f);
    // The angle is a spin factor times pi at progress 0 and unwinds to 0 at progress 1; the
    // default spin is 0.1.
    EXPECT_FLOAT_EQ(effect.GetAngle(0.0f, 0), std::numbers::pi_v<float> * 0.1f);
    EXPECT_FLOAT_EQ(effect.GetAngle(1.0f, 0), 0.0f);
}

TEST(TextEffect, FinishesOnceTheLastGlyphIsDone)
{
    struct Case {
        int glyphs;
        double time;
        bool finished;
    };
    // Five glyphs 0.05 s apart, 0.4 s each: the last ends at 0.6 s.
    const Case cases[] = {{5, 0.59, false}, {5, 0.61, true}, {1, 0.39, false}, {1, 0.41, true}, {0, 0.0, false},
                          {0, 0.01, true}};
    // An empty text is not finished at time 0 but is at any later time tested, without waiting for
    // a glyph's duration.
    for (const Case& c : cases) {
        CTextEffect effect(0.05f, 0.4f, 0.1f);
        effect.Advance(c.time);
        std::vector<CTextGlyph> glyphs = Glyphs(c.glyphs);
        // Advance knows only the time; the glyph count arrives here, so the finished flag can be
        // read only after Apply.
        effect.Apply(glyphs);
        EXPECT_EQ(effect.m_bFinished, c.finished) << c.glyphs << " glyphs at " << c.time;
    }
}

TEST(TextEffect, EachGlyphStartsOneDelayAfterThePrevious)
{
    CTextEffect effect(0.1f, 0.4f, 0.0f);
    effect.Advance(0.2);
    std::vector<CTextGlyph> glyphs = Glyphs(4);
    effect.Apply(glyphs);
    // Progress 0.5, 0.25, 0 and 0 (glyph 3 has not started): alpha follows the progress.
    EXPECT_EQ(glyphs[0].colour >> 24, 127u);
    // Progress is (0.2 - 1 * 0.1) / 0.4 = 0.25, and 255 * 0.25 = 63.75 is truncated to 63.
    EXPECT_EQ(glyphs[1].colour >> 24, 63u);
    EXPECT_EQ(glyphs[2].colour >> 24, 0u);
    EXPECT_EQ(glyphs[3].colour >> 24, 0u);
    EXPECT_EQ(glyphs[0].colour & 0xFFFFFF, 0x204060u);
}

TEST(TextEffect, ScalesEachGlyphAboutItsPivot)
{
    // Without a delay both glyphs have the same progress, so one set of expectations fits them.
    CTextEffect effect(0.0f, 1.0f, 0.5f);
    effect.Advance(0.0);
    std::vector<CTextGlyph> glyphs = Glyphs(2);
    effect.Apply(glyphs);
    // Progress 0: scale 0, so every glyph sits on its pivot, which becomes relative to it; spin 0.5 turns it by
    // half pi.
    for (const CTextGlyph& g : glyphs) {
        EXPECT_FLOAT_EQ(g.scaleX, 0.0f);
        EXPECT_FLOAT_EQ(g.pivotX, 0.0f);
        EXPECT_FLOAT_EQ(g.pivotY, 0.0f);
        EXPECT_FLOAT_EQ(g.angle, std::numbers::pi_v<float> / 2.0f);
    }
    // Glyph 1 began at (10, 0) with its pivot at (15, 10), and at scale 0 it collapses onto that
    // point.
    EXPECT_FLOAT_EQ(glyphs[1].x, 15.0f);
    EXPECT_FLOAT_EQ(glyphs[1].y, 10.0f);

    CTextEffect done(0.0f, 1.0f, 0.5f);
    // Time far past the 1 s duration must hold progress at 1 rather than run the curves beyond
    // their end.
    done.Advance(5.0);
    std::vector<CTextGlyph> settled = Glyphs(2);
    done.Apply(settled);
    // Progress 1: unscaled, unturned and opaque; the pivot is kept relative to the glyph.
    EXPECT_FLOAT_EQ(settled[1].scaleX, 1.0f);
    EXPECT_FLOAT_EQ(settled[1].x, 10.0f);
    EXPECT_FLOAT_EQ(settled[1].pivotX, 5.0f);
    EXPECT_FLOAT_EQ(settled[1].pivotY, 10.0f);
    EXPECT_FLOAT_EQ(settled[1].angle, 0.0f);
    EXPECT_EQ(settled[1].colour, 0xFF204060u);
}

TEST(TextEffect, ReverseAtTimeZeroPutsEveryGlyphAtTheEnd)
{
    CTextEffect effect;
    // Reverse runs progress from 1 down to 0, so the untouched clock shows the settled text;
    // forwards, the same time would give scale 0 and alpha 0.
    effect.m_bReverse = true;
    std::vector<CTextGlyph> glyphs = Glyphs(5);
    effect.Apply(glyphs);
    for (const CTextGlyph& g : glyphs) {
        EXPECT_FLOAT_EQ(g.scaleX, 1.0f);
        EXPECT_EQ(g.colour >> 24, 255u);
        EXPECT_FLOAT_EQ(g.angle, 0.0f);
    }
}

TEST(TextEffect, ZeroDurationJumpsInsteadOfDividingByZero)
{
    CTextEffect effect(0.1f, 0.0f, 0.0f);
    // The glyphs start at 0, 0.1 and 0.2 s, so at 0.15 s two have jumped to progress 1 and the
    // third is still at 0.
    effect.Advance(0.15);
    std::vector<CTextGlyph> glyphs = Glyphs(3);
    effect.Apply(glyphs);
    EXPECT_EQ(glyphs[0].colour >> 24, 255u);
    EXPECT_EQ(glyphs[1].colour >> 24, 255u);
    EXPECT_EQ(glyphs[2].colour >> 24, 0u);
    EXPECT_FALSE(std::isnan(glyphs[2].x));
}

std::vector<uint16_t> Codes(const std::vector<CTextGlyph>& glyphs)
{
    std::vector<uint16_t> codes;
    for (const CTextGlyph& g : glyphs)
        codes.push_back(g.code);
    return codes;
}

TEST(TextEffect, ShuffleOrderDependsOnlyOnTheSeed)
{
    // Every call uses a fresh effect and fresh glyphs, so equal results can come only from the
    // seed, not from an order remembered between frames.
    auto shuffled = [](int32_t seed, double time) {
        CTextEffect effect;
        effect.m_bShuffle = true;
        effect.m_nSeed = seed;
        effect.Advance(time);
        std::vector<CTextGlyph> glyphs = Glyphs(8);
        effect.Apply(glyphs);
        return Codes(glyphs);
    };
    const std::vector<uint16_t> first = shuffled(7, 0.0);
    // The same order on every later frame.
    EXPECT_EQ(shuffled(7, 0.3), first);
    EXPECT_EQ(shuffled(7, 1.0), first);
    EXPECT_NE(first, Codes(Glyphs(8)));
    // This and the check before it rely on seeds 7 and 8 giving distinct orders that are not the
    // identity; a change to the shuffle algorithm may need other seeds.
    EXPECT_NE(shuffled(8, 0.0), first);
    // Still a permutation.
    std::vector<uint16_t> sorted = first;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, Codes(Glyphs(8)));
}

TEST(BounceTextEffect, HeightOfTheMenuStaticsBounce)
{
    CBounceTextEffect bounce(0.06f, 2.0f, 5.0f, 1.0f, 100.0f, 0.0f, 0.2f);
    struct Case {
        float t, height;
    };
    // The curve starts at the top of an arc, lands at 0.2 and 0.6, and each peak is 0.2 times the
    // one before: 100, 20, 4. Between them it is a parabola, as at 0.3: 20 * (1 - 0.5 * 0.5) = 15.
    const Case cases[] = {{0.0f, 100.0f}, {0.1f, 75.0f}, {0.2f, 0.0f}, {0.3f, 15.0f}, {0.4f, 20.0f}, {0.5f, 15.0f},
                          {0.6f, 0.0f},   {0.8f, 4.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(bounce.GetBounceHeight(c.t), c.height, 1e-3) << c.t;

    bounce.m_fSettle = 10.0f;
    // The settle term takes off 10 * sqrt(0.2), about 4.47, which leaves about 95.53.
    EXPECT_NEAR(bounce.GetBounceHeight(0.0f), 100.0f - 10.0f * std::pow(0.2f, 0.5f), 1e-3);
    // A negative phase before the start keeps the glyph on its line.
    bounce.m_fSettle = 0.0f;
    // With phase 0 the height here would be 75.
    bounce.m_fPhase = -1.0f;
    EXPECT_NEAR(bounce.GetBounceHeight(0.1f), 0.0f, 1e-6);
}

TEST(BounceTextEffect, LiftsGlyphsWithoutScalingOrFading)
{
    // With no delay and a duration of 1 s, time 0.1 is also progress 0.1, where the curve gives
    // 75.
    CBounceTextEffect bounce(0.0f, 1.0f, 5.0f, 1.0f, 100.0f, 0.0f, 0.2f);
    bounce.Advance(0.1);
    std::vector<CTextGlyph> glyphs = Glyphs(1);
    bounce.Apply(glyphs);
    EXPECT_FLOAT_EQ(glyphs[0].x, 0.0f);
    // y grows downwards, so a lift is subtracted from it.
    EXPECT_NEAR(glyphs[0].y, -75.0f, 1e-3);
    EXPECT_FLOAT_EQ(glyphs[0].scaleX, 1.0f);
    EXPECT_FLOAT_EQ(glyphs[0].angle, 0.0f);
    // A plain CTextEffect at progress 0.1 would have cut the alpha to 25.
    EXPECT_EQ(glyphs[0].colour, 0xFF204060u);
    // The pivot stays on the glyph's cell centre, now relative to the lifted glyph.
    EXPECT_NEAR(glyphs[0].pivotY, 10.0f + 75.0f, 1e-3);
}

TEST(TextZoom, ScalesAboutTheOrigin)
{
    CTextZoom zoom;
    zoom.m_fOriginX = 100.0f;
    zoom.m_fOriginY = 50.0f;
    zoom.m_fZoom = 0.5f;
    std::vector<CTextGlyph> glyphs = Glyphs(2);
    // A scale other than 1 shows that the zoom multiplies the existing scale, 2 * 0.5 = 1, instead
    // of replacing it.
    glyphs[1].scaleX = 2.0f;
    zoom.Apply(glyphs);
    EXPECT_FLOAT_EQ(glyphs[1].x, 100.0f + (10.0f - 100.0f) * 0.5f);
    EXPECT_FLOAT_EQ(glyphs[1].y, 50.0f - 25.0f);
    EXPECT_FLOAT_EQ(glyphs[1].scaleX, 1.0f);
    EXPECT_FLOAT_EQ(glyphs[1].scaleY, 0.5f);
}

}  // namespace
