#pragma once
// The OpenGL driver's device objects: vertex and index buffers in client memory, textures uploaded from their
// source bitmaps, render targets (a texture, drawn through a framebuffer object when the driver has them) and the
// shader classes, which this driver does not make.

#include "engine/graphics/DeviceObject.h"
#include "engine/graphics/opengl/GraphicsOGL.h"

#include <vector>

namespace Engine::Graphics {

// What the driver last set as minification, magnification and mip filter of a texture object; -1 unknown.
struct SFilterWords {
    int32_t m_words[3] = {-1, -1, -1};
    void Forget() { m_words[0] = m_words[1] = m_words[2] = -1; }
};

class CVertexBuffer_OGL : public CVertexBuffer {
public:
    CVertexBuffer_OGL(CGraphics_OGL* pOwner, int32_t nVertices, int32_t nVertexSize, uint32_t nFormat, bool bDynamic);

    int32_t Lock(uint32_t nOffset, uint32_t nSize, bool bDiscard) override;
    void Unlock() override;
    // The locked bytes while locked, else the start of the array (drawing reads either).
    void* GetData() override;
    // The whole client array.
    uint8_t* GetArray() { return m_data.data(); }
    size_t GetArrayBytes() const { return m_data.size(); }
    bool IsLocked() const { return m_bLocked; }

private:
    std::vector<uint8_t> m_data;
    uint8_t* m_pLocked = nullptr;
    bool m_bLocked = false;
};

class CIndexBuffer_OGL : public CIndexBuffer {
public:
    CIndexBuffer_OGL(CGraphics_OGL* pOwner, int32_t nIndexSize, int32_t nIndices, bool bDynamic);

    int32_t Lock(uint32_t nOffset, uint32_t nSize, bool bDiscard) override;
    void Unlock() override;
    // The locked bytes; null when not locked.
    void* GetData() override;
    // The whole client array, which drawing reads.
    const uint8_t* GetArray() const { return m_data.data(); }
    size_t GetArrayBytes() const { return m_data.size(); }

private:
    std::vector<uint8_t> m_data;
    uint8_t* m_pLocked = nullptr;
    bool m_bLocked = false;
};

class CHardwareTexture_OGL : public CHardwareTexture {
public:
    explicit CHardwareTexture_OGL(CGraphics_OGL* pOwner);
    ~CHardwareTexture_OGL() override;

    void Invalidate(bool bLost) override;
    void Restore() override;
    void UpdateFromBitmap(const Geometry::CIntRect& rect, bool bDiscard) override;
    // OpenGL textures are written only by Restore and UpdateFromBitmap.
    void* Lock(int32_t& nPitch, const Geometry::CIntRect* pRect, bool bDiscard) override;
    void Unlock() override;
    void ReleaseTexture() override;
    bool IsCreated() const override { return m_nName != 0; }
    uintptr_t GetNativeHandle() const override { return m_nName; }

    GLuint GetName() const { return m_nName; }
    // The size of the uploaded level 0 (after rounding to powers of two).
    int32_t GetUploadWidth() const { return m_nUploadWidth; }
    int32_t GetUploadHeight() const { return m_nUploadHeight; }
    CTextureFormat_OGL* GetFormatOGL() const { return m_pFormatOGL.Get(); }

    SFilterWords m_filters;

private:
    CGraphics_OGL* Driver() const { return static_cast<CGraphics_OGL*>(m_pOwner); }

    GLuint m_nName = 0;
    int32_t m_nUploadWidth = 0;
    int32_t m_nUploadHeight = 0;
    CRefPtr<CTextureFormat_OGL> m_pFormatOGL;
};

class CRenderTarget_OGL : public CRenderTarget {
public:
    // Without a format the target is the window's back buffer.
    explicit CRenderTarget_OGL(CGraphics_OGL* pOwner);
    ~CRenderTarget_OGL() override;

    bool Create(int32_t nWidth, int32_t nHeight, CRefPtr<CReferenced> pFormat) override;
    void Invalidate(bool bLost) override;
    void Restore() override;
    void SaveImage() override;
    void CopyFromBackBuffer() override;

    // Back to being the window's back buffer: no texture, no framebuffer object, no saved pixels.
    void MakeBackBuffer();
    bool HasTexture() const { return m_nName != 0; }
    GLuint GetName() const { return m_nName; }
    GLuint GetFramebuffer() const { return m_nFramebuffer; }
    int32_t GetSide() const { return m_nSide; }
    // The pixels SaveImage read back: side x side in the target's format; empty until then.
    const std::vector<uint8_t>& GetSavedPixels() const { return m_pixels; }
    void FreeSavedPixels() { std::vector<uint8_t>().swap(m_pixels); }
    CTextureFormat_OGL* GetFormatOGL() const { return m_pFormatOGL.Get(); }

    SFilterWords m_filters;

private:
    CGraphics_OGL* Driver() const { return static_cast<CGraphics_OGL*>(m_pOwner); }

    int32_t m_nSide = 0;
    CRefPtr<CTextureFormat_OGL> m_pFormatOGL;
    std::vector<uint8_t> m_pixels;
    GLuint m_nName = 0;
    GLuint m_nFramebuffer = 0;
};

// Shaders: constructing one registers it and throws, as this driver has none.
class CPixelShader_OGL : public CDeviceObject {
public:
    explicit CPixelShader_OGL(CGraphics_OGL* pOwner);
};

class CVertexShader_OGL : public CDeviceObject {
public:
    explicit CVertexShader_OGL(CGraphics_OGL* pOwner);
};

}  // namespace Engine::Graphics
