// How the chapter's graph advances: a fired connector carries out its own actions and activates its target block's
// controller, at once or after a delay or a wait through the game part's queue; an action block reached by the
// player's use of objects carries out its own actions, fades or hides the objects used and fires its outputs; the
// scenes of connectors and action blocks, the object animations, the hidden-object scenes the summators open and
// end, the settling of pending work and the chapter's end.

#include "engine/app/GameApplication.h"
#include "engine/core/Exception.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/Logger.h"
#include "engine/reflection/Binders.h"
#include "engine/reflection/Holders.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/sound/SampleBank.h"
#include "game/dialogs/ChapterMap.h"
#include "game/dialogs/PuzzleButton.h"
#include "game/dialogs/QuestDialogs.h"
#include "game/dialogs/QuestInventoryHint.h"
#include "game/dialogs/QuestTutorial.h"
#include "game/dialogs/achievements/Achievements.h"
#include "game/dialogs/screens/ScenePlayer.h"
#include "game/logic/LogicPropertyHolder.h"
#include "game/logic/QuestControllers.h"
#include "game/part/GameClockPause.h"
#include "game/part/HudControlIds.h"
#include "game/part/LogicWalks.h"
#include "game/part/PartGame.h"
#include "game/quest/QuestCrystalObject.h"
#include "game/quest/QuestExitButtonObject.h"
#include "game/quest/QuestObject.h"
#include "game/registry/ConstructorArguments.h"
#include "sdk/logic/LogicBlockProperties.h"
#include "sdk/logic/LogicGraph.h"
#include "sdk/logic/LogicHOController.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/logic/LogicRewrites.h"
#include "sdk/place/PlaceEmitterRuntime.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceFileManager.h"
#include "sdk/place/PlaceGlimObject.h"
#include "sdk/place/PlaceGroupObject.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlacePropertyValue.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>
#include <cmath>

using Engine::CRefPtr;
using Engine::CString;
using LogicSDK::CLogicBlock;
using LogicSDK::CLogicConnector;
using LogicSDK::CLogicConnectorList;

namespace {

// Set in the connector's m_nFlags right before its target is activated, on the immediate path in
// ExecuteActionBlock and on the delayed one in RunQueuedConnectors. A connector still waiting in
// the queue does not get it from this code.
constexpr uint8_t kConnectorFired = 0x02;
// Tested on the result of CLogicBlock::GetConnectorFlags. It makes a connector's delay count in
// FindConnectorSoundAndDelay and is one of the conditions for the button sound in
// TriggerActionBlock.
constexpr int32_t kConnectorButton = 0x80;
// The next three values are bits of an action block's flags, as CPartLoader::GetActionFlags
// returns them and SObjectAnimation::nActionFlags carries them. They combine: 6 hides and disables
// the second object.
constexpr int32_t kHideA = 1;
constexpr int32_t kHideB = 2;
constexpr int32_t kDisableB = 4;
// The kind bits belong to SObjectAnimation::nKindFlags, a separate word from the action flags. The
// value 4 means disabling in one and hiding in the other, so bFromActionFlags must be checked
// before either word is read.
constexpr int32_t kKindShow = 8;
constexpr int32_t kKindHide = 4;
// Compared with the place object's type id before a fade out, to pick the objects whose members
// need their own alphas recorded first.
constexpr int32_t kConnectorsGroupObjectType = 4;

// Gives the five positional booleans their meaning: initial, forced run, interactive, part put,
// queued interactive. Both firing paths build their activation here, so the order of the arguments
// must match at both calls.
CLogicActivation MakeActivation(CLogicConnector* pConnector, float fFadeTime, double fNow, double fDt, bool b0, bool b1,
                                bool b2, bool b3, bool b4)
{
    return CLogicActivation(pConnector, fFadeTime, fNow, fDt)
        .WithInitial(b0)
        .WithForcedRun(b1)
        .WithInteractive(b2)
        .WithPartPut(b3)
        .WithQueuedInteractive(b4);
}

}  // namespace

// Returns an empty string when the property is absent or holds a value of another type, so a
// caller that must tell "no property" from "no sample" has to check for the property first, as the
// callers here do.
Engine::CString CPartConnectors::ReadSampleProperty(const PlaceSDK::CPlaceCustomProperties& properties,
                                                    const char* pName)
{
    const auto* pValue =
        PlaceSDK::ValueAs<PlaceSDK::CPlaceSampleRefValue>(properties.FindValue(Engine::CString(pName)));
    if (pValue == nullptr)
        return Engine::CString();
    // The sample's bank part, then its id.
    const PlaceSDK::CPlaceSampleName& sample = pValue->GetValue();
    // The second name wins when it is filled and the first is the fallback: names "a" and "b" give
    // "b", names "a" and an empty one give "a".
    return sample.m_names[1].IsEmpty() ? sample.m_names[0] : sample.m_names[1];
}

// Walks the blocks in the layer's order and passes the same two results through, so a later block
// overwrites what an earlier one found. The caller sets the starting values, since a layer without
// matches leaves them untouched.
void CPartConnectors::FindConnectorSoundAndDelay(const LogicSDK::CLogicLayer& layer, Engine::CString& sampleName,
                                                 double& fDelay)
{
    for (CLogicBlock* pBlock : layer.m_blocks)
        FindConnectorSoundAndDelay(pBlock, sampleName, fDelay);
}

// Looks at the outputs of the block's master. The sound and the delay are found independently, so
// they may come from two different connectors; for each the last match wins.
void CPartConnectors::FindConnectorSoundAndDelay(CLogicBlock* pBlock, Engine::CString& sampleName, double& fDelay)
{
    if (pBlock == nullptr)
        return;
    for (CLogicConnector* pConnector : OutputsOf(pBlock->GetMaster())) {
        if (HasLogicProperty(pConnector->m_properties, "PlaySoundFX"))
            sampleName = ReadSampleProperty(pConnector->m_properties, "PlaySoundFX");
        // A delay counts here just for button connectors and for connectors that lead to a
        // location. Delays on other connectors are passed over, while their sounds are still
        // taken.
        if (((CLogicBlock::GetConnectorFlags(pConnector) & kConnectorButton) != 0 ||
             IsBlockOf<LogicSDK::CLogicLocationBlock>(TargetOf(pConnector))) &&
            HasLogicProperty(pConnector->m_properties, "Delay"))
            fDelay = CPartLoader::GetConnectorDelay(pConnector);
    }
}

