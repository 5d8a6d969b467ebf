/*
 * Checks what constructing and loading a chapter's game part builds: flags, locations, logic,
 * dialogs, sounds, effects and the touch view, and the errors when a piece is missing. The usual
 * path writes chapter content into a temporary folder, opens it in a test application, makes the
 * game part and loads it. Settings that shape the result, such as the touch device, low memory,
 * the profile and the achievements, are set before the load. A recording environment between game
 * part and application keeps the list of loading jobs. Later tests also run updates and animation
 * passes on the loaded part.
 */
#include "engine/app/Input.h"
#include "engine/controls/Desktop.h"
#include "engine/controls/DesktopManager.h"
#include "game/content/GameContent.h"
#include "game/dialogs/PuzzleButton.h"
#include "game/dialogs/QuestTutorial.h"
#include "game/dialogs/screens/SceneTimeline.h"
#include "game/part/PartApplication.h"
#include "game/part/PartGame.h"
#include "game/quest/QuestObject.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/GameDoubles.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/MadeMiniGameStart.h"
#include "tests/support/NullGraphics.h"
#include "tests/support/SavedProfiles.h"
#include "tests/support/TempDir.h"
#include "tools/content/ChapterContent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Engine::CRefPtr;

// The application as the game part sees it, with its loading jobs written down as "(progress, ticks, frames, time)"
// on their way there.
class CLoadingRecorder final : public IPartEnvironment {
public:
    explicit CLoadingRecorder(Engine::CGameApplication* pApp) : m_application(pApp) {}

    // Calls other than the loading jobs go straight on to a CPartApplication, so the recorder
    // answers just as that class does.
    bool AreCheatsActive() const override { return m_application.AreCheatsActive(); }
    bool AreAchievementsEnabled() const override { return m_application.AreAchievementsEnabled(); }
    Engine::CLocaleManager& GetLocaleManager() const override { return m_application.GetLocaleManager(); }
    int32_t GetScreenWidth() const override { return m_application.GetScreenWidth(); }
    int32_t FindChapterOrdinal(int32_t nChapterId) const override
    {
        return m_application.FindChapterOrdinal(nChapterId);
    }
    bool IsAutoPlayActive() const override { return m_application.IsAutoPlayActive(); }
    void SetAutoPlayActive(bool bActive) override { m_application.SetAutoPlayActive(bActive); }
    void RunLoadingJob(bool bProgressive, bool bTickControls, int32_t nFrames, double fMinTime) override
    {
        // The entry is written before the job runs, so a job that throws still leaves its trace.
        // Flags print as 0 or 1 and whole numbers without decimals: a progressive job without
        // control ticks, with 100 frames and a time of 2, reads "(1, 0, 100, 2)".
        std::ostringstream step;
        step << "(" << bProgressive << ", " << bTickControls << ", " << nFrames << ", " << fMinTime << ")";
        m_steps.push_back(step.str());
        m_application.RunLoadingJob(bProgressive, bTickControls, nFrames, fMinTime);
    }

    std::vector<std::string> m_steps;

private:
    CPartApplication m_application;
};

// The game part over the recording application.
class CChapterPart : public CPartGame {
public:
    // The recorder is a member and is built after the CPartGame base, so it can be handed over
    // only in the body; the base constructor runs without it.
    CChapterPart(Engine::CGameApplication* pApp, int32_t nChapterId) : CPartGame(pApp, nChapterId), m_loading(pApp)
    {
        SetEnvironment(&m_loading);
    }
    // The base destructor runs after the members are gone, so the environment is taken back first;
    // otherwise the base would hold a pointer to a destroyed recorder.
    ~CChapterPart() override { SetEnvironment(nullptr); }
    using CPartGame::GetTimeline;

    CLoadingRecorder m_loading;
    std::vector<std::string>& m_steps = m_loading.m_steps;
};

// Holds one folder, one content description, one application and at most one game part. A test
// must change m_chapter before Make or Load, because Make writes it to disk. Tests that compare
// devices or settings make a fresh application for each case, so that nothing carries over.
class ChapterLoad : public ::testing::Test {
protected:
    // Achievements add a loading job and dialogs, which would change the recorded steps, so they
    // are off unless a test reads the setting again before its load.
    void SetUp() override { m_app.ReadAchievementsSetting(false); }
    // Lets go of the game part while the application and its desktop still exist.
    void TearDown() override { m_pPart = nullptr; }

    // Writes the chapter's files, reads the content and makes the game part of the chapter id.
    CChapterPart& Make(int32_t nChapterId = 0)
    {
        Content::WriteChapterData(m_dir.Path(), m_chapter);
        m_app.OpenContent(m_dir.File("data"));
        m_pPart = CRefPtr<CChapterPart>(new CChapterPart(&m_app, nChapterId));
        return *m_pPart;
    }
    // Make stands apart from the load so that a test can measure time around LoadChapter or catch
    // its error.
    CChapterPart& Load(int32_t nChapterId = 0)
    {
        CChapterPart& part = Make(nChapterId);
        part.LoadChapter();
        return part;
    }
    int32_t RootChildren() const
    {
        return static_cast<Engine::Controls::CDesktopManager*>(m_app.m_pDesktop)->GetRoot()->GetChildCount();
    }

