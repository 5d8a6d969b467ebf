// Reading the chapter's files: the loading place, the logic documents, the location list, the shared sprite files,
// places, effect files and fonts, the touch hit areas, the dialogs, the sample banks and the music, and the load's
// end.

#include "engine/app/GameApplication.h"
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
#include "game/part/PartGame.h"
#include "game/part/PartSharedSteps.h"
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

// The text top margin of the hint bar per touch device profile 1 to 4.
const char* const kHintTextMargins[4] = {
    "IPHONE_3G_GAME_HINT_BUTTON_TEXT_TOP_MARGIN", "IPHONE_4_GAME_HINT_BUTTON_TEXT_TOP_MARGIN",
    "IPAD_GAME_HINT_BUTTON_TEXT_TOP_MARGIN", "IPAD_3_GAME_HINT_BUTTON_TEXT_TOP_MARGIN"};

// The pictures of earned achievements, only preloaded: the game part keeps no reference to them.
constexpr const char* kAnnouncementSprites = "spr/achievments_announce.spr";

}  // namespace

// A missing file manager stops the load with an exception that names the wanted path, instead of
// failing later on a null pointer.
CRefPtr<Graphics::CSprFile> CPartLoader::FetchSprFile(const char* pPath)
{
    if (!m_game.GetResources().GetSprFiles())
        throw Engine::CException("CPartGame::LoadChapter(...) : FAILED : No sprite files for '%s'", pPath);
    return Graphics::FindSprFile(*m_game.GetResources().GetSprFiles(), pPath);
}

CRefPtr<PlaceSDK::CPlaceFile> CPartLoader::FetchPlaceFile(const char* pPath)
{
    if (!m_game.GetResources().GetPlaceFiles())
        throw Engine::CException("CPartGame::LoadChapter(...) : FAILED : No place files for '%s'", pPath);
    return PlaceSDK::FindPlaceFile(*m_game.GetResources().GetPlaceFiles(), pPath);
}

// For files a chapter may do without. A path that can't be opened gives null, so the caller must
// test the result or store it as an absent place.
CRefPtr<PlaceSDK::CPlaceFile> CPartLoader::FetchOptionalPlaceFile(const CString& path)
{
    {
        // Opened just to learn whether the file exists. The inner scope closes it again before
        // FetchPlaceFile reads the same path.
        CFileManager::CFile file;
        if (!file.Open(path.CStr()))
            return nullptr;
    }
    return FetchPlaceFile(path.CStr());
}

// The font is built on the fonts sprite file held by the resources, so LoadFiles has to store
// spr/fonts.spr before the first call. The id is looked up through the locale, which lets a
// language bring its own font.
CRefPtr<Graphics::CFont> CPartLoader::MakeFont(const char* pId)
{
    // Both a missing application and a graphics object of another type end up as null here, and
    // the load stops with the font's id in the message.
    auto* pGraphics = m_game.GetGameApplication() != nullptr
                          ? dynamic_cast<Graphics::CGraphics*>(m_game.GetGameApplication()->GetGraphics())
                          : nullptr;
    if (pGraphics == nullptr)
        throw Engine::CException("CPartGame::LoadChapter(...) : FAILED : No renderer for font '%s'", pId);
    return pGraphics->CreateFont(m_game.GetEnvironment().GetLocaleManager().FindFont(pId),
                                 m_game.GetResources().GetFontsSprites());
}

// Throws without an application. A sound part of another type than a bank file comes back as null.
CRefPtr<Engine::Sound::CSampleBankFile> CPartLoader::FetchSampleBank(const CString& name)
{
    if (m_game.GetGameApplication() == nullptr)
        throw Engine::CException("Can't find sound part '%s'", name.CStr());
    CRefPtr<Engine::Sound::CSampleBankFile> pBank(
        Engine::DynamicCast<Engine::Sound::CSampleBankFile>(m_game.GetGameApplication()->FindSoundPart(name).Get()));
    // Taking the part gave it resources, but a part whose samples were never made lists no file in them yet.
    Engine::Sound::CSampleBankPart* pPart = pBank ? pBank->GetPart() : nullptr;
    Engine::Sound::CSampleBankPartResources* pResources = pPart != nullptr ? pPart->m_pResources.Get() : nullptr;
    // A reference count of zero means the resources exist but no samples have been made in them.
    // Making them here gives the caller a bank that is ready to play; a bank that already has them
    // is left alone.
    if (pResources != nullptr && pResources->GetReferenceCount() == 0)
        Engine::Sound::CSampleBankPart::CreateSamples(*pPart, true);
    return pBank;
}

