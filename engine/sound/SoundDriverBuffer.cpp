/*
 * Keeps the fade state and volumes that the drivers' buffers share and turns them into one linear
 * gain. FadeOut and FadeIn set a rate, FadeStep moves the level by it, and GetGain combines the
 * level with the group, play and sample volumes. Fade steps and changed play or sample volumes
 * only set the dirty flag; the output follows when a derived SetVolume asks for the gain again.
 * Apart from Lock and Unlock, nothing here takes the driver lock.
 */
#include "engine/sound/SoundDriverBuffer.h"

#include "engine/sound/SoundDriverSample.h"
#include "engine/sound/SoundManager.h"

#include <algorithm>

namespace Engine::Sound {

namespace {

float Clamp01(float fValue) { return std::clamp(fValue, 0.0f, 1.0f); }

}  // namespace

CSoundDriver::CBuffer::~CBuffer() = default;

void CSoundDriver::CBuffer::Lock() { m_pDriver->GetLock().Lock(); }

void CSoundDriver::CBuffer::Unlock() { m_pDriver->GetLock().Unlock(); }

void CSoundDriver::CBuffer::SetFadeCurve(FadeCurve pCurve) { m_pFadeCurve = pCurve; }

// The rate is in levels per second over the full range: 2 seconds give -0.5, so the fade lasts 2
// seconds from level 1 but 1 second from level 0.5.
void CSoundDriver::CBuffer::FadeOut(float fSeconds, bool bStopAtEnd) {
    m_fFadeRate = -1.0f / fSeconds;
    m_bFadeDone = false;
    m_bStopAtEnd = bStopAtEnd;
}

void CSoundDriver::CBuffer::FadeIn(float fSeconds) {
    m_fFadeRate = 1.0f / fSeconds;
    m_bFadeDone = false;
    m_bStopAtEnd = false;
}

void CSoundDriver::CBuffer::SetFadeLevel(float fLevel) { m_fFadeLevel = Clamp01(fLevel); }

float CSoundDriver::CBuffer::GetSampleVolume() { return m_fSampleVolume; }

void CSoundDriver::CBuffer::SetPlayVolume(float fVolume) {
    if (fVolume != m_fPlayVolume)
        m_bDirty = true;
    m_fPlayVolume = fVolume;
}

void CSoundDriver::CBuffer::SetSampleVolume(float fVolume) {
    if (fVolume != m_fSampleVolume)
        m_bDirty = true;
    m_fSampleVolume = fVolume;
}

bool CSoundDriver::CBuffer::IsFadeDone() { return m_bFadeDone; }

float CSoundDriver::CBuffer::GetGain(float fVolume) const {
    float fFade = Clamp01(m_fFadeLevel);
    if (m_pFadeCurve && m_fFadeLevel >= 0.0f && m_fFadeLevel <= 1.0f)
        fFade = m_pFadeCurve(m_fFadeLevel);
    const CSoundManager* pOwner = m_pDriver->GetOwner();
    const float fGroup = pOwner ? pOwner->GetGroupVolume(m_pSample->GetGroup()) : 1.0f;
    float fGain = fFade * fGroup;
    fGain = fGain * Clamp01(m_fPlayVolume);
    fGain = fGain * Clamp01(m_fSampleVolume);
    return fGain * fVolume;
}

void CSoundDriver::CBuffer::FadeStep(float fElapsed) {
    if (m_fFadeRate == 0.0f)
        return;
    const float fBefore = m_fFadeLevel;
    m_fFadeLevel += m_fFadeRate * fElapsed;
    // The level has to pass the end, not just reach it: a fade out standing at exactly 0 ends with
    // the next step.
    if (m_fFadeRate < 0.0f && m_fFadeLevel < 0.0f) {
        m_fFadeLevel = 0.0f;
        m_fFadeRate = 0.0f;
        m_bFadeDone = true;
        if (m_bStopAtEnd)
            Stop();
    } else if (m_fFadeRate > 0.0f && m_fFadeLevel > 1.0f) {
        m_fFadeLevel = 1.0f;
        m_fFadeRate = 0.0f;
        m_bFadeDone = true;
    }
    if (m_fFadeLevel != fBefore)
        m_bDirty = true;
}

}  // namespace Engine::Sound
