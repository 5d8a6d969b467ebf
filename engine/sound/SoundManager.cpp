#include "engine/sound/SoundManager.h"

#include <mutex>

namespace {

// The application reaches the sound system through its driver table.
const bool s_bRegistered = [] {
    Engine::CApplicationDrivers::SetSoundSystem(&CSoundManager::GetInstance());
    return true;
}();

}  // namespace

CSoundManager::~CSoundManager() = default;

CSoundManager& CSoundManager::GetInstance() {
    static CSoundManager s_manager;
    return s_manager;
}

bool CSoundManager::CreateDriver(const CXMLElement* pSettings) {
    Engine::Sound::CSoundDriverFactoryList factories;
    Engine::Sound::CreateSoundDriverFactories(factories);
    Engine::Sound::CSoundDriver* pDriver = Engine::Sound::CreateSoundDriver(factories, this, pSettings);
    Engine::Sound::DestroySoundDriverFactories(factories);
    if (!pDriver)
        return false;
    std::lock_guard<Engine::CMutex> lock(m_lock);
    m_pDriver.reset(pDriver);
    m_bInitialized = true;
    m_bPaused[0] = m_bPaused[1] = false;
    return true;
}

void CSoundManager::Shutdown() {
    std::lock_guard<Engine::CMutex> lock(m_lock);
    m_bInitialized = false;
    if (m_pDriver) {
        m_pDriver->Done();
        m_pDriver.reset();
    }
    m_bPaused[0] = m_bPaused[1] = false;
}

void CSoundManager::PauseGroup(int32_t nGroup) {
    std::lock_guard<Engine::CMutex> lock(m_lock);
    if (m_pDriver)
        m_pDriver->PauseGroup(static_cast<uint8_t>(nGroup & 1));
    m_bPaused[nGroup & 1] = true;
}

void CSoundManager::ResumeGroup(int32_t nGroup) {
    std::lock_guard<Engine::CMutex> lock(m_lock);
    if (m_pDriver)
        m_pDriver->ResumeGroup(static_cast<uint8_t>(nGroup & 1));
    m_bPaused[nGroup & 1] = false;
}

void CSoundManager::ReapplyGroupSettings(int32_t /*nGroup*/) {
    std::lock_guard<Engine::CMutex> lock(m_lock);
}
