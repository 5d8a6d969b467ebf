// The hidden-object scenes: the action-object block that ties a hidden-object logic file to its location, the
// scene's start and completion, the result dialog, and which actions and action objects belong to a location.

#include "engine/app/GameApplication.h"
#include "engine/controls/ControlsBuilder.h"
#include "engine/controls/DesktopManager.h"
#include "engine/core/Exception.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/Logger.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/reflection/Binders.h"
#include "engine/reflection/Holders.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/sound/SampleBank.h"
#include "engine/sound/SoundManager.h"
#include "game/dialogs/BalloonFrame.h"
#include "game/dialogs/PuzzleButton.h"
#include "game/dialogs/QuestDialogs.h"
#include "game/dialogs/QuestTutorial.h"
#include "game/dialogs/achievements/Achievements.h"
#include "game/logic/LogicPropertyHolder.h"
#include "game/logic/QuestControllers.h"
#include "game/part/HudControlIds.h"
#include "game/part/LogicWalks.h"
#include "game/part/PartGame.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestCrystalObject.h"
#include "game/quest/QuestObject.h"
#include "game/registry/ConstructorArguments.h"
#include "sdk/logic/LogicBlockProperties.h"
#include "sdk/logic/LogicGraph.h"
#include "sdk/logic/LogicHOController.h"
#include "sdk/logic/LogicRewrites.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceFileManager.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>
#include <cmath>

using Engine::CRefPtr;
using Engine::CString;
namespace Controls = Engine::Controls;
using LogicSDK::CLogicBlock;
using LogicSDK::CLogicConnector;
using LogicSDK::CLogicConnectorList;

namespace {

// Starts a scene from an action-object block, ends it, and answers which actions and action
// objects concern a location. A start resets the objects of the named logic file, runs the init
// blocks of the scene's index, checks the active items against the summator and only then builds
// the location's item list. Completion counts the scene, closes the list, runs the block's outputs
// and ends at the result dialog. Blocks are turned into controllers through the game part, and the
// location controller carries the scene's state from start to completion.
constexpr uint32_t kHiddenScenesVisible = Controls::STYLE_VISIBLE;
constexpr uint32_t kHiddenScenesBlocked = Controls::STYLE_INPUT_BLOCKED;

// The block is the location's own or the block of one of its objects.
bool IsBlockOfLocation(CPartGame& game, const CLogicBlock* pBlock, const CQuestLocationController& location)
{
    // The location's block is compared through its master, so the caller must pass a master block
    // for this test to match.
    if (location.GetBlock() != nullptr && pBlock == location.GetBlock()->GetMaster())
        return true;
    const auto* pObject = Engine::DynamicCast<CQuestObject>(game.FindControllerByBlock(pBlock));
    return pObject != nullptr && pObject->GetLocation() == &location;
}

// One of the block's connectors, in or out, joins it to the location.
bool IsJoinedToLocation(CPartGame& game, const CLogicBlock* pBlock, const CQuestLocationController& location)
{
    bool bJoined = false;
    ForEachInput(pBlock, [&](CLogicConnector* pConnector) {
        // Once one connector has matched, the short circuit spares the remaining ones the
        // controller lookup, though the walk itself runs to its end.
        bJoined = bJoined || IsBlockOfLocation(game, SourceOf(pConnector), location);
    });
    ForEachOutput(pBlock, [&](CLogicConnector* pConnector) {
        bJoined = bJoined || IsBlockOfLocation(game, TargetOf(pConnector), location);
    });
    return bJoined;
}

// Tested as a single bit, so a connector that carries further flags as well still passes.
constexpr int32_t kHiddenScenesMoveToLocation = 0x80;
constexpr int32_t kHiddenScenesMiniGameType = 1;

const PlaceSDK::CPlaceCustomProperties& HiddenScenesPropertiesOf(const CLogicBlock* pBlock)
{
    return pBlock->GetMaster()->m_properties;
}

int32_t InputCount(CLogicBlock* pBlock)
{
    int32_t nCount = 0;
    ForEachInput(pBlock, [&](CLogicConnector*) { ++nCount; });
    return nCount;
}

// The hidden-object logic the block's "LogicFile" names; throws when no such file was loaded.
LogicSDK::CLogicDocument& HOLogicOf(CPartGame& game, const CLogicBlock* pBlock)
{
    const CString file = ReadStringProperty(HiddenScenesPropertiesOf(pBlock), "LogicFile");
    const int32_t nIndex = game.GetChapter().IndexOfHOLogicFile(file);
    // A negative index must not reach the cast below, which would turn it into a huge array
    // position.
    if (nIndex < 0)
        throw Engine::CException("Can't find hidden-object logic file '%s'", file.CStr());
    return *game.GetChapter().GetHOLogic()[static_cast<size_t>(nIndex)];
}

template <class F>
void ForEachObjectBlock(LogicSDK::CLogicDocument& document, F operation)
{
    LogicSDK::CLogicIterator it(document, false, false);
    while (it.Next()) {
        CLogicBlock* pBlock = it.GetCurrent()->GetMaster();
        if (IsBlockOf<LogicSDK::CLogicObjectBlock>(pBlock))
            operation(pBlock);
    }
}

}  // namespace

