// The inventory's row: its layout, cells and hit test, its items, scrolling, selection, the step with its glints,
// fades and touch drag scroll, its save; and a quest object's flight into it.

#include "engine/app/Input.h"
#include "engine/core/Archive.h"
#include "engine/core/MemFile.h"
#include "game/part/PartGame.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestCrystalObject.h"
#include "game/quest/QuestObject.h"
#include "game/quest/TweenParallelGroup.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObject.h"
#include "tests/support/TestFont.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/LogicBuilder.h"
#include "tests/support/NullGraphics.h"
#include "tests/support/PlaceBuilder.h"
#include "tests/support/SprWriter.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowMouse.h"
#include "tools/content/ChapterContent.h"
#include "tools/content/StartupContent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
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
        m_app.ReadAchievementsSetting(false);
        if (nTouch != 0)
            m_app.SetTouch(nTouch);
        Content::WriteChapterData(m_dir.Path(), data);
        m_app.OpenContent(m_dir.File("data"));
        m_mouse.Open();
        m_pPart = CRefPtr<CPartGame>(new CPartGame(&m_app, 0));
        m_pPart->LoadChapter();
        m_pPart->GetNavigation().StartChapter(false);
        m_pPart->GetClocks().Start(0.0, 0.0);
        m_pPart->GetSpaces().SetView({});
        m_pPart->GetSpaces().SetHud({}, {});
        TestSupport::CPlaceBuilder place;
        place.Layer("items");
        for (int32_t i = 0; i < 4; ++i)
            place.Object(("item" + std::to_string(i)).c_str()).Sprite(1).At(100, 100).Size(40, 40);
        m_dir.Write("data/place/items.place", Content::Text(place.Bytes()));
        m_pItems = m_pPart->GetResources().GetPlaceFiles()->LoadPlaceFile("place/items.place", false);
        PlaceSDK::CPlaceLayer& layer = *m_pItems->GetLayer("items")->GetLayer();
        for (int32_t i = 0; i < layer.GetObjectCount(); ++i)
            layer.GetObject(i)->SetTypeId(PlaceSDK::CPlaceObject::TYPE_SPRITE);
    }
    virtual ~CRowGame()
    {
        if (m_pPart)
            m_pPart->GetChapter().ClearLocationsAndObjects();
        m_objects.clear();
        m_pItems = nullptr;
        m_pPart = nullptr;
    }

    CInventoryPanel& Panel() const { return *m_pPart->GetInventory(); }
    // A new quest object of the game part; with a picture, the sprite object "item<n>".
    CQuestObject& Object(int32_t nPicture = -1)
    {
        return *m_objects.emplace_back(std::make_unique<CQuestObject>(m_pPart.Get(), nullptr, Picture(nPicture)));
    }
    // The game part's coin object on the picture.
    CQuestObject& Coin(int32_t nPicture)
    {
        CQuestObject& coin = *m_objects.emplace_back(std::make_unique<CQuestCrystalObject>(m_pPart.Get()));
        coin.BindPlaceObject(Picture(nPicture));
        return coin;
    }
    PlaceSDK::CPlaceObjectInstance* Picture(int32_t nPicture)
    {
        return nPicture < 0 ? nullptr
                            : m_pItems->GetLayer("items")->GetObject(("item" + std::to_string(nPicture)).c_str());
    }
    // The game clock moves on by the step.
    void Advance(double dStep)
    {
        m_dNow += dStep;
        m_pPart->GetClocks().GetGameTweens()->Advance(m_dNow, dStep);
    }
    // Steps of the row until the time.
    void RunRow(double dUntil, double dStep = 0.01)
    {
        while (m_dNow + 1e-9 < dUntil) {
            Advance(dStep);
            Panel().Update(false, false, true, 0, 0, m_dNow, dStep);
        }
    }
    // The pointer at (x, y) with the left button down or up, through the window's messages and one poll.
    void Mouse(int32_t x, int32_t y, bool bDown) { m_mouse.Poll(x, y, bDown); }
    // How often the game part played the sound of an object put into the inventory.
    int32_t PutSounds() const
    {
        const auto& sounds = m_pPart->GetFrame().GetPlayedInterfaceSounds();
        return static_cast<int32_t>(std::count(sounds.begin(), sounds.end(), Engine::CString("hidden_part_put")));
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
    TestSupport::CWindowMouse m_mouse{*m_app.GetInput()};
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
    EXPECT_EQ(panel.GetVisibleCount(), 9);  // (1024 - 200) / 80 - 1
    EXPECT_EQ(panel.GetCellRect(), (Engine::Geometry::CIntRect{20, 0, 740, 100}));
    EXPECT_EQ(panel.GetPanelRect(), (Engine::Geometry::CIntRect{-80, 0, 840, 100}));
    EXPECT_EQ(panel.GetPictureColumns(), 7);
    EXPECT_EQ(panel.GetPictureMargin(), 35);
    EXPECT_EQ(panel.GetUpperBorderHeight(), 20);
    EXPECT_FLOAT_EQ(panel.GetZoomSpeed(), 4.0f);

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
        EXPECT_EQ(other.Panel().GetVisibleCount(), c.nCells);
        // The grid and the hit test divide by the shown cells.
        EXPECT_EQ(other.Panel().GetGridCellCenter(3).x, 40 + 80 * (3 % c.nCells) + 20);
        EXPECT_EQ(other.Panel().HitTestCell(25.0f, 10.0f), 0);
    }
}

TEST_F(InventoryRow, ACellWithoutSizeOrAMissingSettingStopsTheLayout)
{
    Start();
    PlaceSDK::CPlaceObject& cell =
        m_pPart->GetResources().GetGamePlace()->GetLayer("game")->GetObject("inventory_cell")->GetObject();
    cell.GetTransform().size.x = 0.0f;
    EXPECT_EQ(TestSupport::ErrorOf([&] { Panel().LayoutCells(); }),
              "CInventoryPanel::Layout(...) : FAILED : Empty inventory cell");

    Content::SChapterData data;
    data.omit.insert("inventory_one_decor_width");
    CRowGame other;
    other.m_app.ReadAchievementsSetting(false);
    Content::WriteChapterData(other.m_dir.Path(), data);
    other.m_app.OpenContent(other.m_dir.File("data"));
    CRefPtr<CPartGame> pPart(new CPartGame(&other.m_app, 0));
    EXPECT_EQ(TestSupport::ErrorOf([&] { pPart->LoadChapter(); }),
              "Can't find setting named 'inventory_one_decor_width'");
}

TEST_F(InventoryRow, APlaceWithOnlyTheGameLayerLaysThePanelOutFromItsRow)
{
    // The game place as the row needs it: its layer "game" and no layer "inventory".
    Content::SChapterData data;
    data.omit.insert("place/game.place:inventory");
    Start(data);
    CInventoryPanel& panel = Panel();
    EXPECT_EQ(panel.GetCellRect(), (Engine::Geometry::CIntRect{20, 0, 740, 100}));
    EXPECT_EQ(panel.GetScreenRect(), (Engine::Geometry::CRect{-80.0f, 0.0f, 840.0f, 100.0f}));
    EXPECT_EQ(panel.GetHeight(), 100);
}

