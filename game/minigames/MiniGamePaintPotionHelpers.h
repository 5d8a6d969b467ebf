#pragma once
// What the potion and painting games share: region polygons of place objects and object lookup through a whole
// place.

#include "engine/core/Polyline.h"
#include "engine/core/String.h"

namespace PlaceSDK {
class CPlaceFile;
class CPlaceObject;
}  // namespace PlaceSDK

// The object's mask moved into place space and flattened with the tolerance 2.0; false, and the polyline left
// empty, for an object without a mask.
bool BuildRegionPolygon(const PlaceSDK::CPlaceObject& object, Engine::Geometry::CPolyline& polygon);
void TranslatePolyline(Engine::Geometry::CPolyline& polygon, float dx, float dy);
// The first object of that name: the layers in order, the children of groups depth first; null for none.
PlaceSDK::CPlaceObject* FindObjectInPlace(const PlaceSDK::CPlaceFile& place, const Engine::CString& name);
