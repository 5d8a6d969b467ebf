// The sample's main menu played as a new player plays it: the application makes the menu its current state, and
// every frame polls the window's pointer and keys, routes them to the desktop, runs the menu's steps and draws. The
// first profile is accepted with its offered name; from then on the options, the trophy room and the chapter view
// are reached by clicks on the controls where the sample puts them.

#include "engine/app/GameConfigFile.h"
#include "engine/app/KeyCodes.h"
#include "engine/app/QuestProfile.h"
#include "engine/controls/Slider.h"
#include "engine/core/ConfigFile.h"
#include "engine/core/FileManager.h"
#include "engine/core/Stream.h"
#include "engine/graphics/Graphics.h"
#include "engine/sound/SampleBank.h"
#include "engine/sound/SoundManager.h"
#include "game/dialogs/QuestDrawing.h"
#include "game/dialogs/menu/MenuDialog.h"
#include "game/mainmenu/MainMenuState.h"
#include "game/mainmenu/TrophyRoom.h"
#include "game/dialogs/menu/MenuStatic.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlaceQueries.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/NullGraphics.h"
#include "tests/support/RecordingSoundDriver.h"
#include "tests/support/SavedProfiles.h"
#include "tests/support/TempDir.h"
#include "tools/content/StartupContent.h"
#include "tools/content/TrophyRoomContent.h"
#include "tools/samplegame/SampleGame.h"
#include "tools/samplegame/tests/SampleContentCache.h"
#include "tools/samplegame/tests/SampleMiniGameWorld.h"
#include "tools/samplegame/tests/SampleSeenApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

using Engine::Controls::CBaseControl;
using Dlg = CMainMenuState::EDialog;

// The "Settings.xml" of a player's copy into the folder, with further attributes of its root (the achievements
// switched off, the volumes a new player starts with) when given.
void WriteMenuSettings(const std::string& folder, const std::string& attributes = "")
{
    std::string settings = SampleGame::SettingsXml(SampleGame::SSettings());
    const size_t at = settings.find("<settings ");
    if (at == std::string::npos)
        throw std::runtime_error("the sample's settings have no root to add attributes to");
    settings.insert(at + 10, attributes.empty() ? attributes : attributes + " ");
    Content::WriteContentFile(folder, "Settings.xml", settings);
}

// The sample's files up to the menu into the folder, with the "Settings.xml" of a player's copy beside them; the
// settings switch the achievements off when asked.
void WriteMenuSample(const std::string& folder, bool bAchievements = true)
{
    SampleTests::WriteUpToTheMenu(folder);
    WriteMenuSettings(folder, bAchievements ? "" : "enable_achievments=\"no\"");
}

// The sample's files up to the menu, written once for the program.
const std::string& MenuFolder()
{
    static const TestSupport::CTempDir* pDir = [] {
        auto* p = new TestSupport::CTempDir;
        WriteMenuSample(p->Path());
        return p;
    }();
    return pDir->Path();
}

// The same with the achievements switched off in the settings.
const std::string& NoAchievementsFolder()
{
    static const TestSupport::CTempDir* pDir = [] {
        auto* p = new TestSupport::CTempDir;
        WriteMenuSample(p->Path(), false);
        return p;
    }();
    return pDir->Path();
}

// The same with a trophy list whose vase has neither its title nor its hint, as the list allows.
const std::string& BareVaseFolder()
{
    static const TestSupport::CTempDir* pDir = [] {
        auto* p = new TestSupport::CTempDir;
        WriteMenuSample(p->Path());
        const std::string path = p->Path() + "/xml/trophy.xml";
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        in.close();
        std::string xml = text.str();
        const std::string words = " title=\"TROPHY_VASE\" hint=\"TROPHY_VASE_HINT\"";
        const size_t at = xml.find(words);
        if (at == std::string::npos)
            throw std::runtime_error("the sample's vase has no title and hint to leave out");
        xml.erase(at, words.size());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << xml;
        return p;
    }();
    return pDir->Path();
}

// The sample's application, which reads the "Settings.xml" of the folder it runs in before its configuration, as
// its start does; over the null driver, or over the software device whose frames a test looks at.
template <class TBase>
class CMenuAppOf : public TBase {
public:
    using TBase::m_bHasSettings;
    using TBase::m_settings;

    void ReadSettings(const std::string& folder)
    {
        std::unique_ptr<CStream> pSettings(
            CFileManager::GetInstance().GetOpener().Open((folder + "/Settings.xml").c_str()));
        if (!pSettings)
            throw std::runtime_error("the sample has no Settings.xml in " + folder);
        m_bHasSettings = false;
        m_settings.Parse(*pSettings);
        m_bHasSettings = m_settings.GetRoot() != nullptr;
        this->ReadConfig();
    }
};
using CMenuApp = CMenuAppOf<SampleTests::CSampleMiniGameApp>;
using CSeenMenuApp = CMenuAppOf<SampleTests::CSampleSeenApp>;

template <class TApp>
class CMenuPlayerOf {
public:
    static constexpr uint32_t kFrame = 20;

    // The menu as the application shows it at the start, over the recording sound driver; the first profile is
    // taken with the name the dialog offers. With a folder for the configuration, the application loads its
    // configuration file from there (a new player's is made from the settings' volumes) and hands its volumes to
    // the sound, as its start does.
    // A test that looks at the first profile's dialog looks while it is open.
    explicit CMenuPlayerOf(const std::string& folder = MenuFolder(), const std::string& configFolder = "",
                           const std::function<void(CMenuPlayerOf&)>& atFirstProfile = {})
    {
        Start(folder, [&] {
            if (!configFolder.empty()) {
                m_app.LoadConfigFrom(configFolder);
                m_app.ApplyVolumes();
            }
        });
        EXPECT_TRUE(FramesUntil([&] { return Settled(CMainMenuState::DLG_FIRST_PROFILE); }));
        if (atFirstProfile)
            atFirstProfile(*this);
        ClickControl(Dlg::DLG_FIRST_PROFILE, 1700);
        EXPECT_TRUE(FramesUntil([&] { return Current() == Menu().GetDialog(CMainMenuState::DLG_MAIN) && Idle(); }));
    }
    // The menu of a player whose profile, stored in a configuration file of the folder, the start loads.
    CMenuPlayerOf(const std::string& folder, const std::string& configFolder, const TestSupport::SSavedProfile& saved)
    {
        Start(folder, [&] { TestSupport::LoadSavedProfile(m_app, configFolder, saved); });
        // The menu takes clicks once its fade from black is over.
        EXPECT_TRUE(FramesUntil([&] {
            return Current() == Menu().GetDialog(CMainMenuState::DLG_MAIN) && Idle() && !Current()->IsBlockedInChain();
        }));
    }
    ~CMenuPlayerOf()
    {
        m_app.SetCurrentState(Engine::CRefPtr<Engine::CGameState>());
        CSoundManager& sound = CSoundManager::GetInstance();
        sound.SetGroupVolume(0, 1.0f);
        sound.SetGroupVolume(1, 1.0f);
        sound.SetDriver(nullptr);
        CFileManager::GetInstance().Reset();
    }
    CMenuPlayerOf(const CMenuPlayerOf&) = delete;
    CMenuPlayerOf& operator=(const CMenuPlayerOf&) = delete;

