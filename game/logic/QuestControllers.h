#pragma once
// The controllers of the block classes that have behaviour of their own: actions and action objects (what the game
// does and what the player enters), conditions (branches on the state of objects), memories and summators (count
// and join flows), messages and terminators.

#include "game/logic/QuestLogicController.h"

#include <cstdint>

namespace Engine::Geometry {
struct CIntRect;
}

// An action block: the game part carries the action out right after Activate; this keeps what it reads and what
// the hint search and the saved game need.
class CQuestActionController final : public CQuestLogicController {
    QV_CLASS_TYPE_NODE(CQuestActionController, CQuestLogicController)
public:
    explicit CQuestActionController(CPartGame* pPartGame);
    ~CQuestActionController() override;

    // Reads the block's scene and flags, once, right after construction.
    void ReadBlockParams(LogicSDK::CLogicBlock* pBlock);
    // Takes the hint flags of the firing connector; the reached flag is the game part's to set.
    void Activate(const CLogicActivation& activation) override;
    // Done, HintBlocked, CanForceHint: one byte each.
    bool Serialize(CArchive& ar) override;

    LogicSDK::CLogicBlock* GetBlock() const { return m_pBlock; }
    // The game part carried the action out.
    bool IsDone() const { return m_bDone; }
    void MarkDone() { m_bDone = true; }
    bool IsHintBlocked() const { return m_bHintBlocked; }
    bool CanForceHint() const { return m_bCanForceHint; }
    bool CountsThisQuest() const { return m_bCountThisQuest; }
    // The scene the action plays: its place, its name and how it plays.
    bool HasScene() const { return m_bHasScene; }
    bool WaitsForOtherScenes() const { return m_bWaitForOtherScenes; }
    const Engine::CRefPtr<PlaceSDK::CPlaceFile>& GetScenePlace() const { return m_pScenePlace; }
    const Engine::CString& GetSceneName() const { return m_sceneName; }
    bool PlaysSceneForward() const { return m_bScenePlayForward; }
    bool IsSceneEndless() const { return m_bSceneEndless; }
    bool ZoomsOutOnScene() const { return m_bZoomOutOnScene; }

private:
    bool m_bCanForceHint = true;
    bool m_bDone = false;
    bool m_bHintBlocked = false;
    LogicSDK::CLogicBlock* m_pBlock = nullptr;
    bool m_bHasScene = false;
    bool m_bWaitForOtherScenes = true;
    Engine::CRefPtr<PlaceSDK::CPlaceFile> m_pScenePlace;
    Engine::CString m_sceneName;
    bool m_bScenePlayForward = false;
    bool m_bSceneEndless = false;
    bool m_bZoomOutOnScene = false;
    bool m_bCountThisQuest = false;
};

// An action-object block: a puzzle object, a mini-game or a hidden-object scene the player enters.
class CQuestActionObjectController final : public CQuestLogicController {
    QV_CLASS_TYPE_NODE(CQuestActionObjectController, CQuestLogicController)
public:
    explicit CQuestActionObjectController(CPartGame* pPartGame) : CQuestLogicController(pPartGame) {}

    // Throws for a block without "ActionObjectFlags" or "ActionObjectType", in that order.
    void ReadBlockParams(LogicSDK::CLogicBlock* pBlock);
    // Connector flags set and clear the object flags; then the puzzle opens (or the open one is skipped), the
    // mini-game starts, or the hidden-object scene opens.
    void Activate(const CLogicActivation& activation) override;
    // Completed, ObjectFlag1, ObjectFlag2: one byte each.
    bool Serialize(CArchive& ar) override;

    static int32_t GetActionObjectFlags(const LogicSDK::CLogicBlock* pBlock);
    static int32_t GetActionObjectType(const LogicSDK::CLogicBlock* pBlock);

    LogicSDK::CLogicBlock* GetBlock() const { return m_pBlock; }
    // The puzzle is solved, the mini-game won or the hidden-object scene cleared.
    bool IsCompleted() const { return m_bCompleted; }
    void MarkCompleted() { m_bCompleted = true; }
    // What the block's type and flags say: a type-one object, a logic object (a puzzle), the two object flags the
    // connectors set and clear, a picture hidden until solved, counted in the chapter's quests.
    bool IsTypeOne() const { return m_bTypeOne; }
    bool IsLogicObject() const { return m_bIsLogicObject; }
    bool HasObjectFlag1() const { return m_bObjectFlag1; }
    bool HasObjectFlag2() const { return m_bObjectFlag2; }
    bool IsPictureHidden() const { return m_bPictureHidden; }
    bool CountsThisQuest() const { return m_bCountThisQuest; }

private:
    bool m_bCompleted = false;
    bool m_bTypeOne = false;
    bool m_bObjectFlag1 = false;
    bool m_bObjectFlag2 = false;
    bool m_bIsLogicObject = false;
    bool m_bCountThisQuest = false;
    LogicSDK::CLogicBlock* m_pBlock = nullptr;
    bool m_bPictureHidden = false;
};

// A condition block: tests the objects its test connectors (list 3) lead to and fires list 1 when the condition
// holds, list 2 when not.
class CQuestConditionController final : public CQuestLogicController {
    QV_CLASS_TYPE_NODE(CQuestConditionController, CQuestLogicController)
public:
    CQuestConditionController(CPartGame* pPartGame, LogicSDK::CLogicBlock* pBlock)
        : CQuestLogicController(pPartGame), m_pBlock(pBlock)
    {
    }

