/*
 * Checks the arithmetic of a block allocator and the lifetime of objects built in it. The first
 * test runs lists of request sizes through a fresh pool and compares addresses, block count, live
 * counts and byte total with values worked out by hand. The second builds objects through a table
 * that allocates from the pool, with one constructor that throws, and reads the order of
 * destruction from a log the destructors write. Destroying the objects and freeing the blocks are
 * separate steps: the counts drop to zero first, while the block remains.
 */
#include "game/logic/QuestLogicController.h"
#include "game/part/ObjectPool.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kAlign = alignof(std::max_align_t);

TEST(ObjectPool, AllocationsRoundUpChainBlocksAndGiveOversizedRequestsTheirOwnBlock)
{
    // In the last list, 1 demands that the allocation directly follows the previous one and 0 that
    // it does not. The first entry is never read, since comparison starts at the second
    // allocation.
    struct SCase {
        const char* pName;
        std::vector<std::size_t> sizes;
        std::size_t nBlocks;
        // Each allocation lies right after the one before it in the same block (-1: not checked).
        std::vector<int> contiguousWithPrevious;
    };
    // Leaves three alignment units of the block free, so the following request for four units
    // misses by one and has to open a second block.
    const std::size_t nFill = CObjectPool::kBlockSize - 3 * kAlign;
    const SCase cases[] = {
        {"rounded up", {1, kAlign + 1, 3}, 1, {-1, 1, 1}},
        {"misfit chains a block", {nFill, 4 * kAlign}, 2, {-1, 0}},
        {"oversized gets its own, the next small continues the current", {8, CObjectPool::kBlockSize + 1, 8}, 2,
         {-1, 0, -1}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pName);
        CObjectPool pool;
        std::vector<unsigned char*> memory;
        std::size_t nRounded = 0;
        for (std::size_t nSize : c.sizes) {
            memory.push_back(static_cast<unsigned char*>(pool.Allocate(nSize)));
            // The byte total counts rounded sizes: with an alignment of 16, requests of 1, 17 and
            // 3 bytes count as 16 + 32 + 16 = 64.
            nRounded += (nSize + kAlign - 1) / kAlign * kAlign;
        }
        EXPECT_EQ(pool.GetBlockCount(), c.nBlocks);
        EXPECT_EQ(pool.GetLiveCount(), static_cast<int32_t>(c.sizes.size()));
        EXPECT_EQ(pool.GetSecondLiveCount(), static_cast<int32_t>(c.sizes.size()));
        EXPECT_EQ(pool.GetBytesRequested(), nRounded);
        for (std::size_t i = 1; i < memory.size(); ++i) {
            const std::size_t nPrevious = (c.sizes[i - 1] + kAlign - 1) / kAlign * kAlign;
            if (c.contiguousWithPrevious[i] == 1) {
                EXPECT_EQ(memory[i], memory[i - 1] + nPrevious) << i;
            }
            if (c.contiguousWithPrevious[i] == 0) {
                EXPECT_NE(memory[i], memory[i - 1] + nPrevious) << i;
            }
        }
        for (unsigned char* p : memory) {
            EXPECT_TRUE(pool.Owns(p));
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % kAlign, 0u);
        }
        pool.FreeAll();
        EXPECT_EQ(pool.GetBlockCount(), 0u);
        EXPECT_EQ(pool.GetLiveCount(), 0);
        EXPECT_EQ(pool.GetSecondLiveCount(), 0);
        EXPECT_EQ(pool.GetBytesRequested(), 0u);
    }

    // After an oversized request the small one continues the block the first small one opened.
    CObjectPool pool;
    auto* pFirst = static_cast<unsigned char*>(pool.Allocate(8));
    pool.Allocate(CObjectPool::kBlockSize + 100);
    EXPECT_EQ(static_cast<unsigned char*>(pool.Allocate(8)), pFirst + kAlign);
}

struct SRecorder {
    std::vector<std::string> log;
};

class CCounted : public CQuestLogicController {
public:
    // The throw comes before the object is complete, so its destructor does not run and a refused
    // object never reaches the log.
    CCounted(SRecorder& recorder, std::string name, bool bThrow) : CQuestLogicController(nullptr), m_pRecorder(&recorder)
    {
        if (bThrow)
            throw std::runtime_error("refused " + name);
        m_name = std::move(name);
    }
    ~CCounted() override { m_pRecorder->log.push_back("~" + m_name); }
    void Activate(const CLogicActivation&) override {}

    SRecorder* m_pRecorder;
    std::string m_name;
};

TEST(ObjectPool, AThrowingConstructorLeavesTheCountsAndTeardownRunsEachDestructorOnce)
{
    // Declared before the pool and the table because the destructors write to it through a raw
    // pointer; it must outlive every object.
    SRecorder recorder;
    CObjectPool pool;
    {
        CQuestControllerTable table(pool);
        table.Create<CCounted>(recorder, "a", false);
        const std::size_t nBytes = pool.GetBytesRequested();
        EXPECT_THROW(table.Create<CCounted>(recorder, "b", true), std::runtime_error);
        EXPECT_EQ(pool.GetLiveCount(), 1);
        EXPECT_EQ(pool.GetSecondLiveCount(), 1);
        EXPECT_EQ(pool.GetBytesRequested(), nBytes);
        EXPECT_EQ(table.GetMadeCount(), 1);
        table.Create<CCounted>(recorder, "c", false);
        EXPECT_EQ(pool.GetLiveCount(), 2);

        table.DestroyAll();
        // Last made, first destroyed; "b" is absent because its constructor threw.
        EXPECT_EQ(recorder.log, (std::vector<std::string>{"~c", "~a"}));
        EXPECT_EQ(pool.GetLiveCount(), 0);
        EXPECT_EQ(pool.GetSecondLiveCount(), 0);
        // The storage stays until the pool frees its blocks.
        EXPECT_EQ(pool.GetBlockCount(), 1u);
        // A repeated call must not run the destructors again, which the log size after the scope
        // confirms.
        table.DestroyAll();
    }
    // The table's own destruction finds nothing left to destroy.
    EXPECT_EQ(recorder.log.size(), 2u);
    // A class-name creation that fails hands its allocation back through the allocator.
    Engine::CAllocator& allocator = pool;
    const std::size_t nBytes = pool.GetBytesRequested();
    void* p = allocator.Allocate(16);
    allocator.Free(p);
    EXPECT_EQ(pool.GetLiveCount(), 0);
    EXPECT_EQ(pool.GetBytesRequested(), nBytes);
}

}  // namespace
