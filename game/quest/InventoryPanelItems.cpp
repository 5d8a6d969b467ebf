// The inventory's row of cells: its layout from the game place, where each item's cell lies, which items it holds,
// how the row scrolls, and the item list in the chapter's save.

#include "engine/app/GameApplication.h"
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/values/GameSettings.h"
#include "game/part/QuestObjectHost.h"
#include "sdk/logic/LogicObjects.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestObject.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Lays out the row of cells, converts between item indices and points, and changes which items the
// row holds. LayoutCells has to run first, as the geometry and the scroll limits rest on the cell
// size and visible count it sets. An item's place follows from its index, m_nFirstVisible, its own
// slide and the running glide, so adding, removing or scrolling moves the index at once and lets
// an offset run down to zero. ScrollToEnd merely queues steps, which the panel's Update plays
// through Scroll. The save keeps the row as positions in the chapter's object list.
int32_t RectWidth(const Engine::Geometry::CIntRect& rect) { return rect.right - rect.left; }
int32_t RectHeight(const Engine::Geometry::CIntRect& rect) { return rect.bottom - rect.top; }

}  // namespace

// Throws without a game part or an application, so callers can use the reference unchecked. The
// settings belong to the application, not to the panel.
const CGameSettings& CInventoryPanel::Settings() const
{
    Engine::CGameApplication* pApp =
        m_pPartGame != nullptr ? QuestObjectHostOf(*m_pPartGame).GetApplication() : nullptr;
    if (pApp == nullptr)
        throw Engine::CException("CInventoryPanel::Settings(...) : FAILED : The panel has no game");
    return pApp->GetGameSettings();
}

void CInventoryPanel::LayoutCells()
{
    // The cell sizes come from named objects of the place, so the place must be set before the
    // layout.
    if (!m_pGamePlace)
        throw Engine::CException("CInventoryPanel::Layout(...) : FAILED : The panel has no place");
    const PlaceSDK::CPlaceLayer& layer = *m_pGamePlace->GetLayer("game")->GetLayer();
    const auto rectOf = [this, &layer](const char* pName) {
        return PlaceSDK::PlaceObjectScreenRect(m_pGamePlace->GetObject(layer, pName)->GetObject());
    };
    const Engine::Geometry::CIntRect inventory = rectOf("inventory");
    const Engine::Geometry::CIntRect cell = rectOf("inventory_cell");
    const Engine::Geometry::CIntRect picture = rectOf("inventory_picture_cell");
    const CGameSettings& settings = Settings();
    m_nVisibleInList = settings.GetInt("objects_visible_in_text_hidden");
    const int32_t nMaxItems = settings.GetInt("inventory_max_items");
    m_nMenuWidth = settings.GetInt("inventory_one_menu_width");
    m_nDecorWidth = settings.GetInt("inventory_one_decor_width");

    m_nCellWidth = RectWidth(cell);
    m_nCellHeight = RectHeight(cell);
    // Every cell position and hit test divides by the cell's size.
    if (m_nCellWidth <= 0 || m_nCellHeight <= 0)
        throw Engine::CException("CInventoryPanel::Layout(...) : FAILED : Empty inventory cell");
    m_nPictureWidth = RectWidth(picture);
    m_nPictureHeight = RectHeight(picture);

    // On a screen 1024 wide with menus of 60 and cells of 100, 904 / 100 is 9, and one less gives
    // 8 visible cells, unless inventory_max_items is lower.
    int32_t nScreenWidth = 0;
    int32_t nScreenHeight = 0;
    if (m_pPartGame != nullptr)
        QuestObjectHostOf(*m_pPartGame).GetDisplaySize(nScreenWidth, nScreenHeight);
    // A narrow screen still shows one cell: the grid takes its column count as a modulus.
    m_nVisibleCount = std::max(1, std::min((nScreenWidth - 2 * m_nMenuWidth) / m_nCellWidth - 1, nMaxItems));

    // Eight cells of 100 after a decoration of 30 span x from 30 to 830. The height comes from the
    // whole inventory object and may exceed the cell's, which is why HitTestCell has to reject
    // lower rows.
    m_CellRect = {m_nDecorWidth, 0, m_nDecorWidth + m_nVisibleCount * m_nCellWidth, RectHeight(inventory)};
    // The pictures tile the strip plus 50 pixels, and what is left over is split between both
    // ends. For a strip of 800 and pictures 200 wide, 850 holds 4 columns with a margin of 25.
    const int32_t nTiled = RectWidth(m_CellRect) + 50;
    m_nPictureColumns = m_nPictureWidth > 0 ? nTiled / m_nPictureWidth : 0;
    m_nPictureMargin = (nTiled - m_nPictureColumns * m_nPictureWidth) / 2;
    m_PanelRect = {m_CellRect.left - m_nMenuWidth, m_CellRect.top, m_CellRect.right + m_nMenuWidth, m_CellRect.bottom};

    // The word list's positions follow the cells.
    LayoutClassicHiddenList();
    // The setting is the time of a full zoom, and the speed is its inverse: 0.2 seconds gives 5 a
    // second, which Update multiplies by the frame's step.
    m_fZoomSpeed = 1.0f / settings.GetFloat("quest_inventory_items_zoom_speed");
    m_fZoomAmountMax = settings.GetFloat("quest_inventory_items_zoom_amount_max");
}

