// The inventory's row: its layout, cells and hit test, its items, scrolling, selection, the step with its glints,
// fades and touch drag scroll, its save; and a quest object's flight into it.

#include "engine/app/Input.h"
#include "engine/core/Archive.h"
#include "engine/core/MemFile.h"
#include "game/part/PartGame.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestObject.h"
#include "game/quest/TweenParallelGroup.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObject.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/NullGraphics.h"
#include "tests/support/PlaceBuilder.h"
#include "tests/support/TempDir.h"
#include "tools/content/ChapterContent.h"
#include "tools/content/StartupContent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <memory>

namespace {

using Engine::CRefPtr;
using Engine::Geometry::CVector2;

// A started chapter of the sample content: a screen of 1024, a menu width of 100, cells of 80 x 80 from x = 20,
// at most 9 of them. Items are quest objects of a place "items" whose sprite objects stand 40 x 40 at (100, 100).
class CRowGame {
public:
    void Start(const Content::SChapterData& data = Content::SChapterData(), int32_t nTouch = 0)
    {
        m_app.m_bAchievements = false;
        if (nTouch != 0)
            m_app.SetTouch(nTouch);
        Content::WriteChapterData(m_dir.Path(), data);
        m_app.OpenContent(m_dir.File("data"));
        m_pPart = CRefPtr<CPartGame>(new CPartGame(&m_app, 0));
        m_pPart->LoadChapter();
        m_pPart->StartChapter(false);
        if (!m_pPart->m_pGameTweens)
            m_pPart->m_pGameTweens = CRefPtr<CTweenGroup>(new CTweenGroup(true, 0.0));
        m_pPart->m_ViewMatrix = {};
        m_pPart->m_HudMatrix = {};
        TestSupport::CPlaceBuilder place;
        place.Layer("items");
        for (int32_t i = 0; i < 4; ++i)
            place.Object(("item" + std::to_string(i)).c_str()).Sprite(1).At(100, 100).Size(40, 40);
        m_dir.Write("data/place/items.place", Content::Text(place.Bytes()));
        m_pItems = m_pPart->m_pPlaceFiles->LoadPlaceFile("place/items.place", false);
        PlaceSDK::CPlaceLayer& layer = *m_pItems->GetLayer("items")->GetLayer();
        for (int32_t i = 0; i < layer.GetObjectCount(); ++i)
            layer.GetObject(i)->SetTypeId(PlaceSDK::CPlaceObject::TYPE_SPRITE);
    }
    virtual ~CRowGame()
    {
        if (m_pPart)
            m_pPart->m_questObjects.clear();
        m_objects.clear();
        m_pItems = nullptr;
        m_pPart = nullptr;
    }

    CInventoryPanel& Panel() const { return *m_pPart->m_pInventory; }
    // A new quest object of the game part; with a picture, the sprite object "item<n>".
    CQuestObject& Object(int32_t nPicture = -1)
    {
        PlaceSDK::CPlaceObjectInstance* pPicture =
            nPicture < 0 ? nullptr
                         : m_pItems->GetLayer("items")->GetObject(("item" + std::to_string(nPicture)).c_str());
        return *m_objects.emplace_back(std::make_unique<CQuestObject>(m_pPart.Get(), nullptr, pPicture));
    }
    // The game clock moves on by the step.
    void Advance(double dStep)
    {
        m_dNow += dStep;
        m_pPart->m_pGameTweens->Advance(m_dNow, dStep);
    }
    // Steps of the row until the time.
    void RunRow(double dUntil, double dStep = 0.01)
    {
        while (m_dNow + 1e-9 < dUntil) {
            Advance(dStep);
            Panel().Update(false, false, true, 0, 0, m_dNow, dStep);
        }
    }
    void Mouse(int32_t x, int32_t y, bool bDown)
    {
        Engine::CMouseState& mouse = m_app.GetInput()->GetMouse();
        mouse.m_x = x;
        mouse.m_y = y;
        mouse.m_buttons[0] = bDown ? 1 : 0;
    }
    static Content::SChapterData With(std::vector<std::pair<std::string, std::string>> settings)
    {
        Content::SChapterData data;
        for (const auto& [name, value] : settings)
            data.omit.insert(name);
        data.settings = std::move(settings);
        return data;
    }

