// The game part's own making and unmaking (its registration with the application, the constructor and the
// destructor), the loading screen's steps, the guide button, the settle before saving, and its queries and small
// services: the common place and sprites, the game dialog and the book button, the coin count, the pointer, the
// settings and the profile, the expert mode, the HUD and the transition, whether input is blocked, the location of a
// place file, the achievements, the chapter-done flag and the end fade.

#include "engine/app/GameApplication.h"
#include "engine/app/Input.h"
#include "engine/app/KeyCodes.h"
#include "engine/controls/BaseControl.h"
#include "engine/controls/ControlsBuilder.h"
#include "engine/controls/Desktop.h"
#include "engine/controls/DesktopManager.h"
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/Logger.h"
#include "engine/core/Random.h"
#include "engine/core/String.h"
#include "engine/core/Timer.h"
#include "engine/core/ValueHelpers.h"
#include "engine/core/XMLFile.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/TextRenderer.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SprFileManager.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "engine/reflection/Binders.h"
#include "engine/reflection/Holders.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/sound/SampleBank.h"
#include "game/dialogs/ChapterMap.h"
#include "game/dialogs/PuzzleButton.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/dialogs/QuestDialogs.h"
#include "game/dialogs/QuestTutorial.h"
#include "game/dialogs/StrategyGuide.h"
#include "game/dialogs/achievements/Achievements.h"
#include "game/dialogs/menu/MenuButton.h"
#include "game/dialogs/menu/MenuDialog.h"
#include "game/dialogs/screens/SceneFader.h"
#include "game/dialogs/screens/SceneTimeline.h"
#include "game/dialogs/screens/ScreenDialogs.h"
#include "game/dialogs/screens/TweenGroup.h"
#include "game/logic/LogicPropertyHolder.h"
#include "game/logic/QuestControllers.h"
#include "game/logic/QuestLogicController.h"
#include "game/mainmenu/MainMenuState.h"
#include "game/mainmenu/TrophyRoom.h"
#include "game/part/GameClockPause.h"
#include "game/part/HudControlIds.h"
#include "game/part/PartGame.h"
#include "game/part/PartSharedSteps.h"
#include "game/quest/QuestCrystalObject.h"
#include "game/quest/QuestExitButtonObject.h"
#include "game/quest/QuestHintMarker.h"
#include "game/quest/QuestObject.h"
#include "game/registry/ConstructorArguments.h"
#include "sdk/logic/LogicBlockProperties.h"
#include "sdk/logic/LogicGraph.h"
#include "sdk/logic/LogicHOController.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/logic/LogicRewrites.h"
#include "sdk/particles/host/GlimFileManager.h"
#include "sdk/particles/host/GlimParticleSystem.h"
#include "sdk/place/PlaceEmitterRuntime.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceFileManager.h"
#include "sdk/place/PlaceGlimObject.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"
#include "sdk/place/PlaceSprFileList.h"
#include "sdk/place/PlaceSpriteFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <span>

using Engine::CRefPtr;
using Engine::CString;
namespace Controls = Engine::Controls;
namespace Graphics = Engine::Graphics;
using Engine::Controls::CBaseControl;
using Engine::Geometry::CMatrix23;
using Engine::Geometry::CRect;
using Engine::Geometry::CVector2;

namespace {

// The application makes its game parts through this maker.
const bool s_bRegistered = [] {
    // Runs while the program's static objects are initialised; s_bRegistered exists only to make
    // that happen. The new part is handed back in a CRefPtr, so references decide how long it
    // lives.
    Engine::GetGameScreenMakers().pPartGame = [](Engine::CGameApplication* pApp, int32_t nChapterId) {
        return Engine::CRefPtr<Engine::CGameState>(new CPartGame(pApp, nChapterId));
    };
    return true;
}();

}  // namespace

// The view's scale goes on both axes and its offset into the translation; without a pan-zoom view
// the matrix stays as constructed. It takes GetEffectiveOffset, as GetViewVisibleRect does, so the
// two must be changed together or drawing and the visible area drift apart.
CMatrix23 GetViewMatrix(const CPartGame& partGame)
{
    CMatrix23 m;
    if (partGame.GetWindows().GetPanZoomView() == nullptr)
        return m;
    const Engine::CPanZoomView& view = *partGame.GetWindows().GetPanZoomView();
    const CVector2 offset = view.GetEffectiveOffset();
    m.a = view.m_scale;
    m.d = view.m_scale;
    m.tx = offset.x;
    m.ty = offset.y;
    return m;
}

