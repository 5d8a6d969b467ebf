// The inventory panel of the sample's first chapter played by the pointer: the rope and the hook on the hall's
// floor picked up into the panel, an item named by its caption while the pointer rests on its cell, the two items
// combined into the grapnel by selecting one after the other, and the map that counts once both its halves are in
// (the second one landing at once when the player leaves the location during its flight).

#include "engine/core/FileManager.h"
#include "game/dialogs/QuestInventoryHint.h"
#include "game/part/PartGame.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestObject.h"
#include "tests/support/NullGraphics.h"
#include "tests/support/TempDir.h"
#include "tools/samplegame/SampleGame.h"
#include "tools/samplegame/tests/SampleMiniGameWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace {

using Engine::Geometry::CPoint;

// The sample's first chapter in its hall (location2), stepped 50 times a second as the game part's steps run, with
// the pointer where the test puts it on the screen.
class SampleRoadInventory : public ::testing::Test {
protected:
    SampleRoadInventory()
    {
        SampleTests::WriteSampleMiniGameFilesAndMusic(m_dir.Path());
        m_app.OpenContent(m_dir.Path());
        m_app.SetLast(true);
        // The play command's new game: the application makes the chapter's game part, loads and starts it.
        m_app.StartGamePart(false);
        m_pPart = Engine::CRefPtr<CPartGame>(dynamic_cast<CPartGame*>(m_app.GetCurrentState().Get()));
        if (!m_pPart)
            throw std::runtime_error("the application made no game part");
        Step(50);
        for (CQuestLocationController* pLocation : m_pPart->GetChapter().GetLocations())
            if (pLocation->GetName().Equals("location2"))
                m_pHall = pLocation;
        CPartGame::SLocationChange change;
        change.bInstant = true;
        if (m_pHall != nullptr)
            m_pPart->GetLocationHost().ChangeLocation(m_pHall, change);
        StepUntil([this] { return m_pPart->GetCurrentLocation() == m_pHall; });
        Step(50);
    }
    ~SampleRoadInventory() override
    {
        m_pPart->GetChapter().ClearLocationsAndObjects();
        m_app.SetCurrentState(Engine::CRefPtr<Engine::CGameState>());
        m_pPart = nullptr;
        CFileManager::GetInstance().Reset();
    }

    CInventoryPanel& Panel() const { return *m_pPart->GetInventory(); }
    void Step(int nSteps = 1)
    {
        for (int i = 0; i < nSteps; ++i) {
            m_fNow += 0.02;
            m_pPart->StepUpdate(m_fNow, 0.02);
        }
    }
    bool StepUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 500 && !done(); ++i)
            Step();
        return done();
    }
    // A press and release at the point, with the pointer left there.
    void Click(int32_t x, int32_t y)
    {
        m_app.PressLeft(x, y);
        Step();
        m_app.SetButton(0, false, true);
        Step();
        m_app.ReleaseButtons();
        Step();
    }
    void MoveTo(int32_t x, int32_t y) { m_app.SetMouse(x, y); }
    CQuestObject* Object(const char* pName) const
    {
        for (CQuestObject* pObject : m_pPart->GetChapter().GetQuestObjects())
            if (pObject->GetObjectBlock() != nullptr && pObject->GetObjectBlock()->m_sName.Equals(pName))
                return pObject;
        return nullptr;
    }
    // The object clicked where it lies and its flight into its cell landed.
    void PickUp(const char* pName, int32_t x, int32_t y)
    {
        CQuestObject* pObject = Object(pName);
        ASSERT_NE(pObject, nullptr) << pName;
        CQuestObject* pHolder = pObject->GetCounterOwner() != nullptr ? pObject->GetCounterOwner() : pObject;
        Click(x, y);
        EXPECT_TRUE(StepUntil([&] { return Panel().IndexOf(pHolder) >= 0 && !pObject->IsFlying(); })) << pName;
        Step(25);
    }
    CPoint Cell(const char* pName) const { return Panel().GetItemScreenPosition(Object(pName)); }

    TestSupport::CTempDir m_dir;
    SampleTests::CSampleMiniGameApp m_app;
    Engine::CRefPtr<CPartGame> m_pPart;
    double m_fNow = 1.0;
    CQuestLocationController* m_pHall = nullptr;
};

}  // namespace