    TestSupport::CTempDir m_dir;
    TestSupport::CGameTestApp m_app;
    CRefPtr<CPartGame> m_pPart;
    CRefPtr<PlaceSDK::CPlaceFile> m_pItems;
    std::deque<std::unique_ptr<CQuestObject>> m_objects;
    double m_dNow = 0.0;
};

class InventoryRow : public ::testing::Test, public CRowGame {};

// --- Layout, cells and hit test ---

TEST_F(InventoryRow, TheRowFitsTheScreenBetweenTheMenusAndTilesItsBackground)
{
    Start();
    CInventoryPanel& panel = Panel();
    EXPECT_EQ(panel.m_nVisibleCount, 9);  // (1024 - 200) / 80 - 1
    EXPECT_EQ(panel.m_CellRect, (Engine::Geometry::CIntRect{20, 0, 740, 100}));
    EXPECT_EQ(panel.m_PanelRect, (Engine::Geometry::CIntRect{-80, 0, 840, 100}));
    EXPECT_EQ(panel.m_nPictureColumns, 7);
    EXPECT_EQ(panel.m_nPictureMargin, 35);
    EXPECT_EQ(panel.m_nColumns, 9);
    EXPECT_EQ(panel.m_nUpperBorderHeight, 20);
    EXPECT_FLOAT_EQ(panel.m_fZoomSpeed, 4.0f);

    struct SCase {
        const char* pName;
        int32_t nScreenWidth;
        int32_t nMaxItems;
        int32_t nCells;
    } cases[] = {{"fewer allowed", 1024, 6, 6}, {"narrow screen", 200, 9, 1}, {"no room at all", 100, 9, 1}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pName);
        CRowGame other;
        other.Start(With({{"inventory_max_items", std::to_string(c.nMaxItems)}}));
        other.m_app.Graphics().m_videoMode.m_nWidth = c.nScreenWidth;
        other.Panel().LayoutCells();
        EXPECT_EQ(other.Panel().m_nVisibleCount, c.nCells);
        EXPECT_EQ(other.Panel().m_nColumns, c.nCells);
        // The grid and the hit test divide by the columns.
        EXPECT_EQ(other.Panel().GetGridCellCenter(3).x, 40 + 80 * (3 % c.nCells) + 20);
        EXPECT_EQ(other.Panel().HitTestCell(25, 10, 80, 80), 0);
    }
}

TEST_F(InventoryRow, ACellWithoutSizeOrAMissingSettingStopsTheLayout)
{
    Start();
    PlaceSDK::CPlaceObject& cell = m_pPart->m_pGamePlace->GetLayer("game")->GetObject("inventory_cell")->GetObject();
    cell.GetTransform().size.x = 0.0f;
    EXPECT_EQ(TestSupport::ErrorOf([&] { Panel().LayoutCells(); }),
              "CInventoryPanel::Layout(...) : FAILED : Empty inventory cell");

    Content::SChapterData data;
    data.omit.insert("inventory_one_decor_width");
    CRowGame other;
    other.m_app.m_bAchievements = false;
    Content::WriteChapterData(other.m_dir.Path(), data);
    other.m_app.OpenContent(other.m_dir.File("data"));
    CRefPtr<CPartGame> pPart(new CPartGame(&other.m_app, 0));
    EXPECT_EQ(TestSupport::ErrorOf([&] { pPart->LoadChapter(); }),
              "Can't find setting named 'inventory_one_decor_width'");
}

TEST_F(InventoryRow, CellsFollowSlideAndGlideAndTheHitTestKeepsToTheShownCells)
{
    Start();
    CInventoryPanel& panel = Panel();
    for (int32_t i = 0; i < 3; ++i)
        panel.TakeIntoCell(&Object());
    panel.m_items[1].m_fSlide = 0.5f;
    EXPECT_EQ(panel.GetCellCenter(1), (CVector2{40.0f + 80.0f + 20.0f + 40.0f, 43.0f}));
    EXPECT_EQ(panel.GetCellCenter(7), (CVector2{40.0f + 560.0f + 20.0f, 43.0f}));  // past the items: no slide
    EXPECT_EQ(panel.GetCellCenter(0, 50, 30), (CVector2{25.0f + 20.0f, 18.0f}));
    panel.m_bDragScrolling = true;
    EXPECT_EQ(panel.GetCellCenterDragged(0, -10.0f), (CVector2{50.0f, 43.0f}));
    panel.m_nFirstVisible = 2;
    EXPECT_EQ(panel.GetGridCellCenter(1), (Engine::Geometry::CPoint{140, 40}));

    struct SHit {
        int32_t x, y, nCell;
    } hits[] = {{20, 0, 2}, {99, 79, 2}, {100, 10, 3}, {739, 10, 10}, {740, 10, -1}, {19, 10, -1},
                {30, 80, -1}, {30, 100, -1}, {30, -1, -1}};
    for (const SHit& h : hits) {
        SCOPED_TRACE(std::to_string(h.x) + "," + std::to_string(h.y));
        EXPECT_EQ(panel.HitTestCell(h.x, h.y, 80, 80), h.nCell);
    }
}

// --- Items ---

TEST_F(InventoryRow, AnObjectOrItsCompositeHasOneItem)
{
    Start();
    CInventoryPanel& panel = Panel();
    CQuestObject& plain = Object();
    bool bNew = false;
    EXPECT_EQ(panel.FindOrAddItem(&plain, bNew), 0);
    EXPECT_TRUE(bNew);
    EXPECT_EQ(panel.FindOrAddItem(&plain, bNew), 0);
    EXPECT_FALSE(bNew);

    CQuestObject& composite = Object();
    CQuestObject& first = Object();
    CQuestObject& second = Object();
    composite.m_parts = {&first, &second};
    first.m_pCounterOwner = second.m_pCounterOwner = &composite;
    EXPECT_EQ(panel.FindOrAddItem(&first, bNew), 1);
    EXPECT_EQ(panel.FindOrAddItem(&second, bNew), 1);
    EXPECT_TRUE(bNew);
    ASSERT_EQ(panel.m_items.size(), 2u);
    EXPECT_EQ(panel.m_items[1].m_pObject, &composite);
    EXPECT_EQ(panel.m_items[1].m_fShadowAlpha, 1.0f);
}

