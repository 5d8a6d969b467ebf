/*
 * Checks that the application's own ShowMainMenu makes a CMainMenuState the current state, already
 * loaded and carrying the flag and the music progress set beforehand.
 */
#include "game/mainmenu/MainMenuState.h"

#include "game/mainmenu/tests/MenuFixture.h"

namespace {

class MainMenuStateMaker : public CMenuFixture {};

TEST_F(MainMenuStateMaker, IsMadeThroughTheApplicationsMakerWithTheMusicProgress) {
    Content::WriteChapterData(m_dir.Path());
    Content::WriteMenuData(m_dir.Path());
    m_app.OpenContent(m_dir.File("data"));
    // Set before ShowMainMenu, because the menu made there must report this same 0.4 as its
    // progress.
    m_app.SetMusicProgress(0.4);
    m_app.ShowMainMenu(true);
    auto* pMenu = dynamic_cast<CMainMenuState*>(m_app.GetCurrentState().Get());
    ASSERT_NE(pMenu, nullptr);
    EXPECT_TRUE(pMenu->GetFlag());
    EXPECT_DOUBLE_EQ(pMenu->GetMusicProgress(), 0.4);
    EXPECT_EQ(CMainMenuState::GetStaticType()->m_pPrimaryBase, Engine::CGameState::GetStaticTypeNode());
    // The menu was loaded: its main dialog is the host's current one.
    EXPECT_EQ(pMenu->GetHost()->GetCurrentDialog(), pMenu->GetDialog(CMainMenuState::DLG_MAIN));
}

}  // namespace
