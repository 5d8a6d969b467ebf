/*
 * Checks the run-time sprite code without pixels or a renderer: which frame an animation shows at
 * a given time, displayed sizes and texture coordinates, the life of sprite instances, and the
 * memory pools. The instance tests mostly build a sprite directly in a file's data, then get an
 * instance from the sprite (the shared one) or from the file (a further one) and ask it for frames
 * and sizes. The timing and texture coordinate tests call static functions on plain data and need
 * no file. Most tests hold the file in a counted pointer first, since an instance keeps no pointer
 * to a file whose count is 0.
 */
#include "engine/graphics/sprites/SpriteInstance.h"

#include "engine/graphics/sprites/BlockPool.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SprProfile.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <vector>

namespace {

using Engine::CRefPtr;
using Engine::Graphics::CBlockPool;
using Engine::Graphics::CObjectArena;
using Engine::Graphics::CSprFile;
using Engine::Graphics::CSpriteInstance;
using Engine::Graphics::SprFile::CAnimSprite;

// A sprite of the run-time file with frames of the given stored sizes, one part each.
CAnimSprite* AddSprite(CSprFile& file, const char* name, const std::vector<std::pair<int32_t, int32_t>>& sizes,
                       uint16_t scale = 256)
{
    // The sprite is created by the file's data and handed back to it only after its frames are
    // filled in. Names need not be unique here, as callers use the returned pointer rather than a
    // lookup by name.
    auto* pSprite = static_cast<CAnimSprite*>(file.m_Data.CreateSprite());
    pSprite->m_Name = name;
    pSprite->SetScale(scale);
    for (const auto& [w, h] : sizes) {
        // Each frame is constructed with its sprite, so frames are emplaced in the sprite's own
        // list instead of being built apart.
        SprSDK::CSprFrame& frame = pSprite->m_Frames.emplace_back(pSprite);
        frame.m_Width = w;
        frame.m_Height = h;
        SprSDK::CSprFramePart& part = frame.m_Parts.emplace_back();
        part.m_Right = w;
        part.m_Bottom = h;
    }
    file.m_Data.AddSprite(pSprite);
    return pSprite;
}

TEST(FrameTimingTest, TimeGivesTheFrameOfEveryPlayingMode) {
    struct Case {
        float rate;
        uint32_t repeat;
        bool reverse;
        bool pingPong;
        int32_t frames;
        double time;
        int32_t expected;
    };
    // The step is time times rate, rounded down: 0.5 s at 15 gives 7, and 1.0 s gives 15, which
    // wraps to 5 of 10 frames. Ping-pong over 4 frames runs 0 1 2 3 3 2 1 0, showing both end
    // frames twice, so step 4 is frame 3 and step 7 is frame 0. Reverse mirrors the result: step 5
    // gives 2 forwards and 1 reversed. A repeat count of 0 loops forever; otherwise -1 means that
    // playing has ended, as it does for a sprite without frames. In the last case the full step
    // modulo 7 would be 2, so 5 proves the cut to the low word.
    const Case cases[] = {
        {15, 0, false, false, 0, 0.5, -1},   {15, 0, false, false, 1, 7.3, 0},
        {15, 0, false, false, 10, 0.5, 7},   {15, 0, false, false, 10, 1.0, 5},
        {8, 1, false, false, 4, 0.375, 3},   {8, 1, false, false, 4, 0.5, -1},
        {8, 0, false, true, 4, 0.0, 0},      {8, 0, false, true, 4, 0.5, 3},
        {8, 0, false, true, 4, 0.875, 0},    {8, 0, false, true, 4, 1.0, 0},
        {8, 1, false, true, 4, 1.0, -1},     {8, 1, false, true, 4, 1.5, -1},
        {8, 0, true, false, 4, 0.0, 3},      {8, 0, true, false, 4, 0.125, 2},
        {8, 1, true, true, 4, 2.0, -1},      {8, 0, true, true, 4, 0.625, 1},
        // k beyond 32 bits keeps its low word: 2^32 + 5 frames in.
        {1, 0, false, false, 7, 4294967301.0, 5},
    };
    for (const Case& c : cases) {
        SprSDK::CSprAnimation animation;
        animation.m_FrameRate = c.rate;
        animation.m_RepeatCount = c.repeat;
        animation.m_bReverse = c.reverse;
        animation.m_bPingPong = c.pingPong;
        EXPECT_EQ(CAnimSprite::GetFrameIndex(c.time, c.frames, animation), c.expected)
            << "rate " << c.rate << " repeat " << c.repeat << " reverse " << c.reverse << " pingpong " << c.pingPong
            << " n " << c.frames << " t " << c.time;
    }
}

TEST(FrameTimingTest, TimesOutsideTheRangeOfIntegersStayDefined) {
    SprSDK::CSprAnimation animation;
    animation.m_FrameRate = 1e30f;
    // The x86 conversion of an out-of-range value gives the lowest integer, whose low word is 0.
    EXPECT_EQ(CAnimSprite::GetFrameIndex(1e10, 3, animation), 0);
    // Not-a-number must also end at frame 0, not at -1, which would mean a finished animation.
    EXPECT_EQ(CAnimSprite::GetFrameIndex(std::numeric_limits<double>::quiet_NaN(), 3, animation), 0);
}

TEST(SpriteInstanceTest, DisplaySizesAndScaleFollowTheFixedPointScale) {
    CRefPtr<CSprFile> hold(new CSprFile("spr/test.spr", nullptr));
    CSprFile& file = *hold;
    struct Case {
        uint16_t scale;
        int32_t expectedWidth;
        float expectedFactor;
    };
    // The scale is in 256ths and divides the size: 101 at 512 is 50.5, rounded up to 51, and 101
    // at 384 is 67.3, rounded to 67. The factor itself is cut to whole 256ths, so 384 gives
    // 170/256 = 0.6640625 and not 2/3.
    for (const Case& c : {Case{256, 101, 1.0f}, Case{512, 51, 0.5f}, Case{128, 202, 2.0f}, Case{384, 67, 0.6640625f}}) {
        CAnimSprite* pSprite = AddSprite(file, "s", {{101, 40}}, c.scale);
        CSpriteInstance* pInstance = pSprite->GetSharedInstance();
        EXPECT_EQ(Engine::Graphics::SpriteFrameWidth(0, *pInstance), c.expectedWidth) << c.scale;
        EXPECT_FLOAT_EQ(Engine::Graphics::SpriteScaleFactor(*pInstance), c.expectedFactor) << c.scale;
    }
}

TEST(SpriteInstanceTest, NegativeFrameArgumentsMeanTheCurrentFrame) {
    CRefPtr<CSprFile> hold(new CSprFile("spr/test.spr", nullptr));
    CSprFile& file = *hold;
    CSpriteInstance* pInstance = AddSprite(file, "s", {{10, 11}, {20, 21}, {30, 31}})->GetSharedInstance();
    EXPECT_EQ(Engine::Graphics::SpriteFrameCount(*pInstance), 3);
    pInstance->SetFrameWrapped(2);
    EXPECT_EQ(Engine::Graphics::SpriteFrameWidth(-1, *pInstance), 30);
    EXPECT_EQ(Engine::Graphics::SpriteFrameHeight(1, *pInstance), 21);
    // Written directly, past the wrapping setter, to leave the current frame itself negative; the
    // size lookup must then fall back to frame 0.
    pInstance->m_Item.m_nFrame = -1;
    EXPECT_EQ(Engine::Graphics::SpriteFrameWidth(-1, *pInstance), 10);

    // An instance with neither file nor sprite still has to answer: one frame, scale 1, width 0.
    // It is its own frame source.
    CSpriteInstance player(nullptr, nullptr, nullptr);
    Engine::Graphics::InitAnimSpritePlayer(player, nullptr);
    EXPECT_EQ(Engine::Graphics::SpriteFrameCount(player), 1);
    EXPECT_FLOAT_EQ(Engine::Graphics::SpriteScaleFactor(player), 1.0f);
    EXPECT_EQ(Engine::Graphics::SpriteFrameWidth(0, player), 0);
    EXPECT_EQ(player.m_Item.m_pFrameSource, &player);
}

TEST(SpriteInstanceTest, PartUVsCoverTheSourceRectangleAlsoWhenRotated) {
    SprSDK::CSprProfile profile;
    AnimSDK::CAnimBitmap page;
    page.m_pProfile = &profile;
    SprSDK::CSprFramePart part;
    part.m_pImage = &page;
    part.m_Left = 10;
    part.m_Top = 20;
    part.m_Right = 40;
    part.m_Bottom = 25;
    struct Case {
        int32_t pageWidth, pageHeight;
        uint32_t profileWidth, profileHeight;
        bool rotated;
        float left, top, right, bottom;
    };
    // The part is stored as 30 x 5. Rotated, it covers 5 x 30 on the page, so its right edge is 10
    // + 5 = 15 and its bottom edge 20 + 30 = 50. When neither the page nor the profile has a size,
    // the coordinates are 0 instead of the result of a division by zero.
    const Case cases[] = {
        {64, 64, 512, 512, true, 10 / 64.0f, 20 / 64.0f, 15 / 64.0f, 50 / 64.0f},
        {64, 32, 512, 512, false, 10 / 64.0f, 20 / 32.0f, 40 / 64.0f, 25 / 32.0f},
        // A page not decoded yet has its profile's page size.
        {0, 0, 128, 256, false, 10 / 128.0f, 20 / 256.0f, 40 / 128.0f, 25 / 256.0f},
        {0, 0, 0, 0, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        page.m_Width = c.pageWidth;
        page.m_Height = c.pageHeight;
        profile.m_PageWidth = c.profileWidth;
        profile.m_PageHeight = c.profileHeight;
        part.m_bRotated = c.rotated;
        const Engine::Graphics::SprFile::CFrameUV uv = CAnimSprite::GetFrameUV(part);
        EXPECT_FLOAT_EQ(uv.m_Left, c.left);
        EXPECT_FLOAT_EQ(uv.m_Top, c.top);
        EXPECT_FLOAT_EQ(uv.m_Right, c.right);
        EXPECT_FLOAT_EQ(uv.m_Bottom, c.bottom);
    }
}

TEST(SpriteInstanceTest, FrameIndicesWrapAndRunForthAndBack) {
    CRefPtr<CSprFile> hold(new CSprFile("spr/test.spr", nullptr));
    CSprFile& file = *hold;
    CSpriteInstance* pFive = AddSprite(file, "five", std::vector<std::pair<int32_t, int32_t>>(5, {4, 4}))
                                 ->GetSharedInstance();
    // Negative indices count back from the end: -6 leaves remainder -1, which becomes 4. The
    // lowest integer leaves -3 and becomes 2, so the wrap must not negate its input, which would
    // overflow.
    for (const auto& [i, expected] : std::vector<std::pair<int32_t, int32_t>>{
             {7, 2}, {-1, 4}, {-6, 4}, {-5, 0}, {0, 0}, {INT32_MIN, 2}}) {
        pFive->SetFrameWrapped(i);
        EXPECT_EQ(pFive->m_Item.m_nFrame, expected) << i;
    }
    CSpriteInstance* pFour = AddSprite(file, "four", std::vector<std::pair<int32_t, int32_t>>(4, {4, 4}))
                                 ->GetSharedInstance();
    // Odd passes run backwards: 5 is pass 1, offset 1, so frame 3 - 1 = 2. Negative counters do
    // not simply continue the cycle: the pass number is truncated towards zero, so -1 is still in
    // forward pass 0 and wraps to 3, while -5 is in a backward pass and gives 0.
    for (const auto& [counter, expected] :
         std::vector<std::pair<int32_t, int32_t>>{{5, 2}, {-1, 3}, {3, 3}, {4, 3}, {8, 0}, {-5, 0}}) {
        pFour->SetFramePingPong(counter);
        EXPECT_EQ(pFour->m_Item.m_nFrame, expected) << counter;
    }
    // A sprite without frames stays on frame 0 instead of dividing by zero.
    CSpriteInstance* pEmpty = AddSprite(file, "empty", {})->GetSharedInstance();
    pEmpty->SetFrameWrapped(3);
    EXPECT_EQ(pEmpty->m_Item.m_nFrame, 0);
    pEmpty->SetFramePingPong(3);
    EXPECT_EQ(pEmpty->m_Item.m_nFrame, 0);
}

TEST(SpriteInstanceTest, InstancesComeFromChunksOfSixteenBlocks) {
    CRefPtr<CSprFile> hold(new CSprFile("spr/test.spr", nullptr));
    CSprFile& file = *hold;
    CAnimSprite* pSprite = AddSprite(file, "s", {{8, 8}});
    std::set<CSpriteInstance*> distinct;
    for (int i = 0; i < 16; ++i)
        distinct.insert(file.CreateInstance(pSprite));
    EXPECT_EQ(file.GetInstancePool().GetChunkCount(), 1);
    CSpriteInstance* p17 = file.CreateInstance(pSprite);
    distinct.insert(p17);
    EXPECT_EQ(file.GetInstancePool().GetChunkCount(), 2);
    // Chunk 0 is the newest one, so the 17th instance, which opens a second chunk, is found at its
    // first block.
    EXPECT_EQ(p17, file.GetInstancePool().GetBlock(0, 0));
    EXPECT_EQ(distinct.size(), 17u);
    EXPECT_EQ(file.GetInstances().size(), 17u);
    for (CSpriteInstance* p : distinct)
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t), 0u);
}

