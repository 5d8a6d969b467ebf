// The game part's steps on the hint search: the hint button's step (one hint of what can be done next, and its
// survey line), the debug auto-play's step and the put of an object a target hint names.

#include "engine/core/Logger.h"
#include "engine/core/Random.h"
#include "engine/core/Vector.h"
#include "game/dialogs/QuestTutorial.h"
#include "game/logic/QuestControllers.h"
#include "game/logic/QuestHintList.h"
#include "game/part/PartGame.h"
#include "game/quest/QuestLocationController.h"
#include "game/quest/QuestObject.h"
#include "sdk/logic/LogicGraph.h"
#include "sdk/logic/LogicObjects.h"

#include <cmath>

namespace {

// The block's bool property, false when absent.
bool HintStepBlockBool(const LogicSDK::CLogicBlock* pBlock, const char* pName)
{
    // The block must not be null here, unlike in HintStepBlockName; UpdateAutoPlay tests it before
    // the call.
    return ReadBoolProperty(pBlock->GetMaster()->m_properties, pName, false);
}

Engine::CString HintStepBlockName(const LogicSDK::CLogicBlock* pBlock)
{
    // A null block gives an empty name, so a survey key keeps its shape with nothing between the
    // angle brackets.
    return pBlock != nullptr ? pBlock->GetMaster()->m_sName : Engine::CString();
}

Engine::CString HintStepLocationName(const CQuestLocationController* pLocation)
{
    return pLocation != nullptr ? HintStepBlockName(pLocation->GetBlock()) : Engine::CString();
}

constexpr int32_t kHintBackCommand = 1007;

// "SURVEY: <key> = <play time in whole seconds>".
void WriteHintSurvey(const Engine::CString& key, double fPlayTime)
{
    // Flooring cuts to whole seconds: a play time of 83.9 is logged as 83.
    Engine::CLogger::GetInstance().SurveyFloat(key.CStr(), static_cast<float>(std::floor(fPlayTime)));
}

Engine::CString HintSurveyObjectKey(int32_t nChapter, const char* pScene, int32_t nPressed,
                          const CQuestLocationController* pLocation, const CQuestObject* pObject)
{
    // Chapter 3, scene HO and 5 presses give a key starting
    // CHAPTER3_HINT_PRESSED_IN_HO_5_LOCATION_. The object may be null and then has an empty name.
    return Engine::CString::Format("CHAPTER%i_HINT_PRESSED_IN_%s_%i_LOCATION_<%s>_OBJECT_<%s>", nChapter, pScene,
                                   nPressed, HintStepLocationName(pLocation).CStr(),
                                   HintStepBlockName(pObject != nullptr ? pObject->GetObjectBlock() : nullptr).CStr());
}

// Where the object is on screen: its place object's position through the game part's view.
Engine::Geometry::CVector2 HintStepScreenPositionOf(const CQuestObject& object, const float (&afView)[6])
{
    if (object.GetPlaceObject() == nullptr)
        return {};
    const Engine::Geometry::CMatrix23 world = object.GetPlaceObject()->GetWorld2DTransform();
    // The view is two rows of three, with the offset last in each. With the view {2, 0, 10, 0, 2,
    // 20}, a position of 100, 50 lands at 210, 120.
    return {afView[0] * world.tx + afView[1] * world.ty + afView[2],
            afView[3] * world.tx + afView[4] * world.ty + afView[5]};
}

}  // namespace

void CPartHintButton::CompleteHintedPut(CQuestObject* pObject)
{
    // Callers pass the data of a target hint unchecked, so null and objects not ready to be put
    // are turned away here.
    if (pObject == nullptr || !pObject->IsPutReady())
        return;
    CQuestLocationController* pCurrent = m_game.GetCurrentLocation();
    // A coin is reported to the location first. Then a waiting tutorial step takes it as its
    // action; otherwise the host shows the coin tip.
    if (pObject->IsCoin()) {
        if (pCurrent != nullptr)
            pCurrent->OnCoinPut(pObject);
        Engine::CRefPtr<CQuestTutorial> pTutorial = m_game.GetTutorial();
        if (pTutorial && pTutorial->IsStepWaiting())
            pTutorial->OnGameAction();
        else
            m_game.GetObjectHost().ShowHintCoinsTip();
    }
    // The ready mark goes before the host hears of the put, so another call for the same object
    // would stop at the first test.
    pObject->ClearPutReady();
    m_game.GetObjectHost().OnHiddenPartPut(pObject, true, m_game.m_input.GetStep().fGameTime,
                                           m_game.m_input.GetStep().fGameStep);
    // Only after the put is the classic list laid out again and the location told of the find.
    if (pObject->IsClassicHiddenObject()) {
        if (Engine::CRefPtr<CInventoryPanel> pInventory = m_game.GetInventory())
            pInventory->RelayoutClassicHiddenList();
        if (pCurrent != nullptr)
            pCurrent->OnHOItemFound(pObject);
    }
}

