// The frame rendering's decisions on a loaded chapter: when a frame may keep the last one (touch input), the
// dragged item under a finger, the location left when it is fitted like a mini-game, and the screen's new layout
// dropping what the old one cached.

#include "engine/app/KeyCodes.h"
#include "engine/platform/SdlEvents.h"
#include "engine/scene/Tween.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/dialogs/QuestDialogs.h"
#include "game/dialogs/QuestInventoryHint.h"
#include "game/part/PartGame.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestLogicObject.h"
#include "game/quest/QuestObject.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "tests/support/GameDoubles.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/LogicBuilder.h"
#include "tests/support/NullGraphics.h"
#include "tests/support/PlaceBuilder.h"
#include "tests/support/TempDir.h"
#include "tools/content/ChapterContent.h"
#include "tools/content/StartupContent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

using Engine::CRefPtr;
using TestSupport::CentreOf;

// A puzzle that shows a still picture or a moving one.
class CStillPuzzle : public TestSupport::CQuietTestPuzzle {
public:
    CStillPuzzle(CPartGame* pPart, bool bStill) : CQuietTestPuzzle(pPart, nullptr), m_bStill(bStill) {}
    bool IsStillPicture() const override { return m_bStill; }
    bool m_bStill;
};

// A location that records its draws as "name alpha/background alpha".
class CRecordedLocation : public CQuestLocationController {
public:
    CRecordedLocation(CPartGame* pPart, PlaceSDK::CPlaceFile* pPlace, std::vector<std::string>& draws)
        : CQuestLocationController(pPart, pPlace, false), m_pDraws(&draws)
    {
    }
    void Render(float fAlpha, float fBackgroundAlpha, bool, bool, bool, bool, bool) override
    {
        char line[64];
        std::snprintf(line, sizeof line, "%s %.3f/%.3f", GetName().CStr(), fAlpha, fBackgroundAlpha);
        m_pDraws->push_back(line);
    }

private:
    std::vector<std::string>* m_pDraws;
};

// An inventory that records the passes of the dragged item as "flags alpha".
class CDraggedRecord : public CInventoryPanel {
public:
    // Measured only; nothing drawn.
    Engine::Geometry::CVector2 MeasureCoinCounter() override { return {}; }
    void DrawDraggedItem(float, float, float, uint32_t nFlags, float fAlpha) override
    {
        char line[32];
        std::snprintf(line, sizeof line, "%x %.2f", nFlags, fAlpha);
        m_passes.push_back(line);
    }
    std::vector<std::string> m_passes;
};

// Keeps the lines of the debug overlay that the renderer sends it.
class CKeptLines : public IDebugTextLines {
public:
    void DrawDebugTextLine(const Engine::CString& text, int32_t, uint32_t, float, float, float) override
    {
        m_lines.push_back(text.CStr());
    }
    std::vector<std::string> m_lines;
};