    CMainMenuState& Menu() const { return *m_app.template Current<CMainMenuState>(); }
    CMenuDialog* Current() const { return Menu().GetHost()->GetCurrentDialog(); }
    CBaseControl& Control(Dlg eDialog, int32_t nId) const { return *Menu().GetDialog(eDialog)->GetChildByID(nId); }
    bool Settled(Dlg eDialog) const
    {
        CMenuDialog* pDialog = Menu().GetDialog(eDialog);
        return pDialog != nullptr && pDialog->IsShown() && !pDialog->IsFading() && Current() == pDialog;
    }
    // No command waits and the open dialog has finished its transition.
    bool Idle() const { return !Menu().IsCommandPending() && Current() != nullptr && !Current()->IsFading(); }

    // A frame of the main loop, and the sound mixer's step of the same length (the banks' music channels).
    void Frame()
    {
        m_app.RunFrame(kFrame);
        Engine::Sound::CSoundDriver* pDriver = CSoundManager::GetInstance().GetDriver();
        if (pDriver != nullptr && pDriver->GetStepCallback() != nullptr)
            pDriver->GetStepCallback()(pDriver->GetStepUser(), static_cast<float>(kFrame) / 1000.0f);
    }
    void Frames(int nFrames)
    {
        for (int i = 0; i < nFrames; ++i)
            Frame();
    }
    bool FramesUntil(const std::function<bool()>& done, double fSeconds = 10.0)
    {
        for (double t = 0.0; t < fSeconds && !done(); t += kFrame / 1000.0)
            Frame();
        return done();
    }
    void Click(int32_t x, int32_t y)
    {
        m_app.MovePointer(x, y);
        Frames(1);
        m_app.LeftButton(true);
        Frames(1);
        m_app.LeftButton(false);
        Frames(1);
    }
    void ClickControl(Dlg eDialog, int32_t nId)
    {
        const Engine::Geometry::CIntRect r = Control(eDialog, nId).GetScreenOffset();
        Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // A click on the slider's track at the fraction of its width.
    void ClickSlider(Dlg eDialog, int32_t nId, float fAlong)
    {
        const Engine::Geometry::CIntRect r = Control(eDialog, nId).GetScreenOffset();
        Click(r.left + static_cast<int32_t>(static_cast<float>(r.right - r.left) * fAlong), (r.top + r.bottom) / 2);
    }
    // Clicks the control and waits for the dialog it opens to settle.
    bool Open(Dlg eFrom, int32_t nId, Dlg eOpened)
    {
        ClickControl(eFrom, nId);
        return FramesUntil([&] { return Settled(eOpened) && Idle(); });
    }
    void Key(int32_t nScanCode)
    {
        m_app.GetInput()->OnKeyDown(nScanCode);
        Frames(1);
        m_app.GetInput()->OnKeyUp(nScanCode);
        Frames(1);
    }
    // The frame the next step presents, as the software device draws it (the software device's player only).
    std::vector<uint32_t> NextFrame()
    {
        m_app.Rasterise(true);
        Frames(1);
        m_app.Rasterise(false);
        return m_app.Presented();
    }
    CQuestProfile& Profile() const { return *m_app.GetProfileObject(); }
    CConfigFile& Config() const { return *m_app.GetConfigFile(); }
    // The buffer the menu's music plays in.
    TestSupport::CRecordingSoundDriver::CRecordingBuffer* MusicBuffer()
    {
        auto pPart = Engine::DynamicCast<Engine::Sound::CSampleBankFile>(m_app.FindSoundPart("mainmenu").Get());
        Engine::Sound::CSampleBankMusic* pMusic = pPart ? pPart->GetPart()->FindMusic("music") : nullptr;
        Engine::CRefPtr<Engine::Sound::CSampleFile> pFile(pMusic != nullptr ? pMusic->m_pSampleFile.Get() : nullptr);
        auto* pSample = pFile ? static_cast<TestSupport::CRecordingSoundDriver::CRecordingSample*>(pFile->GetSample())
                              : nullptr;
        return pSample != nullptr ? pSample->GetRecordingBuffer(0) : nullptr;
    }
    // Whether the frame drawn now shows a picture of the control's size over it (within a pixel).
    bool FrameDraws(const CBaseControl& control)
    {
        const Engine::Geometry::CIntRect r = control.GetScreenOffset();
        TestSupport::CGraphics_Null& graphics = m_app.Graphics();
        graphics.ClearCalls();
        m_app.DrawFrame();
        bool bFound = false;
        for (const TestSupport::SDrawnQuad& quad : graphics.DrawnQuads())
            bFound = bFound || (std::fabs(quad.left - static_cast<float>(r.left)) <= 1.0f &&
                                std::fabs(quad.top - static_cast<float>(r.top)) <= 1.0f &&
                                std::fabs(quad.right - static_cast<float>(r.right)) <= 1.0f &&
                                std::fabs(quad.bottom - static_cast<float>(r.bottom)) <= 1.0f);
        graphics.ClearCalls();
        return bFound;
    }
    // Every button of the menu's column answers: each opens its dialog, and the dialog's way back leads home.
    void ExpectEveryMenuButtonAnswers()
    {
        const struct {
            int32_t nButton;
            Dlg eOpened;
            int32_t nBack;
        } buttons[] = {{1002, Dlg::DLG_EXTRAS, 1801},
                       {1005, Dlg::DLG_OPTIONS, 1501},
                       {1007, Dlg::DLG_TROPHY_ROOM, 2006},
                       {1001, Dlg::DLG_GAME_MODE, 1507},
                       {1003, Dlg::DLG_EXIT, 1011}};
        for (const auto& button : buttons) {
            SCOPED_TRACE(button.nButton);
            EXPECT_TRUE(Open(Dlg::DLG_MAIN, button.nButton, button.eOpened));
            EXPECT_TRUE(Open(button.eOpened, button.nBack, Dlg::DLG_MAIN));
        }
    }

    TApp m_app;

private:
    // The menu as the application shows it at the start, over the recording sound driver, once the configuration is
    // read.
    void Start(const std::string& folder, const std::function<void()>& readConfiguration)
    {
        CSoundManager& sound = CSoundManager::GetInstance();
        sound.SetDriver(std::make_unique<TestSupport::CRecordingSoundDriver>(&sound));
        m_app.OpenContent(folder);
        m_app.ReadSettings(folder);
        readConfiguration();
        m_app.UseMainLoopFrames();
        m_app.ShowMainMenu(false);
    }
};
using CMenuPlayer = CMenuPlayerOf<CMenuApp>;
using CSeenMenuPlayer = CMenuPlayerOf<CSeenMenuApp>;

// The trophy's centre on the screen (the room's place fills the 1024 x 768 screen).
std::pair<int32_t, int32_t> TrophyAt(const char* pName)
{
    for (const Content::STrophySample& trophy : Content::TrophySamples())
        if (trophy.name == pName)
            return {static_cast<int32_t>(trophy.x) + 70, static_cast<int32_t>(trophy.y) + 90};
    return {-1, -1};
}

// Options, from the menu: the dialog shows the sample's pictures, reads the screen and the stored own-cursor flag,
// and OK stores the volumes, the screen mode and the cursor in the configuration; every button answers afterwards.
TEST(SampleMenu, TheOptionsOpenReadTheSettingsAndOkStoresThemInTheConfiguration)
{
    CMenuPlayer player;
    player.Config().SetOptionFlag(true);
    const bool bFullscreen = player.m_app.Graphics().GetVideoMode().m_bFullscreen;
    player.Config().SetFullscreen(bFullscreen);
    ASSERT_TRUE(player.Open(Dlg::DLG_MAIN, 1005, Dlg::DLG_OPTIONS));
    CMenuDialog& options = *player.Menu().GetDialog(Dlg::DLG_OPTIONS);
    // Seen: the panel and every control show their pictures, inside the screen.
    EXPECT_NE(PlaceInstanceOf(options), nullptr);
    for (int32_t nId : {1498, 1500, 1501, 1502, 1503, 1504, 1505})
        EXPECT_NE(PlaceInstanceOf(*options.GetChildByID(nId)), nullptr) << nId;
    const Engine::Geometry::CIntRect panel = options.GetScreenOffset();
    EXPECT_TRUE(panel.left >= 0 && panel.top >= 0 && panel.right <= 1024 && panel.bottom <= 768);
    // Read from the screen and the configuration.
    EXPECT_EQ((options.GetChildByID(1502)->m_nStyle & Engine::Controls::STYLE_CHECKED) != 0, bFullscreen);
    EXPECT_NE(options.GetChildByID(1505)->m_nStyle & Engine::Controls::STYLE_CHECKED, 0u);

    player.ClickControl(Dlg::DLG_OPTIONS, 1502);
    player.ClickControl(Dlg::DLG_OPTIONS, 1505);
    player.ClickSlider(Dlg::DLG_OPTIONS, 1504, 0.25f);
    player.ClickSlider(Dlg::DLG_OPTIONS, 1503, 0.75f);
    const auto position = [&](int32_t nId) {
        return static_cast<float>(dynamic_cast<Engine::Controls::CSlider&>(player.Control(Dlg::DLG_OPTIONS, nId))
                                      .m_nPosition) *
               0.01f;
    };
    const float fMusic = position(1504);
    const float fEffects = position(1503);
    EXPECT_LT(fMusic, 0.5f);
    EXPECT_GT(fEffects, 0.5f);
    EXPECT_TRUE(player.Open(Dlg::DLG_OPTIONS, 1500, Dlg::DLG_MAIN));
    EXPECT_FLOAT_EQ(player.Config().GetVolume(1), fMusic);
    EXPECT_FLOAT_EQ(player.Config().GetVolume(0), fEffects);
    // The screen switched and the configuration keeps the new mode.
    EXPECT_EQ(player.Config().IsFullscreen(), !bFullscreen);
    EXPECT_EQ(player.m_app.Graphics().GetVideoMode().m_bFullscreen, !bFullscreen);
    EXPECT_FALSE(player.Config().GetOptionFlag());
    player.ExpectEveryMenuButtonAnswers();
}

// Options opened and confirmed with nothing touched keep the volumes a new player starts with, however many times:
// the configuration file, saved and read back after each confirmation, holds them exactly. The sliders show whole
// percent, truncated (0.999 shows 99; the floats nearest 0.53 and 0.59 lie below them and show 52 and 58).
TEST(SampleMenu, OptionsConfirmedUntouchedKeepTheStoredVolumesExactly)
{
    const struct {
        const char* pEffects;
        const char* pMusic;
        int32_t nEffectsShown;
        int32_t nMusicShown;
    } cases[] = {
        {"0.6", "0.58", 60, 58},
        {"0.53", "0.59", 52, 58},
        {"0.999", "0.05", 99, 5},
        {"1", "0", 100, 0},
    };
    TestSupport::CTempDir game;
    SampleTests::WriteUpToTheMenu(game.Path());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pEffects) + " / " + c.pMusic);
        WriteMenuSettings(game.Path(),
                          std::string("fx_volume=\"") + c.pEffects + "\" music_volume=\"" + c.pMusic + "\"");
        TestSupport::CTempDir home;
        CMenuPlayer player(game.Path(), home.Path());
        const float fEffects = std::stof(c.pEffects);
        const float fMusic = std::stof(c.pMusic);
        ASSERT_EQ(CSoundManager::GetInstance().GetGroupVolume(0), fEffects);
        ASSERT_EQ(CSoundManager::GetInstance().GetGroupVolume(1), fMusic);
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            ASSERT_TRUE(player.Open(Dlg::DLG_MAIN, 1005, Dlg::DLG_OPTIONS));
            const auto position = [&](int32_t nId) {
                return dynamic_cast<Engine::Controls::CSlider&>(player.Control(Dlg::DLG_OPTIONS, nId)).m_nPosition;
            };
            EXPECT_EQ(position(1503), c.nEffectsShown);
            EXPECT_EQ(position(1504), c.nMusicShown);
            ASSERT_TRUE(player.Open(Dlg::DLG_OPTIONS, 1500, Dlg::DLG_MAIN));
            player.m_app.SaveConfig();
            CGameConfigFile saved;
            ASSERT_TRUE(saved.Load(home.File("GloamTides.cfg").c_str()));
            EXPECT_EQ(saved.GetVolume(0), fEffects);
            EXPECT_EQ(saved.GetVolume(1), fMusic);
            EXPECT_EQ(CSoundManager::GetInstance().GetGroupVolume(0), fEffects);
            EXPECT_EQ(CSoundManager::GetInstance().GetGroupVolume(1), fMusic);
        }
    }
}

