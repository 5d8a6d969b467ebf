// The paint and erase canvases by hand-filled pixels: the build and its refusals, one stamp, strokes, completion
// and drawing; then the paint and erasing objects over them, and the paint board.

#include "engine/graphics/Graphics.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "game/quest/PaintCanvas.h"
#include "game/dialogs/Notebook.h"
#include "game/logic/QuestHintList.h"
#include "game/quest/QuestLogicObjectChapter3Telescope.h"
#include "game/quest/QuestLogicObjectErasingBoard.h"
#include "game/quest/QuestLogicObjectPaintBoard.h"
#include "game/quest/QuestObjectEvents.h"
#include "game/quest/QuestPaintObject.h"
#include "game/quest/tests/PuzzleFixture.h"
#include "game/registry/ConstructorArguments.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceQueries.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/NullGraphics.h"

#include <array>
#include <functional>

namespace PuzzleTest {
namespace {

using Engine::Graphics::CBitmap;

// The alignment cases use it to place angles close to zero but one or two whole turns away.
constexpr float kTwoPi = 6.2831855f;

// The row length comes from the bitmap itself, with no padding between rows, so the same helper
// reads the small mask and the much wider texture. The coordinates are not checked, so they must
// lie inside the bitmap. Element 3 of the result is the alpha.
Pixel At(const CBitmap& bitmap, int32_t x, int32_t y)
{
    Pixel p{};
    std::memcpy(p.data(), bitmap.m_pPixels + (static_cast<size_t>(y) * bitmap.m_Width + x) * 4, 4);
    return p;
}

class CanvasTest : public PuzzleFixture {
protected:
    // The canvas is made over a layer of one of the loaded places, so the fixture drops its canvas
    // and puzzle before the places. Left to the members' own destruction, the order would depend
    // on how the base class declares them.
    ~CanvasTest() override
    {
        m_pCanvas = nullptr;
        m_pPuzzle = nullptr;
        m_loadedPlaces.clear();
    }

public:
    // Pixel sizes and scene sizes are separate so that a case can break one of them. By default
    // they agree at 8 x 8, which makes a scene coordinate equal to a pixel index. Cases name the
    // fields they change and inherit the rest, including an opaque mask and an opaque 3 x 3 brush.
    struct SLayer {
        int32_t bgWidth = 8, bgHeight = 8, texWidth = 8, texHeight = 8;
        float sceneWidth = 8.0f, sceneHeight = 8.0f;
        PixelFunction picture = Fill({80, 80, 80, 255});
        PixelFunction mask = Fill({0, 0, 0, 255});
        PixelFunction brush = Fill({200, 100, 50, 255});
        int32_t brushSide = 3;
    };

protected:

    // The layer "canvas" of a loaded place: "Background" and "Texture" over the scene rectangle at (0, 0), "mask"
    // and "brush", each bound to a sprite of the given pixels. Also "tool" (a plain object) and "board".
    PlaceSDK::CPlaceLayerInstance* WriteLayer(const SLayer& layer)
    {
        TestSupport::CPlaceBuilder place;
        place.Layer("canvas");
        place.Object("Background").Sprite(1).Size(layer.sceneWidth, layer.sceneHeight);
        place.Object("Texture").Sprite(1).Size(layer.sceneWidth, layer.sceneHeight);
        place.Object("mask").Sprite(1).Size(layer.sceneWidth, layer.sceneHeight);
        place.Object("brush").Sprite(1).Size(3, 3);
        place.Layer("items");
        place.Object("tool").Sprite(1).Size(10, 10);
        place.Object("other").Sprite(1).Size(10, 10);
        m_placePath = WritePlace("paint", place);
        MarkSprites("canvas");
        // The last loaded place is taken to be the one just written, so no other place may be
        // written between the two calls.
        PlaceSDK::CPlaceLayerInstance* pLayer = m_loadedPlaces.back()->GetLayer("canvas");
        const auto Bind = [&](const char* pObject, CSpriteInstance* pSprite) {
            Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(&pLayer->GetObject(pObject)->GetObject())
                ->SetSpriteInstance(pSprite);
        };
        Bind("Background", Sprite("bg", layer.bgWidth, layer.bgHeight, Fill({0, 0, 0, 255})));
        Bind("Texture", Sprite("tex", layer.texWidth, layer.texHeight, layer.picture));
        // The mask takes its size from the background, so the sizes that can disagree here are
        // those of the background and the texture.
        Bind("mask", Sprite("mask", layer.bgWidth, layer.bgHeight, layer.mask));
        // The brush is kept as a member because the canvas constructor takes its sprite as an
        // argument of its own, beside the layer. The scene size of "brush" stays 3 x 3 whatever
        // the number of pixels on its side.
        m_pBrush = Sprite("brush", layer.brushSide, layer.brushSide, layer.brush);
        Bind("brush", m_pBrush);
        return pLayer;
    }

    template <class T = CPaintCanvas>
    T& MakeCanvas(const SLayer& layer = {}, float fPercent = 90.0f)
    {
        // Every call writes a new place with new sprites, so wiped pixels do not carry over from
        // one canvas to the next.
        PlaceSDK::CPlaceLayerInstance* pLayer = WriteLayer(layer);
        m_pCanvas = Engine::CRefPtr<CPaintCanvas>(
            new T(&m_app, pLayer, m_pBrush, m_part.GetTextureSet(), fPercent, m_part.GetResources().GetTextFont()));
        // The fixture's pointer is what keeps the canvas, and the next call replaces it. A
        // reference returned earlier must not be used after that.
        return static_cast<T&>(*m_pCanvas);
    }
    TestSupport::CNullHardwareTexture& Hardware()
    {
        // The canvas has no texture until EnsureTexture has succeeded, so this must come after it.
        // The cast is unchecked and relies on the application running on the null driver.
        return static_cast<TestSupport::CNullHardwareTexture&>(*m_pCanvas->GetTexture()->GetHardwareTexture());
    }

