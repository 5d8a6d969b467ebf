/*
 * Plays samples through DirectSound buffers, decoding static ones whole and feeding streamed ones
 * through a ring. CreateOutput builds buffer 0 and Duplicate derives the others from it; Play then
 * sets the gain, pan and pitch and starts the output. For streams, the main thread calls Update,
 * which writes the staged unit behind the play cursor and stages the next. The buffers of a sample
 * share its parts and rate state, which Update uses under the driver lock. The buffer methods do
 * not take that lock themselves, so other threads calling them on a stream have to hold it.
 */
#include "engine/sound/SoundDriverDSound.h"

#include "engine/core/DirectXDrivers.h"
#include "engine/platform/dsound/DSound.h"
#include "engine/sound/DSoundOutputBuffer.h"
#include "engine/sound/SampleDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace Engine::Sound {

// The driver.

CSoundDriver_DSound::~CSoundDriver_DSound() { Done(); }

int32_t CSoundDriver_DSound::GainToVolume(float fGain) {
    // The small offset keeps silence finite: it lands on the floor of -10000.
    const double fLinear = static_cast<double>(std::clamp(fGain, 0.0f, 1.0f)) + 0.00001;
    // Decibels are 20 x log10 of the gain, and hundredths make that 2000: a gain of 0.5 gives
    // -602, about 6 dB down. At full gain the offset yields a tiny positive value, which truncates
    // to 0.
    const double fHundredths = std::trunc(2000.0 * std::log10(fLinear));
    return static_cast<int32_t>(std::clamp(fHundredths, -10000.0, 0.0));
}

int32_t CSoundDriver_DSound::PanToDirectSound(float fPan) {
    // A pan of 0.5 leaves a gain of 0.5 for the far side, -602, and is returned as +602, which
    // attenuates the left; a pan of -0.5 returns -602, which attenuates the right.
    const int32_t nAttenuation = GainToVolume(1.0f - std::fabs(fPan));
    return fPan > 0.0f ? -nAttenuation : nAttenuation;
}

uint32_t CSoundDriver_DSound::PitchToFrequency(float fPitch, int32_t nRate) {
    if (fPitch == 1.0f)
        return static_cast<uint32_t>(nRate);
    // The added half rounds to the nearest hertz. A zero or negative result is caught before the
    // cast, since a negative value has no defined conversion to unsigned.
    const double fFrequency = static_cast<double>(fPitch) * nRate + 0.5;
    return fFrequency <= 0.0 ? 0u : static_cast<uint32_t>(fFrequency);
}

bool CSoundDriver_DSound::Init(const CSoundDriverParams& params, int32_t nSampleRate, uint32_t /*nFlags*/) {
    if (!CDirectXDrivers::DSInit())
        return false;
    m_pDS = CDirectXDrivers::GetDirectSound();
    const auto* pParams = dynamic_cast<const CSoundDriverParams_DSound*>(&params);
    m_pWindow = pParams ? pParams->m_pWindow : nullptr;
    if (!m_pDS || !DSSucceeded(m_pDS->SetCooperativeLevel(m_pWindow, DSSCL_PRIORITY))) {
        // The reference DSInit took goes back, or the shared object would outlive every driver.
        m_pDS = nullptr;
        CDirectXDrivers::DSDone();
        return false;
    }
    // The stop flag and the fade clock are set before the thread starts: the loop would leave at
    // once on a stop flag left by Done, and the first fade step would be measured from an old
    // time.
    m_nSampleRate = nSampleRate;
    m_bStop = false;
    m_nLastFade = TimeGetTime();
    if (m_bThreadsEnabled)
        StartThread(m_mainThread, &CSoundDriver_DSound::MainLoop, this, true);
    m_bRunning = true;
    return true;
}

// Does nothing unless Init succeeded, so the destructor may follow an explicit call without giving
// the DirectSound reference back twice. The thread is waited for before the samples go, because
// its pass walks them, and DirectSound goes after the buffers made from it. The caller must not
// hold the driver lock: the pass being waited for may need it.
void CSoundDriver_DSound::Done() {
    if (!m_bRunning)
        return;
    m_bRunning = false;
    m_bStop = true;
    m_mainThread.Wait();
    DestroyAllSamples();
    CDirectXDrivers::DSDone();
    m_pDS = nullptr;
}

CSoundDriver::CSample* CSoundDriver_DSound::CreateSample(int32_t nBufferCount, int32_t nGroup) {
    return new CSample_DSound(this, nBufferCount, nGroup);
}

