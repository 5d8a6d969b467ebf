/*
 * Ties each sprite file entry of a place to a run-time file that the sprite-file manager loads
 * into the list's holder. Loading points the entry at that file's data, binds the references by
 * name and then makes instances for the bound ones. Unloading drops the bindings first and then
 * releases the file, which needs the list's holder and manager still to be there.
 */
#include "sdk/place/PlaceSprFileList.h"

#include "engine/graphics/sprites/SpriteInstance.h"

namespace PlaceSDK {

using Engine::CRefPtr;
using Engine::CString;

CPlaceSprFile::CPlaceSprFile(CPlaceSprFileList& owner) : CPlaceSpriteFile(owner) {}

CPlaceSprFile::~CPlaceSprFile()
{
    // The references point into the file's data, which goes with the file.
    DropData();
    if (m_pFile && m_pFile->IsAlive()) {
        auto& owner = static_cast<CPlaceSprFileList&>(GetOwner());
        owner.GetManager()->ReleaseFile(owner.GetHolder(), m_pFile);
    }
    m_pFile = nullptr;
}

void CPlaceSprFile::LoadSpriteFile(const CString& path, CString&, int32_t)
{
    if (GetData())
        return;
    auto& owner = static_cast<CPlaceSprFileList&>(GetOwner());
    m_pFile = owner.GetManager()->LoadFile(owner.GetHolder(), path, false);
    // The data stays the property of m_pFile, so the entry must keep m_pFile for as long as
    // references are bound to it.
    SetData(&m_pFile->GetData());
    BindReferences();
    for (CPlaceSpriteRef* pReference : GetReferences()) {
        auto* pSprRef = static_cast<CPlaceSprRef*>(pReference);
        // Binding comes first because it fills m_pSprite; a reference whose name the file lacks
        // stays without an instance.
        if (pSprRef->m_pSprite && !pSprRef->m_pInstance)
            pSprRef->m_pInstance =
                m_pFile->CreateInstance(static_cast<Engine::Graphics::SprFile::CAnimSprite*>(pSprRef->m_pSprite));
    }
}

CPlaceSprFileList::CPlaceSprFileList(Engine::Graphics::CSprFileManager* pManager, IPlaceMessageSink* pSink)
    : CPlaceSpriteFileList(pSink), m_pHolder(new Engine::Graphics::CSprFileHolder(pManager))
{
}

// The entries give their files back through this list's operations, which the base's destructor no longer reaches.
CPlaceSprFileList::~CPlaceSprFileList() { RemoveAll(); }

CPlaceSpriteFile* CPlaceSprFileList::CreateSpriteFile() { return new CPlaceSprFile(*this); }

CPlaceSpriteRef* CPlaceSprFileList::CreateSpriteRef(CPlaceSpriteFile& file) { return new CPlaceSprRef(file); }

void CPlaceSprFileList::DestroySpriteRef(CPlaceSpriteRef* pReference) { delete pReference; }

void CPlaceSprFileList::OnReferenceCount(uint32_t nCount)
{
    CPlaceSpriteFileList::OnReferenceCount(nCount);
    m_nReserved = nCount == 0 ? 16 : nCount;
}

}  // namespace PlaceSDK
