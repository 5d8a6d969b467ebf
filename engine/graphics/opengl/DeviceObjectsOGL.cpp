/*
 * Implements the OpenGL driver's device objects and the driver methods that create and select
 * them. Vertex and index buffers are plain system memory, while textures and render targets own GL
 * names that can be dropped and rebuilt. For both, Invalidate gives up the name and Restore makes
 * a new one, from the source bitmap for a texture and from pixels kept by SaveImage for a target;
 * a nonzero m_nName means there is nothing to restore. SetRenderTarget switches targets through
 * framebuffer objects or, where these are absent, by drawing in a corner of the back buffer and
 * copying the result into the texture.
 */
#include "engine/graphics/opengl/DeviceObjectsOGL.h"

#include "engine/core/Exception.h"
#include "engine/core/Logger.h"
#include "engine/graphics/PixelConverter.h"
#include "engine/graphics/PixelMemory.h"

#include <cstring>
#include <memory>

namespace Engine::Graphics {

// Vertex and index buffers.

CVertexBuffer_OGL::CVertexBuffer_OGL(CGraphics_OGL* pOwner, int32_t nVertices, int32_t nVertexSize, uint32_t nFormat,
                                     bool bDynamic)
    : CVertexBuffer(pOwner, &pOwner->GetDeviceObjectManager(), nVertices, nVertexSize, nFormat, bDynamic) {
    // Negative values must be caught before the casts to size_t, which would turn them into
    // enormous sizes. Zero is allowed and gives an empty buffer.
    if (nVertices < 0 || nVertexSize < 0)
        throw CException("CVertexBuffer_OGL::Create(%d, %d) : FAILED", nVertices, nVertexSize);
    m_data.assign(static_cast<size_t>(nVertices) * static_cast<size_t>(nVertexSize), 0);
}

// nOffset counts bytes. An offset equal to the buffer's size passes, but the pointer then stands
// at the end and nothing may be written through it. Locks are not counted: a second Lock replaces
// the first pointer, and one Unlock ends both.
int32_t CVertexBuffer_OGL::Lock(uint32_t nOffset, uint32_t /*nSize*/, bool /*bDiscard*/) {
    if (nOffset > m_data.size())
        throw CException("CVertexBuffer_OGL::Lock(...) : FAILED");
    m_pLocked = m_data.data() + nOffset;
    m_bLocked = true;
    return 0;
}

void CVertexBuffer_OGL::Unlock() {
    m_pLocked = nullptr;
    m_bLocked = false;
}

// Outside a lock this gives the start of the vertices, whereas the index buffer's GetData gives
// null.
void* CVertexBuffer_OGL::GetData() { return m_bLocked ? m_pLocked : m_data.data(); }

CIndexBuffer_OGL::CIndexBuffer_OGL(CGraphics_OGL* pOwner, int32_t nIndexSize, int32_t nIndices, bool bDynamic)
    : CIndexBuffer(pOwner, &pOwner->GetDeviceObjectManager(), nIndices, nIndexSize, bDynamic) {
    if (nIndices < 0)
        throw CException("CIndexBuffer_OGL::Create(%d) : FAILED", nIndices);
    m_data.assign(static_cast<size_t>(nIndices) * static_cast<size_t>(GetIndexBytes()), 0);
}

// Works in bytes like the vertex buffer's Lock, so a caller with an index number has to multiply
// it by the index size first.
int32_t CIndexBuffer_OGL::Lock(uint32_t nOffset, uint32_t /*nSize*/, bool /*bDiscard*/) {
    if (nOffset > m_data.size())
        throw CException("CIndexBuffer_OGL::Lock(...) : FAILED");
    m_pLocked = m_data.data() + nOffset;
    m_bLocked = true;
    return 0;
}

void CIndexBuffer_OGL::Unlock() {
    m_pLocked = nullptr;
    m_bLocked = false;
}

// Callers must hold a lock to get a pointer here; it includes the offset given to Lock.
void* CIndexBuffer_OGL::GetData() { return m_bLocked ? m_pLocked : nullptr; }

// Textures.

CHardwareTexture_OGL::CHardwareTexture_OGL(CGraphics_OGL* pOwner)
    : CHardwareTexture(pOwner, &pOwner->GetDeviceObjectManager()) {}

// While a name is held this calls into the driver, so the driver and its context must still exist
// at that point.
CHardwareTexture_OGL::~CHardwareTexture_OGL() { ReleaseTexture(); }

// With bLost the GL name is forgotten without a delete call, since it went with the lost context.
// The source bitmap in m_Desc stays, so Restore can build the texture again.
void CHardwareTexture_OGL::Invalidate(bool bLost) {
    m_bContentsLost = true;
    m_pFormat = nullptr;
    m_pFormatOGL = nullptr;
    if (m_nName != 0) {
        // Unbinding comes while m_nName is still set and before the name is deleted, so the driver
        // does not go on treating a dead texture as bound.
        Driver()->UnbindEverywhere(this);
        if (!bLost)
            Driver()->GL().DeleteTextures(1, &m_nName);
        m_nName = 0;
    }
    m_filters.Forget();
    m_nVideoMemory = 0;
    m_nUploadWidth = m_nUploadHeight = 0;
}

// Unlike Invalidate, this also lets go of the source bitmap, after which Restore returns without
// creating anything.
void CHardwareTexture_OGL::ReleaseTexture() {
    Invalidate(false);
    m_Desc.m_pSource = nullptr;
}

// Direct access is not offered: the caller gets null and a pitch of 0 and must check for it. Pixel
// changes go through the source bitmap and UpdateFromBitmap.
void* CHardwareTexture_OGL::Lock(int32_t& nPitch, const Geometry::CIntRect* /*pRect*/, bool /*bDiscard*/) {
    nPitch = 0;
    return nullptr;
}

void CHardwareTexture_OGL::Unlock() {}

// Builds the GL texture from the source bitmap in up to four steps: resize, convert, upload, and
// give up the bitmap's pixels if the description asks for it. Does nothing if a texture exists or
// there is no bitmap. Failed resizing or conversion, or a missing format, throws.
void CHardwareTexture_OGL::Restore() {
    if (m_nName != 0)
        return;
    CGraphics_OGL* pDriver = Driver();
    SGLFunctions& gl = pDriver->GL();
    CBitmap* pBitmap = m_Desc.m_pSource.Get();
    if (!pBitmap)
        return;
    gl.GenTextures(1, &m_nName);
    // The parameter and upload calls below act on the texture currently bound, so the new name has
    // to be bound first.
    pDriver->gSetTexture(0, static_cast<CHardwareTexture*>(this));

    const int32_t nWidth = NextPowerOfTwo(pBitmap->m_Width);
    const int32_t nHeight = NextPowerOfTwo(pBitmap->m_Height);
    // A bitmap that gave its pixels away (free pixels after the first upload) is never resized or converted: the
    // texture comes back at its size with undefined contents.
    const bool bHasPixels = pBitmap->m_pPixels != nullptr;
    const uint8_t* pPixels = pBitmap->m_pPixels;
    CPixelFormat sourceFormat = pBitmap->m_Format;
    CPixelConverter resized;
    if (nWidth != pBitmap->m_Width || nHeight != pBitmap->m_Height) {
        CLogger::GetInstance().Printf("Resizing bitmap from (%d, %d) to (%d, %d)", pBitmap->m_Width,
                                      pBitmap->m_Height, nWidth, nHeight);
        if (bHasPixels) {
            CPixelConverter source;
            source.m_Width = pBitmap->m_Width;
            source.m_Height = pBitmap->m_Height;
            source.m_pPixels = pBitmap->m_pPixels;
            // The converter merely borrows these pixels. The bitmap keeps them and may release
            // them at the end of this method.
            source.m_bPixelsNotOwned = true;
            source.m_Format = pBitmap->m_Format;
            if (!CPixelConverter::Resize(source, nWidth, nHeight, resized))
                throw CException("CHardwareTexture_OGL::Restore() : Resize(...) : FAILED");
            pPixels = resized.m_pPixels;
            // Resized pixels are R8G8B8A8 whatever the bitmap held, so the code below must go by
            // sourceFormat and not by pBitmap->m_Format.
            sourceFormat = CPixelFormat::R8G8B8A8;
        }
    }
    // Frees the resized pixels on every way out, exceptions included. It has to live to the end of
    // the method because pPixels may point into them until the upload is done.
    struct SResizedRelease {
        CPixelConverter& c;
        ~SResizedRelease() { c.ReleasePixels(); }
    } releaseResized{resized};

    const bool bCompressed = sourceFormat.m_Kind != CPixelFormat::KIND_PLAIN;
    // Mipmaps are built only from uncompressed pixels that are present. Every other case uploads a
    // single level in a format chosen by the driver.
    if (bCompressed || !m_Desc.m_bMipmaps || !bHasPixels) {
        const int32_t nIndex =
            pDriver->ChooseTextureFormat(sourceFormat, pDriver->GetTextureColorBits(), m_Desc.GetAlphaBits());
        CRefPtr<CTextureFormat_OGL> pFormat = pDriver->GetFormatOGL(nIndex);
        if (!pFormat)
            throw CException("CHardwareTexture_OGL::Restore() : FAILED : No texture format");
        // Declared outside the block below because pPixels points into it until the upload.
        std::unique_ptr<uint8_t[]> converted;
        if (!(pFormat->m_Format == sourceFormat) && bHasPixels) {
            CLogger::GetInstance().Printf("CHardwareTexture_OGL::Restore() : WARNING : Texture conversion %s -> %s",
                                          CPixelFormat::GetLogName(sourceFormat), CPixelFormat::GetLogName(pFormat->m_Format));
            // Width times height times bits, divided by 8 last so that formats under 8 bits per
            // pixel also come out right: 256 x 128 at 16 bits gives 65536 bytes, at 4 bits 16384.
            const size_t nBytes = static_cast<size_t>(nWidth) * static_cast<size_t>(nHeight) *
                                  static_cast<size_t>(pFormat->m_Format.m_BitsPerPixel) / 8;
            converted.reset(new uint8_t[nBytes + 4]);
            if (!CPixelConverter::Convert(nWidth, nHeight, sourceFormat, pPixels, 0, pFormat->m_Format,
                                          converted.get(), 0, m_Desc.m_nColorDither, m_Desc.m_nAlphaDither))
                throw CException("CHardwareTexture_OGL::Restore() : Convert(...) : FAILED");
            pPixels = converted.get();
        }
        const CPixelFormat& uploadFormat = bHasPixels ? (converted ? pFormat->m_Format : sourceFormat)
                                                      : pFormat->m_Format;
        gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // GL's default minifying filter expects mipmaps. With level 0 alone the texture would be
        // incomplete, so a filter without mipmaps must be set.
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        const size_t nBytes = static_cast<size_t>(nWidth) * static_cast<size_t>(nHeight) *
                              static_cast<size_t>(uploadFormat.m_BitsPerPixel) / 8;
        if (pFormat->m_Format.m_Kind != CPixelFormat::KIND_PLAIN) {
            if (gl.CompressedTexImage2DARB && bHasPixels)
                gl.CompressedTexImage2DARB(GL_TEXTURE_2D, 0, pFormat->m_nGLInternalFormat, nWidth, nHeight, 0,
                                           static_cast<GLsizei>(nBytes), pPixels);
        } else {
            // A null pointer makes GL reserve the storage and leave its contents undefined.
            gl.TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(pFormat->m_nGLInternalFormat), nWidth, nHeight, 0,
                          pFormat->m_nGLFormat, pFormat->m_nGLType, bHasPixels ? pPixels : nullptr);
        }
        m_nVideoMemory = static_cast<uint32_t>(nBytes);
        m_pFormatOGL = pFormat;
    } else {
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl.Build2DMipmaps(GL_TEXTURE_2D, GL_RGBA, nWidth, nHeight, GL_RGBA, GL_UNSIGNED_BYTE, pPixels);
        // Later calls to UpdateFromBitmap may convert to this format, so masks and GL type must
        // agree: the first component sits in the top byte in both.
        m_pFormatOGL = CTextureFormat_OGL::Plain(0xFF000000u, 0x00FF0000, 0x0000FF00, 0x000000FF, 32, GL_RGBA,
                                                 GL_RGBA, GL_UNSIGNED_INT_8_8_8_8);
    }
    m_pFormat = CRefPtr<CReferenced>(m_pFormatOGL.Get());
    m_PixelFormat = m_pFormatOGL->m_Format;
    m_nUploadWidth = nWidth;
    m_nUploadHeight = nHeight;

