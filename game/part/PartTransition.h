#pragma once
// The location change in progress: the location left and the one the renderer cross-fades from, the transition's
// clock and tweens, its overlays and zoom, the view it started from, the cutscene chain with the sound it plays after
// its delays, the entry actions held until the transition ends, the back button of the window location entered and
// the one of the location left, the message held over the change, and the sprite files let go when the transition
// ends. The game part's ChangeLocation starts it, its frame update and FinishLocationChange end it, and the render,
// the HUD and the quest objects read it.

#include "engine/core/Matrix23.h"
#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "engine/core/Vector.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/scene/Tween.h"

#include <cstdint>
#include <utility>
#include <vector>

class CQuestLocationController;
class CQuestObject;

class CPartTransition {
public:
    using TweenRef = Engine::CRefPtr<Engine::CTweenFloatAccelDecel>;

    // --- The locations of the change ---
    // The location current before the last change; null before the first.
    CQuestLocationController* GetPrevious() const { return m_pPrevious; }
    void SetPrevious(CQuestLocationController* pLocation) { m_pPrevious = pLocation; }
    // The location the renderer cross-fades from; null when the change has nothing to fade from, or has ended.
    CQuestLocationController* GetSource() const { return m_pSource; }
    void SetSource(CQuestLocationController* pLocation) { m_pSource = pLocation; }
    // The view the location left was drawn with when the change began.
    const Engine::Geometry::CMatrix23& GetLocationMatrix() const { return m_locationMatrix; }
    void SetLocationMatrix(const Engine::Geometry::CMatrix23& matrix) { m_locationMatrix = matrix; }

    // --- The clock and the tweens: [0] progress, [1] fade, [2] window zoom, [3] window fade ---
    // A new clock for the change's tweens, a child of the clock given (none: a clock of its own at 0); no tweens yet.
    void StartTweens(Engine::CRefPtr<Engine::CTweenNode> pClock);
    // A tween from one value to the other on the change's clock, after the delay, over the length.
    void AddTween(float fFrom, float fTo, double fDelay, double fLength);
    // The clock lasts until its last tween ends.
    void FitClockToTweens();
    // The change has tweens: a transition runs.
    bool IsRunning() const { return !m_tweens.empty(); }
    // A transition runs from a location on its clock.
    bool IsLive() const { return m_pSource != nullptr && m_pClock; }
    // The clock's span has passed.
    bool HasRunOut() const
    {
        return m_pClock && m_pClock->m_dStartTime + m_pClock->m_dDuration < m_pClock->m_dCurrentTime;
    }
    Engine::CTweenInterval* GetClock() const { return m_pClock.Get(); }
    const std::vector<TweenRef>& GetTweens() const { return m_tweens; }
    size_t GetTweenCount() const { return m_tweens.size(); }
    // The tween's value now; 0 when the change has no such tween.
    float GetTweenValue(size_t nIndex) const
    {
        return nIndex < m_tweens.size() && m_tweens[nIndex] ? m_tweens[nIndex]->GetValue() : 0.0f;
    }
    // The source, the clock and the tweens go: the transition is over.
    void End()
    {
        m_pSource = nullptr;
        m_pClock = nullptr;
        m_tweens.clear();
    }

    // --- How the change is drawn ---
    // The location left is drawn whole under the one entered (its files stay until the transition ends).
    bool IsPreviousOpaque() const { return m_bPreviousOpaque; }
    void SetPreviousOpaque(bool bOpaque) { m_bPreviousOpaque = bOpaque; }
    // The black overlays draw after the HUD.
    bool IsHudOverlay() const { return m_bHudOverlay; }
    void SetHudOverlay(bool bHud) { m_bHudOverlay = bHud; }
    // The location left fades to black.
    bool IsBlackOverlay() const { return m_bBlackOverlay; }
    void SetBlackOverlay(bool bBlack) { m_bBlackOverlay = bBlack; }
    // A black overlay fades out when the transition ends.
    bool HasEndFade() const { return m_bEndFade; }
    void SetEndFade(bool bEndFade) { m_bEndFade = bEndFade; }
    // The location left zooms toward the offset while it fades.
    bool IsZoom() const { return m_bZoom; }
    const Engine::Geometry::CVector2& GetZoomOffset() const { return m_zoomOffset; }
    void ClearZoom() { m_bZoom = false; }
    void ZoomToward(const Engine::Geometry::CVector2& offset)
    {
        m_bZoom = true;
        m_zoomOffset = offset;
    }

    // --- Ending the change ---
    // The change ends on the next update, whether its clock ran out or not.
    void ForceFinish() { m_bForceFinish = true; }
    bool IsFinishForced() const { return m_bForceFinish; }
    // A chain's first step with nothing to fade from: a transition of no length, ended on the first update.
    void StartChainFade() { m_bChainFade = true; }
    bool IsChainFade() const { return m_bChainFade; }
    // The change is being finished: neither request stands any longer.
    void ClearFinishRequests()
    {
        m_bForceFinish = false;
        m_bChainFade = false;
    }
    // The entry actions of the location entered wait for the transition's end.
    void DeferEntry() { m_bDeferredEntry = true; }
    bool HasDeferredEntry() const { return m_bDeferredEntry; }
    // Whether the entry actions waited; they no longer do.
    bool TakeDeferredEntry() { return std::exchange(m_bDeferredEntry, false); }

