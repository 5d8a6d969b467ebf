// The road of the sample's chapters played in the game part: the first chapter by clicks at the places a player (or
// a demo's script) clicks (the key picked up and used on the door, the safe's roll turned once into the
// hidden-object scene), the piano of every chapter won by its tune, and the menu's road buttons with their pictures.

#include "engine/controls/DesktopManager.h"
#include "engine/core/FileManager.h"
#include "engine/sound/SampleBank.h"
#include "engine/sound/SoundManager.h"
#include "game/quest/QuestExitButtonObject.h"
#include "game/dialogs/menu/MenuDialog.h"
#include "game/mainmenu/MainMenuState.h"
#include "game/minigames/MiniGamePiano.h"
#include "game/part/PartGame.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestLogicObjectChapter2Safe.h"
#include "game/quest/QuestObject.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/RecordingSoundDriver.h"
#include "tests/support/TempDir.h"
#include "tools/samplegame/SampleGame.h"
#include "tools/samplegame/tests/SampleMiniGameWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using CRoadPlayApp = SampleTests::CSampleMiniGameApp;

// The chapter's game part, made current, loaded and started by the application as the play command's new game
// starts it, stepped 50 times a second with the pointer where a click puts it.
class CRoadPlayer {
public:
    explicit CRoadPlayer(CRoadPlayApp& app) : m_app(app)
    {
        m_app.SetLast(true);
        m_app.StartGamePart(false);
        m_pPart = Engine::CRefPtr<CPartGame>(dynamic_cast<CPartGame*>(m_app.GetCurrentState().Get()));
        if (!m_pPart)
            throw std::runtime_error("the application made no game part");
        Step(50);
    }
    ~CRoadPlayer()
    {
        m_pPart->GetChapter().ClearLocationsAndObjects();
        m_app.SetCurrentState(Engine::CRefPtr<Engine::CGameState>());
    }
    CPartGame& Part() { return *m_pPart; }
    void Step(int nSteps = 1)
    {
        for (int i = 0; i < nSteps; ++i) {
            m_fNow += 0.02;
            m_pPart->StepUpdate(m_fNow, 0.02);
        }
    }
    // Steps until the condition holds, for at most ten seconds of play.
    bool StepUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 500 && !done(); ++i)
            Step();
        return done();
    }
    // The button down at the point for the steps given, then up.
    void Click(int32_t x, int32_t y, int nHeldSteps = 1)
    {
        m_app.PressLeft(x, y);
        Step();
        for (int i = 1; i < nHeldSteps; ++i) {
            m_app.SetButton(0, true, true);
            Step();
        }
        m_app.SetButton(0, false, true);
        Step();
        m_app.ReleaseButtons();
        Step();
    }
    std::string Location() const
    {
        return m_pPart->GetCurrentLocation() != nullptr ? m_pPart->GetCurrentLocation()->GetName().CStr() : "";
    }
    CQuestObject* Object(const char* pName) const
    {
        for (CQuestObject* pObject : m_pPart->GetChapter().GetQuestObjects())
            if (pObject->GetObjectBlock() != nullptr && pObject->GetObjectBlock()->m_sName.Equals(pName))
                return pObject;
        return nullptr;
    }

private:
    CRoadPlayApp& m_app;
    Engine::CRefPtr<CPartGame> m_pPart;
    double m_fNow = 1.0;
};