// Records whose result is on show, then builds, places and shows the dialog. Any controller that
// is not a quest object, null included, takes the branch that opens nothing and releases the
// queued connectors instead.
void CPartHiddenScenes::OpenHiddenResultDialog(CQuestLogicController* pController)
{
    auto* pObject = dynamic_cast<CQuestObject*>(pController);
    if (pObject == nullptr) {
        // A scene that rewards no item has no result to show (a dialog without a picture never takes its OK):
        // what waits for the dialog goes on at once.
        m_game.GetDialogs().SetHiddenResultFor(nullptr);
        m_game.GetDialogs().SetHiddenResultOpen(false);
        m_game.GetPending().ReleaseQueuedConnectors(0);
        return;
    }
    m_game.GetDialogs().SetHiddenResultFor(pController);
    m_game.GetDialogs().SetHiddenResultOpen(true);
    // Without a game place no dialog is built, yet the controller and the open mark set above stay
    // in force.
    if (!m_game.GetResources().GetGamePlace())
        return;
    CRefPtr<CQuestHiddenResultDlg> pDialog = m_game.GetDialogSteps().ShowHiddenResult(pObject);
    // The previous dialog is destroyed before its reference is replaced, so two result dialogs do
    // not stay alive together.
    if (m_game.GetDialogs().GetHiddenResult())
        m_game.GetDialogs().GetHiddenResult()->Destroy();
    m_game.GetDialogs().SetHiddenResult(pDialog);
    pDialog->SetFontRecursive(m_game.GetResources().GetDialogFont().Get(), true);
    // This has to follow the font set for the whole dialog, which would otherwise replace the
    // smaller device's choice for this child.
    if (m_game.IsTouchInput() && m_game.GetGameApplication()->IsDeviceSmall())
        pDialog->GetChildByID(1003)->SetFontRecursive(m_game.GetResources().GetTextFont().Get(), true);
    // Half the inventory height is taken off the vertical centre. With a screen 768 high and an
    // inventory of 100, y is 384 - 50 = 334, the middle of the 668 pixels that the inventory
    // leaves.
    pDialog->CenterOn(m_game.GetEnvironment().GetScreenWidth() / 2,
                      m_game.GetScreenHeight() / 2 - m_game.GetFrame().GetInventoryHeight() / 2);
    SetStyleBits(pDialog.Get(), kHiddenScenesVisible, true);
    // Auto play shortens the showing to a hundredth of its usual duration, so an unattended run is
    // not held up here.
    pDialog->SetShowDuration(m_game.GetEnvironment().IsAutoPlayActive() ? 0.01f : 1.0f);
    pDialog->Show();
    // From here on the HUD takes no input until this style bit is cleared again.
    SetStyleBits(m_game.GetHud().GetHudDialog().Get(), kHiddenScenesBlocked, true);
}

