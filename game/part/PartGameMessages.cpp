// The character dialog of a message block (its balloon, voice, the avatar's lips, the persons' highlight and the
// continuation of the logic behind it), the fade of the HUD message and the incorrect-click message.

#include "engine/app/GameApplication.h"
#include "game/part/LogicWalks.h"
#include "game/part/PartGame.h"

#include "engine/controls/DesktopManager.h"
#include "engine/core/Exception.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/Logger.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "game/logic/QuestControllers.h"
#include "game/part/HudControlIds.h"
#include "game/quest/QuestObject.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceObjectKinds.h"

#include <algorithm>

using Engine::CRefPtr;
using Engine::CString;
using LogicSDK::CLogicBlock;
using LogicSDK::CLogicConnector;
using LogicSDK::CLogicConnectorList;
namespace Controls = Engine::Controls;

namespace {

constexpr uint32_t kMessagesVisible = Controls::STYLE_VISIBLE;
constexpr uint32_t kMessagesBlocked = Controls::STYLE_INPUT_BLOCKED;
// The connector flag that hides the person it leads to.
constexpr int32_t kHidesPerson = 0x10;
// Both values are dialog results. A press outside the dialog's own buttons is turned into kDone by
// UpdateCharacterDialog, while kSkip is also the child id of the skip control, 1003.
constexpr int32_t kDone = 1001;
constexpr int32_t kSkip = 1003;

// Gives the master block of the connector's target, or null when the connector leads nowhere. The
// connector itself must not be null.
CLogicBlock* MessagesTargetOf(const CLogicConnector* pConnector)
{
    return pConnector->m_pTarget != nullptr ? pConnector->m_pTarget->GetBlock()->GetMaster() : nullptr;
}

}  // namespace

// --- Opening ---

void CPartConnectors::ShowPersonMessage(const CString& text, CQuestMessageController* pController, bool bAtLeft,
                                        bool bQuoteAtCenter, PlaceSDK::CPlaceObjectInstance* pAvatar)
{
    const bool bTouch = m_game.m_pGameApp != nullptr && m_game.m_pGameApp->IsTouchInputEnabled();
    // The dialog opens only when both the HUD dialog and the inventory exist. Without either one
    // no controller is stored, so no continuation will follow from this call.
    if (m_game.m_hud.GetHudDialog() && m_game.m_windows.GetInventory()) {
        m_game.m_dialogSteps.ClearInventorySelection();
        // From here on the box is reached through m_dialogs, so it has to be stored before the
        // layout and the child lookups below.
        m_game.m_dialogs.SetCharacter(m_game.m_dialogSteps.CreateMessageBox(text));
        m_game.m_dialogs.GetCharacter()->CenterOn(m_game.GetEnvironment().GetScreenWidth() / 2,
                                                  m_game.GetScreenHeight() / 2);
        m_game.m_dialogSteps.LayoutCharacterDialog();

        if (auto* pPicture =
                Engine::DynamicCast<CPuzzleStatic>(m_game.m_dialogs.GetCharacter()->GetChildByID(1006).Get())) {
            // Only a sprite object can lend its picture. A missing avatar or one of another kind
            // sets a null picture.
            auto* pSprite = pAvatar != nullptr ? Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(&pAvatar->GetObject())
                                               : nullptr;
            pPicture->SetPicture(pSprite != nullptr ? pSprite->GetSpriteInstance() : nullptr);
        }
        CRefPtr<Controls::CBaseControl> pSkip = m_game.m_dialogs.GetCharacter()->GetChildByID(1003);
        pSkip->SetFontRecursive(m_game.m_resources.GetSkipFont().Get(), true);
        m_game.m_dialogs.GetCharacter()->GetChildByID(1004)->SetFontRecursive(m_game.m_resources.GetClickFont().Get(),
                                                                              true);
        // On touch devices of profile 1 or 2 the skip control is hidden, which leaves a press on
        // the screen as the player's way to go on.
        const int32_t nDevice = m_game.m_pGameApp->GetDeviceProfile();
        if (bTouch && (nDevice == 1 || nDevice == 2))
            SetStyleBits(pSkip.Get(), kMessagesVisible, false);

        if (auto* pBalloon =
                Engine::DynamicCast<CPuzzleBaloonStatic>(m_game.m_dialogs.GetCharacter()->GetChildByID(1005).Get())) {
            pBalloon->SetTail(bAtLeft ? 1 : 2, bQuoteAtCenter);
            // Yields null for each piece while the game sprites are not loaded, so the balloon
            // still gets a full set of arguments.
            const auto piece = [this](const char* pName) {
                return m_game.m_resources.GetGameSprites()
                           ? m_game.m_resources.GetGameSprites()->GetAnimSpriteTexture(pName)
                           : nullptr;
            };
            pBalloon->SetPieces(piece("dlg_left"), piece("dlg_middle"), piece("dlg_right"), piece("dlg_pers_left"),
                                piece("dlg_pers_right"));
        }

        // The HUD takes no input while a person speaks. CloseCharacterDialog clears this bit
        // again, so a dialog must be ended through that method and not just destroyed.
        SetStyleBits(m_game.m_hud.GetHudDialog().Get(), kMessagesBlocked, true);
        SetStyleBits(m_game.m_dialogs.GetCharacter().Get(), kMessagesVisible, true);
        m_game.PlayInterfaceSound("character_dialog_open");
        m_game.m_dialogs.GetCharacter()->SetShowDuration(
            m_game.GetEnvironment().IsAutoPlayActive()
                ? 0.01f
                : static_cast<float>(m_game.GetSetting("person_baloon_fade_time")));
        m_game.m_dialogs.GetCharacter()->Show();

        // CloseCharacterDialog later takes this controller to find the block whose outputs must
        // run.
        m_game.m_messages.SetController(pController);
        // A message opened by the continuation of an earlier one keeps the first message's id and
        // start time. The survey line written at the end of a talk therefore covers the whole
        // talk: three messages begun at play time 90 are all measured from 90.
        if (!m_game.m_messages.IsContinuing()) {
            m_game.m_messages.MarkStart(
                pController != nullptr && pController->GetBlock() != nullptr
                    ? ReadStringProperty(pController->GetBlock()->GetMaster()->m_properties, "MessageTextID")
                    : CString(),
                m_game.m_progress.GetPlayTime());
        }
    }
    // Done on touch input even when no dialog could be opened above.
    if (bTouch)
        m_game.m_interaction.ResetView(true);
}

