/*
 * Implements the DirectSound buffer interface in software and plays it through SDL.
 * DirectSoundCreate makes the sound object, which creates or duplicates buffers; each buffer
 * enters itself in a shared list. Render walks that list, has the playing buffers add their
 * samples to 32-bit sums, and clamps those to 16-bit stereo. SDL's audio callback drives Render,
 * or with the manual backend no device is opened and the caller pulls frames itself. The shared
 * lock keeps buffer calls and rendering apart. Test controls can script results for creation,
 * duplication, locking and the cooperative level.
 */
#include "engine/platform/dsound/DSound.h"

#include "engine/platform/dsound/DSoundTestControls.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

// What every buffer of one sound object shares with it and its renderer: the lock and the list of live buffers.
// Buffers hold it too, so a buffer that outlives its object still has a lock to take.
struct SDSoundShared {
    // Recursive because DuplicateSoundBuffer holds it while the buffer constructor takes it again
    // on the same thread.
    std::recursive_mutex lock;
    // Plain pointers that own nothing: the buffer's constructor adds it and its destructor removes
    // it, both under the lock. Stopped buffers stay listed.
    std::vector<IDirectSoundBuffer*> buffers;
};

namespace {

SDSoundTestControls g_controls;

SDSoundTestControls& Controls() { return g_controls; }

// Accepts mono or stereo PCM of 8 or 16 bits whose block size agrees with its channels and depth,
// so a frame is 1, 2 or 4 bytes. Later divisions by the frame size rely on it never being zero.
bool IsValidFormat(const WAVEFORMATEX& format) {
    return format.wFormatTag == WAVE_FORMAT_PCM && (format.nChannels == 1 || format.nChannels == 2) &&
           (format.wBitsPerSample == 8 || format.wBitsPerSample == 16) &&
           format.nSamplesPerSec >= DSBFREQUENCY_MIN && format.nSamplesPerSec <= DSBFREQUENCY_MAX &&
           format.nBlockAlign == format.nChannels * format.wBitsPerSample / 8;
}

// 16-bit signed sample at a byte of the data: 8-bit data is unsigned around 128.
int32_t ReadSample(const uint8_t* pAt, bool b16Bit) {
    // Widened to the 16-bit range: 0 gives -32768, 128 gives 0 and 255 gives 32512.
    if (!b16Bit)
        return (static_cast<int32_t>(*pAt) - 128) * 256;
    // Low byte first, and the cast restores the sign: bytes 0x00 0x80 form 0x8000, which is
    // -32768.
    return static_cast<int16_t>(static_cast<uint16_t>(pAt[0] | (pAt[1] << 8)));
}

}  // namespace

SDSoundTestControls& GetDSoundTestControls() { return g_controls; }

void ResetDSoundTestControls() { g_controls = SDSoundTestControls(); }

// Takes the next scripted result off the queue, or DS_OK once it is empty. Each call uses up one
// entry, so a queue holding one failure fails the first call and lets the second through. Callers
// return a failure at once and otherwise carry on with their normal checks.
HRESULT TakeDSoundScripted(std::deque<HRESULT>& queue) {
    if (queue.empty())
        return DS_OK;
    const HRESULT hr = queue.front();
    queue.pop_front();
    return hr;
}

// ---- IDirectSound -------------------------------------------------------------------------------------------------

HRESULT DirectSoundCreate(const void* /*pGuid*/, IDirectSound** ppDS, void* /*pOuter*/) {
    if (!ppDS)
        return DSERR_INVALIDPARAM;
    *ppDS = nullptr;
    if (Controls().bCreateFails)
        return DSERR_NODRIVER;
    auto* pDS = new IDirectSound();
    if (!Controls().bManualBackend) {
        // A device that can't open fails the whole creation, and the new object is released before
        // its pointer reaches the caller or the controls.
        const HRESULT hr = pDS->OpenDevice();
        if (!DSSucceeded(hr)) {
            pDS->Release();
            return hr;
        }
    }
    Controls().pLastDS = pDS;
    *ppDS = pDS;
    return DS_OK;
}

// The output rate is read once here, so changing the control later doesn't affect this object. At
// least 1, because MixInto divides by it.
IDirectSound::IDirectSound()
    : m_nOutputRate(std::max<uint32_t>(Controls().nOutputRate, 1)), m_pShared(std::make_shared<SDSoundShared>()) {}

