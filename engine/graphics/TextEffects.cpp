/*
 * Rewrites laid-out glyphs in place, turning top-left corners into centres and setting what
 * drawing needs. CTextEffect::Apply derives a progress from 0 to 1 for each glyph from the clock
 * that Advance moves, then asks the virtual hooks for scale, angle, alpha and offsets. The
 * bouncing form changes the hooks alone; the zoom has its own Apply and no clock. Because corners
 * become centres, a list must be laid out afresh before it is transformed again.
 */
#include "engine/graphics/TextEffects.h"

#include "engine/core/Random.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SpriteInstance.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace Engine::Graphics {

using Geometry::CVector2;

uint32_t ScaleColorAlpha(uint32_t colour, float fFactor)
{
    const float alpha = static_cast<float>(colour >> 24) * fFactor;
    uint32_t scaled = 0;
    // NaN fails both comparisons and counts as transparent.
    if (alpha >= 255.0f)
        scaled = 255;
    else if (alpha > 0.0f)
        scaled = static_cast<uint32_t>(alpha);
    // An alpha of 0x80 times 0.5 gives 64, so 0x80FFFFFF becomes 0x40FFFFFF.
    return (colour & 0x00FFFFFFu) | (scaled << 24);
}

float SpriteResolutionFactor(const SprSDK::CAnimSpriteData& sprite)
{
    if (sprite.m_Frames.empty() || sprite.m_Scale == 256)
        return 1.0f;
    if (sprite.m_Scale == 512)
        return 2.0f;
    return static_cast<float>(sprite.m_Scale) / 256.0f;
}

float SpriteResolutionFactor(const CSpriteInstance& instance)
{
    return instance.m_pSprite != nullptr ? SpriteResolutionFactor(*instance.m_pSprite) : 1.0f;
}

void GetGlyphFrameSize(const CTextGlyph& glyph, float& fWidth, float& fHeight)
{
    fWidth = fHeight = 0.0f;
    if (glyph.pSprite == nullptr || glyph.frame < 0 || glyph.frame >= SpriteFrameCount(*glyph.pSprite))
        return;
    fWidth = static_cast<float>(SpriteFrameWidth(glyph.frame, *glyph.pSprite));
    fHeight = static_cast<float>(SpriteFrameHeight(glyph.frame, *glyph.pSprite));
}

CTextEffect::CTextEffect(float fDelay, float fDuration, float fSpin)
    : m_fDelay(fDelay), m_fDuration(fDuration), m_fSpin(fSpin)
{
}

void CTextEffect::Apply(std::vector<CTextGlyph>& glyphs)
{
    const int32_t n = static_cast<int32_t>(glyphs.size());
    // The last glyph starts n - 1 delays in: ten glyphs with the default timing end after 9 * 0.05
    // + 0.4 = 0.85 seconds.
    const double total = n == 0 ? 0.0 : static_cast<double>(n - 1) * m_fDelay + m_fDuration;
    if (total < m_fTime)
        m_bFinished = true;

    if (m_bShuffle && n > 1) {
        // Seeding anew on each call repeats the same permutation for the same seed and glyph
        // count; a generator kept across frames would reorder the text every time.
        CRandom random(static_cast<uint32_t>(m_nSeed));
        for (int32_t d = n; d >= 2; --d) {
            const uint32_t e = random.Next() % static_cast<uint32_t>(d);
            std::swap(glyphs[static_cast<size_t>(d - 1)], glyphs[e]);
        }
    }

    for (int32_t i = 0; i < n; ++i) {
        CTextGlyph& glyph = glyphs[static_cast<size_t>(i)];
        float w, h;
        GetGlyphFrameSize(glyph, w, h);
        // At 0.3 seconds with the default timing, glyph 2 has run for 0.2 seconds and stands at
        // progress 0.5.
        const double elapsed = m_fTime - static_cast<double>(i) * m_fDelay;
        // A zero duration makes each glyph jump from its start to its end instead of dividing by zero.
        double t = m_fDuration > 0.0f ? elapsed / m_fDuration : (elapsed >= 0.0 ? 1.0 : 0.0);
        // A reversed glyph holds progress 1 until its turn comes and ends at 0, where the default
        // scale and alpha hide it.
        if (m_bReverse)
            t = 1.0 - t;
        const float progress = static_cast<float>(std::clamp(t, 0.0, 1.0));

        BeginGlyph(i);
        const CVector2 scale = GetScale(progress, i);
        glyph.angle = GetAngle(progress, i);
        glyph.colour = ScaleColorAlpha(glyph.colour, GetAlpha(progress, i));
        const CVector2 pivot = MovePivot(CVector2{glyph.pivotX, glyph.pivotY}, progress, i);
        // The corner is scaled about the pivot, then half the scaled frame leads to the centre:
        // pivot 50, corner 40, width 20 and scale 0.5 give 50 - 5 + 5 = 50.
        CVector2 position{pivot.x + scale.x * (glyph.x - pivot.x) + scale.x * w / 2.0f,
                          pivot.y + scale.y * (glyph.y - pivot.y) + scale.y * h / 2.0f};
        position = OffsetPosition(position, progress, i);
        // The layout's pivot is absolute; from here on it is relative to the glyph's moved centre.
        const CVector2 newPivot = OffsetPivot(pivot - position, progress, i);
        glyph.x = position.x;
        glyph.y = position.y;
        glyph.pivotX = newPivot.x;
        glyph.pivotY = newPivot.y;
        glyph.scaleX *= scale.x;
        glyph.scaleY *= scale.y;
    }
}

