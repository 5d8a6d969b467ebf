// The lever's work: reading its track and positions, dragging and settling the knob, telling the open puzzle its
// position, drawing the knob and its part of the save.

#include "game/quest/QuestLeverObject.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/ValueHelpers.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "game/part/QuestObjectHost.h"
#include "game/quest/QuestObjectEvents.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>
#include <cmath>

namespace {

// Moves a knob along a straight track between two points of a place object and reports its stop to
// the open puzzle. ReadObjectBlock must run first, since it builds the stops that the rest index
// into. UpdateStep then works as a small state machine: waiting for a press, dragging, and
// settling by tween, with an event when the tween ends. Render picks the knob's place from the
// same state, and both it and the release go through TrackPointAt, so the knob stays on the track.
// Position -1 means no stop is chosen.
constexpr int32_t kLeverObjectDragCursor = 6;

[[noreturn]] void RefuseBlock(const char* pReason)
{
    throw Engine::CException("CQuestLeverObject::ReadObjectBlock(...) : FAILED : %s", pReason);
}

// The knob: the sprite of the place object, which must be a sprite object.
Engine::Graphics::CSpriteInstance* KnobSprite(PlaceSDK::CPlaceObjectInstance* pPlaceObject)
{
    return Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(&PlaceSDK::AsSpriteObject(pPlaceObject)->GetObject())
        ->GetSpriteInstance();
}

}  // namespace

CQuestLeverObject::~CQuestLeverObject() = default;

void CQuestLeverObject::ReadObjectBlock()
{
    const PlaceSDK::CPlaceCustomProperties& properties = m_pObjectBlock->GetMaster()->m_properties;
    m_nPositions = PlaceSDK::GetIntSetting(properties, "SliderNumHours");
    // The positions are spread over N - 1 gaps, and the release finds the track's x from its height.
    if (m_nPositions < 2)
        RefuseBlock("SliderNumHours must be at least 2");
    const PlaceSDK::CPlaceObject& object = m_pPlaceObject->GetObject();
    const Engine::Geometry::CVector2 p1 = PlaceObjectPointToWorld(object, 1);
    const Engine::Geometry::CVector2 p0 = PlaceObjectPointToWorld(object, 0);
    // TrackPointAt divides by the height difference of these two points, so equal heights must be
    // refused here.
    if (p1.y == p0.y)
        RefuseBlock("the track between points 0 and 1 is horizontal");
    m_positions.clear();
    for (int32_t i = 0; i < m_nPositions; ++i) {
        // Index 0 lies on point 1 and the last index on point 0. With 5 positions, index 1 gets t
        // = 1 / 4, a quarter of the way from point 1.
        const float t = static_cast<float>(i) / static_cast<float>(m_nPositions - 1);
        m_positions.push_back({p1.x + (p0.x - p1.x) * t, p1.y + (p0.y - p1.y) * t});
    }
    if (HasLogicProperty(properties, "SliderCurrentHour")) {
        const int32_t nStart = PlaceSDK::GetIntSetting(properties, "SliderCurrentHour");
        if (nStart < 0 || nStart >= m_nPositions)
            RefuseBlock("SliderCurrentHour is outside the positions");
        m_nPosition = nStart;
    }
    m_nKnobWidth = PlaceSDK::GetIntSetting(properties, "SliderWidth");
    m_nKnobHeight = PlaceSDK::GetIntSetting(properties, "SliderHeight");
    SyncTransform();
}

void CQuestLeverObject::OnTransformChanged()
{
    CQuestObject::OnTransformChanged();
    GrowBoundsByKnob(*this);
}

// The knob is drawn centred on its stop, so half of it reaches past the track's end. The half is
// cut to whole units: a frame 45 high gives 22.
void CQuestLeverObject::GrowBoundsByKnob(CQuestObject& object)
{
    const int32_t nHalf =
        static_cast<int32_t>(PlaceSDK::GetFrameHeight(*PlaceSDK::AsSpriteObject(object.GetPlaceObject()))) / 2;
    object.GrowBoundsVertically(static_cast<float>(nHalf));
}