class FrameRender : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (m_pPart) {
            m_pPart->GetChapter().ClearLocationsAndObjects();
            m_pPart->GetTransition().End();
        }
        m_app.SetCurrentState(nullptr);
        m_pPart = nullptr;
    }
    // The chapter (every location runs its scene "main") loaded as the application's current state, its frames run
    // by the main loop, and, unless asked otherwise, started afresh.
    CPartGame& Load(int32_t nTouchDevice = 0, bool bStart = true,
                    const std::function<void(Content::SChapterData&)>& adjust = nullptr)
    {
        if (nTouchDevice > 0)
            m_app.SetTouch(nTouchDevice);
        Content::SChapterData data;
        for (const auto* pNames : {&data.locations, &data.hiddenObjectScenes})
            for (const std::string& location : *pNames)
                data.locationSubScenes[location] = {{"main", 1.0}};
        if (adjust)
            adjust(data);
        Content::WriteChapterData(m_dir.Path(), data);
        m_app.OpenContent(m_dir.File("data"));
        m_app.AddActiveProfile();
        m_app.UseMainLoopFrames();
        m_pPart = CRefPtr<CPartGame>(new CPartGame(&m_app, 0));
        m_app.SetCurrentState(CRefPtr<Engine::CGameState>(m_pPart.Get()));
        if (bStart)
            m_pPart->GetNavigation().StartChapter(false);
        return *m_pPart;
    }
    TestSupport::CPlaceBuilder& Place(const char* pPath)
    {
        m_places.push_back(std::make_unique<TestSupport::CPlaceBuilder>(nullptr, pPath));
        m_places.back()->Layer("bg").Object("workspace").At(0, 0).Size(1024, 768);
        return *m_places.back();
    }

    // An object of its own place, among the game part's objects.
    CQuestObject& Object(const char* pName)
    {
        TestSupport::CPlaceBuilder& place = Place("place/chapter1/objects.place");
        place.Object(pName).At(100, 100).Size(40, 40).Sprite(1);
        m_objects.push_back(std::make_unique<CQuestObject>(m_pPart.Get(), nullptr,
                                                           place.File()->FindObject(*place.Layer(), pName)));
        m_pPart->GetChapter().AddQuestObject(m_objects.back().get());
        return *m_objects.back();
    }
    // An object taken into the inventory as a pickup puts it there, landed in its cell.
    CQuestObject& Item(const char* pName)
    {
        CQuestObject& item = Object(pName);
        bool bNew = false;
        m_pPart->GetInventory()->FindOrAddItem(&item, bNew);
        Frames(100);
        EXPECT_FALSE(item.IsFlying()) << pName;
        return item;
    }
    // The centre of the item's cell on the screen.
    Engine::Geometry::CVector2 CellOf(const CQuestObject& item) const
    {
        CInventoryPanel& inventory = *m_pPart->GetInventory();
        const int32_t nIndex = inventory.IndexOf(&item);
        EXPECT_GE(nIndex, 0);
        return m_pPart->GetSpaces().GetHud().TransformPoint(
            inventory.GetCellCenter(nIndex - inventory.GetFirstVisible()));
    }

    // Frames of the main loop, 20 ms each.
    void Frames(int32_t nCount)
    {
        for (int32_t i = 0; i < nCount; ++i)
            m_app.RunFrame(20);
    }
    void Click(const Engine::Geometry::CVector2& at, int32_t nButton = 0) { m_app.Click(at, nButton); }
    // The keys go down together in a frame and come up in the next.
    void Keys(std::initializer_list<int32_t> scanCodes)
    {
        for (const int32_t nCode : scanCodes)
            m_app.GetInput()->OnKeyDown(nCode);
        Frames(1);
        for (const int32_t nCode : scanCodes)
            m_app.GetInput()->OnKeyUp(nCode);
        Frames(1);
    }

    TestSupport::CTempDir m_dir;
    TestSupport::CGameTestApp m_app;
    // Outlives the game part, which may send its debug lines here.
    CKeptLines m_keptLines;
    CRefPtr<CPartGame> m_pPart;
    std::vector<std::unique_ptr<TestSupport::CPlaceBuilder>> m_places;
    std::vector<std::unique_ptr<CQuestObject>> m_objects;
};

