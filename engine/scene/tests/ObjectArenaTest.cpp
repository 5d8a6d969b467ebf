/*
 * Checks how the scene arena hands out memory and counts what is in use. Requests are served from
 * chunks by moving a cursor, and freeing lowers the live count without making room again.
 * Reference counted objects built in the arena lower that count when their last strong and weak
 * references go, and the arena's tag table holds strong references of its own.
 */
#include "engine/scene/ObjectArena.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "engine/scene/ArenaAllocator.h"
#include "engine/scene/tests/SceneTestClasses.h"
#include "tests/support/LogCapture.h"

namespace {

using namespace SceneTest;
using Engine::CRefPtr;
using Engine::CWeakPtr;
using Engine::Scene::CArenaAllocator;
using Engine::Scene::CObjectArena;

TEST(ObjectArena, AllocatorRoundsUpTakesLargeRequestsAndFreeOnlyCounts)
{
    CObjectArena arena;
    CArenaAllocator allocator(&arena);
    // No chunk exists until the first request.
    EXPECT_EQ(arena.GetBlocks().GetBlockCount(), 0u);

    auto* pFirst = static_cast<unsigned char*>(allocator.Allocate(6));
    EXPECT_EQ(arena.GetBlocks().GetBlockCount(), 1u);
    // A request of 6 bytes takes one full alignment unit, so with an alignment of 16 the cursor
    // moves by 16.
    EXPECT_EQ(arena.GetBlocks().GetCursor(), pFirst + alignof(std::max_align_t));
    EXPECT_EQ(arena.GetLiveCount(), 1);

    // Larger than a chunk: a chunk of its own, the current chunk's cursor stays.
    const unsigned char* pCursor = arena.GetBlocks().GetCursor();
    auto* pLarge = static_cast<unsigned char*>(allocator.Allocate(40000));
    // Writes the last byte to show that the whole request can be used.
    pLarge[39999] = 1;
    EXPECT_EQ(arena.GetBlocks().GetCursor(), pCursor);
    EXPECT_EQ(arena.GetLiveCount(), 2);

    allocator.Free(pLarge);
    allocator.Free(pFirst);
    EXPECT_EQ(arena.GetLiveCount(), 0);
    EXPECT_EQ(arena.GetBlocks().GetCursor(), pCursor);  // nothing is reused
    EXPECT_EQ(arena.GetBlocks().GetBlockCount(), 2u);
}

// An arena that goes while objects of it are still held would free the memory they live in, to be released into
// later: it says so and keeps that memory.
TEST(ObjectArena, DestroyedUnderHeldObjectsSaysSoAndKeepsTheirMemory)
{
    TestSupport::CLogCapture log;
    // Created with new so that the test decides when the arena goes, while the object is still
    // referenced.
    auto* pArena = new CObjectArena;
    CRecorder* pHeld = NewIn<CRecorder>(*pArena);
    // Held past the arena and never released: the arena's own bookkeeping goes with it.
    pHeld->AddRef();
    pHeld->m_name = "held";
#ifdef NDEBUG
    delete pArena;
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"Scene arena destroyed with 1 objects still in use: its memory is kept"});
    EXPECT_EQ(pHeld->GetName(), Engine::CString("held"));
#else
    // The death test runs the delete in a child process, so the arena in this process is left as
    // it was.
    EXPECT_DEATH(delete pArena, "scene arena destroyed with objects still in use");
#endif
}

TEST(ObjectArena, LastStrongReleaseDestroysOnceAndLowersTheLiveCount)
{
    CObjectArena arena;
    int nDestroyed = 0;
    {
        CRefPtr<CRecorder> object(NewIn<CRecorder>(arena));
        object->m_pDestroyed = &nDestroyed;
        EXPECT_EQ(object->GetObjectArena(), &arena);
        EXPECT_EQ(arena.GetLiveCount(), 1);
        // Two strong references exist now; dropping one must not destroy the object.
        CRefPtr<CRecorder> second(object);
        second.Reset();
        EXPECT_EQ(nDestroyed, 0);
    }
    EXPECT_EQ(nDestroyed, 1);
    EXPECT_EQ(arena.GetLiveCount(), 0);
}

TEST(ObjectArena, WeakReferenceDefersTheLiveCountUntilItGoes)
{
    CObjectArena arena;
    int nDestroyed = 0;
    CRecorder* pObject = NewIn<CRecorder>(arena);
    pObject->m_pDestroyed = &nDestroyed;
    // The weak reference keeps the object's room counted after the last strong one has destroyed
    // it. The count falls from 1 to 0 only at Release, and the destructor does not run again.
    CWeakPtr<CRecorder> weak(pObject);
    CRefPtr<CRecorder> strong(pObject);
    strong.Reset();
    EXPECT_EQ(nDestroyed, 1);
    EXPECT_EQ(weak.Get(), nullptr);
    EXPECT_EQ(arena.GetLiveCount(), 1);
    weak.Release();
    EXPECT_EQ(nDestroyed, 1);
    EXPECT_EQ(arena.GetLiveCount(), 0);
}

TEST(ObjectArena, ObjectTableKeepsTheFirstObjectOfATagAndReleasesOnClear)
{
    CObjectArena arena;
    int nDestroyed = 0;
    CRecorder* pFirst = NewIn<CRecorder>(arena);
    pFirst->m_pDestroyed = &nDestroyed;
    CRefPtr<CRecorder> second(NewIn<CRecorder>(arena));
    EXPECT_TRUE(arena.AddObject(7, pFirst));
    // A taken tag refuses the second object and keeps the first. The refused one lives on through
    // its own reference, which is why one object still counts after the clear.
    EXPECT_FALSE(arena.AddObject(7, second.Get()));
    EXPECT_EQ(arena.FindObject(7), pFirst);
    EXPECT_EQ(arena.FindObject(8), nullptr);
    EXPECT_EQ(arena.GetObjectCount(), 1u);
    arena.ClearObjects();
    EXPECT_EQ(nDestroyed, 1);  // the table held the only reference
    EXPECT_EQ(arena.GetObjectCount(), 0u);
    EXPECT_EQ(arena.GetLiveCount(), 1);
}

}  // namespace
