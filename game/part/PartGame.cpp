#include "engine/app/GameApplication.h"
#include "game/part/PartGame.h"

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
#include "game/mainmenu/TrophyRoom.h"
#include "game/part/HudControlIds.h"
#include "game/quest/QuestObject.h"
#include "sdk/logic/LogicGraph.h"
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
namespace Controls = Engine::Controls;
namespace Graphics = Engine::Graphics;

namespace {

// The application makes its game parts through this maker.
const bool s_bRegistered = [] {
    Engine::GetGameScreenMakers().pPartGame = [](Engine::CGameApplication* pApp, int32_t nChapterId) {
        return Engine::CRefPtr<Engine::CGameState>(new CPartGame(pApp, nChapterId));
    };
    return true;
}();


// The text top margin of the hint bar per touch device profile 1 to 4.
const char* const kHintTextMargins[4] = {
    "IPHONE_3G_GAME_HINT_BUTTON_TEXT_TOP_MARGIN", "IPHONE_4_GAME_HINT_BUTTON_TEXT_TOP_MARGIN",
    "IPAD_GAME_HINT_BUTTON_TEXT_TOP_MARGIN", "IPAD_3_GAME_HINT_BUTTON_TEXT_TOP_MARGIN"};

// The pictures of earned achievements, only preloaded: the game part keeps no reference to them.
constexpr const char* kAnnouncementSprites = "spr/achievments_announce.spr";

void SetVisible(Controls::CBaseControl* pControl, bool bVisible)
{
    if (pControl == nullptr)
        return;
    if (bVisible)
        pControl->m_nStyle |= Controls::STYLE_VISIBLE;
    else
        pControl->m_nStyle &= ~static_cast<uint32_t>(Controls::STYLE_VISIBLE);
}

// Runs the operation and keeps the time it took out of the game clock.
template <class F>
void OutOfGameTime(Engine::CTimer* pTimer, F operation)
{
    const Engine::CTimer::CPauseMark mark = Engine::CTimer::MarkPause(pTimer);
    operation();
    Engine::CTimer::ResumeFromMark(mark);
}

}  // namespace

CPartGame::CPartGame(Engine::CGameApplication* pApp, int32_t nChapterId)
    : CGameState(pApp), m_pGameApp(pApp), m_nChapterId(nChapterId), m_pLocation(std::make_unique<CPartLocation>())
{
    CQuestProfile* pProfile = pApp != nullptr ? pApp->GetProfileObject() : nullptr;
    if (pApp != nullptr) {
        m_resources.SetSprFiles(CRefPtr<Graphics::CSprFileHolder>(
            Engine::DynamicCast<Graphics::CSprFileHolder>(pApp->CreateSprFileHolder().Get())));
        m_resources.SetPlaceFiles(CRefPtr<PlaceSDK::CPlaceFileHolder>(
            Engine::DynamicCast<PlaceSDK::CPlaceFileHolder>(pApp->CreatePlaceFileHolder().Get())));
        m_windows.SetScenePlayer(CRefPtr<CScenePlayer>(new CScenePlayer(m_resources.GetPlaceFiles().Get())));
        if (auto* pParticles = dynamic_cast<Engine::CGlimFileManager*>(pApp->GetParticles())) {
            m_resources.SetGameEffects(std::make_unique<Engine::CGlimParticleSystem>(pParticles));
            m_resources.SetEffectFiles(std::make_unique<Engine::CGlimParticleSystem>(pParticles));
        }
    }
    if (pProfile != nullptr && pApp->AreAchievementsEnabled()) {
        SChapterCounts counts = m_progress.GetCounts();
        counts.nMiniGamesWon = pProfile->m_nAchievementCounterB;
        counts.nHOWithoutHints = pProfile->m_nAchievementCounterC;
        m_progress.RestoreCounts(counts);
    }
}

template <class T>
void CPartGame::DestroyDialog(CRefPtr<T>& pDialog)
{
    if (pDialog)
        pDialog->Destroy();
    pDialog = nullptr;
}

CPartGame::~CPartGame()
{
    m_record.ReportStatistics();
    m_resources.ReleaseBanks();

    m_hud.DestroyDialogs();
    m_dialogs.DestroyMenuDialogs();
    m_dialogs.DestroyLocationComplete();
    m_dialogs.DestroyGameDialogs();
    m_chapter.ClearHOLogic();
    m_windows.SetPanZoomView(nullptr);
    m_chapter.SetCurrentLocation(nullptr);
    m_controllerTable.DestroyAll();
    m_chapter.ClearLocationsAndObjects();
    m_windows.SetStrategyGuide(nullptr);
}

// --- Updates ---

