// The inventory's drawing: the strip's frame in its desktop and phone forms, the cells with their pictures, shadows,
// zoom pulse, selection and fractional counts, the coin glint and the coin counter's extent, the pictures flying in
// over the scene, and the effects of the row.

#include "engine/app/GameApplication.h"
#include "engine/app/Input.h"
#include "engine/core/CheckedFormat.h"
#include "engine/core/Color.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/ValueHelpers.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/TextRenderer.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "engine/values/GameSettings.h"
#include "game/part/QuestObjectHost.h"
#include "sdk/particles/host/GlimParticleSystem.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestObject.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>
#include <cmath>

using Engine::Geometry::CMatrix23;
using Engine::Geometry::CVector2;
using Engine::Graphics::CDrawContext;
using Engine::Graphics::CSpriteInstance;

namespace {

// Sprite draws of the panel blend by alpha.
constexpr uint32_t kPanelDrawFlags = 64;

// Only the two offsets are written, so the linear part stays as a default-constructed matrix has
// it. DrawFractionalCount builds on this by overwriting just a and d to add a scale.
CMatrix23 TranslationOf(float x, float y)
{
    CMatrix23 m;
    m.tx = x;
    m.ty = y;
    return m;
}

// The sprite of a place object, or null when it is no sprite object or has none.
CSpriteInstance* PlaceSpriteOf(PlaceSDK::CPlaceObjectInstance* pPlaceObject)
{
    // The cast is tried only for a non-null object, so callers may pass a missing place object
    // straight in and test just the result.
    auto* pSprite = pPlaceObject != nullptr
                        ? Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(&pPlaceObject->GetObject())
                        : nullptr;
    return pSprite != nullptr ? pSprite->GetSpriteInstance() : nullptr;
}

float FrameWidthOf(const CSpriteInstance& sprite)
{
    return static_cast<float>(Engine::Graphics::SpriteFrameWidth(-1, sprite));
}
float FrameHeightOf(const CSpriteInstance& sprite)
{
    return static_cast<float>(Engine::Graphics::SpriteFrameHeight(-1, sprite));
}

// The sprite shows the frame while it lives; its own frame comes back after.
class CFrameShown {
public:
    // The frame is written into the sprite itself, which is shared with whoever else draws it. The
    // users in this file flush their draw context before the guard ends, so the drawing goes out
    // while the chosen frame is still set.
    CFrameShown(CSpriteInstance& sprite, int32_t nFrame) : m_sprite(sprite), m_nSaved(sprite.m_Item.m_nFrame)
    {
        m_sprite.m_Item.m_nFrame = nFrame;
    }
    ~CFrameShown() { m_sprite.m_Item.m_nFrame = m_nSaved; }
    // A copy would put the saved frame back a second time, perhaps over a frame set later, so
    // copying is ruled out.
    CFrameShown(const CFrameShown&) = delete;
    CFrameShown& operator=(const CFrameShown&) = delete;

private:
    // Held by reference: the sprite must outlive the guard, because the destructor writes to it.
    CSpriteInstance& m_sprite;
    int32_t m_nSaved;
};

}  // namespace

// --- Helpers ---

Engine::Graphics::CGraphics* CInventoryPanel::DrawGraphics() const
{
    // Null when the panel has no game. The drawing methods take that as nothing to draw on and
    // return early, so a non-null result also proves that m_pPartGame is set.
    return m_pPartGame != nullptr ? QuestObjectHostOf(*m_pPartGame).GetGraphicsDriver() : nullptr;
}

// A panel without its sprite file is an error and throws, unlike missing graphics, which just skip
// the drawing. Callers dereference the result at once, so each name passed in must exist in the
// file.
CSpriteInstance* CInventoryPanel::PanelSprite(const char* pName) const
{
    Engine::Graphics::CSprFile* pFile = m_pGameSprites.Get();
    if (pFile == nullptr)
        throw Engine::CException("CInventoryPanel::Draw(...) : FAILED : The panel has no sprites");
    return pFile->GetAnimSpriteTexture(pName);
}

// The font is held through a counted reference and serves the part counts of DrawFractionalCount;
// the coin counter is measured with m_pHOWhiteFont instead.
void CInventoryPanel::SetNumbersFont(Engine::Graphics::CFont* pFont)
{
    m_pNumbersFont = Engine::CRefPtr<Engine::Graphics::CFont>(pFont);
}

// A null emitter is ignored, so callers pass the pointer from their effect records without a test.
// The view must already have been set through SetParticleView.
void CInventoryPanel::RenderEmitter(const Engine::CGlimEmitterInstance* pEmitter) const
{
    if (pEmitter == nullptr || m_pPartGame == nullptr)
        return;
    QuestObjectHostOf(*m_pPartGame).RenderObjectEmitter(pEmitter);
}

// The view is set on the host, apart from the graphics transform, so moving one does not move the
// other. Code that changes it for one emitter has to set it back for those that follow.
void CInventoryPanel::SetParticleView(const CMatrix23& view) const
{
    if (m_pPartGame == nullptr)
        return;
    QuestObjectHostOf(*m_pPartGame).SetEffectsView(Engine::ViewTransformRecord(view));
}

