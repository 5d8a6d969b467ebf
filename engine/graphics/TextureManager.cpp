/*
 * Hands out counted handles on hardware textures and keeps one entry per texture, counting the
 * handles given out. Create either finds an entry by name and raises its count or has the factory
 * make a new texture; Release lowers the count through ReleaseEntry and empties the handle. A
 * texture set remembers one owner's handles and passes them back to the manager, which it reaches
 * by plain pointer, so the manager must still exist at that point.
 */
#include "engine/graphics/TextureManager.h"

#include "engine/core/Exception.h"
#include "engine/core/Logger.h"

#include <atomic>
#include <cstring>

namespace Engine::Graphics {

namespace {
std::atomic<uint64_t> s_nNextTextureSerial{1};
}  // namespace

CTexture::CTexture(CRefPtr<CHardwareTexture> pHardwareTexture, CTextureManager* pManager)
    : m_pHardwareTexture(std::move(pHardwareTexture)), m_pManager(pManager),
      m_nSerial(s_nNextTextureSerial.fetch_add(1, std::memory_order_relaxed))
{
}

CTexture::~CTexture() = default;

ClassTypeNode* CTexture::GetStaticType()
{
    static ClassTypeNode s_node{CReferenced::GetStaticType(), nullptr, 0, nullptr};
    return &s_node;
}

ClassTypeNode* CTexture::GetType() const
{
    return GetStaticType();
}

CTextureManager::CTextureManager(CGraphics* pOwner, HardwareTextureFactory createHardwareTexture)
    : m_pOwner(pOwner), m_createHardwareTexture(std::move(createHardwareTexture))
{
}

CTextureManager::~CTextureManager()
{
    for (const CEntry& entry : m_entries) {
        CLogger::GetInstance().Printf("CTextureManager::~CTextureManager() : NOT DELETED TEXTURE: Name = '%s', "
                                      "RefCount = %d",
                                      entry.m_Name.IsEmpty() ? "<null>" : entry.m_Name.CStr(), entry.m_nUseCount);
    }
}

ClassTypeNode* CTextureManager::GetStaticType()
{
    static ClassTypeNode s_node{CReferenced::GetStaticType(), nullptr, 0, nullptr};
    return &s_node;
}

ClassTypeNode* CTextureManager::GetType() const
{
    return GetStaticType();
}

void CTextureManager::Create(CRefPtr<CTexture>& out, CRefPtr<CBitmap> pSource, bool bMipmaps, const char* pName,
                             bool bFreePixels, int32_t nFormatRequest, int32_t nColorDither, int32_t nAlphaDither,
                             bool bDynamic)
{
    // A null name skips the search, so two unnamed textures of one bitmap get separate entries. On
    // a hit the mipmap, format and dither arguments have no effect: the shared texture keeps what
    // its first Create asked for.
    if (pName != nullptr) {
        for (CEntry& entry : m_entries) {
            if (!entry.m_Name.IsEmpty() && std::strcmp(entry.m_Name.CStr(), pName) == 0) {
                ++entry.m_nUseCount;
                out = CRefPtr<CTexture>(new CTexture(entry.m_pTexture, this));
                return;
            }
        }
    }

    CHardwareTextureDesc desc;
    desc.m_pSource = std::move(pSource);
    desc.m_bMipmaps = bMipmaps;
    desc.m_bFreePixels = bFreePixels;
    desc.m_nFormatRequest = nFormatRequest;
    desc.m_nColorDither = nColorDither;
    desc.m_nAlphaDither = nAlphaDither;
    desc.m_bDynamic = bDynamic;
    CRefPtr<CHardwareTexture> pHardwareTexture;
    if (m_createHardwareTexture)
        pHardwareTexture = m_createHardwareTexture(desc);
    // The throw comes before the entry is added, so a failed creation leaves m_entries and out as
    // they were. An empty factory ends here too.
    if (!pHardwareTexture || pHardwareTexture->GetRefCount() < 1)
        throw CException("CTextureManager::Create(...) : FAILED");

    CEntry entry;
    entry.m_pTexture = pHardwareTexture;
    if (pName != nullptr)
        entry.m_Name = pName;
    m_entries.push_back(std::move(entry));
    out = CRefPtr<CTexture>(new CTexture(pHardwareTexture, this));
}

void CTextureManager::Release(CRefPtr<CTexture> pTexture)
{
    if (!pTexture)
        return;
    CRefPtr<CHardwareTexture> pHardwareTexture(pTexture->GetHardwareTexture());
    // The entry is found by its hardware texture, which is why the handle is emptied only
    // afterwards. Once empty, a second Release of the same handle lowers no count.
    ReleaseEntry(pHardwareTexture.Get());
    pTexture->SetHardwareTexture(nullptr);
}

void CTextureManager::ReleaseEntry(CHardwareTexture* pHardwareTexture)
{
    // A handle already given back holds no texture: it matches no entry.
    if (pHardwareTexture == nullptr)
        return;
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->m_pTexture.Get() != pHardwareTexture)
            continue;
        // Two handles made under one name give a count of 2: the first release leaves 1, the
        // second reaches 0 and erases the entry. Erasing invalidates the iterator, so the loop
        // must end here.
        if (--it->m_nUseCount <= 0)
            m_entries.erase(it);
        return;
    }
}

void CTextureSet::AddTexture(CRefPtr<CTexture>& out, CRefPtr<CBitmap> pSource, bool bMipmaps, const char* pName,
                             bool bFreePixels, int32_t nAlphaDither, int32_t nFormatRequest, int32_t nColorDither)
{
    // The manager takes the format and dither values in another order than this method does. All
    // three are int32_t, so the compiler would not notice a swap.
    m_pManager->Create(out, std::move(pSource), bMipmaps, pName, bFreePixels, nFormatRequest, nColorDither,
                       nAlphaDither, false);
    m_textures.push_back(out);
}

void CTextureSet::RemoveTexture(CRefPtr<CTexture> pTexture)
{
    for (auto it = m_textures.begin(); it != m_textures.end(); ++it) {
        if (it->Get() != pTexture.Get())
            continue;
        CRefPtr<CTexture> pRemoved = std::move(*it);
        m_textures.erase(it);
        m_pManager->Release(pRemoved);
        return;
    }
}

void CTextureSet::ReleaseAll()
{
    for (CRefPtr<CTexture>& pTexture : m_textures)
        m_pManager->Release(pTexture);
    m_textures.clear();
}

}  // namespace Engine::Graphics
