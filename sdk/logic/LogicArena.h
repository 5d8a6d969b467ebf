#pragma once
// Vectors whose storage comes from a logic document's arena: every growth is one allocation there, every release
// lowers the arena's live count, so the count tells how many pieces the graph holds.

#include "engine/core/BlockList.h"

#include <cstddef>
#include <type_traits>
#include <vector>

namespace LogicSDK {

template <class T>
class CArenaAllocator {
public:
    using value_type = T;
    using propagate_on_container_copy_assignment = std::true_type;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;

    CArenaAllocator() = default;
    explicit CArenaAllocator(Engine::CBlockList* pArena) : m_pArena(pArena) {}
    template <class U>
    CArenaAllocator(const CArenaAllocator<U>& other) : m_pArena(other.GetArena())
    {
    }

    T* allocate(std::size_t n) { return static_cast<T*>(m_pArena->Allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t) { m_pArena->Free(p); }

    Engine::CBlockList* GetArena() const { return m_pArena; }

    template <class U>
    bool operator==(const CArenaAllocator<U>& other) const
    {
        return m_pArena == other.GetArena();
    }

private:
    Engine::CBlockList* m_pArena = nullptr;
};

template <class T>
using CArenaVector = std::vector<T, CArenaAllocator<T>>;

}  // namespace LogicSDK