TEST_F(InventoryRow, AnItemPutWithoutFlightStartsItsCellEffectUnlessQuietOrStillGlowing)
{
    Start();
    CInventoryPanel& panel = Panel();
    CQuestObject& first = Object();
    EXPECT_EQ(panel.AddItem(&first, false, false), 0);
    ASSERT_EQ(panel.m_cellEffects.size(), 1u);
    EXPECT_EQ(first.m_pAttachedEffect, panel.m_cellEffects[0].pEmitter);
    EXPECT_FALSE(panel.m_cellEffects[0].bInList);
    EXPECT_EQ(panel.m_cellEffects[0].pEmitter->m_fX, 60.0f);
    EXPECT_EQ(panel.m_cellEffects[0].pEmitter->m_fY, 43.0f);

    panel.AddItem(&Object(), false, true);
    panel.AddItem(&first, false, false);
    EXPECT_EQ(panel.m_cellEffects.size(), 1u);
}

TEST_F(InventoryRow, RemovingAnItemSlidesTheOnesBehindAndRenumbersTheirFlights)
{
    Start();
    CInventoryPanel& panel = Panel();
    CQuestObject& gone = Object();
    CQuestObject& second = Object();
    CQuestObject& third = Object();
    for (CQuestObject* pObject : {&gone, &second, &third})
        panel.TakeIntoCell(pObject);
    panel.m_items[0].m_fSlide = 0.25f;
    third.m_bFlying = true;
    third.m_nFlightCell = 2;
    third.m_nPendingCellEffect = 2;
    panel.m_pSelected = &gone;

    panel.RemoveItem(&gone);
    ASSERT_EQ(panel.m_items.size(), 2u);
    EXPECT_EQ(panel.m_pSelected, nullptr);
    EXPECT_FLOAT_EQ(panel.m_items[0].m_fSlide, 1.25f);
    EXPECT_FLOAT_EQ(panel.m_items[1].m_fSlide, 2.25f);
    EXPECT_EQ(third.m_nFlightCell, 1);
    EXPECT_EQ(third.m_nPendingCellEffect, 1);
    EXPECT_EQ(second.m_nFlightCell, -1);

    RunRow(0.01);
    EXPECT_FLOAT_EQ(panel.m_items[0].m_fSlide, 1.0f);
    EXPECT_FLOAT_EQ(panel.m_items[1].m_fSlide, 1.0f);
    RunRow(0.11);
    EXPECT_NEAR(panel.m_items[0].m_fSlide, 0.7f, 1e-4);
}

// --- Scrolling ---

TEST_F(InventoryRow, ScrollsGlideOneCellAndQueuedStepsWaitForTheGlide)
{
    Start();
    CInventoryPanel& panel = Panel();
    panel.m_nVisibleCount = panel.m_nColumns = 3;
    for (int32_t i = 0; i < 5; ++i)
        panel.m_items.push_back({&Object()});
    EXPECT_EQ(panel.GetMaxFirstVisible(), 2);
    panel.m_nFirstVisible = 2;
    EXPECT_FALSE(panel.CanScrollRight());
    panel.Scroll(1, false);
    EXPECT_EQ(panel.m_nFirstVisible, 2);
    EXPECT_FALSE(panel.m_pScrollTween);

    panel.m_nFirstVisible = 0;
    panel.Scroll(1, false);
    EXPECT_EQ(panel.m_nFirstVisible, 1);
    ASSERT_TRUE(panel.m_pScrollTween);
    EXPECT_EQ(panel.m_pScrollTween->m_fFrom, 80.0f);
    EXPECT_EQ(panel.m_pScrollTween->m_fTo, 0.0f);
    EXPECT_NEAR(panel.m_pScrollTween->m_dDuration, 0.4, 1e-6);
    panel.Scroll(1, false);
    EXPECT_EQ(panel.m_nFirstVisible, 1);  // ignored while it glides

    panel.m_nPendingScrollDir = 1;
    panel.m_nPendingScrollSteps = 1;
    RunRow(0.3);
    EXPECT_EQ(panel.m_nPendingScrollSteps, 1);
    RunRow(0.45);
    EXPECT_EQ(panel.m_nPendingScrollSteps, 0);
    EXPECT_EQ(panel.m_nFirstVisible, 2);
    ASSERT_TRUE(panel.m_pScrollTween);
    EXPECT_NEAR(panel.m_pScrollTween->m_dDuration, 0.15, 1e-6);

    panel.m_nFirstVisible = 2;
    panel.m_items.resize(3);
    panel.ScrollToEnd();
    EXPECT_EQ(panel.m_nPendingScrollDir, -1);
    EXPECT_EQ(panel.m_nPendingScrollSteps, 2);
}