// Undoes the view's scale and offset for the viewport's corners. With scale 2, offset (-100, -50)
// and a viewport of 800 by 600 the result runs from (50, 25) to (450, 325): half the viewport in
// each direction.
CRect GetViewVisibleRect(const Engine::CPanZoomView* pView)
{
    // A zero scale would divide by zero below, so it gets the default rectangle, as a null view
    // does.
    if (pView == nullptr || pView->m_scale == 0.0f)
        return {};
    const CVector2 e = pView->GetEffectiveOffset();
    const float s = pView->m_scale;
    return {-e.x / s, -e.y / s, (pView->m_viewportWidth - e.x) / s, (pView->m_viewportHeight - e.y) / s};
}

// The application may be null: the part then gets no file holders, scene player or particle
// systems, and the queries below that need the application check for it.
CPartGame::CPartGame(Engine::CGameApplication* pApp, int32_t nChapterId)
    : CGameState(pApp), m_pGameApp(pApp), m_nChapterId(nChapterId), m_pLocation(std::make_unique<CPartLocation>())
{
    CQuestProfile* pProfile = pApp != nullptr ? pApp->GetProfileObject() : nullptr;
    if (pApp != nullptr) {
        m_resources.SetSprFiles(CRefPtr<Graphics::CSprFileHolder>(
            Engine::DynamicCast<Graphics::CSprFileHolder>(pApp->CreateSprFileHolder().Get())));
        m_resources.SetPlaceFiles(CRefPtr<PlaceSDK::CPlaceFileHolder>(
            Engine::DynamicCast<PlaceSDK::CPlaceFileHolder>(pApp->CreatePlaceFileHolder().Get())));
        // The scene player takes the place file holder as a raw pointer from m_resources, so
        // SetPlaceFiles has to come first.
        m_windows.SetScenePlayer(CRefPtr<CScenePlayer>(new CScenePlayer(m_resources.GetPlaceFiles().Get())));
        // Both particle systems share the application's one file manager. If its particles are of
        // another type, neither system is made, so users of them must expect null.
        if (auto* pParticles = dynamic_cast<Engine::CGlimFileManager*>(pApp->GetParticles())) {
            m_resources.SetGameEffects(std::make_unique<Engine::CGlimParticleSystem>(pParticles));
            m_resources.SetEffectFiles(std::make_unique<Engine::CGlimParticleSystem>(pParticles));
        }
    }
    if (pProfile != nullptr && pApp->AreAchievementsEnabled()) {
        // The counts are copied, two of them replaced from the profile and the whole put back, so
        // the remaining counts keep their values.
        SChapterCounts counts = m_progress.GetCounts();
        counts.nMiniGamesWon = pProfile->m_nAchievementCounterB;
        counts.nHOWithoutHints = pProfile->m_nAchievementCounterC;
        m_progress.RestoreCounts(counts);
    }
}

// Destroy is called explicitly because dropping this reference would not end a dialog that
// something else still holds. The caller's own pointer becomes null, so a second call does
// nothing.
template <class T>
void CPartGame::DestroyDialog(CRefPtr<T>& pDialog)
{
    if (pDialog)
        pDialog->Destroy();
    pDialog = nullptr;
}

CPartGame::~CPartGame()
{
    // The statistics go out first, while the chapter's locations, objects and controllers still
    // exist.
    m_record.ReportStatistics();
    m_resources.ReleaseBanks();

    m_hud.DestroyDialogs();
    m_dialogs.DestroyMenuDialogs();
    m_dialogs.DestroyLocationComplete();
    m_dialogs.DestroyGameDialogs();
    m_chapter.ClearHOLogic();
    m_windows.SetPanZoomView(nullptr);
    // Cleared before the controllers and locations go, so that nothing run during the rest of the
    // teardown finds a location through GetCurrentLocation. The controllers are then destroyed
    // while the locations and objects are still there.
    m_chapter.SetCurrentLocation(nullptr);
    m_controllerTable.DestroyAll();
    m_chapter.ClearLocationsAndObjects();
    m_windows.SetStrategyGuide(nullptr);
}

// --- Chapter load ---

void CPartGame::RunLoadingStep(bool bProgress, bool bTickControls, int32_t nFrames, double fMinTime)
{
    // Goes through the environment and not straight to the application, so a test's environment
    // can stand in for the loading.
    GetEnvironment().RunLoadingJob(bProgress, bTickControls, nFrames, fMinTime);
}

void CPartGame::ReleaseExtraImages(Graphics::CSprFile& file)
{
    // The flags are cleared before the job runs, so that its pending work already sees them. The
    // job runs out of game time, or the wait would count as time played.
    file.SetSpriteFlags(0);
    PartSteps::OutOfGameTime(m_pGameApp != nullptr ? &m_pGameApp->GetTimer() : nullptr,
                      [&] { RunLoadingStep(false, false, -1, 0.0); });
}