void CPartGame::UpdateAnimations(double fTime, double fStep)
{
    const bool bTouch = m_pGameApp != nullptr && m_pGameApp->IsTouchInputEnabled();
    if (m_clocks.GetGameTweens()) {
        const double fUiTime = m_clocks.GetUiTweens()->GetElapsed();
        CSceneTimeline::Update(*this, fUiTime);
        CSceneTimeline::RemoveFinished(*this);

        if (m_hud.GetTrophyRoom() && m_hud.GetTrophyRoomDialog() &&
            (m_hud.GetTrophyRoomDialog()->m_nStyle & Controls::STYLE_VISIBLE) != 0) {
            if (PlaceSDK::CPlaceFile* pPlace = m_hud.GetTrophyRoom()->GetPlace()) {
                pPlace->SetSubSceneTimeByName("main", fUiTime);
                pPlace->UpdateEmitters(false, 0.0f, 0.0f, true, fTime, fStep);
                pPlace->UpdateSpriteFrames(fTime);
                pPlace->UpdateMeshes(false, 0.0f, 0.0f, false, fTime, fStep);
            }
        }

        const auto runEffects = [fStep](Engine::CGlimParticleSystem* pSystem, double fClock) {
            if (pSystem == nullptr)
                return;
            pSystem->MarkFinished(static_cast<float>(fClock));
            pSystem->RemoveDeadEmitters();
            pSystem->SimulateAll(static_cast<float>(fClock), static_cast<float>(fStep));
            pSystem->EmitAll(static_cast<float>(fClock), static_cast<float>(fStep));
        };
        PrepareLocationScenes(fStep);
        runEffects(m_resources.GetGameEffects(), m_clocks.GetGameTweens()->GetElapsed());
        runEffects(m_resources.GetEffectFiles(), fUiTime);

        if (m_frame.GetCharacterDim() == 0.0f) {
            for (const Engine::CWeakPtr<PlaceSDK::CPlaceFile>& pWeak : m_resources.GetWeakPlaces()) {
                PlaceSDK::CPlaceFile* pPlace = pWeak.Get();
                if (pPlace == nullptr)
                    continue;
                pPlace->SetSubSceneTime(-1, fUiTime);
                pPlace->UpdateEmitters(false, 0.0f, 0.0f, true, fTime, fStep);
                pPlace->UpdateSpriteFrames(fTime);
            }
        }
    }

    if (bTouch && m_windows.GetPanZoomView() && m_pGameApp->GetGraphics() != nullptr) {
        const Engine::Graphics::CVideoMode& mode = m_pGameApp->GetGraphics()->m_videoMode;
        const float fZoom = std::max(m_windows.GetPanZoomView()->m_scale, 1.0f);
        float fLift = static_cast<float>(m_frame.GetInventoryHeight()) / 2.0f;
        if (m_pGameApp->GetDeviceProfile() == 1)
            fLift += (2.0f - fZoom) * 27.0f;
        m_windows.GetPanZoomView()->m_content = Engine::Geometry::CRect{
            0.0f, 0.0f, static_cast<float>(mode.m_nWidth), static_cast<float>(mode.m_nHeight) - (fZoom - 1.0f) * fLift};
    }
    // The game part's own scenes run on the game clock while one of them holds the player up.
    if (m_windows.GetScenePlayer() && m_windows.GetScenePlayer()->IsScenePlaying(true)) {
        bool bReturnInventoryObject = false;
        m_windows.GetScenePlayer()->Update(true, nullptr, bReturnInventoryObject, m_clocks.GetGameTime(), fStep);
    }
    if (bTouch)
        m_input.DropTap();
    if (m_windows.GetPanZoomView())
        m_windows.GetPanZoomView()->Update(fTime);
}

void CPartGame::PrepareLocationScenes(double fStep)
{
    CQuestLocationController* pCurrent = m_chapter.GetCurrentLocation();
    if (pCurrent == nullptr)
        return;
    CQuestLocationController* locations[2] = {pCurrent, nullptr};
    size_t nLocations = 1;
    CQuestLocationController* pOther = nullptr;
    if (!IsTransitionRunning())
        // A window's host location keeps playing behind it.
        pOther = m_chapter.FindLocationByPlace(pCurrent->GetBackgroundPlace().Get());
    else
        pOther = m_transition.GetPrevious();
    if (pOther != nullptr && pOther != pCurrent)
        locations[nLocations++] = pOther;
    // Each place is refreshed once, at the clock of the location whose scenes set it. The lists reuse the memory of
    // the last frame's (taken from the part while in use, so a nested call makes its own).
    std::vector<std::pair<PlaceSDK::CPlaceFile*, double>> places = std::move(m_frame.GetSceneRefreshPlaces());
    std::vector<PlaceSDK::CPlaceFile*> touched = std::move(m_frame.GetSceneTouchedPlaces());
    places.clear();
    for (CQuestLocationController* pLocation : std::span<CQuestLocationController* const>(locations, nLocations)) {
        touched.clear();
        pLocation->PrepareScenes(&touched, pLocation->GetClockTime(), fStep);
        const double fClock = pLocation->GetClockTime();
        for (PlaceSDK::CPlaceFile* pPlace : touched) {
            const auto listed = [pPlace](const auto& entry) { return entry.first == pPlace; };
            if (std::none_of(places.begin(), places.end(), listed))
                places.emplace_back(pPlace, fClock);
        }
    }
    for (const auto& [pPlace, fClock] : places)
        CScenePlayer::RefreshPlaceFile(*pPlace, fClock, fStep, true);
    m_frame.GetSceneRefreshPlaces() = std::move(places);
    m_frame.GetSceneTouchedPlaces() = std::move(touched);
}

void CPartGame::UpdateBehindMiniGame(double fTime, double fStep)
{
    if (m_windows.GetPanZoomView()) {
        m_windows.GetPanZoomView()->SetEnabled(false);
        m_windows.GetPanZoomView()->Update(fTime);
    }
    if (m_pPlaylist)
        m_pPlaylist->Update();
    if (m_pGameApp != nullptr && m_pPlaylist && m_pPlaylist->GetBank()) {
        auto* pMiniGame = Engine::ScreenView<Engine::IMiniGame>(m_pGameApp->GetCurrentMiniGame().Get());
        if (pMiniGame != nullptr && pMiniGame->KeepsMusic())
            m_pPlaylist->GetBank()->PlayMusic(nullptr, 0, -1.0);
    }
    m_clocks.Advance(fTime, fStep);
    // Connectors waiting out a delay keep their time while the mini-game runs.
    const double fGameTime = m_clocks.GetGameTime();
    m_connectors.RunQueuedConnectors(false, false, false, fGameTime, fStep);
    // The widget objects keep their time with no location played.
    for (CQuestObject* pObject : m_chapter.GetQuestObjects())
        pObject->UpdateInactive(fTime, fStep);
    // The HUD message's countdown and fade.
    if (m_hud.GetHudDialog())
        m_dialogSteps.UpdateMessageFade(fStep);
}

// --- Pan and zoom ---

void CPartInteraction::OnTap(const Engine::Geometry::CVector2& point)
{
    if (m_game.m_pGameApp == nullptr || !m_game.m_pGameApp->IsTouchInputEnabled())
        return;
    m_game.m_input.QueueTap(point);
}

