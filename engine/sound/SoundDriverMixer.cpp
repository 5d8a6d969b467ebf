/*
 * Mixes the playing buffers of all samples into passes of 16-bit stereo and keeps streamed sounds
 * supplied. MixSegment runs on the mix thread: each buffer adds its frames to shared 32-bit sums,
 * and a stream that crosses into a new ring unit puts its sample in a queue. StreamPass, on the
 * stream thread, empties that queue and refills the units already played. Control calls such as
 * Play and Stop take the sample lock first (streams only) and then the second lock, while the mix
 * thread only tries the second one. Code that takes both must keep that order.
 */
#include "engine/sound/SoundDriverMixer.h"

#include "engine/core/Logger.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace Engine::Sound {

namespace {

// A sample of the source as signed 16 bits: 8-bit data is unsigned around 128.
int32_t ReadSample(const uint8_t* pAt, bool b16Bit) {
    // The scaling brings 8-bit data to the 16-bit range: byte 0 gives -32768, 128 gives 0 and 255
    // gives 32512.
    if (!b16Bit)
        return (static_cast<int32_t>(*pAt) - 128) * 256;
    // Built from single bytes, low byte first, so the source needs no 16-bit alignment.
    return static_cast<int16_t>(static_cast<uint16_t>(pAt[0] | (pAt[1] << 8)));
}

// Adds frames of a source format to the stereo sums with an 8-bit fixed-point gain; mono goes to both sides.
void AddFrames(int32_t* pSums, const uint8_t* pSource, uint32_t nFrames, int32_t nFormat, int32_t nGain) {
    // Bit 0 of the format means 16-bit samples and bit 1 means stereo, so format 3 takes 4 bytes
    // per frame and format 0 takes 1.
    const bool b16Bit = (nFormat & 1) != 0;
    const bool bStereo = (nFormat & 2) != 0;
    const int32_t nSampleBytes = b16Bit ? 2 : 1;
    for (uint32_t k = 0; k < nFrames; ++k) {
        const int32_t nLeft = ReadSample(pSource, b16Bit);
        const int32_t nRight = bStereo ? ReadSample(pSource + nSampleBytes, b16Bit) : nLeft;
        // A gain of 256 is full scale: a sample of 1000 with gain 128 adds (1000 * 128) >> 8 =
        // 500. The sums are wider than 16 bits, so loud buffers can add up past the range until
        // MixSegment clamps the result.
        pSums[2 * k] += (nLeft * nGain) >> 8;
        pSums[2 * k + 1] += (nRight * nGain) >> 8;
        pSource += bStereo ? 2 * nSampleBytes : nSampleBytes;
    }
}

const char* YesNo(bool bValue) { return bValue ? "YES" : "NO"; }

}  // namespace

// The driver.

bool CSoundDriver_Mixer::Init(const CSoundDriverParams& params, int32_t /*nSampleRate*/, uint32_t /*nFlags*/) {
    // Parameters of another type leave both settings at their defaults: no decoding while mixing,
    // and streamed files copied to memory.
    if (const auto* pParams = dynamic_cast<const CSoundDriverParams_Mixer*>(&params)) {
        m_bDecodeDuringMix = pParams->m_bDecodeDuringMix;
        m_bCopyStreamedSamplesToMemory = pParams->m_bCopyStreamedSamplesToMemory;
    }
    CLogger& log = CLogger::GetInstance();
    log.Printf("Decode during mix : %s", YesNo(m_bDecodeDuringMix));
    log.Printf("Copy streamed samples to memory : %s", YesNo(m_bCopyStreamedSamplesToMemory));
    // Two sums per frame, left and right. The scratch area below has four bytes per frame, which
    // is room for a whole pass in the largest format, 16-bit stereo.
    m_sums.assign(size_t{kPassFrames} * 2, 0);
    m_decodeScratch.assign(size_t{kPassFrames} * 4, 0);
    return true;
}

CSoundDriver::CSample* CSoundDriver_Mixer::CreateSample(int32_t nBufferCount, int32_t nGroup) {
    return new CSample_Mixer(this, nBufferCount, nGroup);
}