// Only a still puzzle with nothing moving around it keeps the last frame; a moving puzzle is drawn afresh. Each state
// that moves is reached as the player reaches it and left again the same way.
TEST_F(FrameRender, OnlyAStillPuzzleWithNothingMovingAroundItKeepsTheFrame)
{
    CPartGame& part = Load(0, true, [](Content::SChapterData& data) {
        data.locationObjects["ho1"] = {{"pot_quest", 400.0f, 300.0f, 64.0f, 64.0f, "", ""}};
    });
    ASSERT_NE(part.GetChapter().GetCurrentLocation(), nullptr);
    CQuestLocationController& location = *part.GetChapter().GetCurrentLocation();
    location.SetActiveLogicObject(new CStillPuzzle(&part, true));
    // The chapter's start fades in from black, then the frame stands.
    EXPECT_FALSE(part.GetRenderer().IsFrameStatic()) << "the start fade";
    Frames(60);
    ASSERT_FALSE(part.GetFades().IsStartFadeOn());
    EXPECT_TRUE(part.GetRenderer().IsFrameStatic()) << "the start fade is over";
    location.SetActiveLogicObject(nullptr);
    EXPECT_FALSE(part.GetRenderer().IsFrameStatic()) << "no puzzle is open";
    location.SetActiveLogicObject(new CStillPuzzle(&part, false));
    EXPECT_FALSE(part.GetRenderer().IsFrameStatic()) << "a puzzle that moves";
    location.SetActiveLogicObject(new CStillPuzzle(&part, true));
    EXPECT_TRUE(part.GetRenderer().IsFrameStatic());

    struct SCase {
        const char* pName;
        std::function<void()> set;
        std::function<void()> reset;
    };
    CQuestObject* pKey = &Item("key");
    Item("vase");
    Item("cup");
    CQuestObject* pBottle = &Item("bottle");
    ASSERT_TRUE(part.GetRenderer().IsFrameStatic()) << "the items have landed";
    const auto untilStatic = [&] {
        for (int i = 0; i < 200 && !part.GetRenderer().IsFrameStatic(); ++i)
            Frames(1);
    };
    const SCase cases[] = {
        {"the pause shown",
         [&] {
             Keys({Engine::KEY_ESCAPE});
             Frames(60);
             ASSERT_TRUE(part.GetDialogs().GetPause()) << "Escape opens the pause";
         },
         [&] {
             // "Resume".
             Click(CentreOf(*part.GetDialogs().GetPause()->GetChildByID(1001)));
             untilStatic();
             EXPECT_FALSE(part.GetDialogs().GetPause());
         }},
        {"an item on the cursor",
         [&] {
             // Taken up by a click on its cell; the pointer then rests away from the row until the cell and its
             // caption are still again: only the item on the cursor is left to move.
             Click(CellOf(*pBottle));
             ASSERT_EQ(part.GetInventory()->GetSelected(), pBottle);
             m_app.MovePointer(512, 300);
             Frames(100);
         },
         [&] {
             // A right click puts it back; it flies home, and the pointer leaves the row (the caption of the
             // item under it moves the frame).
             Click(CellOf(*pBottle), 1);
             EXPECT_EQ(part.GetInventory()->GetSelected(), nullptr);
             m_app.MovePointer(512, 300);
             untilStatic();
         }},
        {"an item flying in", [&] { part.GetInventory()->AddFlyingItem(pBottle); },
         [&] { part.GetInventory()->RemoveFlyingItem(pBottle); }},
        {"an item gliding in its row",
         [&] {
             // The first item used up: those after it glide a cell left.
             part.GetInventory()->RemoveItem(pKey);
             Frames(1);
         },
         [&] { untilStatic(); }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pName);
        c.set();
        EXPECT_FALSE(part.GetRenderer().IsFrameStatic());
        c.reset();
        EXPECT_TRUE(part.GetRenderer().IsFrameStatic());
    }
    location.SetActiveLogicObject(nullptr);

    // The shared balloon: the classic scene's hint opens it over the pot; a click on the pot closes it.
    CQuestLocationController* pScene = nullptr;
    for (CQuestLocationController* pEach : part.GetChapter().GetLocations())
        if (pEach->GetName().Equals("ho1"))
            pScene = pEach;
    ASSERT_NE(pScene, nullptr);
    CPartGame::SLocationChange instant;
    instant.bInstant = true;
    part.GetLocationHost().ChangeLocation(pScene, instant);
    ASSERT_EQ(part.GetChapter().GetCurrentLocation(), pScene);
    pScene->SetActiveLogicObject(new CStillPuzzle(&part, true));
    Frames(60);
    ASSERT_TRUE(part.GetDialogs().GetHintBalloon()) << "the scene's hint";
    EXPECT_FALSE(part.GetRenderer().IsFrameStatic()) << "the shared balloon";
    Click(CentreOf(*part.GetDialogs().GetHintBalloon()->FindChild(1002)));
    untilStatic();
    EXPECT_FALSE(part.GetDialogs().GetHintBalloon());
    EXPECT_TRUE(part.GetRenderer().IsFrameStatic());
    pScene->SetActiveLogicObject(nullptr);
}