// The order of the steps is fixed by what they hand on: the files come before the dialogs built
// from them, the locations before their hit areas, and the HUD dialog before the sounds step that
// sets a font on one of its children. The whole load runs outside game time, so the player is not
// charged for it.
void CPartLoader::LoadChapter()
{
    Engine::CTimer* pTimer = m_game.GetAppTimer();
    PartSteps::OutOfGameTime(pTimer, [&] {
        PartSteps::OutOfGameTime(pTimer, [&] { LoadLoadingScreen(); });
        LoadLogic();
        std::vector<CString> names;
        int32_t nLocations = 0;
        int32_t nHiddenObjectScenes = 0;
        // Both calls append to the same vector, ordinary locations first. With 5 locations and 2
        // hidden-object scenes, the scenes are names 5 and 6. Swapping the calls would pair names
        // with the wrong kind of location.
        LoadChapterLocations(names, nLocations, "locations");
        LoadChapterLocations(names, nHiddenObjectScenes, "hos");
        LoadFiles();
        CreateDialogs();
        // Must be set before the second loop, which reads it back as the offset of the first
        // hidden-object scene.
        m_game.GetChapter().SetOrdinaryLocationCount(nLocations);
        for (int32_t i = 0; i < nLocations; ++i)
            CreateLocationFromFile(m_game.GetChapterId() + 1, i, false, names);
        for (int32_t i = 0; i < nHiddenObjectScenes; ++i)
            CreateLocationFromFile(m_game.GetChapterId() + 1, m_game.GetChapter().GetOrdinaryLocationCount() + i, true,
                                   names);
        EnlargeTouchHitAreas();
        BuildChapterControllers();
        LoadSoundsAndMusic();
        FinishLoad();
    });
    // Set after the load has gone through. An exception from one of the steps leaves the chapter
    // not running.
    m_game.GetProgress().SetChapterRunning(true);
}

// Comes first, so that there is something to show while the rest loads. A chapter without a
// loading place stores null, and the loading job is started all the same.
void CPartLoader::LoadLoadingScreen()
{
    m_game.GetResources().SetLoadingPlace(
        FetchOptionalPlaceFile(CString::Format("place/chapter%i/loading.place", m_game.GetChapterId() + 1)));
    if (m_game.GetResources().GetLoadingPlace()) {
        // The lists are marked dirty before the job starts, so the place's sprites and effects are
        // taken up again for the loading screen.
        PlaceSDK::MarkListEntriesDirty(m_game.GetResources().GetLoadingPlace()->GetSpriteFiles());
        PlaceSDK::MarkAllListsDirty(m_game.GetResources().GetLoadingPlace()->GetGlimFiles());
    }
    m_game.GetEnvironment().RunLoadingJob(false, false, -1, 0.0);
}

// Reads the chapter's main logic document, then the numbered documents of its hidden-object
// scenes. Both kinds pass through the same read step, so they end up in the same form.
void CPartLoader::LoadLogic()
{
    const auto read = [](LogicSDK::CLogicDocument& document, CFileManager::CFile& file) {
        Engine::ReadNamingFile(file.GetPath(), [&] {
            CArchive archive(&file, false);
            document.Serialize(archive);
            // Links are folded into their master blocks and then deleted. The merge has to come
            // first, since the connections a link carries would be lost with it. Afterwards the
            // walks over the logic meet master blocks directly.
            LogicSDK::MergeLinksIntoMasters(document);
            LogicSDK::DeleteAllLinks(document);
        });
    };
    {
        CFileManager::CFile file;
        file.OpenSafe(CString::Format("logic/chapter%i.logic", m_game.GetChapterId() + 1).CStr());
        read(m_game.GetChapter().GetChapterLogic(), file);
    }
    m_game.GetChapter().SetChapterDocument(m_game.GetChapter().GetChapterLogic(),
                                           CString::Format("logic/chapter%i.logic", m_game.GetChapterId() + 1));
    // The documents are numbered from 1 without gaps, and the first one that can't be opened ends
    // the loop. With _ho1, _ho2 and _ho4 present, _ho4 is not read. A chapter without such scenes
    // simply adds none.
    for (int32_t i = 1;; ++i) {
        const CString name = CString::Format("logic/chapter%i_ho%i.logic", m_game.GetChapterId() + 1, i);
        CFileManager::CFile file;
        if (!file.Open(name.CStr()))
            break;
        auto pDocument = std::make_unique<LogicSDK::CLogicDocument>();
        read(*pDocument, file);
        // The chapter takes ownership of the document; pDocument is empty after the move.
        m_game.GetChapter().AddHOLogic(std::move(pDocument), name);
    }
}

CString CPartLoader::ChapterListFile() const { return CString::Format("xml/chapter%i.xml", m_game.GetChapterId() + 1); }

// Adds the file names of one section to names and raises nCount by as many. Neither is reset here,
// so the caller starts the count at zero and may gather several sections in one vector. The list
// file is parsed afresh on each call.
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
        // Overwritten by each call, so after the load it tells about the last parse. It is stored
        // before the section is looked up, and so is kept even when the section is missing.
        m_chapterListMalformation = document.GetMalformation();
        const CXMLElement* pSection_ = document.GetRoot()->FindChild(pSection);
        // A chapter may lack a section, for example one without hidden-object scenes. Its count
        // then stays at zero and the matching loop in LoadChapter does nothing.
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