// Works out the three margins and the avatar height, then leaves the placing to LayoutMessageBox.
// It does nothing without an open character dialog, so it must follow SetCharacter.
void CPartDialogSteps::LayoutCharacterDialog()
{
    if (!m_game.m_dialogs.GetCharacter())
        return;
    // These are the margins without touch input. Touch profile 2 uses 0, 35, 40 and profile 1 uses
    // 0, 35, 20; another touch profile keeps the defaults.
    int32_t anMargins[3] = {20, 20, 40};
    if (m_game.m_pGameApp != nullptr && m_game.m_pGameApp->IsTouchInputEnabled()) {
        if (m_game.m_pGameApp->GetDeviceProfile() == 2)
            anMargins[0] = 0, anMargins[1] = 35, anMargins[2] = 40;
        else if (m_game.m_pGameApp->GetDeviceProfile() == 1)
            anMargins[0] = 0, anMargins[1] = 35, anMargins[2] = 20;
    }
    // The height is taken from frame 0 of the left balloon piece and stays 0 when the sprites or
    // that piece are missing.
    int32_t nAvatarHeight = 0;
    if (m_game.m_resources.GetGameSprites())
        if (Engine::Graphics::CSpriteInstance* pLeft =
                m_game.m_resources.GetGameSprites()->GetAnimSpriteTexture("dlg_left"))
            nAvatarHeight = Engine::Graphics::SpriteFrameHeight(0, *pLeft);
    LayoutMessageBox(*m_game.m_dialogs.GetCharacter(), m_game.m_frame.GetInventoryHeight(), nAvatarHeight, anMargins,
                     m_game.GetEnvironment().GetScreenWidth(), m_game.GetScreenHeight());
}

// --- Voice ---

