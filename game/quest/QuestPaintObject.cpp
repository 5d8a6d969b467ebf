// The paint and erasing objects at work: making the canvas, the tool held over it, the wrong item's message, the
// canvas's step and drawing, and its view in another location.

#include "game/quest/QuestPaintObject.h"

#include "engine/app/Input.h"
#include "engine/core/LocaleManager.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "engine/sound/SampleBank.h"
#include "game/logic/LogicPropertyHolder.h"
#include "game/part/QuestLogicHost.h"
#include "game/part/QuestObjectHost.h"
#include "game/quest/InventoryPanel.h"
#include "sdk/place/PlaceFileManager.h"
#include "game/quest/QuestObjectEvents.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"

namespace {

// Turns a place layer into a canvas that the player rubs over with a selected inventory item, in a
// painting and an erasing variant. UpdateStep drives the work: it makes the canvas when none is
// alive, aligns it with the view, turns pointer motion into strokes while the selected item is
// m_pTool, and tells the open puzzle when the canvas is complete and its fade is zero.
// PrepareForLocation borrows a zero-length step to get the canvas made ahead of play. Both
// variants share m_pCanvas, m_pTool and m_bPressed but treat touch, other locations and completion
// differently.
constexpr int32_t kBrushCursor = 6;
constexpr const char* kBrushSound = "chapter4/location_taverna/brush_erase";

// The object must already have its block, since the block and its master are dereferenced without
// a test.
const PlaceSDK::CPlaceCustomProperties& Properties(const CQuestObject& object)
{
    return object.GetObjectBlock()->GetMaster()->m_properties;
}

}  // namespace

CQuestPaintObject::CQuestPaintObject(CPartGame* pPartGame) : CQuestObject(pPartGame) { m_nCursorType = kBrushCursor; }

CQuestPaintObject::~CQuestPaintObject() = default;

template <class TCanvas>
bool CQuestPaintObject::MakeCanvas()
{
    // A live canvas is kept, so calling this on every step costs one test and the player's work
    // survives. UpdateStep uses the result to tell a fresh canvas, which was just shown with the
    // current view, from one that still has to follow it.
    if (m_pCanvas.IsLive())
        return false;
    const PlaceSDK::CPlaceCustomProperties& properties = Properties(*this);
    CLogicPropertyHolder holder(properties);
    Engine::CRefPtr<PlaceSDK::CPlaceFileHolder> pFiles = GetObjectHost().GetPlaceFileHolder();
    PlaceSDK::CPlaceLayerInstance* pLayer = PlaceSDK::GetLayerProperty(holder, *pFiles, "PlaceLayer");
    const float fPercent = PlaceSDK::GetFloatSetting(properties, "CompletePercent");
    Engine::Graphics::CSpriteInstance* pBrush = nullptr;
    // A sprite named "brush" in the layer itself wins; if there is none, or the object of that
    // name is not a sprite, the common sprite file supplies the brush.
    if (PlaceSDK::CPlaceObjectInstance* pObject = pLayer->FindObject("brush")) {
        if (const auto* pSprite = Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(&pObject->GetObject()))
            pBrush = pSprite->GetSpriteInstance();
    }
    if (pBrush == nullptr) {
        auto* pCommon = GetObjectHost().GetCommonSpriteFile().Get();
        if (pCommon == nullptr)
            throw Engine::CException("Can't find anim sprite '%s' in '%s'", "brush", "common");
        pBrush = pCommon->FindAnimSprite("brush")->GetSharedInstance();
    }
    m_pCanvas = Engine::CRefPtr<CPaintCanvas>(new TCanvas(GetObjectHost().GetApplication(), pLayer, pBrush,
                                                          GetObjectHost().GetCanvasTextureSet(), fPercent,
                                                          GetObjectHost().GetTextFont()));
    m_pCanvas->Show(GetObjectHost().GetViewTransform());
    PlaceSDK::CPlaceObjectInstance* pTool = GetLogicHost().GetPlaceObjectProperty(properties, "PlaceObject2");
    // The block names a place object, while the inventory selection is a quest object, so the
    // owner is looked up here to let UpdateStep compare plain pointers.
    m_pTool = pTool != nullptr ? GetLogicHost().FindPlaceObjectOwner(&pTool->GetObject()) : nullptr;
    return true;
}

