// The extras: the wallpaper and screensaver viewer with the installation of the picture shown, and the music player.

#include "game/mainmenu/MainMenuState.h"

#include "engine/app/GameConfigFile.h"
#include "engine/app/SystemServices.h"
#include "engine/core/LocaleManager.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/PixelConverter.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SprFileManager.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "engine/sound/SampleBank.h"
#include "game/dialogs/menu/MenuDialog.h"
#include "game/dialogs/menu/MenuStatic.h"
#include "game/dialogs/menu/MusicPlayerDlg.h"
#include "game/dialogs/screens/ScreenFiles.h"
#include "game/mainmenu/MenuDialogHost.h"

#include <cstdlib>
#include <numeric>

namespace {

constexpr int32_t kViewer = 1905;
constexpr int32_t kInstallButton = 1904;
constexpr int32_t kInstallText = 2031;
const char* const kScreensaverName = "GloamTides_TheHollowedAshwakerCE";

// A ratio in lowest terms; 0:1 for an empty size.
struct SRatio {
    int64_t n = 0;
    int64_t d = 1;
};

// Divides both parts by their greatest common divisor: 1920 by 1080 has 120 and becomes 16:9. A
// zero height gives 0:1 instead of a division by zero.
SRatio Reduce(int64_t n, int64_t d)
{
    if (d == 0)
        return {};
    const int64_t g = std::gcd(n, d);
    return g == 0 ? SRatio{} : SRatio{n / g, d / g};
}

// |a - b| as a fraction in lowest terms.
SRatio Difference(const SRatio& a, const SRatio& b) { return Reduce(std::llabs(a.n * b.d - b.n * a.d), a.d * b.d); }

// Cross-multiplying compares the fractions exactly, with no rounding. It holds for positive
// denominators only, as the frame and desktop heights give.
bool IsSmaller(const SRatio& a, const SRatio& b) { return a.n * b.d < b.n * a.d; }

// Null when the music channel holds no sample bank, so callers test the result before playing.
Engine::Sound::CSampleBankFile* MenuBank(const CMainMenuState& state)
{
    return dynamic_cast<Engine::Sound::CSampleBankFile*>(state.GetMusicChannel().Get());
}

// The player's rows list the tracks with the row of the index (-1: none) marked.
void BuildTrackList(CMainMenuState& state, int32_t nSelected)
{
    if (auto* pPlayer = dynamic_cast<CQuestMusicPlayerDlg*>(state.GetDialog(CMainMenuState::DLG_MUSIC_PLAYER))) {
        pPlayer->UseApplication(state.GetGameApp());
        pPlayer->BuildTrackList(nSelected);
    }
}

}  // namespace

// Opens the picture viewer on the named sprite. The mode is kept as m_nInstallKind and later tells
// InstallExtrasPicture what to do: 1 installs the screensaver, another value a wallpaper.
void CMainMenuState::OpenExtrasView(const char* pSprite, int32_t nMode)
{
    Engine::CGameApplication* pApp = GetGameApp();
    Engine::Graphics::SprFile::CAnimSprite* pPictures = GetExtrasSprites()->FindAnimSprite(pSprite);
    // The marking precedes the loading job, which is run so that the pictures are ready before the
    // viewer shows them.
    pPictures->MarkImagesUsed();
    pApp->RunLoadingJob(false, false, -1, 0.0);
    m_nInstallKind = nMode;
    if (auto* pViewer = dynamic_cast<CMenuExtrasStatic*>(GetExtrasViewButton().Get())) {
        pViewer->ShowPictures(pPictures->GetSharedInstance());
    }
    PostCommand(CMD_SHOW_EXTRAS_VIEW);
    SetControlVisible(Child(DLG_EXTRAS_VIEW, kInstallButton), true);
}

void CMainMenuState::StepExtrasView(bool bNext)
{
    if (auto* pViewer = dynamic_cast<CMenuExtrasStatic*>(GetExtrasViewButton().Get()))
        pViewer->ShowNext(bNext);
}

