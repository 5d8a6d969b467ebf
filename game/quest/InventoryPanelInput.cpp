// The inventory's selection, its combines, its per-frame step with the touch drag scroll, the effects on its cells
// and the parts that must land at once.

#include "engine/app/GameApplication.h"
#include "engine/app/Input.h"
#include "engine/core/ValueHelpers.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "engine/values/GameSettings.h"
#include "game/dialogs/QuestInventoryHint.h"
#include "game/dialogs/QuestTutorial.h"
#include "game/part/QuestObjectHost.h"
#include "sdk/logic/LogicObjects.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestObject.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Turns pointer presses into selecting, swapping, combining and dropping items, and advances the
// row's fades, zooms, slides and scroll once a frame. UpdateSelection finds the pressed cell and
// either refuses the press, cancels or changes m_pSelected, storing where the press began and how
// the picture hangs from the pointer. Update later compares that start with the current position
// through UpdateTouchDrag, which settles a touch press as a tap, an item drag or a row scroll.
// CancelSelection is the common way out and clears the flags these steps share, so code that sets
// one of them has to do so after calling it. Emitters and flying parts wait in lists of their own
// until they finish or are landed.
bool IsEmitting(const Engine::CRefPtr<Engine::CGlimEmitterInstance>& pEmitter)
{
    return pEmitter && !pEmitter->m_bFinished;
}

// False without a game part or an application. Update relies on this: UpdateTouchDrag uses both
// pointers unchecked, so it may run only after this test has passed.
bool IsTouch(CPartGame* pPartGame)
{
    const Engine::CGameApplication* pApp =
        pPartGame != nullptr ? QuestObjectHostOf(*pPartGame).GetApplication() : nullptr;
    return pApp != nullptr && pApp->IsTouchInputEnabled();
}

}  // namespace

// --- Selection ---

void CInventoryPanel::SelectItem(CQuestObject* pObject, bool bInstantShadow)
{
    // An item in the combine slot cannot be taken up. UpdateSelection answers a press on such an
    // item with a swap instead.
    if (pObject == nullptr || pObject->IsInCombineSlot())
        return;
    m_bSelectionHeld = false;
    m_pSelected = pObject;
    if (m_pPartGame != nullptr) {
        QuestObjectHostOf(*m_pPartGame).PlayInterfaceEffect("hidden_item_select");
        // A tutorial step may wait for this item to be taken up.
        QuestObjectHostOf(*m_pPartGame).TellTutorialOfUse(pObject, nullptr);
    }
    // Clearing the count does not drop the emitter. One placed by AttachEffect stays in
    // m_cellEffects until it reports itself finished and Update erases it.
    if (IsEmitting(pObject->GetAttachedEffect()))
        pObject->GetAttachedEffect()->m_nEmitting = 0;
    // Skips the fade: the shadow is gone at once, where Update would otherwise lower it over
    // inventory_shadow_fade_time.
    if (bInstantShadow) {
        const int32_t nIndex = IndexOf(pObject);
        if (nIndex >= 0)
            m_items[static_cast<size_t>(nIndex)].m_fShadowAlpha = 0.0f;
    }
}

void CInventoryPanel::SelectItemAt(int32_t nIndex)
{
    // The range check also covers an empty row and the -1 that HitTestCell gives for a miss;
    // SelectItem itself turns away a cell without an object.
    if (nIndex >= 0 && nIndex < static_cast<int32_t>(m_items.size()))
        SelectItem(m_items[static_cast<size_t>(nIndex)].m_pObject, false);
}

