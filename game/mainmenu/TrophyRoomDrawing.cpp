// The trophy room's drawing: its scene fitted to the screen, the trophies as owned or not, the achievement trophies'
// outlines, the hovered trophies' cost balloons and the coin counter.

#include "game/mainmenu/TrophyRoom.h"

#include "engine/app/GameApplication.h"
#include "engine/app/QuestProfile.h"
#include "engine/core/LocaleManager.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/TextRenderer.h"
#include "engine/values/GameSettings.h"
#include "game/dialogs/screens/ScreenFiles.h"
#include "game/dialogs/screens/ScreenView.h"
#include "game/quest/QuestObject.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>
#include <cmath>

using Engine::Geometry::CIntRect;
using Engine::Geometry::CMatrix23;
using Engine::Geometry::CVector2;

namespace {

// Paints the trophy room back to front: the "bg" layer, the trophies and the "glim" layer go
// through a transform fitted to the workspace, and the cost balloons go on top in plain screen
// coordinates. Render saves the graphics transform first and puts it back last. Opacity travels
// through the graphics object's global alpha, so each step that changes it has to leave a sensible
// value for the next one. The coin counter is a separate entry point that swaps the transform for
// itself.
constexpr float kBalloonHoverThreshold = 0.001f;
// Shared by the measuring of both balloon lines and by the drawing of the coin counter, so a
// change here reaches both.
constexpr int32_t kMeasureFlags = 0x60;
constexpr float kMeasureWidth = 400.0f;

// The transform that fits the layer "bg"'s "workspace" to the screen.
CMatrix23 FitWorkspace(Engine::CGameApplication& app, PlaceSDK::CPlaceFile& place)
{
    const PlaceSDK::CPlaceLayer& layer = *place.GetLayer("bg")->GetLayer();
    const Engine::Geometry::CRect r = PlaceSDK::ObjectScreenRect(place.GetObject(layer, "workspace")->GetObject().GetTransform());
    // The fit takes left, top, width and height, not two corners: a workspace from x 100 to 1124
    // is passed as 100 and 1024.
    return ViewMatrixOf(app.ComputeRegionFitTransform({r.left, r.top, r.right - r.left, r.bottom - r.top}));
}

// DrawTrophy asks this for the children after the first, so objects of other kinds can sit in a
// trophy's group without being rendered.
bool IsDrawnKind(const PlaceSDK::CPlaceObject& object)
{
    switch (object.GetTypeId()) {
    case PlaceSDK::CPlaceObject::TYPE_SPRITE:
    case PlaceSDK::CPlaceObject::TYPE_SPLINE:
    case PlaceSDK::CPlaceObject::TYPE_EMITTER:
    case PlaceSDK::CPlaceObject::TYPE_MESH:
        return true;
    default:
        return false;
    }
}

// Renders one object on its own, outside its layer's pass. An object without an instance or a
// place file is skipped silently. The context is flushed before returning, so nothing waits in it
// when a caller such as DrawOutline changes the global alpha.
void DrawObject(PlaceSDK::CPlaceObject& object, Engine::Graphics::CGraphics* pGraphics)
{
    PlaceSDK::CPlaceObjectInstance* pInstance = object.GetInstance();
    PlaceSDK::CPlaceFile* pFile = pInstance != nullptr ? pInstance->GetPlaceFile() : nullptr;
    if (pFile == nullptr)
        return;
    Engine::Graphics::CDrawContext context(pGraphics);
    pFile->RenderObject(*pInstance, context, 0.0f, 0.0f, 1.0f);
    context.Flush();
}

}  // namespace