// --- Chapter load ---

void CPartGame::RunLoadingStep(bool bProgress, bool bTickControls, int32_t nFrames, double fMinTime)
{
    GetEnvironment().RunLoadingJob(bProgress, bTickControls, nFrames, fMinTime);
}

CRefPtr<Graphics::CSprFile> CPartLoader::FetchSprFile(const char* pPath)
{
    if (!m_game.m_resources.GetSprFiles())
        throw Engine::CException("CPartGame::LoadChapter(...) : FAILED : No sprite files for '%s'", pPath);
    return Graphics::FindSprFile(*m_game.m_resources.GetSprFiles(), pPath);
}

CRefPtr<PlaceSDK::CPlaceFile> CPartLoader::FetchPlaceFile(const char* pPath)
{
    if (!m_game.m_resources.GetPlaceFiles())
        throw Engine::CException("CPartGame::LoadChapter(...) : FAILED : No place files for '%s'", pPath);
    return PlaceSDK::FindPlaceFile(*m_game.m_resources.GetPlaceFiles(), pPath);
}

CRefPtr<PlaceSDK::CPlaceFile> CPartLoader::FetchOptionalPlaceFile(const CString& path)
{
    {
        CFileManager::CFile file;
        if (!file.Open(path.CStr()))
            return nullptr;
    }
    return FetchPlaceFile(path.CStr());
}

CRefPtr<Graphics::CFont> CPartLoader::MakeFont(const char* pId)
{
    auto* pGraphics =
        m_game.m_pGameApp != nullptr ? dynamic_cast<Graphics::CGraphics*>(m_game.m_pGameApp->GetGraphics()) : nullptr;
    if (pGraphics == nullptr)
        throw Engine::CException("CPartGame::LoadChapter(...) : FAILED : No renderer for font '%s'", pId);
    return pGraphics->CreateFont(m_game.GetEnvironment().GetLocaleManager().FindFont(pId),
                                 m_game.m_resources.GetFontsSprites());
}

CRefPtr<Engine::Sound::CSampleBankFile> CPartLoader::FetchSampleBank(const CString& name)
{
    if (m_game.m_pGameApp == nullptr)
        throw Engine::CException("Can't find sound part '%s'", name.CStr());
    CRefPtr<Engine::Sound::CSampleBankFile> pBank(
        Engine::DynamicCast<Engine::Sound::CSampleBankFile>(m_game.m_pGameApp->FindSoundPart(name).Get()));
    // Taking the part gave it resources, but a part whose samples were never made lists no file in them yet.
    Engine::Sound::CSampleBankPart* pPart = pBank ? pBank->GetPart() : nullptr;
    Engine::Sound::CSampleBankPartResources* pResources = pPart != nullptr ? pPart->m_pResources.Get() : nullptr;
    if (pResources != nullptr && pResources->GetReferenceCount() == 0)
        Engine::Sound::CSampleBankPart::CreateSamples(*pPart, true);
    return pBank;
}

void CPartLoader::LoadChapter()
{
    Engine::CTimer* pTimer = m_game.m_pGameApp != nullptr ? &m_game.m_pGameApp->GetTimer() : nullptr;
    OutOfGameTime(pTimer, [&] {
        OutOfGameTime(pTimer, [&] { LoadLoadingScreen(); });
        LoadLogic();
        std::vector<CString> names;
        int32_t nLocations = 0;
        int32_t nHiddenObjectScenes = 0;
        LoadChapterLocations(names, nLocations, "locations");
        LoadChapterLocations(names, nHiddenObjectScenes, "hos");
        LoadFiles();
        CreateDialogs();
        m_game.m_chapter.SetOrdinaryLocationCount(nLocations);
        for (int32_t i = 0; i < nLocations; ++i)
            CreateLocationFromFile(m_game.m_nChapterId + 1, i, false, names);
        for (int32_t i = 0; i < nHiddenObjectScenes; ++i)
            CreateLocationFromFile(m_game.m_nChapterId + 1, m_game.m_chapter.GetOrdinaryLocationCount() + i, true,
                                   names);
        EnlargeTouchHitAreas();
        BuildChapterControllers();
        LoadSoundsAndMusic();
        FinishLoad();
    });
    m_game.m_progress.SetChapterRunning(true);
}

void CPartLoader::LoadLoadingScreen()
{
    m_game.m_resources.SetLoadingPlace(
        FetchOptionalPlaceFile(CString::Format("place/chapter%i/loading.place", m_game.m_nChapterId + 1)));
    if (m_game.m_resources.GetLoadingPlace()) {
        PlaceSDK::MarkListEntriesDirty(m_game.m_resources.GetLoadingPlace()->GetSpriteFiles());
        PlaceSDK::MarkAllListsDirty(m_game.m_resources.GetLoadingPlace()->GetGlimFiles());
    }
    m_game.RunLoadingStep(false, false, -1, 0.0);
}

void CPartLoader::LoadLogic()
{
    const auto read = [](LogicSDK::CLogicDocument& document, CFileManager::CFile& file) {
        Engine::ReadNamingFile(file.GetPath(), [&] {
            CArchive archive(&file, false);
            document.Serialize(archive);
            LogicSDK::MergeLinksIntoMasters(document);
            LogicSDK::DeleteAllLinks(document);
        });
    };
    {
        CFileManager::CFile file;
        file.OpenSafe(CString::Format("logic/chapter%i.logic", m_game.m_nChapterId + 1).CStr());
        read(m_game.m_chapter.GetChapterLogic(), file);
    }
    m_game.m_chapter.SetChapterDocument(m_game.m_chapter.GetChapterLogic(),
                                        CString::Format("logic/chapter%i.logic", m_game.m_nChapterId + 1));
    for (int32_t i = 1;; ++i) {
        const CString name = CString::Format("logic/chapter%i_ho%i.logic", m_game.m_nChapterId + 1, i);
        CFileManager::CFile file;
        if (!file.Open(name.CStr()))
            break;
        auto pDocument = std::make_unique<LogicSDK::CLogicDocument>();
        read(*pDocument, file);
        m_game.m_chapter.AddHOLogic(std::move(pDocument), name);
    }
}

