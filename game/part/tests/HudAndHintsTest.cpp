// The heads-up display and the hints through the game part: the HUD's layout and buttons, the coin board, the hint
// button's charge, press and glow, the debug checks, the trophy room and the dialogs the HUD opens, and the frame's
// drawing of them.

#include "engine/app/Input.h"
#include "engine/app/KeyCodes.h"
#include "engine/controls/DesktopManager.h"
#include "engine/core/Archive.h"
#include "engine/core/Random.h"
#include "engine/core/StdioFileStream.h"
#include "engine/core/ValueHelpers.h"
#include "engine/graphics/DeviceObject.h"
#include "game/dialogs/QuestTutorial.h"
#include "game/dialogs/screens/SceneTimeline.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/mainmenu/TrophyRoom.h"
#include "game/part/PartGame.h"
#include "game/part/PartLoader.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestObject.h"
#include "sdk/logic/LogicDocument.h"
#include "sdk/logic/LogicObjects.h"
#include "tests/support/GameDoubles.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LogicBuilder.h"
#include "tests/support/NullGameGraphics.h"
#include "tests/support/NullGraphics.h"
#include "tests/support/PlaceBuilder.h"
#include "tests/support/RecordingSoundDriver.h"
#include "tests/support/SavedProfiles.h"
#include "tests/support/TempDir.h"
#include "tools/content/ChapterContent.h"
#include "tools/content/MenuContent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using Engine::CRefPtr;

// The game part with what the tests reach of it.
class CTestPart : public CPartGame {
public:
    using CPartGame::CPartGame;
    using CPartGame::GetTimeline;
};

// A location that records its draws as "alpha/background alpha/skip background/skip own".
class CDrawnLocation : public CQuestLocationController {
public:
    CDrawnLocation(CPartGame* pPart, std::vector<std::string>& draws)
        : CQuestLocationController(pPart, nullptr, false), m_pDraws(&draws)
    {
    }
    void Render(float fAlpha, float fBackgroundAlpha, bool bSkipBackground, bool bSkipOwn, bool, bool, bool) override
    {
        char line[64];
        std::snprintf(line, sizeof line, "%s %.3f/%.3f/%d/%d", GetName().CStr(), fAlpha, fBackgroundAlpha,
                      bSkipBackground, bSkipOwn);
        m_pDraws->push_back(line);
    }

private:
    std::vector<std::string>* m_pDraws;
};

// A hint indicator that records where its entries are drawn.
class CPointRecordingFader : public CSceneFader {
public:
    using CSceneFader::CSceneFader;
    void DrawEntry(Engine::Graphics::CDrawContext&, const Engine::Geometry::CVector2& point, float, int32_t) override
    {
        m_points.push_back(point);
    }
    std::vector<Engine::Geometry::CVector2> m_points;
};

// An inventory that records its draws by name.
class CDrawnInventory : public CInventoryPanel {
public:
    explicit CDrawnInventory(std::vector<std::string>& draws) : m_pDraws(&draws) {}
    void DrawItemsDesktop(float, float) override { m_pDraws->push_back("inventory"); }
    void DrawTop(bool, bool, const Engine::Geometry::CVector2&) override { m_pDraws->push_back("top"); }
    void DrawFlyingItems(Engine::Graphics::CDrawContext&) override {}
    // Measured only; nothing drawn.
    Engine::Geometry::CVector2 MeasureCoinCounter() override { return {}; }
    void DrawBar(const char* pLeft, const char*, const char*) override
    {
        m_pDraws->push_back(std::string("frame ") + pLeft);
    }
    void DrawClassicHiddenList(CQuestLocationController*) override { m_pDraws->push_back("list"); }
    void DrawDraggedItem(float, float, float, uint32_t, float) override { m_pDraws->push_back("dragged"); }

private:
    std::vector<std::string>* m_pDraws;
};

class HudAndHints : public ::testing::Test {
protected:
    void SetUp() override { m_app.ReadAchievementsSetting(false); }
    void TearDown() override
    {
        if (m_pPart) {
            m_pPart->GetChapter().ClearLocationsAndObjects();
        }
        m_app.SetCurrentState(nullptr);
        m_pPart = nullptr;
        // A test that plays into the recording driver lets it go with the game part.
        CSoundManager::GetInstance().SetDriver(nullptr);
    }

    // The chapter started as the application's current state (every location plays its scene "main"), its frames
    // run by the main loop; the HUD shows from the start, as the road's dialogs have it, and its buttons are
    // clicked through the window.
    CTestPart& Run()
    {
        m_chapter.bRoadDialogs = true;
        for (const auto* pNames : {&m_chapter.locations, &m_chapter.hiddenObjectScenes})
            for (const std::string& location : *pNames)
                m_chapter.locationSubScenes[location] = {{"main", 1.0}};
        Content::WriteChapterData(m_dir.Path(), m_chapter);
        m_app.OpenContent(m_dir.File("data"));
        m_app.UseMainLoopFrames();
        m_pPart = CRefPtr<CTestPart>(new CTestPart(&m_app, 0));
        m_app.SetCurrentState(CRefPtr<Engine::CGameState>(m_pPart.Get()));
        m_pPart->GetNavigation().StartChapter(false);
        return *m_pPart;
    }
    // Frames of the main loop, 20 ms each, for the seconds given.
    void Frames(double fSeconds)
    {
        for (double t = 0.0; t < fSeconds - 1e-9; t += 0.02)
            m_app.RunFrame(20);
    }
    // A click at the centre of the HUD's control.
    void ClickHud(int32_t nId)
    {
        const CRefPtr<Engine::Controls::CBaseControl> pControl = m_pPart->GetHud().GetHudDialog()->GetChildByID(nId);
        m_app.Click(TestSupport::CentreOf(*pControl));
    }

