#pragma once
// The sample-file manager: a cache of sample files by name, shared by everyone who asks for the same name, that
// hands the loading runner the work of decoding newly loaded files. A holder keeps the files one owner loaded and
// gives them back to the manager when it goes.

#include "engine/app/LoadingRunner.h"
#include "engine/core/ResourceFileList.h"
#include "engine/core/String.h"

#include <cstdint>
#include <vector>

namespace Engine::Sound {

// One loaded sample file.
class CSampleFile : public CReferenced {
public:
    explicit CSampleFile(const CString& name) : m_name(name) {}
    static ClassTypeNode* GetStaticType();
    ClassTypeNode* GetType() const override;

    const CString& GetFileName() const { return m_name; }
    // Whether its sound data was decoded.
    bool IsDecoded() const { return m_bDecoded; }
    void Decode() { m_bDecoded = true; }

private:
    CString m_name;
    bool m_bDecoded = false;
};

class CSampleFileManager : public CReferenced, public ILoadingWorkSource {
public:
    // The manager's work item: one unit per file still to be decoded.
    class CWork : public CLoadingWork {
    public:
        explicit CWork(std::vector<CRefPtr<CSampleFile>> files) : m_files(std::move(files)) {}
        static ClassTypeNode* GetStaticType();
        ClassTypeNode* GetType() const override;
        int32_t GetUnitCount() override { return static_cast<int32_t>(m_files.size()); }
        void RunUnit(int32_t nIndex) override;

    private:
        std::vector<CRefPtr<CSampleFile>> m_files;
    };

    // The file of the name, opened through the file manager on first use; each call counts one use. Throws
    // "CFileManager::CFile::Open(...) : FAILED : Can't open file '%s'" for a missing file.
    CRefPtr<CSampleFile> Load(const CString& name);
    // Counts one use of the file less; the manager forgets it at zero.
    void ReleaseFile(const CRefPtr<CSampleFile>& pFile) { m_files.Unregister(pFile); }
    // The loaded file of the name, or null; counts no use.
    CRefPtr<CSampleFile> Find(const CString& name);
    int32_t GetFileCount() const { return m_files.GetCount(); }
    // The files loaded since the last collection that are still to be decoded (the same work in both modes).
    CRefPtr<CLoadingWork> CollectWork(int32_t nMode) override;
    const ClassTypeNode* GetWorkType() const override { return CWork::GetStaticType(); }

private:
    FileNameMap<CSampleFile> m_files;
    std::vector<CWeakPtr<CSampleFile>> m_pending;
};

// Keeps the sample files one owner loaded; they go back to the manager when the holder goes.
class CSampleFileHolder : public CReferenced {
public:
    explicit CSampleFileHolder(CSampleFileManager* pManager) : m_pManager(pManager) {}
    ~CSampleFileHolder() override;
    static ClassTypeNode* GetStaticType();
    ClassTypeNode* GetType() const override;

    CSampleFileManager* GetManager() const { return m_pManager.Get(); }
    CResourceFileList<CSampleFile>& GetList() { return m_list; }

private:
    CRefPtr<CSampleFileManager> m_pManager;
    CResourceFileList<CSampleFile> m_list;
};

// The holder's sample file of the name, loaded through its manager on first use.
CRefPtr<CSampleFile> FindSampleFile(CSampleFileHolder& holder, const CString& name);

}  // namespace Engine::Sound
