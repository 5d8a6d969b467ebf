// The road's pause, save and resume on the sample, played in one process the way the program plays it: frames of
// input routing, update and step through the application's own state changes. In chapter 1 the key is picked up;
// Escape opens the pause, its exit and the confirmation leave to the main menu with the chapter saved; the
// configuration file written then holds the saved chapter; a new application reading that file resumes through the
// menu's Play in the same location with the same inventory.

#include "engine/app/GameApplication.h"
#include "engine/app/QuestProfile.h"
#include "engine/controls/DesktopManager.h"
#include "engine/core/Archive.h"
#include "engine/core/ConfigFile.h"
#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/core/Logger.h"
#include "engine/core/MemFile.h"
#include "game/dialogs/GuideDlg.h"
#include "game/dialogs/PuzzleButton.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/dialogs/QuestTutorial.h"
#include "game/dialogs/menu/MenuDialog.h"
#include "game/logic/QuestHintList.h"
#include "game/mainmenu/MainMenuState.h"
#include "game/minigames/MiniGamePiano.h"
#include "game/part/HudControlIds.h"
#include "game/part/PartGame.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestHintMarker.h"
#include "game/quest/QuestLogicObjectChapter2Safe.h"
#include "game/quest/QuestObject.h"
#include "sdk/place/PlaceObject.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SavedProfiles.h"
#include "tests/support/SoftwareDeviceApp.h"
#include "tests/support/TempDir.h"
#include "tools/samplegame/SampleGame.h"
#include "tools/samplegame/tests/SampleContentCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <filesystem>
#include <utility>

namespace {

constexpr int32_t kResumeEscapeKey = 1;
constexpr uint32_t kResumeStateMarker = 65540;

// The application playing the sample, on the null driver, or on the software Direct3D 9 device whose frames are read
// pixel by pixel; each loads its configuration file from a folder as the start does, and saves there.
using CResumeApp = TestSupport::CGameTestApp;
using CSeenResumeApp = TestSupport::CSoftwareDeviceApp;

// Frames as the main loop runs them, one step each: the desktop routes the input and its posted messages, the
// application updates (and changes state on a result), the desktop ticks, the application steps.
class CResumeDriver {
public:
    explicit CResumeDriver(TestSupport::CGameTestApp& app) : m_app(app) { m_app.SetLast(true); }

