#pragma once
// How the chapter's graph advances through the game part, and what its controllers ask of it: a fired connector
// carries out its own actions (music, sound, selection, the scene's end) and activates its target's controller, at
// once or through the pending queue; an action block reached by the player's use of objects fades or hides them and
// fires its outputs; the scenes of connectors and action blocks, the object fades, the settling of pending work;
// the puzzles and mini-games action-object blocks start, the skip button, the pickups, the hidden-object scenes the
// summators end, the person messages and their voices, the fail feedback and the chapter's end.

#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "game/part/QuestLogicHost.h"

#include <cstdint>

namespace Engine {
struct SMiniGameParams;
}

namespace LogicSDK {
class CLogicBlock;
class CLogicConnector;
class CLogicLayer;
}  // namespace LogicSDK

namespace PlaceSDK {
class CPlaceCustomProperties;
class CPlaceFile;
class CPlaceObject;
class CPlaceObjectInstance;
class CSceneIntervalRef;
}  // namespace PlaceSDK

class CPartGame;
class CQuestActionObjectController;
class CQuestLogicController;
class CQuestMessageController;
class CQuestObject;
class CQuestSummatorController;
class CLogicActivation;

class CPartConnectors final : public IQuestLogicHost {
public:
    explicit CPartConnectors(CPartGame& game) : m_game(game) {}
    CPartConnectors(const CPartConnectors&) = delete;
    CPartConnectors& operator=(const CPartConnectors&) = delete;

    // --- Connectors and action blocks ---
    // Fires one connector (b0, wait key, b2, b3, check target against the expected controller, now, dt): its own
    // actions, then, at once or through the queue, its target's activation and its scene.
    void ExecuteActionBlock(LogicSDK::CLogicConnector* pConnector, bool bInitial, int32_t nValue, bool bInteractive,
                            bool bThird, bool bFourth, double fTime1, double fTime2,
                            CQuestLogicController* pExpected = nullptr) override;
    void RunQueuedConnectors(bool bForce, bool bLocationTargetsOnly, bool bHoldWhileDialog, double fNow, double fDt);
    // The connector's scene; the scene player is not here yet.
    void PlayConnectorScene(LogicSDK::CLogicConnector* pConnector, double fNow);
    void TriggerActionBlock(LogicSDK::CLogicBlock* pActionBlock, CQuestObject* pA, CQuestObject* pB, bool bPickup,
                            double fNow, double fDt);
    bool ExecuteSharedAction(CQuestObject* pA, CQuestObject* pB, double fNow, double fDt);
    void ApplyActionFlags(LogicSDK::CLogicBlock* pActionBlock, CQuestObject* pA, CQuestObject* pB);
    void UpdateObjectAnimations(bool bForce, double fDt);
    bool RemoveObjectAnimation(const CQuestObject* pObject);
    // Whether an emitter of the place object (or of a group's members) still has live particles.
    static bool HasLiveParticles(const PlaceSDK::CPlaceObject* pPlaceObject);
    // Whether a blocking scene plays in the current location.
    bool IsBlockingScenePlaying() const;
    // Plays the scene of a connector or an action block: on the location whose place holds it, else (connectors
    // only) on the game part's own player. bBlocks, the camera and the inventory options go to a location's play.
    void PlaySceneFromProperties(const PlaceSDK::CPlaceCustomProperties& properties,
                                 const PlaceSDK::CSceneIntervalRef& scene, bool bForward, bool bEndless,
                                 bool bOnLocationOnly, double fNow);
    // The music, selection and sound properties of a connector or an action block.
    void ApplyConnectorMusicAndSound(const PlaceSDK::CPlaceCustomProperties& properties);
    // "UpdateSceneToEnd" and "FadeSceneToEnd" on the scene players.
    void ApplySceneEndProperties(const PlaceSDK::CPlaceCustomProperties& properties);
    // The sample id of a "sample" property; empty when absent.
    static Engine::CString ReadSampleProperty(const PlaceSDK::CPlaceCustomProperties& properties, const char* pName);
    // Over every block of the layer and its output connectors: the last "PlaySoundFX" names the sample, the last
    // "Delay" of a button connector or of one into a location block sets the delay.
    static void FindConnectorSoundAndDelay(const LogicSDK::CLogicLayer& layer, Engine::CString& sampleName,
                                           double& fDelay);
    // The same over the output connectors of one block.
    static void FindConnectorSoundAndDelay(LogicSDK::CLogicBlock* pBlock, Engine::CString& sampleName, double& fDelay);
    // "button1" of the application's "common" sound part.
    void PlayButtonSound();
    // The same for a button that requires its sound: "Can't find FX by id = '%s'" when the part lacks it.
    void PlayRequiredButtonSound();
    // Everything pending ends now, round after round until nothing is pending (at most kMaxPendingRounds): the
    // scenes run to their end, the queued connectors fire (held ones stay while bHold) and the object animations
    // finish. Returns the seconds it took, which the game clock does not count.
    double FinishPending(bool bHold, double fNow, double fStep);

