// The quest controls and the balloon as they draw: dialogs built from a place layer over the null driver, whose
// drawn quads (corners, colour, texture coordinates) show what each control queued.

#include "engine/controls/ControlsBuilder.h"
#include "engine/controls/DesktopManager.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/QuadBatch.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "game/dialogs/BalloonFrame.h"
#include "game/dialogs/PuzzleButton.h"
#include "game/dialogs/QuestDialogs.h"
#include "game/dialogs/QuestStatics.h"
#include "game/quest/QuestObject.h"
#include "sdk/place/PlaceFile.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/NullGraphics.h"
#include "tests/support/PlaceBuilder.h"
#include "tests/support/SprWriter.h"
#include "tests/support/TestFont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using Engine::CRefPtr;
using Engine::Controls::CBaseControl;
using Engine::Graphics::CSprFile;
using TestSupport::SDrawnQuad;

struct SPiece {
    const char* pName;
    int32_t nWidth;
    int32_t nHeight;
};

// A sprite file of one-frame sprites of those names and sizes, each frame a white picture.
CRefPtr<CSprFile> MakeSprites(Engine::Graphics::CGraphics* pGraphics, const std::vector<SPiece>& pieces)
{
    std::vector<Content::SSprite> sprites;
    for (const SPiece& piece : pieces)
        sprites.push_back({piece.pName, {Content::SImage(piece.nWidth, piece.nHeight)}});
    return TestSupport::LoadSprFile(pGraphics, "pieces.spr", sprites);
}

int Alpha(const SDrawnQuad& quad) { return static_cast<int>(quad.color >> 24); }

void SetVisible(CBaseControl* pControl, bool bVisible)
{
    SetStyleBits(pControl, Engine::Controls::STYLE_VISIBLE, bVisible);
}

// A dialog at (100, 100) of 400 x 200 built from a layer of the place, its children added by the test, drawn
// through the desktop over the null driver.
class QuestDrawingTest : public ::testing::Test {
protected:
    QuestDrawingTest()
    {
        graphics.m_videoMode.m_nWidth = 1024;
        graphics.m_videoMode.m_nHeight = 768;
        desktop.Create();
        EXPECT_TRUE(graphics.CreateQuadBatch());
    }

    void Dialog(const char* pClass)
    {
        place.Layer(pClass);
        place.Object("dlg").At(100, 100).Size(400, 200).String("class", pClass);
    }
    // A child at the screen point; its properties follow on the place builder.
    TestSupport::CPlaceBuilder& Child(const char* pClass, int32_t nId, float x, float y, float w, float h,
                                      int32_t nFrames)
    {
        TestSupport::CPlaceBuilder& child =
            place.Object().Sprite(nFrames).At(x, y).Size(w, h).String("class", pClass).Int("id", nId);
        return std::string(pClass).find("Button") != std::string::npos ? child.ShownButton() : child;
    }
    template <class T>
    CRefPtr<T> Create()
    {
        CRefPtr<CBaseControl> pDialog =
            builder.CreateControls(CRefPtr<CBaseControl>(desktop.GetRoot()), place.Layer(), nullptr);
        pDialog->m_nStyle |= Engine::Controls::STYLE_VISIBLE;
        return CRefPtr<T>(Engine::DynamicCast<T>(pDialog.Get()));
    }
    template <class T>
    T& ChildOf(CBaseControl& dialog, int32_t nId)
    {
        T* p = Engine::DynamicCast<T>(dialog.GetChildByID(nId).Get());
        EXPECT_NE(p, nullptr);
        return *p;
    }
    std::vector<SDrawnQuad> Draw()
    {
        graphics.ClearCalls();
        desktop.DrawWindow(nullptr, nullptr);
        return graphics.DrawnQuads();
    }

    Engine::CInput input{nullptr};
    TestSupport::CNullGraphics graphics{&input};
    Engine::Controls::CDesktopManager desktop{&graphics};
    Engine::Controls::CControlsBuilder builder{&desktop};
    TestSupport::CPlaceBuilder place{&graphics};
};

