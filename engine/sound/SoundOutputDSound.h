#pragma once
// The software mixer's output: one looping 16-bit stereo DirectSound buffer of four segments of 1024 frames. The
// mix thread fills the segment just behind the one playing; with the wave dump on, every mixed segment is also kept
// and written to "sound.wav" at Done.

#include "engine/sound/SoundDriverMixer.h"
#include "engine/sound/WaveDump.h"

#include <atomic>
#include <memory>
#include <vector>

namespace Engine::Sound {

class CSoundOutput_DSound : public CSoundDriver_Mixer {
public:
    static constexpr int32_t kSegments = 4;
    // Output buffer flags: current position 2, global focus and the location.
    static constexpr uint32_t kOutputFlagsSoftware = 0x18008;

    using CSoundDriver_Mixer::CSoundDriver_Mixer;
    // Done when still running; a failure to write the dump is logged.
    ~CSoundOutput_DSound() override;

    bool Init(const CSoundDriverParams& params, int32_t nSampleRate, uint32_t nFlags) override;
    // Ends the mix thread, then the stream thread, destroys the samples, releases the output and writes the dump.
    void Done() override;
    void StopOutput() override;
    void StartOutput() override;

    // One pass of the mix thread: mixes into the segment behind the playing one, once per segment.
    void MixPass();

    IDirectSoundBuffer* GetOutputBuffer() const { return m_pDSB; }
    int32_t GetLastSegmentWritten() const { return m_nLastSegment; }
    uint32_t GetSegmentSize() const { return m_nSegmentSize; }
    const CWaveDump* GetWaveDump() const { return m_pDump.get(); }

private:
    static void MixLoop(void* pDriver);

    IDirectSound* m_pDS = nullptr;
    IDirectSoundBuffer* m_pDSB = nullptr;
    void* m_pWindow = nullptr;
    uint32_t m_nSegmentSize = 0;
    int32_t m_nLastSegment = -1;
    std::unique_ptr<CWaveDump> m_pDump;
    std::atomic<bool> m_bStopMix{false};
    std::vector<int16_t> m_segment;
};

}  // namespace Engine::Sound
