/*
 * Builds the main menu, owns its parts and maps its scene to the screen. Load brings in the
 * resources first, then the dialog host and fonts, then the dialogs from one table, and finally
 * the view, the grave hints, the active profile, the music and the trophy room; later steps use
 * what earlier ones made. Dialogs are reached by their table index through GetDialog, which gives
 * null for a dead or unmade one, or through Child, which throws. The view matrix set by FitView is
 * shared by drawing, layout and hit tests, so anything kept in screen coordinates must be renewed
 * when it changes.
 */
#include "game/mainmenu/MainMenuState.h"

#include "engine/controls/DesktopManager.h"
#include "engine/core/ConfigFile.h"
#include "engine/core/Exception.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/sprites/SprFileManager.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "engine/sound/SampleBank.h"
#include "engine/values/GameSettings.h"
#include "game/dialogs/menu/MenuButton.h"
#include "game/dialogs/menu/MenuControls.h"
#include "game/dialogs/menu/MenuDialog.h"
#include "game/dialogs/screens/ScreenFiles.h"
#include "game/dialogs/screens/ScreenView.h"
#include "game/dialogs/screens/TweenGroup.h"
#include "game/mainmenu/GraveHints.h"
#include "game/mainmenu/MenuDialogHost.h"
#include "game/mainmenu/QuestOptionsDlg.h"
#include "game/mainmenu/TrophyRoom.h"
#include "sdk/place/PlaceDocument.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceFileManager.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlaceQueries.h"

#include <cmath>
#include <numeric>

using Engine::CRefPtr;
using Engine::Controls::CBaseControl;
using Engine::Geometry::CMatrix23;

