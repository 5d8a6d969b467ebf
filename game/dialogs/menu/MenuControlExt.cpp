/*
 * Gives menu controls their shared motion, fading and layout helpers, and supplies the text and
 * patch drawing they use. The class is a mix-in that reaches its control by a cast, so its methods
 * allow for there being none. StartSlide and StartFade only set up state: UpdateEffect then moves
 * the window and advances the text effect, while the fade moves only through AdvanceFade. The free
 * functions translate style bits into text flags, measure captions and assemble bars and panels
 * from sprite frames.
 */
#include "game/dialogs/menu/MenuControlExt.h"

#include "engine/controls/BaseControl.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/TextRenderer.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "engine/scene/Tween.h"
#include "sdk/place/PlaceObject.h"

#include <cmath>

using Engine::Geometry::CPoint;

CMenuControlExt::CMenuControlExt(bool bHasAppearTransform) : m_bHasAppearTransform(bHasAppearTransform) {}

CMenuControlExt::~CMenuControlExt() = default;

CMenuControlExt* CMenuControlExt::FromControl(Engine::Controls::CBaseControl* pControl)
{
    return Engine::DynamicCast<CMenuControlExt>(pControl);
}

Engine::Controls::CBaseControl* CMenuControlExt::GetControl()
{
    return Engine::DynamicCast<Engine::Controls::CBaseControl>(this);
}

CPoint CMenuControlExt::AddMargins(CPoint size, bool bWithMargins) const
{
    if (bWithMargins) {
        size.x += m_nMarginLeft + m_nMarginRight;
        size.y += m_nMarginTop + m_nMarginBottom;
    }
    return size;
}

// A control that does not override this reports an empty size, even when margins are asked for.
CPoint CMenuControlExt::GetContentSize(bool /*bWithMargins*/) { return {0, 0}; }

void CMenuControlExt::SetHoverFont(Engine::CRefPtr<Engine::Graphics::CFont> /*pFont*/) {}

// nValue stays as it was if the control, its place object or the property is missing, so callers
// preset the default.
void CMenuControlExt::ReadIntSetting(const char* pName, int32_t& nValue)
{
    Engine::Controls::CBaseControl* pControl = GetControl();
    if (pControl != nullptr && pControl->m_pPlaceObject != nullptr && pControl->m_pPlaceObject->HasProperty(pName))
        nValue = pControl->m_pPlaceObject->GetIntProperty(pName);
}

// The present window becomes the origin and the slide ends at that origin plus (nDX, nDY).
// Starting again in mid-slide replaces the tween and measures from wherever the window is then.
void CMenuControlExt::StartSlide(int32_t nDX, int32_t nDY, float fDelay, float fDuration)
{
    m_nSlideX = nDX;
    m_nSlideY = nDY;
    if (Engine::Controls::CBaseControl* pControl = GetControl())
        m_rcSlideOrigin = pControl->m_rcWindow;
    m_pSlideTween = Engine::CRefPtr<Engine::CTweenFloatAccelDecel>(new Engine::CTweenFloatAccelDecel(
        nullptr, 0.0f, 1.0f, static_cast<double>(fDelay), static_cast<double>(fDuration), 1.0, 1.0));
    // The slide has no parent to take a clock from: it counts the updates' steps from its start.
    m_pSlideTween->m_bRelative = true;
}

void CMenuControlExt::StartFade(bool bIn)
{
    m_bFading = true;
    m_bFadingIn = bIn;
    m_fAlpha = bIn ? 0.0f : 1.0f;
}

// Does not look at m_bFading, so the caller decides when to step. The end must be passed, not just
// reached: fading in by steps of 0.5 gives 0.5 and 1 with false, and the third call clamps to 1
// and returns true.
bool CMenuControlExt::AdvanceFade(double fElapsed)
{
    const float fStep = static_cast<float>(fElapsed) * m_fFadeSpeed;
    if (m_bFadingIn) {
        m_fAlpha += fStep;
        if (m_fAlpha <= 1.0f)
            return false;
        m_fAlpha = 1.0f;
    } else {
        m_fAlpha -= fStep;
        if (m_fAlpha >= 0.0f)
            return false;
        m_fAlpha = 0.0f;
    }
    m_bFading = false;
    return true;
}