// Frame 1 is taken for a part or for a sprite of 3 or 4 frames, otherwise frame 0, limited to the
// last frame. A part with 2 frames gives 1, a part with a single frame falls back to 0, and a
// plain object with 2 frames gives 0. A count of zero yields -1, which DrawObjectSprite clamps.
int32_t CInventoryPanel::GetDraggedItemFrame(int32_t nFrameCount, bool bPart)
{
    const int32_t nIndex = (bPart || nFrameCount == 3 || nFrameCount == 4) ? 1 : 0;
    return nIndex >= nFrameCount ? nFrameCount - 1 : nIndex;
}

// An object that has a counter owner is treated as a part, which selects frame 1 where the sprite
// has one.
int32_t CInventoryPanel::InventoryPictureFrame(const CQuestObject& object, int32_t nFrameCount)
{
    return GetDraggedItemFrame(nFrameCount, object.GetCounterOwner() != nullptr);
}

// The shadow is frame 2 in sprites of 3 or 4 frames and the last frame in others: 2 frames give 1,
// 5 give 4, and 1 gives 0, the same frame as the picture.
int32_t CInventoryPanel::InventoryShadowFrame(int32_t nFrameCount)
{
    const int32_t nFrame = nFrameCount == 3 || nFrameCount == 4 ? 2 : nFrameCount - 1;
    // The upper bound is kept at zero or more because std::clamp needs ordered bounds; a sprite
    // without frames therefore gives 0.
    return std::clamp(nFrame, 0, std::max(0, nFrameCount - 1));
}

// --- The coin counter's extent ---

CVector2 CInventoryPanel::MeasureCoinCounter()
{
    // Missing graphics are tolerated elsewhere, but the text comes from the application's locale,
    // so without a game there is nothing to measure and the call throws.
    Engine::CGameApplication* pApp =
        m_pPartGame != nullptr ? QuestObjectHostOf(*m_pPartGame).GetApplication() : nullptr;
    if (pApp == nullptr)
        throw Engine::CException("CInventoryPanel::MeasureCoinCounter(...) : FAILED : The panel has no game");
    // The counter's widest text, measured every frame: formatted again only when the locale's format changes.
    thread_local Engine::CString formatSeen;
    // Only the formatted text is cached. The measuring below runs on every call, so a changed font
    // takes effect at once.
    thread_local Engine::CString textSeen;
    thread_local bool bFormatted = false;
    const Engine::CString& format = pApp->GetLocaleManager().FindString("COIN_COUNTER");
    // The flag forces the first formatting even if the locale's string happens to equal the
    // initial value of formatSeen.
    if (!bFormatted || !format.Equals(formatSeen)) {
        // Both numbers are filled with 99, so the extent allows for two digits each; larger counts
        // can come out wider than the measured text.
        textSeen = Engine::FormatChecked(format.CStr(), {99, 99});
        formatSeen = format;
        bFormatted = true;
    }
    const Engine::CString text = textSeen;
    Engine::Graphics::CTextRenderer renderer(DrawGraphics());
    renderer.SetFont(m_pHOWhiteFont);
    return Engine::Graphics::MeasureText(renderer, text, 1024.0f, 0);
}

// --- Frames ---

