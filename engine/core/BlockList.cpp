/*
 * Carves allocations from a chain of large blocks by advancing a cursor, and releases them all at
 * once. Each block starts with a header linking to the one made before it, and FreeAll, Owns and
 * GetBlockCount walk those links. FreeAll runs no destructors, so owners must destroy their
 * objects first where that matters. CCountingAllocator forwards to such an arena and keeps its own
 * tally.
 */
#include "engine/core/BlockList.h"

#include <new>
#include <stdexcept>

namespace Engine {

CBlockList::CBlockList(std::size_t nBlockSize, std::size_t nAlignment)
    : m_nBlockSize(nBlockSize), m_nAlignment(nAlignment)
{
    // A power of two shares no bit with its predecessor: 16 & 15 is 0, but 24 & 23 is 16. Zero
    // would pass that test, so it is checked separately.
    if (nAlignment == 0 || (nAlignment & (nAlignment - 1)) != 0)
        throw std::invalid_argument("CBlockList: alignment must be a power of two");
}

CBlockList::~CBlockList()
{
    FreeAll();
}

unsigned char* CBlockList::NewBlock(std::size_t nUsable)
{
    const std::size_t nHeader = HeaderSize();
    void* pBlock = ::operator new(nHeader + nUsable, std::align_val_t(m_nAlignment));
    ::new (pBlock) SBlockHeader{m_pChain, nUsable};
    // The chain changes only after operator new has succeeded, so a throw leaves the arena as it
    // was.
    m_pChain = pBlock;
    return static_cast<unsigned char*>(pBlock) + nHeader;
}

void* CBlockList::Allocate(std::size_t nSize)
{
    const std::size_t n = RoundUp(nSize, m_nAlignment);
    // With 100-byte blocks and alignment 16, a request for 97 rounds to 112 and lands here.
    if (n > m_nBlockSize) {
        // Oversized: its own block, so the current block's free bytes stay usable.
        unsigned char* pResult = NewBlock(n);
        ++m_nLiveCount;
        return pResult;
    }
    if (m_pCursor == nullptr || n > static_cast<std::size_t>(m_pEnd - m_pCursor)) {
        m_pCursor = NewBlock(m_nBlockSize);
        m_pEnd = m_pCursor + m_nBlockSize;
    }
    unsigned char* pResult = m_pCursor;
    m_pCursor += n;
    ++m_nLiveCount;
    return pResult;
}

void CBlockList::Free(void*)
{
    --m_nLiveCount;
}

void CBlockList::FreeAll()
{
    void* pBlock = m_pChain;
    while (pBlock != nullptr) {
        // The link is the header's first member, and must be read before the block is deleted.
        void* pNext = *static_cast<void**>(pBlock);
        ::operator delete(pBlock, std::align_val_t(m_nAlignment));
        pBlock = pNext;
    }
    m_pChain = nullptr;
    m_pCursor = nullptr;
    m_pEnd = nullptr;
    m_nLiveCount = 0;
}

bool CBlockList::Owns(const void* pAddress) const
{
    const auto* p = static_cast<const unsigned char*>(pAddress);
    for (void* pBlock = m_pChain; pBlock != nullptr; pBlock = static_cast<SBlockHeader*>(pBlock)->pNext) {
        const unsigned char* pFirst = static_cast<const unsigned char*>(pBlock) + HeaderSize();
        if (p >= pFirst && p < pFirst + static_cast<SBlockHeader*>(pBlock)->nUsable)
            return true;
    }
    return false;
}

std::size_t CBlockList::GetBlockCount() const
{
    std::size_t nCount = 0;
    for (void* pBlock = m_pChain; pBlock != nullptr; pBlock = *static_cast<void**>(pBlock))
        ++nCount;
    return nCount;
}

void* CCountingAllocator::Allocate(std::size_t nSize)
{
    void* pMemory = m_pRecord->pArena->Allocate(nSize);
    // Counted after the arena call, so an allocation that throws is not recorded.
    ++m_pRecord->nAllocations;
    m_pRecord->nBytesRequested += nSize;
    return pMemory;
}

void CCountingAllocator::Free(void* pMemory)
{
    --m_pRecord->nAllocations;
    m_pRecord->pArena->Free(pMemory);
}

} // namespace Engine
