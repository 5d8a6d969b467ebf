// A picked-up quest object's flight into the inventory: its start and target, the path laid from a template spline,
// the pulse before take-off, the cross-fade with the scene picture, the rocking, the zoom-out onto a list entry, its
// emitters, its step and its landing.

#include "engine/app/GameApplication.h"
#include "engine/app/QuestProfile.h"
#include "engine/core/Exception.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "engine/values/GameSettings.h"
#include "game/dialogs/QuestTutorial.h"
#include "game/logic/LogicPropertyHolder.h"
#include "game/part/QuestObjectHost.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestObject.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>
#include <cmath>

namespace {

using Engine::Geometry::CAffineParts;
using Engine::Geometry::CMatrix23;
using Engine::Geometry::CVector2;

constexpr float kPi = 3.14159265358979f;
// A flight's path length is held within these bounds before its duration is worked out.
constexpr float kShortestPath = 10.0f;
// FlyToInventory also divides by the distance between the two bounds, so they must stay different.
constexpr float kLongestPath = 2000.0f;

// Lifts a 2D matrix into the 4x4 form that DecomposeAffine takes, with the translation in the
// fourth column. The elements not written here keep the defaults of CMatrix44. The separate parts
// let FlightStep blend scale and rotation independently.
CAffineParts Decompose(const CMatrix23& m)
{
    Engine::Geometry::CMatrix44 full;
    full.m[0][0] = m.a;
    full.m[0][1] = m.b;
    full.m[0][3] = m.tx;
    full.m[1][0] = m.c;
    full.m[1][1] = m.d;
    full.m[1][3] = m.ty;
    return Engine::Geometry::DecomposeAffine(full);
}

CAffineParts UniformScale(float fScale)
{
    CMatrix23 m;
    m.a = m.d = fScale;
    return Decompose(m);
}

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// Evaluates the template in its own space, drops z and only then applies the fit, so one stored
// spline serves any start and target.
CVector2 SplinePoint(const Engine::Geometry::CSpline& spline, int nSegment, float t, const CMatrix23& fit)
{
    const Engine::Geometry::CVector3 p = spline.GetSegmentPoint(nSegment, t);
    return fit.TransformPoint({p.x, p.y});
}

// A null part game and a part without an application end in the same exception. AppearInCell and
// FlightStep read their settings through here too, so the message can come from them as well.
const CGameSettings& SettingsOf(CPartGame* pPartGame)
{
    Engine::CGameApplication* pApp = pPartGame != nullptr ? QuestObjectHostOf(*pPartGame).GetApplication() : nullptr;
    if (pApp == nullptr)
        throw Engine::CException("CQuestObject::FlyToInventory(...) : FAILED : The object has no game");
    return pApp->GetGameSettings();
}

}  // namespace

// --- Path ---

CMatrix23 CQuestObject::FitPath(const Engine::Geometry::CSpline& spline, const CVector2& start, const CVector2& target,
                                bool& bMirrored)
{
    // Three anchors fix the fit: the start, the target, and a point set off sideways from the
    // start by 50/256 of the distance. From (0,0) to (256,0) that point is (0,-50); to (-256,0) it
    // is (0,-50) again, because the turn is reversed for a target to the left. Both directions
    // thus bend to the same vertical side.
    const CVector2 d{target.x - start.x, target.y - start.y};
    const float fLength = std::sqrt(d.x * d.x + d.y * d.y);
    // Start and target coincide when AppearInCell is used, so a zero length must give a zero
    // direction instead of a division by zero.
    const CVector2 n = fLength > 0.0f ? CVector2{d.x / fLength, d.y / fLength} : CVector2{0.0f, 0.0f};
    bMirrored = d.x < 0.0f;
    // n turned by -pi/2, or by +pi/2 for a target to the left.
    const CVector2 p = bMirrored ? CVector2{-n.y, n.x} : CVector2{n.y, -n.x};
    const float fBend = fLength * 50.0f / 256.0f;
    return spline.FitTransform(start, {start.x + p.x * fBend, start.y + p.y * fBend}, target);
}

