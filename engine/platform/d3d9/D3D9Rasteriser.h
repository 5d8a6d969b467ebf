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

    // Which pixels a triangle covers. The corners are snapped to 1/256 of a pixel and the edge functions worked out
    // exactly in integers, as a hardware rasteriser does: a triangle whose snapped corners lie on one line covers
    // nothing, and of two triangles sharing an edge exactly one covers each pixel centre on it (the top-left rule).
    // Shading still interpolates in floats; only the choice of pixels is exact.
    class CCoverage {
    public:
        // Snaps the corners; false when a coordinate is not finite or lies beyond 2^40 pixels, where the integers
        // would overflow (such a triangle is not drawn).
        bool Snap(const float x[3], const float y[3]);
        // Twice the signed area in 1/65536 of a pixel: positive for clockwise triangles on the screen (y down).
        __int128 DoubleArea() const;
        // Swaps corners 1 and 2, turning a counter-clockwise triangle clockwise.
        void Reverse();
        // Starts the walk down the rows of the clockwise triangle at row y.
        void StartRows(int32_t y);
        // The pixels [lo, hi] of the walk's row inside the triangle, limited to [x0, x1] (false when none); the
        // walk then moves to the next row.
        bool NextSpan(int32_t x0, int32_t x1, int32_t& lo, int32_t& hi);

    private:
        // Edge k runs from corner k + 1 to corner k + 2. At pixel x of a row its function, less one where a
        // pixel on the edge is outside (not a top or left edge), is t - 256 dy x, inside when at least 0. So the
        // edge bounds a row from the right (dy > 0) at floor(t / d) or from the left (dy < 0) at -floor(t / d),
        // d = 256 |dy|; kept as quotient and remainder, stepped from row to row without dividing.
        struct SEdge {
            int nSide = 0;  // 1 bounds from the right, -1 from the left, 0 a horizontal edge
            __int128 t = 0, tStep = 0;  // horizontal edges: the function itself, inside when t >= 0
            __int128 q = 0;
            int64_t r = 0, d = 1, qStep = 0, rStep = 0;
        };
        int64_t m_x[3] = {}, m_y[3] = {};
        SEdge m_edges[3];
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
    // Fills the pixels of the (clockwise) triangle within rows y0..y1 and columns x0..x1 through the common state.
    void DrawFast(const SVertex v[3], float area, CCoverage& coverage, int32_t x0, int32_t x1, int32_t y0,
                  int32_t y1, bool bColourTextured, bool bAlphaTextured) const;

    const IDirect3DDevice9& m_device;
    float m_transform[4][4];
};
