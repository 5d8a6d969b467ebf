/*
 * Keeps a place's particle files in a list searched by name, and takes emitter runtimes away from
 * objects when the list goes. The destructor does this only if a document was set, so that
 * document and its factory must still be alive then. Files are held by reference, so leaving the
 * list need not destroy one.
 */
#include "sdk/place/PlaceGlimFiles.h"

#include "sdk/place/PlaceDocument.h"
#include "sdk/place/PlaceObjectKinds.h"

#include <algorithm>

namespace PlaceSDK {

using Engine::CRefPtr;
using Engine::CString;

Engine::ClassTypeNode* CPlaceGlimFile::GetStaticType()
{
    static Engine::ClassTypeNode s_node{Engine::CReferenced::GetStaticType()};
    return &s_node;
}

Engine::ClassTypeNode* CPlaceGlimFile::GetType() const { return GetStaticType(); }

CRefPtr<CPlaceGlimFile> CPlaceGlimFileList::CreateFile(const CString& name)
{
    return CRefPtr<CPlaceGlimFile>(new CPlaceGlimFile(name));
}

CPlaceGlimFile* CPlaceGlimFileList::FindFile(const CString& name) const
{
    for (const CRefPtr<CPlaceGlimFile>& pFile : m_files) {
        const CString& fileName = pFile->GetName();
        if (fileName.IsEmpty() ? name.IsEmpty() : fileName.CompareNoCase(name) == 0)
            return pFile.Get();
    }
    return nullptr;
}

CPlaceGlimFileList::~CPlaceGlimFileList()
{
    if (m_pDocument)
        DetachEmittersOfFiles();
}

// The entry is matched by address; an unlisted file is ignored. Emitter objects keep their
// runtimes: DetachEmittersOfFiles goes by list membership, so it reaches them only before the
// removal.
void CPlaceGlimFileList::RemoveFile(CPlaceGlimFile* pFile)
{
    const auto it = std::find_if(m_files.begin(), m_files.end(),
                                 [pFile](const CRefPtr<CPlaceGlimFile>& p) { return p.Get() == pFile; });
    if (it != m_files.end())
        m_files.erase(it);
}

void CPlaceGlimFileList::DetachEmittersOfFiles()
{
    m_pDocument->ForEachEmitterObject([this](CPlaceGlimObject& object) {
        CPlaceGlimFile* pFile = object.GetEmitter()->GetFile();
        const bool bOurs = std::any_of(m_files.begin(), m_files.end(),
                                       [pFile](const CRefPtr<CPlaceGlimFile>& p) { return p.Get() == pFile; });
        if (!bOurs)
            return;
        object.SetEmitter(nullptr);
        // The callbacks are attached again after the runtime changed, as at the end of a load.
        m_pDocument->GetFactory().AttachEmitterCallbacks(object);
    });
}

}  // namespace PlaceSDK