namespace {

// The application makes its main menus through this maker.
const bool s_bStateRegistered = [] {
    // Runs while static objects are initialised, before any menu is asked for; the bool serves
    // only to carry this initialiser.
    Engine::GetGameScreenMakers().pMainMenu = [](Engine::CGameApplication* pApp, bool bFlag) {
        return Engine::CRefPtr<Engine::CGameState>(new CMainMenuState(pApp, bFlag));
    };
    return true;
}();

// Indexed by EFont: Load makes font i from name i, so the order must match the enum, and a new
// font needs its name at the same position.
const char* const kFontNames[CMainMenuState::kFontCount] = {
    "main_menu",   "dialog",      "debug",       "game_mode",           "game_mode_body",      "hello",
    "change_player", "enter_name", "player_name", "person_large_yellow", "person_small_yellow", "person_small_white"};

// Where a dialog's layer lies.
enum EPlace : int32_t { PLACE_MENU, PLACE_OPTIONS, PLACE_ACHIEVEMENTS, PLACE_TROPHY_MENU };

// One dialog's recipe for CreateDialogRow. The row's position is its EDialog value.
struct SDialogRow {
    const char* pLayer;
    EPlace ePlace;
    // The dialog it is built under; DLG_COUNT for the desktop.
    int32_t nParent;
    // Gives the whole dialog the main menu font when it is created. Where this is false, Load can
    // set fonts on single children instead, as for 1201 and 1203 in the name dialogs.
    bool bMainMenuFont;
    bool bFadeAlpha;
};

// The menu's dialogs in the order they are made.
constexpr int32_t kDesktop = CMainMenuState::DLG_COUNT;
constexpr int32_t kUnderMain = CMainMenuState::DLG_MAIN;
// Rows are looked up by EDialog, so their order must match that enum. A parent must also be
// created before its children: otherwise GetDialog returns null for it and the child is made with
// no parent, like a desktop dialog. The two ProfileNameDlg rows are the create and the rename
// dialog, built from one layer.
const SDialogRow kDialogRows[CMainMenuState::DLG_COUNT] = {
    {"MainMenuDlg", PLACE_MENU, kDesktop, true, false},
    {"backDlg", PLACE_MENU, kDesktop, true, false},
    {"ResetProfileDlg", PLACE_MENU, kDesktop, true, false},
    {"ProfilesDlg", PLACE_MENU, kUnderMain, false, true},
    {"ProfileNameDlg", PLACE_MENU, kUnderMain, false, false},
    {"ProfileNameDlg", PLACE_MENU, kUnderMain, false, false},
    {"ProfileDeleteDlg", PLACE_MENU, kUnderMain, false, false},
    {"OptionsWithCreditsDlg", PLACE_OPTIONS, kUnderMain, true, true},
    {"GameModeDlg", PLACE_MENU, kUnderMain, true, true},
    {"FirstProfileDlg", PLACE_MENU, kUnderMain, false, true},
    {"ProfileCorrupted", PLACE_MENU, kUnderMain, false, true},
    {"ExtrasDlg", PLACE_MENU, kUnderMain, true, true},
    {"ExtrasViewDlg", PLACE_MENU, kUnderMain, true, false},
    {"ExtrasClosedDlg", PLACE_MENU, kUnderMain, true, false},
    {"MusicPlayerDlg", PLACE_MENU, kUnderMain, true, true},
    {"AchievDlg", PLACE_ACHIEVEMENTS, kDesktop, true, true},
    {"MainMenuAchievViewDlg", PLACE_ACHIEVEMENTS, CMainMenuState::DLG_ACHIEVEMENTS, true, false},
    {"MainMenuAchievPostDlg", PLACE_ACHIEVEMENTS, CMainMenuState::DLG_ACHIEVEMENTS, true, false},
    {"TrophyRoomDlg", PLACE_TROPHY_MENU, kUnderMain, true, false},
    {"TrophyBuyDlg", PLACE_TROPHY_MENU, CMainMenuState::DLG_TROPHY_ROOM, true, false},
    {"TrophyErrorDlg", PLACE_TROPHY_MENU, CMainMenuState::DLG_TROPHY_ROOM, true, false},
    {"NameErrorDlg", PLACE_MENU, kDesktop, true, false},
    {"InstallResultDlg", PLACE_MENU, kUnderMain, true, false},
    {"ExitDlg", PLACE_MENU, kUnderMain, true, true},
};

// Picture buttons of the extras dialog and their icon frames, without and with touch input (-1: hidden).
struct SExtrasButton {
    int32_t nId;
    int32_t nFrame;
    int32_t nTouchFrame;
};
// For example, 1804 shows frame 4 without touch and frame 2 with it, while 1803 shows frame 2
// without touch and is hidden with it.
const SExtrasButton kExtrasButtons[] = {{1802, 0, 0}, {1803, 2, -1}, {1804, 4, 2}, {1805, 6, 3}, {1806, 8, -1}};

// The scene's size: its active camera's view, else the size the menu scenes are drawn for.
void SceneSize(PlaceSDK::CPlaceFile* pPlace, int32_t& nWidth, int32_t& nHeight)
{
    nWidth = 1024;
    nHeight = 768;
    if (pPlace == nullptr)
        return;
    if (PlaceSDK::CPlaceObject* pCamera = pPlace->GetDocument().GetActiveCamera()) {
        // The size comes back in a rectangle type, with the width in left and the height in top.
        // If either is not positive, the default stays, so callers never get a zero size to divide
        // by.
        const Engine::Geometry::CIntRect size = PlaceSDK::PlaceObjectScaledSize(*pCamera);
        if (size.left > 0 && size.top > 0) {
            nWidth = size.left;
            nHeight = size.top;
        }
    }
}

}  // namespace

void SetControlVisible(CBaseControl& control, bool bVisible)
{
    // Only the visible bit changes; a hidden control keeps its disabled and blocked state.
    if (bVisible)
        control.m_nStyle |= Engine::Controls::STYLE_VISIBLE;
    else
        control.m_nStyle &= ~static_cast<uint32_t>(Engine::Controls::STYLE_VISIBLE);
}

// Blocking is a separate bit from disabling, so input can be held back without touching the
// disabled state. Load uses it on the main dialog.
void SetControlBlocked(CBaseControl& control, bool bBlocked)
{
    if (bBlocked)
        control.m_nStyle |= Engine::Controls::STYLE_INPUT_BLOCKED;
    else
        control.m_nStyle &= ~static_cast<uint32_t>(Engine::Controls::STYLE_INPUT_BLOCKED);
}

// Fills an area for one grave, which starts disabled and with zero alpha. The outline is taken
// from the object's world region, so it is in scene coordinates and not yet mapped through the
// view.
void BuildGraveArea(SGraveArea& area, const Engine::CString& name, const PlaceSDK::CPlaceObject& object,
                    int32_t nGrave, float fLeft, float fTop, float fRight, float fBottom)
{
    area.name = name;
    area.fLeft = fLeft;
    area.fTop = fTop;
    area.fRight = fRight;
    area.fBottom = fBottom;
    area.fAlpha = 0.0f;
    area.nGrave = nGrave;
    area.bEnabled = false;
    // Cleared first, so filling the same area again does not add to the old outline.
    area.outline.Clear();
    area.outline.BuildFromSpline(PlaceSDK::GetWorldRegion(object), 2.0f);
}