// Cancel gives back what was heard before the dialog: the music's playing buffer is told its old gain again.
TEST(SampleMenu, CancellingTheOptionsRestoresTheVolumeThePlayingMusicSoundsWith)
{
    CMenuPlayer player;
    TestSupport::CRecordingSoundDriver::CRecordingBuffer* pMusic = player.MusicBuffer();
    ASSERT_NE(pMusic, nullptr);
    EXPECT_NE(std::find(pMusic->m_calls.begin(), pMusic->m_calls.end(), "Play"), pMusic->m_calls.end());
    const float fHeard = pMusic->GetGain(pMusic->GetPlayParams().m_fVolume);
    const float fGroupBefore = CSoundManager::GetInstance().GetGroupVolume(1);
    ASSERT_GT(fHeard, 0.0f);
    ASSERT_TRUE(player.Open(Dlg::DLG_MAIN, 1005, Dlg::DLG_OPTIONS));
    player.ClickSlider(Dlg::DLG_OPTIONS, 1504, 0.2f);
    EXPECT_LT(pMusic->m_fLastGain, fHeard * 0.5f);
    EXPECT_TRUE(player.Open(Dlg::DLG_OPTIONS, 1501, Dlg::DLG_MAIN));
    EXPECT_FLOAT_EQ(pMusic->m_fLastGain, fHeard);
    EXPECT_FLOAT_EQ(CSoundManager::GetInstance().GetGroupVolume(1), fGroupBefore);
    player.ExpectEveryMenuButtonAnswers();
}