void CPartConnectors::PlayMessageVoice(const CString& id)
{
    // Nothing is played yet: the id is only looked up and remembered. StartMessageVoice plays it
    // once the dialog is fully shown, so the voice does not run ahead of the balloon. An id that
    // neither bank holds is treated as an error in the data and throws.
    const bool bChapter =
        m_game.m_resources.GetChapterBank() && m_game.m_resources.GetChapterBank()->HasSample(id.CStr());
    const bool bLocation =
        m_game.m_resources.GetLocationBank() && m_game.m_resources.GetLocationBank()->HasSample(id.CStr());
    if (bChapter || bLocation) {
        m_game.m_messages.ChooseVoice(id, bLocation);
        return;
    }
    // Without a current location its bank's part reads with an empty name.
    const CString part = CString::Format("chapter%i_%s", m_game.m_nChapterId + 1,
                                         m_game.m_chapter.GetCurrentLocation() != nullptr
                                             ? m_game.m_chapter.GetCurrentLocation()->GetName().CStr()
                                             : "");
    // The log line is written before the throw, so the missing id is recorded whoever catches the
    // exception. The chapter id counts from zero: id 2 with a location named "cellar" reads
    // "chapter3_cellar".
    Engine::CLogger::GetInstance().Printf("ERROR! Message sample not found. ID: %s. Sample bank part: %s", id.CStr(),
                                          part.CStr());
    throw Engine::CException("ERROR! Message sample not found. ID: %s. Sample bank part: %s", id.CStr(), part.CStr());
}

void CPartDialogSteps::StartMessageVoice()
{
    // UpdateCharacterDialog calls this on every frame in which the dialog is fully shown.
    // BeginVoice is the one check here that can keep the sample from being started over and over.
    if (!m_game.m_messages.BeginVoice())
        return;
    // A message without a voice has an empty id and stays silent.
    if (m_game.m_messages.GetVoiceId().IsEmpty())
        return;
    if (m_game.m_resources.GetChapterBank() &&
        m_game.m_resources.GetChapterBank()->HasSample(m_game.m_messages.GetVoiceId().CStr()))
        m_game.m_resources.GetChapterBank()->PlayFx(m_game.m_messages.GetVoiceId().CStr());
    else if (m_game.m_resources.GetLocationBank() &&
             m_game.m_resources.GetLocationBank()->HasSample(m_game.m_messages.GetVoiceId().CStr()))
        m_game.m_resources.GetLocationBank()->PlayFx(m_game.m_messages.GetVoiceId().CStr());
}

void CPartDialogSteps::StopMessageVoice()
{
    // With no voice chosen there is nothing to stop or forget.
    if (m_game.m_messages.GetVoiceId().IsEmpty())
        return;
    // The banks are asked in the same order as in StartMessageVoice, chapter first, so the stop
    // goes to the bank that started the sample.
    if (m_game.m_resources.GetChapterBank() &&
        m_game.m_resources.GetChapterBank()->HasSample(m_game.m_messages.GetVoiceId().CStr()))
        m_game.m_resources.GetChapterBank()->StopFx(m_game.m_messages.GetVoiceId().CStr());
    else if (m_game.m_resources.GetLocationBank() &&
             m_game.m_resources.GetLocationBank()->HasSample(m_game.m_messages.GetVoiceId().CStr()))
        m_game.m_resources.GetLocationBank()->StopFx(m_game.m_messages.GetVoiceId().CStr());
    // Clearing the id keeps the next dialog from moving its lips to, or stopping, a voice that
    // belonged to this one.
    m_game.m_messages.ForgetVoice();
}

// --- Persons ---

void CPartConnectors::ShowPersonParts(const PlaceSDK::CPlaceCustomProperties& properties, bool bShow)
{
    // A property that names no placed object, or one without a quest object behind it, is passed
    // over silently.
    const auto highlight = [&](const char* pName) {
        PlaceSDK::CPlaceObjectInstance* pObject = m_game.GetLogicHost().GetPlaceObjectProperty(properties, pName);
        if (CQuestObject* pPerson = pObject != nullptr ? m_game.FindQuestObject(&pObject->GetObject()) : nullptr)
            pPerson->SetPersonShown(bShow);
    };
    highlight("PersonPlaceObject");
    // The parts are numbered from 1 and the first missing number ends the walk. With PersonPart1,
    // PersonPart2 and PersonPart4 set, the fourth is not reached, so the numbering must have no
    // gaps.
    for (int32_t i = 1;; ++i) {
        const CString name = CString::Format("PersonPart%i", i);
        if (!HasLogicProperty(properties, name.CStr()))
            break;
        highlight(name.CStr());
    }
}

