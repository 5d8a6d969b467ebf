// The tutorial step's balloon: made while the step's text shows at a known position (the screen's middle for a step
// that names no object), carrying the step's text and a button only for steps that wait for a click, following the
// position, and drawn below or above the HUD.

#include "engine/controls/DesktopManager.h"
#include "game/dialogs/BalloonFrame.h"
#include "game/dialogs/QuestTutorial.h"
#include "game/part/PartGame.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/GameDoubles.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/TempDir.h"
#include "tools/content/ChapterContent.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using Engine::CRefPtr;

// A loaded chapter whose tutorial is the one the test writes.
class TutorialBalloon : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (m_pPart)
            m_pPart->GetWindows().SetTutorial(nullptr);
        m_pPart = nullptr;
    }
    CPartGame& LoadWithTutorial(const std::string& steps)
    {
        Content::WriteChapterData(m_dir.Path(), m_chapter);
        m_app.OpenContent(m_dir.File("data"));
        m_pPart = CRefPtr<CPartGame>(new CPartGame(&m_app, 0));
        m_pPart->LoadChapter();
        SetTutorial(steps);
        return *m_pPart;
    }
    void SetTutorial(const std::string& steps)
    {
        m_pPart->GetWindows().SetTutorial(CRefPtr<CQuestTutorial>(new CQuestTutorial(&m_pPart->GetDialogHost())));
        TestSupport::LoadTutorialXml(*m_pPart->GetTutorial(),
                                     "<tutorial><part id=\"1\">" + steps + "</part></tutorial>");
    }
    // The tutorial's clock and the balloon's step together.
    void Frames(double fSeconds)
    {
        for (double t = 0.0; t + 1e-9 < fSeconds; t += 0.1) {
            m_fNow += 0.1;
            m_pPart->GetTutorial()->Update(m_fNow, 0.1);
            m_pPart->GetDialogSteps().UpdateTutorialBalloon();
        }
    }

    TestSupport::CTempDir m_dir;
    Content::SChapterData m_chapter;
    TestSupport::CGameTestApp m_app;
    CRefPtr<CPartGame> m_pPart;
    double m_fNow = 10.0;
};

TEST_F(TutorialBalloon, ShowsTheStepsTextWhileItIsVisibleAtAKnownPositionWithAButtonOnlyForAClickToGoOn)
{
    CPartGame& part = LoadWithTutorial("<step text_id=\"HINT_BACK\" click_to_continue=\"1\"/>"
                                       "<step text_id=\"HINT_COINS\" object_to_click=\"key\"/>");
    // A step that names no object has no position from the objects' pass: its balloon points at the middle of the
    // screen, since the step waits for a click on it.
    Frames(1.0);
    ASSERT_TRUE(part.GetDialogs().GetTutorialBalloon()) << "a waiting step's text unseen";
    const Engine::Geometry::CIntRect middle = part.GetDialogs().GetTutorialBalloon()->m_rcWindow;
    EXPECT_TRUE(middle.left >= 0 && middle.top >= 0 && middle.right <= 1024 && middle.bottom <= 768 &&
                middle.right > middle.left && middle.bottom > middle.top)
        << middle.left << ", " << middle.top << ", " << middle.right << ", " << middle.bottom;

    part.GetGuidance().SetTutorialBalloonPos(400, 300);
    Frames(0.3);
    ASSERT_TRUE(part.GetDialogs().GetTutorialBalloon());
    const CRefPtr<CPuzzleDlg> pFirst = part.GetDialogs().GetTutorialBalloon();
    EXPECT_TRUE(Engine::DynamicCast<CQuestHintDlg>(pFirst.Get()) != nullptr);
    EXPECT_NE(pFirst->m_nStyle & Engine::Controls::STYLE_VISIBLE, 0u);
    EXPECT_EQ(std::string(pFirst->GetChildByID(1001)->GetText().CStr()), "Click here to go back");
    EXPECT_TRUE(pFirst->FindChild(1002));

    // The balloon follows the position.
    const Engine::Geometry::CIntRect before = pFirst->m_rcWindow;
    part.GetGuidance().SetTutorialBalloonPos(500, 350);
    Frames(0.3);
    ASSERT_TRUE(part.GetDialogs().GetTutorialBalloon());
    EXPECT_EQ(part.GetDialogs().GetTutorialBalloon()->m_rcWindow.left - before.left, 100);
    EXPECT_EQ(part.GetDialogs().GetTutorialBalloon()->m_rcWindow.top - before.top, 50);

    // The click fades the text out; the balloon goes with it, and the next step's balloon has no button.
    part.GetTutorial()->OnContinueClick();
    bool bGone = false;
    for (int32_t i = 0; i < 20 && !bGone; ++i) {
        Frames(0.1);
        bGone = !part.GetDialogs().GetTutorialBalloon();
    }
    EXPECT_TRUE(bGone);
    Frames(1.0);
    ASSERT_TRUE(part.GetDialogs().GetTutorialBalloon());
    EXPECT_NE(part.GetDialogs().GetTutorialBalloon(), pFirst);
    EXPECT_EQ(std::string(part.GetDialogs().GetTutorialBalloon()->GetChildByID(1001)->GetText().CStr()),
              "Coins buy trophies");
    EXPECT_FALSE(part.GetDialogs().GetTutorialBalloon()->FindChild(1002));

    // A reset position takes it away.
    part.GetGuidance().ClearTutorialBalloonPos();
    Frames(0.1);
    EXPECT_FALSE(part.GetDialogs().GetTutorialBalloon());
}

