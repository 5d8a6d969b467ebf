// The hidden-object list of a location: the objects it lists under their names, the strike-through of found
// entries, the pages of a word list, the row of a picture list, and the scene's win.

#include "engine/app/GameApplication.h"
#include "engine/core/Exception.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/Logger.h"
#include "engine/graphics/Font.h"
#include "engine/values/GameSettings.h"
#include "game/logic/QuestControllers.h"
#include "game/part/QuestObjectHost.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestObject.h"
#include "sdk/place/PlaceFile.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

bool IsActive(const CQuestObject* pObject) { return pObject->IsActive(); }
bool IsLeft(const CQuestObject* pObject) { return !pObject->IsPickedUp(); }

// An entry counts as listed while at least one of its objects is active. The functions below walk
// m_hoGroups and number only the listed entries, so with groups A, B, C and no active object in B,
// C has listed index 1 although its group index is 2. States, counts, visibility and appearance go
// by the listed index, while names and availability go by the group index.
bool IsListed(const std::vector<CQuestObject*>& group) { return std::any_of(group.begin(), group.end(), IsActive); }

int32_t CountOf(const std::vector<CQuestObject*>& group, bool (*pTest)(const CQuestObject*))
{
    return static_cast<int32_t>(std::count_if(group.begin(), group.end(), pTest));
}

template <class T>
T* Slot(std::vector<T>& values, int32_t nIndex)
{
    // An index outside the vector yields null, so callers skip the entry instead of reading past
    // the end. The pointer is good only until the vector is resized. The helper cannot serve
    // std::vector<bool>, whose elements have no address of their own.
    return nIndex >= 0 && static_cast<size_t>(nIndex) < values.size() ? &values[static_cast<size_t>(nIndex)] : nullptr;
}

float MoveTowards(float fValue, bool bUp, float fDelta)
{
    // The clamp also absorbs the -1 that AddHOItem stores: the first small step from -1 lands on
    // 0, whichever direction is asked for.
    return std::clamp(bUp ? fValue + fDelta : fValue - fDelta, 0.0f, 1.0f);
}

// Display position p of a small touch screen's word list shows the entry of width rank kWidthRank[p].
constexpr std::array<int32_t, 12> kWidthRank = {8, 1, 9, 10, 0, 11, 4, 3, 5, 6, 2, 7};

}  // namespace

// --- Building and starting ---

void CQuestLocationController::ClearHOList()
{
    // The arrays are parallel and must be emptied together, or old states and counts would be read
    // for the entries of the next list. Only pointers are dropped here; the objects themselves are
    // not deleted.
    m_hoObjects.clear();
    m_hoNames.clear();
    m_hoGroups.clear();
    m_hoAvailability.clear();
    m_hoStates.clear();
    m_hoVisible.clear();
    m_hoAppearance.clear();
    m_hoEntryCounts.clear();
    m_hoDisplayIndex.clear();
    m_nListedEntryCount = 0;
}

void CQuestLocationController::AddHOItem(CQuestObject* pObject, const Engine::CString& name)
{
    if (pObject == nullptr)
        return;
    // Each object goes in here even when its name is already known, because StartHOPlay collects
    // the objects to find from this flat list and not from the groups.
    m_hoObjects.push_back(pObject);
    // A listed object is found through the list: its click and its flight go to its word.
    pObject->MakeHOItem(name);
    // Objects with the same name share one entry. Adding A, B, A gives two names and the groups
    // {A, A} and {B}, in the order the names first appeared.
    const auto it = std::find(m_hoNames.begin(), m_hoNames.end(), name);
    if (it != m_hoNames.end()) {
        m_hoGroups[static_cast<size_t>(it - m_hoNames.begin())].push_back(pObject);
        return;
    }
    // A new name takes one slot in each array that OnHOItemFound and UpdateHOList index. There can
    // never be more listed entries than names, so slots sized by name are enough for the listed
    // index too. Entry counts and the display index are not extended here; StartHOList and
    // RebuildHODisplayIndex fill them.
    m_hoNames.push_back(name);
    m_hoAvailability.push_back(-1.0f);
    m_hoStates.push_back(-1.0f);
    m_hoVisible.push_back(false);
    m_hoAppearance.push_back(-1.0f);
    m_hoGroups.push_back({pObject});
}

