/*
 * Runs a sliding puzzle in which m_board gives, for each place of the grid, an index into m_cells.
 * Load builds the cells and Shuffle lays them out in a random order. While the game is being
 * played, StepUpdate lets UpdateTiles take up a tile beside the gap, slide it along one axis and
 * drop it, after which CheckSolved looks for the win. Each cell also knows its own column and row,
 * so a move must change the cells and m_board together.
 */
#include "game/minigames/MiniGameFifteen.h"

#include "engine/core/ValueHelpers.h"
#include "engine/scene/Tween.h"
#include "game/dialogs/screens/ScreenDialogs.h"
#include "game/minigames/MiniGameInput.h"
#include "game/minigames/MiniGamePlaceLookup.h"
#include "game/minigames/MiniGameRandom.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceQueries.h"

#include <cstdlib>
#include <utility>

using Engine::CRefPtr;
using Engine::Geometry::CVector2;

namespace {

constexpr const char* kFifteenLoad = "CMiniGameFifteen::Load(...)";
constexpr const char* kFifteenMoveSound = "chapter6/location_hall_of_the_castle/minigame_fifteens_part_move";
constexpr float kFifteenPhoneZoom = 1.3f;

}  // namespace

void CMiniGameFifteen::CCell::Draw(float fAlpha) const
{
    if (!m_bGap)
        DrawSprite(fAlpha);
}

CMiniGameFifteen::CMiniGameFifteen(Engine::CGameApplication* pApp) : CMiniGame(pApp) {}

CMiniGameFifteen::~CMiniGameFifteen() = default;

void CMiniGameFifteen::Load()
{
    CMiniGame::Load();
    m_field = ReadGridField(*ScenePlace(), kFifteenLoad);
    const PlaceSDK::CPlaceLayer& cells = ReadGridCells(*ScenePlace(), kFifteenLoad, kTileCount);
    m_cells.clear();
    m_nPictureCount = 0;
    for (int32_t i = 0; i < kTileCount; ++i) {
        PlaceSDK::CPlaceObject* pObject = cells.GetObject(i);
        CRefPtr<CCell> pCell(new CCell(this, pObject->GetInstance(), false));
        if (pObject->HasProperty("find")) {
            ++m_nPictureCount;
            pCell->m_nOwnPosition = i;
        }
        m_cells.push_back(pCell);
    }
    // The gap goes in last and so has index 15. IsSolvable relies on this, because the home order
    // then reads 0 to 15 without an inversion.
    m_cells.push_back(CRefPtr<CCell>(new CCell(this, nullptr, true)));
    Shuffle();
    GameApp()->RunLoadingJob(false, false, -1, 0.0);
}

void CMiniGameFifteen::Shuffle()
{
    const int32_t nPlaces = m_nColumns * m_nRows;
    std::vector<int32_t> order(static_cast<size_t>(nPlaces));
    Engine::CRandom& random = MiniGameRandom();
    // Draws a value from 0 to 15 for each place; one that is already taken is drawn again and
    // compared from the start. After 7 and 3, another 3 is refused at j = 1 and its replacement is
    // checked against 7 first. The mask suits 16 places: with more, no unused value would be left
    // and the loop would not end.
    for (int32_t k = 0; k < nPlaces; ++k) {
        int32_t nValue = static_cast<int32_t>(random.Next() & 15u);
        for (int32_t j = 0; j < k;) {
            if (order[static_cast<size_t>(j)] == nValue) {
                nValue = static_cast<int32_t>(random.Next() & 15u);
                j = 0;
            } else {
                ++j;
            }
        }
        order[static_cast<size_t>(k)] = nValue;
    }
    for (int32_t c = 0; c < m_nColumns; ++c)
        for (int32_t r = 0; r < m_nRows; ++r)
            m_cells[static_cast<size_t>(order[static_cast<size_t>(c + m_nColumns * r)])]->SetGridPlace(
                c, r, m_field.left, m_field.top, CellWidth(), CellHeight());
    m_board = order;

    // With two tiles or more that may end anywhere every order can be won; with fewer, half of the orders cannot,
    // and exchanging two tiles brings such an order into the other half.
    if (kTileCount - m_nPictureCount > 1 || IsSolvable())
        return;
    // The first two places that hold tiles, passing over the gap: with the gap at place 0 they are
    // 1 and 2. Exchanging two tiles changes the parity of the inversions while the gap's distance
    // stays, so the result of IsSolvable flips.
    int32_t anTiles[2] = {-1, -1};
    for (int32_t p = 0, n = 0; p < nPlaces && n < 2; ++p)
        if (!m_cells[static_cast<size_t>(m_board[static_cast<size_t>(p)])]->m_bGap)
            anTiles[n++] = p;
    std::swap(m_board[static_cast<size_t>(anTiles[0])], m_board[static_cast<size_t>(anTiles[1])]);
    for (const int32_t p : anTiles)
        m_cells[static_cast<size_t>(m_board[static_cast<size_t>(p)])]->SetGridPlace(
            p % m_nColumns, p / m_nColumns, m_field.left, m_field.top, CellWidth(), CellHeight());
}