    TestSupport::CTempDir m_dir;
    Content::SChapterData m_chapter;
    TestSupport::CGameTestApp m_app;
    CRefPtr<CChapterPart> m_pPart;
};

// The counts of won mini-games and of scenes without hints carry into a new chapter only with both
// a profile and the achievements on; if either is missing they are 0. Nothing is loaded here, so
// the item scale is still 1 and no location is current.
TEST_F(ChapterLoad, ConstructionSetsTheChapterFlagsThePointerKindAndTheCarriedCounters)
{
    struct SCase {
        bool bProfile;
        bool bAchievements;
        int32_t nWins;
        int32_t nWithoutHints;
    };
    for (const SCase& c : {SCase{true, true, 4, 7}, SCase{true, false, 0, 0}, SCase{false, true, 0, 0}}) {
        TestSupport::CTempDir dir;
        TestSupport::CGameTestApp app;
        if (c.bProfile) {
            // A player who won four mini-games and did seven scenes without a hint, saved and loaded while the
            // achievements are on; the settings then read decide whether the chapter carries the counts on.
            app.ReadAchievementsSetting(true);
            TestSupport::SSavedProfile saved;
            saved.nMiniGamesWon = 4;
            saved.nScenesWithoutHints = 7;
            const CQuestProfile& profile = TestSupport::LoadSavedProfile(app, dir.Path(), saved);
            ASSERT_EQ(profile.m_nAchievementCounterB, 4);
            ASSERT_EQ(profile.m_nAchievementCounterC, 7);
        }
        app.ReadAchievementsSetting(c.bAchievements);
        CRefPtr<CPartGame> pPart(new CPartGame(&app, 0));
        const bool flags[] = {pPart->GetProgress().GetChapterFlag(1), pPart->GetProgress().HasMap(),
                              pPart->GetProgress().GetChapterFlag(3), pPart->GetProgress().AreLocationsFromXml(),
                              pPart->GetProgress().GetChapterFlag(5), pPart->GetProgress().GetChapterFlag(6),
                              pPart->GetProgress().GetChapterFlag(7)};
        EXPECT_EQ(std::vector<bool>(std::begin(flags), std::end(flags)),
                  (std::vector<bool>{true, false, true, true, false, true, true}));
        EXPECT_EQ(pPart->GetPointer().GetKind(), -1);
        EXPECT_EQ(pPart->GetProgress().GetCounts().nMiniGamesWon, c.nWins);
        EXPECT_EQ(pPart->GetProgress().GetCounts().nHOWithoutHints, c.nWithoutHints);
        EXPECT_FLOAT_EQ(pPart->GetSelection().GetItemScale(), 1.0f);
        EXPECT_EQ(pPart->GetObjectPool().GetBlockSize(), 32764u);
        EXPECT_EQ(pPart->GetCurrentLocation(), nullptr);
    }
}

TEST_F(ChapterLoad, ChapterFiveOpensTheSixthChaptersLogic)
{
    // The chapter's logic file is left out on purpose: the failed open names the path that was
    // asked for, which shows that id 5 leads to the files of chapter 6.
    m_chapter.nChapter = 6;
    m_chapter.omit = {"logic/chapter6.logic"};
    CChapterPart& part = Make(5);
    EXPECT_EQ(TestSupport::ErrorOf([&] { part.LoadChapter(); }),
              "CFileManager::CFile::Open(...) : FAILED : Can't open file 'logic/chapter6.logic'");
}

