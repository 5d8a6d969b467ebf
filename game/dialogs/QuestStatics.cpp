/*
 * Draws the quest dialogs' passive controls: a sprite or stretched pieces first, then text laid
 * over them. CPuzzleStatic picks one picture source and lays out the text through DrawStaticText;
 * the derived classes replace Draw and reuse the parts they need. Sprite instances are shared, so
 * a frame number set for one drawing is put back after it. The swaying pictures keep the time of
 * their last Update and compute angle and scale from it in Draw, so Update has to run for them to
 * move.
 */
#include "game/dialogs/QuestStatics.h"

#include "engine/controls/PaintContext.h"
#include "engine/core/Exception.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/TextRenderer.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "game/dialogs/QuestDrawing.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlaceObjectKinds.h"

#include <algorithm>
#include <cmath>
#include <numbers>

CPuzzleStatic::CPuzzleStatic()
{
    m_bNoClip = true;
    m_Color = Engine::CColor(1.0f, 1.0f, 1.0f, 1.0f);
}

void CPuzzleStatic::ParseStyle()
{
    // The base words are read even without a place object. A property that is absent leaves its
    // member at the default, or at the value set earlier.
    Engine::Controls::CStatic::ParseStyle();
    if (m_pPlaceObject == nullptr)
        return;
    const PlaceSDK::CPlaceObject& object = *m_pPlaceObject;
    if (object.HasProperty("new_line_step"))
        m_nLineStep = object.GetIntProperty("new_line_step");
    if (object.HasProperty("new_line_interval"))
        m_nLineInterval = object.GetIntProperty("new_line_interval");
    if (object.HasProperty("text_left_margin"))
        m_nTextLeftMargin = object.GetIntProperty("text_left_margin");
    if (object.HasProperty("text_top_margin"))
        m_nTextTopMargin = object.GetIntProperty("text_top_margin");
}

// With 3 lines allowed, a ratio of 0.25, a line height of 20 and a measured height of 100, there
// are 5 lines, 2 too many, and the step is -(2 * 0.25 * 20) = -10.
int32_t CPuzzleStatic::GetTextLineStep(float fMeasuredHeight, float fLineHeight) const
{
    if (!m_bCompress)
        return m_nLineStep;
    const auto nLineHeight = static_cast<int32_t>(fLineHeight);
    // Guards the integer division below against a line height that truncates to 0.
    if (nLineHeight <= 0)
        return 0;
    // Both heights are cut to whole pixels and the division drops the rest, so a partly filled
    // last line does not count: 99 over 20 gives 4.
    const int32_t nLines = static_cast<int32_t>(fMeasuredHeight) / nLineHeight;
    if (nLines <= m_nMaxLines)
        return 0;
    return -static_cast<int32_t>(static_cast<float>(nLines - m_nMaxLines) * m_fCompressRatio * fLineHeight);
}

namespace {

using Engine::Geometry::CIntRect;
using Engine::Geometry::CPoint;
using Engine::Geometry::CVector2;

CPoint ClientCentre(const CIntRect& client)
{
    return {(client.left + client.right) / 2, (client.top + client.bottom) / 2};
}

// Frame nFrame (clamped) of the instance centred at the point, turned and scaled; the instance's frame comes back.
void DrawSwayingFrame(Engine::Graphics::CDrawContext& dc, Engine::Graphics::CSpriteInstance& instance, int32_t nFrame,
                      float x, float y, float fAngle, float fScale, uint32_t nColour)
{
    const int32_t nOldFrame = instance.m_Item.m_nFrame;
    // The inner max keeps the upper bound at 0 for a sprite without frames; std::clamp needs its
    // bounds in order.
    instance.m_Item.m_nFrame = std::clamp(nFrame, 0, std::max(FrameCountOf(&instance) - 1, 0));
    Engine::Graphics::DrawSpriteRotated(dc, instance, CVector2{x, y}, fAngle, fScale, fScale, nColour,
                                        kQuestDrawFlags);
    instance.m_Item.m_nFrame = nOldFrame;
}

// One full swing takes 2 / 0.3, about 6.7 seconds. An amplitude of 0.2 is reached in full at 5/3
// seconds, where the sine is 1.
float Sway(double dTime, double dAmplitude)
{
    return static_cast<float>(dAmplitude * std::sin(0.3 * std::numbers::pi * dTime));
}

// One breath takes 2 / 0.35, about 5.7 seconds, so it drifts against the sway. Base 0.9 with pulse
// 0.1 runs between 0.8 and 1.0.
float PulseScale(double dTime, float fBase, float fPulse)
{
    return fBase + static_cast<float>(std::sin(0.35 * std::numbers::pi * dTime)) * fPulse;
}

}  // namespace