void CMenuControlExt::UpdateEffect(double dTime, double dElapsed)
{
    if (m_pSlideTween) {
        Engine::CTweenFloatAccelDecel& tween = *m_pSlideTween;
        tween.Update(dTime, dElapsed);
        float v = tween.GetValue();
        // Forcing v to 1 lands the window exactly on its target. The reference may dangle once the
        // pointer is cleared, so the tween must not be read after that.
        if (tween.m_dStartTime + tween.m_dDuration < tween.m_dCurrentTime) {
            m_pSlideTween = nullptr;
            v = 1.0f;
        }
        if (Engine::Controls::CBaseControl* pControl = GetControl()) {
            // Edges are computed from the stored origin each time, so rounding errors do not add
            // up. Adding 0.5 before floor rounds to nearest for negative coordinates too.
            const auto round = [v](int32_t nFrom, int32_t nBy) {
                return static_cast<int32_t>(std::floor(static_cast<float>(nFrom) + static_cast<float>(nBy) * v + 0.5f));
            };
            const Engine::Geometry::CIntRect& o = m_rcSlideOrigin;
            pControl->MoveWindow(round(o.left, m_nSlideX), round(o.top, m_nSlideY), round(o.right, m_nSlideX),
                                 round(o.bottom, m_nSlideY));
        }
    }
    if (m_bTextEffect)
        m_AppearEffect.Advance(dElapsed);
}

// Style 0 gives 0x21, the defaults for both axes. Bottom, left and wordwrap (0x16) give 0x50: 0x10
// for bottom, 0x40 for wrapping, and nothing for left. Mixed horizontal bits add no flag either.
int32_t MenuTextFlags(uint32_t nStyle)
{
    int32_t nFlags = 0;
    const uint32_t nVertical = nStyle & 0x03u;
    if (nVertical == 0)
        nFlags |= 0x20;
    else if (nVertical == 0x02u)
        nFlags |= 0x10;
    if (nStyle & 0x10u)
        nFlags |= 0x40;
    switch (nStyle & 0x2Cu) {
    case 0: nFlags |= 0x01; break;
    case 0x08u: nFlags |= 0x02; break;
    case 0x20u: nFlags |= 0x04; break;
    default: break;
    }
    return nFlags;
}

// Without bMeasure, size is left untouched. Otherwise the two default alignment flags are removed
// from the measurement and from the result, and a null or dead font yields 0 by 0.
int32_t MeasureMenuText(Engine::Graphics::CFont* pFont, const Engine::CString& text, int32_t nWidthLimit, bool bMeasure,
                        CPoint& size, uint32_t nStyle)
{
    int32_t nFlags = MenuTextFlags(nStyle);
    if (!bMeasure)
        return nFlags;
    nFlags &= ~0x21;
    size = {0, 0};
    if (pFont == nullptr || !pFont->IsAlive())
        return nFlags;
    Engine::Graphics::CTextRenderer renderer(pFont->m_pGraphics);
    renderer.SetFont(Engine::CRefPtr<Engine::Graphics::CFont>(pFont));
    const Engine::Geometry::CVector2 measured =
        Engine::Graphics::MeasureText(renderer, text, static_cast<float>(nWidthLimit), nFlags);
    size = {static_cast<int32_t>(std::floor(measured.x + 0.5f)), static_cast<int32_t>(std::floor(measured.y + 0.5f))};
    return nFlags;
}

namespace {

// The choice stays on the sprite instance after the draw, so later users must select their own
// frame.
void SelectFrame(Engine::Graphics::CSpriteInstance& sprite, int32_t nFrame) { sprite.m_Item.m_nFrame = nFrame; }

}  // namespace