TEST_F(QuestDrawingTest, AButtonDrawsItsLooksAtTheirFades)
{
    Dialog("CQuestSkipDlg");
    Child("CPuzzleButton", 1001, 120, 150, 30, 30, 4);
    Child("CPuzzleButton", 1002, 200, 150, 30, 30, 2).Bool("check", true);
    // The same button whose normal look gives way to the others.
    Child("CPuzzleButton", 1003, 120, 150, 30, 30, 4).Bool("hide_first_state", true);
    CRefPtr<CPuzzleDlg> pDialog = Create<CPuzzleDlg>();
    auto& plain = ChildOf<CPuzzleButton>(*pDialog, 1001);
    auto& check = ChildOf<CPuzzleButton>(*pDialog, 1002);
    auto& giving = ChildOf<CPuzzleButton>(*pDialog, 1003);
    SetVisible(&check, false);
    ASSERT_TRUE(giving.HidesFirstState());
    // The looks reached as the button reaches them: focused, then pressed. At 1 / 0.4 s (4 times faster with
    // "hide_first_state") the hover rises to 0.8125, then falls by 0.3125 while the highlight rises to 0.5 at 4 per
    // second. A disabled button drops its looks at its next update.
    const auto reach = [](CPuzzleButton& button, float fLooks) {
        SetStyleBits(&button, Engine::Controls::STYLE_DISABLED, true);
        button.Update(0.0, 0.0);
        SetStyleBits(&button, Engine::Controls::STYLE_DISABLED, false);
        if (fLooks == 0.0f)
            return;
        const double dSpeed = button.GetFadeSpeed();
        button.SetFocus();
        button.Update(0.0, 0.325 / dSpeed);
        button.OnLButtonDown(5, 5, 0, 1);
        button.Update(0.0, 0.125 / dSpeed);
        ASSERT_NEAR(button.GetHover(), fLooks, 1e-5f);
        ASSERT_NEAR(button.GetHighlight(), fLooks, 1e-5f);
    };
    // The press ends without a click: the pointer leaves while captured, then the button lifts.
    const auto lift = [](CPuzzleButton& button) {
        button.OnMouseLeave();
        button.OnLButtonUp(5, 5, 0, 1);
    };

    const struct {
        bool bHideFirstState;
        bool bDisabled;
        float fHover, fHighlight;
        std::vector<int> alphas;
    } cases[] = {
        {false, false, 0.0f, 0.0f, {255}},
        {false, false, 0.5f, 0.5f, {255, 127, 127}},
        // The normal look gives way: 1 - 0.25 - 0.25, and the hover 0.5 x (1 - 0.25).
        {true, false, 0.5f, 0.5f, {127, 95, 127}},
        {false, true, 0.5f, 0.5f, {255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bHideFirstState) + std::to_string(c.bDisabled) + std::to_string(c.fHover));
        CPuzzleButton& button = c.bHideFirstState ? giving : plain;
        SetVisible(&plain, !c.bHideFirstState);
        SetVisible(&giving, c.bHideFirstState);
        ASSERT_EQ(c.fHover, c.fHighlight);
        reach(button, c.fHover);
        // Disabled after the looks were reached: a disabled button draws no look but its own.
        SetStyleBits(&button, Engine::Controls::STYLE_DISABLED, c.bDisabled);
        const std::vector<SDrawnQuad> quads = Draw();
        lift(button);
        SetStyleBits(&button, Engine::Controls::STYLE_DISABLED, false);
        ASSERT_EQ(quads.size(), c.alphas.size());
        for (size_t i = 0; i < quads.size(); ++i) {
            EXPECT_NEAR(Alpha(quads[i]), c.alphas[i], 1) << i;
            EXPECT_EQ(quads[i].left, 120.0f);
        }
    }

    // A checked check button of two frames shows its checked look alone, hover and highlight or not; a checked
    // radio-style look of a full button keeps the highlight at 1.
    SetVisible(&plain, false);
    SetVisible(&giving, false);
    SetVisible(&check, true);
    check.SetFocus();
    check.Update(0.0, 1.0);
    ASSERT_FLOAT_EQ(check.GetHover(), 1.0f);
    check.m_nStyle |= Engine::Controls::STYLE_CHECKED;
    const std::vector<SDrawnQuad> quads = Draw();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(Alpha(quads[0]), 255);
}