void CPuzzleStatic::Draw(Engine::Controls::CPaintContext& context)
{
    Engine::Graphics::CDrawContext& dc = context.GetDrawContext();
    if (m_pSprite != nullptr)
        Engine::Graphics::DrawSpriteAt(dc, *m_pSprite, CPoint{0, 0}, Engine::CColor::Pack(m_Color), kQuestDrawFlags);
    else if (m_bAnimated)
        DrawAnimated(context);
    else if (const PlaceSDK::CPlaceSpriteObject* pSprite = GetPlaceSprite())
        DrawPlaceLook(*this, dc, pSprite->GetFrame(), m_Color.a);
    // The picture goes out before the text, which has to lie over it.
    dc.Flush();
    DrawStaticText(context, m_rcClient);
    Engine::Controls::CBaseControl::Draw(context);
}

void CPuzzleStatic::DrawAnimated(Engine::Controls::CPaintContext& context)
{
    const auto* pSprite = Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(m_pPlaceObject);
    Engine::Graphics::CSpriteInstance* pInstance = PlaceInstanceOf(*this);
    if (pSprite == nullptr || pInstance == nullptr)
        return;
    const int32_t nOldFrame = pInstance->m_Item.m_nFrame;
    // The place object carries the animation's frame number while the instance does the drawing,
    // so the number is lent to the instance for this one call.
    pInstance->m_Item.m_nFrame = std::clamp(pSprite->GetFrame(), 0, std::max(FrameCountOf(pInstance) - 1, 0));
    Engine::Graphics::DrawSpriteCenteredAt(context.GetDrawContext(), *pInstance, ClientCentre(m_rcClient),
                                           Engine::CColor::Pack(m_Color), kQuestDrawFlags);
    pInstance->m_Item.m_nFrame = nOldFrame;
}

void CPuzzleStatic::DrawStaticText(Engine::Controls::CPaintContext& context, const CIntRect& client)
{
    const Engine::CRefPtr<Engine::Graphics::CFont> pFont = GetFont();
    if (!pFont)
        return;
    // The margins move both edges, so the box keeps its size and may reach past the client: 0..200
    // with a left margin of 10 becomes 10..210.
    const CIntRect box{client.left + m_nTextLeftMargin, client.top + m_nTextTopMargin,
                       client.right + m_nTextLeftMargin, client.bottom + m_nTextTopMargin};
    const int32_t nFlags = LayoutFlags(m_nStyle);
    int32_t nLineStep = m_nLineStep;
    // When compressing, the computed step replaces "new_line_step" altogether.
    if (m_bCompress) {
        Engine::Graphics::CTextRenderer& renderer = context.GetTextRenderer();
        renderer.SetFont(pFont);
        const float fOldSpacing = renderer.m_fLineSpacing;
        // Measured without extra spacing, so that the height divided by the line height gives the
        // number of lines. The renderer belongs to the context and is used by others, hence the
        // old spacing is put back.
        renderer.m_fLineSpacing = 0.0f;
        const CVector2 size =
            Engine::Graphics::MeasureText(renderer, m_sText, static_cast<float>(box.right - box.left), nFlags);
        renderer.m_fLineSpacing = fOldSpacing;
        nLineStep = GetTextLineStep(size.y, static_cast<float>(pFont->GetLineHeight()));
    }
    DrawControlText(*this, context, box, nFlags, nLineStep);
}

void CPuzzleVerticalCompressStatic::ParseStyle()
{
    CPuzzleStatic::ParseStyle();
    if (m_pPlaceObject == nullptr)
        return;
    // Without these properties the limit stays at 100 lines and the ratio at 0, and a ratio of 0
    // squeezes nothing however long the text is.
    if (m_pPlaceObject->HasProperty("MaxLines"))
        m_nMaxLines = m_pPlaceObject->GetIntProperty("MaxLines");
    if (m_pPlaceObject->HasProperty("NextLineCompressRatio"))
        m_fCompressRatio = m_pPlaceObject->GetFloatProperty("NextLineCompressRatio");
}

