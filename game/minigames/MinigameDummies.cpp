/*
 * Runs a board where parts from a scrolling strip are carried to dummies until each one is locked
 * on its own. Load builds parts, strip, dummies and help from the place's layers; StepUpdate then
 * drives the final animation, the help, the carried part or clicks, the strip and the flashes, in
 * that order, and the first two can end the step early. The list m_parts holds the parts and is
 * also their back-to-front draw order, which a drop may rearrange while the strip keeps its own
 * order of slots. A drop runs through CanPlace, SitOn, Lock and CheckWin, and the last lock starts
 * the closing animation.
 */
#include "game/minigames/MinigameDummies.h"

#include "engine/app/Input.h"
#include "engine/controls/DesktopManager.h"
#include "engine/core/Color.h"
#include "engine/core/Exception.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Graphics.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Tween.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/dialogs/screens/ScreenView.h"
#include "game/dialogs/screens/TweenGroup.h"
#include "game/minigames/MiniGameTiming.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>
#include <cmath>

using Engine::CRefPtr;
using Engine::CString;
using Engine::Geometry::CRect;
using Engine::Geometry::CVector2;

namespace {

// The cursor the game asks for over its buttons.
constexpr int32_t kDummiesPointerCursor = 12;
constexpr float kDummiesOutlineTolerance = 2.0f;
constexpr double kDummiesFlashRise = 0.25;
constexpr double kDummiesHelpFade = 0.2;
constexpr uint32_t kDummiesOpaqueWhite = 0xFFFFFFFFu;

CVector2 DummiesRectCentre(const CRect& r) { return {(r.left + r.right) * 0.5f, (r.top + r.bottom) * 0.5f}; }

// The object's region moved into the place and flattened; without a region the four corners of its bounds.
void DummiesBuildOutline(const PlaceSDK::CPlaceObject& object, Engine::Geometry::CPolyline& outline)
{
    if (object.GetMask() != nullptr) {
        outline.BuildFromSpline(PlaceSDK::GetWorldRegion(object), kDummiesOutlineTolerance);
        return;
    }
    const CRect r = PlaceSDK::GetWorldBounds(object);
    outline.Clear();
    // The corners go round the rectangle in order, so the outline follows its edges and does not
    // cross itself.
    outline.AddPoint({r.left, r.top, 0.0f});
    outline.AddPoint({r.right, r.top, 0.0f});
    outline.AddPoint({r.right, r.bottom, 0.0f});
    outline.AddPoint({r.left, r.bottom, 0.0f});
}

// Every object a place file loads has its handle; a layer object without one is a broken place.
PlaceSDK::CPlaceObjectInstance& DummiesHandleOf(PlaceSDK::CPlaceObject& object)
{
    if (object.GetInstance() == nullptr)
        throw Engine::CException("CMinigameDummies::Load(...) : FAILED : Object '%s' has no handle",
                                 object.GetName().CStr());
    return *object.GetInstance();
}

// White with the given opacity in the top byte. The clamp keeps the shift in range: 128 gives
// 0x80FFFFFF, 300 counts as 255 and gives 0xFFFFFFFF, and a negative value gives 0x00FFFFFF.
uint32_t DummiesWhiteWithAlphaByte(int32_t nAlpha)
{
    return 0x00FFFFFFu | (static_cast<uint32_t>(std::clamp(nAlpha, 0, 255)) << 24);
}

}  // namespace

// --- Shared helpers ---

CRefPtr<Engine::CTweenFloatAccelDecel> CMinigameDummies::NewTween(const CRefPtr<CTweenGroup>& pTweens, float fFrom,
                                                                  float fTo, double dDuration, double dAccel,
                                                                  double dDecel)
{
    // The delay is fixed at 0, so tweens made here begin without a wait; MakeGameTween is the
    // variant that takes a delay.
    return CRefPtr<Engine::CTweenFloatAccelDecel>(new Engine::CTweenFloatAccelDecel(
        CRefPtr<Engine::CTweenNode>(pTweens.Get()), fFrom, fTo, 0.0, dDuration, dAccel, dDecel));
}

// Accepts null and objects of other kinds and answers null for them, so callers can pass an object
// straight in and test only the result.
Engine::Graphics::CSpriteInstance* CMinigameDummies::SpriteOf(const PlaceSDK::CPlaceObjectInstance* pObject)
{
    if (pObject == nullptr || pObject->GetObject().GetTypeId() != PlaceSDK::CPlaceObject::TYPE_SPRITE)
        return nullptr;
    const auto* pSprite = dynamic_cast<const PlaceSDK::CPlaceSpriteInstance*>(pObject);
    return pSprite != nullptr ? pSprite->m_pSpriteInstance : nullptr;
}

