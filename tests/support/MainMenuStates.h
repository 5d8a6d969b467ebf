#pragma once
// Stands the main menu in a state its input does not reach within a test's frames: a fade part-way, a command
// under way, graves queued, a view set by hand. Every use marks a test still to be rewritten to reach the state the
// way the menu does.

#include "game/mainmenu/MainMenuState.h"

#include <vector>

class CMainMenuStates {
public:
    static void SetTrophyRoom(CMainMenuState& menu, CTrophyRoom* pRoom)
    {
        menu.m_pTrophyRoom = Engine::CRefPtr<CTrophyRoom>(pRoom);
    }
    static void SetBlackLevel(CMainMenuState& menu, float fLevel) { menu.m_fBlackLevel = fLevel; }
    static void SetQuitFade(CMainMenuState& menu, bool bFade, float fLevel)
    {
        menu.m_bQuitFade = bFade;
        menu.m_fQuitFadeLevel = fLevel;
    }
    static void SetCreditsFade(CMainMenuState& menu, bool bFade, float fLevel)
    {
        menu.m_bCreditsFade = bFade;
        menu.m_fCreditsFadeLevel = fLevel;
    }
    static Engine::Geometry::CMatrix23& View(CMainMenuState& menu) { return menu.m_view; }
    static void ClearSecretWorldOutline(CMainMenuState& menu) { menu.m_secretWorldOutline.Clear(); }
    static void SetSecretWorldHighlight(CMainMenuState& menu, float fLevel) { menu.m_fSecretWorldHighlight = fLevel; }
    static void SetStartGame(CMainMenuState& menu, bool bStart)
    {
        menu.m_bStartGameRequested = bStart;
        menu.m_bStartGame = bStart;
    }
    static void SetCommand(CMainMenuState& menu, int32_t nCommand, bool bPending)
    {
        menu.m_nCurrentCommand = nCommand;
        menu.m_bCommandPending = bPending;
    }
    static void SetNameError(CMainMenuState& menu, int32_t nCommand, CMenuDialog* pDialog)
    {
        menu.m_nNameErrorCommand = nCommand;
        menu.m_pNameErrorDialog = Engine::CRefPtr<CMenuDialog>(pDialog);
    }
    static void SetRememberedMusicPosition(CMainMenuState& menu, double fPosition)
    {
        menu.m_fRememberedMusicPosition = fPosition;
    }
    static void SetRaiseAchievements(CMainMenuState& menu, bool bRaise) { menu.m_bRaiseAchievements = bRaise; }
    static void SetChainBreak(CMainMenuState& menu, int16_t nBreak) { menu.m_nChainBreak = nBreak; }
    static void QueueGraves(CMainMenuState& menu, std::vector<Engine::CString> graves, int32_t nIndex)
    {
        menu.m_pendingGraves = std::move(graves);
        menu.m_nGraveIndex = nIndex;
        menu.m_bGraveAnimation = true;
    }
};
