/*
 * Runs the shared frame of a mini-game: its window and buttons, hint and confirmation dialogs,
 * zoom fades, closing text, sounds and settings. SetStartParameters has to come before Load, which
 * builds the screen and begins the fade-in. StepUpdate then follows m_nState: STATE_FADING moves
 * the zoom, the two text states show the closing text. UpdateFrame turns the root dialog's result
 * into a command and disables the frame; the dialogs enable it again once answered and hidden.
 * Winning or abandoning starts a countdown that ends in m_bDone or m_bLost. The board is drawn
 * between BeginRender and EndRender, which share m_savedView.
 */
#include "game/minigames/MiniGame.h"

#include "engine/app/Input.h"
#include "engine/app/KeyCodes.h"
#include "engine/controls/BaseControl.h"
#include "engine/controls/DesktopManager.h"
#include "engine/core/Exception.h"
#include "engine/core/Logger.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Tween.h"
#include "engine/sound/SampleBank.h"
#include "game/content/GameContent.h"
#include "game/dialogs/PuzzleButton.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/dialogs/screens/ScreenDialogs.h"
#include "game/dialogs/screens/ScreenFiles.h"
#include "game/dialogs/screens/ScreenView.h"
#include "game/dialogs/screens/TweenGroup.h"
#include "game/minigames/MiniGameFactory.h"
#include "game/minigames/MiniGameTiming.h"
#include "game/part/PartGame.h"
#include "game/dialogs/screens/ScenePlayer.h"
#include "sdk/particles/host/GlimFileManager.h"
#include "sdk/particles/host/GlimParticleSystem.h"
#include "sdk/place/MapFileManager.h"
#include "sdk/place/PlaceDocument.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceFileManager.h"
#include "sdk/place/PlaceQueries.h"
#include "sdk/place/PlaceSprFileList.h"

#include <algorithm>
#include <cmath>

using Engine::CRefPtr;
using Engine::CString;
namespace Controls = Engine::Controls;

namespace {

// The mini-games are made by their own class names; the base itself is no class content may name. The maker is
// hooked up here, with the base every game links, so that a program with mini-games has it.
const bool s_bMiniGameMakerRegistered = [] {
    // Runs as a static initialiser; the constant exists only to give this assignment a place to
    // happen, and the returned value carries no meaning.
    Engine::GetGameScreenMakers().pMiniGame = &CreateMiniGame;
    return true;
}();

constexpr uint32_t kMiniGameVisible = Controls::STYLE_VISIBLE;
constexpr uint32_t kDisabled = Controls::STYLE_DISABLED;
// The desktop's cursor that the games keep (grab); any other becomes the arrow.
constexpr int32_t kGrabCursor = 12;
constexpr int32_t kArrowCursor = 1;

// A missing control counts as enabled, so IsBusy does not report a game whose root dialog is not
// built yet as busy on that account.
bool IsDisabled(const Controls::CBaseControl* pControl)
{
    return pControl != nullptr && (pControl->m_nStyle & kDisabled) != 0;
}

// False both for an empty reference and for a dialog that is still referenced but already
// destroyed, so callers need this one test before using it.
bool IsLiveDialog(const CRefPtr<CPuzzleDlg>& pDialog) { return pDialog && pDialog->IsAlive(); }

// The dialog is opening or closing.
bool IsDialogFading(const CRefPtr<CPuzzleDlg>& pDialog)
{
    return IsLiveDialog(pDialog) && (pDialog->IsShowRequested() || pDialog->IsHideRequested());
}

// Clears the reference as well as destroying the window. OnSkipPressed and Update test the bare
// reference, so a destroyed dialog left in it would still count as an open question.
void DestroyDialog(CRefPtr<CPuzzleDlg>& pDialog)
{
    if (IsLiveDialog(pDialog))
        pDialog->Destroy();
    pDialog = nullptr;
}

// The text of a dialog goes into the dialog and its message child 1001.
void PutDialogText(CPuzzleDlg& dialog, const CString& text)
{
    dialog.SetText(text);
    // The same id has other roles elsewhere: here it is the message text, in the frame the close
    // button and in the confirmations the "yes" answer.
    if (CRefPtr<Controls::CBaseControl> pMessage = dialog.FindChild(CMiniGame::kCloseButton))
        pMessage->SetText(text);
}

Engine::Geometry::CMatrix23 MiniGameTranslation(float x, float y)
{
    // Only the offsets are set, so this relies on a new matrix being the identity.
    Engine::Geometry::CMatrix23 m;
    m.tx = x;
    m.ty = y;
    return m;
}

}  // namespace

// A null application is tolerated for particles and map files only in so far as they are left
// without a source. The fonts' sprite file is required: it is checked before it is fetched, and
// its absence ends construction with an exception.
CMiniGame::CMiniGame(Engine::CGameApplication* pApp)
    : CGameState(pApp),
      m_pGameApp(pApp),
      m_pSprFiles(MakeSprFiles(pApp)),
      m_pPlaceFiles(MakePlaceFiles(pApp))
{
    m_pParticles = std::make_unique<Engine::CGlimParticleSystem>(
        pApp != nullptr ? dynamic_cast<Engine::CGlimFileManager*>(pApp->GetParticles()) : nullptr);
    if (pApp != nullptr)
        m_pMapFiles = CRefPtr<PlaceSDK::CMapFileHolder>(
            Engine::DynamicCast<PlaceSDK::CMapFileHolder>(pApp->CreateMapFileHolder().Get()));
    if (!ContentFileExists(CGameContent::kFontsSprites))
        throw Engine::CException("Couldn't find spr file '%s'", CGameContent::kFontsSprites);
    m_pFontSprites = GetSprFile(m_pSprFiles.Get(), CGameContent::kFontsSprites);
    m_pScenePlayer = CRefPtr<CScenePlayer>(new CScenePlayer(m_pPlaceFiles.Get()));
}

// Releases users before what they use: first the dialogs, then fonts, tweens and places, and last
// the holders of place and sprite files. The particle file goes before the particle system that
// loaded it. Keep this order when adding a member.
CMiniGame::~CMiniGame()
{
    CloseDialogs();
    m_pScenePlayer = nullptr;
    m_pCompleteFont = nullptr;
    m_pDialogFont = nullptr;
    m_pMenuFont = nullptr;
    m_pFontSprites = nullptr;
    m_pAlphaTween = nullptr;
    m_pZoomTween = nullptr;
    m_pCompleteTextTween = nullptr;
    m_pTweens = nullptr;
    m_pParticleFile = nullptr;
    m_pMenuPlace = nullptr;
    m_pPlace = nullptr;
    m_pMapFiles = nullptr;
    m_pParticles.reset();
    m_pPlaceFiles = nullptr;
    m_pSprFiles = nullptr;
    m_pOwnSounds = nullptr;
}

// --- Parameters and loading ---

