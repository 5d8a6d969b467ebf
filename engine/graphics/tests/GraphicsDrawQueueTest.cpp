// The 2D draw queue on the null driver: pushing and finishing items, committing (texture, blending, offset, sort,
// groups), building quads, flushing the batch, and the full-target drawing at frame edges.

#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/QuadBatch.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "tests/support/FakeAppContext.h"
#include "tests/support/NullGraphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace Engine;
using namespace Engine::Graphics;
using TestSupport::CFakeAppContext;
using TestSupport::CGraphics_Null;
using TestSupport::SGraphicsCall;

namespace {

// Absolute tolerance, used for positions in pixels and for texture coordinates alike.
constexpr float kTolerance = 1e-4f;

using TestSupport::VerticesOf;

struct SBounds {
    float left, top, right, bottom;
};

// Starts from the first corner and widens over the other three, so the result does not depend on
// corner order or rotation. The pointer must lead to at least four vertices.
SBounds BoundsOf(const CQuadVertex* quad) {
    SBounds b{quad[0].x, quad[0].y, quad[0].x, quad[0].y};
    for (int i = 1; i < 4; ++i) {
        b.left = std::min(b.left, quad[i].x);
        b.right = std::max(b.right, quad[i].x);
        b.top = std::min(b.top, quad[i].y);
        b.bottom = std::max(b.bottom, quad[i].y);
    }
    return b;
}

// Gives each test a fresh null driver in an unscaled 800 x 600 mode with a ready quad batch. Calls
// made during setup are cleared, so the recorded list begins with the test's own work.
class DrawQueueTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order, which matters here: the renderer reference
    // comes out of m_app, and m_plain is built with that renderer.
    DrawQueueTest() : m_graphics(m_app.Graphics()), m_plain(nullptr, nullptr, &m_graphics) {
        SetMode(800, 600, 800, 600, 0, 0, 800, 600);
        EXPECT_TRUE(m_graphics.CreateQuadBatch());
        m_graphics.ClearCalls();
    }
    // Runs before the members are destroyed, so the renderer inside m_app and its texture manager
    // still exist. Skipping the release would leave the textures to be reported as not deleted.
    ~DrawQueueTest() override {
        for (CRefPtr<CTexture>& texture : m_textures)
            m_graphics.GetTextureManager()->Release(texture);
    }

    // Takes the logical size, the size of the target, then the left, top, right and bottom edges
    // of the viewport. It writes the fields directly and leaves the others, such as m_bScaled, as
    // they were.
    void SetMode(int32_t w, int32_t h, int32_t tw, int32_t th, int32_t l, int32_t t, int32_t r, int32_t b) {
        CVideoMode& mode = m_graphics.m_videoMode;
        mode.m_nWidth = w;
        mode.m_nHeight = h;
        mode.m_nScreenWidth = tw;
        mode.m_nScreenHeight = th;
        mode.m_nViewportLeft = l;
        mode.m_nViewportTop = t;
        mode.m_nViewportRight = r;
        mode.m_nViewportBottom = b;
    }

    // The copy kept in m_textures is what the destructor gives back to the manager. A test that
    // releases a texture itself has to remove it from that list first.
    CRefPtr<CTexture> Texture(int32_t w, int32_t h) {
        CRefPtr<CBitmap> bitmap(new CBitmap());
        bitmap->Create(w, h);
        CRefPtr<CTexture> texture;
        m_graphics.GetTextureManager()->Create(texture, bitmap, false, nullptr, false, -1, 1, 0, false);
        m_textures.push_back(texture);
        return texture;
    }

    // A plain instance drawing a texture of that size.
    CSpriteInstance& Textured(int32_t w, int32_t h) {
        // Held by pointer, so the returned reference stays valid when later calls make the vector
        // grow.
        m_instances.emplace_back(new CSpriteInstance(nullptr, nullptr, &m_graphics));
        m_instances.back()->m_Item.m_pTexture = Texture(w, h);
        return *m_instances.back();
    }

    // Covers only what was recorded since the last ClearCalls().
    std::vector<SGraphicsCall> Draws() const { return m_graphics.CallsNamed("gDrawPrimitive"); }

    // The quads of every draw, in order.
    std::vector<CQuadVertex> AllVertices() const {
        // Each quad contributes four vertices, so quad n starts at index 4 * n.
        std::vector<CQuadVertex> out;
        for (const SGraphicsCall& draw : Draws()) {
            std::vector<CQuadVertex> v = VerticesOf(draw);
            out.insert(out.end(), v.begin(), v.end());
        }
        return out;
    }

    CQuadBatch& Batch() { return m_graphics.GetQuadBatch(); }