    // The chapter loaded; with the main menu's content besides (the medals' pop-in sound among it) when asked.
    CTestPart& Load(bool bWithMenu = false)
    {
        Content::WriteChapterData(m_dir.Path(), m_chapter);
        if (bWithMenu)
            Content::WriteMenuData(m_dir.Path());
        m_app.OpenContent(m_dir.File("data"));
        m_pPart = CRefPtr<CTestPart>(new CTestPart(&m_app, 0));
        m_pPart->LoadChapter();
        return *m_pPart;
    }
    // A person shows or hides (a person object's activation counts it) and the frame steps for the seconds: the
    // darkening behind the character grows or falls by the step over "person_fade_time" (0.25 s).
    void ShowCharacterFor(double fSeconds, bool bShown = true)
    {
        if (bShown)
            m_pPart->GetMessages().CountCharacterShown();
        else
            m_pPart->GetMessages().CountCharacterHidden();
        m_fStepTime += fSeconds;
        m_pPart->StepUpdate(m_fStepTime, fSeconds);
    }
    void SetScreen(int32_t nWidth, int32_t nHeight)
    {
        m_app.Graphics().m_videoMode.m_nWidth = nWidth;
        m_app.Graphics().m_videoMode.m_nHeight = nHeight;
    }
    // A location of its own place with one object per entry, made as the chapter load makes the locations it
    // lists (a hidden-object scene when listed among them).
    CQuestLocationController& Location(const char* pPath = "place/chapter1/location1.place",
                                       bool bHiddenObjectScene = false)
    {
        m_places.push_back(std::make_unique<TestSupport::CPlaceBuilder>(nullptr, pPath));
        m_places.back()->Layer("bg").Object("workspace").At(0, 0).Size(1024, 768);
        m_places.back()->SubScene("main", 1.0);
        m_locations.push_back(
            std::make_unique<CQuestLocationController>(m_pPart.Get(), m_places.back()->File(), bHiddenObjectScene));
        m_pPart->GetChapter().AddLocation(m_locations.back().get());
        return *m_locations.back();
    }
    // The player is in the chapter's location of the index, entered at once as the game changes locations.
    CQuestLocationController& Enter(size_t nIndex) { return Enter(*m_pPart->GetChapter().GetLocations().at(nIndex)); }
    CQuestLocationController& Enter(CQuestLocationController& location)
    {
        CPartGame::SLocationChange instant;
        instant.bInstant = true;
        m_pPart->GetLocationHost().ChangeLocation(&location, instant);
        return location;
    }
    // A connector between two action blocks fires with the property.
    void FireConnector(const char* pProperty, bool bValue)
    {
        LogicSDK::CLogicLayer* pLayer = TestSupport::AddLayer(m_document);
        LogicSDK::CLogicConnector* pConnector = TestSupport::Wire(
            m_document, TestSupport::AddBlock(m_document, pLayer, m_document.CreateActionBlock(), "from"), 1,
            TestSupport::AddBlock(m_document, pLayer, m_document.CreateActionBlock(), "to"), 0);
        TestSupport::SetBool(pConnector->m_properties, pProperty, bValue);
        m_pPart->GetLogicHost().ExecuteActionBlock(pConnector, false, -1, true, false, false, 0.0, 0.0);
    }
    // The inventory (and the HUD with it) stays hidden after the scene of the connector.
    void FireHideInventoryConnector()
    {
        FireConnector("HideInventoryAfterScene", true);
        ASSERT_TRUE(m_pPart->GetPending().IsInventoryHiddenAfterScene());
    }
    CQuestObject& Object(CQuestLocationController& location, const char* pName, float x, float y, float w, float h,
                         int32_t nFrames = 0)
    {
        TestSupport::CPlaceBuilder& place = *m_places.back();
        place.Object(pName).At(x, y).Size(w, h);
        if (nFrames > 0)
            place.Sprite(nFrames);
        m_objects.push_back(std::make_unique<CQuestObject>(
            m_pPart.Get(), nullptr, place.File()->FindObject(*place.Layer(), pName)));
        CQuestObject& object = *m_objects.back();
        object.SetLocation(&location);
        // The object's block of the same name; the loader reads its settings, the name among them.
        object.BindObjectBlock(TestSupport::AddBlock(m_document, ObjectLayer(), m_document.CreateObjectBlock(), pName));
        m_pPart->GetLoader().ReadObjectSettings(object);
        m_pPart->GetChapter().AddQuestObject(&object);
        return object;
    }
    // The object's block takes the property and the loader reads the block again.
    void SetObjectBool(CQuestObject& object, const char* pProperty, bool bValue)
    {
        TestSupport::SetBool(object.GetObjectBlock()->m_properties, pProperty, bValue);
        m_pPart->GetLoader().ReadObjectSettings(object);
    }
    void SetObjectInt(CQuestObject& object, const char* pProperty, int32_t nValue)
    {
        TestSupport::SetInt(object.GetObjectBlock()->m_properties, pProperty, nValue);
        m_pPart->GetLoader().ReadObjectSettings(object);
    }
    // A row of seven cells (on the 1024 pixels wide screen the content's cells would allow nine).
    void UseSevenCells()
    {
        m_chapter.omit.insert("inventory_max_items");
        m_chapter.settings.emplace_back("inventory_max_items", "7");
    }
    // Items picked up into the panel, as many as asked (objects of no place, put in their cells at once); the row
    // is laid out again, as for a new screen, so that it shows from its first item.
    void PickUpItems(int32_t nCount)
    {
        for (int32_t i = 0; i < nCount; ++i) {
            m_objects.push_back(std::make_unique<CQuestObject>(m_pPart.Get(), nullptr, nullptr));
            m_pPart->GetInventory()->AddItem(m_objects.back().get(), false, true);
        }
        m_pPart->GetDialogSteps().Relayout();
        ASSERT_EQ(m_pPart->GetInventory()->GetFirstVisible(), 0);
    }
    // The forward page arrow, shown by the HUD's step, clicked through the window; the HUD's step takes the answer.
    void PageOn()
    {
        m_pPart->GetInteraction().UpdateHudButtons(true, 1.0f);
        ClickHud(1010);
        m_pPart->GetHudControls().HandleHudCommand(1.0, 0.1, 1.0, 0.1);
    }
    // Items leave the panel, the last one first.
    void UseUpItems(int32_t nCount)
    {
        CInventoryPanel& panel = *m_pPart->GetInventory();
        for (int32_t i = 0; i < nCount && panel.GetItemCount() > 0; ++i)
            panel.RemoveItem(panel.GetItems().back().m_pObject);
    }
    void ExpectCommandEndsMisclicksAndHidesLabels(int32_t nCommand)
    {
        // The road's HUD shows from the load; its buttons are clicked through the window and the game part's HUD
        // step takes the answer.
        m_chapter.bRoadDialogs = true;
        UseSevenCells();
        CTestPart& part = Load();
        m_app.UseMainLoopFrames();
        part.GetNavigation().StartChapter(false);
        PickUpItems(1);
        if (::testing::Test::HasFatalFailure())
            return;
        // Presses on nothing in a hidden-object scene, one more than the content allows, freeze the cursor.
        const auto scene =
            std::find_if(part.GetChapter().GetLocations().begin(), part.GetChapter().GetLocations().end(),
                         [](const CQuestLocationController* p) { return p->IsHiddenObjectScene(); });
        ASSERT_NE(scene, part.GetChapter().GetLocations().end());
        m_app.SetLast(true);
        Enter(**scene);
        for (int32_t i = 0; i < 4; ++i)
            part.GetInteraction().UpdateMisclicks(false, true, nullptr, 0.02);
        Enter(1);
        ASSERT_TRUE(part.GetInput().IsCursorFrozen());
        ASSERT_GT(part.GetInput().GetMisclicks(), 0);
        // The pointer rests on the item's cell, as the inventory's step sees it, until its caption has shown.
        const Engine::Geometry::CVector2 cell =
            part.GetSpaces().GetHud().TransformPoint(part.GetInventory()->GetCellCenter(0));
        bool bPress = false;
        bool bRightPress = false;
        for (double t = 0.0; t < 2.0 && !part.GetInventory()->GetQuestHint()->IsShown(); t += 0.05)
            part.GetInteraction().UpdateInventoryInput(false, bPress, bRightPress, false, false, false, true, 1.0 + t,
                                                       0.05, cell);
        ASSERT_TRUE(part.GetInventory()->GetQuestHint()->IsShown());
        // A wrong click's message shows in the HUD's text, faded in by the messages' step.
        Engine::Controls::CBaseControl& message = *part.GetHud().GetHudDialog()->GetChildByID(1006);
        part.GetDialogSteps().ShowIncorrectClickMessage();
        for (int32_t i = 0; i < 40 && (message.m_nStyle & Engine::Controls::STYLE_VISIBLE) == 0; ++i)
            part.GetDialogSteps().UpdateMessageFade(0.05);
        ASSERT_NE(message.m_nStyle & Engine::Controls::STYLE_VISIBLE, 0u);

        // The book button is clicked; the combine button of the test content's HUD stands below the screen once the
        // chapter's start has laid the HUD out, and its answer stands for the click.
        if (nCommand == 1005)
            ClickHud(nCommand);
        else
            part.GetHud().GetHudDialog()->AnswerMenu(nCommand);
        part.GetHudControls().HandleHudCommand(1.0, 0.1, 1.0, 0.1);
        EXPECT_EQ(part.GetInput().GetFreezeTime(), 0.0);
        EXPECT_EQ(part.GetInput().GetMisclicks(), 0);
        EXPECT_FALSE(part.GetInventory()->GetQuestHint()->IsShown()) << "the inventory's item caption hid";
        EXPECT_EQ(message.m_nStyle & Engine::Controls::STYLE_VISIBLE, 0u) << "the message hid";
        EXPECT_TRUE(nCommand == 1005 ? static_cast<bool>(part.GetDialogs().GetNotebook())
                                     : static_cast<bool>(part.GetDialogs().GetCombine()));
    }
    LogicSDK::CLogicLayer* ObjectLayer()
    {
        if (m_pObjectLayer == nullptr)
            m_pObjectLayer = TestSupport::AddLayer(m_document);
        return m_pObjectLayer;
    }

    TestSupport::CTempDir m_dir;
    Content::SChapterData m_chapter;
    TestSupport::CGameTestApp m_app;
    LogicSDK::CLogicDocument m_document;
    LogicSDK::CLogicLayer* m_pObjectLayer = nullptr;
    CRefPtr<CTestPart> m_pPart;
    double m_fStepTime = 100.0;
    std::vector<std::unique_ptr<TestSupport::CPlaceBuilder>> m_places;
    std::vector<std::unique_ptr<CQuestLocationController>> m_locations;
    std::vector<std::unique_ptr<CQuestObject>> m_objects;
};

}  // namespace

TEST_F(HudAndHints, TheHudMatrixCentresThePanelWithSevenPixelsRightAndFlushLeftOnSmallDevices)
{
    struct SCase {
        int32_t nWidth, nHeight, nTouchDevice;
        float tx, ty;
    };
    // The game place's layer "inventory" puts the panel of 1024 x 150 at the top-left of its space.
    m_chapter.inventoryPanel = {"inventory", 0.0f, 0.0f, 1024.0f, 150.0f, "", ""};
    Content::WriteChapterData(m_dir.Path(), m_chapter);
    for (const SCase& c : {SCase{1280, 720, 0, 135.0f, 570.0f}, SCase{1280, 720, 1, 0.0f, 570.0f},
                           SCase{1280, 720, 2, 0.0f, 570.0f}, SCase{1280, 720, 3, 135.0f, 570.0f},
                           SCase{1281, 720, 0, 135.0f, 570.0f}, SCase{1023, 768, 0, 7.0f, 618.0f}}) {
        SCOPED_TRACE(c.nWidth * 10 + c.nTouchDevice);
        TestSupport::CGameTestApp app;
        if (c.nTouchDevice > 0)
            app.SetTouch(c.nTouchDevice);
        app.Graphics().m_videoMode.m_nWidth = c.nWidth;
        app.Graphics().m_videoMode.m_nHeight = c.nHeight;
        app.OpenContent(m_dir.File("data"));
        CRefPtr<CPartGame> pPart(new CPartGame(&app, 0));
        // The load lays the panel out from the place and places the HUD by it.
        pPart->LoadChapter();
        ASSERT_EQ(pPart->GetInventory()->GetScreenRect(), (Engine::Geometry::CRect{0.0f, 0.0f, 1024.0f, 150.0f}));
        pPart->GetHudLayout().UpdateHudTransform();
        EXPECT_EQ(pPart->GetSpaces().GetHud().tx, c.tx);
        EXPECT_EQ(pPart->GetSpaces().GetHud().ty, c.ty);
        EXPECT_EQ(pPart->GetSpaces().GetHudInverse().tx, -c.tx);
        EXPECT_EQ(pPart->GetSpaces().GetHudInverse().ty, -c.ty);
        float rect[4] = {};
        pPart->GetHudLayout().GetInventoryRect(rect);
        EXPECT_EQ(std::vector<float>(rect, rect + 4), (std::vector<float>{c.tx, c.ty, c.tx + 1024.0f, c.ty + 150.0f}));
        pPart->GetChapter().ClearLocationsAndObjects();
    }
}

TEST_F(HudAndHints, HudSpriteHeightsFollowTheSpriteScaleWithRounding)
{
    CTestPart& part = Load();
    // The load places the HUD: the panel of 1024 x 150 at the bottom of 1024 x 768.
    EXPECT_EQ(part.GetSpaces().GetHud().tx, 7.0f);
    EXPECT_EQ(part.GetSpaces().GetHud().ty, 618.0f);
    EXPECT_EQ(part.GetHudLayout().GetHudSpriteHeight("inv-top-9"), 29);
    // 41 at scale 512: (41 x 128 + 128) >> 8 = 21, not the truncated 20.
    EXPECT_EQ(part.GetHudLayout().GetHudSpriteHeight("hint_dlg_left_half"), 21);
    EXPECT_EQ(part.GetHudControls().GetCoinBoardHeight(), 56);
    EXPECT_THROW(part.GetHudLayout().GetHudSpriteHeight("no-such-sprite"), Engine::CException);
}

TEST_F(HudAndHints, ALayoutForANewScreenPlacesTheHudAgain)
{
    CTestPart& part = Load();
    SetScreen(1280, 720);
    part.GetDialogSteps().Relayout();
    EXPECT_EQ(part.GetSpaces().GetHud().tx, 135.0f);
    EXPECT_EQ(part.GetSpaces().GetHud().ty, 570.0f);
    EXPECT_EQ(part.GetSpaces().GetHudInverse().ty, -570.0f);
}

