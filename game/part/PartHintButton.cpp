// The hint button: its recharge over the game clock, the press that shows one hint of what can be done next (and
// its survey line), the automatic hint and the debug auto-play's step, the put of an object a target hint names,
// where the hint visuals start, the periodic glow that lights an object of the location, and the hint overlay of the
// common place.

#include "engine/app/GameApplication.h"
#include "engine/app/Input.h"
#include "engine/app/KeyCodes.h"
#include "engine/core/Logger.h"
#include "engine/core/Random.h"
#include "engine/core/Vector.h"
#include "game/dialogs/PuzzleButton.h"
#include "game/dialogs/QuestTutorial.h"
#include "game/logic/QuestControllers.h"
#include "game/logic/QuestHintList.h"
#include "game/part/PartGame.h"
#include "game/quest/QuestHintMarker.h"
#include "game/quest/QuestLocationController.h"
#include "game/quest/QuestObject.h"
#include "sdk/logic/LogicGraph.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceEmitterRuntime.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceGlimObject.h"
#include "sdk/place/PlaceInstance.h"

#include <algorithm>
#include <cmath>

using Engine::Controls::CBaseControl;

namespace {

// The block's bool property, false when absent.
bool HintStepBlockBool(const LogicSDK::CLogicBlock* pBlock, const char* pName)
{
    return ReadBoolProperty(pBlock->GetMaster()->m_properties, pName, false);
}

// A null block gives an empty name, so the callers can build a survey key without testing their
// pointers first.
Engine::CString HintStepBlockName(const LogicSDK::CLogicBlock* pBlock)
{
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
    Engine::CLogger::GetInstance().SurveyFloat(key.CStr(), static_cast<float>(std::floor(fPlayTime)));
}

// Chapter 2, scene "HO" and 5 presses give a key that starts
// CHAPTER2_HINT_PRESSED_IN_HO_5_LOCATION_. A null location or object leaves its angle brackets
// empty, and the line is still written.
Engine::CString HintSurveyObjectKey(int32_t nChapter, const char* pScene, int32_t nPressed,
                                    const CQuestLocationController* pLocation, const CQuestObject* pObject)
{
    // The name strings are temporaries that live until this whole expression ends, so their CStr
    // pointers stay valid while Format reads them.
    return Engine::CString::Format("CHAPTER%i_HINT_PRESSED_IN_%s_%i_LOCATION_<%s>_OBJECT_<%s>", nChapter, pScene,
                                   nPressed, HintStepLocationName(pLocation).CStr(),
                                   HintStepBlockName(pObject != nullptr ? pObject->GetObjectBlock() : nullptr).CStr());
}

// Where the object is on screen: its place object's position through the game part's view.
Engine::Geometry::CVector2 HintStepScreenPositionOf(const CQuestObject& object, const float (&afView)[6])
{
    // An object without a place object yields (0, 0), which the caller cannot tell from a real
    // position at the origin.
    if (object.GetPlaceObject() == nullptr)
        return {};
    const Engine::Geometry::CMatrix23 world = object.GetPlaceObject()->GetWorld2DTransform();
    // The view is a 2x3 matrix stored row by row, with the shift in elements 2 and 5. With {2, 0,
    // 10, 0, 2, 20} a world position of (30, 40) lands on (2*30+10, 2*40+20) = (70, 100).
    return {afView[0] * world.tx + afView[1] * world.ty + afView[2],
            afView[3] * world.tx + afView[4] * world.ty + afView[5]};
}

// The centre of a control's screen rectangle, in integer halves.
void CentreOf(const CBaseControl& control, float& x, float& y)
{
    const Engine::Geometry::CIntRect rect = control.GetScreenOffset();
    // The division is done on integers before the cast: edges 10 and 21 give 15, not 15.5.
    // GetHudControlPosition computes its centre the same way, so the two agree on the button's
    // middle.
    x = static_cast<float>((rect.left + rect.right) / 2);
    y = static_cast<float>((rect.top + rect.bottom) / 2);
}

void SetDisabled(CBaseControl& control, bool bDisabled)
{
    if (bDisabled)
        control.m_nStyle |= Engine::Controls::STYLE_DISABLED;
    else
        control.m_nStyle &= ~Engine::Controls::STYLE_DISABLED;
}

}  // namespace