    // Owns the renderer that the members below refer to, so it must stay the first member and be
    // destroyed last.
    CFakeAppContext m_app;
    CGraphics_Null& m_graphics;
    // Gets no texture from the fixture; it serves tests in which only flags, colours or positions
    // matter.
    CSpriteInstance m_plain;
    std::vector<CRefPtr<CTexture>> m_textures;
    std::vector<std::unique_ptr<CSpriteInstance>> m_instances;
};

TEST_F(DrawQueueTest, FinishingGivesPlainBlendingAndTheFilterWhileTheViewportIsScaled) {
    CDrawContext context(&m_graphics);
    DrawSpriteAt(context, m_plain, 0, 0, 0u);
    DrawSpriteAt(context, m_plain, 0, 0, 0x80u);
    SetMode(800, 600, 1024, 768, 0, 0, 1024, 768);
    DrawSpriteAt(context, m_plain, 0, 0, 0u);
    ASSERT_EQ(Batch().m_nItemCount, 3);
    // Flags of 0 name no blending and get 0x40, while the second item's 0x80 is one already and is
    // kept. The third was pushed with an 800 x 600 mode shown in a 1024 x 768 viewport, which adds
    // 0x4 and gives 0x44.
    EXPECT_EQ(Batch().m_items[0].m_nFlags, 0x40u);
    EXPECT_EQ(Batch().m_items[1].m_nFlags, 0x80u);
    EXPECT_EQ(Batch().m_items[2].m_nFlags, 0x44u);
}

TEST_F(DrawQueueTest, OpaqueItemsAreCommittedWithBlendingOff) {
    struct SCase {
        uint32_t colour;
        uint32_t flags;
        float globalAlpha;
        uint32_t committed;
    };
    // Blending goes off, with 0x400 replacing 0x40, only if the colour's alpha is 0xFF, the global
    // alpha is 1 and the flag is 0x40. An alpha of 0xFE, a global alpha of 0.5 or the flag 0x80 is
    // each enough to keep the flags as pushed.
    const SCase cases[] = {
        {0xFFFFFFFF, 0x40, 1.0f, 0x400},
        {0xFEFFFFFF, 0x40, 1.0f, 0x40},
        {0xFFFFFFFF, 0x40, 0.5f, 0x40},
        {0xFFFFFFFF, 0x80, 1.0f, 0x80},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.colour);
        m_graphics.SetGlobalAlpha(c.globalAlpha);
        CDrawContext context(&m_graphics);
        DrawSprite(context, m_plain, 0.0f, 0.0f, c.colour, c.flags);
        // Commits without drawing, so the finished flags can still be read from the queue.
        context.CommitItems(true, 0);
        EXPECT_EQ(Batch().m_items[0].m_nFlags, c.committed);
        // Empties the queue, so the next case's item is at index 0 again.
        Batch().Flush();
    }
}

TEST_F(DrawQueueTest, CommitBindsTheFramesTextureAndTakesThePartsTransparency) {
    // This reference keeps the file, and the images and sprite added to it, alive for the whole
    // test.
    CRefPtr<CSprFile> hold(new CSprFile("spr/test.spr", nullptr));
    CSprFile& file = *hold;
    std::vector<CRefPtr<CTexture>> pages;
    for (int32_t i = 0; i < 2; ++i) {
        auto* pImage = static_cast<SprFile::CImage*>(file.m_Data.CreateImage());
        pImage->m_TextureIndex = i;
        pImage->m_pTexture = Texture(8, 8);
        pages.push_back(pImage->m_pTexture);
        file.m_Data.AddImage(pImage);
    }
    // An image with index -1 and no texture, for the frame that must end up with nothing bound.
    auto* pNoPage = static_cast<SprFile::CImage*>(file.m_Data.CreateImage());
    pNoPage->m_TextureIndex = -1;
    file.m_Data.AddImage(pNoPage);
    auto* pSprite = static_cast<SprFile::CAnimSprite*>(file.m_Data.CreateSprite());
    pSprite->m_Name = "s";
    // Frame 0: opaque part on page 0; frame 1: transparent part on page 1; frame 2: a part without a page.
    const std::pair<AnimSDK::CAnimBitmap*, bool> parts[] = {
        {file.m_Data.m_Images[0], false}, {file.m_Data.m_Images[1], true}, {pNoPage, false}};
    for (const auto& [pImage, bTransparent] : parts) {
        SprSDK::CSprFrame& frame = pSprite->m_Frames.emplace_back(pSprite);
        SprSDK::CSprFramePart& part = frame.m_Parts.emplace_back();
        part.m_pImage = pImage;
        part.m_bTransparent = bTransparent;
        part.m_Right = 8;
        part.m_Bottom = 8;
    }
    file.m_Data.AddSprite(pSprite);
    CSpriteInstance& instance = *pSprite->GetSharedInstance();

    struct SCase {
        int32_t frame;
        uint32_t colour;
        uint32_t flags;
        uint32_t committed;
        int page;
    };
    // Frame -1 gives the same result as frame 0. Frame 1 keeps 0x40 at full alpha because its part
    // is marked transparent. Frame 2 has no page, so its texture must be null, yet its opaque part
    // still turns into 0x400.
    const SCase cases[] = {
        {0, 0xFFFFFFFF, 0x40, 0x400, 0},  {0, 0xFEFFFFFF, 0x40, 0x40, 0}, {-1, 0xFFFFFFFF, 0x40, 0x400, 0},
        {1, 0xFFFFFFFF, 0x40, 0x40, 1},   {0, 0xFFFFFFFF, 0x80, 0x80, 0}, {2, 0xFFFFFFFF, 0x40, 0x400, -1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.frame);
        instance.m_Item.m_nFrame = c.frame;
        CDrawContext context(&m_graphics);
        DrawSprite(context, instance, 0.0f, 0.0f, c.colour, c.flags);
        // Plants a texture belonging to no page, so the check below proves that committing
        // replaces the binding, even with null for frame 2.
        Batch().m_items[0].m_pTexture = Texture(4, 4);
        context.CommitItems(true, 0);
        EXPECT_EQ(Batch().m_items[0].m_nFlags, c.committed);
        EXPECT_EQ(Batch().m_items[0].m_pTexture.Get(), c.page < 0 ? nullptr : pages[static_cast<size_t>(c.page)].Get());
        Batch().Flush();
    }
}