// nChapter counts from 1, as the folder names do, while the stored chapter id counts from 0.
// nIndex points into the joint list of names, so for a hidden-object scene it already includes the
// number of ordinary locations.
CQuestLocationController* CPartLoader::CreateLocationFromFile(int32_t nChapter, int32_t nIndex, bool bHiddenObjectScene,
                                                              const std::vector<CString>& names)
{
    const CString& name = names[static_cast<size_t>(nIndex)];
    CRefPtr<PlaceSDK::CPlaceFile> pPlace =
        FetchPlaceFile(CString::Format("place/chapter%i/%s.place", nChapter, name.CStr()).CStr());
    pPlace->GetDocument().MarkGraphicsDirty();
    pPlace->SetSubSceneTime(-1, -1.0);
    // On devices short of memory a place's sprite files are let go again as soon as it is read,
    // apart from the kept ones. The kept set is filled in LoadFiles, which therefore has to run
    // before the first location is created.
    if (m_game.GetGameApplication() != nullptr && m_game.GetGameApplication()->IsLowMemory()) {
        auto* pList = dynamic_cast<PlaceSDK::CPlaceSprFileList*>(&pPlace->GetSpriteFiles());
        const std::vector<Graphics::CSprFile*> kept = m_game.GetResources().GetLowMemoryKeptFiles();
        if (pList != nullptr)
            m_game.GetGameApplication()->ReleaseHolderEntriesExcept(pList->GetHolder(), nullptr, kept);
    }
    auto* pLocation =
        m_game.GetControllerTable().Create<CQuestLocationController>(&m_game, pPlace.Get(), bHiddenObjectScene);
    pLocation->SetName(name);
    // Locations are added in the order of the names, so a location's place in the chapter matches
    // its index in the list. Code that counts on ordinary locations coming first depends on this.
    m_game.GetChapter().AddLocation(pLocation);
    return pLocation;
}