void CPartGame::UpdateGuideButton()
{
    const bool bTouch = m_pGameApp != nullptr && m_pGameApp->IsTouchInputEnabled();
    // The guide is worth offering once it holds more than one entry. Under touch input the pause menu offers it
    // (its layer with the guide's button), never the heads-up display's button.
    m_hud.SetGuideButtonShown(m_windows.GetStrategyGuide() && m_windows.GetStrategyGuide()->GetEntryCount() > 1);
    // The flag above is stored even without a HUD dialog, and under touch input it can be true
    // while the button stays hidden. Ask IsGuideButtonShown whether the guide is on offer, not
    // whether the button is visible.
    if (!m_hud.GetHudDialog())
        return;
    CRefPtr<Controls::CBaseControl> pButton = m_hud.GetHudDialog()->GetChildByID(HudIds::kGuideButton);
    PartSteps::SetControlShown(pButton.Get(), m_hud.IsGuideButtonShown() && !bTouch);
    pButton->SetFontRecursive(m_resources.GetTextFont().Get(), true);
}

void CPartGame::FinishLoadingScreen()
{
    if (m_resources.GetLoadingPlace()) {
        if (auto* pList =
                dynamic_cast<PlaceSDK::CPlaceSprFileList*>(&m_resources.GetLoadingPlace()->GetSpriteFiles())) {
            const auto& files = pList->GetHolder().GetList();
            for (int i = 0; i < files.GetFileCount(); ++i) {
                CRefPtr<Graphics::CSprFile> pFile = files.GetAt(i);
                // Find answers a position, so 0 (the name starts with "chapter") counts as a match
                // too. Other files of the loading place keep their flags.
                if (pFile && pFile->GetFileName().Find("chapter") >= 0)
                    pFile->SetSpriteFlags(0);
            }
        }
    }
    // Runs even when there is no loading place, so pending work is done in either case.
    RunLoadingStep(false, false, -1, 0.0);
}

// Only the application lets go of the loading place here; the one in m_resources is left as it is.
void CPartGame::ClearLoadingScreen()
{
    if (m_pGameApp != nullptr)
        m_pGameApp->SetLoadingPlace(nullptr);
}

CRefPtr<Engine::CReferenced> CPartGame::GetCommonSprites() const
{
    return CRefPtr<Engine::CReferenced>(m_resources.GetCommonSprites().Get());
}

CRefPtr<Engine::CReferenced> CPartGame::GetCommonPlace() const
{
    return CRefPtr<Engine::CReferenced>(m_resources.GetCommonPlace().Get());
}

CRefPtr<CPuzzleDlg> CPartGame::GetGameDialog() const { return m_hud.GetHudDialog(); }

CRefPtr<Controls::CBaseControl> CPartGame::GetBookButton() const
{
    return m_hud.GetHudDialog() ? m_hud.GetHudDialog()->FindChild(HudIds::kBookButton) : nullptr;
}

// The coins are kept in the profile, not in the chapter; without a profile the count is 0.
int32_t CPartGame::GetCoinCount() const
{
    const CQuestProfile* pProfile = m_pGameApp != nullptr ? m_pGameApp->GetProfileObject() : nullptr;
    return pProfile != nullptr ? pProfile->m_nSharedCounter : 0;
}

void CPartGame::GetMousePosition(int32_t& x, int32_t& y) const
{
    // Set first, so the caller gets (0, 0) and not stale values when there is no application or
    // input.
    x = y = 0;
    if (m_pGameApp == nullptr || m_pGameApp->GetInput() == nullptr)
        return;
    const Engine::CMouseState& mouse = m_pGameApp->GetInput()->GetMouse();
    x = mouse.m_x;
    y = mouse.m_y;
}

bool CPartGame::IsExpertMode() const
{
    const CQuestProfile* pProfile = m_pGameApp != nullptr ? m_pGameApp->GetProfileObject() : nullptr;
    return pProfile != nullptr && pProfile->m_bExpertMode;
}

bool CPartGame::IsHudShown() const
{
    // Two things hide the HUD: a flagged scene in the current location, or the pending mark that
    // keeps the inventory hidden after a scene. Having no current location does not hide it.
    return !(m_chapter.GetCurrentLocation() != nullptr && m_chapter.GetCurrentLocation()->HasFlaggedScene()) &&
           !m_pending.IsInventoryHiddenAfterScene();
}

