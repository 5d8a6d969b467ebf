#pragma once
// The allocator that scene reading hands to the registry when it creates a scene object by class name, so that the
// object lands in the scene's arena.

#include <cstddef>

#include "engine/core/BlockList.h"

namespace Engine::Scene {

class CObjectArena;

class CArenaAllocator final : public CAllocator {
public:
    explicit CArenaAllocator(CObjectArena* pArena) : m_pArena(pArena) {}
    virtual ~CArenaAllocator() = default;

    // Carves from the arena (a request larger than a chunk gets a chunk of its own) and counts a live allocation.
    void* Allocate(std::size_t nSize) override;
    // Only lowers the arena's live count.
    void Free(void* pMemory) override;

    CObjectArena* GetArena() const { return m_pArena; }

private:
    CObjectArena* m_pArena;
};

}  // namespace Engine::Scene
