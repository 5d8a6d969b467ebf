#include "game/mainmenu/MainMenuState.h"

#include <gtest/gtest.h>

namespace {

TEST(MainMenuState, IsMadeThroughTheApplicationsMakerWithTheMusicProgress) {
    Engine::CGameApplication app;
    app.SetMusicProgress(0.4);
    app.ShowMainMenu(true);
    auto* pMenu = dynamic_cast<CMainMenuState*>(app.GetCurrentState().Get());
    ASSERT_NE(pMenu, nullptr);
    EXPECT_TRUE(pMenu->GetFlag());
    EXPECT_DOUBLE_EQ(pMenu->m_fMusicProgress, 0.4);
    EXPECT_EQ(CMainMenuState::GetStaticType()->m_pPrimaryBase, Engine::CGameState::GetStaticTypeNode());
}

}  // namespace
