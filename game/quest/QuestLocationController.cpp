// The location controller's own run: what a connector into its block does, its step on screen, the open puzzle's
// update and completion, the place objects it keeps visible, and its part of the chapter's save.

#include "engine/app/GameApplication.h"
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/Logger.h"
#include "engine/graphics/sprites/SprFileManager.h"
#include "engine/sound/SampleBank.h"
#include "game/dialogs/QuestTutorial.h"
#include "game/dialogs/screens/ScenePlayer.h"
#include "game/dialogs/screens/ScreenFiles.h"
#include "game/logic/QuestControllers.h"
#include "game/part/QuestLocationHost.h"
#include "game/part/QuestLogicHost.h"
#include "game/part/QuestObjectHost.h"
#include "sdk/place/PlaceFileManager.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestObject.h"
#include "sdk/logic/LogicGraph.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlaceQueries.h"
#include "sdk/place/PlaceSpriteFiles.h"

#include <algorithm>
#include <cstring>

using LogicSDK::CLogicBlock;

namespace {

// The three bits are tested one by one in Activate, in the order open, complete, move, so one
// connector can ask for several. 0x83 opens the location, completes it and then moves the player
// there.
constexpr int32_t kOpen = 0x01;
constexpr int32_t kComplete = 0x02;
constexpr int32_t kMoveHere = 0x80;

[[noreturn]] void ThrowBadIndex(int64_t nIndex)
{
    // The format takes an int through %d, so the 64-bit index is narrowed to match it.
    throw Engine::CException("CQuestLocationController::Serialize(...) : FAILED : Bad saved index %d",
                             static_cast<int32_t>(nIndex));
}

// A bool of the custom properties of the logic layer that holds the block; false when absent.
bool LayerBool(const CLogicBlock* pBlock, const char* pName)
{
    // The null test lets callers pass a location's block before SetBlock has bound one. The layer
    // is looked up through the block's master.
    const LogicSDK::CLogicLayer* pLayer = pBlock != nullptr ? pBlock->GetMaster()->GetMasterLayer() : nullptr;
    return pLayer != nullptr && ReadBoolProperty(pLayer->m_properties, pName, false);
}

// Moves linearly by fDelta and stops at the target instead of passing it: 0.95 towards 1 with a
// delta of 0.1 gives min(1.05, 1) = 1.
float MoveTowards(float fValue, float fTarget, float fDelta)
{
    // A value at its target stays there.
    const float fMoved = fValue < fTarget ? std::min(fValue + fDelta, fTarget) : std::max(fValue - fDelta, fTarget);
    // The result is kept in 0..1 even when the start value is outside: 1.5 towards 1 by 0.1 gives
    // 1.4, which becomes 1.
    return std::clamp(fMoved, 0.0f, 1.0f);
}

// These overloads let Serialize use one call for saving and loading, chosen by the member's type.
// They take non-const references, so a const value or a vector<bool> element must go through a
// local variable first.
void Transfer(CArchive& ar, bool& bValue) { SerializeBool(ar, bValue); }
void Transfer(CArchive& ar, int32_t& nValue) { SerializeInt32(ar, nValue); }

void Transfer(CArchive& ar, float& fValue) { SerializeFloat(ar, fValue); }
void Transfer(CArchive& ar, double& fValue) { SerializeDouble(ar, fValue); }
void Transfer(CArchive& ar, Engine::CString& text) { SerializeString(ar, text); }

// A count written as a u32; on loading it must fit the bytes left at nMinBytes a record.
int32_t TransferCount(CArchive& ar, size_t nCount, int nMinBytes)
{
    // Both directions return the count, so the caller can run the same loop for saving and
    // loading. nMinBytes is the least size of one record: 4 for an index or a float, 1 for a bool
    // or a string.
    if (ar.IsWriting()) {
        ar.WriteUInt32(static_cast<uint32_t>(nCount));
        return static_cast<int32_t>(nCount);
    }
    return ar.ReadCount(nMinBytes);
}

// The blocks of the chapter document in the order the save numbers them.
std::vector<CLogicBlock*> ChapterBlocks(IQuestObjectHost& part)
{
    // A block's place in this vector is its number in the save, so a load finds the same blocks
    // only while the chapter document yields them in the same order. Without a chapter document
    // the list is empty, and a load then accepts no index but -1.
    std::vector<CLogicBlock*> blocks;
    if (part.GetChapterLogic() == nullptr)
        return blocks;
    LogicSDK::CLogicIterator it(*part.GetChapterLogic(), false, false);
    while (it.Next())
        blocks.push_back(it.GetCurrent()->GetMaster());
    return blocks;
}

// The list holds master blocks, so the block is compared by its master; comparing the pointer as
// given would miss a block that is not its own master. The result is -1 for null and for a block
// not in the list.
int32_t IndexOfBlock(const std::vector<CLogicBlock*>& blocks, const CLogicBlock* pBlock)
{
    if (pBlock == nullptr)
        return -1;
    const auto it = std::find(blocks.begin(), blocks.end(), pBlock->GetMaster());
    return it == blocks.end() ? -1 : static_cast<int32_t>(it - blocks.begin());
}

}  // namespace