void CSoundDriver_Mixer::PauseGroup(uint8_t nGroup) {
    // There are only two groups here: 0 stays 0 and any other number counts as 1.
    const int nIndex = nGroup == 0 ? 0 : 1;
    if (m_bGroupPaused[nIndex])
        return;
    CSoundDriver::PauseGroup(static_cast<uint8_t>(nIndex));
    m_bGroupPaused[nIndex] = true;
    // One paused group leaves the output running for the other.
    if (m_bGroupPaused[0] && m_bGroupPaused[1])
        StopOutput();
}

void CSoundDriver_Mixer::ResumeGroup(uint8_t nGroup) {
    const int nIndex = nGroup == 0 ? 0 : 1;
    if (!m_bGroupPaused[nIndex])
        return;
    CSoundDriver::ResumeGroup(static_cast<uint8_t>(nIndex));
    m_bGroupPaused[nIndex] = false;
    // After both groups were paused, resuming one is not enough to restart the output. When only
    // one was paused, this calls StartOutput on an output that was not stopped, so implementations
    // must accept that.
    if (!m_bGroupPaused[0] && !m_bGroupPaused[1])
        StartOutput();
}

void CSoundDriver_Mixer::MixSegment(int16_t* pOut) {
    std::fill(m_sums.begin(), m_sums.end(), 0);
    // Held past the loop: it keeps the samples alive while they are mixed, covers the QueueStream
    // calls made from Mix, and is still needed by the sweep below. Both branches further down
    // release it.
    m_sampleListLock.Lock();
    for (CSample* pSample : m_samples) {
        auto* pMixed = static_cast<CSample_Mixer*>(pSample);
        // A sample busy elsewhere is silent for this pass: the mix thread never waits.
        if (!pMixed->HasPlayingBuffer() || !pMixed->GetSecondLock().TryLock())
            continue;
        for (int32_t i = 0; i < pMixed->GetBufferCount(); ++i)
            static_cast<CBuffer_Mixer*>(pMixed->GetBuffer(i))->Mix(m_sums.data(), kPassFrames);
        pMixed->GetSecondLock().Unlock();
    }
    // Clamping comes after all buffers are added, so a loud positive and a loud negative sample
    // can still cancel out: 40000 becomes 32767, but 40000 - 20000 stays 20000.
    for (size_t i = 0; i < m_sums.size(); ++i)
        pOut[i] = static_cast<int16_t>(std::clamp(m_sums[i], -32768, 32767));

    // Only tried, since waiting here with the list lock held could deadlock with a thread that has
    // the driver lock and wants the list. When it is busy, the sweep and the fade are left to a
    // later pass, and no fade time is lost because m_nFramesAtLastFade stays as it was.
    if (m_lock.TryLock()) {
        SweepReleasedSamples();
        UnlockSampleList();
        // Counts the pass just mixed, which m_nFramesMixed does not include yet. At 44100 Hz and
        // 0.1 s, the fifth pass reaches 5120 frames, or 0.116 s, and runs the fade with that real
        // elapsed time. The unsigned subtraction stays right when the frame counter wraps.
        const uint32_t nSinceFade = m_nFramesMixed - m_nFramesAtLastFade + kPassFrames;
        const double fElapsed = static_cast<double>(nSinceFade) / std::max(m_nSampleRate, 1);
        if (fElapsed >= m_fFadeInterval) {
            FadePass(static_cast<float>(fElapsed));
            m_nFramesAtLastFade = m_nFramesMixed + kPassFrames;
        }
        m_lock.Unlock();
    } else {
        UnlockSampleList();
    }
    m_nFramesMixed += kPassFrames;
}

// A sample appears in the queue at most once, however many of its buffers ask for a refill in a
// pass.
void CSoundDriver_Mixer::QueueStream(CSample* pSample) {
    if (std::find(m_streamQueue.begin(), m_streamQueue.end(), pSample) == m_streamQueue.end())
        m_streamQueue.push_back(pSample);
}

void CSoundDriver_Mixer::RemoveFromStreamQueue(CSample* pSample) {
    LockSampleList();
    m_streamQueue.erase(std::remove(m_streamQueue.begin(), m_streamQueue.end(), pSample), m_streamQueue.end());
    UnlockSampleList();
}

