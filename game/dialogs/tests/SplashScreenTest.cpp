#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "game/dialogs/screens/SplashScreen.h"
#include "game/dialogs/tests/ScreenFixture.h"

#include <filesystem>

namespace {

class SplashScreen : public CScreenFixture {
protected:
    // The screen loads in a working folder that holds the local picture, as "splash.png", as a copy of the file
    // (none for a missing one).
    CSplashScreen& ShowSplash(const std::string& localPicture = "missing.png") {
        TestSupport::CTempDir work;
        if (std::filesystem::exists(m_dir.File(localPicture)))
            std::filesystem::copy_file(m_dir.File(localPicture), work.File("splash.png"));
        Engine::CRefPtr<Engine::CGameState> pState = Engine::GetGameScreenMakers().pSplashScreen(&m_app);
        const std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(work.Path());
        try {
            Show<CSplashScreen>(pState);
        } catch (...) {
            std::filesystem::current_path(previous);
            throw;
        }
        std::filesystem::current_path(previous);
        return dynamic_cast<CSplashScreen&>(*pState);
    }
    // Updates every 20 ms from the time until the screen is done or the time limit passes; the time it ended.
    double RunUntilDone(CSplashScreen& splash, double fFrom, double fLimit) {
        double t = fFrom;
        for (; t < fLimit && splash.GetResult() == 0; t += 0.02)
            splash.Update(t, 0.02);
        return t;
    }
};

TEST_F(SplashScreen, ShowsEachFrameForThreeSecondsWithThePointerHiddenUntilDone) {
    Open();
    CSplashScreen& splash = ShowSplash();
    EXPECT_EQ(CursorMode(), 15);
    ASSERT_EQ(splash.GetPictureCount(), 3);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(splash.GetPicture(i).nFrame, i);
    // Each phase lasts a second and ends at the first update past it.
    for (double t = 0.0; t < 4.6; t += 0.02)
        splash.Update(t, 0.02);
    EXPECT_EQ(splash.GetPictureIndex(), 1);
    EXPECT_EQ(splash.GetPhase(), CSplashScreen::PHASE_HOLD);
    EXPECT_FLOAT_EQ(splash.GetFade(), 1.0f);
    const double fEnd = RunUntilDone(splash, 4.6, 20.0);
    EXPECT_EQ(splash.GetResult(), 1);
    EXPECT_NEAR(fEnd, 9.2, 0.2);
    EXPECT_EQ(CursorMode(), 1);
}

TEST_F(SplashScreen, APressInTheFadeInFadesOutFromTheValueReachedAndAPressInTheFadeOutWaitsForItsEnd) {
    Open();
    CSplashScreen& splash = ShowSplash();
    for (double t = 0.0; t < 0.35; t += 0.1)
        splash.Update(t, 0.1);
    const float fReached = splash.GetFade();
    EXPECT_GT(fReached, 0.0f);
    EXPECT_LT(fReached, 1.0f);
    m_app.SetButton(0, true, false);
    splash.Update(0.4, 0.1);
    m_app.ReleaseButtons();
    EXPECT_EQ(splash.GetPhase(), CSplashScreen::PHASE_FADE_OUT);
    EXPECT_FLOAT_EQ(splash.GetFade(), fReached);
    splash.Update(0.9, 0.5);
    EXPECT_LT(splash.GetFade(), fReached);
    // A press in the fade-out changes nothing until the second has run out.
    m_app.SetButton(1, true, false);
    splash.Update(1.0, 0.1);
    m_app.ReleaseButtons();
    EXPECT_EQ(splash.GetPictureIndex(), 0);
    EXPECT_EQ(splash.GetPhase(), CSplashScreen::PHASE_FADE_OUT);
    splash.Update(1.45, 0.45);
    EXPECT_EQ(splash.GetPictureIndex(), 0);
    splash.Update(1.5, 0.05);
    EXPECT_EQ(splash.GetPictureIndex(), 1);
    EXPECT_EQ(splash.GetPhase(), CSplashScreen::PHASE_FADE_IN);
    EXPECT_FALSE(splash.IsClicked());
}

TEST_F(SplashScreen, AButtonHeldDownSkipsEveryPictureAtItsSecondUpdate) {
    Open();
    CSplashScreen& splash = ShowSplash();
    // Down from the start and never let go: each picture turns to its fade-out at once and takes a second.
    m_app.SetButton(0, true, true);
    splash.Update(0.0, 0.02);
    splash.Update(0.02, 0.02);
    EXPECT_EQ(splash.GetPhase(), CSplashScreen::PHASE_FADE_OUT);
    const double fEnd = RunUntilDone(splash, 0.04, 20.0);
    m_app.ReleaseButtons();
    EXPECT_EQ(splash.GetResult(), 1);
    EXPECT_NEAR(fEnd, 3.1, 0.2);
}

TEST_F(SplashScreen, ALocalPictureIsShownFirstAndABrokenOneIsRefused) {
    Open();
    Content::WriteContentFile(m_dir.Path(), "splash.png", Content::PngBytes(Content::SImage(40, 30, 0xFF0000FFu)));
    CSplashScreen& splash = ShowSplash("splash.png");
    ASSERT_EQ(splash.GetPictureCount(), 4);
    Engine::Graphics::SprFile::CAnimSprite* pLocal =
        splash.GetPicturesSprFile()->FindAnimSpriteOrNull("external_splash0");
    ASSERT_NE(pLocal, nullptr);
    EXPECT_EQ(splash.GetPicture(0).pInstance, pLocal->GetSharedInstance());
    EXPECT_EQ(splash.GetPicture(1).pInstance,
              splash.GetPicturesSprFile()->FindAnimSprite("splash")->GetSharedInstance());

    // A copy cut short cannot be decoded.
    const std::string png = Content::PngBytes(Content::SImage(40, 30));
    Content::WriteContentFile(m_dir.Path(), "cut.png", png.substr(0, png.size() / 2));
    EXPECT_EQ(ErrorOf([&] { ShowSplash("cut.png"); }), "Can't open local bitmap 'splash.png', corrupted file");
}

TEST_F(SplashScreen, IsRefusedWithoutItsSpriteAndFitsItsFramesToTheScreenHeight) {
    Content::SScreensData data;
    data.folder = "without-sprite/";
    data.omit = {"spr/splash.spr"};
    Open(data);
    EXPECT_NE(ErrorOf([&] { ShowSplash(); }).find("spr/splash.spr"), std::string::npos);
    EXPECT_FLOAT_EQ(CSplashScreen::PictureScale(1024, 768, 1050), 1.0f);
    EXPECT_FLOAT_EQ(CSplashScreen::PictureScale(800, 600, 1050), 1.75f);
}

}  // namespace
