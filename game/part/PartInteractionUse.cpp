// Using the selected item on a quest object, clicking it, the texts of wrong uses and clicks, the crystals
// collected, and the queries other code asks before it takes input.

#include "engine/app/GameApplication.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/Logger.h"
#include "engine/sound/SampleBank.h"
#include "game/dialogs/QuestTutorial.h"
#include "game/logic/QuestLogicController.h"
#include "game/part/LogicWalks.h"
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

// Bit in a connector's m_nFlags, set when the player's use or click goes through it. It is ORed
// in, so the connector's other flag bits survive.
constexpr uint8_t kUseConnectorFired = 0x02;
// The achievement ids run on from this one by the profile's set counter: counter 0 gives 501 and
// counter 5 gives 506. At 6, the value of kCrystalSets, no further id is handed out.
constexpr int32_t kCrystalSetAchievement = 501;
constexpr int32_t kCrystalSets = 6;

// Null means the object has no block in the logic, or its block has no master. The callers test
// for that before they walk connectors.
CLogicBlock* MasterOf(const CQuestObject& object)
{
    return object.GetObjectBlock() != nullptr ? object.GetObjectBlock()->GetMaster() : nullptr;
}

bool HasInputs(CLogicBlock* pBlock)
{
    bool bAny = false;
    ForEachInput(pBlock, [&](CLogicConnector*) { bAny = true; });
    return bAny;
}

void WriteSurvey(const Engine::CString& key, double fValue)
{
    Engine::CLogger& log = Engine::CLogger::GetInstance();
    if (log.GetSurveyLogging())
        log.Printf("SURVEY: %s = %f", key.CStr(), fValue);
}

// The number of the last text is kept per message kind, so wrong uses and wrong clicks each go
// through their own texts. PickRandomMessage changes nPrevious in place, and it has to be written
// back here or the next pick would start from a stale number. With no texts in the locale the
// number goes back unchanged.
Engine::CString PickFailMessage(CPartInteraction& part, CPartInput& input, const char* pFormat,
                                CPartInput::EFailMessage kind)
{
    int32_t nPrevious = input.GetPreviousMessage(kind);
    Engine::CString text = part.PickRandomMessage(pFormat, nPrevious);
    input.SetPreviousMessage(kind, nPrevious);
    return text;
}

}  // namespace

// Follows two connectors forwards: from the item's block to an action block, and from there to the
// target's block. Both lookups go through the masters, so the comparison is between master blocks.
// With bMarkFired false the graph is left untouched, which lets CanInteractWith ask the same
// question without side effects.
CLogicBlock* CPartInteraction::FindUseActionBlock(const CQuestObject& item, const CQuestObject& target, bool bMarkFired)
{
    CLogicBlock* pItemBlock = MasterOf(item);
    CLogicBlock* pTargetBlock = MasterOf(target);
    if (pItemBlock == nullptr || pTargetBlock == nullptr)
        return nullptr;
    CLogicBlock* pAction = nullptr;
    ForEachOutput(pItemBlock, [&](CLogicConnector* pToAction) {
        CLogicBlock* pCandidate = TargetOf(pToAction);
        ForEachOutput(pCandidate, [&](CLogicConnector* pToObject) {
            if (TargetOf(pToObject) != pTargetBlock)
                return;
            // The walk does not stop at a match. If two action blocks join the same item and
            // target, the connectors of both are marked, but the later one is returned and
            // triggered.
            if (bMarkFired) {
                pToAction->m_nFlags |= kUseConnectorFired;
                pToObject->m_nFlags |= kUseConnectorFired;
            }
            pAction = pCandidate;
        });
    });
    return pAction;
}