TEST_F(DrawQueueTest, ItemsAreGroupedByTextureAndSortedUnlessTheDriverSaysNot) {
    for (bool bDisabled : {false, true}) {
        SCOPED_TRACE(bDisabled);
        m_graphics.m_bSortingDisabled = bDisabled;
        m_graphics.ClearCalls();
        CSpriteInstance& a = Textured(8, 8);
        CSpriteInstance& b = Textured(8, 8);
        CDrawContext context(&m_graphics);
        // The textures run a, b, a. Sorting brings both a items together for two draws; without it
        // each change of texture starts a new one, making three. Alphas below 0xFF keep all three
        // items blended, so opacity plays no part in the grouping.
        DrawSprite(context, a, 0.0f, 0.0f, 0x80FFFFFFu, 0);
        DrawSprite(context, b, 10.0f, 0.0f, 0x80FFFFFFu, 0);
        DrawSprite(context, a, 20.0f, 0.0f, 0x40FFFFFFu, 0);
        context.Flush();
        EXPECT_EQ(Draws().size(), bDisabled ? 3u : 2u);
        size_t quads = 0;
        for (const SGraphicsCall& draw : Draws())
            quads += static_cast<size_t>(draw.args[3]);
        // Fewer draws must not mean fewer quads: the counts add up to three either way.
        EXPECT_EQ(quads, 3u);
    }
}

TEST_F(DrawQueueTest, GroupsAreDrawnInTheOrderTheirTexturesWereMadeWhereverTheyLie) {
    // The third texture is made after the first is given back, so the heap likely hands it the first one's place,
    // below the second's address; the order of the groups must not follow the addresses.
    CRefPtr<CTexture> first = Texture(8, 8);
    // Taken off the fixture's list because the test releases it below; the destructor would
    // otherwise release it a second time.
    m_textures.pop_back();
    CSpriteInstance& second = Textured(8, 8);
    m_graphics.GetTextureManager()->Release(first);
    first = nullptr;
    CSpriteInstance& third = Textured(8, 8);
    // Serials grow with creation, which gives the groups a fixed order wherever the textures lie
    // in memory.
    ASSERT_LT(second.m_Item.m_pTexture->GetSerial(), third.m_Item.m_pTexture->GetSerial());

    m_graphics.ClearCalls();
    CDrawContext context(&m_graphics);
    // Pushed against creation order. The quad at x = 10 must still come first, so push order does
    // not decide the groups either.
    DrawSprite(context, third, 0.0f, 0.0f, 0x80FFFFFFu, 0);
    DrawSprite(context, second, 10.0f, 0.0f, 0x80FFFFFFu, 0);
    context.Flush();
    const std::vector<CQuadVertex> vertices = AllVertices();
    ASSERT_EQ(vertices.size(), 8u);
    EXPECT_NEAR(BoundsOf(&vertices[0]).left, 10.0f, kTolerance);
    EXPECT_NEAR(BoundsOf(&vertices[4]).left, 0.0f, kTolerance);
}