TEST_F(QuestDrawingTest, ResizableAndHintButtonsDrawTheirPiecesAndCharge)
{
    Dialog("CQuestSkipDlg");
    // Caps of 10 pixels each on a 14-pixel button: the pieces grow 4 pixels on each side.
    Child("CPuzzleResizableButton", 1001, 120, 150, 14, 10, 12);
    Child("CPuzzleHintButton", 1002, 200, 150, 100, 20, 4);
    CRefPtr<CPuzzleDlg> pDialog = Create<CPuzzleDlg>();
    auto& hint = ChildOf<CPuzzleHintButton>(*pDialog, 1002);
    SetVisible(&hint, false);

    std::vector<SDrawnQuad> quads = Draw();
    ASSERT_EQ(quads.size(), 3u);
    const float expected[][2] = {{116, 126}, {126, 128}, {128, 138}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(quads[i].left, expected[i][0]) << i;
        EXPECT_EQ(quads[i].right, expected[i][1]) << i;
        EXPECT_EQ(quads[i].top, 150.0f);
    }

    // Half charged: the disabled look, then the left half of the 10-pixel normal frame stretched by 100 / 10.
    SetVisible(&ChildOf<CBaseControl>(*pDialog, 1001), false);
    SetVisible(&hint, true);
    hint.ShowCharge(0.5f, hint.GetMargin());
    quads = Draw();
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].right - quads[0].left, 100.0f);
    EXPECT_EQ(quads[1].left, 200.0f);
    EXPECT_EQ(quads[1].right, 250.0f);
    EXPECT_EQ(quads[1].bottom - quads[1].top, 20.0f);

    // Charged: the normal look and the hover over it; no highlight at 0.
    hint.ShowCharge(1.0f, hint.GetMargin());
    // Focused for 0.2 s: half of the hover look's 0.4 s.
    hint.SetFocus();
    hint.Update(0.0, 0.2);
    ASSERT_FLOAT_EQ(hint.GetHover(), 0.5f);
    quads = Draw();
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(Alpha(quads[0]), 255);
    EXPECT_NEAR(Alpha(quads[1]), 127, 1);
}

TEST_F(QuestDrawingTest, TheCaptionStandsCentredAtItsMarginsThroughTheZoom)
{
    Dialog("CQuestSkipDlg");
    Child("CPuzzleButton", 1001, 120, 150, 80, 30, 0).Int("text_left_margin", 4).Int("text_top_margin", 2);
    Child("CPuzzleButton", 1002, 120, 250, 80, 30, 0).Bool("right", true);
    CRefPtr<CPuzzleDlg> pDialog = Create<CPuzzleDlg>();
    pDialog->SetFontRecursive(TestSupport::MakeTestFont(&graphics).Get(), true);
    pDialog->GetChildByID(1001)->SetText("ab");
    pDialog->GetChildByID(1002)->SetText("ab");
    const std::vector<SDrawnQuad> quads = Draw();
    // Two 10 x 20 glyphs: left = 40 - 10 + 4, top = 15 - 10 + 2 in the button.
    ASSERT_EQ(quads.size(), 4u);
    EXPECT_EQ(quads[0].left, 154.0f);
    EXPECT_EQ(quads[0].top, 157.0f);
    EXPECT_EQ(quads[1].left, 164.0f);
    EXPECT_EQ(quads[0].bottom - quads[0].top, 20.0f);
    // "right": laid out in the client rectangle, ending at its right edge.
    EXPECT_EQ(quads[3].right, 200.0f);
}

TEST_F(QuestDrawingTest, StaticsSpaceTheirLinesAndCompressLongTexts)
{
    Dialog("CQuestSkipDlg");
    Child("CPuzzleStatic", 1001, 110, 110, 100, 80, 0).Bool("top", true);
    Child("CPuzzleStatic", 1002, 220, 110, 100, 80, 0).Bool("top", true).Int("new_line_step", 5);
    Child("CPuzzleVerticalCompressStatic", 1003, 330, 110, 100, 80, 0)
        .Bool("top", true)
        .Int("MaxLines", 1)
        .Float("NextLineCompressRatio", 0.5f);
    CRefPtr<CPuzzleDlg> pDialog = Create<CPuzzleDlg>();
    pDialog->SetFontRecursive(TestSupport::MakeTestFont(&graphics).Get(), true);
    for (int32_t nId : {1001, 1002, 1003})
        pDialog->GetChildByID(nId)->SetText("a\nb\nc");
    const std::vector<SDrawnQuad> quads = Draw();
    ASSERT_EQ(quads.size(), 9u);
    // The renderer's own spacing, then 5 more per line, then 3 lines squeezed into 1: -(3 - 1) x 0.5 x 20.
    EXPECT_EQ(quads[2].top - quads[0].top, 40.0f);
    EXPECT_EQ(quads[5].top - quads[3].top, 50.0f);
    EXPECT_EQ(quads[8].top - quads[6].top, 0.0f);
}

