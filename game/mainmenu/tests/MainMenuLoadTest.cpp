// The main menu's load: its dialogs, the first command, the view fit, the back bar's layout, the extras buttons,
// the balloon width and frame, the trophy room, the music, the loading step and the secret world's hit test.

#include "engine/app/LoadingRunner.h"
#include "engine/controls/ControlsBuilder.h"
#include "engine/core/ConfigFile.h"
#include "engine/core/Spline.h"
#include "game/dialogs/menu/MenuButton.h"
#include "game/dialogs/screens/ScreenView.h"
#include "game/mainmenu/TrophyRoom.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceObject.h"

#include "game/mainmenu/tests/MenuFixture.h"
#include "tests/support/SavedProfiles.h"

#include <set>

namespace {

using Engine::Controls::STYLE_DISABLED;
using Engine::Controls::STYLE_INPUT_BLOCKED;
using Engine::Controls::STYLE_VISIBLE;
using Engine::Geometry::CMatrix23;

// Spread work of a number of units that do nothing but count.
class CCountedWork : public Engine::CLoadingWork {
public:
    explicit CCountedWork(int32_t nUnits) : m_nUnits(nUnits) {}
    int32_t GetUnitCount() override { return m_nUnits; }
    // The unit's index is ignored: the test asks how many units ran, not which.
    void RunUnit(int32_t) override { ++m_nRun; }
    int32_t m_nUnits;
    int32_t m_nRun = 0;
};
// Hands its counting work to the loading run once, in the spread mode. It keeps its own reference,
// so the count can still be read when the run has let go of the work.
class CCountedSource : public Engine::ILoadingWorkSource {
public:
    explicit CCountedSource(int32_t nUnits) : m_pWork(new CCountedWork(nUnits)) {}
    Engine::CRefPtr<Engine::CLoadingWork> CollectWork(int32_t nMode) override
    {
        // Other modes and a second request get null, which stands for no work.
        if (nMode != MODE_SPREAD || m_bCollected)
            return nullptr;
        // Set before the work is handed out, so that the same 400 units can't be collected and
        // counted twice.
        m_bCollected = true;
        return Engine::CRefPtr<Engine::CLoadingWork>(m_pWork.Get());
    }
    const Engine::ClassTypeNode* GetWorkType() const override { return Engine::CLoadingWork::GetStaticType(); }
    // Shared with the run and read by the test through m_nRun.
    Engine::CRefPtr<CCountedWork> m_pWork;
    bool m_bCollected = false;
};

// Splits the load in two: MakeMenu stops before Load so that a test can change the application
// first, and LoadMenu goes all the way. Neither settles the commands, so the first command is
// still pending when a test looks.
class MainMenuLoad : public CMenuFixture {
protected:
    // The content and a state not loaded yet.
    void MakeMenu(const std::vector<std::pair<std::string, std::string>>& settings = {})
    {
        Content::SChapterData chapter;
        // The settings become part of the chapter data, so they have to be set before it is
        // written.
        chapter.settings = settings;
        Content::WriteChapterData(m_dir.Path(), chapter);
        Content::WriteMenuData(m_dir.Path());
        m_app.OpenContent(m_dir.File("data"));
        m_pState = Engine::CRefPtr<CMainMenuState>(new CMainMenuState(&m_app, false));
    }
    // The content, then the state's whole load.
    void LoadMenu(const std::vector<std::pair<std::string, std::string>>& settings = {})
    {
        MakeMenu(settings);
        m_pState->Load();
    }
    // Dereferences the dialog, so it suits those that exist; tests of a missing dialog ask the
    // state's GetDialog themselves.
    CMenuDialog& Dialog(CMainMenuState::EDialog eDialog) const { return *m_pState->GetDialog(eDialog); }
    Engine::Controls::CBaseControl& ChildOf(CMainMenuState::EDialog eDialog, int32_t nId) const
    {
        return *Dialog(eDialog).GetChildByID(nId);
    }
    static bool Shown(const Engine::Controls::CBaseControl& control) { return (control.m_nStyle & STYLE_VISIBLE) != 0; }
};

TEST(MainMenuViewFit, FillsTheHeightCentresAndStretchesANarrowScene)
{
    struct SCase {
        int32_t W, H, w, h;
        float sx, sy, c;
    };
    // The horizontal and vertical scales are screen size over scene size for a narrower scene:
    // 1280 / 1024 = 1.25 and 720 / 768 = 0.9375. A wider scene keeps the vertical scale for both,
    // and its offset centres the rest: (1024 - 1366) / 2 = -171, which cuts 171 pixels at either
    // side.
    const SCase cases[] = {
        {1280, 720, 1024, 768, 1.25f, 0.9375f, 0.0f},  // narrower scene: stretched
        {1024, 768, 1366, 768, 1.0f, 1.0f, -171.0f},   // wider scene: cut at both sides
        {1024, 768, 1024, 768, 1.0f, 1.0f, 0.0f},      // equal sizes: identity
        {1600, 900, 1280, 720, 1.25f, 1.25f, 0.0f},    // same aspect, other size
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.W << "x" << c.H << " over " << c.w << "x" << c.h);
        const CMatrix23 view = CMainMenuState::ComputeViewFit(c.W, c.H, c.w, c.h);
        EXPECT_FLOAT_EQ(view.a, c.sx);
        EXPECT_FLOAT_EQ(view.d, c.sy);
        EXPECT_FLOAT_EQ(view.tx, c.c);
        // No rotation or skew and no vertical offset: the height is filled exactly in each case.
        EXPECT_EQ(view.b, 0.0f);
        EXPECT_EQ(view.c, 0.0f);
        EXPECT_EQ(view.ty, 0.0f);
        // The inverse takes a screen point to the scene. Sending the four corners there and back
        // shows that the fit can be undone, which a zero scale would prevent; the tolerance allows
        // for float rounding.
        const CMatrix23 inverse = CMatrix23::Invert(view);
        const float fW = static_cast<float>(c.W);
        const float fH = static_cast<float>(c.H);
        for (const Engine::Geometry::CVector2 corner :
             {Engine::Geometry::CVector2{0.0f, 0.0f}, {fW, 0.0f}, {0.0f, fH}, {fW, fH}}) {
            const Engine::Geometry::CVector2 back = view.TransformPoint(inverse.TransformPoint(corner));
            EXPECT_NEAR(back.x, corner.x, 1e-3f);
            EXPECT_NEAR(back.y, corner.y, 1e-3f);
        }
    }
}