void CTrophyRoom::Render(float fAlpha, const CMatrix23& view)
{
    Engine::Graphics::CGraphics* pGraphics = ScreenGraphics(m_pApp);
    Engine::CGameApplication* pApp = GetGameApp();
    if (pGraphics == nullptr || pApp == nullptr || !m_pPlace)
        return;
    PlaceSDK::CPlaceFile& place = *m_pPlace;
    Engine::CGlimParticleSystem* pParticles = place.GetParticleSystem();
    // Taken before the first view change, because the passes below replace the transform twice.
    const CMatrix23 saved = pGraphics->GetTransform();
    ApplyViewTransform(m_pApp, FitWorkspace(*pApp, place), pParticles);
    place.RenderLayer(*place.GetLayer("bg")->GetLayer(), 0.0f, 0.0f, fAlpha);
    // DrawObject renders at a fixed opacity of 1, so the room's fade reaches the trophies only
    // through the global alpha; the layers get it as an argument.
    pGraphics->SetGlobalAlpha(std::clamp(fAlpha, 0.0f, 1.0f));
    // A trophy that reveals itself above the others is drawn last.
    for (bool bAbove : {false, true})
        for (int32_t i = 0; i < GetTrophyCount(); ++i)
            if ((GetTrophy(i).IsRevealing() && GetTrophy(i).IsAboveWhileRevealing()) == bAbove)
                DrawTrophy(GetTrophy(i));
    place.RenderLayer(*place.GetLayer("glim")->GetLayer(), 0.0f, 0.0f, fAlpha);
    // DrawCostBalloon maps its anchor through the view itself, so the transform has to be identity
    // here or the balloon would be mapped twice.
    ApplyViewTransform(m_pApp, CMatrix23::Identity(), pParticles);
    // Hover is also the balloon's opacity, so below the threshold the text is not even measured.
    for (int32_t i = 0; i < GetTrophyCount(); ++i)
        if (GetTrophy(i).GetHover() >= kBalloonHoverThreshold)
            DrawCostBalloon(GetTrophy(i), view);
    ApplyViewTransform(m_pApp, saved, pParticles);
}

// Relies on the order of the group's children: child 0 is the placeholder of a trophy not owned
// yet, and those from 1 on make up the trophy itself. The two are never drawn together.
void CTrophyRoom::DrawTrophy(CTrophy& trophy)
{
    Engine::Graphics::CGraphics* pGraphics = ScreenGraphics(m_pApp);
    auto* pGroup =
        Engine::DynamicCast<PlaceSDK::CPlaceGroupObject>(&PlaceSDK::CheckGroupObject(trophy.GetObject())->GetObject());
    // A trophy being revealed is drawn as an owned one, whatever its owned state says at that
    // moment.
    if (trophy.IsRevealing() || trophy.IsOwned()) {
        for (int32_t i = 1; i < pGroup->GetChildCount(); ++i)
            if (IsDrawnKind(*pGroup->GetChild(i)))
                DrawObject(*pGroup->GetChild(i), pGraphics);
    } else if (pGroup->GetChildCount() > 0) {
        PlaceSDK::CPlaceObject& placeholder = *pGroup->GetChild(0);
        if (placeholder.GetTypeId() == PlaceSDK::CPlaceObject::TYPE_SPRITE && placeholder.HasSprite())
            DrawObject(placeholder, pGraphics);
    }
    // The outline waits until the reveal is over and then follows the hover value, owned or not.
    if (!trophy.IsRevealing() && trophy.IsAchievement())
        DrawOutline(trophy, trophy.GetHover());
}

void CTrophyRoom::DrawOutline(CTrophy& trophy, float fOpacity)
{
    Engine::Graphics::CGraphics* pGraphics = ScreenGraphics(m_pApp);
    if (trophy.GetOutline() == nullptr || pGraphics == nullptr)
        return;
    // Render sets the global alpha once for the whole run of trophies. Without putting it back,
    // the trophies drawn after this one would take on its hover opacity.
    const float fKept = pGraphics->GetGlobalAlpha();
    pGraphics->SetGlobalAlpha(std::clamp(fOpacity, 0.0f, 1.0f));
    DrawObject(trophy.GetOutline()->GetObject(), pGraphics);
    pGraphics->SetGlobalAlpha(std::clamp(fKept, 0.0f, 1.0f));
}