TEST(SpriteInstanceTest, DetachUnlinksFromTheSpriteOrTheFile) {
    CRefPtr<CSprFile> hold(new CSprFile("spr/test.spr", nullptr));
    CSprFile& file = *hold;
    CAnimSprite* pSprite = AddSprite(file, "s", {{8, 8}});
    CSpriteInstance* pShared = pSprite->GetSharedInstance();
    EXPECT_EQ(pSprite->GetSharedInstance(), pShared);
    CSpriteInstance* pFurther = file.CreateInstance(pSprite);
    EXPECT_EQ(pFurther->m_pSprFile, &file);

    // Detaching a shared instance clears the link in both directions and leaves the file's list
    // holding the further instance. Both pointers are read afterwards, so Detach must not release
    // the instance's memory.
    pShared->Detach();
    EXPECT_EQ(pSprite->m_pSharedInstance, nullptr);
    EXPECT_EQ(pShared->m_pSprite, nullptr);
    EXPECT_EQ(file.GetInstances().size(), 1u);
    pFurther->Detach();
    EXPECT_TRUE(file.GetInstances().empty());
    // The sprite can make a new shared instance once the old one is detached.
    EXPECT_NE(pSprite->GetSharedInstance(), nullptr);
}

TEST(SpriteInstanceTest, AnInstanceOfADeadFileKeepsNoFile) {
    auto* pFile = new CSprFile("spr/test.spr", nullptr);
    CAnimSprite* pSprite = AddSprite(*pFile, "s", {{8, 8}});
    {
        // Nobody owns the file yet: its count is 0.
        CSpriteInstance instance(pFile, pSprite, nullptr);
        EXPECT_EQ(instance.m_pSprFile, nullptr);
        EXPECT_EQ(instance.m_pSprite, pSprite);
        EXPECT_EQ(instance.m_Item.m_nFrame, 0);
    }
    // The file gets its first owner only now, after the instance's scope has closed, and is
    // released at the end of the test. The instance points to a sprite of this file, so it has to
    // go first.
    CRefPtr<CSprFile> own(pFile);
}