bool CPartHiddenScenes::IsActionAvailable(const CQuestActionController& action,
                                          const CQuestLocationController& location)
{
    return action.GetBlock() != nullptr && IsJoinedToLocation(m_game, action.GetBlock(), location);
}

bool CPartHiddenScenes::IsActionObjectAvailable(const CQuestActionObjectController& actionObject,
                                                const CQuestLocationController& location)
{
    return actionObject.GetBlock() != nullptr && IsJoinedToLocation(m_game, actionObject.GetBlock(), location);
}

// --- Hidden-object scenes ---

LogicSDK::CLogicBlock* CPartHiddenScenes::FindHOActionObjectBlock(const CString& fileName, int32_t nIndex)
{
    // The chapter document is searched when there is one, and the chapter logic otherwise. The
    // first matching block wins, so a file and index pair should occur once.
    LogicSDK::CLogicIterator it(m_game.GetChapter().GetChapterDocument() != nullptr
                                    ? *m_game.GetChapter().GetChapterDocument()
                                    : m_game.GetChapter().GetChapterLogic(),
                                false, false);
    while (it.Next()) {
        CLogicBlock* pBlock = it.GetCurrent()->GetMaster();
        const PlaceSDK::CPlaceCustomProperties& properties = pBlock->m_properties;
        if (IsBlockOf<LogicSDK::CLogicActionObjectBlock>(pBlock) && HasLogicProperty(properties, "LogicFile") &&
            ReadStringProperty(properties, "LogicFile").Equals(fileName) &&
            LogicSDK::GetIntegerProperty(properties, "HiddenObjectIndex", -1) == nIndex)
            return pBlock;
    }
    throw Engine::CException("Не найден ObjectActionBlock в основной схеме для logic-файла ХО. '%s', HOIndex: %i",
                             fileName.CStr(), nIndex);
}

void CPartHiddenScenes::FillClassicHiddenList(CQuestLocationController* pLocation)
{
    // Emptying the list first lets this run again for the same location without entering an object
    // twice.
    pLocation->ClearClassicHiddenObjects();
    for (CQuestObject* pObject : m_game.GetChapter().GetClassicHiddenObjects()) {
        if (pObject->GetLocation() == pLocation)
            pLocation->AddClassicHiddenObject(pObject);
    }
}

LogicSDK::CLogicBlock* CPartHiddenScenes::GetObjectBlockOfConnector(const CLogicConnector* pConnector)
{
    CLogicBlock* pTarget = TargetOf(pConnector);
    if (IsBlockOf<LogicSDK::CLogicObjectBlock>(pTarget))
        return pTarget;
    if (!IsBlockOf<LogicSDK::CLogicConditionBlock>(pTarget))
        return nullptr;
    // The first list that has an output decides, and only its first connector is looked at. If
    // list 1 leads to something other than an object block, the answer is null even when list 2
    // leads to one.
    for (int32_t nList : {1, 2}) {
        CLogicConnectorList* pList = pTarget->GetList(nList);
        if (CLogicBlock::GetOutputConnectorCount(pList) == 0)
            continue;
        CLogicBlock* pObject = TargetOf(CLogicBlock::GetOutputConnector(pList, 0));
        return IsBlockOf<LogicSDK::CLogicObjectBlock>(pObject) ? pObject : nullptr;
    }
    return nullptr;
}