// On a touch screen a still puzzle keeps the frame before it; a frame of the tick in which the window lost or regained
// the focus is drawn afresh, and so is the one after it.
TEST_F(FrameRender, ATouchScreensStillPuzzleKeepsTheFrameUntilTheFocusChanges)
{
    CPartGame& part = Load(3);
    ASSERT_NE(part.GetChapter().GetCurrentLocation(), nullptr);
    part.GetChapter().GetCurrentLocation()->SetActiveLogicObject(new CStillPuzzle(&part, true));
    Frames(60);
    ASSERT_TRUE(part.GetRenderer().IsFrameStatic());
    TestSupport::CGraphics_Null& graphics = m_app.Graphics();
    // The clears of one frame drawn as the game part draws it.
    const auto clears = [&] {
        graphics.ClearCalls();
        part.Render();
        return graphics.CallsNamed("gClear").size();
    };
    clears();
    EXPECT_EQ(clears(), 0u) << "the frame is kept";
    // The window loses the focus and has it back within a tick.
    graphics.WindowProc({Platform::WM_ACTIVATEAPP, 0, 0});
    graphics.WindowProc({Platform::WM_ACTIVATEAPP, 1, 0});
    EXPECT_EQ(clears(), 1u) << "the focus changed in this tick";
    Frames(1);
    EXPECT_EQ(clears(), 1u) << "the frame before was no kept one";
    EXPECT_EQ(clears(), 0u);
    part.GetChapter().GetCurrentLocation()->SetActiveLogicObject(nullptr);
}

// Under a finger the selected item shows only while dragged or tapped, and with its glow over a target.
TEST_F(FrameRender, UnderAFingerTheDraggedItemShowsWhileDraggedOrTappedWithItsGlow)
{
    CPartGame& part = Load(3);
    CRefPtr<CDraggedRecord> pInventory(new CDraggedRecord());
    part.GetWindows().SetInventory(pInventory);
    pInventory->TakeItem(&Object("key"));
    part.Render();
    EXPECT_TRUE(pInventory->m_passes.empty()) << "selected, not yet moved by the finger";

    pInventory->MarkDragStarted();
    part.Render();
    EXPECT_EQ(pInventory->m_passes, std::vector<std::string>{"44 1.00"});

    pInventory->m_passes.clear();
    // The routing found the dragged item over something it can be used on; a sixth of a second of the fade.
    part.GetInput().FadeDragIn();
    part.GetInput().AdvanceDragFade(1.0 / 6.0, true);
    ASSERT_FLOAT_EQ(part.GetInput().GetDragFade(), 0.5f);
    part.Render();
    EXPECT_EQ(pInventory->m_passes, (std::vector<std::string>{"44 1.00", "204 0.50"}));

    // Tapped while the finger rests on the HUD: hidden.
    pInventory->m_passes.clear();
    // The game cancels the drag and the finger takes the item up again and lets go without moving: a tap.
    pInventory->AbandonDrag();
    pInventory->TakeItem(&Object("key"));
    pInventory->MarkTapped();
    ASSERT_FALSE(pInventory->IsDragStarted());
    ASSERT_FALSE(pInventory->IsItemDragged());
    // A step that ended over the HUD, then one that did not.
    part.GetInput().BeginStep().bOverHud = true;
    part.GetInput().EndStep();
    part.Render();
    EXPECT_TRUE(pInventory->m_passes.empty());
    part.GetInput().BeginStep();
    part.GetInput().EndStep();
    part.Render();
    EXPECT_EQ(pInventory->m_passes, (std::vector<std::string>{"44 1.00", "204 0.50"}));
    pInventory->Deselect();
}

