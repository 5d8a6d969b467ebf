#pragma once
// The two allocators of a run-time sprite file: a pool of equal blocks for its sprite instances, which come and go
// while the file lives, and an arena for its sprites and images, which live as long as the file. Both free their
// memory only when they are destroyed.

#include <cstddef>
#include <cstdint>

namespace Engine::Graphics {

// Blocks of one size, taken from chunks of kBlocksPerChunk. A free block holds the link to the next free one.
class CBlockPool {
public:
    static constexpr int32_t kBlocksPerChunk = 16;

    explicit CBlockPool(size_t blockSize);
    CBlockPool(const CBlockPool&) = delete;
    CBlockPool& operator=(const CBlockPool&) = delete;
    // Frees every chunk, whether or not its blocks came back.
    ~CBlockPool();

    // A block of at least the pool's block size, aligned for any object. An empty free list first takes a new
    // chunk whose first block is handed out first.
    void* Allocate();
    // Gives a block of this pool back; it is handed out again before the rest of the free list.
    void Free(void* pBlock);

    int32_t GetChunkCount() const { return m_chunkCount; }
    // Block i of chunk c, counted from the chunk taken last (c = 0).
    void* GetBlock(int32_t chunk, int32_t block) const;
    size_t GetBlockSize() const { return m_blockSize; }

private:
    size_t m_blockSize;
    void* m_pChunks = nullptr;
    void* m_pFree = nullptr;
    int32_t m_chunkCount = 0;
};

// Objects of one size handed out one after another from chunks; an object is never given back one by one, only the
// count of live objects drops.
class CObjectArena {
public:
    CObjectArena(size_t objectSize, size_t chunkBytes);
    CObjectArena(const CObjectArena&) = delete;
    CObjectArena& operator=(const CObjectArena&) = delete;
    ~CObjectArena();

    // Room for one object; a new chunk when the current one is full.
    void* Allocate();
    // Counts one object less; its destructor already ran.
    void OnDestroyed() { --m_liveCount; }
    // Sizes the next chunks for count objects (at least one), so that a whole file's list fits one chunk.
    void Reserve(uint32_t count);

    int32_t GetLiveCount() const { return m_liveCount; }
    int32_t GetChunkCount() const { return m_chunkCount; }
    size_t GetChunkBytes() const { return m_chunkBytes; }

private:
    size_t m_objectSize;
    size_t m_chunkBytes;
    void* m_pChunks = nullptr;
    unsigned char* m_pNext = nullptr;
    unsigned char* m_pEnd = nullptr;
    int32_t m_liveCount = 0;
    int32_t m_chunkCount = 0;
};

}  // namespace Engine::Graphics