TEST_F(ChapterLoad, LocationsOfTheListLogicFilesLoadingStepsAndNoCurrentLocation)
{
    // Logic is given under the numbers 1 and 3, while the scenes are ho1 and ho2. Only the first
    // is expected after the load: 2 has no logic and 3 has no scene.
    m_chapter.hiddenObjectLogic = {1, 3};
    // Every read moves the clock by 3, which the timer counts as 3000, so the limit below allows
    // three reads' worth of time in all.
    m_app.Clock().SetStepPerRead(3);
    CChapterPart& part = Make();
    const int64_t nBefore = m_app.GetTimer().GetTime();
    part.LoadChapter();
    // Each read of the clock moves it on: only the reads around the load may show.
    EXPECT_LE(m_app.GetTimer().GetTime() - nBefore, 3 * 3000);

    // Ordinary locations come first and hidden-object scenes after them, so the count of ordinary
    // ones, 3, is also the index of the first scene.
    const std::vector<std::string> names = {"location0", "location1", "location2", "ho1", "ho2"};
    ASSERT_EQ(part.GetChapter().GetLocations().size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_STREQ(part.GetChapter().GetLocations()[i]->GetName().CStr(), names[i].c_str());
        EXPECT_EQ(part.GetChapter().GetLocations()[i]->IsHiddenObjectScene(), i >= 3) << i;
        EXPECT_TRUE(part.GetObjectPool().Owns(part.GetChapter().GetLocations()[i]));
        EXPECT_STREQ(part.GetChapter().GetLocations()[i]->GetPlace()->GetPath().CStr(),
                     ("place/chapter1/" + names[i] + ".place").c_str());
    }
    EXPECT_EQ(part.GetChapter().GetOrdinaryLocationCount(), 3);
    ASSERT_EQ(part.GetChapter().GetHOLogic().size(), 1u);
    EXPECT_EQ(part.GetChapter().GetHOLogicFiles(), (std::vector<Engine::CString>{"logic/chapter1_ho1.logic"}));
    EXPECT_EQ(part.GetChapter().GetChapterDocument(), &part.GetChapter().GetChapterLogic());
    EXPECT_EQ(part.GetCurrentLocation(), nullptr);
    // A full load without achievements takes three jobs: a plain one, the progressive one with 100
    // frames, and a plain one again.
    EXPECT_EQ(part.m_steps, (std::vector<std::string>{"(0, 0, -1, 0)", "(1, 0, 100, 2)", "(0, 0, -1, 0)"}));
    EXPECT_FALSE(part.GetFrame().IsLoadingScreenSkipped());
    // The load brings the item scale to 0.8; a game part that is only constructed still has 1.
    EXPECT_FLOAT_EQ(part.GetSelection().GetItemScale(), 0.8f);
    EXPECT_NE(part.GetWindows().GetHintList().Get(), nullptr);
}

TEST_F(ChapterLoad, TheInventorySizesThePlayAreaAndTheNotebooksLayersBecomeItsPages)
{
    CChapterPart& part = Load();
    ASSERT_TRUE(part.GetInventory());
    // The game place's inventory is 150 high at the bottom of the 1024 x 768 screen.
    EXPECT_EQ(part.GetInventory()->GetHeight(), 150);
    // The play area is what the inventory leaves of the screen: the full width, and 768 - 150 =
    // 618 rows.
    EXPECT_EQ(part.GetFrame().GetPlayAreaSize(0), 1024);
    EXPECT_EQ(part.GetFrame().GetPlayAreaSize(1), 618);
    EXPECT_EQ(part.GetInventory()->GetTextFont(), part.GetResources().GetTextFont().Get());
    CRefPtr<CNotebook> pNotebook = part.GetNotebook();
    ASSERT_TRUE(pNotebook);
    std::vector<Engine::CString> sections;
    for (const CRefPtr<CNotebookSection>& pSection : pNotebook->GetSections())
        sections.push_back(pSection->GetName());
    // The names are compared letter for letter with the layers' own names, so their spelling here
    // has to stay as it is in the content.
    EXPECT_EQ(sections, (std::vector<Engine::CString>{"hystory", "spells", "appear"}));
    EXPECT_EQ(pNotebook->GetSectionAt(0)->GetFont().Get(), part.GetResources().GetBookFont().Get());
    EXPECT_EQ(pNotebook->GetSectionAt(1)->GetFont().Get(), part.GetResources().GetBookEvidenceFont().Get());
}

TEST_F(ChapterLoad, TouchAndLowMemorySkipTheLoadingScreensLaterSteps)
{
    // Both settings must be in place before the load. Of the usual three loading jobs only the
    // first then runs; the other two are left to the first change of location.
    m_app.SetTouch(3);
    m_app.m_bLowMemory = true;
    CChapterPart& part = Load();
    EXPECT_TRUE(part.GetFrame().IsLoadingScreenSkipped());
    EXPECT_EQ(part.m_steps, (std::vector<std::string>{"(0, 0, -1, 0)"}));
}

TEST_F(ChapterLoad, ASkippedLoadingScreenEndsAtTheChapterStartsFirstChange)
{
    m_app.SetTouch(3);
    m_app.m_bLowMemory = true;
    CChapterPart& part = Load();
    auto* pContent = dynamic_cast<CGameContent*>(m_app.GetContent());
    ASSERT_NE(pContent, nullptr);
    // The chapter's loading place stays up after the load.
    ASSERT_TRUE(part.GetResources().GetLoadingPlace());
    EXPECT_EQ(pContent->GetLoadingPlace(), part.GetResources().GetLoadingPlace().Get());

    // Starting the chapter makes the first location change, to the second location of the list.
    // That change runs the two jobs the load left out, so the list of steps ends up the same as
    // after an ordinary load.
    part.AfterStateLoad(false);
    EXPECT_EQ(part.GetCurrentLocation(), part.GetChapter().GetLocations()[1]);
    // The first change runs the loading screen's last steps and hands the application back its own loading place.
    EXPECT_EQ(part.m_steps, (std::vector<std::string>{"(0, 0, -1, 0)", "(1, 0, 100, 2)", "(0, 0, -1, 0)"}));
    EXPECT_NE(pContent->GetLoadingPlace(), part.GetResources().GetLoadingPlace().Get());
    EXPECT_EQ(pContent->GetLoadingPlace(), pContent->GetGlobalLoadingPlace());
    EXPECT_FALSE(part.GetTransition().IsFirstAfterLoad());

    // Later changes are ordinary ones.
    part.m_steps.clear();
    // The list was cleared so that it shows this change alone. As the first change is over, a
    // single plain job is expected and not the two that finish a loading screen.
    CPartGame::SLocationChange options;
    options.bInstant = true;
    part.GetLocationHost().ChangeLocation(part.GetChapter().GetLocations()[2], options);
    EXPECT_EQ(part.m_steps, (std::vector<std::string>{"(0, 0, -1, 0)"}));
}