TEST_F(InventoryRow, CellsFollowSlideAndGlideAndTheHitTestKeepsToTheShownCells)
{
    Start();
    CInventoryPanel& panel = Panel();
    // A removed item sends the one behind it gliding from a cell to the right: a step of 1/6 s takes it half
    // way back.
    CQuestObject& removed = Object();
    panel.AddItem(&Object(), false, true);
    panel.AddItem(&removed, false, true);
    for (int32_t i = 0; i < 2; ++i)
        panel.AddItem(&Object(), false, true);
    panel.RemoveItem(&removed);
    RunRow(1.0 / 6.0, 1.0 / 6.0);
    ASSERT_EQ(panel.GetItemCount(), 3);
    ASSERT_FLOAT_EQ(panel.GetItems()[0].m_fSlide, 0.0f);
    ASSERT_FLOAT_EQ(panel.GetItems()[1].m_fSlide, 0.5f);
    EXPECT_EQ(panel.GetCellCenter(1), (CVector2{40.0f + 80.0f + 20.0f + 40.0f, 43.0f}));
    EXPECT_EQ(panel.GetCellCenter(7), (CVector2{40.0f + 560.0f + 20.0f, 43.0f}));  // past the items: no slide
    EXPECT_EQ(panel.GetCellCenter(0, 50, 30), (CVector2{25.0f + 20.0f, 18.0f}));
    // Without a touch drag scroll the drag offset moves nothing (the touch row's drag test moves it).
    EXPECT_EQ(panel.GetCellCenterDragged(0, -10.0f), panel.GetCellCenter(0));
    // Eight more items take the row along to its end: the third item shows first.
    for (int32_t i = 0; i < 8; ++i)
        panel.AddItem(&Object(), false, true);
    RunRow(m_dNow + 2.0);
    ASSERT_EQ(panel.GetFirstVisible(), 2);
    EXPECT_EQ(panel.GetGridCellCenter(1), (Engine::Geometry::CPoint{140, 40}));

    struct SHit {
        int32_t x, y, nCell;
    } hits[] = {{20, 0, 2}, {99, 79, 2}, {100, 10, 3}, {739, 10, 10}, {740, 10, -1}, {19, 10, -1},
                {30, 80, -1}, {30, 100, -1}, {30, -1, -1}};
    for (const SHit& h : hits) {
        SCOPED_TRACE(std::to_string(h.x) + "," + std::to_string(h.y));
        EXPECT_EQ(panel.HitTestCell(static_cast<float>(h.x), static_cast<float>(h.y)), h.nCell);
        // A point inside a pixel hits that pixel's cell.
        EXPECT_EQ(panel.HitTestCell(static_cast<float>(h.x) + 0.5f, static_cast<float>(h.y) + 0.5f), h.nCell);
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
    composite.AddPart(&first);
    composite.AddPart(&second);
    EXPECT_EQ(panel.FindOrAddItem(&first, bNew), 1);
    EXPECT_EQ(panel.FindOrAddItem(&second, bNew), 1);
    EXPECT_TRUE(bNew);
    ASSERT_EQ(panel.GetItems().size(), 2u);
    EXPECT_EQ(panel.GetItems()[1].m_pObject, &composite);
    EXPECT_EQ(panel.GetItems()[1].m_fShadowAlpha, 1.0f);
}

TEST_F(InventoryRow, AnItemPutWithoutFlightStartsItsCellEffectUnlessQuietOrStillGlowing)
{
    Start();
    CInventoryPanel& panel = Panel();
    CQuestObject& first = Object();
    EXPECT_EQ(panel.AddItem(&first, false, false), 0);
    ASSERT_EQ(panel.GetCellEffects().size(), 1u);
    EXPECT_EQ(first.GetAttachedEffect(), panel.GetCellEffects()[0].pEmitter);
    EXPECT_FALSE(panel.GetCellEffects()[0].bInList);
    EXPECT_EQ(panel.GetCellEffects()[0].pEmitter->m_fX, 60.0f);
    EXPECT_EQ(panel.GetCellEffects()[0].pEmitter->m_fY, 43.0f);

    panel.AddItem(&Object(), false, true);
    panel.AddItem(&first, false, false);
    EXPECT_EQ(panel.GetCellEffects().size(), 1u);
}

TEST_F(InventoryRow, RemovingAnItemSlidesTheOnesBehindAndRenumbersTheirFlights)
{
    Start();
    CInventoryPanel& panel = Panel();
    CQuestObject& gone = Object();
    CQuestObject& second = Object();
    CQuestObject& third = Object();
    // The item to go still glides a quarter cell from an earlier removal: the ones behind it add that on.
    CQuestObject& earlier = Object();
    panel.AddItem(&earlier, false, true);
    panel.AddItem(&gone, false, true);
    panel.RemoveItem(&earlier);
    RunRow(0.25, 0.25);
    ASSERT_FLOAT_EQ(panel.GetItems()[0].m_fSlide, 0.25f);
    // The third flies into its cell, 2, whose effect waits for the landing.
    panel.AddItem(&second, false, true);
    ASSERT_EQ(panel.AddItem(&third, true, false), 2);
    ASSERT_TRUE(third.IsFlying());
    ASSERT_EQ(third.GetFlightCell(), 2);
    ASSERT_EQ(third.GetPendingCellEffect(), 2);
    panel.SelectItem(&gone, false);

    panel.RemoveItem(&gone);
    ASSERT_EQ(panel.GetItems().size(), 2u);
    EXPECT_EQ(panel.GetSelected(), nullptr);
    EXPECT_FLOAT_EQ(panel.GetItems()[0].m_fSlide, 1.25f);
    EXPECT_FLOAT_EQ(panel.GetItems()[1].m_fSlide, 2.25f);
    EXPECT_EQ(third.GetFlightCell(), 1);
    EXPECT_EQ(third.GetPendingCellEffect(), 1);
    EXPECT_EQ(second.GetFlightCell(), -1);

    RunRow(m_dNow + 0.01);
    EXPECT_FLOAT_EQ(panel.GetItems()[0].m_fSlide, 1.0f);
    EXPECT_FLOAT_EQ(panel.GetItems()[1].m_fSlide, 1.0f);
    RunRow(m_dNow + 0.1);
    EXPECT_NEAR(panel.GetItems()[0].m_fSlide, 0.7f, 1e-4);
}

// --- Scrolling ---

TEST_F(InventoryRow, ScrollsGlideOneCellAndQueuedStepsWaitForTheGlide)
{
    // Three cells show at once.
    Start(With({{"inventory_max_items", "3"}}));
    CInventoryPanel& panel = Panel();
    ASSERT_EQ(panel.GetVisibleCount(), 3);
    // Five items: the ones past the third take the row along to its end, a fast glide at a time.
    std::vector<CQuestObject*> objects;
    for (int32_t i = 0; i < 5; ++i) {
        objects.push_back(&Object());
        panel.AddItem(objects.back(), false, true);
    }
    EXPECT_EQ(panel.GetMaxFirstVisible(), 2);
    RunRow(1.0);
    ASSERT_EQ(panel.GetPendingScrollSteps(), 0);
    ASSERT_EQ(panel.GetFirstVisible(), 2);
    ASSERT_FALSE(panel.GetScrollGlide());
    EXPECT_FALSE(panel.CanScrollRight());
    panel.Scroll(1, false);
    EXPECT_EQ(panel.GetFirstVisible(), 2);
    EXPECT_FALSE(panel.GetScrollGlide());

    panel.MovePage(-1);
    ASSERT_EQ(panel.GetFirstVisible(), 0);
    panel.Scroll(1, false);
    EXPECT_EQ(panel.GetFirstVisible(), 1);
    ASSERT_TRUE(panel.GetScrollGlide());
    EXPECT_EQ(panel.GetScrollGlide()->m_fFrom, 80.0f);
    EXPECT_EQ(panel.GetScrollGlide()->m_fTo, 0.0f);
    EXPECT_NEAR(panel.GetScrollGlide()->m_dDuration, 0.4, 1e-6);
    panel.Scroll(1, false);
    EXPECT_EQ(panel.GetFirstVisible(), 1);  // ignored while it glides

    // The step left to the end waits for the glide.
    panel.ScrollToEnd();
    ASSERT_EQ(panel.GetPendingScrollDirection(), 1);
    ASSERT_EQ(panel.GetPendingScrollSteps(), 1);
    const double dGlideStart = m_dNow;
    RunRow(dGlideStart + 0.3);
    EXPECT_EQ(panel.GetPendingScrollSteps(), 1);
    RunRow(dGlideStart + 0.45);
    EXPECT_EQ(panel.GetPendingScrollSteps(), 0);
    EXPECT_EQ(panel.GetFirstVisible(), 2);
    ASSERT_TRUE(panel.GetScrollGlide());
    EXPECT_NEAR(panel.GetScrollGlide()->m_dDuration, 0.15, 1e-6);

    // The last two items leave: the row, shown from the third item, has to come back to its start.
    ASSERT_EQ(panel.GetFirstVisible(), 2);
    panel.RemoveItem(objects[4]);
    panel.RemoveItem(objects[3]);
    ASSERT_EQ(panel.GetItemCount(), 3);
    panel.ScrollToEnd();
    EXPECT_EQ(panel.GetPendingScrollDirection(), -1);
    EXPECT_EQ(panel.GetPendingScrollSteps(), 2);
}

// --- Selection ---

TEST_F(InventoryRow, SelectingPlaysItsSoundAndCancellingFliesTheItemBackFromThePointer)
{
    Start();
    CInventoryPanel& panel = Panel();
    CQuestObject& item = Object(0);
    CQuestObject& slotted = Object(1);
    slotted.SetInCombineSlot(true);
    panel.AddItem(&item, false, true);
    panel.AddItem(&slotted, false, true);
    panel.SelectItem(&slotted, true);
    EXPECT_EQ(panel.GetSelected(), nullptr);

    panel.UpdateSelection(0, 50, 10, nullptr, 0.0, 0.01);
    EXPECT_EQ(panel.GetSelected(), &item);
    EXPECT_EQ(m_pPart->GetFrame().GetPlayedInterfaceSounds().back(), "hidden_item_select");
    EXPECT_EQ(m_pPart->GetSelection().GetCursorItem(), &item);
    // Grabbed 10 px left of and 33 px above the cell centre (60, 43).
    EXPECT_EQ(panel.GetDragOffset(), (CVector2{10.0f, 33.0f}));

    Mouse(300, 500, false);
    panel.UpdateSelection(1, 0, 0, nullptr, 0.0, 0.01);
    EXPECT_EQ(panel.GetSelected(), nullptr);
    EXPECT_EQ(m_pPart->GetFrame().GetPlayedInterfaceSounds().back(), "hidden_item_cancel");
    EXPECT_TRUE(item.IsFlying());
    EXPECT_TRUE(item.IsReturnFlight());
    EXPECT_EQ(item.GetFlightStart(), (CVector2{310.0f, 533.0f}));
    EXPECT_EQ(item.GetFlightTarget(), (CVector2{60.0f, 43.0f}));
}

TEST_F(InventoryRow, PressesOnBusyItemsDoNothingAndASecondItemSwapsOrCombines)
{
    Start();
    CInventoryPanel& panel = Panel();
    CQuestObject& flying = Object();
    CQuestObject& unassembled = Object();
    CQuestObject& first = Object();
    CQuestObject& second = Object();
    unassembled.AddPart(&Object());
    // The first item still flies into its cell: its pulse has not even ended.
    panel.AddItem(&flying, true, false);
    ASSERT_TRUE(flying.IsFlying());
    for (CQuestObject* pObject : {&unassembled, &first, &second})
        panel.AddItem(pObject, false, true);
    panel.UpdateSelection(0, 30, 10, nullptr, 0.0, 0.01);
    panel.UpdateSelection(0, 110, 10, nullptr, 0.0, 0.01);
    EXPECT_EQ(panel.GetSelected(), nullptr);
    EXPECT_TRUE(m_pPart->GetFrame().GetPlayedInterfaceSounds().empty());

    ASSERT_TRUE(m_pPart->GetSelection().IsSwapOnSelect()) << "from the game part's creation on";
    panel.UpdateSelection(0, 190, 10, nullptr, 0.0, 0.01);
    panel.UpdateSelection(0, 270, 10, nullptr, 0.0, 0.01);
    // No action block joins them: they swap cells, the second stays selected.
    EXPECT_EQ(panel.GetItems()[2].m_pObject, &second);
    EXPECT_EQ(panel.GetItems()[3].m_pObject, &first);
    EXPECT_EQ(panel.GetItems()[2].m_fShadowAlpha, 0.0f);
    EXPECT_EQ(panel.GetSelected(), &second);
    EXPECT_FALSE(panel.TryCombine(&first, &second, 0.0, 0.01));
}

// --- The step ---

TEST_F(InventoryRow, TheCoinGlintRunsThenWaitsAndTheSelectedShadowFades)
{
    Start();
    CInventoryPanel& panel = Panel();
    CQuestObject& selected = Object();
    CQuestObject& other = Object();
    panel.AddItem(&selected, false, true);
    panel.AddItem(&other, false, true);
    // The other item was selected before, its shadow taken away at once.
    panel.SelectItem(&other, true);
    panel.SelectItem(&selected, false);
    ASSERT_EQ(panel.GetItems()[1].m_fShadowAlpha, 0.0f);
    RunRow(0.1);
    EXPECT_NEAR(panel.GetItems()[0].m_fShadowAlpha, 1.0f - 0.1f / 0.3f, 1e-4);
    EXPECT_EQ(panel.GetItems()[1].m_fShadowAlpha, 1.0f);
    EXPECT_EQ(panel.GetCoinPhase(), -1.0f);  // waits out its first second
    RunRow(1.5);
    EXPECT_NEAR(panel.GetCoinPhase(), 0.5f, 1e-3);
    RunRow(2.02);
    EXPECT_NEAR(panel.GetCoinTimer(), -4.0 + 0.01, 1e-6);
    RunRow(6.0);
    EXPECT_EQ(panel.GetCoinPhase(), -1.0f);
    RunRow(6.1);
    EXPECT_GE(panel.GetCoinPhase(), 0.0f);
}

class InventoryTouchRow : public InventoryRow {};

TEST_F(InventoryTouchRow, AFingerDraggingTheSelectionSidewaysScrollsAndTheLiftSettlesOnTheNearerCell)
{
    struct SCase {
        const char* pName;
        int32_t nCellWidth, dx, nFirst;
        float fGlideFrom;
        double dGlide;
    } cases[] = {{"half a cell", 80, 40, 0, -40.0f, 0.25}, {"nearly a cell", 200, 199, 1, 0.0f, 0.0},
                 {"over half", 80, 60, 1, 20.0f, 0.125}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pName);
        // Three cells of the width show five items; the queued scroll to the end runs out and a page back shows
        // the first item again.
        CRowGame row;
        row.Start(With({{"inventory_max_items", "3"}}), 3);
        row.m_pPart->GetResources()
            .GetGamePlace()
            ->GetLayer("game")
            ->GetObject("inventory_cell")
            ->GetObject()
            .GetTransform()
            .size.x = static_cast<float>(c.nCellWidth);
        CInventoryPanel& panel = row.Panel();
        panel.LayoutCells();
        ASSERT_EQ(panel.GetCellWidth(), c.nCellWidth);
        ASSERT_EQ(panel.GetVisibleCount(), 3);
        for (int32_t i = 0; i < 5; ++i)
            panel.AddItem(&row.Object(), false, true);
        row.RunRow(2.0);
        panel.MovePage(-1);
        ASSERT_EQ(panel.GetFirstVisible(), 0);
        ASSERT_FALSE(panel.GetScrollGlide());

        // The finger picks the first item, then moves sideways still down: the drag scroll starts and the
        // selection drops; the drag offset moves the cells.
        const int32_t x0 = 20 + c.nCellWidth / 2;
        row.Mouse(x0, 10, true);
        panel.UpdateSelection(0, x0, 10, nullptr, row.m_dNow, 0.0);
        ASSERT_NE(panel.GetSelected(), nullptr);
        row.Mouse(x0 - c.dx, 12, true);
        panel.Update(false, false, false, x0 - c.dx, 12, row.m_dNow, 0.0);
        ASSERT_TRUE(panel.IsDragScrolling());
        EXPECT_EQ(panel.GetSelected(), nullptr);
        const CVector2 leftBy10{10.0f, 0.0f};
        EXPECT_EQ(panel.GetCellCenterDragged(0, -10.0f), panel.GetCellCenter(0) - leftBy10);

        // The lift settles on the nearer cell, gliding the rest of the way.
        row.Mouse(x0 - c.dx, 12, false);
        panel.Update(false, false, false, x0 - c.dx, 12, row.m_dNow, 0.0);
        EXPECT_FALSE(panel.IsDragScrolling());
        EXPECT_EQ(panel.GetFirstVisible(), c.nFirst);
        ASSERT_EQ(static_cast<bool>(panel.GetScrollGlide()), c.dGlide > 0.0);
        if (panel.GetScrollGlide()) {
            EXPECT_FLOAT_EQ(panel.GetScrollGlide()->m_fFrom, c.fGlideFrom);
            EXPECT_NEAR(panel.GetScrollGlide()->m_dDuration, c.dGlide, 1e-6);
        }
    }
}

