#pragma once
// Device objects: everything that holds resources of the graphics device for the engine (hardware textures, video
// textures, render targets, vertex and index buffers). Each registers with its renderer's registry for its whole
// life, so the renderer can drop every device resource before a device reset and re-create them afterwards.
// These are the device-independent bases; the drivers implement them.

#include "engine/core/Rect.h"
#include "engine/core/Referenced.h"
#include "engine/graphics/Bitmap.h"

#include <cstdint>

namespace Engine::Graphics {

// The smallest power of two at least n (device textures have power-of-two sides); 0 for n <= 0, at most 1 << 30.
inline int32_t NextPowerOfTwo(int32_t n) {
    if (n <= 0)
        return 0;
    int32_t p = 1;
    while (p < n && p < (1 << 30))
        p <<= 1;
    return p;
}

class CGraphics;
class CDeviceObjectManager;

class CDeviceObject : public CReferenced {
public:
    // Restore passes: content objects come back after the application reloaded its content; renderer objects
    // come back first, since the renderer needs them to draw anything (the loading screen included).
    static constexpr uint8_t kRestorePassContent = 0;
    static constexpr uint8_t kRestorePassRenderer = 1;

    // Registers the object with the registry (the owner's) for its whole life.
    CDeviceObject(CGraphics* pOwner, CDeviceObjectManager* pRegistry);
    CDeviceObject(const CDeviceObject&) = delete;
    CDeviceObject& operator=(const CDeviceObject&) = delete;

    // The class node; its chain leads through the device-object node to the root.
    ClassTypeNode* GetType() const override;
    // Unregisters the object.
    ~CDeviceObject() override;
    // Releases (bLost false) or forgets (bLost true) the device resources.
    virtual void Invalidate(bool bLost);
    // Kept empty by every class.
    virtual void Reserved();
    // Re-creates the device resources.
    virtual void Restore();

    static ClassTypeNode* GetStaticType();

    // Called by a registry that goes away before the object: the object then has nothing left to unregister from.
    void DetachFromRegistry() { m_pRegistry = nullptr; }
    CDeviceObjectManager* GetRegistry() const { return m_pRegistry; }

    uint8_t m_nRestorePass = kRestorePassContent;
    // The renderer that made the object (not counted).
    CGraphics* m_pOwner = nullptr;
    // Bytes of device memory the object holds.
    uint32_t m_nVideoMemory = 0;

private:
    CDeviceObjectManager* m_pRegistry = nullptr;
};

class CVertexBuffer : public CDeviceObject {
public:
    // Vertex format flags.
    enum EFormat : uint32_t {
        FORMAT_POSITION = 0x1,
        FORMAT_POSITION_TRANSFORMED = 0x2,
        FORMAT_NORMAL = 0x4,
        FORMAT_DIFFUSE = 0x8,
        FORMAT_SPECULAR = 0x10,
        FORMAT_TEXCOORD1 = 0x20,
        FORMAT_TEXCOORD2 = 0x40,
        FORMAT_TEXCOORD3 = 0x80,
        FORMAT_TEXCOORD4 = 0x100,
    };

    CVertexBuffer(CGraphics* pOwner, CDeviceObjectManager* pRegistry, int32_t nVertexCount, int32_t nVertexSize,
                  uint32_t nFormat, bool bDynamic);

    ClassTypeNode* GetType() const override;
    // Locks nSize bytes from nOffset for writing (all of it for 0); bDiscard gives up the previous contents.
    virtual int32_t Lock(uint32_t nOffset, uint32_t nSize, bool bDiscard) = 0;
    // Ends the lock.
    virtual void Unlock() = 0;
    // The locked bytes; null when not locked.
    virtual void* GetData() = 0;

    static ClassTypeNode* GetStaticType();

    int32_t m_nVertexCount = 0;
    int32_t m_nVertexSize = 0;
    uint32_t m_nFormat = 0;
    bool m_bDynamic = false;
};

// Index buffers have no class node of their own: their drivers' nodes lead straight to the device-object node.
class CIndexBuffer : public CDeviceObject {
public:
    // Index size codes.
    static constexpr int32_t kIndex16 = 2;
    static constexpr int32_t kIndex32 = 3;

    CIndexBuffer(CGraphics* pOwner, CDeviceObjectManager* pRegistry, int32_t nIndexCount, int32_t nIndexSize,
                 bool bDynamic);

    // Locks nSize bytes from nOffset for writing (all of it for 0); bDiscard gives up the previous contents.
    virtual int32_t Lock(uint32_t nOffset, uint32_t nSize, bool bDiscard) = 0;
    // Ends the lock.
    virtual void Unlock() = 0;
    // The locked bytes; null when not locked.
    virtual void* GetData() = 0;