void CQuestLocationController::StartHOList(bool bPictureList)
{
    // Without a game or an inventory panel the page size keeps its previous value.
    if (GetGame() != nullptr) {
        if (Engine::CRefPtr<CInventoryPanel> pInventory = GetObjectHost().GetInventoryPanel())
            m_nPageSize = pInventory->GetVisibleInList();
    }
    m_fHOPlayTime = 0.0;
    m_bPictureList = bPictureList;
    m_nPageCursor = 0;
    m_nEmptyClicks = 0;
    m_nFreezes = 0;
    m_nHOHintsUsed = 0;
    m_hoEntryCounts.assign(m_hoNames.size(), 0);
    int32_t nListed = 0;
    // Listed entries are packed to the front of the arrays. The starting count is the number of
    // active objects, and entries without one are passed over without using up an index.
    for (const std::vector<CQuestObject*>& group : m_hoGroups) {
        const int32_t nActive = CountOf(group, IsActive);
        if (nActive == 0 || static_cast<size_t>(nListed) >= m_hoEntryCounts.size())
            continue;
        // A picture list shows its entries at once, while a word list opens on its first page:
        // with a page size of 5, entries 0 to 4 are visible. Appearance is set straight to 1 or 0,
        // so the first page does not fade in.
        const bool bVisible = bPictureList || nListed < m_nPageSize;
        m_hoEntryCounts[static_cast<size_t>(nListed)] = nActive;
        if (static_cast<size_t>(nListed) < m_hoVisible.size())
            m_hoVisible[static_cast<size_t>(nListed)] = bVisible;
        if (float* pAppearance = Slot(m_hoAppearance, nListed))
            *pAppearance = bVisible ? 1.0f : 0.0f;
        ++nListed;
    }
    // Only a word list on touch play with device profile 1 or 2 is rearranged. This has to follow
    // the loop above, since ShowWordList overwrites the entry counts to match the new order.
    if (!bPictureList && GetGame() != nullptr && GetObjectHost().IsTouchPlay()) {
        const int32_t nDevice = GetObjectHost().GetApplication()->GetDeviceProfile();
        if (nDevice == 1 || nDevice == 2)
            ShowWordList(0);
    }
    m_nListedEntryCount = nListed;
}

void CQuestLocationController::RebuildHODisplayIndex()
{
    // The map is keyed by the first object of each listed group, which is also the key
    // LayoutPictureList looks up. It must be rebuilt after groups change or an object's activity
    // alters which entries are listed; a head missing from it is laid out as not yet found.
    m_hoDisplayIndex.clear();
    int32_t nListed = 0;
    for (const std::vector<CQuestObject*>& group : m_hoGroups) {
        if (IsListed(group))
            m_hoDisplayIndex[group.front()] = nListed++;
    }
}