Engine::CString CQuestLocationController::LayerNameOf(const CLogicBlock* pBlock)
{
    const LogicSDK::CLogicLayer* pLayer = pBlock != nullptr ? pBlock->GetMaster()->GetMasterLayer() : nullptr;
    return pLayer != nullptr ? pLayer->m_sName : Engine::CString();
}

// --- Making and the location's own parts ---

CQuestLocationController::CQuestLocationController(CPartGame* pPartGame, PlaceSDK::CPlaceFile* pPlace,
                                                   bool bHiddenObjectScene)
    : CQuestLogicController(pPartGame), m_bHiddenObjectScene(bHiddenObjectScene), m_pPlace(pPlace)
{
}

CQuestLocationController::~CQuestLocationController() = default;

Engine::CRefPtr<PlaceSDK::CPlaceFile> CQuestLocationController::GetPlace() const { return m_pPlace; }

void CQuestLocationController::SetBlock(LogicSDK::CLogicBlock* pBlock)
{
    // The log line, in Russian, reports a duplicate location in the scheme with the old layer
    // first. It has to come before the assignment, which loses the old block. Binding the same
    // block twice is logged too.
    if (m_pBlock != nullptr)
        Engine::CLogger::GetInstance().Printf("Дублирующаяся локация в схеме: %s и %s", LayerNameOf(m_pBlock).CStr(),
                                              LayerNameOf(pBlock).CStr());
    m_pBlock = pBlock;
}

// Without a game part the player is made over a null place file holder. It is then kept, so a game
// part that appears later does not change the holder it was given.
CScenePlayer& CQuestLocationController::GetScenePlayer()
{
    if (!m_pScenePlayer)
        m_pScenePlayer = Engine::CRefPtr<CScenePlayer>(
            new CScenePlayer(GetGame() != nullptr ? GetObjectHost().GetPlaceFileHolder().Get() : nullptr));
    return *m_pScenePlayer;
}

// Tests the pointer instead of calling GetScenePlayer, so that asking the question does not create
// a player.
bool CQuestLocationController::HasFlaggedScene() const { return m_pScenePlayer && m_pScenePlayer->HasFlaggedScene(); }

bool CQuestLocationController::IsHintShown(const CQuestObject* pObject, intptr_t nValue) const
{
    // Object and value must both match: a hint shown on the same object with another value does
    // not count.
    return std::find(m_shownHints.begin(), m_shownHints.end(), std::make_pair(pObject, nValue)) != m_shownHints.end();
}

void CQuestLocationController::RefreshHiddenObjectList()
{
    // Takes out the objects that are done or picked up and keeps the order of the rest. The list
    // holds plain pointers, so nothing is destroyed. Serialize fills it with the whole list and
    // relies on this pass to drop what was already found.
    m_itemsToFind.erase(
        std::remove_if(m_itemsToFind.begin(), m_itemsToFind.end(),
                       [](const CQuestObject* pObject) { return pObject->IsDone() || pObject->IsPickedUp(); }),
        m_itemsToFind.end());
    RefreshHOCounts();
}

// --- Activation ---