    // A pass over the queue or the animations stops after this many entries; the rest wait for the next.
    static constexpr int32_t kMaxEntriesPerPass = 10000;
    // The scene interval the property names, with "ScenePlayForward" (true when absent) and "SceneEndless" (false
    // when absent); false, with nothing set, when the property is absent.
    bool ResolveSceneProperty(const char* pName, const PlaceSDK::CPlaceCustomProperties& properties,
                              Engine::CString& sceneName, Engine::CRefPtr<PlaceSDK::CPlaceFile>& pPlace,
                              bool& bPlayForward, bool& bEndless) override;

    // --- What the controllers ask of the game part ---
    // The puzzle of the block ("Class") opens in the location whose place is the block's "PlaceFile", unless that
    // location shows one already. An unknown class throws before anything is made.
    void CreateQuestLogicObject(CQuestActionObjectController* pController) override;
    // The skip button on the current location's puzzle: with achievements the first press asks for a confirmation;
    // a skippable puzzle is finished as skipped, another skips one step.
    void SkipLogicObject(double fTime1, double fTime2) override;
    // Starts the block's mini-game over the game part through the application; the time it takes is not counted.
    void StartMiniGame(CQuestActionObjectController* pController, bool bDisableZoom) override;
    // The application's start parameters from the block (the inventory's rectangle included); throws for a block
    // without "MiniGameClass", "PlaceFile" or "MenuPlaceFile".
    Engine::SMiniGameParams ReadMiniGameParams(LogicSDK::CLogicBlock* pBlock, bool bDisableZoom);
    // Opens the block's hidden-object scene (StartHiddenObjectScene), kept as the scene asked for.
    void OpenHiddenObjectScene(int32_t nConnectorFlags, LogicSDK::CLogicBlock* pBlock, double fTime1,
                               double fTime2) override;
    // Takes the object into the inventory (nDirect: without the inventory's cell flight; nExtra goes to the
    // inventory).
    void PickupObject(CQuestObject* pObject, bool bFly, int32_t nDirect, int32_t nExtra) override;
    // True when the block's flow ends a hidden-object scene: the first terminator its outputs lead to has
    // "HiddenObjectIndex"; gives the scene's logic file (as the document was listed) and index. A plain terminator
    // reached first, or none, is no scene's end.
    bool GetBlockHiddenObjectIndex(const LogicSDK::CLogicBlock* pBlock, Engine::CString& logicFile,
                                   int32_t& nIndex) override;
    // The chapter document's action-object block of equal "LogicFile" and "HiddenObjectIndex", null when none.
    LogicSDK::CLogicBlock* FindHiddenObjectSceneBlock(const Engine::CString& logicFile, int32_t nIndex) override;
    // The hidden-object scene the summator ends is done: no scene is open, and the first time its action object is
    // completed through CompleteHiddenObjectScene (statistics, the list's win, the outputs behind the result dialog).
    void OnHiddenObjectSceneDone(CQuestSummatorController* pController, double fTime1, double fTime2) override;
    // Queues a summator activation for FireDeferredSummators.
    void DeferSummatorActivation(CQuestSummatorController* pController, const CLogicActivation& activation) override;
    // Fires the queued summator activations, first queued first.
    void FireDeferredSummators();
    // Shows a short floating text.
    void ShowFailFeedback(const Engine::CString& text, int32_t nFirst, int32_t nSecond) override;
    // The speaking person and its parts ("PersonPlaceObject", "PersonPart%i") are highlighted (or no more).
    void ShowPersonParts(const PlaceSDK::CPlaceCustomProperties& properties, bool bShow) override;
    // Opens the character dialog with the text for the message block's controller, its balloon toward the person.
    void ShowPersonMessage(const Engine::CString& text, CQuestMessageController* pController, bool bAtLeft,
                           bool bQuoteAtCenter, PlaceSDK::CPlaceObjectInstance* pAvatar) override;
    // Chooses the dialog's voice: the sample of the id in the chapter's or the location's bank; logs and throws when
    // neither has it.
    void PlayMessageVoice(const Engine::CString& id) override;
    // The game part's own activation after a mini-game start; nothing to do (see the definition).
    void ActivateState(double fTime1, double fTime2) override;
    // A floating text still on screen ends now.
    void EndFloatingMessage() override;
    // The chapter's end block ran: "CHAPTER%i_DONE_TOTAL_PLAY_TIME" is logged once and the chapter is done.
    void OnChapterEnd() override;
    // The place object a "place object" property names, through the place files; null when the property is absent,
    // or its layer or object is not there.
    PlaceSDK::CPlaceObjectInstance* GetPlaceObjectProperty(const PlaceSDK::CPlaceCustomProperties& properties,
                                                           const char* pName) override;
    // The chapter's controller of the block, its quest object of the place object, the messages' avatar name and
    // the frame's view matrix, as the game part keeps them.
    CQuestLogicController* FindBlockController(const LogicSDK::CLogicBlock* pBlock) override;
    CQuestObject* FindPlaceObjectOwner(const PlaceSDK::CPlaceObject* pObject) override;
    const Engine::CString& GetPlayerAvatarName() const override;
    const float* GetFrameViewTransform() const override;
    // The effect from the chapter's common bank; nothing without it.
    void PlayCommonSoundFX(const char* pName) override;
    // The tutorial's reaction to the block of the name; nothing without a tutorial.
    void TellTutorialOfBlock(const Engine::CString& name) override;

private:
    CPartGame& m_game;
};
