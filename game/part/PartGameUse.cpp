// Using the selected item on a quest object, clicking it, taking it into the inventory, the texts of wrong uses and
// clicks, and the queries other code asks before it takes input.

#include "engine/app/GameApplication.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/Logger.h"
#include "engine/sound/SampleBank.h"
#include "game/dialogs/QuestTutorial.h"
#include "game/logic/QuestLogicController.h"
#include "game/part/PartGame.h"
#include "game/quest/QuestObject.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceObject.h"

#include <cstdlib>
#include <cstring>

using LogicSDK::CLogicBlock;
using LogicSDK::CLogicConnector;

namespace {

// Bit set in a connector's m_nFlags once a use or click has gone through it. It is always OR-ed
// in, so the other bits of the field keep their values.
constexpr uint8_t kUseConnectorFired = 0x02;
// Id of the first crystal achievement. Later sets take the ids that follow it, so with six sets
// the range is 501 to 506.
constexpr int32_t kCrystalSetAchievement = 501;
constexpr int32_t kCrystalSets = 6;


// Gives the master of the object's block, or null when the object has no block. The searches below
// compare masters on both ends of a link, so two blocks count as the same one when they share a
// master.
CLogicBlock* MasterOf(const CQuestObject& object)
{
    return object.GetObjectBlock() != nullptr ? object.GetObjectBlock()->GetMaster() : nullptr;
}

// Walks the output connectors of all lists of the block. The visitor cannot stop the walk, so a
// caller that wants the first or the last match has to arrange that itself. The block must not be
// null.
template <class F>
void UseForEachOutput(CLogicBlock* pBlock, F visit)
{
    for (int32_t nList = 0; nList < pBlock->GetListCount(); ++nList) {
        LogicSDK::CLogicConnectorList* pList = pBlock->GetList(nList);
        for (int32_t i = 0; i < CLogicBlock::GetOutputConnectorCount(pList); ++i)
            visit(CLogicBlock::GetOutputConnector(pList, i));
    }
}

template <class F>
void UseForEachInput(CLogicBlock* pBlock, F visit)
{
    for (int32_t nList = 0; nList < pBlock->GetListCount(); ++nList) {
        LogicSDK::CLogicConnectorList* pList = pBlock->GetList(nList);
        for (int32_t i = 0; i < CLogicBlock::GetInputConnectorCount(pList); ++i)
            visit(CLogicBlock::GetInputConnector(pList, i));
    }
}

// Tells a root block, which nothing leads into, from one that waits for others. FindClickConnector
// uses this to recognise actions that a plain click may start.
bool HasInputs(CLogicBlock* pBlock)
{
    bool bAny = false;
    UseForEachInput(pBlock, [&](CLogicConnector*) { bAny = true; });
    return bAny;
}

// Writes only while survey logging is switched on. The key is formatted by the caller beforehand
// either way.
void WriteSurvey(const Engine::CString& key, double fValue)
{
    Engine::CLogger& log = Engine::CLogger::GetInstance();
    if (log.GetSurveyLogging())
        log.Printf("SURVEY: %s = %f", key.CStr(), fValue);
}

}  // namespace

// Looks for a path of two links: from the item's block to an action block, and from that action to
// the target's block. For example, with links key to open and open to door, using the key on the
// door gives open. Null means that one of the objects has no logic block or that no action joins
// them.
CLogicBlock* CPartInteraction::FindUseActionBlock(const CQuestObject& item, const CQuestObject& target, bool bMarkFired)
{
    CLogicBlock* pItemBlock = MasterOf(item);
    CLogicBlock* pTargetBlock = MasterOf(target);
    if (pItemBlock == nullptr || pTargetBlock == nullptr)
        return nullptr;
    CLogicBlock* pAction = nullptr;
    UseForEachOutput(pItemBlock, [&](CLogicConnector* pToAction) {
        CLogicBlock* pCandidate = pToAction->m_pTarget->GetBlock()->GetMaster();
        UseForEachOutput(pCandidate, [&](CLogicConnector* pToObject) {
            // Blocks are matched by their masters, as pTargetBlock is itself a master.
            if (pToObject->m_pTarget->GetBlock()->GetMaster() != pTargetBlock)
                return;
            // Both links of the path are marked, but only for a real use. CanInteractWith passes
            // false, so merely asking leaves the connector flags untouched.
            if (bMarkFired) {
                pToAction->m_nFlags |= kUseConnectorFired;
                pToObject->m_nFlags |= kUseConnectorFired;
            }
            // The walk goes on after a match. If several actions join the pair, the last one is
            // returned, while the links of each of them are marked.
            pAction = pCandidate;
        });
    });
    return pAction;
}

