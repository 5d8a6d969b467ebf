/*
 * Runs the screensaver application against test doubles and checks its setup, its start, frame and
 * shutdown order, and which input ends it. Content, scenes and graphics write short lines into one
 * shared log, so a whole sequence is compared as a list of strings. The fixture installs the
 * doubles through global maker functions, replaces the message box and points the file manager at
 * a temporary folder. All of that is process-wide state, which its destructor puts back.
 */
#include "engine/app/ApplicationMain.h"
#include "engine/app/GameConfigFile.h"
#include "engine/app/QuestProfile.h"
#include "engine/app/ScreensaverApplication.h"
#include "engine/app/tests/LoadingTestDoubles.h"
#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/core/LocaleManager.h"
#include "engine/platform/MessageBox.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Returns a reference to the static pointer so the fixture can assign it. The log has to be
// reachable globally because the makers create content and scenes without knowing the fixture.
Log*& ScenesLog() {
    static Log* s_pLog = nullptr;
    return s_pLog;
}

void Note(const std::string& line) {
    // Doubles may be used or destroyed while no fixture is active; their lines are then dropped.
    if (ScenesLog())
        ScenesLog()->push_back(line);
}

// Content whose bank file is missing when the test says so.
class CTestContent : public Engine::IGameContent {
public:
    // Static because the application creates the content itself, so a test has no object to set it
    // on beforehand.
    static bool s_bNoBankFile;
    void ChooseTextureFormat() override {}
    void LoadSoundBanks(const Engine::CString& folder, const Engine::CString& bankFile) override {
        // Thrown before anything is noted, so a failed start leaves the log empty. The test
        // compares the full message, including the file name put in for %s.
        if (s_bNoBankFile)
            throw Engine::CException("CFileManager::CFile::Open(...) : FAILED : Can't open file '%s'", bankFile.CStr());
        Note(std::string("banks ") + folder.CStr() + " " + bankFile.CStr());
    }
    void ReloadSoundBanks(const Engine::CString&) override {}
    void MakeResourceHolders() override {}
    void LoadCommonFiles() override {}
    void CreateFont(const Engine::CString&, const Engine::CLocaleManager::CFontInfo&) override {}
    void PrepareSoundPart(const Engine::CString&) override {}
    Engine::CRefPtr<Engine::CReferenced> FindSoundPart(const Engine::CString&) override { return nullptr; }
    void SetLoadingPlace(Engine::CReferenced*) override {}
    void DrawLoadingPlace(float, const Engine::CString&) override {}
    void ReleaseCommonFiles() override {}
    void Release() override { Note("clear banks"); }
};
bool CTestContent::s_bNoBankFile = false;

class CTestScenes : public Engine::IScreensaverScenes {
public:
    void SetContext(Engine::IGameContent* pContent, CConfigFile* pConfig, Engine::CLocaleManager* pLocale,
                    bool bFlag) override {
        // A null pointer leaves its word out, so "context content config locale 0" means that all
        // three were passed and the flag was false.
        Note(std::string("context ") + (pContent ? "content " : "") + (pConfig ? "config " : "") +
             (pLocale ? "locale " : "") + (bFlag ? "1" : "0"));
    }
    void LoadScenes() override { Note("load scenes"); }
    void Update(double, double) override { Note("update"); }
    void Step(double, double) override { Note("step"); }
    void Draw() override { Note("draw"); }
    // Logged from the destructor, so the test sees when the last reference is given up and not
    // merely when a shutdown method is called.
    ~CTestScenes() override { Note("scenes gone"); }
};

// Belongs to the fixture and writes to its log through a reference, so its lines fall in order
// between those of the scenes. It offers no loading work: both sources are null.
class CTestSaverGraphics : public Engine::IScreensaverGraphics {
public:
    explicit CTestSaverGraphics(Log& log) : m_log(log) {}
    void ClearToBlack() override { m_log.push_back("black"); }
    void ClearDrawLists() override { m_log.push_back("clear lists"); }
    Engine::ILoadingWorkSource* GetSpriteWorkSource() override { return nullptr; }
    Engine::ILoadingWorkSource* GetPlaceWorkSource() override { return nullptr; }
    Log& m_log;
};

// The using declarations make these base members public, so the tests can prepare and inspect them
// without running the whole application.
class CTestSaver : public Engine::CScreensaverApplication {
public:
    using CScreensaverApplication::m_activeLocale;
    using CScreensaverApplication::m_bConfigAutoSave;
    using CScreensaverApplication::m_bSilentFailure;
    using CScreensaverApplication::m_pConfigFile;
    using CScreensaverApplication::m_pGraphics;
};

