// Quads of sprite frames on the null driver: page textures and opaque parts, the sprite scale, frame windows,
// frames of several parts, tiling and the frame and part indices a caller may get wrong.

#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/QuadBatch.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "tests/support/FakeAppContext.h"
#include "tests/support/NullGraphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace Engine;
using namespace Engine::Graphics;
using TestSupport::CFakeAppContext;
using TestSupport::CGraphics_Null;
using TestSupport::SGraphicsCall;

namespace {

// One page pixel is 1/256, about 0.0039 in u, so this tolerance absorbs float rounding but still
// catches an error of a single pixel.
constexpr float kTolerance = 1e-4f;
// Side of the square test page. Dividing a page pixel by it gives the texture coordinate, for
// example 64 / 256 = 0.25.
constexpr int32_t kPage = 256;

// Bounding box of a drawn quad with the values the tests compare. The texture is only an identity:
// null marks a quad drawn as a plain fill.
struct SQuad {
    float left, top, right, bottom;
    float uLeft, uRight;
    uint32_t color;
    const void* texture;
};

// A part of the page at (left, top) of the given size, placed at an offset in its frame.
struct SPart {
    int32_t offsetX, offsetY, left, top, width, height;
    bool bTransparent;
};

// Builds sprites in memory around one shared page, draws them through a context and reads the
// quads back from the driver's call log. Tests make sprites with Sprite or Simple, draw, flush the
// context and then call Quads; without the flush, drawn items need not have reached the log.
class QuadSpriteTest : public ::testing::Test {
protected:
    QuadSpriteTest() : m_graphics(m_app.Graphics()), m_pFile(new CSprFile("test.spr", &m_graphics)) {
        CVideoMode& mode = m_graphics.m_videoMode;
        // All expected quads lie inside this 800 by 600 area, so the screen edge cannot shorten
        // one.
        mode.m_nWidth = mode.m_nScreenWidth = mode.m_nViewportRight = 800;
        mode.m_nHeight = mode.m_nScreenHeight = mode.m_nViewportBottom = 600;
        // The fatal ASSERT macros return from the function and cannot be used in a constructor,
        // hence EXPECT.
        EXPECT_TRUE(m_graphics.CreateQuadBatch());

        // One page with a texture of the null driver.
        auto* pImage = static_cast<SprFile::CImage*>(m_pFile->m_Data.CreateImage());
        pImage->m_Width = kPage;
        pImage->m_Height = kPage;
        pImage->m_TextureIndex = 0;
        CRefPtr<CBitmap> bitmap(new CBitmap());
        bitmap->Create(kPage, kPage);
        // Fills in the page's texture reference, which the fixture's destructor hands back to the
        // same manager.
        m_graphics.GetTextureManager()->Create(pImage->m_pTexture, bitmap, false, nullptr, false, -1, 1, 0, false);
        m_pFile->m_Data.AddImage(pImage);
        m_pImage = pImage;
        // Drops whatever the setup recorded, so tests start from an empty log.
        m_graphics.ClearCalls();
    }
    ~QuadSpriteTest() override {
        // Instances go first because they refer to the file, its sprites and the graphics. The
        // page texture is released next, while the file and the manager still exist, since members
        // are destroyed only after this body.
        m_instances.clear();
        m_graphics.GetTextureManager()->Release(m_pImage->m_pTexture);
    }

    // A sprite whose frames are the given part lists, with frame sizes.
    CSpriteInstance& Sprite(const std::vector<std::pair<std::pair<int32_t, int32_t>, std::vector<SPart>>>& frames,
                            uint16_t scale = 256) {
        auto* pSprite = static_cast<SprFile::CAnimSprite*>(m_pFile->m_Data.CreateSprite());
        // 256 means one stored pixel per display pixel and 512 means two, so a larger value draws
        // the sprite smaller.
        pSprite->SetScale(scale);
        for (const auto& [size, parts] : frames) {
            // The frame and part references are used only until the next element is added, so
            // growth of the containers cannot leave one dangling.
            SprSDK::CSprFrame& frame = pSprite->m_Frames.emplace_back(pSprite);
            frame.m_Width = size.first;
            frame.m_Height = size.second;
            for (const SPart& p : parts) {
                SprSDK::CSprFramePart& part = frame.m_Parts.emplace_back();
                part.m_pImage = m_pImage;
                part.m_OffsetX = p.offsetX;
                part.m_OffsetY = p.offsetY;
                part.m_Left = p.left;
                part.m_Top = p.top;
                // Right and bottom are exclusive edges: a part at left 60 with width 50 ends at
                // 110.
                part.m_Right = p.left + p.width;
                part.m_Bottom = p.top + p.height;
                part.m_bTransparent = p.bTransparent;
            }
        }
        m_pFile->m_Data.AddSprite(pSprite);
        m_instances.emplace_back(new CSpriteInstance(m_pFile.Get(), pSprite, &m_graphics));
        // The instance lives on the heap behind a unique_ptr, so this reference stays valid when
        // later sprites make the vector grow.
        return *m_instances.back();
    }

