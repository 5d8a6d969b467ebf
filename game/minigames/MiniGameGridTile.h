#pragma once
// A tile of the grid sliding games (fifteen, maze), standing on one place of a grid laid over the "field" object.

#include "engine/core/Rect.h"
#include "engine/core/Referenced.h"
#include "engine/core/Vector.h"
#include "engine/reflection/TypeNode.h"

#include <cstdint>

namespace PlaceSDK {
class CPlaceObjectInstance;
}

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
    // The tile counts as standing on the grid place; its centre stays where it is (a tile being dragged).
    void TakeGridPlace(int32_t nColumn, int32_t nRow)
    {
        m_nColumn = nColumn;
        m_nRow = nRow;
    }

    // The place object; null for a cell without one.
    PlaceSDK::CPlaceObjectInstance* GetObject() const { return m_pObject; }
    int32_t GetColumn() const { return m_nColumn; }
    int32_t GetRow() const { return m_nRow; }
    const Engine::Geometry::CVector2& GetCentre() const { return m_centre; }
    const Engine::Geometry::CRect& GetRect() const { return m_rect; }

private:
    CMiniGame* m_pGame;
    // Not counted: the game's place owns it.
    PlaceSDK::CPlaceObjectInstance* m_pObject;
    int32_t m_nColumn = -1;
    int32_t m_nRow = -1;
    Engine::Geometry::CVector2 m_centre;
    Engine::Geometry::CRect m_rect;
};

// v kept within [fLow, fHigh].
float LimitToRange(float v, float fLow, float fHigh);