void CMiniGame::SetStartParameters(const Engine::SMiniGameParams& params)
{
    m_start.placeFile = params.placeFile;
    m_start.particleFile = params.particleFile;
    m_start.name = params.className;
    // Without a block the game can be won but not skipped, so its skip button is hidden by Load.
    m_start.bCanWin = params.pBlock != nullptr ? params.pBlock->bFlag1 : true;
    m_start.bCanSkip = params.pBlock != nullptr ? params.pBlock->bFlag2 : false;
    m_start.nChapter = params.nSecondInt;
    m_start.stringParam = params.stringParam;
    m_start.nIntParam = params.nIntParam;
    m_start.bNoZoomIn = params.bFlag;
    if (params.pBlock != nullptr) {
        m_start.pBlock = params.pBlock->pLogicBlock;
        // The default stays unless the block says that it carries a value; its bare flag must not
        // be read as "no delay".
        if (params.pBlock->bHasDelayBlackBelow)
            m_start.bDelayBlackBelow = params.pBlock->bDelayBlackBelow;
    }
    m_start.menuPlaceFile = params.menuPlaceFile;
    m_start.hintTextId = params.hintTextId;
    // Four numbers in the order left, top, right, bottom; PlaceWindow takes the panel height from
    // the last minus the second.
    std::copy(params.anInventoryRect, params.anInventoryRect + 4, m_start.anInventoryRect);
}

// Reads m_start throughout. The root dialog must exist before PlaceWindow, which uses its height,
// and the fonts before the dialogs that receive them. The fade-in comes last, when there is
// something to show and the sound parts are there for its opening sound.
void CMiniGame::Load()
{
    // The sound parts: "minigame" is the state's own, the one of the class name the game's; each part's samples
    // are made by its first user.
    SetMusicChannel(m_pGameApp->FindSoundPart("minigame"));
    m_pOwnSounds = CRefPtr<Engine::Sound::CSampleBankFile>(
        Engine::DynamicCast<Engine::Sound::CSampleBankFile>(m_pGameApp->FindSoundPart(m_start.name).Get()));
    if (Engine::IGameContent* pContent = m_pGameApp->GetContent()) {
        pContent->PrepareSoundPart("minigame");
        pContent->PrepareSoundPart(m_start.name);
    }

    m_pPlace = GetPlaceFile(m_pPlaceFiles.Get(), m_start.placeFile.CStr());
    m_pMenuPlace = GetPlaceFile(m_pPlaceFiles.Get(), m_start.menuPlaceFile.CStr());
    m_pPlace->GetDocument().MarkGraphicsDirty();
    // Covers the sprite lists of both the board and the menu; ReleaseScenes walks the same two
    // places to let them go again.
    for (PlaceSDK::CPlaceFile* pPlace : {m_pPlace.Get(), m_pMenuPlace.Get()})
        if (auto* pList = dynamic_cast<PlaceSDK::CPlaceSprFileList*>(&pPlace->GetSpriteFiles()))
            m_pGameApp->MarkHolderEntries(pList->GetHolder());

    // Particles are optional: with an empty name m_pParticleFile stays unset.
    if (!m_start.particleFile.IsEmpty()) {
        m_pParticleFile = m_pParticles->LoadFileRef(m_start.particleFile);
        m_pParticleFile->m_fLingerTime = 1.0f;
    }

    m_pMenuFont = MakeLocaleFont(m_pGameApp, "main_menu", m_pFontSprites);
    m_pDialogFont = MakeLocaleFont(m_pGameApp, "dialog", m_pFontSprites);
    m_pCompleteFont = MakeLocaleFont(m_pGameApp, "minigame_complete", m_pFontSprites);

    m_pRoot = BuildScreenDialog(m_pGameApp, *m_pMenuPlace, "bg");
    m_pRoot->m_nStyle |= kMiniGameVisible;
    SetButtonFonts(*m_pRoot, m_pMenuFont.Get());

    const CGameSettings& settings = m_pGameApp->GetGameSettings();
    m_fWaitAfterWin = settings.GetInt("minigame_wait_after_win");
    m_fFadeTime = settings.GetFloat("minigame_fade_time");
    m_fFadeMinZoom = settings.GetFloat("minigame_fade_min_zoom");
    m_fFadeInDelay = settings.GetFloat("minigame_fadein_delay");
    m_fFadeOutDelay = settings.GetFloat("minigame_fadeout_delay");
    m_fCompleteTextDelaySetting = settings.GetFloat("minigame_complete_text_fadeout_delay");
    // A working copy: UpdateCompleteText uses it for one text and then refills it from the
    // setting, so a changed delay lasts for a single text.
    m_fCompleteTextDelay = m_fCompleteTextDelaySetting;
    // The length of the whole ending: text in and out take half the wait each, with the text delay
    // between them, then come the fade-out delay and the fade. With a wait of 2, a text delay of
    // 1, a fade-out delay of 0.5 and a fade of 1, that is 1 + 1 + 1 + 0.5 + 1 = 4.5 seconds.
    m_fEndTime = m_fFadeOutDelay + m_fWaitAfterWin + m_fFadeTime + m_fCompleteTextDelay;

    // Only the visible style is dropped; the button stays in the dialog, so UpdateSkipCharge still
    // finds and updates it.
    if (!m_start.bCanSkip)
        if (CRefPtr<Controls::CBaseControl> pSkip = m_pRoot->FindChild(kSkipButton))
            pSkip->m_nStyle &= ~kMiniGameVisible;

    PlaceWindow(*m_pPlace);
    const Engine::Geometry::CIntRect& rc = m_pRoot->m_rcWindow;
    // Moves the frame to the board's corner and keeps its own size. The view computed inside
    // PlaceWindow still used the old position; each step of the fade computes it again.
    m_pRoot->MoveWindow(m_nX0, m_nY0, m_nX0 + (rc.right - rc.left), m_nY0 + (rc.bottom - rc.top));

    m_pHintDialog = CreateHintDialog(CommonPlace(), m_pDialogFont.Get());
    // Built now but kept invisible until ShowHintDialog sets the style again.
    m_pHintDialog->m_nStyle &= ~kMiniGameVisible;
    m_pHintDialog->SetShowDuration(1.0f);
    PutDialogText(*m_pHintDialog, m_start.hintTextId);

    BeginFadeIn();
}

// The dialog gets the given font first and its button the menu font afterwards, so that the
// button's own font is the last one applied to it.
CRefPtr<CPuzzleDlg> CMiniGame::CreateHintDialog(PlaceSDK::CPlaceFile& commonPlace, Engine::Graphics::CFont* pFont)
{
    CRefPtr<CPuzzleDlg> pDialog = BuildScreenDialog(m_pGameApp, commonPlace, "MiniGameHint");
    pDialog->SetFontRecursive(pFont, true);
    if (CRefPtr<Controls::CBaseControl> pButton = pDialog->FindChild(kSkipButton))
        pButton->SetFontRecursive(m_pMenuFont.Get(), true);
    return pDialog;
}

CRefPtr<CPuzzleDlg> CMiniGame::CreateSkipConfirm(PlaceSDK::CPlaceFile& commonPlace, Engine::Graphics::CFont* pFont)
{
    return CreateConfirm(commonPlace, "skip-confirm", pFont);
}

CRefPtr<CPuzzleDlg> CMiniGame::CreateCloseConfirm(PlaceSDK::CPlaceFile& commonPlace, Engine::Graphics::CFont* pFont)
{
    return CreateConfirm(commonPlace, "minigame-close-confirm", pFont);
}