// --- Save ---

TEST_F(InventoryRow, TheItemsSaveAsObjectIndicesAndABadIndexStopsTheLoad)
{
    Start();
    CInventoryPanel& panel = Panel();
    std::vector<CQuestObject*> objects;
    for (int32_t i = 0; i < 20; ++i)
        objects.push_back(&Object());
    for (CQuestObject* pObject : objects)
        m_pPart->GetChapter().AddQuestObject(pObject);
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
    panel.AddItem(objects[5], false, true);
    panel.AddItem(objects[12], false, true);
    panel.AddItem(&Object(), false, true);
    EXPECT_EQ(save(), TestSupport::CByteWriter().U32(3).I32(5).I32(12).I32(-1).Data());

    while (panel.GetItemCount() > 0)
        panel.RemoveItem(panel.GetItems().back().m_pObject);
    load(TestSupport::CByteWriter().U32(3).I32(5).I32(-1).I32(12).Data());
    ASSERT_EQ(panel.GetItems().size(), 2u);
    EXPECT_EQ(panel.GetItems()[0].m_pObject, objects[5]);
    EXPECT_EQ(panel.GetItems()[1].m_pObject, objects[12]);
    EXPECT_EQ(panel.GetItems()[1].m_fShadowAlpha, 1.0f);

    EXPECT_EQ(TestSupport::ErrorOf([&] { load(TestSupport::CByteWriter().U32(1).I32(99).Data()); }),
              "CInventoryPanel::Serialize(...) : FAILED : Bad saved index 99");
    EXPECT_EQ(panel.GetItems().size(), 2u);
    EXPECT_FALSE(TestSupport::ErrorOf([&] { load(TestSupport::CByteWriter().U32(1000).I32(1).Data()); }).empty());

    // One object saved twice would get two items, one of which stays when the object's item is taken out.
    EXPECT_EQ(TestSupport::ErrorOf([&] { load(TestSupport::CByteWriter().U32(3).I32(7).I32(-1).I32(7).Data()); }),
              "CInventoryPanel::Serialize(...) : FAILED : Object 7 saved twice");
    ASSERT_EQ(panel.GetItems().size(), 2u);
    EXPECT_EQ(panel.GetItems()[0].m_pObject, objects[5]);

    // A row scrolled far along before the load shows the loaded items from its first cell on. Items added past the
    // shown cells take the row along to its end, a glide at a time.
    for (int32_t i = 0; i < 12; ++i)
        panel.AddItem(objects[static_cast<size_t>(i + 6)], false, true);
    RunRow(m_dNow + 5.0);
    ASSERT_EQ(panel.GetPendingScrollSteps(), 0);
    ASSERT_EQ(panel.GetFirstVisible(), panel.GetMaxFirstVisible());
    ASSERT_GT(panel.GetFirstVisible(), 0);
    load(TestSupport::CByteWriter().U32(2).I32(1).I32(2).Data());
    EXPECT_EQ(panel.GetFirstVisible(), 0);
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
    Engine::CTweenNode* pClock = m_pPart->GetClocks().GetGameTweens();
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
        ASSERT_TRUE(object.GetFlightTween());
        EXPECT_NEAR(object.GetFlightTween()->m_dDuration, c.dDuration, 1e-6);
        EXPECT_TRUE(object.IsFlying());
        EXPECT_TRUE(object.HasExplicitTarget());
        EXPECT_TRUE(object.IsHidden());
        if (c.nReturn != 0) {
            EXPECT_FALSE(object.GetPulseGroup());
            EXPECT_EQ(object.GetFlightTween()->m_dStartTime, m_dNow);
            EXPECT_FALSE(object.GetTailEmitter());
            continue;
        }
        // The pulse: four quarters of 0.7 x 0.4 s, 1 -> 1.2 -> 1 -> 1.2 -> 1, then the flight.
        ASSERT_EQ(object.GetPulseTweens().size(), 4u);
        for (size_t k = 0; k < 4; ++k) {
            EXPECT_NEAR(object.GetPulseTweens()[k]->m_dStartTime, m_dNow + 0.07 * static_cast<double>(k), 1e-6);
            EXPECT_NEAR(object.GetPulseTweens()[k]->m_dDuration, 0.07, 1e-6);
            EXPECT_FLOAT_EQ(object.GetPulseTweens()[k]->m_fTo, k % 2 == 0 ? 1.2f : 1.0f);
        }
        EXPECT_NEAR(object.GetPulseGroup()->m_dDuration, 0.28, 1e-6);
        EXPECT_NEAR(object.GetFlightTween()->m_dStartTime, m_dNow + 0.28, 1e-6);
        EXPECT_TRUE(object.GetTailEmitter());
    }
}

