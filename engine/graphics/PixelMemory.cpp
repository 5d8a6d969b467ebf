/*
 * Wraps malloc and free for pixel blocks, and keeps a per-thread flag that a failed malloc or an
 * explicit note sets and that a query reads and clears in one step.
 */
#include "engine/graphics/PixelMemory.h"

#include <cstdlib>
#include <limits>
#include <utility>

namespace Engine::Graphics {

namespace {

thread_local bool t_bAllocationFailed = false;

}  // namespace

uint8_t* AllocatePixels(uint64_t bytes)
{
    // A request for zero bytes leaves the failure flag as it was.
    if (bytes == 0 || bytes > std::numeric_limits<size_t>::max())
        return nullptr;
    auto* pPixels = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(bytes)));
    if (pPixels == nullptr)
        t_bAllocationFailed = true;
    return pPixels;
}

bool TakePixelAllocationFailure()
{
    return std::exchange(t_bAllocationFailed, false);
}

void NotePixelAllocationFailure()
{
    t_bAllocationFailed = true;
}

void FreePixels(uint8_t* pPixels)
{
    std::free(pPixels);
}

}  // namespace Engine::Graphics