    // From here on the texture may be the sole holder of the image, and UpdateFromBitmap returns
    // early because the bitmap has no pixels. Borrowed pixels are forgotten but not freed; the
    // flag is reset so that it does not describe a null pointer.
    if (m_Desc.m_bFreePixels && pBitmap->m_pPixels) {
        if (!pBitmap->m_bPixelsNotOwned)
            FreePixels(pBitmap->m_pPixels);
        pBitmap->m_pPixels = nullptr;
        pBitmap->m_bPixelsNotOwned = false;
    }
}

// Copies one rectangle of the source bitmap to the same place in level 0; right and bottom are
// exclusive. An empty or outlying rectangle, a missing texture or missing pixels make it return
// without a message, so callers get no sign that nothing was uploaded.
void CHardwareTexture_OGL::UpdateFromBitmap(const Geometry::CIntRect& rect, bool /*bDiscard*/) {
    CBitmap* pBitmap = m_Desc.m_pSource.Get();
    const int32_t nWidth = rect.right - rect.left;
    const int32_t nHeight = rect.bottom - rect.top;
    if (nWidth <= 0 || nHeight <= 0 || !pBitmap || !pBitmap->m_pPixels || m_nName == 0)
        return;
    // The rectangle must lie in the bitmap and in the uploaded texture.
    if (rect.left < 0 || rect.top < 0 || rect.right > pBitmap->m_Width || rect.bottom > pBitmap->m_Height ||
        rect.right > m_nUploadWidth || rect.bottom > m_nUploadHeight)
        return;
    CGraphics_OGL* pDriver = Driver();
    SGLFunctions& gl = pDriver->GL();
    pDriver->gSetTexture(0, static_cast<CHardwareTexture*>(this));
    // Rows are packed without padding. With GL's default alignment of 4, a row of three 3-byte
    // pixels would be read as 12 bytes instead of 9.
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (pBitmap->m_Format == CPixelFormat::R8G8B8A8) {
        // The row length lets GL step over the rest of each bitmap row, so no copy is needed. In a
        // 64-pixel-wide bitmap a rectangle at left 8, top 2 starts at byte (2 * 64 + 8) * 4 = 544.
        gl.PixelStorei(GL_UNPACK_ROW_LENGTH, pBitmap->m_Width);
        const uint8_t* pFirst = pBitmap->m_pPixels +
                                (static_cast<size_t>(rect.top) * static_cast<size_t>(pBitmap->m_Width) +
                                 static_cast<size_t>(rect.left)) * 4;
        gl.TexSubImage2D(GL_TEXTURE_2D, 0, rect.left, rect.top, nWidth, nHeight, GL_RGBA, GL_UNSIGNED_BYTE, pFirst);
        // This is context state, not texture state: left set, it would make later uploads read
        // their rows at the wrong distance.
        gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        return;
    }
    CTextureFormat_OGL* pFormat = m_pFormatOGL.Get();
    // Both sides must be uncompressed, because the start address and the buffer size are worked
    // out from whole bytes per pixel.
    if (!pFormat || pFormat->m_Format.m_Kind != CPixelFormat::KIND_PLAIN ||
        pBitmap->m_Format.m_Kind != CPixelFormat::KIND_PLAIN)
        return;
    const int32_t nSourceBytes = pBitmap->m_Format.BytesPerPixel();
    const size_t nBytes = static_cast<size_t>(nWidth) * static_cast<size_t>(nHeight) *
                          static_cast<size_t>(pFormat->m_Format.BytesPerPixel());
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[nBytes + 4]);
    const uint8_t* pFirst = pBitmap->m_pPixels +
                            (static_cast<size_t>(rect.top) * static_cast<size_t>(pBitmap->m_Width) +
                             static_cast<size_t>(rect.left)) * static_cast<size_t>(nSourceBytes);
    // The source pitch is that of the whole bitmap, not of the rectangle: a 100-pixel-wide bitmap
    // with 2 bytes per pixel steps 200 bytes per row even if 10 pixels are taken.
    if (!CPixelConverter::Convert(nWidth, nHeight, pBitmap->m_Format, pFirst, pBitmap->m_Width * nSourceBytes,
                                  pFormat->m_Format, buffer.get(), 0, m_Desc.m_nColorDither, m_Desc.m_nAlphaDither))
        return;
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, rect.left, rect.top, nWidth, nHeight, pFormat->m_nGLFormat, pFormat->m_nGLType,
                     buffer.get());
}