// Picks the frame whose shape is closest to the desktop's; size plays no part. For a 16:9 desktop,
// a 1600x1200 frame (4:3) differs by 4/9 and a 1680x1050 frame (8:5) by 8/45, so the second wins.
// LoadWallpaperFiles has to run first.
Engine::Graphics::CSpriteInstance* CMainMenuState::PickWallpaperFrame(int32_t nNumber, int32_t nDesktopWidth,
                                                                       int32_t nDesktopHeight)
{
    Engine::Graphics::CSpriteInstance& wallpaper =
        *m_pWallpaperFile->FindAnimSprite(Engine::CString::Format("wallpaper%i", nNumber))->GetSharedInstance();
    const SRatio desktop = Reduce(nDesktopWidth, nDesktopHeight);
    int32_t nBest = 0;
    SRatio best;
    bool bAny = false;
    const int32_t nFrames = wallpaper.m_pSprite != nullptr ? Engine::Graphics::SpriteFrameCount(wallpaper) : 0;
    for (int32_t i = 0; i < nFrames; ++i) {
        const int32_t nHeight = Engine::Graphics::SpriteFrameHeight(i, wallpaper);
        // Frames without a height have no ratio. If no frame qualifies, nBest stays 0.
        if (nHeight <= 0)
            continue;
        const SRatio difference = Difference(Reduce(Engine::Graphics::SpriteFrameWidth(i, wallpaper), nHeight), desktop);
        // Ties keep the earlier frame.
        if (!bAny || IsSmaller(difference, best)) {
            bAny = true;
            best = difference;
            nBest = i;
        }
    }
    // The choice is stored in the sprite's shared instance, where InstallExtrasPicture reads it
    // back.
    wallpaper.m_Item.m_nFrame = nBest;
    return &wallpaper;
}

// Opens the numbered wallpaper file and the logo file. Both stay held by members until
// ReleaseWallpaperFiles drops them.
void CMainMenuState::LoadWallpaperFiles(int32_t nNumber)
{
    m_pWallpaperFile = GetSprFile(m_pSprites.Get(), Engine::CString::Format("spr/wallpaper%d.spr", nNumber).CStr());
    m_pWallpaperLogoFile = GetSprFile(m_pSprites.Get(), "spr/wallpaper_logo.spr");
    m_pWallpaperFile->SetSpriteFlags(0);
    m_pWallpaperLogoFile->SetSpriteFlags(0);
}

void CMainMenuState::ReleaseWallpaperFiles()
{
    for (Engine::CRefPtr<Engine::Graphics::CSprFile>* pFile : {&m_pWallpaperFile, &m_pWallpaperLogoFile}) {
        // The manager needs the pointer to find the file, so removal comes before the reference is
        // cleared. Empty references are passed over, which makes a second call harmless.
        if (*pFile && m_pSprites)
            m_pSprites->Remove(pFile->Get());
        *pFile = nullptr;
    }
}