// Each axis is worked out by itself: a size of 100 with a scale of 1.5 over a frame 50 wide gives
// 100 * 1.5 / 50 = 3. The test for a positive frame size also keeps the division away from zero.
CVector2 CMinigameDummies::SpriteScale(const PlaceSDK::CPlaceObjectInstance& object)
{
    // The frame is stretched to the object's size on screen; an empty frame is drawn as it is.
    const PlaceSDK::CPlaceTransform& t = object.GetObject().GetTransform();
    const float fFrameWidth = PlaceSDK::GetFrameWidth(object, -1);
    const float fFrameHeight = PlaceSDK::GetFrameHeight(object);
    return {fFrameWidth > 0.0f ? t.size.x * t.scale.x / fFrameWidth : 1.0f,
            fFrameHeight > 0.0f ? t.size.y * t.scale.y / fFrameHeight : 1.0f};
}

bool CMinigameDummies::IsTweenOver(const Engine::CTweenFloatAccelDecel& tween) { return IsFadeTweenOver(tween); }

bool CMinigameDummies::RectHolds(const CRect& rect, float x, float y)
{
    return x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom;
}

// --- The game ---

CMinigameDummies::CMinigameDummies(Engine::CGameApplication* pApp) : CMiniGame(pApp) {}

// The call is qualified because virtual dispatch in a destructor goes no further down than this
// class. CloseDialogs may have run before, so its clearing has to stay repeatable.
CMinigameDummies::~CMinigameDummies() { CMinigameDummies::CloseDialogs(); }

void CMinigameDummies::Load()
{
    // The base loads first, because the scene place is dereferenced on the next line and
    // everything below is read from it.
    CMiniGame::Load();
    PlaceSDK::CPlaceFile& place = *ScenePlace();

    // The clip is optional: the flag is reset first and set only when both the layer and the
    // object are found, and Render clips only when it is set.
    m_bHasClip = false;
    if (PlaceSDK::CPlaceLayerInstance* pBg = place.FindLayer("bg"))
        if (PlaceSDK::CPlaceObjectInstance* pClip = pBg->FindObject("clip")) {
            m_clipRect = PlaceSDK::ObjectScreenRect(pClip->GetObject().GetTransform());
            m_bHasClip = true;
        }

    PlaceSDK::CPlaceLayerInstance* pInventory = place.GetLayer("inventory");
    PlaceSDK::CPlaceLayerInstance* pBg = place.GetLayer("bg");
    const CRect stripRect = PlaceSDK::ObjectScreenRect(pBg->GetObject("inventory_rect")->GetObject().GetTransform());
    // The strip has to exist before the loop below, which gives every part its slot as it is made.
    m_pStrip = CRefPtr<CPartStrip>(new CPartStrip(*this, stripRect));

    // An icon and its scene object are paired by name across the two layers. The parts enter the
    // strip and m_parts in the order of the icons, so the slots and the draw order start out the
    // same and drift apart only through later drops.
    for (PlaceSDK::CPlaceObject* pIcon : pInventory->GetLayer()->GetObjects()) {
        PlaceSDK::CPlaceObjectInstance* pScene = pBg->GetObjectByName(pIcon->GetName());
        CRefPtr<CPart> pPart(new CPart(*this, *pScene, DummiesHandleOf(*pIcon)));
        m_pStrip->AddPart(pPart);
        m_parts.push_back(pPart);
    }

    PlaceSDK::CPlaceLayerInstance* pButtons = place.GetLayer("buttons");
    m_pStrip->SetLeftArrow(*pButtons->GetObject("button_left"));
    m_pStrip->SetRightArrow(*pButtons->GetObject("button_right"));

    // The layer's order is kept, and it decides which dummy wins when a drop lies inside two
    // outlines.
    for (PlaceSDK::CPlaceObject* pObject : place.GetLayer("quest")->GetLayer()->GetObjects())
        m_dummies.emplace_back(new CDummy(*pObject));

    ReadHelpLayer();

    GameApp()->RunLoadingJob(false, false, -1, 0.0);
}

