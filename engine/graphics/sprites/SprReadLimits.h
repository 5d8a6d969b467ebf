#pragma once
// Guards for counts, sizes and offsets read from a sprite file: a corrupt or hostile value is refused against the
// bytes the stream still holds before anything is reserved, skipped or allocated for it.

#include "engine/core/Archive.h"

#include <cstdint>

namespace SprSDK {

// Bytes from the archive stream's position to its end (0 when the position lies beyond it).
int64_t BytesLeft(CArchive& archive);

// Throws the archive's short-read error for a transfer of `needed` bytes of which only `left` are there.
[[noreturn]] void ThrowShortRead(int64_t needed, int64_t left);

// Refuses `count` records of at least `leastSize` bytes each when the stream cannot hold them.
void RequireRecords(CArchive& archive, uint64_t count, uint64_t leastSize);

// Reads a 32-bit size that must be 0 or more; a value above INT32_MAX is refused as a short read.
int32_t ReadSize(CArchive& archive);

// Moves the stream forward by `size` bytes, refused when that passes the stream's end.
void SkipBytes(CArchive& archive, int64_t size);

}  // namespace SprSDK