void CQuestLocationController::ShowWordList(int32_t nShown)
{
    if (GetGame() == nullptr)
        return;
    const Engine::CLocaleManager& locale = GetObjectHost().GetLocale();
    Engine::Graphics::CFont* pFont = GetObjectHost().GetTextFont().Get();
    // Widest first; entries of equal width keep their order.
    std::vector<std::pair<float, size_t>> widths;
    int32_t nListed = 0;
    for (size_t n = 0; n < m_hoGroups.size(); ++n) {
        const std::vector<CQuestObject*>& group = m_hoGroups[n];
        float fWidth = 0.0f;
        if (IsListed(group)) {
            ++nListed;
            // Width is measured on the localized text, so the order of the words depends on the
            // language. The "x3" suffix of an entry with three objects is measured as well, and
            // can move it ahead of a slightly longer single word.
            Engine::CString text = locale.FindString(group.front()->GetName());
            if (group.size() > 1)
                text += Engine::CString::Format("x%i", static_cast<int32_t>(group.size()));
            fWidth = pFont != nullptr ? pFont->MeasureText(text, 16.0f, 1.0f) : 0.0f;
        }
        // Unlisted groups are kept with width 0 so that they survive the reordering; they sort
        // behind words that have a measured width.
        widths.emplace_back(fWidth, n);
    }
    std::stable_sort(
        widths.begin(), widths.end(),
        [](const std::pair<float, size_t>& a, const std::pair<float, size_t>& b) { return a.first > b.first; });

    // The arrangement table has exactly 12 places, so any other number of listed entries is
    // refused. The words are logged with their active counts before the throw, which shows which
    // names were merged. This check also guarantees that each rank in the table is a valid index
    // into widths.
    if (nListed != static_cast<int32_t>(kWidthRank.size())) {
        for (size_t n = 0; n < m_hoGroups.size(); ++n) {
            if (IsListed(m_hoGroups[n]))
                Engine::CLogger::GetInstance().Printf("word %s x %i", m_hoNames[n].CStr(),
                                                      CountOf(m_hoGroups[n], IsActive));
        }
        const Engine::CString placeName = m_pPlace ? m_pPlace->GetPath() : m_name;
        throw Engine::CException("Проверьте ХО %s (picture=%i)! Одинаковые слова в переводе (Locale.xml)",
                                 placeName.CStr(), nShown);
    }

    std::vector<Engine::CString> names;
    std::vector<std::vector<CQuestObject*>> groups;
    for (size_t p = 0; p < widths.size(); ++p) {
        // Position 0 takes rank 8, the ninth widest word, while the widest, rank 0, lands at
        // position 4 and the narrowest listed one, rank 11, at position 5. Positions from 12 on,
        // which exist only when there are unlisted groups, keep their sorted order.
        const size_t nRank = p < kWidthRank.size() ? static_cast<size_t>(kWidthRank[p]) : p;
        const size_t nEntry = widths[nRank].second;
        names.push_back(m_hoNames[nEntry]);
        groups.push_back(m_hoGroups[nEntry]);
    }
    // Names and groups are replaced with the same permutation, so name n still belongs to group n.
    m_hoNames = std::move(names);
    m_hoGroups = std::move(groups);
    for (size_t p = 0; p < m_hoGroups.size() && p < m_hoEntryCounts.size(); ++p)
        m_hoEntryCounts[p] = CountOf(m_hoGroups[p], IsLeft);
}

// --- Finds and counts ---

int32_t CQuestLocationController::FindHOEntry(const CQuestObject* pObject) const
{
    int32_t nListed = 0;
    for (const std::vector<CQuestObject*>& group : m_hoGroups) {
        if (!IsListed(group))
            continue;
        // The object itself need not be active: it is found as long as another object keeps its
        // group listed. An object in no listed group gives -1.
        if (std::find(group.begin(), group.end(), pObject) != group.end())
            return nListed;
        ++nListed;
    }
    return -1;
}

void CQuestLocationController::OnHOItemFound(CQuestObject* pObject)
{
    // The object is marked and leaves m_itemsToFind even if no listed entry holds it; only the
    // strike-through depends on the entry.
    pObject->MarkDone();
    m_itemsToFind.erase(std::remove(m_itemsToFind.begin(), m_itemsToFind.end(), pObject), m_itemsToFind.end());
    const int32_t nEntry = FindHOEntry(pObject);
    if (nEntry >= 0)
        OnHOItemFound(nEntry);
}

void CQuestLocationController::OnHOItemFound(int32_t nEntry)
{
    // An index the list does not hold is no find at all.
    if (m_bHOWon || nEntry < 0 || nEntry >= m_nListedEntryCount)
        return;
    float* pState = Slot(m_hoStates, nEntry);
    const int32_t* pCount = Slot(m_hoEntryCounts, nEntry);
    if (pState == nullptr || pCount == nullptr)
        return;
    const Engine::CRefPtr<CInventoryPanel> pInventory =
        GetGame() != nullptr ? GetObjectHost().GetInventoryPanel() : Engine::CRefPtr<CInventoryPanel>();
    if (pInventory)
        pInventory->StartStrokeEffect("item_inv_ho_stroke", nEntry);
    *pState = 0.0f;
    // The count is not recomputed here. It holds what RefreshHOCounts or UpdateHOList last wrote,
    // so the extra effect appears only if one of them has already brought it to 0.
    if (*pCount == 0) {
        if (GetGame() != nullptr && pInventory)
            pInventory->AttachEffect(GetObjectHost().CreateInventoryEffect("item_inv_ho").Get(), true, nEntry);
    }
}