// --- Cell geometry ---

bool CInventoryPanel::IsGlideAlive() const { return static_cast<bool>(m_pScrollTween); }

// The resting and gliding position without a finger's pull. Sizes of zero or less stand for the
// layout's own cell size.
Engine::Geometry::CVector2 CInventoryPanel::GetCellCenter(int32_t nIndex, int32_t nCellWidth, int32_t nCellHeight) const
{
    return GetCellCenterDragged(nIndex, 0.0f, nCellWidth, nCellHeight);
}

Engine::Geometry::CVector2 CInventoryPanel::GetCellCenterDragged(int32_t nIndex, float fDragOffset, int32_t nCellWidth,
                                                                 int32_t nCellHeight) const
{
    const int32_t w = nCellWidth > 0 ? nCellWidth : m_nCellWidth;
    const int32_t h = nCellHeight > 0 ? nCellHeight : m_nCellHeight;
    // An index outside the row has no slide but still gets a position, so a cell can be located
    // before an item stands in it.
    const float fSlide = nIndex >= 0 && nIndex < static_cast<int32_t>(m_items.size())
                             ? m_items[static_cast<size_t>(nIndex)].m_fSlide
                             : 0.0f;
    // The glide and the drag are in pixels, while the slide is in cell widths and is multiplied
    // below. With cells of 100, a left edge of 30 and first cell 3, item 5 with slide 0.5 starts
    // at 200 + 30 + 50 = 280, so its centre is at 330.
    float fOffset = IsGlideAlive() ? m_pScrollTween->GetValue() : 0.0f;
    // The finger's pull counts during a drag scroll and is ignored at other times, whatever the
    // caller passes.
    if (m_bDragScrolling)
        fOffset += fDragOffset;
    const float x =
        static_cast<float>(w * (nIndex - m_nFirstVisible) + m_CellRect.left) + static_cast<float>(w) * fSlide + fOffset;
    return {static_cast<float>(w / 2) + x, static_cast<float>(h / 2 + m_nCellCenterY + m_CellRect.top)};
}

Engine::Geometry::CPoint CInventoryPanel::GetGridCellCenter(int32_t nIndex, int32_t nCellWidth,
                                                            int32_t nCellHeight) const
{
    const int32_t w = nCellWidth > 0 ? nCellWidth : m_nCellWidth;
    const int32_t h = nCellHeight > 0 ? nCellHeight : m_nCellHeight;
    // Wraps the index into rows and takes no account of scroll, glide or slide. With 8 columns,
    // index 9 lies in column 1 of row 1; cells of 100 by 90 and a left edge of 30 put its centre
    // at x 180 and 135 below the top.
    const int32_t nColumns = std::max(1, m_nVisibleCount);
    return {w / 2 + w * (nIndex % nColumns) + m_CellRect.left, h / 2 + h * (nIndex / nColumns) + m_CellRect.top};
}

// Returns an index into the scrolled row, or -1 for a miss. The index may lie past the last item,
// so callers must check it against m_items. Slides, glides and drags are not counted: the test
// uses the cells at rest.
int32_t CInventoryPanel::HitTestCell(float fX, float fY) const
{
    // The test runs on the pixel the point lies in: a point below the cells' height hits none.
    const auto x = static_cast<int32_t>(std::floor(fX));
    const auto y = static_cast<int32_t>(std::floor(fY));
    if (x < m_CellRect.left || x >= m_CellRect.right || y < m_CellRect.top || y >= m_CellRect.bottom ||
        m_nCellWidth <= 0 || m_nCellHeight <= 0)
        return -1;
    // A point in a second row adds m_nVisibleCount and is turned into -1 below. With a left edge
    // of 30, cells of 100 and first cell 3, an x of 255 falls in column 2 and gives index 5.
    const int32_t c = (x - m_CellRect.left) / m_nCellWidth + ((y - m_CellRect.top) / m_nCellHeight) * m_nVisibleCount;
    return c >= m_nVisibleCount ? -1 : c + m_nFirstVisible;
}