// Sums 16 straight chords per segment after the fit, so the result is in screen units and slightly
// under the true length of a curved path. A spline without segments gives 0, which FlyToInventory
// then raises to the lower bound.
float CQuestObject::PathLength(const Engine::Geometry::CSpline& spline, const CMatrix23& fit)
{
    float fLength = 0.0f;
    for (int nSegment = 0; nSegment < spline.GetSegmentCount(); ++nSegment) {
        CVector2 previous = SplinePoint(spline, nSegment, 0.0f, fit);
        for (int k = 1; k <= 16; ++k) {
            const CVector2 point = SplinePoint(spline, nSegment, static_cast<float>(k) / 16.0f, fit);
            fLength += std::hypot(point.x - previous.x, point.y - previous.y);
            previous = point;
        }
    }
    return fLength;
}

// --- Start ---

PlaceSDK::CPlaceObjectInstance* CQuestObject::FlyingPicture() const
{
    // The pickup picture takes precedence over the scene object. With neither, the result is null
    // and FlyToInventory falls back on the points it was given.
    PlaceSDK::CPlaceObjectInstance* pPicture = m_pPickupPicture != nullptr ? m_pPickupPicture : m_pPlaceObject;
    return pPicture != nullptr ? PlaceSDK::AsSpriteObject(pPicture) : nullptr;
}

CVector2 CQuestObject::ToScreen(const CVector2& panelPoint) const
{
    return GetGame() != nullptr ? GetObjectHost().GetHudTransform().TransformPoint(panelPoint) : panelPoint;
}

// Reads the flight's own tween while there is one, then the game's tween group, and 0 when neither
// exists. ResetFlight drops the tween, so the source of the time changes on landing.
double CQuestObject::FlightClock() const
{
    if (m_pFlightTween)
        return m_pFlightTween->m_dCurrentTime;
    return GetGame() != nullptr && GetObjectHost().GetGameTweenGroup()
               ? GetObjectHost().GetGameTweenGroup()->m_dCurrentTime
               : 0.0;
}

// Builds four tweens of q seconds each, alternating 1 to fZoom and fZoom to 1, which makes two
// beats that end at normal size. With q = 0.1 the beats take 0.4 in all.
void CQuestObject::StartPulse(Engine::CTweenNode* pParent, double dOffset, double q, float fZoom)
{
    m_pPulseGroup = Engine::CRefPtr<CTweenParallelGroup>(
        new CTweenParallelGroup(Engine::CRefPtr<Engine::CTweenNode>(pParent), dOffset));
    m_PulseTweens.clear();
    const Engine::CRefPtr<Engine::CTweenNode> group(m_pPulseGroup.Get());
    for (int32_t k = 0; k < 4; ++k) {
        const bool bOut = k % 2 == 0;
        m_PulseTweens.emplace_back(new Engine::CTweenFloatAccelDecel(
            group, bOut ? 1.0f : fZoom, bOut ? fZoom : 1.0f, dOffset + static_cast<double>(k) * q, q, 1.0, 1.0));
    }
    // FlightStep discards the pulse once the clock passes the group's start plus duration, so the
    // duration has to be worked out after the four children exist.
    m_pPulseGroup->RecomputeDuration();
}