TEST_F(ChapterLoad, CommonFilesAndSoundBanksAreTheOnesTheApplicationFinds)
{
    CChapterPart& part = Load();
    auto* pPlace = Engine::DynamicCast<PlaceSDK::CPlaceFile>(part.GetCommonPlace().Get());
    auto* pSprites = Engine::DynamicCast<Engine::Graphics::CSprFile>(part.GetCommonSprites().Get());
    ASSERT_NE(pPlace, nullptr);
    ASSERT_NE(pSprites, nullptr);
    EXPECT_STREQ(pPlace->GetPath().CStr(), "place/common.place");
    EXPECT_STREQ(pSprites->GetFileName().CStr(), "spr/common.spr");
    // Comparing pointers shows that the game part shares the banks the application holds; a second
    // copy with the same sounds would fail. The playlist plays from the same bank as the music
    // channel.
    EXPECT_EQ(part.GetCommonSampleBank().Get(), m_app.FindSoundPart("chapter1").Get());
    EXPECT_EQ(part.GetMusicChannel().Get(), m_app.FindSoundPart("game").Get());
    EXPECT_EQ(part.GetMusicPlaylist()->GetBank().Get(), m_app.FindSoundPart("game").Get());
}

TEST_F(ChapterLoad, APressOnNothingMakesTheClickEffectAtTheMouse)
{
    CChapterPart& part = Load();
    m_app.SetMouse(120, 45);
    part.ShowClickEffect();
    // The count of 1 also shows that the load itself leaves no emitter in this file, so the one at
    // index 0 comes from the press.
    ASSERT_EQ(part.GetResources().GetCreatedAbsEffects()->GetEmitterCount(), 1);
    CRefPtr<Engine::CGlimEmitterInstance> pEmitter = part.GetResources().GetCreatedAbsEffects()->GetEmitterAt(0);
    EXPECT_STREQ(pEmitter->GetEmitter()->GetName(), "click");
    EXPECT_FLOAT_EQ(pEmitter->m_fX, 120.0f);
    EXPECT_FLOAT_EQ(pEmitter->m_fY, 45.0f);
}

TEST_F(ChapterLoad, EmittersStartAtTheRealTimeClocksElapsedTimeInTheirOwnFiles)
{
    CChapterPart& part = Load();
    // The real-time clock starts at the application's clock, so its elapsed time is not the clock's.
    part.StepUpdate(100.0, 0.25);
    part.StepUpdate(101.5, 0.25);
    const float fElapsed = static_cast<float>(part.GetClocks().GetUiTweens()->GetElapsed());
    // With an elapsed time of 0, an emitter whose start time was left at zero could not be told
    // from a right one.
    ASSERT_GT(fElapsed, 0.0f);
    using Creator = CRefPtr<Engine::CGlimEmitterInstance> (CPartNavigation::*)(const Engine::CString&);
    // Each creating method is paired with the effects file it has to add to. All five get the same
    // emitter name, so the name cannot pick the file, and the growth of the paired file's count
    // shows where the emitter went.
    const std::pair<Creator, const CRefPtr<Engine::CGlimParticleFile>*> creators[] = {
        {&CPartNavigation::CreateChapterObjectEmitter, &part.GetResources().GetChapterObjectsEffects()},
        {&CPartNavigation::CreateCommonObjectEmitter, &part.GetResources().GetObjectsEffects()},
        {&CPartNavigation::CreateEmitter, &part.GetResources().GetCreatedEffects()},
        {&CPartNavigation::CreateAbsEmitter, &part.GetResources().GetCreatedAbsEffects()},
        {&CPartNavigation::CreateInventoryEmitter, &part.GetResources().GetCreatedInventoryEffects()}};
    for (const auto& [create, pFile] : creators) {
        const int32_t nBefore = (*pFile)->GetEmitterCount();
        CRefPtr<Engine::CGlimEmitterInstance> pEmitter = (part.GetNavigation().*create)("hint_used");
        ASSERT_TRUE(pEmitter);
        EXPECT_FLOAT_EQ(pEmitter->m_fStartTime, fElapsed);
        EXPECT_EQ((*pFile)->GetEmitterCount(), nBefore + 1);
    }
}