// Loads what the chapter's locations share, then builds the inventory, the fader, the notebook and
// the guide from it. Sprite files come first, since fonts and windows are made from them. Required
// files go through the throwing fetches; the animations place may be absent.
void CPartLoader::LoadFiles()
{
    const bool bTouch = m_game.IsTouchInput();
    const bool bAchievements = m_game.GetEnvironment().AreAchievementsEnabled();
    m_game.GetResources().SetGameSprites(FetchSprFile("spr/game.spr"));
    m_game.GetResources().SetTrophyRoomSprites(FetchSprFile("spr/trophyroom.spr"));
    if (bAchievements) {
        CRefPtr<Graphics::CSprFile> pAnnouncements = FetchSprFile(kAnnouncementSprites);
        // Loaded once and then released: the images go first, then the manager's entry, and the
        // last local reference ends with this block.
        m_game.ReleaseExtraImages(*pAnnouncements);
        m_game.GetResources().GetSprFiles()->Remove(pAnnouncements.Get());
    }
    m_game.GetResources().SetCommonSprites(FetchSprFile("spr/common.spr"));
    if (bTouch)
        m_game.GetResources().SetGeneratedImagesSprites(FetchSprFile("spr/generated_images_common.spr"));
    // Has to stand before the first MakeFont call below, because fonts are created on this sprite
    // file.
    m_game.GetResources().SetFontsSprites(FetchSprFile("spr/fonts.spr"));
    m_game.GetResources().SetNotebookSprites(FetchSprFile("spr/notebook_common.spr"));
    m_game.GetResources().SetGuideCommonSprites(FetchSprFile("spr/strategy_guide_common.spr"));
    m_game.GetResources().SetGuideSprites(FetchSprFile("spr/strategy_guide.spr"));
    // The flags are set on the loaded files themselves, so both guide files must already be stored
    // at this point.
    m_game.GetResources().GetGuideCommonSprites()->SetSpriteFlags(1);
    m_game.GetResources().GetGuideSprites()->SetSpriteFlags(1);
    m_game.GetResources().SetGuideTextFont(MakeFont("sg_text"));
    // The achievements' sprites and place exist only under this condition. Code that uses them, as
    // CreateDialogs and FinishLoad do, has to test the same setting.
    if (bAchievements) {
        m_game.GetResources().SetAchievementsSprites(FetchSprFile("spr/achievments.spr"));
        m_game.GetResources().SetAchievementsPlace(FetchPlaceFile("place/achievments.place"));
    }

    m_game.GetResources().SetGamePlace(FetchPlaceFile("place/game.place"));
    m_game.GetResources().SetTrophyMenuPlace(FetchPlaceFile("place/trophymenu.place"));
    m_game.GetResources().SetTrophyRoomPlace(FetchPlaceFile("place/trophyroom.place"));
    m_game.GetResources().SetCommonPlace(FetchPlaceFile("place/common.place"));
    m_game.GetResources().SetOptionsPlace(FetchPlaceFile("place/options.place"));
    m_game.GetResources().SetItemsSprites(
        FetchSprFile(CString::Format("spr/chapter%i/items.spr", m_game.GetChapterId() + 1).CStr()));
    // These three files survive when CreateLocationFromFile releases sprite files on a low-memory
    // device. They serve the HUD, the items and the shared pictures in whichever location is
    // shown.
    m_game.GetResources().SetLowMemoryKept({m_game.GetResources().GetGameSprites(),
                                            m_game.GetResources().GetItemsSprites(),
                                            m_game.GetResources().GetCommonSprites()});
    m_game.GetResources().SetAnimationsPlace(
        FetchOptionalPlaceFile(CString::Format("place/chapter%i/animations.place", m_game.GetChapterId() + 1)));

    // Tested once for the whole group of effect files that follows; they are fetched through this
    // manager without further checks.
    if (!m_game.GetResources().GetEffectFiles())
        throw Engine::CException("CPartGame::LoadChapter(...) : FAILED : No particle files");
    m_game.GetResources().SetChapterObjectsEffects(m_game.GetResources().GetEffectFiles()->LoadFileRef(
        CString::Format("glim/chapter%i/objects.glim", m_game.GetChapterId() + 1)));
    m_game.GetResources().SetObjectsEffects(m_game.GetResources().GetEffectFiles()->LoadFileRef("glim/objects.glim"));
    m_game.GetResources().SetCreatedEffects(
        m_game.GetResources().GetEffectFiles()->LoadFileRef("glim/in-game-created.glim"));
    m_game.GetResources().SetCreatedAbsEffects(
        m_game.GetResources().GetEffectFiles()->LoadFileRef("glim/in-game-created-abs.glim"));
    m_game.GetResources().SetCreatedInventoryEffects(
        m_game.GetResources().GetEffectFiles()->LoadFileRef("glim/in-game-created-inventory.glim"));
    m_game.GetResources().SetMapEffects(m_game.GetResources().GetEffectFiles()->LoadFileRef("glim/map.glim"));
    m_game.GetResources().SetNotebookPlace(FetchPlaceFile("place/notebook.place"));
    m_game.GetResources().SetGuidePlace(FetchPlaceFile("place/strategy_guide.place"));
    m_game.GetResources().SetCharacterFrontPlace(FetchPlaceFile("place/character_front.place"));
    m_game.GetResources().AddWeakPlace(m_game.GetResources().GetCharacterFrontPlace().Get());

    m_game.GetResources().SetDebugFont(MakeFont("debug"));
    m_game.GetResources().SetFractionFont(MakeFont("fraction"));
    m_game.GetResources().SetHOWhiteFont(MakeFont("HO_white"));
    m_game.GetResources().SetHOYellowFont(MakeFont("HO_yellow"));
    m_game.GetResources().SetDialogFont(MakeFont("main_menu"));
    m_game.GetResources().SetTextFont(MakeFont("dialog"));
    m_game.GetResources().SetBookFont(MakeFont("book"));
    m_game.GetResources().SetNumbersFont(MakeFont("numbers"));
    m_game.GetResources().SetBookEvidenceFont(MakeFont("book_evidence"));
    m_game.GetResources().SetSkipFont(MakeFont("skip"));
    m_game.GetResources().SetClickFont(MakeFont("click"));
    m_game.GetResources().SetItemFont(MakeFont("13_item"));

    // The panel is given its place, sprites and fonts as plain pointers, so they must be loaded by
    // now.
    m_game.GetWindows().SetInventory(CRefPtr<CInventoryPanel>(
        new CInventoryPanel(&m_game, m_game.GetResources().GetGamePlace().Get(),
                            m_game.GetResources().GetGameSprites().Get(), m_game.GetResources().GetHOWhiteFont().Get(),
                            m_game.GetResources().GetHOYellowFont().Get(), m_game.GetResources().GetItemFont().Get())));
    // Laid out before its height is read below, because the height decides how much of the screen
    // is left for the scene.
    m_game.GetWindows().GetInventory()->Layout();
    m_game.GetWindows().GetInventory()->SetTextFont(m_game.GetResources().GetTextFont().Get());
    m_game.GetWindows().GetInventory()->SetNumbersFont(m_game.GetResources().GetNumbersFont().Get());
    m_game.GetFrame().SetInventoryHeight(m_game.GetWindows().GetInventory()->GetHeight());
    m_game.GetHudLayout().UpdateHudTransform();
    if (m_game.GetGameApplication() != nullptr && m_game.GetGameApplication()->GetGraphics() != nullptr) {
        const Engine::Graphics::CVideoMode& mode = m_game.GetGameApplication()->GetGraphics()->m_videoMode;
        // The scene gets the screen without the inventory strip. On a 1024 by 768 screen with a
        // panel 118 high, the play area is 1024 by 650.
        m_game.GetFrame().SetPlayAreaSize(mode.m_nWidth, mode.m_nHeight - m_game.GetFrame().GetInventoryHeight());
    }

    m_game.GetHud().SetFader(CRefPtr<CSceneFader>(new CSceneFader(m_game.GetResources().GetCommonPlace().Get())));
    m_game.GetHud().GetFader()->SetEntry(0, "pumpkin_growing", true, nullptr, 0.0f, false, false);
    m_game.GetHud().GetFader()->SetEntry(1, "pumpkin", false, nullptr, 0.0f, false, false);
    m_game.GetHud().GetFader()->SetEntry(2, "pumpkin_induced", false, nullptr, 0.0f, false, false);
    // Entry 0 is made the target before the reset, so the fader begins on it.
    m_game.GetHud().GetFader()->SetTarget(0, 0.0);
    m_game.GetHud().GetFader()->Reset();

    m_game.GetWindows().SetNotebook(CRefPtr<CNotebook>(
        new CNotebook(m_game.GetResources().GetNotebookPlace().Get(), m_game.GetResources().GetNotebookSprites().Get(),
                      &m_game.GetEnvironment().GetLocaleManager(), m_game.GetResources().GetBookFont().Get(),
                      m_game.GetResources().GetBookEvidenceFont().Get())));

    // The dialog font is passed twice, for two separate parameters; the guide's own text font
    // follows as the third.
    m_game.GetWindows().SetStrategyGuide(CRefPtr<CStrategyGuide>(new CStrategyGuide(
        m_game.GetGameApplication(), m_game.GetResources().GetDialogFont().Get(),
        m_game.GetResources().GetDialogFont().Get(), m_game.GetResources().GetGuideTextFont().Get(),
        m_game.GetResources().GetGuidePlace().Get(), m_game.GetResources().GetGuideCommonSprites().Get(),
        m_game.GetResources().GetGuideSprites().Get(), &m_game.GetEnvironment().GetLocaleManager())));
}