// Both the hint press and the auto-play hand over an entry's datum unchecked, so null and objects
// that do not wait for a put are turned away here. Without a current location the put itself still
// runs, and only the location's own notices are left out.
void CPartHintButton::CompleteHintedPut(CQuestObject* pObject)
{
    if (pObject == nullptr || !pObject->IsPutReady())
        return;
    CQuestLocationController* pCurrent = m_game.GetCurrentLocation();
    if (pObject->IsCoin()) {
        if (pCurrent != nullptr)
            pCurrent->OnCoinPut(pObject);
        Engine::CRefPtr<CQuestTutorial> pTutorial = m_game.GetTutorial();
        // A tutorial step that waits for the player takes the coin's put as the awaited action. In
        // all other cases, including no tutorial, the coins tip is shown instead.
        if (pTutorial && pTutorial->IsStepWaiting())
            pTutorial->OnGameAction();
        else
            m_game.GetObjectHost().ShowHintCoinsTip();
    }
    // The waiting state is cleared before the put is handled, so a further request for the same
    // object stops at the check at the top.
    pObject->ClearPutReady();
    m_game.GetObjectHost().OnHiddenPartPut(pObject, true, m_game.GetInput().GetStep().fGameTime,
                                           m_game.GetInput().GetStep().fGameStep);
    if (pObject->IsClassicHiddenObject()) {
        if (Engine::CRefPtr<CInventoryPanel> pInventory = m_game.GetInventory())
            pInventory->RelayoutClassicHiddenList();
        if (pCurrent != nullptr)
            pCurrent->OnHOItemFound(pObject);
    }
}

