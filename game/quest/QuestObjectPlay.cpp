// A quest object in play: its binding to the place object, what a connector fired into its block does, its show and
// hide, its hit tests, its frame update and its saved state.

#include "game/quest/QuestObject.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "game/logic/LogicPropertyHolder.h"
#include "game/part/ObjectAnimations.h"
#include "game/part/QuestLogicHost.h"
#include "game/part/QuestObjectHost.h"
#include "game/quest/InventoryPanel.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceFileManager.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceLineBatch.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>
#include <cmath>

namespace {

// How finely a region spline is cut into the polygon.
constexpr float kPolygonTolerance = 2.0f;
// An emitter hidden without a connector fade time fades for this long.
constexpr float kEmitterFadeTime = 10.0f;

// Takes a double so that callers' step arithmetic is narrowed only once, after clamping: 1.3 gives
// 1 and -0.2 gives 0.
float ObjectPlayClamp01(double fValue) { return static_cast<float>(std::clamp(fValue, 0.0, 1.0)); }

// Reaches one level down: a group's direct children get the flag, but the children of a group
// nested inside it do not.
void SetHiddenWithMembers(PlaceSDK::CPlaceObject& object, bool bHidden)
{
    object.SetFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN, bHidden);
    if (auto* pGroup = dynamic_cast<PlaceSDK::CPlaceGroupObject*>(&object)) {
        for (PlaceSDK::CPlaceObject* pChild : pGroup->GetChildren())
            pChild->SetFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN, bHidden);
    }
}

// Null for an object of another class as well as for a glim object without a running emitter, so
// callers test the result.
PlaceSDK::CPlaceEmitterRuntime* EmitterOf(PlaceSDK::CPlaceObject& object)
{
    auto* pEmitter = dynamic_cast<PlaceSDK::CPlaceGlimObject*>(&object);
    return pEmitter != nullptr ? pEmitter->GetEmitter() : nullptr;
}

// Takes the middle of the unit square through the world matrix. Comparing it shows a change of
// that matrix even when the object's own position, angle and scale are unchanged.
Engine::Geometry::CVector2 UnitCentre(const PlaceSDK::CPlaceObject& object)
{
    const Engine::Geometry::CVector3 centre = object.GetWorldMatrix().TransformPoint({0.5f, 0.5f, 0.0f});
    return {centre.x, centre.y};
}

float RectArea(const Engine::Geometry::CRect& rect) { return (rect.right - rect.left) * (rect.bottom - rect.top); }

}  // namespace

// --- Binding and transform ---

void CQuestObject::BindPlaceObject(PlaceSDK::CPlaceObjectInstance* pPlaceObject)
{
    // A null pointer unbinds: it is stored, and the bounds, polygon and tracked values stay as
    // they were.
    m_pPlaceObject = pPlaceObject;
    if (pPlaceObject == nullptr)
        return;
    const PlaceSDK::CPlaceObject& object = pPlaceObject->GetObject();
    m_bEmitter = object.GetTypeId() == PlaceSDK::CPlaceObject::TYPE_EMITTER;
    // Has to run before the loop, because it replaces the bounds that are widened there and builds
    // the polygon whose points are read.
    SyncTransform();
    // Only the binding widens the bounds by the polygon; later transform changes keep the place object's bounds.
    for (const Engine::Geometry::CVector3& point : m_polygon.GetPoints()) {
        // With bounds from 10 to 50, a polygon point at x = 56 moves the right side to 56 and
        // leaves the left at 10.
        m_bounds.left = std::min(m_bounds.left, point.x);
        m_bounds.top = std::min(m_bounds.top, point.y);
        m_bounds.right = std::max(m_bounds.right, point.x);
        m_bounds.bottom = std::max(m_bounds.bottom, point.y);
    }
}