TEST_F(MainMenuLoad, WithoutAProfileMakesEveryDialogAndOpensTheBlockedMainDialogAskingForTheFirstProfile)
{
    LoadMenu();
    // Goes through the whole range of the enumeration, so a dialog added to it without being made
    // fails here with its number.
    for (int32_t i = 0; i < CMainMenuState::DLG_COUNT; ++i)
        EXPECT_NE(m_pState->GetDialog(static_cast<CMainMenuState::EDialog>(i)), nullptr) << "dialog " << i;
    // Creating and renaming a profile need two separate dialog objects, even if they look alike.
    EXPECT_NE(m_pState->GetDialog(CMainMenuState::DLG_PROFILE_CREATE),
              m_pState->GetDialog(CMainMenuState::DLG_PROFILE_RENAME));
    CMenuDialog& main = Dialog(CMainMenuState::DLG_MAIN);
    EXPECT_EQ(m_pState->GetHost()->GetCurrentDialog(), &main);
    EXPECT_EQ(main.GetAlpha(), 1.0f) << "opened without a fade";
    // The main dialog is already current but takes no input, as the question for the first profile
    // has yet to come up.
    EXPECT_NE(main.m_nStyle & STYLE_INPUT_BLOCKED, 0u);
    EXPECT_FALSE(Shown(ChildOf(CMainMenuState::DLG_MAIN, 1004)));
    // The button is hidden and disabled as well; both styles are checked because they are separate
    // bits.
    EXPECT_NE(ChildOf(CMainMenuState::DLG_MAIN, 1004).m_nStyle & STYLE_DISABLED, 0u);
    EXPECT_FALSE(Shown(ChildOf(CMainMenuState::DLG_MAIN, 1008)));
    EXPECT_EQ(Desktop().GetCaretColor(), 0xFFAAAAAAu);
    // The load leaves its command waiting and does not carry it out, so the question is still to
    // be opened.
    EXPECT_TRUE(m_pState->IsCommandPending());
    EXPECT_EQ(m_pState->GetPendingCommand(), CMainMenuState::CMD_SHOW_FIRST_PROFILE);
    EXPECT_TRUE(Dialog(CMainMenuState::DLG_EXIT).IsAnimatedDraw());
    EXPECT_FALSE(Dialog(CMainMenuState::DLG_BACK).IsAnimatedDraw());
    EXPECT_TRUE(Dialog(CMainMenuState::DLG_TROPHY_ROOM).IsWholeScreen());
    EXPECT_EQ(Dialog(CMainMenuState::DLG_TROPHY_ROOM).GetAnchorMode(), 2);
    EXPECT_TRUE(m_pState->GetTrophyRoom());
    // The menu's music plays from the "mainmenu" part.
    EXPECT_TRUE(m_pState->GetMusicChannel());
}