IDirectSound::~IDirectSound() {
    if (m_nDevice != 0) {
        // Closing waits for a callback that is running, so nothing renders from here on.
        SDL_CloseAudioDevice(m_nDevice);
        // Pairs with the SDL_InitSubSystem in OpenDevice; a failed open has already undone its own
        // and left the device at 0.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    // Cleared only if it still points here, since a newer object may have taken the place.
    if (Controls().pLastDS == this)
        Controls().pLastDS = nullptr;
}

// Opens the default output as 16-bit stereo at the object's rate and starts it. On failure SDL's
// audio subsystem is left as it was found.
HRESULT IDirectSound::OpenDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return DSERR_NODRIVER;
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(m_nOutputRate);
    wanted.format = AUDIO_S16LSB;
    wanted.channels = 2;
    wanted.samples = 1024;
    wanted.callback = &IDirectSound::DeviceCallback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the device plays, so the renderer's format holds.
    m_nDevice = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (m_nDevice == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return DSERR_NODRIVER;
    }
    // SDL opens devices paused. From here the callback may run on SDL's own thread, so buffer
    // state needs the shared lock.
    SDL_PauseAudioDevice(m_nDevice, 0);
    return DS_OK;
}

void IDirectSound::DeviceCallback(void* pUser, uint8_t* pStream, int nLength) {
    auto* pDS = static_cast<IDirectSound*>(pUser);
    // The length is in bytes and a stereo 16-bit frame takes 4, so 4096 bytes are 1024 frames.
    pDS->Render(reinterpret_cast<int16_t*>(pStream), static_cast<uint32_t>(nLength) / 4);
}

uint32_t IDirectSound::AddRef() { return ++m_nRefs; }

uint32_t IDirectSound::Release() {
    if (m_nRefs == 0)
        return 0;
    // Kept in a local because the member is gone after the delete.
    const uint32_t nRefs = --m_nRefs;
    if (nRefs == 0)
        delete this;
    return nRefs;
}

HRESULT IDirectSound::SetCooperativeLevel(HWND /*hWindow*/, uint32_t nLevel) {
    const HRESULT scripted = TakeDSoundScripted(Controls().cooperativeLevel);
    if (!DSSucceeded(scripted))
        return scripted;
    return nLevel >= DSSCL_NORMAL && nLevel <= 3 ? DS_OK : DSERR_INVALIDPARAM;
}

HRESULT IDirectSound::CreateSoundBuffer(const DSBUFFERDESC* pDesc, IDirectSoundBuffer** ppBuffer, void* /*pOuter*/) {
    if (!ppBuffer || !pDesc)
        return DSERR_INVALIDPARAM;
    *ppBuffer = nullptr;
    // Recorded before any check, so refused attempts show up as well.
    Controls().createdFlags.push_back(pDesc->dwFlags);
    const HRESULT scripted = TakeDSoundScripted((pDesc->dwFlags & DSBCAPS_LOCHARDWARE) ? Controls().createHardware
                                                                                       : Controls().createSoftware);
    if (!DSSucceeded(scripted))
        return scripted;
    // Primary buffers are refused; only secondary ones with a format and a size in range are made.
    if ((pDesc->dwFlags & DSBCAPS_PRIMARYBUFFER) || !pDesc->lpwfxFormat || pDesc->dwBufferBytes < DSBSIZE_MIN ||
        pDesc->dwBufferBytes > DSBSIZE_MAX)
        return DSERR_INVALIDPARAM;
    if (!IsValidFormat(*pDesc->lpwfxFormat))
        return DSERR_BADFORMAT;
    // The size is whole frames, as the real one rounds it.
    const uint32_t nBytes = pDesc->dwBufferBytes - pDesc->dwBufferBytes % pDesc->lpwfxFormat->nBlockAlign;
    auto pData = std::make_shared<std::vector<uint8_t>>(nBytes, 0);
    *ppBuffer = new IDirectSoundBuffer(m_pShared, *pDesc->lpwfxFormat, pDesc->dwFlags, std::move(pData));
    return DS_OK;
}

