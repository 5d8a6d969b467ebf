// The slider's work: reading its stops, dragging the thumb, the glide to the nearest stop, the report, its drawing
// and save.

#include "game/quest/QuestSliderObject.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/ValueHelpers.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "game/part/QuestObjectHost.h"
#include "game/quest/QuestLeverObject.h"
#include "game/quest/QuestObjectEvents.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>

namespace {

// Lets the player drag a thumb between evenly spaced stops on a vertical track and tells the open
// puzzle whether the chosen stop is the answer. ReadObjectBlock sets up the track and stops, and
// must run before a load, which checks the saved stop against m_nStops. UpdateStep is a chain of
// early returns: restored, locked, hidden, gliding and dragging states come before a new press is
// looked at. A release picks the nearest stop and starts a glide, and Report runs when the glide
// ends. Render works out the thumb's height from the same state.
constexpr int32_t kSliderObjectDragCursor = 6;
// The touch layout's stops on a location the inventory does not cover.
constexpr int32_t kTouchLastStop = 5;

}  // namespace

CQuestSliderObject::~CQuestSliderObject() = default;

void CQuestSliderObject::ReadObjectBlock()
{
    const PlaceSDK::CPlaceCustomProperties& properties = m_pObjectBlock->GetMaster()->m_properties;
    m_nStops = PlaceSDK::GetIntSetting(properties, "SliderNumHours");
    // The stops divide the track.
    if (m_nStops < 1)
        throw Engine::CException("CQuestSliderObject::ReadLinkedParams(...) : FAILED : Bad stop count %d", m_nStops);
    if (GetObjectHost().IsSmallScreenLayout()) {
        if (HasLogicProperty(properties, "IPhoneMinHour"))
            m_nMinStop = PlaceSDK::GetIntSetting(properties, "IPhoneMinHour");
        if (HasLogicProperty(properties, "IPhoneMaxHour"))
            m_nMaxStop = PlaceSDK::GetIntSetting(properties, "IPhoneMaxHour");
    }
    // The key is "SliderAnswer1". Its value is compared directly with a stop index, so it counts
    // from 0.
    m_nAnswer = PlaceSDK::GetIntSetting(properties, Engine::CString::Format("SliderAnswer%i", 1).CStr());
    PlaceSDK::AsSpriteObject(m_pPlaceObject);
    // The track must be set before the loop below, because StopY measures from it.
    m_track = PlaceSDK::ObjectScreenRect(m_pPlaceObject->GetObject().GetTransform());
    m_stops.clear();
    for (int32_t i = 0; i < m_nStops; ++i)
        m_stops.push_back({m_track.left + (m_track.right - m_track.left) / 2.0f, StopY(i)});
    SyncTransform();
}

void CQuestSliderObject::OnTransformChanged()
{
    CQuestObject::OnTransformChanged();
    CQuestLeverObject::GrowBoundsByKnob(*this);
}

int32_t CQuestSliderObject::FindNearestStop(float x, float y) const
{
    return CQuestLeverObject::NearestPoint(m_stops, x, y);
}

void CQuestSliderObject::StartSnap(float fFrom, float fTo)
{
    m_pSnapTween = CQuestLeverObject::NewKnobTween(fFrom, fTo);
}

void CQuestSliderObject::Report()
{
    if (!m_bActive)
        return;
    const bool bCorrect = m_nStop == m_nAnswer;
    CQuestSliderEvent event(this, bCorrect);
    GetObjectHost().NotifyOpenPuzzle(event.AsValue());
    // The lock is set after the puzzle has been told, so code run by the event still sees the
    // slider unlocked.
    m_bLocked = bCorrect;
}

// The track is divided by the number of stops, not by the gaps between them, so the last stop lies
// one spacing above the bottom. A track from 100 to 600 with 5 stops has them at 100, 200, 300,
// 400 and 500.
float CQuestSliderObject::StopY(int32_t nStop) const
{
    return m_track.top + (m_track.bottom - m_track.top) / static_cast<float>(m_nStops) * static_cast<float>(nStop);
}

float CQuestSliderObject::ClampToAllowed(float y) const
{
    const float fLow = StopY(m_nMinStop != -1 ? m_nMinStop : 0);
    // The maximum is exclusive. On a track from 100 to 600 with 5 stops, a minimum of 1 and a
    // maximum of 4 allow heights from 200 to 400; with neither given the range is 100 to 500.
    const float fHigh = StopY(m_nMaxStop != -1 ? m_nMaxStop - 1 : m_nStops - 1);
    return std::max(fLow, std::min(fHigh, y));
}

float CQuestSliderObject::DraggedY(const Engine::Geometry::CVector2& pointer) const
{
    // Moving by the pointer's travel keeps the thumb from jumping when it is grabbed off centre:
    // from a stop at 300, a press at 310 and a pointer now at 370 give 360.
    return ClampToAllowed(StopY(m_nStop) + (pointer.y - m_pressPoint.y));
}

