// The game part's sound effects.

#include "engine/core/Exception.h"
#include "engine/core/Logger.h"
#include "engine/sound/SampleBank.h"
#include "engine/sound/SoundManager.h"
#include "game/part/PartGame.h"

#include <algorithm>

void CPartGame::PlaySoundFX(const char* pName)
{
    for (const Engine::CRefPtr<Engine::Sound::CSampleBankFile>& pBank : {GetChapterSampleBank(), GetCommonSampleBank()}) {
        if (pBank && pBank->HasSample(pName)) {
            pBank->PlayFx(pName);
            return;
        }
    }
    Engine::CLogger::GetInstance().Printf("Sound FX not found : %s", pName);
    throw Engine::CException("Sound FX not found : %s", pName);
}

bool CPartGame::IsTransitionSoundPlayable()
{
    const Engine::CRefPtr<Engine::Sound::CSampleBankFile> pBank = GetCommonSampleBank();
    if (m_transition.GetChainSound().IsEmpty() || !pBank || pBank->GetPart() == nullptr)
        return false;
    // Silent without a driver, or with the effects turned all the way down.
    const CSoundManager& sound = pBank->GetPart()->m_pOwner->GetManager();
    if (sound.GetDriver() == nullptr || sound.GetGroupVolume(0) <= 0.0f)
        return false;
    return pBank->GetFxLength(m_transition.GetChainSound().CStr()) != 0.0;
}

double CPartGame::GetTransitionSoundRemainingTime()
{
    const Engine::CRefPtr<Engine::Sound::CSampleBankFile> pBank = GetCommonSampleBank();
    if (!pBank || m_transition.GetChainSound().IsEmpty())
        return 0.0;
    const double fLength = pBank->GetFxLength(m_transition.GetChainSound().CStr());
    return std::max(0.0, fLength - m_transition.GetChainSoundElapsed());
}
