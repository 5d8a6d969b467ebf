#pragma once
// The game part's dialogs and their steps: building dialogs from the layers of the game's places, the message box and
// the confirmations, the pause dialog with its options and exit, the character dialog with its voice and the logic
// after it, the location-complete and result dialogs, the hint balloons, the tutorial balloon, the notebook and the
// strategy guide, and the combine panel. It works on the game part it belongs to.

#include "engine/controls/BaseControl.h"
#include "engine/core/Point.h"
#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "engine/graphics/Font.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/dialogs/QuestDialogs.h"

#include <cstdint>
#include <vector>

namespace Engine::Graphics {
class CSprFile;
}
namespace LogicSDK {
class CLogicBlock;
class CLogicConnector;
}  // namespace LogicSDK
namespace PlaceSDK {
class CPlaceFile;
}

class CPartGame;
class CQuestLocationController;
class CQuestObject;

class CPartDialogSteps {
public:
    explicit CPartDialogSteps(CPartGame& game) : m_game(game) {}
    CPartDialogSteps(const CPartDialogSteps&) = delete;
    CPartDialogSteps& operator=(const CPartDialogSteps&) = delete;

    // --- Building dialogs ---
    // The dialog of the layer of "place/game.place" (or of the place given) under the parent (the desktop's root
    // when null), with the font (when given) on it and its children; throws when the layer is missing or its first
    // control is not of the class.
    template <class T>
    Engine::CRefPtr<T> BuildDialog(const char* pLayer, Engine::Graphics::CFont* pFont,
                                   Engine::Controls::CBaseControl* pParent = nullptr,
                                   PlaceSDK::CPlaceFile* pPlace = nullptr)
    {
        Engine::CRefPtr<Engine::Controls::CBaseControl> pControl = BuildLayerControls(pLayer, pParent, pPlace);
        Engine::CRefPtr<T> pDialog(Engine::DynamicCast<T>(pControl.Get()));
        if (!pDialog)
            RefuseDialog(*pControl, pLayer);
        if (pFont != nullptr)
            pDialog->SetFontRecursive(pFont, true);
        return pDialog;
    }
    Engine::CRefPtr<Engine::Controls::CBaseControl>
    BuildLayerControls(const char* pLayer, Engine::Controls::CBaseControl* pParent, PlaceSDK::CPlaceFile* pPlace);
    // Destroys the control made from the layer and throws: its class is not the dialog's.
    [[noreturn]] static void RefuseDialog(Engine::Controls::CBaseControl& control, const char* pLayer);
    Engine::CRefPtr<CPuzzleDlg> CreateMessageBox(const Engine::CString& text);
    Engine::CRefPtr<CPuzzleDlg> ShowExitConfirm(const Engine::CString& text);
    Engine::CRefPtr<CPuzzleDlg> ShowSkipTutorialConfirm();
    Engine::CRefPtr<CPuzzleDlg> CreateSkipConfirmDialog();
    Engine::CRefPtr<CPuzzleDlg> CreateLocationCompleteDialog();
    // The result of a found hidden object: its name in "CLASSIC_HO_RESULT_MSG", its picture and the picture's scale.
    Engine::CRefPtr<CQuestHiddenResultDlg> ShowHiddenResult(CQuestObject* pObject);

    // --- The pause, its options, the skip confirmations ---
    // The pause dialog opens on its menu buttons, on Escape and when the application has just lost the focus.
    void CheckOpenPause();
    // The pause dialog's answers (resume, options, exit, guide) and its exit confirmation.
    void UpdatePauseDialog();
    void UpdateSkipConfirm();
    // The profile's request to skip the tutorial opens its confirmation; its answer finishes the tutorial or not.
    void UpdateSkipTutorialConfirm();
    void FinishTutorial();
    // The inventory, the heads-up display and every open dialog are laid out again for the screen.
    void Relayout();
    float GetDialogUnderlayAlpha() const;
    bool IsHiddenObjectListShown(const CQuestLocationController* pLocation) const;
    // How far a dialog of the height is raised above the screen's centre to clear the inventory (0 when both do not
    // fit).
    int32_t GetDialogRaise(int32_t nMargin, int32_t nHeight) const;
    // The pointer and its left-button edges of this step.
    Engine::Geometry::CPoint GetMousePoint() const;
    bool WasLeftPressed() const;
    bool WasLeftReleased() const;