void CInventoryPanel::CancelSelection(bool bFlyBack)
{
    // These flags are cleared before the test for a selection, so a cancel with nothing held still
    // ends a drag scroll or a pending tap.
    m_bDragScrolling = false;
    m_bDragStarted = false;
    m_bTapped = false;
    m_bSelectionHeld = false;
    if (m_pSelected == nullptr)
        return;
    CQuestObject* pObject = m_pSelected;
    // An item already in flight is not sent off a second time. The flight back needs the item's
    // cell, the pointer and a tween group; when one is lacking, the selection is still dropped
    // below.
    if (bFlyBack && !pObject->IsFlying()) {
        m_pSelected->MarkFlyingBack();
        const int32_t nIndex = IndexOf(pObject);
        Engine::CGameApplication* pApp =
            m_pPartGame != nullptr ? QuestObjectHostOf(*m_pPartGame).GetApplication() : nullptr;
        if (nIndex >= 0 && pApp != nullptr && pApp->GetInput() != nullptr &&
            QuestObjectHostOf(*m_pPartGame).GetGameTweenGroup()) {
            const Engine::CMouseState& mouse = pApp->GetInput()->GetMouse();
            // The flight starts at the pointer plus m_dragOffset, the point where UpdateSelection
            // hung the picture, so the item leaves from where the player last saw it.
            pObject->FlyToInventory(
                QuestObjectHostOf(*m_pPartGame).GetGameTweenGroup(), nIndex, 1, {-1.0f, -1.0f},
                {static_cast<float>(mouse.m_x) + m_dragOffset.x, static_cast<float>(mouse.m_y) + m_dragOffset.y});
        }
    }
    m_pSelected = nullptr;
    // Starts the caption's fade-out. While it is hiding, OnHover keeps resetting the hint timer,
    // so the next caption waits its full delay.
    HideQuestHintOnDrop();
    if (m_pPartGame != nullptr)
        QuestObjectHostOf(*m_pPartGame).ResetHeldItemTime();
    m_bItemDragged = false;
    m_bDragStarted = false;
}

void CInventoryPanel::StartItemDrag()
{
    m_bDragStarted = false;
    m_bItemDragged = true;
}

// Lets go of the item with no flight, no caption change and no reset of the held-item time, unlike
// CancelSelection. The tap and drag-scroll flags stay as they are.
void CInventoryPanel::AbandonDrag()
{
    m_bItemDragged = false;
    m_bDragStarted = false;
    m_pSelected = nullptr;
}

