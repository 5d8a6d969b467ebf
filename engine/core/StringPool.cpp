/*
 * Memory for string buffers: fixed-size blocks cut from larger chunks, the buffer functions of
 * CString and CWString, and batched release. A free block holds the link to the next free one in
 * its first bytes, so the free list costs no memory of its own, and a pool's lists and counters
 * are guarded by its m_lock. AllocBuffersT and CStringReleaser cut down on locking by moving many
 * blocks per lock. A released buffer first waits in the releaser's window, then joins a chain for
 * its pool, and reaches that pool in Flush.
 */
#include "engine/core/String.h"
#include "engine/core/StringBuffers.h"

#include <new>

namespace Engine {

using namespace StringBuffers;

// ---------------------------------------------------------------------------------------------------------------
// Pools

namespace {

// A chunk starts with the link to the chunk taken before it; the blocks follow at a fully aligned offset.
constexpr size_t kChunkLinkSize = alignof(std::max_align_t) > sizeof(void*) ? alignof(std::max_align_t) : sizeof(void*);

}  // namespace

void CStringPool::Init(int32_t blockSize, int32_t blocksPerChunk)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Rounded up to a multiple of 8, so 20 becomes 24, which keeps the links inside the blocks
    // aligned. TakeLocked cuts chunks by these two values, so they must be set before the first
    // block is taken.
    m_blockSize = (blockSize + 7) & ~7;
    m_blocksPerChunk = blocksPerChunk;
}

void* CStringPool::Alloc()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return TakeLocked();
}

void CStringPool::AllocMany(int32_t count, void** blocks)
{
    std::lock_guard<std::mutex> guard(m_lock);
    int32_t i = 0;
    try {
        for (; i < count; ++i) {
            blocks[i] = TakeLocked();
        }
    } catch (...) {
        // A chunk could not be had: the blocks taken so far go back before the failure passes on.
        while (i > 0) {
            // Pushed back last first, so the blocks stand in the free list in the order they were
            // taken from it.
            void* block = blocks[--i];
            *static_cast<void**>(block) = m_freeList;
            m_freeList = block;
            --m_usedCount;
        }
        throw;
    }
}

// The caller must hold m_lock. An empty free list is refilled with a whole new chunk, and the head
// block is then unlinked.
void* CStringPool::TakeLocked()
{
    if (m_freeList == nullptr) {
        size_t size = kChunkLinkSize + static_cast<size_t>(m_blocksPerChunk) * static_cast<size_t>(m_blockSize);
        // If this throws, the lists and counters are still untouched, so AllocMany has only the
        // earlier blocks to undo.
        char* chunk = static_cast<char*>(::operator new(size));
        *reinterpret_cast<void**>(chunk) = m_chunks;
        m_chunks = chunk;
        // Threaded back to front so that blocks are handed out in address order.
        char* blocks = chunk + kChunkLinkSize;
        void* next = nullptr;
        for (int32_t i = m_blocksPerChunk - 1; i >= 0; --i) {
            char* block = blocks + static_cast<size_t>(i) * static_cast<size_t>(m_blockSize);
            *reinterpret_cast<void**>(block) = next;
            next = block;
        }
        m_freeList = next;
    }
    void* block = m_freeList;
    m_freeList = *static_cast<void**>(block);
#if defined(__GNUC__) || defined(__clang__)
    // The next allocation reads the link in this block; fetching it now overlaps that miss with other work.
    if (m_freeList != nullptr) {
        __builtin_prefetch(m_freeList, 1);
    }
#endif
    ++m_allocCount;
    ++m_usedCount;
    return block;
}

void CStringPool::Free(void* block)
{
    if (block == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    *static_cast<void**>(block) = m_freeList;
    m_freeList = block;
    --m_usedCount;
}

// The blocks from first to last must already be linked through their first bytes, and count must
// be their true number: the chain is not walked, and only the link of last is written.
void CStringPool::FreeChain(void* first, void* last, int64_t count)
{
    if (first == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    *static_cast<void**>(last) = m_freeList;
    m_freeList = first;
    m_usedCount -= count;
}

void CStringPool::ReleaseAll()
{
    std::lock_guard<std::mutex> guard(m_lock);
    void* chunk = m_chunks;
    while (chunk != nullptr) {
        // The link is read before its chunk is deleted. Blocks still in use go with their chunks,
        // so no buffer from this pool may be touched afterwards.
        void* previous = *static_cast<void**>(chunk);
        ::operator delete(chunk);
        chunk = previous;
    }
    m_chunks = nullptr;
    m_freeList = nullptr;
    m_usedCount = 0;
}

int64_t CStringPool::GetAllocCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_allocCount;
}

int64_t CStringPool::GetUsedCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_usedCount;
}