TEST_F(InventoryRow, ACollectibleSlowsAndShrinksAndAFlightToAPointFadesOut)
{
    Start();
    Engine::CTweenNode* pClock = m_pPart->GetClocks().GetGameTweens();
    CQuestObject& coin = Coin(0);
    CQuestObject& found = Object(1);
    coin.FlyToInventory(pClock, -1, 0, {800, 600}, {-1, -1});
    found.FlyToInventory(pClock, -1, 0, {800, 600}, {-1, -1});
    EXPECT_EQ(coin.GetFlightStart(), (CVector2{120.0f, 120.0f}));
    EXPECT_EQ(coin.GetFlightTween()->m_dDecel, 0.5);
    EXPECT_EQ(found.GetFlightTween()->m_dDecel, 1.0);
    bool bShrunk = false;
    bool bFaded = false;
    while (coin.IsFlying() || found.IsFlying()) {
        Advance(0.005);
        for (CQuestObject* pObject : {&coin, &found}) {
            if (!pObject->IsFlying())
                continue;
            const float v = pObject->GetFlightTween()->GetValue();
            if (!pObject->FlightStep() || v <= 0.9f)
                continue;
            if (pObject == &coin) {
                EXPECT_NEAR(coin.GetCurrentScale().x, 1.0f - (v - 0.9f) * 2.5f, 1e-4);
                EXPECT_EQ(coin.GetCurrentAlpha(), 1.0f);
                bShrunk = true;
            } else {
                const float f = (v - 0.7f) / 0.3f;
                EXPECT_NEAR(found.GetCurrentAlpha(), 1.0f - f, 1e-4);
                EXPECT_NEAR(found.GetCurrentScale().x, 1.0f - f * 0.5f, 1e-4);
                bFaded = true;
            }
        }
        ASSERT_LT(m_dNow, 10.0);
    }
    EXPECT_TRUE(bShrunk);
    EXPECT_TRUE(bFaded);
    EXPECT_TRUE(coin.IsArrivalPending());
    EXPECT_EQ(coin.GetCurrentPosition(), (CVector2{800.0f, 600.0f}));
}

