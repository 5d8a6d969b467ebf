/*
 * Turns planar YUV frames with halved chroma into 32-bit pixels by table lookups and additions.
 * Convert settles the target's byte layout, has BuildTables refill the tables when that layout
 * differs from the last one, then adds three table rows for each pixel. The tables and their
 * layout stay in the object between calls, so one converter must not serve two threads at once.
 */
#include "engine/video/YuvConverter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace Engine::Video {

using Graphics::CPixelFormat;

// Distinct whole-byte shifts below 32 give each colour a byte of its own in the pixel; Convert's
// way of finding the alpha byte relies on that.
bool CYuvConverter::IsDirectLayout(const CPixelFormat& format) {
    return format.m_Kind == CPixelFormat::KIND_PLAIN && format.m_BitsPerPixel == 32 && format.m_RedBits == 8 &&
           format.m_GreenBits == 8 && format.m_BlueBits == 8 && format.m_RedShift % 8 == 0 &&
           format.m_GreenShift % 8 == 0 && format.m_BlueShift % 8 == 0 && format.m_RedShift < 32 &&
           format.m_GreenShift < 32 && format.m_BlueShift < 32 && format.m_RedShift != format.m_GreenShift &&
           format.m_RedShift != format.m_BlueShift && format.m_GreenShift != format.m_BlueShift;
}

void CYuvConverter::BuildTables(const SLayout& layout) {
    const auto trunc16 = [](double f) { return static_cast<int16_t>(std::trunc(f)); };
    for (int i = 0; i < 256; ++i) {
        const int y = std::clamp(i, 10, 235) - 16;
        const int c = std::clamp(i, 10, 240) - 128;
        int16_t* pY = m_y[i];
        int16_t* pU = m_u[i];
        int16_t* pV = m_v[i];
        std::fill(pY, pY + 4, int16_t{0});
        std::fill(pU, pU + 4, int16_t{0});
        std::fill(pV, pV + 4, int16_t{0});
        // In 1/64 units: luma 128 gives 74.496 * 112 + 0.5, stored as 8344, and 8344 >> 6 is 130.
        const int16_t luma = trunc16(74.496 * y + 0.5);
        pY[layout.m_nRed] = pY[layout.m_nGreen] = pY[layout.m_nBlue] = luma;
        // 255 << 6 alone in the alpha word gives 255 after the shift.
        pY[layout.m_nAlpha] = layout.m_bAlpha ? int16_t{255 * 64} : int16_t{0};
        pU[layout.m_nGreen] = trunc16(0.5 - 25.024 * c);
        pU[layout.m_nBlue] = trunc16(129.152 * c + 0.5);
        pV[layout.m_nRed] = trunc16(102.144 * c + 0.5);
        pV[layout.m_nGreen] = trunc16(0.5 - 52.032 * c);
    }
    m_layout = layout;
    m_bBuilt = true;
}

void CYuvConverter::Convert(const CVideoFrame& frame, int32_t nWidth, int32_t nHeight, uint8_t* pDest, int32_t nPitch,
                            CPixelFormat& format) {
    if (!IsDirectLayout(format))
        format = CPixelFormat::B8G8R8A8;
    SLayout layout;
    // Shifts 16, 8 and 0 give bytes 2, 1 and 0. The four byte positions add up to 6, which leaves
    // byte 3 for alpha.
    layout.m_nRed = format.m_RedShift / 8;
    layout.m_nGreen = format.m_GreenShift / 8;
    layout.m_nBlue = format.m_BlueShift / 8;
    // Part of the layout comparison, because the same colour bytes need other tables with alpha
    // than without.
    layout.m_bAlpha = format.m_AlphaBits > 0;
    // Without alpha bits the spare byte is written 0.
    layout.m_nAlpha = 6 - layout.m_nRed - layout.m_nGreen - layout.m_nBlue;
    if (!m_bBuilt || !(layout == m_layout))
        BuildTables(layout);

    // A sum can leave the byte range at either end; the shift keeps a negative sum negative, so
    // the clamp turns it into 0.
    const auto toByte = [](int sum) { return static_cast<uint8_t>(std::clamp(sum >> 6, 0, 255)); };
    for (int32_t y = 0; y < nHeight; ++y) {
        const uint8_t* pYRow = frame.m_pY + static_cast<ptrdiff_t>(y) * frame.m_nYStride;
        const uint8_t* pURow = frame.m_pU + static_cast<ptrdiff_t>(y / 2) * frame.m_nUStride;
        const uint8_t* pVRow = frame.m_pV + static_cast<ptrdiff_t>(y / 2) * frame.m_nVStride;
        uint8_t* pOut = pDest + static_cast<ptrdiff_t>(y) * nPitch;
        for (int32_t x = 0; x < nWidth; ++x, pOut += 4) {
            const int16_t* pY = m_y[pYRow[x]];
            const int16_t* pU = m_u[pURow[x / 2]];
            const int16_t* pV = m_v[pVRow[x / 2]];
            for (int b = 0; b < 4; ++b)
                pOut[b] = toByte(pY[b] + pU[b] + pV[b]);
        }
    }
}

}  // namespace Engine::Video
