/*
 * These tests drive the game application in memory: a subclass parses settings from a string,
 * installs a recording driver, and exposes inherited members that the tests need to set or read.
 * Most cases set up that subclass, call one operation, and compare its return value or the lines
 * it left in a log. The logs are ordered lists of strings, so one comparison checks which calls
 * were made, their arguments and their sequence. Small doubles for graphics, states, system
 * services and the loading screen write those lines or supply fixed answers. Settings must be
 * loaded before ReadConfig is called, and a driver must be installed before screen-sized drawing
 * is checked.
 */
#include "tests/support/NullGameGraphics.h"
#include "engine/app/ApplicationMain.h"
#include "engine/app/GameApplication.h"
#include "engine/app/GameConfigFile.h"
#include "engine/app/tests/LoadingTestDoubles.h"
#include "engine/core/Exception.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/MemFile.h"

#include <gtest/gtest.h>

#include <limits>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>

namespace {

using LoadingTests::Log;

class CTestGameApp : public Engine::CGameApplication {
public:
    // The tests construct this class directly instead of through CreateApplication, so the factory
    // settings are applied here.
    CTestGameApp() { ApplyFactorySettings(); }
    // The settings document as Init would have read it from "Settings.xml".
    void LoadSettings(const std::string& xml) {
        // The length is passed explicitly, and the string belongs to the caller, so its bytes stay
        // valid for the whole parse.
        CMemFile file(xml.data(), static_cast<int>(xml.size()));
        m_settings.Parse(file);
        // Set after the parse, so a document that makes Parse throw does not leave the application
        // marked as having settings.
        m_bHasSettings = true;
    }
    // The size given here stands for the screen: the region fit, the black overlay and the mouse
    // area are all checked against it. Callers declare the log before the application, so it still
    // exists when the application is destroyed.
    void UseDriver(Log& log, int32_t nWidth, int32_t nHeight) {
        m_pGraphics = new LoadingTests::CRecordingDriver(log);
        m_pGraphics->m_videoMode.m_nWidth = nWidth;
        m_pGraphics->m_videoMode.m_nHeight = nHeight;
    }
    // A configuration file as LoadConfig would have made it (the application deletes it).
    void UseConfig() { m_pConfigFile = CreateConfigFile(); }
    // Turns the outcome of ReadConfig into a string that can be compared. An empty string means
    // nothing was thrown; the message is copied out because the exception ends with the handler.
    std::string ErrorOfReadConfig() {
        try {
            ReadConfig();
        } catch (const Engine::CException& e) {
            return e.GetMessage().CStr();
        }
        return "";
    }
    using CGameApplication::m_bCheatsActive;
    using CGameApplication::m_nFramesLastSecond;
    using CGameApplication::m_bSilentFailure;
    using CGameApplication::m_bTouchInput;
    using CGameApplication::m_nRequiredVideoMemory;
};

// Writes each drawing or cursor call as one line, so a test can compare a whole sequence with a
// literal list.
class CRecordingGameGraphics : public TestSupport::CNullGameGraphics {
public:
    // The line is written before the answer is given, so a refused registration still shows in the
    // log. The format is sprite, identifier, then the x,y pair.
    bool RegisterCursor(const Engine::CString& sprite, int32_t nId, int32_t x, int32_t y) override {
        m_log.push_back(std::string(sprite.CStr()) + " " + std::to_string(nId) + " " + std::to_string(x) + "," +
                        std::to_string(y));
        return m_bAccept;
    }
    void SetIdentityViewTransform() override { m_log.push_back("identity"); }
    void RestoreViewTransform() override { m_log.push_back("restore"); }
    void FillRect(float x, float y, float w, float h, uint32_t nColour) override {
        char text[96];
        // %g prints whole floats without decimals, so 1024.0f becomes 1024, and %08X keeps leading
        // zeros in the colour. Expected strings depend on both.
        snprintf(text, sizeof(text), "fill %g %g %g %g %08X", x, y, w, h, nColour);
        m_log.push_back(text);
    }
    void DrawDebugText(const Engine::CString& text, uint32_t nColour, float fScale) override {
        char line[160];
        snprintf(line, sizeof(line), "text '%s' %08X %g", text.CStr(), nColour, fScale);
        m_log.push_back(line);
    }
    void ResetDesktopTransform() override { m_log.push_back("reset desktop transform"); }
    void SetAcceptedCharacters(const Engine::CString& characters) override {
        m_log.push_back(std::string("accept '") + characters.CStr() + "'");
    }
    Log m_log;
    bool m_bAccept = true;
};

TEST(GameApplication, FactorySettingsAndNames) {
    std::unique_ptr<Engine::CApplication> pMade(CreateApplication(false));
    auto* pGame = dynamic_cast<Engine::CGameApplication*>(pMade.get());
    ASSERT_NE(pGame, nullptr);
    EXPECT_STREQ(pGame->GetApplicationName().CStr(), "Gloam Tides: The Hollowed Ashwaker");
    EXPECT_STREQ(pGame->GetMakerName().CStr(), "Quorvel Games");
    EXPECT_STREQ(pGame->GetConfigFileName().CStr(), "GloamTides.cfg");
    EXPECT_STREQ(pGame->GetPakFileName().CStr(), "GloamTides.pak");
    EXPECT_STREQ(pGame->GetLocaleFileName().CStr(), "xml/Locale.xml");
    EXPECT_EQ(pGame->GetMinFps(), 5);
    // The position in this list is what FindChapterSlot works back from: identifier 3 stands at
    // index 1 and so has slot 2.
    EXPECT_EQ(pGame->GetChapterOrder(), (std::vector<int32_t>{0, 3, 2, 1, 4, 5}));
    EXPECT_EQ(pGame->GetTypeNode()->m_pPrimaryBase, Engine::CApplication::GetStaticType());

    // The pairs are compared through std::tie, so one check covers both members. The upper ratio
    // 161/90 is about 1.789, slightly above 16/9 at 1.778, which leaves room for near-16:9 sizes
    // such as 1366x768 at 1.7786.
    const Engine::CVideoModeLimits limits = pGame->GetVideoModeLimits();
    EXPECT_EQ(std::tie(limits.m_nWindowWidth, limits.m_nWindowHeight), std::make_tuple(1024, 768));
    EXPECT_EQ(std::tie(limits.m_nMinWidth, limits.m_nMinHeight), std::make_tuple(1024, 768));
    EXPECT_EQ(std::tie(limits.m_nMaxWidth, limits.m_nMaxHeight), std::make_tuple(1680, 1050));
    EXPECT_EQ(std::tie(limits.m_minRatio.numerator, limits.m_minRatio.denominator), std::make_tuple(5, 4));
    EXPECT_EQ(std::tie(limits.m_maxRatio.numerator, limits.m_maxRatio.denominator), std::make_tuple(161, 90));

    CTestGameApp app;
    EXPECT_EQ(app.m_nRequiredVideoMemory, 0);
    EXPECT_FALSE(app.m_bSilentFailure);
    // The other value of the argument must lead to the same configuration and pak file names.
    std::unique_ptr<Engine::CApplication> pSaver(CreateApplication(true));
    EXPECT_STREQ(pSaver->GetConfigFileName().CStr(), "GloamTides.cfg");
    EXPECT_STREQ(pSaver->GetPakFileName().CStr(), "GloamTides.pak");
}

// An empty settings element is valid: each missing key leaves its default. These defaults are what
// give the opposite values in KeysAreReadAndStored their meaning.
TEST(GameApplication, NoKeysKeepDefaultsAndVolumesReachTheConfigFile) {
    CTestGameApp app;
    app.LoadSettings("<settings/>");
    app.ReadConfig();
    EXPECT_EQ(app.GetStartChapterIndex(), 0);
    EXPECT_TRUE(app.AreCheatsLocked());
    EXPECT_TRUE(app.AreAchievementsEnabled());
    EXPECT_FALSE(app.IsTouchInputEnabled());
    EXPECT_FALSE(app.IsLowMemory());
    EXPECT_FALSE(app.HasSurveyChangeChapters());
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(app.GetFirstStateSwitches()[i]);
    // CreateConfigFile hands ownership to its caller. It is called after ReadConfig, and with no
    // volume keys the new file starts at 0.8 for index 0 and 0.7 for index 1.
    std::unique_ptr<CConfigFile> pConfig(app.CreateConfigFile());
    ASSERT_NE(dynamic_cast<CGameConfigFile*>(pConfig.get()), nullptr);
    EXPECT_FLOAT_EQ(pConfig->GetVolume(0), 0.8f);
    EXPECT_FLOAT_EQ(pConfig->GetVolume(1), 0.7f);
    EXPECT_FALSE(app.GetReturnToMenu());
}

TEST(GameApplication, KeysAreReadAndStored) {
    CTestGameApp app;
    // Booleans are written as 1, true, yes, false and no to cover the accepted spellings. The key
    // enable_achievments must be spelled exactly as here, since a key that is not recognised would
    // leave achievements at their default of enabled.
    app.LoadSettings(
        "<settings active_device='pad' move_to_intro='2' move_to_scroller='1' move_to_game_chapter='3' low_mem='1' "
        "debug_dont_load_state='1' survey_change_chapters='false' music_volume='0.25' fx_volume='0.5' cheats='true' "
        "enable_achievments='no' enable_touch_input='yes' record_demo='1'/>");
    app.ReadConfig();
    EXPECT_STREQ(app.GetActiveDevice().CStr(), "pad");
    const bool* first = app.GetFirstStateSwitches();
    // The switches come as a pointer to a plain array, so the five values are copied into a vector
    // to compare them together.
    EXPECT_EQ((std::vector<bool>{first[0], first[1], first[2], first[3], first[4]}),
              (std::vector<bool>{false, true, false, false, true}));
    EXPECT_EQ(app.GetStartChapterIndex(), 2);
    EXPECT_TRUE(app.IsLowMemory());
    EXPECT_TRUE(app.SkipsSavedState());
    // Presence and value are separate: the key is there, so the first check is true, while its
    // value is false.
    EXPECT_TRUE(app.HasSurveyChangeChapters());
    EXPECT_FALSE(app.GetSurveyChangeChapters());
    EXPECT_FLOAT_EQ(app.GetMusicVolume(), 0.25f);
    EXPECT_FLOAT_EQ(app.GetEffectsVolume(), 0.5f);
    // The getter has the opposite sense to the key: cheats='true' means the cheats are not locked.
    EXPECT_FALSE(app.AreCheatsLocked());
    EXPECT_FALSE(app.AreAchievementsEnabled());
    EXPECT_TRUE(app.IsTouchInputEnabled());
    EXPECT_TRUE(app.IsRecordDemo());
    EXPECT_FALSE(app.IsPlayDemo());
}

// Chapters count from one in the settings and from zero in the application. A key of 0 is not
// rejected and gives -1, while a missing key gives 0, the same as a key of 1.
TEST(GameApplication, StartChapterIsTheKeyMinusOne) {
    for (auto [text, expected] : {std::pair{"1", 0}, {"0", -1}, {"6", 5}}) {
        CTestGameApp app;
        app.LoadSettings(std::string("<settings move_to_game_chapter='") + text + "'/>");
        app.ReadConfig();
        EXPECT_EQ(app.GetStartChapterIndex(), expected) << text;
    }
}

TEST(GameApplication, BadKeysFailTheStart) {
    // A null error means that the wording is not checked, just that some message was thrown.
    const struct {
        const char* xml;
        const char* error;
    } cases[] = {
        {"<settings record_demo='1' play_demo='1'/>",
         "Нельзя одновременно указывать в settings.xml record_demo и play_demo"},
        {"<settings survey_change_chapters='maybe'/>", nullptr},
        {"<settings move_to_game='x'/>", nullptr},
        {"<settings fx_volume='loud'/>", nullptr},
    };
    for (const auto& c : cases) {
        // A new application for each case keeps values stored by a failed read out of the next
        // one.
        CTestGameApp app;
        app.LoadSettings(c.xml);
        const std::string error = app.ErrorOfReadConfig();
        if (c.error)
            EXPECT_EQ(error, c.error);
        else
            EXPECT_FALSE(error.empty()) << c.xml;
    }
    // Having both demo keys present is allowed; the conflict arises when both are switched on.
    CTestGameApp single;
    single.LoadSettings("<settings record_demo='0' play_demo='1'/>");
    EXPECT_EQ(single.ErrorOfReadConfig(), "");
}

// With a 1024x768 area each corner is a 40-pixel square: x 0 to 39 or 984 to 1023, y 0 to 39 or
// 728 to 767. The result is 0 at the top left, plus 1 for the right side and plus 2 for the
// bottom, so (984, 728) gives 3. Positions between the corners or outside the area give -1.
TEST(GameApplication, CursorCornerInTouchModeOnly) {
    CTestGameApp app;
    Engine::CMouseState& mouse = app.GetInput()->GetMouse();
    // No driver is installed in this test, so the mouse area is filled in by hand; the right and
    // bottom corners are measured from it.
    mouse.m_nWidth = 1024;
    mouse.m_nHeight = 768;
    const struct {
        int32_t x, y, corner;
    } cases[] = {{1023, 0, 1}, {40, 0, -1},   {0, 0, 0},   {1023, 767, 3}, {0, 767, 2}, {39, 39, 0},
                 {984, 728, 3}, {983, 0, -1}, {-1, 0, -1}, {0, -5, -1},    {1024, 0, -1}, {500, 400, -1}};
    for (const auto& c : cases) {
        mouse.m_x = c.x;
        mouse.m_y = c.y;
        app.m_bTouchInput = true;
        EXPECT_EQ(app.GetCursorCorner(), c.corner) << c.x << "," << c.y;
        // The same position is tried again with touch input off, where even a corner must give -1.
        app.m_bTouchInput = false;
        EXPECT_EQ(app.GetCursorCorner(), -1);
    }
}

// Slots count from one in the order given by GetChapterOrder. Identifier 1 is at index 3 and so
// gets slot 4; an identifier that is not in the list gives -1.
TEST(GameApplication, ChapterSlots) {
    CTestGameApp app;
    const std::pair<int32_t, int32_t> cases[] = {{0, 1}, {3, 2}, {1, 4}, {5, 6}, {9, -1}, {-1, -1}};
    for (auto [id, slot] : cases)
        EXPECT_EQ(app.FindChapterSlot(id), slot) << id;
}

TEST(GameApplication, PlaceObjectNamesSplitAtColons) {
    const Engine::SPlaceObjectName four = Engine::CGameApplication::FindPlaceObjectByName("a:b:c:d");
    // With four parts the last one goes to third and the one before it to fourth, so third holds
    // the final name in both forms.
    EXPECT_EQ(std::make_tuple(std::string(four.first.CStr()), std::string(four.second.CStr()),
                              std::string(four.third.CStr()), std::string(four.fourth.CStr()), four.bHasFourth),
              std::make_tuple(std::string("a"), std::string("b"), std::string("d"), std::string("c"), true));
    const Engine::SPlaceObjectName three = Engine::CGameApplication::FindPlaceObjectByName("place:layer:obj");
    EXPECT_STREQ(three.third.CStr(), "obj");
    EXPECT_FALSE(three.bHasFourth);
    // Splitting stops at the third colon, so whatever follows stays in one piece, further colons
    // included.
    EXPECT_STREQ(Engine::CGameApplication::FindPlaceObjectByName("a:b:c:d:e").third.CStr(), "d:e");
    // A name needs at least three parts and must not end in an empty one.
    for (const char* bad : {"a", "a:b", "a:b:", "a:b:c:", ""}) {
        try {
            Engine::CGameApplication::FindPlaceObjectByName(bad);
            // Reached when nothing was thrown. ADD_FAILURE records the failure without leaving the
            // loop, so the remaining names are still tried.
            ADD_FAILURE() << bad;
        } catch (const Engine::CException& e) {
            EXPECT_EQ(std::string(e.GetMessage().CStr()), std::string("Incorrect place object name '") + bad + "'");
        }
    }
}

// The region is scaled to cover the screen and centred, so the side that does not match hangs over
// the edges equally.
TEST(GameApplication, RegionFitsTheScreen) {
    Log log;
    CTestGameApp app;
    app.UseDriver(log, 1024, 768);
    // For 1024x576 the scale is 768/576 = 1.333; the width becomes 1365.33 and tx is (1024 -
    // 1365.33) / 2 = -170.67. For 1600x900 covering would need just 0.853, but the scale stays at
    // 1 and the excess is split into -288 and -66. In the last case the scale is 1024/640 = 1.6,
    // so tx is -10 * 1.6 = -16 and ty is (768 - 1536) / 2 - 20 * 1.6 = -416.
    const struct {
        Engine::SRegion region;
        float scale, tx, ty;
    } cases[] = {
        {{0, 0, 1024, 576}, 4.0f / 3.0f, -170.6667f, 0.0f},
        {{0, 0, 1600, 900}, 1.0f, -288.0f, -66.0f},
        {{0, 0, 512, 384}, 2.0f, 0.0f, 0.0f},
        {{10, 20, 640, 960}, 1.6f, -16.0f, -416.0f},  // narrower than the screen: scaled by width, offset by its origin
    };
    for (const auto& c : cases) {
        const Engine::STransform2x3 t = app.ComputeRegionFitTransform(c.region);
        EXPECT_NEAR(t.a, c.scale, 1e-4);
        EXPECT_NEAR(t.d, c.scale, 1e-4);
        EXPECT_EQ(t.b, 0.0f);
        EXPECT_EQ(t.c, 0.0f);
        // The offsets get a looser tolerance than the scale because the expected values are
        // rounded and the scale's error is multiplied by the region's size.
        EXPECT_NEAR(t.tx, c.tx, 1e-2);
        EXPECT_NEAR(t.ty, c.ty, 1e-2);
    }
    // Regions of no size or that are not numbers leave the view as it is.
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    const float fInf = std::numeric_limits<float>::infinity();
    // NaN compares false with everything, so a plain test for a size of zero or less would let it
    // through. The origin is covered as well as the size, since it enters the offsets.
    for (const Engine::SRegion& region : {Engine::SRegion{0, 0, 0, 768}, Engine::SRegion{0, 0, fNaN, 768},
                                          Engine::SRegion{0, 0, 1024, fNaN}, Engine::SRegion{0, 0, fInf, 768},
                                          Engine::SRegion{fNaN, 0, 1024, 768}, Engine::SRegion{0, -fInf, 1024, 768}}) {
        const Engine::STransform2x3 t = app.ComputeRegionFitTransform(region);
        // Exact equality with the identity also catches NaN in the result, because NaN is not
        // equal to itself.
        EXPECT_EQ(std::make_tuple(t.a, t.b, t.c, t.d, t.tx, t.ty), std::make_tuple(1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f))
            << region.x << " " << region.y << " " << region.w << " " << region.h;
    }
}

// The alpha is the factor times 255 with the fraction dropped, so 0.5 gives 127.5 and then 7F.
// Factors above 1 are held at FF, and 0 draws nothing, not even the transform calls. The fill
// stands between identity and restore, so it covers the driver's 1024x768 whatever view was set
// before.
TEST(GameApplication, BlackOverlayAlphaByte) {
    Log log;
    CTestGameApp app;
    app.UseDriver(log, 1024, 768);
    CRecordingGameGraphics graphics;
    app.SetGameGraphics(&graphics);
    app.DrawBlackOverlay(0.0f);
    EXPECT_TRUE(graphics.m_log.empty());
    app.DrawBlackOverlay(0.5f);
    app.DrawBlackOverlay(1.0f);
    app.DrawBlackOverlay(7.0f);
    EXPECT_EQ(graphics.m_log, (Log{"identity", "fill 0 0 1024 768 7F000000", "restore", "identity",
                                   "fill 0 0 1024 768 FF000000", "restore", "identity", "fill 0 0 1024 768 FF000000",
                                   "restore"}));
}

TEST(GameApplication, SystemCursors) {
    CRecordingGameGraphics graphics;
    CTestGameApp app;
    app.SetGameGraphics(&graphics);

    // One refusal ends the registration: the log holds just the first attempt and hardware cursors
    // count as unavailable.
    graphics.m_bAccept = false;
    app.RegisterSystemCursors();
    EXPECT_FALSE(app.AreHardwareCursorsAvailable());
    EXPECT_EQ(graphics.m_log, Log{"system_cursor_arrow 1 6,1"});

    graphics.m_log.clear();
    graphics.m_bAccept = true;
    app.RegisterSystemCursors();
    EXPECT_TRUE(app.AreHardwareCursorsAvailable());
    // An ASSERT rather than an EXPECT, because the lines below index into the log and must not run
    // if it is shorter.
    ASSERT_EQ(graphics.m_log.size(), 18u);
    // The entries checked sample the order, identifiers and hot spots. Identifiers do not follow
    // the registration order: entry 6 has 10 and entry 8 has 9.
    EXPECT_EQ(graphics.m_log[0], "system_cursor_arrow 1 6,1");
    EXPECT_EQ(graphics.m_log[6], "system_cursor_hand 10 5,10");
    EXPECT_EQ(graphics.m_log[8], "system_cursor_hand 9 11,11");
    EXPECT_EQ(graphics.m_log[10], "system_cursor_talk 6 11,11");
    EXPECT_EQ(graphics.m_log[11], "system_cursor_back 13 15,29");
    EXPECT_EQ(graphics.m_log[17], "system_cursor_bottom_right 25 15,29");

    graphics.m_log.clear();
    // Touch mode registers nothing and must also clear the availability left true by the previous
    // call.
    app.m_bTouchInput = true;
    app.RegisterSystemCursors();
    EXPECT_TRUE(graphics.m_log.empty());
    EXPECT_FALSE(app.AreHardwareCursorsAvailable());
}

}  // namespace