// Groups become panels and a lone "button_help" becomes the help button. Within a group the order
// of the children matters, since a button joins the panel begun by the "dlg" before it, and a
// second "dlg" begins a new panel without the earlier buttons.
void CMinigameDummies::ReadHelpLayer()
{
    for (PlaceSDK::CPlaceObject* pObject : ScenePlace()->GetLayer("help")->GetLayer()->GetObjects()) {
        if (auto* pGroup = Engine::DynamicCast<PlaceSDK::CPlaceGroupObject>(pObject)) {
            CRefPtr<CHelpPanel> pPanel;
            for (PlaceSDK::CPlaceObject* pChild : pGroup->GetChildren()) {
                if (!pChild->HasProperty("control"))
                    continue;
                const CString control = pChild->GetStringProperty("control");
                if (control.Equals("button")) {
                    // A button before the panel's background has no panel to join.
                    if (pPanel)
                        pPanel->AddButton(CRefPtr<CHelpButton>(new CHelpButton(DummiesHandleOf(*pChild))));
                } else if (control.Equals("dlg")) {
                    pPanel = CRefPtr<CHelpPanel>(new CHelpPanel(DummiesHandleOf(*pChild)));
                }
            }
            // A group without a "dlg" leaves the panel found so far alone; with several complete
            // groups the last one is kept.
            if (pPanel)
                m_pHelpPanel = pPanel;
            continue;
        }
        const CString control = pObject->GetStringProperty("control");
        if (control.Equals("button") && pObject->GetName().Equals("button_help"))
            m_pHelpButton = CRefPtr<CHelpButton>(new CHelpButton(DummiesHandleOf(*pObject)));
    }
}

// Dropping the strip also switches the game off: StepUpdate and Render both return early while
// m_pStrip is null.
void CMinigameDummies::CloseDialogs()
{
    CMiniGame::CloseDialogs();
    m_parts.clear();
    m_dummies.clear();
    m_pDraggedPart = nullptr;
    m_pStrip = nullptr;
    m_pHelpButton = nullptr;
    m_pHelpPanel = nullptr;
}

CVector2 CMinigameDummies::PointerPosition() const
{
    return GetPointerInGame();
}

// The desktop and the graphics device are told separately, and either may be absent. It is called
// in each step in which the pointer is over a help button that reacts.
void CMinigameDummies::ShowPointerCursor()
{
    if (auto* pDesktop = dynamic_cast<Engine::Controls::CDesktopManager*>(GameApp()->GetDesktop()))
        pDesktop->SetCursorId(kDummiesPointerCursor);
    if (Engine::IGameGraphics* pGraphics = GameApp()->GetGameGraphics())
        pGraphics->SetCursor(kDummiesPointerCursor);
}

void CMinigameDummies::StepUpdate(double fTime, double fStep)
{
    CMiniGame::StepUpdate(fTime, fStep);
    // The base's step has run by now in every case; only the game's own input and animation stop
    // while it is busy, won or without a strip.
    if (IsBusy() || IsWon() || !m_pStrip)
        return;

    // The final animation takes no input; once played the game is complete.
    if (m_pFinalTween) {
        // The tween's value is the sub-scene's time itself, because StartFinalAction runs it from
        // 0 to the length of the animation.
        ScenePlace()->SetSubSceneTimeByName("final_action", m_pFinalTween->GetValue());
        if (IsTweenOver(*m_pFinalTween)) {
            m_pFinalTween = nullptr;
            OnComplete();
        }
        return;
    }

    const CVector2 point = PointerPosition();
    // Without an input device both stay false, so the step sees neither a press nor a release.
    bool bNow = false;
    bool bBefore = false;
    if (Engine::CInput* pInput = GameApp()->GetInput()) {
        bNow = pInput->GetMouse().m_buttons[0] != 0;
        bBefore = pInput->GetMouse().m_prevButtons[0] != 0;
    }
    // The frame's edges are taken in its last step only, so that a click counts once.
    const bool bLastStep = GameApp()->IsLastStep();
    const bool bReleased = bLastStep && bBefore && !bNow;
    const bool bPressed = bLastStep && !bBefore && bNow;

    // A shown panel ends the step here, so a carried part stays where it was and the strip and the
    // flashes stand still until the panel is closed.
    if (UpdateHelp(point, bReleased, bNow, fTime, fStep))
        return;

    // The part is moved to the pointer before the drop is handled, because DropDraggedPart looks
    // for a dummy at the part's position.
    if (m_pDraggedPart) {
        m_pDraggedPart->UpdateFlash();
        m_pDraggedPart->SetPosition(point.x, point.y);
        if (bReleased)
            DropDraggedPart();
    } else if (bReleased) {
        // Picking up and dropping take two separate releases: a part taken from its slot here is
        // dropped by the branch above in a later step. The strip sees the release before
        // TakePartOff, so a part going back into the strip has no slot yet when this click is
        // tested.
        m_pStrip->OnClick(point.x, point.y);
        TakePartOff(point);
    }
    if (bPressed)
        m_pStrip->OnPress(point.x, point.y);

    m_pStrip->Update();
    for (const CRefPtr<CPart>& pPart : m_parts)
        pPart->UpdateFlash();
}

