#pragma once
// The skip button of a puzzle: it charges like the hint button and, once full, a click applies it through the game
// part as an item used on it, so that the chapter's logic skips. It shows "SKIP_MINIGAME" over a picture that fills
// from the left as it charges and glows under the pointer once charged.

#include "engine/graphics/Font.h"
#include "game/quest/QuestObject.h"

class CQuestSkipButtonObject : public CQuestObject {
    QV_CLASS_TYPE_NODE(CQuestSkipButtonObject, CQuestObject)
public:
    explicit CQuestSkipButtonObject(CPartGame* pPartGame) : CQuestObject(pPartGame) {}
    ~CQuestSkipButtonObject() override;

    // An active button charges over "hint_charge_time" ("expert_hint_charge_time" in expert mode, one second with
    // cheats on); the glow fades every step.
    void UpdateStep(double fTime, double fStep, bool bCurrent) override;
    // The glow rises by twice the step while the button takes input, never under touch input.
    void OnHover(double fTime, double fStep) override;
    // Only a full charge applies the button, with the sound "button1"; the charge stays.
    void OnClick(double fTime, double fStep) override;
    // While charging the empty picture (frame 3) with the full one (frame 0) filling it from the left, once charged
    // the full one and its glow (frame 1); the text over both.
    void Render(float fAlpha) override;
    bool HasCustomRender() const override { return true; }
    // The dialog font and the text; a locale without "SKIP_MINIGAME" is refused.
    void ReadObjectBlock() override { UpdateText(); }
    void UpdateText();
    // The charge.
    bool Serialize(CArchive& ar) override;

    // The width, in frame pixels, of the full picture drawn over the empty one: (W - border) x charge + border / 2.
    static int32_t ChargedWidth(int32_t nFrameWidth, int32_t nBorder, float fCharge);

    // 0 .. 1; a full charge takes the click.
    float GetCharge() const { return m_fCharge; }
    // The glow of the charged picture, 0 .. 1.
    float GetHighlight() const { return m_fHighlight; }
    const Engine::CRefPtr<Engine::Graphics::CFont>& GetFont() const { return m_pFont; }
    const Engine::CString& GetText() const { return m_text; }

private:
    float m_fCharge = 0.0f;
    float m_fHighlight = 0.0f;
    Engine::CRefPtr<Engine::Graphics::CFont> m_pFont;
    Engine::CString m_text;
};
