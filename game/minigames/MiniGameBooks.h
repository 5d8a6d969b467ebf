#pragma once
// The library shelves: books of different sizes stand on two shelves drawn as grids of cells, and the player moves
// them one at a time. A left click picks a book up, a right or middle click turns the held book by a quarter turn,
// and a left click drops it on a free area of either shelf, where it falls as far as the other books allow. The game
// is won when every book stands on the target shelf (the right one unless "use_left_shelf_to_complete" is set).

#include "game/minigames/MiniGame.h"

#include <vector>

namespace PlaceSDK {
class CPlaceLayer;
}

class CMiniGameBooks : public CMiniGame {
    QV_CLASS_TYPE_NODE(CMiniGameBooks, CMiniGame)

public:
    // One book of the layer "right".
    struct SBook {
        // Owned by the game's place.
        PlaceSDK::CPlaceObjectInstance* pObject = nullptr;
        // Lies turned by a quarter turn: its width and height in cells are exchanged.
        bool bTurned = false;
        bool bOnRight = false;
        // The drawing angle, radians.
        float fAngle = 0.0f;
        // Its top-left cell in the grid of its shelf; rows count downwards.
        int32_t nColumn = 0;
        int32_t nRow = 0;
        // Its size in cells when not turned.
        int32_t nWidth = 0;
        int32_t nHeight = 0;

        int32_t CurrentWidth() const { return bTurned ? nHeight : nWidth; }
        int32_t CurrentHeight() const { return bTurned ? nWidth : nHeight; }
    };

    static constexpr float kQuarterTurn = 1.5707964f;

    explicit CMiniGameBooks(Engine::CGameApplication* pApp);
    ~CMiniGameBooks() override;

    // The shelves' origins and grids, the cell size, the books on their cells, the clip and the target shelf.
    void Load() override;
    void StepUpdate(double fTime, double fStep) override;
    void Render() override;
    void CloseDialogs() override;

    // The book's size, angle and cell from its object.
    SBook ReadBook(PlaceSDK::CPlaceObjectInstance& object) const;
    bool HitTest(int32_t nBook, int32_t x, int32_t y) const;
    // Drops the held book with its centre at the pointer plus the grab offset; a book that does not fit turns and
    // stays held.
    bool TryDrop(int32_t x, int32_t y, int32_t w, int32_t h);
    void TurnHeld();
    // Every book sinks as far as the bottom and the books below allow.
    void SettleBooks();
    bool AllOnTarget(bool bTargetIsLeft) const;

    // The books in the order of the layer "right".
    const std::vector<SBook>& GetBooks() const { return m_books; }
    // The index of the held book; -1 with none held.
    int32_t GetHeldBook() const { return m_nHeld; }
    // The shelves' top-left pixels (x, y).
    const int32_t* GetLeftOrigin() const { return m_anLeftOrigin; }
    const int32_t* GetRightOrigin() const { return m_anRightOrigin; }
    int32_t GetCellWidth() const { return m_nCellWidth; }
    int32_t GetCellHeight() const { return m_nCellHeight; }
    // The held book's centre less the pointer (x, y), and the centre it is drawn at.
    const int32_t* GetGrabOffset() const { return m_anGrabOffset; }
    const float* GetHeldPosition() const { return m_afHeldPosition; }
    // Left, top, right, bottom.
    const int32_t* GetClip() const { return m_anClip; }
    // The left shelf is the one to fill.
    bool IsTargetLeft() const { return m_bTargetIsLeft; }

private:
    // The shelf and cell of a book whose top-left pixel is (L, T): the right shelf from half a cell before its
    // origin, the cell the nearest one.
    void SnapToCell(int32_t L, int32_t T, bool& bOnRight, int32_t& nColumn, int32_t& nRow) const;
    // The held book's centre for the pointer, kept inside the clip rectangle.
    void HeldCentre(int32_t px, int32_t py, int32_t w, int32_t h, int32_t& x, int32_t& y) const;
    const int32_t* OriginOf(bool bRight) const { return bRight ? m_anRightOrigin : m_anLeftOrigin; }
    // Another book than nBook (and than the held one) on the shelf overlaps the cells.
    bool Overlaps(int32_t nBook, bool bRight, int32_t nColumn, int32_t nRow, int32_t w, int32_t h) const;

    int32_t m_anLeftOrigin[2] = {};
    int32_t m_anRightOrigin[2] = {};
    int32_t m_anGrabOffset[2] = {};
    int32_t m_nCellWidth = 0;
    int32_t m_nCellHeight = 0;
    int32_t m_nHeld = -1;
    // Columns and rows.
    int32_t m_anLeftGrid[2] = {};
    int32_t m_anRightGrid[2] = {};
    float m_afHeldPosition[2] = {};
    // Left, top, right, bottom.
    int32_t m_anClip[4] = {};
    std::vector<SBook> m_books;
    bool m_bTargetIsLeft = true;
};