    void Frame(int nFrames = 1)
    {
        auto& desktop = dynamic_cast<Engine::Controls::CDesktopManager&>(*m_app.GetDesktop());
        for (int i = 0; i < nFrames; ++i) {
            m_fNow += kStep;
            try {
                desktop.RouteInput(desktop.GetInputTransform());
                desktop.ProcessPostedMessages();
                m_app.Update(m_fNow, kStep);
                desktop.Tick(m_fNow, kStep);
                m_app.StepUpdate(m_fNow, kStep);
            } catch (const Engine::CException& e) {
                // The program's guard would stop here with this message.
                ADD_FAILURE() << "EXCEPTION FOUND: " << e.GetMessage().CStr();
                throw;
            }
        }
    }
    // Frames until the condition holds, for at most twenty seconds.
    bool FrameUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 1000 && !done(); ++i)
            Frame();
        return done();
    }
    // The left button down at the point for a frame, then up.
    void Click(int32_t x, int32_t y)
    {
        m_app.SetMouse(x, y);
        m_app.SetButton(0, false, false);
        Frame();
        m_app.PressLeft(x, y);
        Frame();
        m_app.SetButton(0, false, true);
        Frame();
        m_app.ReleaseButtons();
        Frame();
    }
    // A click at the centre of the control as it stands on screen.
    void Click(const Engine::Controls::CBaseControl& control)
    {
        const Engine::Geometry::CIntRect rect = control.GetScreenOffset();
        Click((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    }
    void PressEscape()
    {
        m_app.PressKey(kResumeEscapeKey);
        Frame();
        m_app.ReleaseKeys();
        Frame();
    }

private:
    static constexpr double kStep = 0.02;
    TestSupport::CGameTestApp& m_app;
    double m_fNow = 1.0;
};

CPartGame* PartOf(const TestSupport::CGameTestApp& app) { return app.Current<CPartGame>(); }

std::string LocationOf(const TestSupport::CGameTestApp& app)
{
    CPartGame* pPart = PartOf(app);
    return pPart != nullptr && pPart->GetCurrentLocation() != nullptr
               ? pPart->GetCurrentLocation()->GetName().CStr()
               : "";
}

CQuestObject* ObjectOf(const TestSupport::CGameTestApp& app, const char* pName)
{
    if (CPartGame* pPart = PartOf(app))
        for (CQuestObject* pObject : pPart->GetChapter().GetQuestObjects())
            if (pObject->GetObjectBlock() != nullptr && pObject->GetObjectBlock()->m_sName.Equals(pName))
                return pObject;
    return nullptr;
}

bool IsTutorialWaiting(const TestSupport::CGameTestApp& app)
{
    CPartGame* pPart = PartOf(app);
    return pPart != nullptr && pPart->GetTutorial() && pPart->GetTutorial()->IsClickToContinue();
}

bool OnScreen(const Engine::Controls::CBaseControl& control)
{
    const Engine::Geometry::CIntRect rect = control.GetScreenOffset();
    return control.IsShownInChain(true) && rect.left >= 0 && rect.top >= 0 && rect.right <= 1024 &&
           rect.bottom <= 768 && rect.right > rect.left && rect.bottom > rect.top;
}

// The saved chapter of the profile: the marker, then whether a state follows.
void ExpectSavedChapter(CQuestProfile& profile)
{
    CMemFile& stream = profile.m_storySave;
    ASSERT_GT(stream.GetSize(), 5u);
    stream.Seek(0, CStream::SeekBegin);
    CArchive archive(&stream, false);
    EXPECT_EQ(archive.ReadUInt32(), kResumeStateMarker);
    EXPECT_TRUE(archive.ReadBool());
    stream.Seek(0, CStream::SeekBegin);
}

// The files of the sample's road: start-up, chapters, screens, menu, mini-games and music.
void WriteResumeSample(const std::string& folder)
{
    SampleTests::WriteCached("resume", folder, [](const std::string& f) {
        SampleGame::WriteStartup(f, f);
        SampleGame::WriteChapter(f);
        SampleGame::WriteScreens(f);
        SampleGame::WriteMenu(f);
        SampleGame::WriteMiniGames(f);
        SampleGame::WriteMusic(f);
    });
}

// A new player who chose the mode, loaded from the saved profiles of the folder's configuration file as the game's
// start loads them.
void LoadNewPlayer(TestSupport::CGameTestApp& app, const std::string& folder)
{
    TestSupport::SSavedProfile player;
    player.name = "player";
    player.bGameModeChosen = true;
    TestSupport::LoadSavedProfile(app, folder, player);
}

// A new player's first chapter, in location1 with the tutorial's two balloons each gone with a click.
void StartNewPlayersChapter(TestSupport::CGameTestApp& app, CResumeDriver& road, const std::string& folder)
{
    LoadNewPlayer(app, folder);
    app.StartGamePart(false);
    road.Frame(50);
    ASSERT_EQ(LocationOf(app), "location1");
    for (int i = 0; i < 6 && IsTutorialWaiting(app); ++i) {
        road.Click(700, 150);
        road.Frame(50);
    }
    ASSERT_FALSE(IsTutorialWaiting(app));
}

// The key at (330, 500), 64 x 40, picked up: it is the inventory's one item.
bool PickUpKey(const TestSupport::CGameTestApp& app, CResumeDriver& road)
{
    CQuestObject* pKey = ObjectOf(app, "key");
    if (pKey == nullptr)
        return false;
    road.Click(362, 520);
    const bool bTaken = road.FrameUntil([&] {
        const auto& items = PartOf(app)->GetInventory()->GetItems();
        return items.size() == 1 && items[0].m_pObject == pKey;
    });
    road.Frame(100);
    return bTaken;
}

// The safe's roll, centred at (580, 280), held three times for a tenth of a turn each: it shows 7, the code.
void TurnSafeToItsCode(TestSupport::CGameTestApp& app, CResumeDriver& road)
{
    for (int nTurn = 0; nTurn < 3; ++nTurn) {
        app.SetMouse(580, 280);
        app.PressLeft(580, 280);
        road.Frame();
        for (int i = 0; i < 9; ++i) {
            app.SetButton(0, true, true);
            road.Frame();
        }
        app.SetButton(0, false, true);
        road.Frame();
        app.ReleaseButtons();
        road.Frame(30);
    }
}

// The key taken from its cell and used on the door at (120, 200), 120 x 240: the safe wakes.
bool OpenDoorWithKey(const TestSupport::CGameTestApp& app, CResumeDriver& road)
{
    CQuestObject* pKey = ObjectOf(app, "key");
    if (pKey == nullptr)
        return false;
    const Engine::Geometry::CPoint cell = PartOf(app)->GetInventory()->GetItemScreenPosition(pKey);
    road.Click(cell.x, cell.y);
    road.Frame(10);
    road.Click(180, 320);
    CQuestLocationController* pLocation = PartOf(app)->GetCurrentLocation();
    return pLocation != nullptr && road.FrameUntil([&] {
        return Engine::DynamicCast<CQuestLogicObjectChapter2Safe>(pLocation->GetActiveLogicObject().Get()) != nullptr;
    });
}

// The key picked up and used on the door, and the safe's roll turned to its code: the scene ho1 is entered and settles.
void EnterTheScene(TestSupport::CGameTestApp& app, CResumeDriver& road)
{
    ASSERT_TRUE(PickUpKey(app, road));
    ASSERT_TRUE(OpenDoorWithKey(app, road));
    TurnSafeToItsCode(app, road);
    ASSERT_TRUE(road.FrameUntil([&] { return LocationOf(app) == "ho1"; })) << LocationOf(app);
    road.Frame(100);
}

// The coin on the floor at (600, 480), 40 x 40, clicked: it takes off towards the coin counter.
bool ClickCoin(const TestSupport::CGameTestApp& app, CResumeDriver& road)
{
    CQuestObject* pCoin = ObjectOf(app, "coin");
    if (pCoin == nullptr)
        return false;
    road.Click(620, 500);
    return pCoin->IsFlying();
}

// The first coin's tip balloon, when it stands, closed with its button.
void CloseCoinsTip(const TestSupport::CGameTestApp& app, CResumeDriver& road)
{
    CPartGame& part = *PartOf(app);
    road.FrameUntil(
        [&] { return part.GetDialogs().GetHintBalloon() && part.GetDialogs().GetHintBalloon()->IsFullyShown(); });
    if (!part.GetDialogs().GetHintBalloon())
        return;
    // It blocks the game until its button is pressed: the button stands on the screen.
    EXPECT_TRUE(OnScreen(*part.GetDialogs().GetHintBalloon()))
        << part.GetDialogs().GetHintBalloon()->GetScreenOffset().left << ", "
        << part.GetDialogs().GetHintBalloon()->GetScreenOffset().top;
    for (const Engine::CRefPtr<Engine::Controls::CBaseControl>& pChild : part.GetDialogs().GetHintBalloon()->m_Children)
        if (Engine::DynamicCast<CPuzzleButton>(pChild.Get()) != nullptr) {
            road.Click(*pChild);
            break;
        }
    road.FrameUntil([&] { return !part.GetDialogs().GetHintBalloon(); });
}

// The saved chapter read from the configuration file by a new application and resumed through the menu's Play.
void ResumeFromTheMenu(TestSupport::CGameTestApp& app, CResumeDriver& road, const std::string& config)
{
    app.LoadConfigFrom(std::filesystem::path(config).parent_path().string());
    ASSERT_NE(app.GetProfileObject(), nullptr);
    ExpectSavedChapter(*app.GetProfileObject());
    app.ShowMainMenu(false);
    CMainMenuState* pMenu = app.Current<CMainMenuState>();
    ASSERT_NE(pMenu, nullptr);
    CMenuDialog* pMain = pMenu->GetDialog(CMainMenuState::DLG_MAIN);
    ASSERT_NE(pMain, nullptr);
    road.Frame(150);
    Engine::Controls::CBaseControl* pPlay = pMain->FindChild(1001).Get();
    ASSERT_NE(pPlay, nullptr);
    road.Click(*pPlay);
    ASSERT_TRUE(road.FrameUntil([&] { return PartOf(app) != nullptr; }));
    road.Frame(50);
}

// The words of the scene's list a player sees: each visible entry's text id, with "struck" once its stroke has ended.
std::vector<std::string> ShownWords(const CQuestLocationController& scene)
{
    std::vector<std::string> words;
    size_t nListed = 0;
    for (const std::vector<CQuestObject*>& group : scene.GetHOGroups()) {
        if (std::none_of(group.begin(), group.end(), [](const CQuestObject* pObject) { return pObject->IsActive(); }))
            continue;
        const size_t i = nListed++;
        if (i < scene.GetHOVisible().size() && scene.GetHOVisible()[i])
            words.push_back(std::string(group.front()->GetName().CStr()) +
                            (i < scene.GetHOStates().size() && scene.GetHOStates()[i] >= 2.0f ? " struck" : ""));
    }
    return words;
}

// The pixels of the word list's first three entries, each a box of one column and one line from its place, in a frame
// drawn now.
std::vector<uint32_t> ListPixels(CSeenResumeApp& app)
{
    app.DrawSeenFrame();
    const CPartGame& part = *PartOf(app);
    const CInventoryPanel& inventory = *part.GetInventory();
    std::vector<uint32_t> pixels;
    for (size_t k = 0; k < 3 && k < inventory.GetListEntries().size(); ++k) {
        const Engine::Geometry::CPoint entry = inventory.GetListEntries()[k];
        const Engine::Geometry::CVector2 corner = part.GetSpaces().GetHud().TransformPoint(
            {static_cast<float>(entry.x), static_cast<float>(entry.y)});
        for (int32_t y = 0; y < inventory.GetClassicListLineHeight(); ++y)
            for (int32_t x = 0; x < inventory.GetClassicListColumnWidth(); ++x)
                pixels.push_back(app.PresentedPixel(std::clamp(static_cast<int32_t>(corner.x) + x, 0, 1023),
                                                    std::clamp(static_cast<int32_t>(corner.y) + y, 0, 767)) &
                                 0xFFFFFFu);
    }
    return pixels;
}

// How many of the pixels differ by more than 24 in some channel.
int32_t DifferingPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    int32_t nDiffer = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        for (int32_t nShift = 0; nShift < 24; nShift += 8)
            if (std::abs(static_cast<int32_t>((a[i] >> nShift) & 0xFF) - static_cast<int32_t>((b[i] >> nShift) & 0xFF)) >
                24) {
                ++nDiffer;
                break;
            }
    return nDiffer + static_cast<int32_t>(std::max(a.size(), b.size()) - std::min(a.size(), b.size()));
}

