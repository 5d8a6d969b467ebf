#pragma once
// Layout constants of ".pak" archives and the two obfuscations of their content: the in-place scramble of the index
// and the byte substitution of entry data. The reader and the content tool share these, so both sides always agree.
// They only keep casual eyes off our own content; they are not protection.

#include <array>
#include <cstddef>
#include <cstdint>

namespace Engine::Pak {

inline constexpr char kMagic[4] = {'Q', 'P', 'A', 'K'};
inline constexpr uint32_t kVersion = 1;
inline constexpr int kHeaderSize = 16;
// An index entry: a 65-byte NUL-terminated name, then the data offset and size (int32 each).
inline constexpr int kNameFieldSize = 65;
inline constexpr int kMaxNameLength = kNameFieldSize - 1;
inline constexpr int kEntrySize = kNameFieldSize + 4 + 4;
inline constexpr uint32_t kFlagIndexScrambled = 1u << 0;
inline constexpr uint32_t kFlagDataScrambled = 1u << 1;

// Scrambles count index bytes in place; byte i is changed by a key that depends on i.
void ScrambleIndex(uint8_t* bytes, size_t count);
// Undoes ScrambleIndex in place.
void UnscrambleIndex(uint8_t* bytes, size_t count);

// The stored form of a data byte, and the plain byte of a stored one.
extern const std::array<uint8_t, 256> kDataScrambleTable;
extern const std::array<uint8_t, 256> kDataUnscrambleTable;

// Turns count stored data bytes back into plain ones in place: 64 at a time where the processor has byte permutes.
void UnscrambleData(uint8_t* bytes, size_t count);
// The same, one table lookup a byte, on every processor.
void UnscrambleDataBytewise(uint8_t* bytes, size_t count);

}  // namespace Engine::Pak
