// The hint search: what the player can do next, found by walking the chapter's graph from the current location and
// the inventory, and the hint list's step (the automatic hint on top of it is the game part's). The search reads
// the chapter through the game part's object and logic hosts and never throws: every
// property is tested for presence first, a block without controller counts as one that blocks nothing, and a
// condition that cannot be evaluated ends only the path through it.

#include "engine/core/Exception.h"
#include "engine/core/Logger.h"
#include "engine/core/Random.h"
#include "engine/core/Vector.h"
#include "game/dialogs/QuestTutorial.h"
#include "game/logic/QuestControllers.h"
#include "game/logic/QuestHintList.h"
#include "game/part/LogicWalks.h"
#include "game/part/QuestLogicHost.h"
#include "game/part/QuestObjectHost.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestObject.h"
#include "sdk/logic/LogicGraph.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceInstance.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

using LogicSDK::CLogicBlock;
using LogicSDK::CLogicConnector;
using LogicSDK::CLogicConnectorList;

namespace {

// Connector flags the search reads: an action hands the object out; a use reaches its target object.
constexpr int32_t kFlagHandsOut = 0x10;
constexpr int32_t kFlagsUseReachesTarget = 0x04 | 0x40;

// The lists the search walks: an item's uses and an action's own effect (0), what hands a block out (1), what an
// action leads to (2); a condition's true (1) and false (2) outputs.
constexpr int32_t kListUse = 0;
constexpr int32_t kListIn = 1;
constexpr int32_t kListOut = 2;
constexpr int32_t kListHandedBy = 2;
constexpr int32_t kHintSearchListTrue = 1;
constexpr int32_t kHintSearchListFalse = 2;

// The hint picture of the objects whose cursor shows a way (to another location, back, or an arrow towards an edge):
// the hint points the way with the picture "hint_%i" of that number.
struct SKindVisual {
    int32_t nKindId;
    int32_t nVisual;
};
constexpr SKindVisual kKindVisuals[] = {{3, 0}, {10, 1}, {20, 3}, {21, 2}, {22, 6}, {23, 7}, {24, 4}, {25, 5}};

CLogicConnectorList* ListOf(const CLogicBlock* pBlock, int32_t nList)
{
    return pBlock != nullptr ? pBlock->GetMaster()->GetList(nList) : nullptr;
}

int32_t InputCount(const CLogicBlock* pBlock, int32_t nList)
{
    CLogicConnectorList* pList = ListOf(pBlock, nList);
    return pList != nullptr ? CLogicBlock::GetInputConnectorCount(pList) : 0;
}

int32_t OutputCount(const CLogicBlock* pBlock, int32_t nList)
{
    CLogicConnectorList* pList = ListOf(pBlock, nList);
    return pList != nullptr ? CLogicBlock::GetOutputConnectorCount(pList) : 0;
}

CLogicConnector* InputOf(const CLogicBlock* pBlock, int32_t nList, int32_t nIndex)
{
    return CLogicBlock::GetInputConnector(ListOf(pBlock, nList), nIndex);
}

CLogicConnector* OutputOf(const CLogicBlock* pBlock, int32_t nList, int32_t nIndex)
{
    return CLogicBlock::GetOutputConnector(ListOf(pBlock, nList), nIndex);
}

bool BlockBool(const CLogicBlock* pBlock, const char* pName)
{
    return ReadBoolProperty(pBlock->GetMaster()->m_properties, pName, false);
}

CQuestActionController* ActionControllerOf(CPartGame& game, const CLogicBlock* pAction)
{
    return Engine::DynamicCast<CQuestActionController>(QuestLogicHostOf(game).FindBlockController(pAction));
}

// A missing controller blocks nothing.
bool IsHintBlocked(CPartGame& game, const CLogicBlock* pAction)
{
    const CQuestActionController* pController = ActionControllerOf(game, pAction);
    return pController != nullptr && pController->IsHintBlocked();
}

// The action block the connector comes from when nothing enters the action's list 1, else null.
CLogicBlock* FirstActionOf(const CLogicConnector* pConnector)
{
    CLogicBlock* pAction = Engine::DynamicCast<LogicSDK::CLogicActionBlock>(SourceOf(pConnector));
    return pAction != nullptr && InputCount(pAction, kListIn) == 0 ? pAction : nullptr;
}

// As FirstActionOf, and the action is not hint-blocked.
CLogicBlock* HandingActionOf(CPartGame& game, const CLogicConnector* pConnector)
{
    CLogicBlock* pAction = FirstActionOf(pConnector);
    return pAction != nullptr && !IsHintBlocked(game, pAction) ? pAction : nullptr;
}

template <class TController>
TController* ControllerOf(CPartGame& game, const CLogicBlock* pBlock)
{
    return Engine::DynamicCast<TController>(QuestLogicHostOf(game).FindBlockController(pBlock));
}

// The location controller of a location block, null for other blocks or without controller.
CQuestLocationController* LocationOf(CPartGame& game, CLogicBlock* pBlock)
{
    if (Engine::DynamicCast<LogicSDK::CLogicLocationBlock>(pBlock) == nullptr)
        return nullptr;
    return ControllerOf<CQuestLocationController>(game, pBlock);
}

bool IsHiddenObjectModeOn(CPartGame& game)
{
    const CQuestLocationController* pCurrent = QuestObjectHostOf(game).GetPlayerLocation();
    return pCurrent != nullptr && pCurrent->IsHiddenObjectSceneWithItems();
}

bool AreDebugModesOn(CPartGame& game)
{
    return QuestObjectHostOf(game).AreCheatsOn() || QuestObjectHostOf(game).IsAutoPlayOn();
}

// The object's action hands out a block of "NoteBook": the object is what the notebook tells the player to use.
bool PassesNotebookRule(CPartGame& game, const CQuestObject& object)
{
    if (InputCount(object.GetObjectBlock(), kListIn) == 0)
        return false;
    const CLogicBlock* pAction = HandingActionOf(game, InputOf(object.GetObjectBlock(), kListIn, 0));
    if (pAction == nullptr)
        return false;
    for (int32_t i = 0; i < OutputCount(pAction, kListOut); ++i) {
        if (BlockBool(TargetOf(OutputOf(pAction, kListOut, i)), "NoteBook"))
            return true;
    }
    return false;
}

// Whether the flow of the action's list 2, through conditions, comes back to the target object by a connector that
// uses the item on it. Each condition is passed at most once; one without controller or that cannot be evaluated
// ends the path.
bool UseReachesTarget(CPartGame& game, const CLogicBlock* pAction, const CLogicBlock* pTarget)
{
    std::unordered_set<const CLogicBlock*> passed;
    const CLogicBlock* pBlock = pAction;
    int32_t nList = kListOut;
    while (OutputCount(pBlock, nList) == 1) {
        const CLogicConnector* pConnector = OutputOf(pBlock, nList, 0);
        CLogicBlock* pNext = TargetOf(pConnector);
        if (pNext == pTarget)
            return (CLogicBlock::GetConnectorFlags(pConnector) & kFlagsUseReachesTarget) != 0;
        if (Engine::DynamicCast<LogicSDK::CLogicConditionBlock>(pNext) == nullptr || !passed.insert(pNext).second)
            return false;
        auto* pCondition = ControllerOf<CQuestConditionController>(game, pNext);
        if (pCondition == nullptr)
            return false;
        bool bHolds = false;
        try {
            bHolds = pCondition->Evaluate();
        } catch (const Engine::CException&) {
            return false;
        }
        pBlock = pNext;
        nList = bHolds ? kHintSearchListTrue : kHintSearchListFalse;
    }
    return false;
}

// The object of the location that an item's use through the block is hinted on: the block is an action that neither
// "DisableHint" nor a hint block keeps from the search, its list 0 names one object block, active and in the
// location, and its flow comes back to that object with a connector that uses the item on it. Null otherwise.
CQuestObject* HintedUseTarget(CPartGame& game, CLogicBlock* pBlock, const CQuestLocationController* pLocation)
{
    const CLogicBlock* pAction = Engine::DynamicCast<LogicSDK::CLogicActionBlock>(pBlock);
    if (pAction == nullptr || BlockBool(pAction, "DisableHint") || IsHintBlocked(game, pAction) ||
        OutputCount(pAction, kListUse) != 1)
        return nullptr;
    CLogicBlock* pTargetBlock = TargetOf(OutputOf(pAction, kListUse, 0));
    auto* pTarget = Engine::DynamicCast<LogicSDK::CLogicObjectBlock>(pTargetBlock) != nullptr
                        ? ControllerOf<CQuestObject>(game, pTargetBlock)
                        : nullptr;
    if (pTarget == nullptr || !pTarget->IsActive() || pTarget->GetLocation() != pLocation ||
        !UseReachesTarget(game, pAction, pTargetBlock))
        return nullptr;
    return pTarget;
}

// The action blocks two items' uses meet in.
bool UsesMeetInAction(const CQuestObject& first, const CQuestObject& second)
{
    for (int32_t i = 0; i < OutputCount(first.GetObjectBlock(), kListUse); ++i) {
        CLogicBlock* pTarget = TargetOf(OutputOf(first.GetObjectBlock(), kListUse, i));
        if (Engine::DynamicCast<LogicSDK::CLogicActionBlock>(pTarget) == nullptr)
            continue;
        for (int32_t j = 0; j < OutputCount(second.GetObjectBlock(), kListUse); ++j) {
            if (TargetOf(OutputOf(second.GetObjectBlock(), kListUse, j)) == pTarget)
                return true;
        }
    }
    return false;
}

}  // namespace

