#pragma once
// The extras' music player: one row per track (its name static, play and now-playing controls), laid out below
// the content's first row, with the current track marked.

#include "game/dialogs/menu/MenuDialog.h"

namespace Engine {
class CGameApplication;
}

class CQuestMusicPlayerDlg : public CMenuDialog {
    QV_CLASS_TYPE_NODE(CQuestMusicPlayerDlg, CMenuDialog)
public:
    // Lays out the rows (names 3100.., play 3200.., playing 3300..) and marks row nCurrent (0-based; -1 none); a
    // missing setting or track name throws.
    void BuildTrackList(int32_t nCurrent);
    // The application that gives the settings and the locale, given by the owner before the list is built. Not the
    // dialog's report owner.
    void UseApplication(Engine::CGameApplication* pApp) { m_pOwner = pApp; }
    Engine::CGameApplication* GetApplication() const { return m_pOwner; }

private:
    Engine::CGameApplication* m_pOwner = nullptr;
};
