#pragma once
// The process-wide front of the sound system: the installed driver, the volumes of the two sound groups (0 effects,
// 1 music), the flags of the two pause groups and the sample-file manager. Its lock is the driver's lock, so game
// calls and the driver thread's bank update never interleave; without a driver nothing is locked.

#include "engine/app/ApplicationDrivers.h"
#include "engine/core/Mutex.h"
#include "engine/sound/SampleFileManager.h"
#include "engine/sound/SoundDriver.h"

#include <atomic>
#include <memory>

namespace Engine::Sound {
class CSampleBank;
}

class CSoundManager : public Engine::ISoundSystem {
public:
    // Holds the manager lock for a scope: the driver's lock as installed when the scope began.
    class CLock {
    public:
        explicit CLock(CSoundManager& manager);
        ~CLock();
        CLock(const CLock&) = delete;
        CLock& operator=(const CLock&) = delete;

    private:
        Engine::CMutex* m_pMutex;
    };

    CSoundManager();
    CSoundManager(const CSoundManager&) = delete;
    CSoundManager& operator=(const CSoundManager&) = delete;
    ~CSoundManager() override;

    // The single instance.
    static CSoundManager& GetInstance();

    bool CreateDriver(const CXMLElement* pSettings) override;
    // Empties the sample-file map, shuts the driver down and deletes it.
    void Shutdown() override;
    bool IsGroupPaused(int32_t nGroup) const override;
    // Pauses the pause group through the driver and marks it paused.
    void PauseGroup(int32_t nGroup) override;
    void ResumeGroup(int32_t nGroup) override;
    float GetGroupVolume(int32_t nGroup) const override;
    // Stores the volume without applying it.
    void SetGroupVolume(int32_t nGroup, float fVolume) override;
    // A changed volume is stored and applied to the group's buffers at once; the same volume changes nothing.
    void SetGroup0Volume(float fVolume) { SetGroupVolumeAndApply(0, fVolume); }
    void SetGroup1Volume(float fVolume) { SetGroupVolumeAndApply(1, fVolume); }
    // Sets every buffer of the group's samples to its own volume again, so that the group volume takes effect.
    void ReapplyGroupSettings(int32_t nGroup) override;
    // The sample-file manager's block.
    void ReportFiles() override { m_sampleFiles.ReportFiles(); }

    // Makes the buffers of a sample created on demand and lists it with the driver; a registered sample is left
    // alone. Throws "CSoundManager::CreateSample(...) : FAILED" when the buffers cannot be made.
    void CreateSample(Engine::Sound::CSampleFile* pFile);
    // Makes the bank's update the driver's step callback; nothing without a driver.
    void AttachSampleBank(Engine::Sound::CSampleBank* pBank);

    Engine::Sound::CSoundDriver* GetDriver() const { return m_pDriver.get(); }
    // Installs a driver (null removes it without Done).
    void SetDriver(std::unique_ptr<Engine::Sound::CSoundDriver> pDriver) { m_pDriver = std::move(pDriver); }
    bool IsInitialized() const { return m_bInitialized; }
    Engine::Sound::CSampleFileManager& GetSampleFileManager() { return m_sampleFiles; }
    void Lock();
    void Unlock();

private:
    void SetGroupVolumeAndApply(int32_t nGroup, float fVolume);

    std::unique_ptr<Engine::Sound::CSoundDriver> m_pDriver;
    Engine::Sound::CSampleFileManager m_sampleFiles;
    bool m_bInitialized = false;
    // Written on the main thread, read by the driver's thread.
    std::atomic<bool> m_bPaused[2];
    std::atomic<float> m_fVolumes[2];
};