// The press is served by the first source that applies: the active puzzle, then a pair of items to
// combine, then the four passes over the location. The method itself neither tests the charge nor
// counts the press. It reads the count for the survey key, so both matters belong to the caller.
// The charge goes back to 0 only on the branches that show a hint for it, and UpdateHintCharge
// then keeps the button disabled until it is full again.
void CPartHintButton::OnHintPressed()
{
    CQuestHintList& list = m_game.GetHintList();
    CQuestLocationController* pCurrent = m_game.GetCurrentLocation();
    const bool bHiddenObjectMode = pCurrent != nullptr && pCurrent->IsHiddenObjectSceneWithItems();
    const int32_t nChapter = m_game.GetChapterOrdinal();
    const Engine::CString locationName = HintStepLocationName(pCurrent);

    Engine::CRefPtr<CQuestLogicObject> pPuzzle = pCurrent != nullptr ? pCurrent->GetActiveLogicObject() : nullptr;
    // An active puzzle takes the whole press: every path in this block returns, so no hint about
    // the surrounding location appears. The survey line is written before the search and therefore
    // also records presses that find nothing.
    if (pPuzzle) {
        WriteHintSurvey(Engine::CString::Format("CHAPTER%i_HINT_PRESSED_IN_GAME_%i_LOCATION_<%s>_LOGIC_OBJECT_"
                                                "CONTROLLER_<%s>",
                                                nChapter, GetHintsPressed(), locationName.CStr(),
                                                HintStepBlockName(pPuzzle->GetBlock()).CStr()),
                        m_game.GetProgress().GetPlayTime());
        list.Clear();
        if (!list.AddPuzzleHints(true))
            return;
        list.Reset();
        // The pick is an index for GetOrdered, not for GetEntries, and a negative one means there
        // is nothing to show. The charge is then left as it was.
        const int32_t nPick = list.PickRandomTop(Engine::GetGlobalRandom());
        if (nPick < 0)
            return;
        // The entry is a copy, so later changes to the list do not alter it; the objects it points
        // to are not copied.
        const CQuestHintEntry entry = list.GetOrdered(nPick);
        switch (entry.GetKind()) {
        case CQuestHintEntry::kKindTarget:
            // A marker flies from the hint button to the point of the puzzle where the item goes (a game part without
            // an application draws nothing).
            if (pCurrent != nullptr && m_game.GetGameApplication() != nullptr) {
                pCurrent->AddHintMarkerAt(entry.GetData(), nullptr, false, false, static_cast<float>(entry.GetValue1()),
                                          static_cast<float>(entry.GetValue2()));
                m_game.GetHints().SetCharge(0.0f);
            }
            // The put is carried out in this same call, whether or not a marker was added, and
            // does not wait for the marker to arrive.
            CompleteHintedPut(entry.GetData());
            break;
        case CQuestHintEntry::kKindObject:
            list.ShowObjectHint(entry.GetObject(), 0, false);
            m_game.GetHints().SetCharge(0.0f);
            break;
        case CQuestHintEntry::kKindText:
            // A text hint needs a notebook with content. The page is chosen before the notebook
            // opens, and the charge is not spent.
            if (Engine::CRefPtr<CNotebook> pNotebook = m_game.GetNotebook(); pNotebook && !pNotebook->IsEmpty()) {
                pNotebook->ShowHintPage(entry.GetText());
                m_game.GetObjectHost().OpenNotebook();
            }
            break;
        default: break;
        }
        return;
    }

    // Combine hints come before the location passes but are skipped in a hidden-object scene that
    // has items, where the press goes straight to those passes.
    if (m_game.GetHints().AreCombineHintsOn() && pCurrent != nullptr && !bHiddenObjectMode) {
        list.Clear();
        if (list.AddCombineHints(true)) {
            // A true result from AddCombineHints is taken to mean at least one entry, which
            // front() requires. The first pair is used here rather than a random pick.
            const CQuestHintEntry pair = list.GetEntries().front();
            Engine::CRefPtr<CInventoryPanel> pInventory = m_game.GetInventory();
            // Scrolling is needed only when the panel cannot show everything: 7 items with 6
            // visible bring the pair into view, while 6 items with 6 visible are left alone.
            if (pInventory && static_cast<int32_t>(pInventory->GetItems().size()) > pInventory->GetVisibleCount())
                pInventory->BringIntoView(pair.GetData(), pair.GetObject2());
            // Both items are passed by address in the value argument with no object given, one
            // call for each half of the pair. The results are not looked at, so the charge is
            // spent either way.
            list.ShowObjectHint(nullptr, reinterpret_cast<intptr_t>(pair.GetData()), true);
            list.ShowObjectHint(nullptr, reinterpret_cast<intptr_t>(pair.GetObject2()), true);
            m_game.GetHints().SetCharge(0.0f);
            m_game.GetHints().MarkCombineHintShown();
            return;
        }
    }

    // The order of these values is the priority of the hints. The first pass that yields a pick
    // ends the press, so a hint to another location appears only when the three passes before it
    // gave nothing.
    enum EPass { kObjects, kActionObjects, kInventoryUse, kLocations, kPassCount };
    for (int32_t nPass = kObjects; nPass < kPassCount; ++nPass) {
        list.Clear();
        std::vector<CQuestLocationController*> visited;
        // The conditional operator evaluates just the chosen branch, so each pass runs a single
        // search on the list cleared above.
        const bool bFound = nPass == kObjects         ? list.AddLocationObjectHints(pCurrent, true)
                            : nPass == kActionObjects ? list.AddActionObjectHints(pCurrent, true)
                            : nPass == kInventoryUse  ? list.AddInventoryUseHints(pCurrent, true)
                                                      : list.AddLocationHints(pCurrent, visited, true);
        if (!bFound)
            continue;
        list.Reset();
        const int32_t nPick = list.PickRandomTop(Engine::GetGlobalRandom());
        if (nPick < 0)
            continue;
        const CQuestHintEntry entry = list.GetOrdered(nPick);
        // Only the inventory pass has an item to go with the object, and it travels as an address;
        // the other passes send 0.
        const intptr_t nValue = nPass == kInventoryUse ? reinterpret_cast<intptr_t>(entry.GetData()) : 0;
        // ShowObjectHint stands first so that it runs in every pass. The charge is kept when it
        // reports false, and also when the first pass merely led to an object for which
        // IsMerelyClickable holds.
        if (list.ShowObjectHint(entry.GetObject(), nValue, false) &&
            (nPass != kObjects || !m_game.IsMerelyClickable(entry.GetObject())))
            m_game.GetHints().SetCharge(0.0f);
        // The location pass is logged as "GAME" even from a hidden-object scene; the three earlier
        // passes use "HO" there.
        const char* pScene =
            nPass != kLocations && pCurrent != nullptr && pCurrent->IsHiddenObjectScene() ? "HO" : "GAME";
        WriteHintSurvey(HintSurveyObjectKey(nChapter, pScene, GetHintsPressed(), pCurrent, entry.GetObject()),
                        m_game.GetProgress().GetPlayTime());
        return;
    }
    // Reached when no pass produced a pick. The charge is untouched, so finding nothing costs the
    // player no recharge.
    WriteHintSurvey(Engine::CString::Format("CHAPTER%i_HINT_PRESSED_IN_GAME_%i_LOCATION_<%s>_NOTHING_TO_DO", nChapter,
                                            GetHintsPressed(), locationName.CStr()),
                    m_game.GetProgress().GetPlayTime());
}

