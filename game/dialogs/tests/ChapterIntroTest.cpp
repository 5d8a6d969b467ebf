/*
 * Plays chapter intros against generated content and checks their steps, buttons, clicks,
 * captions, survey lines and result codes. A test opens a content folder, shows the intro for a
 * chapter index and then drives it by calling Update with a clock of its own, so nothing depends
 * on real time. That clock has to keep moving forward, which is why the time is handed on from one
 * helper to the next. Content must be open before an intro is shown, because showing it reads the
 * intro file.
 */
#include "engine/controls/DesktopManager.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/dialogs/screens/ChapterIntro.h"
#include "game/dialogs/screens/IntroMenuDlg.h"
#include "game/dialogs/tests/ScreenFixture.h"
#include "tests/support/FakeKeyMouseSource.h"
#include "tests/support/LogCapture.h"

#include <algorithm>
#include <memory>

namespace {

class ChapterIntro : public CScreenFixture {
protected:
    // The logger is a process-wide singleton, so the setting would leak into later tests if
    // TearDown did not switch it off again.
    void SetUp() override { Engine::CLogger::GetInstance().SetSurveyLogging(true); }
    void TearDown() override { Engine::CLogger::GetInstance().SetSurveyLogging(false); }

    CChapterIntro& ShowIntro(int32_t nChapter) {
        return Show<CChapterIntro>(Engine::GetGameScreenMakers().pChapterIntro(&m_app, nChapter));
    }
    // Updates every 20 ms from the time to the limit or until the done code; the time reached.
    double Run(CChapterIntro& intro, double t, double fLimit) {
        // The returned time is one step past the last update, so it can go straight into the next
        // Run or update without repeating a moment. A finished intro stops the loop early, and the
        // result then tells when it finished.
        for (; t < fLimit && intro.GetResult() == 0; t += 0.02)
            intro.Update(t, 0.02);
        return t;
    }
    // Presses a dialog button as its command does, then one update.
    void PressButton(CChapterIntro& intro, int32_t nId, double t) {
        intro.GetDialog()->Answer(nId);
        intro.Update(t, 0.02);
    }
    // The whole line has to match, so a wrong chapter number or skip value is not found.
    bool HasLine(const std::string& line) {
        const std::vector<std::string> lines = m_log.Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // A content folder with the intro file's body in place of the written one.
    void OpenWithIntroFile(const std::string& body) {
        Content::SScreensData data;
        data.folder = "own-intro/";
        // The omitted name is relative to the folder, while the path written below includes it.
        // Without this entry the generated intro.xml would compete with the body for the same
        // path.
        data.omit = {"xml/intro.xml"};
        Content::WriteContentFile(m_dir.Path(), "own-intro/xml/intro.xml", body);
        Open(data);
    }

    TestSupport::CLogCapture m_log;
};

TEST_F(ChapterIntro, StepsFollowTheirSubScenesAndTheEndFadesToBlackBeforeStartingTheChapter) {
    Open();
    CChapterIntro& intro = ShowIntro(0);
    ASSERT_EQ(intro.GetStepCount(), 2);
    // Step 0 gives way to step 1 at 3 s, the ending has begun by 6.1 s, and the fade to black
    // takes about one second more, hence the 7.0 expected below.
    EXPECT_DOUBLE_EQ(intro.GetStep(0).m_dDuration, 3.0);
    EXPECT_EQ(intro.GetDesignWidth(), 1024);
    EXPECT_EQ(intro.GetDesignHeight(), 768);
    EXPECT_FALSE(intro.IsNotInOrder());
    EXPECT_FLOAT_EQ(intro.GetOverlay(), 1.0f);
    double t = Run(intro, 0.0, 1.9);
    EXPECT_FALSE(intro.IsDialogShown());
    EXPECT_FLOAT_EQ(intro.GetOverlay(), 0.0f);
    t = Run(intro, t, 2.1);
    EXPECT_TRUE(intro.IsDialogShown());
    EXPECT_EQ(intro.GetStepIndex(), 0);
    t = Run(intro, t, 3.1);
    EXPECT_EQ(intro.GetStepIndex(), 1);
    t = Run(intro, t, 6.1);
    EXPECT_TRUE(intro.IsEnding());
    EXPECT_TRUE(HasLine("SURVEY: CHAPTER1_INTRO_SKIP = 0"));
    // The ending has begun and the survey line is out, but the result stays 0 until the fade is
    // over. A caller that waits for the result therefore sees the whole fade.
    EXPECT_EQ(intro.GetResult(), 0);
    t = Run(intro, t, 10.0);
    EXPECT_EQ(intro.GetResult(), 1);
    EXPECT_NEAR(t, 7.0, 0.1);
    EXPECT_EQ(CursorMode(), 1);
}

TEST_F(ChapterIntro, WithoutItsStepsTheIntroIsDoneAtItsFirstUpdate) {
    Open();
    CChapterIntro& intro = ShowIntro(2);
    // Having no steps is a valid state and not an error: the intro can be shown, and it reports
    // the normal code 1.
    EXPECT_TRUE(intro.GetStepCount() == 0);
    intro.Update(0.0, 0.02);
    EXPECT_EQ(intro.GetResult(), 1);
}

TEST_F(ChapterIntro, ClicksCountOnlyOutsideTheDialogsButtonsAndBackIsIgnoredOnTheFirstStep) {
    Open();
    CChapterIntro& intro = ShowIntro(0);
    double t = Run(intro, 0.0, 0.5);
    PressButton(intro, 1003, t);
    EXPECT_EQ(intro.GetStepIndex(), 0);
    // The ignored press leaves no result behind in the dialog that a later update could act on.
    EXPECT_EQ(intro.GetDialog()->GetResult(), 0);
    EXPECT_NE(intro.GetDialog()->FindChild(1003)->m_nStyle & Engine::Controls::STYLE_INPUT_BLOCKED, 0u);

    // The desktop's focus on a button: the dialog's update finds it, and a press is then the button's, not a click.
    auto* pDialog = dynamic_cast<CIntroMenuDlg*>(intro.GetDialog());
    ASSERT_NE(pDialog, nullptr);
    ASSERT_TRUE(pDialog->FindChild(1002)->SetFocus());
    // The time is advanced inside the argument, so this update already runs at the new time.
    intro.Update(t += 0.02, 0.02);
    ASSERT_EQ(pDialog->GetHoverId(), 1002);
    m_app.SetButton(0, true, false);
    intro.Update(t += 0.02, 0.02);
    EXPECT_EQ(intro.GetClickCount(), 0);
    EXPECT_EQ(intro.GetStepIndex(), 0);
    // The focus gone, the next update's dialog finds none and a press counts.
    m_app.ReleaseButtons();
    // The reference cast throws if the desktop is of another type, so it needs no null check,
    // unlike the pointer cast above.
    dynamic_cast<Engine::Controls::CDesktopManager&>(*m_app.GetDesktop()).SetFocus(nullptr);
    intro.Update(t += 0.02, 0.02);
    ASSERT_EQ(pDialog->GetHoverId(), 0);
    m_app.SetButton(0, true, false);
    intro.Update(t += 0.02, 0.02);
    // Released at once so that the Back press below is not mixed with a held mouse button.
    m_app.ReleaseButtons();
    EXPECT_EQ(intro.GetClickCount(), 1);
    EXPECT_EQ(intro.GetStepIndex(), 1);
    // Already 2 after a single change of step, so this is not a count of step changes.
    EXPECT_EQ(intro.GetCrossFadeCount(), 2);
    PressButton(intro, 1003, t += 0.02);
    EXPECT_EQ(intro.GetStepIndex(), 0);
}

TEST_F(ChapterIntro, ALiftedFingerCountsAsAClickOnceEvenWhenTheSystemAlsoPressedTheMouse) {
    Open();
    auto source = std::make_shared<TestSupport::CFakeKeyMouseSource>();
    // The test keeps its share of the source, so it can go on feeding events after the input has
    // taken it.
    m_app.GetInput()->CreateDevices(Engine::CInput::CREATE_MOUSE | Engine::CInput::CREATE_TOUCH, 1024, 768, source);
    CChapterIntro& intro = ShowIntro(0);
    double t = Run(intro, 0.0, 0.5);
    const auto touch = [&](Platform::ETouchAction action) {
        Platform::STouchReading reading;
        // Down and Up carry the same id, which makes them one finger's touch.
        reading.id = 1;
        reading.action = action;
        reading.x = 0.5f;
        reading.y = 0.5f;
        source->Touch(reading);
    };
    // A finger put down and lifted: the lifting counts.
    const auto poll = [&] {
        // Poll has to come first: it brings the source's events into the input, where the intro's
        // update then finds them.
        m_app.GetInput()->Poll();
        intro.Update(t += 0.02, 0.02);
    };
    touch(Platform::ETouchAction::Down);
    poll();
    EXPECT_EQ(intro.GetStepIndex(), 0);
    touch(Platform::ETouchAction::Up);
    poll();
    EXPECT_EQ(intro.GetClickCount(), 1);
    EXPECT_EQ(intro.GetStepIndex(), 1);
    // A poll without a new event must not count the same lift again.
    poll();
    EXPECT_EQ(intro.GetStepIndex(), 1);

    // The same touch turned into a mouse press as well counts once, at the press.
    PressButton(intro, 1003, t += 0.02);
    // Back on step 0, so that the next counted click shows as a change to step 1.
    ASSERT_EQ(intro.GetStepIndex(), 0);
    touch(Platform::ETouchAction::Down);
    source->SetButton(0, true);
    poll();
    EXPECT_EQ(intro.GetStepIndex(), 1);
    touch(Platform::ETouchAction::Up);
    source->SetButton(0, false);
    poll();
    EXPECT_EQ(intro.GetStepIndex(), 1);
    // One for the first lift and one for the mouse press; neither the Back button nor the second
    // lift adds to it.
    EXPECT_EQ(intro.GetClickCount(), 2);
}

TEST_F(ChapterIntro, SkipLogsByThePlayPositionAndClosingIntrosEndWithTheCredits) {
    struct SCase {
        int32_t nChapter;
        const char* pSkipLine;
        int32_t nCode;
    };
    // The logged number is not the index plus one: index 3 logs 2, and index 9, which is not in
    // order, logs -1 and ends with code 2. The value after the equals sign is 1 for a skip,
    // against 0 when the intro runs out by itself.
    for (const SCase& c : {SCase{3, "SURVEY: CHAPTER2_INTRO_SKIP = 1", 1}, SCase{9, "SURVEY: CHAPTER-1_INTRO_SKIP = 1", 2}}) {
        SCOPED_TRACE(c.nChapter);
        Content::SScreensData data;
        // Both cases share one temporary directory, so each gets its own folder, such as
        // "chapter4/" for index 3.
        data.folder = "chapter" + std::to_string(c.nChapter + 1) + "/";
        data.nIntroChapter = c.nChapter + 1;
        Content::WriteLoadingPlace(m_dir.Path(),
                                   data.folder + "place/chapter" + std::to_string(c.nChapter + 1) + "/loading.place");
        Open(data);
        CChapterIntro& intro = ShowIntro(c.nChapter);
        ASSERT_EQ(intro.GetStepCount(), 2);
        ASSERT_TRUE(intro.GetLoadingPlace());
        EXPECT_EQ(intro.IsNotInOrder(), c.nCode == 2);
        double t = Run(intro, 0.0, 0.5);
        PressButton(intro, 1004, t);
        EXPECT_TRUE(intro.IsEnding());
        EXPECT_TRUE(HasLine(c.pSkipLine));
        // PressButton updated at t without advancing it, so the run resumes one step later.
        // Skipped at 0.5 s, the intro finishes near 1.5 s, after the same one-second ending as an
        // intro that runs out.
        t = Run(intro, t + 0.02, 3.0);
        EXPECT_EQ(intro.GetResult(), c.nCode);
        EXPECT_NEAR(t, 1.5, 0.1);
    }
}

TEST_F(ChapterIntro, CaptionTimesAreLenientAndTheLastOfSeveralLinesGoesForGoodAfterItsEnd) {
    OpenWithIntroFile(
        "<intro><params scaleamount=\"1\"/><subscenes1><subscene placefile=\"intro1\" subscenename=\"intro1\" "
        "sample_name=\"\" music_off=\"0\" CrossFadeTime=\"1\" text1_id=\"INTRO_TEXT_1\" text1_start_time=\"1.5s\" "
        "text1_end_time=\"0.5\" text2_id=\"INTRO_TEXT_2\" text2_start_time=\"0.6\" text2_end_time=\"1.0\"/>"
        "</subscenes1></intro>");
    CChapterIntro& intro = ShowIntro(0);
    ASSERT_EQ(intro.GetStepCount(), 1);
    // A reference into the intro, so the checks below see the caption state change as the updates
    // run.
    const CIntroStep& step = intro.GetStep(0);
    ASSERT_EQ(step.m_Texts.size(), 2u);
    // "1.5s" is not a plain number and becomes 0 instead of 1.5 or an error, so the first caption
    // runs from 0 to 0.5.
    EXPECT_FLOAT_EQ(step.m_Texts[0].m_fStart, 0.0f);
    EXPECT_FLOAT_EQ(step.m_Texts[0].m_fEnd, 0.5f);
    double t = Run(intro, 0.0, 0.3);
    EXPECT_EQ(step.m_nText, 0);
    EXPECT_TRUE(step.m_Texts[0].m_bShown);
    t = Run(intro, t, 0.8);
    EXPECT_EQ(step.m_nText, 1);
    EXPECT_TRUE(step.m_Texts[1].m_bShown);
    t = Run(intro, t, 1.1);
    EXPECT_FALSE(step.m_Texts[1].m_bShown);
    Run(intro, t, 2.0);
    // The index stays on the last caption after its end at 1.0; only its shown flag tells that it
    // is gone.
    EXPECT_EQ(step.m_nText, 1);
    EXPECT_FALSE(step.m_Texts[1].m_bShown);
}

TEST_F(ChapterIntro, BrokenIntroFilesAreRefused) {
    OpenWithIntroFile("<intro><subscenes1/></intro>");
    EXPECT_EQ(ErrorOf([&] { ShowIntro(0); }), "CXMLElement : FindChildSafe(...) : FAILED : Can't find child 'params'");
    // Rewriting the file without opening the content again is enough, since each ShowIntro reads
    // it anew.
    Content::WriteContentFile(m_dir.Path(), "own-intro/xml/intro.xml",
                              "<intro><params scaleamount=\"1\"/><subscenes1><subscene placefile=\"intro1\" "
                              "subscenename=\"nowhere\" sample_name=\"\" music_off=\"0\" CrossFadeTime=\"1\"/>"
                              "</subscenes1></intro>");
    EXPECT_EQ(ErrorOf([&] { ShowIntro(0); }), "Scene 'nowhere' not found in Place file 'place/chapter1/intro1.place'");
    // The scene name is valid again here, so the missing sample_name is what gets reported.
    Content::WriteContentFile(m_dir.Path(), "own-intro/xml/intro.xml",
                              "<intro><params scaleamount=\"1\"/><subscenes1><subscene placefile=\"intro1\" "
                              "subscenename=\"intro1\" music_off=\"0\" CrossFadeTime=\"1\"/></subscenes1></intro>");
    EXPECT_EQ(ErrorOf([&] { ShowIntro(0); }), "CXMLAttrList : FAILED : Can't find attribute 'sample_name'");
}

}  // namespace