// The cases break one piece each: a logic file that is not there, a chapter description whose
// location has no filename, and a text missing from the strings. The omit list takes file paths as
// well as names of strings.
TEST_F(ChapterLoad, FailuresNameWhatIsMissingAndLeaveNothingAlive)
{
    struct SCase {
        const char* pOmit;
        std::string bad;
        const char* pMessage;
    };
    const SCase cases[] = {
        {"logic/chapter1.logic", "", "CFileManager::CFile::Open(...) : FAILED : Can't open file 'logic/chapter1.logic'"},
        {"", "<chapter><locations><location/></locations></chapter>",
         "CXMLAttrList : FAILED : Can't find attribute 'filename'"},
        {"CHAPTER1_MAP_TITLE", "",
         "Engine::CLocaleManager::FindString(...) : FAILED: Can't find string for 'CHAPTER1_MAP_TITLE'"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pMessage);
        TestSupport::CTempDir dir;
        Content::SChapterData chapter;
        if (*c.pOmit != '\0')
            chapter.omit = {c.pOmit};
        Content::WriteChapterData(dir.Path(), chapter);
        // The broken description replaces the good one just written, so the rest of the content
        // stays whole and only this error can come up.
        if (!c.bad.empty())
            dir.Write("data/xml/chapter1.xml", c.bad);
        TestSupport::CGameTestApp app;
        app.ReadAchievementsSetting(false);
        app.OpenContent(dir.File("data"));
        auto* pRoot = static_cast<Engine::Controls::CDesktopManager*>(app.m_pDesktop)->GetRoot();
        // Counted before the game part exists, so dialogs that a broken-off load left on the
        // desktop would show in the comparison at the end.
        const int32_t nRootChildren = pRoot->GetChildCount();
        CRefPtr<CPartGame> pPart(new CPartGame(&app, 0));
        EXPECT_EQ(TestSupport::ErrorOf([&] { pPart->LoadChapter(); }), c.pMessage);
        // Shows whether dropping the reference held here destroys the game part. If anything built
        // during the failed load still held a counted reference, the part would stay live.
        Engine::CWeakPtr<CPartGame> pWeak(pPart.Get());
        pPart = nullptr;
        EXPECT_FALSE(pWeak.IsLive());
        EXPECT_EQ(pRoot->GetChildCount(), nRootChildren);
    }
}

// A guide needs two entries to be offered, and its button also needs touch input to be off. Two
// entries on device 3 are therefore offered but not shown, which is why the HUD's answer and the
// style bit of control 1011 are checked apart.
TEST_F(ChapterLoad, AGuideOfSeveralEntriesIsOfferedAndItsButtonShowsWithoutTouchInput)
{
    struct SCase {
        int32_t nEntries;
        int32_t nDevice;
        bool bOffered;
        bool bShown;
    };
    for (const SCase& c : {SCase{2, 0, true, true}, SCase{1, 0, false, false}, SCase{0, 0, false, false},
                           SCase{2, 3, true, false}, SCase{1, 3, false, false}}) {
        // The trace number is the entries times ten plus the device: 23 is two entries on device
        // 3.
        SCOPED_TRACE(c.nEntries * 10 + c.nDevice);
        TestSupport::CTempDir dir;
        Content::SChapterData chapter;
        chapter.nGuideEntries = c.nEntries;
        Content::WriteChapterData(dir.Path(), chapter);
        TestSupport::CGameTestApp app;
        app.ReadAchievementsSetting(false);
        app.SetTouch(c.nDevice);
        app.OpenContent(dir.File("data"));
        CRefPtr<CPartGame> pPart(new CPartGame(&app, 0));
        pPart->LoadChapter();
        EXPECT_EQ(pPart->GetHud().IsGuideButtonShown(), c.bOffered);
        const uint32_t nStyle = pPart->GetGameDialog()->GetChildByID(1011)->m_nStyle;
        EXPECT_EQ((nStyle & Engine::Controls::STYLE_VISIBLE) != 0, c.bShown);
        // The map button is always hidden: the chapter has no map.
        EXPECT_EQ(pPart->GetGameDialog()->GetChildByID(1003)->m_nStyle & Engine::Controls::STYLE_VISIBLE, 0u);
        EXPECT_FALSE(pPart->GetProgress().HasMap());
        // The trophy button takes the common place's picture and its size.
        const auto* pTrophy = static_cast<const CPuzzleButton*>(pPart->GetGameDialog()->GetChildByID(1013).Get());
        EXPECT_STREQ(pTrophy->GetPicture()->GetName().CStr(), "trophy");
        EXPECT_EQ(pTrophy->m_rcWindow.right - pTrophy->m_rcWindow.left, 48);
        EXPECT_EQ(pTrophy->m_rcWindow.bottom - pTrophy->m_rcWindow.top, 36);
    }
}

