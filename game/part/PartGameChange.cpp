// The location change: the transition, the swap of the current location, its bank, ambient sound, entry actions
// and cutscene chains, and the change's sound.

#include "engine/app/QuestProfile.h"
#include "engine/core/Exception.h"
#include "engine/core/Timer.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/logic/QuestHintList.h"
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
    return pLocation != nullptr && pLocation->IsHiddenObjectScene() && !pLocation->m_itemsToFind.empty();
}

}  // namespace

// --- Low-memory residency ---

namespace {

// The location whose files a window or a sub-location shares: its parent, else itself.
CQuestLocationController* BaseLocation(CQuestLocationController* pLocation)
{
    return pLocation != nullptr && pLocation->m_pParentLocation != nullptr ? pLocation->m_pParentLocation : pLocation;
}

bool Holds(const std::vector<Engine::Graphics::CSprFile*>& files, const Engine::Graphics::CSprFile* pFile)
{
    return std::find(files.begin(), files.end(), pFile) != files.end();
}

}  // namespace

std::vector<Engine::Graphics::CSprFile*> CPartGame::GetResourceFiles(const CQuestLocationController* pLocation) const
{
    std::vector<Engine::Graphics::CSprFile*> files;
    Engine::IGameGraphics* pGraphics = m_pGameApp != nullptr ? m_pGameApp->GetGameGraphics() : nullptr;
    if (pLocation == nullptr || pGraphics == nullptr)
        return files;
    std::vector<const CQuestLocationController*> locations{pLocation};
    locations.insert(locations.end(), pLocation->m_subLocations.begin(), pLocation->m_subLocations.end());
    for (const CQuestLocationController* pEach : locations) {
        auto* pList =
            pEach->m_pPlace ? dynamic_cast<PlaceSDK::CPlaceSprFileList*>(&pEach->m_pPlace->GetSpriteFiles()) : nullptr;
        if (pList == nullptr)
            continue;
        for (Engine::Graphics::CSprFile* pFile : pGraphics->GetHolderFiles(pList->GetHolder()))
            if (pFile != nullptr && !Holds(files, pFile))
                files.push_back(pFile);
    }
    return files;
}

void CPartGame::ReleaseResourceFile(Engine::Graphics::CSprFile& file)
{
    const bool bKept = m_resources.IsKeptInLowMemory(&file);
    if (!bKept && m_pGameApp != nullptr && m_pGameApp->GetGameGraphics() != nullptr)
        m_pGameApp->GetGameGraphics()->ReleaseFileEntries(file);
}

void CPartGame::ReleaseFilesExceptTheChapters(Engine::Graphics::CSprFileHolder& holder)
{
    const std::vector<Engine::Graphics::CSprFile*> kept = m_resources.GetLowMemoryKeptFiles();
    if (m_pGameApp != nullptr)
        m_pGameApp->ReleaseHolderEntriesExcept(holder, m_resources.GetSprFiles().Get(), kept);
}

void CPartGame::QueueResourceRelease(Engine::Graphics::CSprFile* pFile)
{
    const bool bQueued = std::any_of(m_releaseOnTransitionEnd.begin(), m_releaseOnTransitionEnd.end(),
                                     [pFile](const auto& pWeak) { return pWeak.Get() == pFile; });
    if (pFile != nullptr && !bQueued)
        m_releaseOnTransitionEnd.emplace_back(pFile);
}

void CPartGame::UnqueueResourceRelease(const Engine::Graphics::CSprFile* pFile)
{
    std::erase_if(m_releaseOnTransitionEnd, [pFile](const auto& pWeak) { return pWeak.Get() == pFile; });
}

bool CPartGame::IsCutsceneLocation(const CQuestLocationController* pLocation)
{
    return pLocation != nullptr && pLocation->m_bCutscene;
}

void CPartGame::RunLocationEntryActions(CLogicBlock* pBlock, double fNow, double fStep, int32_t nDirection)
{
    if (pBlock == nullptr)
        return;
    ForEachOutput(pBlock, [&](CLogicConnector* pConnector) {
        if (pConnector != nullptr)
            ExecuteActionBlock(pConnector, false, nDirection, false, false, false, fNow, fStep);
    });
}

void CPartGame::PrepareLocationObjects(CQuestLocationController* pLocation)
{
    for (CQuestObject* pObject : m_questObjects)
        if (pObject->m_pLocation == pLocation && pObject->NeedsPreparation())
            pObject->PrepareForLocation();
}

