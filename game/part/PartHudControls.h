#pragma once
// What the HUD's controls do: the commands of the HUD menu's buttons (map, hint, book, back, page arrows, combine,
// trophy room), the coin board at the top centre with its trophy room button and the coin's flight to its counter,
// and the in-game trophy room with its buy, error and achievements dialogs. It works on the game part it belongs to.

#include <cstdint>

class CPartGame;
class CQuestObject;

class CPartHudControls {
public:
    explicit CPartHudControls(CPartGame& game) : m_game(game) {}
    CPartHudControls(const CPartHudControls&) = delete;
    CPartHudControls& operator=(const CPartHudControls&) = delete;

    // --- HUD commands ---
    // The HUD menu's pressed command runs once (the page arrows also under the combine dialog); the tutorial may
    // hold it back.
    void HandleHudCommand(double fGameTime, double fGameStep, double fNow, double fStep);
    // No HUD or menu-button command stays pending, and the inventory's item label and the HUD's caption are hidden.
    void ClearHudCommandsAndLabels();

    // --- Coins and the in-game trophy room ---
    int32_t GetCoinBoardHeight() const;
    int32_t GetCoinBoardOffset() const;
    void PlaceCoinButton();
    bool HitTestCoinPanel(bool bMinimized, int32_t x, int32_t y) const;
    bool IsCoinPanelHovered(float fExpansion) const;
    void FlyCoinToCounter(CQuestObject* pCoin);
    void OpenTrophyRoom();
    void UpdateTrophyRoom(double fTime);

private:
    // The book and the combine commands: the inventory's item caption and the HUD's message text hide.
    void HideCommandLabels();

    CPartGame& m_game;
};