TEST_F(SampleRoadInventory, TheItemUnderThePointerPulsesAndItsCaptionShowsItsNameOverThePanel)
{
    ASSERT_EQ(m_pPart->GetCurrentLocation(), m_pHall);
    PickUp("rope", 332, 560);
    const CPoint cell = Cell("rope");
    ASSERT_GT(cell.y, 600) << "the panel lies along the screen's bottom";
    const int32_t nIndex = Panel().IndexOf(Object("rope"));

    // The panel's own coordinates of the cell lie at the top of the screen, where nothing of the panel is.
    const Engine::Geometry::CPoint panelPoint = Panel().ScreenToPanel({static_cast<float>(cell.x),
                                                                      static_cast<float>(cell.y)});
    MoveTo(panelPoint.x, panelPoint.y);
    Step(100);
    EXPECT_EQ(Panel().GetHoveredCell(), -1);
    EXPECT_EQ(Panel().GetItems()[static_cast<size_t>(nIndex)].m_fZoom, 0.0f);
    EXPECT_FALSE(Panel().GetQuestHint()->IsShown());

    MoveTo(cell.x, cell.y);
    Step(100);
    EXPECT_EQ(Panel().GetHoveredCell(), nIndex);
    EXPECT_GT(Panel().GetItems()[static_cast<size_t>(nIndex)].m_fZoom, 0.0f);
    const CQuestInventoryHint& caption = *Panel().GetQuestHint();
    EXPECT_TRUE(caption.IsShown());
    EXPECT_EQ(caption.GetBalloon().GetText(), Engine::CString("Rope"));
    // It stands at the pointer, over the panel.
    EXPECT_LE(caption.GetBalloonRect().left, cell.x);
    EXPECT_GE(caption.GetBalloonRect().right, cell.x);
    EXPECT_GT(caption.GetBalloonRect().top, 384);
    EXPECT_LE(caption.GetBalloonRect().top, cell.y);

    // The frame draws it: its balloon's pieces and its text fill its rectangle.
    if (m_app.Graphics().GetQuadBatch().GetVertexBuffer() == nullptr)
        m_app.Graphics().CreateQuadBatch();
    m_app.Graphics().ClearCalls();
    m_pPart->Render();
    int32_t nInside = 0;
    const Engine::Geometry::CIntRect& balloon = caption.GetBalloonRect();
    for (const TestSupport::SDrawnQuad& quad : m_app.Graphics().DrawnQuads())
        if (quad.left >= static_cast<float>(balloon.left) - 0.5f && quad.right <= balloon.right + 0.5f &&
            quad.top >= static_cast<float>(balloon.top) - 0.5f && quad.bottom <= balloon.bottom + 0.5f)
            ++nInside;
    EXPECT_GE(nInside, 9) << "the balloon's nine pieces at least";
}

TEST_F(SampleRoadInventory, TwoItemsSelectedOneAfterTheOtherCombineIntoTheThird)
{
    PickUp("rope", 332, 560);
    PickUp("hook", 444, 524);
    CQuestObject* pGrapnel = Object("grapnel");
    ASSERT_NE(pGrapnel, nullptr);
    ASSERT_EQ(Panel().IndexOf(pGrapnel), -1);

    const CPoint rope = Cell("rope");
    const CPoint hook = Cell("hook");
    Click(rope.x, rope.y);
    EXPECT_EQ(Panel().GetSelected(), Object("rope"));
    Step(10);
    Click(hook.x, hook.y);
    // Both reach the action "combine_grapnel": their items leave and the grapnel comes in.
    EXPECT_EQ(Panel().IndexOf(Object("rope")), -1);
    EXPECT_EQ(Panel().IndexOf(Object("hook")), -1);
    EXPECT_EQ(Panel().GetSelected(), nullptr);
    EXPECT_TRUE(StepUntil([&] { return Panel().IndexOf(pGrapnel) >= 0 && !pGrapnel->IsFlying(); }));
    EXPECT_EQ(Panel().GetItems().size(), 1u);
}

TEST_F(SampleRoadInventory, TheMapCountsOnceBothHalvesAreInAndOnlyThenIsTaken)
{
    CQuestObject* pMap = Object("map");
    ASSERT_NE(pMap, nullptr);
    ASSERT_EQ(pMap->GetParts().size(), 2u);
    PickUp("map_left", 640, 564);
    ASSERT_EQ(Panel().GetItems().size(), 1u);
    EXPECT_EQ(Panel().GetItems()[0].m_pObject, pMap) << "the halves share the map's item";
    EXPECT_EQ(pMap->GetPartsCounter(), 1);
    EXPECT_FALSE(pMap->IsAssembled());
    const CPoint cell = Cell("map");
    Click(cell.x, cell.y);
    EXPECT_EQ(Panel().GetSelected(), nullptr) << "half a map is not taken from its cell";

    // The second half is still flying when the player leaves for the store room: it lands at once, counted.
    CQuestObject* pRight = Object("map_right");
    Click(780, 524);
    ASSERT_TRUE(pRight->IsFlying());
    CQuestLocationController* pStore = nullptr;
    for (CQuestLocationController* pLocation : m_pPart->GetChapter().GetLocations())
        if (pLocation->GetName().Equals("location0"))
            pStore = pLocation;
    ASSERT_NE(pStore, nullptr);
    CPartGame::SLocationChange change;
    change.bInstant = true;
    m_pPart->GetLocationHost().ChangeLocation(pStore, change);
    EXPECT_FALSE(pRight->IsFlying());
    EXPECT_TRUE(pRight->HasArrived());
    EXPECT_EQ(Panel().GetItems().size(), 1u);
    EXPECT_EQ(pMap->GetPartsCounter(), 2);
    EXPECT_TRUE(pMap->IsAssembled());
    Click(cell.x, cell.y);
    EXPECT_EQ(Panel().GetSelected(), pMap);
}