void CInventoryPanel::DrawTop(bool bSkipFrame, bool bWithCentre, const CVector2& offset)
{
    Engine::Graphics::CGraphics* pGraphics = DrawGraphics();
    if (pGraphics == nullptr)
        return;
    CDrawContext context(pGraphics);
    const uint32_t nWhite = Engine::CColor::WhiteWithAlpha(1.0f);
    if (!bSkipFrame) {
        CSpriteInstance& middle = *PanelSprite("inv-top-2");
        CSpriteInstance& left = *PanelSprite("inv-top-1");
        CSpriteInstance& right = *PanelSprite("inv-top-3");
        // At least one pixel, because the stretch below divides by this width.
        const float fMiddleWidth = std::max(1.0f, FrameWidthOf(middle));
        // The middle is stretched across the cell area: 800 pixels of cells over a 40 pixel
        // picture give a scale of 20. Subtracting each piece's own height from a common bottom
        // line, 3 pixels below the rectangle, lines up pieces of different heights.
        Engine::Graphics::DrawSpriteScaled(context, middle, offset.x + static_cast<float>(m_CellRect.left),
                                           offset.y + static_cast<float>(m_CellRect.bottom + 3) - FrameHeightOf(middle),
                                           static_cast<float>(m_CellRect.right - m_CellRect.left) / fMiddleWidth, 1.0f,
                                           nWhite, kPanelDrawFlags);
        // The end pieces come after the middle and so cover its edges. They reach m_nDecorWidth
        // pixels beyond the panel on either side.
        Engine::Graphics::DrawSprite(context, left, offset.x + static_cast<float>(m_PanelRect.left - m_nDecorWidth),
                                     offset.y + static_cast<float>(m_PanelRect.bottom + 3) - FrameHeightOf(left),
                                     nWhite, kPanelDrawFlags);
        Engine::Graphics::DrawSprite(
            context, right, offset.x + static_cast<float>(m_nDecorWidth + m_PanelRect.right) - FrameWidthOf(right),
            offset.y + static_cast<float>(m_PanelRect.bottom + 3) - FrameHeightOf(right), nWhite, kPanelDrawFlags);
    }
    if (bWithCentre) {
        CSpriteInstance& centre = *PanelSprite("inv-top-center");
        int32_t nScreenWidth = 0;
        int32_t nScreenHeight = 0;
        if (m_pPartGame != nullptr)
            QuestObjectHostOf(*m_pPartGame).GetDisplaySize(nScreenWidth, nScreenHeight);
        const int32_t nWidth = Engine::Graphics::SpriteFrameWidth(-1, centre);
        const int32_t nHeight = Engine::Graphics::SpriteFrameHeight(-1, centre);
        const int32_t x = nScreenWidth / 2 - nWidth / 2;
        Engine::Graphics::DrawSprite(context, centre, offset.x + static_cast<float>(x), offset.y, nWhite,
                                     kPanelDrawFlags);
        // A negative phase means that no glint is running.
        if (m_fCoinPhase >= 0.0f) {
            CSpriteInstance& glint = *PanelSprite("coin_reflex");
            const int32_t nFrames = Engine::Graphics::SpriteFrameCount(glint);
            // The phase picks the frame: with 10 frames, 0.35 gives 3, while 1.0 would give 10 and
            // is held at 9, the last.
            const int32_t nFrame =
                std::clamp(static_cast<int32_t>(static_cast<float>(nFrames) * m_fCoinPhase), 0, nFrames - 1);
            const CFrameShown shown(glint, nFrame);
            Engine::Graphics::DrawSprite(context, glint, offset.x + static_cast<float>(x), offset.y, nWhite,
                                         kPanelDrawFlags);
            // Flushed inside the scope of the guard, before the glint gets its own frame back.
            context.Flush();
        }
        // The rectangle is recorded without the offset, at the top of the screen, and only when
        // the centre is drawn. DrawItems asks for no centre, so its frame leaves the last recorded
        // value alone.
        m_TopCenterRect = {x, 0, x + nWidth, nHeight};
    }
    context.Flush();
}

void CInventoryPanel::DrawBar(const char* pLeft, const char* pMiddle, const char* pRight)
{
    Engine::Graphics::CGraphics* pGraphics = DrawGraphics();
    if (pGraphics == nullptr)
        return;
    CSpriteInstance& left = *PanelSprite(pLeft);
    CSpriteInstance& middle = *PanelSprite(pMiddle);
    CSpriteInstance& right = *PanelSprite(pRight);
    const float fBottom = static_cast<float>(m_CellRect.bottom + 5);
    const float fMiddleWidth = std::max(1.0f, FrameWidthOf(middle));
    const uint32_t nWhite = Engine::CColor::WhiteWithAlpha(1.0f);
    CDrawContext context(pGraphics);
    // The middle starts 200 pixels inside the cells at each end and the end pieces start 45 pixels
    // outside. For cells from 100 to 1100 the middle spans 300 to 900 and the ends begin at 55 and
    // finish at 1145, so an end piece narrower than 245 pixels would leave a gap.
    Engine::Graphics::DrawSpriteScaled(
        context, middle, static_cast<float>(m_CellRect.left + 200), fBottom - FrameHeightOf(middle),
        static_cast<float>(m_CellRect.right - m_CellRect.left - 400) / fMiddleWidth, 1.0f, nWhite, kPanelDrawFlags);
    Engine::Graphics::DrawSprite(context, left, static_cast<float>(m_CellRect.left - 45), fBottom - FrameHeightOf(left),
                                 nWhite, kPanelDrawFlags);
    Engine::Graphics::DrawSprite(context, right, static_cast<float>(m_CellRect.right + 45) - FrameWidthOf(right),
                                 fBottom - FrameHeightOf(right), nWhite, kPanelDrawFlags);
    context.Flush();
}

void CInventoryPanel::DrawPhoneBackground(const char* pName, float x, float y)
{
    Engine::Graphics::CGraphics* pGraphics = DrawGraphics();
    if (pGraphics == nullptr)
        return;
    CSpriteInstance& background = *PanelSprite(pName);
    const float fHeight = FrameHeightOf(background);
    const float fRectHeight = static_cast<float>(m_PanelRect.bottom - m_PanelRect.top);
    // A picture taller than the panel grows upward and keeps the panel's bottom: for a panel from
    // 600 to 700, a height of 130 starts at 570. A shorter picture is not pushed down but starts
    // at the panel's top, 600.
    const float fTop = static_cast<float>(m_PanelRect.top) - std::max(0.0f, fHeight - fRectHeight);
    CDrawContext context(pGraphics);
    Engine::Graphics::DrawSprite(context, background, static_cast<float>(m_PanelRect.left) + x, fTop + y,
                                 Engine::CColor::WhiteWithAlpha(1.0f), kPanelDrawFlags);
    context.Flush();
}

