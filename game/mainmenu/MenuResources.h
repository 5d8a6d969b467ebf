#pragma once
// The main menu's content in one counted object: the sets through which its places, sprite files, particle effects
// and sounds load, and the files every menu screen uses, loaded once when the menu starts. The files stay cached
// while the set lives; releasing it releases them all.

#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "engine/reflection/TypeNode.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

namespace Engine {
class CGameApplication;
class CGlimParticleFile;
class CGlimParticleSystem;
namespace Graphics {
class CFont;
class CSprFile;
class CSprFileHolder;
}  // namespace Graphics
namespace Sound {
class CSampleBankPartResources;
}
}  // namespace Engine

namespace PlaceSDK {
class CPlaceFile;
class CPlaceFileHolder;
}  // namespace PlaceSDK

class CMenuResourceSet : public Engine::CReferenced {
    QV_CLASS_TYPE_NODE(CMenuResourceSet, Engine::CReferenced)
public:
    static constexpr int32_t kParticleSystems = 5;

    // No sets until Load.
    explicit CMenuResourceSet(Engine::CGameApplication* pApp);
    // The sets, the last made first.
    ~CMenuResourceSet() override;

    // New sets replace the old ones, in this order: places, sprite files (both on the graphics driver), the five
    // particle systems, the samples (on the sound manager).
    virtual void Load();

    PlaceSDK::CPlaceFileHolder* GetPlaceFiles() const { return m_pPlaces.Get(); }
    Engine::Graphics::CSprFileHolder* GetSprFiles() const { return m_pSprites.Get(); }
    // The particle system of the index (0 runs the menu's effects); null before Load.
    Engine::CGlimParticleSystem* GetParticles(int32_t nIndex) const;
    Engine::Sound::CSampleBankPartResources* GetSamples() const { return m_pSamples.Get(); }
    Engine::CGameApplication* GetApplication() const { return m_pApp; }

protected:
    // The place file through the place set, loaded when it is not yet; throws the place errors.
    Engine::CRefPtr<PlaceSDK::CPlaceFile> LoadPlace(const char* pName);
    // The sprite file through the sprite set, loaded when it is not yet; throws "Couldn't find spr file '%s'" when
    // the content has no such file and the reader's message for a damaged one.
    Engine::CRefPtr<Engine::Graphics::CSprFile> LoadSprites(const char* pName);

    Engine::CGameApplication* m_pApp;

private:
    Engine::CRefPtr<PlaceSDK::CPlaceFileHolder> m_pPlaces;
    Engine::CRefPtr<Engine::Graphics::CSprFileHolder> m_pSprites;
    std::unique_ptr<Engine::CGlimParticleSystem> m_pParticles[kParticleSystems];
    Engine::CRefPtr<Engine::Sound::CSampleBankPartResources> m_pSamples;
};

// The main menu's set with the files of its screens.
class CMainMenuResources : public CMenuResourceSet {
    QV_CLASS_TYPE_NODE(CMainMenuResources, CMenuResourceSet)
public:
    explicit CMainMenuResources(Engine::CGameApplication* pApp);
    // Its own files, the last kept first, then the base's.
    ~CMainMenuResources() override;

    // The base's sets, then the menu's files: the option, menu and achievement places (cached only), the selector
    // effect, the selector, trophy room and trophy menu places, the fonts, selector and trophy room sprites, the
    // menu sprites (cached only), the achievement sprites with achievements (kept for the achievement icons), the
    // common sprites with touch input (cached only), the extras sprites with their images let go, and the extras'
    // common sprites.
    void Load() override;

    PlaceSDK::CPlaceFile* GetSelectorPlace() const { return m_pSelectorPlace.Get(); }
    PlaceSDK::CPlaceFile* GetTrophyRoomPlace() const { return m_pTrophyRoomPlace.Get(); }
    PlaceSDK::CPlaceFile* GetTrophyMenuPlace() const { return m_pTrophyMenuPlace.Get(); }
    Engine::Graphics::CSprFile* GetFontSprites() const { return m_pFontSprites.Get(); }
    Engine::Graphics::CSprFile* GetSelectorSprites() const { return m_pSelectorSprites.Get(); }
    Engine::Graphics::CSprFile* GetTrophyRoomSprites() const { return m_pTrophyRoomSprites.Get(); }
    Engine::Graphics::CSprFile* GetExtrasSprites() const { return m_pExtrasSprites.Get(); }
    Engine::Graphics::CSprFile* GetExtrasCommonSprites() const { return m_pExtrasCommonSprites.Get(); }
    // Null without achievements.
    Engine::Graphics::CSprFile* GetAchievementSprites() const { return m_pAchievementSprites.Get(); }
    Engine::CGlimParticleFile* GetSelectorEffect() const { return m_pSelectorEffect.Get(); }

private:
    Engine::CRefPtr<PlaceSDK::CPlaceFile> m_pSelectorPlace;
    Engine::CRefPtr<PlaceSDK::CPlaceFile> m_pTrophyRoomPlace;
    Engine::CRefPtr<PlaceSDK::CPlaceFile> m_pTrophyMenuPlace;
    Engine::CRefPtr<Engine::Graphics::CSprFile> m_pFontSprites;
    Engine::CRefPtr<Engine::Graphics::CSprFile> m_pSelectorSprites;
    Engine::CRefPtr<Engine::Graphics::CSprFile> m_pTrophyRoomSprites;
    Engine::CRefPtr<Engine::Graphics::CSprFile> m_pExtrasSprites;
    Engine::CRefPtr<Engine::Graphics::CSprFile> m_pExtrasCommonSprites;
    Engine::CRefPtr<Engine::Graphics::CSprFile> m_pAchievementSprites;
    Engine::CRefPtr<Engine::CGlimParticleFile> m_pSelectorEffect;
};