TEST_F(DrawQueueTest, TheCommittingContextsOffsetMovesEveryUncommittedItem) {
    CSpriteInstance& sprite = Textured(10, 10);
    CDrawContext plain(&m_graphics);
    CDrawContext offset(&m_graphics);
    offset.m_fOffsetX = 10.0f;
    offset.m_fOffsetY = 5.0f;
    DrawSprite(plain, sprite, 100.0f, 100.0f, 0xFFFFFFFFu, 0x40);
    DrawSprite(offset, sprite, 200.0f, 100.0f, 0xFFFFFFFFu, 0x40);
    // The offset is applied on commit, not on push, so the item pushed through the other context
    // moves as well: 100 + 10 = 110, 200 + 10 = 210, and the top 100 + 5 = 105.
    offset.Flush();
    const std::vector<CQuadVertex> v = AllVertices();
    ASSERT_EQ(v.size(), 8u);
    // Sorted before comparing, because the order of items within a group is not what is checked
    // here.
    std::vector<float> lefts{BoundsOf(&v[0]).left, BoundsOf(&v[4]).left};
    std::sort(lefts.begin(), lefts.end());
    EXPECT_NEAR(lefts[0], 110.0f, kTolerance);
    EXPECT_NEAR(lefts[1], 210.0f, kTolerance);
    EXPECT_NEAR(BoundsOf(&v[0]).top, 105.0f, kTolerance);
}

TEST_F(DrawQueueTest, AFullQueueIsDrawnBeforeTheNextPush) {
    CDrawContext context(&m_graphics);
    // Fills the queue exactly. The modulo keeps every x inside the 800-wide mode.
    for (int i = 0; i < CQuadBatch::kCapacity; ++i)
        DrawSpriteAt(context, m_plain, i % 800, 0, 0u);
    EXPECT_TRUE(Draws().empty());
    DrawSpriteAt(context, m_plain, 0, 0, 0u);
    const std::vector<SGraphicsCall> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    // The forced flush commits the waiting items too; without that the 1024 quads would be dropped
    // rather than drawn.
    EXPECT_EQ(draws[0].args[3], 1024.0);
    // The item that did not fit is now the only one waiting, and the full buffer has been wound
    // back to position 0.
    EXPECT_EQ(Batch().m_nItemCount, 1);
    EXPECT_EQ(Batch().m_nWritePosition, 0);
}

TEST_F(DrawQueueTest, PushVariantsKeepOrSetWhatTheyName) {
    // Values no push variant sets by itself, so a field that was kept can be told from one that
    // was overwritten.
    m_plain.m_Item.m_nFlags = 0x80;
    m_plain.m_Item.m_nColor = 0x11223344;
    m_plain.m_Item.m_nFrame = 3;
    CDrawContext context(&m_graphics);
    DrawSpriteScaled(context, m_plain, CVector2{1.0f, 2.0f}, CVector2{3.0f, 4.0f});
    DrawSpriteScaled(context, m_plain, 5.0f, 6.0f, 2.0f, 2.0f, 0xFF00FF00u);
    DrawSpriteMatrix(context, m_plain, Geometry::CMatrix23::Identity(), 0xFFFFFFFFu, 0x1u);
    DrawSpriteRotated(context, m_plain, CVector2{7.0f, 8.0f}, 0.5f, 10, 20, 0xFFFFFFFFu);
    // The items are read straight from the queue, so this must come before any flush.
    const CDrawItem* items = Batch().m_items.data();
    // This variant takes no colour and sets opaque black, instead of keeping the instance's
    // 0x11223344.
    EXPECT_EQ(items[0].m_nColor, 0xFF000000u);
    EXPECT_EQ(items[0].m_nFlags, 0x4u | 0x40u);
    EXPECT_FLOAT_EQ(items[0].m_fScaleY, 4.0f);
    EXPECT_EQ(items[0].m_nFrame, 3) << "fields a variant does not name stay the instance's";
    EXPECT_EQ(items[1].m_nFlags, 0x80u) << "the instance's flags are kept";
    EXPECT_EQ(items[1].m_nColor, 0xFF00FF00u);
    // The 0x1 passed in stays, 0x40 is added because no blending was named, and the matrix form
    // adds 0x80000000.
    EXPECT_EQ(items[2].m_nFlags, 0x80000041u);
    EXPECT_TRUE(items[2].m_bCentred);
    // The rotated form starts from 0x44 when no flags are given, and takes its 10 x 20 size from
    // the arguments.
    EXPECT_EQ(items[3].m_nFlags, 0x44u);
    EXPECT_FLOAT_EQ(items[3].m_fWidth, 10.0f);
    EXPECT_EQ(items[3].m_pFrameSource, &m_plain);
    Batch().Flush();
}

