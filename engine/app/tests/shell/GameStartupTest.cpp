/*
 * Starts a whole game application over a null graphics driver, fake system services and a fake
 * clock, then checks what start-up leaves behind: the first state, the profile, device limits,
 * memory mode, demo file, content and log lines. A test writes its settings and data files into
 * the temporary folder, builds the application through the fixture, adjusts the fakes and then
 * starts it, because start-up reads what was prepared. Table tests repeat this for each row and
 * drop the application before the next one. The later tests go on with the started game: they draw
 * its loading screen, prepare sound parts, press keys and read its resource report back from the
 * log.
 */
#include "engine/app/tests/GameScreensTestDoubles.h"
#include "engine/app/tests/shell/ShellTestApp.h"
#include "engine/app/DemoPlayer.h"
#include "engine/app/Input.h"
#include "engine/app/DemoRecorder.h"
#include "engine/controls/Desktop.h"
#include "engine/controls/DesktopManager.h"
#include "engine/controls/Edit.h"
#include "engine/core/DirectXDrivers.h"
#include "engine/core/LocaleManager.h"
#include "game/content/GameContent.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceSprFileList.h"
#include "sdk/place/PlaceSpriteFiles.h"
#include "engine/core/FileManager.h"
#include "engine/sound/SoundManager.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/TestFont.h"
#include "tools/content/StartupContent.h"
#include "tools/content/GlimBuilder.h"
#include "tools/content/WavWriter.h"
#include "sdk/particles/host/GlimFileManager.h"

#include <algorithm>

namespace ShellTests {
namespace {

// The 64-bit type matters for the larger cases: 4096 * kMiB is 4294967296, one more than 32 bits
// can hold.
constexpr uint64_t kMiB = 1024u * 1024u;

// Lets a test choose the available memory that the application is told. The value can be changed
// through m_pFake between building the application and starting it.
class CMemoryServices : public TestSupport::CFakeSystemServices {
public:
    uint64_t GetAvailableMemory() override { return m_nAvailable; }
    // The default of 2048 MiB lies well above the 512 MiB border probed by the low memory cases,
    // so a test that leaves it alone does not get the low memory mode by accident.
    uint64_t m_nAvailable = 2048 * kMiB;
};

// The game application over the null driver and fake services, with the test screens of the state machine tests.
class CGameShellApp : public Engine::CGameApplication {
public:
    // Each record of the driver list gets the null factory, so whichever listed driver the
    // settings choose, the test gets the null graphics.
    CGameShellApp() {
        ApplyFactorySettings();
        auto services = std::make_unique<CMemoryServices>();
        // The raw pointer is taken before the move, since the local unique_ptr is empty
        // afterwards. The application side owns the object from then on, so m_pFake must not be
        // used once the application is gone.
        m_pFake = services.get();
        SetSystemServices(std::move(services));
        for (Engine::CGraphicsDriverRecord& record : GetGraphicsDriverList())
            record.m_factory = &TestSupport::CNullGraphics::Factory;
        // Both the application and its loading runner have a sleep function of their own. Each is
        // replaced with one that returns at once, so the tests spend no real time waiting.
        SetSleepFunction([](uint32_t) {});
        GetLoadingRunner().SetSleepFunction([](uint32_t) {});
    }
    // Runs start-up in the order it needs: the timer gets the fake clock before Init, and Create
    // runs through the guard. GuardedCall answers true when the call failed, hence the negation.
    // After a false result the reason is in GetFatalMessage, which the tests print or compare.
    bool Start(TestSupport::CFakeClock& clock) {
        GetTimer().SetMillisecondSource(clock.Source());
        Init();
        return !GuardedCall(&Engine::CApplication::Create);
    }
    // A profile stored before this run, when the test asks for one.
    void OnLocaleReady() override {
        // Runs during start-up, before the test gets control back, so the stored profile is in
        // place when the first state is chosen. The new profile is made active first, because
        // GetProfileObject on the next line has to return that one and not an earlier profile or
        // null.
        if (m_nStoredSlot >= 0 && m_pProfiles != nullptr) {
            m_pProfiles->SetActiveProfile(m_pProfiles->AddProfile("stored"));
            GetProfileObject()->m_nStoryChapterSlot = m_nStoredSlot;
        }
    }
    // Gives an empty name both when there is no current state and when the state is not one of the
    // test screens, as dynamic_cast yields null in either case.
    std::string StateName() const {
        auto* pState = dynamic_cast<ScreenTests::CTestState*>(GetCurrentState().Get());
        return pState ? pState->m_name : "";
    }

