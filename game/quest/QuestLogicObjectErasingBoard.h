#pragma once
// The erasing board: the action-object block is done once the erasing object its "CustomParamMain1" names reports
// its canvas wiped; the board object then takes no more clicks. Its hint is the painting board's.

#include "game/quest/QuestLogicObject.h"
#include "sdk/logic/LogicObjects.h"

class CQuestLogicObjectErasingBoard : public CQuestLogicObject {
    QV_CLASS_TYPE_NODE(CQuestLogicObjectErasingBoard, CQuestLogicObject)
public:
    CQuestLogicObjectErasingBoard(CPartGame* pPartGame, LogicSDK::CLogicActionObjectBlock* pBlock);

    // Finds the quest object of "CustomParamMain1"; refuses a board without one.
    void Init(CQuestActionObjectController* pController) override;
    // Only its own object's erasing canvas finishes the board.
    bool OnObjectEvent(intptr_t nValue) override;
    // While the inventory holds the board object's tool, a target hint at the board with the tool.
    bool AddHints(int32_t nValue, CQuestHintList& list, bool bAdd) override;
    bool IsSolvable() const override { return true; }
    void SkipStep(double /*fTime*/, double /*fStep*/) override {}
    void AutoPlay() override {}
    void OnLeaveLocation() override {}
    void UpdateOnExit(double /*fTime*/, double /*fStep*/) override {}
    void CheckData() override {}

    // The erasing object whose wiped canvas finishes the board.
    CQuestObject* GetBoardObject() const { return m_pBoardObject; }

private:
    CQuestObject* m_pBoardObject = nullptr;
};
