#pragma once
// The parts of a PSD document the reader keeps: the merged image's rectangle, its channel planes in file order and
// the composite made from them.

#include <cstdint>
#include <vector>

namespace Engine::Graphics {

struct CPSDChannel {
    // 0.. colour channels of the mode, -1 transparency, index + 10000 for extra channels.
    int32_t m_Id = 0;
    // height rows of width samples, 16- and 32-bit samples little-endian.
    std::vector<uint8_t> m_Data;
};

class CPSDDocument {
public:
    CPSDDocument() = default;
    CPSDDocument(const CPSDDocument&) = delete;
    CPSDDocument& operator=(const CPSDDocument&) = delete;
    // Frees the composite unless it was handed on.
    ~CPSDDocument();

    int32_t Width() const { return m_Right - m_Left; }
    int32_t Height() const { return m_Bottom - m_Top; }
    // Hands the composite over (pixel memory, freed with FreePixels); the document no longer holds it.
    uint8_t* TakeComposite();

    int32_t m_Top = 0;
    int32_t m_Left = 0;
    int32_t m_Bottom = 0;
    int32_t m_Right = 0;
    // Bits per sample: 8, 16 or 32.
    int32_t m_Depth = 8;
    // 3 RGB, 4 CMYK.
    int32_t m_ColorMode = 3;
    std::vector<CPSDChannel> m_Channels;
    // Width * height pixels in R8G8B8A8; null until composed.
    uint8_t* m_pComposite = nullptr;
};

}  // namespace Engine::Graphics
