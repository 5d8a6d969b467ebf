#pragma once
// The close button of a window location: a quest object that glows while the pointer is over it and flashes its
// pushed frame when clicked; the click itself is the game part's use of a quest object.

#include "game/quest/QuestObject.h"

class CQuestExitButtonObject : public CQuestObject {
    QV_CLASS_TYPE_NODE(CQuestExitButtonObject, CQuestObject)
public:
    explicit CQuestExitButtonObject(CPartGame* pPartGame) : CQuestObject(pPartGame, nullptr, nullptr) {}

    // The glow rises at twice its rate (it falls at its rate every update); not in touch input.
    void OnHover(double fTime, double fStep) override;
    // The pushed frame shows; the click waits for its use.
    void OnClick(double fTime, double fStep) override;

    // Opacities of the hovered and the pushed frame, and the glow's rate per second.
    float m_fHover = 0.0f;
    float m_fPush = 0.0f;
    float m_fHoverSpeed = 2.0f;
};