TEST_F(HudAndHints, TheCoinBoardOffsetEasesWithTheExpansionAndStandsStillWhenTheShiftIsTheHeight)
{
    CTestPart& part = Run();
    Frames(1.0);
    CQuestLocationController* pLocation = part.GetChapter().GetCurrentLocation();
    ASSERT_NE(pLocation, nullptr);
    // Runs frames until the expansion reaches the value (none when it is there), at most two seconds of them.
    const auto slideTo = [](TestSupport::CGameTestApp& app, const CQuestLocationController& location, float fTarget) {
        for (int32_t i = 0; i < 400 && location.GetCoinPanelExpansion() < fTarget; ++i)
            app.RunFrame(5);
        return location.GetCoinPanelExpansion();
    };
    m_app.MovePointer(500, 0);
    // Board height 60, shift 12: (e - 1) x 48, truncated.
    for (const auto& [fTarget, nOffset] :
         std::vector<std::pair<float, int32_t>>{{0.0f, -48}, {0.25f, -42}, {0.5f, -24}, {0.9f, -0}, {1.0f, 0}}) {
        const float p = slideTo(m_app, *pLocation, fTarget);
        ASSERT_NEAR(p, fTarget, 0.011f);
        const float e = Engine::EaseInOutQuad(p);
        EXPECT_EQ(part.GetHudControls().GetCoinBoardOffset(), static_cast<int32_t>((e - 1.0f) * 48.0f)) << p;
        if (fTarget == 0.0f || fTarget == 1.0f) {
            EXPECT_EQ(p, fTarget);
            EXPECT_EQ(part.GetHudControls().GetCoinBoardOffset(), nOffset);
        }
    }

    // A shift equal to the board's height: the board never moves.
    TestSupport::CGameTestApp app;
    app.ReadAchievementsSetting(false);
    Content::SChapterData still = m_chapter;
    TestSupport::CTempDir dir;
    still.omit = {"coin_board_down_shift"};
    still.settings = {{"coin_board_down_shift", "60"}};
    Content::WriteChapterData(dir.Path(), still);
    app.OpenContent(dir.File("data"));
    app.UseMainLoopFrames();
    CRefPtr<CTestPart> pStill(new CTestPart(&app, 0));
    app.SetCurrentState(CRefPtr<Engine::CGameState>(pStill.Get()));
    pStill->GetNavigation().StartChapter(false);
    for (int32_t i = 0; i < 50; ++i)
        app.RunFrame(20);
    const CQuestLocationController* pStillLocation = pStill->GetChapter().GetCurrentLocation();
    ASSERT_NE(pStillLocation, nullptr);
    app.MovePointer(500, 0);
    for (float fTarget : {0.0f, 0.3f, 0.7f, 1.0f}) {
        const float p = slideTo(app, *pStillLocation, fTarget);
        ASSERT_NEAR(p, fTarget, 0.011f);
        EXPECT_EQ(pStill->GetHudControls().GetCoinBoardOffset(), 0) << p;
    }
    pStill->GetChapter().ClearLocationsAndObjects();
    app.SetCurrentState(nullptr);
}

TEST_F(HudAndHints, TheCoinPanelHitTestDeflatesItsSidesOnlyWhileMinimized)
{
    CTestPart& part = Load();
    const CQuestLocationController& location = Enter(1);
    // Newly entered, the board is minimized.
    ASSERT_EQ(location.GetCoinPanelExpansion(), 0.0f);
    // Board 200 x 60 centred on 1024: x 412..612; offset -48, so y -48..12; side deflate 10.
    struct SCase {
        int32_t x, y;
        bool bExpanded, bMinimized;
    };
    for (const SCase& c : {SCase{412, 0, true, false}, SCase{421, 0, true, false}, SCase{422, 0, true, true},
                           SCase{601, 0, true, true}, SCase{602, 0, true, false}, SCase{611, 0, true, false},
                           SCase{612, 0, false, false}, SCase{500, 11, true, true}, SCase{500, 12, false, false},
                           SCase{500, -48, true, true}, SCase{500, -49, false, false}}) {
        SCOPED_TRACE(c.x * 1000 + c.y);
        EXPECT_EQ(part.GetHudControls().HitTestCoinPanel(false, c.x, c.y), c.bExpanded);
        EXPECT_EQ(part.GetHudControls().HitTestCoinPanel(true, c.x, c.y), c.bMinimized);
    }
}

// The pointer moves through the window on the application's frames; the coin board slides down (its expansion
// rises by 2 a second) while the pointer rests on it.
TEST_F(HudAndHints, TheCoinBoardSlidesDownUnderThePointerWhileThePlayerIsFree)
{
    CTestPart& part = Run();
    Frames(1.0);
    CQuestLocationController* pLocation = part.GetChapter().GetCurrentLocation();
    ASSERT_NE(pLocation, nullptr);
    ASSERT_EQ(pLocation->GetCoinPanelExpansion(), 0.0f);
    // x 415 lies on the board (412..612) but not on the minimized board's hit area (422..601).
    m_app.MovePointer(415, 0);
    Frames(0.5);
    EXPECT_EQ(pLocation->GetCoinPanelExpansion(), 0.0f) << "the minimized board's sides are deflated";
    // On the minimized area it starts sliding; past an expansion of 0.1 the whole board counts.
    m_app.MovePointer(500, 0);
    Frames(0.1);
    ASSERT_NEAR(pLocation->GetCoinPanelExpansion(), 0.2f, 1e-4f);
    m_app.MovePointer(415, 0);
    Frames(0.2);
    EXPECT_NEAR(pLocation->GetCoinPanelExpansion(), 0.6f, 1e-4f);
    Frames(0.5);
    EXPECT_EQ(pLocation->GetCoinPanelExpansion(), 1.0f);
    // Off the board it slides back up.
    m_app.MovePointer(415, 300);
    Frames(0.5);
    EXPECT_EQ(pLocation->GetCoinPanelExpansion(), 0.0f);

    // The combine dialog, opened by its HUD button, keeps the player busy: the board stays up under the pointer
    // until a click beside the dialog closes it.
    ClickHud(1012);
    Frames(1.0);
    ASSERT_TRUE(part.GetDialogs().GetCombine());
    m_app.MovePointer(500, 0);
    Frames(0.5);
    EXPECT_EQ(pLocation->GetCoinPanelExpansion(), 0.0f);
    m_app.Click({1.0f, 300.0f});
    m_app.MovePointer(500, 0);
    Frames(1.0);
    ASSERT_FALSE(part.GetDialogs().GetCombine());
    EXPECT_EQ(pLocation->GetCoinPanelExpansion(), 1.0f);
}

TEST_F(HudAndHints, TheInvisibleZoneCheckReportsTheShareOfEachObjectInTheSideStrips)
{
    CTestPart& part = Load();
    m_pPart->GetChapter().ClearLocationsAndObjects();
    CQuestLocationController& location0 = Location("place/chapter1/location0.place");
    Object(location0, "start_item", -50, 0, 100, 50);
    CQuestLocationController& location1 = Location();
    Object(location1, "left", -25, 100, 100, 50);
    Object(location1, "wide", -10, 200, 1100, 50);
    Object(location1, "middle", 400, 300, 100, 50);
    Object(location1, "right", 1000, 400, 100, 50);
    TestSupport::CLogCapture log;
    part.GetDebugChecks().CheckInvisibleZones();
    EXPECT_TRUE(log.HasLine("[Check objects in invisible zones begin]"));
    EXPECT_TRUE(log.HasLine("Object left (75%) at left invisible part."));
    EXPECT_TRUE(log.HasLine("Object wide (6%) at left invisible part."));
    EXPECT_TRUE(log.HasLine("Object wide (6%) at right invisible part."));
    EXPECT_TRUE(log.HasLine("Object right (24%) at right invisible part."));
    EXPECT_TRUE(log.HasLine("[Check objects in invisible zones end]"));
    int nFindings = 0;
    for (const std::string& line : log.Lines())
        nFindings += line.find("invisible part.") != std::string::npos;
    EXPECT_EQ(nFindings, 4);
}

TEST_F(HudAndHints, TheSpriteFrameCheckCountsFramesByKindAndPlace)
{
    CTestPart& part = Load();
    m_pPart->GetChapter().ClearLocationsAndObjects();
    CQuestLocationController& location0 = Location("place/chapter1/location0.place");
    // An inventory position on the block makes the object an inventory item.
    CQuestObject& start = Object(location0, "start_item", 0, 0, 50, 50, 4);
    SetObjectInt(start, "InventoryPosition", 0);
    CQuestObject& good = Object(location0, "good_start", 0, 0, 50, 50, 3);
    SetObjectInt(good, "InventoryPosition", 1);
    CQuestLocationController& location1 = Location();
    CQuestObject& item = Object(location1, "item", 0, 0, 50, 50, 2);
    SetObjectInt(item, "InventoryPosition", 2);
    CQuestObject& hidden = Object(location1, "feather", 0, 0, 50, 50, 3);
    SetObjectBool(hidden, "ClassicHiddenObject", true);
    CQuestObject& plain = Object(location1, "plain", 0, 0, 50, 50, 1);
    (void)plain;
    TestSupport::CLogCapture log;
    part.GetDebugChecks().CheckSpriteFrames();
    EXPECT_TRUE(log.HasLine("Loc0 Object: start_item ( 4 frames, should have 3: Inventory,Shadow,toFind)"));
    EXPECT_TRUE(log.HasLine("Inv  Object: item ( 2 frames, should have 4: onLocation,Inventory,Shadow,toFind)"));
    EXPECT_TRUE(log.HasLine("HO   Object: feather (3 frames, should have 1 or 2)"));
    EXPECT_TRUE(log.HasLine("Object: start_item ( sprite not in items.spr)"));
    for (const std::string& line : log.Lines()) {
        EXPECT_EQ(line.find("good_start ( 3"), std::string::npos) << line;
        EXPECT_EQ(line.find("plain"), std::string::npos) << line;
    }
}

TEST_F(HudAndHints, TheLogicDumpWritesReadableDocumentsOnlyIntoAnExistingFolder)
{
    m_chapter.hiddenObjectLogic = {1};
    CTestPart& part = Load();
    TestSupport::CTempDir work;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(work.Path());
    part.GetDebugChecks().DumpLogic();
    EXPECT_FALSE(std::filesystem::exists("logic_check"));
    std::filesystem::create_directory("logic_check");
    part.GetDebugChecks().DumpLogic();
    std::filesystem::current_path(previous);
    for (const char* pName : {"chapter1.logic", "chapter1_ho1.logic"}) {
        SCOPED_TRACE(pName);
        const std::string path = work.File(std::string("logic_check/") + pName);
        ASSERT_TRUE(std::filesystem::exists(path));
        FILE* pFile = std::fopen(path.c_str(), "rb");
        ASSERT_NE(pFile, nullptr);
        CStdioFileStream stream(pFile, true);
        CArchive archive(&stream, false);
        LogicSDK::CLogicDocument document;
        EXPECT_NO_THROW(document.Serialize(archive));
        EXPECT_FALSE(document.m_layers.empty());
    }
}

