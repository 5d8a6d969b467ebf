#pragma once
// The sound drivers the sound manager plays through, and the registry that picks one at start-up by the "sound"
// settings. The driver that plays nothing always starts.

#include "engine/core/ClassTypeNode.h"
#include "engine/core/Mutex.h"
#include "engine/core/String.h"

#include <cstdint>
#include <vector>

class CXMLElement;
class CSoundManager;

namespace Engine::Sound {

// Parameters handed to a driver's Init; drivers that need more derive their own.
class CSoundDriverParams {
public:
    virtual ~CSoundDriverParams() = default;
    virtual ClassTypeNode* GetType() const { return GetStaticType(); }
    static ClassTypeNode* GetStaticType();
};

class CSoundDriver {
public:
    explicit CSoundDriver(CSoundManager* pOwner) : m_pOwner(pOwner) {}
    CSoundDriver(const CSoundDriver&) = delete;
    CSoundDriver& operator=(const CSoundDriver&) = delete;
    virtual ~CSoundDriver() = default;

    // Pauses every playing buffer of the pause group (0 or 1).
    virtual void PauseGroup(uint8_t nGroup) = 0;
    // Resumes the pause group's buffers.
    virtual void ResumeGroup(uint8_t nGroup) = 0;
    // Makes the driver ready to play at the rate; flags: bit 0 mono, bit 1 8-bit. False when it cannot play.
    virtual bool Init(const CSoundDriverParams& params, int32_t nSampleRate, uint32_t nFlags) = 0;
    // Stops the driver and releases the output.
    virtual void Done() = 0;

    int32_t GetSampleRate() const { return m_nSampleRate; }
    bool IsRunning() const { return m_bRunning; }
    CMutex& GetLock() { return m_lock; }

protected:
    int32_t m_nSampleRate = 0;
    CMutex m_lock;
    CSoundManager* m_pOwner;
    bool m_bRunning = false;
    bool m_bStop = false;
};

// Plays nothing and always starts.
class CSoundDriver_NoSound : public CSoundDriver {
public:
    using CSoundDriver::CSoundDriver;
    void PauseGroup(uint8_t) override {}
    void ResumeGroup(uint8_t) override {}
    bool Init(const CSoundDriverParams& params, int32_t nSampleRate, uint32_t nFlags) override;
    void Done() override { m_bRunning = false; }
};

// One entry of the driver registry.
class CSoundDriverFactory {
public:
    CSoundDriverFactory(const char* pLongName, const char* pShortName)
        : m_longName(pLongName), m_shortName(pShortName) {}
    virtual ~CSoundDriverFactory() = default;
    // A driver that passed Init, or null.
    virtual CSoundDriver* Create(CSoundManager* pOwner, int32_t nSampleRate, uint32_t nFlags) = 0;

    CString m_longName;
    CString m_shortName;
};

using CSoundDriverFactoryList = std::vector<CSoundDriverFactory*>;

// Fills an empty list with the drivers of this platform, in the order they are tried.
void CreateSoundDriverFactories(CSoundDriverFactoryList& list);
void DestroySoundDriverFactories(CSoundDriverFactoryList& list);
// The "Available Sound Drivers" log block.
void LogAvailableSoundDrivers(const CSoundDriverFactoryList& list);
// The driver the "sound" settings element names (null: every default), or the first that starts; null when none.
CSoundDriver* CreateSoundDriver(const CSoundDriverFactoryList& list, CSoundManager* pOwner,
                                const CXMLElement* pSettings);

}  // namespace Engine::Sound
