#pragma once
// The sliding puzzle of fifteen tiles and one gap on a grid of four by four cells laid over the scene's "field"
// object. The tiles of the layer "cells" start in a random order; the player drags a tile standing next to the gap
// into it. Tiles with the property "find" carry the picture: the game is won when each of them stands on its own
// place (its index in the layer).

#include "game/minigames/MiniGame.h"
#include "game/minigames/MiniGameGridTile.h"

#include <vector>

class CMiniGameFifteen : public CMiniGame {
    QV_CLASS_TYPE_NODE(CMiniGameFifteen, CMiniGame)

public:
    // One tile, or the gap (no object).
    class CCell : public CMiniGameGridTile {
        QV_CLASS_TYPE_NODE(CCell, CMiniGameGridTile)

    public:
        CCell(CMiniGameFifteen* pGame, PlaceSDK::CPlaceObjectInstance* pObject, bool bGap)
            : CMiniGameGridTile(pGame, pObject), m_bGap(bGap) {}
        // Nothing for the gap.
        void Draw(float fAlpha) const;

        bool m_bGap;
        // The index in the layer of a tile with "find"; -1 otherwise.
        int32_t m_nOwnPosition = -1;
    };

    enum EDirection : int32_t { DIR_NONE = 0, DIR_LEFT = 1, DIR_RIGHT = 2, DIR_UP = 3, DIR_DOWN = 4 };
    enum EGameState : int32_t { GAME_PLAYING = 0, GAME_SOLVED = 3 };
    static constexpr int32_t kTileCount = 15;

    explicit CMiniGameFifteen(Engine::CGameApplication* pApp);
    ~CMiniGameFifteen() override;

    // The field, the cells and the gap; throws for a "field" layer that gives no grid and for a "cells" layer
    // without exactly 15 objects. Then the shuffle.
    void Load() override;
    void StepUpdate(double fTime, double fStep) override;
    void Render() override;
    // In the phone layout the scene is zoomed by 1.3 about its centre, and the input follows.
    void ResetView() override;
    void CloseDialogs() override;

    // A random order of the cells on the board from the mini-games' shared generator. When at most one tile lacks
    // "find", an order that cannot be solved gets its first two tiles exchanged.
    void Shuffle();
    // Picks, drags and drops a tile by the pointer.
    void UpdateTiles();
    // Every "find" tile home: won.
    void CheckSolved();
    int32_t GetMoveDirection(int32_t nCell) const;
    // The gap's place next to the cell (its own place without one).
    void GetGapPlace(int32_t nCell, int32_t& nColumn, int32_t& nRow) const;
    // Inside the board and the cell there is the gap.
    bool IsGapAt(int32_t nPosition) const;
    // Scales by 1.3 about the centre of the place.
    Engine::Geometry::CMatrix23 GetZoomMatrix() const;

    float CellWidth() const { return (m_field.right - m_field.left) / static_cast<float>(m_nColumns); }
    float CellHeight() const { return (m_field.bottom - m_field.top) / static_cast<float>(m_nRows); }
    Engine::Geometry::CVector2 PlaceCentre(int32_t nColumn, int32_t nRow) const;
    // Touch input on a phone.
    bool IsPhoneLayout() const;

    // The fifteen tiles in layer order, then the gap.
    const std::vector<Engine::CRefPtr<CCell>>& GetCells() const { return m_cells; }
    // board[column + columns * row]: the index of the cell at that place.
    const std::vector<int32_t>& GetBoard() const { return m_board; }
    // The tiles with "find".
    int32_t GetPictureCount() const { return m_nPictureCount; }
    // A tile is taken up and follows the pointer toward the gap; empty when none.
    bool IsDragging() const { return m_bDragging; }
    const Engine::CRefPtr<CCell>& GetDragged() const { return m_pDragged; }
    int32_t GetGameState() const { return m_nGameState; }
    // Tests only: the cells stand as the board says (board[place] = cell), each centred on its place. A chosen
    // layout is out of reach of play: moves keep the shuffle's parity, and any other layout of its class needs the
    // whole puzzle solved first.
    void LayOutBoardForTest(const std::vector<int32_t>& board);

private:
    // The board's order can be solved: the parity of the permutation (the gap counted as cell 15) equals the parity
    // of the gap's distance to the last place.
    bool IsSolvable() const;

    int32_t m_nColumns = 4;
    int32_t m_nRows = 4;
    Engine::Geometry::CRect m_field;
    std::vector<Engine::CRefPtr<CCell>> m_cells;
    // board[column + columns * row]: the index of the cell at that place.
    std::vector<int32_t> m_board;
    bool m_bDragging = false;
    Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pStartTween;
    Engine::CRefPtr<CCell> m_pDragged;
    int32_t m_nToColumn = 0;
    int32_t m_nToRow = 0;
    int32_t m_nFromColumn = 0;
    int32_t m_nFromRow = 0;
    int32_t m_nDirection = DIR_NONE;
    int32_t m_nPictureCount = 0;
    Engine::Geometry::CVector2 m_grabOffset;
    int32_t m_nGameState = GAME_PLAYING;
};