class SampleRoadResume : public ::testing::Test {
protected:
    void SetUp() override { WriteResumeSample(m_dir.Path()); }
    void TearDown() override { CFileManager::GetInstance().Reset(); }

    TestSupport::CTempDir m_dir;
};

TEST_F(SampleRoadResume, TheChapterSavedFromThePauseResumesFromTheMenuWhereItWasLeft)
{
    const std::string config = m_dir.File("GloamTides.cfg");
    {
        CResumeApp app;
        app.OpenContent(m_dir.Path());
        CResumeDriver road(app);
        StartNewPlayersChapter(app, road, m_dir.Path());
        if (HasFatalFailure())
            return;

        ASSERT_TRUE(PickUpKey(app, road));

        // The pause button stands on screen by the inventory, and a press on it opens the pause; so does Escape.
        CPartGame& part = *PartOf(app);
        Engine::Controls::CBaseControl* pPauseButton =
            part.GetHud().GetMenuButtonDialog()->FindChild(HudIds::kPauseButton).Get();
        ASSERT_NE(pPauseButton, nullptr);
        EXPECT_TRUE(OnScreen(*pPauseButton)) << pPauseButton->GetScreenOffset().left << ", "
                                             << pPauseButton->GetScreenOffset().top;
        road.Click(*pPauseButton);
        ASSERT_TRUE(road.FrameUntil(
            [&] { return part.GetDialogs().GetPause() && part.GetDialogs().GetPause()->IsFullyShown(); }));
        road.Click(*part.GetDialogs().GetPause()->FindChild(1001));
        ASSERT_TRUE(road.FrameUntil([&] { return !part.GetDialogs().GetPause(); }));
        road.PressEscape();
        ASSERT_TRUE(road.FrameUntil(
            [&] { return part.GetDialogs().GetPause() && part.GetDialogs().GetPause()->IsFullyShown(); }));

        // Its exit, then the confirmation's yes: the game part leaves and the menu follows with the chapter saved.
        Engine::Controls::CBaseControl* pExit = part.GetDialogs().GetPause()->FindChild(1004).Get();
        ASSERT_NE(pExit, nullptr);
        EXPECT_TRUE(OnScreen(*pExit));
        road.Click(*pExit);
        ASSERT_TRUE(road.FrameUntil(
            [&] { return part.GetDialogs().GetExitConfirm() && part.GetDialogs().GetExitConfirm()->IsFullyShown(); }));
        Engine::Controls::CBaseControl* pYes = part.GetDialogs().GetExitConfirm()->FindChild(1001).Get();
        ASSERT_NE(pYes, nullptr);
        EXPECT_TRUE(OnScreen(*pYes));
        road.Click(*pYes);
        ASSERT_TRUE(road.FrameUntil([&] { return app.Current<CMainMenuState>() != nullptr; }));
        ExpectSavedChapter(*app.GetProfileObject());
        app.SaveConfig();
    }
    CFileManager::GetInstance().Reset();

    // The file written holds the chapter; a new start reads it and the menu's Play resumes the chapter.
    {
        CResumeApp app;
        app.OpenContent(m_dir.Path());
        app.LoadConfigFrom(m_dir.Path());
        ASSERT_NE(app.GetProfileObject(), nullptr);
        ExpectSavedChapter(*app.GetProfileObject());
        CResumeDriver road(app);
        app.ShowMainMenu(false);
        CMainMenuState* pMenu = app.Current<CMainMenuState>();
        ASSERT_NE(pMenu, nullptr);
        CMenuDialog* pMain = pMenu->GetDialog(CMainMenuState::DLG_MAIN);
        ASSERT_NE(pMain, nullptr);
        // The fade from black ends, and with it the block on the menu's buttons.
        road.Frame(150);
        ASSERT_TRUE(pMain->IsShownInChain(true));
        Engine::Controls::CBaseControl* pPlay = pMain->FindChild(1001).Get();
        ASSERT_NE(pPlay, nullptr);
        EXPECT_TRUE(OnScreen(*pPlay));
        // Its caption is written in the menu dialog's font.
        EXPECT_NE(pPlay->GetFont(), nullptr);
        road.Click(*pPlay);
        ASSERT_TRUE(road.FrameUntil([&] { return PartOf(app) != nullptr; }));
        road.Frame(50);
        EXPECT_EQ(LocationOf(app), "location1");
        CQuestObject* pKey = ObjectOf(app, "key");
        ASSERT_NE(pKey, nullptr);
        const auto& items = PartOf(app)->GetInventory()->GetItems();
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].m_pObject, pKey);
        // Taken, it no longer lies in the location.
        ASSERT_NE(pKey->GetPlaceObject(), nullptr);
        EXPECT_TRUE(pKey->GetPlaceObject()->GetObject().HasFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN));

        // The resumed chapter plays on.
        EXPECT_TRUE(OpenDoorWithKey(app, road));
    }
}

