#pragma once
// Pixel arithmetic the rasteriser's general pipeline and its fast path share, so that both give the same bits.

#include "engine/platform/d3d9/D3D9.h"

#include <cstdint>

namespace D3D9PixelMath {

// File-local to each file that includes it, as it was while one file held the rasteriser: the table is reached
// directly and the compiler inlines these as before.
namespace {

// Every byte as the float the pipeline works in; a table read gives the very value the division would.
// Built at compile time, so no order of static initialisation can see it empty.
struct SByteFloats {
    float v[256] = {};
    constexpr SByteFloats()
    {
        for (uint32_t i = 0; i < 256; ++i)
            v[i] = static_cast<float>(i) / 255.0f;
    }
};
constexpr SByteFloats g_byteFloats;

float Saturate(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

uint32_t ToByte(float v) { return static_cast<uint32_t>(Saturate(v) * 255.0f + 0.5f); }

int32_t Address(int32_t i, int32_t size, uint32_t mode)
{
    switch (mode) {
    case D3DTADDRESS_MIRROR: {
        const int32_t period = size * 2;
        int32_t m = i % period;
        if (m < 0)
            m += period;
        return m < size ? m : period - 1 - m;
    }
    case D3DTADDRESS_CLAMP:
    case D3DTADDRESS_BORDER: return i < 0 ? 0 : i >= size ? size - 1 : i;
    default: {
        int32_t m = i % size;
        return m < 0 ? m + size : m;
    }
    }
}

}  // namespace

}  // namespace D3D9PixelMath