// Finds the first link into the target whose source block has no inputs of its own, that is, an
// action depending on nothing before it. Returning the connector instead of the block lets the
// caller mark it as fired and still reach the action through m_pSource.
CLogicConnector* CPartInteraction::FindClickConnector(const CQuestObject& target)
{
    CLogicBlock* pBlock = MasterOf(target);
    if (pBlock == nullptr)
        return nullptr;
    CLogicConnector* pFound = nullptr;
    // An init block has no inputs either, but it runs at the chapter's or the scene's start, never on a click
    // (a hidden-object item is enabled by one and picked up by its root action).
    UseForEachInput(pBlock, [&](CLogicConnector* pConnector) {
        CLogicBlock* pSource = pConnector->m_pSource->GetBlock()->GetMaster();
        // The null test keeps the first match, since the walk itself cannot be cut short.
        if (pFound == nullptr && !HasInputs(pSource) && Engine::DynamicCast<LogicSDK::CLogicInitBlock>(pSource) == nullptr)
            pFound = pConnector;
    });
    return pFound;
}

// Tries the selected item on the target first, and treats the event as a plain click when no item
// applies. A use that fails ends here and does not fall through to the click. Each path either
// triggers one action block and marks an action as executed, or counts a mistake and shows a text.
// A target without a logic block is ignored.
void CPartInteraction::ApplySelectedObject(CQuestObject* pTarget, double fNow, double fDt)
{
    CLogicBlock* pTargetBlock = MasterOf(*pTarget);
    if (pTargetBlock == nullptr)
        return;
    CQuestObject* pItem = m_game.m_windows.GetInventory() ? m_game.m_windows.GetInventory()->GetSelected() : nullptr;
    Engine::CRefPtr<CQuestTutorial> pTutorial = m_game.GetTutorial();
    // The liveness test must come first, because IsFinished is called through the pointer.
    const bool bTutorial = m_game.IsLive(pTutorial.Get()) && !pTutorial->IsFinished();
    const int32_t nChapter = m_game.GetChapterOrdinal();

    // A target with CanApplySelectedObject set skips the use branch, so it reacts to a click even
    // while an item is selected.
    if (pItem != nullptr && MasterOf(*pItem) != nullptr &&
        !ReadBoolProperty(pTargetBlock->m_properties, "CanApplySelectedObject", false)) {
        if (CLogicBlock* pAction = FindUseActionBlock(*pItem, *pTarget, true)) {
            if (bTutorial)
                pTutorial->CheckApplyObject(pTarget, nullptr);
            if (m_game.m_chapter.GetCurrentLocation() != nullptr)
                m_game.m_chapter.GetCurrentLocation()->ClearObjectHints(pTarget);
            m_game.m_connectors.TriggerActionBlock(pAction, pItem, pTarget, true, fNow, fDt);
            m_game.m_pending.MarkActionExecuted();
            return;
        }
        // With messages disabled a wrong use is silent: nothing is counted or logged, and the item
        // stays selected.
        if (pTarget->AreMessagesDisabled())
            return;
        m_game.m_progress.CountIncorrectUse();
        WriteSurvey(Engine::CString::Format("CHAPTER%i_INCORRECT_USE_<%s>_TO_<%s>", nChapter,
                                            MasterOf(*pItem)->m_sName.CStr(), pTargetBlock->m_sName.CStr()),
                    m_game.m_progress.GetPlayTime());
        const Engine::CString text = PickIncorrectUseMessage();
        // The inventory needs no null test here, since pItem was obtained from it.
        m_game.m_windows.GetInventory()->CancelSelection(true);
        m_game.GetLogicHost().ShowFailFeedback(text, 0, 0);
        return;
    }

    if (CLogicConnector* pConnector = FindClickConnector(*pTarget)) {
        pConnector->m_nFlags |= kUseConnectorFired;
        // No item takes part in a click, hence the null. The flag after the target tells whether
        // the target belongs to the location now open; the use branch passes true outright.
        m_game.m_connectors.TriggerActionBlock(pConnector->m_pSource->GetBlock()->GetMaster(), nullptr, pTarget,
                                               pTarget->GetLocation() == m_game.m_chapter.GetCurrentLocation(), fNow,
                                               fDt);
        if (m_game.m_chapter.GetCurrentLocation() != nullptr)
            m_game.m_chapter.GetCurrentLocation()->ClearObjectHints(pTarget);
        if (bTutorial)
            pTutorial->CheckApplyObject(pTarget, nullptr);
        m_game.m_pending.MarkActionExecuted();
        // A click that worked may still have a text of its own. It goes through the same feedback
        // call as a failure, but no mistake is counted.
        if (!pTarget->AreMessagesDisabled() && !pTarget->GetClickMessage().IsEmpty())
            m_game.GetLogicHost().ShowFailFeedback(pTarget->GetClickMessage(), 0, 0);
        return;
    }
    if (pTarget->AreMessagesDisabled())
        return;
    // Reached only when neither a use nor a click action was found and the target allows messages.
    m_game.m_progress.CountIncorrectClick();
    WriteSurvey(Engine::CString::Format("CHAPTER%i_INCORRECT_CLICK_<%s>", nChapter, pTargetBlock->m_sName.CStr()),
                m_game.m_progress.GetPlayTime());
    // The click message is kept in the active locale's text already.
    m_game.GetLogicHost().ShowFailFeedback(
        !pTarget->GetClickMessage().IsEmpty() ? pTarget->GetClickMessage() : PickIncorrectClickMessage(), 0, 0);
}

