/*
 * Supplies the shared behaviour of device resources: registration for the object's lifetime, class
 * nodes linked to their parents, and default or empty versions of the optional hooks. The
 * constructors of buffers, textures and render targets pass through the common base, which enters
 * them in the registry, and its destructor takes them out. Creating a hardware texture reuses the
 * restore step, so first creation and re-creation share one path.
 */
#include "engine/graphics/DeviceObject.h"

#include "engine/graphics/DeviceObjectManager.h"

namespace Engine::Graphics {

namespace {

// The nodes are allocated and not freed here, so pointers to them remain valid even while static
// objects are destroyed at exit.
ClassTypeNode* MakeNode(ClassTypeNode* pBase)
{
    return new ClassTypeNode{pBase, nullptr, 0, nullptr};
}

}  // namespace

// Registration happens while only the base part exists: a virtual call on the object at this
// moment would reach the base version, not the driver's. A null registry is accepted and leaves
// the object unregistered.
CDeviceObject::CDeviceObject(CGraphics* pOwner, CDeviceObjectManager* pRegistry)
    : m_pOwner(pOwner), m_pRegistry(pRegistry)
{
    if (m_pRegistry != nullptr)
        m_pRegistry->Add(this);
}

CDeviceObject::~CDeviceObject()
{
    // The derived destructors have already run by now, so driver classes must release their device
    // resources themselves. After DetachFromRegistry the pointer is null and the removal is
    // skipped.
    if (m_pRegistry != nullptr)
        m_pRegistry->Remove(this);
}

ClassTypeNode* CDeviceObject::GetStaticType()
{
    static ClassTypeNode* s_pNode = MakeNode(CReferenced::GetStaticType());
    return s_pNode;
}

ClassTypeNode* CDeviceObject::GetType() const
{
    return GetStaticType();
}

// Does nothing by default, as does Restore; CHardwareTexture declares both pure again, so its
// drivers have to supply them.
void CDeviceObject::Invalidate(bool /*bLost*/) {}

void CDeviceObject::Reserved() {}

void CDeviceObject::Restore() {}

CVertexBuffer::CVertexBuffer(CGraphics* pOwner, CDeviceObjectManager* pRegistry, int32_t nVertexCount,
                             int32_t nVertexSize, uint32_t nFormat, bool bDynamic)
    : CDeviceObject(pOwner, pRegistry),
      m_nVertexCount(nVertexCount),
      m_nVertexSize(nVertexSize),
      m_nFormat(nFormat),
      m_bDynamic(bDynamic)
{
}

ClassTypeNode* CVertexBuffer::GetStaticType()
{
    static ClassTypeNode* s_pNode = MakeNode(CDeviceObject::GetStaticType());
    return s_pNode;
}

ClassTypeNode* CVertexBuffer::GetType() const
{
    return GetStaticType();
}

CIndexBuffer::CIndexBuffer(CGraphics* pOwner, CDeviceObjectManager* pRegistry, int32_t nIndexCount,
                           int32_t nIndexSize, bool bDynamic)
    : CDeviceObject(pOwner, pRegistry), m_nIndexCount(nIndexCount), m_nIndexSize(nIndexSize), m_bDynamic(bDynamic)
{
}

CHardwareTexture::CHardwareTexture(CGraphics* pOwner, CDeviceObjectManager* pRegistry)
    : CDeviceObject(pOwner, pRegistry)
{
}

ClassTypeNode* CHardwareTexture::GetStaticType()
{
    static ClassTypeNode* s_pNode = MakeNode(CDeviceObject::GetStaticType());
    return s_pNode;
}

ClassTypeNode* CHardwareTexture::GetType() const
{
    return GetStaticType();
}

void* CHardwareTexture::Lock(int32_t& /*nPitch*/, const Geometry::CIntRect* /*pRect*/, bool /*bDiscard*/)
{
    // The pitch is left unset, so callers must test the returned pointer before using it.
    return nullptr;
}

void CHardwareTexture::Unlock() {}

bool CHardwareTexture::Create(const CHardwareTextureDesc& desc)
{
    // Restore takes no arguments, so the descriptor has to be stored first. The stored copy also
    // keeps a counted reference to the source bitmap.
    m_Desc = desc;
    Restore();
    return true;
}

CHardwareVideoTexture::CHardwareVideoTexture(CGraphics* pOwner, CDeviceObjectManager* pRegistry)
    : CDeviceObject(pOwner, pRegistry)
{
}

ClassTypeNode* CHardwareVideoTexture::GetStaticType()
{
    static ClassTypeNode* s_pNode = MakeNode(CDeviceObject::GetStaticType());
    return s_pNode;
}

ClassTypeNode* CHardwareVideoTexture::GetType() const
{
    return GetStaticType();
}

CRenderTarget::CRenderTarget(CGraphics* pOwner, CDeviceObjectManager* pRegistry) : CDeviceObject(pOwner, pRegistry)
{
}

ClassTypeNode* CRenderTarget::GetStaticType()
{
    static ClassTypeNode* s_pNode = MakeNode(CDeviceObject::GetStaticType());
    return s_pNode;
}

ClassTypeNode* CRenderTarget::GetType() const
{
    return GetStaticType();
}

// A target without its texture yet (or the back buffer, which has none) shows nothing of a texture.
Geometry::CRect CRenderTarget::GetTextureRect() const
{
    Geometry::CRect rect;
    // Each side is a fraction of the texture: an image of 640 x 480 in a 1024 x 1024 texture gives
    // right = 0.625 and bottom = 0.46875.
    if (m_nTextureWidth > 0)
        rect.right = static_cast<float>(m_nWidth) / static_cast<float>(m_nTextureWidth);
    if (m_nTextureHeight > 0)
        rect.bottom = static_cast<float>(m_nHeight) / static_cast<float>(m_nTextureHeight);
    return rect;
}

int32_t CRenderTarget::TextureSideFor(int32_t nWidth, int32_t nHeight)
{
    int32_t nLargest = nWidth > nHeight ? nWidth : nHeight;
    int32_t nSide = 1;
    // For 640 x 480 the side doubles from 1 up to 1024. The bound stops the shift before it
    // overflows a signed 32-bit value. Sizes of zero or less give 1, where NextPowerOfTwo gives 0.
    while (nSide < nLargest && nSide < (1 << 30))
        nSide <<= 1;
    return nSide;
}

}  // namespace Engine::Graphics