    // --- The character dialog and the HUD message ---
    // The character dialog: its voice, its avatar's lips, the persons' highlight and the continuation of the logic
    // after it.
    void UpdateCharacterDialog(bool bPressed, bool& bBusy, double fTime, double fStep);
    void StartMessageVoice();
    void StopMessageVoice();
    // The character dialog goes at once: the HUD takes input, the avatar and voice stop, and the message block that
    // waited for it continues (with the dialog's survey line when asked).
    void CloseCharacterDialog(double fTime, bool bSurvey);
    // Before a save: a fading character dialog closes at once and its message block continues; a shown one whose
    // message the chapter's record cannot name is answered as its "OK" would be (at most kMaxSettledMessages in a
    // row, for content whose talk never ends).
    void CloseMessageNow(double fNow, double fStep);
    static constexpr int32_t kMaxSettledMessages = 100;
    void EndCharacterDialog(LogicSDK::CLogicBlock* pBlock, double fTime);
    // Runs the connectors behind the message block; a skipped chain of messages is walked through without showing
    // them. A block already walked in this continuation is not entered again.
    void ContinueAfterMessage(LogicSDK::CLogicBlock* pBlock, bool bSkipped, int32_t nDepth, double fTime,
                              std::vector<const LogicSDK::CLogicBlock*>& visited);
    void LayoutCharacterDialog();
    // The HUD message's alpha for the step; returns the alpha of the HUD element that gives way to it.
    float UpdateMessageFade(double fStep);
    void ShowIncorrectClickMessage();
    // Whether the connector hides a person: its target's object is a person and its flags have bit 4.
    bool IsPersonHidingConnector(const LogicSDK::CLogicConnector* pConnector);
    // Touch input: a press on the shown HUD message, or beside it, ends the message.
    void HandleTouchMessagePress();

    // --- Location complete, the dialog result steps and the hint balloons ---
    void UpdateLocationComplete(double fGameStep);
    void UpdateLocationCompleteDialog(bool& bOverHud, double fGameTime, double fGameStep);
    void UpdateHiddenResultDialog(bool& bOverHud);
    void UpdateOptionsDialog();
    // OK (1001, or this step's automatic hint) closes a result dialog that is not fading, quickly in automatic play.
    void CloseResultDialogOnOk(CPuzzleDlg& dialog);
    void ShowHintBalloon(const Engine::CString& text, bool bUsePoint, bool bKeepPoint, bool bAbove, int32_t nTipKind,
                         bool bHigh, int32_t x, int32_t y);
    Engine::CRefPtr<CPuzzleDlg> CreateHintBalloonDialog(int32_t nTipKind);
    void UpdateHintBackText(Engine::Controls::CBaseControl* pBackButton);
    void ShowHintCoinsText();
    void ShowCombineTutorialText();
    // The one-time "CLASSIC_HO_HINT" balloon at the "pot_quest" object of a hidden-object scene.
    void ShowClassicHoHint();
    void UpdateHintBalloon();

    // --- The tutorial step's balloon (made, placed and shown by the frame update, drawn by the render) ---
    Engine::CRefPtr<CPuzzleDlg> CreateTutorialBalloon(bool bWithButtons);
    void UpdateTutorialBalloon();
    // A hint balloon's frame takes its pieces from the sprites when they have them.
    void SetupBalloonFrame(CPuzzleDlg& dialog, int32_t nTipKind, Engine::Graphics::CSprFile* pSprites);

    // --- The notebook and the strategy guide ---
    void OpenGuideBook();
    void OpenGuide();
    void OpenGuidePicture(int32_t nScreenshot);
    void UpdateNotebook(bool& bBusy, double fTime, double fStep);
    void UpdateGuide(bool& bBusy, double fTime, double fStep);
    void BuildNotebookPages(int32_t nChapterIndex);
    Engine::CRefPtr<CQuestNoteBookDlg> CreateNotebookDialog(const Engine::CString& text);
    Engine::CRefPtr<CQuestGuideDlg> CreateGuideDialog(const Engine::CString& text);
    void PlaceNotebookDialog();
    void PlaceGuideDialog();
    // The dialog is centred at (W/2, H/2 - its raise above the inventory).
    void PlaceRaisedDialog(CPuzzleDlg* pDialog);
    // The left button went down this step outside the control's screen rectangle.
    bool IsClickOutsideControl(const Engine::Controls::CBaseControl* pControl) const;

    // --- The combine panel ---
    void OpenCombineDialog();
    void UpdateCombineDialog(bool bClickTaken, double fTime, double fStep, int32_t x, int32_t y);
    void LayoutCombineDialog(float fSlide);
    void CancelCombine();
    void CloseCombineDialogs();
    void ReturnCombineItems();
    void FlyItemBackToInventory(CQuestObject* pItem, int32_t x, int32_t y);
    // Drawn before the HUD bar under the identity transform: the open combine panel, or else (with bShowButton) the
    // HUD's combine button it slides out of.
    void ActivateCombineWindow(bool bShowButton);
    void UpdateCombineTip();
    // The inventory's selection, drag and hint are dropped, and the dragged item's fade.
    void ClearInventorySelection();

    // --- The frame update's dialog steps ---
    // The dialog steps of the interaction, in their order; those with an out flag may set over HUD.
    void UpdateDialogSteps(bool& bOverHud, bool bOverUi, double fGameTime, double fGameStep);
    // The dialog steps of the tail: the pause and its options, the location-complete countdown, the tutorial.
    void UpdateTailDialogs(bool bInputAllowed, double fGameStep);

private:
    // The HUD's coin counter, which the open books keep from taking input; none without the HUD's button bar.
    Engine::CRefPtr<Engine::Controls::CBaseControl> GetCoinCounter() const;

    CPartGame& m_game;
};
