/*
 * Drives the dialogs of a game part (pause, character talk, balloons, results, books, combine
 * panel) on chapter content written to a temporary directory, and checks what they show, play, log
 * and run. A test works in one of two ways. Load() leaves the part outside the application's main
 * loop, and the test calls the dialog steps itself between hand-made time steps. Run() makes the
 * part the application's current state, so that frames of the main loop do this and answers come
 * as window input. Content settings must be changed before either call, because both write the
 * files first. The recorded book calls, the logger and the sound manager are shared by the whole
 * process, so tests clear or restore them.
 */
#include "engine/app/KeyCodes.h"
#include "engine/controls/Button.h"
#include "engine/controls/ControlPointers.h"
#include "engine/controls/Desktop.h"
#include "engine/controls/DesktopManager.h"
#include "engine/controls/Slider.h"
#include "engine/core/Archive.h"
#include "engine/core/MemFile.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "engine/sound/SoundManager.h"
#include "game/dialogs/GuideDlg.h"
#include "game/dialogs/NoteBookDlg.h"
#include "game/dialogs/Notebook.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/dialogs/QuestDialogs.h"
#include "game/dialogs/StrategyGuide.h"
#include "game/dialogs/QuestTutorial.h"
#include "game/logic/QuestControllers.h"
#include "game/part/PartGame.h"
#include "game/part/PartLoader.h"
#include "game/quest/QuestObject.h"
#include "sdk/logic/LogicBlockProperties.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/GameDoubles.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LogicBuilder.h"
#include "tests/support/PlaceBuilder.h"
#include "tests/support/ScriptedMusicBank.h"
#include "tests/support/SprWriter.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowMouse.h"
#include "tools/content/ChapterContent.h"
#include "tools/content/MenuContent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using Engine::CRefPtr;
using Engine::CString;
namespace Controls = Engine::Controls;
using CStrings = std::vector<std::string>;

// The windows of the books, scripted: their refreshes and openings are recorded.
std::vector<std::string>& BookCalls()
{
    // A function's static is built at the first call and then lives for the whole run, so entries
    // of one test would still be there in the next; the fixture's SetUp empties the list.
    static std::vector<std::string> calls;
    return calls;
}

// Stands in for the notebook window through the class name given in the chapter's content. Refresh
// runs the real one first and then records the tab and spread, so a test can read the order in
// which tabs were redrawn.
class CScriptedNoteBookDlg : public CQuestNoteBookDlg {
    QV_CLASS_TYPE_NODE(CScriptedNoteBookDlg, CQuestNoteBookDlg)
public:
    void Refresh() override
    {
        CQuestNoteBookDlg::Refresh();
        const CRefPtr<CNotebookSection> pSection = GetNotebook()->GetCurrentSection();
        // Page -1 is written when the notebook gives no current section, which keeps the record
        // free of a null access.
        BookCalls().push_back("notebook tab " + std::to_string(GetNotebook()->GetCurrentSectionIndex()) + " page " +
                              std::to_string(pSection ? pSection->GetSpread() : -1));
    }
};

// The real Open runs before the entry is made, so the page noted is the one the guide stands on
// once opened.
class CScriptedGuideDlg : public CQuestGuideDlg {
    QV_CLASS_TYPE_NODE(CScriptedGuideDlg, CQuestGuideDlg)
public:
    void Open() override
    {
        CQuestGuideDlg::Open();
        BookCalls().push_back("guide page " + std::to_string(GetGuide()->GetCurrentPageIndex()));
    }
};

// Both registrars must be defined above the flag whose initialiser uses them: statics of one
// source file are initialised in the order they are written, so they exist by the time the lambda
// runs.
Engine::Reflection::CRegistrar s_scriptedNotebook;
Engine::Reflection::CRegistrar s_scriptedGuide;
// Exists for its side effect. The lambda runs during static initialisation, before the tests
// start, so both class names are known when a chapter's content asks for them. The names must
// match the strings that the fixture's SetUp puts into dialogClasses.
const bool s_bRegistered = [] {
    Controls::RegisterControlClass<CScriptedNoteBookDlg, CQuestNoteBookDlg>(s_scriptedNotebook,
                                                                            "Test::CScriptedNoteBookDlg", std::nullopt);
    Controls::RegisterControlClass<CScriptedGuideDlg, CQuestGuideDlg>(s_scriptedGuide, "Test::CScriptedGuideDlg",
                                                                      std::nullopt);
    return true;
}();

// A found item whose picture is a sprite of the test's frames.
class CPictureObject : public CQuestObject {
public:
    // The instance is built on the sprite's address while the sprite has no frames yet; the
    // frames, each nWidth wide and 10 high, are added in the body. The null arguments mean that no
    // logic block is bound: a test that needs one calls BindObjectBlock later.
    CPictureObject(CPartGame* pPartGame, int32_t nFrames, int32_t nWidth)
        : CQuestObject(pPartGame, nullptr, nullptr), m_sprite(nullptr), m_instance(nullptr, &m_sprite, nullptr)
    {
        for (int32_t i = 0; i < nFrames; ++i)
            TestSupport::AddWholeFrame(m_sprite, nWidth, 10);
    }
    Engine::Graphics::CSpriteInstance* GetPictureInstance() const override
    {
        // The base's signature is const but hands out a mutable instance, hence the cast. The
        // instance stays a member of this object, so the pointer is valid just as long as the
        // object lives.
        return const_cast<Engine::Graphics::CSpriteInstance*>(&m_instance);
    }

private:
    // Must stay declared above m_instance, which takes its address: members are built in the order
    // of declaration and destroyed in reverse, so the sprite outlives the instance.
    Engine::Graphics::SprFile::CAnimSprite m_sprite;
    Engine::Graphics::CSpriteInstance m_instance;
};

// A running location plays its scene "main".
void AddMainScenes(Content::SChapterData& chapter)
{
    // Goes through the locations and the hidden-object scenes with one body. The assignment
    // replaces whatever sub-scenes a name had before, so each ends up with the one entry "main".
    for (const auto* pNames : {&chapter.locations, &chapter.hiddenObjectScenes})
        for (const std::string& location : *pNames)
            chapter.locationSubScenes[location] = {{"main", 1.0}};
}

// Frames of the application's main loop, 20 ms each, for the seconds given.
void RunFrames(TestSupport::CGameTestApp& app, double fSeconds)
{
    // The tolerance keeps rounding from adding a frame. For 0.02 seconds the first check is 0.0 <
    // 0.02 - 1e-9 and the second 0.02 < 0.02 - 1e-9, which gives one frame; for 1.0 it gives 50,
    // even if fifty additions of 0.02 end slightly below 1.0.
    for (double t = 0.0; t < fSeconds - 1e-9; t += 0.02)
        app.RunFrame(20);
}

// A click at the centre of the control (a dialog's button or text), through the window.
void ClickOn(TestSupport::CGameTestApp& app, const CRefPtr<Controls::CBaseControl>& pControl)
{
    // A failed ASSERT leaves just this helper, not the test that called it: the failure is
    // reported, the click is left out, and the test goes on with its next line.
    ASSERT_NE(pControl, nullptr);
    app.Click(TestSupport::CentreOf(*pControl));
}

// The control takes the focus, and Enter goes down and up through the window a frame each: a focused button answers
// its dialog as a click on it does.
void PressWithEnter(TestSupport::CGameTestApp& app, const CRefPtr<Controls::CBaseControl>& pControl)
{
    ASSERT_NE(pControl, nullptr);
    pControl->SetFocus();
    // Enter goes to the control with the focus, so a control that refuses the focus has to stop
    // the helper here; otherwise the key would reach another control or none.
    ASSERT_TRUE(pControl->HasFocus());
    app.GetInput()->OnKeyDown(Engine::KEY_RETURN);
    app.RunFrame(20);
    app.GetInput()->OnKeyUp(Engine::KEY_RETURN);
    app.RunFrame(20);
}

// Escape pressed for a frame, through the window.
void PressEscape(TestSupport::CGameTestApp& app)
{
    app.GetInput()->OnKeyDown(Engine::KEY_ESCAPE);
    app.RunFrame(20);
    app.GetInput()->OnKeyUp(Engine::KEY_ESCAPE);
    app.RunFrame(20);
}

// A chapter of the content loaded on an application of its own, for tests that compare applications; with bFrames
// started as the application's current state, its frames run by the main loop.
struct SLoadedChapter {
    // The chapter is taken by value, so AddMainScenes changes a copy and the caller can load the
    // same data again with other settings. The achievements setting and the touch kind are set
    // before the part exists, because what the load offers depends on them.
    SLoadedChapter(Content::SChapterData chapter, int32_t nTouch, bool bAchievements, bool bFrames = false)
    {
        app.ReadAchievementsSetting(bAchievements);
        app.SetTouch(nTouch);
        if (bFrames)
            AddMainScenes(chapter);
        Content::WriteChapterData(dir.Path(), chapter);
        app.OpenContent(dir.File("data"));
        pPart = CRefPtr<CPartGame>(new CPartGame(&app, 0));
        if (bFrames) {
            app.UseMainLoopFrames();
            // A second counted reference to the same part: the application holds one and pPart the
            // other, so both must be given up before the part is destroyed.
            app.SetCurrentState(CRefPtr<Engine::CGameState>(pPart.Get()));
            pPart->GetNavigation().StartChapter(false);
        } else {
            pPart->LoadChapter();
        }
    }
    ~SLoadedChapter()
    {
        // The part keeps a pointer to the application, so it has to go while the application still
        // lives. The application's own reference is dropped first; without that, clearing pPart
        // would leave the part alive until the application's destruction.
        app.SetCurrentState(nullptr);
        pPart = nullptr;
    }

    // Declared first and so destroyed last: the application has its content open from this
    // directory.
    TestSupport::CTempDir dir;
    TestSupport::CGameTestApp app;
    CRefPtr<CPartGame> pPart;
};

// The game part with the connectors it executes recorded as "source>target" (and not fired on).
class CDialogsPart : public CPartGame, public TestSupport::CForwardingLogicHost {
public:
    // CPartGame is the first base, so it is complete when GetConnectors() is called to build the
    // second one. Swapping the two bases would call it on an object that is not built yet.
    CDialogsPart(Engine::CGameApplication* pApp, int32_t nChapterId)
        : CPartGame(pApp, nChapterId), CForwardingLogicHost(GetConnectors())
    {
        // From here on the logic of the part goes to this object as its host, which is how a
        // connector reaches the recorder below. It stands in the constructor, so connectors
        // executed by the load are recorded too; tests clear m_executed when they do not want
        // those.
        SetLogicHost(this);
    }
    void ExecuteActionBlock(LogicSDK::CLogicConnector* pConnector, bool /*bInitial*/, int32_t /*nValue*/,
                            bool /*bInteractive*/, bool /*bThird*/, bool /*bFourth*/, double /*fTime1*/,
                            double /*fTime2*/, CQuestLogicController* /*pExpected*/) override
    {
        // The call ends here, so the connector's target sees nothing of it. A test that needs the
        // real effect calls GetConnectors().ExecuteActionBlock itself, which goes past this
        // override and leaves no entry.
        m_executed.push_back(TestSupport::ConnectorLabel(pConnector));
    }
    CStrings m_executed;
};

// A loaded chapter with the dialogs of the content; the books' windows are the scripted ones.
// The player enters the chapter's location of the index at once, as the game changes locations.
CQuestLocationController& Enter(CPartGame& part, size_t nIndex)
{
    CPartGame::SLocationChange instant;
    instant.bInstant = true;
    // The index counts the chapter's locations from 0; at() checks it, so a chapter with too few
    // locations stops the test instead of reading past the end.
    CQuestLocationController* pLocation = part.GetChapter().GetLocations().at(nIndex);
    part.GetLocationHost().ChangeLocation(pLocation, instant);
    return *pLocation;
}