void CInventoryPanel::UpdateSelection(int32_t nAction, int32_t x, int32_t y, const CQuestObject* pIgnored, double fTime,
                                      double fStep)
{
    // Action 1 cancels wherever the pointer is; other values go on to the cell under it. The sound
    // is tied to a held item and so comes before CancelSelection clears m_pSelected.
    if (nAction == 1) {
        if (m_pSelected != nullptr && m_pPartGame != nullptr)
            QuestObjectHostOf(*m_pPartGame).PlayInterfaceEffect("hidden_item_cancel");
        CancelSelection(m_pSelected != nullptr && !m_pSelected->IsFlying());
        return;
    }
    const int32_t i = HitTestCell(static_cast<float>(x), static_cast<float>(y));
    // HitTestCell counts cells, not items. With 3 items in 8 visible cells, a press on the sixth
    // cell gives 5, which is past the end of m_items.
    if (i < 0 || i >= static_cast<int32_t>(m_items.size()))
        return;
    CQuestObject* o = m_items[static_cast<size_t>(i)].m_pObject;
    if (o == nullptr)
        return;
    if (o->IsInCombineSlot()) {
        // With another item of the row in hand, the pressed item trades cells with it and the hand
        // is emptied without a flight. With nothing held, j is -1 and the press does nothing.
        const int32_t j = m_pSelected != nullptr ? IndexOf(m_pSelected) : -1;
        if (m_pSelected != o && j >= 0 && j != i) {
            SwapItems(i, j);
            CancelSelection(false);
        }
        return;
    }
    const bool bTouch = IsTouch(m_pPartGame);
    // The ignored object matters under touch input alone; with a mouse it is pressed like the
    // others.
    if (bTouch && o == pIgnored)
        return;
    if (m_pPartGame != nullptr) {
        const Engine::CRefPtr<CQuestTutorial> pTutorial = QuestObjectHostOf(*m_pPartGame).GetTutorialWindow();
        // An object without a block is put to the tutorial under an empty name. A refused click
        // ends here, before the selection has changed.
        const Engine::CString name = o->GetObjectBlock() != nullptr ? o->GetObjectBlock()->m_sName : Engine::CString();
        if (pTutorial && !pTutorial->FilterClick(name, -1, true))
            return;
    }
    // A flying item cannot be pressed unless it is just appearing in its slot; that flight is
    // finished below before the item is selected. An unassembled item is refused in both cases.
    if ((o->IsFlying() && !o->IsAppearingInSlot()) || !o->IsAssembled())
        return;
    // A second press on the held item sends it back to its cell.
    if (o == m_pSelected) {
        CancelSelection(true);
        return;
    }
    if (o->IsAppearingInSlot())
        o->FinishFlight(false, fTime, fStep);
    // The selection changes only while the row rests. Each pending scroll step moves
    // m_nFirstVisible, and with it the item that lies under the pointer.
    if (!IsGlideAlive() && m_nPendingScrollSteps == 0) {
        if (m_pPartGame != nullptr && QuestObjectHostOf(*m_pPartGame).IsSwapOnSelect()) {
            // Kept because SelectItemAt overwrites m_pSelected, while the combine and the swap
            // below both need the item held until now.
            CQuestObject* pPrevious = m_pSelected;
            SelectItemAt(i);
            m_nDragStartX = x;
            m_nDragStartY = y;
            if (pPrevious != nullptr && pPrevious != o) {
                // A successful combine must return here: TryCombine has taken both items out of
                // the row, so index i may now name another item or lie past the end.
                if (TryCombine(pPrevious, o, fTime, fStep)) {
                    QuestObjectHostOf(*m_pPartGame).CloseCombineWindows();
                    return;
                }
                const int32_t j = IndexOf(pPrevious);
                if (j >= 0)
                    SwapItems(i, j);
            }
        } else {
            // The old item has to go home before the new one is selected, since CancelSelection
            // acts on m_pSelected and then clears it.
            if (m_pSelected != nullptr)
                CancelSelection(true);
            SelectItemAt(i);
            m_nDragStartX = x;
            m_nDragStartY = y;
        }
    }
    // Where the picture hangs from the pointer: from the grabbed spot, or above the finger under touch input.
    const SItem& item = m_items[static_cast<size_t>(i)];
    // Under touch the picture hangs above the finger by half its scaled height times the
    // multiplier. A height of 100 at scale 1 gives -50, and with 1.75 that is -87.5, truncated to
    // -87. Without a picture the height is 0 and so is the offset.
    if (bTouch && m_pSelected != nullptr) {
        const CGameSettings& settings = Settings();
        const float m = settings.Find("item_about_mouse_multiply") != nullptr
                            ? settings.GetFloat("item_about_mouse_multiply")
                            : 1.75f;
        // The picture the finger carries is the one the cell shows, not the one the location showed.
        Engine::Graphics::CSpriteInstance* pPicture = m_pSelected->GetPictureInstance();
        const float fHeight =
            pPicture != nullptr
                ? static_cast<float>(Engine::Graphics::SpriteFrameHeight(
                      InventoryPictureFrame(*m_pSelected, Engine::Graphics::SpriteFrameCount(*pPicture)), *pPicture))
                : 0.0f;
        const float fScale = m_pPartGame != nullptr ? QuestObjectHostOf(*m_pPartGame).GetHeldItemScale() : 1.0f;
        const float fHalf = std::trunc(-fHeight * fScale * 0.5f);
        m_dragOffset = {0.0f, std::trunc(fHalf * m)};
    } else {
        // Keeps the distance between pointer and cell centre, less the current zoom amount, so the
        // picture does not jump to the pointer when grabbed. With the centre at 150, the pointer
        // at 140 and z at 6, the x offset is 4.
        const float z = std::trunc(Engine::EaseInOutQuad(item.m_fZoom) * m_fZoomAmountMax);
        const Engine::Geometry::CVector2 centre = GetCellCenter(i);
        m_dragOffset = {std::floor(centre.x - static_cast<float>(x) - z),
                        std::floor(centre.y - static_cast<float>(y) - z)};
    }
    if (m_pSelected != nullptr && m_pPartGame != nullptr)
        QuestObjectHostOf(*m_pPartGame).AttachCursorItem(m_pSelected);
}

