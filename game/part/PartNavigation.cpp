// The location change: the transition, the swap of the current location, its bank, ambient sound, entry actions
// and cutscene chains, the residency of the locations' sprite files, the touch view's fit after a change; the start
// of a chapter and the settling of a chapter before its state is stored.

#include "engine/app/GameApplication.h"
#include "engine/app/Input.h"
#include "engine/app/QuestProfile.h"
#include "engine/core/Exception.h"
#include "engine/core/Timer.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/logic/QuestHintList.h"
#include "game/part/GameClockPause.h"
#include "game/part/LogicWalks.h"
#include "game/part/PartGame.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestObject.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlaceQueries.h"
#include "sdk/place/PlaceSprFileList.h"

using Engine::CRefPtr;
using Engine::CString;
using LogicSDK::CLogicBlock;
using LogicSDK::CLogicConnector;

namespace {

// A hidden-object scene that shows its own classic list.
bool IsClassicHiddenObjectScene(const CQuestLocationController* pLocation)
{
    // A scene with an empty list does not count. Leaving a location that passes this test gives
    // the change its own fade time, whatever the target asks for.
    return pLocation != nullptr && pLocation->IsHiddenObjectScene() && !pLocation->GetItemsToFind().empty();
}

// The location whose files a window or a sub-location shares: its parent, else itself.
CQuestLocationController* BaseLocation(CQuestLocationController* pLocation)
{
    // Climbs one level only, so the parent of a parent is not reached. Null comes back as null,
    // which GetResourceFiles answers with an empty list.
    return pLocation != nullptr && pLocation->GetParentLocation() != nullptr ? pLocation->GetParentLocation()
                                                                             : pLocation;
}

bool Holds(const std::vector<Engine::Graphics::CSprFile*>& files, const Engine::Graphics::CSprFile* pFile)
{
    return std::find(files.begin(), files.end(), pFile) != files.end();
}

}  // namespace

// Gathers the sprite files from the holders of the location's place and of its sub-locations'
// places, each file once, in the order first met. A null location or missing graphics gives an
// empty list, so callers can loop over the result without a check. The pointers are plain
// references into what the graphics holds; nothing here takes ownership.
std::vector<Engine::Graphics::CSprFile*>
CPartNavigation::GetResourceFiles(const CQuestLocationController* pLocation) const
{
    std::vector<Engine::Graphics::CSprFile*> files;
    Engine::IGameGraphics* pGraphics =
        m_game.GetGameApplication() != nullptr ? m_game.GetGameApplication()->GetGameGraphics() : nullptr;
    if (pLocation == nullptr || pGraphics == nullptr)
        return files;
    std::vector<const CQuestLocationController*> locations{pLocation};
    // Adds the direct sub-locations only; their own sub-locations are not walked. Callers pass a
    // window through BaseLocation first, so that the parent's files and those of its other windows
    // are counted too.
    locations.insert(locations.end(), pLocation->GetSubLocations().begin(), pLocation->GetSubLocations().end());
    for (const CQuestLocationController* pEach : locations) {
        // The cast gives null for a place whose sprite files are of another kind, and the null
        // place takes the same path; such a location adds nothing, but the rest are still
        // gathered.
        auto* pList = pEach->GetPlace()
                          ? dynamic_cast<PlaceSDK::CPlaceSprFileList*>(&pEach->GetPlace()->GetSpriteFiles())
                          : nullptr;
        if (pList == nullptr)
            continue;
        for (Engine::Graphics::CSprFile* pFile : pGraphics->GetHolderFiles(pList->GetHolder()))
            if (pFile != nullptr && !Holds(files, pFile))
                files.push_back(pFile);
    }
    return files;
}

// Asks the chapter's resources first: a file they keep in low memory stays resident even when the
// location that used it is gone. Other files have their entries released through the graphics.
void CPartNavigation::ReleaseResourceFile(Engine::Graphics::CSprFile& file)
{
    const bool bKept = m_game.GetResources().IsKeptInLowMemory(&file);
    if (!bKept && m_game.GetGameApplication() != nullptr && m_game.GetGameApplication()->GetGameGraphics() != nullptr)
        m_game.GetGameApplication()->GetGameGraphics()->ReleaseFileEntries(file);
}

// Passes on two exceptions to the release: the chapter's own sprite file holder and the separate
// list of files kept in low memory. Both are needed, as a file may be on the list without being in
// that holder.
void CPartNavigation::ReleaseFilesExceptTheChapters(Engine::Graphics::CSprFileHolder& holder)
{
    const std::vector<Engine::Graphics::CSprFile*> kept = m_game.GetResources().GetLowMemoryKeptFiles();
    if (m_game.GetGameApplication() != nullptr)
        m_game.GetGameApplication()->ReleaseHolderEntriesExcept(holder, m_game.GetResources().GetSprFiles().Get(),
                                                                kept);
}

