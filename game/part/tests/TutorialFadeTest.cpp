// The tutorial loaded with a chapter whose hint window fades in no time: its steps still show, take their clicks and
// give way, so that the chapter's clicks pass again.

#include "game/dialogs/QuestTutorial.h"
#include "game/part/PartGame.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/TempDir.h"
#include "tools/content/ChapterContent.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using Engine::CRefPtr;

class TutorialFade : public ::testing::TestWithParam<const char*> {
protected:
    void TearDown() override { m_pPart = nullptr; }
    // The chapter with the fade setting and the tutorial's one part, loaded by the game part for a new player.
    CQuestTutorial& Load(const std::string& steps)
    {
        Content::SChapterData chapter;
        chapter.omit.insert("hint_window_fade_duration");
        chapter.settings.emplace_back("hint_window_fade_duration", GetParam());
        chapter.tutorialParts = "<part id=\"1\">" + steps + "</part>";
        Content::WriteChapterData(m_dir.Path(), chapter);
        m_app.AddActiveProfile();
        m_app.OpenContent(m_dir.File("data"));
        m_pPart = CRefPtr<CPartGame>(new CPartGame(&m_app, 0));
        m_pPart->LoadChapter();
        if (!m_pPart->m_pTutorial)
            throw std::runtime_error("the chapter made no tutorial");
        return *m_pPart->m_pTutorial;
    }
    // The game part's updates of the tutorial, a tenth of a second each.
    void Frames(CQuestTutorial& tutorial, int32_t nFrames)
    {
        for (int32_t i = 0; i < nFrames; ++i) {
            m_fNow += 0.1;
            tutorial.Update(m_fNow, 0.1);
        }
    }

    TestSupport::CTempDir m_dir;
    TestSupport::CGameTestApp m_app;
    CRefPtr<CPartGame> m_pPart;
    double m_fNow = 10.0;
};

TEST_P(TutorialFade, ShowsEachStepAtOnceTakesItsClickAndPassesTheNextStepsObject)
{
    CQuestTutorial& tutorial = Load("<step text_id=\"HINT_BACK\" click_to_continue=\"1\"/>"
                                    "<step text_id=\"HINT_COINS\" object_to_click=\"key\"/>");
    CQuestTutorialStep* pWelcome = tutorial.GetStep();
    ASSERT_NE(pWelcome, nullptr);
    Frames(tutorial, 2);
    EXPECT_TRUE(pWelcome->m_bShown);
    EXPECT_FALSE(tutorial.IsHintWindowFading());
    EXPECT_FLOAT_EQ(tutorial.GetStepValue(), 1.0f);

    tutorial.OnContinueClick();
    EXPECT_TRUE(pWelcome->m_bContinueClicked) << "the shown step refused its click";
    Frames(tutorial, 2);
    EXPECT_TRUE(pWelcome->m_bCompleted);
    CQuestTutorialStep* pKey = tutorial.GetStep();
    ASSERT_NE(pKey, pWelcome);

    Frames(tutorial, 2);
    EXPECT_TRUE(pKey->m_bShown);
    EXPECT_FLOAT_EQ(tutorial.GetStepValue(), 1.0f);
    EXPECT_TRUE(tutorial.FilterClick("key", -1, false)) << "the step's own object is refused";
    EXPECT_FALSE(tutorial.FilterClick("door", -1, false));
}

// No length and a negative one (a setting written wrongly) both end the fade at once.
INSTANTIATE_TEST_SUITE_P(Durations, TutorialFade, ::testing::Values("0", "-0.5"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return info.index == 0 ? std::string("Zero") : std::string("Negative");
                         });

}  // namespace