void CMiniGameFifteen::LayOutBoardForTest(const std::vector<int32_t>& board)
{
    m_board = board;
    for (size_t p = 0; p < board.size(); ++p)
        m_cells[static_cast<size_t>(board[p])]->SetGridPlace(static_cast<int32_t>(p) % m_nColumns,
                                                             static_cast<int32_t>(p) / m_nColumns, m_field.left,
                                                             m_field.top, CellWidth(), CellHeight());
}

// A slide exchanges the gap with a neighbour, which flips both parities, so whether they agree
// cannot change during play. The home order has 0 inversions and distance 0. Exchanging tile 14
// with the gap gives one inversion and distance 1, which can be solved; exchanging tiles 0 and 1
// gives one inversion and distance 0, which cannot.
bool CMiniGameFifteen::IsSolvable() const
{
    const int32_t nPlaces = static_cast<int32_t>(m_board.size());
    int32_t nInversions = 0;
    int32_t nGap = nPlaces - 1;
    for (int32_t i = 0; i < nPlaces; ++i) {
        if (m_cells[static_cast<size_t>(m_board[static_cast<size_t>(i)])]->m_bGap)
            nGap = i;
        for (int32_t j = i + 1; j < nPlaces; ++j)
            if (m_board[static_cast<size_t>(i)] > m_board[static_cast<size_t>(j)])
                ++nInversions;
    }
    const int32_t nLast = nPlaces - 1;
    const int32_t nDistance = std::abs(nGap % m_nColumns - nLast % m_nColumns) +
                              std::abs(nGap / m_nColumns - nLast / m_nColumns);
    return nInversions % 2 == nDistance % 2;
}

void CMiniGameFifteen::StepUpdate(double fTime, double fStep)
{
    CMiniGame::StepUpdate(fTime, fStep);
    if (IsGridInputOpen(*this, m_pStartTween) && m_nGameState == GAME_PLAYING)
        UpdateTiles();
}

CVector2 CMiniGameFifteen::PlaceCentre(int32_t nColumn, int32_t nRow) const
{
    return {m_field.left + static_cast<float>(nColumn) * CellWidth() + CellWidth() / 2.0f,
            m_field.top + static_cast<float>(nRow) * CellHeight() + CellHeight() / 2.0f};
}

