#pragma once
// The software device's rasteriser: one triangle at a time into the current render target, with the device's
// transforms, viewport, texture stages, samplers, alpha test, scissor, blending and write mask as they stand.

#include "engine/platform/d3d9/D3D9.h"

class CD3D9Rasteriser {
public:
    explicit CD3D9Rasteriser(const IDirect3DDevice9& device);

    // Draws the triangle of the three vertex numbers of the stream; vertices outside the buffer draw nothing.
    void DrawTriangle(const IDirect3DVertexBuffer9& stream, uint32_t nOffset, uint32_t nStride, uint32_t nFVF,
                      int64_t a, int64_t b, int64_t c);

    struct SColor {
        float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
    };

private:
    struct SVertex {
        float x = 0.0f, y = 0.0f, rhw = 1.0f;
        SColor diffuse;
        SColor specular;
        float tex[4][2] = {};
    };

    bool Fetch(const IDirect3DVertexBuffer9& stream, uint32_t nOffset, uint32_t nStride, uint32_t nFVF, int64_t n,
               SVertex& out) const;
    SColor Sample(uint32_t nStage, float u, float v, bool bMinified) const;
    SColor Shade(const SColor& diffuse, const SColor& specular, const float tex[4][2], const bool minified[4]) const;
    void WriteFragment(uint32_t x, uint32_t y, SColor color) const;
    // Whether the state in force is the common one DrawFast renders exactly as the general pipeline would; if so,
    // whether the colour and the alpha come out as texture times diffuse (true) or as diffuse alone.
    // Whether the stage reads the texture of a unit with none bound (which ends the stage cascade).
    bool ReadsMissingTexture(uint32_t nStage) const;
    bool FastPathApplies(bool bMinified, bool& bColourTextured, bool& bAlphaTextured) const;
    // Fills the bounding box of the (clockwise) triangle through the common state.
    void DrawFast(const SVertex v[3], float area, int32_t x0, int32_t x1, int32_t y0, int32_t y1, bool tl0, bool tl1,
                  bool tl2, bool bColourTextured, bool bAlphaTextured) const;

    const IDirect3DDevice9& m_device;
    float m_transform[4][4];
};
