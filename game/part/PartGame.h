#pragma once
// The state that plays one chapter. It holds what the application's state machine reads and writes (the result, the
// continue, saving and location values, the play time, the pan/zoom view, the music playlist), the chapter's logic
// controllers with the services they call, and the requests they leave for the chapter's play to carry out.

#include "engine/app/GameApplication.h"
#include "engine/app/GameScreens.h"
#include "engine/app/PanZoomView.h"
#include "engine/reflection/TypeNode.h"
#include "game/dialogs/Notebook.h"
#include "game/logic/QuestHintList.h"
#include "game/logic/QuestLogicController.h"
#include "game/quest/InventoryPanel.h"
#include "game/part/MusicPlaylist.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace Engine::Geometry {
struct CVector2;
}

namespace Engine::Sound {
class CSampleBankFile;
}

namespace PlaceSDK {
class CPlaceFileHolder;
class CPlaceObject;
}  // namespace PlaceSDK

class CQuestActionController;
class CQuestActionObjectController;
class CQuestLocationController;
class CQuestMessageController;
class CQuestObject;
class CQuestSummatorController;
class CQuestTutorial;

// The member object that carries the current location number.
struct CPartLocation {
    int32_t m_nLocation = 0;
};

class CPartGame : public Engine::CGameState, public Engine::IPartGame {
    QV_CLASS_TYPE_NODE(CPartGame, Engine::CGameState)

public:
    CPartGame(Engine::CGameApplication* pApp, int32_t nChapterId);
    ~CPartGame() override;

    // --- The state ---
    void Refresh() override {}
    void Update(double fTime, double fElapsed) override;
    void StepUpdate(double fTime, double fStep) override;
    void Render() override {}
    // Loads the chapter.
    void Load() override;

    // --- What the application asks ---
    int32_t GetResult() const override { return m_nResult; }
    void SetContinueFlags() override { m_bContinue1 = m_bContinue2 = true; }
    int32_t* GetLocationValue() override { return m_pLocation ? &m_pLocation->m_nLocation : nullptr; }
    Engine::CPanZoomView* GetPanZoomView() override { return m_pPanZoomView.get(); }
    double GetPlayTime() const override { return m_fPlayTime; }
    bool IsSaveBlocked() const override { return m_bSaveBlocked; }
    bool IsChapterRunning() const override { return m_bChapterRunning; }
    bool GetDoNotSave(int32_t nIndex) const override { return nIndex == 0 ? m_bDoNotSave1 : m_bDoNotSave2; }
    void PrepareForSaving(bool bMiniGame) override;
    void FinishPendingStep() override {}
    void AfterStateLoad(bool bLoaded) override;
    void CompleteMiniGameBlock() override {}
    void CancelMiniGameBlock() override {}
    void DrawOverlay(bool /*bFlag*/, Engine::CReferenced* /*pObject*/) override {}
    int32_t GetChapterOrdinal() const override;
    void RecordMiniGameResult(bool bSkipped, double fSeconds, int32_t nValue) override;
    void RestoreAfterMiniGame() override {}
    void SerializeState(CArchive& archive, uint32_t nVersion) override;
    void UpdateBehindMiniGame(double fTime, double fStep) override;
    void PlayCurrentTrack() override;
    Engine::CRefPtr<Engine::CReferenced> GetCommonSprites() const override { return m_pCommonSprites; }
    Engine::CRefPtr<Engine::CReferenced> GetCommonPlace() const override { return m_pCommonPlace; }

