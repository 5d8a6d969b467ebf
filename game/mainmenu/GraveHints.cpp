// The grave hints of the menu scene and the bonus chapter's balloon.

#include "game/mainmenu/GraveHints.h"

#include "engine/core/Exception.h"
#include "engine/core/LocaleManager.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/TextRenderer.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "game/dialogs/screens/ScreenView.h"
#include "game/mainmenu/MenuDialogHost.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>
#include <cmath>

namespace {

// The menu's fonts of the hint's three lines.
constexpr CMainMenuState::EFont kLineFonts[3] = {CMainMenuState::FONT_PERSON_LARGE_YELLOW,
                                                 CMainMenuState::FONT_PERSON_SMALL_YELLOW,
                                                 CMainMenuState::FONT_PERSON_SMALL_WHITE};
// The bonus balloon's text font.
constexpr CMainMenuState::EFont kBalloonFont = CMainMenuState::FONT_MAIN_MENU;
constexpr int32_t kHintDrawFlags = 68;
constexpr int32_t kTextMeasureFlags = 96;
constexpr int32_t kTextDrawFlags = 97;

Engine::Geometry::CVector2 CentreOf(const Engine::Geometry::CRect& rect)
{
    return {(rect.left + rect.right) * 0.5f, (rect.top + rect.bottom) * 0.5f};
}

// Halves go up for negative values too: -2.5 gives -2, where std::round would give -3.
float GraveHintsRoundHalfUp(float f) { return std::floor(f + 0.5f); }

}  // namespace

int32_t ParseGraveNumber(const Engine::CString& name)
{
    // A name with nothing after "grave" counts as grave 0; its hint frame is clamped like any other.
    if (name.GetLength() <= 5)
        return 0;
    // Just this one character is read: "grave3" gives 3, and "grave12" would give 1.
    return name.CStr()[5] - '0';
}

CGraveHints::CGraveHints(CMainMenuState* pMenu) : m_pMenu(pMenu)
{
    PlaceSDK::CPlaceFile& scene = pMenu->GetMenuScene();
    PlaceSDK::CPlaceLayerInstance* pAreas = scene.GetLayer("grave_area");
    for (PlaceSDK::CPlaceObject* pObject : pAreas->GetLayer()->GetObjects()) {
        const PlaceSDK::CPlaceTransform& t = pObject->GetTransform();
        const float w = t.size.x * t.scale.x;
        const float h = t.size.y * t.scale.y;
        SGraveArea area;
        // The four values are left, top, right and bottom, with the pivot as a fraction of the
        // scaled size. At position 100, width 40 and pivot 0.5, left is 100 - 20 = 80 and right is
        // 100 + 20 = 120.
        BuildGraveArea(area, pObject->GetName(), *pObject, ParseGraveNumber(pObject->GetName()),
                       t.position.x - w * t.pivot.x, t.position.y - h * t.pivot.y,
                       t.position.x - w * (t.pivot.x - 1.0f), t.position.y - h * (t.pivot.y - 1.0f));
        m_areas.push_back(std::move(area));
    }
    m_pHintLayer = scene.GetLayer("GraveHint");
    // The result is dropped here; DrawHint looks the object up again for each hint.
    m_pHintLayer->GetObject("bg");
}

void CGraveHints::Update(double dt, float x, float y)
{
    for (SGraveArea& area : m_areas) {
        // A disabled grave loses its hint at once instead of fading out.
        if (!area.bEnabled) {
            area.fAlpha = 0.0f;
            continue;
        }
        // The rectangle, edges included, rules out most positions before the outline is tested.
        const bool bOver = area.fLeft <= x && x <= area.fRight && area.fTop <= y && y <= area.fBottom &&
                           area.outline.ContainsPoint(x, y);
        const float fStep = static_cast<float>(dt) * 2.0f;
        // The clamp makes the fade end at exactly 0 or 1. Draw skips a hint only at exactly 0, and
        // HintScale gives full size at 1.
        area.fAlpha = std::clamp(area.fAlpha + (bOver ? fStep : -fStep), 0.0f, 1.0f);
    }
}

// Sets every area afresh, so a grave missing from the profile's list is switched off again. Call
// it again when the profile or its list changes. The alpha is left alone until the next Update.
void CGraveHints::EnableOpenedGraves(const CQuestProfile& profile)
{
    for (SGraveArea& area : m_areas)
        area.bEnabled = std::find(profile.m_committedIds.begin(), profile.m_committedIds.end(), area.nGrave) !=
                        profile.m_committedIds.end();
}

// With u running from -1 to 0, e starts at 0, passes 1 and settles back on 1. At alpha 0.5, u is
// -0.5 and e is about 1.088, so the scale is 0.7 + 0.3 * 1.183, about 1.055.
float CGraveHints::HintScale(float fAlpha)
{
    const float u = fAlpha - 1.0f;
    const float e = 1.0f + (2.70158f * u + 1.70158f) * u * u;
    return 0.7f + 0.3f * e * e;
}

