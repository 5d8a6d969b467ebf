/*
 * Owns the installed driver and carries the game's sound calls to it. CreateDriver installs the
 * driver, CreateSample gives a file's sample its buffers and lists it, and Shutdown takes
 * everything down in reverse. Group volumes and pause flags are atomics, so they are read without
 * the lock, while work on the buffers of listed samples or on the step callback runs under the
 * driver's lock.
 */
#include "engine/sound/SoundManager.h"

#include "engine/core/Exception.h"
#include "engine/sound/SampleBank.h"
#include "engine/sound/SoundDriverFactory.h"

#include <mutex>

namespace {

// The application reaches the sound system through its driver table.
const bool s_bRegistered = [] {
    // This runs during static initialisation; the manager is a function-local static built on
    // first use, so it exists even this early.
    Engine::CApplicationDrivers::SetSoundSystem(&CSoundManager::GetInstance());
    return true;
}();

// The cast is unchecked: pBank must be the CSampleBank pointer that AttachSampleBank registered
// together with this function.
void StepSampleBank(void* pBank, float fElapsed) { static_cast<Engine::Sound::CSampleBank*>(pBank)->Update(fElapsed); }

}  // namespace

// The mutex is remembered, so the destructor unlocks the one locked here even if a driver was
// installed meanwhile. The mutex belongs to the driver, which must therefore outlive the scope.
CSoundManager::CLock::CLock(CSoundManager& manager)
    : m_pMutex(manager.m_pDriver ? &manager.m_pDriver->GetLock() : nullptr) {
    if (m_pMutex)
        m_pMutex->Lock();
}

CSoundManager::CLock::~CLock() {
    if (m_pMutex)
        m_pMutex->Unlock();
}

CSoundManager::CSoundManager() : m_sampleFiles(this), m_bPaused{false, false}, m_fVolumes{1.0f, 1.0f} {}

CSoundManager::~CSoundManager() {
    // The files hand their samples back to the driver, which must still be there.
    m_sampleFiles.Clear();
}

CSoundManager& CSoundManager::GetInstance() {
    static CSoundManager s_manager;
    return s_manager;
}

// Unlike CLock, this pair looks the driver up at each call, so the same driver must stay installed
// between Lock and Unlock.
void CSoundManager::Lock() {
    if (m_pDriver)
        m_pDriver->GetLock().Lock();
}

void CSoundManager::Unlock() {
    if (m_pDriver)
        m_pDriver->GetLock().Unlock();
}

bool CSoundManager::CreateDriver(const CXMLElement* pSettings) {
    Engine::Sound::CSoundDriverFactoryList factories;
    Engine::Sound::CreateSoundDriverFactories(factories);
    Engine::Sound::CSoundDriver* pDriver = Engine::Sound::CreateSoundDriver(factories, this, pSettings);
    Engine::Sound::DestroySoundDriverFactories(factories);
    // On failure the previous driver, if there is one, stays installed and the flags keep their
    // values.
    if (!pDriver)
        return false;
    m_pDriver.reset(pDriver);
    m_bInitialized = true;
    m_bPaused[0] = false;
    m_bPaused[1] = false;
    return true;
}

void CSoundManager::Shutdown() {
    m_bInitialized = false;
    // The files hand their samples back to the driver, so they go first; Done then ends the driver
    // before it is deleted.
    m_sampleFiles.Clear();
    if (m_pDriver) {
        m_pDriver->Done();
        m_pDriver.reset();
    }
    m_bPaused[0] = false;
    m_bPaused[1] = false;
}

// The mask keeps the index inside the two-element array: group 3 reads flag 1. Relaxed order is
// enough because the flag stands alone and announces no other data.
bool CSoundManager::IsGroupPaused(int32_t nGroup) const { return m_bPaused[nGroup & 1].load(std::memory_order_relaxed); }

void CSoundManager::PauseGroup(int32_t nGroup) {
    if (m_pDriver)
        m_pDriver->PauseGroup(static_cast<uint8_t>(nGroup & 1));
    m_bPaused[nGroup & 1].store(true, std::memory_order_relaxed);
}

void CSoundManager::ResumeGroup(int32_t nGroup) {
    if (m_pDriver)
        m_pDriver->ResumeGroup(static_cast<uint8_t>(nGroup & 1));
    m_bPaused[nGroup & 1].store(false, std::memory_order_relaxed);
}

float CSoundManager::GetGroupVolume(int32_t nGroup) const {
    return m_fVolumes[nGroup & 1].load(std::memory_order_relaxed);
}

void CSoundManager::SetGroupVolume(int32_t nGroup, float fVolume) {
    m_fVolumes[nGroup & 1].store(fVolume, std::memory_order_relaxed);
}

void CSoundManager::SetGroupVolumeAndApply(int32_t nGroup, float fVolume) {
    if (GetGroupVolume(nGroup) == fVolume)
        return;
    // Stored before the reapply, which passes each buffer just its own volume and so relies on the
    // group volume already being in place.
    SetGroupVolume(nGroup, fVolume);
    ReapplyGroupSettings(nGroup);
}

void CSoundManager::ReapplyGroupSettings(int32_t nGroup) {
    CLock lock(*this);
    m_sampleFiles.ForEachFile([nGroup](Engine::Sound::CSampleFile& file) {
        Engine::Sound::CSoundDriver::CSample* pSample = file.GetSample();
        if (pSample == nullptr || pSample->GetGroup() != nGroup)
            return;
        for (int32_t i = 0; i < pSample->GetBufferCount(); ++i) {
            Engine::Sound::CSoundDriver::CBuffer* pBuffer = pSample->GetBuffer(i);
            pBuffer->SetVolume(pBuffer->GetPlayParams().m_fVolume);
        }
    });
}

void CSoundManager::CreateSample(Engine::Sound::CSampleFile* pFile) {
    // A null file and a file without a sample both end in the throw below; a registered sample
    // returns early, so calling this twice does not list it twice.
    Engine::Sound::CSoundDriver::CSample* pSample = pFile ? pFile->GetSample() : nullptr;
    if (pSample != nullptr && pSample->m_bRegistered)
        return;
    if (pSample == nullptr || !pSample->CreateBuffers())
        throw Engine::CException("CSoundManager::CreateSample(...) : FAILED");
    // Prepare creates the output of every buffer, so the buffers must exist by now.
    pSample->Prepare();
    pSample->m_bCreatedOnDemand = false;
    // The buffers are new, so each one has to be given the volume stored in the sample.
    for (int32_t i = 0; i < pSample->GetBufferCount(); ++i)
        pSample->GetBuffer(i)->SetSampleVolume(pSample->m_fVolume);
    if (pSample->m_bPreload) {
        for (int32_t i = 0; i < pSample->GetBufferCount(); ++i) {
            Engine::Sound::CSoundDriver::CBuffer* pBuffer = pSample->GetBuffer(i);
            pBuffer->Lock();
            pBuffer->SetPosition(0);
            pBuffer->Unlock();
        }
    }
    // The lock is needed just for marking and listing; before AddSample the driver's passes do not
    // find the sample in their list.
    CLock lock(*this);
    pSample->m_bRegistered = true;
    if (m_pDriver)
        m_pDriver->AddSample(pSample);
}

void CSoundManager::AttachSampleBank(Engine::Sound::CSampleBank* pBank) {
    if (!m_pDriver)
        return;
    // Under the lock, the callback is not exchanged while the driver thread is in the middle of a
    // bank update.
    CLock lock(*this);
    m_pDriver->SetStepCallback(&StepSampleBank, pBank);
}
