/*
 * Keeps a grid of cells in three linked tables and lets the player slide one piece at a time
 * through it. m_cells stays in layer order, m_board says which cell stands on which place, and
 * m_freePlaces is derived from both. While a piece is dragged only the piece itself moves; the
 * board changes once, when the piece is dropped, and the win is tested right after that. Whoever
 * changes the board or a drag flag has to call UpdateFreePlaces next, because the movement limits
 * are read from that table alone.
 */
#include "game/minigames/MiniGameMaze.h"

#include "engine/core/ValueHelpers.h"
#include "engine/scene/Tween.h"
#include "game/minigames/MiniGameInput.h"
#include "game/minigames/MiniGamePlaceLookup.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObject.h"

#include <algorithm>
#include <cmath>

using Engine::CRefPtr;
using Engine::Geometry::CVector2;

namespace {

constexpr const char* kMazeLoad = "CMiniGameMaze::Load(...)";
constexpr const char* kMazeMoveSound = "chapter1/location_dam/minigame_maze_piece_move";

}  // namespace

void CMiniGameMaze::CCell::Draw(float fAlpha) const
{
    if (IsPiece())
        DrawSprite(fAlpha);
}

CMiniGameMaze::CMiniGameMaze(Engine::CGameApplication* pApp) : CMiniGame(pApp) {}

CMiniGameMaze::~CMiniGameMaze() = default;

void CMiniGameMaze::Load()
{
    CMiniGame::Load();
    // BuildGrid takes the cell sizes from this rectangle, so it has to be set before the grid is
    // built.
    m_field = ReadGridField(*ScenePlace(), kMazeLoad);
    const PlaceSDK::CPlaceLayer& cells = ReadGridCells(*ScenePlace(), kMazeLoad, m_nColumns * m_nRows);
    m_cells.clear();
    m_nPictureCount = 0;
    for (int32_t i = 0; i < m_nColumns * m_nRows; ++i) {
        const PlaceSDK::CPlaceObject* pObject = cells.GetObject(i);
        CRefPtr<CCell> pCell(new CCell(this, pObject->GetInstance()));
        pCell->m_bEmpty = pObject->HasProperty("empty") && pObject->GetBoolProperty("empty");
        pCell->m_bWall = pObject->HasProperty("wall") && pObject->GetBoolProperty("wall");
        if (pObject->HasProperty("find")) {
            ++m_nPictureCount;
            // Without "findpos" a piece starts on its own target, since BuildGrid puts cell i on
            // place i. A "findpos" of 7 means column 2, row 1, because 2 + 5 * 1 = 7.
            pCell->m_nTarget = pObject->HasProperty("findpos") ? pObject->GetIntProperty("findpos") : i;
        }
        m_cells.push_back(pCell);
    }
    BuildGrid();
    GameApp()->RunLoadingJob(false, false, -1, 0.0);
}

void CMiniGameMaze::BuildGrid()
{
    const int32_t nPlaces = m_nColumns * m_nRows;
    m_board.resize(static_cast<size_t>(nPlaces));
    for (int32_t k = 0; k < nPlaces; ++k)
        m_board[static_cast<size_t>(k)] = k;
    for (int32_t c = 0; c < m_nColumns; ++c)
        for (int32_t r = 0; r < m_nRows; ++r)
            m_cells[static_cast<size_t>(m_board[static_cast<size_t>(c + m_nColumns * r)])]->SetGridPlace(
                c, r, m_field.left, m_field.top, CellWidth(), CellHeight());
    UpdateFreePlaces();
}

void CMiniGameMaze::UpdateFreePlaces()
{
    m_freePlaces.assign(static_cast<size_t>(m_nColumns * m_nRows), {-1, -1});
    for (int32_t c = 0; c < m_nColumns; ++c)
        for (int32_t r = 0; r < m_nRows; ++r) {
            const auto p = static_cast<size_t>(c + m_nColumns * r);
            const CCell& cell = *m_cells[static_cast<size_t>(m_board[p])];
            // A dragged piece still holds its old place on the board, so the flag opens that
            // place; without it the piece could not slide back to where it came from.
            if ((cell.m_bEmpty && !cell.m_bWall) || cell.m_bDragged)
                m_freePlaces[p] = {c, r};
        }
}

