// The symbol-wheel lock's work: its wheels' scrolling and fitting, the code check, the valve, the block's sounds,
// its step, drawing, hints and save.

#include "engine/app/GameApplication.h"
#include "game/quest/QuestLogicObjectChapter3CodeLock.h"

#include "engine/app/Input.h"
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/ValueHelpers.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Graphics.h"
#include "engine/scene/Scene.h"
#include "game/logic/QuestLogicController.h"
#include "game/part/QuestObjectHost.h"
#include "engine/sound/SampleBank.h"
#include "game/dialogs/Notebook.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestObject.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace {

// Runs a lock of vertical symbol strips, each scrolled by an up and a down button, whose indices
// are compared with codes read from the place. Init builds wheels, codes and buttons in parallel,
// so one index addresses the same wheel in each list. Update handles part fitting, clicks,
// scrolling and the valve in that order. With the validate button, pressing start checks the code
// and plays the valve, and completion waits for the valve to end; without it, the lock completes
// as soon as the wheels rest on the code. Render draws the strips inside a clip and the valve
// inside a scissor rectangle.
constexpr const char* kCodeLockClass = "CQuestLogicObjectChapter3CodeLock";
constexpr const char* kHandle = "handle";

Engine::Geometry::CRect RectOf(const PlaceSDK::CPlaceObjectInstance& object)
{
    return PlaceSDK::ObjectScreenRect(object.GetObject().GetTransform());
}

// Wheels, buttons and views are matched purely by their order within their layers, so a layer
// shorter than "@elements" is refused here instead of being read past its end. Reordering objects
// in one layer pairs them with other wheels.
PlaceSDK::CPlaceObjectInstance* NthObject(PlaceSDK::CPlaceFile& place, const char* pLayer, int32_t nIndex)
{
    PlaceSDK::CPlaceLayer& layer = *place.GetLayer(pLayer)->GetLayer();
    if (nIndex >= layer.GetObjectCount())
        CQuestLogicObject::RefuseContent(kCodeLockClass,
                                         Engine::CString::Format("layer '%s' has too few objects", pLayer).CStr());
    return layer.GetObject(nIndex)->GetInstance();
}

// Carries one button through a frame. Leaving the rectangle ends the hover and skips the click, so
// a release counts only while the pointer is over the button. On a release the button is lifted
// before the callback runs.
void FollowButton(CCodeLockButton& button, bool bOver, bool bHeld, bool bClick, const std::function<void()>& click)
{
    if (!bOver) {
        button.Leave();
        return;
    }
    if (bHeld)
        button.Press();
    if (bClick) {
        button.Lift();
        click();
    }
    button.Enter();
}

}  // namespace

// The strip is shifted up until symbol nIndex lies at the top of the view: with the view at 100,
// symbols 50 high and index 3, m_fY is -50, and the symbol's own top is -50 + 150 = 100. The index
// must lie between 0 and nLastIndex.
CCodeLockWheel::CCodeLockWheel(PlaceSDK::CPlaceObjectInstance* pStrip, const Engine::Geometry::CRect& view,
                               const Engine::Geometry::CRect& up, const Engine::Geometry::CRect& down,
                               float fSymbolHeight, int32_t nLastIndex, int32_t nIndex, bool bActive)
    : m_pStrip(pStrip), m_view(view), m_up(up), m_down(down), m_fX(view.left),
      m_fY(view.top - fSymbolHeight * static_cast<float>(nIndex)), m_fSymbolHeight(fSymbolHeight),
      m_nLastIndex(nLastIndex), m_nIndex(nIndex), m_bActive(bActive)
{
    const Engine::Geometry::CRect strip = RectOf(*pStrip);
    m_fStripWidth = strip.right - strip.left;
    m_fStripHeight = strip.bottom - strip.top;
}

// Changes the index at once and lets the drawing follow over half a second. Until UpdateScroll
// sees the tween end, the index may be -1 or one past the last. An unfitted or already moving
// wheel refuses, so steps never overlap and the index is at most one out of range.
bool CCodeLockWheel::Scroll(Engine::CTweenNode* pGroup, int32_t nDelta)
{
    if (!m_bActive || m_pTween)
        return false;
    m_nIndex += nDelta;
    m_pTween =
        CQuestLogicObject::StartTween(pGroup, m_fY, m_fY - static_cast<float>(nDelta) * m_fSymbolHeight, 0.5, 0.0, 0.0);
    return true;
}

