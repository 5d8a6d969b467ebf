// The OpenGL driver's frame, matrices, projections, drawing and render-state slots.

#include "engine/core/Exception.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/QuadBatch.h"
#include "engine/graphics/opengl/DeviceObjectsOGL.h"
#include "engine/graphics/opengl/GraphicsOGL.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Engine::Graphics {

namespace {

// Orientations count quarter turns: orientation 1 is 1.5708 radians, and times kDegreesPerRadian
// that is the 90 degrees Rotatef takes.
constexpr float kQuarterTurn = 1.5707964f;
constexpr float kDegreesPerRadian = 57.29578f;

// The engine's comparisons 1..8; 0 for an unknown one.
GLenum CompareOf(int32_t nCompare) {
    // Indexed by the value minus 1, so 4 gives GL_EQUAL. None of these constants is 0, which
    // leaves 0 free to mean unknown.
    static const GLenum table[8] = {GL_NEVER, GL_LESS, GL_LEQUAL, GL_EQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL,
                                    GL_ALWAYS};
    return nCompare >= 1 && nCompare <= 8 ? table[nCompare - 1] : 0;
}

// The engine's stencil operations 1..8 (keep, zero, increment and decrement with saturation, replace, invert,
// increment and decrement with wrap); 0 for an unknown one.
GLenum StencilOpOf(int32_t nOp) {
    static const GLenum table[8] = {GL_KEEP, GL_ZERO, GL_INCR, GL_REPLACE, GL_DECR, GL_INVERT, GL_INCR_WRAP,
                                    GL_DECR_WRAP};
    return nOp >= 1 && nOp <= 8 ? table[nOp - 1] : 0;
}

// Blend factors 1..11 as a source; the destination knows all but 3, 4 and 9. -1 for none.
int64_t BlendFactorOf(int32_t nFactor, bool bSource) {
    // The result is signed and wider than GLenum because GL_ZERO is itself 0, so 0 cannot stand
    // for "no such factor".
    switch (nFactor) {
    case 1: return GL_ZERO;
    case 2: return GL_ONE;
    case 3: return bSource ? GL_DST_COLOR : -1;
    case 4: return bSource ? GL_ONE_MINUS_DST_COLOR : -1;
    case 5: return GL_SRC_ALPHA;
    case 6: return GL_ONE_MINUS_SRC_ALPHA;
    case 7: return GL_DST_ALPHA;
    case 8: return GL_ONE_MINUS_DST_ALPHA;
    case 9: return bSource ? GL_SRC_ALPHA_SATURATE : -1;
    case 10: return GL_SRC_COLOR;
    case 11: return GL_ONE_MINUS_SRC_COLOR;
    default: return -1;
    }
}

// Stage sources 1..4; 0 for one this driver cannot take.
GLenum StageSourceOf(int32_t nSource) {
    // A caller that gets 0 leaves the unit's present source as it is.
    switch (nSource) {
    case 1: return GL_PREVIOUS;
    case 2: return GL_TEXTURE;
    case 3: return GL_CONSTANT;
    case 4: return GL_PRIMARY_COLOR;
    default: return 0;
    }
}

// Textures and render targets each carry their own filter words. A null object or one of another
// class gives null.
SFilterWords* FiltersOf(CDeviceObject* pObject) {
    if (auto* pTexture = dynamic_cast<CHardwareTexture_OGL*>(pObject))
        return &pTexture->m_filters;
    if (auto* pTarget = dynamic_cast<CRenderTarget_OGL*>(pObject))
        return &pTarget->m_filters;
    return nullptr;
}

// A 3 x 4 engine matrix extended by (0, 0, 0, 1), in OpenGL's column order.
void ToColumnMajor(const Geometry::CMatrix& m, float out[16]) {
    // OpenGL stores columns one after another, so the translation in m[0][3] lands in out[12].
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 3; ++row)
            out[col * 4 + row] = m.m[row][col];
        out[col * 4 + 3] = col == 3 ? 1.0f : 0.0f;
    }
}

// Clamps to 0..1, then rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128.
uint8_t ColorByte(float f) {
    const float c = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
    return static_cast<uint8_t>(c * 255.0f + 0.5f);
}

}  // namespace

bool CGraphics_OGL::BeginFrame() { return true; }

// Finishes the frame and sets m_bFrameReady, without which Present swaps nothing.
void CGraphics_OGL::EndFrame() {
    if (!m_bDeviceReady)
        return;
    // The bars commit after everything committed before; the batch then draws in commit order.
    if (GetQuadBatch().IsReady()) {
        DrawLetterboxBars();
        GetQuadBatch().Flush();
    }
    m_gl.Flush();
    m_bFrameReady = true;
}

void CGraphics_OGL::Present() {
    if (m_bDeviceReady && m_bFrameReady)
        m_window.SwapGL();
}

