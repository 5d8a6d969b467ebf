#pragma once
// The driver that plays every buffer as a DirectSound buffer and lets DirectSound mix them. A static sample is
// decoded whole into its first buffer, and its other buffers are duplicates sharing that data; a streamed sample
// plays from a looping ring of four units that the driver's main thread refills behind the play cursor. The main
// thread also runs the fades and deletes released samples.

#include "engine/core/Mutex.h"
#include "engine/sound/SamplePartList.h"
#include "engine/sound/SoundDriverSample.h"
#include "engine/sound/SoundDriverThreaded.h"

#include <cstdint>
#include <vector>

class IDirectSound;
class IDirectSoundBuffer;

namespace Engine::Sound {

class CSoundDriver_DSound : public CSoundDriver_Threaded {
public:
    class CSample_DSound;
    class CBuffer_DSound;

    // Frames of one unit of a streamed ring (0.4 s at 44100 Hz); the ring holds four.
    static constexpr uint32_t kUnitFrames = 17640;
    static constexpr int32_t kUnits = 4;
    // Output buffer flags: current position 2, global focus, volume, pan and frequency control, and the location.
    static constexpr uint32_t kBufferFlagsSoftware = 0x180E8;

    using CSoundDriver_Threaded::CSoundDriver_Threaded;
    ~CSoundDriver_DSound() override;

    bool Init(const CSoundDriverParams& params, int32_t nSampleRate, uint32_t nFlags) override;
    void Done() override;
    CSample* CreateSample(int32_t nBufferCount, int32_t nGroup) override;

    // One pass of the main thread: sweep, fades at most every 100 ms of the clock, refills of streamed samples.
    void RefillPass();

    IDirectSound* GetDirectSound() const { return m_pDS; }

    // A linear gain in DirectSound's hundredths of a decibel, -10000..0.
    static int32_t GainToVolume(float fGain);
    // A pan (-1 left .. 1 right) as DirectSound's pan: the side away from the pan is attenuated.
    static int32_t PanToDirectSound(float fPan);
    // A pitch ratio as a buffer frequency at the output rate; 1 gives the rate exactly.
    static uint32_t PitchToFrequency(float fPitch, int32_t nRate);

protected:
    static void MainLoop(void* pDriver);

    IDirectSound* m_pDS = nullptr;
    void* m_pWindow = nullptr;
    uint32_t m_nLastFade = 0;
};

// The sample both DirectSound drivers share: the parts, the state of their conversion to the output rate, and a
// second lock for the software mixer.
class CSoundDriver_DSound::CSample_DSound : public CSoundDriver::CSample {
public:
    using CSample::CSample;
    // Releases the buffers, last first.
    ~CSample_DSound() override;

    void AddPart(const CString& fileName) override;
    void AddDelay(double fSeconds) override { m_parts.AddDelay(fSeconds); }
    void AddPostDelay(double fSeconds) override { m_parts.AddPostDelay(fSeconds); }
    bool Prepare() override;
    uint32_t GetLength() override { return m_parts.GetLength(m_rate); }
    uint32_t GetSampleRate() override;

    CSamplePartList& GetParts() { return m_parts; }
    CSampleRateState& GetRateState() { return m_rate; }
    CMutex& GetSecondLock() { return m_secondLock; }
    // The output frame the parts stand at: source position (with loops when asked) x 256 + fraction over the step.
    uint64_t GetPartsOutputPosition(bool bWithLoops);
    // Opens the parts and works out the step to the driver's output rate; false when the parts cannot be opened.
    bool OpenParts();

protected:
    CBuffer* NewBuffer() override;

    CSampleRateState m_rate;
    CSamplePartList m_parts;
    CMutex m_secondLock;
};

class CSoundDriver_DSound::CBuffer_DSound : public CSoundDriver::CBuffer {
public:
    CBuffer_DSound(CSoundDriver* pDriver, CSample* pSample);
    ~CBuffer_DSound() override;

    bool Play(const CPlayParams& params) override;
    bool Stop() override;
    int32_t IsStopped() override;
    uint32_t GetPosition(bool bUnwrapped) override;
    bool Resume() override;
    bool Pause() override;
    void SetPosition(uint32_t nFrame) override;
    bool SetVolume(float fVolume) override;
    bool SetPan(float fPan) override;
    bool SetPitch(float fPitch) override;
    void SetStartPosition(uint32_t /*nFrame*/) override {}
    void Update() override;
    void Release() override;

    // Buffer 0 of a sample: decodes a static sound into a buffer of its own size, or makes the four-unit ring of a
    // stream. False when the sample cannot sound.
    bool CreateOutput();
    // Another buffer of the sample: a duplicate of buffer 0's DirectSound buffer.
    bool Duplicate(const CBuffer_DSound& first);

    IDirectSoundBuffer* GetDirectSoundBuffer() const { return m_pDSB; }
    bool IsEndReached() const { return m_bEndReached; }
    int64_t GetUnitStart(int32_t nUnit) const { return m_nUnitStarts[nUnit]; }
    int64_t GetNextUnitStart() const { return m_nNextUnitStart; }
    int64_t GetStreamPosition() const { return m_nStreamPosition; }

private:
    CSample_DSound* Sample() const { return static_cast<CSample_DSound*>(m_pSample); }
    bool IsStreamed() const { return m_pSample->IsStreamed(); }
    int32_t GetFrameBytes() const { return Sample()->GetParts().GetBytesPerFrame(); }
    // Reads the next unit of sound into the staged data, silence after what the parts gave; the bytes read.
    int32_t ReadStagedUnit();
    // Zeroes the whole ring and the staged unit.
    void ClearRing();

    std::vector<uint8_t> m_staged;
    uint32_t m_nUnitSize = 0;
    bool m_bEndReached = false;
    IDirectSoundBuffer* m_pDSB = nullptr;
    int32_t m_nLastUnitWritten = -1;
    int64_t m_nNextUnitStart = -1;
    int64_t m_nUnitStarts[kUnits] = {-1, -1, -1, -1};
    int64_t m_nPausedPosition = -1;
    int64_t m_nStreamPosition = -1;
};

}  // namespace Engine::Sound