void CPartHintButton::PlayAutoHint(bool bMayOpenMap, double fGameTime, double fGameStep)
{
    // The request is only read here and stays set until EndAutoHintStep, so a second call within
    // the same step would act again.
    if (!m_game.GetHints().IsAutoHintNow())
        return;
    if (!m_game.GetEnvironment().IsAutoPlayActive()) {
        OnHintPressed();
        return;
    }
    // Pending connectors are finished before the step is chosen, because UpdateAutoPlay returns
    // without a choice while the game part is busy or has pending work.
    m_game.GetConnectors().FinishPending(false, fGameTime, fGameStep);
    Engine::Geometry::CVector2 point;
    CQuestObject* pObject = nullptr;
    bool bFound = false;
    UpdateAutoPlay(point, pObject, bFound);
    if (pObject != nullptr) {
        // Rounding goes to the nearest pixel, halves away from zero, so 12.5 becomes 13 where a
        // plain cast would give 12. The pointer is moved before the click is delivered.
        m_game.GetFrameSteps().MoveMouseTo(static_cast<int32_t>(std::lround(point.x)),
                                           static_cast<int32_t>(std::lround(point.y)));
        pObject->OnClick(fGameTime, fGameStep);
    } else if (!bFound && bMayOpenMap) {
        m_game.GetNavigation().GoToChapterMap(fGameTime, fGameStep);
    }
}

void CPartHintButton::StartHintsAtButton()
{
    Engine::Geometry::CVector2 start;
    // The last argument asks for place coordinates, and the null pointers skip the inventory part.
    GetHudControlPosition(start, nullptr, nullptr, nullptr, false);
    m_game.GetHints().SetStartPoint(start);
}

void CPartHintButton::UpdateAutoPlay(Engine::Geometry::CVector2& point, CQuestObject*& pObject, bool& bFound)
{
    // Object and flag are cleared before the first return, so each early exit reports no target.
    // The point is not cleared and has a meaning only when bFound comes back true.
    pObject = nullptr;
    bFound = false;
    if (!m_game.GetEnvironment().IsAutoPlayActive())
        return;
    CQuestLocationController* pCurrent = m_game.GetCurrentLocation();
    if (pCurrent == nullptr || m_game.IsBusy() || m_game.HasPendingWork())
        return;
    CQuestHintList& list = m_game.GetHintList();
    if (!list.Search(pCurrent, true)) {
        // A location whose block has a true "Cutscene" property stays quiet when nothing can be
        // done; one without a block does get the reaction.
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
    // A page hint or a solvable puzzle is not played out: the active puzzle is marked completed at
    // once and the step ends with no target. A page hint without an active puzzle does nothing.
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
        point = {static_cast<float>(entry.GetValue1()), static_cast<float>(entry.GetValue2())};
        bFound = true;
        CompleteHintedPut(entry.GetData());
        break;
    case CQuestHintEntry::kKindObject:
        // On this branch the object stays null while bFound becomes true, so PlayAutoHint does not
        // click the hinted object as well.
        if (m_game.IsMerelyClickable(entry.GetObject())) {
            // The way back goes through the HUD's back command.
            if (m_game.GetHud().GetHudDialog())
                m_game.GetHud().GetHudDialog()->AnswerMenu(kHintBackCommand);
            bFound = true;
        } else if (entry.GetObject() != nullptr) {
            pObject = entry.GetObject();
            point = HintStepScreenPositionOf(*pObject, m_game.GetFrame().GetViewTransform());
            bFound = true;
        }
        break;
    case CQuestHintEntry::kKindObjectPair:
        // The pair is only selected in the inventory. No point or object is reported, so bFound
        // remains false.
        if (Engine::CRefPtr<CInventoryPanel> pInventory = m_game.GetInventory();
            pInventory && m_game.GetHints().AreCombineHintsOn())
            pInventory->SelectItems(entry.GetData(), entry.GetObject2());
        break;
    default: break;
    }
    // An inactive object is withdrawn and auto-play is switched off, so later steps return at the
    // first check instead of picking again.
    if (pObject != nullptr && !pObject->IsActive()) {
        pObject = nullptr;
        bFound = false;
        m_game.GetEnvironment().SetAutoPlayActive(false);
    }
}

