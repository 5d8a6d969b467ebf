/*
 * Checks how the screensaver scales its workspace to the screen, and its run from fade-in through
 * a click to black. The flow tests open content first, then hand the scene its content and
 * configuration, and move it on in steps of 20 ms. The background is loaded during Update, so a
 * missing file shows up there and not in SetContext.
 */
#include "engine/app/GameConfigFile.h"
#include "game/dialogs/screens/ScreensaverScene.h"
#include "game/dialogs/tests/ScreenFixture.h"

namespace {

TEST(ScreensaverScene, TheWorkspaceCoversTheScreenCentred) {
    struct SCase {
        int32_t w, h, x, y, W, H;
        float s, tx, ty;
    };
    // The larger of the two ratios wins, but the scale does not drop below 1. On 1920x1080 it is
    // 1920 / 1024 = 1.875, which makes the height 1440 and the shift (1080 - 1440) / 2 = -180. On
    // 800x600 the scale stays 1 and the shift is (800 - 1024) / 2 = -112.
    const SCase cases[] = {
        // Narrower than the screen: the width is covered, the top and bottom cropped.
        {1024, 768, 0, 0, 1920, 1080, 1.875f, 0.0f, -180.0f},
        // Wider, on a screen higher than the workspace: the height is covered.
        {1366, 768, 0, 0, 1280, 1024, 1024.0f / 768.0f, (1280.0f - 1366.0f * 1024.0f / 768.0f) / 2.0f, 0.0f},
        // The same ratio on a lower screen: its own size, centred.
        {1024, 768, 0, 0, 800, 600, 1.0f, -112.0f, -84.0f},
        // The workspace's corner moves onto the screen's.
        {1024, 768, 10, 20, 1024, 768, 1.0f, -10.0f, -20.0f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " on " << c.W << "x" << c.H);
        const Engine::Geometry::CMatrix23 m = CScreensaverScene::FitWorkspace(c.w, c.h, c.x, c.y, c.W, c.H);
        EXPECT_FLOAT_EQ(m.a, c.s);
        EXPECT_FLOAT_EQ(m.d, c.s);
        EXPECT_FLOAT_EQ(m.b, 0.0f);
        EXPECT_FLOAT_EQ(m.c, 0.0f);
        EXPECT_NEAR(m.tx, c.tx, 1e-3f);
        EXPECT_NEAR(m.ty, c.ty, 1e-3f);
    }
}

class ScreensaverSceneFlow : public CScreenFixture {
protected:
    // One frame: Update and then Step, with the same time and step length.
    void Step(double t) {
        m_scene.Update(t, 0.02);
        m_scene.Step(t, 0.02);
    }
    // Built after the fixture's application and destroyed before it, so the pointer it is given
    // stays valid for its whole life.
    CScreensaverScene m_scene{&m_app};
};

TEST_F(ScreensaverSceneFlow, FadesInToExactlyOneAndAfterTheClicksFadeOutStaysBlackLoadingNothing) {
    Open();
    auto* pConfig = dynamic_cast<CGameConfigFile*>(m_app.GetConfigFile());
    ASSERT_NE(pConfig, nullptr);
    pConfig->m_nBackgroundIndex = 0;
    m_scene.SetContext(m_app.GetContent(), pConfig, &m_app.GetLocaleManager(), false);
    m_scene.LoadScenes();

    double t = 0.0;
    Step(t);
    ASSERT_TRUE(m_scene.GetBackground());
    ASSERT_TRUE(m_scene.GetBackground()->GetPlace());
    EXPECT_EQ(m_scene.GetIndex(), 0);
    EXPECT_TRUE(m_scene.IsFading());
    EXPECT_EQ(m_scene.GetFadeDirection(), 0);
    float fLast = 0.0f;
    while (m_scene.IsFading() && t < 2.0) {
        // Keeps the value from before the step that ends the fade, which shows that the ramp
        // really climbs to 1 and does not jump there. The time limit stops the loop if the fade
        // does not end.
        fLast = m_scene.GetFade();
        Step(t += 0.02);
    }
    EXPECT_GE(fLast, 0.999f);
    EXPECT_EQ(m_scene.GetFade(), 1.0f);

    // The middle button does not leave.
    m_app.SetButton(2, true, false);
    Step(t += 0.02);
    m_app.ReleaseButtons();
    EXPECT_FALSE(m_scene.IsFading());
    EXPECT_FALSE(m_scene.IsExitRequested());

    m_app.SetButton(0, true, false);
    Step(t += 0.02);
    m_app.ReleaseButtons();
    EXPECT_TRUE(m_scene.IsFading());
    EXPECT_EQ(m_scene.GetFadeDirection(), 1);
    while (m_scene.GetBackground() && t < 4.0)
        Step(t += 0.02);
    EXPECT_FALSE(m_scene.GetBackground());
    // Nothing is made again: the screen stays black.
    for (int i = 0; i < 5; ++i)
        Step(t += 0.02);
    EXPECT_FALSE(m_scene.GetBackground());
    EXPECT_FALSE(m_scene.GetClock());
    EXPECT_EQ(m_scene.GetFade(), 0.0f);
}

TEST_F(ScreensaverSceneFlow, AMissingBackgroundIsRefusedWithThePlaceLoadersMessage) {
    Open();
    auto* pConfig = dynamic_cast<CGameConfigFile*>(m_app.GetConfigFile());
    // The index counts from 0 and the file names from 1, so 4 asks for background5.
    pConfig->m_nBackgroundIndex = 4;
    m_scene.SetContext(m_app.GetContent(), pConfig, &m_app.GetLocaleManager(), false);
    EXPECT_NE(ErrorOf([&] { m_scene.Update(0.0, 0.02); }).find("place/screensaver/background5.place"),
              std::string::npos);
}

}  // namespace