// Fingers need larger targets on a small screen, so this does nothing elsewhere. It works on the
// layer named bg of each location, and a location without a place or without that layer is
// skipped.
void CPartLoader::EnlargeTouchHitAreas()
{
    if (!m_game.IsTouchInput() || !m_game.GetGameApplication()->IsDeviceSmall())
        return;
    for (CQuestLocationController* pLocation : m_game.GetChapter().GetLocations()) {
        PlaceSDK::CPlaceLayerInstance* pLayer =
            pLocation->GetPlace() ? pLocation->GetPlace()->FindLayer("bg") : nullptr;
        if (pLayer == nullptr)
            continue;
        PlaceSDK::CPlaceLayer& layer = *pLayer->GetLayer();
        for (int32_t i = 0; i < layer.GetObjectCount(); ++i)
            EnlargeTouchHitArea(*layer.GetObject(i));
    }
}

// Widens the touch area of one picture, or of the pictures inside a group at any depth. A group
// gets no area of its own, and objects other than sprite pictures are left as they are. The
// picture's drawn size does not change, only the rectangle stored for touches.
void CPartLoader::EnlargeTouchHitArea(PlaceSDK::CPlaceObject& object)
{
    // The pictures a group holds are pictures of the layer too, at any depth.
    if (auto* pGroup = Engine::DynamicCast<PlaceSDK::CPlaceGroupObject>(&object)) {
        for (PlaceSDK::CPlaceObject* pChild : pGroup->GetChildren())
            if (pChild != nullptr)
                EnlargeTouchHitArea(*pChild);
        return;
    }
    auto* pObject = Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(&object);
    if (pObject == nullptr || pObject->GetSprite() == nullptr)
        return;
    const CString& sprite = pObject->GetSprite()->m_name;
    // A picture of several frames switches to its last, the one drawn for the small screens; the mini-game frame's
    // pictures and pictures of one frame keep theirs.
    if (sprite.Find("minigame-menu") < 0 && pObject->GetSpriteFrameCount() > 1 && pObject->GetInstance() != nullptr)
        PlaceSDK::SetLastFrameIndex(*pObject->GetInstance());
    // Skip pictures keep their own size for touches. The test comes after the frame switch, so
    // they still change to their last frame. Either the sprite's name or the object's name is
    // enough to match.
    if (sprite.Find("skip") >= 0 || pObject->GetName().Find("skip") >= 0)
        return;
    // The rectangle the picture covers in the place, through the groups it stands in.
    const Engine::Geometry::CRect bounds = PlaceSDK::GetWorldBounds(*pObject);
    const float fCentreX = (bounds.left + bounds.right) / 2.0f;
    const float fCentreY = (bounds.top + bounds.bottom) / 2.0f;
    // Three quarters of the full size on each side of the centre makes the area one and a half
    // times as large. A picture from x 100 to 140 has its centre at 120 and a half width of 30, so
    // touches count from 90 to 150.
    const float fHalfWidth = (bounds.right - bounds.left) * 0.75f;
    const float fHalfHeight = (bounds.bottom - bounds.top) * 0.75f;
    // The area is stored under the object's address, so a lookup must pass the same object and not
    // a copy of it.
    m_game.GetFrame().SetTouchHitArea(pObject, Engine::Geometry::CRect{fCentreX - fHalfWidth, fCentreY - fHalfHeight,
                                                                       fCentreX + fHalfWidth, fCentreY + fHalfHeight});
}

// Looks up by the pointer under which EnlargeTouchHitArea stored the area. Pictures that were
// passed over there have no entry from this loader.
const Engine::Geometry::CRect* CPartLoader::FindTouchHitArea(const PlaceSDK::CPlaceObject* pObject) const
{
    return m_game.GetFrame().FindTouchHitArea(pObject);
}

