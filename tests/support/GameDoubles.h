#pragma once
// Doubles of the game for the tests of its logic controllers: a game part that records every call the controllers
// make of it (one line each, blocks by name and connectors as "source>target") before doing its own work, and a
// quest object, a location, a tutorial and a puzzle object that record their activations, hints and notices into
// the same list.
//
//   TestSupport::CRecordingPartGame game;            // no application: its own locale, cheats and screen width
//   game.SetLocaleStrings({{"HELLO", "Hello"}});
//   CreateBlockControllers(game, document);
//   game.ExecuteActionBlock(pConnector, false, -1, true, false, false, 1.0, 2.0);
//   EXPECT_EQ(game.m_calls, (std::vector<std::string>{"Execute init>memory 0 -1 1 0 0 1 2", ...}));

#include "engine/core/LocaleManager.h"
#include "game/dialogs/QuestTutorial.h"
#include "game/part/PartGame.h"
#include "game/part/QuestLogicHost.h"
#include "game/part/QuestObjectFactory.h"
#include "game/part/PartEnvironment.h"
#include "game/part/PartObjectHost.h"
#include "game/quest/QuestObject.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

// "source>target" by the blocks' names of the connector's ends.
std::string ConnectorLabel(const LogicSDK::CLogicConnector* pConnector);

class CRecordingQuestObject final : public CQuestObject {
public:
    CRecordingQuestObject(CPartGame* pPartGame, LogicSDK::CLogicBlock* pBlock, std::vector<std::string>& calls)
        : CQuestObject(pPartGame, pBlock, nullptr), m_pCalls(&calls)
    {
    }
    // "Activate object <block>", then the object's own work.
    void Activate(const CLogicActivation& activation) override;

private:
    std::vector<std::string>* m_pCalls;
};

// The quest object content names by the class "TestSupport::CRecordingClassObject": made by class name with the
// game part only, it records its construction and activations into Calls().
class CRecordingClassObject final : public CQuestObject {
    QV_CLASS_TYPE_NODE(CRecordingClassObject, CQuestObject)
public:
    explicit CRecordingClassObject(CPartGame* pPartGame);
    // "Activate <block> <fade> <now> <dt> <b0b1b2b3b4>", then the object's own work, then OnActivate when set.
    void Activate(const CLogicActivation& activation) override;

    static std::vector<std::string>& Calls();
    static std::function<void(CRecordingClassObject&, const CLogicActivation&)>& OnActivate();
};

class CRecordingLocation final : public CQuestLocationController {
public:
    // Made as the chapter load makes a location (a hidden-object scene when the chapter lists it among them), then
    // bound to its block.
    CRecordingLocation(CPartGame* pPartGame, LogicSDK::CLogicBlock* pBlock, std::vector<std::string>& calls,
                       bool bHiddenObjectScene = false)
        : CQuestLocationController(pPartGame, nullptr, bHiddenObjectScene), m_pCalls(&calls)
    {
        SetBlock(pBlock);
    }
    // "Activate location <block>", then the location's own work.
    void Activate(const CLogicActivation& activation) override;
    // "ShowHint <object block or null> <visual> <flag>", then the location's own work.
    void ShowHint(CQuestObject* pObject, intptr_t nValue, int32_t nVisual, bool bFlag) override;
    // "OnCoinPut <block>" and "OnHOItemFound <block>", then the location's own work.
    void OnCoinPut(CQuestObject* pObject) override;
    void OnHOItemFound(CQuestObject* pObject) override;

private:
    std::vector<std::string>* m_pCalls;
};

class CRecordingTutorial final : public CQuestTutorial {
public:
    explicit CRecordingTutorial(std::vector<std::string>& calls) : m_pCalls(&calls) {}
    // "OnLogicBlock <name>", then the tutorial's own work.
    void OnLogicBlock(const Engine::CString& blockName) override;
    // "OnGameAction", then the tutorial's own work.
    void OnGameAction() override;

private:
    std::vector<std::string>* m_pCalls;
};

