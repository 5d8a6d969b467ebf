/*
 * Starts the event and audio services on their first reference and stops them on their last, with
 * one process-wide counter for each service. The first Init does the work and logs its result,
 * later ones only count. An Init that returns false takes no reference, so only a successful one
 * is to be paired with a Done. The DirectSound object sits on top of the audio service, so it is
 * created after that service and released before it. The counters are plain integers without
 * locking, so calls from different threads must not overlap.
 */
#include "engine/core/DirectXDrivers.h"

#include "engine/core/Logger.h"
#include "engine/platform/Subsystems.h"
#include "engine/platform/dsound/DSound.h"

#include <cstdio>

namespace Engine {

namespace {

constexpr uint32_t kOk = 0x00000000;
constexpr uint32_t kGenericFailure = 0x80004005;

int g_nDIReferences = 0;
int g_nDDReferences = 0;
int g_nD3D9References = 0;
int g_nDSReferences = 0;
IDirectSound* g_pDirectSound = nullptr;
CDirectXDrivers::VideoMemoryQuery g_videoMemoryQuery = nullptr;

struct SErrorName {
    uint32_t code;
    const char* name;
};

// Searched from front to back with exact matches. Each code appears once, so the order of the
// entries does not affect the result. Codes are unsigned here, which is why callers cast a signed
// HRESULT before looking it up.
constexpr SErrorName kErrorNames[] = {
    {0x00000000, "S_OK"},
    {0x00000001, "S_FALSE"},
    {0x00000002, "DI_POLLEDDEVICE"},
    {0x00000003, "DI_DOWNLOADSKIPPED"},
    {0x00000004, "DI_EFFECTRESTARTED"},
    {0x00000008, "DI_TRUNCATED"},
    {0x0000000B, "DI_SETTINGSNOTSAVED"},
    {0x0000000C, "DI_TRUNCATEDANDRESTARTED"},
    {0x00000013, "DI_WRITEPROTECT"},
    {0x8000000A, "E_PENDING"},
    {0x80004001, "DXERR_UNSUPPORTED"},
    {0x80004002, "DXERR_NOINTERFACE"},
    {0x80004003, "E_POINTER"},
    {0x80004005, "DXERR_GENERIC"},
    {0x80040110, "DXERR_NOAGGREGATION"},
    {0x80040154, "DIERR_DEVICENOTREG"},
    {0x80040201, "DIERR_DEVICEFULL"},
    {0x80040202, "DIERR_MOREDATA"},
    {0x80040203, "DIERR_NOTDOWNLOADED"},
    {0x80040204, "DIERR_HASEFFECTS"},
    {0x80040205, "DIERR_NOTEXCLUSIVEACQUIRED"},
    {0x80040206, "DIERR_INCOMPLETEEFFECT"},
    {0x80040207, "DIERR_NOTBUFFERED"},
    {0x80040208, "DIERR_EFFECTPLAYING"},
    {0x80040209, "DIERR_UNPLUGGED"},
    {0x8004020A, "DIERR_REPORTFULL"},
    {0x8004020B, "DIERR_MAPFILEFAIL"},
    {0x80070002, "DIERR_NOTFOUND"},
    {0x80070005, "E_ACCESSDENIED"},
    {0x80070006, "E_HANDLE"},
    {0x8007000C, "DIERR_NOTACQUIRED"},
    {0x8007000E, "DXERR_OUTOFMEMORY"},
    {0x80070015, "DIERR_NOTINITIALIZED"},
    {0x8007001E, "DIERR_INPUTLOST"},
    {0x80070057, "DXERR_INVALIDPARAM"},
    {0x80070077, "DIERR_BADDRIVERVER"},
    {0x800700AA, "DIERR_ACQUIRED"},
    {0x8007047E, "DIERR_OLDDIRECTINPUTVERSION"},
    {0x80070481, "DIERR_BETADIRECTINPUTVERSION"},
    {0x800704DF, "DIERR_ALREADYINITIALIZED"},
    {0x88760868, "D3DERR_DEVICELOST"},
    {0x88760869, "D3DERR_DEVICENOTRESET"},
    {0x8876086A, "D3DERR_NOTAVAILABLE"},
    {0x8878000A, "DSERR_ALLOCATED"},
    {0x8878001E, "DSERR_CONTROLUNAVAIL"},
    {0x88780032, "DSERR_INVALIDCALL"},
    {0x88780046, "DSERR_PRIOLEVELNEEDED"},
    {0x88780064, "DSERR_BADFORMAT"},
    {0x88780078, "DSERR_NODRIVER"},
    {0x88780082, "DSERR_ALREADYINITIALIZED"},
    {0x88780096, "DSERR_BUFFERLOST"},
    {0x887800A0, "DSERR_OTHERAPPHASPRIO"},
    {0x887800AA, "DSERR_UNINITIALIZED"},
    {0x887800B4, "DSERR_BUFFERTOOSMALL"},
    {0x887800BE, "DSERR_DS8_REQUIRED"},
    {0x887800C8, "DSERR_SENDLOOP"},
    {0x887800D2, "DSERR_BADSENDBUFFERGUID"},
    {0x88781161, "DSERR_OBJECTNOTFOUND"},
};

}  // namespace

const char* DXErrorToString(uint32_t code) {
    for (const SErrorName& entry : kErrorNames)
        if (entry.code == code)
            return entry.name;
    // "0x", eight digits and the terminator take 11 of the 16 bytes. Two unnamed codes passed to
    // one Printf call would both print the text of whichever was formatted last, because they
    // share this buffer.
    thread_local char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "0x%08x", code);
    return buffer;
}