// Builds the HUD and menu dialogs from layers of the places read in LoadFiles, and gives them
// their fonts. A layer that yields the wrong type of dialog stops the load, so the later code can
// use the main dialogs without testing them.
void CPartLoader::CreateDialogs()
{
    // The cast result is tested before use, because a layer can build any kind of control. The
    // font is set on the dialog and its children together.
    const auto menuDialog = [&](PlaceSDK::CPlaceFile& place, const char* pLayer, bool bDarken) {
        CRefPtr<CMenuDialog> pDialog(
            Engine::DynamicCast<CMenuDialog>(BuildLayerControls(m_game.GetGameApplication(), place, pLayer).Get()));
        if (!pDialog)
            throw Engine::CException("CPartGame::LoadChapter(...) : FAILED : Layer '%s' is no menu dialog", pLayer);
        pDialog->SetFontRecursive(m_game.GetResources().GetDialogFont().Get(), true);
        pDialog->SetDarken(bDarken);
        return pDialog;
    };
    // Only the room itself leaves the scene behind it undarkened; the buy and error dialogs open
    // with the darkening on.
    CRefPtr<CMenuDialog> pRoom = menuDialog(*m_game.GetResources().GetTrophyMenuPlace(), "TrophyRoomDlg", false);
    CRefPtr<CMenuDialog> pBuy = menuDialog(*m_game.GetResources().GetTrophyMenuPlace(), "TrophyBuyDlg", true);
    CRefPtr<CMenuDialog> pError = menuDialog(*m_game.GetResources().GetTrophyMenuPlace(), "TrophyErrorDlg", true);
    m_game.GetHud().SetTrophyRoomDialogs(pRoom, pBuy, pError);
    if (m_game.GetEnvironment().AreAchievementsEnabled()) {
        CRefPtr<CMenuDialog> pList = menuDialog(*m_game.GetResources().GetAchievementsPlace(), "AchievDlg", true);
        CRefPtr<CMenuDialog> pView =
            menuDialog(*m_game.GetResources().GetAchievementsPlace(), "MainMenuAchievViewDlg", true);
        m_game.GetHud().SetAchievementsDialogs(pList, pView);
    }

    m_game.GetHud().SetHudDialog(CRefPtr<CQuestMenuDlg>(Engine::DynamicCast<CQuestMenuDlg>(
        BuildLayerControls(m_game.GetGameApplication(), *m_game.GetResources().GetGamePlace(), "menu").Get())));
    if (!m_game.GetHud().GetHudDialog())
        throw Engine::CException("CPartGame::LoadChapter(...) : FAILED : Layer '%s' is no game dialog", "menu");
    m_game.GetHud()
        .GetHudDialog()
        ->GetChildByID(HudIds::kBackButton)
        ->SetFontRecursive(m_game.GetResources().GetDialogFont().Get(), true);
    PlaceSDK::CPlaceLayer* pTrophyLayer = m_game.GetResources().GetCommonPlace()->GetLayer("trophy_button")->GetLayer();
    // The trophy button takes its size from the first picture of this layer. With an empty layer
    // it keeps the size from the HUD's own layout.
    if (pTrophyLayer->GetObjectCount() > 0) {
        PlaceSDK::CPlaceObject* pPicture = pTrophyLayer->GetObject(0);
        const PlaceSDK::CPlaceTransform& t = pPicture->GetTransform();
        CRefPtr<Controls::CBaseControl> pTrophy = m_game.GetHud().GetHudDialog()->GetChildByID(HudIds::kTrophyButton);
        // A control of another type gets no picture but is still resized below.
        if (auto* pButton = Engine::DynamicCast<CPuzzleButton>(pTrophy.Get()))
            pButton->SetPicture(pPicture);
        const Engine::Geometry::CIntRect& rc = pTrophy->m_rcWindow;
        // The top left corner stays and the right and bottom edges follow the scaled picture. A
        // size of 61 at scale 0.75 gives 45.75, which is cut to 45 pixels.
        pTrophy->MoveWindow(rc.left, rc.top, rc.left + static_cast<int32_t>(t.size.x * t.scale.x),
                            rc.top + static_cast<int32_t>(t.size.y * t.scale.y));
    }
    m_game.GetHud()
        .GetHudDialog()
        ->GetChildByID(HudIds::kHintButton)
        ->SetFontRecursive(m_game.GetResources().GetDialogFont().Get(), true);

    // Without an application the profile is 0, which matches none of the device cases below.
    const int32_t nDevice =
        m_game.GetGameApplication() != nullptr ? m_game.GetGameApplication()->GetDeviceProfile() : 0;
    const bool bTouch = m_game.IsTouchInput();
    // The bar and the buttons take their pictures and rates when they are the game's own buttons.
    CRefPtr<Controls::CBaseControl> pHintBar = m_game.GetHud().GetHudDialog()->GetChildByID(HudIds::kMessageBar);
    if (auto* pBar = Engine::DynamicCast<CPuzzleButton>(pHintBar.Get())) {
        // The range test also guards the array index. Profile 3 reads entry 2, the first of the
        // two IPAD keys.
        if (bTouch && nDevice >= 1 && nDevice <= 4) {
            const char* pKey = kHintTextMargins[nDevice - 1];
            // A locale may leave the key out, and the bar then keeps the margin it has.
            if (m_game.GetEnvironment().GetLocaleManager().FindStringPtr(pKey) != nullptr)
                pBar->SetTextTopMargin(m_game.GetGameApplication()->GetLocaleInt(pKey));
        }
        std::vector<Engine::Graphics::CSpriteInstance*> pictures;
        // The order matters: the bar receives its left end, middle and right end by position in
        // the vector.
        for (const char* pSprite : {"hint_dlg_left", "hint_dlg_middle", "hint_dlg_right"})
            pictures.push_back(m_game.GetResources().GetGameSprites()->GetAnimSpriteTexture(pSprite));
        pBar->SetBarPictures(std::move(pictures));
    }
    const float fFps = m_game.GetGameApplication()->GetGameSettings().GetFloat("quest_menu_button_animation_fps");
    // A control that is not the game's own button class is passed over, so a layout may replace
    // either button with a plain control.
    for (int32_t nId : {HudIds::kMapButton, HudIds::kBookButton})
        if (auto* pButton = Engine::DynamicCast<CPuzzleButton>(m_game.GetHud().GetHudDialog()->GetChildByID(nId).Get()))
            pButton->SetAnimationFps(fFps);
    // The map button starts out hidden, whatever the place's layer says.
    PartSteps::SetControlShown(m_game.GetHud().GetHudDialog()->GetChildByID(HudIds::kMapButton).Get(), false);
    m_game.UpdateGuideButton();
    // The HUD buttons' hover caption.
    m_game.GetHudLayout().CreateHudCaption();

    m_game.GetHud().SetTrophyRoom(CRefPtr<CTrophyRoom>(new CTrophyRoom(
        m_game.GetGameApplication(), "xml/trophy.xml", m_game.GetResources().GetTrophyRoomSprites().Get(),
        m_game.GetResources().GetTrophyRoomPlace().Get())));
    m_game.GetHud().GetTrophyRoom()->SetDialogFont(m_game.GetResources().GetDialogFont().Get());
    m_game.GetHud().GetTrophyRoom()->SetTextFont(m_game.GetResources().GetTextFont().Get());
    m_game.GetHud().GetTrophyRoom()->SetGameSprites(m_game.GetResources().GetGameSprites().Get());
    m_game.GetHud().GetTrophyRoomDialog()->SetOwner(&m_game);

    m_game.GetHud().SetMenuButtonDialog(CRefPtr<CQuestMenuButtonDlg>(Engine::DynamicCast<CQuestMenuButtonDlg>(
        BuildLayerControls(m_game.GetGameApplication(), *m_game.GetResources().GetGamePlace(), "menubutton").Get())));
    if (!m_game.GetHud().GetMenuButtonDialog())
        throw Engine::CException("CPartGame::LoadChapter(...) : FAILED : Layer '%s' is no game dialog", "menubutton");
    m_game.GetHud().GetMenuButtonDialog()->SetFontRecursive(m_game.GetResources().GetDialogFont().Get(), true);
    // On these two profiles the bar's pause button is hidden and its input is blocked as well, so
    // its spot takes no touches. The style bit is ORed in and leaves the control's other styles
    // alone.
    if (bTouch && (nDevice == 1 || nDevice == 2)) {
        CRefPtr<Controls::CBaseControl> pButton =
            m_game.GetHud().GetMenuButtonDialog()->GetChildByID(HudIds::kBarPauseButton);
        PartSteps::SetControlShown(pButton.Get(), false);
        pButton->m_nStyle |= Controls::STYLE_INPUT_BLOCKED;
    }
}