class ScreensaverApplicationTest : public ::testing::Test {
protected:
    // The members, including the application, are built before this body runs. The makers set here
    // therefore reach only code that asks for them later, as Startup does.
    ScreensaverApplicationTest() {
        ScenesLog() = &m_log;
        m_previousMaker = Engine::GetScreensaverScenesMaker();
        Engine::SetScreensaverScenesMaker(
            [](Engine::CScreensaverApplication*) { return Engine::CRefPtr<Engine::IScreensaverScenes>(new CTestScenes()); });
        m_previousContentMaker = Engine::GetGameContentMaker();
        Engine::SetGameContentMaker([](Engine::CApplication*) -> Engine::IGameContent* { return new CTestContent(); });
        CTestContent::s_bNoBankFile = false;
        // The lambda holds a pointer to this fixture, so it must be taken out again before the
        // fixture is gone.
        m_previousBox = Platform::SetMessageBoxFunction([this](const Platform::SMessageBox& box) {
            m_boxes.push_back(box);
            return 0;
        });
        // The smallest locale file that Startup can load: one language with one string, which a
        // test looks up afterwards.
        m_dir.Write("xml/Locale.xml", "<locales><locale lang=\"EN\"><strings><string id=\"A\">a</string></strings>"
                                      "</locale></locales>");
        CFileManager& files = CFileManager::GetInstance();
        // The file manager is a singleton; resetting it here and in the destructor keeps folders
        // and settings from passing from one test to the next.
        files.Reset();
        files.SetLooseFiles(true);
        files.GetFolders().push_back(m_dir.Path().c_str());
        m_pApp->m_pGraphics = new LoadingTests::CRecordingDriver(m_driverLog);
        m_pApp->SetScreensaverGraphics(&m_graphics);
    }
    ~ScreensaverApplicationTest() override {
        // Destroyed first, while the log, the file manager and the replaced functions are still in
        // place, since its teardown may use them.
        m_pApp.reset();
        CFileManager::GetInstance().Reset();
        Platform::SetMessageBoxFunction(m_previousBox);
        Engine::SetScreensaverScenesMaker(m_previousMaker);
        Engine::SetGameContentMaker(m_previousContentMaker);
        ScenesLog() = nullptr;
    }

    Log m_log;
    Log m_driverLog;
    CTestSaverGraphics m_graphics{m_log};
    std::vector<Platform::SMessageBox> m_boxes;
    Platform::MessageBoxFunction m_previousBox;
    Engine::ScreensaverScenesMaker m_previousMaker = nullptr;
    Engine::GameContentMaker m_previousContentMaker = nullptr;
    TestSupport::CTempDir m_dir;
    std::unique_ptr<CTestSaver> m_pApp = std::make_unique<CTestSaver>();
};

TEST_F(ScreensaverApplicationTest, FactoryMakesItWithTheGamesFilesAndFailsSilently) {
    // The argument true asks for the screensaver kind of application; the cast below proves that
    // this is what came back.
    std::unique_ptr<Engine::CApplication> pMade(CreateApplication(true));
    auto* pSaver = dynamic_cast<Engine::CScreensaverApplication*>(pMade.get());
    ASSERT_NE(pSaver, nullptr);
    EXPECT_EQ(pSaver->GetTypeNode()->m_pPrimaryBase, Engine::CApplication::GetStaticType());
    EXPECT_STREQ(pSaver->GetApplicationName().CStr(), "Gloam Tides: The Hollowed Ashwaker");
    EXPECT_EQ(pSaver->GetMinFps(), 5);
    EXPECT_FALSE(pSaver->CheckSingleInstance());
    // Checked on the fixture's application because only the test subclass makes this member
    // accessible.
    EXPECT_TRUE(m_pApp->m_bSilentFailure);

    // The created objects come back as raw pointers, which the test takes into its own care.
    std::unique_ptr<CConfigFile> pConfig(m_pApp->CreateConfigFile());
    ASSERT_NE(dynamic_cast<CGameConfigFile*>(pConfig.get()), nullptr);
    EXPECT_FALSE(pConfig->UsesProfiles());
    std::unique_ptr<Engine::CStdGamePlayerProfile> pProfile(m_pApp->CreateProfile());
    auto* pQuest = dynamic_cast<CQuestProfile*>(pProfile.get());
    ASSERT_NE(pQuest, nullptr);
    // With no owner, the profile works without the rows for touch input and achievements.
    EXPECT_EQ(pQuest->GetOwner(), nullptr);
}

TEST_F(ScreensaverApplicationTest, VideoModeIsAlwaysFullscreenAt24Bits) {
    m_pApp->m_pConfigFile = m_pApp->CreateConfigFile();
    // Both the configuration and the incoming mode ask for a window, so a fullscreen result can
    // only come from the screensaver's own rule.
    m_pApp->m_pConfigFile->SetFullscreen(false);
    Engine::Graphics::CVideoMode mode;
    mode.m_bFullscreen = false;
    m_pApp->GetVideoModeRequest(mode);
    EXPECT_TRUE(mode.m_bFullscreen);
    EXPECT_EQ(mode.m_nBitsPerPixel, 24);
}

// The switch /c shows the box and refuses to run; /s runs, and the unchanged box count proves that
// it shows nothing.
TEST_F(ScreensaverApplicationTest, AboutBoxAnswersFalse) {
    m_pApp->SetCommandLine("/c");
    EXPECT_FALSE(m_pApp->CanRun());
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].caption, "Gloam Tides: The Hollowed Ashwaker CE - Screensaver");
    EXPECT_EQ(m_boxes[0].icon, Platform::EMessageBoxIcon::Information);
    EXPECT_EQ(m_boxes[0].window, nullptr);
    m_pApp->SetCommandLine("/s");
    EXPECT_TRUE(m_pApp->CanRun());
    EXPECT_EQ(m_boxes.size(), 1u);
}