bool CQuestHintList::Search(CQuestLocationController* pLocation, bool bAdd)
{
    Clear();
    if (AddPuzzleHints(bAdd))
        return true;
    bool bFound = AddLocationObjectHints(pLocation, bAdd);
    bFound = AddActionObjectHints(pLocation, bAdd) || bFound;
    bFound = AddInventoryUseHints(pLocation, bAdd) || bFound;
    if (QuestObjectHostOf(*m_pOwner).AreCombineHintsOn())
        bFound = AddCombineHints(bAdd) || bFound;
    std::vector<CQuestLocationController*> visited;
    bFound = AddLocationHints(pLocation, visited, bAdd) || bFound;
    return bFound;
}

bool CQuestHintList::AddPuzzleHints(bool bAdd)
{
    const CQuestLocationController* pCurrent = QuestObjectHostOf(*m_pOwner).GetPlayerLocation();
    if (pCurrent == nullptr)
        return false;
    Engine::CRefPtr<CQuestLogicObject> pPuzzle = pCurrent->GetActiveLogicObject();
    if (!pPuzzle || pPuzzle->IsCompleted())
        return false;
    return pPuzzle->AddHints(kPuzzleValue, *this, bAdd);
}

bool CQuestHintList::AddLocationObjectHints(CQuestLocationController* pLocation, bool bAdd)
{
    if (pLocation == nullptr)
        return false;
    return AddLocationObjectSweeps(pLocation, IsHiddenObjectModeOn(*m_pOwner), bAdd);
}