Engine::Geometry::CVector2 CGraveHints::HintAnchor(const SGraveArea& area, const Engine::Geometry::CMatrix23& view,
                                                   int32_t nBalloonWidth, int32_t nScreenWidth)
{
    Engine::Geometry::CVector2 anchor =
        view.TransformPoint({(area.fLeft + area.fRight) * 0.5f, (area.fTop + area.fBottom) * 0.5f});
    // Measures how far the right half of the balloon passes the screen's edge. With the anchor at
    // 950, a balloon of 300 and a screen of 1024, that is 950 + 150 - 1024 = 76, so the anchor
    // moves to 874. The left edge and the height play no part.
    const float fExcess = anchor.x + static_cast<float>(nBalloonWidth / 2) - static_cast<float>(nScreenWidth);
    if (fExcess > 0.0f)
        anchor.x -= fExcess;
    return anchor;
}

void CGraveHints::Draw()
{
    Engine::Graphics::CGraphics* pGraphics = ScreenGraphics(m_pMenu->GetGameApp());
    if (pGraphics == nullptr)
        return;
    for (const SGraveArea& area : m_areas)
        if (area.fAlpha != 0.0f)
            DrawHint(area);
    // Each DrawHint leaves its own scale set on the graphics, so it is cleared here for whatever
    // is drawn next.
    pGraphics->SetTransform(Engine::Geometry::CMatrix23::Identity());
}

void CGraveHints::DrawHint(const SGraveArea& area)
{
    Engine::CGameApplication* pApp = m_pMenu->GetGameApp();
    Engine::Graphics::CGraphics* pGraphics = ScreenGraphics(pApp);
    PlaceSDK::CPlaceObjectInstance* pBgObject = m_pHintLayer->GetObject("bg");
    // An object of another kind and a sprite object without an instance both end up as null and
    // raise the same exception below.
    auto* pBgSprite = dynamic_cast<PlaceSDK::CPlaceSpriteObject*>(&pBgObject->GetObject());
    Engine::Graphics::CSpriteInstance* pBg = pBgSprite != nullptr ? pBgSprite->GetSpriteInstance() : nullptr;
    if (pBg == nullptr)
        throw Engine::CException("Can't find sprite of object '%s' in place layer '%s'", "bg", "GraveHint");

    // Grave 1 shows frame 0. With five frames, grave 0 also gets frame 0 and grave 9 gets frame 4.
    // The inner max keeps the upper bound from dropping below the lower one when there are no
    // frames, which std::clamp does not allow.
    const int32_t nFrame = std::clamp(area.nGrave - 1, 0, std::max(Engine::Graphics::SpriteFrameCount(*pBg) - 1, 0));
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    Engine::Graphics::SpriteFrameSize(nFrame, *pBg, nWidth, nHeight);
    int32_t nScreenWidth = 0;
    int32_t nScreenHeight = 0;
    ScreenSize(pApp, nScreenWidth, nScreenHeight);
    const Engine::Geometry::CVector2 anchor = HintAnchor(area, m_pMenu->GetView(), nWidth, nScreenWidth);

    const float s = HintScale(area.fAlpha);
    Engine::Geometry::CMatrix23 scale;
    scale.a = scale.d = s;
    // The shift keeps the anchor in place while everything around it scales. With the anchor at
    // 400 and s = 0.7 it is 120, and 400 * 0.7 + 120 is 400 again.
    scale.tx = anchor.x * (1.0f - s);
    scale.ty = anchor.y * (1.0f - s);
    pGraphics->SetTransform(scale);

    Engine::Graphics::CDrawContext draw(pGraphics);
    // The frame is written to the layer's one sprite, which all graves share, so it has to be set
    // before each draw.
    pBg->m_Item.m_nFrame = nFrame;
    Engine::Graphics::DrawSpriteCentered(draw, *pBg, anchor, Engine::CColor::WhiteWithAlpha(area.fAlpha),
                                         kHintDrawFlags);
    draw.Flush();

    // The layer's layout gives only the offsets of the text boxes from the background. They are
    // measured from this centre and then applied to the anchor.
    const Engine::Geometry::CVector2 bgCentre =
        CentreOf(PlaceSDK::ObjectScreenRect(pBgObject->GetObject().GetTransform()));
    PlaceSDK::CPlaceLayer& layer = *m_pHintLayer->GetLayer();
    Engine::Graphics::CTextRenderer text(draw);
    text.m_nColor = Engine::CColor::WhiteWithAlpha(area.fAlpha);
    // k is at once the index of the text box in the layer, the number in the string's id and, less
    // one, the font's index. Object 0 is not used as a text box.
    for (int32_t k = 1; k <= 3; ++k) {
        if (k >= layer.GetObjectCount())
            break;
        const Engine::Geometry::CRect box = PlaceSDK::ObjectScreenRect(layer.GetObject(k)->GetTransform());
        const Engine::Geometry::CVector2 boxCentre = CentreOf(box);
        const float fBoxWidth = box.right - box.left;
        const float fBoxHeight = box.bottom - box.top;
        // With the anchor at 400.4, a box centred 20 to the right of the background's centre and
        // 100 wide starts at 400 + 20 - 50 = 370.
        const float fLeft = GraveHintsRoundHalfUp(anchor.x) + (boxCentre.x - bgCentre.x) - fBoxWidth / 2.0f;
        const float fTop = GraveHintsRoundHalfUp(anchor.y) + (boxCentre.y - bgCentre.y) - fBoxHeight / 2.0f;
        const Engine::CString id = Engine::CString::Format("MAINMENU_GRAVE%i_STRING%i", area.nGrave, k);
        text.SetFont(Engine::CRefPtr<Engine::Graphics::CFont>(m_pMenu->GetFont(kLineFonts[k - 1])));
        Engine::Graphics::DrawTextUtf8(text, fLeft, fTop, pApp->GetLocaleManager().FindString(id.CStr()), fBoxWidth,
                                       fBoxHeight, kTextDrawFlags, 0);
    }
    draw.Flush();
}