void CQuestLocationController::RefreshHOCounts()
{
    int32_t nListed = 0;
    for (const std::vector<CQuestObject*>& group : m_hoGroups) {
        if (!IsListed(group))
            continue;
        // Counts the objects not yet picked up, active or not, whereas StartHOList begins with the
        // active ones.
        if (int32_t* pCount = Slot(m_hoEntryCounts, nListed))
            *pCount = CountOf(group, IsLeft);
        ++nListed;
    }
}

void CQuestLocationController::ResetHOStates()
{
    int32_t nListed = 0;
    for (const std::vector<CQuestObject*>& group : m_hoGroups) {
        if (!IsListed(group))
            continue;
        // Sets the states without animation: an entry with objects left returns to -1, which also
        // cancels a running stroke, and an exhausted one jumps to the end of its stroke. In a
        // picture list the exhausted entry's pictures are scaled to 0 as well, because
        // LayoutPictureList skips entries in that state and would not shrink them.
        const bool bLeft = CountOf(group, IsLeft) != 0;
        if (float* pState = Slot(m_hoStates, nListed))
            *pState = bLeft ? -1.0f : m_fStrokeEnd;
        if (!bLeft && m_bPictureList) {
            for (CQuestObject* pObject : group)
                pObject->ScaleHOListEntry(0.0f);
        }
        ++nListed;
    }
}

// --- Pages of a word list ---

bool CQuestLocationController::IsWordPageDone() const
{
    // A page is done when each visible entry has reached m_fStrokeEnd. With nothing visible the
    // answer is false, so an empty page does not trigger a page turn.
    bool bAnyVisible = false;
    for (size_t i = 0; i < m_hoVisible.size(); ++i) {
        if (!m_hoVisible[i])
            continue;
        bAnyVisible = true;
        if (i >= m_hoStates.size() || m_hoStates[i] < m_fStrokeEnd)
            return false;
    }
    return bAnyVisible;
}

void CQuestLocationController::NextWordPage()
{
    const int32_t nEntries = std::min(m_nListedEntryCount, static_cast<int32_t>(m_hoVisible.size()));
    // On the last page nothing changes, so its struck words stay in view.
    if (m_nPageCursor + m_nPageSize >= nEntries)
        return;
    // Earlier pages stay hidden before the page shown now: that run of visible entries is cleared, and the next page
    // starts where it ends.
    int32_t nStart = 0;
    while (nStart < nEntries && !m_hoVisible[static_cast<size_t>(nStart)])
        ++nStart;
    if (nStart == nEntries)
        nStart = 0;
    while (nStart < nEntries && m_hoVisible[static_cast<size_t>(nStart)]) {
        m_hoVisible[static_cast<size_t>(nStart)] = false;
        ++nStart;
    }
    // The visible run reached the end of the list, so the page is shown again from the cursor.
    // With 11 entries and a page size of 5, the second page is 5 to 10 and the cursor is 5; the
    // next call clears that run and brings it back. Otherwise the last entry would stay hidden,
    // and UpdateHOList requires it to be visible for completion.
    if (nStart == nEntries)
        nStart = m_nPageCursor;
    // A page shows one entry more than its size.
    for (int32_t i = nStart; i < nEntries && i <= nStart + m_nPageSize; ++i)
        m_hoVisible[static_cast<size_t>(i)] = true;
    // The cursor moves by the page size although a later page can hold one entry more. With 12
    // entries and a size of 5, the pages are 0 to 4, 5 to 10 and 11, while the cursor goes 0, 5,
    // 10.
    m_nPageCursor += m_nPageSize;
}

