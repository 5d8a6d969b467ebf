#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/core/Stream.h"
#include "engine/core/XMLFile.h"
#include "game/dialogs/QuestInventoryHint.h"
#include "game/part/PartGame.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestObject.h"
#include "game/quest/TweenParallelGroup.h"
#include "sdk/logic/LogicDocument.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/LogicBuilder.h"
#include "tests/support/NullGraphics.h"
#include "tests/support/TempDir.h"
#include "tools/content/ChapterContent.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Engine::CRefPtr;

// The chapter's content with the settings of a copy that plays without achievements beside it, opened by the
// application, which reads those settings.
void OpenWithoutAchievements(TestSupport::CGameTestApp& app, const TestSupport::CTempDir& dir)
{
    Content::WriteContentFile(dir.Path(), "Settings.xml",
                              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings enable_achievments=\"no\"/>\n");
    app.OpenContent(dir.File("data"));
    app.ReadSettings(dir.Path());
    if (app.AreAchievementsEnabled())
        throw std::runtime_error("the settings did not switch the achievements off");
}

// The object stands for a new block of the name on the logic layer, read by the game part's loader: without a
// "NameID" the block's own name is the object's, the id its caption looks up.
void BindNamedBlock(CPartGame& part, LogicSDK::CLogicDocument& document, LogicSDK::CLogicLayer* pLayer,
                    CQuestObject& object, const char* pName)
{
    object.BindObjectBlock(TestSupport::AddBlock(document, pLayer, document.CreateObjectBlock(), pName));
    part.GetLoader().ReadObjectSettings(object);
}

// A started chapter whose panel shows its cells of 80 x 80 from x = 20 with two items: "BUTTON_YES" has a locale
// text ("Yes"), "NO_SUCH_TEXT" has none. The panel stands at the bottom of the 1024 x 768 screen, moved by (7, 618),
// so the two cells are (27, 618) to (107, 698) and (107, 618) to (187, 698) on the screen. The caption waits 0.8 s
// and fades in 0.3 s.
class InventoryItemHint : public ::testing::Test {
protected:
    InventoryItemHint()
    {
        // Every location runs its scene "main" from the moment it is first shown.
        Content::SChapterData data;
        for (const std::string& location : data.locations)
            data.locationSubScenes[location] = {{"main", 1.0}};
        for (const std::string& location : data.hiddenObjectScenes)
            data.locationSubScenes[location] = {{"main", 1.0}};
        Content::WriteChapterData(m_dir.Path(), data);
        OpenWithoutAchievements(m_app, m_dir);
        m_pPart = CRefPtr<CPartGame>(new CPartGame(&m_app, 0));
        m_pPart->LoadChapter();
        m_pPart->GetNavigation().StartChapter(false);
        CInventoryPanel& panel = *m_pPart->GetInventory();
        m_pLogicLayer = TestSupport::AddLayer(m_document);
        BindNamedBlock(*m_pPart, m_document, m_pLogicLayer, m_first, "BUTTON_YES");
        BindNamedBlock(*m_pPart, m_document, m_pLogicLayer, m_second, "NO_SUCH_TEXT");
        panel.AddItem(&m_first, false, true);
        panel.AddItem(&m_second, false, true);
    }
    ~InventoryItemHint() override { m_pPart = nullptr; }