TEST_F(MainMenuLoad, TheFirstCommandFollowsTheConfigurationAndTheProfile)
{
    struct SCase {
        bool bDamaged;
        bool bProfile;
        bool bPending;
        int32_t nCommand;
    };
    // A damaged configuration comes before the profile question, with or without a profile. An
    // intact one with a profile leaves nothing pending, and the 0 in that row is not compared.
    for (const SCase c : {SCase{true, false, true, CMainMenuState::CMD_SHOW_PROFILE_CORRUPTED},
                          SCase{true, true, true, CMainMenuState::CMD_SHOW_PROFILE_CORRUPTED},
                          SCase{false, false, true, CMainMenuState::CMD_SHOW_FIRST_PROFILE},
                          SCase{false, true, false, 0}}) {
        // Each case has its own folder, application and state. They are destroyed in reverse
        // order, so the state goes before its application and the application before the folder it
        // reads.
        TestSupport::CTempDir dir;
        TestSupport::CGameTestApp app;
        Content::WriteChapterData(dir.Path());
        Content::WriteMenuData(dir.Path());
        app.OpenContent(dir.File("data"));
        // The damage is marked after the content is opened and before the state loads, because the
        // load is where the first command is chosen.
        app.GetConfigFile()->SetChecksumInvalid(c.bDamaged);
        if (c.bProfile)
            app.AddActiveProfile();
        Engine::CRefPtr<CMainMenuState> pState(new CMainMenuState(&app, false));
        pState->Load();
        EXPECT_EQ(pState->IsCommandPending(), c.bPending) << c.bDamaged << c.bProfile;
        if (c.bPending) {
            EXPECT_EQ(pState->GetPendingCommand(), c.nCommand) << c.bDamaged << c.bProfile;
        }
    }
}

TEST_F(MainMenuLoad, AProgressResetProfileStartsOver)
{
    // A story in its fourth slot with the mode chosen, saved to start over, loaded from the saved profiles.
    TestSupport::SSavedProfile saved;
    saved.bProgressReset = true;
    saved.bGameModeChosen = true;
    saved.nStoryChapterSlot = 3;
    CQuestProfile& profile = TestSupport::LoadSavedProfile(m_app, m_dir.Path(), saved);
    // The three assertions show that the saved values really arrived; otherwise the values after
    // the load could simply be defaults.
    ASSERT_TRUE(profile.m_bProgressReset);
    ASSERT_TRUE(profile.m_bGameModeChosen);
    ASSERT_EQ(profile.m_nStoryChapterSlot, 3);
    LoadMenu();
    // The request to start over is cleared with the progress. If it stayed, the next load would
    // reset the story again.
    EXPECT_FALSE(profile.m_bProgressReset);
    EXPECT_FALSE(profile.m_bGameModeChosen);
    EXPECT_EQ(profile.m_nStoryChapterSlot, 0);
}