// The window closed while the picked-up key still flies to the inventory: the chapter saved on the way out lands
// the flight first, so the pickup's second output (the lamp by the door lights) is in the configuration file
// written, and the chapter resumed from that file has the lamp lit and the key in its cell.
TEST_F(SampleRoadResume, AChapterClosedDuringThePickupsFlightResumesWithWhatTheLandingStarted)
{
    const std::string config = m_dir.File("GloamTides.cfg");
    {
        TestSupport::CLogCapture log;
        CResumeApp app;
        app.OpenContent(m_dir.Path());
        CResumeDriver road(app);
        StartNewPlayersChapter(app, road, m_dir.Path());
        if (HasFatalFailure())
            return;
        CQuestObject* pKey = ObjectOf(app, "key");
        CQuestObject* pLamp = ObjectOf(app, "lamp");
        ASSERT_NE(pKey, nullptr);
        ASSERT_NE(pLamp, nullptr);
        ASSERT_FALSE(pLamp->IsActive());
        road.Click(362, 520);
        ASSERT_TRUE(pKey->IsFlying()) << "the key is on its way";
        ASSERT_FALSE(pLamp->IsActive()) << "the lamp waits for the landing";
        // The window closes: the application stops, saving the chapter, and writes its configuration file.
        app.Close();
        for (const std::string& line : log.Lines())
            EXPECT_EQ(line.find("not settled"), std::string::npos) << line;
    }
    CFileManager::GetInstance().Reset();
    {
        CResumeApp app;
        app.OpenContent(m_dir.Path());
        CResumeDriver road(app);
        ResumeFromTheMenu(app, road, config);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(LocationOf(app), "location1");
        CQuestObject* pLamp = ObjectOf(app, "lamp");
        ASSERT_NE(pLamp, nullptr);
        EXPECT_TRUE(pLamp->IsActive()) << "the landing lit the lamp before the save";
        EXPECT_FALSE(pLamp->IsHidden());
        const auto& items = PartOf(app)->GetInventory()->GetItems();
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].m_pObject, ObjectOf(app, "key"));
    }
}