TEST_F(QuestDrawingTest, ABalloonStaticStretchesItsMiddleAroundTheTail)
{
    Dialog("CQuestMsgBoxDlg");
    Child("CPuzzleBaloonStatic", 1005, 120, 150, 100, 10, 0);
    CRefPtr<CPuzzleDlg> pDialog = Create<CPuzzleDlg>();
    const CRefPtr<CSprFile> pPieces =
        MakeSprites(&graphics, {{"l", 10, 10}, {"m", 1, 10}, {"r", 10, 10}, {"t", 10, 10}});
    auto& balloon = ChildOf<CPuzzleBaloonStatic>(*pDialog, 1005);
    balloon.SetPieces(pPieces->GetAnimSpriteTexture("l"), pPieces->GetAnimSpriteTexture("m"),
                      pPieces->GetAnimSpriteTexture("r"), nullptr, pPieces->GetAnimSpriteTexture("t"));
    balloon.SetTail(2, false);
    std::vector<SDrawnQuad> quads = Draw();
    // The tail is centred at 2 x (100 / 3) = 66.
    const float withTail[][2] = {{120, 130}, {130, 181}, {181, 191}, {191, 210}, {210, 220}};
    ASSERT_EQ(quads.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(quads[i].left, withTail[i][0]) << i;
        EXPECT_EQ(quads[i].right, withTail[i][1]) << i;
    }
    balloon.SetTail(0, false);
    quads = Draw();
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_EQ(quads[1].left, 130.0f);
    EXPECT_EQ(quads[1].right, 210.0f);
}

TEST_F(QuestDrawingTest, PicturesSwayWithTheirShadowAndTheCombineFlashFadesOverThem)
{
    Dialog("CQuestCombineDlg");
    Child("CQuestCombineStatic", 1010, 120, 150, 40, 40, 1);
    Child("CQuestCombineStatic", 1011, 220, 150, 40, 40, 1);
    Child("CPuzzleHOResultStatic", 1002, 320, 150, 40, 40, 3);
    CRefPtr<CQuestCombineDlg> pDialog = Create<CQuestCombineDlg>();
    ASSERT_TRUE(pDialog);
    const CRefPtr<CSprFile> pPieces = MakeSprites(&graphics, {{"flash", 40, 40}});
    auto& slot = *pDialog->GetSlot(0);
    slot.SetFlashPicture(pPieces->GetAnimSpriteTexture("flash"));
    SetVisible(pDialog->GetSlot(1), false);
    auto& picture = ChildOf<CPuzzleHOResultStatic>(*pDialog, 1002);
    SetVisible(&picture, false);

    // The item put into the slot brings its picture, 10 pixels square, at a still scale of 1.
    place.Layer("items");
    place.Object("key").Sprite(1).Size(10, 10);
    CQuestObject item(nullptr, nullptr, PlaceSDK::CPlaceFile::FindObject(*place.Layer(), "key"));
    ASSERT_TRUE(pDialog->PutItem(0, &item, 1.0f, 0.0f));

    // Half a second into a full flash the flash picture is opaque, over the slot's origin, under the item. The
    // desktop's steps pass the time with the clock kept at 0.
    pDialog->StartCombine();
    desktop.Tick(0.0, 0.5);
    std::vector<SDrawnQuad> quads = Draw();
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(Alpha(quads[0]), 255);
    EXPECT_EQ(quads[0].left, 120.0f);
    EXPECT_EQ(quads[0].top, 150.0f);
    // The item centred in the slot at its time's scale (t = 0: no turn).
    EXPECT_EQ((quads[1].left + quads[1].right) / 2, 140.0f);
    EXPECT_EQ(quads[1].right - quads[1].left, 10.0f);
    // Another half second runs the flash out.
    desktop.Tick(0.0, 0.5);
    EXPECT_EQ(slot.GetFlash(), 0.0f);
    EXPECT_EQ(Draw().size(), 1u);

    // The hidden-object picture: its shadow 8 right and 10 down of the picture, both at the breathing scale.
    SetVisible(&slot, false);
    SetVisible(&picture, true);
    picture.SetBreathing(2.0f, 0.1f);
    quads = Draw();
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ((quads[0].left + quads[0].right) / 2, 348.0f);
    EXPECT_EQ((quads[0].top + quads[0].bottom) / 2, 180.0f);
    EXPECT_EQ((quads[1].left + quads[1].right) / 2, 340.0f);
    EXPECT_EQ(quads[1].right - quads[1].left, 20.0f);
}