    // --- The chapter's logic ---
    CQuestControllerTable& GetControllerTable() { return m_controllerTable; }
    // The controller registered for the block; null when it has none.
    CQuestLogicController* FindControllerByBlock(const LogicSDK::CLogicBlock* pBlock);
    // The interactive object of an object block (with its place object when the block names one of a loaded place)
    // and the controller of a location block, each registered under its block.
    virtual CQuestObject* CreateQuestObject(LogicSDK::CLogicBlock* pBlock);
    virtual CQuestLocationController* CreateLocationController(LogicSDK::CLogicBlock* pBlock);
    // Fires one connector: the controller of its target block gets the activation made of the connector, its
    // "FadeTime", the time values and the flags. A target without controller is left alone.
    virtual void ExecuteActionBlock(LogicSDK::CLogicConnector* pConnector, bool bInitial, int32_t nValue,
                                    bool bInteractive, bool bThird, bool bFourth, double fTime1, double fTime2);
    // The scene interval the property names, with "ScenePlayForward" (true when absent) and "SceneEndless" (false
    // when absent); false, with nothing set, when the property is absent.
    virtual bool ResolveSceneProperty(const char* pName, const PlaceSDK::CPlaceCustomProperties& properties,
                                      Engine::CString& sceneName, Engine::CRefPtr<PlaceSDK::CPlaceFile>& pPlace,
                                      bool& bPlayForward, bool& bEndless);
    // The puzzle object of the block is to open in the current location.
    virtual void CreateQuestLogicObject(CQuestActionObjectController* pController);
    // The puzzle open in the current location is to be skipped (completed).
    virtual void SkipLogicObject(double fTime1, double fTime2);
    // Starts the block's mini-game over the game part through the application.
    virtual void StartMiniGame(CQuestActionObjectController* pController, bool bDisableZoom);
    // The game part becomes the active state again at the time values (after a mini-game start).
    virtual void ActivateState(double fTime1, double fTime2);
    // The block's hidden-object scene is to open.
    virtual void OpenHiddenObjectScene(int32_t nConnectorFlags, LogicSDK::CLogicBlock* pBlock, double fTime1,
                                       double fTime2);
    // The object goes into the inventory.
    virtual void PickupObject(CQuestObject* pObject, bool bFly, int32_t nFirst, int32_t nSecond);
    // True when the block's flow ends a hidden-object scene: one of its list 1 outputs leads to a terminator with
    // "HiddenObjectIndex"; gives the scene's logic file (as the document was listed) and index.
    virtual bool GetBlockHiddenObjectIndex(const LogicSDK::CLogicBlock* pBlock, Engine::CString& logicFile,
                                           int32_t& nIndex);
    // The chapter document's action-object block of equal "LogicFile" and "HiddenObjectIndex", null when none.
    virtual LogicSDK::CLogicBlock* FindHiddenObjectSceneBlock(const Engine::CString& logicFile, int32_t nIndex);
    // The hidden-object scene the summator ends is done: its action object is completed and no scene is open.
    virtual void OnHiddenObjectSceneDone(CQuestSummatorController* pController, double fTime1, double fTime2);
    // Queues a summator activation for FireDeferredSummators.
    virtual void DeferSummatorActivation(CQuestSummatorController* pController, const CLogicActivation& activation);
    // Fires the queued summator activations, first queued first.
    void FireDeferredSummators();
    // Shows a short floating text.
    virtual void ShowFailFeedback(const Engine::CString& text, int32_t nFirst, int32_t nSecond);
    // The speaking person's parts are to show (or hide).
    virtual void ShowPersonParts(const PlaceSDK::CPlaceCustomProperties& properties, bool bShow);
    // The character dialog is to open with the text.
    virtual void ShowPersonMessage(const Engine::CString& text, CQuestMessageController* pController, bool bAtLeft,
                                   bool bQuoteAtCenter, PlaceSDK::CPlaceObjectInstance* pAvatar);
    // Plays the voice sample "chapter%i_%s" of the chapter's bank; logs when it is missing.
    virtual void PlayMessageVoice(const Engine::CString& id);
    // A floating text still on screen ends now.
    virtual void EndFloatingMessage();
    // Logs the chapter's play time as "CHAPTER%i_DONE_TOTAL_PLAY_TIME".
    virtual void OnChapterEnd();
    // The place object a "place object" property names, through the place files; null when the property is absent,
    // or its layer or object is not there.
    virtual PlaceSDK::CPlaceObjectInstance* GetPlaceObjectProperty(const PlaceSDK::CPlaceCustomProperties& properties,
                                                                   const char* pName);
    // The quest object of a place object, null when none.
    virtual CQuestObject* FindQuestObject(const PlaceSDK::CPlaceObject* pObject);
    virtual Engine::CRefPtr<Engine::Sound::CSampleBankFile> GetCommonSampleBank();
    virtual Engine::CRefPtr<Engine::Sound::CSampleBankFile> GetChapterSampleBank();
    // Plays the effect from the current location's bank when it has it, else from the chapter's bank; logs and
    // throws "Sound FX not found : %s" when neither has it. The state's own bank is not searched.
    void PlaySoundFX(const char* pName);
    virtual Engine::CRefPtr<PlaceSDK::CPlaceFileHolder> GetPlaceFileManager();
    virtual Engine::CRefPtr<CQuestTutorial> GetTutorial();
    // The application's cheat mode, its "enable_achievments" option, its locale and its screen width (0 without a
    // graphics driver).
    virtual bool AreCheatsActive() const;
    virtual bool AreAchievementsEnabled() const;
    virtual Engine::CLocaleManager& GetLocaleManager() const;
    virtual int32_t GetScreenWidth() const;