    CSpriteInstance* m_pBrush = nullptr;
    std::string m_placePath;
    Engine::CRefPtr<CPaintCanvas> m_pCanvas;
};

// A canvas whose build takes a quarter of a second of the clock.
template <class TBase>
class CSlowCanvas : public TBase {
public:
    using TBase::TBase;
    // Null until the test sets it. It has to be set before EnsureTexture, because the build uses
    // it without a check.
    TestSupport::CFakeClock* m_pClock = nullptr;

protected:
    // The clock moves inside the build itself, so whatever the canvas does around its build to the
    // input's timer shows up in the time measured by the test.
    int64_t BuildCoverage() override
    {
        m_pClock->Advance(250);
        return TBase::BuildCoverage();
    }
};

// Wiping is timed on the input's clock: the erase canvas's build is left out of it, the paint canvas's is not.
TEST_F(CanvasTest, TheEraseCanvasBuildsOutsideTheInputsClock)
{
    Engine::CTimer& clock = m_app.GetInput()->GetTimer();
    auto& erase = MakeCanvas<CSlowCanvas<CEraseCanvas>>();
    erase.m_pClock = &m_app.Clock();
    // Read after the canvas is made, so that the difference covers EnsureTexture alone.
    int64_t nBefore = clock.GetTime();
    erase.EnsureTexture();
    // Without this check a build that did not run would also leave the timer unmoved and let the
    // next line pass.
    ASSERT_TRUE(erase.GetTexture());
    EXPECT_EQ(clock.GetTime() - nBefore, 0);

    auto& paint = MakeCanvas<CSlowCanvas<CPaintCanvas>>();
    paint.m_pClock = &m_app.Clock();
    nBefore = clock.GetTime();
    paint.EnsureTexture();
    // The fake clock was advanced by 250 and the timer shows 250000: the clock counts in
    // milliseconds, the timer in microseconds.
    EXPECT_EQ(clock.GetTime() - nBefore, 250000);
}

TEST_F(CanvasTest, BuildSumsTheMaskAndRefusesCanvasesItCannotHold)
{
    CPaintCanvas& canvas = MakeCanvas({.mask = [](int32_t x, int32_t) { return Pixel{0, 0, 0, uint8_t(x * 10)}; }});
    canvas.EnsureTexture();
    ASSERT_TRUE(canvas.GetTexture());
    // Eight rows of 0 + 10 + ... + 70.
    EXPECT_EQ(canvas.GetInitialCoverage(), 8 * 280);
    EXPECT_EQ(canvas.GetCoverage(), canvas.GetInitialCoverage());
    // The texture is a fixed square however small the layer is. An 8 x 8 picture fills just its
    // corner, which is why the drawn quad later ends at 8/1024 of the texture.
    EXPECT_EQ(canvas.GetTextureBitmap()->m_Width, CPaintCanvas::kTextureSide);
    EXPECT_EQ(CPaintCanvas::kTextureUsage, 4);
    EXPECT_EQ(CEraseCanvas::kTextureUsage, 8);

    struct SCase {
        SLayer layer;
        std::string message;
    };
    // Each case breaks one rule and keeps the others. The 1025 pixel case gives background and
    // texture the same width, so it gets past the size comparison and fails for being one pixel
    // wider than the 1024 pixel texture. The last mask has colour but no alpha, which shows that
    // colour does not count as coverage. The trailing space in the first message belongs to the
    // expected text.
    const std::vector<SCase> cases = {
        {{.bgWidth = 100, .bgHeight = 80, .texWidth = 90, .texHeight = 80},
         "Texture size of bg (100, 80) <> tex (90, 80) "},
        {{.bgWidth = 1025, .bgHeight = 8, .texWidth = 1025, .texHeight = 8}, "Bad canvas layer 'canvas': too large"},
        {{.sceneWidth = 0.0f}, "Bad canvas layer 'canvas': zero size"},
        {{.mask = Fill({9, 9, 9, 0})}, "Bad canvas layer 'canvas': no coverage"},
    };
    for (const SCase& c : cases) {
        CPaintCanvas& refused = MakeCanvas(c.layer);
        EXPECT_EQ(TestSupport::ErrorOf([&] { refused.EnsureTexture(); }), c.message);
        // A refusal must leave no half-made texture behind, since a texture is what tells a caller
        // that the canvas is ready.
        EXPECT_FALSE(refused.GetTexture());
    }
    // The threshold is the share of coverage that may remain: 50 percent gives 0.5, and 100
    // percent gives 0, so everything has to be wiped.
    EXPECT_EQ(MakeCanvas({}, 100.0f).GetThreshold(), 0.0f);
}

TEST_F(CanvasTest, AStampBlendsByTheBrushAlphaAndLeavesTransparentBrushPixelsAlone)
{
    // A 3 x 3 brush of colour (200, 100, 50): alpha 255 in its centre, 128 on the left column, 0 elsewhere.
    const auto brush = [](int32_t x, int32_t y) {
        // The centre is tested before the left column, and that column has alpha 128 in all three
        // rows. One stamp therefore meets an opaque pixel, three half transparent ones and five
        // that must change nothing.
        return Pixel{200, 100, 50, uint8_t(x == 1 && y == 1 ? 255 : x == 0 ? 128 : 0)};
    };
    CPaintCanvas& canvas = MakeCanvas({.mask = Fill({0, 0, 0, 200}), .brush = brush});
    canvas.EnsureTexture();
    Engine::Geometry::CIntRect rect;
    EXPECT_TRUE(canvas.StampBrush(rect, 4.0f, 4.0f));
    // A brush of side 3 centred on 4 covers pixels 3, 4 and 5. The right and bottom edges of the
    // rectangle are exclusive, hence 6.
    EXPECT_EQ(rect, (Engine::Geometry::CIntRect{3, 3, 6, 6}));
    const CBitmap& mask = *canvas.GetMaskBitmap();
    const CBitmap& texture = *canvas.GetTextureBitmap();
    // Opaque: the mask goes to 0, the colour to (b x 255) / 256.
    EXPECT_EQ(At(mask, 4, 4)[3], 0);
    // 200 x 255 / 256 is 199.2 and is cut to 199. Because the divisor is 256, even an opaque brush
    // leaves a value one below its own colour.
    EXPECT_EQ(At(texture, 4, 4), (Pixel{199, 99, 49, 255}));
    // Alpha 128: n = min(127, 200), (b x 128 + c x 127) / 256.
    EXPECT_EQ(At(mask, 3, 4)[3], 127);
    // The weights 128 and 127 add up to 255 while the divisor is 256. For the first channel that
    // is (25600 + 10160) / 256 = 139.7, cut to 139; the other two come to 89 and 64.
    EXPECT_EQ(At(texture, 3, 4), (Pixel{uint8_t((200 * 128 + 80 * 127) / 256), uint8_t((100 * 128 + 80 * 127) / 256),
                                         uint8_t((50 * 128 + 80 * 127) / 256), 255}));
    // Alpha 0: nothing changes.
    EXPECT_EQ(At(mask, 5, 4)[3], 200);
    EXPECT_EQ(At(texture, 5, 4), (Pixel{80, 80, 80, 255}));
    // The centre loses its whole 200 and the three pixels of the left column lose 200 - 127 = 73
    // each, so 12800 falls to 12381. The running coverage has to match the mask without being
    // summed again.
    EXPECT_EQ(canvas.GetCoverage(), 64 * 200 - 200 - 3 * 73);

    // Half outside at the corner: only the pixels inside change, the rectangle is clamped.
    EXPECT_TRUE(canvas.StampBrush(rect, 0.0f, 0.0f));
    // The unclamped stamp would run from -1 to 2 on both axes. Its centre falls on pixel (0, 0)
    // and its left column lies off the canvas.
    EXPECT_EQ(rect, (Engine::Geometry::CIntRect{0, 0, 2, 2}));
    EXPECT_EQ(At(mask, 0, 0)[3], 0);
    // This pixel is inside the stamp, but under a brush pixel of alpha 0, so it keeps its 200.
    EXPECT_EQ(At(mask, 0, 1)[3], 200);
    EXPECT_EQ(At(texture, 2, 2), (Pixel{80, 80, 80, 255}));
}

TEST_F(CanvasTest, TheEraseStampLowersOnlyTheTextureAlpha)
{
    CEraseCanvas& canvas =
        MakeCanvas<CEraseCanvas>({.picture = Fill({80, 70, 60, 255}), .brush = [](int32_t x, int32_t) {
                                      // The three columns of the brush have alpha 0, 128 and 255,
                                      // so one stamp shows all the outcomes side by side. Its odd
                                      // colour (1, 2, 3) would be seen at once if it leaked into
                                      // the picture.
                                      return Pixel{1, 2, 3, uint8_t(x == 0 ? 0 : x == 1 ? 128 : 255)};
                                  }});
    canvas.EnsureTexture();
    EXPECT_EQ(canvas.GetInitialCoverage(), 64 * 255);
    Engine::Geometry::CIntRect rect;
    EXPECT_TRUE(canvas.StampBrush(rect, 4.0f, 4.0f));
    const CBitmap& texture = *canvas.GetTextureBitmap();
    EXPECT_EQ(At(texture, 3, 4), (Pixel{80, 70, 60, 255}));
    // The alpha left is at most 255 minus the brush alpha, here 255 - 128 = 127. Red, green and
    // blue stay as they were, unlike on the paint canvas.
    EXPECT_EQ(At(texture, 4, 4), (Pixel{80, 70, 60, 127}));
    EXPECT_EQ(At(texture, 5, 4), (Pixel{80, 70, 60, 0}));
    // The middle column drops from 255 to 127 and so loses 128 per pixel, the right column loses
    // all 255 and the left one nothing: 16320 - 384 - 765 = 15171.
    EXPECT_EQ(canvas.GetCoverage(), 64 * 255 - 3 * 128 - 3 * 255);
}

// A canvas 200 x 16 (scene and pixels), a fully opaque mask and a 1 x 1 opaque brush: each stamp clears one pixel.
CanvasTest::SLayer WideLayer()
{
    // With one opaque pixel per stamp, the coverage lost divided by 255 is the number of different
    // pixels hit. The stroke tests count their stamps that way.
    return {.bgWidth = 200, .bgHeight = 16, .texWidth = 200, .texHeight = 16, .sceneWidth = 200.0f,
            .sceneHeight = 16.0f, .brushSide = 1};
}

TEST_F(CanvasTest, AStrokeStampsAtMostThreeTimesFromItsStartAndUploadsTheUnion)
{
    CPaintCanvas& canvas = MakeCanvas(WideLayer());
    canvas.EnsureTexture();
    const CBitmap& mask = *canvas.GetMaskBitmap();
    // No movement: one stamp.
    EXPECT_TRUE(canvas.Stroke(10.0f, 8.0f, 0.0, 10.0f, 8.0f));
    EXPECT_EQ(canvas.GetCoverage(), canvas.GetInitialCoverage() - 255);
    EXPECT_EQ(Hardware().m_updateRects.back(), (Engine::Geometry::CIntRect{10, 8, 11, 9}));
    // 160 pixels with a spacing of 0.05 x 1024 = 51.2: three stamps, a third of the way apart, the end left alone.
    EXPECT_TRUE(canvas.Stroke(20.0f, 4.0f, 0.0, 180.0f, 4.0f));
    // 160 / 51.2 is 3.1, which gives three stamps 160 / 3 = 53.3 pixels apart: at 20, 73.3 and
    // 126.7. The last lands on pixel 127, so positions are rounded to the nearest pixel.
    for (int32_t x : {20, 73, 127})
        EXPECT_EQ(At(mask, x, 4)[3], 0) << x;
    EXPECT_EQ(At(mask, 180, 4)[3], 255);
    EXPECT_EQ(canvas.GetCoverage(), canvas.GetInitialCoverage() - 4 * 255);
    // One upload covers all three stamps, from pixel 20 to the exclusive edge 128 just after the
    // last one, and is a single row high.
    EXPECT_EQ(Hardware().m_updateRects.back(), (Engine::Geometry::CIntRect{20, 4, 128, 5}));
    // Far longer: still three, and those beyond the canvas change nothing.
    EXPECT_TRUE(canvas.Stroke(0.0f, 12.0f, 0.0, 300.0f, 12.0f));
    // 300 pixels would hold five spacings, but the cap of three puts the stamps at 0, 100 and 200.
    // The canvas ends at column 199, so two of them count, and with the four before that makes
    // six.
    EXPECT_EQ(canvas.GetCoverage(), canvas.GetInitialCoverage() - 6 * 255);
}

TEST_F(CanvasTest, TheEraseStrokeSpacingFollowsTheDeviceUnderTouch)
{
    // 100 pixels: without touch one stamp; under touch 0.04, 0.05 and 0.025 of 1024 give 2, 1 and 3 stamps.
    const std::vector<std::pair<int32_t, int32_t>> cases = {{0, 1}, {1, 2}, {2, 1}, {3, 3}, {4, 3}};
    // The number of spacings is cut down to a whole number and is at least one. 100 / 40.96 = 2.4
    // gives two stamps, 100 / 51.2 = 1.95 gives one and 100 / 25.6 = 3.9 gives three.
    for (const auto& [nDevice, nStamps] : cases) {
        m_app.SetTouch(nDevice);
        // Each device gets a fresh canvas, made after the touch setting, so its coverage loss
        // comes from a single stroke.
        CEraseCanvas& canvas = MakeCanvas<CEraseCanvas>(WideLayer());
        canvas.EnsureTexture();
        canvas.Stroke(10.0f, 8.0f, 0.0, 110.0f, 8.0f);
        EXPECT_EQ(canvas.GetInitialCoverage() - canvas.GetCoverage(), nStamps * 255) << nDevice;
    }
    m_app.SetTouch(0);
}

TEST_F(CanvasTest, CompletionShowsTheFractionAndFadesOut)
{
    // Four pixels of coverage, 50 %: threshold 0.5.
    CPaintCanvas& canvas = MakeCanvas(
        {.mask = [](int32_t x, int32_t y) { return Pixel{0, 0, 0, uint8_t(y == 0 && x < 4 ? 255 : 0)}; },
         .brushSide = 1},
        50.0f);
    canvas.EnsureTexture();
    // Nothing to clear there: no change, and nothing shown done.
    EXPECT_FALSE(canvas.Stroke(6.0f, 6.0f, 0.0, 6.0f, 6.0f));
    // The mask is 0 at (6, 6), so the stroke has nothing to take away. It reports no change, which
    // lets a caller tell wiping from mere movement.
    EXPECT_EQ(canvas.GetShownFraction(), 0.0f);
    canvas.Stroke(0.0f, 0.0f, 0.0, 0.0f, 0.0f);
    // The shown fraction is measured against the amount asked for and not the whole canvas. One
    // pixel of four is 25 percent wiped, which is half of the required 50.
    EXPECT_FLOAT_EQ(canvas.GetShownFraction(), 0.5f);
    EXPECT_FALSE(canvas.IsComplete());
    canvas.Update(1.0);
    // Time passed before completion does not count toward the fade.
    EXPECT_EQ(canvas.GetFade(), 1.0f);
    canvas.Stroke(1.0f, 0.0f, 0.0, 1.0f, 0.0f);
    // Two pixels of four leave exactly the threshold of 0.5, so reaching it is enough.
    EXPECT_TRUE(canvas.IsComplete());
    EXPECT_FLOAT_EQ(canvas.GetShownFraction(), 1.0f);
    // A complete canvas takes no more strokes.
    EXPECT_FALSE(canvas.Stroke(2.0f, 0.0f, 0.0, 2.0f, 0.0f));
    EXPECT_EQ(At(*canvas.GetMaskBitmap(), 2, 0)[3], 255);
    canvas.Update(0.5);
    // The fade is not linear: after half a second a quarter is left, and after a whole second
    // nothing.
    EXPECT_FLOAT_EQ(canvas.GetFade(), 0.25f);
    canvas.Update(0.5);
    EXPECT_EQ(canvas.GetFade(), 0.0f);
}

TEST_F(CanvasTest, TheTextureQuadSpansTheTruncatedScreenRectangle)
{
    TestSupport::CGraphics_Null& graphics = m_app.Graphics();
    if (graphics.GetQuadBatch().GetVertexBuffer() == nullptr) {
        ASSERT_TRUE(graphics.CreateQuadBatch());
    }
    for (bool bErase : {false, true}) {
        CPaintCanvas& canvas = bErase ? MakeCanvas<CEraseCanvas>() : MakeCanvas();
        canvas.EnsureTexture();
        // Shown by its object through a view that scales by 10.5 and moves by (100.7, 50.2).
        Engine::Geometry::CMatrix23 view;
        view.a = view.d = 10.5f;
        view.tx = 100.7f;
        view.ty = 50.2f;
        // The canvas is shown with its view, then updated, then drawn. The update is given no
        // time, so the fade stays at 1 and the alphas below depend on the draw call alone.
        canvas.Show(view);
        canvas.Update(0.0);
        graphics.ClearCalls();
        canvas.Render(0.5f);
        // The layer's other sprites draw through the place; the canvas texture is the quad over the used corner.
        std::vector<Engine::Graphics::CQuadVertex> quad;
        // The canvas's quad is recognised by its texture coordinate: 8 / 1024 = 0.0078 lies
        // between 0 and 0.01. A larger layer or a smaller texture would need another limit.
        for (const TestSupport::SGraphicsCall& draw : graphics.CallsNamed("gDrawPrimitive")) {
            std::vector<Engine::Graphics::CQuadVertex> vertices = TestSupport::VerticesOf(draw);
            if (vertices.size() == 4 && vertices[2].u > 0.0f && vertices[2].u < 0.01f)
                quad = vertices;
        }
        ASSERT_EQ(quad.size(), 4u);
        EXPECT_EQ(quad[0].x, 100.0f);
        EXPECT_EQ(quad[0].y, 50.0f);
        // The far corner is 100.7 + 8 x 10.5 = 184.7, cut to 184, and 50.2 + 84 = 134.2, cut to
        // 134. Both corners are truncated, not rounded.
        EXPECT_EQ(quad[2].x, 184.0f);
        EXPECT_EQ(quad[2].y, 134.0f);
        EXPECT_FLOAT_EQ(quad[2].u, 8.0f / 1024.0f);
        EXPECT_FLOAT_EQ(quad[2].v, 8.0f / 1024.0f);
        // Paint: alpha to the fourth before completion; erase: twice the alpha (fade 1).
        const uint32_t nAlpha = quad[0].color >> 24;
        // With an alpha of 0.5 the paint canvas draws at 0.5 to the fourth, 0.0625, and the erase
        // canvas at 2 x 0.5 = 1. The expected paint value goes through the engine's own colour
        // conversion so that its rounding matches.
        EXPECT_EQ(nAlpha, bErase ? 255u : Engine::CColor::WhiteWithAlpha(0.0625f) >> 24) << bErase;
    }
}

// --- The objects ---

class PaintObjectTest : public CanvasTest {
protected:
    // The panel has to exist before any test selects or adds an item, because those calls go
    // straight through the part's inventory.
    PaintObjectTest() { m_part.GetWindows().SetInventory(Engine::CRefPtr<CInventoryPanel>(new CInventoryPanel())); }