// Render targets.

CRenderTarget_OGL::CRenderTarget_OGL(CGraphics_OGL* pOwner)
    : CRenderTarget(pOwner, &pOwner->GetDeviceObjectManager()) {}

CRenderTarget_OGL::~CRenderTarget_OGL() { Invalidate(false); }

// The texture is a square of side m_nSide, while m_nWidth and m_nHeight keep the logical size used
// for viewports and copies. A format object of another type becomes null in the cast; Restore then
// creates no texture, and the result is still true. Call this while the target has no texture, as
// Restore skips one that exists.
bool CRenderTarget_OGL::Create(int32_t nWidth, int32_t nHeight, CRefPtr<CReferenced> pFormat) {
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    m_nSide = TextureSideFor(nWidth, nHeight);
    m_nTextureWidth = m_nTextureHeight = m_nSide;
    m_pFormatOGL = CRefPtr<CTextureFormat_OGL>(dynamic_cast<CTextureFormat_OGL*>(pFormat.Get()));
    Restore();
    return true;
}

// Turns the target into one without a texture. Clearing the format matters most: Restore checks it
// first and so will not create a texture here again.
void CRenderTarget_OGL::MakeBackBuffer() {
    Invalidate(false);
    m_pFormatOGL = nullptr;
    FreeSavedPixels();
}