// Base of the dialog tests. A test fills m_chapter, calls Load() or Run() once, and reaches the
// part through the returned reference. After Load() time moves through Step and Settle and the
// dialog steps are called by name; after Run() time moves through Frames.
class GameDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_app.ReadAchievementsSetting(false);
        // Maps "place file:layer" to the registered class that the window of this layer is created
        // as. Without these entries the plain book windows would be built and BookCalls() would
        // stay empty.
        m_chapter.dialogClasses = {{"place/notebook.place:dlg", "Test::CScriptedNoteBookDlg"},
                                   {"place/strategy_guide.place:dlg", "Test::CScriptedGuideDlg"}};
        BookCalls().clear();
    }
    void TearDown() override
    {
        // Same order as in SLoadedChapter: first the application's reference, then the fixture's,
        // so the part is destroyed while m_app is still there. After Load() the part was not the
        // current state and the first line has nothing of it to release.
        m_app.SetCurrentState(nullptr);
        m_pPart = nullptr;
    }

    CDialogsPart& Load()
    {
        // The files are written from m_chapter as it stands now; a change made to it after this
        // call has no effect on the loaded part.
        Content::WriteChapterData(m_dir.Path(), m_chapter);
        m_app.OpenContent(m_dir.File("data"));
        TestSupport::CWindowMouse(*m_app.GetInput()).Open();
        m_pPart = CRefPtr<CDialogsPart>(new CDialogsPart(&m_app, 0));
        m_pPart->LoadChapter();
        // The clocks start with the first step.
        m_pPart->StepUpdate(m_fNow, 0.0);
        // The part has not been made the application's current state, so frames run later serve
        // the window and its controls while an answer given there waits until the test calls the
        // matching dialog step.
        return *m_pPart;
    }
    // The player opens the strategy guide: the game part is busy while it is up.
    void OpenGuideWhileBusy(CDialogsPart& part)
    {
        // Settle moves the desktop and the clocks but runs no dialog step, so the guide fades in
        // fully and stays untouched. Callers rely on the part being busy afterwards, which the
        // last check makes sure of.
        part.GetDialogSteps().OpenGuideBook();
        Settle();
        ASSERT_TRUE(part.GetDialogs().GetGuide());
        ASSERT_TRUE(part.IsBusy());
    }
    // The guide closes and goes: the game part is free again.
    void CloseGuide(CDialogsPart& part)
    {
        // The three stages of closing a dialog by hand: Hide starts the fade, Settle lets it end,
        // and the dialog's update step notices the hidden window and drops it. Without the last
        // one GetGuide() would still return the hidden window and the part would stay busy.
        part.GetDialogs().GetGuide()->Hide();
        Settle();
        bool bBusy = false;
        part.GetDialogSteps().UpdateGuide(bBusy, 0.0, 0.1);
        ASSERT_FALSE(part.GetDialogs().GetGuide());
        ASSERT_FALSE(part.IsBusy());
    }
    // The chapter started as the application's current state, its frames run by the main loop: the answers to its
    // dialogs are clicks through the window. With the main menu's content the application can leave the chapter for
    // its menu.
    CDialogsPart& Run(bool bWithMenu = false)
    {
        // Adds the scenes to the fixture's own m_chapter, since a started chapter plays the scene
        // "main" of the location it is in. Load() does without them.
        AddMainScenes(m_chapter);
        Content::WriteChapterData(m_dir.Path(), m_chapter);
        if (bWithMenu)
            Content::WriteMenuData(m_dir.Path());
        m_app.OpenContent(m_dir.File("data"));
        m_app.UseMainLoopFrames();
        m_pPart = CRefPtr<CDialogsPart>(new CDialogsPart(&m_app, 0));
        m_app.SetCurrentState(CRefPtr<Engine::CGameState>(m_pPart.Get()));
        // Comes after SetCurrentState, so the part is already run by the main loop when the
        // chapter starts. The start takes frames to complete, which is why the tests let about a
        // second pass before they press anything.
        m_pPart->GetNavigation().StartChapter(false);
        return *m_pPart;
    }
    // Frames of the main loop, 20 ms each, for the seconds given.
    void Frames(double fSeconds) { RunFrames(m_app, fSeconds); }
    void Click(const CRefPtr<Controls::CBaseControl>& pControl) { ClickOn(m_app, pControl); }
    void Escape() { PressEscape(m_app); }
    // The desktop's step (every dialog fades) and the game part's clocks; the dialog steps run only where a test
    // calls them.
    void Step(double fStep)
    {
        // Time is moved on first, so that the desktop and the part's clocks get the same moment
        // and the same step. A step of 0.0 is allowed: it lets a fade that was just asked for take
        // its start time.
        m_fNow += fStep;
        Desktop()->Tick(m_fNow, fStep);
        m_pPart->GetClocks().Advance(m_fNow, fStep);
    }
    // Steps until the dialog's fade has ended.
    void Settle(double fSeconds = 2.0)
    {
        // Steps of 0.1 s, about twenty for the default two seconds. There is no tolerance in the
        // comparison as RunFrames has, so rounding may add one step; callers use this where a fade
        // just has to be over.
        for (double t = 0.0; t < fSeconds; t += 0.1)
            Step(0.1);
    }
    // The cast is unchecked: it relies on the test application having set up a CDesktopManager as
    // its desktop.
    Controls::CDesktopManager* Desktop() const { return static_cast<Controls::CDesktopManager*>(m_app.m_pDesktop); }
    // The pointer at (x, y), the left button down now and before, through the window's messages and polls.
    void SetMouse(int32_t x, int32_t y, bool bDown, bool bBefore)
    {
        TestSupport::CWindowMouse(*m_app.GetInput()).Reach(x, y, bDown, bBefore);
    }
    static std::string LayerOf(const Controls::CBaseControl* pControl)
    {
        // A control that was not laid out from a place file has no place object and gives the
        // empty string, so comparing it with a layer name fails cleanly instead of reading through
        // null.
        return pControl->m_pPlaceObject != nullptr ? pControl->m_pPlaceObject->GetName().CStr() : "";
    }
    CStrings Sounds() const
    {
        CStrings sounds;
        // The frame's list keeps growing over the whole life of the part; what is returned is the
        // tail from m_nSoundsBefore on. The mark starts at 0, so without ListSoundsFromNow() the
        // sounds of the load are included.
        const std::vector<CString>& played = m_pPart->GetFrame().GetPlayedInterfaceSounds();
        for (size_t i = m_nSoundsBefore; i < played.size(); ++i)
            sounds.emplace_back(played[i].CStr());
        return sounds;
    }
    // Sounds() lists what plays from here on.
    void ListSoundsFromNow() { m_nSoundsBefore = m_pPart->GetFrame().GetPlayedInterfaceSounds().size(); }

    // The order of these members matters: the part is destroyed before the application, and the
    // application before the directory it reads its content from.
    TestSupport::CTempDir m_dir;
    Content::SChapterData m_chapter;
    TestSupport::CGameTestApp m_app;
    CRefPtr<CDialogsPart> m_pPart;
    size_t m_nSoundsBefore = 0;
    // The time of the hand-stepped tests. It starts at 10 rather than 0 and is moved by Step and
    // the other hand-made steps; frames of the main loop leave it alone.
    double m_fNow = 10.0;
};

// --- Pause ---

TEST_F(GameDialogs, EscapeOpensThePauseWithAFadeAndLosingTheFocusShowsItAtOnce)
{
    CPartGame& part = Load();
    m_app.PressKey(1);
    part.GetDialogSteps().CheckOpenPause();
    ASSERT_TRUE(part.GetDialogs().GetPause());
    EXPECT_EQ(LayerOf(part.GetDialogs().GetPause().Get()), "gamepause_root");
    // Checked before any desktop step has run, so the fade is asked for but has not moved: the
    // alpha is still 0 while the HUD below is blocked already.
    EXPECT_TRUE(part.GetDialogs().GetPause()->IsShowRequested());
    EXPECT_FALSE(part.GetDialogs().GetPause()->IsFullyShown());
    EXPECT_FLOAT_EQ(part.GetDialogs().GetPause()->GetAlpha(), 0.0f);
    EXPECT_NE(part.GetHud().GetHudDialog()->m_nStyle & Controls::STYLE_INPUT_BLOCKED, 0u);
    // Centred on the screen by its frame control's size.
    EXPECT_EQ(part.GetDialogs().GetPause()->m_rcWindow.left, 512 - 20);
    // The middle of the 1024 x 768 screen is (512, 384). Half the frame control's size, 20 and 15,
    // is taken off, which puts the window's corner at (492, 369).
    EXPECT_EQ(part.GetDialogs().GetPause()->m_rcWindow.top, 384 - 15);

    // Escape held from the step before is no new press.
    Settle();
    part.GetDialogs().GetPause()->Hide();
    Settle();
    part.GetDialogSteps().UpdatePauseDialog();
    ASSERT_FALSE(part.GetDialogs().GetPause());
    // The second argument says that the key was down in the step before as well. The check looks
    // for the change from up to down, so a key that is still held after the pause has closed does
    // not open it again.
    m_app.PressKey(1, true);
    part.GetDialogSteps().CheckOpenPause();
    EXPECT_FALSE(part.GetDialogs().GetPause());

    m_app.ReleaseKeys();
    // The other way in: no key is down here, the application has just lost the focus. The pause
    // then skips its fade and can be used at once, which the three checks on shown, show request
    // and input style tell apart from the Escape case.
    m_app.SetJustSuspended(true);
    part.GetDialogSteps().CheckOpenPause();
    ASSERT_TRUE(part.GetDialogs().GetPause());
    EXPECT_TRUE(part.GetDialogs().GetPause()->IsFullyShown());
    EXPECT_FALSE(part.GetDialogs().GetPause()->IsShowRequested());
    EXPECT_EQ(part.GetDialogs().GetPause()->m_nStyle & Controls::STYLE_INPUT_BLOCKED, 0u);
}

TEST_F(GameDialogs, EscapeDoesNothingWhileTheNotebookIsOpenOrThePauseIsShown)
{
    CPartGame& part = Load();
    part.OpenNotebook();
    // The key stays down, with no press before it, for the rest of the test. Both later checks
    // therefore see the same fresh press, and what differs is just which dialog is open.
    m_app.PressKey(1);
    part.GetDialogSteps().CheckOpenPause();
    EXPECT_FALSE(part.GetDialogs().GetPause());

    Settle();
    part.GetDialogs().GetNotebook()->Hide();
    Settle();
    bool bBusy = false;
    part.GetDialogSteps().UpdateNotebook(bBusy, 0.0, 0.1);
    ASSERT_FALSE(part.GetDialogs().GetNotebook());
    part.GetDialogSteps().CheckOpenPause();
    ASSERT_TRUE(part.GetDialogs().GetPause());
    Settle();
    // Comparing the window's address shows that the second check kept the pause that was there;
    // testing for a pause alone would also pass if it had been replaced by a new one.
    CPuzzleDlg* pFirst = part.GetDialogs().GetPause().Get();
    part.GetDialogSteps().CheckOpenPause();
    EXPECT_EQ(part.GetDialogs().GetPause().Get(), pFirst);
}

TEST_F(GameDialogs, AGuideOfSeveralEntriesIsOfferedByTheHudButtonOrUnderTouchByThePause)
{
    // The load offers a guide of more than one entry: through the HUD's button without touch input, through the
    // pause's layer with the guide's button under touch input (the HUD's button then stays hidden).
    struct SCase {
        // The guide is offered with two entries and not with one, whatever the touch kind. Touch
        // then decides the place: with 0 the HUD button shows and the pause is the plain one, with
        // 3 the button stays hidden and the pause comes from the layer with the guide's button.
        int32_t nTouch;
        int32_t nGuideEntries;
        bool bOffered;
        bool bHudButton;
        const char* pPauseLayer;
    };
    for (const SCase& c : {SCase{0, 2, true, true, "gamepause_root"}, SCase{0, 1, false, false, "gamepause_root"},
                           SCase{3, 2, true, false, "gamepause_with_guide_root"},
                           SCase{3, 1, false, false, "gamepause_root"}}) {
        SCOPED_TRACE(testing::Message() << "touch " << c.nTouch << ", guide entries " << c.nGuideEntries);
        Content::SChapterData chapter = m_chapter;
        chapter.nGuideEntries = c.nGuideEntries;
        SLoadedChapter loaded(chapter, c.nTouch, false);
        CPartGame* pPart = loaded.pPart.Get();
        EXPECT_EQ(pPart->GetHud().IsGuideButtonShown(), c.bOffered);
        // GetHud().IsGuideButtonShown() tells whether the guide is offered, and this tells whether
        // the HUD's control 1011 is drawn. Under touch with two entries the first is true and the
        // second false, so they need separate checks.
        EXPECT_EQ((pPart->GetHud().GetHudDialog()->GetChildByID(1011)->m_nStyle & Controls::STYLE_VISIBLE) != 0,
                  c.bHudButton);
        loaded.app.PressKey(1);
        pPart->GetDialogSteps().CheckOpenPause();
        ASSERT_TRUE(pPart->GetDialogs().GetPause());
        EXPECT_EQ(LayerOf(pPart->GetDialogs().GetPause().Get()), c.pPauseLayer);
    }
}

TEST_F(GameDialogs, UnderTouchThePausesOwnButtonOpensThePauseWithTheGuide)
{
    // The road's content shows the pause buttons from the start; its guide holds two entries, which the load
    // offers.
    Content::SChapterData road = m_chapter;
    road.bRoadDialogs = true;
    SLoadedChapter loaded(road, 3, false);
    CPartGame* pPart = loaded.pPart.Get();
    ASSERT_TRUE(pPart->GetHud().IsGuideButtonShown());
    // The bar's pause button pressed through the window (its road button lies under another, so the key presses
    // it); the game part's next check takes the answer.
    loaded.app.UseMainLoopFrames();
    PressWithEnter(loaded.app, pPart->GetHud().GetMenuButtonDialog()->GetChildByID(1005));
    // The part is loaded but not run by the main loop, so the button's answer stays in the dialog
    // after the frames of the key press. In a running chapter a step of the part could have taken
    // it before this line.
    ASSERT_EQ(pPart->GetHud().GetMenuButtonDialog()->GetMenuButtonResult(), 1005);
    pPart->GetDialogSteps().CheckOpenPause();
    ASSERT_TRUE(pPart->GetDialogs().GetPause());
    EXPECT_EQ(LayerOf(pPart->GetDialogs().GetPause().Get()), "gamepause_with_guide_root");
}

// Follows the pause through two endings in a running chapter: automatic play closes it by itself,
// then a player opens it again and confirms the exit. The exit fade must start after the
// confirmation has gone, not at the click.
TEST_F(GameDialogs, AutomaticPlayResumesAndYesToExitClosesBothAndLeavesAfterTheOneSecondFade)
{
    CPartGame& part = Run();
    Frames(1.0);
    Escape();
    ASSERT_TRUE(part.GetDialogs().GetPause());
    Frames(1.2);
    // One frame of 20 ms is enough for automatic play to ask the pause to close; the 1.5 s after
    // it cover the fade and the step that drops the window.
    m_app.SetAutoPlayActive(true);
    Frames(0.02);
    EXPECT_TRUE(part.GetDialogs().GetPause()->IsHideRequested());
    Frames(1.5);
    EXPECT_FALSE(part.GetDialogs().GetPause());
    EXPECT_EQ(part.GetHud().GetHudDialog()->m_nStyle & Controls::STYLE_INPUT_BLOCKED, 0u);
    // Must be off before Escape is pressed again, or automatic play would close the second pause
    // as well and there would be no window to click "Exit" in.
    m_app.SetAutoPlayActive(false);

    Escape();
    ASSERT_TRUE(part.GetDialogs().GetPause());
    Frames(1.2);
    // "Exit".
    Click(part.GetDialogs().GetPause()->GetChildByID(1004));
    ASSERT_TRUE(part.GetDialogs().GetExitConfirm());
    EXPECT_EQ(part.GetDialogs().GetExitConfirm()->GetChildByID(1001)->GetText(), CString("Yes"));
    EXPECT_EQ(part.GetDialogs().GetExitConfirm()->GetChildByID(1003)->GetText(), CString("Leave the game?"));
    Frames(1.2);
    // "Yes".
    Click(part.GetDialogs().GetExitConfirm()->GetChildByID(1001));
    // "Yes" asks both windows to hide at the same moment, but they are still there while they
    // fade, and the exit fade does not exist yet.
    ASSERT_TRUE(part.GetDialogs().GetExitConfirm());
    EXPECT_TRUE(part.GetDialogs().GetExitConfirm()->IsHideRequested());
    EXPECT_TRUE(part.GetDialogs().GetPause()->IsHideRequested());
    EXPECT_FALSE(part.GetFades().GetExitFade());
    // Runs single frames and stops at the one in which the confirmation goes, so the exit fade is
    // looked at right at its start. The limit of 100 frames, two seconds, ends the test with a
    // failure rather than an endless loop.
    for (int i = 0; i < 100 && part.GetDialogs().GetExitConfirm(); ++i)
        Frames(0.02);
    EXPECT_FALSE(part.GetDialogs().GetExitConfirm());
    ASSERT_TRUE(part.GetFades().GetExitFade());
    EXPECT_DOUBLE_EQ(part.GetFades().GetExitFade()->m_dDuration, 1.0);
    // The fade hangs under the tweens of the interface clock, so it is this clock that moves it
    // on.
    EXPECT_EQ(part.GetFades().GetExitFade()->GetParent(), part.GetClocks().GetUiTweens());
}

