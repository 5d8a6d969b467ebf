// The game part's guidance on a chapter written by the content writers and loaded by the chapter load, played by
// the pointer through the desktop and the game's clock: what the hint button names at each stage (the key on the
// floor, the key's use on the door, the way to the next room), the press counter of its survey lines, the arrow the
// room's way gets, the tutorial balloon at the step's object, the achievement notices' clock, the connectors that
// wait while a mini-game runs, and the back action's clean-up.

#include "engine/app/QuestProfile.h"
#include "engine/app/SocialHooks.h"
#include "engine/controls/DesktopManager.h"
#include "engine/core/Exception.h"
#include "engine/core/Logger.h"
#include "engine/reflection/Registrar.h"
#include "game/dialogs/PuzzleButton.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/dialogs/QuestDialogs.h"
#include "game/dialogs/QuestInventoryHint.h"
#include "game/dialogs/QuestTutorial.h"
#include "game/dialogs/achievements/Achievements.h"
#include "game/dialogs/screens/SceneFader.h"
#include "game/logic/QuestHintList.h"
#include "game/minigames/MiniGame.h"
#include "game/part/HudControlIds.h"
#include "game/part/PartGame.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestHintMarker.h"
#include "game/quest/QuestObject.h"
#include "game/registry/ConstructorArguments.h"
#include "sdk/logic/LogicDocument.h"
#include "sdk/logic/LogicObjects.h"
#include "tests/support/ChapterPlay.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LogicBuilder.h"
#include "tests/support/RecordingGameGraphics.h"
#include "tests/support/TempDir.h"
#include "tools/content/ChapterContent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Engine::Geometry::CVector2;
using LogicSDK::CLogicBlock;
using LogicSDK::CLogicDocument;

constexpr uint32_t kGuideActivate = 0x01;
constexpr uint32_t kGuideHide = 0x04;
constexpr uint32_t kGuideShow = 0x08;
constexpr uint32_t kGuidePickup = 0x10;
constexpr uint32_t kGuideMoveHere = 0x80;
constexpr uint32_t kGuideStartMiniGame = 0x2000;
constexpr double kGuideStep = 0.02;

// The mini-game the piano block starts: it loads nothing and runs until the test ends it.
class CGuideTestMiniGame : public CMiniGame {
    QV_CLASS_TYPE_NODE(CGuideTestMiniGame, CMiniGame)
public:
    explicit CGuideTestMiniGame(Engine::CGameApplication* pApp) : CMiniGame(pApp) {}
    void Load() override {}
    void Update(double, double) override {}
    void StepUpdate(double, double) override {}
    void Render() override {}
    // Won, and finished at once: the application reports the win on its next step.
    void Win()
    {
        MarkWon();
        m_bFinished = true;
    }
    bool IsDone() const override { return m_bFinished; }

private:
    bool m_bFinished = false;
};

const bool s_bGuideMiniGameRegistered = [] {
    Engine::Reflection::CClassRegistration<CGuideTestMiniGame>("CGuideTestMiniGame")
        .Base<CMiniGame>()
        .Constructor<CAppArgument>({"pApp"});
    return true;
}();

CLogicBlock* GuideBlock(CLogicDocument& document, CLogicBlock* pBlock, const char* pName)
{
    return TestSupport::AddBlock(document, document.m_layers[0], pBlock, pName);
}

CLogicBlock* GuideObject(CLogicDocument& document, const char* pName, const char* pLocation, int32_t nInitFlags = 3)
{
    CLogicBlock* pBlock = GuideBlock(document, document.CreateObjectBlock(), pName);
    const std::string file = std::string("place/chapter1/") + pLocation + ".place";
    TestSupport::SetObject(pBlock->m_properties, "PlaceObject", TestSupport::PlacePath(file.c_str(), "bg", {pName}));
    TestSupport::SetInt(pBlock->m_properties, "InitFlags", nInitFlags);
    return pBlock;
}

