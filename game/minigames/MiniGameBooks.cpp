/*
 * Runs a puzzle in which books standing on two grid shelves are picked up, turned and dropped
 * until all of them are on the target shelf. Load reads the shelves and the cell size before the
 * books, because a book's cell is worked out from both. StepUpdate turns clicks into a pick-up, a
 * turn or a drop, and Render draws from the cells and the held position that it leaves behind. The
 * index m_nHeld ties these together: the overlap test and the falling skip the held book, so it
 * has to be up to date before SettleBooks runs.
 */
#include "game/minigames/MiniGameBooks.h"

#include "engine/app/Input.h"
#include "engine/core/Exception.h"
#include "engine/graphics/DrawContext.h"
#include "game/dialogs/screens/ScreenView.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kBooksGetSound = "chapter2/location_library/minigame_books_get";
constexpr const char* kBooksPutSound = "chapter2/location_library/minigame_books_put";
constexpr const char* kBooksRotateSound = "chapter2/location_library/minigame_books_rotate";
// The held book's highlight: white at alpha 178, blended.
constexpr uint32_t kBooksHighlightColour = 0xB2FFFFFFu;
constexpr uint32_t kBooksHighlightFlags = 512;

// Halves go up for negative values too: 2.5 gives 3 and -2.5 gives -2. TryDrop relies on this to
// undo an integer halving.
int32_t BooksRound(float v) { return static_cast<int32_t>(std::floor(v + 0.5f)); }

// The top-left pixel of the shelf's "start_rect" and its grid (columns, rows).
void ReadShelf(PlaceSDK::CPlaceFile& place, const char* pLayer, int32_t anOrigin[2], int32_t anGrid[2])
{
    const PlaceSDK::CPlaceObject& start = place.GetLayer(pLayer)->GetObject("start_rect")->GetObject();
    const Engine::Geometry::CIntRect rc = PlaceSDK::PlaceObjectScreenRect(start);
    anOrigin[0] = rc.left;
    anOrigin[1] = rc.top;
    // On "start_rect" these properties count the shelf's columns and rows; on a book the same
    // names hold its size in cells.
    anGrid[0] = start.GetIntProperty("cellx");
    anGrid[1] = start.GetIntProperty("celly");
}

}  // namespace

CMiniGameBooks::CMiniGameBooks(Engine::CGameApplication* pApp) : CMiniGame(pApp) {}

CMiniGameBooks::~CMiniGameBooks() = default;

void CMiniGameBooks::Load()
{
    CMiniGame::Load();
    PlaceSDK::CPlaceFile& place = *ScenePlace();
    ReadShelf(place, "left", m_anLeftOrigin, m_anLeftGrid);
    ReadShelf(place, "right", m_anRightOrigin, m_anRightGrid);
    m_nCellHeight = PlaceSDK::GetIntProperty(place, "cellsizey");
    m_nCellWidth = PlaceSDK::GetIntProperty(place, "cellsize");
    // Must come before the books are read: SnapToCell, and later HitTest, divide by both sizes.
    if (m_nCellWidth <= 0 || m_nCellHeight <= 0)
        throw Engine::CException("CMiniGameBooks::Load(...) : FAILED : Cell size must be positive");

    m_books.clear();
    const PlaceSDK::CPlaceLayer& right = *place.GetLayer("right")->GetLayer();
    // The numbering starts at 0 and may not have gaps: with book0, book1 and book3 in the layer,
    // the loop ends at 2 and book3 is not part of the game.
    for (int32_t n = 0;; ++n) {
        PlaceSDK::CPlaceObjectInstance* pObject =
            PlaceSDK::CPlaceFile::FindObject(right, Engine::CString::Format("book%d", n).CStr());
        if (pObject == nullptr)
            break;
        m_books.push_back(ReadBook(*pObject));
    }

    const Engine::Geometry::CIntRect clip =
        PlaceSDK::PlaceObjectScreenRect(place.GetLayer("background")->GetObject("clip")->GetObject());
    m_anClip[0] = clip.left;
    m_anClip[1] = clip.top;
    m_anClip[2] = clip.right;
    m_anClip[3] = clip.bottom;
    m_bTargetIsLeft = GetIntSetting("use_left_shelf_to_complete") != 0;
    GameApp()->RunLoadingJob(false, false, -1, 0.0);
}

