#pragma once

#include <cstddef>
#include <cstdint>

namespace Engine {

// A bump arena: allocations are carved from large blocks and never reused one by one; everything is released
// together by FreeAll (or the destructor). Owners that create many small long-lived objects use it so that
// construction is a pointer bump and teardown frees a handful of blocks.
class CBlockList {
public:
    // nBlockSize: usable bytes per block; nAlignment: a power of two, every allocation size is rounded up to it.
    explicit CBlockList(std::size_t nBlockSize, std::size_t nAlignment = alignof(std::max_align_t));
    ~CBlockList();

    CBlockList(const CBlockList&) = delete;
    CBlockList& operator=(const CBlockList&) = delete;

    // Returns nSize bytes (rounded up to the alignment); never null. A request larger than a block gets a block of
    // its own and leaves the current block's cursor where it was.
    void* Allocate(std::size_t nSize);
    // Gives an allocation back: only the live count drops, the bytes are not reused.
    void Free(void* pMemory);
    // Frees every block and clears the chain, the cursor and the live count.
    void FreeAll();
    // True when the address lies in the usable bytes of one of the blocks (walks the chain).
    bool Owns(const void* pAddress) const;

    std::size_t GetBlockSize() const { return m_nBlockSize; }
    std::size_t GetAlignment() const { return m_nAlignment; }
    // Allocations handed out and not given back; bookkeeping only.
    std::int32_t GetLiveCount() const { return m_nLiveCount; }
    // Number of blocks in the chain (walks it).
    std::size_t GetBlockCount() const;
    // Next free byte of the current block; null before the first block.
    const unsigned char* GetCursor() const { return m_pCursor; }
    // Bytes left in the current block.
    std::size_t GetRemaining() const { return static_cast<std::size_t>(m_pEnd - m_pCursor); }

    // Size rounded up to a multiple of the (power of two) alignment.
    static std::size_t RoundUp(std::size_t nSize, std::size_t nAlignment)
    {
        return (nSize + nAlignment - 1) & ~(nAlignment - 1);
    }

private:
    // The header in front of every block: the link to the block made before it, then the block's usable size.
    struct SBlockHeader {
        void* pNext;
        std::size_t nUsable;
    };

    // Allocates a block with nUsable bytes behind its header, links it at the head of the chain and returns the
    // first usable byte.
    unsigned char* NewBlock(std::size_t nUsable);
    std::size_t HeaderSize() const { return RoundUp(sizeof(SBlockHeader), m_nAlignment); }

    void* m_pChain = nullptr;
    unsigned char* m_pCursor = nullptr;
    unsigned char* m_pEnd = nullptr;
    std::size_t m_nBlockSize;
    std::size_t m_nAlignment;
    std::int32_t m_nLiveCount = 0;
};

// Memory source handed to code that creates objects on behalf of an owner (instance creation by class name).
class CAllocator {
public:
    // Returns nSize bytes.
    virtual void* Allocate(std::size_t nSize) = 0;
    // Gives back what Allocate returned.
    virtual void Free(void* pMemory) = 0;

protected:
    ~CAllocator() = default;
};

// Counts what goes through an allocator that carves from an arena.
struct CAllocationRecord {
    std::int32_t nAllocations = 0;
    std::size_t nBytesRequested = 0;
    CBlockList* pArena = nullptr;
};

// Lets objects created by class name land in their owner's arena while the owner keeps count of them.
class CCountingAllocator final : public CAllocator {
public:
    explicit CCountingAllocator(CAllocationRecord* pRecord) : m_pRecord(pRecord) {}
    virtual ~CCountingAllocator() = default;

    void* Allocate(std::size_t nSize) override;
    void Free(void* pMemory) override;

private:
    CAllocationRecord* m_pRecord;
};

} // namespace Engine