// Records the transform that UpdateStep compares with on later frames, then rebuilds the bounds
// and the polygon. Without the record, each step would see a change and rebuild again.
void CQuestObject::SyncTransform()
{
    if (m_pPlaceObject != nullptr) {
        const PlaceSDK::CPlaceObject& object = m_pPlaceObject->GetObject();
        const PlaceSDK::CPlaceTransform& transform = object.GetTransform();
        m_trackedPosition = {transform.position.x, transform.position.y};
        m_fTrackedAngle = transform.angle;
        m_trackedZoom = {transform.scale.x, transform.scale.y};
        m_trackedCentre = UnitCentre(object);
    }
    OnTransformChanged();
}

void CQuestObject::OnTransformChanged()
{
    if (m_pPlaceObject == nullptr)
        return;
    const PlaceSDK::CPlaceObject& object = m_pPlaceObject->GetObject();
    m_bounds = PlaceSDK::GetWorldBounds(object);
    // The flag follows the presence of a mask and not the number of points built from it, so it
    // can be set while the polygon is empty.
    m_bHasPolygon = object.GetMask() != nullptr;
    // Cleared even when there is no mask, so that points of an earlier region do not stay behind.
    m_polygon.Clear();
    if (m_bHasPolygon)
        m_polygon.BuildFromSpline(PlaceSDK::GetWorldRegion(object), kPolygonTolerance);
}

// --- Activation ---

void CQuestObject::Activate(const CLogicActivation& activation)
{
    // Marking the block, the hints and the notebook come before the connector test, so an
    // activation without a connector still does these three things and nothing more.
    if (m_pObjectBlock != nullptr)
        MarkReached(m_pObjectBlock);
    MarkHintsStale();
    ActivateNotebook(activation);
    const LogicSDK::CLogicConnector* pConnector = activation.GetConnector();
    if (pConnector == nullptr)
        return;
    const int32_t nFlags = LogicSDK::CLogicBlock::GetConnectorFlags(pConnector);
    // A local copy, because ActivatePerson may replace the fade time and also decides whether the
    // picture is touched at all. It must therefore run before ActivateVisibility.
    float fFadeTime = activation.GetFadeTime();
    bool bShowsPicture = true;
    if (m_bPerson)
        ActivatePerson(*pConnector, nFlags, fFadeTime, bShowsPicture);
    if (bShowsPicture)
        ActivateVisibility(activation, nFlags, fFadeTime);
    ActivateParts(*pConnector, nFlags);

    // Activation is handled before deactivation, so a connector with both flags leaves the object
    // inactive.
    if ((nFlags & kFlagActivate) != 0)
        m_bActive = true;
    if ((nFlags & kFlagDeactivate) != 0) {
        m_bActive = false;
        if (!m_outlines.empty())
            m_fHighlightAlpha = 0.0f;
    }
    // "DontPickup" counts by its presence: a false value stops the pickup too.
    const bool bDontPickup =
        m_pObjectBlock != nullptr && HasLogicProperty(m_pObjectBlock->GetMaster()->m_properties, "DontPickup");
    // The game part may have picked the object up already (an action block's pickup that does not wait fires the
    // same connector on); a second pickup would take it into the inventory twice.
    if (!m_bClassicHiddenObject && !bDontPickup && (nFlags & kFlagPickup) != 0 && GetGame() != nullptr && !IsPickedUp())
        GetLogicHost().PickupObject(this, !activation.IsInitial(), 0, activation.IsPartPut() ? 1 : 0);
    // Counts by presence, like "DontPickup". A connector without the property does not take the
    // mark back, and the mark goes into the saved state.
    if (HasLogicProperty(pConnector->m_properties, "HideAfterLoad"))
        m_bHideAfterLoad = true;
}

