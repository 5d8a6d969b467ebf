#pragma once
// What the sequence mini-games (box shelf, spirit board, piano, lamp memory) share: the rectangle of a layer's
// "clip" object and the run-out test of the timed tweens they hang on the game's tween group.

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

// The rectangle of the object "clip" of the place's layer: left/top = position - pivot x size x scale, right/bottom =
// left/top + size x scale. Throws "Can't find layer '%s' in place file '%s'" or "Can't find object '%s' in place
// layer '%s' in place file '%s'".
Engine::Geometry::CRect SequenceGameClipRect(PlaceSDK::CPlaceFile& place, const char* pLayer);

// The tween's start plus its duration lies before its clock: it has run out.
bool SequenceGameTweenOver(const Engine::CTweenFloatBase& tween);