CSoundDriver::CSample* CSoundDriver_Mixer::TakeQueuedStream() {
    for (auto it = m_streamQueue.rbegin(); it != m_streamQueue.rend(); ++it) {
        // Never waited for while the list lock is held, since the mix thread waits for that: a sample whose lock
        // another thread holds (SetPosition filling its first units) stays queued for the next pass.
        if ((*it)->GetSampleLock().TryLock()) {
            CSample* pSample = *it;
            // A reverse iterator's base() points one element further on, so it is advanced first
            // to erase the very element that was found.
            m_streamQueue.erase(std::next(it).base());
            return pSample;
        }
    }
    return nullptr;
}

void CSoundDriver_Mixer::StreamPass() {
    // Goes on until the queue is empty or holds only samples whose lock is taken. The list lock is
    // held just to pick a sample, not during its refill, so file reading and decoding do not hold
    // up the mix thread.
    for (;;) {
        LockSampleList();
        // Its lock is taken before the list lock goes, so the sample cannot be destroyed under the refill.
        CSample* pSample = TakeQueuedStream();
        UnlockSampleList();
        if (!pSample)
            return;
        if (pSample->IsStreamed()) {
            for (int32_t i = 0; i < pSample->GetBufferCount(); ++i) {
                CBuffer* pBuffer = pSample->GetBuffer(i);
                // Update can call Stop, which locks the same sample again on this thread, so
                // CMutex has to be re-entrant.
                if (pBuffer->IsActive())
                    pBuffer->Update();
            }
        }
        pSample->GetSampleLock().Unlock();
    }
}

void CSoundDriver_Mixer::StreamLoop(void* pDriver) {
    auto* pThis = static_cast<CSoundDriver_Mixer*>(pDriver);
    // Seconds to milliseconds: 0.01 gives 10. The value is read once, so a later change of
    // m_fStreamSleep does not affect a running loop.
    const auto nSleep = static_cast<uint32_t>(pThis->m_fStreamSleep * 1000.0);
    while (!pThis->m_bStop) {
        SleepMilliseconds(nSleep);
        pThis->StreamPass();
    }
}

// Samples.

CSoundDriver_Mixer::CSample_Mixer::~CSample_Mixer() {
    // Done under the list lock, so StreamPass cannot pick up a pointer to a sample that is gone.
    static_cast<CSoundDriver_Mixer*>(m_pDriver)->RemoveFromStreamQueue(this);
}

// Buffer 0 has to be created before the others are linked, because ShareFirst copies its active
// and decoding flags. If its creation fails, the others therefore become inactive as well.
bool CSoundDriver_Mixer::CSample_Mixer::Prepare() {
    if (m_buffers.empty())
        return false;
    auto* pFirst = static_cast<CBuffer_Mixer*>(m_buffers.front().get());
    const bool bCreated = pFirst->CreateOutput();
    for (size_t i = 1; i < m_buffers.size(); ++i)
        static_cast<CBuffer_Mixer*>(m_buffers[i].get())->ShareFirst(*pFirst);
    return bCreated;
}

// Reads only flags and takes no lock, which lets MixSegment pass over idle samples cheaply. A
// paused buffer still counts as playing.
bool CSoundDriver_Mixer::CSample_Mixer::HasPlayingBuffer() const {
    for (const auto& pBuffer : m_buffers)
        if (pBuffer->IsActive() && static_cast<const CBuffer_Mixer*>(pBuffer.get())->IsPlaying())
            return true;
    return false;
}

// The static casts from CBuffer to CBuffer_Mixer in this driver depend on buffers being made here.
CSoundDriver::CBuffer* CSoundDriver_Mixer::CSample_Mixer::NewBuffer() { return new CBuffer_Mixer(m_pDriver, this); }

// Buffers.

CSoundDriver_Mixer::CBuffer_Mixer::~CBuffer_Mixer() { Release(); }

bool CSoundDriver_Mixer::CBuffer_Mixer::CreateOutput() {
    CSoundDriver_DSound::CSample_DSound* pSample = Sample();
    if (!pSample->OpenParts())
        return false;
    CSamplePartList& parts = pSample->GetParts();
    const int32_t nFormat = parts.GetFormat();
    if (!pSample->IsStreamed()) {
        // The parts stay open in this case because MixDecoding reads from them in each pass. A
        // sound decoded in full closes them at once, as its playback needs only m_data.
        if (Driver()->IsDecodeDuringMix() && parts.HasAdpcmPart()) {
            m_bDecoding = true;
        } else {
            parts.DecodeAllResampled(pSample->GetRateState(), m_data);
            parts.CloseAll();
        }
    } else {
        if (Driver()->IsCopyStreamedSamplesToMemory())
            parts.CopyFilesToMemory();
        m_nUnitSize = static_cast<uint32_t>(GetBytesPerFrame(nFormat)) * kUnitFrames;
        // Room for five units; the ring uses four.
        m_data.assign(size_t{m_nUnitSize} * (kUnits + 1), GetSilenceByte(nFormat));
    }
    m_bActive = true;
    return true;
}