    // The object of the class over the layer, with the tool and the wrong-item text, in the current location.
    template <class T>
    T& MakeObject(const char* pClass, SLayer layer = WideLayer(), bool bTool = true)
    {
        // The place comes first, since the block's properties and the place objects bound further
        // down all refer to it by path or pointer.
        WriteLayer(layer);
        LogicSDK::CLogicBlock* pBlock =
            TestSupport::AddBlock(m_document, m_pLayer, m_document.CreateObjectBlock(), "paint");
        TestSupport::SetPlaceLayer(pBlock->m_properties, "PlaceLayer", m_placePath.c_str(), "canvas");
        TestSupport::SetFloat(pBlock->m_properties, "CompletePercent", 50.0f);
        TestSupport::SetString(pBlock->m_properties, "MessageTextID", "COMBINE_WRONG");
        TestSupport::SetString(pBlock->m_properties, "PlaySoundFX", "chapter4/location_taverna/brush_erase");
        PlaceSDK::CPlaceFile& place = *m_loadedPlaces.back();
        // Without the tool property the block names no tool, though the "tool" object itself is
        // still made and registered.
        if (bTool)
            TestSupport::SetObject(pBlock->m_properties, "PlaceObject2",
                                   {Engine::CString(m_placePath.c_str()), "items", {"tool"}});
        m_pTool = m_part.GetControllerTable().Create<CQuestObject>(&m_part);
        m_pTool->BindPlaceObject(place.GetLayer("items")->GetObject("tool"));
        m_pOther = m_part.GetControllerTable().Create<CQuestObject>(&m_part);
        m_pOther->BindPlaceObject(place.GetLayer("items")->GetObject("other"));
        // Just the tool is registered with the chapter. "other" has a quest object too, but a
        // lookup by its place object finds none, and the refusal test for the paint board relies
        // on that.
        m_part.GetChapter().RegisterPlaceObject(&m_pTool->GetPlaceObject()->GetObject(), m_pTool,
                                                m_pTool->GetObjectBlock());

        Engine::Reflection::CValueList args;
        Engine::Reflection::CValue partGame;
        BoxPartGameArgument(partGame, &m_part);
        args.PushBack(partGame);
        // The object is made by its class name through the type registry, with the game part as
        // its boxed argument, so a class that is not registered fails here. The controller table
        // then adopts it, whereas the two items above were created by the table itself.
        auto* pObject = Engine::Reflection::CreateInstanceOf<CQuestObject>(
            Engine::Reflection::GetTypeRegistry().GetInstance().FindType(pClass), args, &m_part.GetObjectPool());
        m_part.GetControllerTable().Adopt(pObject);
        // The block and the place object are bound before the registration, which reads both of
        // them back from the object.
        pObject->BindObjectBlock(pBlock);
        pObject->BindPlaceObject(place.GetLayer("canvas")->GetObject("Background"));
        m_part.GetChapter().RegisterPlaceObject(&pObject->GetPlaceObject()->GetObject(), pObject,
                                                pObject->GetObjectBlock());
        m_pLocation = m_part.GetControllerTable().Create<CQuestLocationController>(&m_part, nullptr);
        pObject->SetLocation(m_pLocation);
        // The object's own location is made the current one. A later test clears it again to show
        // that an object elsewhere sends no events.
        m_part.GetChapter().SetCurrentLocation(m_pLocation);
        // A cast to a reference throws when the named class is not a T, so a wrong pair of name
        // and type does not go unnoticed.
        return dynamic_cast<T&>(*pObject);
    }
    // The mouse at (x, y), moved by (dx, dy), the button now and before; the object over it.
    void Pointer(CQuestObject& object, float x, float y, float dx, float dy, bool bDown, bool bBefore)
    {
        // The movement is turned into a previous position, (x - dx, y - dy), and both points are
        // cut to whole pixels.
        m_mouse.ReachFrom(static_cast<int32_t>(x - dx), static_cast<int32_t>(y - dy), static_cast<int32_t>(x),
                          static_cast<int32_t>(y), bDown, bBefore);
        // The hover is reported directly, without any hit test, so the pointer counts as over the
        // object wherever it is. The object's next UpdateStep acts on this state, so Pointer has
        // to come before it.
        object.OnHover(0.0, 0.05);
    }
    void Select(CQuestObject* pItem) { m_part.GetInventory()->TakeItem(pItem); }
    // How many wrong-item texts the steps showed.
    int32_t Messages()
    {
        // The answer is 0 or 1, whether a text is up at all. Clearing it afterwards means the next
        // call sees just what was shown since.
        const int32_t n = m_part.GetMessages().GetFloatingText().IsEmpty() ? 0 : 1;
        m_part.GetMessages().ClearFloating();
        return n;
    }