TEST(SampleRoadContent, TheFirstChapterIsPlayedByClicksFromTheKeyIntoTheScene)
{
    TestSupport::CTempDir dir;
    SampleTests::WriteSampleMiniGameFilesAndMusic(dir.Path());
    {
        CRoadPlayApp app;
        app.OpenContent(dir.Path());
        CRoadPlayer road(app);
        EXPECT_EQ(road.Location(), "location1");

        // The key lies at (330, 500), 64 x 40; picked up, it flies into the inventory's first cell.
        CQuestObject* pKey = road.Object("key");
        ASSERT_NE(pKey, nullptr);
        road.Click(362, 520);
        EXPECT_TRUE(road.StepUntil([&] {
            const auto& items = road.Part().GetInventory()->GetItems();
            return items.size() == 1 && items[0].m_pObject == pKey;
        }));
        road.Step(100);
        const Engine::Geometry::CPoint cell = road.Part().GetInventory()->GetItemScreenPosition(pKey);

        // Taken from its cell and used on the door at (120, 200), 120 x 240: the safe wakes.
        road.Click(cell.x, cell.y);
        road.Step(10);
        road.Click(180, 320);
        CQuestLocationController* pLocation = road.Part().GetCurrentLocation();
        ASSERT_NE(pLocation, nullptr);
        EXPECT_TRUE(road.StepUntil([&] {
            return Engine::DynamicCast<CQuestLogicObjectChapter2Safe>(pLocation->GetActiveLogicObject().Get()) != nullptr;
        }));

        // The roll, centred at (580, 280), clicked three times turns a tenth each time and shows 7, the note's
        // code: the safe opens and the scene ho1 follows, its three items on the list.
        for (int nTurn = 0; nTurn < 3; ++nTurn) {
            EXPECT_NE(road.Location(), "ho1") << "opened after " << nTurn << " turns";
            road.Click(580, 280, 10);
            road.Step(30);
        }
        EXPECT_TRUE(road.StepUntil([&] { return road.Location() == "ho1"; })) << road.Location();
        for (const char* pItem : {"feather", "cup", "bell"}) {
            CQuestObject* pObject = road.Object(pItem);
            ASSERT_NE(pObject, nullptr) << pItem;
            EXPECT_EQ(pObject->GetLocation(), road.Part().GetCurrentLocation()) << pItem;
        }
    }
    CFileManager::GetInstance().Reset();
}

// The store room's exit button, 48 x 48 at (952, 80): under the pointer it glows, pressed it flashes its pushed
// look with the common part's press sound, and its click takes the player back to location1.
TEST(SampleRoadContent, TheStoreRoomsExitButtonGlowsFlashesAndLeadsBack)
{
    TestSupport::CTempDir dir;
    SampleTests::WriteSampleMiniGameFilesAndMusic(dir.Path());
    {
        CRoadPlayApp app;
        app.OpenContent(dir.Path());
        CRoadPlayer road(app);
        auto* pExit = dynamic_cast<CQuestExitButtonObject*>(road.Object("store_exit"));
        ASSERT_NE(pExit, nullptr);
        CQuestLocationController* pStore = nullptr;
        for (CQuestLocationController* pLocation : road.Part().GetChapter().GetLocations())
            if (pLocation->GetName().Equals("location0"))
                pStore = pLocation;
        ASSERT_NE(pStore, nullptr);
        CPartGame::SLocationChange change;
        change.bInstant = true;
        road.Part().GetLocationHost().ChangeLocation(pStore, change);
        EXPECT_TRUE(road.StepUntil([&] { return road.Location() == "location0"; })) << road.Location();
        road.Step(50);

        app.SetMouse(976, 104);
        road.Step(10);
        EXPECT_GT(pExit->GetHover(), 0.3f);
        ASSERT_FALSE(road.Part().GetPending().WasButtonSoundPlayed()) << "nothing pressed yet";
        app.PressLeft(976, 104);
        road.Step();
        EXPECT_TRUE(road.Part().GetPending().WasButtonSoundPlayed());
        app.SetButton(0, false, true);
        road.Step();
        app.ReleaseButtons();
        road.Step();
        EXPECT_GT(pExit->GetPush(), 0.0f);
        EXPECT_TRUE(road.StepUntil([&] { return road.Location() == "location1"; })) << road.Location();
    }
    CFileManager::GetInstance().Reset();
}