TEST_F(GameDialogs, TheFrameUpdateAnswersTheDialogsAndLeavesOnceTheExitFadeHasRun)
{
    // The menu's content is written as well, because this test follows the exit to its end, where
    // the application changes over to the main menu.
    CPartGame& part = Run(true);
    Frames(1.0);
    part.GetDialogSteps().ShowHintBalloon("Hi", false, false, false, 3, false, 0, 0);
    // Keeps its own reference, so the balloon can still be asked whether it is hidden after the
    // part has dropped it.
    const CRefPtr<CPuzzleDlg> pBalloon = part.GetDialogs().GetHintBalloon();
    Frames(1.2);
    ASSERT_TRUE(part.GetDialogs().GetHintBalloon()) << "the balloon waits for its answer";
    Click(pBalloon->FindChild(1002));
    Frames(1.5);
    EXPECT_TRUE(pBalloon->IsHidden());
    EXPECT_FALSE(part.GetDialogs().GetHintBalloon());

    Escape();
    ASSERT_TRUE(part.GetDialogs().GetPause());
    Frames(1.2);
    // "Exit".
    Click(part.GetDialogs().GetPause()->GetChildByID(1004));
    Frames(1.2);
    ASSERT_TRUE(part.GetDialogs().GetExitConfirm());
    // "Yes".
    Click(part.GetDialogs().GetExitConfirm()->GetChildByID(1001));
    // The confirmation fades for about one second and the exit fade takes another, so the chapter
    // ends about two seconds after the click. At 1.7 s the exit fade is under way and the result
    // is still 0; the 1.2 s that follow reach 2.9 s, past the end.
    Frames(1.7);
    ASSERT_TRUE(part.GetFades().GetExitFade());
    EXPECT_EQ(part.GetResult(), 0);
    EXPECT_EQ(m_app.GetCurrentState().Get(), &part);
    Frames(1.2);
    // Left for the main menu.
    EXPECT_EQ(part.GetResult(), 2);
    EXPECT_NE(m_app.GetCurrentState().Get(), &part);
}

// --- Builders and layout ---

TEST_F(GameDialogs, AMissingMessageBoxLayerNamesTheLayerAndThePlace)
{
    // Leaves one layer out of the written place file. The load gets through without it, since the
    // layer is looked up when a message box is created; that is where the error with both names
    // comes from.
    m_chapter.omit = {"place/game.place:msgbox"};
    CPartGame& part = Load();
    EXPECT_EQ(TestSupport::ErrorOf([&] { part.GetDialogSteps().CreateMessageBox("hello"); }),
              "Can't find layer 'msgbox' in place file 'place/game.place'");
}

TEST_F(GameDialogs, TheHiddenResultTextTakesTheNameAsDataWhateverItHolds)
{
    // The object is named "50%s", so a name pasted into the format before formatting would itself
    // be read as one. In the second case "%s" becomes the name, "%%" becomes "%", and "%d" and
    // "%n", for which there is no argument, stay as they are written: "50%s at 100% %d %n".
    struct SCase {
        const char* pFormat;
        const char* pExpected;
    };
    for (const SCase& c : {SCase{"You found the %s!", "You found the 50%s!"},
                           SCase{"%s at 100%% %d %n", "50%s at 100% %d %n"}}) {
        m_chapter.strings = {{"CLASSIC_HO_RESULT_MSG", c.pFormat}};
        // The content brings its own text under this key; leaving that one out makes the test's
        // format the one that is found.
        m_chapter.omit = {"CLASSIC_HO_RESULT_MSG"};
        SLoadedChapter loaded(m_chapter, 0, false);
        CPartGame* pPart = loaded.pPart.Get();
        // Without a "NameID" the object's name is its block's own name.
        LogicSDK::CLogicDocument document;
        // Declared after the document, so the object goes before the block that is bound to it.
        CPictureObject object(pPart, 1, 10);
        object.BindObjectBlock(
            TestSupport::AddBlock(document, TestSupport::AddLayer(document), document.CreateObjectBlock(), "50%s"));
        pPart->GetLoader().ReadObjectSettings(object);
        ASSERT_EQ(object.GetName(), CString("50%s"));
        CRefPtr<CQuestHiddenResultDlg> pDialog = pPart->GetDialogSteps().ShowHiddenResult(&object);
        EXPECT_EQ(std::string(pDialog->GetChildByID(1003)->GetText().CStr()), c.pExpected);
        // The dialog shows an object that lives just to the end of this pass, so it is taken down
        // before the object is.
        pDialog->Destroy();
    }
}

TEST_F(GameDialogs, AWideOneFramePictureShowsAtHalfScaleOnlyOnTheSmallestTouchDevice)
{
    // Half scale needs three things together: touch kind 1, a single frame, and a width above 100.
    // So 101 gives 0.5 and 100 gives 1.0, touch 0 or 2 gives 1.0 at the same width, and so do
    // pictures of three or four frames.
    struct SCase {
        int32_t nTouch;
        int32_t nFrames;
        int32_t nWidth;
        float fScale;
        int32_t nFrame;
    };
    for (const SCase& c : {SCase{1, 1, 101, 0.5f, 0}, SCase{1, 1, 100, 1.0f, 0}, SCase{2, 1, 101, 1.0f, 0},
                           SCase{0, 1, 101, 1.0f, 0}, SCase{1, 3, 101, 1.0f, 1}, SCase{1, 4, 101, 1.0f, 1}}) {
        SLoadedChapter loaded(m_chapter, c.nTouch, false);
        CPartGame* pPart = loaded.pPart.Get();
        CPictureObject object(pPart, c.nFrames, c.nWidth);
        CRefPtr<CQuestHiddenResultDlg> pDialog = pPart->GetDialogSteps().ShowHiddenResult(&object);
        auto* pPicture = Engine::DynamicCast<CPuzzleHOResultStatic>(pDialog->GetChildByID(1002).Get());
        ASSERT_NE(pPicture, nullptr);
        const std::string label = std::to_string(c.nTouch) + " " + std::to_string(c.nFrames) + " " +
                                  std::to_string(c.nWidth);
        EXPECT_FLOAT_EQ(pPicture->GetBaseScale(), c.fScale) << label;
        // The pulse is a tenth of the base scale, so a picture at half scale pulses by 0.05 and
        // one at full scale by 0.1; the movement keeps its proportion to the picture.
        EXPECT_FLOAT_EQ(pPicture->GetScalePulse(), 0.1f * c.fScale) << label;
        EXPECT_TRUE(pPicture->IsAnimated());
        // The layer may lay the picture out with a sprite object or with a plain one. With a
        // sprite object the found item's instance is set there, otherwise the control holds it
        // itself; the comparison covers both.
        const auto* pSprite = Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(pPicture->m_pPlaceObject);
        EXPECT_EQ(pSprite != nullptr ? pSprite->GetSpriteInstance() : pPicture->GetPicture(),
                  object.GetPictureInstance());
        pDialog->Destroy();
    }
}

TEST_F(GameDialogs, ADialogIsRaisedAboveTheInventoryOnlyWhenBothFit)
{
    CPartGame& part = Load();
    // The limits below follow from this height: 768 - 150 = 618 is what is left of the screen
    // above the inventory. A dialog 618 high still fits and is raised, one of 619 is not moved at
    // all. The raise of 55 equals half the inventory's 150 less the 20 passed in.
    ASSERT_EQ(part.GetFrame().GetInventoryHeight(), 150);
    EXPECT_EQ(part.GetDialogSteps().GetDialogRaise(20, 400), 55);
    EXPECT_EQ(part.GetDialogSteps().GetDialogRaise(20, 618), 55);
    EXPECT_EQ(part.GetDialogSteps().GetDialogRaise(20, 619), 0);
    EXPECT_EQ(part.GetDialogSteps().GetDialogRaise(20, 700), 0);
}

TEST_F(GameDialogs, TheUnderlayFadesOutLeavingAPuzzleAndInEnteringOne)
{
    CPartGame& part = Load();
    std::vector<std::string> calls;
    CRefPtr<CQuestLogicObject> pPuzzle(new TestSupport::CRecordingLogicObject(nullptr, calls));
    // Two changes are needed so that the transition has a previous location known to the test: the
    // first makes "from" current, the second makes it the previous one.
    CQuestLocationController& from = Enter(part, 1);
    CQuestLocationController& to = Enter(part, 2);
    ASSERT_EQ(part.GetTransition().GetPrevious(), &from);
    EXPECT_FLOAT_EQ(part.GetDialogSteps().GetDialogUnderlayAlpha(), 0.0f);

    // The fade tween stands at 0.25 of its way from 1 to 0.
    part.GetTransition().StartTweens(nullptr);
    for (int i = 0; i < 2; ++i)
        part.GetTransition().AddTween(0.25f, 0.25f, 0.0, 1.0);
    from.SetActiveLogicObject(pPuzzle.Get());
    // With the puzzle in the location being left the underlay follows the fade, 0.6 * 0.25 = 0.15.
    // With the puzzle in the one being entered it follows the rest of it, 0.6 * 0.75 = 0.45. Once
    // the transition has ended it stands at its full 0.6.
    EXPECT_FLOAT_EQ(part.GetDialogSteps().GetDialogUnderlayAlpha(), 0.6f * 0.25f);
    // The puzzle is moved over rather than set in both locations, so that each of the two checks
    // sees one side of the transition alone.
    from.SetActiveLogicObject(nullptr);
    to.SetActiveLogicObject(pPuzzle.Get());
    EXPECT_FLOAT_EQ(part.GetDialogSteps().GetDialogUnderlayAlpha(), 0.6f * 0.75f);
    part.GetTransition().End();
    EXPECT_FLOAT_EQ(part.GetDialogSteps().GetDialogUnderlayAlpha(), 0.6f);
    // The part lives on until TearDown, while the puzzle belongs to this test's body, so the
    // location must let go of it here.
    to.SetActiveLogicObject(nullptr);
}

// --- Character dialog ---

// Message blocks m1 -> m2 -> act, with m2 leading back to m1, and m1 hiding the person "hero" (flag bit 4).
class CharacterDialog : public GameDialogs {
protected:
    void SetUp() override
    {
        // The base's SetUp comes first for the content settings. The logic below is built in a
        // document of the fixture's own and is not part of the loaded chapter; Open() ties it to
        // the part.
        GameDialogs::SetUp();
        m_pLayer = TestSupport::AddLayer(m_document);
        m_pM1 = TestSupport::AddBlock(m_document, m_pLayer, m_document.CreateMessageBlock(), "m1");
        m_pM2 = TestSupport::AddBlock(m_document, m_pLayer, m_document.CreateMessageBlock(), "m2");
        m_pAct = TestSupport::AddBlock(m_document, m_pLayer, m_document.CreateActionBlock(), "act");
        m_pHero = TestSupport::AddBlock(m_document, m_pLayer, m_document.CreateObjectBlock(), "hero");
        TestSupport::SetString(m_pM1->m_properties, "MessageTextID", "M1");
        TestSupport::Wire(m_document, m_pM1, 1, m_pM2, 0);
        // The last argument is the connector's flags: 0x10 is bit 4, which hides the person. The
        // connector starts at the same output of m1 as the one to m2, so ending m1 concerns both.
        TestSupport::Wire(m_document, m_pM1, 1, m_pHero, 0, 0x10);
        TestSupport::Wire(m_document, m_pM2, 1, m_pAct, 0);
        // Closes a ring, m1 to m2 to m1. A walk along the messages has to remember where it has
        // been, or it would not end.
        TestSupport::Wire(m_document, m_pM2, 1, m_pM1, 0);
    }
    // The dialog of the message "Hello" of m1 with the voice "M1", on a loaded chapter stepped by hand or, with
    // bFrames, on a started one that the application's main loop runs.
    CDialogsPart& Open(bool bFrames = false)
    {
        CDialogsPart& part = bFrames ? Run() : Load();
        // Drops what the load or the chapter's start has executed, so the tests see the connectors
        // of the messages alone.
        part.m_executed.clear();
        // The bank must be in place before PlayMessageVoice below, which looks the voice "M1" up
        // in it and raises an error when it finds none.
        m_pBank = std::make_unique<TestSupport::CScriptedMusicBank>(
            std::vector<TestSupport::CScriptedMusicBank::SPart>{{"chapter1", {"M1", "cursor_over_book"}, {}}});
        part.GetResources().SetChapterBank(m_pBank->Open("chapter1"));
        m_pHeroObject = std::make_unique<CQuestObject>(&part, m_pHero, nullptr);
        // The block marks the object a person.
        TestSupport::SetBool(m_pHero->m_properties, "Person", true);
        // Stands after SetBool because it is this call that reads the block's settings into the
        // object; a property set later would go unnoticed.
        part.GetLoader().ReadObjectSettings(*m_pHeroObject);
        // Ties the block to the object, so that a connector that leads to the block finds the
        // person to show or hide.
        part.GetControllerTable().Register(m_pHero, m_pHeroObject.get());
        m_pController = std::make_unique<CQuestMessageController>(&part, m_pM1);
        part.ShowPersonMessage("Hello", m_pController.get(), true, false, nullptr);
        part.PlayMessageVoice("M1");
        // Both ways let two seconds pass, so callers get the dialog fully shown.
        if (bFrames)
            Frames(2.0);
        else
            Settle();
        return part;
    }
    // The game part fires a connector of the chapter's logic that shows the person "hero" (flag bit 3).
    void ShowHero()
    {
        LogicSDK::CLogicBlock* pSource =
            TestSupport::AddBlock(m_document, m_pLayer, m_document.CreateActionBlock(), "show");
        // Goes to the connectors directly and past the recorder of CDialogsPart, so the person
        // really is shown and counted and m_executed gets no entry. Each call adds a source block
        // and a connector of its own.
        m_pPart->GetConnectors().ExecuteActionBlock(TestSupport::Wire(m_document, pSource, 1, m_pHero, 0, 0x08), false,
                                                    -1, true, false, false, m_fNow, 0.0);
    }
    // The sound driver's buffers of the voice "M1" sound, or stand still.
    void SoundVoice(bool bSounding)
    {
        // The sample is looked up by the voice's name in the bank that Open() has set, so this
        // works after Open() and while that bank is in use.
        const Engine::Sound::CSampleBankSample* pSample =
            m_pPart->GetResources().GetChapterBank()->GetPart()->FindSample("M1");
        ASSERT_TRUE(pSample != nullptr && pSample->m_pSample != nullptr);
        // The state is written into every buffer of the sample, since the caller does not know
        // which of them plays the voice. The cast relies on the application under test using the
        // recording driver.
        for (int32_t i = 0; i < pSample->m_pSample->GetBufferCount(); ++i)
            static_cast<TestSupport::CRecordingSoundDriver::CRecordingBuffer*>(pSample->m_pSample->GetBuffer(i))
                ->m_nStopped = bSounding ? 0 : 1;
    }
    // The game part's steps over the seconds.
    void StepPart(double fSeconds)
    {
        // Unlike Step, this runs the part's whole update, so the dialog steps and the timers that
        // hang on them run too. The tolerance has the same purpose as in RunFrames.
        for (double t = 0.0; t < fSeconds - 1e-9; t += 0.1) {
            m_fNow += 0.1;
            m_pPart->StepUpdate(m_fNow, 0.1);
        }
    }
    // Repeats the base's release of the part and then frees the bank, in this order because the
    // part uses the bank's sounds. The hero object and the message controller, which the part
    // knows by plain pointers, are members and so go later still.
    void TearDown() override
    {
        m_app.SetCurrentState(nullptr);
        m_pPart = nullptr;
        m_pBank.reset();
    }

