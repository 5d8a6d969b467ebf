#pragma once
// What the games of loose pieces share: the hit outline of a place object and the timed values they hang on the
// game's tween group.

#include "engine/core/Polyline.h"
#include "engine/core/Referenced.h"

namespace Engine {
class CTweenFloatAccelDecel;
}

namespace PlaceSDK {
class CPlaceObject;
}

class CMiniGame;

// The object's outline in place coordinates: its region moved by its world matrix and flattened with the tolerance
// 2.0, or without a region the corners of its world bounds (left, top), (right, top), (right, bottom),
// (left, bottom).
Engine::Geometry::CPolyline BuildPieceOutline(const PlaceSDK::CPlaceObject& object);

// A value from fFrom to fTo on the game's tween group, starting dDelay after the group's time.
Engine::CRefPtr<Engine::CTweenFloatAccelDecel> MakeGameTween(const CMiniGame& game, float fFrom, float fTo,
                                                             double dDelay, double dDuration, double dAccel,
                                                             double dDecel);
