#pragma once
// The DirectSound buffer work both DirectSound drivers share: creating an output buffer of a PCM format, and locking,
// filling and unlocking a span of one. The buffer driver writes its sounds with it, the software mixer its segments.

#include <cstdint>

class IDirectSound;
class IDirectSoundBuffer;

namespace Engine::Sound {

// A locked span of an output buffer: one region, or two when it wraps.
struct SLockedSpan {
    void* m_pRegions[2] = {};
    uint32_t m_nBytes[2] = {};
};

// Creates an output buffer, first in software and then in hardware, logging each refusal; null when both fail.
IDirectSoundBuffer* CreateOutputBuffer(IDirectSound* pDS, uint32_t nFlags, uint32_t nBytes, uint16_t nChannels,
                                       uint16_t nBits, uint32_t nRate);
// Locks a span, logging a lock that yields fewer bytes than asked; false when the lock failed.
bool LockSpan(IDirectSoundBuffer* pBuffer, uint32_t nOffset, uint32_t nBytes, SLockedSpan& span);
// Copies the data (or, without data, the fill byte) into the bytes locked, at most nBytes, and unlocks.
void FillAndUnlockSpan(IDirectSoundBuffer* pBuffer, const SLockedSpan& span, uint32_t nBytes, const uint8_t* pData,
                       uint8_t nFill);
// LockSpan and FillAndUnlockSpan; false when the lock failed.
bool WriteSpan(IDirectSoundBuffer* pBuffer, uint32_t nOffset, uint32_t nBytes, const uint8_t* pData, uint8_t nFill);

}  // namespace Engine::Sound