void CSoundDriver_DSound::MainLoop(void* pDriver) {
    auto* pThis = static_cast<CSoundDriver_DSound*>(pDriver);
    while (!pThis->m_bStop) {
        // Sleeps outside the driver lock, so other threads can take it between passes.
        SleepMilliseconds(10);
        pThis->RefillPass();
    }
}

void CSoundDriver_DSound::RefillPass() {
    std::lock_guard<CMutex> lock(m_lock);
    SweepReleasedSamples();
    const uint32_t nNow = TimeGetTime();
    // Unsigned subtraction stays right when the millisecond clock wraps: from 0xFFFFFFF0 to 0x54
    // it still gives 100.
    const uint32_t nElapsed = nNow - m_nLastFade;
    if (nElapsed >= 100) {
        FadePass(static_cast<float>(nElapsed * 0.001));
        m_nLastFade = nNow;
    }
    // The list lock is taken inside the driver lock; code that needs both should keep this order.
    LockSampleList();
    for (CSample* pSample : m_samples) {
        if (!pSample->IsStreamed())
            continue;
        for (int32_t i = 0; i < pSample->GetBufferCount(); ++i) {
            CBuffer* pBuffer = pSample->GetBuffer(i);
            if (pBuffer->IsActive())
                pBuffer->Update();
        }
    }
    UnlockSampleList();
}

// Samples.

CSoundDriver_DSound::CSample_DSound::~CSample_DSound() {
    // The buffers are released here while the parts still exist, because Release closes them. The
    // base class destroys the buffers themselves later, when the parts are gone; their destructors
    // call Release again, which then returns at once as they are no longer active.
    for (auto it = m_buffers.rbegin(); it != m_buffers.rend(); ++it)
        (*it)->Release();
}

void CSoundDriver_DSound::CSample_DSound::AddPart(const CString& fileName) {
    CSampleDecoderBase::OpenSampleFile(m_parts, fileName);
}

uint32_t CSoundDriver_DSound::CSample_DSound::GetSampleRate() {
    return m_parts.GetSampleRate(static_cast<uint32_t>(m_pDriver->GetSampleRate()));
}

// Source positions are scaled by 256 to match the fixed-point step: source frame 1000 with
// fraction 0 and a step of 128 is output frame 2000. A step of 0 counts as 1 to avoid dividing by
// zero.
uint64_t CSoundDriver_DSound::CSample_DSound::GetPartsOutputPosition(bool bWithLoops) {
    // In 64 bits: a source position times 256 leaves 32 bits after 2^24 frames (six minutes at 44100 Hz).
    return (m_parts.GetPosition(bWithLoops) * 256 + m_rate.m_nFraction) / std::max<uint32_t>(m_rate.m_nStep, 1);
}

bool CSoundDriver_DSound::CSample_DSound::OpenParts() {
    if (!m_parts.Prepare())
        return false;
    // Clears the fraction left by an earlier conversion. The step is taken from the first part
    // alone and serves the whole list; without parts it stays as it was.
    m_rate.m_nFraction = 0;
    if (m_parts.GetPartCount() > 0)
        m_rate.m_nStep = CSampleRateState::ComputeStep(m_parts.GetPart(0)->GetSampleRate(),
                                                       static_cast<uint32_t>(m_pDriver->GetSampleRate()));
    return true;
}

// The result tells only whether buffer 0 got its output. Duplicates are tried only after that
// worked, and one that fails stays without a buffer, so its Play returns false.
bool CSoundDriver_DSound::CSample_DSound::Prepare() {
    if (m_buffers.empty())
        return false;
    auto* pFirst = static_cast<CBuffer_DSound*>(m_buffers.front().get());
    const bool bCreated = pFirst->CreateOutput();
    for (size_t i = 1; i < m_buffers.size(); ++i)
        if (pFirst->IsActive())
            static_cast<CBuffer_DSound*>(m_buffers[i].get())->Duplicate(*pFirst);
    return bCreated;
}

CSoundDriver::CBuffer* CSoundDriver_DSound::CSample_DSound::NewBuffer() { return new CBuffer_DSound(m_pDriver, this); }

// Buffers.

CSoundDriver_DSound::CBuffer_DSound::CBuffer_DSound(CSoundDriver* pDriver, CSample* pSample)
    : CBuffer(pDriver, pSample) {}

CSoundDriver_DSound::CBuffer_DSound::~CBuffer_DSound() { Release(); }