// Loads nothing: resources, host and dialogs do not exist until Load has run.
CMainMenuState::CMainMenuState(Engine::CGameApplication* pApp, bool bFlag) : CGameState(pApp), m_bFlag(bFlag) {}

CMainMenuState::~CMainMenuState()
{
    // Many dialogs are children of others and may already be dead when their turn comes, so only
    // living ones are destroyed. The host is emptied and released after them, once no dialog is
    // held here any more.
    for (CRefPtr<CMenuDialog>& pDialog : m_dialogs) {
        if (pDialog && pDialog->IsAlive())
            pDialog->Destroy();
        pDialog = nullptr;
    }
    m_pNameErrorDialog = nullptr;
    if (m_pHost) {
        m_pHost->SetCurrentDialog(nullptr);
        m_pHost->Clear();
    }
    m_pHost = nullptr;
}

void CMainMenuState::LoadResources()
{
    Engine::CRefPtr<CMainMenuResources> pResources(new CMainMenuResources(GetGameApp()));
    // Held before loading starts, so the state already owns the set if Load throws, and
    // GetMenuResources can find it.
    m_pHeld = pResources;
    pResources->Load();
}

CMenuResourceSet* CMainMenuState::GetResources() const { return Engine::DynamicCast<CMenuResourceSet>(m_pHeld.Get()); }

CMainMenuResources* CMainMenuState::GetMenuResources() const
{
    return Engine::DynamicCast<CMainMenuResources>(m_pHeld.Get());
}

Engine::CGameApplication* CMainMenuState::GetGameApp() const
{
    return dynamic_cast<Engine::CGameApplication*>(GetApplication());
}

// Gives null both for a dialog that was never made and for one destroyed since, even though the
// table still holds a reference to it. Callers can therefore treat the two cases alike.
CMenuDialog* CMainMenuState::GetDialog(EDialog eDialog) const
{
    const CRefPtr<CMenuDialog>& pDialog = m_dialogs[static_cast<size_t>(eDialog)];
    return pDialog && pDialog->IsAlive() ? pDialog.Get() : nullptr;
}

Engine::Graphics::CFont* CMainMenuState::GetFont(EFont eFont) const
{
    return m_fonts[static_cast<size_t>(eFont)].Get();
}

// For controls the menu cannot do without. The child's pointer is dereferenced at once, so the id
// must exist in the dialog; for optional controls use FindChild and test its result, as most
// layout code here does.
CBaseControl& CMainMenuState::Child(EDialog eDialog, int32_t nId) const
{
    CMenuDialog* pDialog = GetDialog(eDialog);
    if (pDialog == nullptr)
        throw Engine::CException("Can't find dialog '%s'", kDialogRows[eDialog].pLayer);
    return *pDialog->GetChildByID(nId);
}

void CMainMenuState::SetChildFont(EDialog eDialog, int32_t nId, EFont eFont) const
{
    Child(eDialog, nId).SetFontRecursive(GetFont(eFont), false);
}

void CMainMenuState::CreateDialogRow(EDialog eDialog, PlaceSDK::CPlaceFile* pPlace)
{
    const SDialogRow& row = kDialogRows[eDialog];
    // The parent is read from the dialogs made so far, so the order of calls in Load matters.
    CBaseControl* pParent = row.nParent == kDesktop ? nullptr : GetDialog(static_cast<EDialog>(row.nParent));
    CRefPtr<CMenuDialog> pDialog = m_pHost->CreateDialog(row.pLayer, pParent, pPlace, true);
    if (row.bMainMenuFont)
        pDialog->SetFontRecursive(GetFont(FONT_MAIN_MENU), false);
    pDialog->SetAnimatedDraw(row.bFadeAlpha);
    m_dialogs[static_cast<size_t>(eDialog)] = pDialog;
}

