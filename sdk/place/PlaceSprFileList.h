#pragma once
// The place's sprite files at run time: each entry opens its file through the graphics object's sprite-file manager
// into the list's holder, binds its references to the file's sprites and gives each bound reference a sprite
// instance of the file; an entry gives its file back when it goes.

#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SprFileManager.h"
#include "sdk/place/PlaceSpriteFiles.h"

namespace Engine::Graphics {
class CSpriteInstance;
}

namespace PlaceSDK {

class CPlaceSprFileList;

// A reference with the sprite instance made for it.
class CPlaceSprRef : public CPlaceSpriteRef {
public:
    using CPlaceSpriteRef::CPlaceSpriteRef;
    // Owned by the sprite file, which frees it with its other instances.
    Engine::Graphics::CSpriteInstance* m_pInstance = nullptr;
};

class CPlaceSprFile : public CPlaceSpriteFile {
public:
    explicit CPlaceSprFile(CPlaceSprFileList& owner);
    // Gives the file back to the manager while it is still alive.
    ~CPlaceSprFile() override;

    // Opens the file through the manager (unless it is open), binds the references and makes their instances.
    void LoadSpriteFile(const Engine::CString& path, Engine::CString& message, int32_t nFlag) override;
    Engine::Graphics::CSprFile* GetSprFile() const { return m_pFile.Get(); }

private:
    Engine::CRefPtr<Engine::Graphics::CSprFile> m_pFile;
};

class CPlaceSprFileList : public CPlaceSpriteFileList {
public:
    CPlaceSprFileList(Engine::Graphics::CSprFileManager* pManager, IPlaceMessageSink* pSink);
    ~CPlaceSprFileList() override;

    CPlaceSpriteFile* CreateSpriteFile() override;
    CPlaceSpriteRef* CreateSpriteRef(CPlaceSpriteFile& file) override;
    void DestroySpriteRef(CPlaceSpriteRef* pReference) override;
    // Sizes the reference storage for a load (16 when none is announced).
    void OnReferenceCount(uint32_t nCount) override;

    Engine::Graphics::CSprFileHolder& GetHolder() const { return *m_pHolder; }
    Engine::Graphics::CSprFileManager* GetManager() const { return m_pHolder->GetManager(); }
    uint32_t GetReservedReferences() const { return m_nReserved; }

private:
    Engine::CRefPtr<Engine::Graphics::CSprFileHolder> m_pHolder;
    uint32_t m_nReserved = 16;
};

}  // namespace PlaceSDK