// Handles three stages in turn: a press takes up a tile, a held button moves it, and a button no
// longer down drops it. When the button is already up in the step of the press, the drop follows
// at once and the tile goes back to its start.
void CMiniGameFifteen::UpdateTiles()
{
    if (m_board.size() != m_cells.size())
        return;
    const CVector2 pointer = GetPointerInGame();
    const bool bClick = IsButtonPressedInFrame(0);
    for (size_t p = 0; p < m_board.size(); ++p) {
        const int32_t nCell = m_board[p];
        const CRefPtr<CCell>& pCell = m_cells[static_cast<size_t>(nCell)];
        // The gap has a grid place like the tiles, so its flag must rule it out; m_bDragging keeps
        // a second tile from being taken up.
        if (!bClick || !Engine::RectContainsPointF(pointer, pCell->GetRect()) || pCell->m_bGap || m_bDragging)
            continue;
        PlaySoundFX(kFifteenMoveSound);
        m_nDirection = GetMoveDirection(nCell);
        if (m_nDirection == DIR_NONE)
            continue;
        m_bDragging = true;
        m_nFromColumn = pCell->GetColumn();
        m_nFromRow = pCell->GetRow();
        GetGapPlace(nCell, m_nToColumn, m_nToRow);
        m_pDragged = pCell;
        // Keeps the tile from jumping so that its centre lies under the pointer.
        m_grabOffset = {pointer.x - pCell->GetCentre().x, pointer.y - pCell->GetCentre().y};
    }

    if (IsLeftButtonDown(*this) && m_bDragging) {
        const CVector2 from = PlaceCentre(m_nFromColumn, m_nFromRow);
        const CVector2 to = PlaceCentre(m_nToColumn, m_nToRow);
        const CVector2 wanted{pointer.x - m_grabOffset.x, pointer.y - m_grabOffset.y};
        // Only the coordinate along the move is replaced, so the tile stays in line with its row
        // or column.
        CVector2 centre = m_pDragged->GetCentre();
        switch (m_nDirection) {
        case DIR_LEFT:
            // To the left and upwards the target has the smaller coordinate, so the two bounds
            // change places against right and down.
            centre.x = LimitToRange(wanted.x, to.x, from.x);
            break;
        case DIR_RIGHT:
            centre.x = LimitToRange(wanted.x, from.x, to.x);
            break;
        case DIR_UP:
            centre.y = LimitToRange(wanted.y, to.y, from.y);
            break;
        case DIR_DOWN:
            centre.y = LimitToRange(wanted.y, from.y, to.y);
            break;
        default:
            break;
        }
        m_pDragged->SetCentre(centre.x, centre.y);
        return;
    }
    if (!m_pDragged)
        return;

    // Cutting off the fraction gives the cell under the tile's centre, so a move counts from
    // halfway. With the field at 0 and cells 100 wide, a tile dragged from column 1 to column 2
    // returns at a centre of 199 and moves at 200.
    const auto c = static_cast<int32_t>((m_pDragged->GetCentre().x - m_field.left) / CellWidth());
    const auto r = static_cast<int32_t>((m_pDragged->GetCentre().y - m_field.top) / CellHeight());
    const int32_t nTo = m_nToColumn + m_nColumns * m_nToRow;
    if (c + m_nColumns * r == nTo) {
        const int32_t nFrom = m_nFromColumn + m_nColumns * m_nFromRow;
        m_pDragged->SetGridPlace(c, r, m_field.left, m_field.top, CellWidth(), CellHeight());
        // The board is swapped only after this, so its entry at nTo is still the gap, which takes
        // the tile's old place.
        m_cells[static_cast<size_t>(m_board[static_cast<size_t>(nTo)])]->SetGridPlace(
            m_nFromColumn, m_nFromRow, m_field.left, m_field.top, CellWidth(), CellHeight());
        std::swap(m_board[static_cast<size_t>(nFrom)], m_board[static_cast<size_t>(nTo)]);
    } else {
        m_pDragged->SetGridPlace(m_nFromColumn, m_nFromRow, m_field.left, m_field.top, CellWidth(), CellHeight());
    }
    m_bDragging = false;
    m_pDragged = nullptr;
    CheckSolved();
}

bool CMiniGameFifteen::IsGapAt(int32_t nPosition) const
{
    return nPosition >= 0 && nPosition < m_nColumns * m_nRows &&
           static_cast<size_t>(nPosition) < m_board.size() &&
           m_cells[static_cast<size_t>(m_board[static_cast<size_t>(nPosition)])]->m_bGap;
}

// The column tests are needed because indices run on from row to row: place 4 starts row 1, and
// place 3 before it ends row 0. Up and down can pass an index off the board, since IsGapAt refuses
// it.
int32_t CMiniGameFifteen::GetMoveDirection(int32_t nCell) const
{
    const CCell& cell = *m_cells[static_cast<size_t>(nCell)];
    const int32_t c = cell.GetColumn();
    const int32_t i = c + m_nColumns * cell.GetRow();
    if (c > 0 && IsGapAt(i - 1))
        return DIR_LEFT;
    if (c + 1 < m_nColumns && IsGapAt(i + 1))
        return DIR_RIGHT;
    if (IsGapAt(i - m_nColumns))
        return DIR_UP;
    if (IsGapAt(i + m_nColumns))
        return DIR_DOWN;
    return DIR_NONE;
}