void CMiniGameMaze::GetFreeDirections(const CCell& cell, int32_t anDirections[4]) const
{
    const int32_t c = cell.GetColumn();
    const int32_t r = cell.GetRow();
    const int32_t p = c + m_nColumns * r;
    const auto open = [&](int32_t nPosition, bool bColumn) {
        const std::pair<int32_t, int32_t>& entry = m_freePlaces[static_cast<size_t>(nPosition)];
        return (bColumn ? entry.first : entry.second) != -1;
    };
    // The edge test comes first, so the table is not read out of range and rows do not run into
    // each other: from place 5 (column 0, row 1), p - 1 would be place 4 at the end of row 0.
    anDirections[0] = c - 1 >= 0 && open(p - 1, true) ? -1 : 0;
    anDirections[1] = c + 1 < m_nColumns && open(p + 1, true) ? 1 : 0;
    anDirections[2] = r - 1 >= 0 && open(p - m_nColumns, false) ? -1 : 0;
    anDirections[3] = r + 1 < m_nRows && open(p + m_nColumns, false) ? 1 : 0;
}

void CMiniGameMaze::StepUpdate(double fTime, double fStep)
{
    CMiniGame::StepUpdate(fTime, fStep);
    if (IsGridInputOpen(*this, m_pStartTween) && m_nGameState == GAME_PLAYING)
        HandleInput();
}

void CMiniGameMaze::HandleInput()
{
    // CloseDialogs empties the cells and the free places but not the board, so the sizes differ
    // from then on and input stops here.
    if (m_board.size() != m_cells.size() || m_freePlaces.size() != m_board.size())
        return;
    const CVector2 pointer = GetPointerInGame();
    const bool bClick = IsButtonPressedInFrame(0);
    // Taking a piece sets m_bDragging, which ends the loop: one click takes one piece.
    for (size_t p = 0; bClick && !m_bDragging && p < m_board.size(); ++p) {
        const CRefPtr<CCell>& pCell = m_cells[static_cast<size_t>(m_board[p])];
        if (pCell->m_bWall || !Engine::RectContainsPointF(pointer, pCell->GetRect()) || pCell->m_bEmpty)
            continue;
        m_bDragging = true;
        m_nFromColumn = pCell->GetColumn();
        m_nFromRow = pCell->GetRow();
        m_pDragged = pCell;
        // The distance from the piece's centre to the pointer is kept through the drag, so the
        // piece does not jump to centre itself under the pointer.
        m_grabOffset = {pointer.x - pCell->GetCentre().x, pointer.y - pCell->GetCentre().y};
        pCell->m_bDragged = true;
        UpdateFreePlaces();
    }
    if (IsLeftButtonDown(*this) && m_bDragging)
        DragPiece(pointer);
    else if (m_pDragged)
        DropPiece();
}

