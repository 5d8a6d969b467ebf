/*
 * Turns a stream's size and position into the count of bytes left, never a negative one.
 */
#include "engine/graphics/image/ImageStream.h"

namespace Engine::Graphics {

uint64_t CImageStream::BytesLeft()
{
    const int64_t size = GetSize();
    const int64_t position = Tell();
    if (size < 0 || position < 0 || position >= size)
        return 0;
    return static_cast<uint64_t>(size - position);
}

}  // namespace Engine::Graphics
