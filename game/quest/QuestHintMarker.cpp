// The hint markers at work: their flights (by scene or by spline) and fades, the hints a location shows for an object
// or an inventory item, the active-place and sparkle effects, and the markers' step and drawing.

#include "game/quest/QuestHintMarker.h"

#include "engine/controls/BaseControl.h"
#include "engine/core/Exception.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Graphics.h"
#include "game/dialogs/screens/TweenGroup.h"
#include "game/logic/QuestHintList.h"
#include "game/part/QuestObjectHost.h"
#include "sdk/particles/host/GlimParticleFile.h"
#include "game/quest/QuestObject.h"
#include "sdk/particles/GlimParticles.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceObjectKinds.h"

#include <algorithm>
#include <cmath>

using Engine::CRefPtr;
using Engine::CTweenFloatAccelDecel;
using Engine::Geometry::CMatrix23;
using Engine::Geometry::CVector2;

namespace {

// The flight's tweens ease in and out over this share of their time.
constexpr double kFlightEase = 0.3;
// Each stage of a flight that runs on a scene's clock.
constexpr double kSceneStageTime = 0.5;

// The comparison is strict: a tween standing exactly at its end still counts as running, so the
// tail can be placed at its last point.
bool HasEnded(const CTweenFloatAccelDecel& tween)
{
    return tween.m_dCurrentTime > tween.m_dStartTime + tween.m_dDuration;
}

// Narrower than IsLiveEmitter: after StopEmitter this is false at once, while the emitter stays
// live until its m_bFinished is set.
bool HintMarkerIsEmitting(const CRefPtr<Engine::CGlimEmitterInstance>& pEmitter)
{
    return IsLiveEmitter(pEmitter) && pEmitter->m_nEmitting != 0;
}

void StopEmitter(const CRefPtr<Engine::CGlimEmitterInstance>& pEmitter)
{
    if (pEmitter)
        pEmitter->m_nEmitting = 0;
}

CVector2 Lerp(const CVector2& a, const CVector2& b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

}  // namespace

bool IsLiveEmitter(const CRefPtr<Engine::CGlimEmitterInstance>& pEmitter) { return pEmitter && !pEmitter->m_bFinished; }

CQuestHintMarker::~CQuestHintMarker() { ReleaseEmitters(); }

// Drops the references and the flight's tweens but does not stop emission. A caller that wants the
// effects to end calls StopEmitter first, as ClearHintVisuals does.
void CQuestHintMarker::ReleaseEmitters()
{
    m_pTailEmitter = nullptr;
    m_pInventoryEmitter = nullptr;
    m_flightControllers.clear();
    m_pFlightHolder = nullptr;
}

double CQuestHintMarker::FlightTime(double fFlyTime, float L)
{
    // Only the speed factor uses the clamped length. With a fly time of 1, a length of 300 takes
    // 0.90 s and 2000 takes 2.0 s; past 2000 the factor stays at 0.3, so 4000 takes 4.0 s.
    const double Lc = std::clamp(static_cast<double>(L), 10.0, 2000.0);
    return fFlyTime * L * (1.0 - 0.7 * (Lc - 10.0) / 1990.0) / 300.0;
}

// Worked out anew at each use, since the view or the target may have moved since the flight began.
CVector2 CQuestHintMarker::FlightEnd(const CMatrix23& view) const
{
    return m_bTransformEnd ? view.TransformPoint(m_Position) : m_Position;
}

void CQuestHintMarker::Update(bool& bPositionRequest, bool& bInventoryRequest, double dt, const CMatrix23& view)
{
    bPositionRequest = false;
    bInventoryRequest = false;
    // A marker with a target follows it, so both the picture and the end of the flight keep up
    // with a moving object.
    if (m_pTarget != nullptr)
        m_Position = m_pTarget->GetHintPoint();
    const float fStep = static_cast<float>(dt);
    // While the tail is live the fades and the display time stand still. This is why a marker can
    // have m_bFadingIn set at the start and still appear only after the tail has gone.
    if (!IsLiveEmitter(m_pTailEmitter)) {
        if (m_bFadingIn) {
            m_fVisibility = std::min(1.0f, m_fVisibility + fStep);
            if (m_fVisibility >= 1.0f) {
                m_bFadingIn = false;
                m_bShown = true;
            }
        }
        if (m_bFadingOut) {
            // Fading out runs three times as fast as fading in: a third of a second against a full
            // one.
            m_fVisibility = std::max(0.0f, m_fVisibility - 3.0f * fStep);
            if (m_fVisibility <= 0.0f) {
                m_bFadingOut = false;
                m_bFinished = true;
            }
        }
        if (m_bShown) {
            // The display time counts only from full visibility. When it runs out the fade begins
            // on the next step, because the fade-out block has already been passed.
            m_fDisplayTime -= fStep;
            if (m_fDisplayTime <= 0.0f) {
                m_bShown = false;
                m_bFadingOut = true;
            }
        }
    }
    // A flight by an item goes on even without a live tail; one without a source needs the tail to
    // be live. A marker flagged m_bNoSource makes no flight at all.
    if (!m_bNoSource && (m_pSource != nullptr || IsLiveEmitter(m_pTailEmitter)))
        UpdateFlight(bPositionRequest, bInventoryRequest, view);
}

// Moves the tail and raises the two requests, which UpdateHintMarkers carries out. The number of
// tweens chooses the path: one follows the spline, two run in straight lines through
// m_FlightMiddle, and none means that the flight has already ended.
void CQuestHintMarker::UpdateFlight(bool& bPositionRequest, bool& bInventoryRequest, const CMatrix23& view)
{
    if (m_bSceneFlightStarted) {
        m_bFinished = true;
        // Update comes here each step, so the flag keeps the sparkle from being requested again.
        if (m_bSceneFlightEnded && !m_bInventoryRequested) {
            m_bInventoryRequested = true;
            bInventoryRequest = true;
        }
        return;
    }
    const CVector2 end = FlightEnd(view);
    if (m_flightControllers.size() == 1) {
        CTweenFloatAccelDecel& tween = *m_flightControllers[0];
        if (!HasEnded(tween)) {
            if (m_pTailEmitter && m_pSpline != nullptr) {
                // The spline is fitted again each step because its end moves with the view and the
                // target; the tween's value is then the position along it.
                m_SplineFit = m_pSpline->GetSpline().FitSimilarity(m_FlightStart, end);
                const Engine::Geometry::CVector3 p = m_pSpline->GetSpline().GetPointAt(tween.GetValue());
                const CVector2 at = m_SplineFit.TransformPoint({p.x, p.y});
                m_pTailEmitter->m_fX = at.x;
                m_pTailEmitter->m_fY = at.y;
            }
            return;
        }
    } else if (m_flightControllers.size() == 2) {
        CTweenFloatAccelDecel& first = *m_flightControllers[0];
        CTweenFloatAccelDecel& second = *m_flightControllers[1];
        if (!HasEnded(first)) {
            if (m_pTailEmitter) {
                const CVector2 at = Lerp(m_FlightStart, m_FlightMiddle, first.GetValue());
                m_pTailEmitter->m_fX = at.x;
                m_pTailEmitter->m_fY = at.y;
            }
            // The request is repeated until an emitter is live. UpdateHintMarkers creates it after
            // this step, so the next one normally finds it and does not ask again.
            if (!IsLiveEmitter(m_pInventoryEmitter))
                bInventoryRequest = true;
            return;
        }
        if (!HasEnded(second)) {
            if (m_pTailEmitter) {
                // The second stage heads for the current end, not for the one known when the
                // flight began.
                const CVector2 at = Lerp(m_FlightMiddle, end, second.GetValue());
                m_pTailEmitter->m_fX = at.x;
                m_pTailEmitter->m_fY = at.y;
            }
            return;
        }
    } else {
        return;
    }
    // The flight is over: it reports its arrival once.
    m_pTailEmitter = nullptr;
    m_flightControllers.clear();
    m_pFlightHolder = nullptr;
    // Clearing the tail lets the fades in Update run again, and this request makes
    // UpdateHintMarkers start the fade-in from zero.
    bPositionRequest = true;
}

void CQuestHintMarker::FlyByScene(Engine::CTweenNode* pSceneTween)
{
    m_pFlightHolder = CRefPtr<Engine::CTweenNode>(new CTweenGroup(CRefPtr<Engine::CTweenNode>(pSceneTween), 0.0));
    const CRefPtr<Engine::CTweenNode> holder = m_pFlightHolder;
    m_flightControllers.clear();
    m_flightControllers.emplace_back(
        new CTweenFloatAccelDecel(holder, 0.0f, 1.0f, 0.0, kSceneStageTime, kFlightEase, kFlightEase));
    // Starts where the first stage stops, so the two cover 0 to 0.5 s and 0.5 to 1 s of the
    // scene's clock.
    m_flightControllers.emplace_back(
        new CTweenFloatAccelDecel(holder, 0.0f, 1.0f, kSceneStageTime, kSceneStageTime, kFlightEase, kFlightEase));
    // With both flags set, the next UpdateFlight marks the marker finished and asks for the
    // sparkle without reading the tweens.
    m_bSceneFlightStarted = true;
    m_bSceneFlightEnded = true;
}

// Needs m_FlightStart, and m_Position when there is no target, to be set beforehand, since the
// length and so the duration are measured between them. The spline comes from the common place and
// gives the path only in a single-stage flight; with two stages it still gives the duration.
void CQuestHintMarker::FlyBySpline(CPartGame& part, bool bSingleStage, bool bNoSource)
{
    IQuestObjectHost& host = QuestObjectHostOf(part);
    if (!host.GetCommonPlaceFile())
        throw Engine::CException("CQuestHintMarker::FlyBySpline(...) : FAILED : No common place");
    PlaceSDK::CPlaceFile& common = *host.GetCommonPlaceFile();
    PlaceSDK::CPlaceObjectInstance* pObject = common.GetObject(*common.GetLayer("splines")->GetLayer(), "hint");
    m_pSpline = dynamic_cast<PlaceSDK::CPlaceSplineObject*>(&pObject->GetObject());
    if (m_pSpline == nullptr)
        throw Engine::CException("CQuestHintMarker::FlyBySpline(...) : FAILED : Object 'hint' of layer 'splines' in "
                                 "place file '%s' is no spline",
                                 common.GetPath().CStr());
    m_bNoSource = bNoSource;
    // Update skips the flight of such a marker, so no arrival would ever start its fade-in.
    if (bNoSource)
        m_bFadingIn = true;
    if (m_pTarget != nullptr)
        m_Position = m_pTarget->GetHintPoint();
    Engine::Geometry::CSpline& spline = m_pSpline->GetSpline();
    // The table is rebuilt before the length and the points along the spline are taken from it.
    spline.RebuildLengthTable();
    m_SplineFit = spline.FitSimilarity(m_FlightStart, FlightEnd(host.GetViewTransform()));
    // The hypotenuse of a and c is the scale of the fit: with 1.2 and 1.6 it is 2, so a spline 150
    // long counts as 300.
    const float L = spline.GetLength() * std::hypot(m_SplineFit.a, m_SplineFit.c);
    const double T = FlightTime(host.ReadSetting("hint_fly_time"), L);

    m_pFlightHolder =
        CRefPtr<Engine::CTweenNode>(new CTweenGroup(CRefPtr<Engine::CTweenNode>(host.GetGameTweenGroup()), 0.0));
    const CRefPtr<Engine::CTweenNode> holder = m_pFlightHolder;
    m_flightControllers.clear();
    // Each stage gets half of T, so a single-stage flight takes only half the time of a two-stage
    // one over the same length.
    m_flightControllers.emplace_back(
        new CTweenFloatAccelDecel(holder, 0.0f, 1.0f, 0.0, T / 2.0, kFlightEase, kFlightEase));
    if (!bSingleStage)
        m_flightControllers.emplace_back(
            new CTweenFloatAccelDecel(holder, 0.0f, 1.0f, T / 2.0, T / 2.0, kFlightEase, kFlightEase));
}

// --- The location's markers, active places and fading effects ---

CRefPtr<CQuestHintMarker> CQuestLocationController::NewHintMarker() const
{
    return CRefPtr<CQuestHintMarker>(
        new CQuestHintMarker(static_cast<float>(GetObjectHost().ReadSetting("hint_emitter_display_time"))));
}

// The marker's source and position have to be set before this call, because both the bend and the
// end are derived from them.
void CQuestLocationController::SupplyHintFlight(CQuestHintMarker& marker) const
{
    // The tail leaves the hint button and ends on the marker. For an item of the inventory it passes the item's
    // cell, where the inventory's sparkle shows (the flight's extra point); otherwise it bends halfway.
    const bool bByItem = marker.m_pSource != nullptr && marker.m_pSource->IsInInventory();
    CVector2 cell;
    GetObjectHost().GetHintButtonPosition(marker.m_FlightStart, bByItem ? marker.m_pSource : nullptr,
                                          bByItem ? &cell : nullptr, nullptr, true);
    const CVector2 end = marker.m_bTransformEnd ? GetObjectHost().GetViewTransform().TransformPoint(marker.m_Position)
                                                : marker.m_Position;
    if (bByItem) {
        marker.m_FlightExtra = cell;
        marker.m_FlightMiddle = cell;
        return;
    }
    marker.m_FlightExtra = marker.m_FlightStart;
    // The bend lies midway across, at the smaller of the two y values: from (100, 500) to (500,
    // 300) it is (300, 300).
    marker.m_FlightMiddle = {(marker.m_FlightStart.x + end.x) / 2.0f, std::min(marker.m_FlightStart.y, end.y)};
}

// The emitter is placed at m_FlightStart, so the start point must be known before this is called.
void CQuestLocationController::StartHintTail(CQuestHintMarker& marker) const
{
    marker.m_pTailEmitter = GetObjectHost().CreateScreenEmitter("hint_tail");
    marker.m_pTailEmitter->m_fX = marker.m_FlightStart.x;
    marker.m_pTailEmitter->m_fY = marker.m_FlightStart.y;
}

void CQuestLocationController::AddHintMarkerAt(CQuestObject* pSource, Engine::CTweenNode* pSceneTween, bool bFlyByScene,
                                               bool bNoTail, float x, float y)
{
    CRefPtr<CQuestHintMarker> pMarker = NewHintMarker();
    pMarker->m_Position = {x, y};
    // The point is given in the location's coordinates, and the flight has to convert it by the
    // view before steering the tail there.
    pMarker->m_bTransformEnd = true;
    pMarker->m_pSource = pSource;
    // Without a source there is no flight to make: a tail would wait at the screen's corner, and the marker with it.
    // The marker shows at its point at once.
    const bool bTail = pSource != nullptr && !bNoTail;
    // Comes before the tail and the flight, which both read the start point it fills in.
    if (pSource != nullptr)
        SupplyHintFlight(*pMarker);
    if (!bFlyByScene && bTail)
        StartHintTail(*pMarker);
    // Without a tail the flight has a single stage. If there is a source it still runs unseen, and
    // its arrival starts the fade-in; without one the fade-in starts right away.
    if (bFlyByScene)
        pMarker->FlyByScene(pSceneTween);
    else
        pMarker->FlyBySpline(*GetGame(), !bTail, pSource == nullptr);
    m_hintMarkers.push_back(pMarker);
    GetObjectHost().FocusViewOn({x, y});
}

void CQuestLocationController::AddHintMarkerForObject(CQuestObject* pTarget, CQuestObject* pSource,
                                                      Engine::CTweenNode* pSceneTween, bool bFlyByScene,
                                                      int32_t nHintIndex)
{
    CRefPtr<CQuestHintMarker> pMarker = NewHintMarker();
    pMarker->m_pTarget = pTarget;
    pMarker->m_pSource = pSource;
    // The view is moved to the target only in a location without a background place.
    if (pTarget != nullptr && !m_pBackgroundPlace)
        GetObjectHost().FocusViewOn({(pTarget->GetBounds().left + pTarget->GetBounds().right) / 2.0f,
                                     (pTarget->GetBounds().top + pTarget->GetBounds().bottom) / 2.0f});
    if (pSource != nullptr) {
        // Set before SupplyHintFlight, which works out the end of the path from this position.
        if (pTarget != nullptr)
            pMarker->m_Position = pTarget->GetHintPoint();
        SupplyHintFlight(*pMarker);
        if (!bFlyByScene)
            StartHintTail(*pMarker);
        if (bFlyByScene)
            pMarker->FlyByScene(pSceneTween);
        else
            pMarker->FlyBySpline(*GetGame(), false, false);
    } else {
        // The start point is converted by the view because the tail is a screen emitter.
        pMarker->m_FlightStart = GetObjectHost().GetViewTransform().TransformPoint(GetObjectHost().GetHintStartPoint());
        // The flag waits while the tail is live. When the hint flies by a scene no tail is made
        // here, and the marker fades in from its first update.
        pMarker->m_bFadingIn = true;
        if (pTarget != nullptr)
            pMarker->m_Position = pTarget->GetHintPoint();
        if (!bFlyByScene)
            StartHintTail(*pMarker);
        // The tail flies on its own to the target; the marker fades in once it has arrived.
        if (pMarker->m_pTailEmitter)
            pMarker->FlyBySpline(*GetGame(), true, false);
    }
    // A negative index keeps the marker's own value. RenderHintMarkers uses the index to choose
    // the picture's layer.
    if (nHintIndex >= 0)
        pMarker->m_nHintIndex = nHintIndex;
    m_hintMarkers.push_back(pMarker);
}

void CQuestLocationController::ShowHint(CQuestObject* pObject, intptr_t nValue, int32_t nVisual, bool /*bFlag*/)
{
    // Recorded before the early return, so the hint counts as shown even when nothing can be
    // drawn.
    m_shownHints.emplace_back(pObject, nValue);
    // A game part without an application draws nothing, so there is no marker to show.
    if (GetGame() == nullptr || GetObjectHost().GetApplication() == nullptr)
        return;
    // The tail starts at the hint button.
    GetObjectHost().StartHintsAtHintButton();
    // In this case the value is used as an object pointer, so it must be zero or point to a living
    // quest object.
    if (pObject == nullptr) {
        // A combine hint names one of the two items by the value.
        if (auto* pItem = reinterpret_cast<CQuestObject*>(nValue); pItem != nullptr && pItem->IsInInventory())
            ShowItemHint(*pItem);
        return;
    }
    if (pObject->IsInInventory()) {
        // An item's use: the tail passes the item's cell on its way to the object the item is used on (given by the
        // value in the debug modes, else the one the use is hinted on here).
        CQuestObject* pTarget = nValue != 0 ? reinterpret_cast<CQuestObject*>(nValue)
                                            : GetObjectHost().GetChapterHintList().FindUseTarget(*pObject, this);
        if (pTarget != nullptr)
            AddHintMarkerForObject(pTarget, pObject, nullptr, false, nVisual);
        else
            ShowItemHint(*pObject);
        return;
    }
    AddHintMarkerForObject(pObject, nullptr, nullptr, false, nVisual);
}

void CQuestLocationController::ShowItemHint(CQuestObject& item)
{
    // The marker stands on the item's cell (in the location's space, as markers are kept); the tail flies there
    // from the hint button and the inventory's sparkle shows on the cell.
    CVector2 start;
    CVector2 cell;
    // SupplyHintFlight makes the same request with true as the last argument; here false is passed
    // because AddHintMarkerAt converts the cell by the view itself.
    GetObjectHost().GetHintButtonPosition(start, &item, &cell, nullptr, false);
    AddHintMarkerAt(&item, nullptr, false, false, cell.x, cell.y);
}

bool CQuestLocationController::HasHintPictures() const
{
    // Only markers with a numbered picture count, and they count from the moment they are added,
    // even before they are visible.
    return std::any_of(m_hintMarkers.begin(), m_hintMarkers.end(), [](const CRefPtr<CQuestHintMarker>& pMarker) {
        return pMarker->m_nHintIndex >= 0 && !pMarker->m_bFinished;
    });
}

// Lets the object's hints fade instead of removing them at once: the markers stay in the list
// until UpdateHintMarkers finds them finished. A null object matches the markers and records that
// have no target.
void CQuestLocationController::ClearObjectHints(const CQuestObject* pObject)
{
    std::erase_if(m_shownHints, [pObject](const auto& hint) { return hint.first == pObject; });
    for (const CRefPtr<CQuestHintMarker>& pMarker : m_hintMarkers) {
        if (pMarker->m_pTarget != pObject)
            continue;
        // A marker already fading out is left to finish by itself.
        if (pMarker->m_bFadingIn || pMarker->m_bShown) {
            pMarker->m_bFadingIn = false;
            pMarker->m_bShown = false;
            pMarker->m_bFadingOut = true;
        }
        // The emitters move to m_fadingEffects, which dims them over time. The marker's own
        // references are cleared so that a still emitting effect no longer keeps the finished
        // marker in the list.
        for (CRefPtr<Engine::CGlimEmitterInstance>* pEmitter :
             {&pMarker->m_pTailEmitter, &pMarker->m_pInventoryEmitter}) {
            if (*pEmitter)
                m_fadingEffects.push_back({*pEmitter, 0.0f});
            *pEmitter = nullptr;
        }
    }
}

// Removes everything at once, without fades. The emitters are stopped before the references to
// them are dropped; the record in m_shownHints is left as it is.
void CQuestLocationController::ClearHintVisuals()
{
    for (const CRefPtr<CQuestHintMarker>& pMarker : m_hintMarkers) {
        StopEmitter(pMarker->m_pTailEmitter);
        StopEmitter(pMarker->m_pInventoryEmitter);
        pMarker->ReleaseEmitters();
    }
    m_hintMarkers.clear();
    for (const SFadingEffect& effect : m_fadingEffects)
        StopEmitter(effect.pEmitter);
    m_fadingEffects.clear();
}

CRefPtr<Engine::CGlimEmitterInstance> CQuestLocationController::CreateInventoryHintEmitter(float x, float y)
{
    CRefPtr<Engine::CGlimEmitterInstance> pEmitter = GetObjectHost().CreateScreenEmitter("hint_inv");
    pEmitter->m_fX = x;
    pEmitter->m_fY = y;
    return pEmitter;
}

void CQuestLocationController::ShowActivePlace(CQuestObject* pObject, bool bSecondStyle)
{
    const bool bTouch = GetObjectHost().IsTouchPlay();
    // Touch play takes the second effect whatever style is asked for, and places it at the
    // object's centre instead of a random point inside.
    CRefPtr<Engine::CGlimEmitterInstance> pEmitter =
        GetObjectHost().CreateLocationEmitter(bTouch || bSecondStyle ? "active_place_2" : "active_place");
    if (bTouch) {
        pEmitter->m_fX = (pObject->GetBounds().left + pObject->GetBounds().right) / 2.0f;
        pEmitter->m_fY = (pObject->GetBounds().top + pObject->GetBounds().bottom) / 2.0f;
    } else {
        const Engine::Geometry::CPoint point = pObject->GetRandomPointInside();
        pEmitter->m_fX = static_cast<float>(point.x);
        pEmitter->m_fY = static_cast<float>(point.y);
    }
    m_activePlaces.push_back(pEmitter);
}

void CQuestLocationController::ShowSparkle(CQuestObject* pObject)
{
    // Remembered before the early return, so the object is known even when no effect can be
    // created yet.
    m_pSparkleObject = pObject;
    // Without an application, or before the chapter's effects are loaded, there is no effect to show.
    if (GetGame() == nullptr || GetObjectHost().GetApplication() == nullptr || !GetObjectHost().GetCreatedEffects())
        return;
    // The earlier places are cleared first, so one sparkle is left at most; a null object just
    // removes it.
    ClearActivePlaces();
    if (pObject != nullptr)
        ShowActivePlace(pObject, false);
}

void CQuestLocationController::ClearActivePlaces()
{
    for (const CRefPtr<Engine::CGlimEmitterInstance>& pEmitter : m_activePlaces)
        StopEmitter(pEmitter);
    m_activePlaces.clear();
}

bool CQuestLocationController::UpdateHintMarkers(double dt, std::vector<int32_t>* pShownHintIndices)
{
    // A step may add markers (through the requests' effects); the walk goes by index.
    for (size_t i = 0; i < m_hintMarkers.size(); ++i) {
        // Holding a reference of its own keeps the marker valid if the list grows and moves its
        // elements during the step.
        CRefPtr<CQuestHintMarker> pMarker = m_hintMarkers[i];
        // Collected before the update, so a marker that is removed in this very step is still
        // reported.
        if (pMarker->m_nHintIndex >= 0 && pShownHintIndices != nullptr)
            pShownHintIndices->push_back(pMarker->m_nHintIndex);
        bool bPositionRequest = false;
        bool bInventoryRequest = false;
        pMarker->Update(bPositionRequest, bInventoryRequest, dt, GetObjectHost().GetViewTransform());
        if (bPositionRequest) {
            // The tail has arrived: the marker now fades in from nothing at the target's latest
            // point.
            pMarker->m_bFadingIn = true;
            pMarker->m_fVisibility = 0.0f;
            if (pMarker->m_pTarget != nullptr)
                pMarker->m_Position = pMarker->m_pTarget->GetHintPoint();
        }
        if (bInventoryRequest) {
            // A flight by an inventory item sparkles on the item's cell.
            const bool bByItem = pMarker->m_pSource != nullptr && pMarker->m_pSource->IsInInventory();
            const CVector2 at = bByItem ? pMarker->m_FlightExtra : pMarker->m_Position;
            pMarker->m_pInventoryEmitter = CreateInventoryHintEmitter(at.x, at.y);
        }
    }
    std::erase_if(m_hintMarkers, [](const CRefPtr<CQuestHintMarker>& pMarker) {
        // A finished marker stays while one of its emitters still emits, because it holds the
        // reference to that effect.
        if (!pMarker->m_bFinished || HintMarkerIsEmitting(pMarker->m_pTailEmitter) ||
            HintMarkerIsEmitting(pMarker->m_pInventoryEmitter))
            return false;
        pMarker->ReleaseEmitters();
        return true;
    });
    std::erase_if(m_fadingEffects, [dt](SFadingEffect& effect) {
        effect.fAge += static_cast<float>(dt);
        // The effect fades in half a second: at an age of 0.25 s the alpha is 0.5, and at 0.5 s it
        // is 0 and the effect is stopped and removed.
        const float fAlpha = 1.0f - 2.0f * effect.fAge;
        if (effect.pEmitter && effect.pEmitter->GetEmitter() != nullptr)
            effect.pEmitter->GetEmitter()->SetColor(1.0f, 1.0f, 1.0f, fAlpha);
        if (fAlpha > 0.0f)
            return false;
        StopEmitter(effect.pEmitter);
        return true;
    });
    // Tells whether some remaining marker is visible; one whose tail is still flying normally has
    // zero visibility and does not count.
    return std::any_of(m_hintMarkers.begin(), m_hintMarkers.end(),
                       [](const CRefPtr<CQuestHintMarker>& pMarker) { return pMarker->m_fVisibility > 0.0f; });
}

void CQuestLocationController::RenderHintMarkers(bool bBackButtonPass, float fAlpha)
{
    // No quest object is ever marked as reached through the back button, so that pass has nothing to draw.
    if (bBackButtonPass || GetGame() == nullptr || !GetObjectHost().GetCommonPlaceFile())
        return;
    Engine::Graphics::CGraphics* pGraphics = GetObjectHost().GetGraphicsDriver();
    if (pGraphics == nullptr)
        return;
    PlaceSDK::CPlaceFile& common = *GetObjectHost().GetCommonPlaceFile();
    // Taken as a copy, because SetDrawTransform changes the current transform for each marker and
    // the old one must be put back after the loop.
    const CMatrix23 saved = pGraphics->GetTransform();
    const CMatrix23& window = GetObjectHost().GetViewTransform();
    for (const CRefPtr<CQuestHintMarker>& pMarker : m_hintMarkers) {
        if (!(pMarker->m_fVisibility > 0.0f))
            continue;
        // An index of 2 draws the layer "hint_2" of the common place; a negative one draws the
        // plain "hint".
        const Engine::CString name = pMarker->m_nHintIndex < 0
                                         ? Engine::CString("hint")
                                         : Engine::CString::Format("hint_%i", pMarker->m_nHintIndex);
        PlaceSDK::CPlaceLayer& layer = *common.GetLayer(name.CStr())->GetLayer();
        const CVector2 at = window.TransformPoint(pMarker->m_Position);
        // Only the scale comes from the window's transform; the shift is the marker's converted
        // point. The layer's origin thus lands on the marker, and the picture grows with the view.
        CMatrix23 view;
        view.a = window.a;
        view.d = window.d;
        view.tx = at.x;
        view.ty = at.y;
        GetObjectHost().SetDrawTransform(view);
        Engine::Graphics::CDrawContext context(pGraphics);
        common.RenderLayerTo(context, layer, 0.0f, 0.0f, fAlpha * pMarker->m_fVisibility);
        context.Flush();
    }
    GetObjectHost().SetDrawTransform(saved);
}
