#pragma once
// The chapter's tutorial, as far as the logic graph and the hint step drive it: a step that waits for a logic block
// to be reached or for a game action.

#include "engine/core/Referenced.h"
#include "engine/core/String.h"

class CArchive;

class CQuestTutorial : public Engine::CReferenced {
public:
    static Engine::ClassTypeNode* GetStaticType();
    Engine::ClassTypeNode* GetType() const override;

    // Marks the current step done when it waits for the block of that name.
    virtual void OnLogicBlock(const Engine::CString& blockName);
    // The current step waits for a game action (such as a coin put by the hint).
    bool IsStepWaiting() const { return m_bWaitsForGameAction && !m_bStepDone; }
    // The game action happened: a step that waits for it is done.
    virtual void OnGameAction();
    // Saves or loads the progress of the current step (its done byte) by the archive's direction.
    virtual void Serialize(CArchive& archive);

    // The current step's "wait_for_logic_block" (empty: it waits for none).
    Engine::CString m_waitForLogicBlock;
    bool m_bWaitsForGameAction = false;
    bool m_bStepDone = false;
};