    // Declared above the hero object and the controller, which refer to its blocks, so it is
    // destroyed after them.
    LogicSDK::CLogicDocument m_document;
    LogicSDK::CLogicLayer* m_pLayer = nullptr;
    LogicSDK::CLogicBlock *m_pM1 = nullptr, *m_pM2 = nullptr, *m_pAct = nullptr, *m_pHero = nullptr;
    std::unique_ptr<TestSupport::CScriptedMusicBank> m_pBank;
    std::unique_ptr<CQuestObject> m_pHeroObject;
    std::unique_ptr<CQuestMessageController> m_pController;
};

TEST_F(CharacterDialog, OpeningBuildsTheBalloonAndKeepsTheFirstMessageOfTheChain)
{
    CDialogsPart& part = Open();
    ASSERT_TRUE(part.GetDialogs().GetCharacter());
    // Also shows that opening alone does not end the message: after the two seconds Open() has let
    // pass, the dialog still stands there and waits.
    EXPECT_TRUE(part.GetDialogs().GetCharacter()->IsFullyShown());
    EXPECT_EQ(part.GetDialogs().GetCharacter()->GetChildByID(1002)->GetText(), CString("Hello"));
    auto* pBalloon =
        Engine::DynamicCast<CPuzzleBaloonStatic>(part.GetDialogs().GetCharacter()->GetChildByID(1005).Get());
    ASSERT_NE(pBalloon, nullptr);
    EXPECT_EQ(pBalloon->GetTailPos(), 1);
    EXPECT_NE(pBalloon->GetTailPiece(2), nullptr);
    EXPECT_EQ(part.GetMessages().GetMessageId(), CString("M1"));
    EXPECT_EQ(part.GetMessages().GetVoiceId(), CString("M1"));
    // The voice was found in the chapter's bank. No location has been entered, so there was no
    // location bank to prefer.
    EXPECT_FALSE(part.GetMessages().IsVoiceInLocationBank());
    EXPECT_EQ(Sounds(), (CStrings{"character_dialog_open"}));
    EXPECT_NE(part.GetHud().GetHudDialog()->m_nStyle & Controls::STYLE_INPUT_BLOCKED, 0u);
}

// The persons shown stay counted while a character dialog is open and for half a second after the last one; a
// dialog opened in between starts that half second again.
TEST_F(CharacterDialog, AnOpenCharacterDialogKeepsThePartBusyAndTheShownPersonsCounted)
{
    CDialogsPart& part = Open();
    EXPECT_TRUE(part.CPartGame::IsBusy());
    ShowHero();
    ShowHero();
    // Counts the showings, not different persons: showing the same hero twice gives 2.
    ASSERT_EQ(part.GetMessages().GetCharactersShown(), 2);
    EXPECT_EQ(TestSupport::ErrorOf([&] { StepPart(1.0); }), "");
    EXPECT_TRUE(part.GetDialogs().GetCharacter());
    EXPECT_EQ(part.GetMessages().GetCharactersShown(), 2);

    // Its end hides the person its connector names.
    part.GetDialogSteps().CloseCharacterDialog(m_fNow, false);
    EXPECT_EQ(part.GetMessages().GetCharactersShown(), 1);
    StepPart(0.3);
    EXPECT_EQ(part.GetMessages().GetCharactersShown(), 1);
    // A local controller for m2, whose connectors hide no one, so the second dialog does not
    // change the count by itself. The dialog is closed again before the controller leaves its
    // scope.
    CQuestMessageController next(&part, m_pM2);
    part.ShowPersonMessage("Again", &next, true, false, nullptr);
    StepPart(0.1);
    part.GetDialogSteps().CloseCharacterDialog(m_fNow, false);
    StepPart(0.3);
    // 0.3 s after the second close, but 0.7 s after the first: had the wait not started again, the
    // count would be 0 here. The next 0.5 s bring it to 0.8 s, past the half second.
    EXPECT_EQ(part.GetMessages().GetCharactersShown(), 1) << "the half second started again with the dialog";
    StepPart(0.5);
    EXPECT_EQ(part.GetMessages().GetCharactersShown(), 0);
}

TEST_F(CharacterDialog, TheFrameShowsTheTalkingFaceWithItsLipsAtTheVoicesLevel)
{
    CDialogsPart& part = Open();
    TestSupport::CPlaceBuilder common;
    common.Layer("hero_face");
    common.Group("lips").Object("mouth").Sprite(1).InGroup(0);
    part.GetResources().SetCommonPlace(CRefPtr<PlaceSDK::CPlaceFile>(common.File()));
    PlaceSDK::CPlaceObject& lips = common.File()->FindLayer("hero_face")->FindObject("lips")->GetObject();
    // Hidden beforehand, so that finding the flag cleared after the drawing proves that the
    // drawing showed the lips.
    lips.SetFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN, true);
    part.GetMessages().SetAvatarName("hero_face");
    // The voice starts with the shown dialog's first step and sounds for two more: the lips open to 0.4.
    bool bBusy = false;
    part.GetDialogSteps().UpdateCharacterDialog(false, bBusy, 0.0, 0.1);
    SoundVoice(true);
    for (int i = 0; i < 2; ++i)
        part.GetDialogSteps().UpdateCharacterDialog(false, bBusy, 0.0, 0.1);
    // The first update starts the voice and leaves the lips closed; the two that follow open them
    // by 0.2 each, two per second over 0.1 s.
    ASSERT_FLOAT_EQ(part.GetMessages().GetLips(), 0.4f);
    // Half faded: the face would go through the shared target, which this device cannot make. The hide eases in
    // from full alpha, at half after 1 / sqrt(2) of its time.
    CPuzzleDlg& dialog = *part.GetDialogs().GetCharacter();
    dialog.Hide();
    // Lets the hide take its start time, so that the following step is measured from the start of
    // the fade.
    Step(0.0);
    // The alpha falls as 1 - t * t over the fade. With t = sqrt(0.5), about 0.707, t * t is 0.5
    // and so is the alpha.
    Step(dialog.GetShowDuration() * std::sqrt(0.5));
    ASSERT_NEAR(dialog.GetAlpha(), 0.5f, 1e-4f);
    EXPECT_EQ(TestSupport::ErrorOf([&] { part.GetRenderer().DrawCharacterDialog(); }), "");
    EXPECT_FALSE(lips.GetFlags() & PlaceSDK::CPlaceObject::FLAG_HIDDEN);
    auto& group = dynamic_cast<PlaceSDK::CPlaceGroupObject&>(lips);
    ASSERT_EQ(group.GetChildCount(), 1);
    // The mouth's alpha is the lips' level: 0.4 as reached above, not lowered by the dialog's own
    // half-faded alpha.
    EXPECT_FLOAT_EQ(group.GetChild(0)->GetColor().a, 0.4f);
    // The place was built by a local builder, while the part lives until TearDown, so it is taken
    // out again.
    part.GetResources().SetCommonPlace(nullptr);
}

TEST_F(CharacterDialog, AVoiceInNeitherBankIsFatalAndNamesTheLocationsBank)
{
    CDialogsPart& part = Open();
    TestSupport::CLogCapture log;
    // No location has been entered yet, so the name of the bank ends after the underscore. Once
    // location 1 is entered its name follows, which makes the two messages differ.
    EXPECT_EQ(TestSupport::ErrorOf([&] { part.PlayMessageVoice("NOPE"); }),
              "ERROR! Message sample not found. ID: NOPE. Sample bank part: chapter1_");
    Enter(part, 1);
    EXPECT_EQ(TestSupport::ErrorOf([&] { part.PlayMessageVoice("NOPE"); }),
              "ERROR! Message sample not found. ID: NOPE. Sample bank part: chapter1_location1");
    const std::vector<std::string> lines = log.Lines();
    // The error is raised and also logged; counting the lines makes sure that it is logged once
    // and not at several levels.
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "ERROR! Message sample not found. ID: NOPE. Sample bank part: chapter1_location1"),
              1);
}

TEST_F(CharacterDialog, LipsFallByTwoPerSecondWithoutAVoice)
{
    CDialogsPart& part = Open();
    bool bBusy = false;
    // The voice sounds for a second: the lips open wide.
    part.GetDialogSteps().UpdateCharacterDialog(false, bBusy, 0.0, 0.1);
    SoundVoice(true);
    // Ten updates of 0.2 would add up to 2.0; the level stops at 1.0. On the way down one silent
    // update gives 1.0 - 0.2 = 0.8, and ten more stop at 0.0 instead of going below.
    for (int i = 0; i < 10; ++i)
        part.GetDialogSteps().UpdateCharacterDialog(false, bBusy, 0.0, 0.1);
    ASSERT_FLOAT_EQ(part.GetMessages().GetLips(), 1.0f);
    SoundVoice(false);
    part.GetDialogSteps().UpdateCharacterDialog(false, bBusy, 0.0, 0.1);
    EXPECT_FLOAT_EQ(part.GetMessages().GetLips(), 0.8f);
    EXPECT_TRUE(bBusy);
    for (int i = 0; i < 10; ++i)
        part.GetDialogSteps().UpdateCharacterDialog(false, bBusy, 0.0, 0.1);
    EXPECT_FLOAT_EQ(part.GetMessages().GetLips(), 0.0f);
}

TEST_F(CharacterDialog, AClickOnThePauseButtonOrTheSkipControlDoesNotAnswer)
{
    CDialogsPart& part = Open();
    bool bBusy = false;
    for (CRefPtr<Controls::CBaseControl> pControl :
         {part.GetHud().GetMenuButtonDialog()->GetChildByID(1001), part.GetDialogs().GetCharacter()->GetChildByID(1003)}) {
        // A click counts as an answer unless the pointer is over one of these two controls, so the
        // hover is set directly on the desktop and the click is given to the update as its first
        // argument.
        Desktop()->SetHover(pControl.Get());
        part.GetDialogSteps().UpdateCharacterDialog(true, bBusy, 0.0, 0.1);
        // Still fully shown means that no fade has begun. The same click with nothing under the
        // pointer starts it, which shows that it was the hover that held it back.
        EXPECT_TRUE(part.GetDialogs().GetCharacter()->IsFullyShown());
    }
    Desktop()->SetHover(nullptr);
    part.GetDialogSteps().UpdateCharacterDialog(true, bBusy, 0.0, 0.1);
    EXPECT_TRUE(part.GetDialogs().GetCharacter()->IsHideRequested());
}

TEST_F(CharacterDialog, DoneRunsThePersonHidingConnectorAtCloseAndNotAgain)
{
    TestSupport::CLogCapture log;
    // The logger is shared by the whole process, so the setting is turned off again at the end of
    // the test. It has to be on before the dialog closes, when the line is written.
    Engine::CLogger::GetInstance().SetSurveyLogging(true);
    CDialogsPart& part = Open();
    ShowHero();
    bool bBusy = false;
    part.GetDialogSteps().UpdateCharacterDialog(true, bBusy, 0.0, 0.1);
    // The person's connector runs at the answer, while the dialog still fades; the connector to
    // the next message waits until it has closed. The list after the close shows that the first is
    // not run a second time.
    EXPECT_EQ(part.m_executed, (CStrings{"m1>hero"}));
    Settle();
    // Set just before the closing update, because the log line takes the play time at the close.
    // The 7.9 seconds are cut to 7 and not rounded to 8.
    part.GetProgress().RestorePlayTime(7.9);
    part.GetDialogSteps().UpdateCharacterDialog(false, bBusy, 0.0, 0.1);
    EXPECT_FALSE(part.GetDialogs().GetCharacter());
    EXPECT_EQ(part.m_executed, (CStrings{"m1>hero", "m1>m2"}));
    EXPECT_EQ(part.GetMessages().GetCharactersShown(), 0);
    EXPECT_TRUE(part.GetMessages().GetVoiceId().IsEmpty());
    EXPECT_EQ(part.GetHud().GetHudDialog()->m_nStyle & Controls::STYLE_INPUT_BLOCKED, 0u);
    const std::vector<std::string> lines = log.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "SURVEY: CHAPTER1_DIALOG_<M1>_DONE_TIME_7 = 0.000000"),
              lines.end());
    Engine::CLogger::GetInstance().SetSurveyLogging(false);
}