// Both confirmations share this: the layer name picks the dialog, and the two answer buttons are
// 1001 and 1002. The caller places and shows the result.
CRefPtr<CPuzzleDlg> CMiniGame::CreateConfirm(PlaceSDK::CPlaceFile& commonPlace, const char* pLayer,
                                             Engine::Graphics::CFont* pFont)
{
    CRefPtr<CPuzzleDlg> pDialog = BuildScreenDialog(m_pGameApp, commonPlace, pLayer);
    pDialog->SetFontRecursive(pFont, true);
    for (int32_t nId : {kCloseButton, kSkipButton})
        if (CRefPtr<Controls::CBaseControl> pButton = pDialog->FindChild(nId))
            pButton->SetFontRecursive(pFont, true);
    return pDialog;
}

// Throws when the application has no common place, so callers may use the result at once. It is a
// plain reference: the counted one in the local struct ends on return, and the application's own
// hold on the place has to keep it alive.
PlaceSDK::CPlaceFile& CMiniGame::CommonPlace() const
{
    Engine::SCommonResources common;
    m_pGameApp->AttachCommonResources(common);
    auto* pPlace = Engine::DynamicCast<PlaceSDK::CPlaceFile>(common.pPlace.Get());
    if (pPlace == nullptr)
        throw Engine::CException("CMiniGame::CommonPlace(...) : FAILED : No common place for '%s'", m_start.name.CStr());
    return *pPlace;
}

void CMiniGame::SetButtonFonts(Controls::CBaseControl& control, Engine::Graphics::CFont* pFont)
{
    for (int32_t nId : {kLabel, kSkipButton})
        if (CRefPtr<Controls::CBaseControl> pChild = control.FindChild(nId))
            pChild->SetFontRecursive(pFont, true);
}

// --- Window and view ---

void CMiniGame::ScreenSize(int32_t& nWidth, int32_t& nHeight) const { ::ScreenSize(m_pGameApp, nWidth, nHeight); }

// Centres the place on the screen, then lifts it by half the inventory panel's height if panel and
// root dialog fit the screen together. With a screen height of 768, a place and root of 600 and a
// panel of 100, 700 fits, so the top is 84 - 50 = 34, the middle of the 668 left above the panel.
// If they do not fit, it stays at 84.
void CMiniGame::PlaceWindow(PlaceSDK::CPlaceFile& place)
{
    int32_t W = 0;
    int32_t H = 0;
    ScreenSize(W, H);
    PlaceExtent(place, m_nPlaceWidth, m_nPlaceHeight);
    m_nX0 = (W - m_nPlaceWidth) / 2;
    const int32_t nPanelHeight = m_start.anInventoryRect[3] - m_start.anInventoryRect[1];
    // Zero before the root dialog is built, when only the panel has to fit.
    const int32_t nRootHeight = m_pRoot ? m_pRoot->m_rcWindow.bottom - m_pRoot->m_rcWindow.top : 0;
    const float fLift = nPanelHeight + nRootHeight <= H ? static_cast<float>(nPanelHeight) / 2.0f : 0.0f;
    m_nY0 = static_cast<int32_t>(static_cast<float>((H - m_nPlaceHeight) / 2) - fLift);
    // Maps screen to place by the offset alone. ResetView replaces it with the full inverse when
    // touch input is on.
    m_inputTransform = MiniGameTranslation(static_cast<float>(-m_nX0), static_cast<float>(-m_nY0));
    ResetView();
}

// Rebuilds both transforms from m_fZoom and so discards whatever MultiplyWindowTransform added. It
// has to follow each change of zoom or of the window's corner.
void CMiniGame::ResetView()
{
    const Engine::Geometry::CIntRect rc = m_pRoot ? m_pRoot->GetScreenOffset() : Engine::Geometry::CIntRect{};
    const float cx = static_cast<float>((rc.left + rc.right) / 2);
    const float cy = static_cast<float>((rc.top + rc.bottom) / 2);
    const float hw = static_cast<float>(rc.right - rc.left) * 0.5f;
    const float hh = static_cast<float>(rc.bottom - rc.top) * 0.5f;
    const float z = m_fZoom;

    // Scales about the centre of the root dialog, in screen coordinates. With a zoom of 0.5 and a
    // centre of 400 the offset is 200, and 400 maps to 0.5 * 400 + 200 = 400, so the centre stays
    // put.
    m_frameTransform = Engine::Geometry::CMatrix23();
    m_frameTransform.a = z;
    m_frameTransform.d = z;
    m_frameTransform.tx = cx - z * cx;
    m_frameTransform.ty = cy - z * cy;

    // Does the same for the board, whose coordinates start at its own corner: scale about half the
    // size, then move to the corner. With a half width of 300, a zoom of 0.5 and a corner at 100
    // the offset is 250, and the middle, 300, lands on 400.
    m_windowTransform = Engine::Geometry::CMatrix23();
    m_windowTransform.a = z;
    m_windowTransform.d = z;
    m_windowTransform.tx = hw - z * hw + static_cast<float>(m_nX0);
    m_windowTransform.ty = hh - z * hh + static_cast<float>(m_nY0);

    // With touch input the pointer must follow the zoom, which FadeScale can leave at something
    // other than 1 after the fade. Otherwise the plain offset from PlaceWindow stays in use.
    if (m_pGameApp->IsTouchInputEnabled())
        m_inputTransform = Engine::Geometry::CMatrix23::Invert(m_windowTransform);
}

// Keeps the pointer mapping in step with the drawn board, with or without touch input, so the
// combined matrix must be invertible. The effect lasts until the next ResetView.
void CMiniGame::MultiplyWindowTransform(const Engine::Geometry::CMatrix23& matrix)
{
    m_windowTransform = Engine::Geometry::CMatrix23::Multiply(m_windowTransform, matrix);
    m_inputTransform = Engine::Geometry::CMatrix23::Invert(m_windowTransform);
}

// Prefers the frame's clip control, the opening in which the board shows, over the middle of the
// whole frame. Gives 0, 0 while there is no root dialog.
void CMiniGame::GetScreenCenter(float& x, float& y) const
{
    x = 0.0f;
    y = 0.0f;
    if (!m_pRoot)
        return;
    CRefPtr<Controls::CBaseControl> pClip = m_pRoot->FindChild(kClipControl);
    const Engine::Geometry::CIntRect rc = pClip ? pClip->GetScreenOffset() : m_pRoot->GetScreenOffset();
    x = static_cast<float>(rc.left + rc.right) * 0.5f;
    y = static_cast<float>(rc.top + rc.bottom) * 0.5f;
}

// The zoom at which the game is played. It is 1 except on a small touch device, where the place
// plus 100 units of margin fills the screen's width: a width of 1024 and a place of 800 give 1024
// / 900, about 1.14.
float CMiniGame::FadeScale() const
{
    if (!m_pGameApp->IsTouchInputEnabled() || !m_pGameApp->IsDeviceSmall())
        return 1.0f;
    int32_t W = 0;
    int32_t H = 0;
    ScreenSize(W, H);
    return static_cast<float>(W) / static_cast<float>(m_nPlaceWidth + 100);
}

// --- Fades ---

