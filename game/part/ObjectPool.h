#pragma once
// The game part's arena for the location controllers, block controllers and interactive objects of a chapter:
// blocks of 32764 bytes carved in order, nothing freed singly. It keeps the counts the game part's teardown checks
// (two live counts and the bytes asked for) and serves as the allocator of objects made by class name, so that
// they land in the same blocks.

#include "engine/core/BlockList.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

class CObjectPool final : public Engine::CAllocator {
public:
    static constexpr std::size_t kBlockSize = 32764;

    CObjectPool() : m_blocks(kBlockSize) {}
    ~CObjectPool() = default;
    CObjectPool(const CObjectPool&) = delete;
    CObjectPool& operator=(const CObjectPool&) = delete;

    // nSize bytes, rounded up to the alignment, from the current block; a misfit chains a new block, a request
    // above the block size gets a block of its own and the next small one continues the current block.
    void* Allocate(std::size_t nSize) override;
    // What a failed construction of an object made by class name hands back: the allocation is taken back.
    void Free(void* pMemory) override;
    // Takes the last allocation back: both live counts and the byte total drop by it. The bytes stay carved.
    void UndoAllocation();
    // An object's destructor ran at teardown: both live counts drop by one.
    void OnDestroyed();
    // Frees every block; the pool is left with none and zero counts.
    void FreeAll();

    // An object of class T in the pool; a throwing constructor leaves the counts as they were.
    template <class T, class... TArgs>
    T* Create(TArgs&&... args)
    {
        void* pMemory = Allocate(sizeof(T));
        try {
            return new (pMemory) T(std::forward<TArgs>(args)...);
        } catch (...) {
            UndoAllocation();
            throw;
        }
    }

    int32_t GetLiveCount() const { return m_nLiveCount; }
    int32_t GetSecondLiveCount() const { return m_nSecondLiveCount; }
    std::size_t GetBytesRequested() const { return m_nBytesRequested; }
    std::size_t GetBlockSize() const { return m_blocks.GetBlockSize(); }
    std::size_t GetBlockCount() const { return m_blocks.GetBlockCount(); }
    bool Owns(const void* pAddress) const { return m_blocks.Owns(pAddress); }
    const Engine::CBlockList& GetBlocks() const { return m_blocks; }

private:
    int32_t m_nLiveCount = 0;
    std::size_t m_nBytesRequested = 0;
    Engine::CBlockList m_blocks;
    int32_t m_nSecondLiveCount = 0;
    // The rounded size of the last allocation, for UndoAllocation.
    std::size_t m_nLastSize = 0;
};