TEST(BlockPoolTest, FreedBlocksAreHandedOutFirst) {
    // 140 is not a multiple of the strictest alignment, so the pool has to round the block size up
    // for the second and later blocks to be aligned.
    CBlockPool pool(140);
    EXPECT_EQ(pool.GetBlockSize() % alignof(std::max_align_t), 0u);
    void* a = pool.Allocate();
    void* b = pool.Allocate();
    EXPECT_EQ(a, pool.GetBlock(0, 0));
    EXPECT_EQ(b, pool.GetBlock(0, 1));
    pool.Free(a);
    // The freed block comes back even though the chunk still has unused ones.
    EXPECT_EQ(pool.Allocate(), a);
}

TEST(BlockPoolTest, ArenaChunksFollowTheReservedCount) {
    struct Case {
        size_t objectSize;
        uint32_t reserve;
        int objects;
        int expectedChunks;
    };
    // The reserved count, not the 8188 bytes, limits a chunk here: 48 objects of 168 bytes would
    // fit, yet the 11th already opens a second chunk after a reserve of 10.
    const Case cases[] = {
        {168, 10, 10, 1},
        {168, 10, 11, 2},
        // Reserving nothing keeps room for one object a chunk.
        {116, 0, 3, 3},
    };
    for (const Case& c : cases) {
        CObjectArena arena(c.objectSize, 8188);
        arena.Reserve(c.reserve);
        for (int i = 0; i < c.objects; ++i)
            EXPECT_EQ(reinterpret_cast<uintptr_t>(arena.Allocate()) % alignof(std::max_align_t), 0u);
        EXPECT_EQ(arena.GetChunkCount(), c.expectedChunks) << c.objectSize << " " << c.reserve;
        EXPECT_EQ(arena.GetLiveCount(), c.objects);
    }
    // Larger than a chunk: each object gets a chunk of its own size.
    CObjectArena big(10000, 8188);
    big.Allocate();
    big.Allocate();
    EXPECT_EQ(big.GetChunkCount(), 2);
}

}  // namespace
