#pragma once
// The taverna's bump game: square pieces lie in piles beside a board and go onto the board's grid, each into its own
// cell and turned the right way. The player takes the top piece of a pile (or a piece already on the board), drags
// it, turns it by quarter turns and drops it onto a free cell, where it snaps in. A piece in its own cell at its own
// angle locks with a short glow; the game is won when every piece is on the board and locked.
//
// Its scene place gives the layers "bg" (the board "map", the drop area "map2" and the drawing clip "clip"),
// "objects" (the pieces, in cell order, at their right angles), "button" (the turn marker "rotate" and the
// "shadow") and "place" (one group a pile, its children naming pieces, bottom first).

#include "engine/core/Rect.h"
#include "engine/core/Vector.h"
#include "engine/scene/Tween.h"
#include "game/minigames/MiniGame.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine::Graphics {
class CDrawContext;
}

namespace PlaceSDK {
class CPlaceObject;
class CPlaceSpriteObject;
}  // namespace PlaceSDK

class CMiniGameBump : public CMiniGame {
    QV_CLASS_TYPE_NODE(CMiniGameBump, CMiniGame)

public:
    // A quarter turn, and the full turn at which an angle wraps to 0.
    static constexpr double kQuarterTurn = 1.5707963267948966;
    static constexpr double kFullTurn = 6.283185307179586;

    // The turn button shown at a board piece's right edge.
    class CRotateMarker : public Engine::CReferenced {
        QV_CLASS_TYPE_NODE(CRotateMarker, Engine::CReferenced)

    public:
        // The marker of the object "rotate", half a piece's width right of the piece's centre.
        CRotateMarker(CMiniGameBump& game, PlaceSDK::CPlaceObject& rotateObject, float fOffsetX);

        // Inside the circle of the rectangle's half height less 8 about the centre; sets the hover.
        bool HitTest(const Engine::Geometry::CVector2& point);
        // Fades in or out over 0.1 s, unless a fade runs.
        void Fade(bool bOn);
        void Step();
        void Draw(Engine::Graphics::CDrawContext& context) const;
        // The centre moves, the rectangle stays centred on it.
        void MoveTo(const Engine::Geometry::CVector2& centre);

        Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pFadeTween;
        CMiniGameBump* m_pGame;
        // Null when "rotate" is no sprite object.
        PlaceSDK::CPlaceSpriteObject* m_pSprite;
        Engine::Geometry::CRect m_rect;
        Engine::Geometry::CVector2 m_centre;
        float m_fAlpha = 0.0f;
        Engine::Geometry::CVector2 m_offset;
        float m_fHover = 0.0f;
    };

    struct CPile;

    class CPiece : public Engine::CReferenced {
        QV_CLASS_TYPE_NODE(CPiece, Engine::CReferenced)

    public:
        // A piece of the object, at its place and angle, that belongs in the cell of that index.
        CPiece(CMiniGameBump& game, PlaceSDK::CPlaceObject& pieceObject, PlaceSDK::CPlaceObject& rotateObject,
               PlaceSDK::CPlaceObject& shadowObject, int32_t nOwnCell);

        // The centre; the rectangle and the marker follow it.
        void SetPosition(float x, float y);
        // Keeps the angle in [0, 2π) and follows the turn, highlight, glow and marker tweens.
        void Step();
        void Draw(Engine::Graphics::CDrawContext& context) const;
        // A quarter turn over 0.5 s, unless locked or turning.
        void Rotate();
        void SetHighlight(bool bOn);
        // Up over 0.25 s, then down over 0.25 s.
        void StartGlow();
        bool IsTurning() const { return static_cast<bool>(m_pRotationTween); }
        // Active, and the point lies in the rectangle (edges included) or on the marker.
        bool IsUnder(const Engine::Geometry::CVector2& point);

        Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pHighlightTween;
        Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pRotationTween;
        Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pGlowTween;
        Engine::Geometry::CVector2 m_position;
        Engine::Geometry::CVector2 m_home;
        CMiniGameBump* m_pGame;
        Engine::CRefPtr<CRotateMarker> m_pMarker;
        // Null when the piece object is no sprite object.
        PlaceSDK::CPlaceSpriteObject* m_pSprite;
        PlaceSDK::CPlaceObject* m_pShadow;
        Engine::Geometry::CRect m_rect;
        float m_fAngle = 0.0f;
        float m_fHighlight = 0.0f;
        float m_fRightAngle = 0.0f;
        int32_t m_nCell = -1;
        int32_t m_nOwnCell = 0;
        bool m_bHeld = false;
        bool m_bActive = true;
        CPile* m_pPile = nullptr;
        bool m_bGlowing = false;
        float m_fGlow = 0.0f;
        float m_fGlowDuration = 0.0f;
    };

