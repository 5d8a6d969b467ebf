#pragma once
// The game's content start-up over the renderer, the sound manager and the place files: the sample banks of
// "xml/sound.xml" with the sound parts prepared so far, the sprite, place and map file holders, the common sprite and
// fonts files, the global loading place, the loading-screen fonts, and the loading screen's place with its bar and
// text. It is the game's policy, so it lives in the game library, which links every library it ties together and
// registers its maker with the application; the game and the screensaver get it the same way.

#include "engine/app/GameApplication.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/sprites/SprFileManager.h"
#include "engine/sound/SampleBank.h"
#include "sdk/place/MapFileManager.h"
#include "sdk/place/PlaceFileManager.h"
#include "sdk/place/PlaceFile.h"

#include <cstdint>
#include <vector>

namespace Engine::Graphics {
class CDrawContext;
class CGraphics;
}  // namespace Engine::Graphics

class CGameContent : public Engine::IGameContent {
public:
    // The layer of the loading place that holds its bar ("fill") and the region fitted to the screen ("workspace").
    static constexpr const char* kLoadingLayer = "bg";
    static constexpr const char* kBarObject = "fill";
    static constexpr const char* kWorkspaceObject = "workspace";
    static constexpr const char* kLoadingPlace = "place/global_loading.place";
    static constexpr const char* kCommonSprites = "spr/common.spr";
    static constexpr const char* kFontsSprites = "spr/fonts.spr";
    // The font the loading text is drawn in.
    static constexpr const char* kLoadingFont = "loading_chapter";

    // Serves the application over the renderer it drives (null: the steps that need one throw). The loading screen
    // is the game application's; another application draws none.
    CGameContent(Engine::CApplication* pApp, Engine::Graphics::CGraphics* pGraphics);
    ~CGameContent() override;
    CGameContent(const CGameContent&) = delete;
    CGameContent& operator=(const CGameContent&) = delete;

    // The maker registered with the application: the content over the application's renderer.
    static Engine::IGameContent* Create(Engine::CApplication* pApp);

    void ChooseTextureFormat() override;
    void LoadSoundBanks(const Engine::CString& folder, const Engine::CString& bankFile) override;
    void ReloadSoundBanks(const Engine::CString& bankFile) override;
    void MakeResourceHolders() override;
    void LoadCommonFiles() override;
    void CreateFont(const Engine::CString& fontId, const Engine::CLocaleManager::CFontInfo& info) override;
    void PrepareSoundPart(const Engine::CString& name) override;
    Engine::CRefPtr<Engine::CReferenced> FindSoundPart(const Engine::CString& name) override;
    void SetLoadingPlace(Engine::CReferenced* pPlace) override;
    void DrawLoadingPlace(float fProgress, const Engine::CString& text) override;
    void ReleaseCommonFiles() override;
    void Release() override;
    Engine::ILoadingWorkSource* GetSampleWorkSource() override;
    Engine::ILoadingWorkSource* GetMapWorkSource() override;

    Engine::Sound::CSampleBank& GetSampleBanks() { return m_banks; }
    int32_t GetTextureFormat() const { return m_nTextureFormat; }
    Engine::Graphics::CSprFileHolder* GetSprFiles() const { return m_pSprFiles.Get(); }
    PlaceSDK::CPlaceFileHolder* GetPlaceFiles() const { return m_pPlaceFiles.Get(); }
    PlaceSDK::CMapFileHolder* GetMapFiles() const { return m_pMapFiles.Get(); }
    PlaceSDK::CMapFileManager* GetMapFileManager() const { return m_pMapManager.Get(); }
    PlaceSDK::CPlaceFile* GetGlobalLoadingPlace() const { return m_pLoadingPlace.Get(); }
    Engine::Graphics::CSprFile* GetCommonSprites() const { return m_pCommonSprites.Get(); }
    Engine::Graphics::CSprFile* GetFontsSprites() const { return m_pFontsSprites.Get(); }
    // The handle of a part prepared by PrepareSoundPart; null when it was not prepared.
    Engine::Sound::CSampleBankFile* GetPreparedSoundPart(const Engine::CString& name) const;
    Engine::Sound::CSampleBankFile* GetCommonSoundPart() const { return GetPreparedSoundPart("common"); }
    // The font made for the id at start-up; null when none was.
    Engine::Graphics::CFont* GetFont(const Engine::CString& fontId) const;
    // The place the loading screen shows: the chapter's while it is alive, else the global one.
    PlaceSDK::CPlaceFile* GetLoadingPlace() const;
    Engine::Graphics::CGraphics* GetGraphics() const { return m_pGraphics; }

private:
    Engine::Graphics::CGraphics& Graphics() const;
    // The bar of the loading place at the progress with its soft edge, over the place's own drawing.
    void DrawBar(Engine::Graphics::CDrawContext& context, PlaceSDK::CPlaceObject& bar, const Engine::STransform2x3& fit,
                 float fProgress);
    void DrawText(const Engine::CString& text);

    // A sound part held since it was prepared, and whether its samples were created.
    struct SPreparedPart {
        Engine::CString name;
        Engine::CRefPtr<Engine::Sound::CSampleBankFile> pHandle;
        bool bSamplesCreated = false;
    };

    Engine::CApplication* m_pApp;
    Engine::Graphics::CGraphics* m_pGraphics;
    Engine::Sound::CSampleBank m_banks;
    int32_t m_nTextureFormat = -1;
    Engine::CRefPtr<Engine::Graphics::CSprFileHolder> m_pSprFiles;
    Engine::CRefPtr<PlaceSDK::CPlaceFileHolder> m_pPlaceFiles;
    Engine::CRefPtr<PlaceSDK::CMapFileManager> m_pMapManager;
    Engine::CRefPtr<PlaceSDK::CMapFileHolder> m_pMapFiles;
    std::vector<SPreparedPart> m_soundParts;
    Engine::CRefPtr<PlaceSDK::CPlaceFile> m_pLoadingPlace;
    Engine::CWeakPtr<PlaceSDK::CPlaceFile> m_pChapterPlace;
    Engine::CRefPtr<Engine::Graphics::CSprFile> m_pCommonSprites;
    Engine::CRefPtr<Engine::Graphics::CSprFile> m_pFontsSprites;
    std::vector<std::pair<Engine::CString, Engine::CRefPtr<Engine::Graphics::CFont>>> m_fonts;
};

// Flags the place's objects, its sprite files and its particle files' sprites for re-creation, and the place itself
// for the marked-first loading: after textures were lost, the next loading run brings its pages back first.
void MarkLoadingPlace(PlaceSDK::CPlaceFile& place);
