#pragma once
// The sample base every driver derives its own kind from: the sound's buffers, its flags for the sound manager and
// the choice of the buffer a play goes to.

#include "engine/core/Mutex.h"
#include "engine/core/String.h"
#include "engine/sound/SoundDriver.h"
#include "engine/sound/SoundDriverBuffer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine::Sound {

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

}  // namespace Engine::Sound