    using CGameApplication::m_maxRatio;
    using CGameApplication::m_minRatio;
    using CGameApplication::m_nMaxHeight;
    using CGameApplication::m_nMaxWidth;
    using CGameApplication::m_nMinHeight;
    using CGameApplication::m_nMinWidth;
    using CGameApplication::m_pProfiles;
    CMemoryServices* m_pFake = nullptr;
    // A negative value means that no profile is stored before the run. Zero is a real slot, so it
    // cannot serve as the mark for none.
    int32_t m_nStoredSlot = -1;
};

using Content::GameLocaleXml;

// Keeps the data folder, the test screens, the clock and one application at a time for the
// start-up tests. The application is made by Make inside the test, not in SetUp, because it
// depends on settings that differ from test to test.
class GameStartupTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The test screens write to a log reached through a global pointer. It points into this
        // fixture, so TearDown has to clear it before m_states goes away.
        ScreenTests::StateLog() = &m_states;
        m_dir.Write("data/xml/Locale.xml", GameLocaleXml());
        m_dir.Write("data/xml/game.xml", "<game><settings speed=\"1.5\"/></game>");
        Content::WriteGameData(m_dir.Path());
        Engine::CDirectXDrivers::SetVideoMemoryQuery(nullptr);
    }
    // The application is destroyed first, while the state log and the rest of the fixture are
    // still there for its states to use. The video memory query and the survey flag belong to the
    // process and not to the fixture, so without the resets one test's choice would reach the
    // next.
    void TearDown() override {
        m_pApp.reset();
        ScreenTests::StateLog() = nullptr;
        Engine::CDirectXDrivers::SetVideoMemoryQuery(nullptr);
        Engine::CLogger::GetInstance().SetSurveyLogging(false);
        ShellTest::TearDown();
    }
    // Writes the settings file before the application exists, with the given attributes placed on
    // the root element beside the debug mode. The assignment builds the new application before it
    // destroys an old one, so a loop over cases resets m_pApp first to avoid having two alive at
    // once. The returned reference is valid until that reset.
    CGameShellApp& Make(const std::string& attributes) {
        WriteSettings("<settings debug_mode=\"1\" " + attributes + "/>");
        m_pApp = std::make_unique<CGameShellApp>();
        // The path ends in a slash because file names are appended to it directly: the demo path
        // comes out as "appdata/Application.demo".
        m_pApp->m_pFake->m_appDataPath = m_dir.File("appdata") + "/";
        return *m_pApp;
    }
    // Compares whole lines, not parts of them, so "LOW_MEM=1" is not satisfied by the survey line
    // "SURVEY: LOW_MEM = 1".
    bool Logged(const std::string& line) const {
        const std::vector<std::string> lines = LogLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    ScreenTests::Log m_states;
    ScreenTests::CScopedTestMakers m_makers;
    TestSupport::CFakeClock m_clock;
    std::unique_ptr<CGameShellApp> m_pApp;
};

// The rows set several switches together to fix their precedence: video wins over menu, intro over
// video, and game over the other four. With no switch the game begins at the splash screen.
TEST_F(GameStartupTest, FirstStateSwitchesInOrder) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "splash"},
        {"move_to_menu=\"1\"", "menu"},
        {"move_to_scroller=\"1\"", "credits"},
        {"move_to_video=\"1\" move_to_menu=\"1\"", "video0"},
        {"move_to_intro=\"1\" move_to_video=\"1\"", "intro0"},
        {"move_to_game=\"1\" move_to_intro=\"1\" move_to_video=\"1\" move_to_menu=\"1\" move_to_scroller=\"1\"",
         "part0"},
    };
    for (const auto& [pAttributes, pState] : cases) {
        SCOPED_TRACE(pAttributes);
        CGameShellApp& app = Make(pAttributes);
        ASSERT_TRUE(app.Start(m_clock)) << app.GetFatalMessage().CStr();
        EXPECT_EQ(app.StateName(), pState);
        EXPECT_STREQ(app.GetWindowTitle().CStr(), "Game Title");
        EXPECT_STREQ(app.GetDemoPath().CStr(), (m_dir.File("appdata") + "/Application.demo").c_str());
        // Ends this application before the next row builds its own, while the settings and state
        // of this row are still the current ones.
        m_pApp.reset();
    }
}

// With no stored profile the game switch has to make one itself, since a chapter cannot start
// without a place to keep its slot. The profile is called "test" and begins at the chapter the
// settings name.
TEST_F(GameStartupTest, GameSwitchWithoutProfileMakesTheTestProfileAtTheStartChapter) {
    CGameShellApp& app = Make("move_to_game=\"1\" move_to_game_chapter=\"3\"");
    ASSERT_TRUE(app.Start(m_clock)) << app.GetFatalMessage().CStr();
    const CQuestProfile* pProfile = app.GetProfileObject();
    ASSERT_NE(pProfile, nullptr);
    EXPECT_STREQ(pProfile->GetName().CStr(), "test");
    EXPECT_EQ(pProfile->m_pendingIds, (std::vector<int32_t>{7}));
    // The chapter attribute counts from 1 and the slot from 0, so chapter 3 is slot 2.
    EXPECT_EQ(pProfile->m_nStoryChapterSlot, 2);
    // Slot 2 of the order 0, 3, 2, 1, 4, 5.
    EXPECT_EQ(app.StateName(), "part2");
    EXPECT_FALSE(app.PostAchievement(1));
    EXPECT_TRUE(pProfile->m_postedAchievements.empty());
}

// Each row starts with a stored profile at slot 4. Without the skip switch the slot stays 4; with
// it the slot goes back to 0. In the last row chapter 2 is applied after the reset and gives slot
// 1, whose entry in the chapter order 0, 3, 2, 1, 4, 5 is 3, hence "part3".
TEST_F(GameStartupTest, SkippingTheSavedStateResetsTheStoredSlotFirst) {
    const std::tuple<const char*, int32_t, const char*> cases[] = {
        {"debug_dont_load_state=\"1\" move_to_menu=\"1\"", 0, "menu"},
        {"move_to_menu=\"1\"", 4, "menu"},
        {"debug_dont_load_state=\"1\" move_to_game=\"1\" move_to_game_chapter=\"2\"", 1, "part3"},
    };
    for (const auto& [pAttributes, nSlot, pState] : cases) {
        SCOPED_TRACE(pAttributes);
        CGameShellApp& app = Make(pAttributes);
        app.m_nStoredSlot = 4;
        ASSERT_TRUE(app.Start(m_clock)) << app.GetFatalMessage().CStr();
        ASSERT_NE(app.GetProfileObject(), nullptr);
        EXPECT_EQ(app.GetProfileObject()->m_nStoryChapterSlot, nSlot);
        EXPECT_EQ(app.StateName(), pState);
        m_pApp.reset();
    }
}