// Going up selects the next symbol, which moves the strip towards smaller y.
bool CCodeLockWheel::StepUp(Engine::CTweenNode* pGroup) { return Scroll(pGroup, 1); }

bool CCodeLockWheel::StepDown(Engine::CTweenNode* pGroup) { return Scroll(pGroup, -1); }

// Wraps the wheel once its scroll has ended. With ten symbols of 50, a strip of 500 and the view
// at 100, stepping up from index 9 ends at y -400 with index 10; it becomes index 0 at y 100.
// Stepping down from 0 ends at y 150 and becomes index 9 at y -350. Both jumps equal one strip
// height, so the repeated copies in Draw hide them.
void CCodeLockWheel::UpdateScroll()
{
    if (!CQuestLogicObject::PollTween(m_pTween, m_fY))
        return;
    if (m_nIndex > m_nLastIndex) {
        m_nIndex = 0;
        m_fY = m_view.top;
    } else if (m_nIndex < 0) {
        m_nIndex = m_nLastIndex;
        m_fY = m_view.top - (m_fStripHeight - m_fSymbolHeight);
    }
}

// Only the fitted flag is stored. The index is not, so a loaded wheel stands where Init placed it.
void CCodeLockWheel::SerializeFitted(CArchive& archive)
{
    if (archive.IsWriting())
        archive.WriteBool(m_bActive);
    else
        m_bActive = archive.ReadBool();
}

// An unfitted wheel draws nothing, which leaves its place empty until a part is put in.
void CCodeLockWheel::Draw(Engine::Graphics::CDrawContext& context) const
{
    const auto* pSprite = dynamic_cast<PlaceSDK::CPlaceSpriteInstance*>(m_pStrip);
    if (!m_bActive || pSprite == nullptr || pSprite->m_pSpriteInstance == nullptr)
        return;
    // One copy above and one below fill the view while the strip scrolls past either end. At y 150
    // in a view starting at 100, the upper copy of a 500 high strip supplies the last symbol. The
    // clip set in Render cuts off the rest.
    for (const float fOffset : {-m_fStripHeight, 0.0f, m_fStripHeight})
        Engine::Graphics::DrawSprite(context, *pSprite->m_pSpriteInstance, m_fX, m_fY + fOffset, 0xFFFFFFFFu, 0x4);
}

CQuestLogicObjectChapter3CodeLock::CQuestLogicObjectChapter3CodeLock(CPartGame* pPartGame,
                                                                     LogicSDK::CLogicActionObjectBlock* pBlock)
    : CQuestLogicObject(pPartGame, pBlock)
{
}