// Adjusts the show or hide of a person before the visibility step. The fade time and the picture
// switch are passed by reference, and Activate hands the changed values on.
void CQuestObject::ActivatePerson(const LogicSDK::CLogicConnector& connector, int32_t nFlags, float& fFadeTime,
                                  bool& bShowsPicture)
{
    const bool bForce = ReadBoolProperty(connector.m_properties, "ForceShowHidePerson", false);
    const bool bDontCount = ReadBoolProperty(connector.m_properties, "DontShowHidePerson", false);
    if ((nFlags & (kFlagShow | kFlagHide)) != 0) {
        // A person fades by the common setting; a forced show or hide keeps the connector's own
        // time.
        if (!bForce && GetGame() != nullptr)
            fFadeTime = static_cast<float>(GetObjectHost().ReadSetting("person_fade_time"));
        if (!bDontCount && GetGame() != nullptr) {
            GetObjectHost().CountCharacterShown((nFlags & kFlagShow) != 0);
        }
    }
    // For a person that is neither the hero nor forced, Activate skips ActivateVisibility, so the
    // place object keeps its hidden flag.
    bShowsPicture = m_bHeroPerson || bForce;
}

// Takes one of three ways: an emitter is started or stopped by its own rules, another object with
// a fade time is handed to the host as a job, and one without a fade time is shown or hidden at
// once.
void CQuestObject::ActivateVisibility(const CLogicActivation& activation, int32_t nFlags, float fFadeTime)
{
    if ((nFlags & (kFlagShow | kFlagHide)) == 0 || m_pPlaceObject == nullptr)
        return;
    SObjectAnimation job;
    job.nKindFlags = nFlags;
    job.pObject = this;
    const LogicSDK::CLogicConnector& connector = *activation.GetConnector();
    if (m_bEmitter) {
        PlaceSDK::CPlaceEmitterRuntime* pEmitter = EmitterOf(m_pPlaceObject->GetObject());
        // Showing an emitter takes effect at once and starts no job; a connector that only shows
        // returns just below.
        if ((nFlags & kFlagShow) != 0) {
            if (pEmitter != nullptr)
                pEmitter->m_bEmitting = true;
            ShowPlaceObject();
        }
        if ((nFlags & kFlagHide) == 0)
            return;
        if (pEmitter != nullptr && ReadBoolProperty(connector.m_properties, "HideGlimWithoutFade", false))
            pEmitter->Reset();
        // The property's presence decides, not its value: a connector with a FadeTime of 0 keeps
        // 0, and the default of 10 is used when the property is absent.
        const float fTime = HasLogicProperty(connector.m_properties, "FadeTime") ? fFadeTime : kEmitterFadeTime;
        // A forced run hides the object now instead of waiting for the job, which is still started
        // below.
        if (activation.IsForcedRun())
            Hide();
        if (pEmitter != nullptr)
            pEmitter->m_bEmitting = false;
        job.fRemaining = job.fTotal = fTime;
        job.bParticleWait = true;
    } else if (fFadeTime != 0.0f) {
        // The hidden flags are not touched here; showing or hiding is left to the job.
        job.fRemaining = job.fTotal = fFadeTime;
    } else {
        if ((nFlags & kFlagShow) != 0)
            ShowPlaceObject();
        if ((nFlags & kFlagHide) != 0)
            Hide();
        return;
    }
    // Without a game no job is started, so a timed show or hide leaves the flags as they are.
    if (GetGame() != nullptr)
        GetObjectHost().StartObjectFade(job);
}