// Needs the shelf origins and the cell size already in place. The object is placed by its centre,
// so the top-left corner is derived first and then snapped to a cell.
CMiniGameBooks::SBook CMiniGameBooks::ReadBook(PlaceSDK::CPlaceObjectInstance& object) const
{
    const PlaceSDK::CPlaceObject& source = object.GetObject();
    SBook book;
    book.pObject = &object;
    book.nWidth = source.GetIntProperty("cellx");
    book.nHeight = source.GetIntProperty("celly");
    book.fAngle = source.GetTransform().angle;
    // The tolerance absorbs float noise in the placed angle. This has to be set before
    // CurrentWidth and CurrentHeight are asked, as they exchange the sides by it.
    book.bTurned = std::fabs(book.fAngle) > 0.0001f;
    const int32_t w = book.CurrentWidth();
    const int32_t h = book.CurrentHeight();
    // A book 3 cells wide with cells of 25 pixels and its centre at 237 starts at 237 - 75 / 2 =
    // 200, the half being cut to 37.
    const int32_t L = PlaceSDK::ObjectCenterX(source) - w * m_nCellWidth / 2;
    const int32_t T = PlaceSDK::ObjectCenterY(source) - h * m_nCellHeight / 2;
    SnapToCell(L, T, book.bOnRight, book.nColumn, book.nRow);
    return book;
}

void CMiniGameBooks::SnapToCell(int32_t L, int32_t T, bool& bOnRight, int32_t& nColumn, int32_t& nRow) const
{
    // The shelf is chosen first, since the column and row are counted from that shelf's own
    // origin.
    bOnRight = L + m_nCellWidth / 2 >= m_anRightOrigin[0];
    const int32_t* pOrigin = OriginOf(bOnRight);
    // Adding half a cell before the division picks the nearest column: with cells of 40, an origin
    // of 100 and a left edge of 175, (175 + 20 - 100) / 40 gives 2, the column that starts at 180.
    nColumn = (L + m_nCellWidth / 2 - pOrigin[0]) / m_nCellWidth;
    nRow = (T + m_nCellHeight / 2 - pOrigin[1]) / m_nCellHeight;
}

void CMiniGameBooks::HeldCentre(int32_t px, int32_t py, int32_t w, int32_t h, int32_t& x, int32_t& y) const
{
    // With a clip from 0 to 800 and a book 3 cells of 40 wide, the half is 60 and the centre stays
    // within 60 to 740.
    const int32_t nHalfWidth = w * m_nCellWidth / 2;
    const int32_t nHalfHeight = h * m_nCellHeight / 2;
    // A clip narrower than the book keeps the book at its left or top edge.
    x = std::max(std::min(px + m_anGrabOffset[0], m_anClip[2] - nHalfWidth), m_anClip[0] + nHalfWidth);
    y = std::max(std::min(py + m_anGrabOffset[1], m_anClip[3] - nHalfHeight), m_anClip[1] + nHalfHeight);
}

