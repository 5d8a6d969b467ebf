#include "game/minigames/tests/MiniGameFixture.h"

#include "engine/graphics/Graphics.h"
#include "game/dialogs/screens/ScreenView.h"
#include "sdk/particles/host/GlimParticleSystem.h"

#include <gtest/gtest.h>

namespace {

class MiniGameView : public CMiniGameFixture {};

TEST(MiniGameViewTable, TheWindowIsCentredAboveHalfTheInventoryPanel)
{
    const struct {
        float fPlaceWidth, fFrameHeight;
        int32_t nX0, nY0;
    } cases[] = {
        // 1024 x 768 screen, 600 high place, 100 high panel: lifted by half the panel while the frame fits over it.
        {924.0f, 620.0f, 50, 34},
        {924.0f, 700.0f, 50, 84},
        // An odd difference rounds toward zero.
        {925.0f, 620.0f, 49, 34},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fPlaceWidth + c.fFrameHeight);
        CMiniGameHarness world;
        Content::SMiniGameData data;
        data.fPlaceWidth = c.fPlaceWidth;
        data.fFrameHeight = c.fFrameHeight;
        world.OpenContent(data);
        CMiniGameTest& game = world.Start();
        EXPECT_EQ(game.GetWindowLeft(), c.nX0);
        EXPECT_EQ(game.GetWindowTop(), c.nY0);
        // The frame starts at the window's origin with its size.
        EXPECT_EQ(game.GetFrame()->m_rcWindow.left, c.nX0);
        EXPECT_EQ(game.GetFrame()->m_rcWindow.top, c.nY0);
        EXPECT_EQ(game.GetFrame()->m_rcWindow.bottom - game.GetFrame()->m_rcWindow.top, static_cast<int32_t>(c.fFrameHeight));
        // Without touch input the input transform only moves the screen onto the game.
        EXPECT_FLOAT_EQ(game.GetInputTransform().tx, static_cast<float>(-c.nX0));
        EXPECT_FLOAT_EQ(game.GetInputTransform().ty, static_cast<float>(-c.nY0));
        EXPECT_FLOAT_EQ(game.GetInputTransform().a, 1.0f);
    }
}

TEST_F(MiniGameView, ThePhoneLayoutSettlesAtTheWidthThatFitsAndInvertsTheWindowForInput)
{
    m_app.SetTouch(1);
    Content::SMiniGameData data;
    data.fPlaceWidth = 700.0f;
    data.fFrameWidth = 700.0f;
    OpenContent(data);
    CMiniGameTest& game = Start();
    FadeIn();
    EXPECT_FLOAT_EQ(game.GetZoom(), 1.28f);
    const Engine::Geometry::CMatrix23 inverse = Engine::Geometry::CMatrix23::Invert(game.GetWindowTransform());
    EXPECT_EQ(game.GetInputTransform(), inverse);
    // The desktop reads the frame through the inverse of the frame transform while no dialog is up.
    EXPECT_EQ(Desktop().GetInputTransform(), Engine::Geometry::CMatrix23::Invert(game.GetFrameTransform()));
}