// Blackens what the viewport leaves free of the window. The viewport counts rows from the top,
// hence the subtractions from h: with h = 600, top 75 and bottom 525, the upper bar is rows 525 to
// 600 and the lower one 0 to 75.
void CGraphics_OGL::ClearViewport() {
    if (!m_bDeviceReady)
        return;
    int w = 0, h = 0;
    m_window.GetClientSize(w, h);
    const CVideoMode& mode = m_videoMode;
    // The bars around the viewport, in OpenGL's bottom-up rows.
    const int bars[4][4] = {
        {0, 0, mode.m_nViewportLeft, h},
        {mode.m_nViewportRight, 0, w - mode.m_nViewportRight, h},
        {0, h - mode.m_nViewportTop, w, mode.m_nViewportTop},
        {0, 0, w, h - mode.m_nViewportBottom},
    };
    // Clear ignores the viewport but obeys the scissor, so the scissor is what confines each clear
    // to its bar.
    m_gl.Enable(GL_SCISSOR_TEST);
    m_gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    for (const auto& bar : bars) {
        // A side without a bar gives zero, and a viewport larger than the window gives a negative
        // size, which Scissor rejects as an error.
        if (bar[2] <= 0 || bar[3] <= 0)
            continue;
        m_gl.Scissor(bar[0], bar[1], bar[2], bar[3]);
        m_gl.Clear(GL_COLOR_BUFFER_BIT);
    }
    m_gl.Disable(GL_SCISSOR_TEST);
    // The scissor switch is the deferred state's: the next draw pushes it again.
    m_appliedSwitch[SWITCH_SCISSOR_TEST] = -1;
}

// Copies the back buffer into the caller's bitmap, reallocating it if it does not fit. An object
// that is not a CBitmap, a device that is not ready or an empty mode leaves it untouched.
void CGraphics_OGL::GetBackBufferBitmap(CReferenced* pBitmap) {
    CBitmap* pImage = dynamic_cast<CBitmap*>(pBitmap);
    if (!pImage || !m_bDeviceReady)
        return;
    const int32_t w = m_videoMode.m_nWidth;
    const int32_t h = m_videoMode.m_nHeight;
    if (w <= 0 || h <= 0)
        return;
    // Only a bitmap of four bytes a pixel with its own pixels of this size can take the read.
    if (pImage->m_Width != w || pImage->m_Height != h || !pImage->m_pPixels ||
        !(pImage->m_Format == CPixelFormat::R8G8B8A8)) {
        // Create is told only the size, so the format has to be in place first.
        pImage->m_Format = CPixelFormat::R8G8B8A8;
        if (!pImage->Create(w, h) || !pImage->m_pPixels)
            return;
    }
    m_gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    m_gl.ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pImage->m_pPixels);
    // ReadPixels delivers the bottom row first; the flip puts the top row first.
    pImage->FlipVertical();
}

// Reads the matrix back from OpenGL instead of keeping a copy, so the result includes the offset
// and orientation that SetPerspective, SetOrtho and SetOrtho2D multiply in.
Geometry::CMatrix44 CGraphics_OGL::GetProjectionMatrix() const {
    Geometry::CMatrix44 result;
    float f[16] = {};
    m_gl.GetFloatv(GL_PROJECTION_MATRIX, f);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            result.m[row][col] = f[col * 4 + row];
    return result;
}

// Leaves GL_MODELVIEW as the current matrix mode whatever was loaded, which is the mode the
// projection setters restore too. GL_TEXTURE loads into the active unit's matrix, so that unit
// must be selected beforehand.
void CGraphics_OGL::LoadMatrix(GLenum mode, const float m[16]) {
    m_gl.MatrixMode(mode);
    m_gl.LoadMatrixf(m);
    if (mode != GL_MODELVIEW)
        m_gl.MatrixMode(GL_MODELVIEW);
}

// Loads the matrix as given: no viewport offset, turn or texture flip is added here.
void CGraphics_OGL::SetProjectionMatrix(const Geometry::CMatrix44& projection) {
    float f[16];
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            f[col * 4 + row] = projection.m[row][col];
    LoadMatrix(GL_PROJECTION, f);
}

// The base class call comes first because UpdateModelView rebuilds the product from the stored
// matrices.
void CGraphics_OGL::SetViewMatrix(const Geometry::CMatrix& view) {
    CGraphics::SetViewMatrix(view);
    UpdateModelView();
}

void CGraphics_OGL::SetWorldMatrix(const Geometry::CMatrix& world) {
    CGraphics::SetWorldMatrix(world);
    UpdateModelView();
}

// OpenGL holds view and world as a single matrix, so a change to either one reloads the product of
// both.
void CGraphics_OGL::UpdateModelView() {
    float f[16];
    ToColumnMajor(Geometry::CMatrix::Multiply(m_viewMatrix, m_worldMatrix), f);
    LoadMatrix(GL_MODELVIEW, f);
}

// A current target without a texture counts as drawing to the screen.
bool CGraphics_OGL::IsRenderingToTexture() const { return CurrentTarget() && CurrentTarget()->HasTexture(); }

// Leaves GL_PROJECTION current so that the calls that follow multiply into it; the caller must
// switch back to GL_MODELVIEW when done.
void CGraphics_OGL::BeginProjection() {
    m_gl.MatrixMode(GL_PROJECTION);
    m_gl.LoadIdentity();
}

namespace {

// The target size and the viewport rectangle in it; a mode without a viewport shows the whole target.
void TargetAndViewport(const CVideoMode& mode, float& W, float& H, float& left, float& top, float& right,
                       float& bottom) {
    W = static_cast<float>(mode.m_nScreenWidth > 0 ? mode.m_nScreenWidth : mode.m_nWidth);
    H = static_cast<float>(mode.m_nScreenHeight > 0 ? mode.m_nScreenHeight : mode.m_nHeight);
    // An empty or inverted rectangle counts as no viewport.
    if (mode.m_nViewportRight > mode.m_nViewportLeft && mode.m_nViewportBottom > mode.m_nViewportTop) {
        left = static_cast<float>(mode.m_nViewportLeft);
        top = static_cast<float>(mode.m_nViewportTop);
        right = static_cast<float>(mode.m_nViewportRight);
        bottom = static_cast<float>(mode.m_nViewportBottom);
    } else {
        left = top = 0.0f;
        right = W;
        bottom = H;
    }
}

}  // namespace