CString CPartLoader::ChapterListFile() const { return CString::Format("xml/chapter%i.xml", m_game.m_nChapterId + 1); }

void CPartLoader::LoadChapterLocations(std::vector<CString>& names, int32_t& nCount, const char* pSection)
{
    const CString path = ChapterListFile();
    Engine::ReadNamingFile(path, [&] {
        CXMLFile document;
        {
            CFileManager::CFile file;
            file.OpenSafe(path.CStr());
            document.Parse(file);
        }
        const CXMLElement* pSection_ = document.GetRoot()->FindChild(pSection);
        if (pSection_ == nullptr)
            return;
        for (int i = 0; i < pSection_->GetChildCount(); ++i) {
            const CXMLElement* pLocation = pSection_->GetChild(i);
            if (!pLocation->GetName().Equals("location"))
                continue;
            const CXMLAttrList& attributes = pLocation->GetAttributes();
            names.push_back(attributes[attributes.FindSafe("filename")].GetValue());
            ++nCount;
        }
    });
}

CQuestLocationController* CPartLoader::CreateLocationFromFile(int32_t nChapter, int32_t nIndex, bool bHiddenObjectScene,
                                                              const std::vector<CString>& names)
{
    const CString& name = names[static_cast<size_t>(nIndex)];
    CRefPtr<PlaceSDK::CPlaceFile> pPlace =
        FetchPlaceFile(CString::Format("place/chapter%i/%s.place", nChapter, name.CStr()).CStr());
    pPlace->GetDocument().MarkGraphicsDirty();
    pPlace->SetSubSceneTime(-1, -1.0);
    if (m_game.m_pGameApp != nullptr && m_game.m_pGameApp->IsLowMemory()) {
        auto* pList = dynamic_cast<PlaceSDK::CPlaceSprFileList*>(&pPlace->GetSpriteFiles());
        const std::vector<Graphics::CSprFile*> kept = m_game.m_resources.GetLowMemoryKeptFiles();
        if (pList != nullptr)
            m_game.m_pGameApp->ReleaseHolderEntriesExcept(pList->GetHolder(), nullptr, kept);
    }
    auto* pLocation =
        m_game.m_controllerTable.Create<CQuestLocationController>(&m_game, pPlace.Get(), bHiddenObjectScene);
    pLocation->SetName(name);
    m_game.m_chapter.AddLocation(pLocation);
    return pLocation;
}

void CPartGame::ReleaseExtraImages(Graphics::CSprFile& file)
{
    file.SetSpriteFlags(0);
    OutOfGameTime(m_pGameApp != nullptr ? &m_pGameApp->GetTimer() : nullptr,
                  [&] { RunLoadingStep(false, false, -1, 0.0); });
}

