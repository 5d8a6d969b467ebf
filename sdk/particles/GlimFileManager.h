#pragma once
// The particle file manager: made with the graphics driver when the driver comes up, it holds the particle library
// for the driver's life and shuts it down before the application deletes it. Particle files and their loading come
// with the particle subsystem itself.

#include "engine/app/ApplicationDrivers.h"
#include "engine/app/LoadingRunner.h"
#include "engine/core/ResourceFileList.h"

#include <cstdint>
#include <vector>

namespace Engine {

// One loaded particle file with the memory its effects take.
class CGlimFile : public CReferenced {
public:
    explicit CGlimFile(const CString& name) : m_name(name) {}
    static ClassTypeNode* GetStaticType();
    ClassTypeNode* GetType() const override;

    const CString& GetFileName() const { return m_name; }
    // Whether the device objects of its effects were made.
    bool HasDeviceObjects() const { return m_bDeviceObjects; }
    void CreateDeviceObjects() { m_bDeviceObjects = true; }

    uint32_t m_nVideoMemory = 0;
    uint32_t m_nSystemMemory = 0;

private:
    CString m_name;
    bool m_bDeviceObjects = false;
};

class CGlimFileManager : public IParticleFileManager, public ILoadingWorkSource {
public:
    // Initialises the particle library for the given driver.
    explicit CGlimFileManager(CGraphicsDriver* pGraphics);
    ~CGlimFileManager() override;

    // Invalidates the particle system's device objects and shuts the library down; a second call does nothing.
    void Shutdown() override;

    // The manager's work item: one unit per file whose device objects are still to be made.
    class CWork : public CLoadingWork {
    public:
        explicit CWork(std::vector<CRefPtr<CGlimFile>> files) : m_files(std::move(files)) {}
        static ClassTypeNode* GetStaticType();
        ClassTypeNode* GetType() const override;
        int32_t GetUnitCount() override { return static_cast<int32_t>(m_files.size()); }
        void RunUnit(int32_t nIndex) override;

    private:
        std::vector<CRefPtr<CGlimFile>> m_files;
    };

    // The particle file of the name, opened through the file manager on first use; each call counts one use. Throws
    // "CFileManager::CFile::Open(...) : FAILED : Can't open file '%s'" for a missing file.
    CRefPtr<CGlimFile> Load(const CString& name);
    // Counts one use of the file less; the manager forgets it at zero.
    void ReleaseFile(const CRefPtr<CGlimFile>& pFile) { m_files.Unregister(pFile); }
    int32_t GetFileCount() const { return m_files.GetCount(); }
    // "Video Memory : %u, System Memory : %u" for the resource report.
    static CString Describe(const CGlimFile& file);
    // The files loaded since the last collection still without device objects (the same work in both modes).
    CRefPtr<CLoadingWork> CollectWork(int32_t nMode) override;
    const ClassTypeNode* GetWorkType() const override { return CWork::GetStaticType(); }

    bool IsLibraryInitialized() const { return m_bLibraryInitialized; }
    CGraphicsDriver* GetGraphics() const { return m_pGraphics; }

private:
    CGraphicsDriver* m_pGraphics;
    bool m_bLibraryInitialized = false;
    FileNameMap<CGlimFile> m_files;
    std::vector<CWeakPtr<CGlimFile>> m_pending;
};

}  // namespace Engine