void CPartHintButton::OnHintPressed()
{
    CQuestHintList& list = m_game.GetHintList();
    CQuestLocationController* pCurrent = m_game.GetCurrentLocation();
    const bool bHiddenObjectMode = pCurrent != nullptr && pCurrent->IsHiddenObjectSceneWithItems();
    const int32_t nChapter = m_game.GetChapterOrdinal();
    const Engine::CString locationName = HintStepLocationName(pCurrent);

    // An active puzzle takes the whole press: this branch returns even when it finds no hint, and
    // the searches below are not tried.
    Engine::CRefPtr<CQuestLogicObject> pPuzzle = pCurrent != nullptr ? pCurrent->GetActiveLogicObject() : nullptr;
    if (pPuzzle) {
        WriteHintSurvey(Engine::CString::Format("CHAPTER%i_HINT_PRESSED_IN_GAME_%i_LOCATION_<%s>_LOGIC_OBJECT_"
                                                "CONTROLLER_<%s>",
                                                nChapter, GetHintsPressed(), locationName.CStr(),
                                                HintStepBlockName(pPuzzle->GetBlock()).CStr()),
                        m_game.m_progress.GetPlayTime());
        // The hint list is shared with the auto-play step, so each search clears it first.
        list.Clear();
        if (!list.AddPuzzleHints(true))
            return;
        list.Reset();
        const int32_t nPick = list.PickRandomTop(Engine::GetGlobalRandom());
        if (nPick < 0)
            return;
        // The entry is copied out of the list, so it does not depend on what later calls do to the
        // list.
        const CQuestHintEntry entry = list.GetOrdered(nPick);
        switch (entry.GetKind()) {
        case CQuestHintEntry::kKindTarget:
            // A marker flies from the hint button to the point of the puzzle where the item goes (a game part without
            // an application draws nothing).
            if (pCurrent != nullptr && m_game.GetGameApplication() != nullptr) {
                // The marker is added before the put is completed below. The charge is spent only
                // if the marker was added, while the put is made either way.
                pCurrent->AddHintMarkerAt(entry.GetData(), nullptr, false, false, static_cast<float>(entry.GetValue1()),
                                          static_cast<float>(entry.GetValue2()));
                m_game.m_hints.SetCharge(0.0f);
            }
            CompleteHintedPut(entry.GetData());
            break;
        case CQuestHintEntry::kKindObject:
            list.ShowObjectHint(entry.GetObject(), 0, false);
            m_game.m_hints.SetCharge(0.0f);
            break;
        case CQuestHintEntry::kKindText:
            // A missing or empty notebook shows nothing, and a text hint leaves the charge as it
            // is.
            if (Engine::CRefPtr<CNotebook> pNotebook = m_game.GetNotebook(); pNotebook && !pNotebook->IsEmpty()) {
                pNotebook->ShowHintPage(entry.GetText());
                m_game.GetObjectHost().OpenNotebook();
            }
            break;
        default:
            break;
        }
        return;
    }

    // Combine hints come before the general search, but never in a hidden object scene with items.
    // If no pair is found, the press goes on to the passes below.
    if (m_game.m_hints.AreCombineHintsOn() && pCurrent != nullptr && !bHiddenObjectMode) {
        list.Clear();
        if (list.AddCombineHints(true)) {
            const CQuestHintEntry pair = list.GetEntries().front();
            Engine::CRefPtr<CInventoryPanel> pInventory = m_game.GetInventory();
            // Scrolling is needed only when the panel cannot show its whole contents, for example
            // with 12 items and 8 visible cells.
            if (pInventory && static_cast<int32_t>(pInventory->GetItems().size()) > pInventory->GetVisibleCount())
                pInventory->BringIntoView(pair.GetData(), pair.GetObject2());
            // The two items travel as integer values with a null object, one call for each, so
            // both halves of the pair are pointed out.
            list.ShowObjectHint(nullptr, reinterpret_cast<intptr_t>(pair.GetData()), true);
            list.ShowObjectHint(nullptr, reinterpret_cast<intptr_t>(pair.GetObject2()), true);
            m_game.m_hints.SetCharge(0.0f);
            m_game.m_hints.MarkCombineHintShown();
            return;
        }
    }

    // The order of the passes is their priority: objects, action objects, inventory use, then
    // other locations. The first pass that yields a pick ends the search.
    enum EPass { kObjects, kActionObjects, kInventoryUse, kLocations, kPassCount };
    for (int32_t nPass = kObjects; nPass < kPassCount; ++nPass) {
        list.Clear();
        std::vector<CQuestLocationController*> visited;
        const bool bFound = nPass == kObjects         ? list.AddLocationObjectHints(pCurrent, true)
                            : nPass == kActionObjects ? list.AddActionObjectHints(pCurrent, true)
                            : nPass == kInventoryUse  ? list.AddInventoryUseHints(pCurrent, true)
                                                      : list.AddLocationHints(pCurrent, visited, true);
        if (!bFound)
            continue;
        list.Reset();
        const int32_t nPick = list.PickRandomTop(Engine::GetGlobalRandom());
        // A failed pick moves on to the next pass, whereas in the puzzle branch it ends the press.
        if (nPick < 0)
            continue;
        const CQuestHintEntry entry = list.GetOrdered(nPick);
        // Only the inventory pass has an item to send along with the object; the others send 0.
        const intptr_t nValue = nPass == kInventoryUse ? reinterpret_cast<intptr_t>(entry.GetData()) : 0;
        // The charge is spent only if the hint could be shown, and not for a merely clickable
        // object from the first pass. The survey line and the return follow in either case.
        if (list.ShowObjectHint(entry.GetObject(), nValue, false) &&
            (nPass != kObjects || !m_game.IsMerelyClickable(entry.GetObject())))
            m_game.m_hints.SetCharge(0.0f);
        // A hint from the locations pass is logged as GAME even when the current location is a
        // hidden object scene.
        const char* pScene =
            nPass != kLocations && pCurrent != nullptr && pCurrent->IsHiddenObjectScene() ? "HO" : "GAME";
        WriteHintSurvey(HintSurveyObjectKey(nChapter, pScene, GetHintsPressed(), pCurrent, entry.GetObject()),
                        m_game.m_progress.GetPlayTime());
        return;
    }
    // Reached only when all four passes gave nothing; the press is logged and the charge stays.
    WriteHintSurvey(Engine::CString::Format("CHAPTER%i_HINT_PRESSED_IN_GAME_%i_LOCATION_<%s>_NOTHING_TO_DO", nChapter,
                                            GetHintsPressed(), locationName.CStr()),
                    m_game.m_progress.GetPlayTime());
}

