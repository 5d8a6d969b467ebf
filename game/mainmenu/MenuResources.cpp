/*
 * Creates the sets that load places, sprites, particles and samples, then pulls the menu's files
 * through them. Constructors only store the application, so the getters have nothing to give until
 * Load has run. CMainMenuResources::Load runs the base's Load first, because LoadPlace,
 * LoadSprites and the particle systems depend on what it makes. On destruction the derived class
 * drops its files before the base drops the sets.
 */
#include "game/mainmenu/MenuResources.h"

#include "engine/app/GameApplication.h"
#include "engine/core/Exception.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SprFileManager.h"
#include "engine/sound/SampleBank.h"
#include "engine/sound/SoundManager.h"
#include "game/dialogs/screens/ScreenFiles.h"
#include "sdk/particles/host/GlimFileManager.h"
#include "sdk/particles/host/GlimParticleSystem.h"
#include "sdk/place/PlaceDocument.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceFileManager.h"

using Engine::CRefPtr;

CMenuResourceSet::CMenuResourceSet(Engine::CGameApplication* pApp) : m_pApp(pApp) {}

CMenuResourceSet::~CMenuResourceSet()
{
    // This is the order that reverse declaration would give anyway; written out, it no longer
    // depends on how the members are arranged.
    m_pSamples = nullptr;
    for (int32_t i = kParticleSystems - 1; i >= 0; --i)
        m_pParticles[i].reset();
    m_pSprites = nullptr;
    m_pPlaces = nullptr;
}

void CMenuResourceSet::Load()
{
    m_pPlaces = MakePlaceFiles(m_pApp);
    m_pSprites = MakeSprFiles(m_pApp);
    // Without an application, or with a particle manager of another class, this is null and the
    // systems are still made with it. A non-null GetParticles therefore does not prove that a file
    // manager exists.
    auto* pParticleFiles = m_pApp != nullptr ? dynamic_cast<Engine::CGlimFileManager*>(m_pApp->GetParticles())
                                             : nullptr;
    for (std::unique_ptr<Engine::CGlimParticleSystem>& pSystem : m_pParticles)
        pSystem = std::make_unique<Engine::CGlimParticleSystem>(pParticleFiles);
    m_pSamples = CRefPtr<Engine::Sound::CSampleBankPartResources>(
        new Engine::Sound::CSampleBankPartResources(&CSoundManager::GetInstance()));
}

Engine::CGlimParticleSystem* CMenuResourceSet::GetParticles(int32_t nIndex) const
{
    // Valid indices are 0 to 4; -1 and 5 both give null instead of reading outside the array.
    return nIndex >= 0 && nIndex < kParticleSystems ? m_pParticles[nIndex].get() : nullptr;
}

CRefPtr<PlaceSDK::CPlaceFile> CMenuResourceSet::LoadPlace(const char* pName)
{
    return GetPlaceFile(m_pPlaces.Get(), pName);
}

CRefPtr<Engine::Graphics::CSprFile> CMenuResourceSet::LoadSprites(const char* pName)
{
    // The menu names its files itself: a file the content lacks is a missing menu file, not a broken one.
    if (!ContentFileExists(pName))
        throw Engine::CException("Couldn't find spr file '%s'", pName);
    return GetSprFile(m_pSprites.Get(), pName);
}

CMainMenuResources::CMainMenuResources(Engine::CGameApplication* pApp) : CMenuResourceSet(pApp) {}

CMainMenuResources::~CMainMenuResources()
{
    m_pSelectorEffect = nullptr;
    m_pAchievementSprites = nullptr;
    m_pExtrasCommonSprites = nullptr;
    m_pExtrasSprites = nullptr;
    m_pTrophyRoomSprites = nullptr;
    m_pSelectorSprites = nullptr;
    m_pFontSprites = nullptr;
    m_pTrophyMenuPlace = nullptr;
    m_pTrophyRoomPlace = nullptr;
    m_pSelectorPlace = nullptr;
}

void CMainMenuResources::Load()
{
    CMenuResourceSet::Load();
    for (const char* pName : {"place/options.place", "place/mainmenu.place", "place/achievments.place"})
        LoadPlace(pName);

    Engine::CGlimParticleSystem* pParticles = GetParticles(0);
    if (pParticles == nullptr)
        throw Engine::CException("CMainMenuResources::Load(...) : FAILED : No particle system");
    m_pSelectorEffect = pParticles->LoadFileRef("glim/selector-objects.glim");
    // The time is set on the loaded file object itself, the same one GetSelectorEffect hands out.
    m_pSelectorEffect->m_fLingerTime = 1.0f;

    m_pSelectorPlace = LoadPlace("place/selector.place");
    m_pTrophyRoomPlace = LoadPlace("place/trophyroom.place");
    m_pTrophyMenuPlace = LoadPlace("place/trophymenu.place");
    m_pSelectorPlace->GetDocument().MarkGraphicsDirty();

    m_pFontSprites = LoadSprites("spr/fonts.spr");
    m_pSelectorSprites = LoadSprites("spr/selector.spr");
    m_pTrophyRoomSprites = LoadSprites("spr/trophyroom.spr");
    LoadSprites("spr/mainmenu.spr");
    // The application must not be null here, since both feature tests call it directly.
    if (m_pApp->AreAchievementsEnabled())
        m_pAchievementSprites = LoadSprites("spr/achievments.spr");
    if (m_pApp->IsTouchInputEnabled())
        LoadSprites("spr/common.spr");
    m_pExtrasSprites = LoadSprites("spr/extras.spr");
    // Only the images are marked unused; the file reference stays, so GetExtrasSprites still
    // returns the file.
    m_pExtrasSprites->SetAllImagesUsed(false);
    m_pExtrasCommonSprites = LoadSprites("spr/extras_common.spr");
}