    CQuestObject* m_pTool = nullptr;
    CQuestObject* m_pOther = nullptr;
    CQuestLocationController* m_pLocation = nullptr;
};

TEST_F(PaintObjectTest, TheWidgetClassesAreMadeByNameWithTheBrushCursor)
{
    for (const char* pClass : {"CQuestPaintObject", "CQuestErasingObject"}) {
        CQuestObject& object = MakeObject<CQuestObject>(pClass);
        EXPECT_EQ(object.GetCursorType(), 6) << pClass;
        EXPECT_TRUE(object.NeedsPreparation());
        EXPECT_TRUE(object.HasCustomRender());
        object.Hide();
        // A hidden object gives up its own drawing, so the flag follows visibility and is not
        // fixed by the class.
        EXPECT_FALSE(object.HasCustomRender());
    }
    EXPECT_NE(Engine::Reflection::GetTypeRegistry().GetInstance().FindType("CQuestLogicObjectPaintBoard"), nullptr);
}

TEST_F(PaintObjectTest, AWrongItemShowsTheMessageOncePerPressAndTheToolStrokes)
{
    auto& paint = MakeObject<CQuestPaintObject>("CQuestPaintObject");
    paint.PrepareForLocation();
    ASSERT_TRUE(paint.GetCanvas()->GetTexture());
    EXPECT_EQ(paint.GetTool(), m_pTool);
    const int32_t nFull = paint.GetCanvas()->GetInitialCoverage();

    Select(m_pOther);
    Pointer(paint, 50, 8, 10, 0, true, false);
    // The button is down now and was up before, which makes this a new press. The second step has
    // it down in both, so it belongs to the same press.
    paint.UpdateStep(0.0, 0.05, true);
    Pointer(paint, 60, 8, 10, 0, true, true);
    paint.UpdateStep(0.1, 0.05, true);
    EXPECT_EQ(Messages(), 1);
    EXPECT_EQ(paint.GetCanvas()->GetCoverage(), nFull);
    Pointer(paint, 60, 8, 0, 0, false, true);
    paint.UpdateStep(0.15, 0.05, true);
    Pointer(paint, 60, 8, 0, 0, true, false);
    paint.UpdateStep(0.2, 0.05, true);
    EXPECT_EQ(Messages(), 1);
    // Never during a location change.
    Pointer(paint, 60, 8, 0, 0, false, true);
    paint.UpdateStep(0.25, 0.05, true);
    // A running tween stands for the location change. The press that follows is as new as the two
    // before it and differs from them just in this.
    m_part.GetTransition().StartTweens(nullptr);
    m_part.GetTransition().AddTween(0.0f, 1.0f, 0.0, 1.0);
    Pointer(paint, 60, 8, 0, 0, true, false);
    paint.UpdateStep(0.3, 0.05, true);
    EXPECT_EQ(Messages(), 0);
    m_part.GetTransition().End();

    // The tool strokes from p back toward p - m; held still it does nothing. The sound starts once.
    Select(m_pTool);
    Pointer(paint, 60, 8, 0, 0, true, true);
    paint.UpdateStep(0.35, 0.05, true);
    EXPECT_EQ(paint.GetCanvas()->GetCoverage(), nFull);
    // The stroke runs from the pointer's present place (60, 8) back to (50, 8). Ten pixels are
    // less than one spacing, so there is a single stamp at the start, and the far end keeps its
    // 255.
    Pointer(paint, 60, 8, 10, 0, true, true);
    paint.UpdateStep(0.4, 0.05, true);
    EXPECT_EQ(At(*paint.GetCanvas()->GetMaskBitmap(), 60, 8)[3], 0);
    EXPECT_EQ(At(*paint.GetCanvas()->GetMaskBitmap(), 50, 8)[3], 255);
    EXPECT_EQ(Messages(), 0);
}

TEST_F(PaintObjectTest, PaintEventsReachOnlyAnOpenBoardAndOnlyFromItsTarget)
{
    auto& paint = MakeObject<CQuestPaintObject>("CQuestPaintObject", {.mask = [](int32_t x, int32_t y) {
        return Pixel{0, 0, 0, uint8_t(x == 4 && y == 4 ? 255 : 0)};
    }});
    paint.PrepareForLocation();
    Select(m_pTool);
    // Completed and faded without a board: the event is dropped.
    Pointer(paint, 4, 4, 1, 0, true, true);
    paint.UpdateStep(0.0, 1.0, true);
    // The mask has a single pixel of coverage, at (4, 4), so one stroke there finishes the canvas.
    ASSERT_TRUE(paint.GetCanvas()->IsComplete());
    paint.UpdateStep(0.0, 1.0, true);

    Block("CQuestLogicObjectPaintBoard", m_placePath);
    TestSupport::SetObject(Properties(), "CustomParamMain1", {Engine::CString(m_placePath.c_str()), "canvas", {"Background"}});
    auto& board = Open<CQuestLogicObjectPaintBoard>();
    // The board finds its target through the place object named in its block: "Background", to
    // which the paint object was bound and under which it was registered.
    EXPECT_EQ(board.GetTarget(), &paint);
    // Another sender, another event class: the board stays open.
    CQuestPaintObjectEvent fromOther(m_pOther);
    EXPECT_FALSE(board.OnObjectEvent(fromOther.AsValue()));
    CQuestErasingObjectEvent erasing(&paint);
    CQuestCircleObjectEvent circle(&paint, true);
    EXPECT_FALSE(board.OnObjectEvent(erasing.AsValue()));
    EXPECT_FALSE(board.OnObjectEvent(circle.AsValue()));
    EXPECT_FALSE(board.IsCompleted());
    // An object outside the current location sends nothing.
    m_part.GetChapter().SetCurrentLocation(nullptr);
    // The board is active in the object's own location while the chapter has no current one, so
    // the step below has a listener at hand and still must not reach it.
    m_pLocation->SetActiveLogicObject(&board);
    paint.UpdateStep(0.0, 0.05, false);
    EXPECT_FALSE(board.IsCompleted());
    // The finished canvas had already reported once, before the board existed. It reports again on
    // a played step, so a board opened after the painting is not left waiting.
    m_part.GetChapter().SetCurrentLocation(m_pLocation);
    // The target's next played step completes it.
    paint.UpdateStep(0.0, 0.05, true);
    EXPECT_TRUE(board.IsCompleted());
    // A completed board refuses even the right event from the right sender, so it cannot be
    // finished twice.
    EXPECT_FALSE(board.OnObjectEvent(CQuestPaintObjectEvent(&paint).AsValue()));
}

TEST_F(PaintObjectTest, TheBoardHintPointsAtTheTargetWhileTheToolIsInTheInventory)
{
    auto& paint = MakeObject<CQuestPaintObject>("CQuestPaintObject");
    paint.PrepareForLocation();
    Block("CQuestLogicObjectPaintBoard", m_placePath);
    TestSupport::SetObject(Properties(), "CustomParamMain1", {Engine::CString(m_placePath.c_str()), "canvas", {"Background"}});
    auto& board = Open<CQuestLogicObjectPaintBoard>();
    CQuestHintList list(&m_part);
    RestoreObjectFlag1(false);
    EXPECT_FALSE(board.AddHints(7, list, true));
    m_part.GetInventory()->AddItem(m_pTool, false, true);
    ASSERT_TRUE(board.OnObjectEvent(CQuestPaintObjectEvent(&paint).AsValue()));
    ASSERT_TRUE(board.IsCompleted());
    // Completion does not silence this board's hint while the tool is in the inventory. The
    // erasing board behaves differently and gives no hint once it is done.
    EXPECT_TRUE(board.AddHints(7, list, true));
    ASSERT_EQ(list.GetEntries().size(), 1u);
    EXPECT_EQ(list.GetEntries()[0].GetKind(), CQuestHintEntry::kKindTarget);
    EXPECT_EQ(list.GetEntries()[0].GetData(), m_pTool);
}

TEST_F(PaintObjectTest, ABoardWithoutAQuestObjectIsRefused)
{
    MakeObject<CQuestPaintObject>("CQuestPaintObject");
    Block("CQuestLogicObjectPaintBoard", m_placePath);
    TestSupport::SetObject(Properties(), "CustomParamMain1", {Engine::CString(m_placePath.c_str()), "items", {"other"}});
    // The lookup happens while the board is being opened, so the whole call is wrapped, and the
    // message names the place object that was not found.
    EXPECT_EQ(TestSupport::ErrorOf([&] { Open<CQuestLogicObjectPaintBoard>(); }),
              "CQuestLogicObjectPaintBoard::Init(...) : FAILED : no quest object for 'other'");
}

TEST_F(PaintObjectTest, TheErasingObjectCompletesOnceAndLetsItsTexturesGo)
{
    auto& erase = MakeObject<CQuestErasingObject>(
        "CQuestErasingObject", {.picture = [](int32_t x, int32_t y) {
            // The erase canvas takes its coverage from the picture's alpha. The mask is opaque
            // everywhere here, yet the single opaque picture pixel at (4, 4) is all there is to
            // wipe, and one stamp finishes it.
            return Pixel{9, 9, 9, uint8_t(x == 4 && y == 4 ? 255 : 0)};
        }, .brushSide = 1});
    erase.PrepareForLocation();
    Block("CQuestLogicObjectPaintBoard", m_placePath);
    TestSupport::SetObject(Properties(), "CustomParamMain1", {Engine::CString(m_placePath.c_str()), "canvas", {"Background"}});
    auto& board = Open<CQuestLogicObjectPaintBoard>();
    m_pLocation->SetActiveLogicObject(&board);
    Select(m_pTool);
    // A new press never strokes, even with movement reported.
    Pointer(erase, 4, 4, 3, 0, true, false);
    erase.UpdateStep(0.0, 0.05, true);
    EXPECT_FALSE(erase.GetCanvas()->IsComplete());
    Pointer(erase, 4, 4, 3, 0, true, true);
    erase.UpdateStep(0.0, 0.05, true);
    ASSERT_TRUE(erase.GetCanvas()->IsComplete());
    // Being wiped does not disable the object at once. It stays until the fade has run, which the
    // next step of a whole second covers, and then lets its texture go.
    EXPECT_TRUE(erase.IsEnabled());
    erase.UpdateStep(0.0, 1.0, true);
    EXPECT_FALSE(erase.IsEnabled());
    EXPECT_FALSE(erase.GetCanvas()->GetTexture());
    // The open board is the paint board, which does not accept an erasing object's event even from
    // its own target.
    EXPECT_FALSE(board.IsCompleted());
}

TEST_F(PaintObjectTest, BehindAMiniGameTheWidgetsStepWithNoLocationPlayed)
{
    auto& paint = MakeObject<CQuestPaintObject>("CQuestPaintObject");
    // The step behind a mini-game reaches the object through the chapter's list of quest objects,
    // so it has to be added there.
    m_part.GetChapter().AddQuestObject(&paint);
    ASSERT_FALSE(paint.GetCanvas());
    m_part.UpdateBehindMiniGame(1.0, 0.05);
    // The step creates the canvas by itself, without PrepareForLocation having been called.
    EXPECT_TRUE(paint.GetCanvas());
    // Inactive: a held tool does not paint.
    paint.PrepareForLocation();
    Select(m_pTool);
    // The same held movement paints in the tool test, where the step is an active one. That makes
    // the unchanged coverage below the effect of the inactive step.
    Pointer(paint, 60, 8, 10, 0, true, true);
    m_part.UpdateBehindMiniGame(1.1, 0.05);
    EXPECT_EQ(paint.GetCanvas()->GetCoverage(), paint.GetCanvas()->GetInitialCoverage());
}


// --- The erasing board ---

TEST_F(PaintObjectTest, TheErasingBoardFinishesOnlyOnItsOwnObjectsWipedCanvas)
{
    auto& erase = MakeObject<CQuestErasingObject>("CQuestErasingObject");
    erase.PrepareForLocation();
    Block("CQuestLogicObjectErasingBoard", m_placePath);
    TestSupport::SetObject(Properties(), "CustomParamMain1", {Engine::CString(m_placePath.c_str()), "canvas", {"Background"}});
    auto& board = Open<CQuestLogicObjectErasingBoard>();
    EXPECT_EQ(board.GetType(), CQuestLogicObjectErasingBoard::GetStaticType());
    EXPECT_NE(Engine::DynamicCast<CQuestLogicObject>(&board), nullptr);
    EXPECT_EQ(board.GetBoardObject(), &erase);
    // First the right event class from the wrong sender, then the wrong class from the right
    // sender: the board checks both.
    EXPECT_FALSE(board.OnObjectEvent(CQuestErasingObjectEvent(m_pOther).AsValue()));
    EXPECT_FALSE(board.OnObjectEvent(CQuestPaintObjectEvent(&erase).AsValue()));
    EXPECT_FALSE(board.IsCompleted());
    EXPECT_TRUE(erase.IsEnabled());
    EXPECT_TRUE(board.OnObjectEvent(CQuestErasingObjectEvent(&erase).AsValue()));
    EXPECT_TRUE(board.IsCompleted());
    // No pixel was wiped here. The event alone finishes the board, and the board itself disables
    // its object.
    EXPECT_FALSE(erase.IsEnabled());
}

TEST_F(PaintObjectTest, TheErasingBoardPointsAtItselfWhileTheToolIsHeldEvenWithANotebookPage)
{
    auto& erase = MakeObject<CQuestErasingObject>("CQuestErasingObject");
    erase.PrepareForLocation();
    Block("CQuestLogicObjectErasingBoard", m_placePath);
    TestSupport::SetObject(Properties(), "CustomParamMain1", {Engine::CString(m_placePath.c_str()), "canvas", {"Background"}});
    TestSupport::SetObject(Properties(), "SetNotebookPageForHint", {Engine::CString(m_placePath.c_str()), "items", {"other"}});
    auto& board = Open<CQuestLogicObjectErasingBoard>();
    m_part.GetWindows().SetNotebook(CRefPtr<CNotebook>(new CNotebook));
    // The section without pages comes first, so the page "other" has to be found by searching past
    // it.
    m_part.GetNotebook()->AddSection("notes");
    m_part.GetNotebook()->AddSection("clues")->AddPage("other");
    m_part.GetInventory()->AddItem(m_pTool, false, true);
    CQuestHintList list(&m_part);
    EXPECT_TRUE(board.AddHints(3, list, true));
    ASSERT_EQ(list.GetEntries().size(), 1u);
    // The tool's hint takes precedence over the notebook page, which the block names as well.
    EXPECT_EQ(list.GetEntries()[0].GetKind(), CQuestHintEntry::kKindTarget);
    EXPECT_EQ(list.GetEntries()[0].GetData(), m_pTool);
    const Engine::Geometry::CVector2 centre = PlaceSDK::ObjectCenter(erase.GetPlaceObject()->GetObject());
    // The entry holds whole scene coordinates, cut from the centre of the board's object. For a
    // background of 200 x 16 at the origin that is (100, 8).
    EXPECT_EQ(list.GetEntries()[0].GetValue1(), static_cast<int32_t>(centre.x));
    EXPECT_EQ(list.GetEntries()[0].GetValue2(), static_cast<int32_t>(centre.y));
    // Without the tool the notebook page answers while the board is open; done, nothing does.
    m_part.GetInventory()->RemoveItem(m_pTool);
    EXPECT_TRUE(board.AddHints(3, list, true));
    // The list still holds the entry from the first call, so the new one is read from its end.
    EXPECT_EQ(list.GetEntries().back().GetKind(), CQuestHintEntry::kKindText);
    ASSERT_TRUE(board.OnObjectEvent(CQuestErasingObjectEvent(&erase).AsValue()));
    ASSERT_TRUE(board.IsCompleted());
    EXPECT_FALSE(board.AddHints(3, list, true));
}

// --- The telescope ---

class TelescopeTest : public PaintObjectTest {
protected:
    // The lens is wiped on an erasing object; the telescope's place has two rotators of 100 and 60 pixels and a
    // lens of 20 about (50, 50), turned by the angles given.
    CQuestLogicObjectChapter3Telescope& OpenTelescope(float fAngle1 = 1.0f, float fAngle2 = 2.0f)
    {
        m_pErase = &MakeObject<CQuestErasingObject>("CQuestErasingObject");
        m_pErase->PrepareForLocation();
        TestSupport::CPlaceBuilder place;
        place.Layer("bg");
        place.Object("rotator1").Sprite(1).At(0, 0).Size(100, 100);
        place.Object("rotator2").Sprite(1).At(20, 20).Size(60, 60);
        place.Object("lens").Sprite(1).At(40, 40).Size(20, 20);
        for (const char* pName : {"blur1", "blur2", "parts"})
            place.Object(pName).Sprite(1).At(0, 0).Size(100, 100);
        place.Object("skip_frame").Sprite(1).At(0, 0).Size(10, 10);
        place.Layer("@telescope");
        for (const char* pName : {"telescope_part", "blur1", "blur2"})
            place.Object(pName).Sprite(1).At(0, 0).Size(100, 100);
        place.Layer("@parts");
        place.Object("still").Sprite(1).At(0, 0).Size(100, 100);
        const std::string path = WritePlace("telescope", place);
        PlaceSDK::CPlaceLayerInstance* pBg = m_loadedPlaces.back()->GetLayer("bg");
        // The angles are set in the place before the puzzle opens, because the rings take their
        // starting angles from the place objects.
        pBg->GetObject("rotator1")->GetObject().GetTransform().angle = fAngle1;
        pBg->GetObject("rotator2")->GetObject().GetTransform().angle = fAngle2;
        Block("CQuestLogicObjectChapter3Telescope", path);
        // The puzzle's own block uses the telescope's place, while this parameter points into the
        // paint place written earlier by MakeObject, where the erasing object is bound.
        TestSupport::SetObject(Properties(), "CustomParamMain1",
                               {Engine::CString(m_placePath.c_str()), "canvas", {"Background"}});
        auto& telescope = Open<CQuestLogicObjectChapter3Telescope>();
        // Events are passed to the puzzle active in the current location, so without this WipeLens
        // would not reach the telescope.
        m_pLocation->SetActiveLogicObject(&telescope);
        return telescope;
    }
    // A selected item of that name in the inventory.
    CQuestObject* SelectItem(const char* pName)
    {
        // The item gets a place of its own because its object's name matters: "brush_big" is used
        // up by the wipe and "rag" is not.
        TestSupport::CPlaceBuilder items;
        items.Layer("brushes");
        items.Object(pName).Sprite(1).Size(10, 10);
        WritePlace("brushes", items);
        CQuestObject* pItem = m_part.GetControllerTable().Create<CQuestObject>(&m_part);
        pItem->BindPlaceObject(m_loadedPlaces.back()->GetLayer("brushes")->GetObject(pName));
        m_part.GetInventory()->AddItem(pItem, false, true);
        Select(pItem);
        return pItem;
    }
    bool Hidden(CQuestLogicObjectChapter3Telescope& telescope, const char* pName)
    {
        return telescope.GetPlaceFile()->GetLayer("bg")->GetObject(pName)->GetObject().HasFlag(
            PlaceSDK::CPlaceObject::FLAG_HIDDEN);
    }
    // The lens's erasing object reports its canvas wiped to the puzzle open in the location.
    void WipeLens()
    {
        // No canvas is wiped. The test sends the event that a wiped one would, so the telescope's
        // reaction can be checked apart from the painting.
        CQuestErasingObjectEvent event(m_pErase);
        m_part.GetInteraction().NotifyActiveLogicObject(event.AsValue());
    }
    // Presses at (x, y), moves to (tx, ty) held, and lets go.
    void Turn(float x, float y, float tx, float ty)
    {
        // Press, movement and release each need a step of their own, because a grab begins on a
        // new press and the ring turns while the button stays down.
        Mouse(x, y, true, false);
        Step();
        Mouse(tx, ty, true, true);
        Step();
        Mouse(tx, ty, false, true);
        Step();
    }