// Returns true when the panel is shown and the caller must leave the board alone. The button
// states are rebuilt from the pointer in every step, so the order is reset, hover, release, press,
// with the later call deciding the state.
bool CMinigameDummies::UpdateHelp(const CVector2& point, bool bReleased, bool bHeld, double fTime, double fStep)
{
    // Without its panel or its button the game has no help.
    if (!m_pHelpPanel || !m_pHelpButton)
        return false;
    CHelpPanel& panel = *m_pHelpPanel;
    CHelpButton& button = *m_pHelpButton;

    // Without this the button would keep the hovered or pressed state of an earlier step in those
    // steps where the shown panel returns before the button is tested.
    button.Reset();
    // Runs while the panel is hidden as well, since a fade-out is still under way after the panel
    // stops counting as shown.
    panel.Update(fTime, fStep);
    panel.Hover(point.x, point.y);
    if (bReleased) {
        panel.Release(point.x, point.y);
        if (panel.IsOverCloseButton(point.x, point.y))
            panel.Show(false, GetTweenGroup());
    }
    if (bHeld)
        panel.Press(point.x, point.y);
    if (panel.IsOverCloseButton(point.x, point.y))
        ShowPointerCursor();
    if (panel.IsShown())
        return true;

    if (button.HitTest(point.x, point.y))
        ShowPointerCursor();
    // The press comes after the hit tests because HitTest writes 0 or 1 into the state and would
    // wipe out a pressed 2.
    if (bReleased) {
        button.Release(point.x, point.y);
        if (button.HitTest(point.x, point.y))
            panel.Show(true, GetTweenGroup());
    }
    if (bHeld)
        button.Press(point.x, point.y);
    return false;
}

void CMinigameDummies::TakePartOff(const CVector2& point)
{
    for (const CRefPtr<CPart>& pPart : m_parts) {
        CPart& part = *pPart;
        // A part on its own dummy is locked and can no longer be removed; only one sitting on a
        // wrong dummy gets past these tests.
        if (part.IsInStrip() || !part.IsOnDummy() || part.IsLocked() || !part.HitTest(point.x, point.y))
            continue;
        // TakeOff leaves the position unchanged, so the flight back begins where the part sat, and
        // with the part off its dummy Draw shows the icon during that flight.
        part.TakeOff();
        m_pStrip->InsertPart(pPart);
        PlaySoundIfPresent(kWrongSound, false);
        return;
    }
}

// Settles a carried part in one of two ways: it sits on a dummy and loses its slot, or it returns
// to the strip. A dummy counts as hit when its outline contains the part's centre, so how far the
// picture overlaps it makes no difference.
void CMinigameDummies::DropDraggedPart()
{
    // This reference of its own stays valid after m_pDraggedPart is cleared, and AddPart below
    // needs it as well.
    const CRefPtr<CPart> pPart = m_pDraggedPart;
    CPart& part = *pPart;

    CRefPtr<CDummy> pTarget;
    for (const CRefPtr<CDummy>& pDummy : m_dummies)
        if (pDummy->GetOutline().ContainsPoint(part.GetPosition().x, part.GetPosition().y) && CanPlace(*pDummy, part)) {
            pTarget = pDummy;
            break;
        }
    // The dummy the part belongs to is needed as the reference for the offset below. If no dummy
    // has the name in "QuestObject", the drop is refused even though a target was found.
    CRefPtr<CDummy> pOwn;
    if (pTarget)
        for (const CRefPtr<CDummy>& pDummy : m_dummies)
            if (pDummy->GetName().Equals(part.GetQuestObject())) {
                pOwn = pDummy;
                break;
            }

    if (pTarget && pOwn) {
        // On another dummy the part sits as it would on its own.
        const CVector2 ownCentre = DummiesRectCentre(pOwn->GetRect());
        // The offset between scene picture and own dummy is carried over. With the own dummy's
        // centre at (100, 200), the scene centre at (100, 150) and the target's centre at (300,
        // 200), the part lands at (300, 150). When the target is the own dummy the terms cancel
        // and the part lands exactly on its scene centre.
        const CVector2 sceneCentre = DummiesRectCentre(part.GetSceneRect());
        const CVector2 targetCentre = DummiesRectCentre(pTarget->GetRect());
        part.SitOn(pTarget,
                   {targetCentre.x - (ownCentre.x - sceneCentre.x), targetCentre.y - (ownCentre.y - sceneCentre.y)});
        if (part.GetQuestObject().Equals(pTarget->GetName())) {
            part.Lock();
            PlaySoundIfPresent(kCorrectSound, false);
        } else {
            PlaySoundIfPresent(kWrongSound, false);
        }
        ApplyDrawOrder(part);
        // The slot is given up only after a successful placement; until then the part keeps it, so
        // a refused drop has a place to fly back to.
        m_pStrip->RemovePart(part);
        m_pDraggedPart = nullptr;
    } else {
        // Beside the dummies, on one that refuses it or without a dummy of its own: back to its slot, silently.
        if (CRefPtr<CStripSlot> pSlot = m_pStrip->FindSlot(part))
            pSlot->StartFlight(GetTweenGroup());
        else
            m_pStrip->AddPart(pPart);
        part.TakeOff();
        m_pDraggedPart = nullptr;
    }
    // Also reached after a refused drop, where it does nothing because the part just returned is
    // not locked.
    CheckWin();
}

