#pragma once
// The chapter's files: the sprite-file and place-file holders the chapter reads through, the shared sprite files and
// places its load fetches, the places animated by every animation pass, the sprite files kept in low-memory mode, the
// two particle systems (the game clock's effects and the effect files run on the real-time clock) with the effect
// files, the chapter's and the current location's sample banks, and the chapter's fonts. The load fills it; the game
// part, its inventory panel, the quest objects and the puzzles read it.

#include "engine/graphics/Font.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SprFileManager.h"
#include "engine/sound/SampleBank.h"
#include "sdk/particles/host/GlimParticleSystem.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceFileManager.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>
#include <vector>

class CPartResources {
public:
    template <class T>
    using Ref = Engine::CRefPtr<T>;
    using SprRef = Ref<Engine::Graphics::CSprFile>;
    using PlaceRef = Ref<PlaceSDK::CPlaceFile>;
    using EffectsRef = Ref<Engine::CGlimParticleFile>;
    using BankRef = Ref<Engine::Sound::CSampleBankFile>;
    using FontRef = Ref<Engine::Graphics::CFont>;

    // --- The holders and the particle systems (made with the game part over the application's managers) ---
    void SetSprFiles(Ref<Engine::Graphics::CSprFileHolder> pHolder) { m_pSprFiles = std::move(pHolder); }
    void SetPlaceFiles(Ref<PlaceSDK::CPlaceFileHolder> pHolder) { m_pPlaceFiles = std::move(pHolder); }
    void SetGameEffects(std::unique_ptr<Engine::CGlimParticleSystem> pSystem) { m_pGameEffects = std::move(pSystem); }
    void SetEffectFiles(std::unique_ptr<Engine::CGlimParticleSystem> pSystem) { m_pEffectFiles = std::move(pSystem); }
    // Null without an application.
    const Ref<Engine::Graphics::CSprFileHolder>& GetSprFiles() const { return m_pSprFiles; }
    const Ref<PlaceSDK::CPlaceFileHolder>& GetPlaceFiles() const { return m_pPlaceFiles; }
    // The effects on the game clock; null without particle files.
    Engine::CGlimParticleSystem* GetGameEffects() const { return m_pGameEffects.get(); }
    // The system of the effect files, whose effects run on the real-time clock; null without particle files.
    Engine::CGlimParticleSystem* GetEffectFiles() const { return m_pEffectFiles.get(); }
    // Both particle systems draw in the view (particles draw in the space of the sprites around them).
    void SetEffectsView(const std::array<float, 12>& view) const
    {
        for (Engine::CGlimParticleSystem* pSystem : {m_pEffectFiles.get(), m_pGameEffects.get()})
            if (pSystem != nullptr)
                pSystem->SetTransform(view);
    }

    // --- The shared sprite files ---
    const SprRef& GetGameSprites() const { return m_pGameSpr; }
    const SprRef& GetTrophyRoomSprites() const { return m_pTrophyRoomSpr; }
    const SprRef& GetItemsSprites() const { return m_pItemsSpr; }
    const SprRef& GetCommonSprites() const { return m_pCommonSprites; }
    const SprRef& GetGeneratedImagesSprites() const { return m_pGeneratedImagesSpr; }
    const SprRef& GetFontsSprites() const { return m_pFontsSpr; }
    const SprRef& GetNotebookSprites() const { return m_pNotebookSpr; }
    const SprRef& GetGuideCommonSprites() const { return m_pGuideCommonSpr; }
    const SprRef& GetGuideSprites() const { return m_pGuideSpr; }
    const SprRef& GetAchievementsSprites() const { return m_pAchievementsSpr; }
    void SetGameSprites(SprRef p) { m_pGameSpr = std::move(p); }
    void SetTrophyRoomSprites(SprRef p) { m_pTrophyRoomSpr = std::move(p); }
    void SetItemsSprites(SprRef p) { m_pItemsSpr = std::move(p); }
    void SetCommonSprites(SprRef p) { m_pCommonSprites = std::move(p); }
    void SetGeneratedImagesSprites(SprRef p) { m_pGeneratedImagesSpr = std::move(p); }
    void SetFontsSprites(SprRef p) { m_pFontsSpr = std::move(p); }
    void SetNotebookSprites(SprRef p) { m_pNotebookSpr = std::move(p); }
    void SetGuideCommonSprites(SprRef p) { m_pGuideCommonSpr = std::move(p); }
    void SetGuideSprites(SprRef p) { m_pGuideSpr = std::move(p); }
    void SetAchievementsSprites(SprRef p) { m_pAchievementsSpr = std::move(p); }