// Carries out the connector's own properties first, then either queues it or fires it. The side
// effects before the queueing happen once, at this call: RunQueuedConnectors later just sets the
// fired flag, activates the target and plays the scene. A property that should act when the delay
// ends therefore has to be handled there or in PlayConnectorScene.
void CPartConnectors::ExecuteActionBlock(CLogicConnector* pConnector, bool bInitial, int32_t nWaitKey,
                                         bool bInteractive, bool bThird, bool bCheckTarget, double fNow, double fDt,
                                         CQuestLogicController* pExpected)
{
    const PlaceSDK::CPlaceCustomProperties& properties = pConnector->m_properties;
    // Replaces the key the caller gave. Key 0 ties the entry to the hidden-object result dialog,
    // and as it differs from -1 the connector is queued below even with no delay.
    if (ReadBoolProperty(properties, "WaitForHiddenResultDlg", false))
        nWaitKey = 0;
    m_game.GetPending().MarkActionExecuted();
    CLogicBlock* pTargetBlock = TargetOf(pConnector);
    CQuestLogicController* pTarget = m_game.FindControllerByBlock(pTargetBlock);
    // When the caller asks for the check and the target is the controller it expects, the delay no
    // longer sends the connector to the queue. A wait key other than -1 still does.
    const bool bHold = bCheckTarget && pTarget == pExpected;
    const float fFadeTime = CPartLoader::GetConnectorFadeTime(pConnector);
    double fDelay = CPartLoader::GetConnectorDelay(pConnector);
    // Its presence is what counts, whatever its value.
    if (HasLogicProperty(properties, "HideInventoryAfterScene"))
        m_game.GetPending().HideInventoryAfterScene();
    // From here on nothing else of the connector is applied: it is neither queued nor fired, and
    // its target stays as it is. The executed mark and the inventory request above have already
    // been made.
    if (ReadBoolProperty(properties, "AutohintDontApplyConnectorFlags", false))
        return;
    CQuestProfile* pProfile = m_game.GetProfile();
    if (HasLogicProperty(properties, "ShowVxReviewPostDlg") && pProfile != nullptr)
        pProfile->m_bReviewRequested = ReadBoolProperty(properties, "ShowVxReviewPostDlg", false);
    if (HasLogicProperty(properties, "DisableMap"))
        m_game.GetPending().SetMapDisabled(ReadBoolProperty(properties, "DisableMap", false));
    // The combine hint is left alone during automatic play, whatever the property says.
    if (HasLogicProperty(properties, "ShowCombineHint") && pProfile != nullptr &&
        !m_game.GetEnvironment().IsAutoPlayActive())
        pProfile->m_bCombineHintPending = ReadBoolProperty(properties, "ShowCombineHint", false);
    ApplyConnectorMusicAndSound(properties);

    // During automatic play, leaving a location marked as a cutscene for another location takes a
    // delay of at most 1: a delay of 5 becomes 1, while 0.5 stays 0.5.
    if (m_game.GetEnvironment().IsAutoPlayActive() && IsBlockOf<LogicSDK::CLogicLocationBlock>(pTargetBlock) &&
        m_game.GetCurrentLocation() != nullptr && m_game.GetCurrentLocation()->GetBlock() != nullptr &&
        ReadBoolProperty(m_game.GetCurrentLocation()->GetBlock()->GetMaster()->m_properties, "Cutscene", false) &&
        fDelay > 1.0)
        fDelay = 1.0;
    // Either reason is enough. Delay 2 with key -1 waits for its time, delay 0 with key 0 waits
    // for the dialog, and delay 0 with key -1 falls through and fires now.
    if ((fDelay != 0.0 && !bHold) || nWaitKey != -1) {
        m_game.GetPending().QueueConnector(pConnector, bInitial, fDelay, fFadeTime, nWaitKey, pTarget, bInteractive);
        return;
    }
    // The dialog opens before the connector is queued under key 0, so a pass that holds for the
    // dialog already finds it open. The scene-end properties are applied now rather than after the
    // dialog, so the scenes they name do not run on behind it.
    if (IsBlockOf<LogicSDK::CLogicObjectBlock>(pTargetBlock) &&
        ReadBoolProperty(properties, "ShowHiddenResultDlg", false)) {
        m_game.GetHiddenScenes().OpenHiddenResultDialog(pTarget);
        m_game.GetPending().QueueConnector(pConnector, bInitial, fDelay, fFadeTime, 0, pTarget, bInteractive);
        ApplySceneEndProperties(properties);
        return;
    }
    // The flag is set before the activation, so whatever the target's activation sets off already
    // sees this connector as fired.
    pConnector->m_nFlags |= kConnectorFired;
    if (pTarget != nullptr)
        pTarget->Activate(
            MakeActivation(pConnector, fFadeTime, fNow, fDt, bInitial, false, bInteractive, bThird, false));
    // The scene starts even when the block has no controller to activate.
    PlayConnectorScene(pConnector, fNow);
}

