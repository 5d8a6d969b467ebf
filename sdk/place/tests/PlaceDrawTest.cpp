#include "engine/graphics/DrawContext.h"
#include "engine/graphics/QuadBatch.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "sdk/place/PlaceQueries.h"
#include "sdk/place/tests/PlaceTestPlace.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/FakeAppContext.h"
#include "tests/support/SprWriter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace {

using namespace PlaceSDK;
using Engine::Graphics::CDrawContext;
using Engine::Graphics::CDrawItem;

// A place of the fake application's graphics with sprites over a 40 x 20 frame of one part.
class PlaceDrawTest : public ::testing::Test {
protected:
    PlaceDrawTest() : m_sprite(nullptr), m_instance(nullptr, &m_sprite, &m_app.Graphics())
    {
        TestSupport::AddWholeFrame(m_sprite, 40, 20);
    }
    ~PlaceDrawTest() override { Batch().Clear(); }

    Engine::Graphics::CQuadBatch& Batch() { return m_app.Graphics().GetQuadBatch(); }

    // A sprite object at (x, y) of 80 x 40 with pivot 0 and the test's sprite bound.
    CPlaceSpriteObject* AddSprite(const char* sName, float x = 0.0f, float y = 0.0f)
    {
        auto* pObject = m_place.Add<CPlaceSpriteObject>(CPlaceObject::TYPE_SPRITE, sName);
        CPlaceTransform& t = pObject->GetTransform();
        t.position = {x, y, 0.0f};
        t.size = {80.0f, 40.0f, 0.0f};
        t.pivot = {0.0f, 0.0f, 0.0f};
        pObject->SetSpriteInstance(&m_instance);
        return pObject;
    }

    // The items the object queues into a fresh context.
    std::vector<CDrawItem> Queued(CPlaceObject& object, float fAlpha = 1.0f, float x = 0.0f, float y = 0.0f)
    {
        Batch().Clear();
        CDrawContext context(&m_app.Graphics());
        m_place.File().RenderObject(*object.GetInstance(), context, x, y, fAlpha);
        std::vector<CDrawItem> items(Batch().m_items.begin(), Batch().m_items.begin() + Batch().m_nItemCount);
        Batch().Clear();
        return items;
    }

    TestSupport::CFakeAppContext m_app;
    Engine::Graphics::SprFile::CAnimSprite m_sprite;
    Engine::Graphics::CSpriteInstance m_instance;
    PlaceTests::CTestPlace m_place;
};

TEST_F(PlaceDrawTest, SpriteColourAlphaAndOpacity)
{
    CPlaceSpriteObject* pSprite = AddSprite("s");
    std::vector<CDrawItem> items = Queued(*pSprite, 0.5f);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].m_nColor, 0x80FFFFFFu);

    // Fully transparent: nothing, unless the object is opaque.
    pSprite->SetColor(Engine::CColor(1.0f, 1.0f, 1.0f, 0.0f));
    EXPECT_TRUE(Queued(*pSprite).empty());
    pSprite->SetFlag(CPlaceObject::FLAG_OPAQUE, true);
    items = Queued(*pSprite);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].m_nColor >> 24, 0u);
    EXPECT_EQ(items[0].m_nFlags & 0x400u, 0x400u);
}

TEST_F(PlaceDrawTest, BlendModesTilingAndFlipsMakeTheFlags)
{
    CPlaceSpriteObject* pSprite = AddSprite("s", 10.0f, 20.0f);
    const uint32_t kBlend[] = {0x40, 0x200, 0x80, 0x100, 0x400};
    for (int32_t nMode = 0; nMode < 5; ++nMode) {
        pSprite->m_nBlendMode = nMode;
        const std::vector<CDrawItem> items = Queued(*pSprite);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].m_nFlags & 0x7C0u, kBlend[nMode]) << nMode;
    }
    pSprite->m_nBlendMode = 0;
    // Unrotated, unparented: centred on the rectangle and scaled to it (80 x 40 over a 40 x 20 frame).
    std::vector<CDrawItem> items = Queued(*pSprite, 1.0f, 5.0f, 0.0f);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_FLOAT_EQ(items[0].m_fX, 55.0f);
    EXPECT_FLOAT_EQ(items[0].m_fY, 40.0f);
    EXPECT_FLOAT_EQ(items[0].m_fPivotX, -40.0f);
    EXPECT_FLOAT_EQ(items[0].m_fScaleX, 2.0f);
    EXPECT_FLOAT_EQ(items[0].m_fWidth, 40.0f);

    // Tiling x: the factor is 1 / tile and the source window grows with it.
    pSprite->m_nSpriteFlags |= CPlaceSpriteObject::SPRITE_TILE_X;
    pSprite->m_fTileX = 4.0f;
    pSprite->SetFlag(CPlaceObject::FLAG_FLIP_Y, true);
    items = Queued(*pSprite);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].m_nFlags & 0x1802u, 0x802u);
    EXPECT_FLOAT_EQ(items[0].m_fScaleX, 0.25f);
    EXPECT_FLOAT_EQ(items[0].m_fWidth, 320.0f);
}