TEST_F(DrawQueueTest, QuadGeometry) {
    struct SCase {
        const char* name;
        int32_t w, h;
        bool bCentred;
        float x, y, angle;
        uint32_t flags;
        SBounds bounds;
    };
    const float halfPi = 1.57079632679f;
    // A quarter turn swaps the extents, so 100 x 50 around (200, 100) covers 200 ± 25 by 100 ± 50.
    // At 101 wide the half width is truncated to 50, so the turned quad is still 100 high, but its
    // centre lies at y = 99.5, giving 49.5 to 149.5.
    const SCase cases[] = {
        {"centred 100 x 50 at (200, 100)", 100, 50, true, 200, 100, 0, 0x40, {150, 75, 250, 125}},
        {"top-left at (10, 20)", 100, 50, false, 10, 20, 0, 0x40, {10, 20, 110, 70}},
        {"a quarter turn of 100 wide uses hw 50", 100, 50, true, 200, 100, halfPi, 0x40, {175, 50, 225, 150}},
        // The centre moves by the half pixel the truncated half width leaves over.
        {"101 wide too", 101, 50, true, 200, 100, halfPi, 0x40, {175, 49.5f, 225, 149.5f}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_graphics.ClearCalls();
        CSpriteInstance& sprite = Textured(c.w, c.h);
        CDrawContext context(&m_graphics);
        // A non-zero angle picks the rotated form, which centres by itself; bCentred only decides
        // between the other two.
        if (c.angle != 0.0f)
            DrawSpriteRotated(context, sprite, CVector2{c.x, c.y}, c.angle, 0xFFFFFFFFu, c.flags);
        else if (c.bCentred)
            DrawSpriteCentered(context, sprite, CVector2{c.x, c.y}, 0xFFFFFFFFu, c.flags);
        else
            DrawSprite(context, sprite, CVector2{c.x, c.y}, c.flags);
        context.Flush();
        const std::vector<CQuadVertex> v = AllVertices();
        ASSERT_EQ(v.size(), 4u);
        const SBounds b = BoundsOf(v.data());
        EXPECT_NEAR(b.left, c.bounds.left, 1e-3f);
        EXPECT_NEAR(b.top, c.bounds.top, 1e-3f);
        EXPECT_NEAR(b.right, c.bounds.right, 1e-3f);
        EXPECT_NEAR(b.bottom, c.bounds.bottom, 1e-3f);
    }
}

TEST_F(DrawQueueTest, FlipSwapsTextureCoordinatesOnly) {
    CSpriteInstance& sprite = Textured(16, 16);
    CDrawContext context(&m_graphics);
    DrawSprite(context, sprite, 10.0f, 10.0f, 0xFFFFFFFFu, 0x40);
    // 0x41 is the plain 0x40 with the flip bit 0x1 added; everything else is equal, so any
    // difference comes from that bit.
    DrawSprite(context, sprite, 10.0f, 10.0f, 0xFFFFFFFFu, 0x41);
    // Keeps push order, so vertices 0 to 3 belong to the plain sprite and 4 to 7 to the flipped
    // one.
    context.m_bSort = false;
    context.Flush();
    const std::vector<CQuadVertex> v = AllVertices();
    ASSERT_EQ(v.size(), 8u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, v[4 + i].x);
        EXPECT_FLOAT_EQ(v[i].y, v[4 + i].y);
        EXPECT_FLOAT_EQ(v[i].v, v[4 + i].v);
        // Mirroring maps u to 1 - u at the same corner, while v and the positions stay as they
        // are.
        EXPECT_FLOAT_EQ(v[i].u, 1.0f - v[4 + i].u);
    }
}

TEST_F(DrawQueueTest, CullingDropsItemsOutsideTheVisibleArea) {
    for (bool bCull : {true, false}) {
        SCOPED_TRACE(bCull);
        m_graphics.ClearCalls();
        m_graphics.m_bCullOffscreen = bCull;
        CSpriteInstance& sprite = Textured(100, 20);
        CDrawContext context(&m_graphics);
        // The sprite is 100 wide and covers x from -150 to -50, wholly left of the visible area.
        // With culling off it is drawn all the same.
        DrawSprite(context, sprite, -150.0f, 10.0f, 0xFFFFFFFFu, 0x40);
        context.Flush();
        EXPECT_EQ(Draws().size(), bCull ? 0u : 1u);
    }

    // A mode without a logical size has no visible area to drop items by.
    m_graphics.ClearCalls();
    m_graphics.m_bCullOffscreen = true;
    // With every size at zero, a naive test against the mode's width would drop the item at x =
    // 500.
    SetMode(0, 0, 0, 0, 0, 0, 0, 0);
    CDrawContext context(&m_graphics);
    DrawSprite(context, m_plain, 500.0f, 10.0f, 0xFFFFFFFFu, 0x40);
    context.Flush();
    EXPECT_EQ(Draws().size(), 1u);
}

