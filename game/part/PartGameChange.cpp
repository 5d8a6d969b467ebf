// The location change: the transition, the swap of the current location, its bank, ambient sound, entry actions
// and cutscene chains, and the change's sound.

#include "engine/app/GameApplication.h"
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
#include "sdk/place/PlaceQueries.h"
#include "sdk/place/PlaceSprFileList.h"

using Engine::CRefPtr;
using Engine::CString;
using LogicSDK::CLogicBlock;
using LogicSDK::CLogicConnector;
using LogicSDK::CLogicConnectorList;

namespace {

// A hidden-object scene that shows its own classic list.
bool IsClassicHiddenObjectScene(const CQuestLocationController* pLocation)
{
    // The null test lets callers pass the current location before there is one. A hidden-object
    // scene with an empty item list is not classic, so it keeps the ordinary fade time.
    return pLocation != nullptr && pLocation->IsHiddenObjectScene() && !pLocation->GetItemsToFind().empty();
}

}  // namespace

// --- Low-memory residency ---

namespace {

// The location whose files a window or a sub-location shares: its parent, else itself.
CQuestLocationController* BaseLocation(CQuestLocationController* pLocation)
{
    // Goes up one level only. A window with a parent gives that parent, and a location without one
    // gives itself; null in gives null out, which GetResourceFiles turns into an empty list.
    return pLocation != nullptr && pLocation->GetParentLocation() != nullptr ? pLocation->GetParentLocation()
                                                                             : pLocation;
}

bool Holds(const std::vector<Engine::Graphics::CSprFile*>& files, const Engine::Graphics::CSprFile* pFile)
{
    return std::find(files.begin(), files.end(), pFile) != files.end();
}

}  // namespace

// Collects the sprite files of a location and its direct sub-locations, each file once, in the
// order they are met. ChangeLocation compares two such lists to learn what may be released. A null
// location or missing graphics gives an empty list, which as a list of files to keep protects
// nothing.
std::vector<Engine::Graphics::CSprFile*>
CPartNavigation::GetResourceFiles(const CQuestLocationController* pLocation) const
{
    std::vector<Engine::Graphics::CSprFile*> files;
    Engine::IGameGraphics* pGraphics = m_game.m_pGameApp != nullptr ? m_game.m_pGameApp->GetGameGraphics() : nullptr;
    if (pLocation == nullptr || pGraphics == nullptr)
        return files;
    std::vector<const CQuestLocationController*> locations{pLocation};
    locations.insert(locations.end(), pLocation->GetSubLocations().begin(), pLocation->GetSubLocations().end());
    for (const CQuestLocationController* pEach : locations) {
        // A sub-location without a place, or whose place keeps its sprite files in another kind of
        // list, has no holder to ask and adds nothing; the others are still collected.
        auto* pList = pEach->GetPlace()
                          ? dynamic_cast<PlaceSDK::CPlaceSprFileList*>(&pEach->GetPlace()->GetSpriteFiles())
                          : nullptr;
        if (pList == nullptr)
            continue;
        // Places may name the same file, so the search through the result keeps duplicates out.
        // Without it a shared file would be released or queued more than once by the loops in
        // ChangeLocation.
        for (Engine::Graphics::CSprFile* pFile : pGraphics->GetHolderFiles(pList->GetHolder()))
            if (pFile != nullptr && !Holds(files, pFile))
                files.push_back(pFile);
    }
    return files;
}

// Releases one file's entries unless the resources list it as kept in low memory. ChangeLocation
// calls it for files that go at once; those that must outlast a fade go to the transition's queue
// instead.
void CPartNavigation::ReleaseResourceFile(Engine::Graphics::CSprFile& file)
{
    const bool bKept = m_game.m_resources.IsKeptInLowMemory(&file);
    if (!bKept && m_game.m_pGameApp != nullptr && m_game.m_pGameApp->GetGameGraphics() != nullptr)
        m_game.m_pGameApp->GetGameGraphics()->ReleaseFileEntries(file);
}