// Moves the finished picture to the viewport's place. It must run before Frustum or Ortho: OpenGL
// multiplies on the right, so the first call acts last, in clip space, where the target is 2 units
// wide and high.
void CGraphics_OGL::ApplyProjectionOffset(bool bPerspective) {
    if (IsRenderingToTexture())
        return;
    float W, H, left, top, right, bottom;
    TargetAndViewport(m_videoMode, W, H, left, top, right, bottom);
    if (W <= 0.0f || H <= 0.0f)
        return;
    // Without perspective the shift is that of the top left corner; with it, that of the centre.
    // For a target 800 wide and a viewport from 100 to 500, ox is 100 or (100 + 500 - 800) / 2 =
    // -100, making dx 0.25 or -0.25.
    float ox = left, oy = top;
    if (bPerspective) {
        ox = (left + right - W) / 2.0f;
        oy = (top + bottom - H) / 2.0f;
    }
    const float dx = ox * 2.0f / W;
    // The sign turns over because viewport rows run down while clip space y runs up.
    const float dy = oy * -2.0f / H;
    // The shift is turned against the orientation: for orientation 1 the cosine is 0 and the sine
    // -1, so (dx, dy) becomes (dy, -dx).
    const float angle = -static_cast<float>(m_nOrientation) * kQuarterTurn;
    const float c = std::cos(angle), s = std::sin(angle);
    m_gl.Translatef(dx * c - dy * s, dx * s + dy * c, 0.0f);
}

// Turns and shrinks the picture to suit the orientation and viewport. It must follow Frustum or
// Ortho so that its steps act on coordinates before they are projected; the step written last is
// applied first.
void CGraphics_OGL::ApplyProjectionOrientation(float fWidth, float fHeight, float fTop, float fBottom,
                                               bool bPerspective) {
    if (IsRenderingToTexture()) {
        // Images drawn into a texture are stored upright for the engine's texture coordinates.
        m_gl.Scalef(1.0f, -1.0f, 1.0f);
        // Together with the scale this maps y to fTop + fBottom - y: between 0 and 480, 10 becomes
        // 470. For edges centred on 0 it just negates y.
        m_gl.Translatef(0.0f, -fTop - fBottom, 0.0f);
        return;
    }
    float W, H, left, top, right, bottom;
    TargetAndViewport(m_videoMode, W, H, left, top, right, bottom);
    const float angle = static_cast<float>(m_nOrientation) * kQuarterTurn;
    // The turn goes around the middle of the area; the matching translation by the negative half
    // size comes after the scale.
    m_gl.Translatef(fWidth / 2.0f, fHeight / 2.0f, 0.0f);
    m_gl.Rotatef(angle * kDegreesPerRadian, 0.0f, 0.0f, 1.0f);
    if (bPerspective && (m_nOrientation & 1))
        m_gl.Scalef(-1.0f, -1.0f, 1.0f);
    const float c = std::cos(angle), s = std::sin(angle);
    // The size after the turn. For 800 x 600 and orientation 1, rx is -600 and ry is 800, so the
    // scales are 0.75 and 1.333: the picture becomes 600 x 800 and fills 800 x 600 once turned.
    const float rx = fWidth * c - fHeight * s;
    const float ry = fWidth * s + fHeight * c;
    // A zero size would divide by zero, so it goes without the stretch.
    if (fWidth != 0.0f && fHeight != 0.0f)
        m_gl.Scalef(std::fabs(rx) / fWidth, std::fabs(ry) / fHeight, 1.0f);
    m_gl.Translatef(-fWidth / 2.0f, -fHeight / 2.0f, 0.0f);
    // Shrinks to the viewport's share of the target: a viewport 600 high in a target 800 high
    // scales y by 0.75.
    if (W > 0.0f && H > 0.0f)
        m_gl.Scalef((right - left) / W, (bottom - top) / H, 1.0f);
}

// The width and height are those of the view volume at the near plane, centred on the view axis.
// The order of offset, Frustum and orientation is fixed by the side each of them has to act on.
void CGraphics_OGL::SetPerspective(float fWidth, float fHeight, float fNear, float fFar) {
    BeginProjection();
    ApplyProjectionOffset(true);
    m_gl.Frustum(-fWidth / 2.0f, fWidth / 2.0f, -fHeight / 2.0f, fHeight / 2.0f, fNear, fFar);
    ApplyProjectionOrientation(fWidth, fHeight, fHeight / 2.0f, -fHeight / 2.0f, true);
    m_gl.MatrixMode(GL_MODELVIEW);
}

void CGraphics_OGL::SetOrtho(float fWidth, float fHeight, float fNear, float fFar) {
    BeginProjection();
    ApplyProjectionOffset(false);
    m_gl.Ortho(-fWidth / 2.0f, fWidth / 2.0f, -fHeight / 2.0f, fHeight / 2.0f, fNear, fFar);
    ApplyProjectionOrientation(fWidth, fHeight, fHeight / 2.0f, -fHeight / 2.0f, false);
    m_gl.MatrixMode(GL_MODELVIEW);
}

