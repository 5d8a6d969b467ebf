#pragma once
// What the chapter's logic controllers and quest objects ask of the game part: fire a connector, resolve a scene or a
// place object a block names, start a block's puzzle, mini-game or hidden-object scene, take an object, end a
// hidden-object scene, defer a summator, show feedback and person messages, end the chapter; find the controller of
// a block, the quest object of a place object and a hidden-object scene's block, read the player's avatar and the
// view, play a common sound and tell the tutorial of a block. The game part's connectors (CPartConnectors) do the
// work; QuestLogicHostOf() gives the host its callers go through (CPartGame::GetLogicHost()).

#include "engine/core/Referenced.h"
#include "engine/core/String.h"

#include <cstdint>

namespace LogicSDK {
class CLogicBlock;
class CLogicConnector;
}  // namespace LogicSDK

namespace PlaceSDK {
class CPlaceCustomProperties;
class CPlaceObject;
class CPlaceFile;
class CPlaceObjectInstance;
}  // namespace PlaceSDK

class CPartGame;
class CQuestActionObjectController;
class CQuestLogicController;
class CQuestMessageController;
class CQuestObject;
class CQuestSummatorController;
class CLogicActivation;

class IQuestLogicHost {
public:
    virtual ~IQuestLogicHost() = default;

    // Fires one connector (b0, wait key, b2, b3, check target against the expected controller, now, dt).
    virtual void ExecuteActionBlock(LogicSDK::CLogicConnector* pConnector, bool bInitial, int32_t nValue,
                                    bool bInteractive, bool bThird, bool bFourth, double fTime1, double fTime2,
                                    CQuestLogicController* pExpected = nullptr) = 0;
    // The scene interval the property names, with its play-forward and endless properties; false when absent.
    virtual bool ResolveSceneProperty(const char* pName, const PlaceSDK::CPlaceCustomProperties& properties,
                                      Engine::CString& sceneName, Engine::CRefPtr<PlaceSDK::CPlaceFile>& pPlace,
                                      bool& bPlayForward, bool& bEndless) = 0;
    // The block's puzzle opens in its location.
    virtual void CreateQuestLogicObject(CQuestActionObjectController* pController) = 0;
    // The skip button on the current location's puzzle.
    virtual void SkipLogicObject(double fTime1, double fTime2) = 0;
    // The block's mini-game starts through the application.
    virtual void StartMiniGame(CQuestActionObjectController* pController, bool bDisableZoom) = 0;
    // The game part's own activation after a mini-game start, at the activation's time values.
    virtual void ActivateState(double fTime1, double fTime2) = 0;
    // The block's hidden-object scene opens.
    virtual void OpenHiddenObjectScene(int32_t nConnectorFlags, LogicSDK::CLogicBlock* pBlock, double fTime1,
                                       double fTime2) = 0;
    // The object goes into the inventory.
    virtual void PickupObject(CQuestObject* pObject, bool bFly, int32_t nDirect, int32_t nExtra) = 0;
    // Whether the block's flow ends a hidden-object scene, with the scene's logic file and index.
    virtual bool GetBlockHiddenObjectIndex(const LogicSDK::CLogicBlock* pBlock, Engine::CString& logicFile,
                                           int32_t& nIndex) = 0;
    // The hidden-object scene the summator ends is done.
    virtual void OnHiddenObjectSceneDone(CQuestSummatorController* pController, double fTime1, double fTime2) = 0;
    // The summator's activation waits for the pending work to fire it.
    virtual void DeferSummatorActivation(CQuestSummatorController* pController, const CLogicActivation& activation) = 0;
    // A short floating text.
    virtual void ShowFailFeedback(const Engine::CString& text, int32_t nFirst, int32_t nSecond) = 0;
    // The speaking person's parts are highlighted (or no more).
    virtual void ShowPersonParts(const PlaceSDK::CPlaceCustomProperties& properties, bool bShow) = 0;
    // The character dialog opens with the text for the message block's controller.
    virtual void ShowPersonMessage(const Engine::CString& text, CQuestMessageController* pController, bool bAtLeft,
                                   bool bQuoteAtCenter, PlaceSDK::CPlaceObjectInstance* pAvatar) = 0;
    // The dialog's voice of the id.
    virtual void PlayMessageVoice(const Engine::CString& id) = 0;
    // A floating text still on screen ends now.
    virtual void EndFloatingMessage() = 0;
    // The chapter's end block ran.
    virtual void OnChapterEnd() = 0;
    // The place object a "place object" property names; null when absent or not there.
    virtual PlaceSDK::CPlaceObjectInstance* GetPlaceObjectProperty(const PlaceSDK::CPlaceCustomProperties& properties,
                                                                   const char* pName) = 0;
    // The controller registered for the block; null when it has none.
    virtual CQuestLogicController* FindBlockController(const LogicSDK::CLogicBlock* pBlock) = 0;
    // The quest object made on the place object; null when none.
    virtual CQuestObject* FindPlaceObjectOwner(const PlaceSDK::CPlaceObject* pObject) = 0;
    // The hidden-object scene's block of the chapter's logic that the logic file and index name; null when none.
    virtual LogicSDK::CLogicBlock* FindHiddenObjectSceneBlock(const Engine::CString& logicFile, int32_t nIndex) = 0;
    // The sprite name of the player's avatar.
    virtual const Engine::CString& GetPlayerAvatarName() const = 0;
    // The frame's view matrix, row by row (x' = m[0] x + m[1] y + m[2], y' = m[3] x + m[4] y + m[5]).
    virtual const float* GetFrameViewTransform() const = 0;
    // Plays the effect of the common sample bank; nothing without the bank.
    virtual void PlayCommonSoundFX(const char* pName) = 0;
    // The tutorial, when there is one, hears that the logic reached the block of the name.
    virtual void TellTutorialOfBlock(const Engine::CString& name) = 0;
};

// The logic host of the game part: its connectors, or the host a test set.
IQuestLogicHost& QuestLogicHostOf(CPartGame& part);
