// The frame rendering's decisions on a loaded chapter: when a frame may keep the last one (touch input), the
// dragged item under a finger, the location left when it is fitted like a mini-game, and the screen's new layout
// dropping what the old one cached.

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

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Engine::CRefPtr;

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
        std::snprintf(line, sizeof line, "%s %.3f/%.3f", m_name.CStr(), fAlpha, fBackgroundAlpha);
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

// A game part that keeps the lines of its debug overlay.
class CLinesPart : public CPartGame {
public:
    using CPartGame::CPartGame;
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
            m_pPart->m_locations.clear();
            m_pPart->m_questObjects.clear();
            m_pPart->m_pCurrentLocation = nullptr;
            m_pPart->m_pTransitionSource = nullptr;
        }
        m_pPart = nullptr;
    }
    // The chapter loaded (every location runs its scene "main") and, unless asked otherwise, started afresh.
    CPartGame& Load(int32_t nTouchDevice = 0, bool bStart = true)
    {
        if (nTouchDevice > 0)
            m_app.SetTouch(nTouchDevice);
        Content::SChapterData data;
        for (const auto* pNames : {&data.locations, &data.hiddenObjectScenes})
            for (const std::string& location : *pNames)
                data.locationSubScenes[location] = {{"main", 1.0}};
        Content::WriteChapterData(m_dir.Path(), data);
        m_app.OpenContent(m_dir.File("data"));
        m_pPart = CRefPtr<CPartGame>(new CLinesPart(&m_app, 0));
        m_pPart->LoadChapter();
        if (bStart)
            m_pPart->StartChapter(false);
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
        m_pPart->m_questObjects.push_back(m_objects.back().get());
        return *m_objects.back();
    }

    TestSupport::CTempDir m_dir;
    TestSupport::CGameTestApp m_app;
    CRefPtr<CPartGame> m_pPart;
    std::vector<std::unique_ptr<TestSupport::CPlaceBuilder>> m_places;
    std::vector<std::unique_ptr<CQuestObject>> m_objects;
};

// Only a still puzzle with nothing moving around it keeps the last frame; a moving puzzle is drawn afresh.
TEST_F(FrameRender, OnlyAStillPuzzleWithNothingMovingAroundItKeepsTheFrame)
{
    CPartGame& part = Load();
    ASSERT_NE(part.m_pCurrentLocation, nullptr);
    part.m_bStartFade = false;
    CQuestLocationController& location = *part.m_pCurrentLocation;
    EXPECT_FALSE(part.IsFrameStatic()) << "no puzzle is open";
    location.SetActiveLogicObject(new CStillPuzzle(&part, false));
    EXPECT_FALSE(part.IsFrameStatic()) << "a puzzle that moves";
    location.SetActiveLogicObject(new CStillPuzzle(&part, true));
    EXPECT_TRUE(part.IsFrameStatic());

    struct SCase {
        const char* pName;
        std::function<void()> set;
        std::function<void()> reset;
    };
    CQuestObject* pItem = &Object("key");
    const SCase cases[] = {
        {"the start fade", [&] { part.m_bStartFade = true; }, [&] { part.m_bStartFade = false; }},
        {"the pause shown",
         [&] {
             part.m_pPauseDlg = part.BuildDialog<CPuzzleDlg>("gamepause", nullptr);
             SetStyleBits(part.m_pPauseDlg.Get(), Engine::Controls::STYLE_VISIBLE, true);
         },
         [&] {
             part.m_pPauseDlg->Destroy();
             part.m_pPauseDlg = nullptr;
         }},
        {"the shared balloon", [&] { part.m_pHintBalloon = CRefPtr<CPuzzleDlg>(new CPuzzleDlg()); },
         [&] { part.m_pHintBalloon = nullptr; }},
        {"the skip question", [&] { part.m_pSkipConfirmDlg = CRefPtr<CPuzzleDlg>(new CPuzzleDlg()); },
         [&] { part.m_pSkipConfirmDlg = nullptr; }},
        {"an item on the cursor", [&] { part.m_pInventory->m_pSelected = pItem; },
         [&] { part.m_pInventory->m_pSelected = nullptr; }},
        {"an item flying in", [&] { part.m_pInventory->m_animatingItems.push_back(pItem); },
         [&] { part.m_pInventory->m_animatingItems.clear(); }},
        {"an item gliding in its row",
         [&] {
             part.m_pInventory->m_items.emplace_back();
             part.m_pInventory->m_items.back().m_fSlide = 0.5f;
         },
         [&] { part.m_pInventory->m_items.pop_back(); }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pName);
        c.set();
        EXPECT_FALSE(part.IsFrameStatic());
        c.reset();
        EXPECT_TRUE(part.IsFrameStatic());
    }
    location.SetActiveLogicObject(nullptr);
}