    CInventoryPanel& Panel() const { return *m_pPart->GetInventory(); }
    const CQuestInventoryHint& Caption() const { return *Panel().GetQuestHint(); }
    // Steps of 0.01 s of the game part with the pointer at (x, y) on the screen until the time; the time the caption
    // first started to appear (-1 for never).
    double RestAt(int32_t x, int32_t y, double dUntil)
    {
        double dAppeared = -1.0;
        while (m_dNow + 1e-9 < dUntil) {
            m_dNow += 0.01;
            m_app.SetMouse(x, y);
            try {
                m_pPart->StepUpdate(m_dNow, 0.01);
            } catch (const Engine::CException& e) {
                ADD_FAILURE() << e.GetMessage().CStr();
                throw;
            }
            if (dAppeared < 0.0 && Caption().IsAppearing())
                dAppeared = m_dNow;
        }
        return dAppeared;
    }
    // The left button pressed at (x, y) for a step and released in the next, each step a frame of its own (the
    // main loop flags a frame's last step, which takes the clicks).
    void ClickAt(int32_t x, int32_t y)
    {
        m_app.SetLast(true);
        m_app.PressLeft(x, y);
        RestAt(x, y, m_dNow + 0.01);
        m_app.ReleaseButtons();
        RestAt(x, y, m_dNow + 0.01);
        m_app.SetLast(false);
    }

    TestSupport::CTempDir m_dir;
    TestSupport::CGameTestApp m_app;
    CRefPtr<CPartGame> m_pPart;
    LogicSDK::CLogicDocument m_document;
    LogicSDK::CLogicLayer* m_pLogicLayer = nullptr;
    CQuestObject m_first{nullptr, nullptr, nullptr};
    CQuestObject m_second{nullptr, nullptr, nullptr};
    CQuestObject m_third{nullptr, nullptr, nullptr};
    CQuestObject m_fourth{nullptr, nullptr, nullptr};
    double m_dNow = 0.0;
};

}  // namespace

TEST_F(InventoryItemHint, TheCaptionNamesTheRestingItemAfterTheDelayAndRestartsForAnother)
{
    // The caption starts hiding from full opacity (0.3 s), the item is taken, then the delay of 0.8 s runs;
    // each step waits for the frame after the one before.
    const double dFirst = RestAt(67, 661, 2.0);
    EXPECT_NEAR(dFirst, 1.15, 0.02);
    EXPECT_TRUE(Panel().GetItems()[0].m_bZoomIn);
    EXPECT_FALSE(Panel().GetItems()[1].m_bZoomIn);
    EXPECT_EQ(Caption().GetBalloon().GetText(), Engine::CString("Yes"));
    EXPECT_TRUE(Caption().IsShown());
    EXPECT_TRUE(Caption().IsActive());
    EXPECT_EQ(Panel().GetHoveredCell(), 0);

    // The next item: the shown caption hides first (0.3 s), then the whole delay passes again.
    const double dSecond = RestAt(147, 661, 4.0);
    EXPECT_NEAR(dSecond - 2.0, 1.15, 0.02);
    EXPECT_EQ(Caption().GetBalloon().GetText(), Engine::CString("NO_SUCH_TEXT")) << "no locale text: the id";
    EXPECT_TRUE(Panel().GetItems()[1].m_bZoomIn);

    // Off the cells nothing is hovered and the caption goes.
    RestAt(757, 661, 4.01);
    EXPECT_EQ(Panel().GetHoveredCell(), -1);
    EXPECT_TRUE(Caption().IsHiding());
}

TEST_F(InventoryItemHint, TheCellsAreWhereThePanelIsOnTheScreenAndTheCaptionStandsAtThePointer)
{
    // The panel's own coordinates of the first cell are the top of the screen: nothing there.
    EXPECT_TRUE(RestAt(67, 43, 2.0) < 0.0);
    EXPECT_EQ(Panel().GetHoveredCell(), -1);
    EXPECT_FALSE(Panel().GetItems()[0].m_bZoomIn);
    EXPECT_EQ(Panel().GetItems()[0].m_fZoom, 0.0f);

    // Below the cells' height, in the panel's bottom strip: nothing either.
    EXPECT_TRUE(RestAt(67, 710, 4.0) < 0.0);
    EXPECT_EQ(Panel().GetHoveredCell(), -1);

    // Over the first cell on the screen: it pulses, and its caption stands over it at the pointer.
    EXPECT_GT(RestAt(67, 661, 6.0), 0.0);
    EXPECT_EQ(Panel().GetHoveredCell(), 0);
    EXPECT_GT(Panel().GetItems()[0].m_fZoom, 0.0f);
    EXPECT_EQ(Panel().GetLastPointer().x, 60) << "the panel's space";
    EXPECT_EQ(Panel().GetLastPointer().y, 43);
    const Engine::Geometry::CIntRect& balloon = Caption().GetBalloonRect();
    EXPECT_LE(balloon.left, 67);
    EXPECT_GE(balloon.right, 67);
    EXPECT_LE(balloon.top, 661);
    EXPECT_GE(balloon.bottom, 661);
}