// Only absent properties and an unloaded logic file are detected before any state changes. The
// later checks throw after objects have been reset and init blocks may have run, so a failed start
// is not without effect. The order of the steps matters: reset, restore visibility, run the init
// blocks, compare the counts, build the list.
CQuestLocationController* CPartHiddenScenes::StartHiddenObjectScene(CLogicBlock* pBlock, double fTime, double fStep)
{
    const PlaceSDK::CPlaceCustomProperties& properties = HiddenScenesPropertiesOf(pBlock);
    if (!HasLogicProperty(properties, "LogicFile") || !HasLogicProperty(properties, "HiddenObjectIndex"))
        throw Engine::CException("'LogicFile' or 'HiddenObjectIndex' not specified for object block '%s'",
                                 pBlock->m_sName.CStr());
    const int32_t nSceneIndex = LogicSDK::GetIntegerProperty(properties, "HiddenObjectIndex");
    LogicSDK::CLogicDocument& document = HOLogicOf(m_game, pBlock);

    CQuestLocationController* pLocation = nullptr;
    std::vector<CQuestObject*> classics;
    ForEachObjectBlock(document, [&](CLogicBlock* pObjectBlock) {
        auto* pObject = Engine::DynamicCast<CQuestObject>(m_game.FindControllerByBlock(pObjectBlock));
        if (pObject == nullptr)
            return;
        // Each classic object of the file starts switched off and unmarked, so what is active
        // later comes from the init blocks of this start and not from earlier play.
        if (pObject->IsClassicHiddenObject()) {
            classics.push_back(pObject);
            pObject->SetActive(false);
            pObject->SetEnabledByInit(false);
        }
        if (pObject->GetLocation() == nullptr)
            return;
        if (pLocation == nullptr) {
            pLocation = pObject->GetLocation();
            // The chapter's classic objects in this location may belong to other logic files. They
            // are switched off too, because the count further down goes by location and a leftover
            // active object would make it too high.
            for (CQuestObject* pClassic : m_game.GetChapter().GetClassicHiddenObjects()) {
                if (pClassic->GetLocation() == pLocation)
                    pClassic->SetActive(false);
            }
        } else if (pObject->GetLocation() != pLocation) {
            // A differing location is only logged. The later one takes over and is the one used by
            // all the steps that follow.
            Engine::CLogger::GetInstance().Printf("Location for all HO objects should be same: ObjectBlock '%s'",
                                                  pObjectBlock->m_sName.CStr());
            pLocation = pObject->GetLocation();
        }
        if (pObject->IsClassicHiddenObject())
            pObject->SetFound(false);
    });
    if (pLocation == nullptr)
        throw Engine::CException("Hidden-object scene of block '%s' has no location", pBlock->m_sName.CStr());
    // What earlier play showed or hid in the scene goes back to how the chapter started it; the items to find show.
    pLocation->RestoreObjectVisibility(false);
    for (CQuestObject* pClassic : classics)
        pClassic->ShowPlaceObject();

    // The file and controller are set before the init blocks run and before the list's form is
    // chosen, which reads the controller back from the location.
    pLocation->SetHOLogicFile(ReadStringProperty(properties, "LogicFile"));
    pLocation->SetHOController(m_game.FindControllerByBlock(pBlock));
    // The list must be filled before the count of active items and the building of the location's
    // list, since both walk it.
    FillClassicHiddenList(pLocation);
    pLocation->SetHOIndexZero(nSceneIndex == 0);

    LogicSDK::CLogicIterator inits(document, false, false);
    while (inits.Next()) {
        CLogicBlock* pInit = inits.GetCurrent()->GetMaster();
        if (!IsBlockOf<LogicSDK::CLogicInitBlock>(pInit))
            continue;
        // Init blocks of the other scene indexes are marked as reached too, although their outputs
        // are not executed here.
        pInit->m_nFlags |= CQuestLogicController::kReachedFlag;
        if (!HasLogicProperty(pInit->m_properties, "HiddenObjectIndex"))
            throw Engine::CException("'HiddenObjectIndex' not specified for init block '%s'", pInit->m_sName.CStr());
        const int32_t nInitIndex = LogicSDK::GetIntegerProperty(pInit->m_properties, "HiddenObjectIndex");
        ForEachOutput(pInit, [&](CLogicConnector* pConnector) {
            // The mark is set for objects named by any scene's init block, while execution is
            // limited to the current index. Starting scene 1, for example, marks the objects of
            // scene 0's init block without running its connectors.
            if ((CLogicBlock::GetConnectorFlags(pConnector) & 1) != 0) {
                CLogicBlock* pObjectBlock = GetObjectBlockOfConnector(pConnector);
                auto* pObject = pObjectBlock != nullptr
                                    ? Engine::DynamicCast<CQuestObject>(m_game.FindControllerByBlock(pObjectBlock))
                                    : nullptr;
                if (pObject != nullptr && pObject->IsClassicHiddenObject())
                    pObject->SetEnabledByInit(true);
            }
            if (nInitIndex == nSceneIndex)
                m_game.GetLogicHost().ExecuteActionBlock(pConnector, true, -1, true, false, false, fTime, fStep);
        });
    }
    // Only the first scene applies the objects' own starting flags. Classic objects that some init
    // block enables are left out, so the state the init blocks have just given them is not
    // overwritten.
    if (nSceneIndex == 0) {
        ForEachObjectBlock(document, [&](CLogicBlock* pObjectBlock) {
            auto* pObject = Engine::DynamicCast<CQuestObject>(m_game.FindControllerByBlock(pObjectBlock));
            if (pObject != nullptr && !(pObject->IsClassicHiddenObject() && pObject->IsEnabledByInit()))
                m_game.GetLoader().ApplyObjectInitFlags(pObject, pObjectBlock);
        });
    }

    // Activity is counted only now, because the init blocks above are what switch the items on.
    int32_t nActive = 0;
    for (const CQuestObject* pObject : pLocation->GetClassicHiddenObjects())
        nActive += pObject->IsActive() ? 1 : 0;
    int32_t nInputs = 0;
    // The first summator with the scene's index supplies the number of inputs. If there is none,
    // the number stays 0 and the start succeeds only when no item is active.
    LogicSDK::CLogicIterator summators(document, false, false);
    while (summators.Next()) {
        CLogicBlock* pSummator = summators.GetCurrent()->GetMaster();
        CString file;
        int32_t nIndex = 0;
        if (IsBlockOf<LogicSDK::CLogicSummatorBlock>(pSummator) &&
            m_game.GetLogicHost().GetBlockHiddenObjectIndex(pSummator, file, nIndex) && nIndex == nSceneIndex) {
            nInputs = InputCount(pSummator);
            break;
        }
    }
    // The counts must agree exactly: a summator with 12 inputs needs 12 active objects in the
    // location, and 11 or 13 end the start with an exception.
    if (nInputs != nActive)
        throw Engine::CException(
            "Не совпадает кол-во входов в сумматоре ХО и кол-во объектов дли поиска на локации. %s",
            pBlock->m_sName.CStr());
    // The location's list: each classic hidden object under its locale name ("NameID", else its block's name),
    // started once the init blocks have chosen the active ones; those are the items to find.
    pLocation->ClearHOList();
    for (CQuestObject* pObject : pLocation->GetClassicHiddenObjects()) {
        const PlaceSDK::CPlaceCustomProperties* pProperties =
            pObject->GetObjectBlock() != nullptr ? &HiddenScenesPropertiesOf(pObject->GetObjectBlock()) : nullptr;
        // An object without a block has neither property nor block name, so the controller's own
        // name is the last resort.
        pLocation->AddHOItem(pObject, pProperties != nullptr && HasLogicProperty(*pProperties, "NameID")
                                          ? ReadStringProperty(*pProperties, "NameID")
                                      : pObject->GetObjectBlock() != nullptr ? pObject->GetObjectBlock()->m_sName
                                                                             : pObject->GetName());
    }
    // The block's "PictureHidden" chooses the list's form: a row of pictures, or words.
    const auto* pController = Engine::DynamicCast<CQuestActionObjectController>(pLocation->GetHOController());
    pLocation->StartHOList(pController != nullptr && pController->IsPictureHidden());
    pLocation->RebuildHODisplayIndex();
    pLocation->StartHOPlay();
    return pLocation;
}

