/*
 * Gets screens their resources by two routes. Sprites and places go through a set: the caller
 * makes an empty one from the application, keeps it, and asks it for files by path. Sample banks
 * and fonts are looked up in the application or its content, and a font not found there is made by
 * the renderer. The set makers answer a null application with null, and the file getters turn that
 * null into an exception naming the path.
 */
#include "game/dialogs/screens/ScreenFiles.h"

#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/core/LocaleManager.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SprFileManager.h"
#include "engine/sound/SampleBank.h"
#include "game/content/GameContent.h"
#include "game/dialogs/screens/ScreenView.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceFileManager.h"

using Engine::CRefPtr;

CRefPtr<Engine::Graphics::CSprFileHolder> MakeSprFiles(Engine::CApplication* pApp) {
    if (pApp == nullptr)
        return nullptr;
    // The holder returned by the application stays alive until the end of this statement, so the
    // new reference is taken before the temporary one lets go.
    return CRefPtr<Engine::Graphics::CSprFileHolder>(
        Engine::DynamicCast<Engine::Graphics::CSprFileHolder>(pApp->CreateSprFileHolder().Get()));
}

CRefPtr<PlaceSDK::CPlaceFileHolder> MakePlaceFiles(Engine::CApplication* pApp) {
    if (pApp == nullptr)
        return nullptr;
    return CRefPtr<PlaceSDK::CPlaceFileHolder>(
        Engine::DynamicCast<PlaceSDK::CPlaceFileHolder>(pApp->CreatePlaceFileHolder().Get()));
}

CRefPtr<Engine::Graphics::CSprFile> GetSprFile(Engine::Graphics::CSprFileHolder* pSet, const char* pPath) {
    if (pSet == nullptr)
        throw Engine::CException("GetSprFile(...) : FAILED : No renderer to load '%s'", pPath);
    return Engine::Graphics::FindSprFile(*pSet, pPath);
}

CRefPtr<PlaceSDK::CPlaceFile> GetPlaceFile(PlaceSDK::CPlaceFileHolder* pSet, const char* pPath) {
    // A null set is what MakePlaceFiles gives without an application, so the failure shows up
    // here, at the first load.
    if (pSet == nullptr)
        throw Engine::CException("GetPlaceFile(...) : FAILED : No renderer to load '%s'", pPath);
    return PlaceSDK::FindPlaceFile(*pSet, pPath);
}

bool ContentFileExists(const Engine::CString& path) {
    CFileManager::CFile file;
    return file.Open(path.CStr());
}

CRefPtr<Engine::Sound::CSampleBankFile> TakeSampleBank(Engine::CGameApplication* pApp, const Engine::CString& name) {
    // A null application and an unknown name throw the same message, so a caller cannot tell them
    // apart.
    if (pApp == nullptr)
        throw Engine::CException("Can't find sound part '%s'", name.CStr());
    CRefPtr<Engine::Sound::CSampleBankFile> pBank(
        Engine::DynamicCast<Engine::Sound::CSampleBankFile>(pApp->FindSoundPart(name).Get()));
    if (!pBank)
        throw Engine::CException("Can't find sound part '%s'", name.CStr());
    // Taking the part gave it resources, but a part whose samples were never made lists no file in them yet.
    Engine::Sound::CSampleBankPart* pPart = pBank->GetPart();
    // A part may be absent or have no resources; the bank is then returned without any samples
    // being made.
    Engine::Sound::CSampleBankPartResources* pResources = pPart != nullptr ? pPart->m_pResources.Get() : nullptr;
    if (pResources != nullptr && pResources->GetReferenceCount() == 0)
        Engine::Sound::CSampleBankPart::CreateSamples(*pPart, true);
    return pBank;
}

CRefPtr<Engine::Graphics::CFont> MakeLocaleFont(Engine::CApplication* pApp, const char* pId,
                                                const CRefPtr<Engine::Graphics::CSprFile>& pGlyphs) {
    Engine::Graphics::CGraphics* pGraphics = ScreenGraphics(pApp);
    if (pGraphics == nullptr)
        throw Engine::CException("MakeLocaleFont(...) : FAILED : No renderer for font '%s'", pId);
    // pApp needs no test of its own: ScreenGraphics gives null for a null application, so the
    // throw above has covered it.
    return pGraphics->CreateFont(pApp->GetLocaleManager().FindFont(pId), pGlyphs);
}

CRefPtr<Engine::Graphics::CFont> ApplicationFont(Engine::CGameApplication* pApp, const char* pId) {
    auto* pContent = pApp != nullptr ? dynamic_cast<CGameContent*>(pApp->GetContent()) : nullptr;
    if (pContent != nullptr)
        if (Engine::Graphics::CFont* pFont = pContent->GetFont(pId))
            return CRefPtr<Engine::Graphics::CFont>(pFont);
    // Content of another class leaves the glyph file null, and the font is then requested with
    // that null reference.
    CRefPtr<Engine::Graphics::CSprFile> pGlyphs(pContent != nullptr ? pContent->GetFontsSprites() : nullptr);
    return MakeLocaleFont(pApp, pId, pGlyphs);
}
