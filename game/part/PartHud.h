#pragma once
// The chapter's heads-up display: the HUD dialog ("menu" layer) and the menu button dialog ("menubutton" layer),
// the achievements view, the HUD fader, the in-game trophy room with its dialogs, whether the guide button shows,
// the controls the desktop leaves out when it draws the HUD, and the frame's own memory (the last frame was static,
// the scale of a dragged item).

#include "engine/controls/BaseControl.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/dialogs/QuestDialogs.h"
#include "game/dialogs/achievements/Achievements.h"
#include "game/dialogs/menu/MenuDialog.h"
#include "game/dialogs/screens/SceneFader.h"
#include "game/mainmenu/TrophyRoom.h"

#include <vector>

class CPartHud {
public:
    // --- The HUD and the menu button (null before the chapter's dialogs are made) ---
    const Engine::CRefPtr<CQuestMenuDlg>& GetHudDialog() const { return m_pHudDialog; }
    void SetHudDialog(const Engine::CRefPtr<CQuestMenuDlg>& pDialog) { m_pHudDialog = pDialog; }
    const Engine::CRefPtr<CQuestMenuButtonDlg>& GetMenuButtonDialog() const { return m_pMenuButtonDlg; }
    void SetMenuButtonDialog(const Engine::CRefPtr<CQuestMenuButtonDlg>& pDialog) { m_pMenuButtonDlg = pDialog; }
    // The achievements' notifications; null without achievements.
    const Engine::CRefPtr<CAchievements>& GetAchievementsView() const { return m_pAchievementsView; }
    void SetAchievementsView(const Engine::CRefPtr<CAchievements>& pView) { m_pAchievementsView = pView; }
    // The HUD's fades of the common place's entries.
    const Engine::CRefPtr<CSceneFader>& GetFader() const { return m_pHudFader; }
    void SetFader(const Engine::CRefPtr<CSceneFader>& pFader) { m_pHudFader = pFader; }

    // --- The in-game trophy room and its dialogs ---
    const Engine::CRefPtr<CTrophyRoom>& GetTrophyRoom() const { return m_pTrophyRoom; }
    void SetTrophyRoom(const Engine::CRefPtr<CTrophyRoom>& pRoom) { m_pTrophyRoom = pRoom; }
    const Engine::CRefPtr<CMenuDialog>& GetTrophyRoomDialog() const { return m_pTrophyRoomDlg; }
    const Engine::CRefPtr<CMenuDialog>& GetTrophyBuyDialog() const { return m_pTrophyBuyDlg; }
    const Engine::CRefPtr<CMenuDialog>& GetTrophyErrorDialog() const { return m_pTrophyErrorDlg; }
    // The achievements list and the view of one achievement; null without achievements.
    const Engine::CRefPtr<CMenuDialog>& GetAchievementsDialog() const { return m_pAchievDlg; }
    const Engine::CRefPtr<CMenuDialog>& GetAchievementViewDialog() const { return m_pAchievViewDlg; }
    void SetTrophyRoomDialogs(const Engine::CRefPtr<CMenuDialog>& pRoom, const Engine::CRefPtr<CMenuDialog>& pBuy,
                              const Engine::CRefPtr<CMenuDialog>& pError)
    {
        m_pTrophyRoomDlg = pRoom;
        m_pTrophyBuyDlg = pBuy;
        m_pTrophyErrorDlg = pError;
    }
    void SetAchievementsDialogs(const Engine::CRefPtr<CMenuDialog>& pList, const Engine::CRefPtr<CMenuDialog>& pView)
    {
        m_pAchievDlg = pList;
        m_pAchievViewDlg = pView;
    }

    // Every dialog is taken off the desktop and released: the HUD, the menu button, the trophy room's three and the
    // achievements' two, in that order.
    void DestroyDialogs()
    {
        DestroyDialog(m_pHudDialog);
        DestroyDialog(m_pMenuButtonDlg);
        DestroyDialog(m_pTrophyRoomDlg);
        DestroyDialog(m_pTrophyBuyDlg);
        DestroyDialog(m_pTrophyErrorDlg);
        DestroyDialog(m_pAchievDlg);
        DestroyDialog(m_pAchievViewDlg);
    }

    // --- The guide button ---
    // The guide is offered (it holds more than one entry): by the HUD's button without touch input, by the pause
    // menu's button under touch input.
    bool IsGuideButtonShown() const { return m_bGuideButtonShown; }
    void SetGuideButtonShown(bool bShown) { m_bGuideButtonShown = bShown; }

    // --- Drawing ---
    // The controls the desktop leaves out when it draws the HUD dialog, chosen again for every frame.
    const std::vector<Engine::Controls::CBaseControl*>& GetInactiveControls() const { return m_inactiveControls; }
    void ClearInactiveControls() { m_inactiveControls.clear(); }
    void AddInactiveControl(Engine::Controls::CBaseControl* pControl) { m_inactiveControls.push_back(pControl); }
    // Touch input: whether this frame may keep the back buffer, the last frame having been as static as this one;
    // a change of the application's focus (during this tick) starts over.
    bool KeepsBackBuffer(bool bStatic, bool bFocusChanged)
    {
        if (bFocusChanged)
            m_bLastFrameStatic = false;
        const bool bKeep = m_bLastFrameStatic && bStatic;
        m_bLastFrameStatic = bStatic;
        if (bFocusChanged)
            m_bLastFrameStatic = false;
        return bKeep;
    }
    // The scale a dragged item is drawn at.
    float GetDragScale() const { return m_fDragScale; }

    // --- What the chapter's end and the mini-games do with the HUD ---
    // Blocks (or unblocks) the player's input on the HUD and on the menu button; nothing for one not made yet.
    void SetInputBlocked(bool bBlocked) const
    {
        SetStyleBits(m_pHudDialog.Get(), Engine::Controls::STYLE_INPUT_BLOCKED, bBlocked);
        SetStyleBits(m_pMenuButtonDlg.Get(), Engine::Controls::STYLE_INPUT_BLOCKED, bBlocked);
    }

private:
    template <class T>
    static void DestroyDialog(Engine::CRefPtr<T>& pDialog)
    {
        if (pDialog)
            pDialog->Destroy();
        pDialog = nullptr;
    }

    Engine::CRefPtr<CQuestMenuDlg> m_pHudDialog;
    Engine::CRefPtr<CQuestMenuButtonDlg> m_pMenuButtonDlg;
    Engine::CRefPtr<CAchievements> m_pAchievementsView;
    Engine::CRefPtr<CSceneFader> m_pHudFader;
    Engine::CRefPtr<CTrophyRoom> m_pTrophyRoom;
    Engine::CRefPtr<CMenuDialog> m_pTrophyRoomDlg;
    Engine::CRefPtr<CMenuDialog> m_pTrophyBuyDlg;
    Engine::CRefPtr<CMenuDialog> m_pTrophyErrorDlg;
    Engine::CRefPtr<CMenuDialog> m_pAchievDlg;
    Engine::CRefPtr<CMenuDialog> m_pAchievViewDlg;
    bool m_bGuideButtonShown = false;
    std::vector<Engine::Controls::CBaseControl*> m_inactiveControls;
    bool m_bLastFrameStatic = false;
    float m_fDragScale = 1.0f;
};