// Records start, target and path, then lays the stages end to end on pGroup: cross-fade for c,
// pulse for t, flight for T. A return flight has neither cross-fade nor pulse and takes off at
// once.
void CQuestObject::FlyToInventory(Engine::CTweenNode* pGroup, int32_t nCell, int32_t nReturn, const CVector2& target,
                                  const CVector2& start)
{
    const CGameSettings& settings = SettingsOf(GetGame());
    const bool bReturn = nReturn != 0;
    m_bFlying = true;
    // An x of -1 or less means that no point was given; the same test is applied to start.x below.
    m_bExplicitTarget = target.x > -1.0f;
    m_nFlightCell = nCell;
    m_fFlightStartTime = pGroup != nullptr ? pGroup->m_dCurrentTime : 0.0;
    // The inventory counts the item as flying in until it lands.
    if (const Engine::CRefPtr<CInventoryPanel> pInventory = GetObjectHost().GetInventoryPanel()) {
        pInventory->AddFlyingItem(this);
    }
    CQuestLocationController* pCurrent = GetObjectHost().GetPlayerLocation();
    if (m_bCoin && pCurrent != nullptr)
        pCurrent->OnCoinFlightStarted();
    if (!bReturn)
        m_pTailEmitter =
            GetObjectHost().CreateCommonEmitter(m_bExplicitTarget ? "item_inv_tail_ho" : "item_inv_tail_quest");

    // The picture's own placement on screen: its frame's pixels about its centre. An object without a picture
    // starts where it is sent from.
    CMatrix23 startMatrix;
    startMatrix.tx = start.x > -1.0f ? start.x : target.x;
    startMatrix.ty = start.x > -1.0f ? start.y : target.y;
    if (PlaceSDK::CPlaceObjectInstance* pPicture = FlyingPicture()) {
        const PlaceSDK::CPlaceObject& object = pPicture->GetObject();
        const PlaceSDK::CPlaceTransform& transform = object.GetTransform();
        // A picture that reports no frame size is measured by its transform instead.
        float fFrameWidth = PlaceSDK::GetFrameWidth(*pPicture, -1);
        float fFrameHeight = PlaceSDK::GetFrameHeight(*pPicture);
        if (fFrameWidth <= 0.0f || fFrameHeight <= 0.0f) {
            fFrameWidth = transform.size.x;
            fFrameHeight = transform.size.y;
        }
        const Engine::Geometry::CMatrix world = object.GetWorldMatrix();
        // Takes a point of the picture's unit square through the world and view transforms. The
        // centre and its neighbours one frame pixel across and down give the matrix columns: a
        // 100-pixel frame that covers 50 screen units yields a = 0.5.
        const auto screenOf = [&](float u, float v) {
            const Engine::Geometry::CVector3 p = world.TransformPoint({u, v, 0.0f});
            return GetObjectHost().GetViewTransform().TransformPoint({p.x, p.y});
        };
        const CVector2 origin = screenOf(0.5f, 0.5f);
        // The lower limit of 1 keeps the division valid when the transform size is zero as well.
        const CVector2 across = screenOf(0.5f + 1.0f / std::max(fFrameWidth, 1.0f), 0.5f);
        const CVector2 down = screenOf(0.5f, 0.5f + 1.0f / std::max(fFrameHeight, 1.0f));
        startMatrix.a = across.x - origin.x;
        startMatrix.c = across.y - origin.y;
        startMatrix.b = down.x - origin.x;
        startMatrix.d = down.y - origin.y;
        startMatrix.tx = origin.x;
        startMatrix.ty = origin.y;
    }
    m_StartTransform = Decompose(startMatrix);
    m_FlightStart = {startMatrix.tx, startMatrix.ty};
    m_StartScale = m_EndScale = {1.0f, 1.0f};
    m_fStartRotation = m_fEndRotation = 0.0f;
    // A given start moves only the position; scale and rotation still come from the picture as
    // decomposed above.
    if (start.x > -1.0f)
        m_FlightStart = start;

    CVector2 aim = target;
    // A coin is left out of the cell lookup and flies to the target it was given, even when that
    // is not an explicit one.
    if (!m_bExplicitTarget && !m_bCoin) {
        const Engine::CRefPtr<CInventoryPanel> pInventory = GetObjectHost().GetInventoryPanel();
        aim = pInventory ? pInventory->GetCellCenter(nCell) : CVector2{};
    }
    m_EndTransform = UniformScale(GetObjectHost().GetHeldItemScale());
    // A location that lays its hidden-object list out as pictures gives each its place in the row.
    if (m_pLocation != nullptr && !m_pLocation->GetHOGroups().empty() && m_pLocation->IsPictureList() && !m_bCoin)
        aim = m_HOListPosition;
    // Every aim chosen above is in panel coordinates, while the start is already on screen, so the
    // target is converted before the path is fitted.
    m_FlightTarget = ToScreen(aim);

    m_bReturnFlight = bReturn;
    if (!GetObjectHost().GetCommonPlaceFile())
        throw Engine::CException("CQuestObject::FlyToInventory(...) : FAILED : No common place");
    // The path's shape is scene data: the common place must have a layer "splines" with the spline
    // objects "pickup" and "return".
    PlaceSDK::CPlaceFile& common = *GetObjectHost().GetCommonPlaceFile();
    const char* pTemplate = bReturn ? "return" : "pickup";
    auto* pSpline = dynamic_cast<PlaceSDK::CPlaceSplineObject*>(
        &common.GetObject(*common.GetLayer("splines")->GetLayer(), pTemplate)->GetObject());
    if (pSpline == nullptr)
        throw Engine::CException("Incompatible region type in '%s', SplineObject requested", pTemplate);
    // Only borrowed from the common place's object, so it must not be freed here; ResetFlight
    // clears the pointer.
    m_pPathSpline = &pSpline->GetSpline();
    m_PathFit = FitPath(*m_pPathSpline, m_FlightStart, m_FlightTarget, m_bPathMirrored);
    m_fPathLength = PathLength(*m_pPathSpline, m_PathFit);

    // The clamped length serves the duration alone; m_fPathLength keeps the real one, which
    // FlightStep reads for the turn of a return flight.
    const float L = std::clamp(m_fPathLength, kShortestPath, kLongestPath);
    // The factor falls from 1 at the shortest path to 0.3 at the longest, so long flights move
    // faster. With a setting of 1, a length of 10 gives 10/300, about 0.03, and 2000 gives 0.3 *
    // 2000 / 300 = 2.
    double T = (1.0 - 0.7 * (L - kShortestPath) / (kLongestPath - kShortestPath)) * L *
               settings.GetFloat("fly_to_inventory_time") / 300.0;
    if (bReturn) {
        T *= settings.GetFloat("fly_to_inventory_while_return_multiply");
        // A returning item keeps the held-item scale all the way, as both ends of the blend are
        // now equal.
        m_StartTransform = m_EndTransform;
    }
    const double c = !m_bExplicitTarget && !bReturn && m_bCrossFadeOnPickup
                         ? settings.GetFloat("fly_to_inventory_crossfade_time")
                         : 0.0;
    double t = 0.0;
    m_fPulseScale = 1.0f;
    m_pPulseGroup = nullptr;
    m_PulseTweens.clear();
    if (!bReturn) {
        // The pulse lasts 70% of the setting and is split into four quarters: 0.4 gives t = 0.28
        // and quarters of 0.07. AppearInCell uses the whole setting.
        t = settings.GetFloat("fly_to_inventory_scale_before_fly_time") * 0.7;
        StartPulse(pGroup, c, t / 4.0, settings.GetFloat("fly_to_inventory_scale_before_fly_zoom"));
    }
    const Engine::CRefPtr<Engine::CTweenNode> parent(pGroup);
    m_pFlightTween = Engine::CRefPtr<Engine::CTweenFloatAccelDecel>(
        new Engine::CTweenFloatAccelDecel(parent, 0.0f, 1.0f, c + t, T, 1.0, m_bCoin ? 0.5 : 1.0));
    m_pCrossFadeTween = nullptr;
    // With a cross-fade the scene picture has to stay visible while FlightStep fades it out;
    // without one it is hidden at once, so that it isn't seen twice.
    if (c > 0.0)
        m_pCrossFadeTween = Engine::CRefPtr<Engine::CTweenFloatAccelDecel>(
            new Engine::CTweenFloatAccelDecel(parent, 0.0f, 1.0f, 0.0, c, 1.0, 1.0));
    else if (m_pPlaceObject != nullptr)
        m_pPlaceObject->GetObject().SetFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN, true);
    // The first step runs right away so that m_CurrentPosition is valid when the emitter is placed
    // there.
    FlightStep();
    EnsureInventoryEmitter();
}

