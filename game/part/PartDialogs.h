#pragma once
// The dialogs the game part opens over a chapter: the pause and its options and exit question, the tutorial's and
// the puzzle's skip questions, the hidden-object result, the character dialog of a message, the hint and tutorial
// balloons, the notebook, the guide and its picture, and the combine panel. Each is null while closed. With them:
// the sound volumes the options found (Cancel puts them back), what the tutorial balloon was laid out for, the
// notebook's wish to open once the game part is free, and what the open hint balloon stands for.

#include "engine/core/String.h"
#include "game/dialogs/GuideDlg.h"
#include "game/dialogs/NoteBookDlg.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/dialogs/QuestDialogs.h"
#include "game/mainmenu/QuestOptionsDlg.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

class CQuestLogicController;

class CPartDialogs {
public:
    template <class T>
    using Ref = Engine::CRefPtr<T>;

    // --- The open dialogs (null while closed); a set replaces the pointer, the caller destroys the old one ---
    const Ref<CPuzzleDlg>& GetPause() const { return m_pPause; }
    void SetPause(Ref<CPuzzleDlg> p) { m_pPause = std::move(p); }
    const Ref<CQuestOptionsDlg>& GetOptions() const { return m_pOptions; }
    void SetOptions(Ref<CQuestOptionsDlg> p) { m_pOptions = std::move(p); }
    const Ref<CPuzzleDlg>& GetExitConfirm() const { return m_pExitConfirm; }
    void SetExitConfirm(Ref<CPuzzleDlg> p) { m_pExitConfirm = std::move(p); }
    const Ref<CPuzzleDlg>& GetSkipTutorial() const { return m_pSkipTutorial; }
    void SetSkipTutorial(Ref<CPuzzleDlg> p) { m_pSkipTutorial = std::move(p); }
    const Ref<CPuzzleDlg>& GetSkipConfirm() const { return m_pSkipConfirm; }
    void SetSkipConfirm(Ref<CPuzzleDlg> p) { m_pSkipConfirm = std::move(p); }
    const Ref<CQuestHiddenResultDlg>& GetHiddenResult() const { return m_pHiddenResult; }
    void SetHiddenResult(Ref<CQuestHiddenResultDlg> p) { m_pHiddenResult = std::move(p); }
    const Ref<CPuzzleDlg>& GetCharacter() const { return m_pCharacter; }
    void SetCharacter(Ref<CPuzzleDlg> p) { m_pCharacter = std::move(p); }
    const Ref<CPuzzleDlg>& GetHintBalloon() const { return m_pHintBalloon; }
    void SetHintBalloon(Ref<CPuzzleDlg> p) { m_pHintBalloon = std::move(p); }
    const Ref<CPuzzleDlg>& GetTutorialBalloon() const { return m_pTutorialBalloon; }
    void SetTutorialBalloon(Ref<CPuzzleDlg> p) { m_pTutorialBalloon = std::move(p); }
    const Ref<CQuestNoteBookDlg>& GetNotebook() const { return m_pNotebook; }
    void SetNotebook(Ref<CQuestNoteBookDlg> p) { m_pNotebook = std::move(p); }
    const Ref<CQuestGuideDlg>& GetGuide() const { return m_pGuide; }
    void SetGuide(Ref<CQuestGuideDlg> p) { m_pGuide = std::move(p); }
    const Ref<CQuestGuidePictureDlg>& GetGuidePicture() const { return m_pGuidePicture; }
    void SetGuidePicture(Ref<CQuestGuidePictureDlg> p) { m_pGuidePicture = std::move(p); }
    const Ref<CQuestCombineDlg>& GetCombine() const { return m_pCombine; }
    void SetCombine(Ref<CQuestCombineDlg> p) { m_pCombine = std::move(p); }

    // The menu dialogs go (taken off the desktop): the exit question, the options, the pause and the two skip
    // questions.
    void DestroyMenuDialogs()
    {
        Destroy(m_pExitConfirm);
        Destroy(m_pOptions);
        Destroy(m_pPause);
        Destroy(m_pSkipTutorial);
        Destroy(m_pSkipConfirm);
    }
    // The others go: the result, the character dialog, the balloons, the books and the combine panel.
    void DestroyGameDialogs()
    {
        Destroy(m_pHiddenResult);
        Destroy(m_pCharacter);
        Destroy(m_pHintBalloon);
        Destroy(m_pTutorialBalloon);
        Destroy(m_pGuidePicture);
        Destroy(m_pGuide);
        Destroy(m_pNotebook);
        Destroy(m_pCombine);
    }

    // --- The guide or its picture is open over the play: the exit button and the exit area do not act ---
    bool IsGuideOpen() const { return IsOpen(m_pGuide) || IsOpen(m_pGuidePicture); }

    // --- The options' Cancel puts back the two group volumes found when they opened ---
    void SaveVolumes(float fGroup0, float fGroup1) { m_afSavedVolumes[0] = fGroup0, m_afSavedVolumes[1] = fGroup1; }
    float GetSavedVolume(int32_t nGroup) const { return m_afSavedVolumes[nGroup]; }

