// The game part's sound effects and music: the effects, the interface sounds, the transition's sound, and the
// playlist's section and track.

#include "engine/app/GameApplication.h"
#include "engine/app/QuestProfile.h"
#include "engine/controls/BaseControl.h"
#include "engine/controls/ControlsBuilder.h"
#include "engine/controls/Desktop.h"
#include "engine/controls/DesktopManager.h"
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/Logger.h"
#include "engine/core/Timer.h"
#include "engine/core/XMLFile.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SprFileManager.h"
#include "engine/sound/SampleBank.h"
#include "engine/sound/SoundManager.h"
#include "game/dialogs/ChapterMap.h"
#include "game/dialogs/PuzzleButton.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/dialogs/QuestTutorial.h"
#include "game/dialogs/StrategyGuide.h"
#include "game/dialogs/achievements/Achievements.h"
#include "game/dialogs/menu/MenuDialog.h"
#include "game/dialogs/screens/SceneFader.h"
#include "game/dialogs/screens/SceneTimeline.h"
#include "game/dialogs/screens/ScreenDialogs.h"
#include "game/dialogs/screens/TweenGroup.h"
#include "game/logic/QuestHintList.h"
#include "game/mainmenu/TrophyRoom.h"
#include "game/part/GameClockPause.h"
#include "game/part/HudControlIds.h"
#include "game/part/LogicWalks.h"
#include "game/part/PartGame.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestObject.h"
#include "sdk/logic/LogicGraph.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/particles/host/GlimFileManager.h"
#include "sdk/particles/host/GlimParticleSystem.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceFileManager.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"
#include "sdk/place/PlaceSprFileList.h"
#include "sdk/place/PlaceSpriteFiles.h"

#include <algorithm>
#include <span>

using Engine::CRefPtr;
using Engine::CString;

// Chapter numbers in the section name start at 1: an ordinal of 3 gives position 2 and so
// "chapter3", while an ordinal of 0 gives position -1 and falls back to "chapter0".
CString CPartGame::GetPlaylistSection() const
{
    // The chapter's position in the order, -1 when absent: such a chapter reads the section "chapter0".
    const int32_t nPosition = GetChapterOrdinal() - 1;
    return CString::Format("chapter%d", nPosition < 0 ? 0 : nPosition + 1);
}

// Does nothing while there is no playlist, so callers need not test for one.
void CPartGame::PlayCurrentTrack()
{
    if (m_pPlaylist)
        m_pPlaylist->PlayCurrentTrack();
}

// A missing playlist, bank or sample leaves the interface sound silent, unlike PlaySoundFX, which
// throws for a name it cannot find.
void CPartGame::PlayInterfaceSound(const char* pName)
{
    // The name is recorded before the lookup, so the frame lists the sound even when no sample is
    // played for it.
    m_frame.AddPlayedInterfaceSound(pName);
    if (m_pPlaylist && m_pPlaylist->GetBank() && m_pPlaylist->GetBank()->HasSample(pName))
        m_pPlaylist->GetBank()->PlayFx(pName);
}

// Looks in the chapter's bank first and then in the common one, so a chapter sample takes
// precedence over a common sample of the same name. A name found in neither is an error that
// reaches the caller as an exception.
void CPartGame::PlaySoundFX(const char* pName)
{
    // Both banks are fetched before the first is searched, and the list holds a reference to each
    // until the loop ends. A null bank is allowed and is skipped.
    for (const Engine::CRefPtr<Engine::Sound::CSampleBankFile>& pBank :
         {GetChapterSampleBank(), GetCommonSampleBank()}) {
        if (pBank && pBank->HasSample(pName)) {
            pBank->PlayFx(pName);
            // Returning here keeps a name present in both banks from playing twice.
            return;
        }
    }
    // Logged before the throw, so the missing name is on record even if a caller swallows the
    // exception.
    Engine::CLogger::GetInstance().Printf("Sound FX not found : %s", pName);
    throw Engine::CException("Sound FX not found : %s", pName);
}

// Consults the common bank alone; a sample of that name in the chapter's bank makes no difference.
// The checks run in order because the later ones dereference what the earlier ones found.
bool CPartGame::IsTransitionSoundPlayable()
{
    const Engine::CRefPtr<Engine::Sound::CSampleBankFile> pBank = GetCommonSampleBank();
    if (m_transition.GetChainSound().IsEmpty() || !pBank || pBank->GetPart() == nullptr)
        return false;
    // Silent without a driver, or with the effects turned all the way down.
    const CSoundManager& sound = pBank->GetPart()->m_pOwner->GetManager();
    if (sound.GetDriver() == nullptr || sound.GetGroupVolume(0) <= 0.0f)
        return false;
    // A length of zero counts as not playable.
    return pBank->GetFxLength(m_transition.GetChainSound().CStr()) != 0.0;
}

// Works from the sample's length and the elapsed time alone, without asking about the driver or
// volume, so it can report time left for a sound that IsTransitionSoundPlayable rejects.
double CPartGame::GetTransitionSoundRemainingTime()
{
    const Engine::CRefPtr<Engine::Sound::CSampleBankFile> pBank = GetCommonSampleBank();
    if (!pBank || m_transition.GetChainSound().IsEmpty())
        return 0.0;
    const double fLength = pBank->GetFxLength(m_transition.GetChainSound().CStr());
    // A length of 2.5 with 1.0 elapsed leaves 1.5; with 3.0 elapsed the difference is -0.5 and is
    // clamped to 0, so the result is never negative.
    return std::max(0.0, fLength - m_transition.GetChainSoundElapsed());
}
