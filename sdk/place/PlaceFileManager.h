#pragma once
// The place-file and map-file managers: caches of loaded files by name, shared by everyone who asks for the same
// name, that hand the loading runner the work still to do on loaded files (starting deferred places, making the
// graphics of maps). A holder keeps the files one owner loaded and gives them back to its manager when it goes.

#include "engine/app/LoadingRunner.h"
#include "engine/core/ResourceFileList.h"
#include "engine/core/ResourceReport.h"
#include "sdk/place/PlaceFile.h"

#include <cstdint>
#include <vector>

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

class CPlaceFileManager;

// The loading work of place files: each unit starts the meshes of the next cached file the mode selects (1: marked
// files, 2: unmarked ones, else all) that is not started.
class CPlaceFileLoadTask : public Engine::CLoadingWork {
public:
    CPlaceFileLoadTask(CPlaceFileManager* pManager, int32_t nMode) : m_pManager(pManager), m_nMode(nMode) {}
    static Engine::ClassTypeNode* GetStaticType();
    Engine::ClassTypeNode* GetType() const override;

    // Counts the files a step would still start.
    void Prepare() override;
    int32_t GetCount() const { return m_nCount; }
    // Starts the next such file; nothing when none is left.
    void Step();

    int32_t GetUnitCount() override { return m_nCount; }
    void RunUnit(int32_t) override { Step(); }

private:
    bool Selects(const CPlaceFile& file) const;

    CPlaceFileManager* m_pManager;
    int32_t m_nCount = 0;
    int32_t m_nMode;
};

// The cache of loaded place files by path (ignoring case), with a use count per file.
class CPlaceFileManager : public Engine::CReferenced,
                          public Engine::ILoadingWorkSource,
                          public Engine::IResourceReport {
public:
    static constexpr int32_t kReadBuffer = 32768;

    explicit CPlaceFileManager(Engine::Graphics::CGraphics* pGraphics = nullptr) : m_pGraphics(pGraphics) {}
    ~CPlaceFileManager() override;
    static Engine::ClassTypeNode* GetStaticType();
    Engine::ClassTypeNode* GetType() const override;

    // The cached file with one use more (a hit neither reloads nor starts it), or the file read, finished and
    // cached. Throws "Unable to open .place file '%s'", "Invalid or corrupted .place file '%s' (Position = %d,
    // Expected = %d)" and the readers' errors; a failed load caches nothing.
    Engine::CRefPtr<CPlaceFile> LoadPlaceFile(const Engine::CString& path, bool bDeferStart);
    Engine::CRefPtr<CPlaceFile> LoadPlaceFileFull(const Engine::CString& path) { return LoadPlaceFile(path, false); }
    Engine::CRefPtr<CPlaceFile> LoadPlaceFileFlagged(const Engine::CString& path) { return LoadPlaceFile(path, true); }
    // The cached file; logs and throws "Couldn't find place file '%s'" when there is none.
    Engine::CRefPtr<CPlaceFile> GetLoadedPlaceFile(const Engine::CString& path);
    // One use of the file less; the cache lets it go at zero.
    void ReleasePlaceFile(const Engine::CRefPtr<CPlaceFile>& pFile) { m_files.Unregister(pFile); }
    Engine::CRefPtr<CPlaceFileLoadTask> CreateLoadTask(int32_t nMode);

    int32_t GetFileCount() const { return m_files.GetCount(); }
    // The cache's use count of the path; 0 when it is not cached.
    int32_t GetUseCount(const Engine::CString& path);
    FileNameMap<CPlaceFile>& GetFiles() { return m_files; }
    Engine::Graphics::CGraphics* GetGraphics() const { return m_pGraphics; }
    // Handed to every load; on, the documents forget their object ids once loaded.
    bool m_bClearIds = true;

    // The loading runner's collection: a load task of the mode.
    Engine::CRefPtr<Engine::CLoadingWork> CollectWork(int32_t nMode) override;
    const Engine::ClassTypeNode* GetWorkType() const override { return CPlaceFileLoadTask::GetStaticType(); }

    // The block "PlaceFileManager": each file with the sprite files it uses.
    void ReportFiles() override;
    // The sprite files the place uses, each with its variant applied, joined by ", ".
    static Engine::CString DescribeResources(CPlaceFile& file);

    // The manager of the graphics object (made on first use); null without graphics.
    static CPlaceFileManager* Of(Engine::Graphics::CGraphics* pGraphics);

private:
    FileNameMap<CPlaceFile> m_files;
    Engine::Graphics::CGraphics* m_pGraphics;
};

class CMapFileManager : public CFileCache<CLoadedMapFile>, public Engine::IResourceReport {
public:
    // The block "MapFileManager": the files without descriptions.
    void ReportFiles() override;
    // The manager of the graphics object (made on first use); null without graphics.
    static CMapFileManager* Of(Engine::Graphics::CGraphics* pGraphics);
};

// The place files one game state loaded, through the place-file manager of its graphics object; they go back to the
// manager, in order, when the set goes.
class CPlaceFileHolder : public Engine::CReferenced {
public:
    explicit CPlaceFileHolder(Engine::Graphics::CGraphics* pGraphics) : m_pGraphics(pGraphics) {}
    ~CPlaceFileHolder() override;
    static Engine::ClassTypeNode* GetStaticType();
    Engine::ClassTypeNode* GetType() const override;

    // Loads through the manager and lists the file once.
    Engine::CRefPtr<CPlaceFile> LoadPlaceFile(const Engine::CString& path, bool bDeferStart);
    // The manager's file, which must be in this set; logs and throws "Couldn't find place file '%s'".
    Engine::CRefPtr<CPlaceFile> GetPlaceFile(const Engine::CString& path);

    CPlaceFileManager* GetManager() const { return CPlaceFileManager::Of(m_pGraphics); }
    CResourceFileList<CPlaceFile>& GetList() { return m_list; }

private:
    Engine::Graphics::CGraphics* m_pGraphics;
    CResourceFileList<CPlaceFile> m_list;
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

// The set's place file of the path, loaded (not deferred) through its manager.
Engine::CRefPtr<CPlaceFile> FindPlaceFile(CPlaceFileHolder& holder, const Engine::CString& name);
// The holder's map file of the name, loaded through its manager on first use.
Engine::CRefPtr<CLoadedMapFile> FindMapFile(CMapFileHolder& holder, const Engine::CString& name);

}  // namespace PlaceSDK
