#include "engine/graphics/PixelMemory.h"

#include <cstdlib>
#include <limits>

namespace Engine::Graphics {

uint8_t* AllocatePixels(uint64_t bytes)
{
    if (bytes == 0 || bytes > std::numeric_limits<size_t>::max())
        return nullptr;
    return static_cast<uint8_t*>(std::malloc(static_cast<size_t>(bytes)));
}

void FreePixels(uint8_t* pPixels)
{
    std::free(pPixels);
}

}  // namespace Engine::Graphics