// Looks at the parts already sitting on the dummy, locked ones included. If a dummy holds types 2
// and 5, another 5 is refused and an 8 is accepted; an empty dummy takes anything but an 8. The
// carried part does not count against itself, as it is on no dummy.
bool CMinigameDummies::CanPlace(const CDummy& dummy, const CPart& part) const
{
    bool bHoldsBase = false;
    for (const CRefPtr<CPart>& pOther : m_parts) {
        if (pOther->GetDummy().Get() != &dummy || !pOther->IsOnDummy())
            continue;
        // An untyped part matches no other part.
        if (pOther->GetPartType() != kNoType && pOther->GetPartType() == part.GetPartType())
            return false;
        if (pOther->GetPartType() == kTypeBase)
            bHoldsBase = true;
    }
    return bHoldsBase || part.GetPartType() != kTypeTop;
}

// Parts are matched by address, so two parts with equal properties are still told apart.
std::vector<CRefPtr<CMinigameDummies::CPart>>::iterator CMinigameDummies::FindPartEntry(const CPart& part)
{
    return std::find_if(m_parts.begin(), m_parts.end(),
                        [&](const CRefPtr<CPart>& pPart) { return pPart.Get() == &part; });
}

// Moves one entry to the end and keeps the others in order: bringing B forward in A B C D gives A
// C D B. It reorders m_parts itself, so it must not be called from inside a loop over that list.
void CMinigameDummies::BringToFront(const CPart& part)
{
    const auto it = FindPartEntry(part);
    if (it != m_parts.end())
        std::rotate(it, it + 1, m_parts.end());
}

// The mirror image of BringToFront: sending C back in A B C D gives C A B D.
void CMinigameDummies::SendToBack(const CPart& part)
{
    const auto it = FindPartEntry(part);
    if (it != m_parts.end())
        std::rotate(m_parts.begin(), it, it + 1);
}

// Parts of any other type, untyped ones included, keep the place they have in the list.
void CMinigameDummies::ApplyDrawOrder(const CPart& part)
{
    if (part.GetPartType() == kTypeBase || part.GetPartType() == kTypeTop)
        BringToFront(part);
    else if (part.GetPartType() == kTypeUnder)
        SendToBack(part);
}

void CMinigameDummies::CheckWin()
{
    const auto nLocked =
        std::count_if(m_parts.begin(), m_parts.end(), [](const CRefPtr<CPart>& pPart) { return pPart->IsLocked(); });
    if (static_cast<size_t>(nLocked) < m_parts.size())
        return;
    for (const CRefPtr<CPart>& pPart : m_parts)
        pPart->ShowSceneObject();
    StartFinalAction();
}