void CRenderTarget_OGL::Restore() {
    if (!m_pFormatOGL || m_nName != 0)
        return;
    CGraphics_OGL* pDriver = Driver();
    SGLFunctions& gl = pDriver->GL();
    gl.GenTextures(1, &m_nName);
    pDriver->gSetTexture(0, static_cast<CRenderTarget*>(this));
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // Pixels kept by SaveImage become the initial contents. They must have been saved with the
    // same side and format, since GL reads as many bytes as these imply.
    gl.TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(m_pFormatOGL->m_nGLInternalFormat), m_nSide, m_nSide, 0,
                  m_pFormatOGL->m_nGLFormat, m_pFormatOGL->m_nGLType, m_pixels.empty() ? nullptr : m_pixels.data());
    m_nVideoMemory = static_cast<uint32_t>(static_cast<size_t>(m_nSide) * static_cast<size_t>(m_nSide) *
                                           static_cast<size_t>(m_pFormatOGL->m_Format.m_BitsPerPixel) / 8);
    if (pDriver->HasFramebufferObjects() && gl.GenFramebuffersEXT && gl.BindFramebufferEXT) {
        gl.GenFramebuffersEXT(1, &m_nFramebuffer);
        gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, m_nFramebuffer);
        gl.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, m_nName, 0);
        // Attaching the texture needed a bind of its own, so the driver's current framebuffer is
        // put back; otherwise creating a target would redirect drawing.
        gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, pDriver->GetCurrentFramebuffer());
    }
}