    CQuestErasingObject* m_pErase = nullptr;
};

TEST_F(TelescopeTest, TheRingsComeFromTheRotatorsAndTheLensWithTheirBandsAndTheDrawnObjectsHide)
{
    auto& telescope = OpenTelescope();
    ASSERT_EQ(telescope.GetRings().size(), 3u);
    EXPECT_EQ(telescope.GetTelescope(), m_pErase);
    // Each radius is half the object's size with 3 percent added: 50, 30 and 10 become 51.5, 30.9
    // and 10.3.
    const std::vector<float> radii{51.5f, 30.9f, 10.3f};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(telescope.GetRings()[i]->GetRadius(), radii[i], 1e-4f) << i;
        EXPECT_EQ(telescope.GetRings()[i]->IsRotator(), i < 2) << i;
    }
    // A band reaches inward to the next ring's radius: 51.5 - 30.9 and 30.9 - 10.3 both give 20.6.
    // The innermost ring has no next one, so its width is 0.
    EXPECT_NEAR(telescope.GetRings()[0]->GetWidth(), 20.6f, 1e-4f);
    EXPECT_NEAR(telescope.GetRings()[1]->GetWidth(), 20.6f, 1e-4f);
    EXPECT_EQ(telescope.GetRings()[2]->GetWidth(), 0.0f);
    EXPECT_FLOAT_EQ(telescope.GetBlur1(), std::sin(1.0f));
    EXPECT_FLOAT_EQ(telescope.GetBlur2(), std::sin(2.0f));
    for (const char* pName : {"rotator1", "rotator2", "lens", "blur1", "blur2", "parts"})
        EXPECT_TRUE(Hidden(telescope, pName)) << pName;
    EXPECT_FALSE(Hidden(telescope, "skip_frame"));
    // Only a rotator's band grabs: the lens never does.
    struct SCase {
        float x, y;
        int32_t nRing;
    };
    // The distance from the centre (50, 50) decides: 40 and 49 lie in the outer band, 20 in the
    // inner one, 0 and 5 inside the lens, and 52 just beyond the outer radius of 51.5.
    for (const SCase& c : {SCase{90, 50, 0}, SCase{50, 99, 0}, SCase{70, 50, 1}, SCase{50, 50, -1}, SCase{55, 50, -1},
                           SCase{102, 50, -1}})
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(telescope.GetRings()[i]->IsOn({c.x, c.y}), static_cast<int32_t>(i) == c.nRing) << c.x << " " << i;
}

TEST_F(TelescopeTest, ARingIsAlignedWithinTheRangeOfTheRightAngleAcrossTheTurn)
{
    struct SCase {
        float fAngle;
        bool bAligned;
    };
    // The distance is measured around the circle. A whole turn less 0.05 is 0.05 away and passes,
    // as does two turns plus 0.05, while 0.11 and a turn less 0.2 miss the range of 0.1.
    for (const SCase& c : {SCase{kTwoPi - 0.05f, true}, SCase{3.1415927f, false}, SCase{0.09f, true},
                           SCase{0.11f, false}, SCase{-0.05f, true}, SCase{2.0f * kTwoPi + 0.05f, true},
                           SCase{kTwoPi - 0.2f, false}}) {
        // The outer rotator stands in the place at the angle.
        auto& telescope = OpenTelescope(c.fAngle);
        // The cases are worked out for a right angle of 0 and a range of 0.1, so other settings
        // stop the test here and do not give misleading results below.
        ASSERT_EQ(telescope.GetRightAngle(), 0.0f);
        ASSERT_FLOAT_EQ(telescope.GetPlacementRange(), 0.1f);
        const CTelescopeRing& ring = *telescope.GetRings()[0];
        // The ring keeps the angle as the place gives it, even beyond a full turn, so the
        // comparison has to do the wrapping.
        ASSERT_EQ(ring.GetAngle(), c.fAngle);
        EXPECT_EQ(telescope.IsAligned(ring), c.bAligned) << c.fAngle;
    }
}

TEST_F(TelescopeTest, BeforeTheLensIsWipedDragsDoNothingAndABrushIsSpentWithFlashes)
{
    auto& telescope = OpenTelescope();
    Turn(90, 50, 50, 90);
    // The drag begins in the outer band and goes a quarter of the way round, so on an activated
    // telescope it would have turned this ring.
    EXPECT_FLOAT_EQ(telescope.GetRings()[0]->GetAngle(), 1.0f);
    EXPECT_FALSE(telescope.GetGrabbed());

    CQuestObject* pBrush = SelectItem("brush_big");
    // Another object's canvas is not the lens.
    EXPECT_FALSE(telescope.OnObjectEvent(CQuestErasingObjectEvent(m_pOther).AsValue()));
    EXPECT_FALSE(telescope.IsActivated());
    EXPECT_TRUE(telescope.OnObjectEvent(CQuestErasingObjectEvent(m_pErase).AsValue()));
    EXPECT_TRUE(telescope.IsActivated());
    EXPECT_FALSE(m_pErase->IsEnabled());
    EXPECT_EQ(m_part.GetInventory()->IndexOf(pBrush), -1);
    EXPECT_TRUE(pBrush->IsDone());
    EXPECT_TRUE(telescope.GetRings()[0]->IsFlashing());
    // The second ring counts as flashing from the moment of the wipe, although its value stays 0
    // for the first second.
    EXPECT_TRUE(telescope.GetRings()[1]->IsFlashing());
    EXPECT_FALSE(telescope.GetRings()[2]->IsFlashing());
    Mouse(0, 0, false, false);
    // Ring k flashes k seconds after the wipe, up in a quarter second and down in another.
    std::vector<float> ring1;
    for (int32_t i = 0; i < 30; ++i) {
        Step(0.05);
        ring1.push_back(telescope.GetRings()[1]->GetFlashValue());
    }
    // Entry i is taken after (i + 1) x 0.05 seconds. Entry 18 is at 0.95 s, just before the second
    // ring's flash begins, and entry 22 at 1.15 s, while it is rising.
    EXPECT_EQ(ring1[18], 0.0f);
    EXPECT_GT(ring1[22], 0.0f);
    EXPECT_FALSE(telescope.GetRings()[0]->IsFlashing());
    EXPECT_EQ(telescope.GetRings()[0]->GetFlashValue(), 0.0f);

    auto& plain = OpenTelescope();
    CQuestObject* pOther = SelectItem("rag");
    EXPECT_TRUE(plain.OnObjectEvent(CQuestErasingObjectEvent(m_pErase).AsValue()));
    // An item that is not a brush does not hinder the wipe. It just stays in the inventory, and
    // the rings do not flash.
    EXPECT_TRUE(plain.IsActivated());
    EXPECT_GE(m_part.GetInventory()->IndexOf(pOther), 0);
    EXPECT_FALSE(pOther->IsDone());
    EXPECT_FALSE(plain.GetRings()[0]->IsFlashing());
}

TEST_F(TelescopeTest, ADragTurnsTheGrabbedRingAndPlacingEveryRotatorFinishesAfterTheWait)
{
    // The inner ring starts at 0.02, already within the range of 0.1, so the outer ring alone has
    // to be turned.
    auto& telescope = OpenTelescope(1.0f, 0.02f);
    WipeLens();
    ASSERT_TRUE(telescope.IsActivated());
    // A quarter turn of the outer ring, from its right to its bottom, with the rotator's sound once.
    Mouse(90, 50, true, false);
    Step();
    ASSERT_EQ(telescope.GetGrabbed(), telescope.GetRings()[0]);
    Mouse(50, 90, true, true);
    Step();
    // The ring turns by the change in the pointer's angle about the centre: from (90, 50) to (50,
    // 90) is a quarter turn, positive because y runs downward.
    EXPECT_NEAR(telescope.GetRings()[0]->GetAngle(), 1.0f + 1.5707964f, 1e-4f);
    EXPECT_NEAR(telescope.GetRings()[0]->GetObject()->GetObject().GetTransform().angle, 1.0f + 1.5707964f, 1e-4f);
    const std::vector<std::string> sounds = Sounds();
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds.back(), "fx location:chapter3/location_in_hunter_tower/in_hunter_tower_telescope_rotator_move");
    Mouse(50, 90, false, true);
    Step();
    EXPECT_FALSE(telescope.GetGrabbed());
    EXPECT_FLOAT_EQ(telescope.GetBlur1(), std::sin(1.0f + 1.5707964f));