void CGraphics_OGL::SetOrtho2D(int32_t nWidth, int32_t nHeight, float fNear, float fFar) {
    CGraphics::SetOrtho2D(nWidth, nHeight, fNear, fFar);
    const float w = static_cast<float>(nWidth), h = static_cast<float>(nHeight);
    BeginProjection();
    ApplyProjectionOffset(false);
    // Bottom is h and top is 0, so y runs downwards and (0, 0) is the top left corner.
    m_gl.Ortho(0.0, w, h, 0.0, fNear, fFar);
    ApplyProjectionOrientation(w, h, 0.0f, h, false);
    m_gl.MatrixMode(GL_MODELVIEW);
}

// Pushes the pending state, checks the range, points OpenGL at the vertex parts in client memory,
// draws and switches the arrays off again. A draw refused by the checks still has had its state
// applied.
void CGraphics_OGL::gDrawPrimitive(CDrawPrimitive draw) {
    ApplyRenderState();
    // Vertices without a diffuse colour are drawn with this one. It is set for each draw because
    // drawing with a colour array leaves the current colour undefined.
    m_gl.Color4f(1.0f, 1.0f, 1.0f, 1.0f);

    auto* pVertices = dynamic_cast<CVertexBuffer_OGL*>(draw.m_pVertexBuffer.Get());
    if (!pVertices || draw.m_nFirst < 0 || draw.m_nCount <= 0)
        return;
    GLenum mode = GL_TRIANGLES;
    // The draw counts primitives, OpenGL counts vertices or indices: first 2 and count 5 of
    // triangles become 6 and 15, while a strip of 5 triangles needs 7 and keeps its first as it
    // is. The 64-bit type keeps the products from overflowing.
    int64_t first = draw.m_nFirst, count = draw.m_nCount;
    switch (draw.m_nType) {
    case PRIMITIVE_POINTS: mode = GL_POINTS; break;
    case PRIMITIVE_LINES: mode = GL_LINES; first *= 2; count *= 2; break;
    case PRIMITIVE_LINE_STRIP: mode = GL_LINE_STRIP; count += 1; break;
    case PRIMITIVE_TRIANGLES: mode = GL_TRIANGLES; first *= 3; count *= 3; break;
    case PRIMITIVE_TRIANGLE_STRIP: mode = GL_TRIANGLE_STRIP; count += 2; break;
    case PRIMITIVE_TRIANGLE_FAN: mode = GL_TRIANGLE_FAN; count += 2; break;
    case PRIMITIVE_QUADS: mode = GL_QUADS; first *= 4; count *= 4; break;
    default: return;
    }

    // Client arrays are read by OpenGL without bounds: a range outside either buffer draws nothing.
    const int32_t nStride = pVertices->m_nVertexSize;
    uint8_t* pBase = static_cast<uint8_t*>(pVertices->GetData());
    // Vertices are counted from GetData's pointer, which may lie inside the array: 1000 bytes with
    // the base at 200 and a stride of 24 leave 33 whole vertices.
    const uint8_t* pEnd = pVertices->GetArray() + pVertices->GetArrayBytes();
    if (!pBase || nStride <= 0 || pBase > pEnd)
        return;
    const int64_t nVerticesAvailable = (pEnd - pBase) / nStride;
    auto* pIndices = dynamic_cast<CIndexBuffer_OGL*>(draw.m_pIndexBuffer.Get());
    GLenum indexType = GL_UNSIGNED_SHORT;
    int64_t nIndexBytes = 2;
    // An index buffer of another class ends the draw; it must not fall through to drawing
    // unindexed.
    if (draw.m_pIndexBuffer) {
        if (!pIndices)
            return;
        const bool b16 = pIndices->m_nIndexSize == CIndexBuffer::kIndex16;
        indexType = b16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
        nIndexBytes = b16 ? 2 : 4;
        if ((first + count) * nIndexBytes > static_cast<int64_t>(pIndices->GetArrayBytes()))
            return;
        const uint8_t* p = pIndices->GetArray() + first * nIndexBytes;
        // The index range alone proves nothing about the vertices, so each index used is compared
        // too. The memcpy reads them whatever their alignment.
        for (int64_t i = 0; i < count; ++i) {
            uint32_t index = 0;
            if (b16) {
                uint16_t v;
                std::memcpy(&v, p + i * 2, 2);
                index = v;
            } else {
                std::memcpy(&index, p + i * 4, 4);
            }
            if (index >= nVerticesAvailable)
                return;
        }
    } else if (first + count > nVerticesAvailable) {
        return;
    }

    // The parts lie in a fixed order within a vertex, and offset has to move past each one
    // present, even if it is not used. Position, diffuse and the first texture coordinates sit at
    // 0, 12 and 16, making 24 bytes.
    const uint32_t nFormat = pVertices->m_nFormat;
    size_t offset = 0;
    if (nFormat & VERTEX_POSITION) {
        m_gl.EnableClientState(GL_VERTEX_ARRAY);
        m_gl.VertexPointer(3, GL_FLOAT, nStride, pBase + offset);
        offset += 12;
    }
    // These four bytes are stepped over and not given to OpenGL.
    if (nFormat & VERTEX_POSITION_RHW)
        offset += 4;
    if (nFormat & VERTEX_NORMAL) {
        m_gl.EnableClientState(GL_NORMAL_ARRAY);
        m_gl.NormalPointer(GL_FLOAT, nStride, pBase + offset);
        offset += 12;
    }
    if (nFormat & VERTEX_DIFFUSE) {
        m_gl.EnableClientState(GL_COLOR_ARRAY);
        m_gl.ColorPointer(4, GL_UNSIGNED_BYTE, nStride, pBase + offset);
        offset += 4;
    }
    // Without the extension the specular colour is not drawn, but its four bytes still count.
    const bool bSecondary = (nFormat & VERTEX_SPECULAR) && m_gl.SecondaryColorPointerEXT;
    if (nFormat & VERTEX_SPECULAR) {
        if (bSecondary) {
            m_gl.EnableClientState(GL_SECONDARY_COLOR_ARRAY_EXT);
            m_gl.SecondaryColorPointerEXT(4, GL_UNSIGNED_BYTE, nStride, pBase + offset);
        }
        offset += 4;
    }
    bool unitArray[4] = {false, false, false, false};
    for (int32_t nUnit = 0; nUnit < 4; ++nUnit) {
        if (!(nFormat & (VERTEX_TEX1 << nUnit)))
            continue;
        // Without multitexturing only unit 0 can be given coordinates; the other sets are skipped
        // over.
        if (nUnit > 0 && !m_gl.ClientActiveTextureARB) {
            offset += 8;
            continue;
        }
        // A unit with no texture gets no array, yet its eight bytes still move the offset.
        if (!m_unitDisabled[nUnit]) {
            if (m_gl.ClientActiveTextureARB)
                m_gl.ClientActiveTextureARB(GL_TEXTURE0 + nUnit);
            m_gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
            m_gl.TexCoordPointer(2, GL_FLOAT, nStride, pBase + offset);
            unitArray[nUnit] = true;
        }
        offset += 8;
    }

    // With indices, first is a byte offset into the index array; without them it is the number of
    // the first vertex.
    if (pIndices) {
        m_gl.DrawElements(mode, static_cast<GLsizei>(count), indexType, pIndices->GetArray() + first * nIndexBytes);
    } else {
        m_gl.DrawArrays(mode, static_cast<GLint>(first), static_cast<GLsizei>(count));
    }

    // Each array switched on above is switched off, or a later draw with another format would read
    // through an old pointer. Running downwards ends on unit 0 if that had an array.
    for (int32_t nUnit = 3; nUnit >= 0; --nUnit) {
        if (!unitArray[nUnit])
            continue;
        if (m_gl.ClientActiveTextureARB)
            m_gl.ClientActiveTextureARB(GL_TEXTURE0 + nUnit);
        m_gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    if (bSecondary)
        m_gl.DisableClientState(GL_SECONDARY_COLOR_ARRAY_EXT);
    if (nFormat & VERTEX_DIFFUSE)
        m_gl.DisableClientState(GL_COLOR_ARRAY);
    if (nFormat & VERTEX_NORMAL)
        m_gl.DisableClientState(GL_NORMAL_ARRAY);
    if (nFormat & VERTEX_POSITION)
        m_gl.DisableClientState(GL_VERTEX_ARRAY);
}

// Bit 1 clears colour, bit 2 depth and bit 4 stencil; with none of them set nothing happens.
void CGraphics_OGL::gClear(int32_t nFlags) {
    if (!(nFlags & 0x7))
        return;
    // Rounding through a byte makes the clear colour one that eight bits can hold: 0.5 becomes 128
    // / 255.
    m_gl.ClearColor(ColorByte(m_clearColor[0]) / 255.0f, ColorByte(m_clearColor[1]) / 255.0f,
                    ColorByte(m_clearColor[2]) / 255.0f, ColorByte(m_clearColor[3]) / 255.0f);
    const bool bDepth = (nFlags & 0x2) != 0;
    // Clear obeys the depth mask, so depth writing has to be on for the depth clear to take
    // effect. Any recorded value but 1 counts as off here, and the mask is closed and recorded as
    // 0 afterwards.
    const bool bForceDepthWrite = bDepth && m_nDepthWrite != 1;
    if (bForceDepthWrite)
        m_gl.DepthMask(GL_TRUE);
    GLbitfield mask = 0;
    if (nFlags & 0x1)
        mask |= GL_COLOR_BUFFER_BIT;
    if (bDepth)
        mask |= GL_DEPTH_BUFFER_BIT;
    if (nFlags & 0x4)
        mask |= GL_STENCIL_BUFFER_BIT;
    m_gl.Clear(mask);
    if (bForceDepthWrite) {
        m_gl.DepthMask(GL_FALSE);
        m_nDepthWrite = 0;
    }
}

// Remembers the active unit to spare repeated calls; -1 matches no unit and so forces the next one
// through. Without the extension there is just unit 0 and nothing to select.
void CGraphics_OGL::SelectUnit(int32_t nUnit) {
    if (!m_gl.ActiveTextureARB || nUnit == m_nActiveUnit)
        return;
    m_gl.ActiveTextureARB(GL_TEXTURE0 + nUnit);
    m_nActiveUnit = nUnit;
}

CDeviceObject* CGraphics_OGL::GetBoundTexture(int32_t nUnit) const {
    return nUnit >= 0 && nUnit < 4 ? m_boundTextures[nUnit].Get() : nullptr;
}

// Hands the filter in force back to the texture about to leave the unit, since OpenGL keeps
// filters with the texture. It has to run before the slot changes. Filters are tracked for unit 0
// alone; on other units the words become -1, for unknown.
void CGraphics_OGL::SaveUnitFilter(int32_t nUnit) {
    SFilterWords* pWords = FiltersOf(m_boundTextures[nUnit].Get());
    if (!pWords)
        return;
    for (int i = 0; i < 3; ++i)
        pWords->m_words[i] = nUnit == 0 ? m_appliedFilter[i] : -1;
}

void CGraphics_OGL::UnbindEverywhere(const CDeviceObject* pObject) {
    if (!pObject)
        return;
    // The cast picks the texture overload, as a bare nullptr would fit both. Going through
    // gSetTexture also saves the filter and disables the unit.
    for (int32_t nUnit = 0; nUnit < 4; ++nUnit)
        if (m_boundTextures[nUnit].Get() == pObject)
            gSetTexture(nUnit, static_cast<CHardwareTexture*>(nullptr));
}

void CGraphics_OGL::gSetTexture(int32_t nStage, CHardwareTexture* pTexture) {
    if (nStage < 0 || nStage > 3)
        return;
    auto* pGL = dynamic_cast<CHardwareTexture_OGL*>(pTexture);
    // Null, an object of another class and a texture without an OpenGL name all empty the unit.
    // This test precedes the one for an unchanged texture, so a bound texture that has lost its
    // name is still taken off.
    if (!pGL || pGL->GetName() == 0) {
        SelectUnit(nStage);
        SaveUnitFilter(nStage);
        if (!m_unitDisabled[nStage]) {
            m_gl.Disable(GL_TEXTURE_2D);
            m_gl.BindTexture(GL_TEXTURE_2D, 0);
        }
        m_boundTextures[nStage] = nullptr;
        m_unitDisabled[nStage] = true;
        return;
    }
    // Already bound, so neither OpenGL nor the filter words need a change.
    if (m_boundTextures[nStage].Get() == pGL)
        return;
    SelectUnit(nStage);
    SaveUnitFilter(nStage);
    if (m_unitDisabled[nStage])
        m_gl.Enable(GL_TEXTURE_2D);
    m_gl.BindTexture(GL_TEXTURE_2D, pGL->GetName());
    // m_appliedFilter describes the texture on unit 0, so it takes over the words saved when this
    // one was last unbound.
    if (nStage == 0)
        for (int i = 0; i < 3; ++i)
            m_appliedFilter[i] = pGL->m_filters.m_words[i];
    m_boundTextures[nStage] = pGL;
    m_unitDisabled[nStage] = false;
}

// Unlike the texture overload, this one binds again even if the same target is already in the
// slot.
void CGraphics_OGL::gSetTexture(int32_t nStage, CRenderTarget* pTarget) {
    if (nStage < 0 || nStage > 3)
        return;
    auto* pGL = dynamic_cast<CRenderTarget_OGL*>(pTarget);
    SelectUnit(nStage);
    SaveUnitFilter(nStage);
    if (!pGL || !pGL->HasTexture()) {
        m_gl.Disable(GL_TEXTURE_2D);
        m_boundTextures[nStage] = nullptr;
        m_unitDisabled[nStage] = true;
        return;
    }
    m_gl.Enable(GL_TEXTURE_2D);
    m_gl.BindTexture(GL_TEXTURE_2D, pGL->GetName());
    if (nStage == 0)
        for (int i = 0; i < 3; ++i)
            m_appliedFilter[i] = pGL->m_filters.m_words[i];
    m_boundTextures[nStage] = pGL;
    m_unitDisabled[nStage] = false;
}

// The address modes belong to the texture bound to the selected unit, so the texture must be bound
// first.
void CGraphics_OGL::gSetTextureAddress(int32_t nStage, int32_t nU, int32_t nV) {
    SelectUnit(nStage);
    // Mirroring has no counterpart here: it clamps.
    m_gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, nU == ADDRESS_WRAP ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    m_gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, nV == ADDRESS_WRAP ? GL_REPEAT : GL_CLAMP_TO_EDGE);
}