bool CInventoryPanel::TryCombine(CQuestObject* pFirst, CQuestObject* pSecond, double fTime, double fStep)
{
    // The host decides whether the two items combine. On a refusal the panel's row and selection
    // are left as they were, and UpdateSelection goes on to swap the cells.
    if (m_pPartGame == nullptr || !QuestObjectHostOf(*m_pPartGame).CombineItems(pFirst, pSecond, fTime, fStep))
        return false;
    // The hand is emptied without a flight, because both items leave the row next and have no cell
    // to return to. RemoveItem does nothing for an object that is no longer in the row.
    CancelSelection(false);
    QuestObjectHostOf(*m_pPartGame).CloseCombineWindows();
    RemoveItem(pFirst);
    RemoveItem(pSecond);
    return true;
}

// --- The step ---

void CInventoryPanel::Update(bool bTapReleased, bool bListShown, bool bAnimateZoom, int32_t x, int32_t y, double fTime,
                             double fStep)
{
    // IsGlideAlive tests just the pointer, so a finished tween blocks further scrolling until it
    // is dropped here. Doing this first lets the next pending step start in the same frame.
    if (m_pScrollTween && m_pScrollTween->m_dStartTime + m_pScrollTween->m_dDuration < m_pScrollTween->m_dCurrentTime)
        m_pScrollTween = nullptr;
    // Plays the steps ScrollToEnd queued, one fast glide at a time: a row three cells short of its
    // end needs three glides.
    if (m_nPendingScrollSteps > 0 && !IsGlideAlive()) {
        --m_nPendingScrollSteps;
        Scroll(m_nPendingScrollDir, true);
    }
    const auto finished = [](const SEffect& effect) { return !effect.pEmitter || effect.pEmitter->m_bFinished; };
    m_FlightEffects.erase(std::remove_if(m_FlightEffects.begin(), m_FlightEffects.end(), finished),
                          m_FlightEffects.end());
    m_cellEffects.erase(std::remove_if(m_cellEffects.begin(), m_cellEffects.end(), finished), m_cellEffects.end());

    const CGameSettings& settings = Settings();
    // The timer runs from 0 up to the animation time, then drops to minus the delay and climbs
    // back. With a time of 0.5 and a delay of 2, the phase goes from 0 to 1 in half a second, then
    // reads -1 for about two seconds.
    m_dCoinTimer += fStep;
    if (m_dCoinTimer < 0.0) {
        m_fCoinPhase = -1.0f;
    } else {
        m_fCoinPhase = static_cast<float>(m_dCoinTimer / settings.GetFloat("coin_animation_time"));
        if (m_fCoinPhase > 1.0f) {
            m_fCoinPhase = 1.0f;
            m_dCoinTimer = -settings.GetFloat("coin_animation_delay");
        }
    }

    // The share of a full fade that fits in this frame: a fade time of 0.25 and a step of 0.05
    // give 0.2, so five frames. Only the selected item's shadow fades; an item let go has its full
    // shadow back at once.
    const float fShadowStep = static_cast<float>(fStep / settings.GetFloat("inventory_shadow_fade_time"));
    for (SItem& item : m_items) {
        if (item.m_pObject != nullptr)
            item.m_fShadowAlpha =
                item.m_pObject == m_pSelected ? std::clamp(item.m_fShadowAlpha - fShadowStep, 0.0f, 1.0f) : 1.0f;
        // The slide is measured in cell widths and shrinks by three a second, so one cell takes a
        // third of a second. The clamp also cuts the larger values RemoveItem adds down to one
        // cell.
        item.m_fSlide = std::clamp(item.m_fSlide - 3.0f * static_cast<float>(fStep), 0.0f, 1.0f);
    }

    if (bListShown)
        m_bListActive = true;
    // The list stays active after it is no longer shown, until its alpha has run down to 0;
    // clearing the flag sooner would cut the fade-out short.
    if (m_bListActive) {
        const float fListStep = static_cast<float>(fStep / settings.GetFloat("classic_ho_inventory_fade_time"));
        m_fListAlpha = std::clamp(m_fListAlpha + (bListShown ? fListStep : -fListStep), 0.0f, 1.0f);
        if (m_fListAlpha <= 0.0f && !bListShown)
            m_bListActive = false;
    }
    // The word list's strokes follow their entries' strike-through.
    AdvanceStrokeEffects();

    if (bAnimateZoom) {
        const float fZoomStep = m_fZoomSpeed * static_cast<float>(fStep);
        for (SItem& item : m_items) {
            // OnHover sets the flag for the cell under the pointer. Once set, the zoom runs to
            // full size even if the pointer leaves, and shrinks after that unless the hover sets
            // it again.
            if (item.m_bZoomIn) {
                item.m_fZoom = std::clamp(item.m_fZoom + fZoomStep, 0.0f, 1.0f);
                if (item.m_fZoom >= 1.0f)
                    item.m_bZoomIn = false;
            } else if (item.m_fZoom != 0.0f) {
                item.m_fZoom = std::max(0.0f, item.m_fZoom - fZoomStep);
            }
        }
    }

    if (m_pQuestHint)
        m_pQuestHint->Update(fTime, fStep);
    if (IsTouch(m_pPartGame))
        UpdateTouchDrag(bTapReleased, x, y);
}