// Keeps the count of parts in step with the connectors that add and remove them. Adding is handled
// first, so a connector with both flags ends with the count it began with.
void CQuestObject::ActivateParts(const LogicSDK::CLogicConnector& connector, int32_t nFlags)
{
    if ((nFlags & kFlagAddPart) != 0) {
        ++m_nPartsCounter;
        // The mark is set when the count reaches the full number, and removing parts does not
        // clear it. With three parts, the third addition sets it; taking one away then leaves a
        // count of 2 with the mark still on, which IsAssembled accepts.
        if (m_nPartsCounter == static_cast<int32_t>(m_parts.size()))
            m_bPartsComplete = true;
        // A flash still running is not restarted. The comparison with exactly 0 works because
        // UpdateStep clamps the value to 0 at its end.
        if (m_fCounterFlash == 0.0f)
            m_fCounterFlash = 1.0f;
    }
    if ((nFlags & kFlagRemovePart) == 0)
        return;
    // Counted before the panel is looked for, so the count is right even without a game or an
    // inventory.
    --m_nPartsCounter;
    const Engine::CRefPtr<CInventoryPanel> pInventory =
        GetGame() != nullptr ? GetObjectHost().GetInventoryPanel() : Engine::CRefPtr<CInventoryPanel>();
    if (!pInventory)
        return;
    // The last part taken: the selection goes whatever the connector says.
    if (m_nPartsCounter == 0) {
        pInventory->CancelSelection(false);
        pInventory->RemoveItem(this);
    } else if (pInventory->GetSelected() == this &&
               !ReadBoolProperty(connector.m_properties, "DontClearSelection", false)) {
        // While parts remain, the selection is dropped only when this object is the selected one
        // and the connector does not ask to keep it; the item stays in the panel.
        pInventory->CancelSelection(false);
    }
}

// Builds a key from the layer's index and the place of the outermost group in that layer: layer 2
// and position 15 give 2015. The key stays -1 when the object is unbound, has no place or is not
// found. Keys of different layers keep apart while a layer holds at most 1000 objects.
void CQuestObject::ComputeSortKey()
{
    m_nOrderKey = -1;
    if (m_pPlaceObject == nullptr || m_pLocation == nullptr || !m_pLocation->GetPlace())
        return;
    const PlaceSDK::CPlaceObject* pRoot = &m_pPlaceObject->GetObject();
    // The search below needs the outermost group, since it looks through the layer's own list of
    // objects and not inside groups.
    while (pRoot->GetParentGroup() != nullptr)
        pRoot = pRoot->GetParentGroup();
    const PlaceSDK::CPlaceLayer* pLayer = pRoot->GetLayer();
    const PlaceSDK::CPlaceFile& place = *m_pLocation->GetPlace();
    for (int32_t nLayer = 0; pLayer != nullptr && nLayer < place.GetLayerCount(); ++nLayer) {
        if (place.GetLayer(nLayer) != pLayer)
            continue;
        const auto& objects = pLayer->GetObjects();
        const auto it = std::find(objects.begin(), objects.end(), pRoot);
        if (it != objects.end())
            m_nOrderKey = nLayer * 1000 + static_cast<int32_t>(it - objects.begin());
        return;
    }
}

void CQuestObject::MarkHintsStale()
{
    if (GetGame() != nullptr)
        GetObjectHost().MarkHintsStale();
}

// Holds a reference to the emitter until another one replaces it or UpdateStep finds it finished.
void CQuestObject::SetAttachedEffect(Engine::CGlimEmitterInstance* pEmitter)
{
    m_pAttachedEffect = Engine::CRefPtr<Engine::CGlimEmitterInstance>(pEmitter);
}

// --- Show and hide ---

void CQuestObject::Hide()
{
    // The place object is hidden first, and the steps for the inventory follow even when no place
    // object is bound.
    if (m_pPlaceObject != nullptr)
        SetHiddenWithMembers(m_pPlaceObject->GetObject(), true);
    if (m_pInventoryEmitter) {
        // The emitter is stopped before the reference is let go, because this field can no longer
        // reach it afterwards.
        m_pInventoryEmitter->m_nEmitting = 0;
        m_pInventoryEmitter = nullptr;
    }
    // Takes the item out of the panel; the flag m_bInInventory is not changed here.
    if (m_bInInventory && GetGame() != nullptr) {
        if (const Engine::CRefPtr<CInventoryPanel> pInventory = GetObjectHost().GetInventoryPanel())
            pInventory->RemoveItem(this);
    }
}

