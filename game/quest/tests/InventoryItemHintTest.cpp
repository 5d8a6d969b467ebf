#include "game/dialogs/QuestInventoryHint.h"
#include "game/part/PartGame.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestObject.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/NullGraphics.h"
#include "tests/support/TempDir.h"
#include "tools/content/ChapterContent.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Engine::CRefPtr;

// A started chapter whose panel shows seven cells of 100 x 100 from (0, 0) with two items: "BUTTON_YES" has a
// locale text ("Yes"), "NO_SUCH_TEXT" has none. The caption waits 0.8 s and fades in 0.3 s.
class InventoryItemHint : public ::testing::Test {
protected:
    InventoryItemHint()
    {
        m_app.m_bAchievements = false;
        Content::WriteChapterData(m_dir.Path());
        m_app.OpenContent(m_dir.File("data"));
        m_pPart = CRefPtr<CPartGame>(new CPartGame(&m_app, 0));
        m_pPart->LoadChapter();
        m_pPart->StartChapter(false);
        CInventoryPanel& panel = *m_pPart->m_pInventory;
        panel.m_rcInner = {0.0f, 0.0f, 700.0f, 100.0f};
        m_first.m_name = "BUTTON_YES";
        m_second.m_name = "NO_SUCH_TEXT";
        panel.AddItem(&m_first, false, true);
        panel.AddItem(&m_second, false, true);
    }
    ~InventoryItemHint() override { m_pPart = nullptr; }

    CInventoryPanel& Panel() const { return *m_pPart->m_pInventory; }
    CQuestInventoryHint& Caption() const { return *Panel().m_pQuestHint; }
    // Frames of 0.01 s with the pointer at (x, y) until the time; the time the caption first started to appear
    // (-1 for never).
    double RestAt(float x, float y, double dUntil)
    {
        double dAppeared = -1.0;
        while (m_dNow + 1e-9 < dUntil) {
            m_dNow += 0.01;
            // As the game part steps it: the row, then the hover.
            Panel().Update(false, false, true, static_cast<int32_t>(x), static_cast<int32_t>(y), m_dNow, 0.01);
            Panel().OnHover(x, y, 0.01);
            if (dAppeared < 0.0 && Caption().m_bAppearing)
                dAppeared = m_dNow;
        }
        return dAppeared;
    }

    TestSupport::CTempDir m_dir;
    TestSupport::CGameTestApp m_app;
    CRefPtr<CPartGame> m_pPart;
    CQuestObject m_first{nullptr, nullptr, nullptr};
    CQuestObject m_second{nullptr, nullptr, nullptr};
    double m_dNow = 0.0;
};

}  // namespace

TEST_F(InventoryItemHint, TheCaptionNamesTheRestingItemAfterTheDelayAndRestartsForAnother)
{
    // The caption starts hiding from full opacity (0.3 s), the item is taken, then the delay of 0.8 s runs;
    // each step waits for the frame after the one before.
    const double dFirst = RestAt(50.0f, 50.0f, 2.0);
    EXPECT_NEAR(dFirst, 1.15, 0.02);
    EXPECT_TRUE(Panel().m_items[0].m_bZoomIn);
    EXPECT_FALSE(Panel().m_items[1].m_bZoomIn);
    EXPECT_EQ(Caption().m_Balloon.GetText(), Engine::CString("Yes"));
    EXPECT_TRUE(Caption().m_bShown);
    EXPECT_TRUE(Caption().m_bActive);
    EXPECT_EQ(Panel().m_nHoveredCell, 0);

    // The next item: the shown caption hides first (0.3 s), then the whole delay passes again.
    const double dSecond = RestAt(150.0f, 50.0f, 4.0);
    EXPECT_NEAR(dSecond - 2.0, 1.15, 0.02);
    EXPECT_EQ(Caption().m_Balloon.GetText(), Engine::CString("NO_SUCH_TEXT")) << "no locale text: the id";
    EXPECT_TRUE(Panel().m_items[1].m_bZoomIn);

    // Off the cells nothing is hovered and the caption goes.
    EXPECT_FALSE(Panel().OnHover(750.0f, 50.0f, 0.01));
    EXPECT_EQ(Panel().m_nHoveredCell, -1);
    EXPECT_TRUE(Caption().m_bHiding);
}

TEST_F(InventoryItemHint, WithAnItemSelectedHoveringAnotherNeitherPulsesItNorShowsACaption)
{
    Panel().m_pSelected = &m_first;
    EXPECT_TRUE(RestAt(150.0f, 50.0f, 3.0) < 0.0);
    EXPECT_FALSE(Panel().m_items[1].m_bZoomIn);
    EXPECT_FALSE(Caption().m_bActive);
    EXPECT_TRUE(Panel().OnHover(150.0f, 50.0f, 0.01)) << "the pointer is still over a cell";
}

TEST_F(InventoryItemHint, EveryDropOfTheSelectionHidesTheCaption)
{
    RestAt(50.0f, 50.0f, 2.0);
    ASSERT_TRUE(Caption().m_bShown);
    Panel().m_pSelected = &m_first;
    Panel().CancelSelection(false);
    EXPECT_FALSE(Caption().m_bShown);
    EXPECT_TRUE(Caption().m_bHiding);
    EXPECT_TRUE(Caption().m_bActive) << "left alone";

    Caption().m_bHiding = false;
    Caption().m_bShown = true;
    Panel().m_pSelected = &m_second;
    Panel().RemoveItem(&m_second);
    EXPECT_FALSE(Caption().m_bShown);
    EXPECT_TRUE(Caption().m_bHiding);

    // The game part's own drop of the selection (a character speaks, a combine starts).
    Caption().m_bHiding = false;
    Caption().m_bShown = true;
    m_pPart->ClearInventorySelection();
    EXPECT_FALSE(Caption().m_bShown);
    EXPECT_TRUE(Caption().m_bHiding);
}

TEST_F(InventoryItemHint, APanelPlaceWithoutTheCaptionLayerIsRefusedByName)
{
    Content::SChapterData data;
    data.omit.insert("place/game.place:QuestInventoryHint");
    TestSupport::CTempDir dir;
    Content::WriteChapterData(dir.Path(), data);
    TestSupport::CGameTestApp app;
    app.m_bAchievements = false;
    app.OpenContent(dir.File("data"));
    CRefPtr<CPartGame> pPart(new CPartGame(&app, 0));
    const std::string error = TestSupport::ErrorOf([&] {
        pPart->LoadChapter();
        pPart->m_pInventory->CreateQuestHint();
    });
    EXPECT_EQ(error, "Can't find layer 'QuestInventoryHint' in place file 'place/game.place'");
}