// --- The step ---

bool CQuestLocationController::UpdateHOList(double fStep)
{
    if (GetGame() == nullptr)
        return false;
    IQuestObjectHost& part = GetObjectHost();
    const float dt = static_cast<float>(fStep);
    // The setting is the time a state needs to advance by 1. At 0.5 the speed is 2 per unit of
    // time, so a stroke goes from 0 to 1 in half a unit.
    const float fSpeed = 1.0f / static_cast<float>(part.ReadSetting(m_bPictureList ? "picture_hidden_stroke_amount_time"
                                                                                   : "hidden_stroke_amount_time"));
    // Availability and appearance move only for a word list in the location where the player is.
    // Strokes advance regardless.
    const bool bShownHere = !m_bPictureList && part.GetPlayerLocation() == this;
    int32_t nListed = 0;
    for (size_t n = 0; n < m_hoGroups.size(); ++n) {
        const std::vector<CQuestObject*>& group = m_hoGroups[n];
        const bool bListed = IsListed(group);
        const int32_t i = nListed;
        if (bShownHere) {
            const int32_t nLeft = CountOf(group, IsLeft);
            // Covered means that objects are left and each of them is covered. The test on nLeft
            // is needed because all_of would also be true for a group that is entirely picked up.
            const bool bCovered =
                nLeft != 0 && std::all_of(group.begin(), group.end(), [](const CQuestObject* pObject) {
                    return pObject->IsPickedUp() || pObject->IsCovered();
                });
            // This array is indexed by the group, not by the listed index. A full change takes
            // about 1.5 units of time at 0.66 per unit, against 1 unit for appearance.
            if (float* pAvailability = Slot(m_hoAvailability, static_cast<int32_t>(n)))
                *pAvailability = MoveTowards(*pAvailability, bCovered, 0.66f * dt);
            if (bListed) {
                if (float* pAppearance = Slot(m_hoAppearance, i))
                    *pAppearance = MoveTowards(
                        *pAppearance,
                        static_cast<size_t>(i) < m_hoVisible.size() && m_hoVisible[static_cast<size_t>(i)], dt);
            }
        }
        if (!bListed)
            continue;
        // The index must advance before the early continue below, or the entries that follow would
        // use the wrong slots.
        ++nListed;
        float* pState = Slot(m_hoStates, i);
        if (pState == nullptr)
            continue;
        // At mid-stroke the count drops; an entry with objects left waits for its next find.
        if (*pState >= 1.0f) {
            const int32_t nLeft = CountOf(group, IsLeft);
            if (int32_t* pCount = Slot(m_hoEntryCounts, i))
                *pCount = nLeft;
            if (nLeft != 0)
                *pState = -1.0f;
        }
        // The test for 1 above sees the value stored by the previous step, so the count changes
        // one step after the state reaches 1. An entry with nothing left runs on to m_fStrokeEnd
        // and stays there, which is what completion and page turning look for.
        if (*pState != -1.0f)
            *pState = std::clamp(*pState + fSpeed * dt, 0.0f, m_fStrokeEnd);
    }
    // The page turns before completion is tested, so the test below sees the visibility of the new
    // page.
    if (!m_bPictureList && IsWordPageDone())
        NextWordPage();

    const auto nStruck =
        std::count_if(m_hoStates.begin(), m_hoStates.end(), [this](float fState) { return fState >= m_fStrokeEnd; });
    // A word list also needs at least one entry and its last entry visible. A picture list has no
    // such condition, so one without listed or struck entries counts as complete at once.
    bool bComplete = nStruck == m_nListedEntryCount;
    if (!m_bPictureList)
        bComplete = bComplete && m_nListedEntryCount > 0 &&
                    static_cast<size_t>(m_nListedEntryCount - 1) < m_hoVisible.size() &&
                    m_hoVisible[static_cast<size_t>(m_nListedEntryCount - 1)];
    // The deferred summators are fired on each call that finds the list complete, not just on the
    // first.
    if (bComplete)
        part.FireDeferredSummators();
    return bComplete;
}

