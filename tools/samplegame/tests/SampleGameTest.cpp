#include "engine/app/QuestProfile.h"
#include "engine/controls/DesktopManager.h"
#include "engine/core/FileManager.h"
#include "engine/sound/SampleBank.h"
#include "engine/sound/SoundManager.h"
#include "game/dialogs/menu/MenuDialog.h"
#include "game/mainmenu/MainMenuState.h"
#include "game/mainmenu/MenuDialogHost.h"
#include "game/mainmenu/MenuResources.h"
#include "game/mainmenu/TrophyRoom.h"
#include "game/minigames/MiniGame.h"
#include "game/part/MusicPlaylist.h"
#include "game/part/PartGame.h"
#include "game/dialogs/screens/ScenePlayer.h"
#include "game/quest/QuestMirrorObject.h"
#include "game/quest/QuestObject.h"
#include "game/quest/QuestSkipButtonObject.h"
#include "game/quest/QuestSliderObject.h"
#include "sdk/logic/LogicGraph.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceFileManager.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/SavedProfiles.h"
#include "tests/support/TempDir.h"
#include "tools/content/MenuContent.h"
#include "tools/samplegame/SampleGame.h"
#include "tools/samplegame/tests/SampleContentCache.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// The options of ./run.sh reach the game only through the settings file the tool writes.
TEST(SampleGameCommand, OptionsSetTheSettingsFile) {
    struct SCase {
        std::vector<std::string> options;
        std::vector<std::string> expected;
    };
    const SCase cases[] = {
        {{}, {"debug_mode=\"0\"", "driver=\"OpenGL\"", "fullscreen=\"0\"", "<sound driver=\"DirectSound\"/>",
              "window_width=\"1024\" window_height=\"768\""}},
        {{"--driver", "D3D9", "--nosound"}, {"driver=\"D3D9\"", "<sound driver=\"NoSound\"/>"}},
        {{"--fullscreen", "--data"}, {"debug_mode=\"1\"", "fullscreen=\"1\""}},
        {{"--fullscreen", "--windowed"}, {"fullscreen=\"0\""}},
        {{"--chapter"}, {"move_to_game=\"1\" move_to_game_chapter=\"1\" debug_dont_load_state=\"1\""}},
        // The story's last chapter, the fifth of the order, whose end leads to the credits.
        {{"--chapter", "5", "--data"}, {"move_to_game=\"1\" move_to_game_chapter=\"5\"", "debug_mode=\"1\""}},
        // The first chapter's intro, and the closing intro past the chapter order (chapter value 9).
        {{"--intro"}, {"move_to_intro=\"1\" move_to_game_chapter=\"1\" debug_dont_load_state=\"1\""}},
        {{"--closing-intro"}, {"move_to_intro=\"1\" move_to_game_chapter=\"10\""}},
    };
    for (const SCase& c : cases) {
        TestSupport::CTempDir dir;
        std::vector<std::string> args = {dir.Path(), "--settings-only"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        std::ostringstream err;
        ASSERT_EQ(SampleGame::RunSampleGame(args, err), 0) << err.str();
        const std::string settings = dir.Read("Settings.xml");
        for (const std::string& expected : c.expected)
            EXPECT_NE(settings.find(expected), std::string::npos) << expected << " in " << settings;
        EXPECT_FALSE(dir.Exists("GloamTides.pak")) << "only the settings are rewritten";
    }
}

TEST(SampleGameCommand, AWrongCommandLineWritesNothing) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--data"},
        {"OUT", "--driver", "Vulkan"},
        {"OUT", "--driver"},
        {"OUT", "--loud"},
        {"OUT", "OTHER"},
        // A chapter's place past the order's six is no place but a second folder.
        {"OUT", "--chapter", "7"},
    };
    for (const auto& args : cases) {
        std::ostringstream err;
        EXPECT_EQ(SampleGame::RunSampleGame(args, err), 2);
        EXPECT_NE(err.str().find("usage: samplegame"), std::string::npos);
    }
}

