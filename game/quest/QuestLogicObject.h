#pragma once
// The base of the puzzle objects a location opens from an action-object block: its play time, its completion, and
// the slots through which the hint search and the debug auto-play reach the puzzle.

#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "engine/core/Vector.h"
#include "engine/scene/Tween.h"
#include "sdk/place/PlaceFile.h"

#include <cstdint>

namespace LogicSDK {
class CLogicBlock;
}
namespace Engine::Graphics {
class CDrawContext;
}

class CArchive;
class CPartGame;
class CQuestActionObjectController;

class CPartGame;
class CQuestActionObjectController;
class CQuestHintList;
class CQuestObject;
class IQuestLogicHost;
class IQuestObjectHost;

class CQuestLogicObject : public Engine::CReferenced {
public:
    explicit CQuestLogicObject(LogicSDK::CLogicBlock* pBlock = nullptr) : m_pBlock(pBlock) {}

    static Engine::ClassTypeNode* GetStaticType();
    Engine::ClassTypeNode* GetType() const override;

    // Adds the puzzle's own hints (pages, targets, texts) to the list when bAdd is set; whether it has any. A puzzle
    // without hints of its own points at its notebook page (AddFrameHints).
    virtual bool AddHints(int32_t nValue, CQuestHintList& list, bool bAdd);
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
    // The skip button (and the hint's skip) may finish the puzzle at once; the second asks for the button alone. A
    // puzzle that answers neither is skipped a step at a time (SkipStep).
    virtual bool IsSkippable() const { return true; }
    virtual bool IsSkippableByButton() const { return false; }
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

    // --- The puzzle frame: what the puzzles of the locations share ---
    // The puzzle of the game part for its action-object block; reads "DontDestroyWhenDoneUntilExitFromLocation" and
    // "SetDoneControllerWhenReadyDoneOnExitFromLocation" from the block (false when absent).
    CQuestLogicObject(CPartGame* pPartGame, LogicSDK::CLogicBlock* pBlock);
    // One update of the open puzzle (seconds); true when it took the click. The frame's own counts the time only.
    virtual bool Update(double fTime, double fStep);
    // Writes or reads the elapsed time as 8 raw bytes; the puzzles with more state follow it with theirs. True.
    virtual bool Serialize(CArchive& archive, uint32_t nVersion);
    // Draws the puzzle over its location; the frame's own draws nothing (the location shows the puzzle's place).
    virtual void Render(float fAlpha, Engine::Graphics::CDrawContext& context);
    // The location keeps its item panel while both hold (parts are dragged from it into the puzzle).
    virtual bool UsesHoPanel() const { return false; }
    virtual bool ShowsHoPanel() const { return false; }
    // The puzzle shows a still picture: with touch input the frame may keep the last one drawn.
    virtual bool IsStillPicture() const { return false; }

    // The enabled flag of the block's controller, which connectors set and clear; false without one.
    bool IsBlockEnabled() const;
    // The pointer in the puzzle's space: the override's position, else the mouse through the window matrix.
    Engine::Geometry::CVector2 GetPointer() const;
    // Held: the override's button, else the left mouse button; never while the game part blocks input. The edges
    // always read the mouse.
    bool IsButtonDown() const;
    bool WasButtonPressed() const;
    bool WasButtonReleased() const;
    // The name of the place object "SetNotebookPageForHint" links; empty without the property.
    Engine::CString GetNotebookPageForHint() const;
    // The frame's hint: the notebook page of the block when the list is filled and the notebook holds it (none,
    // false, when it does not), else a plain puzzle page of the value.
    bool AddFrameHints(int32_t nValue, CQuestHintList& list, bool bAdd);
    // Plays the effect only when the current location's bank holds it; nothing otherwise.
    void PlayCheckedSound(const char* pName) const;
    // Plays the interface sound of the application's "common" sounds when they hold it.
    void PlayApplicationSound(const char* pName) const;
    // Loads the place "PlaceFile" names through the game part's place files into m_pPlaceFile.
    PlaceSDK::CPlaceFile& LoadPlaceFile();
    PlaceSDK::CPlaceFile* GetPlaceFile() const { return m_pPlaceFile.Get(); }
    // A tween on the group's clock from one value to the other, no delay, with the duration and the acceleration
    // and deceleration fractions.
    static Engine::CRefPtr<Engine::CTweenFloatAccelDecel> StartTween(Engine::CTweenNode* pGroup, float fFrom, float fTo,
                                                                     double dDuration, double dAccel, double dDecel);
    // A live tween gives its value; once its clock has passed its end it is released and the poll answers true.
    static bool PollTween(Engine::CRefPtr<Engine::CTweenFloatAccelDecel>& pTween, float& fValue);
    // Refuses the puzzle's content: "<class>::Init(...) : FAILED : <reason>".
    [[noreturn]] static void RefuseContent(const char* pClass, const char* pReason);

    CPartGame* GetPartGame() const { return m_pPartGame; }
    // What the puzzle asks of its game part (only for a puzzle made with one).
    IQuestLogicHost& GetLogicHost() const;
    IQuestObjectHost& GetObjectHost() const;
    // The action-object block that opened the puzzle.
    LogicSDK::CLogicBlock* GetBlock() const { return m_pBlock; }
    bool IsCompleted() const { return m_bCompleted; }
    // Finished by the skip button.
    bool WasSkipped() const { return m_bSkipped; }
    double GetPlayTime() const { return m_fPlayTime; }
    // The location keeps the done puzzle until the player leaves it.
    bool IsKeptWhenDone() const { return m_bDontDestroyWhenDone; }
    // The closing update after the location was left may finish the puzzle.
    bool IsDoneOnExit() const { return m_bDoneOnExit; }

    // The puzzle is solved (or the hint finished it); the location closes it at its next update.
    void MarkCompleted() { m_bCompleted = true; }
    // The player confirmed the skip; the skip itself follows.
    void MarkSkipped() { m_bSkipped = true; }
    // The skip button finished the puzzle whole.
    void SkipWhole() { m_bSkipped = m_bCompleted = true; }
    // Touch input: the location hands the puzzle its pointer before each update; bOverride makes the position and
    // the button stand for the mouse's.
    void FeedPointer(bool bOverride, bool bButton, float x, float y);
    // What the location handed over last.
    bool HasPointerOverride() const { return m_bInputOverride; }
    bool IsOverrideButtonDown() const { return m_bOverrideButton; }
    Engine::Geometry::CVector2 GetOverridePointer() const { return {m_fOverrideX, m_fOverrideY}; }
    // On while the closing update after the location was left runs.
    bool IsExitUpdate() const { return m_bExitUpdate; }

protected:
    void SetExitUpdate(bool bOn) { m_bExitUpdate = bOn; }

private:
    CPartGame* m_pPartGame = nullptr;
    bool m_bInputOverride = false;
    bool m_bOverrideButton = false;
    float m_fOverrideX = 0.0f;
    float m_fOverrideY = 0.0f;
    Engine::CRefPtr<PlaceSDK::CPlaceFile> m_pPlaceFile;
    bool m_bDontDestroyWhenDone = false;
    bool m_bExitUpdate = false;
    bool m_bDoneOnExit = false;
    LogicSDK::CLogicBlock* m_pBlock;
    bool m_bCompleted = false;
    bool m_bSkipped = false;
    double m_fPlayTime = 0.0;
};