void CInventoryPanel::DrawSmallTop()
{
    DrawPhoneBackground("iphone-complete-inventory", 0.0f, 0.0f);
    const int32_t x = (m_PanelRect.left + m_PanelRect.right) / 2;
    const int32_t y = (m_PanelRect.top + m_PanelRect.bottom) / 2 - (m_CellRect.bottom - m_CellRect.top) / 2;
    // The phone form has no centre piece, so a single pixel stands in for its rectangle: the
    // panel's middle, raised by half the height of the cell area. A panel of 0 to 1000 by 600 to
    // 700 with cells 80 high gives the point 500, 610.
    m_TopCenterRect = {x, y, x + 1, y + 1};
}

// Unlike DrawSmallTop, this leaves m_TopCenterRect unchanged.
void CInventoryPanel::DrawSmallHoFrame(float x, float y) { DrawPhoneBackground("iphone-ho-inventory", x, y); }

// Must run after the cells, as DrawItems does, so that pictures sliding past either end of the row
// disappear under the covers.
void CInventoryPanel::DrawSmallCovers()
{
    Engine::Graphics::CGraphics* pGraphics = DrawGraphics();
    if (pGraphics == nullptr)
        return;
    CSpriteInstance& left = *PanelSprite("iphone-inventory-cover-left");
    CSpriteInstance& right = *PanelSprite("iphone-inventory-cover-right");
    const float fBottom = static_cast<float>(m_PanelRect.bottom);
    CDrawContext context(pGraphics);
    Engine::Graphics::DrawSprite(context, left, static_cast<float>(m_PanelRect.left), fBottom - FrameHeightOf(left),
                                 Engine::CColor::WhiteWithAlpha(1.0f), kPanelDrawFlags);
    Engine::Graphics::DrawSprite(context, right, static_cast<float>(m_PanelRect.right) - FrameWidthOf(right),
                                 fBottom - FrameHeightOf(right), Engine::CColor::WhiteWithAlpha(1.0f), kPanelDrawFlags);
    context.Flush();
}

// The 3 pixels and m_nDecorWidth repeat the placement of the end pieces in DrawTop. Change both
// together, or the covers will no longer sit on the pieces beneath them.
void CInventoryPanel::DrawDesktopCovers()
{
    Engine::Graphics::CGraphics* pGraphics = DrawGraphics();
    if (pGraphics == nullptr)
        return;
    CSpriteInstance& leftCover = *PanelSprite("inv-top-1-cover");
    CSpriteInstance& rightCover = *PanelSprite("inv-top-3-cover");
    // Each cover's top meets the top of the end piece it covers.
    const float fLeftTop = static_cast<float>(m_PanelRect.bottom + 3) - FrameHeightOf(*PanelSprite("inv-top-1"));
    const float fRightTop = static_cast<float>(m_PanelRect.bottom + 3) - FrameHeightOf(*PanelSprite("inv-top-3"));
    CDrawContext context(pGraphics);
    Engine::Graphics::DrawSprite(context, leftCover, static_cast<float>(m_PanelRect.left - m_nDecorWidth), fLeftTop,
                                 Engine::CColor::WhiteWithAlpha(1.0f), kPanelDrawFlags);
    Engine::Graphics::DrawSprite(context, rightCover,
                                 static_cast<float>(m_nDecorWidth + m_PanelRect.right) - FrameWidthOf(rightCover),
                                 fRightTop, Engine::CColor::WhiteWithAlpha(1.0f), kPanelDrawFlags);
    context.Flush();
}

// --- The passes ---

void CInventoryPanel::DrawItemsDesktop(float dx, float dy) { DrawItems(false, dx, dy); }

void CInventoryPanel::DrawItemsPhone(float dx, float dy) { DrawItems(true, dx, dy); }

