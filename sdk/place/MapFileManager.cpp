/*
 * Loads map files once per name, counts their uses and queues the making of their graphics. A
 * lookup through a holder searches the holder's own list first; only a miss reaches the manager's
 * Load, which adds one use that the holder's destructor later gives back. Load also queues each
 * newly made file, and CollectWork turns that queue into one work item. A static initialiser
 * registers the function through which the graphics object makes its manager.
 */
#include "sdk/place/MapFileManager.h"

#include "engine/core/FileManager.h"
#include "engine/core/Logger.h"
#include "engine/graphics/Graphics.h"

namespace PlaceSDK {

namespace {

template <class TFile>
Engine::CRefPtr<TFile> FindInHolder(CResourceFileList<TFile>& list, const Engine::CString& name) {
    for (int i = 0; i < list.GetFileCount(); ++i) {
        Engine::CRefPtr<TFile> pFile = list.GetAt(i);
        // Names match regardless of case, and null entries or files no longer alive are passed
        // over.
        if (pFile && pFile->IsAlive() && pFile->GetFileName().CompareNoCase(name) == 0)
            return pFile;
    }
    return nullptr;
}

}  // namespace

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
        // Opening comes first, so a missing file throws before anything is queued or registered.
        stream.OpenSafe(name.CStr());
        pFile = Engine::CRefPtr<TFile>(new TFile(name));
        pFile->SetVariant(stream.GetVariant());
        m_pending.emplace_back(pFile.Get());
    }
    // Runs for cached files too: a second Load of a name adds a use, not a second file.
    m_files.Register(pFile.Get());
    return pFile;
}

template <class TFile>
Engine::CRefPtr<Engine::CLoadingWork> CFileCache<TFile>::CollectWork(int32_t /*nMode*/) {
    std::vector<Engine::CRefPtr<TFile>> files;
    // The queue holds weak pointers, so a file released before collection simply drops out; the
    // work item then holds strong ones until it has run.
    for (const Engine::CWeakPtr<TFile>& pWeak : m_pending)
        if (TFile* pFile = pWeak.Get(); pFile && !pFile->HasGraphics())
            files.emplace_back(pFile);
    m_pending.clear();
    if (files.empty())
        return nullptr;
    return Engine::CRefPtr<Engine::CLoadingWork>(new CWork(std::move(files)));
}

// The template members are defined in this source file, so other sources link against this
// instantiation.
template class CFileCache<CLoadedMapFile>;

namespace {

// The graphics object keeps one map-file manager, made here.
Engine::CReferenced* MakeMapManager(Engine::Graphics::CGraphics& /*graphics*/)
{
    return new CMapFileManager();
}

// The constant exists for its initialiser, which registers the maker during static initialisation.
const bool s_bMapMakerRegistered = [] {
    Engine::Graphics::CGraphics::SetMapManagerMaker(&MakeMapManager);
    return true;
}();

}  // namespace

void CMapFileManager::ReportFiles() {
    Engine::CLogger& log = Engine::CLogger::GetInstance();
    log.BeginBlock("MapFileManager");
    Engine::ForEachLiveFile(GetFiles(), [](CLoadedMapFile& file) {
        Engine::ReportResourceFile(file.GetFileName(), file.GetVariant(), Engine::CString());
    });
    log.EndBlock();
}

CMapFileManager* CMapFileManager::Of(Engine::Graphics::CGraphics* pGraphics) {
    if (!pGraphics)
        return nullptr;
    return static_cast<CMapFileManager*>(pGraphics->GetMapFileManager().Get());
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

Engine::CRefPtr<CLoadedMapFile> FindMapFile(CMapFileHolder& holder, const Engine::CString& name) {
    if (Engine::CRefPtr<CLoadedMapFile> pFile = FindInHolder(holder.GetList(), name))
        return pFile;
    Engine::CRefPtr<CLoadedMapFile> pFile = holder.GetManager()->Load(name);
    holder.GetList().Add(pFile);
    return pFile;
}

}  // namespace PlaceSDK
