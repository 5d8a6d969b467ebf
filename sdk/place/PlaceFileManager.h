#pragma once
// The place-file manager: a cache of loaded place files by name, shared by everyone who asks for the same name, that
// hands the loading runner the work still to do on loaded files (starting deferred places). A holder keeps the files
// one owner loaded and gives them back to its manager when it goes. Map files have their own (MapFileManager.h).

#include "engine/app/LoadingRunner.h"
#include "engine/core/ResourceFileList.h"
#include "engine/core/ResourceReport.h"
#include "sdk/place/PlaceFile.h"

#include <cstdint>
#include <vector>

namespace PlaceSDK {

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

// The set's place file of the path, loaded (not deferred) through its manager.
Engine::CRefPtr<CPlaceFile> FindPlaceFile(CPlaceFileHolder& holder, const Engine::CString& name);

}  // namespace PlaceSDK