void CQuestLocationController::Activate(const CLogicActivation& activation)
{
    // Comes before the flags and the game part are looked at, so the block is marked reached even
    // by an activation that carries no connector or no known flag.
    if (m_pBlock != nullptr)
        MarkReached(m_pBlock);
    // An activation without a connector counts as flags 0: nothing below runs for it.
    const int32_t nFlags =
        activation.GetConnector() != nullptr ? CLogicBlock::GetConnectorFlags(activation.GetConnector()) : 0;
    if (GetGame() == nullptr)
        return;
    IQuestObjectHost& part = GetObjectHost();
    if ((nFlags & kOpen) != 0) {
        m_bNewlyOpened = true;
        m_bOpen = true;
        // Openings before the chapter clock has passed 0.001 are not reported. For chapter
        // position 2 and a layer named "hall" the key is "CHAPTER2_LOCATION_ACTIVATED_<hall>",
        // with the play time as its value.
        if (part.GetChapterPlayTime() > 0.001) {
            const Engine::CString key = Engine::CString::Format(
                "CHAPTER%i_LOCATION_ACTIVATED_<%s>", part.GetChapterPosition(), LayerNameOf(m_pBlock).CStr());
            Engine::CLogger::GetInstance().SurveyFloat(key.CStr(), static_cast<float>(part.GetChapterPlayTime()));
        }
    }
    // Runs after the open branch, so a connector with both bits leaves the location closed but
    // still marked newly opened. m_bWon is set after OnLocationComplete, so code run by that call
    // still sees the former value of IsWon.
    if ((nFlags & kComplete) != 0) {
        m_bOpen = false;
        part.OnLocationComplete(this);
        m_bWon = true;
    }
    if ((nFlags & kMoveHere) == 0)
        return;
    // Flags come from a connector, so there is one here.
    const PlaceSDK::CPlaceCustomProperties& properties = activation.GetConnector()->m_properties;
    SLocationChange change;
    change.nConnectorFlags = nFlags;
    change.fNow = activation.GetNow();
    change.fStep = activation.GetStep();
    // The zoom needs both the switch and a target object that can be found; if either is missing,
    // the change goes ahead with bZoom and the offset untouched.
    if (ReadBoolProperty(properties, "ZoomOnMoveToLocation", false)) {
        if (const PlaceSDK::CPlaceObjectInstance* pTarget =
                GetLogicHost().GetPlaceObjectProperty(properties, "ZoomToObject")) {
            const Engine::Geometry::CRect rect = PlaceSDK::ObjectScreenRect(pTarget->GetObject().GetTransform());
            change.bZoom = true;
            // The centre of the target's screen rectangle: left 100 and right 300 give x = 200.
            change.zoomOffset = {(rect.left + rect.right) / 2.0f, (rect.top + rect.bottom) / 2.0f};
        }
    }
    const bool bKeepSelection = ReadBoolProperty(properties, "DontClearInventorySelection", false);
    // The two fade choices count only under "FadeOnLocationChange", and never with "DontFadeOnLocationChange".
    const bool bFades = ReadBoolProperty(properties, "FadeOnLocationChange", false) &&
                        !ReadBoolProperty(properties, "DontFadeOnLocationChange", false);
    // With "FadeInOnLocationChange" alone bFades is false and so is the result;
    // "FadeOnLocationChange" has to be there as well.
    change.bFadeIn = bFades && ReadBoolProperty(properties, "FadeInOnLocationChange", false);
    change.bFadeOut = bFades && ReadBoolProperty(properties, "FadeOutOnLocationChange", false);
    // The tutorial is told before the move is certain, so it hears of the block even when the
    // change is refused below.
    GetLogicHost().TellTutorialOfBlock(LayerNameOf(m_pBlock));
    IQuestLocationHost& host = QuestLocationHostOf(*GetGame());
    // The answer is held, not acted on at once: pending actions run below even if the cancel
    // failed, and the failure then stops the move.
    const bool bCancelled = host.CancelInteraction(true, true, !bKeepSelection, true);
    // When marked actions exist and running them returns false, the move is abandoned before
    // PrepareLocationChange is asked.
    if (host.TakePendingActionsMark()) {
        if (!host.RunPendingActions(activation.GetNow(), activation.GetStep()))
            return;
    }
    // Flights land first; the books and a message dialog keep the player where he is.
    if (bCancelled && host.PrepareLocationChange(bKeepSelection, activation.GetNow(), activation.GetStep()))
        host.ChangeLocation(this, change);
}

// --- The step on screen ---

