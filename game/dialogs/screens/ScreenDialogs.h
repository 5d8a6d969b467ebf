#pragma once
// The screens' dialogs made from a place's layer and drawn through the desktop, and the sizes places were laid out
// for.

#include "engine/app/GameApplication.h"
#include "engine/core/Referenced.h"

#include <cstdint>

namespace Engine::Controls {
class CBaseControl;
}

class CPuzzleDlg;

namespace PlaceSDK {
class CPlaceFile;
}

// The controls of the place's layer under the parent (the application's desktop's root when null); throws "Can't find
// layer '%s' in place file '%s'" for a missing layer.
Engine::CRefPtr<Engine::Controls::CBaseControl> BuildLayerControls(Engine::CApplication* pApp,
                                                                   PlaceSDK::CPlaceFile& place, const char* pLayer,
                                                                   Engine::Controls::CBaseControl* pParent = nullptr);
// The fading dialog the controls of the place's layer make; throws as BuildLayerControls, and "Layer '%s' in place
// file '%s' is no dialog" when the layer's top control is of another class.
Engine::CRefPtr<CPuzzleDlg> BuildScreenDialog(Engine::CApplication* pApp, PlaceSDK::CPlaceFile& place,
                                              const char* pLayer);
// A place's own size: from its origin to the farthest right and bottom edge of its objects.
void PlaceExtent(const PlaceSDK::CPlaceFile& place, int32_t& nWidth, int32_t& nHeight);
// The size a place was laid out for, whatever its objects reach: its object "workspace" (scaled), or the game's
// design size (1024 x 768) when it has none.
void PlaceDesignSize(const PlaceSDK::CPlaceFile& place, int32_t& nWidth, int32_t& nHeight);
// Draws the dialog through the application's desktop, as its active window.
void DrawScreenDialog(Engine::CApplication* pApp, Engine::Controls::CBaseControl* pDialog);
