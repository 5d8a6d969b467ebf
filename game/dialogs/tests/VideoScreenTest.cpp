/*
 * Checks the video screen in two ways: its static layout functions are called with plain sizes,
 * and a running screen is driven by hand through the fixture's application. A running test calls
 * Open first, shows a video with ShowVideo and then steps it with explicit times, so nothing
 * depends on the real clock. What comes out is read from the screen's result, fade, subtitles and
 * skip dialog, or from captured survey log lines. The tests share the config's intro-seen flag,
 * the skip cheat and the logger's survey switch, and the last two are switched off again after
 * use.
 */
#include "engine/app/GameConfigFile.h"
#include "engine/sound/SampleBank.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/dialogs/screens/VideoScreen.h"
#include "game/dialogs/tests/ScreenFixture.h"
#include "tests/support/LogCapture.h"

#include <algorithm>

namespace {

// Each case gives the video size, the screen size, the zoom flag and the expected rectangle.
// Fitting takes the smaller of the two scales: 64x36 on 1024x768 has 16 and 21.33, so 16 gives
// 1024x576 with (768 - 576) / 2 = 96 above. Zooming takes the larger, which fills the height and
// makes the picture about 1365.33 wide.
TEST(VideoScreenLayout, ThePictureIsLetterboxedOrCroppedAndEqualRatiosFillTheScreen) {
    struct SCase {
        int32_t vw, vh, sw, sh;
        bool bZoom;
        float x, y, w, h;
    };
    const SCase cases[] = {
        {64, 36, 1024, 768, false, 0.0f, 96.0f, 1024.0f, 576.0f},
        {64, 36, 1024, 768, true, (1024.0f - 768.0f * 16.0f / 9.0f) / 2.0f, 0.0f, 768.0f * 16.0f / 9.0f, 768.0f},
        {1024, 768, 1024, 768, false, 0.0f, 0.0f, 1024.0f, 768.0f},
        {1024, 768, 1024, 768, true, 0.0f, 0.0f, 1024.0f, 768.0f},
        // A picture narrower than the screen: bars at the sides when fitted.
        {640, 480, 1920, 1080, false, 240.0f, 0.0f, 1440.0f, 1080.0f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vw << "x" << c.vh << " zoom " << c.bZoom);
        const CVideoScreen::SPictureRect r = CVideoScreen::LayoutPicture(c.vw, c.vh, c.sw, c.sh, c.bZoom);
        // The tolerance is needed because the zoomed width and offset are thirds, which floats
        // cannot hold exactly.
        EXPECT_NEAR(r.x, c.x, 1e-3f);
        EXPECT_NEAR(r.y, c.y, 1e-3f);
        EXPECT_NEAR(r.w, c.w, 1e-3f);
        EXPECT_NEAR(r.h, c.h, 1e-3f);
    }
    // A cropped picture starts left of the screen, here at about -170.67, so callers must accept a
    // negative x.
    EXPECT_LT(CVideoScreen::LayoutPicture(64, 36, 1024, 768, true).x, 0.0f);
}

// The box width follows from the screen height, not its width: 1050 * 4 / 3 - 40 = 1360, which
// centred on 1680 leaves 160 at each side. At 768 high it is 984, leaving 20 on a 1024 wide
// screen.
TEST(VideoScreenLayout, SubtitleBoxesAreFourThirdsWideLessFortyAndPlacedByTheirAlignment) {
    const Engine::Geometry::CRect bottom = CVideoScreen::LayoutSubtitleBox("bottom", 30.0f, 1680, 1050);
    EXPECT_FLOAT_EQ(bottom.right - bottom.left, 1360.0f);
    EXPECT_FLOAT_EQ(bottom.left, 160.0f);
    EXPECT_FLOAT_EQ(bottom.top, 1050.0f - 30.0f - 20.0f);
    EXPECT_FLOAT_EQ(bottom.bottom, 1050.0f - 20.0f);
    const Engine::Geometry::CRect centre = CVideoScreen::LayoutSubtitleBox("center", 30.0f, 1024, 768);
    EXPECT_FLOAT_EQ(centre.left, 20.0f);
    EXPECT_FLOAT_EQ(centre.top, 384.0f - 15.0f - 20.0f);
    // An alignment other than the two above falls to the origin: no centring and no margin, though
    // the width is still 1360.
    const Engine::Geometry::CRect other = CVideoScreen::LayoutSubtitleBox("top", 30.0f, 1680, 1050);
    EXPECT_FLOAT_EQ(other.left, 0.0f);
    EXPECT_FLOAT_EQ(other.top, 0.0f);
    EXPECT_FLOAT_EQ(other.right, 1360.0f);
    EXPECT_FLOAT_EQ(other.bottom, 30.0f);
}

class VideoScreen : public CScreenFixture {
protected:
    // The application's own way: the first flag plays the outro (its skip button at once), the second "intro2".
    CVideoScreen& ShowVideo(bool bOutro, bool bIntro2, int32_t nVideo) {
        // The screen is fetched anew after each show. Tests use only the reference from their
        // latest ShowVideo, since another show makes a different screen current.
        m_app.ShowVideoScreen(bOutro, bIntro2, nVideo);
        return *m_app.Current<CVideoScreen>();
    }
    // Gives access to the config the application holds, so that a test can check or reset the
    // intro-seen flag between two shows.
    CGameConfigFile& Config() { return *dynamic_cast<CGameConfigFile*>(m_app.GetConfigFile()); }
    // Fixed steps of 20 ms, each the last of its frame, from the time to the limit or until the outcome.
    double Play(CVideoScreen& video, double t, double fLimit) {
        // The result is tested before each step, so a finished video gets no further step. The
        // returned time is the first one not played, one step after the last update.
        for (; t < fLimit && video.GetResult() == 0; t += 0.02)
            video.StepUpdate(t, 0.02);
        return t;
    }
    static size_t CountLines(const TestSupport::CLogCapture& log, const std::string& part) {
        const std::vector<std::string> lines = log.Lines();
        return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(part) != std::string::npos;
        }));
    }
    // The text may stand anywhere in the line, not just at its start, so whatever the logger puts
    // before it does not matter.
    bool HasLine(const TestSupport::CLogCapture& log, const std::string& prefix) {
        const std::vector<std::string> lines = log.Lines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(prefix) != std::string::npos; });
    }
};