// The controller must have a block that names a loaded logic file. The lookup of that file comes
// first, so when it throws nothing has been counted or closed yet.
void CPartHiddenScenes::CompleteHiddenObjectScene(CQuestActionObjectController* pController, double fTime, double fStep)
{
    CLogicBlock* pBlock = pController->GetBlock();
    LogicSDK::CLogicDocument& document = HOLogicOf(m_game, pBlock);
    CQuestLocationController* pLocation = nullptr;
    bool bFirst = true;
    ForEachObjectBlock(document, [&](CLogicBlock* pObjectBlock) {
        // The walk cannot be stopped early, so this flag limits it to the first object block. If
        // that block has no quest object, or the object has no location, the scene is completed
        // without one.
        if (!bFirst)
            return;
        bFirst = false;
        if (auto* pObject = Engine::DynamicCast<CQuestObject>(m_game.FindControllerByBlock(pObjectBlock)))
            pLocation = pObject->GetLocation();
    });
    // Play time and hints are read before the location is told of the win and the play is stopped.
    // Without a location the scene is counted with neutral values: false, no time and no credit
    // for doing without hints.
    const int32_t nWithoutHints = pLocation != nullptr
                                      ? m_game.GetProgress().CountHiddenObjectScene(true, pLocation->GetHOPlayTime(),
                                                                                    pLocation->GetHOHintsUsed() == 0)
                                      : m_game.GetProgress().CountHiddenObjectScene(false, 0.0, false);
    CQuestProfile* pProfile = m_game.GetProfile();
    if (m_game.GetEnvironment().AreAchievementsEnabled() && pProfile != nullptr) {
        pProfile->m_nAchievementCounterC = nWithoutHints;
        // Each pair is a count and the achievement it unlocks, compared for equality: a count of 3
        // unlocks 403, while 4 unlocks nothing. The check for an earned achievement prevents a
        // repeat when a later completion still finds the count at 3.
        for (const auto& [nCount, nAchievement] : {std::pair{1, 401}, std::pair{3, 403}, std::pair{7, 407}}) {
            if (nWithoutHints == nCount && !pProfile->HasEarnedAchievement(nAchievement))
                m_game.UnlockAchievement(nAchievement);
        }
    }
    // The location writes the scene's win statistics and closes its list.
    if (pLocation != nullptr) {
        pLocation->OnHOWin();
        pLocation->StopHOPlay();
    }
    CQuestLogicController* pResult = nullptr;
    CLogicConnectorList* pList = pBlock->GetMaster()->GetList(1);
    for (int32_t i = 0; i < CLogicBlock::GetOutputConnectorCount(pList); ++i) {
        CLogicConnector* pConnector = CLogicBlock::GetOutputConnector(pList, i);
        m_game.GetLogicHost().ExecuteActionBlock(pConnector, false, 0, true, false, false, fTime, fStep);
        // The whole flag value is compared, so a pickup connector with further flags does not name
        // the result. If several connectors match, the last one's target is shown.
        if (CLogicBlock::GetConnectorFlags(pConnector) == CLogicBlock::kConnectorPickup)
            pResult = m_game.FindControllerByBlock(TargetOf(pConnector));
    }
    // The dialog comes after all outputs have run. For a scene without a reward this call releases
    // the queued connectors, so whatever the outputs queued has to be there already.
    OpenHiddenResultDialog(pResult);
}