// The chapter: the start opens location1. The key on its floor is taken by a click (its action's flow into the
// key, with the pickup) and used on the door (the key feeds the action's list 0, whose one output names the door;
// its flow hides the door). The arch (a way to another location, cursor 3) leads to location2, where a pearl lies.
// Clicking the piano opens a mini-game and, after a second, shows the lamp. The window button of location2 leads
// back.
void GuideChapterLogic(CLogicDocument& document)
{
    using TestSupport::Wire;
    CLogicBlock* pLocation1 = TestSupport::FindBlock(document, "location1");
    CLogicBlock* pLocation2 = TestSupport::FindBlock(document, "location2");
    Wire(document, GuideBlock(document, document.CreateInitBlock(), "start"), 0, pLocation1, 0, kGuideActivate);

    CLogicBlock* pKey = GuideObject(document, "key", "location1");
    CLogicBlock* pDoor = GuideObject(document, "door", "location1");
    Wire(document, GuideBlock(document, document.CreateActionBlock(), "take_key"), 2, pKey, 2, kGuidePickup);
    CLogicBlock* pOpen = GuideBlock(document, document.CreateActionBlock(), "open_door");
    TestSupport::SetInt(pOpen->m_properties, "ActionFlags", 1);
    Wire(document, pKey, 0, pOpen, 0);
    Wire(document, pOpen, 0, pDoor, 0);
    Wire(document, pOpen, 2, pDoor, 2, kGuideHide);

    CLogicBlock* pArch = GuideObject(document, "arch", "location1");
    TestSupport::SetInt(pArch->m_properties, "CursorType", 3);
    CLogicBlock* pGo = GuideBlock(document, document.CreateActionBlock(), "go_location2");
    Wire(document, pGo, 1, pArch, 1);
    Wire(document, pGo, 2, pLocation2, 0, kGuideMoveHere);

    CLogicBlock* pPearl = GuideObject(document, "pearl", "location2");
    Wire(document, GuideBlock(document, document.CreateActionBlock(), "take_pearl"), 2, pPearl, 2, kGuidePickup);
    // The rope and the hook lie there too; used together they tie.
    CLogicBlock* pTie = GuideBlock(document, document.CreateActionBlock(), "tie");
    for (const char* pName : {"rope", "hook"}) {
        CLogicBlock* pItem = GuideObject(document, pName, "location2");
        Wire(document, GuideBlock(document, document.CreateActionBlock(), (std::string("take_") + pName).c_str()), 2,
             pItem, 2, kGuidePickup);
        Wire(document, pItem, 0, pTie, 0);
    }
    CLogicBlock* pBack = GuideObject(document, "back", "location2");
    CLogicBlock* pGoBack = GuideBlock(document, document.CreateActionBlock(), "go_location1");
    Wire(document, pGoBack, 1, pBack, 1);
    Wire(document, pGoBack, 2, pLocation1, 0, kGuideMoveHere);

    CLogicBlock* pPiano = GuideObject(document, "piano", "location1");
    CLogicBlock* pLamp = GuideObject(document, "lamp", "location1", 1);
    CLogicBlock* pPlay = GuideBlock(document, document.CreateActionBlock(), "play");
    Wire(document, pPlay, 1, pPiano, 1);
    CLogicBlock* pGame = GuideBlock(document, document.CreateActionObjectBlock(), "game");
    TestSupport::SetString(pGame->m_properties, "MiniGameClass", "CGuideTestMiniGame");
    TestSupport::SetPlaceFile(pGame->m_properties, "PlaceFile", "place/chapter1/location1.place");
    TestSupport::SetString(pGame->m_properties, "MenuPlaceFile", "place/chapter1/location1.place");
    TestSupport::SetEnum(pGame->m_properties, "ActionObjectType", 1);
    TestSupport::SetFlags(pGame->m_properties, "ActionObjectFlags", 0);
    Wire(document, pPlay, 2, pGame, 0, kGuideStartMiniGame);
    TestSupport::SetFloat(Wire(document, pPlay, 2, pLamp, 2, kGuideShow)->m_properties, "Delay", 1.0f);
}

