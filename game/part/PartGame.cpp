#include "game/part/PartGame.h"

#include "engine/core/Archive.h"
#include "engine/sound/SampleBank.h"
#include "game/dialogs/QuestTutorial.h"
#include "sdk/place/PlaceFileManager.h"

namespace {

// The application makes its game parts through this maker.
const bool s_bRegistered = [] {
    Engine::GetGameScreenMakers().pPartGame = [](Engine::CGameApplication* pApp, int32_t nChapterId) {
        return Engine::CRefPtr<Engine::CGameState>(new CPartGame(pApp, nChapterId));
    };
    return true;
}();

}  // namespace

CPartGame::CPartGame(Engine::CGameApplication* pApp, int32_t nChapterId)
    : CGameState(pApp),
      m_pGameApp(pApp),
      m_nChapterId(nChapterId),
      m_pLocation(std::make_unique<CPartLocation>()),
      m_pPlaylist(new CMusicPlaylist()) {}

CPartGame::~CPartGame() = default;

void CPartGame::Update(double /*fTime*/, double fElapsed) { m_fPlayTime += fElapsed; }

void CPartGame::StepUpdate(double /*fTime*/, double /*fStep*/) {}

void CPartGame::Load() { m_bChapterRunning = true; }

void CPartGame::PrepareForSaving(bool /*bMiniGame*/) {}

void CPartGame::AfterStateLoad(bool bLoaded) { m_bStateLoaded = bLoaded; }

int32_t CPartGame::GetChapterOrdinal() const {
    return m_pGameApp != nullptr ? m_pGameApp->FindChapterSlot(m_nChapterId) : -1;
}

void CPartGame::RecordMiniGameResult(bool bSkipped, double fSeconds, int32_t /*nValue*/) {
    m_fMiniGameTime += fSeconds;
    if (bSkipped)
        ++m_nMiniGamesSkipped;
}

void CPartGame::SerializeState(CArchive& /*archive*/, uint32_t /*nVersion*/) {
    // The chapter's state is written by the chapter's objects, which come with the game part's own work.
}

void CPartGame::UpdateBehindMiniGame(double /*fTime*/, double fStep) { m_fPlayTime += fStep; }

void CPartGame::PlayCurrentTrack() {
    if (m_pPlaylist)
        m_pPlaylist->PlayCurrentTrack();
}