void CMiniGame::BeginFadeIn()
{
    m_fFadeAlpha = 0.0f;
    m_fZoom = 0.0f;
    m_bFadingIn = true;
    PlaySoundFX("minigame_open");
}

// Only raises the flag and plays the sound. The movement itself is made by UpdateFade, which runs
// in STATE_FADING, so the callers set that state as well.
void CMiniGame::BeginFadeOut()
{
    m_fZoom = 1.0f;
    m_bFadingOut = true;
    PlaySoundFX("minigame_close");
}

// The first call of a fade makes its tweens and later calls read them; with no fade asked for it
// returns at once. When the zoom is over, flags and tweens are cleared, so that the next fade
// makes its own with the delays valid then.
void CMiniGame::UpdateFade()
{
    if (!m_pZoomTween) {
        const float s = FadeScale();
        if (m_bFadingIn) {
            // With a play scale of 1 and a minimum zoom of 0.8 the game grows from 0.8 to 1; with
            // bNoZoomIn it starts at 1 and only its opacity changes.
            const float fFrom = s * (m_start.bNoZoomIn ? 1.0f : m_fFadeMinZoom);
            m_pZoomTween = MakeGameTween(*this, fFrom, s, m_fFadeInDelay, m_fFadeTime, 1.0, 1.0);
            m_pAlphaTween = MakeGameTween(*this, 0.0f, 1.0f, m_fFadeInDelay, m_fFadeTime, 1.0, 1.0);
        } else if (m_bFadingOut) {
            m_pZoomTween = MakeGameTween(*this, s, s * m_fFadeMinZoom, m_fFadeOutDelay, m_fFadeTime, 1.0, 1.0);
            m_pAlphaTween = MakeGameTween(*this, 1.0f, 0.0f, m_fFadeOutDelay, m_fFadeTime, 1.0, 1.0);
        } else {
            return;
        }
    }
    m_fZoom = m_pZoomTween->GetValue();
    m_fFadeAlpha = m_pAlphaTween->GetValue();
    // A delayed backdrop stays clear during the fade-in, and StepUpdate raises it afterwards. On
    // the way out it follows the game's opacity in both cases.
    m_fBackdropOpacity = m_bFadingIn && m_start.bDelayBlackBelow ? 0.0f : m_fFadeAlpha;
    ResetView();
    // Testing the zoom is enough: both tweens were made together with the same delay and duration.
    if (!IsFadeTweenOver(*m_pZoomTween))
        return;
    if (m_bFadingIn) {
        if (!m_start.bDelayBlackBelow)
            m_fBackdropOpacity = 1.0f;
        m_fFadeAlpha = 1.0f;
    } else {
        // Stays set after the fade, and keeps StepUpdate from darkening the backdrop again behind
        // a game that is gone.
        m_bFadedOut = true;
        m_fFadeAlpha = 0.0f;
        m_fBackdropOpacity = 0.0f;
    }
    m_bFadingIn = false;
    m_bFadingOut = false;
    m_pZoomTween = nullptr;
    m_pAlphaTween = nullptr;
    // Reached after both kinds of fade; m_bFadedOut tells a finished game from one being played.
    m_nState = STATE_PLAYING;
    ResetView();
}

// --- The steps ---

void CMiniGame::Update(double fTime, double fStep)
{
    if (m_pPlace) {
        m_pPlace->UpdateSpriteFrames(fTime);
        m_pPlace->UpdateMeshes(false, 0.0f, 0.0f, false, fTime, fStep);
        m_pPlace->UpdateEmitters(false, 0.0f, 0.0f, false, fTime, fStep);
    }
    if (m_pGameApp->IsTouchInputEnabled() && m_pGameApp->IsDeviceSmall()) {
        const bool bHintShown = IsLiveDialog(m_pHintDialog) && m_pHintDialog->IsShownInChain(true);
        const bool bPlain = !bHintShown && !m_pSkipConfirm && !m_pCloseConfirm;
        // The frame is drawn zoomed, so touches go through the inverse of its transform to meet
        // its buttons. Dialogs are drawn without that zoom and need the identity, or their buttons
        // would be hit in the wrong place.
        if (Engine::IControlsDesktop* pDesktop = m_pGameApp->GetDesktop())
            pDesktop->SetViewTransform(bPlain ? Engine::Geometry::CMatrix23::Invert(m_frameTransform)
                                              : Engine::Geometry::CMatrix23::Identity());
    }
}

// One step of the game: clock, tweens, then the fade or text of the current state, then the
// commands. A state set by UpdateFrame, such as the fade started by CloseNow, is therefore first
// acted on in the next step.
void CMiniGame::StepUpdate(double fTime, double fStep)
{
    m_fStepClock = fTime;
    const bool bCheats = m_pGameApp->AreCheatsActive();
    const bool bCheatKey = bCheats && m_pGameApp->GetInput() != nullptr &&
                           Engine::KeyWentDown(m_pGameApp->GetInput()->GetKeyboard(), Engine::KEY_SEMICOLON);
    if (!m_bFadingIn && !m_bFadingOut) {
        // Sets the win directly: no sound, closing text or fresh countdown, and OnComplete then
        // returns at its first test.
        if (bCheatKey || m_pGameApp->IsAutoSolveActive())
            m_bWon = true;
        // Two units per second take the delayed backdrop from clear to full in half a second; a
        // step of 0.05 adds 0.1. The clamp lets it reach exactly 1, which ends the work.
        if (!m_bFadedOut && m_start.bDelayBlackBelow && m_fBackdropOpacity != 1.0f)
            m_fBackdropOpacity = std::clamp(m_fBackdropOpacity + 2.0f * static_cast<float>(fStep), 0.0f, 1.0f);
    }

    // The group starts at the time of the first step rather than at loading; GetPlaySeconds counts
    // from there.
    if (!m_pTweens)
        m_pTweens = CRefPtr<CTweenGroup>(new CTweenGroup(false, fTime));
    m_pTweens->Advance(fTime, fStep);

    CheatAutoComplete();

    if (m_nState == STATE_TEXT_IN || m_nState == STATE_TEXT_OUT)
        UpdateCompleteText();
    else if (m_nState == STATE_FADING)
        UpdateFade();

    UpdateFrame(fStep);

    m_pParticles->MarkFinished(static_cast<float>(fTime));
    m_pParticles->RemoveDeadEmitters();
    m_pParticles->SimulateAll(static_cast<float>(fTime), static_cast<float>(fStep));
    m_pParticles->EmitAll(static_cast<float>(fTime), static_cast<float>(fStep));

    if (Engine::IGameGraphics* pGraphics = m_pGameApp->GetGameGraphics())
        pGraphics->SetCursor(pGraphics->GetDesktopCursor() == kGrabCursor ? kGrabCursor : kArrowCursor);
}

// Answers only in the step the application marks as the last, so that one press is not handled
// again by each step of the same frame.
bool CMiniGame::IsButtonPressedInFrame(int32_t nButton) const
{
    return m_pApp != nullptr && m_pApp->IsLastStep() && IsMouseButtonPressed(nButton);
}

bool CMiniGame::IsButtonReleasedInFrame(int32_t nButton) const
{
    return m_pApp != nullptr && m_pApp->IsLastStep() && IsMouseButtonReleased(nButton);
}