TEST_F(QuestDrawingTest, TheCrystalMenuDrawsSpriteIconsOnlyAndKeepsItsEdgesFromClicks)
{
    Dialog("CQuestSkipDlg");
    Child("CQuestCrystalMenu", 1001, 120, 150, 100, 50, 0);
    CRefPtr<CPuzzleDlg> pDialog = Create<CPuzzleDlg>();
    place.Layer("icons");
    place.Group("row");
    place.Object("gem").Sprite(1).At(140, 160).Size(20, 20).InGroup(0);
    place.Spline("bad", {{0, 0}, {10, 0}, {10, 10}}, true).InGroup(0);
    auto& menu = ChildOf<CQuestCrystalMenu>(*pDialog, 1001);
    auto* pIcons = Engine::DynamicCast<PlaceSDK::CPlaceGroupObject>(place.Layer()->GetObject(0));
    ASSERT_NE(pIcons, nullptr);
    menu.ShowIcons(pIcons, 1, 5.0f, 0.0f);
    std::vector<SDrawnQuad> quads = Draw();
    // The gem's 10-pixel frame centred on the gem's rectangle, moved by the offset.
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].left, 150.0f + 5.0f - 5.0f);
    EXPECT_EQ(quads[0].top, 165.0f);

    menu.ShowIcons(pIcons, 2, 5.0f, 0.0f);
    EXPECT_EQ(TestSupport::ErrorOf([&] { Draw(); }), "Incompatible region type in 'bad', SpriteObject requested");

    const struct {
        int32_t x, y;
        bool bOutside;
    } points[] = {{85, 30, false}, {86, 30, true}, {85, 31, true}, {0, 0, false}};
    for (const auto& p : points)
        EXPECT_EQ(menu.IsPointOutside(p.x, p.y), p.bOutside) << p.x << "," << p.y;
}

// The quads of the draw calls with whether each is flipped (its texture runs backwards) in x and in y.
struct SFlippedQuad {
    SDrawnQuad quad;
    bool bFlipX, bFlipY;
};
std::vector<SFlippedQuad> FlippedQuads(const TestSupport::CNullGraphics& graphics)
{
    std::vector<SFlippedQuad> quads;
    for (const TestSupport::SGraphicsCall& call : graphics.CallsNamed("gDrawPrimitive")) {
        const std::vector<Engine::Graphics::CQuadVertex> v = TestSupport::VerticesOf(call);
        for (size_t i = 0; i + 4 <= v.size(); i += 4) {
            const auto minX = std::min_element(v.begin() + i, v.begin() + i + 4,
                                               [](const auto& a, const auto& b) { return a.x + a.y < b.x + b.y; });
            const auto maxX = std::max_element(v.begin() + i, v.begin() + i + 4,
                                               [](const auto& a, const auto& b) { return a.x + a.y < b.x + b.y; });
            SFlippedQuad q{{minX->x, minX->y, maxX->x, maxX->y, v[i].color}, minX->u > maxX->u, minX->v > maxX->v};
            quads.push_back(q);
        }
    }
    return quads;
}