void CInventoryPanel::UpdateTouchDrag(bool bTapReleased, int32_t x, int32_t y)
{
    // Positive when the finger has moved left of the press, which scrolls the row toward its later
    // cells.
    const int32_t dx = m_nDragStartX - x;
    const int32_t dy = m_nDragStartY - y;
    const float fDistance = std::sqrt(static_cast<float>(dx * dx + dy * dy));
    Engine::CGameApplication* pApp = QuestObjectHostOf(*m_pPartGame).GetApplication();
    const bool bDown = pApp->GetInput() != nullptr && pApp->GetInput()->GetMouse().m_buttons[0] != 0;
    // The press becomes a row scroll when the row rests, overflows its cells and has room that
    // way, and the finger went clearly sideways. A dx of 40 with a dy of 10 has slope 0.25 and
    // scrolls; a dy of 25 gives 0.625 and drags the item. Comparing dy with dx first also rules
    // out a zero dx before the division.
    if (m_nPendingScrollSteps == 0 && !IsGlideAlive() && !m_bDragScrolling &&
        static_cast<int32_t>(m_items.size()) > m_nVisibleCount && !m_bDragStarted && !m_bTapped &&
        m_pSelected != nullptr && bDown && fDistance > static_cast<float>(m_nDragThreshold) &&
        std::abs(dy) < std::abs(dx) && std::abs(static_cast<float>(dy) / static_cast<float>(dx)) < 0.5f &&
        ((dx > 0 && m_nFirstVisible < GetMaxFirstVisible()) || (dx < 0 && m_nFirstVisible > 0))) {
        // CancelSelection clears m_bDragScrolling, so the flag has to be set after it.
        CancelSelection(false);
        m_bDragScrolling = true;
    }
    if (!m_bDragScrolling) {
        // A press not yet settled becomes an item drag once it passes the threshold, or a tap if
        // released within it.
        if (m_pSelected != nullptr && !m_bDragStarted && !m_bTapped) {
            if (fDistance > static_cast<float>(m_nDragThreshold))
                MarkDragStarted();
            else if (bTapReleased)
                MarkTapped();
        }
        return;
    }
    // While the finger is down m_nFirstVisible stays put; the new position is worked out once, on
    // release, from the whole travel.
    if (bDown)
        return;
    m_bDragScrolling = false;
    // With cells 80 wide, first cell 2 and a dx of 60, the target is 2.75. That rounds to cell 3,
    // and the row glides from 20 pixels off to rest in 0.125 seconds. A target of 2.25 stays at
    // cell 2 and glides from -20.
    const float fTarget =
        std::clamp(static_cast<float>(m_nFirstVisible) + static_cast<float>(dx) / static_cast<float>(m_nCellWidth),
                   0.0f, static_cast<float>(GetMaxFirstVisible()));
    m_nFirstVisible = static_cast<int32_t>(std::trunc(fTarget));
    const float f = fTarget - std::trunc(fTarget);
    // Within a hundredth of a cell of a whole position the row snaps without a glide.
    const bool bGlide = f > 0.01f && f < 0.99f;
    if (f > 0.5f) {
        ++m_nFirstVisible;
        if (bGlide)
            StartGlide((1.0f - f) * static_cast<float>(m_nCellWidth), 0.5 * (1.0 - f));
    } else if (bGlide) {
        StartGlide(-f * static_cast<float>(m_nCellWidth), 0.5 * f);
    }
}