// OpenGL culls front or back faces, not a winding, so the winding is translated through
// m_nFrontFace: with GL_CCW as front, CULL_CCW culls the front. The translation happens at this
// call, so the front face must be set before. An unknown mode changes nothing.
void CGraphics_OGL::gSetCullMode(int32_t nMode) {
    if (nMode == CULL_NONE) {
        m_gl.Disable(GL_CULL_FACE);
        return;
    }
    if (nMode == CULL_CCW)
        m_gl.CullFace(m_nFrontFace == GL_CCW ? GL_FRONT : GL_BACK);
    else if (nMode == CULL_CW)
        m_gl.CullFace(m_nFrontFace == GL_CW ? GL_FRONT : GL_BACK);
    else
        return;
    m_gl.Enable(GL_CULL_FACE);
}

// 2 makes counterclockwise the front; any other value makes it clockwise.
void CGraphics_OGL::gSetFrontFace(int32_t nWinding) {
    m_nFrontFace = nWinding == 2 ? GL_CCW : GL_CW;
    m_gl.FrontFace(m_nFrontFace);
}

void CGraphics_OGL::gSetDepthFunc(int32_t nCompare) {
    if (const GLenum f = CompareOf(nCompare))
        m_gl.DepthFunc(f);
}

void CGraphics_OGL::gSetColorWriteMask(bool bRed, bool bGreen, bool bBlue, bool bAlpha) {
    m_gl.ColorMask(bRed, bGreen, bBlue, bAlpha);
}