// --- Selection ---

TEST_F(InventoryRow, SelectingPlaysItsSoundAndCancellingFliesTheItemBackFromThePointer)
{
    Start();
    CInventoryPanel& panel = Panel();
    CQuestObject& item = Object(0);
    CQuestObject& slotted = Object(1);
    slotted.m_bInCombineSlot = true;
    panel.TakeIntoCell(&item);
    panel.TakeIntoCell(&slotted);
    panel.SelectItem(&slotted, true);
    EXPECT_EQ(panel.m_pSelected, nullptr);

    panel.UpdateSelection(0, 50, 10, nullptr, 0.0, 0.01);
    EXPECT_EQ(panel.m_pSelected, &item);
    EXPECT_EQ(m_pPart->m_playedInterfaceSounds.back(), "hidden_item_select");
    EXPECT_EQ(m_pPart->m_pCursorItem, &item);
    // Grabbed 10 px left of and 33 px above the cell centre (60, 43).
    EXPECT_EQ(panel.m_dragOffset, (CVector2{10.0f, 33.0f}));

    Mouse(300, 500, false);
    panel.UpdateSelection(1, 0, 0, nullptr, 0.0, 0.01);
    EXPECT_EQ(panel.m_pSelected, nullptr);
    EXPECT_EQ(m_pPart->m_playedInterfaceSounds.back(), "hidden_item_cancel");
    EXPECT_TRUE(item.m_bFlying);
    EXPECT_TRUE(item.m_bReturnFlight);
    EXPECT_EQ(item.m_FlightStart, (CVector2{310.0f, 533.0f}));
    EXPECT_EQ(item.m_FlightTarget, (CVector2{60.0f, 43.0f}));
}

TEST_F(InventoryRow, PressesOnBusyItemsDoNothingAndASecondItemSwapsOrCombines)
{
    Start();
    CInventoryPanel& panel = Panel();
    CQuestObject& flying = Object();
    CQuestObject& unassembled = Object();
    CQuestObject& first = Object();
    CQuestObject& second = Object();
    flying.m_bFlying = true;
    unassembled.m_parts = {&Object()};
    for (CQuestObject* pObject : {&flying, &unassembled, &first, &second})
        panel.TakeIntoCell(pObject);
    panel.UpdateSelection(0, 30, 10, nullptr, 0.0, 0.01);
    panel.UpdateSelection(0, 110, 10, nullptr, 0.0, 0.01);
    EXPECT_EQ(panel.m_pSelected, nullptr);
    EXPECT_TRUE(m_pPart->m_playedInterfaceSounds.empty());

    m_pPart->m_bSwapOnSelect = true;
    panel.UpdateSelection(0, 190, 10, nullptr, 0.0, 0.01);
    panel.UpdateSelection(0, 270, 10, nullptr, 0.0, 0.01);
    // No action block joins them: they swap cells, the second stays selected.
    EXPECT_EQ(panel.m_items[2].m_pObject, &second);
    EXPECT_EQ(panel.m_items[3].m_pObject, &first);
    EXPECT_EQ(panel.m_items[2].m_fShadowAlpha, 0.0f);
    EXPECT_EQ(panel.m_pSelected, &second);
    EXPECT_FALSE(panel.TryCombine(&first, &second, 0.0, 0.01));
}

// --- The step ---

TEST_F(InventoryRow, TheCoinGlintRunsThenWaitsAndTheSelectedShadowFades)
{
    Start();
    CInventoryPanel& panel = Panel();
    CQuestObject& selected = Object();
    CQuestObject& other = Object();
    panel.TakeIntoCell(&selected);
    panel.TakeIntoCell(&other);
    panel.m_pSelected = &selected;
    panel.m_items[1].m_fShadowAlpha = 0.2f;
    RunRow(0.1);
    EXPECT_NEAR(panel.m_items[0].m_fShadowAlpha, 1.0f - 0.1f / 0.3f, 1e-4);
    EXPECT_EQ(panel.m_items[1].m_fShadowAlpha, 1.0f);
    EXPECT_EQ(panel.m_fCoinPhase, -1.0f);  // waits out its first second
    RunRow(1.5);
    EXPECT_NEAR(panel.m_fCoinPhase, 0.5f, 1e-3);
    RunRow(2.02);
    EXPECT_NEAR(panel.m_dCoinTimer, -4.0 + 0.01, 1e-6);
    RunRow(6.0);
    EXPECT_EQ(panel.m_fCoinPhase, -1.0f);
    RunRow(6.1);
    EXPECT_GE(panel.m_fCoinPhase, 0.0f);
}

class InventoryTouchRow : public InventoryRow {};