// Undoes only the hidden flags. An inventory item or emitter dropped by Hide does not come back.
void CQuestObject::ShowPlaceObject()
{
    if (m_pPlaceObject != nullptr)
        SetHiddenWithMembers(m_pPlaceObject->GetObject(), false);
}

// Changes the outline strokes, not the object's own picture. The colour goes through its packed
// form and back, so a stroke holds the value at packed precision while m_fHighlightAlpha keeps the
// exact one.
void CQuestObject::SetAlpha(float fAlpha)
{
    for (PlaceSDK::CPlaceObject* pStroke : m_outlines) {
        Engine::CColor color = pStroke->GetColor();
        color.a = fAlpha;
        pStroke->SetColor(Engine::CColor::Unpack(Engine::CColor::Pack(color)));
    }
}

// --- Hit tests ---

const Engine::Geometry::CRect* CQuestObject::GetTouchHitArea() const
{
    // Null means that there is no enlarged rectangle to use, and the callers then test the bounds
    // and the polygon.
    if (m_pPlaceObject == nullptr || GetGame() == nullptr)
        return nullptr;
    return GetObjectHost().FindTouchHitArea(&m_pPlaceObject->GetObject());
}

// An object that is unbound, inactive, animating or picked up is not hit. A touch rectangle, if
// there is one, decides alone; otherwise the point must lie in the bounds and, where there is a
// polygon, in that as well.
bool CQuestObject::HitTest(const Engine::Geometry::CVector2& point) const
{
    if (m_pPlaceObject == nullptr || !m_bActive || m_bAnimating || IsPickedUp())
        return false;
    // The enlarged click rectangle of the small touch screens takes the finger in place of the outline.
    if (const Engine::Geometry::CRect* pArea = GetTouchHitArea())
        return point.x >= pArea->left && point.x <= pArea->right && point.y >= pArea->top && point.y <= pArea->bottom;
    // Points on the edge count as inside. This plain comparison spares the polygon test for points
    // that are clearly outside.
    if (point.x < m_bounds.left || point.x > m_bounds.right || point.y < m_bounds.top || point.y > m_bounds.bottom)
        return false;
    return !m_bHasPolygon || m_polygon.ContainsPoint(point.x, point.y);
}

// Follows the same order as HitTest, with a rectangle in place of the point; the two need to
// change together so that they agree on what can be hit.
bool CQuestObject::Overlaps(const Engine::Geometry::CRect& rect) const
{
    if (m_pPlaceObject == nullptr || !m_bActive || m_bAnimating || IsPickedUp())
        return false;
    if (const Engine::Geometry::CRect* pArea = GetTouchHitArea())
        return Engine::Geometry::CRect::Intersects(rect, *pArea);
    if (!Engine::Geometry::CRect::Intersects(rect, m_bounds))
        return false;
    return !m_bHasPolygon || m_polygon.IntersectsRect(rect);
}

// An inactive object is not covered, while an active but hidden one is, whatever lies over it.
bool CQuestObject::IsCovered() const
{
    if (!m_bActive)
        return false;
    if (IsHidden())
        return true;
    // The covering object counts only while it is active itself.
    if (m_pCoveringObject == nullptr || !m_pCoveringObject->m_bActive)
        return false;
    Engine::Geometry::CRect common;
    if (!Engine::Geometry::CRect::Intersection(m_bounds, m_pCoveringObject->m_bounds, common))
        return false;
    // More than half must be overlapped: of bounds 100 by 100, a common part of 60 by 100 covers
    // the object, one of exactly 50 by 100 does not. Only rectangles are compared, not polygons.
    return RectArea(common) > RectArea(m_bounds) / 2.0f;
}