void CSoundDriver_Mixer::CBuffer_Mixer::ShareFirst(const CBuffer_Mixer& first) {
    // Keeps a pointer and no copy, so buffer 0 must outlive the use of this buffer.
    m_pFirst = &first;
    m_bActive = first.m_bActive;
    // Buffers of a sample that decodes while mixing decode too: they have no data to read.
    m_bDecoding = first.m_bDecoding;
}

uint32_t CSoundDriver_Mixer::CBuffer_Mixer::GetStaticFrames() {
    if (m_bDecoding)
        return Sample()->GetLength();
    return static_cast<uint32_t>(StaticData().size() / static_cast<size_t>(Sample()->GetParts().GetBytesPerFrame()));
}

void CSoundDriver_Mixer::CBuffer_Mixer::Mix(int32_t* pSums, uint32_t nFrames) {
    // A paused buffer leaves here with its read position unchanged, so it resumes at the same
    // frame.
    if (!m_bPlaying || !m_bActive || m_bPaused)
        return;
    const float fGain = m_fGain;
    // A silent buffer still moves on.
    const int32_t nGain = static_cast<int32_t>(fGain * 256.0f);
    const uint32_t nOld = m_nRead;
    uint32_t nRead = nOld;
    if (Sample()->IsStreamed()) {
        const int32_t nFormat = Sample()->GetParts().GetFormat();
        const auto nFrameBytes = static_cast<size_t>(GetBytesPerFrame(nFormat));
        const uint32_t nTotal = kUnitFrames * kUnits;
        nRead %= nTotal;
        // A pass that meets the end of the ring is mixed in two pieces, the second one from frame
        // 0 of the ring.
        for (uint32_t nDone = 0; nDone < nFrames;) {
            const uint32_t n = std::min(nFrames - nDone, nTotal - nRead);
            if (nGain != 0)
                AddFrames(pSums + 2 * nDone, m_data.data() + nRead * nFrameBytes, n, nFormat, nGain);
            nRead = (nRead + n) % nTotal;
            nDone += n;
        }
    } else if (m_bDecoding) {
        MixDecoding(pSums, nFrames, nRead, nGain);
    } else {
        MixStatic(pSums, nFrames, nRead, nGain);
    }
    m_nRead = nRead;
    m_nReported = nRead;
    // A refill is asked for when the pass ended in another unit than it began in. The test for 0
    // covers the first pass after Play, which would otherwise have to wait for a unit boundary
    // before anything was refilled.
    if (Sample()->IsStreamed() && (nOld / kUnitFrames != nRead / kUnitFrames || nOld == 0))
        Driver()->QueueStream(m_pSample);
}

void CSoundDriver_Mixer::CBuffer_Mixer::MixStatic(int32_t* pSums, uint32_t nFrames, uint32_t& nRead, int32_t nGain) {
    const std::vector<uint8_t>& data = StaticData();
    const int32_t nFormat = Sample()->GetParts().GetFormat();
    const auto nFrameBytes = static_cast<size_t>(GetBytesPerFrame(nFormat));
    const auto nTotal = static_cast<uint32_t>(data.size() / nFrameBytes);
    const bool bLoop = m_params.m_bLoop != 0;
    // A one-shot is marked as stopped in the pass after its last frames. With 1500 frames, the
    // first pass mixes 1024, the second 476, and the third finds position 1500 and ends it.
    if (nTotal == 0 || (!bLoop && nRead >= nTotal)) {
        m_bPlaying = false;
        return;
    }
    // A loop may wrap inside a pass, several times if it is short: a loop of 1500 frames at
    // position 1024 mixes 476 frames, wraps, mixes 548 more and ends at 548. A one-shot leaves
    // after one piece, and the rest of the pass gets nothing from it.
    for (uint32_t nDone = 0; nDone < nFrames;) {
        if (nRead >= nTotal)
            nRead = 0;
        const uint32_t n = std::min(nFrames - nDone, nTotal - nRead);
        if (nGain != 0)
            AddFrames(pSums + 2 * nDone, data.data() + nRead * nFrameBytes, n, nFormat, nGain);
        nRead += n;
        nDone += n;
        if (!bLoop)
            break;
    }
    if (bLoop && nRead >= nTotal)
        nRead = 0;
}

