// The game part's playlist, read by the chapter load and stepped behind a mini-game, and its own scene player, run by
// the animation pass while one of its scenes blocks.

#include "game/part/PartGame.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/PlaceBuilder.h"
#include "tests/support/ScriptedMusicBank.h"
#include "tests/support/TempDir.h"
#include "tools/content/ChapterContent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Engine::CRefPtr;

// Every test calls Make once before using the part: the constructor prepares only the application,
// because the chapter's files must be in the folder before the content is opened over it.
class PartGameMusicAndScenes : public ::testing::Test {
protected:
    PartGameMusicAndScenes() { m_app.ReadAchievementsSetting(false); }
    // The part was given the address of m_app, so the reference is let go while the application
    // still stands. Being the last member, m_pPart would also be the first one destroyed; keep it
    // below m_app.
    ~PartGameMusicAndScenes() override { m_pPart = nullptr; }

    // The chapter's files with the playlist file's text ("" leaves the file out), read by the application.
    CPartGame& Make(const std::string& playlist) {
        Content::SChapterData chapter;
        if (playlist.empty())
            chapter.omit = {"xml/MusicPlaylist.xml"};
        Content::WriteChapterData(m_dir.Path(), chapter);
        // Written after the chapter's files, so that the test's text is what the file holds when
        // the content is opened.
        if (!playlist.empty())
            m_dir.Write("data/xml/MusicPlaylist.xml", playlist);
        m_app.OpenContent(m_dir.File("data"));
        m_pPart = CRefPtr<CPartGame>(new CPartGame(&m_app, 0));
        return *m_pPart;
    }

    // The bank's one part is named "game" and holds the tracks t1 and t2, the ids that the
    // playlists below use.
    TestSupport::CScriptedMusicBank m_bank{{{"game", {}, {"t1", "t2"}}}};
    TestSupport::CTempDir m_dir;
    TestSupport::CGameTestApp m_app;
    CRefPtr<CPartGame> m_pPart;
};

TEST_F(PartGameMusicAndScenes, TheChapterLoadReadsThePlaylistOfTheChaptersPlaceInTheOrderOnTheGameBank) {
    // Chapter id 0 comes first in the order and so reads the section chapter1. The section
    // chapter2 stands before it in the text, so a load that simply took the first section would be
    // caught: it would give one sequence instead of two.
    CPartGame& part = Make("<playlists><chapter2><sequence track1=\"t2\"/></chapter2>"
                           "<chapter1><sequence loop=\"1\" track1=\"t1\"/><sequence cutscene=\"1\" track1=\"t2\"/>"
                           "</chapter1></playlists>");
    part.LoadChapter();
    const CRefPtr<CMusicPlaylist>& pPlaylist = part.GetMusicPlaylist();
    ASSERT_TRUE(pPlaylist);
    ASSERT_EQ(pPlaylist->GetItems().size(), 2u);
    EXPECT_TRUE(pPlaylist->GetItems()[0].m_bLoop);
    EXPECT_TRUE(pPlaylist->GetItems()[1].m_bCutscene);
    EXPECT_EQ(pPlaylist->GetOwner(), &part);
    EXPECT_EQ(pPlaylist->GetBank().Get(), part.GetMusicChannel().Get());
    ASSERT_NE(pPlaylist->GetBank()->GetPart(), nullptr);
    EXPECT_STREQ(pPlaylist->GetBank()->GetPart()->m_name.CStr(), "game");
}

TEST_F(PartGameMusicAndScenes, AMissingPlaylistEndsTheChapterLoad) {
    CPartGame& part = Make("");
    // The error leaves LoadChapter itself; a missing playlist is not taken as an empty one.
    EXPECT_EQ(TestSupport::ErrorOf([&] { part.LoadChapter(); }),
              "CFileManager::CFile::Open(...) : FAILED : Can't open file 'xml/MusicPlaylist.xml'");
}

TEST_F(PartGameMusicAndScenes, ThePlaylistStepsBehindAMiniGame) {
    CPartGame& part = Make("<playlists><chapter1><sequence track1=\"t1\" track2=\"t2\"/></chapter1></playlists>");
    part.LoadChapter();
    // The chapter's playlist read again, on the bank whose music the test scripts.
    part.SetMusicPlaylist(
        CRefPtr<CMusicPlaylist>(new CMusicPlaylist(&part, m_bank.Open("game"), part.GetPlaylistSection())));
    CMusicPlaylist& playlist = *part.GetMusicPlaylist();
    playlist.PlayCurrentTrack();
    // The music is scripted once t1 has been started, and a single update behind the mini-game
    // must then move on to t2, the second track of the same sequence.
    m_bank.ScriptMusic("game", "t1", 10.0, 10.0);
    part.UpdateBehindMiniGame(1.0, 0.1);
    EXPECT_EQ(m_bank.Music(), "game:t2");
}

TEST_F(PartGameMusicAndScenes, TheOwnScenePlayerRunsOnTheGameClockOnlyWhileAScenePlaysThatBlocks) {
    CPartGame& part = Make("<playlists/>");
    ASSERT_NE(part.GetWindows().GetScenePlayer().Get(), nullptr);
    TestSupport::CPlaceBuilder builder;
    builder.Layer("bg").Object("workspace");
    builder.SubScene("walk", 20.0);
    m_dir.Write("data/place/scenes.place", Content::Text(builder.Bytes()));
    CRefPtr<PlaceSDK::CPlaceFile> pPlace =
        part.GetResources().GetPlaceFiles()->LoadPlaceFile("place/scenes.place", false);
    // Asks the scene for its time at each call, so that the checks before and after the blocking
    // scene both see the present value.
    const auto sceneTime = [&] { return pPlace->GetScene()->GetTime().dTime; };

    part.GetWindows().GetScenePlayer().Get()->PlayScene("walk", *pPlace, true, false, 0.0, {}, 0.0);
    // The first step starts the game clock.
    part.StepUpdate(5.0, 0.5);
    part.StepUpdate(5.5, 0.5);
    part.UpdateAnimations(5.5, 0.5);
    // The options given above do not block, so the animation pass must leave the scene at its
    // start although the part has been stepped twice.
    EXPECT_EQ(sceneTime(), 0.0);

    SScenePlayOptions blocking;
    blocking.bBlocks = true;
    part.GetWindows().GetScenePlayer().Get()->PlayScene("walk", *pPlace, true, false, 0.0, blocking, 0.0);
    part.StepUpdate(6.0, 0.5);
    part.UpdateAnimations(6.0, 0.5);
    EXPECT_GT(sceneTime(), 0.0);
    // The scene follows the game clock's own elapsed time, not the time 6.0 handed to the pass.
    // That clock started with the first step, so the two differ.
    EXPECT_DOUBLE_EQ(sceneTime(), part.GetClocks().GetGameTweens()->GetElapsed());
}

}  // namespace