void CMiniGameBooks::StepUpdate(double fTime, double fStep)
{
    CMiniGame::StepUpdate(fTime, fStep);
    if (IsBusy())
        return;
    Engine::CInput* pInput = GameApp()->GetInput();
    if (pInput == nullptr)
        return;
    const Engine::Geometry::CVector2 pointer = GetPointerInGame();
    const int32_t px = BooksRound(pointer.x);
    const int32_t py = BooksRound(pointer.y);

    // Clicks are handled on the last step alone, while the held book's position below is refreshed
    // on the other steps too.
    if (GameApp()->IsLastStep()) {
        // The turn comes before the left button, so a drop in the same step uses the sides of the
        // turned book.
        if ((IsMouseButtonPressed(1) || IsMouseButtonPressed(2)) && m_nHeld >= 0)
            TurnHeld();
        if (IsMouseButtonPressed(0)) {
            if (m_nHeld < 0) {
                for (size_t i = 0; i < m_books.size(); ++i) {
                    if (!HitTest(static_cast<int32_t>(i), px, py))
                        continue;
                    const SBook& book = m_books[i];
                    PlaySoundFX(kBooksGetSound);
                    // Set before SettleBooks, which then leaves this book out and lets the ones
                    // that stood on it fall.
                    m_nHeld = static_cast<int32_t>(i);
                    const int32_t* pOrigin = OriginOf(book.bOnRight);
                    // Keeps the book from jumping to the pointer: with an origin of 100, column 2,
                    // 3 cells of 40 and the pointer at 230, the offset is 100 + 80 + 60 - 230 =
                    // 10.
                    m_anGrabOffset[0] = pOrigin[0] + book.nColumn * m_nCellWidth +
                                        book.CurrentWidth() * m_nCellWidth / 2 - px;
                    m_anGrabOffset[1] = pOrigin[1] + book.nRow * m_nCellHeight +
                                        book.CurrentHeight() * m_nCellHeight / 2 - py;
                    SettleBooks();
                    // One click takes one book, the first in list order that is hit.
                    break;
                }
            } else {
                const SBook& held = m_books[static_cast<size_t>(m_nHeld)];
                TryDrop(px, py, held.CurrentWidth(), held.CurrentHeight());
                if (AllOnTarget(m_bTargetIsLeft))
                    OnComplete();
            }
        }
    }
    // Runs after the clicks, so a book picked up or turned in this step already has its new
    // position when it is drawn.
    if (m_nHeld >= 0) {
        const SBook& held = m_books[static_cast<size_t>(m_nHeld)];
        int32_t x = 0;
        int32_t y = 0;
        HeldCentre(px, py, held.CurrentWidth(), held.CurrentHeight(), x, y);
        m_afHeldPosition[0] = static_cast<float>(x);
        m_afHeldPosition[1] = static_cast<float>(y);
    }
}

// Needs a held book, as m_nHeld is used as an index unchecked. Turns alternate in direction, so
// the angle swings between two values and does not grow with each click.
void CMiniGameBooks::TurnHeld()
{
    PlaySoundFX(kBooksRotateSound);
    SBook& book = m_books[static_cast<size_t>(m_nHeld)];
    book.fAngle += book.bTurned ? kQuarterTurn : -kQuarterTurn;
    book.bTurned = !book.bTurned;
    // The offset is exchanged along with the sides: (10, 30) becomes (30, 10). With square cells
    // the pointer thus stays over the turned book.
    std::swap(m_anGrabOffset[0], m_anGrabOffset[1]);
}

bool CMiniGameBooks::HitTest(int32_t nBook, int32_t x, int32_t y) const
{
    const SBook& book = m_books[static_cast<size_t>(nBook)];
    // The right shelf's left edge divides the screen, so a point is tested against the books of
    // one shelf only.
    const bool bRight = x >= m_anRightOrigin[0];
    if (bRight != book.bOnRight)
        return false;
    const int32_t* pOrigin = OriginOf(bRight);
    const int32_t cx = (x - pOrigin[0]) / m_nCellWidth;
    const int32_t cy = (y - pOrigin[1]) / m_nCellHeight;
    // The far edges are excluded: a book at column 2 with width 3 covers columns 2, 3 and 4.
    return book.nColumn <= cx && cx < book.nColumn + book.CurrentWidth() && book.nRow <= cy &&
           cy < book.nRow + book.CurrentHeight();
}

