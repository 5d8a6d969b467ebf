#pragma once
// What the quest objects and the hint steps ask of the game part beyond the logic: the notebook opening, the
// hint-coins tip, a part put into its place and the nothing-to-do reaction. The game part answers them itself
// unless a test set another host through CPartGame::SetObjectHost.

class CQuestObject;

class IQuestObjectHost {
public:
    virtual ~IQuestObjectHost() = default;

    // Opens the notebook window on its current tab; while the game part is busy only once it is free.
    virtual void OpenNotebook() = 0;
    // Shows the "HINT_COINS" balloon, once per profile.
    virtual void ShowHintCoinsTip() = 0;
    // A part was put into its place: it leaves the inventory and counts as done.
    virtual void OnHiddenPartPut(CQuestObject* pObject, bool bPut, double fTime, double fStep) = 0;
    // The reaction when there is nothing left to do.
    virtual void ShowNothingToDo() = 0;
};