// Shows the item in its cell without travel: start and target are the same point, and only the
// pulse is seen. It reuses the flight's state, so FlightStep lands it like any other. An object
// that has already arrived is left alone.
void CQuestObject::AppearInCell(int32_t nCell)
{
    if (m_bArrived)
        return;
    const CGameSettings& settings = SettingsOf(GetGame());
    m_nFlightCell = nCell;
    m_bAppearInSlot = true;
    m_bFlying = true;
    m_bExplicitTarget = false;
    m_pTailEmitter = nullptr;
    const Engine::CRefPtr<CInventoryPanel> pInventory = GetObjectHost().GetInventoryPanel();
    m_FlightTarget = ToScreen(pInventory ? pInventory->GetCellCenter(nCell) : CVector2{});
    m_FlightStart = m_FlightTarget;
    m_StartTransform = m_EndTransform = UniformScale(GetObjectHost().GetHeldItemScale());
    m_StartScale = m_EndScale = {1.0f, 1.0f};
    m_fStartRotation = m_fEndRotation = 0.0f;
    m_bReturnFlight = false;
    if (GetObjectHost().GetCommonPlaceFile()) {
        PlaceSDK::CPlaceFile& common = *GetObjectHost().GetCommonPlaceFile();
        auto* pSpline = dynamic_cast<PlaceSDK::CPlaceSplineObject*>(
            &common.GetObject(*common.GetLayer("splines")->GetLayer(), "pickup")->GetObject());
        if (pSpline == nullptr)
            throw Engine::CException("Incompatible region type in '%s', SplineObject requested", "pickup");
        m_pPathSpline = &pSpline->GetSpline();
        m_PathFit = FitPath(*m_pPathSpline, m_FlightStart, m_FlightTarget, m_bPathMirrored);
    }
    const double dPulse = settings.GetFloat("fly_to_inventory_scale_before_fly_time");
    Engine::CTweenNode* pParent = GetObjectHost().GetGameTweenGroup();
    // The pulse begins after 0.5 and runs for dPulse. The flight tween starts at dPulse + 0.5 with
    // zero duration, so its only effect is to trigger the arrival when the pulse is over.
    StartPulse(pParent, 0.5, dPulse / 4.0, settings.GetFloat("fly_to_inventory_scale_before_fly_zoom"));
    m_pFlightTween = Engine::CRefPtr<Engine::CTweenFloatAccelDecel>(new Engine::CTweenFloatAccelDecel(
        Engine::CRefPtr<Engine::CTweenNode>(pParent), 0.0f, 1.0f, dPulse + 0.5, 0.0, 1.0, 1.0));
    FlightStep();
    EnsureInventoryEmitter();
}

