// The screens around the chapters drawn on the sample's own files through the software Direct3D 9 device, each
// frame read back as the player would see it: the splash, the credits, the first chapter's intro, the intro video
// with its logo and skip button, and the screensaver's first background.

#include "engine/app/GameConfigFile.h"
#include "engine/app/GameScreens.h"
#include "engine/controls/DesktopManager.h"
#include "engine/graphics/d3d9/GraphicsD3D9.h"
#include "game/content/GameContent.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/dialogs/screens/ChapterIntro.h"
#include "game/dialogs/screens/CreditsScreen.h"
#include "game/dialogs/screens/ScreensaverScene.h"
#include "game/dialogs/screens/SplashScreen.h"
#include "game/dialogs/screens/VideoScreen.h"
#include "sdk/place/PlaceFileManager.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/SoftwareDeviceApp.h"
#include "tests/support/TempDir.h"
#include "tools/samplegame/SampleGame.h"
#include "tools/samplegame/tests/SampleContentCache.h"
#include "tools/samplegame/tests/SampleSeenApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 768;

// The sample's start-up, chapter and screen files, written once for the program.
const TestSupport::CTempDir& SampleScreensFolder()
{
    static const TestSupport::CTempDir* pDir = [] {
        auto* p = new TestSupport::CTempDir;
        SampleTests::WriteCached("screens", p->Path(), [](const std::string& f) {
            SampleGame::WriteStartup(f + "/data", f);
            SampleGame::WriteChapter(f + "/data");
            SampleGame::WriteScreens(f + "/data");
        });
        return p;
    }();
    return *pDir;
}

struct SRgb {
    int r = 0, g = 0, b = 0;
    int Min() const { return std::min({r, g, b}); }
};

// True when each channel lies within the tolerance of the colour's.
bool Near(const SRgb& pixel, const SRgb& colour, int nTolerance)
{
    return std::abs(pixel.r - colour.r) <= nTolerance && std::abs(pixel.g - colour.g) <= nTolerance &&
           std::abs(pixel.b - colour.b) <= nTolerance;
}

::testing::Message& operator<<(::testing::Message& out, const SRgb& c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// A presented frame's pixels.
struct SFrame {
    uint32_t nWidth = 0;
    uint32_t nHeight = 0;
    std::vector<uint32_t> argb;

    SRgb At(int32_t x, int32_t y) const
    {
        const uint32_t p = argb[static_cast<size_t>(y) * nWidth + static_cast<size_t>(x)];
        return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
    }
    // The mean of the three channels over the whole frame.
    double Brightness() const
    {
        double fSum = 0.0;
        for (uint32_t p : argb)
            fSum += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
        return argb.empty() ? 0.0 : fSum / (3.0 * static_cast<double>(argb.size()));
    }
    // The pixels of the rows [y0, y1) whose every channel is at least the level: the white of a text.
    int32_t CountWhite(int32_t y0, int32_t y1, int nLevel = 180) const
    {
        int32_t n = 0;
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = 0; x < static_cast<int32_t>(nWidth); ++x)
                n += At(x, y).Min() >= nLevel ? 1 : 0;
        return n;
    }
    // The first row from the top holding white, -1 when none does.
    int32_t TopWhiteRow(int32_t y0, int32_t y1) const
    {
        for (int32_t y = y0; y < y1; ++y)
            if (CountWhite(y, y + 1) > 0)
                return y;
        return -1;
    }
};

// The game application of the tests over the software Direct3D 9 device in place of the null driver, every frame
// written into pixels.
class CSampleScreensApp : public SampleTests::CSampleSeenApp {
public:
    CSampleScreensApp() { Rasterise(true); }
};

