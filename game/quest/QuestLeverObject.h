#pragma once
// The lever object: a knob (the object's own sprite) the player drags along a straight track between the place
// object's control points 1 and 0; it comes to rest on one of N evenly spaced positions, index 0 at point 1. After
// moves and state changes it tells the puzzle open in the location its position.

#include "engine/scene/Tween.h"
#include "game/quest/QuestObject.h"

#include <vector>

class CQuestLeverObject : public CQuestObject {
    QV_CLASS_TYPE_NODE(CQuestLeverObject, CQuestObject)
public:
    explicit CQuestLeverObject(CPartGame* pPartGame) : CQuestObject(pPartGame) {}
    ~CQuestLeverObject() override;

    // Resends, re-seats, drags and settles the knob; nothing outside the played location or during a location
    // change.
    void UpdateStep(double fTime, double fStep, bool bCurrent) override;
    void OnClick(double /*fTime*/, double /*fStep*/) override {}
    // The knob at the pointer while dragged, on the settle while it runs, else at its position.
    void Render(float fAlpha) override;
    // The positions, the start position and the knob's hit box; refuses content the track cannot be built from.
    void ReadObjectBlock() override;
    bool HasCustomRender() const override { return true; }
    // The lever sets the pointer kind itself over the knob.
    bool ShowsHoverCursor() const override { return false; }
    // The position index and the input lock. A load refuses an index out of range and sends the index again.
    bool Serialize(CArchive& ar) override;
    // The base bounds grown by the knob.
    void OnTransformChanged() override;

    // The transform step the lever and the slider share: the object's bounds grow at the top and at the bottom by
    // half the knob sprite's frame height.
    static void GrowBoundsByKnob(CQuestObject& object);
    // The index of the position nearest the point; ties go to the lower index.
    int32_t NearestPosition(float x, float y) const { return NearestPoint(m_positions, x, y); }
    // Settles the knob's height from one value to the other, 0.01 s a unit, on its own clock.
    void StartKnobTween(float fFrom, float fTo) { m_pKnobTween = NewKnobTween(fFrom, fTo); }
    // What the lever and the slider share: the index of the point nearest (x, y), ties to the lower index and 0 for
    // none; and a knob's settle from one value to the other, 0.01 s a unit, on the knob's own clock.
    static int32_t NearestPoint(const std::vector<Engine::Geometry::CVector2>& points, float x, float y);
    static Engine::CRefPtr<Engine::CTweenFloatAccelDecel> NewKnobTween(float fFrom, float fTo);
    // The position index, with whether a settle has just ended, to the open puzzle; only while enabled.
    void SendEvent(bool bFinished);

    // The rest points, index 0 at point 1.
    const std::vector<Engine::Geometry::CVector2>& GetPositions() const { return m_positions; }
    // -1 before a position is known.
    int32_t GetPosition() const { return m_nPosition; }
    bool IsDragging() const { return m_bDragging; }
    // The knob's settle while it runs.
    const Engine::CRefPtr<Engine::CTweenFloatAccelDecel>& GetKnobTween() const { return m_pKnobTween; }
    // Hidden since: the first visible step re-seats the knob.
    bool IsReseatPending() const { return m_bReseatPending; }
    // Saved: the lever takes no presses and leaves the pointer kind alone.
    bool IsInputLocked() const { return m_bInputLocked; }

private:
    // The pointer's height limited to the track, and the point of the track line at that height.
    Engine::Geometry::CVector2 TrackPointAt(float y) const;

    int32_t m_nKnobWidth = 0;
    int32_t m_nKnobHeight = 0;
    bool m_bInputLocked = false;
    Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pKnobTween;
    bool m_bReseatPending = false;
    // Disabled since: enabling sends the position.
    bool m_bWasDisabled = false;
    bool m_bDragging = false;
    int32_t m_nPosition = -1;
    int32_t m_nPositions = 5;
    Engine::Geometry::CVector2 m_dragStart;
    std::vector<Engine::Geometry::CVector2> m_positions;
};
