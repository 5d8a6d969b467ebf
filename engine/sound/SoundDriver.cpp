#include "engine/sound/SoundDriver.h"

#include "engine/core/Logger.h"
#include "engine/core/XMLFile.h"
#include "engine/sound/SoundDriverDSound.h"
#include "engine/sound/SoundDriverNoSound.h"
#include "engine/sound/SoundOutputDSound.h"
#include "engine/sound/SoundManager.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

namespace Engine::Sound {

namespace {

// Makes the driver, hands it its parameters and keeps it only when Init accepts them.
template <class TDriver>
CSoundDriver* CreateInitialized(CSoundManager* pOwner, const CSoundDriverParams& params, int32_t nSampleRate,
                                uint32_t nFlags) {
    auto* pDriver = new TDriver(pOwner);
    if (!pDriver->Init(params, nSampleRate, nFlags)) {
        delete pDriver;
        return nullptr;
    }
    return pDriver;
}

// The main window is not known to the registry; the output ignores it here.
class CDSoundFactory : public CSoundDriverFactory {
public:
    CDSoundFactory() : CSoundDriverFactory("DirectSound", "DSound") {}
    CSoundDriver* Create(CSoundManager* pOwner, int32_t nSampleRate, uint32_t nFlags, const CXMLElement*) override {
        return CreateInitialized<CSoundDriver_DSound>(pOwner, CSoundDriverParams_DSound(), nSampleRate, nFlags);
    }
};

class CDSoundMixerFactory : public CSoundDriverFactory {
public:
    CDSoundMixerFactory() : CSoundDriverFactory("DirectSoundMixer", "DSoundMixer") {}
    CSoundDriver* Create(CSoundManager* pOwner, int32_t nSampleRate, uint32_t nFlags,
                         const CXMLElement* pSettings) override {
        CSoundOutputParams_DSound params;
        ReadMixerSettings(pSettings, params);
        return CreateInitialized<CSoundOutput_DSound>(pOwner, params, nSampleRate, nFlags);
    }
};

class CNoSoundFactory : public CSoundDriverFactory {
public:
    CNoSoundFactory() : CSoundDriverFactory("NoSound", "NoSound") {}
    CSoundDriver* Create(CSoundManager* pOwner, int32_t nSampleRate, uint32_t nFlags, const CXMLElement*) override {
        return CreateInitialized<CSoundDriver_NoSound>(pOwner, CSoundDriverParams(), nSampleRate, nFlags);
    }
};

const CXMLAttr* FindAttr(const CXMLElement* pElement, const char* pName) {
    if (!pElement)
        return nullptr;
    const int index = pElement->GetAttributes().FindIndex(pName);
    return index < 0 ? nullptr : &pElement->GetAttributes()[index];
}

void ReadBool(const CXMLElement* pSettings, const char* pName, bool& bValue) {
    if (const CXMLAttr* pAttr = FindAttr(pSettings, pName))
        pAttr->TryGetBoolValue(bValue);
}

bool Matches(const CString& name, const CSoundDriverFactory& factory) {
    return name.CompareNoCase(factory.m_longName) == 0 || name.CompareNoCase(factory.m_shortName) == 0;
}

float Clamp01(float fValue) { return std::clamp(fValue, 0.0f, 1.0f); }

}  // namespace

void ReadMixerSettings(const CXMLElement* pSettings, CSoundOutputParams_DSound& params) {
    ReadBool(pSettings, "decode_during_mix", params.m_bDecodeDuringMix);
    ReadBool(pSettings, "copy_streamed_samples_to_memory", params.m_bCopyStreamedSamplesToMemory);
    ReadBool(pSettings, "write_sound_to_file", params.m_bWriteSoundToFile);
}

// The driver.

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

// Samples.

CSoundDriver::CSample::~CSample() {
    while (!m_buffers.empty())
        m_buffers.pop_back();
}

bool CSoundDriver::CSample::CreateBuffers() {
    const int32_t nCount = std::max(m_nBufferCount, 1);
    m_buffers.clear();
    for (int32_t i = 0; i < nCount; ++i)
        m_buffers.emplace_back(NewBuffer());
    return true;
}

bool CSoundDriver::CSample::Play(const CPlayParams& params) {
    std::lock_guard<CMutex> lock(m_pDriver->GetLock());
    CBuffer* pChosen = nullptr;
    uint32_t nFurthest = 0;
    for (const auto& pBuffer : m_buffers) {
        if (pBuffer->IsStopped() == 1) {
            pChosen = pBuffer.get();
            break;
        }
        const uint32_t nPosition = pBuffer->GetPosition(false);
        if (!pChosen || nPosition > nFurthest) {
            pChosen = pBuffer.get();
            nFurthest = nPosition;
        }
    }
    if (!pChosen)
        return false;
    pChosen->Play(params);
    return true;
}

CSoundDriver::CBuffer* CSoundDriver::CSample::GetBuffer(int32_t nIndex) const {
    return nIndex >= 0 && nIndex < GetBufferCount() ? m_buffers[static_cast<size_t>(nIndex)].get() : nullptr;
}

int32_t CSoundDriver::CSample::GetBufferCount() const { return static_cast<int32_t>(m_buffers.size()); }

// Buffers.

CSoundDriver::CBuffer::~CBuffer() = default;

void CSoundDriver::CBuffer::Lock() { m_pDriver->GetLock().Lock(); }

void CSoundDriver::CBuffer::Unlock() { m_pDriver->GetLock().Unlock(); }

void CSoundDriver::CBuffer::SetFadeCurve(FadeCurve pCurve) { m_pFadeCurve = pCurve; }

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

// The registry.

void CreateSoundDriverFactories(CSoundDriverFactoryList& list) {
    list.push_back(new CDSoundFactory());
    list.push_back(new CDSoundMixerFactory());
    list.push_back(new CNoSoundFactory());
}

void DestroySoundDriverFactories(CSoundDriverFactoryList& list) {
    for (CSoundDriverFactory* pFactory : list)
        delete pFactory;
    list.clear();
}

void LogAvailableSoundDrivers(const CSoundDriverFactoryList& list) {
    CLogger& log = CLogger::GetInstance();
    log.BeginBlock("Available Sound Drivers");
    for (const CSoundDriverFactory* pFactory : list)
        log.Printf("%s", pFactory->m_longName.CStr());
    log.EndBlock();
}

CSoundDriver* CreateSoundDriver(const CSoundDriverFactoryList& list, CSoundManager* pOwner,
                                const CXMLElement* pSettings) {
    CString name;
    uint32_t nRate = 44100;
    bool bStereo = true, b16Bit = true;
    if (const CXMLAttr* pAttr = FindAttr(pSettings, "driver"))
        name = pAttr->GetValue();
    if (const CXMLAttr* pAttr = FindAttr(pSettings, "output_samplerate")) {
        uint32_t nValue = 0;
        // A rate of 0 would divide every rate conversion by zero: it counts as malformed.
        if (pAttr->TryGetUIntValue(nValue) && nValue != 0 && nValue <= INT32_MAX)
            nRate = nValue;
    }
    ReadBool(pSettings, "output_stereo", bStereo);
    ReadBool(pSettings, "output_16bit", b16Bit);
    const uint32_t nFlags = (bStereo ? 0u : 1u) | (b16Bit ? 0u : 2u);

    LogAvailableSoundDrivers(list);
    CLogger& log = CLogger::GetInstance();
    if (!name.IsEmpty()) {
        const bool bKnown = std::any_of(list.begin(), list.end(),
                                        [&](const CSoundDriverFactory* pFactory) { return Matches(name, *pFactory); });
        if (!bKnown) {
            log.Printf("Can't find sound driver by name '%s', using default", name.CStr());
            name.Clear();
        }
    }
    for (CSoundDriverFactory* pFactory : list) {
        if (!name.IsEmpty() && !Matches(name, *pFactory))
            continue;
        log.BeginBlock(CString::Format("Initializing '%s'...", pFactory->m_longName.CStr()).CStr());
        CSoundDriver* pDriver = pFactory->Create(pOwner, static_cast<int32_t>(nRate), nFlags, pSettings);
        log.EndBlock();
        if (pDriver)
            return pDriver;
        log.Printf("Initialization of '%s' failed", pFactory->m_longName.CStr());
    }
    return nullptr;
}

}  // namespace Engine::Sound