void CQuestPaintObject::ShowWrongItemMessage()
{
    if (GetObjectHost().IsLocationChanging())
        return;
    GetLogicHost().ShowFailFeedback(
        GetObjectHost().GetLocale().FindString(PlaceSDK::GetStringSetting(Properties(*this), "MessageTextID")), 0, 0);
}

// A missing bank or sample is passed over silently. Strokes ask for the sound again and again
// while the pointer moves, so the playing test keeps one run of the effect from being started over
// itself.
void CQuestPaintObject::PlayUnlessPlaying(const char* pName)
{
    Engine::CRefPtr<Engine::Sound::CSampleBankFile> pBank = GetObjectHost().GetCommonSoundBank();
    if (pBank && pBank->HasSample(pName) && !pBank->IsFxPlaying(pName))
        pBank->PlayFx(pName);
}

void CQuestPaintObject::UpdateStep(double fTime, double fStep, bool bCurrent)
{
    RefreshHover();
    if (MakeCanvas<CPaintCanvas>()) {
        // A canvas made for a location that is not current needs no more in this step;
        // PrepareForLocation relies on this exit to create the canvas without reading any input.
        if (!bCurrent)
            return;
    } else if (!bCurrent) {
        // Another location's canvas maps the pointer with the transform that location is drawn with.
        if (m_pLocation != nullptr && m_pLocation->GetPlace()) {
            // The host has one set of transforms, so the current ones are set aside before
            // computing the other location's and put back once the canvas has taken its copy of
            // the view. Leaving out the restore would leave the current location with the wrong
            // view.
            GetObjectHost().KeepTransformsAside();
            GetObjectHost().ComputeWindowTransforms(m_pLocation, true, m_pCanvas->GetLastAlpha(), false,
                                                    m_pCanvas->GetLastAlpha());
            m_pCanvas->FollowView(GetObjectHost().GetViewTransform());
            GetObjectHost().PutTransformsBack();
        }
        m_pCanvas->Update(fStep);
        return;
    } else {
        m_pCanvas->FollowView(GetObjectHost().GetViewTransform());
    }
    if (!m_bEnabled)
        return;
    const SPointer p = ReadPointer();
    Engine::CRefPtr<CInventoryPanel> pInventory = GetObjectHost().GetInventoryPanel();
    CQuestObject* pSelected = pInventory ? pInventory->GetSelected() : nullptr;
    if (IsPointerOver() && p.bDown) {
        // With no tool named and nothing selected both pointers are null and therefore equal, so
        // the canvas can be worked on with an empty hand.
        if (pSelected != m_pTool) {
            // m_bPressed still holds the previous step's state here, so the message comes once per
            // press and not on every step the button stays down. A press begun elsewhere and
            // dragged onto the canvas shows none.
            if (!m_bPressed)
                ShowWrongItemMessage();
        } else if ((p.dx != 0.0f || p.dy != 0.0f) && GetObjectHost().IsFrameLastStep() &&
                   m_pCanvas->Stroke(p.x, p.y, 0.0, p.x - p.dx, p.y - p.dy)) {
            // The stroke joins the pointer's position to the one before it: at x = 120 with dx = 5
            // it spans 120 to 115. A pointer held still paints nothing, and the last-step test
            // allows one stroke at most in a frame of several steps.
            PlayUnlessPlaying(kBrushSound);
        }
    }
    m_pCanvas->Update(fStep);
    // The object stays enabled after reporting, unlike the erasing one, so the event goes out
    // again on each played step while these conditions hold.
    if (m_pCanvas->IsComplete() && m_pCanvas->GetFade() == 0.0f && m_pTool != nullptr) {
        CQuestPaintObjectEvent event(this);
        GetObjectHost().NotifyOpenPuzzle(event.AsValue());
    }
    m_bPressed = p.bDown;
    (void)fTime;
}

void CQuestPaintObject::Render(float fAlpha)
{
    if (m_bEnabled && m_pCanvas)
        m_pCanvas->Render(fAlpha);
}

void CQuestPaintObject::PrepareForLocation()
{
    if (m_bPrepared)
        return;
    if (!m_pCanvas.IsLive())
        UpdateStep(0.0, 0.0, false);
    m_pCanvas->EnsureTexture();
    m_bPrepared = true;
}

CQuestErasingObject::~CQuestErasingObject() = default;