bool CSoundDriver_DSound::CBuffer_DSound::CreateOutput() {
    IDirectSound* pDS = static_cast<CSoundDriver_DSound*>(m_pDriver)->GetDirectSound();
    if (!pDS)
        return false;
    CSample_DSound* pSample = Sample();
    if (!pSample->OpenParts())
        return false;
    CSamplePartList& parts = pSample->GetParts();
    const int32_t nFormat = parts.GetFormat();
    uint32_t nBytes = 0;
    if (!IsStreamed()) {
        // A static sound is converted to the output rate in one go, after which its files are no
        // longer needed. The decoded size becomes both the unit size and the size of the output
        // buffer.
        parts.DecodeAllResampled(pSample->GetRateState(), m_staged);
        parts.CloseAll();
        m_nUnitSize = static_cast<uint32_t>(m_staged.size());
        nBytes = m_nUnitSize;
    } else {
        parts.CopyFilesToMemory();
        // With frames of 4 bytes a unit takes 70560 bytes and the ring 282240. The staged unit
        // starts as silence, so a refill before any read writes no garbage.
        m_nUnitSize = static_cast<uint32_t>(GetBytesPerFrame(nFormat)) * kUnitFrames;
        m_staged.assign(m_nUnitSize, GetSilenceByte(nFormat));
        nBytes = m_nUnitSize * kUnits;
    }
    // Bit 0 of the format means 16-bit and bit 1 stereo, so format 3 is 16-bit stereo.
    const uint16_t nChannels = (nFormat & 2) ? 2 : 1;
    const uint16_t nBits = (nFormat & 1) ? 16 : 8;
    m_pDSB = CreateOutputBuffer(pDS, kBufferFlagsSoftware, nBytes, nChannels, nBits, pSample->GetSampleRate());
    if (!m_pDSB) {
        m_staged = std::vector<uint8_t>();
        return false;
    }
    m_bActive = true;
    if (IsStreamed()) {
        WriteSpan(m_pDSB, 0, nBytes, nullptr, GetSilenceByte(nFormat));
    } else {
        WriteSpan(m_pDSB, 0, m_nUnitSize, m_staged.data(), 0);
        // The output buffer now holds the sound. Assigning an empty vector gives the memory back,
        // which clear() would not do.
        m_staged = std::vector<uint8_t>();
    }
    return true;
}

// DirectSound duplicates share the sound memory but have their own cursor, volume, pan and
// frequency, so one sample can sound several times at once.
bool CSoundDriver_DSound::CBuffer_DSound::Duplicate(const CBuffer_DSound& first) {
    IDirectSound* pDS = static_cast<CSoundDriver_DSound*>(m_pDriver)->GetDirectSound();
    if (!pDS || !first.m_pDSB || !DSSucceeded(pDS->DuplicateSoundBuffer(first.m_pDSB, &m_pDSB))) {
        m_pDSB = nullptr;
        return false;
    }
    m_nUnitSize = first.m_nUnitSize;
    m_bActive = true;
    return true;
}

int32_t CSoundDriver_DSound::CBuffer_DSound::ReadStagedUnit() {
    CSample_DSound* pSample = Sample();
    int32_t nRead = static_cast<int32_t>(m_nUnitSize);
    // nRead goes in as the bytes wanted and is used afterwards as the bytes given; a failed read
    // counts as 0, which turns the whole unit into silence.
    if (!pSample->GetParts().ReadResampled(pSample->GetRateState(), m_staged.data(), nRead, m_params.m_bLoop != 0))
        nRead = 0;
    // What the parts did not give must not replay the unit staged before.
    std::memset(m_staged.data() + nRead, GetSilenceByte(pSample->GetParts().GetFormat()), m_nUnitSize - nRead);
    return nRead;
}

void CSoundDriver_DSound::CBuffer_DSound::ClearRing() {
    // Silence depends on the format: unsigned 8-bit sound rests at its middle value, not at zero.
    const uint8_t nSilence = GetSilenceByte(Sample()->GetParts().GetFormat());
    WriteSpan(m_pDSB, 0, m_nUnitSize * kUnits, nullptr, nSilence);
    std::fill(m_staged.begin(), m_staged.end(), nSilence);
}