// A window fitted like a mini-game fades out in its own fit, at the window fade; the view is the current location's
// again afterwards.
TEST_F(FrameRender, AWindowFittedLikeAMiniGameFadesOutInItsOwnFitAndTheViewComesBack)
{
    CPartGame& part = Load();
    std::vector<std::string> draws;
    TestSupport::CPlaceBuilder& windowPlace = Place("place/chapter1/window.place");
    windowPlace.Object("rect").At(312, 234).Size(400, 300);
    CRecordedLocation window(&part, windowPlace.File(), draws);
    window.SetName("window");
    LogicSDK::CLogicDocument document;
    LogicSDK::CLogicLayer* pLayer = TestSupport::AddLayer(document);
    window.SetBlock(TestSupport::AddBlock(document, pLayer, document.CreateLocationBlock(), "window"));
    TestSupport::SetBool(window.GetBlock()->m_properties, "TransformLikeMiniGame", true);
    CRecordedLocation here(&part, Place("place/chapter1/here.place").File(), draws);
    here.SetName("here");
    part.GetChapter().SetCurrentLocation(&here);
    part.GetNavigation().ComputeWindowTransforms(&here, false, 1.0f, true, 1.0f);
    const Engine::Geometry::CMatrix23 view = part.GetSpaces().GetView();

    part.GetTransition().SetSource(&window);
    part.GetTransition().StartTweens(nullptr);
    for (const float fValue : {0.25f, 0.75f, 0.5f, 0.6f})
        part.GetTransition().AddTween(fValue, fValue, 0.0, 1.0);
    here.AddWindowLocation(&window);
    part.Render();
    part.GetTransition().End();
    // The window fade (the fourth tween), not the cross-fade.
    EXPECT_NE(std::find(draws.begin(), draws.end(), "window 0.600/0.600"), draws.end())
        << ::testing::PrintToString(draws);
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ((&part.GetSpaces().GetView().a)[i], (&view.a)[i]) << i;
    part.GetChapter().SetCurrentLocation(nullptr);
}

// A new screen drops the hint arrows' points and the row's scroll of the old layout.
TEST_F(FrameRender, ANewLayoutDropsTheHintPointsAndTheRowsScroll)
{
    CPartGame& part = Load();
    Object("key");
    Object("vase");
    // The arrows' points are the hint's own cache; no content here aims an arrow, so they stand cached.
    for (CQuestObject* pObject : part.GetChapter().GetQuestObjects())
        pObject->CacheHintPoint({0.0f, 0.0f});
    // More items than the row shows: the row scrolls to its end by itself.
    CInventoryPanel& inventory = *part.GetInventory();
    std::vector<std::string> names;
    for (int32_t i = 0; i < inventory.GetVisibleCount() + 2; ++i)
        names.push_back("item" + std::to_string(i));
    for (const std::string& name : names)
        Item(name.c_str());
    ASSERT_GT(inventory.GetFirstVisible(), 0) << "scrolled to the end";
    ASSERT_EQ(inventory.GetPendingScrollSteps(), 0);
    // One more, and the scroll to it waits for the next steps.
    bool bNew = false;
    inventory.FindOrAddItem(&Object("last"), bNew);
    ASSERT_GT(inventory.GetPendingScrollSteps(), 0);
    ASSERT_NE(inventory.GetPendingScrollDirection(), 0);
    part.GetDialogSteps().Relayout();
    for (CQuestObject* pObject : part.GetChapter().GetQuestObjects())
        EXPECT_FALSE(pObject->IsHintPointCached());
    EXPECT_EQ(inventory.GetFirstVisible(), 0);
    EXPECT_EQ(inventory.GetPendingScrollSteps(), 0);
    EXPECT_EQ(inventory.GetPendingScrollDirection(), 0);
}

// The debug overlay's third line tells where the inventory saw the pointer, in its own space, and the cell under
// it.
TEST_F(FrameRender, TheDebugOverlayShowsThePointerAndTheCellAsTheInventorySawThem)
{
    CPartGame& part = Load();
    part.GetRenderer().SetDebugTextLines(&m_keptLines);
    auto& lines = m_keptLines.m_lines;
    const Engine::Geometry::CRect inner = part.GetHudLayout().GetInventoryInnerOnScreen();
    const int32_t nVisible = part.GetInventory()->GetVisibleCount();
    ASSERT_GT(nVisible, 1);
    const float fCell = (inner.right - inner.left) / static_cast<float>(nVisible);
    const auto x = static_cast<int32_t>(inner.left + 1.5f * fCell);
    const auto y = static_cast<int32_t>((inner.top + inner.bottom) / 2.0f);
    // The inventory hears the pointer in its own space.
    const Engine::Geometry::CVector2 p =
        part.GetSpaces().GetHudInverse().TransformPoint({static_cast<float>(x), static_cast<float>(y)});
    m_app.MovePointer(x, y);
    Frames(2);
    // The cheats are unlocked by their two chords; F1 then shows the overlay.
    ASSERT_FALSE(m_app.AreCheatsActive());
    Keys({Engine::KEY_LCONTROL, Engine::KEY_LMENU, Engine::KEY_C});
    Keys({Engine::KEY_LSHIFT, Engine::KEY_RSHIFT, Engine::KEY_T});
    ASSERT_TRUE(m_app.AreCheatsActive());
    Keys({Engine::KEY_F1});
    ASSERT_TRUE(part.GetDebugAids().IsOverlayShown());
    // The mouse itself has gone elsewhere since the inventory's last step.
    m_app.SetMouse(5, 5);
    lines.clear();
    part.Render();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[2], Engine::CString::Format("%i,%i    %i", static_cast<int32_t>(p.x), static_cast<int32_t>(p.y),
                                                 1).CStr());
}