void CQuestErasingObject::UpdateStep(double fTime, double fStep, bool bCurrent)
{
    RefreshHover();
    // GetEraseCanvas casts m_pCanvas statically, so the canvas must be made as a CEraseCanvas.
    // Running the base UpdateStep first would create a CPaintCanvas and make that cast invalid.
    MakeCanvas<CEraseCanvas>();
    m_pCanvas->FollowView(GetObjectHost().GetViewTransform());
    if (!bCurrent || !m_bEnabled)
        return;
    SPointer p = ReadPointer();
    const bool bTouch = GetObjectHost().IsTouchPlay();
    Engine::CRefPtr<CInventoryPanel> pInventory = GetObjectHost().GetInventoryPanel();
    CQuestObject* pSelected = pInventory ? pInventory->GetSelected() : nullptr;
    if (bTouch && pSelected != nullptr) {
        // Under touch the dragged item is held at an offset from the finger, so the work is done
        // at the shifted point. The offset goes in before the bounds test and the stroke, which
        // keeps both on the same point.
        p.x += pInventory->GetDragOffset().x;
        p.y += pInventory->GetDragOffset().y;
    }
    // A new press never strokes from where the pointer was before it.
    if (p.bDown && !p.bWasDown)
        p.dx = p.dy = 0.0f;
    bool bOver = IsPointerOver();
    if (bTouch) {
        const Engine::Geometry::CVector2 scene = PointerInScene(p);
        const Engine::Geometry::CRect bounds = m_pPlaceObject != nullptr
                                                   ? PlaceSDK::GetWorldBounds(m_pPlaceObject->GetObject())
                                                   : Engine::Geometry::CRect{0.0f, 0.0f, 0.0f, 0.0f};
        // Touch replaces the hover result with a test of the shifted point against the place
        // object's bounds, edges included.
        bOver = scene.x >= bounds.left && scene.x <= bounds.right && scene.y >= bounds.top && scene.y <= bounds.bottom;
        const bool bReleased = !p.bDown && p.bWasDown;
        // A finger may still be dragging the item across the scene, so under touch the wrong item
        // is judged on release instead of on press, and not while another message is up.
        if (bOver && bReleased && pSelected != m_pTool && !GetObjectHost().IsHudMessageShown())
            ShowWrongItemMessage();
        if (bReleased && pSelected == nullptr) {
            p.bDown = false;
            bOver = false;
        }
    }
    if (bOver && p.bDown) {
        if (pSelected != m_pTool) {
            if (!bTouch && !m_bPressed)
                ShowWrongItemMessage();
        } else if ((p.dx != 0.0f || p.dy != 0.0f) && GetObjectHost().IsFrameLastStep() &&
                   m_pCanvas->Stroke(p.x, p.y, 0.0, p.x - p.dx, p.y - p.dy) &&
                   HasLogicProperty(Properties(*this), "PlaySoundFX")) {
            // The stroke is made inside the condition, ahead of the property test. Swapping the
            // two would stop blocks without "PlaySoundFX" from erasing at all.
            PlayUnlessPlaying(PlaceSDK::GetStringSetting(Properties(*this), "PlaySoundFX").CStr());
        }
    }
    m_pCanvas->Update(fStep);
    if (m_pCanvas->IsComplete() && m_pCanvas->GetFade() == 0.0f) {
        // Disabling comes first: later steps return early, so the event is sent once, and Render
        // skips the canvas whose textures are released below.
        m_bEnabled = false;
        CQuestErasingObjectEvent event(this);
        GetObjectHost().NotifyOpenPuzzle(event.AsValue());
        GetEraseCanvas()->ReleaseTextures(true);
    }
    m_bPressed = p.bDown;
    (void)fTime;
}

void CQuestErasingObject::Render(float fAlpha)
{
    if (!m_bEnabled || !m_pCanvas)
        return;
    // The view is taken again at draw time, since it may have moved after the last step, and the
    // rectangles are recomputed from it before drawing.
    m_pCanvas->FollowView(GetObjectHost().GetViewTransform());
    m_pCanvas->UpdateRects();
    m_pCanvas->Render(fAlpha);
}

void CQuestErasingObject::PrepareForLocation()
{
    if (!m_pCanvas.IsLive())
        UpdateStep(0.0, 0.0, false);
    // There is no early return on m_bPrepared as in the base class, so each call asks for the
    // texture again.
    m_pCanvas->EnsureTexture();
    m_bPrepared = true;
}
