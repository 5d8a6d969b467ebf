// What the game part gives the drawing of its HUD: the graphics it draws with, the transform of a control, the
// layout's size and settings, the back buffer's size, and the coin tip of the hint balloon.

#include "engine/app/GameApplication.h"
#include "engine/controls/ControlsBuilder.h"
#include "engine/controls/DesktopManager.h"
#include "engine/core/Exception.h"
#include "engine/core/KeptCast.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/Logger.h"
#include "engine/core/Random.h"
#include "engine/core/ValueHelpers.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "engine/sound/SoundManager.h"
#include "game/dialogs/BalloonFrame.h"
#include "game/dialogs/HudLayouts.h"
#include "game/dialogs/PuzzleButton.h"
#include "game/dialogs/QuestInventoryHint.h"
#include "game/dialogs/QuestTutorial.h"
#include "game/part/HudControlIds.h"
#include "game/part/PartGame.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestExitButtonObject.h"
#include "game/quest/QuestObject.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlaceQueries.h"
#include "sdk/place/PlaceSprFileList.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace Controls = Engine::Controls;
using Engine::Controls::CBaseControl;
using Engine::Geometry::CMatrix23;

void CPartGame::ShowHintCoinsTip()
{
    CQuestProfile* pProfile = m_pGameApp != nullptr ? m_pGameApp->GetProfileObject() : nullptr;
    if (pProfile == nullptr || pProfile->m_bHintCoinsTipShown || GetEnvironment().IsAutoPlayActive())
        return;
    pProfile->m_bHintCoinsTipShown = true;
    m_dialogSteps.ShowHintCoinsText();
}

Engine::Graphics::CGraphics* CPartGame::GetDrawGraphics() const
{
    // A frame asks some forty times: the answer for the driver's type is kept.
    return m_pGameApp != nullptr ? Engine::KeptDynamicCast<Engine::Graphics::CGraphics>(m_pGameApp->GetGraphics())
                                 : nullptr;
}

void CPartGame::ApplyTransform(const CMatrix23& m)
{
    if (Engine::Graphics::CGraphics* pGraphics = GetDrawGraphics())
        pGraphics->SetTransform(m);
    // Particles draw in the space of the sprites around them.
    m_resources.SetEffectsView(Engine::ViewTransformRecord(m));
}

void CPartGame::DrawControl(CBaseControl* pControl)
{
    if (pControl == nullptr || !pControl->IsAlive() || m_pGameApp == nullptr)
        return;
    if (auto* pDesktop = dynamic_cast<Engine::Controls::CDesktopManager*>(m_pGameApp->GetDesktop()))
        pDesktop->DrawWindow(pControl, nullptr);
}

bool CPartGame::IsSmallLayout() const
{
    return m_pGameApp != nullptr && m_pGameApp->IsTouchInputEnabled() && m_pGameApp->IsDeviceSmall();
}

int32_t CPartGame::GetSettingInt(const char* pName) const
{
    if (m_pGameApp == nullptr)
        throw Engine::CException("Can't find setting named '%s'", pName);
    return m_pGameApp->GetGameSettings().GetInt(pName);
}

void CPartGame::GetBackBufferSize(int32_t& nWidth, int32_t& nHeight) const
{
    nWidth = nHeight = 0;
    if (m_pGameApp == nullptr || m_pGameApp->GetGraphics() == nullptr)
        return;
    nWidth = m_pGameApp->GetGraphics()->m_videoMode.m_nWidth;
    nHeight = m_pGameApp->GetGraphics()->m_videoMode.m_nHeight;
}