    // --- The tutorial balloon is laid out again only for another text or place ---
    bool IsTutorialBalloonLaidOutFor(const Engine::CString& text, int32_t x, int32_t y) const
    {
        return m_pTutorialBalloon && text == m_tutorialBalloonText && m_anTutorialBalloonPlaced[0] == x &&
               m_anTutorialBalloonPlaced[1] == y;
    }
    void MarkTutorialBalloonLaidOut(const Engine::CString& text, int32_t x, int32_t y)
    {
        m_tutorialBalloonText = text;
        m_anTutorialBalloonPlaced[0] = x;
        m_anTutorialBalloonPlaced[1] = y;
    }
    const Engine::CString& GetTutorialBalloonText() const { return m_tutorialBalloonText; }

    // --- The notebook: asked for while the game part is busy it opens once it is free; its pages are built ---
    void RequestNotebookWhenFree() { m_bOpenNotebookWhenFree = true; }
    // Whether the notebook waited to open; it no longer does.
    bool TakeNotebookRequest() { return std::exchange(m_bOpenNotebookWhenFree, false); }
    bool IsNotebookRequested() const { return m_bOpenNotebookWhenFree; }
    bool HasNotebookPages() const { return m_bNotebookPages; }

    // --- What the open hint balloon stands for ---
    // The one-time hint of a hidden-object scene opened it; its end makes it no longer so.
    void MarkClassicBalloonOpen() { m_bClassicBalloonOpen = true; }
    bool IsClassicBalloonOpen() const { return m_bClassicBalloonOpen; }
    void MarkClassicBalloonClosed() { m_bClassicBalloonOpen = false; }
    // Since the coins' tip was shown, a hint balloon's end is reported to the tutorial.
    void MarkCoinsBalloonShown() { m_bCoinsBalloonReports = true; }
    bool DoesBalloonEndReport() const { return m_bCoinsBalloonReports; }

    // --- The location-complete countdown: whether it runs, the seconds left, and the dialog it opened ---
    bool IsLocationCompletePending() const { return m_bLocationCompletePending; }
    void SetLocationCompletePending(bool bPending) { m_bLocationCompletePending = bPending; }
    double GetLocationCompleteDelay() const { return m_fLocationCompleteDelay; }
    void SetLocationCompleteDelay(double fSeconds) { m_fLocationCompleteDelay = fSeconds; }
    const Ref<CPuzzleDlg>& GetLocationComplete() const { return m_pLocationComplete; }
    void SetLocationComplete(Ref<CPuzzleDlg> p) { m_pLocationComplete = std::move(p); }
    void DestroyLocationComplete() { Destroy(m_pLocationComplete); }

    // --- The hidden-result dialog: whether it is up, and the controller it is open for ---
    bool IsHiddenResultOpen() const { return m_bHiddenResultOpen; }
    void SetHiddenResultOpen(bool bOpen) { m_bHiddenResultOpen = bOpen; }
    CQuestLogicController* GetHiddenResultFor() const { return m_pHiddenResultFor; }
    void SetHiddenResultFor(CQuestLogicController* pController) { m_pHiddenResultFor = pController; }

private:
    template <class T>
    static bool IsOpen(const Ref<T>& pDialog)
    {
        return pDialog && pDialog->GetRefCount() > 0;
    }
    template <class T>
    static void Destroy(Ref<T>& pDialog)
    {
        if (pDialog)
            pDialog->Destroy();
        pDialog = nullptr;
    }

    Ref<CPuzzleDlg> m_pPause;
    Ref<CQuestOptionsDlg> m_pOptions;
    Ref<CPuzzleDlg> m_pExitConfirm;
    Ref<CPuzzleDlg> m_pSkipTutorial;
    Ref<CPuzzleDlg> m_pSkipConfirm;
    Ref<CQuestHiddenResultDlg> m_pHiddenResult;
    Ref<CPuzzleDlg> m_pCharacter;
    Ref<CPuzzleDlg> m_pHintBalloon;
    Ref<CPuzzleDlg> m_pTutorialBalloon;
    Ref<CQuestNoteBookDlg> m_pNotebook;
    Ref<CQuestGuideDlg> m_pGuide;
    Ref<CQuestGuidePictureDlg> m_pGuidePicture;
    Ref<CQuestCombineDlg> m_pCombine;
    float m_afSavedVolumes[2] = {0.0f, 0.0f};
    Engine::CString m_tutorialBalloonText;
    int32_t m_anTutorialBalloonPlaced[2] = {-1, -1};
    bool m_bOpenNotebookWhenFree = false;
    bool m_bNotebookPages = true;
    bool m_bClassicBalloonOpen = false;
    bool m_bCoinsBalloonReports = false;
    bool m_bLocationCompletePending = false;
    double m_fLocationCompleteDelay = 0.0;
    Ref<CPuzzleDlg> m_pLocationComplete;
    CQuestLogicController* m_pHiddenResultFor = nullptr;
    bool m_bHiddenResultOpen = false;
};