// The application with the social layer's overlay showing or not.
class CGuideApp : public TestSupport::CGameTestApp {
public:
    class COverlay : public Engine::Social::CSocialBaseReportItem {
    public:
        void SetDisplayScale(float) override {}
        void SetActive(bool) override {}
        void OnResumed(Engine::Social::ISocialCallback*) override {}
        void OnButtonReport(Engine::Social::ISocialCallback*) override {}
        void Update(double, double) override {}
        bool IsOverlayShown() const override { return m_bShown; }
        bool m_bShown = false;
    };
    COverlay& Overlay()
    {
        if (m_pSocialListener == nullptr)
            m_pSocialListener = std::make_unique<COverlay>();
        return static_cast<COverlay&>(*m_pSocialListener);
    }
};

class Guidance : public ::testing::Test {
protected:
    Guidance()
    {
        m_chapter.locations = {"location0", "location1", "location2"};
        // The HUD stands on screen as the player sees it.
        m_chapter.bRoadDialogs = true;
        m_chapter.hiddenObjectScenes = {};
        m_chapter.hiddenObjectLogic = {};
        const std::string items = "spr/chapter1/items.spr";
        m_chapter.locationObjects["location1"] = {{"key", 100.0f, 400.0f, 48.0f, 48.0f, items, "key"},
                                                  {"door", 300.0f, 150.0f, 96.0f, 160.0f, items, "door"},
                                                  {"arch", 600.0f, 150.0f, 96.0f, 200.0f, items, "arch"},
                                                  {"piano", 800.0f, 300.0f, 96.0f, 96.0f, items, "piano"},
                                                  {"lamp", 800.0f, 100.0f, 48.0f, 48.0f, items, "lamp"}};
        m_chapter.locationObjects["location2"] = {{"pearl", 200.0f, 300.0f, 48.0f, 48.0f, items, "pearl"},
                                                  {"rope", 400.0f, 300.0f, 48.0f, 48.0f, items, "rope"},
                                                  {"hook", 550.0f, 300.0f, 48.0f, 48.0f, items, "hook"},
                                                  {"back", 800.0f, 450.0f, 96.0f, 96.0f, items, "back"}};
        for (const char* pLocation : {"location0", "location1", "location2"})
            m_chapter.locationSubScenes[pLocation] = {{"main", 1.0}};
        for (const char* pName : {"key", "door", "arch", "piano", "lamp", "pearl", "rope", "hook", "back"})
            m_chapter.itemSprites.push_back({pName, {Content::SImage(48, 48, 0xFF8060A0u)}});
        // A hint charges in a tenth of a second here. The inventory's decor is wide enough for the menu button, which
        // stands left of the cells, to lie on the screen where the pointer reaches it.
        m_chapter.omit = {"hint_charge_time", "inventory_one_decor_width"};
        m_chapter.settings = {{"hint_charge_time", "0.1"}, {"inventory_one_decor_width", "160"}};
        m_chapter.chapterLogic = GuideChapterLogic;
    }
    ~Guidance() override
    {
        Engine::CLogger::GetInstance().SetSurveyLogging(false);
        m_app.SetCurrentState(nullptr);
    }

    // Writes the chapter, opens it on a new profile and plays its first second.
    void Start()
    {
        try {
            Content::WriteChapterData(m_dir.Path(), m_chapter);
            m_app.OpenContent(m_dir.File("data"));
            m_app.AddActiveProfile();
            m_app.SetLast(true);
            m_app.SetGameGraphics(&m_graphics);
            m_app.StartGamePart(false);
        } catch (const Engine::CException& e) {
            FAIL() << e.GetMessage().CStr();
        }
        ASSERT_NE(Part(), nullptr);
        Frames(60);
        ASSERT_NE(Part()->GetCurrentLocation(), nullptr);
    }