void CMinigameDummies::StartFinalAction()
{
    // A second call while the animation runs must not start it over.
    if (m_pFinalTween)
        return;
    Engine::Scene::CScene* pScene = ScenePlace()->GetScene();
    // Without the animation the last placement completes the game at once.
    if (pScene == nullptr || !PlaceSDK::FindSubScene(*pScene, "final_action")) {
        OnComplete();
        return;
    }
    // The length serves as both end value and duration: a sub-scene of 4 seconds gives a tween
    // from 0 to 4 over 4 seconds, which StepUpdate can use directly as the sub-scene's time.
    const auto fLength = static_cast<float>(SubSceneDuration(*pScene, "final_action"));
    m_pFinalTween = NewTween(GetTweenGroup(), 0.0f, fLength, fLength, 0.0, 0.0);
}

// Draws from back to front: the background, the placed parts, the strip, the carried part over the
// strip, and the help on top of it all.
void CMinigameDummies::Render()
{
    Engine::Graphics::CGraphics* pGraphics = ScreenGraphics(GameApp());
    if (pGraphics == nullptr || !ScenePlace() || !m_pStrip)
        return;
    // The clip is begun and ended under the same flag, so the two calls stay paired.
    if (m_bHasClip)
        BeginGameClip(m_clipRect);
    Engine::Graphics::CDrawContext context(pGraphics);
    if (PlaceSDK::CPlaceLayerInstance* pBg = ScenePlace()->FindLayer("bg"))
        ScenePlace()->RenderLayerTo(context, *pBg->GetLayer(), 0.0f, 0.0f, 1.0f);
    // The background is flushed before sorting is switched off, so what it queued is drawn under
    // the sorted setting and beneath the parts.
    context.Flush();

    // The parts on the board keep the list's order.
    context.m_bSort = false;
    // A part that still has a slot is left to the strip; the carried one gets its own call further
    // down.
    for (const CRefPtr<CPart>& pPart : m_parts)
        if (!pPart->IsInStrip())
            pPart->Draw(context);
    context.m_bSort = true;

    m_pStrip->Draw(context);
    if (m_pDraggedPart)
        m_pDraggedPart->Draw(context);
    if (m_pHelpButton)
        m_pHelpButton->Draw(context);
    if (m_pHelpPanel)
        m_pHelpPanel->Draw(context);

    if (m_bHasClip)
        EndGameClip();
    context.Flush();
}

// --- A part ---

CMinigameDummies::CPart::CPart(CMinigameDummies& game, PlaceSDK::CPlaceObjectInstance& sceneObject,
                               PlaceSDK::CPlaceObjectInstance& icon)
    : m_pGame(&game), m_pSceneObject(&sceneObject), m_pIcon(&icon)
{
    // Rectangle, outline and properties all come from the scene object, while the icon supplies
    // only the picture and the slot's width. Both objects are kept as plain pointers, so the place
    // that owns them has to outlive the part.
    const PlaceSDK::CPlaceObject& scene = sceneObject.GetObject();
    m_sceneRect = PlaceSDK::ObjectScreenRect(scene.GetTransform());
    DummiesBuildOutline(scene, m_outline);
    // Without the property the type stays kNoType, which CanPlace never treats as a duplicate.
    if (scene.HasProperty("PartType"))
        m_nPartType = scene.GetIntProperty("PartType");
    if (scene.HasProperty("QuestObject"))
        m_questObject = scene.GetStringProperty("QuestObject");
}

CMinigameDummies::CPart::~CPart() = default;

float CMinigameDummies::CPart::IconWidth() const
{
    return static_cast<float>(PlaceSDK::PlaceObjectScaledSize(m_pIcon->GetObject()).right);
}

void CMinigameDummies::CPart::SetPosition(float x, float y) { m_position = {x, y}; }

// The flag and the dummy are set together here and cleared together in TakeOff; CanPlace relies on
// both. The caller has to ask CanPlace beforehand.
void CMinigameDummies::CPart::SitOn(const CRefPtr<CDummy>& pDummy, const CVector2& position)
{
    m_bOnDummy = true;
    m_position = position;
    m_pDummy = pDummy;
}

// Once the scene object is visible the "bg" layer draws the part, so from here on Draw adds
// nothing but the flash.
void CMinigameDummies::CPart::Lock()
{
    ShowSceneObject();
    m_bLocked = true;
    StartFlash();
}

void CMinigameDummies::CPart::TakeOff()
{
    m_bOnDummy = false;
    m_pDummy = nullptr;
}

void CMinigameDummies::CPart::ShowSceneObject()
{
    m_pSceneObject->GetObject().SetFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN, false);
}