    // --- The shared places ---
    const PlaceRef& GetLoadingPlace() const { return m_pLoadingPlace; }
    const PlaceRef& GetGamePlace() const { return m_pGamePlace; }
    const PlaceRef& GetTrophyMenuPlace() const { return m_pTrophyMenuPlace; }
    const PlaceRef& GetTrophyRoomPlace() const { return m_pTrophyRoomPlace; }
    const PlaceRef& GetCommonPlace() const { return m_pCommonPlace; }
    const PlaceRef& GetOptionsPlace() const { return m_pOptionsPlace; }
    const PlaceRef& GetAnimationsPlace() const { return m_pAnimationsPlace; }
    const PlaceRef& GetNotebookPlace() const { return m_pNotebookPlace; }
    const PlaceRef& GetGuidePlace() const { return m_pGuidePlace; }
    const PlaceRef& GetCharacterFrontPlace() const { return m_pCharacterFrontPlace; }
    const PlaceRef& GetAchievementsPlace() const { return m_pAchievementsPlace; }
    void SetLoadingPlace(PlaceRef p) { m_pLoadingPlace = std::move(p); }
    void SetGamePlace(PlaceRef p) { m_pGamePlace = std::move(p); }
    void SetTrophyMenuPlace(PlaceRef p) { m_pTrophyMenuPlace = std::move(p); }
    void SetTrophyRoomPlace(PlaceRef p) { m_pTrophyRoomPlace = std::move(p); }
    void SetCommonPlace(PlaceRef p) { m_pCommonPlace = std::move(p); }
    void SetOptionsPlace(PlaceRef p) { m_pOptionsPlace = std::move(p); }
    void SetAnimationsPlace(PlaceRef p) { m_pAnimationsPlace = std::move(p); }
    void SetNotebookPlace(PlaceRef p) { m_pNotebookPlace = std::move(p); }
    void SetGuidePlace(PlaceRef p) { m_pGuidePlace = std::move(p); }
    void SetCharacterFrontPlace(PlaceRef p) { m_pCharacterFrontPlace = std::move(p); }
    void SetAchievementsPlace(PlaceRef p) { m_pAchievementsPlace = std::move(p); }

    // Places animated on the real-time clock by every animation pass.
    void AddWeakPlace(PlaceSDK::CPlaceFile* pPlace) { m_weakPlaces.emplace_back(pPlace); }
    const std::vector<Engine::CWeakPtr<PlaceSDK::CPlaceFile>>& GetWeakPlaces() const { return m_weakPlaces; }

    // --- The sprite files kept in low-memory mode ---
    void SetLowMemoryKept(std::vector<SprRef> files) { m_lowMemKept = std::move(files); }
    void AddLowMemoryKept(SprRef pFile) { m_lowMemKept.push_back(std::move(pFile)); }
    std::vector<Engine::Graphics::CSprFile*> GetLowMemoryKeptFiles() const
    {
        std::vector<Engine::Graphics::CSprFile*> files;
        for (const SprRef& pFile : m_lowMemKept)
            files.push_back(pFile.Get());
        return files;
    }
    bool IsKeptInLowMemory(const Engine::Graphics::CSprFile* pFile) const
    {
        return std::any_of(m_lowMemKept.begin(), m_lowMemKept.end(),
                           [pFile](const SprRef& pKept) { return pKept.Get() == pFile; });
    }

    // --- The effect files (on the system of the effect files) ---
    const EffectsRef& GetChapterObjectsEffects() const { return m_pChapterObjectsGlim; }
    const EffectsRef& GetObjectsEffects() const { return m_pObjectsGlim; }
    const EffectsRef& GetCreatedEffects() const { return m_pInGameCreatedGlim; }
    const EffectsRef& GetCreatedAbsEffects() const { return m_pInGameCreatedAbsGlim; }
    const EffectsRef& GetCreatedInventoryEffects() const { return m_pInGameCreatedInventoryGlim; }
    const EffectsRef& GetMapEffects() const { return m_pMapGlim; }
    void SetChapterObjectsEffects(EffectsRef p) { m_pChapterObjectsGlim = std::move(p); }
    void SetObjectsEffects(EffectsRef p) { m_pObjectsGlim = std::move(p); }
    void SetCreatedEffects(EffectsRef p) { m_pInGameCreatedGlim = std::move(p); }
    void SetCreatedAbsEffects(EffectsRef p) { m_pInGameCreatedAbsGlim = std::move(p); }
    void SetCreatedInventoryEffects(EffectsRef p) { m_pInGameCreatedInventoryGlim = std::move(p); }
    void SetMapEffects(EffectsRef p) { m_pMapGlim = std::move(p); }
    // The emitter is drawn by the files that may have made it (each file draws only its own): the inventory's, the
    // objects', the chapter objects' and the created effects (the inventory panel's items and cells).
    void RenderObjectEmitter(const Engine::CGlimEmitterInstance* pEmitter) const
    {
        for (Engine::CGlimParticleFile* pFile : {m_pInGameCreatedInventoryGlim.Get(), m_pObjectsGlim.Get(),
                                                 m_pChapterObjectsGlim.Get(), m_pInGameCreatedGlim.Get()})
            if (pFile != nullptr)
                pFile->RenderEmitter(pEmitter);
    }
    // The same over the created effects: the inventory's, the created and the absolute ones (the classic list).
    void RenderCreatedEmitter(const Engine::CGlimEmitterInstance* pEmitter) const
    {
        for (Engine::CGlimParticleFile* pFile :
             {m_pInGameCreatedInventoryGlim.Get(), m_pInGameCreatedGlim.Get(), m_pInGameCreatedAbsGlim.Get()})
            if (pFile != nullptr)
                pFile->RenderEmitter(pEmitter);
    }

