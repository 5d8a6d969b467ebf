#pragma once
// The options window, from the main menu or from a chapter's pause dialog: two volume sliders (music and sound
// effects) that change the sound manager's group volumes at once, the effects slider with a short test sound, and
// two check boxes (full screen and the game's own cursor) that take effect only when the owner applies the dialog.
// Applying writes all four into the configuration file, which the next start reads again.
//
// Children: 1502 full screen (check box), 1503 effects volume and 1504 music volume (sliders, 100 = full volume),
// 1505 the game's own cursor (check box).

#include "engine/reflection/TypeNode.h"
#include "game/dialogs/menu/MenuDialog.h"

#include <cstdint>

namespace Engine {
class CGameApplication;
namespace Controls {
class CSlider;
}
}  // namespace Engine

class CQuestOptionsDlg : public CMenuDialog {
    QV_CLASS_TYPE_NODE(CQuestOptionsDlg, CMenuDialog)
public:
    // The two sliders' changes go to the volume handlers; a missing child throws "Controls::CBaseControl::
    // GetChildByID(...) : FAILED : Can't find child by id '%d'".
    void OnControlsCreated() override;
    // The four controls from the current settings: the group volumes (percent, truncated), the screen's
    // full-screen state and the stored own-cursor choice. Moving the sliders runs their handlers.
    void ReadSettings();
    // Without touch input: the own cursor is stored, and the display and cursor follow the check boxes (the stored
    // colour depth and full-screen flag then follow the display). Always: the two volumes are stored.
    void ApplySettings();
    // The music group's volume follows the slider, also while the dialog is hidden; true.
    bool OnMusicVolumeChanged(Engine::Controls::CSlider& slider);
    // While the dialog shows: the effects group's volume follows the slider, and "button1" plays at most once every
    // 0.2 s of game time, never at the first change after the dialog was built; true.
    bool OnEffectsVolumeChanged(Engine::Controls::CSlider& slider);

    // Whoever made the dialog gives it the application right after making it; the game's pause also tells that it
    // opened the dialog.
    void SetApplication(Engine::CGameApplication* pApp) { m_pApp = pApp; }
    void SetOpenedInGame(bool bOpenedInGame) { m_bOpenedInGame = bOpenedInGame; }
    Engine::CGameApplication* GetApplication() const { return m_pApp; }
    bool IsOpenedInGame() const { return m_bOpenedInGame; }
    // Game time (seconds) of the last test sound; 0 until the first change.
    double GetLastTestSoundTime() const { return m_fLastTestSoundTime; }

private:
    // The volume a slider's position was last read from (-1: none read yet). While the slider stands at that
    // position its volume is that one, so what nobody moved keeps its value exactly although the position shows
    // whole percent only.
    struct SReadVolume {
        int32_t nPosition = -1;
        float fVolume = 0.0f;
    };

    double m_fLastTestSoundTime = 0.0;
    Engine::CGameApplication* m_pApp = nullptr;
    bool m_bOpenedInGame = false;
    SReadVolume m_readEffects;
    SReadVolume m_readMusic;

    Engine::Controls::CSlider& GetSlider(int32_t nId) const;
    // The volume of a slider: the one it was read from while it stands there, else its position in percent.
    static float SliderVolume(const Engine::Controls::CSlider& slider, const SReadVolume& read);
    bool IsChecked(int32_t nId) const;
    void SetChecked(int32_t nId, bool bChecked) const;
    // The application's game time in seconds; 0 without an application.
    double GetGameSeconds() const;
};