// A click is the action that needs nothing else: a source block of the target that has no inputs
// of its own. A source with an input, such as one fed by an item's block, is passed over. The
// first fitting connector in input order wins.
CLogicConnector* CPartInteraction::FindClickConnector(const CQuestObject& target)
{
    CLogicBlock* pBlock = MasterOf(target);
    if (pBlock == nullptr)
        return nullptr;
    CLogicConnector* pFound = nullptr;
    // An init block has no inputs either, but it runs at the chapter's or the scene's start, never on a click
    // (a hidden-object item is enabled by one and picked up by its root action).
    ForEachInput(pBlock, [&](CLogicConnector* pConnector) {
        CLogicBlock* pSource = SourceOf(pConnector);
        if (pFound == nullptr && !HasInputs(pSource) &&
            Engine::DynamicCast<LogicSDK::CLogicInitBlock>(pSource) == nullptr)
            pFound = pConnector;
    });
    return pFound;
}

// Carries out a click on pTarget and ends in one of three ways: the selected item's action runs,
// the plain click action runs, or the attempt is counted as wrong and answered with a text. An
// object without a logic block is ignored and costs the player nothing.
void CPartInteraction::ApplySelectedObject(CQuestObject* pTarget, double fNow, double fDt)
{
    CLogicBlock* pTargetBlock = MasterOf(*pTarget);
    if (pTargetBlock == nullptr)
        return;
    CQuestObject* pItem =
        m_game.GetWindows().GetInventory() ? m_game.GetWindows().GetInventory()->GetSelected() : nullptr;
    Engine::CRefPtr<CQuestTutorial> pTutorial = m_game.GetTutorial();
    const bool bTutorial = m_game.IsLive(pTutorial.Get()) && !pTutorial->IsFinished();
    const int32_t nChapter = m_game.GetChapterOrdinal();

    // When the target's CanApplySelectedObject property reads true, the selected item is
    // disregarded and the object is handled as a plain click. An item without a logic block falls
    // through to the click in the same way. CanInteractWith reads the same property, so keep the
    // two in step.
    if (pItem != nullptr && MasterOf(*pItem) != nullptr &&
        !ReadBoolProperty(pTargetBlock->m_properties, "CanApplySelectedObject", false)) {
        if (CLogicBlock* pAction = FindUseActionBlock(*pItem, *pTarget, true)) {
            if (bTutorial)
                pTutorial->CheckApplyObject(pTarget, nullptr);
            if (m_game.GetCurrentLocation() != nullptr)
                m_game.GetCurrentLocation()->ClearObjectHints(pTarget);
            m_game.GetConnectors().TriggerActionBlock(pAction, pItem, pTarget, true, fNow, fDt);
            m_game.GetPending().MarkActionExecuted();
            return;
        }
        // A target with messages disabled swallows the wrong use whole: no count, no survey line,
        // no text, and the item stays selected.
        if (pTarget->AreMessagesDisabled())
            return;
        m_game.GetProgress().CountIncorrectUse();
        WriteSurvey(Engine::CString::Format("CHAPTER%i_INCORRECT_USE_<%s>_TO_<%s>", nChapter,
                                            MasterOf(*pItem)->m_sName.CStr(), pTargetBlock->m_sName.CStr()),
                    m_game.GetProgress().GetPlayTime());
        const Engine::CString text = PickIncorrectUseMessage();
        // The inventory needs no null test here, because pItem could only have come from it.
        m_game.GetWindows().GetInventory()->CancelSelection(true);
        m_game.GetLogicHost().ShowFailFeedback(text, 0, 0);
        return;
    }

    // Reached with no usable item in hand, or when the target disregards the item. The connector
    // is marked before its source is triggered, as on the item's path.
    if (CLogicConnector* pConnector = FindClickConnector(*pTarget)) {
        pConnector->m_nFlags |= kUseConnectorFired;
        // No item takes part, hence the null. The flag tells whether the target stands in the
        // location now shown; the item's path passes true instead.
        m_game.GetConnectors().TriggerActionBlock(SourceOf(pConnector), nullptr, pTarget,
                                                  pTarget->GetLocation() == m_game.GetCurrentLocation(), fNow, fDt);
        if (m_game.GetCurrentLocation() != nullptr)
            m_game.GetCurrentLocation()->ClearObjectHints(pTarget);
        if (bTutorial)
            pTutorial->CheckApplyObject(pTarget, nullptr);
        m_game.GetPending().MarkActionExecuted();
        // A click that works can have a text too, and it uses the same feedback as the failures.
        // An object with an empty click message runs its action silently.
        if (!pTarget->AreMessagesDisabled() && !pTarget->GetClickMessage().IsEmpty())
            m_game.GetLogicHost().ShowFailFeedback(pTarget->GetClickMessage(), 0, 0);
        return;
    }
    if (pTarget->AreMessagesDisabled())
        return;
    m_game.GetProgress().CountIncorrectClick();
    WriteSurvey(Engine::CString::Format("CHAPTER%i_INCORRECT_CLICK_<%s>", nChapter, pTargetBlock->m_sName.CStr()),
                m_game.GetProgress().GetPlayTime());
    // The click message is kept in the active locale's text already.
    m_game.GetLogicHost().ShowFailFeedback(
        !pTarget->GetClickMessage().IsEmpty() ? pTarget->GetClickMessage() : PickIncorrectClickMessage(), 0, 0);
}

