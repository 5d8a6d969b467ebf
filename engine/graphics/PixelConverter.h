#pragma once
// An image context (size, pixels, format) and the pixel operations on such images: conversion between formats with
// ordered dithering, box-filter resizing, per-pixel blending and copying.

#include "engine/graphics/PixelFormat.h"

#include <array>
#include <cstdint>

namespace Engine::Graphics {

// Ordered-dither thresholds 0..63: the 4 x 4 Bayer matrix times four, and a 128 x 128 table in which each threshold
// occurs 256 times. Both are laid out row after row.
extern const std::array<uint8_t, 16> g_DitherTable4x4;
extern const std::array<uint8_t, 128 * 128> g_DitherTable128;

class CPixelConverter {
public:
    // Dither modes of Convert: 0 none, 2 the 128 x 128 table, any other value the 4 x 4 table.
    enum EDitherMode : int32_t {
        DITHER_NONE = 0,
        DITHER_4X4 = 1,
        DITHER_128 = 2,
    };
    // Blend modes; any other value leaves the destination as it is.
    enum EBlendMode : int32_t {
        BLEND_ADD = 0,
        BLEND_SUBTRACT = 1,
        BLEND_MULTIPLY = 2,
        BLEND_ALPHA = 3,
        BLEND_BEHIND = 4,
        BLEND_ADD_SIGNED = 5,
        BLEND_CROSS_FADE = 6,
    };

    CPixelConverter();
    CPixelConverter(const CPixelConverter&) = delete;
    CPixelConverter& operator=(const CPixelConverter&) = delete;
    // The context never frees its pixels by itself: memory that Resize or Copy allocated belongs to the caller, who
    // hands it on or calls ReleasePixels.
    ~CPixelConverter() = default;

    // Frees the pixel memory unless it is not owned, and forgets it.
    void ReleasePixels();

    // Converts width x height pixels between formats. A pitch is bytes per row; 0 means width * bytes per pixel.
    // False when a compressed source cannot be decoded, or for a pairing of formats that has no conversion (a YUV
    // source, a compressed or YUV destination other than the same DXT variant, a malformed plain format).
    static bool Convert(int32_t width, int32_t height, const CPixelFormat& srcFormat, const void* pSrc,
                        int32_t srcPitch, const CPixelFormat& dstFormat, void* pDst, int32_t dstPitch,
                        int32_t colorDither, int32_t alphaDither);

    // Box-filters the source to newWidth x newHeight R8G8B8A8 pixels into the destination, which owns the memory
    // allocated for it. A target of 0 or less, or a source without pixels, leaves the destination empty; so does a
    // failed allocation or conversion, which answers false.
    static bool Resize(const CPixelConverter& source, int32_t newWidth, int32_t newHeight,
                       CPixelConverter& destination);

    // Blends the source's pixels into the destination's by mode. Both must be R8G8B8A8 images of the same size
    // with pixels; otherwise the destination is left unchanged.
    static void Blend(const CPixelConverter& source, int32_t mode, CPixelConverter& destination);

    // Gives the destination the source's size, format and a copy of its pixels in a new buffer of at least
    // width * height * 4 bytes (no buffer when the source has none). False when the buffer cannot be allocated.
    static bool Copy(CPixelConverter& destination, const CPixelConverter& source);

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    uint8_t* m_pPixels = nullptr;
    bool m_bPixelsNotOwned = false;
    // Weight of the source in BLEND_CROSS_FADE, 0..255.
    uint8_t m_BlendWeight = 0;
    // Entry i is i / 255.
    float m_UnitTable[256];
    CPixelFormat m_Format = CPixelFormat::R8G8B8A8;
};

}  // namespace Engine::Graphics