TEST_F(CharacterDialog, SkippingWalksTheChainOnceRunningWhatLiesBehindAndThePersonConnectorAgain)
{
    TestSupport::CLogCapture log;
    Engine::CLogger::GetInstance().SetSurveyLogging(true);
    CDialogsPart& part = Open(true);
    // The click comes at 3.5 s and the dialog closes about a second later, at some 4.5 s, which
    // the log line cuts to 4.
    part.GetProgress().RestorePlayTime(3.5);
    // "Skip".
    Click(part.GetDialogs().GetCharacter()->GetChildByID(1003));
    // The mark is set at the click, while the dialog still fades; the walk along the chain follows
    // when it closes.
    EXPECT_TRUE(part.GetMessages().WasSkipped());
    for (int i = 0; i < 200 && part.GetDialogs().GetCharacter(); ++i)
        Frames(0.02);
    // m2 leads back to m1: the walk ends there instead of going round.
    EXPECT_EQ(part.m_executed, (CStrings{"m1>hero", "m2>act", "m1>hero"}));
    // The walk's result above reads like this: "m1>hero" ran at the click; at the close the walk
    // passes from m1 through the message m2 without recording that connector, runs "m2>act", stops
    // at m1, which it has seen, and runs the person's connector of m1 again.
    EXPECT_FALSE(part.GetDialogs().GetCharacter());
    const std::vector<std::string> lines = log.Lines();
    // The play time at the close, its fade of a second after the click.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "SURVEY: CHAPTER1_DIALOG_<M1>_SKIP_TIME_4 = 0.000000"),
              lines.end());
    Engine::CLogger::GetInstance().SetSurveyLogging(false);
}

TEST_F(CharacterDialog, ASaveClosesAFadingDialogAtOnceAndItsMessageContinuesButLeavesAShownOne)
{
    CDialogsPart& part = Open(true);
    // The messages are blocks of the chapter's logic, which the record names.
    part.GetChapter().SetChapterDocument(m_document, "logic/chapter1.logic");
    part.m_executed.clear();
    // The dialog is fully shown here and waits for the player. Settling must not answer for him,
    // so nothing is closed and nothing is run.
    part.GetNavigation().SettleForSave(false);
    ASSERT_TRUE(part.GetDialogs().GetCharacter()) << "a shown dialog waits in the record";
    EXPECT_TRUE(part.m_executed.empty());

    // Skipped, the chain runs through to what lies behind the messages.
    Click(part.GetDialogs().GetCharacter()->GetChildByID(1003));
    ASSERT_TRUE(part.GetDialogs().GetCharacter()->IsFading());
    // The click has already run "m1>hero" once. Clearing the list here leaves in it just what
    // settling for the save runs.
    part.m_executed.clear();
    part.GetNavigation().SettleForSave(false);
    EXPECT_FALSE(part.GetDialogs().GetCharacter());
    EXPECT_TRUE(part.GetMessages().GetAvatarName().IsEmpty());
    EXPECT_EQ(part.GetHud().GetHudDialog()->m_nStyle & Controls::STYLE_INPUT_BLOCKED, 0u);
    EXPECT_EQ(part.m_executed, (CStrings{"m2>act", "m1>hero"}));
    // Closing and continuing both happen inside SettleForSave, so no continuation is left over
    // that a save could miss.
    EXPECT_FALSE(part.GetMessages().IsContinuing());
}

TEST_F(CharacterDialog, ALocationChangeWaitsForTheBooksTheGuidePictureAndAMessage)
{
    // The road's content shows the pause button from the start.
    m_chapter.bRoadDialogs = true;
    // Loaded and stepped by hand, so the part does not take answers by itself and each dialog can
    // be closed at a chosen point between the checks.
    CDialogsPart& part = Open();
    EXPECT_FALSE(part.GetNavigation().PrepareLocationChange(false, 0.0, 0.0)) << "a message is on";
    part.GetDialogSteps().CloseCharacterDialog(m_fNow, false);
    // The menu button pressed through the window: the change drops the answer.
    m_app.UseMainLoopFrames();
    Click(part.GetHud().GetMenuButtonDialog()->GetChildByID(1001));
    ASSERT_EQ(part.GetHud().GetMenuButtonDialog()->GetMenuButtonResult(), 1001);
    // Preparing a change succeeds now that the message is gone, and it also clears the menu
    // button's answer. An answer kept over the change would open the menu in the new location.
    EXPECT_TRUE(part.GetNavigation().PrepareLocationChange(false, 0.0, 0.0));
    EXPECT_EQ(part.GetHud().GetMenuButtonDialog()->GetMenuButtonResult(), 0);

    bool bBusy = false;
    part.OpenNotebook();
    ASSERT_TRUE(part.GetDialogs().GetNotebook());
    EXPECT_FALSE(part.GetNavigation().PrepareLocationChange(false, 0.0, 0.0)) << "the notebook is open";
    part.GetDialogs().GetNotebook()->Hide();
    Settle();
    part.GetDialogSteps().UpdateNotebook(bBusy, 0.0, 0.1);
    ASSERT_FALSE(part.GetDialogs().GetNotebook());
    EXPECT_TRUE(part.GetNavigation().PrepareLocationChange(false, 0.0, 0.0));

    part.GetDialogSteps().OpenGuideBook();
    Settle();
    ASSERT_TRUE(part.GetDialogs().GetGuide());
    EXPECT_FALSE(part.GetNavigation().PrepareLocationChange(false, 0.0, 0.0)) << "the guide is open";
    part.GetDialogSteps().OpenGuidePicture(0);
    Settle();
    ASSERT_TRUE(part.GetDialogs().GetGuidePicture());
    EXPECT_FALSE(part.GetNavigation().PrepareLocationChange(false, 0.0, 0.0)) << "the guide's picture is open";
    // A click outside the picture closes it, then the guide goes.
    SetMouse(1000, 700, true, false);
    // The first update takes the click and starts to hide the picture; after the button is
    // released and the fade has ended, the second one drops it. The guide is left open, so the
    // change still has to wait.
    part.GetDialogSteps().UpdateGuide(bBusy, 0.0, 0.1);
    SetMouse(1000, 700, false, false);
    Settle();
    part.GetDialogSteps().UpdateGuide(bBusy, 0.0, 0.1);
    ASSERT_FALSE(part.GetDialogs().GetGuidePicture());
    EXPECT_FALSE(part.GetNavigation().PrepareLocationChange(false, 0.0, 0.0)) << "the guide is still open";
    part.GetDialogs().GetGuide()->Hide();
    Settle();
    part.GetDialogSteps().UpdateGuide(bBusy, 0.0, 0.1);
    ASSERT_FALSE(part.GetDialogs().GetGuide());
    EXPECT_TRUE(part.GetNavigation().PrepareLocationChange(false, 0.0, 0.0));
}

// --- HUD message ---

TEST_F(GameDialogs, TheHudMessageFadesInHoldsAndFadesOut)
{
    CDialogsPart& part = Load();
    struct SCase {
        // The time left for the message, counted down from 3 and on below zero. At 2.75 it has
        // been up for 0.25 s of its 0.5 s fade-in, so the alpha is 0.5. Below zero it fades out
        // over one second: -0.25 gives 0.75, -1.0 gives 0. With hold it stays at 1.0 until -1.0
        // and then goes at once.
        float t;
        bool bHold;
        float g;
    };
    // "message_max_show_time" 3, "message_fade_in_time" 0.5.
    for (const SCase& c : {SCase{2.75f, false, 0.5f}, SCase{1.0f, false, 1.0f}, SCase{-0.25f, false, 0.75f},
                           SCase{-1.0f, false, 0.0f}, SCase{-0.25f, true, 1.0f}, SCase{-1.0f, true, 0.0f},
                           SCase{2.75f, true, 0.5f}}) {
        // The failure text asks to stay up (or not) as a use's feedback asks.
        part.GetLogicHost().ShowFailFeedback("", c.bHold ? 1 : 0, 0);
        part.GetMessages().SetFloatingTime(c.t);
        // A step of 0.0 applies the fade without moving the time, so the values belong to exactly
        // the time set above. The result is what is left for the text beneath, 1 - alpha.
        const float o = part.GetDialogSteps().UpdateMessageFade(0.0);
        const std::string label = std::to_string(c.t) + (c.bHold ? " hold" : "");
        CRefPtr<Controls::CBaseControl> pText = part.GetHud().GetHudDialog()->GetChildByID(1006);
        EXPECT_FLOAT_EQ(pText->m_Color.a, c.g) << label;
        EXPECT_EQ((pText->m_nStyle & Controls::STYLE_VISIBLE) != 0, c.g != 0.0f) << label;
        EXPECT_FLOAT_EQ(o, 1.0f - c.g) << label;
        CRefPtr<Controls::CBaseControl> pGiving = part.GetHud().GetHudDialog()->GetChildByID(1007);
        EXPECT_FLOAT_EQ(pGiving->m_Color.a, 1.0f - c.g) << label;
        // The text beneath takes no input as long as the message can be seen at all, even at a low
        // alpha; it is free again just at alpha 0.
        EXPECT_EQ((pGiving->m_nStyle & Controls::STYLE_INPUT_BLOCKED) != 0, c.g != 0.0f) << label;
    }
    part.GetLogicHost().ShowFailFeedback("", 0, 0);
    part.GetMessages().SetFloatingTime(0.5f);
    // Here time does pass: 0.5 - 0.25 leaves 0.25.
    part.GetDialogSteps().UpdateMessageFade(0.25);
    EXPECT_FLOAT_EQ(part.GetMessages().GetFloatingTime(), 0.25f);
}

// --- Balloons and results ---

TEST_F(GameDialogs, TheHintBalloonStandsAtItsCornerForEachPlacement)
{
    CDialogsPart& part = Run();
    Frames(1.0);
    struct SCase {
        bool bUsePoint, bKeep, bAbove, bHigh;
        // Expected corners for the point (500, 400). High: centred across and 180 up, 220. Above:
        // the lower edge at the point, 400 - 100 = 300. Keep: the corner at the point itself. None
        // of them: centred on it, (400, 350). Without the point it is centred on the screen, (412,
        // 334), and raised by 75, half the inventory's height, to 259.
        int32_t nLeft, nTop;
    };
    // The balloon is 200 x 100.
    for (const SCase& c : {SCase{true, false, false, true, 400, 220}, SCase{true, false, true, false, 400, 300},
                           SCase{true, true, false, false, 500, 400}, SCase{true, false, false, false, 400, 350},
                           SCase{false, false, false, false, 412, 259}}) {
        // The balloon of the pass before is still open; showing another one puts the new one in
        // its place, so no closing is needed between the cases.
        part.GetDialogSteps().ShowHintBalloon("Hi", c.bUsePoint, c.bKeep, c.bAbove, 3, c.bHigh, 500, 400);
        ASSERT_TRUE(part.GetDialogs().GetHintBalloon());
        EXPECT_EQ(part.GetDialogs().GetHintBalloon()->m_rcWindow.left, c.nLeft) << c.nLeft << " " << c.nTop;
        EXPECT_EQ(part.GetDialogs().GetHintBalloon()->m_rcWindow.top, c.nTop) << c.nLeft << " " << c.nTop;
        EXPECT_EQ(part.GetDialogs().GetHintBalloon()->GetChildByID(1002)->GetText(), CString("Hi"));
        EXPECT_TRUE(part.GetDialogs().GetHintBalloon()->IsShowRequested());
    }
    Frames(1.2);
    Click(part.GetDialogs().GetHintBalloon()->GetChildByID(1002));
    ASSERT_TRUE(part.GetDialogs().GetHintBalloon());
    EXPECT_TRUE(part.GetDialogs().GetHintBalloon()->IsHideRequested());
    Frames(1.5);
    EXPECT_FALSE(part.GetDialogs().GetHintBalloon());
    EXPECT_EQ(part.GetHud().GetHudDialog()->m_nStyle & Controls::STYLE_INPUT_BLOCKED, 0u);
}

TEST_F(GameDialogs, TheCoinsBalloonShowsOncePerProfileAndNeverInAutomaticPlay)
{
    CQuestProfile& profile = m_app.AddActiveProfile();
    CDialogsPart& part = Load();
    m_app.SetAutoPlayActive(true);
    part.ShowHintCoinsTip();
    EXPECT_FALSE(part.GetDialogs().GetHintBalloon());
    // Automatic play does not use the tip up: the profile's mark stays unset, and the next call
    // without it shows the balloon.
    EXPECT_FALSE(profile.m_bHintCoinsTipShown);
    m_app.SetAutoPlayActive(false);
    part.ShowHintCoinsTip();
    ASSERT_TRUE(part.GetDialogs().GetHintBalloon());
    EXPECT_EQ(part.GetDialogs().GetHintBalloon()->GetChildByID(1002)->GetText(), CString("Coins buy trophies"));
    EXPECT_TRUE(profile.m_bHintCoinsTipShown);
    part.GetDialogs().GetHintBalloon()->Hide();
    Settle();
    part.GetDialogSteps().UpdateHintBalloon();
    ASSERT_FALSE(part.GetDialogs().GetHintBalloon());
    // The balloon has been closed and dropped, so it is the profile's mark alone that holds the
    // tip back now.
    part.ShowHintCoinsTip();
    EXPECT_FALSE(part.GetDialogs().GetHintBalloon());
}

