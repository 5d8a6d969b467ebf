/*
 * Passes each request and release on to the arena, which must outlive this object.
 */
#include "engine/scene/ArenaAllocator.h"

#include "engine/scene/ObjectArena.h"

namespace Engine::Scene {

void* CArenaAllocator::Allocate(std::size_t nSize)
{
    return m_pArena->Allocate(nSize);
}

void CArenaAllocator::Free(void* pMemory)
{
    m_pArena->Free(pMemory);
}

}  // namespace Engine::Scene
