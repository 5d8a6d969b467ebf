#include "engine/graphics/image/BitmapIO.h"

namespace Engine::Graphics {

// No block codec is built in yet: every compressed image is reported as undecodable, so callers fail cleanly.

bool CBitmapIO::DecodeDXT(CImageBuffer&, const uint8_t*, int32_t)
{
    return false;
}

bool CBitmapIO::DecodePVRTC(CImageBuffer&, const uint8_t*, bool)
{
    return false;
}

bool CBitmapIO::DecodeATC(CImageBuffer&, const uint8_t*, int32_t)
{
    return false;
}

bool CBitmapIO::DecodeETC(CImageBuffer&, const uint8_t*)
{
    return false;
}

}  // namespace Engine::Graphics
