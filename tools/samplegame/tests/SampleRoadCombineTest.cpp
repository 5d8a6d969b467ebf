// The combine panel of the sample's first chapter, opened as a player opens it: the HUD's combine button clicked
// through the controls, the panel sliding up out of it and drawn over the scene with its frame, then closed by a
// click beside it, after which nothing waits for the player any more.

#include "engine/controls/DesktopManager.h"
#include "engine/core/FileManager.h"
#include "game/dialogs/QuestDialogs.h"
#include "game/part/PartGame.h"
#include "game/quest/InventoryPanel.h"
#include "engine/core/LocaleManager.h"
#include "tools/samplegame/tests/SampleRoadSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

class SampleRoadCombine : public ::testing::Test {
protected:
    void SetUp() override { m_session.Play(); }
    // A frame as the main loop makes it: the controls take the input, then the update and the step.
    void Frame(int nFrames = 1)
    {
        SampleTests::CSampleMiniGameApp& app = m_session.m_app;
        auto& desktop = dynamic_cast<Engine::Controls::CDesktopManager&>(*app.GetDesktop());
        for (int i = 0; i < nFrames; ++i) {
            const double fStep = SampleTests::CRoadSession::kStep;
            const double fNow = m_session.m_fNow += fStep;
            desktop.RouteInput(desktop.GetInputTransform());
            desktop.ProcessPostedMessages();
            app.Update(fNow, fStep);
            desktop.Tick(fNow, fStep);
            app.StepUpdate(fNow, fStep);
        }
    }
    void Click(int32_t x, int32_t y)
    {
        SampleTests::CSampleMiniGameApp& app = m_session.m_app;
        app.SetMouse(x, y);
        app.SetButton(0, false, false);
        Frame();
        app.PressLeft(x, y);
        Frame();
        app.SetButton(0, false, true);
        Frame();
        app.ReleaseButtons();
        Frame();
    }
    // Whether the frame drawn now holds a quad over the rectangle (within a pixel).
    bool FrameCovers(const Engine::Geometry::CIntRect& rect)
    {
        TestSupport::CGraphics_Null& graphics = m_session.m_app.Graphics();
        graphics.ClearCalls();
        m_session.m_app.DrawFrame();
        bool bFound = false;
        for (const TestSupport::SDrawnQuad& quad : graphics.DrawnQuads())
            bFound = bFound || (std::fabs(quad.left - static_cast<float>(rect.left)) <= 1.0f &&
                                std::fabs(quad.top - static_cast<float>(rect.top)) <= 1.0f &&
                                std::fabs(quad.right - static_cast<float>(rect.right)) <= 1.0f &&
                                std::fabs(quad.bottom - static_cast<float>(rect.bottom)) <= 1.0f);
        m_session.ForgetDriverRecord();
        return bFound;
    }

    // Clicks the HUD's combine button and lets the panel slide out; answers the open panel.
    CQuestCombineDlg* OpenPanel()
    {
        CPartGame& part = *m_session.m_pPart;
        Frame(100);
        Engine::Controls::CBaseControl* pButton = part.GetHud().GetHudDialog()->FindChild(1012).Get();
        const Engine::Geometry::CIntRect button = pButton->GetScreenOffset();
        Click((button.left + button.right) / 2, (button.top + button.bottom) / 2);
        Frame(50);
        return part.GetDialogs().GetCombine().Get();
    }

    SampleTests::CRoadSession m_session;
};

