// The circle widget's work: reading its block, turning and snapping its rings, judging a settled turn against the
// answers, and its part of the save.

#include "game/quest/QuestCircleObject.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/sound/SampleBank.h"
#include "game/logic/LogicPropertyHolder.h"
#include "game/part/QuestObjectHost.h"
#include "sdk/place/PlaceFileManager.h"
#include "game/quest/QuestObjectEvents.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceQueries.h"

#include <cmath>

namespace {

// Runs a dial that the player turns by dragging: the block gives the hours, the answers and the
// start hour, and one ring is built from them. UpdateStep drives everything: while a turn tween
// exists it only plays that tween, otherwise it finds the ring under the pointer, follows the drag
// and hands the final angle to Release. Release snaps and judges at once, but the verdict waits in
// m_bMatched until the tween ends and SendEvent reports it. ReadObjectBlock has to come before a
// load, because Serialize fills the rings already built and checks the saved values against their
// hours and answers.
constexpr float kTurn = 6.2831855f;
constexpr int32_t kDragCursor = 6;
constexpr const char* kTurnSound = "temple_safe";

}  // namespace

CQuestCircleObject::~CQuestCircleObject() = default;

void CQuestCircleObject::ReadObjectBlock()
{
    const PlaceSDK::CPlaceCustomProperties& properties = m_pObjectBlock->GetMaster()->m_properties;
    PlaceSDK::CPlaceObject& object = m_pPlaceObject->GetObject();
    const Engine::Geometry::CRect rect = PlaceSDK::ObjectScreenRect(object.GetTransform());
    m_centre = {(rect.left + rect.right) / 2.0f, (rect.top + rect.bottom) / 2.0f};

    CLogicPropertyHolder holder(properties);
    Engine::CRefPtr<PlaceSDK::CPlaceFileHolder> pFiles = GetObjectHost().GetPlaceFileHolder();
    m_extraObjects.clear();
    // Numbering starts at 2 and the first gap ends the list: with PlaceObject2 and PlaceObject4
    // set, only the first is taken.
    for (int32_t i = 2;; ++i) {
        const Engine::CString name = Engine::CString::Format("PlaceObject%i", i);
        if (!HasLogicProperty(properties, name.CStr()))
            break;
        m_extraObjects.push_back(&PlaceSDK::GetObjectProperty(holder, *pFiles, name.CStr())->GetObject());
    }

    m_nHours = PlaceSDK::GetIntSetting(properties, "CircleNumHours");
    // Hours divide the turn.
    if (m_nHours < 1)
        throw Engine::CException(
            "CQuestCircleObject::ReadObjectBlock(...) : FAILED : CircleNumHours must be at least 1");
    CCircleRing ring;
    // Answers are numbered from 1 without gaps, and their order here is the order in which they
    // must be turned to.
    for (int32_t i = 1;; ++i) {
        const Engine::CString name = Engine::CString::Format("CircleAnswer%i", i);
        if (!HasLogicProperty(properties, name.CStr()))
            break;
        ring.m_answers.push_back(PlaceSDK::GetIntSetting(properties, name.CStr()));
    }
    ring.m_nHour = PlaceSDK::GetIntSetting(properties, "StartHour");
    // The hour is saved and a load accepts only 0..N-1: a start outside them would make a save that never reads back.
    if (ring.m_nHour < 0 || ring.m_nHour >= m_nHours)
        throw Engine::CException("CQuestCircleObject::ReadObjectBlock(...) : FAILED : StartHour %d is outside 0..%d",
                                 ring.m_nHour, m_nHours - 1);
    // With 12 hours and StartHour 3 this gives 3 * 6.283 / 12 = 1.571, a quarter turn.
    ring.m_fAngle = static_cast<float>(ring.m_nHour) * kTurn / static_cast<float>(m_nHours);
    const PlaceSDK::CPlaceTransform& transform = object.GetTransform();
    ring.m_fRadius = transform.size.x * transform.scale.x * 0.5f;
    // The dial settles silently from its placed angle to the start hour, and input waits until
    // that tween is over.
    StartTurnTween(transform.angle, ring.m_fAngle, false);
    if (object.GetMask() != nullptr)
        ring.m_outline.BuildFromSpline(PlaceSDK::GetWorldRegion(object), 2.0f);
    m_rings.push_back(std::move(ring));
}