TEST_F(MainMenuLoad, TheAchievementDialogsExistOnlyWithAchievements)
{
    // The setting has to be off before the load, which is where the dialogs are made.
    m_app.ReadAchievementsSetting(false);
    LoadMenu();
    for (CMainMenuState::EDialog eDialog : {CMainMenuState::DLG_ACHIEVEMENTS, CMainMenuState::DLG_ACHIEVEMENT_VIEW,
                                            CMainMenuState::DLG_ACHIEVEMENT_POST})
        EXPECT_EQ(m_pState->GetDialog(eDialog), nullptr);
    // Another dialog is still there, so the three nulls come from the setting and not from a load
    // that made nothing.
    EXPECT_NE(m_pState->GetDialog(CMainMenuState::DLG_EXIT), nullptr);
}

TEST_F(MainMenuLoad, AMissingDialogLayerNamesItAndThePlace)
{
    Content::WriteChapterData(m_dir.Path());
    Content::WriteMenuData(m_dir.Path());
    std::vector<Content::SPlaceLayer> layers = Content::MenuDialogLayers();
    // One layer is removed and the place file written again over the complete one, before the
    // content is opened. Everything else in the menu stays valid, so the error can only be about
    // this layer.
    layers.erase(std::remove_if(layers.begin(), layers.end(),
                                [](const Content::SPlaceLayer& layer) { return layer.name == "ExitDlg"; }),
                 layers.end());
    Content::WriteContentFile(m_dir.File("data"), "place/mainmenu.place", Content::PlaceFileBytes(layers));
    m_app.OpenContent(m_dir.File("data"));
    m_pState = Engine::CRefPtr<CMainMenuState>(new CMainMenuState(&m_app, false));
    // The message has to give both the layer and the file, since either alone would not lead to
    // the place to mend.
    EXPECT_EQ(TestSupport::ErrorOf([&] { m_pState->Load(); }),
              "Can't find layer 'ExitDlg' in place file 'place/mainmenu.place'");
}

TEST_F(MainMenuLoad, ALayoutWithoutTheOptionalChildrenStillLoads)
{
    Content::WriteChapterData(m_dir.Path());
    Content::WriteMenuData(m_dir.Path());
    // The main dialog keeps only its play button; the game mode and extras dialogs lose their captions and close.
    const std::set<int32_t> dropped = {1004, 1006, 1008, 1009, 1510, 1511, 1512, 1513, 1514, 1801, 1112, 1113};
    std::vector<Content::SPlaceLayer> layers = Content::MenuDialogLayers();
    // The search starts at the second object, so a layer's first object stays whatever its id. It
    // also means that each layer needs at least one object.
    for (Content::SPlaceLayer& layer : layers)
        layer.objects.erase(std::remove_if(layer.objects.begin() + 1, layer.objects.end(),
                                           [&](const Content::SPlaceObject& object) {
                                               // An object without an id entry matches nothing and
                                               // is kept.
                                               for (const auto& [name, value] : object.ints)
                                                   if (name == "id" && dropped.count(value) != 0)
                                                       return true;
                                               return false;
                                           }),
                            layer.objects.end());
    Content::WriteContentFile(m_dir.File("data"), "place/mainmenu.place", Content::PlaceFileBytes(layers));
    m_app.OpenContent(m_dir.File("data"));
    // Touch input is on for this load, so the load also follows its touch settings with the
    // children gone.
    m_app.SetTouch(1);
    m_pState = Engine::CRefPtr<CMainMenuState>(new CMainMenuState(&m_app, false));
    ASSERT_NO_THROW(m_pState->Load());
    // Shows that the button is really missing; if the removal had matched nothing, the load would
    // have passed without testing anything.
    EXPECT_EQ(m_pState->GetDialog(CMainMenuState::DLG_MAIN)->FindChild(1004).Get(), nullptr);
    EXPECT_EQ(m_pState->GetHost()->GetCurrentDialog(), m_pState->GetDialog(CMainMenuState::DLG_MAIN));
}