TEST_F(ScreensaverApplicationTest, ScenesLoadPlayAndGo) {
    m_pApp->m_pConfigFile = m_pApp->CreateConfigFile();
    m_pApp->m_activeLocale = "EN";
    try {
        m_pApp->Startup();
    } catch (const Engine::CException& e) {
        FAIL() << e.GetMessage().CStr();
    }
    // The order matters: the banks are read first, then the scenes receive content, configuration
    // and locale, and only then do they load.
    EXPECT_EQ(m_log, (Log{"banks ogg/ xml/sound.xml", "context content config locale 0", "load scenes"}));
    EXPECT_EQ(m_pApp->GetCursorShown(), 0);
    EXPECT_FALSE(m_pApp->m_bConfigAutoSave);
    // A global that Startup leaves switched on. The test clears it at its end so that later tests
    // do not inherit it.
    EXPECT_TRUE(Engine::g_bSceneCodeGeneration);
    const Engine::CString* pText = m_pApp->GetOwnLocaleManager().FindStringPtr("A");
    ASSERT_NE(pText, nullptr);
    EXPECT_STREQ(pText->CStr(), "a");

    m_log.clear();
    m_pApp->Update(1.0, 0.1);
    m_pApp->StepUpdate(1.0, 0.1);
    m_pApp->Render();
    m_pApp->DrawLoadingScreen(0.5f, false);
    // Render clears to black before the scenes draw. The last entry comes from the loading screen,
    // which clears and draws nothing more.
    EXPECT_EQ(m_log, (Log{"update", "step", "black", "draw", "black"}));

    m_log.clear();
    m_pApp->Finish();
    // The scenes go first, while the content they were given still exists, followed by the sound
    // banks and finally the draw lists.
    EXPECT_EQ(m_log, (Log{"scenes gone", "clear banks", "clear lists"}));
    EXPECT_EQ(m_pApp->GetScenes(), nullptr);
    EXPECT_EQ(m_pApp->GetContent(), nullptr);
    Engine::g_bSceneCodeGeneration = false;
}

TEST_F(ScreensaverApplicationTest, AMissingBankFileStopsTheStartWithOrWithoutScenes) {
    m_pApp->m_pConfigFile = m_pApp->CreateConfigFile();
    m_pApp->m_activeLocale = "EN";
    CTestContent::s_bNoBankFile = true;
    // The second round removes the scenes maker. The error must be the same, because the banks are
    // read whether or not scenes can be made.
    for (bool bScenes : {true, false}) {
        SCOPED_TRACE(bScenes ? "with scenes" : "without scenes");
        if (!bScenes)
            Engine::SetScreensaverScenesMaker(nullptr);
        m_log.clear();
        std::string error;
        try {
            m_pApp->Startup();
        } catch (const Engine::CException& e) {
            error = e.GetMessage().CStr();
        }
        EXPECT_EQ(error, "CFileManager::CFile::Open(...) : FAILED : Can't open file 'xml/sound.xml'");
        EXPECT_EQ(m_log, Log{}) << "no scenes are made before the banks are read";
        // After a failed start no scenes object may be left behind for a later update or draw to
        // use.
        EXPECT_EQ(m_pApp->GetScenes(), nullptr);
    }
    Engine::g_bSceneCodeGeneration = false;
}

TEST_F(ScreensaverApplicationTest, InputEndsTheScreensaverByTheQuitRules) {
    struct SCase {
        const char* name;
        void (*input)(CTestSaver& app);
        bool bQuit;
    };
    // A move ends the screensaver only if both coordinates differ from the previous position: from
    // 10,10 to 30,10 changes one axis and is ignored, from 10,10 to 11,12 changes both and quits.
    // The first move has nothing to be compared with, so it merely sets the position.
    const SCase cases[] = {
        {"key", [](CTestSaver& a) { a.OnKeyDown(0x1E); }, true},
        {"left button", [](CTestSaver& a) { a.OnMouseDown(0); }, true},
        {"right button", [](CTestSaver& a) { a.OnMouseDown(1); }, true},
        {"middle button", [](CTestSaver& a) { a.OnMouseDown(2); }, false},
        {"first move", [](CTestSaver& a) { a.OnMouseMove(10, 10); }, false},
        {"move along one axis", [](CTestSaver& a) { a.OnMouseMove(10, 10); a.OnMouseMove(30, 10); }, false},
        {"diagonal move", [](CTestSaver& a) { a.OnMouseMove(10, 10); a.OnMouseMove(11, 12); }, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new application, since the quit flag and the last mouse position would
        // otherwise carry over from the case before.
        m_pApp = std::make_unique<CTestSaver>();
        m_pApp->m_pGraphics = new LoadingTests::CRecordingDriver(m_driverLog);
        c.input(*m_pApp);
        EXPECT_EQ(m_pApp->m_pGraphics->m_bQuit, c.bQuit);
    }
}

}  // namespace
