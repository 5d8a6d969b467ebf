#pragma once
// The hints the hint search collects: one entry per thing the player could be pointed at, with a kind and a
// priority, and the list that orders them and picks one of the best at random. The search over the chapter's graph
// (QuestHintSearch.cpp) fills the list from the current location and the inventory.

#include "engine/core/Referenced.h"
#include "engine/core/Vector.h"
#include "engine/core/String.h"
#include "engine/reflection/TypeNode.h"

#include <cstdint>
#include <vector>

namespace Engine {
class CRandom;
}

class CInventoryPanel;
class CPartGame;
class CQuestLocationController;
class CQuestObject;

class CQuestHintEntry {
    QV_CLASS_TYPE_NODE(CQuestHintEntry)
public:
    static constexpr int32_t kKindObject = 1;
    static constexpr int32_t kKindPage = 2;
    // No pass makes it; the auto-play step hands it to the open puzzle.
    static constexpr int32_t kKindAutoPlay = 3;
    static constexpr int32_t kKindTarget = 4;
    static constexpr int32_t kKindText = 5;
    static constexpr int32_t kKindObjectPair = 6;

    explicit CQuestHintEntry(int32_t nPriority, int32_t nKind = kKindObject) : m_nKind(nKind), m_nPriority(nPriority) {}
    virtual ~CQuestHintEntry() = default;
    CQuestHintEntry(const CQuestHintEntry&) = default;
    CQuestHintEntry& operator=(const CQuestHintEntry&) = default;

    // Kind 1: points at the object, handing the data back to whoever shows the hint.
    void PointAt(CQuestObject* pObject, CQuestObject* pData)
    {
        m_pObject = pObject;
        m_pData = pData;
    }
    // Kind 1 of the location walk: the way leads through the exit of the value.
    void LeadThroughExit(int32_t nExitValue) { m_nReserved = nExitValue; }
    // Kind 4: the values the puzzle reads back, and its data.
    void AimAt(int32_t nValue1, int32_t nValue2, CQuestObject* pData)
    {
        m_nValue1 = nValue1;
        m_nValue2 = nValue2;
        m_pData = pData;
    }
    // Kind 5: the text shown.
    void ShowText(const Engine::CString& text)
    {
        m_bHasText = true;
        m_text = text;
    }
    // Kind 6: the two objects of the pair.
    void PairObjects(CQuestObject* pFirst, CQuestObject* pSecond)
    {
        m_pData = pFirst;
        m_pObject2 = pSecond;
    }

    Engine::CString GetText() const { return m_text; }
    int32_t GetKind() const { return m_nKind; }
    int32_t GetPriority() const { return m_nPriority; }
    CQuestObject* GetObject() const { return m_pObject; }
    int32_t GetExitValue() const { return m_nReserved; }
    int32_t GetValue1() const { return m_nValue1; }
    int32_t GetValue2() const { return m_nValue2; }
    CQuestObject* GetData() const { return m_pData; }
    CQuestObject* GetObject2() const { return m_pObject2; }
    bool HasText() const { return m_bHasText; }

private:
    int32_t m_nKind = kKindObject;
    // Larger is preferred.
    int32_t m_nPriority;
    // Kind 1: the object to point at.
    CQuestObject* m_pObject = nullptr;
    // Kind 1 of the location walk: the value of the exit it leads through.
    int32_t m_nReserved = 0;
    // Kind 4: the values the puzzle reads back.
    int32_t m_nValue1 = 0;
    int32_t m_nValue2 = 0;
    // Kinds 1 and 4: handed back to whoever shows the hint; kind 6: the first object of the pair.
    CQuestObject* m_pData = nullptr;
    // Kind 6: the second object of the pair.
    CQuestObject* m_pObject2 = nullptr;
    bool m_bHasText = false;
    Engine::CString m_text;
};

class CQuestHintList : public Engine::CReferenced {
public:
    // Priorities of the search's entries: inside the current location, and on the way to another one. The open
    // puzzle's hint slot gets kPuzzleValue.
    static constexpr int32_t kPriorityHere = 1;
    static constexpr int32_t kPriorityElsewhere = 0;
    static constexpr int32_t kPuzzleValue = 2;

    // Not counted: the game part owns the list.
    explicit CQuestHintList(CPartGame* pOwner) : m_pOwner(pOwner) {}

