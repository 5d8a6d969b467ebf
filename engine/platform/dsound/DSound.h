#pragma once
// A DirectSound stand-in: the shared sound object and its secondary buffers with the calls the engine's sound
// drivers make, reference counted as the real ones (Release answers the new count). A buffer is a byte ring with a
// play cursor; every buffer of one object shares that object's lock, which the renderer takes too. The renderer
// mixes every playing buffer into 16-bit stereo at the output rate; an SDL2 audio device pulls it, or, with the
// manual backend of the test controls (DSoundTestControls.h), a test renders frames on request.

#include "engine/platform/dsound/DSoundTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

class IDirectSoundBuffer;
struct SDSoundShared;

class IDirectSound {
public:
    IDirectSound(const IDirectSound&) = delete;
    IDirectSound& operator=(const IDirectSound&) = delete;

    uint32_t AddRef();
    // The last release closes the audio device; buffers still alive stop sounding.
    uint32_t Release();
    HRESULT SetCooperativeLevel(HWND hWindow, uint32_t nLevel);
    HRESULT CreateSoundBuffer(const DSBUFFERDESC* pDesc, IDirectSoundBuffer** ppBuffer, void* pOuter);
    // A new buffer over the same sound data, with a cursor, status and settings of its own.
    HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* pOriginal, IDirectSoundBuffer** ppDuplicate);

    // The stand-in's own access for the backends and tests.
    uint32_t GetOutputRate() const { return m_nOutputRate; }
    uint32_t GetRefCount() const { return m_nRefs; }
    // Mixes nFrames of interleaved 16-bit stereo from every playing buffer and moves their cursors.
    void Render(int16_t* pOut, uint32_t nFrames);
    std::vector<int16_t> Render(uint32_t nFrames);
    // Buffers alive on this object.
    int32_t GetBufferCount() const;
    // Whether an SDL audio device pulls the renderer.
    bool HasDevice() const { return m_nDevice != 0; }

private:
    friend HRESULT DirectSoundCreate(const void* pGuid, IDirectSound** ppDS, void* pOuter);
    IDirectSound();
    ~IDirectSound();
    HRESULT OpenDevice();
    static void DeviceCallback(void* pUser, uint8_t* pStream, int nLength);

    uint32_t m_nRefs = 1;
    uint32_t m_nOutputRate = 44100;
    uint32_t m_nDevice = 0;
    std::shared_ptr<SDSoundShared> m_pShared;
};

class IDirectSoundBuffer {
public:
    IDirectSoundBuffer(const IDirectSoundBuffer&) = delete;
    IDirectSoundBuffer& operator=(const IDirectSoundBuffer&) = delete;

    uint32_t AddRef();
    uint32_t Release();
    // The play cursor in bytes; the write cursor is the same here.
    HRESULT GetCurrentPosition(uint32_t* pPlay, uint32_t* pWrite);
    HRESULT GetStatus(uint32_t* pStatus);
    // One region, or two when the span wraps past the end of the ring.
    HRESULT Lock(uint32_t nOffset, uint32_t nBytes, void** ppFirst, uint32_t* pFirstBytes, void** ppSecond,
                 uint32_t* pSecondBytes, uint32_t nFlags);
    HRESULT Unlock(void* pFirst, uint32_t nFirstBytes, void* pSecond, uint32_t nSecondBytes);
    HRESULT Play(uint32_t nReserved, uint32_t nPriority, uint32_t nFlags);
    HRESULT Stop();
    HRESULT SetCurrentPosition(uint32_t nPosition);
    // Hundredths of a decibel, -10000..0.
    HRESULT SetVolume(int32_t nVolume);
    // -10000 (left only) .. 10000 (right only).
    HRESULT SetPan(int32_t nPan);
    HRESULT SetFrequency(uint32_t nFrequency);

    // The stand-in's own access for tests.
    int32_t GetVolumeValue() const { return m_nVolume; }
    int32_t GetPanValue() const { return m_nPan; }
    uint32_t GetFrequencyValue() const { return m_nFrequency; }
    uint32_t GetFlags() const { return m_nFlags; }
    const WAVEFORMATEX& GetFormat() const { return m_format; }
    uint32_t GetSize() const;
    // A copy of the sound data.
    std::vector<uint8_t> GetBytes() const;
    bool SharesDataWith(const IDirectSoundBuffer& other) const { return m_pData == other.m_pData; }
    uint32_t GetRefCount() const { return m_nRefs; }

private:
    friend class IDirectSound;
    IDirectSoundBuffer(std::shared_ptr<SDSoundShared> pShared, const WAVEFORMATEX& format, uint32_t nFlags,
                       std::shared_ptr<std::vector<uint8_t>> pData);
    ~IDirectSoundBuffer();
    uint32_t GetFrameBytes() const { return m_format.nBlockAlign; }
    // Adds this buffer's sound to the stereo sums and moves the cursor (the shared lock is held).
    void MixInto(int32_t* pSums, uint32_t nFrames, uint32_t nOutputRate);

    uint32_t m_nRefs = 1;
    std::shared_ptr<SDSoundShared> m_pShared;
    WAVEFORMATEX m_format;
    uint32_t m_nFlags;
    std::shared_ptr<std::vector<uint8_t>> m_pData;
    // The cursor in frames and its 16-bit fraction.
    uint32_t m_nFrame = 0;
    uint32_t m_nFraction = 0;
    bool m_bPlaying = false;
    bool m_bLooping = false;
    int32_t m_nVolume = 0;
    int32_t m_nPan = 0;
    uint32_t m_nFrequency = 0;
};

// The shared sound object; fails when the test controls say so or the audio device cannot be opened.
HRESULT DirectSoundCreate(const void* pGuid, IDirectSound** ppDS, void* pOuter);
