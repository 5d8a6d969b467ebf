// The mini-games of loose pieces load from the sample's files and are played to their end, each made directly by its
// class as the application will make it by name.

#include "engine/app/Input.h"
#include "engine/core/FileManager.h"
#include "game/minigames/MiniGameLantern.h"
#include "game/minigames/MiniGameMirror.h"
#include "game/minigames/MiniGameRad.h"
#include "game/part/PartGame.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/TempDir.h"
#include "tools/samplegame/SampleGame.h"
#include "tools/samplegame/tests/SampleMiniGameWorld.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using COutlineSampleApp = SampleTests::CSampleMiniGameApp;

// One game on the sample: started as the application starts it (chapter id 0, no block), faded in, then driven by
// the mouse in its own coordinates.
template <class TGame>
class COutlineSamplePlay {
public:
    // Parameters are set before Load. The fade then runs for at most 100 steps of 0.0625 s, 6.25 s
    // of game time, so a game that never fades in cannot hang the test.
    COutlineSamplePlay(COutlineSampleApp& app, const char* pClass, const char* pPlace) : m_app(app)
    {
        m_pGame = Engine::CRefPtr<TGame>(new TGame(&app));
        const Engine::SMiniGameParams params = SampleTests::SampleMiniGameParams(pClass, pPlace);
        m_pGame->SetStartParameters(params);
        m_pGame->Load();
        for (int i = 0; i < 100 && m_pGame->GetFadeAlpha() < 1.0f; ++i)
            Step();
    }
    // Dialogs are closed before the reference to the game is released with the members.
    ~COutlineSamplePlay() { m_pGame->CloseDialogs(); }

    void Step()
    {
        // 0.0625 is a sixteenth and exact in binary, so the clock gathers no rounding error over
        // many steps.
        m_fNow += 0.0625;
        m_pGame->Update(m_fNow, 0.0625);
        m_pGame->StepUpdate(m_fNow, 0.0625);
    }
    void Mouse(float x, float y, bool bNow, bool bBefore)
    {
        // Converts the game's coordinates to the window's: the fraction is cut off, then the
        // window's left and top are added.
        m_app.SetMouse(static_cast<int32_t>(x) + m_pGame->GetWindowLeft(), static_cast<int32_t>(y) + m_pGame->GetWindowTop());
        // The pair gives the button now and in the step before: true, false is a press, true, true
        // a hold and false, true a release.
        m_app.SetButton(0, bNow, bBefore);
        Step();
    }
    void Click(float x, float y)
    {
        Mouse(x, y, true, false);
        // The button is up in both states here, so a click made this way has a press edge but no
        // release edge.
        Mouse(x, y, false, false);
    }

    // Held by reference, so the application must outlive this object; the test ensures it with
    // nested blocks.
    COutlineSampleApp& m_app;
    Engine::CRefPtr<TGame> m_pGame;
    double m_fNow = 0.0;
};

TEST(SampleGameContent, TheOutlineMiniGamesArePlayedToTheirEnd)
{
    // Declared outside the application's block, so the files stay on disk until the application is
    // gone.
    TestSupport::CTempDir dir;
    SampleTests::WriteSampleMiniGameFiles(dir.Path());
    {
        COutlineSampleApp app;
        Engine::CRefPtr<CPartGame> pPart = SampleTests::OpenSampleChapter(app, dir.Path());

        {
            // Each game has a block of its own, so it is closed before the next one is started on
            // the same application.
            COutlineSamplePlay<CMiniGameMirror> mirror(app, "CMiniGameMirror", "place/chapter1/minigame_mirror.place");
            CMiniGameMirror& game = *mirror.m_pGame;
            ASSERT_EQ(game.GetPieces().size(), 4u);
            // A copy of the list, so the loop stays valid if the game reorders or changes its own
            // while pieces are attached.
            const std::vector<Engine::CRefPtr<CMiniGameMirror::CPiece>> pieces = game.GetPieces();
            for (const auto& pPiece : pieces) {
                // Both points are taken before the first click, because the piece's position
                // changes once it is carried.
                const auto from = Engine::Geometry::CVector2{static_cast<float>(pPiece->m_position.x),
                                                             static_cast<float>(pPiece->m_position.y)};
                const auto to = Engine::Geometry::CVector2{static_cast<float>(pPiece->m_target.x),
                                                           static_cast<float>(pPiece->m_target.y)};
                const auto dx = static_cast<float>(pPiece->m_nWidth / 2);
                const auto dy = static_cast<float>(pPiece->m_nHeight / 2);
                // A click picks the piece up at its middle, the pointer moves with no button held,
                // and a second click puts it down on its target.
                mirror.Click(from.x + dx, from.y + dy);
                mirror.Mouse(to.x + dx, to.y + dy, false, false);
                mirror.Click(to.x + dx, to.y + dy);
                EXPECT_TRUE(pPiece->m_bAttached);
            }
            // One more step after the last piece, before the win is looked for.
            mirror.Step();
            EXPECT_TRUE(game.IsWon());
            EXPECT_GE(game.GetEffectFile()->GetEmitterCount(), 1);
        }
        {
            COutlineSamplePlay<CMiniGameRad> ruins(app, "CMiniGameRad", "place/chapter1/minigame_ruins.place");
            CMiniGameRad& game = *ruins.m_pGame;
            ASSERT_EQ(game.GetStones().size(), 6u);
            // Goes through the pair numbers 0 to 2 and clicks the stones whose symbol, at the same
            // index, has that number, so the two stones of a pair are clicked one after the other.
            for (int32_t nSymbol = 0; nSymbol < 3; ++nSymbol)
                for (size_t j = 0; j < game.GetStones().size(); ++j)
                    if (game.GetSymbols()[j]->m_nPairId == nSymbol)
                        ruins.Click(game.GetStones()[j]->m_position.x, game.GetStones()[j]->m_position.y);
            // Gives the last pair up to 40 steps, 2.5 s, to finish, and stops early at the win.
            for (int i = 0; i < 40 && !game.IsWon(); ++i)
                ruins.Step();
            EXPECT_EQ(game.GetPairsFound(), 3u);
            EXPECT_TRUE(game.IsWon());
        }
        {
            COutlineSamplePlay<CMiniGameLantern> lantern(app, "CMiniGameLantern",
                                                         "place/chapter1/minigame_lantern.place");
            CMiniGameLantern& game = *lantern.m_pGame;
            ASSERT_EQ(game.GetParts().size(), 3u);
            const std::vector<Engine::CRefPtr<CMiniGameLantern::CPart>> parts = game.GetParts();
            for (const auto& pPart : parts) {
                const float half = (pPart->GetPieceRect().right - pPart->GetPieceRect().left) * 0.5f;
                // Unlike the mirror's pieces, a part is dragged: pressed at its place, moved to
                // the target with the button held, and dropped by a real release edge.
                lantern.Mouse(pPart->GetPosition().x + half, pPart->GetPosition().y + half, true, false);
                lantern.Mouse(pPart->GetTarget().x + half, pPart->GetTarget().y + half, true, true);
                lantern.Mouse(pPart->GetTarget().x + half, pPart->GetTarget().y + half, false, true);
                EXPECT_TRUE(pPart->IsPlaced());
            }
            // Checked without another step, so the win must be set in the step that places the
            // last part.
            EXPECT_TRUE(game.IsWon());
        }
        // Takes the chapter off the application while both still exist; the file manager is reset
        // after the application is gone.
        app.SetCurrentState(nullptr);
    }
    CFileManager::GetInstance().Reset();
}

}  // namespace