TEST_F(MainMenuLoad, TheExtrasButtonsShowTheirIconFrames)
{
    struct SCase {
        int32_t nTouch;
        int32_t frames[5];  // 1802 to 1806; -1 hidden
    };
    // With a mouse, button number i of the row shows frame 2 * i, so 1804 (i = 2) has frame 4.
    // With touch the frame is i itself, so 1804 has frame 2. The hidden 1803 and 1806 leave gaps,
    // and the later buttons do not move up.
    for (const SCase& c : {SCase{0, {0, 2, 4, 6, 8}}, SCase{1, {0, -1, 2, 3, -1}}}) {
        TestSupport::CTempDir dir;
        TestSupport::CGameTestApp app;
        app.SetTouch(c.nTouch);
        Content::WriteChapterData(dir.Path());
        Content::WriteMenuData(dir.Path());
        app.OpenContent(dir.File("data"));
        Engine::CRefPtr<CMainMenuState> pState(new CMainMenuState(&app, false));
        pState->Load();
        CMenuDialog& extras = *pState->GetDialog(CMainMenuState::DLG_EXTRAS);
        for (int32_t i = 0; i < 5; ++i) {
            // The cast to a reference throws if the child is not a menu button.
            auto& button = dynamic_cast<CMenuButton&>(*extras.GetChildByID(1802 + i));
            SCOPED_TRACE(::testing::Message() << "touch " << c.nTouch << " button " << 1802 + i);
            EXPECT_EQ(Shown(button), c.frames[i] >= 0);
            // A hidden button's icon and font are left open; the test makes no demand on them.
            if (c.frames[i] >= 0) {
                EXPECT_EQ(button.GetIconFrameIndex(), c.frames[i]);
                EXPECT_NE(button.GetIcon(), nullptr);
                EXPECT_EQ(button.GetFont().Get(), pState->GetFont(CMainMenuState::FONT_MAIN_MENU));
            }
        }
    }
}

TEST_F(MainMenuLoad, TheBalloonWidthPrefersTheDevicesKey)
{
    struct SCase {
        std::vector<std::pair<std::string, std::string>> settings;
        const char* pDevice;
        int32_t nWidth;
    };
    // Without a setting the width is 400. The general key replaces it, and the device's own key
    // replaces both, but only for that device: in the last row the device name is empty, so 500 is
    // ignored and 320 stays.
    const SCase cases[] = {
        {{}, "", 400},
        {{{"selector_hint_baloon_width", "320"}}, "", 320},
        {{{"selector_hint_baloon_width", "320"}, {"selector_hint_baloon_width_ipad", "500"}}, "ipad", 500},
        {{{"selector_hint_baloon_width", "320"}, {"selector_hint_baloon_width_ipad", "500"}}, "", 320},
    };
    for (const SCase& c : cases) {
        TestSupport::CTempDir dir;
        TestSupport::CGameTestApp app;
        // Set before the content is opened and the menu loaded, so that the width is looked up for
        // this device.
        app.m_activeDevice = c.pDevice;
        Content::SChapterData chapter;
        chapter.settings = c.settings;
        Content::WriteChapterData(dir.Path(), chapter);
        Content::WriteMenuData(dir.Path());
        app.OpenContent(dir.File("data"));
        Engine::CRefPtr<CMainMenuState> pState(new CMainMenuState(&app, false));
        pState->Load();
        EXPECT_EQ(pState->GetBalloonWidth(), c.nWidth) << c.pDevice << " " << c.settings.size();
    }
}