// Shared by connectors and action blocks, which use the same property names. Each property is
// independent of the others, and those whose playlist, inventory or profile does not exist are
// passed over.
void CPartConnectors::ApplyConnectorMusicAndSound(const PlaceSDK::CPlaceCustomProperties& properties)
{
    if (ReadBoolProperty(properties, "MoveToNextMusicItem", false) && m_game.GetMusicPlaylist())
        m_game.GetMusicPlaylist()->MoveToNextItem();
    if (ReadBoolProperty(properties, "StopMusic", false) && m_game.GetMusicPlaylist())
        m_game.GetMusicPlaylist()->Stop();
    // The item leaves the cursor and flies back into its cell; the drag ends with it.
    if (ReadBoolProperty(properties, "ClearSelection", false) && m_game.GetWindows().GetInventory())
        m_game.GetWindows().GetInventory()->CancelSelection(true);
    CQuestProfile* pProfile = m_game.GetProfile();
    // The property's integer is added to the profile's pending ids; its mere presence triggers
    // this, so a value of 0 is added too.
    if (HasLogicProperty(properties, "ShowGrave") && pProfile != nullptr)
        pProfile->AddPendingId(LogicSDK::GetIntegerProperty(properties, "ShowGrave"));
    if (HasLogicProperty(properties, "PlaySoundFX"))
        m_game.PlaySoundFX(ReadSampleProperty(properties, "PlaySoundFX").CStr());
}

// Asks the current location alone. A scene running in the window's own player does not count, and
// without a current location the answer is false.
bool CPartConnectors::IsBlockingScenePlaying() const
{
    return m_game.GetCurrentLocation() != nullptr && m_game.GetCurrentLocation()->IsScenePlaying(true);
}

// Brings scenes named by the properties to their end, at once or with a fade. It works on scenes
// that are already there and starts none itself.
void CPartConnectors::ApplySceneEndProperties(const PlaceSDK::CPlaceCustomProperties& properties)
{
    // Resolves the scene once and hands it to both the current location's player and the window's
    // player, because the property does not tell which of them runs it. A scene without a
    // sub-scene is passed on with an empty name.
    const auto onPlayers =
        [&](const char* pName,
            const std::function<void(CScenePlayer&, const Engine::CString&, const PlaceSDK::CPlaceFile*)>& operation) {
            if (!HasLogicProperty(properties, pName) || !m_game.GetResources().GetPlaceFiles())
                return;
            CLogicPropertyHolder holder(properties);
            const PlaceSDK::CSceneIntervalRef scene =
                PlaceSDK::GetSceneIntervalProperty(holder, *m_game.GetResources().GetPlaceFiles(), pName);
            const Engine::CString name = scene.m_pSubScene ? scene.m_pSubScene->GetName() : Engine::CString();
            if (m_game.GetCurrentLocation() != nullptr)
                operation(m_game.GetCurrentLocation()->GetScenePlayer(), name, scene.m_pFile.Get());
            if (m_game.GetWindows().GetScenePlayer())
                operation(*m_game.GetWindows().GetScenePlayer(), name, scene.m_pFile.Get());
        };
    onPlayers("UpdateSceneToEnd", [](CScenePlayer& player, const Engine::CString& name,
                                     const PlaceSDK::CPlaceFile* pPlace) { player.UpdateSceneToEnd(name, pPlace); });
    // The fade takes 0.5 when the connector gives no time of its own.
    const float fFadeTime = ReadFloatProperty(properties, "FadeSceneToEndTime", 0.5f);
    onPlayers("FadeSceneToEnd",
              [fFadeTime](CScenePlayer& player, const Engine::CString& name, const PlaceSDK::CPlaceFile* pPlace) {
                  player.FadeSceneToEnd(name, pPlace, fFadeTime);
              });
}

// Called after the target's activation by both firing paths. The view changes for touch input come
// first and do not depend on a scene: a connector may zoom without playing anything.
void CPartConnectors::PlayConnectorScene(CLogicConnector* pConnector, double fNow)
{
    const PlaceSDK::CPlaceCustomProperties& properties = pConnector->m_properties;
    if (m_game.IsTouchInput() && ReadBoolProperty(properties, "ZoomOutOnScene", false))
        m_game.GetInteraction().ResetView(true);
    if (m_game.IsTouchInput() && m_game.GetWindows().GetPanZoomView() && HasLogicProperty(properties, "ZoomToObject")) {
        if (PlaceSDK::CPlaceObjectInstance* pObject =
                m_game.GetLogicHost().GetPlaceObjectProperty(properties, "ZoomToObject")) {
            // The view fits rectangles of the location as its fit draws it on the screen, before the view's own
            // pan and zoom.
            const Engine::Geometry::CVector2 centre =
                m_game.GetSpaces().GetTouchBase().TransformPoint(PlaceSDK::ObjectCenter(pObject->GetObject()));
            // The rectangle has no size: both corners are the object's centre, so it gives the
            // view a place to go to and no extent to fit.
            m_game.GetWindows().GetPanZoomView()->FitRect(
                Engine::Geometry::CRect{centre.x, centre.y, centre.x, centre.y}, true);
        }
    }
    if (!HasLogicProperty(properties, "Scene") || !m_game.GetResources().GetPlaceFiles())
        return;
    CLogicPropertyHolder holder(properties);
    const PlaceSDK::CSceneIntervalRef scene =
        PlaceSDK::GetSceneIntervalProperty(holder, *m_game.GetResources().GetPlaceFiles(), "Scene");
    // Set before the scene is resolved, so a connector with the property counts as having started
    // a scene even when no player takes it.
    m_game.GetPending().MarkSceneStarted();
    // Runs before the new scene starts. In the opposite order a property naming the same scene
    // would end the one just begun.
    ApplySceneEndProperties(properties);
    // The false before the time lets the scene go to the window's player when no location owns its
    // place file.
    PlaySceneFromProperties(properties, scene, ReadBoolProperty(properties, "ScenePlayForward", true),
                            ReadBoolProperty(properties, "SceneEndless", false), false, fNow);
}

