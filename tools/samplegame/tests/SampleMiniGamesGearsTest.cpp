// The sample's gears and belts mini-game loads from the sample's content and is won by one belt from the main gear
// to the loose gear.

#include "engine/app/Input.h"
#include "engine/core/FileManager.h"
#include "game/minigames/MiniGameGears.h"
#include "game/part/PartGame.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/TempDir.h"
#include "tools/samplegame/SampleGame.h"
#include "tools/samplegame/tests/SampleMiniGameWorld.h"

#include <gtest/gtest.h>

namespace {

using CSampleGearsApp = SampleTests::CSampleMiniGameApp;

// Three presses take the play state from carrying through stretching to won. The state is checked
// after each one, so a failure shows which press went wrong.
TEST(SampleMiniGamesGears, TheGearsGameLoadsFromTheSampleAndIsWonByOneBelt) {
    TestSupport::CTempDir dir;
    SampleTests::WriteSampleMiniGameFiles(dir.Path());
    {
        CSampleGearsApp app;
        Engine::CRefPtr<CPartGame> pPart = SampleTests::OpenSampleChapter(app, dir.Path());
        Engine::CRefPtr<CMiniGameGears> pGame(new CMiniGameGears(&app));
        const Engine::SMiniGameParams params = SampleTests::SampleMiniGameParams("CMiniGameGears", "place/chapter4/minigame_gears.place");
        pGame->SetStartParameters(params);
        pGame->Load();
        // These sizes and the main gear are asserted because the presses below index belt 0 and
        // gear 3 and dereference the main gear.
        ASSERT_EQ(pGame->GetGears().size(), 5u);
        ASSERT_EQ(pGame->GetBelts().size(), 2u);
        ASSERT_TRUE(pGame->GetMainGear());
        EXPECT_EQ(pGame->GetRequiredCount(), 2);
        double fNow = 0.0;
        // Captures by reference, so the waiting loop and the presses advance the same clock.
        const auto step = [&] {
            fNow += 0.1;
            pGame->Update(fNow, 0.1);
            pGame->StepUpdate(fNow, 0.1);
        };
        // Twenty steps of 0.1 make two seconds for the fade in; the check after the loop proves
        // that they were enough.
        for (int i = 0; i < 20; ++i)
            step();
        EXPECT_EQ(pGame->GetState(), CMiniGame::STATE_PLAYING);
        // Presses at points of the place: a belt, the main gear, the loose gear.
        const auto press = [&](const Engine::Geometry::CVector2& point) {
            // One update sees the button down and the next sees it released, so each press spans
            // two steps and the following one starts as a new press.
            app.PressLeft(static_cast<int32_t>(point.x) + pGame->GetWindowLeft(), static_cast<int32_t>(point.y) + pGame->GetWindowTop());
            step();
            app.ReleaseButtons();
            step();
        };
        press(pGame->GetBelts()[0]->GetCentre());
        EXPECT_EQ(pGame->GetPlay(), CMiniGameGears::PLAY_CARRYING);
        press(pGame->GetMainGear()->GetCenter());
        EXPECT_EQ(pGame->GetPlay(), CMiniGameGears::PLAY_STRETCHING);
        press(pGame->GetGears()[3]->GetCenter());
        // Exact comparison is fine here, as -1 has an exact float value.
        EXPECT_EQ(pGame->GetGears()[3]->GetSpeed(), -1.0f);
        EXPECT_EQ(pGame->GetPlay(), CMiniGameGears::PLAY_WON);
        EXPECT_TRUE(pGame->IsWon());
        pGame->Render();
        pGame->CloseDialogs();
        pGame = nullptr;
        app.SetCurrentState(nullptr);
    }
    // Reset after the block, when the application and the game part are already destroyed.
    CFileManager::GetInstance().Reset();
}

}  // namespace