    // Turned on to about -0.05 (aligned with the inner ring already placed): from its right to (15, 30), the
    // pointer's angle -2.6224 about the centre. The next update finds the rotators placed and the rings lock at the
    // right angle.
    Mouse(90, 50, false, false);
    Step();
    Mouse(90, 50, true, false);
    Step();
    Mouse(15, 30, true, true);
    Step();
    ASSERT_NEAR(telescope.GetRings()[0]->GetAngle(), 1.0f + 1.5707964f - 2.6224465f, 1e-4f);
    ASSERT_TRUE(telescope.IsAligned(*telescope.GetRings()[0]));
    // Being aligned is not enough at this moment. The ring has only just been turned, and the
    // finish begins on the following step.
    ASSERT_FALSE(telescope.GetFinishTween());
    Mouse(15, 30, false, true);
    Step();
    ASSERT_TRUE(telescope.GetFinishTween());
    // The rings do not stay where the player left them. The outer one moves from about -0.05 and
    // the inner one from 0.02 to exactly 0, and their place objects follow.
    for (const CRefPtr<CTelescopeRing>& pRing : telescope.GetRings()) {
        EXPECT_EQ(pRing->GetAngle(), 0.0f);
        EXPECT_EQ(pRing->GetObject()->GetObject().GetTransform().angle, 0.0f);
    }
    // Presses do nothing while it waits; the wait is 1.5 s.
    Mouse(70, 50, true, false);
    Step();
    EXPECT_FALSE(telescope.GetGrabbed());
    // The count starts at 1 because the step with the ignored press above already used up part of
    // the wait. The limit of 100 keeps a puzzle that does not finish from looping forever.
    int32_t nSteps = 1;
    while (!telescope.IsCompleted() && nSteps < 100) {
        Step();
        ++nSteps;
    }
    EXPECT_NEAR(nSteps, 31, 1);
    // Once done, the rings are gone and the place objects they stood for are shown again, so the
    // place draws the telescope from then on.
    EXPECT_TRUE(telescope.GetRings().empty());
    for (const char* pName : {"rotator1", "rotator2", "lens", "parts"})
        EXPECT_FALSE(Hidden(telescope, pName)) << pName;
}

