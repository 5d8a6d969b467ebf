/*
 * Makes and destroys the particle library, loads particle files for the host and owns the vertex
 * buffer that emitters draw through. Both loaders go through Read and then demand that the stream
 * is used up, so a file with bytes left over is refused. InitGraphics has to succeed before there
 * is a vertex buffer, and ReleaseGraphics gives that buffer and its CPU copy back. A count of
 * living libraries decides when the shared particle pool is freed.
 */
#include "sdk/particles/GlimLibrary.h"

#include "engine/core/Archive.h"
#include "engine/core/OpenFileUtf8.h"
#include "engine/core/StdioFileStream.h"
#include "sdk/particles/GlimFile.h"
#include "sdk/particles/GlimParticle.h"
#include "sdk/particles/GlimVertex.h"

#include <memory>

namespace GlimParticles {

namespace {

int32_t s_nLibraryCount = 0;

// The host's stream as an engine stream, for the archive reader. Files are only read.
class CGlimLibraryStreamAdapter : public CStream {
public:
    explicit CGlimLibraryStreamAdapter(IGlimStream* pStream) : m_pStream(pStream) {}

    int Read(void* buffer, int count) override { return m_pStream->Read(buffer, count); }
    int Write(const void* /*buffer*/, int /*count*/) override { return 0; }
    int Seek(int offset, int origin) override { return m_pStream->Seek(offset, origin); }
    int Tell() override { return m_pStream->Tell(); }

private:
    IGlimStream* m_pStream;
};

// Takes one byte of a packed version: 0x010203 gives 1 at shift 16, 2 at shift 8 and 3 at shift 0.
int VersionPart(uint32_t nVersion, int nShift)
{
    return static_cast<int>((nVersion >> nShift) & 0xFF);
}

bool IsAtEnd(CStream& stream)
{
    return stream.Tell() == stream.GetSize();
}

}  // namespace

CGlimLibrary::CGlimLibrary(uint32_t nFlags) : m_nFlags(nFlags)
{
    ++s_nLibraryCount;
}

CGlimLibrary::~CGlimLibrary()
{
    ReleaseGraphics();
    // The pool is shared between libraries, so it may go only with the last one.
    if (--s_nLibraryCount == 0)
        GlimParticlePool::ReleaseAll();
}

int32_t CGlimLibrary::GetLibraryCount()
{
    return s_nLibraryCount;
}

int32_t CGlimLibrary::GetVertexStride() const
{
    return (m_nFlags & kFlag3D) ? sizeof(SGlimVertex3D) : sizeof(SGlimVertexTransformed);
}

CGlimFile* CGlimLibrary::Read(CStream& stream)
{
    // Held by the unique_ptr until reading succeeds, so an exception from the archive frees the
    // half-read file. After release the caller owns it.
    auto pFile = std::make_unique<CGlimFile>(this);
    CArchive archive(&stream, false);
    pFile->Read(archive);
    return pFile.release();
}

IGlimFile* CGlimLibrary::LoadFileFromMemory(IGlimStream* pStream)
{
    CGlimLibraryStreamAdapter stream(pStream);
    std::unique_ptr<CGlimFile> pFile;
    try {
        pFile.reset(Read(stream));
    } catch (const CGlimException&) {
        throw;
    } catch (const Engine::CException& e) {
        // Rewrapped so that the host gets the library's own exception type. The message is passed
        // as an argument, so a percent sign in it is not taken for a format.
        throw CGlimException("%s", e.GetMessage().CStr());
    }
    if (!IsAtEnd(stream))
        throw CGlimException("Invalid or corrupted .glim file ");
    return pFile.release();
}

IGlimFile* CGlimLibrary::LoadFile(const char* pPath)
{
    FILE* pHandle = Engine::OpenFileUtf8(pPath, "rb");
    if (!pHandle)
        throw CGlimException("Unable to open .glim file '%s'", pPath);
    CStdioFileStream stream(pHandle, true);
    std::unique_ptr<CGlimFile> pFile(Read(stream));
    if (!IsAtEnd(stream))
        throw CGlimException("Invalid or corrupted .glim file '%s'", pPath);
    return pFile.release();
}

void CGlimLibrary::InitGraphics(GlimGraphics::IGlimGraphics* pGraphics, IGlimShapeProvider* pProvider)
{
    // Gives back the buffer of an earlier call before its pointer is replaced.
    ReleaseGraphics();
    m_pGraphics = pGraphics;
    m_pProvider = pProvider;
    if (!pGraphics)
        throw GlimGraphics::CGlimGraphicsException(-1, "Can't particles vertex buffer");
    const bool b3D = (m_nFlags & kFlag3D) != 0;
    GlimGraphics::IGlimVertexBuffer* pBuffer = nullptr;
    const int32_t nResult = pGraphics->CreateVertexBuffer(&pBuffer, kBatchVertices, GetVertexStride(),
                                                          b3D ? kGlimVertexFormat3D : kGlimVertexFormatTransformed);
    if (nResult < 0)
        throw GlimGraphics::CGlimGraphicsException(nResult, "Can't particles vertex buffer");
    m_pVertexBuffer = pBuffer;
    // Same size as the device buffer: 2048 vertices take 49152 bytes at stride 24 and 57344 at
    // stride 28.
    m_vertices.assign(static_cast<size_t>(kBatchVertices) * GetVertexStride(), 0);
}

void CGlimLibrary::ReleaseGraphics()
{
    // Clearing alone would keep the capacity, so the memory is asked back as well.
    m_vertices.clear();
    m_vertices.shrink_to_fit();
    if (m_pVertexBuffer) {
        m_pVertexBuffer->Release();
        m_pVertexBuffer = nullptr;
    }
}

IGlimParticleLibrary* CreateParticleLibrary(uint32_t nSdkVersion, uint32_t nFlags)
{
    // The whole number must match; a newer or older SDK is refused alike.
    if (nSdkVersion != kGlimSdkVersion)
        throw CGlimException("Incompatible Glim.dll and SDK version (DLL = %d.%d.%d, SDK = %d.%d.%d)",
                             VersionPart(kGlimSdkVersion, 16), VersionPart(kGlimSdkVersion, 8),
                             VersionPart(kGlimSdkVersion, 0), VersionPart(nSdkVersion, 16), VersionPart(nSdkVersion, 8),
                             VersionPart(nSdkVersion, 0));
    return new CGlimLibrary(nFlags);
}

void DestroyParticleLibrary(IGlimParticleLibrary* pLibrary)
{
    delete pLibrary;
}

}  // namespace GlimParticles