// --- The step ---

bool CQuestObject::FlightStep()
{
    if (m_bArrivalPending || !m_pFlightTween)
        return true;
    const double dNow = m_pFlightTween->m_dCurrentTime;
    const float v = m_pFlightTween->GetValue();
    // A cell of 0 or more is looked up again in each step, so the flight follows a cell that moves
    // or is renumbered by ShiftFlightCellLeft. This replaces the target set by FlyToInventory; a
    // negative cell keeps it.
    if (m_nFlightCell >= 0 && GetGame() != nullptr) {
        if (const Engine::CRefPtr<CInventoryPanel> pInventory = GetObjectHost().GetInventoryPanel()) {
            m_FlightTarget = ToScreen(pInventory->GetCellCenter(m_nFlightCell));
            if (m_bAppearInSlot)
                m_FlightStart = m_FlightTarget;
        }
    }
    // The fit depends on the target, so it follows the update above. Path length and duration stay
    // as they were at take-off.
    if (m_pPathSpline != nullptr)
        m_PathFit = FitPath(*m_pPathSpline, m_FlightStart, m_FlightTarget, m_bPathMirrored);
    // Position, rotation and fades use the clamped p, while the scale below works with the raw v.
    const float p = std::clamp(v, 0.0f, 1.0f);

    if (m_pPathSpline != nullptr && m_pPathSpline->GetSegmentCount() > 0) {
        const Engine::Geometry::CSpline::CSegmentPos at = m_pPathSpline->ParameterToSegment(p);
        m_CurrentPosition = SplinePoint(*m_pPathSpline, at.segment, at.t, m_PathFit);
    } else {
        m_CurrentPosition = {Lerp(m_FlightStart.x, m_FlightTarget.x, p), Lerp(m_FlightStart.y, m_FlightTarget.y, p)};
    }
    m_CurrentTransform.t = {Lerp(m_StartTransform.t.x, m_EndTransform.t.x, p),
                            Lerp(m_StartTransform.t.y, m_EndTransform.t.y, p),
                            Lerp(m_StartTransform.t.z, m_EndTransform.t.z, p), 0.0f};
    m_CurrentTransform.k = {Lerp(m_StartTransform.k.x, m_EndTransform.k.x, p),
                            Lerp(m_StartTransform.k.y, m_EndTransform.k.y, p),
                            Lerp(m_StartTransform.k.z, m_EndTransform.k.z, p), 1.0f};
    m_CurrentTransform.q = Engine::Geometry::QuatSlerp(m_StartTransform.q, m_EndTransform.q, p);
    m_CurrentTransform.u = Engine::Geometry::QuatSlerp(m_StartTransform.u, m_EndTransform.u, p);
    // This part isn't blended; the start's value holds for the whole flight.
    m_CurrentTransform.f = m_StartTransform.f;

    if (m_bCoin && m_pPickupPicture != nullptr) {
        if (const Engine::Graphics::CSpriteInstance* pSprite =
                static_cast<PlaceSDK::CPlaceSpriteInstance*>(m_pPickupPicture)->m_pSpriteInstance) {
            const int32_t f0 = std::max(0, pSprite->m_Item.m_nFrame);
            const int32_t n = Engine::Graphics::SpriteFrameCount(*pSprite);
            // Runs from the current frame up to three times the frame count: with n = 10 and f0 =
            // 4, p = 0.5 gives 4 + 13 = 17. The number isn't wrapped to the frame count here.
            m_nCollectibleFrame = f0 + static_cast<int32_t>(p * static_cast<float>(3 * n - f0));
        }
    }

    if (m_pPulseGroup) {
        // The tweens are stored in starting order, so the last one that has begun is the active
        // one. Before any has begun, the first supplies the value.
        Engine::CTweenFloatAccelDecel* pActive = m_PulseTweens.front().Get();
        for (const Engine::CRefPtr<Engine::CTweenFloatAccelDecel>& pTween : m_PulseTweens) {
            if (pTween->m_dCurrentTime >= pTween->m_dStartTime)
                pActive = pTween.Get();
        }
        m_fPulseScale = pActive->GetValue();
        // Dropping the group leaves m_fPulseScale at the last value read, which the rest of the
        // flight goes on using.
        if (m_pPulseGroup->m_dStartTime + m_pPulseGroup->m_dDuration < m_pPulseGroup->m_dCurrentTime) {
            m_pPulseGroup = nullptr;
            m_PulseTweens.clear();
        }
    }

    m_CurrentScale = {m_fPulseScale * Lerp(m_StartScale.x, m_EndScale.x, v),
                      m_fPulseScale * Lerp(m_StartScale.y, m_EndScale.y, v)};
    if (m_bCoin && v > 0.9f) {
        // Over the last tenth a coin shrinks to three quarters: v = 0.95 gives 0.875 and v = 1
        // gives 0.75.
        const float fShrink = 1.0f - (v - 0.9f) * 10.0f * 0.25f;
        m_CurrentScale = {m_CurrentScale.x * fShrink, m_CurrentScale.y * fShrink};
    }
    if (m_pTailEmitter) {
        m_pTailEmitter->m_fX = m_CurrentPosition.x;
        m_pTailEmitter->m_fY = m_CurrentPosition.y;
    }
    m_fCurrentAlpha = 1.0f;
    if (m_bExplicitTarget && !m_bCoin && GetGame() != nullptr) {
        const CGameSettings& settings = SettingsOf(GetGame());
        const float b = settings.GetFloat("classic_hidden_fly_begin_zoom_out");
        // Past b the item grows and fades out over its list entry. With b = 0.8 and a largest zoom
        // of 1.5, p = 0.9 gives f = 0.5, a zoom of 1.25 and an alpha of 0.5. As p never exceeds 1,
        // b = 1 skips the block and the division by zero with it.
        if (p > b) {
            const float f = (p - b) / (1.0f - b);
            const float fZoom = 1.0f + f * (settings.GetFloat("classic_hidden_fly_max_zoom_out_k") - 1.0f);
            m_CurrentScale = {m_CurrentScale.x * fZoom, m_CurrentScale.y * fZoom};
            m_fCurrentAlpha = 1.0f - f;
        }
    }
    // The scene picture and the flying one have alphas that add up to 1. FlyToInventory makes this
    // tween only for flights without an explicit target, so it doesn't compete with the zoom-out
    // for the alpha.
    if (m_pCrossFadeTween && m_pPlaceObject != nullptr) {
        const float w = m_pCrossFadeTween->GetValue();
        Engine::CColor color = m_pPlaceObject->GetObject().GetColor();
        color.a = 1.0f - w;
        m_pPlaceObject->GetObject().SetColor(color);
        m_fCurrentAlpha = w;
    }

    const float s = m_bPathMirrored ? 1.0f : -1.0f;
    if (!m_bReturnFlight) {
        // One swing out and back: the added angle is 0 at p = 0, peaks at 0.75 radians at p = 0.4
        // and is 0 again at p = 0.8, where the clamp holds it. The side depends on the path's
        // direction.
        const float a = std::clamp(p * kPi * 2.5f - kPi / 2.0f, -kPi / 2.0f, 3.0f * kPi / 2.0f);
        m_fCurrentRotation =
            (std::sin(a) + 1.0f) * s * 0.5f * 0.75f + m_fStartRotation + (m_fEndRotation - m_fStartRotation) * p;
    } else {
        // A return flight makes one full turn, unless its path is 100 or shorter, where it doesn't
        // turn at all.
        m_fCurrentRotation = m_fPathLength <= 100.0f ? 0.0f : -s * p * 2.0f * kPi;
    }

    if (m_pFlightTween->m_dStartTime + m_pFlightTween->m_dDuration > dNow)
        return true;

    // Arrival.
    if (m_pPlaceObject != nullptr)
        m_pPlaceObject->GetObject().SetFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN, true);
    StopInventoryAnimation();
    m_fCurrentRotation = m_fEndRotation;
    m_CurrentScale = m_EndScale;
    m_CurrentPosition = m_FlightTarget;
    // Landing and reporting are separate: the object is settled here, and ReportArrival tells the
    // host later.
    m_bArrivalPending = true;
    if (m_bCoin)
        ServeCoinLanding();
    // This releases the flight tween, so it comes after the last use of its times.
    ResetFlight();
    m_bAppearInSlot = false;
    m_bFlying = false;
    m_bArrived = true;
    if (m_bExplicitTarget && !m_bCoin)
        MarkListEntryFound(false);
    if (m_pTailEmitter) {
        // Emission stops, but the emitter is handed to the inventory panel before this reference
        // is dropped, so the panel can take over the rest of the tail.
        m_pTailEmitter->m_nEmitting = 0;
        if (const Engine::CRefPtr<CInventoryPanel> pInventory = GetObjectHost().GetInventoryPanel())
            pInventory->AddFlightEffect(m_pTailEmitter.Get(), m_bExplicitTarget);
        m_pTailEmitter = nullptr;
    }
    return false;
}