void CMainMenuState::DrawBonusChapterHint()
{
    Engine::CGameApplication* pApp = GetGameApp();
    Engine::Graphics::CGraphics* pGraphics = ScreenGraphics(pApp);
    // Leaves before the global alpha is touched, so there is nothing to restore on this path.
    if (pGraphics == nullptr || m_fSecretWorldHighlight <= 0.0f)
        return;
    pGraphics->SetGlobalAlpha(m_fSecretWorldHighlight);
    const Engine::CString hint = pApp->GetLocaleManager().FindString("HINT_SECRET_WORLD");
    Engine::Graphics::CDrawContext draw(pGraphics);
    Engine::Graphics::CTextRenderer text(draw);
    text.SetFont(Engine::CRefPtr<Engine::Graphics::CFont>(GetFont(kBalloonFont)));
    const Engine::Geometry::CVector2 size =
        Engine::Graphics::MeasureText(text, hint, static_cast<float>(m_nBalloonWidth), kTextMeasureFlags);
    const int32_t w = static_cast<int32_t>(size.x);
    const int32_t h = static_cast<int32_t>(size.y);

    Engine::Geometry::CVector2 at;
    // The null test matters: with no dialog open, a null result from GetDialog would otherwise
    // count as a match.
    if (m_pHost && m_pHost->GetCurrentDialog() != nullptr && m_pHost->GetCurrentDialog() == GetDialog(DLG_EXTRAS)) {
        int32_t mx = 0;
        int32_t my = 0;
        // Without an input object the pointer counts as 0, 0, and the balloon hangs from 16, 48.
        if (Engine::CInput* pInput = pApp->GetInput()) {
            mx = pInput->GetMouse().m_x;
            my = pInput->GetMouse().m_y;
        }
        at = {static_cast<float>(mx + 16), static_cast<float>(my + 48)};
    } else {
        const Engine::Geometry::CRect spot = GetSecretWorldRect();
        // The anchor is the middle of the area's top edge, taken through the view to the screen.
        at = m_view.TransformPoint({(spot.left + spot.right) * 0.5f, spot.top});
    }
    // The text is centred on the anchor sideways but starts at it vertically, so it extends
    // downwards.
    const int32_t x = static_cast<int32_t>(GraveHintsRoundHalfUp(at.x)) - w / 2;
    const int32_t y = static_cast<int32_t>(GraveHintsRoundHalfUp(at.y));

    if (!m_Balloon.HasPieces())
        m_Balloon.SetTipStyle(CBalloonFrame::TIP_NONE);
    // The frame reaches 40 past the text at each side and 20 above and below. Text at 300, 200 of
    // size 120 by 30 gives 260, 180, 460, 250, and the second rectangle is the same size moved to
    // the origin: 200 by 70.
    const Engine::Geometry::CIntRect frame{x - 40, y - 20, x + w + 40, y + h + 20};
    m_Balloon.Draw(draw, frame, {0, 0, frame.right - frame.left, frame.bottom - frame.top});
    // Opaque white, since the fade comes from the global alpha.
    text.m_nColor = 0xFFFFFFFFu;
    Engine::Graphics::DrawTextSpan(text, static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + w),
                                   static_cast<float>(y + h), hint, kTextDrawFlags, 0);
    // Flushed while the highlight's alpha is still set; the next line puts back full alpha for
    // later drawing.
    draw.Flush();
    pGraphics->SetGlobalAlpha(1.0f);
}
