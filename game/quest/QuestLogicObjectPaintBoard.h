#pragma once
// The paint board: the action-object block is done as soon as the paint object its "CustomParamMain1" names
// reports its canvas complete. The painting is the paint object's work; the board shows nothing of its own.

#include "game/quest/QuestLogicObject.h"
#include "sdk/logic/LogicObjects.h"

class CQuestLogicObjectPaintBoard : public CQuestLogicObject {
    QV_CLASS_TYPE_NODE(CQuestLogicObjectPaintBoard, CQuestLogicObject)
public:
    CQuestLogicObjectPaintBoard(CPartGame* pPartGame, LogicSDK::CLogicActionObjectBlock* pBlock);

    // Finds the quest object of "CustomParamMain1"; refuses a board without one.
    void Init(CQuestActionObjectController* pController) override;
    bool OnObjectEvent(intptr_t nValue) override;
    bool AddHints(int32_t nValue, CQuestHintList& list, bool bAdd) override;
    bool IsSkippable() const override { return true; }
    bool IsSkippableByButton() const override { return false; }
    bool IsSolvable() const override { return true; }
    void SkipStep(double /*fTime*/, double /*fStep*/) override {}
    void AutoPlay() override {}
    void OnLeaveLocation() override {}
    void UpdateOnExit(double /*fTime*/, double /*fStep*/) override {}
    void CheckData() override {}

    // The paint object whose complete canvas finishes the board.
    CQuestObject* GetTarget() const { return m_pTarget; }

private:
    CQuestObject* m_pTarget = nullptr;
};