TEST_F(HudAndHints, TheChargeRisesByTheSettingOfTheModeAndPlaceAndByOneInCheatMode)
{
    CTestPart& part = Load();
    CQuestLocationController& plain = Location();
    CQuestObject& item = Object(plain, "item", 0, 0, 10, 10);
    CQuestLocationController& scene = Location("place/chapter1/scene1.place", true);
    scene.SetItemsToFind({&item});
    struct SCase {
        bool bExpert, bScene, bCheats;
        float fSeconds;
    };
    for (const SCase& c : {SCase{false, false, false, 60.0f}, SCase{false, true, false, 30.0f},
                           SCase{true, false, false, 120.0f}, SCase{true, true, false, 90.0f},
                           SCase{true, true, true, 1.0f}}) {
        SCOPED_TRACE(c.bExpert * 100 + c.bScene * 10 + c.bCheats);
        // The player of the mode, loaded from the saved profiles.
        TestSupport::SSavedProfile saved;
        saved.bGameModeChosen = true;
        saved.bExpertMode = c.bExpert;
        TestSupport::LoadSavedProfile(m_app, m_dir.Path(), saved);
        part.GetChapter().SetCurrentLocation(c.bScene ? &scene : &plain);
        m_app.m_bCheatsActive = c.bCheats;
        part.GetHints().SetCharge(0.0f);
        part.GetHintButton().UpdateHintCharge(1.0, 0.25);
        EXPECT_FLOAT_EQ(part.GetHints().GetCharge(), 0.25f / c.fSeconds);
        EXPECT_TRUE(part.GetHintButton().GetControl()->m_nStyle & Engine::Controls::STYLE_DISABLED);
    }
    // Busy (the darkening behind a talking character): the button is disabled and nothing charges.
    ShowCharacterFor(0.25);
    ASSERT_EQ(part.GetFrame().GetCharacterDim(), 1.0f);
    const float fCharge = part.GetHints().GetCharge();
    part.GetHintButton().GetControl()->m_nStyle &= ~Engine::Controls::STYLE_DISABLED;
    part.GetHintButton().UpdateHintCharge(1.0, 0.25);
    EXPECT_EQ(part.GetHints().GetCharge(), fCharge);
    EXPECT_TRUE(part.GetHintButton().GetControl()->m_nStyle & Engine::Controls::STYLE_DISABLED);
}

TEST_F(HudAndHints, AFullChargeCelebratesOncePerRechargeUnlessTheHudIsHiddenButTheFaderGoesToOneAnyway)
{
    CTestPart& part = Load();
    Enter(1);
    m_app.m_bCheatsActive = true;
    ASSERT_TRUE(part.GetResources().GetCreatedAbsEffects());
    ASSERT_TRUE(part.GetHud().GetFader());
    const int32_t nBefore = part.GetResources().GetCreatedAbsEffects()->GetEmitterCount();
    for (int i = 0; i < 4; ++i)
        part.GetHintButton().UpdateHintCharge(1.0 + i, 0.4);
    EXPECT_EQ(part.GetHints().GetCharge(), 1.0f);
    EXPECT_EQ(part.GetResources().GetCreatedAbsEffects()->GetEmitterCount(), nBefore + 1);
    EXPECT_FALSE(part.GetHintButton().GetControl()->m_nStyle & Engine::Controls::STYLE_DISABLED);
    EXPECT_EQ(part.GetHud().GetFader()->GetCurrent(), 1);
    EXPECT_FALSE(part.GetHud().GetFader()->IsFading()) << "the cross-fade started at 3.0 ran out by 4.0";

    // Spent and recharged with the inventory hidden after a scene: no effect, the fader still fills.
    part.GetHints().SetCharge(0.0f);
    part.GetHud().GetFader()->SetTarget(0, 5.0);
    FireHideInventoryConnector();
    for (int i = 0; i < 3; ++i)
        part.GetHintButton().UpdateHintCharge(6.0 + i, 0.4);
    EXPECT_EQ(part.GetResources().GetCreatedAbsEffects()->GetEmitterCount(), nBefore + 1);
    EXPECT_EQ(part.GetHud().GetFader()->GetCurrent(), 1);
    EXPECT_TRUE(part.GetHud().GetFader()->IsFading());
    // The growing picture followed the charge up to its full length.
    EXPECT_DOUBLE_EQ(part.GetHud().GetFader()->GetEntry(0).m_dAnimTime,
                     GetPlaceSubSceneDuration(*part.GetResources().GetCommonPlace(), "pumpkin_growing"));
}

TEST_F(HudAndHints, F2LightsTheLocationsHintTargetsAndFillsTheCharge)
{
    // Objects of location1 and one of location2; those with an outline in their place's "stroke" layer are the hint
    // targets. The inactive one starts so (its "InitFlags" shows it without activating it).
    struct SObject {
        const char* pName;
        const char* pLocation;
        bool bOutline;
        int32_t nInitFlags;
    };
    static constexpr SObject kObjects[] = {{"target", "location1", true, 3},
                                           {"inactive", "location1", true, 2},
                                           {"plain", "location1", false, 3},
                                           {"elsewhere", "location2", true, 3}};
    for (const SObject& object : kObjects) {
        m_chapter.locationObjects[object.pLocation].push_back({object.pName, 100.0f, 100.0f, 10.0f, 10.0f, "", ""});
        if (object.bOutline) {
            std::vector<Content::SPlaceLayer>& layers = m_chapter.locationLayers[object.pLocation];
            if (layers.empty())
                layers.push_back({"stroke", {}});
            layers[0].objects.push_back({object.pName, 100.0f, 100.0f, 10.0f, 10.0f, "", ""});
        }
    }
    m_chapter.chapterLogic = [](LogicSDK::CLogicDocument& document) {
        for (const SObject& object : kObjects) {
            LogicSDK::CLogicBlock* pBlock =
                TestSupport::AddBlock(document, document.m_layers[0], document.CreateObjectBlock(), object.pName);
            const std::string place = std::string("place/chapter1/") + object.pLocation + ".place";
            TestSupport::SetObject(pBlock->m_properties, "PlaceObject",
                                   TestSupport::PlacePath(place.c_str(), "bg", {object.pName}));
            TestSupport::SetInt(pBlock->m_properties, "InitFlags", object.nInitFlags);
        }
    };
    CTestPart& part = Load();
    Enter(1);
    const auto object = [&](const char* pName) -> CQuestObject& {
        for (CQuestObject* pObject : part.GetChapter().GetQuestObjects())
            if (pObject->GetObjectBlock() != nullptr && pObject->GetObjectBlock()->m_sName.Equals(pName))
                return *pObject;
        throw std::runtime_error(pName);
    };
    CQuestObject& target = object("target");
    CQuestObject& inactive = object("inactive");
    CQuestObject& elsewhere = object("elsewhere");
    CQuestObject& plain = object("plain");
    ASSERT_FALSE(inactive.IsActive());
    m_app.m_bCheatsActive = true;
    // F2 goes down through the window; the application's frame polls it.
    m_app.UseMainLoopFrames();
    m_app.GetInput()->OnKeyDown(Engine::KEY_F2);
    m_app.RunFrame(20);
    part.GetHintButton().UpdateHintCharge(1.0, 0.0);
    EXPECT_EQ(part.GetHints().GetCharge(), 1.0f);
    EXPECT_EQ(target.GetHintGlow(), 1.0f);
    EXPECT_EQ(inactive.GetHintGlow(), 0.0f);
    EXPECT_EQ(elsewhere.GetHintGlow(), 0.0f);
    EXPECT_EQ(plain.GetHintGlow(), 0.0f);
}

TEST_F(HudAndHints, TheMapCommandLogsItsSurveyLineAndMessageIdsAreDropped)
{
    // The chapter starts in its location "harbour".
    m_chapter.locations = {"location0", "harbour", "location2"};
    CTestPart& part = Run();
    Frames(1.0);
    ASSERT_EQ(part.GetChapter().GetCurrentLocation()->GetName(), Engine::CString("harbour"));

    // The message bar shows with a message. Clicked, it answers the HUD, but it is no command: a tutorial step that
    // asks for it hears of the click, and the answer is dropped.
    part.GetLogicHost().ShowFailFeedback("Not here", 0, 0);
    Frames(0.6);
    CRefPtr<CQuestTutorial> pTutorial(new CQuestTutorial());
    TestSupport::LoadTutorialXml(*pTutorial,
                                 "<tutorial><part id=\"1\"><step button_to_click=\"1008\"/></part></tutorial>");
    part.GetWindows().SetTutorial(pTutorial);
    ClickHud(1008);
    EXPECT_TRUE(pTutorial->GetStep()->IsButtonClicked());
    EXPECT_EQ(part.GetHud().GetHudDialog()->GetMenuResult(), 0);
    part.GetWindows().SetTutorial(nullptr);
    // The message text has no area of its own in this layout, and the load hides the map button for good (the
    // chapter has no map): their answers stand for the clicks.
    part.GetHud().GetHudDialog()->AnswerMenu(1006);
    part.GetHudControls().HandleHudCommand(1.0, 0.1, 1.0, 0.1);
    EXPECT_EQ(part.GetHud().GetHudDialog()->GetMenuResult(), 0);
    EXPECT_EQ(part.GetHints().GetMapPresses(), 0);

    part.GetProgress().RestorePlayTime(12.5);
    TestSupport::CLogCapture log;
    Engine::CLogger::GetInstance().SetSurveyLogging(true);
    part.GetHud().GetHudDialog()->AnswerMenu(1003);
    part.GetHudControls().HandleHudCommand(1.0, 0.1, 1.0, 0.1);
    Engine::CLogger::GetInstance().SetSurveyLogging(false);
    EXPECT_EQ(part.GetHints().GetMapPresses(), 1);
    EXPECT_EQ(part.GetHud().GetHudDialog()->GetMenuResult(), 0);
    bool bSurvey = false;
    for (const std::string& line : log.Lines())
        bSurvey |= line.find("SURVEY: CHAPTER") != std::string::npos &&
                   line.find("_MAP_PRESSED_1_LOCATION_<harbour> = 12.5") != std::string::npos;
    EXPECT_TRUE(bSurvey);
}