TEST_F(VideoScreen, TheSkipButtonWaitsForTheIntroUnlessItWasSeenAndShowsAtOnceForTheOutro) {
    Open();
    CVideoScreen& intro = ShowVideo(false, false, 0);
    EXPECT_STREQ(intro.GetVideoName(), "intro");
    EXPECT_DOUBLE_EQ(intro.GetSkipWait(), 3.0);
    // The flag is set by showing the intro, before any step, and that is what removes the wait
    // from the next show below.
    EXPECT_TRUE(Config().m_bIntroSeen);
    EXPECT_EQ(intro.GetSkipDialog()->m_nStyle & Engine::Controls::STYLE_VISIBLE, 0u);
    intro.StepUpdate(0.0, 0.02);
    EXPECT_FALSE(intro.IsSkipShown());

    // Seen before: at once, unless the screen keeps its wait ("intro2").
    CVideoScreen& again = ShowVideo(false, false, 0);
    EXPECT_DOUBLE_EQ(again.GetSkipWait(), 0.0);
    again.StepUpdate(0.0, 0.02);
    EXPECT_TRUE(again.IsSkipShown());
    EXPECT_NE(again.GetSkipDialog()->m_nStyle & Engine::Controls::STYLE_VISIBLE, 0u);
    CVideoScreen& second = ShowVideo(false, true, 1);
    EXPECT_STREQ(second.GetVideoName(), "intro2");
    EXPECT_DOUBLE_EQ(second.GetSkipWait(), 3.0);

    // Clearing the flag proves that the outro's zero wait is its own and not a result of the intro
    // having been seen.
    Config().m_bIntroSeen = false;
    CVideoScreen& outro = ShowVideo(true, false, 0);
    EXPECT_STREQ(outro.GetVideoName(), "outro");
    EXPECT_DOUBLE_EQ(outro.GetSkipWait(), 0.0);
}