namespace {

// Fresh buffers for several lengths, each as AllocBufferT<T>(-1, length) makes it, taking each pool's lock once
// for all of its blocks. On failure nothing is kept: every buffer made so far is given back.
template <typename T>
void AllocBuffersT(const int32_t* lengths, int32_t count, CStringHeader** headers)
{
    // The batch size bounds the arrays on the stack: at most 32 blocks can be wanted from one
    // pool, even if all lengths of a batch fall into it.
    constexpr int32_t kBatch = 32;
    for (int32_t start = 0; start < count; start += kBatch) {
        const int32_t end = count - start < kBatch ? count : start + kBatch;
        // Per length: the pool index, -1 for a heap buffer, -2 for the shared empty string.
        int8_t poolOf[kBatch];
        int32_t wanted[kStringPoolCount] = {};
        for (int32_t i = start; i < end; ++i) {
            const int8_t pool = lengths[i] <= 0 ? int8_t{-2} : static_cast<int8_t>(PoolForCapacity(lengths[i]));
            poolOf[i - start] = pool;
            if (pool >= 0) {
                ++wanted[pool];
            }
        }
        void* blocks[kStringPoolCount][kBatch];
        int32_t got[kStringPoolCount] = {};
        int32_t taken[kStringPoolCount] = {};
        // Declared outside the try so that the handler knows how many headers exist.
        int32_t i = start;
        try {
            for (int k = 0; k < kStringPoolCount; ++k) {
                if (wanted[k] > 0) {
                    TWidth<T>::Pools()[k].AllocMany(wanted[k], blocks[k]);
                    // Set only after success, because AllocMany has already returned its blocks
                    // when it throws.
                    got[k] = wanted[k];
                }
            }
            for (; i < end; ++i) {
                const int8_t pool = poolOf[i - start];
                if (pool == -2) {
                    headers[i] = TWidth<T>::Empty();
                } else if (pool == -1) {
                    headers[i] = AllocBufferT<T>(-1, lengths[i]);
                } else {
                    headers[i] = InitHeader<T>(blocks[pool][taken[pool]++], lengths[i], kPoolClasses[pool]);
                }
            }
        } catch (...) {
            // Starts at 0, not at start, so the buffers of earlier batches are given back too.
            for (int32_t j = 0; j < i; ++j) {
                FreeBufferT<T>(headers[j]);
            }
            for (int k = 0; k < kStringPoolCount; ++k) {
                // These blocks were taken from a pool but not yet turned into buffers; those
                // before taken[k] went back with their headers above.
                for (int32_t n = taken[k]; n < got[k]; ++n) {
                    TWidth<T>::Pools()[k].Free(blocks[k][n]);
                }
            }
            throw;
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Buffers of either width

const CString& CString::GetEmpty()
{
    static const CString empty;
    return empty;
}

void CString::InitPools()
{
    TWidth<char>::Pools();
}

CStringPool* CString::GetPools()
{
    return TWidth<char>::Pools();
}

CStringHeader* CString::AllocBuffer(int32_t capacity, int32_t length)
{
    return AllocBufferT<char>(capacity, length);
}

void CString::AllocBuffers(const int32_t* lengths, int32_t count, CStringHeader** headers)
{
    AllocBuffersT<char>(lengths, count, headers);
}

void CString::FreeBuffer(CStringHeader* header)
{
    FreeBufferT<char>(header);
}

void CString::ReleaseHeader(CStringHeader* header)
{
    ReleaseHeaderT<char>(header);
}

// The returned string takes over the caller's hold on the buffer without adding a share, so the
// caller must not release the header as well. Null gives the empty string.
CString CString::AdoptHeader(CStringHeader* header)
{
    CString result;
    if (header != nullptr) {
        result.m_chars = CharsOf<char>(header);
    }
    return result;
}

const CWString& CWString::GetEmpty()
{
    static const CWString empty;
    return empty;
}

void CWString::InitPools()
{
    TWidth<char16_t>::Pools();
}

CStringPool* CWString::GetPools()
{
    return TWidth<char16_t>::Pools();
}

CStringHeader* CWString::AllocBuffer(int32_t capacity, int32_t length)
{
    return AllocBufferT<char16_t>(capacity, length);
}

void CWString::FreeBuffer(CStringHeader* header)
{
    FreeBufferT<char16_t>(header);
}

void CWString::ReleaseHeader(CStringHeader* header)
{
    ReleaseHeaderT<char16_t>(header);
}

// ---------------------------------------------------------------------------------------------------------------
// CStringReleaser

void CStringReleaser::Release(CString& text)
{
    CStringHeader* header = text.Header();
    text.m_chars = EmptyChars<char>();
    if (header == TWidth<char>::Empty()) {
        return;
    }
#if defined(__GNUC__) || defined(__clang__)
    // The string is already detached, but its share is dropped later, which gives the prefetch
    // time to bring the header in.
    __builtin_prefetch(header, 1);
#endif
    m_pending[m_pendingCount++] = header;
    if (m_pendingCount == kWindow) {
        DropPending();
    }
}

void CStringReleaser::DropPending()
{
    for (int i = 0; i < m_pendingCount; ++i) {
        CStringHeader* header = m_pending[i];
        if (!DropShare(header)) {
            continue;
        }
        const int pool = PoolOfClass(header->poolClass);
        if (pool < 0) {
            FreeBufferT<char>(header);
            continue;
        }
        *reinterpret_cast<void**>(header) = m_chainFirst[pool];
        // The first block in a chain stays its last: releasing A, B and C gives C, B, A, with
        // m_chainLast at A. The pool index had to be read before the link overwrote the start of
        // the header.
        if (m_chainFirst[pool] == nullptr) {
            m_chainLast[pool] = header;
        }
        m_chainFirst[pool] = header;
        ++m_chainCount[pool];
    }
    m_pendingCount = 0;
}

void CStringReleaser::Flush()
{
    // The window goes first, since it can add to the chains handed over below. Each pool with a
    // chain is then locked once for all of it.
    DropPending();
    CStringPool* pools = TWidth<char>::Pools();
    for (int k = 0; k < kStringPoolCount; ++k) {
        if (m_chainFirst[k] != nullptr) {
            pools[k].FreeChain(m_chainFirst[k], m_chainLast[k], m_chainCount[k]);
            m_chainFirst[k] = nullptr;
            m_chainLast[k] = nullptr;
            m_chainCount[k] = 0;
        }
    }
}

}  // namespace Engine
