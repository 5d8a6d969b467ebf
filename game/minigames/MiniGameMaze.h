#pragma once
// The sliding-block maze: a grid of five columns and four rows laid over the scene's "field" object whose places
// hold pieces, empty places and walls, in the order of the objects of the layer "cells" (object i at column i mod 5,
// row i div 5). The player drags a piece along the centre lines of the grid through connected empty places and drops
// it on the place under its centre. Pieces with "find" have a target place (their index in the layer, or "findpos");
// the game is won when, after a drop, each of them stands on it.

#include "game/minigames/MiniGame.h"
#include "game/minigames/MiniGameGridTile.h"

#include <utility>
#include <vector>

class CMiniGameMaze : public CMiniGame {
    QV_CLASS_TYPE_NODE(CMiniGameMaze, CMiniGame)

public:
    // A piece, an empty place or a wall.
    class CCell : public CMiniGameGridTile {
        QV_CLASS_TYPE_NODE(CCell, CMiniGameGridTile)

    public:
        // A cell without an object is empty.
        CCell(CMiniGameMaze* pGame, PlaceSDK::CPlaceObjectInstance* pObject)
            : CMiniGameGridTile(pGame, pObject), m_bEmpty(pObject == nullptr) {}
        // Only pieces are drawn.
        void Draw(float fAlpha) const;
        bool IsPiece() const { return !m_bEmpty && !m_bWall; }

        bool m_bEmpty;
        // The position on which the piece completes the picture; -1 without "find".
        int32_t m_nTarget = -1;
        bool m_bWall = false;
        bool m_bDragged = false;
    };

    enum EGameState : int32_t { GAME_PLAYING = 0, GAME_SOLVED = 1 };
    static constexpr int32_t kCellCount = 20;
    // How near to a crossing line a piece must be to turn onto it.
    static constexpr float kTurnDistance = 5.0f;

    explicit CMiniGameMaze(Engine::CGameApplication* pApp);
    ~CMiniGameMaze() override;

    // The field and the cells; throws for a "field" layer that gives no grid and for a "cells" layer without exactly
    // 20 objects. Then the grid.
    void Load() override;
    void StepUpdate(double fTime, double fStep) override;
    // "bg", the pieces in layer order, then "cover" over them.
    void Render() override;
    void CloseDialogs() override;

    // The board in layer order and every cell on its place.
    void BuildGrid();
    // Open places: empty cells that are no wall, and the place the dragged piece came from.
    void UpdateFreePlaces();
    // Per side (left, right, up, down): -1 or +1 toward an open neighbour place, 0 toward a closed one or the edge.
    void GetFreeDirections(const CCell& cell, int32_t anDirections[4]) const;
    // Pick-up, drag along the lines, drop.
    void HandleInput();
    // Every "find" piece on its target: won.
    void CheckSolved();

    float CellWidth() const { return (m_field.right - m_field.left) / static_cast<float>(m_nColumns); }
    float CellHeight() const { return (m_field.bottom - m_field.top) / static_cast<float>(m_nRows); }

    // The cells in layer order (pieces, empty places and walls).
    const std::vector<Engine::CRefPtr<CCell>>& GetCells() const { return m_cells; }
    // board[column + columns * row]: the index of the cell at that place.
    const std::vector<int32_t>& GetBoard() const { return m_board; }
    // The pieces with "find".
    int32_t GetPictureCount() const { return m_nPictureCount; }
    // A piece is taken up and follows the pointer along the lines; empty when none.
    bool IsDragging() const { return m_bDragging; }
    const Engine::CRefPtr<CCell>& GetDragged() const { return m_pDragged; }
    int32_t GetGameState() const { return m_nGameState; }

private:
    void DragPiece(const Engine::Geometry::CVector2& pointer);
    void DropPiece();

    int32_t m_nColumns = 5;
    int32_t m_nRows = 4;
    Engine::Geometry::CRect m_field;
    std::vector<Engine::CRefPtr<CCell>> m_cells;
    // board[column + columns * row]: the index of the cell at that place.
    std::vector<int32_t> m_board;
    bool m_bDragging = false;
    Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pStartTween;
    Engine::CRefPtr<CCell> m_pDragged;
    int32_t m_nFromColumn = 0;
    int32_t m_nFromRow = 0;
    int32_t m_nPictureCount = 0;
    Engine::Geometry::CVector2 m_grabOffset;
    // Per position: (column, row) of an open place, (-1, -1) of a closed one.
    std::vector<std::pair<int32_t, int32_t>> m_freePlaces;
    int32_t m_nGameState = GAME_PLAYING;
};
