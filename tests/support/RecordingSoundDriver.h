#pragma once
// A sound driver for tests: its buffers answer IsStopped and GetPosition as the test scripts them and record every
// call, and its samples record the parts they are given. The base driver's own behaviour (buffer choice, release,
// pause groups, volume, fades) runs unchanged on top of them.

#include "engine/sound/SoundDriverSample.h"

namespace Engine::Sound {
class CSampleBankFile;
}

#include <string>
#include <vector>

namespace TestSupport {

class CRecordingSoundDriver : public Engine::Sound::CSoundDriver {
public:
    class CRecordingSample;
    class CRecordingBuffer;

    using CSoundDriver::CSoundDriver;
    ~CRecordingSoundDriver() override;

    // Answers m_bInitResult.
    bool Init(const Engine::Sound::CSoundDriverParams& params, int32_t nSampleRate, uint32_t nFlags) override;
    void Done() override;
    CSample* CreateSample(int32_t nBufferCount, int32_t nGroup) override;

    bool m_bInitResult = true;
    uint32_t m_nInitFlags = 0;
    // The length (frames) and rate every sample made from now on answers, as if its file held that sound; by default
    // none, as for a file that is not there.
    uint32_t m_nNewSampleLength = 0;
    uint32_t m_nNewSampleRate = 0;
    // Driver-level events: "Init", "Done", "destroyed <sample name>".
    std::vector<std::string> m_events;
    // Every call of every buffer as "<sample name>: <call>", in the order they came.
    std::vector<std::string> m_bufferCalls;
};

class CRecordingSoundDriver::CRecordingSample : public Engine::Sound::CSoundDriver::CSample {
public:
    using CSample::CSample;
    ~CRecordingSample() override;
    void AddPart(const Engine::CString& fileName) override { m_calls.push_back("AddPart " + std::string(fileName.CStr())); }
    void AddDelay(double fSeconds) override { m_calls.push_back("AddDelay " + std::to_string(fSeconds)); }
    void AddPostDelay(double fSeconds) override { m_calls.push_back("AddPostDelay " + std::to_string(fSeconds)); }
    bool Prepare() override;
    // Answers false, making no buffers, when m_bCreateBuffersResult is cleared.
    bool CreateBuffers() override { return m_bCreateBuffersResult && CSample::CreateBuffers(); }
    uint32_t GetLength() override { return m_nLength; }
    uint32_t GetSampleRate() override { return m_nSampleRate; }
    CRecordingBuffer* GetRecordingBuffer(int32_t nIndex) const;

    uint32_t m_nLength = 0;
    uint32_t m_nSampleRate = 0;
    bool m_bPrepareResult = true;
    bool m_bCreateBuffersResult = true;
    std::vector<std::string> m_calls;

protected:
    CBuffer* NewBuffer() override;
};

class CRecordingSoundDriver::CRecordingBuffer : public Engine::Sound::CSoundDriver::CBuffer {
public:
    using CBuffer::CBuffer;
    // Records "Play" and keeps the parameters; the scripted state does not change.
    bool Play(const CPlayParams& params) override;
    bool Stop() override;
    int32_t IsStopped() override { return m_nStopped; }
    uint32_t GetPosition(bool /*bUnwrapped*/) override { return m_nPosition; }
    bool Resume() override;
    bool Pause() override;
    void SetPosition(uint32_t nFrame) override;
    // Records the volume and the gain it sounds with.
    bool SetVolume(float fVolume) override;
    bool SetPan(float fPan) override;
    bool SetPitch(float fPitch) override;
    void SetStartPosition(uint32_t nFrame) override;
    void Update() override;
    void Release() override;

    int32_t m_nStopped = 1;
    uint32_t m_nPosition = 0;
    float m_fLastGain = -1.0f;
    std::vector<std::string> m_calls;

private:
    // Into the buffer's calls and the driver's list of all buffer calls.
    void Record(const std::string& call);
};

// How often the effect of the id in the part started playing on the recording driver so far (its buffers' "Play"
// calls); 0 without a part, or for an effect the part lacks or never made.
int CountEffectPlays(const Engine::Sound::CSampleBankFile* pPart, const char* pId);

}  // namespace TestSupport