// Devices 1 and 2 are the small ones: they lose the menu button and may zoom up to 2. Devices 3
// and 4 keep the button and have a largest scale of 1. Device 0 stands for no touch input, so it
// gets no view and its case ends early.
TEST_F(ChapterLoad, TouchDevicesHideTheMenuButtonAndSetUpThePanZoomView)
{
    for (int32_t nDevice : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(nDevice);
        TestSupport::CTempDir dir;
        Content::WriteChapterData(dir.Path());
        TestSupport::CGameTestApp app;
        app.ReadAchievementsSetting(false);
        app.SetTouch(nDevice);
        app.OpenContent(dir.File("data"));
        CRefPtr<CPartGame> pPart(new CPartGame(&app, 0));
        pPart->LoadChapter();
        const uint32_t nStyle = pPart->GetHud().GetMenuButtonDialog()->GetChildByID(1005)->m_nStyle;
        const bool bSmall = nDevice == 1 || nDevice == 2;
        EXPECT_EQ((nStyle & Engine::Controls::STYLE_VISIBLE) == 0, bSmall);
        EXPECT_EQ((nStyle & 0x20000u) != 0, bSmall);
        Engine::CPanZoomView* pView = pPart->GetPanZoomView();
        ASSERT_EQ(pView != nullptr, nDevice != 0);
        if (pView == nullptr)
            continue;
        EXPECT_FLOAT_EQ(pView->m_dragThreshold, 30.0f);
        EXPECT_EQ(pView->m_bRestartDragAtThreshold, 0);
        EXPECT_FLOAT_EQ(pView->m_maxScale, nDevice >= 3 ? 1.0f : 2.0f);
        EXPECT_EQ(pView->m_pListener, static_cast<Engine::CPanZoomListener*>(pPart.Get()));
        EXPECT_FLOAT_EQ(pView->m_content.right, 1024.0f);
        EXPECT_FLOAT_EQ(pView->m_content.bottom, 768.0f);
    }
}

TEST_F(ChapterLoad, SmallTouchDevicesEnlargeTheBackgroundSpritesClickRectanglesExceptSkipButtons)
{
    struct SCase {
        int32_t nDevice;
        bool bEnlarged;
    };
    for (const SCase& c : {SCase{1, true}, SCase{2, true}, SCase{3, false}, SCase{0, false}}) {
        SCOPED_TRACE(c.nDevice);
        TestSupport::CTempDir dir;
        Content::SChapterData chapter;
        chapter.locations = {"location0"};
        chapter.hiddenObjectScenes = {};
        chapter.itemSprites = {{"skip_button", {Content::SImage(8, 8)}},
                               {"door", {Content::SImage(8, 8)}},
                               {"lamp", {Content::SImage(8, 8), Content::SImage(8, 8)}}};
        // The three objects are read back from the layer as 1, 2 and 3, so their x is 100 times
        // the index; the check below relies on that. The lamp has two images and the door one, and
        // both must be treated alike.
        chapter.backgroundObjects = {{"skip", 100.0f, 100.0f, 40.0f, 20.0f, "spr/chapter1/items.spr", "skip_button"},
                                     {"door", 200.0f, 100.0f, 40.0f, 20.0f, "spr/chapter1/items.spr", "door"},
                                     {"lamp", 300.0f, 100.0f, 40.0f, 20.0f, "spr/chapter1/items.spr", "lamp"}};
        Content::WriteChapterData(dir.Path(), chapter);
        TestSupport::CGameTestApp app;
        app.ReadAchievementsSetting(false);
        app.SetTouch(c.nDevice);
        app.OpenContent(dir.File("data"));
        CRefPtr<CPartGame> pPart(new CPartGame(&app, 0));
        pPart->LoadChapter();
        const PlaceSDK::CPlaceLayer& layer =
            *pPart->GetChapter().GetLocations()[0]->GetPlace()->GetLayer("bg")->GetLayer();
        // The skip button gets no enlarged area on any of the four devices, the small ones
        // included.
        EXPECT_EQ(pPart->GetLoader().FindTouchHitArea(layer.GetObject(1)), nullptr);
        for (int32_t i : {2, 3}) {
            const Engine::Geometry::CRect* pArea = pPart->GetLoader().FindTouchHitArea(layer.GetObject(i));
            ASSERT_EQ(pArea != nullptr, c.bEnlarged) << i;
            if (pArea == nullptr)
                continue;
            // 1.5 times 40 x 20 about the centre.
            const float fCentre = 100.0f * static_cast<float>(i) + 20.0f;
            EXPECT_FLOAT_EQ(pArea->left, fCentre - 30.0f);
            EXPECT_FLOAT_EQ(pArea->right, fCentre + 30.0f);
            EXPECT_FLOAT_EQ(pArea->top, 95.0f);
            EXPECT_FLOAT_EQ(pArea->bottom, 125.0f);
        }
    }
}