// Three things must hold: the connector carries the hiding flag, it leads to an object block, and
// that block's controller is a quest object that is a person. Flags of 0x18 pass the first test,
// since 0x18 & 0x10 is not zero; 0x08 fails it.
bool CPartDialogSteps::IsPersonHidingConnector(const CLogicConnector* pConnector)
{
    if ((CLogicBlock::GetConnectorFlags(pConnector) & kHidesPerson) == 0)
        return false;
    CLogicBlock* pTarget = MessagesTargetOf(pConnector);
    if (Engine::DynamicCast<LogicSDK::CLogicObjectBlock>(pTarget) == nullptr)
        return false;
    const auto* pObject = dynamic_cast<CQuestObject*>(m_game.FindControllerByBlock(pTarget));
    return pObject != nullptr && pObject->IsPerson();
}

// --- Per frame ---

void CPartDialogSteps::UpdateCharacterDialog(bool bPressed, bool& bBusy, double fTime, double fStep)
{
    // Without a dialog the lips are closed and bBusy is left as the caller set it. This method
    // raises the flag but does not clear it.
    if (!m_game.m_dialogs.GetCharacter()) {
        m_game.m_messages.CloseLips();
        return;
    }
    CPuzzleDlg& dialog = *m_game.m_dialogs.GetCharacter();
    // The lips follow the sample that is really sounding, not the length of the text, and they
    // rest while the dialog fades.
    bool bVoicePlaying = false;
    if (!m_game.m_messages.GetVoiceId().IsEmpty()) {
        const CRefPtr<Engine::Sound::CSampleBankFile>& pBank = m_game.m_messages.IsVoiceInLocationBank()
                                                                   ? m_game.m_resources.GetLocationBank()
                                                                   : m_game.m_resources.GetChapterBank();
        bVoicePlaying = pBank && pBank->IsFxPlaying(m_game.m_messages.GetVoiceId().CStr());
    }
    m_game.m_messages.MoveLips(bVoicePlaying && !dialog.IsFading(), fStep);

    bBusy = true;
    // A pending show or hide is left to finish first, so the hidden test below is not applied to a
    // dialog that is still waiting to appear.
    if (dialog.IsHideRequested() || dialog.IsShowRequested())
        return;

    // The fade after an answer has ended. Only now is the dialog destroyed and the logic behind
    // the message continued, some frames after the answer was given.
    if (dialog.IsHidden()) {
        CloseCharacterDialog(fTime, true);
        return;
    }
    if (!dialog.IsFullyShown())
        return;

    StartMessageVoice();
    int32_t nAnswer = dialog.GetResult();
    // Zero means that no button of the dialog has answered. A press elsewhere, or the auto hint,
    // then counts as "done", unless the pointer is over the pause or skip button or the pause
    // dialog is up.
    if (nAnswer == 0) {
        auto* pDesktop = m_game.m_pGameApp != nullptr
                             ? dynamic_cast<Controls::CDesktopManager*>(m_game.m_pGameApp->GetDesktop())
                             : nullptr;
        const Controls::CBaseControl* pTracked = pDesktop != nullptr ? pDesktop->GetHover() : nullptr;
        const CRefPtr<Controls::CBaseControl> pPause =
            m_game.m_hud.GetMenuButtonDialog() ? m_game.m_hud.GetMenuButtonDialog()->FindChild(HudIds::kPauseButton)
                                               : CRefPtr<Controls::CBaseControl>();
        const CRefPtr<Controls::CBaseControl> pSkip = dialog.FindChild(kSkip);
        // The null test on the hovered control matters: with nothing hovered and no pause button
        // found, null would equal null and the press would be refused.
        const bool bOnOwnControl = pTracked != nullptr && (pTracked == pPause.Get() || pTracked == pSkip.Get());
        const bool bPauseShown = m_game.m_dialogs.GetPause() && m_game.m_dialogs.GetPause()->IsFullyShown();
        if ((bPressed || m_game.m_hints.IsAutoHintNow()) && !bOnOwnControl && !bPauseShown)
            nAnswer = kDone;
        else
            return;
    }
    // The result is cleared before it is judged, so an answer other than done or skip is dropped
    // and the dialog stays open.
    dialog.ClearResult();
    if (nAnswer != kDone && nAnswer != kSkip)
        return;
    dialog.SetShowDuration(m_game.GetEnvironment().IsAutoPlayActive()
                               ? 0.01f
                               : static_cast<float>(m_game.GetSetting("person_baloon_fade_time")));
    m_game.PlayInterfaceSound("character_dialog_close");
    dialog.Hide();
    // The persons are put away as the balloon starts to fade; the remaining outputs wait for
    // CloseCharacterDialog.
    if (m_game.m_messages.GetController() != nullptr)
        EndCharacterDialog(m_game.m_messages.GetController()->GetBlock(), fTime);
    // Remembered until the fade is over, when CloseCharacterDialog uses it to choose how the logic
    // goes on.
    m_game.m_messages.SetSkipped(nAnswer == kSkip);
}