    CPartGame* Part() const { return m_app.Current<CPartGame>(); }
    CQuestObject* Object(const char* pBlockName) const { return TestSupport::FindQuestObject(*Part(), pBlockName); }
    std::string Location() const
    {
        return Part()->GetCurrentLocation() != nullptr ? Part()->GetCurrentLocation()->GetName().CStr() : "";
    }
    // Frames as the main loop runs them: the desktop routes the input, the application updates and steps.
    void Frames(int32_t nCount)
    {
        auto& desktop = dynamic_cast<Engine::Controls::CDesktopManager&>(*m_app.GetDesktop());
        for (int32_t i = 0; i < nCount; ++i) {
            m_fTime += kGuideStep;
            try {
                desktop.RouteInput(desktop.GetInputTransform());
                desktop.ProcessPostedMessages();
                m_app.Update(m_fTime, kGuideStep);
                desktop.Tick(m_fTime, kGuideStep);
                m_app.StepUpdate(m_fTime, kGuideStep);
            } catch (const Engine::CException& e) {
                ADD_FAILURE() << "at " << m_fTime << ": " << e.GetMessage().CStr();
                throw;
            }
        }
    }
    // The pointer at (x, y) with the left button up for a frame, then down for a frame, then going up (the frame
    // that sees it go up is the caller's).
    void PressAndLift(int32_t x, int32_t y)
    {
        m_app.SetMouse(x, y);
        m_app.SetButton(0, false, false);
        Frames(1);
        m_app.PressLeft(x, y);
        Frames(1);
        m_app.SetButton(0, false, true);
    }
    // The left button down at the point for a frame, then up.
    void Click(const CVector2& point, int32_t nFramesAfter = 20)
    {
        PressAndLift(static_cast<int32_t>(point.x), static_cast<int32_t>(point.y));
        Frames(1);
        m_app.ReleaseButtons();
        Frames(nFramesAfter);
    }
    // A button of the menu-button dialog pressed through the desktop for a frame, and let go in the next frame's
    // input routing: its click has answered the dialog, before the game part's step of that frame has taken the
    // answer.
    void PressMenuButtonBeforeTheStep(int32_t nId)
    {
        const Engine::Geometry::CIntRect rect =
            Part()->GetHud().GetMenuButtonDialog()->FindChild(nId)->GetScreenOffset();
        const int32_t x = (rect.left + rect.right) / 2;
        const int32_t y = (rect.top + rect.bottom) / 2;
        PressAndLift(x, y);
        auto& desktop = dynamic_cast<Engine::Controls::CDesktopManager&>(*m_app.GetDesktop());
        desktop.RouteInput(desktop.GetInputTransform());
        desktop.ProcessPostedMessages();
        m_app.ReleaseButtons();
    }
    CVector2 Centre(const char* pBlockName) const
    {
        const CQuestObject* pObject = Object(pBlockName);
        EXPECT_NE(pObject, nullptr) << pBlockName;
        return pObject != nullptr ? TestSupport::ScreenCentreOf(*Part(), *pObject) : CVector2{};
    }
    void ClickObject(const char* pBlockName, int32_t nFramesAfter = 60) { Click(Centre(pBlockName), nFramesAfter); }
    // The item taken up from its cell in the inventory.
    void TakeFromInventory(const char* pBlockName)
    {
        const Engine::Geometry::CPoint cell = Part()->GetInventory()->GetItemScreenPosition(Object(pBlockName));
        Click({static_cast<float>(cell.x), static_cast<float>(cell.y)}, 5);
    }
    // The hint button, charged, pressed through the desktop; the hint the location shows last.
    std::pair<const CQuestObject*, intptr_t> PressHint()
    {
        CPartGame& part = *Part();
        for (int32_t i = 0; i < 500 && part.GetHints().GetCharge() < 1.0f; ++i)
            Frames(1);
        EXPECT_GE(part.GetHints().GetCharge(), 1.0f);
        const Engine::Geometry::CIntRect rect =
            part.GetHud().GetHudDialog()->FindChild(HudIds::kHintButton)->GetScreenOffset();
        Click({static_cast<float>((rect.left + rect.right) / 2), static_cast<float>((rect.top + rect.bottom) / 2)},
              2);
        const auto& shown = part.GetCurrentLocation()->GetShownHints();
        return shown.empty() ? std::pair<const CQuestObject*, intptr_t>{nullptr, 0} : shown.back();
    }
    const CQuestHintMarker* LastMarker() const
    {
        const auto& markers = Part()->GetCurrentLocation()->GetHintMarkers();
        return markers.empty() ? nullptr : markers.back().Get();
    }
    bool Logged(const std::string& text) const
    {
        const std::vector<std::string> lines = m_log.Lines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }

    TestSupport::CLogCapture m_log;
    TestSupport::CTempDir m_dir;
    Content::SChapterData m_chapter;
    CGuideApp m_app;
    TestSupport::CRecordingGameGraphics m_graphics;
    double m_fTime = 0.0;
};

using GuideHint = std::pair<const CQuestObject*, intptr_t>;

}  // namespace

// Each press names what to do next and counts itself in its survey line: the key on the floor; once taken, its use
// on the door (the marker stands on the door, the tail passing the key's cell); with the door open, the arch to the
// room where something is left, pointed at with the way's own picture "hint_0", which keeps the charge and still
// sounds the hint.
TEST_F(Guidance, EachHintPressNamesTheNextStepAndCountsItself)
{
    Engine::CLogger::GetInstance().SetSurveyLogging(true);
    Start();
    if (HasFatalFailure())
        return;
    CPartGame& part = *Part();
    CQuestObject* pKey = Object("key");
    CQuestObject* pDoor = Object("door");
    CQuestObject* pArch = Object("arch");

    EXPECT_EQ(PressHint(), (GuideHint{pKey, 0}));
    ASSERT_NE(LastMarker(), nullptr);
    EXPECT_EQ(LastMarker()->GetTarget(), pKey);
    EXPECT_TRUE(Logged("CHAPTER1_HINT_PRESSED_IN_GAME_1_LOCATION_<location1>_OBJECT_<key>")) << "the first press";

    ClickObject("key", 150);
    ASSERT_TRUE(pKey->IsInInventory()) << "the key is taken";
    EXPECT_EQ(PressHint(), (GuideHint{pKey, 0}));
    ASSERT_NE(LastMarker(), nullptr);
    EXPECT_EQ(LastMarker()->GetTarget(), pDoor) << "the key's use points at the door";
    EXPECT_EQ(LastMarker()->GetSource(), pKey);
    EXPECT_TRUE(Logged("CHAPTER1_HINT_PRESSED_IN_GAME_2_LOCATION_<location1>_OBJECT_<key>"));
    EXPECT_FALSE(Logged("_HINT_PRESSED_IN_GAME_0_"));

    TakeFromInventory("key");
    ASSERT_EQ(part.GetInventory()->GetSelected(), pKey);
    ClickObject("door");
    EXPECT_TRUE(pDoor->IsHidden()) << "the key opens the door";
    EXPECT_LT(part.GetInventory()->IndexOf(pKey), 0) << "the key is used up";

    EXPECT_EQ(PressHint(), (GuideHint{pArch, 0}));
    ASSERT_NE(LastMarker(), nullptr);
    EXPECT_EQ(LastMarker()->GetTarget(), pArch);
    EXPECT_EQ(LastMarker()->GetHintIndex(), 0) << "a way to another location shows the picture hint_0";
    EXPECT_TRUE(Logged("CHAPTER1_HINT_PRESSED_IN_GAME_3_LOCATION_<location1>_OBJECT_<arch>"));
    EXPECT_EQ(part.GetHints().GetCharge(), 1.0f) << "the way's own picture keeps the charge";
    EXPECT_EQ(part.GetHud().GetFader()->GetCurrent(), 0) << "while its picture shows, the hint is still announced";
}