    // One whole part per frame, at the page's origin.
    CSpriteInstance& Simple(int32_t w, int32_t h, uint16_t scale = 256, bool bTransparent = true) {
        // The braces nest as frame list, frame, size and part list. The four zeros are the offset
        // in the frame and the position on the page.
        return Sprite({{{w, h}, {{0, 0, 0, 0, w, h, bTransparent}}}}, scale);
    }

    // Every drawn quad with the texture bound for its draw, left to right.
    std::vector<SQuad> Quads() const {
        std::vector<SQuad> out;
        // Follows the binding through the log, so each draw gets the latest texture set before it.
        // A draw with no earlier recorded bind counts as untextured.
        const void* texture = nullptr;
        for (const SGraphicsCall& call : m_graphics.Calls()) {
            if (call.name == "gSetTexture")
                texture = call.object;
            if (call.name != "gDrawPrimitive")
                continue;
            // The log keeps raw bytes; copying them into real vertices avoids reading through a
            // misaligned or wrongly typed pointer. The size check below keeps memcpy from being
            // given null pointers.
            std::vector<CQuadVertex> v(call.vertices.size() / sizeof(CQuadVertex));
            if (!v.empty())
                std::memcpy(v.data(), call.vertices.data(), v.size() * sizeof(CQuadVertex));
            // Four vertices make a quad, and an incomplete group at the end is ignored.
            for (size_t q = 0; q + 4 <= v.size(); q += 4) {
                // The u values come from the first two vertices, taken as the left and right ends
                // of one edge. This holds for the unrotated, unmirrored quads drawn here; the box
                // is widened over all four corners below.
                SQuad quad{v[q].x, v[q].y, v[q].x, v[q].y, v[q].u, v[q + 1].u, v[q].color, texture};
                for (size_t i = q; i < q + 4; ++i) {
                    quad.left = std::min(quad.left, v[i].x);
                    quad.right = std::max(quad.right, v[i].x);
                    quad.top = std::min(quad.top, v[i].y);
                    quad.bottom = std::max(quad.bottom, v[i].y);
                }
                out.push_back(quad);
            }
        }
        // Sorting by left edge makes the result independent of draw order. Quads with equal left
        // edges would have no fixed order, so tests should place them apart.
        std::sort(out.begin(), out.end(), [](const SQuad& a, const SQuad& b) { return a.left < b.left; });
        return out;
    }

    // The application is declared first because the next member refers to its graphics. Members
    // are destroyed in reverse, so the instances and the file go before the graphics they use.
    CFakeAppContext m_app;
    CGraphics_Null& m_graphics;
    CRefPtr<CSprFile> m_pFile;
    SprFile::CImage* m_pImage = nullptr;
    std::vector<std::unique_ptr<CSpriteInstance>> m_instances;
};

// The sprites are drawn with flags 0, and the commit picks the blend flag: 0x400 only for an
// opaque part with full alpha, otherwise 0x40. Lowering alpha from FF to FE is enough to change
// the choice.
TEST_F(QuadSpriteTest, PageTextureAndOpaquePartsAreResolvedAtCommit) {
    struct SCase {
        bool bTransparent;
        uint32_t colour;
        uint32_t committed;
    };
    const SCase cases[] = {{false, 0xFFFFFFFF, 0x400}, {false, 0xFEFFFFFF, 0x40}, {true, 0xFFFFFFFF, 0x40}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.committed);
        CSpriteInstance& sprite = Simple(32, 32, 256, c.bTransparent);
        CDrawContext context(&m_graphics);
        DrawSprite(context, sprite, 0.0f, 0.0f, c.colour, 0);
        // The page texture and flags are filled in by this step, so the item is read after it and
        // before the flush.
        context.CommitItems(true, 0);
        const CDrawItem& item = m_graphics.GetQuadBatch().m_items[0];
        EXPECT_EQ(item.m_nFlags, c.committed);
        EXPECT_EQ(item.m_pTexture.Get(), m_pImage->m_pTexture.Get());
        // Empties the batch so that the next case is again item 0; the item reference above must
        // not be used after this.
        m_graphics.GetQuadBatch().Flush();
    }
    const std::vector<SGraphicsCall> binds = m_graphics.CallsNamed("gSetTexture");
    ASSERT_FALSE(binds.empty());
    // Items hold the texture, but the device is given its hardware texture, so that is what the
    // log must show.
    EXPECT_EQ(binds.back().object, m_pImage->m_pTexture->GetHardwareTexture());
}