void CPuzzleHOResultStatic::Update(double fNow, double fElapsed)
{
    CPuzzleStatic::Update(fNow, fElapsed);
    // The absolute time is kept rather than a sum of steps, so pictures updated with the same time
    // sway together.
    m_dTime = fNow;
}

float CPuzzleHOResultStatic::GetPulseScale() const { return PulseScale(m_dTime, m_fBaseScale, m_fScalePulse); }

void CPuzzleHOResultStatic::Draw(Engine::Controls::CPaintContext& context)
{
    Engine::Graphics::CDrawContext& dc = context.GetDrawContext();
    // A picture the owner gave a static laid out by a plain object sways the same way.
    Engine::Graphics::CSpriteInstance* pInstance = PlaceInstanceOf(*this);
    if (pInstance == nullptr)
        pInstance = GetPicture();
    if (pInstance != nullptr) {
        const float s = GetPulseScale();
        const CPoint centre = ClientCentre(m_rcClient);
        const auto x = static_cast<float>(centre.x);
        const auto y = static_cast<float>(centre.y);
        // Read once, before the shadow borrows the instance's frame.
        const int32_t nFrame = pInstance->m_Item.m_nFrame;
        const uint32_t nColour = Engine::CColor::Pack(m_Color);
        // The shadow is drawn first to lie underneath and swings a little less than the picture,
        // 0.15 against 0.2. For a sprite with a single frame the clamp makes the shadow that same
        // frame.
        DrawSwayingFrame(dc, *pInstance, nFrame + 1, x + 8.0f, y + 10.0f, Sway(m_dTime, 0.15), s, nColour);
        // Separates the two layers, so the picture stays above its shadow.
        FlushLayer(dc);
        DrawSwayingFrame(dc, *pInstance, nFrame, x, y, Sway(m_dTime, 0.2), s, nColour);
        dc.Flush();
    }
    Engine::Controls::CBaseControl::Draw(context);
}

void CQuestCombineStatic::Update(double fNow, double fElapsed)
{
    CPuzzleStatic::Update(fNow, fElapsed);
    m_dTime = fNow;
    // The clamp stops a long frame from taking the flash below 0, where Draw leaves it out.
    m_fFlash = std::clamp(m_fFlash - static_cast<float>(fElapsed), 0.0f, 1.0f);
}

// The flash runs from 1 down to 0, so the alpha starts near 0, is 1 at 0.5, about 0.71 at 0.25,
// and ends at 0: the picture fades in and out again.
float CQuestCombineStatic::GetFlashAlpha() const
{
    return static_cast<float>(std::sin(static_cast<double>(m_fFlash) * std::numbers::pi));
}

float CQuestCombineStatic::GetPulseScale() const { return PulseScale(m_dTime, m_fBaseScale, m_fScalePulse); }

void CQuestCombineStatic::Draw(Engine::Controls::CPaintContext& context)
{
    Engine::Graphics::CDrawContext& dc = context.GetDrawContext();
    // Drawn before the item's picture, which therefore comes out on top of it.
    if (m_fFlash > 0.0f && m_pFlashSprite != nullptr)
        Engine::Graphics::DrawSpriteAt(dc, *m_pFlashSprite, CPoint{0, 0},
                                       Engine::CColor::Pack(Engine::CColor(1.0f, 1.0f, 1.0f, GetFlashAlpha())),
                                       kQuestDrawFlags);
    FlushLayer(dc);
    if (Engine::Graphics::CSpriteInstance* pInstance = PlaceInstanceOf(*this)) {
        const CPoint centre = ClientCentre(m_rcClient);
        // For a sprite with one frame the requested frame 1 is clamped back to 0 in
        // DrawSwayingFrame.
        DrawSwayingFrame(dc, *pInstance, FrameCountOf(pInstance) == 2 ? 0 : 1, static_cast<float>(centre.x),
                         static_cast<float>(centre.y), Sway(m_dTime, 0.2), GetPulseScale(),
                         Engine::CColor::Pack(m_Color));
    }
    dc.Flush();
    Engine::Controls::CBaseControl::Draw(context);
}

// For a width of 300, position 1 gives 100 and position 2 gives 200. The centre flag is tested
// before the thirds, so it gives 150 for either position.
int32_t CPuzzleBaloonStatic::GetTailCentre(int32_t nWidth) const
{
    if (m_nTailPos == 0)
        return 0;
    if (m_bTailCentre)
        return nWidth / 2;
    if (m_nTailPos == 1)
        return nWidth / 3;
    // Divided before doubling, so the remainder is lost: a width of 100 gives 66.
    if (m_nTailPos == 2)
        return 2 * (nWidth / 3);
    return 0;
}