int32_t CPartHintButton::GetHintsPressed() const { return m_game.GetHints().GetPresses(); }

Engine::CRefPtr<CBaseControl> CPartHintButton::GetControl() const
{
    return m_game.GetHud().GetHudDialog() ? m_game.GetHud().GetHudDialog()->FindChild(1004) : nullptr;
}

void CPartHintButton::GetHudControlPosition(Engine::Geometry::CVector2& out, const CQuestObject* pReference,
                                            Engine::Geometry::CVector2* pOut1, Engine::Geometry::CVector2* pOut2,
                                            bool bScreenSpace) const
{
    // Without a button the point remains (0, 0), and it still passes through the window matrix
    // below when place coordinates are asked for.
    out = {};
    if (const Engine::CRefPtr<CBaseControl> pButton = GetControl()) {
        const Engine::Geometry::CIntRect rect = pButton->GetScreenOffset();
        out = {static_cast<float>((rect.left + rect.right) / 2), static_cast<float>((rect.top + rect.bottom) / 2)};
    }
    if (!bScreenSpace)
        out = m_game.GetSpaces().GetWindow().TransformPoint(out);
    if (pOut1 == nullptr && pOut2 == nullptr)
        return;
    Engine::Geometry::CVector2 point;
    // A missing inventory or reference object leaves this point at (0, 0), and the outputs
    // requested below are written all the same.
    if (m_game.GetWindows().GetInventory() && pReference != nullptr) {
        const Engine::Geometry::CPoint screen = m_game.GetWindows().GetInventory()->GetItemScreenPosition(pReference);
        point = {static_cast<float>(screen.x), static_cast<float>(screen.y)};
    }
    if (pOut2 != nullptr)
        *pOut2 = point;
    if (pOut1 != nullptr)
        *pOut1 = bScreenSpace ? point : m_game.GetSpaces().GetWindow().TransformPoint(point);
}