// Answers whether a use or a click would find an action, without marking connectors or triggering
// anything. The object pointer must not be null, while an object without a logic block gives
// false.
bool CPartInteraction::CanInteractWith(const CQuestObject* pObject) const
{
    CLogicBlock* pBlock = MasterOf(*pObject);
    if (pBlock == nullptr)
        return false;
    const CQuestObject* pItem =
        m_game.m_windows.GetInventory() ? m_game.m_windows.GetInventory()->GetSelected() : nullptr;
    // With an item selected only the use counts. A click action on the target does not make the
    // answer true unless CanApplySelectedObject is set.
    if (pItem != nullptr && !ReadBoolProperty(pBlock->m_properties, "CanApplySelectedObject", false))
        return FindUseActionBlock(*pItem, *pObject, false) != nullptr;
    return FindClickConnector(*pObject) != nullptr;
}

// The format must hold one %i, which is filled with numbers from 1 upwards. nPrevious carries the
// last number in and the chosen one out; it is left unchanged when the locale has no such text.
Engine::CString CPartInteraction::PickRandomMessage(const char* pFormat, int32_t& nPrevious)
{
    Engine::CLocaleManager& locale = m_game.GetEnvironment().GetLocaleManager();
    int32_t nCount = 0;
    // Counting stops at the first missing number, so the texts must be numbered without gaps. With
    // 1, 2 and 4 present the count is 2, and text 4 is never picked.
    while (locale.FindStringPtr(Engine::CString::Format(pFormat, nCount + 1)) != nullptr)
        ++nCount;
    // A locale without any of the texts shows none.
    if (nCount == 0)
        return Engine::CString();
    // The result goes straight into the string key, so it has to lie between 1 and nCount.
    nPrevious = m_game.m_input.PickMessageNumber(nCount, nPrevious);
    return locale.FindString(Engine::CString::Format(pFormat, nPrevious));
}