bool CPartGame::IsTransitionLive() const { return m_transition.IsLive(); }

// Needs the UI tween node to run on and the application for the "map_fade_time" setting; without
// either, the end fade stays as it was. A further call replaces the running fade with a new one.
void CPartGame::StartEndFade()
{
    if (!m_clocks.GetUiTweens() || m_pGameApp == nullptr)
        return;
    m_fades.SetEndFade(Engine::CRefPtr<Engine::CTweenFloatAccelDecel>(
        new Engine::CTweenFloatAccelDecel(Engine::CRefPtr<Engine::CTweenNode>(m_clocks.GetUiTweens()), 1.0f, 0.0f, 0.0,
                                          m_pGameApp->GetGameSettings().GetFloat("map_fade_time"), 1.0, 1.0)));
}

// The profile and the view are served independently, so either may be missing. Whether the id was
// already earned is not checked here; SetChapterDone checks it before calling.
void CPartGame::UnlockAchievement(int32_t nId)
{
    CQuestProfile* pProfile = m_pGameApp != nullptr ? m_pGameApp->GetProfileObject() : nullptr;
    if (pProfile != nullptr)
        pProfile->AddPendingId(nId);
    if (m_hud.GetAchievementsView())
        m_hud.GetAchievementsView()->Unlock(nId);
}

Engine::CTimer* CPartGame::GetAppTimer() const { return m_pGameApp != nullptr ? &m_pGameApp->GetTimer() : nullptr; }

double CPartGame::GetSetting(const char* pName) const
{
    // Throws where the other queries answer a neutral value, because any number returned here
    // would pass for the real setting.
    if (m_pGameApp == nullptr)
        throw Engine::CException("Can't find setting named '%s'", pName);
    return static_cast<double>(m_pGameApp->GetGameSettings().GetFloat(pName));
}

void CPartGame::PrepareForSaving(bool bMiniGame) { m_navigation.SettleForSave(bMiniGame); }

CQuestProfile* CPartGame::GetProfile() const
{
    return m_pGameApp != nullptr ? m_pGameApp->GetProfileObject() : nullptr;
}

void CPartGame::SetChapterDone(bool bDone)
{
    // The flag is stored before the checks below, so it is kept even with achievements off or no
    // profile. The previous value comes back, which lets the unlock happen only on the change from
    // not done to done.
    const bool bWasDone = m_progress.SetChapterDone(bDone);
    CQuestProfile* pProfile = GetProfile();
    if (!GetEnvironment().AreAchievementsEnabled() || pProfile == nullptr)
        return;
    const int32_t nIndex = m_record.GetChapterIndex();
    // The id follows the chapter's index: index 0 gives 601, index 3 gives 604. A negative index
    // gives none.
    if (!bWasDone && bDone && nIndex >= 0 && !pProfile->HasEarnedAchievement(601 + nIndex))
        UnlockAchievement(601 + nIndex);
    // Separate from the check above: index 4 can earn both 605 and 701 in one call, and a replay
    // withholds only 701.
    if (!pProfile->m_bReplay && nIndex == 4 && !pProfile->HasEarnedAchievement(701))
        UnlockAchievement(701);
}

bool CPartGame::IsInputBlocked() const
{
    // The trophy room and pause dialogs may exist while hidden, so they block only when shown. The
    // other dialogs in the list block for as long as they exist.
    const auto shown = [](const auto& pDialog) { return pDialog && pDialog->IsShownInChain(true); };
    // The chapter-end and exit fades block from the moment they are set, since they are null until
    // then. The start fade and the map command's end fade are not in this list. A new modal dialog
    // has to be added here to hold input back.
    return m_dialogs.IsLocationCompletePending() ||
           (m_windows.GetScenePlayer() && m_windows.GetScenePlayer()->IsScenePlaying(true)) ||
           m_dialogs.GetLocationComplete() || shown(m_hud.GetTrophyRoomDialog()) || m_dialogs.GetHiddenResult() ||
           m_dialogs.GetNotebook() || m_dialogs.GetGuide() || shown(m_dialogs.GetPause()) ||
           m_dialogs.GetHintBalloon() || m_fades.GetChapterEndFade() || m_fades.GetExitFade() ||
           m_dialogs.GetSkipConfirm() || m_dialogs.GetCombine();
}

CQuestLocationController* CPartGame::FindLocationByPlaceFileName(const Engine::CString& name) const
{
    // The chapter does the search, but the flag it needs comes from m_progress; this method brings
    // the two together.
    return m_chapter.FindLocationByPlaceFileName(name, m_progress.AreLocationsFromXml());
}