void CSoundDriver_Mixer::CBuffer_Mixer::MixDecoding(int32_t* pSums, uint32_t nFrames, uint32_t& nRead,
                                                    int32_t nGain) {
    CSoundDriver_DSound::CSample_DSound* pSample = Sample();
    CSamplePartList& parts = pSample->GetParts();
    const uint32_t nTotal = pSample->GetLength();
    const bool bLoop = m_params.m_bLoop != 0;
    if (nTotal == 0)
        return;
    if (!bLoop && nRead >= nTotal) {
        m_bPlaying = false;
        return;
    }
    // The buffers of a sample share its parts: each moves them to its own position first.
    if (pSample->GetPartsOutputPosition(false) != nRead)
        parts.SeekResampled(pSample->GetRateState(), nRead);
    // One area can serve all decoding buffers because the mix thread handles them one after
    // another and adds each result to the sums before the next read.
    std::vector<uint8_t>& scratch = Driver()->GetDecodeScratch();
    const int32_t nFrameBytes = parts.GetBytesPerFrame();
    // Passed to ReadResampled as the room available and holds the bytes obtained afterwards.
    int32_t nBytes = static_cast<int32_t>(std::min<size_t>(size_t{nFrames} * nFrameBytes, scratch.size()));
    if (!parts.ReadResampled(pSample->GetRateState(), scratch.data(), nBytes, bLoop))
        nBytes = 0;
    const auto n = static_cast<uint32_t>(nBytes / nFrameBytes);
    if (nGain != 0)
        AddFrames(pSums, scratch.data(), n, parts.GetFormat(), nGain);
    // Moves by the frames obtained, not those asked for, to stay in step with the position of the
    // parts. Otherwise the check above would seek again in the next pass.
    nRead += n;
    if (bLoop)
        nRead %= nTotal;
}

int32_t CSoundDriver_Mixer::CBuffer_Mixer::ReadUnit(int32_t nUnit) {
    CSoundDriver_DSound::CSample_DSound* pSample = Sample();
    uint8_t* pUnit = m_data.data() + static_cast<size_t>(nUnit) * m_nUnitSize;
    int32_t nRead = static_cast<int32_t>(m_nUnitSize);
    if (!pSample->GetParts().ReadResampled(pSample->GetRateState(), pUnit, nRead, m_params.m_bLoop != 0))
        nRead = 0;
    // A short read is padded with silence and a failed one gives a silent unit, so sound from the
    // ring's previous round is not heard again.
    std::memset(pUnit + nRead, GetSilenceByte(pSample->GetParts().GetFormat()), m_nUnitSize - nRead);
    return nRead;
}