// A coin clicked flies to the coin counter; landed, it counts in the player's coins and its action block's
// connectors have fired. The coin board slides down while the pointer rests on it and back up when it leaves.
TEST_F(SampleRoadResume, AClickedCoinFliesToTheCounterAndCountsInThePlayersCoins)
{
    CResumeApp app;
    app.OpenContent(m_dir.Path());
    CResumeDriver road(app);
    StartNewPlayersChapter(app, road, m_dir.Path());
    if (HasFatalFailure())
        return;
    CPartGame& part = *PartOf(app);
    CQuestObject* pCoin = ObjectOf(app, "coin");
    ASSERT_NE(pCoin, nullptr);
    ASSERT_EQ(part.GetCoinCount(), 0);
    ASSERT_TRUE(ClickCoin(app, road)) << "the coin takes off";
    const Engine::Geometry::CIntRect& counter = part.GetInventory()->GetCoinRect();
    EXPECT_NEAR(pCoin->GetFlightTarget().x, static_cast<float>((counter.left + counter.right) / 2 - 20), 1.0f);
    const std::vector<CQuestObject*>& flying = part.GetInventory()->GetPartsInFlight();
    EXPECT_NE(std::find(flying.begin(), flying.end(), pCoin), flying.end()) << "the panel draws it on its way";
    ASSERT_TRUE(road.FrameUntil([&] { return !pCoin->IsFlying(); }));
    road.Frame();
    EXPECT_EQ(part.GetCoinCount(), 1);
    EXPECT_EQ(part.GetProgress().GetCounts().nCrystalsFound, 1);
    EXPECT_FALSE(part.GetPending().HasPickupWaiters());
    EXPECT_TRUE(pCoin->GetPlaceObject()->GetObject().HasFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN));
    CloseCoinsTip(app, road);

    CQuestLocationController& location = *part.GetCurrentLocation();
    app.SetMouse(512, 4);
    road.Frame(40);
    EXPECT_GT(location.GetCoinPanelExpansion(), 0.5f) << "the board slides down under the pointer";
    app.SetMouse(512, 400);
    road.Frame(40);
    EXPECT_EQ(location.GetCoinPanelExpansion(), 0.0f);
}

// A new player's chapter opens with the tutorial's welcome, a step that names no object and waits for a click: its
// balloon stands on screen with its text until the click, then the next step's takes its place.
TEST_F(SampleRoadResume, TheTutorialsWelcomeBalloonStandsOnScreenUntilItIsClickedAway)
{
    CResumeApp app;
    app.OpenContent(m_dir.Path());
    CResumeDriver road(app);
    LoadNewPlayer(app, m_dir.Path());
    app.StartGamePart(false);
    CPartGame& part = *PartOf(app);
    ASSERT_TRUE(road.FrameUntil([&] { return IsTutorialWaiting(app) && part.GetTutorial()->GetStepValue() >= 1.0f; }));
    ASSERT_TRUE(part.GetDialogs().GetTutorialBalloon());
    EXPECT_TRUE(OnScreen(*part.GetDialogs().GetTutorialBalloon()))
        << part.GetDialogs().GetTutorialBalloon()->GetScreenOffset().left << ", "
        << part.GetDialogs().GetTutorialBalloon()->GetScreenOffset().top;
    EXPECT_EQ(part.GetDialogs().GetTutorialBalloonText(), app.GetLocaleManager().FindString("TUTORIAL_WELCOME"));

    road.Click(700, 150);
    ASSERT_TRUE(road.FrameUntil([&] {
        return part.GetDialogs().GetTutorialBalloon() &&
               part.GetDialogs().GetTutorialBalloonText() == app.GetLocaleManager().FindString("TUTORIAL_GUIDE");
    }));
    EXPECT_TRUE(OnScreen(*part.GetDialogs().GetTutorialBalloon()));
}