void CGraphics_OGL::gSetAlphaTest(int32_t nCompare, float fReference) {
    if (const GLenum f = CompareOf(nCompare))
        m_gl.AlphaFunc(f, fReference);
}

void CGraphics_OGL::gSetStencilWriteMask(uint32_t nMask) { m_gl.StencilMask(nMask); }

void CGraphics_OGL::gSetStencilOp(int32_t nFail, int32_t nDepthFail, int32_t nPass) {
    const GLenum fail = StencilOpOf(nFail), depthFail = StencilOpOf(nDepthFail), pass = StencilOpOf(nPass);
    if (fail && depthFail && pass)
        m_gl.StencilOp(fail, depthFail, pass);
}

void CGraphics_OGL::gSetStencilFunc(int32_t nCompare, int32_t nReference, uint32_t nMask) {
    if (const GLenum f = CompareOf(nCompare))
        m_gl.StencilFunc(f, nReference, nMask);
}

// Each unit has its own texture matrix, hence the selection before the load.
void CGraphics_OGL::gSetTextureMatrix(int32_t nStage, const Geometry::CMatrix& matrix) {
    SelectUnit(nStage);
    float f[16];
    ToColumnMajor(matrix, f);
    LoadMatrix(GL_TEXTURE, f);
}

// Sets up one channel of a unit's combiner: colour for channel 1, alpha for any other. An
// operation outside 0..12 leaves the unit as it was.
void CGraphics_OGL::gSetTextureStage(int32_t nStage, int32_t nOperation, int32_t nChannel, int32_t nSource1,
                                     const float* pConstant1, int32_t nSource2, const float* pConstant2) {
    if (nOperation < 0 || nOperation > 12)
        return;
    SelectUnit(nStage);
    const bool bColor = nChannel == 1;
    m_gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);

    // Operations 0, 1 and 2 keep GL_REPLACE, which passes on the first source alone.
    GLenum function = GL_REPLACE;
    switch (nOperation) {
    case 3: case 4: case 5: function = GL_MODULATE; break;
    case 6: function = GL_ADD; break;
    case 7: function = GL_ADD_SIGNED; break;
    case 8: function = GL_SUBTRACT; break;
    case 9: case 10: case 11: function = GL_INTERPOLATE; break;
    case 12: function = GL_DOT3_RGB; break;
    default: break;
    }
    m_gl.TexEnvi(GL_TEXTURE_ENV, bColor ? GL_COMBINE_RGB : GL_COMBINE_ALPHA, function);
    if (const GLenum s = StageSourceOf(nSource1))
        m_gl.TexEnvi(GL_TEXTURE_ENV, bColor ? GL_SOURCE0_RGB : GL_SOURCE0_ALPHA, s);
    if (const GLenum s = StageSourceOf(nSource2))
        m_gl.TexEnvi(GL_TEXTURE_ENV, bColor ? GL_SOURCE1_RGB : GL_SOURCE1_ALPHA, s);
    m_gl.TexEnvi(GL_TEXTURE_ENV, bColor ? GL_SOURCE2_RGB : GL_SOURCE2_ALPHA, GL_CONSTANT);
    if (nOperation >= 9 && nOperation <= 11) {
        // The interpolation weight is the alpha of the vertex colour, the texture or the previous stage.
        const GLenum weight = nOperation == 9 ? GL_PRIMARY_COLOR : (nOperation == 10 ? GL_TEXTURE : GL_PREVIOUS);
        m_gl.TexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB, weight);
        m_gl.TexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_ALPHA, weight);
    }
    // Operations 4 and 5 are modulation with the result doubled or quadrupled: 0.5 times 0.5 under
    // operation 4 gives 0.5.
    const float scale = nOperation == 4 ? 2.0f : (nOperation == 5 ? 4.0f : 1.0f);
    m_gl.TexEnvf(GL_TEXTURE_ENV, bColor ? GL_RGB_SCALE : GL_ALPHA_SCALE, scale);
    m_gl.TexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    m_gl.TexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
    m_gl.TexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB, GL_SRC_ALPHA);
    m_gl.TexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
    m_gl.TexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
    m_gl.TexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_ALPHA, GL_SRC_ALPHA);
    auto setConstant = [&](int32_t nSource, const float* pConstant) {
        // A constant counts only if its source asks for it. The colour channel reads three floats,
        // the alpha channel just the first.
        if (nSource != SOURCE_CONSTANT || !pConstant)
            return;
        const float color[4] = {bColor ? pConstant[0] : 0.0f, bColor ? pConstant[1] : 0.0f,
                                bColor ? pConstant[2] : 0.0f, bColor ? 0.0f : pConstant[0]};
        m_gl.TexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, color);
    };
    setConstant(nSource1, pConstant1);
    setConstant(nSource2, pConstant2);
}

