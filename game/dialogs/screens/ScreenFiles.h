#pragma once
// What the screens outside a chapter's play load: their sprite and place file sets, sample banks and fonts, and
// loading that stays out of the game clock.

#include "engine/app/GameApplication.h"
#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "engine/core/Timer.h"

#include <cstdint>

namespace Engine::Graphics {
class CFont;
class CSprFile;
class CSprFileHolder;
}  // namespace Engine::Graphics

namespace Engine::Sound {
class CSampleBankFile;
}

namespace PlaceSDK {
class CPlaceFile;
class CPlaceFileHolder;
}  // namespace PlaceSDK

// A new, empty sprite-file set and place-file set bound to the renderer; the screen's load throws without them.
Engine::CRefPtr<Engine::Graphics::CSprFileHolder> MakeSprFiles(Engine::CApplication* pApp);
Engine::CRefPtr<PlaceSDK::CPlaceFileHolder> MakePlaceFiles(Engine::CApplication* pApp);
// The file of the set, loaded when it is not yet; throws when the set is missing or the file cannot be read.
Engine::CRefPtr<Engine::Graphics::CSprFile> GetSprFile(Engine::Graphics::CSprFileHolder* pSet, const char* pPath);
Engine::CRefPtr<PlaceSDK::CPlaceFile> GetPlaceFile(PlaceSDK::CPlaceFileHolder* pSet, const char* pPath);
// True when the content holds a file of the path.
bool ContentFileExists(const Engine::CString& path);
// The named part of the sample banks with its samples made (once); throws "Can't find sound part '%s'".
Engine::CRefPtr<Engine::Sound::CSampleBankFile> TakeSampleBank(Engine::CGameApplication* pApp,
                                                               const Engine::CString& name);
// The locale font of the id over the sprite file of its glyphs; throws the locale's message for an unknown id.
Engine::CRefPtr<Engine::Graphics::CFont> MakeLocaleFont(Engine::CApplication* pApp, const char* pId,
                                                        const Engine::CRefPtr<Engine::Graphics::CSprFile>& pGlyphs);
// Runs the operation and keeps the time it took out of the game clock.
template <class F>
void OutsideGameTime(Engine::CApplication* pApp, F operation) {
    Engine::CTimer* pTimer = pApp != nullptr && pApp->GetInput() != nullptr ? &pApp->GetTimer() : nullptr;
    const Engine::CTimer::CPauseMark mark = Engine::CTimer::MarkPause(pTimer);
    operation();
    Engine::CTimer::ResumeFromMark(mark);
}
// The application's font of the id as made at start-up, else made now from the locale and the content's fonts file
// (throws the locale's message for an unknown id).
Engine::CRefPtr<Engine::Graphics::CFont> ApplicationFont(Engine::CGameApplication* pApp, const char* pId);