bool CQuestLocationController::Update(double fTime, double fStep, bool bUseInput, bool& bButton, float x, float y,
                                      std::vector<int32_t>* pShownHintIndices)
{
    if (!m_bMainSceneStarted)
        PlayMainScene();
    const float fStepF = static_cast<float>(fStep);
    CPartGame* pPart = GetGame();
    // The hold time is read anew at each step, so a changed setting takes effect at once. It must
    // not be negative, as it is the upper bound of the clamp below.
    const float fHold =
        pPart != nullptr ? static_cast<float>(GetObjectHost().ReadSetting("panel_display_time_after_coin")) : 0.0f;
    // While coins are in flight the timer is pinned at the full hold, so the countdown starts
    // after the last one lands. With a hold of 2 and steps of 0.5 it then goes 1.5, 1, 0.5, 0. A
    // longer time set from outside is cut to the hold.
    m_fCoinPanelTimer = m_nCoinCount > 0 ? fHold : std::clamp(m_fCoinPanelTimer - fStepF, 0.0f, fHold);
    // Coins in flight hold the panel up in whichever location is being updated; a request for the
    // inventory and the remaining hold time count just for the player's current location.
    bool bForced = m_nCoinCount > 0;
    if (!bForced && pPart != nullptr && GetObjectHost().GetPlayerLocation() == this)
        bForced = QuestLocationHostOf(*pPart).IsInventoryRequested(m_fPanelVisibility) || m_fCoinPanelTimer > 0.0f;
    // The panel's visibility freezes while a dialog lies over it. Otherwise it changes by 2 per
    // unit of time, so a full fade takes 0.5: with steps of 0.1 it moves 0.2 a step and needs
    // five.
    if (pPart == nullptr || !GetObjectHost().IsDialogOverPanel())
        m_fPanelVisibility = MoveTowards(m_fPanelVisibility, bForced ? 1.0f : 0.0f, 2.0f * fStepF);
    // The coin board slides down while the pointer rests on it.
    if (pPart != nullptr && GetObjectHost().GetPlayerLocation() == this) {
        // The query gets the present expansion, before this step's movement is applied.
        const bool bHovered = GetObjectHost().IsCoinPanelHovered(m_fCoinPanelExpansion);
        m_fCoinPanelExpansion = MoveTowards(m_fCoinPanelExpansion, bHovered ? 1.0f : 0.0f, 2.0f * fStepF);
    }

    // Must run before the test of the active puzzle below: a puzzle completed here is no longer
    // active and does not raise the level in this step. It may also clear bButton for the caller.
    CompleteLogicObject(bUseInput, bButton, fTime, fStep, x, y);

    bool bAbove = m_bKeepAboveInventory;
    if (!bAbove && m_pActiveLogicObject)
        bAbove = m_pActiveLogicObject->UsesHoPanel() && m_pActiveLogicObject->ShowsHoPanel();
    // A latch: once a puzzle has shown above the inventory on a layer with this property, bAbove
    // stays true in later steps, even after that puzzle has gone.
    if (bAbove && LayerBool(m_pBlock, "RememberAboveInventory"))
        m_bKeepAboveInventory = true;
    m_fAboveInventoryLevel = MoveTowards(m_fAboveInventoryLevel, bAbove ? 1.0f : 0.0f, 2.0f * fStepF);

    // The hidden-object list advances; once every entry is struck the logic waiting for the scene goes on.
    if (!m_hoObjects.empty()) {
        m_fHOPlayTime += fStep;
        UpdateHOList(fStep);
    }

    // The answer is stored because the picture row still has to be laid out, after the list's own
    // step above has changed its entries.
    const bool bMarkers = UpdateHintMarkers(fStep, pShownHintIndices);
    if (!m_hoObjects.empty() && m_bPictureList)
        LayoutPictureList();
    return bMarkers;
}

// --- The open puzzle ---

