#pragma once
// The harness of the games of loose pieces: a game class made directly (the registry by class name comes later),
// started as the application starts a mini-game and stepped as the shell steps it, with the mouse given in the
// game's own coordinates. The content is the mini-game base's plus the game's own scene place, sprites and
// effects, written over it.

#include "game/minigames/tests/MiniGameFixture.h"

#include "engine/app/Input.h"
#include "tools/content/StartupContent.h"

#include <functional>
#include <string>
#include <vector>

template <class TGame>
class COutlineGameWorld : public CMiniGameHarness {
public:
    ~COutlineGameWorld()
    {
        // The application closes the game (its dialogs first).
        m_app.CloseMiniGame(nullptr, m_fNow, 0.0);
        m_pOutlineGame = nullptr;
    }

    // The base's content with the game's class and scene place; the place's layers (and sub-scenes) and extra files
    // (path under "data/", bytes) are written over it.
    void OpenOutlineContent(Content::SMiniGameData data, const std::vector<Content::SPlaceLayer>& layers,
                            const std::vector<std::pair<std::string, double>>& subScenes,
                            const std::vector<std::pair<std::string, std::string>>& files)
    {
        OpenContent(data);
        Content::WriteContentFile(m_dir.File("data"), data.placeFile, Content::PlaceFileBytes(layers, subScenes));
        for (const auto& [path, bytes] : files)
            Content::WriteContentFile(m_dir.File("data"), path, bytes);
    }

    // Made, given its parameters (chapter id 1) and loaded as the application does; the hook runs before the load.
    TGame& StartOutlineGame(LogicSDK::CLogicBlock* pLogicBlock = nullptr,
                            const std::function<void(TGame&)>& beforeLoad = {})
    {
        Engine::CRefPtr<TGame> pGame(new TGame(&m_app));
        if (beforeLoad)
            beforeLoad(*pGame);
        m_block.name = "@puzzle";
        m_block.pLogicBlock = pLogicBlock;
        m_block.bFlag1 = true;
        m_block.bFlag2 = true;
        Engine::SMiniGameParams params = GameParams(m_game.className, m_game.placeFile);
        params.hintTextId = "Look closer";
        m_pOutlineGame = pGame;
        return LoadGame(pGame, params);
    }
    TGame& OutlineGame() const { return *m_pOutlineGame; }

    // Fixed steps of the game as the application runs them.
    void StepOutline(int nSteps = 1)
    {
        for (int i = 0; i < nSteps; ++i) {
            m_fNow += kStep;
            Desktop().Tick(m_fNow, kStep);
            OutlineGame().Update(m_fNow, kStep);
            OutlineGame().StepUpdate(m_fNow, kStep);
        }
    }
    void FadeInOutline()
    {
        for (int i = 0; i < 100 && OutlineGame().IsFadingIn(); ++i)
            StepOutline();
    }
    // The mouse over a point of the game's own coordinates, with the left button now and in the poll before.
    void MouseInGame(float x, float y, bool bNow, bool bBefore)
    {
        m_app.SetMouse(static_cast<int32_t>(x) + OutlineGame().GetWindowLeft(), static_cast<int32_t>(y) + OutlineGame().GetWindowTop());
        m_app.SetButton(0, bNow, bBefore);
    }
    // A left press at the point, one step.
    void ClickInGame(float x, float y)
    {
        MouseInGame(x, y, true, false);
        StepOutline();
        MouseInGame(x, y, false, false);
    }

    Engine::CRefPtr<TGame> m_pOutlineGame;
};
