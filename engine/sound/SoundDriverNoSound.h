#pragma once
// The driver that plays nothing: every sample is silent and every operation succeeds, so the game runs without an
// audio output.

#include "engine/sound/SoundDriverSample.h"

#include <vector>

namespace Engine::Sound {

class CSoundDriver_NoSound : public CSoundDriver {
public:
    class CSample_NoSound;
    class CBuffer_NoSound;

    using CSoundDriver::CSoundDriver;
    // Destroys the samples released while in use that are still waiting.
    ~CSoundDriver_NoSound() override;
    // Nothing is listed: samples stay with the owner until it releases them.
    void AddSample(CSample* /*pSample*/) override {}
    // Destroys the sample when released and not in use. One released while in use waits, since the bank may later
    // drop its use without telling the driver: it goes with the next release, or with the driver.
    void ReleaseSample(CSample* pSample) override;
    CSample* FindSample(const char* /*pName*/) override { return nullptr; }
    void PauseGroup(uint8_t /*nGroup*/) override {}
    void ResumeGroup(uint8_t /*nGroup*/) override {}
    bool Init(const CSoundDriverParams& params, int32_t nSampleRate, uint32_t nFlags) override;
    void Done() override { m_bRunning = false; }
    CSample* CreateSample(int32_t nBufferCount, int32_t nGroup) override;

    // Samples released while in use, not destroyed yet.
    int32_t GetWaitingCount() const { return static_cast<int32_t>(m_waiting.size()); }

private:
    std::vector<CSample*> m_waiting;
};

class CSoundDriver_NoSound::CSample_NoSound : public CSoundDriver::CSample {
public:
    using CSample::CSample;
    void AddPart(const CString& /*fileName*/) override {}
    void AddDelay(double /*fSeconds*/) override {}
    void AddPostDelay(double /*fSeconds*/) override {}
    bool Prepare() override { return true; }
    uint32_t GetLength() override { return 0; }
    uint32_t GetSampleRate() override { return 0; }

protected:
    CBuffer* NewBuffer() override;
};

class CSoundDriver_NoSound::CBuffer_NoSound : public CSoundDriver::CBuffer {
public:
    using CBuffer::CBuffer;
    bool Play(const CPlayParams& /*params*/) override { return true; }
    bool Stop() override { return true; }
    int32_t IsStopped() override { return 1; }
    uint32_t GetPosition(bool /*bUnwrapped*/) override { return 0; }
    bool Resume() override { return true; }
    bool Pause() override { return true; }
    void SetPosition(uint32_t /*nFrame*/) override {}
    bool SetVolume(float /*fVolume*/) override { return true; }
    bool SetPan(float /*fPan*/) override { return true; }
    bool SetPitch(float /*fPitch*/) override { return true; }
    void SetStartPosition(uint32_t /*nFrame*/) override {}
    void Update() override {}
    void Release() override {}
    void SetFadeCurve(FadeCurve /*pCurve*/) override {}
    void FadeOut(float /*fSeconds*/, bool /*bStopAtEnd*/) override {}
    void FadeIn(float /*fSeconds*/) override {}
    void SetFadeLevel(float /*fLevel*/) override {}
    float GetSampleVolume() override { return 0.0f; }
    void SetPlayVolume(float /*fVolume*/) override {}
    void SetSampleVolume(float /*fVolume*/) override {}
    bool IsFadeDone() override { return true; }
};

}  // namespace Engine::Sound
