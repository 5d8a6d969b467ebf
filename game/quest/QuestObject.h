#pragma once
// The interactive objects of a chapter and the controllers of its locations, as far as the logic controllers and
// the chapter load use them: made from object and location blocks and found by their block.

#include "game/logic/QuestLogicController.h"
#include "sdk/place/PlaceFile.h"

#include <vector>

namespace LogicSDK {
class CLogicBlock;
}

namespace PlaceSDK {
class CPlaceFile;
class CPlaceObject;
class CPlaceObjectInstance;
}  // namespace PlaceSDK

class CQuestLocationController;

// The controller of one location or hidden-object scene.
class CQuestLocationController : public CQuestLogicController {
    QV_CLASS_TYPE_NODE(CQuestLocationController, CQuestLogicController)
public:
    CQuestLocationController(CPartGame* pPartGame, LogicSDK::CLogicBlock* pBlock)
        : CQuestLogicController(pPartGame), m_pBlock(pBlock)
    {
    }
    // The location of a place file as the chapter load makes it; its block is bound later.
    CQuestLocationController(CPartGame* pPartGame, PlaceSDK::CPlaceFile* pPlace, bool bHiddenObjectScene);
    ~CQuestLocationController() override;

    // Sets the block's reached flag.
    void Activate(const CLogicActivation& activation) override;
    // Collects the objects of the place's layers, groups' children included.
    void CollectPlaceObjects();
    void SetName(const Engine::CString& name) { m_name = name; }
    const Engine::CString& GetName() const { return m_name; }
    // A new counted reference to the place.
    Engine::CRefPtr<PlaceSDK::CPlaceFile> GetPlace() const;
    bool IsHiddenObjectScene() const { return m_bHiddenObjectScene; }

    LogicSDK::CLogicBlock* m_pBlock = nullptr;
    // Null for a location made from its block alone.
    Engine::CRefPtr<PlaceSDK::CPlaceFile> m_pPlace;
    bool m_bHiddenObjectScene = false;
    Engine::CString m_name;
    std::vector<PlaceSDK::CPlaceObject*> m_placeObjects;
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