void CQuestObject::ServeCoinLanding()
{
    if (GetGame() == nullptr)
        return;
    if (CQuestLocationController* pCurrent = GetObjectHost().GetPlayerLocation())
        pCurrent->OnCoinPut(this);
    Engine::CGameApplication* pApp = GetObjectHost().GetApplication();
    const CQuestProfile* pProfile = pApp != nullptr ? pApp->GetProfileObject() : nullptr;
    // The first-time tip takes precedence: while the profile hasn't recorded it as shown, the
    // tutorial isn't notified of this landing. Without a profile the tutorial is notified
    // directly.
    if (pProfile != nullptr && !pProfile->m_bHintCoinsTipShown) {
        GetObjectHost().ShowHintCoinsTip();
        return;
    }
    const Engine::CRefPtr<CQuestTutorial> pTutorial = GetObjectHost().GetTutorialWindow();
    if (pTutorial && pTutorial->IsStepWaiting())
        pTutorial->OnGameAction();
}

// Credits the object's own location, or the player's current one if it has none. FinishFlight asks
// for a new list layout, which is done before the location hears of the find; a normal landing
// doesn't.
void CQuestObject::MarkListEntryFound(bool bRelayout)
{
    CQuestLocationController* pLocation =
        m_pLocation != nullptr ? m_pLocation : (GetGame() != nullptr ? GetObjectHost().GetPlayerLocation() : nullptr);
    const Engine::CRefPtr<CInventoryPanel> pInventory =
        GetGame() != nullptr ? GetObjectHost().GetInventoryPanel() : Engine::CRefPtr<CInventoryPanel>();
    if (bRelayout && pInventory)
        pInventory->RelayoutClassicHiddenList();
    if (pLocation != nullptr)
        pLocation->OnHOItemFound(this);
}

