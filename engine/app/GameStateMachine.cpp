// The game's screen states: making them, the transitions of their results, the mini-games over the game part and
// the saved state of the running chapter.

#include "engine/app/GameApplication.h"
#include "engine/app/GameConfigFile.h"
#include "engine/app/Input.h"
#include "engine/app/KeyCodes.h"
#include "engine/app/PanZoomView.h"
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/Logger.h"

#include <exception>

namespace Engine {

namespace {

// SaveChapterState writes this value first, and LoadChapterState takes a record that begins with
// anything else as no saved state, so a new value here makes existing records start their chapter
// anew.
constexpr uint32_t kChapterStateMarker = 0x10004;
constexpr int32_t kBonusChapterId = 9;

// Hands the maker back so a caller can fetch and call it in one expression. An unregistered one
// throws before anything is made, so the state then current stays in place.
template <class TMaker>
TMaker RequireMaker(TMaker maker, const char* szWhat) {
    if (maker == nullptr)
        throw CException("No maker of the %s is linked", szWhat);
    return maker;
}

// The played fraction of a state's music channel (-1 without one).
double MusicProgressOf(const CRefPtr<CReferenced>& pMusic) {
    // The cast gives null both for an empty reference and for a channel object without
    // IMusicProgress, so both yield -1.
    if (auto* pChannel = dynamic_cast<IMusicProgress*>(pMusic.Get()))
        return pChannel->GetProgress();
    return -1.0;
}

}  // namespace

// The static is built on the first call, so registering from static initialisers works in whatever
// order they run.
SGameScreenMakers& GetGameScreenMakers() {
    static SGameScreenMakers s_makers;
    return s_makers;
}

// The old state is let go only once m_pCurrentState names the new one, and Load runs after that. A
// caller's view pointer to the old state may dangle on return. pState must not be null.
void CGameApplication::MakeCurrent(const CRefPtr<CGameState>& pState) {
    CRefPtr<CGameState> pPrevious = m_pCurrentState;
    m_pCurrentState = pState;
    pPrevious = nullptr;
    m_pCurrentState->Load();
}

void CGameApplication::ShowSplashScreen() {
    MakeCurrent(RequireMaker(GetGameScreenMakers().pSplashScreen, "splash screen")(this));
}

// The first flag wins when both are set. Flags go in before MakeCurrent, so they are in place when
// Load runs, while the time is cleared after Load; pState holds the object throughout, which keeps
// pVideo valid.
void CGameApplication::ShowVideoScreen(bool bFirstFlag, bool bSecondFlag, int32_t nVideo) {
    CRefPtr<CGameState> pState = RequireMaker(GetGameScreenMakers().pVideoScreen, "video screen")(this, nVideo);
    IVideoScreen* pVideo = ScreenView<IVideoScreen>(pState.Get());
    if (pVideo != nullptr) {
        if (bFirstFlag)
            pVideo->SetFirstFlag();
        else if (bSecondFlag)
            pVideo->SetSecondFlag();
    }
    MakeCurrent(pState);
    if (bFirstFlag && pVideo != nullptr)
        pVideo->ClearTime();
}

void CGameApplication::ShowCredits(bool bFromMenu) {
    CRefPtr<CGameState> pState = RequireMaker(GetGameScreenMakers().pCreditsScreen, "credits screen")(this);
    if (ICreditsScreen* pCredits = ScreenView<ICreditsScreen>(pState.Get()))
        pCredits->SetShownFromMenu(bFromMenu);
    MakeCurrent(pState);
}

void CGameApplication::ShowChapterIntro() {
    int32_t nChapter;
    if (m_firstState[FIRST_INTRO]) {
        // The intro switch names a chapter slot directly, not through the order list.
        const CQuestProfile* pProfile = GetProfileObject();
        const bool bInside = m_nStartChapter >= 0 && m_nStartChapter < static_cast<int32_t>(m_chapterOrder.size());
        nChapter = bInside && pProfile != nullptr
                       ? (pProfile->m_bReplay ? pProfile->m_nReplayChapterSlot : pProfile->m_nStoryChapterSlot)
                       : m_nStartChapter;
    } else {
        nChapter = GetProfileChapterId();
    }
    MakeCurrent(RequireMaker(GetGameScreenMakers().pChapterIntro, "chapter introduction")(this, nChapter));
}

void CGameApplication::ShowBonusChapterIntro() {
    MakeCurrent(RequireMaker(GetGameScreenMakers().pChapterIntro, "chapter introduction")(this, kBonusChapterId));
}

// Notes how far the state's music has played, for a later main menu to resume there; a null or
// dead state leaves m_fMusicProgress alone. The local pMusic holds the channel until the
// introduction has loaded.
void CGameApplication::ShowBonusChapterIntroFromMenu(CGameState* pState) {
    CRefPtr<CReferenced> pMusic;
    if (pState != nullptr && pState->IsAlive()) {
        pMusic = pState->GetMusicChannel();
        m_fMusicProgress = MusicProgressOf(pMusic);
    }
    ShowBonusChapterIntro();
}

void CGameApplication::ShowMainMenu(bool bFlag) {
    CRefPtr<CGameState> pState = RequireMaker(GetGameScreenMakers().pMainMenu, "main menu")(this, bFlag);
    if (IMainMenu* pMenu = ScreenView<IMainMenu>(pState.Get()))
        pMenu->SetMusicProgress(m_fMusicProgress);
    MakeCurrent(pState);
}

// Makes the game part current first, because LoadChapterState reads the record into
// m_pCurrentState. A failed read leaves bLoaded false, since the exception skips the assignment,
// and AfterStateLoad runs on either path.
void CGameApplication::StartGamePart(bool bContinue) {
    const int32_t nChapter = GetProfileChapterId();
    const auto makePart = GetGameScreenMakers().pPartGame;
    MakeCurrent(RequireMaker(makePart, "game part")(this, nChapter));
    // A damaged or older record would stop every "Continue" for good: it is refused, the chapter starts anew on a
    // fresh game part (the one it was read into is half filled) and the next save replaces the record. The
    // profile's other chapters are not touched.
    const auto refuse = [&](const char* pReason) {
        CLogger::GetInstance().Printf(
            "CGameApplication::StartGamePart(...) : FAILED : saved chapter state refused, the chapter starts anew : %s",
            pReason);
        MakeCurrent(RequireMaker(makePart, "game part")(this, nChapter));
    };
    bool bLoaded = false;
    try {
        bLoaded = LoadChapterState();
    } catch (const CException& e) {
        refuse(e.GetMessage().CStr());
    } catch (const std::exception& e) {
        refuse(e.what());
    }
    // Looked up only now, since refuse may have replaced the game part.
    IPartGame* pPart = ScreenView<IPartGame>(m_pCurrentState.Get());
    if (pPart == nullptr)
        return;
    pPart->AfterStateLoad(bLoaded);
    if (bContinue)
        pPart->SetContinueFlags();
}

// Turns the profile's replay or story slot into a chapter id through the order list. With the
// order 1, 3, 2, 0, 4, 5, slot 1 gives chapter 3, and slot 6, outside the list, gives 5.
int32_t CGameApplication::GetProfileChapterId() const {
    const CQuestProfile* pProfile = GetProfileObject();
    int32_t nSlot = 0;
    if (pProfile != nullptr)
        nSlot = pProfile->m_bReplay ? pProfile->m_nReplayChapterSlot : pProfile->m_nStoryChapterSlot;
    if (nSlot < 0 || nSlot >= static_cast<int32_t>(m_chapterOrder.size()))
        return 5;
    return m_chapterOrder[static_cast<size_t>(nSlot)];
}

// Replaces all profiles with one active "test" profile before the variant is checked, so a variant
// outside 0 to 3 still resets the profiles but leaves the chapter order alone.
void CGameApplication::ApplySurveyOrder(int32_t nVariant) {
    // The row is the variant, the column the slot and the value the chapter id: variant 2 starts
    // with chapter 0 and plays chapter 1 third.
    static const int32_t kOrders[4][6] = {
        {3, 2, 1, 0, 4, 5}, {1, 3, 2, 0, 4, 5}, {0, 3, 1, 2, 4, 5}, {4, 3, 1, 0, 2, 5}};
    if (m_pProfiles != nullptr) {
        while (m_pProfiles->GetProfileCount() > 0)
            m_pProfiles->RemoveProfile(0);
        m_pProfiles->SetActiveProfile(m_pProfiles->AddProfile("test"));
    }
    if (nVariant < 0 || nVariant > 3)
        return;
    m_chapterOrder.assign(std::begin(kOrders[nVariant]), std::end(kOrders[nVariant]));
}

// Each block casts m_pCurrentState afresh, so a state made by one block is examined by the blocks
// below it in the same call: a main menu made when the credits end has its result read at once,
// while a menu made by the game part's block waits for the next call. A view pointer must not be
// used once its state has been replaced.
void CGameApplication::ApplyStateResults(double fTime) {
    const auto quit = [this] {
        if (m_pGraphics != nullptr)
            m_pGraphics->m_bQuit = true;
    };
    // The music of the state being left, kept alive until the next state has loaded.
    CRefPtr<CReferenced> pMusic;
    // Must run before the state is replaced: it reads the channel from m_pCurrentState and keeps a
    // reference in pMusic until this call ends.
    const auto takeMusic = [&] {
        pMusic = m_pCurrentState->GetMusicChannel();
        return MusicProgressOf(pMusic);
    };

    if (IChapterIntro* pIntro = ScreenView<IChapterIntro>(m_pCurrentState.Get())) {
        const int32_t nResult = pIntro->GetResult();
        if (nResult == 1) {
            StartGamePart(false);
        } else if (nResult == 2) {
            m_fMusicProgress = -1.0;
            ShowCredits(false);
        }
    }
    if (ICreditsScreen* pCredits = ScreenView<ICreditsScreen>(m_pCurrentState.Get())) {
        if (pCredits->GetResult() == 1) {
            ShowMainMenu(false);
            // Reset after the call, because ShowMainMenu hands the old value to the menu; the
            // position noted on the way to the credits is used once.
            m_fMusicProgress = -1.0;
        }
    }
    if (ISplashScreen* pSplash = ScreenView<ISplashScreen>(m_pCurrentState.Get())) {
        if (pSplash->GetResult() == 1)
            ShowVideoScreen(false, false, 0);
    }
    if (IVideoScreen* pVideo = ScreenView<IVideoScreen>(m_pCurrentState.Get())) {
        switch (pVideo->GetResult()) {
        case 1: {
            const CQuestProfile* pProfile = GetProfileObject();
            if (pProfile != nullptr && pProfile->AreChaptersDone(false) && !pProfile->m_bCompleted &&
                pProfile->m_bBonus) {
                ShowBonusChapterIntroFromMenu(nullptr);
            } else {
                m_bVideoReturn = true;
                ShowMainMenu(false);
            }
            break;
        }
        case 2:
            StartGamePart(true);
            break;
        case 3:
            quit();
            break;
        default:
            break;
        }
    }
    if (IMainMenu* pMenu = ScreenView<IMainMenu>(m_pCurrentState.Get())) {
        switch (pMenu->GetResult()) {
        case 1:
            m_fMusicProgress = takeMusic();
            ShowVideoScreen(false, true, 1);
            break;
        case 2:
            m_fMusicProgress = takeMusic();
            StartGamePart(false);
            break;
        case 3:
            ApplySurveyOrder(pMenu->GetSurveyVariant());
            ShowMainMenu(false);
            break;
        case 4:
            // The flag works once: it is cleared before the new menu is made, so a further result
            // 4 passes false unless the flag is set again.
            if (m_bReturnToMenu) {
                m_bReturnToMenu = false;
                ShowMainMenu(true);
            } else {
                ShowMainMenu(false);
            }
            break;
        case 5:
            ShowMainMenu(false);
            break;
        case 6:
            ShowBonusChapterIntroFromMenu(m_pCurrentState.Get());
            break;
        case 7:
            if (pMenu->HasCreditsFlag()) {
                if (m_pGameGraphics != nullptr)
                    m_pGameGraphics->SetCursor(1);
                m_fMusicProgress = takeMusic();
                ShowCredits(true);
            }
            break;
        case 8:
            ShowVideoScreen(true, false, 0);
            break;
        default:
            break;
        }
    }
    if (IPartGame* pPart = ScreenView<IPartGame>(m_pCurrentState.Get())) {
        switch (pPart->GetResult()) {
        case 1: {
            // SaveChapterState takes the game part from m_pCurrentState, so it must run before any
            // call that replaces the state.
            SaveChapterState();
            CQuestProfile* pProfile = GetProfileObject();
            if (pProfile != nullptr && pProfile->m_bReplay) {
                ShowMainMenu(false);
            } else if (pProfile != nullptr && pProfile->m_bFinalChapter && pProfile->m_nStoryChapterSlot > 4) {
                // Story slots count from 0, so this is reached from slot 5 on, the last of a
                // six-chapter order. Otherwise play goes on with the chapter GetProfileChapterId
                // now names.
                pProfile->ClearProgress();
                ShowCredits(false);
            } else {
                StartGamePart(false);
            }
            break;
        }
        case 2:
            SaveChapterState();
            m_bReturnedFromChapter = true;
            ShowMainMenu(false);
            break;
        case 3:
            quit();
            break;
        default:
            if (m_pMiniGame)
                if (CPanZoomView* pView = pPart->GetPanZoomView())
                    pView->Update(fTime);
            break;
        }
    }
}

// m_pMiniGame is assigned only after the made object proves to be an IMiniGame, so a failure
// before that leaves it as it was. The parameters go in before Load.
void CGameApplication::StartMiniGame(const SMiniGameParams& params) {
    CRefPtr<CGameState> pMade =
        RequireMaker(GetGameScreenMakers().pMiniGame, "mini-games")(this, params.className);
    IMiniGame* pMiniGame = ScreenView<IMiniGame>(pMade.Get());
    if (pMiniGame == nullptr)
        throw 1;
    m_pMiniGame = pMade;
    pMiniGame->SetStartParameters(params);
    m_miniGameBlockName = params.pBlock != nullptr ? params.pBlock->name : CString();
    m_pMiniGame->Load();
}

// Everything asked of the mini-game comes before m_pMiniGame is dropped, since pMiniGame holds no
// reference. In low-memory mode its scenes are released before the game part restores its own
// places.
void CGameApplication::CloseMiniGame(CGameState* pPartGame, double fTime, double fStep) {
    IMiniGame* pMiniGame = ScreenView<IMiniGame>(m_pMiniGame.Get());
    IPartGame* pPart = ScreenView<IPartGame>(pPartGame);
    if (m_bTouchInput && m_pGameGraphics != nullptr)
        m_pGameGraphics->ResetDesktopTransform();
    if (pMiniGame != nullptr) {
        pMiniGame->CloseDialogs();
        if (!pMiniGame->KeepsMusic() && pPart != nullptr)
            pPart->PlayCurrentTrack();
        if (m_bLowMemory) {
            pMiniGame->ReleaseScenes();
            if (pPart != nullptr)
                pPart->RestoreAfterMiniGame();
        }
    }
    m_pMiniGame = nullptr;
    // The places must be flagged before the job runs, or it could free what the game part still
    // shows.
    if (m_bLowMemory) {
        // What the game part shows stays; the loading job frees the rest.
        if (pPart != nullptr)
            pPart->FlagPlacesInUse();
        RunLoadingJob(false, true, -1, 0.0);
        if (pPartGame != nullptr)
            pPartGame->Update(fTime, fStep);
    }
}

// Returns a pointer into the profile, which keeps ownership. A replay has one stream per slot,
// while the story has a single one, so saving a later story chapter replaces the earlier chapter's
// record.
CMemFile* CGameApplication::GetChapterStream() const {
    CQuestProfile* pProfile = GetProfileObject();
    if (pProfile == nullptr)
        return nullptr;
    if (pProfile->m_bReplay) {
        const int32_t nSlot = pProfile->m_nReplayChapterSlot;
        // A slot outside the streams has no saved state.
        if (nSlot < 0 || nSlot >= CQuestProfile::kChapterCount)
            return nullptr;
        return &pProfile->m_replaySaves[static_cast<size_t>(nSlot)];
    }
    return &pProfile->m_storySave;
}

// Reads the layout SaveChapterState writes: marker, present flag, then the game part's state.
// False means nothing was restored; an exception from a bad record is left to StartGamePart.
bool CGameApplication::LoadChapterState() {
    CMemFile* pStream = GetChapterStream();
    if (pStream == nullptr)
        return false;
    pStream->Seek(0, CStream::SeekBegin);
    if (pStream->GetSize() == 0)
        return false;
    CArchive archive(pStream, false);
    if (archive.ReadUInt32() != kChapterStateMarker)
        return false;
    bool bPresent = archive.ReadBool();
    if (m_bSkipSavedState || KeyHeld(KEY_F9))
        bPresent = false;
    IPartGame* pPart = ScreenView<IPartGame>(m_pCurrentState.Get());
    if (bPresent && pPart != nullptr && m_pCurrentState->IsAlive()) {
        const CQuestProfile* pProfile = GetProfileObject();
        const auto* pConfig = dynamic_cast<const CGameConfigFile*>(m_pConfigFile);
        // SaveChapterState writes with GetVersion and sets m_bChapterSaved, so such a record is
        // read with that version; otherwise the version the configuration was loaded with applies.
        // pProfile needs no test, as GetChapterStream gives no stream without a profile.
        uint32_t nVersion = CGameConfigFile::kVersion;
        if (pConfig != nullptr)
            nVersion = pProfile->m_bChapterSaved ? pConfig->GetVersion()
                                                 : static_cast<uint32_t>(pConfig->m_nLoadedVersion);
        if (int32_t* pLocation = pPart->GetLocationValue())
            *pLocation = pProfile->m_nSavedLocation;
        pPart->SerializeState(archive, nVersion);
    }
    return bPresent;
}

// A blocked save returns before Reset, so the previous record survives; from Reset on it is gone.
// When no chapter is running, the marker and a false flag are written, which loads as no saved
// state.
void CGameApplication::SaveChapterState() {
    CQuestProfile* pProfile = GetProfileObject();
    IPartGame* pPart = ScreenView<IPartGame>(m_pCurrentState.Get());
    if (pProfile == nullptr || pPart == nullptr || !m_pCurrentState->IsAlive() || pPart->IsSaveBlocked())
        return;
    if (const int32_t* pLocation = pPart->GetLocationValue())
        pProfile->m_nSavedLocation = *pLocation;
    CMemFile* pStream = GetChapterStream();
    if (pStream == nullptr)
        return;
    pStream->Reset();
    CArchive archive(pStream, true);
    archive.WriteUInt32(kChapterStateMarker);
    if (!pPart->IsChapterRunning()) {
        archive.WriteBool(false);
        return;
    }
    IMiniGame* pMiniGame = ScreenView<IMiniGame>(m_pMiniGame.Get());
    const bool bMiniGame = pMiniGame != nullptr && pMiniGame->GetBlockFlag1() && pMiniGame->IsActive();
    if (bMiniGame)
        pPart->RecordMiniGameResult(pMiniGame->IsSkipped(), static_cast<double>(pMiniGame->GetPlaySeconds()), 0);
    pPart->PrepareForSaving(bMiniGame);
    const uint32_t nVersion = m_pConfigFile != nullptr ? m_pConfigFile->GetVersion() : CGameConfigFile::kVersion;
    // The state is written only with both flags clear. Otherwise false is stored, and the pending
    // step is finished just when the first flag is set and the second clear.
    if (!pPart->GetDoNotSave(0) && !pPart->GetDoNotSave(1)) {
        archive.WriteBool(true);
        pPart->SerializeState(archive, nVersion);
        pProfile->m_bChapterSaved = true;
    } else {
        archive.WriteBool(false);
        if (pPart->GetDoNotSave(0) && !pPart->GetDoNotSave(1))
            pPart->FinishPendingStep();
    }
}

}  // namespace Engine