// Answers whether ApplySelectedObject would find an action, without marking connectors, counting
// mistakes or showing texts. With an item selected the click action is not considered, unless the
// target's property says to disregard the item.
bool CPartInteraction::CanInteractWith(const CQuestObject* pObject) const
{
    CLogicBlock* pBlock = MasterOf(*pObject);
    if (pBlock == nullptr)
        return false;
    const CQuestObject* pItem =
        m_game.GetWindows().GetInventory() ? m_game.GetWindows().GetInventory()->GetSelected() : nullptr;
    if (pItem != nullptr && !ReadBoolProperty(pBlock->m_properties, "CanApplySelectedObject", false))
        return FindUseActionBlock(*pItem, *pObject, false) != nullptr;
    return FindClickConnector(*pObject) != nullptr;
}

// pFormat must hold one %i for the message number. nPrevious goes in as the last number shown and
// comes back as the one picked.
Engine::CString CPartInteraction::PickRandomMessage(const char* pFormat, int32_t& nPrevious)
{
    Engine::CLocaleManager& locale = m_game.GetEnvironment().GetLocaleManager();
    int32_t nCount = 0;
    // The texts are numbered from 1 and counted up to the first missing key. With texts 1, 2 and 4
    // the count is 2, and text 4 is out of reach until 3 exists.
    while (locale.FindStringPtr(Engine::CString::Format(pFormat, nCount + 1)) != nullptr)
        ++nCount;
    // A locale without any of the texts shows none.
    if (nCount == 0)
        return Engine::CString();
    nPrevious = m_game.GetInput().PickMessageNumber(nCount, nPrevious);
    return locale.FindString(Engine::CString::Format(pFormat, nPrevious));
}

Engine::CString CPartInteraction::PickIncorrectUseMessage()
{
    return PickFailMessage(*this, m_game.GetInput(), "INCORRECT_USE_MESSAGE_%i",
                           CPartInput::EFailMessage::IncorrectUse);
}

Engine::CString CPartInteraction::PickIncorrectClickMessage()
{
    return PickFailMessage(*this, m_game.GetInput(), "INCORRECT_CLICK_MESSAGE_%i",
                           CPartInput::EFailMessage::IncorrectClick);
}