TEST_F(GameDialogs, TheLocationCompleteCountdownWaitsWhileBusyThenOpensAndLogs)
{
    TestSupport::CLogCapture log;
    Engine::CLogger::GetInstance().SetSurveyLogging(true);
    // The content has its own value for this setting; it is left out so that the 0.5 seconds added
    // next are the ones read.
    m_chapter.omit.insert("location_complete_pause_before_go_to_map");
    m_chapter.settings.emplace_back("location_complete_pause_before_go_to_map", "0.5");
    CDialogsPart& part = Load();
    Enter(part, 1);
    part.GetNavigation().OnLocationComplete(part.GetChapter().GetLocations()[1]);
    ASSERT_TRUE(part.GetDialogs().IsLocationCompletePending());
    // The player reads the strategy guide meanwhile: the game part is busy until it closes.
    OpenGuideWhileBusy(part);
    // One second would be twice the delay, yet the full 0.5 remains: time does not count while the
    // part is busy.
    part.GetDialogSteps().UpdateLocationComplete(1.0);
    EXPECT_DOUBLE_EQ(part.GetDialogs().GetLocationCompleteDelay(), 0.5);
    CloseGuide(part);
    // Leaves 0.5 - 0.3 = 0.2 s, so nothing opens yet. The next 0.3 s go past zero and open the
    // dialog.
    part.GetDialogSteps().UpdateLocationComplete(0.3);
    EXPECT_FALSE(part.GetDialogs().GetLocationComplete());
    part.GetProgress().RestorePlayTime(12.5);
    part.GetDialogSteps().UpdateLocationComplete(0.3);
    ASSERT_TRUE(part.GetDialogs().GetLocationComplete());
    EXPECT_FALSE(part.GetDialogs().IsLocationCompletePending());
    EXPECT_TRUE(part.GetDialogs().GetLocationComplete()->IsShowRequested());
    EXPECT_EQ(part.GetDialogs().GetLocationComplete()->m_rcWindow.left, 512 - 200);
    // The screen's middle, less 75 for half the inventory's height of 150, less 100 for half the
    // dialog's: 209. The dialog is thus centred in the space above the inventory.
    EXPECT_EQ(part.GetDialogs().GetLocationComplete()->m_rcWindow.top, 384 - 75 - 100);
    const std::vector<std::string> lines = log.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "SURVEY: CHAPTER1_LOCATION_COMPLETE_DLG_LOCATION_<location1> = 12.500000"),
              lines.end());
    Engine::CLogger::GetInstance().SetSurveyLogging(false);
    // Starts as false, so the check shows that it is the dialog's update that reports the open
    // dialog as lying over the HUD.
    bool bOverHud = false;
    part.GetDialogSteps().UpdateLocationCompleteDialog(bOverHud, 0.0, 0.0);
    EXPECT_TRUE(bOverHud);
}

TEST_F(GameDialogs, TheLocationCompleteOkClosesAtTheSpeedOfAutomaticPlayOrInASecond)
{
    CDialogsPart& part = Run();
    Frames(1.0);
    for (bool bAuto : {true, false}) {
        SCOPED_TRACE(bAuto);
        part.GetNavigation().OnLocationComplete(nullptr);
        // The dialog opens after the content's delay, so frames are run until it is there, for at
        // most 200 frames or four seconds.
        for (int i = 0; i < 200 && !part.GetDialogs().GetLocationComplete(); ++i)
            Frames(0.02);
        ASSERT_TRUE(part.GetDialogs().GetLocationComplete());
        // A reference of the test's own: at automatic play's speed of 0.01 s the whole fade fits
        // into one frame of 20 ms, and the part may have dropped the dialog by the next line.
        const CRefPtr<CPuzzleDlg> pDialog = part.GetDialogs().GetLocationComplete();
        Frames(1.2);
        ASSERT_FALSE(pDialog->IsHideRequested()) << "the dialog waits for its OK";
        m_app.SetAutoPlayActive(bAuto);
        if (bAuto)
            Frames(0.02);  // automatic play answers by itself
        else
            Click(pDialog->GetChildByID(1001));  // "OK"
        m_app.SetAutoPlayActive(false);
        // Both states are accepted for the same reason: after automatic play's answer the dialog
        // can be hidden already, while after a click it is still fading.
        ASSERT_TRUE(pDialog->IsHideRequested() || pDialog->IsHidden());
        EXPECT_FLOAT_EQ(pDialog->GetShowDuration(), bAuto ? 0.01f : 1.0f);
        for (int i = 0; i < 200 && part.GetDialogs().GetLocationComplete(); ++i)
            Frames(0.02);
        EXPECT_FALSE(part.GetDialogs().GetLocationComplete());
        EXPECT_EQ(part.GetHud().GetHudDialog()->m_nStyle & Controls::STYLE_INPUT_BLOCKED, 0u);
    }
}

TEST_F(GameDialogs, ClosingTheHiddenResultReleasesTheConnectorsWaitingForIt)
{
    CDialogsPart& part = Run();
    Frames(1.0);
    LogicSDK::CLogicDocument document;
    LogicSDK::CLogicLayer* pLayer = TestSupport::AddLayer(document);
    LogicSDK::CLogicBlock* pA = TestSupport::AddBlock(document, pLayer, document.CreateActionBlock(), "a");
    LogicSDK::CLogicBlock* pB = TestSupport::AddBlock(document, pLayer, document.CreateActionBlock(), "b");
    // The connector waits for the result dialog.
    LogicSDK::CLogicConnector* pConnector = TestSupport::Wire(document, pA, 1, pB, 0);
    TestSupport::SetBool(pConnector->m_properties, "WaitForHiddenResultDlg", true);
    // Given to the connectors directly, so it is really processed: the property makes it wait in
    // the queue instead of reaching block b.
    part.GetConnectors().ExecuteActionBlock(pConnector, false, -1, true, false, false, 0.0, 0.0);
    ASSERT_EQ(part.GetPending().GetQueuedConnectorCount(), 1u);
    CPictureObject object(&part, 1, 10);
    part.GetHiddenScenes().OpenHiddenResultDialog(&object);
    ASSERT_TRUE(part.GetDialogs().GetHiddenResult());
    EXPECT_TRUE(part.GetDialogs().IsHiddenResultOpen());
    EXPECT_EQ(part.GetDialogs().GetHiddenResult()->GetFoundObject(), &object);
    Frames(1.2);
    // The entry's wait key stays 0 while the dialog is open and while it fades; it turns to -1
    // when the dialog has gone. The connector remains in the queue and is merely free to run from
    // then on.
    EXPECT_EQ(part.GetPending().GetQueuedConnector(0).nWaitKey, 0);
    // The item's picture, laid out by a plain object, has faded in.
    EXPECT_FLOAT_EQ(part.GetDialogs().GetHiddenResult()->GetChildByID(1002)->m_Color.a, 1.0f);
    // "OK".
    Click(part.GetDialogs().GetHiddenResult()->GetChildByID(1001));
    ASSERT_TRUE(part.GetDialogs().GetHiddenResult());
    EXPECT_EQ(part.GetPending().GetQueuedConnector(0).nWaitKey, 0) << "waits for the fade";
    for (int i = 0; i < 200 && part.GetDialogs().GetHiddenResult(); ++i)
        Frames(0.02);
    EXPECT_FALSE(part.GetDialogs().GetHiddenResult());
    EXPECT_FALSE(part.GetDialogs().IsHiddenResultOpen());
    // The loop above ends on the frame in which the dialog goes, so the entry is seen right after
    // its release.
    ASSERT_EQ(part.GetPending().GetQueuedConnectorCount(), 1u);
    EXPECT_EQ(part.GetPending().GetQueuedConnector(0).nWaitKey, -1);
}

// Escape tapped within one slow frame (down and up before the frame polls the keys, as when sparks or a loading
// chapter keep a frame long) opens the pause all the same.
TEST_F(GameDialogs, EscapeTappedWithinOneSlowFrameOpensThePause)
{
    CPartGame& part = Run();
    Frames(1.0);
    m_app.GetInput()->OnKeyDown(Engine::KEY_ESCAPE);
    m_app.GetInput()->OnKeyUp(Engine::KEY_ESCAPE);
    // Both messages have arrived before this frame, so a look at the key's present state would
    // find it up. The pause opens because the press itself is remembered until a frame has read
    // it.
    m_app.RunFrame(150);
    Frames(0.1);
    EXPECT_TRUE(part.GetDialogs().GetPause());
}

TEST_F(GameDialogs, CancellingTheOptionsRestoresTheVolumesOnlyWithAchievements)
{
    for (bool bAchievements : {true, false}) {
        SCOPED_TRACE(bAchievements);
        SLoadedChapter loaded(m_chapter, 0, bAchievements, true);
        CPartGame* pPart = loaded.pPart.Get();
        TestSupport::CGameTestApp& app = loaded.app;
        RunFrames(app, 1.0);
        CSoundManager& sound = CSoundManager::GetInstance();
        // Set before the options open, since these are the volumes that cancelling goes back to.
        // Different values for the two groups would show it if they were swapped.
        sound.SetGroup0Volume(0.5f);
        sound.SetGroup1Volume(0.25f);
        PressEscape(app);
        ASSERT_TRUE(pPart->GetDialogs().GetPause());
        RunFrames(app, 1.2);
        // "Options".
        ClickOn(app, pPart->GetDialogs().GetPause()->GetChildByID(1002));
        ASSERT_TRUE(pPart->GetDialogs().GetOptions());
        EXPECT_TRUE(pPart->GetDialogs().GetOptions()->IsOpenedInGame());
        // The slider runs in percent: the volume 0.5 stands at position 50.
        EXPECT_EQ(Engine::DynamicCast<Controls::CSlider>(pPart->GetDialogs().GetOptions()->GetChildByID(1503).Get())
                      ->m_nPosition,
                  50);
        // Stands for what moving the sliders does: the volumes change while the options are open,
        // and "Cancel" has to decide whether they stay.
        sound.SetGroup0Volume(0.9f);
        sound.SetGroup1Volume(0.9f);
        RunFrames(app, 1.2);
        // "Cancel".
        ClickOn(app, pPart->GetDialogs().GetOptions()->GetChildByID(1501));
        for (int i = 0; i < 200 && pPart->GetDialogs().GetOptions(); ++i)
            RunFrames(app, 0.02);
        EXPECT_FALSE(pPart->GetDialogs().GetOptions());
        EXPECT_FLOAT_EQ(sound.GetGroupVolume(0), bAchievements ? 0.5f : 0.9f);
        EXPECT_FLOAT_EQ(sound.GetGroupVolume(1), bAchievements ? 0.25f : 0.9f);
        // The sound manager is a single object for the whole process, so the volumes are put back
        // for the next pass and for other tests.
        sound.SetGroup0Volume(1.0f);
        sound.SetGroup1Volume(1.0f);
    }
}

TEST_F(GameDialogs, TheOptionsFullScreenSwitchLaysTheChapterOutAgainForItsScreen)
{
    // A chapter in a window of 1280 x 800; the switch to the full screen takes 1024 x 768.
    TestSupport::CTempDir dir;
    TestSupport::CGameTestApp app;
    app.ReadAchievementsSetting(false);
    // The mode is changed before the content is opened and the part is built, so the chapter is
    // laid out for 1280 x 800 from the beginning.
    Engine::Graphics::CVideoMode window = app.Graphics().GetVideoMode();
    window.m_nWidth = 1280;
    window.m_nHeight = 800;
    window.m_bFullscreen = false;
    ASSERT_TRUE(app.Graphics().ChangeVideoMode(window));
    AddMainScenes(m_chapter);
    Content::WriteChapterData(dir.Path(), m_chapter);
    app.OpenContent(dir.File("data"));
    CRefPtr<CPartGame> pPart(new CPartGame(&app, 0));
    app.UseMainLoopFrames();
    app.SetCurrentState(CRefPtr<Engine::CGameState>(pPart.Get()));
    pPart->GetNavigation().StartChapter(false);
    RunFrames(app, 1.0);
    PressEscape(app);
    ASSERT_TRUE(pPart->GetDialogs().GetPause());
    RunFrames(app, 1.2);
    // Compares middles instead of corners, so the checks do not depend on the pause's size: half
    // of 1280 x 800 is (640, 400), half of 1024 x 768 is (512, 384).
    const auto centreOf = [](const CPuzzleDlg& dialog) {
        return Engine::Geometry::CPoint{(dialog.m_rcWindow.left + dialog.m_rcWindow.right) / 2,
                                        (dialog.m_rcWindow.top + dialog.m_rcWindow.bottom) / 2};
    };
    EXPECT_EQ(centreOf(*pPart->GetDialogs().GetPause()), (Engine::Geometry::CPoint{640, 400}));

    // "Options": "Full screen" checked and "OK".
    ClickOn(app, pPart->GetDialogs().GetPause()->GetChildByID(1002));
    ASSERT_TRUE(pPart->GetDialogs().GetOptions());
    RunFrames(app, 1.2);
    ClickOn(app, pPart->GetDialogs().GetOptions()->GetChildByID(1502));
    ClickOn(app, pPart->GetDialogs().GetOptions()->GetChildByID(1500));
    for (int i = 0; i < 200 && pPart->GetDialogs().GetOptions(); ++i)
        RunFrames(app, 0.02);
    ASSERT_FALSE(pPart->GetDialogs().GetOptions());
    ASSERT_TRUE(app.Graphics().GetVideoMode().m_bFullscreen);
    ASSERT_EQ(app.Graphics().GetVideoMode().m_nWidth, 1024);
    // The pause, still open, stands in the middle of the new screen, and the play area is the new screen's.
    ASSERT_TRUE(pPart->GetDialogs().GetPause());
    EXPECT_EQ(centreOf(*pPart->GetDialogs().GetPause()), (Engine::Geometry::CPoint{512, 384}));
    // The pause could have been moved alone; this shows that the play area was laid out again as
    // well.
    EXPECT_EQ(pPart->GetFrame().GetPlayAreaSize(0), 1024);
    // This test has its own application, which the fixture's TearDown does not know, so the part
    // is released from it here, before the locals are destroyed.
    app.SetCurrentState(nullptr);
}

// --- Books ---