// With touch input on, the device comes from active_device when it is given and otherwise from the
// desktop width: 1280 gives profile 4 and 800 gives profile 2. With touch input off, active_device
// has no effect and the profile stays 0.
TEST_F(GameStartupTest, TouchInputChoosesTheDeviceProfile) {
    struct SCase {
        const char* attributes;
        int32_t nDesktopWidth;
        int32_t nProfile;
        // The file variant and the device name are separate columns because they can differ: for
        // "ipad" the variant is set while the locale manager's device name stays empty.
        const char* variant;
        const char* device;
        int32_t nWidth;
        int32_t nHeight;
        int32_t ratio[2];
    };
    const SCase cases[] = {
        {"enable_touch_input=\"1\"", 1280, 4, "ipad3", "ipad3", 1024, 768, {4, 3}},
        {"enable_touch_input=\"1\"", 800, 2, "4", "4", 960, 640, {3, 2}},
        {"enable_touch_input=\"1\" active_device=\"ipad\"", 1280, 3, "ipad", "", 1024, 768, {4, 3}},
        {"enable_touch_input=\"1\" active_device=\"3g\"", 1280, 1, "3g", "3g", 480, 320, {3, 2}},
        {"active_device=\"ipad3\"", 1280, 0, "", "", 1024, 768, {5, 4}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.attributes);
        // The file manager is a singleton that outlives the application, so the variant chosen by
        // the previous row would still be set here without the reset.
        CFileManager::GetInstance().Reset();
        CGameShellApp& app = Make(c.attributes);
        app.m_pFake->m_desktop.m_nWidth = c.nDesktopWidth;
        app.m_pFake->m_desktop.m_nHeight = 800;
        ASSERT_TRUE(app.Start(m_clock)) << app.GetFatalMessage().CStr();
        EXPECT_EQ(app.GetDeviceProfile(), c.nProfile);
        EXPECT_STREQ(CFileManager::GetInstance().GetFileVariant().CStr(), c.variant);
        EXPECT_STREQ(app.GetLocaleManager().GetDeviceName().CStr(), c.device);
        // std::tie compares both sizes in one check without copying them. The minimum is checked
        // for profile 0 too, where it is 1024 x 768.
        EXPECT_EQ(std::tie(app.m_nMinWidth, app.m_nMinHeight), std::tie(c.nWidth, c.nHeight));
        // A device profile pins the window to one size, so the maximum equals the minimum and the
        // ratio is that of the device. Profile 0 sets no such limit to compare, so the ratio in
        // its row is not looked at.
        if (c.nProfile != 0) {
            EXPECT_EQ(std::tie(app.m_nMaxWidth, app.m_nMaxHeight), std::tie(c.nWidth, c.nHeight));
            EXPECT_EQ(app.m_minRatio.numerator, c.ratio[0]);
            EXPECT_EQ(app.m_maxRatio.denominator, c.ratio[1]);
        }
        m_pApp.reset();
    }
}

// The game hands its accepted characters to the controls at start-up: an edit (a profile name) then refuses a
// character that its font draws but the set lacks.
TEST_F(GameStartupTest, EditsRefuseCharactersOutsideTheGamesAcceptedSet) {
    using namespace Engine::Controls;
    CGameShellApp& app = Make("");
    ASSERT_TRUE(app.Start(m_clock)) << app.GetFatalMessage().CStr();
    auto* pDesktop = dynamic_cast<CDesktopManager*>(app.GetDesktop());
    ASSERT_NE(pDesktop, nullptr);
    auto* pGraphics = static_cast<Engine::Graphics::CGraphics*>(app.GetGraphics());
    {
        // The inner block makes the control reference end before the application is reset, so the
        // edit does not outlive the desktop and graphics it was created with.
        Engine::CRefPtr<CEdit> pEdit(new CEdit());
        pEdit->Create(pDesktop, Engine::CRefPtr<CBaseControl>(pDesktop->GetRoot()), 10, 10, 300, 30,
                      Engine::CString(""), CEdit::kDefaultStyle, 5);
        pEdit->SetFontRecursive(TestSupport::MakeTestFont(pGraphics, u"abcdefghijklmnopqrstuvwxyzOK -_").Get(),
                                false);
        // The font has glyphs for all six characters typed, so a refusal can come only from the
        // accepted set. The hyphen and the underscore are dropped, and "a-K_ b" leaves "aK b" with
        // its space kept.
        for (char16_t c : std::u16string(u"a-K_ b"))
            pEdit->EditKey(c, -1, 0);
        EXPECT_STREQ(Engine::WideToUtf8(pEdit->GetEditText()).CStr(), "aK b");
        pEdit->Destroy();
    }
    m_pApp.reset();
}

// One byte below the border of 241172480, so this is the largest amount that still counts as
// little video memory.
bool LowVideoMemory(int64_t& total, int64_t& free) {
    total = free = 241172480 - 1;
    return true;
}
// Exactly the border value, which already counts as enough.
bool EnoughVideoMemory(int64_t& total, int64_t& free) {
    total = free = 241172480;
    return true;
}
// The zeros would lie below the border if they were taken as an amount. The false result says that
// nothing was measured, and start-up must then not switch to low memory mode.
bool FailedVideoMemory(int64_t& total, int64_t& free) {
    total = free = 0;
    return false;
}

