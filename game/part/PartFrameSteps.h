#pragma once
// The steps the frame update orders, as one narrow interface: the game part's own work implements them
// (CPartFrameSteps hands each step to its owner: the HUD's controls, the hint button, the dialog steps, the
// navigation, the chapter's record and the application's mouse), and the update calls them through it.

#include <cstdint>
#include <vector>

class CPartGame;

class IPartFrameSteps {
public:
    virtual ~IPartFrameSteps() = default;

    // --- Phase B, timers and services ---
    virtual void UpdateTrophyRoom(double fTime) = 0;
    virtual void UpdateCombineTip() = 0;
    // The HUD message's fade; answers its opacity.
    virtual float UpdateMessageFade(double fStep) = 0;
    virtual void UpdateHintGlow(bool bClockRuns, double fStep) = 0;
    // --- Phases D and E, keys, hints and HUD state ---
    virtual void SetChapterDone(bool bDone) = 0;
    virtual void MoveMouseTo(int32_t x, int32_t y) = 0;
    virtual void UpdateHintCharge(double fGameTime, double fGameStep) = 0;
    virtual void UpdateHintOverlay(bool bShown, const std::vector<int32_t>& ids, double fGameTime,
                                   double fGameStep) = 0;
    virtual void GoBack(bool bExitMode, double fGameTime, double fGameStep) = 0;
    // --- Phase F, the interaction ---
    virtual void LeaveHiddenObjectScene(double fGameTime, double fGameStep) = 0;
    virtual void UnlockAchievement(int32_t nId) = 0;
    virtual void HandleHudCommand(double fGameTime, double fGameStep, double fNow, double fStep) = 0;
    virtual void UpdateCharacterDialog(bool bPressed, bool& bBusy, double fTime, double fStep) = 0;
    virtual void UpdateDialogSteps(bool& bOverHud, bool bOverUi, double fGameTime, double fGameStep) = 0;
    // --- Phase G, the tail ---
    virtual void UpdateTailDialogs(bool bInputAllowed, double fGameStep) = 0;
    virtual void ShowClassicHoHint() = 0;
};

// The game part's own steps.
class CPartFrameSteps final : public IPartFrameSteps {
public:
    explicit CPartFrameSteps(CPartGame& game) : m_game(game) {}
    CPartFrameSteps(const CPartFrameSteps&) = delete;
    CPartFrameSteps& operator=(const CPartFrameSteps&) = delete;

    void UpdateTrophyRoom(double fTime) override;
    void UpdateCombineTip() override;
    float UpdateMessageFade(double fStep) override;
    void UpdateHintGlow(bool bClockRuns, double fStep) override;
    void SetChapterDone(bool bDone) override;
    void MoveMouseTo(int32_t x, int32_t y) override;
    void UpdateHintCharge(double fGameTime, double fGameStep) override;
    void UpdateHintOverlay(bool bShown, const std::vector<int32_t>& ids, double fGameTime, double fGameStep) override;
    void GoBack(bool bExitMode, double fGameTime, double fGameStep) override;
    void LeaveHiddenObjectScene(double fGameTime, double fGameStep) override;
    void UnlockAchievement(int32_t nId) override;
    void HandleHudCommand(double fGameTime, double fGameStep, double fNow, double fStep) override;
    void UpdateCharacterDialog(bool bPressed, bool& bBusy, double fTime, double fStep) override;
    void UpdateDialogSteps(bool& bOverHud, bool bOverUi, double fGameTime, double fGameStep) override;
    void UpdateTailDialogs(bool bInputAllowed, double fGameStep) override;
    void ShowClassicHoHint() override;

private:
    CPartGame& m_game;
};