// --- End and continuation ---

void CPartDialogSteps::CloseCharacterDialog(double fTime, bool bSurvey)
{
    // Expects an open character dialog. The old dialog and its voice are removed before the logic
    // continues, because that logic may open the next message at once; cleaning up afterwards
    // would destroy the new dialog and forget its voice.
    SetStyleBits(m_game.m_hud.GetHudDialog().Get(), kMessagesBlocked, false);
    m_game.m_dialogs.GetCharacter()->Destroy();
    m_game.m_dialogs.SetCharacter(nullptr);
    m_game.m_messages.ClearAvatarName();
    StopMessageVoice();
    if (m_game.m_messages.GetController() == nullptr)
        return;
    CLogicBlock* pBlock = m_game.m_messages.TakeController()->GetBlock();
    // While this mark is set, ShowPersonMessage does not record a new start for the message it
    // opens.
    m_game.m_messages.SetContinuing(true);
    std::vector<const CLogicBlock*> visited;
    ContinueAfterMessage(pBlock, m_game.m_messages.WasSkipped(), 0, fTime, visited);
    // The line is written only when the continuation opened no further dialog, so a talk yields
    // one line at its end. The seconds lose their fraction: a talk begun at 90.0 and ended at 95.5
    // gives TIME_5.
    if (bSurvey && !m_game.m_dialogs.GetCharacter()) {
        const CString name =
            CString::Format("CHAPTER%i_DIALOG_<%s>_%s_TIME_%i", m_game.GetChapterOrdinal(),
                            m_game.m_messages.GetMessageId().CStr(), m_game.m_messages.WasSkipped() ? "SKIP" : "DONE",
                            static_cast<int32_t>(m_game.m_progress.GetPlayTime() - m_game.m_messages.GetStartTime()));
        Engine::CLogger::GetInstance().SurveyFloat(name.CStr(), static_cast<float>(m_game.m_messages.GetStartTime()));
    }
    m_game.m_messages.SetContinuing(false);
}

void CPartDialogSteps::CloseMessageNow(double fNow, double /*fStep*/)
{
    // A dialog already in its fade is closed at once, with no survey line.
    if (m_game.m_dialogs.GetCharacter() && m_game.m_dialogs.GetCharacter()->IsFading())
        CloseCharacterDialog(fNow, false);
    // A message the chapter's record cannot name (one of a hidden-object logic) would not come back after the save,
    // and what follows it would never run: it is answered as its "OK" answers it. The logic behind it may open the
    // next message of a talk, answered the same way when the record cannot name it either.
    for (int32_t i = 0;
         i < kMaxSettledMessages && m_game.m_dialogs.GetCharacter() && !m_game.m_record.CanRestoreWaitingMessage();
         ++i) {
        // The same order as for a player's answer, but without the fade: persons first, then the
        // skip mark, which CloseCharacterDialog reads. The mark must be false here, or the
        // following messages would be passed over.
        EndCharacterDialog(m_game.m_messages.GetController()->GetBlock(), fNow);
        m_game.m_messages.SetSkipped(false);
        CloseCharacterDialog(fNow, false);
    }
}