TEST_F(InventoryTouchRow, AReleasedDragScrollSettlesOnTheNearerCell)
{
    Start(Content::SChapterData(), 3);
    CInventoryPanel& panel = Panel();
    panel.m_nVisibleCount = panel.m_nColumns = 3;
    for (int32_t i = 0; i < 5; ++i)
        panel.m_items.push_back({&Object()});
    struct SCase {
        const char* pName;
        int32_t nCellWidth, dx, nFirst;
        float fGlideFrom;
        double dGlide;
    } cases[] = {{"half a cell", 80, 40, 0, -40.0f, 0.25}, {"nearly a cell", 200, 199, 1, 0.0f, 0.0},
                 {"over half", 80, 60, 1, 20.0f, 0.125}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pName);
        panel.m_nCellWidth = c.nCellWidth;
        panel.m_nFirstVisible = 0;
        panel.m_pScrollTween = nullptr;
        panel.m_bDragScrolling = true;
        panel.m_nDragStartX = 300;
        Mouse(300 - c.dx, 10, false);
        panel.Update(false, false, false, 300 - c.dx, 10, m_dNow, 0.0);
        EXPECT_FALSE(panel.m_bDragScrolling);
        EXPECT_EQ(panel.m_nFirstVisible, c.nFirst);
        ASSERT_EQ(static_cast<bool>(panel.m_pScrollTween), c.dGlide > 0.0);
        if (panel.m_pScrollTween) {
            EXPECT_FLOAT_EQ(panel.m_pScrollTween->m_fFrom, c.fGlideFrom);
            EXPECT_NEAR(panel.m_pScrollTween->m_dDuration, c.dGlide, 1e-6);
        }
    }

    // A selected item dragged sideways with the finger down starts the drag scroll and drops the selection.
    panel.m_nCellWidth = 80;
    panel.m_pScrollTween = nullptr;
    panel.m_nFirstVisible = 0;
    panel.m_pSelected = panel.m_items[0].m_pObject;
    panel.m_nDragStartX = 300;
    panel.m_nDragStartY = 10;
    Mouse(250, 12, true);
    panel.Update(false, false, false, 250, 12, m_dNow, 0.0);
    EXPECT_TRUE(panel.m_bDragScrolling);
    EXPECT_EQ(panel.m_pSelected, nullptr);
}

// --- Save ---

TEST_F(InventoryRow, TheItemsSaveAsObjectIndicesAndABadIndexStopsTheLoad)
{
    Start();
    CInventoryPanel& panel = Panel();
    std::vector<CQuestObject*> objects;
    for (int32_t i = 0; i < 20; ++i)
        objects.push_back(&Object());
    m_pPart->m_questObjects = objects;
    const auto save = [&] {
        CMemFile file;
        {
            CArchive archive(&file, true);
            panel.Serialize(archive, 0);
        }
        return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetSize());
    };
    const auto load = [&](const std::vector<uint8_t>& bytes) {
        CMemFile file(bytes.data(), static_cast<int>(bytes.size()));
        CArchive archive(&file, false);
        panel.Serialize(archive, 0);
    };
    EXPECT_EQ(save(), TestSupport::CByteWriter().U32(0).Data());
    panel.TakeIntoCell(objects[5]);
    panel.TakeIntoCell(objects[12]);
    panel.TakeIntoCell(&Object());
    EXPECT_EQ(save(), TestSupport::CByteWriter().U32(3).I32(5).I32(12).I32(-1).Data());

    panel.m_items.clear();
    load(TestSupport::CByteWriter().U32(3).I32(5).I32(-1).I32(12).Data());
    ASSERT_EQ(panel.m_items.size(), 2u);
    EXPECT_EQ(panel.m_items[0].m_pObject, objects[5]);
    EXPECT_EQ(panel.m_items[1].m_pObject, objects[12]);
    EXPECT_EQ(panel.m_items[1].m_fShadowAlpha, 1.0f);

    EXPECT_EQ(TestSupport::ErrorOf([&] { load(TestSupport::CByteWriter().U32(1).I32(99).Data()); }),
              "CInventoryPanel::Serialize(...) : FAILED : Bad saved index 99");
    EXPECT_EQ(panel.m_items.size(), 2u);
    EXPECT_FALSE(TestSupport::ErrorOf([&] { load(TestSupport::CByteWriter().U32(1000).I32(1).Data()); }).empty());
}

// --- The flight ---

