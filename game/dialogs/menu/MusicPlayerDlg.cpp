/*
 * Lays out a music track list from controls the dialog's content already holds. BuildTrackList
 * counts the name controls with consecutive ids, takes the first row's rectangles as templates,
 * then stacks the rows downwards by a step from the game settings. Each row gets its localised
 * track name and shows either its play or its playing control. The application must be given
 * first, as the settings and the locale come from it.
 */
#include "game/dialogs/menu/MusicPlayerDlg.h"

#include "engine/app/GameApplication.h"
#include "engine/core/Exception.h"
#include "engine/core/LocaleManager.h"
#include "game/dialogs/menu/MenuButton.h"
#include "game/dialogs/menu/MenuStatic.h"

#include <cstdio>

namespace {

constexpr int32_t kNames = 3100;
constexpr int32_t kPlay = 3200;
constexpr int32_t kPlaying = 3300;
// Keeps the name ids within 3100 to 3199, so the count can't run on into the play controls at
// 3200.
constexpr int32_t kMaxRows = 100;

void MusicPlayerSetVisible(Engine::Controls::CBaseControl* pControl, bool bVisible)
{
    if (pControl == nullptr)
        return;
    if (bVisible)
        pControl->m_nStyle |= Engine::Controls::STYLE_VISIBLE;
    else
        pControl->m_nStyle &= ~static_cast<uint32_t>(Engine::Controls::STYLE_VISIBLE);
}

// The control moved to the template's rectangle with its bottom at nBottom.
void PlaceAt(Engine::Controls::CBaseControl* pControl, const Engine::Geometry::CIntRect& model, int32_t nBottom)
{
    if (pControl == nullptr)
        return;
    const int32_t nHeight = model.bottom - model.top;
    pControl->MoveWindow(model.left, nBottom - nHeight, model.right, nBottom);
}

}  // namespace

void CQuestMusicPlayerDlg::BuildTrackList(int32_t nCurrent)
{
    if (m_pOwner == nullptr)
        throw Engine::CException("CQuestMusicPlayerDlg::BuildTrackList(...) : FAILED : No owner");
    const Engine::CRefPtr<Engine::Controls::CBaseControl> pNameModel = FindChild(kNames);
    const Engine::CRefPtr<Engine::Controls::CBaseControl> pPlayModel = FindChild(kPlay);
    const Engine::CRefPtr<Engine::Controls::CBaseControl> pPlayingModel = FindChild(kPlaying);
    CGameSettings& settings = m_pOwner->GetGameSettings();
    const int32_t nStep = settings.GetInt("music_player_song_step");
    const int32_t nMargin = settings.GetInt("music_player_name_left_margin");
    // Rows are counted by probing ids up to the first gap: 3100, 3101 and 3103 give two rows.
    int32_t nRows = 0;
    while (nRows < kMaxRows && FindChild(kNames + nRows))
        ++nRows;
    if (nRows == 0)
        return;
    // At least one row was found, so the control with id 3100 exists and the pointer is not null
    // here. The rectangles are copied before the loop moves the controls they come from.
    const Engine::Geometry::CIntRect nameModel = pNameModel->m_rcWindow;
    // A row the content left without a play or playing control lays out what it has.
    const Engine::Geometry::CIntRect playModel = pPlayModel ? pPlayModel->m_rcWindow : nameModel;
    const Engine::Geometry::CIntRect playingModel = pPlayingModel ? pPlayingModel->m_rcWindow : nameModel;
    int32_t nBottom = nameModel.bottom;
    for (int32_t k = 0; k < nRows; ++k) {
        Engine::Controls::CBaseControl* pName = FindChild(kNames + k).Get();
        Engine::Controls::CBaseControl* pPlay = FindChild(kPlay + k).Get();
        Engine::Controls::CBaseControl* pPlaying = FindChild(kPlaying + k).Get();
        auto* pMenuName = Engine::DynamicCast<CMenuStatic>(pName);
        if (pMenuName != nullptr)
            pMenuName->IndentCaption(nMargin);
        for (Engine::Controls::CBaseControl* pButton : {pPlay, pPlaying})
            if (auto* pMenuButton = Engine::DynamicCast<CMenuButton>(pButton))
                pMenuButton->MuteHover();
        PlaceAt(pName, nameModel, nBottom);
        PlaceAt(pPlay, playModel, nBottom);
        PlaceAt(pPlaying, playingModel, nBottom);
        char key[32];
        std::snprintf(key, sizeof(key), "TRACK%i_NAME", k + 1);
        pName->SetText(m_pOwner->GetLocaleManager().FindString(key));
        const bool bPlaying = k == nCurrent;
        if (auto* pStatic = Engine::DynamicCast<Engine::Controls::CStatic>(pName))
            pStatic->m_nSpriteFrame = bPlaying ? 1 : 0;
        MusicPlayerSetVisible(pPlay, !bPlaying);
        MusicPlayerSetVisible(pPlaying, bPlaying);
        // With a first bottom of 40 and a step of 30, the rows end at 40, 70 and 100.
        nBottom += nStep;
    }
}