// Runs outside game time as a whole, so the time spent loading does not count for the animations.
void CMainMenuState::Load()
{
    Engine::CGameApplication* pApp = GetGameApp();
    OutsideGameTime(pApp, [&] {
        CQuestProfile* pProfile = pApp->GetProfileObject();
        // Done before anything reads the profile, so ApplyProfile at the end already sees the
        // cleared progress.
        if (pProfile != nullptr && pProfile->m_bProgressReset)
            pProfile->ClearProgress();

        m_pSprites = MakeSprFiles(pApp);
        LoadResources();
        CMainMenuResources* pResources = GetMenuResources();
        if (pResources->GetSelectorPlace() != nullptr)
            pResources->GetSelectorPlace()->GetDocument().MarkGraphicsDirty();
        m_pTweens = CRefPtr<CTweenGroup>(new CTweenGroup(false, m_fLastUpdateTime));

        // The host and the fonts must exist before the first CreateDialogRow, which creates the
        // dialog through the host and sets its font straight away.
        m_pHost = CRefPtr<CMenuDialogHost>(new CMenuDialogHost(this));
        m_pHost->LoadPlace();
        CRefPtr<Engine::Graphics::CSprFile> pGlyphs(pResources->GetFontSprites());
        for (int32_t i = 0; i < kFontCount; ++i)
            m_fonts[static_cast<size_t>(i)] = MakeLocaleFont(pApp, kFontNames[i], pGlyphs);
        m_pDialogPlace = GetPlaceFile(pResources->GetPlaceFiles(), "place/mainmenu.place");

        const bool bSmallTouch = pApp->IsTouchInputEnabled() && pApp->IsDeviceSmall();
        // Made first because most of the others are built under it.
        CreateDialogRow(DLG_MAIN, nullptr);
        CMenuDialog& main = *GetDialog(DLG_MAIN);
        m_pHost->OpenDialog(&main, false, 0.0);
        // Only the fade from black opens the menu to input.
        SetControlBlocked(main, true);
        if (CBaseControl* pProfilesButton = main.FindChild(1004).Get()) {
            pProfilesButton->m_nStyle |= Engine::Controls::STYLE_DISABLED;
            SetControlVisible(*pProfilesButton, false);
        }
        if (CBaseControl* pSocial = main.FindChild(1012).Get())
            SetControlVisible(*pSocial, false);
        if (CBaseControl* pChapterView = main.FindChild(1008).Get())
            SetControlVisible(*pChapterView, false);
        // On small touch devices both greeting controls use the main menu font instead of their
        // own.
        if (CBaseControl* pChange = main.FindChild(1006).Get())
            pChange->SetFontRecursive(GetFont(bSmallTouch ? FONT_MAIN_MENU : FONT_CHANGE_PLAYER), false);
        if (CBaseControl* pHello = main.FindChild(1009).Get())
            pHello->SetFontRecursive(GetFont(bSmallTouch ? FONT_MAIN_MENU : FONT_HELLO), false);

        CreateDialogRow(DLG_BACK, nullptr);
        CreateDialogRow(DLG_RESET_PROFILE, nullptr);
        LayoutBackDialog();
        if (auto* pDesktop = dynamic_cast<Engine::Controls::CDesktopManager*>(pApp->GetDesktop()))
            pDesktop->SetCaretColor(0xFFAAAAAAu);

        for (EDialog eDialog : {DLG_PROFILES, DLG_PROFILE_CREATE, DLG_PROFILE_RENAME, DLG_PROFILE_DELETE})
            CreateDialogRow(eDialog, nullptr);
        SetChildFont(DLG_PROFILES, 1106, FONT_MAIN_MENU);
        // The list gets its look only if control 1105 really is a players list, and its selection
        // picture only if the sprite file was loaded.
        if (auto* pList = dynamic_cast<CPlayersList*>(GetDialog(DLG_PROFILES)->FindChild(1105).Get())) {
            pList->SetFontRecursive(GetFont(FONT_PLAYER_NAME), false);
            pList->SetRowFont(m_fonts[FONT_PLAYER_NAME]);
            if (Engine::Graphics::CSprFile* pMenuSprites =
                    GetSprFile(pResources->GetSprFiles(), "spr/mainmenu.spr").Get())
                pList->SetSelectionPicture(pMenuSprites->FindAnimSprite("players-selection")->GetSharedInstance());
        }
        for (EDialog eDialog : {DLG_PROFILE_CREATE, DLG_PROFILE_RENAME}) {
            SetChildFont(eDialog, 1201, FONT_PLAYER_NAME);
            SetChildFont(eDialog, 1203, FONT_ENTER_NAME);
        }
        SetChildFont(DLG_PROFILE_DELETE, 1402, FONT_ENTER_NAME);

        CreateDialogRow(DLG_OPTIONS, GetPlaceFile(pResources->GetPlaceFiles(), "place/options.place").Get());
        // The dialog reads and stores the screen, the cursor and the volumes through the application.
        if (auto* pOptions = dynamic_cast<CQuestOptionsDlg*>(GetDialog(DLG_OPTIONS)))
            pOptions->SetApplication(pApp);
        CreateDialogRow(DLG_GAME_MODE, nullptr);
        CMenuDialog& gameMode = *GetDialog(DLG_GAME_MODE);
        const std::pair<int32_t, EFont> gameModeFonts[] = {
            {1510, FONT_MAIN_MENU}, {1511, FONT_GAME_MODE}, {1512, FONT_GAME_MODE},
            {1513, FONT_GAME_MODE_BODY}, {1514, FONT_GAME_MODE_BODY}};
        // Looked up with FindChild, so a layout may lack any of these texts.
        for (const auto& [nId, eFont] : gameModeFonts)
            if (CBaseControl* pChild = gameMode.FindChild(nId).Get())
                pChild->SetFontRecursive(GetFont(eFont), false);
        CreateDialogRow(DLG_FIRST_PROFILE, nullptr);
        SetChildFont(DLG_FIRST_PROFILE, 1701, FONT_PLAYER_NAME);
        SetChildFont(DLG_FIRST_PROFILE, 1702, FONT_ENTER_NAME);
        CreateDialogRow(DLG_PROFILE_CORRUPTED, nullptr);

        CreateDialogRow(DLG_EXTRAS, nullptr);
        LoadExtrasButtons();
        if (bSmallTouch)
            if (CBaseControl* pClose = GetDialog(DLG_EXTRAS)->FindChild(1801).Get())
                pClose->SetFontRecursive(GetFont(FONT_MAIN_MENU), false);
        for (EDialog eDialog : {DLG_EXTRAS_VIEW, DLG_EXTRAS_CLOSED, DLG_MUSIC_PLAYER})
            CreateDialogRow(eDialog, nullptr);

        // With achievements off these three dialogs are never made and GetDialog gives null for
        // them, so their users must check.
        if (pApp->AreAchievementsEnabled()) {
            CRefPtr<PlaceSDK::CPlaceFile> pAchievements =
                GetPlaceFile(pResources->GetPlaceFiles(), "place/achievments.place");
            for (EDialog eDialog : {DLG_ACHIEVEMENTS, DLG_ACHIEVEMENT_VIEW, DLG_ACHIEVEMENT_POST})
                CreateDialogRow(eDialog, pAchievements.Get());
            GetDialog(DLG_ACHIEVEMENT_VIEW)->CoverWholeScreen(0);
        }
        for (EDialog eDialog : {DLG_TROPHY_ROOM, DLG_TROPHY_BUY, DLG_TROPHY_ERROR})
            CreateDialogRow(eDialog, pResources->GetTrophyMenuPlace());
        GetDialog(DLG_TROPHY_ROOM)->CoverWholeScreen(2);
        for (EDialog eDialog : {DLG_NAME_ERROR, DLG_INSTALL_RESULT, DLG_EXIT})
            CreateDialogRow(eDialog, nullptr);

        SetMusicChannel(CRefPtr<Engine::CReferenced>(TakeSampleBank(pApp, "mainmenu").Get()));

        CGameSettings& settings = pApp->GetGameSettings();
        // A width for the active device comes before the general one: for a device named tablet
        // the key is selector_hint_baloon_width_tablet. If neither setting exists, the member
        // keeps its default.
        const Engine::CString deviceKey = "selector_hint_baloon_width_" + pApp->GetActiveDevice();
        if (!pApp->GetActiveDevice().IsEmpty() && settings.Find(deviceKey.CStr()) != nullptr)
            m_nBalloonWidth = settings.GetInt(deviceKey.CStr());
        else if (settings.Find("selector_hint_baloon_width") != nullptr)
            m_nBalloonWidth = settings.GetInt("selector_hint_baloon_width");

        pApp->RunLoadingJob(true, false, 100, 2.0);

        // Must come before the layout calls and ApplyProfile, which read the view it sets.
        FitView();
        LayoutTrophyRoom();
        m_Balloon.Setup(CBalloonFrame::TIP_NONE, ScreenGraphics(pApp), {0, 0, 100, 100},
                        pResources->GetSelectorSprites(), GetFont(FONT_MAIN_MENU));
        UpdateWelcomeRect();

        m_pGraveHints = CRefPtr<CGraveHints>(new CGraveHints(this));
        CConfigFile* pConfig = pApp->GetConfigFile();
        // At most one of the two notices is posted: an invalid checksum takes precedence, even
        // when there is no profile either.
        if (pConfig != nullptr && pConfig->IsChecksumInvalid())
            PostCommand(CMD_SHOW_PROFILE_CORRUPTED);
        else if (pProfile == nullptr)
            PostCommand(CMD_SHOW_FIRST_PROFILE);
        // Also called without a profile, to put the scene in its starting state.
        ApplyProfile(pProfile);
        // The social report service's menu notice does nothing on this platform.

        StartMusic();

        m_pTrophyRoom = CRefPtr<CTrophyRoom>(new CTrophyRoom(pApp, "xml/trophy.xml", pResources->GetTrophyRoomSprites(),
                                                             pResources->GetTrophyRoomPlace()));
        m_pTrophyRoom->SetDialogFont(GetFont(FONT_MAIN_MENU));
        m_pTrophyRoom->SetTextFont(GetFont(FONT_DIALOG));
        m_pTrophyRoom->SetGameSprites(pResources->GetSelectorSprites());
    });
}