void CQuestSliderObject::UpdateStep(double fTime, double fStep, bool bCurrent)
{
    CQuestObject::UpdateStep(fTime, fStep, bCurrent);
    RefreshHover();
    if (!bCurrent || m_stops.empty() || GetObjectHost().IsPartBusy())
        return;
    // The lock is not saved, so this report is what locks a slider restored on its answer. It
    // therefore comes before the lock test. If the slider is inactive, Report does nothing and the
    // reactivation branch below reports later.
    if (TakeRestoredFromSave())
        Report();
    if (m_bLocked)
        return;
    if (IsHidden()) {
        m_bRecompute = true;
        m_bWasHidden = true;
        return;
    }
    if (!m_bActive) {
        // Remembers the inactive spell so that the stop is reported once when the slider becomes
        // active again, since Report is silent until then.
        m_bReactivate = true;
    } else if (m_bReactivate) {
        m_bReactivate = false;
        Report();
    }
    const SPointer pointer = ReadPointer();
    const Engine::Geometry::CVector2 p = PointerInScene(pointer);
    const bool bPress = pointer.bDown && !pointer.bWasDown;
    const bool bSmall = GetObjectHost().IsSmallScreenLayout();
    CQuestLocationController* pLocation = GetObjectHost().GetPlayerLocation();
    if (m_bRecompute) {
        m_bRecompute = false;
        // Once the slider shows again, its stop is chosen afresh from the pointer's position; the
        // stop it had before hiding is not kept.
        m_nStop = FindNearestStop(p.x, p.y);
        if (bSmall && pLocation != nullptr && !pLocation->IsAboveInventoryVisible())
            m_nStop = std::clamp(m_nStop, 0, kTouchLastStop);
        Report();
    }
    if (m_pSnapTween) {
        m_pSnapTween->Update(fTime, fStep);
        float fValue = 0.0f;
        if (CQuestLogicObject::PollTween(m_pSnapTween, fValue))
            Report();
        // No drag can start while the thumb glides. m_nStop already changed at release, but the
        // puzzle hears of it only when PollTween returns true.
        return;
    }
    if (m_bDragging) {
        GetObjectHost().RequestCursor(kSliderObjectDragCursor);
        if (pointer.bDown)
            return;
        // This height must be taken before m_nStop changes, because DraggedY measures from the
        // stop where the drag began. A thumb released at 360 between stops at 300 and 400 picks
        // 400 and glides there from 360.
        const float y = DraggedY(p);
        m_nStop = FindNearestStop((m_track.left + m_track.right) / 2.0f, y);
        StartSnap(y, m_stops[static_cast<size_t>(m_nStop)].y);
        m_bDragging = false;
        PlaceSDK::SetFrameClamped(*m_pPlaceObject, 0);
        return;
    }
    if (!Engine::RectContainsPointF(p, m_bounds))
        return;
    // This part only chooses the cursor over the thumb. A drag may begin anywhere inside m_bounds,
    // as the test below does not ask for the thumb itself.
    if (m_nStop >= 0) {
        const PlaceSDK::CPlaceObjectInstance& thumb = *m_pPlaceObject;
        const float w = PlaceSDK::GetFrameWidth(thumb, -1);
        const float h = PlaceSDK::GetFrameHeight(thumb);
        const Engine::Geometry::CVector2& stop = m_stops[static_cast<size_t>(m_nStop)];
        if (Engine::RectContainsPointF(p, {stop.x - w / 2.0f, stop.y - h / 2.0f, stop.x + w / 2.0f, stop.y + h / 2.0f}))
            GetObjectHost().RequestCursor(kSliderObjectDragCursor);
    }
    const bool bMayDrag = !bSmall || pLocation == nullptr || pLocation->GetActiveLogicObject();
    // A fresh press is required, so a pointer already held down when it enters the bounds does not
    // grab the thumb.
    if (bPress && bMayDrag) {
        m_bDragging = true;
        m_pressPoint = p;
    }
}

void CQuestSliderObject::Render(float fAlpha)
{
    if (m_pPlaceObject == nullptr || IsHidden() || m_nStop == -1 || m_stops.empty())
        return;
    float y = m_stops[static_cast<size_t>(m_nStop)].y;
    // The pointer is read again at draw time, so the dragged thumb follows it between steps.
    if (m_bDragging)
        y = DraggedY(PointerInScene(ReadPointer()));
    else if (m_pSnapTween)
        y = m_pSnapTween->GetValue();
    // Also holds a resting thumb inside the allowed range; the drawn height changes, while m_nStop
    // stays as it is.
    y = ClampToAllowed(y);
    auto* pSprite =
        Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(&PlaceSDK::AsSpriteObject(m_pPlaceObject)->GetObject());
    Engine::Graphics::CSpriteInstance* pThumb = pSprite->GetSpriteInstance();
    Engine::Graphics::CGraphics* pGraphics = GetObjectHost().GetGraphicsDriver();
    if (pThumb == nullptr || pGraphics == nullptr)
        return;
    // m_nStop takes its new value at release, so the answer's frame already shows during the
    // glide, before the puzzle is told.
    PlaceSDK::SetFrameClamped(*m_pPlaceObject, m_bActive && m_nStop == m_nAnswer ? 1 : 0);
    Engine::CColor colour = m_pPlaceObject->GetObject().GetColor();
    colour.a = std::clamp(colour.a * fAlpha, 0.0f, 1.0f);
    Engine::Graphics::CDrawContext context(pGraphics);
    Engine::Graphics::DrawSpriteCentered(context, *pThumb, (m_track.left + m_track.right) / 2.0f, y,
                                         Engine::CColor::Pack(colour));
    context.Flush();
}

bool CQuestSliderObject::Serialize(CArchive& ar)
{
    CQuestObject::Serialize(ar);
    if (ar.IsWriting()) {
        SerializeInt32(ar, m_nStop);
        return true;
    }
    // The save comes from the player's profile: a stop past the track is never used.
    int32_t nStop = -1;
    // Reading into a local leaves the current stop untouched if the check below throws. A value of
    // -1 is accepted, as it is what a slider without a stop writes.
    SerializeInt32(ar, nStop);
    if (nStop < -1 || nStop >= m_nStops)
        throw Engine::CException("CQuestSliderObject::Serialize(...) : FAILED : Bad saved index %d", nStop);
    m_nStop = nStop;
    // A running glide or drag belongs to the stop just replaced. Left alive, it would move the
    // thumb away from the loaded stop.
    m_pSnapTween = nullptr;
    m_bDragging = false;
    MarkRestoredFromSave();
    return true;
}
