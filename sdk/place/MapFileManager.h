#pragma once
// The map-file manager: a cache of loaded map files by name, shared by everyone who asks for the same name, that hands
// the loading runner the making of the graphics of newly loaded maps. A holder keeps the map files one owner loaded
// and gives them back to its manager when it goes.

#include "engine/app/LoadingRunner.h"
#include "engine/core/ResourceFileList.h"
#include "engine/core/ResourceReport.h"
#include "engine/core/String.h"

#include <cstdint>
#include <vector>

namespace Engine::Graphics {
class CGraphics;
}

namespace PlaceSDK {

// One loaded map file.
class CLoadedMapFile : public Engine::CReferenced {
public:
    explicit CLoadedMapFile(const Engine::CString& name) : m_name(name) {}
    static Engine::ClassTypeNode* GetStaticType();
    Engine::ClassTypeNode* GetType() const override;

    const Engine::CString& GetFileName() const { return m_name; }
    // The file variant the map was found under ("" for its plain name).
    const Engine::CString& GetVariant() const { return m_variant; }
    void SetVariant(const Engine::CString& variant) { m_variant = variant; }
    bool HasGraphics() const { return m_bGraphics; }
    void CreateGraphics() { m_bGraphics = true; }

private:
    Engine::CString m_name;
    Engine::CString m_variant;
    bool m_bGraphics = false;
};

// A cache of files of one kind by name with the work of making the graphics of newly loaded ones.
template <class TFile>
class CFileCache : public Engine::CReferenced, public Engine::ILoadingWorkSource {
public:
    // The manager's work item: one unit per file whose graphics are still to be made.
    class CWork : public Engine::CLoadingWork {
    public:
        explicit CWork(std::vector<Engine::CRefPtr<TFile>> files) : m_files(std::move(files)) {}
        static Engine::ClassTypeNode* GetStaticType() {
            static Engine::ClassTypeNode s_node{Engine::CLoadingWork::GetStaticType()};
            return &s_node;
        }
        Engine::ClassTypeNode* GetType() const override { return GetStaticType(); }
        int32_t GetUnitCount() override { return static_cast<int32_t>(m_files.size()); }
        void RunUnit(int32_t nIndex) override {
            if (nIndex < 0 || nIndex >= static_cast<int32_t>(m_files.size()))
                return;
            TFile* pFile = m_files[static_cast<size_t>(nIndex)].Get();
            if (pFile->IsAlive() && !pFile->HasGraphics())
                pFile->CreateGraphics();
        }

    private:
        std::vector<Engine::CRefPtr<TFile>> m_files;
    };

    // The file of the name, opened through the file manager on first use; each call counts one use. Throws
    // "CFileManager::CFile::Open(...) : FAILED : Can't open file '%s'" for a missing file.
    Engine::CRefPtr<TFile> Load(const Engine::CString& name);
    // Counts one use of the file less; the manager forgets it at zero.
    void ReleaseFile(const Engine::CRefPtr<TFile>& pFile) { m_files.Unregister(pFile); }
    // The loaded file of the name, or null; counts no use.
    Engine::CRefPtr<TFile> Find(const Engine::CString& name) {
        const auto it = m_files.Find(name);
        return it == m_files.End() ? nullptr : it->second.file;
    }
    int32_t GetFileCount() const { return m_files.GetCount(); }
    FileNameMap<TFile>& GetFiles() { return m_files; }
    // Files loaded, or marked for re-creation, since the last collection whose graphics are still to be made; both
    // modes hand out the same work (mode 1 runs it at once, mode 2 spreads it over frames).
    Engine::CRefPtr<Engine::CLoadingWork> CollectWork(int32_t nMode) override;
    const Engine::ClassTypeNode* GetWorkType() const override { return CWork::GetStaticType(); }
    // Queues a loaded file for the next collection (after its graphics were marked for re-creation).
    void QueueGraphics(TFile* pFile) { m_pending.emplace_back(pFile); }

private:
    FileNameMap<TFile> m_files;
    std::vector<Engine::CWeakPtr<TFile>> m_pending;
};

class CMapFileManager : public CFileCache<CLoadedMapFile>, public Engine::IResourceReport {
public:
    // The block "MapFileManager": the files without descriptions.
    void ReportFiles() override;
    // The manager of the graphics object (made on first use); null without graphics.
    static CMapFileManager* Of(Engine::Graphics::CGraphics* pGraphics);
};

// Keeps the map files one owner loaded; its files go back to the manager, first to last, when the holder goes.
class CMapFileHolder : public Engine::CReferenced {
public:
    explicit CMapFileHolder(CMapFileManager* pManager) : m_pManager(pManager) {}
    ~CMapFileHolder() override;
    static Engine::ClassTypeNode* GetStaticType();
    Engine::ClassTypeNode* GetType() const override;

    CMapFileManager* GetManager() const { return m_pManager.Get(); }
    CResourceFileList<CLoadedMapFile>& GetList() { return m_list; }

private:
    Engine::CRefPtr<CMapFileManager> m_pManager;
    CResourceFileList<CLoadedMapFile> m_list;
};

// The holder's map file of the name, loaded through its manager on first use.
Engine::CRefPtr<CLoadedMapFile> FindMapFile(CMapFileHolder& holder, const Engine::CString& name);

}  // namespace PlaceSDK
