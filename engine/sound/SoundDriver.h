#pragma once
// The base of the sound drivers the sound manager plays through: the driver with its list of samples and pause
// groups, the parameters handed to its Init and the play records handed through it. Its samples (one sound each,
// possibly made of several files) are in SoundDriverSample.h, their buffers (one playing instance each) in
// SoundDriverBuffer.h, and the registry that picks a driver at start-up in SoundDriverFactory.h.

#include "engine/core/Mutex.h"
#include "engine/reflection/TypeNode.h"

#include <atomic>
#include <cstdint>
#include <vector>

class CSoundManager;

namespace Engine::Sound {

// Parameters handed to a driver's Init; drivers that need more derive their own.
class CSoundDriverParams {
    QV_CLASS_TYPE_NODE(CSoundDriverParams)
public:
    virtual ~CSoundDriverParams() = default;
};

// The output driver's parameters: the application's main window (opaque here, only handed on).
class CSoundDriverParams_DSound : public CSoundDriverParams {
    QV_CLASS_TYPE_NODE(CSoundDriverParams_DSound, CSoundDriverParams)
public:
    void* m_pWindow = nullptr;
};

// The software mixer's parameters.
class CSoundDriverParams_Mixer : public CSoundDriverParams {
    QV_CLASS_TYPE_NODE(CSoundDriverParams_Mixer, CSoundDriverParams)
public:
    bool m_bDecodeDuringMix = false;
    bool m_bCopyStreamedSamplesToMemory = true;
};

// The software mixer's parameters with its output: the main window and the wave dump switch.
class CSoundOutputParams_DSound : public CSoundDriverParams_Mixer {
    QV_CLASS_TYPE_NODE(CSoundOutputParams_DSound, CSoundDriverParams_Mixer)
public:
    void* m_pWindow = nullptr;
    bool m_bWriteSoundToFile = false;
};

class CSoundDriver {
public:
    class CSample;
    class CBuffer;

    // What a buffer is played with.
    struct CPlayParams {
        // Playback speed ratio; 1 is the sample's own rate.
        float m_fPitch = 1.0f;
        float m_fVolume = 1.0f;
        // -1 left to +1 right.
        float m_fPan = 0.0f;
        int32_t m_bLoop = 0;
        // The frame a streamed buffer starts at; -1 goes on from where the stream stands.
        int32_t m_nStartPosition = 0;
        float m_fFadeLevel = 1.0f;
        float m_fPlayVolume = 1.0f;
        float m_fSampleVolume = 1.0f;
    };

    // Called by the fade pass with the user value and the seconds since the last pass.
    using StepCallback = void (*)(void* pUser, float fElapsed);

    explicit CSoundDriver(CSoundManager* pOwner) : m_pOwner(pOwner) {}
    CSoundDriver(const CSoundDriver&) = delete;
    CSoundDriver& operator=(const CSoundDriver&) = delete;
    // Destroys the samples still listed.
    virtual ~CSoundDriver();

    // Lists a completed sample; the driver owns it from now on.
    virtual void AddSample(CSample* pSample);
    // Destroys a released sample that is neither kept nor in use; otherwise leaves it for the driver's threads.
    virtual void ReleaseSample(CSample* pSample);
    // The first listed sample of exactly that name, taken back from release; null when none.
    virtual CSample* FindSample(const char* pName);
    // Pauses every buffer of the samples in the pause group (0 or 1).
    virtual void PauseGroup(uint8_t nGroup);
    // Resumes the pause group's buffers.
    virtual void ResumeGroup(uint8_t nGroup);
    // Makes the driver ready to play at the rate; flags: bit 0 mono, bit 1 8-bit. False when it cannot play.
    virtual bool Init(const CSoundDriverParams& params, int32_t nSampleRate, uint32_t nFlags) = 0;
    // Stops the driver's threads, destroys every listed sample and releases the output.
    virtual void Done() = 0;
    // A new sample of the driver's own kind; 0 buffers makes a streamed sample.
    virtual CSample* CreateSample(int32_t nBufferCount, int32_t nGroup) = 0;
    // Whether the calling thread is the driver's own; a driver without threads never has one.
    virtual bool IsDriverThread() const { return false; }

    void SetStepCallback(StepCallback pCallback, void* pUser) {
        m_pStepCallback = pCallback;
        m_pStepUser = pUser;
    }
    StepCallback GetStepCallback() const { return m_pStepCallback; }
    void* GetStepUser() const { return m_pStepUser; }
    int32_t GetSampleRate() const { return m_nSampleRate; }
    bool IsRunning() const { return m_bRunning; }
    CMutex& GetLock() { return m_lock; }
    CSoundManager* GetOwner() const { return m_pOwner; }
    int32_t GetSampleCount();
    CSample* GetSample(int32_t nIndex);

protected:
    // The sample-list lock is polled, never waited for, so no thread blocks on it while holding the driver lock
    // against a thread that holds it.
    void LockSampleList();
    void UnlockSampleList() { m_sampleListLock.Unlock(); }
    // Destroys a sample nobody else reaches any more, once no thread works on it.
    static void DestroySample(CSample* pSample);
    // Calls the action on every buffer of the listed samples in the pause group, under the driver lock.
    template <class TAction>
    void ForEachBufferOfGroup(uint8_t nGroup, TAction action);

    StepCallback m_pStepCallback = nullptr;
    void* m_pStepUser = nullptr;
    int32_t m_nSampleRate = 0;
    CMutex m_lock;
    CSoundManager* m_pOwner;
    CMutex m_sampleListLock;
    std::vector<CSample*> m_samples;
    // Read by the driver's threads while the application's thread sets them.
    std::atomic<bool> m_bRunning{false};
    std::atomic<bool> m_bStop{false};
};

}  // namespace Engine::Sound