// Besides the sound banks and the playlist this makes the tutorial, the chapter map and the hint
// list. It needs the HUD dialog from CreateDialogs, since it sets the font of the message text
// there.
void CPartLoader::LoadSoundsAndMusic()
{
    CQuestProfile* pProfile = m_game.GetProfile();
    // The tutorial is made for the first chapter alone, whose id is 0, and only while the
    // profile's flag is unset. Otherwise there is none, so users of the tutorial must allow for
    // its absence.
    if (m_game.GetChapterId() == 0 && pProfile != nullptr && !pProfile->m_bGameFlag1) {
        m_game.GetWindows().SetTutorial(CRefPtr<CQuestTutorial>(new CQuestTutorial(&m_game.GetDialogHost())));
        m_game.GetWindows().GetTutorial()->LoadFile();
    }
    m_game.GetWindows().SetChapterMap(CRefPtr<CChapterMap>(new CChapterMap(&m_game.GetDialogHost(), nullptr)));
    m_game.GetHud()
        .GetHudDialog()
        ->GetChildByID(HudIds::kMessageText)
        ->SetFontRecursive(m_game.GetResources().GetTextFont().Get(), true);

    m_game.GetResources().SetChapterBank(FetchSampleBank(CString::Format("chapter%i", m_game.GetChapterId() + 1)));
    // The same bank serves as the music channel and is handed to the playlist below, so it is
    // fetched once and shared.
    CRefPtr<Engine::Sound::CSampleBankFile> pGameBank = FetchSampleBank("game");
    m_game.SetMusicChannel(CRefPtr<Engine::CReferenced>(pGameBank.Get()));
    m_game.GetSelection().SetItemScale(m_game.GetGameApplication()->GetGameSettings().GetFloat("inventory_item_scale"));

    m_game.SetMusicPlaylist(
        CRefPtr<CMusicPlaylist>(new CMusicPlaylist(&m_game, pGameBank, m_game.GetPlaylistSection())));
    m_game.GetWindows().SetHintList(CRefPtr<CQuestHintList>(new CQuestHintList(&m_game)));
}