// Reads one wheel per object of "@elements" and refuses a place whose measurements cannot give a
// valid wheel. Codes, buttons and wheels are appended together in each pass; CheckCode, Update and
// Render depend on these lists having the same order and length.
void CQuestLogicObjectChapter3CodeLock::Init(CQuestActionObjectController* pController)
{
    m_pController = pController;
    PlaceSDK::CPlaceFile& place = LoadPlaceFile();
    m_codeClip = RectOf(*place.GetLayer("bg")->GetObject("clipcodes"));
    PlaceSDK::CPlaceLayer& elements = *place.GetLayer("@elements")->GetLayer();
    for (int32_t i = 0; i < elements.GetObjectCount(); ++i) {
        PlaceSDK::CPlaceObjectInstance* pStrip = elements.GetObject(i)->GetInstance();
        if (!PlaceSDK::HasProperty(*pStrip, "code"))
            RefuseContent(
                kCodeLockClass,
                Engine::CString::Format("element '%s' has no \"code\"", pStrip->GetObject().GetName().CStr()).CStr());
        m_codes.push_back(PlaceSDK::GetIntProperty(*pStrip, "code"));
        PlaceSDK::CPlaceObjectInstance* pUp = NthObject(place, "@buttonsup", i);
        PlaceSDK::CPlaceObjectInstance* pDown = NthObject(place, "@buttonsdown", i);
        m_upButtons.emplace_back(new CCodeLockButton(pUp));
        m_downButtons.emplace_back(new CCodeLockButton(pDown));
        const Engine::Geometry::CRect view = RectOf(*NthObject(place, "@views", i));
        const Engine::Geometry::CRect strip = RectOf(*pStrip);
        const float fStripHeight = strip.bottom - strip.top;
        const float fViewHeight = view.bottom - view.top;
        // Must precede the division below, which uses this height as its divisor.
        if (fViewHeight <= 0.0f)
            RefuseContent(kCodeLockClass, "a view has no height");
        // The fraction is dropped: a strip of 520 over a view of 50 holds 10 symbols. The check
        // for less than one also protects the later division by nSymbols.
        const int32_t nSymbols = static_cast<int32_t>(fStripHeight / fViewHeight);
        if (nSymbols < 1)
            RefuseContent(kCodeLockClass, "a strip holds no whole symbol");
        // The strip's frame in pixels; a strip drawn without a sprite measures by its own height.
        const float fFrame = PlaceSDK::GetFrameHeight(*pStrip);
        const int32_t nPixels = static_cast<int32_t>(fFrame > 0.0f ? fFrame : fStripHeight);
        const int32_t nLastIndex = nSymbols - 1;
        // A wheel is fitted from the start unless the property says false; then it waits for
        // FitPart.
        bool bActive = true;
        if (PlaceSDK::HasProperty(*pStrip, "ActivateOnUse"))
            bActive = PlaceSDK::GetBoolProperty(*pStrip, "ActivateOnUse");
        // The wheels start staggered below the last symbol.
        const int32_t nIndex = nLastIndex - i - 1;
        if (nIndex < 0)
            RefuseContent(kCodeLockClass, "more wheels than symbols");
        // The symbol height is a whole number of pixels, as both operands are integers: 505 pixels
        // over 10 symbols give 50.
        m_wheels.emplace_back(new CCodeLockWheel(pStrip, view, RectOf(*pUp), RectOf(*pDown),
                                                 static_cast<float>(nPixels / nSymbols), nLastIndex, nIndex, bActive));
    }
    PlaceSDK::CPlaceObjectInstance* pStart = place.GetLayer("@buttonstart")->GetObject("button_start");
    m_pStartButton = Engine::CRefPtr<CCodeLockButton>(new CCodeLockButton(pStart));
    if (PlaceSDK::HasProperty(*pStart, "enableValidateButton"))
        m_bValidateButton = PlaceSDK::GetBoolProperty(*pStart, "enableValidateButton");
    place.GetLayer("@other")->GetObject("bg_clip");
    place.GetLayer("bg")->GetObject("bg");
}

// Acceptance is remembered: once the code has matched, later calls return true without looking at
// the wheels. Before that, a disabled block fails the check even with the right symbols set.
// Without the validate button, a match also sets m_bCodeShown, after which Render no longer draws
// the strips.
bool CQuestLogicObjectChapter3CodeLock::CheckCode()
{
    if (m_bCodeAccepted)
        return true;
    if (!IsBlockEnabled())
        return false;
    if (IsCompleted())
        return true;
    size_t nMatching = 0;
    for (size_t i = 0; i < m_wheels.size() && i < m_codes.size(); ++i) {
        if (m_wheels[i]->GetIndex() == m_codes[i])
            ++nMatching;
    }
    // Every wheel must match its own code; a right symbol on the wrong wheel counts for nothing.
    if (nMatching != m_codes.size())
        return false;
    if (!m_bValidateButton)
        m_bCodeShown = true;
    m_bCodeAccepted = true;
    return true;
}

// Plays one of two stretches of the "handle" sub-scene, "1" for the right code and "2" for a wrong
// one. A valve already turning is left alone.
void CQuestLogicObjectChapter3CodeLock::StartValve(bool bFailed)
{
    if (m_pValveTween)
        return;
    Engine::Scene::CScene& scene = *GetPlaceFile()->GetScene();
    const Engine::CRefPtr<Engine::Scene::CSubScene> pHandle = PlaceSDK::FindSubScene(scene, kHandle);
    if (!pHandle)
        throw Engine::CException("Can't find sub-scene '%s' in place file '%s'", kHandle,
                                 GetPlaceFile()->GetPath().CStr());
    const Engine::Scene::CSceneInterval interval = pHandle->GetInterval(bFailed ? "2" : "1");
    // Interval bounds are divided by the scene's time scale to give sub-scene time. Bounds 60 and
    // 150 at scale 30 run from 2 to 5 over a duration of 3, so the tween's value is the time to
    // show.
    const double dRate = scene.GetTime().fScale;
    const float fStart = static_cast<float>(interval.dStart / dRate);
    const double dLength = (interval.dEnd - interval.dStart) / dRate;
    m_pValveTween =
        StartTween(GetObjectHost().GetUiTweenGroup(), fStart, fStart + static_cast<float>(dLength), dLength, 0.0, 0.0);
}