// Format, sizes and saved pixels are kept, which is all Restore needs to bring the target back.
// The framebuffer goes before the texture attached to it. With bLost the names are dropped without
// GL calls.
void CRenderTarget_OGL::Invalidate(bool bLost) {
    if (m_nFramebuffer != 0) {
        if (!bLost && Driver()->GL().DeleteFramebuffersEXT)
            Driver()->GL().DeleteFramebuffersEXT(1, &m_nFramebuffer);
        m_nFramebuffer = 0;
    }
    if (m_nName != 0) {
        Driver()->UnbindEverywhere(this);
        if (!bLost)
            Driver()->GL().DeleteTextures(1, &m_nName);
        m_nName = 0;
    }
    m_filters.Forget();
    m_nVideoMemory = 0;
}

// Reads the texture back into m_pixels so that its image outlives the GL object. It has to run
// before Invalidate, while the context still works; without a texture it leaves earlier saved
// pixels as they are.
void CRenderTarget_OGL::SaveImage() {
    if (!m_pFormatOGL || m_nName == 0)
        return;
    const size_t nBytes = static_cast<size_t>(m_nSide) * static_cast<size_t>(m_nSide) *
                          static_cast<size_t>(m_pFormatOGL->m_Format.m_BitsPerPixel) / 8;
    if (m_pixels.size() != nBytes)
        m_pixels.assign(nBytes, 0);
    CGraphics_OGL* pDriver = Driver();
    pDriver->gSetTexture(0, static_cast<CRenderTarget*>(this));
    // Packing without row padding makes GL write exactly the nBytes reserved above.
    pDriver->GL().PixelStorei(GL_PACK_ALIGNMENT, 1);
    pDriver->GL().GetTexImage(GL_TEXTURE_2D, 0, m_pFormatOGL->m_nGLFormat, m_pFormatOGL->m_nGLType, m_pixels.data());
}