void CMainMenuState::LoadExtrasButtons()
{
    CMenuDialog& extras = *GetDialog(DLG_EXTRAS);
    CMainMenuResources* pResources = GetMenuResources();
    Engine::Graphics::CSprFile* pCommon = pResources->GetExtrasCommonSprites();
    // Without the common sprites the buttons still get their font, and the icon is passed as null.
    Engine::Graphics::CSpriteInstance* pIcons =
        pCommon != nullptr ? pCommon->FindAnimSprite("icons")->GetSharedInstance() : nullptr;
    const bool bTouch = GetGameApp()->IsTouchInputEnabled();
    for (const SExtrasButton& entry : kExtrasButtons) {
        auto* pButton = dynamic_cast<CMenuButton*>(extras.FindChild(entry.nId).Get());
        if (pButton == nullptr)
            continue;
        const int32_t nFrame = bTouch ? entry.nTouchFrame : entry.nFrame;
        // A negative frame hides the button, which then needs neither font nor icon.
        if (nFrame < 0) {
            SetControlVisible(*pButton, false);
            continue;
        }
        pButton->SetFontRecursive(GetFont(FONT_MAIN_MENU), false);
        pButton->SetIcon(pIcons, nFrame);
    }
}

void CMainMenuState::StartMusic()
{
    // Does nothing if the music channel holds no sample bank.
    if (auto* pBank = dynamic_cast<Engine::Sound::CSampleBankFile*>(GetMusicChannel().Get()))
        pBank->PlayMusic("music", 0, MusicStartOf(m_fMusicProgress));
}