// An object without parts counts as assembled. One that has been complete before needs just one
// part left, since parts may be used up one by one; until then the count must equal the number of
// parts.
bool CQuestObject::IsAssembled() const
{
    if (m_parts.empty())
        return true;
    if (m_bPartsComplete)
        return m_nPartsCounter > 0;
    return m_nPartsCounter == static_cast<int32_t>(m_parts.size());
}

bool CQuestObject::IsPickupWithoutFly() const
{
    // The value is read here, so a false one means the same as none, unlike "DontPickup" in
    // Activate.
    return m_pObjectBlock != nullptr &&
           ReadBoolProperty(m_pObjectBlock->GetMaster()->m_properties, "PickupWithoutFly", false);
}

// --- Hover and the frame update ---

void CQuestObject::OnHover(double /*fTime*/, double fStep)
{
    // Both marks are set before the first return, so a hover is recorded even for an object that
    // shows none.
    m_bHovered = true;
    m_bHoverPassed = true;
    if (m_bDontShowHover || GetGame() == nullptr)
        return;
    // A classic hidden object withdraws the cursor request and gets no outline.
    if (m_bClassicHiddenObject) {
        GetObjectHost().ClearCursorRequest();
        return;
    }
    if (ShowsHoverCursor())
        GetObjectHost().RequestCursor(m_nCursorType);
    // Under touch play the outline is driven by UpdateStroke alone, so the hover does not raise it
    // here.
    if (!m_bActive || GetObjectHost().IsTouchPlay())
        return;
    // The first hover step starts the outline from zero, even if an earlier fade-out was still
    // under way. The flag then stays up while the hover lasts.
    if (!m_bStrokeBlink) {
        m_fHighlightAlpha = 0.0f;
        m_bStrokeBlink = true;
    }
    // With a speed of 4 and a step of 0.05 each hovered step adds 0.2, so the outline is full
    // after five steps.
    m_fHighlightAlpha = ObjectPlayClamp01(m_fHighlightAlpha + m_fStrokeFadeSpeed * fStep);
    if (!m_outlines.empty())
        SetAlpha(m_fHighlightAlpha);
    // Tells the next UpdateStep that the outline was raised, so that UpdateStroke does not lower
    // it again.
    m_bHoveredThisFrame = true;
}

// Raises the flag only. Under touch play UpdateStroke then runs the outline up to full and back
// down; otherwise it clears the flag on the next step without a hover.
void CQuestObject::BlinkOutline()
{
    if (m_bDontShowHover || m_bClassicHiddenObject || !m_bActive)
        return;
    m_bStrokeBlink = true;
}

