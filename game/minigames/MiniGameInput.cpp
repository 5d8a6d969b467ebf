/*
 * Reads the mouse button, sets the cursor and decides whether a grid game may take input. Without
 * an input device the button counts as up, and without graphics the cursor is left alone.
 */
#include "game/minigames/MiniGameInput.h"

#include "engine/app/GameApplication.h"
#include "engine/app/Input.h"
#include "engine/scene/Tween.h"
#include "game/minigames/MiniGame.h"
#include "game/minigames/MiniGameTiming.h"

bool IsLeftButtonDown(const CMiniGame& game)
{
    Engine::CInput* pInput = game.GetApplication()->GetInput();
    return pInput != nullptr && pInput->GetMouse().m_buttons[0] != 0;
}

void UseDesktopCursor(const CMiniGame& game)
{
    const auto* pApp = dynamic_cast<const Engine::CGameApplication*>(game.GetApplication());
    if (Engine::IGameGraphics* pGraphics = pApp != nullptr ? pApp->GetGameGraphics() : nullptr)
        pGraphics->SetCursor(pGraphics->GetDesktopCursor());
}

bool IsGridInputOpen(CMiniGame& game, Engine::CRefPtr<Engine::CTweenFloatAccelDecel>& pHold)
{
    if (game.IsBusy())
        return false;
    // The cursor is set even while the start hold still runs.
    UseDesktopCursor(game);
    return IsStartHoldOver(game, pHold);
}