namespace {

// Records when the application loads, refreshes and lets go of a state. The log is held by
// reference, so it has to outlive the state; the test declares it before the application for that
// reason.
class CCountingState : public Engine::CGameState {
public:
    explicit CCountingState(Engine::CApplication* pApp, std::vector<std::string>& log) : CGameState(pApp), m_log(log) {}
    ~CCountingState() override { m_log.push_back("destroyed"); }
    void Update(double, double) override {}
    void Render() override {}
    void Load() override { m_log.push_back("load"); }
    void Refresh() override { m_log.push_back("refresh"); }
    std::vector<std::string>& m_log;
};

TEST(GameApplication, StatesAreLoadedWhenCurrentAndRefreshedAfterAModeSwitch) {
    Log driverLog, stateLog;
    CTestGameApp app;
    app.UseDriver(driverLog, 1024, 768);
    Engine::CRefPtr<Engine::CGameState> first(new CCountingState(&app, stateLog));
    app.SetCurrentState(first);
    // Gives up the test's own reference; otherwise the state would stay alive after being replaced
    // and "destroyed" would not appear.
    first = nullptr;
    EXPECT_EQ(stateLog, (Log{"load"}));
    // A mode switch refreshes the current state without loading it again, and copies the driver's
    // size into the mouse area.
    app.SetFullscreen(false, false);
    EXPECT_EQ(app.GetInput()->GetMouse().m_nWidth, 1024);
    EXPECT_EQ(app.GetInput()->GetMouse().m_nHeight, 768);
    EXPECT_EQ(stateLog, (Log{"load", "refresh"}));
    // The previous state goes only once the new one is current.
    app.SetCurrentState(Engine::CRefPtr<Engine::CGameState>(new CCountingState(&app, stateLog)));
    // The old state is destroyed before the new one loads, so the two loads never overlap in the
    // log.
    EXPECT_EQ(stateLog, (Log{"load", "refresh", "destroyed", "load"}));
}

TEST(GameApplication, ProfileObjectNeedsAProgressProfile) {
    CTestGameApp app;
    // Without a profile the getter returns null, so callers have to check the result.
    EXPECT_EQ(app.GetProfileObject(), nullptr);
    std::unique_ptr<Engine::CStdGamePlayerProfile> pProfile(app.CreateProfile());
    EXPECT_NE(dynamic_cast<CQuestProfile*>(pProfile.get()), nullptr);
}

}  // namespace