bool CQuestHintList::AddLocationObjectSweeps(CQuestLocationController* pLocation, bool bHiddenObjectMode, bool bAdd)
{
    CPartGame& game = *m_pOwner;
    Engine::CRefPtr<CInventoryPanel> pInventory = GetInventory();
    const bool bInventoryTest = bHiddenObjectMode && !AreDebugModesOn(game);
    // A picture list offers the items its row shows; a word list those of its page.
    const bool bPictures = pLocation->HasItemsToFind() && pLocation->IsPictureList();
    const auto offered = [&](const CQuestObject* pObject) {
        return pInventory && (bPictures ? pInventory->IsItemAnimating(pObject) : pInventory->IsItemGroupMarked(pObject));
    };
    bool bFound = false;
    const auto qualify = [&](CQuestObject* pObject) {
        bFound = true;
        if (bAdd)
            AddObjectHint(kPriorityHere, pObject, nullptr);
    };
    // The first sweep: what the player sees and can take now.
    for (CQuestObject* pObject : QuestObjectHostOf(game).GetChapterObjects()) {
        if (pObject->GetLocation() != pLocation || pObject->IsExcluded())
            continue;
        if (bHiddenObjectMode) {
            if (bInventoryTest && !offered(pObject))
                continue;
            if (!pObject->IsHidden() && pObject->IsActive() && !pObject->IsDone() && pObject->IsClassicHiddenObject() &&
                IsObjectHintable(*pObject))
                qualify(pObject);
        } else if (pObject->IsActive()) {
            if (pObject->IsInventoryItem() ? !pObject->IsDone() && IsObjectHintable(*pObject)
                                           : PassesNotebookRule(game, *pObject))
                qualify(pObject);
        }
    }
    // The second sweep: hidden items of the scene, or items to pick up that the hint always shows.
    for (CQuestObject* pObject : QuestObjectHostOf(game).GetChapterObjects()) {
        if (pObject->GetLocation() != pLocation || pObject->IsDone())
            continue;
        const bool bCandidate =
            bHiddenObjectMode ? pObject->IsHidden() && pObject->IsActive() && pObject->IsClassicHiddenObject()
                              : pObject->IsInventoryItem() && !pObject->IsActive() && pObject->IsPickupHintAlways();
        if (bCandidate && IsObjectHintable(*pObject))
            qualify(pObject);
    }
    return bFound;
}

