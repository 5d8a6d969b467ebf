#include "engine/platform/PvrTextureKit.h"

namespace Platform {

CPvrTexture::CPvrTexture(const CPvrTextureHeader& header, const void* pPixels) : m_Header(header)
{
    if (pPixels == nullptr || header.m_PixelType != kPvrPixelRGBA8888)
        return;
    const uint64_t bytes = static_cast<uint64_t>(header.m_Width) * header.m_Height * 4;
    const auto* p = static_cast<const uint8_t*>(pPixels);
    m_Data.assign(p, p + bytes);
}

bool CPvrTexture::Transcode(uint64_t, uint32_t, uint32_t, uint32_t, bool)
{
    // No PVRTC compressor exists on this platform; callers fail the write instead of storing unconverted pixels.
    return false;
}

const uint8_t* CPvrTexture::GetData(uint32_t mipLevel, uint32_t arrayMember, uint32_t face) const
{
    if (mipLevel != 0 || arrayMember != 0 || face != 0 || m_Data.empty())
        return nullptr;
    return m_Data.data();
}

}  // namespace Platform