// Ends the loading screen and makes what depends on the final screen: the trophy room's layout,
// the HUD's transform, the achievements view and, for touch, the pan and zoom view.
void CPartLoader::FinishLoad()
{
    const CString title = m_game.GetEnvironment().GetLocaleManager().FindString(
        CString::Format("CHAPTER%i_MAP_TITLE", m_game.GetChapterId() + 1));
    (void)title;
    if (m_game.GetResources().GetLoadingPlace() && m_game.GetGameApplication() != nullptr)
        m_game.GetGameApplication()->SetLoadingPlace(m_game.GetResources().GetLoadingPlace().Get());
    // On touch devices with little memory the closing part of the loading screen is left out. The
    // flag is stored because it is asked again further down, and both tests must agree.
    m_game.GetFrame().SetLoadingScreenSkipped(m_game.IsTouchInput() && m_game.GetGameApplication()->IsLowMemory());
    if (!m_game.GetFrame().IsLoadingScreenSkipped()) {
        m_game.GetEnvironment().RunLoadingJob(true, false, 100, 2.0);
        m_game.FinishLoadingScreen();
    } else {
        // Without the closing job the transition is told that its next run is the first after a
        // load.
        m_game.GetTransition().MarkFirstAfterLoad();
    }
    // The room's dialog fills the screen the chapter starts on.
    if (auto* pTrophyRoom = dynamic_cast<CQuestTrophyRoomDlg*>(m_game.GetHud().GetTrophyRoomDialog().Get()))
        pTrophyRoom->Layout();
    // The second half of the loading screen's end, held back until the trophy room dialog has been
    // laid out. Resources are reported before the screen is cleared.
    if (!m_game.GetFrame().IsLoadingScreenSkipped()) {
        if (m_game.GetGameApplication() != nullptr)
            m_game.GetGameApplication()->ReportResources();
        m_game.ClearLoadingScreen();
    }
    // The HUD's and the inventory's placing on the screen the chapter starts on; the small touch devices lay the
    // classic word list out for their own panel.
    m_game.GetHudLayout().UpdateHudTransform();
    // Follows the HUD transform, so the list is laid out against the final placing. Other layouts
    // keep the one the panel made for itself in LoadFiles.
    if (m_game.GetWindows().GetInventory() && m_game.IsSmallLayout())
        m_game.GetWindows().GetInventory()->LayoutClassicHiddenList();
    // The same condition under which LoadFiles fetched the sprites and the place used here;
    // without it both would be null.
    if (m_game.GetEnvironment().AreAchievementsEnabled()) {
        m_game.GetHud().SetAchievementsView(CRefPtr<CAchievements>(new CAchievements(
            &m_game, m_game.GetGameApplication(), m_game.GetResources().GetAchievementsSprites().Get(),
            m_game.GetResources().GetAchievementsPlace().Get(), m_game.GetResources().GetGameSprites().Get(),
            m_game.GetResources().GetDialogFont().Get(), m_game.GetResources().GetTextFont().Get())));
        // Its clock is the game clock, which the first update makes.
        if (m_game.GetClocks().GetGameTweens())
            m_game.GetHud().GetAchievementsView()->FadeNoticesUnder(
                CRefPtr<Engine::CTweenNode>(m_game.GetClocks().GetGameTweens()));
        // Called last, after the view has been tied to the game clock if one exists. Without a
        // clock the view is set up all the same.
        m_game.GetHud().GetAchievementsView()->Setup();
    }
    if (m_game.IsTouchInput() && m_game.GetGameApplication()->GetGraphics() != nullptr) {
        const Engine::Graphics::CVideoMode& mode = m_game.GetGameApplication()->GetGraphics()->m_videoMode;
        const auto fWidth = static_cast<float>(mode.m_nWidth);
        const auto fHeight = static_cast<float>(mode.m_nHeight);
        // Both the view rectangle and the content size are the full screen, so the scene starts
        // out filling it exactly.
        m_game.GetWindows().SetPanZoomView(std::make_unique<Engine::CPanZoomView>(
            Engine::Geometry::CRect{0.0f, 0.0f, fWidth, fHeight}, fWidth, fHeight, m_game.GetGameApplication()));
        // A finger has to travel this far before a touch becomes a drag, which keeps slightly
        // unsteady taps working as clicks.
        m_game.GetWindows().GetPanZoomView()->m_dragThreshold = 30.0f;
        m_game.GetWindows().GetPanZoomView()->m_bRestartDragAtThreshold = 0;
        const int32_t nDevice = m_game.GetGameApplication()->GetDeviceProfile();
        // Profiles 3 and 4 get a largest scale of 1, so the scene can't be magnified there. The
        // remaining profiles may zoom in to twice the size.
        m_game.GetWindows().GetPanZoomView()->m_maxScale = nDevice == 3 || nDevice == 4 ? 1.0f : 2.0f;
        // The view holds a plain pointer back to the game, which therefore has to outlive it or
        // clear the pointer.
        m_game.GetWindows().GetPanZoomView()->m_pListener = &m_game;
    }
    // Guarded by the cast like the other HUD buttons: a book control of another class keeps its
    // ordinary cursor.
    if (auto* pBook =
            Engine::DynamicCast<CPuzzleButton>(m_game.GetHud().GetHudDialog()->GetChildByID(HudIds::kBookButton).Get()))
        pBook->SetHoverCursorName("cursor_over_book");
}
