#include "engine/core/FileManager.h"
#include "engine/sound/SampleBank.h"
#include "game/minigames/MiniGameBugsTablet.h"
#include "game/minigames/MiniGameFishing.h"
#include "game/part/PartGame.h"
#include "sdk/particles/host/GlimParticleFile.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceLayer.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/MadeMiniGameStart.h"
#include "tests/support/TempDir.h"
#include "tools/samplegame/SampleGame.h"
#include "tools/samplegame/tests/SampleMiniGameWorld.h"

#include <gtest/gtest.h>

namespace {

using CCreatureMiniGamesApp = SampleTests::CSampleMiniGameApp;

// The sample's chapter as the current state and one creature game of the sample started on it, as the game part
// starts a mini-game, and stepped as the application steps it.
class CCreatureMiniGamesRun {
public:
    explicit CCreatureMiniGamesRun(const std::string& folder)
    {
        m_pPart = SampleTests::OpenSampleChapter(m_app, folder);
    }
    ~CCreatureMiniGamesRun()
    {
        // The application closes the game (its dialogs first) and the game part goes.
        m_pGame = nullptr;
        m_app.CloseMiniGame(nullptr, m_fNow, 0.0);
        m_app.SetCurrentState(nullptr);
    }
    template <class T>
    T& Start(const char* pClass, const char* pPlace, int32_t nChapterId)
    {
        const Engine::SMiniGameParams params = SampleTests::SampleMiniGameParams(pClass, pPlace, nChapterId);
        Engine::CRefPtr<T> pGame(new T(&m_app));
        m_pGame = Engine::CRefPtr<CMiniGame>(pGame.Get());
        // Started through the application: it becomes the running game, takes the parameters and loads.
        TestSupport::StartMadeMiniGame(m_app, Engine::CRefPtr<Engine::CGameState>(pGame.Get()), params);
        // Until its fade in has ended.
        for (int i = 0; i < 80 && pGame->GetState() != CMiniGame::STATE_PLAYING; ++i)
            Step();
        EXPECT_EQ(pGame->GetState(), CMiniGame::STATE_PLAYING);
        return *pGame;
    }
    void Step(int nSteps = 1)
    {
        for (int i = 0; i < nSteps; ++i, m_fNow += 0.0625) {
            m_pGame->Update(m_fNow, 0.0625);
            m_pGame->StepUpdate(m_fNow, 0.0625);
        }
    }
    // A left click at the game's point: a step with the button going down, one with it coming up.
    void Click(float x, float y)
    {
        m_app.PressLeft(static_cast<int32_t>(x) + m_pGame->GetWindowLeft(), static_cast<int32_t>(y) + m_pGame->GetWindowTop());
        Step();
        m_app.SetButton(0, false, true);
        Step();
        m_app.ReleaseButtons();
    }

    CCreatureMiniGamesApp m_app;
    Engine::CRefPtr<CPartGame> m_pPart;
    Engine::CRefPtr<CMiniGame> m_pGame;
    double m_fNow = 0.0;
};

// The sample's bugs tablet and fishing pond load from its files, with their sounds, settings and sparks, and play: a
// bug crawls a step of its track at the matching arrow key, and a pair of fish of one kind is caught.
TEST(SampleGameContent, TheCreatureMiniGamesPlayOnTheSampleFiles)
{
    TestSupport::CTempDir dir;
    SampleTests::WriteSampleMiniGameFiles(dir.Path());
    {
        CCreatureMiniGamesRun run(dir.Path());
        auto& bugs =
            run.Start<CMiniGameBugsTablet>("CMiniGameBugsTablet", "place/chapter6/minigame_bugstablet.place", 5);
        ASSERT_EQ(bugs.GetBugs().size(), 3u);
        ASSERT_EQ(bugs.GetButtons().size(), 4u);
        EXPECT_TRUE(bugs.IsEffectEnabled());
        EXPECT_TRUE(bugs.GetOwnSampleBank()->HasSample(CMiniGameBugsTablet::kEndSound));
        // bug1's first step runs right: the fourth key.
        const PlaceSDK::CPlaceTransform& right = bugs.GetButtons()[3]->GetObject()->GetObject().GetTransform();
        run.Click(right.position.x + 24.0f, right.position.y + 24.0f);
        EXPECT_EQ(bugs.GetBugs()[0]->GetPointIndex(), 1u);
        run.Step(40);
        EXPECT_FALSE(bugs.GetBugs()[0]->IsMoving());
        EXPECT_NEAR(bugs.GetBugs()[0]->GetPosition().x, 400.0f, 1.0f);
        bugs.PlayBugEffect({100.0f, 100.0f}, run.m_fNow);
        EXPECT_EQ(bugs.GetEffectFile()->GetEmitterCount(), 1);
        bugs.BeginDraw();
        bugs.Render();
        bugs.EndDraw();
    }
    {
        CCreatureMiniGamesRun run(dir.Path());
        auto& pond = run.Start<CMiniGameFishing>("CMiniGameFishing", "place/chapter3/minigame_fishing.place", 2);
        ASSERT_EQ(pond.GetFish().size(), 6u);
        EXPECT_TRUE(pond.GetOwnSampleBank()->HasSample(CMiniGameFishing::kCatchSound));
        // The two fish of kind 2.
        for (size_t i : {2u, 3u}) {
            const CMiniGameFishing::CFish& fish = *pond.GetFish()[i];
            run.Click(fish.GetCentre().x + 12.0f, fish.GetCentre().y + 12.0f);
        }
        ASSERT_TRUE(pond.GetSecondSelection());
        run.Step(12);
        EXPECT_FALSE(pond.GetFish()[2]->IsActive());
        EXPECT_FALSE(pond.GetFish()[3]->IsActive());
        EXPECT_TRUE(pond.GetFish()[0]->IsActive());
        pond.BeginDraw();
        pond.Render();
        pond.EndDraw();
    }
    CFileManager::GetInstance().Reset();
}

}  // namespace