// Three conditions must hold together: chapter id 0, a profile, and a tutorial not yet done in
// that profile. Each of the last three cases breaks exactly one of them.
TEST_F(ChapterLoad, TheTutorialRunsOnlyInTheFirstChapterOfAProfileThatHasNotDoneIt)
{
    struct SCase {
        int32_t nChapterId;
        bool bProfile;
        bool bDone;
        bool bTutorial;
    };
    for (const SCase& c : {SCase{0, true, false, true}, SCase{0, true, true, false}, SCase{3, true, false, false},
                           SCase{0, false, false, false}}) {
        // The digits of the trace number are the chapter id, the profile and the done mark: 310 is
        // id 3 with a profile that has not done the tutorial.
        SCOPED_TRACE(c.nChapterId * 100 + c.bProfile * 10 + c.bDone);
        TestSupport::CTempDir dir;
        Content::SChapterData chapter;
        chapter.nChapter = c.nChapterId + 1;
        Content::WriteChapterData(dir.Path(), chapter);
        TestSupport::CGameTestApp app;
        app.ReadAchievementsSetting(false);
        if (c.bProfile) {
            TestSupport::SSavedProfile saved;
            saved.bTutorialDone = c.bDone;
            TestSupport::LoadSavedProfile(app, dir.Path(), saved);
        }
        app.OpenContent(dir.File("data"));
        CRefPtr<CPartGame> pPart(new CPartGame(&app, c.nChapterId));
        pPart->LoadChapter();
        EXPECT_EQ(static_cast<bool>(pPart->GetTutorial()), c.bTutorial);
    }
}

TEST_F(ChapterLoad, AchievementsBringTheirDialogsAndObject)
{
    // SetUp has switched the achievements off, so they are turned on again here, before the load
    // that makes their dialogs and object. The load then takes four jobs instead of three.
    m_app.ReadAchievementsSetting(true);
    CChapterPart& part = Load();
    ASSERT_TRUE(part.GetHud().GetAchievementsView());
    EXPECT_EQ(part.GetHud().GetAchievementsView()->GetOwner(), &part);
    // The notification icon is the achievements place's "icon" of its "notify" layer.
    EXPECT_EQ(part.GetHud().GetAchievementsView()->GetIconWidth(), 80);
    EXPECT_EQ(part.GetHud().GetAchievementsView()->GetIconHeight(), 80);
    ASSERT_TRUE(part.GetHud().GetAchievementsDialog());
    ASSERT_TRUE(part.GetHud().GetAchievementViewDialog());
    EXPECT_TRUE(part.GetHud().GetAchievementsDialog()->Darkens());
    EXPECT_FALSE(part.GetHud().GetTrophyRoomDialog()->Darkens());
    EXPECT_TRUE(part.GetHud().GetTrophyBuyDialog()->Darkens());
    // The announcement pictures were only preloaded.
    EXPECT_EQ(part.m_steps.size(), 4u);
}

TEST_F(ChapterLoad, TheAnimationPassRunsItsClockStepsOnlyAfterTheFirstUpdate)
{
    CChapterPart& part = Load();
    // A plain timer on the timeline shows the clock the pass runs it on.
    part.GetTimeline().emplace_back(new CSceneTimelineEntry(nullptr, 10.0, nullptr));
    // A restart that is still pending means that no pass has given the entry a start time yet.
    const CSceneTimelineEntry& timer = CSceneTimeline::GetEntry(part, 0);
    // A tap of the view under touch input, then touch input off.
    m_app.SetTouch(1);
    part.OnClick(Engine::Geometry::CVector2{3.0f, 4.0f});
    m_app.SetTouch(0);
    ASSERT_TRUE(part.GetInput().HasPendingTap());
    part.UpdateAnimations(5.0, 0.1);
    EXPECT_TRUE(timer.IsRestartPending());
    // Without touch input the tap stays for the frame update.
    EXPECT_TRUE(part.GetInput().HasPendingTap());

    part.StepUpdate(5.0, 0.1);
    part.StepUpdate(5.1, 0.1);
    part.UpdateAnimations(5.1, 0.1);
    EXPECT_FALSE(timer.IsRestartPending());
    EXPECT_NEAR(timer.GetStartTime(), 0.1, 1e-9);
    // The game clock starts at 0 with the first update and counts from the second.
    EXPECT_NEAR(part.GetClocks().GetGameTweens()->GetElapsed(), 0.1, 1e-9);
    EXPECT_NEAR(part.GetPlayTime(), 0.2, 1e-9);
}