// One pass for both layouts, painted from back to front: frame, effects, cells, covers. The
// transform, the particle view and m_nFirstVisible are changed on the way and must be put back at
// the end, so the tests that can leave early stand before the first change.
void CInventoryPanel::DrawItems(bool bPhone, float dx, float dy)
{
    Engine::Graphics::CGraphics* pGraphics = DrawGraphics();
    if (pGraphics == nullptr || m_pPartGame == nullptr)
        return;
    Engine::CGameApplication* pApp = QuestObjectHostOf(*m_pPartGame).GetApplication();
    const bool bTouch = pApp != nullptr && pApp->IsTouchInputEnabled();
    const CGameSettings& settings = Settings();

    // 1. The view moves with the strip; the frame.
    const CMatrix23 saved = pGraphics->GetTransform();
    // The shift is combined with the caller's transform instead of replacing it, so a view already
    // set by the caller still applies.
    pGraphics->SetTransform(CMatrix23::Multiply(saved, TranslationOf(dx, dy)));
    if (bPhone)
        DrawSmallTop();
    else
        DrawTop(false, false, {0.0f, 0.0f});

    // 2. The row's effects: landed tails in screen space, the cells' effects in the panel's.
    SetParticleView(CMatrix23::Identity());
    // Drawn after the frame and before the cells, so these effects lie over the strip but under
    // the pictures.
    DrawFlightEffects(false);
    SetParticleView(pGraphics->GetTransform());
    // Effects marked as belonging to the list are passed over here.
    for (const SEffect& effect : m_cellEffects)
        if (!effect.bInList)
            RenderEmitter(effect.pEmitter.Get());

    // 3. The clip: the panel less 50 pixels at each end.
    const float fClipLeft = static_cast<float>(m_PanelRect.left + 50);
    const float fClipRight = static_cast<float>(m_PanelRect.right - 50);
    CDrawContext context(pGraphics);
    context.m_bClip = true;
    context.m_fClipX = fClipLeft;
    // The clip is left wide open vertically, so only the row's ends are cut: a panel from 600 to
    // 700 is clipped from -400 to 1700. Pictures raised above the strip stay whole.
    context.m_fClipY = static_cast<float>(m_PanelRect.top) - 1000.0f;
    context.m_fClipWidth = fClipRight - fClipLeft;
    context.m_fClipHeight = static_cast<float>(m_PanelRect.bottom - m_PanelRect.top) + 2000.0f;

    // 4. The cells shown, one more on each side and two on the side a glide comes from.
    int32_t nFirst = m_nFirstVisible - 1;
    int32_t nEnd = m_nFirstVisible + m_nVisibleCount + 1;
    if (m_pScrollTween) {
        if (m_pScrollTween->m_fFrom > m_pScrollTween->m_fTo)
            nFirst = m_nFirstVisible - 2;
        else
            nEnd = m_nFirstVisible + m_nVisibleCount + 2;
    }

    // 5. A touch drag scroll on the phone moves the row with the finger for this pass.
    const int32_t nSavedFirst = m_nFirstVisible;
    float fDragOffset = 0.0f;
    if (bPhone && m_bDragScrolling && pApp != nullptr && pApp->GetInput() != nullptr && m_nCellWidth > 0) {
        const Engine::CMouseState& mouse = pApp->GetInput()->GetMouse();
        // Positive when the finger has moved left of where the drag began, that is, when later
        // cells should come into view.
        const int32_t c =
            m_nDragStartX - ScreenToPanel({static_cast<float>(mouse.m_x), static_cast<float>(mouse.m_y)}).x;
        // Whole cells go into the first index and the rest into a pixel offset. With cells 100
        // wide, a move of 130 to the left advances one cell and shifts by -30; the same move to
        // the right goes back one cell and shifts by 30, since division and remainder both round
        // toward zero.
        fDragOffset = -static_cast<float>(c % m_nCellWidth);
        m_nFirstVisible = std::clamp(m_nFirstVisible + c / m_nCellWidth, 0, GetMaxFirstVisible());
        // At either end of the row, an offset that would pull the cells past the end is dropped,
        // so the row stops there.
        if ((m_nFirstVisible == 0 && fDragOffset > 0.0f) ||
            (m_nFirstVisible == GetMaxFirstVisible() && fDragOffset < 0.0f))
            fDragOffset = 0.0f;
    }

    // 6. The selection's look follows the finger only under touch input.
    const bool bSelectedTouch = bTouch && m_pSelected != nullptr;
    // With a mouse both flags stay false, whatever the members hold. A selected item then takes
    // the branch that leaves only its shadow in the cell.
    const bool bTapped = bSelectedTouch && m_bTapped;
    const bool bDragged = bSelectedTouch && m_bDragStarted;
    const CVector2 shadowDelta{settings.GetFloat("shadow_pos_delta_x"), settings.GetFloat("shadow_pos_delta_y")};

    // The start can be negative when the row stands at its first cell, so it is raised to 0 before
    // it is used as an index.
    for (int32_t i = std::max(0, nFirst); i < nEnd && i < static_cast<int32_t>(m_items.size()); ++i) {
        SItem& item = m_items[static_cast<size_t>(i)];
        if (item.m_pObject == nullptr)
            continue;
        CQuestObject& object = *item.m_pObject;
        // 7. The cell's point and the picture's, raised by the zoom pulse.
        const CVector2 p = bPhone ? GetCellCenterDragged(i, fDragOffset) : GetCellCenter(i);
        // The attached effect follows the resting point p, not the raised one. This comes before
        // the combine slot test, so the effect is moved even for an object whose picture is
        // skipped.
        if (object.GetAttachedEffect() && !object.GetAttachedEffect()->m_bFinished) {
            object.GetAttachedEffect()->m_fX = p.x;
            object.GetAttachedEffect()->m_fY = p.y;
        }
        // The eased pulse moves the picture up and left by the same amount: at half zoom with a
        // maximum of 8 the shift is 4 pixels. The shadow point is taken from the raised point and
        // moves along; under touch there is no pulse.
        const float z = bTouch ? 0.0f : Engine::EaseInOutQuad(item.m_fZoom) * m_fZoomAmountMax;
        const CVector2 q{p.x - z, p.y - z};

        // 8. The item.
        if (object.IsInCombineSlot())
            continue;
        CSpriteInstance* pSprite = object.GetPictureInstance();
        // An object still appearing is drawn with its own flight position, scale and alpha, not at
        // the cell's point.
        if (object.IsAppearingInSlot()) {
            if (pSprite != nullptr)
                DrawObjectSprite(*pSprite, object, context);
        } else if (pSprite != nullptr) {
            const int32_t nFrames = Engine::Graphics::SpriteFrameCount(*pSprite);
            const int32_t nMain = InventoryPictureFrame(object, nFrames);
            const int32_t nShadow = InventoryShadowFrame(nFrames);
            const CVector2 shadowPoint{q.x + shadowDelta.x, q.y + shadowDelta.y};
            const bool bSelected = &object == m_pSelected;
            if (bSelected && bTouch && !bDragged) {
                // The marker is shown for any selection in the desktop layout, but on the phone
                // only after a tap. A tap also enlarges the picture to 1.25.
                if (!bPhone || bTapped) {
                    if (QuestObjectHostOf(*m_pPartGame).GetCommonSpriteFile()) {
                        CSpriteInstance& marker = *QuestObjectHostOf(*m_pPartGame)
                                                       .GetCommonSpriteFile()
                                                       ->GetAnimSpriteTexture("inventory_selection");
                        Engine::Graphics::DrawSpriteCentered(context, marker, p, Engine::CColor::WhiteWithAlpha(1.0f),
                                                             kPanelDrawFlags);
                    }
                }
                DrawItemSprite(true, nShadow, nMain, *pSprite, bTapped ? 1.25f : 1.0f, item.m_fShadowAlpha, shadowPoint,
                               q);
            } else if (bSelected && !(bDragged && bTapped)) {
                // The picture follows the pointer; the cell keeps its fading shadow.
                DrawItemSprite(false, nShadow, nMain, *pSprite, 1.0f, item.m_fShadowAlpha, shadowPoint, q);
            } else if (!object.IsFlying() && !(!object.GetParts().empty() && object.GetPartsCounter() == 0) &&
                       q.x >= fClipLeft && q.x <= fClipRight) {
                // Objects in flight are left to DrawFlyingItems, and an assembly with no parts
                // counted yet shows nothing. DrawItemSprite draws through a context of its own and
                // sets no clip on it, so the test on the centre does the cutting: for a panel from
                // 100 to 1100 only centres from 150 to 1050 are drawn.
                DrawItemSprite(true, nShadow, nMain, *pSprite, 1.0f, bTapped ? 1.0f : item.m_fShadowAlpha, shadowPoint,
                               q);
            }
        }
        // What the shared context holds goes out first, so that the count lies on top. The count
        // uses the resting point and does not move with the zoom pulse.
        context.Flush();
        DrawFractionalCount(p, object);
    }
    context.Flush();
    // The dragged index was for this pass only. The next frame measures the drag from its start
    // again, so keeping the index would add the same movement once more every frame.
    m_nFirstVisible = nSavedFirst;

    // 9. The covers over the row's ends.
    if (bPhone)
        DrawSmallCovers();
    else
        DrawDesktopCovers();
    pGraphics->SetTransform(saved);
    SetParticleView(saved);
}

