#pragma once
// The buffer base every driver derives its own kind from: the fade and its steps, the play and sample volumes, and
// the gain a volume sounds with.

#include "engine/sound/SoundDriver.h"

#include <cstdint>

namespace Engine::Sound {

// One playing instance of a sample, with its fade.
class CSoundDriver::CBuffer {
public:
    // Maps a fade level (0..1) to the fade gain.
    using FadeCurve = float (*)(float fLevel);

    CBuffer(CSoundDriver* pDriver, CSample* pSample) : m_pDriver(pDriver), m_pSample(pSample) {}
    CBuffer(const CBuffer&) = delete;
    CBuffer& operator=(const CBuffer&) = delete;
    virtual ~CBuffer();

    // Take and release the driver lock.
    virtual void Lock();
    virtual void Unlock();
    // Starts playing; true when it started.
    virtual bool Play(const CPlayParams& params) = 0;
    virtual bool Stop() = 0;
    // 1 when not playing or without output.
    virtual int32_t IsStopped() = 0;
    // The frame being played; for a looping stream reduced to the sample's length unless unwrapped.
    virtual uint32_t GetPosition(bool bUnwrapped) = 0;
    virtual bool Resume() = 0;
    virtual bool Pause() = 0;
    // Moves a streamed buffer to a frame and fills its output from there.
    virtual void SetPosition(uint32_t nFrame) = 0;
    // Apply the volume (through the gain below), pan and pitch; true when applied.
    virtual bool SetVolume(float fVolume) = 0;
    virtual bool SetPan(float fPan) = 0;
    virtual bool SetPitch(float fPitch) = 0;
    // Where the next play of a music buffer should start; the drivers take the start from Play instead.
    virtual void SetStartPosition(uint32_t nFrame) = 0;
    // Refills a streamed buffer (the driver's thread).
    virtual void Update() = 0;
    // Frees the output and the decoded data.
    virtual void Release() = 0;
    virtual void SetFadeCurve(FadeCurve pCurve);
    // Fades to silence over the seconds, stopping at the end when asked.
    virtual void FadeOut(float fSeconds, bool bStopAtEnd);
    virtual void FadeIn(float fSeconds);
    virtual void SetFadeLevel(float fLevel);
    virtual float GetSampleVolume();
    virtual void SetPlayVolume(float fVolume);
    virtual void SetSampleVolume(float fVolume);
    virtual bool IsFadeDone();

    // The linear gain a volume sounds with: fade gain x group volume x play volume x sample volume x volume.
    float GetGain(float fVolume) const;
    // Advances the fade by the seconds; a fade out that ends stops the buffer when it was asked to.
    void FadeStep(float fElapsed);

    const CPlayParams& GetPlayParams() const { return m_params; }
    bool IsActive() const { return m_bActive; }
    CSample* GetSample() const { return m_pSample; }
    float GetFadeLevel() const { return m_fFadeLevel; }
    float GetFadeRate() const { return m_fFadeRate; }
    float GetPlayVolume() const { return m_fPlayVolume; }
    bool IsDirty() const { return m_bDirty; }
    void SetDirty(bool bDirty) { m_bDirty = bDirty; }

protected:
    CSoundDriver* m_pDriver;
    CSample* m_pSample;
    CPlayParams m_params;
    bool m_bActive = false;
    float m_fFadeLevel = 1.0f;
    float m_fFadeRate = 0.0f;
    bool m_bFadeDone = true;
    bool m_bStopAtEnd = false;
    bool m_bDirty = false;
    float m_fPlayVolume = 1.0f;
    float m_fSampleVolume = 1.0f;
    FadeCurve m_pFadeCurve = nullptr;
};

}  // namespace Engine::Sound