// Every track the chapters' playlists name is music of the bank the game part plays them on.
TEST(SampleGameContent, ThePlaylistsOfEveryChapterOfTheOrderPlayMusicOfTheGameBank) {
    TestSupport::CTempDir dir;
    SampleGame::WriteStartup(dir.Path(), dir.Path());
    SampleGame::WriteMusic(dir.Path());
    CFileManager& files = CFileManager::GetInstance();
    files.Reset();
    files.SetLooseFiles(true);
    files.GetFolders().push_back(dir.Path().c_str());
    {
        CSoundManager manager;
        Engine::Sound::CSampleBank bank(&manager);
        Engine::Sound::CSampleBank::LoadFile("xml/sound.xml", bank, false);
        Engine::Sound::CSampleBankPart* pGame = bank.FindPart("game");
        ASSERT_NE(pGame, nullptr);
        for (const char* pChapter : {"chapter1", "chapter2", "chapter3", "chapter4", "chapter5", "chapter6"}) {
            Engine::CRefPtr<CMusicPlaylist> pPlaylist(new CMusicPlaylist(nullptr, bank.GetPart("game"), pChapter));
            ASSERT_FALSE(pPlaylist->GetItems().empty()) << pChapter;
            for (const CMusicPlaylist::CItem& item : pPlaylist->GetItems()) {
                ASSERT_FALSE(item.m_tracks.empty()) << pChapter;
                for (const Engine::CString& track : item.m_tracks) {
                    const Engine::Sound::CSampleBankMusic* pMusic = pGame->FindMusic(track.CStr());
                    ASSERT_NE(pMusic, nullptr) << pChapter << " " << track.CStr();
                    EXPECT_TRUE(dir.Exists("ogg/" + std::string(pMusic->m_file.CStr()))) << track.CStr();
                    // A track must end for the playlist to go on.
                    EXPECT_FALSE(pMusic->m_bLoop) << track.CStr();
                }
            }
        }
    }
    files.Reset();
}

// The menu's resources load from the sample, and every dialog of its places is built.
TEST(SampleGameContent, TheMainMenusResourcesLoadAndItsDialogsAreBuilt) {
    TestSupport::CTempDir dir;
    SampleTests::WriteStartupAndChapter(dir.Path());
    SampleGame::WriteMenu(dir.Path());
    {
        TestSupport::CGameTestApp app;
        app.OpenContent(dir.Path());
        Engine::CRefPtr<CMainMenuState> pState(new CMainMenuState(&app, false));
        pState->LoadResources();
        Engine::CRefPtr<CMenuDialogHost> pHost(new CMenuDialogHost(pState.Get()));
        pHost->LoadPlace();
        for (const Content::SPlaceLayer& layer : Content::MenuDialogLayers()) {
            SCOPED_TRACE(layer.name);
            Engine::CRefPtr<CMenuDialog> pDialog = pHost->CreateDialog(layer.name.c_str(), nullptr, nullptr, true);
            ASSERT_TRUE(pDialog);
            EXPECT_EQ(pDialog->GetChildCount(), static_cast<int32_t>(layer.objects.size()) - 1);
        }
        PlaceSDK::CPlaceFile* pOptions =
            pState->GetResources()->GetPlaceFiles()->GetPlaceFile("place/options.place").Get();
        for (const char* pLayer : {"OptionsWithCreditsDlg", "OptionsDlg"})
            EXPECT_TRUE(pHost->CreateDialog(pLayer, nullptr, pOptions, true)) << pLayer;
        pHost->Clear();
    }
    CFileManager::GetInstance().Reset();
}

