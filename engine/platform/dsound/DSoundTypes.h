#pragma once
// The values, result codes and records of the DirectSound interface, as its documentation gives them, for the
// stand-in of this platform. Only what the engine's sound drivers use is here.

#include <cstdint>

using HRESULT = int32_t;
// A window handle: handed to SetCooperativeLevel and ignored here.
using HWND = void*;

constexpr HRESULT MakeDSResult(uint32_t code) { return static_cast<HRESULT>(code); }

constexpr HRESULT DS_OK = 0;
constexpr HRESULT DSERR_GENERIC = MakeDSResult(0x80004005u);
constexpr HRESULT DSERR_OUTOFMEMORY = MakeDSResult(0x8007000Eu);
constexpr HRESULT DSERR_INVALIDPARAM = MakeDSResult(0x80070057u);
constexpr HRESULT DSERR_ALLOCATED = MakeDSResult(0x8878000Au);
constexpr HRESULT DSERR_INVALIDCALL = MakeDSResult(0x88780032u);
constexpr HRESULT DSERR_PRIOLEVELNEEDED = MakeDSResult(0x88780046u);
constexpr HRESULT DSERR_BADFORMAT = MakeDSResult(0x88780064u);
constexpr HRESULT DSERR_NODRIVER = MakeDSResult(0x88780078u);
constexpr HRESULT DSERR_BUFFERLOST = MakeDSResult(0x88780096u);
constexpr HRESULT DSERR_UNINITIALIZED = MakeDSResult(0x887800AAu);

constexpr bool DSSucceeded(HRESULT hr) { return hr >= 0; }

constexpr uint32_t DSSCL_NORMAL = 1;
constexpr uint32_t DSSCL_PRIORITY = 2;

constexpr uint32_t DSBCAPS_PRIMARYBUFFER = 0x1;
constexpr uint32_t DSBCAPS_STATIC = 0x2;
constexpr uint32_t DSBCAPS_LOCHARDWARE = 0x4;
constexpr uint32_t DSBCAPS_LOCSOFTWARE = 0x8;
constexpr uint32_t DSBCAPS_CTRLFREQUENCY = 0x20;
constexpr uint32_t DSBCAPS_CTRLPAN = 0x40;
constexpr uint32_t DSBCAPS_CTRLVOLUME = 0x80;
constexpr uint32_t DSBCAPS_GLOBALFOCUS = 0x8000;
constexpr uint32_t DSBCAPS_GETCURRENTPOSITION2 = 0x10000;

constexpr uint32_t DSBPLAY_LOOPING = 0x1;
constexpr uint32_t DSBSTATUS_PLAYING = 0x1;
constexpr uint32_t DSBSTATUS_LOOPING = 0x4;
constexpr uint32_t DSBLOCK_FROMWRITECURSOR = 0x1;
constexpr uint32_t DSBLOCK_ENTIREBUFFER = 0x2;

constexpr int32_t DSBVOLUME_MIN = -10000;
constexpr int32_t DSBVOLUME_MAX = 0;
constexpr int32_t DSBPAN_LEFT = -10000;
constexpr int32_t DSBPAN_RIGHT = 10000;
constexpr uint32_t DSBSIZE_MIN = 4;
constexpr uint32_t DSBSIZE_MAX = 0x0FFFFFFF;
constexpr uint32_t DSBFREQUENCY_MIN = 100;
constexpr uint32_t DSBFREQUENCY_MAX = 200000;

constexpr uint16_t WAVE_FORMAT_PCM = 1;

struct WAVEFORMATEX {
    uint16_t wFormatTag = 0;
    uint16_t nChannels = 0;
    uint32_t nSamplesPerSec = 0;
    uint32_t nAvgBytesPerSec = 0;
    uint16_t nBlockAlign = 0;
    uint16_t wBitsPerSample = 0;
    uint16_t cbSize = 0;
};

struct DSBUFFERDESC {
    uint32_t dwSize = 0;
    uint32_t dwFlags = 0;
    uint32_t dwBufferBytes = 0;
    uint32_t dwReserved = 0;
    const WAVEFORMATEX* lpwfxFormat = nullptr;
    // The 3D algorithm; no buffer here is a 3D one.
    uint8_t guid3DAlgorithm[16] = {};
};
