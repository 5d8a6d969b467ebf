#pragma once
// The circle object: a disc or ring the player turns about its centre by dragging. It rests on one of N evenly
// spaced hours (hour 0 at angle 0). Each release at a new hour is checked against the block's answer sequence: a
// match advances it, a miss starts it again, and the whole sequence in order solves the circle, which then takes no
// more input. Every settled turn tells the puzzle open in the location whether it matched. Extra place objects turn
// along with the main one.

#include "engine/core/Polyline.h"
#include "engine/scene/Tween.h"
#include "game/quest/DialMarks.h"
#include "game/quest/QuestObject.h"

#include <utility>
#include <vector>

// One ring of a circle: where it rests, how it is hit and how far along its answers it is.
struct CCircleRing {
    // Radians, kept in 0..2π.
    float m_fAngle = 0.0f;
    float m_fRadius = 0.0f;
    // The place object's outline in the scene at rotation 0; empty without an outline spline, and then the ring can
    // never be grabbed.
    Engine::Geometry::CPolyline m_outline;
    int32_t m_nHour = 0;
    std::vector<int32_t> m_answers;
    // The next expected answer; the answer count once solved.
    int32_t m_nAnswerIndex = 0;
};

class CQuestCircleObject : public CQuestObject {
    QV_CLASS_TYPE_NODE(CQuestCircleObject, CQuestObject)
public:
    explicit CQuestCircleObject(CPartGame* pPartGame) : CQuestObject(pPartGame) {}
    ~CQuestCircleObject() override;

    // Drags, releases and settles the ring; sends the event of a settled turn and, after a load, the pending one.
    void UpdateStep(double fTime, double fStep, bool bCurrent) override;
    void OnClick(double /*fTime*/, double /*fStep*/) override {}
    // The centre, the extra objects, the hours, the answers and the ring at its start hour; refuses fewer than one
    // hour and a start hour outside them.
    void ReadObjectBlock() override;
    // The circle sets the pointer kind itself while a ring is under the pointer.
    bool ShowsHoverCursor() const override { return false; }
    // Per ring its hour and answer index, then the matched flag. A load refuses an hour or an index out of range.
    bool Serialize(CArchive& ar) override;

    // Turns the place object and every extra object to the angle.
    void SetAngle(float fAngle);
    // The angle and hour of the mark nearest the angle; a tie goes to the lower mark and the top of the turn is
    // hour 0.
    std::pair<float, int32_t> SnapToHour(float fAngle) const;
    // Settles the angle from one value to the other the short way across the 0 / 2π seam, 0.8 s a radian, on its
    // own clock; with the sound "temple_safe".
    void StartTurnTween(float fFrom, float fTo, bool bSound);

    const std::vector<PlaceSDK::CPlaceObject*>& GetExtraObjects() const { return m_extraObjects; }
    const std::vector<CCircleRing>& GetRings() const { return m_rings; }
    const Engine::Geometry::CVector2& GetCentre() const { return m_centre; }
    // The settle while it runs.
    const Engine::CRefPtr<Engine::CTweenFloatAccelDecel>& GetTurnTween() const { return m_pTurnTween; }
    // The ring under the pointer or held; -1 for none.
    int32_t GetGrabbedRing() const { return m_nGrabbedRing; }
    bool IsDragging() const { return m_bDragging; }
    // The last settled turn matched the expected answer.
    bool IsMatched() const { return m_bMatched; }

private:
    // Sends the matched flag to the open puzzle and clears it.
    void SendEvent();
    void Release(CCircleRing& ring, float fAngle);

    std::vector<PlaceSDK::CPlaceObject*> m_extraObjects;
    Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pTurnTween;
    // Set by a load: the next played step sends the last turn's event again.
    bool m_bResendPending = false;
    std::vector<CCircleRing> m_rings;
    Engine::Geometry::CVector2 m_centre;
    int32_t m_nGrabbedRing = -1;
    bool m_bDragging = false;
    // Pointer angles about the centre when the drag began and now.
    float m_fGrabAngle = 0.0f;
    float m_fDragAngle = 0.0f;
    int32_t m_nHours = 5;
    bool m_bMatched = false;
};
