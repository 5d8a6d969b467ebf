#pragma once
// The driver registry: one factory per driver, tried in order at start-up, and the "sound" settings that pick the
// driver and its output format. The driver that plays nothing always starts.

#include "engine/core/String.h"
#include "engine/sound/SoundDriver.h"

#include <cstdint>
#include <vector>

class CXMLElement;
class CSoundManager;

namespace Engine::Sound {

// Fills the mixer's settings from the "sound" element (null: every default); absent or malformed values keep theirs.
void ReadMixerSettings(const CXMLElement* pSettings, CSoundOutputParams_DSound& params);

// One entry of the driver registry.
class CSoundDriverFactory {
public:
    CSoundDriverFactory(const char* pLongName, const char* pShortName)
        : m_longName(pLongName), m_shortName(pShortName) {}
    virtual ~CSoundDriverFactory() = default;
    // A driver that passed Init, or null; the "sound" settings element (null: every default) is there for the
    // drivers with settings of their own.
    virtual CSoundDriver* Create(CSoundManager* pOwner, int32_t nSampleRate, uint32_t nFlags,
                                 const CXMLElement* pSettings) = 0;

    CString m_longName;
    CString m_shortName;
};

using CSoundDriverFactoryList = std::vector<CSoundDriverFactory*>;

// Fills an empty list with the drivers, in the order they are tried: "DirectSound", "DirectSoundMixer", "NoSound".
void CreateSoundDriverFactories(CSoundDriverFactoryList& list);
void DestroySoundDriverFactories(CSoundDriverFactoryList& list);
// The "Available Sound Drivers" log block.
void LogAvailableSoundDrivers(const CSoundDriverFactoryList& list);
// The driver the "sound" settings element names (null: every default), or the first that starts; null when none.
CSoundDriver* CreateSoundDriver(const CSoundDriverFactoryList& list, CSoundManager* pOwner,
                                const CXMLElement* pSettings);

}  // namespace Engine::Sound