void CPartHintButton::UpdateHintCharge(double fGameTime, double fGameStep)
{
    if (m_game.GetCurrentLocation() == nullptr)
        return;
    const bool bMayCelebrate = m_game.IsHudShown();
    // The fader is updated ahead of the busy check, so running fades go on while the charge stands
    // still.
    if (m_game.GetHud().GetFader())
        m_game.GetHud().GetFader()->Update(fGameTime, fGameStep);
    Engine::CRefPtr<CBaseControl> pButton = GetControl();
    // While the game is busy or in a transition the button is disabled and the charge keeps its
    // value. Charging resumes from there, and the end of this method sets the button's state
    // again.
    if (m_game.IsBusy() || m_game.IsTransitionLive()) {
        if (pButton)
            SetDisabled(*pButton, true);
        return;
    }

    const bool bHiddenObjectScene = m_game.GetCurrentLocation()->IsHiddenObjectSceneWithItems();
    const bool bExpert = m_game.IsExpertMode();
    const char* pSetting = bExpert ? (bHiddenObjectScene ? "expert_hint_charge_in_ho_time" : "expert_hint_charge_time")
                                   : (bHiddenObjectScene ? "hint_charge_in_ho_time" : "hint_charge_time");
    // The setting is the number of seconds for a full charge, turned into charge per second: 40
    // gives 0.025, so a step of 0.5 seconds adds 0.0125. With cheats active a full charge takes
    // one second.
    float fRate = 1.0f / static_cast<float>(m_game.GetSetting(pSetting));
    if (m_game.GetEnvironment().AreCheatsActive())
        fRate = 1.0f;

    // The value before this step's growth is kept so that the moment of becoming full can be
    // recognised below.
    const float fOld = m_game.GetHints().GetCharge();
    m_game.GetHints().AddCharge(fRate * static_cast<float>(fGameStep));
    if (m_game.GetHud().GetFader())
        m_game.GetHud().GetFader()->SetProgress(m_game.GetHints().GetCharge());

    // This comes after the old charge was stored, so filling it by key also counts as becoming
    // full and sets off the ready effects in the same step.
    if (m_game.GetEnvironment().AreCheatsActive() && m_game.KeyWentDown(Engine::KEY_F2)) {
        for (CQuestObject* pObject : m_game.GetChapter().GetQuestObjects())
            if (pObject->IsHintTarget() && pObject->IsActive() && pObject->GetLocation() == m_game.GetCurrentLocation())
                pObject->LightHintGlow();
        m_game.GetHints().SetCharge(1.0f);
    }

    // The exact comparison works because AddCharge clamps to 1.0f: 0.99 plus 0.02 is stored as
    // 1.0f. The next step starts with an old value of 1, so the sound and the emitter come once
    // per recharge.
    if (fOld != 1.0f && m_game.GetHints().GetCharge() == 1.0f) {
        if (bMayCelebrate) {
            if (Engine::CRefPtr<Engine::Sound::CSampleBankFile> pBank = m_game.GetCommonSampleBank();
                pBank && pBank->HasSample("hidden_hint_charge"))
                pBank->PlayFx("hidden_hint_charge");
            if (pButton) {
                Engine::CRefPtr<Engine::CGlimEmitterInstance> pEmitter =
                    m_game.GetNavigation().CreateAbsEmitter("hint_ready");
                CentreOf(*pButton, pEmitter->m_fX, pEmitter->m_fY);
                pEmitter->m_fZ = 0.0f;
            }
        }
        // This lies outside the HUD check, so the fader gets its target even when the sound and
        // the emitter are left out.
        if (m_game.GetHud().GetFader())
            SceneFaderSetTarget(*m_game.GetHud().GetFader(), 1, fGameTime);
    }
    if (pButton)
        SetDisabled(*pButton, m_game.GetHints().GetCharge() != 1.0f);
    // Unlike the block above, this holds on each step at full charge. It restores target 1 once no
    // fade is running, also when the charge was already full at the start of the step.
    if (m_game.GetHints().GetCharge() == 1.0f && m_game.GetHud().GetFader() && !m_game.GetHud().GetFader()->IsFading())
        SceneFaderSetTarget(*m_game.GetHud().GetFader(), 1, fGameTime);
    // The button's picture fills with the charge inside its border.
    if (auto* pHintButton = Engine::DynamicCast<CPuzzleHintButton>(pButton.Get())) {
        pHintButton->ShowCharge(m_game.GetHints().GetCharge(), m_game.GetSettingInt("hint_border_width"));
    }
}

