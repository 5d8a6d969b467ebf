#pragma once
// The particle library object: the host's graphics and shape provider, the particle vertex buffer every emitter
// draws through, and the file loaders.

#include "sdk/particles/GlimParticles.h"

#include <cstdint>
#include <vector>

class CStream;

namespace GlimParticles {

class CGlimFile;

class CGlimLibrary : public IGlimParticleLibrary {
public:
    // Hand encoded images to the graphics to decode.
    static constexpr uint32_t kFlagEncodedBitmaps = 0x1;
    // 24-byte 3D vertices instead of 28-byte pre-transformed ones.
    static constexpr uint32_t kFlag3D = 0x2;
    // Keep the images of shapes no layer uses.
    static constexpr uint32_t kFlagKeepUnusedShapes = 0x4;
    static constexpr int32_t kBatchQuads = 512;
    static constexpr int32_t kBatchVertices = kBatchQuads * 4;

    explicit CGlimLibrary(uint32_t nFlags);
    CGlimLibrary(const CGlimLibrary&) = delete;
    CGlimLibrary& operator=(const CGlimLibrary&) = delete;
    // Releases the graphics objects; the last library frees the particle pool.
    ~CGlimLibrary() override;

    // IGlimParticleLibrary
    IGlimFile* LoadFileFromMemory(IGlimStream* pStream) override;
    IGlimFile* LoadFile(const char* pPath) override;
    void InitGraphics(GlimGraphics::IGlimGraphics* pGraphics, IGlimShapeProvider* pProvider) override;
    void ReleaseGraphics() override;
    int32_t GetBatchSize() override { return kBatchQuads; }

    uint32_t GetFlags() const { return m_nFlags; }
    GlimGraphics::IGlimGraphics* GetGraphics() const { return m_pGraphics; }
    IGlimShapeProvider* GetShapeProvider() const { return m_pProvider; }
    GlimGraphics::IGlimVertexBuffer* GetVertexBuffer() const { return m_pVertexBuffer; }
    // The CPU copy of the particle vertex buffer; empty without graphics.
    std::vector<uint8_t>& GetVertexArray() { return m_vertices; }
    int32_t GetVertexStride() const;
    // The vertex at which the next quads go into the vertex buffer.
    int32_t m_nWritePosition = 0;

    // Libraries alive in the program.
    static int32_t GetLibraryCount();

private:
    // Reads a file from the stream's position into a new file object.
    CGlimFile* Read(CStream& stream);

    uint32_t m_nFlags;
    GlimGraphics::IGlimGraphics* m_pGraphics = nullptr;
    IGlimShapeProvider* m_pProvider = nullptr;
    GlimGraphics::IGlimVertexBuffer* m_pVertexBuffer = nullptr;
    std::vector<uint8_t> m_vertices;
};

}  // namespace GlimParticles
