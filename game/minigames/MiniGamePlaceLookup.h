#pragma once
// What the games look up in their places: an object by name through the whole place, the rectangle of a layer's
// "clip" object, and the "field" and "cells" layers a sliding grid is cut from.

#include "engine/core/Rect.h"
#include "engine/core/String.h"

#include <cstdint>

namespace PlaceSDK {
class CPlaceFile;
class CPlaceLayer;
class CPlaceObject;
}  // namespace PlaceSDK

// The first object of that name: the layers in order, the children of groups depth first; null for none.
PlaceSDK::CPlaceObject* FindObjectInPlace(const PlaceSDK::CPlaceFile& place, const Engine::CString& name);

// The rectangle of the object "clip" of the place's layer: left/top = position - pivot x size x scale, right/bottom =
// left/top + size x scale. Throws "Can't find layer '%s' in place file '%s'" or "Can't find object '%s' in place
// layer '%s' in place file '%s'".
Engine::Geometry::CRect LayerClipRect(PlaceSDK::CPlaceFile& place, const char* pLayer);

// The rectangle of the first object of the place's layer "field"; throws "<pCaller> : FAILED : Invalid layer 'field'"
// when the layer is missing, empty or of no size, since the grid is cut from it.
Engine::Geometry::CRect ReadGridField(const PlaceSDK::CPlaceFile& place, const char* pCaller);
// The place's layer "cells" (the place's exception when it is missing), which must hold one object a grid place;
// throws "<pCaller> : FAILED : Layer 'cells' must hold <nCount> objects (found <n>)" otherwise.
const PlaceSDK::CPlaceLayer& ReadGridCells(const PlaceSDK::CPlaceFile& place, const char* pCaller, int32_t nCount);