void CPartGame::PlayInterfaceSound(const char* pName)
{
    m_playedInterfaceSounds.push_back(pName);
    if (m_pPlaylist && m_pPlaylist->m_pBank && m_pPlaylist->m_pBank->HasSample(pName))
        m_pPlaylist->m_pBank->PlayFx(pName);
}

void CPartGame::ChangeLocation(CQuestLocationController* pTarget, const SLocationChange& options)
{
    if (pTarget == nullptr)
        return;
    // The change does not count as play time.
    const CGameClockPause pause(GetAppTimer());
    m_nLocationFrames = 0;

    CQuestLocationController* pBankLocation = nullptr;
    if (!pTarget->IsWindowLocation())
        pBankLocation = pTarget;
    else if (m_pCurrentLocation == nullptr)
        pBankLocation = pTarget->m_pParentLocation;

    if ((m_pTransitionGroup && !m_transitionTweens.empty()) || pTarget == m_pCurrentLocation) {
        m_bLocationEntered = true;
        return;
    }

    // The first crystal's tip keeps the target's panel up; any other change starts the panels of both closed.
    CQuestProfile* pProfile = m_pGameApp != nullptr ? m_pGameApp->GetProfileObject() : nullptr;
    if (pProfile != nullptr && pProfile->m_nSharedCounter == 1 && IsLive(m_dialogs.GetHintBalloon().Get())) {
        pTarget->m_fPanelVisibility = 1.0f;
    } else {
        for (CQuestLocationController* pLocation : {pTarget, m_pCurrentLocation}) {
            if (pLocation != nullptr) {
                pLocation->m_fCoinPanelTimer = 0.0f;
                pLocation->m_fPanelVisibility = 0.0f;
            }
        }
    }
    GetHintList().OnLocationEntered(pTarget);

    const auto setting = [this](const char* pName) { return GetSetting(pName); };
    bool bAutoPlay = IsAutoPlayActive();
    const bool bTouch = m_pGameApp != nullptr && m_pGameApp->IsTouchInputEnabled();
    const bool bLowMemory = m_pGameApp != nullptr && m_pGameApp->IsLowMemory();

    // Fade time.
    double fFade = pTarget->m_fForceCrossFadeTime > 0.0f ? static_cast<double>(pTarget->m_fForceCrossFadeTime)
                                                          : setting("location_change_time");
    const bool bWindowChange =
        pTarget->IsWindowLocation() || (m_pCurrentLocation != nullptr && m_pCurrentLocation->IsWindowLocation());
    if (bWindowChange)
        fFade = setting("window_location_change_time");
    if (IsClassicHiddenObjectScene(m_pCurrentLocation))
        fFade = setting("classic_ho_inventory_fade_time");
    if (bAutoPlay && pTarget->IsWindowLocation() && m_pGameApp->IsAutoPlayStopAtWindows()) {
        SetAutoPlayActive(false);
        bAutoPlay = false;
    }

    const double fZoomTime = bAutoPlay ? 0.1 : setting("location_change_zoom_time");
    bool bZoomEffect = !AreLocationsRelated(m_pCurrentLocation, pTarget) || m_bFirstLocationAfterLoad;

    m_bHudOverlay = options.bHudOverlay;
    // A move asked with fades: the location left fades to black, the one entered fades in from it.
    const bool bBlackOverlay = options.bBlackOverlay || options.bFadeOut;
    const bool bEndFade = options.bEndFade || options.bFadeIn;
    m_bBlackOverlay = bBlackOverlay;
    m_bEndFadeAfterChange = bEndFade;

    // Transition tweens.
    const bool bTweens = (!options.bInstant || options.bHudOverlay) && m_pCurrentLocation != nullptr;
    if (bTweens) {
        m_pTransitionSource = m_pCurrentLocation;
        m_LocationMatrix = m_spaces.GetView();
        m_transitionTweens.clear();
        m_pTransitionGroup = CRefPtr<Engine::CTweenInterval>(
            new Engine::CTweenInterval(CRefPtr<Engine::CTweenNode>(m_clocks.GetUiTweens()), 0.0, 0.0));
        const CRefPtr<Engine::CTweenNode> pGroup(m_pTransitionGroup.Get());
        const auto tween = [&](float fFrom, float fTo, double fDelay, double fLength) {
            m_transitionTweens.push_back(CRefPtr<Engine::CTweenFloatAccelDecel>(
                new Engine::CTweenFloatAccelDecel(pGroup, fFrom, fTo, fDelay, fLength, 1.0, 1.0)));
        };
        if (options.bZoom) {
            m_bZoomTransition = true;
            m_ZoomOffset = options.zoomOffset;
            tween(0.0f, 1.0f, 0.0, fZoomTime);
            tween(1.0f, 0.0f, fZoomTime - fFade, fFade);
        } else {
            m_bZoomTransition = false;
            if (options.bHudOverlay && !bBlackOverlay && !bEndFade)
                fFade = 0.0;
            tween(0.0f, 1.0f, 0.0, fFade);
            tween(1.0f, 0.0f, 0.0, fFade);
            if (bWindowChange) {
                const double fWindowZoom = setting("window_location_zoom_time");
                tween(0.0f, 1.0f, 0.0, fWindowZoom);
                tween(1.0f, 0.0f, 0.0, fWindowZoom);
            }
        }
        double fLength = 0.0;
        for (const auto& pTween : m_transitionTweens)
            fLength = std::max(fLength, pTween->m_dStartTime - m_pTransitionGroup->m_dStartTime + pTween->m_dDuration);
        m_pTransitionGroup->m_dDuration = fLength;
    }

    // Touch input keeps the view of the location a window opens over, to come back to it.
    bool bViewRestored = false;
    if (bTouch && m_pCurrentLocation != nullptr) {
        if (m_pCurrentLocation->IsWindowLocation() && pTarget->m_bViewRectSaved) {
            FitViewToRect(pTarget->m_savedViewRect);
            bViewRestored = true;
        } else if (pTarget->IsWindowLocation()) {
            m_pCurrentLocation->m_savedViewRect = GetViewVisibleRect(m_pPanZoomView.get());
            m_pCurrentLocation->m_bViewRectSaved = true;
        }
    }

    // A restore into a window: the location it opens over plays its scenes behind it from the start.
    if (m_pTransitionSource == nullptr && m_pCurrentLocation == nullptr && pTarget->IsWindowLocation()) {
        if (CQuestLocationController* pHost = FindLocationByPlace(pTarget->GetBackgroundPlace().Get()))
            pHost->PrepareScenes(nullptr, options.fNow, options.fStep);
    }

    m_bTapPending = false;
    // The puzzle left unfinished hears that the player goes.
    if (m_pCurrentLocation != nullptr) {
        const CRefPtr<CQuestLogicObject> pPuzzle = m_pCurrentLocation->GetActiveLogicObject();
        if (pPuzzle && !pPuzzle->m_bCompleted)
            pPuzzle->OnLeaveLocation();
    }
    m_pPreviousLocation = m_pCurrentLocation;
    m_pCurrentLocation = pTarget;
    // The target's hidden-object entries wait, or stand struck when nothing of them is left to pick.
    if (!pTarget->m_hoObjects.empty())
        pTarget->ResetHOStates();

    ReleaseObjectEffects(pTarget);
    // The sparkle of the location left stays there.
    if (m_pPreviousLocation != nullptr && m_pPreviousLocation != pTarget)
        m_pPreviousLocation->ClearActivePlaces();
    ComputeWindowTransforms(pTarget, pTarget->m_bZoomInOnCrossFade, 1.0f, true, 1.0f);
    PlayAmbient(pTarget);
    const int32_t nIndex = GetLocationIndex(pTarget);
    if (nIndex >= 1 && nIndex <= m_nLocationCount)
        m_pLastMapLocation = pTarget;

    // Cutscene chains: the chain's sound waits for the delays of its locations.
    const bool bCutscene = IsCutsceneLocation(pTarget);
    const bool bLaterChainStep = bCutscene && m_bInCutsceneChain;
    if (bCutscene) {
        CString name;
        double fDelay = -1.0;
        FindConnectorSoundAndDelay(pTarget->m_pBlock, name, fDelay);
        if (!m_bInCutsceneChain) {
            if (fDelay < 0.0 || name.IsEmpty())
                throw Engine::CException("Cutscene : PlaySampleFX или Delay не найдены на коннекторах выходящих из "
                                         "локации катсцены.");
            if (bAutoPlay)
                fDelay = 1.0;
            m_transitionSound = name;
            m_fTransitionSoundElapsed = 0.0;
            m_fTransitionSoundDelay = fDelay;
        } else {
            if (fDelay < 0.0)
                throw Engine::CException("Cutscene : Delay не найден на коннекторах выходящих из локации катсцены.");
            if (bAutoPlay)
                fDelay = 1.0;
            m_fTransitionSoundElapsed += m_fTransitionSoundDelay;
            m_fTransitionSoundDelay = fDelay;
            if (bLowMemory)
                bZoomEffect = false;
        }
    } else {
        // The chain's files go with the transition, except those the location entered uses.
        if (bLowMemory && m_bInCutsceneChain) {
            const std::vector<Engine::Graphics::CSprFile*> kept = GetResourceFiles(BaseLocation(pTarget));
            for (const CQuestLocationController* pChained : m_cutsceneChain)
                for (Engine::Graphics::CSprFile* pFile : GetResourceFiles(pChained))
                    if (!Holds(kept, pFile))
                        QueueResourceRelease(pFile);
            m_cutsceneChain.clear();
        }
        m_transitionSound = CString();
        m_fTransitionSoundElapsed = 0.0;
        m_fTransitionSoundDelay = 0.0;
    }

    // Entry actions.
    if (bLowMemory && bZoomEffect && bCutscene && !bLaterChainStep) {
        m_cutsceneChain.clear();
        CollectCutsceneChain(pTarget);
        m_bDeferredEntry = true;
    } else {
        RunLocationEntryActions(pTarget->m_pBlock, options.fNow, options.fStep);
    }
    m_bInCutsceneChain = bCutscene;

    // The files of the location left that the one entered does not use go: at once without a transition, else
    // when it ends.
    if (bLowMemory && bZoomEffect && !bLaterChainStep && m_pPreviousLocation != nullptr) {
        const std::vector<Engine::Graphics::CSprFile*> kept = GetResourceFiles(BaseLocation(pTarget));
        for (Engine::Graphics::CSprFile* pFile : GetResourceFiles(BaseLocation(m_pPreviousLocation))) {
            if (Holds(kept, pFile))
                continue;
            if (options.bInstant || fFade == 0.0)
                ReleaseResourceFile(*pFile);
            else
                QueueResourceRelease(pFile);
        }
    }

    if (m_clocks.GetGameTweens())
        FinishFlights(m_clocks.GetGameTweens()->GetElapsed(), 0.0);
    m_bPreviousOpaque = false;

    // Without a transition the puzzle left gets its closing update at once.
    if (!bTweens && m_pPreviousLocation != nullptr) {
        const CRefPtr<CQuestLogicObject> pPuzzle = m_pPreviousLocation->GetActiveLogicObject();
        if (pPuzzle && !pPuzzle->m_bCompleted) {
            pPuzzle->UpdateOnExit(options.fNow, options.fStep);
            if (pPuzzle->m_bCompleted)
                m_pPreviousLocation->CompleteLogicObject(options.fNow, options.fStep);
        }
    }

    if (pBankLocation != nullptr && m_pGameApp != nullptr)
        m_resources.SetLocationBank(
            FetchSampleBank(CString::Format("chapter%i_%s", m_nChapterId + 1, pBankLocation->GetName().CStr())));

    if (bLowMemory && bZoomEffect) {
        if (!bLaterChainStep)
            m_bPreviousOpaque = true;
        // A chain that starts with nothing to fade from still gets a transition of no length, whose end runs the
        // chain's deferred entry actions.
        if (bCutscene && !bLaterChainStep && m_pTransitionSource == nullptr) {
            m_transitionTweens.clear();
            m_pTransitionGroup = CRefPtr<Engine::CTweenInterval>(
                new Engine::CTweenInterval(CRefPtr<Engine::CTweenNode>(m_clocks.GetUiTweens()), 0.0, 0.0));
            m_transitionTweens.push_back(CRefPtr<Engine::CTweenFloatAccelDecel>(new Engine::CTweenFloatAccelDecel(
                CRefPtr<Engine::CTweenNode>(m_pTransitionGroup.Get()), 1.0f, 0.0f, 0.0, 0.0, 1.0, 1.0)));
            m_bChainFade = true;
        }
        for (Engine::Graphics::CSprFile* pFile : GetResourceFiles(BaseLocation(pTarget)))
            pFile->SetSpriteFlags(1);
        // The chain's locations are all wanted until the chain ends.
        for (const CQuestLocationController* pChained : m_cutsceneChain) {
            for (Engine::Graphics::CSprFile* pFile : GetResourceFiles(pChained)) {
                if (m_pGameApp->GetGameGraphics() != nullptr)
                    m_pGameApp->GetGameGraphics()->MarkFileEntries(*pFile);
                UnqueueResourceRelease(pFile);
            }
        }
    }
    if (!(bLowMemory && bZoomEffect)) {
        RunLoadingStep(false, false, -1, 0.0);
    } else if (!bTweens) {
        m_bPreviousOpaque = false;
        if (m_bFirstLocationAfterLoad) {
            m_bFirstLocationAfterLoad = false;
            RunLoadingStep(true, false, 100, 2.0);
            FinishLoadingScreen();
            ClearLoadingScreen();
        } else {
            RunLoadingStep(false, false, -1, 0.0);
        }
    }
    if (!m_bPreviousOpaque)
        PrepareLocationObjects(pTarget);
    if (options.bHudOverlay && !(bLowMemory && bLaterChainStep))
        m_bPreviousOpaque = true;

    if (bTouch)
        FitTouchViewAfterChange(pTarget, bZoomEffect, bTweens, bViewRestored);

    m_bMessageHold = false;
    FindBackButton(pTarget->m_pPlace.Get(), pTarget);
    m_bLocationEntered = true;
    // Automatic play through puzzles stops at a puzzle it cannot play through (a location without one is no stop).
    if (bAutoPlay && m_pGameApp->IsAutoPlayThroughPuzzles() && pTarget->GetActiveLogicObject()) {
        if (PlaysThroughPuzzle(pTarget))
            return;
        SetAutoPlayActive(false);
    }

    // The change's sound.
    const CQuestLocationController* pPrevious = m_pPreviousLocation;
    const bool bTargetPlain = !pTarget->IsHiddenObjectScene() && !pTarget->IsWindowLocation();
    if (pPrevious != nullptr && bTargetPlain && !pPrevious->IsHiddenObjectScene() && !pPrevious->IsWindowLocation())
        PlayInterfaceSound("move_to_location");
    if (pTarget->IsHiddenObjectScene() || (pPrevious != nullptr && pPrevious->IsHiddenObjectScene()))
        PlayInterfaceSound("zoom");
    if (pTarget->IsWindowLocation() && (pPrevious == nullptr || !pPrevious->IsWindowLocation()))
        PlayInterfaceSound("window_zoom");
    if (pPrevious != nullptr && pPrevious->IsWindowLocation())
        PlayInterfaceSound("window_zoom_out");
    if (!bLowMemory)
        m_bTransitionSoundsDone = true;
}