bool CQuestHintList::IsObjectHintable(const CQuestObject& object) const
{
    const CLogicBlock* pBlock = object.GetObjectBlock();
    for (int32_t i = 0; i < InputCount(pBlock, kListHandedBy); ++i) {
        const CLogicConnector* pConnector = InputOf(pBlock, kListHandedBy, i);
        const CLogicBlock* pSource = SourceOf(pConnector);
        if (Engine::DynamicCast<LogicSDK::CLogicActionBlock>(pSource) == nullptr ||
            (CLogicBlock::GetConnectorFlags(pConnector) & kFlagHandsOut) == 0 ||
            TargetOf(pConnector) != pBlock->GetMaster())
            continue;
        return !IsHintBlocked(*m_pOwner, pSource);
    }
    return true;
}

bool CQuestHintList::AddActionObjectHints(CQuestLocationController* pLocation, bool bAdd)
{
    if (pLocation == nullptr || IsHiddenObjectModeOn(*m_pOwner))
        return false;
    CPartGame& game = *m_pOwner;
    bool bFound = false;
    const auto qualify = [&](CQuestObject* pObject) {
        bFound = true;
        if (bAdd)
            AddObjectHint(kPriorityHere, pObject, nullptr);
    };
    for (CQuestObject* pObject : QuestObjectHostOf(game).GetChapterObjects()) {
        if (pObject->GetLocation() != pLocation || !pObject->IsActive() || pObject->IsInventoryItem())
            continue;
        for (int32_t i = 0; i < InputCount(pObject->GetObjectBlock(), kListIn); ++i) {
            const CLogicBlock* pAction = HandingActionOf(game, InputOf(pObject->GetObjectBlock(), kListIn, i));
            if (pAction == nullptr || BlockBool(pAction, "DisableHint"))
                continue;
            const CQuestActionController* pController = ActionControllerOf(game, pAction);
            if (BlockBool(pAction, "ForceHint") && pController != nullptr && pController->CanForceHint()) {
                qualify(pObject);
                continue;
            }
            for (int32_t j = 0; j < OutputCount(pAction, kListOut); ++j) {
                CLogicBlock* pTarget = TargetOf(OutputOf(pAction, kListOut, j));
                const auto* pActionObject = ControllerOf<CQuestActionObjectController>(game, pTarget);
                const CQuestLocationController* pScene = LocationOf(game, pTarget);
                if ((pActionObject != nullptr && pActionObject->IsTypeOne() && pActionObject->HasObjectFlag1()) ||
                    (pScene != nullptr && pScene->IsHiddenObjectSceneWithItems()))
                    qualify(pObject);
            }
        }
    }
    return bFound;
}

bool CQuestHintList::AddInventoryUseHints(CQuestLocationController* pLocation, bool bAdd)
{
    if (pLocation == nullptr || IsHiddenObjectModeOn(*m_pOwner))
        return false;
    Engine::CRefPtr<CInventoryPanel> pInventory = GetInventory();
    if (!pInventory)
        return false;
    CPartGame& game = *m_pOwner;
    bool bFound = false;
    for (const CInventoryPanel::SItem& item : pInventory->GetItems()) {
        CQuestObject* pItem = item.m_pObject;
        // A composite takes part once its parts are collected.
        if (pItem == nullptr || !pItem->IsAssembled())
            continue;
        for (int32_t i = 0; i < OutputCount(pItem->GetObjectBlock(), kListUse); ++i) {
            CQuestObject* pTarget =
                HintedUseTarget(game, TargetOf(OutputOf(pItem->GetObjectBlock(), kListUse, i)), pLocation);
            if (pTarget == nullptr)
                continue;
            bFound = true;
            if (bAdd)
                AddObjectHint(kPriorityHere, pItem, AreDebugModesOn(game) ? pTarget : nullptr);
        }
    }
    return bFound;
}