// Turns a share of the track into a start time. No bank or a negative share gives -1, and a share
// of 0 gives 0 without preparing the entry.
double CMainMenuState::MusicStartOf(double fProgress)
{
    auto* pBank = dynamic_cast<Engine::Sound::CSampleBankFile*>(GetMusicChannel().Get());
    if (pBank == nullptr || fProgress < 0.0)
        return -1.0;
    double fStart = 0.0;
    if (fProgress > 0.0) {
        pBank->PrepareMusicEntry();
        CRefPtr<Engine::Sound::CSampleFile> pEntry = pBank->GetMusicEntry();
        Engine::Sound::CSoundDriver::CSample* pSample = pEntry ? pEntry->GetSample() : nullptr;
        // Length divided by rate is the track's duration: a share of 0.5 of 4410000 samples at
        // 44100 per second starts at 50 seconds. An entry without a sample or rate starts at 0.
        if (pSample != nullptr && pSample->GetSampleRate() != 0)
            fStart = fProgress * static_cast<double>(pSample->GetLength()) / pSample->GetSampleRate();
    }
    return fStart;
}

// Scales the scene so that its height always fills the screen. A scene narrower than the screen is
// stretched in width to fill it; a wider one keeps its proportions and loses equal strips left and
// right.
CMatrix23 CMainMenuState::ComputeViewFit(int32_t nScreenWidth, int32_t nScreenHeight, int32_t nSceneWidth,
                                         int32_t nSceneHeight)
{
    CMatrix23 view;
    // Returns the default matrix for empty sizes, which would otherwise lead to divisions by zero
    // below.
    if (nScreenWidth <= 0 || nScreenHeight <= 0 || nSceneWidth <= 0 || nSceneHeight <= 0)
        return view;
    const int32_t nScene = std::gcd(nSceneWidth, nSceneHeight);
    const int32_t nScreen = std::gcd(nScreenWidth, nScreenHeight);
    // The aspects are compared as whole-number cross products, so equal ratios compare as exactly
    // equal. For a 1024x768 scene (4:3) on a 1920x1080 screen (16:9) this is 4 * 9 = 36 against 3
    // * 16 = 48, so the scene is narrower and sx becomes 1.875 while sy stays 1.40625.
    const int64_t nSceneAspect = int64_t{nSceneWidth / nScene} * (nScreenHeight / nScreen);
    const int64_t nScreenAspect = int64_t{nSceneHeight / nScene} * (nScreenWidth / nScreen);
    float sx = static_cast<float>(nScreenHeight) / static_cast<float>(nSceneHeight);
    float sy = sx;
    if (nSceneAspect < nScreenAspect) {
        // A narrower scene is stretched rather than shown between bars.
        sx = static_cast<float>(nScreenWidth) / static_cast<float>(nSceneWidth);
    }
    view.a = sx;
    view.d = sy;
    // Zero when the width was stretched, negative when the scene is wider than the screen:
    // 1024x768 on 1000x1000 is scaled to about 1333 wide, so tx is about -167.
    view.tx = (static_cast<float>(nScreenWidth) - sx * static_cast<float>(nSceneWidth)) * 0.5f;
    return view;
}

