// What the game part's dialogs ask of it: the screen's height, the exit fade, the refresh of open dialogs, the
// notebook's opening and the closing of the combine views.

#include "engine/app/GameApplication.h"
#include "engine/controls/ControlsBuilder.h"
#include "engine/controls/Desktop.h"
#include "engine/controls/DesktopManager.h"
#include "engine/core/CheckedFormat.h"
#include "engine/core/Exception.h"
#include "engine/core/LocaleManager.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "engine/sound/SoundManager.h"
#include "game/dialogs/HudLayouts.h"
#include "game/dialogs/PuzzleButton.h"
#include "game/dialogs/QuestTutorial.h"
#include "game/dialogs/screens/ScreenDialogs.h"
#include "game/part/HudControlIds.h"
#include "game/part/PartGame.h"
#include "game/part/PartSharedSteps.h"
#include "game/quest/QuestObject.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"
#include "sdk/place/PlaceSprFileList.h"

using Engine::CRefPtr;
using Engine::CString;
namespace Controls = Engine::Controls;

namespace {

// Opens the notebook dialog and answers a few small requests from other dialogs, mostly by passing
// them to m_dialogSteps. Opening goes through stages: the HUD is blocked, a busy game only notes
// the request, and a missing notebook place ends the call after the request is made. Only then is
// the dialog created, stored in m_dialogs, filled, placed and shown.
constexpr uint32_t kGameDialogsVisible = Controls::STYLE_VISIBLE;
constexpr uint32_t kGameDialogsBlocked = Controls::STYLE_INPUT_BLOCKED;

}  // namespace

// --- Notebook ---

void CPartGame::OpenNotebook()
{
    // The HUD and the menu button are blocked before the busy test, so they are blocked even when
    // the notebook is only noted for later.
    SetStyleBits(m_hud.GetHudDialog().Get(), kGameDialogsBlocked, true);
    SetStyleBits(m_hud.GetMenuButtonDialog().Get(), kGameDialogsBlocked, true);
    if (m_pGameApp != nullptr && m_pGameApp->IsTouchInputEnabled() && m_windows.GetNotebook())
        m_windows.GetNotebook()->SelectSection(0);
    // Nothing is built while the game is busy; the noted request stands in for this call.
    if (IsBusy()) {
        m_dialogs.RequestNotebookWhenFree();
        return;
    }
    // The request stands while the window is open; before the chapter's places are loaded it waits for them.
    if (m_windows.GetNotebook())
        m_windows.GetNotebook()->RequestOpen();
    if (!m_resources.GetNotebookPlace())
        return;
    PartSteps::SetBookButtonOpen(m_hud.GetHudDialog().Get(), true);
    // The dialog is stored first because the steps below reach it through m_dialogs. It becomes
    // visible only after its contents and its position are set.
    m_dialogs.SetNotebook(m_dialogSteps.CreateNotebookDialog(CString()));
    m_dialogs.GetNotebook()->SetEffects(CPuzzleDlg::EFFECT_NONE, CPuzzleDlg::EFFECT_NONE);
    m_dialogs.GetNotebook()->SetNotebook(m_windows.GetNotebook());
    m_dialogs.GetNotebook()->Refresh();
    m_dialogSteps.PlaceNotebookDialog();
    SetStyleBits(m_dialogs.GetNotebook().Get(), kGameDialogsVisible, true);
    m_dialogs.GetNotebook()->SetBackground(PartSteps::FindAppearObject(m_resources.GetNotebookPlace().Get()));
    m_dialogs.GetNotebook()->SetShowDuration(1.0f);
    m_dialogs.GetNotebook()->Show();
}

int32_t CPartGame::GetScreenHeight() const
{
    // The height is 0 as long as there is no application or graphics, so callers must be ready for
    // that value.
    return m_pGameApp != nullptr && m_pGameApp->GetGraphics() != nullptr
               ? m_pGameApp->GetGraphics()->m_videoMode.m_nHeight
               : 0;
}

void CPartGame::StartExitFade()
{
    // The fade hangs on the tween node of the UI clock; without that node no fade is set.
    if (m_clocks.GetUiTweens())
        m_fades.SetExitFade(CRefPtr<Engine::CTweenFloatAccelDecel>(new Engine::CTweenFloatAccelDecel(
            CRefPtr<Engine::CTweenNode>(m_clocks.GetUiTweens()), 0.0f, 1.0f, 0.0, 1.0, 1.0, 1.0)));
}

void CPartGame::Refresh() { m_dialogSteps.Relayout(); }

void CPartGame::CloseCombineViews() { m_dialogSteps.CloseCombineDialogs(); }
