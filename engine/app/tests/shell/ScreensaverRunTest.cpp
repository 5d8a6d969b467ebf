/*
 * Drives the engine's screensaver application from start to shutdown in one process, with null
 * graphics, fake services and a fake clock in place of the real ones. The fixture writes the
 * minimum of data files a start needs, and each test makes its application with Make, then goes
 * through Start, or Run where the process itself is to end. Results are read back from the null
 * driver's call counts, the loading log and the files left in the test's folder. A test that
 * alters a data file or the driver's script must do so before the application starts.
 */
#include "engine/app/GameConfigFile.h"
#include "engine/app/ScreensaverApplication.h"
#include "engine/app/tests/LoadingTestDoubles.h"
#include "engine/app/tests/shell/ShellTestApp.h"
#include "engine/graphics/ScreensaverGraphics.h"
#include "engine/graphics/sprites/SprFileManager.h"

#include <cstdio>

namespace ShellTests {
namespace {

// The screensaver over the null driver and fake services.
class CSaverShellApp : public Engine::CScreensaverApplication {
public:
    // The services are handed over to the application, so the plain pointer is taken before the
    // move. Sleeping does nothing, which keeps the tests from waiting in real time.
    CSaverShellApp() {
        auto services = std::make_unique<TestSupport::CFakeSystemServices>();
        m_pFake = services.get();
        SetSystemServices(std::move(services));
        for (Engine::CGraphicsDriverRecord& record : GetGraphicsDriverList())
            record.m_factory = &TestSupport::CNullGraphics::Factory;
        SetSleepFunction([](uint32_t) {});
    }
    // The fake clock goes in before Init and Create so that no part of the start reads real time.
    // GuardedCall answers true on failure, hence the negation.
    bool Start(TestSupport::CFakeClock& clock) {
        GetTimer().SetMillisecondSource(clock.Source());
        Init();
        return !GuardedCall(&Engine::CApplication::Create);
    }
    TestSupport::CFakeSystemServices* m_pFake = nullptr;
};

// The base set-up comes first because it makes the folder these files are written to.
class ScreensaverRunTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        m_dir.Write("data/xml/Locale.xml",
                    "<locales><locale lang=\"EN\"><strings><string id=\"WINDOW_TITLE\">Saver</string></strings>"
                    "</locale></locales>");
        m_dir.Write("data/xml/sound.xml", "<sounds><parts><part name=\"common\"/></parts></sounds>");
        // The scene loads the game settings at its set-up.
        m_dir.Write("data/xml/game.xml", "<game><settings/></game>");
        WriteSettings("<settings debug_mode=\"1\"/>");
    }
    std::unique_ptr<CSaverShellApp> Make() {
        auto app = std::make_unique<CSaverShellApp>();
        app->m_pFake->m_appDataPath = m_dir.File("appdata") + "/";
        return app;
    }
    // Hides the base fixture's clock: the tests here use this one, which has its default start.
    TestSupport::CFakeClock m_clock;
};

TEST_F(ScreensaverRunTest, RunsFullscreenAndLeavesTheConfigurationAsItWas) {
    // A configuration of the game with fullscreen off and a changed volume.
    std::unique_ptr<CGameConfigFile> pStored = CGameConfigFile::CreateForScreensaver();
    // Fullscreen is stored as off, so the fullscreen request checked below can't have come from
    // this file.
    pStored->SetFullscreen(false);
    pStored->SetVolume(1, 0.25f);
    const std::string path = m_dir.File("appdata/GloamTides.cfg");
    ASSERT_TRUE(pStored->Save(path.c_str()));
    // The whole text is kept, so a single changed setting written by the run would show after
    // Shutdown.
    const std::string before = m_dir.Read("appdata/GloamTides.cfg");

    auto app = Make();
    // Another screensaver may be running.
    EXPECT_FALSE(app->CheckSingleInstance());
    ASSERT_TRUE(app->Start(m_clock)) << app->GetFatalMessage().CStr();
    // The game's content with the sample banks, as the game program has it.
    EXPECT_NE(app->GetContent(), nullptr);
    EXPECT_TRUE(app->GetLastRequest().m_bFullscreen);
    EXPECT_EQ(app->GetLastRequest().m_nBitsPerPixel, 24);
    app->Shutdown();
    EXPECT_EQ(m_dir.Read("appdata/GloamTides.cfg"), before);
}