// The caption of a HUD button is drawn with the inventory, where it stands.
TEST_F(FrameRender, TheHudButtonsCaptionIsDrawnWhereItStands)
{
    CPartGame& part = Load();
    ASSERT_TRUE(part.GetHud().GetHudDialog());
    ASSERT_TRUE(part.GetHud().GetHudDialog()->GetHoverCaption());
    CQuestInventoryHint& caption = *part.GetHud().GetHudDialog()->GetHoverCaption();
    // The caption appears and its fade in runs to its end.
    caption.Appear("Hint");
    for (double dNow = 0.0; !caption.IsShown() && dNow < 10.0; dNow += 0.05)
        caption.Update(dNow, 0.05);
    ASSERT_TRUE(caption.IsActive());
    ASSERT_FLOAT_EQ(caption.GetOpacity(), 1.0f);
    caption.FitToText();
    caption.PlaceAt(500, 400);
    const Engine::Geometry::CIntRect balloon = caption.GetBalloonRect();
    ASSERT_LT(balloon.left, balloon.right);
    // The batch's buffers, as the shell makes them with the device.
    if (m_app.Graphics().GetQuadBatch().GetVertexBuffer() == nullptr)
        m_app.Graphics().CreateQuadBatch();
    m_app.Graphics().ClearCalls();
    part.Render();
    bool bInside = false;
    for (const TestSupport::SDrawnQuad& quad : m_app.Graphics().DrawnQuads())
        bInside = bInside || (quad.left >= static_cast<float>(balloon.left) - 1.0f &&
                              quad.right <= static_cast<float>(balloon.right) + 1.0f &&
                              quad.top >= static_cast<float>(balloon.top) - 1.0f &&
                              quad.bottom <= static_cast<float>(balloon.bottom) + 1.0f);
    EXPECT_TRUE(bInside) << "a piece of the balloon";

}