TEST_F(InventoryRow, AReturnTurnsOnlyOnALongPathAndAPickupRocks)
{
    Start();
    Engine::CTweenNode* pClock = m_pPart->GetClocks().GetGameTweens();
    CQuestObject& near = Object(0);
    CQuestObject& far = Object(1);
    CQuestObject& pickup = Object(2);
    near.FlyToInventory(pClock, -1, 1, {530, 500}, {500, 500});
    far.FlyToInventory(pClock, -1, 1, {100, 500}, {900, 500});
    pickup.FlyToInventory(pClock, -1, 0, {900, 500}, {100, 500});
    EXPECT_LE(near.GetPathLength(), 100.0f);
    EXPECT_GT(far.GetPathLength(), 100.0f);
    EXPECT_TRUE(far.IsPathMirrored());
    EXPECT_FALSE(pickup.IsPathMirrored());
    while (near.IsFlying() || far.IsFlying() || pickup.IsFlying()) {
        Advance(0.01);
        for (CQuestObject* pObject : {&near, &far, &pickup}) {
            if (!pObject->IsFlying())
                continue;
            const float p = std::clamp(pObject->GetFlightTween()->GetValue(), 0.0f, 1.0f);
            if (!pObject->FlightStep())
                continue;
            if (pObject == &near)
                EXPECT_EQ(near.GetCurrentRotation(), 0.0f);
            else if (pObject == &far)
                EXPECT_NEAR(far.GetCurrentRotation(), -p * 2.0f * 3.14159265f, 1e-4);
            else if (p >= 0.8f)
                EXPECT_NEAR(pickup.GetCurrentRotation(), 0.0f, 1e-5);
            else
                EXPECT_NEAR(pickup.GetCurrentRotation(),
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
    panel.AddItem(&item, false, true);
    Advance(1.0);
    item.AppearInCell(0);
    EXPECT_TRUE(item.IsAppearingInSlot());
    EXPECT_EQ(item.GetFlightStart(), item.GetFlightTarget());
    EXPECT_EQ(item.GetFlightTarget(), (CVector2{60.0f, 43.0f}));
    EXPECT_NEAR(item.GetFlightTween()->m_dStartTime, 1.9, 1e-6);
    EXPECT_EQ(item.GetFlightTween()->m_dDuration, 0.0);
    EXPECT_NEAR(item.GetPulseTweens()[0]->m_dStartTime, 1.5, 1e-6);
    EXPECT_NEAR(item.GetPulseTweens()[3]->m_dStartTime, 1.8, 1e-6);
    EXPECT_NEAR(item.GetPulseGroup()->m_dDuration, 0.4, 1e-6);
    Advance(0.85);
    EXPECT_TRUE(item.FlightStep());
    Advance(0.1);
    EXPECT_FALSE(item.FlightStep());
    EXPECT_FALSE(item.IsAppearingInSlot());
    EXPECT_TRUE(item.HasArrived());

    // Arrived items do not appear again.
    ASSERT_FALSE(item.IsFlying());
    item.AppearInCell(0);
    EXPECT_FALSE(item.IsFlying());
}

TEST_F(InventoryRow, ALandingHandsOverItsTrailAndIsReportedOnce)
{
    Start();
    CInventoryPanel& panel = Panel();
    CQuestObject& item = Object(0);
    panel.AddItem(&Object(), false, true);
    EXPECT_EQ(panel.AddItem(&item, true, false), 1);
    EXPECT_EQ(item.GetPendingCellEffect(), 1);
    EXPECT_FALSE(item.HasExplicitTarget());
    EXPECT_EQ(item.GetFlightTarget(), (CVector2{140.0f, 43.0f}));
    const CRefPtr<Engine::CGlimEmitterInstance> pTail = item.GetTailEmitter();
    ASSERT_TRUE(pTail);
    // The step that lands the flight reports the arrival to the game part, once.
    int32_t nSteps = 0;
    while (item.IsFlying() && nSteps++ < 1000) {
        EXPECT_EQ(PutSounds(), 0);
        Advance(0.01);
        item.UpdateStep(m_dNow, 0.01, false);
    }
    EXPECT_EQ(PutSounds(), 1);
    EXPECT_FALSE(item.IsArrivalPending());
    EXPECT_EQ(item.GetPendingCellEffect(), -1);
    EXPECT_TRUE(item.IsHidden());
    EXPECT_TRUE(item.HasArrived());
    EXPECT_FALSE(item.GetTailEmitter());
    EXPECT_EQ(pTail->m_nEmitting, 0);
    ASSERT_EQ(panel.GetFlightEffects().size(), 1u);
    EXPECT_EQ(panel.GetFlightEffects()[0].pEmitter, pTail);
    EXPECT_FALSE(panel.GetFlightEffects()[0].bInList);
    // The item stays in its cell.
    EXPECT_EQ(panel.IndexOf(&item), 1);
    Advance(0.01);
    item.UpdateStep(m_dNow, 0.01, false);
    EXPECT_EQ(PutSounds(), 1);
}

TEST_F(InventoryRow, FinishingAFlightAndLandingThePartsEndTheSameWay)
{
    Start();
    CInventoryPanel& panel = Panel();
    CQuestObject& finished = Object(0);
    CQuestObject& landed = Object(1);
    CQuestObject& appearing = Object(2);
    // Behind three items the first two fly into cells 3 and 4, whose effects wait for their landings; the third,
    // taken without a flight, comes into view in its cell.
    for (int32_t i = 0; i < 3; ++i)
        panel.AddItem(&Object(), false, true);
    ASSERT_EQ(panel.AddItem(&finished, true, false), 3);
    ASSERT_EQ(panel.AddItem(&landed, true, false), 4);
    appearing.AppearInCell(panel.AddItem(&appearing, false, true));
    ASSERT_EQ(finished.GetPendingCellEffect(), 3);
    ASSERT_EQ(landed.GetPendingCellEffect(), 4);
    ASSERT_TRUE(appearing.IsAppearingInSlot());
    panel.AddPartInFlight(&landed);
    panel.AddPartInFlight(&appearing);
    finished.FinishFlight(false, 0.0, 0.0);
    panel.LandPendingParts(0.0, 0.0);
    EXPECT_TRUE(panel.GetPartsInFlight().empty());
    EXPECT_EQ(PutSounds(), 2);
    for (CQuestObject* pObject : {&finished, &landed}) {
        EXPECT_TRUE(pObject->IsHidden());
        EXPECT_FALSE(pObject->IsFlying());
        EXPECT_TRUE(pObject->HasArrived());
        EXPECT_FALSE(pObject->GetFlightTween());
        EXPECT_FALSE(pObject->GetTailEmitter());
        EXPECT_EQ(pObject->GetPendingCellEffect(), -1);
    }
    EXPECT_TRUE(appearing.IsFlying());
    appearing.FinishFlight(true, 0.0, 0.0);
    EXPECT_TRUE(appearing.IsFlying());
}

TEST_F(InventoryRow, OnlyASpritePictureFlies)
{
    Start();
    CQuestObject& item = Object(3);
    item.GetPlaceObject()->GetObject().SetTypeId(PlaceSDK::CPlaceObject::TYPE_GROUP);
    EXPECT_EQ(TestSupport::ErrorOf([&] {
                  item.FlyToInventory(m_pPart->GetClocks().GetGameTweens(), -1, 0, {700, 600}, {-1, -1});
              }),
              "Incompatible region type in 'item3', SpriteObject requested");
}


// --- Drawing ---

// Sprites of square frames (each frame a white square of its side), as a sprite file of their own.
CRefPtr<Engine::Graphics::CSprFile> MakeSquareSprites(Engine::Graphics::CGraphics* pGraphics,
                                                      const std::vector<std::pair<std::string, std::vector<int32_t>>>& sprites)
{
    std::vector<Content::SSprite> squares;
    for (const auto& [name, sides] : sprites) {
        Content::SSprite& sprite = squares.emplace_back(Content::SSprite{name, {}});
        for (int32_t nSide : sides)
            sprite.frames.emplace_back(nSide, nSide);
    }
    return TestSupport::LoadSprFile(pGraphics, "inventory_draw_test.spr", squares);
}

// The row game with pictures of square frames and a font of digits.
class CDrawRow : public CRowGame {
public:
    void StartDrawn(const Content::SChapterData& data = Content::SChapterData(), int32_t nTouch = 0)
    {
        Start(data, nTouch);
        if (m_app.Graphics().GetQuadBatch().GetVertexBuffer() == nullptr) {
            ASSERT_TRUE(m_app.Graphics().CreateQuadBatch());
        }
        m_pPart->GetSelection().SetItemScale(1.0f);
        std::vector<std::pair<std::string, std::vector<int32_t>>> sprites = {{"four", {10, 11, 12, 13}},
                                                                             {"one", {17}}};
        for (int32_t i = 0; i < 14; ++i)
            sprites.push_back({"side" + std::to_string(i), {20 + i}});
        m_pSquares = MakeSquareSprites(&m_app.Graphics(), sprites);
        m_pDigits = TestSupport::MakeTestFont(&m_app.Graphics());
    }
    ~CDrawRow() override
    {
        // The objects point to the place objects made here.
        m_objects.clear();
    }
    // A quest object showing the sprite of that name.
    CQuestObject& Pictured(const char* pSprite)
    {
        CQuestObject& object = Object(static_cast<int32_t>(m_nPictures++ % 4));
        m_placeObjects.push_back(std::make_unique<PlaceSDK::CPlaceSpriteObject>(m_pItems->GetDocument()));
        m_placeObjects.back()->SetTypeId(PlaceSDK::CPlaceObject::TYPE_SPRITE);
        m_instances.push_back(std::make_unique<PlaceSDK::CPlaceSpriteInstance>(*m_placeObjects.back()));
        m_placeObjects.back()->SetSpriteInstance(m_pSquares->GetAnimSpriteTexture(pSprite));
        object.BindPlaceObject(m_instances.back().get());
        return object;
    }
    // The squares of that side drawn since the calls were cleared, as "left,top alpha".
    std::vector<std::string> Squares(float fSide) const
    {
        std::vector<std::string> found;
        for (const TestSupport::SDrawnQuad& quad : m_app.Graphics().DrawnQuads())
            if (std::fabs(quad.right - quad.left - fSide) < 0.01f && std::fabs(quad.bottom - quad.top - fSide) < 0.01f)
                found.push_back(Near(quad.left) + "," + Near(quad.top) + " " + std::to_string(quad.color >> 24));
        std::sort(found.begin(), found.end());
        return found;
    }
    // The glyphs of the test font (10 x 20) drawn, as "left,top".
    std::vector<std::string> Glyphs() const
    {
        std::vector<std::string> found;
        for (const TestSupport::SDrawnQuad& quad : m_app.Graphics().DrawnQuads())
            if (quad.right - quad.left == 10.0f && quad.bottom - quad.top == 20.0f)
                found.push_back(Near(quad.left) + "," + Near(quad.top));
        std::sort(found.begin(), found.end());
        return found;
    }
    static std::string Near(float f)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%g", std::round(f * 100.0f) / 100.0f);
        return text;
    }
    void Clear() { m_app.Graphics().ClearCalls(); }

    CRefPtr<Engine::Graphics::CSprFile> m_pSquares;
    CRefPtr<Engine::Graphics::CFont> m_pDigits;
    std::vector<std::unique_ptr<PlaceSDK::CPlaceSpriteObject>> m_placeObjects;
    std::vector<std::unique_ptr<PlaceSDK::CPlaceSpriteInstance>> m_instances;
    size_t m_nPictures = 0;
};

class InventoryDraw : public ::testing::Test, public CDrawRow {};

using CStrings = std::vector<std::string>;

TEST_F(InventoryDraw, ACellShowsItsPictureFrameWithTheShadowFrameBehindAndACompositeItsCount)
{
    StartDrawn();
    CInventoryPanel& panel = Panel();
    panel.SetNumbersFont(m_pDigits.Get());
    CQuestObject& four = Pictured("four");
    CQuestObject& one = Pictured("one");
    CQuestObject& composite = Pictured("four");
    for (int32_t i = 0; i < 5; ++i)
        composite.AddPart(&Object());
    for (CQuestObject* pObject : {&four, &one, &composite})
        panel.AddItem(pObject, false, true);
    // Taken quietly: no cell effect lies over the pictures.
    ASSERT_FALSE(four.GetAttachedEffect());
    // Parts are put on the composite by add-part connectors fired into its block; a step lets the flash of the put
    // die away.
    LogicSDK::CLogicDocument document;
    LogicSDK::CLogicLayer* pLayer = TestSupport::AddLayer(document);
    LogicSDK::CLogicBlock* pBlock = TestSupport::AddBlock(document, pLayer, document.CreateObjectBlock(), "composite");
    LogicSDK::CLogicBlock* pPut = TestSupport::AddBlock(document, pLayer, document.CreateActionBlock(), "put");
    composite.BindObjectBlock(pBlock);
    m_pPart->GetControllerTable().Register(pBlock, &composite);
    const auto putParts = [&](int32_t nCount) {
        for (int32_t i = 0; i < nCount; ++i)
            m_pPart->GetConnectors().ExecuteActionBlock(
                TestSupport::Wire(document, pPut, 1, pBlock, 0, CQuestObject::kFlagAddPart), false, -1, true, false,
                false, 0.0, 0.0);
        composite.UpdateStep(0.0, 0.5, false);
    };

    // No part put: neither the picture nor the count.
    Clear();
    panel.DrawItemsDesktop(0.0f, 0.0f);
    EXPECT_EQ(Squares(11.0f), CStrings{"54.5,37.5 255"});
    EXPECT_EQ(Glyphs(), CStrings{});

    putParts(2);
    ASSERT_EQ(composite.GetPartsCounter(), 2);
    Clear();
    panel.DrawItemsDesktop(0.0f, 0.0f);
    // Cell centres 60, 140 and 220 at y 43; the shadow 3 pixels right and down. Four frames: picture 1, shadow 2.
    EXPECT_EQ(Squares(11.0f), (CStrings{"214.5,37.5 255", "54.5,37.5 255"}));
    EXPECT_EQ(Squares(12.0f), (CStrings{"217,40 255", "57,40 255"}));
    EXPECT_EQ(Squares(10.0f), CStrings{});
    EXPECT_EQ(Squares(13.0f), CStrings{});
    // One frame: frame 0 for both.
    EXPECT_EQ(Squares(17.0f), (CStrings{"131.5,34.5 255", "134.5,37.5 255"}));
    // "2/5" centred a quarter cell (20 pixels) below the composite's cell centre.
    EXPECT_EQ(Glyphs(), (CStrings{"205,53", "215,53", "225,53"}));

    // Complete, with its counter faded out: the picture without the count, unless it always shows.
    putParts(3);
    ASSERT_EQ(composite.GetPartsCounter(), 5);
    ASSERT_EQ(composite.GetCounterAlpha(), 0.0f);
    Clear();
    panel.DrawItemsDesktop(0.0f, 0.0f);
    EXPECT_EQ(Squares(11.0f).size(), 2u);
    EXPECT_EQ(Glyphs(), CStrings{});
    // The sprites show their own frames again.
    EXPECT_EQ(four.GetPictureInstance()->m_Item.m_nFrame, 0);
}

TEST_F(InventoryDraw, TheCentrePieceCarriesTheCoinGlintOfItsPhase)
{
    StartDrawn();
    CInventoryPanel& panel = Panel();
    // The glint waits out its first second, then runs over a second (the content's "coin_animation_time"); each
    // case's step of the row brings the phase.
    struct SCase {
        double dStep;
        float fPhase;
    } cases[] = {{0.5, -1.0f}, {1.0, 0.5f}, {0.49, 0.99f}, {0.01, 1.0f}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.fPhase);
        m_dNow += c.dStep;
        panel.Update(false, false, false, 0, 0, m_dNow, c.dStep);
        ASSERT_FLOAT_EQ(panel.GetCoinPhase(), c.fPhase);
        Clear();
        panel.DrawTop(true, true, {0.0f, 0.0f});
        // Eight frames 40..47 wide and 40 high: phase 0.5 shows frame 4; the last frames at the cycle's end.
        std::vector<std::string> widths;
        for (const TestSupport::SDrawnQuad& quad : m_app.Graphics().DrawnQuads())
            if (quad.bottom - quad.top == 40.0f)
                widths.push_back(std::to_string(static_cast<int32_t>(quad.right - quad.left)));
        const CStrings expected = c.fPhase == 0.5f ? CStrings{"44"}
                                  : c.fPhase < 0.0f ? CStrings{}
                                                    : CStrings{"47"};
        EXPECT_EQ(widths, expected);
        EXPECT_EQ(panel.GetTopCenterRect(), (Engine::Geometry::CIntRect{412, 0, 612, 60}));
    }
}

TEST_F(InventoryDraw, AGlideDrawsTwoExtraCellsOnTheSideItComesFrom)
{
    // Menus 3000 wide on a screen that still holds the usual nine cells: the row's clip reaches far past the cells
    // and, without culling at the screen's edges, every cell of the range shows.
    StartDrawn(With({{"inventory_one_menu_width", "3000"}}));
    m_app.Graphics().m_videoMode.m_nWidth = 6824;
    CInventoryPanel& panel = Panel();
    panel.LayoutCells();
    ASSERT_EQ(panel.GetVisibleCount(), 9);
    ASSERT_EQ(panel.GetPanelRect(), (Engine::Geometry::CIntRect{-2980, 0, 3740, 100}));
    for (int32_t i = 0; i < 14; ++i)
        panel.AddItem(&Pictured(("side" + std::to_string(i)).c_str()), false, true);
    // The row goes back to its start and three glides take it to the fourth item.
    panel.ScrollToStart();
    m_app.Graphics().m_bCullOffscreen = false;
    const auto drawn = [&] {
        Clear();
        panel.DrawItemsDesktop(0.0f, 0.0f);
        std::vector<int32_t> items;
        for (int32_t i = 0; i < 14; ++i)
            if (!Squares(20.0f + static_cast<float>(i)).empty())
                items.push_back(i);
        return std::make_pair(items.front(), items.back());
    };
    for (int32_t i = 0; i < 3; ++i) {
        panel.Scroll(+1, false);
        RunRow(m_dNow + 0.5);
    }
    ASSERT_EQ(panel.GetFirstVisible(), 3);
    ASSERT_FALSE(panel.GetScrollGlide());
    EXPECT_EQ(drawn(), std::make_pair(2, 12));
    panel.Scroll(+1, false);
    ASSERT_TRUE(panel.GetScrollGlide());
    EXPECT_EQ(panel.GetFirstVisible(), 4);
    EXPECT_EQ(drawn(), std::make_pair(2, 13));
    RunRow(m_dNow + 0.5);
    ASSERT_FALSE(panel.GetScrollGlide());
    panel.Scroll(-1, false);
    EXPECT_EQ(panel.GetFirstVisible(), 3);
    EXPECT_EQ(drawn(), std::make_pair(2, 13));
}

TEST_F(InventoryDraw, TheSelectedCellLooksAsTouchTapAndDragSay)
{
    struct SCase {
        const char* pName;
        int32_t nTouch;
        bool bPhone, bTapped, bDragged;
        size_t nMarkers;
        CStrings pictures;
        float fPictureSide;
        CStrings shadows;
    } cases[] = {
        {"mouse: only the fading shadow", 0, false, false, false, 0, {}, 11.0f, {"57,40 127"}},
        {"touch, desktop", 1, false, false, false, 1, {"54.5,37.5 255"}, 11.0f, {}},
        {"touch, phone", 1, true, false, false, 0, {"54.5,37.5 255"}, 11.0f, {}},
        {"touch, desktop, tapped", 1, false, true, false, 1, {"53.13,36.13 255"}, 13.75f, {}},
        {"touch, phone, tapped", 1, true, true, false, 1, {"53.13,36.13 255"}, 13.75f, {}},
        {"touch, dragged: an empty cell", 1, false, false, true, 0, {}, 11.0f, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pName);
        CDrawRow test;
        test.StartDrawn(Content::SChapterData(), c.nTouch);
        CInventoryPanel& panel = test.Panel();
        CQuestObject& item = test.Pictured("four");
        panel.AddItem(&item, false, true);
        // The press on the item's cell selects it; the next step, 0.15 s on, fades its shadow half way and, under
        // touch input, marks the finger's lift where it pressed (a tap) or its move past the drag threshold.
        panel.UpdateSelection(0, 60, 40, nullptr, test.m_dNow, 0.0);
        ASSERT_EQ(panel.GetSelected(), &item);
        const int32_t x = c.bDragged ? 260 : 60;
        test.Mouse(x, 40, !c.bTapped);
        test.Advance(0.15);
        panel.Update(c.bTapped, false, false, x, 40, test.m_dNow, 0.15);
        ASSERT_FLOAT_EQ(panel.GetItems()[0].m_fShadowAlpha, 0.5f);
        ASSERT_EQ(panel.IsTapped(), c.nTouch != 0 && c.bTapped);
        ASSERT_EQ(panel.IsDragStarted(), c.nTouch != 0 && c.bDragged);
        ASSERT_FALSE(panel.IsItemDragged());
        test.Clear();
        if (c.bPhone)
            panel.DrawItemsPhone(0.0f, 0.0f);
        else
            panel.DrawItemsDesktop(0.0f, 0.0f);
        EXPECT_EQ(test.Squares(64.0f).size(), c.nMarkers);
        EXPECT_EQ(test.Squares(c.fPictureSide), c.pictures);
        EXPECT_EQ(test.Squares(12.0f), c.shadows);
    }
}

TEST_F(InventoryDraw, TheCoinCounterIsMeasuredInTheListFontAndNeedsItsText)
{
    StartDrawn();
    Panel().SetHOWhiteFont(m_pDigits.Get());
    // "99 / 99": five glyphs of 10 and two spaces of 5, one line of 20.
    EXPECT_EQ(Panel().MeasureCoinCounter(), (CVector2{60.0f, 20.0f}));

    Content::SChapterData data;
    data.omit.insert("COIN_COUNTER");
    CDrawRow other;
    other.StartDrawn(data);
    EXPECT_EQ(TestSupport::ErrorOf([&] { other.Panel().MeasureCoinCounter(); }),
              "Engine::CLocaleManager::FindString(...) : FAILED: Can't find string for 'COIN_COUNTER'");
}

TEST_F(InventoryDraw, GroupHeadsWithTheirCounterShownLayTheirLastFrameOverTheList)
{
    StartDrawn();
    CQuestLocationController location(m_pPart.Get(), nullptr);
    CQuestObject& shown = Pictured("four");
    CQuestObject& hidden = Pictured("one");
    CQuestObject& shapeless = Object();
    location.AddHOItem(&shown, "KEY");
    location.AddHOItem(&hidden, "KEY");
    location.AddHOItem(&shapeless, "BOX");
    location.AddHOItem(&hidden, "CUP");
    ASSERT_EQ(location.GetHOGroups(),
              (std::vector<std::vector<CQuestObject*>>{{&shown, &hidden}, {&shapeless}, {&hidden}}));
    // The row of pictures starts; the key is picked up and found, and half a second into its stroke, its picture at
    // half size, the row is laid out: from x 80 at y 60, the counters shown but for the last entry's. A quarter of a
    // second of the objects' steps fades the shown counters in half way.
    location.StartHOList(true);
    location.RebuildHODisplayIndex();
    shown.MarkPickedUp();
    location.OnHOItemFound(0);
    location.UpdateHOList(0.5);
    location.LayoutPictureList();
    for (CQuestObject* pObject : {&shown, &hidden, &shapeless})
        pObject->UpdateStep(0.0, 0.25, false);
    ASSERT_EQ(shown.GetHOListPosition(), (CVector2{80.0f, 60.0f}));
    ASSERT_TRUE(shapeless.IsHOCounterShown());
    ASSERT_FALSE(hidden.IsHOCounterShown());
    Clear();
    Panel().DrawHOCounterOverlays(&location);
    // The last of four frames (13 pixels), centred, at a quarter opacity; nothing for the others.
    EXPECT_EQ(Squares(13.0f), CStrings{"73.5,53.5 63"});
    EXPECT_EQ(Squares(17.0f), CStrings{});
    EXPECT_EQ(shown.GetPictureInstance()->m_Item.m_nFrame, 0);
}

}  // namespace