void CMiniGameFifteen::GetGapPlace(int32_t nCell, int32_t& nColumn, int32_t& nRow) const
{
    const CCell& cell = *m_cells[static_cast<size_t>(nCell)];
    nColumn = cell.GetColumn();
    nRow = cell.GetRow();
    switch (GetMoveDirection(nCell)) {
    case DIR_LEFT:
        --nColumn;
        break;
    case DIR_RIGHT:
        ++nColumn;
        break;
    case DIR_UP:
        --nRow;
        break;
    case DIR_DOWN:
        ++nRow;
        break;
    default:
        break;
    }
}

// Tiles without "find" and the gap keep the own position -1, which matches no place, so it does
// not matter where they lie. The new state stops StepUpdate from calling UpdateTiles again.
void CMiniGameFifteen::CheckSolved()
{
    int32_t nHome = 0;
    for (size_t p = 0; p < m_board.size(); ++p)
        if (m_cells[static_cast<size_t>(m_board[p])]->m_nOwnPosition == static_cast<int32_t>(p))
            ++nHome;
    if (nHome < m_nPictureCount)
        return;
    OnComplete();
    m_nGameState = GAME_SOLVED;
}

bool CMiniGameFifteen::IsPhoneLayout() const
{
    return GameApp()->IsTouchInputEnabled() && GameApp()->IsDeviceSmall();
}

// The shift makes the centre map onto itself. For a place 1024 wide, cx is 512 and tx is 512 -
// 665.6 = -153.6, so x = 512 gives 665.6 - 153.6 = 512. Without a place the centre is 0 and the
// matrix only scales.
Engine::Geometry::CMatrix23 CMiniGameFifteen::GetZoomMatrix() const
{
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    if (ScenePlace())
        PlaceExtent(*ScenePlace(), nWidth, nHeight);
    const auto cx = static_cast<float>(nWidth / 2);
    const auto cy = static_cast<float>(nHeight / 2);
    Engine::Geometry::CMatrix23 zoom;
    zoom.a = kFifteenPhoneZoom;
    zoom.d = kFifteenPhoneZoom;
    zoom.tx = cx - kFifteenPhoneZoom * cx;
    zoom.ty = cy - kFifteenPhoneZoom * cy;
    return zoom;
}

void CMiniGameFifteen::ResetView()
{
    CMiniGame::ResetView();
    if (!IsPhoneLayout())
        return;
    MultiplyWindowTransform(GetZoomMatrix());
}

void CMiniGameFifteen::Render()
{
    PlaceSDK::CPlaceLayerInstance* pBg = ScenePlace() && IsPhoneLayout() ? ScenePlace()->FindLayer("bg") : nullptr;
    PlaceSDK::CPlaceObjectInstance* pClip =
        pBg != nullptr && pBg->GetLayer() != nullptr ? PlaceSDK::CPlaceFile::FindObject(*pBg->GetLayer(), "clip")
                                                     : nullptr;
    if (pClip != nullptr) {
        const Engine::Geometry::CIntRect rc = PlaceSDK::PlaceObjectScreenRect(pClip->GetObject());
        // The clip is taken back through the zoom, so that zooming the result gives the clip's own
        // rectangle again, apart from the fractions cut off below.
        const Engine::Geometry::CMatrix23 unzoom = Engine::Geometry::CMatrix23::Invert(GetZoomMatrix());
        const CVector2 topLeft = unzoom.TransformPoint(CVector2{static_cast<float>(rc.left), static_cast<float>(rc.top)});
        const CVector2 bottomRight =
            unzoom.TransformPoint(CVector2{static_cast<float>(rc.right), static_cast<float>(rc.bottom)});
        RenderLayerClipped(*pBg->GetLayer(), static_cast<int32_t>(topLeft.x), static_cast<int32_t>(topLeft.y),
                           static_cast<int32_t>(bottomRight.x), static_cast<int32_t>(bottomRight.y));
    } else {
        RenderLayerByName("bg");
    }
    for (const CRefPtr<CCell>& pCell : m_cells)
        pCell->Draw(1.0f);
}

void CMiniGameFifteen::CloseDialogs()
{
    m_pDragged = nullptr;
    // Board entries are indices into m_cells, so the two are emptied together.
    m_cells.clear();
    m_board.clear();
    CMiniGame::CloseDialogs();
}
