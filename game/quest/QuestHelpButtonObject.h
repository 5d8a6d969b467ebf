#pragma once
// The help button of a location: clicked, it shows its help text in the game part's hint balloon above the
// location's window rectangle. It glows (its sprite's second frame drawn over the first) while the pointer is over
// it and fades back when the pointer leaves.

#include "game/quest/QuestObject.h"

class CQuestHelpButtonObject : public CQuestObject {
    QV_CLASS_TYPE_NODE(CQuestHelpButtonObject, CQuestObject)
public:
    explicit CQuestHelpButtonObject(CPartGame* pPartGame) : CQuestObject(pPartGame) {}
    ~CQuestHelpButtonObject() override;

    // The glow fades by the step.
    void UpdateStep(double fTime, double fStep, bool bCurrent) override;
    // The glow rises by twice the step while the button takes input, never under touch input.
    void OnHover(double fTime, double fStep) override;
    // The balloon with the help text at the centre of the location's "rect" on "bg" with the sound "button1"; at the
    // balloon's default point and silently while the location has no place or no layer "bg".
    void OnClick(double fTime, double fStep) override;
    // The sprite's first frame, then, while glowing, its second (the first when it has one) weighted by the glow.
    void Render(float fAlpha) override;
    // The localized text of "HelpTextID".
    void ReadObjectBlock() override;
    bool HasCustomRender() const override { return true; }

    float GetGlow() const { return m_fGlow; }
    const Engine::CString& GetHelpText() const { return m_helpText; }

private:
    // 0 .. 1.
    float m_fGlow = 0.0f;
    Engine::CString m_helpText;
};