namespace {

class CMemoryServices : public LoadingTests::CRecordingServices {
public:
    using CRecordingServices::CRecordingServices;
    // Three and a half units of 1024 * 1024 bytes, 3670016 in total. The displayed 3.5M shows that
    // the binary unit is used, since dividing by a million would give 3.7.
    uint64_t GetProcessMemoryUsage() override { return 3u * 1024u * 1024u + 512u * 1024u; }
};

TEST(GameApplication, FpsLineOnlyInTouchModeWithCheatsActive) {
    Log log;
    CTestGameApp app;
    app.SetSystemServices(std::make_unique<CMemoryServices>(log));
    CRecordingGameGraphics graphics;
    app.SetGameGraphics(&graphics);
    // Set directly, so the text does not depend on frames really being counted.
    app.m_nFramesLastSecond = 58;
    const struct {
        bool touch, cheats;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& c : cases) {
        app.m_bTouchInput = c.touch;
        app.m_bCheatsActive = c.cheats;
        app.DrawFps();
    }
    // The log is not cleared between the cases, so a single line means that just one of the four
    // combinations drew.
    EXPECT_EQ(graphics.m_log, Log{"text 'fps 58  3.5M' FFFFFFFF 1"});
}

}  // namespace

namespace {

// Replaces the steps of a loading frame with log entries, which makes their order visible without
// drawing anything.
class CLoadingScreenApp : public CTestGameApp {
public:
    void ResetViewTransform() override { m_screen.push_back("reset"); }
    void DrawLoadingScreen(float fProgress, bool bFlag) override {
        // std::to_string gives six decimals, so the first four characters keep two of them:
        // 0.250000 becomes 0.25.
        m_screen.push_back("draw " + std::to_string(fProgress).substr(0, 4) + (bFlag ? " flag" : ""));
    }
    void UpdateLoadingScreen(double, double) override { m_screen.push_back("update"); }
    void OnDrawn() override { m_screen.push_back("drawn"); }
    void PollInput() override { m_screen.push_back("poll"); }
    Log m_screen;
};

TEST(GameApplication, LoadingScreenRunsGraphicsWorkThroughTheApplication) {
    Log log;
    CLoadingScreenApp app;
    app.UseDriver(log, 1024, 768);
    LoadingTests::CRecordingSource sprites(log, "spr"), samples(log, "snd");
    sprites.m_nSpreadUnits = 1;
    samples.m_nSpreadUnits = 1;
    Engine::CLoadingRunner::SSources sources;
    sources.m_pSprites = &sprites;
    sources.m_pSamples = &samples;
    app.GetLoadingRunner().SetSources(sources);

    app.ShowLoadingScreen();
    // Two full frames are expected, at progress 0 and 1. Each one polls and updates before it
    // resets the view, draws and reports that it was drawn.
    EXPECT_EQ(app.m_screen, (Log{"poll", "update", "reset", "draw 0.00", "drawn", "poll", "update", "reset",
                                 "draw 1.00", "drawn"}));
    // Showing the loading screen must leave the sample source unprepared, although one is set.
    EXPECT_EQ(std::count(log.begin(), log.end(), "snd.prepare"), 0);

    app.m_screen.clear();
    // The arguments are the total and the amount done, so 1 of 4 draws 0.25. This path sets the
    // flag and neither polls nor updates.
    app.DrawProgressFrame(4, 1);
    EXPECT_EQ(app.m_screen, (Log{"reset", "draw 0.25 flag", "drawn"}));

    // A job also takes the sample work.
    samples.m_nSpreadUnits = 2;
    app.RunLoadingJob(false, false, -1, 0.0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "snd.1"), 1);
}