    void Activate(const CLogicActivation& activation) override;
    // Throws when the block or a test connector lacks a required property.
    bool Evaluate();

    static int32_t GetConditionBlockOperation(const LogicSDK::CLogicBlock* pBlock);
    static int32_t GetConditionConnectorFlags(const LogicSDK::CLogicConnector* pConnector);
    static int32_t GetConditionConnectorOperation(const LogicSDK::CLogicConnector* pConnector);

    LogicSDK::CLogicBlock* GetBlock() const { return m_pBlock; }

private:
    LogicSDK::CLogicBlock* m_pBlock;
};

// A memory block: counts its activations and fires list 1 on every MaxCounter-th (only the first when MaxCounter is
// -1), list 2 on the others.
class CQuestMemoryController final : public CQuestLogicController {
    QV_CLASS_TYPE_NODE(CQuestMemoryController, CQuestLogicController)
public:
    // Reads "MaxCounter".
    CQuestMemoryController(CPartGame* pPartGame, LogicSDK::CLogicBlock* pBlock);

    void Activate(const CLogicActivation& activation) override;
    // FirstDone (one byte), Count (four bytes).
    bool Serialize(CArchive& ar) override;
    static void FireList(const CLogicActivation& activation, CQuestMemoryController& controller, int32_t nList);

    LogicSDK::CLogicBlock* GetBlock() const { return m_pBlock; }
    // The first activation came (a MaxCounter of -1 counts only that one).
    bool IsFirstDone() const { return m_bFirstDone; }
    int32_t GetCount() const { return m_nCount; }
    int32_t GetMaxCounter() const { return m_nMaxCounter; }

private:
    bool m_bFirstDone = false;
    int32_t m_nCount = 0;
    int32_t m_nMaxCounter = -1;
    LogicSDK::CLogicBlock* m_pBlock;
};

// A summator block: joins flows, firing once on the activation that completes its inputs (AND) or on every one (OR).
class CQuestSummatorController final : public CQuestLogicController {
    QV_CLASS_TYPE_NODE(CQuestSummatorController, CQuestLogicController)
public:
    // Counts the inputs, reads "SummatorType" and finds the hidden-object scene the block completes.
    CQuestSummatorController(CPartGame* pPartGame, LogicSDK::CLogicBlock* pBlock);

    void Activate(const CLogicActivation& activation) override;
    // Fired (one byte), Count (four bytes).
    bool Serialize(CArchive& ar) override;
    // The output step; the game part calls it also for the activations it deferred.
    static void Fire(CQuestSummatorController& controller, const CLogicActivation& activation);

    LogicSDK::CLogicBlock* GetBlock() const { return m_pBlock; }
    bool HasFired() const { return m_bFired; }
    // AND: fires once, on the activation that completes the inputs; OR: on every one.
    bool IsAndMode() const { return m_bAndMode; }
    int32_t GetNeeded() const { return m_nNeeded; }
    int32_t GetCount() const { return m_nCount; }
    // The hidden-object scene's block the summator completes, null for none.
    LogicSDK::CLogicBlock* GetHiddenObjectBlock() const { return m_pHiddenObjectBlock; }

private:
    bool m_bFired = false;
    bool m_bAndMode = true;
    int32_t m_nNeeded = 0;
    LogicSDK::CLogicBlock* m_pBlock;
    LogicSDK::CLogicBlock* m_pHiddenObjectBlock = nullptr;
    int32_t m_nCount = 0;
};

// A message block: a short floating text, or a character dialog with the speaking person.
class CQuestMessageController final : public CQuestLogicController {
    QV_CLASS_TYPE_NODE(CQuestMessageController, CQuestLogicController)
public:
    CQuestMessageController(CPartGame* pPartGame, LogicSDK::CLogicBlock* pBlock)
        : CQuestLogicController(pPartGame), m_pBlock(pBlock)
    {
    }

    void Activate(const CLogicActivation& activation) override;
    // The rectangle (view coordinates) lies on the left half of the screen, through the game part's view.
    static bool IsOnLeftHalf(const CQuestMessageController& controller, const Engine::Geometry::CIntRect& rect);

    LogicSDK::CLogicBlock* GetBlock() const { return m_pBlock; }

private:
    LogicSDK::CLogicBlock* m_pBlock;

    // The side of the dialog for the person's place object.
    bool IsPersonOnLeft(PlaceSDK::CPlaceObjectInstance* pPerson) const;
};

// A terminator block: the end of the chapter when its "ChapterEnd" is set.
class CQuestTerminatorController final : public CQuestLogicController {
    QV_CLASS_TYPE_NODE(CQuestTerminatorController, CQuestLogicController)
public:
    CQuestTerminatorController(CPartGame* pPartGame, LogicSDK::CLogicBlock* pBlock)
        : CQuestLogicController(pPartGame), m_pBlock(pBlock)
    {
    }

    void Activate(const CLogicActivation& activation) override;

    LogicSDK::CLogicBlock* GetBlock() const { return m_pBlock; }

private:
    LogicSDK::CLogicBlock* m_pBlock;
};
