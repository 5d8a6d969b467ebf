#pragma once
// What the logic's controller creation asks of the game part: the interactive object of an object block and the
// location controller of a location block, each made and registered. The game part's loader (CPartLoader) makes
// them and registers them in the controller table it gives; QuestObjectFactoryOf() gives the factory the creation
// goes through (CPartGame::GetObjectFactory()).

namespace LogicSDK {
class CLogicBlock;
}

class CPartGame;
class CQuestControllerTable;
class CQuestLocationController;
class CQuestObject;

class IQuestObjectFactory {
public:
    virtual ~IQuestObjectFactory() = default;

    // The block's quest object, made on its place object and registered (bChapterLogic: a block of the chapter's
    // own logic document).
    virtual CQuestObject* CreateQuestObject(LogicSDK::CLogicBlock* pBlock, bool bChapterLogic = true) = 0;
    // The location block's controller, made and registered.
    virtual CQuestLocationController* CreateLocationController(LogicSDK::CLogicBlock* pBlock) = 0;
    // The table the chapter's controllers are made in and registered.
    virtual CQuestControllerTable& GetRegisteredControllers() = 0;
};

// The object factory of the game part: its loader, or the factory a test set.
IQuestObjectFactory& QuestObjectFactoryOf(CPartGame& part);