TEST_F(SampleRoadCombine, TheCombineButtonOpensAPanelThatIsDrawnAndClosesAgain)
{
    CPartGame& part = *m_session.m_pPart;
    Frame(100);
    ASSERT_TRUE(part.GetHud().GetHudDialog());
    Engine::Controls::CBaseControl* pButton = part.GetHud().GetHudDialog()->FindChild(1012).Get();
    ASSERT_NE(pButton, nullptr);
    ASSERT_NE(pButton->GetPlaceSprite(), nullptr) << "the sample's combine button has its picture";
    ASSERT_FALSE(part.IsBusy());
    const Engine::Geometry::CIntRect button = pButton->GetScreenOffset();
    // The patch under the closed button ("combine_patch", 16 x 16 at its corner).
    const Engine::Geometry::CIntRect patch{button.left, button.top, button.left + 16, button.top + 16};
    EXPECT_TRUE(FrameCovers(patch));
    Click((button.left + button.right) / 2, (button.top + button.bottom) / 2);
    ASSERT_TRUE(part.GetDialogs().GetCombine()) << "the button opened the panel";
    EXPECT_TRUE(part.IsBusy());

    // Slid out, the panel stands above its button, and the frame shows its picture where it stands.
    Frame(50);
    ASSERT_TRUE(part.GetDialogs().GetCombine());
    CQuestCombineDlg& panel = *part.GetDialogs().GetCombine();
    EXPECT_FALSE(panel.IsFading());
    const Engine::Geometry::CIntRect rect = panel.GetScreenOffset();
    EXPECT_LT(rect.top, button.top);
    EXPECT_TRUE(FrameCovers(rect)) << "the open panel is drawn";
    EXPECT_FALSE(FrameCovers(patch)) << "the open panel hides the patch";

    // A click beside it (nothing on the cursor) closes it; once hidden it is gone and nothing waits any more.
    Click(900, 150);
    for (int i = 0; i < 100 && part.GetDialogs().GetCombine(); ++i)
        Frame();
    EXPECT_FALSE(part.GetDialogs().GetCombine());
    EXPECT_FALSE(part.IsBusy());
    EXPECT_FALSE(FrameCovers(rect));
    EXPECT_TRUE(FrameCovers(patch));
}

}  // namespace

namespace {

// The panel's own close button, drawn in its corner, answers it: the panel slides back down into the HUD, step by
// step as the player sees it, and is gone; the scene then takes the player's clicks again (the key is picked up).
// The tutorial's balloon that points at the button says what it opens.
TEST_F(SampleRoadCombine, ThePanelsCloseButtonSlidesItBackAndTheSceneTakesClicksAgain)
{
    CPartGame& part = *m_session.m_pPart;
    const std::string pointer = m_session.m_app.GetLocaleManager().FindString("TUTORIAL_GUIDE").CStr();
    EXPECT_NE(pointer.find("button at the bottom"), std::string::npos);
    EXPECT_NE(pointer.find("combines"), std::string::npos);
    CQuestCombineDlg* pPanel = OpenPanel();
    ASSERT_NE(pPanel, nullptr);
    ASSERT_FALSE(pPanel->IsFading());
    const Engine::Geometry::CIntRect open = pPanel->GetScreenOffset();
    Engine::Controls::CBaseControl* pClose = pPanel->FindChild(1003).Get();
    ASSERT_NE(pClose, nullptr) << "the panel has a close button";
    ASSERT_TRUE(pClose->IsShownInChain(true));
    const Engine::Geometry::CIntRect close = pClose->GetScreenOffset();
    EXPECT_TRUE(close.left >= open.left && close.right <= open.right && close.top >= open.top &&
                close.bottom <= open.bottom);
    EXPECT_TRUE(FrameCovers(close)) << "the close button is drawn";

    Click((close.left + close.right) / 2, (close.top + close.bottom) / 2);
    std::vector<int32_t> tops;
    for (int i = 0; i < 100 && part.GetDialogs().GetCombine(); ++i) {
        tops.push_back(part.GetDialogs().GetCombine()->GetScreenOffset().top);
        Frame();
    }
    EXPECT_FALSE(part.GetDialogs().GetCombine());
    EXPECT_FALSE(part.IsBusy());
    // Seen sliding: several steps between the open place and the closed one, each lower than the last.
    ASSERT_GE(tops.size(), 5u);
    EXPECT_TRUE(std::is_sorted(tops.begin(), tops.end()));
    EXPECT_GT(tops.back(), open.top + 50);

    Click(362, 520);
    for (int i = 0; i < 150 && (!part.GetInventory() || part.GetInventory()->GetItems().empty()); ++i)
        Frame();
    ASSERT_TRUE(part.GetInventory());
    EXPECT_EQ(part.GetInventory()->GetItems().size(), 1u) << "the key was picked up";
}

}  // namespace
