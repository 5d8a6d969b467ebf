/*
 * Checks that the application's maker yields a game part of the right type and chapter, that a
 * part draws only through the engine's own graphics, and that a playlist finds its track in a
 * sound bank and starts it. The first two tests build parts straight over an application, or over
 * none. The playlist test needs no part: loose files feed the file manager, the bank is loaded
 * from them, and a recording driver takes the place of the sound output. The file manager is one
 * shared instance, so that test resets it before and after its use.
 */
#include "game/part/PartGame.h"
#include "engine/app/tests/LoadingTestDoubles.h"
#include "engine/core/FileManager.h"
#include "engine/sound/SampleBank.h"
#include "engine/sound/SoundManager.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/LogCapture.h"
#include "tests/support/NullGraphics.h"
#include "tests/support/RecordingSoundDriver.h"
#include "tests/support/TempDir.h"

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
    EXPECT_TRUE(pPart->GetProgress().GetContinueFlag(0) && pPart->GetProgress().GetContinueFlag(1));
}

// The part draws through its application's graphics only when that driver is the engine's graphics; parts of
// applications with drivers of either kind, met one after the other, each get their own answer.
TEST(PartGame, DrawsThroughItsApplicationsGraphicsOnlyWhenTheDriverIsTheEngines) {
    TestSupport::CGameTestApp first;
    TestSupport::CGameTestApp second;
    TestSupport::CGameTestApp recorded;
    LoadingTests::Log log;
    LoadingTests::CRecordingDriver driver(log);
    Engine::CGraphicsDriver* const pOwnDriver = recorded.m_pGraphics;
    recorded.m_pGraphics = &driver;
    // Stands after the driver and before the parts because locals are destroyed in reverse: the
    // parts go first, then the application gets its own driver back, and only then does the
    // recording driver end.
    struct SRestore {
        TestSupport::CGameTestApp& app;
        Engine::CGraphicsDriver* pDriver;
        ~SRestore() { app.m_pGraphics = pDriver; }
    } restore{recorded, pOwnDriver};

    const Engine::CRefPtr<CPartGame> pFirst(new CPartGame(&first, 0));
    const Engine::CRefPtr<CPartGame> pSecond(new CPartGame(&second, 0));
    const Engine::CRefPtr<CPartGame> pRecorded(new CPartGame(&recorded, 0));
    const Engine::CRefPtr<CPartGame> pNoApp(new CPartGame(nullptr, 0));
    // The recorded part is asked before and after the others, and all of them again in a second
    // round. An answer remembered for the whole class instead of for one part would turn up as a
    // wrong pointer here.
    for (int nRound = 0; nRound < 2; ++nRound) {
        EXPECT_EQ(pRecorded->GetDrawGraphics(), nullptr);
        EXPECT_EQ(pFirst->GetDrawGraphics(), &first.Graphics());
        EXPECT_EQ(pSecond->GetDrawGraphics(), &second.Graphics());
        EXPECT_EQ(pRecorded->GetDrawGraphics(), nullptr);
        EXPECT_EQ(pNoApp->GetDrawGraphics(), nullptr);
    }
}

TEST(MusicPlaylist, PlaysTheCurrentTrackOfTheCurrentListOnTheMusicChannel) {
    TestSupport::CLogCapture capture;
    TestSupport::CTempDir dir;
    dir.Write("xml/sound.xml", "<sounds><parts><part name=\"menu\"><music id=\"menu_theme\" file=\"menu\"/>"
                               "<music id=\"chapter_1\" file=\"chapter1\"/></part></parts></sounds>");
    dir.Write(CMusicPlaylist::kFileName, "<playlists><chapter1><sequence track1=\"menu_theme\"/>"
                                         "<sequence track1=\"menu_theme\" track2=\"chapter_1\"/></chapter1>"
                                         "<chapter2><sequence track1=\"missing\"/></chapter2></playlists>");
    CFileManager& files = CFileManager::GetInstance();
    files.Reset();
    files.SetLooseFiles(true);
    // Paths such as "xml/sound.xml" are looked up in this folder, which is why the files were
    // written relative to it.
    files.GetFolders().push_back(dir.Path().c_str());
    CSoundManager manager;
    auto pOwnedDriver = std::make_unique<TestSupport::CRecordingSoundDriver>(&manager);
    // The manager takes ownership of the driver below; this plain pointer stays valid for as long
    // as the manager keeps it.
    TestSupport::CRecordingSoundDriver* pDriver = pOwnedDriver.get();
    // Every music holds a second of sound: a track of none would be passed over as one that cannot be played.
    pDriver->m_nNewSampleLength = 1000;
    // 1000 samples at 1000 samples a second give that one second.
    pDriver->m_nNewSampleRate = 1000;
    manager.SetDriver(std::move(pOwnedDriver));
    {
        // The inner block ends the bank and the playlists before the manager they work on, and
        // before the file manager is reset.
        Engine::Sound::CSampleBank bank(&manager);
        bank.SetFilePrefix("ogg/");
        Engine::Sound::CSampleBank::LoadFile("xml/sound.xml", bank, false);
        // No playlist of that name: nothing to play.
        CMusicPlaylist playlist(nullptr, bank.GetPart("menu"), "chapter0");
        Engine::Sound::CSampleBankPart::CreateSamples(*playlist.GetBank()->GetPart(), true);
        playlist.PlayCurrentTrack();
        EXPECT_EQ(playlist.GetBank()->GetCurrentMusic(), nullptr);
        EXPECT_TRUE(capture.Lines().empty());

        // A restored chapter stands at the saved position and plays its track.
        playlist.Load("chapter1");
        // Both positions count from zero: (1, 1) is the second sequence and its second track,
        // chapter_1.
        playlist.RestorePosition(1, 1);
        playlist.PlayCurrentTrack();
        EXPECT_STREQ(playlist.GetCurrentTrack().CStr(), "chapter_1");
        ASSERT_NE(playlist.GetBank()->GetCurrentMusic(), nullptr);
        EXPECT_STREQ(playlist.GetBank()->GetCurrentMusic()->GetFileName().CStr(), "ogg/chapter1");
        // Playing made the buffers of the sample created on demand.
        EXPECT_TRUE(playlist.GetBank()->GetCurrentMusic()->IsRegistered());
        // The driver's sample 0 belongs to chapter_1 although menu_theme comes first in the sound
        // file, so loading the bank made none for the track that was not played.
        EXPECT_EQ(playlist.GetBank()->GetCurrentMusic()->GetSample(), pDriver->GetSample(0));
        const std::vector<std::string> lines = capture.Lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), "Play music : chapter_1"), lines.end());

        // Building a playlist does not compare its ids with the bank; an unknown id is reported
        // only when its track is to be played.
        CMusicPlaylist missing(nullptr, bank.GetPart("menu"), "chapter2");
        EXPECT_EQ(TestSupport::ErrorOf([&] { missing.PlayCurrentTrack(); }), "Can't find Music by id = 'missing'");
    }
    files.Reset();
}

}  // namespace