TEST_F(GameDialogs, NotebookAnswersSelectTabsAndSpreadsMoveByTwoWithASoundOnlyWhenTheyMove)
{
    CDialogsPart& part = Load();
    CNotebookSection& section = *part.GetNotebook()->GetSectionAt(0);
    // Five pages make the spreads 0, 2 and 4; a spread 6 would lie past the last page.
    for (const char* pName : {"p1", "p2", "p3", "p4", "p5"})
        section.AddPage(pName);
    part.OpenNotebook();
    ASSERT_TRUE(part.GetDialogs().GetNotebook());
    EXPECT_EQ(part.GetDialogs().GetNotebook()->GetShowEffect(), 3);
    ASSERT_NE(part.GetDialogs().GetNotebook()->GetBackground(), nullptr);
    EXPECT_STREQ(part.GetDialogs().GetNotebook()->GetBackground()->GetName().CStr(), "bg");
    Settle();
    bool bBusy = false;
    // The notebook's buttons pressed through the window; the game part's notebook step takes the answer.
    m_app.UseMainLoopFrames();
    // Marks the sounds, presses the button with the given number and lets the part take the
    // answer. It returns the spread together with the sounds of this one press, so that a turn
    // without its sound, or a sound without a turn, fails.
    const auto answer = [&](int32_t nAnswer) {
        ListSoundsFromNow();
        PressWithEnter(m_app, part.GetDialogs().GetNotebook()->GetChildByID(nAnswer));
        part.GetDialogSteps().UpdateNotebook(bBusy, 0.0, 0.1);
        return std::make_pair(section.GetSpread(), Sounds());
    };
    using CStep = std::pair<int32_t, CStrings>;
    // Forward the spread goes 0, 2, 4 and then stays at 4 without a sound; backward it goes 2, 0
    // and stays at 0, silent too.
    EXPECT_EQ(answer(1003), (CStep{2, {"page_turn"}}));
    EXPECT_EQ(answer(1003), (CStep{4, {"page_turn"}}));
    EXPECT_EQ(answer(1003), (CStep{4, {}}));
    EXPECT_EQ(answer(1002), (CStep{2, {"page_turn"}}));
    EXPECT_EQ(answer(1002), (CStep{0, {"page_turn"}}));
    EXPECT_EQ(answer(1002), (CStep{0, {}}));
    EXPECT_TRUE(bBusy);

    // The open tab's button takes no press: the tabs are pressed from the second on, the first last.
    BookCalls().clear();
    // The button numbers do not follow the order of the tabs: 1008 is the second tab and 1006 the
    // first. Each change redraws the window, and the record below has one entry for each press.
    for (const auto& [nAnswer, nTab] :
         {std::pair{1008, 1}, std::pair{1005, 2}, std::pair{1007, 3}, std::pair{1006, 0}}) {
        PressWithEnter(m_app, part.GetDialogs().GetNotebook()->GetChildByID(nAnswer));
        part.GetDialogSteps().UpdateNotebook(bBusy, 0.0, 0.1);
        EXPECT_EQ(part.GetNotebook()->GetCurrentSectionIndex(), nTab) << nAnswer;
    }
    EXPECT_EQ(BookCalls(), (CStrings{"notebook tab 1 page 0", "notebook tab 2 page 0", "notebook tab 3 page -1",
                                     "notebook tab 0 page 0"}));
}

TEST_F(GameDialogs, ANotebookAskedForWhileBusyOpensOnTheFirstFreeUpdate)
{
    CDialogsPart& part = Load();
    OpenGuideWhileBusy(part);
    part.OpenNotebook();
    EXPECT_FALSE(part.GetDialogs().GetNotebook());
    bool bBusy = false;
    // The request made by OpenNotebook is kept, not dropped: the update looks at it, finds the
    // part busy and leaves it for later. After the guide has closed the same call opens the
    // notebook and clears the request.
    part.GetDialogSteps().UpdateNotebook(bBusy, 0.0, 0.1);
    EXPECT_FALSE(part.GetDialogs().GetNotebook());
    CloseGuide(part);
    part.GetDialogSteps().UpdateNotebook(bBusy, 0.0, 0.1);
    EXPECT_TRUE(part.GetDialogs().GetNotebook());
    EXPECT_FALSE(part.GetDialogs().IsNotebookRequested());
}

TEST_F(GameDialogs, NotebookPagesAreTheGroupsBeforeTheCurrentChaptersMarker)
{
    CDialogsPart& part = Load();
    // Every case starts from the notebook as the chapter loaded it, its save loaded back: no history pages.
    ASSERT_EQ(part.GetNotebook()->FindSectionByName("hystory")->GetPageCount(), 0);
    CMemFile loaded;
    {
        // Stores the notebook; the inner block makes the archive go before the memory file is read
        // back below.
        CArchive archive(&loaded, true);
        part.GetNotebook()->Serialize(archive);
    }
    // The marker sought is "chapter" with the chapter's index plus one. For 0 "chapter1" comes
    // first, so there are no pages; for 1 "early" stands before "chapter2"; for 2 there is no
    // "chapter3", so all groups become pages and the marker "chapter2" is passed over.
    struct SCase {
        std::vector<const char*> objects;
        int32_t nChapter;
        CStrings pages;
    };
    for (const SCase& c : {SCase{{"chapter1", "early", "late"}, 0, {}},
                           SCase{{"early", "chapter2", "late"}, 1, {"early"}},
                           SCase{{"early", "chapter2", "late"}, 2, {"early", "late"}}}) {
        TestSupport::CPlaceBuilder place;
        place.Layer("hystory");
        for (const char* pName : c.objects) {
            // True when the name begins with "chapter": rfind from position 0 can match just
            // there. Markers are plain objects without a group, the other names become groups with
            // a text and a picture.
            if (std::string(pName).rfind("chapter", 0) == 0) {
                place.Object(pName);
                continue;
            }
            // Taken before the group is added, because the count of objects so far is the index
            // the group is about to get. The text and the picture refer to their group by this
            // index.
            const int32_t nGroup = place.Layer()->GetObjectCount();
            place.Group(pName);
            place.Object("text").String("Text", "HINT_BACK").At(5, 5).Size(50, 20).InGroup(nGroup);
            place.Object("picture").InGroup(nGroup);
        }
        part.GetResources().SetNotebookPlace(CRefPtr<PlaceSDK::CPlaceFile>(place.File()));
        CNotebookSection& section = *part.GetNotebook()->FindSectionByName("hystory");
        {
            // Reads the stored state anew in each pass, which takes away the pages that the pass
            // before has built; otherwise they would add up from case to case.
            CMemFile file(loaded.GetData(), static_cast<int>(loaded.GetSize()));
            CArchive archive(&file, false);
            part.GetNotebook()->Serialize(archive);
        }
        ASSERT_EQ(section.GetPageCount(), 0);
        part.GetDialogSteps().BuildNotebookPages(c.nChapter);
        CStrings pages;
        for (const CRefPtr<CNotebookPage>& pPage : section.GetPages()) {
            pages.push_back(pPage->GetName().CStr());
            // The group's two members end up in different lists: the text, looked up by its string
            // key, is the one block text, and the picture is the one graphic.
            ASSERT_EQ(pPage->GetBlockTexts().size(), 1u);
            EXPECT_EQ(pPage->GetBlockTexts()[0], CString("Click here to go back"));
            EXPECT_EQ(pPage->GetGraphics().size(), 1u);
        }
        EXPECT_EQ(pages, c.pages) << c.nChapter;
        // The place belongs to this pass's builder, so the part must not keep it into the next.
        part.GetResources().SetNotebookPlace(nullptr);
    }
}

TEST_F(GameDialogs, AClickOutsideTheGuidePictureClosesOnlyThePicture)
{
    // The guide's file holds one chapter of two pages after its table of contents.
    m_chapter.guideChapters = "<chapter><h2>Chapter</h2><page><ul><li>Look here</li></ul></page>"
                              "<page><ul><li>Then there</li></ul></page></chapter>";
    CDialogsPart& part = Load();
    part.GetDialogSteps().OpenGuideBook();
    ASSERT_TRUE(part.GetDialogs().GetGuide());
    EXPECT_EQ(Sounds(), (CStrings{"book_open"}));
    Settle();
    part.GetDialogSteps().OpenGuidePicture(0);
    Settle();
    bool bBusy = false;
    SetMouse(1000, 700, true, false);
    part.GetDialogSteps().UpdateGuide(bBusy, 0.0, 0.1);
    EXPECT_TRUE(part.GetDialogs().GetGuidePicture()->IsHideRequested());
    // Released before the next update, so that the press that closed the picture is not seen again
    // and taken for a click on the guide behind it.
    SetMouse(1000, 700, false, false);
    Settle();
    part.GetDialogSteps().UpdateGuide(bBusy, 0.0, 0.1);
    EXPECT_FALSE(part.GetDialogs().GetGuidePicture());
    ASSERT_TRUE(part.GetDialogs().GetGuide());
    EXPECT_TRUE(part.GetDialogs().GetGuide()->IsFullyShown());

    // A table entry jumps to its chapter's first page; the last page does not turn further; the contents button
    // goes back to the table from any page. The table's first entry, laid out by the load (the test's fonts measure
    // its text as nothing), leads to the chapter's first page.
    CStrategyGuide& guide = *part.GetWindows().GetStrategyGuide();
    // The table of contents comes first as page 0, then the chapter's two pages as 1 and 2, so the
    // entry's first page is 1.
    ASSERT_EQ(guide.GetPageCount(), 3);
    const auto* pContents = Engine::DynamicCast<CGuideTocPage>(guide.GetPageAt(0).Get());
    ASSERT_NE(pContents, nullptr);
    const CGuideTocEntry& entry = pContents->GetEntries().at(0);
    ASSERT_EQ(entry.GetFirstPage(), 1);
    // The entry is clicked where it is drawn: in the page, in the guide's window where the window stands.
    const Engine::Geometry::CVector2 page = part.GetDialogs().GetGuide()->GetPagePosition();
    const Engine::Geometry::CIntRect window = part.GetDialogs().GetGuide()->GetScreenOffset();
    // Adds up three origins: the window on the screen, the page in the window, and the entry's
    // middle in the page. The entry may be empty in width, so its middle is the spot to hit.
    const auto x =
        window.left + static_cast<int32_t>(page.x + (entry.GetRect().left + entry.GetRect().right) / 2.0f);
    const auto y =
        window.top + static_cast<int32_t>(page.y + (entry.GetRect().top + entry.GetRect().bottom) / 2.0f);
    // Up now and down before, which is a release: the entries of the table answer when the button
    // is let go, not when it goes down.
    SetMouse(x, y, false, true);
    part.GetDialogSteps().UpdateGuide(bBusy, 0.0, 0.1);
    EXPECT_EQ(guide.GetCurrentPageIndex(), 1);
    EXPECT_EQ(part.GetPointer().GetKind(), 12);
    SetMouse(x, y, false, false);
    // The guide's buttons clicked through the window; the game part's guide step takes the answer. The content's
    // window has no contents button (1102): it gets a plain button for it.
    CRefPtr<Controls::CButton> pContentsButton(new Controls::CButton());
    pContentsButton->Create(Desktop(), CRefPtr<Controls::CBaseControl>(part.GetDialogs().GetGuide().Get()), 300, 150,
                            60, 30, "Contents", Controls::STYLE_VISIBLE, 1102);
    m_app.UseMainLoopFrames();
    // The page's visible area lies over the lower part of the page buttons: "next" is clicked near its top.
    const CRefPtr<Controls::CBaseControl> pNext = part.GetDialogs().GetGuide()->GetChildByID(1003);
    // Screen coordinates: the button's middle across, and four pixels below its top edge, where
    // the page does not cover it.
    const Engine::Geometry::CVector2 next{TestSupport::CentreOf(*pNext).x,
                                          static_cast<float>(pNext->GetScreenOffset().top + 4)};
    ListSoundsFromNow();
    m_app.Click(next);
    part.GetDialogSteps().UpdateGuide(bBusy, 0.0, 0.1);
    // From page 1 the button leads to page 2 with a sound; pressed again on this last page it
    // changes nothing and is silent. The contents button then goes from 2 to 0 in one turn.
    EXPECT_EQ(guide.GetCurrentPageIndex(), 2);
    EXPECT_EQ(Sounds(), (CStrings{"page_turn"}));
    ListSoundsFromNow();
    m_app.Click(next);
    part.GetDialogSteps().UpdateGuide(bBusy, 0.0, 0.1);
    EXPECT_EQ(guide.GetCurrentPageIndex(), 2);
    EXPECT_EQ(Sounds(), CStrings{});
    ListSoundsFromNow();
    Click(part.GetDialogs().GetGuide()->GetChildByID(1102));
    part.GetDialogSteps().UpdateGuide(bBusy, 0.0, 0.1);
    EXPECT_EQ(guide.GetCurrentPageIndex(), 0);
    EXPECT_EQ(Sounds(), (CStrings{"page_turn"}));
}

// The guide and its picture lie over the play: a click into a hidden-object scene's exit area does not leave the
// scene while either is open.
TEST_F(GameDialogs, TheExitAreaOfAHiddenObjectSceneWaitsForTheGuideAndItsPicture)
{
    CDialogsPart& part = Load();
    CQuestLocationController* pScene = nullptr;
    // Searched by name, so the test does not depend on where the scene stands among the locations.
    // The assertion below catches content without it.
    for (CQuestLocationController* pLocation : part.GetChapter().GetLocations())
        if (pLocation->GetName() == CString("ho1"))
            pScene = pLocation;
    ASSERT_NE(pScene, nullptr);
    CPartGame::SLocationChange options;
    options.bInstant = true;
    part.GetLocationHost().ChangeLocation(pScene, options);
    const Engine::Geometry::CRect area{0.0f, 600.0f, 1024.0f, 768.0f};
    // The starting state: the point (500, 700) lies in the strip from 600 to 768 and counts as the
    // exit while nothing is open. Without this check the refusals below could have another cause.
    ASSERT_TRUE(part.GetInteraction().IsPointInExitArea(area, 500.0f, 700.0f));

    part.GetDialogSteps().OpenGuideBook();
    // The guide blocks the exit from the moment it opens, not from the end of its fade.
    EXPECT_FALSE(part.GetInteraction().IsPointInExitArea(area, 500.0f, 700.0f)) << "the guide is fading in";
    Settle();
    part.GetDialogSteps().OpenGuidePicture(0);
    Settle();
    EXPECT_FALSE(part.GetInteraction().IsPointInExitArea(area, 500.0f, 700.0f)) << "the guide and its picture are open";
    bool bBusy = false;
    // A click outside the picture closes it; the guide stays.
    SetMouse(1000, 700, true, false);
    part.GetDialogSteps().UpdateGuide(bBusy, 0.0, 0.1);
    SetMouse(1000, 700, false, false);
    Settle();
    part.GetDialogSteps().UpdateGuide(bBusy, 0.0, 0.1);
    ASSERT_FALSE(part.GetDialogs().GetGuidePicture());
    EXPECT_FALSE(part.GetInteraction().IsPointInExitArea(area, 500.0f, 700.0f)) << "the guide is still open";
    part.GetDialogs().GetGuide()->Hide();
    Settle();
    part.GetDialogSteps().UpdateGuide(bBusy, 0.0, 0.1);
    ASSERT_FALSE(part.GetDialogs().GetGuide());
    EXPECT_TRUE(part.GetInteraction().IsPointInExitArea(area, 500.0f, 700.0f));
}