    // Bytes of one index of the buffer's size code.
    int32_t GetIndexBytes() const { return m_nIndexSize == kIndex32 ? 4 : 2; }

    int32_t m_nIndexCount = 0;
    int32_t m_nIndexSize = kIndex16;
    bool m_bDynamic = false;
};

// How a hardware texture is made from a bitmap; copied by value into the texture.
struct CHardwareTextureDesc {
    CRefPtr<CBitmap> m_pSource;
    // Build a mipmap chain.
    bool m_bMipmaps = false;
    // Free the source's pixels after the upload (only detach them when the bitmap does not own them).
    bool m_bFreePixels = true;
    // Alpha bits wanted of the texture format; -1 counts as 8.
    int32_t m_nFormatRequest = -1;
    // Dither modes of the pixel conversion.
    int32_t m_nColorDither = 1;
    int32_t m_nAlphaDither = 0;
    // Created dynamic instead of managed by the device.
    bool m_bDynamic = false;

    // The alpha bits to ask of the texture format.
    int32_t GetAlphaBits() const { return m_nFormatRequest == -1 ? 8 : m_nFormatRequest; }
};

class CHardwareTexture : public CDeviceObject {
public:
    CHardwareTexture(CGraphics* pOwner, CDeviceObjectManager* pRegistry);

    ClassTypeNode* GetType() const override;
    void Invalidate(bool bLost) override = 0;
    void Restore() override = 0;
    // Converts that rectangle of the source bitmap into the device texture.
    virtual void UpdateFromBitmap(const Geometry::CIntRect& rect, bool bDiscard) = 0;
    // The texture's pixels (all of them when pRect is null) and their pitch; null where the driver cannot lock.
    virtual void* Lock(int32_t& nPitch, const Geometry::CIntRect* pRect, bool bDiscard);
    // Ends the lock.
    virtual void Unlock();
    // Takes the descriptor and makes the device texture; a failure is an exception, never false.
    virtual bool Create(const CHardwareTextureDesc& desc);
    // Releases the device texture.
    virtual void ReleaseTexture() = 0;
    // True while a device texture exists.
    virtual bool IsCreated() const = 0;
    // The device's handle of the texture.
    virtual uintptr_t GetNativeHandle() const = 0;

    static ClassTypeNode* GetStaticType();

    CHardwareTextureDesc m_Desc;
    // The texture format the device texture was made in; empty until the first Restore.
    CRefPtr<CReferenced> m_pFormat;
    // The layout of the device texture's pixels in the engine's terms, whatever the driver's format record; all
    // zero until the device texture was made.
    CPixelFormat m_PixelFormat{};
    // Set when the device texture was dropped, so that pixels written through Lock are gone; the user clears it.
    bool m_bContentsLost = false;
};

class CHardwareVideoTexture : public CDeviceObject {
public:
    CHardwareVideoTexture(CGraphics* pOwner, CDeviceObjectManager* pRegistry);

    ClassTypeNode* GetType() const override;
    // The pixels of that rectangle for writing a frame, and their pitch.
    virtual void* Lock(const Geometry::CIntRect& rect, int32_t& nPitch) = 0;
    // Ends the lock.
    virtual void Unlock() = 0;
    // Copies the written rectangle into the texture.
    virtual void Update(const Geometry::CIntRect& rect) = 0;

    static ClassTypeNode* GetStaticType();

    // The format of the decoded frames.
    CRefPtr<CReferenced> m_pFormat;
    // The square power-of-two texture.
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    // The picture inside it.
    int32_t m_nPictureWidth = 0;
    int32_t m_nPictureHeight = 0;
    // Set when the device surfaces were dropped with the frame they held; the user clears it.
    bool m_bContentsLost = false;
};

class CRenderTarget : public CDeviceObject {
public:
    CRenderTarget(CGraphics* pOwner, CDeviceObjectManager* pRegistry);

    ClassTypeNode* GetType() const override;
    // Makes the target's texture.
    virtual bool Create(int32_t nWidth, int32_t nHeight, CRefPtr<CReferenced> pFormat) = 0;
    // Copies the pixels to memory that survives a device loss.
    virtual void SaveImage() = 0;
    // Copies the back buffer into the target.
    virtual void CopyFromBackBuffer() = 0;
    // The part of the texture that holds the image, as texture coordinates.
    virtual Geometry::CRect GetTextureRect() const;

    static ClassTypeNode* GetStaticType();

    // The side of the square power-of-two texture that holds an image of that size.
    static int32_t TextureSideFor(int32_t nWidth, int32_t nHeight);

    // The requested size.
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    int32_t m_nTextureWidth = 0;
    int32_t m_nTextureHeight = 0;
};

}  // namespace Engine::Graphics