void CQuestObject::UpdateStep(double fTime, double fStep, bool bCurrent)
{
    // The mark is copied and cleared at once, so OnHover has to set it anew before each step for
    // the hover to last.
    const bool bHovered = m_bHoveredThisFrame;
    m_bHoveredThisFrame = false;
    if (m_pAttachedEffect && m_pAttachedEffect->m_bFinished)
        m_pAttachedEffect = nullptr;
    // Falls by 2 per unit of time, so a flash started at 1 is over after 0.5.
    m_fCounterFlash = ObjectPlayClamp01(m_fCounterFlash - 2.0 * fStep);
    if (!m_parts.empty() && m_fCounterAlpha != 0.0f && !m_bAlwaysShowCounter) {
        // The same rule as in IsAssembled for an object with parts; a change to one belongs in the
        // other. Once complete, the counter fades out.
        const bool bComplete =
            m_bPartsComplete ? m_nPartsCounter > 0 : m_nPartsCounter == static_cast<int32_t>(m_parts.size());
        if (bComplete)
            m_fCounterAlpha = ObjectPlayClamp01(m_fCounterAlpha - 2.0 * fStep);
    }
    if (m_bHOCounterShown)
        m_fHOCounterAlpha = ObjectPlayClamp01(m_fHOCounterAlpha + 2.0 * fStep);
    // The transform is compared each step, but the bounds and polygon are rebuilt only on a
    // difference. Exact comparison is enough here, because the tracked values are plain copies of
    // the same fields and the centre is computed by the same function.
    if (bCurrent && m_pPlaceObject != nullptr) {
        const PlaceSDK::CPlaceObject& object = m_pPlaceObject->GetObject();
        const PlaceSDK::CPlaceTransform& transform = object.GetTransform();
        const Engine::Geometry::CVector2 position{transform.position.x, transform.position.y};
        const Engine::Geometry::CVector2 zoom{transform.scale.x, transform.scale.y};
        const Engine::Geometry::CVector2 centre = UnitCentre(object);
        if (position.x != m_trackedPosition.x || position.y != m_trackedPosition.y ||
            transform.angle != m_fTrackedAngle || zoom.x != m_trackedZoom.x || zoom.y != m_trackedZoom.y ||
            centre.x != m_trackedCentre.x || centre.y != m_trackedCentre.y)
            SyncTransform();
    }
    if (m_fPersonFadeTime > 0.0f) {
        // With a fade time of 0.5 and a step of 0.05 the alpha moves by 0.1 a step. Turning from
        // show to hide midway goes on from the alpha reached.
        const double fDelta = fStep / m_fPersonFadeTime;
        m_fPersonAlpha = ObjectPlayClamp01(m_fPersonAlpha + (m_bPersonShown ? fDelta : -fDelta));
    } else {
        // A fade of no length is over at once.
        m_fPersonAlpha = m_bPersonShown ? 1.0f : 0.0f;
    }

    // A flying object does nothing else until its landing has been reported, once.
    if (m_bFlying || m_bArrivalPending) {
        // FlightStep returns true while the flight goes on. With an arrival already pending it is
        // not called, and the landing is reported straight away.
        if (!m_bArrivalPending && FlightStep())
            return;
        ReportArrival(fTime, fStep);
        return;
    }
    // Reached only by an object that is not flying, so the outline stands still during a flight.
    UpdateStroke(fStep, bHovered);
}

// Moves the outline's alpha by one step. Touch play runs a full rise and fall on the blink flag;
// otherwise the alpha falls whenever the object was not hovered.
void CQuestObject::UpdateStroke(double fStep, bool bHovered)
{
    const float fRate = static_cast<float>(m_fStrokeFadeSpeed * fStep);
    if (GetGame() != nullptr && GetObjectHost().IsTouchPlay()) {
        if (m_bStrokeBlink) {
            m_fHighlightAlpha = ObjectPlayClamp01(m_fHighlightAlpha + fRate);
            // At the full value the flag is dropped, and the following steps take the falling
            // branch.
            if (m_fHighlightAlpha >= 1.0f)
                m_bStrokeBlink = false;
        } else {
            m_fHighlightAlpha = ObjectPlayClamp01(m_fHighlightAlpha - fRate);
        }
    } else {
        // OnHover has already raised the alpha and set the strokes for this frame.
        if (bHovered)
            return;
        // Clearing the flag makes the next hover start from zero in OnHover.
        m_bStrokeBlink = false;
        m_fHighlightAlpha = ObjectPlayClamp01(m_fHighlightAlpha - fRate);
    }
    if (!m_outlines.empty())
        SetAlpha(m_fHighlightAlpha);
}

// --- Saved state ---