bool CPartHiddenScenes::IsObjectOfActionInLocation(const CQuestActionObjectController& controller,
                                                   const CQuestLocationController& location)
{
    if (controller.GetBlock() == nullptr)
        return false;
    CLogicConnector* pFirst = nullptr;
    ForEachOutput(controller.GetBlock()->GetMaster(), [&](CLogicConnector* pConnector) {
        // Later connectors are ignored, so the order of the block's outputs decides which object
        // is tested.
        if (pFirst == nullptr)
            pFirst = pConnector;
    });
    if (pFirst == nullptr || !IsBlockOf<LogicSDK::CLogicObjectBlock>(TargetOf(pFirst)))
        return false;
    const auto* pObject = Engine::DynamicCast<CQuestObject>(m_game.FindControllerByBlock(TargetOf(pFirst)));
    return pObject != nullptr && pObject->GetLocation() == &location;
}

// The type bits choose the test, in this order: a mini-game looks at the action blocks joined to
// its own block, bit 4 compares place files, and everything else is treated as a hidden-object
// scene. A type of 5 has both bits and therefore takes the mini-game path.
bool CPartHiddenScenes::IsActionObjectInLocation(const CQuestActionObjectController& controller,
                                                 const CQuestLocationController& location)
{
    CLogicBlock* pBlock = controller.GetBlock();
    if (pBlock == nullptr)
        return false;
    const int32_t nType = CQuestActionObjectController::GetActionObjectType(pBlock);
    // The objects that the action blocks reached from the connectors lead to; true at one in the location.
    const auto reachesObjectIn = [&](CLogicBlock* pFrom, int32_t nFlagsNeeded) {
        bool bFound = false;
        const auto visit = [&](CLogicConnector* pConnector, CLogicBlock* pOtherEnd) {
            // A needed value of 0 accepts every connector. Otherwise one shared bit is enough:
            // with 0x80 needed, flags of 0x81 pass and 0x01 do not.
            if (bFound || (nFlagsNeeded != 0 && (CLogicBlock::GetConnectorFlags(pConnector) & nFlagsNeeded) == 0) ||
                !IsBlockOf<LogicSDK::CLogicActionBlock>(pOtherEnd))
                return;
            // From the action block only outputs are followed, one step far; an object behind a
            // further block is not found.
            ForEachOutput(pOtherEnd, [&](CLogicConnector* pOut) {
                auto* pObject =
                    Engine::DynamicCast<CQuestObject>(m_game.FindControllerByBlock(TargetOf(pOut)));
                bFound = bFound || (pObject != nullptr && pObject->GetLocation() == &location);
            });
        };
        ForEachInput(
            pFrom, [&](CLogicConnector* pConnector) { visit(pConnector, SourceOf(pConnector)); });
        ForEachOutput(
            pFrom, [&](CLogicConnector* pConnector) { visit(pConnector, TargetOf(pConnector)); });
        return bFound;
    };
    if ((nType & kHiddenScenesMiniGameType) != 0)
        return reachesObjectIn(pBlock, 0);
    // Here the location itself is the content, so it matches by the path of its place file, and a
    // location without a place never matches.
    if ((nType & 4) != 0)
        return location.GetPlace() &&
               location.GetPlace()->GetPath().Equals(ReadStringProperty(pBlock->m_properties, "PlaceFile"));
    const int32_t nFile = m_game.GetChapter().IndexOfHOLogicFile(ReadStringProperty(pBlock->m_properties, "LogicFile"));
    // Unlike the start of a scene, this query answers false for a file that is not loaded and does
    // not throw.
    if (nFile < 0)
        return false;
    CQuestLocationController* pScene = nullptr;
    ForEachObjectBlock(*m_game.GetChapter().GetHOLogic()[static_cast<size_t>(nFile)], [&](CLogicBlock* pObjectBlock) {
        auto* pObject = Engine::DynamicCast<CQuestObject>(m_game.FindControllerByBlock(pObjectBlock));
        // The scene's location comes from the first classic object that has one; an object without
        // a location leaves the pointer null and the next is tried.
        if (pScene == nullptr && pObject != nullptr && pObject->IsClassicHiddenObject())
            pScene = pObject->GetLocation();
    });
    if (pScene == nullptr || pScene->GetBlock() == nullptr)
        return false;
    // The search starts at the block of the scene's location, not at the action object's block.
    // The answer is true when an action block joined to it by a connector with the 0x80 bit leads
    // to an object in the location asked about.
    return reachesObjectIn(pScene->GetBlock()->GetMaster(), kHiddenScenesMoveToLocation);
}
