#pragma once
// One logic document on one layer and a recording game part: blocks and connectors built in memory, activations
// handed to controllers, and controllers found by block.

#include "engine/reflection/TypeNode.h"
#include "game/logic/QuestControllers.h"
#include "sdk/logic/LogicDocument.h"
#include "tests/support/GameDoubles.h"
#include "tests/support/LogicBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using CStrings = std::vector<std::string>;

class ControllerFixture : public ::testing::Test {
protected:
    LogicSDK::CLogicBlock* Block(LogicSDK::CLogicBlock* pBlock, const char* pName)
    {
        return TestSupport::AddBlock(m_document, m_pLayer, pBlock, pName);
    }
    // A connector from a list of the source to the target's first list.
    LogicSDK::CLogicConnector* Link(LogicSDK::CLogicBlock* pSource, int32_t nList, LogicSDK::CLogicBlock* pTarget,
                                    int32_t nTargetList = 0)
    {
        return TestSupport::Connect(m_document, pSource, nList, 0, pTarget, nTargetList, 0);
    }
    static CLogicActivation Activation(LogicSDK::CLogicConnector* pConnector, bool bInitial = false,
                                       bool bInteractive = true, double fTime1 = 1.5, double fTime2 = 2.5)
    {
        return CLogicActivation(pConnector, 0.0f, fTime1, fTime2).WithInitial(bInitial).WithInteractive(bInteractive);
    }
    template <class T>
    T* ControllerOf(const LogicSDK::CLogicBlock* pBlock)
    {
        return Engine::DynamicCast<T>(m_game.FindControllerByBlock(pBlock));
    }
    // Makes the document's controllers and forgets the calls that made them.
    void CreateControllers()
    {
        CreateBlockControllers(m_game, m_document);
        m_game.m_calls.clear();
    }
    // Each activation's calls, one line each, recorded from a clean list.
    CStrings Calls(CQuestLogicController& controller, const CLogicActivation& activation)
    {
        m_game.m_calls.clear();
        controller.Activate(activation);
        return m_game.m_calls;
    }

    LogicSDK::CLogicDocument m_document;
    LogicSDK::CLogicLayer* m_pLayer = TestSupport::AddLayer(m_document);
    TestSupport::CRecordingPartGame m_game;
};
