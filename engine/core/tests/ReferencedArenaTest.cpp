#include <new>

#include <gtest/gtest.h>

#include "engine/core/BlockList.h"
#include "engine/core/Referenced.h"

using Engine::CBlockList;
using Engine::CReferenced;
using Engine::CRefPtr;
using Engine::CWeakPtr;

namespace {

// A counted object carved from an arena, counting its destructor calls.
class CArenaCounted : public CReferenced {
public:
    CArenaCounted(CBlockList* pArena, int* pDestroyed) : m_pDestroyed(pDestroyed) { SetArena(pArena); }
    ~CArenaCounted() override { ++*m_pDestroyed; }

private:
    int* m_pDestroyed;
};

CArenaCounted* MakeIn(CBlockList& arena, int* pDestroyed)
{
    return new (arena.Allocate(sizeof(CArenaCounted))) CArenaCounted(&arena, pDestroyed);
}

}  // namespace

// The arena path replaces the freeing only: the destructor runs at the same moment as for a heap object, and the
// live count drops exactly where the heap object's memory would be freed.
TEST(ReferencedArena, LastReleaseLowersTheLiveCountInsteadOfFreeing)
{
    CBlockList arena(1024);
    int nDestroyed = 0;
    {
        CRefPtr<CArenaCounted> strong(MakeIn(arena, &nDestroyed));
        EXPECT_EQ(strong->GetArena(), &arena);
        EXPECT_EQ(arena.GetLiveCount(), 1);
    }
    EXPECT_EQ(nDestroyed, 1);
    EXPECT_EQ(arena.GetLiveCount(), 0);

    CArenaCounted* pObject = MakeIn(arena, &nDestroyed);
    CWeakPtr<CArenaCounted> weak(pObject);
    CRefPtr<CArenaCounted> strong(pObject);
    strong.Reset();
    EXPECT_EQ(nDestroyed, 2);
    EXPECT_EQ(weak.Get(), nullptr);
    EXPECT_EQ(arena.GetLiveCount(), 1);  // the weak pointer still reads the counts
    weak.Release();
    EXPECT_EQ(nDestroyed, 2);
    EXPECT_EQ(arena.GetLiveCount(), 0);
}