TEST_F(DrawQueueTest, ClipRectangleCropsPositionsAndTextureCoordinates) {
    CSpriteInstance& sprite = Textured(100, 100);
    CDrawContext context(&m_graphics);
    // The clip rectangle covers x from 50 to 150. The first sprite, 0 to 100, is cut to 50 to 100
    // and its u starts at 50 / 100 = 0.5; the second, 300 to 400, misses the rectangle.
    context.m_bClip = true;
    context.m_fClipX = 50.0f;
    context.m_fClipY = 0.0f;
    context.m_fClipWidth = 100.0f;
    context.m_fClipHeight = 100.0f;
    DrawSprite(context, sprite, 0.0f, 0.0f, 0xFFFFFFFFu, 0x40);
    DrawSprite(context, sprite, 300.0f, 0.0f, 0xFFFFFFFFu, 0x40);
    context.Flush();
    const std::vector<CQuadVertex> v = AllVertices();
    ASSERT_EQ(v.size(), 4u) << "the item wholly outside the clip rectangle is dropped";
    EXPECT_NEAR(v[0].x, 50.0f, kTolerance);
    EXPECT_NEAR(v[0].u, 0.5f, kTolerance);
    EXPECT_NEAR(v[1].x, 100.0f, kTolerance);
    EXPECT_NEAR(v[1].u, 1.0f, kTolerance);
}

TEST_F(DrawQueueTest, VertexColours) {
    struct SCase {
        float globalAlpha;
        bool bRgba;
        uint32_t colour;
        uint32_t expected;
    };
    // Global alpha scales only the alpha byte and rounds down: 255 * 0.5 = 127.5 gives 0x7F. With
    // bRgba false the first and third colour bytes change places, turning 332211 into 112233. An
    // alpha of 0x80 at full global alpha passes through unchanged.
    const SCase cases[] = {
        {0.5f, true, 0xFF332211u, 0x7F332211u},
        {1.0f, false, 0xFF332211u, 0xFF112233u},
        {1.0f, true, 0x80332211u, 0x80332211u},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.expected);
        m_graphics.ClearCalls();
        m_graphics.SetGlobalAlpha(c.globalAlpha);
        m_graphics.m_bVertexColorRGBA = c.bRgba;
        CDrawContext context(&m_graphics);
        DrawSprite(context, m_plain, 0.0f, 0.0f, c.colour, 0x40);
        context.Flush();
        const std::vector<CQuadVertex> v = AllVertices();
        ASSERT_EQ(v.size(), 4u);
        for (const CQuadVertex& vertex : v)
            EXPECT_EQ(vertex.color, c.expected);
    }
}

