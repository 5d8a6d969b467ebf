#include "engine/sound/SampleFileManager.h"

#include "engine/core/FileManager.h"

namespace Engine::Sound {

ClassTypeNode* CSampleFile::GetStaticType() {
    static ClassTypeNode s_node{CReferenced::GetStaticType()};
    return &s_node;
}

ClassTypeNode* CSampleFile::GetType() const { return GetStaticType(); }

ClassTypeNode* CSampleFileManager::CWork::GetStaticType() {
    static ClassTypeNode s_node{CLoadingWork::GetStaticType()};
    return &s_node;
}

ClassTypeNode* CSampleFileManager::CWork::GetType() const { return GetStaticType(); }

void CSampleFileManager::CWork::RunUnit(int32_t nIndex) {
    if (nIndex < 0 || nIndex >= static_cast<int32_t>(m_files.size()))
        return;
    CSampleFile* pFile = m_files[static_cast<size_t>(nIndex)].Get();
    if (pFile->IsAlive() && !pFile->IsDecoded())
        pFile->Decode();
}

CRefPtr<CSampleFile> CSampleFileManager::Find(const CString& name) {
    const auto it = m_files.Find(name);
    return it == m_files.End() ? nullptr : it->second.file;
}

CRefPtr<CSampleFile> CSampleFileManager::Load(const CString& name) {
    CRefPtr<CSampleFile> pFile = Find(name);
    if (!pFile) {
        CFileManager::CFile stream;
        stream.OpenSafe(name.CStr());
        pFile = CRefPtr<CSampleFile>(new CSampleFile(name));
        m_pending.emplace_back(pFile.Get());
    }
    m_files.Register(pFile.Get());
    return pFile;
}

CRefPtr<CLoadingWork> CSampleFileManager::CollectWork(int32_t /*nMode*/) {
    std::vector<CRefPtr<CSampleFile>> files;
    for (const CWeakPtr<CSampleFile>& pWeak : m_pending)
        if (CSampleFile* pFile = pWeak.Get(); pFile && !pFile->IsDecoded())
            files.emplace_back(pFile);
    m_pending.clear();
    if (files.empty())
        return nullptr;
    return CRefPtr<CLoadingWork>(new CWork(std::move(files)));
}

ClassTypeNode* CSampleFileHolder::GetStaticType() {
    static ClassTypeNode s_node{CReferenced::GetStaticType()};
    return &s_node;
}

ClassTypeNode* CSampleFileHolder::GetType() const { return GetStaticType(); }

CSampleFileHolder::~CSampleFileHolder() {
    if (m_pManager)
        for (int i = 0; i < m_list.GetFileCount(); ++i)
            m_pManager->ReleaseFile(m_list.GetAt(i));
}

CRefPtr<CSampleFile> FindSampleFile(CSampleFileHolder& holder, const CString& name) {
    CResourceFileList<CSampleFile>& list = holder.GetList();
    for (int i = 0; i < list.GetFileCount(); ++i) {
        CRefPtr<CSampleFile> pFile = list.GetAt(i);
        if (pFile && pFile->IsAlive() && pFile->GetFileName().CompareNoCase(name) == 0)
            return pFile;
    }
    CRefPtr<CSampleFile> pFile = holder.GetManager()->Load(name);
    list.Add(pFile);
    return pFile;
}

}  // namespace Engine::Sound