// Chooses the player by the scene's place file: the location that uses the file, else the window's
// player unless the caller limits the scene to locations. With neither, nothing plays and nobody
// is told.
void CPartConnectors::PlaySceneFromProperties(const PlaceSDK::CPlaceCustomProperties& properties,
                                              const PlaceSDK::CSceneIntervalRef& scene, bool bForward, bool bEndless,
                                              bool bOnLocationOnly, double fNow)
{
    if (!scene.m_pFile)
        return;
    const Engine::CString name = scene.m_pSubScene ? scene.m_pSubScene->GetName() : Engine::CString();
    // Presence and value travel separately, so a limit of 0 set in the content differs from no
    // limit at all.
    const bool bLimit = HasLogicProperty(properties, "SceneLimitTime");
    const double fLimit = ReadFloatProperty(properties, "SceneLimitTime", 0.0f);
    SScenePlayOptions options;
    options.bForward = bForward;
    options.fFadeTime = ReadFloatProperty(properties, "SceneFadeTime", 0.0f);
    // The options hold a pointer to the caller's reference, not a copy, so the scene must outlive
    // the PlayScene call. An interval without a name is passed as null.
    options.pInterval = scene.m_sName.IsEmpty() ? nullptr : &scene;
    CQuestLocationController* pLocation = m_game.GetChapter().FindLocationByPlace(scene.m_pFile.Get());
    if (pLocation != nullptr) {
        // An absent property leaves the location's scene non-blocking; it must be present and
        // false to make the scene block others.
        options.bBlocks = HasLogicProperty(properties, "SceneDontBlockOtherScenes") &&
                          !ReadBoolProperty(properties, "SceneDontBlockOtherScenes", false);
        // Hiding the item in hand makes the scene block whatever the property above decided. The
        // return of the item is read just in this case, so on its own that property has no effect.
        if (ReadBoolProperty(properties, "HideInventoryObject", false)) {
            options.bHideInventoryObject = true;
            options.bBlocks = true;
            options.bReturnInventoryObject = ReadBoolProperty(properties, "ReturnInventoryObject", false);
        }
        options.bHideInventory = ReadBoolProperty(properties, "HideInventory", false);
        options.pCamera = m_game.GetLogicHost().GetPlaceObjectProperty(properties, "SceneCamera");
        pLocation->PlayScene(name, *scene.m_pFile, bEndless, bLimit, fLimit, options, fNow);
    } else if (!bOnLocationOnly && m_game.GetWindows().GetScenePlayer()) {
        // A scene in the window's player blocks in every case, and the inventory and camera
        // properties are not read for it.
        options.bBlocks = true;
        m_game.GetWindows().GetScenePlayer()->PlayScene(name, *scene.m_pFile, bEndless, bLimit, fLimit, options, fNow);
    }
}

// Fires the queued connectors that are due, in the queue's order. The per-frame step and the
// settling loop differ in their arguments: force ends the waits at once, and the two filters leave
// entries in the queue for another pass.
void CPartConnectors::RunQueuedConnectors(bool bForce, bool bLocationTargetsOnly, bool bHoldWhileDialog, double fNow,
                                          double fDt)
{
    // Firing may add entries (visited in this pass) or remove some (a forced run inside an activation): the walk
    // goes by index against the current length and keeps no reference across a firing.
    size_t i = 0;
    // The index moves on just when an entry stays, since taking one brings the next into its
    // place. Skipped entries count as visited too, so the limit bounds the whole pass, even when
    // connectors keep queueing each other.
    for (int32_t nVisited = 0; i < m_game.GetPending().GetQueuedConnectorCount() && nVisited < kMaxEntriesPerPass;
         ++nVisited) {
        const CPartPending::SQueuedConnector& entry = m_game.GetPending().GetQueuedConnector(i);
        // Entries filtered out here do not reach the countdown below: their delay stands still
        // while the dialog is open or while the pass is for location targets alone.
        if ((bHoldWhileDialog && entry.nWaitKey == 0 && m_game.GetDialogs().IsHiddenResultOpen()) ||
            (bLocationTargetsOnly && Engine::DynamicCast<CQuestLocationController>(entry.pTarget) == nullptr)) {
            ++i;
            continue;
        }
        if (!m_game.GetPending().CountDownQueuedConnector(i, bForce, fDt)) {
            ++i;
            continue;
        }
        // The entry is copied out and leaves the queue before its target is activated. A nested
        // run started by that activation can then neither fire it a second time nor pull it away
        // under this code.
        const CPartPending::SQueuedConnector fired = m_game.GetPending().TakeQueuedConnector(i);
        m_game.GetPending().MarkActionExecuted();
        fired.pConnector->m_nFlags |= kConnectorFired;
        // A forced pass marks the activation as a forced run, so the target can tell it from one
        // whose delay ran out. The times are those of this pass, not of the moment of queueing.
        if (fired.pTarget != nullptr)
            fired.pTarget->Activate(MakeActivation(fired.pConnector, static_cast<float>(fired.fFadeTime), fNow, fDt,
                                                   fired.b0, bForce, fired.b2, false, fired.b4));
        PlayConnectorScene(fired.pConnector, fNow);
    }
}