TEST_F(DrawQueueTest, FlushDrawsOneCallPerGroupWithItsState) {
    struct SCase {
        uint32_t flags;
        std::vector<std::string> state;
    };
    // Each blending flag leads to its own pair of blend factors. Adding 0x4 changes no blending
    // but sets a texture filter as well.
    const SCase cases[] = {
        {0x40, {"gSwitch 3 1", "gSetBlendFunc 5 6 0"}},
        {0x80, {"gSwitch 3 1", "gSetBlendFunc 2 2 0"}},
        {0x200, {"gSwitch 3 1", "gSetBlendFunc 5 2 0"}},
        {0x100, {"gSwitch 3 1", "gSetBlendFunc 2 6 0"}},
        {0x44, {"gSwitch 3 1", "gSetBlendFunc 5 6 0", "gSetTextureFilter 0 2 2 1 0"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.flags);
        // Without this, state left applied by the previous case would not be sent again and the
        // expected calls would be absent.
        m_graphics.ResetAppliedRenderState();
        // Cleared to -1 so that the filter values checked below can only come from this case's
        // flush.
        m_graphics.m_requestedFilter[0] = m_graphics.m_requestedFilter[1] = m_graphics.m_requestedFilter[2] = -1;
        m_graphics.ClearCalls();
        CDrawContext context(&m_graphics);
        // An alpha of 0x80 keeps the item from counting as opaque, which would turn blending off.
        DrawSprite(context, m_plain, 0.0f, 0.0f, 0x80FFFFFFu, c.flags);
        context.Flush();
        std::vector<std::string> state;
        for (const SGraphicsCall& call : m_graphics.Calls()) {
            if (call.name != "gSwitch" && call.name != "gSetBlendFunc" && call.name != "gSetTextureFilter")
                continue;
            std::string text = call.name;
            // The recorded arguments are doubles; the cast makes the text "3 1" and not "3.000000
            // 1.000000".
            for (double a : call.args)
                text += " " + std::to_string(static_cast<int>(a));
            state.push_back(text);
        }
        EXPECT_EQ(state, c.state);
        if (c.flags & 0x4) {
            // The requested filter is stored as 1, although the recorded call carries 2 for it.
            EXPECT_EQ(m_graphics.m_requestedFilter[0], 1);
            EXPECT_EQ(m_graphics.m_requestedFilter[2], 1);
        }
    }

    // An opaque group switches blending off.
    m_graphics.ClearCalls();
    CDrawContext context(&m_graphics);
    DrawSprite(context, m_plain, 0.0f, 0.0f, 0xFFFFFFFFu, 0x40);
    context.Flush();
    EXPECT_EQ(m_graphics.CallsNamed("gSwitch").back().args, (std::vector<double>{3, 0}));
}

TEST_F(DrawQueueTest, FlushesFillTheBufferFrontToBack) {
    // The null driver's buffer logs its locks, which shows where each flush writes.
    auto* pBuffer = dynamic_cast<TestSupport::CNullVertexBuffer*>(Batch().GetVertexBuffer());
    ASSERT_NE(pBuffer, nullptr);
    for (int i = 0; i < 2; ++i) {
        // A new context each round: the write position belongs to the batch and carries over
        // between contexts.
        CDrawContext context(&m_graphics);
        DrawSpriteAt(context, m_plain, 0, 0, 0u);
        DrawSpriteAt(context, m_plain, 1, 0, 0u);
        context.Flush();
    }
    ASSERT_EQ(pBuffer->m_locks.size(), 2u);
    EXPECT_EQ(pBuffer->m_locks[0].offset, 0u);
    EXPECT_TRUE(pBuffer->m_locks[0].discard);
    // The first flush wrote two quads, 8 vertices of 24 bytes, so the second starts at byte 192
    // and must not discard, because the first draw's vertices lie in the same buffer.
    EXPECT_EQ(pBuffer->m_locks[1].offset, 8u * 24u);
    EXPECT_EQ(pBuffer->m_locks[1].size, 8u * 24u);
    EXPECT_FALSE(pBuffer->m_locks[1].discard);
    const std::vector<SGraphicsCall> draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].args, (std::vector<double>{7, double(pBuffer->m_nSerial), 0, 2}));
    // The last two arguments are the first quad and the number of quads, so the second draw covers
    // quads 2 and 3.
    EXPECT_EQ(draws[1].args, (std::vector<double>{7, double(pBuffer->m_nSerial), 2, 2}));
    EXPECT_EQ(draws[0].object, pBuffer);
}

TEST_F(DrawQueueTest, AFailedLockDrawsNothingAndEmptiesTheQueue) {
    auto* pBuffer = dynamic_cast<TestSupport::CNullVertexBuffer*>(Batch().GetVertexBuffer());
    ASSERT_NE(pBuffer, nullptr);
    // Makes the lock fail, so no vertices can be written for the committed item.
    pBuffer->m_bFailLock = true;
    CDrawContext context(&m_graphics);
    DrawSpriteAt(context, m_plain, 0, 0, 0u);
    context.Flush();
    EXPECT_TRUE(Draws().empty());
    // Items, batches and pending vertices all go back to zero; anything left would be carried into
    // the next flush.
    EXPECT_EQ(Batch().m_nItemCount, 0);
    EXPECT_EQ(Batch().m_nBatchCount, 0);
    EXPECT_EQ(Batch().m_nPendingVertices, 0);
}

TEST_F(DrawQueueTest, UncommittedItemsAreDroppedByABatchFlush) {
    CDrawContext context(&m_graphics);
    DrawSpriteAt(context, m_plain, 0, 0, 0u);
    // Flushes the batch itself, which draws only committed items. Flushing through the context
    // would have committed the item first.
    Batch().Flush();
    EXPECT_TRUE(Draws().empty());
    EXPECT_EQ(Batch().m_nItemCount, 0);
}

TEST_F(DrawQueueTest, OpaqueHighlightingDrawsBlue) {
    m_graphics.m_bHighlightOpaque = true;
    CDrawContext context(&m_graphics);
    DrawSprite(context, m_plain, 0.0f, 0.0f, 0xFFFFFFFFu, 0x40);
    context.Flush();
    const std::vector<CQuadVertex> v = AllVertices();
    ASSERT_EQ(v.size(), 4u);
    // The item was pushed white, so this colour can only come from the highlighting.
    EXPECT_EQ(v[0].color, 0xFFFF0000u);
    // A highlighted opaque item also takes the blend function of flag 0x40, which an ordinary
    // opaque group has no need of.
    EXPECT_EQ(m_graphics.CallsNamed("gSetBlendFunc").back().args, (std::vector<double>{5, 6, 0}));
}