// The trophy room of the sample: its coin panel lies inside the screen with room for the counter, its way back is a
// button with a picture, and a trophy is bought once with the coins the player has.
TEST(SampleMenu, TheTrophyRoomShowsItsCoinsAndWayBackAndSellsATrophyOnce)
{
    CMenuPlayer player;
    player.m_app.SetCheats(true);
    ASSERT_TRUE(player.Open(Dlg::DLG_MAIN, 1007, Dlg::DLG_TROPHY_ROOM));
    // The cheat key gives a coin a press while the room is shown: five, the vase's price.
    for (int i = 0; i < 5; ++i)
        player.Key(Engine::KEY_F9);
    EXPECT_EQ(player.Profile().m_nSharedCounter, 5);

    const CBaseControl& coins = player.Control(Dlg::DLG_TROPHY_ROOM, 2007);
    const CBaseControl& back = player.Control(Dlg::DLG_TROPHY_ROOM, 2006);
    const Engine::Geometry::CIntRect coinsRect = coins.GetScreenOffset();
    // The counter is written 5 pixels above the panel's middle: the panel is tall enough for it to stay on screen.
    EXPECT_EQ(coinsRect.top, 0);
    EXPECT_GE(coinsRect.bottom - coinsRect.top, 48);
    EXPECT_NE(PlaceInstanceOf(coins), nullptr);
    EXPECT_NE(PlaceInstanceOf(back), nullptr);
    EXPECT_TRUE(back.IsShownInChain(true));
    EXPECT_EQ(back.GetScreenOffset().bottom, 768);

    const auto [x, y] = TrophyAt("vase");
    player.m_app.MovePointer(x, y);
    player.Frames(30);
    player.Click(x, y);
    ASSERT_TRUE(player.FramesUntil([&] { return player.Settled(Dlg::DLG_TROPHY_BUY) && player.Idle(); }));
    // Buy, and Buy again while the question closes: one purchase.
    player.ClickControl(Dlg::DLG_TROPHY_BUY, 2010);
    player.ClickControl(Dlg::DLG_TROPHY_BUY, 2010);
    EXPECT_TRUE(player.FramesUntil([&] { return player.Settled(Dlg::DLG_TROPHY_ROOM) && player.Idle(); }));
    EXPECT_EQ(player.Profile().m_nSharedCounter, 0);
    EXPECT_TRUE(player.Menu().GetTrophyRoom()->GetTrophy(0).IsOwned());
    // The purchase itself refuses a trophy owned already, and a trophy the coins do not pay for.
    CTrophyRoom& room = *player.Menu().GetTrophyRoom();
    EXPECT_TRUE(room.BuyTrophy().IsEmpty());
    EXPECT_EQ(player.Profile().m_nSharedCounter, 0);
    // The lamp is chosen with its forty coins, and its question answered no.
    for (int i = 0; i < 40; ++i)
        player.Key(Engine::KEY_F9);
    const auto [lampX, lampY] = TrophyAt("lamp");
    player.m_app.MovePointer(lampX, lampY);
    player.Frames(30);
    player.Click(lampX, lampY);
    ASSERT_TRUE(player.FramesUntil([&] { return player.Settled(Dlg::DLG_TROPHY_BUY) && player.Idle(); }));
    ASSERT_EQ(room.GetSelected(), 1);
    EXPECT_TRUE(player.Open(Dlg::DLG_TROPHY_BUY, 2011, Dlg::DLG_TROPHY_ROOM));
    EXPECT_TRUE(player.Open(Dlg::DLG_TROPHY_ROOM, 2006, Dlg::DLG_MAIN));
    // Another player, without coins, opens the room the lamp is still chosen in.
    player.m_app.AddActiveProfile("second");
    ASSERT_TRUE(player.Open(Dlg::DLG_MAIN, 1007, Dlg::DLG_TROPHY_ROOM));
    ASSERT_EQ(room.GetSelected(), 1);
    EXPECT_EQ(player.Profile().m_nSharedCounter, 0);
    EXPECT_TRUE(room.BuyTrophy().IsEmpty());
    EXPECT_FALSE(room.GetTrophy(1).IsOwned());
    EXPECT_EQ(player.Profile().m_nSharedCounter, 0);

    EXPECT_TRUE(player.Open(Dlg::DLG_TROPHY_ROOM, 2006, Dlg::DLG_MAIN));
}

// A trophy without its title and hint (both optional in the list) is hovered, refused for too few coins and sold:
// its balloon, its message and the purchase question leave the missing texts out.
TEST(SampleMenu, ATrophyWithoutTitleAndHintIsShownOfferedAndSold)
{
    CMenuPlayer player(BareVaseFolder());
    player.m_app.SetCheats(true);
    ASSERT_TRUE(player.Open(Dlg::DLG_MAIN, 1007, Dlg::DLG_TROPHY_ROOM));
    CTrophyRoom& room = *player.Menu().GetTrophyRoom();
    ASSERT_TRUE(room.GetTrophy(0).GetHint().IsEmpty());
    const auto [x, y] = TrophyAt("vase");
    player.m_app.MovePointer(x, y);
    player.Frames(30);
    EXPECT_GT(room.GetTrophy(0).GetHover(), 0.5f);

    // Too few coins: the message is the price alone.
    player.Click(x, y);
    ASSERT_TRUE(player.FramesUntil([&] { return player.Settled(Dlg::DLG_TROPHY_ERROR) && player.Idle(); }));
    EXPECT_STREQ(room.GetMessage().CStr(), "Cost: 5 coins");
    EXPECT_TRUE(player.Open(Dlg::DLG_TROPHY_ERROR, 2020, Dlg::DLG_TROPHY_ROOM));

    for (int i = 0; i < 5; ++i)
        player.Key(Engine::KEY_F9);
    player.m_app.MovePointer(x, y);
    player.Frames(30);
    player.Click(x, y);
    ASSERT_TRUE(player.FramesUntil([&] { return player.Settled(Dlg::DLG_TROPHY_BUY) && player.Idle(); }));
    EXPECT_STREQ(player.Control(Dlg::DLG_TROPHY_BUY, 2012).GetText().CStr(),
                 (player.m_app.GetLocaleManager().FindString("TROPHY_BUY") + " ?\nCost: 5 coins").CStr());
    player.ClickControl(Dlg::DLG_TROPHY_BUY, 2010);
    EXPECT_TRUE(player.FramesUntil([&] { return player.Settled(Dlg::DLG_TROPHY_ROOM) && player.Idle(); }));
    EXPECT_TRUE(room.GetTrophy(0).IsOwned());
    EXPECT_EQ(player.Profile().m_nSharedCounter, 0);
}

// Without achievements their dialogs are never built: a click on the achievement trophy leaves the room as it is,
// and the room still leads back to a menu that answers.
TEST(SampleMenu, WithoutAchievementsTheAchievementTrophyDoesNothing)
{
    CMenuPlayer player(NoAchievementsFolder());
    ASSERT_FALSE(player.m_app.AreAchievementsEnabled());
    ASSERT_EQ(player.Menu().GetDialog(Dlg::DLG_ACHIEVEMENTS), nullptr);
    ASSERT_TRUE(player.Open(Dlg::DLG_MAIN, 1007, Dlg::DLG_TROPHY_ROOM));
    const auto [x, y] = TrophyAt("cup");
    player.m_app.MovePointer(x, y);
    player.Frames(30);
    ASSERT_GT(player.Menu().GetTrophyRoom()->GetTrophy(2).GetHover(), 0.0f);
    player.Click(x, y);
    player.Frames(50);
    EXPECT_TRUE(player.Settled(Dlg::DLG_TROPHY_ROOM));
    EXPECT_TRUE(player.Open(Dlg::DLG_TROPHY_ROOM, 2006, Dlg::DLG_MAIN));
    player.ExpectEveryMenuButtonAnswers();
}