// Returns true for each frame that began with a valve tween, including the one where it ends, so
// the start button takes no press before the following frame. Completion needs an accepted code;
// after a failed turn the lock simply becomes usable again.
bool CQuestLogicObjectChapter3CodeLock::UpdateValve()
{
    if (!m_pValveTween)
        return false;
    float fTime = 0.0f;
    const bool bEnded = PollTween(m_pValveTween, fTime);
    GetPlaceFile()->SetSubSceneTimeByName(kHandle, fTime);
    if (bEnded && m_bCodeAccepted)
        MarkCompleted();
    return true;
}

// The sound's name comes from the properties of the block's master. A missing property or sound
// bank means silence, not an error.
void CQuestLogicObjectChapter3CodeLock::PlayBlockSample(const char* pProperty)
{
    const PlaceSDK::CPlaceCustomProperties& properties = GetBlock()->GetMaster()->m_properties;
    if (HasLogicProperty(properties, pProperty) && GetObjectHost().GetLocationSoundBank())
        GetObjectHost().GetLocationSoundBank()->PlayFx(ReadStringProperty(properties, pProperty).CStr());
}

// Puts a selected part into the first unfitted wheel that the touch square around the mouse
// overlaps. It returns after one wheel, so a square covering two gaps fills only the earlier one.
void CQuestLogicObjectChapter3CodeLock::FitPart()
{
    Engine::CRefPtr<CInventoryPanel> pInventory = GetObjectHost().GetInventoryPanel();
    CQuestObject* pItem = pInventory ? pInventory->GetSelected() : nullptr;
    if (pItem == nullptr || pItem->GetPlaceObject() == nullptr)
        return;
    // Only the first eight characters are compared, so names with any ending after "box_part" are
    // accepted.
    if (std::strncmp(pItem->GetPlaceObject()->GetObject().GetName().CStr(), "box_part", 8) != 0 ||
        (!WasButtonPressed() && !WasButtonReleased()))
        return;
    const Engine::CMouseState* pMouse =
        GetObjectHost().GetApplication() != nullptr && GetObjectHost().GetApplication()->GetInput() != nullptr
            ? &GetObjectHost().GetApplication()->GetInput()->GetMouse()
            : nullptr;
    if (pMouse == nullptr)
        return;
    const Engine::Geometry::CRect square =
        GetObjectHost().GetTouchSquare({static_cast<float>(pMouse->m_x), static_cast<float>(pMouse->m_y)});
    for (const Engine::CRefPtr<CCodeLockWheel>& pWheel : m_wheels) {
        if (!pWheel->IsActive() && pWheel->Overlaps(square)) {
            pWheel->Fit();
            return;
        }
    }
}

// Checks the code and turns the valve one way or the other. Wrong attempts are counted, and from
// the third on the notebook is opened, provided the block is enabled and its hint page is
// "tavern_book". The count restarts at 0 when that happens, so the next opening again takes three
// failures.
void CQuestLogicObjectChapter3CodeLock::OnStartPressed()
{
    m_pStartButton->Press();
    PlayApplicationSound("button1");
    if (CheckCode()) {
        GetObjectHost().PlayEffectSound("chapter4/location_in_midwife_house/in_midwife_house_safe_valve_rotate_final");
        StartValve(false);
        return;
    }
    // Counted before the conditions below, so failures made while they do not hold still add up.
    ++m_nFailures;
    StartValve(true);
    GetObjectHost().PlayEffectSound("chapter4/location_in_midwife_house/in_midwife_house_safe_valve_rotate");
    if (!IsBlockEnabled() || !GetNotebookPageForHint().Equals("tavern_book") || m_nFailures < 3)
        return;
    m_nFailures = 0;
    Engine::CRefPtr<CNotebook> pNotebook = GetObjectHost().GetNotebookWindow();
    if (pNotebook) {
        pNotebook->SelectSection(1);
        if (const Engine::CRefPtr<CNotebookSection> pSection = pNotebook->GetCurrentSection()) {
            const int32_t nPage = pSection->IndexOfPage("tavern_book");
            // If the section lacks the page, the notebook still opens, just without being turned
            // to it.
            if (nPage >= 0)
                pSection->OpenSpreadAt(nPage);
        }
    }
    GetObjectHost().OpenNotebook();
}

