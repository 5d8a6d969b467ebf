#pragma once
// What the potion and painting games share: hit polygons of place objects, the cursor in the game's coordinates,
// object lookup through a whole place and the clip rectangle of the game's drawing.

#include "engine/core/Matrix23.h"
#include "engine/core/Polyline.h"
#include "engine/core/Rect.h"
#include "engine/core/String.h"
#include "engine/core/Vector.h"

namespace Engine::Graphics {
class CGraphics;
}
namespace PlaceSDK {
class CPlaceFile;
class CPlaceObject;
}  // namespace PlaceSDK
class CMiniGame;

// The object's mask moved into place space and flattened with the tolerance 2.0; false, and the polyline left
// empty, for an object without a mask.
bool BuildRegionPolygon(const PlaceSDK::CPlaceObject& object, Engine::Geometry::CPolyline& polygon);
// The region polygon, or without a mask the four corners of the world bounds: left top, right top, right bottom,
// left bottom.
void BuildHitPolygon(const PlaceSDK::CPlaceObject& object, Engine::Geometry::CPolyline& polygon);
void TranslatePolyline(Engine::Geometry::CPolyline& polygon, float dx, float dy);
// The first object of that name: the layers in order, the children of groups depth first; null for none.
PlaceSDK::CPlaceObject* FindObjectInPlace(const PlaceSDK::CPlaceFile& place, const Engine::CString& name);
// The application's mouse position through the game's input transform.
Engine::Geometry::CVector2 CursorInGame(const CMiniGame& game);
// The rectangle in game coordinates mapped through the window transform, corners truncated, becomes the
// renderer's clip rectangle, and clipping is switched on; the caller switches it off after its drawing.
void SetGameClipRect(Engine::Graphics::CGraphics& graphics, const Engine::Geometry::CMatrix23& window,
                     const Engine::Geometry::CRect& rect);
