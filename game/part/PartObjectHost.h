#pragma once
// The game part's own answers to what its quest objects and hint steps ask of it (IQuestObjectHost): each handed
// to the member object or the game part's operation that does the work. A test double may derive from it and
// override what it watches.

#include "game/part/QuestObjectHost.h"

class CPartGame;

class CPartObjectHost : public IQuestObjectHost {
public:
    explicit CPartObjectHost(CPartGame& game) : m_game(game) {}
    CPartObjectHost(const CPartObjectHost&) = delete;
    CPartObjectHost& operator=(const CPartObjectHost&) = delete;

    void OpenNotebook() override;
    void ShowHintCoinsTip() override;
    void OnHiddenPartPut(CQuestObject* pObject, bool bPut, double fTime, double fStep) override;
    void ShowNothingToDo() override;
    void StartHintsAtHintButton() override;
    bool TakeStaleHintsMark() override;
    void PlayAutoHint(bool bMayOpenMap, double fGameTime, double fGameStep) override;

    CQuestLocationController* GetPlayerLocation() const override;
    const std::vector<CQuestObject*>& GetChapterObjects() const override;
    LogicSDK::CLogicDocument* GetChapterLogic() const override;
    Engine::CRefPtr<CInventoryPanel> GetInventoryPanel() const override;
    bool AreCombineHintsOn() const override;
    bool IsOnlyClicked(const CQuestObject* pObject) const override;
    bool IsActionAvailableIn(const CQuestActionController& action, const CQuestLocationController& location) override;
    bool IsActionObjectAvailableIn(const CQuestActionObjectController& actionObject,
                                   const CQuestLocationController& location) override;

    Engine::CGameApplication* GetApplication() const override;
    bool NotifyOpenPuzzle(intptr_t nEvent) override;
    void RequestCursor(int32_t nKind) override;
    bool IsLocationChanging() const override;
    Engine::CRefPtr<CNotebook> GetNotebookWindow() const override;
    Engine::CRefPtr<CQuestMenuDlg> GetHudDialog() const override;
    Engine::CRefPtr<Engine::CGlimEmitterInstance> CreateScreenEmitter(const Engine::CString& name) override;
    Engine::CRefPtr<Engine::CGlimEmitterInstance> CreateInventoryEffect(const Engine::CString& name) override;
    void OnCrystalCollected() override;

private:
    CPartGame& m_game;
};
