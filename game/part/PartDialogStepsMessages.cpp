// The dialog steps of the character dialog of a message block (its balloon, voice, the avatar's lips, the persons'
// highlight and the continuation of the logic behind it), the fade of the HUD message and the incorrect-click
// message.

#include "engine/app/GameApplication.h"
#include "engine/controls/DesktopManager.h"
#include "engine/core/Exception.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/Logger.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "game/logic/QuestControllers.h"
#include "game/part/HudControlIds.h"
#include "game/part/LogicWalks.h"
#include "game/part/PartGame.h"
#include "game/quest/QuestObject.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceObjectKinds.h"

#include <algorithm>

using Engine::CRefPtr;
using Engine::CString;
using LogicSDK::CLogicBlock;
using LogicSDK::CLogicConnector;
namespace Controls = Engine::Controls;

namespace {

// A character dialog passes through UpdateCharacterDialog on each update: once fully shown it
// starts its voice and waits for an answer, then hides. Answering runs EndCharacterDialog at once,
// so persons leave while the balloon fades; the remaining outputs wait until the dialog is hidden
// and CloseCharacterDialog calls ContinueAfterMessage. The skipped mark set with the answer links
// the two stages. CloseMessageNow runs the same stages without waiting for the fade. The HUD
// message's fade is separate and depends only on its own countdown and the transition's hold.
constexpr uint32_t kMessagesVisible = Controls::STYLE_VISIBLE;
constexpr uint32_t kMessagesBlocked = Controls::STYLE_INPUT_BLOCKED;

// The connector flag that hides the person it leads to.
constexpr int32_t kHidesPerson = 0x10;

constexpr int32_t kDone = 1001;
constexpr int32_t kSkip = 1003;

}  // namespace

void CPartDialogSteps::LayoutCharacterDialog()
{
    if (!m_game.GetDialogs().GetCharacter())
        return;
    // The defaults also serve touch devices whose profile is neither 1 nor 2.
    int32_t anMargins[3] = {20, 20, 40};
    if (m_game.IsTouchInput()) {
        if (m_game.GetGameApplication()->GetDeviceProfile() == 2)
            anMargins[0] = 0, anMargins[1] = 35, anMargins[2] = 40;
        else if (m_game.GetGameApplication()->GetDeviceProfile() == 1)
            anMargins[0] = 0, anMargins[1] = 35, anMargins[2] = 20;
    }
    // Stays 0 when the sprites or the picture are missing, and the layout is still done.
    int32_t nAvatarHeight = 0;
    if (m_game.GetResources().GetGameSprites())
        if (Engine::Graphics::CSpriteInstance* pLeft =
                m_game.GetResources().GetGameSprites()->GetAnimSpriteTexture("dlg_left"))
            nAvatarHeight = Engine::Graphics::SpriteFrameHeight(0, *pLeft);
    LayoutMessageBox(*m_game.GetDialogs().GetCharacter(), m_game.GetFrame().GetInventoryHeight(), nAvatarHeight,
                     anMargins, m_game.GetEnvironment().GetScreenWidth(), m_game.GetScreenHeight());
}

// Called on each update in which the dialog is fully shown; BeginVoice decides whether this call
// may start the sample.
void CPartDialogSteps::StartMessageVoice()
{
    if (!m_game.GetMessages().BeginVoice())
        return;
    if (m_game.GetMessages().GetVoiceId().IsEmpty())
        return;
    // The chapter bank is asked first, so it wins when both banks hold the sample. If neither
    // does, the message simply stays silent.
    if (m_game.GetResources().GetChapterBank() &&
        m_game.GetResources().GetChapterBank()->HasSample(m_game.GetMessages().GetVoiceId().CStr()))
        m_game.GetResources().GetChapterBank()->PlayFx(m_game.GetMessages().GetVoiceId().CStr());
    else if (m_game.GetResources().GetLocationBank() &&
             m_game.GetResources().GetLocationBank()->HasSample(m_game.GetMessages().GetVoiceId().CStr()))
        m_game.GetResources().GetLocationBank()->PlayFx(m_game.GetMessages().GetVoiceId().CStr());
}

// Looks through the banks in the same order as StartMessageVoice, so it stops the sample in the
// bank that played it. The voice is forgotten even when neither bank has it.
void CPartDialogSteps::StopMessageVoice()
{
    if (m_game.GetMessages().GetVoiceId().IsEmpty())
        return;
    if (m_game.GetResources().GetChapterBank() &&
        m_game.GetResources().GetChapterBank()->HasSample(m_game.GetMessages().GetVoiceId().CStr()))
        m_game.GetResources().GetChapterBank()->StopFx(m_game.GetMessages().GetVoiceId().CStr());
    else if (m_game.GetResources().GetLocationBank() &&
             m_game.GetResources().GetLocationBank()->HasSample(m_game.GetMessages().GetVoiceId().CStr()))
        m_game.GetResources().GetLocationBank()->StopFx(m_game.GetMessages().GetVoiceId().CStr());
    m_game.GetMessages().ForgetVoice();
}

