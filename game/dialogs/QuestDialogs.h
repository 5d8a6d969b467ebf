#pragma once
// The quest dialogs of a chapter that content names by class, and the controls inside them: the answering dialogs
// (message box, confirmations, pause, location complete, guide picture, hint balloon), the hidden-object result
// with its pulsing picture, the combine panel with its two item slots, the notebook and strategy guide windows,
// and the balloon frame drawn around a character's text.

#include "engine/controls/Static.h"
#include "engine/core/Rect.h"
#include "game/dialogs/BalloonFrame.h"
#include "game/dialogs/GuideDlg.h"
#include "game/dialogs/NoteBookDlg.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/dialogs/QuestInventoryHint.h"
#include "game/dialogs/QuestStatics.h"

#include <cstdint>
#include <vector>

namespace Engine::Graphics {
class CFont;
class CSpriteInstance;
}  // namespace Engine::Graphics

class CNotebook;
class CQuestObject;
class CStrategyGuide;

// The dialogs that differ only by name, so that content and owners tell them apart; each answers with the id of
// its focused child that sent its command (m_nResult).
#define QV_QUEST_ANSWER_DIALOG(Name)              \
    class Name : public CPuzzleDlg {              \
        QV_CLASS_TYPE_NODE(Name, CPuzzleDlg)      \
    };
QV_QUEST_ANSWER_DIALOG(CQuestExitConfirmDlg)
QV_QUEST_ANSWER_DIALOG(CQuestSkipDlg)
QV_QUEST_ANSWER_DIALOG(CQuestSkipTutorialDlg)
QV_QUEST_ANSWER_DIALOG(CQuestMinigameCloseDlg)
QV_QUEST_ANSWER_DIALOG(CQuestGamePauseDlg)
QV_QUEST_ANSWER_DIALOG(CQuestLocationCompleteDlg)
QV_QUEST_ANSWER_DIALOG(CQuestNothingToDoDlg)
QV_QUEST_ANSWER_DIALOG(CQuestSurveyCompleteDlg)
QV_QUEST_ANSWER_DIALOG(CMiniGameMenuDlg)
#undef QV_QUEST_ANSWER_DIALOG

// The game part's message box: it only fades, about the middle of its left edge.
class CQuestMsgBoxDlg : public CPuzzleDlg {
    QV_CLASS_TYPE_NODE(CQuestMsgBoxDlg, CPuzzleDlg)
public:
    Engine::Geometry::CMatrix23 GetShowTransform(float fViewX, float fViewY, bool bShowing) const override;
    Engine::Geometry::CPoint GetShowCentre() const override;
};

// The result of a hidden-object search: child 1002 is the picture, which fades in on its own curve after its delay;
// commands are taken only once the picture is complete.
class CQuestHiddenResultDlg : public CPuzzleDlg {
    QV_CLASS_TYPE_NODE(CQuestHiddenResultDlg, CPuzzleDlg)
public:
    // Requires child 1002 (a content error otherwise): its picture is cleared and it starts transparent.
    void OnControlsCreated() override;
    void Update(double fNow, double fElapsed) override;
    bool OnCommand(int32_t nID, int32_t nCode) override;
    // Child 1002's place sprite object shows the instance at the frame, and the child draws it animated.
    void SetPicture(Engine::Graphics::CSpriteInstance* pInstance, int32_t nFrame);

    // The object that was found; not owned.
    void SetFoundObject(CQuestObject* pObject) { m_pObject = pObject; }
    CQuestObject* GetFoundObject() const { return m_pObject; }
    float GetPictureAlpha() const { return m_fPictureAlpha; }
    bool IsPictureAppearing() const { return m_bPictureAppearing; }
    float GetPictureSpeed() const { return m_fPictureSpeed; }
    // The picture waits the delay, then fades in at the speed (alpha per second). Nothing in the game sets them yet
    // (no delay, 1 per second); the tests do.
    void SetPictureTiming(float fDelay, float fSpeed)
    {
        m_fPictureDelay = fDelay;
        m_fPictureSpeed = fSpeed;
    }

private:
    float m_fPictureAlpha = 0.0f;
    // Seconds before the picture starts to appear.
    float m_fPictureDelay = 0.0f;
    // Alpha per second.
    float m_fPictureSpeed = 1.0f;
    bool m_bPictureAppearing = false;
    // The object that was found; not owned.
    CQuestObject* m_pObject = nullptr;
};

// Combining two inventory items: children 1010 and 1011 are the slots. The dialog only fades.
class CQuestCombineDlg : public CPuzzleDlg {
    QV_CLASS_TYPE_NODE(CQuestCombineDlg, CPuzzleDlg)
public:
    static constexpr int32_t kSlotIds[2] = {1010, 1011};

    // Requires both slots (a content error otherwise) and switches them to animated drawing.
    void OnControlsCreated() override;
    // Refused (false) while combining or when the object already sits in a slot. Otherwise the slot's previous
    // object is told it left, the slot keeps the object and shows its sprite at the scale and pulse, and
    // m_bBothFilled tells whether both slots hold an object.
    bool PutItem(int32_t nSlot, CQuestObject* pItem, float fScale, float fPulse);
    // Forgets the slot's object and clears its picture.
    void ClearSlot(int32_t nSlot);
    // The screen rectangle of slot 0 (child 1010) or, for any other value, slot 1 (child 1011).
    Engine::Geometry::CIntRect GetSlotRect(int32_t nSlot) const;
    // Both slots flash; the dialog refuses items until a flash has run out, which sets m_bCombined.
    void StartCombine();
    void Update(double fNow, double fElapsed) override;
    bool HasFixedTransform() const override { return true; }
    CQuestCombineStatic* GetSlot(int32_t nSlot) const;

