#pragma once
// What the grid sliding games (fifteen, maze) share: a tile standing on one place of a grid laid over the "field"
// object, the pointer in game coordinates, and the hold that keeps input back for the first second of play.

#include "engine/core/Rect.h"
#include "engine/core/Referenced.h"
#include "engine/core/Vector.h"
#include "engine/reflection/TypeNode.h"

#include <cstdint>

namespace Engine {
class CTweenFloatAccelDecel;
}
namespace PlaceSDK {
class CPlaceFile;
class CPlaceLayer;
class CPlaceObjectInstance;
}  // namespace PlaceSDK

class CMiniGame;

// One tile of a sliding grid: the place object it draws (none for a cell without one), its grid place, its centre
// and its rectangle, which stays centred on the centre.
class CMiniGameGridTile : public Engine::CReferenced {
    QV_CLASS_TYPE_NODE(CMiniGameGridTile, Engine::CReferenced)

public:
    // The centre and the rectangle are the object's at load.
    CMiniGameGridTile(CMiniGame* pGame, PlaceSDK::CPlaceObjectInstance* pObject);

    // The centre moves to (x, y) and the rectangle keeps its size centred on it.
    void SetCentre(float x, float y);
    // Centre of grid place (column, row) of a grid at (fLeft, fTop) with cells of that size; column and row stored.
    void SetGridPlace(int32_t nColumn, int32_t nRow, float fLeft, float fTop, float fCellWidth, float fCellHeight);
    // The object's current frame centred on the centre, white at that alpha, flags 4, through a context of its own
    // flushed at once; nothing when the object is no sprite.
    void DrawSprite(float fAlpha) const;

    CMiniGame* m_pGame;
    // Not counted: the game's place owns it.
    PlaceSDK::CPlaceObjectInstance* m_pObject;
    int32_t m_nColumn = -1;
    int32_t m_nRow = -1;
    Engine::Geometry::CVector2 m_centre;
    Engine::Geometry::CRect m_rect;
};

// The rectangle of the first object of the place's layer "field"; throws "<pCaller> : FAILED : Invalid layer 'field'"
// when the layer is missing, empty or of no size, since the grid is cut from it.
Engine::Geometry::CRect ReadGridField(const PlaceSDK::CPlaceFile& place, const char* pCaller);
// The place's layer "cells" (the place's exception when it is missing), which must hold one object a grid place;
// throws "<pCaller> : FAILED : Layer 'cells' must hold <nCount> objects (found <n>)" otherwise.
const PlaceSDK::CPlaceLayer& ReadGridCells(const PlaceSDK::CPlaceFile& place, const char* pCaller, int32_t nCount);
// v kept within [fLow, fHigh].
float LimitToRange(float v, float fLow, float fHigh);

// The left button is down now.
bool IsLeftButtonDown(const CMiniGame& game);
// The graphics device's cursor becomes the controls desktop's cursor kind.
void UseDesktopCursor(const CMiniGame& game);
// A step of a grid game after the base's: nothing while the game is busy; otherwise the desktop's cursor, and true
// once the start hold is over.
bool IsGridInputOpen(CMiniGame& game, Engine::CRefPtr<Engine::CTweenFloatAccelDecel>& pHold);
// The first call makes the hold (0 to 1 over one second on the game's tween group) and keeps it; true once its
// interval has ended.
bool IsStartHoldOver(CMiniGame& game, Engine::CRefPtr<Engine::CTweenFloatAccelDecel>& pHold);