void CPartHintButton::UpdateHintGlow(bool bClockRuns, double fStep)
{
    // Returning before the timer advances freezes the countdown in expert mode and in flagged
    // scenes; it does not run on unseen.
    if (m_game.IsExpertMode() ||
        (m_game.GetCurrentLocation() != nullptr && m_game.GetCurrentLocation()->HasFlaggedScene()))
        return;
    if (m_game.GetClocks().GetGameTweens() && bClockRuns)
        m_game.GetHints().AdvanceGlowTimer(static_cast<float>(fStep));
    // The timer has to fall below 0; exactly 0 still waits. When one of the other conditions holds
    // the glow back, the timer stays negative, so the glow comes on the first update after they
    // clear.
    if (!(m_game.GetHints().GetGlowTimer() < 0.0f) || m_game.GetFrame().GetCharacterDim() != 0.0f ||
        m_game.GetCurrentLocation() == nullptr || m_game.GetCurrentLocation()->GetActiveLogicObject())
        return;
    // The tutorial leads the player's eye while it runs.
    if (m_game.IsLive(m_game.GetWindows().GetTutorial().Get()) && !m_game.GetWindows().GetTutorial()->IsFinished())
        return;
    m_game.ChooseSparkleObject();
    // With cheats active these values stand, giving a glow every second without variation.
    float fPeriod = 1.0f;
    float fSpread = 0.0f;
    if (!m_game.GetEnvironment().AreCheatsActive()) {
        fPeriod = static_cast<float>(m_game.GetSetting("game_hint_glim_period"));
        fSpread = static_cast<float>(m_game.GetSetting("game_hint_glim_pediod_delta"));
    }
    Engine::CRandom& random = Engine::GetGlobalRandom();
    const float u1 = static_cast<float>(random.Next()) / 4294967295.0f;
    const float u2 = static_cast<float>(random.Next()) / 4294967295.0f;
    // The difference of two draws between 0 and 1 varies the wait symmetrically, with values near
    // the period the most frequent. A period of 20 and a spread of 5 give 15 to 25; draws of 0.9
    // and 0.3 give 20 + 5 * 0.6 = 23.
    m_game.GetHints().SetGlowTimer(fPeriod + fSpread * (u1 - u2));
}

void CPartHintButton::UpdateHintOverlay(bool bShown, const std::vector<int32_t>& ids, double fGameTime,
                                        double /*fGameStep*/)
{
    if (!m_game.GetResources().GetCommonPlace())
        return;
    PlaceSDK::CPlaceFile& place = *m_game.GetResources().GetCommonPlace();
    if (m_game.GetHud().GetFader())
        for (const int32_t nIndex :
             {m_game.GetHud().GetFader()->GetCurrent(), m_game.GetHud().GetFader()->GetPrevious()}) {
            const CSceneFaderEntry& entry = m_game.GetHud().GetFader()->GetEntry(nIndex);
            if (!entry.m_sName.IsEmpty())
                place.SetSubSceneTimeByName(entry.m_sName.CStr(), entry.m_dAnimTime);
        }
    PlaceSDK::CPlaceLayerInstance* pLayer = place.FindLayer("hint");
    if (pLayer == nullptr)
        return;
    PlaceSDK::CPlaceLayer& layer = *pLayer->GetLayer();
    for (PlaceSDK::CPlaceObject* pObject : layer.GetObjects())
        pObject->SetFlag(8, !bShown);
    if (!bShown) {
        // The overlay's effect starts afresh when it shows again: its clock marks and those of each of its emitters
        // are reset.
        PlaceSDK::CPlaceObjectInstance* pInstance = PlaceSDK::CPlaceFile::FindObject(layer, "hint");
        // The pointer is null when the layer has no such instance or its object is of another
        // type; the reset is then skipped.
        auto* pHint =
            pInstance != nullptr ? dynamic_cast<PlaceSDK::CPlaceGlimObject*>(&pInstance->GetObject()) : nullptr;
        if (PlaceSDK::CPlaceEmitterRuntime* pRuntime = pHint != nullptr ? pHint->GetEmitter() : nullptr) {
            pRuntime->m_fLastSpawnTime = -1.0f;
            for (PlaceSDK::SPlaceEmitterSlot& slot : pRuntime->GetSlots())
                slot.fLastUpdateAge = -1.0f;
        }
        return;
    }
    // Only the shown overlay needs a scene; the hiding above has already returned by this point.
    if (place.GetScene() == nullptr)
        return;
    // The overlay plays "hint" and the "hint_%i" scene of every marker shown now on the game clock.
    place.SetSubSceneTimeByName("hint", fGameTime);
    // An id of 3 drives the scene "hint_3". All of them receive the same time as "hint", so they
    // run in step with it.
    for (const int32_t nId : ids)
        place.SetSubSceneTimeByName(Engine::CString::Format("hint_%i", nId).CStr(), fGameTime);
}

void CPartHintButton::ReleaseObjectEffects(CQuestLocationController* pLocation)
{
    if (pLocation == nullptr)
        return;
    pLocation->ClearShownHints();
    pLocation->ClearHintVisuals();
}

// The zero times have no effect, since the hidden path returns before the game time is used.
void CPartHintButton::HideHintOverlay() { UpdateHintOverlay(false, {}, 0.0, 0.0); }
