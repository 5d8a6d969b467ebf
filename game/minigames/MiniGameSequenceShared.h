#pragma once
// What the sequence mini-games (box shelf, spirit board, piano, lamp memory) share: the pointer in the game's own
// coordinates, the rectangle of a layer's "clip" object, a piece's hit outline and the timed tweens they hang on the
// game's tween group.

#include "engine/core/Polyline.h"
#include "engine/core/Rect.h"
#include "engine/core/Referenced.h"
#include "engine/core/Vector.h"

class CMiniGame;

namespace Engine {
class CTweenFloatAccelDecel;
class CTweenFloatBase;
}  // namespace Engine

namespace PlaceSDK {
class CPlaceFile;
class CPlaceObject;
}  // namespace PlaceSDK

// The mouse position brought into the game's coordinates through its input transform (not rounded); (0, 0) without
// an input record.
Engine::Geometry::CVector2 SequenceGamePointer(const CMiniGame& game);

// The rectangle of the object "clip" of the place's layer: left/top = position - pivot x size x scale, right/bottom =
// left/top + size x scale. Throws "Can't find layer '%s' in place file '%s'" or "Can't find object '%s' in place
// layer '%s' in place file '%s'".
Engine::Geometry::CRect SequenceGameClipRect(PlaceSDK::CPlaceFile& place, const char* pLayer);

// The object's hit outline: its region moved into place space and flattened with the tolerance, or the four corners
// of its world bounds when it has no region.
void SequenceGameOutline(Engine::Geometry::CPolyline& outline, const PlaceSDK::CPlaceObject& object,
                         float fTolerance);

// A tween on the game's tween group, which the game's first step makes.
Engine::CRefPtr<Engine::CTweenFloatAccelDecel> SequenceGameTween(CMiniGame& game, float fFrom, float fTo,
                                                                 double dDelay, double dDuration, double dAccel,
                                                                 double dDecel);

// The tween's start plus its duration lies before its clock: it has run out.
bool SequenceGameTweenOver(const Engine::CTweenFloatBase& tween);
