/*
 * Keeps one shared, use-counted file object per sound name and ties each to a sample of the sound
 * driver. A request is met from the table, from a sample the driver still holds under that name,
 * or by building a new one. Samples made on demand stay unregistered until a load task walks them
 * in units. The table is guarded by the manager's own mutex and samples by the sound manager's
 * lock; the lock is not taken while the mutex is held, so file objects must lose their last
 * reference outside the mutex.
 */
#include "engine/sound/SampleFileManager.h"

#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/core/Logger.h"
#include "engine/sound/SoundManager.h"

#include <mutex>

namespace Engine::Sound {

namespace {

// Mode 1 takes marked samples, mode 2 unmarked ones, and other values take both.
bool PassesMode(const CSoundDriver::CSample& sample, int32_t nMode) {
    if (nMode == 1)
        return sample.m_bMarked;
    if (nMode == 2)
        return !sample.m_bMarked;
    return true;
}

}  // namespace

// Sample files.

CSampleFile::CSampleFile(CSoundManager* pManager, CSoundDriver::CSample* pSample, const CString& name, bool bOnDemand)
    : m_pManager(pManager), m_pDriver(pSample ? pSample->GetDriver() : nullptr), m_name(name), m_pSample(pSample) {
    if (m_pSample)
        m_pSample->m_bCreatedOnDemand = bOnDemand;
}

CSampleFile::~CSampleFile() {
    // The sample belongs to the driver it was made by. If the sound manager now has another driver
    // or none, neither old pointer may be touched.
    if (!m_pSample || m_pManager->GetDriver() != m_pDriver)
        return;
    CSoundManager::CLock lock(*m_pManager);
    m_pSample->m_bReleased = true;
    m_pDriver->ReleaseSample(m_pSample);
}

ClassTypeNode* CSampleFile::GetStaticType() {
    // The node is made at the first call, which also makes the base node first, whatever the order
    // in which source files are initialised.
    static ClassTypeNode s_node{CReferenced::GetStaticType()};
    return &s_node;
}

ClassTypeNode* CSampleFile::GetType() const { return GetStaticType(); }

// The load task.

ClassTypeNode* CSampleFileManager::CWork::GetStaticType() {
    static ClassTypeNode s_node{CLoadingWork::GetStaticType()};
    return &s_node;
}

ClassTypeNode* CSampleFileManager::CWork::GetType() const { return GetStaticType(); }

// The task gets one unit for each file pending at this moment.
void CSampleFileManager::CWork::Prepare() { m_pManager->FindPending(m_nMode, &m_nCount); }

void CSampleFileManager::CWork::RunUnit(int32_t /*nIndex*/) {
    // Units register the files in key order whatever their index: each one leaves the pending set.
    if (CRefPtr<CSampleFile> pFile = m_pManager->FindPending(m_nMode, nullptr))
        m_pManager->GetOwner()->CreateSample(pFile.Get());
}

// The manager.

CRefPtr<CSampleFile> CSampleFileManager::FindPending(int32_t nMode, int32_t* pCount) {
    // One walk yields both the count and the first match. The counted reference keeps that file
    // alive after the walk is over.
    CRefPtr<CSampleFile> pFirst;
    int32_t nCount = 0;
    ForEachFile([&](CSampleFile& file) {
        const CSoundDriver::CSample* pSample = file.GetSample();
        if (pSample == nullptr || pSample->m_bRegistered || !PassesMode(*pSample, nMode))
            return;
        if (!pFirst)
            pFirst = CRefPtr<CSampleFile>(&file);
        ++nCount;
    });
    if (pCount)
        *pCount = nCount;
    return pFirst;
}

CRefPtr<CSampleFile> CSampleFileManager::GetSampleFile(const CString& path) {
    std::lock_guard<CMutex> lock(m_mutex);
    const auto it = m_files.Find(path);
    // An entry whose file is no longer live is treated like a missing one.
    if (it == m_files.End() || !it->second.file.IsLive())
        return nullptr;
    // The reference is taken while the mutex is held, so the entry cannot be released in between.
    // It does not add to the use count.
    return it->second.file;
}

CRefPtr<CSampleFile> CSampleFileManager::GetSampleFileSafe(const CString& path) {
    CRefPtr<CSampleFile> pFile = GetSampleFile(path);
    if (!pFile)
        throw CException("Couln't find Sample file '%s'", path.CStr());
    return pFile;
}

CRefPtr<CSampleFile> CSampleFileManager::CreateSampleFile(const CString& path, int32_t nBufferCount, int32_t nGroup,
                                                          bool bOnDemand, double fDelay, double fPostDelay,
                                                          double fMinDuration) {
    CSoundDriver* pDriver = m_pOwner->GetDriver();
    if (pDriver == nullptr)
        return nullptr;
    if (CRefPtr<CSampleFile> pFile = GetSampleFile(path)) {
        // Each successful call adds a use, so each needs its own ReleaseSampleFile.
        AddUse(pFile.Get());
        return pFile;
    }
    CSoundDriver::CSample* pRevived = nullptr;
    {
        // The lock covers only the lookup and is left before the table's mutex is taken again in
        // AddUse.
        CSoundManager::CLock lock(*m_pOwner);
        pRevived = pDriver->FindSample(path.CStr());
    }
    CRefPtr<CSampleFile> pFile;
    if (pRevived != nullptr) {
        // A kept piece of music the driver still plays: its buffers exist already.
        pFile = CRefPtr<CSampleFile>(new CSampleFile(m_pOwner, pRevived, path, pRevived->m_bCreatedOnDemand));
    } else {
        CSoundDriver::CSample* pSample = pDriver->CreateSample(nBufferCount, nGroup);
        pFile = CRefPtr<CSampleFile>(new CSampleFile(m_pOwner, pSample, path, bOnDemand));
        pFile->SetVariant(CFileManager::GetInstance().FindVariant(path));
        pSample->SetName(path);
        // The leading delay must be added before the sound and the trailing one after it. A value
        // of 0.0 adds nothing.
        if (fDelay != 0.0)
            pSample->AddDelay(fDelay);
        pSample->AddPart(path);
        if (fPostDelay != 0.0)
            pSample->AddDelay(fPostDelay);
        if (fMinDuration != 0.0)
            pSample->AddPostDelay(fMinDuration);
        // An on-demand sample is left unregistered, which is what FindPending looks for.
        if (!bOnDemand)
            m_pOwner->CreateSample(pFile.Get());
    }
    // The file enters the table last: if loading throws, no entry stays behind and the sample goes
    // back to the driver with the file.
    AddUse(pFile.Get());
    return pFile;
}

void CSampleFileManager::AddUse(CSampleFile* pFile) {
    std::lock_guard<CMutex> lock(m_mutex);
    m_files.Register(pFile);
}

void CSampleFileManager::ReleaseSampleFile(CSampleFile* pFile) {
    // The entry's reference may be the last: this one goes after the mutex is left, since the file hands its sample
    // back to the driver under the manager lock, which is never taken inside this mutex.
    CRefPtr<CSampleFile> pKeep(pFile);
    // Locals are destroyed in reverse order, so this lock has to be declared after pKeep.
    std::lock_guard<CMutex> lock(m_mutex);
    m_files.Unregister(pKeep);
}

int32_t CSampleFileManager::GetUseCount(const CString& path) {
    std::lock_guard<CMutex> lock(m_mutex);
    const auto it = m_files.Find(path);
    // Counts the uses added by CreateSampleFile; an unknown name gives 0.
    return it == m_files.End() ? 0 : it->second.useCount;
}

int32_t CSampleFileManager::GetFileCount() {
    std::lock_guard<CMutex> lock(m_mutex);
    return m_files.GetCount();
}

void CSampleFileManager::Clear() {
    // The table is swapped out under the mutex and destroyed when the function ends, after the
    // mutex is left, because the files' destructors take the sound manager's lock.
    FileNameMap<CSampleFile> files;
    {
        std::lock_guard<CMutex> lock(m_mutex);
        std::swap(files, m_files);
    }
}

CRefPtr<CLoadingWork> CSampleFileManager::CollectWork(int32_t nMode) {
    int32_t nCount = 0;
    // The count only decides whether a task is needed; the task counts again in Prepare.
    FindPending(nMode, &nCount);
    if (nCount == 0)
        return nullptr;
    return CRefPtr<CLoadingWork>(new CWork(this, nMode));
}

void CSampleFileManager::ReportFiles() {
    CLogger& log = CLogger::GetInstance();
    log.BeginBlock("SampleFileManager");
    ForEachFile([](CSampleFile& file) { ReportResourceFile(file.GetFileName(), file.GetVariant(), CString()); });
    log.EndBlock();
}

}  // namespace Engine::Sound