CQuestObject* CQuestHintList::FindUseTarget(const CQuestObject& item, const CQuestLocationController* pLocation) const
{
    for (int32_t i = 0; i < OutputCount(item.GetObjectBlock(), kListUse); ++i) {
        if (CQuestObject* pTarget =
                HintedUseTarget(*m_pOwner, TargetOf(OutputOf(item.GetObjectBlock(), kListUse, i)), pLocation))
            return pTarget;
    }
    return nullptr;
}

bool CQuestHintList::AddCombineHints(bool bAdd)
{
    Engine::CRefPtr<CInventoryPanel> pInventory = GetInventory();
    if (!pInventory)
        return false;
    bool bFound = false;
    const std::vector<CInventoryPanel::SItem>& items = pInventory->GetItems();
    for (std::size_t i = 0; i < items.size(); ++i) {
        for (std::size_t j = 0; j < items.size(); ++j) {
            CQuestObject* pFirst = items[i].m_pObject;
            CQuestObject* pSecond = items[j].m_pObject;
            if (i == j || pFirst == nullptr || pSecond == nullptr || !pFirst->IsFree() || !pSecond->IsFree() ||
                !UsesMeetInAction(*pFirst, *pSecond))
                continue;
            bFound = true;
            if (bAdd)
                AddObjectPairHint(pFirst, pSecond);
        }
    }
    return bFound;
}

std::vector<CQuestLocationController*> CQuestHintList::LinkedLocations(const CQuestObject& object) const
{
    std::vector<CQuestLocationController*> locations;
    for (int32_t i = 0; i < InputCount(object.GetObjectBlock(), kListIn); ++i) {
        const CLogicBlock* pAction = HandingActionOf(*m_pOwner, InputOf(object.GetObjectBlock(), kListIn, i));
        if (pAction == nullptr)
            continue;
        for (int32_t j = 0; j < OutputCount(pAction, kListOut); ++j) {
            CQuestLocationController* pLinked = LocationOf(*m_pOwner, TargetOf(OutputOf(pAction, kListOut, j)));
            if (pLinked != nullptr)
                locations.push_back(pLinked);
        }
    }
    return locations;
}

bool CQuestHintList::AddLocationHints(CQuestLocationController* pLocation,
                                      std::vector<CQuestLocationController*>& visited, bool bAdd)
{
    if (pLocation == nullptr)
        return false;
    if (bAdd && !pLocation->GetExits().empty()) {
        AddObjectHint(kPriorityElsewhere, pLocation->GetExits().front().first, nullptr);
        m_entries.back().LeadThroughExit(pLocation->GetExits().front().second);
        return true;
    }
    if (std::find(visited.begin(), visited.end(), pLocation) != visited.end())
        return false;
    // The location's own passes only tell whether there is something to do there: the walk hints the way to it,
    // and the current location's entries come from the passes run before the walk.
    if (!IsHiddenObjectModeOn(*m_pOwner)) {
        bool bFound = false;
        Engine::CRefPtr<CQuestLogicObject> pPuzzle = pLocation->GetActiveLogicObject();
        if (!bAdd && pPuzzle)
            bFound = pPuzzle->AddHints(kPuzzleValue, *this, false);
        bFound = AddLocationObjectHints(pLocation, false) || bFound;
        bFound = AddActionObjectHints(pLocation, false) || bFound;
        bFound = AddInventoryUseHints(pLocation, false) || bFound;
        if (bFound)
            return true;
    }
    visited.push_back(pLocation);
    for (CQuestObject* pObject : QuestObjectHostOf(*m_pOwner).GetChapterObjects()) {
        if (pObject->GetLocation() != pLocation || pObject->IsInventoryItem() ||
            !(pObject->IsActive() || QuestObjectHostOf(*m_pOwner).IsOnlyClicked(pObject)))
            continue;
        for (CQuestLocationController* pLinked : LinkedLocations(*pObject)) {
            // Further locations are only searched; the entry is the door out of the first one.
            if (!AddLocationHints(pLinked, visited, false))
                continue;
            if (bAdd)
                AddObjectHint(kPriorityElsewhere, pObject, nullptr);
            return true;
        }
    }
    return false;
}