// A bank without the sound a medal pops into the trophy room with is refused where the menu loads its room, naming
// the sound and its part; without achievements no medal pops in, and the same content serves.
TEST(SampleMenu, TheMedalsPopInSoundIsRequiredWhereTheRoomLoadsOnlyWithAchievements)
{
    TestSupport::CTempDir game;
    SampleTests::WriteUpToTheMenu(game.Path());
    const std::string banks = game.File("xml/sound.xml");
    std::ifstream in(banks, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    std::string xml = text.str();
    const size_t at = xml.find("<sample id=\"achievements_sound\"");
    ASSERT_NE(at, std::string::npos);
    xml.erase(at, xml.find("/>", at) + 2 - at);
    std::ofstream(banks, std::ios::binary | std::ios::trunc) << xml;

    for (const bool bAchievements : {true, false}) {
        SCOPED_TRACE(bAchievements ? "achievements" : "no achievements");
        WriteMenuSettings(game.Path(), bAchievements ? "" : "enable_achievments=\"no\"");
        CSoundManager& sound = CSoundManager::GetInstance();
        sound.SetDriver(std::make_unique<TestSupport::CRecordingSoundDriver>(&sound));
        {
            CMenuApp app;
            app.OpenContent(game.Path());
            app.ReadSettings(game.Path());
            app.UseMainLoopFrames();
            const std::string error = TestSupport::ErrorOf([&] { app.ShowMainMenu(false); });
            if (bAchievements) {
                EXPECT_EQ(error, "CTrophyRoom::CTrophyRoom(...) : FAILED : Can't find FX 'achievements_sound' in "
                                 "sound part 'common'");
            } else {
                EXPECT_EQ(error, "");
                EXPECT_NE(app.Current<CMainMenuState>(), nullptr);
            }
            app.SetCurrentState(Engine::CRefPtr<Engine::CGameState>());
        }
        sound.SetDriver(nullptr);
        CFileManager::GetInstance().Reset();
    }
}

// --- What the player sees of the menu ---

Engine::Geometry::CRect SeenRect(const Engine::Geometry::CIntRect& r)
{
    return {static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right),
            static_cast<float>(r.bottom)};
}

using SampleTests::LightShare;
using SampleTests::WordMargins;

// Each installation of the extras (a wallpaper, a screensaver) on this system, which has nothing to install into,
// answers with its dialog: seen over the viewer, saying so, and its OK drawn where a click reaches it. OK leads back
// to the extras, whose viewer then opens again and answers its buttons.
TEST(SampleMenu, AnInstallSaysThereIsNothingToInstallIntoAndTheViewerAnswersAfterIt)
{
    CSeenMenuPlayer player;
    ASSERT_TRUE(player.Open(Dlg::DLG_MAIN, 1002, Dlg::DLG_EXTRAS));
    for (const auto& [nPictures, pText] : {std::pair{1805, "WALLPAPER_INSTALL_ERROR"},
                                           std::pair{1802, "SCREENSAVER_INSTALL_ERROR"}}) {
        SCOPED_TRACE(pText);
        ASSERT_TRUE(player.Open(Dlg::DLG_EXTRAS, nPictures, Dlg::DLG_EXTRAS_VIEW));
        const std::vector<uint32_t> viewer = player.NextFrame();
        ASSERT_TRUE(player.Open(Dlg::DLG_EXTRAS_VIEW, 1904, Dlg::DLG_INSTALL_RESULT));
        CBaseControl& text = player.Control(Dlg::DLG_INSTALL_RESULT, 2031);
        const Engine::CString expected = player.m_app.GetLocaleManager().FindString(pText);
        EXPECT_STREQ(text.GetText().CStr(), expected.CStr());
        EXPECT_NE(std::string(expected.CStr()).find("this system has no"), std::string::npos);
        // Seen: the dialog, its words and its OK lie on the screen inside the dialog and are drawn over the viewer.
        const std::vector<uint32_t> shown = player.NextFrame();
        const Engine::Geometry::CIntRect dialog = player.Menu().GetDialog(Dlg::DLG_INSTALL_RESULT)->GetScreenOffset();
        for (const int32_t nId : {2030, 2031}) {
            const Engine::Geometry::CIntRect r = player.Control(Dlg::DLG_INSTALL_RESULT, nId).GetScreenOffset();
            EXPECT_TRUE(r.left >= dialog.left && r.right <= dialog.right && r.top >= dialog.top &&
                        r.bottom <= dialog.bottom && dialog.left >= 0 && dialog.right <= 1024 && dialog.top >= 0 &&
                        dialog.bottom <= 768)
                << nId;
        }
        EXPECT_GT(LightShare(shown, SeenRect(text.GetScreenOffset())), 0.03f);
        EXPECT_GT(SampleTests::SeenShare(
                      viewer, shown, SeenRect(player.Control(Dlg::DLG_INSTALL_RESULT, 2030).GetScreenOffset())),
                  0.5f);

        ASSERT_TRUE(player.Open(Dlg::DLG_INSTALL_RESULT, 2030, Dlg::DLG_EXTRAS));
        // The viewer opens again and steps through its pictures both ways, and its way back answers.
        CMenuDialog& viewerDialog = *player.Menu().GetDialog(Dlg::DLG_EXTRAS_VIEW);
        ASSERT_TRUE(player.FramesUntil([&] { return !viewerDialog.IsShownInChain(true); }));
        ASSERT_TRUE(player.Open(Dlg::DLG_EXTRAS, nPictures, Dlg::DLG_EXTRAS_VIEW));
        auto* pViewer = dynamic_cast<CMenuExtrasStatic*>(&player.Control(Dlg::DLG_EXTRAS_VIEW, 1905));
        ASSERT_NE(pViewer, nullptr);
        EXPECT_EQ(pViewer->GetCurrent(), 0);
        player.ClickControl(Dlg::DLG_EXTRAS_VIEW, 1903);
        EXPECT_TRUE(player.FramesUntil([&] { return pViewer->GetCurrent() == 1; }));
        player.Frames(50);
        player.ClickControl(Dlg::DLG_EXTRAS_VIEW, 1902);
        EXPECT_TRUE(player.FramesUntil([&] { return pViewer->GetCurrent() == 0; }));
        player.Frames(50);
        EXPECT_TRUE(player.Open(Dlg::DLG_EXTRAS_VIEW, 1901, Dlg::DLG_EXTRAS));
    }
    EXPECT_TRUE(player.Open(Dlg::DLG_EXTRAS, 1801, Dlg::DLG_MAIN));
}

