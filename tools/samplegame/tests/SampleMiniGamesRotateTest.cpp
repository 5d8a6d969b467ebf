#include "engine/app/Input.h"
#include "engine/core/FileManager.h"
#include "game/minigames/MiniGameBump.h"
#include "game/minigames/MiniGamePuzzle.h"
#include "game/part/PartGame.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/TempDir.h"
#include "tools/samplegame/SampleGame.h"
#include "tools/samplegame/tests/SampleMiniGameWorld.h"

#include <gtest/gtest.h>

namespace {

using CSampleRotateApp = SampleTests::CSampleMiniGameApp;

// The sample's game part behind a game of the class, loaded from the sample's files; frames of one step each.
template <class TGame>
class CSampleRotateRun {
public:
    CSampleRotateRun(CSampleRotateApp& app, const char* pClass, const char* pPlace) : m_app(app)
    {
        m_pPart = Engine::CRefPtr<CPartGame>(new CPartGame(&app, 0));
        // Made current, the game part loads its chapter.
        app.SetCurrentState(Engine::CRefPtr<Engine::CGameState>(m_pPart.Get()));
        m_pGame = Engine::CRefPtr<TGame>(new TGame(&app));
        const Engine::SMiniGameParams params = SampleTests::SampleMiniGameParams(pClass, pPlace);
        m_pGame->SetStartParameters(params);
        m_pGame->Load();
        // The window's message mouse, read once a frame as the main loop polls it.
        app.GetInput()->CreateDevices(Engine::CInput::CREATE_MOUSE | Engine::CInput::MESSAGE_MOUSE, 1024, 768);
        for (int i = 0; i < 100 && m_pGame->IsFadingIn(); ++i)
            Frame(0.0f, 0.0f, false);
    }
    ~CSampleRotateRun()
    {
        m_pGame->CloseDialogs();
        m_pGame = nullptr;
        m_app.SetCurrentState(nullptr);
    }
    // The pointer moved to the game point and the left (and the right) button held or let go through the window's
    // route, one poll of it, then one step.
    void Frame(float x, float y, bool bLeft, bool bRight = false)
    {
        m_app.MovePointer(static_cast<int32_t>(x) + m_pGame->GetWindowLeft(),
                          static_cast<int32_t>(y) + m_pGame->GetWindowTop());
        SetButton(0, m_bLeft, bLeft);
        SetButton(1, m_bRight, bRight);
        m_app.GetInput()->Poll();
        m_fNow += 0.05;
        m_pGame->Update(m_fNow, 0.05);
        m_pGame->StepUpdate(m_fNow, 0.05);
        m_pGame->Render();
    }
    void Click(float x, float y)
    {
        Frame(x, y, true);
        Frame(x, y, false);
    }

    CSampleRotateApp& m_app;
    Engine::CRefPtr<CPartGame> m_pPart;
    Engine::CRefPtr<TGame> m_pGame;
    double m_fNow = 0.0;

private:
    // A button goes down or up when the frame wants it otherwise than the last one left it.
    void SetButton(int32_t nButton, bool& bHeld, bool bDown)
    {
        if (bDown == bHeld)
            return;
        if (bDown)
            m_app.GetInput()->OnMouseDown(nButton);
        else
            m_app.GetInput()->OnMouseUp(nButton);
        bHeld = bDown;
    }

    bool m_bLeft = false;
    bool m_bRight = false;
};

// Both games load from the sample's places, sprites, sounds and settings and are played to their win.
TEST(SampleMiniGamesRotate, TheBumpBoardAndTheStripPuzzlePlayToTheirWin)
{
    TestSupport::CTempDir dir;
    SampleTests::WriteSampleMiniGameFiles(dir.Path());
    {
        CSampleRotateApp app;
        app.OpenContent(dir.Path());
        {
            CSampleRotateRun<CMiniGameBump> run(app, "CMiniGameBump", "place/chapter4/minigame_bump.place");
            CMiniGameBump& game = *run.m_pGame;
            ASSERT_EQ(game.GetPieceCount(), 4);
            // Each pile's top piece is dragged onto the centre of its own cell and turned with the right button
            // until it lies right.
            for (size_t nPile = 0; nPile < game.GetPiles().size(); ++nPile)
                while (!game.GetPiles()[nPile]->m_pieces.empty()) {
                    const Engine::CRefPtr<CMiniGameBump::CPiece> pPiece = game.GetPiles()[nPile]->m_pieces.back();
                    const float x = 462.0f + 150.0f * static_cast<float>(pPiece->m_nOwnCell % 2) + 75.0f;
                    const float y = 150.0f + 150.0f * static_cast<float>(pPiece->m_nOwnCell / 2) + 75.0f;
                    run.Frame(pPiece->m_position.x, pPiece->m_position.y, true);
                    run.Frame(pPiece->m_position.x, pPiece->m_position.y, true);
                    run.Frame(x, y, true);
                    run.Frame(x, y, false);
                    ASSERT_EQ(pPiece->m_nCell, pPiece->m_nOwnCell);
                    for (int nTurn = 0; nTurn < 4 && pPiece->m_bActive; ++nTurn) {
                        for (int i = 0; i < 4; ++i)
                            run.Frame(x, y, false);
                        run.Frame(x, y, false, true);
                        for (int i = 0; i < 40 && pPiece->IsTurning(); ++i)
                            run.Frame(x, y, false);
                        run.Frame(x, y, false);
                    }
                    EXPECT_FALSE(pPiece->m_bActive);
                }
            EXPECT_TRUE(game.IsWon());
        }
        {
            CSampleRotateRun<CMiniGamePuzzle> run(app, "CMiniGamePuzzle", "place/chapter3/minigame_puzzle.place");
            CMiniGamePuzzle& game = *run.m_pGame;
            EXPECT_FLOAT_EQ(game.GetCarriedScale(), 1.1f);
            // Shuffled 2, 4, 1, 3 with "line3" upside down: three swaps, then the turn under the third place.
            run.Click(512.0f, 270.0f);
            run.Click(312.0f, 270.0f);
            run.Click(512.0f, 270.0f);
            run.Click(412.0f, 270.0f);
            run.Click(612.0f, 270.0f);
            run.Click(512.0f, 270.0f);
            EXPECT_FALSE(game.IsWon());
            run.Click(512.0f, 474.0f);
            for (int i = 0; i < 30; ++i)
                run.Frame(800.0f, 500.0f, false);
            EXPECT_TRUE(game.IsWon());
        }
        app.SetCurrentState(nullptr);
    }
    CFileManager::GetInstance().Reset();
}

}  // namespace