// A step that names an object points its balloon at the object on the screen; once the object is an item in the
// inventory, the balloon stands above its cell.
TEST_F(Guidance, TheTutorialBalloonPointsAtTheStepsObjectThenAtItsCell)
{
    m_chapter.tutorialParts = "<part id=\"1\"><step text_id=\"HINT_COINS\" object_to_click=\"key\"/>"
                              "<step text_id=\"HINT_BACK\" object_to_click=\"key\"/></part>";
    Start();
    if (HasFatalFailure())
        return;
    CPartGame& part = *Part();
    Frames(100);
    const CVector2 key = Centre("key");
    EXPECT_EQ(part.GetGuidance().GetTutorialBalloonPos().x, static_cast<int32_t>(std::floor(key.x + 0.5f)));
    EXPECT_EQ(part.GetGuidance().GetTutorialBalloonPos().y, static_cast<int32_t>(std::floor(key.y + 0.5f)));
    ASSERT_TRUE(part.GetDialogs().GetTutorialBalloon()) << "the step's balloon shows";

    ClickObject("key", 150);
    ASSERT_TRUE(Object("key")->IsInInventory());
    Frames(100);
    const Engine::Geometry::CPoint cell = part.GetInventory()->GetItemScreenPosition(Object("key"));
    EXPECT_EQ(part.GetGuidance().GetTutorialBalloonPos().x, cell.x);
    EXPECT_EQ(part.GetGuidance().GetTutorialBalloonPos().y, cell.y - 25);
    EXPECT_TRUE(part.GetDialogs().GetTutorialBalloon());
}

// A step that names an item is done when the player takes that item up from the inventory: the inventory tells
// the tutorial, and the next step follows.
TEST_F(Guidance, TakingUpTheItemAStepNamesCompletesTheStep)
{
    m_chapter.tutorialParts = "<part id=\"1\"><step text_id=\"HINT_COINS\" object_to_click=\"key\"/>"
                              "<step text_id=\"HINT_BACK\" object_to_click=\"key\"/>"
                              "<step text_id=\"HINT_COINS\" click_to_continue=\"1\"/></part>";
    Start();
    if (HasFatalFailure())
        return;
    CPartGame& part = *Part();
    Frames(100);
    ClickObject("key", 150);
    ASSERT_TRUE(Object("key")->IsInInventory());
    Frames(100);
    ASSERT_NE(part.GetTutorial()->GetStep(), nullptr);
    ASSERT_EQ(std::string(part.GetTutorial()->GetStep()->GetTextId().CStr()), "HINT_BACK");
    TakeFromInventory("key");
    ASSERT_EQ(part.GetInventory()->GetSelected(), Object("key"));
    Frames(100);
    ASSERT_NE(part.GetTutorial()->GetStep(), nullptr);
    EXPECT_EQ(std::string(part.GetTutorial()->GetStep()->GetTextId().CStr()), "HINT_COINS") << "the next step";
}

// With achievements on, an earned achievement's notice fades in on the game clock, stands, and goes; the press it
// would have taken reaches the game again.
TEST_F(Guidance, AnAchievementNoticeFadesInAndGoesOnTheGameClock)
{
    m_app.ReadAchievementsSetting(true);
    Start();
    if (HasFatalFailure())
        return;
    CPartGame& part = *Part();
    ASSERT_TRUE(part.GetHud().GetAchievementsView());
    part.UnlockAchievement(Content::AchievementIds().front());
    ASSERT_EQ(part.GetHud().GetAchievementsView()->GetShown().size(), 1u);
    Engine::CRefPtr<CAchievementNotice> pNotice = part.GetHud().GetAchievementsView()->GetShown().front();
    Frames(30);
    EXPECT_GT(pNotice->GetOpacity(), 0.0f) << "the notice fades in";
    for (int32_t i = 0; i < 1000 && !part.GetHud().GetAchievementsView()->GetShown().empty(); ++i)
        Frames(1);
    EXPECT_TRUE(part.GetHud().GetAchievementsView()->GetShown().empty()) << "the notice goes";
    ClickObject("key", 150);
    EXPECT_TRUE(Object("key")->IsInInventory()) << "a press on the game reaches it";
}