bool CSoundDriver_Mixer::CBuffer_Mixer::Play(const CPlayParams& params) {
    // An inactive buffer reports success but starts nothing.
    if (!m_bActive)
        return true;
    CSoundDriver_DSound::CSample_DSound* pSample = Sample();
    // The stream thread refills under the sample lock and the mix thread mixes under the second one: neither may
    // see the parts or the read position half moved, nor write its own back over the new start.
    std::unique_lock<CMutex> refill(pSample->GetSampleLock(), std::defer_lock);
    if (pSample->IsStreamed())
        refill.lock();
    std::lock_guard<CMutex> mixing(pSample->GetSecondLock());
    m_bPaused = false;
    // Stop takes the locks already held here, which again relies on CMutex being re-entrant.
    if (m_bPlaying)
        Stop();
    bool bEnded = false;
    if (!pSample->IsStreamed()) {
        // A start before the sound counts as its first frame; one past its end wraps a loop and ends a one-shot.
        uint32_t nStart = params.m_nStartPosition < 0 ? 0u : static_cast<uint32_t>(params.m_nStartPosition);
        const uint32_t nTotal = GetStaticFrames();
        // With 1000 frames, a start at 2300 becomes 300 for a loop. A one-shot is set to 1000 and
        // left stopped.
        if (nStart >= nTotal) {
            if (params.m_bLoop && nTotal > 0) {
                nStart %= nTotal;
            } else {
                nStart = nTotal;
                bEnded = true;
            }
        }
        m_nRead = nStart;
    } else {
        m_nRead = 0;
        // Tells the next Update to work out its first unit from the read position.
        m_nLastUnitRefilled = -1;
        // SetPosition has already filled the ring for this start, so its units and their start
        // positions are kept and the parts are not moved. The preparation counts for one play
        // only.
        if (params.m_nStartPosition == m_nStreamPosition) {
            m_nStreamPosition = -1;
        } else {
            // Units prepared for a different start are wiped. Without such a preparation the ring
            // is already silent, from its creation or from Stop.
            if (m_nStreamPosition != -1)
                std::fill(m_data.begin(), m_data.end(), GetSilenceByte(pSample->GetParts().GetFormat()));
            m_nStreamPosition = -1;
            // Until a refill writes a real start, GetPosition returns 0 for a unit marked -1.
            for (std::atomic<int64_t>& nStart : m_nUnitStarts)
                nStart = -1;
            // A negative start leaves the parts where they are.
            if (params.m_nStartPosition >= 0)
                pSample->GetParts().SeekResampled(pSample->GetRateState(),
                                                  static_cast<uint32_t>(params.m_nStartPosition));
        }
    }
    m_nReported = m_nRead.load();
    SetPlayVolume(params.m_fPlayVolume);
    SetSampleVolume(params.m_fSampleVolume);
    SetFadeLevel(params.m_fFadeLevel);
    SetVolume(params.m_fVolume);
    SetPan(params.m_fPan);
    SetPitch(params.m_fPitch);
    // Replaces the whole set after the setters have run, bringing in the loop flag that mixing and
    // refilling read.
    m_params = params;
    m_bPlaying = !bEnded;
    return true;
}

bool CSoundDriver_Mixer::CBuffer_Mixer::Stop() {
    CSoundDriver_DSound::CSample_DSound* pSample = Sample();
    // The locks Play takes: a refill under way lands before the ring is cleared, and none lands after it, or the
    // next play would start with a unit of the old sound.
    std::unique_lock<CMutex> refill(pSample->GetSampleLock(), std::defer_lock);
    if (pSample->IsStreamed())
        refill.lock();
    std::lock_guard<CMutex> mixing(pSample->GetSecondLock());
    // The exchange shows whether the buffer was playing. Stopping an idle stream leaves its ring
    // alone, which preserves units that SetPosition has prepared.
    const bool bWasPlaying = m_bPlaying.exchange(false);
    if (bWasPlaying && pSample->IsStreamed())
        std::fill(m_data.begin(), m_data.end(), GetSilenceByte(pSample->GetParts().GetFormat()));
    return true;
}

bool CSoundDriver_Mixer::CBuffer_Mixer::Pause() {
    // The buffer still counts as playing, so IsStopped returns 0 during a pause.
    m_bPaused = true;
    return true;
}

bool CSoundDriver_Mixer::CBuffer_Mixer::Resume() {
    m_bPaused = false;
    return true;
}

uint32_t CSoundDriver_Mixer::CBuffer_Mixer::GetPosition(bool bUnwrapped) {
    // It is -1 until the first Play, which gives position 0.
    const int64_t nReported = m_nReported;
    if (nReported < 0)
        return 0;
    const uint32_t nLength = Sample()->GetLength();
    // A static buffer that no longer plays reports the last frame of the sample, wherever it was
    // stopped.
    if (!Sample()->IsStreamed())
        return m_bPlaying ? static_cast<uint32_t>(nReported) : (nLength > 0 ? nLength - 1 : 0);
    const int64_t nStart = m_nUnitStarts[(nReported / kUnitFrames) % kUnits];
    if (nStart < 0)
        return 0;
    // The position in the sound is the unit's start plus the offset inside the unit. With a start
    // of 9000, an offset of 300 and a length of 8000, a loop reports 1300, or 9300 when unwrapped,
    // and a one-shot is held to 8000.
    uint64_t nPosition = static_cast<uint64_t>(nStart) + static_cast<uint64_t>(nReported % kUnitFrames);
    if (m_params.m_bLoop) {
        if (!bUnwrapped && nLength > 0)
            nPosition %= nLength;
    } else {
        nPosition = std::min<uint64_t>(nPosition, nLength);
    }
    return static_cast<uint32_t>(nPosition);
}