// Compares squared distances, which gives the same order without a root. On a tie the lower index
// wins, and an empty list gives 0, which is then no valid index.
int32_t CQuestLeverObject::NearestPoint(const std::vector<Engine::Geometry::CVector2>& points, float x, float y)
{
    int32_t nBest = 0;
    float fBest = 0.0f;
    for (int32_t i = 0; i < static_cast<int32_t>(points.size()); ++i) {
        const float dx = points[static_cast<size_t>(i)].x - x;
        const float dy = points[static_cast<size_t>(i)].y - y;
        const float fDistance = dx * dx + dy * dy;
        if (i == 0 || fDistance < fBest) {
            nBest = i;
            fBest = fDistance;
        }
    }
    return nBest;
}

// The amount passed after the two ends grows with the distance: a move from 100 to 250 gives 1.5,
// and no distance gives 0.
Engine::CRefPtr<Engine::CTweenFloatAccelDecel> CQuestLeverObject::NewKnobTween(float fFrom, float fTo)
{
    Engine::CRefPtr<Engine::CTweenFloatAccelDecel> pTween =
        CQuestLogicObject::StartTween(nullptr, fFrom, fTo, std::fabs(fFrom - fTo) * 0.01, 1.0, 1.0);
    pTween->m_bRelative = true;
    return pTween;
}

// A disabled lever sends nothing, and the event is not queued; UpdateStep sends the current
// position once the lever is enabled again. bFinished is true only after the settling tween, not
// for restored or reseated positions.
void CQuestLeverObject::SendEvent(bool bFinished)
{
    if (!m_bEnabled)
        return;
    CQuestLeverObjectEvent event(this, m_nPosition, bFinished);
    GetObjectHost().NotifyOpenPuzzle(event.AsValue());
}

// Clamps the height to the track, then finds x on the line. With point 1 at (100, 200) and point 0
// at (140, 400), height 250 gives x = 100 + 50 / 200 * 40 = 110. The positions must not be empty.
Engine::Geometry::CVector2 CQuestLeverObject::TrackPointAt(float y) const
{
    // With point 1 below point 0 the two limits cross and every height lands on the last position.
    if (m_positions.front().y > y)
        y = m_positions.front().y;
    if (m_positions.back().y < y)
        y = m_positions.back().y;
    const PlaceSDK::CPlaceObject& object = m_pPlaceObject->GetObject();
    const Engine::Geometry::CVector2 a = PlaceObjectPointToWorld(object, 1);
    const Engine::Geometry::CVector2 b = PlaceObjectPointToWorld(object, 0);
    return {a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x), y};
}