// The workshop's tool cabinet, from its sign at (880, 230), 100 x 56: it opens as a window over the workshop (the
// workshop drawn behind it, its back button the way out), the crank on its shelf at (400, 264) is taken into the
// inventory and the back button at (452, 420) closes the window into the workshop again. The crank used on the
// lift's gate at (880, 320) rides the lift down: the cutscene plays the lift's rumble from the chapter's part as its
// transition sound and leads into location1 by itself once its five seconds are over, not before.
TEST(SampleRoadContent, TheWorkshopsCabinetOpensAsAWindowAndItsLiftRidesThroughACutscene)
{
    TestSupport::CTempDir dir;
    SampleTests::WriteSampleMiniGameFiles(dir.Path());
    SampleGame::WriteMusic(dir.Path());
    CSoundManager& sound = CSoundManager::GetInstance();
    sound.SetDriver(std::make_unique<TestSupport::CRecordingSoundDriver>(&sound));
    {
        CRoadPlayApp app;
        app.OpenContent(dir.Path());
        CRoadPlayer road(app);
        road.Click(920, 468);
        ASSERT_TRUE(road.StepUntil([&] { return road.Location() == "workshop"; })) << road.Location();
        road.Step(100);
        CQuestLocationController* pWorkshop = road.Part().GetCurrentLocation();

        road.Click(930, 258);
        ASSERT_TRUE(road.StepUntil([&] { return road.Location() == "cabinet"; })) << road.Location();
        CQuestLocationController* pCabinet = road.Part().GetCurrentLocation();
        EXPECT_TRUE(pCabinet->IsWindowLocation());
        EXPECT_EQ(pCabinet->GetParentLocation(), pWorkshop);
        EXPECT_EQ(pCabinet->GetBackgroundPlace().Get(), pWorkshop->GetPlace().Get());
        ASSERT_NE(road.Part().GetTransition().GetBackButton(), nullptr);
        EXPECT_EQ(road.Part().GetTransition().GetBackButton(), road.Object("back_cabinet"));
        road.Step(100);

        CQuestObject* pCrank = road.Object("crank");
        ASSERT_NE(pCrank, nullptr);
        road.Click(432, 284);
        EXPECT_TRUE(road.StepUntil([&] {
            const auto& items = road.Part().GetInventory()->GetItems();
            return std::any_of(items.begin(), items.end(), [&](const auto& item) { return item.m_pObject == pCrank; });
        }));
        road.Step(100);
        road.Click(512, 444);
        ASSERT_TRUE(road.StepUntil([&] { return road.Location() == "workshop"; })) << road.Location();
        EXPECT_EQ(road.Part().GetTransition().GetBackButton(), nullptr) << "the workshop is no window";
        road.Step(100);

        const Engine::Geometry::CPoint cell = road.Part().GetInventory()->GetItemScreenPosition(pCrank);
        const uint32_t nWrongUses = road.Part().GetProgress().GetCounts().nIncorrectUses;
        road.Click(cell.x, cell.y);
        road.Step(10);
        road.Click(930, 348);
        ASSERT_TRUE(road.StepUntil([&] { return road.Location() == "lift"; })) << road.Location();
        EXPECT_EQ(road.Part().GetProgress().GetCounts().nIncorrectUses, nWrongUses) << "the crank's use is the lift's";
        EXPECT_TRUE(pCrank->IsHidden()) << "the crank is used up";
        EXPECT_STREQ(road.Part().GetTransition().GetChainSound().CStr(), "lift_rumble");
        EXPECT_EQ(TestSupport::CountEffectPlays(road.Part().GetCommonSampleBank().Get(), "lift_rumble"), 1);
        road.Step(225);
        EXPECT_EQ(road.Location(), "lift") << "four and a half seconds into the ride";
        EXPECT_TRUE(road.StepUntil([&] { return road.Location() == "location1"; })) << road.Location();
        EXPECT_TRUE(road.Part().GetTransition().GetChainSound().IsEmpty()) << "the chain ended";
    }
    sound.SetDriver(nullptr);
    CFileManager::GetInstance().Reset();
}

