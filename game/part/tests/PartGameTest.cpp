#include "game/part/PartGame.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(PartGame, IsMadeThroughTheApplicationsMakerAsAGameState) {
    Engine::CGameApplication app;
    ASSERT_NE(Engine::GetGameScreenMakers().pPartGame, nullptr);
    Engine::CRefPtr<Engine::CGameState> pState = Engine::GetGameScreenMakers().pPartGame(&app, 2);
    auto* pPart = dynamic_cast<CPartGame*>(pState.Get());
    ASSERT_NE(pPart, nullptr);
    EXPECT_EQ(pPart->GetType(), CPartGame::GetStaticType());
    EXPECT_EQ(CPartGame::GetStaticType()->m_pPrimaryBase, Engine::CGameState::GetStaticTypeNode());
    EXPECT_EQ(pPart->GetChapterId(), 2);
    // Chapter 2 is the third of the order 0, 3, 2, 1, 4, 5.
    EXPECT_EQ(pPart->GetChapterOrdinal(), 3);
    ASSERT_NE(pPart->GetLocationValue(), nullptr);
    pPart->SetContinueFlags();
    EXPECT_TRUE(pPart->m_bContinue1 && pPart->m_bContinue2);
}

TEST(MusicPlaylist, PlaysTheCurrentTrackOfTheCurrentList) {
    TestSupport::CLogCapture capture;
    CMusicPlaylist playlist;
    playlist.m_pBank = Engine::CRefPtr<Engine::Sound::CSampleBankFile>(new Engine::Sound::CSampleBankFile());
    playlist.PlayCurrentTrack();
    EXPECT_TRUE(playlist.m_pBank->GetPlayingMusic().IsEmpty());
    EXPECT_TRUE(capture.Lines().empty());

    playlist.m_pBank->AddMusic("menu_theme");
    playlist.m_pBank->AddMusic("chapter_1");
    playlist.m_lists = {{"menu_theme"}, {"menu_theme", "chapter_1"}};
    playlist.m_nList = 1;
    playlist.m_nTrack = 1;
    playlist.PlayCurrentTrack();
    EXPECT_STREQ(playlist.m_currentTrack.CStr(), "chapter_1");
    EXPECT_STREQ(playlist.m_pBank->GetPlayingMusic().CStr(), "chapter_1");
    const std::vector<std::string> lines = capture.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Play music : chapter_1"), lines.end());

    playlist.m_lists = {{"missing"}};
    playlist.m_nList = 0;
    playlist.m_nTrack = 0;
    try {
        playlist.PlayCurrentTrack();
        ADD_FAILURE() << "no exception";
    } catch (const Engine::CException& e) {
        EXPECT_STREQ(e.GetMessage().CStr(), "Can't find Music by id = 'missing'");
    }
}

}  // namespace
