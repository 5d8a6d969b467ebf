#pragma once
// The configuration file of the game and of its screensaver: the engine's configuration file with the game's own
// file id and data version, a game value and a game flag written in front of the engine's payload.

#include "engine/core/ConfigFile.h"

#include <cstdint>
#include <memory>

class CGameConfigFile : public CConfigFile {
public:
    static constexpr uint32_t kFileId = 0xFEDDAA88u;
    static constexpr uint32_t kVersion = 0x10009u;

    CGameConfigFile();
    ~CGameConfigFile() override;

    // The game's instance: the effects and music volumes of the settings become volumes 0 and 1, and the file
    // counts as modified so that it is written.
    static std::unique_ptr<CGameConfigFile> CreateForGame(float fEffectsVolume, float fMusicVolume);
    // The screensaver's instance: base volumes, no profiles.
    static std::unique_ptr<CGameConfigFile> CreateForScreensaver();

    Engine::ClassTypeNode* GetType() const override;
    static Engine::ClassTypeNode* GetStaticType();

    // Reading answers false for another file id or an unsupported version, before anything else is read.
    bool Serialize(CArchive& archive, uint32_t nVersion) override;
    // Every version but 0x10007 and those up to 0x10004.
    bool IsVersionSupported(uint32_t nVersion) const override;

    // The screensaver's background (0-based) and whether the game's introduction video was seen.
    int32_t m_nBackgroundIndex = 0;
    bool m_bIntroSeen = false;
    // The data version of the file last read (this build's version until then).
    int32_t m_nLoadedVersion = static_cast<int32_t>(kVersion);
};