// Changes only what is drawn. The ring's own m_fAngle stays at its resting value, which the drag
// arithmetic in UpdateStep relies on.
void CQuestCircleObject::SetAngle(float fAngle)
{
    if (m_pPlaceObject != nullptr)
        m_pPlaceObject->GetObject().GetTransform().angle = fAngle;
    for (PlaceSDK::CPlaceObject* pObject : m_extraObjects)
        pObject->GetTransform().angle = fAngle;
}

std::pair<float, int32_t> CQuestCircleObject::SnapToHour(float fAngle) const
{
    int32_t nHour = 0;
    float fSnapped = 0.0f;
    // A dragged angle can be negative or beyond one turn, so it is normalized first. With 12 hours
    // the marks are 0.524 apart, so 1.7 snaps to hour 3 at 1.571.
    SnapToPosition(NormalizeAngle(fAngle), m_nHours, nHour, fSnapped);
    return {fSnapped, nHour};
}

void CQuestCircleObject::StartTurnTween(float fFrom, float fTo, bool bSound)
{
    // A gap above one radian is taken as crossing the seam. A release at 6.2 that snaps to 0 gets
    // the target 6.283, so the ring moves on by 0.083 instead of back through the whole turn.
    if (std::fabs(fFrom - fTo) > 1.0f) {
        if (fTo > fFrom)
            fFrom += kTurn;
        else if (fTo < fFrom)
            fTo += kTurn;
    }
    m_pTurnTween = CQuestLogicObject::StartTween(nullptr, fFrom, fTo, std::fabs(fFrom - fTo) * 0.8, 1.0, 1.0);
    m_pTurnTween->m_bRelative = true;
    if (!bSound)
        return;
    Engine::CRefPtr<Engine::Sound::CSampleBankFile> pBank = GetObjectHost().GetCommonSoundBank();
    // A missing bank or sample only leaves the turn silent.
    if (pBank && pBank->HasSample(kTurnSound))
        pBank->PlayFx(kTurnSound);
}

void CQuestCircleObject::SendEvent()
{
    CQuestCircleObjectEvent event(this, m_bMatched);
    GetObjectHost().NotifyOpenPuzzle(event.AsValue());
    // Cleared once told, so a later save holds false and its load does not report the same match
    // again.
    m_bMatched = false;
}

void CQuestCircleObject::UpdateStep(double fTime, double fStep, bool bCurrent)
{
    RefreshHover();
    if (!bCurrent)
        return;
    // This stands before the enabled check because the last answer disables the circle, and its
    // match must still be reported after a load. A missed turn is not sent again.
    if (m_bResendPending) {
        m_bResendPending = false;
        if (m_bMatched)
            SendEvent();
    }
    // A disabled circle still plays its running tween: the solving turn disables it in Release,
    // before the settle and its event.
    if (!m_bEnabled && !m_pTurnTween)
        return;
    if (m_pTurnTween) {
        m_pTurnTween->Update(fTime, fStep);
        float fAngle = 0.0f;
        const bool bEnded = CQuestLogicObject::PollTween(m_pTurnTween, fAngle);
        SetAngle(fAngle);
        if (bEnded)
            SendEvent();
        return;
    }
    if (m_rings.empty())
        return;

    const SPointer pointer = ReadPointer();
    const Engine::Geometry::CVector2 p = PointerInScene(pointer);
    // Only the step in which the button goes down counts, so sliding onto the ring with the button
    // held does not grab it.
    const bool bPress = pointer.bDown && !pointer.bWasDown;
    const Engine::Geometry::CVector2 d{p.x - m_centre.x, p.y - m_centre.y};
    if (m_bDragging) {
        CCircleRing& ring = m_rings[static_cast<size_t>(m_nGrabbedRing)];
        m_fDragAngle = std::atan2(d.y, d.x);
        // The resting angle plus the pointer's travel: grabbed at 0.2, now at 0.7, a ring resting
        // at 1.57 shows 2.07.
        const float fAngle = m_fDragAngle - m_fGrabAngle + ring.m_fAngle;
        SetAngle(fAngle);
        GetObjectHost().RequestCursor(kDragCursor);
        if (pointer.bDown)
            return;
        Release(ring, fAngle);
        return;
    }

    m_nGrabbedRing = -1;
    const float fDistance = std::sqrt(d.x * d.x + d.y * d.y);
    // Goes from the last ring to the first, so the later one wins where rings overlap.
    for (int32_t i = static_cast<int32_t>(m_rings.size()) - 1; i >= 0; --i) {
        const CCircleRing& ring = m_rings[static_cast<size_t>(i)];
        Engine::Geometry::CVector2 local = d;
        // The outline is kept at rotation 0, so the pointer is turned back by the ring's angle
        // instead of turning the outline.
        local.Rotate(-ring.m_fAngle);
        if (fDistance < ring.m_fRadius && ring.m_outline.ContainsPoint(m_centre.x + local.x, m_centre.y + local.y)) {
            m_nGrabbedRing = i;
            break;
        }
    }
    if (m_nGrabbedRing < 0)
        return;
    GetObjectHost().RequestCursor(kDragCursor);
    if (bPress) {
        m_bDragging = true;
        m_fGrabAngle = m_fDragAngle = std::atan2(d.y, d.x);
    }
}

