#pragma once
// The slider object: a vertical track (the place object's rectangle) whose thumb, the object's sprite, the player
// drags between N stops. Released, the thumb glides to the nearest stop and the puzzle open in the location hears
// whether it is the expected one; once it is, the slider locks.

#include "engine/core/Rect.h"
#include "engine/scene/Tween.h"
#include "game/quest/QuestObject.h"

#include <vector>

class CQuestSliderObject : public CQuestObject {
    QV_CLASS_TYPE_NODE(CQuestSliderObject, CQuestObject)
public:
    explicit CQuestSliderObject(CPartGame* pPartGame) : CQuestObject(pPartGame) {}
    ~CQuestSliderObject() override;

    // Reports a loaded stop, re-seats after being hidden, drags and glides the thumb; nothing while locked or while
    // a dialog is up.
    void UpdateStep(double fTime, double fStep, bool bCurrent) override;
    void OnClick(double /*fTime*/, double /*fStep*/) override {}
    // The thumb where it is dragged, glides or rests; frame 1 on the expected stop.
    void Render(float fAlpha) override;
    bool HasCustomRender() const override { return true; }
    // The slider sets the pointer kind itself over the thumb.
    bool ShowsHoverCursor() const override { return false; }
    // The stops, their touch limits and the answer; refuses a stop count below 1 and a place object that is no
    // sprite.
    void ReadObjectBlock() override;
    // The current stop. A load refuses a stop past the stops and reports the stop at the next full step.
    bool Serialize(CArchive& ar) override;
    // The base bounds grown by the thumb, as the lever's.
    void OnTransformChanged() override;

    // The index of the nearest stop; ties go to the lower one.
    int32_t FindNearestStop(float x, float y) const;
    // The thumb glides from one height to the other at 100 units a second.
    void StartSnap(float fFrom, float fTo);
    // While active: the stop (right or not) to the open puzzle; the slider locks on the right one.
    void Report();
    // The y of stop i, and a height held between the lowest and the highest allowed stop.
    float StopY(int32_t nStop) const;
    float ClampToAllowed(float y) const;

    // -1 before a stop is known.
    int32_t GetStop() const { return m_nStop; }
    const std::vector<Engine::Geometry::CVector2>& GetStops() const { return m_stops; }
    bool IsDragging() const { return m_bDragging; }
    // The right stop was reported: the slider takes no more input.
    bool IsLocked() const { return m_bLocked; }
    // The glide while it runs.
    const Engine::CRefPtr<Engine::CTweenFloatAccelDecel>& GetSnapTween() const { return m_pSnapTween; }

private:
    Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pSnapTween;
    bool m_bRecompute = false;
    bool m_bReactivate = false;
    bool m_bDragging = false;
    bool m_bLocked = false;
    // -1 before a stop is known.
    int32_t m_nStop = -1;
    int32_t m_nStops = 5;
    // The touch layout's allowed stops: from the lowest to below the highest; -1 when not given.
    int32_t m_nMinStop = -1;
    int32_t m_nMaxStop = -1;
    Engine::Geometry::CVector2 m_pressPoint;
    std::vector<Engine::Geometry::CVector2> m_stops;
    bool m_bWasHidden = false;
    int32_t m_nAnswer = 0;
    // The track: the place object's screen rectangle when the block was read.
    Engine::Geometry::CRect m_track{0.0f, 0.0f, 0.0f, 0.0f};

    // The thumb's height while dragged: its stop moved by the pointer's travel since the press, held to the track.
    float DraggedY(const Engine::Geometry::CVector2& pointer) const;
};