TEST_F(ScreensaverRunTest, AMissingBankFileEndsTheStart) {
    // The set-up has just written this file; without it the start must stop with the file's name
    // in the message and no scenes made.
    std::remove(m_dir.File("data/xml/sound.xml").c_str());
    auto app = Make();
    EXPECT_FALSE(app->Start(m_clock));
    EXPECT_STREQ(app->GetFatalMessage().CStr(), "CFileManager::CFile::Open(...) : FAILED : Can't open file 'xml/sound.xml'");
    EXPECT_EQ(app->GetScenes(), nullptr);
}

// The screensaver's drawing services are the graphics library's: they give the loading runner the renderer's
// sprite work, a loading job draws its progress frames cleared to opaque black, and the end empties the draw queue.
TEST_F(ScreensaverRunTest, LoadingRunsAndClearsToBlackThroughTheGraphicsLibrary) {
    auto app = Make();
    ASSERT_TRUE(app->Start(m_clock)) << app->GetFatalMessage().CStr();
    ASSERT_NE(dynamic_cast<Engine::Graphics::CScreensaverGraphics*>(app->GetScreensaverGraphics()), nullptr);
    TestSupport::CNullGraphics* pNull = TestSupport::CNullGraphics::Last();
    ASSERT_NE(pNull, nullptr);
    EXPECT_EQ(app->GetLoadingRunner().GetSources().m_pSprites, pNull->GetSprFileManager().Get());

    LoadingTests::Log log;
    LoadingTests::CRecordingSource samples(log, "samples");
    samples.m_nSpreadUnits = 3;
    // The sources are copied and only the samples replaced, so the job keeps the other sources it
    // was given at the start.
    Engine::CLoadingRunner::SSources sources = app->GetLoadingRunner().GetSources();
    sources.m_pSamples = &samples;
    app->GetLoadingRunner().SetSources(sources);
    // White with alpha 0 differs from opaque black in all four components, so the values checked
    // below must have been set by the loading frames.
    pNull->SetClearColor(1.0f, 1.0f, 1.0f, 0.0f);
    pNull->ClearCalls();
    app->RunLoadingJob(true, false, -1, 0.0);
    EXPECT_EQ(log, (LoadingTests::Log{"samples.prepare", "samples.0", "samples.1", "samples.2", "samples.finish"}));
    // One frame at each progress 0, 1/3, 2/3 and 1.
    EXPECT_EQ(pNull->Count("gClear"), 4);
    EXPECT_EQ(pNull->Count("Present"), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pNull->GetClearColor(i), 0.0f) << i;
    EXPECT_EQ(pNull->GetClearColor(3), 1.0f);

    pNull->ClearCalls();
    app->DrawProgressFrame(4, 1);
    EXPECT_EQ(pNull->Count("gClear"), 1);
    EXPECT_EQ(pNull->Count("Present"), 1);

    // The recording source is a local that dies before the application does, so the runner has to
    // let go of it first.
    sources.m_pSamples = nullptr;
    app->GetLoadingRunner().SetSources(sources);
    // Two items are made to look queued, so that the zero after Finish proves the queue was
    // emptied.
    pNull->GetQuadBatch().m_nItemCount = 2;
    app->Finish();
    EXPECT_EQ(pNull->GetQuadBatch().m_nItemCount, 0);
    app->Shutdown();
}

// The statement runs in a child process. Should Run return, _Exit(0) gives status 0 and the test
// fails, as 255 is expected.
TEST_F(ScreensaverRunTest, FailingDriverEndsTheProcessWithoutABox) {
    TestSupport::CNullGraphics::Script().createFails = true;
    EXPECT_EXIT(
        {
            auto app = Make();
            app->SetCommandLine("/s");
            app->Run();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(255), "");
}

}  // namespace
}  // namespace ShellTests