void CRenderTarget_OGL::CopyFromBackBuffer() {
    if (m_nName == 0)
        return;
    CGraphics_OGL* pDriver = Driver();
    pDriver->gSetTexture(0, static_cast<CRenderTarget*>(this));
    // The staging region: width x height pixels whose top edge lies the logical height above the bottom.
    pDriver->GL().CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, pDriver->m_videoMode.m_nHeight - m_nHeight, m_nWidth,
                                    m_nHeight);
}

// Shaders.

CPixelShader_OGL::CPixelShader_OGL(CGraphics_OGL* pOwner) : CDeviceObject(pOwner, &pOwner->GetDeviceObjectManager()) {
    // The constructor throws on every call, so CreatePixelShader ends in an exception and does not
    // return null.
    throw CException("Engine::Graphics::CPixelShader_OGL : FAILED : NOT IMPLEMENTED");
}

CVertexShader_OGL::CVertexShader_OGL(CGraphics_OGL* pOwner)
    : CDeviceObject(pOwner, &pOwner->GetDeviceObjectManager()) {
    throw CException("Engine::Graphics::CVertexShader_OGL : FAILED : NOT IMPLEMENTED");
}

// The driver's creation and selection slots.

CRefPtr<CVertexBuffer> CGraphics_OGL::CreateVertexBuffer(int32_t nVertices, int32_t nVertexSize, int32_t nFormat,
                                                         bool bDynamic) {
    // Exceptions from the constructor, such as for a negative count, pass through to the caller.
    return CRefPtr<CVertexBuffer>(
        new CVertexBuffer_OGL(this, nVertices, nVertexSize, static_cast<uint32_t>(nFormat), bDynamic));
}

CRefPtr<CIndexBuffer> CGraphics_OGL::CreateIndexBuffer(int32_t nIndexSize, int32_t nIndices, bool bDynamic) {
    return CRefPtr<CIndexBuffer>(new CIndexBuffer_OGL(this, nIndexSize, nIndices, bDynamic));
}

CRefPtr<CReferenced> CGraphics_OGL::CreatePixelShader() {
    // The throwing constructor leaves no object behind: the registration is undone with the base's destructor.
    return CRefPtr<CReferenced>(new CPixelShader_OGL(this));
}

CRefPtr<CReferenced> CGraphics_OGL::CreateVertexShader() {
    return CRefPtr<CReferenced>(new CVertexShader_OGL(this));
}

// Reports a failed Create by logging and returning null, unlike CreateRenderTarget, which throws
// for an unknown format. Callers must test the result.
CRefPtr<CHardwareTexture> CGraphics_OGL::CreateHardwareTexture(const CHardwareTextureDesc& desc) {
    CRefPtr<CHardwareTexture_OGL> pTexture(new CHardwareTexture_OGL(this));
    if (!pTexture->Create(desc)) {
        CLogger::GetInstance().Printf("Engine::Graphics::CGraphics_OGL::CreateHardwareTexture() : FAILED");
        return nullptr;
    }
    return CRefPtr<CHardwareTexture>(pTexture.Get());
}