namespace {

// Wraps the pick between reading and storing the last number for this kind. Wrong uses and wrong
// clicks therefore remember their last texts separately.
Engine::CString PickFailMessage(CPartInteraction& part, CPartInput& input, const char* pFormat,
                                CPartInput::EFailMessage kind)
{
    int32_t nPrevious = input.GetPreviousMessage(kind);
    Engine::CString text = part.PickRandomMessage(pFormat, nPrevious);
    input.SetPreviousMessage(kind, nPrevious);
    return text;
}

}  // namespace

Engine::CString CPartInteraction::PickIncorrectUseMessage()
{
    return PickFailMessage(*this, m_game.m_input, "INCORRECT_USE_MESSAGE_%i", CPartInput::EFailMessage::IncorrectUse);
}

Engine::CString CPartInteraction::PickIncorrectClickMessage()
{
    return PickFailMessage(*this, m_game.m_input, "INCORRECT_CLICK_MESSAGE_%i",
                           CPartInput::EFailMessage::IncorrectClick);
}

// Shows the text, plays a sound and starts a glow over the text control. Each of these steps is
// skipped alone when its dialog, bank or effects are absent. nWrongCombine only selects the sound.
void CPartConnectors::ShowFailFeedback(const Engine::CString& text, int32_t nHold, int32_t nWrongCombine)
{
    // A message that asks to be held gives way to one already held. One with nHold 0 always
    // replaces the text, and the last line then releases the hold.
    if (m_game.m_transition.IsMessageHeld() && nHold != 0)
        return;
    m_game.m_messages.SetFloatingText(text);
    if (m_game.m_hud.GetHudDialog()) {
        if (Engine::CRefPtr<Engine::Controls::CBaseControl> pText = m_game.m_hud.GetHudDialog()->FindChild(1006))
            pText->SetText(text);
    }
    if (Engine::CRefPtr<Engine::Sound::CSampleBankFile> pBank = m_game.GetCommonSampleBank()) {
        const char* pSound = nWrongCombine != 0 ? "wrong_combine" : "quest_fail";
        if (pBank->HasSample(pSound))
            pBank->PlayFx(pSound);
    }
    if (m_game.m_clocks.GetUiTweens() && m_game.m_resources.GetCreatedAbsEffects() && m_game.m_pGameApp != nullptr &&
        m_game.m_hud.GetHudDialog()) {
        if (Engine::CRefPtr<Engine::Controls::CBaseControl> pText = m_game.m_hud.GetHudDialog()->FindChild(1006)) {
            const Engine::Geometry::CIntRect& rect = pText->m_rcWindow;
            const CGameSettings& settings = m_game.m_pGameApp->GetGameSettings();
            Engine::CRefPtr<Engine::CGlimEmitterInstance> pEmitter = m_game.m_navigation.CreateAbsEmitter("quest_fail");
            if (pEmitter) {
                // The centre is computed in integers before the cast, so half a pixel is dropped.
                // With left 100, right 301 and a delta of 10 the glow stands at 210.
                pEmitter->m_fX = static_cast<float>((rect.left + rect.right) / 2 + settings.GetInt("quest_fail_glim_delta_x"));
                pEmitter->m_fY = static_cast<float>((rect.top + rect.bottom) / 2 + settings.GetInt("quest_fail_glim_delta_y"));
                pEmitter->m_fZ = 0.0f;
            }
        }
    }
    // Without an application there are no settings to read, so the show time kept with the
    // messages is used.
    m_game.m_messages.SetFloatingTime(m_game.m_pGameApp != nullptr
                                          ? m_game.m_pGameApp->GetGameSettings().GetFloat("message_max_show_time")
                                          : m_game.m_messages.GetFloatingShowTime());
    m_game.m_transition.SetMessageHeld(nHold != 0);
}