Engine::Geometry::CPoint CInventoryPanel::ScreenToPanel(const Engine::Geometry::CVector2& screen) const
{
    const Engine::Geometry::CVector2 point =
        m_pPartGame != nullptr ? QuestObjectHostOf(*m_pPartGame).GetHudInverseTransform().TransformPoint(screen)
                               : screen;
    // Adding a half and flooring rounds to the nearest pixel for negative values too: -2.7 gives
    // -3, where a plain cast would give -2.
    return {static_cast<int32_t>(std::floor(point.x + 0.5f)), static_cast<int32_t>(std::floor(point.y + 0.5f))};
}

Engine::Geometry::CPoint CInventoryPanel::GetItemScreenPosition(const CQuestObject* pObject) const
{
    const int32_t nIndex = IndexOf(pObject);
    // An object outside the row yields the origin, which a caller cannot tell apart from a real
    // position there.
    if (nIndex < 0)
        return {0, 0};
    // The centre includes any glide and slide under way, so the result changes from frame to frame
    // until the row rests.
    Engine::Geometry::CVector2 centre = GetCellCenter(nIndex);
    if (m_pPartGame != nullptr)
        centre = QuestObjectHostOf(*m_pPartGame).GetHudTransform().TransformPoint(centre);
    return {static_cast<int32_t>(std::floor(centre.x + 0.5f)), static_cast<int32_t>(std::floor(centre.y + 0.5f))};
}

Engine::Geometry::CPoint CInventoryPanel::GetItemScreenPositionByName(const Engine::CString& blockName) const
{
    // The first item whose block has this name wins; cells without an object or a block are passed
    // over.
    for (const SItem& item : m_items) {
        const CQuestObject* pObject = item.m_pObject;
        if (pObject != nullptr && pObject->GetObjectBlock() != nullptr &&
            pObject->GetObjectBlock()->m_sName == blockName)
            return GetItemScreenPosition(pObject);
    }
    return {0, 0};
}

// --- Items ---

int32_t CInventoryPanel::FindOrAddItem(CQuestObject* pObject, bool& bIsNew)
{
    // The flag is cleared just when the object itself has a cell. A part whose counter owner is
    // already in the row gets the owner's cell back with the flag still true, though no item was
    // added.
    bIsNew = true;
    const int32_t nOwn = IndexOf(pObject);
    if (nOwn >= 0) {
        bIsNew = false;
        return nOwn;
    }
    CQuestObject* pHolder = pObject;
    // A counted part never gets a cell of its own: its counter owner stands in the row for it, and
    // is added when the first such part arrives.
    if (pObject->GetCounterOwner() != nullptr) {
        pHolder = pObject->GetCounterOwner();
        const int32_t nComposite = IndexOf(pHolder);
        if (nComposite >= 0)
            return nComposite;
    }
    SItem item;
    item.m_pObject = pHolder;
    m_items.push_back(item);
    // The flag follows the item: a use that hides the object takes its item out again.
    pHolder->SetInInventory(true);
    // A drag scroll ends here, because the row's length and its scroll limit have just changed.
    m_bDragScrolling = false;
    if (static_cast<int32_t>(m_items.size()) > m_nVisibleCount)
        ScrollToEnd();
    return static_cast<int32_t>(m_items.size()) - 1;
}

int32_t CInventoryPanel::AddItem(CQuestObject* pObject, bool bFly, bool bQuiet)
{
    bool bIsNew = false;
    const int32_t nIndex = FindOrAddItem(pObject, bIsNew);
    // A part that does not fly needs nothing more. One that does is listed, so LandPendingParts
    // can finish its flight early.
    if (pObject->GetCounterOwner() != nullptr) {
        if (!bFly)
            return nIndex;
        AddPartInFlight(pObject);
    } else if (bFly) {
        // A whole item that flies is told its cell for the effect; one placed directly gets its
        // effect below, unless the call is quiet or an effect is still alive on it.
        pObject->AwaitCellEffect(nIndex);
    } else {
        const bool bEffectAlive = pObject->GetAttachedEffect() && !pObject->GetAttachedEffect()->m_bFinished;
        if (!bQuiet && !bEffectAlive)
            CreateItemEffect(nIndex);
        return nIndex;
    }
    CTweenGroup* pTweens = m_pPartGame != nullptr ? QuestObjectHostOf(*m_pPartGame).GetGameTweenGroup() : nullptr;
    pObject->FlyToInventory(pTweens, nIndex, 0, {-1.0f, -1.0f}, {-1.0f, -1.0f});
    return nIndex;
}

