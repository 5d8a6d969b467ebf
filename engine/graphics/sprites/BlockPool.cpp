/*
 * Two allocators that take memory in chunks and release it all on destruction. The block pool
 * hands out equal blocks and recycles them through a list threaded through the free blocks
 * themselves; the arena only moves a pointer forward. Neither runs destructors, so objects must be
 * destroyed by their users first.
 */
#include "engine/graphics/sprites/BlockPool.h"

#include <cstdlib>
#include <new>

namespace Engine::Graphics {

namespace {

constexpr size_t kAlign = alignof(std::max_align_t);

// With an alignment of 16, a size of 20 becomes 32 and 16 stays 16.
constexpr size_t RoundUp(size_t size)
{
    return (size + kAlign - 1) / kAlign * kAlign;
}

// Every chunk starts with the link to the chunk taken before it, padded so that what follows is aligned.
constexpr size_t kChunkHeader = RoundUp(sizeof(void*));

void*& LinkOf(void* p)
{
    return *static_cast<void**>(p);
}

unsigned char* NewChunk(size_t payload, void*& pChunks)
{
    auto* pChunk = static_cast<unsigned char*>(::operator new(kChunkHeader + payload));
    LinkOf(pChunk) = pChunks;
    pChunks = pChunk;
    return pChunk + kChunkHeader;
}

void FreeChunks(void* pChunks)
{
    while (pChunks != nullptr) {
        // The link lies inside the chunk, so it must be read before the chunk is deleted.
        void* pNext = LinkOf(pChunks);
        ::operator delete(pChunks);
        pChunks = pNext;
    }
}

}  // namespace

// A free block holds a link, so it is never smaller than a pointer.
CBlockPool::CBlockPool(size_t blockSize) : m_blockSize(RoundUp(blockSize < sizeof(void*) ? sizeof(void*) : blockSize))
{
}

CBlockPool::~CBlockPool()
{
    FreeChunks(m_pChunks);
}

void* CBlockPool::Allocate()
{
    if (m_pFree == nullptr) {
        unsigned char* pBlocks = NewChunk(m_blockSize * kBlocksPerChunk, m_pChunks);
        ++m_chunkCount;
        // Pushed from last to first, so blocks are handed out in ascending address order.
        for (int32_t i = kBlocksPerChunk - 1; i >= 0; --i)
            Free(pBlocks + m_blockSize * static_cast<size_t>(i));
    }
    void* pBlock = m_pFree;
    m_pFree = LinkOf(pBlock);
    return pBlock;
}

void CBlockPool::Free(void* pBlock)
{
    if (pBlock == nullptr)
        return;
    // Overwrites the start of the block, so its object must already be destroyed.
    LinkOf(pBlock) = m_pFree;
    m_pFree = pBlock;
}

void* CBlockPool::GetBlock(int32_t chunk, int32_t block) const
{
    // Chunk 0 is the newest, as new chunks go to the head of the list.
    void* pChunk = m_pChunks;
    for (int32_t i = 0; i < chunk && pChunk != nullptr; ++i)
        pChunk = LinkOf(pChunk);
    if (pChunk == nullptr || block < 0 || block >= kBlocksPerChunk)
        return nullptr;
    return static_cast<unsigned char*>(pChunk) + kChunkHeader + m_blockSize * static_cast<size_t>(block);
}

CObjectArena::CObjectArena(size_t objectSize, size_t chunkBytes)
    : m_objectSize(RoundUp(objectSize == 0 ? 1 : objectSize)), m_chunkBytes(chunkBytes)
{
}

CObjectArena::~CObjectArena()
{
    FreeChunks(m_pChunks);
}

void CObjectArena::Reserve(uint32_t count)
{
    // Affects the next chunk taken; space left in the current one is used first.
    m_chunkBytes = m_objectSize * (count == 0 ? 1 : static_cast<size_t>(count));
}

void* CObjectArena::Allocate()
{
    if (m_pNext == nullptr || static_cast<size_t>(m_pEnd - m_pNext) < m_objectSize) {
        // An object larger than the chunk size gets a chunk of its own size.
        const size_t payload = RoundUp(m_chunkBytes < m_objectSize ? m_objectSize : m_chunkBytes);
        m_pNext = NewChunk(payload, m_pChunks);
        m_pEnd = m_pNext + payload;
        ++m_chunkCount;
    }
    void* p = m_pNext;
    m_pNext += m_objectSize;
    ++m_liveCount;
    return p;
}

}  // namespace Engine::Graphics