// Each chapter of the road has its piano on its own place, whose tune the settings give under that place's name:
// the tune 2, 0, 1 wins it.
TEST(SampleRoadContent, EveryRoadChaptersPianoIsWonByItsTune)
{
    TestSupport::CTempDir dir;
    SampleTests::WriteSampleMiniGameFiles(dir.Path());
    {
        SampleTests::CSampleMiniGameApp app;
        Engine::CRefPtr<CPartGame> pPart = SampleTests::OpenSampleChapter(app, dir.Path());
        for (int32_t nChapter : SampleGame::RoadChapters()) {
            const std::string chapter = "place/chapter" + std::to_string(nChapter);
            SCOPED_TRACE(chapter);
            Engine::SMiniGameParams params = SampleTests::SampleMiniGameParams(
                "CMiniGamePiano", (chapter + "/minigame_piano.place").c_str(), nChapter - 1);
            params.menuPlaceFile = (chapter + "/minigame_menu.place").c_str();
            Engine::CRefPtr<CMiniGamePiano> pPiano(new CMiniGamePiano(&app));
            pPiano->SetStartParameters(params);
            pPiano->Load();
            double fNow = 0.0;
            const auto step = [&] {
                fNow += 0.0625;
                pPiano->Update(fNow, 0.0625);
                pPiano->StepUpdate(fNow, 0.0625);
            };
            for (int i = 0; i < 100 && pPiano->IsFadingIn(); ++i)
                step();
            for (int nKey : {2, 0, 1}) {
                app.PressLeft(190 + 90 * nKey + pPiano->GetWindowLeft(), 300 + pPiano->GetWindowTop());
                step();
                app.SetButton(0, false, true);
                step();
                app.ReleaseButtons();
            }
            EXPECT_TRUE(pPiano->IsWon());
            pPiano->CloseDialogs();
        }
    }
    CFileManager::GetInstance().Reset();
}

// The road's dialogs of the menu show their pictures at the places a player clicks: the first profile's OK, the
// menu's column of buttons, the game mode's Play.
TEST(SampleRoadContent, TheMenusRoadButtonsShowTheirPictures)
{
    TestSupport::CTempDir dir;
    SampleTests::WriteUpToTheMenu(dir.Path());
    {
        TestSupport::CGameTestApp app;
        app.OpenContent(dir.Path());
        Engine::CRefPtr<CMainMenuState> pState(new CMainMenuState(&app, false));
        pState->Load();
        auto& desktop = dynamic_cast<Engine::Controls::CDesktopManager&>(*app.GetDesktop());
        double fNow = 1.0;
        for (int i = 0; i < 100; ++i) {
            fNow += 0.05;
            desktop.Tick(fNow, 0.05);
            pState->Update(fNow, 0.05);
        }
        const std::pair<CMainMenuState::EDialog, int32_t> buttons[] = {
            {CMainMenuState::DLG_FIRST_PROFILE, 1700}, {CMainMenuState::DLG_FIRST_PROFILE, 1701},
            {CMainMenuState::DLG_MAIN, 1001},          {CMainMenuState::DLG_MAIN, 1002},
            {CMainMenuState::DLG_MAIN, 1005},          {CMainMenuState::DLG_MAIN, 1007},
            {CMainMenuState::DLG_MAIN, 1003},          {CMainMenuState::DLG_GAME_MODE, 1506},
            {CMainMenuState::DLG_GAME_MODE, 1508},     {CMainMenuState::DLG_GAME_MODE, 1509}};
        for (const auto& [eDialog, nId] : buttons) {
            CMenuDialog* pDialog = pState->GetDialog(eDialog);
            ASSERT_NE(pDialog, nullptr);
            Engine::Controls::CBaseControl* pButton = pDialog->FindChild(nId).Get();
            ASSERT_NE(pButton, nullptr) << nId;
            EXPECT_NE(pButton->GetPlaceSprite(), nullptr) << nId;
        }
    }
    CFileManager::GetInstance().Reset();
}

}  // namespace