void CMiniGame::CheatAutoComplete()
{
    if (!m_pGameApp->AreCheatsActive() || m_bFadingIn || m_bFadingOut || !m_start.bCanWin || m_bWon)
        return;
    if (!IsMouseButtonPressed(2))
        return;
    OnComplete();
    // Set after OnComplete, so this win also carries the mark of a skipped game.
    m_bSkipped = true;
}

// Fades the closing text in, holds it for the text delay and fades it out. One tween serves both
// halves: when the first is over, a second is put in its place and the state moves to
// STATE_TEXT_OUT.
void CMiniGame::UpdateCompleteText()
{
    // Half of the wait for each direction: a wait of 2 gives one second in and one second out, as
    // m_fEndTime assumes.
    const double fHalf = m_fWaitAfterWin * 0.5;
    if (!m_pCompleteTextTween)
        m_pCompleteTextTween = MakeGameTween(*this, 0.0f, 1.0f, 0.0, fHalf, 0.0, 1.0);
    m_fCompleteTextAlpha = m_pCompleteTextTween->GetValue();
    if (!IsFadeTweenOver(*m_pCompleteTextTween))
        return;
    // The delay in front of this tween is the time the text stands at full strength.
    m_pCompleteTextTween = MakeGameTween(*this, 1.0f, 0.0f, m_fCompleteTextDelay, fHalf, 1.0, 0.0);
    m_fCompleteTextDelay = m_fCompleteTextDelaySetting;
    if (m_nState == STATE_TEXT_OUT) {
        m_pCompleteTextTween = nullptr;
        if (m_bCloseAfterText) {
            m_nState = STATE_FADING;
            BeginFadeOut();
        }
    } else {
        m_nState = STATE_TEXT_OUT;
    }
}

// Runs the countdown to the end of the game and handles the frame's buttons. The countdown moves
// only after a win or an abandonment, so the value it holds before that has no effect.
void CMiniGame::UpdateFrame(double fStep)
{
    UpdateSkipCharge(fStep);

    if (IsWon() || m_bAbandoned)
        m_fCountdown -= fStep;
    // A win is tested first: a game both won and abandoned ends as done, not as lost.
    if (IsWon() && m_fCountdown < 0.0)
        m_bDone = true;
    else if (m_bAbandoned && m_fCountdown < 0.0)
        m_bLost = true;

    if (!IsLiveDialog(m_pRoot))
        return;
    // A disabled frame takes no command: only the dialog that its last command opened enables it again.
    const int32_t nCommand = m_pRoot->GetResult();
    // Comes after the command is read, because UpdateDialogs may clear the root's result when it
    // gives the frame back.
    UpdateDialogs();
    if (nCommand == 0)
        return;
    m_pRoot->ClearResult();
    // Blocks further commands until the chosen action or its dialog is finished, so a second click
    // cannot open another dialog on top.
    m_pRoot->m_nStyle |= kDisabled;
    switch (nCommand) {
    case kCloseButton:
        // With the outcome settled there is nothing to lose, so the game closes without asking.
        if (IsWon() || m_bAbandoned || m_bSkipped) {
            CloseNow();
        } else if (!IsLiveDialog(m_pCloseConfirm)) {
            m_pCloseConfirm = CreateCloseConfirm(CommonPlace(), m_pMenuFont.Get());
            CenterControlOnScreen(*m_pCloseConfirm, 0, 0);
            m_pCloseConfirm->m_nStyle |= kMiniGameVisible;
            m_pCloseConfirm->Show();
        }
        break;
    case kSkipButton:
        OnSkipPressed();
        break;
    case kHintButton:
        ShowHintDialog();
        break;
    default:
        // Only the dialogs enable the frame again.
        break;
    }
}

// Fills the skip button over T seconds and keeps it disabled until it is full. With T = 60 a step
// of 0.05 adds 0.05 / 60, about 0.0008; with cheats on, it is full after one second. Without a
// profile the normal time applies.
void CMiniGame::UpdateSkipCharge(double fStep)
{
    const CGameSettings& settings = m_pGameApp->GetGameSettings();
    const CQuestProfile* pProfile = m_pGameApp->GetProfileObject();
    double T = settings.GetFloat(pProfile != nullptr && pProfile->m_bExpertMode ? "expert_skip_charge_in_minigame_time"
                                                                                : "skip_charge_in_minigame_time");
    if (m_pGameApp->AreCheatsActive())
        T = 1.0;
    m_fSkipCharge = std::clamp(m_fSkipCharge + static_cast<float>(fStep * (1.0 / T)), 0.0f, 1.0f);
    if (!IsLiveDialog(m_pRoot))
        return;
    CRefPtr<Controls::CBaseControl> pChild = m_pRoot->FindChild(kSkipButton);
    if (!pChild || !pChild->IsAlive())
        return;
    // The exact comparison works because the clamp above ends at 1 itself.
    if (m_fSkipCharge != 1.0f)
        pChild->m_nStyle |= kDisabled;
    else
        pChild->m_nStyle &= ~kDisabled;
    if (auto* pButton = Engine::DynamicCast<CPuzzleHintButton>(pChild.Get())) {
        pButton->ShowCharge(m_fSkipCharge, static_cast<int32_t>(settings.GetFloat("skip_border_in_minigame_width")));
    }
}

