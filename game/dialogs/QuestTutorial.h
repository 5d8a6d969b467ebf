#pragma once
// The chapter's tutorial, as far as the logic graph and the hint step drive it: a step that waits for a logic block
// to be reached or for a game action.

#include "engine/core/Referenced.h"
#include "engine/core/String.h"

#include <cstdint>

class CArchive;
class CQuestObject;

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
    // The current step is done at once (the pause dialog opened over it).
    virtual void CompleteStep();
    // Saves or loads the progress of the current step (its done byte) by the archive's direction.
    virtual void Serialize(CArchive& archive);

    // --- Input: what the frame update and the click routing ask ---
    // A step shows while its target name is not empty; gives the name and the step's two target flags.
    virtual bool IsShowingStep(Engine::CString& targetName, bool& bFirstFlag, bool& bSecondFlag) const;
    // Whether a click on the object of the block name may act: always, unless a step shows a target of another
    // name.
    virtual bool FilterClick(const Engine::CString& blockName) const;
    // Misclicks do not count during the current step.
    virtual bool IgnoresMisclicks() const { return m_bIgnoreMisclicks; }
    // The player pressed somewhere.
    virtual void OnPress() { ++m_nPresses; }
    // One step of the tutorial's own time.
    virtual void Update(double fTime, double fStep);
    // The item was applied to the target (none: the selection was dropped); a step that waits for the item's use
    // is done.
    virtual void CheckApplyObject(CQuestObject* pItem, CQuestObject* pTarget);
    // The gesture the current step teaches: -1 none, 0 zoom, 1 pan, 2 double tap; and the step's value.
    virtual int32_t GetStepGesture() const { return m_nGesture; }
    virtual int32_t GetStepValue() const { return m_nStepValue; }
    // The taught gesture (0 zoom in, 1 tap, 2 zoom out) was made.
    virtual void OnGestureDone(int32_t nGesture);
    bool IsFinished() const { return m_bFinished; }
    void Finish() { m_bFinished = true; }

    Engine::CString m_targetName;
    bool m_bTargetFlag1 = false;
    bool m_bTargetFlag2 = false;
    bool m_bIgnoreMisclicks = false;
    bool m_bFinished = false;
    int32_t m_nGesture = -1;
    int32_t m_nStepValue = 0;
    int32_t m_nPresses = 0;
    double m_fTime = 0.0;
    // The gestures made, by kind.
    bool m_gesturesDone[3] = {false, false, false};

    // The current step's "wait_for_logic_block" (empty: it waits for none).
    Engine::CString m_waitForLogicBlock;
    bool m_bWaitsForGameAction = false;
    bool m_bStepDone = false;
};
