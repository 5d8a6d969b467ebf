#pragma once
// The chapter's tutorial: parts of steps read from "xml/tutorial.xml". A step shows a short text in the tutorial hint
// window, waits until the player did what it asks (click an object, use an item on it, press a HUD button, click a
// map location, zoom or pan the view, let a logic block fire, or click to go on), hides the text and hands over to the
// next. While a step runs the tutorial tells the game part which clicks may pass. It is a passive model: the game
// part updates it, reports the player's actions to it and draws the hint window from its answers.

#include "engine/core/Referenced.h"
#include "engine/core/String.h"

#include <cstdint>
#include <vector>

class CArchive;
class IChapterDialogHost;
class CQuestObject;
class CXMLElement;

namespace Engine {
class CTweenFloatBase;
}

namespace PlaceSDK {
class CPlaceObject;
}

class CQuestTutorialStep : public Engine::CReferenced {
public:
    static Engine::ClassTypeNode* GetStaticType();
    Engine::ClassTypeNode* GetType() const override;

    CQuestTutorialStep(IChapterDialogHost* pHost, const CXMLElement& element);
    ~CQuestTutorialStep() override;

    // One step of its time; bDone turns true on the update that completes it.
    void Update(bool& bDone, double fTime, double fStep);
    // Every condition the step names holds.
    bool IsSatisfied() const;
    // The delay still runs or the step sleeps until the coins window releases it.
    bool IsDormant() const { return m_fDelayBeforeShow > 0.0f || m_bWaitForCoinsWindow; }
    // The hint window's opacity.
    float GetValue() const;
    bool IsFadeInLive() const;
    bool IsFadeOutLive() const;
    // The show place object goes transparent and hidden.
    void HideShowObject();

    // What the step was read with.
    const Engine::CString& GetTextId() const { return m_sTextId; }
    int32_t GetButtonToClick() const { return m_nButtonToClick; }
    bool IsClickToContinue() const { return m_bClickToContinue; }
    bool WaitsForZoomIn() const { return m_bWaitForZoomIn; }
    bool WaitsForZoomOut() const { return m_bWaitForZoomOut; }
    bool WaitsForMove() const { return m_bWaitForMove; }
    bool CanCloseWindowLocation() const { return m_bCanCloseWindowLocation; }
    // Seconds still to wait before the step shows (negative once passed).
    float GetDelayBeforeShow() const { return m_fDelayBeforeShow; }

    // What the player did for the step so far.
    bool IsObjectMatched() const { return m_bObjectMatched; }
    bool IsButtonClicked() const { return m_bButtonClicked; }
    bool IsBlockReached() const { return m_bBlockReached; }
    bool IsMapLocationClicked() const { return m_bMapLocationClicked; }
    bool IsContinueClicked() const { return m_bContinueClicked; }
    // The text has faded in; then (once satisfied) faded out; then the step is over.
    bool IsShown() const { return m_bShown; }
    bool IsHidden() const { return m_bHidden; }
    bool IsCompleted() const { return m_bCompleted; }

protected:
    // Seconds of a fade of the hint window ("hint_window_fade_duration").
    virtual double GetFadeDuration() const;

private:
    // Runs one fade until it has run its course; true once it has (at once without a text).
    bool RunFade(Engine::CRefPtr<Engine::CTweenFloatBase>& pTween, float fFrom, float fTo);

    // The tutorial reports the player's actions into a step; its part saves and restores the step's progress.
    friend class CQuestTutorial;
    friend class CQuestTutorialPart;

    IChapterDialogHost* m_pHost;
    Engine::CString m_sObjectToClick;
    Engine::CString m_sInventoryObject;
    int32_t m_nButtonToClick = -1;
    bool m_bClickToContinue = false;
    Engine::CString m_sTextId;
    PlaceSDK::CPlaceObject* m_pShowPlaceObject = nullptr;
    int32_t m_nMapLocationToClick = -1;
    bool m_bDontBlockClicks = false;
    Engine::CString m_sWaitForLogicBlock;
    float m_fDelayBeforeShow = 0.0f;
    bool m_bWaitForCoinsWindow = false;
    bool m_bSearchOnlyInInventory = false;
    bool m_bSearchOnlyInBackground = false;
    bool m_bWaitForZoomIn = false;
    bool m_bWaitForZoomOut = false;
    bool m_bWaitForMove = false;
    bool m_bZoomIn = false;
    bool m_bCanCloseWindowLocation = true;

