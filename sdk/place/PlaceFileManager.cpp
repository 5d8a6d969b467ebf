#include "sdk/place/PlaceFileManager.h"

#include "engine/core/FileManager.h"

namespace PlaceSDK {

namespace {

template <class TFile>
Engine::CRefPtr<TFile> FindInHolder(CResourceFileList<TFile>& list, const Engine::CString& name) {
    for (int i = 0; i < list.GetFileCount(); ++i) {
        Engine::CRefPtr<TFile> pFile = list.GetAt(i);
        if (pFile && pFile->IsAlive() && pFile->GetFileName().CompareNoCase(name) == 0)
            return pFile;
    }
    return nullptr;
}

}  // namespace

Engine::ClassTypeNode* CLoadedPlaceFile::GetStaticType() {
    static Engine::ClassTypeNode s_node{CPlaceFile::GetStaticType()};
    return &s_node;
}

Engine::ClassTypeNode* CLoadedPlaceFile::GetType() const { return GetStaticType(); }

Engine::ClassTypeNode* CLoadedMapFile::GetStaticType() {
    static Engine::ClassTypeNode s_node{Engine::CReferenced::GetStaticType()};
    return &s_node;
}

Engine::ClassTypeNode* CLoadedMapFile::GetType() const { return GetStaticType(); }

template <class TFile>
Engine::CRefPtr<TFile> CFileCache<TFile>::Load(const Engine::CString& name) {
    Engine::CRefPtr<TFile> pFile = Find(name);
    if (!pFile) {
        // The file must exist; its layers and objects are read by the place readers of the scene subsystem.
        CFileManager::CFile stream;
        stream.OpenSafe(name.CStr());
        pFile = Engine::CRefPtr<TFile>(new TFile(name));
        m_pending.emplace_back(pFile.Get());
    }
    m_files.Register(pFile.Get());
    return pFile;
}

template <class TFile>
Engine::CRefPtr<Engine::CLoadingWork> CFileCache<TFile>::CollectWork(int32_t /*nMode*/) {
    std::vector<Engine::CRefPtr<TFile>> files;
    for (const Engine::CWeakPtr<TFile>& pWeak : m_pending)
        if (TFile* pFile = pWeak.Get(); pFile && !pFile->HasGraphics())
            files.emplace_back(pFile);
    m_pending.clear();
    if (files.empty())
        return nullptr;
    return Engine::CRefPtr<Engine::CLoadingWork>(new CWork(std::move(files)));
}

template class CFileCache<CLoadedPlaceFile>;
template class CFileCache<CLoadedMapFile>;

Engine::CString CPlaceFileManager::Describe(const CLoadedPlaceFile& file) {
    Engine::CString text;
    for (const Engine::CString& name : file.m_resourceFiles) {
        if (!text.IsEmpty())
            text += "\n";
        text += name;
    }
    return text;
}

Engine::ClassTypeNode* CPlaceFileHolder::GetStaticType() {
    static Engine::ClassTypeNode s_node{Engine::CReferenced::GetStaticType()};
    return &s_node;
}

Engine::ClassTypeNode* CPlaceFileHolder::GetType() const { return GetStaticType(); }

CPlaceFileHolder::~CPlaceFileHolder() {
    // FindPlaceFile adds a file once for the one use it loads, so its files are its references.
    if (m_pManager)
        for (int i = 0; i < m_list.GetFileCount(); ++i)
            m_pManager->ReleaseFile(m_list.GetAt(i));
}

Engine::ClassTypeNode* CMapFileHolder::GetStaticType() {
    static Engine::ClassTypeNode s_node{Engine::CReferenced::GetStaticType()};
    return &s_node;
}

Engine::ClassTypeNode* CMapFileHolder::GetType() const { return GetStaticType(); }

CMapFileHolder::~CMapFileHolder() {
    if (m_pManager)
        for (int i = 0; i < m_list.GetFileCount(); ++i)
            m_pManager->ReleaseFile(m_list.GetAt(i));
}

Engine::CRefPtr<CLoadedPlaceFile> FindPlaceFile(CPlaceFileHolder& holder, const Engine::CString& name) {
    if (Engine::CRefPtr<CLoadedPlaceFile> pFile = FindInHolder(holder.GetList(), name))
        return pFile;
    Engine::CRefPtr<CLoadedPlaceFile> pFile = holder.GetManager()->Load(name);
    holder.GetList().Add(pFile);
    return pFile;
}

Engine::CRefPtr<CLoadedMapFile> FindMapFile(CMapFileHolder& holder, const Engine::CString& name) {
    if (Engine::CRefPtr<CLoadedMapFile> pFile = FindInHolder(holder.GetList(), name))
        return pFile;
    Engine::CRefPtr<CLoadedMapFile> pFile = holder.GetManager()->Load(name);
    holder.GetList().Add(pFile);
    return pFile;
}

}  // namespace PlaceSDK