// Every location and hidden-object scene of the first chapter starts its scene "main" when first shown.
TEST(SampleGameContent, EveryLocationOfTheFirstChapterStartsItsMainScene) {
    TestSupport::CTempDir dir;
    SampleTests::WriteStartupAndChapter(dir.Path());
    {
        TestSupport::CGameTestApp app;
        app.OpenContent(dir.Path());
        Engine::CRefPtr<CPartGame> pPart(new CPartGame(&app, 1));
        for (const char* pName : {"location0", "location1", "ho1"}) {
            SCOPED_TRACE(pName);
            Engine::CRefPtr<PlaceSDK::CPlaceFile> pPlace = pPart->GetResources().GetPlaceFiles()->LoadPlaceFile(
                (std::string("place/chapter1/") + pName + ".place").c_str(), false);
            CQuestLocationController location(pPart.Get(), pPlace.Get(), false);
            location.PlayMainScene();
            ASSERT_EQ(location.GetScenePlayer().GetPlaybackCount(), 1);
            EXPECT_STREQ(location.GetScenePlayer().GetPlayback(0)->GetName().CStr(), "main");
        }
    }
    CFileManager::GetInstance().Reset();
}

// The first chapter's widgets are made by the classes their blocks name and read their blocks.
TEST(SampleGameContent, TheFirstChaptersWidgetsAreMadeByTheirClasses) {
    TestSupport::CTempDir dir;
    SampleTests::WriteStartupAndChapter(dir.Path());
    {
        TestSupport::CGameTestApp app;
        app.OpenContent(dir.Path());
        Engine::CRefPtr<CPartGame> pPart(new CPartGame(&app, 0));
        pPart->LoadChapter();
        const auto Find = [&](const char* pName) -> CQuestObject* {
            for (CQuestObject* pObject : pPart->GetChapter().GetQuestObjects())
                if (pObject->GetObjectBlock() != nullptr && pObject->GetObjectBlock()->m_sName.Equals(pName))
                    return pObject;
            return nullptr;
        };
        const auto* pMirror = Engine::DynamicCast<CQuestMirrorObject>(Find("mirror"));
        ASSERT_NE(pMirror, nullptr);
        EXPECT_EQ(pMirror->GetPictureCount(), 3);
        const auto* pSlider = Engine::DynamicCast<CQuestSliderObject>(Find("slider"));
        ASSERT_NE(pSlider, nullptr);
        EXPECT_EQ(pSlider->GetStops().size(), 5u);
        EXPECT_TRUE(pSlider->IsHidden());
        const auto* pSkip = Engine::DynamicCast<CQuestSkipButtonObject>(Find("skip_button"));
        ASSERT_NE(pSkip, nullptr);
        EXPECT_STREQ(pSkip->GetText().CStr(), "Skip");
    }
    CFileManager::GetInstance().Reset();
}

// The hidden-object scene of the first chapter lists its three items by their words, which the inventory draws.
TEST(SampleGameContent, TheHiddenObjectSceneListsItsWords) {
    TestSupport::CTempDir dir;
    SampleTests::WriteStartupAndChapter(dir.Path());
    {
        TestSupport::CGameTestApp app;
        app.OpenContent(dir.Path());
        Engine::CRefPtr<CPartGame> pPart(new CPartGame(&app, 0));
        pPart->LoadChapter();
        LogicSDK::CLogicBlock* pSearch = nullptr;
        LogicSDK::CLogicIterator it(*pPart->GetChapter().GetChapterDocument(), false, false);
        while (it.Next())
            if (it.GetCurrent()->GetMaster()->m_sName.Equals("search"))
                pSearch = it.GetCurrent()->GetMaster();
        ASSERT_NE(pSearch, nullptr);
        CQuestLocationController* pScene = pPart->GetHiddenScenes().StartHiddenObjectScene(pSearch, 0.0, 0.0);
        ASSERT_NE(pScene, nullptr);
        ASSERT_EQ(pScene->GetHONames().size(), 3u);
        EXPECT_STREQ(pScene->GetHONames()[0].CStr(), "HO_FEATHER");
        EXPECT_STREQ(pScene->GetHONames()[1].CStr(), "HO_CUP");
        EXPECT_STREQ(pScene->GetHONames()[2].CStr(), "HO_BELL");
        EXPECT_EQ(pScene->GetListedEntryCount(), 3);
        EXPECT_TRUE(pScene->IsHiddenObjectSceneWithItems());
        EXPECT_EQ(pPart->GetInventory()->GetListEntries().size(), 13u);
        pPart->GetInventory()->DrawClassicHiddenList(pScene);
        pScene->OnHOItemFound(0);
        EXPECT_EQ(pPart->GetInventory()->GetStrokeEmitters().size(), 1u);
        pPart->GetChapter().ClearLocationsAndObjects();
    }
    CFileManager::GetInstance().Reset();
}

