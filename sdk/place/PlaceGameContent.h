#pragma once
// The game application's content over the renderer, the sound manager and the place files: the sample banks of
// "xml/sound.xml", the sprite, place and map file holders, the common sprite and fonts files, the global loading
// place, the loading-screen fonts and the common sound part, and the loading screen's place with its bar and text.
// The place module registers its maker with the application, so the game program gets it by linking the module.

#include "engine/app/GameApplication.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/sprites/SprFileManager.h"
#include "engine/sound/SampleBank.h"
#include "sdk/place/PlaceFileManager.h"

#include <cstdint>
#include <vector>

namespace Engine::Graphics {
class CDrawContext;
class CGraphics;
}  // namespace Engine::Graphics

namespace PlaceSDK {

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

    // Serves the application over the renderer it drives (null: the steps that need one throw).
    CGameContent(Engine::CGameApplication* pApp, Engine::Graphics::CGraphics* pGraphics);
    ~CGameContent() override;
    CGameContent(const CGameContent&) = delete;
    CGameContent& operator=(const CGameContent&) = delete;

    // The maker registered with the application: the content over the application's renderer.
    static Engine::IGameContent* Create(Engine::CGameApplication* pApp);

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
    CPlaceFileHolder* GetPlaceFiles() const { return m_pPlaceFiles.Get(); }
    CMapFileHolder* GetMapFiles() const { return m_pMapFiles.Get(); }
    CMapFileManager* GetMapFileManager() const { return m_pMapManager.Get(); }
    CPlaceFile* GetGlobalLoadingPlace() const { return m_pLoadingPlace.Get(); }
    Engine::Graphics::CSprFile* GetCommonSprites() const { return m_pCommonSprites.Get(); }
    Engine::Graphics::CSprFile* GetFontsSprites() const { return m_pFontsSprites.Get(); }
    Engine::Sound::CSampleBankFile* GetCommonSoundPart() const { return m_pCommonSound.Get(); }
    // The font made for the id at start-up; null when none was.
    Engine::Graphics::CFont* GetFont(const Engine::CString& fontId) const;
    // The place the loading screen shows: the chapter's while it is alive, else the global one.
    CPlaceFile* GetLoadingPlace() const;
    Engine::Graphics::CGraphics* GetGraphics() const { return m_pGraphics; }

private:
    Engine::Graphics::CGraphics& Graphics() const;
    // The bar of the loading place at the progress with its soft edge, over the place's own drawing.
    void DrawBar(Engine::Graphics::CDrawContext& context, CPlaceObject& bar, const Engine::STransform2x3& fit,
                 float fProgress);
    void DrawText(const Engine::CString& text);

    Engine::CGameApplication* m_pApp;
    Engine::Graphics::CGraphics* m_pGraphics;
    Engine::Sound::CSampleBank m_banks;
    int32_t m_nTextureFormat = -1;
    Engine::CRefPtr<Engine::Graphics::CSprFileHolder> m_pSprFiles;
    Engine::CRefPtr<CPlaceFileHolder> m_pPlaceFiles;
    Engine::CRefPtr<CMapFileManager> m_pMapManager;
    Engine::CRefPtr<CMapFileHolder> m_pMapFiles;
    Engine::CRefPtr<Engine::Sound::CSampleBankFile> m_pCommonSound;
    bool m_bCommonSamplesCreated = false;
    Engine::CRefPtr<CPlaceFile> m_pLoadingPlace;
    Engine::CWeakPtr<CPlaceFile> m_pChapterPlace;
    Engine::CRefPtr<Engine::Graphics::CSprFile> m_pCommonSprites;
    Engine::CRefPtr<Engine::Graphics::CSprFile> m_pFontsSprites;
    std::vector<std::pair<Engine::CString, Engine::CRefPtr<Engine::Graphics::CFont>>> m_fonts;
};

}  // namespace PlaceSDK