void CMainMenuState::GetSceneSize(int32_t& nWidth, int32_t& nHeight) const
{
    CMainMenuResources* pResources = GetMenuResources();
    SceneSize(pResources != nullptr ? pResources->GetSelectorPlace() : nullptr, nWidth, nHeight);
}

void CMainMenuState::FitView()
{
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    ScreenSize(GetApplication(), nWidth, nHeight);
    int32_t nSceneWidth = 0;
    int32_t nSceneHeight = 0;
    GetSceneSize(nSceneWidth, nSceneHeight);
    m_view = ComputeViewFit(nWidth, nHeight, nSceneWidth, nSceneHeight);
    // The inverse must always be renewed together with the view, or points mapped back to the
    // scene would not match what is drawn.
    m_viewInverse = CMatrix23::Invert(m_view);
}

void CMainMenuState::LayoutBackDialog()
{
    CMenuDialog* pBack = GetDialog(DLG_BACK);
    if (pBack == nullptr)
        return;
    int32_t W = 0;
    int32_t H = 0;
    ScreenSize(GetApplication(), W, H);
    pBack->MoveWindow(0, 0, W, H);
    if (pBack->GetChildCount() > 0) {
        CBaseControl& first = *pBack->GetChildAt(0);
        const Engine::Geometry::CIntRect rc = first.m_rcWindow;
        // The first child is set on the bottom edge, keeping its height and its left and right
        // edges: 60 high on a 768-high screen, it covers 708..768.
        first.MoveWindow(rc.left, H - (rc.bottom - rc.top), rc.right, H);
    }
    const bool bAchievements = GetGameApp()->AreAchievementsEnabled();
    if (bAchievements) {
        if (CBaseControl* pCoins = pBack->FindChild(1112).Get()) {
            Engine::Graphics::CFont* pFont = GetFont(FONT_MAIN_MENU);
            pCoins->SetFontRecursive(pFont, false);
            // A quarter of the font's line height is left above the row: 40 pixels give 10.
            // Without a font the row starts at 0.
            const int32_t y =
                static_cast<int32_t>(std::lround(0.25f * (pFont != nullptr ? pFont->GetLineHeightPixels() : 0.0f)));
            const int32_t nHeight = pCoins->m_rcWindow.bottom - pCoins->m_rcWindow.top;
            pCoins->MoveWindow(0, y, W, y + nHeight);
            // Each layout hides this control again, so a Refresh while it is shown hides it too.
            SetControlVisible(*pCoins, false);
        }
    }
    // The chapter view's way back waits in the bottom-right corner, with achievements or without.
    if (CBaseControl* pWayBack = pBack->FindChild(1113).Get()) {
        SetControlVisible(*pWayBack, false);
        const Engine::Geometry::CIntRect rc = pWayBack->m_rcWindow;
        pWayBack->MoveWindow(W - (rc.right - rc.left), H - (rc.bottom - rc.top), W, H);
    }
}

// In scene coordinates; HitSecretWorld maps it to the screen. Throws through GetMenuScene when
// there is no scene.
Engine::Geometry::CRect CMainMenuState::GetSecretWorldRect() const
{
    const PlaceSDK::CPlaceObject& object = GetMenuScene().GetLayer("secret_world")->GetObject("secret_world")->GetObject();
    return PlaceSDK::ObjectScreenRect(object.GetTransform());
}