void CInventoryPanel::RemoveItem(const CQuestObject* pObject)
{
    const int32_t j = IndexOf(pObject);
    if (j < 0)
        return;
    // The selection must go before the item does, or m_pSelected would go on naming an object that
    // has no cell.
    if (m_pSelected == pObject)
        CancelSelection(false);
    // The parameter is const, so the object is changed through the row's own pointer.
    CQuestObject& object = *m_items[static_cast<size_t>(j)].m_pObject;
    if (object.GetAttachedEffect() && !object.GetAttachedEffect()->m_bFinished)
        object.GetAttachedEffect()->m_nEmitting = 0;
    // Read before the erase, since index j names the next item afterwards.
    const float fRemovedSlide = m_items[static_cast<size_t>(j)].m_fSlide;
    object.SetInInventory(false);
    m_items.erase(m_items.begin() + j);
    m_bDragScrolling = false;
    if (static_cast<size_t>(j) < m_items.size() && m_items[static_cast<size_t>(j)].m_pObject != nullptr) {
        // The followers' indices have dropped by one, so a slide of one cell keeps the nearest
        // where it was drawn: index 5 becomes 4 plus a slide of 1. Items further on get more,
        // which the clamp in Update cuts to one cell.
        for (size_t k = static_cast<size_t>(j); k < m_items.size(); ++k) {
            SItem& item = m_items[k];
            // Drawn where it stood, it glides one cell left.
            item.m_fSlide += static_cast<float>(k - static_cast<size_t>(j) + 1) + fRemovedSlide;
            if (item.m_pObject == nullptr || !item.m_pObject->IsFlying())
                continue;
            // A flight aims at a cell, and the item's cell has just moved one to the left.
            item.m_pObject->ShiftFlightCellLeft();
        }
    }
    // With 10 items, 8 cells and first cell 2, losing one item lowers the limit to 1, so one step
    // back is queued.
    if (m_nFirstVisible > GetMaxFirstVisible())
        ScrollToEnd();
}

void CInventoryPanel::SwapItems(int32_t a, int32_t b)
{
    const int32_t nCount = static_cast<int32_t>(m_items.size());
    if (a < 0 || b < 0 || a >= nCount || b >= nCount)
        return;
    // The whole item moves, so zoom and slide go along with the object. Both shadows start at 0,
    // and the next Update gives an unselected item its full shadow again.
    std::swap(m_items[static_cast<size_t>(a)], m_items[static_cast<size_t>(b)]);
    m_items[static_cast<size_t>(a)].m_fShadowAlpha = 0.0f;
    m_items[static_cast<size_t>(b)].m_fShadowAlpha = 0.0f;
}

void CInventoryPanel::BringIntoView(const CQuestObject* pFirst, const CQuestObject* pSecond)
{
    // Brings the two items into the visible cells by swapping them there; the row itself does not
    // scroll.
    const int32_t nLast = m_nFirstVisible + m_nVisibleCount - 1;
    int32_t nTarget = m_nFirstVisible;
    const CQuestObject* pair[2] = {pFirst, pSecond};
    for (int32_t n = 0; n < 2; ++n) {
        const int32_t j = IndexOf(pair[n]);
        // Looked up anew on each pass, because the first swap may have moved the other item.
        const int32_t k = IndexOf(pair[1 - n]);
        if (j < 0 || (j >= m_nFirstVisible && j <= nLast))
            continue;
        // Steps over the partner's cell so the swap does not push it out. With cells 2 to 9
        // visible, one item at 12 and its partner at 2, the target becomes 3.
        if (nTarget == k)
            ++nTarget;
        SwapItems(j, nTarget);
        ++nTarget;
    }
}

// --- Scrolling ---

int32_t CInventoryPanel::GetMaxFirstVisible() const
{
    // Zero when all items fit, so a short row cannot be scrolled.
    return std::max(0, static_cast<int32_t>(m_items.size()) - m_nVisibleCount);
}

void CInventoryPanel::ScrollToStart()
{
    // Jumps to the start with no glide; queued steps and a running tween are dropped, or they
    // would move the row away again.
    m_nFirstVisible = 0;
    m_nPendingScrollDir = 0;
    m_nPendingScrollSteps = 0;
    m_pScrollTween = nullptr;
}

