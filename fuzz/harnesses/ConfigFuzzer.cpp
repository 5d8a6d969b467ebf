// The configuration file with its player profiles. The stored form is scrambled and checksummed, so random bytes
// would stop at the checksum: the input is the plain payload, read with Serialize, and the same bytes also go through
// LoadFromMemory as a stored file. A payload that reads is saved and loaded again and must come back the same.

#include "fuzz/harnesses/ConfigLayout.h"

#include "engine/core/Archive.h"
#include "engine/core/ConfigFile.h"
#include "engine/core/Exception.h"
#include "engine/core/MemFile.h"
#include "engine/core/PlayerProfile.h"

#include <cstddef>
#include <cstdint>

namespace {

class CProfiles : public CStdGamePlayerProfiles {
public:
    Engine::CStdGamePlayerProfile* CreateProfile() override { return new Engine::CStdGamePlayerProfile; }
};

bool SameProfiles(const CStdGamePlayerProfiles& a, const CStdGamePlayerProfiles& b)
{
    if (a.GetProfileCount() != b.GetProfileCount())
        return false;
    for (int i = 0; i < a.GetProfileCount(); ++i)
        if (!a.GetProfile(i)->GetName().Equals(b.GetProfile(i)->GetName()))
            return false;
    const int activeA = a.GetActiveProfile() ? a.GetProfileIndexSafe(a.GetActiveProfile()) : -1;
    const int activeB = b.GetActiveProfile() ? b.GetProfileIndexSafe(b.GetActiveProfile()) : -1;
    return activeA == activeB;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 24))
        return 0;
    {
        CProfiles profiles;
        CConfigFile stored(Fuzz::kConfigFileId, Fuzz::kConfigVersion);
        stored.SetProfiles(&profiles);
        CMemFile file(data, static_cast<int>(size));
        stored.LoadFromMemory(file);
    }

    CProfiles profiles;
    CConfigFile config(Fuzz::kConfigFileId, Fuzz::kConfigVersion);
    config.SetProfiles(&profiles);
    CMemFile payload(data, static_cast<int>(size));
    CArchive archive(&payload, false);
    try {
        if (!config.Serialize(archive, Fuzz::kConfigVersion))
            return 0;
    } catch (const Engine::CException&) {
        return 0;
    }

    CMemFile saved;
    if (!config.SaveToMemory(saved))
        __builtin_trap();
    CProfiles reloadedProfiles;
    CConfigFile reloaded(Fuzz::kConfigFileId, Fuzz::kConfigVersion);
    reloaded.SetProfiles(&reloadedProfiles);
    saved.Seek(0, CStream::SeekBegin);
    if (!reloaded.LoadFromMemory(saved) || !SameProfiles(profiles, reloadedProfiles) ||
        reloaded.IsFullscreen() != config.IsFullscreen() ||
        reloaded.GetProtectedCounter() != config.GetProtectedCounter())
        __builtin_trap();
    return 0;
}
