#pragma once
// The base of the puzzle objects a location opens from an action-object block: its play time, its completion, and
// the slots through which the hint search and the debug auto-play reach the puzzle.

#include "engine/core/Referenced.h"
#include "engine/core/String.h"

#include <cstdint>

namespace LogicSDK {
class CLogicBlock;
}

class CPartGame;
class CQuestActionObjectController;
class CQuestHintList;
class CQuestObject;

class CQuestLogicObject : public Engine::CReferenced {
public:
    explicit CQuestLogicObject(LogicSDK::CLogicBlock* pBlock = nullptr) : m_pBlock(pBlock) {}

    static Engine::ClassTypeNode* GetStaticType();
    Engine::ClassTypeNode* GetType() const override;

    // Adds the puzzle's own hints (pages, targets, texts) to the list when bAdd is set; whether it has any.
    virtual bool AddHints(int32_t nValue, CQuestHintList& list, bool bAdd) = 0;
    // One move of the debug auto-play.
    virtual void AutoPlay() = 0;
    // The puzzle can be completed as it stands.
    virtual bool IsSolvable() const = 0;
    // Counts the step into the play time while the puzzle is not completed; false.
    virtual bool UpdateTime(double fStep);
    // A widget object of the location reports a change of its state; whether the puzzle took it (a puzzle without
    // widgets takes none).
    virtual bool OnObjectEvent(intptr_t nValue);
    // The puzzle's text; empty.
    virtual Engine::CString GetText() const;
    // Once, right after the game part made the puzzle for the block's controller: loads what the puzzle shows.
    virtual void Init(CQuestActionObjectController* pController) = 0;
    // The skip button (and the hint's skip) may finish the puzzle at once; the second asks for the button alone.
    virtual bool IsSkippable() const = 0;
    virtual bool IsSkippableByButton() const = 0;
    // The skip button's step for a puzzle that cannot be skipped whole.
    virtual void SkipStep(double fTime, double fStep) = 0;
    // The name the survey lines give the puzzle: its block's.
    Engine::CString GetName() const;
    // The player leaves the puzzle's location with the puzzle not done.
    virtual void OnLeaveLocation() = 0;
    // The closing update of a puzzle left unfinished when its location is gone; it may finish the puzzle.
    virtual void UpdateOnExit(double fTime, double fStep) = 0;
    // Checks the puzzle's content once the chapter has started (only logs).
    virtual void CheckData() = 0;

    // Appends a page hint (kind 2) of that priority.
    static void SetHintPage(CQuestHintList& list, int32_t nPriority);
    // Appends a target hint (kind 4): two values the puzzle reads back and a datum handed back to whoever shows it.
    static void SetHintTarget(CQuestHintList& list, int32_t nPriority, int32_t nValue1, int32_t nValue2,
                              CQuestObject* pData);

    // The action-object block that opened the puzzle.
    LogicSDK::CLogicBlock* m_pBlock;
    bool m_bCompleted = false;
    // Finished by the skip button.
    bool m_bSkipped = false;
    double m_fPlayTime = 0.0;
};
