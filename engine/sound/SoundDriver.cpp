#include "engine/sound/SoundDriver.h"

#include "engine/core/Logger.h"
#include "engine/core/XMLFile.h"

namespace Engine::Sound {

namespace {

class CNoSoundFactory : public CSoundDriverFactory {
public:
    CNoSoundFactory() : CSoundDriverFactory("NoSound", "NoSound") {}
    CSoundDriver* Create(CSoundManager* pOwner, int32_t nSampleRate, uint32_t nFlags) override {
        CSoundDriver_NoSound* pDriver = new CSoundDriver_NoSound(pOwner);
        if (!pDriver->Init(CSoundDriverParams(), nSampleRate, nFlags)) {
            delete pDriver;
            return nullptr;
        }
        return pDriver;
    }
};

const CXMLAttr* FindAttr(const CXMLElement* pElement, const char* pName) {
    if (!pElement)
        return nullptr;
    const int index = pElement->GetAttributes().FindIndex(pName);
    return index < 0 ? nullptr : &pElement->GetAttributes()[index];
}

bool Matches(const CString& name, const CSoundDriverFactory& factory) {
    return name.CompareNoCase(factory.m_longName) == 0 || name.CompareNoCase(factory.m_shortName) == 0;
}

}  // namespace

ClassTypeNode* CSoundDriverParams::GetStaticType() {
    static ClassTypeNode s_node{};
    return &s_node;
}

bool CSoundDriver_NoSound::Init(const CSoundDriverParams& /*params*/, int32_t nSampleRate, uint32_t /*nFlags*/) {
    m_nSampleRate = nSampleRate;
    m_bRunning = true;
    return true;
}

void CreateSoundDriverFactories(CSoundDriverFactoryList& list) { list.push_back(new CNoSoundFactory()); }

void DestroySoundDriverFactories(CSoundDriverFactoryList& list) {
    for (CSoundDriverFactory* pFactory : list)
        delete pFactory;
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
        uint32_t nValue = 0;
        if (pAttr->TryGetUIntValue(nValue))
            nRate = nValue;
    }
    if (const CXMLAttr* pAttr = FindAttr(pSettings, "output_stereo"))
        pAttr->TryGetBoolValue(bStereo);
    if (const CXMLAttr* pAttr = FindAttr(pSettings, "output_16bit"))
        pAttr->TryGetBoolValue(b16Bit);
    const uint32_t nFlags = (bStereo ? 0u : 1u) | (b16Bit ? 0u : 2u);

    LogAvailableSoundDrivers(list);
    CLogger& log = CLogger::GetInstance();
    if (!name.IsEmpty()) {
        bool bKnown = false;
        for (const CSoundDriverFactory* pFactory : list)
            bKnown = bKnown || Matches(name, *pFactory);
        if (!bKnown) {
            log.Printf("Can't find sound driver by name '%s', using default", name.CStr());
            name.Clear();
        }
    }
    for (CSoundDriverFactory* pFactory : list) {
        if (!name.IsEmpty() && !Matches(name, *pFactory))
            continue;
        log.BeginBlock(CString::Format("Initializing '%s'...", pFactory->m_longName.CStr()).CStr());
        CSoundDriver* pDriver = pFactory->Create(pOwner, static_cast<int32_t>(nRate), nFlags);
        log.EndBlock();
        if (pDriver)
            return pDriver;
        log.Printf("Initialization of '%s' failed", pFactory->m_longName.CStr());
    }
    return nullptr;
}

}  // namespace Engine::Sound
