/*
 * Exercises CBlockList, an arena that hands out aligned pieces of larger blocks by moving a
 * cursor. Free lowers a live count but leaves cursor and blocks alone, and FreeAll drops the
 * blocks. The tests compare cursor, remaining bytes, block count and live count around each call.
 * One test goes through CCountingAllocator, which takes its memory from an arena and keeps its own
 * figures in a record.
 */
#include "engine/core/BlockList.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using Engine::CBlockList;

// The strictest alignment of the basic types differs between platforms, so the sizes in the tests
// are written as multiples of it.
constexpr std::size_t kAlign = alignof(std::max_align_t);

TEST(BlockList, SizesRoundUpToTheAlignmentAndStayAligned)
{
    CBlockList arena(1024, kAlign);
    const struct {
        // A request of 0 takes nothing and returns the cursor as it stands. With the first
        // allocation the table uses 8 * kAlign bytes, 128 for an alignment of 16, so no case has
        // to start a new block of 1024.
        std::size_t nRequest;
        std::size_t nTaken;
    } cases[] = {{1, kAlign}, {kAlign, kAlign}, {kAlign + 1, 2 * kAlign}, {0, 0}, {3 * kAlign - 1, 3 * kAlign}};
    // The cursor is null until a block exists, and the loop needs a real one to compare with.
    arena.Allocate(1);  // first block
    for (const auto& c : cases) {
        const unsigned char* pBefore = arena.GetCursor();
        void* p = arena.Allocate(c.nRequest);
        EXPECT_EQ(p, pBefore) << c.nRequest;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % kAlign, 0u) << c.nRequest;
        EXPECT_EQ(static_cast<std::size_t>(arena.GetCursor() - pBefore), c.nTaken) << c.nRequest;
    }
}

TEST(BlockList, RequestPastTheBlockRestStartsANewBlockAndFreeOnlyCounts)
{
    CBlockList arena(256, 4);
    EXPECT_EQ(arena.GetCursor(), nullptr);
    void* pFirst = arena.Allocate(252);
    EXPECT_EQ(arena.GetBlockCount(), 1u);
    EXPECT_EQ(arena.GetRemaining(), 4u);
    // 8 bytes don't fit into the 4 that are left, so a second block becomes the current one and
    // has 256 - 8 = 248 bytes remaining.
    void* pSecond = arena.Allocate(8);
    EXPECT_EQ(arena.GetBlockCount(), 2u);
    EXPECT_EQ(arena.GetLiveCount(), 2);
    EXPECT_EQ(arena.GetRemaining(), 248u);

    const unsigned char* pCursor = arena.GetCursor();
    arena.Free(pFirst);
    arena.Free(pSecond);
    EXPECT_EQ(arena.GetLiveCount(), 0);
    EXPECT_EQ(arena.GetCursor(), pCursor);
    EXPECT_EQ(arena.GetBlockCount(), 2u);

    arena.FreeAll();
    EXPECT_EQ(arena.GetBlockCount(), 0u);
    EXPECT_EQ(arena.GetCursor(), nullptr);
    EXPECT_EQ(arena.GetLiveCount(), 0);
}

TEST(BlockList, OversizedRequestGetsItsOwnBlockAndKeepsTheCurrentOne)
{
    CBlockList arena(64, kAlign);
    arena.Allocate(kAlign);
    const unsigned char* pCursor = arena.GetCursor();
    const std::size_t nRemaining = arena.GetRemaining();

    // 1000 bytes exceed the block size of 64. The separate block must not become the current one,
    // or the rest of the small block would be lost.
    auto* pBig = static_cast<unsigned char*>(arena.Allocate(1000));
    for (int i = 0; i < 1000; ++i)
        pBig[i] = static_cast<unsigned char>(i);  // the whole request is writable
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pBig) % kAlign, 0u);
    EXPECT_EQ(arena.GetBlockCount(), 2u);
    EXPECT_EQ(arena.GetCursor(), pCursor);
    EXPECT_EQ(arena.GetRemaining(), nRemaining);
    EXPECT_EQ(arena.GetLiveCount(), 2);

    CBlockList empty(64, kAlign);
    EXPECT_NE(empty.Allocate(65), nullptr);  // oversized as the very first request
    EXPECT_EQ(empty.GetCursor(), nullptr);
    // The oversized block offers no cursor, so this small request has to open a normal block, the
    // second in all.
    EXPECT_NE(empty.Allocate(8), nullptr);
    EXPECT_EQ(empty.GetBlockCount(), 2u);
}

TEST(BlockList, OwnsTheUsableBytesOfEveryBlockOnly)
{
    CBlockList arena(64, kAlign);
    int onTheStack = 0;
    EXPECT_FALSE(arena.Owns(&onTheStack));
    auto* pSmall = static_cast<unsigned char*>(arena.Allocate(kAlign));
    auto* pBig = static_cast<unsigned char*>(arena.Allocate(1000));
    EXPECT_TRUE(arena.Owns(pSmall));
    // pSmall is the first byte of a 64-byte block, so 63 is the last offset inside. Ownership
    // covers the whole block, including bytes not handed out yet.
    EXPECT_TRUE(arena.Owns(pSmall + 63));
    EXPECT_FALSE(arena.Owns(pSmall + 64));
    EXPECT_FALSE(arena.Owns(pSmall - 1));
    EXPECT_TRUE(arena.Owns(pBig + 999));
    // The usable size is the rounded one, 1008 for an alignment of 16, so the first foreign byte
    // lies there and not at 1000.
    EXPECT_FALSE(arena.Owns(pBig + CBlockList::RoundUp(1000, kAlign)));
    EXPECT_FALSE(arena.Owns(&onTheStack));
    arena.FreeAll();
    EXPECT_FALSE(arena.Owns(pSmall));
}

TEST(BlockList, CountingAllocatorCountsAndCarvesFromItsArena)
{
    CBlockList arena(256, 8);
    Engine::CAllocationRecord record;
    record.pArena = &arena;
    Engine::CCountingAllocator allocator(&record);
    Engine::CAllocator& rAllocator = allocator;

    void* a = rAllocator.Allocate(10);
    void* b = rAllocator.Allocate(3);
    EXPECT_EQ(record.nAllocations, 2);
    // The record adds up the sizes as requested, 10 + 3, while the arena moves on by the rounded
    // 16.
    EXPECT_EQ(record.nBytesRequested, 13u);
    EXPECT_EQ(static_cast<unsigned char*>(b) - static_cast<unsigned char*>(a), 16);
    EXPECT_EQ(arena.GetLiveCount(), 2);
    rAllocator.Free(a);
    EXPECT_EQ(record.nAllocations, 1);
    EXPECT_EQ(arena.GetLiveCount(), 1);
}

TEST(BlockList, AlignmentMustBeAPowerOfTwo)
{
    // 12 has two bits set and 0 has none; a power of two has exactly one.
    EXPECT_THROW(CBlockList(64, 12), std::invalid_argument);
    EXPECT_THROW(CBlockList(64, 0), std::invalid_argument);
}

} // namespace
