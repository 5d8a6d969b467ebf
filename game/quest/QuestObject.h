#pragma once
// The interactive objects of a chapter and the controllers of its locations, as far as the logic controllers and
// the chapter load use them: made from object and location blocks and found by their block.

#include "game/logic/QuestLogicController.h"

namespace LogicSDK {
class CLogicBlock;
}

namespace PlaceSDK {
class CPlaceObjectInstance;
}

class CQuestLocationController;

// The controller of one location or hidden-object scene.
class CQuestLocationController : public CQuestLogicController {
    QV_CLASS_TYPE_NODE(CQuestLocationController, CQuestLogicController)
public:
    CQuestLocationController(CPartGame* pPartGame, LogicSDK::CLogicBlock* pBlock)
        : CQuestLogicController(pPartGame), m_pBlock(pBlock)
    {
    }

    // Sets the block's reached flag.
    void Activate(const CLogicActivation& activation) override;

    LogicSDK::CLogicBlock* m_pBlock;
};

// The interactive object of an object block.
class CQuestObject : public CQuestLogicController {
    QV_CLASS_TYPE_NODE(CQuestObject, CQuestLogicController)
public:
    CQuestObject(CPartGame* pPartGame, LogicSDK::CLogicBlock* pObjectBlock, PlaceSDK::CPlaceObjectInstance* pPlaceObject)
        : CQuestLogicController(pPartGame), m_pPlaceObject(pPlaceObject), m_pObjectBlock(pObjectBlock)
    {
    }

    // Sets the block's reached flag.
    void Activate(const CLogicActivation& activation) override;

    // The player may use the object.
    bool m_bActive = true;
    // The object is completed.
    bool m_bDone = false;
    // A done object stays usable.
    bool m_bStaysActive = false;
    // Null when the block names no object of a loaded place.
    PlaceSDK::CPlaceObjectInstance* m_pPlaceObject;
    LogicSDK::CLogicBlock* m_pObjectBlock;
    CQuestLocationController* m_pLocation = nullptr;
};