// Takes an object out of the scene by one of several routes: hidden-object item, panel item, coin,
// notebook page or direct flight to a cell. Each route sets bFlight, which decides at the end
// whether the object's pictures are hidden at once.
void CPartConnectors::PickupObject(CQuestObject* pObject, bool bFly, int32_t nDirect, int32_t nExtra)
{
    // A page is marked as taken further down, so a second call for the same page stops here before
    // any sound or flight.
    if (pObject->IsNotebookPageTaken())
        return;
    // A classic hidden object taken is found.
    if (pObject->IsClassicHiddenObject())
        pObject->SetFound(true);
    CLogicBlock* pBlock = MasterOf(*pObject);
    const bool bWithoutFly = pBlock != nullptr && ReadBoolProperty(pBlock->m_properties, "PickupWithoutFly", false);
    if (bFly && !bWithoutFly) {
        if (m_game.m_chapter.GetCurrentLocation() != nullptr)
            m_game.m_chapter.GetCurrentLocation()->ClearObjectHints(pObject);
        m_game.PlayInterfaceSound(pObject->IsHOItem() ? "hidden_part_found_fly_HO" : "hidden_part_found_fly");
    } else {
        // From here on bFly also reflects PickupWithoutFly, and the panel route below passes it on
        // to AddItem.
        bFly = false;
    }
    bool bFlight = false;
    Engine::CTweenNode* pTweens = m_game.m_clocks.GetGameTweens();
    if (pObject->IsHOItem()) {
        // To its word in the list (the centre of the word's box, in the panel's space where the flights run); a
        // location without a word list gives the point (0, 0), and the flight then aims at the item's place in the
        // location's picture list.
        if (m_game.m_windows.GetInventory()) {
            Engine::Geometry::CVector2 target{0.0f, 0.0f};
            if (m_game.m_chapter.GetCurrentLocation() != nullptr &&
                !m_game.m_chapter.GetCurrentLocation()->GetHOGroups().empty() &&
                !m_game.m_chapter.GetCurrentLocation()->IsPictureList()) {
                const Engine::Geometry::CPoint centre = m_game.m_windows.GetInventory()->GetClassicListSlotCenter(
                    m_game.m_chapter.GetCurrentLocation(), pObject);
                target = {static_cast<float>(centre.x), static_cast<float>(centre.y)};
            }
            pObject->FlyToInventory(pTweens, -1, 0, target, {-1.0f, -1.0f});
            m_game.m_windows.GetInventory()->AddPartInFlight(pObject);
        }
        // A hidden-object item counts as flying whatever bFly says.
        bFlight = true;
    } else if (nDirect == 0 && !pObject->IsCoin()) {
        // The panel places the item at once, or starts its own flight to the cell.
        if (m_game.m_windows.GetInventory())
            m_game.m_windows.GetInventory()->AddItem(pObject, bFly, nExtra != 0);
        pObject->SetInInventory(true);
        bFlight = bFly;
    } else if (pObject->IsCoin()) {
        // To the coin counter; the connectors waiting for the pickup count it when it lands.
        m_game.GetHudControls().FlyCoinToCounter(pObject);
        // Asked after the call, so a coin for which no flight was started is hidden at once like
        // other objects taken without one.
        bFlight = pObject->IsFlying();
    } else {
        // The property must be present as well as true for the object to count as a page.
        const bool bPage = pBlock != nullptr && HasLogicProperty(pBlock->m_properties, "NotebookPage") &&
                           ReadBoolProperty(pBlock->m_properties, "NotebookPage", false);
        if (bPage) {
            pObject->MarkNotebookPageTaken();
            m_game.PlayInterfaceSound("history_pickup");
            bFlight = true;
            // To the notebook button, in the panel's space where the flights run.
            Engine::Geometry::CVector2 target;
            if (m_game.m_hud.GetHudDialog())
                if (Engine::Controls::CBaseControl* pBook = m_game.m_hud.GetHudDialog()->FindChild(1005).Get()) {
                    const Engine::Geometry::CIntRect rect = pBook->GetScreenOffset();
                    // The button's offset is a screen rectangle, so its centre is taken through
                    // the inverse of the display's transform before it can serve as a flight
                    // target.
                    target = m_game.m_spaces.GetHudInverse().TransformPoint(
                        {static_cast<float>(rect.left + rect.right) / 2.0f,
                         static_cast<float>(rect.top + rect.bottom) / 2.0f});
                }
            if (m_game.m_windows.GetInventory())
                pObject->FlyToInventory(pTweens, -1, 0, target, {-1.0f, -1.0f});
        } else {
            // This route looks at PickupWithoutFly alone and does not ask for bFly.
            bFlight = !bWithoutFly;
            if (m_game.m_windows.GetInventory()) {
                bool bIsNew = false;
                // The cell is needed in both cases below, as the end of the flight or as the place
                // to appear. bIsNew is only there to receive the second result.
                const int32_t nCell = m_game.m_windows.GetInventory()->FindOrAddItem(pObject, bIsNew);
                if (bFlight)
                    pObject->FlyToInventory(pTweens, nCell, 0, {-1.0f, -1.0f}, {-1.0f, -1.0f});
                else
                    // Taken without a flight, the item comes into view in its cell and pulses there.
                    pObject->AppearInCell(nCell);
            }
        }
        // Covers pages and items flying to a cell. The hidden-object route has already registered
        // its flight itself.
        if (bFlight && m_game.m_windows.GetInventory())
            m_game.m_windows.GetInventory()->AddPartInFlight(pObject);
    }
    // Without a flight both place objects disappear now, even if the object normally keeps its
    // second one. With a flight the first is left alone, and only the second is hidden unless
    // KeepsSecondObject forbids it.
    if (!bFlight) {
        for (PlaceSDK::CPlaceObjectInstance* pPlaceObject : {pObject->GetPlaceObject(), pObject->GetSecondObject()}) {
            if (pPlaceObject != nullptr)
                pPlaceObject->GetObject().SetFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN, true);
        }
    } else if (pObject->GetSecondObject() != nullptr && !pObject->KeepsSecondObject()) {
        pObject->GetSecondObject()->GetObject().SetFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN, true);
    }
    pObject->MarkPickedUp();
}