// Makes a second buffer over the same sample data, so bytes written through one are heard in both.
// Volume, pan and frequency are copied, while the play position and playing state are not.
HRESULT IDirectSound::DuplicateSoundBuffer(IDirectSoundBuffer* pOriginal, IDirectSoundBuffer** ppDuplicate) {
    if (!pOriginal || !ppDuplicate)
        return DSERR_INVALIDPARAM;
    *ppDuplicate = nullptr;
    const HRESULT scripted = TakeDSoundScripted(Controls().duplicate);
    if (!DSSucceeded(scripted))
        return scripted;
    // Held until the settings are copied: the constructor already lists the new buffer, and the
    // renderer must not see it half set up.
    std::lock_guard<std::recursive_mutex> lock(m_pShared->lock);
    auto* pCopy = new IDirectSoundBuffer(m_pShared, pOriginal->m_format, pOriginal->m_nFlags, pOriginal->m_pData);
    pCopy->m_nVolume = pOriginal->m_nVolume;
    pCopy->m_nPan = pOriginal->m_nPan;
    pCopy->m_nFrequency = pOriginal->m_nFrequency;
    *ppDuplicate = pCopy;
    return DS_OK;
}

void IDirectSound::Render(int16_t* pOut, uint32_t nFrames) {
    // Left and right alternate, two sums per frame. They start at zero, so silence comes out where
    // no buffer plays.
    std::vector<int32_t> sums(size_t{nFrames} * 2, 0);
    {
        std::lock_guard<std::recursive_mutex> lock(m_pShared->lock);
        for (IDirectSoundBuffer* pBuffer : m_pShared->buffers)
            if (pBuffer->m_bPlaying)
                pBuffer->MixInto(sums.data(), nFrames, m_nOutputRate);
    }
    // Clamped only after all buffers are added, so opposite peaks can cancel first. 30000 and
    // 10000 sum to 40000, which is written as 32767.
    for (size_t i = 0; i < sums.size(); ++i)
        pOut[i] = static_cast<int16_t>(std::clamp(sums[i], -32768, 32767));
}

std::vector<int16_t> IDirectSound::Render(uint32_t nFrames) {
    std::vector<int16_t> out(size_t{nFrames} * 2);
    Render(out.data(), nFrames);
    return out;
}

int32_t IDirectSound::GetBufferCount() const {
    std::lock_guard<std::recursive_mutex> lock(m_pShared->lock);
    return static_cast<int32_t>(m_pShared->buffers.size());
}

// ---- IDirectSoundBuffer -------------------------------------------------------------------------------------------

IDirectSoundBuffer::IDirectSoundBuffer(std::shared_ptr<SDSoundShared> pShared, const WAVEFORMATEX& format,
                                       uint32_t nFlags, std::shared_ptr<std::vector<uint8_t>> pData)
    : m_pShared(std::move(pShared)), m_format(format), m_nFlags(nFlags), m_pData(std::move(pData)),
      m_nFrequency(format.nSamplesPerSec) {
    std::lock_guard<std::recursive_mutex> lock(m_pShared->lock);
    m_pShared->buffers.push_back(this);
}

// Unlisting under the lock means a running Render finishes with this buffer first, and later ones
// no longer find it. The guard lets go before the members, and with them perhaps the lock itself,
// are destroyed.
IDirectSoundBuffer::~IDirectSoundBuffer() {
    std::lock_guard<std::recursive_mutex> lock(m_pShared->lock);
    auto& buffers = m_pShared->buffers;
    buffers.erase(std::remove(buffers.begin(), buffers.end(), this), buffers.end());
}

uint32_t IDirectSoundBuffer::AddRef() {
    std::lock_guard<std::recursive_mutex> lock(m_pShared->lock);
    return ++m_nRefs;
}

uint32_t IDirectSoundBuffer::Release() {
    uint32_t nRefs = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(m_pShared->lock);
        if (m_nRefs == 0)
            return 0;
        nRefs = --m_nRefs;
    }
    // Deleted outside the guarded block: this may be the last holder of the shared state, and the
    // guard would then unlock a destroyed mutex.
    if (nRefs == 0)
        delete this;
    return nRefs;
}

uint32_t IDirectSoundBuffer::GetSize() const { return static_cast<uint32_t>(m_pData->size()); }

std::vector<uint8_t> IDirectSoundBuffer::GetBytes() const {
    std::lock_guard<std::recursive_mutex> lock(m_pShared->lock);
    return *m_pData;
}

