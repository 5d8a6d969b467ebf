#pragma once
// The close button of a window location: a quest object that glows while the pointer is over it and flashes its
// pushed frame when clicked; the click itself is the game part's use of a quest object.

#include "engine/scene/Tween.h"
#include "game/quest/QuestObject.h"

class CQuestExitButtonObject : public CQuestObject {
    QV_CLASS_TYPE_NODE(CQuestExitButtonObject, CQuestObject)
public:
    explicit CQuestExitButtonObject(CPartGame* pPartGame) : CQuestObject(pPartGame, nullptr, nullptr) {}
    ~CQuestExitButtonObject() override;

    // The glow falls at its rate; the pushed frame follows its tween, clamped to 1, and goes once the tween ends.
    void UpdateStep(double fTime, double fStep, bool bCurrent) override;
    // The glow rises at twice its rate (it falls at its rate every update); not in touch input.
    void OnHover(double fTime, double fStep) override;
    // The game part uses the object, "button1" plays, and the pushed frame rises from 0 to
    // "window_location_close_push_speedup" over "window_location_zoom_time" / that speed-up.
    void OnClick(double fTime, double fStep) override;
    // Frame 0, then frame 1 at the glow and frame 2 at the push; a place object that is no sprite is refused.
    void Render(float fAlpha) override;
    bool HasCustomRender() const override { return true; }

    float GetHover() const { return m_fHover; }
    float GetPush() const { return m_fPush; }
    float GetHoverSpeed() const { return m_fHoverSpeed; }
    // The pushed frame's flash while it runs.
    const Engine::CRefPtr<Engine::CTweenFloatAccelDecel>& GetPushTween() const { return m_pPushTween; }

private:
    // Opacities of the hovered and the pushed frame, and the glow's rate per second.
    float m_fHover = 0.0f;
    float m_fPush = 0.0f;
    float m_fHoverSpeed = 2.0f;
    Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pPushTween;
};