// At zoom 2 the bottom rises by half of 150, to 768 - 75 = 693, and at zoom 1 it stays at 768. In
// between it does not move in a straight line: 1.5 gives 723.75, where halfway would be 730.5.
TEST_F(ChapterLoad, ThePanZoomViewsBottomRisesWithZoomByHalfTheInventory)
{
    // The chapter load makes the view over the screen; it zooms in up to twice on the small touch devices (1 and 2)
    // and not past the screen on the large ones (3 and 4), and out to the scale at which the content covers the
    // screen (1). The wheel turns through the window on the application's frames and the game part's pass of its
    // animations hands them to the view; a fit to a rectangle of 512 rows, as the game focuses the view, zooms it to
    // 1.5. The inventory the load lays out is 150 high.
    Content::WriteChapterData(m_dir.Path(), m_chapter);
    struct SCase {
        int32_t nDevice;
        // The wheel's direction over 40 turns; 0 for the fit.
        int32_t nWheel;
        float fZoom;
        float fBottom;
    };
    for (const SCase& c : {SCase{2, 1, 2.0f, 693.0f}, SCase{1, 0, 1.5f, 723.75f}, SCase{3, -1, 1.0f, 768.0f},
                           SCase{1, 1, 2.0f, 693.0f}, SCase{3, 1, 1.0f, 768.0f}}) {
        SCOPED_TRACE(testing::Message() << "device " << c.nDevice << ", wheel " << c.nWheel);
        TestSupport::CGameTestApp app;
        app.ReadAchievementsSetting(false);
        app.SetTouch(c.nDevice);
        app.OpenContent(m_dir.File("data"));
        app.UseMainLoopFrames();
        CRefPtr<CChapterPart> pPart(new CChapterPart(&app, 0));
        pPart->LoadChapter();
        ASSERT_NE(pPart->GetPanZoomView(), nullptr);
        ASSERT_EQ(pPart->GetFrame().GetInventoryHeight(), 150);
        double fTime = 1.0;
        // The rectangle is 600 x 512. Its height allows a zoom of 768 / 512 = 1.5 and its width
        // 1024 / 600, about 1.7, so the smaller one decides.
        if (c.nWheel == 0)
            pPart->GetNavigation().FitViewToRect(Engine::Geometry::CRect{212.0f, 128.0f, 812.0f, 640.0f}, false);
        // Each turn goes the whole way: the input, a frame of 20 and an animation pass 0.02 later.
        // Forty turns run into the limit of the zoom, so how much a single turn adds does not
        // matter.
        for (int32_t nTurn = 0; c.nWheel != 0 && nTurn < 40; ++nTurn) {
            app.GetInput()->OnMouseWheel(c.nWheel);
            app.RunFrame(20);
            fTime += 0.02;
            pPart->UpdateAnimations(fTime, 0.02);
        }
        ASSERT_NEAR(pPart->GetPanZoomView()->m_scale, c.fZoom, 1e-5f);
        // The next pass has to take this tap and set the view's bottom. In the fit case no update
        // or frame comes before it, so under touch input this work does not wait for the first
        // update as the clock steps do.
        pPart->OnClick(Engine::Geometry::CVector2{1.0f, 2.0f});
        ASSERT_TRUE(pPart->GetInput().HasPendingTap());
        pPart->UpdateAnimations(fTime + 0.1, 0.1);
        EXPECT_FLOAT_EQ(pPart->GetPanZoomView()->m_content.bottom, c.fBottom);
        EXPECT_FLOAT_EQ(pPart->GetPanZoomView()->m_content.right, 1024.0f);
        EXPECT_FALSE(pPart->GetInput().HasPendingTap());
        // A tap of the view waits for the next pass.
        pPart->OnClick(Engine::Geometry::CVector2{3.0f, 4.0f});
        EXPECT_TRUE(pPart->GetInput().HasPendingTap());
        EXPECT_FLOAT_EQ(pPart->GetInput().GetTapPoint().y, 4.0f);
    }
}

// Two rounds, without the flag and with it: in both the view goes off and the game clock runs on,
// but the music channel is emptied only with the flag set.
TEST_F(ChapterLoad, BehindAMiniGameTheViewIsOffAndTheMusicStopsOnlyWhileItsFlagIsSet)
{
    m_app.SetTouch(3);
    CChapterPart& part = Load();
    // The first update only starts the game clock; without it the time measured in the rounds
    // below would not count yet.
    part.StepUpdate(1.0, 0.1);
    auto& channels = static_cast<CGameContent*>(m_app.m_pContent.get())->GetSampleBanks().GetMusicChannels();
    for (bool bFlag : {false, true}) {
        SCOPED_TRACE(bFlag);
        // Channel and view are set again in each round, because the round before may have left the
        // channel empty and did switch the view off; a check on that old state would prove
        // nothing.
        channels[0] = "ogg/game/theme.ogg";
        part.GetPanZoomView()->SetEnabled(true);
        TestSupport::StartMadeMiniGame(m_app,
                                       CRefPtr<Engine::CGameState>(new TestSupport::CIdleMiniGame(&m_app, bFlag)),
                                       Engine::SMiniGameParams());
        const double fGameTime = part.GetClocks().GetGameTweens()->GetElapsed();
        part.UpdateBehindMiniGame(2.0, 0.25);
        EXPECT_EQ(part.GetPanZoomView()->m_bEnabled, 0);
        EXPECT_EQ(channels[0].IsEmpty(), bFlag);
        // The clock moves by the step of 0.25 and not by the time argument, which jumps from 1.0
        // to 2.0 in the first round.
        EXPECT_NEAR(part.GetClocks().GetGameTweens()->GetElapsed(), fGameTime + 0.25, 1e-9);
        // Ends this round's mini-game before the next round starts its own on the same
        // application.
        m_app.CloseMiniGame(&part, 2.0, 0.25);
    }
}

}  // namespace