bool CSoundDriver_DSound::CBuffer_DSound::Play(const CPlayParams& params) {
    if (!m_pDSB)
        return false;
    if (IsStopped() != 1)
        Stop();
    uint32_t nFlags = 0;
    if (IsStreamed()) {
        nFlags = DSBPLAY_LOOPING;
        // This also holds when -1 is asked and nothing was prepared, so the stream goes on without
        // a seek.
        if (params.m_nStartPosition == m_nStreamPosition) {
            // The units SetPosition wrote are what this play starts with.
            m_nStreamPosition = -1;
        } else {
            if (m_nStreamPosition != -1)
                ClearRing();
            m_nStreamPosition = -1;
            // A start of -1 marks a unit with no known position; GetPosition answers 0 while the
            // cursor is in one.
            m_nNextUnitStart = -1;
            std::fill(std::begin(m_nUnitStarts), std::end(m_nUnitStarts), -1);
            if (params.m_nStartPosition >= 0)
                Sample()->GetParts().SeekResampled(Sample()->GetRateState(),
                                                   static_cast<uint32_t>(params.m_nStartPosition));
        }
    }
    if (params.m_bLoop)
        nFlags = DSBPLAY_LOOPING;
    // These three feed GetGain, so they have to be set before SetVolume, which works out the
    // output level from them.
    SetPlayVolume(params.m_fPlayVolume);
    SetSampleVolume(params.m_fSampleVolume);
    SetFadeLevel(params.m_fFadeLevel);
    SetVolume(params.m_fVolume);
    SetPan(params.m_fPan);
    SetPitch(params.m_fPitch);
    // Lets the first Update pick its unit from the cursor instead of going on from the previous
    // play.
    m_nLastUnitWritten = -1;
    m_pDSB->SetCurrentPosition(0);
    m_bEndReached = false;
    m_params = params;
    m_pDSB->Play(0, 0, nFlags);
    return true;
}

bool CSoundDriver_DSound::CBuffer_DSound::Stop() {
    if (!m_pDSB)
        return false;
    const bool bStopped = DSSucceeded(m_pDSB->Stop());
    // The looping ring would otherwise still hold old sound when the buffer is started again.
    if (IsStreamed())
        ClearRing();
    return bStopped;
}

int32_t CSoundDriver_DSound::CBuffer_DSound::IsStopped() {
    uint32_t nStatus = 0;
    if (m_pDSB && DSSucceeded(m_pDSB->GetStatus(&nStatus)) && (nStatus & DSBSTATUS_PLAYING))
        return 0;
    return 1;
}

uint32_t CSoundDriver_DSound::CBuffer_DSound::GetPosition(bool bUnwrapped) {
    uint32_t nCursor = 0;
    if (!m_pDSB || !DSSucceeded(m_pDSB->GetCurrentPosition(&nCursor, nullptr)))
        return 0;
    const auto nFrameBytes = static_cast<uint32_t>(GetFrameBytes());
    if (!IsStreamed())
        return nCursor / nFrameBytes;
    if (m_nUnitSize == 0)
        return 0;
    const int64_t nStart = m_nUnitStarts[(nCursor / m_nUnitSize) % kUnits];
    if (nStart < 0)
        return 0;
    // With 4-byte frames and 70560-byte units, cursor 100000 lies in unit 1, 7360 frames in; if
    // that unit starts at 17640, the position is 25000. For a sound of 20000 frames a looping play
    // reports 5000, or 25000 unwrapped, and a play without loop is held at 20000.
    uint64_t nPosition = static_cast<uint64_t>(nStart) + (nCursor % m_nUnitSize) / nFrameBytes;
    const uint64_t nLength = Sample()->GetLength();
    if (m_params.m_bLoop) {
        if (!bUnwrapped && nLength > 0)
            nPosition %= nLength;
    } else {
        nPosition = std::min(nPosition, nLength);
    }
    return static_cast<uint32_t>(nPosition);
}

bool CSoundDriver_DSound::CBuffer_DSound::Pause() {
    if (!m_pDSB)
        return false;
    if (IsStopped() == 1) {
        m_nPausedPosition = -1;
        return true;
    }
    uint32_t nCursor = 0;
    if (!DSSucceeded(m_pDSB->GetCurrentPosition(&nCursor, nullptr)))
        nCursor = 0;
    m_nPausedPosition = nCursor;
    // Stops the DirectSound buffer directly, since the class's own Stop would wipe the ring that
    // Resume continues with.
    m_pDSB->Stop();
    return true;
}

bool CSoundDriver_DSound::CBuffer_DSound::Resume() {
    if (!m_pDSB)
        return false;
    // A stream needs the looping flag even when its sound does not loop, because the ring itself
    // has to wrap. Position -1 means nothing was paused, so nothing is started.
    if (m_nPausedPosition != -1 && DSSucceeded(m_pDSB->SetCurrentPosition(static_cast<uint32_t>(m_nPausedPosition))))
        m_pDSB->Play(0, 0, (m_params.m_bLoop || IsStreamed()) ? DSBPLAY_LOOPING : 0);
    m_nPausedPosition = -1;
    return true;
}