    // --- The sprite files let go when the transition ends (low-memory mode) ---
    // The file goes when the transition ends (once), or no longer does.
    void QueueRelease(Engine::Graphics::CSprFile* pFile);
    void UnqueueRelease(const Engine::Graphics::CSprFile* pFile);
    bool HasQueuedReleases() const { return !m_releaseAtEnd.empty(); }
    size_t GetQueuedReleaseCount() const { return m_releaseAtEnd.size(); }
    // The queued files (those still alive are to be let go); the queue empties.
    std::vector<Engine::CWeakPtr<Engine::Graphics::CSprFile>> TakeQueuedReleases()
    {
        return std::exchange(m_releaseAtEnd, {});
    }

    // --- Cutscene chains ---
    // The last location entered was a cutscene: a cutscene entered next is a later step of its chain.
    bool IsInCutsceneChain() const { return m_bInCutsceneChain; }
    void SetInCutsceneChain(bool bInChain) { m_bInCutsceneChain = bInChain; }
    // The cutscene locations of the chain that runs (low-memory mode keeps their files until it ends).
    const std::vector<CQuestLocationController*>& GetCutsceneChain() const { return m_cutsceneChain; }
    void ClearCutsceneChain() { m_cutsceneChain.clear(); }
    // Appends the location unless the chain holds it already (false then: a cycle of cutscenes closes there).
    bool AddToCutsceneChain(CQuestLocationController* pLocation);
    // The sound the chain plays once its delays have passed: the chain's first cutscene names it; each later step
    // adds the delay so far to the time elapsed and sets its own delay; a location outside a chain stops it.
    const Engine::CString& GetChainSound() const { return m_chainSound; }
    double GetChainSoundElapsed() const { return m_fChainSoundElapsed; }
    double GetChainSoundDelay() const { return m_fChainSoundDelay; }
    void StartChainSound(const Engine::CString& name, double fDelay)
    {
        m_chainSound = name;
        m_fChainSoundElapsed = 0.0;
        m_fChainSoundDelay = fDelay;
    }
    void AdvanceChainSound(double fDelay)
    {
        m_fChainSoundElapsed += m_fChainSoundDelay;
        m_fChainSoundDelay = fDelay;
    }
    void StopChainSound() { StartChainSound(Engine::CString(), 0.0); }

    // --- The entry ---
    // A change was asked for (also one that only found its target current, or a transition running).
    void MarkEntered() { m_bEntered = true; }
    bool WasEntered() const { return m_bEntered; }
    // The first change after the chapter's load: it zooms and, in low-memory mode, ends the loading screen.
    bool IsFirstAfterLoad() const { return m_bFirstAfterLoad; }
    // The load left the loading screen up: the first change ends it.
    void MarkFirstAfterLoad() { m_bFirstAfterLoad = true; }
    // Whether this was the first change after the load; it no longer is.
    bool TakeFirstAfterLoad() { return std::exchange(m_bFirstAfterLoad, false); }
    // The last location entered that has an entry on the chapter map; null when none.
    CQuestLocationController* GetLastMapLocation() const { return m_pLastMapLocation; }
    void SetLastMapLocation(CQuestLocationController* pLocation) { m_pLastMapLocation = pLocation; }
    // The HUD message stays up over the change (a use asked for it); a change, the back action and the map let it go.
    bool IsMessageHeld() const { return m_bMessageHold; }
    void SetMessageHeld(bool bHold) { m_bMessageHold = bHold; }

    // --- The back button of window locations (the HUD's button fades between the location left and the current) ---
    // The exit button of the current window location; null when none.
    CQuestObject* GetBackButton() const { return m_pBackButton; }
    bool WasBackButtonShown() const { return m_bBackButtonShownBefore; }
    bool IsBackButtonShown() const { return m_bBackButtonShownNow; }
    // A location is entered: the button of the one left is what was shown before; none is shown yet.
    void PassBackButton()
    {
        m_pBackButton = nullptr;
        m_bBackButtonShownBefore = m_bBackButtonShownNow;
        m_bBackButtonShownNow = false;
    }
    // The window location entered shows its exit button.
    void ShowBackButton(CQuestObject* pButton)
    {
        m_pBackButton = pButton;
        m_bBackButtonShownNow = true;
    }

private:
    CQuestLocationController* m_pPrevious = nullptr;
    CQuestLocationController* m_pSource = nullptr;
    Engine::Geometry::CMatrix23 m_locationMatrix;
    Engine::CRefPtr<Engine::CTweenInterval> m_pClock;
    std::vector<TweenRef> m_tweens;
    bool m_bPreviousOpaque = false;
    bool m_bHudOverlay = false;
    bool m_bBlackOverlay = false;
    bool m_bEndFade = false;
    bool m_bZoom = false;
    Engine::Geometry::CVector2 m_zoomOffset;
    bool m_bForceFinish = false;
    bool m_bChainFade = false;
    bool m_bDeferredEntry = false;
    std::vector<Engine::CWeakPtr<Engine::Graphics::CSprFile>> m_releaseAtEnd;
    bool m_bInCutsceneChain = false;
    std::vector<CQuestLocationController*> m_cutsceneChain;
    Engine::CString m_chainSound;
    double m_fChainSoundElapsed = 0.0;
    double m_fChainSoundDelay = 0.0;
    bool m_bEntered = false;
    bool m_bFirstAfterLoad = false;
    CQuestLocationController* m_pLastMapLocation = nullptr;
    bool m_bMessageHold = false;
    CQuestObject* m_pBackButton = nullptr;
    bool m_bBackButtonShownBefore = false;
    bool m_bBackButtonShownNow = false;
};