void CQuestCircleObject::Release(CCircleRing& ring, float fAngle)
{
    const auto [fSnapped, nHour] = SnapToHour(fAngle);
    const int32_t nPrevious = ring.m_nHour;
    ring.m_nHour = nHour;
    // The ring already rests on the mark here, while the drawn angle still has to travel there by
    // the tween.
    ring.m_fAngle = fSnapped;
    StartTurnTween(fAngle, fSnapped, true);
    SetAngle(fAngle);
    // Letting go at the same hour is not judged and leaves the progress alone.
    if (!IsHidden() && nHour != nPrevious) {
        // Past the last answer (none at all, or a solved circle enabled again) every turn misses.
        const auto nAnswers = static_cast<int32_t>(ring.m_answers.size());
        m_bMatched =
            ring.m_nAnswerIndex < nAnswers && nHour == ring.m_answers[static_cast<size_t>(ring.m_nAnswerIndex)];
        if (!m_bMatched) {
            // With answers 3, 7, 1 the turns 3, 7, 3 end at index 0: the hour that missed is not
            // counted as a new first answer.
            ring.m_nAnswerIndex = 0;
        } else if (++ring.m_nAnswerIndex == nAnswers) {
            m_bEnabled = false;
        }
    }
    m_bDragging = false;
}

bool CQuestCircleObject::Serialize(CArchive& ar)
{
    CQuestObject::Serialize(ar);
    if (ar.IsWriting()) {
        // No ring count is written, so a load needs the same number of rings as the save had.
        for (const CCircleRing& ring : m_rings) {
            ar.WriteUInt32(static_cast<uint32_t>(ring.m_nHour));
            ar.WriteUInt32(static_cast<uint32_t>(ring.m_nAnswerIndex));
        }
        ar.WriteBool(m_bMatched);
        return true;
    }
    // A settle still running belongs to the state being replaced; it would go on turning the dial
    // to its old target.
    m_pTurnTween = nullptr;
    m_bResendPending = true;
    for (CCircleRing& ring : m_rings) {
        // The save comes from the player's profile: nothing out of range is used as an index.
        const auto nHour = static_cast<int32_t>(ar.ReadUInt32());
        if (nHour < 0 || nHour >= m_nHours)
            throw Engine::CException("CQuestCircleObject::Serialize(...) : FAILED : Bad saved index %d", nHour);
        const auto nIndex = static_cast<int32_t>(ar.ReadUInt32());
        // The index may equal the answer count, which marks a solved circle: three answers allow 0
        // to 3.
        if (nIndex < 0 || nIndex > static_cast<int32_t>(ring.m_answers.size()))
            throw Engine::CException("CQuestCircleObject::Serialize(...) : FAILED : Bad saved index %d", nIndex);
        ring.m_nHour = nHour;
        ring.m_nAnswerIndex = nIndex;
        ring.m_fAngle = static_cast<float>(nHour) * kTurn / static_cast<float>(m_nHours);
    }
    if (!m_rings.empty())
        SetAngle(m_rings.front().m_fAngle);
    m_bMatched = ar.ReadBool();
    return true;
}