void CPartLoader::LoadFiles()
{
    const bool bTouch = m_game.m_pGameApp != nullptr && m_game.m_pGameApp->IsTouchInputEnabled();
    const bool bAchievements = m_game.GetEnvironment().AreAchievementsEnabled();
    m_game.m_resources.SetGameSprites(FetchSprFile("spr/game.spr"));
    m_game.m_resources.SetTrophyRoomSprites(FetchSprFile("spr/trophyroom.spr"));
    if (bAchievements) {
        CRefPtr<Graphics::CSprFile> pAnnouncements = FetchSprFile(kAnnouncementSprites);
        m_game.ReleaseExtraImages(*pAnnouncements);
        m_game.m_resources.GetSprFiles()->Remove(pAnnouncements.Get());
    }
    m_game.m_resources.SetCommonSprites(FetchSprFile("spr/common.spr"));
    if (bTouch)
        m_game.m_resources.SetGeneratedImagesSprites(FetchSprFile("spr/generated_images_common.spr"));
    m_game.m_resources.SetFontsSprites(FetchSprFile("spr/fonts.spr"));
    m_game.m_resources.SetNotebookSprites(FetchSprFile("spr/notebook_common.spr"));
    m_game.m_resources.SetGuideCommonSprites(FetchSprFile("spr/strategy_guide_common.spr"));
    m_game.m_resources.SetGuideSprites(FetchSprFile("spr/strategy_guide.spr"));
    m_game.m_resources.GetGuideCommonSprites()->SetSpriteFlags(1);
    m_game.m_resources.GetGuideSprites()->SetSpriteFlags(1);
    m_game.m_resources.SetGuideTextFont(MakeFont("sg_text"));
    if (bAchievements) {
        m_game.m_resources.SetAchievementsSprites(FetchSprFile("spr/achievments.spr"));
        m_game.m_resources.SetAchievementsPlace(FetchPlaceFile("place/achievments.place"));
    }

    m_game.m_resources.SetGamePlace(FetchPlaceFile("place/game.place"));
    m_game.m_resources.SetTrophyMenuPlace(FetchPlaceFile("place/trophymenu.place"));
    m_game.m_resources.SetTrophyRoomPlace(FetchPlaceFile("place/trophyroom.place"));
    m_game.m_resources.SetCommonPlace(FetchPlaceFile("place/common.place"));
    m_game.m_resources.SetOptionsPlace(FetchPlaceFile("place/options.place"));
    m_game.m_resources.SetItemsSprites(
        FetchSprFile(CString::Format("spr/chapter%i/items.spr", m_game.m_nChapterId + 1).CStr()));
    m_game.m_resources.SetLowMemoryKept({m_game.m_resources.GetGameSprites(), m_game.m_resources.GetItemsSprites(),
                                         m_game.m_resources.GetCommonSprites()});
    m_game.m_resources.SetAnimationsPlace(
        FetchOptionalPlaceFile(CString::Format("place/chapter%i/animations.place", m_game.m_nChapterId + 1)));

    if (!m_game.m_resources.GetEffectFiles())
        throw Engine::CException("CPartGame::LoadChapter(...) : FAILED : No particle files");
    m_game.m_resources.SetChapterObjectsEffects(m_game.m_resources.GetEffectFiles()->LoadFileRef(
        CString::Format("glim/chapter%i/objects.glim", m_game.m_nChapterId + 1)));
    m_game.m_resources.SetObjectsEffects(m_game.m_resources.GetEffectFiles()->LoadFileRef("glim/objects.glim"));
    m_game.m_resources.SetCreatedEffects(m_game.m_resources.GetEffectFiles()->LoadFileRef("glim/in-game-created.glim"));
    m_game.m_resources.SetCreatedAbsEffects(
        m_game.m_resources.GetEffectFiles()->LoadFileRef("glim/in-game-created-abs.glim"));
    m_game.m_resources.SetCreatedInventoryEffects(
        m_game.m_resources.GetEffectFiles()->LoadFileRef("glim/in-game-created-inventory.glim"));
    m_game.m_resources.SetMapEffects(m_game.m_resources.GetEffectFiles()->LoadFileRef("glim/map.glim"));
    m_game.m_resources.SetNotebookPlace(FetchPlaceFile("place/notebook.place"));
    m_game.m_resources.SetGuidePlace(FetchPlaceFile("place/strategy_guide.place"));
    m_game.m_resources.SetCharacterFrontPlace(FetchPlaceFile("place/character_front.place"));
    m_game.m_resources.AddWeakPlace(m_game.m_resources.GetCharacterFrontPlace().Get());

    m_game.m_resources.SetDebugFont(MakeFont("debug"));
    m_game.m_resources.SetFractionFont(MakeFont("fraction"));
    m_game.m_resources.SetHOWhiteFont(MakeFont("HO_white"));
    m_game.m_resources.SetHOYellowFont(MakeFont("HO_yellow"));
    m_game.m_resources.SetDialogFont(MakeFont("main_menu"));
    m_game.m_resources.SetTextFont(MakeFont("dialog"));
    m_game.m_resources.SetBookFont(MakeFont("book"));
    m_game.m_resources.SetNumbersFont(MakeFont("numbers"));
    m_game.m_resources.SetBookEvidenceFont(MakeFont("book_evidence"));
    m_game.m_resources.SetSkipFont(MakeFont("skip"));
    m_game.m_resources.SetClickFont(MakeFont("click"));
    m_game.m_resources.SetItemFont(MakeFont("13_item"));

    m_game.m_windows.SetInventory(CRefPtr<CInventoryPanel>(
        new CInventoryPanel(&m_game, m_game.m_resources.GetGamePlace().Get(), m_game.m_resources.GetGameSprites().Get(),
                            m_game.m_resources.GetHOWhiteFont().Get(), m_game.m_resources.GetHOYellowFont().Get(),
                            m_game.m_resources.GetItemFont().Get())));
    m_game.m_windows.GetInventory()->Layout();
    m_game.m_windows.GetInventory()->SetTextFont(m_game.m_resources.GetTextFont().Get());
    m_game.m_windows.GetInventory()->SetNumbersFont(m_game.m_resources.GetNumbersFont().Get());
    m_game.m_frame.SetInventoryHeight(m_game.m_windows.GetInventory()->GetHeight());
    m_game.GetHudLayout().UpdateHudTransform();
    if (m_game.m_pGameApp != nullptr && m_game.m_pGameApp->GetGraphics() != nullptr) {
        const Engine::Graphics::CVideoMode& mode = m_game.m_pGameApp->GetGraphics()->m_videoMode;
        m_game.m_frame.SetPlayAreaSize(mode.m_nWidth, mode.m_nHeight - m_game.m_frame.GetInventoryHeight());
    }

    m_game.m_hud.SetFader(CRefPtr<CSceneFader>(new CSceneFader(m_game.m_resources.GetCommonPlace().Get())));
    m_game.m_hud.GetFader()->SetEntry(0, "pumpkin_growing", true, nullptr, 0.0f, false, false);
    m_game.m_hud.GetFader()->SetEntry(1, "pumpkin", false, nullptr, 0.0f, false, false);
    m_game.m_hud.GetFader()->SetEntry(2, "pumpkin_induced", false, nullptr, 0.0f, false, false);
    m_game.m_hud.GetFader()->SetTarget(0, 0.0);
    m_game.m_hud.GetFader()->Reset();

    m_game.m_windows.SetNotebook(CRefPtr<CNotebook>(
        new CNotebook(m_game.m_resources.GetNotebookPlace().Get(), m_game.m_resources.GetNotebookSprites().Get(),
                      &m_game.GetEnvironment().GetLocaleManager(), m_game.m_resources.GetBookFont().Get(),
                      m_game.m_resources.GetBookEvidenceFont().Get())));

    m_game.m_windows.SetStrategyGuide(CRefPtr<CStrategyGuide>(
        new CStrategyGuide(m_game.m_pGameApp, m_game.m_resources.GetDialogFont().Get(),
                           m_game.m_resources.GetDialogFont().Get(), m_game.m_resources.GetGuideTextFont().Get(),
                           m_game.m_resources.GetGuidePlace().Get(), m_game.m_resources.GetGuideCommonSprites().Get(),
                           m_game.m_resources.GetGuideSprites().Get(), &m_game.GetEnvironment().GetLocaleManager())));
}

