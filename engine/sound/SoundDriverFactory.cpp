/*
 * Holds the table of sound drivers and picks the one to play through at start-up.
 * CreateSoundDriverFactories fills the list, and CreateSoundDriver reads the settings, tries the
 * matching factories in list order and returns the first driver whose Init succeeds. Each factory
 * pairs a driver class with the parameters it takes and leaves creation and clean-up after a
 * failure to CreateInitialized. The factories belong to the list until DestroySoundDriverFactories
 * deletes them, while a created driver passes to the caller.
 */
#include "engine/sound/SoundDriverFactory.h"

#include "engine/core/Logger.h"
#include "engine/core/XMLFile.h"
#include "engine/sound/SoundDriverDSound.h"
#include "engine/sound/SoundDriverNoSound.h"
#include "engine/sound/SoundOutputDSound.h"

#include <algorithm>

namespace Engine::Sound {

namespace {

// Makes the driver, hands it its parameters and keeps it only when Init accepts them.
template <class TDriver>
CSoundDriver* CreateInitialized(CSoundManager* pOwner, const CSoundDriverParams& params, int32_t nSampleRate,
                                uint32_t nFlags) {
    auto* pDriver = new TDriver(pOwner);
    if (!pDriver->Init(params, nSampleRate, nFlags)) {
        delete pDriver;
        return nullptr;
    }
    return pDriver;
}

// The main window is not known to the registry; the output ignores it here.
class CDSoundFactory : public CSoundDriverFactory {
public:
    CDSoundFactory() : CSoundDriverFactory("DirectSound", "DSound") {}
    CSoundDriver* Create(CSoundManager* pOwner, int32_t nSampleRate, uint32_t nFlags, const CXMLElement*) override {
        return CreateInitialized<CSoundDriver_DSound>(pOwner, CSoundDriverParams_DSound(), nSampleRate, nFlags);
    }
};

class CDSoundMixerFactory : public CSoundDriverFactory {
public:
    CDSoundMixerFactory() : CSoundDriverFactory("DirectSoundMixer", "DSoundMixer") {}
    CSoundDriver* Create(CSoundManager* pOwner, int32_t nSampleRate, uint32_t nFlags,
                         const CXMLElement* pSettings) override {
        // Starts from the defaults of the parameter class, which stay where the settings have no
        // such attribute. The object ends with this call, so a driver must copy what it needs
        // during Init.
        CSoundOutputParams_DSound params;
        ReadMixerSettings(pSettings, params);
        return CreateInitialized<CSoundOutput_DSound>(pOwner, params, nSampleRate, nFlags);
    }
};

class CNoSoundFactory : public CSoundDriverFactory {
public:
    CNoSoundFactory() : CSoundDriverFactory("NoSound", "NoSound") {}
    CSoundDriver* Create(CSoundManager* pOwner, int32_t nSampleRate, uint32_t nFlags, const CXMLElement*) override {
        return CreateInitialized<CSoundDriver_NoSound>(pOwner, CSoundDriverParams(), nSampleRate, nFlags);
    }
};

// A null element counts as one without attributes, so callers can pass missing settings straight
// through.
const CXMLAttr* FindAttr(const CXMLElement* pElement, const char* pName) {
    if (!pElement)
        return nullptr;
    const int index = pElement->GetAttributes().FindIndex(pName);
    return index < 0 ? nullptr : &pElement->GetAttributes()[index];
}

// bValue has to hold the default on entry; a missing attribute leaves it untouched.
void ReadBool(const CXMLElement* pSettings, const char* pName, bool& bValue) {
    if (const CXMLAttr* pAttr = FindAttr(pSettings, pName))
        pAttr->TryGetBoolValue(bValue);
}

// Either name will do, whatever its case: "dsound" and "DIRECTSOUND" pick the same factory.
bool Matches(const CString& name, const CSoundDriverFactory& factory) {
    return name.CompareNoCase(factory.m_longName) == 0 || name.CompareNoCase(factory.m_shortName) == 0;
}

}  // namespace

void ReadMixerSettings(const CXMLElement* pSettings, CSoundOutputParams_DSound& params) {
    ReadBool(pSettings, "decode_during_mix", params.m_bDecodeDuringMix);
    ReadBool(pSettings, "copy_streamed_samples_to_memory", params.m_bCopyStreamedSamplesToMemory);
    ReadBool(pSettings, "write_sound_to_file", params.m_bWriteSoundToFile);
}

// The order is the order of preference: without a usable name in the settings, the mixer is tried
// after plain DirectSound has failed, and the silent driver last.
void CreateSoundDriverFactories(CSoundDriverFactoryList& list) {
    list.push_back(new CDSoundFactory());
    list.push_back(new CDSoundMixerFactory());
    list.push_back(new CNoSoundFactory());
}

void DestroySoundDriverFactories(CSoundDriverFactoryList& list) {
    for (CSoundDriverFactory* pFactory : list)
        delete pFactory;
    // Without this the list would keep dangling pointers, and a second call would delete them
    // again.
    list.clear();
}

void LogAvailableSoundDrivers(const CSoundDriverFactoryList& list) {
    CLogger& log = CLogger::GetInstance();
    log.BeginBlock("Available Sound Drivers");
    for (const CSoundDriverFactory* pFactory : list)
        log.Printf("%s", pFactory->m_longName.CStr());
    log.EndBlock();
}

CSoundDriver* CreateSoundDriver(const CSoundDriverFactoryList& list, CSoundManager* pOwner,
                                const CXMLElement* pSettings) {
    CString name;
    uint32_t nRate = 44100;
    bool bStereo = true, b16Bit = true;
    if (const CXMLAttr* pAttr = FindAttr(pSettings, "driver"))
        name = pAttr->GetValue();
    if (const CXMLAttr* pAttr = FindAttr(pSettings, "output_samplerate")) {
        // The upper limit is there because Create takes the rate as a signed 32-bit value. A
        // rejected rate leaves 44100 in place.
        uint32_t nValue = 0;
        // A rate of 0 would divide every rate conversion by zero: it counts as malformed.
        if (pAttr->TryGetUIntValue(nValue) && nValue != 0 && nValue <= INT32_MAX)
            nRate = nValue;
    }
    ReadBool(pSettings, "output_stereo", bStereo);
    ReadBool(pSettings, "output_16bit", b16Bit);
    // The bits mark departures from 16-bit stereo: the defaults give 0, mono alone 1, 8-bit alone
    // 2, and both together 3.
    const uint32_t nFlags = (bStereo ? 0u : 1u) | (b16Bit ? 0u : 2u);

    LogAvailableSoundDrivers(list);
    CLogger& log = CLogger::GetInstance();
    if (!name.IsEmpty()) {
        // Checked before the loop to tell an unknown name from a driver that fails. An unknown
        // name is cleared, so every factory gets its turn; a known one stays, so only its own
        // factory is tried and a failure there returns null with no fallback.
        const bool bKnown = std::any_of(list.begin(), list.end(),
                                        [&](const CSoundDriverFactory* pFactory) { return Matches(name, *pFactory); });
        if (!bKnown) {
            log.Printf("Can't find sound driver by name '%s', using default", name.CStr());
            name.Clear();
        }
    }
    for (CSoundDriverFactory* pFactory : list) {
        if (!name.IsEmpty() && !Matches(name, *pFactory))
            continue;
        log.BeginBlock(CString::Format("Initializing '%s'...", pFactory->m_longName.CStr()).CStr());
        CSoundDriver* pDriver = pFactory->Create(pOwner, static_cast<int32_t>(nRate), nFlags, pSettings);
        // Closed before the result is looked at, so the block ends on success as well as failure.
        log.EndBlock();
        if (pDriver)
            return pDriver;
        log.Printf("Initialization of '%s' failed", pFactory->m_longName.CStr());
    }
    // Reached when no factory that was tried gave a driver; the caller has to expect null.
    return nullptr;
}

}  // namespace Engine::Sound
