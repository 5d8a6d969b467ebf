#include "game/dialogs/BalloonFrame.h"

#include "engine/graphics/DrawContext.h"
#include "game/dialogs/QuestStatics.h"

#include <gtest/gtest.h>

namespace {

using Engine::Geometry::CIntRect;

TEST(BalloonFrame, AnAnchorPastTheScreensMiddleMirrorsUnlessMirroringIsOff)
{
    CBalloonFrame frame;
    // Set up without a device the frame takes the screen as 1024 x 768.
    frame.Setup(CBalloonFrame::TIP_NONE, nullptr, {10, 20, 110, 70}, nullptr, nullptr);
    const struct {
        int32_t x, y;
        bool bAllowMirror, bMirrorY;
        bool bExpectX, bExpectY;
    } cases[] = {
        {700, 500, true, true, true, false},
        {512, 500, true, true, false, false},
        {513, 383, true, false, true, true},
        // Touch input passes no mirroring: never left-right, the caller's tail side in y.
        {700, 100, false, false, false, false},
        {700, 600, false, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x * 1000 + c.y);
        CIntRect dialog{0, 0, 200, 100}, button{}, text{20, 10, 180, 60};
        frame.PlaceAtAnchor(dialog, button, text, false, c.bAllowMirror, c.bMirrorY, c.x, c.y);
        EXPECT_EQ(frame.IsMirroredX(), c.bExpectX);
        EXPECT_EQ(frame.IsMirroredY(), c.bExpectY);
        // dx = x (less width + 2 * metrics left when mirrored), dy = y + metrics height - height (plus bottom -
        // metrics top when mirrored in y).
        const int32_t dx = c.x - (c.bExpectX ? 200 + 20 : 0);
        const int32_t dy = c.y + 50 - 100 + (c.bExpectY ? 100 - 20 : 0);
        EXPECT_EQ(dialog.left, dx);
        EXPECT_EQ(dialog.top, dy);
        EXPECT_EQ(dialog.right - dialog.left, 200);
        // Without a button the text sits 10 (15 when flipped) pixels higher.
        EXPECT_EQ(text.top, 10 - (c.bExpectY ? 15 : 10));
        EXPECT_EQ(text.left, 20);
    }

    // With a button: flipped in y the text moves down 14 and the button up 10; otherwise both move left 10.
    CIntRect dialog{0, 0, 200, 100}, button{50, 70, 150, 90}, text{20, 10, 180, 60};
    frame.PlaceAtAnchor(dialog, button, text, true, false, true, 100, 100);
    EXPECT_EQ(text.top, 24);
    EXPECT_EQ(button.top, 60);
    EXPECT_EQ(button.left, 50);
    dialog = {0, 0, 200, 100};
    button = {50, 70, 150, 90};
    text = {20, 10, 180, 60};
    frame.PlaceAtAnchor(dialog, button, text, true, false, false, 100, 100);
    EXPECT_EQ(text.left, 10);
    EXPECT_EQ(text.top, 10);
    EXPECT_EQ(button.left, 40);
    EXPECT_EQ(button.top, 60);
}

TEST(BalloonFrame, FittingToTheTextSizesTheBalloonAroundItAndItsButton)
{
    const struct {
        float fWidth;
        bool bMinimum;
        int32_t nWidth;
    } widths[] = {{60.0f, true, 201}, {150.0f, true, 341}, {60.0f, false, 240}, {150.0f, false, 240}};
    for (const auto& c : widths) {
        CIntRect dialog{5, 7, 205, 107}, text{30, 40, 90, 60}, button{};
        CBalloonFrame::FitToMeasuredText(dialog, text, button, c.fWidth, 20.0f, c.bMinimum, false);
        EXPECT_EQ(dialog.right - dialog.left, c.nWidth) << c.fWidth << c.bMinimum;
        EXPECT_EQ(dialog.left, 5);
        EXPECT_EQ(dialog.top, 7);
        EXPECT_EQ(text.left, 50);
        EXPECT_EQ(text.top, 50);
        EXPECT_EQ(text.right, 30 + static_cast<int32_t>(c.fWidth) + 21);
    }

    CIntRect dialog{0, 0, 200, 100}, text{20, 10, 180, 60}, button{50, 70, 150, 100};
    CBalloonFrame::FitToMeasuredText(dialog, text, button, 80.0f, 50.0f, false, true);
    EXPECT_EQ(dialog.bottom - dialog.top, 30 + 51 + 76);
    EXPECT_EQ(button.top, text.bottom + 16);
    EXPECT_EQ(button.bottom - button.top, 30);
    dialog = {0, 0, 200, 100};
    text = {20, 10, 180, 60};
    CBalloonFrame::FitToMeasuredText(dialog, text, button, 80.0f, 50.0f, false, false);
    EXPECT_EQ(dialog.bottom - dialog.top, 51 + 60);
}

TEST(BalloonFrame, AFrameWithoutItsPiecesDrawsNothing)
{
    CBalloonFrame frame;
    Engine::Graphics::CDrawContext context(nullptr);
    // Never set up: no piece to draw, mirrored or not.
    frame.Draw(context, {0, 0, 100, 50}, {0, 0, 100, 50});
    CIntRect dialog{0, 0, 200, 100}, button{}, text{};
    frame.PlaceAtAnchor(dialog, button, text, false, true, true, 700, 100);
    ASSERT_TRUE(frame.IsMirroredX());
    ASSERT_TRUE(frame.IsMirroredY());
    frame.Draw(context, {0, 0, 100, 50}, {0, 0, 100, 50});
    EXPECT_FALSE(frame.HasPieces());
    // A style change without a sprite file keeps the frame as it was.
    frame.SetTipStyle(CBalloonFrame::TIP_TOP);
    EXPECT_EQ(frame.GetTipStyle(), -1);
}

TEST(BalloonStatic, TheTailStandsAtItsThirdOrInTheMiddle)
{
    CPuzzleBaloonStatic balloon;
    EXPECT_EQ(balloon.GetTailCentre(100), 0);
    balloon.SetTail(1, false);
    EXPECT_EQ(balloon.GetTailCentre(100), 33);
    balloon.SetTail(2, false);
    EXPECT_EQ(balloon.GetTailCentre(100), 66);
    balloon.SetTail(2, true);
    EXPECT_EQ(balloon.GetTailCentre(100), 50);
}

}  // namespace
