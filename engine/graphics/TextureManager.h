#pragma once
// Textures as the drawing code holds them: the renderer's texture manager makes the driver's hardware texture of a
// bitmap and hands out counted handles, keeping one entry with a use count per hardware texture so that textures
// never given back are reported at shutdown. A texture set holds the textures one owner made, to give them back
// together.

#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/DeviceObject.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Engine::Graphics {

class CGraphics;
class CTextureManager;

// A handle on a hardware texture; empty once given back through the manager.
class CTexture : public CReferenced {
public:
    CTexture(CRefPtr<CHardwareTexture> pHardwareTexture, CTextureManager* pManager);

    ClassTypeNode* GetType() const override;
    // Drops the hardware-texture reference only; the manager's entry stays until the handle is given back.
    ~CTexture() override;

    static ClassTypeNode* GetStaticType();

    CHardwareTexture* GetHardwareTexture() const { return m_pHardwareTexture.Get(); }
    void SetHardwareTexture(CRefPtr<CHardwareTexture> pHardwareTexture) { m_pHardwareTexture = pHardwareTexture; }
    CTextureManager* GetManager() const { return m_pManager; }
    // The handle's place in the order handles were made (1 for the first): the draw queue sorts textures by it, so
    // the order of a frame's groups is the same from run to run, wherever the handles happen to lie in memory.
    uint64_t GetSerial() const { return m_nSerial; }

private:
    CRefPtr<CHardwareTexture> m_pHardwareTexture;
    CTextureManager* m_pManager;
    uint64_t m_nSerial;
};

class CTextureManager : public CReferenced {
public:
    // Makes the driver's hardware texture from a descriptor (the renderer's CreateHardwareTexture); null when it
    // cannot.
    using HardwareTextureFactory = std::function<CRefPtr<CHardwareTexture>(const CHardwareTextureDesc&)>;

    struct CEntry {
        CRefPtr<CHardwareTexture> m_pTexture;
        // Empty when the texture was made without a name.
        CString m_Name;
        int32_t m_nUseCount = 1;
    };

    CTextureManager(CGraphics* pOwner, HardwareTextureFactory createHardwareTexture);
    CTextureManager(const CTextureManager&) = delete;
    CTextureManager& operator=(const CTextureManager&) = delete;

    ClassTypeNode* GetType() const override;
    // Reports every entry never given back, then releases them.
    ~CTextureManager() override;

    static ClassTypeNode* GetStaticType();

    // A new handle in out. A name already known shares that entry's texture (the source is not used); otherwise a
    // hardware texture is made of the source. Throws CException when the driver cannot make it.
    void Create(CRefPtr<CTexture>& out, CRefPtr<CBitmap> pSource, bool bMipmaps, const char* pName, bool bFreePixels,
                int32_t nFormatRequest, int32_t nColorDither, int32_t nAlphaDither, bool bDynamic);
    // Gives a handle back: its entry's use count drops (the entry goes at 0) and the handle no longer holds a
    // texture.
    void Release(CRefPtr<CTexture> pTexture);
    // The counted base's own Release (drop one reference) stays reachable beside the one above.
    using CReferenced::Release;
    // Lowers the use count of the first entry on that texture; erases the entry when it reaches 0.
    void ReleaseEntry(CHardwareTexture* pHardwareTexture);

    int32_t GetEntryCount() const { return static_cast<int32_t>(m_entries.size()); }
    const CEntry& GetEntry(int32_t nIndex) const { return m_entries[static_cast<size_t>(nIndex)]; }
    CGraphics* GetOwner() const { return m_pOwner; }

private:
    std::vector<CEntry> m_entries;
    CGraphics* m_pOwner;
    HardwareTextureFactory m_createHardwareTexture;
};

// The textures one owner (a sprite file, a particle file, a game object) made, given back together.
class CTextureSet {
public:
    explicit CTextureSet(CTextureManager* pManager) : m_pManager(pManager) {}

    // Makes a texture through the manager (never dynamic), keeps a reference and hands it out.
    void AddTexture(CRefPtr<CTexture>& out, CRefPtr<CBitmap> pSource, bool bMipmaps, const char* pName,
                    bool bFreePixels, int32_t nAlphaDither, int32_t nFormatRequest, int32_t nColorDither);
    // Takes the first element that is the same handle out of the set and gives it back; others are left alone.
    void RemoveTexture(CRefPtr<CTexture> pTexture);
    // Gives back every element, first to last, and empties the set.
    void ReleaseAll();

    int32_t GetCount() const { return static_cast<int32_t>(m_textures.size()); }
    CTexture* GetAt(int32_t nIndex) const { return m_textures[static_cast<size_t>(nIndex)].Get(); }

private:
    std::vector<CRefPtr<CTexture>> m_textures;
    CTextureManager* m_pManager;
};

}  // namespace Engine::Graphics