TEST(InventoryFlightPath, ThePathBendsRightOfTheWayOrMirroredAndItsLengthFollowsTheFit)
{
    Engine::Geometry::CSpline spline;
    for (const CVector2& key : {CVector2{0.0f, 0.0f}, CVector2{150.0f, -80.0f}, CVector2{300.0f, 0.0f}}) {
        Engine::Geometry::CSpline::CKeyPoint point;
        point.position = {key.x, key.y, 0.0f};
        spline.AddKey(point);
    }
    spline.UpdateHandles();
    struct SCase {
        const char* pName;
        CVector2 start, target, middle;
        bool bMirrored;
    } cases[] = {{"straight down", {100, 100}, {100, 400}, {100.0f + 300.0f * 50.0f / 256.0f, 100}, false},
                 {"to the right", {100, 100}, {356, 100}, {100, 50}, false},
                 {"to the left", {356, 100}, {100, 100}, {356, 50}, true}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pName);
        bool bMirrored = !c.bMirrored;
        const Engine::Geometry::CMatrix23 fit = CQuestObject::FitPath(spline, c.start, c.target, bMirrored);
        EXPECT_EQ(bMirrored, c.bMirrored);
        const CVector2 first = fit.TransformPoint({0.0f, 0.0f});
        const CVector2 middle = fit.TransformPoint({150.0f, -80.0f});
        const CVector2 last = fit.TransformPoint({300.0f, 0.0f});
        EXPECT_NEAR(first.x, c.start.x, 1e-3);
        EXPECT_NEAR(first.y, c.start.y, 1e-3);
        EXPECT_NEAR(middle.x, c.middle.x, 1e-3);
        EXPECT_NEAR(middle.y, c.middle.y, 1e-3);
        EXPECT_NEAR(last.x, c.target.x, 1e-3);
        EXPECT_NEAR(last.y, c.target.y, 1e-3);
    }

    Engine::Geometry::CSpline line;
    for (const CVector2& key : {CVector2{0.0f, 0.0f}, CVector2{30.0f, 40.0f}}) {
        Engine::Geometry::CSpline::CKeyPoint point;
        point.position = {key.x, key.y, 0.0f};
        line.AddKey(point);
    }
    line.UpdateHandles();
    Engine::Geometry::CMatrix23 twice;
    twice.a = twice.d = 2.0f;
    EXPECT_NEAR(CQuestObject::PathLength(line, {}), 50.0f, 1e-3);
    EXPECT_NEAR(CQuestObject::PathLength(line, twice), 100.0f, 1e-3);
}

TEST(InventoryFlightPath, AParallelGroupLastsUntilItsLatestChildEnds)
{
    CRefPtr<CTweenGroup> pClock(new CTweenGroup(true, 0.0));
    CRefPtr<CTweenParallelGroup> pGroup(new CTweenParallelGroup(CRefPtr<Engine::CTweenNode>(pClock.Get()), 0.5));
    pGroup->RecomputeDuration();
    EXPECT_EQ(pGroup->m_dDuration, 0.0);
    const CRefPtr<Engine::CTweenNode> parent(pGroup.Get());
    CRefPtr<Engine::CTweenFloatAccelDecel> pLate(new Engine::CTweenFloatAccelDecel(parent, 0, 1, 0.6, 0.3, 1, 1));
    CRefPtr<Engine::CTweenFloatAccelDecel> pEarly(new Engine::CTweenFloatAccelDecel(parent, 0, 1, 0.7, 0.1, 1, 1));
    CRefPtr<CTweenGroup> pPlain(new CTweenGroup(parent, 3.0));
    pGroup->RecomputeDuration();
    // Children start on the parent's clock; the group counts from its own start at 0.5.
    EXPECT_NEAR(pGroup->m_dDuration, 0.4, 1e-9);
}

TEST_F(InventoryRow, AFlightLastsByItsPathLengthAndAFreshOneFirstPulses)
{
    Start(With({{"fly_to_inventory_time", "1.0"}}));
    Engine::CTweenNode* pClock = m_pPart->m_pGameTweens.Get();
    struct SCase {
        const char* pName;
        CVector2 start, target;
        int32_t nReturn;
        double dDuration;
    } cases[] = {{"short", {500, 500}, {501, 500}, 0, 10.0 / 300.0},
                 {"long", {0, 0}, {4000, 0}, 0, 2.0},
                 {"short return", {500, 500}, {501, 500}, 1, 0.5 * 10.0 / 300.0}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pName);
        CQuestObject& object = Object(0);
        object.FlyToInventory(pClock, -1, c.nReturn, c.target, c.start);
        ASSERT_TRUE(object.m_pFlightTween);
        EXPECT_NEAR(object.m_pFlightTween->m_dDuration, c.dDuration, 1e-6);
        EXPECT_TRUE(object.m_bFlying);
        EXPECT_TRUE(object.m_bExplicitTarget);
        EXPECT_TRUE(object.IsHidden());
        if (c.nReturn != 0) {
            EXPECT_FALSE(object.m_pPulseGroup);
            EXPECT_EQ(object.m_pFlightTween->m_dStartTime, m_dNow);
            EXPECT_FALSE(object.m_pTailEmitter);
            continue;
        }
        // The pulse: four quarters of 0.7 x 0.4 s, 1 -> 1.2 -> 1 -> 1.2 -> 1, then the flight.
        ASSERT_EQ(object.m_PulseTweens.size(), 4u);
        for (size_t k = 0; k < 4; ++k) {
            EXPECT_NEAR(object.m_PulseTweens[k]->m_dStartTime, m_dNow + 0.07 * static_cast<double>(k), 1e-6);
            EXPECT_NEAR(object.m_PulseTweens[k]->m_dDuration, 0.07, 1e-6);
            EXPECT_FLOAT_EQ(object.m_PulseTweens[k]->m_fTo, k % 2 == 0 ? 1.2f : 1.0f);
        }
        EXPECT_NEAR(object.m_pPulseGroup->m_dDuration, 0.28, 1e-6);
        EXPECT_NEAR(object.m_pFlightTween->m_dStartTime, m_dNow + 0.28, 1e-6);
        EXPECT_TRUE(object.m_pTailEmitter);
    }
}