void CPuzzleBaloonStatic::Draw(Engine::Controls::CPaintContext& context)
{
    Engine::Graphics::CDrawContext& dc = context.GetDrawContext();
    const int32_t W = m_rcClient.right - m_rcClient.left;
    const int32_t L = m_rcClient.left;
    const int32_t T = m_rcClient.top;
    const uint32_t nColour = Engine::CColor::Pack(m_Color);
    // A missing piece counts as 0 wide, so the middle spreads over the room it would have taken.
    const auto width = [](const Engine::Graphics::CSpriteInstance* p) {
        return p != nullptr ? Engine::Graphics::SpriteFrameWidth(-1, *p) : 0;
    };
    const auto piece = [&](Engine::Graphics::CSpriteInstance* p, int32_t x, int32_t nWidth) {
        if (p == nullptr)
            return;
        const int32_t nOwn = width(p);
        // A negative width asks for the piece's own size, and the second test avoids dividing by
        // 0. A middle 20 wide across a gap of 100 is scaled by 5.
        const float sx = nWidth >= 0 && nOwn > 0 ? static_cast<float>(nWidth) / static_cast<float>(nOwn) : 1.0f;
        Engine::Graphics::DrawSpriteScaledAt(dc, *p, x, T, sx, 1.0f, nColour, 0x40);
    };
    const int32_t x = L + width(m_pLeft);
    const int32_t nRightX = L + W - width(m_pRight);
    piece(m_pLeft, L, -1);
    Engine::Graphics::CSpriteInstance* pTail = m_nTailPos == 1 ? m_pTail1 : m_pTail2;
    if (m_nTailPos != 0 && pTail != nullptr) {
        // With the client at 0, 300 wide, end pieces of 30 and a tail of 40 in position 1, the
        // tail starts at 100 - 20 = 80. The middle then covers 30..80 and, after the tail,
        // 120..270.
        const int32_t nTailX = L + GetTailCentre(W) - width(pTail) / 2;
        piece(m_pMiddle, x, nTailX - x);
        piece(pTail, nTailX, -1);
        piece(m_pMiddle, nTailX + width(pTail), nRightX - (nTailX + width(pTail)));
    } else {
        // Also taken when a tail is wanted but its piece was not given, so the strip has no gap.
        piece(m_pMiddle, x, nRightX - x);
    }
    piece(m_pRight, nRightX, -1);
    dc.Flush();
    DrawStaticText(context, m_rcClient);
    Engine::Controls::CBaseControl::Draw(context);
}

void CPuzzleResizableStatic::Draw(Engine::Controls::CPaintContext& context)
{
    Engine::Graphics::CDrawContext& dc = context.GetDrawContext();
    if (Engine::Graphics::CSpriteInstance* pInstance = PlaceInstanceOf(*this)) {
        DrawThreePieceStrip(dc, *pInstance, 0, m_rcClient.left, m_rcClient.top, m_rcClient.right,
                            Engine::CColor::Pack(m_Color));
        dc.Flush();
    }
    // A reference, so the assignment below shows through R in this same draw.
    const CIntRect& R = m_rcFirstClient;
    // All zeros mean that nothing is remembered yet. Once set, the rectangle stays, and later
    // changes of the client stretch the panel but not the base of the text box.
    if (R.left == 0 && R.top == 0 && R.right == 0 && R.bottom == 0)
        m_rcFirstClient = m_rcClient;
    const int32_t nWidth = R.right - R.left;
    int32_t nExtra = 0;
    if (const Engine::CRefPtr<Engine::Graphics::CFont> pFont = GetFont()) {
        Engine::Graphics::CTextRenderer& renderer = context.GetTextRenderer();
        renderer.SetFont(pFont);
        // The text's own width, wherever its alignment would put it.
        const int32_t nFlags = LayoutFlags(m_nStyle) & ~kHorizontalAlignment;
        nExtra = static_cast<int32_t>(
            Engine::Graphics::MeasureText(renderer, m_sText, static_cast<float>(nWidth), nFlags).x);
    }
    // The text's width is shared between both sides: a first width of 200 and a text of 80 give
    // -40..240. Taking nExtra / 2 away from the whole for the right side keeps an odd pixel, so 81
    // gives -40..241.
    const CIntRect box{-nExtra / 2, 0, nWidth + nExtra - nExtra / 2, R.bottom - R.top};
    DrawControlText(*this, context, box, LayoutFlags(m_nStyle));
    Engine::Controls::CBaseControl::Draw(context);
}