bool CQuestHintList::ShowObjectHint(CQuestObject* pObject, intptr_t nValue, bool bFlag)
{
    CQuestLocationController* pCurrent = QuestObjectHostOf(*m_pOwner).GetPlayerLocation();
    if (pCurrent == nullptr || pCurrent->IsHintShown(pObject, nValue))
        return false;
    int32_t nVisual = -1;
    bool bWindowUsed = false;
    if (pObject != nullptr) {
        const int32_t nKindId = pObject->GetCursorType();
        const auto* pKind = std::find_if(std::begin(kKindVisuals), std::end(kKindVisuals),
                                         [nKindId](const SKindVisual& kind) { return kind.nKindId == nKindId; });
        if (pKind != std::end(kKindVisuals)) {
            nVisual = pKind->nVisual;
            bFlag = true;
        } else {
            for (int32_t i = 0; i < InputCount(pObject->GetObjectBlock(), kListIn); ++i) {
                const CLogicBlock* pAction = FirstActionOf(InputOf(pObject->GetObjectBlock(), kListIn, i));
                for (int32_t j = 0; pAction != nullptr && j < OutputCount(pAction, kListOut); ++j) {
                    CLogicBlock* pTarget = TargetOf(OutputOf(pAction, kListOut, j));
                    if (Engine::DynamicCast<LogicSDK::CLogicLocationBlock>(pTarget) == nullptr)
                        continue;
                    const CQuestLocationController* pLinked = LocationOf(*m_pOwner, pTarget);
                    if ((pLinked != nullptr && pLinked->IsWindowLocation()) || pCurrent->IsWindowLocation()) {
                        bFlag = true;
                        bWindowUsed = true;
                    }
                }
            }
        }
    }
    pCurrent->ShowHint(pObject, nValue, nVisual, bFlag);
    return !bFlag || bWindowUsed;
}

int32_t CQuestHintList::CountLocationQuests(CQuestLocationController* pLocation)
{
    std::vector<CQuestLocationController*> visited;
    std::vector<const void*> counted;
    return CountReachableQuests(pLocation, visited, counted);
}

int32_t CQuestHintList::CountReachableQuests(CQuestLocationController* pLocation,
                                             std::vector<CQuestLocationController*>& visited,
                                             std::vector<const void*>& counted)
{
    if (pLocation == nullptr || std::find(visited.begin(), visited.end(), pLocation) != visited.end())
        return 0;
    visited.push_back(pLocation);
    int32_t nCount = CountOpenQuests(pLocation, counted);
    for (CQuestObject* pObject : QuestObjectHostOf(*m_pOwner).GetChapterObjects()) {
        if (pObject->GetLocation() != pLocation || !pObject->IsActive() || pObject->IsInventoryItem())
            continue;
        for (CQuestLocationController* pLinked : LinkedLocations(*pObject))
            nCount += CountReachableQuests(pLinked, visited, counted);
    }
    return nCount;
}

int32_t CQuestHintList::CountOpenQuests(CQuestLocationController* pLocation, std::vector<const void*>& counted)
{
    CPartGame& game = *m_pOwner;
    if (pLocation == nullptr || QuestObjectHostOf(game).GetChapterLogic() == nullptr)
        return 0;
    int32_t nCount = 0;
    LogicSDK::CLogicIterator it(*QuestObjectHostOf(game).GetChapterLogic(), false, false);
    while (it.Next()) {
        CQuestLogicController* pController = QuestLogicHostOf(game).FindBlockController(it.GetCurrent());
        if (auto* pAction = Engine::DynamicCast<CQuestActionController>(pController)) {
            if (pAction->CountsThisQuest() && !pAction->IsDone() &&
                QuestObjectHostOf(game).IsActionAvailableIn(*pAction, *pLocation))
                ++nCount;
        } else if (auto* pActionObject = Engine::DynamicCast<CQuestActionObjectController>(pController)) {
            if (pActionObject->CountsThisQuest() && !pActionObject->IsCompleted() &&
                std::find(counted.begin(), counted.end(), pActionObject) == counted.end() &&
                QuestObjectHostOf(game).IsActionObjectAvailableIn(*pActionObject, *pLocation)) {
                counted.push_back(pActionObject);
                ++nCount;
            }
        }
    }
    return nCount;
}

Engine::CRefPtr<CInventoryPanel> CQuestHintList::GetInventory() const
{
    return QuestObjectHostOf(*m_pOwner).GetInventoryPanel();
}

void CQuestHintList::Update(const Engine::Geometry::CVector2& /*pointer*/, bool /*bPress*/, bool bMayOpen,
                            double fGameTime, double fGameStep)
{
    IQuestObjectHost& host = QuestObjectHostOf(*m_pOwner);
    if (host.TakeStaleHintsMark())
        Clear();
    host.PlayAutoHint(bMayOpen, fGameTime, fGameStep);
}