// Moves the three dialogs on by one step. An answer is handled over several steps: it first starts
// the hiding, and takes effect when the dialog reports itself hidden, so the frame stays disabled
// in between.
void CMiniGame::UpdateDialogs()
{
    // A dialog opens disabled and takes its answer once it has shown.
    for (const CRefPtr<CPuzzleDlg>* pDialog : {&m_pHintDialog, &m_pSkipConfirm, &m_pCloseConfirm})
        if (IsLiveDialog(*pDialog) && (*pDialog)->IsFullyShown() && (*pDialog)->GetResult() == 0)
            (*pDialog)->m_nStyle &= ~kDisabled;

    // The hint dialog: its 1002 closes it; once closed the frame takes commands again.
    if (IsLiveDialog(m_pHintDialog)) {
        if (m_pHintDialog->GetResult() != 0) {
            const int32_t nCommand = m_pHintDialog->GetResult();
            // Cleared whatever it was: a result other than the closing button is dropped and the
            // hint stays open.
            m_pHintDialog->ClearResult();
            if (nCommand == kSkipButton) {
                if (CRefPtr<Controls::CBaseControl> pButton = m_pHintDialog->FindChild(kSkipButton))
                    pButton->m_nStyle |= kDisabled;
                m_pHintDialog->m_nStyle |= kDisabled;
                m_pHintDialog->Hide();
            }
        }
        if (m_pHintDialog->IsHidden()) {
            // Passes only while the hint still has its visible style, which is dropped just below.
            // The frame is thus given back once per showing; doing so in each later step would
            // enable it under an open confirmation.
            if (m_pHintDialog->IsShownInChain(true)) {
                m_pRoot->ClearResult();
                m_pRoot->m_nStyle &= ~kDisabled;
            }
            m_pHintDialog->m_nStyle &= ~kMiniGameVisible;
        }
    }

    // The skip confirmation: 1001 skips, any other button cancels.
    if (IsLiveDialog(m_pSkipConfirm) && m_pSkipConfirm->GetResult() != 0) {
        // Starts the hiding once. The answer is left in the dialog, since it is read again when
        // the dialog is hidden.
        if (!m_pSkipConfirm->IsShowRequested() && !m_pSkipConfirm->IsHideRequested() && !m_pSkipConfirm->IsHidden()) {
            m_pSkipConfirm->m_nStyle |= kDisabled;
            m_pSkipConfirm->Hide();
        }
        if (m_pSkipConfirm->IsHidden()) {
            m_pRoot->ClearResult();
            m_pRoot->m_nStyle &= ~kDisabled;
            if (m_pSkipConfirm->GetResult() == kCloseButton) {
                // Set before the call, because OnSkipPressed may clear it again when there is
                // nothing to skip.
                m_pRoot->m_nStyle |= kDisabled;
                // The dialog is still referenced here, which tells OnSkipPressed that the question
                // has been asked; dropping it first would open a new one.
                OnSkipPressed();
            } else {
                // Dropping the reference makes the next press of the skip button ask again.
                DestroyDialog(m_pSkipConfirm);
            }
        }
    }

    // The close confirmation: 1001 abandons the game and closes it.
    if (IsLiveDialog(m_pCloseConfirm) && m_pCloseConfirm->GetResult() != 0) {
        if (!m_pCloseConfirm->IsShowRequested() && !m_pCloseConfirm->IsHideRequested() &&
            !m_pCloseConfirm->IsHidden()) {
            m_pCloseConfirm->m_nStyle |= kDisabled;
            m_pCloseConfirm->Hide();
        }
        if (m_pCloseConfirm->IsHidden()) {
            // Taken before the dialog is destroyed and its reference cleared.
            const int32_t nCommand = m_pCloseConfirm->GetResult();
            m_pRoot->ClearResult();
            m_pRoot->m_nStyle &= ~kDisabled;
            DestroyDialog(m_pCloseConfirm);
            if (nCommand == kCloseButton) {
                m_pRoot->m_nStyle |= kDisabled;
                // Abandon comes before CloseNow because both set the countdown and the state.
                // CloseNow must have the last word, or the closing text would run instead of the
                // immediate fade; Abandon is still needed, as it makes the countdown run and the
                // game end as lost.
                Abandon();
                CloseNow();
            }
        }
    }
}

// --- Completion, skip and close ---

void CMiniGame::OnComplete()
{
    if (m_bWon || !m_start.bCanWin)
        return;
    if (m_winSound.IsEmpty())
        m_winSound = "minigame_complete";
    PlaySoundFX(m_winSound);
    m_fCountdown = m_fEndTime;
    m_bWon = true;
    m_nState = STATE_TEXT_IN;
    m_completeText = m_pGameApp->GetLocaleManager().FindString("MINIGAME_PUZZLE_COMPLETE");
}

// Called twice when achievements are enabled: the frame's button opens the confirmation, then
// UpdateDialogs calls again after a "yes". Whether m_pSkipConfirm is set tells the two apart.
// Without achievements the first call skips at once.
void CMiniGame::OnSkipPressed()
{
    // A game won already keeps its win: the skip neither asks nor reports it as skipped, and the frame takes
    // commands again (the close button still ends the game at once).
    if (IsWon()) {
        DestroyDialog(m_pSkipConfirm);
        if (m_pRoot)
            m_pRoot->m_nStyle &= ~kDisabled;
        return;
    }
    if (m_pGameApp->AreAchievementsEnabled()) {
        if (!m_pSkipConfirm) {
            m_pSkipConfirm = CreateSkipConfirm(CommonPlace(), m_pMenuFont.Get());
            CenterControlOnScreen(*m_pSkipConfirm, 0, 0);
            m_pSkipConfirm->m_nStyle |= kMiniGameVisible | kDisabled;
            m_pSkipConfirm->Show();
            if (m_pRoot)
                m_pRoot->m_nStyle |= kDisabled;
            return;
        }
        DestroyDialog(m_pSkipConfirm);
    }
    // A game that cannot be won has nothing to complete: the skip does nothing and the frame takes commands again,
    // so that closing still ends the game.
    if (!m_start.bCanWin) {
        if (m_pRoot)
            m_pRoot->m_nStyle &= ~kDisabled;
        return;
    }
    m_completeText = m_pGameApp->GetLocaleManager().FindString("MINIGAME_PUZZLE_SKIP");
    OnComplete();
    // Set after the completion, which counts a skipped game as won too; this flag is the only
    // difference between them.
    m_bSkipped = true;
}

// The disabled root covers the time from a command until its dialog is answered; the other tests
// cover dialogs on their way in or out.
bool CMiniGame::IsBusy() const
{
    return IsDisabled(m_pRoot.Get()) || IsDialogFading(m_pHintDialog) || IsDialogFading(m_pSkipConfirm) ||
           IsDialogFading(m_pCloseConfirm);
}

// The counterpart of OnComplete for giving up: same countdown and text state, but it does not test
// for a win and its sound is optional.
void CMiniGame::Abandon()
{
    m_fCountdown = m_fEndTime;
    m_bAbandoned = true;
    m_nState = STATE_TEXT_IN;
    if (!m_abandonSound.IsEmpty())
        PlaySoundFX(m_abandonSound);
}

// Skips what is left of the closing text and fades at once. The delay is zeroed before UpdateFade
// makes its tweens, which read it. The countdown is only set here; it still needs a win or an
// abandonment to run.
void CMiniGame::CloseNow()
{
    m_fCountdown = m_fWaitAfterWin;
    m_nState = STATE_FADING;
    m_fFadeOutDelay = 0.0f;
    BeginFadeOut();
}

// Shows the dialog built by Load again, which is why the old result is cleared and the text set
// anew. Does nothing once that dialog is destroyed.
void CMiniGame::ShowHintDialog()
{
    if (!IsLiveDialog(m_pHintDialog))
        return;
    CPuzzleDlg& dialog = *m_pHintDialog;
    dialog.ClearResult();
    PutDialogText(dialog, m_start.hintTextId);
    dialog.m_nStyle |= kMiniGameVisible | kDisabled;
    dialog.Show();
    // UpdateDialogs disabled this button when the hint was last closed, so it has to be enabled
    // for each showing.
    if (CRefPtr<Controls::CBaseControl> pButton = dialog.FindChild(kSkipButton))
        pButton->m_nStyle &= ~kDisabled;
    // Size and button layout come first, since the position below is worked out from the final
    // width and height.
    FitDialogToPlaceObject(dialog);
    CenterDialogButtons(dialog);
    const int32_t dw = dialog.GetWidth();
    const int32_t dh = dialog.GetHeight();
    // Centred on the board, not on the screen: a corner at 100, a place 600 wide and a dialog 300
    // wide give 100 + 300 - 150 = 250.
    const auto x = static_cast<int32_t>(static_cast<float>(m_nX0) + static_cast<float>(m_nPlaceWidth) * 0.5f -
                                        static_cast<float>(dw) * 0.5f);
    const auto y = static_cast<int32_t>(static_cast<float>(m_nY0) + static_cast<float>(m_nPlaceHeight) * 0.5f -
                                        static_cast<float>(dh) * 0.5f);
    ArrangeDialogButtons(dialog, x, y);
}