// Shadow and picture are two frames of one sprite, drawn one after the other at the same scale.
// The picture is always opaque; the alpha passed in applies to the shadow alone.
void CInventoryPanel::DrawItemSprite(bool bDrawMain, int32_t nShadowFrame, int32_t nMainFrame, CSpriteInstance& sprite,
                                     float fScale, float fShadowAlpha, const CVector2& shadowPoint,
                                     const CVector2& mainPoint)
{
    Engine::Graphics::CGraphics* pGraphics = DrawGraphics();
    if (pGraphics == nullptr)
        return;
    Engine::CGameApplication* pApp = QuestObjectHostOf(*m_pPartGame).GetApplication();
    const bool bTouch = pApp != nullptr && pApp->IsTouchInputEnabled();
    // The caller's factor multiplies the held item scale: 0.8 with a tapped 1.25 gives 1.0.
    const float s = QuestObjectHostOf(*m_pPartGame).GetHeldItemScale() * fScale;
    CDrawContext context(pGraphics);
    // Touch input has no shadows, whatever alpha the item carries.
    if (!bTouch && fShadowAlpha != 0.0f) {
        const CFrameShown shown(sprite, nShadowFrame);
        Engine::Graphics::DrawSpriteScaledCentered(context, sprite, shadowPoint, s, s,
                                                   Engine::CColor::WhiteWithAlpha(fShadowAlpha), kPanelDrawFlags);
        context.Flush();
    }
    if (bDrawMain) {
        const CFrameShown shown(sprite, nMainFrame);
        Engine::Graphics::DrawSpriteScaledCentered(context, sprite, mainPoint, s, s,
                                                   Engine::CColor::WhiteWithAlpha(1.0f), kPanelDrawFlags);
        context.Flush();
    }
}