// True only if three things hold: the connector carries the flag, it leads to an object block, and
// that block's controller is a person. Flags 0x12 pass the first test, 0x02 do not.
// EndCharacterDialog and ContinueAfterMessage both rely on this answer to divide the outputs
// between them.
bool CPartDialogSteps::IsPersonHidingConnector(const CLogicConnector* pConnector)
{
    if ((CLogicBlock::GetConnectorFlags(pConnector) & kHidesPerson) == 0)
        return false;
    CLogicBlock* pTarget = TargetOf(pConnector);
    if (Engine::DynamicCast<LogicSDK::CLogicObjectBlock>(pTarget) == nullptr)
        return false;
    const auto* pObject = dynamic_cast<CQuestObject*>(m_game.FindControllerByBlock(pTarget));
    return pObject != nullptr && pObject->IsPerson();
}

// --- Per frame ---

void CPartDialogSteps::UpdateCharacterDialog(bool bPressed, bool& bBusy, double fTime, double fStep)
{
    if (!m_game.GetDialogs().GetCharacter()) {
        // Without a dialog nobody is speaking, so the lips are closed, and bBusy keeps the
        // caller's value.
        m_game.GetMessages().CloseLips();
        return;
    }
    CPuzzleDlg& dialog = *m_game.GetDialogs().GetCharacter();
    bool bVoicePlaying = false;
    if (!m_game.GetMessages().GetVoiceId().IsEmpty()) {
        const CRefPtr<Engine::Sound::CSampleBankFile>& pBank = m_game.GetMessages().IsVoiceInLocationBank()
                                                                   ? m_game.GetResources().GetLocationBank()
                                                                   : m_game.GetResources().GetChapterBank();
        bVoicePlaying = pBank && pBank->IsFxPlaying(m_game.GetMessages().GetVoiceId().CStr());
    }
    // Runs before the early returns below, so the lips also get their update while the dialog is
    // fading, when they are told that no voice is playing.
    m_game.GetMessages().MoveLips(bVoicePlaying && !dialog.IsFading(), fStep);

    // The game part counts as busy for as long as the dialog exists, including its fades and the
    // update that closes it.
    bBusy = true;
    // A show or hide that has been requested has yet to take effect, so the states tested below
    // are not acted on.
    if (dialog.IsHideRequested() || dialog.IsShowRequested())
        return;

    // The fade-out has ended: this is where the logic behind the message goes on.
    if (dialog.IsHidden()) {
        CloseCharacterDialog(fTime, true);
        return;
    }
    if (!dialog.IsFullyShown())
        return;

    StartMessageVoice();
    int32_t nAnswer = dialog.GetResult();
    // No button has answered yet. A press anywhere, or an automatic hint, then counts as done,
    // except over the pause or skip button, which handle their own clicks, or while the pause
    // dialog is fully shown.
    if (nAnswer == 0) {
        auto* pDesktop = m_game.GetGameApplication() != nullptr
                             ? dynamic_cast<Controls::CDesktopManager*>(m_game.GetGameApplication()->GetDesktop())
                             : nullptr;
        const Controls::CBaseControl* pTracked = pDesktop != nullptr ? pDesktop->GetHover() : nullptr;
        const CRefPtr<Controls::CBaseControl> pPause =
            m_game.GetHud().GetMenuButtonDialog()
                ? m_game.GetHud().GetMenuButtonDialog()->FindChild(HudIds::kPauseButton)
                : CRefPtr<Controls::CBaseControl>();
        const CRefPtr<Controls::CBaseControl> pSkip = dialog.FindChild(kSkip);
        // The null test on pTracked matters: with nothing under the cursor and a missing button,
        // two null pointers would compare equal and the press would be ignored.
        const bool bOnOwnControl = pTracked != nullptr && (pTracked == pPause.Get() || pTracked == pSkip.Get());
        const bool bPauseShown = m_game.GetDialogs().GetPause() && m_game.GetDialogs().GetPause()->IsFullyShown();
        if ((bPressed || m_game.GetHints().IsAutoHintNow()) && !bOnOwnControl && !bPauseShown)
            nAnswer = kDone;
        else
            return;
    }
    // The answer is consumed, so it is not read again on the next update; a result other than done
    // or skip is dropped and the dialog stays.
    dialog.ClearResult();
    if (nAnswer != kDone && nAnswer != kSkip)
        return;
    // Autoplay shortens the fade to 0.01 so that it does not wait for the balloon. The duration
    // has to be set before Hide.
    dialog.SetShowDuration(m_game.GetEnvironment().IsAutoPlayActive()
                               ? 0.01f
                               : static_cast<float>(m_game.GetSetting("person_baloon_fade_time")));
    m_game.PlayInterfaceSound("character_dialog_close");
    dialog.Hide();
    if (m_game.GetMessages().GetController() != nullptr)
        EndCharacterDialog(m_game.GetMessages().GetController()->GetBlock(), fTime);
    // Kept until the dialog has hidden, when CloseCharacterDialog reads it to choose how the logic
    // continues.
    m_game.GetMessages().SetSkipped(nAnswer == kSkip);
}

