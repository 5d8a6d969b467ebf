#pragma once
// The engine's copy-on-write strings: CString (8-bit, UTF-8 wherever text meets the user or the file system) and
// CWString (16-bit UTF-16 units, for the operating-system boundary and the text renderer).
//
// A string object is one pointer to its first character. In front of the characters lies a 16-byte header
// {share count, length, pool class, capacity}. Buffers of up to 64 characters come from fixed-size block pools, so
// copying and releasing strings on any thread never touches the general heap for short texts.

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace Engine {

// Lies directly in front of a string's characters. The layout is fixed: the reflection registry writes headers
// of its own (pool class -1) into its arena.
struct CStringHeader {
    // Strings sharing this buffer; negative marks a buffer that is never counted (the shared empty string).
    std::atomic<int32_t> shareCount;
    // Characters in use, terminator not counted.
    int32_t length;
    // 16, 24, 32 or 64: a block of that pool; -1: storage owned elsewhere, never freed here; 0: the shared empty
    // string; any other value: a heap buffer of that capacity.
    int32_t poolClass;
    // Characters the buffer holds without regrowing; there is always room for one terminator more.
    int32_t capacity;
};
static_assert(sizeof(CStringHeader) == 16, "string header layout is fixed");

// One pool of equal blocks. Chunks are never returned to the heap while strings may still live, so the pools are
// never torn down at exit.
class CStringPool {
public:
    CStringPool() = default;
    CStringPool(const CStringPool&) = delete;
    CStringPool& operator=(const CStringPool&) = delete;

    // Sets the block size in bytes (rounded up to 8) and the number of blocks carved from each chunk.
    void Init(int32_t blockSize, int32_t blocksPerChunk);
    // A free block; a new chunk is taken from the heap when none is left.
    void* Alloc();
    // count free blocks into blocks, under one lock.
    void AllocMany(int32_t count, void** blocks);
    // Gives a block back to the free list.
    void Free(void* block);
    // Gives back count blocks already linked first to last through their first words, under one lock.
    void FreeChain(void* first, void* last, int64_t count);
    // Frees every chunk. Only for a pool none of whose blocks is in use any more.
    void ReleaseAll();

    int32_t GetBlockSize() const { return m_blockSize; }
    int32_t GetBlocksPerChunk() const { return m_blocksPerChunk; }
    // Blocks handed out over the pool's life (diagnostics and tests).
    int64_t GetAllocCount() const;
    // Blocks currently handed out.
    int64_t GetUsedCount() const;

private:
    // Alloc's work, with the lock held.
    void* TakeLocked();

    mutable std::mutex m_lock;
    int32_t m_blockSize = 0;
    int32_t m_blocksPerChunk = 0;
    void* m_chunks = nullptr;
    void* m_freeList = nullptr;
    int64_t m_allocCount = 0;
    int64_t m_usedCount = 0;
};

// Number of pools per character width; index 0..3 hold the classes 16, 24, 32, 64.
constexpr int kStringPoolCount = 4;

class CWString;

class CString {
public:
    CString();
    CString(const char* text);  // NOLINT: strings are built from literals everywhere
    CString(const CString& other);
    CString(CString&& other) noexcept;
    ~CString();
    CString& operator=(const CString& other);
    CString& operator=(CString&& other) noexcept;
    CString& operator=(const char* text);

    // Releases the buffer and becomes the shared empty string.
    void Clear();
    // Assignment from another engine string: shares its buffer (copies only around uncounted buffers).
    void Assign(const CString& other);
    // Assignment from a C string; null or "" clears.
    void AssignCStr(const char* text);
    // A new string holding n bytes copied from a pointer.
    static CString FromBuffer(const char* data, int32_t n);
    void Swap(CString& other);

    // The characters, or null for the shared empty string.
    const char* GetCStrOrNull() const;
    // The characters at an index; for the shared empty string a static "".
    const char* CharPtrAt(int32_t index) const;
    // The characters, never null.
    const char* CStr() const { return m_chars; }
    int32_t GetLength() const { return Header()->length; }
    bool IsEmpty() const { return Header()->length == 0; }
    char operator[](int32_t index) const { return m_chars[index]; }
    // True for the one shared empty string (not for a length-0 string in a buffer of its own).
    bool IsSharedEmpty() const;
    // The header in front of the characters.
    const CStringHeader* GetHeader() const { return Header(); }

    // A new string formatted printf-style.
    static CString Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static CString FormatV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
    // Formats into this string; returns the new length.
    int32_t AssignFormatV(const char* format, va_list args) __attribute__((format(printf, 2, 0)));

    // Appends n bytes (they may lie inside this string).
    void AppendBuffer(const char* data, int32_t n);
    // Appends a C string; nothing for null or "".
    void AppendCStr(const char* text);
    static CString Concat(const CString& left, const CString& right);
    static CString ConcatCStr(const CString& left, const char* right);
    // Replaces this string's buffer with a fresh one holding left + right; a total of 0 leaves it untouched.
    void ConcatBuffers(const char* left, int32_t leftLength, const char* right, int32_t rightLength);
    // The capacity ConcatBuffers asks for: the smallest power of two above the total, at least 8.
    static int32_t ConcatCapacity(int32_t total);
    // Inserts text at a position clamped to 0..length; returns the new length.
    int32_t Insert(int32_t position, const CString& text);

    CString& operator+=(const CString& other);
    CString& operator+=(const char* text);

    // Same length and same bytes.
    bool Equals(const CString& other) const;
    // The shared empty string equals only null; any other string never equals null.
    bool EqualsCStr(const char* text) const;
    // Byte order with the shared empty string first: the order of sorted name maps.
    bool Less(const CString& other) const;
    // -1, 0 or 1 against a C string (unsigned bytes).
    int CompareCStr(const char* text) const;
    // Three-way, ASCII letters compared without case; the shared empty string orders first.
    int CompareNoCase(const CString& other) const;
    int CompareNoCaseCStr(const char* text) const;
    // The order of file-name keyed maps: shorter first, then letters without case and '\' as '/'.
    bool LessNoCase(const CString& other) const;

    // Offset of the first occurrence of a C string, or -1.
    int32_t Find(const char* text) const;
    // Index of the first c at or after start, or -1.
    int32_t FindChar(int32_t start, char c) const;
    // Replaces every occurrence of find by replacement; returns the number replaced.
    int32_t ReplaceAll(const CString& find, const CString& replacement);
    // Substring; start and count are clamped to the string.
    CString Mid(int32_t start, int32_t count) const;
    // Removes count characters from start (clamped to the string); returns the length before.
    int32_t Erase(int32_t start, int32_t count);
    // The line at the cursor without its break ("\n", "\r" or "\r\n"); the cursor moves behind the break.
    CString ReadLine(int32_t& cursor) const;
    // The text from start up to the next ':' (or the end).
    CString TokenToColon(int32_t start) const;

    // Releases every string of [first, last) to the shared empty string.
    static void DestroyRange(CString* first, CString* last);

    static const CString& GetEmpty();
    // Sets up the pools and the shared empty string (also done on first use).
    static void InitPools();
    // The four pools, classes 16, 24, 32, 64 in that order.
    static CStringPool* GetPools();
    // A fresh buffer for a capacity (negative: the length) and a length; a length of 0 gives the shared empty
    // string. The characters are not initialised except the terminator.
    static CStringHeader* AllocBuffer(int32_t capacity, int32_t length);
    // Fresh buffers for count lengths, each as AllocBuffer(-1, length) gives it, taking each pool's lock once for
    // all of its blocks (several strings made together, as a parser makes an element's).
    static void AllocBuffers(const int32_t* lengths, int32_t count, CStringHeader** headers);
    // Gives a header back by its pool class.
    static void FreeBuffer(CStringHeader* header);
    // Drops one share of a header, freeing it at 0.
    static void ReleaseHeader(CStringHeader* header);
    // A string over a header whose one initial share passes to the string (arena strings, for example).
    static CString AdoptHeader(CStringHeader* header);

private:
    friend class CStringReleaser;
    CStringHeader* Header() const { return reinterpret_cast<CStringHeader*>(m_chars) - 1; }
    void MakeOwn();

    char* m_chars;
};

// Releases many strings at once, as a tree of them is freed: each share count still drops by one interlocked
// decrement, but the headers are touched a window at a time (fetched ahead, so their cache misses overlap rather
// than queue behind one locked instruction each) and the pool blocks that fall free go back with one lock per pool.
// Blocks released here reach their pools at the latest when Flush runs or the releaser is destroyed.
class CStringReleaser {
public:
    CStringReleaser() = default;
    CStringReleaser(const CStringReleaser&) = delete;
    CStringReleaser& operator=(const CStringReleaser&) = delete;
    ~CStringReleaser() { Flush(); }

    // Takes the string's share; the string becomes the shared empty string at once.
    void Release(CString& text);
    // Drops every share taken so far and hands the freed blocks back to their pools.
    void Flush();

private:
    static constexpr int kWindow = 32;

    void DropPending();

    CStringHeader* m_pending[kWindow];
    int m_pendingCount = 0;
    // Freed blocks of each pool, linked through their first words, not yet given back.
    void* m_chainFirst[kStringPoolCount] = {};
    void* m_chainLast[kStringPoolCount] = {};
    int64_t m_chainCount[kStringPoolCount] = {};
};

inline bool operator==(const CString& a, const CString& b) { return a.Equals(b); }
inline bool operator<(const CString& a, const CString& b) { return a.Less(b); }
CString operator+(const CString& left, const CString& right);
CString operator+(const CString& left, const char* right);

// Comparator for maps keyed by file names.
struct CStringLessNoCase {
    bool operator()(const CString& a, const CString& b) const { return a.LessNoCase(b); }
};

struct CStringPair {
    CStringPair() = default;
    CString first;
    CString second;
};

class CWString {
public:
    CWString();
    CWString(const CWString& other);
    CWString(CWString&& other) noexcept;
    ~CWString();
    CWString& operator=(const CWString& other);
    CWString& operator=(CWString&& other) noexcept;

    void Clear();
    void Assign(const CWString& other);
    // Copies n units from a pointer; 0 units clears.
    void AssignBuffer(const char16_t* data, int32_t n);
    // From a 0-terminated UTF-16 text; empty for null or "".
    static CWString FromUtf16(const char16_t* text);

    // The units, or null for the shared empty string.
    const char16_t* GetCStrOrNull() const;
    // The units, never null.
    const char16_t* CStr() const { return m_chars; }
    int32_t GetLength() const { return Header()->length; }
    bool IsEmpty() const { return Header()->length == 0; }
    char16_t operator[](int32_t index) const { return m_chars[index]; }
    bool IsSharedEmpty() const;
    const CStringHeader* GetHeader() const { return Header(); }
    bool Equals(const CWString& other) const;

    // Replaces this string's buffer with a fresh one holding left + right; a total of 0 leaves it untouched.
    void ConcatBuffers(const char16_t* left, int32_t leftLength, const char16_t* right, int32_t rightLength);

    static const CWString& GetEmpty();
    static void InitPools();
    // The four 16-bit pools, classes 16, 24, 32, 64 in that order.
    static CStringPool* GetPools();
    static CStringHeader* AllocBuffer(int32_t capacity, int32_t length);
    static void FreeBuffer(CStringHeader* header);
    static void ReleaseHeader(CStringHeader* header);

private:
    friend CWString Utf8ToWide(const CString& text);
    CStringHeader* Header() const { return reinterpret_cast<CStringHeader*>(m_chars) - 1; }

    char16_t* m_chars;
};

inline bool operator==(const CWString& a, const CWString& b) { return a.Equals(b); }

// Signed decimal integer at a cursor; on failure the cursor is where it was.
bool ParseIntToken(const CString& text, int32_t& cursor, int32_t& value);
// Signed decimal number with an optional fraction at a cursor, as a 32-bit float.
bool ParseNumberToken(const CString& text, int32_t& cursor, float& value);
// The same for lists that need a written number: a token without any digit ("-", or nothing before the next
// separator), which the plain reader takes as zero, fails and leaves the cursor where it was.
bool ParseNumberTokenWithDigits(const CString& text, int32_t& cursor, float& value);

// UTF-8 to UTF-16: 4-byte sequences become surrogate pairs; stray continuation and Latin-1 bytes pass through as
// units of their own; a sequence cut short by the terminator ends the text.
CWString Utf8ToWide(const CString& text);
// UTF-16 to UTF-8: a valid surrogate pair becomes one 4-byte sequence, a lone surrogate 3 bytes.
CString WideToUtf8(const CWString& text);

}  // namespace Engine
