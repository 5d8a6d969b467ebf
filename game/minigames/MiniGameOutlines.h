#pragma once
// The outlines the games hit-test against: a place object's region or bounds as a polyline in place coordinates.

#include "engine/core/Polyline.h"

namespace PlaceSDK {
class CPlaceObject;
}

// The object's hit outline in place coordinates: its region moved by its world matrix and flattened with the
// tolerance, or, for an object without a region (or with an empty one), the corners of its world bounds (left, top),
// (right, top), (right, bottom), (left, bottom).
void MiniGameHitOutline(Engine::Geometry::CPolyline& outline, const PlaceSDK::CPlaceObject& object, float fTolerance);

// The object's mask moved into place space and flattened with the tolerance 2.0; false, and the polyline left
// empty, for an object without a mask.
bool BuildRegionPolygon(const PlaceSDK::CPlaceObject& object, Engine::Geometry::CPolyline& polygon);

// Every point moved by (dx, dy).
void TranslatePolyline(Engine::Geometry::CPolyline& polygon, float dx, float dy);
