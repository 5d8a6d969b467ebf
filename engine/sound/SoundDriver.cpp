/*
 * Keeps the driver's list of samples: they are added, looked up, paused by group and deleted here.
 * Apart from the destructor, the methods that walk or change the list hold its lock while they do
 * so. Deleting a sample also waits for that sample's own lock, and ReleaseSample does this with
 * the list still locked, so a thread holding a sample lock must not wait for the list lock.
 */
#include "engine/sound/SoundDriver.h"

#include "engine/sound/SoundDriverBuffer.h"
#include "engine/sound/SoundDriverSample.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

namespace Engine::Sound {

CSoundDriver::~CSoundDriver() {
    for (CSample* pSample : m_samples)
        DestroySample(pSample);
}

void CSoundDriver::LockSampleList() {
    while (!m_sampleListLock.TryLock())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void CSoundDriver::DestroySample(CSample* pSample) {
    // Waits for a thread still working on the sample; nothing can reach it any more to take the lock after us.
    pSample->GetSampleLock().Lock();
    pSample->GetSampleLock().Unlock();
    delete pSample;
}

int32_t CSoundDriver::GetSampleCount() {
    LockSampleList();
    const auto nCount = static_cast<int32_t>(m_samples.size());
    UnlockSampleList();
    return nCount;
}

CSoundDriver::CSample* CSoundDriver::GetSample(int32_t nIndex) {
    LockSampleList();
    // An index out of range gives null, so a caller counting with GetSampleCount can cope with a
    // list that shrinks in between.
    CSample* pSample = nIndex >= 0 && nIndex < static_cast<int32_t>(m_samples.size())
                           ? m_samples[static_cast<size_t>(nIndex)]
                           : nullptr;
    UnlockSampleList();
    return pSample;
}

void CSoundDriver::AddSample(CSample* pSample) {
    LockSampleList();
    m_samples.push_back(pSample);
    UnlockSampleList();
}

void CSoundDriver::ReleaseSample(CSample* pSample) {
    LockSampleList();
    // All three must hold. FindSample takes a release back under this same lock, so a sample found
    // again in time survives a release still on its way.
    if (pSample->m_bReleased && !pSample->m_bKept && !pSample->m_bInUse) {
        const auto it = std::find(m_samples.begin(), m_samples.end(), pSample);
        if (it != m_samples.end())
            m_samples.erase(it);
        DestroySample(pSample);
    }
    UnlockSampleList();
}

CSoundDriver::CSample* CSoundDriver::FindSample(const char* pName) {
    CSample* pFound = nullptr;
    LockSampleList();
    for (CSample* pSample : m_samples) {
        if (pSample->GetName().EqualsCStr(pName)) {
            pSample->m_bReleased = false;
            pFound = pSample;
            break;
        }
    }
    UnlockSampleList();
    return pFound;
}

template <class TAction>
void CSoundDriver::ForEachBufferOfGroup(uint8_t nGroup, TAction action) {
    // m_lock is taken before the list lock; code taking both in the other order could deadlock
    // with this.
    std::lock_guard<CMutex> lock(m_lock);
    LockSampleList();
    for (CSample* pSample : m_samples) {
        if (pSample->m_nPauseGroup != nGroup)
            continue;
        for (int32_t i = 0; i < pSample->GetBufferCount(); ++i)
            action(*pSample->GetBuffer(i));
    }
    UnlockSampleList();
}

void CSoundDriver::PauseGroup(uint8_t nGroup) {
    ForEachBufferOfGroup(nGroup, [](CBuffer& buffer) { buffer.Pause(); });
}

void CSoundDriver::ResumeGroup(uint8_t nGroup) {
    ForEachBufferOfGroup(nGroup, [](CBuffer& buffer) { buffer.Resume(); });
}

}  // namespace Engine::Sound