// While the mini-game its block started runs, a connector that waits out its delay keeps its time: the lamp shows a
// second later; the chapter's play time does not run behind the mini-game.
TEST_F(Guidance, AConnectorWithADelayFiresWhileTheMiniGameRuns)
{
    Start();
    if (HasFatalFailure())
        return;
    CPartGame& part = *Part();
    ASSERT_TRUE(Object("lamp")->IsHidden());
    ClickObject("piano", 5);
    auto* pGame = dynamic_cast<CGuideTestMiniGame*>(m_app.GetCurrentMiniGame().Get());
    ASSERT_NE(pGame, nullptr) << "the piano opens the mini-game";
    const double fPlayTime = part.GetPlayTime();
    Frames(100);
    EXPECT_FALSE(Object("lamp")->IsHidden()) << "the delayed connector fired behind the mini-game";
    EXPECT_EQ(part.GetPlayTime(), fPlayTime);
    pGame->Win();
    Frames(20);
}

// The back action clears the HUD's and the menu button's pending commands and hides the labels.
TEST_F(Guidance, GoingBackClearsPendingCommandsAndHidesTheLabels)
{
    Start();
    if (HasFatalFailure())
        return;
    CPartGame& part = *Part();
    for (bool bMap : {false, true}) {
        SCOPED_TRACE(bMap ? "map command" : "back");
        PressMenuButtonBeforeTheStep(HudIds::kPauseButton);
        ASSERT_EQ(part.GetHud().GetMenuButtonDialog()->GetMenuButtonResult(), HudIds::kPauseButton)
            << "the press answered the menu";
        // The HUD caption appears and its fade in runs to its end.
        CQuestInventoryHint& caption = *part.GetHud().GetHudDialog()->GetHoverCaption();
        caption.Appear("Hint");
        for (double dNow = 0.0; !caption.IsShown() && dNow < 10.0; dNow += 0.05)
            caption.Update(dNow, 0.05);
        ASSERT_TRUE(caption.IsShown());
        if (bMap)
            part.GetNavigation().GoToChapterMap(part.GetInput().GetStep().fGameTime, kGuideStep);
        else
            part.GetNavigation().GoBack(true, part.GetInput().GetStep().fGameTime, kGuideStep);
        EXPECT_EQ(part.GetHud().GetMenuButtonDialog()->GetMenuButtonResult(), 0);
        EXPECT_FALSE(part.GetHud().GetHudDialog()->GetHoverCaption()->IsShown());
    }
}

// In low-memory mode a change ends with the black end fade; once it has run out, the end of the next change lets it
// go, so that what waits for it (the review prompt) goes on.
TEST_F(Guidance, AnEndFadeThatHasRunOutGoesAtTheEndOfTheNextChange)
{
    Start();
    if (HasFatalFailure())
        return;
    CPartGame& part = *Part();
    m_app.m_bLowMemory = true;
    ClickObject("arch", 150);
    ASSERT_EQ(Location(), "location2");
    ASSERT_TRUE(part.GetFades().GetEndFade()) << "the change ends with the end fade";
    Frames(150);
    m_app.m_bLowMemory = false;
    ClickObject("back", 150);
    ASSERT_EQ(Location(), "location1");
    EXPECT_FALSE(part.GetFades().GetEndFade()) << "the run-out fade is let go";
}