void CGraphics_OGL::gSetViewport(int32_t x, int32_t y, int32_t nWidth, int32_t nHeight) {
    m_gl.Viewport(x, y, nWidth, nHeight);
}

void CGraphics_OGL::gSetBlendFunc(int32_t nSource, int32_t nDest, int32_t /*nKeep*/) {
    const int64_t source = BlendFactorOf(nSource, true);
    const int64_t dest = BlendFactorOf(nDest, false);
    // A factor unknown on either side keeps the previous pair; a destination of 3, for instance,
    // changes nothing.
    if (source < 0 || dest < 0)
        return;
    m_gl.BlendFunc(static_cast<GLenum>(source), static_cast<GLenum>(dest));
}

void CGraphics_OGL::gSwitch(int32_t nSwitch, bool bOn) {
    GLenum cap = 0;
    switch (nSwitch) {
    case SWITCH_DEPTH_TEST: cap = GL_DEPTH_TEST; break;
    // Depth writing is a mask and not a capability to enable. It is recorded because gClear has to
    // know whether the mask is open.
    case SWITCH_DEPTH_WRITE:
        m_gl.DepthMask(bOn ? GL_TRUE : GL_FALSE);
        m_nDepthWrite = bOn ? 1 : 0;
        return;
    case SWITCH_BLEND: cap = GL_BLEND; break;
    case SWITCH_LIGHTING: cap = GL_LIGHTING; break;
    case SWITCH_FOG: cap = GL_FOG; break;
    case SWITCH_NORMALIZE: cap = GL_NORMALIZE; break;
    case SWITCH_STENCIL_TEST: cap = GL_STENCIL_TEST; break;
    case SWITCH_COLOR_MATERIAL: cap = GL_COLOR_MATERIAL; break;
    case SWITCH_ALPHA_TEST: cap = GL_ALPHA_TEST; break;
    case SWITCH_DITHER: cap = GL_DITHER; break;
    case SWITCH_SCISSOR_TEST: cap = GL_SCISSOR_TEST; break;
    default: return;
    }
    if (bOn)
        m_gl.Enable(cap);
    else
        m_gl.Disable(cap);
}

