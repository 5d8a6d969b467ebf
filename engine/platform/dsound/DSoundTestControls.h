#pragma once
// The test controls of the DirectSound stand-in: the backend, the output rate and results scripted call by call. A
// scripted queue gives its front result to the next call of its kind (and is then shortened); an empty queue lets
// the call run normally. Defaults: every call succeeds, an SDL audio device at 44100 Hz.

#include "engine/platform/dsound/DSound.h"

#include <deque>
#include <vector>

struct SDSoundTestControls {
    // DirectSoundCreate fails with DSERR_NODRIVER.
    bool bCreateFails = false;
    // No audio device: the buffers move only when a test calls IDirectSound::Render.
    bool bManualBackend = false;
    uint32_t nOutputRate = 44100;

    std::deque<HRESULT> cooperativeLevel;
    // CreateSoundBuffer by the location flag asked: software (or none) and hardware.
    std::deque<HRESULT> createSoftware;
    std::deque<HRESULT> createHardware;
    std::deque<HRESULT> duplicate;
    std::deque<HRESULT> lock;
    // Each entry caps the bytes the next Lock hands out.
    std::deque<uint32_t> shortLocks;

    // The flags of every CreateSoundBuffer asked, refused ones included.
    std::vector<uint32_t> createdFlags;
    // The last sound object made (not counted); null when none was.
    IDirectSound* pLastDS = nullptr;
};

// The controls in force; tests change them freely while no driver thread runs.
SDSoundTestControls& GetDSoundTestControls();
// Back to the defaults.
void ResetDSoundTestControls();
// The front of a queue, or DS_OK when it is empty.
HRESULT TakeDSoundScripted(std::deque<HRESULT>& queue);