// No dialog of the menu lies over the menu's column of buttons, so none cuts their words, and the extras' viewer and
// music player hide the extras under them whole: each is opened as a player opens it and left by its own way back.
TEST(SampleMenu, NoDialogOfTheMenuCoversItsButtons)
{
    CMenuPlayer player;
    std::vector<Engine::Geometry::CIntRect> column;
    for (const int32_t nId : {1001, 1002, 1005, 1007, 1003})
        column.push_back(player.Control(Dlg::DLG_MAIN, nId).GetScreenOffset());
    const auto expectClear = [&](Dlg eDialog) {
        const Engine::Geometry::CIntRect r = player.Menu().GetDialog(eDialog)->GetScreenOffset();
        for (const Engine::Geometry::CIntRect& button : column)
            EXPECT_TRUE(r.left >= button.right || r.right <= button.left || r.top >= button.bottom ||
                        r.bottom <= button.top)
                << "dialog " << static_cast<int>(eDialog) << " covers a button at " << button.left << "," << button.top;
    };
    // Each dialog opened from the one before, and left by its way back when it has one in this walk.
    const struct {
        Dlg eFrom;
        int32_t nOpen;
        Dlg eOpened;
        int32_t nBack;
        Dlg eBackTo;
    } steps[] = {{Dlg::DLG_MAIN, 1002, Dlg::DLG_EXTRAS, 0, Dlg::DLG_MAIN},
                 {Dlg::DLG_EXTRAS, 1805, Dlg::DLG_EXTRAS_VIEW, 0, Dlg::DLG_EXTRAS},
                 {Dlg::DLG_EXTRAS_VIEW, 1904, Dlg::DLG_INSTALL_RESULT, 2030, Dlg::DLG_EXTRAS},
                 {Dlg::DLG_EXTRAS, 1804, Dlg::DLG_MUSIC_PLAYER, 3001, Dlg::DLG_EXTRAS},
                 {Dlg::DLG_EXTRAS, 1806, Dlg::DLG_EXTRAS_CLOSED, 1807, Dlg::DLG_EXTRAS},
                 {Dlg::DLG_EXTRAS, 1801, Dlg::DLG_MAIN, 0, Dlg::DLG_MAIN},
                 {Dlg::DLG_MAIN, 1005, Dlg::DLG_OPTIONS, 1501, Dlg::DLG_MAIN},
                 {Dlg::DLG_MAIN, 1001, Dlg::DLG_GAME_MODE, 1507, Dlg::DLG_MAIN},
                 {Dlg::DLG_MAIN, 1003, Dlg::DLG_EXIT, 1011, Dlg::DLG_MAIN},
                 {Dlg::DLG_MAIN, 1006, Dlg::DLG_PROFILES, 0, Dlg::DLG_MAIN},
                 {Dlg::DLG_PROFILES, 1101, Dlg::DLG_PROFILE_CREATE, 1202, Dlg::DLG_PROFILES},
                 {Dlg::DLG_PROFILES, 1103, Dlg::DLG_PROFILE_DELETE, 1401, Dlg::DLG_PROFILES},
                 {Dlg::DLG_PROFILES, 1104, Dlg::DLG_MAIN, 0, Dlg::DLG_MAIN}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.nOpen);
        ASSERT_TRUE(player.Open(step.eFrom, step.nOpen, step.eOpened));
        // The main dialog is the screen the buttons stand on.
        if (step.eOpened != Dlg::DLG_MAIN)
            expectClear(step.eOpened);
        // The viewer and the music player cover the extras they open over: none of the extras' words peek out.
        if (step.eOpened == Dlg::DLG_EXTRAS_VIEW || step.eOpened == Dlg::DLG_MUSIC_PLAYER) {
            const Engine::Geometry::CIntRect over = player.Menu().GetDialog(step.eOpened)->GetScreenOffset();
            const Engine::Geometry::CIntRect extras = player.Menu().GetDialog(Dlg::DLG_EXTRAS)->GetScreenOffset();
            EXPECT_TRUE(over.left <= extras.left && over.right >= extras.right && over.top <= extras.top &&
                        over.bottom >= extras.bottom);
        }
        if (step.nBack == 0)
            continue;
        ASSERT_TRUE(player.Open(step.eOpened, step.nBack, step.eBackTo));
        // What closed (the viewer with its result) has faded away before the next click.
        player.Frames(50);
    }
}

// The words on the menu's buttons have room: those of the players' row and the music player's Play and Stop keep a
// margin from their buttons' edges. The locked bonus chapter's balloon under the pointer leaves the extras' names and
// their way back as they were.
TEST(SampleMenu, ButtonWordsHaveRoomAndTheBonusBalloonLeavesTheExtrasReadable)
{
    CSeenMenuPlayer player;
    const auto expectRoom = [&](Dlg eDialog, int32_t nId) {
        player.m_app.MovePointer(4, 4);
        const std::vector<uint32_t> frame = player.NextFrame();
        const auto [nLeft, nRight] = WordMargins(frame, player.Control(eDialog, nId).GetScreenOffset());
        EXPECT_GE(nLeft, 10) << nId;
        EXPECT_GE(nRight, 10) << nId;
    };
    ASSERT_TRUE(player.Open(Dlg::DLG_MAIN, 1006, Dlg::DLG_PROFILES));
    for (const int32_t nId : {1101, 1102, 1103, 1104})
        expectRoom(Dlg::DLG_PROFILES, nId);
    ASSERT_TRUE(player.Open(Dlg::DLG_PROFILES, 1104, Dlg::DLG_MAIN));

    ASSERT_TRUE(player.Open(Dlg::DLG_MAIN, 1002, Dlg::DLG_EXTRAS));
    ASSERT_TRUE(player.Open(Dlg::DLG_EXTRAS, 1804, Dlg::DLG_MUSIC_PLAYER));
    expectRoom(Dlg::DLG_MUSIC_PLAYER, 3200);
    player.ClickControl(Dlg::DLG_MUSIC_PLAYER, 3200);
    ASSERT_TRUE(player.FramesUntil([&] { return player.Control(Dlg::DLG_MUSIC_PLAYER, 3300).IsShownInChain(true); }));
    expectRoom(Dlg::DLG_MUSIC_PLAYER, 3300);
    ASSERT_TRUE(player.Open(Dlg::DLG_MUSIC_PLAYER, 3001, Dlg::DLG_EXTRAS));

    ASSERT_TRUE(player.Control(Dlg::DLG_EXTRAS, 1803).IsDisabledInChain());
    player.m_app.MovePointer(4, 4);
    const std::vector<uint32_t> before = player.NextFrame();
    const Engine::Geometry::CIntRect bonus = player.Control(Dlg::DLG_EXTRAS, 1803).GetScreenOffset();
    for (const int32_t y : {bonus.top + 2, (bonus.top + bonus.bottom) / 2, bonus.bottom - 2}) {
        SCOPED_TRACE(y);
        player.m_app.MovePointer((bonus.left + bonus.right) / 2, y);
        player.Frames(60);
        const std::vector<uint32_t> hinted = player.NextFrame();
        const Engine::Geometry::CIntRect dialog = player.Menu().GetDialog(Dlg::DLG_EXTRAS)->GetScreenOffset();
        // The balloon is up, below the pointer; the names above the pictures and the way back are untouched.
        EXPECT_GT(SampleTests::SeenShare(before, hinted,
                                         {static_cast<float>(bonus.left), static_cast<float>(y + 60),
                                          static_cast<float>(bonus.right), static_cast<float>(y + 80)}),
                  0.1f);
        EXPECT_LT(SampleTests::SeenShare(before, hinted,
                                         {static_cast<float>(dialog.left), static_cast<float>(dialog.top),
                                          static_cast<float>(dialog.right), static_cast<float>(bonus.top)}),
                  0.01f);
        EXPECT_LT(
            SampleTests::SeenShare(before, hinted, SeenRect(player.Control(Dlg::DLG_EXTRAS, 1801).GetScreenOffset())),
            0.01f);
    }
}