TEST_F(InventoryRow, ACollectibleSlowsAndShrinksAndAFlightToAPointFadesOut)
{
    Start();
    Engine::CTweenNode* pClock = m_pPart->m_pGameTweens.Get();
    CQuestObject& coin = Object(0);
    coin.m_bCoin = true;
    CQuestObject& found = Object(1);
    coin.FlyToInventory(pClock, -1, 0, {800, 600}, {-1, -1});
    found.FlyToInventory(pClock, -1, 0, {800, 600}, {-1, -1});
    EXPECT_EQ(coin.m_FlightStart, (CVector2{120.0f, 120.0f}));
    EXPECT_EQ(coin.m_pFlightTween->m_dDecel, 0.5);
    EXPECT_EQ(found.m_pFlightTween->m_dDecel, 1.0);
    bool bShrunk = false;
    bool bFaded = false;
    while (coin.m_bFlying || found.m_bFlying) {
        Advance(0.005);
        for (CQuestObject* pObject : {&coin, &found}) {
            if (!pObject->m_bFlying)
                continue;
            const float v = pObject->m_pFlightTween->GetValue();
            if (!pObject->FlightStep() || v <= 0.9f)
                continue;
            if (pObject == &coin) {
                EXPECT_NEAR(coin.m_CurrentScale.x, 1.0f - (v - 0.9f) * 2.5f, 1e-4);
                EXPECT_EQ(coin.m_fCurrentAlpha, 1.0f);
                bShrunk = true;
            } else {
                const float f = (v - 0.7f) / 0.3f;
                EXPECT_NEAR(found.m_fCurrentAlpha, 1.0f - f, 1e-4);
                EXPECT_NEAR(found.m_CurrentScale.x, 1.0f - f * 0.5f, 1e-4);
                bFaded = true;
            }
        }
        ASSERT_LT(m_dNow, 10.0);
    }
    EXPECT_TRUE(bShrunk);
    EXPECT_TRUE(bFaded);
    EXPECT_TRUE(coin.m_bArrivalPending);
    EXPECT_EQ(coin.m_CurrentPosition, (CVector2{800.0f, 600.0f}));
}

TEST_F(InventoryRow, AReturnTurnsOnlyOnALongPathAndAPickupRocks)
{
    Start();
    Engine::CTweenNode* pClock = m_pPart->m_pGameTweens.Get();
    CQuestObject& near = Object(0);
    CQuestObject& far = Object(1);
    CQuestObject& pickup = Object(2);
    near.FlyToInventory(pClock, -1, 1, {530, 500}, {500, 500});
    far.FlyToInventory(pClock, -1, 1, {100, 500}, {900, 500});
    pickup.FlyToInventory(pClock, -1, 0, {900, 500}, {100, 500});
    EXPECT_LE(near.m_fPathLength, 100.0f);
    EXPECT_GT(far.m_fPathLength, 100.0f);
    EXPECT_TRUE(far.m_bPathMirrored);
    EXPECT_FALSE(pickup.m_bPathMirrored);
    while (near.m_bFlying || far.m_bFlying || pickup.m_bFlying) {
        Advance(0.01);
        for (CQuestObject* pObject : {&near, &far, &pickup}) {
            if (!pObject->m_bFlying)
                continue;
            const float p = std::clamp(pObject->m_pFlightTween->GetValue(), 0.0f, 1.0f);
            if (!pObject->FlightStep())
                continue;
            if (pObject == &near)
                EXPECT_EQ(near.m_fCurrentRotation, 0.0f);
            else if (pObject == &far)
                EXPECT_NEAR(far.m_fCurrentRotation, -p * 2.0f * 3.14159265f, 1e-4);
            else if (p >= 0.8f)
                EXPECT_NEAR(pickup.m_fCurrentRotation, 0.0f, 1e-5);
            else
                EXPECT_NEAR(pickup.m_fCurrentRotation,
                            -(std::sin(p * 3.14159265f * 2.5f - 1.5707963f) + 1.0f) * 0.375f, 1e-4);
        }
        ASSERT_LT(m_dNow, 10.0);
    }
}