void CMiniGame::CloseDialogs()
{
    DestroyDialog(m_pRoot);
    DestroyDialog(m_pHintDialog);
    DestroyDialog(m_pSkipConfirm);
    DestroyDialog(m_pCloseConfirm);
}

// Gives back the sprites of both places and closes the frame and the hint. The confirmations are
// left to CloseDialogs, which the destructor calls.
void CMiniGame::ReleaseScenes()
{
    // The game part's own files stay: it draws them again as soon as the game is gone.
    auto* pPart = Engine::DynamicCast<CPartGame>(m_pGameApp->GetCurrentState().Get());
    for (PlaceSDK::CPlaceFile* pPlace : {m_pPlace.Get(), m_pMenuPlace.Get()})
        if (pPlace != nullptr)
            if (auto* pList = dynamic_cast<PlaceSDK::CPlaceSprFileList*>(&pPlace->GetSpriteFiles())) {
                if (pPart != nullptr)
                    pPart->GetNavigation().ReleaseFilesExceptTheChapters(pList->GetHolder());
                else
                    m_pGameApp->ReleaseHolderEntriesExcept(pList->GetHolder(), nullptr, {});
            }
    DestroyDialog(m_pRoot);
    DestroyDialog(m_pHintDialog);
}

// Whole seconds since the first step, rounded down, so 59.9 gives 59. Before the first step it is
// 0.
int32_t CMiniGame::GetPlaySeconds() const
{
    if (!m_pTweens)
        return 0;
    return static_cast<int32_t>(m_pTweens->m_dCurrentTime - m_pTweens->m_dStartTime);
}

// --- Drawing ---

void CMiniGame::BeginRender()
{
    Engine::Graphics::CGraphics* pGraphics = ScreenGraphics(m_pGameApp);
    if (pGraphics == nullptr)
        return;
    m_savedView = pGraphics->GetTransform();
    ApplyViewTransform(m_pGameApp, m_windowTransform, m_pParticles.get());
    pGraphics->SetGlobalAlpha(std::clamp(m_fFadeAlpha, 0.0f, 1.0f));
}

// Draws from the back to the front: frame and closing text under the frame's zoom, then the
// dialogs under the view saved by BeginRender. Opacity is reset last, so the dialogs fade together
// with the game.
void CMiniGame::EndRender()
{
    Engine::Graphics::CGraphics* pGraphics = ScreenGraphics(m_pGameApp);
    if (pGraphics == nullptr)
        return;
    ApplyViewTransform(m_pGameApp, m_frameTransform, m_pParticles.get());
    DrawScreenDialog(m_pGameApp, m_pRoot.Get());
    DrawCompleteText();
    ApplyViewTransform(m_pGameApp, m_savedView, m_pParticles.get());
    for (const CRefPtr<CPuzzleDlg>& pDialog : {m_pHintDialog, m_pSkipConfirm, m_pCloseConfirm})
        DrawScreenDialog(m_pGameApp, pDialog.Get());
    pGraphics->SetGlobalAlpha(1.0f);
}

void CMiniGame::DrawCompleteText()
{
    if (!(IsWon() || m_bAbandoned || m_nState == STATE_TEXT_IN || m_nState == STATE_TEXT_OUT))
        return;
    Engine::Graphics::CGraphics* pGraphics = ScreenGraphics(m_pGameApp);
    if (pGraphics == nullptr || !m_pCompleteFont || !m_pRoot)
        return;
    float cx = 0.0f;
    float cy = 0.0f;
    GetScreenCenter(cx, cy);
    // The cast drops the fraction: 1.0 gives 255.5 and so 255, 0.5 gives 127. The clamp holds
    // values outside 0 to 1 within a byte.
    const int32_t nAlpha = std::clamp(static_cast<int32_t>(m_fCompleteTextAlpha * 255.5f), 0, 255);
    const Engine::Geometry::CIntRect rc = m_pRoot->GetScreenOffset();
    const auto fBoxWidth = static_cast<float>(rc.right - rc.left);
    constexpr int32_t kCentredWrapped = Engine::Graphics::CTextRenderer::kWordWrap |
                                        Engine::Graphics::CTextRenderer::kAlignCentre;
    Engine::Graphics::CTextRenderer renderer(pGraphics);
    renderer.SetFont(m_pCompleteFont);
    // Measured with the same wrapping as the drawing below, so that the box centred on the screen
    // point is the box the text really fills.
    const Engine::Geometry::CVector2 size =
        Engine::Graphics::MeasureText(renderer, m_completeText, fBoxWidth, kCentredWrapped);
    const float x = cx - size.x * 0.5f;
    const float y = cy - size.y * 0.5f;
    // White letters alone vanish over whatever is pale beneath them (a piano's keys, a moon): a dark rim drawn
    // first keeps them readable over any board.
    constexpr float kRim = 2.0f;
    // The alpha sits in the top byte and the colour bytes are zero, which makes the rim black; it
    // fades with the letters.
    renderer.m_nColor = static_cast<uint32_t>(nAlpha) << 24;
    for (const float dy : {-kRim, 0.0f, kRim})
        for (const float dx : {-kRim, 0.0f, kRim})
            if (dx != 0.0f || dy != 0.0f)
                Engine::Graphics::DrawTextString(renderer, x + dx, y + dy, m_completeText, size.x, size.y,
                                                 kCentredWrapped, 0);
    // Drawn before the letters: a batch may put its glyphs of one page in any order.
    if (Engine::Graphics::CDrawContext* pContext = renderer.GetDrawContext())
        pContext->Flush();
    // The same alpha with the three colour bytes full: white.
    renderer.m_nColor = 0x00FFFFFFu | (static_cast<uint32_t>(nAlpha) << 24);
    Engine::Graphics::DrawTextString(renderer, x, y, m_completeText, size.x, size.y, kCentredWrapped, 0);
}

// An empty or reversed rectangle means "no clip", not "draw nothing": the layer is then drawn
// whole.
void CMiniGame::RenderLayerClipped(PlaceSDK::CPlaceLayer& layer, int32_t nLeft, int32_t nTop, int32_t nRight,
                                   int32_t nBottom)
{
    if (!m_pPlace)
        return;
    if (nLeft >= nRight || nTop >= nBottom) {
        m_pPlace->RenderLayer(layer, 0.0f, 0.0f, 1.0f);
        return;
    }
    Engine::Graphics::CDrawContext context(ScreenGraphics(m_pGameApp));
    context.m_bClip = true;
    context.m_fClipX = static_cast<float>(nLeft);
    context.m_fClipY = static_cast<float>(nTop);
    context.m_fClipWidth = static_cast<float>(nRight - nLeft);
    context.m_fClipHeight = static_cast<float>(nBottom - nTop);
    m_pPlace->RenderLayerTo(context, layer, 0.0f, 0.0f, 1.0f);
    // The context is local and the clip belongs to it, so what it has gathered is drawn before it
    // goes.
    context.Flush();
}

