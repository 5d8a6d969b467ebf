#pragma once
// The options window, from the main menu or from a chapter's pause dialog: it shows the effects and music volumes
// of the sound manager's two groups and writes them back when the player accepts.

#include "engine/reflection/TypeNode.h"
#include "game/dialogs/menu/MenuDialog.h"

namespace Engine {
class CApplication;
}

class CQuestOptionsDlg : public CMenuDialog {
    QV_CLASS_TYPE_NODE(CQuestOptionsDlg, CMenuDialog)
public:
    // The dialog's values from the current settings: the two group volumes.
    virtual void LoadValues();
    // The dialog's values become the settings.
    virtual void ApplyValues();

    Engine::CApplication* m_pApp = nullptr;
    bool m_bOpenedInGame = false;
    float m_fEffectsVolume = 1.0f;
    float m_fMusicVolume = 1.0f;
};
