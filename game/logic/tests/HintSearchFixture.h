#pragma once
// Chapter graphs for the hint search: locations with their objects and inventory items, actions that hand objects
// out or lead to other locations, and the recording game part with its inventory, notebook and current location.

#include "engine/core/Random.h"
#include "game/dialogs/Notebook.h"
#include "game/logic/QuestHintList.h"
#include "game/logic/tests/ControllerFixture.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestObject.h"
#include "sdk/logic/LogicObjects.h"

#include <string>
#include <vector>

class HintSearchFixture : public ControllerFixture {
protected:
    HintSearchFixture()
    {
        Engine::GetGlobalRandom().Seed(5);
        m_game.GetWindows().SetInventory(Engine::CRefPtr<CInventoryPanel>(new CInventoryPanel));
        m_game.GetWindows().SetNotebook(Engine::CRefPtr<CNotebook>(new CNotebook));
    }

    LogicSDK::CLogicBlock* LocationBlock(const char* pName) { return Block(m_document.CreateLocationBlock(), pName); }
    // An object block; an inventory item has an "InventoryPosition".
    LogicSDK::CLogicBlock* ObjectBlock(const char* pName, bool bItem = false)
    {
        LogicSDK::CLogicBlock* pBlock = Block(m_document.CreateObjectBlock(), pName);
        if (bItem)
            TestSupport::SetInt(pBlock->m_properties, "InventoryPosition", 0);
        return pBlock;
    }
    LogicSDK::CLogicBlock* ActionBlock(const char* pName) { return Block(m_document.CreateActionBlock(), pName); }
    LogicSDK::CLogicBlock* ActionObjectBlock(const char* pName, int32_t nType, int32_t nFlags)
    {
        LogicSDK::CLogicBlock* pBlock = Block(m_document.CreateActionObjectBlock(), pName);
        TestSupport::SetFlags(pBlock->m_properties, "ActionObjectFlags", static_cast<uint32_t>(nFlags));
        TestSupport::SetEnum(pBlock->m_properties, "ActionObjectType", nType);
        return pBlock;
    }
    // A condition of that block operation and no test connectors: AND holds, OR does not.
    LogicSDK::CLogicBlock* ConditionBlock(const char* pName, int32_t nOperation)
    {
        LogicSDK::CLogicBlock* pBlock = Block(m_document.CreateConditionBlock(), pName);
        TestSupport::SetEnum(pBlock->m_properties, "ConditionBlockOperation", nOperation);
        return pBlock;
    }
    // The action hands the block out (its list 2 into the block's list 1).
    LogicSDK::CLogicConnector* HandOut(LogicSDK::CLogicBlock* pAction, LogicSDK::CLogicBlock* pBlock,
                                       int32_t nFlags = 0)
    {
        LogicSDK::CLogicConnector* pConnector = Link(pAction, 2, pBlock, 1);
        if (nFlags != 0)
            TestSupport::SetFlags(pConnector->m_properties, "ConnectorFlags", static_cast<uint32_t>(nFlags));
        return pConnector;
    }
    // The action takes the object's hand-out connector into its list 2 (from an object's list 2 input).
    LogicSDK::CLogicConnector* HandsOutByFlag(LogicSDK::CLogicBlock* pAction, LogicSDK::CLogicBlock* pObject,
                                              int32_t nFlags)
    {
        LogicSDK::CLogicConnector* pConnector = Link(pAction, 2, pObject, 2);
        TestSupport::SetFlags(pConnector->m_properties, "ConnectorFlags", static_cast<uint32_t>(nFlags));
        return pConnector;
    }

    CQuestObject* Quest(const LogicSDK::CLogicBlock* pBlock) { return ControllerOf<CQuestObject>(pBlock); }
    CQuestLocationController* Location(const LogicSDK::CLogicBlock* pBlock)
    {
        return ControllerOf<CQuestLocationController>(pBlock);
    }
    // Makes the controllers; the objects are placed in their locations afterwards.
    void Build() { CreateControllers(); }
    CQuestObject* Put(const LogicSDK::CLogicBlock* pObject, const LogicSDK::CLogicBlock* pLocation)
    {
        CQuestObject* pQuest = Quest(pObject);
        pQuest->SetLocation(Location(pLocation));
        return pQuest;
    }
    void Enter(const LogicSDK::CLogicBlock* pLocation) { m_game.GetChapter().SetCurrentLocation(Location(pLocation)); }
    void Carry(const LogicSDK::CLogicBlock* pItem) { m_game.GetInventory()->AddItem(Quest(pItem), false, true); }
    // An open puzzle of the location on an action-object block of that name.
    TestSupport::CRecordingLogicObject* OpenPuzzle(const LogicSDK::CLogicBlock* pLocation,
                                                   LogicSDK::CLogicBlock* pPuzzleBlock)
    {
        auto* pPuzzle = new TestSupport::CRecordingLogicObject(pPuzzleBlock, m_game.m_calls);
        Location(pLocation)->SetActiveLogicObject(pPuzzle);
        return pPuzzle;
    }

    CQuestHintList& List() { return m_game.GetHintList(); }
    // The entries as "kind priority object data object2", blocks by name.
    std::vector<std::string> Entries()
    {
        std::vector<std::string> lines;
        for (const CQuestHintEntry& entry : List().GetEntries())
            lines.push_back(std::to_string(entry.GetKind()) + " " + std::to_string(entry.GetPriority()) + " " +
                            Name(entry.GetObject()) + " " + Name(entry.GetData()) + " " + Name(entry.GetObject2()));
        return lines;
    }
    static std::string Name(const CQuestObject* pObject)
    {
        return pObject != nullptr ? pObject->GetObjectBlock()->m_sName.CStr() : "-";
    }
};