// An object named "clip" in the layer limits the drawing to its rectangle; a layer without one is
// drawn whole. An unknown layer name draws nothing.
void CMiniGame::RenderLayerByName(const char* pLayer)
{
    PlaceSDK::CPlaceLayerInstance* pInstance = m_pPlace ? m_pPlace->FindLayer(pLayer) : nullptr;
    if (pInstance == nullptr || pInstance->GetLayer() == nullptr)
        return;
    PlaceSDK::CPlaceLayer& layer = *pInstance->GetLayer();
    if (PlaceSDK::CPlaceObjectInstance* pClip = PlaceSDK::CPlaceFile::FindObject(layer, "clip")) {
        const Engine::Geometry::CIntRect rc = PlaceSDK::PlaceObjectScreenRect(pClip->GetObject());
        RenderLayerClipped(layer, rc.left, rc.top, rc.right, rc.bottom);
        return;
    }
    m_pPlace->RenderLayer(layer, 0.0f, 0.0f, 1.0f);
}

// Draws a single sprite under the clip of its layer; objects that are not sprites are ignored.
void CMiniGame::DrawObjectClipped(PlaceSDK::CPlaceObjectInstance& object)
{
    auto* pSprite = dynamic_cast<PlaceSDK::CPlaceSpriteInstance*>(&object);
    if (pSprite == nullptr)
        return;
    const PlaceSDK::CPlaceObject* pTop = &object.GetObject();
    // Climbs to the outermost group, because the layer is asked of that one. An object in no group
    // is its own top.
    while (pTop->GetParentGroup() != nullptr)
        pTop = pTop->GetParentGroup();
    Engine::Graphics::CDrawContext context(ScreenGraphics(m_pGameApp));
    if (pTop->GetLayer() != nullptr)
        if (PlaceSDK::CPlaceObjectInstance* pClip = PlaceSDK::CPlaceFile::FindObject(*pTop->GetLayer(), "clip")) {
            const Engine::Geometry::CIntRect rc = PlaceSDK::PlaceObjectScreenRect(pClip->GetObject());
            context.m_bClip = true;
            context.m_fClipX = static_cast<float>(rc.left);
            context.m_fClipY = static_cast<float>(rc.top);
            context.m_fClipWidth = static_cast<float>(rc.right - rc.left);
            context.m_fClipHeight = static_cast<float>(rc.bottom - rc.top);
        }
    pSprite->Draw(context, 0.0f, 0.0f, false, 1.0f);
    context.Flush();
}

// --- Sounds ---

void CMiniGame::PlaySoundFX(const CString& name)
{
    if (m_pOwnSounds && m_pOwnSounds->HasSample(name.CStr())) {
        Engine::Sound::CSoundDriver::CPlayParams params;
        params.m_fVolume = 1.0f;
        m_pOwnSounds->PlayFxEx(name.CStr(), params);
        return;
    }
    auto* pCommon = Engine::DynamicCast<Engine::Sound::CSampleBankFile>(GetMusicChannel().Get());
    if (pCommon != nullptr && pCommon->HasSample(name.CStr())) {
        pCommon->PlayFx(name.CStr());
        return;
    }
    Engine::CLogger::GetInstance().Printf("Sound FX not found : %s", name.CStr());
    throw Engine::CException("Sound FX not found : %s", name.CStr());
}

// Plays a sound if a bank has it and notes when it will end. With bOnce a sound still running is
// not started again.
void CMiniGame::PlaySoundIfPresent(const CString& name, bool bOnce)
{
    if (bOnce && IsSoundStillPlaying(name))
        return;
    auto* pCommon = Engine::DynamicCast<Engine::Sound::CSampleBankFile>(GetMusicChannel().Get());
    double fLength = 0.0;
    for (Engine::Sound::CSampleBankFile* pPart : {pCommon, m_pOwnSounds.Get()}) {
        if (pPart == nullptr || !pPart->HasSample(name.CStr()))
            continue;
        PlaySoundFX(name);
        fLength = std::max(fLength, pPart->GetFxDuration(name.CStr()));
    }
    // The end is the step clock plus the longest length found: a sound of 1.5 seconds started at
    // 10 ends at 11.5. A name in no bank gets the present time, which already counts as over.
    m_soundEnds[name.CStr()] = m_fStepClock + fLength;
}

// Judged by the noted end time and not by asking the sound driver, so it changes only as
// StepUpdate moves the clock.
bool CMiniGame::IsSoundStillPlaying(const CString& name) const
{
    const auto it = m_soundEnds.find(name.CStr());
    return it != m_soundEnds.end() && m_fStepClock < it->second;
}

CRefPtr<Engine::Sound::CSampleBankFile> CMiniGame::GetOwnSampleBank() const { return m_pOwnSounds; }

// --- Input ---

Engine::Geometry::CVector2 CMiniGame::GetPointerInGame() const
{
    Engine::CInput* pInput = m_pGameApp->GetInput();
    if (pInput == nullptr)
        return {};
    const Engine::CMouseState& mouse = pInput->GetMouse();
    return m_inputTransform.TransformPoint({static_cast<float>(mouse.m_x), static_cast<float>(mouse.m_y)});
}

// Limits drawing to a rectangle given in the board's coordinates, until EndGameClip switches the
// limit off again.
void CMiniGame::BeginGameClip(const Engine::Geometry::CRect& rect)
{
    Engine::Graphics::CGraphics* pGraphics = ScreenGraphics(m_pGameApp);
    if (pGraphics == nullptr)
        return;
    pGraphics->gSwitch(Engine::Graphics::SWITCH_SCISSOR_TEST, true);
    // Mapping two corners is enough while the transform only scales and moves. With a zoom of 0.5
    // and an offset of 250, a range of 0 to 600 becomes 250 to 550, a width of 300.
    const Engine::Geometry::CVector2 a = m_windowTransform.TransformPoint({rect.left, rect.top});
    const Engine::Geometry::CVector2 b = m_windowTransform.TransformPoint({rect.right, rect.bottom});
    pGraphics->SetClipRect(static_cast<int32_t>(a.x), static_cast<int32_t>(a.y), static_cast<int32_t>(b.x - a.x),
                           static_cast<int32_t>(b.y - a.y));
}

void CMiniGame::EndGameClip()
{
    if (Engine::Graphics::CGraphics* pGraphics = ScreenGraphics(m_pGameApp))
        pGraphics->gSwitch(Engine::Graphics::SWITCH_SCISSOR_TEST, false);
}

CRefPtr<CTweenGroup> CMiniGame::GetTweenGroup() const { return m_pTweens; }

CRefPtr<PlaceSDK::CPlaceFile> CMiniGame::GetPlace() const { return m_pPlace; }

// --- Settings ---

CString CMiniGame::MakeSettingKey(const char* pName) const
{
    std::string key = m_start.placeFile.CStr();
    std::replace(key.begin(), key.end(), '/', '_');
    std::replace(key.begin(), key.end(), '.', '_');
    key += '_';
    key += pName;
    return CString(key.c_str());
}

int32_t CMiniGame::GetIntSetting(const char* pName) const
{
    return m_pGameApp->GetGameSettings().GetInt(MakeSettingKey(pName).CStr());
}

float CMiniGame::GetFloatSetting(const char* pName) const
{
    return m_pGameApp->GetGameSettings().GetFloat(MakeSettingKey(pName).CStr());
}