bool CMinigameDummies::CPart::HitTest(float x, float y) const
{
    if (!m_bOnDummy)
        return false;
    // The scene rectangle is re-centred on the part's position and the point is then shifted back
    // to where the outline was built. For a scene rectangle from (100, 100) to (200, 300) and a
    // position of (400, 250), r runs from (350, 150) to (450, 350), and a click at (360, 170) is
    // tested as (110, 120).
    const float w = m_sceneRect.right - m_sceneRect.left;
    const float h = m_sceneRect.bottom - m_sceneRect.top;
    const CRect r{m_position.x - w / 2.0f, m_position.y - h / 2.0f, m_position.x + w / 2.0f, m_position.y + h / 2.0f};
    if (!RectHolds(r, x, y))
        return false;
    // With no outline points there is nothing to refine, so the rectangle alone decides.
    if (m_outline.GetPointCount() == 0)
        return true;
    // The outline lies at the authored place.
    return m_outline.ContainsPoint(x - r.left + m_sceneRect.left, y - r.top + m_sceneRect.top);
}

void CMinigameDummies::CPart::StartFlash()
{
    m_fFlash = 0.0f;
    m_fFlashDuration = 0.5f;
    m_bFlashing = true;
    // The tween covers the rise only, half of the 0.5 seconds; UpdateFlash adds the fall when it
    // ends.
    if (CMinigameDummies* pGame = m_pGame.Get())
        m_pFlashTween = NewTween(pGame->GetTweenGroup(), 0.0f, 1.0f, m_fFlashDuration * 0.5, 0.0, 0.0);
}

void CMinigameDummies::CPart::UpdateFlash()
{
    if (!m_pFlashTween)
        return;
    m_fFlash = m_pFlashTween->GetValue();
    if (!IsTweenOver(*m_pFlashTween))
        return;
    // The rise is followed by the fall; the fall's end ends the flash.
    CMinigameDummies* pGame = m_pGame.Get();
    // The target value tells the two halves apart: the rise ends at 1 and the fall at 0. The fall
    // begins at the brightness just read, so there is no jump between them.
    if (m_pFlashTween->m_fTo > 0.0f && pGame != nullptr) {
        m_pFlashTween = NewTween(pGame->GetTweenGroup(), m_fFlash, 0.0f, m_fFlashDuration * 0.5, 0.0, 0.0);
        return;
    }
    m_fFlash = 0.0f;
    m_bFlashing = false;
    m_pFlashTween = nullptr;
}

void CMinigameDummies::CPart::Draw(Engine::Graphics::CDrawContext& context) const
{
    // Off a dummy, so carried or flying, the part looks like its icon; on a dummy it is drawn with
    // the scene picture instead.
    if (Engine::Graphics::CSpriteInstance* pIcon = SpriteOf(m_pIcon); pIcon != nullptr && !m_bOnDummy) {
        Engine::Graphics::DrawSpriteScaledCentered(context, *pIcon, m_position, SpriteScale(*m_pIcon),
                                                   kDummiesOpaqueWhite);
        context.Flush();
    }
    Engine::Graphics::CSpriteInstance* pScene = SpriteOf(m_pSceneObject);
    if (pScene == nullptr)
        return;
    const CVector2 scale = SpriteScale(*m_pSceneObject);
    // Covers a part on a wrong dummy. The hidden flag is checked too, because a visible scene
    // object is already drawn by its layer.
    if (m_bOnDummy && !m_bLocked && m_pSceneObject->GetObject().HasFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN)) {
        Engine::Graphics::DrawSpriteRotated(context, *pScene, m_position, 0.0f, scale, kDummiesOpaqueWhite, 4);
        context.Flush();
    }
    // The brightness becomes the opacity byte by truncation: 0.5 * 255.5 = 127.75 gives 127, and
    // 1.0 gives 255.
    if (m_bFlashing) {
        Engine::Graphics::DrawSpriteRotated(context, *pScene, m_position, 0.0f, scale,
                                            DummiesWhiteWithAlphaByte(static_cast<int32_t>(m_fFlash * 255.5f)),
                                            0x204);
        context.Flush();
    }
}

// --- A dummy ---

CMinigameDummies::CDummy::CDummy(const PlaceSDK::CPlaceObject& object)
    : m_rect(PlaceSDK::ObjectScreenRect(object.GetTransform())), m_name(object.GetName())
{
    // The two shapes serve different ends: the outline decides whether a drop hits the dummy, the
    // rectangle's centre where the part then sits.
    DummiesBuildOutline(object, m_outline);
}

// --- The help ---

