#pragma once
// The sample-file manager: one shared, counted sample file per sound path, each the owner of one driver sample,
// with a use count per path. Sample banks create and release their files through it; the loading runner collects
// from it the samples whose buffers are still to be made.

#include "engine/app/LoadingRunner.h"
#include "engine/core/Mutex.h"
#include "engine/core/ResourceFileList.h"
#include "engine/core/ResourceReport.h"
#include "engine/core/String.h"
#include "engine/sound/SoundDriverSample.h"

#include <cstdint>
#include <vector>

class CSoundManager;

namespace Engine::Sound {

// The manager-side owner of one driver sample, registered under its full sound path.
class CSampleFile : public CReferenced {
public:
    // Takes the sample over; its created-on-demand byte becomes the flag.
    CSampleFile(CSoundManager* pManager, CSoundDriver::CSample* pSample, const CString& name, bool bOnDemand);
    // Hands the sample back to its driver, which deletes it unless it is kept or in use.
    ~CSampleFile() override;
    static ClassTypeNode* GetStaticType();
    ClassTypeNode* GetType() const override;

    const CString& GetFileName() const { return m_name; }
    // The file variant the sample's file was found under when it was made ("" for its plain name).
    const CString& GetVariant() const { return m_variant; }
    void SetVariant(const CString& variant) { m_variant = variant; }
    CSoundDriver::CSample* GetSample() const { return m_pSample; }
    // Whether the sample's buffers were made and the driver lists it.
    bool IsRegistered() const { return m_pSample && m_pSample->m_bRegistered; }

private:
    CSoundManager* m_pManager;
    // The driver that made the sample: once it is gone, so is the sample.
    CSoundDriver* m_pDriver;
    CString m_name;
    CString m_variant;
    CSoundDriver::CSample* m_pSample;
};

class CSampleFileManager : public ILoadingWorkSource, public IResourceReport {
public:
    // The load task: one unit per sample file whose sample is not registered yet and that passes the mode (1 marked
    // samples only, 2 unmarked only, any other value all). Each unit registers the first such file in key order.
    class CWork : public CLoadingWork {
    public:
        CWork(CSampleFileManager* pManager, int32_t nMode) : m_pManager(pManager), m_nMode(nMode) {}
        static ClassTypeNode* GetStaticType();
        ClassTypeNode* GetType() const override;
        // Counts the pending files.
        void Prepare() override;
        int32_t GetUnitCount() override { return m_nCount; }
        void RunUnit(int32_t nIndex) override;

    private:
        CSampleFileManager* m_pManager;
        int32_t m_nCount = 0;
        int32_t m_nMode;
    };

    explicit CSampleFileManager(CSoundManager* pOwner) : m_pOwner(pOwner) {}
    CSampleFileManager(const CSampleFileManager&) = delete;
    CSampleFileManager& operator=(const CSampleFileManager&) = delete;

    // The file registered under the path (any letter case), or null.
    CRefPtr<CSampleFile> GetSampleFile(const CString& path);
    // As GetSampleFile; throws "Couln't find Sample file '%s'" when none is registered or it is being destroyed.
    CRefPtr<CSampleFile> GetSampleFileSafe(const CString& path);
    // The path's file with one more use: the registered one, a kept sample the driver still lists, or a new sample
    // of the driver built as delay, the file, post delay and the padding to the minimum duration (seconds; 0 adds
    // nothing). A file not made on demand gets its buffers at once. Null without a driver.
    CRefPtr<CSampleFile> CreateSampleFile(const CString& path, int32_t nBufferCount, int32_t nGroup, bool bOnDemand,
                                          double fDelay, double fPostDelay, double fMinDuration);
    // One more use of the file's path.
    void AddUse(CSampleFile* pFile);
    // One use less; the path is forgotten at zero.
    void ReleaseSampleFile(CSampleFile* pFile);
    // The uses counted for the path; 0 when it is not registered.
    int32_t GetUseCount(const CString& path);
    int32_t GetFileCount();
    // Forgets every path (the sound system is shutting down).
    void Clear();
    // Calls the action with every registered file, in key order, under the registry's mutex.
    template <class TAction>
    void ForEachFile(TAction action);

    CRefPtr<CLoadingWork> CollectWork(int32_t nMode) override;
    const ClassTypeNode* GetWorkType() const override { return CWork::GetStaticType(); }
    // The block "SampleFileManager": the sound paths, without descriptions.
    void ReportFiles() override;
    CSoundManager* GetOwner() const { return m_pOwner; }

private:
    // The first file in key order whose sample waits for its buffers and passes the mode; null when none.
    CRefPtr<CSampleFile> FindPending(int32_t nMode, int32_t* pCount);

    CSoundManager* m_pOwner;
    CMutex m_mutex;
    FileNameMap<CSampleFile> m_files;
};

template <class TAction>
void CSampleFileManager::ForEachFile(TAction action) {
    std::lock_guard<CMutex> lock(m_mutex);
    for (auto it = m_files.LowerBound(CString()); it != m_files.End(); ++it)
        if (it->second.file.IsLive())
            action(*it->second.file.Get());
}

}  // namespace Engine::Sound