bool CPartNavigation::IsCutsceneLocation(const CQuestLocationController* pLocation)
{
    return pLocation != nullptr && pLocation->IsCutscene();
}

// Executes the action block of each connector leaving the location's block, handing the direction
// and the times through. A location without a block has no entry actions.
void CPartNavigation::RunLocationEntryActions(CLogicBlock* pBlock, double fNow, double fStep, int32_t nDirection)
{
    if (pBlock == nullptr)
        return;
    ForEachOutput(pBlock, [&](CLogicConnector* pConnector) {
        if (pConnector != nullptr)
            m_game.GetLogicHost().ExecuteActionBlock(pConnector, false, nDirection, false, false, false, fNow, fStep);
    });
}

// Walks the chapter's whole object list, as objects know their location and not the reverse here.
// ChangeLocation calls it only while the location left is not held opaque over the target.
void CPartNavigation::PrepareLocationObjects(CQuestLocationController* pLocation)
{
    for (CQuestObject* pObject : m_game.GetChapter().GetQuestObjects())
        if (pObject->GetLocation() == pLocation && pObject->NeedsPreparation())
            pObject->PrepareForLocation();
}

// Runs in a fixed order: the fade and tweens are set up while the location left is still current,
// then the current location is swapped, then sound, entry actions, file residency and loading
// follow for the target. Code moved across the swap sees a different current location. With low
// memory, files are released and marked around the change; otherwise those steps are skipped.
void CPartNavigation::ChangeLocation(CQuestLocationController* pTarget, const SLocationChange& options)
{
    if (pTarget == nullptr)
        return;
    // The change does not count as play time.
    const CGameClockPause pause(m_game.GetAppTimer());

    // Decides whose sample bank is loaded further down. A window opened over a location leaves the
    // bank alone (null); a window entered with no current location, as after a restore, takes its
    // parent's. It has to be worked out here, because after the swap the current location is no
    // longer null.
    CQuestLocationController* pBankLocation = nullptr;
    if (!pTarget->IsWindowLocation())
        pBankLocation = pTarget;
    else if (m_game.GetCurrentLocation() == nullptr)
        pBankLocation = pTarget->GetParentLocation();

    // A request made during a running transition is dropped, not queued, and so is one for the
    // location already current. Both still mark the location as entered. Nothing above this point
    // may change state that such a dropped request should leave alone.
    if ((m_game.GetTransition().GetClock() != nullptr && m_game.GetTransition().IsRunning()) ||
        pTarget == m_game.GetCurrentLocation()) {
        m_game.GetTransition().MarkEntered();
        return;
    }

    // The first crystal's tip keeps the target's panel up; any other change starts the panels of both closed.
    CQuestProfile* pProfile = m_game.GetProfile();
    if (pProfile != nullptr && pProfile->m_nSharedCounter == 1 &&
        m_game.IsLive(m_game.GetDialogs().GetHintBalloon().Get())) {
        pTarget->KeepPanelUp();
    } else {
        for (CQuestLocationController* pLocation : {pTarget, m_game.GetCurrentLocation()}) {
            if (pLocation != nullptr) {
                pLocation->ClosePanel();
            }
        }
    }

    const auto setting = [this](const char* pName) { return m_game.GetSetting(pName); };
    bool bAutoPlay = m_game.GetEnvironment().IsAutoPlayActive();
    const bool bTouch = m_game.IsTouchInput();
    const bool bLowMemory = m_game.GetGameApplication() != nullptr && m_game.GetGameApplication()->IsLowMemory();

    // Fade time.
    double fFade = pTarget->GetForceCrossFadeTime() > 0.0f ? static_cast<double>(pTarget->GetForceCrossFadeTime())
                                                           : setting("location_change_time");
    // True both for opening and for leaving a window. The later tests win over the earlier ones: a
    // target with a forced time of 2 seconds still gets the window time when a window is involved,
    // and leaving a classic hidden-object scene overrides both.
    const bool bWindowChange = pTarget->IsWindowLocation() || (m_game.GetCurrentLocation() != nullptr &&
                                                               m_game.GetCurrentLocation()->IsWindowLocation());
    if (bWindowChange)
        fFade = setting("window_location_change_time");
    if (IsClassicHiddenObjectScene(m_game.GetCurrentLocation()))
        fFade = setting("classic_ho_inventory_fade_time");
    if (bAutoPlay && pTarget->IsWindowLocation() && m_game.GetGameApplication()->IsAutoPlayStopAtWindows()) {
        m_game.GetEnvironment().SetAutoPlayActive(false);
        bAutoPlay = false;
    }

    const double fZoomTime = bAutoPlay ? 0.1 : setting("location_change_zoom_time");
    // Related locations, such as a location and its window, share files and view, so this is false
    // between them except for the first change after a load. Below it decides whether files are
    // released and marked, which loading step runs, and how the touch view is fitted.
    bool bZoomEffect =
        !AreLocationsRelated(m_game.GetCurrentLocation(), pTarget) || m_game.GetTransition().IsFirstAfterLoad();

    m_game.GetTransition().SetHudOverlay(options.bHudOverlay);
    // A move asked with fades: the location left fades to black, the one entered fades in from it.
    const bool bBlackOverlay = options.bBlackOverlay || options.bFadeOut;
    // Either option of a pair is enough, so a request may name the overlay or the fade with the
    // same effect.
    const bool bEndFade = options.bEndFade || options.bFadeIn;
    m_game.GetTransition().SetBlackOverlay(bBlackOverlay);
    m_game.GetTransition().SetEndFade(bEndFade);

    // Transition tweens.
    const bool bTweens = (!options.bInstant || options.bHudOverlay) && m_game.GetCurrentLocation() != nullptr;
    if (bTweens) {
        m_game.GetTransition().SetSource(m_game.GetCurrentLocation());
        // Stored before the touch code below refits the view, so the transition has the view in
        // which the location left was last seen.
        m_game.GetTransition().SetLocationMatrix(m_game.GetSpaces().GetView());
        m_game.GetTransition().StartTweens(CRefPtr<Engine::CTweenNode>(m_game.GetClocks().GetUiTweens()));
        if (options.bZoom) {
            m_game.GetTransition().ZoomToward(options.zoomOffset);
            m_game.GetTransition().AddTween(0.0f, 1.0f, 0.0, fZoomTime);
            // The fade ends together with the zoom: with a zoom of 1.0 and a fade of 0.3 seconds
            // it starts at 0.7 and ends at 1.0.
            m_game.GetTransition().AddTween(1.0f, 0.0f, fZoomTime - fFade, fFade);
        } else {
            m_game.GetTransition().ClearZoom();
            // With the HUD overlay alone there is nothing to fade, so both tweens get no length.
            // The zero is also tested further down, where it makes the files of the location left
            // go at once instead of being queued.
            if (options.bHudOverlay && !bBlackOverlay && !bEndFade)
                fFade = 0.0;
            m_game.GetTransition().AddTween(0.0f, 1.0f, 0.0, fFade);
            m_game.GetTransition().AddTween(1.0f, 0.0f, 0.0, fFade);
            // A window change carries four tweens, the fade pair first and the zoom pair after it;
            // other changes without zoom carry two. Keep the order in which they are added.
            if (bWindowChange) {
                const double fWindowZoom = setting("window_location_zoom_time");
                m_game.GetTransition().AddTween(0.0f, 1.0f, 0.0, fWindowZoom);
                m_game.GetTransition().AddTween(1.0f, 0.0f, 0.0, fWindowZoom);
            }
        }
        // Comes after the last tween is added, since a tween added later would not be covered by
        // the clock.
        m_game.GetTransition().FitClockToTweens();
    }

    // Touch input keeps the view of the location a window opens over, to come back to it.
    bool bViewRestored = false;
    if (bTouch && m_game.GetCurrentLocation() != nullptr) {
        // Coming back from a window restores the rectangle saved for the target; this is tested
        // first, so a saved target is not overwritten. Otherwise opening a window saves the view
        // of the location it opens over. Both branches need the location left to be current still,
        // so they must stay above the swap.
        if (m_game.GetCurrentLocation()->IsWindowLocation() && pTarget->IsViewRectSaved()) {
            FitViewToRect(pTarget->GetSavedViewRect());
            bViewRestored = true;
        } else if (pTarget->IsWindowLocation()) {
            m_game.GetCurrentLocation()->SaveViewRect(GetViewVisibleRect(m_game.GetWindows().GetPanZoomView()));
        }
    }

    // Under touch an item dragged into a window takes the small screens' panel down with it; the panel is kept as
    // having been up, so that the buttons it blocked come back with the next step.
    if (bTouch && pTarget->IsWindowLocation() && m_game.GetCurrentLocation() != nullptr &&
        m_game.GetWindows().GetInventory() && m_game.GetWindows().GetInventory()->GetSelected() != nullptr &&
        m_game.GetWindows().GetInventory()->IsItemDragged()) {
        float fLevel = 0.0f;
        bool bPanelUp = false;
        m_game.GetHudLayout().GetHoPanelLevel(fLevel, bPanelUp);
        // Only a panel that is up is closed and noted. The mark is not cleared when the panel was
        // down, so an earlier mark stands.
        if (bPanelUp) {
            m_game.GetFrame().SetPanelWasOpen(true);
            m_game.GetCurrentLocation()->ClosePanel();
        }
    }

    // A restore into a window: the location it opens over plays its scenes behind it from the start.
    if (m_game.GetTransition().GetSource() == nullptr && m_game.GetCurrentLocation() == nullptr &&
        pTarget->IsWindowLocation()) {
        if (CQuestLocationController* pHost =
                m_game.GetChapter().FindLocationByPlace(pTarget->GetBackgroundPlace().Get()))
            pHost->PrepareScenes(nullptr, options.fNow, options.fStep);
    }

    m_game.GetInput().DropTap();
    // The puzzle left unfinished hears that the player goes.
    if (m_game.GetCurrentLocation() != nullptr) {
        // The reference is held for the length of the call, so the puzzle outlives it even if the
        // location lets go of it meanwhile.
        const CRefPtr<CQuestLogicObject> pPuzzle = m_game.GetCurrentLocation()->GetActiveLogicObject();
        if (pPuzzle && !pPuzzle->IsCompleted())
            pPuzzle->OnLeaveLocation();
    }
    // The swap. Previous must be taken first, for afterwards the current location is the target
    // and the one left can be reached only through the transition. Previous is null when there was
    // no location, which is why the code below keeps testing it.
    m_game.GetTransition().SetPrevious(m_game.GetCurrentLocation());
    m_game.GetChapter().SetCurrentLocation(pTarget);
    // The target's hidden-object entries wait, or stand struck when nothing of them is left to pick.
    if (!pTarget->GetHOObjects().empty())
        pTarget->ResetHOStates();

    m_game.GetHintButton().ReleaseObjectEffects(pTarget);
    // The sparkle of the location left stays there.
    if (m_game.GetTransition().GetPrevious() != nullptr && m_game.GetTransition().GetPrevious() != pTarget)
        m_game.GetTransition().GetPrevious()->ClearActivePlaces();
    ComputeWindowTransforms(pTarget, pTarget->ZoomsInOnCrossFade(), 1.0f, true, 1.0f);
    PlayAmbient(pTarget);
    // Index 0 holds the chapter's starting inventory items and is no place to return to. With 12
    // ordinary locations, indexes 1 to 12 are remembered and 13 leaves the last map location as it
    // was.
    const int32_t nIndex = m_game.GetChapter().GetLocationIndex(pTarget);
    if (nIndex >= 1 && nIndex <= m_game.GetChapter().GetOrdinaryLocationCount())
        m_game.GetTransition().SetLastMapLocation(pTarget);

    // Cutscene chains: the chain's sound waits for the delays of its locations.
    const bool bCutscene = IsCutsceneLocation(pTarget);
    // The chain mark still speaks of the location left, as it is renewed only after the entry
    // actions. For cutscenes A, B and C followed by an ordinary location D, this is false on A,
    // true on B and C, and false on D, where the old mark is still used to put away the chain's
    // files.
    const bool bLaterChainStep = bCutscene && m_game.GetTransition().IsInCutsceneChain();
    if (bCutscene) {
        CString name;
        // A negative delay means none was found, so a delay of 0 is valid.
        double fDelay = -1.0;
        CPartConnectors::FindConnectorSoundAndDelay(pTarget->GetBlock(), name, fDelay);
        // The chain's first location must supply both the sound and a delay; the later ones need a
        // delay alone, because the sound started there is carried on. Automatic play shortens the
        // delay only after the check, so incomplete level data throws in that mode too.
        if (!m_game.GetTransition().IsInCutsceneChain()) {
            if (fDelay < 0.0 || name.IsEmpty())
                throw Engine::CException("Cutscene : PlaySampleFX или Delay не найдены на коннекторах выходящих из "
                                         "локации катсцены.");
            if (bAutoPlay)
                fDelay = 1.0;
            m_game.GetTransition().StartChainSound(name, fDelay);
        } else {
            if (fDelay < 0.0)
                throw Engine::CException("Cutscene : Delay не найден на коннекторах выходящих из локации катсцены.");
            if (bAutoPlay)
                fDelay = 1.0;
            m_game.GetTransition().AdvanceChainSound(fDelay);
            // Files of the whole chain were marked when it began. Clearing this skips the release
            // and marking steps for the links within it, which take the plain loading step
            // instead.
            if (bLowMemory)
                bZoomEffect = false;
        }
    } else {
        // The chain's files go with the transition, except those the location entered uses.
        if (bLowMemory && m_game.GetTransition().IsInCutsceneChain()) {
            // A file used by both the chain and the location entered must stay. The others are
            // queued, not released here, because the chain's last picture may still be fading out.
            // The chain is cleared after the loop, which walks it.
            const std::vector<Engine::Graphics::CSprFile*> kept = GetResourceFiles(BaseLocation(pTarget));
            for (const CQuestLocationController* pChained : m_game.GetTransition().GetCutsceneChain())
                for (Engine::Graphics::CSprFile* pFile : GetResourceFiles(pChained))
                    if (!Holds(kept, pFile))
                        m_game.GetTransition().QueueRelease(pFile);
            m_game.GetTransition().ClearCutsceneChain();
        }
        // Reached on every change to a location that is no cutscene, whether or not a chain was
        // running.
        m_game.GetTransition().StopChainSound();
    }

    // Entry actions.
    if (bLowMemory && bZoomEffect && bCutscene && !bLaterChainStep) {
        // The start of a chain in low memory: the old list is emptied before the locations ahead
        // are collected, and the entry actions wait for the end of the transition. In the other
        // cases they run right away.
        m_game.GetTransition().ClearCutsceneChain();
        CollectCutsceneChain(pTarget);
        m_game.GetTransition().DeferEntry();
    } else {
        RunLocationEntryActions(pTarget->GetBlock(), options.fNow, options.fStep);
    }
    // Renewed only now, since the sound, file and entry steps above need to know whether the
    // location left was in a chain.
    m_game.GetTransition().SetInCutsceneChain(bCutscene);

    // The files of the location left that the one entered does not use go: at once without a transition, else
    // when it ends.
    if (bLowMemory && bZoomEffect && !bLaterChainStep && m_game.GetTransition().GetPrevious() != nullptr) {
        // If the location left uses files a and b and the one entered uses b and c, only a goes.
        // Comparing the base locations keeps files that either side shares with its windows.
        const std::vector<Engine::Graphics::CSprFile*> kept = GetResourceFiles(BaseLocation(pTarget));
        for (Engine::Graphics::CSprFile* pFile : GetResourceFiles(BaseLocation(m_game.GetTransition().GetPrevious()))) {
            if (Holds(kept, pFile))
                continue;
            if (options.bInstant || fFade == 0.0)
                ReleaseResourceFile(*pFile);
            else
                m_game.GetTransition().QueueRelease(pFile);
        }
    }

    if (m_game.GetClocks().GetGameTweens())
        FinishFlights(m_game.GetClocks().GetGameTweens()->GetElapsed(), 0.0);
    // Starts from a known state; the steps below raise it again for the changes that hold the
    // location left opaque.
    m_game.GetTransition().SetPreviousOpaque(false);

    // Without a transition the puzzle left gets its closing update at once.
    if (!bTweens && m_game.GetTransition().GetPrevious() != nullptr) {
        // The closing update may itself complete the puzzle, hence the second check: the location
        // is told of a completion only if it came about here, not if the puzzle had been solved
        // before.
        const CRefPtr<CQuestLogicObject> pPuzzle = m_game.GetTransition().GetPrevious()->GetActiveLogicObject();
        if (pPuzzle && !pPuzzle->IsCompleted()) {
            pPuzzle->UpdateOnExit(options.fNow, options.fStep);
            if (pPuzzle->IsCompleted())
                m_game.GetTransition().GetPrevious()->CompleteLogicObject(options.fNow, options.fStep);
        }
    }

    // Bank names count chapters from 1: chapter id 2 and a location named hall give chapter3_hall.
    // A change without a bank location keeps the bank already set.
    if (pBankLocation != nullptr && m_game.GetGameApplication() != nullptr)
        m_game.GetResources().SetLocationBank(m_game.GetLoader().FetchSampleBank(
            CString::Format("chapter%i_%s", m_game.GetChapterId() + 1, pBankLocation->GetName().CStr())));

    if (bLowMemory && bZoomEffect) {
        if (!bLaterChainStep)
            m_game.GetTransition().SetPreviousOpaque(true);
        // A chain that starts with nothing to fade from still gets a transition of no length, whose end runs the
        // chain's deferred entry actions.
        if (bCutscene && !bLaterChainStep && m_game.GetTransition().GetSource() == nullptr) {
            m_game.GetTransition().StartTweens(CRefPtr<Engine::CTweenNode>(m_game.GetClocks().GetUiTweens()));
            m_game.GetTransition().AddTween(1.0f, 0.0f, 0.0, 0.0);
            m_game.GetTransition().StartChainFade();
        }
        for (Engine::Graphics::CSprFile* pFile : GetResourceFiles(BaseLocation(pTarget)))
            pFile->SetSpriteFlags(1);
        // The chain's locations are all wanted until the chain ends.
        for (const CQuestLocationController* pChained : m_game.GetTransition().GetCutsceneChain()) {
            // The release step above may have queued a file that the location left shares with a
            // later link of the chain. It is taken off the queue here, or the end of the first
            // transition would drop a file the chain still needs. This loop must therefore follow
            // the queueing.
            for (Engine::Graphics::CSprFile* pFile : GetResourceFiles(pChained)) {
                if (m_game.GetGameApplication()->GetGameGraphics() != nullptr)
                    m_game.GetGameApplication()->GetGameGraphics()->MarkFileEntries(*pFile);
                m_game.GetTransition().UnqueueRelease(pFile);
            }
        }
    }
    // Three cases. Without the low-memory change the plain loading step runs now. With it but
    // without tweens, loading also happens now, and the first change after a load closes the
    // loading screen as well. With both, no loading step runs here and the location left stays
    // opaque for the transition.
    if (!(bLowMemory && bZoomEffect)) {
        m_game.RunLoadingStep(false, false, -1, 0.0);
    } else if (!bTweens) {
        m_game.GetTransition().SetPreviousOpaque(false);
        // Taking the mark also uses it up, so the loading screen is finished once and later
        // changes take the plain step.
        if (m_game.GetTransition().TakeFirstAfterLoad()) {
            m_game.RunLoadingStep(true, false, 100, 2.0);
            m_game.FinishLoadingScreen();
            m_game.GetGameApplication()->ReportResources();
            m_game.ClearLoadingScreen();
        } else {
            m_game.RunLoadingStep(false, false, -1, 0.0);
        }
    }
    if (!m_game.GetTransition().IsPreviousOpaque())
        PrepareLocationObjects(pTarget);
    // Set after the objects are prepared, so the HUD overlay by itself does not hold that
    // preparation back. Moving this above the test would.
    if (options.bHudOverlay && !(bLowMemory && bLaterChainStep))
        m_game.GetTransition().SetPreviousOpaque(true);

    if (bTouch)
        FitTouchViewAfterChange(pTarget, bZoomEffect, bTweens, bViewRestored);

    m_game.GetTransition().SetMessageHeld(false);
    FindBackButton(pTarget->GetPlace().Get(), pTarget);
    m_game.GetTransition().MarkEntered();
    // Automatic play through puzzles stops at a puzzle it cannot play through (a location without one is no stop).
    if (bAutoPlay && m_game.GetGameApplication()->IsAutoPlayThroughPuzzles() && pTarget->GetActiveLogicObject()) {
        // A puzzle that automatic play can pass through ends the change here, without its sound.
        // Any other puzzle switches automatic play off and the sounds below follow as usual.
        if (m_game.GetInteraction().PlaysThroughPuzzle(pTarget))
            return;
        m_game.GetEnvironment().SetAutoPlayActive(false);
    }

    // The change's sound.
    const CQuestLocationController* pPrevious = m_game.GetTransition().GetPrevious();
    // The tests are not exclusive. Between two plain locations one move sound plays; from a window
    // to a hidden-object scene both zoom and window_zoom_out play; from window to window only
    // window_zoom_out does. A plain location entered with no previous one is silent.
    const bool bTargetPlain = !pTarget->IsHiddenObjectScene() && !pTarget->IsWindowLocation();
    if (pPrevious != nullptr && bTargetPlain && !pPrevious->IsHiddenObjectScene() && !pPrevious->IsWindowLocation())
        m_game.PlayInterfaceSound("move_to_location");
    if (pTarget->IsHiddenObjectScene() || (pPrevious != nullptr && pPrevious->IsHiddenObjectScene()))
        m_game.PlayInterfaceSound("zoom");
    if (pTarget->IsWindowLocation() && (pPrevious == nullptr || !pPrevious->IsWindowLocation()))
        m_game.PlayInterfaceSound("window_zoom");
    if (pPrevious != nullptr && pPrevious->IsWindowLocation())
        m_game.PlayInterfaceSound("window_zoom_out");
}