// The brightness of a colour (0xAABBGGRR) from 0 to 255.
int32_t TutorialBalloonLuma(uint32_t colour)
{
    return static_cast<int32_t>((299 * (colour & 0xFFu) + 587 * ((colour >> 8) & 0xFFu) +
                                 114 * ((colour >> 16) & 0xFFu)) / 1000);
}

TEST_F(TutorialBalloon, HasTheStepsTextAFontAndPiecesThatStandApartFromTheTextColour)
{
    CPartGame& part = LoadWithTutorial("<step text_id=\"HINT_BACK\" click_to_continue=\"1\"/>");
    Frames(1.0);
    ASSERT_TRUE(part.GetDialogs().GetTutorialBalloon());
    auto& balloon = static_cast<CQuestHintDlg&>(*part.GetDialogs().GetTutorialBalloon());
    EXPECT_EQ(std::string(balloon.GetBalloon().GetText().CStr()), "Click here to go back");
    ASSERT_TRUE(balloon.GetBalloon().GetFont()) << "the balloon's text has no font";
    ASSERT_TRUE(balloon.GetBalloon().HasPieces());
    // The text reads against the frame: every piece the balloon's body is drawn from stands well apart from the
    // text's colour in brightness (white text on a white balloon shows nothing).
    for (const Content::SSprite& sprite : Content::GamePartCommonSprites()) {
        if (sprite.name != "tip_center" && sprite.name != "tip_left" && sprite.name != "tip_top")
            continue;
        const Content::SImage& image = sprite.frames.front();
        // The piece's innermost pixel: the balloon's body, away from its rim.
        const size_t nAt = (static_cast<size_t>(image.height - 1) * image.width + (image.width - 1)) * 4;
        const uint32_t pixel = image.pixels[nAt] | (image.pixels[nAt + 1] << 8) | (image.pixels[nAt + 2] << 16);
        EXPECT_GE(std::abs(TutorialBalloonLuma(pixel) - TutorialBalloonLuma(CQuestHintDlg::kTextColour)), 128)
            << sprite.name;
    }
}

TEST_F(TutorialBalloon, AStepTextMissingFromTheLocaleIsNamed)
{
    CPartGame& part = LoadWithTutorial("<step text_id=\"NO_SUCH_TEXT\"/>");
    part.GetGuidance().SetTutorialBalloonPos(200, 200);
    const std::string error = TestSupport::ErrorOf([&] { Frames(1.0); });
    EXPECT_NE(error.find("Can't find string for 'NO_SUCH_TEXT'"), std::string::npos) << error;
}

TEST_F(TutorialBalloon, IsDrawnAboveTheHudForAnInventoryTargetAndNotAtAllForAMapLocation)
{
    struct SCase {
        const char* pStep;
        bool bDrawn;
        bool bAbove;
    };
    CPartGame& part = LoadWithTutorial("");
    for (const SCase& c : {SCase{"<step text_id=\"HINT_BACK\" object_to_click=\"key\"/>", true, false},
                           SCase{"<step text_id=\"HINT_BACK\" object_to_click=\"key\" search_only_in_inventory=\"1\"/>",
                                 true, true},
                           SCase{"<step text_id=\"HINT_BACK\" map_location_to_click=\"1\"/>", false, false}}) {
        SetTutorial(c.pStep);
        bool bAbove = !c.bAbove;
        EXPECT_EQ(part.GetRenderer().GetTutorialOverlay(bAbove), c.bDrawn) << c.pStep;
        EXPECT_EQ(bAbove, c.bAbove) << c.pStep;
    }
    part.GetWindows().SetTutorial(nullptr);
    bool bAbove = true;
    EXPECT_FALSE(part.GetRenderer().GetTutorialOverlay(bAbove));
}

}  // namespace