bool CMiniGameBooks::Overlaps(int32_t nBook, bool bRight, int32_t nColumn, int32_t nRow, int32_t w, int32_t h) const
{
    for (size_t i = 0; i < m_books.size(); ++i) {
        const auto n = static_cast<int32_t>(i);
        const SBook& other = m_books[i];
        // The book itself is skipped because SettleBooks tests it one row below its own place,
        // where it would otherwise block itself.
        if (n == nBook || n == m_nHeld || other.bOnRight != bRight)
            continue;
        // Books that merely touch do not overlap: one at column 0 with width 3 leaves column 3
        // free, since 3 < 0 + 3 is false.
        if (nColumn < other.nColumn + other.CurrentWidth() && other.nColumn < nColumn + w &&
            nRow < other.nRow + other.CurrentHeight() && other.nRow < nRow + h)
            return true;
    }
    return false;
}

// Needs a held book. The sizes come in by value, so the turn after a failed drop does not change
// them midway.
bool CMiniGameBooks::TryDrop(int32_t x, int32_t y, int32_t w, int32_t h)
{
    int32_t cx = 0;
    int32_t cy = 0;
    // The same clamped centre as the one drawn, so the book is dropped where the player sees it.
    HeldCentre(x, y, w, h, cx, cy);
    // Undoes the cut half of HeldCentre: a book 75 pixels wide with its left edge at 100 has its
    // centre at 137, and 137 - 37.5 = 99.5 rounds back to 100.
    const int32_t L = BooksRound(static_cast<float>(cx) - static_cast<float>(w * m_nCellWidth) / 2.0f);
    const int32_t T = BooksRound(static_cast<float>(cy) - static_cast<float>(h * m_nCellHeight) / 2.0f);
    bool bRight = false;
    int32_t nColumn = 0;
    int32_t nRow = 0;
    SnapToCell(L, T, bRight, nColumn, nRow);
    // The bounds are those of the shelf the book snaps to, so that it never stands outside that shelf's grid.
    const int32_t* pGrid = bRight ? m_anRightGrid : m_anLeftGrid;
    const bool bFits = nColumn >= 0 && nRow >= 0 && nColumn + w <= pGrid[0] && nRow + h <= pGrid[1];
    if (!bFits || Overlaps(m_nHeld, bRight, nColumn, nRow, w, h)) {
        TurnHeld();
        return false;
    }
    SBook& book = m_books[static_cast<size_t>(m_nHeld)];
    book.nColumn = nColumn;
    book.nRow = nRow;
    book.bOnRight = bRight;
    // The dropped book lies on its shelf again: it falls and holds up the books above it.
    m_nHeld = -1;
    SettleBooks();
    PlaySoundFX(kBooksPutSound);
    return true;
}

void CMiniGameBooks::SettleBooks()
{
    // A book may wait for one that comes later in the list: if the upper of two is listed first,
    // it is blocked in the first pass and follows in the second. A stack is at most as high as the
    // list is long, so that many passes are enough.
    for (size_t nPass = 0; nPass < m_books.size(); ++nPass)
        for (size_t i = 0; i < m_books.size(); ++i) {
            const auto n = static_cast<int32_t>(i);
            if (n == m_nHeld)
                continue;
            SBook& book = m_books[i];
            const int32_t w = book.CurrentWidth();
            const int32_t h = book.CurrentHeight();
            // Each book sinks to the bottom of its own shelf.
            const int32_t nRows = book.bOnRight ? m_anRightGrid[1] : m_anLeftGrid[1];
            // Moves one row at a time, so a book cannot pass through another one on its way down.
            while (book.nRow + h < nRows && !Overlaps(n, book.bOnRight, book.nColumn, book.nRow + 1, w, h))
                ++book.nRow;
        }
}