    // The object in slot 0 or 1; null when empty.
    CQuestObject* GetSlotItem(int32_t nSlot) const { return m_pSlotItem[nSlot]; }
    bool IsBothFilled() const { return m_bBothFilled; }
    bool IsCombining() const { return m_bCombining; }
    bool IsCombined() const { return m_bCombined; }
    // Both slots hold an object that was not taken yet: the pair is taken (true), and is taken once.
    bool TakeFilledPair()
    {
        if (m_pSlotItem[0] == nullptr || m_pSlotItem[1] == nullptr || !m_bBothFilled)
            return false;
        m_bBothFilled = false;
        return true;
    }
    // The flash of a combine has run out: taken once (true).
    bool TakeCombined()
    {
        if (!m_bCombined)
            return false;
        m_bCombined = false;
        return true;
    }

private:
    CQuestObject* m_pSlotItem[2] = {nullptr, nullptr};
    bool m_bBothFilled = false;
    bool m_bCombining = false;
    bool m_bCombined = false;
};

// The game part's HUD menu bar: no show tween; it tracks the focused item of ids 1002 to 1011 (the higher id wins)
// and answers into m_nMenuResult.
class CQuestMenuDlg : public CPuzzleDlg {
    QV_CLASS_TYPE_NODE(CQuestMenuDlg, CPuzzleDlg)
public:
    CQuestMenuDlg();
    ~CQuestMenuDlg() override;
    void Update(double fNow, double fElapsed) override;
    bool OnCommand(int32_t nID, int32_t nCode) override;

    // The id of the item that answered; 0 while none.
    int32_t GetMenuResult() const { return m_nMenuResult; }
    // The game part answers for the bar, as if the item of the id had been pressed.
    void AnswerMenu(int32_t nID) { m_nMenuResult = nID; }
    // The game part has taken the answer.
    void ClearMenuResult() { m_nMenuResult = 0; }

    // Child 1005's rectangle after the HUD layout; read by the game part.
    const Engine::Geometry::CIntRect& GetHudAnchor() const { return m_rcHudAnchor; }
    // The HUD layout has placed child 1005 there.
    void KeepHudAnchor(const Engine::Geometry::CIntRect& rect) { m_rcHudAnchor = rect; }
    // The focused item of 1002..1011 (the highest), 0 with none; set by the update.
    int32_t GetHoverId() const { return m_nHoverId; }
    // The centre of the hovered item's place object; kept when nothing is hovered.
    int32_t GetHoverX() const { return m_nHoverX; }
    int32_t GetHoverY() const { return m_nHoverY; }
    // The hover caption of the buttons; null until made.
    const Engine::CRefPtr<CQuestInventoryHint>& GetHoverCaption() const { return m_pHoverCaption; }
    // The caption is handed over with its delay before showing; the delay starts running.
    void TakeHoverCaption(const Engine::CRefPtr<CQuestInventoryHint>& pCaption, float fDelay)
    {
        m_pHoverCaption = pCaption;
        m_fCaptionDelay = fDelay;
        m_fCaptionTimer = fDelay;
    }
    float GetCaptionDelay() const { return m_fCaptionDelay; }
    // What is left of the delay before the caption shows.
    float GetCaptionTimer() const { return m_fCaptionTimer; }
    // The delay runs from the start again.
    void RestartCaptionDelay() { m_fCaptionTimer = m_fCaptionDelay; }
    // The delay runs down by the time.
    void RunCaptionDelay(float fElapsed) { m_fCaptionTimer -= fElapsed; }
    // The item the caption stands for.
    int32_t GetCaptionHoverId() const { return m_nCaptionHoverId; }
    // The caption stands for the item hovered now.
    void CaptionTakesHover() { m_nCaptionHoverId = m_nHoverId; }

private:
    int32_t m_nMenuResult = 0;
    Engine::Geometry::CIntRect m_rcHudAnchor;
    int32_t m_nHoverId = 0;
    int32_t m_nHoverX = 0;
    int32_t m_nHoverY = 0;
    Engine::CRefPtr<CQuestInventoryHint> m_pHoverCaption;
    float m_fCaptionDelay = 0.0f;
    float m_fCaptionTimer = 0.0f;
    int32_t m_nCaptionHoverId = 0;
};

// The game part's menu: no show tween; it answers into m_nMenuButtonResult.
class CQuestMenuButtonDlg : public CPuzzleDlg {
    QV_CLASS_TYPE_NODE(CQuestMenuButtonDlg, CPuzzleDlg)
public:
    void Update(double fNow, double fElapsed) override;
    bool OnCommand(int32_t nID, int32_t nCode) override;

    // The id of the button that answered; 0 while none.
    int32_t GetMenuButtonResult() const { return m_nMenuButtonResult; }
    // The game part has taken the answer.
    void ClearMenuButtonResult() { m_nMenuButtonResult = 0; }

private:
    int32_t m_nMenuButtonResult = 0;
};

// A message dialog's child 1006 takes the text (its wide copy dropped, its change notified); thrown for when absent.
void SetMessageText(CPuzzleDlg& dialog, const Engine::CString& text);

// Lays a message box out over the play area: it stands the first margin above the inventory less the second, its
// height at least the avatar's, centred across the screen within the third margin on each side.
void LayoutMessageBox(CPuzzleDlg& box, int32_t nInventoryHeight, int32_t nAvatarHeight, const int32_t anMargins[3],
                      int32_t nScreenWidth, int32_t nScreenHeight);