// Takes screen coordinates and answers only while the main dialog is the current one, so an open
// dialog above it blocks the hit.
bool CMainMenuState::HitSecretWorld(float x, float y)
{
    CMenuDialog* pMain = GetDialog(DLG_MAIN);
    if (pMain == nullptr || !m_pHost || m_pHost->GetCurrentDialog() != pMain)
        return false;
    const Engine::Geometry::CRect rect = GetSecretWorldRect();
    const Engine::Geometry::CVector2 topLeft = m_view.TransformPoint({rect.left, rect.top});
    const Engine::Geometry::CVector2 bottomRight = m_view.TransformPoint({rect.right, rect.bottom});
    // The outline is built on the first test and kept in screen coordinates, so later tests need
    // no mapping. Refresh must clear it when the view changes.
    if (m_secretWorldOutline.GetPoints().empty()) {
        const PlaceSDK::CPlaceObject& object =
            GetMenuResources()->GetSelectorPlace()->GetLayer("secret_world")->GetObject("secret_world")->GetObject();
        Engine::Geometry::CPolyline scene;
        scene.BuildFromSpline(PlaceSDK::GetWorldRegion(object), 2.0f);
        for (const Engine::Geometry::CVector3& point : scene.GetPoints()) {
            const Engine::Geometry::CVector2 mapped = m_view.TransformPoint({point.x, point.y});
            m_secretWorldOutline.AddPoint({mapped.x, mapped.y, point.z});
        }
    }
    // The rectangle is tested first, so the outline is examined only for points inside it.
    return topLeft.x <= x && x <= bottomRight.x && topLeft.y <= y && y <= bottomRight.y &&
           m_secretWorldOutline.ContainsPoint(x, y);
}

CRefPtr<PlaceSDK::CPlaceFile> CMainMenuState::GetSelectorPlace() const
{
    CMainMenuResources* p = GetMenuResources();
    // Null before the resources are set, unlike GetMenuScene, which throws instead. The getters
    // below for places and sprites follow the same rule.
    return CRefPtr<PlaceSDK::CPlaceFile>(p != nullptr ? p->GetSelectorPlace() : nullptr);
}
// For code that cannot work without the scene: it gets a reference and needs no null check, and a
// missing scene ends in an exception.
PlaceSDK::CPlaceFile& CMainMenuState::GetMenuScene() const
{
    CMainMenuResources* pResources = GetMenuResources();
    PlaceSDK::CPlaceFile* pScene = pResources != nullptr ? pResources->GetSelectorPlace() : nullptr;
    if (pScene == nullptr)
        throw Engine::CException("CMainMenuState : FAILED : No menu scene");
    return *pScene;
}
CRefPtr<PlaceSDK::CPlaceFile> CMainMenuState::GetTrophyRoomPlace() const
{
    CMainMenuResources* p = GetMenuResources();
    return CRefPtr<PlaceSDK::CPlaceFile>(p != nullptr ? p->GetTrophyRoomPlace() : nullptr);
}
CRefPtr<PlaceSDK::CPlaceFile> CMainMenuState::GetTrophyMenuPlace() const
{
    CMainMenuResources* p = GetMenuResources();
    return CRefPtr<PlaceSDK::CPlaceFile>(p != nullptr ? p->GetTrophyMenuPlace() : nullptr);
}
CRefPtr<Engine::Graphics::CSprFile> CMainMenuState::GetFontSprites() const
{
    CMainMenuResources* p = GetMenuResources();
    return CRefPtr<Engine::Graphics::CSprFile>(p != nullptr ? p->GetFontSprites() : nullptr);
}
CRefPtr<Engine::Graphics::CSprFile> CMainMenuState::GetTrophyRoomSprites() const
{
    CMainMenuResources* p = GetMenuResources();
    return CRefPtr<Engine::Graphics::CSprFile>(p != nullptr ? p->GetTrophyRoomSprites() : nullptr);
}
CRefPtr<Engine::Graphics::CSprFile> CMainMenuState::GetExtrasSprites() const
{
    CMainMenuResources* p = GetMenuResources();
    return CRefPtr<Engine::Graphics::CSprFile>(p != nullptr ? p->GetExtrasSprites() : nullptr);
}
// Null until Load has created the group; the same holds for the host below.
CRefPtr<CTweenGroup> CMainMenuState::GetTweens() const { return m_pTweens; }
CRefPtr<CMenuDialogHost> CMainMenuState::GetHost() const { return m_pHost; }