// --- End and continuation ---

void CPartDialogSteps::CloseCharacterDialog(double fTime, bool bSurvey)
{
    SetStyleBits(m_game.GetHud().GetHudDialog().Get(), kMessagesBlocked, false);
    m_game.GetDialogs().GetCharacter()->Destroy();
    // The pointer is emptied before the logic continues, because that logic may open the next
    // message, and the survey test below tells the two cases apart by it.
    m_game.GetDialogs().SetCharacter(nullptr);
    m_game.GetMessages().ClearAvatarName();
    StopMessageVoice();
    if (m_game.GetMessages().GetController() == nullptr)
        return;
    // The controller is taken out before the outputs run, so this message's controller is not
    // still registered when a following one opens.
    CLogicBlock* pBlock = m_game.GetMessages().TakeController()->GetBlock();
    // Marks the stretch in which outputs run as a continuation; it is removed again after the
    // survey.
    m_game.GetMessages().SetContinuing(true);
    std::vector<const CLogicBlock*> visited;
    ContinueAfterMessage(pBlock, m_game.GetMessages().WasSkipped(), 0, fTime, visited);
    // Nothing is logged when a new character dialog has opened meanwhile. The time is cut to whole
    // seconds: in chapter 2, message M5 started at 122.0 and skipped at 130.5 gives
    // CHAPTER2_DIALOG_<M5>_SKIP_TIME_8.
    if (bSurvey && !m_game.GetDialogs().GetCharacter()) {
        const CString name = CString::Format(
            "CHAPTER%i_DIALOG_<%s>_%s_TIME_%i", m_game.GetChapterOrdinal(), m_game.GetMessages().GetMessageId().CStr(),
            m_game.GetMessages().WasSkipped() ? "SKIP" : "DONE",
            static_cast<int32_t>(m_game.GetProgress().GetPlayTime() - m_game.GetMessages().GetStartTime()));
        Engine::CLogger::GetInstance().SurveyFloat(name.CStr(),
                                                   static_cast<float>(m_game.GetMessages().GetStartTime()));
    }
    m_game.GetMessages().SetContinuing(false);
}

void CPartDialogSteps::CloseMessageNow(double fNow, double /*fStep*/)
{
    // A dialog caught in a fade is finished right away, without a survey entry.
    if (m_game.GetDialogs().GetCharacter() && m_game.GetDialogs().GetCharacter()->IsFading())
        CloseCharacterDialog(fNow, false);
    // A message the chapter's record cannot name (one of a hidden-object logic) would not come back after the save,
    // and what follows it would never run: it is answered as its "OK" answers it. The logic behind it may open the
    // next message of a talk, answered the same way when the record cannot name it either.
    for (int32_t i = 0; i < kMaxSettledMessages && m_game.GetDialogs().GetCharacter() &&
                        !m_game.GetChapterRecord().CanRestoreWaitingMessage();
         ++i) {
        // Follows the order of a normal answer: persons hide first, then the skipped mark is
        // cleared, and only then does the close read it. The limit on the loop ends it even if
        // messages keep leading to one another.
        EndCharacterDialog(m_game.GetMessages().GetController()->GetBlock(), fNow);
        m_game.GetMessages().SetSkipped(false);
        CloseCharacterDialog(fNow, false);
    }
}

// The part of the ending that happens at the moment of the answer: the person's parts are hidden
// and the outputs that hide persons run. The other outputs are left to ContinueAfterMessage.
void CPartDialogSteps::EndCharacterDialog(CLogicBlock* pBlock, double fTime)
{
    if (pBlock == nullptr)
        return;
    const PlaceSDK::CPlaceCustomProperties& properties = pBlock->GetMaster()->m_properties;
    if (HasLogicProperty(properties, "PersonPlaceObject"))
        m_game.GetLogicHost().ShowPersonParts(properties, false);
    ForEachOutput(pBlock, [&](CLogicConnector* pConnector) {
        if (IsPersonHidingConnector(pConnector))
            m_game.GetLogicHost().ExecuteActionBlock(pConnector, false, -1, true, false, false, fTime, 0.0);
    });
}

