#pragma once
// The message the character dialog shows and what goes with it: the message block's controller, the text id and
// start time its survey line reports, whether it was skipped and whether its continuation runs, the voice (its
// sample id, whether it started, which bank has it), the avatar and its lips, the characters on screen and how long
// they stay without a dialog; the floating text of the HUD and its show time; the talking persons a record restores.

#include "engine/core/String.h"

#include <algorithm>
#include <cstdint>
#include <utility>

class CQuestMessageController;

class CPartMessages {
public:
    // --- The message whose character dialog is open; null when none ---
    CQuestMessageController* GetController() const { return m_pController; }
    void SetController(CQuestMessageController* pController) { m_pController = pController; }
    // The controller, which the message no longer has.
    CQuestMessageController* TakeController() { return std::exchange(m_pController, nullptr); }
    // A message opened while another's continuation runs belongs to it and keeps its survey mark.
    bool IsContinuing() const { return m_bContinuing; }
    void SetContinuing(bool bContinuing) { m_bContinuing = bContinuing; }
    // The text id and play time the survey line of the dialog reports.
    void MarkStart(const Engine::CString& id, double fPlayTime)
    {
        m_messageId = id;
        m_fStartTime = fPlayTime;
    }
    const Engine::CString& GetMessageId() const { return m_messageId; }
    double GetStartTime() const { return m_fStartTime; }
    // The player skipped the message (its chain is walked without showing it).
    bool WasSkipped() const { return m_bSkipped; }
    void SetSkipped(bool bSkipped) { m_bSkipped = bSkipped; }

    // --- The voice ---
    // The sample of the id speaks the message once the dialog is shown, from the location's bank or the chapter's.
    void ChooseVoice(const Engine::CString& id, bool bInLocationBank)
    {
        m_bVoiceStarted = false;
        m_bVoiceInLocationBank = bInLocationBank;
        m_voiceId = id;
    }
    const Engine::CString& GetVoiceId() const { return m_voiceId; }
    bool IsVoiceInLocationBank() const { return m_bVoiceInLocationBank; }
    // The voice starts now: false when it had started already.
    bool BeginVoice() { return !std::exchange(m_bVoiceStarted, true); }
    void ForgetVoice() { m_voiceId = Engine::CString(); }

    // --- The avatar's face and lips ---
    // The player's avatar: the name of the face layer and the sprite the avatar object shows.
    const Engine::CString& GetAvatarName() const { return m_avatarName; }
    void SetAvatarName(const Engine::CString& name) { m_avatarName = name; }
    void ClearAvatarName() { m_avatarName = Engine::CString(); }
    // The lips open at 2 a second while the voice plays and close as fast otherwise, within 0 and 1.
    void MoveLips(bool bTalking, double fStep)
    {
        const float fLips = 2.0f * static_cast<float>(fStep);
        m_fLips = std::clamp(m_fLips + (bTalking ? fLips : -fLips), 0.0f, 1.0f);
    }
    void CloseLips() { m_fLips = 0.0f; }
    float GetLips() const { return m_fLips; }

    // --- The characters on screen (the persons the connectors show; the dialog darkens the rest) ---
    int32_t GetCharactersShown() const { return m_nCharactersShown; }
    void CountCharacterShown() { ++m_nCharactersShown; }
    void CountCharacterHidden() { m_nCharactersShown = std::max(0, m_nCharactersShown - 1); }
    // With a character dialog on they stay; half a second without one and none counts as shown.
    void HoldCharacters(bool bDialogLive, double fStep)
    {
        if (bDialogLive)
            m_fCharacterHoldTime = 0.0f;
        else if (m_fCharacterHoldTime < 0.5f)
            m_fCharacterHoldTime += static_cast<float>(fStep);
        else
            m_nCharactersShown = 0;
    }

    // --- The floating text of the HUD ---
    const Engine::CString& GetFloatingText() const { return m_floatingText; }
    void SetFloatingText(const Engine::CString& text) { m_floatingText = text; }
    // Its show time left in seconds (from -1, gone, to its whole show time).
    float GetFloatingTime() const { return m_fFloatingTime; }
    void SetFloatingTime(float fSeconds) { m_fFloatingTime = fSeconds; }
    // The show time without the game's settings.
    float GetFloatingShowTime() const { return m_fFloatingShowTime; }
    // A floating text still on screen ends now.
    void EndFloating()
    {
        if (m_fFloatingTime > 0.0f)
            m_fFloatingTime = 0.0f;
    }
    void ClearFloating()
    {
        m_floatingText = Engine::CString();
        m_fFloatingTime = 0.0f;
    }

    // --- The record: the talking persons after a restore ---
    int32_t GetMessagePersons() const { return m_nMessagePersons; }
    void SetMessagePersons(int32_t nPersons) { m_nMessagePersons = nPersons; }

private:
    CQuestMessageController* m_pController = nullptr;
    Engine::CString m_messageId;
    double m_fStartTime = 0.0;
    bool m_bSkipped = false;
    bool m_bContinuing = false;
    Engine::CString m_voiceId;
    bool m_bVoiceStarted = false;
    bool m_bVoiceInLocationBank = false;
    Engine::CString m_avatarName;
    float m_fLips = 0.0f;
    int32_t m_nCharactersShown = 0;
    float m_fCharacterHoldTime = 0.0f;
    Engine::CString m_floatingText;
    float m_fFloatingTime = 0.0f;
    float m_fFloatingShowTime = 3.0f;
    int32_t m_nMessagePersons = 0;
};