class SampleScreens : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_app.OpenContent(SampleScreensFolder().File("data"));
        static_cast<CGameContent*>(m_app.GetContent())->LoadCommonFiles();
    }
    void TearDown() override { m_app.SetCurrentState(Engine::CRefPtr<Engine::CGameState>()); }

    // The application's frame, as the main loop draws it, then its pixels.
    SFrame Draw()
    {
        m_app.DrawFrame();
        return Presented();
    }
    // A frame of the drawing alone: cleared to black first, as the screensaver application does.
    SFrame DrawWith(const std::function<void()>& draw)
    {
        Engine::Graphics::CGraphics_D3D9& driver = m_app.Driver();
        driver.BeginFrame();
        driver.SetOrtho2D(kWidth, kHeight, -1.0f, 1.0f);
        driver.ClearScreen(0xFF000000u);
        draw();
        driver.EndFrame();
        driver.Present();
        return Presented();
    }
    SFrame Presented()
    {
        SFrame frame;
        frame.argb = m_app.Driver().GetDevice()->GetPresentedFrame(frame.nWidth, frame.nHeight);
        if (frame.nWidth != static_cast<uint32_t>(kWidth) || frame.nHeight != static_cast<uint32_t>(kHeight))
            throw std::runtime_error("no frame of the screen's size was presented");
        return frame;
    }
    // A player's click on the control through the desktop: the left button goes down over its centre in one frame
    // and comes up in the next, each frame routed by the desktop before the state's update.
    template <class TState>
    void Click(TState& state, const Engine::Controls::CBaseControl& control, double& t)
    {
        const Engine::Geometry::CIntRect r = control.GetScreenOffset();
        auto& desktop = dynamic_cast<Engine::Controls::CDesktopManager&>(*m_app.GetDesktop());
        m_app.SetMouse((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        // The pointer comes over it, the button goes down, then up.
        for (const auto& [bNow, bBefore] : {std::pair{false, false}, {true, false}, {false, true}}) {
            m_app.SetButton(0, bNow, bBefore);
            desktop.RouteInput(desktop.GetInputTransform());
            desktop.Tick(t, 0.02);
            state.Update(t, 0.02);
            t += 0.02;
        }
        m_app.ReleaseButtons();
    }
    template <class T>
    T& Show(const Engine::CRefPtr<Engine::CGameState>& pState)
    {
        m_app.SetCurrentState(pState);
        return dynamic_cast<T&>(*pState);
    }

    CSampleScreensApp m_app;
};

TEST_F(SampleScreens, TheSplashFadesItsPictureInFromBlackAndHoldsIt)
{
    Engine::CRefPtr<Engine::CGameState> pState = Engine::GetGameScreenMakers().pSplashScreen(&m_app);
    // The local picture lies beside the program: the screen loads in the sample's folder.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(SampleScreensFolder().Path());
    Show<CSplashScreen>(pState);
    std::filesystem::current_path(previous);
    CSplashScreen& splash = dynamic_cast<CSplashScreen&>(*pState);
    ASSERT_EQ(splash.GetPictureCount(), 3) << "the local picture and the two frames of \"splash\"";
    splash.Update(0.0, 0.02);
    EXPECT_LT(Draw().Brightness(), 2.0) << "the fade-in starts from black";

    double t = 0.0;
    for (; t < 1.5; t += 0.02)
        splash.Update(t, 0.02);
    const SFrame held = Draw();
    // The picture's dusk at the top, its moon, and the sea below.
    EXPECT_TRUE(Near(held.At(10, 10), {18, 24, 58}, 12)) << ::testing::Message() << held.At(10, 10);
    EXPECT_GE(held.At(780, 170).Min(), 170) << ::testing::Message() << held.At(780, 170);
    EXPECT_GT(held.Brightness(), 25.0);
}

TEST_F(SampleScreens, TheCreditsFadeInTheirFirstLineAtTheMiddleAndScrollItUp)
{
    m_app.ShowCredits(false);
    auto& credits = *m_app.Current<CCreditsScreen>();
    double t = 0.0;
    const auto run = [&](double fUntil) {
        for (; t < fUntil; t += 0.02)
            credits.Update(t, 0.02);
    };
    run(0.5);
    const SFrame fading = Draw();
    // Faded in at the end of the first second, before the column moves: nothing above the first line, which stands
    // on the middle of the screen (its glyphs some 35 pixels high).
    run(0.98);
    const SFrame first = Draw();
    EXPECT_EQ(first.CountWhite(0, 350), 0);
    const int32_t nFirst = first.TopWhiteRow(0, kHeight);
    EXPECT_GT(nFirst, 350);
    EXPECT_LT(nFirst, 384);
    EXPECT_LT(fading.CountWhite(0, kHeight, 200), first.CountWhite(0, kHeight, 200)) << "the text fades in";

    // Then it scrolls up at 75 pixels a second.
    run(1.5);
    const int32_t nTop = Draw().TopWhiteRow(0, kHeight);
    run(3.5);
    const int32_t nLater = Draw().TopWhiteRow(0, kHeight);
    EXPECT_NEAR(nTop - nLater, 150, 4);
}

TEST_F(SampleScreens, TheFirstChaptersIntroShowsItsStepThroughTheCameraWithItsCaptionAndButtons)
{
    CChapterIntro& intro = Show<CChapterIntro>(Engine::GetGameScreenMakers().pChapterIntro(&m_app, 0));
    ASSERT_EQ(intro.GetStepCount(), 2);
    for (double t = 10.0; t < 12.6; t += 0.02)
        intro.Update(t, 0.02);
    ASSERT_EQ(intro.GetStepIndex(), 0);
    const SFrame frame = Draw();

    // The first step's picture: its dusk sky, and the low sun of the first phase.
    EXPECT_GT(frame.Brightness(), 20.0) << "the camera shows its layer";
    EXPECT_TRUE(Near(frame.At(600, 100), {17, 30, 63}, 12)) << ::testing::Message() << frame.At(600, 100);
    EXPECT_GE(frame.At(330, 200).Min(), 170) << ::testing::Message() << frame.At(330, 200);

    // The caption stands whole above the bottom edge of a screen as tall as the design (no letterbox bar).
    EXPECT_GT(frame.CountWhite(680, 752), 20);
    EXPECT_EQ(frame.CountWhite(756, kHeight), 0);

    // Back at the top left and Skip moved to the top right, with the pictures of their plates.
    const SRgb kPlate{48, 72, 112};
    EXPECT_TRUE(Near(frame.At(26, 12), kPlate, 12)) << ::testing::Message() << frame.At(26, 12);
    EXPECT_TRUE(Near(frame.At(870, 12), kPlate, 12)) << ::testing::Message() << frame.At(870, 12);
}

// The closing intro (chapter value 9) draws its own steps and, skipped, ends in the credits' code.
TEST_F(SampleScreens, TheClosingIntroShowsItsDawnAndEndsForTheCredits)
{
    CChapterIntro& intro = Show<CChapterIntro>(Engine::GetGameScreenMakers().pChapterIntro(&m_app, 9));
    ASSERT_EQ(intro.GetStepCount(), 2);
    double t = 10.0;
    for (; t < 12.6; t += 0.02)
        intro.Update(t, 0.02);
    const SFrame frame = Draw();
    // Its first step's dusk-pink sky.
    EXPECT_TRUE(Near(frame.At(600, 100), {114, 90, 111}, 12)) << ::testing::Message() << frame.At(600, 100);
    // The player clicks Skip.
    const Engine::CRefPtr<Engine::Controls::CBaseControl> pSkip = intro.GetDialog()->FindChild(1004);
    ASSERT_TRUE(pSkip);
    Click(intro, *pSkip, t);
    for (; t < 16.0 && intro.GetResult() == 0; t += 0.02)
        intro.Update(t, 0.02);
    EXPECT_EQ(intro.GetResult(), 2);
}

TEST_F(SampleScreens, TheIntroVideoShowsItsPictureTheLogoAtItsLaidOutSizeTheSubtitleAndTheSkipButton)
{
    // Seen before: the skip button shows at once. The first showing marks the intro as seen in the configuration.
    const CGameConfigFile& config = dynamic_cast<CGameConfigFile&>(*m_app.GetConfigFile());
    ASSERT_FALSE(config.m_bIntroSeen);
    m_app.ShowVideoScreen(false, false, 0);
    for (double t = 0.0; t < 0.2; t += 0.02)
        m_app.Current<CVideoScreen>()->Update(t, 0.02);
    ASSERT_TRUE(config.m_bIntroSeen);
    m_app.ShowVideoScreen(false, false, 0);
    CVideoScreen& video = *m_app.Current<CVideoScreen>();
    double t = 0.0;
    for (; t < 1.3; t += 0.02) {
        video.StepUpdate(t, 0.02);
        video.Update(t, 0.02);
    }
    ASSERT_EQ(video.GetResult(), 0);
    const SFrame frame = Draw();

    // The 16:9 picture fits the width between black bars.
    EXPECT_LT(frame.At(512, 40).Min() + frame.At(512, 40).r, 4);
    EXPECT_GT(frame.At(512, 400).r + frame.At(512, 400).g + frame.At(512, 400).b, 30);

    // The logo's 256 x 96 at (40, 40) of its 1024 x 768 layout, fitted to the 1024 x 576 picture at (0, 96): a gold
    // from left to right over (40, 126) - (296, 198).
    const auto gold = [](float f) {
        return SRgb{static_cast<int>(150 + f * 86), static_cast<int>(96 + f * 100), static_cast<int>(30 + f * 62)};
    };
    for (int32_t x : {50, 160, 280}) {
        const SRgb pixel = frame.At(x, 160);
        EXPECT_TRUE(Near(pixel, gold((static_cast<float>(x) - 40.0f) / 256.0f), 16))
            << ::testing::Message() << x << ": " << pixel;
    }
    // Stretched by how far its objects reach, the logo would have covered most of the picture.
    for (const auto& [x, y] : {std::pair{600, 400}, {900, 600}, {400, 500}}) {
        const SRgb pixel = frame.At(x, y);
        EXPECT_FALSE(Near(pixel, gold((static_cast<float>(x) - 138.0f) / 885.0f), 24))
            << ::testing::Message() << x << ", " << y << ": " << pixel;
    }

    // The subtitle in the bottom bar.
    EXPECT_GT(frame.CountWhite(672, kHeight), 20);
    // The skip button at the picture's top right corner, with its plate.
    EXPECT_TRUE(Near(frame.At(884, 101), {48, 72, 112}, 12)) << ::testing::Message() << frame.At(884, 101);
}

TEST_F(SampleScreens, TheScreensaverFadesInItsFirstBackgroundOverTheScreen)
{
    auto* pConfig = dynamic_cast<CGameConfigFile*>(m_app.GetConfigFile());
    ASSERT_NE(pConfig, nullptr);
    // A new player's configuration names the first background.
    ASSERT_EQ(pConfig->m_nBackgroundIndex, 0);
    CScreensaverScene scene(&m_app);
    scene.SetContext(m_app.GetContent(), pConfig, &m_app.GetLocaleManager(), false);
    scene.LoadScenes();
    double t = 0.0;
    const auto step = [&] {
        scene.Update(t, 0.02);
        scene.Step(t, 0.02);
        t += 0.02;
    };
    step();
    step();
    const double fStart = DrawWith([&] { scene.Draw(); }).Brightness();
    while (scene.IsFading() && t < 2.0)
        step();
    ASSERT_FALSE(scene.IsFading());
    const SFrame shown = DrawWith([&] { scene.Draw(); });
    EXPECT_LT(fStart, shown.Brightness() / 4.0) << "the background fades in from black";
    // The night sky at the top, the lighthouse's pale tower and its lamp.
    EXPECT_TRUE(Near(shown.At(20, 10), {12, 16, 44}, 12)) << ::testing::Message() << shown.At(20, 10);
    EXPECT_TRUE(Near(shown.At(750, 450), {220, 214, 200}, 12)) << ::testing::Message() << shown.At(750, 450);
    EXPECT_GE(shown.At(750, 290).Min(), 140) << ::testing::Message() << shown.At(750, 290);
}

}  // namespace