TEST_F(InventoryItemHint, TheGamePartDrawsTheShownCaptionOverThePanel)
{
    if (m_app.Graphics().GetQuadBatch().GetVertexBuffer() == nullptr)
        m_app.Graphics().CreateQuadBatch();
    const auto quadsInBalloon = [this] {
        m_app.Graphics().ClearCalls();
        m_pPart->Render();
        const Engine::Geometry::CIntRect& balloon = Caption().GetBalloonRect();
        int32_t nQuads = 0;
        for (const TestSupport::SDrawnQuad& quad : m_app.Graphics().DrawnQuads())
            if (quad.left >= static_cast<float>(balloon.left) - 0.5f && quad.right <= balloon.right + 0.5f &&
                quad.top >= static_cast<float>(balloon.top) - 0.5f && quad.bottom <= balloon.bottom + 0.5f)
                ++nQuads;
        return nQuads;
    };
    RestAt(67, 661, 2.0);
    ASSERT_TRUE(Caption().IsShown());
    const int32_t nShown = quadsInBalloon();
    // The pointer leaves: the caption fades out and stops drawing; the frame is otherwise the same.
    RestAt(600, 300, 3.0);
    ASSERT_FALSE(Caption().IsActive());
    EXPECT_GT(nShown, quadsInBalloon());
}

TEST_F(InventoryItemHint, WithAnItemSelectedHoveringAnotherNeitherPulsesItNorShowsACaption)
{
    // Two items more; the chapter's start fades in, then a click on its cell takes the fourth up (the test
    // content's pause button lies over the first three cells).
    Panel().AddItem(&m_third, false, true);
    Panel().AddItem(&m_fourth, false, true);
    RestAt(600, 300, 1.5);
    ClickAt(307, 661);
    ASSERT_EQ(Panel().GetSelected(), &m_fourth);
    EXPECT_TRUE(RestAt(147, 661, 3.0) < 0.0);
    EXPECT_FALSE(Panel().GetItems()[1].m_bZoomIn);
    EXPECT_FALSE(Caption().IsActive());
    EXPECT_TRUE(Panel().OnHover(147.0f - 7.0f, 661.0f - 618.0f, 0.01)) << "the pointer is still over a cell";
}

TEST_F(InventoryItemHint, EveryDropOfTheSelectionHidesTheCaption)
{
    RestAt(67, 661, 2.0);
    ASSERT_TRUE(Caption().IsShown());
    Panel().SelectItem(&m_first, false);
    Panel().CancelSelection(false);
    EXPECT_FALSE(Caption().IsShown());
    EXPECT_TRUE(Caption().IsHiding());
    EXPECT_TRUE(Caption().IsActive()) << "left alone";

    // The pointer rests on: the fade out ends and the caption shows again.
    RestAt(67, 661, m_dNow + 3.0);
    ASSERT_TRUE(Caption().IsShown());
    ASSERT_FALSE(Caption().IsHiding());
    Panel().SelectItem(&m_second, false);
    Panel().RemoveItem(&m_second);
    EXPECT_FALSE(Caption().IsShown());
    EXPECT_TRUE(Caption().IsHiding());

    // The game part's own drop of the selection (a character speaks, a combine starts).
    RestAt(67, 661, m_dNow + 3.0);
    ASSERT_TRUE(Caption().IsShown());
    ASSERT_FALSE(Caption().IsHiding());
    m_pPart->GetDialogSteps().ClearInventorySelection();
    EXPECT_FALSE(Caption().IsShown());
    EXPECT_TRUE(Caption().IsHiding());
}