// Works on its arguments alone. With a 240 x 120 balloon, a 1024 x 768 screen and scale 1, an
// anchor at (500, 700) lies in the lower half: the box starts as 380..620 by 580..700, and the
// bottom margin of 90 then lifts it by 22 to 558..678.
CIntRect CTrophyRoom::PlaceCostBalloon(const CVector2& anchor, int32_t nWidth, int32_t nHeight, int32_t nScreenWidth,
                                       int32_t nScreenHeight, float fViewScaleY, int32_t& nTip)
{
    float fLeft = anchor.x - static_cast<float>(nWidth / 2);
    float fTop = anchor.y;
    nTip = CBalloonFrame::TIP_TOP;
    // An anchor exactly on the middle line counts as the lower half, where the balloon stands
    // above its anchor with the tip at the bottom.
    if (anchor.y >= static_cast<float>(nScreenHeight / 2)) {
        nTip = CBalloonFrame::TIP_BOTTOM;
        fTop = anchor.y - static_cast<float>(nHeight);
    }
    CIntRect rect;
    rect.left = static_cast<int32_t>(std::lround(fLeft));
    rect.top = static_cast<int32_t>(std::lround(fTop));
    // Only the left and top are rounded; the far edges are added in whole pixels, so rounding
    // cannot change the box's size.
    rect.right = rect.left + nWidth;
    rect.bottom = rect.top + nHeight;
    const auto shift = [&rect](int32_t dx, int32_t dy) {
        rect.left += dx;
        rect.right += dx;
        rect.top += dy;
        rect.bottom += dy;
    };
    // The margin follows the view's vertical scale and is cut to whole pixels: 0.75 gives 67. It
    // guards the top and bottom only; the sides may touch the screen's edge.
    const auto nMargin = static_cast<int32_t>(fViewScaleY * 90.0f);
    // Shifts keep the size, and the later check wins. A box wider than the screen therefore ends
    // flush with the right edge and runs out on the left. The tip's side stays as chosen above.
    if (rect.top < nMargin)
        shift(0, nMargin - rect.top);
    if (rect.bottom > nScreenHeight - nMargin)
        shift(0, nScreenHeight - nMargin - rect.bottom);
    if (rect.left < 0)
        shift(-rect.left, 0);
    if (rect.right > nScreenWidth)
        shift(nScreenWidth - rect.right, 0);
    return rect;
}