bool CDirectXDrivers::DIInit() {
    if (g_nDIReferences <= 0) {
        // The platform call answers only yes or no, so the log shows either "S_OK" or
        // "DXERR_GENERIC", with no finer reason.
        const bool ok = Platform::AcquireEvents();
        CLogger::GetInstance().Printf("DirectInputCreate(...) : %s", DXErrorToString(ok ? kOk : kGenericFailure));
        if (!ok)
            return false;
        g_nDIReferences = 0;
    }
    ++g_nDIReferences;
    return true;
}

void CDirectXDrivers::DIDone() {
    // A Done without a matching Init must not take away a reference someone else holds on the event service.
    if (g_nDIReferences <= 0)
        return;
    // With keyboard and mouse both started the count is 2: the first Done leaves 1 and the service
    // running, the second reaches 0 and releases it.
    if (--g_nDIReferences == 0)
        Platform::ReleaseEvents();
}

bool CDirectXDrivers::DDInit() {
    ++g_nDDReferences;
    return true;
}

void CDirectXDrivers::DDDone() {
    // The comparison sees the count before the decrement, so the line is logged only on the step
    // from 1 to 0.
    if (g_nDDReferences-- == 1)
        CLogger::GetInstance().Printf("Engine::CDirectXDrivers::DDDone() : FreeLibrary(...)");
}

bool CDirectXDrivers::D3D9Init() {
    ++g_nD3D9References;
    return true;
}

bool CDirectXDrivers::DSInit() {
    if (g_nDSReferences <= 0) {
        // Audio must be up before the object is created. If this step fails there is nothing to
        // undo.
        if (!Platform::AcquireAudio()) {
            CLogger::GetInstance().Printf("DirectSoundCreate(...) : %s", DXErrorToString(kGenericFailure));
            return false;
        }
        const HRESULT hr = DirectSoundCreate(nullptr, &g_pDirectSound, nullptr);
        CLogger::GetInstance().Printf("DirectSoundCreate(...) : %s", DXErrorToString(static_cast<uint32_t>(hr)));
        if (!DSSucceeded(hr)) {
            // Undoes the first step: the pointer is cleared so that GetDirectSound answers null
            // after a failure, and the audio reference taken above is given back. The count is
            // still untouched, so a later DSInit tries everything again.
            g_pDirectSound = nullptr;
            Platform::ReleaseAudio();
            return false;
        }
        g_nDSReferences = 0;
    }
    ++g_nDSReferences;
    return true;
}

void CDirectXDrivers::DSDone() {
    if (g_nDSReferences <= 0)
        return;
    if (--g_nDSReferences == 0) {
        // Reverse order of DSInit: the object goes first, while the audio service it uses is still
        // running. The count that Release returns is kept for the log line below.
        const uint32_t nRefs = g_pDirectSound ? g_pDirectSound->Release() : 0;
        g_pDirectSound = nullptr;
        Platform::ReleaseAudio();
        CLogger::GetInstance().Printf("m_pDS->Release() : %d", static_cast<int>(nRefs));
    }
}

IDirectSound* CDirectXDrivers::GetDirectSound() { return g_pDirectSound; }

bool CDirectXDrivers::GetVideoMemory(int64_t& total, int64_t& free) {
    // Set before anything can fail, so every false return leaves both values at -1.
    total = free = -1;
    if (!DDInit())
        return false;
    bool known = false;
    if (g_videoMemoryQuery) {
        // The query writes into locals, so one that fails after filling in a value cannot disturb
        // the -1 already in the outputs.
        int64_t queriedTotal = -1, queriedFree = -1;
        if (g_videoMemoryQuery(queriedTotal, queriedFree)) {
            total = queriedTotal;
            free = queriedFree;
            CLogger& log = CLogger::GetInstance();
            log.Printf("Total Video Memory (local) : %lld", static_cast<long long>(total));
            log.Printf("Free Video Memory (local) : %lld", static_cast<long long>(free));
            known = true;
        }
    }
    // Balances the DDInit above whether or not the query succeeded. When nobody else holds a
    // reference, the count goes 0, 1, 0 and each call logs the FreeLibrary line.
    DDDone();
    return known;
}

void CDirectXDrivers::SetVideoMemoryQuery(VideoMemoryQuery query) { g_videoMemoryQuery = query; }

bool CDirectXDrivers::InitWinsock() {
    CLogger& log = CLogger::GetInstance();
    log.PrintfPartial("WSAStartup(...) : ");
    log.PrintfAppend("OK");
    return true;
}

int CDirectXDrivers::GetDIReferences() { return g_nDIReferences; }
int CDirectXDrivers::GetDDReferences() { return g_nDDReferences; }
int CDirectXDrivers::GetD3D9References() { return g_nD3D9References; }
int CDirectXDrivers::GetDSReferences() { return g_nDSReferences; }

}  // namespace Engine