// The holder-wide counterpart of ReleaseResourceFile: the exceptions are handed over as one list,
// together with the chapter's own sprite files, instead of being tested file by file.
void CPartNavigation::ReleaseFilesExceptTheChapters(Engine::Graphics::CSprFileHolder& holder)
{
    const std::vector<Engine::Graphics::CSprFile*> kept = m_game.m_resources.GetLowMemoryKeptFiles();
    if (m_game.m_pGameApp != nullptr)
        m_game.m_pGameApp->ReleaseHolderEntriesExcept(holder, m_game.m_resources.GetSprFiles().Get(), kept);
}

bool CPartNavigation::IsCutsceneLocation(const CQuestLocationController* pLocation)
{
    return pLocation != nullptr && pLocation->IsCutscene();
}

// Entering a location fires each output connector of its block, as if the block itself had run. A
// null block does nothing. ChangeLocation calls this at once, except when a low-memory cutscene
// chain begins and its entry is deferred.
void CPartNavigation::RunLocationEntryActions(CLogicBlock* pBlock, double fNow, double fStep, int32_t nDirection)
{
    if (pBlock == nullptr)
        return;
    ForEachOutput(pBlock, [&](CLogicConnector* pConnector) {
        if (pConnector != nullptr)
            m_game.GetLogicHost().ExecuteActionBlock(pConnector, false, nDirection, false, false, false, fNow, fStep);
    });
}

// Walks the whole chapter's objects, since the location is matched by pointer and not through a
// list of its own. Objects that no longer need preparation are passed over, so a repeated call
// does no extra work for them.
void CPartNavigation::PrepareLocationObjects(CQuestLocationController* pLocation)
{
    for (CQuestObject* pObject : m_game.m_chapter.GetQuestObjects())
        if (pObject->GetLocation() == pLocation && pObject->NeedsPreparation())
            pObject->PrepareForLocation();
}

// The name is recorded for the frame before the bank is looked at, so the record also holds sounds
// that no bank could play. A missing playlist, bank or sample is silent and not an error.
void CPartGame::PlayInterfaceSound(const char* pName)
{
    m_frame.AddPlayedInterfaceSound(pName);
    if (m_pPlaylist && m_pPlaylist->GetBank() && m_pPlaylist->GetBank()->HasSample(pName))
        m_pPlaylist->GetBank()->PlayFx(pName);
}

