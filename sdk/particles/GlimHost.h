#pragma once
// What the particle library needs from its host: a stream to read files from, a renderer, image sources for shapes
// kept outside the file, deflectors and emitter lists. The library calls nothing else of the host, except for the
// renderer operations marked as never called, which keep the renderer's operations complete.

#include <cstdint>

namespace GlimParticles {

namespace GlimGraphics {

// An image handed to the graphics for a texture; deleting it is the library's way of releasing it.
class IGlimBitmap {
public:
    virtual ~IGlimBitmap() = default;

    // Size in pixels; for an encoded image the graphics fills them in when it makes the texture.
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
};

class IGlimVertexBuffer {
public:
    // Copies count bytes to the byte offset; discard is non-zero when the copy starts the buffer afresh. Negative on
    // failure.
    virtual int32_t CopyData(const void* pData, int32_t nOffset, int32_t nCount, int32_t nDiscard) = 0;
    // Gives the buffer back to the graphics.
    virtual void Release() = 0;

protected:
    virtual ~IGlimVertexBuffer() = default;
};

class IGlimTexture {
public:
    // Makes the texture's device copy again after the device was lost.
    virtual int32_t Restore() = 0;
    // Gives the texture back to the graphics.
    virtual void Release() = 0;
    // Bytes the texture takes in system and in video memory.
    virtual void GetMemoryUsage(uint32_t& nSystem, uint32_t& nVideo) = 0;

protected:
    virtual ~IGlimTexture() = default;
};

// The host's renderer. Results are 0 or more on success and negative codes on failure.
class IGlimGraphics {
public:
    virtual ~IGlimGraphics() = default;

    // State 0 with value 1 turns blending on.
    virtual int32_t SetRenderState(int32_t nState, int32_t nValue) = 0;
    // 0 zero, 1 one, 2 source colour, 3 inverse source colour, 4 source alpha, 5 inverse source alpha,
    // 6 destination alpha, 7 inverse destination alpha, 8 destination colour.
    virtual int32_t SetBlendFactors(int32_t nSource, int32_t nDestination) = 0;
    // Never called by the library; a host answers it all the same.
    virtual int32_t Unused3() = 0;
    // A dynamic buffer of vertices of the stride and format flags (0x1 position, 0x4 w, 0x8 colour, 0x10000 u, v).
    virtual int32_t CreateVertexBuffer(IGlimVertexBuffer** ppBuffer, int32_t nVertexCount, int32_t nStride,
                                       uint32_t nFormat, int32_t nReserved = 0) = 0;
    // Never called by the library: an index buffer of nCount indices.
    virtual int32_t CreateIndexBuffer(int32_t nReserved, int32_t nFormat, int32_t nCount) = 0;
    // A texture of the bitmap; for an encoded bitmap it also fills in the bitmap's size.
    virtual int32_t CreateTexture(IGlimTexture** ppTexture, IGlimBitmap* pBitmap, int32_t nReserved = 0) = 0;
    // Wraps 32-bit pixels the library decoded; the pixels stay the library's.
    virtual int32_t CreateBitmap(IGlimBitmap** ppBitmap, void* pPixels, int32_t nWidth, int32_t nHeight,
                                 int32_t nReserved = 0) = 0;
    // Wraps an encoded image file that the graphics decodes itself.
    virtual int32_t CreateEncodedBitmap(IGlimBitmap** ppBitmap, const void* pBytes, int32_t nCount,
                                        int32_t nFlag = 1) = 0;
    // The world matrix (3 rows of 4) of a particle's mesh, then a zero matrix.
    virtual int32_t SetMeshTransform(const float* pMatrix) = 0;
    // The texture of a stage, or none.
    virtual int32_t SetTexture(int32_t nStage, IGlimTexture* pTexture) = 0;
    // Never called by the library.
    virtual int32_t Unused11() = 0;
    // Draws quads of 4 consecutive vertices each.
    virtual int32_t DrawQuads(IGlimVertexBuffer* pBuffer, int32_t nFirstQuad, int32_t nQuadCount,
                              int32_t nReserved = 0) = 0;
    // Non-zero when packed colours hold alpha, blue, green, red from the high byte down; zero for alpha, red, green,
    // blue.
    virtual int32_t IsColorABGR() = 0;
};

}  // namespace GlimGraphics

// A stream the host reads a file from.
class IGlimStream {
public:
    virtual ~IGlimStream() = default;

    // Copies up to count bytes; the number copied.
    virtual int32_t Read(void* pBuffer, int32_t nCount) = 0;
    // Origins 0 (from the start), 1 (from the position) and 2 (from the end); the new position.
    virtual int32_t Seek(int32_t nOffset, int32_t nOrigin) = 0;
    // The position.
    virtual int32_t Tell() = 0;
};

// The images of an external shape.
class IGlimShapeSource {
public:
    virtual ~IGlimShapeSource() = default;

    // Frames of the named image (none for the source's own).
    virtual int32_t GetFrameCount(const char* pName) = 0;
    // A frame's texture with its size in pixels and the texture coordinates that hold it.
    virtual GlimGraphics::IGlimTexture* GetFrame(const char* pName, int32_t nIndex, int32_t& nWidth, int32_t& nHeight,
                                                 float& fLeft, float& fTop, float& fRight, float& fBottom) = 0;
};

// Finds the images of shapes whose files keep only their names.
class IGlimShapeProvider {
public:
    virtual ~IGlimShapeProvider() = default;

    // The source of a shape; names may be none. Null when there is none.
    virtual IGlimShapeSource* OpenShape(const char* pSourceName, const char* pName) = 0;
    // Gives back a source OpenShape returned.
    virtual void CloseShape(IGlimShapeSource* pSource) = 0;
};

// Where a deflector sends a particle that hits it.
struct SGlimImpact {
    // Step time spent before the hit.
    float m_fTime = 0.0f;
    float m_aPosition[3] = {};
    float m_aVelocity[3] = {};
    float m_aDirection[3] = {};
};

// Something particles bounce off.
class IGlimDeflector {
public:
    virtual ~IGlimDeflector() = default;

    // Non-zero on a hit within the remaining step time, with the impact filled in. nReserved is the particle's
    // reserved word, nIndex its place in the pass (0 = newest).
    virtual int32_t Collide(float fRemaining, const float* pPosition, const float* pVelocity, const float* pDirection,
                            float fTime, float fWidth, int32_t nReserved, int32_t nIndex, SGlimImpact& impact) = 0;
};

class IGlimEmitter;

// Live emitters of one template that the host draws together.
class IGlimEmitterList {
public:
    virtual ~IGlimEmitterList() = default;

    virtual int32_t GetCount() = 0;
    virtual IGlimEmitter* GetAt(int32_t nIndex) = 0;
};

}  // namespace GlimParticles