// Under a finger the selected item shows only while dragged or tapped, and with its glow over a target.
TEST_F(FrameRender, UnderAFingerTheDraggedItemShowsWhileDraggedOrTappedWithItsGlow)
{
    CPartGame& part = Load(3);
    CRefPtr<CDraggedRecord> pInventory(new CDraggedRecord());
    part.m_pInventory = pInventory;
    pInventory->m_pSelected = &Object("key");
    part.Render();
    EXPECT_TRUE(pInventory->m_passes.empty()) << "selected, not yet moved by the finger";

    pInventory->m_bDragStarted = true;
    part.Render();
    EXPECT_EQ(pInventory->m_passes, std::vector<std::string>{"44 1.00"});

    pInventory->m_passes.clear();
    part.m_fDragFade = 0.5f;
    part.Render();
    EXPECT_EQ(pInventory->m_passes, (std::vector<std::string>{"44 1.00", "204 0.50"}));

    // Tapped while the finger rests on the HUD: hidden.
    pInventory->m_passes.clear();
    pInventory->m_bDragStarted = false;
    pInventory->m_bTapped = true;
    part.m_bPointerConsumed = true;
    part.Render();
    EXPECT_TRUE(pInventory->m_passes.empty());
    part.m_bPointerConsumed = false;
    part.Render();
    EXPECT_EQ(pInventory->m_passes, (std::vector<std::string>{"44 1.00", "204 0.50"}));
    pInventory->m_pSelected = nullptr;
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
    window.m_pBlock = TestSupport::AddBlock(document, pLayer, document.CreateLocationBlock(), "window");
    TestSupport::SetBool(window.m_pBlock->m_properties, "TransformLikeMiniGame", true);
    CRecordedLocation here(&part, Place("place/chapter1/here.place").File(), draws);
    here.SetName("here");
    part.m_pCurrentLocation = &here;
    part.ComputeWindowTransforms(&here, false, 1.0f, true, 1.0f);
    const Engine::Geometry::CMatrix23 view = part.m_ViewMatrix;

    part.m_pTransitionSource = &window;
    part.m_pTransitionGroup = CRefPtr<Engine::CTweenInterval>(new Engine::CTweenInterval(nullptr, 0.0, 1.0));
    for (const float fValue : {0.25f, 0.75f, 0.5f, 0.6f})
        part.m_transitionTweens.push_back(CRefPtr<Engine::CTweenFloatAccelDecel>(
            new Engine::CTweenFloatAccelDecel(nullptr, fValue, fValue, 0.0, 1.0, 1.0, 1.0)));
    window.m_pWindowParent = &here;
    part.Render();
    part.m_transitionTweens.clear();
    part.m_pTransitionGroup = nullptr;
    part.m_pTransitionSource = nullptr;
    // The window fade (the fourth tween), not the cross-fade.
    EXPECT_NE(std::find(draws.begin(), draws.end(), "window 0.600/0.600"), draws.end())
        << ::testing::PrintToString(draws);
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ((&part.m_ViewMatrix.a)[i], (&view.a)[i]) << i;
    part.m_pCurrentLocation = nullptr;
}

// A new screen drops the hint arrows' points and the row's scroll of the old layout.
TEST_F(FrameRender, ANewLayoutDropsTheHintPointsAndTheRowsScroll)
{
    CPartGame& part = Load();
    Object("key");
    Object("vase");
    for (CQuestObject* pObject : part.m_questObjects)
        pObject->m_bHintPointCached = true;
    part.m_pInventory->m_nFirstVisible = 2;
    part.m_pInventory->m_nPendingScrollDir = 1;
    part.m_pInventory->m_nPendingScrollSteps = 3;
    part.Relayout();
    for (CQuestObject* pObject : part.m_questObjects)
        EXPECT_FALSE(pObject->m_bHintPointCached);
    EXPECT_EQ(part.m_pInventory->m_nFirstVisible, 0);
    EXPECT_EQ(part.m_pInventory->m_nPendingScrollSteps, 0);
    EXPECT_EQ(part.m_pInventory->m_nPendingScrollDir, 0);
}