// Seeks the parts and fills the ring ahead of Play, which recognises the prepared frame by
// m_nStreamPosition. Asking again for the same frame returns early, as the ring already holds it.
void CSoundDriver_DSound::CBuffer_DSound::SetPosition(uint32_t nFrame) {
    if (!IsStreamed() || !m_pDSB || static_cast<int64_t>(nFrame) == m_nStreamPosition)
        return;
    CSample_DSound* pSample = Sample();
    pSample->GetParts().SeekResampled(pSample->GetRateState(), nFrame);
    m_nStreamPosition = nFrame;
    m_nNextUnitStart = 0;
    for (int32_t i = 0; i < kUnits; ++i) {
        m_nUnitStarts[i] = m_nNextUnitStart;
        ReadStagedUnit();
        if (i == kUnits - 1)
            break;
        // The last unit stays staged for the first refill.
        WriteSpan(m_pDSB, static_cast<uint32_t>(i) * m_nUnitSize, m_nUnitSize, m_staged.data(), 0);
        m_nNextUnitStart += kUnitFrames;
    }
}

bool CSoundDriver_DSound::CBuffer_DSound::SetVolume(float fVolume) {
    // Kept without the gain, and even when there is no output, so the level can be worked out
    // again after a fade or volume change.
    m_params.m_fVolume = fVolume;
    return m_pDSB && DSSucceeded(m_pDSB->SetVolume(GainToVolume(GetGain(fVolume))));
}

bool CSoundDriver_DSound::CBuffer_DSound::SetPan(float fPan) {
    return m_pDSB && DSSucceeded(m_pDSB->SetPan(PanToDirectSound(fPan)));
}

bool CSoundDriver_DSound::CBuffer_DSound::SetPitch(float fPitch) {
    return m_pDSB && DSSucceeded(m_pDSB->SetFrequency(PitchToFrequency(fPitch, m_pDriver->GetSampleRate())));
}

void CSoundDriver_DSound::CBuffer_DSound::Update() {
    if (!m_pDSB || !m_bActive || m_nUnitSize == 0 || IsStopped() == 1)
        return;
    uint32_t nCursor = 0;
    if (!DSSucceeded(m_pDSB->GetCurrentPosition(&nCursor, nullptr)))
        return;
    const auto nCurrent = static_cast<int32_t>((nCursor / m_nUnitSize) % kUnits);
    // Begins with the unit just behind the cursor: with the cursor in unit 0 that is unit 3, the
    // last one to be heard.
    if (m_nLastUnitWritten == -1)
        m_nLastUnitWritten = (nCurrent + kUnits - 1) % kUnits;
    CSample_DSound* pSample = Sample();
    // m_nLastUnitWritten is the next unit to write. If it is 0 and the cursor has reached unit 2,
    // units 0 and 1 are written and the loop stops before the unit being played.
    while (m_nLastUnitWritten != nCurrent) {
        const int32_t nUnit = m_nLastUnitWritten;
        m_nUnitStarts[nUnit] = m_nNextUnitStart;
        WriteSpan(m_pDSB, static_cast<uint32_t>(nUnit) * m_nUnitSize, m_nUnitSize, m_staged.data(), 0);
        // Taken before the read, while the parts still stand at the first frame of the unit about
        // to be staged. Counting loops keeps the starts growing across repeats.
        m_nNextUnitStart = static_cast<int64_t>(pSample->GetPartsOutputPosition(true));
        const int32_t nRead = ReadStagedUnit();
        const int64_t nEnd = m_nUnitStarts[nUnit];
        // At the end of the sound the parts stop advancing, so later units get equal starts. A
        // read of 0 bytes alone is not enough to stop, as earlier units may still have sound to
        // play.
        if (nRead == 0 && std::all_of(std::begin(m_nUnitStarts), std::end(m_nUnitStarts),
                                      [nEnd](int64_t nStart) { return nStart == nEnd; })) {
            // Every unit of the ring has played past the end of the sound.
            m_bEndReached = true;
            m_pDSB->Stop();
            return;
        }
        m_nLastUnitWritten = (nUnit + 1) % kUnits;
    }
}

void CSoundDriver_DSound::CBuffer_DSound::Release() {
    if (!m_bActive)
        return;
    m_staged = std::vector<uint8_t>();
    if (m_pDSB)
        m_pDSB->Release();
    m_pDSB = nullptr;
    // The parts belong to the sample, so releasing one of its buffers closes them for all.
    Sample()->GetParts().CloseAll();
    m_bActive = false;
}

}  // namespace Engine::Sound
