#pragma once
// The hidden-object scenes: the action-object block that ties a hidden-object logic file to its location, the
// scene's start (its items to find, its init blocks, its list) and its completion (statistics, achievements, the
// outputs behind the result dialog), the result dialog, and which actions and action objects belong to a location.
// It works on the game part it belongs to.

#include "engine/core/String.h"

#include <cstdint>

namespace LogicSDK {
class CLogicBlock;
class CLogicConnector;
}  // namespace LogicSDK

class CPartGame;
class CQuestActionController;
class CQuestActionObjectController;
class CQuestLocationController;
class CQuestLogicController;

class CPartHiddenScenes {
public:
    explicit CPartHiddenScenes(CPartGame& game) : m_game(game) {}
    CPartHiddenScenes(const CPartHiddenScenes&) = delete;
    CPartHiddenScenes& operator=(const CPartHiddenScenes&) = delete;

    // The chapter logic's action-object block of that "LogicFile" and "HiddenObjectIndex"; throws when none.
    LogicSDK::CLogicBlock* FindHOActionObjectBlock(const Engine::CString& fileName, int32_t nIndex);
    // Starts the scene behind the action-object block; returns its location.
    CQuestLocationController* StartHiddenObjectScene(LogicSDK::CLogicBlock* pBlock, double fTime, double fStep);
    void CompleteHiddenObjectScene(CQuestActionObjectController* pController, double fTime, double fStep);
    void FillClassicHiddenList(CQuestLocationController* pLocation);
    // The object block at the connector's target, or behind a condition there; null otherwise.
    static LogicSDK::CLogicBlock* GetObjectBlockOfConnector(const LogicSDK::CLogicConnector* pConnector);
    // Whether the object block reached by the first output connector of the controller's block has its object in
    // the location.
    bool IsObjectOfActionInLocation(const CQuestActionObjectController& controller,
                                    const CQuestLocationController& location);
    // Whether the content of the action-object controller lies in the location.
    bool IsActionObjectInLocation(const CQuestActionObjectController& controller,
                                  const CQuestLocationController& location);
    // The hidden-result dialog opens for the object's controller; without an object nothing waits for it.
    void OpenHiddenResultDialog(CQuestLogicController* pController);
    // Whether the action or action object belongs to the location's quests: one of its connectors joins it to the
    // location's block or to an object of the location.
    bool IsActionAvailable(const CQuestActionController& action, const CQuestLocationController& location);
    bool IsActionObjectAvailable(const CQuestActionObjectController& actionObject,
                                 const CQuestLocationController& location);

private:
    CPartGame& m_game;
};