void CTrophyRoom::DrawCostBalloon(CTrophy& trophy, const CMatrix23& view)
{
    Engine::CGameApplication* pApp = GetGameApp();
    Engine::Graphics::CGraphics* pGraphics = ScreenGraphics(m_pApp);
    // With touch input there is no balloon at all. The returns up to the text check come before
    // the global alpha is touched.
    if (pApp == nullptr || pGraphics == nullptr || pApp->IsTouchInputEnabled() || trophy.GetHover() == 0.0f)
        return;
    // The hint is optional in the trophy list: without one the balloon tells only the price, or nothing at all.
    const Engine::CString line1 =
        trophy.GetHint().IsEmpty() ? Engine::CString() : pApp->GetLocaleManager().FindString(trophy.GetHint().CStr());
    // Owned trophies and achievements carry no price, so their balloon has the hint alone.
    const Engine::CString line2 = trophy.IsOwned() || trophy.IsAchievement() ? Engine::CString() : FormatCost(trophy);
    if (line1.IsEmpty() && line2.IsEmpty())
        return;
    pGraphics->SetGlobalAlpha(trophy.GetHover());

    Engine::Graphics::CDrawContext context(pGraphics);
    Engine::Graphics::CTextRenderer text(context);
    text.m_fLineSpacing = pApp->GetDeviceProfile() == 2 ? -5.0f : 0.0f;
    text.SetFont(m_pDialogFont);
    CVector2 size = Engine::Graphics::MeasureText(text, line1, kMeasureWidth, kMeasureFlags);
    if (!line2.IsEmpty()) {
        text.SetFont(m_pTextFont);
        const CVector2 cost = Engine::Graphics::MeasureText(text, line2, kMeasureWidth, kMeasureFlags);
        // The lines are stacked: the wider one sets the width and the heights add up.
        size = {std::max(size.x, cost.x), size.y + cost.y};
    }
    const int32_t nMinWidth = pApp->GetGameSettings().GetInt("trophyroom_min_baloon_width");
    // Padding comes before the minimum: text 130 wide gives 200, which a configured minimum of 240
    // raises to 240. The height has no such minimum.
    const int32_t nWidth = std::max(static_cast<int32_t>(size.x + 70.0f), nMinWidth);
    const auto nHeight = static_cast<int32_t>(size.y + 50.0f);

    const PlaceSDK::CPlaceObject& object = trophy.GetObject()->GetObject();
    CVector2 anchor;
    // A named first setting of that kind marks the point the balloon belongs to; without one it
    // falls back to the centre of the object's rectangle.
    if (!PlaceSDK::GetNthSettingNameOfKind4(object.GetCustomProperties(), 0).IsEmpty()) {
        anchor = PlaceObjectPointToWorld(object, 0);
    } else {
        const CIntRect r = PlaceSDK::PlaceObjectScreenRect(object);
        anchor = {static_cast<float>(r.left + (r.right - r.left) / 2), static_cast<float>(r.top + (r.bottom - r.top) / 2)};
    }
    anchor = view.TransformPoint(anchor);
    int32_t nScreenWidth = 0;
    int32_t nScreenHeight = 0;
    ScreenSize(m_pApp, nScreenWidth, nScreenHeight);
    int32_t nTip = CBalloonFrame::TIP_NONE;
    const CIntRect box = PlaceCostBalloon(anchor, nWidth, nHeight, nScreenWidth, nScreenHeight, view.d, nTip);

    m_Balloon.SetTipStyle(nTip);
    m_Balloon.Draw(context, box, {0, 0, box.right - box.left, box.bottom - box.top});
    const auto l = static_cast<float>(box.left);
    const auto r = static_cast<float>(box.right);
    if (!line2.IsEmpty()) {
        // Both lines share one rectangle, inset by 22 at top and bottom, and only their flags
        // place them differently within it.
        const auto t = static_cast<float>(box.top + 22);
        const auto b = static_cast<float>(box.bottom - 22);
        text.SetFont(m_pDialogFont);
        Engine::Graphics::DrawTextSpan(text, l, t, r, b, line1, 0x41, 0);
        text.SetFont(m_pTextFont);
        Engine::Graphics::DrawTextSpan(text, l, t, r, b, line2, 0x51, 0);
    } else {
        text.SetFont(m_pDialogFont);
        Engine::Graphics::DrawTextSpan(text, l, static_cast<float>(box.top), r, static_cast<float>(box.bottom), line1,
                                       0x61, 0);
    }
    // Flushed while the hover opacity is still set; only then does the global alpha go back to
    // full.
    context.Flush();
    pGraphics->SetGlobalAlpha(1.0f);
}

void CTrophyRoom::DrawCoins(float fOpacity, int32_t nLeft, int32_t nTop, int32_t nRight, int32_t nBottom)
{
    Engine::Graphics::CGraphics* pGraphics = ScreenGraphics(m_pApp);
    Engine::CGameApplication* pApp = GetGameApp();
    if (pGraphics == nullptr || pApp == nullptr || !m_pDialogFont)
        return;
    const CQuestProfile* pProfile = pApp->GetProfileObject();
    const CMatrix23 view = pGraphics->GetTransform();
    // The rectangle is given in screen coordinates, so the caller's transform is set aside while
    // the text is drawn.
    pGraphics->SetTransform(CMatrix23::Identity());
    {
        // The inner scope ends the renderer's life while the identity transform is still in place.
        Engine::Graphics::CTextRenderer renderer(pGraphics);
        renderer.SetFont(m_pDialogFont);
        // Clamped first, so the product fits the colour's top byte; an opacity of 0.5 gives 127.
        const auto nAlpha = static_cast<uint32_t>(std::clamp(fOpacity, 0.0f, 1.0f) * 255.0f);
        renderer.m_nColor = (nAlpha << 24) | 0x00FFFFFFu;
        // Both edges move right by half the width, so the text's area keeps its size: 100..200
        // becomes 150..250. Without a profile the count reads 0.
        const int32_t nHalf = (nRight - nLeft) / 2;
        Engine::Graphics::DrawTextSpan(renderer, static_cast<float>(nLeft + nHalf), static_cast<float>(nTop - 5),
                                       static_cast<float>(nRight + nHalf), static_cast<float>(nBottom - 5),
                                       Engine::CString::Format("x %i", pProfile != nullptr ? pProfile->m_nSharedCounter : 0),
                                       kMeasureFlags, 0);
    }
    pGraphics->SetTransform(view);
}
