/*
 * Feeds the software mixer's output into a looping DirectSound buffer used as a ring of segments.
 * Init creates the ring, starts it playing and then starts the threads; the mix thread polls the
 * play cursor and refills one segment each time the cursor enters a new one. Done must stop both
 * threads before it frees what they use.
 */
#include "engine/sound/SoundOutputDSound.h"

#include "engine/core/DirectXDrivers.h"
#include "engine/core/Exception.h"
#include "engine/core/Logger.h"
#include "engine/platform/dsound/DSound.h"
#include "engine/sound/DSoundOutputBuffer.h"

namespace Engine::Sound {

CSoundOutput_DSound::~CSoundOutput_DSound() {
    // Done can throw when the dump cannot be written, and an exception that leaves a destructor
    // ends the program.
    try {
        Done();
    } catch (const CException& e) {
        CLogger::GetInstance().Printf("%s", e.GetMessage().CStr());
    }
}

bool CSoundOutput_DSound::Init(const CSoundDriverParams& params, int32_t nSampleRate, uint32_t nFlags) {
    if (!CSoundDriver_Mixer::Init(params, nSampleRate, nFlags) || !CDirectXDrivers::DSInit())
        return false;
    m_pDS = CDirectXDrivers::GetDirectSound();
    // Parameters of another kind give null here, which means no window and no dump.
    const auto* pParams = dynamic_cast<const CSoundOutputParams_DSound*>(&params);
    m_pWindow = pParams ? pParams->m_pWindow : nullptr;
    // A frame is 4 bytes, two channels of 16 bits, so four segments of 1024 frames make 16384
    // bytes.
    if (m_pDS && DSSucceeded(m_pDS->SetCooperativeLevel(m_pWindow, DSSCL_PRIORITY)))
        m_pDSB = CreateOutputBuffer(m_pDS, kOutputFlagsSoftware, kPassFrames * 4 * kSegments, 2, 16,
                                    static_cast<uint32_t>(nSampleRate));
    if (!m_pDSB) {
        // The reference DSInit took goes back whichever step failed.
        m_pDS = nullptr;
        CDirectXDrivers::DSDone();
        return false;
    }
    m_nSegmentSize = kPassFrames * 4;
    m_segment.assign(size_t{kPassFrames} * 2, 0);
    if (pParams && pParams->m_bWriteSoundToFile)
        m_pDump = std::make_unique<CWaveDump>(static_cast<uint32_t>(nSampleRate));
    m_nSampleRate = nSampleRate;
    // No segment has index -1, so the first MixPass always has one to fill.
    m_nLastSegment = -1;
    // Both stop flags must be down before the threads start, or their loops would end at once.
    m_bStop = false;
    m_bStopMix = false;
    m_bRunning = true;
    WriteSpan(m_pDSB, 0, m_nSegmentSize * kSegments, nullptr, 0);
    m_pDSB->Play(0, 0, DSBPLAY_LOOPING);
    if (m_bThreadsEnabled) {
        StartThread(m_mainThread, &CSoundDriver_Mixer::StreamLoop, this, false);
        StartThread(m_mixThread, &CSoundOutput_DSound::MixLoop, this, true);
    }
    return true;
}

void CSoundOutput_DSound::Done() {
    // Makes a second call harmless, such as the destructor's after an explicit Done.
    if (!m_bRunning)
        return;
    m_bStopMix = true;
    m_mixThread.Wait();
    m_bStop = true;
    m_mainThread.Wait();
    DestroyAllSamples();
    const uint32_t nRefs = m_pDSB->Release();
    CLogger::GetInstance().Printf("m_pDSB->Release() : %d", static_cast<int>(nRefs));
    m_pDSB = nullptr;
    CDirectXDrivers::DSDone();
    m_pDS = nullptr;
    // Write may throw, so the dump moves to a local and m_bRunning is cleared first: the driver is
    // then fully shut down, and the dump is freed either way.
    const std::unique_ptr<CWaveDump> pDump = std::move(m_pDump);
    m_bRunning = false;
    if (pDump)
        pDump->Write("sound.wav");
}

void CSoundOutput_DSound::StopOutput() {
    if (m_pDSB)
        m_pDSB->Stop();
}

void CSoundOutput_DSound::StartOutput() {
    if (m_pDSB)
        m_pDSB->Play(0, 0, DSBPLAY_LOOPING);
}

void CSoundOutput_DSound::MixLoop(void* pDriver) {
    auto* pThis = static_cast<CSoundOutput_DSound*>(pDriver);
    while (!pThis->m_bStopMix) {
        // At 44100 Hz a segment lasts about 23 ms, so the cursor is looked at about twice per
        // segment.
        SleepMilliseconds(10);
        pThis->MixPass();
    }
}

void CSoundOutput_DSound::MixPass() {
    uint32_t nCursor = 0;
    if (!m_pDSB || !DSSucceeded(m_pDSB->GetCurrentPosition(&nCursor, nullptr)))
        return;
    // Adding kSegments - 1 steps back one segment without going negative. With 4096-byte segments,
    // cursor 5000 is in segment 1 and gives 0, while cursor 100 is in segment 0 and gives 3.
    const int32_t nTarget = static_cast<int32_t>((nCursor / m_nSegmentSize + kSegments - 1) % kSegments);
    // The cursor has not left its segment since the last pass, so the one behind it is already
    // filled.
    if (nTarget == m_nLastSegment)
        return;
    m_nLastSegment = nTarget;
    SLockedSpan span;
    if (!LockSpan(m_pDSB, static_cast<uint32_t>(nTarget) * m_nSegmentSize, m_nSegmentSize, span))
        return;
    MixSegment(m_segment.data());
    // Append copies a fixed 4096 bytes, exactly the 2048 samples that Init gave m_segment.
    if (m_pDump)
        m_pDump->Append(m_segment.data());
    // Little-endian samples: the segment's bytes are the buffer's format.
    FillAndUnlockSpan(m_pDSB, span, m_nSegmentSize, reinterpret_cast<const uint8_t*>(m_segment.data()), 0);
}

}  // namespace Engine::Sound
