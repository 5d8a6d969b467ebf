#include "engine/graphics/sprites/SprFileManager.h"

#include "engine/core/Archive.h"
#include "engine/core/FileManager.h"

namespace Engine::Graphics {

ClassTypeNode* CLoadedSprFile::GetStaticType() {
    static ClassTypeNode s_node{CReferenced::GetStaticType()};
    return &s_node;
}

ClassTypeNode* CLoadedSprFile::GetType() const { return GetStaticType(); }

ClassTypeNode* CSprFileManager::CWork::GetStaticType() {
    static ClassTypeNode s_node{CLoadingWork::GetStaticType()};
    return &s_node;
}

ClassTypeNode* CSprFileManager::CWork::GetType() const { return GetStaticType(); }

void CSprFileManager::CWork::RunUnit(int32_t nIndex) {
    if (nIndex < 0 || nIndex >= static_cast<int32_t>(m_files.size()))
        return;
    CLoadedSprFile* pFile = m_files[static_cast<size_t>(nIndex)].Get();
    if (pFile->IsAlive() && !pFile->HasTextures())
        pFile->CreateTextures();
}

CRefPtr<CLoadedSprFile> CSprFileManager::Find(const CString& name) {
    const auto it = m_files.Find(name);
    return it == m_files.End() ? nullptr : it->second.file;
}

CRefPtr<CLoadedSprFile> CSprFileManager::Load(const CString& name) {
    CRefPtr<CLoadedSprFile> pFile = Find(name);
    if (!pFile) {
        CFileManager::CFile stream;
        stream.OpenSafe(name.CStr());
        pFile = CRefPtr<CLoadedSprFile>(new CLoadedSprFile(name));
        CArchive archive(&stream, false);
        pFile->Load(archive);
        m_pending.emplace_back(pFile.Get());
    }
    m_files.Register(pFile.Get());
    return pFile;
}

void CSprFileManager::ReleaseFile(const CRefPtr<CLoadedSprFile>& pFile) { m_files.Unregister(pFile); }

CString CSprFileManager::Describe(const CLoadedSprFile& file) {
    return CString::Format("Sprites : %u, Images : %u", static_cast<unsigned>(file.m_Sprites.size()),
                           static_cast<unsigned>(file.m_Images.size()));
}

CRefPtr<CLoadingWork> CSprFileManager::CollectWork(int32_t /*nMode*/) {
    std::vector<CRefPtr<CLoadedSprFile>> files;
    for (const CWeakPtr<CLoadedSprFile>& pWeak : m_pending)
        if (CLoadedSprFile* pFile = pWeak.Get(); pFile && !pFile->HasTextures())
            files.emplace_back(pFile);
    m_pending.clear();
    if (files.empty())
        return nullptr;
    return CRefPtr<CLoadingWork>(new CWork(std::move(files)));
}

ClassTypeNode* CSprFileHolder::GetStaticType() {
    static ClassTypeNode s_node{CReferenced::GetStaticType()};
    return &s_node;
}

ClassTypeNode* CSprFileHolder::GetType() const { return GetStaticType(); }

CSprFileHolder::~CSprFileHolder() {
    if (m_pManager)
        for (int i = 0; i < m_list.GetFileCount(); ++i)
            m_pManager->ReleaseFile(m_list.GetAt(i));
}

CRefPtr<CLoadedSprFile> FindSprFile(CSprFileHolder& holder, const CString& name) {
    CResourceFileList<CLoadedSprFile>& list = holder.GetList();
    for (int i = 0; i < list.GetFileCount(); ++i) {
        CRefPtr<CLoadedSprFile> pFile = list.GetAt(i);
        if (pFile && pFile->IsAlive() && pFile->GetFileName().CompareNoCase(name) == 0)
            return pFile;
    }
    CRefPtr<CLoadedSprFile> pFile = holder.GetManager()->Load(name);
    list.Add(pFile);
    return pFile;
}

}  // namespace Engine::Graphics