// Runs the outputs of an answered message. On a skip, message blocks it leads to are walked
// through instead of opened: for A to B to an object, skipping A runs B's output to the object
// directly, while answering A with done opens B.
void CPartDialogSteps::ContinueAfterMessage(CLogicBlock* pBlock, bool bSkipped, int32_t nDepth, double fTime,
                                            std::vector<const CLogicBlock*>& visited)
{
    // Blocks are remembered by their master, so a talk that loops back to an earlier message ends
    // here instead of recursing forever.
    if (pBlock == nullptr || std::find(visited.begin(), visited.end(), pBlock->GetMaster()) != visited.end())
        return;
    visited.push_back(pBlock->GetMaster());
    ForEachOutput(pBlock, [&](CLogicConnector* pConnector) {
        CLogicBlock* pTarget = TargetOf(pConnector);
        if (bSkipped && Engine::DynamicCast<LogicSDK::CLogicMessageBlock>(pTarget) != nullptr) {
            ContinueAfterMessage(pTarget, true, nDepth + 1, fTime, visited);
            // Leaves only this connector; the block's other outputs are still handled.
            return;
        }
        // EndCharacterDialog has already run this connector, so it is only counted. On a skip it
        // goes on to the call below, since the messages passed over never had their own
        // EndCharacterDialog.
        if (!bSkipped && IsPersonHidingConnector(pConnector)) {
            m_game.GetMessages().CountCharacterHidden();
            return;
        }
        m_game.GetLogicHost().ExecuteActionBlock(pConnector, false, -1, true, false, false, fTime, 0.0);
    });
}

// --- HUD message ---

float CPartDialogSteps::UpdateMessageFade(double fStep)
{
    const float fMax = static_cast<float>(m_game.GetSetting("message_max_show_time"));
    const float fFade = static_cast<float>(m_game.GetSetting("message_fade_in_time"));
    const auto dt = static_cast<float>(fStep);
    float t = m_game.GetMessages().GetFloatingTime();
    const bool bTouch = m_game.IsTouchInput();
    // Above zero the countdown falls in seconds. Below zero it runs from 0 to -1, which takes one
    // second, or on touch the fade time: with a fade of 0.5, a step of 0.016 counts as 0.032.
    t -= bTouch && t < 0.0f ? dt / fFade : dt;
    // The clamp yields exactly -1 once the message has run out, which is why the comparisons with
    // -1.0f below are reliable.
    t = std::clamp(t, -1.0f, 100.0f);
    m_game.GetMessages().SetFloatingTime(t);

    float g = 1.0f;
    // With a maximum of 5 and a fade of 0.5, t = 4.75 gives 0.5 while fading in, 4.5 down to 0
    // gives 1, and -0.25 gives 0.75 while fading out.
    if (t > fMax - fFade)
        g = (fMax - t) / fFade;
    else if (m_game.GetTransition().IsMessageHeld())
        g = 1.0f;
    else if (t == -1.0f)
        g = 0.0f;
    else if (t < 0.0f)
        g = t + 1.0f;
    // A hold keeps the message from fading out, but does not bring back one that has already run
    // out.
    if (m_game.GetTransition().IsMessageHeld() && t == -1.0f)
        g = 0.0f;

    // The countdown has advanced by now, so the message also runs out while there is no HUD.
    if (!m_game.GetHud().GetHudDialog())
        return 1.0f - g;
    for (int32_t nId : {1006, 1008}) {
        if (CRefPtr<Controls::CBaseControl> pChild = m_game.GetHud().GetHudDialog()->FindChild(nId)) {
            pChild->m_Color = Engine::CColor(1.0f, 1.0f, 1.0f, g);
            // At zero opacity the controls are made invisible as well, not merely transparent.
            SetStyleBits(pChild.Get(), kMessagesVisible, g != 0.0f);
        }
    }
    const float o = 1.0f - g;
    // This control shows in the message's place: its alpha is the opposite, its colour is kept,
    // and its input stays blocked until the message is entirely gone.
    if (CRefPtr<Controls::CBaseControl> pGiving = m_game.GetHud().GetHudDialog()->FindChild(1007)) {
        pGiving->m_Color.a = o;
        SetStyleBits(pGiving.Get(), kMessagesBlocked, o != 1.0f);
    }
    return o;
}

void CPartDialogSteps::ShowIncorrectClickMessage()
{
    // Uses the same feedback as a mismatch in the combine panel, but with 0 as the last argument,
    // so without the combine option.
    m_game.GetLogicHost().ShowFailFeedback(m_game.GetInteraction().PickIncorrectClickMessage(), 0, 0);
}