// The debug overlay's third line tells where the inventory saw the pointer, in its own space, and the cell under
// it.
TEST_F(FrameRender, TheDebugOverlayShowsThePointerAndTheCellAsTheInventorySawThem)
{
    CPartGame& part = Load();
    auto& lines = static_cast<CLinesPart&>(part).m_lines;
    const Engine::Geometry::CRect inner = part.GetInventoryInnerOnScreen();
    const int32_t nVisible = part.m_pInventory->m_nVisibleCount;
    ASSERT_GT(nVisible, 1);
    const float fCell = (inner.right - inner.left) / static_cast<float>(nVisible);
    const auto x = static_cast<int32_t>(inner.left + 1.5f * fCell);
    const auto y = static_cast<int32_t>((inner.top + inner.bottom) / 2.0f);
    // The inventory hears the pointer in its own space; the mouse itself is elsewhere.
    const Engine::Geometry::CVector2 p =
        part.m_HudInverse.TransformPoint({static_cast<float>(x), static_cast<float>(y)});
    m_app.SetMouse(5, 5);
    part.m_pInventory->OnHover(p.x, p.y, 0.02);
    m_app.m_bCheatsActive = true;
    part.m_bDebugOverlay = true;
    part.Render();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[2], Engine::CString::Format("%i,%i    %i", static_cast<int32_t>(p.x), static_cast<int32_t>(p.y),
                                                 1).CStr());
}

// The caption of a HUD button is drawn with the inventory, where it stands.
TEST_F(FrameRender, TheHudButtonsCaptionIsDrawnWhereItStands)
{
    CPartGame& part = Load();
    ASSERT_TRUE(part.m_pHudDialog);
    ASSERT_TRUE(part.m_pHudDialog->m_pHoverCaption);
    CQuestInventoryHint& caption = *part.m_pHudDialog->m_pHoverCaption;
    caption.SetText("Hint");
    caption.FitToText();
    caption.PlaceAt(500, 400);
    caption.m_bActive = true;
    caption.m_fOpacity = 1.0f;
    const Engine::Geometry::CIntRect balloon = caption.m_rcBalloon;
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
// leaves the inventory.
TEST_F(FrameRender, ARestoredObjectHiddenAfterLoadTakesItsMembersAndLeavesTheInventory)
{
    CPartGame& part = Load(0, false);
    TestSupport::CPlaceBuilder& place = Place("place/chapter1/lamp.place");
    place.Group("lamp").Object("glass").Sprite(1).InGroup(1).Object("base").Sprite(1).InGroup(1);
    PlaceSDK::CPlaceObjectInstance* pLamp = place.File()->FindObject(*place.Layer(), "lamp");
    ASSERT_NE(pLamp, nullptr);
    m_objects.push_back(std::make_unique<CQuestObject>(&part, nullptr, pLamp));
    CQuestObject& lamp = *m_objects.back();
    part.m_questObjects.push_back(&lamp);
    lamp.m_bHideAfterLoad = true;
    bool bNew = false;
    part.m_pInventory->FindOrAddItem(&lamp, bNew);
    ASSERT_EQ(part.m_pInventory->IndexOf(&lamp), 0);
    part.StartChapter(true);
    EXPECT_TRUE(lamp.IsHidden());
    EXPECT_EQ(part.m_pInventory->IndexOf(&lamp), -1);
    auto* pGroup = dynamic_cast<PlaceSDK::CPlaceGroupObject*>(&pLamp->GetObject());
    ASSERT_NE(pGroup, nullptr);
    ASSERT_EQ(pGroup->GetChildren().size(), 2u);
    for (PlaceSDK::CPlaceObject* pMember : pGroup->GetChildren())
        EXPECT_TRUE(pMember->HasFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN));
}

}  // namespace