void CInventoryPanel::DrawFractionalCount(const CVector2& position, const CQuestObject& object)
{
    if (object.GetParts().empty())
        return;
    // Once assembled, an object shows its count only while the counter's alpha is above zero,
    // unless it is set to show it always.
    if (object.IsAssembled() && !object.AlwaysShowsCounter() && object.GetCounterAlpha() <= 0.0f)
        return;
    if (object.GetPartsCounter() <= 0)
        return;
    Engine::Graphics::CGraphics* pGraphics = DrawGraphics();
    if (pGraphics == nullptr)
        return;
    const CGameSettings& settings = Settings();
    const Engine::CString text =
        Engine::CString::Format("%i/%i", object.GetPartsCounter(), static_cast<int32_t>(object.GetParts().size()));
    const CMatrix23 saved = pGraphics->GetTransform();
    // The point is carried through the current view by hand because that view is then replaced.
    // The text follows the strip's movement but keeps its own size, even under a scaled view. A
    // cell 80 high puts it 20 pixels below the centre, plus the configured offsets.
    const CVector2 point =
        saved.TransformPoint({position.x + settings.GetFloat("inventory_fractional_numbers_offset_x"),
                              position.y + static_cast<float>(m_nCellHeight) * 0.25f +
                                  settings.GetFloat("inventory_fractional_numbers_offset_y")});
    // Half a sine wave over the flash: 0 and 1 give the normal size and 0.5 gives the peak of
    // 1.25.
    const float s =
        object.GetCounterFlash() != 0.0f ? 1.0f + 0.25f * std::sin(3.14159265f * object.GetCounterFlash()) : 1.0f;
    CMatrix23 place = TranslationOf(point.x, point.y);
    // The transform's origin is the text's point, so the flash grows the text around that point
    // instead of pushing it aside.
    place.a = s;
    place.d = s;
    pGraphics->SetTransform(place);
    {
        Engine::Graphics::CTextRenderer renderer(pGraphics);
        renderer.SetFont(m_pNumbersFont);
        renderer.m_nColor = Engine::CColor::WhiteWithAlpha(object.GetCounterAlpha());
        Engine::Graphics::DrawTextSpan(renderer, -256.0f, -256.0f, 256.0f, 256.0f, text,
                                       Engine::Graphics::CTextRenderer::kAlignCentre | 0x20, 0);
    }
    pGraphics->SetTransform(saved);
}

// --- Pictures flying in ---

void CInventoryPanel::DrawFlyingItems(CDrawContext& context)
{
    // Items that already have a cell and are still flying. The selected one is skipped, and one
    // appearing in its slot is drawn by DrawItems, so it is not drawn twice. No frame is passed,
    // which leaves the choice to DrawObjectSprite.
    for (const SItem& item : m_items) {
        CQuestObject* pObject = item.m_pObject;
        if (pObject == nullptr || pObject == m_pSelected || !pObject->IsFlying() || pObject->IsAppearingInSlot())
            continue;
        if (CSpriteInstance* pSprite = PlaceSpriteOf(pObject->GetPlaceObject()))
            DrawObjectSprite(*pSprite, *pObject, context);
    }
    // The objects on their way, kept apart from the cells. Entries are used without a null test,
    // so the list must hold only live objects.
    for (CQuestObject* pPart : m_inFlight) {
        if (!pPart->IsFlying() || pPart->IsArrivalPending() || pPart->IsAppearingInSlot())
            continue;
        // A coin flies as its pickup picture if it has one; otherwise the object's own place
        // sprite is used.
        CSpriteInstance* pSprite =
            PlaceSpriteOf(pPart->IsCoin() && pPart->GetPickupPicture() != nullptr ? pPart->GetPickupPicture()
                                                                                  : pPart->GetPlaceObject());
        if (pSprite == nullptr)
            continue;
        const int32_t nFrames = Engine::Graphics::SpriteFrameCount(*pSprite);
        // Classic hidden objects show frame 1 when there are at least two frames, others the usual
        // inventory frame. Passing the frame explicitly also bypasses the collectible frame that
        // DrawObjectSprite would choose for a coin.
        const int32_t nFrame =
            pPart->IsClassicHiddenObject() ? (nFrames >= 2 ? 1 : 0) : InventoryPictureFrame(*pPart, nFrames);
        DrawObjectSprite(*pSprite, *pPart, context, nFrame);
    }
}