// Undoes the highlight of the speaking persons and fires the outputs that hide a person.
// ContinueAfterMessage leaves those outputs out after a normal answer, so that they do not run a
// second time.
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

// Runs the outputs of a finished message. After a normal answer a following message is executed
// and opens its own dialog. After a skip, following messages are stepped through without being
// shown, and what lies behind them is executed.
void CPartDialogSteps::ContinueAfterMessage(CLogicBlock* pBlock, bool bSkipped, int32_t nDepth, double fTime,
                                            std::vector<const CLogicBlock*>& visited)
{
    // Master blocks are compared, so messages that lead back to each other cannot recurse without
    // end. When two skipped messages lead to the same third one, its outputs run only once.
    if (pBlock == nullptr || std::find(visited.begin(), visited.end(), pBlock->GetMaster()) != visited.end())
        return;
    visited.push_back(pBlock->GetMaster());
    ForEachOutput(pBlock, [&](CLogicConnector* pConnector) {
        CLogicBlock* pTarget = MessagesTargetOf(pConnector);
        if (bSkipped && Engine::DynamicCast<LogicSDK::CLogicMessageBlock>(pTarget) != nullptr) {
            ContinueAfterMessage(pTarget, true, nDepth + 1, fTime, visited);
            return;
        }
        // Already fired by EndCharacterDialog, so it is only counted. After a skip it is executed
        // below instead, as the messages passed over were never opened and never ended.
        if (!bSkipped && IsPersonHidingConnector(pConnector)) {
            m_game.m_messages.CountCharacterHidden();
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
    float t = m_game.m_messages.GetFloatingTime();
    const bool bTouch = m_game.m_pGameApp != nullptr && m_game.m_pGameApp->IsTouchInputEnabled();
    // The timer runs down in seconds. Below zero on touch input the step is divided by the fade
    // time, so with a fade of 0.5 the way from 0 to -1 takes half a second instead of a full one.
    t -= bTouch && t < 0.0f ? dt / fFade : dt;
    // The clamp ends the countdown at exactly -1, which is why the comparisons with -1.0f below
    // are reliable.
    t = std::clamp(t, -1.0f, 100.0f);
    m_game.m_messages.SetFloatingTime(t);

    // g is the message's opacity. With a show time of 5 and a fade of 0.5, a timer of 4.75 gives
    // 0.5 on the way in, 4 gives 1, -0.25 gives 0.75 on the way out and -1 gives 0.
    float g = 1.0f;
    if (t > fMax - fFade)
        g = (fMax - t) / fFade;
    else if (m_game.m_transition.IsMessageHeld())
        g = 1.0f;
    else if (t == -1.0f)
        g = 0.0f;
    else if (t < 0.0f)
        g = t + 1.0f;
    // A held message stays opaque through the fade-out range, but goes once the timer has run out
    // completely.
    if (m_game.m_transition.IsMessageHeld() && t == -1.0f)
        g = 0.0f;

    if (!m_game.m_hud.GetHudDialog())
        return 1.0f - g;
    for (int32_t nId : {1006, 1008}) {
        if (CRefPtr<Controls::CBaseControl> pChild = m_game.m_hud.GetHudDialog()->FindChild(nId)) {
            pChild->m_Color = Engine::CColor(1.0f, 1.0f, 1.0f, g);
            SetStyleBits(pChild.Get(), kMessagesVisible, g != 0.0f);
        }
    }
    // Control 1007 gets the opposite opacity, so it appears as the message goes. It takes input
    // only when fully opaque, that is when the message is entirely gone.
    const float o = 1.0f - g;
    if (CRefPtr<Controls::CBaseControl> pGiving = m_game.m_hud.GetHudDialog()->FindChild(1007)) {
        pGiving->m_Color.a = o;
        SetStyleBits(pGiving.Get(), kMessagesBlocked, o != 1.0f);
    }
    return o;
}

void CPartDialogSteps::ShowIncorrectClickMessage()
{
    m_game.GetLogicHost().ShowFailFeedback(m_game.m_interaction.PickIncorrectClickMessage(), 0, 0);
}
