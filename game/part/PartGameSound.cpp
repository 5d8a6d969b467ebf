// The game part's sound effects.

#include "engine/core/Exception.h"
#include "engine/core/Logger.h"
#include "engine/sound/SampleBank.h"
#include "game/part/PartGame.h"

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