TEST_F(QuestDrawingTest, TheBalloonDrawsItsNinePiecesInOrderWithTheMirrorFlags)
{
    // Every piece a size of its own, so that each quad tells which piece it is.
    const CRefPtr<CSprFile> pPieces = MakeSprites(
        &graphics, {{"tip_left", 3, 1},         {"tip_right", 4, 1},         {"tip_left_top", 5, 6},
                    {"tip_top", 1, 7},          {"tip_right_top", 8, 9},     {"tip_left_bottom", 10, 11},
                    {"tip_bottom", 1, 12},      {"tip_right_bottom", 13, 14}, {"tip_center", 1, 1},
                    {"tip_top_footnote", 20, 7}, {"tip_left_bottom_footnote", 10, 11}});
    CBalloonFrame frame;
    frame.Setup(CBalloonFrame::TIP_NONE, &graphics, {0, 0, 100, 100}, pPieces.Get(), nullptr);
    // The mirroring comes from where the tail's anchor lies: past the screen's middle to the right and above it.
    const auto mirror = [&](bool bMirrorX, bool bMirrorY) {
        Engine::Geometry::CIntRect dialog{0, 0, 200, 100}, button{}, text{};
        frame.PlaceAtAnchor(dialog, button, text, false, true, false, bMirrorX ? 100000 : 0,
                            bMirrorY ? -100000 : 100000);
        ASSERT_EQ(frame.IsMirroredX(), bMirrorX);
        ASSERT_EQ(frame.IsMirroredY(), bMirrorY);
    };
    const auto draw = [&](bool bMirrorX, bool bMirrorY) {
        mirror(bMirrorX, bMirrorY);
        graphics.ClearCalls();
        Engine::Graphics::CDrawContext dc(&graphics);
        dc.m_bSort = false;
        frame.Draw(dc, {50, 60, 250, 160}, {0, 0, 200, 100});
        return FlippedQuads(graphics);
    };

    std::vector<SFlippedQuad> quads = draw(false, false);
    ASSERT_EQ(quads.size(), 9u);
    // Top-left corner, top edge, top-right corner, left edge, right edge, centre, and the bottom row.
    const float plain[][4] = {{50, 60, 55, 66},   {55, 60, 242, 67},   {242, 60, 250, 69},
                              {50, 66, 53, 147},  {246, 66, 250, 147}, {53, 66, 246, 147},
                              {50, 149, 60, 160}, {60, 149, 237, 161}, {237, 149, 250, 163}};
    for (size_t i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(quads[i].quad.left, plain[i][0]);
        EXPECT_EQ(quads[i].quad.top, plain[i][1]);
        EXPECT_EQ(quads[i].quad.right, plain[i][2]);
        EXPECT_EQ(quads[i].quad.bottom, plain[i][3]);
        EXPECT_FALSE(quads[i].bFlipX);
        EXPECT_FALSE(quads[i].bFlipY);
    }

    // Mirrored both ways every piece is flipped both ways, the left corners at the right and the top row below.
    quads = draw(true, true);
    ASSERT_EQ(quads.size(), 9u);
    for (const SFlippedQuad& q : quads) {
        EXPECT_TRUE(q.bFlipX);
        EXPECT_TRUE(q.bFlipY);
    }
    EXPECT_EQ(quads[0].quad.right, 250.0f);
    EXPECT_EQ(quads[0].quad.bottom, 160.0f);
    EXPECT_EQ(quads[2].quad.left, 50.0f);

    // A top tail shorter than its edge splits the edge around it; one as long as the edge is left out.
    frame.SetTipStyle(CBalloonFrame::TIP_TOP);
    quads = draw(false, false);
    ASSERT_EQ(quads.size(), 11u);
    EXPECT_EQ(quads[2].quad.right - quads[2].quad.left, 20.0f);
    EXPECT_NEAR(quads[1].quad.right, quads[2].quad.left, 0.5f);
    graphics.ClearCalls();
    Engine::Graphics::CDrawContext dc(&graphics);
    mirror(false, false);
    // The top edge spans 33 - 5 - 8 = 20, as long as the tail.
    frame.Draw(dc, {0, 0, 33, 100}, {0, 0, 33, 100});
    EXPECT_EQ(graphics.DrawnQuads().size(), 9u);
}