// Outside a window the view is merely reset, or left alone if it was restored. For a window, the
// object rect on its bg layer gives the area to show; without that place, layer or object the view
// stays as it is. ChangeLocation calls this after the loading and opaque steps, whose outcome it
// reads.
void CPartNavigation::FitTouchViewAfterChange(CQuestLocationController* pTarget, bool bZoomEffect, bool bTweens,
                                              bool bViewRestored)
{
    if (!pTarget->IsWindowLocation()) {
        // A related change resets the view only when it ran with tweens, the location left is not
        // held opaque and no saved view was restored; otherwise the reset would undo the view the
        // player came back to.
        if (bZoomEffect)
            m_game.GetInteraction().ResetView(false);
        else if (!bViewRestored && !m_game.GetTransition().IsPreviousOpaque() && bTweens)
            m_game.GetInteraction().ResetView(true);
        return;
    }
    if (!pTarget->GetPlace())
        return;
    PlaceSDK::CPlaceLayerInstance* pBg = pTarget->GetPlace()->FindLayer("bg");
    PlaceSDK::CPlaceObjectInstance* pRect = pBg != nullptr ? pBg->FindObject("rect") : nullptr;
    if (pRect == nullptr)
        return;
    Engine::Geometry::CRect rect = PlaceSDK::ObjectScreenRect(pRect->GetObject().GetTransform());
    const PlaceSDK::CPlaceCustomProperties* pProperties =
        pTarget->GetBlock() != nullptr ? &pTarget->GetBlock()->GetMaster()->m_properties : nullptr;
    const auto flag = [&](const char* pName) {
        return pProperties != nullptr && ReadBoolProperty(*pProperties, pName, false);
    };
    // A width of 1050 counts, exactly 1000 does not. For TransformLikeMiniGameUpper it is enough
    // that the property exists; the other two must read as true and default to false.
    const bool bLikeMiniGame = rect.right - rect.left > 1000.0f || flag("TransformWindowAboveInventory") ||
                               flag("TransformLikeMiniGame") ||
                               (pProperties != nullptr && HasLogicProperty(*pProperties, "TransformLikeMiniGameUpper"));
    if (bLikeMiniGame) {
        m_game.GetInteraction().ResetView(true);
        return;
    }
    if (!flag("ZoomInOnCrossFade") || pProperties == nullptr || !HasLogicProperty(*pProperties, "ZoomToObject"))
        return;
    // The window's rectangle, centred on the object it zooms to, as the screen shows it above the inventory.
    if (PlaceSDK::CPlaceObjectInstance* pObject =
            m_game.GetLogicHost().GetPlaceObjectProperty(*pProperties, "ZoomToObject")) {
        const Engine::Geometry::CRect r = PlaceSDK::ObjectScreenRect(pObject->GetObject().GetTransform());
        // Moves the rectangle without resizing it. If it spans 200 to 600 (centre 400) and the
        // object 500 to 540 (centre 520), dx is 120 and the result spans 320 to 720. When no
        // object is found the rectangle keeps its own place.
        const float dx = (r.left + r.right) / 2.0f - (rect.left + rect.right) / 2.0f;
        const float dy = (r.top + r.bottom) / 2.0f - (rect.top + rect.bottom) / 2.0f;
        rect = {rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
    }
    // Two opposite corners are enough as long as the view only scales and shifts.
    const Engine::Geometry::CVector2 a = m_game.GetSpaces().GetView().TransformPoint({rect.left, rect.top});
    const Engine::Geometry::CVector2 b = m_game.GetSpaces().GetView().TransformPoint({rect.right, rect.bottom});
    // Half the inventory's height in view scale: height 120 at scale 0.5 gives 30. Added to both
    // top and bottom, it shifts the fitted area down without changing its size. Without an
    // inventory there is no shift.
    const float fDown = m_game.GetWindows().GetInventory()
                            ? static_cast<float>(m_game.GetWindows().GetInventory()->GetHeight()) *
                                  m_game.GetSpaces().GetViewScale().y / 2.0f
                            : 0.0f;
    FitViewToRect({a.x, a.y + fDown, b.x, b.y + fDown});
}

bool CPartNavigation::TakePendingActionsMark() { return m_game.GetPending().TakePendingActionsMark(); }

// The pending actions may open a dialog themselves, so the check comes after they are finished.
// True means that neither a character dialog nor a hidden result stands open afterwards.
bool CPartNavigation::RunPendingActions(double fTime1, double fTime2)
{
    m_game.GetConnectors().FinishPending(false, fTime1, fTime2);
    return !CPartGame::IsLive(m_game.GetDialogs().GetCharacter().Get()) && !m_game.GetDialogs().IsHiddenResultOpen();
}

bool CPartNavigation::IsInventoryRequested(float fPanelVisibility) const
{
    // The pointer keeps a panel that is up; it never raises one. On the small touch screens a raised panel sinks
    // the HUD under the scene and takes the inventory's input away, so a finger resting on the inventory must not
    // raise it.
    if (fPanelVisibility == 0.0f || !m_game.GetWindows().GetInventory() || m_game.GetGameApplication() == nullptr ||
        m_game.GetGameApplication()->GetInput() == nullptr)
        return false;
    const Engine::CMouseState& mouse = m_game.GetGameApplication()->GetInput()->GetMouse();
    const Engine::Geometry::CRect& rc = m_game.GetWindows().GetInventory()->GetScreenRect();
    const auto x = static_cast<float>(mouse.m_x);
    const auto y = static_cast<float>(mouse.m_y);
    // The right and bottom edges lie outside: a rectangle from 0 to 100 holds x = 0 but not x =
    // 100. One without width is never hit.
    return rc.right > rc.left && x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom;
}

void CPartNavigation::RecordPlayedScene(const Engine::CString& key, bool bForward, const Engine::CString& interval)
{
    m_game.GetChapter().RecordPlayedScene(key, bForward, interval);
}

// A fresh chapter enters its first location here. A restored one changes no location; it has its
// hidden-object lists rebuilt and its finished objects hidden instead. The music comes last, after
// the playlist has been moved to the right item.
void CPartNavigation::StartChapter(bool bRestored)
{
    // The pages of the chapters before this one in the chapter order (-1: a chapter outside the order).
    const int32_t nSlot = m_game.GetChapterOrdinal();
    // Ordinal 3 asks for 2 and ordinal 1 for 0; ordinal 0 and below ask for -1.
    m_game.GetDialogSteps().BuildNotebookPages(nSlot > 0 ? nSlot - 1 : -1);
    // Holds until the method returns, so the checks and layout do not count as play time.
    // ChangeLocation makes another pause on the same timer inside this one, so the pauses have to
    // nest.
    const CGameClockPause pause(m_game.GetAppTimer());
    // The level data's findings go to the log; a touch build does without them.
    if (!m_game.IsTouchInput()) {
        m_game.GetDebugChecks().CheckSpriteFrames();
        m_game.GetDebugChecks().CheckInvisibleZones();
        m_game.GetDebugChecks().CheckObjectPlacement();
    }
    if (!bRestored) {
        // Location 0 only holds the items that start in the inventory; play starts in the next one.
        if (m_game.GetChapter().GetLocations().size() < 2)
            throw Engine::CException("CPartGame::StartChapter(...) : FAILED : chapter has fewer than two locations");
        // Instant, as there is no location to fade from. The size check above guarantees that
        // index 1 exists.
        SLocationChange options;
        options.bInstant = true;
        m_game.GetLocationHost().ChangeLocation(m_game.GetChapter().GetLocations()[1], options);
    }
    // Unlike the level data checks above, the puzzles' own checks run on touch builds too, and
    // cover locations not yet visited.
    for (CQuestLocationController* pLocation : m_game.GetChapter().GetLocations())
        if (const Engine::CRefPtr<CQuestLogicObject> pPuzzle = pLocation->GetActiveLogicObject())
            pPuzzle->CheckData();
    m_game.GetHudLayout().LayoutHudDialogs();
    if (m_game.GetWindows().GetInventory())
        m_game.GetWindows().GetInventory()->CreateQuestHint();
    if (bRestored)
        RefreshHiddenObjectLists();
    // Must come before the track is started below, or a chapter that opens outside a cutscene
    // would begin on the cutscene's item.
    if (m_game.GetCurrentLocation() != nullptr && m_game.GetMusicPlaylist() &&
        !IsCutsceneLocation(m_game.GetCurrentLocation()))
        m_game.GetMusicPlaylist()->SkipCutsceneItem();
    // The group members and the inventory entry go with the object.
    if (bRestored)
        for (CQuestObject* pObject : m_game.GetChapter().GetQuestObjects())
            if (pObject->HidesAfterLoad())
                pObject->Hide();
    if (m_game.GetMusicPlaylist())
        m_game.GetMusicPlaylist()->PlayCurrentTrack();
}

// Locations without items to find are passed over. StartChapter calls this for a restored chapter
// only.
void CPartNavigation::RefreshHiddenObjectLists()
{
    for (CQuestLocationController* pLocation : m_game.GetChapter().GetLocations())
        if (pLocation->HasItemsToFind())
            pLocation->RefreshHiddenObjectList();
}

// Brings running things to their end so that the stored state holds nothing half done. Time stands
// still: the steps share one game time and a step of 0. Puzzles, the message, the interaction,
// flights, animations and scenes are finished first; the queued actions and connectors run after
// them, so that whatever those endings queue is carried out before the state is stored. Pending
// work is finished last.
void CPartNavigation::SettleForSave(bool bMiniGameWasRunning)
{
    const double fNow = m_game.GetClocks().GetGameTime();
    // The caller says whether a mini-game was running, and its block is completed before the
    // finished puzzles are dealt with.
    if (bMiniGameWasRunning)
        m_game.CompleteMiniGameBlock();
    CompleteDonePuzzles(fNow, 0.0);
    m_game.GetDialogSteps().CloseMessageNow(fNow, 0.0);
    m_game.GetLocationHost().CancelInteraction(true, true, false, true);
    FinishFlights(fNow, 0.0);
    m_game.GetConnectors().UpdateObjectAnimations(true, 0.0);
    FinishAllLocationScenes();
    m_game.FlushQueuedActions(fNow, 0.0);
    m_game.GetConnectors().RunQueuedConnectors(true, false, false, fNow, 0.0);
    m_game.GetConnectors().FinishPending(false, fNow, 0.0);
}