void CQuestLocationController::CompleteLogicObject(double /*fTime*/, double /*fStep*/)
{
    if (!m_pActiveLogicObject || !m_pActiveLogicObject->IsCompleted())
        return;
    const Engine::CRefPtr<CQuestLogicObject> pPuzzle = m_pActiveLogicObject;
    // The local reference keeps the puzzle alive while the member is cleared. Clearing comes
    // before the outputs fire, so a puzzle they open in this location is not wiped out afterwards
    // and the finished one is no longer seen as open.
    m_pActiveLogicObject = nullptr;
    LogicSDK::CLogicBlock* pBlock = pPuzzle->GetBlock();
    if (GetGame() != nullptr && pBlock != nullptr) {
        // The action-object controller is marked completed before the block's outputs fire, so
        // whatever they start already finds it completed.
        if (CQuestLogicController* pController = GetLogicHost().FindBlockController(pBlock)) {
            if (auto* pAction = Engine::DynamicCast<CQuestActionObjectController>(pController))
                pAction->MarkCompleted();
        }
        GetObjectHost().FirePuzzleBlockOutputs(pBlock);
        // The result is recorded after the outputs have run. The last argument is 1 when the
        // block's layer has "DontCountController" and 0 otherwise.
        GetObjectHost().RecordPuzzleResult(pPuzzle->WasSkipped(), pPuzzle->GetPlayTime(),
                                           LayerBool(pBlock, "DontCountController") ? 1 : 0);
    }
    // A puzzle that is not kept loses the reference held here on return, and a puzzle still
    // closing from earlier stays in the member.
    if (pPuzzle->IsKeptWhenDone())
        m_pClosingLogicObject = pPuzzle;
}

void CQuestLocationController::CompleteLogicObject(bool bUseInput, bool& bButton, double fTime, double fStep, float x,
                                                   float y)
{
    // Completion is checked before the pointer is fed, so a finished puzzle gets no more input,
    // and one opened by its outputs is fed and updated in this same step. A puzzle that finishes
    // in the Update below is completed on the next call.
    CompleteLogicObject(fTime, fStep);
    if (!m_pActiveLogicObject)
        return;
    // Holds the puzzle through its own Update, which could otherwise destroy it by changing the
    // active puzzle.
    const Engine::CRefPtr<CQuestLogicObject> pPuzzle = m_pActiveLogicObject;
    const bool bTouch = GetGame() != nullptr && GetObjectHost().IsTouchPlay();
    // Under touch play a pressed button counts as input even when the caller has input switched
    // off.
    pPuzzle->FeedPointer(bUseInput || (bTouch && bButton), bButton, x, y);
    if (pPuzzle->Update(fTime, fStep))
        bButton = false;
}

void CQuestLocationController::ReleaseKeptLogicObject()
{
    // The puzzle is kept while a change runs or the player is still here. Without a game part
    // there is nothing to wait for and it is dropped at once.
    if (GetGame() != nullptr && (GetObjectHost().IsLocationChanging() || GetObjectHost().GetPlayerLocation() == this))
        return;
    m_pClosingLogicObject = nullptr;
}

// --- Place objects the quest objects drive ---

bool CQuestLocationController::IsControlledPlaceObject(const PlaceSDK::CPlaceObject* pObject) const
{
    if (GetGame() == nullptr || pObject == nullptr)
        return false;
    // Compares addresses: a quest object drives the place object its instance refers to. Quest
    // objects without an instance are passed over.
    return std::any_of(GetObjectHost().GetChapterObjects().begin(), GetObjectHost().GetChapterObjects().end(),
                       [pObject](const CQuestObject* pQuest) {
                           return pQuest->GetPlaceObject() != nullptr &&
                                  &pQuest->GetPlaceObject()->GetObject() == pObject;
                       });
}

void CQuestLocationController::CollectPlaceObjects()
{
    // A new collection replaces the former one, and a location without a place ends up with no
    // records. The records are plain pointers into the place's document and can be used as long as
    // its objects exist.
    m_visibilityRecords.clear();
    if (!m_pPlace)
        return;
    PlaceSDK::CPlaceObjectIterator it(m_pPlace->GetDocument());
    it.SetIgnoreOpen(true);
    while (it.Next()) {
        PlaceSDK::CPlaceObject* pObject = it.GetCurrent();
        // Stores visibility, the opposite of the hidden flag; RestoreObjectVisibility turns it
        // round again.
        if (IsControlledPlaceObject(pObject))
            m_visibilityRecords.emplace_back(pObject, !pObject->HasFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN));
    }
}

