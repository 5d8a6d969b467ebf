#pragma once
// The software mixer: every playing buffer is mixed by the driver itself into passes of 1024 frames of 16-bit
// stereo, which an output (CSoundOutput_DSound) plays. Static sounds are decoded whole, or, for IMA ADPCM when asked,
// decoded while mixing; streamed sounds play from a ring of four units that a stream thread refills behind the
// read position. Fades advance by mixed time.

#include "engine/sound/SoundDriverDSound.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace Engine::Sound {

class CSoundDriver_Mixer : public CSoundDriver_Threaded {
public:
    class CSample_Mixer;
    class CBuffer_Mixer;

    // Frames of one mixing pass.
    static constexpr uint32_t kPassFrames = 1024;
    static constexpr uint32_t kUnitFrames = CSoundDriver_DSound::kUnitFrames;
    static constexpr int32_t kUnits = CSoundDriver_DSound::kUnits;

    using CSoundDriver_Threaded::CSoundDriver_Threaded;

    // Pausing marks the group; the output stops while both groups are paused and starts when neither is.
    void PauseGroup(uint8_t nGroup) override;
    void ResumeGroup(uint8_t nGroup) override;
    // Takes the mixer's settings and logs them; true.
    bool Init(const CSoundDriverParams& params, int32_t nSampleRate, uint32_t nFlags) override;
    CSample* CreateSample(int32_t nBufferCount, int32_t nGroup) override;
    // Stops and starts the output.
    virtual void StopOutput() = 0;
    virtual void StartOutput() = 0;

    // Mixes one pass of every playing buffer into interleaved stereo (saturated to 16 bits), then, when the driver
    // lock is free, sweeps released samples and runs the fade pass every 0.1 s of mixed sound.
    void MixSegment(int16_t* pOut);
    // One pass of the stream thread: refills the streamed samples the mixing queued, last queued first.
    void StreamPass();
    // Queues a streamed sample for the stream thread unless it is queued already (the sample-list lock held).
    void QueueStream(CSample* pSample);
    void RemoveFromStreamQueue(CSample* pSample);

    bool IsDecodeDuringMix() const { return m_bDecodeDuringMix; }
    bool IsCopyStreamedSamplesToMemory() const { return m_bCopyStreamedSamplesToMemory; }
    bool IsGroupPaused(int32_t nGroup) const { return m_bGroupPaused[nGroup & 1]; }
    uint32_t GetFramesMixed() const { return m_nFramesMixed; }
    // The shared scratch area of the buffers that decode while mixing (the mix thread only).
    std::vector<uint8_t>& GetDecodeScratch() { return m_decodeScratch; }

protected:
    static void StreamLoop(void* pDriver);
    // Removes the last queued sample whose lock is free and returns it with its lock taken; null when none is
    // (the sample-list lock held).
    CSample* TakeQueuedStream();

    double m_fFadeInterval = 0.1;
    double m_fStreamSleep = 0.01;
    std::atomic<bool> m_bGroupPaused[2] = {false, false};
    // Read by the application's thread while the mix thread counts.
    std::atomic<uint32_t> m_nFramesMixed{0};
    uint32_t m_nFramesAtLastFade = 0;
    bool m_bDecodeDuringMix = false;
    bool m_bCopyStreamedSamplesToMemory = true;
    // Guarded by the sample-list lock.
    std::vector<CSample*> m_streamQueue;
    std::vector<int32_t> m_sums;
    std::vector<uint8_t> m_decodeScratch;
    CThread m_mixThread;
};

class CSoundDriver_Mixer::CSample_Mixer : public CSoundDriver_DSound::CSample_DSound {
public:
    using CSample_DSound::CSample_DSound;
    // Leaves the stream queue first.
    ~CSample_Mixer() override;
    bool Prepare() override;
    // Whether some active buffer plays.
    bool HasPlayingBuffer() const;

protected:
    CBuffer* NewBuffer() override;
};

class CSoundDriver_Mixer::CBuffer_Mixer : public CSoundDriver::CBuffer {
public:
    using CBuffer::CBuffer;
    ~CBuffer_Mixer() override;

    bool Play(const CPlayParams& params) override;
    bool Stop() override;
    int32_t IsStopped() override { return m_bPlaying ? 0 : 1; }
    uint32_t GetPosition(bool bUnwrapped) override;
    bool Resume() override;
    bool Pause() override;
    void SetPosition(uint32_t nFrame) override;
    // Stores the gain the mixing uses.
    bool SetVolume(float fVolume) override;
    // The mixer has neither pan nor pitch.
    bool SetPan(float /*fPan*/) override { return true; }
    bool SetPitch(float /*fPitch*/) override { return true; }
    void SetStartPosition(uint32_t /*nFrame*/) override {}
    void Update() override;
    void Release() override;

    // Buffer 0: decodes a static sound (or marks it for decoding while mixing) or makes the ring of a stream.
    bool CreateOutput();
    // Another buffer of the sample: reads buffer 0's sound.
    void ShareFirst(const CBuffer_Mixer& first);
    // Adds up to nFrames of this buffer's sound to the stereo sums and moves the read position (mix thread).
    void Mix(int32_t* pSums, uint32_t nFrames);

    bool IsPlaying() const { return m_bPlaying; }
    bool IsDecoding() const { return m_bDecoding; }
    float GetMixGain() const { return m_fGain; }
    uint32_t GetReadPosition() const { return m_nRead; }
    int64_t GetUnitStart(int32_t nUnit) const { return m_nUnitStarts[nUnit]; }

private:
    CSoundDriver_DSound::CSample_DSound* Sample() const {
        return static_cast<CSoundDriver_DSound::CSample_DSound*>(m_pSample);
    }
    CSoundDriver_Mixer* Driver() const { return static_cast<CSoundDriver_Mixer*>(m_pDriver); }
    // The static sound: buffer 0's data.
    const std::vector<uint8_t>& StaticData() const { return m_pFirst ? m_pFirst->m_data : m_data; }
    // Frames a static buffer plays: the decoded data's, or the sample's length when it decodes while mixing.
    uint32_t GetStaticFrames();
    // Reads one unit of sound into a unit of the ring, silence after what the parts gave; the bytes read.
    int32_t ReadUnit(int32_t nUnit);
    void MixStatic(int32_t* pSums, uint32_t nFrames, uint32_t& nRead, int32_t nGain);
    void MixDecoding(int32_t* pSums, uint32_t nFrames, uint32_t& nRead, int32_t nGain);

    const CBuffer_Mixer* m_pFirst = nullptr;
    std::vector<uint8_t> m_data;
    uint32_t m_nUnitSize = 0;
    int32_t m_nLastUnitRefilled = -1;
    // Shared with the mix thread, and with GetPosition, which reads the unit starts the refills write.
    std::atomic<int64_t> m_nUnitStarts[kUnits] = {-1, -1, -1, -1};
    std::atomic<uint32_t> m_nRead{0};
    std::atomic<int64_t> m_nReported{-1};
    std::atomic<bool> m_bPlaying{false};
    std::atomic<bool> m_bPaused{false};
    std::atomic<float> m_fGain{1.0f};
    int64_t m_nStreamPosition = -1;
    bool m_bDecoding = false;
};

}  // namespace Engine::Sound
