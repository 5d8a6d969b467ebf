#include "engine/core/String.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace Engine {

// ---------------------------------------------------------------------------------------------------------------
// Pools

namespace {

// A chunk starts with the link to the chunk taken before it; the blocks follow at a fully aligned offset.
constexpr size_t kChunkLinkSize = alignof(std::max_align_t) > sizeof(void*) ? alignof(std::max_align_t) : sizeof(void*);

}  // namespace

void CStringPool::Init(int32_t blockSize, int32_t blocksPerChunk)
{
    std::lock_guard<std::mutex> guard(m_lock);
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
            void* block = blocks[--i];
            *static_cast<void**>(block) = m_freeList;
            m_freeList = block;
            --m_usedCount;
        }
        throw;
    }
}

void* CStringPool::TakeLocked()
{
    if (m_freeList == nullptr) {
        size_t size = kChunkLinkSize + static_cast<size_t>(m_blocksPerChunk) * static_cast<size_t>(m_blockSize);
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

constexpr int32_t kPoolClasses[kStringPoolCount] = {16, 24, 32, 64};
constexpr int32_t kBlocksPerChunk8[kStringPoolCount] = {455, 186, 78, 48};
constexpr int32_t kBlocksPerChunk16[kStringPoolCount] = {315, 120, 48, 27};

template <typename T>
struct SEmptyBlock {
    CStringHeader header;
    T terminator[4];
};

// Constant-initialised, so the shared empty strings exist before any static constructor runs and outlive every
// static destructor.
constinit SEmptyBlock<char> g_empty8{{-1, 0, 0, 0}, {0, 0, 0, 0}};
constinit SEmptyBlock<char16_t> g_empty16{{-1, 0, 0, 0}, {0, 0, 0, 0}};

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
int PoolForCapacity(int32_t capacity)
{
    for (int i = 0; i < kStringPoolCount; ++i) {
        if (capacity <= kPoolClasses[i]) {
            return i;
        }
    }
    return -1;
}

// The pool a buffer of this pool class came from; -1 for any other class.
int PoolOfClass(int32_t poolClass)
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
void FreeBufferT(CStringHeader* header);

// Fresh buffers for several lengths, each as AllocBufferT<T>(-1, length) makes it, taking each pool's lock once
// for all of its blocks. On failure nothing is kept: every buffer made so far is given back.
template <typename T>
void AllocBuffersT(const int32_t* lengths, int32_t count, CStringHeader** headers)
{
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
        int32_t i = start;
        try {
            for (int k = 0; k < kStringPoolCount; ++k) {
                if (wanted[k] > 0) {
                    TWidth<T>::Pools()[k].AllocMany(wanted[k], blocks[k]);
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
            for (int32_t j = 0; j < i; ++j) {
                FreeBufferT<T>(headers[j]);
            }
            for (int k = 0; k < kStringPoolCount; ++k) {
                for (int32_t n = taken[k]; n < got[k]; ++n) {
                    TWidth<T>::Pools()[k].Free(blocks[k][n]);
                }
            }
            throw;
        }
    }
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
bool DropShare(CStringHeader* header)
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

template <typename T>
void AddShare(T* chars)
{
    CStringHeader* header = HeaderOf(chars);
    if (header != TWidth<T>::Empty()) {
        header->shareCount.fetch_add(1, std::memory_order_relaxed);
    }
}

template <typename T>
void ClearT(T*& chars)
{
    ReleaseHeaderT<T>(HeaderOf(chars));
    chars = EmptyChars<T>();
}

// Gives the string a buffer no other string shares (the write rule).
template <typename T>
void MakeOwnT(T*& chars)
{
    CStringHeader* header = HeaderOf(chars);
    if (header->shareCount.load(std::memory_order_acquire) <= 1) {
        return;
    }
    int32_t length = header->length;
    CStringHeader* fresh = AllocBufferT<T>(-1, length);
    if (length > 0) {
        std::memcpy(CharsOf<T>(fresh), chars, static_cast<size_t>(length) * sizeof(T));
    }
    ReleaseHeaderT<T>(header);
    chars = CharsOf<T>(fresh);
}

template <typename T>
void AssignT(T*& dst, T* src)
{
    if (dst == src) {
        return;
    }
    CStringHeader* hd = HeaderOf(dst);
    CStringHeader* hs = HeaderOf(src);
    bool dstUncounted = hd->shareCount.load(std::memory_order_relaxed) < 0 && hd != TWidth<T>::Empty();
    if (dstUncounted || hs->shareCount.load(std::memory_order_relaxed) < 0) {
        int32_t n = hs->length;
        if (hd == TWidth<T>::Empty()) {
            if (n == 0) {
                return;
            }
            dst = CharsOf<T>(AllocBufferT<T>(-1, n));
        } else if (!(hd->shareCount.load(std::memory_order_acquire) <= 1 && hd->capacity >= n)) {
            ClearT(dst);
            dst = CharsOf<T>(AllocBufferT<T>(-1, n));
        }
        if (HeaderOf(dst) == TWidth<T>::Empty()) {
            return;
        }
        std::memmove(dst, src, static_cast<size_t>(n) * sizeof(T));
        HeaderOf(dst)->length = n;
        dst[n] = 0;
        return;
    }
    AddShare(src);
    ReleaseHeaderT<T>(hd);
    dst = src;
}

// Copies n units into the string, regrowing only when shared or too small.
template <typename T>
void AssignBufferT(T*& dst, const T* data, int32_t n)
{
    if (data == nullptr || n <= 0) {
        ClearT(dst);
        return;
    }
    CStringHeader* header = HeaderOf(dst);
    if (header == TWidth<T>::Empty() || header->shareCount.load(std::memory_order_acquire) > 1 || header->capacity < n) {
        // The text may lie in the old buffer: keep that alive until it is copied.
        T* old = dst;
        dst = CharsOf<T>(AllocBufferT<T>(-1, n));
        std::memcpy(dst, data, static_cast<size_t>(n) * sizeof(T));
        ReleaseHeaderT<T>(HeaderOf(old));
    } else {
        std::memmove(dst, data, static_cast<size_t>(n) * sizeof(T));
    }
    HeaderOf(dst)->length = n;
    dst[n] = 0;
}

int32_t ConcatCapacityT(int64_t total)
{
    int64_t capacity = 8;
    while (capacity <= total) {
        capacity *= 2;
    }
    if (capacity > INT32_MAX / 4) {
        throw std::bad_alloc();
    }
    return static_cast<int32_t>(capacity);
}

template <typename T>
void ConcatBuffersT(T*& target, const T* left, int32_t leftLength, const T* right, int32_t rightLength)
{
    if (leftLength < 0) {
        leftLength = 0;
    }
    if (rightLength < 0) {
        rightLength = 0;
    }
    int64_t total = static_cast<int64_t>(leftLength) + rightLength;
    if (total == 0) {
        return;
    }
    CStringHeader* fresh = AllocBufferT<T>(ConcatCapacityT(total), static_cast<int32_t>(total));
    T* chars = CharsOf<T>(fresh);
    if (leftLength > 0) {
        std::memcpy(chars, left, static_cast<size_t>(leftLength) * sizeof(T));
    }
    if (rightLength > 0) {
        std::memcpy(chars + leftLength, right, static_cast<size_t>(rightLength) * sizeof(T));
    }
    ReleaseHeaderT<T>(HeaderOf(target));
    target = chars;
}

template <typename T>
void AppendBufferT(T*& chars, const T* data, int32_t n)
{
    if (data == nullptr || n <= 0) {
        return;
    }
    CStringHeader* header = HeaderOf(chars);
    int32_t length = header->length;
    if (header != TWidth<T>::Empty() && header->shareCount.load(std::memory_order_acquire) <= 1 &&
        static_cast<int64_t>(header->capacity) >= static_cast<int64_t>(length) + n) {
        std::memmove(chars + length, data, static_cast<size_t>(n) * sizeof(T));
        header->length = length + n;
        chars[length + n] = 0;
        return;
    }
    ConcatBuffersT<T>(chars, chars, length, data, n);
}

template <typename T>
bool EqualsT(const T* a, const T* b)
{
    CStringHeader* ha = HeaderOf(const_cast<T*>(a));
    CStringHeader* hb = HeaderOf(const_cast<T*>(b));
    if (ha->length != hb->length) {
        return false;
    }
    return a == b || std::memcmp(a, b, static_cast<size_t>(ha->length) * sizeof(T)) == 0;
}

inline int Sign(int value)
{
    return (value > 0) - (value < 0);
}

inline unsigned char StringFoldAscii(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// The case-insensitive comparison of the C library, ASCII letters folded, whatever the process locale.
int CompareNoCaseRaw(const char* a, const char* b)
{
    const auto* pa = reinterpret_cast<const unsigned char*>(a);
    const auto* pb = reinterpret_cast<const unsigned char*>(b);
    for (;; ++pa, ++pb) {
        int ca = StringFoldAscii(*pa);
        int cb = StringFoldAscii(*pb);
        if (ca != cb || ca == 0) {
            return Sign(ca - cb);
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// CString

CString::CString() : m_chars(EmptyChars<char>()) {}

CString::CString(const char* text) : m_chars(EmptyChars<char>())
{
    AssignCStr(text);
}

CString::CString(const CString& other) : m_chars(EmptyChars<char>())
{
    AssignT(m_chars, other.m_chars);
}

CString::CString(CString&& other) noexcept : m_chars(other.m_chars)
{
    other.m_chars = EmptyChars<char>();
}

CString::~CString()
{
    ReleaseHeaderT<char>(Header());
}

CString& CString::operator=(const CString& other)
{
    AssignT(m_chars, other.m_chars);
    return *this;
}

CString& CString::operator=(CString&& other) noexcept
{
    if (this != &other) {
        ReleaseHeaderT<char>(Header());
        m_chars = other.m_chars;
        other.m_chars = EmptyChars<char>();
    }
    return *this;
}

CString& CString::operator=(const char* text)
{
    AssignCStr(text);
    return *this;
}

void CString::Clear()
{
    ClearT(m_chars);
}

void CString::Assign(const CString& other)
{
    AssignT(m_chars, other.m_chars);
}

void CString::AssignCStr(const char* text)
{
    if (text == nullptr) {
        Clear();
        return;
    }
    size_t n = std::strlen(text);
    if (n > static_cast<size_t>(INT32_MAX / 4)) {
        throw std::bad_alloc();
    }
    AssignBufferT(m_chars, text, static_cast<int32_t>(n));
}

CString CString::FromBuffer(const char* data, int32_t n)
{
    CString result;
    if (data != nullptr && n > 0) {
        result.m_chars = CharsOf<char>(AllocBufferT<char>(-1, n));
        std::memcpy(result.m_chars, data, static_cast<size_t>(n));
    }
    return result;
}

void CString::Swap(CString& other)
{
    CString temp(*this);
    *this = other;
    other = temp;
}

bool CString::IsSharedEmpty() const
{
    return Header() == TWidth<char>::Empty();
}

const char* CString::GetCStrOrNull() const
{
    return IsSharedEmpty() ? nullptr : m_chars;
}

const char* CString::CharPtrAt(int32_t index) const
{
    if (IsSharedEmpty()) {
        return "";
    }
    return m_chars + index;
}

CString CString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    CString result = FormatV(format, args);
    va_end(args);
    return result;
}

CString CString::FormatV(const char* format, va_list args)
{
    CString result;
    result.AssignFormatV(format, args);
    return result;
}

int32_t CString::AssignFormatV(const char* format, va_list args)
{
    if (format == nullptr) {
        if (Header()->shareCount.load(std::memory_order_acquire) > 1) {
            Clear();
        }
        if (!IsSharedEmpty()) {
            Header()->length = 0;
            m_chars[0] = 0;
        }
        return 0;
    }
    MakeOwn();
    size_t formatLength = std::strlen(format);
    if (formatLength > static_cast<size_t>(INT32_MAX / 8)) {
        throw std::bad_alloc();
    }
    int32_t wanted = static_cast<int32_t>(formatLength) + 1;
    if (IsSharedEmpty() || Header()->shareCount.load(std::memory_order_acquire) > 1 || Header()->capacity < wanted) {
        Clear();
        m_chars = CharsOf<char>(AllocBufferT<char>(wanted, wanted));
    }
    for (;;) {
        int32_t capacity = Header()->capacity;
        // A va_list is consumed by each attempt, so every attempt formats from a fresh copy.
        va_list attempt;
        va_copy(attempt, args);
        int produced = std::vsnprintf(m_chars, static_cast<size_t>(capacity), format, attempt);
        va_end(attempt);
        if (produced < 0) {
            // An encoding error: the result is the empty text rather than garbage.
            produced = 0;
            m_chars[0] = 0;
        }
        if (produced < capacity) {
            Header()->length = produced;
            m_chars[produced] = 0;
            return produced;
        }
        if (capacity > INT32_MAX / 8) {
            throw std::bad_alloc();
        }
        Clear();
        m_chars = CharsOf<char>(AllocBufferT<char>(capacity * 2, capacity * 2));
    }
}

void CString::AppendBuffer(const char* data, int32_t n)
{
    AppendBufferT(m_chars, data, n);
}

void CString::AppendCStr(const char* text)
{
    if (text == nullptr || text[0] == 0) {
        return;
    }
    size_t n = std::strlen(text);
    if (n > static_cast<size_t>(INT32_MAX / 4)) {
        throw std::bad_alloc();
    }
    AppendBuffer(text, static_cast<int32_t>(n));
}

CString CString::Concat(const CString& left, const CString& right)
{
    CString result;
    result.ConcatBuffers(left.m_chars, left.GetLength(), right.m_chars, right.GetLength());
    return result;
}

CString CString::ConcatCStr(const CString& left, const char* right)
{
    size_t n = right == nullptr ? 0 : std::strlen(right);
    if (n > static_cast<size_t>(INT32_MAX / 4)) {
        throw std::bad_alloc();
    }
    CString result;
    result.ConcatBuffers(left.m_chars, left.GetLength(), right, static_cast<int32_t>(n));
    return result;
}

void CString::ConcatBuffers(const char* left, int32_t leftLength, const char* right, int32_t rightLength)
{
    ConcatBuffersT(m_chars, left, leftLength, right, rightLength);
}

int32_t CString::ConcatCapacity(int32_t total)
{
    return ConcatCapacityT(total);
}

int32_t CString::Insert(int32_t position, const CString& text)
{
    int32_t length = GetLength();
    int32_t n = text.GetLength();
    if (n == 0) {
        return length;
    }
    if (position < 0) {
        position = 0;
    }
    if (position > length) {
        position = length;
    }
    // Holding a share of the inserted text makes a self-insert copy instead of reading what it overwrites.
    CString keep(text);
    MakeOwn();
    int32_t newLength = length + n;
    CStringHeader* header = Header();
    if (IsSharedEmpty() || header->shareCount.load(std::memory_order_acquire) > 1 || header->capacity < newLength) {
        CStringHeader* fresh = AllocBufferT<char>(-1, newLength);
        char* chars = CharsOf<char>(fresh);
        std::memcpy(chars, m_chars, static_cast<size_t>(position));
        std::memcpy(chars + position + n, m_chars + position, static_cast<size_t>(length - position));
        ReleaseHeaderT<char>(header);
        m_chars = chars;
    } else {
        std::memmove(m_chars + position + n, m_chars + position, static_cast<size_t>(length - position));
    }
    std::memcpy(m_chars + position, keep.m_chars, static_cast<size_t>(n));
    Header()->length = newLength;
    m_chars[newLength] = 0;
    return newLength;
}

CString& CString::operator+=(const CString& other)
{
    AppendBuffer(other.m_chars, other.GetLength());
    return *this;
}

CString& CString::operator+=(const char* text)
{
    AppendCStr(text);
    return *this;
}

bool CString::Equals(const CString& other) const
{
    return EqualsT<char>(m_chars, other.m_chars);
}

bool CString::EqualsCStr(const char* text) const
{
    if (IsSharedEmpty()) {
        return text == nullptr;
    }
    if (text == nullptr) {
        return false;
    }
    size_t n = std::strlen(text);
    return n == static_cast<size_t>(GetLength()) && std::memcmp(m_chars, text, n) == 0;
}

bool CString::Less(const CString& other) const
{
    if (other.IsSharedEmpty()) {
        return false;
    }
    if (IsSharedEmpty()) {
        return true;
    }
    return std::strcmp(m_chars, other.m_chars) < 0;
}

int CString::CompareCStr(const char* text) const
{
    if (IsSharedEmpty()) {
        return text == nullptr ? 0 : -1;
    }
    if (text == nullptr) {
        return 1;
    }
    return Sign(std::strcmp(m_chars, text));
}

int CString::CompareNoCase(const CString& other) const
{
    bool emptyA = IsSharedEmpty();
    bool emptyB = other.IsSharedEmpty();
    if (emptyA || emptyB) {
        return emptyA == emptyB ? 0 : (emptyA ? -1 : 1);
    }
    return CompareNoCaseRaw(m_chars, other.m_chars);
}

int CString::CompareNoCaseCStr(const char* text) const
{
    if (IsSharedEmpty()) {
        return text == nullptr ? 0 : -1;
    }
    if (text == nullptr) {
        return 1;
    }
    return CompareNoCaseRaw(m_chars, text);
}

bool CString::LessNoCase(const CString& other) const
{
    int32_t la = GetLength();
    int32_t lb = other.GetLength();
    if (la != lb) {
        return la < lb;
    }
    for (int32_t i = 0; i < la; ++i) {
        auto fold = [](char c) -> signed char {
            if (c >= 'A' && c <= 'Z') {
                return static_cast<signed char>(c - 'A' + 'a');
            }
            if (c == '\\') {
                return '/';
            }
            return static_cast<signed char>(c);
        };
        signed char a = fold(m_chars[i]);
        signed char b = fold(other.m_chars[i]);
        if (a != b) {
            return a < b;
        }
    }
    return false;
}

int32_t CString::Find(const char* text) const
{
    if (text == nullptr || GetLength() == 0) {
        return -1;
    }
    const char* match = std::strstr(m_chars, text);
    return match == nullptr ? -1 : static_cast<int32_t>(match - m_chars);
}

int32_t CString::FindChar(int32_t start, char c) const
{
    int32_t length = GetLength();
    if (start < 0) {
        start = 0;
    }
    for (int32_t i = start; i < length; ++i) {
        if (m_chars[i] == c) {
            return i;
        }
    }
    return -1;
}

int32_t CString::ReplaceAll(const CString& find, const CString& replacement)
{
    int32_t length = GetLength();
    if (find.GetLength() == 0 || length == 0) {
        return 0;
    }
    // Private copies: either argument may share this string's buffer.
    std::string what(find.m_chars);
    std::string with(replacement.m_chars, static_cast<size_t>(replacement.GetLength()));
    if (what.empty()) {
        return 0;
    }
    // The C-library search stops at an embedded 0, so each 0-terminated piece is searched in turn.
    std::string result;
    int32_t count = 0;
    int32_t pos = 0;
    while (pos < length) {
        const char* piece = m_chars + pos;
        const char* match = std::strstr(piece, what.c_str());
        if (match != nullptr) {
            int32_t at = static_cast<int32_t>(match - m_chars);
            result.append(m_chars + pos, static_cast<size_t>(at - pos));
            result.append(with);
            pos = at + static_cast<int32_t>(what.size());
            ++count;
        } else {
            int32_t end = pos + static_cast<int32_t>(std::strlen(piece));
            if (end >= length) {
                result.append(m_chars + pos, static_cast<size_t>(length - pos));
                pos = length;
            } else {
                result.append(m_chars + pos, static_cast<size_t>(end - pos + 1));
                pos = end + 1;
            }
        }
    }
    if (count == 0) {
        return 0;
    }
    if (result.size() > static_cast<size_t>(INT32_MAX / 4)) {
        throw std::bad_alloc();
    }
    int32_t newLength = static_cast<int32_t>(result.size());
    MakeOwn();
    CStringHeader* header = Header();
    if (newLength == 0) {
        if (!IsSharedEmpty()) {
            header->length = 0;
            m_chars[0] = 0;
        }
        return count;
    }
    if (IsSharedEmpty() || header->shareCount.load(std::memory_order_acquire) > 1 || header->capacity < newLength) {
        CStringHeader* fresh = AllocBufferT<char>(-1, newLength);
        ReleaseHeaderT<char>(header);
        m_chars = CharsOf<char>(fresh);
    }
    std::memcpy(m_chars, result.data(), result.size());
    Header()->length = newLength;
    m_chars[newLength] = 0;
    return count;
}

CString CString::Mid(int32_t start, int32_t count) const
{
    int32_t length = GetLength();
    if (start < 0) {
        start = 0;
    }
    if (start > length) {
        start = length;
    }
    if (count > length - start) {
        count = length - start;
    }
    if (count <= 0) {
        return CString();
    }
    if (count == length) {
        return *this;
    }
    return FromBuffer(m_chars + start, count);
}

int32_t CString::Erase(int32_t start, int32_t count)
{
    int32_t length = GetLength();
    if (start < 0) {
        start = 0;
    }
    if (count <= 0 || start >= length) {
        return length;
    }
    if (count > length - start) {
        count = length - start;
    }
    MakeOwn();
    std::memmove(m_chars + start, m_chars + start + count, static_cast<size_t>(length - start - count + 1));
    Header()->length = length - count;
    return length;
}

CString CString::ReadLine(int32_t& cursor) const
{
    int32_t length = GetLength();
    if (cursor < 0) {
        cursor = 0;
    }
    if (length == 0 || cursor >= length) {
        return CString();
    }
    int32_t start = cursor;
    int32_t end = start;
    while (end < length && m_chars[end] != '\n' && m_chars[end] != '\r' && m_chars[end] != 0) {
        ++end;
    }
    if (end >= length) {
        cursor = length;
    } else if (m_chars[end] == '\r' && end + 1 < length && m_chars[end + 1] == '\n') {
        cursor = end + 2;
    } else {
        // An embedded 0 ends the line like a break, so a reading loop always moves on.
        cursor = end + 1;
    }
    return Mid(start, end - start);
}

CString CString::TokenToColon(int32_t start) const
{
    int32_t length = GetLength();
    if (start < 0) {
        start = 0;
    }
    if (length == 0 || start >= length) {
        return CString();
    }
    int32_t colon = FindChar(start, ':');
    int32_t end = colon < 0 ? length : colon;
    return Mid(start, end - start);
}

void CString::DestroyRange(CString* first, CString* last)
{
    for (; first != last; ++first) {
        first->Clear();
    }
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

CString CString::AdoptHeader(CStringHeader* header)
{
    CString result;
    if (header != nullptr) {
        result.m_chars = CharsOf<char>(header);
    }
    return result;
}

void CString::MakeOwn()
{
    MakeOwnT(m_chars);
}

CString operator+(const CString& left, const CString& right)
{
    return CString::Concat(left, right);
}

CString operator+(const CString& left, const char* right)
{
    return CString::ConcatCStr(left, right);
}

// ---------------------------------------------------------------------------------------------------------------
// CWString

CWString::CWString() : m_chars(EmptyChars<char16_t>()) {}

CWString::CWString(const CWString& other) : m_chars(EmptyChars<char16_t>())
{
    AssignT(m_chars, other.m_chars);
}

CWString::CWString(CWString&& other) noexcept : m_chars(other.m_chars)
{
    other.m_chars = EmptyChars<char16_t>();
}

CWString::~CWString()
{
    ReleaseHeaderT<char16_t>(Header());
}

CWString& CWString::operator=(const CWString& other)
{
    AssignT(m_chars, other.m_chars);
    return *this;
}

CWString& CWString::operator=(CWString&& other) noexcept
{
    if (this != &other) {
        ReleaseHeaderT<char16_t>(Header());
        m_chars = other.m_chars;
        other.m_chars = EmptyChars<char16_t>();
    }
    return *this;
}

void CWString::Clear()
{
    ClearT(m_chars);
}

void CWString::Assign(const CWString& other)
{
    AssignT(m_chars, other.m_chars);
}

void CWString::AssignBuffer(const char16_t* data, int32_t n)
{
    AssignBufferT(m_chars, data, n);
}

CWString CWString::FromUtf16(const char16_t* text)
{
    CWString result;
    if (text != nullptr) {
        size_t n = 0;
        while (text[n] != 0) {
            ++n;
        }
        if (n > static_cast<size_t>(INT32_MAX / 4)) {
            throw std::bad_alloc();
        }
        result.AssignBuffer(text, static_cast<int32_t>(n));
    }
    return result;
}

const char16_t* CWString::GetCStrOrNull() const
{
    return IsSharedEmpty() ? nullptr : m_chars;
}

bool CWString::IsSharedEmpty() const
{
    return Header() == TWidth<char16_t>::Empty();
}

bool CWString::Equals(const CWString& other) const
{
    return EqualsT<char16_t>(m_chars, other.m_chars);
}

void CWString::ConcatBuffers(const char16_t* left, int32_t leftLength, const char16_t* right, int32_t rightLength)
{
    ConcatBuffersT(m_chars, left, leftLength, right, rightLength);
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

}  // namespace Engine