bool CQuestObject::Serialize(CArchive& ar)
{
    // The calls below serve both writing and reading, so their order is the format of the saved
    // data; moving, adding or removing one makes existing saves read wrongly. Visibility and
    // pickup go through local copies, because they are obtained from methods and not held in
    // fields here.
    bool bVisible = !IsHidden();
    SerializeBool(ar, bVisible);
    SerializeBool(ar, m_bHideAfterLoad);
    SerializeBool(ar, m_bActive);
    SerializeBool(ar, m_bInInventory);
    bool bPickedUp = IsPickedUp();
    SerializeBool(ar, bPickedUp);
    SerializeInt32(ar, m_nPartsCounter);
    SerializeBool(ar, m_bPartsComplete);
    SerializeFloat(ar, m_fCounterAlpha);
    SerializeFloat(ar, m_fHOCounterAlpha);
    SerializeBool(ar, m_bFound);
    if (!ar.IsWriting()) {
        // The pickup state is restored before the hidden flag is set, so the saved visibility is
        // what stands at the end.
        RestorePickedUp(bPickedUp);
        if (m_pPlaceObject != nullptr)
            SetHiddenWithMembers(m_pPlaceObject->GetObject(), !bVisible);
    }
    return true;
}

// --- Debug view ---

Engine::CString CQuestObject::GetDebugLabel() const
{
    // Three letters give the state: "lamp (AVp)" is active, visible and not picked up, while "lamp
    // (avP)" is inactive, hidden and picked up.
    return Engine::CString::Format("%s (%c%c%c)", m_name.CStr(), m_bActive ? 'A' : 'a', IsHidden() ? 'v' : 'V',
                                   IsPickedUp() ? 'P' : 'p');
}

Engine::CColor CQuestObject::GetDebugColor() const
{
    Engine::CColor color{1.0f, IsHidden() ? 0.0f : 1.0f, 1.0f, 1.0f};
    // Replaces the whole colour, so a picked-up object looks the same whether it is hidden or not.
    if (IsPickedUp())
        color = {1.0f, 1.0f, 0.0f, 1.0f};
    if (!m_bActive) {
        // Inactive objects are drawn at half brightness; alpha is left alone, as the label uses it
        // too.
        color.r /= 2.0f;
        color.g /= 2.0f;
        color.b /= 2.0f;
    }
    return color;
}

void CQuestObject::DrawDebug(PlaceSDK::CLineBatch& lines, const Engine::Geometry::CMatrix23& transform) const
{
    const uint32_t nColour = Engine::CColor::Pack(GetDebugColor());
    const Engine::Geometry::CVector2 corners[4] = {{m_bounds.left, m_bounds.top},
                                                   {m_bounds.right, m_bounds.top},
                                                   {m_bounds.right, m_bounds.bottom},
                                                   {m_bounds.left, m_bounds.bottom}};
    // The mode belongs to the class and not to this batch, so it is kept here and put back after
    // drawing; otherwise later line drawing would go on in loop mode.
    const PlaceSDK::CLineBatch::EMode mode = PlaceSDK::CLineBatch::GetMode();
    PlaceSDK::CLineBatch::SetMode(PlaceSDK::CLineBatch::MODE_LOOP);
    for (const Engine::Geometry::CVector2& corner : corners) {
        const Engine::Geometry::CVector2 p = transform.TransformPoint(corner);
        lines.AddVertex(nColour, p.x, p.y, 0.0f);
    }
    // Ends the rectangle's loop, so that the polygon's points start one of their own and are not
    // joined to the corners.
    lines.End();
    if (m_bHasPolygon && m_polygon.GetPointCount() > 0) {
        for (const Engine::Geometry::CVector3& point : m_polygon.GetPoints()) {
            const Engine::Geometry::CVector2 p = transform.TransformPoint({point.x, point.y});
            lines.AddVertex(nColour, p.x, p.y, 0.0f);
        }
        lines.End();
    }
    PlaceSDK::CLineBatch::SetMode(mode);
    // The label stands at the bounds' top left corner, in the outline's colour.
    if (GetGame() != nullptr) {
        const Engine::Geometry::CVector2 at = transform.TransformPoint({m_bounds.left, m_bounds.top});
        // The mask passes the lower 24 bits of the packed colour, and alpha goes separately as a
        // float.
        GetObjectHost().DrawDebugLine(GetDebugLabel(), 0, nColour & 0xFFFFFFu, GetDebugColor().a, at.x, at.y);
    }
}
