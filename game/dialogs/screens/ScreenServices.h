#pragma once
// What the screens outside a chapter's play share: their drawing object, their file sets, their sample banks and
// fonts, and loading that stays out of the game clock.

#include "engine/app/GameApplication.h"
#include "engine/app/Input.h"
#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "engine/core/Timer.h"
#include "engine/core/Vector.h"

#include <cstdint>
#include <vector>

namespace Engine::Graphics {
class CFont;
class CGraphics;
class CSprFile;
class CSprFileHolder;
}  // namespace Engine::Graphics

namespace Engine::Controls {
class CBaseControl;
}

namespace Engine::Sound {
class CSampleBankFile;
}

class CPuzzleDlg;

namespace PlaceSDK {
class CPlaceFile;
class CPlaceFileHolder;
}  // namespace PlaceSDK

// The application's renderer; null without one (or without an application).
Engine::Graphics::CGraphics* ScreenGraphics(Engine::CApplication* pApp);
// The screen width and height in pixels; 0 x 0 without a renderer.
void ScreenSize(Engine::CApplication* pApp, int32_t& nWidth, int32_t& nHeight);
// Sets the renderer's cursor mode (15 hides the pointer, 1 shows the arrow); nothing without a renderer.
void SetScreenCursorMode(Engine::CApplication* pApp, int32_t nMode);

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
// The controls of the place's layer under the application's desktop; throws "Can't find layer '%s' in place file
// '%s'" for a missing layer.
Engine::CRefPtr<Engine::Controls::CBaseControl> BuildLayerControls(Engine::CApplication* pApp,
                                                                   PlaceSDK::CPlaceFile& place, const char* pLayer);

// The fading dialog the controls of the place's layer make; throws as BuildLayerControls, and "Layer '%s' in place
// file '%s' is no dialog" when the layer's top control is of another class.
Engine::CRefPtr<CPuzzleDlg> BuildScreenDialog(Engine::CApplication* pApp, PlaceSDK::CPlaceFile& place,
                                              const char* pLayer);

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

namespace Engine {
class CGlimParticleSystem;
}
namespace Engine::Geometry {
struct CMatrix23;
struct CRect;
}

// Makes the matrix the renderer's view transform and hands it to the particle system (when given) as a 3 x 4
// matrix, so that its emitters draw in the view of the sprites around them.
void ApplyViewTransform(Engine::CApplication* pApp, const Engine::Geometry::CMatrix23& view,
                        Engine::CGlimParticleSystem* pParticles);
// The application's fit transform as the renderer's view transform.
Engine::Geometry::CMatrix23 ViewMatrixOf(const Engine::STransform2x3& fit);
// Moves the rectangle so that its first corner lies on the point; the second corner moves by the same amount.
void ShiftPointAnchor(Engine::Geometry::CRect& rect, const Engine::Geometry::CVector2& point);
// The position of the first element equal to the key, or -1.
int32_t IndexOfInt(const std::vector<int32_t>& values, int32_t nKey);
// The button (0 left, 1 right, 2 middle) went down in the application's last input poll.
bool WentDown(Engine::CApplication* pApp, int32_t nButton);
// The button is down in the application's last input poll, whether it went down then or was held.
bool IsButtonDown(Engine::CApplication* pApp, int32_t nButton);
// A touch ended in the application's last input poll: the finger was lifted.
bool TouchTapped(Engine::CApplication* pApp);
// A place's own size: from its origin to the farthest right and bottom edge of its objects.
void PlaceExtent(const PlaceSDK::CPlaceFile& place, int32_t& nWidth, int32_t& nHeight);
// The size a place was laid out for, whatever its objects reach: its object "workspace" (scaled), or the game's
// design size (1024 x 768) when it has none.
void PlaceDesignSize(const PlaceSDK::CPlaceFile& place, int32_t& nWidth, int32_t& nHeight);
// Draws the dialog through the application's desktop, as its active window.
void DrawScreenDialog(Engine::CApplication* pApp, Engine::Controls::CBaseControl* pDialog);