    // Set at load when the step waits for any view gesture; never cleared.
    bool m_bViewStep = false;
    bool m_bObjectMatched = false;
    bool m_bButtonClicked = false;
    bool m_bBlockReached = false;
    bool m_bMapLocationClicked = false;
    bool m_bContinueClicked = false;
    bool m_bShown = false;
    bool m_bHidden = false;
    bool m_bCompleted = false;
    Engine::CRefPtr<Engine::CTweenFloatBase> m_pFadeIn;
    Engine::CRefPtr<Engine::CTweenFloatBase> m_pFadeOut;
};

class CQuestTutorialPart : public Engine::CReferenced {
public:
    static Engine::ClassTypeNode* GetStaticType();
    Engine::ClassTypeNode* GetType() const override;

    explicit CQuestTutorialPart(int32_t nId) : m_nId(nId) {}
    ~CQuestTutorialPart() override;

    void Update(double fTime, double fStep);
    // The current step, null past the end.
    CQuestTutorialStep* GetStep() const;
    // The current step is done: the next one runs, and the part finishes past the last.
    void Advance();
    // The stored step count must match the steps read from the file.
    void Serialize(CArchive& archive);

private:
    // The tutorial fills a part with its steps at load.
    friend class CQuestTutorial;

    std::vector<Engine::CRefPtr<CQuestTutorialStep>> m_Steps;
    int32_t m_nId = 0;
    int32_t m_nCurrentStep = 0;
    bool m_bFinished = false;
};

class CQuestTutorial : public Engine::CReferenced {
public:
    static Engine::ClassTypeNode* GetStaticType();
    Engine::ClassTypeNode* GetType() const override;

    static constexpr const char* kFile = "xml/tutorial.xml";

    // A tutorial without parts (finished at its first update).
    explicit CQuestTutorial(IChapterDialogHost* pHost = nullptr);
    ~CQuestTutorial() override;

    // Reads "xml/tutorial.xml" through the file manager.
    void LoadFile();
    // Every child of the root is a part, every child of a part a step.
    void Load(const CXMLElement& root);

    virtual void Update(double fTime, double fStep);
    // Ends a completed or fading-out step at once; otherwise a step searching only the inventory loses its delay.
    virtual void FlushStep();
    // Whether the click may pass: an object's block (button -1), a HUD button, or a click in the inventory.
    virtual bool FilterClick(const Engine::CString& blockName, int32_t nButtonId, bool bInInventory) const;
    // An object was clicked (no item) or an item used on it.
    virtual void CheckApplyObject(CQuestObject* pTarget, CQuestObject* pItem);
    virtual void OnLogicBlock(const Engine::CString& blockName);
    virtual void OnButtonClicked(int32_t nId);
    virtual void OnMapLocationClicked(int32_t nIndex);
    virtual void OnContinueClick();
    // The game part offered the hint-coins tip: a step waiting for the coins window wakes.
    virtual void OnGameAction();
    virtual bool IsStepWaiting() const;
    virtual void OnZoomedIn();
    virtual void OnZoomedOut();
    virtual void OnMoved();
    virtual bool IsViewStep() const;
    virtual bool IsClickToContinue() const;
    virtual bool GetStepText(Engine::CString& textId) const;
    virtual float GetStepValue() const;
    virtual bool IsHintWindowFading() const;
    virtual bool IsHintWindowFadingIn() const;
    virtual bool GetStepObject(Engine::CString& name, bool& bOnlyInBackground, bool& bOnlyInInventory) const;
    virtual PlaceSDK::CPlaceObject* GetStepShowObject() const;
    virtual bool GetStepZoomIn() const;
    virtual bool CanCloseWindowLocation() const;
    virtual int32_t GetStepMapLocation() const;
    virtual bool CanClickMapLocation(int32_t nIndex) const;
    // Saves (after FlushStep) or restores the progress; the stored counts must match the tutorial file.
    virtual bool Serialize(CArchive& archive);

    bool IsFinished() const { return m_bFinished; }
    // Nothing in the scene is the current step's target: finished, past the last step, or a step that names no
    // object, button or map location, or whose target has already been reached.
    bool IsIdle() const;
    // The player confirmed skipping the tutorial.
    void Finish() { m_bFinished = true; }
    // The current step; null once finished or past the end.
    CQuestTutorialStep* GetStep() const;
    // The index of the current part (the part count once past the last).
    int32_t GetPartIndex() const { return m_nCurrentPart; }

protected:
    // The step made for the element (tests give steps of their own).
    virtual CQuestTutorialStep* CreateStep(const CXMLElement& element);

private:
    CQuestTutorialPart* GetPart() const;
    // The current part is finished: the next one runs, and the tutorial finishes past the last.
    void AdvancePart();

    IChapterDialogHost* m_pHost;
    std::vector<Engine::CRefPtr<CQuestTutorialPart>> m_Parts;
    int32_t m_nCurrentPart = 0;
    bool m_bFinished = false;
};