// Moves the player to pTarget. The order matters: the transition takes its source and view from
// the location being left, then the current location is swapped, and from there on the old one is
// reached only through the transition's previous location. Sounds, entry actions, file release and
// loading follow, and the view fit comes after them because it reads the flags they set.
void CPartNavigation::ChangeLocation(CQuestLocationController* pTarget, const SLocationChange& options)
{
    if (pTarget == nullptr)
        return;
    // The change does not count as play time.
    const CGameClockPause pause(m_game.GetAppTimer());

    // Chooses whose sample bank is fetched further down. An ordinary target brings its own. A
    // window opened over a location leaves this null, so the bank in use stays; a window entered
    // with no current location takes its parent's bank.
    CQuestLocationController* pBankLocation = nullptr;
    if (!pTarget->IsWindowLocation())
        pBankLocation = pTarget;
    else if (m_game.m_chapter.GetCurrentLocation() == nullptr)
        pBankLocation = pTarget->GetParentLocation();

    // A request made during a running transition, or for the location already current, is dropped
    // and not queued: it is only marked as entered. Everything below can therefore count on a real
    // change with no other one in progress.
    if ((m_game.m_transition.GetClock() != nullptr && m_game.m_transition.IsRunning()) ||
        pTarget == m_game.m_chapter.GetCurrentLocation()) {
        m_game.m_transition.MarkEntered();
        return;
    }

    // The first crystal's tip keeps the target's panel up; any other change starts the panels of both closed.
    CQuestProfile* pProfile = m_game.m_pGameApp != nullptr ? m_game.m_pGameApp->GetProfileObject() : nullptr;
    if (pProfile != nullptr && pProfile->m_nSharedCounter == 1 &&
        m_game.IsLive(m_game.m_dialogs.GetHintBalloon().Get())) {
        pTarget->KeepPanelUp();
    } else {
        for (CQuestLocationController* pLocation : {pTarget, m_game.m_chapter.GetCurrentLocation()}) {
            if (pLocation != nullptr) {
                pLocation->ClosePanel();
            }
        }
    }

    const auto setting = [this](const char* pName) { return m_game.GetSetting(pName); };
    bool bAutoPlay = m_game.GetEnvironment().IsAutoPlayActive();
    const bool bTouch = m_game.m_pGameApp != nullptr && m_game.m_pGameApp->IsTouchInputEnabled();
    const bool bLowMemory = m_game.m_pGameApp != nullptr && m_game.m_pGameApp->IsLowMemory();

    // Fade time.
    double fFade = pTarget->GetForceCrossFadeTime() > 0.0f ? static_cast<double>(pTarget->GetForceCrossFadeTime())
                                                           : setting("location_change_time");
    // True both when a window opens and when one closes, so both directions use the window times.
    const bool bWindowChange =
        pTarget->IsWindowLocation() ||
        (m_game.m_chapter.GetCurrentLocation() != nullptr && m_game.m_chapter.GetCurrentLocation()->IsWindowLocation());
    if (bWindowChange)
        fFade = setting("window_location_change_time");
    // The later test wins: leaving a classic hidden-object scene for a window uses the classic
    // time, not the window time set just above.
    if (IsClassicHiddenObjectScene(m_game.m_chapter.GetCurrentLocation()))
        fFade = setting("classic_ho_inventory_fade_time");
    // The environment's switch and the local copy are cleared together. With the copy left set,
    // this same change would still use the shortened automatic times below.
    if (bAutoPlay && pTarget->IsWindowLocation() && m_game.m_pGameApp->IsAutoPlayStopAtWindows()) {
        m_game.GetEnvironment().SetAutoPlayActive(false);
        bAutoPlay = false;
    }

    const double fZoomTime = bAutoPlay ? 0.1 : setting("location_change_zoom_time");
    // This flag steers more than the zoom. In low memory it also decides whether files are
    // released, marked and loaded around the change, and for touch input whether the view is
    // reset. A move between related locations leaves it false unless it is the first after a load.
    bool bZoomEffect =
        !AreLocationsRelated(m_game.m_chapter.GetCurrentLocation(), pTarget) || m_game.m_transition.IsFirstAfterLoad();

    m_game.m_transition.SetHudOverlay(options.bHudOverlay);
    // A move asked with fades: the location left fades to black, the one entered fades in from it.
    const bool bBlackOverlay = options.bBlackOverlay || options.bFadeOut;
    const bool bEndFade = options.bEndFade || options.bFadeIn;
    m_game.m_transition.SetBlackOverlay(bBlackOverlay);
    m_game.m_transition.SetEndFade(bEndFade);

    // Transition tweens.
    const bool bTweens = (!options.bInstant || options.bHudOverlay) && m_game.m_chapter.GetCurrentLocation() != nullptr;
    if (bTweens) {
        // Source and view matrix must be taken here, while the current location is still the one
        // being left.
        m_game.m_transition.SetSource(m_game.m_chapter.GetCurrentLocation());
        m_game.m_transition.SetLocationMatrix(m_game.m_spaces.GetView());
        m_game.m_transition.StartTweens(CRefPtr<Engine::CTweenNode>(m_game.m_clocks.GetUiTweens()));
        if (options.bZoom) {
            m_game.m_transition.ZoomToward(options.zoomOffset);
            m_game.m_transition.AddTween(0.0f, 1.0f, 0.0, fZoomTime);
            // The fade back starts late so that both tweens end together. With a zoom time of 1.0
            // and a fade of 0.3 it starts at 0.7 and ends at 1.0.
            m_game.m_transition.AddTween(1.0f, 0.0f, fZoomTime - fFade, fFade);
        } else {
            m_game.m_transition.ClearZoom();
            // An overlay with neither black nor an end fade has nothing to blend. The zero also
            // reaches the low-memory release below, which then frees files at once instead of
            // queueing them.
            if (options.bHudOverlay && !bBlackOverlay && !bEndFade)
                fFade = 0.0;
            m_game.m_transition.AddTween(0.0f, 1.0f, 0.0, fFade);
            m_game.m_transition.AddTween(1.0f, 0.0f, 0.0, fFade);
            if (bWindowChange) {
                const double fWindowZoom = setting("window_location_zoom_time");
                m_game.m_transition.AddTween(0.0f, 1.0f, 0.0, fWindowZoom);
                m_game.m_transition.AddTween(1.0f, 0.0f, 0.0, fWindowZoom);
            }
        }
        // The clock is fitted after the last AddTween, as the window pair may run longer than the
        // fade pair.
        m_game.m_transition.FitClockToTweens();
    }

    // Touch input keeps the view of the location a window opens over, to come back to it.
    bool bViewRestored = false;
    // Saving happens on the way into a window and restoring on the way out. A location whose view
    // was never saved is not restored, and bViewRestored later keeps FitTouchViewAfterChange from
    // resetting a view that was.
    if (bTouch && m_game.m_chapter.GetCurrentLocation() != nullptr) {
        if (m_game.m_chapter.GetCurrentLocation()->IsWindowLocation() && pTarget->IsViewRectSaved()) {
            FitViewToRect(pTarget->GetSavedViewRect());
            bViewRestored = true;
        } else if (pTarget->IsWindowLocation()) {
            m_game.m_chapter.GetCurrentLocation()->SaveViewRect(GetViewVisibleRect(m_game.m_windows.GetPanZoomView()));
        }
    }

    // A restore into a window: the location it opens over plays its scenes behind it from the start.
    if (m_game.m_transition.GetSource() == nullptr && m_game.m_chapter.GetCurrentLocation() == nullptr &&
        pTarget->IsWindowLocation()) {
        if (CQuestLocationController* pHost = m_game.m_chapter.FindLocationByPlace(pTarget->GetBackgroundPlace().Get()))
            pHost->PrepareScenes(nullptr, options.fNow, options.fStep);
    }

    m_game.m_input.DropTap();
    // The puzzle left unfinished hears that the player goes.
    if (m_game.m_chapter.GetCurrentLocation() != nullptr) {
        // This has to come before the swap, because it reads the puzzle from the current location.
        // A completed puzzle is not told.
        const CRefPtr<CQuestLogicObject> pPuzzle = m_game.m_chapter.GetCurrentLocation()->GetActiveLogicObject();
        if (pPuzzle && !pPuzzle->IsCompleted())
            pPuzzle->OnLeaveLocation();
    }
    // Previous is set on each change, even an instant one, while the source is set only with
    // tweens. It is null on the first entry, so the steps below test it.
    m_game.m_transition.SetPrevious(m_game.m_chapter.GetCurrentLocation());
    m_game.m_chapter.SetCurrentLocation(pTarget);
    // The target's hidden-object entries wait, or stand struck when nothing of them is left to pick.
    if (!pTarget->GetHOObjects().empty())
        pTarget->ResetHOStates();

    m_game.GetHintButton().ReleaseObjectEffects(pTarget);
    // The sparkle of the location left stays there.
    if (m_game.m_transition.GetPrevious() != nullptr && m_game.m_transition.GetPrevious() != pTarget)
        m_game.m_transition.GetPrevious()->ClearActivePlaces();
    ComputeWindowTransforms(pTarget, pTarget->ZoomsInOnCrossFade(), 1.0f, true, 1.0f);
    PlayAmbient(pTarget);
    // Indices count from 1 here: with 12 ordinary locations, 1 to 12 are remembered for the map,
    // while 0 and 13 leave the earlier one in place.
    const int32_t nIndex = m_game.m_chapter.GetLocationIndex(pTarget);
    if (nIndex >= 1 && nIndex <= m_game.m_chapter.GetOrdinaryLocationCount())
        m_game.m_transition.SetLastMapLocation(pTarget);

    // Cutscene chains: the chain's sound waits for the delays of its locations.
    const bool bCutscene = IsCutsceneLocation(pTarget);
    // Read before SetInCutsceneChain below overwrites the state. It tells the first cutscene of a
    // chain from the ones that follow, which must not collect the chain or release files again.
    const bool bLaterChainStep = bCutscene && m_game.m_transition.IsInCutsceneChain();
    if (bCutscene) {
        CString name;
        // The negative start value means that no delay was found. The first location of a chain
        // needs both a sound and a delay, a later one only a delay, because the sound is already
        // set. Missing content throws.
        double fDelay = -1.0;
        CPartConnectors::FindConnectorSoundAndDelay(pTarget->GetBlock(), name, fDelay);
        if (!m_game.m_transition.IsInCutsceneChain()) {
            if (fDelay < 0.0 || name.IsEmpty())
                throw Engine::CException("Cutscene : PlaySampleFX или Delay не найдены на коннекторах выходящих из "
                                         "локации катсцены.");
            // Replaced after the check, so automatic play still reports a cutscene whose
            // connectors lack a delay.
            if (bAutoPlay)
                fDelay = 1.0;
            m_game.m_transition.StartChainSound(name, fDelay);
        } else {
            if (fDelay < 0.0)
                throw Engine::CException("Cutscene : Delay не найден на коннекторах выходящих из локации катсцены.");
            if (bAutoPlay)
                fDelay = 1.0;
            m_game.m_transition.AdvanceChainSound(fDelay);
            // Clearing the flag keeps a later step out of the low-memory work below: the chain's
            // files were dealt with when it started, so this step only runs the plain loading
            // step.
            if (bLowMemory)
                bZoomEffect = false;
        }
    } else {
        // The chain's files go with the transition, except those the location entered uses.
        if (bLowMemory && m_game.m_transition.IsInCutsceneChain()) {
            const std::vector<Engine::Graphics::CSprFile*> kept = GetResourceFiles(BaseLocation(pTarget));
            for (const CQuestLocationController* pChained : m_game.m_transition.GetCutsceneChain())
                for (Engine::Graphics::CSprFile* pFile : GetResourceFiles(pChained))
                    if (!Holds(kept, pFile))
                        m_game.m_transition.QueueRelease(pFile);
            m_game.m_transition.ClearCutsceneChain();
        }
        m_game.m_transition.StopChainSound();
    }

    // Entry actions.
    if (bLowMemory && bZoomEffect && bCutscene && !bLaterChainStep) {
        m_game.m_transition.ClearCutsceneChain();
        CollectCutsceneChain(pTarget);
        m_game.m_transition.DeferEntry();
    } else {
        RunLocationEntryActions(pTarget->GetBlock(), options.fNow, options.fStep);
    }
    m_game.m_transition.SetInCutsceneChain(bCutscene);

    // The files of the location left that the one entered does not use go: at once without a transition, else
    // when it ends.
    if (bLowMemory && bZoomEffect && !bLaterChainStep && m_game.m_transition.GetPrevious() != nullptr) {
        // Both sides go through BaseLocation, so a window counts with its parent and the parent's
        // other sub-locations. If the old side uses files A and B and the new side B and C, only A
        // is released.
        const std::vector<Engine::Graphics::CSprFile*> kept = GetResourceFiles(BaseLocation(pTarget));
        for (Engine::Graphics::CSprFile* pFile : GetResourceFiles(BaseLocation(m_game.m_transition.GetPrevious()))) {
            if (Holds(kept, pFile))
                continue;
            if (options.bInstant || fFade == 0.0)
                ReleaseResourceFile(*pFile);
            else
                m_game.m_transition.QueueRelease(pFile);
        }
    }

    if (m_game.m_clocks.GetGameTweens())
        FinishFlights(m_game.m_clocks.GetGameTweens()->GetElapsed(), 0.0);
    // Starts from false; the low-memory and HUD overlay steps below may set it again. Its value
    // decides whether the target's objects are prepared in this call.
    m_game.m_transition.SetPreviousOpaque(false);

    // Without a transition the puzzle left gets its closing update at once.
    if (!bTweens && m_game.m_transition.GetPrevious() != nullptr) {
        const CRefPtr<CQuestLogicObject> pPuzzle = m_game.m_transition.GetPrevious()->GetActiveLogicObject();
        if (pPuzzle && !pPuzzle->IsCompleted()) {
            // The closing update may itself complete the puzzle. The completion then goes to the
            // previous location, since the current one is already the target.
            pPuzzle->UpdateOnExit(options.fNow, options.fStep);
            if (pPuzzle->IsCompleted())
                m_game.m_transition.GetPrevious()->CompleteLogicObject(options.fNow, options.fStep);
        }
    }

    // The chapter number in the bank's name is one above the id: id 2 and a location named "hall"
    // give "chapter3_hall".
    if (pBankLocation != nullptr && m_game.m_pGameApp != nullptr)
        m_game.m_resources.SetLocationBank(m_game.m_loader.FetchSampleBank(
            CString::Format("chapter%i_%s", m_game.m_nChapterId + 1, pBankLocation->GetName().CStr())));

    if (bLowMemory && bZoomEffect) {
        if (!bLaterChainStep)
            m_game.m_transition.SetPreviousOpaque(true);
        // A chain that starts with nothing to fade from still gets a transition of no length, whose end runs the
        // chain's deferred entry actions.
        if (bCutscene && !bLaterChainStep && m_game.m_transition.GetSource() == nullptr) {
            m_game.m_transition.StartTweens(CRefPtr<Engine::CTweenNode>(m_game.m_clocks.GetUiTweens()));
            m_game.m_transition.AddTween(1.0f, 0.0f, 0.0, 0.0);
            m_game.m_transition.StartChainFade();
        }
        for (Engine::Graphics::CSprFile* pFile : GetResourceFiles(BaseLocation(pTarget)))
            pFile->SetSpriteFlags(1);
        // The chain's locations are all wanted until the chain ends.
        for (const CQuestLocationController* pChained : m_game.m_transition.GetCutsceneChain()) {
            // Runs after the release loops, because a chain may share files with the location
            // left. Such a file was queued above and is taken off the queue here, or it would go
            // while the chain still needs it.
            for (Engine::Graphics::CSprFile* pFile : GetResourceFiles(pChained)) {
                if (m_game.m_pGameApp->GetGameGraphics() != nullptr)
                    m_game.m_pGameApp->GetGameGraphics()->MarkFileEntries(*pFile);
                m_game.m_transition.UnqueueRelease(pFile);
            }
        }
    }
    // Three cases: outside the low-memory path the plain loading step runs; in it and without
    // tweens, loading is done here, and the first change after a load also finishes the loading
    // screen; in it and with tweens, no loading step runs in this call.
    if (!(bLowMemory && bZoomEffect)) {
        m_game.RunLoadingStep(false, false, -1, 0.0);
    } else if (!bTweens) {
        m_game.m_transition.SetPreviousOpaque(false);
        if (m_game.m_transition.TakeFirstAfterLoad()) {
            m_game.RunLoadingStep(true, false, 100, 2.0);
            m_game.FinishLoadingScreen();
            m_game.m_pGameApp->ReportResources();
            m_game.ClearLoadingScreen();
        } else {
            m_game.RunLoadingStep(false, false, -1, 0.0);
        }
    }
    // Must stand between the two settings of the flag: the branch above clears it when there are
    // no tweens, and the HUD overlay sets it only after the objects are prepared.
    if (!m_game.m_transition.IsPreviousOpaque())
        PrepareLocationObjects(pTarget);
    if (options.bHudOverlay && !(bLowMemory && bLaterChainStep))
        m_game.m_transition.SetPreviousOpaque(true);

    if (bTouch)
        FitTouchViewAfterChange(pTarget, bZoomEffect, bTweens, bViewRestored);

    m_game.m_transition.SetMessageHeld(false);
    FindBackButton(pTarget->GetPlace().Get(), pTarget);
    m_game.m_transition.MarkEntered();
    // Automatic play through puzzles stops at a puzzle it cannot play through (a location without one is no stop).
    if (bAutoPlay && m_game.m_pGameApp->IsAutoPlayThroughPuzzles() && pTarget->GetActiveLogicObject()) {
        if (m_game.m_interaction.PlaysThroughPuzzle(pTarget))
            return;
        m_game.GetEnvironment().SetAutoPlayActive(false);
    }

    // The change's sound.
    const CQuestLocationController* pPrevious = m_game.m_transition.GetPrevious();
    // The tests are not exclusive. A hidden-object scene to a window plays "zoom" and
    // "window_zoom"; a window to another window plays only "window_zoom_out"; a first entry into a
    // plain location plays nothing.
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

// Sets the touch view once the change is made. An ordinary target gets a reset view or keeps the
// one it has; a window is fitted to its "rect" object, or reset when it counts as a mini-game. A
// window without a place or without that object leaves the view alone.
void CPartNavigation::FitTouchViewAfterChange(CQuestLocationController* pTarget, bool bZoomEffect, bool bTweens,
                                              bool bViewRestored)
{
    if (!pTarget->IsWindowLocation()) {
        // A zoom change resets even a view just restored. Otherwise the reset needs tweens, no
        // restored view and a previous location that is not opaque, so an instant related move
        // keeps the view as it is.
        if (bZoomEffect)
            m_game.m_interaction.ResetView(false);
        else if (!bViewRestored && !m_game.m_transition.IsPreviousOpaque() && bTweens)
            m_game.m_interaction.ResetView(true);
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
    // Any one condition is enough. The first two properties count by their value, the last by
    // being present at all, whatever it is set to.
    const bool bLikeMiniGame = rect.right - rect.left > 1000.0f || flag("TransformWindowAboveInventory") ||
                               flag("TransformLikeMiniGame") ||
                               (pProperties != nullptr && HasLogicProperty(*pProperties, "TransformLikeMiniGameUpper"));
    if (bLikeMiniGame) {
        m_game.m_interaction.ResetView(true);
        return;
    }
    if (!flag("ZoomInOnCrossFade") || pProperties == nullptr || !HasLogicProperty(*pProperties, "ZoomToObject"))
        return;
    // The window's rectangle, centred on the object it zooms to, as the screen shows it above the inventory.
    if (PlaceSDK::CPlaceObjectInstance* pObject =
            m_game.GetLogicHost().GetPlaceObjectProperty(*pProperties, "ZoomToObject")) {
        const Engine::Geometry::CRect r = PlaceSDK::ObjectScreenRect(pObject->GetObject().GetTransform());
        // Shifts the rectangle without resizing it. A window from 100 to 300 has its centre at
        // 200; with the object centred at 500, dx is 300 and the window becomes 400 to 600.
        const float dx = (r.left + r.right) / 2.0f - (rect.left + rect.right) / 2.0f;
        const float dy = (r.top + r.bottom) / 2.0f - (rect.top + rect.bottom) / 2.0f;
        rect = {rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
    }
    const Engine::Geometry::CVector2 a = m_game.m_spaces.GetView().TransformPoint({rect.left, rect.top});
    const Engine::Geometry::CVector2 b = m_game.m_spaces.GetView().TransformPoint({rect.right, rect.bottom});
    // Half the inventory's height at the view's scale: a height of 100 at scale 1.5 moves the
    // fitted area down by 75. Both corners move alike, so its size does not change.
    const float fDown =
        m_game.m_windows.GetInventory()
            ? static_cast<float>(m_game.m_windows.GetInventory()->GetHeight()) * m_game.m_spaces.GetViewScale().y / 2.0f
            : 0.0f;
    FitViewToRect({a.x, a.y + fDown, b.x, b.y + fDown});
}
