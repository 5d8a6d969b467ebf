#pragma once
// The chunk layout the archive harness walks and the seed writer produces: lists of nested chunks, chunks of
// strings, chunks of fixed-width values, counted records; any other id is skipped, as readers skip chunks they do
// not know.

#include <cstdint>

namespace Fuzz {

constexpr uint32_t ChunkId(char a, char b, char c, char d)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) | static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}

inline constexpr uint32_t kListChunk = ChunkId('L', 'I', 'S', 'T');
inline constexpr uint32_t kTextChunk = ChunkId('T', 'E', 'X', 'T');
inline constexpr uint32_t kValueChunk = ChunkId('V', 'A', 'L', 'S');
// A checked record count, then that many 32-bit records.
inline constexpr uint32_t kCountChunk = ChunkId('C', 'N', 'T', 'S');
// Nesting deeper than this is skipped, as a real reader's recursion is bounded by its classes.
inline constexpr int kMaxDepth = 32;

}  // namespace Fuzz
