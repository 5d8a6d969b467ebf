/*
 * Fakes that take the place of the particle library's graphics, deflector, shape sources and
 * stream, so that a test can script their answers and read back what was asked. The graphics calls
 * append a line of text to one shared list, which keeps their order across the device and its
 * vertex buffers, and many then look up their result by method name. Buffers, textures and shape
 * sources stay owned by the fake that made them while the library gets plain pointers, so the fake
 * must outlive their use.
 */
#include "tests/support/GlimFakes.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace TestSupport {

namespace {

// The attribute lets the compiler check the arguments against the format: parameter 1 is the
// format, the variable ones begin at 2.
std::string Text(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Text(const char* format, ...)
{
    // vsnprintf cuts longer text at 255 characters; the formats used here hold at most three
    // numbers and stay far below that.
    char buffer[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return buffer;
}

// Keeps a null name apart from an empty one; building a std::string from null would be undefined.
std::optional<std::string> NameOrNone(const char* pName)
{
    return pName ? std::optional<std::string>(pName) : std::nullopt;
}

}  // namespace

// Negative sizes are raised to 0 before the cast, since -1 as size_t would ask for a huge block. 4
// vertices of stride 24 give 96 bytes.
CRecordingGlimVertexBuffer::CRecordingGlimVertexBuffer(CRecordingGlimGraphics* pGraphics, int32_t nVertexCount,
                                                       int32_t nStride, uint32_t nFormat)
    : vertexCount(nVertexCount),
      stride(nStride),
      format(nFormat),
      bytes(static_cast<size_t>(std::max(nVertexCount, 0)) * static_cast<size_t>(std::max(nStride, 0))),
      m_pGraphics(pGraphics)
{
}

int32_t CRecordingGlimVertexBuffer::CopyData(const void* pData, int32_t nOffset, int32_t nCount, int32_t nDiscard)
{
    // Recorded before the result is looked up, so a copy that the test makes fail still shows in
    // both lists.
    m_pGraphics->calls.push_back(Text("CopyData(%d, %d, %d)", nOffset, nCount, nDiscard));
    copies.push_back({nOffset, nCount, nDiscard});
    const int32_t nResult = m_pGraphics->ResultOf("CopyData");
    if (nResult < 0)
        return nResult;
    // A copy outside the buffer is the library's fault; the recorder keeps what fits and the test sees the offsets.
    if (nOffset >= 0 && nCount > 0 && static_cast<size_t>(nOffset) + static_cast<size_t>(nCount) <= bytes.size())
        std::memcpy(bytes.data() + nOffset, pData, static_cast<size_t>(nCount));
    // The result is the same whether the bytes were stored or left out. In a 96-byte buffer, 24
    // bytes at offset 72 are stored, while at offset 73 the whole copy is skipped.
    return nResult;
}

int32_t CRecordingGlimTexture::Restore()
{
    ++restored;
    return 0;
}

void CRecordingGlimTexture::GetMemoryUsage(uint32_t& nSystem, uint32_t& nVideo)
{
    nSystem = systemMemory;
    nVideo = videoMemory;
}

// The key is the bare method name, without arguments. A name the test did not set gives 0, and a
// set result holds for each later call until the test changes it. The creating methods that ask
// here take a negative value as failure.
int32_t CRecordingGlimGraphics::ResultOf(const std::string& name) const
{
    const auto it = results.find(name);
    return it == results.end() ? 0 : it->second;
}

// Matches the start of the recorded text, so "Create" finds textures and bitmaps alike,
// "SetTexture(0," just stage 0, and an empty prefix the whole list, in call order.
std::vector<std::string> CRecordingGlimGraphics::CallsNamed(const std::string& prefix) const
{
    std::vector<std::string> found;
    for (const std::string& call : calls)
        if (call.compare(0, prefix.size(), prefix) == 0)
            found.push_back(call);
    return found;
}

int32_t CRecordingGlimGraphics::SetRenderState(int32_t nState, int32_t nValue)
{
    calls.push_back(Text("SetRenderState(%d, %d)", nState, nValue));
    return ResultOf("SetRenderState");
}

int32_t CRecordingGlimGraphics::SetBlendFactors(int32_t nSource, int32_t nDestination)
{
    calls.push_back(Text("SetBlendFactors(%d, %d)", nSource, nDestination));
    return ResultOf("SetBlendFactors");
}

int32_t CRecordingGlimGraphics::Unused3()
{
    calls.push_back("Unused3");
    return -1;
}

// Fails with -1 whatever the test put in results, as Unused3 and Unused11 do.
int32_t CRecordingGlimGraphics::CreateIndexBuffer(int32_t /*nReserved*/, int32_t /*nFormat*/, int32_t nCount)
{
    calls.push_back(Text("CreateIndexBuffer(%d)", nCount));
    return -1;
}

int32_t CRecordingGlimGraphics::Unused11()
{
    calls.push_back("Unused11");
    return -1;
}

int32_t CRecordingGlimGraphics::CreateVertexBuffer(GlimParticles::GlimGraphics::IGlimVertexBuffer** ppBuffer,
                                                   int32_t nVertexCount, int32_t nStride, uint32_t nFormat,
                                                   int32_t /*nReserved*/)
{
    calls.push_back(Text("CreateVertexBuffer(%d, %d, 0x%X)", nVertexCount, nStride, nFormat));
    const int32_t nResult = ResultOf("CreateVertexBuffer");
    // On a refusal the caller's pointer is left as it was and no buffer is added.
    if (nResult < 0)
        return nResult;
    // The vector holds owning pointers, so its growth moves those and not the buffers; the address
    // handed out stays valid.
    buffers.push_back(std::make_unique<CRecordingGlimVertexBuffer>(this, nVertexCount, nStride, nFormat));
    *ppBuffer = buffers.back().get();
    return nResult;
}

int32_t CRecordingGlimGraphics::CreateTexture(GlimParticles::GlimGraphics::IGlimTexture** ppTexture,
                                              GlimParticles::GlimGraphics::IGlimBitmap* pBitmap, int32_t /*nReserved*/)
{
    calls.push_back("CreateTexture");
    const int32_t nResult = ResultOf("CreateTexture");
    if (nResult < 0)
        return nResult;
    // An encoded bitmap has no size from its creation; it gets the test's encodedWidth and
    // encodedHeight here, as if decoded now. Another kind of bitmap, or null, fails the cast or
    // the flag and is left alone.
    auto* pRecorded = dynamic_cast<CRecordingGlimBitmap*>(pBitmap);
    if (pRecorded && pRecorded->encoded) {
        pBitmap->m_nWidth = encodedWidth;
        pBitmap->m_nHeight = encodedHeight;
    }
    textures.push_back(std::make_unique<CRecordingGlimTexture>());
    *ppTexture = textures.back().get();
    return nResult;
}

int32_t CRecordingGlimGraphics::CreateBitmap(GlimParticles::GlimGraphics::IGlimBitmap** ppBitmap, void* /*pPixels*/,
                                             int32_t nWidth, int32_t nHeight, int32_t /*nReserved*/)
{
    calls.push_back(Text("CreateBitmap(%d, %d)", nWidth, nHeight));
    const int32_t nResult = ResultOf("CreateBitmap");
    if (nResult < 0)
        return nResult;
    // Unlike buffers and textures, the bitmap is not kept in a list here: the caller receives the
    // one pointer to it.
    auto* pBitmap = new CRecordingGlimBitmap(&liveBitmaps);
    pBitmap->m_nWidth = nWidth;
    pBitmap->m_nHeight = nHeight;
    *ppBitmap = pBitmap;
    return nResult;
}

int32_t CRecordingGlimGraphics::CreateEncodedBitmap(GlimParticles::GlimGraphics::IGlimBitmap** ppBitmap,
                                                    const void* pBytes, int32_t nCount, int32_t nFlag)
{
    calls.push_back(Text("CreateEncodedBitmap(%d, %d)", nCount, nFlag));
    const int32_t nResult = ResultOf("CreateEncodedBitmap");
    if (nResult < 0)
        return nResult;
    auto* pBitmap = new CRecordingGlimBitmap(&liveBitmaps);
    pBitmap->encoded = true;
    const auto* pFirst = static_cast<const uint8_t*>(pBytes);
    // The bytes are copied, so the caller may free its block after the call. A negative count
    // gives an empty copy.
    pBitmap->bytes.assign(pFirst, pFirst + std::max(nCount, 0));
    *ppBitmap = pBitmap;
    return nResult;
}

int32_t CRecordingGlimGraphics::SetMeshTransform(const float* pMatrix)
{
    calls.push_back("SetMeshTransform");
    // The text in calls carries no numbers; the twelve floats go to meshTransforms, where the n-th
    // entry belongs to the n-th SetMeshTransform call. They are copied, so the caller may reuse
    // its array.
    std::array<float, 12> matrix;
    std::copy(pMatrix, pMatrix + 12, matrix.begin());
    meshTransforms.push_back(matrix);
    return ResultOf("SetMeshTransform");
}

int32_t CRecordingGlimGraphics::SetTexture(int32_t nStage, GlimParticles::GlimGraphics::IGlimTexture* pTexture)
{
    // Textures are recorded by their order of creation, not by address, so the text is the same in
    // every run: the second one on stage 0 reads "SetTexture(0, #1)". A texture this device did
    // not make reads #-1.
    int32_t nIndex = -1;
    for (size_t i = 0; i < textures.size(); ++i)
        if (textures[i].get() == pTexture)
            nIndex = static_cast<int32_t>(i);
    calls.push_back(pTexture ? Text("SetTexture(%d, #%d)", nStage, nIndex) : Text("SetTexture(%d, none)", nStage));
    return ResultOf("SetTexture");
}

int32_t CRecordingGlimGraphics::DrawQuads(GlimParticles::GlimGraphics::IGlimVertexBuffer* /*pBuffer*/,
                                          int32_t nFirstQuad, int32_t nQuadCount, int32_t nReserved)
{
    calls.push_back(Text("DrawQuads(%d, %d, %d)", nFirstQuad, nQuadCount, nReserved));
    return ResultOf("DrawQuads");
}

int32_t CScriptedGlimDeflector::Collide(float /*fRemaining*/, const float* /*pPosition*/, const float* /*pVelocity*/,
                                        const float* pDirection, float /*fTime*/, float /*fWidth*/,
                                        int32_t /*nReserved*/, int32_t nIndex, GlimParticles::SGlimImpact& impact)
{
    ++calls;
    indices.push_back(nIndex);
    // Calls are counted and their index noted even when nothing is hit. With hitsLeft at 2, the
    // first two calls return 1 and the third returns 0 with the impact untouched.
    if (hitsLeft <= 0)
        return 0;
    --hitsLeft;
    impact.m_fTime = impactTime;
    for (int axis = 0; axis < 3; ++axis) {
        impact.m_aPosition[axis] = newPosition[static_cast<size_t>(axis)];
        // A scripted hit stops the particle and passes its direction back unchanged.
        impact.m_aVelocity[axis] = 0.0f;
        impact.m_aDirection[axis] = pDirection[axis];
    }
    return 1;
}

int32_t CFakeGlimShapeSource::GetFrameCount(const char* pName)
{
    frameCountNames.push_back(pName ? pName : "<none>");
    return frameCount;
}

GlimParticles::GlimGraphics::IGlimTexture* CFakeGlimShapeSource::GetFrame(const char* /*pName*/, int32_t nIndex,
                                                                         int32_t& nWidth, int32_t& nHeight,
                                                                         float& fLeft, float& fTop, float& fRight,
                                                                         float& fBottom)
{
    framesGiven.push_back(nIndex);
    nWidth = frameWidth;
    nHeight = frameHeight;
    fLeft = rectangle[0];
    fTop = rectangle[1];
    fRight = rectangle[2];
    fBottom = rectangle[3];
    // A new texture is made on each call, even for an index given before, so two requests never
    // share a pointer.
    textures.push_back(std::make_unique<CRecordingGlimTexture>());
    return textures.back().get();
}

GlimParticles::IGlimShapeSource* CFakeGlimShapeProvider::OpenShape(const char* pSourceName, const char* pName)
{
    // Noted before the refusal below, so a test that gives no sources still sees which names were
    // asked for.
    opened.push_back({NameOrNone(pSourceName), NameOrNone(pName)});
    if (!giveSources)
        return nullptr;
    sources.push_back(std::make_unique<CFakeGlimShapeSource>());
    // The count is copied at opening; changing the provider's frameCount later leaves sources
    // already open as they are.
    sources.back()->frameCount = frameCount;
    return sources.back().get();
}

void CFakeGlimShapeProvider::CloseShape(GlimParticles::IGlimShapeSource* pSource)
{
    // Closing just notes the pointer. The source stays in sources, so a test can still inspect it,
    // and a second close shows as a second entry.
    closed.push_back(pSource);
}

int32_t CMemoryGlimStream::Read(void* pBuffer, int32_t nCount)
{
    const int32_t nSize = static_cast<int32_t>(m_bytes.size());
    // Gives what is left, up to the count: with 10 bytes at position 8, a read of 5 returns 2 and
    // the next returns 0. The inner max keeps the upper bound from falling below 0, which
    // std::clamp requires.
    const int32_t nCopied = std::clamp(nSize - m_position, 0, std::max(nCount, 0));
    if (nCopied > 0)
        std::memcpy(pBuffer, m_bytes.data() + m_position, static_cast<size_t>(nCopied));
    m_position += nCopied;
    return nCopied;
}

int32_t CMemoryGlimStream::Seek(int32_t nOffset, int32_t nOrigin)
{
    // Origin 2 counts from the end, 1 from the current position, anything else from the start. The
    // sum is made in 64 bits so it cannot overflow before the clamp: in 10 bytes, -4 from the end
    // gives 6, and 5 more from there gives 10, not 11.
    const int64_t nBase = nOrigin == 2 ? static_cast<int64_t>(m_bytes.size()) : nOrigin == 1 ? m_position : 0;
    m_position = static_cast<int32_t>(std::clamp<int64_t>(nBase + nOffset, 0, static_cast<int64_t>(m_bytes.size())));
    return m_position;
}

std::unique_ptr<GlimParticles::IGlimFile> LoadGlimFromMemory(GlimParticles::IGlimParticleLibrary& library,
                                                             std::vector<uint8_t> bytes)
{
    // The stream lives just for this call, so the library must have read what it needs by the time
    // it returns. The caller owns the resulting file.
    CMemoryGlimStream stream(std::move(bytes));
    return std::unique_ptr<GlimParticles::IGlimFile>(library.LoadFileFromMemory(&stream));
}

}  // namespace TestSupport