TEST_F(QuadSpriteTest, SpriteScaleShrinksStoredPixelsToDisplaySize) {
    // The casts give the list one element type, matching the 16-bit scale parameter.
    for (uint16_t scale : {uint16_t(256), uint16_t(512)}) {
        SCOPED_TRACE(scale);
        m_graphics.ClearCalls();
        CSpriteInstance& sprite = Simple(100, 50, scale);
        CDrawContext context(&m_graphics);
        DrawSpriteCentered(context, sprite, CVector2{200.0f, 100.0f}, 0xFFFFFFFFu, 0x40);
        context.Flush();
        const std::vector<SQuad> quads = Quads();
        ASSERT_EQ(quads.size(), 1u);
        const float half = scale == 256 ? 1.0f : 0.5f;
        // At scale 256 the 100-pixel sprite spans 150 to 250 around x = 200; at 512 it spans 175
        // to 225. Vertically, 75 to 125 becomes 87.5 to 112.5.
        EXPECT_NEAR(quads[0].left, 200.0f - 50.0f * half, kTolerance);
        EXPECT_NEAR(quads[0].right, 200.0f + 50.0f * half, kTolerance);
        EXPECT_NEAR(quads[0].top, 100.0f - 25.0f * half, kTolerance);
        EXPECT_NEAR(quads[0].bottom, 100.0f + 25.0f * half, kTolerance);
        // The whole stored part is drawn either way.
        EXPECT_NEAR(quads[0].uRight - quads[0].uLeft, 100.0f / kPage, kTolerance);
    }
}

TEST_F(QuadSpriteTest, FrameWindowShowsThePartOfTheWindow) {
    // A 100-wide part at the left of a 200-wide frame; the window starts 30 pixels in and is 80 wide.
    CSpriteInstance& sprite = Sprite({{{200, 50}, {{0, 0, 0, 0, 100, 50, true}}}});
    CDrawContext context(&m_graphics);
    DrawSpriteEx(context, sprite, CVector2{100.0f, 100.0f}, 0.0f, 1.0f, 1.0f, CVector2{}, 30.0f, 0.0f, 80.0f, 50.0f,
                 0xFFFFFFFFu, 0x40);
    context.Flush();
    const std::vector<SQuad> quads = Quads();
    ASSERT_EQ(quads.size(), 1u);
    // The 80-wide window is centred on x = 100, so it starts at 100 - 40 = 60. It shows frame
    // pixels 30 to 110, but the part ends at 100, leaving 70 pixels and a right u of 100 / 256.
    EXPECT_NEAR(quads[0].left, 60.0f, kTolerance);
    EXPECT_NEAR(quads[0].right - quads[0].left, 70.0f, kTolerance);
    EXPECT_NEAR(quads[0].uLeft, 30.0f / kPage, kTolerance);
    EXPECT_NEAR(quads[0].uRight, 100.0f / kPage, kTolerance);
}

// The second part sits at 60 on the page but at 50 in the frame, so mixing up the two positions
// would show. It is drawn from 10 + 50 = 60 to 110, directly after the first.
TEST_F(QuadSpriteTest, FramesOfSeveralPartsDrawEveryPartAtItsOffset) {
    CSpriteInstance& sprite =
        Sprite({{{100, 50}, {{0, 0, 0, 0, 50, 50, true}, {50, 0, 60, 0, 50, 50, true}}}});
    CDrawContext context(&m_graphics);
    DrawSprite(context, sprite, 10.0f, 20.0f, 0xFFFFFFFFu, 0x40);
    context.Flush();
    const std::vector<SQuad> quads = Quads();
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_NEAR(quads[0].left, 10.0f, kTolerance);
    EXPECT_NEAR(quads[0].right, 60.0f, kTolerance);
    EXPECT_NEAR(quads[1].left, 60.0f, kTolerance);
    EXPECT_NEAR(quads[1].right, 110.0f, kTolerance);
    EXPECT_NEAR(quads[1].uLeft, 60.0f / kPage, kTolerance);
    EXPECT_NEAR(quads[0].top, 20.0f, kTolerance);
}