// A puzzle whose hints, solvability and auto-play the test sets.
// A puzzle that gives no hints, is never solvable or skippable and ignores every call of the game; tests derive
// from it and override what they look at.
class CQuietTestPuzzle : public CQuestLogicObject {
public:
    using CQuestLogicObject::CQuestLogicObject;
    bool AddHints(int32_t, CQuestHintList&, bool) override { return false; }
    void AutoPlay() override {}
    bool IsSolvable() const override { return false; }
    void Init(CQuestActionObjectController*) override {}
    bool IsSkippable() const override { return false; }
    bool IsSkippableByButton() const override { return false; }
    void SkipStep(double, double) override {}
    void OnLeaveLocation() override {}
    void UpdateOnExit(double, double) override {}
    void CheckData() override {}
};

class CRecordingLogicObject final : public CQuestLogicObject {
public:
    CRecordingLogicObject(LogicSDK::CLogicBlock* pBlock, std::vector<std::string>& calls)
        : CQuestLogicObject(pBlock), m_pCalls(&calls)
    {
    }
    // "PuzzleHints <value> <add>"; m_addHints adds to the list when bAdd is set; answers m_bHasHints.
    bool AddHints(int32_t nValue, CQuestHintList& list, bool bAdd) override;
    // "AutoPlay".
    void AutoPlay() override;
    bool IsSolvable() const override { return m_bSolvable; }
    // "Init <block>".
    void Init(CQuestActionObjectController* pController) override;
    bool IsSkippable() const override { return m_bSkippable; }
    bool IsSkippableByButton() const override { return m_bSkippableByButton; }
    // "SkipStep <time> <step>".
    void SkipStep(double fTime, double fStep) override;
    // "OnLeaveLocation", "UpdateOnExit" (which completes the puzzle when m_bDoneOnExit), "CheckData".
    void OnLeaveLocation() override;
    void UpdateOnExit(double fTime, double fStep) override;
    void CheckData() override;

    std::function<void(CQuestHintList&)> m_addHints;
    bool m_bSkippable = false;
    bool m_bSkippableByButton = false;
    bool m_bDoneOnExit = false;
    bool m_bHasHints = false;
    bool m_bSolvable = false;
    // The item panel queries answer these.
    bool UsesHoPanel() const override { return m_bUsesHoPanel; }
    bool ShowsHoPanel() const override { return m_bShowsHoPanel; }
    bool m_bUsesHoPanel = false;
    bool m_bShowsHoPanel = false;
    // The widget objects' events: "circle <matched>", "lever <position> <finished>", "mirror <correct>",
    // "slider <correct>"; takes none.
    bool OnObjectEvent(intptr_t nValue) override;

private:
    std::vector<std::string>* m_pCalls;
};

// A quest object whose hit test answers the scripted rectangle (in its place) and whose clicks, hovers and steps are
// counted; its flags are set directly.
//
//   TestSupport::CScriptedQuestObject object(part, pBlock, {100, 100, 200, 200});
//   object.m_pLocation = &location;
//   object.m_bHOItem = true;
class CScriptedQuestObject final : public CQuestObject {
public:
    CScriptedQuestObject(CPartGame* pPartGame, LogicSDK::CLogicBlock* pBlock, const Engine::Geometry::CRect& area)
        : CQuestObject(pPartGame, pBlock, nullptr), m_area(area)
    {
    }
    bool HitTest(const Engine::Geometry::CVector2& point) const override;
    bool Overlaps(const Engine::Geometry::CRect& rect) const override;
    // Counted, then the object's own click (the game part's use of it).
    void OnClick(double fTime, double fStep) override;
    void OnHover(double fTime, double fStep) override;
    void UpdateStep(double fTime, double fStep, bool bCurrent) override;
    bool HasCustomRender() const override { return m_bCustomRender; }