TEST_F(MainMenuLoad, TheHintBalloonAndTheTrophyRoomTakeTheSelectorsPiecesAndTheMenuFonts)
{
    LoadMenu();
    Engine::Graphics::CSprFile* pSelector = Resources().GetSelectorSprites();
    // Without this check two null pointers would compare as equal below and the test would pass
    // with no sprites at all.
    ASSERT_NE(pSelector, nullptr);
    const CBalloonFrame& balloon = m_pState->GetBalloon();
    // Pointers are compared here and below: the balloon and the trophy room have to share the
    // loaded sprites, fonts and place, not hold copies.
    EXPECT_EQ(balloon.GetSprites().Get(), pSelector);
    EXPECT_TRUE(balloon.HasPieces());
    EXPECT_EQ(balloon.GetTipStyle(), CBalloonFrame::TIP_NONE);
    EXPECT_EQ(balloon.GetFont().Get(), m_pState->GetFont(CMainMenuState::FONT_MAIN_MENU));
    EXPECT_EQ(balloon.GetGraphics(), ScreenGraphics(&m_app));
    EXPECT_EQ(balloon.GetMetrics().left, 0);
    EXPECT_EQ(balloon.GetMetrics().top, 0);
    EXPECT_EQ(balloon.GetMetrics().right, 100);
    EXPECT_EQ(balloon.GetMetrics().bottom, 100);

    const CTrophyRoom& trophies = *m_pState->GetTrophyRoom();
    EXPECT_EQ(trophies.GetGameSprites(), pSelector);
    // The room uses two fonts, and mixing them up would still draw text, so each is checked by
    // itself.
    EXPECT_EQ(trophies.GetDialogFont(), m_pState->GetFont(CMainMenuState::FONT_MAIN_MENU));
    EXPECT_EQ(trophies.GetTextFont(), m_pState->GetFont(CMainMenuState::FONT_DIALOG));
    EXPECT_EQ(trophies.GetPlace(), Resources().GetTrophyRoomPlace());
}

TEST_F(MainMenuLoad, TheMusicStartsWhereThePositionSaysUnlessItAlreadyPlays)
{
    struct SCase {
        double fPosition;
        bool bAlreadyPlaying;
        double fStart;  // the entry's start afterwards; it was 7.0 before the load
    };
    // Position 0 rewrites the entry's start from 7 to 0, and -1 leaves it alone. Music that
    // already plays is not touched either, even with position 0, so coming back to the menu does
    // not restart it.
    for (const SCase& c : {SCase{0.0, false, 0.0}, SCase{-1.0, false, 7.0}, SCase{0.0, true, 7.0}}) {
        SCOPED_TRACE(::testing::Message() << "position " << c.fPosition << " playing " << c.bAlreadyPlaying);
        TestSupport::CTempDir dir;
        TestSupport::CGameTestApp app;
        Content::WriteChapterData(dir.Path());
        Content::WriteMenuData(dir.Path());
        app.OpenContent(dir.File("data"));
        // Nothing made the part's samples beforehand: the menu's load makes them when it takes the part.
        if (c.bAlreadyPlaying) {
            // The menu before this one started it from the beginning; the application then replaces it.
            Engine::CRefPtr<CMainMenuState> pEarlier(new CMainMenuState(&app, false));
            // The earlier menu goes away at the end of this block, yet its music must still be
            // wanted afterwards.
            pEarlier->SetMusicProgress(0.0);
            pEarlier->Load();
        }
        // Set after the earlier menu's load, which writes the start itself. From here on a value
        // other than 7 comes from the load under test.
        MenuMusic(app).m_fStartTime = 7.0;
        const Engine::CString wanted = WantedMusic(app);
        // Confirms the starting point of the case: music is wanted beforehand exactly when the
        // earlier menu was loaded.
        EXPECT_EQ(wanted.IsEmpty(), !c.bAlreadyPlaying);

        Engine::CRefPtr<CMainMenuState> pState(new CMainMenuState(&app, false));
        pState->SetMusicProgress(c.fPosition);
        pState->Load();
        EXPECT_DOUBLE_EQ(MenuMusic(app).m_fStartTime, c.fStart);
        EXPECT_FALSE(WantedMusic(app).IsEmpty());
        if (c.bAlreadyPlaying) {
            // The same entry has to go on playing, not another one that happens to be wanted.
            EXPECT_TRUE(WantedMusic(app).Equals(wanted));
        }
    }
}