    // One pile: its pieces and the places of its slots, bottom first.
    struct CPile {
        // On top again: the piece takes the place of the new top slot.
        void Push(const Engine::CRefPtr<CPiece>& pPiece);
        void Remove(const CPiece* pPiece);
        bool IsTop(const CPiece* pPiece) const { return !m_pieces.empty() && m_pieces.back().Get() == pPiece; }

        std::vector<Engine::CRefPtr<CPiece>> m_pieces;
        std::vector<Engine::Geometry::CVector2> m_places;
    };

    explicit CMiniGameBump(Engine::CGameApplication* pApp);
    ~CMiniGameBump() override;

    // The board, the piles and their pieces, with random starting angles from the mini-games' generator.
    void Load() override;
    // Highlights, turns, picking, dragging and dropping, locking, and the win.
    void StepUpdate(double fTime, double fStep) override;
    void Render() override;
    void CloseDialogs() override;

    // Moves the held piece with the pointer and drops it onto the board or back onto its pile.
    void DragHeldPiece();
    // Locks the pieces that lie right; true when every piece does.
    bool CheckPlacement();
    void GetCellSize(float& fWidth, float& fHeight) const;
    // The cell index of a point of the board (columns × row + column); may lie outside the cells.
    int32_t CellIndexAt(const Engine::Geometry::CVector2& point) const;

    // The pieces laid on the board, in the order they were laid.
    const std::vector<Engine::CRefPtr<CPiece>>& GetBoardPieces() const { return m_boardPieces; }
    const std::vector<std::unique_ptr<CPile>>& GetPiles() const { return m_piles; }
    // Per cell, the pieces lying in it.
    const std::vector<int32_t>& GetCells() const { return m_cells; }
    float GetColumns() const { return m_fColumns; }
    float GetRows() const { return m_fRows; }
    int32_t GetPieceCount() const { return m_nPieceCount; }
    // The piece taken up, and the piece under the pointer; empty when none.
    const Engine::CRefPtr<CPiece>& GetHeld() const { return m_pHeld; }
    const Engine::CRefPtr<CPiece>& GetHovered() const { return m_pHovered; }
    // A piece was taken up with the left button; cleared in the step no drag runs.
    bool IsHolding() const { return m_bHolding; }

private:
    // The pointer in game coordinates.
    Engine::Geometry::CVector2 Pointer() const;
    bool IsLeftDown() const;
    // Plays the turn sound unless the piece turns already, then turns it.
    void TurnWithSound(CPiece& piece);
    void PickFromBoard(size_t nIndex);
    void DropHeldPiece();

    std::vector<Engine::CRefPtr<CPiece>> m_boardPieces;
    std::vector<std::unique_ptr<CPile>> m_piles;
    std::vector<int32_t> m_cells;
    Engine::Geometry::CRect m_board;
    Engine::Geometry::CRect m_dropArea;
    Engine::Geometry::CRect m_clip;
    float m_fColumns = 0.0f;
    float m_fRows = 0.0f;
    Engine::Geometry::CVector2 m_grabOffset;
    Engine::CRefPtr<CPiece> m_pHeld;
    Engine::CRefPtr<CPiece> m_pHovered;
    bool m_bDragging = false;
    bool m_bHolding = false;
    int32_t m_nPieceCount = 0;
    bool m_bLeftHeld = false;
    bool m_bMoved = false;
    Engine::Geometry::CVector2 m_dragStart;
    // The pointer of this step.
    Engine::Geometry::CVector2 m_pointer;
};