void CQuestLocationController::RestoreObjectVisibility(bool bResetScene)
{
    // The reset comes first so that the recorded flags have the last word on visibility.
    if (bResetScene && m_pPlace)
        m_pPlace->SetSubSceneTime(-1, -1.0);
    // The records are not used up, so the same state can be restored again.
    for (const auto& [pObject, bVisible] : m_visibilityRecords)
        pObject->SetFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN, !bVisible);
}

void CQuestLocationController::PreloadSprites()
{
    if (m_pParentLocation != nullptr)
        return;
    // The holder is made on the first call and reused by later ones.
    if (!m_pSprFiles)
        m_pSprFiles = MakeSprFiles(GetGame() != nullptr ? GetObjectHost().GetApplication() : nullptr);
    // Covers this place and those of the direct sub-locations, which return early above because
    // they rely on their parent. The loop passes over a location without a place.
    std::vector<PlaceSDK::CPlaceFile*> places{m_pPlace.Get()};
    for (const CQuestLocationController* pSub : m_subLocations)
        places.push_back(pSub->m_pPlace.Get());
    for (PlaceSDK::CPlaceFile* pPlace : places) {
        if (pPlace == nullptr)
            continue;
        const PlaceSDK::CPlaceSpriteFileList& files = pPlace->GetSpriteFiles();
        for (int32_t i = 0; i < files.GetFileCount(); ++i)
            GetSprFile(m_pSprFiles.Get(), files.GetFile(i)->GetName().CStr());
    }
}

// --- Coins ---

void CQuestLocationController::OnCoinPut(CQuestObject* /*pObject*/)
{
    // Pairs with OnCoinFlightStarted. A flight that never reported its landing would leave the
    // count above zero, and Update would hold the panel up for good.
    --m_nCoinCount;
    if (GetGame() == nullptr)
        return;
    // A coin without its sound is logged, not fatal.
    for (const Engine::CRefPtr<Engine::Sound::CSampleBankFile>& pBank :
         {GetObjectHost().GetLocationSoundBank(), GetObjectHost().GetCommonSoundBank()}) {
        // The location's bank is asked before the common one, and the first that has the sample
        // ends the search, so the sound plays once.
        if (pBank && pBank->HasSample("coin_put")) {
            GetObjectHost().PlayEffectSound("coin_put");
            return;
        }
    }
    Engine::CLogger::GetInstance().Printf("Sound FX not found : %s", "coin_put");
}

// --- The save ---

