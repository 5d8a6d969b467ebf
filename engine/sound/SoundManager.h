#pragma once
// The process-wide front of the sound system: the installed driver, the volumes of the two sound groups and the
// flags of the two pause groups. The application drives it through its sound-system interface.

#include "engine/app/ApplicationDrivers.h"
#include "engine/core/Mutex.h"
#include "engine/sound/SoundDriver.h"

#include <memory>

class CSoundManager : public Engine::ISoundSystem {
public:
    CSoundManager() = default;
    CSoundManager(const CSoundManager&) = delete;
    CSoundManager& operator=(const CSoundManager&) = delete;
    ~CSoundManager() override;

    // The single instance.
    static CSoundManager& GetInstance();

    bool CreateDriver(const CXMLElement* pSettings) override;
    void Shutdown() override;
    bool IsGroupPaused(int32_t nGroup) const override { return m_bPaused[nGroup & 1]; }
    // Pauses the pause group through the driver and marks it paused.
    void PauseGroup(int32_t nGroup) override;
    void ResumeGroup(int32_t nGroup) override;
    float GetGroupVolume(int32_t nGroup) const override { return m_fVolumes[nGroup & 1]; }
    void SetGroupVolume(int32_t nGroup, float fVolume) override { m_fVolumes[nGroup & 1] = fVolume; }
    // Applies the group's volume to its playing sounds (none are kept here yet).
    void ReapplyGroupSettings(int32_t nGroup) override;

    Engine::Sound::CSoundDriver* GetDriver() const { return m_pDriver.get(); }
    // Installs a driver (null removes it without Done).
    void SetDriver(std::unique_ptr<Engine::Sound::CSoundDriver> pDriver) { m_pDriver = std::move(pDriver); }
    bool IsInitialized() const { return m_bInitialized; }
    Engine::CMutex& GetLock() { return m_lock; }

private:
    std::unique_ptr<Engine::Sound::CSoundDriver> m_pDriver;
    bool m_bInitialized = false;
    bool m_bPaused[2] = {false, false};
    float m_fVolumes[2] = {1.0f, 1.0f};
    Engine::CMutex m_lock;
};