bool CMinigameDummies::CHelpButton::HitTest(float x, float y)
{
    const bool bHit = RectHolds(PlaceSDK::ObjectScreenRect(m_pObject->GetObject().GetTransform()), x, y);
    m_nState = bHit ? 1 : 0;
    return bHit;
}

void CMinigameDummies::CHelpButton::Press(float x, float y)
{
    if (HitTest(x, y))
        m_nState = 2;
}

// Ends in state 0 on or off the button; the hit test UpdateHelp makes next for the help button
// brings the hover back.
void CMinigameDummies::CHelpButton::Release(float x, float y)
{
    if (HitTest(x, y))
        m_nState = 0;
}

void CMinigameDummies::CHelpButton::Draw(Engine::Graphics::CDrawContext& context, float fAlpha)
{
    Engine::Graphics::CSpriteInstance* pSprite = SpriteOf(m_pObject);
    if (pSprite == nullptr)
        return;
    // The state doubles as the frame number, so it must be set on the sprite before the draw call.
    PlaceSDK::SetFrameClamped(*m_pObject, m_nState);
    const Engine::Geometry::CVector3& p = m_pObject->GetObject().GetTransform().position;
    Engine::Graphics::DrawSpriteScaledCentered(context, *pSprite, CVector2{p.x, p.y}, CVector2{1.0f, 1.0f},
                                               Engine::CColor::WhiteWithAlpha(fAlpha));
    context.Flush();
}

// The shown flag changes at once, so input follows the new state while the picture is still
// fading. The fade starts from 0 or 1 whatever the current opacity is.
void CMinigameDummies::CHelpPanel::Show(bool bVisible, const CRefPtr<CTweenGroup>& pTweens)
{
    m_bShown = bVisible;
    m_pAlphaTween = NewTween(pTweens, bVisible ? 0.0f : 1.0f, bVisible ? 1.0f : 0.0f, kDummiesHelpFade, 1.0, 1.0);
}

void CMinigameDummies::CHelpPanel::Update(double /*fTime*/, double /*fStep*/)
{
    if (m_pAlphaTween) {
        // The value is read before a finished tween is dropped, so m_fAlpha keeps the final
        // opacity once the tween is gone.
        m_fAlpha = m_pAlphaTween->GetValue();
        if (IsTweenOver(*m_pAlphaTween))
            m_pAlphaTween = nullptr;
    }
    for (const CRefPtr<CHelpButton>& pButton : m_buttons)
        pButton->Reset();
}

void CMinigameDummies::CHelpPanel::Hover(float x, float y)
{
    // The results are ignored on purpose; the calls are made for the state that HitTest stores.
    if (m_bShown)
        for (const CRefPtr<CHelpButton>& pButton : m_buttons)
            pButton->HitTest(x, y);
}

void CMinigameDummies::CHelpPanel::Press(float x, float y)
{
    if (m_bShown)
        for (const CRefPtr<CHelpButton>& pButton : m_buttons)
            pButton->Press(x, y);
}

void CMinigameDummies::CHelpPanel::Release(float x, float y)
{
    if (m_bShown)
        for (const CRefPtr<CHelpButton>& pButton : m_buttons)
            pButton->Release(x, y);
}

bool CMinigameDummies::CHelpPanel::IsOverCloseButton(float x, float y)
{
    if (!m_bShown)
        return false;
    // The loop goes on after a match and HitTest comes first in the condition, so every button has
    // its hover state refreshed.
    bool bOver = false;
    for (const CRefPtr<CHelpButton>& pButton : m_buttons)
        if (pButton->HitTest(x, y) && pButton->GetObject()->GetObject().GetName().Equals("button_close"))
            bOver = true;
    return bOver;
}

void CMinigameDummies::CHelpPanel::Draw(Engine::Graphics::CDrawContext& context)
{
    // Background and buttons share this one opacity, so the panel fades as a whole.
    const float fAlpha = std::clamp(m_fAlpha, 0.0f, 1.0f);
    if (Engine::Graphics::CSpriteInstance* pSprite = SpriteOf(m_pBackground)) {
        const Engine::Geometry::CVector3& p = m_pBackground->GetObject().GetTransform().position;
        Engine::Graphics::DrawSpriteScaledCentered(context, *pSprite, CVector2{p.x, p.y}, CVector2{1.0f, 1.0f},
                                                   Engine::CColor::WhiteWithAlpha(fAlpha));
        context.Flush();
    }
    for (const CRefPtr<CHelpButton>& pButton : m_buttons)
        pButton->Draw(context, fAlpha);
}