    Engine::Geometry::CRect m_area;
    bool m_bCustomRender = false;
    int32_t m_nClicks = 0;
    int32_t m_nHovers = 0;
    int32_t m_nSteps = 0;
};

// A tutorial whose uses and view notices are recorded; its steps come from LoadTutorialXml.
class CScriptedTutorial final : public CQuestTutorial {
public:
    // "CheckApplyObject <item block or null> <target block or null>", then the tutorial's own work.
    void CheckApplyObject(CQuestObject* pTarget, CQuestObject* pItem) override;
    // "ZoomedIn", "ZoomedOut", "Moved", then the tutorial's own work.
    void OnZoomedIn() override;
    void OnZoomedOut() override;
    void OnMoved() override;

    std::vector<std::string> m_calls;
};

// The tutorial reads the text as its file ("<tutorial><part id=..."><step .../></part></tutorial>").
void LoadTutorialXml(CQuestTutorial& tutorial, const std::string& xml);

// The player enters the location at once, as the game changes locations.
void EnterAtOnce(CPartGame& part, CQuestLocationController* pLocation);

// What the logic controllers ask of the game part, each call handed to the real host (the game part's connectors);
// a double derives from it and overrides what it watches.
class CForwardingLogicHost : public IQuestLogicHost {
public:
    explicit CForwardingLogicHost(IQuestLogicHost& real) : m_real(real) {}

    void ExecuteActionBlock(LogicSDK::CLogicConnector* pConnector, bool bInitial, int32_t nValue, bool bInteractive,
                            bool bThird, bool bFourth, double fTime1, double fTime2,
                            CQuestLogicController* pExpected = nullptr) override;
    bool ResolveSceneProperty(const char* pName, const PlaceSDK::CPlaceCustomProperties& properties,
                              Engine::CString& sceneName, Engine::CRefPtr<PlaceSDK::CPlaceFile>& pPlace,
                              bool& bPlayForward, bool& bEndless) override;
    void CreateQuestLogicObject(CQuestActionObjectController* pController) override;
    void SkipLogicObject(double fTime1, double fTime2) override;
    void StartMiniGame(CQuestActionObjectController* pController, bool bDisableZoom) override;
    void ActivateState(double fTime1, double fTime2) override;
    void OpenHiddenObjectScene(int32_t nConnectorFlags, LogicSDK::CLogicBlock* pBlock, double fTime1,
                               double fTime2) override;
    void PickupObject(CQuestObject* pObject, bool bFly, int32_t nFirst, int32_t nSecond) override;
    bool GetBlockHiddenObjectIndex(const LogicSDK::CLogicBlock* pBlock, Engine::CString& logicFile,
                                   int32_t& nIndex) override;
    void OnHiddenObjectSceneDone(CQuestSummatorController* pController, double fTime1, double fTime2) override;
    void DeferSummatorActivation(CQuestSummatorController* pController, const CLogicActivation& activation) override;
    void ShowFailFeedback(const Engine::CString& text, int32_t nFirst, int32_t nSecond) override;
    void ShowPersonParts(const PlaceSDK::CPlaceCustomProperties& properties, bool bShow) override;
    void ShowPersonMessage(const Engine::CString& text, CQuestMessageController* pController, bool bAtLeft,
                           bool bQuoteAtCenter, PlaceSDK::CPlaceObjectInstance* pAvatar) override;
    void PlayMessageVoice(const Engine::CString& id) override;
    void EndFloatingMessage() override;
    void OnChapterEnd() override;
    PlaceSDK::CPlaceObjectInstance* GetPlaceObjectProperty(const PlaceSDK::CPlaceCustomProperties& properties,
                                                           const char* pName) override;
    CQuestLogicController* FindBlockController(const LogicSDK::CLogicBlock* pBlock) override;
    CQuestObject* FindPlaceObjectOwner(const PlaceSDK::CPlaceObject* pObject) override;
    LogicSDK::CLogicBlock* FindHiddenObjectSceneBlock(const Engine::CString& logicFile, int32_t nIndex) override;
    const Engine::CString& GetPlayerAvatarName() const override;
    const float* GetFrameViewTransform() const override;
    void PlayCommonSoundFX(const char* pName) override;
    void TellTutorialOfBlock(const Engine::CString& name) override;

protected:
    IQuestLogicHost& Real() { return m_real; }

private:
    IQuestLogicHost& m_real;
};