HRESULT IDirectSoundBuffer::GetCurrentPosition(uint32_t* pPlay, uint32_t* pWrite) {
    std::lock_guard<std::recursive_mutex> lock(m_pShared->lock);
    // A byte offset that moves in whole frames; play and write cursors are the same here.
    const uint32_t nCursor = m_nFrame * GetFrameBytes();
    if (pPlay)
        *pPlay = nCursor;
    if (pWrite)
        *pWrite = nCursor;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::GetStatus(uint32_t* pStatus) {
    if (!pStatus)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::recursive_mutex> lock(m_pShared->lock);
    *pStatus = m_bPlaying ? (DSBSTATUS_PLAYING | (m_bLooping ? DSBSTATUS_LOOPING : 0)) : 0;
    return DS_OK;
}

// Hands out pointers straight into the sample data, split in two where the range runs past the
// end. The shared lock is held only during this call, not until Unlock.
HRESULT IDirectSoundBuffer::Lock(uint32_t nOffset, uint32_t nBytes, void** ppFirst, uint32_t* pFirstBytes,
                                 void** ppSecond, uint32_t* pSecondBytes, uint32_t nFlags) {
    if (!ppFirst || !pFirstBytes)
        return DSERR_INVALIDPARAM;
    *ppFirst = nullptr;
    *pFirstBytes = 0;
    if (ppSecond)
        *ppSecond = nullptr;
    if (pSecondBytes)
        *pSecondBytes = 0;
    const HRESULT scripted = TakeDSoundScripted(Controls().lock);
    if (!DSSucceeded(scripted))
        return scripted;
    std::lock_guard<std::recursive_mutex> lock(m_pShared->lock);
    const uint32_t nSize = GetSize();
    if (nFlags & DSBLOCK_FROMWRITECURSOR)
        nOffset = m_nFrame * GetFrameBytes();
    if (nFlags & DSBLOCK_ENTIREBUFFER)
        nBytes = nSize;
    if (nOffset >= nSize || nBytes == 0 || nBytes > nSize)
        return DSERR_INVALIDPARAM;
    // A scripted short lock grants fewer bytes than asked and still succeeds, so callers must go
    // by the returned sizes.
    if (!Controls().shortLocks.empty()) {
        nBytes = std::min(nBytes, Controls().shortLocks.front());
        Controls().shortLocks.pop_front();
    }
    // With 1000 bytes, offset 900 and 300 wanted, the first part is 100 bytes at 900 and the
    // second 200 bytes from the start.
    const uint32_t nFirst = std::min(nBytes, nSize - nOffset);
    const uint32_t nSecond = nBytes - nFirst;
    if (nSecond > 0 && (!ppSecond || !pSecondBytes))
        return DSERR_INVALIDPARAM;
    *ppFirst = m_pData->data() + nOffset;
    *pFirstBytes = nFirst;
    if (nSecond > 0) {
        *ppSecond = m_pData->data();
        *pSecondBytes = nSecond;
    }
    return DS_OK;
}

// Has nothing to copy back, as writes went directly into the data. It only checks the regions; a
// null one, such as an unused second part, passes.
HRESULT IDirectSoundBuffer::Unlock(void* pFirst, uint32_t nFirstBytes, void* pSecond, uint32_t nSecondBytes) {
    const uint8_t* pBegin = m_pData->data();
    const uint8_t* pEnd = pBegin + m_pData->size();
    const auto inside = [&](void* p, uint32_t n) {
        const auto* pAt = static_cast<const uint8_t*>(p);
        return !p || (pAt >= pBegin && n <= static_cast<size_t>(pEnd - pAt));
    };
    return inside(pFirst, nFirstBytes) && inside(pSecond, nSecondBytes) ? DS_OK : DSERR_INVALIDPARAM;
}

// Continues from the current position. On a buffer already playing it only updates the looping
// choice.
HRESULT IDirectSoundBuffer::Play(uint32_t /*nReserved*/, uint32_t /*nPriority*/, uint32_t nFlags) {
    std::lock_guard<std::recursive_mutex> lock(m_pShared->lock);
    m_bPlaying = true;
    m_bLooping = (nFlags & DSBPLAY_LOOPING) != 0;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::Stop() {
    std::lock_guard<std::recursive_mutex> lock(m_pShared->lock);
    // The position stays, so a later Play resumes there.
    m_bPlaying = false;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::SetCurrentPosition(uint32_t nPosition) {
    std::lock_guard<std::recursive_mutex> lock(m_pShared->lock);
    if (nPosition >= GetSize())
        return DSERR_INVALIDPARAM;
    // Rounded down to a whole frame: byte 10 with 4-byte frames is frame 2.
    m_nFrame = nPosition / GetFrameBytes();
    m_nFraction = 0;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::SetVolume(int32_t nVolume) {
    if (!(m_nFlags & DSBCAPS_CTRLVOLUME))
        return DSERR_INVALIDCALL;
    if (nVolume < DSBVOLUME_MIN || nVolume > DSBVOLUME_MAX)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::recursive_mutex> lock(m_pShared->lock);
    m_nVolume = nVolume;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::SetPan(int32_t nPan) {
    if (!(m_nFlags & DSBCAPS_CTRLPAN))
        return DSERR_INVALIDCALL;
    if (nPan < DSBPAN_LEFT || nPan > DSBPAN_RIGHT)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::recursive_mutex> lock(m_pShared->lock);
    m_nPan = nPan;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::SetFrequency(uint32_t nFrequency) {
    if (!(m_nFlags & DSBCAPS_CTRLFREQUENCY))
        return DSERR_INVALIDCALL;
    // 0 restores the format's own rate.
    if (nFrequency == 0)
        nFrequency = m_format.nSamplesPerSec;
    if (nFrequency < DSBFREQUENCY_MIN || nFrequency > DSBFREQUENCY_MAX)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::recursive_mutex> lock(m_pShared->lock);
    m_nFrequency = nFrequency;
    return DS_OK;
}

// Adds up to nFrames of this buffer to the sums and moves its position on. Render calls it with
// the shared lock held. Resampling picks the frame at the current position, without interpolating.
void IDirectSoundBuffer::MixInto(int32_t* pSums, uint32_t nFrames, uint32_t nOutputRate) {
    const uint32_t nFrameBytes = GetFrameBytes();
    const uint32_t nTotal = GetSize() / nFrameBytes;
    if (nTotal == 0) {
        m_bPlaying = false;
        return;
    }
    const bool b16Bit = m_format.wBitsPerSample == 16;
    const bool bStereo = m_format.nChannels == 2;
    // Volume is in hundredths of a decibel: 0 gives 1.0, -2000 (20 dB down) gives 0.1.
    const double fGain = std::pow(10.0, m_nVolume / 2000.0);
    // A pan to one side attenuates the other.
    const double fLeft = fGain * (m_nPan > 0 ? std::pow(10.0, -m_nPan / 2000.0) : 1.0);
    const double fRight = fGain * (m_nPan < 0 ? std::pow(10.0, m_nPan / 2000.0) : 1.0);
    // Source frames per output frame in 16.16 fixed point: 22050 Hz into 44100 gives 32768, half a
    // frame, so each source frame is used twice. The shift is done in 64 bits because rates from
    // 65536 up would overflow 32.
    const uint64_t nStep = (uint64_t{m_nFrequency} << 16) / nOutputRate;
    const uint8_t* pData = m_pData->data();
    for (uint32_t k = 0; k < nFrames; ++k) {
        const uint8_t* pFrame = pData + size_t{m_nFrame} * nFrameBytes;
        const int32_t nLeft = ReadSample(pFrame, b16Bit);
        // The right sample fills the second half of a stereo frame; mono feeds both sides.
        const int32_t nRight = bStereo ? ReadSample(pFrame + nFrameBytes / 2, b16Bit) : nLeft;
        pSums[2 * k] += static_cast<int32_t>(std::lround(nLeft * fLeft));
        pSums[2 * k + 1] += static_cast<int32_t>(std::lround(nRight * fRight));
        // Whole frames move the position and the rest is carried over, also between Render calls.
        // A fraction of 0.5 plus a step of 1.5 advances 2 frames and leaves 0.
        const uint64_t nAdvance = m_nFraction + nStep;
        m_nFraction = static_cast<uint32_t>(nAdvance & 0xFFFF);
        const uint64_t nNext = m_nFrame + (nAdvance >> 16);
        if (nNext < nTotal) {
            m_nFrame = static_cast<uint32_t>(nNext);
        } else if (m_bLooping) {
            // The remainder keeps the overshoot, so the loop stays in time even if one step is
            // longer than the buffer: frame 103 of 100 becomes 3.
            m_nFrame = static_cast<uint32_t>(nNext % nTotal);
        } else {
            // A one-shot buffer stops at its end and rewinds, as the real one does.
            m_bPlaying = false;
            m_nFrame = 0;
            m_nFraction = 0;
            return;
        }
    }
}