void CGraphics_OGL::gSetTextureFilter(int32_t nStage, int32_t nMin, int32_t nMag, int32_t nMip, int32_t /*nKeep*/) {
    SelectUnit(nStage);
    auto known = [](int32_t f) { return f >= 1 && f <= 3; };
    auto linear = [](int32_t f) { return f == 2 || f == 3; };
    GLint minification = GL_NEAREST, magnification = GL_NEAREST;
    bool bSetMagnification = true;
    // 1 means no mipmaps. Combinations that match neither branch end up with GL_NEAREST for both
    // filters.
    if (nMip == 1) {
        minification = linear(nMin) ? GL_LINEAR : GL_NEAREST;
        magnification = linear(nMag) ? GL_LINEAR : GL_NEAREST;
    } else if ((nMip == 2 || nMip == 3) && known(nMin) && known(nMag)) {
        if (nMin == 1)
            minification = nMag == 1 ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_LINEAR;
        else
            minification = nMag == 1 ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR;
        bSetMagnification = false;
    }
    m_gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minification);
    if (bSetMagnification)
        m_gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magnification);
}

// Takes y from the top. On a back buffer 600 high, y = 50 with a height of 100 becomes 600 - 50 -
// 100 = 450. While a texture is the target, y is passed on unchanged.
void CGraphics_OGL::gSetScissorRect(int32_t x, int32_t y, int32_t nWidth, int32_t nHeight) {
    if (!IsRenderingToTexture()) {
        // OpenGL counts the back buffer's rows from the bottom.
        int32_t nTargetHeight = m_videoMode.m_nScreenHeight > 0 ? m_videoMode.m_nScreenHeight : m_videoMode.m_nHeight;
        // The window's real client height, if there is one, takes precedence over the mode's.
        if (m_window.IsCreated()) {
            int w = 0, h = 0;
            m_window.GetClientSize(w, h);
            if (h > 0)
                nTargetHeight = h;
        }
        y = nTargetHeight - y - nHeight;
    }
    m_gl.Scissor(x, y, nWidth, nHeight);
}

// The slots are emptied directly, with no OpenGL calls and no filters saved, before the base class
// handles the objects.
void CGraphics_OGL::InvalidateDeviceObjects(bool bLost) {
    for (CWeakPtr<CDeviceObject>& slot : m_boundTextures)
        slot = nullptr;
    CGraphics::InvalidateDeviceObjects(bLost);
}

// Brings OpenGL and the members that mirror it to one known state. It writes the slots itself
// because gSetTexture skips the OpenGL calls for a unit already marked disabled.
void CGraphics_OGL::ResetTextureUnits() {
    m_gl.Disable(GL_BLEND);
    m_gl.Disable(GL_DEPTH_TEST);
    m_gl.Disable(GL_LIGHTING);
    m_gl.FrontFace(GL_CCW);
    m_nFrontFace = GL_CCW;
    m_nActiveUnit = -1;
    // Counts down so that unit 0 is the active one at the end.
    for (int32_t nUnit = 3; nUnit >= 0; --nUnit) {
        m_boundTextures[nUnit] = nullptr;
        m_unitDisabled[nUnit] = true;
        SelectUnit(nUnit);
        m_gl.Disable(GL_TEXTURE_2D);
        m_gl.BindTexture(GL_TEXTURE_2D, 0);
    }
    m_nActiveUnit = -1;
}

// The records of applied state and the units are reset before the resources are restored, so that
// restoring starts with nothing bound.
void CGraphics_OGL::RestoreDeviceObjects() {
    ResetAppliedRenderState();
    ResetTextureUnits();
    SetFullViewport(m_videoMode.m_nScreenWidth > 0 ? m_videoMode.m_nScreenWidth : m_videoMode.m_nWidth,
                    m_videoMode.m_nScreenHeight > 0 ? m_videoMode.m_nScreenHeight : m_videoMode.m_nHeight);
    RestoreResources();
}

}  // namespace Engine::Graphics