TEST_F(PlaceDrawTest, ParentedSpritesAreTransformed)
{
    auto* pParent = m_place.Add(CPlaceObject::TYPE_POINT, "p");
    pParent->GetTransform().position = {100.0f, 0.0f, 0.0f};
    CPlaceSpriteObject* pSprite = AddSprite("s");
    CPlaceObject::SetTransformParent(pParent, pSprite, true);
    const std::vector<CDrawItem> items = Queued(*pSprite, 1.0f, 0.0f, 7.0f);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_NE(items[0].m_nFlags & Engine::Graphics::DRAW_MATRIX, 0u);
    // The frame centre lands on the rectangle's centre under the parent, moved by the offset; a source pixel
    // spans one place unit times the factor.
    EXPECT_FLOAT_EQ(items[0].m_Matrix.tx, 140.0f);
    EXPECT_FLOAT_EQ(items[0].m_Matrix.ty, 27.0f);
    EXPECT_FLOAT_EQ(items[0].m_Matrix.a, 2.0f);
}

TEST_F(PlaceDrawTest, HiddenChainsAndOtherKindsQueueNothing)
{
    auto* pGroup = m_place.Add<CPlaceGroupObject>(CPlaceObject::TYPE_GROUP, "g");
    auto* pInner = m_place.Add<CPlaceGroupObject>(CPlaceObject::TYPE_GROUP, "inner");
    m_place.File().MoveToGroup(*pGroup, pInner, -1);
    CPlaceSpriteObject* pSprite = AddSprite("s");
    m_place.File().MoveToGroup(*pInner, pSprite, -1);
    EXPECT_EQ(Queued(*pGroup).size(), 1u);
    pGroup->SetFlag(CPlaceObject::FLAG_HIDDEN, true);
    EXPECT_TRUE(Queued(*pInner).empty());
    // Forced drawing skips the hidden test.
    CDrawContext context(&m_app.Graphics());
    pSprite->GetInstance()->Draw(context, 0.0f, 0.0f, true, 1.0f);
    EXPECT_EQ(Batch().m_nItemCount, 1);
    Batch().Clear();

    for (uint32_t nType : {CPlaceObject::TYPE_SPLINE, CPlaceObject::TYPE_POINT, CPlaceObject::TYPE_CAMERA,
                           CPlaceObject::TYPE_SPRITE})
        EXPECT_TRUE(Queued(*m_place.Add(nType)).empty()) << nType;
}

TEST_F(PlaceDrawTest, ALayersBlendFlagIsTheSortSettingWhileItDraws)
{
    AddSprite("a");
    AddSprite("b");
    for (bool bBlend : {false, true}) {
        m_place.Layer()->m_bBlend = bBlend;
        CDrawContext context(&m_app.Graphics());
        m_place.File().RenderLayerTo(context, *m_place.Layer(), 0.0f, 0.0f, 1.0f);
        EXPECT_TRUE(context.m_bSort);
        EXPECT_EQ(Batch().m_nFirstUncommitted, Batch().m_nItemCount);
        Batch().Clear();
    }
}

// The bits of every field a queued item shows on screen with, so that two items compare exactly.
std::vector<uint32_t> ItemBits(const CDrawItem& item)
{
    std::vector<uint32_t> bits;
    for (float f : {item.m_fX, item.m_fY, item.m_fSourceX, item.m_fSourceY, item.m_fWidth, item.m_fHeight,
                    item.m_fAngle, item.m_fScaleX, item.m_fScaleY, item.m_fPivotX, item.m_fPivotY, item.m_fTranslateX,
                    item.m_fTranslateY, item.m_Matrix.a, item.m_Matrix.b, item.m_Matrix.c, item.m_Matrix.d,
                    item.m_Matrix.tx, item.m_Matrix.ty})
        bits.push_back(std::bit_cast<uint32_t>(f));
    bits.push_back(item.m_nFlags);
    bits.push_back(item.m_nColor);
    bits.push_back(static_cast<uint32_t>(item.m_nFrame));
    bits.push_back(item.m_bCentred ? 1u : 0u);
    return bits;
}