// Prepares a stream ahead of Play, so that sound is in the ring from its first frame. Static
// buffers ignore it, as Play can start them at any frame directly.
void CSoundDriver_Mixer::CBuffer_Mixer::SetPosition(uint32_t nFrame) {
    CSoundDriver_DSound::CSample_DSound* pSample = Sample();
    if (!pSample->IsStreamed() || !m_bActive)
        return;
    std::lock_guard<CMutex> refill(pSample->GetSampleLock());
    std::lock_guard<CMutex> mixing(pSample->GetSecondLock());
    // The ring already holds this start, so nothing is read twice.
    if (static_cast<int64_t>(nFrame) == m_nStreamPosition)
        return;
    pSample->GetParts().SeekResampled(pSample->GetRateState(), nFrame);
    m_nStreamPosition = nFrame;
    int64_t nTotal = 0;
    const int32_t nFrameBytes = pSample->GetParts().GetBytesPerFrame();
    // Fills units 0 to 2 and leaves unit 3 to the first Update, which begins with the unit before
    // the one being played.
    for (int32_t i = 0; i < kUnits - 1; ++i) {
        m_nUnitStarts[i] = nTotal;
        nTotal += ReadUnit(i) / nFrameBytes;
    }
}

bool CSoundDriver_Mixer::CBuffer_Mixer::SetVolume(float fVolume) {
    m_params.m_fVolume = fVolume;
    // Held to full scale, as DirectSound holds its volumes: a larger gain would overflow the mixing product.
    const float fGain = GetGain(fVolume);
    // Full scale gives exactly 256 in Mix. Negative gains become 0, and so does a NaN, since it
    // fails the comparison.
    m_fGain = fGain > 0.0f ? std::min(fGain, 1.0f) : 0.0f;
    return true;
}

void CSoundDriver_Mixer::CBuffer_Mixer::Update() {
    if (!m_bActive || !m_bPlaying || m_nUnitSize == 0)
        return;
    CSoundDriver_DSound::CSample_DSound* pSample = Sample();
    const auto nCurrent = static_cast<int32_t>((m_nRead / kUnitFrames) % kUnits);
    // With the read position in unit 0 this picks unit 3. From here on the field holds the next
    // unit to refill, not the last one done.
    if (m_nLastUnitRefilled == -1)
        m_nLastUnitRefilled = (nCurrent + kUnits - 1) % kUnits;
    // Refills up to the unit being played but not that one. If the reader moved from unit 1 to
    // unit 3 since the last call, units 1 and 2 are refilled and the field ends at 3.
    while (m_nLastUnitRefilled != nCurrent) {
        const int32_t nUnit = m_nLastUnitRefilled;
        // Must come before ReadUnit, which moves the parts on.
        m_nUnitStarts[nUnit] = static_cast<int64_t>(pSample->GetPartsOutputPosition(true));
        const int32_t nRead = ReadUnit(nUnit);
        const int64_t nEnd = m_nUnitStarts[nUnit];
        // Once a one-shot has no more data, each refill records the same end position. When all
        // four units carry it, for example 50000 in each, the ring holds only silence and the last
        // real frames have been played. Stopping at the first empty read would cut off the units
        // still waiting.
        if (nRead == 0 && std::all_of(std::begin(m_nUnitStarts), std::end(m_nUnitStarts),
                                      [nEnd](const std::atomic<int64_t>& nStart) { return nStart == nEnd; })) {
            Stop();
            return;
        }
        m_nLastUnitRefilled = (nUnit + 1) % kUnits;
    }
}

void CSoundDriver_Mixer::CBuffer_Mixer::Release() {
    if (!m_bActive)
        return;
    m_bActive = false;
    // Assigning a new vector gives the memory back, where clear() would keep the capacity.
    m_data = std::vector<uint8_t>();
    // The parts belong to the sample, so this closes them for its other buffers too.
    Sample()->GetParts().CloseAll();
}

}  // namespace Engine::Sound