void CTextEffect::BeginGlyph(int32_t) {}

CVector2 CTextEffect::GetScale(float fProgress, int32_t)
{
    // Rises from 0 past 1 and settles at 1.
    const float a = fProgress - 1.0f;
    // At progress 0.5, a is -0.5 and s is 1.5 * 0.25 + 1 = 1.375, well into the overshoot.
    const float s = (5.0f * a + 4.0f) * a * a + 1.0f;
    return {s, s};
}

float CTextEffect::GetAlpha(float fProgress, int32_t)
{
    return fProgress;
}

float CTextEffect::GetAngle(float fProgress, int32_t)
{
    return (1.0f - fProgress) * std::numbers::pi_v<float> * m_fSpin;
}

CVector2 CTextEffect::OffsetPosition(const CVector2& point, float, int32_t)
{
    return point;
}

CVector2 CTextEffect::OffsetPivot(const CVector2& pivot, float, int32_t)
{
    return pivot;
}

CVector2 CTextEffect::MovePivot(const CVector2& pivot, float, int32_t)
{
    return pivot;
}

CBounceTextEffect::CBounceTextEffect(float fDelay, float fDuration, float fFrequency, float fPhase, float fAmplitude,
                                     float fSettle, float fDecay)
    : CTextEffect(fDelay, fDuration, 0.0f),
      m_fFrequency(fFrequency),
      m_fPhase(fPhase),
      m_fAmplitude(fAmplitude),
      m_fSettle(fSettle),
      m_fDecay(fDecay)
{
}

CVector2 CBounceTextEffect::GetScale(float, int32_t)
{
    return {1.0f, 1.0f};
}

float CBounceTextEffect::GetAlpha(float, int32_t)
{
    // A glyph whose turn has not come is therefore visible, waiting at its starting height.
    return 1.0f;
}

float CBounceTextEffect::GetAngle(float, int32_t)
{
    return 0.0f;
}

CVector2 CBounceTextEffect::OffsetPosition(const CVector2& point, float fProgress, int32_t)
{
    return {point.x, point.y - GetBounceHeight(fProgress)};
}

float CBounceTextEffect::GetBounceHeight(float fProgress) const
{
    // Each half period of h is one arc; arc k is decay^k as high as the first.
    const float h = std::max(0.0f, fProgress * m_fFrequency + m_fPhase);
    // With the defaults, progress 0 gives h = 1, the top of the first arc at 100; h = 2 lies on
    // the line and h = 3 tops the second arc at 0.2 * 100 = 20.
    const float k = std::floor(h / 2.0f);
    const float o = h - 2.0f * k;
    float height = std::pow(m_fDecay, k) * o * (2.0f - o) * m_fAmplitude;
    if (m_fSettle != 0.0f)
        height -= m_fSettle * std::pow(m_fDecay, h / 2.0f);
    return height;
}

void CTextZoom::Apply(std::vector<CTextGlyph>& glyphs)
{
    for (CTextGlyph& glyph : glyphs) {
        float w, h;
        GetGlyphFrameSize(glyph, w, h);
        // With origin 0, corner 10, width 8 and zoom 2 the frame spans 20 to 36, and its centre is
        // 20 + 8 = 28.
        glyph.x = m_fOriginX + (glyph.x - m_fOriginX) * m_fZoom + m_fZoom * w / 2.0f;
        glyph.y = m_fOriginY + (glyph.y - m_fOriginY) * m_fZoom + m_fZoom * h / 2.0f;
        glyph.scaleX *= m_fZoom;
        glyph.scaleY *= m_fZoom;
    }
}

}  // namespace Engine::Graphics