void CPartLoader::EnlargeTouchHitAreas()
{
    if (m_game.m_pGameApp == nullptr || !m_game.m_pGameApp->IsTouchInputEnabled() ||
        !m_game.m_pGameApp->IsDeviceSmall())
        return;
    for (CQuestLocationController* pLocation : m_game.m_chapter.GetLocations()) {
        PlaceSDK::CPlaceLayerInstance* pLayer =
            pLocation->GetPlace() ? pLocation->GetPlace()->FindLayer("bg") : nullptr;
        if (pLayer == nullptr)
            continue;
        PlaceSDK::CPlaceLayer& layer = *pLayer->GetLayer();
        for (int32_t i = 0; i < layer.GetObjectCount(); ++i) {
            auto* pObject = Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(layer.GetObject(i));
            if (pObject == nullptr || pObject->GetSprite() == nullptr)
                continue;
            const CString& sprite = pObject->GetSprite()->m_name;
            // A picture of several frames switches to its last, the one drawn for the small screens; the mini-game
            // frame's pictures and pictures of one frame keep theirs.
            if (sprite.Find("minigame-menu") < 0 && pObject->GetSpriteFrameCount() > 1 &&
                pObject->GetInstance() != nullptr)
                PlaceSDK::SetLastFrameIndex(*pObject->GetInstance());
            if (sprite.Find("skip") >= 0 || pObject->GetName().Find("skip") >= 0)
                continue;
            const PlaceSDK::CPlaceTransform& t = pObject->GetTransform();
            const float fWidth = t.size.x * t.scale.x;
            const float fHeight = t.size.y * t.scale.y;
            const float fLeft = t.position.x - t.pivot.x * fWidth;
            const float fTop = t.position.y - t.pivot.y * fHeight;
            const float fCentreX = fLeft + fWidth / 2.0f;
            const float fCentreY = fTop + fHeight / 2.0f;
            m_game.m_frame.SetTouchHitArea(
                pObject, Engine::Geometry::CRect{fCentreX - fWidth * 0.75f, fCentreY - fHeight * 0.75f,
                                                 fCentreX + fWidth * 0.75f, fCentreY + fHeight * 0.75f});
        }
    }
}

const Engine::Geometry::CRect* CPartLoader::FindTouchHitArea(const PlaceSDK::CPlaceObject* pObject) const
{
    return m_game.m_frame.FindTouchHitArea(pObject);
}

void CPartLoader::CreateDialogs()
{
    const auto menuDialog = [&](PlaceSDK::CPlaceFile& place, const char* pLayer, bool bDarken) {
        CRefPtr<CMenuDialog> pDialog(
            Engine::DynamicCast<CMenuDialog>(BuildLayerControls(m_game.m_pGameApp, place, pLayer).Get()));
        if (!pDialog)
            throw Engine::CException("CPartGame::LoadChapter(...) : FAILED : Layer '%s' is no menu dialog", pLayer);
        pDialog->SetFontRecursive(m_game.m_resources.GetDialogFont().Get(), true);
        pDialog->SetDarken(bDarken);
        return pDialog;
    };
    CRefPtr<CMenuDialog> pRoom = menuDialog(*m_game.m_resources.GetTrophyMenuPlace(), "TrophyRoomDlg", false);
    CRefPtr<CMenuDialog> pBuy = menuDialog(*m_game.m_resources.GetTrophyMenuPlace(), "TrophyBuyDlg", true);
    CRefPtr<CMenuDialog> pError = menuDialog(*m_game.m_resources.GetTrophyMenuPlace(), "TrophyErrorDlg", true);
    m_game.m_hud.SetTrophyRoomDialogs(pRoom, pBuy, pError);
    if (m_game.GetEnvironment().AreAchievementsEnabled()) {
        CRefPtr<CMenuDialog> pList = menuDialog(*m_game.m_resources.GetAchievementsPlace(), "AchievDlg", true);
        CRefPtr<CMenuDialog> pView =
            menuDialog(*m_game.m_resources.GetAchievementsPlace(), "MainMenuAchievViewDlg", true);
        m_game.m_hud.SetAchievementsDialogs(pList, pView);
    }

    m_game.m_hud.SetHudDialog(CRefPtr<CQuestMenuDlg>(Engine::DynamicCast<CQuestMenuDlg>(
        BuildLayerControls(m_game.m_pGameApp, *m_game.m_resources.GetGamePlace(), "menu").Get())));
    if (!m_game.m_hud.GetHudDialog())
        throw Engine::CException("CPartGame::LoadChapter(...) : FAILED : Layer '%s' is no game dialog", "menu");
    m_game.m_hud.GetHudDialog()
        ->GetChildByID(HudIds::kBackButton)
        ->SetFontRecursive(m_game.m_resources.GetDialogFont().Get(), true);
    PlaceSDK::CPlaceLayer* pTrophyLayer = m_game.m_resources.GetCommonPlace()->GetLayer("trophy_button")->GetLayer();
    if (pTrophyLayer->GetObjectCount() > 0) {
        PlaceSDK::CPlaceObject* pPicture = pTrophyLayer->GetObject(0);
        const PlaceSDK::CPlaceTransform& t = pPicture->GetTransform();
        CRefPtr<Controls::CBaseControl> pTrophy = m_game.m_hud.GetHudDialog()->GetChildByID(HudIds::kTrophyButton);
        if (auto* pButton = Engine::DynamicCast<CPuzzleButton>(pTrophy.Get()))
            pButton->SetPicture(pPicture);
        const Engine::Geometry::CIntRect& rc = pTrophy->m_rcWindow;
        pTrophy->MoveWindow(rc.left, rc.top, rc.left + static_cast<int32_t>(t.size.x * t.scale.x),
                            rc.top + static_cast<int32_t>(t.size.y * t.scale.y));
    }
    m_game.m_hud.GetHudDialog()
        ->GetChildByID(HudIds::kHintButton)
        ->SetFontRecursive(m_game.m_resources.GetDialogFont().Get(), true);

    const int32_t nDevice = m_game.m_pGameApp != nullptr ? m_game.m_pGameApp->GetDeviceProfile() : 0;
    const bool bTouch = m_game.m_pGameApp != nullptr && m_game.m_pGameApp->IsTouchInputEnabled();
    // The bar and the buttons take their pictures and rates when they are the game's own buttons.
    CRefPtr<Controls::CBaseControl> pHintBar = m_game.m_hud.GetHudDialog()->GetChildByID(HudIds::kMessageBar);
    if (auto* pBar = Engine::DynamicCast<CPuzzleButton>(pHintBar.Get())) {
        if (bTouch && nDevice >= 1 && nDevice <= 4) {
            const char* pKey = kHintTextMargins[nDevice - 1];
            if (m_game.GetEnvironment().GetLocaleManager().FindStringPtr(pKey) != nullptr)
                pBar->SetTextTopMargin(m_game.m_pGameApp->GetLocaleInt(pKey));
        }
        std::vector<Engine::Graphics::CSpriteInstance*> pictures;
        for (const char* pSprite : {"hint_dlg_left", "hint_dlg_middle", "hint_dlg_right"})
            pictures.push_back(m_game.m_resources.GetGameSprites()->GetAnimSpriteTexture(pSprite));
        pBar->SetBarPictures(std::move(pictures));
    }
    const float fFps = m_game.m_pGameApp->GetGameSettings().GetFloat("quest_menu_button_animation_fps");
    for (int32_t nId : {HudIds::kMapButton, HudIds::kBookButton})
        if (auto* pButton = Engine::DynamicCast<CPuzzleButton>(m_game.m_hud.GetHudDialog()->GetChildByID(nId).Get()))
            pButton->SetAnimationFps(fFps);
    SetVisible(m_game.m_hud.GetHudDialog()->GetChildByID(HudIds::kMapButton).Get(), false);
    m_game.UpdateGuideButton();
    // The HUD buttons' hover caption.
    m_game.GetHudLayout().CreateHudCaption();

    m_game.m_hud.SetTrophyRoom(CRefPtr<CTrophyRoom>(new CTrophyRoom(m_game.m_pGameApp, "xml/trophy.xml",
                                                                    m_game.m_resources.GetTrophyRoomSprites().Get(),
                                                                    m_game.m_resources.GetTrophyRoomPlace().Get())));
    m_game.m_hud.GetTrophyRoom()->SetDialogFont(m_game.m_resources.GetDialogFont().Get());
    m_game.m_hud.GetTrophyRoom()->SetTextFont(m_game.m_resources.GetTextFont().Get());
    m_game.m_hud.GetTrophyRoom()->SetGameSprites(m_game.m_resources.GetGameSprites().Get());
    m_game.m_hud.GetTrophyRoomDialog()->SetOwner(&m_game);

    m_game.m_hud.SetMenuButtonDialog(CRefPtr<CQuestMenuButtonDlg>(Engine::DynamicCast<CQuestMenuButtonDlg>(
        BuildLayerControls(m_game.m_pGameApp, *m_game.m_resources.GetGamePlace(), "menubutton").Get())));
    if (!m_game.m_hud.GetMenuButtonDialog())
        throw Engine::CException("CPartGame::LoadChapter(...) : FAILED : Layer '%s' is no game dialog", "menubutton");
    m_game.m_hud.GetMenuButtonDialog()->SetFontRecursive(m_game.m_resources.GetDialogFont().Get(), true);
    if (bTouch && (nDevice == 1 || nDevice == 2)) {
        CRefPtr<Controls::CBaseControl> pButton =
            m_game.m_hud.GetMenuButtonDialog()->GetChildByID(HudIds::kBarPauseButton);
        SetVisible(pButton.Get(), false);
        pButton->m_nStyle |= Controls::STYLE_INPUT_BLOCKED;
    }
}

