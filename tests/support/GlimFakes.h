#pragma once
// Stand-ins for what the particle library needs from its host: a graphics that records every call (with the bytes
// copied into its vertex buffers) and answers with scripted result codes, a shape provider with its sources, and a
// stream over bytes in memory.

#include "sdk/particles/GlimHost.h"
#include "sdk/particles/GlimParticles.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace TestSupport {

class CRecordingGlimGraphics;

class CRecordingGlimVertexBuffer : public GlimParticles::GlimGraphics::IGlimVertexBuffer {
public:
    struct SCopy {
        int32_t offset;
        int32_t count;
        int32_t discard;
    };

    CRecordingGlimVertexBuffer(CRecordingGlimGraphics* pGraphics, int32_t nVertexCount, int32_t nStride,
                               uint32_t nFormat);
    ~CRecordingGlimVertexBuffer() override = default;

    int32_t CopyData(const void* pData, int32_t nOffset, int32_t nCount, int32_t nDiscard) override;
    void Release() override { ++released; }

    int32_t vertexCount;
    int32_t stride;
    uint32_t format;
    // What the copies left in the buffer, vertexCount × stride bytes.
    std::vector<uint8_t> bytes;
    std::vector<SCopy> copies;
    int32_t released = 0;

private:
    CRecordingGlimGraphics* m_pGraphics;
};

class CRecordingGlimTexture : public GlimParticles::GlimGraphics::IGlimTexture {
public:
    int32_t Restore() override;
    void Release() override { ++released; }
    void GetMemoryUsage(uint32_t& nSystem, uint32_t& nVideo) override;

    int32_t restored = 0;
    int32_t released = 0;
    uint32_t systemMemory = 0;
    uint32_t videoMemory = 0;
};

class CRecordingGlimBitmap : public GlimParticles::GlimGraphics::IGlimBitmap {
public:
    explicit CRecordingGlimBitmap(int32_t* pLiveCount) : m_pLiveCount(pLiveCount) { ++*m_pLiveCount; }
    ~CRecordingGlimBitmap() override { --*m_pLiveCount; }

    bool encoded = false;
    std::vector<uint8_t> bytes;

private:
    int32_t* m_pLiveCount;
};

class CRecordingGlimGraphics : public GlimParticles::GlimGraphics::IGlimGraphics {
public:
    // Every call in order, e.g. "CreateVertexBuffer(2048, 24, 0x10009)" or "CopyData(0, 144, 1)".
    std::vector<std::string> calls;
    // The result of every call of a name ("CreateVertexBuffer", "CopyData", ...); 0 when not set. A failing
    // creation hands out nothing.
    std::map<std::string, int32_t> results;
    // What IsColorABGR answers.
    int32_t colorABGR = 1;
    // The size an encoded bitmap reports once its texture is made.
    int32_t encodedWidth = 64;
    int32_t encodedHeight = 64;

    std::vector<std::unique_ptr<CRecordingGlimVertexBuffer>> buffers;
    std::vector<std::unique_ptr<CRecordingGlimTexture>> textures;
    // Bitmaps handed out and not yet deleted by the library.
    int32_t liveBitmaps = 0;
    std::vector<std::array<float, 12>> meshTransforms;

    int32_t SetRenderState(int32_t nState, int32_t nValue) override;
    int32_t SetBlendFactors(int32_t nSource, int32_t nDestination) override;
    int32_t CreateVertexBuffer(GlimParticles::GlimGraphics::IGlimVertexBuffer** ppBuffer, int32_t nVertexCount,
                               int32_t nStride, uint32_t nFormat, int32_t nReserved = 0) override;
    int32_t CreateTexture(GlimParticles::GlimGraphics::IGlimTexture** ppTexture,
                          GlimParticles::GlimGraphics::IGlimBitmap* pBitmap, int32_t nReserved = 0) override;
    int32_t CreateBitmap(GlimParticles::GlimGraphics::IGlimBitmap** ppBitmap, void* pPixels, int32_t nWidth,
                         int32_t nHeight, int32_t nReserved = 0) override;
    int32_t CreateEncodedBitmap(GlimParticles::GlimGraphics::IGlimBitmap** ppBitmap, const void* pBytes,
                                int32_t nCount, int32_t nFlag = 1) override;
    int32_t SetMeshTransform(const float* pMatrix) override;
    int32_t SetTexture(int32_t nStage, GlimParticles::GlimGraphics::IGlimTexture* pTexture) override;
    int32_t DrawQuads(GlimParticles::GlimGraphics::IGlimVertexBuffer* pBuffer, int32_t nFirstQuad, int32_t nQuadCount,
                      int32_t nReserved = 0) override;
    int32_t IsColorABGR() override { return colorABGR; }
    // Never called by the library: each records its call and answers -1.
    int32_t Unused3() override;
    int32_t CreateIndexBuffer(int32_t nReserved, int32_t nFormat, int32_t nCount) override;
    int32_t Unused11() override;

