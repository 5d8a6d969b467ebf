#pragma once
// The sprite-file manager: a registry of open sprite files by name, shared by everyone who opens the same name (case
// and '\' against '/' do not matter), and the loader tasks that decode pages and make or drop their textures step by
// step while a loading screen runs. A file list (CSprFileHolder) keeps the files one owner opened and gives them back
// to the manager when it goes.

#include "engine/app/LoadingRunner.h"
#include "engine/core/FileManager.h"
#include "engine/core/ResourceFileList.h"
#include "engine/core/ResourceReport.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CBufferedStream;

namespace Engine::Graphics {

class CGraphics;
class CSprFileHolder;
class CSprFileManager;

// One loading job list over the registered files: decode jobs bring a page's decoded pixels to what its in-use flag
// asks, texture jobs its texture.
class CSprLoaderTask : public CLoadingWork {
public:
    // Which files a task looks at.
    enum EMode : int32_t {
        MODE_ALL = 0,
        // Only the files the application keeps for its whole run.
        MODE_APPLICATION_WIDE = 1,
        MODE_OTHERS = 2,
    };
    struct SJob {
        CRefPtr<CSprFile> file;
        int32_t image = 0;
        bool decode = false;
        bool texture = false;
    };

    CSprLoaderTask(CSprFileManager* pManager, int32_t nMode);
    ~CSprLoaderTask() override;
    static ClassTypeNode* GetStaticType();
    ClassTypeNode* GetType() const override;

    // Builds the job list from the registered files the mode selects.
    void Prepare() override;
    // Drops the jobs and the open stream.
    void Finish() override;
    int32_t GetUnitCount() override { return GetJobCount(); }
    void RunUnit(int32_t nIndex) override { RunJob(nIndex); }

    int32_t GetJobCount() const { return static_cast<int32_t>(m_jobs.size()); }
    // Runs job i; an index outside the list does nothing.
    void RunJob(int32_t nIndex);
    const std::vector<SJob>& GetJobs() const { return m_jobs; }
    int32_t GetMode() const { return m_nMode; }

private:
    // The data stream of the file, reopened when the open one belongs to another file.
    CStream& StreamOf(CSprFile& file);

    CSprFileManager* m_pManager;
    int32_t m_nMode;
    CRefPtr<CSprFile> m_pOpenFile;
    std::unique_ptr<CFileManager::CFile> m_pFile;
    std::unique_ptr<CBufferedStream> m_pStream;
    std::vector<SJob> m_jobs;
};

// Hands out loader tasks of a kind the graphics object does not make itself: without a factory its tasks have no
// jobs.
class CLoaderTaskSource : public CReferenced, public ILoadingWorkSource {
public:
    using Factory = std::function<CRefPtr<CLoadingWork>(int32_t nMode)>;

    static ClassTypeNode* GetStaticType();
    ClassTypeNode* GetType() const override;

    // Where the tasks come from once the module that makes them is there.
    void SetFactory(Factory factory) { m_factory = std::move(factory); }
    CRefPtr<CLoadingWork> CollectWork(int32_t nMode) override;
    const ClassTypeNode* GetWorkType() const override;

private:
    Factory m_factory;
};

// What sprite files hold in memory: the textures with data and their device memory, the decoded page bitmaps with
// pixels and their bytes.
struct SSprFileMemory {
    uint32_t nVideoMemory = 0;
    int32_t nTextures = 0;
    uint32_t nSystemMemory = 0;
    int32_t nBitmaps = 0;

    // The figures of one file.
    static SSprFileMemory Of(const CSprFile& file);
    void Add(const SSprFileMemory& other);
    // "Video Memory : %u, Textures : %d, System Memory : %u, Bitmaps : %d".
    CString Describe() const;
};

class CSprFileManager : public CReferenced, public ILoadingWorkSource, public IResourceReport {
public:
    explicit CSprFileManager(CGraphics* pGraphics = nullptr);
    // Forgets every registered file.
    ~CSprFileManager() override;
    static ClassTypeNode* GetStaticType();
    ClassTypeNode* GetType() const override;

    // The registered file of the name with one use more, or the file read now (its textures made unless deferred)
    // and registered. Throws "Unable to open .spr file '%s'" when the name cannot be opened, and the reader's
    // message for a damaged file, which is then not registered.
    CRefPtr<CSprFile> OpenFile(const CString& name, bool bDeferred);
    // The registered file of the name; throws "Couln't find spr file '%s'" when there is none.
    CRefPtr<CSprFile> FindFile(const CString& name);
    // OpenFile, and the file joins the list.
    CRefPtr<CSprFile> LoadFile(CSprFileHolder& list, const CString& name, bool bDeferred);
    // The registered file of the name, which must be in the list ("Couldn't find spr file '%s'").
    CRefPtr<CSprFile> GetFile(CSprFileHolder& list, const CString& name);
    // Gives one use back to the registry and takes one entry of the file out of the list.
    void ReleaseFile(CSprFileHolder& list, CRefPtr<CSprFile> pFile);
    // Releases the first file of the list until the list is empty.
    void ReleaseSprFileList(CSprFileHolder& list);
    // Registers a file made in memory (a generated font's glyphs) under its name with one use, which the list that
    // takes the file gives back.
    void RegisterFile(CSprFile* pFile) { m_files.Register(pFile); }
    // A new task over the registered files (mode: CSprLoaderTask::EMode).
    CRefPtr<CSprLoaderTask> CreateLoaderTask(int32_t nMode);

    // The registered file of the name, or null; counts no use.
    CRefPtr<CSprFile> Find(const CString& name);
    // The registry's use count of the name; 0 when it is not registered.
    int32_t GetUseCount(const CString& name);
    int32_t GetFileCount() const { return m_files.GetCount(); }
    // The registered files, shortest name first.
    std::vector<CRefPtr<CSprFile>> GetFiles();
    CGraphics* GetGraphics() const { return m_pGraphics; }
    // The block "SprFileManager": each file with its memory figures, then the totals over the files.
    void ReportFiles() override;

    // The loading runner's collection: a loader task of the same mode (1: application-wide files, done at once;
    // 2: the others, spread over frames).
    CRefPtr<CLoadingWork> CollectWork(int32_t nMode) override;
    const ClassTypeNode* GetWorkType() const override { return CSprLoaderTask::GetStaticType(); }

private:
    FileNameMap<CSprFile> m_files;
    CGraphics* m_pGraphics;
};

// The sprite files one owner opened, in opening order; every open counts, and each is given back once.
class CSprFileHolder : public CReferenced {
public:
    explicit CSprFileHolder(CSprFileManager* pManager);
    // Gives every file of the list back to the manager.
    ~CSprFileHolder() override;
    static ClassTypeNode* GetStaticType();
    ClassTypeNode* GetType() const override;

    CSprFileManager* GetManager() const { return m_pManager.Get(); }
    const CResourceFileList<CSprFile>& GetList() const { return m_list; }

    // One more reference of the file in the list.
    void Add(CSprFile* pFile);
    // Takes one reference of the file out of the list; the file leaves the list of distinct files with its last
    // one. False when the list does not hold it.
    bool Remove(CSprFile* pFile);

private:
    CRefPtr<CSprFileManager> m_pManager;
    CResourceFileList<CSprFile> m_list;
    // References per distinct file, in the order of the list's files.
    std::vector<int32_t> m_referenceCounts;
};

// The holder's file of the name, opened through its manager (not deferred) and added to the holder.
CRefPtr<CSprFile> FindSprFile(CSprFileHolder& holder, const CString& name);

}  // namespace Engine::Graphics