void CPartHintButton::UpdateAutoPlay(Engine::Geometry::CVector2& point, CQuestObject*& pObject, bool& bFound)
{
    // The object and the found mark are reset at once, so each early return reports nothing. The
    // point is not reset and keeps the caller's value unless a target or object hint sets it.
    pObject = nullptr;
    bFound = false;
    if (!m_game.GetEnvironment().IsAutoPlayActive())
        return;
    CQuestLocationController* pCurrent = m_game.GetCurrentLocation();
    if (pCurrent == nullptr || m_game.IsBusy() || m_game.HasPendingWork())
        return;
    CQuestHintList& list = m_game.GetHintList();
    if (!list.Search(pCurrent, true)) {
        // An empty search is reported to the host, except in a location whose block has the
        // Cutscene property set, where having nothing to do is expected.
        if (pCurrent->GetBlock() == nullptr || !HintStepBlockBool(pCurrent->GetBlock(), "Cutscene"))
            m_game.GetObjectHost().ShowNothingToDo();
        return;
    }
    list.Reset();
    const int32_t nPick = list.PickRandomTop(Engine::GetGlobalRandom());
    if (nPick < 0)
        return;
    const CQuestHintEntry entry = list.GetOrdered(nPick);
    Engine::CRefPtr<CQuestLogicObject> pPuzzle = pCurrent->GetActiveLogicObject();
    // A page hint or a solvable puzzle is not played through: the puzzle is marked completed and
    // the call ends with nothing found.
    if (entry.GetKind() == CQuestHintEntry::kKindPage || (pPuzzle && pPuzzle->IsSolvable())) {
        if (pPuzzle)
            pPuzzle->MarkCompleted();
        return;
    }
    switch (entry.GetKind()) {
    case CQuestHintEntry::kKindAutoPlay:
        if (pPuzzle)
            pPuzzle->AutoPlay();
        break;
    case CQuestHintEntry::kKindTarget:
        // The target's two values are the point itself. pObject stays null, so the caller gets a
        // place without an object.
        point = {static_cast<float>(entry.GetValue1()), static_cast<float>(entry.GetValue2())};
        bFound = true;
        CompleteHintedPut(entry.GetData());
        break;
    case CQuestHintEntry::kKindObject:
        if (m_game.IsMerelyClickable(entry.GetObject())) {
            // The way back goes through the HUD's back command.
            if (m_game.m_hud.GetHudDialog())
                m_game.m_hud.GetHudDialog()->AnswerMenu(kHintBackCommand);
            bFound = true;
        } else if (entry.GetObject() != nullptr) {
            pObject = entry.GetObject();
            point = HintStepScreenPositionOf(*pObject, m_game.m_frame.GetViewTransform());
            bFound = true;
        }
        break;
    case CQuestHintEntry::kKindObjectPair:
        // A pair is only selected in the inventory, and bFound stays false.
        if (Engine::CRefPtr<CInventoryPanel> pInventory = m_game.GetInventory();
            pInventory && m_game.m_hints.AreCombineHintsOn())
            pInventory->SelectItems(entry.GetData(), entry.GetObject2());
        break;
    default:
        break;
    }
    // An inactive object cannot be acted on, so the result is withdrawn and auto-play is switched
    // off instead of trying again at the next step.
    if (pObject != nullptr && !pObject->IsActive()) {
        pObject = nullptr;
        bFound = false;
        m_game.GetEnvironment().SetAutoPlayActive(false);
    }
}

int32_t CPartHintButton::GetHintsPressed() const { return m_game.m_hints.GetPresses(); }