// The loading screen between screens: the sample's backdrop fitted to the screen, the bar filled as far as loading
// has come, and the chapter's title in the middle of the screen.
TEST_F(SampleScreens, TheLoadingScreenShowsItsBackdropTheBarAndTheTitleInTheMiddle)
{
    auto* pContent = static_cast<CGameContent*>(m_app.GetContent());
    pContent->CreateFont("loading_chapter", m_app.GetLocaleManager().FindFont("loading_chapter"));
    m_app.SetLoadingText("The Drowned Quay");
    const SFrame frame = DrawWith([&] { m_app.DrawLoadingScreen(0.5f, false); });
    // The backdrop's dusk sky at the top corner, not the black the screen was cleared to.
    EXPECT_GT(frame.At(10, 10).Min() + frame.At(10, 10).r + frame.At(10, 10).b, 40)
        << ::testing::Message() << frame.At(10, 10);
    EXPECT_GT(frame.Brightness(), 20.0);
    // The bar's gold in its first half, the trough's slate beyond the progress.
    const SRgb bar = frame.At(300, 692);
    EXPECT_GT(bar.r, bar.b + 60) << ::testing::Message() << bar;
    // The title across the middle rows, centred, and nothing written in the top rows.
    int32_t nLeft = 0;
    int32_t nRight = 0;
    for (int32_t y = 364; y < 404; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            if (frame.At(x, y).Min() >= 180)
                ++(x < kWidth / 2 ? nLeft : nRight);
    EXPECT_GT(nLeft, 20);
    EXPECT_GT(nRight, 20);
    EXPECT_LT(std::abs(nLeft - nRight), (nLeft + nRight) / 3) << nLeft << " " << nRight;
    EXPECT_EQ(frame.CountWhite(0, 60), 0);

    // The first chapter's own loading place while it lives: its quay picture (a lamp on its post) under the same bar
    // and title, not the place of the start-up.
    Engine::CRefPtr<PlaceSDK::CPlaceFile> pChapter =
        PlaceSDK::FindPlaceFile(*pContent->GetPlaceFiles(), "place/chapter1/loading.place");
    m_app.SetLoadingPlace(pChapter.Get());
    const SFrame chapter = DrawWith([&] { m_app.DrawLoadingScreen(0.5f, false); });
    EXPECT_GE(chapter.At(124, 466).r, 200) << ::testing::Message() << chapter.At(124, 466);
    EXPECT_LT(frame.At(124, 466).r, 120) << ::testing::Message() << frame.At(124, 466);
    const SRgb chapterBar = chapter.At(300, 692);
    EXPECT_GT(chapterBar.r, chapterBar.b + 60) << ::testing::Message() << chapterBar;
    EXPECT_GT(chapter.CountWhite(364, 404), 20);
    m_app.SetLoadingPlace(nullptr);
}