TEST_F(PlaceDrawTest, AnObjectDrawnAgainQueuesWhatAFreshObjectInItsStateQueues)
{
    // A second frame of another size, so that a frame change changes the factors.
    TestSupport::AddWholeFrame(m_sprite, 30, 10);
    auto* pParent = m_place.Add(CPlaceObject::TYPE_POINT, "parent");
    CPlaceSpriteObject* pSprite = AddSprite("s", 10.0f, 20.0f);
    CPlaceTransform& t = pSprite->GetTransform();
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"as made", [] {}},
        {"moved", [&] { t.position = {-3.5f, 7.25f, 0.0f}; }},
        {"moved to minus zero", [&] { t.position.x = -0.0f; }},
        {"moved down only", [&] { t.position.y = 9.5f; }},
        {"resized", [&] { t.size = {33.0f, 12.0f, 0.0f}; }},
        {"taller only", [&] { t.size.y = 15.0f; }},
        {"scaled", [&] { t.scale = {1.5f, 0.75f, 1.0f}; }},
        {"scaled in y only", [&] { t.scale.y = 1.25f; }},
        {"pivot", [&] { t.pivot = {0.5f, 0.25f, 0.0f}; }},
        {"pivot in y only", [&] { t.pivot.y = 0.75f; }},
        {"rotated", [&] { t.angle = 0.5f; }},
        {"next frame", [&] { pSprite->SetFrame(1); }},
        {"frame past the end", [&] { pSprite->SetFrame(7); }},
        {"frame back", [&] { pSprite->SetFrame(0); }},
        {"colour", [&] { pSprite->SetColor(Engine::CColor(0.25f, 0.5f, 0.75f, 0.5f)); }},
        {"transparent", [&] { pSprite->SetColor(Engine::CColor(1.0f, 1.0f, 1.0f, 0.0f)); }},
        {"opaque flag", [&] { pSprite->SetFlag(CPlaceObject::FLAG_OPAQUE, true); }},
        {"visible again", [&] {
             pSprite->SetFlag(CPlaceObject::FLAG_OPAQUE, false);
             pSprite->SetColor(Engine::CColor(1.0f, 1.0f, 1.0f, 1.0f));
         }},
        {"hidden", [&] { pSprite->SetFlag(CPlaceObject::FLAG_HIDDEN, true); }},
        {"shown", [&] { pSprite->SetFlag(CPlaceObject::FLAG_HIDDEN, false); }},
        {"flipped", [&] { pSprite->SetFlag(CPlaceObject::FLAG_FLIP_X, true); }},
        {"blend mode", [&] { pSprite->m_nBlendMode = 2; }},
        {"tiled", [&] {
             pSprite->m_nSpriteFlags |= CPlaceSpriteObject::SPRITE_TILE_X;
             pSprite->m_fTileX = 3.0f;
         }},
        {"offset", [&] { pSprite->m_fOffsetX = 0.25f; }},
        {"offset in y", [&] { pSprite->m_fOffsetY = 0.5f; }},
        {"tiled in y", [&] {
             pSprite->m_nSpriteFlags |= CPlaceSpriteObject::SPRITE_TILE_Y;
             pSprite->m_fTileY = 2.0f;
         }},
        {"clamped", [&] { pSprite->m_nSpriteFlags |= CPlaceSpriteObject::SPRITE_GRAPHICS_DIRTY; }},
        {"parented", [&] { CPlaceObject::SetTransformParent(pParent, pSprite, true); }},
        {"parent moved", [&] { pParent->GetTransform().position = {100.0f, -40.0f, 0.0f}; }},
        {"parent turned", [&] { pParent->GetTransform().angle = 1.0f; }},
        {"unparented", [&] { CPlaceObject::SetTransformParent(nullptr, pSprite, true); }},
        {"stretched", [&] { t.stretch = {0.9f, 0.0f, 0.0f, 0.43589f}; }},
        {"axis tilted", [&] {
             t.stretch = {1.0f, 0.0f, 0.0f, 0.0f};
             t.axis = {0.0f, 0.6f, 0.8f};
         }},
        {"zero width", [&] { t.size.x = 0.0f; }},
    };
    size_t nQueued = 0;
    for (const auto& [sChange, change] : changes) {
        SCOPED_TRACE(sChange);
        change();
        // The same object twice, then a fresh one made in its state with the same sprite.
        const std::vector<CDrawItem> first = Queued(*pSprite, 0.75f, 2.0f, -1.0f);
        const std::vector<CDrawItem> again = Queued(*pSprite, 0.75f, 2.0f, -1.0f);
        auto* pFresh = m_place.Add<CPlaceSpriteObject>(CPlaceObject::TYPE_SPRITE);
        pFresh->SetSpriteInstance(&m_instance);
        pSprite->CopyTo(*pFresh);
        CPlaceObject::SetTransformParent(pSprite->GetTransformParent(), pFresh, true);
        const std::vector<CDrawItem> fresh = Queued(*pFresh, 0.75f, 2.0f, -1.0f);
        ASSERT_EQ(first.size(), fresh.size());
        ASSERT_EQ(again.size(), fresh.size());
        nQueued += fresh.size();
        for (size_t i = 0; i < fresh.size(); ++i) {
            EXPECT_EQ(ItemBits(first[i]), ItemBits(fresh[i]));
            EXPECT_EQ(ItemBits(again[i]), ItemBits(fresh[i]));
        }
    }
    // Transparent, hidden and without width it draws nothing; every other state draws its frame.
    EXPECT_EQ(nQueued, changes.size() - 3);
}