TEST_F(InventoryItemHint, APanelPlaceWithoutTheCaptionLayerIsRefusedByName)
{
    Content::SChapterData data;
    data.omit.insert("place/game.place:QuestInventoryHint");
    TestSupport::CTempDir dir;
    Content::WriteChapterData(dir.Path(), data);
    TestSupport::CGameTestApp app;
    OpenWithoutAchievements(app, dir);
    CRefPtr<CPartGame> pPart(new CPartGame(&app, 0));
    const std::string error = TestSupport::ErrorOf([&] {
        pPart->LoadChapter();
        pPart->GetInventory()->CreateQuestHint();
    });
    EXPECT_EQ(error, "Can't find layer 'QuestInventoryHint' in place file 'place/game.place'");
}

TEST(InventoryItemHintTouch, NoCaptionShowsWhileADragScrollCarriesTheRowUnderTheFinger)
{
    TestSupport::CTempDir dir;
    // Every location runs its scene "main" from the moment it is first shown.
    Content::SChapterData data;
    for (const auto* pNames : {&data.locations, &data.hiddenObjectScenes})
        for (const std::string& location : *pNames)
            data.locationSubScenes[location] = {{"main", 1.0}};
    Content::WriteChapterData(dir.Path(), data);
    TestSupport::CGameTestApp app;
    app.SetTouch(3);
    OpenWithoutAchievements(app, dir);
    CRefPtr<CPartGame> pPart(new CPartGame(&app, 0));
    pPart->LoadChapter();
    pPart->GetNavigation().StartChapter(false);
    CInventoryPanel& panel = *pPart->GetInventory();
    LogicSDK::CLogicDocument document;
    LogicSDK::CLogicLayer* pLogicLayer = TestSupport::AddLayer(document);
    std::vector<std::unique_ptr<CQuestObject>> objects;
    for (int32_t i = 0; i < 12; ++i) {
        objects.push_back(std::make_unique<CQuestObject>(nullptr, nullptr, nullptr));
        BindNamedBlock(*pPart, document, pLogicLayer, *objects.back(), "BUTTON_YES");
        panel.AddItem(objects.back().get(), false, true);
    }
    double dNow = 0.0;
    // Steps of 0.01 s of the game part, each a frame of its own, with the finger at (x, y) on the screen.
    app.SetLast(true);
    const auto frames = [&](int32_t x, int32_t y, double dUntil, bool& bAppeared) {
        while (dNow + 1e-9 < dUntil) {
            dNow += 0.01;
            app.SetMouse(x, y);
            pPart->StepUpdate(dNow, 0.01);
            bAppeared = bAppeared || panel.GetQuestHint()->IsAppearing() || panel.GetQuestHint()->IsShown();
        }
    };
    bool bAppeared = false;
    frames(600, 300, 1.0, bAppeared);
    ASSERT_EQ(panel.GetFirstVisible(), panel.GetMaxFirstVisible()) << "the row has scrolled to its last items";

    // The finger takes the fifth shown item (the test content's pause button lies over the first three cells) and
    // moves right along the row: a drag scroll, which drops the item.
    app.SetButton(0, true, false);
    frames(347, 661, 1.01, bAppeared);
    ASSERT_NE(panel.GetSelected(), nullptr);
    app.SetButton(0, true, true);
    frames(507, 661, 1.03, bAppeared);
    ASSERT_TRUE(panel.IsDragScrolling());
    // It rests there, held down, longer than the caption's delay and fades.
    bAppeared = false;
    frames(507, 661, 3.5, bAppeared);
    EXPECT_TRUE(panel.IsDragScrolling());
    EXPECT_FALSE(bAppeared);
    app.ReleaseButtons();
    app.SetLast(false);
}
