#include "engine/core/PakFormat.h"

#include <algorithm>
#include <array>
#include <cstdint>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace Engine::Pak {
namespace {

constexpr uint32_t NextKey(uint32_t state)
{
    return state * 1664525u + 1013904223u;
}

// The key byte for index position i: a generator state stepped i times would cost O(n^2) for random access, so the
// position is mixed into the seed instead (any such mix is fine as long as it never changes).
constexpr uint8_t IndexKey(size_t i)
{
    uint32_t state = 0x9E3779B9u ^ static_cast<uint32_t>(i * 0x85EBCA6Bu);
    state = NextKey(NextKey(state));
    return static_cast<uint8_t>((state >> 24) ^ (state >> 11));
}

constexpr uint8_t RotateLeft(uint8_t value, unsigned bits)
{
    bits &= 7;
    return static_cast<uint8_t>((value << bits) | (value >> ((8 - bits) & 7)));
}

constexpr std::array<uint8_t, 256> MakeScrambleTable()
{
    std::array<uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<uint8_t>(i);
    uint32_t state = 0x2545F491u;
    for (int i = 255; i > 0; --i) {
        state = NextKey(state);
        const int j = static_cast<int>((state >> 8) % static_cast<uint32_t>(i + 1));
        const uint8_t swap = table[i];
        table[i] = table[j];
        table[j] = swap;
    }
    return table;
}

constexpr std::array<uint8_t, 256> Invert(const std::array<uint8_t, 256>& table)
{
    std::array<uint8_t, 256> inverse{};
    for (int i = 0; i < 256; ++i)
        inverse[table[i]] = static_cast<uint8_t>(i);
    return inverse;
}

}  // namespace

void ScrambleIndex(uint8_t* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        bytes[i] = RotateLeft(static_cast<uint8_t>(bytes[i] ^ IndexKey(i)), static_cast<unsigned>(i % 7) + 1);
}

void UnscrambleIndex(uint8_t* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(RotateLeft(bytes[i], 8 - (static_cast<unsigned>(i % 7) + 1)) ^ IndexKey(i));
}

constinit const std::array<uint8_t, 256> kDataScrambleTable = MakeScrambleTable();
constinit const std::array<uint8_t, 256> kDataUnscrambleTable = Invert(MakeScrambleTable());

void UnscrambleDataBytewise(uint8_t* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        bytes[i] = kDataUnscrambleTable[bytes[i]];
}

#if defined(__x86_64__) && defined(__GNUC__)
namespace {
// The whole 256-byte table in four vector registers: 64 lookups per two permutes, more than ten times the speed of
// the byte loop, which left reading scrambled entries far slower than reading plain ones. Each permute is masked by
// the top bit and writes over its index register, so the bytes need no blend and no second load (a third faster
// than permuting both halves and blending them).
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline __m512i UnscrambleVector(__m512i v, __m512i t0, __m512i t1,
                                                                                         __m512i t2, __m512i t3)
{
    const __mmask64 high = _mm512_movepi8_mask(v);
    // Bytes with the top bit set become their entries of the upper half; the others stay their own index.
    const __m512i upper = _mm512_mask2_permutex2var_epi8(t2, v, high, t3);
    return _mm512_mask2_permutex2var_epi8(t0, upper, ~high, t1);
}

// The first count bytes of a vector (count below 64).
inline __mmask64 FirstBytes(size_t count)
{
    return (uint64_t{1} << count) - 1;
}

// The bytes before the first 64-byte boundary and those after the last go through masked loads and stores, so
// every whole vector is one cache line: a buffer from the heap starts 16 bytes past a boundary, and vectors across
// two lines cost a tenth more.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void UnscrambleDataVbmi(uint8_t* bytes, size_t count)
{
    const uint8_t* pTable = kDataUnscrambleTable.data();
    const __m512i t0 = _mm512_loadu_si512(pTable);
    const __m512i t1 = _mm512_loadu_si512(pTable + 64);
    const __m512i t2 = _mm512_loadu_si512(pTable + 128);
    const __m512i t3 = _mm512_loadu_si512(pTable + 192);
    size_t i = std::min<size_t>(count, (64 - (reinterpret_cast<uintptr_t>(bytes) & 63)) & 63);
    if (i > 0) {
        const __mmask64 head = FirstBytes(i);
        const __m512i v = _mm512_maskz_loadu_epi8(head, bytes);
        _mm512_mask_storeu_epi8(bytes, head, UnscrambleVector(v, t0, t1, t2, t3));
    }
    for (; i + 64 <= count; i += 64) {
        const __m512i v = _mm512_load_si512(bytes + i);
        _mm512_store_si512(bytes + i, UnscrambleVector(v, t0, t1, t2, t3));
    }
    if (i < count) {
        const __mmask64 tail = FirstBytes(count - i);
        const __m512i v = _mm512_maskz_loadu_epi8(tail, bytes + i);
        _mm512_mask_storeu_epi8(bytes + i, tail, UnscrambleVector(v, t0, t1, t2, t3));
    }
}
}  // namespace
#endif

void UnscrambleData(uint8_t* bytes, size_t count)
{
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool vbmi = __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw");
    if (vbmi) {
        UnscrambleDataVbmi(bytes, count);
        return;
    }
#endif
    UnscrambleDataBytewise(bytes, count);
}

}  // namespace Engine::Pak