// A player who stopped in the first chapter with a chapter of the order done but the tutorial never finished (the
// profile the chapter start of the sample makes, "test", with its coins), started in that chapter as the sample's
// "--chapter" settings start it: the chapter's first second of black is kept for such a profile under achievements,
// yet the tutorial's welcome shows once the black is gone, and after its balloons' clicks the room answers a click on
// the key.
TEST_F(SampleRoadResume, AChapterStartedForAPlayerWithAChapterDoneShowsTheTutorialAndAnswersClicks)
{
    CResumeApp app;
    app.OpenContent(m_dir.Path());
    SampleGame::SSettings start;
    start.chapter = true;
    const TestSupport::CTempDir settings;
    settings.Write("Settings.xml", SampleGame::SettingsXml(start));
    app.ReadSettings(settings.Path());
    ASSERT_TRUE(app.AreAchievementsEnabled());
    TestSupport::SSavedProfile stopped;
    stopped.name = "test";
    stopped.nCoins = 5;
    stopped.chapters[0] = 1;
    stopped.pendingIds = {7};
    TestSupport::LoadSavedProfile(app, m_dir.Path(), stopped);
    CResumeDriver road(app);
    app.ShowFirstState();
    ASSERT_NE(PartOf(app), nullptr);
    CPartGame& part = *PartOf(app);
    ASSERT_TRUE(road.FrameUntil([&] { return IsTutorialWaiting(app) && part.GetTutorial()->GetStepValue() >= 1.0f; }));
    EXPECT_EQ(part.GetDialogs().GetTutorialBalloonText(), app.GetLocaleManager().FindString("TUTORIAL_WELCOME"));
    for (int i = 0; i < 6 && IsTutorialWaiting(app); ++i) {
        road.Click(700, 150);
        road.Frame(50);
    }
    EXPECT_TRUE(PickUpKey(app, road));
}

// The rest of the road in the same frames: the key on the door, the safe's roll turned to 9, the scene's three
// words found, the piano's tune 2, 0, 1; the chapter ends and the game part of the next chapter in the order
// (chapter id 3) follows, with the profile on to its second chapter.
TEST_F(SampleRoadResume, TheChapterIsPlayedToItsEndAndTheNextChapterFollows)
{
    {
        CResumeApp app;
        app.OpenContent(m_dir.Path());
        CResumeDriver road(app);
        StartNewPlayersChapter(app, road, m_dir.Path());
        if (HasFatalFailure())
            return;
        EnterTheScene(app, road);
        if (HasFatalFailure())
            return;

        for (const auto& [x, y] : {std::pair{220, 270}, std::pair{552, 418}, std::pair{828, 268}}) {
            road.Click(x, y);
            road.Frame(100);
        }
        ASSERT_TRUE(road.FrameUntil([&] { return app.GetCurrentMiniGame() != nullptr; })) << LocationOf(app);
        auto* pPiano = dynamic_cast<CMiniGamePiano*>(app.GetCurrentMiniGame().Get());
        ASSERT_NE(pPiano, nullptr);
        road.FrameUntil([&] { return !pPiano->IsFadingIn(); });
        for (int nKey : {2, 0, 1})
            road.Click(190 + 90 * nKey + pPiano->GetWindowLeft(), 300 + pPiano->GetWindowTop());
        // The block lets its game be won.
        EXPECT_TRUE(pPiano->IsWon());
        ASSERT_TRUE(road.FrameUntil([&] { return app.GetCurrentMiniGame() == nullptr; }));

        ASSERT_TRUE(road.FrameUntil([&] { return PartOf(app) != nullptr && PartOf(app)->GetChapterId() == 3; }));
        EXPECT_EQ(app.GetProfileObject()->m_nStoryChapterSlot, 1);
        EXPECT_EQ(LocationOf(app), "location1");
    }
}