TEST_F(InventoryRow, AnItemAppearingInItsCellArrivesRightAfterItsPulse)
{
    Start();
    CInventoryPanel& panel = Panel();
    CQuestObject& item = Object(0);
    panel.TakeIntoCell(&item);
    Advance(1.0);
    item.AppearInCell(0);
    EXPECT_TRUE(item.m_bAppearInSlot);
    EXPECT_EQ(item.m_FlightStart, item.m_FlightTarget);
    EXPECT_EQ(item.m_FlightTarget, (CVector2{60.0f, 43.0f}));
    EXPECT_NEAR(item.m_pFlightTween->m_dStartTime, 1.9, 1e-6);
    EXPECT_EQ(item.m_pFlightTween->m_dDuration, 0.0);
    EXPECT_NEAR(item.m_PulseTweens[0]->m_dStartTime, 1.5, 1e-6);
    EXPECT_NEAR(item.m_PulseTweens[3]->m_dStartTime, 1.8, 1e-6);
    EXPECT_NEAR(item.m_pPulseGroup->m_dDuration, 0.4, 1e-6);
    Advance(0.85);
    EXPECT_TRUE(item.FlightStep());
    Advance(0.1);
    EXPECT_FALSE(item.FlightStep());
    EXPECT_FALSE(item.m_bAppearInSlot);
    EXPECT_TRUE(item.m_bArrived);

    // Arrived items do not appear again.
    item.m_bFlying = false;
    item.AppearInCell(0);
    EXPECT_FALSE(item.m_bFlying);
}

TEST_F(InventoryRow, ALandingHandsOverItsTrailAndIsReportedOnce)
{
    Start();
    CInventoryPanel& panel = Panel();
    CQuestObject& item = Object(0);
    panel.TakeIntoCell(&Object());
    EXPECT_EQ(panel.AddItem(&item, true, false), 1);
    EXPECT_EQ(item.m_nPendingCellEffect, 1);
    EXPECT_FALSE(item.m_bExplicitTarget);
    EXPECT_EQ(item.m_FlightTarget, (CVector2{140.0f, 43.0f}));
    const CRefPtr<Engine::CGlimEmitterInstance> pTail = item.m_pTailEmitter;
    ASSERT_TRUE(pTail);
    // The step that lands the flight reports the arrival to the game part, once.
    int32_t nSteps = 0;
    while (item.m_bFlying && nSteps++ < 1000) {
        EXPECT_FALSE(item.m_bDone);
        Advance(0.01);
        item.UpdateStep(m_dNow, 0.01, false);
    }
    EXPECT_TRUE(item.m_bDone);
    EXPECT_FALSE(item.m_bArrivalPending);
    EXPECT_EQ(item.m_nPendingCellEffect, -1);
    EXPECT_TRUE(item.IsHidden());
    EXPECT_TRUE(item.m_bArrived);
    EXPECT_FALSE(item.m_pTailEmitter);
    EXPECT_EQ(pTail->m_nEmitting, 0);
    ASSERT_EQ(panel.m_FlightEffects.size(), 1u);
    EXPECT_EQ(panel.m_FlightEffects[0].pEmitter, pTail);
    EXPECT_FALSE(panel.m_FlightEffects[0].bInList);
    item.m_bDone = false;
    Advance(0.01);
    item.UpdateStep(m_dNow, 0.01, false);
    EXPECT_FALSE(item.m_bDone);
}

TEST_F(InventoryRow, FinishingAFlightAndLandingThePartsEndTheSameWay)
{
    Start();
    CInventoryPanel& panel = Panel();
    CQuestObject& finished = Object(0);
    CQuestObject& landed = Object(1);
    CQuestObject& appearing = Object(2);
    for (CQuestObject* pObject : {&finished, &landed, &appearing})
        pObject->FlyToInventory(m_pPart->m_pGameTweens.Get(), -1, 0, {700, 600}, {-1, -1});
    appearing.m_bAppearInSlot = true;
    finished.m_nPendingCellEffect = landed.m_nPendingCellEffect = 3;
    panel.m_inFlight = {&landed, &appearing};
    finished.FinishFlight(false, 0.0, 0.0);
    panel.LandPendingParts(0.0, 0.0);
    EXPECT_TRUE(panel.m_inFlight.empty());
    for (CQuestObject* pObject : {&finished, &landed}) {
        EXPECT_TRUE(pObject->IsHidden());
        EXPECT_FALSE(pObject->m_bFlying);
        EXPECT_TRUE(pObject->m_bArrived);
        EXPECT_FALSE(pObject->m_pFlightTween);
        EXPECT_FALSE(pObject->m_pTailEmitter);
        EXPECT_TRUE(pObject->m_bDone);
        EXPECT_EQ(pObject->m_nPendingCellEffect, -1);
    }
    EXPECT_TRUE(appearing.m_bFlying);
    appearing.FinishFlight(true, 0.0, 0.0);
    EXPECT_TRUE(appearing.m_bFlying);
}

TEST_F(InventoryRow, OnlyASpritePictureFlies)
{
    Start();
    CQuestObject& item = Object(3);
    item.m_pPlaceObject->GetObject().SetTypeId(PlaceSDK::CPlaceObject::TYPE_GROUP);
    EXPECT_EQ(TestSupport::ErrorOf([&] {
                  item.FlyToInventory(m_pPart->m_pGameTweens.Get(), -1, 0, {700, 600}, {-1, -1});
              }),
              "Incompatible region type in 'item3', SpriteObject requested");
}

}  // namespace