// The pause and trophy room dialogs may exist while hidden, so they count only when shown. The
// others count as soon as they exist, and so does any character dimming other than zero.
bool CPartInteraction::IsBusyWith(bool /*bFlag*/) const
{
    const auto shown = [](const Engine::CRefPtr<CPuzzleDlg>& pDialog) {
        return pDialog && pDialog->IsShownInChain(true);
    };
    return m_game.m_dialogs.GetHiddenResult() || m_game.m_dialogs.GetNotebook() || m_game.m_dialogs.GetGuide() ||
           m_game.m_dialogs.GetCharacter() || shown(m_game.m_dialogs.GetPause()) ||
           (m_game.m_hud.GetTrophyRoomDialog() && m_game.m_hud.GetTrophyRoomDialog()->IsShownInChain(true)) ||
           m_game.m_dialogs.GetHintBalloon() || m_game.m_dialogs.GetSkipConfirm() || m_game.m_dialogs.GetCombine() ||
           m_game.m_frame.GetCharacterDim() != 0.0f;
}

// Unlike IsBusyWith, this also covers a pending or open location-complete dialog, a playing scene
// and the chapter-end and exit fades. It does not ask about the character dialog or its dimming.
bool CPartGame::IsInputBlocked() const
{
    const auto shown = [](const auto& pDialog) { return pDialog && pDialog->IsShownInChain(true); };
    return m_dialogs.IsLocationCompletePending() ||
           (m_windows.GetScenePlayer() && m_windows.GetScenePlayer()->IsScenePlaying(true)) ||
           m_dialogs.GetLocationComplete() || shown(m_hud.GetTrophyRoomDialog()) || m_dialogs.GetHiddenResult() ||
           m_dialogs.GetNotebook() || m_dialogs.GetGuide() || shown(m_dialogs.GetPause()) ||
           m_dialogs.GetHintBalloon() || m_fades.GetChapterEndFade() || m_fades.GetExitFade() ||
           m_dialogs.GetSkipConfirm() || m_dialogs.GetCombine();
}