// A game of the sample's mini-games as the base loads it; no game of the sample has sounds of its own yet, so the
// shared part stands in for its part.
class CSampleMiniGame : public CMiniGame {
public:
    using CMiniGame::CMiniGame;
    void Render() override {}
};

using CSampleMiniGameApp = TestSupport::CGameTestApp;

// The files every mini-game shares load from the sample: the frame, the shared sounds, the settings, the texts and
// fonts and the common place's dialogs; the game fades in, completes and is fading out as it ends.
TEST(SampleGameContent, AMiniGameRunsOnTheSharedMiniGameFiles) {
    TestSupport::CTempDir dir;
    SampleTests::WriteStartupAndChapter(dir.Path());
    SampleGame::WriteMiniGames(dir.Path());
    {
        CSampleMiniGameApp app;
        app.OpenContent(dir.Path());
        Engine::CRefPtr<CPartGame> pPart(new CPartGame(&app, 0));
        // Made current, the game part loads its chapter.
        app.SetCurrentState(Engine::CRefPtr<Engine::CGameState>(pPart.Get()));
        Engine::CRefPtr<CSampleMiniGame> pGame(new CSampleMiniGame(&app));
        Engine::SMiniGameParams params;
        params.className = "minigame";
        params.placeFile = "place/chapter1/minigame_menu.place";
        params.menuPlaceFile = "place/chapter1/minigame_menu.place";
        pGame->SetStartParameters(params);
        pGame->Load();
        double fNow = 0.0;
        for (int i = 0; i < 20; ++i, fNow += 0.1)
            pGame->StepUpdate(fNow, 0.1);
        EXPECT_EQ(pGame->GetState(), CMiniGame::STATE_PLAYING);
        pGame->OnComplete();
        EXPECT_STREQ(pGame->GetCompleteText().CStr(), "Puzzle complete!");
        for (int i = 0; i < 100 && !pGame->IsDone(); ++i, fNow += 0.1)
            pGame->StepUpdate(fNow, 0.1);
        EXPECT_TRUE(pGame->IsDone());
        EXPECT_EQ(pGame->GetState(), CMiniGame::STATE_FADING);
        pGame->CloseDialogs();
        pGame = nullptr;
        app.SetCurrentState(nullptr);
    }
    CFileManager::GetInstance().Reset();
}

// The sample's areas as far as the menu.
void WriteUpToTheMenu(const std::string& folder) {
    SampleTests::WriteUpToTheMenu(folder);
}

// The whole menu loads from the sample: its fonts, every dialog, its sound part and the first command.
TEST(SampleGameContent, TheMainMenuLoadsWhole) {
    TestSupport::CTempDir dir;
    WriteUpToTheMenu(dir.Path());
    {
        TestSupport::CGameTestApp app;
        app.OpenContent(dir.Path());
        Engine::CRefPtr<CMainMenuState> pState(new CMainMenuState(&app, false));
        pState->Load();
        for (int32_t i = 0; i < CMainMenuState::DLG_COUNT; ++i)
            EXPECT_NE(pState->GetDialog(static_cast<CMainMenuState::EDialog>(i)), nullptr) << "dialog " << i;
        for (int32_t i = 0; i < CMainMenuState::kFontCount; ++i)
            EXPECT_NE(pState->GetFont(static_cast<CMainMenuState::EFont>(i)), nullptr) << "font " << i;
        EXPECT_TRUE(pState->GetMusicChannel());
        EXPECT_EQ(pState->GetPendingCommand(), CMainMenuState::CMD_SHOW_FIRST_PROFILE);
    }
    CFileManager::GetInstance().Reset();
}