TEST(GameApplication, LocaleIntegers) {
    CTestGameApp app;
    const std::string xml =
        "<locales><locale lang=\"EN\"><strings><string id=\"N\">42</string><string id=\"NEG\">-7</string>"
        "<string id=\"WORD\">many</string></strings></locale></locales>";
    CMemFile file(xml.data(), static_cast<int>(xml.size()));
    // Loading the strings does not replace choosing the locale; the test does both before looking
    // anything up.
    app.GetLocaleManager().LoadFromStream(file, "EN", nullptr);
    app.GetLocaleManager().SetActiveLocale("EN");
    EXPECT_EQ(app.GetLocaleInt("N"), 42);
    EXPECT_EQ(app.GetLocaleInt("NEG"), -7);
    try {
        // A missing identifier must throw and not return 0, which could pass for a real value. The
        // message names the identifier.
        app.GetLocaleInt("MISSING");
        ADD_FAILURE();
    } catch (const Engine::CException& e) {
        EXPECT_STREQ(e.GetMessage().CStr(),
                     "Engine::CLocaleManager::FindString(...) : FAILED: Can't find string for 'MISSING'");
    }
    // The string exists here but is not a number, and this has to throw as well.
    EXPECT_THROW(app.GetLocaleInt("WORD"), Engine::CException);
}

}  // namespace

namespace {

TEST(GameApplication, VideoModeRequestTakesFullscreenFromTheConfigurationAndAsksFor32Bits) {
    CTestGameApp app;
    Engine::Graphics::CVideoMode mode;
    mode.m_bFullscreen = true;
    // With no configuration file the caller's fullscreen choice is left as it was, while the
    // colour depth is still set to 32.
    app.GetVideoModeRequest(mode);
    EXPECT_TRUE(mode.m_bFullscreen);
    EXPECT_EQ(mode.m_nBitsPerPixel, 32);
    app.UseConfig();
    app.GetConfigFile()->SetFullscreen(false);
    // Once a configuration file exists its value wins: the mode still holds true from before and
    // must come back false.
    app.GetVideoModeRequest(mode);
    EXPECT_FALSE(mode.m_bFullscreen);
    EXPECT_EQ(mode.m_nBitsPerPixel, 32);
}

}  // namespace