// For most of these dialogs it is enough that they exist. The pause and trophy room dialogs can
// exist while hidden, so they must also be shown. A character dim that is still fading counts as
// busy until it is exactly zero.
bool CPartInteraction::IsBusyWith(bool /*bFlag*/) const
{
    const auto shown = [](const Engine::CRefPtr<CPuzzleDlg>& pDialog) {
        return pDialog && pDialog->IsShownInChain(true);
    };
    return m_game.GetDialogs().GetHiddenResult() || m_game.GetDialogs().GetNotebook() ||
           m_game.GetDialogs().GetGuide() || m_game.GetDialogs().GetCharacter() ||
           shown(m_game.GetDialogs().GetPause()) ||
           (m_game.GetHud().GetTrophyRoomDialog() && m_game.GetHud().GetTrophyRoomDialog()->IsShownInChain(true)) ||
           m_game.GetDialogs().GetHintBalloon() || m_game.GetDialogs().GetSkipConfirm() ||
           m_game.GetDialogs().GetCombine() || m_game.GetFrame().GetCharacterDim() != 0.0f;
}

// Returns true only if a puzzle is active and takes the event. The local reference keeps the
// puzzle alive while its handler runs, even if the handler makes the location drop it.
bool CPartInteraction::NotifyActiveLogicObject(intptr_t nValue)
{
    if (m_game.GetCurrentLocation() == nullptr)
        return false;
    Engine::CRefPtr<CQuestLogicObject> pPuzzle = m_game.GetCurrentLocation()->GetActiveLogicObject();
    return pPuzzle && pPuzzle->OnObjectEvent(nValue);
}

void CPartInteraction::NotifyTutorialApply(CQuestObject* pItem, CQuestObject* pTarget)
{
    Engine::CRefPtr<CQuestTutorial> pTutorial = m_game.GetTutorial();
    // The item taken up stands where the tutorial expects the object clicked.
    if (m_game.IsLive(pTutorial.Get()) && !pTutorial->IsFinished())
        pTutorial->CheckApplyObject(pItem, pTarget);
}

// Both counts go up before the early return, so crystals are still counted when achievements are
// off. Without a profile only the chapter's progress count moves.
void CPartInteraction::OnCrystalCollected()
{
    CQuestProfile* pProfile = m_game.GetProfile();
    if (pProfile != nullptr)
        ++pProfile->m_nSharedCounter;
    const int32_t nFound = m_game.GetProgress().CountCrystalFound();
    // The test is for equality, so a set completes on the crystal that brings the count to the
    // chapter's total, and not on one before it.
    if (pProfile == nullptr || !m_game.GetEnvironment().AreAchievementsEnabled() ||
        nFound != m_game.GetFrame().GetCrystalObjectCount())
        return;
    const int32_t nSets = pProfile->m_nAchievementCounterA;
    if (nSets >= kCrystalSets)
        return;
    // An id the profile already holds is not unlocked again, yet the counter still advances. With
    // a counter of 2, id 503 is checked and the counter becomes 3, so the next full set goes for
    // 504.
    if (!pProfile->HasId(kCrystalSetAchievement + nSets))
        m_game.GetFrameSteps().UnlockAchievement(kCrystalSetAchievement + nSets);
    pProfile->m_nAchievementCounterA = nSets + 1;
}

bool CPartInteraction::IsHudMessageShown() const
{
    if (!m_game.GetHud().GetHudDialog())
        return false;
    Engine::CRefPtr<Engine::Controls::CBaseControl> pBackground = m_game.GetHud().GetHudDialog()->FindChild(1008);
    // The message background fades with the heads-up display.
    return pBackground && pBackground->IsShownInChain(true) && m_game.GetHud().GetHudDialog()->GetAlpha() != 0.0f;
}

// The timer is paused around the save, so the time spent writing does not count as play time. The
// mark is taken and resumed even without an application, which keeps the pair balanced. The result
// is what resuming from the mark returns.
int64_t CPartInteraction::SaveProgress()
{
    Engine::CTimer* pTimer = m_game.GetAppTimer();
    const Engine::CTimer::CPauseMark mark = Engine::CTimer::MarkPause(pTimer);
    if (m_game.GetGameApplication() != nullptr)
        m_game.GetGameApplication()->SaveChapterState();
    return Engine::CTimer::ResumeFromMark(mark);
}
