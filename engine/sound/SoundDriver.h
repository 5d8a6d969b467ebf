#pragma once
// The sound drivers the sound manager plays through: the driver, its samples (one sound each, possibly made of
// several files) and their buffers (one playing instance each), the records handed through them, and the registry
// that picks a driver at start-up by the "sound" settings. The driver that plays nothing always starts.

#include "engine/core/Mutex.h"
#include "engine/core/String.h"
#include "engine/reflection/TypeNode.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class CXMLElement;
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

// Fills the mixer's settings from the "sound" element (null: every default); absent or malformed values keep theirs.
void ReadMixerSettings(const CXMLElement* pSettings, CSoundOutputParams_DSound& params);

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

// One sound as the sound manager knows it, with its buffers.
class CSoundDriver::CSample {
public:
    CSample(CSoundDriver* pDriver, int32_t nBufferCount, int32_t nGroup)
        : m_pDriver(pDriver), m_nGroup(nGroup), m_nBufferCount(nBufferCount) {}
    CSample(const CSample&) = delete;
    CSample& operator=(const CSample&) = delete;
    virtual ~CSample();

    // Opens the named sound file (".ogg", ".wav", then the name itself) and appends it to the parts.
    virtual void AddPart(const CString& fileName) = 0;
    // Appends silence of a duration in seconds.
    virtual void AddDelay(double fSeconds) = 0;
    // Appends silence that pads the sound to a total duration in seconds.
    virtual void AddPostDelay(double fSeconds) = 0;
    // Opens the parts and creates the output of every buffer; false when the sample cannot sound.
    virtual bool Prepare() = 0;
    // Creates max(buffer count, 1) buffers.
    virtual bool CreateBuffers();
    // Plays on the first stopped buffer or, when all play, on the one furthest on; false without buffers.
    virtual bool Play(const CPlayParams& params);
    // Length in output frames.
    virtual uint32_t GetLength() = 0;
    // The driver's output rate, or 0 when the sample holds no frames.
    virtual uint32_t GetSampleRate() = 0;
    virtual CBuffer* GetBuffer(int32_t nIndex) const;
    virtual int32_t GetBufferCount() const;

    CSoundDriver* GetDriver() const { return m_pDriver; }
    int32_t GetGroup() const { return m_nGroup; }
    bool IsStreamed() const { return m_nBufferCount == 0; }
    CMutex& GetSampleLock() { return m_sampleLock; }
    const CString& GetName() const { return m_name; }
    void SetName(const CString& name) { m_name = name; }

    // Set by the owner just before it hands the sample back: nobody outside the driver refers to it.
    bool m_bReleased = false;
    // A released piece of music that must keep playing.
    bool m_bKept = false;
    // Held by a sample-bank entry.
    bool m_bInUse = false;
    bool m_bCreatedOnDemand = false;
    // Given to AddSample.
    bool m_bRegistered = false;
    bool m_bMarked = false;
    uint8_t m_nPauseGroup = 0;
    float m_fVolume = 1.0f;
    bool m_bPreload = false;

protected:
    // A new buffer of the driver's own kind for this sample.
    virtual CBuffer* NewBuffer() = 0;

    CSoundDriver* m_pDriver;
    int32_t m_nGroup;
    CString m_name;
    CMutex m_sampleLock;
    int32_t m_nBufferCount;
    std::vector<std::unique_ptr<CBuffer>> m_buffers;
};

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

// One entry of the driver registry.
class CSoundDriverFactory {
public:
    CSoundDriverFactory(const char* pLongName, const char* pShortName)
        : m_longName(pLongName), m_shortName(pShortName) {}
    virtual ~CSoundDriverFactory() = default;
    // A driver that passed Init, or null; the "sound" settings element (null: every default) is there for the
    // drivers with settings of their own.
    virtual CSoundDriver* Create(CSoundManager* pOwner, int32_t nSampleRate, uint32_t nFlags,
                                 const CXMLElement* pSettings) = 0;

    CString m_longName;
    CString m_shortName;
};

using CSoundDriverFactoryList = std::vector<CSoundDriverFactory*>;

// Fills an empty list with the drivers, in the order they are tried: "DirectSound", "DirectSoundMixer", "NoSound".
void CreateSoundDriverFactories(CSoundDriverFactoryList& list);
void DestroySoundDriverFactories(CSoundDriverFactoryList& list);
// The "Available Sound Drivers" log block.
void LogAvailableSoundDrivers(const CSoundDriverFactoryList& list);
// The driver the "sound" settings element names (null: every default), or the first that starts; null when none.
CSoundDriver* CreateSoundDriver(const CSoundDriverFactoryList& list, CSoundManager* pOwner,
                                const CXMLElement* pSettings);

}  // namespace Engine::Sound