    const Engine::CRefPtr<CMusicPlaylist>& GetMusicPlaylist() const { return m_pPlaylist; }
    int32_t GetChapterId() const { return m_nChapterId; }
    Engine::CGameApplication* GetGameApplication() const { return m_pGameApp; }

    int32_t m_nResult = 0;
    bool m_bContinue1 = false;
    bool m_bContinue2 = false;
    bool m_bSaveBlocked = false;
    bool m_bChapterRunning = false;
    bool m_bDoNotSave1 = false;
    bool m_bDoNotSave2 = false;
    double m_fPlayTime = 0.0;
    // Play time of the chapter's mini-games, won or skipped.
    double m_fMiniGameTime = 0.0;
    int32_t m_nMiniGamesSkipped = 0;
    bool m_bStateLoaded = false;

    // The chapter's logic document and the hidden-object scenes' documents with their logic file names.
    LogicSDK::CLogicDocument* m_pChapterDocument = nullptr;
    std::vector<std::pair<const LogicSDK::CLogicDocument*, Engine::CString>> m_logicFiles;
    std::vector<CQuestObject*> m_questObjects;
    std::vector<CQuestLocationController*> m_locations;
    std::map<const PlaceSDK::CPlaceObject*, CQuestObject*> m_questObjectsByPlaceObject;
    std::vector<std::pair<CQuestSummatorController*, CLogicActivation>> m_deferredSummators;
    Engine::CRefPtr<Engine::Sound::CSampleBankFile> m_pCommonBank;
    Engine::CRefPtr<Engine::Sound::CSampleBankFile> m_pChapterBank;
    Engine::CRefPtr<PlaceSDK::CPlaceFileHolder> m_pPlaceFiles;
    Engine::CRefPtr<CQuestTutorial> m_pTutorial;
    // The view transform: x' = a x + b y + c, y' = d x + e y + f.
    float m_afView[6] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f};
    Engine::CString m_avatarName;
    // The floating text and its remaining show time in seconds.
    Engine::CString m_floatingMessage;
    float m_fFloatingMessageTime = 0.0f;
    float m_fFloatingMessageShowTime = 3.0f;

    // What the controllers asked for that the chapter's play carries out.
    struct SRequests {
        CQuestActionObjectController* pOpenPuzzle = nullptr;
        bool bSkipPuzzle = false;
        LogicSDK::CLogicBlock* pHiddenObjectScene = nullptr;
        int32_t nHiddenObjectFlags = 0;
        std::vector<CQuestObject*> pickups;
        const PlaceSDK::CPlaceCustomProperties* pPersonParts = nullptr;
        bool bShowPersonParts = false;
        Engine::CString personMessage;
        CQuestMessageController* pMessage = nullptr;
        bool bMessageAtLeft = false;
        bool bQuoteAtCenter = false;
        PlaceSDK::CPlaceObjectInstance* pAvatar = nullptr;
        double fActivationTime1 = 0.0;
        double fActivationTime2 = 0.0;
    };
    SRequests m_requests;

    // --- Hints: the list the hint search fills, the hint button's step and charge, the debug auto-play, and what
    // the search reads of the game part ---
    // The chapter's hint list, made on first use.
    CQuestHintList& GetHintList();
    // The hint button's step: shows one hint of what can be done next and writes its survey line.
    void OnHintPressed();
    // The debug auto-play step (only while the application's auto-play is on): what to click next, a point or an
    // object at its screen position; bFound tells whether there is a target.
    void UpdateAutoPlay(Engine::Geometry::CVector2& point, CQuestObject*& pObject, bool& bFound);
    // Puts, for the player, an object that waits to be put into the puzzle (a target hint's datum): a coin's
    // handling and tip, the part-put handling, and a classic hidden-object item's finding.
    void CompleteHintedPut(CQuestObject* pObject);
    virtual CQuestLocationController* GetCurrentLocation() const { return m_pCurrentLocation; }
    virtual Engine::CRefPtr<CInventoryPanel> GetInventory();
    virtual Engine::CRefPtr<CNotebook> GetNotebook();
    // Opens the notebook window on its current page.
    virtual void OpenNotebook();
    // Shows the "HINT_COINS" tip, once.
    virtual void ShowHintCoinsTip();
    // A part was put into its place: it leaves the inventory and counts as done.
    virtual void OnHiddenPartPut(CQuestObject* pObject);
    // The reaction when there is nothing left to do.
    virtual void ShowNothingToDo();
    // Something of the game part plays that the player waits for, or work is pending.
    virtual bool IsBusy() const { return m_bBusy; }
    virtual bool HasPendingWork() const { return m_bPendingQuestPair || !m_deferredSummators.empty(); }
    // The application's debug auto-play.
    virtual bool IsAutoPlayActive() const;
    virtual void SetAutoPlayActive(bool bActive);
    // Whether the action or action object belongs to the location's quests: one of its connectors joins it to the
    // location's block or to an object of the location.
    virtual bool IsActionAvailable(const CQuestActionController& action, const CQuestLocationController& location);
    virtual bool IsActionObjectAvailable(const CQuestActionObjectController& actionObject,
                                         const CQuestLocationController& location);

    Engine::CRefPtr<CQuestHintList> m_pHintList;
    CQuestLocationController* m_pCurrentLocation = nullptr;
    Engine::CRefPtr<CInventoryPanel> m_pInventory;
    Engine::CRefPtr<CNotebook> m_pNotebook;
    // The hint button's charge (0 right after a hint), and how often it was pressed.
    float m_fHintCharge = 0.0f;
    int32_t m_nHintsPressed = 0;
    // Combine hints are on, and one was shown.
    bool m_bCombineHints = false;
    bool m_bCombineHintShown = false;
    // Hints taken in the current hidden-object scene.
    int32_t m_nHOHintCount = 0;
    bool m_bPendingQuestPair = false;
    bool m_bBusy = false;
    bool m_bHintCoinsTipShown = false;
    int32_t m_nNothingToDoShown = 0;
    // --- end of hints ---

private:
    Engine::CGameApplication* m_pGameApp;
    int32_t m_nChapterId;
    std::unique_ptr<CPartLocation> m_pLocation;
    std::unique_ptr<Engine::CPanZoomView> m_pPanZoomView;
    Engine::CRefPtr<CMusicPlaylist> m_pPlaylist;
    Engine::CRefPtr<Engine::CReferenced> m_pCommonPlace;
    Engine::CRefPtr<Engine::CReferenced> m_pCommonSprites;
    CQuestControllerTable m_controllerTable;
};