void DrawThreePatch(Engine::Graphics::CSpriteInstance& sprite, Engine::Graphics::CDrawContext& context, int32_t nFrame,
                    uint32_t nColour, int32_t nLeft, int32_t nTop, int32_t nRight, int32_t /*nBottom*/)
{
    using namespace Engine::Graphics;
    const int32_t nLeftWidth = SpriteFrameWidth(nFrame, sprite);
    const int32_t nMiddleWidth = SpriteFrameWidth(nFrame + 1, sprite);
    const int32_t nRightWidth = SpriteFrameWidth(nFrame + 2, sprite);
    const int32_t nGap = nRight - nLeft - nLeftWidth - nRightWidth;
    const auto x = static_cast<float>(nLeft);
    const auto y = static_cast<float>(nTop);
    SelectFrame(sprite, nFrame);
    DrawSprite(context, sprite, x, y, nColour, 4);
    SelectFrame(sprite, nFrame + 1);
    const auto fMiddleX = static_cast<float>(nLeft + nLeftWidth);
    // From 0 to 200 with ends of 20 and 30, the gap is 150. A middle 1 wide is stretched 150
    // times, while one 40 wide is drawn through a window of 150. In a gap of 25, that same piece
    // is squeezed to 0.625.
    if (nMiddleWidth == 1 || nGap < nMiddleWidth) {
        const float fScale = nMiddleWidth > 0 ? static_cast<float>(nGap) / static_cast<float>(nMiddleWidth) : 0.0f;
        DrawSpriteScaled(context, sprite, fMiddleX, y, fScale, 1.0f, nColour, 4);
    } else {
        DrawSpriteWindow(context, sprite, static_cast<int32_t>(fMiddleX), nTop, nGap,
                         SpriteFrameHeight(nFrame + 1, sprite), nColour, 0x844);
    }
    SelectFrame(sprite, nFrame + 2);
    DrawSprite(context, sprite, static_cast<float>(nRight - nRightWidth), y, nColour, 4);
}

// Frames run row by row from 0 to 8. Corners keep their size, edges stretch along one axis and the
// centre along both: 300 wide with corners of 20 and 30 leaves 250, so a middle frame 50 wide is
// scaled by 5. Frames 0, 2 and 6 set the border sizes, so the other frames in their rows and
// columns should match them.
void DrawNinePatch(Engine::Graphics::CSpriteInstance& sprite, Engine::Graphics::CDrawContext& context, int32_t nLeft,
                   int32_t nTop, int32_t nRight, int32_t nBottom)
{
    using namespace Engine::Graphics;
    const int32_t nLeftWidth = SpriteFrameWidth(0, sprite);
    const int32_t nRightWidth = SpriteFrameWidth(2, sprite);
    const int32_t nTopHeight = SpriteFrameHeight(0, sprite);
    const int32_t nBottomHeight = SpriteFrameHeight(6, sprite);
    const int32_t nMiddleWidth = nRight - nLeft - nLeftWidth - nRightWidth;
    const int32_t nMiddleHeight = nBottom - nTop - nTopHeight - nBottomHeight;
    const int32_t columns[3] = {nLeft, nLeft + nLeftWidth, nLeft + nLeftWidth + nMiddleWidth};
    const int32_t rows[3] = {nTop, nTop + nTopHeight, nTop + nTopHeight + nMiddleHeight};
    for (int32_t nRow = 0; nRow < 3; ++nRow) {
        for (int32_t nColumn = 0; nColumn < 3; ++nColumn) {
            const int32_t nFrame = nRow * 3 + nColumn;
            const int32_t nWidth = SpriteFrameWidth(nFrame, sprite);
            const int32_t nHeight = SpriteFrameHeight(nFrame, sprite);
            const float sx = nColumn == 1 && nWidth > 0 ? static_cast<float>(nMiddleWidth) / nWidth : 1.0f;
            const float sy = nRow == 1 && nHeight > 0 ? static_cast<float>(nMiddleHeight) / nHeight : 1.0f;
            SelectFrame(sprite, nFrame);
            DrawSpriteScaled(context, sprite, static_cast<float>(columns[nColumn]), static_cast<float>(rows[nRow]), sx,
                             sy, 0xFFFFFFFFu, 4);
        }
    }
}