bool CQuestLocationController::Serialize(CArchive& ar)
{
    // One path writes and reads, so the order of the transfers is the save format: moving, adding
    // or making one conditional changes both sides. Several blocks also depend on what came
    // before, as the per-name containers are checked against the names already read.
    const bool bWriting = ar.IsWriting();
    CPartGame* pPart = GetGame();
    // Stands in for the chapter's objects when there is no game part; a load then refuses object
    // indices other than -1.
    const std::vector<CQuestObject*> none;
    const std::vector<CQuestObject*>& objects = pPart != nullptr ? GetObjectHost().GetChapterObjects() : none;
    const auto objectIndex = [&objects](const CQuestObject* pObject) {
        const auto it = std::find(objects.begin(), objects.end(), pObject);
        return it == objects.end() ? -1 : static_cast<int32_t>(it - objects.begin());
    };
    // A list of objects by their index in the game part's list; a -1 (an object gone) is left out on loading.
    const auto transferObjects = [&](std::vector<CQuestObject*>& list) {
        const int32_t nCount = TransferCount(ar, list.size(), 4);
        if (bWriting) {
            // The index goes through a local variable because Transfer needs something it can
            // write to. An object missing from the chapter list is written as -1.
            for (const CQuestObject* pObject : list) {
                int32_t nIndex = objectIndex(pObject);
                Transfer(ar, nIndex);
            }
            return;
        }
        list.clear();
        for (int32_t i = 0; i < nCount; ++i) {
            int32_t nIndex = 0;
            Transfer(ar, nIndex);
            // With three objects, -1 to 2 pass and 3 throws. The list can end up shorter than the
            // saved count, since -1 is read but adds nothing.
            if (nIndex < -1 || nIndex >= static_cast<int32_t>(objects.size()))
                ThrowBadIndex(nIndex);
            if (nIndex >= 0)
                list.push_back(objects[static_cast<size_t>(nIndex)]);
        }
    };
    // A per-name container must hold one element per name.
    const auto checkNameCount = [this](int32_t nCount) {
        if (nCount != static_cast<int32_t>(m_hoNames.size()))
            ThrowBadIndex(nCount);
    };

    Transfer(ar, m_bOpen);
    Transfer(ar, m_savedText);
    Transfer(ar, m_bPictureList);
    Transfer(ar, m_bWon);
    Transfer(ar, m_bNewlyOpened);
    Transfer(ar, m_fHOPlayTime);
    Transfer(ar, m_nEmptyClicks);
    Transfer(ar, m_nFreezes);
    Transfer(ar, m_nHOHintsUsed);
    Transfer(ar, m_bHOWon);

    transferObjects(m_hoObjects);
    if (!bWriting)
        for (CQuestObject* pObject : m_hoObjects)
            pObject->MarkHOItem();

    const int32_t nNames = TransferCount(ar, m_hoNames.size(), 1);
    // The names are sized first so that the shared loop below can read into them.
    if (!bWriting)
        m_hoNames.assign(static_cast<size_t>(nNames), Engine::CString());
    for (Engine::CString& name : m_hoNames)
        Transfer(ar, name);

    // Each group is at least its own four-byte count, hence the 4. Availability is not in the
    // save: it starts again at 0 for each group.
    const int32_t nGroups = TransferCount(ar, m_hoGroups.size(), 4);
    if (!bWriting) {
        checkNameCount(nGroups);
        m_hoGroups.assign(static_cast<size_t>(nGroups), {});
        m_hoAvailability.assign(static_cast<size_t>(nGroups), 0.0f);
    }
    for (std::vector<CQuestObject*>& group : m_hoGroups)
        transferObjects(group);
    // The objects carry their entry's name again, as the list gave it them: the word list draws a group by the name
    // of its first object (their own names are the localized ones of their blocks).
    if (!bWriting)
        for (size_t i = 0; i < m_hoGroups.size(); ++i)
            for (CQuestObject* pObject : m_hoGroups[i])
                pObject->MakeHOItem(m_hoNames[i]);

    const int32_t nStates = TransferCount(ar, m_hoStates.size(), 4);
    if (!bWriting) {
        checkNameCount(nStates);
        m_hoStates.assign(static_cast<size_t>(nStates), 0.0f);
    }
    for (float& fState : m_hoStates)
        Transfer(ar, fState);
    // The index is derived from the groups, so it is rebuilt once they are loaded instead of being
    // saved.
    if (!bWriting)
        RebuildHODisplayIndex();

    const int32_t nVisible = TransferCount(ar, m_hoVisible.size(), 1);
    if (!bWriting) {
        checkNameCount(nVisible);
        m_hoVisible.assign(static_cast<size_t>(nVisible), false);
        m_hoAppearance.clear();
    }
    for (size_t i = 0; i < m_hoVisible.size(); ++i) {
        // An element of vector<bool> is a proxy and cannot bind to bool&, so the bit passes
        // through a local variable and is stored back on loading.
        bool bBit = m_hoVisible[i];
        Transfer(ar, bBit);
        if (!bWriting) {
            m_hoVisible[i] = bBit;
            // Appearance is not saved but follows the bit: a visible entry starts fully shown at
            // 1, a hidden one at 0, with no fade after a load.
            m_hoAppearance.push_back(bBit ? 1.0f : 0.0f);
        }
    }

    Engine::CRefPtr<CInventoryPanel> pInventory = pPart != nullptr ? GetObjectHost().GetInventoryPanel() : nullptr;
    float fListAlpha = pInventory ? pInventory->GetListAlpha() : 0.0f;
    // Transferred even without a panel or a list, as 0 when there is no panel, so that the bytes
    // after it stay in step. On loading it is applied just when the list has objects.
    Transfer(ar, fListAlpha);
    if (!bWriting && !m_hoObjects.empty()) {
        if (pInventory)
            pInventory->SetListAlpha(fListAlpha);
        StartHOList(m_bPictureList);
        // Until the scene is won its objects are to find; the game part's refresh drops those already found.
        m_itemsToFind.clear();
        if (!m_bHOWon)
            m_itemsToFind = m_hoObjects;
    }

    const std::vector<CLogicBlock*> blocks =
        pPart != nullptr ? ChapterBlocks(QuestObjectHostOf(*pPart)) : std::vector<CLogicBlock*>();
    // Accepts the same range as the object lists: -1 gives null, anything else outside the list
    // throws.
    const auto blockIndex = [&blocks](int32_t nIndex) {
        if (nIndex < -1 || nIndex >= static_cast<int32_t>(blocks.size()))
            ThrowBadIndex(nIndex);
        return nIndex < 0 ? nullptr : blocks[static_cast<size_t>(nIndex)];
    };

    CQuestLogicController* pHOController = m_pHOController;
    int32_t nHOBlock = -1;
    // The controller is saved as the number of the first block whose controller it is. The loop
    // stops at the first match; with none the number stays -1 and loads as null.
    if (bWriting && pHOController != nullptr && pPart != nullptr) {
        for (size_t i = 0; i < blocks.size() && nHOBlock < 0; ++i) {
            if (QuestLogicHostOf(*pPart).FindBlockController(blocks[i]) == pHOController)
                nHOBlock = static_cast<int32_t>(i);
        }
    }
    Transfer(ar, nHOBlock);
    if (!bWriting) {
        CLogicBlock* pBlock = blockIndex(nHOBlock);
        // A block found here means the list was not empty, which needs a game part, so pPart can
        // be dereferenced.
        m_pHOController = pBlock != nullptr ? QuestLogicHostOf(*pPart).FindBlockController(pBlock) : nullptr;
    }

    // The record is a flag, then the puzzle's block and its own data if the flag is set. On
    // loading, the flag read replaces the one computed here.
    bool bPuzzle = bool(m_pActiveLogicObject);
    Transfer(ar, bPuzzle);
    if (bPuzzle) {
        int32_t nPuzzleBlock = bWriting ? IndexOfBlock(blocks, m_pActiveLogicObject->GetBlock()) : -1;
        Transfer(ar, nPuzzleBlock);
        if (!bWriting) {
            CLogicBlock* pBlock = blockIndex(nPuzzleBlock);
            // Only an action-object block with a class makes a puzzle, and only its controller makes it.
            auto* pController = pBlock != nullptr &&
                                        Engine::DynamicCast<LogicSDK::CLogicActionObjectBlock>(pBlock) != nullptr &&
                                        HasLogicProperty(pBlock->m_properties, "Class")
                                    ? Engine::DynamicCast<CQuestActionObjectController>(
                                          QuestLogicHostOf(*pPart).FindBlockController(pBlock))
                                    : nullptr;
            if (pController == nullptr)
                ThrowBadIndex(nPuzzleBlock);
            // The old puzzle is dropped first, so the check after creation cannot mistake it for
            // the new one.
            m_pActiveLogicObject = nullptr;
            QuestLogicHostOf(*pPart).CreateQuestLogicObject(pController);
            // The block's "PlaceFile" must name this location, or the puzzle went elsewhere.
            if (!m_pActiveLogicObject || m_pActiveLogicObject->GetBlock() == nullptr ||
                m_pActiveLogicObject->GetBlock()->GetMaster() != pBlock)
                ThrowBadIndex(nPuzzleBlock);
        }
        // The puzzle's own data comes last because on loading the object has to be created from
        // its block before it can read them.
        m_pActiveLogicObject->Serialize(ar, 0);
    } else if (!bWriting) {
        // A save without an open puzzle also closes one that was open before the load.
        m_pActiveLogicObject = nullptr;
    }

    // This value is in the record just under touch play, so saving and loading must agree on that
    // mode or the bytes that follow are misread.
    if (pPart != nullptr && GetObjectHost().IsTouchPlay())
        Transfer(ar, m_bKeepAboveInventory);
    return true;
}

// Returns a copy of the settings base alone, so changing it leaves the location as it is until
// ApplyBlockSettings.
CQuestLocationController::SBlockSettings CQuestLocationController::GetBlockSettings() const { return *this; }

void CQuestLocationController::ApplyBlockSettings(const SBlockSettings& settings)
{
    // The cast limits the assignment to the base part and leaves the rest of the controller alone.
    // It overwrites the whole set, so a caller should start from GetBlockSettings to keep the
    // values it does not change.
    static_cast<SBlockSettings&>(*this) = settings;
}