// While the social layer's overlay shows, the pointer is the plain arrow, whatever the game asks for.
TEST_F(Guidance, TheSocialOverlayGetsThePlainArrow)
{
    Start();
    if (HasFatalFailure())
        return;
    m_app.SetMouse(static_cast<int32_t>(Centre("key").x), static_cast<int32_t>(Centre("key").y));
    Frames(3);
    ASSERT_FALSE(m_graphics.m_cursors.empty());
    EXPECT_NE(m_graphics.m_cursors.back(), 1) << "the key shows its own cursor";
    m_app.Overlay().m_bShown = true;
    m_graphics.m_cursors.clear();
    Frames(3);
    ASSERT_FALSE(m_graphics.m_cursors.empty());
    EXPECT_EQ(m_graphics.m_cursors.back(), 1);
}

// The hint balloon takes its place object's size and stands its buttons in its middle.
TEST_F(Guidance, TheHintBalloonCentresItsButtons)
{
    Start();
    if (HasFatalFailure())
        return;
    CPartGame& part = *Part();
    part.GetDialogSteps().ShowHintBalloon("A hint", true, false, true, 1, false, 400, 300);
    ASSERT_TRUE(part.GetDialogs().GetHintBalloon());
    const int32_t nWidth = part.GetDialogs().GetHintBalloon()->GetWidth();
    int32_t nButtons = 0;
    for (const auto& pChild : part.GetDialogs().GetHintBalloon()->m_Children) {
        if (Engine::DynamicCast<CPuzzleButton>(pChild.Get()) == nullptr)
            continue;
        ++nButtons;
        const Engine::Geometry::CIntRect& rc = pChild->m_rcWindow;
        EXPECT_NEAR((rc.left + rc.right) / 2.0, nWidth / 2.0, 1.0);
    }
    EXPECT_GT(nButtons, 0);
}

// The periodic glow on an object of the location waits while the tutorial leads, and comes once it has finished.
TEST_F(Guidance, TheHintGlowWaitsForTheTutorialToFinish)
{
    m_chapter.tutorialParts = "<part id=\"1\"><step text_id=\"HINT_BACK\" click_to_continue=\"1\"/></part>";
    Start();
    if (HasFatalFailure())
        return;
    CPartGame& part = *Part();
    CQuestLocationController& location = *part.GetCurrentLocation();
    Frames(100);
    ASSERT_TRUE(part.GetTutorial());
    ASSERT_FALSE(part.GetTutorial()->IsFinished());
    EXPECT_EQ(location.GetSparkleObject(), nullptr) << "no glow while the tutorial leads";
    for (int32_t i = 0; i < 5 && !part.GetTutorial()->IsFinished(); ++i)
        Click({700.0f, 150.0f}, 50);
    ASSERT_TRUE(part.GetTutorial()->IsFinished());
    Frames(5);
    EXPECT_NE(location.GetSparkleObject(), nullptr) << "the glow comes once the tutorial has finished";
}

// With combine hints on, a pair of items whose uses meet in one action is hinted on both items: each gets a marker
// on its cell, the tail flying there from the hint button.
TEST_F(Guidance, ACombineHintMarksBothItemsInTheInventory)
{
    Start();
    if (HasFatalFailure())
        return;
    CPartGame& part = *Part();
    ClickObject("arch", 150);
    ASSERT_EQ(Location(), "location2");
    ClickObject("rope", 150);
    ClickObject("hook", 150);
    ASSERT_TRUE(Object("rope")->IsInInventory() && Object("hook")->IsInInventory());
    part.GetHints().SetCombineHintsOn(true);
    PressHint();
    EXPECT_TRUE(part.GetHints().WasCombineHintShown());
    std::vector<const CQuestObject*> sources;
    for (const auto& pMarker : part.GetCurrentLocation()->GetHintMarkers())
        sources.push_back(pMarker->GetSource());
    EXPECT_NE(std::find(sources.begin(), sources.end(), Object("rope")), sources.end());
    EXPECT_NE(std::find(sources.begin(), sources.end(), Object("hook")), sources.end());
}