// From the sample's menu the trophy room opens with its trophies and balloon, a trophy sells, a new medal pops in
// with its sound, and the extras show the wallpapers and play a track.
TEST(SampleGameContent, TheMenusTrophyRoomAndExtrasOpen) {
    TestSupport::CTempDir dir;
    WriteUpToTheMenu(dir.Path());
    {
        TestSupport::CGameTestApp app;
        app.OpenContent(dir.Path());
        // The player's saved profile: a hundred coins and a medal not shown yet.
        TestSupport::SSavedProfile saved;
        saved.nCoins = 100;
        saved.earnedAchievements = {103};
        CQuestProfile& profile = TestSupport::LoadSavedProfile(app, dir.Path(), saved);
        Engine::CRefPtr<CMainMenuState> pState(new CMainMenuState(&app, false));
        pState->Load();
        auto& desktop = dynamic_cast<Engine::Controls::CDesktopManager&>(*app.GetDesktop());
        double fNow = 1.0;
        const auto run = [&] {
            for (int i = 0; i < 100; ++i) {
                fNow += 0.05;
                desktop.Tick(fNow, 0.05);
                pState->Update(fNow, 0.05);
                pState->Render();
            }
        };
        pState->OnControlClicked(1007);
        run();
        CTrophyRoom& room = *pState->GetTrophyRoom();
        EXPECT_EQ(room.GetTrophyCount(), 3);
        EXPECT_TRUE(pState->GetDialog(CMainMenuState::DLG_TROPHY_ROOM)->IsShown());
        EXPECT_FLOAT_EQ(pState->GetTrophyRoomPlace()->FindObject("achivement_103")->GetObject().GetTransform().scale.x,
                        1.0f);
        // The pointer rests on the first trophy until its balloon shows fully.
        const CTrophy& first = room.GetTrophy(0);
        app.SetMouse(static_cast<int32_t>((first.GetMinX() + first.GetMaxX()) / 2.0f),
                     static_cast<int32_t>((first.GetMinY() + first.GetMaxY()) / 2.0f));
        for (int i = 0; i < 12; ++i) {
            fNow += 0.05;
            desktop.Tick(fNow, 0.05);
            pState->Update(fNow, 0.05);
        }
        ASSERT_EQ(first.GetHover(), 1.0f);
        pState->Render();
        // A click on the first trophy offers it; the menu's step asks the question.
        app.SetButton(0, true, false);
        fNow += 0.05;
        pState->Update(fNow, 0.05);
        app.SetButton(0, false, false);
        ASSERT_EQ(room.GetSelected(), 0);
        run();
        pState->OnControlClicked(2010);
        run();
        EXPECT_EQ(profile.m_nSharedCounter, 100 - room.GetTrophy(0).GetCost());
        EXPECT_TRUE(room.GetTrophy(0).IsOwned());
        pState->OnControlClicked(2006);
        run();

        pState->OnControlClicked(1002);
        run();
        pState->OnControlClicked(1805);
        run();
        EXPECT_TRUE(pState->GetDialog(CMainMenuState::DLG_EXTRAS_VIEW)->IsShown());
        pState->OnControlClicked(1903);
        pState->OnControlClicked(1901);
        run();
        pState->OnControlClicked(1804);
        run();
        EXPECT_TRUE(pState->GetDialog(CMainMenuState::DLG_MUSIC_PLAYER)->IsShown());
        pState->OnControlClicked(3201);
        pState->OnControlClicked(3001);
        run();
    }
    CFileManager::GetInstance().Reset();
}

}  // namespace
