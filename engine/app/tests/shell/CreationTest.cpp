/*
 * These tests start a whole application on fake drivers and a clock moved by hand, and check how
 * its parts are made, what happens when one fails, and how it suspends and resumes. Settings and
 * the configuration file have to be written before Start, which reads them. The sound manager, the
 * driver factories and the fake graphics script are shared by the whole process, so tests put back
 * or reset what they change there.
 */
#include "engine/core/ConfigFile.h"
#include "engine/app/tests/shell/ShellTestApp.h"
#include "engine/sound/SoundDriverNoSound.h"

#include <SDL.h>

namespace ShellTests {
namespace {

// Adds a way to prepare the configuration file through the application's own saving code, so the
// tests read the format that is really written.
class CreationTest : public ShellTest {
protected:
    // Writes the configuration file as an application of the test would, with a change of the test's.
    void SaveConfig(const std::function<void(CConfigFile&)>& change) {
        auto app = MakeApp();
        ASSERT_TRUE(app->Start(m_clock));
        change(*app->GetConfigFile());
        app->SaveConfig();
        // The sound manager is a single shared object, so it is shut down here before the
        // application under test starts it again.
        CSoundManager::GetInstance().Shutdown();
    }
};

// A desktop that cannot be used.
class CBrokenDesktop : public Engine::IControlsDesktop {
public:
    // The refusal the test is about; the other methods are here because the interface demands
    // them.
    bool Create() override { return false; }
    void Tick(double, double) override {}
    void RouteInput(const Engine::Geometry::CMatrix23&) override {}
    const Engine::Geometry::CMatrix23& GetInputTransform() const override { return m_transform; }
    void ProcessPostedMessages() override {}
    void OnPointerLeft() override {}
    void DestroyContent() override {}
    void SetViewTransform(const Engine::Geometry::CMatrix23& transform) override { m_transform = transform; }
    void SetAllowedChars(const Engine::CString&) override {}

private:
    // GetInputTransform returns a reference, so the matrix has to live in the object.
    Engine::Geometry::CMatrix23 m_transform;
};

TEST_F(CreationTest, UnusableControlsFailTheApplication) {
    const Engine::CApplicationDrivers::DesktopFactory saved = Engine::CApplicationDrivers::GetDesktopFactory();
    Engine::CApplicationDrivers::SetDesktopFactory([](Engine::CGraphicsDriver*) -> Engine::IControlsDesktop* {
        return new CBrokenDesktop();
    });
    auto app = MakeApp();
    const bool started = app->Start(m_clock);
    // Put back right after Start and before any check, because the factory is shared and later
    // tests need the real one.
    Engine::CApplicationDrivers::SetDesktopFactory(saved);
    EXPECT_FALSE(started);
    EXPECT_STREQ(app->GetFatalMessage().CStr(), "Unable to Init Application");
}

TEST_F(CreationTest, EverySubsystemIsMadeWithTheFlagsAsked) {
    WriteSettings("<settings><sound driver=\"NoSound\"/></settings>");
    auto app = MakeApp();
    ASSERT_TRUE(app->Start(m_clock)) << app->GetFatalMessage().CStr();
    EXPECT_NE(app->GetDesktop(), nullptr);
    EXPECT_NE(CSoundManager::GetInstance().GetDriver(), nullptr);
    EXPECT_EQ(Engine::CApplication::GetCreatedCount() > 0, true);
    // The driver the settings name is the only one tried.
    EXPECT_NE(dynamic_cast<Engine::Sound::CSoundDriver_NoSound*>(CSoundManager::GetInstance().GetDriver()), nullptr);
    // The log would show an attempt at another driver even if that driver had failed and left
    // nothing behind.
    EXPECT_EQ(CountLog("[Initializing 'DirectSound'... begin]"), 0);
    EXPECT_EQ(app->Graphics()->GetMeshVertexCapacity(), 1024);
    EXPECT_EQ(app->Graphics()->GetMeshIndexCapacity(), 4096);
    // The mouse area follows the 800 by 600 screen size.
    EXPECT_EQ(app->GetInput()->GetMouse().m_nWidth, 800);
    EXPECT_EQ(app->GetInput()->GetMouse().m_nHeight, 600);
}

// A driver named in the settings is the only one tried; its failure is shown (unless silent) and stops the start.
TEST_F(CreationTest, ChosenDriverThatFailsIsNotFollowedByAnother) {
    for (const bool silent : {false, true}) {
        SCOPED_TRACE(silent);
        TestSupport::CNullGraphics::Script().createFails = true;
        // The count runs across applications, so without this the second pass would include the
        // driver made in the first.
        TestSupport::CNullGraphics::ResetCounts();
        // The name is matched without regard to case: "opengl" here finds the record that is
        // logged as 'OpenGL'.
        WriteSettings("<settings><graphics driver=\"opengl\"/></settings>");
        auto app = MakeApp();
        app->m_bSilentFailure = silent;
        EXPECT_FALSE(app->Start(m_clock));
        EXPECT_STREQ(app->GetFatalMessage().CStr(), "Unable to init Graphics driver");
        EXPECT_EQ(TestSupport::CNullGraphics::CreatedCount(), 1);
        EXPECT_EQ(CountLog("CApplication::InitGraphicsDriver(...) : Initializing Graphic Driver 'OpenGL'..."), 1);
        EXPECT_EQ(CountLog("CApplication::InitGraphicsDriver(...) : Initializing Graphic Driver 'Direct3D 9'..."), 0);
        EXPECT_EQ(app->GetGraphics(), nullptr);
        if (silent) {
            // Silence removes only the box; the fatal message and the failed start are the same in
            // both passes.
            EXPECT_TRUE(app->m_pFake->m_boxes.empty());
        } else {
            // The checks below index the first box, so the test must stop here if there is none.
            ASSERT_EQ(app->m_pFake->m_boxes.size(), 1u);
            EXPECT_EQ(app->m_pFake->m_boxes[0].caption, "System Requirements");
            EXPECT_EQ(app->m_pFake->m_boxes[0].labels, (std::vector<std::string>{"Show ReadMe", "Close"}));
        }
    }
}

TEST_F(CreationTest, WithoutAChosenDriverTheNextOneIsTried) {
    auto app = MakeApp();
    int attempts = 0;
    // The factory lambda captures nothing, so it reaches this test's counter through a static
    // pointer, which is set again on each run.
    static int* s_pAttempts = nullptr;
    s_pAttempts = &attempts;
    // The first record fails, the second makes the null driver.
    app->GetGraphicsDriverList()[0].m_factory = [](Engine::CInput*) -> Engine::CGraphicsDriver* {
        // A null result counts as a failed driver and sends the application on to the next record.
        ++*s_pAttempts;
        return nullptr;
    };
    // "Vulkan" matches no record. An unknown name counts as no choice at all, so the list is tried
    // in order instead of the start failing.
    WriteSettings("<settings><graphics driver=\"Vulkan\"/></settings>");
    ASSERT_TRUE(app->Start(m_clock)) << app->GetFatalMessage().CStr();
    EXPECT_EQ(attempts, 1);
    EXPECT_NE(app->Null(), nullptr);
}

// The video service started for the display questions stays up until the graphics driver is made, so that the
// window goes on using it instead of starting it again; it is let go once the driver is made or has failed.
TEST_F(CreationTest, DisplayQuestionsHoldTheVideoServiceUntilTheDriverIsMade) {
    m_env.Set("SDL_VIDEODRIVER", "dummy");
    // Static for the same reason as above: the replacement factory captures nothing, yet needs the
    // original factory and this pass's list.
    static Engine::CApplicationDrivers::GraphicsFactory s_make = nullptr;
    static std::vector<bool>* s_pHeld = nullptr;
    for (const bool bFails : {false, true}) {
        SCOPED_TRACE(bFails);
        TestSupport::CNullGraphics::Script().createFails = bFails;
        std::vector<bool> held;
        s_pHeld = &held;
        auto app = MakeApp();
        Engine::CGraphicsDriverRecord& record = app->GetGraphicsDriverList()[0];
        // The original must be saved before the record is overwritten, or the replacement would
        // have nothing to call.
        s_make = record.m_factory;
        record.m_factory = [](Engine::CInput* pInput) -> Engine::CGraphicsDriver* {
            // Looks at SDL at the very moment the driver is being made, which cannot be seen from
            // outside Start.
            s_pHeld->push_back(SDL_WasInit(SDL_INIT_VIDEO) != 0);
            return s_make(pInput);
        };
        // Naming the record whose factory was replaced keeps the application from trying another
        // one when it fails, so exactly one entry is expected in both passes.
        WriteSettings(std::string("<settings><graphics driver=\"") + record.m_pName + "\"/></settings>");
        EXPECT_EQ(app->Start(m_clock), !bFails) << app->GetFatalMessage().CStr();
        EXPECT_EQ(held, std::vector<bool>{true});
        // The fake driver does not hold SDL's video service itself, so anything still running here
        // would be the application's own hold.
        EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "the display questions' hold outlived the driver's creation";
    }
}

TEST_F(CreationTest, ShowReadMeOpensTheReadMe) {
    TestSupport::CNullGraphics::Script().createFails = true;
    auto app = MakeApp();
    // The answer is a label's index, and 0 is "Show ReadMe". Opening it does not rescue the start,
    // which still returns false.
    app->m_pFake->m_boxAnswer = 0;
    EXPECT_FALSE(app->Start(m_clock));
    EXPECT_EQ(app->m_pFake->m_opened, std::vector<std::string>{"Doc/ReadMe.htm"});
}

// Bits per pixel: the configuration file's true-colour flag unless "bpp32" says otherwise.
TEST_F(CreationTest, TrueColourComesFromSettingsOrTheConfigurationFile) {
    struct SCase {
        const char* settings;
        bool configTrueColour;
        int bits;
    };
    // An understood value wins in both directions: "1" gives 24 bits over a false flag and "off"
    // gives 16 over a true one. "maybe" is not understood and counts as absent, so the true flag
    // gives 24. Despite the setting's name, the request is for 24 bits and not 32.
    const SCase cases[] = {
        {"<settings/>", false, 16},
        {"<settings/>", true, 24},
        {"<settings><graphics bpp32=\"1\"/></settings>", false, 24},
        {"<settings><graphics bpp32=\"off\"/></settings>", true, 16},
        {"<settings><graphics bpp32=\"maybe\"/></settings>", true, 24},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.settings);
        // The flag is saved before the case's settings are written, because saving runs an
        // application of its own.
        SaveConfig([&c](CConfigFile& config) { config.SetTrueColor(c.configTrueColour); });
        WriteSettings(c.settings);
        auto app = MakeApp();
        ASSERT_TRUE(app->Start(m_clock)) << app->GetFatalMessage().CStr();
        EXPECT_EQ(app->GetLastRequest().m_nBitsPerPixel, c.bits);
    }
}

TEST_F(CreationTest, ActivationResumesAndSuspensionIsLeftOutOfTheClock) {
    auto app = MakeApp();
    ASSERT_TRUE(app->Start(m_clock));
    // A started application is suspended until its window is first activated.
    EXPECT_TRUE(app->IsSuspended());
    Engine::Graphics::CGraphics* pGraphics = app->Graphics();

    pGraphics->WindowProc({Platform::WM_ACTIVATE, 1, 0});
    EXPECT_FALSE(app->IsSuspended());
    EXPECT_EQ(app->m_events, (std::vector<std::string>{"activated", "resumed"}));

    m_clock.Advance(100);
    // Taken just before the suspension; the 5000 that pass during it must not show in the timer
    // afterwards.
    const int64_t before = app->GetTimer().GetTime();
    pGraphics->WindowProc({Platform::WM_ACTIVATE, 0, 0});
    EXPECT_TRUE(app->IsSuspended());
    m_clock.Advance(5000);
    // A repeated deactivation changes nothing.
    pGraphics->WindowProc({Platform::WM_ACTIVATE, 0, 0});
    pGraphics->WindowProc({Platform::WM_ACTIVATE, 1, 0});
    EXPECT_FALSE(app->IsSuspended());
    // Had the repeated deactivation begun the suspension anew, the 5000 before it would have been
    // counted as running time.
    EXPECT_EQ(app->GetTimer().GetTime(), before);
    // Two deactivation messages leave a single "deactivated" and "suspended" pair.
    EXPECT_EQ(app->m_events,
              (std::vector<std::string>{"activated", "resumed", "deactivated", "suspended", "activated", "resumed"}));
}

// The tick after a suspension pauses both sound groups; the resumption brings back group 0 at once and the next
// tick group 1.
TEST_F(CreationTest, SuspensionPausesTheSoundAndResumptionBringsItBack) {
    auto app = MakeApp();
    WriteSettings("<settings><graphics fullscreen=\"0\"/></settings>");
    ASSERT_TRUE(app->Start(m_clock));
    app->Activate();
    CSoundManager& sound = CSoundManager::GetInstance();
    app->Graphics()->WindowProc({Platform::WM_ACTIVATE, 0, 0});
    // The deactivation only marks the application as suspended; the sound goes on until the next
    // tick.
    EXPECT_FALSE(sound.IsGroupPaused(0));
    m_clock.Advance(20);
    app->Tick();
    EXPECT_TRUE(sound.IsGroupPaused(0));
    EXPECT_TRUE(sound.IsGroupPaused(1));
    app->Graphics()->WindowProc({Platform::WM_ACTIVATE, 1, 0});
    EXPECT_FALSE(sound.IsGroupPaused(0));
    // Group 1 has to wait for a tick, so right after the activation the two groups differ.
    EXPECT_TRUE(sound.IsGroupPaused(1));
    // The resumption took the suspended time (the paused tick's too) off the clock.
    m_clock.Advance(40);
    app->Tick();
    EXPECT_FALSE(sound.IsGroupPaused(1));
}

TEST_F(CreationTest, VolumesComeFromTheConfigurationFile) {
    // Two different values would reveal groups that were swapped or both read from one entry.
    SaveConfig([](CConfigFile& config) {
        config.SetVolume(0, 0.25f);
        config.SetVolume(1, 0.75f);
    });
    auto app = MakeApp();
    ASSERT_TRUE(app->Start(m_clock));
    EXPECT_FLOAT_EQ(CSoundManager::GetInstance().GetGroupVolume(0), 0.25f);
    EXPECT_FLOAT_EQ(CSoundManager::GetInstance().GetGroupVolume(1), 0.75f);
    // The volumes belong to the shared sound manager, so full volume is restored for the tests
    // that follow.
    CSoundManager::GetInstance().SetGroupVolume(0, 1.0f);
    CSoundManager::GetInstance().SetGroupVolume(1, 1.0f);
}

TEST_F(CreationTest, UrlFilesResolveToTheirUrlLineUpToTheSizeLimit) {
    auto app = MakeApp();
    // Pads the content with spaces to an exact size. The padding comes after the line break, so it
    // is not part of the address.
    auto urlFile = [](size_t size) {
        std::string content = "[InternetShortcut]\r\nurl=https://example.org/game\r\n";
        content.resize(size, ' ');
        return content;
    };
    m_dir.Write("fits.url", urlFile(2048));
    // One byte over the limit of 2048, so its address is not read. The capital extension must
    // still be recognised, or the file's name itself would be opened as a link.
    m_dir.Write("big.URL", urlFile(2049));
    m_dir.Write("none.url", "[InternetShortcut]\r\n");
    app->OpenLink("fits.url");
    app->OpenLink("big.URL");
    app->OpenLink("none.url");
    app->OpenLink("missing.url");
    app->OpenLink("https://example.org/direct");
    app->OpenLink("");
    // Six calls give five entries. The files that are too big, lack an address or do not exist
    // each reach the opener as an empty text, while the empty link is dropped before it.
    EXPECT_EQ(app->m_pFake->m_opened, (std::vector<std::string>{"https://example.org/game", "", "", "",
                                                                "https://example.org/direct"}));
}

}  // namespace
}  // namespace ShellTests
