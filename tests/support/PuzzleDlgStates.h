#pragma once
// Stands a quest dialog at an alpha or a stage of its show that its show and hide reach only through the frames that
// lead there, or answered without the press that answers it. Every use marks a test still to be rewritten to reach
// the state the way the program does.

#include "game/dialogs/GuideDlg.h"
#include "game/dialogs/NoteBookDlg.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/dialogs/QuestDialogs.h"

class CPuzzleDlgStates {
public:
    static void SetAlpha(CPuzzleDlg& dialog, float fAlpha) { dialog.m_fAlpha = fAlpha; }
    static void SetShowStage(CPuzzleDlg& dialog, bool bShown, bool bHidden, bool bShowRequested, bool bHideRequested)
    {
        dialog.m_bShown = bShown;
        dialog.m_bHidden = bHidden;
        dialog.m_bShowRequested = bShowRequested;
        dialog.m_bHideRequested = bHideRequested;
    }
    static void SetShowTween(CPuzzleDlg& dialog, Engine::CRefPtr<Engine::CTweenFloatBase> pTween)
    {
        dialog.m_pShowTween = std::move(pTween);
    }
    // The game's menu answers as if its button of the id had been pressed.
    static void AnswerMenuButton(CQuestMenuButtonDlg& dialog, int32_t nID) { dialog.m_nMenuButtonResult = nID; }
    // The notebook or the guide answers as if its button of the id had been pressed.
    static void AnswerNotebook(CQuestNoteBookDlg& dialog, int32_t nID) { dialog.m_nNotebookResult = nID; }
    static void AnswerGuide(CQuestGuideDlg& dialog, int32_t nID) { dialog.m_nGuideResult = nID; }
};