bool CMiniGameBooks::AllOnTarget(bool bTargetIsLeft) const
{
    // The inequality covers both targets: with the left one bOnRight has to be false, with the
    // right one true. An empty list would count as done.
    return std::all_of(m_books.begin(), m_books.end(),
                       [&](const SBook& book) { return book.bOnRight != bTargetIsLeft; });
}

void CMiniGameBooks::Render()
{
    Engine::Graphics::CDrawContext context(ScreenGraphics(GameApp()));
    context.m_bClip = true;
    context.m_fClipX = static_cast<float>(m_anClip[0]);
    context.m_fClipY = static_cast<float>(m_anClip[1]);
    // The clip is stored as edges, while the context takes a size.
    context.m_fClipWidth = static_cast<float>(m_anClip[2] - m_anClip[0]);
    context.m_fClipHeight = static_cast<float>(m_anClip[3] - m_anClip[1]);
    if (PlaceSDK::CPlaceLayerInstance* pBackground = ScenePlace() ? ScenePlace()->FindLayer("background") : nullptr)
        if (pBackground->GetLayer() != nullptr)
            ScenePlace()->RenderLayerTo(context, *pBackground->GetLayer(), 0.0f, 0.0f, 1.0f);

    // Gives null for a book whose object is not a sprite; such a book takes part in the game but
    // is not drawn.
    const auto spriteOf = [](const SBook& book) -> const Engine::Graphics::CSpriteInstance* {
        const auto* pSprite = dynamic_cast<const PlaceSDK::CPlaceSpriteInstance*>(book.pObject);
        return pSprite != nullptr ? pSprite->m_pSpriteInstance : nullptr;
    };
    for (size_t i = 0; i < m_books.size(); ++i) {
        const SBook& book = m_books[i];
        const Engine::Graphics::CSpriteInstance* pSprite = spriteOf(book);
        // The held book is left for last so that it lies over the standing ones.
        if (static_cast<int32_t>(i) == m_nHeld || pSprite == nullptr)
            continue;
        const int32_t* pOrigin = OriginOf(book.bOnRight);
        const Engine::Geometry::CVector2 centre{
            static_cast<float>(pOrigin[0] + book.nColumn * m_nCellWidth) +
                static_cast<float>(book.CurrentWidth() * m_nCellWidth) * 0.5f,
            static_cast<float>(pOrigin[1] + book.nRow * m_nCellHeight) +
                static_cast<float>(book.CurrentHeight() * m_nCellHeight) * 0.5f};
        Engine::Graphics::DrawSpriteRotated(context, *pSprite, centre, book.fAngle, 0xFFFFFFFFu,
                                            Engine::Graphics::DRAW_FILTER);
    }
    if (m_nHeld >= 0) {
        const SBook& held = m_books[static_cast<size_t>(m_nHeld)];
        if (const Engine::Graphics::CSpriteInstance* pSprite = spriteOf(held)) {
            // The held book's two passes share its sprite: sorted by their flags the plain one could come last and
            // cover the highlight. Everything queued so far goes first, then the two passes in their order.
            context.Flush();
            context.m_bSort = false;
            const Engine::Geometry::CVector2 centre{m_afHeldPosition[0], m_afHeldPosition[1]};
            Engine::Graphics::DrawSpriteRotated(context, *pSprite, centre, held.fAngle, 0xFFFFFFFFu,
                                                Engine::Graphics::DRAW_FILTER);
            Engine::Graphics::DrawSpriteRotated(context, *pSprite, centre, held.fAngle, kBooksHighlightColour,
                                                kBooksHighlightFlags);
            // The two passes are sent off before sorting is switched on again, so they cannot be
            // reordered.
            context.Flush();
            context.m_bSort = true;
        }
    }
    context.Flush();
}

void CMiniGameBooks::CloseDialogs()
{
    CMiniGame::CloseDialogs();
    m_books.clear();
    // Has to go together with the list: a leftover index would make StepUpdate and Render reach
    // into an empty vector.
    m_nHeld = -1;
}