void CInventoryPanel::StartGlide(float fFrom, double dDuration)
{
    Engine::CRefPtr<Engine::CTweenNode> pParent;
    if (m_pPartGame != nullptr)
        pParent = QuestObjectHostOf(*m_pPartGame).GetGameTweenGroup();
    // The offset runs from fFrom to 0, so the row comes to rest exactly at m_nFirstVisible. A
    // glide already running is replaced.
    m_pScrollTween = Engine::CRefPtr<Engine::CTweenFloatAccelDecel>(
        new Engine::CTweenFloatAccelDecel(pParent, fFrom, 0.0f, 0.0, dDuration, 1.0, 1.0));
}

void CInventoryPanel::Scroll(int32_t nDirection, bool bFast)
{
    // A call during a glide is lost, not queued, which is why Update checks for one before it uses
    // up a pending step.
    if (IsGlideAlive())
        return;
    // The index moves first and the glide hides the jump: one step forward with cells of 100
    // starts at +100, where the cells stood before. A step past either end starts no glide and is
    // clamped back.
    m_nFirstVisible += nDirection;
    if (m_nFirstVisible >= 0 && m_nFirstVisible <= GetMaxFirstVisible()) {
        const double dDuration = Settings().GetFloat(bFast ? "inventory_fast_scroll_time" : "inventory_scroll_time");
        StartGlide(static_cast<float>(m_nCellWidth * (nDirection >= 1 ? 1 : -1)), dDuration);
    }
    m_nFirstVisible = std::clamp(m_nFirstVisible, 0, GetMaxFirstVisible());
}

void CInventoryPanel::ScrollToEnd()
{
    const int32_t m = GetMaxFirstVisible();
    if (m == m_nFirstVisible)
        return;
    // From first cell 2 with a limit of 5 this queues three steps forward. A new call overwrites
    // the queued count and direction.
    m_nPendingScrollDir = m_nFirstVisible < m ? 1 : -1;
    m_nPendingScrollSteps = std::abs(m - m_nFirstVisible);
}

// --- Save ---

void CInventoryPanel::Serialize(CArchive& archive, uint32_t /*nVersion*/)
{
    // An empty list for the reference to bind to when there is no game part; it is static so that
    // it outlives the expression.
    static const std::vector<CQuestObject*> kNone;
    const std::vector<CQuestObject*>& objects =
        m_pPartGame != nullptr ? QuestObjectHostOf(*m_pPartGame).GetChapterObjects() : kNone;
    if (archive.IsWriting()) {
        // The count covers the empty cells too, and an item outside the chapter's list is written
        // as -1. The numbers are positions in that list, so it must have the same order when the
        // save is read.
        archive.WriteUInt32(static_cast<uint32_t>(m_items.size()));
        for (const SItem& item : m_items) {
            const auto it = std::find(objects.begin(), objects.end(), item.m_pObject);
            archive.WriteInt32(
                item.m_pObject == nullptr || it == objects.end() ? -1 : static_cast<int32_t>(it - objects.begin()));
        }
        return;
    }
    const int32_t nCount = archive.ReadCount(4);
    // The row is built aside and swapped in at the end, so a bad save that throws halfway leaves
    // the current items untouched.
    std::vector<SItem> items;
    items.reserve(static_cast<size_t>(nCount));
    for (int32_t i = 0; i < nCount; ++i) {
        const int32_t nObject = archive.ReadInt32();
        // Checked before the number is used as an index; -1 is the one negative value a save may
        // hold.
        if (nObject < -1 || nObject >= static_cast<int32_t>(objects.size()))
            throw Engine::CException("CInventoryPanel::Serialize(...) : FAILED : Bad saved index %d", nObject);
        // Empty entries are skipped, so the loaded row can be shorter than the saved count.
        if (nObject == -1)
            continue;
        CQuestObject* pObject = objects[static_cast<size_t>(nObject)];
        // One item per object: a second one would stay in its cell after the object's item is taken out.
        if (std::any_of(items.begin(), items.end(), [pObject](const SItem& item) { return item.m_pObject == pObject; }))
            throw Engine::CException("CInventoryPanel::Serialize(...) : FAILED : Object %d saved twice", nObject);
        SItem item;
        item.m_pObject = pObject;
        items.push_back(item);
    }
    // The save holds just the objects, so zoom, slide and shadow start from a new item's values.
    m_items.swap(items);
    // The row may hold fewer items than before the load.
    m_nFirstVisible = std::clamp(m_nFirstVisible, 0, GetMaxFirstVisible());
}
