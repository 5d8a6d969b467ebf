// How a location turns its place into draws: the clip, the layer walk with the puzzle's slot, the window location
// over its background, the dimmed form with its persons, the touch-screen mask, and the fade zoom.

#include "engine/app/GameApplication.h"
#include "engine/core/Exception.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Graphics.h"
#include "game/dialogs/screens/ScreenDialogs.h"
#include "game/dialogs/screens/ScreenFiles.h"
#include "game/part/PartGame.h"
#include "game/dialogs/screens/ScenePlayer.h"
#include "game/quest/QuestObject.h"
#include "sdk/place/PlaceDrawSupport.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>
#include <cstring>
#include <optional>

using Engine::Geometry::CMatrix23;
using Engine::Geometry::CRect;
using Engine::Geometry::CVector2;
using Engine::Graphics::CDrawContext;
using PlaceSDK::CPlaceFile;
using PlaceSDK::CPlaceLayer;
using PlaceSDK::CPlaceObject;
using PlaceSDK::CPlaceObjectInstance;

namespace {

// "pickup" holds the items while they are taken and a name with '@' marks a layer something else draws.
bool IsLocationLayer(const CPlaceLayer& layer)
{
    const Engine::CString& name = layer.GetName();
    // The match on "pickup" is exact, while an '@' anywhere in the name excludes the layer.
    // RenderPlace and RenderZoomed both filter with this, so a layer stays out of the plain and
    // the dimmed drawing alike.
    return std::strcmp(name.CStr(), "pickup") != 0 && std::strchr(name.CStr(), '@') == nullptr;
}

// The object of layer "bg", or null when the place has neither.
CPlaceObjectInstance* FindBgObject(const CPlaceFile& place, const char* pName)
{
    PlaceSDK::CPlaceLayerInstance* pBg = place.FindLayer("bg");
    return pBg != nullptr ? CPlaceFile::FindObject(*pBg->GetLayer(), pName) : nullptr;
}

// Maps two opposite corners and sorts the results, so a mirroring matrix still gives left <=
// right: x from 10 to 30 under a scale of -1 becomes -30 to -10. Two corners suffice for scales,
// flips and shifts; a rotated rectangle would need all four.
CRect TransformRect(const CMatrix23& m, const CRect& r)
{
    const CVector2 a = m.TransformPoint({r.left, r.top});
    const CVector2 b = m.TransformPoint({r.right, r.bottom});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

void Flush(CDrawContext& context) { context.Flush(); }

// Draws the object with its colour's red, green and blue replaced (bScale false) or multiplied (true) by k, and
// puts the colour back.
void DrawTinted(CPlaceFile& place, CPlaceObject& object, CDrawContext& context, float fAlpha, float k, bool bScale)
{
    if (object.GetInstance() == nullptr)
        return;
    const Engine::CColor saved = object.GetColor();
    Engine::CColor tinted = saved;
    // With k 0.6 a red of 0.5 becomes 0.3 when scaled and 0.6 when replaced. Alpha comes along
    // unchanged in the copy.
    tinted.r = bScale ? saved.r * k : k;
    tinted.g = bScale ? saved.g * k : k;
    tinted.b = bScale ? saved.b * k : k;
    object.SetColor(tinted);
    place.RenderObject(*object.GetInstance(), context, 0.0f, 0.0f, fAlpha);
    // The colour belongs to the object, not to this draw. Left tinted, a scaled object would
    // darken further each time: 1.0, 0.6, 0.36.
    object.SetColor(saved);
}

// Every object below the group, depth first, at brightness f and its own alpha times the person's.
void DrawPersonObjects(CPlaceFile& place, const std::vector<CPlaceObject*>& objects, CDrawContext& context, float f,
                       float fPersonAlpha)
{
    for (CPlaceObject* pObject : objects) {
        if (auto* pGroup = dynamic_cast<PlaceSDK::CPlaceGroupObject*>(pObject)) {
            // A hidden group takes its whole subtree with it. A group is not drawn itself, it is
            // just descended into.
            if (!pObject->HasFlag(CPlaceObject::FLAG_HIDDEN))
                DrawPersonObjects(place, pGroup->GetChildren(), context, f, fPersonAlpha);
            continue;
        }
        if (pObject->GetInstance() == nullptr)
            continue;
        const Engine::CColor saved = pObject->GetColor();
        // The person's alpha travels in the colour, which is why RenderObject gets 1.0 below: an
        // object at 0.5 in a person at 0.8 is drawn at 0.4.
        pObject->SetColor({f, f, f, saved.a * fPersonAlpha});
        place.RenderObject(*pObject->GetInstance(), context, 0.0f, 0.0f, 1.0f);
        pObject->SetColor(saved);
    }
}

}  // namespace

// Draws one place, layer by layer in the place's order. With bInteractive set, quest objects that
// draw themselves are looked up and each layer's own sort setting applies; without it the place is
// drawn as a picture.
void CQuestLocationController::RenderPlace(CPlaceFile& place, float fAlpha, bool bInteractive)
{
    Engine::Graphics::CGraphics* pGraphics = GetGame() != nullptr ? GetGame()->GetDrawGraphics() : nullptr;
    if (pGraphics == nullptr)
        return;
    CDrawContext context(pGraphics);
    // Declared after the context on purpose: locals are destroyed in reverse order, so this guard
    // goes while the context it was given still exists.
    PlaceSDK::SFlushOnExit flushOnExit{context};

    if (const CPlaceObjectInstance* pClip = FindBgObject(place, "cliprect")) {
        // The clip is kept in two spaces: the graphics get it in screen pixels through the view
        // matrix, the context in the place's own coordinates.
        const CRect local = PlaceSDK::ObjectScreenRect(pClip->GetObject().GetTransform());
        const CRect screen = TransformRect(GetGame()->GetSpaces().GetView(), local);
        // The casts drop fractions, and the width is cast from the difference of the edges: 10.6
        // and 50.4 give x 10 and width 39.
        pGraphics->SetClipRect(static_cast<int32_t>(screen.left), static_cast<int32_t>(screen.top),
                               static_cast<int32_t>(screen.right - screen.left),
                               static_cast<int32_t>(screen.bottom - screen.top));
        context.m_bClip = true;
        context.m_fClipX = local.left;
        context.m_fClipY = local.top;
        context.m_fClipWidth = local.right - local.left;
        context.m_fClipHeight = local.bottom - local.top;
    }
    const CPlaceObjectInstance* pNoClip = FindBgObject(place, "noclip");
    const CPlaceObjectInstance* pPuzzleSlot = FindBgObject(place, "render_minigame");
    // When a marker object is missing its pointer stays null and matches no object in the walk, so
    // its branch is simply not taken.
    const CPlaceObject* pNoClipObject = pNoClip != nullptr ? &pNoClip->GetObject() : nullptr;
    const CPlaceObject* pPuzzleObject = pPuzzleSlot != nullptr ? &pPuzzleSlot->GetObject() : nullptr;
    // Only the location's own place holds its puzzle.
    CQuestLogicObject* pPuzzle = &place == m_pPlace.Get()
                                     ? (m_pActiveLogicObject ? m_pActiveLogicObject.Get() : m_pClosingLogicObject.Get())
                                     : nullptr;

    for (int32_t i = 0; i < place.GetLayerCount(); ++i) {
        CPlaceLayer& layer = *place.GetLayer(i);
        if (!IsLocationLayer(layer))
            continue;
        // A picture of a place without a "noclip" object goes out a whole layer at a time. The
        // object walk below serves the interactive drawing and places whose clip has to end
        // partway.
        if (!bInteractive && pNoClipObject == nullptr) {
            place.RenderLayerTo(context, layer, 0.0f, 0.0f, fAlpha);
            continue;
        }
        // The sort flag belongs to the context and outlives the layer, so it is remembered here
        // and put back after the layer's last flush. Draws queued under the old setting go out
        // before the switch.
        const bool bRemembered = context.m_bSort;
        if (bInteractive && layer.m_bBlend != bRemembered) {
            Flush(context);
            context.m_bSort = layer.m_bBlend;
        }
        // Once the puzzle has drawn, the rest of the layer is skipped until the "noclip" object.
        // For objects A, slot, B, noclip, C an open puzzle gives A, puzzle, C; with no puzzle the
        // slot and B are treated as ordinary objects. The flag starts afresh in each layer.
        bool bSuspended = false;
        // The layer's plain objects share their parents' matrices; a puzzle or a quest object that draws itself may
        // move objects, so the pass ends around it.
        std::optional<PlaceSDK::CPlaceMatrixPass> pass;
        pass.emplace();
        for (CPlaceObject* pObject : layer.GetObjects()) {
            if (bSuspended && pObject != pNoClipObject)
                continue;
            // The puzzle takes its slot in either walk: a location drawn as a picture still shows its puzzle.
            if (pObject == pPuzzleObject && pPuzzle != nullptr) {
                // Everything queued before the slot has to reach the screen first, or it could
                // land on top of the puzzle.
                Flush(context);
                pass.reset();
                pPuzzle->Render(fAlpha, context);
                pass.emplace();
                bSuspended = true;
            } else if (pObject == pNoClipObject) {
                // The flush comes while the clip is still on, so earlier draws keep it. Nothing
                // turns the clip on again, so it stays off for the later layers as well. The
                // marker itself is not drawn.
                Flush(context);
                bSuspended = false;
                context.m_bClip = false;
            } else if (pObject->GetInstance() != nullptr) {
                CQuestObject* pQuest = bInteractive ? GetGame()->FindQuestObject(pObject) : nullptr;
                if (pQuest != nullptr && pQuest->HasCustomRender()) {
                    // The object's Render is not handed this context, so the queue is emptied
                    // first to keep what lies beneath it beneath.
                    Flush(context);
                    pass.reset();
                    pQuest->Render(fAlpha);
                    pass.emplace();
                    Flush(context);
                } else {
                    place.RenderObject(*pObject->GetInstance(), context, 0.0f, 0.0f, fAlpha);
                }
            }
        }
        Flush(context);
        context.m_bSort = bRemembered;
    }
    Flush(context);
}

// Draws the background place first, then the location's own place, then the hint markers, so each
// covers the one before. bCustomRender becomes RenderPlace's bInteractive for both places.
void CQuestLocationController::Render(float fAlpha, float fBackgroundAlpha, bool bSkipBackground, bool bSkipOwn,
                                      bool bHints, bool bCustomRender, bool bKeepBackBuffer)
{
    const bool bTouch = GetGame() != nullptr && GetGame()->IsTouchInput();
    if (!bSkipBackground && !(bTouch && bKeepBackBuffer) && m_pBackgroundPlace) {
        // The cross-fade zoom is meant for the background alone. The transform is put back before
        // the mask, which reads the current transform, and before the own place is drawn.
        const CMatrix23 saved = GetGame()->GetDrawGraphics() != nullptr ? GetGame()->GetDrawGraphics()->GetTransform()
                                                                        : CMatrix23::Identity();
        if (m_bZoomInOnCrossFade)
            GetGame()->ApplyTransform(GetGame()->GetSpaces().GetZoomedBackground());
        RenderPlace(*m_pBackgroundPlace, fBackgroundAlpha, bCustomRender);
        if (m_bZoomInOnCrossFade)
            GetGame()->ApplyTransform(saved);
        if (bTouch)
            RenderWorkspaceMask(*m_pBackgroundPlace);
    }
    if (!bSkipOwn) {
        if (m_pPlace) {
            // While the scene player has a camera, the place is drawn through it with the place's
            // full extent as the view. That path bypasses RenderPlace, so bCustomRender has no
            // effect on it.
            CPlaceObjectInstance* pCamera = m_pScenePlayer ? m_pScenePlayer->GetSceneCamera() : nullptr;
            if (pCamera != nullptr) {
                int32_t nWidth = 0;
                int32_t nHeight = 0;
                PlaceExtent(*m_pPlace, nWidth, nHeight);
                m_pPlace->RenderObjectInView(*pCamera, {static_cast<float>(nWidth), static_cast<float>(nHeight)},
                                             {0.0f, 0.0f}, fAlpha);
            } else {
                RenderPlace(*m_pPlace, fAlpha, bCustomRender);
            }
            // A location with a background leaves the mask to the background's "workspace" object;
            // the own place supplies it when there is no background.
            if (bTouch && !m_pBackgroundPlace)
                RenderWorkspaceMask(*m_pPlace);
        }
    }
    if (bHints)
        RenderHintMarkers(false, fAlpha);
}

// Draws the background undimmed and as a picture, then the own place darkened to k, with persons
// brightened back toward full by their own person alpha. It walks the layers itself because the
// brightness is chosen per object.
void CQuestLocationController::RenderZoomed(float fAlpha, bool bCustomRender)
{
    if (GetGame() == nullptr || GetGame()->GetDrawGraphics() == nullptr)
        return;
    const bool bTouch = GetGame()->IsTouchInput();
    if (m_pBackgroundPlace) {
        RenderPlace(*m_pBackgroundPlace, fAlpha, false);
        if (bTouch)
            RenderWorkspaceMask(*m_pBackgroundPlace);
    }
    if (!m_pPlace)
        return;
    // k is the brightness left after dimming: a character dim of 0.5 with a setting of 0.6 gives
    // 0.7, and no dim gives 1.
    const float k = 1.0f - GetGame()->GetFrame().GetCharacterDim() *
                               static_cast<float>(GetGame()->GetSetting("render_black_max_alpha"));
    CPlaceFile& place = *m_pPlace;
    CDrawContext context(GetGame()->GetDrawGraphics());
    PlaceSDK::SFlushOnExit flushOnExit{context};
    for (int32_t i = 0; i < place.GetLayerCount(); ++i) {
        CPlaceLayer& layer = *place.GetLayer(i);
        if (!IsLocationLayer(layer))
            continue;
        // Each layer keeps its own drawing order, as in the undimmed drawing: a queue sorted by picture would put a
        // backdrop loaded after the chapter's items over them.
        const bool bRemembered = context.m_bSort;
        if (layer.m_bBlend != bRemembered) {
            Flush(context);
            context.m_bSort = layer.m_bBlend;
        }
        for (CPlaceObject* pObject : layer.GetObjects()) {
            const int32_t nType = pObject->GetTypeId();
            // Kinds other than sprites and groups are not looked up as quest objects. Their colour
            // is replaced by a flat grey of k, where an ordinary sprite has its own colour
            // multiplied by it.
            if (nType != CPlaceObject::TYPE_SPRITE && nType != CPlaceObject::TYPE_GROUP) {
                DrawTinted(place, *pObject, context, fAlpha, k, false);
                continue;
            }
            CQuestObject* pQuest = GetGame()->FindQuestObject(pObject);
            if (pQuest != nullptr && pQuest->IsHidden())
                continue;
            // An object that draws itself receives just the alpha; k is not passed to it. The
            // flushes on both sides keep its place in the drawing order.
            if (pQuest != nullptr && bCustomRender && pQuest->HasCustomRender()) {
                Flush(context);
                pQuest->Render(fAlpha);
                Flush(context);
                continue;
            }
            const bool bPerson = pQuest != nullptr && pQuest->IsPerson() &&
                                 (pQuest->GetPersonAlpha() != 0.0f || pQuest->GetPersonLayer() != nullptr);
            // Blends from k up to full brightness: with k 0.7, a person alpha of 0.5 gives 0.85
            // and an alpha of 1 gives 1.
            const float f = bPerson ? k + (1.0f - k) * pQuest->GetPersonAlpha() : k;
            // A person with a layer of its own is shown by that layer instead of by the object
            // standing in the place.
            if (bPerson && pQuest->GetPersonLayer() != nullptr) {
                RenderPersonLayer(*pQuest, f, context);
                continue;
            }
            if (nType == CPlaceObject::TYPE_SPRITE) {
                DrawTinted(place, *pObject, context, fAlpha, f, !bPerson);
            } else {
                // Sprites are handled above and other kinds were dealt with earlier, so this can
                // only be a group and the static cast holds. The tint goes to the direct children.
                for (CPlaceObject* pChild : static_cast<PlaceSDK::CPlaceGroupObject*>(pObject)->GetChildren())
                    DrawTinted(place, *pChild, context, fAlpha, f, !bPerson);
            }
        }
        Flush(context);
        context.m_bSort = bRemembered;
    }
    Flush(context);
    if (bTouch && !m_pBackgroundPlace)
        RenderWorkspaceMask(place);
}

// Draws the person's layer, which lives in another place, centred over the person's object in this
// location. The caller has checked that the person has a layer and that draw graphics exist; the
// layer must also contain an object named "rect", whose centre is the anchor.
void CQuestLocationController::RenderPersonLayer(CQuestObject& person, float f, CDrawContext& context)
{
    PlaceSDK::CPlaceLayerInstance& layerInstance = *person.GetPersonLayer();
    CPlaceLayer& layer = *layerInstance.GetLayer();
    // The counted reference keeps the layer's place alive for the length of the draw.
    const Engine::CRefPtr<CPlaceFile> pPlace = layerInstance.GetPlaceFile();
    CPlaceFile& place = *pPlace;
    const CPlaceObjectInstance* pRect = place.GetObject(layer, "rect");
    Engine::Graphics::CGraphics& graphics = *GetGame()->GetDrawGraphics();
    const CMatrix23 saved = graphics.GetTransform();

    CVector2 c;
    float fPersonAlpha = 1.0f;
    if (person.GetPlaceObject() != nullptr) {
        const CPlaceObject& object = person.GetPlaceObject()->GetObject();
        // The location's current transform turns the object's rectangle into screen coordinates,
        // because the view built below replaces that transform rather than adding to it.
        const CRect r = TransformRect(saved, PlaceSDK::ObjectScreenRect(object.GetTransform()));
        c = {(r.left + r.right) / 2.0f, (r.top + r.bottom) / 2.0f};
        fPersonAlpha = object.GetColor().a;
    }
    const CRect rr = PlaceSDK::ObjectScreenRect(pRect->GetObject().GetTransform());
    const CVector2 rc{(rr.left + rr.right) / 2.0f, (rr.top + rr.bottom) / 2.0f};
    // A negative x scale mirrors the person. The shift below is worked out from the signed scale,
    // so the mirroring happens about the centre and the person stays put.
    const float zx =
        person.IsPersonFlipped() ? -GetGame()->GetSpaces().GetViewScale().x : GetGame()->GetSpaces().GetViewScale().x;
    const float zy = GetGame()->GetSpaces().GetViewScale().y;
    CMatrix23 view;
    view.a = zx;
    view.d = zy;
    // Solves for the shift that takes the centre of "rect" to c. With c.x 400, rc.x 100 and scale
    // 0.5 it is 350; flipped, at -0.5, it is 450. Either way 100 lands on 400.
    view.tx = c.x - zx * rc.x;
    view.ty = c.y - zy * rc.y;

    // Location objects still queued belong to the old transform, so they go out before it changes.
    // The person's objects are flushed in the same way before it is restored.
    Flush(context);
    GetGame()->ApplyTransform(view);
    DrawPersonObjects(place, layer.GetObjects(), context, f, fPersonAlpha);
    Flush(context);
    GetGame()->ApplyTransform(saved);
}

// Paints black bars to the left, above and to the right of the place's "workspace" object. A place
// without that object gets no mask. The result depends on the graphics' transform at the time of
// the call, so callers restore any zoom first.
void CQuestLocationController::RenderWorkspaceMask(CPlaceFile& place)
{
    Engine::CGameApplication* pApp = GetGame() != nullptr ? GetGame()->GetGameApplication() : nullptr;
    Engine::Graphics::CGraphics* pGraphics = GetGame() != nullptr ? GetGame()->GetDrawGraphics() : nullptr;
    Engine::IGameGraphics* pDraw = pApp != nullptr ? pApp->GetGameGraphics() : nullptr;
    const CPlaceObjectInstance* pWorkspace = FindBgObject(place, "workspace");
    if (pDraw == nullptr || pGraphics == nullptr || pWorkspace == nullptr)
        return;
    CRect r = PlaceSDK::ObjectScreenRect(pWorkspace->GetObject().GetTransform());
    if (pApp->IsDeviceSmall())
        r.bottom += 50.0f;
    // The bars are filled under an identity view, so the workspace must be converted to screen
    // coordinates beforehand.
    r = TransformRect(pGraphics->GetTransform(), r);
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    GetGame()->GetBackBufferSize(nWidth, nHeight);
    const float w = static_cast<float>(nWidth);
    const float h = static_cast<float>(nHeight);
    constexpr uint32_t kBlack = 0xFF000000u;
    // The bars are screen pixels; the band below the workspace stays for the inventory.
    pDraw->SetIdentityViewTransform();
    if (r.left > 0.0f)
        pDraw->FillRect(0.0f, 0.0f, r.left, h, kBlack);
    if (r.top > 0.0f)
        pDraw->FillRect(0.0f, 0.0f, w, r.top, kBlack);
    // The bar runs one pixel past the edge: a width of 1024 with the workspace ending at 960 gives
    // a bar 65 wide.
    if (w >= r.right)
        pDraw->FillRect(r.right, 0.0f, w + 1.0f - r.right, h, kBlack);
    // The early return lies before the identity view is set, so each set is matched by this
    // restore.
    pDraw->RestoreViewTransform();
}

namespace {

// The fade's scale: from the minimum to 1 along the back-ease-out curve (which passes 1 shortly before the end
// and settles back) or the ease-in-out quadratic.
float FadeZoomScale(float fMinZoom, float t, bool bBackEase)
{
    float e = 0.0f;
    if (bBackEase) {
        // At t 0 this gives 0 and at t 1 it gives 1. In between it crosses 1 at about t 0.37 and
        // peaks near 1.1 at about t 0.58.
        const float u = t - 1.0f;
        e = 2.70158f * u * u * u + 1.70158f * u * u + 1.0f;
    } else {
        const float t2 = 2.0f * t;
        // The two halves meet at 0.5 when t is 0.5; t 0.25 gives 0.125 and t 0.75 gives 0.875.
        e = t2 < 1.0f ? t2 * t2 / 2.0f : -((t2 - 1.0f) * (t2 - 3.0f) - 1.0f) / 2.0f;
    }
    // With a minimum of 0.8, an e of 0.5 gives 0.9 and the overshoot's 1.1 gives 1.02, slightly
    // larger than full size.
    return fMinZoom + (1.0f - fMinZoom) * e;
}

CMatrix23 ScaleAbout(float s, const CVector2& c)
{
    CMatrix23 zoom;
    zoom.a = s;
    zoom.d = s;
    // The shift keeps c fixed: with s 0.8 and c.x 500 it is 100, so 500 stays at 500 while 0 moves
    // to 100.
    zoom.tx = c.x - s * c.x;
    zoom.ty = c.y - s * c.y;
    return zoom;
}

}  // namespace

// Fills zoom with the fade's matrix for this progress and returns the point it scales about.
// bOvershoot picks the back-ease curve.
CVector2 CQuestLocationController::GetFadeZoom(CMatrix23& zoom, float fProgress, bool bOvershoot) const
{
    // Only the x of the zoom point decides whether it counts as set; at zero or below, the centre
    // of the window rectangle is used, which needs a loaded place.
    const CVector2 c = m_afZoomPoint[0] > 0.0f ? CVector2{m_afZoomPoint[0], m_afZoomPoint[1]} : WindowRectCenter();
    zoom = ScaleAbout(
        FadeZoomScale(static_cast<float>(GetGame()->GetSetting("location_fade_min_zoom")), fProgress, bOvershoot), c);
    return c;
}

// Same scale as GetFadeZoom, but any zoom point is ignored and the window rectangle's centre is
// used.
CVector2 CQuestLocationController::GetFadeZoomCentred(CMatrix23& zoom, float fProgress, bool bOvershoot) const
{
    const CVector2 c = WindowRectCenter();
    zoom = ScaleAbout(
        FadeZoomScale(static_cast<float>(GetGame()->GetSetting("location_fade_min_zoom")), fProgress, bOvershoot), c);
    return c;
}

// The centre is in the place's own coordinates. A missing place throws, while the "bg" layer and
// its "rect" object are taken as given, so every place that reaches this must have both.
CVector2 CQuestLocationController::WindowRectCenter() const
{
    if (!m_pPlace)
        throw Engine::CException("Location '%s' has no place", m_name.CStr());
    const CRect r =
        PlaceSDK::ObjectScreenRect(m_pPlace->GetLayer("bg")->GetObject("rect")->GetObject().GetTransform());
    return {(r.left + r.right) / 2.0f, (r.top + r.bottom) / 2.0f};
}