    // The scripted result of a call.
    int32_t ResultOf(const std::string& name) const;
    // Calls whose text starts with the prefix.
    std::vector<std::string> CallsNamed(const std::string& prefix) const;
};

class CFakeGlimShapeSource : public GlimParticles::IGlimShapeSource {
public:
    int32_t GetFrameCount(const char* pName) override;
    GlimParticles::GlimGraphics::IGlimTexture* GetFrame(const char* pName, int32_t nIndex, int32_t& nWidth,
                                                        int32_t& nHeight, float& fLeft, float& fTop, float& fRight,
                                                        float& fBottom) override;

    int32_t frameCount = 3;
    int32_t frameWidth = 32;
    int32_t frameHeight = 16;
    std::array<float, 4> rectangle{0.0f, 0.0f, 0.5f, 0.25f};
    // Names asked for, "<none>" for none.
    std::vector<std::string> frameCountNames;
    std::vector<int32_t> framesGiven;
    std::vector<std::unique_ptr<CRecordingGlimTexture>> textures;
};

class CFakeGlimShapeProvider : public GlimParticles::IGlimShapeProvider {
public:
    struct SOpen {
        // Empty when the library passed none.
        std::optional<std::string> sourceName;
        std::optional<std::string> name;
    };

    GlimParticles::IGlimShapeSource* OpenShape(const char* pSourceName, const char* pName) override;
    void CloseShape(GlimParticles::IGlimShapeSource* pSource) override;

    // Frames of the sources it opens; no source at all when false.
    int32_t frameCount = 3;
    bool giveSources = true;
    std::vector<SOpen> opened;
    std::vector<std::unique_ptr<CFakeGlimShapeSource>> sources;
    std::vector<GlimParticles::IGlimShapeSource*> closed;
};

// A deflector that reports scripted hits: each hit spends impactTime of the step and puts the particle at
// newPosition with no velocity, keeping its direction.
class CScriptedGlimDeflector : public GlimParticles::IGlimDeflector {
public:
    int32_t Collide(float fRemaining, const float* pPosition, const float* pVelocity, const float* pDirection,
                    float fTime, float fWidth, int32_t nReserved, int32_t nIndex,
                    GlimParticles::SGlimImpact& impact) override;

    // Hits still to report; every call reports one while some are left.
    int32_t hitsLeft = 1000000;
    float impactTime = 0.0f;
    std::array<float, 3> newPosition{};
    int32_t calls = 0;
    // The particle index of every call.
    std::vector<int32_t> indices;
};

// A readable stream over bytes in memory.
class CMemoryGlimStream : public GlimParticles::IGlimStream {
public:
    explicit CMemoryGlimStream(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}

    int32_t Read(void* pBuffer, int32_t nCount) override;
    int32_t Seek(int32_t nOffset, int32_t nOrigin) override;
    int32_t Tell() override { return m_position; }

private:
    std::vector<uint8_t> m_bytes;
    int32_t m_position = 0;
};

// Loads a file image through the library's memory loader; the caller owns the file.
std::unique_ptr<GlimParticles::IGlimFile> LoadGlimFromMemory(GlimParticles::IGlimParticleLibrary& library,
                                                             std::vector<uint8_t> bytes);

}  // namespace TestSupport