// --- Combine ---

class CombineDialog : public GameDialogs {
protected:
    // The dialog of the message "Hello" of m1 with the voice "M1", on a loaded chapter stepped by hand or, with
    // bFrames, on a started one that the application's main loop runs.
    CDialogsPart& Open(bool bFrames = false)
    {
        CDialogsPart& part = bFrames ? Run() : Load();
        part.m_executed.clear();
        // Three items without logic blocks go into the inventory before the combine panel opens.
        // The inventory gets plain pointers, and the fixture stays the owner.
        for (auto& pItem : m_items) {
            pItem = std::make_unique<CQuestObject>(&part, nullptr, nullptr);
            part.GetInventory()->AddItem(pItem.get(), false, true);
        }
        part.GetDialogSteps().OpenCombineDialog();
        Settle();
        return part;
    }
    // A press in the slot with the item (or none) on the cursor.
    void PressSlot(int32_t nSlot, CQuestObject* pCursor)
    {
        // Puts the item on the cursor, or empties the cursor when null is passed, which is how a
        // test takes an item back out of a slot.
        m_pPart->GetInventory()->TakeItem(pCursor);
        const Engine::Geometry::CIntRect rect = m_pPart->GetDialogs().GetCombine()->GetSlotRect(nSlot);
        // A fresh press one pixel inside the slot's corner, handed to the panel's update at the
        // same position. The last line of the helper then reports the button as held, so that a
        // later update does not take it for a second press.
        SetMouse(rect.left + 1, rect.top + 1, true, false);
        m_pPart->GetDialogSteps().UpdateCombineDialog(false, 0.0, 0.1, rect.left + 1, rect.top + 1);
        SetMouse(rect.left + 1, rect.top + 1, true, true);
    }
    CQuestObject* Item(int32_t i) { return m_items[static_cast<size_t>(i)].get(); }
    // The game part fires a connector of the chapter's logic that asks for the combine tip.
    void AskForCombineTip()
    {
        // The layer is made once and used again; the blocks and the connector are new with each
        // request.
        if (m_pTipLayer == nullptr)
            m_pTipLayer = TestSupport::AddLayer(m_tipLogic);
        LogicSDK::CLogicBlock* pSource =
            TestSupport::AddBlock(m_tipLogic, m_pTipLayer, m_tipLogic.CreateActionBlock(), "combine_tip");
        LogicSDK::CLogicBlock* pTarget =
            TestSupport::AddBlock(m_tipLogic, m_pTipLayer, m_tipLogic.CreateObjectBlock(), "combine_tip_target");
        LogicSDK::CLogicConnector* pConnector = TestSupport::Wire(m_tipLogic, pSource, 1, pTarget, 0);
        TestSupport::SetBool(pConnector->m_properties, "ShowCombineHint", true);
        // Handled by the connectors themselves and not just recorded, so that the request really
        // reaches the profile.
        m_pPart->GetConnectors().ExecuteActionBlock(pConnector, false, -1, true, false, false, m_fNow, 0.0);
    }

    // Owned here and used by the part through plain pointers. TearDown releases the part before
    // these members are destroyed.
    std::unique_ptr<CQuestObject> m_items[3];
    LogicSDK::CLogicDocument m_tipLogic;
    LogicSDK::CLogicLayer* m_pTipLayer = nullptr;
};

TEST_F(CombineDialog, SlotsTakeItemsFromTheCursorOnceAndGiveThemBack)
{
    CDialogsPart& part = Open();
    CQuestCombineDlg& dialog = *part.GetDialogs().GetCombine();
    EXPECT_TRUE(dialog.IsFullyShown());
    EXPECT_FLOAT_EQ(dialog.GetFadeAlpha(), 1.0f);
    PressSlot(0, Item(0));
    EXPECT_EQ(dialog.GetSlotItem(0), Item(0));
    // An item in a slot is marked as such and leaves the cursor, but it is shown at 0.7 of its
    // size by the slot.
    EXPECT_TRUE(Item(0)->IsInCombineSlot());
    EXPECT_EQ(part.GetInventory()->GetSelected(), nullptr);
    EXPECT_FLOAT_EQ(dialog.GetSlot(0)->GetBaseScale(), 0.7f);

    // The item already in slot 0 stays on the cursor.
    PressSlot(1, Item(0));
    // One item cannot fill both slots: the second slot refuses it, and it stays selected so the
    // player does not lose it.
    EXPECT_EQ(dialog.GetSlotItem(1), nullptr);
    EXPECT_EQ(part.GetInventory()->GetSelected(), Item(0));

    // An empty cursor takes the slot's item back.
    PressSlot(0, nullptr);
    EXPECT_EQ(dialog.GetSlotItem(0), nullptr);
    EXPECT_EQ(part.GetInventory()->GetSelected(), Item(0));
    EXPECT_FALSE(Item(0)->IsInCombineSlot());

    // While the wrong picture shows nothing is taken.
    dialog.StartCombine();
    // The panel is in the middle of a combination here, so the slot refuses the item although it
    // is empty.
    PressSlot(0, Item(1));
    EXPECT_EQ(dialog.GetSlotItem(0), nullptr);
    EXPECT_EQ(part.GetInventory()->GetSelected(), Item(1));
}

TEST_F(CombineDialog, ASlotTakingTheCarriedItemPutsOutItsSecondPass)
{
    CDialogsPart& part = Open();
    // The item was carried over something it can be used on: its second pass faded in, as the routing has it.
    part.GetInput().FadeDragIn();
    // One step of 0.1 s brings the fade to 0.3, so it is partly in when the slot takes the item.
    part.GetInput().AdvanceDragFade(0.1, true);
    ASSERT_FLOAT_EQ(part.GetInput().GetDragFade(), 0.3f);
    PressSlot(0, Item(0));
    ASSERT_EQ(part.GetDialogs().GetCombine()->GetSlotItem(0), Item(0));
    // The next item taken up does not start half faded in.
    EXPECT_EQ(part.GetInput().GetDragFade(), 0.0f);
}

TEST_F(CombineDialog, AFailedCombinationShowsTheMessageAndFliesBothItemsBack)
{
    CDialogsPart& part = Open();
    CQuestCombineDlg& dialog = *part.GetDialogs().GetCombine();
    PressSlot(0, Item(0));
    PressSlot(1, Item(1));
    // The press that fills the second slot does not combine yet; it leaves both slots filled for
    // the update that follows.
    EXPECT_TRUE(dialog.IsBothFilled());
    // The attempt comes with the next update.
    part.GetDialogSteps().UpdateCombineDialog(false, 0.0, 0.1, 0, 0);
    EXPECT_FALSE(dialog.IsBothFilled());
    EXPECT_TRUE(dialog.IsCombining());
    EXPECT_EQ(part.GetMessages().GetFloatingText(), CString("These do not go together"));
    EXPECT_FLOAT_EQ(dialog.GetSlot(1)->GetFlash(), 1.0f);
    // The items in the slots have not left the inventory's list, so a failed attempt loses
    // nothing.
    EXPECT_EQ(part.GetInventory()->GetItems().size(), 3u);

    // Lets the panel's wrong picture run to its end; the update after it empties the slots and
    // starts the flights.
    Settle(1.2);
    EXPECT_TRUE(dialog.IsCombined());
    SetMouse(0, 0, false, false);
    part.GetDialogSteps().UpdateCombineDialog(false, 0.0, 0.1, 0, 0);
    EXPECT_EQ(dialog.GetSlotItem(0), nullptr);
    EXPECT_EQ(dialog.GetSlotItem(1), nullptr);
    for (int32_t i : {0, 1}) {
        EXPECT_FALSE(Item(i)->IsInCombineSlot());
        EXPECT_TRUE(Item(i)->IsFlying());
        // Item 0 flies to cell 0 and item 1 to cell 1, the cells they have in the row.
        EXPECT_EQ(Item(i)->GetFlightCell(), i);
        EXPECT_TRUE(part.GetInventory()->HasFlyingItems());
    }
}

TEST_F(CombineDialog, AnItemScrolledOutOfThePageOnlyLosesItsMark)
{
    // A row of two cells: the third item scrolls the row on by one, out of which the first item goes.
    m_chapter.omit.insert("inventory_max_items");
    m_chapter.settings.emplace_back("inventory_max_items", "2");
    CDialogsPart& part = Open();
    ASSERT_EQ(part.GetInventory()->GetVisibleCount(), 2);
    // The game part's step runs the row's queued step.
    m_fNow += 0.1;
    part.StepUpdate(m_fNow, 0.1);
    // The row of two cells now shows items 1 and 2. Item 0 has no cell to fly to, so it just loses
    // its mark, while item 1 has one and flies.
    ASSERT_EQ(part.GetInventory()->GetFirstVisible(), 1);
    Item(0)->SetInCombineSlot(true);
    part.GetDialogSteps().FlyItemBackToInventory(Item(0), 10, 10);
    EXPECT_FALSE(Item(0)->IsInCombineSlot());
    EXPECT_FALSE(Item(0)->IsFlying());
    part.GetDialogSteps().FlyItemBackToInventory(Item(1), 10, 10);
    EXPECT_TRUE(Item(1)->IsFlying());
}

TEST_F(CombineDialog, TheCombineTipShowsOnceOverTheOpenPanelAndFillsTheHintCharge)
{
    CQuestProfile& profile = m_app.AddActiveProfile();
    CDialogsPart& part = Open();
    AskForCombineTip();
    // The connector does not open the tip; it leaves a request in the profile, which
    // UpdateCombineTip takes up when the panel is open.
    ASSERT_TRUE(profile.m_bCombineHintPending);
    part.GetHints().SetCharge(0.25f);
    part.GetDialogSteps().UpdateCombineTip();
    ASSERT_TRUE(part.GetDialogs().GetHintBalloon());
    EXPECT_EQ(part.GetDialogs().GetHintBalloon()->GetChildByID(1002)->GetText(),
              CString("Put two items here to combine them"));
    EXPECT_TRUE(profile.m_bCombineHintShown);
    EXPECT_FALSE(profile.m_bCombineHintPending);
    // Set to 0.25 before the tip, so the 1.0 must come from the tip: the player can use a hint
    // right away.
    EXPECT_FLOAT_EQ(part.GetHints().GetCharge(), 1.0f);
    EXPECT_FALSE(part.GetSelection().IsCombineTipWanted());

    // Shown once: a later request only clears itself.
    part.GetDialogs().GetHintBalloon()->Hide();
    Settle();
    part.GetDialogSteps().UpdateHintBalloon();
    ASSERT_FALSE(part.GetDialogs().GetHintBalloon());
    AskForCombineTip();
    ASSERT_TRUE(profile.m_bCombineHintPending);
    part.GetDialogSteps().UpdateCombineTip();
    EXPECT_FALSE(part.GetDialogs().GetHintBalloon());
    // The request is cleared although nothing is shown; left standing, it would be looked at again
    // with each update.
    EXPECT_FALSE(profile.m_bCombineHintPending);
}

}  // namespace

namespace {

// A tutorial that counts its updates.
class CCountingTutorial final : public CQuestTutorial {
public:
    // Counts and does not call the base, so the tutorial makes no progress of its own and can be
    // finished just by the dialog's answer.
    void Update(double, double) override { ++m_nUpdates; }
    int m_nUpdates = 0;
};

}  // namespace

TEST_F(GameDialogs, ASkipTutorialRequestAsksFirstAndOnlyTheSecondButtonFinishesTheTutorial)
{
    m_app.AddActiveProfile();
    CDialogsPart& part = Run();
    CQuestProfile& profile = *m_app.GetProfileObject();
    const auto frames = [&](double fSeconds) { Frames(fSeconds); };
    frames(1.0);
    // The order matters: 1001 leaves the tutorial unfinished, so the second pass can start with
    // the flag still unset; 1002 sets it for good.
    for (const int32_t nAnswer : {1001, 1002}) {
        SCOPED_TRACE(nAnswer);
        CRefPtr<CCountingTutorial> pTutorial(new CCountingTutorial());
        part.GetWindows().SetTutorial(pTutorial);
        ASSERT_FALSE(profile.m_bGameFlag1) << "the tutorial is not done yet";
        // Nothing of the game raises the request, and the saved profile does not hold it.
        profile.m_bSkipTutorialRequest = true;
        frames(0.1);
        ASSERT_TRUE(part.GetDialogs().GetSkipTutorial());
        // Held by the test as well, so the window can be asked whether it is hidden after the part
        // has let go of it.
        const CRefPtr<CPuzzleDlg> pDialog = part.GetDialogs().GetSkipTutorial();
        EXPECT_TRUE(pDialog->IsShownInChain(false));
        frames(1.5);
        // The count is 0 from the tutorial's start, so even the frame that opens the question ran
        // no tutorial step.
        EXPECT_EQ(pTutorial->m_nUpdates, 0) << "no tutorial step while it asks";
        Click(pDialog->GetChildByID(nAnswer));
        frames(1.5);
        EXPECT_FALSE(part.GetDialogs().GetSkipTutorial());
        EXPECT_TRUE(pDialog->IsHidden());
        EXPECT_FALSE(profile.m_bSkipTutorialRequest);
        EXPECT_EQ(pTutorial->IsFinished(), nAnswer == 1002);
        EXPECT_EQ(profile.m_bGameFlag1, nAnswer == 1002);
        // After the answer the tutorial is updated again, with either button.
        EXPECT_GT(pTutorial->m_nUpdates, 0);
    }

    // Automatic play drops the request without asking.
    part.GetWindows().SetTutorial(CRefPtr<CQuestTutorial>(new CCountingTutorial()));
    // As above, set by hand.
    profile.m_bSkipTutorialRequest = true;
    m_app.SetAutoPlayActive(true);
    frames(0.1);
    m_app.SetAutoPlayActive(false);
    EXPECT_FALSE(part.GetDialogs().GetSkipTutorial());
    EXPECT_FALSE(profile.m_bSkipTutorialRequest);
    // Takes the tutorial out of the part again, so that none of the test's own is left in it at
    // TearDown.
    part.GetWindows().SetTutorial(nullptr);
}