// --- The row of a picture list ---

void CQuestLocationController::LayoutPictureList()
{
    if (GetGame() == nullptr)
        return;
    IQuestObjectHost& part = GetObjectHost();
    const Engine::CRefPtr<CInventoryPanel> pInventory = part.GetInventoryPanel();
    if (!pInventory)
        return;
    const CInventoryPanel& panel = *pInventory;
    const Engine::Geometry::CPoint first =
        panel.GetGridCellCenter(0, panel.GetPictureWidth(), panel.GetPictureHeight());
    const Engine::Geometry::CPoint second =
        panel.GetGridCellCenter(1, panel.GetPictureWidth(), panel.GetPictureHeight());
    // The distance between the centres of two neighbouring cells is the width of one slot in the
    // row.
    const int32_t w = second.x - first.x;
    const float fRowY = static_cast<float>(first.y + 10);
    int32_t nCapacity = panel.GetPictureColumns();
    if (part.IsTouchPlay() && part.GetApplication()->GetDeviceProfile() == 2)
        ++nCapacity;
    // Centre of the first slot when a full row is centred in the cell rectangle. With the middle
    // at 500, six columns and w = 100, this gives 500 - 300 + 50 = 250, and the sixth slot is
    // centred at 750.
    float x = static_cast<float>((panel.GetCellRect().left + panel.GetCellRect().right) / 2 -
                                 panel.GetPictureColumns() * w / 2 + w / 2);

    // An object still flying to the list must follow its slot as the row moves. Call this after
    // PlaceHOListEntry, since it reads the list position and converts it through the HUD
    // transform.
    const auto aimFlight = [&part](CQuestObject& object) {
        if (object.IsFlying())
            object.RetargetFlight(part.GetHudTransform().TransformPoint(object.GetHOListPosition()));
    };
    int32_t nPlaced = 0;
    CQuestObject* pLast = nullptr;
    for (const std::vector<CQuestObject*>& group : m_hoGroups) {
        if (!IsListed(group))
            continue;
        // The first object of the group stands for the whole entry in the row.
        CQuestObject& object = *group.front();
        const auto it = m_hoDisplayIndex.find(&object);
        const float* pState = it != m_hoDisplayIndex.end() ? Slot(m_hoStates, it->second) : nullptr;
        const float s = pState != nullptr ? *pState : -1.0f;
        // A finished entry takes no slot and leaves its object's position and scale as they were.
        if (s == m_fStrokeEnd)
            continue;
        // The picture shrinks during the first part of the stroke, so a state of 0.25 gives a
        // scale of 0.75. From 1 on it is 0, and the gap starts to close.
        if (s == -1.0f)
            object.ScaleHOListEntry(1.0f);
        else if (s >= 0.0f && s <= 1.0f)
            object.ScaleHOListEntry(1.0f - s);
        else if (s > 1.0f && s < 2.0f)
            object.ScaleHOListEntry(0.0f);
        object.PlaceHOListEntry({x, fRowY});
        object.ShowHOCounter(nPlaced < nCapacity && !object.IsFound());
        aimFlight(object);
        // A struck entry's slot closes as its stroke ends.
        x += s >= 1.0f && s <= 2.0f ? (2.0f - s) * static_cast<float>(w) : static_cast<float>(w);
        ++nPlaced;
        pLast = &object;
    }
    // With several entries placed, the last one has its counter hidden. A single remaining entry
    // shows its counter and moves to the middle of the row: with first.x = 100, w = 100 and a
    // capacity of 6 it goes to 350, halfway between 100 and 600. Its flight is aimed again because
    // the position has just changed.
    if (nPlaced > 1) {
        pLast->ShowHOCounter(false);
    } else if (nPlaced == 1) {
        pLast->ShowHOCounter(true);
        pLast->PlaceHOListEntry({static_cast<float>(first.x + (nCapacity - 1) * w / 2),
                                 fRowY + static_cast<float>(part.ReadSetting("picture_hidden_last_object_delta_y"))});
        aimFlight(*pLast);
    }
}