TEST_F(QuestDrawingTest, TheHintBalloonDrawsAtItsWindowFadedThroughTheGlobalAlpha)
{
    Dialog("CQuestHintDlg");
    Child("CPuzzleStatic", 1001, 120, 120, 100, 40, 0);
    CRefPtr<CQuestHintDlg> pDialog = Create<CQuestHintDlg>();
    ASSERT_TRUE(pDialog);
    const CRefPtr<CSprFile> pPieces = MakeSprites(
        &graphics, {{"tip_left", 1, 1},        {"tip_right", 1, 1},  {"tip_left_top", 4, 4},
                    {"tip_top", 1, 4},         {"tip_right_top", 4, 4}, {"tip_left_bottom", 4, 4},
                    {"tip_bottom", 1, 4},      {"tip_right_bottom", 4, 4}, {"tip_center", 1, 1}});
    pDialog->SetupBalloon(CBalloonFrame::TIP_NONE, &graphics, {0, 0, 100, 100}, pPieces.Get(), nullptr);
    // The balloon's show (its alpha 1 - (1 - t)^2 over its second) is finished where it has reached half its alpha:
    // it stands shown there, no longer moving with the show.
    pDialog->Show();
    pDialog->Update(0.0, 0.0);
    const double dHalf = 1.0 - std::sqrt(0.5);
    pDialog->Update(dHalf, dHalf);
    pDialog->FinishTween();
    pDialog->Update(dHalf, 0.0);
    ASSERT_TRUE(pDialog->IsFullyShown());
    ASSERT_FALSE(pDialog->IsFading());
    ASSERT_FLOAT_EQ(pDialog->GetAlpha(), 0.5f);
    graphics.SetGlobalAlpha(0.8f);
    const std::vector<SDrawnQuad> quads = Draw();
    ASSERT_EQ(quads.size(), 9u);
    // The frame covers the dialog's own window at (100, 100).
    EXPECT_EQ(quads.front().left, 100.0f);
    EXPECT_EQ(quads.front().top, 100.0f);
    EXPECT_EQ(quads.back().right, 500.0f);
    EXPECT_EQ(quads.back().bottom, 300.0f);
    for (const SDrawnQuad& quad : quads)
        EXPECT_NEAR(Alpha(quad), 0.4 * 255, 1.5);
    EXPECT_FLOAT_EQ(graphics.GetGlobalAlpha(), 0.8f);
}

}  // namespace

namespace {

TEST_F(QuestDrawingTest, AButtonWithAnOutlineTakesClicksOnlyInsideIt)
{
    Dialog("CQuestSkipDlg");
    Child("CPuzzleButton", 1001, 120, 150, 40, 40, 1);
    // A triangle over the upper-left half, in the object's unit space.
    Engine::Geometry::CSpline& outline = place.Last()->EnsureMask();
    for (const auto& [x, y] : {std::pair{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}}) {
        Engine::Geometry::CSpline::CKeyPoint key;
        key.position = {x, y, 0.0f};
        key.inHandle = key.position;
        key.outHandle = key.position;
        outline.AddKey(key);
    }
    outline.SetClosed(true);
    Child("CPuzzleButton", 1002, 220, 150, 40, 40, 1);
    CRefPtr<CPuzzleDlg> pDialog = Create<CPuzzleDlg>();
    auto& shaped = ChildOf<CPuzzleButton>(*pDialog, 1001);
    auto& plain = ChildOf<CPuzzleButton>(*pDialog, 1002);
    EXPECT_TRUE(shaped.HasHitShape());
    EXPECT_FALSE(plain.HasHitShape());
    EXPECT_FALSE(shaped.IsPointOutside(5, 5));
    EXPECT_TRUE(shaped.IsPointOutside(35, 35));
    EXPECT_FALSE(plain.IsPointOutside(35, 35));
    // The desktop's hit test passes the corner outside the outline by.
    EXPECT_EQ(desktop.GetRoot()->ChildFromPoint(125, 155), &shaped);
    EXPECT_EQ(desktop.GetRoot()->ChildFromPoint(155, 185), pDialog.Get());
}

TEST_F(QuestDrawingTest, AResizableStaticLaysItsTextOutAboutItsFirstRectangle)
{
    Dialog("CQuestSkipDlg");
    Child("CPuzzleResizableStatic", 1001, 120, 150, 60, 20, 0).Bool("right", true);
    Child("CPuzzleResizableStatic", 1002, 120, 250, 60, 20, 0).Bool("left", true);
    CRefPtr<CPuzzleDlg> pDialog = Create<CPuzzleDlg>();
    pDialog->SetFontRecursive(TestSupport::MakeTestFont(&graphics).Get(), true);
    auto& right = ChildOf<CPuzzleResizableStatic>(*pDialog, 1001);
    auto& left = ChildOf<CPuzzleResizableStatic>(*pDialog, 1002);
    right.SetText("ab");
    left.SetText("ab");
    std::vector<SDrawnQuad> quads = Draw();
    ASSERT_EQ(quads.size(), 4u);
    // The 20-pixel text widens the box by 10 on each side.
    EXPECT_EQ(quads[1].right, 120.0f + 60.0f + 10.0f);
    EXPECT_EQ(quads[2].left, 120.0f - 10.0f);
    // A wider static keeps the box of its first draw.
    right.MoveWindow(20, 50, 120, 70);
    quads = Draw();
    ASSERT_EQ(quads.size(), 4u);
    EXPECT_EQ(quads[1].right, 190.0f);
    EXPECT_EQ(right.GetFirstClient().right, 60);
}

}  // namespace