// The size is rounded to whole pixels. A width of 100 scaled by 1.5 with an offset of 10 gives a
// limit of 140: 140 is still inside, 141 is outside. Points to the left or above are not tested,
// and without a place object no point is outside.
bool CQuestCrystalMenu::IsPointOutside(int32_t x, int32_t y) const
{
    if (m_pPlaceObject == nullptr)
        return false;
    const PlaceSDK::CPlaceTransform& t = m_pPlaceObject->GetTransform();
    const float w = std::floor(t.size.x * t.scale.x + 0.5f);
    const float h = std::floor(t.size.y * t.scale.y + 0.5f);
    return x > static_cast<int32_t>(w + m_fOffsetX - 20.0f) || y > static_cast<int32_t>(h + m_fOffsetY - 20.0f);
}

int32_t CQuestCrystalMenu::HitTestClient(int32_t x, int32_t y) { return IsPointOutside(x, y) ? 1 : 0; }

void CQuestCrystalMenu::Draw(Engine::Controls::CPaintContext& context)
{
    Engine::Graphics::CDrawContext& dc = context.GetDrawContext();
    dc.Flush();
    const float fOldX = dc.m_fOffsetX;
    const float fOldY = dc.m_fOffsetY;
    // In force until the function returns, so background, icons and text move together;
    // IsPointOutside adds the same offset to its limits.
    dc.m_fOffsetX += m_fOffsetX;
    dc.m_fOffsetY += m_fOffsetY;
    // The offset goes back whatever the icons throw.
    struct SRestore {
        Engine::Graphics::CDrawContext& dc;
        float x, y;
        ~SRestore()
        {
            dc.m_fOffsetX = x;
            dc.m_fOffsetY = y;
        }
    } restore{dc, fOldX, fOldY};

    if (m_bAnimated2)
        DrawAnimated(context);
    else if (const PlaceSDK::CPlaceSpriteObject* pSprite = GetPlaceSprite())
        DrawPlaceLook(*this, dc, pSprite->GetFrame(), m_Color.a);
    if (m_pIcons != nullptr) {
        // The icons stand where the place has them, the control where its own object is.
        const CIntRect own = m_pPlaceObject != nullptr ? PlaceObjectRect(*m_pPlaceObject) : CIntRect{};
        // A count larger than the group is cut to its children, and a count of 0 or less draws no
        // icons.
        const int32_t nCount = std::min(m_nIconCount, m_pIcons->GetChildCount());
        for (int32_t i = 0; i < nCount; ++i) {
            PlaceSDK::CPlaceObject* pIcon = m_pIcons->GetChild(i);
            auto* pSprite = Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(pIcon);
            if (pSprite == nullptr)
                throw Engine::CException("Incompatible region type in '%s', SpriteObject requested",
                                         pIcon != nullptr ? pIcon->GetName().CStr() : "");
            Engine::Graphics::CSpriteInstance* pInstance = pSprite->GetSpriteInstance();
            // An icon without a sprite instance leaves its place empty; the others do not close
            // up.
            if (pInstance == nullptr)
                continue;
            const PlaceSDK::CPlaceTransform& t = pIcon->GetTransform();
            const float fWidth = t.size.x * t.scale.x;
            const float fHeight = t.size.y * t.scale.y;
            // The pivot is taken out to find the left edge, then half the width leads to the
            // centre. Position 300, pivot 0, width 40 and own left 200 give 300 + 20 - 200 = 120;
            // with pivot 0.5 it is 100.
            const float cx = t.position.x - t.pivot.x * fWidth + fWidth / 2.0f - static_cast<float>(own.left);
            const float cy = t.position.y - t.pivot.y * fHeight + fHeight / 2.0f - static_cast<float>(own.top);
            Engine::Graphics::DrawSpriteCentered(dc, *pInstance, CVector2{cx, cy}, 0xFFFFFFFFu, kQuestDrawFlags);
        }
    }
    dc.Flush();
    DrawControlText(*this, context, m_rcClient, LayoutFlags(m_nStyle));
    // The text goes out before the restoring object puts the old offsets back on return.
    dc.Flush();
}