TEST_F(MainMenuLoad, TheLoadingStepSpreadsItsWorkOverAHundredFramesInTwoSecondsAndTheLoadTakesNoGameTime)
{
    MakeMenu();
    // The loading run sees only this work: 400 units, so that a frame sleeps 2 s / 400 = 5 ms.
    CCountedSource work(400);
    Engine::CLoadingRunner& runner = m_app.GetLoadingRunner();
    // The sources are put back after the load because the runner belongs to the application, while
    // the counting source is a local object that ends with this test.
    const Engine::CLoadingRunner::SSources saved = runner.GetSources();
    Engine::CLoadingRunner::SSources only;
    // One slot is filled and the rest keep their defaults, so no other work changes the number of
    // units or the length of a sleep.
    only.m_pMaps = &work;
    runner.SetSources(only);
    std::vector<uint32_t> sleeps;
    // Nothing really sleeps: the length is noted and the test clock moved on by it, so two seconds
    // of loading cost no real time and the result does not depend on the machine.
    runner.SetSleepFunction([&](uint32_t nMs) {
        sleeps.push_back(nMs);
        m_app.Clock().Advance(nMs);
    });
    // Every look at the clock takes a millisecond, so that the load's own work takes time too.
    m_app.Clock().SetStepPerRead(1);
    // Both times are taken around the load: the clock has to move on, while the game timer has to
    // stand nearly still.
    const uint64_t nClockBefore = m_app.Clock().Now();
    const int64_t nGameBefore = m_app.GetTimer().GetTime();
    m_pState->Load();
    // Read while the clock still steps, so this look costs a millisecond of its own, which the
    // expected difference includes.
    const int64_t nGameAfter = m_app.GetTimer().GetTime();
    m_app.Clock().SetStepPerRead(0);
    runner.SetSources(saved);
    // The function refers to the local list of sleeps, so it has to be taken out before that list
    // ends.
    runner.SetSleepFunction(nullptr);

    // Progressive, 100 frames and their last one, spread over 2.0 s.
    EXPECT_EQ(sleeps, std::vector<uint32_t>(101, 5u));
    // All 400 units ran, about four for each of the 100 frames, and none was run twice.
    EXPECT_EQ(work.m_pWork->m_nRun, 400);
    // The sleeps alone make 101 * 5 = 505 ms; the looks at the clock have to add something on top.
    EXPECT_GT(m_app.Clock().Now() - nClockBefore, 505u);
    // Only the millisecond of the load's first look at the clock and that of the last read count.
    EXPECT_EQ(nGameAfter - nGameBefore, 2000);
}

TEST_F(MainMenuLoad, TheBackBarCoversTheScreenWithItsFirstChildOnTheBottomEdge)
{
    LoadMenu();
    CMenuDialog& back = Dialog(CMainMenuState::DLG_BACK);
    // The window takes the whole 1024 x 768 screen, so a child's edge at 1024 or 768 lies on the
    // screen's own edge.
    EXPECT_EQ(back.m_rcWindow.left, 0);
    EXPECT_EQ(back.m_rcWindow.top, 0);
    EXPECT_EQ(back.m_rcWindow.right, 1024);
    EXPECT_EQ(back.m_rcWindow.bottom, 768);
    // The first child is found by its position in the list, the others by id, so the order of the
    // children in the layout matters.
    const Engine::Geometry::CIntRect first = back.GetChildAt(0)->m_rcWindow;
    EXPECT_EQ(first.bottom, 768);
    Engine::Controls::CBaseControl& trophy = *back.GetChildByID(1113);
    EXPECT_FALSE(Shown(trophy));
    // The hidden button is laid out in the corner all the same, so it is in its place as soon as
    // it is shown.
    EXPECT_EQ(trophy.m_rcWindow.right, 1024);
    EXPECT_EQ(trophy.m_rcWindow.bottom, 768);
    EXPECT_FALSE(Shown(*back.GetChildByID(1112)));
    EXPECT_EQ(back.GetChildByID(1112)->m_rcWindow.right, 1024);
}