    // --- The chapter's fonts (null before the load made them) ---
    const FontRef& GetDebugFont() const { return m_pDebugFont; }
    const FontRef& GetFractionFont() const { return m_pFractionFont; }
    const FontRef& GetHOWhiteFont() const { return m_pHOWhiteFont; }
    const FontRef& GetHOYellowFont() const { return m_pHOYellowFont; }
    const FontRef& GetDialogFont() const { return m_pDialogFont; }
    const FontRef& GetTextFont() const { return m_pTextFont; }
    const FontRef& GetBookFont() const { return m_pBookFont; }
    const FontRef& GetNumbersFont() const { return m_pNumbersFont; }
    const FontRef& GetSkipFont() const { return m_pSkipFont; }
    const FontRef& GetClickFont() const { return m_pClickFont; }
    const FontRef& GetItemFont() const { return m_pItemFont; }
    const FontRef& GetBookEvidenceFont() const { return m_pBookEvidenceFont; }
    const FontRef& GetGuideTextFont() const { return m_pGuideTextFont; }
    void SetDebugFont(FontRef p) { m_pDebugFont = std::move(p); }
    void SetFractionFont(FontRef p) { m_pFractionFont = std::move(p); }
    void SetHOWhiteFont(FontRef p) { m_pHOWhiteFont = std::move(p); }
    void SetHOYellowFont(FontRef p) { m_pHOYellowFont = std::move(p); }
    void SetDialogFont(FontRef p) { m_pDialogFont = std::move(p); }
    void SetTextFont(FontRef p) { m_pTextFont = std::move(p); }
    void SetBookFont(FontRef p) { m_pBookFont = std::move(p); }
    void SetNumbersFont(FontRef p) { m_pNumbersFont = std::move(p); }
    void SetSkipFont(FontRef p) { m_pSkipFont = std::move(p); }
    void SetClickFont(FontRef p) { m_pClickFont = std::move(p); }
    void SetItemFont(FontRef p) { m_pItemFont = std::move(p); }
    void SetBookEvidenceFont(FontRef p) { m_pBookEvidenceFont = std::move(p); }
    void SetGuideTextFont(FontRef p) { m_pGuideTextFont = std::move(p); }

    // --- The sample banks: the chapter's, and the current location's (null while the location has none) ---
    const BankRef& GetChapterBank() const { return m_pChapterSampleBank; }
    const BankRef& GetLocationBank() const { return m_pLocationSampleBank; }
    void SetChapterBank(BankRef p) { m_pChapterSampleBank = std::move(p); }
    void SetLocationBank(BankRef p) { m_pLocationSampleBank = std::move(p); }
    // Both banks go (the game part's teardown lets them go before anything else).
    void ReleaseBanks()
    {
        m_pChapterSampleBank = nullptr;
        m_pLocationSampleBank = nullptr;
    }

private:
    Ref<Engine::Graphics::CSprFileHolder> m_pSprFiles;
    BankRef m_pChapterSampleBank;
    BankRef m_pLocationSampleBank;
    SprRef m_pFontsSpr, m_pGameSpr, m_pTrophyRoomSpr, m_pItemsSpr, m_pCommonSprites, m_pGeneratedImagesSpr,
        m_pNotebookSpr, m_pGuideCommonSpr, m_pGuideSpr, m_pAchievementsSpr;
    PlaceRef m_pLoadingPlace, m_pGamePlace, m_pTrophyMenuPlace, m_pTrophyRoomPlace, m_pCommonPlace, m_pOptionsPlace,
        m_pAnimationsPlace, m_pNotebookPlace, m_pGuidePlace, m_pCharacterFrontPlace, m_pAchievementsPlace;
    std::vector<Engine::CWeakPtr<PlaceSDK::CPlaceFile>> m_weakPlaces;
    std::vector<SprRef> m_lowMemKept;
    std::unique_ptr<Engine::CGlimParticleSystem> m_pGameEffects;
    EffectsRef m_pChapterObjectsGlim, m_pObjectsGlim, m_pInGameCreatedGlim, m_pInGameCreatedAbsGlim,
        m_pInGameCreatedInventoryGlim;
    std::unique_ptr<Engine::CGlimParticleSystem> m_pEffectFiles;
    EffectsRef m_pMapGlim;
    Ref<PlaceSDK::CPlaceFileHolder> m_pPlaceFiles;
    // Released first.
    FontRef m_pDebugFont, m_pFractionFont, m_pHOWhiteFont, m_pHOYellowFont, m_pDialogFont, m_pTextFont, m_pBookFont,
        m_pNumbersFont, m_pSkipFont, m_pClickFont, m_pItemFont, m_pBookEvidenceFont, m_pGuideTextFont;
};