// A 64-wide frame covers 150 pixels as 64 + 64 + 22, the last tile being cut. Starting 10 pixels
// in shortens only the first tile, to 54, so the next ones begin at 54 and 118 with u back at 0.
TEST_F(QuadSpriteTest, TilingADestinationWiderThanTheFrame) {
    struct SCase {
        const char* name;
        uint32_t flags;
        int32_t sourceX;
        // Left, right and u of the left edge of every textured quad, then the fills.
        std::vector<std::vector<float>> textured;
        std::vector<std::vector<float>> fills;
    };
    // Width of one page pixel in u, so 10 * p is the coordinate 10 pixels into the page.
    const float p = 1.0f / kPage;
    const SCase cases[] = {
        {"repeat", 0x800, 0, {{0, 64, 0}, {64, 128, 0}, {128, 150, 0}}, {}},
        {"first tile only", 0x8, 0, {{0, 64, 0}}, {}},
        {"repeat from 10 in", 0x800, 10, {{0, 54, 10 * p}, {54, 118, 0}, {118, 150, 0}}, {}},
        {"fill the other tiles", 0x10, 0, {{0, 64, 0}}, {{64, 128}, {128, 150}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_graphics.ClearCalls();
        CSpriteInstance& sprite = Simple(64, 64);
        CDrawContext context(&m_graphics);
        // 0x40 is added to every case so that the blend flag is given and only the tiling flags
        // vary.
        DrawSpriteWindow(context, sprite, 0, c.sourceX, 150, 64, c.flags | 0x40);
        context.Flush();
        std::vector<std::vector<float>> textured, fills;
        for (const SQuad& q : Quads()) {
            // The fill case draws the tiles after the first without a texture, in the default
            // white, so a null texture tells the two kinds apart.
            if (q.texture)
                textured.push_back({q.left, q.right, q.uLeft});
            else
                fills.push_back({q.left, q.right});
            if (!q.texture) {
                EXPECT_EQ(q.color, 0xFFFFFFFFu);
            }
        }
        // The count must match before the loop indexes the expected list, hence the fatal check.
        ASSERT_EQ(textured.size(), c.textured.size());
        for (size_t i = 0; i < textured.size(); ++i)
            for (size_t j = 0; j < textured[i].size(); ++j)
                EXPECT_NEAR(textured[i][j], c.textured[i][j], kTolerance) << "quad " << i << " value " << j;
        ASSERT_EQ(fills.size(), c.fills.size());
        for (size_t i = 0; i < fills.size(); ++i)
            for (size_t j = 0; j < fills[i].size(); ++j)
                EXPECT_NEAR(fills[i][j], c.fills[i][j], kTolerance) << "fill " << i << " value " << j;
    }
}

// Bad indices must still give a drawable frame, while a frame without parts or a sprite without
// frames gives no quad at all.
TEST_F(QuadSpriteTest, IndicesOutOfRangeAreClampedAndEmptyFramesDrawNothing) {
    CSpriteInstance& frames = Sprite({{{10, 10}, {{0, 0, 0, 0, 10, 10, true}}},
                                      {{20, 10}, {{0, 0, 0, 0, 20, 10, true}}},
                                      {{30, 10}, {{0, 0, 0, 0, 30, 10, true}}}});
    // Three frames make 2 the last valid index, so 9 falls back to the 30-wide frame. The
    // different widths reveal which frame was drawn.
    frames.m_Item.m_nFrame = 9;
    frames.m_Item.m_nPart = 5;
    CSpriteInstance& empty = Sprite({{{10, 10}, {}}});
    CSpriteInstance& none = Sprite({});
    CDrawContext context(&m_graphics);
    DrawSprite(context, frames, 0.0f, 0.0f, 0xFFFFFFFFu, 0x40);
    DrawSprite(context, empty, 100.0f, 0.0f, 0xFFFFFFFFu, 0x40);
    // 0x840 joins the repeat flag 0x800 with 0x40, so the tiling path also meets a frame with
    // nothing to repeat.
    DrawSpriteWindow(context, empty, 100, 0, 150, 64, 0x840u);
    DrawSprite(context, none, 200.0f, 0.0f, 0xFFFFFFFFu, 0x840);
    context.Flush();
    const std::vector<SQuad> quads = Quads();
    // Four draws leave a single quad, the one from the sprite with three frames.
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_NEAR(quads[0].right - quads[0].left, 30.0f, kTolerance) << "frame 9 of 3 draws the last frame";
}

}  // namespace