void CPartGame::FitTouchViewAfterChange(CQuestLocationController* pTarget, bool bZoomEffect, bool bTweens,
                                        bool bViewRestored)
{
    if (!pTarget->IsWindowLocation()) {
        if (bZoomEffect)
            ResetView(false);
        else if (!bViewRestored && !m_bPreviousOpaque && bTweens)
            ResetView(true);
        return;
    }
    if (!pTarget->m_pPlace)
        return;
    PlaceSDK::CPlaceLayerInstance* pBg = pTarget->m_pPlace->FindLayer("bg");
    PlaceSDK::CPlaceObjectInstance* pRect = pBg != nullptr ? pBg->FindObject("rect") : nullptr;
    if (pRect == nullptr)
        return;
    Engine::Geometry::CRect rect = PlaceSDK::ObjectScreenRect(pRect->GetObject().GetTransform());
    const PlaceSDK::CPlaceCustomProperties* pProperties =
        pTarget->m_pBlock != nullptr ? &pTarget->m_pBlock->GetMaster()->m_properties : nullptr;
    const auto flag = [&](const char* pName) {
        return pProperties != nullptr && ReadBoolProperty(*pProperties, pName, false);
    };
    const bool bLikeMiniGame = rect.right - rect.left > 1000.0f || flag("TransformWindowAboveInventory") ||
                               flag("TransformLikeMiniGame") ||
                               (pProperties != nullptr && HasLogicProperty(*pProperties, "TransformLikeMiniGameUpper"));
    if (bLikeMiniGame) {
        ResetView(true);
        return;
    }
    if (!flag("ZoomInOnCrossFade") || pProperties == nullptr || !HasLogicProperty(*pProperties, "ZoomToObject"))
        return;
    // The window's rectangle, centred on the object it zooms to, as the screen shows it above the inventory.
    if (PlaceSDK::CPlaceObjectInstance* pObject = GetPlaceObjectProperty(*pProperties, "ZoomToObject")) {
        const Engine::Geometry::CRect r = PlaceSDK::ObjectScreenRect(pObject->GetObject().GetTransform());
        const float dx = (r.left + r.right) / 2.0f - (rect.left + rect.right) / 2.0f;
        const float dy = (r.top + r.bottom) / 2.0f - (rect.top + rect.bottom) / 2.0f;
        rect = {rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
    }
    const Engine::Geometry::CVector2 a = m_spaces.GetView().TransformPoint({rect.left, rect.top});
    const Engine::Geometry::CVector2 b = m_spaces.GetView().TransformPoint({rect.right, rect.bottom});
    const float fDown = m_pInventory ? static_cast<float>(m_pInventory->GetHeight()) * m_ViewScale.y / 2.0f : 0.0f;
    FitViewToRect({a.x, a.y + fDown, b.x, b.y + fDown});
}
