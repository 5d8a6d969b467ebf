// Heap allocations of a frame of the sample's first location once it runs, counted by this program's own global
// allocator: the frame's update (the desktop's tick, the step, the update) and its drawing (the location's place,
// the inventory and the HUD through the draw queue, up to the present). The driver keeps no record of the calls, so
// the counts are the game's and the queue's own.

#include "engine/graphics/DrawContext.h"
#include "engine/graphics/QuadBatch.h"
#include "game/quest/QuestObject.h"
#include "tools/samplegame/tests/SampleRoadSession.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace {

// Counting is on for the thread that measures only, and only while it measures.
thread_local bool t_bCountRoadAllocations = false;
thread_local long t_nRoadAllocations = 0;

void* RoadAllocate(std::size_t nSize)
{
    if (t_bCountRoadAllocations)
        ++t_nRoadAllocations;
    if (void* p = std::malloc(nSize != 0 ? nSize : 1))
        return p;
    throw std::bad_alloc();
}

void* RoadAllocateAligned(std::size_t nSize, std::align_val_t alignment)
{
    if (t_bCountRoadAllocations)
        ++t_nRoadAllocations;
    const std::size_t nAlign = static_cast<std::size_t>(alignment);
    const std::size_t nRounded = (nSize + nAlign - 1) / nAlign * nAlign;
    if (void* p = std::aligned_alloc(nAlign, nRounded != 0 ? nRounded : nAlign))
        return p;
    throw std::bad_alloc();
}

// The allocations the action makes on this thread.
template <class TAction>
long CountRoadAllocations(TAction action)
{
    t_nRoadAllocations = 0;
    t_bCountRoadAllocations = true;
    action();
    t_bCountRoadAllocations = false;
    return t_nRoadAllocations;
}

}  // namespace

void* operator new(std::size_t nSize) { return RoadAllocate(nSize); }
void* operator new[](std::size_t nSize) { return RoadAllocate(nSize); }
void* operator new(std::size_t nSize, std::align_val_t alignment) { return RoadAllocateAligned(nSize, alignment); }
void* operator new[](std::size_t nSize, std::align_val_t alignment) { return RoadAllocateAligned(nSize, alignment); }
void* operator new(std::size_t nSize, const std::nothrow_t&) noexcept
{
    try {
        return RoadAllocate(nSize);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t nSize, const std::nothrow_t&) noexcept
{
    try {
        return RoadAllocate(nSize);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

int* volatile g_pRoadKeptInt = nullptr;

TEST(SampleRoadFrameAllocations, TheCountingAllocatorSeesTheProgramsAllocations)
{
    const long nCount = CountRoadAllocations([] {
        g_pRoadKeptInt = new int(3);
        delete g_pRoadKeptInt;
        std::vector<int> v(10);
        g_pRoadKeptInt = v.data();
    });
    EXPECT_EQ(nCount, 2);
}

// Once the location runs, its frames allocate nothing: the update (the desktop's tick over the controls, the scene
// playback, the location's step) and the drawing (the place through the draw queue, the inventory, the HUD and its
// dialog through the controls' painting).
TEST(SampleRoadFrameAllocations, ARunningLocationsFramesUpdateAndDrawWithoutAllocating)
{
    SampleTests::CRoadSession session;
    session.m_app.Graphics().m_bRecording = false;
    session.Play();
    CQuestLocationController* pLocation = session.m_pPart->GetCurrentLocation();
    ASSERT_NE(pLocation, nullptr);
    for (int i = 0; i < 100; ++i)
        session.Frame();
    auto* pBuffer =
        dynamic_cast<TestSupport::CNullVertexBuffer*>(session.m_app.Graphics().GetQuadBatch().GetVertexBuffer());
    ASSERT_NE(pBuffer, nullptr);

    constexpr int kFrames = 50;
    long nUpdate = 0, nFrameDraw = 0, nPlaceDraw = 0;
    Engine::Graphics::CGraphics& graphics = session.m_app.Graphics();
    for (int i = 0; i < kFrames; ++i) {
        nUpdate += CountRoadAllocations([&] { session.Update(); });
        nFrameDraw += CountRoadAllocations([&] { session.Draw(); });
        const int nFillsBefore = pBuffer->m_nUnlocks;
        graphics.m_bInFrame = graphics.BeginFrame();
        nPlaceDraw += CountRoadAllocations([&] {
            pLocation->Render(1.0f, 1.0f, false, false, true, false, false);
            Engine::Graphics::CDrawContext(&graphics).Flush();
        });
        graphics.EndFrame();
        graphics.m_bInFrame = false;
        // The place reached the queue and the queue filled the batch's buffer.
        ASSERT_GT(pBuffer->m_nUnlocks, nFillsBefore);
    }
    EXPECT_EQ(nPlaceDraw, 0) << "allocations drawing the location's place in " << kFrames << " frames";
    EXPECT_EQ(nFrameDraw, 0) << "allocations in " << kFrames << " drawn frames";
    EXPECT_EQ(nUpdate, 0) << "allocations in " << kFrames << " updates";
}

}  // namespace