// The screen rectangle of the chapter view's object (top-level, or a group's member by its group) once the board
// fills the screen.
Engine::Geometry::CRect ChapterViewRect(PlaceSDK::CPlaceFile& scene, const char* pLayer, const char* pName)
{
    PlaceSDK::CPlaceLayer& zoom = *scene.GetLayer("zoom")->GetLayer();
    const Engine::Geometry::CRect board = PlaceSDK::ObjectScreenRect(
        PlaceSDK::CPlaceFile::FindObject(zoom, "board")->GetObject().GetTransform());
    const Engine::Geometry::CRect r = PlaceSDK::ObjectScreenRect(
        PlaceSDK::CPlaceFile::FindObject(*scene.GetLayer(pLayer)->GetLayer(), pName)->GetObject().GetTransform());
    const float k = 1024.0f / (board.right - board.left);
    return {(r.left - board.left) * k, (r.top - board.top) * k, (r.right - board.left) * k,
            (r.bottom - board.top) * k};
}

// The share of the screen rectangle's pixels in the golden colour of a finished chapter's ribbon.
float GoldShare(const std::vector<uint32_t>& frame, const Engine::Geometry::CRect& area)
{
    return SampleTests::SeenShareOf(area, [&](size_t n) {
        const uint32_t pixel = frame[n];
        return ((pixel >> 16) & 0xFF) > 200 && ((pixel >> 8) & 0xFF) > 150 && (pixel & 0xFF) < 130;
    });
}

// A pixel of a menu button's plate in its colour at rest.
bool IsPlate(uint32_t pixel)
{
    const auto near = [](uint32_t v, uint32_t target) { return v + 6 >= target && v <= target + 6; };
    return near((pixel >> 16) & 0xFF, 112) && near((pixel >> 8) & 0xFF, 72) && near(pixel & 0xFF, 48);
}

// Once the story is told the extras' View zooms the menu's scene onto its board of chapters until the board fills
// the screen: every chapter's picture is seen, each finished chapter carries its ribbon (the bonus chapter after it
// was played; the chapters of a second round so far), and the way back sits in the screen's corner with its plate
// clear of the corner's edges. Back zooms out to the menu as it was.
TEST(SampleMenu, TheChapterViewZoomsOntoTheChaptersAndMarksTheFinishedOnes)
{
    const struct {
        std::vector<int32_t> chapters;
        std::vector<int32_t> marked;
    } cases[] = {{{0, 0, 0, 0, 0, 1}, {6}}, {{1, 1, 1, 0, 0, 0}, {1, 2, 3}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.marked.size());
        TestSupport::CTempDir home;
        TestSupport::SSavedProfile told;
        told.name = "Ann";
        told.bBonus = true;
        told.bGameModeChosen = true;
        told.bTutorialDone = true;
        told.chapters = c.chapters;
        CSeenMenuPlayer player(MenuFolder(), home.Path(), told);
        const std::vector<uint32_t> menu = player.NextFrame();
        ASSERT_TRUE(player.Open(Dlg::DLG_MAIN, 1002, Dlg::DLG_EXTRAS));
        const std::vector<uint32_t> extras = player.NextFrame();
        player.ClickControl(Dlg::DLG_EXTRAS, 1806);
        ASSERT_TRUE(player.FramesUntil([&] { return player.Menu().IsZoomRunning(); }));
        ASSERT_TRUE(
            player.FramesUntil([&] { return player.Menu().IsChapterView() && !player.Menu().IsZoomRunning(); }));
        const std::vector<uint32_t> view = player.NextFrame();

        // The view has the screen: neither the menu's buttons nor the extras lie over it.
        for (const auto& [eDialog, nId] : {std::pair{Dlg::DLG_MAIN, 1001}, std::pair{Dlg::DLG_EXTRAS, 1801}})
            EXPECT_LT(SampleTests::SeenShareOf(SeenRect(player.Control(eDialog, nId).GetScreenOffset()),
                                               [&](size_t n) { return IsPlate(view[n]); }),
                      0.05f)
                << nId;
        PlaceSDK::CPlaceFile& scene = player.Menu().GetMenuScene();
        for (int32_t n = 1; n <= 6; ++n) {
            SCOPED_TRACE(n);
            const std::string picture = n == 6 ? "chapter_6" : "chapter_" + std::to_string(n);
            const Engine::Geometry::CRect at = ChapterViewRect(scene, "zoom", picture.c_str());
            // Large on the screen, its number and title readable.
            EXPECT_GT(at.right - at.left, 200.0f);
            EXPECT_GT(LightShare(view, at), 0.01f);
            const bool bMarked = std::find(c.marked.begin(), c.marked.end(), n) != c.marked.end();
            const std::string mark = "save" + std::to_string(n);
            const Engine::Geometry::CRect ribbon = ChapterViewRect(scene, "freemode", mark.c_str());
            if (bMarked)
                EXPECT_GT(GoldShare(view, ribbon), 0.4f);
            else
                EXPECT_LT(GoldShare(view, ribbon), 0.05f);
        }
        CBaseControl& back = player.Control(Dlg::DLG_BACK, 1113);
        const Engine::Geometry::CIntRect r = back.GetScreenOffset();
        EXPECT_EQ(r.right, 1024);
        EXPECT_EQ(r.bottom, 768);
        // The plate lies inside the corner, a margin off both screen edges.
        const auto plate = [&](const Engine::Geometry::CRect& area) {
            return SampleTests::SeenShareOf(area, [&](size_t n) { return IsPlate(view[n]); });
        };
        const auto left = static_cast<float>(r.left);
        const auto top = static_cast<float>(r.top);
        EXPECT_GT(plate({left + 4.0f, top + 4.0f, left + 150.0f, top + 44.0f}), 0.6f);
        EXPECT_LT(plate({1012.0f, top, 1024.0f, 768.0f}), 0.05f);
        EXPECT_LT(plate({left, 756.0f, 1024.0f, 768.0f}), 0.05f);

        player.ClickControl(Dlg::DLG_BACK, 1113);
        ASSERT_TRUE(
            player.FramesUntil([&] { return !player.Menu().IsChapterView() && !player.Menu().IsZoomRunning(); }));
        ASSERT_TRUE(player.FramesUntil([&] { return player.Settled(Dlg::DLG_EXTRAS) && player.Idle(); }));
        // The scene as it was, the board small at its place.
        EXPECT_LT(SampleTests::SeenShare(extras, player.NextFrame(), {0.0f, 0.0f, 1024.0f, 768.0f}), 0.02f);
    }
}