// A place's draw works out each parent matrix once for all the objects it draws: what a chain queues in one draw
// must be, bit for bit, what each of its objects queues drawn on its own, frame after frame while links move.
TEST_F(PlaceDrawTest, AChainDrawnInOneGoQueuesWhatEachObjectDrawnAloneQueuesWhileItsLinksMove)
{
    auto* pAnchor = m_place.Add(CPlaceObject::TYPE_POINT, "anchor");
    pAnchor->GetTransform().position = {300.0f, 200.0f, 0.0f};
    auto* pGroup = m_place.Add<CPlaceGroupObject>(CPlaceObject::TYPE_GROUP, "chain");
    // Six links, each turned and scaled under the one before, the first under the anchor; the group draws them in
    // another order than the chain's, so that children are drawn before their parents too.
    std::vector<CPlaceSpriteObject*> links;
    for (int i = 0; i < 6; ++i) {
        CPlaceSpriteObject* pLink = AddSprite("link", 12.5f + 3.0f * static_cast<float>(i), -4.25f);
        pLink->GetTransform().angle = 0.3f + 0.1f * static_cast<float>(i);
        pLink->GetTransform().scale = {0.9f, 1.1f, 1.0f};
        CPlaceObject::SetTransformParent(i == 0 ? pAnchor : links.back(), pLink, true);
        links.push_back(pLink);
    }
    for (int i : {3, 0, 5, 1, 4, 2})
        m_place.File().MoveToGroup(*pGroup, links[static_cast<size_t>(i)], -1);

    const std::vector<std::pair<const char*, std::function<void()>>> frames = {
        {"as made", [] {}},
        {"the anchor moved", [&] { pAnchor->GetTransform().position = {310.0f, 190.0f, 0.0f}; }},
        {"a middle link turned", [&] { links[2]->GetTransform().angle = -1.25f; }},
        {"the first link scaled", [&] { links[0]->GetTransform().scale = {2.0f, 0.5f, 1.0f}; }},
        {"a middle link hung on the anchor", [&] { CPlaceObject::SetTransformParent(pAnchor, links[3], true); }},
        {"the first link let go", [&] { CPlaceObject::SetTransformParent(nullptr, links[0], true); }},
    };
    std::vector<std::vector<uint32_t>> previous;
    for (const auto& [sFrame, change] : frames) {
        SCOPED_TRACE(sFrame);
        change();
        const std::vector<CDrawItem> together = Queued(*pGroup);
        ASSERT_EQ(together.size(), links.size());
        std::vector<std::vector<uint32_t>> drawn;
        size_t nItem = 0;
        for (CPlaceObject* pChild : pGroup->GetChildren()) {
            const std::vector<CDrawItem> alone = Queued(*pChild);
            ASSERT_EQ(alone.size(), 1u);
            EXPECT_EQ(ItemBits(together[nItem]), ItemBits(alone[0])) << "item " << nItem;
            drawn.push_back(ItemBits(together[nItem++]));
        }
        // Every change moves something on screen: a draw that kept the last frame's matrices shows it.
        EXPECT_NE(drawn, previous);
        previous = drawn;
    }

    // A loop made without the check stops every draw that meets it, the second as the first.
    CPlaceObject::SetTransformParent(links[2], links[0], false);
    for (int nDraw = 0; nDraw < 2; ++nDraw)
        EXPECT_EQ(TestSupport::ErrorOf([&] { Queued(*pGroup); }), CPlaceObject::kTransformLoopMessage)
            << "draw " << nDraw;
}

}  // namespace