void CMiniGameMaze::DragPiece(const CVector2& pointer)
{
    CCell& piece = *m_pDragged;
    const float W = CellWidth();
    const float H = CellHeight();
    const int32_t c = piece.GetColumn();
    const int32_t r = piece.GetRow();
    int32_t D[4] = {};
    GetFreeDirections(piece, D);
    // A closed side has direction 0, which makes the piece's own centre line the limit there. With
    // W = 100, the field at 0, column 2 and only the right side open, the centre may run from 250
    // to 350.
    const float fMinX = static_cast<float>(c + D[0]) * W + m_field.left + 0.5f * W;
    const float fMaxX = static_cast<float>(c + D[1]) * W + m_field.left + 0.5f * W;
    const float fMinY = static_cast<float>(r + D[2]) * H + m_field.top + 0.5f * H;
    const float fMaxY = static_cast<float>(r + D[3]) * H + m_field.top + 0.5f * H;

    const float x = piece.GetCentre().x;
    const float y = piece.GetCentre().y;
    const auto k = static_cast<int32_t>((x - m_field.left) / W);
    const auto m = static_cast<int32_t>((y - m_field.top) / H);
    // Centre of the place the piece is over now: at x = 252 with W = 100 and the field at 0, k is
    // 2 and X is 250.
    const float X = std::trunc(static_cast<float>(k) * W + m_field.left + W * 0.5f);
    const float Y = std::trunc(static_cast<float>(m) * H + m_field.top + H * 0.5f);

    CVector2 target{x, y};
    // Close to the vertical centre line the piece may follow the pointer up or down and is pulled
    // exactly onto that line.
    if (std::fabs(x - X) <= kTurnDistance)
        target = {X, LimitToRange(pointer.y - m_grabOffset.y, fMinY, fMaxY)};
    // This tests the new y, so the vertical move stands only once it leads more than kTurnDistance
    // away from the row's line. Nearer than that the piece stays on the row and follows the
    // pointer sideways.
    if (std::fabs(target.y - Y) <= kTurnDistance)
        target = {LimitToRange(pointer.x - m_grabOffset.x, fMinX, fMaxX), Y};
    piece.SetCentre(target.x, target.y);
    // The next call measures its limits from the place taken here, which lets one drag pass
    // through several open places.
    piece.TakeGridPlace(static_cast<int32_t>((target.x - m_field.left) / W),
                        static_cast<int32_t>((target.y - m_field.top) / H));
}

void CMiniGameMaze::DropPiece()
{
    CCell& piece = *m_pDragged;
    const int32_t c =
        std::clamp(static_cast<int32_t>((piece.GetCentre().x - m_field.left) / CellWidth()), 0, m_nColumns - 1);
    const int32_t r =
        std::clamp(static_cast<int32_t>((piece.GetCentre().y - m_field.top) / CellHeight()), 0, m_nRows - 1);
    const auto nTo = static_cast<size_t>(c + m_nColumns * r);
    const auto nFrom = static_cast<size_t>(m_nFromColumn + m_nColumns * m_nFromRow);
    piece.SetGridPlace(c, r, m_field.left, m_field.top, CellWidth(), CellHeight());
    // The cell that held the target place goes to where the drag began, and it has to be looked up
    // before the swap changes the board. Dropped on its starting place, the piece is that cell
    // itself and nothing moves.
    m_cells[static_cast<size_t>(m_board[nTo])]->SetGridPlace(m_nFromColumn, m_nFromRow, m_field.left, m_field.top,
                                                              CellWidth(), CellHeight());
    std::swap(m_board[nFrom], m_board[nTo]);
    m_bDragging = false;
    // Cleared before the update, or the place the piece now stands on would count as open.
    piece.m_bDragged = false;
    UpdateFreePlaces();
    m_pDragged = nullptr;
    CheckSolved();
    PlaySoundIfPresent(kMazeMoveSound, true);
}

void CMiniGameMaze::CheckSolved()
{
    int32_t nHome = 0;
    // Cells without "find" keep the target -1, which equals no place, so they are not counted.
    for (size_t p = 0; p < m_board.size(); ++p)
        if (m_cells[static_cast<size_t>(m_board[p])]->m_nTarget == static_cast<int32_t>(p))
            ++nHome;
    if (nHome < m_nPictureCount)
        return;
    OnComplete();
    m_nGameState = GAME_SOLVED;
}

void CMiniGameMaze::Render()
{
    RenderLayerByName("bg");
    for (const CRefPtr<CCell>& pCell : m_cells)
        pCell->Draw(1.0f);
    RenderLayerByName("cover");
}

void CMiniGameMaze::CloseDialogs()
{
    m_pDragged = nullptr;
    m_cells.clear();
    m_freePlaces.clear();
    CMiniGame::CloseDialogs();
}
