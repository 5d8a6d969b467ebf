#pragma once
// Shared start-up of the system services the input, graphics and sound drivers stand on, counted per service so
// that the keyboard and the mouse share one input service and the sound drivers one audio service. On this platform
// input and audio are SDL's event and audio subsystems, with the DirectSound stand-in's shared object made on top of
// the audio one; the 3D device is our own and always available; video memory is known only when a graphics driver
// has registered a query for it. Every step is logged; nothing throws.

#include <cstdint>

class IDirectSound;

namespace Engine {

class CDirectXDrivers {
public:
    // Answers the local video memory in bytes; false when it is not known.
    using VideoMemoryQuery = bool (*)(int64_t& total, int64_t& free);

    // Ensures the input service; +1 reference.
    static bool DIInit();
    // -1 reference (called by the keyboard's and the mouse's Done); the last one stops the input service.
    static void DIDone();
    // Ensures the video-memory query's service; +1 reference.
    static bool DDInit();
    // -1 reference.
    static void DDDone();
    // Ensures the 3D device's service; +1 reference.
    static bool D3D9Init();
    // Ensures the audio service and the shared DirectSound object; +1 reference.
    static bool DSInit();
    // -1 reference; the last one releases the shared object and stops the audio service.
    static void DSDone();
    // The shared DirectSound object while a DSInit reference is held; null otherwise.
    static IDirectSound* GetDirectSound();
    // Local video memory in bytes; -1 for both and false when it is not known.
    static bool GetVideoMemory(int64_t& total, int64_t& free);
    // Sets (or with null removes) the query GetVideoMemory asks.
    static void SetVideoMemoryQuery(VideoMemoryQuery query);
    // Starts the sockets library (nothing to start here); true.
    static bool InitWinsock();

    static int GetDIReferences();
    static int GetDDReferences();
    static int GetD3D9References();
    static int GetDSReferences();
};

// The name of a result code, or "0x" and eight lower-case hexadecimal digits for a code without one. The text of an
// unnamed code lives in a per-thread buffer, valid until that thread's next unnamed code.
const char* DXErrorToString(uint32_t code);

inline bool InitWinsock() { return CDirectXDrivers::InitWinsock(); }

}  // namespace Engine
