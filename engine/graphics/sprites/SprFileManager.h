#pragma once
// The sprite-file manager: a cache of sprite files by name, shared by everyone who asks for the same name, that
// hands the loading runner the work of making the textures of newly loaded files. A holder keeps the files one
// owner loaded and gives them back to the manager when it goes.

#include "engine/app/LoadingRunner.h"
#include "engine/core/ResourceFileList.h"
#include "engine/graphics/sprites/SprFile.h"

#include <cstdint>
#include <vector>

namespace Engine::Graphics {

// One loaded sprite file.
class CLoadedSprFile : public CReferenced, public SprSDK::CSprFile {
public:
    explicit CLoadedSprFile(const CString& name) : m_name(name) {}
    static ClassTypeNode* GetStaticType();
    ClassTypeNode* GetType() const override;

    const CString& GetFileName() const { return m_name; }
    // Whether the textures of the file's pages were made.
    bool HasTextures() const { return m_bTextures; }
    // Makes the textures of the file's pages.
    void CreateTextures() { m_bTextures = true; }
    // Drops the textures; CreateTextures makes them again.
    void ReleaseTextures() { m_bTextures = false; }

    // Kept loaded for the whole run (the game sets it on its fonts file).
    bool m_bPermanent = false;

private:
    CString m_name;
    bool m_bTextures = false;
};

class CSprFileManager : public CReferenced, public ILoadingWorkSource {
public:
    // The manager's work item: one unit per file whose textures are still to be made.
    class CWork : public CLoadingWork {
    public:
        explicit CWork(std::vector<CRefPtr<CLoadedSprFile>> files) : m_files(std::move(files)) {}
        static ClassTypeNode* GetStaticType();
        ClassTypeNode* GetType() const override;
        int32_t GetUnitCount() override { return static_cast<int32_t>(m_files.size()); }
        void RunUnit(int32_t nIndex) override;

    private:
        std::vector<CRefPtr<CLoadedSprFile>> m_files;
    };

    // The file of the name, loaded through the file manager on first use; each call counts one use. Throws the
    // file manager's error for a missing file and the sprite reader's for a damaged one.
    CRefPtr<CLoadedSprFile> Load(const CString& name);
    // Counts one use of the file less; the manager forgets it at zero.
    void ReleaseFile(const CRefPtr<CLoadedSprFile>& pFile);
    // The loaded file of the name, or null; counts no use.
    CRefPtr<CLoadedSprFile> Find(const CString& name);
    int32_t GetFileCount() const { return m_files.GetCount(); }
    // "Sprites : %u, Images : %u" for the resource report.
    static CString Describe(const CLoadedSprFile& file);

    // The files loaded since the last collection whose textures are still to be made (both modes hand out the
    // same work: mode 1 runs it at once, mode 2 spreads it over frames).
    CRefPtr<CLoadingWork> CollectWork(int32_t nMode) override;
    const ClassTypeNode* GetWorkType() const override { return CWork::GetStaticType(); }

private:
    FileNameMap<CLoadedSprFile> m_files;
    std::vector<CWeakPtr<CLoadedSprFile>> m_pending;
};

// Keeps the sprite files one owner loaded; the files go back to the manager when the holder goes.
class CSprFileHolder : public CReferenced {
public:
    explicit CSprFileHolder(CSprFileManager* pManager) : m_pManager(pManager) {}
    ~CSprFileHolder() override;
    static ClassTypeNode* GetStaticType();
    ClassTypeNode* GetType() const override;

    CSprFileManager* GetManager() const { return m_pManager.Get(); }
    CResourceFileList<CLoadedSprFile>& GetList() { return m_list; }

private:
    CRefPtr<CSprFileManager> m_pManager;
    CResourceFileList<CLoadedSprFile> m_list;
};

// The holder's file of the name, loaded through its manager on first use.
CRefPtr<CLoadedSprFile> FindSprFile(CSprFileHolder& holder, const CString& name);

}  // namespace Engine::Graphics