// Runs an action block that the player reached by using pA on pB, by clicking a single object or
// through a button. Its own effects come first, then the pickup, then the outputs, which either
// wait for the pickup or are executed now. Either object may be null.
void CPartConnectors::TriggerActionBlock(CLogicBlock* pActionBlock, CQuestObject* pA, CQuestObject* pB, bool bPickup,
                                         double fNow, double fDt)
{
    pActionBlock = pActionBlock->GetMaster();
    // The block and both objects' blocks are marked as reached before the check for a blocking
    // scene, so the marks and the tutorial's notice stay even when the action is put off.
    pActionBlock->m_nFlags |= CQuestLogicController::kReachedFlag;
    for (CQuestObject* pObject : {pA, pB}) {
        if (pObject != nullptr && pObject->GetObjectBlock() != nullptr)
            pObject->GetObjectBlock()->GetMaster()->m_nFlags |= CQuestLogicController::kReachedFlag;
    }
    if (m_game.GetWindows().GetTutorial())
        m_game.GetWindows().GetTutorial()->OnLogicBlock(pActionBlock->m_sName);
    auto* pController = Engine::DynamicCast<CQuestActionController>(m_game.FindControllerByBlock(pActionBlock));
    // A block whose scene must wait for others does nothing more while such a scene plays. It is
    // not queued: the action has to be triggered again.
    if (pController != nullptr && pController->HasScene() && pController->WaitsForOtherScenes() &&
        IsBlockingScenePlaying())
        return;

    Engine::CLogger& log = Engine::CLogger::GetInstance();
    // One survey line per action, with the play time as its value. In chapter 2, "key" used on
    // "door" in block "open" gives CHAPTER2_ACTION_BLOCK_<open>_<key>_TO_<door>. A lone first
    // object keeps the _TO_ with empty brackets; a lone second one has no _TO_ part.
    if (log.GetSurveyLogging() && (pA != nullptr || pB != nullptr)) {
        const Engine::CString key =
            pA != nullptr
                ? Engine::CString::Format("CHAPTER%i_ACTION_BLOCK_<%s>_<%s>_TO_<%s>", m_game.GetChapterOrdinal(),
                                          pActionBlock->m_sName.CStr(), pA->GetObjectBlock()->m_sName.CStr(),
                                          pB != nullptr ? pB->GetObjectBlock()->m_sName.CStr() : "")
                : Engine::CString::Format("CHAPTER%i_ACTION_BLOCK_<%s>_<%s>", m_game.GetChapterOrdinal(),
                                          pActionBlock->m_sName.CStr(), pB->GetObjectBlock()->m_sName.CStr());
        log.Printf("SURVEY: %s = %f", key.CStr(), m_game.GetProgress().GetPlayTime());
    }
    // The objects used are hidden, or begin to fade, before the block's scene and its outputs run,
    // so both meet the state after the action.
    ApplyActionFlags(pActionBlock, pA, pB);
    const PlaceSDK::CPlaceCustomProperties& properties = pActionBlock->m_properties;
    if (HasLogicProperty(properties, "DisableMap"))
        m_game.GetPending().SetMapDisabled(ReadBoolProperty(properties, "DisableMap", false));
    ApplyConnectorMusicAndSound(properties);
    if (pController != nullptr && pController->HasScene() && m_game.GetResources().GetPlaceFiles()) {
        ApplySceneEndProperties(properties);
        CLogicPropertyHolder holder(properties);
        const PlaceSDK::CSceneIntervalRef scene =
            PlaceSDK::GetSceneIntervalProperty(holder, *m_game.GetResources().GetPlaceFiles(), "Scene");
        // The block's scene plays in a location or not at all; unlike a connector's scene it never
        // falls back to the window's player.
        PlaySceneFromProperties(properties, scene, pController->PlaysSceneForward(), pController->IsSceneEndless(),
                                true, fNow);
        m_game.GetPending().MarkSceneStarted();
        if (pController->ZoomsOutOnScene())
            m_game.GetInteraction().ResetView(true);
    }

    const std::vector<CLogicConnector*> outputs = OutputsOf(pActionBlock);
    // The first output with the pickup flag that leads to pB, or to a coin, becomes the pickup;
    // the search ends there, so one action picks up at most one object.
    CLogicConnector* pPickupConnector = nullptr;
    bool bPickupDontWait = false;
    if (bPickup) {
        for (CLogicConnector* pConnector : outputs) {
            CLogicBlock* pTarget = TargetOf(pConnector);
            auto* pObject = IsBlockOf<LogicSDK::CLogicObjectBlock>(pTarget)
                                ? Engine::DynamicCast<CQuestObject>(m_game.FindControllerByBlock(pTarget))
                                : nullptr;
            if (pObject == nullptr || (pObject != pB && !pObject->IsCoin()) ||
                (CLogicBlock::GetConnectorFlags(pConnector) & CLogicBlock::kConnectorPickup) == 0)
                continue;
            pPickupConnector = pConnector;
            // With no delay the object is picked up now. Otherwise the connector is queued with
            // key -1, so its time alone decides, and the object is its target.
            const float fDelay = CPartLoader::GetConnectorDelay(pConnector);
            if (fDelay == 0.0f)
                m_game.GetLogicHost().PickupObject(pObject, bPickup, 1, 0);
            else
                m_game.GetPending().QueueConnector(pConnector, false, fDelay, 0.0, -1, pObject, true);
            bPickupDontWait = CPartLoader::GetTriggerDontWaitForPickup(pConnector);
            // The coin takes the place of pB, because the outputs below wait for the object that
            // is really being picked up.
            if (pObject->IsCoin())
                pB = pObject;
            break;
        }
    }
    bool bButtonSound = false;
    for (CLogicConnector* pConnector : outputs) {
        // An output waits for the pickup unless it or the pickup connector says otherwise. With a
        // pickup and two plain outputs both become waiters; if the pickup connector does not wait,
        // all outputs run now.
        if (pPickupConnector != nullptr && bPickup && !bPickupDontWait &&
            !CPartLoader::GetTriggerDontWaitForPickup(pConnector)) {
            m_game.GetPending().AddPickupWaiter({pConnector, pB, true});
            continue;
        }
        // The button sound is for a click in a window location with no item used, where the block
        // has a single output and that output is a button.
        if (m_game.GetCurrentLocation() != nullptr && m_game.GetCurrentLocation()->IsWindowLocation() &&
            outputs.size() == 1 && pA == nullptr &&
            (CLogicBlock::GetConnectorFlags(pConnector) & kConnectorButton) != 0) {
            PlayButtonSound();
            bButtonSound = true;
        }
        m_game.GetLogicHost().ExecuteActionBlock(pConnector, false, -1, true, false, false, fNow, fDt);
    }
    // After a button all pending work is settled at once, so the window does not linger in
    // half-finished scenes or flights. It runs after the loop because the output's own work must
    // be settled too. The hold keeps connectors that wait for an open result dialog.
    if (bButtonSound)
        FinishPending(true, m_game.GetClocks().GetGameTime(), 0.0);
}