TEST(MiniGameViewTable, LoadFailuresNameWhatIsMissing)
{
    const struct {
        const char* pOmit;
        std::string expected;
    } cases[] = {
        {"place/chapter1/minigame_menu.place:bg", "Can't find layer 'bg' in place file 'place/chapter1/minigame_menu.place'"},
        {"minigame_fade_time", "Can't find setting named 'minigame_fade_time'"},
        {"CMiniGameTest", "Can't find sound part 'CMiniGameTest'"},
        {"minigame", "Can't find sound part 'minigame'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pOmit);
        CMiniGameHarness world;
        Content::SMiniGameData data;
        data.omit = {c.pOmit};
        world.OpenContent(data);
        EXPECT_EQ(TestSupport::ErrorOf([&] { world.Start(); }), c.expected);
    }
}

TEST_F(MiniGameView, ALoadWithoutParticlesOrSkipHasNeither)
{
    OpenContent();
    CMiniGameTest& game = Start(true, false);
    EXPECT_EQ(game.GetParticleSystem()->GetFileCount(), 0);
    EXPECT_FALSE(game.GetFrame()->FindChild(CMiniGame::kSkipButton)->m_nStyle & Engine::Controls::STYLE_VISIBLE);
    EXPECT_TRUE(game.GetFrame()->m_nStyle & Engine::Controls::STYLE_VISIBLE);
    // The hint dialog waits hidden, with the hint text.
    ASSERT_TRUE(game.GetHintDialog());
    EXPECT_FALSE(game.GetHintDialog()->m_nStyle & Engine::Controls::STYLE_VISIBLE);
    EXPECT_STREQ(game.GetHintDialog()->FindChild(1001)->GetText().CStr(), "Look closer");
    // End time: fade-out delay + wait after win + fade time + complete-text delay.
    EXPECT_DOUBLE_EQ(game.GetEndTime(), 0.25 + 2.0 + 0.5 + 0.25);
}

TEST_F(MiniGameView, TheFadeInZoomsAndShowsAfterItsDelayAndEndsPastItsSpan)
{
    OpenContent();
    CMiniGameTest& game = Start();
    EXPECT_EQ(Plays("minigame", "minigame_open"), 1);
    EXPECT_TRUE(game.IsFadingIn());
    Step(5);  // 0.25 s after the first step: the delay is over, nothing moved yet.
    EXPECT_FLOAT_EQ(game.GetZoom(), 0.5f);
    EXPECT_FLOAT_EQ(game.GetFadeAlpha(), 0.0f);
    Step(4);  // Half the fade time: half way with the symmetric ramps.
    EXPECT_FLOAT_EQ(game.GetZoom(), 0.75f);
    EXPECT_FLOAT_EQ(game.GetFadeAlpha(), 0.5f);
    EXPECT_FLOAT_EQ(game.GetBackdropOpacity(), 0.5f);
    Step(4);  // Exactly at the end of the span: still fading.
    EXPECT_EQ(game.GetState(), CMiniGame::STATE_FADING);
    Step();
    EXPECT_EQ(game.GetState(), CMiniGame::STATE_PLAYING);
    EXPECT_FALSE(game.IsFadingIn());
    EXPECT_FLOAT_EQ(game.GetZoom(), 1.0f);
    EXPECT_FLOAT_EQ(game.GetFadeAlpha(), 1.0f);
    EXPECT_FLOAT_EQ(game.GetBackdropOpacity(), 1.0f);
    EXPECT_EQ(game.GetWindowTransform().tx, 50.0f);

    // Closing fades out at once and ends faded out and clear.
    game.CloseNow();
    EXPECT_EQ(Plays("minigame", "minigame_close"), 1);
    Step(9);
    EXPECT_LT(game.GetZoom(), 1.0f);
    Step(20);
    EXPECT_TRUE(game.IsFadedOut());
    EXPECT_FLOAT_EQ(game.GetZoom(), 0.5f);
    EXPECT_FLOAT_EQ(game.GetFadeAlpha(), 0.0f);
    EXPECT_FLOAT_EQ(game.GetBackdropOpacity(), 0.0f);
}

TEST_F(MiniGameView, DisabledZoomInAndDelayedBlackBelow)
{
    OpenContent();
    CMiniGameTest& game = Start(true, true, true, true);
    Step(9);
    EXPECT_FLOAT_EQ(game.GetZoom(), 1.0f);
    EXPECT_FLOAT_EQ(game.GetFadeAlpha(), 0.5f);
    EXPECT_FLOAT_EQ(game.GetBackdropOpacity(), 0.0f);
    Step(5);
    ASSERT_EQ(game.GetState(), CMiniGame::STATE_PLAYING);
    EXPECT_FLOAT_EQ(game.GetBackdropOpacity(), 0.0f);
    // Then 2 per second: full after 0.5 s.
    Step(4);
    EXPECT_FLOAT_EQ(game.GetBackdropOpacity(), 0.5f);
    EXPECT_FLOAT_EQ(game.GetBackdropOpacity(), 0.5f);
    Step(4);
    EXPECT_FLOAT_EQ(game.GetBackdropOpacity(), 1.0f);
    Step();
    EXPECT_FLOAT_EQ(game.GetBackdropOpacity(), 1.0f);
    // The fade out still shrinks.
    game.CloseNow();
    Step(20);
    EXPECT_FLOAT_EQ(game.GetZoom(), 0.5f);
}

TEST_F(MiniGameView, TheRenderFrameSetsTheWindowAndPutsTheViewBack)
{
    OpenContent();
    CMiniGameTest& game = Start();
    Step(9);
    Engine::Graphics::CGraphics& graphics = *ScreenGraphics(&m_app);
    Engine::Geometry::CMatrix23 before;
    before.tx = 3.0f;
    graphics.SetTransform(before);
    m_app.Render();
    EXPECT_EQ(game.m_nRenders, 1);
    EXPECT_EQ(graphics.GetTransform(), before);
    EXPECT_FLOAT_EQ(graphics.GetGlobalAlpha(), 1.0f);

    game.BeginDraw();
    EXPECT_EQ(graphics.GetTransform(), game.GetWindowTransform());
    EXPECT_FLOAT_EQ(graphics.GetGlobalAlpha(), 0.5f);
    const std::array<float, 12> view = Engine::ViewTransformRecord(game.GetWindowTransform());
    EXPECT_EQ(game.GetParticleSystem()->GetTransform(), view);
    game.EndDraw();
    EXPECT_EQ(graphics.GetTransform(), before);
    EXPECT_EQ(game.GetParticleSystem()->GetTransform(), Engine::ViewTransformRecord(before));
    EXPECT_FLOAT_EQ(graphics.GetGlobalAlpha(), 1.0f);
}

}  // namespace