// The rows stand on both sides of each border: 512 MiB of available memory is enough and one byte
// less is not. Either kind of shortage is sufficient alone, and the low_mem switch forces the mode
// with plenty of both. An available amount of 0 is treated as a failed query, not as a shortage.
TEST_F(GameStartupTest, LowMemoryModeAndTheSurveyLines) {
    struct SCase {
        const char* name;
        uint64_t nAvailable;
        Engine::CDirectXDrivers::VideoMemoryQuery query;
        const char* attributes;
        bool bLow;
    };
    const SCase cases[] = {
        {"plenty", 512 * kMiB, &EnoughVideoMemory, "", false},
        {"little physical memory", 512 * kMiB - 1, &EnoughVideoMemory, "", true},
        {"little video memory", 4096 * kMiB, &LowVideoMemory, "", true},
        {"failed queries", 0, &FailedVideoMemory, "", false},
        {"switch", 4096 * kMiB, &EnoughVideoMemory, "low_mem=\"1\"", true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CGameShellApp& app = Make(c.attributes);
        app.m_pFake->m_nAvailable = c.nAvailable;
        // The query and the survey logging are set before Start, because the memory mode is
        // decided and the survey lines are written during start-up.
        Engine::CDirectXDrivers::SetVideoMemoryQuery(c.query);
        Engine::CLogger::GetInstance().SetSurveyLogging(true);
        ASSERT_TRUE(app.Start(m_clock)) << app.GetFatalMessage().CStr();
        EXPECT_EQ(app.IsLowMemory(), c.bLow);
        EXPECT_TRUE(Logged(c.bLow ? "LOW_MEM=1" : "LOW_MEM=0"));
        for (const char* line : {"SURVEY: START_SESSION", "SURVEY: SECOND_CHAPTER = 4", "SURVEY: SURVEY_BUILD = 2"})
            EXPECT_TRUE(Logged(line)) << line;
        EXPECT_TRUE(Logged(c.bLow ? "SURVEY: LOW_MEM = 1" : "SURVEY: LOW_MEM = 0"));
        m_pApp.reset();
    }
}

// The three starts share one data folder and depend on their order: the first finds no demo, the
// second records one, and the third replays what the second left.
TEST_F(GameStartupTest, DemoSwitchesRecordAndReplayTheApplicationDemo) {
    const std::string demo = m_dir.File("appdata/Application.demo");
    {
        // Nothing to replay yet: the game starts without a player.
        CGameShellApp& app = Make("play_demo=\"1\"");
        ASSERT_TRUE(app.Start(m_clock)) << app.GetFatalMessage().CStr();
        EXPECT_EQ(app.GetDemoPlayer(), nullptr);
        m_pApp.reset();
    }
    {
        CGameShellApp& app = Make("record_demo=\"1\"");
        ASSERT_TRUE(app.Start(m_clock)) << app.GetFatalMessage().CStr();
        EXPECT_NE(dynamic_cast<Engine::CDemoRecorder*>(app.GetDemoPassThrough()), nullptr);
        // The application goes before the file is read, so the recorder that writes the demo is
        // finished with it by then.
        m_pApp.reset();
    }
    EXPECT_EQ(m_dir.Read("appdata/Application.demo").substr(0, 4), "DEMO");
    {
        CGameShellApp& app = Make("play_demo=\"1\"");
        ASSERT_TRUE(app.Start(m_clock)) << app.GetFatalMessage().CStr();
        EXPECT_NE(app.GetDemoPlayer(), nullptr);
        m_pApp.reset();
    }
}

// The first locale lacks the window title and the second lacks the font named in the call. Either
// one stops the start, and the whole message is compared, so the name of the missing entry and of
// the file must both be in it.
TEST_F(GameStartupTest, MissingTitleOrFontFailsTheStart) {
    const std::tuple<std::string, std::string> cases[] = {
        // The locale file that lacks them is named.
        {GameLocaleXml(false), "Engine::CLocaleManager::FindString(...) : FAILED: Can't find string for 'WINDOW_TITLE' "
                               "(file 'xml/Locale.xml')"},
        {GameLocaleXml(true, "titles_names"),
         "Engine::CLocaleManager::FindFont(...) : FAILED: Can't find font 'titles_names' (file 'xml/Locale.xml')"},
    };
    for (const auto& [xml, message] : cases) {
        SCOPED_TRACE(message);
        m_dir.Write("data/xml/Locale.xml", xml);
        CGameShellApp& app = Make("");
        EXPECT_FALSE(app.Start(m_clock));
        EXPECT_STREQ(app.GetFatalMessage().CStr(), message.c_str());
        m_pApp.reset();
    }
}

}  // namespace
}  // namespace ShellTests