    static Engine::ClassTypeNode* GetStaticType();
    Engine::ClassTypeNode* GetType() const override;

    void Clear();
    // A new entry of the priority and kind at the end; the list must be indexed again before the next pick.
    CQuestHintEntry& Append(int32_t nPriority, int32_t nKind);
    void AddObjectHint(int32_t nPriority, CQuestObject* pObject, CQuestObject* pData);
    void AddTextHint(int32_t nPriority, const Engine::CString& text);
    // Combining two inventory items; always of priority 1.
    void AddObjectPairHint(CQuestObject* pObject, CQuestObject* pObject2);

    // Orders the entries by descending priority; entries of equal priority keep their entry order.
    void Reset();
    // An index into the order among the leading entries of equal priority: 0 without a draw when there is one,
    // else one draw modulo their number; -1 when the list is empty or not indexed.
    int32_t PickRandomTop(Engine::CRandom& random) const;
    // The entry at a position of the order.
    const CQuestHintEntry& GetOrdered(int32_t nIndex) const { return m_entries[m_order[nIndex]]; }

    const std::vector<CQuestHintEntry>& GetEntries() const { return m_entries; }
    const std::vector<std::size_t>& GetOrder() const { return m_order; }
    bool IsIndexed() const { return m_bIndexed; }
    CPartGame* GetOwner() const { return m_pOwner; }

    // --- The search over the chapter's graph; bAdd clear only tests ---
    // Clears the list and runs the passes until one finds something.
    bool Search(CQuestLocationController* pLocation, bool bAdd);
    // The current location's open puzzle's own hints.
    bool AddPuzzleHints(bool bAdd);
    // Pairs of inventory items that meet in one action.
    bool AddCombineHints(bool bAdd);
    // Objects of the location to click or pick up.
    bool AddLocationObjectHints(CQuestLocationController* pLocation, bool bAdd);
    // Puzzles, mini-games and hidden-object scenes of the location that are ready.
    bool AddActionObjectHints(CQuestLocationController* pLocation, bool bAdd);
    // Inventory items that can be used in the location.
    bool AddInventoryUseHints(CQuestLocationController* pLocation, bool bAdd);
    // The walk to the locations reachable from this one; each location is entered once.
    bool AddLocationHints(CQuestLocationController* pLocation, std::vector<CQuestLocationController*>& visited,
                          bool bAdd);
    // The object of the location the item's first hinted use is for (as the use pass finds it), null for none.
    CQuestObject* FindUseTarget(const CQuestObject& item, const CQuestLocationController* pLocation) const;
    // False when a hint-blocked action hands the object out.
    bool IsObjectHintable(const CQuestObject& object) const;
    // Shows a hint on the current location; false when it is shown already, and when the object's own visual
    // shows it without a window; the caller resets the hint charge on true.
    bool ShowObjectHint(CQuestObject* pObject, intptr_t nValue, bool bFlag);
    // The open quests reachable from the location, for the chapter map.
    int32_t CountLocationQuests(CQuestLocationController* pLocation);
    // The open quests of one location; an action object in counted is not counted again.
    int32_t CountOpenQuests(CQuestLocationController* pLocation, std::vector<const void*>& counted);
    Engine::CRefPtr<CInventoryPanel> GetInventory() const;

    // The step of every update: entries found before the graph moved on are dropped; an automatic hint of this
    // step shows a hint, or under automatic play lets queued work run out and uses the object the search points
    // at (the mouse goes there), or, with nothing to point at, takes the map command while the map may open.
    void Update(const Engine::Geometry::CVector2& pointer, bool bPress, bool bMayOpen, double fGameTime,
                double fGameStep);

private:
    bool AddLocationObjectSweeps(CQuestLocationController* pLocation, bool bHiddenObjectMode, bool bAdd);
    int32_t CountReachableQuests(CQuestLocationController* pLocation,
                                 std::vector<CQuestLocationController*>& visited, std::vector<const void*>& counted);
    // The locations the object's handing-out actions lead to.
    std::vector<CQuestLocationController*> LinkedLocations(const CQuestObject& object) const;

    CPartGame* m_pOwner;
    std::vector<CQuestHintEntry> m_entries;
    // Indices into m_entries: an append may move the entries.
    std::vector<std::size_t> m_order;
    bool m_bIndexed = false;
};