TEST_F(HudAndHints, ThePageArrowsMoveTheInventoryUnlessInputIsBlockedOrTheTutorialRefuses)
{
    UseSevenCells();
    CTestPart& part = Run();
    Frames(1.0);
    PickUpItems(20);
    ASSERT_EQ(part.GetInventory()->GetVisibleCount(), 7);
    Frames(0.1);
    ClickHud(1010);
    EXPECT_EQ(part.GetInventory()->GetFirstVisible(), 7);

    // A tutorial step that asks for button 1009 lets only that button through, and hears of its press.
    CRefPtr<CQuestTutorial> pTutorial(new CQuestTutorial());
    TestSupport::LoadTutorialXml(*pTutorial, "<tutorial><part id=\"1\"><step button_to_click=\"1009\"/></part></tutorial>");
    part.GetWindows().SetTutorial(pTutorial);
    ClickHud(1010);
    EXPECT_EQ(part.GetInventory()->GetFirstVisible(), 7);
    EXPECT_EQ(part.GetHud().GetHudDialog()->GetMenuResult(), 0);
    EXPECT_FALSE(pTutorial->GetStep()->IsButtonClicked());
    ClickHud(1009);
    EXPECT_EQ(part.GetInventory()->GetFirstVisible(), 0);
    EXPECT_TRUE(pTutorial->GetStep()->IsButtonClicked());
    part.GetWindows().SetTutorial(nullptr);

    // A completed location's countdown blocks the input: the arrow's click goes unanswered while it runs.
    part.GetNavigation().OnLocationComplete(nullptr);
    ClickHud(1010);
    ASSERT_TRUE(part.GetDialogs().IsLocationCompletePending());
    EXPECT_EQ(part.GetInventory()->GetFirstVisible(), 0);
}

TEST_F(HudAndHints, TheCombineButtonOpensTheCombineDialogUnderWhichOnlyThePageArrowsWork)
{
    // The road's HUD shows from the load; its buttons are clicked through the window and the game part's HUD step
    // takes the answer.
    m_chapter.bRoadDialogs = true;
    UseSevenCells();
    CTestPart& part = Load();
    m_app.UseMainLoopFrames();
    PickUpItems(20);
    ASSERT_EQ(part.GetInventory()->GetVisibleCount(), 7);
    // Presses on nothing in a hidden-object scene, one more than the content allows, freeze the cursor.
    const auto scene = std::find_if(part.GetChapter().GetLocations().begin(), part.GetChapter().GetLocations().end(),
                                    [](const CQuestLocationController* p) { return p->IsHiddenObjectScene(); });
    ASSERT_NE(scene, part.GetChapter().GetLocations().end());
    Enter(**scene);
    m_app.SetLast(true);
    for (int32_t i = 0; i < 4; ++i)
        part.GetInteraction().UpdateMisclicks(false, true, nullptr, 0.02);
    Enter(1);
    ASSERT_TRUE(part.GetInput().IsCursorFrozen());
    ClickHud(1012);
    part.GetHudControls().HandleHudCommand(1.0, 0.1, 1.0, 0.1);
    ASSERT_TRUE(part.GetDialogs().GetCombine());
    EXPECT_EQ(part.GetInput().GetFreezeTime(), 0.0);
    EXPECT_EQ(part.GetInput().GetMisclicks(), 0);
    ASSERT_TRUE(part.IsInputBlocked());

    // The HUD's step shows the arrows for more items than the page holds.
    part.GetInteraction().UpdateHudButtons(true, 1.0f);
    ClickHud(1010);
    part.GetHudControls().HandleHudCommand(1.0, 0.1, 1.0, 0.1);
    EXPECT_EQ(part.GetInventory()->GetFirstVisible(), 7);
    EXPECT_EQ(part.GetHud().GetHudDialog()->GetMenuResult(), 0);
    // The trophy button stands on the coin board, which stays up off the screen while the dialog keeps the player
    // busy: its answer stands for the click.
    part.GetHud().GetHudDialog()->AnswerMenu(1013);
    part.GetHudControls().HandleHudCommand(1.0, 0.1, 1.0, 0.1);
    EXPECT_EQ(part.GetHud().GetHudDialog()->GetMenuResult(), 1013) << "the trophy room waits";
    part.GetHud().GetHudDialog()->ClearMenuResult();
}

// The book (1005) and the combine (1012) buttons, clicked through the window with the cursor frozen by misclicks and
// the caption of an inventory item and the HUD's message shown: the command ends the freeze and the misclicks and
// hides the caption and the message.
TEST_F(HudAndHints, TheBookButtonEndsTheMisclicksAndHidesTheItemCaptionAndTheMessage)
{
    ExpectCommandEndsMisclicksAndHidesLabels(1005);
}

TEST_F(HudAndHints, TheCombineButtonEndsTheMisclicksAndHidesTheItemCaptionAndTheMessage)
{
    ExpectCommandEndsMisclicksAndHidesLabels(1012);
}

TEST_F(HudAndHints, TheGlowTimerRestartsAtThePeriodPlusTheSpreadOfTwoDrawsAndAtOneSecondInCheatMode)
{
    CTestPart& part = Load();
    Enter(1);
    part.GetClocks().Start(0.0, 0.0);
    Engine::GetGlobalRandom().Seed(5);
    Engine::CRandom copy;
    copy.Seed(5);
    part.GetHints().SetGlowTimer(0.05f);
    part.GetHintButton().UpdateHintGlow(true, 0.1);
    const float u1 = static_cast<float>(copy.Next()) / 4294967295.0f;
    const float u2 = static_cast<float>(copy.Next()) / 4294967295.0f;
    EXPECT_FLOAT_EQ(part.GetHints().GetGlowTimer(), 10.0f + 4.0f * (u1 - u2));

    // No glow while it is not due, with a puzzle open, or in expert mode.
    part.GetHintButton().UpdateHintGlow(true, 0.1);
    EXPECT_FLOAT_EQ(part.GetHints().GetGlowTimer(), 10.0f + 4.0f * (u1 - u2) - 0.1f);
    m_app.m_bCheatsActive = true;
    part.GetHints().SetGlowTimer(-1.0f);
    part.GetHintButton().UpdateHintGlow(false, 0.1);
    EXPECT_EQ(part.GetHints().GetGlowTimer(), 1.0f);
    TestSupport::SSavedProfile expert;
    expert.bGameModeChosen = true;
    expert.bExpertMode = true;
    TestSupport::LoadSavedProfile(m_app, m_dir.Path(), expert);
    part.GetHints().SetGlowTimer(-1.0f);
    part.GetHintButton().UpdateHintGlow(true, 0.1);
    EXPECT_EQ(part.GetHints().GetGlowTimer(), -1.0f);
}

TEST_F(HudAndHints, ADraggedItemShowsTheFrameOfItsKind)
{
    struct SCase {
        int32_t nFrames;
        bool bPart;
        int32_t nFrame;
    };
    for (const SCase& c : {SCase{1, false, 0}, SCase{2, false, 0}, SCase{3, false, 1}, SCase{4, false, 1},
                           SCase{5, false, 0}, SCase{1, true, 0}, SCase{2, true, 1}}) {
        EXPECT_EQ(CInventoryPanel::GetDraggedItemFrame(c.nFrames, c.bPart), c.nFrame) << c.nFrames << c.bPart;
    }
}

TEST_F(HudAndHints, AnOpaqueTrophyRoomSkipsTheWorldAndTheHudButDrawsTheInventoryStep)
{
    CTestPart& part = Load();
    std::vector<std::string> draws;
    CDrawnLocation location(&part, draws);
    location.SetName("here");
    part.GetChapter().SetCurrentLocation(&location);
    CRefPtr<CDrawnInventory> pInventory(new CDrawnInventory(draws));
    pInventory->SelectItem(&Object(Location(), "key", 0, 0, 10, 10), false);
    part.GetWindows().SetInventory(pInventory);
    part.Render();
    EXPECT_EQ(draws, (std::vector<std::string>{"here 1.000/1.000/0/0", "inventory", "top", "dragged"}));

    // The room opened as the HUD's trophy command opens it.
    draws.clear();
    part.GetHudControls().OpenTrophyRoom();
    part.Render();
    EXPECT_EQ(draws, (std::vector<std::string>{"dragged"}));

    draws.clear();
    part.GetHud().GetTrophyRoomDialog()->SetSeeThrough(true);
    part.Render();
    EXPECT_EQ(draws, (std::vector<std::string>{"here 1.000/1.000/0/0", "inventory", "top", "dragged"}));
    part.GetChapter().SetCurrentLocation(nullptr);
}

TEST_F(HudAndHints, TheTrophyRoomOpensOnThePlayersProfileAndDrawsTheRoomThroughItsOwnDrawing)
{
    m_app.AddActiveProfile();
    CTestPart& part = Run();
    Frames(1.0);
    ASSERT_TRUE(part.GetHud().GetTrophyRoom());
    EXPECT_EQ(part.GetHud().GetTrophyRoom()->GetProfile(), nullptr);
    // The trophy button stands on the coin board, which slides down under the pointer; then it is clicked.
    m_app.MovePointer(500, 0);
    Frames(0.6);
    ClickHud(1013);
    ASSERT_TRUE(part.GetHud().GetTrophyRoomDialog()->IsShown());
    // Without the profile the room would show no coins and nothing owned.
    EXPECT_EQ(part.GetHud().GetTrophyRoom()->GetProfile(), m_app.GetProfileObject());
    EXPECT_NE(part.GetHud().GetTrophyRoom()->GetProfile(), nullptr);
}

TEST_F(HudAndHints, TheFrameDrawsTheHintIndicatorAtItsPointOverTheHud)
{
    CTestPart& part = Load();
    CRefPtr<CPointRecordingFader> pFader(new CPointRecordingFader(part.GetResources().GetCommonPlace().Get()));
    part.GetHud().SetFader(pFader);
    part.Render();
    // The current entry, then the overlay, both on the indicator's point.
    ASSERT_EQ(pFader->m_points.size(), 2u);
    for (const Engine::Geometry::CVector2& point : pFader->m_points) {
        EXPECT_EQ(point.x, static_cast<float>(part.GetHints().GetGlowPos().x));
        EXPECT_EQ(point.y, static_cast<float>(part.GetHints().GetGlowPos().y));
    }
    EXPECT_NE(part.GetHints().GetGlowPos().x, 0);
}