void CPartGame::UpdateGuideButton()
{
    const bool bTouch = m_pGameApp != nullptr && m_pGameApp->IsTouchInputEnabled();
    m_hud.SetGuideButtonShown(!bTouch && m_windows.GetStrategyGuide() &&
                              m_windows.GetStrategyGuide()->GetEntryCount() > 1);
    if (!m_hud.GetHudDialog())
        return;
    CRefPtr<Controls::CBaseControl> pButton = m_hud.GetHudDialog()->GetChildByID(HudIds::kGuideButton);
    SetVisible(pButton.Get(), m_hud.IsGuideButtonShown());
    pButton->SetFontRecursive(m_resources.GetTextFont().Get(), true);
}

void CPartLoader::LoadSoundsAndMusic()
{
    CQuestProfile* pProfile = m_game.m_pGameApp != nullptr ? m_game.m_pGameApp->GetProfileObject() : nullptr;
    if (m_game.m_nChapterId == 0 && pProfile != nullptr && !pProfile->m_bGameFlag1) {
        m_game.m_windows.SetTutorial(CRefPtr<CQuestTutorial>(new CQuestTutorial(&m_game.m_dialogHost)));
        m_game.m_windows.GetTutorial()->LoadFile();
    }
    m_game.m_windows.SetChapterMap(CRefPtr<CChapterMap>(new CChapterMap(&m_game.m_dialogHost, nullptr)));
    m_game.m_hud.GetHudDialog()
        ->GetChildByID(HudIds::kMessageText)
        ->SetFontRecursive(m_game.m_resources.GetTextFont().Get(), true);

    m_game.m_resources.SetChapterBank(FetchSampleBank(CString::Format("chapter%i", m_game.m_nChapterId + 1)));
    CRefPtr<Engine::Sound::CSampleBankFile> pGameBank = FetchSampleBank("game");
    m_game.SetMusicChannel(CRefPtr<Engine::CReferenced>(pGameBank.Get()));
    m_game.m_selection.SetItemScale(m_game.m_pGameApp->GetGameSettings().GetFloat("inventory_item_scale"));

    m_game.m_pPlaylist = CRefPtr<CMusicPlaylist>(new CMusicPlaylist(&m_game, pGameBank, m_game.GetPlaylistSection()));
    m_game.m_windows.SetHintList(CRefPtr<CQuestHintList>(new CQuestHintList(&m_game)));
}

CString CPartGame::GetPlaylistSection() const
{
    // The chapter's position in the order, -1 when absent: such a chapter reads the section "chapter0".
    const int32_t nPosition = GetChapterOrdinal() - 1;
    return CString::Format("chapter%d", nPosition < 0 ? 0 : nPosition + 1);
}