namespace ShellTests {
namespace {

// The quads the next draw of the loading screen sends to the null driver.
std::vector<TestSupport::SDrawnQuad> LoadingScreenQuads(Engine::CGameApplication& app, float fProgress) {
    TestSupport::CNullGraphics* pGraphics = TestSupport::CNullGraphics::Last();
    // Drops the calls of start-up and of earlier draws, so the quads returned belong to a single
    // frame and the tests can count them.
    pGraphics->ClearCalls();
    app.DrawLoadingScreen(fProgress, false);
    EXPECT_EQ(pGraphics->Calls().front().name, "gClear");
    return pGraphics->DrawnQuads();
}

// Checks first that start-up left the content complete, then draws the loading screen twice: half
// way with a text, and at the start without one. The quads are told apart by their size and
// position, which follow from the data that the fixture wrote.
TEST_F(GameStartupTest, StartupLoadsTheContentAndTheLoadingScreenDrawsBarEdgeAndText) {
    CGameShellApp& app = Make("");
    ASSERT_TRUE(app.Start(m_clock)) << app.GetFatalMessage().CStr();
    auto* pContent = dynamic_cast<CGameContent*>(app.GetContent());
    ASSERT_NE(pContent, nullptr);
    EXPECT_GE(pContent->GetTextureFormat(), 0);
    EXPECT_NE(pContent->GetSampleBanks().FindPart("menu"), nullptr);
    EXPECT_NE(pContent->GetCommonSoundPart(), nullptr);
    EXPECT_NE(pContent->GetCommonSprites(), nullptr);
    EXPECT_NE(pContent->GetFontsSprites(), nullptr);
    ASSERT_NE(pContent->GetGlobalLoadingPlace(), nullptr);
    // With no chapter place set, the loading screen falls back to the global one.
    EXPECT_EQ(pContent->GetLoadingPlace(), pContent->GetGlobalLoadingPlace());
    for (const char* pFont : {"loading_chapter", "titles_thank_you", "titles_incumbency", "titles_names"})
        EXPECT_NE(pContent->GetFont(pFont), nullptr) << pFont;
    EXPECT_NE(app.FindSoundPart("common"), nullptr);
    EXPECT_EQ(TestSupport::ErrorOf([&] { app.FindSoundPart("nowhere"); }), "Can't find sound part 'nowhere'");

    // Half way: the place's picture first, without the hidden "fill" object; then the bar's first 100 of its 200
    // pixels at the "fill" object's corner (the 1024 x 768 workspace fits the screen as it is), its soft edge fading
    // out column by column, then the text; no black over it.
    app.SetLoadingText("A");
    const std::vector<TestSupport::SDrawnQuad> quads = LoadingScreenQuads(app, 0.5f);
    // One quad for the place's picture, one for the bar, 19 for the soft edge and one for the
    // letter make 22.
    ASSERT_EQ(quads.size(), 22u);
    EXPECT_EQ(std::tie(quads.front().left, quads.front().top, quads.front().right, quads.front().bottom),
              std::make_tuple(50.0f, 20.0f, 250.0f, 30.0f))
        << "the place's sprites come before the bar";
    // The picture, from 50 to 250, is itself 200 wide and accounts for the one match. The "fill"
    // object has the same width, so drawing it with the place would give a second.
    EXPECT_EQ(std::count_if(quads.begin(), quads.end(), [](const auto& q) { return q.right - q.left == 200.0f; }), 1)
        << "the bar is not drawn whole with the place";
    std::vector<TestSupport::SDrawnQuad> edge;
    const TestSupport::SDrawnQuad* pBar = nullptr;
    for (const TestSupport::SDrawnQuad& quad : quads) {
        // A width of one pixel marks a column of the edge. The columns are tested first because
        // they lie beside the bar, and the top coordinate alone would not keep them apart from it.
        if (quad.right - quad.left == 1.0f)
            edge.push_back(quad);
        else if (quad.top == 600.0f)
            pBar = &quad;
    }
    ASSERT_NE(pBar, nullptr);
    // Half of the 200 pixels is 100, so the bar runs from 100 to 200. Its colour is opaque white,
    // which leaves the sprite's own colours unchanged.
    EXPECT_EQ(std::tie(pBar->left, pBar->right, pBar->bottom, pBar->color),
              std::make_tuple(100.0f, 200.0f, 610.0f, 0xFFFFFFFFu));
    ASSERT_EQ(edge.size(), 19u);
    // Sorted from left to right because the fade is a rule about position, not about the order of
    // drawing. The columns then stand at 200 to 218, and the alpha in the top byte of the colour
    // must fall at each step.
    std::sort(edge.begin(), edge.end(), [](const auto& a, const auto& b) { return a.left < b.left; });
    for (size_t i = 0; i < edge.size(); ++i) {
        EXPECT_EQ(edge[i].left, 200.0f + static_cast<float>(i));
        if (i > 0) {
            EXPECT_LT(edge[i].color >> 24, edge[i - 1].color >> 24);
        }
    }
    // The text comes last, in the middle of the screen both ways (not at its top left corner).
    const TestSupport::SDrawnQuad& glyph = quads.back();
    // The centre of the letter is compared with the middle of the 1024 x 768 screen. The tolerance
    // leaves room for the letter's own spacing within its line.
    EXPECT_NEAR((glyph.left + glyph.right) * 0.5f, 512.0f, 8.0f);
    EXPECT_NEAR((glyph.top + glyph.bottom) * 0.5f, 384.0f, 12.0f);
    EXPECT_LT(glyph.left, glyph.right);

    // At the start the screen is black over everything, and without text nothing is written.
    app.SetLoadingText("");
    const std::vector<TestSupport::SDrawnQuad> start = LoadingScreenQuads(app, 0.0f);
    ASSERT_FALSE(start.empty());
    // The last quad drawn lies on top: opaque black over the full screen, so nothing of the place
    // shows at progress 0.
    EXPECT_EQ(std::tie(start.back().left, start.back().top, start.back().right, start.back().bottom,
                       start.back().color),
              std::make_tuple(0.0f, 0.0f, 1024.0f, 768.0f, 0xFF000000u));
    EXPECT_EQ(std::count_if(start.begin(), start.end(), [](const auto& q) { return q.right - q.left == 8.0f; }), 0);
}

TEST_F(GameStartupTest, AChapterLoadingPlaceIsShownWhileItLives) {
    // The chapter's bar stands at 300, 100 and the global one at 100, 600, so the top of the bar
    // tells which place was drawn.
    Content::SGameData chapter;
    chapter.bar[0] = 300.0f;
    chapter.bar[1] = 100.0f;
    Content::WriteLoadingPlace(m_dir.Path(), "data/place/chapter.place", chapter);
    CGameShellApp& app = Make("");
    ASSERT_TRUE(app.Start(m_clock)) << app.GetFatalMessage().CStr();
    auto* pContent = dynamic_cast<CGameContent*>(app.GetContent());
    ASSERT_NE(pContent, nullptr);
    // At half progress the filled part of either bar is 100 pixels wide, which picks it out from
    // the other quads. One entry in the result means that just one place was drawn.
    const auto barTops = [&] {
        std::vector<float> tops;
        for (const TestSupport::SDrawnQuad& quad : LoadingScreenQuads(app, 0.5f))
            if (quad.right - quad.left == 100.0f)
                tops.push_back(quad.top);
        return tops;
    };
    {
        // The holder and pPlace are the test's own references to the chapter place. The block ends
        // both of them, and the checks after it rely on that.
        Engine::CRefPtr<PlaceSDK::CPlaceFileHolder> pHolder(new PlaceSDK::CPlaceFileHolder(pContent->GetGraphics()));
        Engine::CRefPtr<PlaceSDK::CPlaceFile> pPlace = PlaceSDK::FindPlaceFile(*pHolder, "place/chapter.place");
        // As after textures were lost: nothing of the place is marked for the loading run.
        pPlace->SetMarked(false);
        std::vector<Engine::Graphics::CSprFile*> sprFiles;
        for (int32_t i = 0; i < pPlace->GetSpriteFiles().GetFileCount(); ++i)
            if (auto* pLink = dynamic_cast<PlaceSDK::CPlaceSprFile*>(pPlace->GetSpriteFiles().GetFile(i)))
                sprFiles.push_back(pLink->GetSprFile());
        ASSERT_FALSE(sprFiles.empty());
        // The flags are cleared by hand so that finding them set later can be put down to
        // SetLoadingPlace. The sprites' dirty bits below are cleared for the same reason.
        for (Engine::Graphics::CSprFile* pSprFile : sprFiles)
            pSprFile->m_bApplicationWide = false;
        std::vector<PlaceSDK::CPlaceSpriteObject*> sprites;
        PlaceSDK::CPlaceObjectIterator it(pPlace->GetDocument());
        while (it.Next())
            if (auto* pSprite = Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(it.GetCurrent())) {
                pSprite->m_nSpriteFlags &= ~PlaceSDK::CPlaceSpriteObject::SPRITE_GRAPHICS_DIRTY;
                sprites.push_back(pSprite);
            }
        ASSERT_FALSE(sprites.empty());

        app.SetLoadingPlace(pPlace.Get());
        EXPECT_TRUE(pPlace->IsMarked()) << "its graphics come back with the next loading run";
        // Its sprite files' pages come back first, in the run of the marked files, and its sprites are made again.
        for (Engine::Graphics::CSprFile* pSprFile : sprFiles)
            EXPECT_TRUE(pSprFile->m_bApplicationWide) << pSprFile->GetFileName().CStr();
        for (PlaceSDK::CPlaceSpriteObject* pSprite : sprites)
            EXPECT_NE(pSprite->m_nSpriteFlags & PlaceSDK::CPlaceSpriteObject::SPRITE_GRAPHICS_DIRTY, 0u);
        EXPECT_EQ(barTops(), std::vector<float>{100.0f});
    }
    // Gone with its holder: the global place again.
    EXPECT_EQ(pContent->GetLoadingPlace(), pContent->GetGlobalLoadingPlace());
    EXPECT_EQ(barTops(), std::vector<float>{600.0f});
}

// Start-up creates the samples of the common part alone, so the click is there and the tap is not
// until its part is prepared.
TEST_F(GameStartupTest, EveryPreparedSoundPartKeepsItsHandleAndGetsItsSamples) {
    m_dir.Write("data/xml/sound.xml", "<sounds><parts><part name=\"common\"><sample id=\"click\" file=\"click.wav\"/>"
                                      "</part><part name=\"minigame\"><sample id=\"tap\" file=\"tap.wav\"/></part>"
                                      "<part name=\"mainmenu\"><sample id=\"swish\" file=\"swish.wav\"/></part>"
                                      "</parts></sounds>");
    for (const char* pFile : {"data/ogg/click.wav", "data/ogg/tap.wav", "data/ogg/swish.wav"})
        m_dir.Write(pFile, Content::WriteWav(Content::PcmWav(1, 16, 22050, std::string(64, '\0'))).Str());
    CGameShellApp& app = Make("");
    ASSERT_TRUE(app.Start(m_clock)) << app.GetFatalMessage().CStr();
    auto* pContent = dynamic_cast<CGameContent*>(app.GetContent());
    ASSERT_NE(pContent, nullptr);
    Engine::Sound::CSampleBankFile* pCommon = pContent->GetCommonSoundPart();
    ASSERT_NE(pCommon, nullptr);
    Engine::Sound::CSampleFileManager& samples = pContent->GetSampleBanks().GetManager().GetSampleFileManager();
    EXPECT_NE(samples.GetSampleFile("ogg/click.wav"), nullptr);
    EXPECT_EQ(samples.GetSampleFile("ogg/tap.wav"), nullptr);

    // Preparing further parts leaves the common part held and creates each part's own samples.
    pContent->PrepareSoundPart("minigame");
    pContent->PrepareSoundPart("mainmenu");
    // Prepares the first part a second time, after another one came between, to show that the
    // repeat raises no error and that both parts keep their handles.
    pContent->PrepareSoundPart("minigame");
    EXPECT_EQ(pContent->GetCommonSoundPart(), pCommon);
    EXPECT_NE(pContent->GetPreparedSoundPart("minigame"), nullptr);
    EXPECT_NE(pContent->GetPreparedSoundPart("mainmenu"), nullptr);
    EXPECT_NE(samples.GetSampleFile("ogg/tap.wav"), nullptr);
    EXPECT_NE(samples.GetSampleFile("ogg/swish.wav"), nullptr);
    EXPECT_EQ(TestSupport::ErrorOf([&] { pContent->PrepareSoundPart("nowhere"); }), "Can't find sound part 'nowhere'");
}

// The bank file is rewritten after the start, so the new sample can reach the game only through a
// reload.
TEST_F(GameStartupTest, TheSoundReloadKeyReadsTheBankFileAgain) {
    CGameShellApp& app = Make("cheats=\"1\"");
    ASSERT_TRUE(app.Start(m_clock)) << app.GetFatalMessage().CStr();
    m_dir.Write("data/xml/sound.xml", "<sounds><parts><part name=\"common\"/><part name=\"menu\">"
                                      "<sample id=\"click\" file=\"click.ogg\"/></part></parts></sounds>");
    auto* pContent = dynamic_cast<CGameContent*>(app.GetContent());
    ASSERT_NE(pContent, nullptr);
    // The same pointer is used before and after the key press: the reload has to fill the existing
    // part and not replace it, as code that holds a part would otherwise be left with an old one.
    Engine::Sound::CSampleBankPart* pMenu = pContent->GetSampleBanks().FindPart("menu");
    ASSERT_NE(pMenu, nullptr);
    EXPECT_EQ(pMenu->FindSample("click"), nullptr);
    // The first chord makes the unlocked cheats active; the H key goes down in the same step.
    Engine::CKeyboardState& keyboard = app.GetInput()->GetKeyboard();
    for (int32_t nKey : {0x1D, 0x38, 0x2E, 0x23})
        keyboard.m_keys[nKey] = 0x80;
    ASSERT_EQ(TestSupport::ErrorOf([&] { app.StepUpdate(10.0, 0.01); }), "");
    ASSERT_TRUE(app.AreCheatsActive());
    EXPECT_NE(pMenu->FindSample("click"), nullptr);
}

// The lines of the first log block of the name, nested blocks' lines and markers included.
std::vector<std::string> BlockOf(const std::vector<std::string>& lines, const std::string& name) {
    // A missing begin marker sends the second search from the end of the list, which is harmless,
    // and the result is empty. A missing end marker gives the lines up to the end of the log. The
    // search stops at the first end marker of that name, so a block nested in one of the same name
    // would cut it short.
    const auto begin = std::find(lines.begin(), lines.end(), "[" + name + " begin]");
    const auto end = std::find(begin, lines.end(), "[" + name + " end]");
    return begin == lines.end() ? std::vector<std::string>() : std::vector<std::string>(begin + 1, end);
}

// Puts one known file under each manager and compares the report block by block. In the sprite
// block, a page of 256 x 256 pixels at four bytes each is 262144 bytes, and the two files add up
// to 524288.
TEST_F(GameStartupTest, ResourceReportWritesEveryFileManagersBlockInOrder) {
    m_dir.Write("data/xml/sound.xml", "<sounds><parts><part name=\"common\"><sample id=\"click\" file=\"click.wav\"/>"
                                      "</part><part name=\"menu\"/></parts></sounds>");
    m_dir.Write("data/ogg/click.wav", Content::WriteWav(Content::PcmWav(1, 16, 22050, std::string(64, '\0'))).Str());
    m_dir.Write("data/map/first.map", "map");
    const std::vector<uint8_t> glim = Content::CGlimBuilder::Build(Content::SGlimFile());
    m_dir.Write("data/glim/sparks.glim", std::string(glim.begin(), glim.end()));
    CGameShellApp& app = Make("");
    ASSERT_TRUE(app.Start(m_clock)) << app.GetFatalMessage().CStr();
    auto* pContent = dynamic_cast<CGameContent*>(app.GetContent());
    ASSERT_NE(pContent, nullptr);
    // The reference is held until the end of the test, so the map is still loaded when the report
    // is written. The particle file below is held in the same way.
    Engine::CRefPtr<PlaceSDK::CLoadedMapFile> pMap = pContent->GetMapFileManager()->Load("map/first.map");
    auto* pParticles = dynamic_cast<Engine::CGlimFileManager*>(app.GetParticles());
    ASSERT_NE(pParticles, nullptr);
    Engine::CRefPtr<Engine::CGlimParticleFile> pGlim = pParticles->OpenFile("glim/sparks.glim", false);

    app.ReportResources();
    const std::vector<std::string> report = BlockOf(LogLines(), "CApplication::ReportResources()");
    std::vector<std::string> blocks;
    // The suffix " begin]" has 7 characters, and the size check keeps the subtraction from
    // wrapping on shorter lines. Taking 8 off the length removes the suffix and the opening
    // bracket: "[Video Memory begin]" has 20 characters and leaves the 12 of "Video Memory".
    for (const std::string& line : report)
        if (line.size() > 7 && line.compare(line.size() - 7, 7, " begin]") == 0)
            blocks.push_back(line.substr(1, line.size() - 8));
    EXPECT_EQ(blocks, (std::vector<std::string>{"SampleFileManager", "PlaceFileManager", "SprFileManager",
                                                "MapFileManager", "GlimFileManager", "Video Memory"}));
    EXPECT_EQ(BlockOf(report, "SampleFileManager"), std::vector<std::string>{"'ogg/click.wav'"});
    EXPECT_EQ(BlockOf(report, "PlaceFileManager"),
              std::vector<std::string>{"'place/global_loading.place' (spr/common.spr)"});
    // One 256 x 256 page each, with its texture and its decoded pixels.
    EXPECT_EQ(BlockOf(report, "SprFileManager"),
              (std::vector<std::string>{
                  "'spr/fonts.spr' (Video Memory : 262144, Textures : 1, System Memory : 262144, Bitmaps : 1)",
                  "'spr/common.spr' (Video Memory : 262144, Textures : 1, System Memory : 262144, Bitmaps : 1)",
                  "Video Memory : 524288, Textures : 2, System Memory : 524288, Bitmaps : 2"}));
    EXPECT_EQ(BlockOf(report, "MapFileManager"), std::vector<std::string>{"'map/first.map'"});
    EXPECT_EQ(BlockOf(report, "GlimFileManager"),
              (std::vector<std::string>{"'glim/sparks.glim' (Video Memory : 0, System Memory : 0)",
                                        "Video Memory : 0, System Memory : 0"}));
    ASSERT_FALSE(report.empty());
    // The device object count is the report's closing line, after the last block. It is compared
    // with the live count, as no device object is made or released between the report and this
    // check.
    EXPECT_EQ(report.back(), "Device Objects : " + std::to_string(app.GetGraphics()->GetDeviceObjectCount()));
}

// The tap sample and the second map exist only under their "@ipad" names, the other two only under
// their plain names. The requests use plain names throughout, so the report must show the name
// under which each file was really found.
TEST_F(GameStartupTest, ResourceReportShowsTheVariantEachSampleAndMapWasFoundUnder) {
    m_dir.Write("data/ogg/tap@ipad.wav",
                Content::WriteWav(Content::PcmWav(1, 16, 22050, std::string(64, '\0'))).Str());
    m_dir.Write("data/ogg/plain.wav",
                Content::WriteWav(Content::PcmWav(1, 16, 22050, std::string(64, '\0'))).Str());
    m_dir.Write("data/map/second@ipad.map", "map");
    m_dir.Write("data/map/first.map", "map");
    CGameShellApp& app = Make("");
    ASSERT_TRUE(app.Start(m_clock)) << app.GetFatalMessage().CStr();
    auto* pContent = dynamic_cast<CGameContent*>(app.GetContent());
    ASSERT_NE(pContent, nullptr);
    // Set after the start, so the start-up files are looked up without a variant and just the four
    // loads below are affected.
    CFileManager::GetInstance().SetFileVariant("ipad");
    Engine::Sound::CSampleFileManager& samples = pContent->GetSampleBanks().GetManager().GetSampleFileManager();
    Engine::CRefPtr<Engine::Sound::CSampleFile> pTap = samples.CreateSampleFile("ogg/tap.wav", 1, 0, false, 0, 0, 0);
    Engine::CRefPtr<Engine::Sound::CSampleFile> pPlain = samples.CreateSampleFile("ogg/plain.wav", 1, 0, false, 0, 0, 0);
    Engine::CRefPtr<PlaceSDK::CLoadedMapFile> pSecond = pContent->GetMapFileManager()->Load("map/second.map");
    Engine::CRefPtr<PlaceSDK::CLoadedMapFile> pFirst = pContent->GetMapFileManager()->Load("map/first.map");
    // The variant is cleared before the report is written, so the names shown must have been kept
    // from the time of loading and not worked out again.
    CFileManager::GetInstance().SetFileVariant("");

    app.ReportResources();
    const std::vector<std::string> report = BlockOf(LogLines(), "CApplication::ReportResources()");
    // Sorts the lines of a block, so this test does not depend on the order in which a manager
    // lists its files.
    const auto sorted = [&report](const char* pBlock) {
        std::vector<std::string> lines = BlockOf(report, pBlock);
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    EXPECT_EQ(sorted("SampleFileManager"), (std::vector<std::string>{"'ogg/plain.wav'", "'ogg/tap@ipad.wav'"}));
    EXPECT_EQ(sorted("MapFileManager"), (std::vector<std::string>{"'map/first.map'", "'map/second@ipad.map'"}));
}

// Each row takes away one file that start-up needs and expects the start to end with that file's
// message, before a first state is made.
TEST_F(GameStartupTest, MissingContentFilesEndTheStartWithTheirMessages) {
    const std::pair<const char*, const char*> cases[] = {
        {"data/place/global_loading.place", "Unable to open .place file 'place/global_loading.place'"},
        {"data/xml/sound.xml", "CFileManager::CFile::Open(...) : FAILED : Can't open file 'xml/sound.xml'"},
    };
    for (const auto& [pFile, pMessage] : cases) {
        SCOPED_TRACE(pFile);
        // Writes the full set again for each row, which brings back the file removed by the row
        // before. Otherwise the second start would stop at the first row's missing file.
        Content::WriteGameData(m_dir.Path());
        std::remove(m_dir.File(pFile).c_str());
        CGameShellApp& app = Make("");
        EXPECT_FALSE(app.Start(m_clock));
        EXPECT_STREQ(app.GetFatalMessage().CStr(), pMessage);
        EXPECT_EQ(app.GetCurrentState(), nullptr);
        m_pApp.reset();
    }
}

}  // namespace
}  // namespace ShellTests