// The mark is set before the application and the sample are looked up, so the click counts as
// sounded even when nothing can be played. A missing bank or sample is passed over here;
// PlayRequiredButtonSound throws for it.
void CPartConnectors::PlayButtonSound()
{
    m_game.GetPending().MarkButtonSoundPlayed();
    if (m_game.GetGameApplication() == nullptr)
        return;
    auto pBank = Engine::CRefPtr<Engine::Sound::CSampleBankFile>(Engine::DynamicCast<Engine::Sound::CSampleBankFile>(
        m_game.GetGameApplication()->FindSoundPart("common").Get()));
    if (pBank && pBank->HasSample("button1"))
        pBank->PlayFx("button1");
}

// For callers that need the sample to exist: a missing bank or sample ends in an exception.
// Without an application it still returns quietly.
void CPartConnectors::PlayRequiredButtonSound()
{
    m_game.GetPending().MarkButtonSoundPlayed();
    if (m_game.GetGameApplication() == nullptr)
        return;
    auto pBank = Engine::CRefPtr<Engine::Sound::CSampleBankFile>(Engine::DynamicCast<Engine::Sound::CSampleBankFile>(
        m_game.GetGameApplication()->FindSoundPart("common").Get()));
    if (!pBank || !pBank->HasSample("button1"))
        throw Engine::CException("Can't find FX by id = '%s'", "button1");
    pBank->PlayFx("button1");
}

// Two objects have a shared action when an output of each leads to the same action block. The
// first such pair in the order of pA's outputs, then pB's, is triggered, and the result tells
// whether one was found.
bool CPartConnectors::ExecuteSharedAction(CQuestObject* pA, CQuestObject* pB, double fNow, double fDt)
{
    if (pA == nullptr || pB == nullptr || pA->GetObjectBlock() == nullptr || pB->GetObjectBlock() == nullptr)
        return false;
    for (CLogicConnector* pFromA : OutputsOf(pA->GetObjectBlock()->GetMaster())) {
        for (CLogicConnector* pFromB : OutputsOf(pB->GetObjectBlock()->GetMaster())) {
            CLogicBlock* pTarget = TargetOf(pFromA);
            if (pTarget == TargetOf(pFromB) && IsBlockOf<LogicSDK::CLogicActionBlock>(pTarget)) {
                // The block runs without its objects: its flags hide or disable neither of them,
                // no survey line is written and the objects are not marked as reached.
                TriggerActionBlock(pTarget, nullptr, nullptr, false, fNow, fDt);
                return true;
            }
        }
    }
    return false;
}

// Applies the block's flags to the objects used and then marks its controller as done. The second
// object changes at once when the block has no fade time; otherwise UpdateObjectAnimations carries
// the change out.
void CPartConnectors::ApplyActionFlags(CLogicBlock* pActionBlock, CQuestObject* pA, CQuestObject* pB)
{
    const int32_t nFlags = CPartLoader::GetActionFlags(pActionBlock);
    const float fFadeTime = CPartLoader::GetBlockFadeTime(pActionBlock);
    if ((nFlags & kHideA) != 0) {
        if (pA != nullptr)
            pA->Hide();
    } else if (m_game.GetWindows().GetInventory() && m_game.GetWindows().GetInventory()->GetSelected() != nullptr) {
        // The item used stays the player's: it goes back into its cell.
        m_game.GetWindows().GetInventory()->CancelSelection(true);
    }
    if (pB != nullptr) {
        if (fFadeTime == 0.0f) {
            if ((nFlags & kHideB) != 0)
                pB->Hide();
            if ((nFlags & kDisableB) != 0) {
                pB->DisableAndHideOutline();
            }
        } else {
            // The flags travel with the entry, because the block itself is not at hand when the
            // animation is updated.
            SObjectAnimation animation;
            animation.fRemaining = animation.fTotal = fFadeTime;
            animation.bFromActionFlags = true;
            animation.nActionFlags = nFlags;
            animation.pObject = pB;
            m_game.GetObjectAnimations().Add(animation);
        }
    }
    if (auto* pController = Engine::DynamicCast<CQuestActionController>(m_game.FindControllerByBlock(pActionBlock)))
        pController->MarkDone();
}