TEST_F(HudAndHints, ThePointerShowsWithTheHudOrWhileSomethingWaitsForThePlayer)
{
    CTestPart& part = Load();
    part.Render();
    EXPECT_EQ(m_app.GetCursorShown(), 1);
    FireHideInventoryConnector();
    part.Render();
    EXPECT_EQ(m_app.GetCursorShown(), 0);
    ShowCharacterFor(0.125);
    ASSERT_EQ(part.GetFrame().GetCharacterDim(), 0.5f);
    part.Render();
    EXPECT_EQ(m_app.GetCursorShown(), 1);
}

TEST_F(HudAndHints, BeforeTheChapterStartTheFrameDrawsNoLocationButEverythingElse)
{
    CTestPart& part = Load();
    std::vector<std::string> draws;
    CDrawnLocation source(&part, draws);
    source.SetName("source");
    part.GetTransition().SetSource(&source);
    part.GetTransition().StartTweens(nullptr);
    part.GetWindows().SetInventory(CRefPtr<CDrawnInventory>(new CDrawnInventory(draws)));
    ASSERT_EQ(part.GetChapter().GetCurrentLocation(), nullptr);
    EXPECT_NO_THROW(part.Render());
    EXPECT_EQ(draws, (std::vector<std::string>{"inventory", "top"}));
    part.GetTransition().End();
}

namespace {

// Records the colours of the filled rectangles (the black overlays).
class CFillRecordingGraphics : public TestSupport::CNullGameGraphics {
public:
    void FillRect(float, float, float, float, uint32_t nColour) override { m_fills.push_back(nColour); }
    std::vector<uint32_t> m_fills;
};

}  // namespace

TEST_F(HudAndHints, TheFrameDarkensBeneathTheShownPauseAndDrawsTheExitFadeLast)
{
    CTestPart& part = Load();
    // The player confirmed leaving; the start fade and the exit fade have run their course.
    part.StepUpdate(100.0, 0.0);
    part.StartExitFade();
    part.StepUpdate(101.5, 1.5);
    ASSERT_FALSE(part.GetFades().IsStartFadeOn());
    ASSERT_FLOAT_EQ(part.GetFades().GetExitFade()->GetValue(), 1.0f);
    CFillRecordingGraphics fills;
    m_app.SetGameGraphics(&fills);
    part.GetDialogs().SetPause(part.GetDialogSteps().BuildDialog<CPuzzleDlg>("gamepause", nullptr));
    CPuzzleDlg& pause = *part.GetDialogs().GetPause();
    SetStyleBits(&pause, Engine::Controls::STYLE_VISIBLE, true);
    // Halfway through its show of a second, which eases out: at half alpha after 1 - 1 / sqrt(2) seconds.
    pause.Show();
    pause.Update(0.0, 0.0);
    const double fHalf = 1.0 - std::sqrt(0.5);
    pause.Update(fHalf, fHalf);
    ASSERT_FLOAT_EQ(pause.GetAlpha(), 0.5f);
    part.Render();
    // "render_black_max_alpha" 0.6 at half the pause's alpha, then the whole exit fade.
    EXPECT_EQ(fills.m_fills, (std::vector<uint32_t>{0x4C000000u, 0xFF000000u}));
    m_app.SetGameGraphics(nullptr);
}

TEST_F(HudAndHints, TheTrophyRoomBuysOnResult2010AndTheAchievementsViewClosesOn2220)
{
    m_app.ReadAchievementsSetting(true);
    // The sounds reach the recording driver, where their plays are counted.
    CSoundManager& sound = CSoundManager::GetInstance();
    sound.SetDriver(std::make_unique<TestSupport::CRecordingSoundDriver>(&sound));
    // The main menu's content gives the buy dialog's text and the medals' pop-in sound.
    CTestPart& part = Load(true);
    m_app.UseMainLoopFrames();
    ASSERT_TRUE(part.GetHud().GetAchievementsDialog());
    ASSERT_TRUE(part.GetHud().GetAchievementViewDialog());
    // The player has the vase's price and the lamp's (5 and 40 coins) and three achievements whose medals have not
    // been shown yet.
    TestSupport::SSavedProfile saved;
    saved.nCoins = 45;
    for (int32_t nId : Content::AchievementIds())
        if (saved.earnedAchievements.size() < 3 && nId / 100 != 3 && nId / 100 != 5)
            saved.earnedAchievements.push_back(nId);
    TestSupport::LoadSavedProfile(m_app, m_dir.Path(), saved);
    // The room the load read from the content's trophy file, with the vase (cost 5) and the achievement's cup.
    const CRefPtr<CTrophyRoom> pRoom = part.GetHud().GetTrophyRoom();
    ASSERT_TRUE(pRoom);
    ASSERT_EQ(pRoom->GetTrophyCount(), 3);
    CTrophyRoom::CTrophy& vase = pRoom->GetTrophy(0);
    CTrophyRoom::CTrophy& lamp = pRoom->GetTrophy(1);
    // The room opens as the HUD's trophy command opens it: it shows the player's medals still to pop in.
    part.GetHudControls().OpenTrophyRoom();
    ASSERT_EQ(pRoom->GetPopInQueue().size(), 3u);
    const std::string silent = pRoom->GetPopInQueue()[1]->GetName().CStr();
    const std::string announced = pRoom->GetPopInQueue()[2]->GetName().CStr();
    // The room's scene plays a medal's sub-scene when it pops in; a medal without one plays nothing.
    TestSupport::AddSubScene(*part.GetResources().GetTrophyRoomPlace(), announced.c_str(), 5.0);
    CMenuDialog& roomDialog = *part.GetHud().GetTrophyRoomDialog();
    for (int i = 0; i < 100 && roomDialog.IsFading(); ++i)
        roomDialog.Update(0.1 * i, 0.1);
    ASSERT_FALSE(roomDialog.IsFading());
    // A press of the pointer on a trophy, the pointer brought onto the room's place through its view.
    const auto press = [&](float x, float y) {
        const Engine::Geometry::CVector2 at = part.GetSpaces().GetTrophyRoom().TransformPoint({x, y});
        m_app.LeftButton(false);
        m_app.RunFrame(20);
        m_app.MovePointer(static_cast<int32_t>(at.x), static_cast<int32_t>(at.y));
        m_app.LeftButton(true);
        m_app.RunFrame(20);
    };
    // The button let go, in the frame after the room's step took the press.
    const auto release = [&] {
        m_app.LeftButton(false);
        m_app.RunFrame(20);
    };
    // A press on the vase asks to buy it, and the room's step shows the buy dialog.
    press(250.0f, 390.0f);
    part.GetHudControls().UpdateTrophyRoom(1.0);
    release();
    ASSERT_TRUE(part.GetHud().GetTrophyBuyDialog()->IsShown());
    for (const std::string& medal : {silent, announced}) {
        part.GetHudControls().UpdateTrophyRoom(2.0);
        EXPECT_TRUE(pRoom->GetPendingTrophy().IsEmpty()) << medal;
    }
    // The buy dialog blocks the room: the vase under the pointer is no longer hovered.
    EXPECT_EQ(vase.GetHover(), 0.0f);
    EXPECT_FALSE(CSceneTimeline::HasEntry(part, silent.c_str()));
    EXPECT_TRUE(CSceneTimeline::HasEntry(part, announced.c_str()));
    const auto buySounds = [&] {
        return TestSupport::CountEffectPlays(part.GetCommonSampleBank().Get(), "trophy_buy");
    };
    const int nBuySounds = buySounds();
    part.GetHud().GetTrophyBuyDialog()->Answer(2010);
    part.GetHudControls().UpdateTrophyRoom(3.0);
    EXPECT_TRUE(vase.IsOwned());
    EXPECT_EQ(pRoom->GetTrophies().GetCoins(), 40);
    EXPECT_TRUE(CSceneTimeline::HasEntry(part, "vase"));
    EXPECT_EQ(buySounds(), nBuySounds + 1);
    EXPECT_EQ(vase.GetHover(), 0.0f);
    EXPECT_EQ(part.GetHud().GetTrophyBuyDialog()->GetResult(), -1);
    EXPECT_TRUE(part.GetHud().GetTrophyBuyDialog()->IsClosing());
    // The question answered again while it closes: the room refuses the vase it sold, and nothing sounds.
    part.GetHud().GetTrophyBuyDialog()->Answer(2010);
    part.GetHudControls().UpdateTrophyRoom(3.0);
    EXPECT_EQ(pRoom->GetTrophies().GetCoins(), 40);
    EXPECT_EQ(buySounds(), nBuySounds + 1);

    // Another answer closes the buy dialog without buying: the lamp, pressed once the dialog has faded out, stays
    // in the room.
    CMenuDialog& buy = *part.GetHud().GetTrophyBuyDialog();
    for (int i = 0; i < 100 && buy.IsShown(); ++i)
        buy.Update(3.0 + 0.1 * i, 0.1);
    ASSERT_FALSE(buy.IsShown());
    press(510.0f, 370.0f);
    part.GetHudControls().UpdateTrophyRoom(3.0);
    release();
    ASSERT_TRUE(buy.IsShown());
    buy.Answer(2011);
    part.GetHudControls().UpdateTrophyRoom(3.0);
    EXPECT_FALSE(lamp.IsOwned());
    EXPECT_EQ(pRoom->GetTrophies().GetCoins(), 40);

    // Request 3 opens the achievements view once the buy dialog has faded out; 2219 only resets, 2220 closes it.
    for (int i = 0; i < 100 && buy.IsShown(); ++i)
        buy.Update(13.0 + 0.1 * i, 0.1);
    ASSERT_FALSE(buy.IsShown());
    // A press on the achievement's cup.
    press(770.0f, 390.0f);
    part.GetHudControls().UpdateTrophyRoom(4.0);
    release();
    EXPECT_EQ(pRoom->GetRequest(), 0);
    CMenuDialog& achievements = *part.GetHud().GetAchievementsDialog();
    EXPECT_TRUE(achievements.m_nStyle & Engine::Controls::STYLE_VISIBLE);
    // Its fade in runs out.
    for (int i = 0; i < 100 && achievements.IsFading(); ++i)
        achievements.Update(4.0 + 0.1 * i, 0.1);
    ASSERT_FALSE(achievements.IsFading());
    achievements.Answer(2219);
    part.GetHudControls().UpdateTrophyRoom(5.0);
    EXPECT_EQ(achievements.GetResult(), -1);
    EXPECT_FALSE(achievements.IsFading());
    achievements.Answer(2221);
    part.GetHudControls().UpdateTrophyRoom(5.0);
    EXPECT_TRUE(part.GetHud().GetAchievementViewDialog()->m_nStyle & Engine::Controls::STYLE_VISIBLE);
    EXPECT_TRUE(achievements.m_nStyle & Engine::Controls::STYLE_INPUT_BLOCKED);
    achievements.Answer(2220);
    part.GetHudControls().UpdateTrophyRoom(6.0);
    EXPECT_TRUE(achievements.IsClosing());
}