// The HUD's hint button, drawn with its picture, takes the player's press once the hint has charged: a hint is given and the charge starts
// over.
TEST_F(SampleRoadResume, TheHudsHintButtonGivesAHintOnceCharged)
{
    {
        CResumeApp app;
        app.OpenContent(m_dir.Path());
        CResumeDriver road(app);
        StartNewPlayersChapter(app, road, m_dir.Path());
        if (HasFatalFailure())
            return;
        CPartGame& part = *PartOf(app);
        Engine::Controls::CBaseControl* pHint = part.GetHud().GetHudDialog()->FindChild(HudIds::kHintButton).Get();
        ASSERT_NE(pHint, nullptr);
        for (int i = 0; i < 4000 && part.GetHints().GetCharge() < 1.0f; ++i)
            road.Frame();
        ASSERT_GE(part.GetHints().GetCharge(), 1.0f);
        EXPECT_TRUE(OnScreen(*pHint));
        // A player sees the button: it has its picture.
        EXPECT_NE(pHint->GetPlaceSprite(), nullptr);
        road.Click(*pHint);
        EXPECT_EQ(part.GetHints().GetLocationPresses(), 1);
        EXPECT_LT(part.GetHints().GetCharge(), 0.5f);
    }
}

// On a desktop the HUD's guide button is drawn with the look of the HUD's buttons (the pause's Menu shows it too),
// and a click on its drawn pixels opens the strategy guide.
TEST_F(SampleRoadResume, TheHudsGuideButtonIsDrawnAndAClickOnItOpensTheGuide)
{
    CSeenResumeApp app;
    app.OpenContent(m_dir.Path());
    CResumeDriver road(app);
    StartNewPlayersChapter(app, road, m_dir.Path());
    if (HasFatalFailure())
        return;
    CPartGame& part = *PartOf(app);
    Engine::Controls::CBaseControl* pGuide = part.GetHud().GetHudDialog()->FindChild(HudIds::kGuideButton).Get();
    ASSERT_NE(pGuide, nullptr);
    ASSERT_TRUE(OnScreen(*pGuide));
    app.SetMouse(512, 700);
    road.Frame(10);
    app.DrawSeenFrame();
    const Engine::Geometry::CIntRect menu =
        part.GetHud().GetMenuButtonDialog()->FindChild(1001)->GetScreenOffset();
    const uint32_t nLook = app.PresentedPixel(menu.left + 3, menu.top + 3) & 0xFFFFFFu;
    const Engine::Geometry::CIntRect guide = pGuide->GetScreenOffset();
    int32_t nDrawn = 0;
    int32_t x = -1;
    int32_t y = -1;
    for (int32_t py = guide.top; py < guide.bottom; ++py)
        for (int32_t px = guide.left; px < guide.right; ++px)
            if ((app.PresentedPixel(px, py) & 0xFFFFFFu) == nLook) {
                ++nDrawn;
                x = px;
                y = py;
            }
    EXPECT_GT(nDrawn, (guide.right - guide.left) * (guide.bottom - guide.top) / 2);
    ASSERT_GE(x, 0) << "nothing of the button's look is drawn";
    road.Click(x, y);
    EXPECT_TRUE(road.FrameUntil([&] { return part.GetDialogs().GetGuide() && part.GetDialogs().GetGuide()->IsFullyShown(); }));
}

