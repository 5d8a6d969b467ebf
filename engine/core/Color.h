#pragma once
// The engine colour: four floats, nominally 0..1, and its packed 32-bit form (red in the low byte, alpha in the
// high byte), which draw items, bitmaps and style tables carry.

#include <cstdint>

namespace Engine {

class CColor {
public:
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    CColor() = default;
    CColor(float fR, float fG, float fB, float fA) : r(fR), g(fG), b(fB), a(fA) {}

    // Each component times 255.5, truncated toward zero and clamped to 0..255 (NaN gives 0).
    static uint32_t Pack(const CColor& color);
    // Each byte / 255.
    static CColor Unpack(uint32_t nPacked);
    // White (0x00FFFFFF) with the alpha byte packed from fAlpha as Pack does.
    static uint32_t WhiteWithAlpha(float fAlpha);
    // Clamps each component to 0..1.
    void Clamp();
};

// Bytes 0..255 multiplied as fractions of 255: entry [i][j] = floor(i * j / 255).
using MultiplyByteTable = uint8_t[256][256];
const MultiplyByteTable& GetMultiplyByteTable();

// Modulates two packed colours channel by channel: table[second's byte][first's byte].
uint32_t ModulateColor(uint32_t nFirst, uint32_t nSecond);

// Exchanges the low and the third byte: red-low packing to the blue-low order of devices that take it.
inline uint32_t SwapRedBlue(uint32_t nColor)
{
    return (nColor & 0xFF00FF00u) | ((nColor & 0xFFu) << 16) | ((nColor >> 16) & 0xFFu);
}

}  // namespace Engine
