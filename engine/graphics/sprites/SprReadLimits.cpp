/*
 * Checks numbers taken from an archive against the bytes its stream still holds, and throws a
 * short-read error when they do not fit. The remaining length is measured afresh on each call, so
 * a result holds only until the stream moves. Requiring records leaves the position alone, while
 * reading a size or skipping moves it.
 */
#include "engine/graphics/sprites/SprReadLimits.h"

#include "engine/core/Exception.h"

#include <algorithm>
#include <limits>

namespace SprSDK {

namespace {

// The message prints with %d, which takes an int: 5000000000 shows as 2147483647 and a negative
// size as 0.
int ClampToInt(int64_t value)
{
    return static_cast<int>(std::clamp<int64_t>(value, 0, std::numeric_limits<int32_t>::max()));
}

}  // namespace

int64_t BytesLeft(CArchive& archive)
{
    CStream* stream = archive.GetStream();
    return std::max<int64_t>(int64_t{stream->GetSize()} - stream->Tell(), 0);
}

void ThrowShortRead(int64_t needed, int64_t left)
{
    throw Engine::CException("Archive serialization error: Cannot read %d bytes, %d readed", ClampToInt(needed),
                             ClampToInt(left));
}

void RequireRecords(CArchive& archive, uint64_t count, uint64_t leastSize)
{
    // count is at most 2^32 and leastSize a small record size, so the product cannot overflow 64 bits.
    const uint64_t needed = count * leastSize;
    const int64_t left = BytesLeft(archive);
    if (needed > static_cast<uint64_t>(left))
        ThrowShortRead(static_cast<int64_t>(std::min<uint64_t>(needed, std::numeric_limits<int64_t>::max())), left);
}

int32_t ReadSize(CArchive& archive)
{
    const uint32_t value = archive.ReadUInt32();
    if (value > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
        ThrowShortRead(value, BytesLeft(archive));
    return static_cast<int32_t>(value);
}

void SkipBytes(CArchive& archive, int64_t size)
{
    const int64_t left = BytesLeft(archive);
    if (size < 0 || size > left)
        ThrowShortRead(size, left);
    CStream* stream = archive.GetStream();
    // A skip of exactly the bytes left is allowed and lands on the stream's end.
    stream->Seek(static_cast<int>(int64_t{stream->Tell()} + size), CStream::SeekBegin);
}

}  // namespace SprSDK