void CQuestLeverObject::UpdateStep(double fTime, double fStep, bool bCurrent)
{
    RefreshHover();
    if (!bCurrent || GetObjectHost().IsLocationChanging() || m_positions.empty())
        return;
    // Stands after the early return, so the restored mark is kept until the location is current
    // and no longer changing.
    if (TakeRestoredFromSave())
        SendEvent(false);
    // A hidden lever skips all input; its first visible step takes the position nearest the
    // pointer.
    if (IsHidden()) {
        m_bReseatPending = true;
        return;
    }
    if (!m_bEnabled) {
        m_bWasDisabled = true;
    } else if (m_bWasDisabled) {
        m_bWasDisabled = false;
        SendEvent(false);
    }
    const SPointer pointer = ReadPointer();
    const Engine::Geometry::CVector2 p = PointerInScene(pointer);
    // Only the step in which the button goes down counts as a press, so sliding onto the knob with
    // the button held starts no drag.
    const bool bPress = !m_bInputLocked && pointer.bDown && !pointer.bWasDown;
    const bool bHeld = !m_bInputLocked && pointer.bDown;
    if (m_bReseatPending) {
        m_bReseatPending = false;
        m_nPosition = NearestPosition(p.x, p.y);
        SendEvent(false);
    }
    // While the knob settles, the early return keeps a new drag from starting.
    if (m_pKnobTween) {
        m_pKnobTween->Update(fTime, fStep);
        float fValue = 0.0f;
        if (CQuestLogicObject::PollTween(m_pKnobTween, fValue))
            SendEvent(true);
        return;
    }
    if (!m_bDragging && m_nPosition != -1) {
        const bool bOverObject = Engine::RectContainsPointF(p, m_bounds);
        const PlaceSDK::CPlaceObjectInstance& knob = *PlaceSDK::AsSpriteObject(m_pPlaceObject);
        const float w = PlaceSDK::GetFrameWidth(knob, -1);
        const float h = PlaceSDK::GetFrameHeight(knob);
        const Engine::Geometry::CVector2& position = m_positions[static_cast<size_t>(m_nPosition)];
        // The grab area starts at the frame's top left corner but takes its size from the block's
        // settings. At x = 200 with a frame 60 wide and a SliderWidth of 40, it spans 170 to 210.
        const float fLeft = position.x - w / 2.0f;
        const float fTop = position.y - h / 2.0f;
        const bool bOverKnob = Engine::RectContainsPointF(
            p, {fLeft, fTop, fLeft + static_cast<float>(m_nKnobWidth), fTop + static_cast<float>(m_nKnobHeight)});
        if (!m_bInputLocked && bOverObject && bOverKnob)
            GetObjectHost().RequestCursor(kLeverObjectDragCursor);
        if (bOverObject && bOverKnob && bPress) {
            m_bDragging = true;
            m_dragStart = p;
        }
        return;
    }
    if (!m_bInputLocked)
        GetObjectHost().RequestCursor(kLeverObjectDragCursor);
    // Locking the input clears bHeld, so it ends a drag just as letting go does.
    if (bHeld)
        return;
    PlaceSDK::SetFrameClamped(*m_pPlaceObject, 0);
    const Engine::Geometry::CVector2 settle = TrackPointAt(p.y);
    // The index changes before the tween runs, so a save made meanwhile already holds the stop the
    // knob is heading for.
    m_nPosition = NearestPosition(settle.x, settle.y);
    StartKnobTween(settle.y, m_positions[static_cast<size_t>(m_nPosition)].y);
    m_bDragging = false;
}

void CQuestLeverObject::Render(float fAlpha)
{
    if (IsHidden() || m_nPosition == -1 || m_positions.empty())
        return;
    // The stop is only the resting place: a drag follows the pointer's height, and a running tween
    // supplies its own height.
    Engine::Geometry::CVector2 knob = m_positions[static_cast<size_t>(m_nPosition)];
    if (m_bDragging)
        knob = TrackPointAt(PointerInScene(ReadPointer()).y);
    else if (m_pKnobTween)
        knob = TrackPointAt(m_pKnobTween->GetValue());
    Engine::Graphics::CSpriteInstance* pKnob = KnobSprite(m_pPlaceObject);
    if (pKnob == nullptr || pKnob->m_pGraphics == nullptr)
        return;
    PlaceSDK::SetFrameClamped(*m_pPlaceObject, 0);
    const float fOpacity = std::clamp(m_pPlaceObject->GetObject().GetColor().a * fAlpha, 0.0f, 1.0f);
    // Adding 0.5 rounds to the nearest step: opacity 0.5 becomes 128. The clamp above keeps the
    // result within the one byte it is shifted into.
    const auto nAlpha = static_cast<uint32_t>(fOpacity * 255.0f + 0.5f);
    Engine::Graphics::CDrawContext context(pKnob->m_pGraphics);
    Engine::Graphics::DrawSpriteCentered(context, *pKnob, knob.x, knob.y, (nAlpha << 24) | 0xFFFFFFu);
    context.Flush();
}

// Reading must follow the writing order: base data, position, lock. The check needs m_nPositions,
// so the object block has to be read before a save is loaded. -1 is accepted as no position.
bool CQuestLeverObject::Serialize(CArchive& ar)
{
    CQuestObject::Serialize(ar);
    if (ar.IsWriting()) {
        ar.WriteInt32(m_nPosition);
        ar.WriteBool(m_bInputLocked);
        return true;
    }
    // The save comes from the player's profile: an index past the positions is never used.
    const int32_t nPosition = ar.ReadInt32();
    if (nPosition < -1 || nPosition >= m_nPositions)
        throw Engine::CException("CQuestLeverObject::Serialize(...) : FAILED : Bad saved index %d", nPosition);
    // Makes a later UpdateStep tell the puzzle the loaded position.
    MarkRestoredFromSave();
    m_nPosition = nPosition;
    m_bInputLocked = ar.ReadBool();
    return true;
}
