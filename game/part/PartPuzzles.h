#pragma once
// The ends of the puzzles and mini-games that action-object blocks start: the outputs a finished one fires, the
// counts and achievements of a mini-game's result, the block a mini-game returns to, the skip confirmation, and the
// chapter's start at a marked block. It works on the game part it belongs to.

#include <cstdint>

namespace LogicSDK {
class CLogicBlock;
}

class CPartGame;

class CPartPuzzles {
public:
    explicit CPartPuzzles(CPartGame& game) : m_game(game) {}
    CPartPuzzles(const CPartPuzzles&) = delete;
    CPartPuzzles& operator=(const CPartPuzzles&) = delete;

    // Fires every output connector of the block as a finished puzzle or mini-game does: (0, -1, 1, 0) at game time.
    void FireBlockOutputs(LogicSDK::CLogicBlock* pBlock);
    // Opens the skip confirmation over the current puzzle.
    void OpenSkipConfirmDialog();
    // Once per chapter: the first action-object block named "@..." (chapter document, then the hidden-object
    // documents in load order) starts its mini-game, or the game moves to its location.
    void StartAtMarkedBlock(double fNow, double fStep);
    // A mini-game's result adds to the chapter's counts; a counted win unlocks the win-count achievements.
    void RecordMiniGameResult(bool bSkipped, double fSeconds, int32_t nDoNotCount);
    // After a won or skipped mini-game: the block that started it is done and its outputs fire (none for a start at
    // the marked block). After one closed without a result: nothing fires. (The game part's overrides come here.)
    void CompleteMiniGameBlock();
    void CancelMiniGameBlock();

private:
    CPartGame& m_game;
};