TEST_F(TelescopeTest, TheSaveIsThePlayTimeAndTheActivatedFlagAndTheHintPointsAtTheTelescope)
{
    auto& telescope = OpenTelescope();
    Step(0.25);
    WipeLens();
    ASSERT_TRUE(telescope.IsActivated());
    TestSupport::CByteWriter expected;
    // The save is a double with the 0.25 seconds played, then one byte for the activated flag. The
    // wipe takes no step and so adds no time, and the rings' angles are not part of the data.
    expected.F64(0.25).U8(1);
    EXPECT_EQ(Save(telescope), expected.Data());

    auto& loaded = OpenTelescope();
    Load(loaded, expected.Data());
    EXPECT_TRUE(loaded.IsActivated());
    Mouse(90, 50, true, false);
    Step();
    // The loaded flag has its full effect: a ring can be grabbed without the lens being wiped
    // again.
    EXPECT_EQ(loaded.GetGrabbed(), loaded.GetRings()[0]);

    CQuestHintList list(&m_part);
    m_part.GetInventory()->AddItem(m_pTool, false, true);
    EXPECT_TRUE(loaded.AddHints(1, list, true));
    ASSERT_EQ(list.GetEntries().size(), 1u);
    EXPECT_EQ(list.GetEntries()[0].GetKind(), CQuestHintEntry::kKindTarget);
    EXPECT_EQ(list.GetEntries()[0].GetData(), m_pTool);
    m_part.GetInventory()->RemoveItem(m_pTool);
    EXPECT_TRUE(loaded.AddHints(1, list, true));
    // Without the tool the hint changes from a target to a page, where the erasing board answered
    // with a text.
    EXPECT_EQ(list.GetEntries().back().GetKind(), CQuestHintEntry::kKindPage);
    // The skip button finishes the open telescope (without achievements it asks nothing first).
    m_app.ReadAchievementsSetting(false);
    m_pLocation->SetActiveLogicObject(&loaded);
    m_part.GetConnectors().SkipLogicObject(m_fNow, 0.0);
    ASSERT_TRUE(loaded.IsCompleted());
    // A skipped telescope counts as completed like a solved one, so it has no more hints to give.
    EXPECT_FALSE(loaded.AddHints(1, list, true));
}

}  // namespace
}  // namespace PuzzleTest