// Drops the tweens and the borrowed path. Without a flight tween FlightStep does nothing, while
// the last position, scale and rotation stay readable.
void CQuestObject::ResetFlight()
{
    m_pPulseGroup = nullptr;
    m_PulseTweens.clear();
    m_pCrossFadeTween = nullptr;
    m_pFlightTween = nullptr;
    m_pPathSpline = nullptr;
}

// Counterpart of the AddFlyingItem call in FlyToInventory; both ways of landing must pass here, or
// the panel would go on counting the item.
void CQuestObject::StopInventoryAnimation()
{
    if (GetGame() == nullptr)
        return;
    if (const Engine::CRefPtr<CInventoryPanel> pInventory = GetObjectHost().GetInventoryPanel())
        pInventory->RemoveFlyingItem(this);
}

// Second half of a landing made by FlightStep. A return flight isn't reported to the host, but a
// pending cell effect is played in either case, and then -1 marks it as used.
void CQuestObject::ReportArrival(double fTime, double fStep)
{
    m_bArrivalPending = false;
    if (!m_bReturnFlight && GetGame() != nullptr)
        GetObjectHost().OnHiddenPartPut(this, false, fTime, fStep);
    if (m_nPendingCellEffect != -1) {
        if (const Engine::CRefPtr<CInventoryPanel> pInventory =
                GetGame() != nullptr ? GetObjectHost().GetInventoryPanel() : Engine::CRefPtr<CInventoryPanel>())
            pInventory->CreateItemEffect(m_nPendingCellEffect);
        m_nPendingCellEffect = -1;
    }
}