bool CQuestLogicObjectChapter3CodeLock::Update(double fTime, double fStep)
{
    GetObjectHost().RequestCursor(12);
    if (GetObjectHost().IsLocationChanging() || IsCompleted())
        return false;
    CQuestLogicObject::Update(fTime, fStep);
    const Engine::Geometry::CVector2 pointer = GetPointer();
    const bool bHeld = IsButtonDown();
    const bool bClick = WasButtonReleased();
    Engine::CRefPtr<CInventoryPanel> pInventory = GetObjectHost().GetInventoryPanel();
    if (pInventory && pInventory->GetSelected() != nullptr) {
        // With an item selected, holding the button ends the step here, so wheels, buttons and
        // valve are not updated in that frame; the part is tried once the button is up.
        if (bHeld)
            return false;
        FitPart();
    }
    bool bAnyMoving = false;
    bool bOverWheelButton = false;
    // Played for a click on a fitted wheel's button even when the wheel refuses to move, unlike
    // the block's own sample, which needs a scroll to start.
    const auto ButtonSounds = [this] {
        PlayCheckedSound("chapter5/location_in_notary_office/in_notary_roller_move");
        PlayCheckedSound("chapter4/location_in_midwife_house/in_midwife_house_safe_button_pressed");
    };
    for (size_t i = 0; i < m_wheels.size(); ++i) {
        CCodeLockWheel& wheel = *m_wheels[i];
        const bool bInUp = Engine::RectContainsPointF(pointer, wheel.GetUpRect());
        const bool bInDown = Engine::RectContainsPointF(pointer, wheel.GetDownRect());
        if (wheel.IsActive() && bClick) {
            if (bInUp) {
                if (wheel.StepUp(GetObjectHost().GetGameTweenGroup()))
                    PlayBlockSample("SampleButtonPressed");
            } else if (bInDown) {
                if (wheel.StepDown(GetObjectHost().GetGameTweenGroup()))
                    PlayBlockSample("SampleButtonPressed");
            }
        }
        // Read after a click may have started a scroll and before UpdateScroll can end one. The
        // frame in which a wheel arrives therefore still counts as moving, and the code is checked
        // on the next one with the index already wrapped.
        bAnyMoving = bAnyMoving || wheel.IsMoving();
        // The buttons of an unfitted wheel count as not pointed at, so they neither light up nor
        // block the start button.
        const bool bOverUp = wheel.IsActive() && bInUp;
        const bool bOverDown = wheel.IsActive() && bInDown;
        bOverWheelButton = bOverWheelButton || bOverUp || bOverDown;
        FollowButton(*m_upButtons[i], bOverUp, bHeld, bClick, ButtonSounds);
        FollowButton(*m_downButtons[i], bOverDown, bHeld, bClick, ButtonSounds);
        wheel.UpdateScroll();
    }
    const bool bValveBusy = UpdateValve();
    if (m_bValidateButton) {
        CCodeLockButton& start = *m_pStartButton;
        if (!bValveBusy && !bOverWheelButton && Engine::RectContainsPointF(pointer, RectOf(*start.GetObject()))) {
            // The IsPressed test makes a held button count as one press; without it, each held
            // frame could be taken as a new attempt.
            if (IsButtonDown() && !start.IsPressed())
                OnStartPressed();
            if (WasButtonReleased())
                start.Lift();
            if (start.Enter())
                PlayApplicationSound("button2");
        } else {
            // Also reached while the valve turns or a wheel button is under the pointer, so the
            // start button loses its hover then.
            start.Leave();
        }
    } else if (!bAnyMoving && CheckCode()) {
        MarkCompleted();
    }
    return false;
}

// Writes the base data, the shown flag and one flag per wheel, with no count stored. Reading takes
// as many flags as there are wheels now, so Init must have built them first, and both branches
// must keep the same order.
bool CQuestLogicObjectChapter3CodeLock::Serialize(CArchive& archive, uint32_t nVersion)
{
    CQuestLogicObject::Serialize(archive, nVersion);
    if (archive.IsWriting()) {
        archive.WriteBool(m_bCodeShown);
        for (const Engine::CRefPtr<CCodeLockWheel>& pWheel : m_wheels)
            pWheel->SerializeFitted(archive);
    } else {
        m_bCodeShown = archive.ReadBool();
        for (const Engine::CRefPtr<CCodeLockWheel>& pWheel : m_wheels)
            pWheel->SerializeFitted(archive);
    }
    return true;
}

