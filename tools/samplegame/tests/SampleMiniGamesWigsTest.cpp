/*
 * Plays the wig dummies game from loading to its end, with one click to pick up a part and a
 * second to put it down. The step and click lambdas share one running time, and clicks are given
 * in the game's own coordinates. Six rounds each take the part in the front slot to the middle of
 * its scene rectangle.
 */
#include "engine/core/FileManager.h"
#include "engine/core/Matrix23.h"
#include "game/minigames/MinigameDummies.h"
#include "game/part/PartGame.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/TempDir.h"
#include "tools/samplegame/SampleGame.h"
#include "tools/samplegame/tests/SampleMiniGameWorld.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using CSampleWigsApp = SampleTests::CSampleMiniGameApp;

// The wig dummies load from the sample's files and are played through: each part is picked from the first slot and
// dropped on its own dummy; the final animation plays and the game ends won.
TEST(SampleMiniGamesWigs, TheWigDummiesArePlayedToTheEnd) {
    TestSupport::CTempDir dir;
    SampleTests::WriteSampleMiniGameFiles(dir.Path());
    {
        CSampleWigsApp app;
        Engine::CRefPtr<CPartGame> pPart = SampleTests::OpenSampleChapter(app, dir.Path());
        Engine::CRefPtr<CMinigameDummies> pGame(new CMinigameDummies(&app));
        const Engine::SMiniGameParams params = SampleTests::SampleMiniGameParams("CMinigameDummies", "place/chapter2/minigame_wigs.place");
        pGame->SetStartParameters(params);
        pGame->Load();
        double fNow = 0.0;
        const auto step = [&](int nSteps) {
            // Time moves after the calls here, so the first step runs at 0.0.
            for (int i = 0; i < nSteps; ++i, fNow += 0.0625) {
                pGame->Update(fNow, 0.0625);
                pGame->StepUpdate(fNow, 0.0625);
            }
        };
        const auto click = [&](const Engine::Geometry::CVector2& p) {
            // The input transform leads from the mouse to the game, so its inverse gives the mouse
            // position for a game point. Rounding takes 99.6 to 100, where a plain cast would give
            // 99.
            const Engine::Geometry::CVector2 s =
                Engine::Geometry::CMatrix23::Invert(pGame->GetInputTransform()).TransformPoint(p);
            app.SetMouse(static_cast<int32_t>(std::lround(s.x)), static_cast<int32_t>(std::lround(s.y)));
            app.SetButton(0, true, false);
            step(1);
            app.SetButton(0, false, true);
            step(1);
            app.SetButton(0, false, false);
        };
        for (int i = 0; i < 80 && pGame->GetState() != CMiniGame::STATE_PLAYING; ++i)
            step(1);
        ASSERT_EQ(pGame->GetState(), CMiniGame::STATE_PLAYING);
        ASSERT_EQ(pGame->GetParts().size(), 6u);
        for (int i = 0; i < 6; ++i) {
            // The part is fetched before the click and kept by its own reference, since the front
            // slot may change once it is picked up.
            const Engine::CRefPtr<CMinigameDummies::CPart> pPart = pGame->GetStrip()->GetSlots().front()->GetPart();
            click(pGame->GetStrip()->GetSlots().front()->GetPosition());
            ASSERT_EQ(pGame->GetDraggedPart(), pPart);
            const Engine::Geometry::CRect& r = pPart->GetSceneRect();
            // A rectangle from 100 to 200 is clicked at 150.
            click({(r.left + r.right) * 0.5f, (r.top + r.bottom) * 0.5f});
            EXPECT_TRUE(pPart->IsLocked());
            pGame->Render();
            // 24 steps give the game 1.5 s before the next pick.
            step(24);
        }
        for (int i = 0; i < 200 && !pGame->IsDone(); ++i)
            step(1);
        EXPECT_TRUE(pGame->IsDone());
        EXPECT_FALSE(pGame->IsSkipped());
        pGame->CloseDialogs();
        // The test's reference is dropped while the app still exists.
        pGame = nullptr;
        app.SetCurrentState(nullptr);
    }
    CFileManager::GetInstance().Reset();
}

}  // namespace