// Before the story is told the extras' View says when the chapter view opens. The chapter view opens from the extras
// once the bonus chapter is open, with achievements or without. Its button in
// the screen's corner, drawn while the view is shown, zooms the scene out again and hides itself; the extras are
// open again, and their Back leads to a menu that answers.
TEST(SampleMenu, TheChapterViewsBackButtonZoomsOutWithAchievementsOrWithout)
{
    for (const bool bAchievements : {true, false}) {
        SCOPED_TRACE(bAchievements ? "achievements" : "no achievements");
        CMenuPlayer player(bAchievements ? MenuFolder() : NoAchievementsFolder());
        ASSERT_EQ(player.m_app.AreAchievementsEnabled(), bAchievements);
        // Before the story is told the View button says when the view opens.
        ASSERT_TRUE(player.Open(Dlg::DLG_MAIN, 1002, Dlg::DLG_EXTRAS));
        ASSERT_TRUE(player.Open(Dlg::DLG_EXTRAS, 1806, Dlg::DLG_EXTRAS_CLOSED));
        EXPECT_NE(std::string(player.Control(Dlg::DLG_EXTRAS_CLOSED, 1808).GetText().CStr()).find("chapter view"),
                  std::string::npos);
        ASSERT_TRUE(player.Open(Dlg::DLG_EXTRAS_CLOSED, 1807, Dlg::DLG_EXTRAS));
        ASSERT_TRUE(player.Open(Dlg::DLG_EXTRAS, 1801, Dlg::DLG_MAIN));
        player.m_app.SetCheats(true);
        player.Key(Engine::KEY_SCROLL);
        ASSERT_TRUE(player.Profile().m_bBonus);
        ASSERT_TRUE(player.Open(Dlg::DLG_MAIN, 1002, Dlg::DLG_EXTRAS));
        player.ClickControl(Dlg::DLG_EXTRAS, 1806);
        ASSERT_TRUE(
            player.FramesUntil([&] { return player.Menu().IsChapterView() && !player.Menu().IsZoomRunning(); }));
        CBaseControl& back = player.Control(Dlg::DLG_BACK, 1113);
        ASSERT_TRUE(back.IsShownInChain(true));
        const Engine::Geometry::CIntRect r = back.GetScreenOffset();
        EXPECT_EQ(r.right, 1024);
        EXPECT_EQ(r.bottom, 768);
        EXPECT_TRUE(player.FrameDraws(back));

        player.ClickControl(Dlg::DLG_BACK, 1113);
        EXPECT_TRUE(
            player.FramesUntil([&] { return !player.Menu().IsChapterView() && !player.Menu().IsZoomRunning(); }));
        EXPECT_FALSE(back.IsShownInChain(true));
        EXPECT_FALSE(player.FrameDraws(back));
        EXPECT_TRUE(player.FramesUntil([&] { return player.Settled(Dlg::DLG_EXTRAS) && player.Idle(); }));
        EXPECT_TRUE(player.Open(Dlg::DLG_EXTRAS, 1801, Dlg::DLG_MAIN));
        player.ExpectEveryMenuButtonAnswers();
    }
}

// The sample's files up to the menu with a player's settings that turn touch input on with the smallest screen
// ("3g", 480 x 320), written once for the program.
const std::string& SmallestScreenFolder()
{
    static const TestSupport::CTempDir* pDir = [] {
        auto* p = new TestSupport::CTempDir;
        SampleTests::WriteUpToTheMenu(p->Path());
        SampleGame::SSettings settings;
        settings.touch = true;
        settings.touchDevice = "3g";
        Content::WriteContentFile(p->Path(), "Settings.xml", SampleGame::SettingsXml(settings));
        return p;
    }();
    return pDir->Path();
}

// The application as a player's copy with those settings starts: it reads them, with the device they name, as it is
// made.
class CSmallestScreenMenuApp : public TestSupport::CTouchDeviceApp {
public:
    CSmallestScreenMenuApp() : CTouchDeviceApp(SmallestScreenFolder()) {}
    void ReadSettings(const std::string& /*folder*/) {}
    std::vector<uint32_t> Presented() const { return PresentedFrame(); }
};

// On the smallest touch screen every dialog of the menu a player opens there lies on the screen whole, with all its
// controls, and the plates of its buttons are drawn on it: the first profile's, the game mode's, the options' and the
// extras'.
TEST(SampleMenu, OnTheSmallestScreenEachDialogAndItsButtonsAreDrawnOnTheScreen)
{
    using CPlayer = CMenuPlayerOf<CSmallestScreenMenuApp>;
    const auto expectOnScreen = [](CPlayer& player, Dlg eDialog, const std::vector<int32_t>& buttons) {
        SCOPED_TRACE(static_cast<int>(eDialog));
        const int32_t nWidth = player.m_app.GetScreenWidth();
        const int32_t nHeight = player.m_app.GetScreenHeight();
        ASSERT_EQ(nWidth, 480);
        ASSERT_EQ(nHeight, 320);
        const auto expectWithin = [&](const Engine::Geometry::CIntRect& r, int32_t nId) {
            EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= nWidth && r.bottom <= nHeight)
                << nId << " at (" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
        };
        CMenuDialog& dialog = *player.Menu().GetDialog(eDialog);
        expectWithin(dialog.GetScreenOffset(), 0);
        for (const Engine::CRefPtr<CBaseControl>& pChild : dialog.m_Children)
            expectWithin(pChild->GetScreenOffset(), pChild->m_nID);
        // Away from the buttons, none of them is lit by the pointer.
        player.m_app.MovePointer(nWidth - 2, nHeight - 2);
        const std::vector<uint32_t> frame = player.NextFrame();
        ASSERT_EQ(frame.size(), static_cast<size_t>(nWidth) * static_cast<size_t>(nHeight));
        for (const int32_t nId : buttons) {
            const Engine::Geometry::CIntRect r = player.Control(eDialog, nId).GetScreenOffset();
            int32_t nPlate = 0;
            int32_t nAll = 0;
            for (int32_t y = std::max(r.top, 0); y < std::min(r.bottom, nHeight); ++y)
                for (int32_t x = std::max(r.left, 0); x < std::min(r.right, nWidth); ++x) {
                    ++nAll;
                    nPlate += IsPlate(frame[static_cast<size_t>(y) * static_cast<size_t>(nWidth) + x]) ? 1 : 0;
                }
            // The plate fills the button but its rim and its word.
            EXPECT_GT(nPlate * 2, std::max(nAll, 1)) << nId << ": " << nPlate << " of " << nAll;
        }
    };
    CPlayer player(SmallestScreenFolder(), "",
                   [&](CPlayer& opened) {
                       // The menu comes up from black under it.
                       opened.Frames(50);
                       expectOnScreen(opened, Dlg::DLG_FIRST_PROFILE, {1700});
                   });
    const struct {
        int32_t nOpen;
        Dlg eOpened;
        std::vector<int32_t> buttons;
        int32_t nBack;
    } dialogs[] = {{1001, Dlg::DLG_GAME_MODE, {1506, 1507}, 1507},
                   {1005, Dlg::DLG_OPTIONS, {1500, 1501, 1498}, 1501},
                   {1002, Dlg::DLG_EXTRAS, {1801}, 1801}};
    for (const auto& dialog : dialogs) {
        ASSERT_TRUE(player.Open(Dlg::DLG_MAIN, dialog.nOpen, dialog.eOpened));
        expectOnScreen(player, dialog.eOpened, dialog.buttons);
        ASSERT_TRUE(player.Open(dialog.eOpened, dialog.nBack, Dlg::DLG_MAIN));
        player.Frames(50);
    }
}

}  // namespace