TEST_F(HudAndHints, TheSharedRenderTargetIsMadeOnceWithTheGraphics)
{
    // A made device offers at least this format.
    m_app.Graphics().m_textureFormats = {Engine::Graphics::CPixelFormat::R8G8B8A8};
    CRefPtr<Engine::CReferenced> pTarget = m_app.GetSharedObject();
    auto* pRenderTarget = dynamic_cast<Engine::Graphics::CRenderTarget*>(pTarget.Get());
    ASSERT_NE(pRenderTarget, nullptr);
    EXPECT_EQ(pRenderTarget->m_nWidth, 256);
    EXPECT_EQ(pRenderTarget->m_nHeight, 256);
    EXPECT_EQ(m_app.GetSharedObject().Get(), pTarget.Get());
    EXPECT_EQ(m_app.Graphics().Stats().renderTargetsCreated, 1);
}

TEST_F(HudAndHints, TheFaceIsClearedToOpaqueBlackAndDrawnAsOneClampedQuadOfTheSharedTarget)
{
    m_app.Graphics().m_textureFormats = {Engine::Graphics::CPixelFormat::R8G8B8A8};
    CTestPart& part = Load();
    TestSupport::CGraphics_Null& graphics = m_app.Graphics();
    auto* pTarget = dynamic_cast<Engine::Graphics::CRenderTarget*>(m_app.GetSharedObject().Get());
    ASSERT_NE(pTarget, nullptr);
    const Engine::CRefPtr<Engine::Graphics::CRenderTarget> pBefore = graphics.GetRenderTarget();
    graphics.ClearCalls();
    part.GetRenderer().ClearCharacterTarget();
    ASSERT_EQ(graphics.Count("gClear"), 1);
    EXPECT_EQ(std::vector<float>({graphics.GetClearColor(0), graphics.GetClearColor(1), graphics.GetClearColor(2),
                                  graphics.GetClearColor(3)}),
              std::vector<float>({0.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(graphics.GetRenderTarget().Get(), pBefore.Get());

    Engine::Geometry::CMatrix23 moved;
    moved.tx = 100.0f;
    moved.ty = 50.0f;
    graphics.SetTransform(moved);
    graphics.ClearCalls();
    part.GetRenderer().DrawCharacterTarget(*pTarget, 0.5f);
    const std::vector<TestSupport::SGraphicsCall> draws = graphics.CallsNamed("gDrawPrimitive");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args[0], 7.0);
    const std::vector<Engine::Graphics::CQuadVertex> vertices = TestSupport::VerticesOf(draws[0]);
    ASSERT_EQ(vertices.size(), 4u);
    EXPECT_EQ(vertices[0].x, 100.0f);
    EXPECT_EQ(vertices[0].y, 50.0f);
    EXPECT_EQ(vertices[2].x, 356.0f);
    EXPECT_EQ(vertices[2].y, 306.0f);
    EXPECT_EQ(vertices[0].color >> 24, Engine::CColor::WhiteWithAlpha(0.5f) >> 24);
    const std::vector<TestSupport::SGraphicsCall> address = graphics.CallsNamed("gSetTextureAddress");
    ASSERT_FALSE(address.empty());
    EXPECT_EQ(address.back().args, (std::vector<double>{0.0, 2.0, 2.0}));
    const std::vector<TestSupport::SGraphicsCall> textures = graphics.CallsNamed("gSetTexture");
    ASSERT_FALSE(textures.empty());
    EXPECT_EQ(textures.back().object, pTarget);
}

TEST_F(HudAndHints, ACoinFliesToTheCounterCentreMovedByTheSettingsInTheHudsSpace)
{
    CTestPart& part = Load();
    const Engine::Geometry::CIntRect& coins = part.GetInventory()->GetCoinRect();
    EXPECT_EQ(std::vector<int32_t>({coins.left, coins.top, coins.right, coins.bottom}),
              std::vector<int32_t>({462, 52, 562, 76}));
    CQuestLocationController& location = Location();
    CQuestObject& coin = Object(location, "coin", 0, 0, 10, 10);
    coin.GetPlaceObject()->GetObject().SetTypeId(PlaceSDK::CPlaceObject::TYPE_SPRITE);
    part.GetHudControls().FlyCoinToCounter(&coin);
    // Centre (512, 64) moved by (-20, 0), then through the inverse of the HUD matrix (7, 618); the flight takes it
    // back to the screen and starts from the coin's centre there.
    EXPECT_TRUE(coin.IsFlying());
    EXPECT_EQ(coin.GetFlightCell(), -1);
    EXPECT_EQ(coin.GetFlightTarget(), (Engine::Geometry::CVector2{492.0f, 64.0f}));
    EXPECT_EQ(coin.GetFlightStart(), part.GetSpaces().GetView().TransformPoint({5.0f, 5.0f}));
    EXPECT_EQ(part.GetInventory()->GetPartsInFlight(), (std::vector<CQuestObject*>{&coin}));
}

namespace {

constexpr uint32_t kBlocked = Engine::Controls::STYLE_INPUT_BLOCKED;
constexpr uint32_t kVisible = Engine::Controls::STYLE_VISIBLE;

bool HasStyle(const Engine::Controls::CBaseControl* pControl, uint32_t nBit)
{
    return (pControl->m_nStyle & nBit) != 0;
}

// The control of the dialog placed at the desktop rectangle (its dialog at the desktop's corner).
Engine::Controls::CBaseControl& PlaceAt(Engine::Controls::CBaseControl& dialog, int32_t nId, int32_t l, int32_t t,
                                        int32_t r, int32_t b)
{
    dialog.MoveWindow(0, 0, 1024, 768);
    Engine::Controls::CBaseControl& control = *dialog.FindChild(nId);
    const Engine::Geometry::CIntRect parent = dialog.GetScreenOffset();
    control.MoveWindow(l - parent.left, t - parent.top, r - parent.left, b - parent.top);
    return control;
}

}  // namespace

TEST_F(HudAndHints, TheHintMenuAndShownGuideButtonsAndTheHoveredBackAndCombineButtonsAreOverTheUi)
{
    CTestPart& part = Load();
    Engine::Controls::CBaseControl& hud = *part.GetHud().GetHudDialog();
    SetStyleBits(&hud, kVisible, true);
    // The hint button counts from its centre less half the menu button's height: top 140 - 10.
    PlaceAt(hud, 1004, 100, 100, 140, 180);
    PlaceAt(*part.GetHud().GetMenuButtonDialog(), 1001, 300, 300, 340, 320);
    Engine::Controls::CBaseControl& guide = PlaceAt(hud, 1011, 500, 100, 540, 140);
    ASSERT_EQ(part.GetHud().GetHudDialog()->FindChild(1004)->GetScreenOffset().top, 100);
    SetStyleBits(&guide, kVisible, true);
    struct SCase {
        float x, y;
        bool bOver;
    };
    for (const SCase& c : {SCase{100, 130, true}, SCase{100, 129, false}, SCase{139, 179, true},
                           SCase{140, 150, false}, SCase{120, 180, false}, SCase{300, 300, true},
                           SCase{339, 319, true}, SCase{340, 300, false}, SCase{500, 100, true},
                           SCase{700, 700, false}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(part.GetInteraction().IsOverHudButtons({c.x, c.y}), c.bOver);
    }
    SetStyleBits(&guide, kVisible, false);
    EXPECT_FALSE(part.GetInteraction().IsOverHudButtons({500.0f, 100.0f})) << "a hidden guide button is not there";

    auto* pDesktop = static_cast<Engine::Controls::CDesktopManager*>(m_app.m_pDesktop);
    for (const int32_t nId : {1007, 1012, 1013}) {
        pDesktop->SetHover(hud.FindChild(nId).Get());
        EXPECT_EQ(part.GetInteraction().IsOverHudButtons({700.0f, 700.0f}), nId != 1013) << nId;
    }
    pDesktop->SetHover(nullptr);
}

TEST_F(HudAndHints, TheBackButtonWaitsForAWholeMessageFadeAndHidesWhileTheMapIsDisabled)
{
    CTestPart& part = Load();
    Engine::Controls::CBaseControl& back = *part.GetHud().GetHudDialog()->FindChild(1007);
    Engine::Controls::CBaseControl& map = *part.GetHud().GetHudDialog()->FindChild(1003);
    struct SCase {
        bool bMayOpen;
        bool bMapDisabled;
        float fFade;
        bool bBackBlocked, bBackVisible, bMapBlocked;
    };
    for (const SCase& c : {SCase{true, false, 1.0f, false, true, false}, SCase{true, false, 0.999f, true, true, false},
                           SCase{false, false, 1.0f, true, true, true}, SCase{false, true, 1.0f, true, false, true}}) {
        SCOPED_TRACE(testing::Message() << c.bMayOpen << c.bMapDisabled << " " << c.fFade);
        SetStyleBits(&back, kBlocked, true);
        SetStyleBits(&back, kVisible, true);
        SetStyleBits(&map, kBlocked, !c.bMapBlocked);
        FireConnector("DisableMap", c.bMapDisabled);
        ASSERT_EQ(part.GetPending().IsMapDisabled(), c.bMapDisabled);
        part.GetInteraction().UpdateHudButtons(c.bMayOpen, c.fFade);
        EXPECT_EQ(HasStyle(&back, kBlocked), c.bBackBlocked);
        EXPECT_EQ(HasStyle(&back, kVisible), c.bBackVisible);
        EXPECT_EQ(HasStyle(&map, kBlocked), c.bMapBlocked);
    }
}

TEST_F(HudAndHints, PageArrowsShowForMoreItemsThanThePageHoldsAndUnderTouchOnlyTowardsMoreItems)
{
    struct SCase {
        int32_t nTouch;
        int32_t nItems, nFirst;
        bool bBack, bOn;
    };
    // The road's HUD shows from the load, its arrows clicked through the window.
    m_chapter.bRoadDialogs = true;
    UseSevenCells();
    CTestPart& part = Load();
    m_app.UseMainLoopFrames();
    CQuestLocationController& location = Location();
    part.GetChapter().SetCurrentLocation(&location);
    location.SetItemsToFind({&Object(location, "item", 0, 0, 10, 10)});
    ASSERT_EQ(part.GetInventory()->GetVisibleCount(), 7);
    for (const SCase& c : {SCase{0, 7, 0, false, false}, SCase{0, 8, 0, true, true}, SCase{3, 8, 0, false, true},
                           SCase{3, 8, 7, true, false}, SCase{3, 20, 7, true, true}}) {
        SCOPED_TRACE(testing::Message() << c.nTouch << " " << c.nItems << " " << c.nFirst);
        // The items, with a page more behind the one to show: the forward arrow, clicked with the mouse, pages on;
        // then the items behind those asked for are used up (the row glides back only with the frames after).
        m_app.SetTouch(0);
        UseUpItems(part.GetInventory()->GetItemCount());
        PickUpItems(std::max(c.nItems, c.nFirst + 7));
        if (HasFatalFailure())
            return;
        for (int32_t nPage = 0; nPage < c.nFirst / 7; ++nPage)
            PageOn();
        UseUpItems(part.GetInventory()->GetItemCount() - c.nItems);
        ASSERT_EQ(part.GetInventory()->GetItemCount(), c.nItems);
        ASSERT_EQ(part.GetInventory()->GetFirstVisible(), c.nFirst);
        m_app.SetTouch(c.nTouch);
        part.GetInteraction().UpdateHudButtons(true, 1.0f);
        EXPECT_EQ(HasStyle(part.GetHud().GetHudDialog()->FindChild(1009).Get(), kVisible), c.bBack);
        EXPECT_EQ(HasStyle(part.GetHud().GetHudDialog()->FindChild(1010).Get(), kVisible), c.bOn);
    }
    m_app.SetTouch(0);
    UseUpItems(part.GetInventory()->GetItemCount());
}

TEST_F(HudAndHints, UnderTouchAPressEndsTheShownMessageAndCountsOverTheUiUnlessInTheInventoryOrAutomatic)
{
    CTestPart& part = Load();
    Engine::Controls::CBaseControl& bar = PlaceAt(*part.GetHud().GetHudDialog(), 1008, 200, 50, 800, 100);
    // The load lays the cells out in the panel's space: through the HUD matrix they are on screen at (27, 618) to
    // (747, 718), about the point (300, 700) and clear of (300, 400).
    const Engine::Geometry::CRect cells = part.GetHudLayout().GetInventoryInnerOnScreen();
    ASSERT_TRUE(cells.left < 300.0f && 300.0f < cells.right && cells.top < 700.0f && 700.0f < cells.bottom);
    ASSERT_FALSE(cells.top < 400.0f);
    SetStyleBits(part.GetHud().GetHudDialog().Get(), kVisible, true);
    // The HUD has no show of its own: it stands at full alpha from the load, and the message fades with it.
    ASSERT_FLOAT_EQ(part.GetHud().GetHudDialog()->GetAlpha(), 1.0f);
    struct SCase {
        bool bShown;
        float x, y;
        bool bAutoPlay;
        bool bOverUi, bEnded;
    };
    for (const SCase& c : {SCase{true, 300, 60, false, true, true}, SCase{true, 300, 400, false, true, true},
                           SCase{true, 300, 700, false, false, true}, SCase{true, 300, 400, true, false, true},
                           SCase{false, 300, 60, false, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.bShown << " " << c.x << "," << c.y << " " << c.bAutoPlay);
        SetStyleBits(&bar, kVisible, c.bShown);
        m_app.SetAutoPlayActive(c.bAutoPlay);
        part.GetMessages().SetFloatingTime(2.0f);
        part.GetInput().GetStep() = {};
        part.GetInput().GetStep().mouse = part.GetInput().GetStep().hud = {c.x, c.y};
        part.GetInput().GetStep().bPress = true;
        part.GetDialogSteps().HandleTouchMessagePress();
        EXPECT_EQ(part.GetInput().GetStep().bOverUi, c.bOverUi);
        EXPECT_EQ(part.GetMessages().GetFloatingTime() == 0.0f, c.bEnded);
    }
    m_app.SetAutoPlayActive(false);
}

TEST_F(HudAndHints, TheHudControlPositionIsTheHintButtonsCentreAndTheReferencesCellMappedByTheWindowUnlessOnScreen)
{
    using Engine::Geometry::CVector2;
    CTestPart& part = Load();
    Engine::Controls::CBaseControl& hud = *part.GetHud().GetHudDialog();
    PlaceAt(hud, 1004, 100, 100, 140, 180);
    Engine::Geometry::CMatrix23 window;
    window.Scale(2.0f, 2.0f);
    window.tx = 10.0f;
    part.GetSpaces().SetWindow(window);
    CQuestLocationController& location = Location();
    CQuestObject& key = Object(location, "key", 0, 0, 10, 10);
    CQuestObject& stray = Object(location, "stray", 0, 0, 10, 10);
    part.GetInventory()->AddItem(&key, false, true);
    const Engine::Geometry::CPoint cell = part.GetInventory()->GetItemScreenPosition(&key);
    ASSERT_NE(cell.x, 0);
    const CVector2 cellPoint{static_cast<float>(cell.x), static_cast<float>(cell.y)};

    CVector2 out, out1, out2;
    part.GetHintButton().GetHudControlPosition(out, &key, &out1, &out2, true);
    EXPECT_EQ(out, (CVector2{120.0f, 140.0f}));
    EXPECT_EQ(out1, cellPoint);
    EXPECT_EQ(out2, cellPoint);
    part.GetHintButton().GetHudControlPosition(out, &key, &out1, &out2, false);
    EXPECT_EQ(out, (CVector2{250.0f, 280.0f}));
    EXPECT_EQ(out1, part.GetSpaces().GetWindow().TransformPoint(cellPoint));
    EXPECT_EQ(out2, cellPoint) << "the second point stays on the screen";
    part.GetHintButton().GetHudControlPosition(out, &stray, &out1, &out2, true);
    EXPECT_EQ(out2, (CVector2{0.0f, 0.0f})) << "an object outside the inventory has no cell";
    part.GetInventory()->RemoveItem(&key);
}

TEST_F(HudAndHints, ObjectLabelsGoLastToFirstOverTheCurrentLocationAndTheFilterDropsInactiveAndFoundItems)
{
    CTestPart& part = Load();
    m_places.push_back(std::make_unique<TestSupport::CPlaceBuilder>(nullptr, "place/chapter1/ho1.place"));
    m_places.back()->Layer("bg").Object("workspace").At(0, 0).Size(1024, 768);
    m_locations.push_back(std::make_unique<CQuestLocationController>(m_pPart.Get(), m_places.back()->File(), true));
    CQuestLocationController& scene = *m_locations.back();
    part.GetChapter().AddLocation(&scene);
    CQuestObject& lamp = Object(scene, "lamp", 0, 0, 10, 10);
    CQuestObject& cup = Object(scene, "cup", 0, 0, 10, 10);
    CQuestObject& coin = Object(scene, "coin", 0, 0, 10, 10);
    CQuestObject& elsewhere = Object(Location(), "elsewhere", 0, 0, 10, 10);
    (void)elsewhere;
    cup.SetActive(false);
    coin.SetFound(true);
    part.GetChapter().SetCurrentLocation(&scene);
    using SList = std::vector<const CQuestObject*>;
    struct SCase {
        const char* pName;
        bool bFilter;
        bool bItemsToFind;
        SList expected;
    };
    for (const SCase& c : {SCase{"no filter", false, true, SList{&coin, &cup, &lamp}},
                           SCase{"filter, items to find", true, true, SList{&lamp}},
                           SCase{"filter, nothing left to find", true, false, SList{&coin, &lamp}}}) {
        SCOPED_TRACE(c.pName);
        if (part.GetDebugAids().IsLabelFilterOn() != c.bFilter)
            part.GetDebugAids().ToggleLabelFilter();
        scene.SetItemsToFind(c.bItemsToFind ? std::vector<CQuestObject*>{&lamp} : std::vector<CQuestObject*>{});
        EXPECT_EQ(part.GetRenderer().ObjectsToLabel(), c.expected);
    }
    scene.SetItemsToFind({});
}

namespace {

// A control that counts the times it was drawn.
class CBalloonPaintCounter : public Engine::Controls::CBaseControl {
public:
    void Draw(Engine::Controls::CPaintContext&) override { ++m_nDraws; }
    int32_t m_nDraws = 0;
};

}  // namespace

TEST_F(HudAndHints, TheFrameDrawsTheSharedHintBalloonWhileItIsShown)
{
    CTestPart& part = Load();
    part.GetDialogSteps().ShowHintBalloon("Hi", false, false, false, 3, false, 0, 0);
    ASSERT_TRUE(part.GetDialogs().GetHintBalloon());
    CRefPtr<CBalloonPaintCounter> pCounter(new CBalloonPaintCounter);
    auto* pDesktop = static_cast<Engine::Controls::CDesktopManager*>(m_app.m_pDesktop);
    pCounter->Create(pDesktop, CRefPtr<Engine::Controls::CBaseControl>(part.GetDialogs().GetHintBalloon().Get()), 0, 0,
                     10, 10, "", Engine::Controls::STYLE_VISIBLE, 7001);
    part.Render();
    EXPECT_EQ(pCounter->m_nDraws, 1);
    SetStyleBits(part.GetDialogs().GetHintBalloon().Get(), Engine::Controls::STYLE_VISIBLE, false);
    part.Render();
    EXPECT_EQ(pCounter->m_nDraws, 1) << "a hidden balloon draws nothing";
}