void CInventoryPanel::DrawObjectSprite(CSpriteInstance& sprite, CQuestObject& object, CDrawContext& context,
                                       int32_t nFrame)
{
    Engine::Graphics::CGraphics* pGraphics = context.m_pGraphics;
    if (pGraphics == nullptr)
        return;
    const CMatrix23 view = pGraphics->GetTransform();
    // The tail goes first, under the picture, in the current view rather than the picture's own.
    // Flushing before it keeps sprites already queued beneath the particles.
    if (object.GetTailEmitter()) {
        context.Flush();
        SetParticleView(view);
        RenderEmitter(object.GetTailEmitter().Get());
    }
    const int32_t nFrames = Engine::Graphics::SpriteFrameCount(sprite);
    int32_t nShown = nFrame >= 0 ? nFrame : InventoryPictureFrame(object, nFrames);
    // Applies only when the caller left the frame open. The number wraps around the sprite's
    // frames, so 7 with 3 frames shows frame 1; the lower limit of 1 avoids a remainder by zero.
    if (nFrame < 0 && object.IsCoin() && object.GetCollectibleFrame() >= 0)
        nShown = object.GetCollectibleFrame() % std::max(1, nFrames);
    nShown = std::clamp(nShown, 0, std::max(0, nFrames - 1));

    // The picture's flight transform: its linear part, turned and scaled by the flight, at the flight's point.
    const Engine::Geometry::CMatrix44 linear = Engine::Geometry::ComposeAffine(object.GetCurrentTransform());
    // Only the 2 by 2 part is taken over; any translation in the object's transform is dropped in
    // favour of the flight's current position.
    CMatrix23 own;
    own.a = linear.m[0][0];
    own.b = linear.m[0][1];
    own.c = linear.m[1][0];
    own.d = linear.m[1][1];
    const float fCos = std::cos(object.GetCurrentRotation());
    const float fSin = std::sin(object.GetCurrentRotation());
    CMatrix23 turn;
    // Rotation and scale in one matrix, scaling first and turning after. At angle 0 only a and d
    // remain, holding the x and y scale.
    turn.a = fCos * object.GetCurrentScale().x;
    turn.b = -fSin * object.GetCurrentScale().y;
    turn.c = fSin * object.GetCurrentScale().x;
    turn.d = fCos * object.GetCurrentScale().y;
    // The translation is outermost, so neither turn nor scale alters the point where the picture
    // appears.
    const CMatrix23 placed = CMatrix23::Multiply(
        TranslationOf(object.GetCurrentPosition().x, object.GetCurrentPosition().y), CMatrix23::Multiply(turn, own));

    const float fAlpha = std::clamp(object.GetCurrentAlpha(), 0.0f, 1.0f);
    // The emitter sits at the origin and the particle view carries the whole placement, so the
    // particles turn and scale with the picture. The view is set back afterwards for whatever is
    // rendered next.
    const auto drawEmitter = [&]() {
        if (!object.GetInventoryEmitter())
            return;
        context.Flush();
        object.GetInventoryEmitter()->m_fX = 0.0f;
        object.GetInventoryEmitter()->m_fY = 0.0f;
        SetParticleView(CMatrix23::Multiply(view, placed));
        RenderEmitter(object.GetInventoryEmitter().Get());
        SetParticleView(view);
    };
    // Exactly one of the two tests lets the emitter run: here beneath the picture, or below, once
    // the picture has been flushed, on top of it.
    if (!object.IsInventoryEmitterAbove())
        drawEmitter();
    {
        const CFrameShown shown(sprite, nShown);
        Engine::Graphics::DrawSpriteMatrix(context, sprite, placed, Engine::CColor::WhiteWithAlpha(fAlpha),
                                           kPanelDrawFlags);
        context.Flush();
    }
    if (object.IsInventoryEmitterAbove())
        drawEmitter();
}

// --- Effects and overlays ---

void CInventoryPanel::DrawFlightEffects(bool bToList)
{
    // Sets no view of its own, so the caller must choose one first. DrawItems draws the effects
    // outside the list this way, with an identity view.
    for (const SEffect& effect : m_FlightEffects)
        if (effect.bInList == bToList)
            RenderEmitter(effect.pEmitter.Get());
}

void CInventoryPanel::DrawHOCounterOverlays(CQuestLocationController* pLocation)
{
    Engine::Graphics::CGraphics* pGraphics = DrawGraphics();
    if (pLocation == nullptr || pGraphics == nullptr)
        return;
    CDrawContext context(pGraphics);
    for (const std::vector<CQuestObject*>& group : pLocation->GetHOGroups()) {
        // The first object speaks for its whole group: its flag, picture, position and alpha
        // decide the overlay, and the other members are not looked at.
        if (group.empty() || group.front() == nullptr || !group.front()->IsHOCounterShown())
            continue;
        const CQuestObject& head = *group.front();
        // A head placed by an object of another kind has no picture to lay over its entry.
        CSpriteInstance* pSprite = PlaceSpriteOf(head.GetPlaceObject());
        if (pSprite == nullptr)
            continue;
        // The overlay uses the sprite's last frame: 4 frames give index 3, and a sprite without
        // frames gives 0.
        const CFrameShown shown(*pSprite, std::max(0, Engine::Graphics::SpriteFrameCount(*pSprite) - 1));
        // List scale and counter alpha both act on opacity, so 0.5 and 0.8 give 0.4; the picture's
        // size does not change.
        Engine::Graphics::DrawSpriteCentered(
            context, *pSprite, head.GetHOListPosition(),
            Engine::CColor::WhiteWithAlpha(head.GetHOListScale() * head.GetHOCounterAlpha()), kPanelDrawFlags);
        context.Flush();
    }
}
