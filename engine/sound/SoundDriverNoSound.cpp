/*
 * Keeps silent samples alive for as long as a bank still uses them. A release puts the sample on
 * m_waiting, and the same call then destroys whatever waits there and is no longer in use; the
 * destructor takes the rest.
 */
#include "engine/sound/SoundDriverNoSound.h"

#include <algorithm>

namespace Engine::Sound {

CSoundDriver_NoSound::~CSoundDriver_NoSound() {
    for (CSample* pSample : m_waiting)
        DestroySample(pSample);
}

// A null or unreleased sample is not queued, but the call still sweeps the waiting ones.
void CSoundDriver_NoSound::ReleaseSample(CSample* pSample) {
    LockSampleList();
    if (pSample && pSample->m_bReleased) {
        if (std::find(m_waiting.begin(), m_waiting.end(), pSample) == m_waiting.end())
            m_waiting.push_back(pSample);
    }
    // Samples in use move to the front: A (in use), B, C (in use) becomes A, C, B, and B alone is
    // destroyed.
    const auto free = std::stable_partition(m_waiting.begin(), m_waiting.end(),
                                            [](const CSample* pWaiting) { return pWaiting->m_bInUse; });
    // Copied out so that DestroySample runs with the sample list unlocked.
    std::vector<CSample*> done(free, m_waiting.end());
    m_waiting.erase(free, m_waiting.end());
    UnlockSampleList();
    for (CSample* pDone : done)
        DestroySample(pDone);
}

bool CSoundDriver_NoSound::Init(const CSoundDriverParams& /*params*/, int32_t nSampleRate, uint32_t /*nFlags*/) {
    m_nSampleRate = nSampleRate;
    m_bRunning = true;
    return true;
}

CSoundDriver::CSample* CSoundDriver_NoSound::CreateSample(int32_t nBufferCount, int32_t nGroup) {
    return new CSample_NoSound(this, nBufferCount, nGroup);
}

CSoundDriver::CBuffer* CSoundDriver_NoSound::CSample_NoSound::NewBuffer() { return new CBuffer_NoSound(m_pDriver, this); }

}  // namespace Engine::Sound