// Installs the picture that the viewer shows, then opens the result dialog. Both branches leave a
// locale id in pResult, which the code after the lambda turns into the message.
void CMainMenuState::InstallExtrasPicture()
{
    Engine::CGameApplication* pApp = GetGameApp();
    auto* pViewer = dynamic_cast<CMenuExtrasStatic*>(GetExtrasViewButton().Get());
    const int32_t nFrame = pViewer != nullptr ? pViewer->GetCurrent() : 0;
    Engine::CSystemServices* pServices = pApp->GetSystemServices();
    const char* pResult = nullptr;
    OutsideGameTime(pApp, [&] {
        if (m_nInstallKind == 1) {
            // The picture's index enters the configuration before SaveConfig, so the save includes
            // it.
            if (auto* pConfig = dynamic_cast<CGameConfigFile*>(pApp->GetConfigFile()))
                pConfig->m_nBackgroundIndex = nFrame;
            if (pServices != nullptr)
                pServices->InstallScreensaver(kScreensaverName);
            SaveConfig();
            // Success is judged by asking the system afterwards; without system services the
            // result is an error.
            const bool bInstalled = pServices != nullptr && pServices->IsScreensaverInstalled(kScreensaverName);
            pResult = bInstalled ? "SCREENSAVER_INSTALL_OK" : "SCREENSAVER_INSTALL_ERROR";
            return;
        }
        // Wallpaper files count from 1 and viewer frames from 0: frame 0 uses wallpaper1.
        const int32_t nNumber = nFrame + 1;
        LoadWallpaperFiles(nNumber);
        const Engine::CDisplayMode desktop = pServices != nullptr ? pServices->GetCurrentDisplayMode() : Engine::CDisplayMode();
        Engine::Graphics::CSpriteInstance& wallpaper = *PickWallpaperFrame(nNumber, desktop.m_nWidth, desktop.m_nHeight);
        const int32_t nChosen = wallpaper.m_Item.m_nFrame;
        Engine::Graphics::CSpriteInstance& logo = *m_pWallpaperLogoFile->FindAnimSprite("logo")->GetSharedInstance();
        // The logo uses the same frame number as the wallpaper, so the frames of the two files
        // have to correspond.
        logo.m_Item.m_nFrame = nChosen;
        // Only the chosen frames are marked, before the loading job and before the bitmaps are
        // made from them.
        wallpaper.m_pSprite->MarkFrameImagesUsed(nChosen);
        logo.m_pSprite->MarkFrameImagesUsed(nChosen);
        pApp->RunLoadingJob(false, false, -1, 0.0);
        Engine::CRefPtr<Engine::Graphics::CBitmap> pPicture;
        wallpaper.m_pSprite->GenerateBitmap(pPicture, nChosen);
        // The logo is blended over the picture only when touch input is off.
        if (!pApp->IsTouchInputEnabled()) {
            Engine::CRefPtr<Engine::Graphics::CBitmap> pLogo;
            logo.m_pSprite->GenerateBitmap(pLogo, nChosen);
            pPicture->Blend(pLogo, Engine::Graphics::CPixelConverter::BLEND_ALPHA);
        }
        const bool bSet = pApp->SetWallpaper(Engine::CRefPtr<Engine::CReferenced>(pPicture.Get()),
                                             Engine::CString::Format("GloamTides%d", nFrame), true);
        // The files go only after the bitmap has been handed over; the wallpaper and logo
        // references must not be used past this point.
        ReleaseWallpaperFiles();
        pResult = bSet ? "WALLPAPER_INSTALL_OK" : "WALLPAPER_INSTALL_ERROR";
    });
    Child(DLG_INSTALL_RESULT, kInstallText).SetText(pApp->GetLocaleManager().FindString(pResult));
    CenterAndOpen(DLG_INSTALL_RESULT);
    PostCommand(CMD_INSTALL_FINISHED);
}

void CMainMenuState::OpenMusicPlayer()
{
    if (Engine::Sound::CSampleBankFile* pBank = MenuBank(*this)) {
        // The position is read before the music stops. CMD_CLOSE_MUSIC_PLAYER resumes from it.
        m_fRememberedMusicPosition = pBank->GetProgress();
        pBank->PlayMusic(nullptr, 0, -1.0);
    }
    BuildTrackList(*this, -1);
    PostCommand(CMD_SHOW_MUSIC_PLAYER);
}

// Plays a track numbered from 1 and marks its row, counted from 0: track 3 plays "track3" and
// marks row 2. The list is rebuilt even when there is no bank to play from.
void CMainMenuState::PlayMusicTrack(int32_t nTrack)
{
    if (Engine::Sound::CSampleBankFile* pBank = MenuBank(*this))
        pBank->PlayMusic(Engine::CString::Format("track%i", nTrack).CStr(), 0, -1.0);
    BuildTrackList(*this, nTrack - 1);
}

void CMainMenuState::StopMusicTrack()
{
    if (Engine::Sound::CSampleBankFile* pBank = MenuBank(*this))
        pBank->PlayMusic(nullptr, 0, -1.0);
    // Row -1 removes the mark from the list.
    BuildTrackList(*this, -1);
}
