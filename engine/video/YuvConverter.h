#pragma once
// YUV 4:2:0 (studio range, BT.601) to 32-bit colour through 256-entry tables of 1/64 units, one table word per byte
// of the target pixel, so one table set serves one byte layout. A new layout rebuilds the tables.

#include "engine/graphics/PixelFormat.h"
#include "engine/video/VideoDecoder.h"

#include <cstdint>

namespace Engine::Video {

class CYuvConverter {
public:
    // Converts nWidth x nHeight pixels of the frame into rows of nPitch bytes. A format that is not 32-bit with
    // 8-bit red, green and blue gets the default layout (A8R8G8B8: blue in byte 0), which is written back into it.
    // An odd last column or row takes the chroma of its 2 x 2 block.
    void Convert(const CVideoFrame& frame, int32_t nWidth, int32_t nHeight, uint8_t* pDest, int32_t nPitch,
                 Graphics::CPixelFormat& format);

    // Whether a format is a 32-bit layout with 8-bit red, green and blue that pixels can be converted straight into.
    static bool IsDirectLayout(const Graphics::CPixelFormat& format);

private:
    struct SLayout {
        int32_t m_nRed = -1;
        int32_t m_nGreen = -1;
        int32_t m_nBlue = -1;
        int32_t m_nAlpha = -1;
        bool m_bAlpha = false;
        bool operator==(const SLayout&) const = default;
    };

    void BuildTables(const SLayout& layout);

    int16_t m_y[256][4] = {};
    int16_t m_u[256][4] = {};
    int16_t m_v[256][4] = {};
    SLayout m_layout;
    bool m_bBuilt = false;
};

}  // namespace Engine::Video
