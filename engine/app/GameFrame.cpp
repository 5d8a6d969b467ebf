// The game application's start-up, its per-frame update and drawing (states, mini-games, cheats, frame-rate
// survey, loading screen) and its stop.

#include "engine/app/DemoPlayer.h"
#include "engine/app/DemoRecorder.h"
#include "engine/app/GameApplication.h"
#include "engine/app/Input.h"
#include "engine/app/KeyCodes.h"
#include "engine/core/ConfigFile.h"
#include "engine/core/DirectXDrivers.h"
#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/Logger.h"
#include "engine/core/PlayerProfile.h"
#include "engine/core/ValueHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

namespace Engine {

namespace {

// pName is compared with m_activeDevice and also becomes the file variant. nMaxDesktopWidth is an
// inclusive limit, used when no name matches, so the table must stay sorted by it. The size is
// applied as both minimum and maximum.
struct SDeviceProfile {
    const char* pName;
    int32_t nMaxDesktopWidth;
    int32_t nWidth;
    int32_t nHeight;
};

// Index 1 to 4; the last one takes any wider desktop.
const SDeviceProfile kDeviceProfiles[4] = {
    {"3g", 480, 480, 320}, {"4", 960, 960, 640}, {"ipad", 1024, 1024, 768}, {"ipad3", INT32_MAX, 1024, 768}};

const char* const kAcceptedCharacters = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
const char* const kCheatProfileName = "K7QWMZ";
const char* const kFontIds[4] = {"loading_chapter", "titles_thank_you", "titles_incumbency", "titles_names"};

// This is 512 * 1024 * 1024. Startup compares with a strict "less than", so exactly this amount
// does not count as low.
constexpr uint64_t kLowPhysicalMemory = 536870912u;
// This is 230 * 1024 * 1024, signed because the video figures use -1 for unknown.
constexpr int64_t kLowVideoMemory = 241172480;

// The pointer lives inside the function so that a static initialiser in another source file can
// register a maker before this file's own globals are set up. A plain global object with a
// constructor would not give that guarantee.
GameContentMaker& ContentMaker() {
    static GameContentMaker s_maker = nullptr;
    return s_maker;
}

struct SFileHolderMakers {
    FileHolderMaker place = nullptr;
    FileHolderMaker map = nullptr;
};

// Created on first use for the same reason as the content maker. Both pointers stay null until
// SetFileHolderMakers runs, and that call replaces the two together.
SFileHolderMakers& HolderMakers() {
    static SFileHolderMakers s_makers;
    return s_makers;
}

}  // namespace

// Ctrl + Alt + C arms the cheats; then Left Shift + Right Shift + T unlocks them.
const int32_t CGameApplication::kCheatChords[2][3] = {{KEY_LCONTROL, KEY_LMENU, KEY_C}, {KEY_LSHIFT, KEY_RSHIFT, KEY_T}};

void SetGameContentMaker(GameContentMaker maker) { ContentMaker() = maker; }
GameContentMaker GetGameContentMaker() { return ContentMaker(); }

void SetFileHolderMakers(FileHolderMaker placeMaker, FileHolderMaker mapMaker) {
    HolderMakers().place = placeMaker;
    HolderMakers().map = mapMaker;
}
FileHolderMaker GetPlaceFileHolderMaker() { return HolderMakers().place; }
FileHolderMaker GetMapFileHolderMaker() { return HolderMakers().map; }

bool CGameApplication::KeyDown(int32_t nScanCode) const {
    return m_pInput != nullptr && KeyWentDown(m_pInput->GetKeyboard(), nScanCode);
}

// Reports the key's present state, so it stays true for as long as the key is down. The range test
// has to come before the table is indexed; a bad code or missing input answers false.
bool CGameApplication::KeyHeld(int32_t nScanCode) const {
    return m_pInput != nullptr && nScanCode >= 0 && nScanCode < 256 &&
           m_pInput->GetKeyboard().m_keys[nScanCode] != 0;
}

// Picks the touch profile in two passes, first by device name, then by desktop width.
// m_nDeviceProfile is 1-based, and 0 means "not found yet", which is also what ends each loop at
// its first match.
void CGameApplication::ChooseDeviceProfile() {
    if (!m_bTouchInput)
        return;
    m_nDeviceProfile = 0;
    if (!m_activeDevice.IsEmpty())
        for (int32_t i = 0; i < 4 && m_nDeviceProfile == 0; ++i)
            if (m_activeDevice.Equals(kDeviceProfiles[i].pName))
                m_nDeviceProfile = i + 1;
    if (m_nDeviceProfile == 0) {
        // Without services the width is 0 and the first profile is taken. A desktop 800 wide fails
        // 800 <= 480 and passes 800 <= 960, giving profile 2 with 960 by 640. The INT32_MAX entry
        // accepts whatever is left, so the index below cannot become -1.
        const int32_t nDesktop = m_pServices ? m_pServices->GetCurrentDisplayMode().m_nWidth : 0;
        for (int32_t i = 0; i < 4 && m_nDeviceProfile == 0; ++i)
            if (nDesktop <= kDeviceProfiles[i].nMaxDesktopWidth)
                m_nDeviceProfile = i + 1;
    }
    const SDeviceProfile& profile = kDeviceProfiles[m_nDeviceProfile - 1];
    CFileManager::GetInstance().SetFileVariant(profile.pName);
    // The "ipad" profile builds the fonts that name no device.
    if (m_nDeviceProfile != 3)
        GetLocaleManager().SetDeviceName(profile.pName);
    m_nMinWidth = m_nMaxWidth = profile.nWidth;
    m_nMinHeight = m_nMaxHeight = profile.nHeight;
    m_minRatio = m_maxRatio = ReduceFraction(profile.nWidth, profile.nHeight);
}

// Settles the demo path and the device profile before the base class does its locale work, because
// the profile sets the file variant and the locale manager's device name. The window title is
// looked up after the base call.
void CGameApplication::InitLocale() {
    m_demoPath = CString();
    if (m_pServices)
        m_demoPath = m_pServices->GetAppDataPath();
    m_demoPath = m_demoPath + "Application.demo";
    ChooseDeviceProfile();

    if (m_bRecordDemo) {
        auto pRecorder = std::make_unique<CDemoRecorder>(this);
        // The recorder is handed over only when its file opens; otherwise it is destroyed at the
        // end of this block and start-up goes on without it. The player below follows the same
        // rule.
        if (pRecorder->Open(m_demoPath))
            SetDemoPassThrough(std::move(pRecorder));
    }
    if (m_bPlayDemo) {
        auto pPlayer = std::make_unique<CDemoPlayer>(this);
        if (pPlayer->Load(m_demoPath))
            SetDemoPlayer(std::move(pPlayer));
    }

    CApplication::InitLocale();
    m_windowTitle = GetLocaleManager().FindString("WINDOW_TITLE");
}

// Brings the application up in dependency order: social objects, memory figures, content, settings
// and volumes, a profile, resources and fonts, then the first screen. Steps that need the content,
// the input or the sound system test for it, so the sequence also runs without them.
void CGameApplication::Startup() {
    CLogger& log = CLogger::GetInstance();
    m_pSocialListener = std::make_unique<CSocialListener>(this);
    // Profiles 3 and 4 share the size 1024 by 768; the scale of 2 tells the listener them apart.
    if (m_nDeviceProfile == 4)
        m_pSocialListener->SetDisplayScale(2.0f);
    m_pSocialConnection = std::make_unique<CSocialConnection>(SocialPermissions(), kSocialApplicationId);
    if (m_pGameGraphics != nullptr)
        m_pGameGraphics->SetAcceptedCharacters(kAcceptedCharacters);
    log.SurveyStartSession();

    // A failed query leaves both figures unknown, which never counts as little memory.
    int64_t nTotalVideo = -1, nFreeVideo = -1;
    const bool bVideoKnown = CDirectXDrivers::GetVideoMemory(nTotalVideo, nFreeVideo) && nTotalVideo >= 0;
    // The services answer 0 when they cannot tell.
    const bool bPhysicalKnown = m_nAvailableMemory > 0;
    // Either figure alone is enough to set the flag. The "known" tests come first, so an unknown
    // video total of -1 is never compared with the limit. The flag is only raised here, never
    // cleared, so a value set earlier survives.
    if ((bPhysicalKnown && static_cast<uint64_t>(m_nAvailableMemory) < kLowPhysicalMemory) ||
        (bVideoKnown && nTotalVideo < kLowVideoMemory))
        m_bLowMemory = true;
    log.SurveyInt("LOW_MEM", m_bLowMemory ? 1 : 0);
    log.Printf("LOW_MEM=%i", m_bLowMemory ? 1 : 0);

    if (GameContentMaker maker = GetGameContentMaker())
        m_pContent.reset(maker(this));
    if (m_pContent)
        m_pContent->ChooseTextureFormat();
    // DrawLoadingScreen returns at once while this is false, so it must be set before the loading
    // job further down.
    m_bLoadingScreen = true;
    m_bankFile = "xml/sound.xml";
    if (m_pContent)
        m_pContent->LoadSoundBanks("ogg/", m_bankFile);

    m_gameSettings.Clear();
    m_gameSettings.Load("xml/game.xml");

    if (ISoundSystem* pSound = CApplicationDrivers::GetSoundSystem(); pSound && m_pConfigFile) {
        const int32_t groups[2][2] = {{1, 1}, {0, 0}};  // {sound group, configuration volume}
        for (const auto& group : groups) {
            const float fVolume = m_pConfigFile->GetVolume(group[1]);
            // A group that already has the configured volume is left alone, which saves reapplying
            // its settings.
            if (pSound->GetGroupVolume(group[0]) != fVolume) {
                pSound->SetGroupVolume(group[0], fVolume);
                pSound->ReapplyGroupSettings(group[0]);
            }
        }
    }
    if (m_pBuilder != nullptr)
        m_pBuilder->SetLocaleManager(&GetLocaleManager());

    // Starting straight in the game or the intro can happen before a player has chosen a profile.
    // A "test" profile is added then, and the one at index 0 becomes active, so that the chapter
    // slot has somewhere to be stored.
    if (GetProfileObject() == nullptr && m_pProfiles != nullptr &&
        (m_firstState[FIRST_GAME] || m_firstState[FIRST_INTRO])) {
        m_pProfiles->AddProfile("test");
        m_pProfiles->SetActiveProfile(m_pProfiles->GetProfile(0));
        if (CQuestProfile* pProfile = GetProfileObject())
            pProfile->AddPendingId(7);
    }
    // Entries are logged one higher than stored, which keeps 0 free for "no second chapter": a
    // stored 4 is logged as 5.
    log.SurveyInt("SECOND_CHAPTER", m_chapterOrder.size() > 1 ? m_chapterOrder[1] + 1 : 0);
    log.SurveyInt("SURVEY_BUILD", 2);

    // This must stay ahead of the font loop, since CreateFont draws on the fonts file that
    // LoadCommonFiles loads.
    if (m_pContent) {
        m_pContent->MakeResourceHolders();
        m_pContent->LoadCommonFiles();
    }
    for (const char* pFont : kFontIds) {
        const CLocaleManager::CFontInfo& info = GetLocaleManager().FindFont(pFont);
        if (m_pContent)
            m_pContent->CreateFont(pFont, info);
    }
    if (m_pContent)
        m_pContent->PrepareSoundPart("common");
    if (m_pInput)
        RunLoadingJob(true, true, -1, 2.0);
    RegisterSystemCursors();
    ShowFirstState();
}

// Opens the first screen whose flag is set, in the order game, intro, video, menu, credits, with
// the splash screen as fallback. When several flags are set, the earliest in that order wins.
void CGameApplication::ShowFirstState() {
    CQuestProfile* pProfile = GetProfileObject();
    // The game and intro branches overwrite this slot with m_nStartChapter, so the reset to 0
    // lasts only for the other screens.
    if (m_bSkipSavedState && pProfile != nullptr)
        pProfile->m_nStoryChapterSlot = 0;
    if (m_firstState[FIRST_GAME]) {
        if (pProfile != nullptr)
            pProfile->m_nStoryChapterSlot = m_nStartChapter;
        StartGamePart(false);
    } else if (m_firstState[FIRST_INTRO]) {
        if (pProfile != nullptr)
            pProfile->m_nStoryChapterSlot = m_nStartChapter;
        ShowChapterIntro();
    } else if (m_firstState[FIRST_VIDEO]) {
        ShowVideoScreen(false, false, 0);
    } else if (m_firstState[FIRST_MENU]) {
        ShowMainMenu(false);
    } else if (m_firstState[FIRST_SCROLLER]) {
        ShowCredits(false);
    } else {
        ShowSplashScreen();
    }
}

bool CGameApplication::PostAchievement(int32_t nAchievement) {
    if (!m_pSocialConnection)
        return false;
    // The Engine:: prefix is needed: inside this method the bare name would find the member
    // itself, which takes a single argument.
    return Engine::PostAchievement(GetProfileObject(), GetLocaleManager(), *m_pSocialConnection, nAchievement);
}

// Runs the per-frame part: social listener, cheats, current state, mini-game, then the state's
// results. StepUpdate does the stepped part separately.
void CGameApplication::Update(double fTime, double fElapsed) {
    m_fGameTime = fTime;
    if (m_pSocialListener) {
        m_pSocialListener->SetActive(m_bActive);
        m_pSocialListener->Update(fTime, fElapsed);
        // A resume is passed on only while a live screen other than the splash screen is showing.
        if (m_bJustResumed && m_pCurrentState && m_pCurrentState->IsAlive() &&
            ScreenView<ISplashScreen>(m_pCurrentState.Get()) == nullptr)
            m_pSocialListener->OnResumed(this);
    }
    UpdateCheats(fElapsed);
    if (m_pCurrentState && m_pCurrentState->IsAlive())
        m_pCurrentState->Update(fTime, fElapsed);
    if (m_pMiniGame)
        m_pMiniGame->Update(fTime, fElapsed);
    // IsAlive is deliberately not part of this test: a state that ended during its update still
    // has its results applied.
    if (m_pCurrentState)
        ApplyStateResults(fTime);
}

void CGameApplication::StepUpdate(double fTime, double fStep) {
    m_fGameTime = fTime;
    UpdateCheatChords();
    CGameState* pState = m_pCurrentState.Get();
    const bool bAlive = pState != nullptr && pState->IsAlive();
    IPartGame* pPart = bAlive ? ScreenView<IPartGame>(pState) : nullptr;
    if (pPart != nullptr) {
        // While a mini-game is open, the game part gets UpdateBehindMiniGame in place of its own
        // StepUpdate, so the two do not both run a full step.
        if (m_pMiniGame) {
            pPart->UpdateBehindMiniGame(fTime, fStep);
            m_pMiniGame->StepUpdate(fTime, fStep);
            if (IMiniGame* pMiniGame = ScreenView<IMiniGame>(m_pMiniGame.Get())) {
                // Done is tested before lost, so a mini-game reporting both counts as finished.
                // Skipping is a form of done and differs only in the outcome text.
                if (pMiniGame->IsDone())
                    EndMiniGame(*pPart, pState, *pMiniGame, pMiniGame->IsSkipped() ? "SKIPPED" : "WIN", fTime,
                                fStep);
                else if (pMiniGame->IsLost())
                    EndMiniGame(*pPart, pState, *pMiniGame, "LOSE", fTime, fStep);
            }
        } else {
            pState->StepUpdate(fTime, fStep);
        }
    } else if (bAlive) {
        pState->StepUpdate(fTime, fStep);
    }
    UpdateCheatKeys();
    // Reads the member again instead of using bAlive, which was taken before the step and may be
    // out of date by now.
    if (m_pCurrentState && m_pCurrentState->IsAlive()) {
        m_fStateRunTime += fStep;
    } else {
        m_fStateRunTime = 0.0;
        m_nFramesThisSecond = 0;
        m_nFramesLastSecond = 0;
        m_nFpsSeconds = 0;
        m_nFpsSecond = static_cast<int32_t>(std::floor(fTime));
    }
}

// Logs the outcome, settles the game part's block and closes the mini-game. For chapter 2, block
// "lock" and a win, the keys are "CHAPTER2_MINIGAME_<lock>_WIN", holding the part's play time, and
// the same name with "_TIME", holding the mini-game's own seconds.
void CGameApplication::EndMiniGame(IPartGame& part, CGameState* pPart, IMiniGame& miniGame, const char* szOutcome,
                                   double fTime, double fStep) {
    CLogger& log = CLogger::GetInstance();
    const int32_t nSeconds = miniGame.GetPlaySeconds();
    const CString name = CString::Format("CHAPTER%i_MINIGAME_<%s>_%s", part.GetChapterOrdinal(),
                                         m_miniGameBlockName.CStr(), szOutcome);
    log.SurveyFloat(name.CStr(), static_cast<float>(part.GetPlayTime()));
    log.SurveyInt((name + "_TIME").CStr(), nSeconds);
    // Kept alive until it is closed, whatever the game part does with it.
    CRefPtr<CGameState> pKeep(pPart);
    // The conversion to std::string makes this compare characters; == on the two pointers would
    // compare addresses. A loss cancels the block without recording a result, while a win and a
    // skip both record one and then complete the block.
    if (std::string(szOutcome) == "LOSE") {
        part.CancelMiniGameBlock();
    } else {
        part.RecordMiniGameResult(miniGame.IsSkipped(), static_cast<double>(nSeconds), 0);
        part.CompleteMiniGameBlock();
    }
    // This comes last because miniGame refers to the object that m_pMiniGame holds, and its values
    // are needed above.
    CloseMiniGame(pPart, fTime, fStep);
}

void CGameApplication::Render() {
    const int32_t nSecond = static_cast<int32_t>(std::floor(m_fGameTime));
    if (m_pCurrentState && m_pCurrentState->IsAlive()) {
        // The first second of a state is left out of the survey, and the counters are held at zero
        // meanwhile. If counting starts at game time 11.5, the rest of second 11 is closed at 12
        // as a partial second, and the first sample is taken at 13 from the full second 12.
        if (m_fStateRunTime > 1.0) {
            if (m_nFpsSecond < nSecond) {
                m_nFramesLastSecond = m_nFramesThisSecond;
                ++m_nFpsSeconds;
                ++m_nFpsSecond;
                m_nFramesThisSecond = 0;
                if (m_nFpsSeconds >= 2) {
                    ++m_nFpsSamples;
                    m_nFpsSum += m_nFramesLastSecond;
                    m_nFpsHighest = std::max(m_nFpsHighest, m_nFramesLastSecond);
                    m_nFpsLowest = std::min(m_nFpsLowest, m_nFramesLastSecond);
                }
            }
            // Counted after the second is closed, so the frame that crosses the boundary belongs
            // to the new second.
            ++m_nFramesThisSecond;
        } else {
            m_nFpsSecond = nSecond;
            m_nFramesLastSecond = 0;
            m_nFramesThisSecond = 0;
            m_nFpsSeconds = 0;
        }
    }
    if (m_pCurrentState && m_pCurrentState->IsAlive())
        m_pCurrentState->Render();
    if (m_pMiniGame) {
        IMiniGame* pMiniGame = ScreenView<IMiniGame>(m_pMiniGame.Get());
        if (pMiniGame != nullptr) {
            // The backdrop is drawn at half the mini-game's opacity, so 1.0 darkens the screen
            // behind it by 0.5. It has to come after the state and before the mini-game.
            DrawBlackOverlay(pMiniGame->GetBackdropOpacity() * 0.5f);
            pMiniGame->BeginDraw();
        }
        m_pMiniGame->Render();
        if (pMiniGame != nullptr)
            pMiniGame->EndDraw();
        // Drawn last so that the game part's overlay lies on top of the mini-game.
        if (IPartGame* pPart = ScreenView<IPartGame>(m_pCurrentState.Get()))
            pPart->DrawOverlay(true, nullptr);
    }
    if (m_pCurrentState && m_pCurrentState->IsAlive() && m_pGameGraphics != nullptr &&
        (ScreenView<IMainMenu>(m_pCurrentState.Get()) || ScreenView<IVideoScreen>(m_pCurrentState.Get()) ||
         ScreenView<IChapterIntro>(m_pCurrentState.Get())))
        m_pGameGraphics->SetCursor(m_pGameGraphics->GetDesktopCursor());
}

void CGameApplication::DrawLoadingScreen(float fProgress, bool /*bValue*/) {
    if (!m_bLoadingScreen)
        return;
    if (m_pGraphics != nullptr)
        SetCursorShown(1);
    if (m_pGameGraphics != nullptr) {
        m_pGameGraphics->SetCursor(1);
        m_pGameGraphics->ClearScreen(0xFF000000u);
    }
    if (m_pContent)
        m_pContent->DrawLoadingPlace(fProgress, m_loadingText);
    // Negative means "no fade", which holds from 0.15 to 0.85 of the progress.
    float t = -1.0f;
    if (fProgress < 0.15f)
        t = fProgress / 0.15f;
    else if (fProgress > 0.85f)
        t = (1.0f - fProgress) / 0.15f;
    if (t >= 0.0f) {
        // Eases the fade, quick at first and flat near the end. Progress 0.03 gives t = 0.2, eased
        // 0.2 * 1.8 = 0.36 and an overlay of 0.64. At progress 0 and 1 the screen is fully black.
        const float fEased = t * (2.0f - t);
        DrawBlackOverlay(1.0f - fEased);
    }
}

// The position is rounded but the width is cut down to whole pixels: a frame 301 wide at progress
// 0.5 gives 150. Clamping keeps the bar inside its frame when progress leaves 0 to 1.
SLoadingBar CGameApplication::LayoutLoadingBar(float fLeft, float fTop, int32_t nFrameWidth, int32_t nFrameHeight,
                                               float fProgress) {
    SLoadingBar bar;
    bar.x = static_cast<int32_t>(std::lround(fLeft));
    bar.y = static_cast<int32_t>(std::lround(fTop));
    const float fClamped = std::clamp(fProgress, 0.0f, 1.0f);
    bar.nWidth = static_cast<int32_t>(static_cast<float>(nFrameWidth) * fClamped);
    bar.nHeight = nFrameHeight;
    return bar;
}

// Stops when fewer than two frame columns remain or the alpha falls below 0.05. With a frame of
// 100 and w = 95 it draws source columns 95 to 98 at alphas 1.0, 0.95, 0.9 and 0.85; a full bar
// draws none.
void CGameApplication::DrawProgressEdge(int32_t nFrameWidth, int32_t x, int32_t y, int32_t w,
                                        const std::function<void(int32_t nSourceX, int32_t x, int32_t y, float fAlpha)>& column) {
    // The bar's soft right edge: one-pixel columns from the end of the drawn width, each fainter than the last.
    for (float fAlpha = 1.0f; nFrameWidth >= w + 2 && fAlpha >= 0.05f; fAlpha -= 0.05f, ++x, ++w)
        column(w, x, y, fAlpha);
}

void CGameApplication::UpdateCheats(double fElapsed) {
    if (m_pInput == nullptr)
        return;
    if (m_bTouchInput) {
        if (!m_bCheatsActive && m_pProfiles != nullptr) {
            const CStdGamePlayerProfile* pProfile = m_pProfiles->GetActiveProfile();
            if (pProfile != nullptr && pProfile->GetName().Equals(kCheatProfileName))
                m_bCheatsActive = true;
        }
        const CMouseState& mouse = m_pInput->GetMouse();
        // The panel flags are cleared on each update while the panel is closed, so they describe
        // the way it was opened and then stay put.
        if (m_bCheatsActive && !m_bCheatPanel) {
            m_cheatPanelFlags[1] = m_cheatPanelFlags[2] = false;
            // Adds up time while the first button is down and falls to 0 on release: three updates
            // of 0.4 reach 1.2 and pass the limit. The hold may start elsewhere, as only the
            // corner at the moment of the test counts.
            m_fTouchHold = mouse.m_buttons[0] ? m_fTouchHold + fElapsed : 0.0;
            if (m_fTouchHold > 1.0) {
                const int32_t nCorner = GetCursorCorner();
                if (nCorner == 1 || nCorner == 3) {
                    m_bCheatPanel = true;
                    m_cheatPanelFlags[1] = nCorner == 3;
                }
            }
            if (KeyDown(KEY_G)) {
                m_bCheatPanel = true;
            }
            if (KeyDown(KEY_Y)) {
                m_bCheatPanel = true;
                m_cheatPanelFlags[1] = m_cheatPanelFlags[2] = true;
            }
        } else if (m_bCheatPanel) {
            // Closing by touch takes a fresh press in corner 0, so a finger still held down from
            // opening the panel does not close it.
            const bool bPress = mouse.m_buttons[0] && !mouse.m_prevButtons[0];
            if ((bPress && GetCursorCorner() == 0) || KeyDown(KEY_SEMICOLON) || KeyDown(KEY_APOSTROPHE))
                m_bCheatPanel = false;
        }
    } else if (m_bCheatsActive) {
        if (KeyDown(KEY_L)) {
            m_bCheatPanel = true;
            m_cheatPanelFlags[1] = m_cheatPanelFlags[2] = false;
        }
        if (KeyDown(KEY_APOSTROPHE))
            m_bCheatPanel = false;
    }
    if (!m_bCheatsActive)
        return;
    if (KeyDown(KEY_SUBTRACT)) {
        if (m_pGraphics != nullptr)
            SetFullscreen(!m_pGraphics->m_videoMode.m_bFullscreen, false);
    }
    if (m_bDebugMode && m_pGameGraphics != nullptr) {
        // The position in this list is the highlight number: period toggles 0, N toggles 1 and K
        // toggles 2.
        const int32_t keys[3] = {KEY_PERIOD, KEY_N, KEY_K};
        for (int32_t i = 0; i < 3; ++i)
            if (KeyDown(keys[i]))
                m_pGameGraphics->ToggleDebugHighlight(i);
    }
}

// Works on held keys, so it repeats on each step while a chord is down; that does no harm because
// it only sets flags. The armed flag is not cleared here, so the first chord may be released
// before the second is pressed.
void CGameApplication::UpdateCheatChords() {
    const auto held = [this](const int32_t (&chord)[3]) {
        return KeyHeld(chord[0]) && KeyHeld(chord[1]) && KeyHeld(chord[2]);
    };
    if (held(kCheatChords[0])) {
        if (m_bCheatsLocked)
            m_bCheatChordArmed = true;
        else
            m_bCheatsActive = true;
    }
    if (m_bCheatChordArmed && m_bCheatsLocked && held(kCheatChords[1]))
        m_bCheatsActive = true;
}

void CGameApplication::UpdateCheatKeys() {
    if (!m_bCheatsActive)
        return;
    if (KeyDown(KEY_H) && m_pContent) {
        // The reload happens between a pause mark and its resume, to keep the time spent on the
        // files out of the timer.
        CTimer& timer = GetTimer();
        const CTimer::CPauseMark mark = CTimer::MarkPause(&timer);
        m_pContent->ReloadSoundBanks(m_bankFile);
        CTimer::ResumeFromMark(mark);
    }
    if (KeyDown(KEY_NUMPAD7))
        ReportResources();
}

// Logs the frame-rate survey, saves the chapter while its state still exists, then takes things
// down in order. The common files go before the states and the rest of the content after them, as
// IGameContent requires.
void CGameApplication::Finish() {
    CLogger& log = CLogger::GetInstance();
    // Without samples the divisor becomes 1, which avoids a division by zero. Samples of 60, 58
    // and 50 sum to 168 and give an average of 56; fractions are dropped.
    const int32_t nSamples = m_nFpsSamples == 0 ? 1 : m_nFpsSamples;
    log.SurveyInt("MIN_FPS", m_nFpsLowest);
    log.SurveyInt("AVG_FPS", static_cast<int32_t>(static_cast<uint32_t>(m_nFpsSum) / static_cast<uint32_t>(nSamples)));
    log.SurveyInt("MAX_FPS", m_nFpsHighest);
    SaveChapterState();
    m_pSocialConnection.reset();
    m_pSocialListener.reset();
    if (m_pContent)
        m_pContent->ReleaseCommonFiles();
    m_pMiniGame = nullptr;
    m_pCurrentState = nullptr;
    if (m_pContent) {
        m_pContent->Release();
        m_pContent.reset();
    }
    ReportResources();
}

}  // namespace Engine