// Passes the value to the active logic object of the current location and returns its answer.
// Without a location or an active object the result is false.
bool CPartInteraction::NotifyActiveLogicObject(intptr_t nValue)
{
    if (m_game.m_chapter.GetCurrentLocation() == nullptr)
        return false;
    Engine::CRefPtr<CQuestLogicObject> pPuzzle = m_game.m_chapter.GetCurrentLocation()->GetActiveLogicObject();
    return pPuzzle && pPuzzle->OnObjectEvent(nValue);
}

// Here the item goes first and the target second, whereas ApplySelectedObject passes the target
// first and null after it.
void CPartInteraction::NotifyTutorialApply(CQuestObject* pItem, CQuestObject* pTarget)
{
    Engine::CRefPtr<CQuestTutorial> pTutorial = m_game.GetTutorial();
    // The item taken up stands where the tutorial expects the object clicked.
    if (m_game.IsLive(pTutorial.Get()) && !pTutorial->IsFinished())
        pTutorial->CheckApplyObject(pItem, pTarget);
}

// Counts a crystal in the profile and in the progress. When the number found equals the number of
// crystal objects, one more set is completed and the next achievement in line is due.
void CPartInteraction::OnCrystalCollected()
{
    CQuestProfile* pProfile = m_game.m_pGameApp != nullptr ? m_game.m_pGameApp->GetProfileObject() : nullptr;
    if (pProfile != nullptr)
        ++pProfile->m_nSharedCounter;
    // Called before the checks, so the crystal is counted even without a profile or with
    // achievements switched off.
    const int32_t nFound = m_game.m_progress.CountCrystalFound();
    if (pProfile == nullptr || !m_game.GetEnvironment().AreAchievementsEnabled() ||
        nFound != m_game.m_frame.GetCrystalObjectCount())
        return;
    const int32_t nSets = pProfile->m_nAchievementCounterA;
    // Once six sets are recorded no further id is tried, which keeps the ids at 506 or below.
    if (nSets >= kCrystalSets)
        return;
    // With two sets recorded the id is 503. If the profile already has it, the unlock is skipped
    // but the set counter still moves on, so the next full set leads to 504.
    if (!pProfile->HasId(kCrystalSetAchievement + nSets))
        m_game.GetFrameSteps().UnlockAchievement(kCrystalSetAchievement + nSets);
    pProfile->m_nAchievementCounterA = nSets + 1;
}

// Needs the background control to be shown and the dialog's alpha to differ from zero, since a
// fully faded display still has its controls.
bool CPartInteraction::IsHudMessageShown() const
{
    if (!m_game.m_hud.GetHudDialog())
        return false;
    Engine::CRefPtr<Engine::Controls::CBaseControl> pBackground = m_game.m_hud.GetHudDialog()->FindChild(1008);
    // The message background fades with the heads-up display.
    return pBackground && pBackground->IsShownInChain(true) && m_game.m_hud.GetHudDialog()->GetAlpha() != 0.0f;
}

// The mark is taken before the save and handed back after it, so the two calls must stay around
// SaveChapterState. The value returned comes from resuming the timer and does not tell whether
// anything was saved; without an application the save is simply left out.
int64_t CPartInteraction::SaveProgress()
{
    Engine::CTimer* pTimer = m_game.GetAppTimer();
    const Engine::CTimer::CPauseMark mark = Engine::CTimer::MarkPause(pTimer);
    if (m_game.m_pGameApp != nullptr)
        m_game.m_pGameApp->SaveChapterState();
    return Engine::CTimer::ResumeFromMark(mark);
}

// The search belongs to the chapter, but whether locations come from XML is known to the progress
// part, so the two are joined here.
CQuestLocationController* CPartGame::FindLocationByPlaceFileName(const Engine::CString& name) const
{
    return m_chapter.FindLocationByPlaceFileName(name, m_progress.AreLocationsFromXml());
}