// A game part that is its own logic host, object factory, environment and object host: every call the controllers
// make of it is recorded (see below) before, where said, the game part's own work (its connectors').
class CRecordingPartGame : public CPartGame,
                           public IQuestLogicHost,
                           public IQuestObjectFactory,
                           public IPartEnvironment,
                           public CPartObjectHost {
public:
    // The application may be null: cheats, achievements, the locale, the screen width, the chapter ordinal and the
    // auto-play are the double's own.
    explicit CRecordingPartGame(Engine::CGameApplication* pApp = nullptr, int32_t nChapterId = 1);
    ~CRecordingPartGame() override;

    // The active locale of the double's locale manager holds exactly these (id, text) pairs.
    void SetLocaleStrings(const std::vector<std::pair<std::string, std::string>>& strings);
    // The place objects that "place object" properties name, by the path's last name; a name not here is not
    // found.
    std::map<std::string, PlaceSDK::CPlaceObjectInstance*> m_placeObjects;

    // Recorded, then made as a recording object (on its place object) or location and registered as the game part
    // does.
    CQuestObject* CreateQuestObject(LogicSDK::CLogicBlock* pBlock, bool bChapterLogic = true) override;
    CQuestLocationController* CreateLocationController(LogicSDK::CLogicBlock* pBlock) override;
    // Recorded; the connector is fired on only when m_bFire is set.
    void ExecuteActionBlock(LogicSDK::CLogicConnector* pConnector, bool bInitial, int32_t nValue, bool bInteractive,
                            bool bThird, bool bFourth, double fTime1, double fTime2,
                            CQuestLogicController* pExpected = nullptr) override;
    // Recorded when the property is present, then answered with m_sceneName and the block's play-forward and
    // endless properties as the game part reads them (no place file).
    bool ResolveSceneProperty(const char* pName, const PlaceSDK::CPlaceCustomProperties& properties,
                              Engine::CString& sceneName, Engine::CRefPtr<PlaceSDK::CPlaceFile>& pPlace,
                              bool& bPlayForward, bool& bEndless) override;
    // Recorded only: the puzzle's class and place come from content the double does not load.
    void CreateQuestLogicObject(CQuestActionObjectController* pController) override;
    void SkipLogicObject(double fTime1, double fTime2) override;
    // Recorded only: the application would make the mini-game.
    void StartMiniGame(CQuestActionObjectController* pController, bool bDisableZoom) override;
    void ActivateState(double fTime1, double fTime2) override;
    // Recorded only: the scene's logic belongs to the chapter content the double does not load.
    void OpenHiddenObjectScene(int32_t nConnectorFlags, LogicSDK::CLogicBlock* pBlock, double fTime1,
                               double fTime2) override;
    void PickupObject(CQuestObject* pObject, bool bFly, int32_t nFirst, int32_t nSecond) override;
    // Answered by m_hiddenObjectIndexes when the block is there, else by the game part; not recorded.
    bool GetBlockHiddenObjectIndex(const LogicSDK::CLogicBlock* pBlock, Engine::CString& logicFile,
                                   int32_t& nIndex) override;
    // Recorded; the scene's action object is marked completed (its completion needs the chapter content).
    void OnHiddenObjectSceneDone(CQuestSummatorController* pController, double fTime1, double fTime2) override;
    void DeferSummatorActivation(CQuestSummatorController* pController, const CLogicActivation& activation) override;
    void ShowFailFeedback(const Engine::CString& text, int32_t nFirst, int32_t nSecond) override;
    void ShowPersonParts(const PlaceSDK::CPlaceCustomProperties& properties, bool bShow) override;
    void ShowPersonMessage(const Engine::CString& text, CQuestMessageController* pController, bool bAtLeft,
                           bool bQuoteAtCenter, PlaceSDK::CPlaceObjectInstance* pAvatar) override;
    void PlayMessageVoice(const Engine::CString& id) override;
    void EndFloatingMessage() override;
    void OnChapterEnd() override;
    PlaceSDK::CPlaceObjectInstance* GetPlaceObjectProperty(const PlaceSDK::CPlaceCustomProperties& properties,
                                                           const char* pName) override;
    // Not recorded: the game part's own answers and work.
    CQuestLogicController* FindBlockController(const LogicSDK::CLogicBlock* pBlock) override
    {
        return FindControllerByBlock(pBlock);
    }
    CQuestObject* FindPlaceObjectOwner(const PlaceSDK::CPlaceObject* pObject) override
    {
        return FindQuestObject(pObject);
    }
    LogicSDK::CLogicBlock* FindHiddenObjectSceneBlock(const Engine::CString& logicFile, int32_t nIndex) override
    {
        return GetConnectors().FindHiddenObjectSceneBlock(logicFile, nIndex);
    }
    const Engine::CString& GetPlayerAvatarName() const override { return GetConnectors().GetPlayerAvatarName(); }
    const float* GetFrameViewTransform() const override { return GetConnectors().GetFrameViewTransform(); }
    void PlayCommonSoundFX(const char* pName) override { GetConnectors().PlayCommonSoundFX(pName); }
    void TellTutorialOfBlock(const Engine::CString& name) override { GetConnectors().TellTutorialOfBlock(name); }
    CQuestControllerTable& GetRegisteredControllers() override { return GetControllerTable(); }
    bool AreCheatsActive() const override { return m_bCheats; }
    // The application's "enable_achievments" option; m_bAchievements without an application.
    bool AreAchievementsEnabled() const override;
    Engine::CLocaleManager& GetLocaleManager() const override { return m_locale; }
    int32_t GetScreenWidth() const override { return m_nScreenWidth; }
    // The application's ordinal of the chapter; m_nChapterOrdinal without an application.
    int32_t FindChapterOrdinal(int32_t nChapterId) const override;
    bool IsAutoPlayActive() const override { return m_bAutoPlay; }
    // "SetAutoPlayActive <0|1>".
    void SetAutoPlayActive(bool bActive) override;
    // The application's loading job; nothing without an application.
    void RunLoadingJob(bool bProgressive, bool bTickControls, int32_t nFrames, double fMinTime) override;
    // Recorded by name ("OpenNotebook", "ShowHintCoinsTip", "OnHiddenPartPut <block>", "ShowNothingToDo"), then
    // the game part's own work. The object host's other answers are the game part's own, unrecorded.
    void OpenNotebook() override;
    void ShowHintCoinsTip() override;
    void OnHiddenPartPut(CQuestObject* pObject, bool bPut, double fTime, double fStep) override;
    void ShowNothingToDo() override;

    std::vector<std::string> m_calls;
    bool m_bFire = false;
    bool m_bCheats = false;
    bool m_bAchievements = false;
    int32_t m_nScreenWidth = 1024;
    int32_t m_nChapterOrdinal = 1;
    bool m_bAutoPlay = false;
    std::string m_sceneName;
    std::map<const LogicSDK::CLogicBlock*, std::pair<Engine::CString, int32_t>> m_hiddenObjectIndexes;
    // The location blocks whose places the chapter lists among its hidden-object scenes: their locations are made
    // as hidden-object scenes.
    std::set<const LogicSDK::CLogicBlock*> m_hiddenObjectScenes;

private:
    void Record(const std::string& line) { m_calls.push_back(line); }

    mutable Engine::CLocaleManager m_locale;
};

}  // namespace TestSupport