TEST_F(DrawQueueTest, ImmediateFormsDrawAtOnceWithTheirFixedFlags) {
    DrawSpriteWindowAtImmediate(m_plain, CPoint{1, 2}, 3, 4, 0xFFFFFFFFu);
    ASSERT_EQ(Draws().size(), 1u);
    // Nothing stays queued, so the immediate form has both committed and flushed its item.
    EXPECT_EQ(Batch().m_nItemCount, 0);
    m_graphics.ClearCalls();
    DrawSpriteImmediate(m_plain, 10.0f, 10.0f, 0xFFFFFFFFu);
    // The caller passes no flags; the result is the same blend function that flag 0x200 gives in
    // the flush test.
    EXPECT_EQ(m_graphics.CallsNamed("gSetBlendFunc").back().args, (std::vector<double>{5, 2, 0}));
}

TEST_F(DrawQueueTest, LetterboxBarsCoverTheMarginsAtTheEndOfAFrame) {
    // The viewport is 768 wide in a 1024-wide target, which leaves 128 on the left and 1024 - 896
    // = 128 on the right.
    SetMode(1024, 768, 1024, 768, 128, 0, 896, 768);
    m_graphics.m_videoMode.m_bScaled = true;
    m_graphics.EndFrame();
    const std::vector<SGraphicsCall> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    const std::vector<CQuadVertex> v = VerticesOf(draws[0]);
    ASSERT_EQ(v.size(), 16u);
    // Left, right, top and bottom bars, in that order. The viewport fills the full height, so the
    // last two have no height but are still part of the single draw.
    const SBounds expected[] = {{0, 0, 128, 768}, {896, 0, 1024, 768}, {128, 0, 896, 0}, {128, 768, 896, 768}};
    for (int q = 0; q < 4; ++q) {
        SCOPED_TRACE(q);
        const SBounds b = BoundsOf(&v[static_cast<size_t>(q) * 4]);
        EXPECT_NEAR(b.left, expected[q].left, kTolerance);
        EXPECT_NEAR(b.top, expected[q].top, kTolerance);
        EXPECT_NEAR(b.right, expected[q].right, kTolerance);
        EXPECT_NEAR(b.bottom, expected[q].bottom, kTolerance);
        EXPECT_EQ(v[static_cast<size_t>(q) * 4].color, 0xFF000000u);
    }
    // The bars are opaque black, so they are drawn with blending off.
    EXPECT_EQ(m_graphics.CallsNamed("gSwitch").back().args, (std::vector<double>{3, 0}));
    // The viewport came back.
    EXPECT_EQ(m_graphics.m_videoMode.m_nViewportLeft, 128);
    EXPECT_EQ(m_graphics.m_videoMode.m_nViewportRight, 896);

    m_graphics.ClearCalls();
    // m_bScaled is still true here, so it is the viewport filling the whole target that leaves
    // nothing to draw.
    SetMode(1024, 768, 1024, 768, 0, 0, 1024, 768);
    m_graphics.EndFrame();
    EXPECT_TRUE(Draws().empty());
}

TEST_F(DrawQueueTest, ClearViewportDrawsOneQuadAndRestoresTheView) {
    SetMode(800, 600, 800, 600, 0, 0, 800, 600);
    Geometry::CMatrix23 view;
    // The view, culling and projection are all given values that clearing has to put aside or
    // keep, so a missed restore shows up in the checks at the end.
    view.tx = 5.0f;
    m_graphics.SetTransform(view);
    m_graphics.m_bCullOffscreen = true;
    Geometry::CMatrix44 projection;
    projection.m[0][0] = 2.0f;
    m_graphics.SetProjectionMatrix(projection);
    m_graphics.ClearCalls();

    m_graphics.ClearViewport();
    const std::vector<SGraphicsCall> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    const std::vector<CQuadVertex> v = VerticesOf(draws[0]);
    ASSERT_EQ(v.size(), 4u);
    const SBounds b = BoundsOf(v.data());
    // With the view's shift of 5 still active, the quad would run from 5 to 805.
    EXPECT_NEAR(b.left, 0.0f, kTolerance) << "drawn without the view transform";
    EXPECT_NEAR(b.right, 800.0f, kTolerance);
    EXPECT_EQ(m_graphics.CallsNamed("gSetBlendFunc").back().args, (std::vector<double>{5, 2, 0}));
    EXPECT_EQ(m_graphics.GetTransform(), view);
    EXPECT_TRUE(m_graphics.m_bCullOffscreen);
    EXPECT_FLOAT_EQ(m_graphics.GetProjectionMatrix().m[0][0], 2.0f);
    EXPECT_EQ(m_graphics.m_videoMode.m_nViewportRight, 800);
}

}  // namespace
