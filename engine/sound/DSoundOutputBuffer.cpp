/*
 * Creates PCM output buffers with one retry, and writes to them in a lock, fill, unlock sequence.
 * WriteSpan runs the whole sequence; a caller that uses the two halves itself must follow each
 * successful LockSpan with one FillAndUnlockSpan on the same span. The SLockedSpan carries the
 * regions and their sizes from the first half to the second.
 */
#include "engine/sound/DSoundOutputBuffer.h"

#include "engine/core/Logger.h"
#include "engine/platform/dsound/DSound.h"

#include <algorithm>
#include <cstring>

namespace Engine::Sound {

IDirectSoundBuffer* CreateOutputBuffer(IDirectSound* pDS, uint32_t nFlags, uint32_t nBytes, uint16_t nChannels,
                                       uint16_t nBits, uint32_t nRate) {
    WAVEFORMATEX format;
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = nChannels;
    format.wBitsPerSample = nBits;
    // Bytes for one sample on all channels: 2 channels of 16 bits give 2 * 16 / 8 = 4, which at
    // 44100 Hz makes 176400 bytes per second.
    format.nBlockAlign = static_cast<uint16_t>(nChannels * nBits / 8);
    format.nSamplesPerSec = nRate;
    format.nAvgBytesPerSec = format.nBlockAlign * nRate;
    DSBUFFERDESC desc;
    desc.dwSize = 36;
    desc.dwFlags = nFlags;
    desc.dwBufferBytes = nBytes;
    desc.lpwfxFormat = &format;
    IDirectSoundBuffer* pBuffer = nullptr;
    if (DSSucceeded(pDS->CreateSoundBuffer(&desc, &pBuffer, nullptr)))
        return pBuffer;
    CLogger& log = CLogger::GetInstance();
    log.Printf("CSoundOutput_DSound::Init() : CreateSoundBuffer(...) [Software] : FAILED");
    // Only the memory location changes for the retry; the other flags and the format are reused as
    // they are.
    desc.dwFlags = (nFlags & ~DSBCAPS_LOCSOFTWARE) | DSBCAPS_LOCHARDWARE;
    if (DSSucceeded(pDS->CreateSoundBuffer(&desc, &pBuffer, nullptr)))
        return pBuffer;
    log.Printf("CSoundOutput_DSound::Init() : CreateSoundBuffer(...) [Hardware] : FAILED");
    return nullptr;
}

bool LockSpan(IDirectSoundBuffer* pBuffer, uint32_t nOffset, uint32_t nBytes, SLockedSpan& span) {
    // Cleared first, so the span holds no regions left from an earlier lock.
    span = SLockedSpan();
    if (!DSSucceeded(pBuffer->Lock(nOffset, nBytes, &span.m_pRegions[0], &span.m_nBytes[0], &span.m_pRegions[1],
                                   &span.m_nBytes[1], 0)))
        return false;
    const uint32_t nLocked = span.m_nBytes[0] + span.m_nBytes[1];
    // A short lock is logged but still counts as success, since the filling step limits itself to
    // the region sizes.
    if (nLocked < nBytes)
        CLogger::GetInstance().Printf(
            "Engine::Sound::CSoundDriver_DSound::CBuffer_DSound::Update() : Lock() : Locked %d bytes, but requested %d",
            static_cast<int>(nLocked), static_cast<int>(nBytes));
    return true;
}

void FillAndUnlockSpan(IDirectSoundBuffer* pBuffer, const SLockedSpan& span, uint32_t nBytes, const uint8_t* pData,
                       uint8_t nFill) {
    uint32_t nDone = 0;
    for (int i = 0; i < 2; ++i) {
        // With regions of 300 and 200 bytes and nBytes of 400, the first pass copies 300 and the
        // second min(200, 100) = 100, starting at pData + 300.
        const uint32_t n = std::min(span.m_nBytes[i], nBytes - nDone);
        if (n == 0 || !span.m_pRegions[i])
            continue;
        if (pData)
            std::memcpy(span.m_pRegions[i], pData + nDone, n);
        else
            std::memset(span.m_pRegions[i], nFill, n);
        nDone += n;
    }
    pBuffer->Unlock(span.m_pRegions[0], span.m_nBytes[0], span.m_pRegions[1], span.m_nBytes[1]);
}

bool WriteSpan(IDirectSoundBuffer* pBuffer, uint32_t nOffset, uint32_t nBytes, const uint8_t* pData, uint8_t nFill) {
    SLockedSpan span;
    if (!LockSpan(pBuffer, nOffset, nBytes, span))
        return false;
    FillAndUnlockSpan(pBuffer, span, nBytes, pData, nFill);
    return true;
}

}  // namespace Engine::Sound