TEST_F(VideoScreen, PlaysToItsOutcomeWithTheFadesOnTheVideosClock) {
    TestSupport::CLogCapture log;
    Engine::CLogger::GetInstance().SetSurveyLogging(true);
    Open();
    // Each kind of video ends with its own result: 1 for the intro, 2 for "intro2" and 3 for the
    // outro.
    for (const auto& [bOutro, bIntro2, nOutcome] : {std::tuple{false, false, 1}, {false, true, 2}, {true, false, 3}}) {
        SCOPED_TRACE(nOutcome);
        CVideoScreen& video = ShowVideo(bOutro, bIntro2, bIntro2 ? 1 : 0);
        video.StepUpdate(0.0, 0.02);
        EXPECT_FALSE(video.IsEnding());
        Play(video, 0.02, 0.5);
        // Half a second in, the fade is about half done. The tolerance is a little more than one
        // 0.02 step, because rounding in the summed time may add or drop a step.
        EXPECT_NEAR(video.GetFade(), 0.5f, 0.03f);
        // The limit of 5 only keeps a video that never finishes from looping for ever; the result
        // is expected to stop the play near 2.0.
        const double fEnd = Play(video, 0.5, 5.0);
        EXPECT_EQ(video.GetResult(), nOutcome);
        EXPECT_NEAR(fEnd, 2.0, 0.1);
        EXPECT_EQ(CursorMode(), 1);
    }
    EXPECT_TRUE(HasLine(log, "SURVEY: VIDEO_FINISHED = "));
    EXPECT_FALSE(HasLine(log, "SURVEY: VIDEO_SKIPPED"));
    Engine::CLogger::GetInstance().SetSurveyLogging(false);
}

TEST_F(VideoScreen, ASkipInTheLastSecondStillCountsAndTheCheatOnlySkipsBeforeTheEnding) {
    TestSupport::CLogCapture log;
    Engine::CLogger::GetInstance().SetSurveyLogging(true);
    Open();
    CVideoScreen& video = ShowVideo(true, false, 0);
    // At 1.2 the video, which runs about 2 seconds, is already in its ending, yet an answer from
    // the skip button must still be taken.
    Play(video, 0.0, 1.2);
    ASSERT_TRUE(video.IsEnding());
    video.GetSkipDialog()->Answer(1001);
    video.StepUpdate(1.2, 0.02);
    EXPECT_TRUE(HasLine(log, "SURVEY: VIDEO_SKIPPED = 1.2"));
    // The step consumes the answer by setting the dialog's result back to 0, and blocks the
    // dialog's input, so one press is handled once.
    EXPECT_EQ(video.GetSkipDialog()->GetResult(), 0);
    EXPECT_NE(video.GetSkipDialog()->m_nStyle & Engine::Controls::STYLE_INPUT_BLOCKED, 0u);
    auto* pBank = dynamic_cast<Engine::Sound::CSampleBankFile*>(video.GetMusicChannel().Get());
    ASSERT_NE(pBank, nullptr);
    EXPECT_FALSE(pBank->GetCurrentMusic());

    // The cheat: a skip while playing, nothing once the video ends.
    CVideoScreen& cheated = ShowVideo(true, false, 0);
    m_app.SetVideoSkipCheat(true);
    cheated.StepUpdate(0.0, 0.02);
    EXPECT_TRUE(cheated.IsEnding());
    // The log capture spans both videos: one line comes from the button above and one from the
    // cheat. The count staying at 2 after the next step shows that a cheat left on does not skip
    // again.
    EXPECT_EQ(CountLines(log, "VIDEO_SKIPPED"), 2u);
    cheated.StepUpdate(0.02, 0.02);
    EXPECT_EQ(CountLines(log, "VIDEO_SKIPPED"), 2u);
    m_app.SetVideoSkipCheat(false);
    Engine::CLogger::GetInstance().SetSurveyLogging(false);
}

TEST_F(VideoScreen, SubtitlesFadeInFromTheirStartAndOutHalfASecondBeforeTheirEnd) {
    Open();
    CVideoScreen& video = ShowVideo(false, false, 0);
    ASSERT_TRUE(video.GetSubtitles());
    ASSERT_EQ(video.GetSubtitles()->GetCount(), 1);
    const CVideoSubtitle& subtitle = video.GetSubtitles()->GetSubtitle(0);
    EXPECT_EQ(subtitle.GetTextFlags(), 0x61);
    // 984 is 768 * 4 / 3 - 40, the subtitle box width for a screen 768 high.
    EXPECT_FLOAT_EQ(subtitle.GetRect().right - subtitle.GetRect().left, 984.0f);
    // Start 0.2 s, end 1.6 s of video time.
    const auto alphaAt = [&](double fUntil) {
        Play(video, video.HasStarted() ? video.GetVideoTime() + 0.02 : 0.0, fUntil);
        return subtitle.GetAlpha();
    };
    EXPECT_FLOAT_EQ(alphaAt(0.15), 0.0f);
    const float fHalfIn = alphaAt(0.45);
    EXPECT_GT(fHalfIn, 0.2f);
    EXPECT_LT(fHalfIn, 0.8f);
    EXPECT_FLOAT_EQ(alphaAt(0.9), 1.0f);
    EXPECT_FLOAT_EQ(alphaAt(1.05), 1.0f);
    // The fade out runs from 1.1 to 1.6, so 1.4 lies inside it. The wide bounds leave room for the
    // step size.
    const float fHalfOut = alphaAt(1.4);
    EXPECT_GT(fHalfOut, 0.2f);
    EXPECT_LT(fHalfOut, 0.8f);
    EXPECT_FLOAT_EQ(alphaAt(1.8), 0.0f);
}