// The hint button names what to do at each stage of the road: the key on the floor; once taken, the key used on
// the door (the tail passes the key's cell and ends on the door); with the door open, the safe's roll; in the
// scene, each item still to find, until all three are found.
TEST_F(SampleRoadResume, TheHintButtonNamesWhatToDoAtEachStageOfTheRoad)
{
    TestSupport::CLogCapture log;
    Engine::CLogger::GetInstance().SetSurveyLogging(true);
    CResumeApp app;
    app.OpenContent(m_dir.Path());
    CResumeDriver road(app);
    StartNewPlayersChapter(app, road, m_dir.Path());
    if (HasFatalFailure())
        return;
    CPartGame& part = *PartOf(app);
    Engine::Controls::CBaseControl* pHint = part.GetHud().GetHudDialog()->FindChild(HudIds::kHintButton).Get();
    ASSERT_NE(pHint, nullptr);
    // The button charged and pressed; the hint it shows last in the location (its object and value).
    const auto press = [&]() -> std::pair<const CQuestObject*, intptr_t> {
        for (int i = 0; i < 4000 && part.GetHints().GetCharge() < 1.0f; ++i)
            road.Frame();
        EXPECT_GE(part.GetHints().GetCharge(), 1.0f);
        road.Click(*pHint);
        const auto& shown = part.GetCurrentLocation()->GetShownHints();
        return shown.empty() ? std::pair<const CQuestObject*, intptr_t>{nullptr, 0} : shown.back();
    };
    const auto lastMarker = [&]() -> const CQuestHintMarker* {
        const auto& markers = part.GetCurrentLocation()->GetHintMarkers();
        return markers.empty() ? nullptr : markers.back().Get();
    };
    CQuestObject* pKey = ObjectOf(app, "key");
    CQuestObject* pDoor = ObjectOf(app, "door");
    ASSERT_NE(pKey, nullptr);
    ASSERT_NE(pDoor, nullptr);
    // The coin, a thing to take as well, is taken first, so that the key is the one thing the hint can name.
    ASSERT_TRUE(ClickCoin(app, road));
    ASSERT_TRUE(road.FrameUntil([&] { return !ObjectOf(app, "coin")->IsFlying(); }));
    CloseCoinsTip(app, road);

    // The key lies on the floor.
    EXPECT_EQ(press(), (std::pair<const CQuestObject*, intptr_t>{pKey, 0}));
    ASSERT_NE(lastMarker(), nullptr);
    EXPECT_EQ(lastMarker()->GetTarget(), pKey);

    // Taken, the key is no longer pointed at on the floor: its use on the door is.
    ASSERT_TRUE(PickUpKey(app, road));
    EXPECT_EQ(press(), (std::pair<const CQuestObject*, intptr_t>{pKey, 0}));
    ASSERT_NE(lastMarker(), nullptr);
    EXPECT_EQ(lastMarker()->GetTarget(), pDoor);
    EXPECT_EQ(lastMarker()->GetSource(), pKey);

    // The door open, the safe wakes: its hint points at its roll, and the press is the third.
    ASSERT_TRUE(OpenDoorWithKey(app, road));
    EXPECT_TRUE(pDoor->IsHidden()) << "the door opens";
    press();
    ASSERT_FALSE(part.GetHintList().GetEntries().empty());
    EXPECT_EQ(part.GetHintList().GetEntries().front().GetKind(), CQuestHintEntry::kKindTarget);
    const std::vector<std::string> lines = log.Lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("_HINT_PRESSED_IN_GAME_3_LOCATION_<location1>_LOGIC_OBJECT_CONTROLLER_<safe>") !=
               std::string::npos;
    })) << "the safe is named";

    // The roll turned to 7 opens the safe into the scene; each press there points at an item still to find.
    TurnSafeToItsCode(app, road);
    ASSERT_TRUE(road.FrameUntil([&] { return LocationOf(app) == "ho1"; })) << LocationOf(app);
    road.Frame(100);
    std::vector<std::string> hinted;
    for (int nItem = 0; nItem < 3; ++nItem) {
        const CQuestObject* pItem = press().first;
        ASSERT_NE(pItem, nullptr);
        const std::string name = pItem->GetObjectBlock()->m_sName.CStr();
        EXPECT_TRUE(pItem->IsClassicHiddenObject()) << name;
        EXPECT_EQ(std::count(hinted.begin(), hinted.end(), name), 0) << name << " was found already";
        hinted.push_back(name);
        const Engine::Geometry::CVector2 at =
            part.GetSpaces().GetView().TransformPoint({(pItem->GetBounds().left + pItem->GetBounds().right) / 2.0f,
                                                       (pItem->GetBounds().top + pItem->GetBounds().bottom) / 2.0f});
        road.Click(static_cast<int32_t>(at.x), static_cast<int32_t>(at.y));
        road.Frame(100);
    }
    std::sort(hinted.begin(), hinted.end());
    EXPECT_EQ(hinted, (std::vector<std::string>{"bell", "cup", "feather"}));
    Engine::CLogger::GetInstance().SetSurveyLogging(false);
}

// The window closed in the scene with two of its three items found: the chapter resumed through Play from the
// configuration file written shows the scene's word list as it was, the two words struck through and the third to
// find, drawn as it was drawn before the close.
TEST_F(SampleRoadResume, AChapterClosedInTheSceneResumesWithItsWordListAsItWas)
{
    const std::string config = m_dir.File("GloamTides.cfg");
    std::vector<std::string> wordsBefore;
    std::vector<uint32_t> pixelsBefore;
    {
        CSeenResumeApp app;
        app.OpenContent(m_dir.Path());
        CResumeDriver road(app);
        StartNewPlayersChapter(app, road, m_dir.Path());
        if (HasFatalFailure())
            return;
        EnterTheScene(app, road);
        if (HasFatalFailure())
            return;
        // The feather and the cup found; their strokes and effects play out.
        for (const auto& [x, y] : {std::pair{220, 270}, std::pair{552, 418}}) {
            road.Click(x, y);
            road.Frame(100);
        }
        road.Frame(300);
        wordsBefore = ShownWords(*PartOf(app)->GetCurrentLocation());
        ASSERT_EQ(wordsBefore, (std::vector<std::string>{"HO_FEATHER struck", "HO_CUP struck", "HO_BELL"}));
        pixelsBefore = ListPixels(app);
        ASSERT_GT(DifferingPixels(pixelsBefore, std::vector<uint32_t>(pixelsBefore.size(), pixelsBefore.front())), 100)
            << "the words show";
        app.Close();
    }
    CFileManager::GetInstance().Reset();
    {
        CSeenResumeApp app;
        app.OpenContent(m_dir.Path());
        CResumeDriver road(app);
        ResumeFromTheMenu(app, road, config);
        if (HasFatalFailure())
            return;
        ASSERT_EQ(LocationOf(app), "ho1");
        road.Frame(100);
        EXPECT_FALSE(ObjectOf(app, "bell")->IsPickedUp());
        EXPECT_EQ(ShownWords(*PartOf(app)->GetCurrentLocation()), wordsBefore);
        const std::vector<uint32_t> pixelsAfter = ListPixels(app);
        EXPECT_LT(DifferingPixels(pixelsBefore, pixelsAfter), static_cast<int32_t>(pixelsBefore.size() / 50));
    }
}

}  // namespace
