#pragma once
// The buffers behind CString and CWString, shared by the files that implement them (String*.cpp) and by no one
// else: the two shared empty strings, the block pools of each width, and taking, freeing and releasing a buffer.

#include "engine/core/String.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

namespace Engine::StringBuffers {

inline constexpr int32_t kPoolClasses[kStringPoolCount] = {16, 24, 32, 64};
inline constexpr int32_t kBlocksPerChunk8[kStringPoolCount] = {455, 186, 78, 48};
inline constexpr int32_t kBlocksPerChunk16[kStringPoolCount] = {315, 120, 48, 27};

template <typename T>
struct SEmptyBlock {
    CStringHeader header;
    T terminator[4];
};

// Constant-initialised, so the shared empty strings exist before any static constructor runs and outlive every
// static destructor. One of each for the whole program; hidden, so that the files sharing them reach them directly
// rather than through the global offset table.
[[gnu::visibility("hidden")]] inline constinit SEmptyBlock<char> g_empty8{{-1, 0, 0, 0}, {0, 0, 0, 0}};
[[gnu::visibility("hidden")]] inline constinit SEmptyBlock<char16_t> g_empty16{{-1, 0, 0, 0}, {0, 0, 0, 0}};

// The pools are created on first use and deliberately never destroyed: strings held by objects with static
// storage may be released by their destructors after any exit handler would have run.
template <typename T>
CStringPool* MakePools(const int32_t* blocksPerChunk)
{
    auto* pools = new CStringPool[kStringPoolCount];
    for (int i = 0; i < kStringPoolCount; ++i) {
        int32_t bytes = static_cast<int32_t>(sizeof(CStringHeader)) + (kPoolClasses[i] + 1) * static_cast<int32_t>(sizeof(T));
        pools[i].Init(bytes, blocksPerChunk[i]);
    }
    return pools;
}

template <typename T>
struct TWidth;

template <>
struct TWidth<char> {
    static CStringHeader* Empty() { return &g_empty8.header; }
    static CStringPool* Pools()
    {
        static CStringPool* pools = MakePools<char>(kBlocksPerChunk8);
        return pools;
    }
};

template <>
struct TWidth<char16_t> {
    static CStringHeader* Empty() { return &g_empty16.header; }
    static CStringPool* Pools()
    {
        static CStringPool* pools = MakePools<char16_t>(kBlocksPerChunk16);
        return pools;
    }
};

// The buffer work itself is file-local to each file that includes this header, as it was while one file held it,
// so that the compiler inlines and splits it at each call as before.
namespace {

template <typename T>
T* CharsOf(CStringHeader* header)
{
    return reinterpret_cast<T*>(header + 1);
}

template <typename T>
CStringHeader* HeaderOf(T* chars)
{
    return reinterpret_cast<CStringHeader*>(chars) - 1;
}

template <typename T>
T* EmptyChars()
{
    return CharsOf<T>(TWidth<T>::Empty());
}

// The pool whose class is the first to hold capacity characters; -1 for a heap buffer.
[[maybe_unused]] int PoolForCapacity(int32_t capacity)
{
    for (int i = 0; i < kStringPoolCount; ++i) {
        if (capacity <= kPoolClasses[i]) {
            return i;
        }
    }
    return -1;
}

// The pool a buffer of this pool class came from; -1 for any other class.
[[maybe_unused]] int PoolOfClass(int32_t poolClass)
{
    for (int i = 0; i < kStringPoolCount; ++i) {
        if (poolClass == kPoolClasses[i]) {
            return i;
        }
    }
    return -1;
}

// Makes block a fresh, once-shared buffer of the given length and class (its capacity), terminated.
template <typename T>
CStringHeader* InitHeader(void* block, int32_t length, int32_t poolClass)
{
    auto* header = static_cast<CStringHeader*>(block);
    new (&header->shareCount) std::atomic<int32_t>(1);
    header->length = length;
    header->poolClass = poolClass;
    header->capacity = poolClass;
    CharsOf<T>(header)[length] = 0;
    return header;
}

template <typename T>
CStringHeader* AllocBufferT(int32_t capacity, int32_t length)
{
    if (length <= 0) {
        return TWidth<T>::Empty();
    }
    if (capacity < length) {
        capacity = length;
    }
    const int pool = PoolForCapacity(capacity);
    if (pool >= 0) {
        return InitHeader<T>(TWidth<T>::Pools()[pool].Alloc(), length, kPoolClasses[pool]);
    }
    size_t bytes = sizeof(CStringHeader) + (static_cast<size_t>(capacity) + 1) * sizeof(T);
    return InitHeader<T>(::operator new(bytes), length, capacity);
}

template <typename T>
void FreeBufferT(CStringHeader* header)
{
    if (header == nullptr || header == TWidth<T>::Empty()) {
        return;
    }
    int32_t poolClass = header->poolClass;
    if (poolClass == -1 || poolClass == 0) {
        return;
    }
    const int pool = PoolOfClass(poolClass);
    if (pool >= 0) {
        TWidth<T>::Pools()[pool].Free(header);
        return;
    }
    ::operator delete(header);
}

// Gives up one share of a buffer; true when it was the last and the buffer is to be freed. A count of 1 is the
// caller's own share: no other string can reach the buffer to copy it, so the last owner skips the locked
// decrement. Arena buffers are never freed and keep their count exact.
[[maybe_unused]] bool DropShare(CStringHeader* header)
{
    if (header->poolClass != -1 && header->shareCount.load(std::memory_order_acquire) == 1) {
        return true;
    }
    return header->shareCount.fetch_sub(1, std::memory_order_acq_rel) - 1 <= 0;
}

template <typename T>
void ReleaseHeaderT(CStringHeader* header)
{
    if (header == nullptr || header == TWidth<T>::Empty()) {
        return;
    }
    if (DropShare(header)) {
        FreeBufferT<T>(header);
    }
}

}  // namespace

}  // namespace Engine::StringBuffers