TEST_F(VideoScreen, TheOutrosSubtitlesAreReadButNeverKeptAndBrokenOnesAreRefused) {
    Content::SScreensData data;
    // The outro's entry gives the target, start and time for the zoom and fade it switches on. The
    // intro's entry switches fade_in on without fade_in_to, so showing that video must throw.
    data.subtitles = {{"outro", "<text text_id=\"SUBTITLE_1\" start_time=\"0\" end_time=\"1\" font=\"main_intro\" "
                                "align=\"center\" zoom_in=\"1\" zoom_in_to=\"1\" zoom_in_from=\"2\" zoom_in_time=\"0.5\" "
                                "zoom_out=\"0\" fade_in=\"1\" fade_in_to=\"1\" fade_in_from=\"0\" fade_in_time=\"1\" "
                                "fade_out=\"0\"/>"},
                      {"intro", "<text text_id=\"SUBTITLE_1\" start_time=\"0\" end_time=\"1\" font=\"subtitles\" "
                                "align=\"bottom\" zoom_in=\"0\" zoom_out=\"0\" fade_in=\"1\" fade_out=\"0\"/>"}};
    Open(data);
    EXPECT_FALSE(ShowVideo(true, false, 0).GetSubtitles());
    EXPECT_EQ(ErrorOf([&] { ShowVideo(false, false, 0); }), "CXMLAttrList : FAILED : Can't find attribute 'fade_in_to'");
}

}  // namespace

namespace {

TEST_F(VideoScreen, TheSkipDialogSpansThePictureWithItsButtonAtTheTopRight)
{
    struct SCase {
        bool bZoom;
        Engine::Geometry::CIntRect dialog;
        int32_t nButtonLeft;
    };
    // Button positions are relative to the dialog: a width of 1004 less 120 for the button and 5
    // for the margin gives 879, and 1024 gives 899.
    for (const SCase& c : {SCase{false, {10, 96, 1014, 672}, 1004 - 120 - 5}, SCase{true, {0, 0, 1024, 768}, 1024 - 125}}) {
        SCOPED_TRACE(c.bZoom);
        // The zoom comes from the game settings the screen reads at its load.
        Content::SScreensData data;
        data.folder = c.bZoom ? "zoomed/" : "fitted/";
        data.settings = {{"enable_video_zoom", c.bZoom ? "1" : "0"}};
        Open(data);
        CVideoScreen& video = ShowVideo(false, false, 0);
        CPuzzleDlg& dialog = *video.GetSkipDialog();
        const Engine::CRefPtr<Engine::Controls::CBaseControl> pButton = dialog.FindChild(1001);
        ASSERT_TRUE(pButton);
        // The fractions show the rounding to whole pixels: 10.2 becomes 10 and 95.6 becomes 96.
        // With zoom the same rectangle is passed, but the dialog covers the whole 1024x768 screen.
        video.PlaceSkipDialog(dialog, {10.2f, 95.6f, 1004.0f, 576.4f});
        EXPECT_EQ(dialog.m_rcWindow.left, c.dialog.left);
        EXPECT_EQ(dialog.m_rcWindow.top, c.dialog.top);
        EXPECT_EQ(dialog.m_rcWindow.right, c.dialog.right);
        EXPECT_EQ(dialog.m_rcWindow.bottom, c.dialog.bottom);
        EXPECT_EQ(pButton->m_rcWindow.left, c.nButtonLeft);
        EXPECT_EQ(pButton->m_rcWindow.top, 0);
        EXPECT_EQ(pButton->m_rcWindow.right - pButton->m_rcWindow.left, 120);
        EXPECT_EQ(pButton->m_rcWindow.bottom, 40);
    }
}

}  // namespace