// After a restore an object marked "hide_after_load" is hidden the whole way: its group's members with it, and it
// leaves the inventory. The mark comes with the pickup's connector of the chapter's logic; the restore is the
// application's "Continue" over the state it saved.
TEST_F(FrameRender, ARestoredObjectHiddenAfterLoadTakesItsMembersAndLeavesTheInventory)
{
    Load(0, true, [](Content::SChapterData& data) {
        Content::SPlaceObject lamp;
        lamp.name = "lamp";
        lamp.children = {{"glass", 200.0f, 200.0f, 40.0f, 40.0f, "", ""},
                         {"base", 200.0f, 240.0f, 40.0f, 20.0f, "", ""}};
        data.locationObjects["location1"] = {lamp};
        data.chapterLogic = [](LogicSDK::CLogicDocument& document) {
            LogicSDK::CLogicLayer* pLayer = document.m_layers[0];
            LogicSDK::CLogicBlock* pStart =
                TestSupport::AddBlock(document, pLayer, document.CreateInitBlock(), "start");
            TestSupport::Wire(document, pStart, 0, TestSupport::FindBlock(document, "location1"), 0, 0x01);
            LogicSDK::CLogicBlock* pLamp =
                TestSupport::AddBlock(document, pLayer, document.CreateObjectBlock(), "lamp");
            TestSupport::SetObject(pLamp->m_properties, "PlaceObject",
                                   TestSupport::PlacePath("place/chapter1/location1.place", "bg", {"lamp"}));
            TestSupport::SetInt(pLamp->m_properties, "InitFlags", 3);
            // Picked up at the start, with the property "HideAfterLoad" on the way.
            LogicSDK::CLogicConnector* pPickup = TestSupport::Wire(document, pStart, 0, pLamp, 0, 0x10);
            TestSupport::SetBool(pPickup->m_properties, "HideAfterLoad", true);
        };
    });
    Frames(20);
    const auto lampOf = [this]() -> CQuestObject* {
        auto* pPart = m_app.Current<CPartGame>();
        for (CQuestObject* pObject : pPart->GetChapter().GetQuestObjects())
            if (pObject->GetObjectBlock() != nullptr && pObject->GetObjectBlock()->m_sName.Equals("lamp"))
                return pObject;
        return nullptr;
    };
    CQuestObject* pLamp = lampOf();
    ASSERT_NE(pLamp, nullptr);
    ASSERT_TRUE(pLamp->HidesAfterLoad()) << "the connector's mark";
    ASSERT_GE(m_pPart->GetInventory()->IndexOf(pLamp), 0) << "picked up";
    m_app.SaveChapterState();
    m_app.StartGamePart(true);
    auto* pPart = m_app.Current<CPartGame>();
    ASSERT_NE(pPart, nullptr);
    ASSERT_NE(pPart, m_pPart.Get()) << "a game part of its own for the restore";
    m_pPart = nullptr;
    Frames(20);
    CQuestObject* pRestored = lampOf();
    ASSERT_NE(pRestored, nullptr);
    EXPECT_TRUE(pRestored->IsHidden());
    EXPECT_EQ(pPart->GetInventory()->IndexOf(pRestored), -1);
    PlaceSDK::CPlaceObjectInstance* pInstance = pRestored->GetPlaceObject();
    ASSERT_NE(pInstance, nullptr);
    auto* pGroup = dynamic_cast<PlaceSDK::CPlaceGroupObject*>(&pInstance->GetObject());
    ASSERT_NE(pGroup, nullptr);
    ASSERT_EQ(pGroup->GetChildren().size(), 2u);
    for (PlaceSDK::CPlaceObject* pMember : pGroup->GetChildren())
        EXPECT_TRUE(pMember->HasFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN));
}

// With the achievements on, a puzzle's skip first asks: the question shows over the still puzzle, so the frame is
// drawn afresh, and its "No", clicked through the window, closes it and leaves the puzzle unskipped.
TEST_F(FrameRender, TheSkipQuestionShowsOverAStillPuzzleAndItsNoClosesIt)
{
    CPartGame& part = Load(0, false);
    Content::WriteContentFile(m_dir.Path(), "Settings.xml",
                              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings enable_achievments=\"1\"/>\n");
    m_app.ReadSettings(m_dir.Path());
    ASSERT_TRUE(part.GetEnvironment().AreAchievementsEnabled());
    part.GetNavigation().StartChapter(false);
    ASSERT_NE(part.GetChapter().GetCurrentLocation(), nullptr);
    CRefPtr<CStillPuzzle> pPuzzle(new CStillPuzzle(&part, true));
    part.GetChapter().GetCurrentLocation()->SetActiveLogicObject(pPuzzle.Get());
    Frames(60);
    ASSERT_TRUE(part.GetRenderer().IsFrameStatic());

    // The skip the chapter's logic asks for.
    part.GetLogicHost().SkipLogicObject(0.0, 0.0);
    Frames(60);
    ASSERT_TRUE(part.GetDialogs().GetSkipConfirm());
    EXPECT_TRUE(part.GetDialogs().GetSkipConfirm()->m_nStyle & Engine::Controls::STYLE_VISIBLE);
    EXPECT_FALSE(part.GetRenderer().IsFrameStatic());
    // "No".
    Click(CentreOf(*part.GetDialogs().GetSkipConfirm()->GetChildByID(1002)));
    for (int i = 0; i < 200 && part.GetDialogs().GetSkipConfirm(); ++i)
        Frames(1);
    EXPECT_FALSE(part.GetDialogs().GetSkipConfirm());
    EXPECT_FALSE(pPuzzle->WasSkipped());
    EXPECT_TRUE(part.GetRenderer().IsFrameStatic());
    part.GetChapter().GetCurrentLocation()->SetActiveLogicObject(nullptr);
}

}  // namespace