// Advances each running animation by fDt and finishes those whose time is up. The settling loop
// calls it with force and a step of 0, which takes every entry it visits to its end state in one
// pass.
void CPartConnectors::UpdateObjectAnimations(bool bForce, double fDt)
{
    size_t i = 0;
    for (int32_t nVisited = 0; i < m_game.GetObjectAnimations().GetCount() && nVisited < kMaxEntriesPerPass;
         ++nVisited) {
        // The reference is good until the entry is erased; the end of the loop works on a copy for
        // that reason.
        SObjectAnimation& entry = m_game.GetObjectAnimations().At(i);
        CQuestObject* pObject = entry.pObject;
        pObject->SetAnimating(true);
        const double fRemaining = entry.fRemaining - fDt;
        // The share of the time still left, from 1 down to 0. With a total of 2 and 0.5 left it is
        // 0.25: an object fading out has alpha 0.25 and one fading in 0.75.
        const float fFactor = static_cast<float>(fRemaining / entry.fTotal);
        PlaceSDK::CPlaceObject* pPlaceObject =
            pObject->GetPlaceObject() != nullptr ? &pObject->GetPlaceObject()->GetObject() : nullptr;
        if (entry.bFromActionFlags) {
            if ((entry.nActionFlags & kDisableB) != 0) {
                pObject->DisableAndHideOutline();
            }
            if ((entry.nActionFlags & kHideB) != 0)
                pObject->SetObjectAlpha(fFactor);
        } else if (entry.bParticleWait) {
            // The colour is set on the place object itself, white with the fading alpha, and just
            // when the entry asks for it. Without a fade the object keeps its look while its
            // particles die out.
            if (entry.bColorFade && pPlaceObject != nullptr) {
                const float fAlpha = (entry.nKindFlags & kKindShow) != 0 ? 1.0f - fFactor : fFactor;
                if ((entry.nKindFlags & (kKindShow | kKindHide)) != 0)
                    pPlaceObject->SetColor(Engine::CColor{1.0f, 1.0f, 1.0f, fAlpha});
            }
        } else if ((entry.nKindFlags & kKindShow) != 0) {
            // The object has to be shown from the first step on, or the rising alpha would have
            // nothing visible to act on.
            pObject->ShowPlaceObject();
            pObject->SetObjectAlpha(1.0f - fFactor);
        } else if ((entry.nKindFlags & kKindHide) != 0) {
            // Members keep their proportions while the group fades.
            if (pPlaceObject != nullptr && pPlaceObject->GetTypeId() == kConnectorsGroupObjectType &&
                !pObject->HasMemberAlphas())
                pObject->RecordMemberAlphas();
            pObject->SetObjectAlpha(fFactor);
        }
        // A particle wait also ends with the last live particle of the object's emitters.
        if (!(fRemaining <= 0.0 || bForce || (entry.bParticleWait && !HasLiveParticles(pPlaceObject)))) {
            // Time is written back just for entries that stay, and just for them does the index
            // move on.
            entry.fRemaining = fRemaining;
            ++i;
            continue;
        }
        const SObjectAnimation ended = entry;
        // The entry goes before the object is hidden or shown below, so whatever those calls cause
        // finds this animation already over.
        m_game.GetObjectAnimations().EraseAt(i);
        pObject->SetAnimating(false);
        if (ended.bParticleWait || ended.bFromActionFlags) {
            // Full alpha is restored before hiding, so an object shown again later does not come
            // back transparent.
            pObject->SetObjectAlpha(1.0f);
            pObject->Hide();
            continue;
        }
        // The last step may overshoot: with a total of 1, 0.1 left and a step of 0.3, the share is
        // -0.2 and the alpha 1.2. The end state is therefore set exactly.
        if ((ended.nKindFlags & kKindShow) != 0) {
            pObject->SetObjectAlpha(1.0f);
            pObject->ShowPlaceObject();
        }
        // The recorded member alphas are dropped after the last alpha is applied, so the next fade
        // of a group records them afresh.
        if ((ended.nKindFlags & kKindHide) != 0) {
            pObject->SetObjectAlpha(0.0f);
            pObject->Hide();
            pObject->ClearMemberAlphas();
        }
    }
}

// Searches groups to any depth for an emitter that is still alive. Null and objects of other kinds
// give false, so a particle wait on an object without emitters ends at its first update.
bool CPartConnectors::HasLiveParticles(const PlaceSDK::CPlaceObject* pPlaceObject)
{
    if (pPlaceObject == nullptr)
        return false;
    if (const auto* pGlim = dynamic_cast<const PlaceSDK::CPlaceGlimObject*>(pPlaceObject))
        return pGlim->GetEmitter() != nullptr && pGlim->GetEmitter()->IsAlive();
    if (const auto* pGroup = dynamic_cast<const PlaceSDK::CPlaceGroupObject*>(pPlaceObject))
        return std::any_of(pGroup->GetChildren().begin(), pGroup->GetChildren().end(),
                           [](const PlaceSDK::CPlaceObject* pChild) { return HasLiveParticles(pChild); });
    return false;
}

bool CPartConnectors::RemoveObjectAnimation(const CQuestObject* pObject)
{
    return m_game.GetObjectAnimations().Remove(pObject);
}

bool CPartConnectors::ResolveSceneProperty(const char* pName, const PlaceSDK::CPlaceCustomProperties& properties,
                                           Engine::CString& sceneName, Engine::CRefPtr<PlaceSDK::CPlaceFile>& pPlace,
                                           bool& bPlayForward, bool& bEndless)
{
    // On false the four results are left as they were, so the caller must not read them.
    if (!HasLogicProperty(properties, pName))
        return false;
    // Missing place files are an error here just when the property exists; the other scene
    // routines pass over that case in silence.
    if (!m_game.GetResources().GetPlaceFiles())
        throw Engine::CException("CPartGame::ResolveSceneProperty(...) : FAILED : No place files for scene '%s'",
                                 pName);
    CLogicPropertyHolder holder(properties);
    PlaceSDK::CSceneIntervalRef interval =
        PlaceSDK::GetSceneIntervalProperty(holder, *m_game.GetResources().GetPlaceFiles(), pName);
    // This is the interval's name, not the name of its sub-scene, which is what
    // PlaySceneFromProperties hands to the players.
    sceneName = interval.m_sName;
    pPlace = interval.m_pFile;
    bPlayForward = ReadBoolProperty(properties, "ScenePlayForward", true);
    bEndless = ReadBoolProperty(properties, "SceneEndless", false);
    return true;
}

// The mini-game that its block started runs as the application's state of its own; the game part waits behind it
// (UpdateBehindMiniGame) and keeps nothing of the activation.
void CPartConnectors::ActivateState(double /*fTime1*/, double /*fTime2*/) {}

void CPartConnectors::OpenHiddenObjectScene(int32_t /*nConnectorFlags*/, CLogicBlock* pBlock, double fTime1,
                                            double fTime2)
{
    // The scene's items become the ones to find, listed under their words, until the scene is won.
    m_game.GetHiddenScenes().StartHiddenObjectScene(pBlock, fTime1, fTime2);
}