// The format is looked up before anything is allocated, so an unknown one leaves no half-made
// target behind.
CRefPtr<CRenderTarget> CGraphics_OGL::CreateRenderTarget(int32_t nWidth, int32_t nHeight, const CPixelFormat& format) {
    CRefPtr<CTextureFormat_OGL> pFormat = FindFormatOGL(format);
    if (!pFormat)
        throw CException("Engine::Graphics::CGraphics_OGL::CreateRenderTarget(...) : FAILED : Unknown texture format");
    CRefPtr<CRenderTarget_OGL> pTarget(new CRenderTarget_OGL(this));
    pTarget->Create(nWidth, nHeight, CRefPtr<CReferenced>(pFormat.Get()));
    return CRefPtr<CRenderTarget>(pTarget.Get());
}

CRefPtr<CRenderTarget> CGraphics_OGL::GetRenderTarget() const { return m_pCurrentTarget; }

CRefPtr<CRenderTarget> CGraphics_OGL::GetDefaultRenderTarget() const { return m_pDefaultTarget; }

// Null selects the default target. An object that is not a CRenderTarget_OGL is ignored, and so is
// the target already in use.
void CGraphics_OGL::SetRenderTarget(CRefPtr<CRenderTarget> pTarget) {
    CRenderTarget_OGL* pNew = pTarget ? dynamic_cast<CRenderTarget_OGL*>(pTarget.Get()) : DefaultTarget();
    if (!pNew || pNew == CurrentTarget())
        return;
    // Binding comes before the members change because BindRenderTarget still needs the old target
    // through CurrentTarget() to collect its image.
    BindRenderTarget(pNew);
    m_pCurrentTarget = CRefPtr<CRenderTarget>(pNew);
    m_pRenderTarget = m_pCurrentTarget;
}

void CGraphics_OGL::CopyStagingRegion(CRenderTarget_OGL* pTarget) { pTarget->CopyFromBackBuffer(); }

// Directs drawing to pTarget and sets a viewport to match. It does not record the new target;
// SetRenderTarget does that afterwards.
void CGraphics_OGL::BindRenderTarget(CRenderTarget_OGL* pTarget) {
    // Each dimension falls back to the mode's own size if no screen size is set: screen width 1920
    // wins over mode width 1280, but a screen width of 0 gives 1280.
    const int32_t nTargetWidth = m_videoMode.m_nScreenWidth > 0 ? m_videoMode.m_nScreenWidth : m_videoMode.m_nWidth;
    const int32_t nTargetHeight =
        m_videoMode.m_nScreenHeight > 0 ? m_videoMode.m_nScreenHeight : m_videoMode.m_nHeight;
    if (HasFramebufferObjects() && m_gl.BindFramebufferEXT) {
        m_gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, pTarget->GetFramebuffer());
        m_nFramebuffer = pTarget->GetFramebuffer();
        // Framebuffer 0 is the window's, so it gets the full output size. A texture target is
        // limited to its logical size, not the side of its square texture.
        if (pTarget->GetFramebuffer() == 0)
            SetFullViewport(nTargetWidth, nTargetHeight);
        else
            m_gl.Viewport(0, 0, pTarget->m_nWidth, pTarget->m_nHeight);
        return;
    }
    // Without framebuffer objects a texture target is drawn into its staging region of the back buffer and
    // collected when the next target is set.
    if (CurrentTarget() && CurrentTarget()->HasTexture()) {
        SetFullViewport(nTargetWidth, nTargetHeight);
        CopyStagingRegion(CurrentTarget());
    }
    if (!pTarget->HasTexture())
        SetFullViewport(nTargetWidth, nTargetHeight);
    else
        m_gl.Viewport(0, m_videoMode.m_nHeight - pTarget->m_nHeight, pTarget->m_nWidth, pTarget->m_nHeight);
}

}  // namespace Engine::Graphics
