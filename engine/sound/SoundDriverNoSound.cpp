#include "engine/sound/SoundDriverNoSound.h"

namespace Engine::Sound {

void CSoundDriver_NoSound::ReleaseSample(CSample* pSample) {
    if (pSample && pSample->m_bReleased && !pSample->m_bInUse)
        DestroySample(pSample);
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