// --- Queries ---

bool CQuestLocationController::IsHOGroupMarked(const CQuestObject* pObject) const
{
    // True when the object's entry is on a page now shown. For a picture list this holds for each
    // listed entry after StartHOList.
    const int32_t nEntry = FindHOEntry(pObject);
    return nEntry >= 0 && static_cast<size_t>(nEntry) < m_hoVisible.size() && m_hoVisible[static_cast<size_t>(nEntry)];
}

bool CQuestLocationController::IsHOEntryAnimating(const CQuestObject* pObject) const
{
    // The row draws an entry by its head: every object of the entry is offered by the head's picture.
    const auto it = std::find_if(m_hoGroups.begin(), m_hoGroups.end(), [pObject](const std::vector<CQuestObject*>& group) {
        return std::find(group.begin(), group.end(), pObject) != group.end();
    });
    if (pObject == nullptr || it == m_hoGroups.end())
        return false;
    const CQuestObject& head = *it->front();
    // The product is 0 if either the scale or the counter's alpha is, so an entry whose picture
    // has shrunk away gives false even while its slot is still closing.
    return head.IsHOCounterShown() && head.GetHOListScale() * head.GetHOCounterAlpha() > 0.001f;
}

// --- The win ---

void CQuestLocationController::OnHOWin()
{
    const LogicSDK::CLogicBlock* pBlock = nullptr;
    // If the controller is of another type, the cast gives null: the layer name is then asked for
    // without a block, and nothing is marked completed.
    auto* pController = Engine::DynamicCast<CQuestActionObjectController>(m_pHOController);
    if (pController != nullptr)
        pBlock = pController->GetBlock();
    if (GetGame() != nullptr) {
        Engine::CLogger& log = Engine::CLogger::GetInstance();
        const int32_t nChapter = GetObjectHost().GetChapterPosition();
        const Engine::CString layer = LayerNameOf(pBlock);
        // For chapter 2 and a layer named "room", the time is logged under
        // CHAPTER2_HO_WIN_<room>_TIME. The values must be logged before the counters are reset
        // below.
        const auto key = [&](const char* pSuffix) {
            return Engine::CString::Format("CHAPTER%i_HO_WIN_<%s>%s", nChapter, layer.CStr(), pSuffix);
        };
        log.SurveyFloat(key("").CStr(), static_cast<float>(GetObjectHost().GetChapterPlayTime()));
        log.SurveyFloat(key("_TIME").CStr(), static_cast<float>(m_fHOPlayTime));
        log.SurveyInt(key("_EMPTY_CLICKS").CStr(), m_nEmptyClicks);
        log.SurveyInt(key("_FREEZ").CStr(), m_nFreezes);
        log.SurveyInt(key("_HINT").CStr(), m_nHOHintsUsed);
    }
    m_fHOPlayTime = 0.0;
    m_nEmptyClicks = 0;
    m_nFreezes = 0;
    m_nHOHintsUsed = 0;
    // From here on OnHOItemFound ignores finds by index, so no new stroke starts after the effects
    // are cleared.
    m_bHOWon = true;
    if (GetGame() != nullptr) {
        if (const Engine::CRefPtr<CInventoryPanel> pInventory = GetObjectHost().GetInventoryPanel())
            pInventory->ClearStrokeEffects();
    }
    if (pController != nullptr)
        pController->MarkCompleted();
    // Dropped only after MarkCompleted, so another call finds no controller to complete.
    m_pHOController = nullptr;
}

void CQuestLocationController::StartHOPlay()
{
    // Takes the objects active at this moment; one activated later is not added. Empty clicks and
    // freezes are not reset here but in StartHOList and OnHOWin.
    m_itemsToFind.clear();
    for (CQuestObject* pObject : m_hoObjects)
        if (pObject->IsActive())
            m_itemsToFind.push_back(pObject);
    m_bHOPlaying = true;
    m_fHOPlayTime = 0.0;
    m_nHOHintsUsed = 0;
}