void CQuestObject::ShiftFlightCellLeft()
{
    // Cell 0 becomes -1, which FlightStep takes as no cell, so the target then stops following the
    // panel. A pending effect at 0 likewise turns into none.
    --m_nFlightCell;
    if (m_nPendingCellEffect != -1)
        --m_nPendingCellEffect;
}

void CQuestObject::FinishFlight(bool bKeepAppearing, double fTime, double fStep)
{
    // Landed already, the arrival only waits to be reported.
    if (m_bArrivalPending && !m_bFlying) {
        ReportArrival(fTime, fStep);
        return;
    }
    // An item appearing in its cell may finish its pulse if the caller allows it.
    if (m_bAppearInSlot && bKeepAppearing)
        return;
    // From here the object lands at once, in much the same order as in FlightStep, except that the
    // tail is dropped rather than handed to the panel.
    if (m_bCoin)
        ServeCoinLanding();
    if (m_pPlaceObject != nullptr)
        m_pPlaceObject->GetObject().SetFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN, true);
    StopInventoryAnimation();
    ResetFlight();
    m_bAppearInSlot = false;
    m_bFlying = false;
    m_bArrived = true;
    if (m_pTailEmitter) {
        m_pTailEmitter->m_nEmitting = 0;
        m_pTailEmitter = nullptr;
    }
    // The host is told directly, with true where ReportArrival passes false, so m_bArrivalPending
    // isn't raised and no later report is needed.
    if (GetGame() != nullptr)
        GetObjectHost().OnHiddenPartPut(this, true, fTime, fStep);
    if (m_bExplicitTarget && !m_bCoin)
        MarkListEntryFound(true);
    // A landing forced this way discards the cell effect instead of playing it.
    m_nPendingCellEffect = -1;
}

// Can be called repeatedly: an emitter still running is kept, and a finished one is replaced.
// Objects without a block or without the "InventoryEmitter" property get none.
void CQuestObject::EnsureInventoryEmitter()
{
    if ((m_pInventoryEmitter && !m_pInventoryEmitter->m_bFinished) || m_pObjectBlock == nullptr || GetGame() == nullptr)
        return;
    const PlaceSDK::CPlaceCustomProperties& properties = m_pObjectBlock->GetMaster()->m_properties;
    if (!HasLogicProperty(properties, "InventoryEmitter"))
        return;
    m_pInventoryEmitter = GetObjectHost().CreateChapterEmitter(ReadStringProperty(properties, "InventoryEmitter"));
    m_pInventoryEmitter->m_fX = m_CurrentPosition.x;
    m_pInventoryEmitter->m_fY = m_CurrentPosition.y;
    if (HasLogicProperty(properties, "InventoryEmitterAbove"))
        m_bInventoryEmitterAbove = ReadBoolProperty(properties, "InventoryEmitterAbove", false);
}