// Gives no hints while a wheel is still missing. AddFrameHints runs last, only after the other
// conditions hold.
bool CQuestLogicObjectChapter3CodeLock::AddHints(int32_t nValue, CQuestHintList& list, bool bAdd)
{
    const bool bAllFitted =
        std::all_of(m_wheels.begin(), m_wheels.end(),
                    [](const Engine::CRefPtr<CCodeLockWheel>& pWheel) { return pWheel->IsActive(); });
    return !IsCompleted() && IsBlockEnabled() && bAllFitted && AddFrameHints(nValue, list, bAdd);
}

// Draws strips and shade, then the buttons, then the valve on top. The global alpha applies to all
// of it and is set back to 1 at the end so that later drawing is not faded.
void CQuestLogicObjectChapter3CodeLock::Render(float fAlpha, Engine::Graphics::CDrawContext& context)
{
    Engine::Graphics::CGraphics* pGraphics = context.m_pGraphics;
    pGraphics->SetGlobalAlpha(std::clamp(fAlpha, 0.0f, 1.0f));
    context.Flush();
    if (!m_bCodeShown) {
        // One rectangle serves for all wheels, cutting away the parts of the strips and their
        // copies that lie outside the code window.
        context.m_bClip = true;
        context.m_fClipX = m_codeClip.left;
        context.m_fClipY = m_codeClip.top;
        context.m_fClipWidth = m_codeClip.right - m_codeClip.left;
        context.m_fClipHeight = m_codeClip.bottom - m_codeClip.top;
        for (const Engine::CRefPtr<CCodeLockWheel>& pWheel : m_wheels)
            pWheel->Draw(context);
        context.Flush();
        if (PlaceSDK::CPlaceLayerInstance* pShade = GetPlaceFile()->FindLayer("@shade")) {
            GetPlaceFile()->RenderLayerTo(context, *pShade->GetLayer(), 0.0f, 0.0f, 1.0f);
            context.Flush();
        }
        context.m_bClip = false;
    }
    const auto DrawButton = [&context](const CCodeLockButton& button) {
        auto* pSprite = dynamic_cast<PlaceSDK::CPlaceSpriteInstance*>(button.GetObject());
        if (pSprite == nullptr)
            return;
        // Pressed takes precedence over hovered: frame 2 is pressed, 1 hovered, 0 idle.
        PlaceSDK::SetFrameClamped(*pSprite, button.IsPressed() ? 2 : (button.IsHovered() ? 1 : 0));
        pSprite->Draw(context, 0.0f, 0.0f, false, 1.0f);
    };
    for (size_t i = 0; i < m_wheels.size(); ++i) {
        DrawButton(*m_upButtons[i]);
        DrawButton(*m_downButtons[i]);
    }
    DrawButton(*m_pStartButton);
    context.Flush();
    if (m_bValidateButton) {
        const Engine::Geometry::CRect clip = RectOf(*GetPlaceFile()->GetLayer("bg")->GetObject("cliprect"));
        // The scissor rectangle is given to the graphics object directly, so the place's corners
        // are first taken through the pan and zoom matrix. The size is rounded from the difference
        // of the corners: 10.4 to 50.6 gives a start of 10 and a width of 40.
        const Engine::Geometry::CMatrix23 view = GetObjectHost().GetPanZoomMatrix();
        const Engine::Geometry::CVector2 a = view.TransformPoint({clip.left, clip.top});
        const Engine::Geometry::CVector2 b = view.TransformPoint({clip.right, clip.bottom});
        pGraphics->gSwitch(Engine::Graphics::SWITCH_SCISSOR_TEST, true);
        pGraphics->SetClipRect(static_cast<int32_t>(std::lround(a.x)), static_cast<int32_t>(std::lround(a.y)),
                               static_cast<int32_t>(std::lround(b.x - a.x)),
                               static_cast<int32_t>(std::lround(b.y - a.y)));
        if (PlaceSDK::CPlaceLayerInstance* pValve = GetPlaceFile()->FindLayer("@valve"))
            GetPlaceFile()->RenderLayerTo(context, *pValve->GetLayer(), 0.0f, 0.0f, 1.0f);
        // Flushed while the scissor test is still on, so that the valve's drawing is cut by it.
        context.Flush();
        pGraphics->gSwitch(Engine::Graphics::SWITCH_SCISSOR_TEST, false);
    }
    pGraphics->SetGlobalAlpha(1.0f);
}