TEST_F(MainMenuLoad, TheSecretWorldIsHitInsideItsOutlineWhileTheMainDialogIsCurrent)
{
    LoadMenu();
    // The spot's region: the lower left half of its rectangle.
    PlaceSDK::CPlaceObject& spot =
        m_pState->GetSelectorPlace()->GetLayer("secret_world")->GetObject("secret_world")->GetObject();
    // Makes the mask if the spot has none yet; its points run from 0 to 1 across the spot's
    // rectangle, with y downwards.
    Engine::Geometry::CSpline& mask = spot.EnsureMask();
    for (const Engine::Geometry::CVector3 point : {Engine::Geometry::CVector3{0.0f, 0.0f, 0.0f},
                                                   Engine::Geometry::CVector3{1.0f, 1.0f, 0.0f},
                                                   Engine::Geometry::CVector3{0.0f, 1.0f, 0.0f}}) {
        Engine::Geometry::CSpline::CKeyPoint key;
        // Handles that lie on their own point give straight edges, so the region is an exact
        // triangle.
        key.position = key.inHandle = key.outHandle = point;
        mask.AddKey(key);
    }
    // Closing joins the last point (0, 1) to the first (0, 0), which makes the left edge; the
    // diagonal runs from the top left to the bottom right.
    mask.SetClosed(true);
    const Engine::Geometry::CRect rect = m_pState->GetSecretWorldRect();
    // The inside point is at (0.25, 0.75) of the rectangle, below the diagonal, where y is greater
    // than x. The outside point at (0.75, 0.25) mirrors it above the diagonal, so a test of the
    // rectangle alone would accept both.
    const float fInsideX = rect.left + (rect.right - rect.left) * 0.25f;
    const float fInsideY = rect.top + (rect.bottom - rect.top) * 0.75f;
    const float fOutsideX = rect.left + (rect.right - rect.left) * 0.75f;
    const float fOutsideY = rect.top + (rect.bottom - rect.top) * 0.25f;

    EXPECT_TRUE(m_pState->HitSecretWorld(fInsideX, fInsideY));
    EXPECT_FALSE(m_pState->HitSecretWorld(fOutsideX, fOutsideY)) << "in the rectangle, outside the outline";
    // Five units past the right edge, at a height that was hit before, so the miss is due to the
    // rectangle.
    EXPECT_FALSE(m_pState->HitSecretWorld(rect.right + 5.0f, fInsideY));
    // The outline is kept: a changed region does not count until the layout empties it.
    const size_t nPoints = m_pState->GetSecretWorldOutline().GetPoints().size();
    // At least three points are needed for an outline with an area; a smaller number would make
    // the comparison after the change meaningless.
    EXPECT_GT(nPoints, 2u);
    // The mask is emptied behind the state's back. The hit and the number of points have to stay,
    // which shows that the outline is not built anew for each test.
    mask.GetKeys().clear();
    EXPECT_TRUE(m_pState->HitSecretWorld(fInsideX, fInsideY));
    EXPECT_EQ(m_pState->GetSecretWorldOutline().GetPoints().size(), nPoints);

    // The outline and the point are unchanged, so this miss comes from the exit dialog having
    // become the current one.
    m_pState->GetHost()->OpenDialog(m_pState->GetDialog(CMainMenuState::DLG_EXIT), false, 0.0);
    EXPECT_FALSE(m_pState->HitSecretWorld(fInsideX, fInsideY));
}

}  // namespace
