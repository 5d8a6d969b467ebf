// The tutorial loaded with a chapter whose hint window fades in no time: its steps still show, take their clicks and
// give way, so that the chapter's clicks pass again; and one press through the window continues one step only.

#include "engine/core/Exception.h"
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
        if (!m_pPart->GetTutorial())
            throw std::runtime_error("the chapter made no tutorial");
        return *m_pPart->GetTutorial();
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
    EXPECT_TRUE(pWelcome->IsShown());
    EXPECT_FALSE(tutorial.IsHintWindowFading());
    EXPECT_FLOAT_EQ(tutorial.GetStepValue(), 1.0f);

    tutorial.OnContinueClick();
    EXPECT_TRUE(pWelcome->IsContinueClicked()) << "the shown step refused its click";
    Frames(tutorial, 2);
    EXPECT_TRUE(pWelcome->IsCompleted());
    CQuestTutorialStep* pKey = tutorial.GetStep();
    ASSERT_NE(pKey, pWelcome);

    Frames(tutorial, 2);
    EXPECT_TRUE(pKey->IsShown());
    EXPECT_FLOAT_EQ(tutorial.GetStepValue(), 1.0f);
    EXPECT_TRUE(tutorial.FilterClick("key", -1, false)) << "the step's own object is refused";
    EXPECT_FALSE(tutorial.FilterClick("door", -1, false));
}

// No length and a negative one (a setting written wrongly) both end the fade at once.
INSTANTIATE_TEST_SUITE_P(Durations, TutorialFade, ::testing::Values("0", "-0.5"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return info.index == 0 ? std::string("Zero") : std::string("Negative");
                         });

// The tutorial's click through the window: the main loop reads the button once a frame and runs as many steps as the
// frame's time makes (a slow frame runs several). One press continues the step shown, not the next step too, though
// the frame's later steps fade that step out and the next one in.
class TutorialClick : public ::testing::Test {
protected:
    void TearDown() override
    {
        m_app.SetCurrentState(nullptr);
        m_pPart = nullptr;
    }

    TestSupport::CTempDir m_dir;
    TestSupport::CGameTestApp m_app;
    CRefPtr<CPartGame> m_pPart;
};

TEST_F(TutorialClick, OnePressInASlowFrameContinuesTheShownStepOnly)
{
    Content::SChapterData chapter;
    chapter.omit.insert("hint_window_fade_duration");
    chapter.settings.emplace_back("hint_window_fade_duration", "0.2");
    chapter.tutorialParts = "<part id=\"1\"><step text_id=\"HINT_BACK\" click_to_continue=\"1\"/>"
                            "<step text_id=\"HINT_COINS\" click_to_continue=\"1\"/></part>";
    for (const auto* pNames : {&chapter.locations, &chapter.hiddenObjectScenes})
        for (const std::string& location : *pNames)
            chapter.locationSubScenes[location] = {{"main", 1.0}};
    Content::WriteChapterData(m_dir.Path(), chapter);
    m_app.OpenContent(m_dir.File("data"));
    m_app.AddActiveProfile();
    m_app.UseMainLoopFrames();
    m_pPart = CRefPtr<CPartGame>(new CPartGame(&m_app, 0));
    m_app.SetCurrentState(CRefPtr<Engine::CGameState>(m_pPart.Get()));
    try {
        m_pPart->GetNavigation().StartChapter(false);
    } catch (const Engine::CException& e) {
        FAIL() << e.GetMessage().CStr();
    }
    ASSERT_TRUE(m_pPart->GetTutorial());
    CQuestTutorial& tutorial = *m_pPart->GetTutorial();
    CQuestTutorialStep* pFirst = tutorial.GetStep();
    ASSERT_NE(pFirst, nullptr);
    for (int32_t i = 0; i < 200 && !(pFirst->IsShown() && !m_pPart->IsBusy()); ++i)
        m_app.RunFrame(20);
    ASSERT_TRUE(pFirst->IsShown());

    // The press, then a frame of three seconds: fifteen steps of the game's fifth of a second.
    m_app.MovePointer(700, 620);
    m_app.RunFrame(20);
    m_app.LeftButton(true);
    m_app.RunFrame(3000);
    m_app.LeftButton(false);
    EXPECT_TRUE(pFirst->IsContinueClicked()) << "the shown step refused the press";
    // The first step fades out and the second in; the second waits for a click of its own.
    for (int32_t i = 0; i < 50; ++i)
        m_app.RunFrame(20);
    EXPECT_TRUE(pFirst->IsCompleted());
    CQuestTutorialStep* pSecond = tutorial.GetStep();
    ASSERT_NE(pSecond, nullptr) << "the first step's press continued the second step too: the tutorial is over";
    ASSERT_NE(pSecond, pFirst);
    EXPECT_TRUE(pSecond->IsShown());
    EXPECT_FALSE(pSecond->IsContinueClicked()) << "the first step's press continued the second step too";

    // Its own press continues it.
    m_app.LeftButton(true);
    m_app.RunFrame(20);
    m_app.LeftButton(false);
    m_app.RunFrame(20);
    EXPECT_TRUE(pSecond->IsContinueClicked());
}

}  // namespace