void CPartLoader::FinishLoad()
{
    const CString title = m_game.GetEnvironment().GetLocaleManager().FindString(
        CString::Format("CHAPTER%i_MAP_TITLE", m_game.m_nChapterId + 1));
    (void)title;
    if (m_game.m_resources.GetLoadingPlace() && m_game.m_pGameApp != nullptr)
        m_game.m_pGameApp->SetLoadingPlace(m_game.m_resources.GetLoadingPlace().Get());
    m_game.m_frame.SetLoadingScreenSkipped(m_game.m_pGameApp != nullptr && m_game.m_pGameApp->IsTouchInputEnabled() &&
                                           m_game.m_pGameApp->IsLowMemory());
    if (!m_game.m_frame.IsLoadingScreenSkipped()) {
        m_game.RunLoadingStep(true, false, 100, 2.0);
        m_game.FinishLoadingScreen();
    } else {
        m_game.m_transition.MarkFirstAfterLoad();
    }
    // The room's dialog fills the screen the chapter starts on.
    if (auto* pTrophyRoom = dynamic_cast<CQuestTrophyRoomDlg*>(m_game.m_hud.GetTrophyRoomDialog().Get()))
        pTrophyRoom->Layout();
    if (!m_game.m_frame.IsLoadingScreenSkipped()) {
        if (m_game.m_pGameApp != nullptr)
            m_game.m_pGameApp->ReportResources();
        m_game.ClearLoadingScreen();
    }
    // The HUD's and the inventory's placing on the screen the chapter starts on; the small touch devices lay the
    // classic word list out for their own panel.
    m_game.GetHudLayout().UpdateHudTransform();
    if (m_game.m_windows.GetInventory() && m_game.IsSmallLayout())
        m_game.m_windows.GetInventory()->LayoutClassicHiddenList();
    if (m_game.GetEnvironment().AreAchievementsEnabled()) {
        m_game.m_hud.SetAchievementsView(CRefPtr<CAchievements>(new CAchievements(
            &m_game, m_game.m_pGameApp, m_game.m_resources.GetAchievementsSprites().Get(),
            m_game.m_resources.GetAchievementsPlace().Get(), m_game.m_resources.GetGameSprites().Get(),
            m_game.m_resources.GetDialogFont().Get(), m_game.m_resources.GetTextFont().Get())));
        // Its clock is the game clock, which the first update makes.
        if (m_game.m_clocks.GetGameTweens())
            m_game.m_hud.GetAchievementsView()->FadeNoticesUnder(
                CRefPtr<Engine::CTweenNode>(m_game.m_clocks.GetGameTweens()));
        m_game.m_hud.GetAchievementsView()->Setup();
    }
    if (m_game.m_pGameApp != nullptr && m_game.m_pGameApp->IsTouchInputEnabled() &&
        m_game.m_pGameApp->GetGraphics() != nullptr) {
        const Engine::Graphics::CVideoMode& mode = m_game.m_pGameApp->GetGraphics()->m_videoMode;
        const auto fWidth = static_cast<float>(mode.m_nWidth);
        const auto fHeight = static_cast<float>(mode.m_nHeight);
        m_game.m_windows.SetPanZoomView(std::make_unique<Engine::CPanZoomView>(
            Engine::Geometry::CRect{0.0f, 0.0f, fWidth, fHeight}, fWidth, fHeight, m_game.m_pGameApp));
        m_game.m_windows.GetPanZoomView()->m_dragThreshold = 30.0f;
        m_game.m_windows.GetPanZoomView()->m_bRestartDragAtThreshold = 0;
        const int32_t nDevice = m_game.m_pGameApp->GetDeviceProfile();
        m_game.m_windows.GetPanZoomView()->m_maxScale = nDevice == 3 || nDevice == 4 ? 1.0f : 2.0f;
        m_game.m_windows.GetPanZoomView()->m_pListener = &m_game;
    }
    if (auto* pBook =
            Engine::DynamicCast<CPuzzleButton>(m_game.m_hud.GetHudDialog()->GetChildByID(HudIds::kBookButton).Get()))
        pBook->SetHoverCursorName("cursor_over_book");
}

void CPartGame::FinishLoadingScreen()
{
    if (m_resources.GetLoadingPlace()) {
        if (auto* pList =
                dynamic_cast<PlaceSDK::CPlaceSprFileList*>(&m_resources.GetLoadingPlace()->GetSpriteFiles())) {
            const auto& files = pList->GetHolder().GetList();
            for (int i = 0; i < files.GetFileCount(); ++i) {
                CRefPtr<Graphics::CSprFile> pFile = files.GetAt(i);
                if (pFile && pFile->GetFileName().Find("chapter") >= 0)
                    pFile->SetSpriteFlags(0);
            }
        }
    }
    RunLoadingStep(false, false, -1, 0.0);
}

void CPartGame::ClearLoadingScreen()
{
    if (m_pGameApp != nullptr)
        m_pGameApp->SetLoadingPlace(nullptr);
}

// --- Small objects and accessors ---

void CPartGame::ShowClickEffect()
{
    if (!m_resources.GetCreatedAbsEffects() || m_pGameApp == nullptr || m_pGameApp->GetInput() == nullptr)
        return;
    const Engine::CMouseState& mouse = m_pGameApp->GetInput()->GetMouse();
    CRefPtr<Engine::CGlimEmitterInstance> pEmitter = m_navigation.CreateAbsEmitter("click");
    pEmitter->m_fX = static_cast<float>(mouse.m_x);
    pEmitter->m_fY = static_cast<float>(mouse.m_y);
    pEmitter->m_fZ = 0.0f;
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

int32_t CPartApplication::FindChapterOrdinal(int32_t nChapterId) const
{
    return m_pApp != nullptr ? m_pApp->FindChapterSlot(nChapterId) : -1;
}

void CPartGame::PlayCurrentTrack()
{
    if (m_pPlaylist)
        m_pPlaylist->PlayCurrentTrack();
}