bool CPartConnectors::GetBlockHiddenObjectIndex(const CLogicBlock* pBlock, Engine::CString& logicFile, int32_t& nIndex)
{
    // The first terminator the block's outputs reach decides: a plain one is no scene's end, whatever follows.
    const CLogicBlock* pEnd = nullptr;
    // The walk visits all outputs and cannot be cut short, so the test for null is what keeps the
    // first terminator.
    ForEachOutput(pBlock, [&pEnd](CLogicConnector* pConnector) {
        CLogicBlock* pTarget = TargetOf(pConnector);
        if (pEnd == nullptr && IsBlockOf<LogicSDK::CLogicTerminatorBlock>(pTarget))
            pEnd = pTarget;
    });
    if (pEnd == nullptr || !HasLogicProperty(pEnd->m_properties, "HiddenObjectIndex"))
        return false;
    // The index and the file name are written together and just on success. The name is that of
    // the document holding the terminator, so an index has meaning together with its file.
    nIndex = LogicSDK::GetIntegerProperty(pEnd->m_properties, "HiddenObjectIndex");
    logicFile = m_game.GetChapter().FindLogicFileName(&pEnd->GetDocument());
    return true;
}

void CPartConnectors::OnHiddenObjectSceneDone(CQuestSummatorController* pController, double fTime1, double fTime2)
{
    // Most checks here end quietly: a summator without a hidden-object block, a block without a
    // fitting controller, or a scene completed before. The last one keeps the completion from
    // running twice for the same scene.
    if (pController->GetHiddenObjectBlock() == nullptr)
        return;
    auto* pScene = Engine::DynamicCast<CQuestActionObjectController>(
        m_game.FindControllerByBlock(pController->GetHiddenObjectBlock()));
    if (pScene == nullptr || pScene->IsCompleted())
        return;
    // The scene is won: its statistics, its list closes, the block's outputs wait for the result dialog.
    pScene->MarkCompleted();
    // The scene is already marked as completed at this point, so a call back into this method from
    // here returns early.
    m_game.GetHiddenScenes().CompleteHiddenObjectScene(pScene, fTime1, fTime2);
}

void CPartConnectors::DeferSummatorActivation(CQuestSummatorController* pController, const CLogicActivation& activation)
{
    m_game.GetPending().DeferSummator(pController, activation);
}

void CPartConnectors::FireDeferredSummators()
{
    // Firing may defer further activations; those wait for the next round.
    for (const auto& [pController, activation] : m_game.GetPending().TakeDeferredSummators())
        CQuestSummatorController::Fire(*pController, activation);
}

void CPartConnectors::EndFloatingMessage() { m_game.GetMessages().EndFloating(); }

// Returns null when the place files are not loaded or the property is absent, so callers must test
// the result.
PlaceSDK::CPlaceObjectInstance*
CPartConnectors::GetPlaceObjectProperty(const PlaceSDK::CPlaceCustomProperties& properties, const char* pName)
{
    if (!m_game.GetResources().GetPlaceFiles() || !HasLogicProperty(properties, pName))
        return nullptr;
    CLogicPropertyHolder holder(properties);
    return PlaceSDK::GetObjectProperty(holder, *m_game.GetResources().GetPlaceFiles(), pName, nullptr, true, true);
}

CLogicBlock* CPartConnectors::FindHiddenObjectSceneBlock(const CString& logicFile, int32_t nIndex)
{
    if (m_game.GetChapter().GetChapterDocument() == nullptr)
        return nullptr;
    return m_game.GetHiddenScenes().FindHOActionObjectBlock(logicFile, nIndex);
}

// Runs everything that is under way to its end, round by round, because finishing one thing may
// start another: a fired connector can begin a scene, and its end can queue more. Under hold,
// connectors waiting for an open result dialog stay queued. Returns the time spent in the loop.
double CPartConnectors::FinishPending(bool bHold, double fNow, double fStep)
{
    Engine::CTimer* pTimer = m_game.GetAppTimer();
    // The loop is invisible to the clocks, also when a step throws.
    const CGameClockPause pause(pTimer);
    const int64_t nStart = pTimer != nullptr ? pTimer->GetTime() : 0;
    // One round runs even when nothing counts as pending: under hold the queued connectors are not counted, yet
    // they must run to their end.
    int32_t nRound = 0;
    do {
        // Content that queues its own work again would keep the game here for ever.
        if (nRound++ == CPartGame::kMaxPendingRounds) {
            // The limit is met after kMaxPendingRounds full rounds. The game goes on with whatever
            // is still pending, and the log line is the trace of it.
            Engine::CLogger::GetInstance().Printf(
                "CPartGame::FinishPending(...) : pending work not settled after %i rounds",
                CPartGame::kMaxPendingRounds);
            break;
        }
        m_game.FlushQueuedActions(fNow, fStep);
        m_game.GetInput().ClearMisclicks();
        m_game.GetNavigation().FinishAllLocationScenes();
        m_game.GetNavigation().MarkCollectedHoObjects();
        m_game.GetNavigation().FinishFlights(fNow, fStep);
        // Queued connectors are forced after scenes and flights have been finished, so their
        // targets start from the settled state. What they start in turn is caught by the next
        // round.
        RunQueuedConnectors(true, false, bHold, 0.0, 0.0);
        UpdateObjectAnimations(true, 0.0);
    } while (m_game.GetNavigation().IsAnythingPending(bHold));
    // The timer's difference is divided by a million, so 2500000 units give 2.5. Without a timer
    // the result is 0.
    return pTimer != nullptr ? static_cast<double>(pTimer->GetTime() - nStart) / 1000000.0 : 0.0;
}

void CPartConnectors::OnChapterEnd()
{
    // The total play time is logged before the chapter is set as done. With the order reversed
    // this test would fail on the first call and the line would never be written; as it stands, a
    // repeated call logs nothing.
    if (!m_game.GetProgress().IsChapterDone())
        Engine::CLogger::GetInstance().SurveyFloat(
            Engine::CString::Format("CHAPTER%i_DONE_TOTAL_PLAY_TIME", m_game.GetChapterOrdinal()).CStr(),
            static_cast<float>(m_game.GetProgress().GetPlayTime()));
    m_game.SetChapterDone(true);
}