// --- Effects ---

void CInventoryPanel::AttachEffect(Engine::CGlimEmitterInstance* pEmitter, bool bInList, int32_t nIndex)
{
    if (pEmitter == nullptr)
        return;
    Engine::Geometry::CVector2 position;
    if (bInList) {
        // An effect for a list entry that does not exist is dropped and not kept.
        if (nIndex < 0 || nIndex >= static_cast<int32_t>(m_ListEntries.size()))
            return;
        const Engine::Geometry::CPoint entry = m_ListEntries[static_cast<size_t>(nIndex)];
        // At least one per row, as the width is divided by it. A strip 640 wide with 4 words per
        // row puts the effect 80 pixels right of the entry's start.
        const int32_t nPerRow = std::max(1, Settings().GetInt("classic_hidden_items_per_row"));
        // The list's own line height (scaled as its words are), so the effect lands where the word's stroke runs.
        const int32_t nLineHeight = GetClassicListLineHeight();
        position = {static_cast<float>(entry.x + (m_CellRect.right - m_CellRect.left) / nPerRow / 2),
                    static_cast<float>(entry.y + nLineHeight / 2)};
    } else {
        // GetCellCenter takes any index, so the emitter is placed and kept even when the cell
        // holds no object. Attaching it to the object is what lets SelectItem and RemoveItem stop
        // it later.
        position = GetCellCenter(nIndex);
        if (nIndex >= 0 && nIndex < static_cast<int32_t>(m_items.size()) &&
            m_items[static_cast<size_t>(nIndex)].m_pObject != nullptr)
            m_items[static_cast<size_t>(nIndex)].m_pObject->SetAttachedEffect(pEmitter);
    }
    pEmitter->m_fX = position.x;
    pEmitter->m_fY = position.y;
    pEmitter->m_fZ = 0.0f;
    m_cellEffects.push_back({Engine::CRefPtr<Engine::CGlimEmitterInstance>(pEmitter), bInList});
}

void CInventoryPanel::AddFlightEffect(Engine::CGlimEmitterInstance* pEmitter, bool bToList)
{
    if (pEmitter != nullptr)
        m_FlightEffects.push_back({Engine::CRefPtr<Engine::CGlimEmitterInstance>(pEmitter), bToList});
}

// --- Landing at once ---

void CInventoryPanel::LandPendingParts(double fTime, double fStep)
{
    // The list is copied and emptied first, so the loop walks its own copy even if landing a part
    // adds or removes entries in m_inFlight.
    const std::vector<CQuestObject*> parts = m_inFlight;
    m_inFlight.clear();
    for (CQuestObject* pPart : parts) {
        // A part already appearing in its slot is left to finish by itself, though it is off the
        // list from now on.
        if (pPart->IsAppearingInSlot())
            continue;
        pPart->FinishFlight(false, fTime, fStep);
    }
}

void CInventoryPanel::AddPartInFlight(CQuestObject* pObject)
{
    // Each part is listed once, so LandPendingParts does not finish the same flight twice.
    if (pObject != nullptr && std::find(m_inFlight.begin(), m_inFlight.end(), pObject) == m_inFlight.end())
        m_inFlight.push_back(pObject);
}

void CInventoryPanel::RemovePartInFlight(const CQuestObject* pObject)
{
    // The pointer is only compared, and an object that is not listed changes nothing.
    m_inFlight.erase(std::remove(m_inFlight.begin(), m_inFlight.end(), pObject), m_inFlight.end());
}
