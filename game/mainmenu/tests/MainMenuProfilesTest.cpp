// The menu's profiles: the name rules, the profile buttons and players list, deletion, the welcome text and the
// button column; and the profile's application to the menu scene: graves, chain, chapter view and bonus chapter.

#include "engine/controls/Edit.h"
#include "game/dialogs/menu/MenuControls.h"
#include "game/dialogs/screens/SceneTimeline.h"
#include "game/part/PartGame.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "tests/support/PlaceBuilder.h"
#include "tests/support/SavedProfiles.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "game/mainmenu/tests/MenuFixture.h"

namespace {

using Engine::Controls::STYLE_DISABLED;
using Engine::Controls::STYLE_VISIBLE;
using M = CMainMenuState;

class MenuProfiles : public CMenuFixture {
protected:
    // A loaded menu over the content, with profiles of the names (the one at nCurrent active; -1 for none).
    void LoadMenu(const std::vector<const char*>& names = {}, int32_t nCurrent = 0)
    {
        OpenMenuContent();
        // The configuration the game's start loads from its folder: none there yet, so the defaults, saved there.
        m_app.LoadConfigFrom(m_dir.Path());
        SetProfiles(names, nCurrent);
        m_pState = Engine::CRefPtr<CMainMenuState>(new CMainMenuState(&m_app, true));
        m_pState->Load();
    }
    // A loaded menu over the content with the saved profiles of the configuration file loaded as the game's start
    // does (the one at nCurrent active; -1 for none).
    void LoadSavedMenu(const std::vector<TestSupport::SSavedProfile>& profiles, int32_t nCurrent = 0)
    {
        OpenMenuContent();
        TestSupport::WriteSavedProfiles(m_app, m_dir.File("GloamTides.cfg"), profiles, nCurrent);
        m_app.LoadConfigFrom(m_dir.Path());
        m_pState = Engine::CRefPtr<CMainMenuState>(new CMainMenuState(&m_app, true));
        m_pState->Load();
    }
    // Writes the content (with the welcome text given) and opens it.
    void OpenMenuContent()
    {
        Content::WriteChapterData(m_dir.Path());
        Content::WriteMenuData(m_dir.Path());
        if (!m_welcome.empty()) {
            const std::string path = m_dir.File("data/xml/Locale.xml");
            std::ifstream in(path, std::ios::binary);
            std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const size_t nAt = xml.find("Hello, %s!");
            ASSERT_NE(nAt, std::string::npos);
            xml.replace(nAt, 10, m_welcome);
            std::ofstream(path, std::ios::binary | std::ios::trunc) << xml;
        }
        m_app.OpenContent(m_dir.File("data"));
    }
    // The player picks the listed profile of the index in the profiles dialog and confirms it.
    void PickProfile(int32_t nIndex)
    {
        m_pState->RefillPlayers();
        List().SetSelection(List().GetItem(nIndex));
        m_pState->OnControlClicked(1104);
    }
    // The profile list holds profiles of the names, the one at nCurrent active (-1 for none).
    void SetProfiles(const std::vector<const char*>& names, int32_t nCurrent = 0)
    {
        m_app.m_pProfiles->SetActiveProfile(nullptr);
        while (m_app.m_pProfiles->GetProfileCount() > 0)
            m_app.m_pProfiles->RemoveProfile(0);
        for (const char* pName : names)
            m_app.m_pProfiles->AddProfile(pName);
        if (nCurrent >= 0 && nCurrent < static_cast<int32_t>(names.size()))
            m_app.m_pProfiles->SetActiveProfile(m_app.m_pProfiles->GetProfile(nCurrent));
    }
    CMenuDialog& Dialog(M::EDialog eDialog) const { return *m_pState->GetDialog(eDialog); }
    Engine::Controls::CBaseControl& ChildOf(M::EDialog eDialog, int32_t nId) const
    {
        return *Dialog(eDialog).GetChildByID(nId);
    }
    CPlayersList& List() const { return *m_pState->GetPlayersList(M::DLG_PROFILES); }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < m_app.m_pProfiles->GetProfileCount(); ++i)
            names.emplace_back(m_app.m_pProfiles->GetProfile(i)->GetName().CStr());
        return names;
    }
    std::string Current() const
    {
        const Engine::CStdGamePlayerProfile* pProfile = m_app.m_pProfiles->GetActiveProfile();
        return pProfile != nullptr ? pProfile->GetName().CStr() : "";
    }
    bool Disabled(int32_t nId) const { return (ChildOf(M::DLG_PROFILES, nId).m_nStyle & STYLE_DISABLED) != 0; }
    // Types the name into the dialog's edit as the player does (the edit then holds only wide text).
    void Type(M::EDialog eDialog, int32_t nEditId, const char16_t* pText)
    {
        auto& edit = dynamic_cast<Engine::Controls::CEdit&>(ChildOf(eDialog, nEditId));
        edit.SetText(Engine::CString());
        edit.SetFocus();
        for (const char16_t* p = pText; *p != 0; ++p) {
            Engine::Controls::CControlMessage message{};
            message.m_nKind = Engine::Controls::CM_CHAR;
            message.m_nChar = *p;
            edit.HandleMessage(message);
        }
    }
    // The scene of the menu and its object of the name.
    PlaceSDK::CPlaceFile& Scene() const { return *m_pState->GetMenuResources()->GetSelectorPlace(); }
    bool Hidden(const char* pName) const
    {
        return Scene().FindObject(pName)->GetObject().HasFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN);
    }
    CQuestProfile& Profile() const { return *m_app.GetProfileObject(); }

    // The locale's welcome text in place of the content's, when set.
    std::string m_welcome;
};

TEST_F(MenuProfiles, TheNameRulesTrimCheckAndReportErrorsInTheNameErrorDialog)
{
    struct SCase {
        const char* label;
        std::vector<const char*> profiles;
        int32_t nCurrent;
        int32_t nCommand;
        const char* typed;
        const char* error;
        std::vector<std::string> after;
        const char* current;
    };
    const SCase cases[] = {
        {"blanks only", {"Ann"}, 0, M::CMD_SHOW_CREATE_PROFILE, " \t ", "PROFILE_NAME_SHORT", {"Ann"}, "Ann"},
        {"create beside another case", {"Bob"}, 0, M::CMD_SHOW_CREATE_PROFILE, "bob", "PROFILE_NAME_EXISTS",
         {"Bob"}, "Bob"},
        {"create trimmed", {"Bob"}, 0, M::CMD_SHOW_CREATE_PROFILE, "  Ann  ", nullptr, {"Bob", "Ann"}, "Ann"},
        {"rename to its own name", {"Ann", "Bob"}, 0, M::CMD_SHOW_RENAME_PROFILE, "Ann", nullptr, {"Ann", "Bob"},
         "Ann"},
        {"rename to another case", {"Ann", "Bob"}, 0, M::CMD_SHOW_RENAME_PROFILE, "bob", nullptr, {"bob", "Bob"},
         "bob"},
        {"rename to a taken name", {"Ann", "Bob"}, 0, M::CMD_SHOW_RENAME_PROFILE, "Bob", "PROFILE_NAME_EXISTS",
         {"Ann", "Bob"}, "Ann"},
        {"rename blank", {"Ann"}, 0, M::CMD_SHOW_RENAME_PROFILE, "   ", "PROFILE_NAME_SHORT", {"Ann"}, "Ann"},
        {"first blank", {}, -1, M::CMD_SHOW_FIRST_PROFILE, "  ", "PROFILE_NAME_SHORT", {}, ""},
    };
    LoadMenu();
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.label);
        SetProfiles(c.profiles, c.nCurrent);
        std::filesystem::remove(m_dir.File("GloamTides.cfg"));
        const bool bFirst = c.nCommand == M::CMD_SHOW_FIRST_PROFILE;
        const M::EDialog eDialog = bFirst ? M::DLG_FIRST_PROFILE
                                   : c.nCommand == M::CMD_SHOW_CREATE_PROFILE ? M::DLG_PROFILE_CREATE
                                                                              : M::DLG_PROFILE_RENAME;
        // The command shows its dialog once the dialog closing before it is gone.
        m_pState->PostCommand(c.nCommand);
        SettleCommands();
        ASSERT_EQ(m_pState->GetCurrentCommand(), c.nCommand);
        ASSERT_FALSE(m_pState->IsCommandPending());
        ASSERT_EQ(m_pState->GetHost()->GetCurrentDialog(), &Dialog(eDialog));
        ChildOf(eDialog, bFirst ? 1701 : 1201).SetText(c.typed);
        m_pState->OnControlClicked(bFirst ? 1700 : 1200);

        EXPECT_EQ(Names(), c.after);
        EXPECT_EQ(Current(), c.current);
        ASSERT_TRUE(m_pState->IsCommandPending());
        if (c.error != nullptr) {
            EXPECT_STREQ(ChildOf(M::DLG_NAME_ERROR, 2121).GetText().CStr(),
                         m_app.GetLocaleManager().FindString(c.error).CStr());
            EXPECT_EQ(m_pState->GetPendingCommand(), M::CMD_SHOW_NAME_ERROR);
            EXPECT_EQ(m_pState->GetNameErrorCommand(), c.nCommand);
            EXPECT_EQ(m_pState->GetNameErrorDialog(), &Dialog(eDialog));
            EXPECT_FALSE(std::filesystem::exists(m_dir.File("GloamTides.cfg")));
        } else {
            EXPECT_NE(m_pState->GetPendingCommand(), M::CMD_SHOW_NAME_ERROR);
            EXPECT_TRUE(std::filesystem::exists(m_dir.File("GloamTides.cfg"))) << "the configuration is saved";
            ASSERT_EQ(List().GetItemCount(), static_cast<int32_t>(c.after.size())) << "the list is refilled";
            for (int32_t i = 0; i < List().GetItemCount(); ++i)
                EXPECT_EQ(List().GetItem(i)->m_sText.CStr(), c.after[static_cast<size_t>(i)]);
        }
    }
}

TEST_F(MenuProfiles, TheFirstProfileBecomesCurrentWithGraveSevenNew)
{
    // Without a profile the load asks for the first one.
    LoadMenu();
    SettleCommands();
    ASSERT_EQ(m_pState->GetCurrentCommand(), M::CMD_SHOW_FIRST_PROFILE);
    // Typed text lives in the edit's wide text only (the test fonts have the one glyph "A").
    Type(M::DLG_FIRST_PROFILE, 1701, u"AAA");
    ASSERT_TRUE(ChildOf(M::DLG_FIRST_PROFILE, 1701).GetText().IsEmpty());
    m_pState->OnControlClicked(1700);
    EXPECT_EQ(Names(), std::vector<std::string>{"AAA"});
    EXPECT_EQ(Current(), "AAA");
    EXPECT_EQ(Profile().m_pendingIds, std::vector<int32_t>{7});
    EXPECT_EQ(m_pState->GetPendingCommand(), M::CMD_FIRST_PROFILE_CREATED);
}

// A save that failed was told to nobody: a new player was greeted though the file never got the name. The player
// is told once the name dialog has closed, and the notice returns to the dialog the command left; the change holds
// for the rest of the run, and the file on disk stays as it was. Options' OK saves with touch input, and tells the
// same.
TEST_F(MenuProfiles, AFailedSaveIsToldToThePlayerOnceTheCommandHasSettled)
{
    struct SCase {
        const char* label;
        std::vector<const char*> profiles;
        int32_t nCommand;
        std::vector<std::string> after;
        M::EDialog eReturn;
    } const cases[] = {
        {"first", {}, M::CMD_SHOW_FIRST_PROFILE, {"Ann"}, M::DLG_MAIN},
        {"create", {"Bob"}, M::CMD_SHOW_CREATE_PROFILE, {"Bob", "Ann"}, M::DLG_MAIN},
        {"rename", {"Bob"}, M::CMD_SHOW_RENAME_PROFILE, {"Ann"}, M::DLG_PROFILES},
        {"options", {"Bob"}, M::CMD_SHOW_OPTIONS, {"Bob"}, M::DLG_MAIN},
    };
    m_app.SetTouch(3);
    LoadMenu();
    // The configuration that is there stays; its temporary file cannot be made, for a folder stands in its place.
    const std::string old = "the configuration saved before";
    std::ofstream(m_dir.File("GloamTides.cfg"), std::ios::binary) << old;
    std::filesystem::create_directory(m_dir.File("GloamTides.cfg.tmp"));
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.label);
        SetProfiles(c.profiles, c.profiles.empty() ? -1 : 0);
        m_pState->PostCommand(c.nCommand);
        SettleCommands();
        if (c.nCommand == M::CMD_SHOW_OPTIONS) {
            m_pState->OnControlClicked(1500);
        } else {
            const bool bFirst = c.nCommand == M::CMD_SHOW_FIRST_PROFILE;
            const M::EDialog eDialog = bFirst                                     ? M::DLG_FIRST_PROFILE
                                       : c.nCommand == M::CMD_SHOW_CREATE_PROFILE ? M::DLG_PROFILE_CREATE
                                                                                  : M::DLG_PROFILE_RENAME;
            ChildOf(eDialog, bFirst ? 1701 : 1201).SetText("Ann");
            m_pState->OnControlClicked(bFirst ? 1700 : 1200);
        }
        SettleCommands();
        EXPECT_EQ(Names(), c.after);
        ASSERT_EQ(m_pState->GetHost()->GetCurrentDialog(), &Dialog(M::DLG_NAME_ERROR));
        EXPECT_TRUE(Dialog(M::DLG_NAME_ERROR).m_nStyle & STYLE_VISIBLE);
        EXPECT_STREQ(ChildOf(M::DLG_NAME_ERROR, 2121).GetText().CStr(), "Could not save the game");
        m_pState->OnControlClicked(2120);
        SettleCommands();
        EXPECT_EQ(m_pState->GetHost()->GetCurrentDialog(), &Dialog(c.eReturn));
        EXPECT_FALSE(m_pState->IsSaveFailureUntold());
        std::ifstream in(m_dir.File("GloamTides.cfg"), std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), old);
    }
}

TEST_F(MenuProfiles, TheProfileButtonsFollowTheNumberOfProfiles)
{
    LoadMenu({"A", "B", "C", "D"});
    m_pState->OnControlClicked(1101);
    SettleCommands();
    ASSERT_EQ(m_pState->GetHost()->GetCurrentDialog(), &Dialog(M::DLG_PROFILE_CREATE));
    ChildOf(M::DLG_PROFILE_CREATE, 1201).SetText("E");
    m_pState->OnControlClicked(1200);
    ASSERT_EQ(Names().size(), 5u);
    EXPECT_TRUE(Disabled(1101)) << "five profiles: no new one";
    for (int32_t nId : {1102, 1103, 1104})
        EXPECT_FALSE(Disabled(nId)) << nId;

    m_app.m_pProfiles->SetActiveProfile(nullptr);
    while (m_app.m_pProfiles->GetProfileCount() > 0)
        m_app.m_pProfiles->RemoveProfile(0);
    m_pState->UpdateProfileButtons();
    EXPECT_FALSE(Disabled(1101));
    for (int32_t nId : {1102, 1103, 1104})
        EXPECT_TRUE(Disabled(nId)) << nId;
}

TEST_F(MenuProfiles, TheListShowsTheProfilesInOrderWithTheCurrentOneSelected)
{
    LoadMenu({"Ann", "Bob", "Cy"}, 1);
    m_pState->RefillPlayers();
    ASSERT_EQ(List().GetItemCount(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(List().GetItem(i)->m_sText.CStr(), Names()[static_cast<size_t>(i)]);
        EXPECT_EQ(List().GetItem(i)->m_nData, i);
    }
    EXPECT_EQ(List().GetSelection(), List().GetItem(1));

    m_app.m_pProfiles->SetActiveProfile(nullptr);
    m_pState->RefillPlayers();
    EXPECT_EQ(List().GetSelection(), nullptr);
}

TEST_F(MenuProfiles, OnSmallTouchDevicesTheRowsAreNumberedAndOfFixedSize)
{
    struct SCase {
        int32_t nDevice;
        int32_t nWidth, nHeight;
    };
    LoadMenu({"Ann", "Bob"});
    for (const SCase c : {SCase{1, 480, 38}, SCase{2, 960, 76}}) {
        SCOPED_TRACE(c.nDevice);
        m_app.SetTouch(c.nDevice);
        m_pState->RefillPlayers();
        auto& item = dynamic_cast<CPlayersListItem&>(*List().GetItem(0));
        EXPECT_STREQ(item.m_sText.CStr(), "1. Ann");
        EXPECT_STREQ(List().GetItem(1)->m_sText.CStr(), "2. Bob");
        int32_t w = 0;
        int32_t h = 0;
        item.Measure(w, h);
        EXPECT_EQ(w, c.nWidth);
        EXPECT_EQ(h, c.nHeight);
        EXPECT_EQ(item.Height(), c.nHeight);
    }
}

TEST_F(MenuProfiles, DeletingRemovesTheSelectedProfileAndNothingWithoutOne)
{
    LoadMenu({"Ann", "Bob", "Cy"}, 1);
    m_pState->RefillPlayers();
    // No selection: nothing goes, and the dialog still returns to the profiles.
    List().SetSelection(nullptr);
    m_pState->OnControlClicked(1400);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Ann", "Bob", "Cy"}));
    EXPECT_EQ(Current(), "Bob");
    EXPECT_EQ(m_pState->GetPendingCommand(), M::CMD_BACK_TO_PROFILES_DELETED);
    // A selection whose index names no profile: the same.
    List().SetSelection(List().GetItem(2));
    List().GetItem(2)->m_nData = 7;
    m_pState->OnControlClicked(1400);
    EXPECT_EQ(Names().size(), 3u);
    EXPECT_EQ(Current(), "Bob");

    // The current profile goes: the first remaining one becomes current.
    m_pState->RefillPlayers();
    std::filesystem::remove(m_dir.File("GloamTides.cfg"));
    m_pState->OnControlClicked(1400);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Ann", "Cy"}));
    EXPECT_EQ(Current(), "Ann");
    EXPECT_EQ(List().GetItemCount(), 2);
    EXPECT_TRUE(std::filesystem::exists(m_dir.File("GloamTides.cfg")));
    for (int i = 0; i < 2; ++i) {
        m_pState->RefillPlayers();
        m_pState->OnControlClicked(1400);
    }
    EXPECT_TRUE(Names().empty());
    EXPECT_EQ(m_app.m_pProfiles->GetActiveProfile(), nullptr);
    EXPECT_TRUE(Disabled(1104));
}

TEST_F(MenuProfiles, TheWelcomeTextTakesTheNameAsData)
{
    LoadMenu({"Ann"});
    EXPECT_STREQ(ChildOf(M::DLG_MAIN, 1009).GetText().CStr(), "Hello, Ann! ");
    for (const char* pName : {"Bo", "%n%s", "100%", "%d%x"}) {
        SCOPED_TRACE(pName);
        Profile().SetName(pName);
        m_pState->UpdateWelcomeText();
        EXPECT_EQ(std::string(ChildOf(M::DLG_MAIN, 1009).GetText().CStr()), "Hello, " + std::string(pName) + "! ");
    }
}

TEST_F(MenuProfiles, AWelcomeTextWithMoreConversionsKeepsThemAsText)
{
    m_welcome = "%s, hello %s%% %d %n!";
    LoadMenu({"Ann"});
    EXPECT_STREQ(ChildOf(M::DLG_MAIN, 1009).GetText().CStr(), "Ann, hello %s% %d %n! ");
}

TEST_F(MenuProfiles, TheWelcomeStaticAndTheChangeButtonAreCentredOnTheLogo)
{
    LoadMenu({"Ann"});
    Engine::Controls::CBaseControl& hello = ChildOf(M::DLG_MAIN, 1009);
    Engine::Controls::CBaseControl& change = ChildOf(M::DLG_MAIN, 1006);
    const Engine::Geometry::CVector2 helloSize = MeasureControlText(hello);
    const Engine::Geometry::CVector2 changeSize = MeasureControlText(change);
    ASSERT_GT(helloSize.x, 0.0f);
    // The logo's centre is at (512, 100) on a 1024 x 768 screen.
    EXPECT_EQ(hello.m_rcWindow.left, static_cast<int32_t>(std::floor(512.0f - helloSize.x / 2.0f + 0.5f)));
    EXPECT_EQ(hello.m_rcWindow.top, static_cast<int32_t>(std::floor(100.0f - helloSize.y / 2.0f + 0.5f)));
    EXPECT_EQ(hello.m_rcWindow.right - hello.m_rcWindow.left, static_cast<int32_t>(helloSize.x));
    EXPECT_EQ(change.m_rcWindow.top, static_cast<int32_t>(std::floor(100.0f + changeSize.y / 2.0f + 0.5f)));
}

TEST_F(MenuProfiles, TheButtonColumnStacksBelowTheAnchor)
{
    struct SCase {
        int32_t nTouch;
        int32_t nLeft;
        std::vector<int32_t> tops;
    };
    LoadMenu();
    for (const SCase& c : {SCase{0, 102, {459, 509, 559, 609, 659}}, SCase{1, 20, {15, 75, 135, 195}}}) {
        SCOPED_TRACE(c.nTouch);
        m_app.SetTouch(c.nTouch);
        CMenuDialog& main = Dialog(M::DLG_MAIN);
        for (int32_t nId : {1001, 1002, 1003, 1005, 1007})
            main.GetChildByID(nId)->MoveWindow(0, 0, 200, 50);
        m_pState->LayoutMenuButtons(400);
        EXPECT_EQ(main.m_rcWindow.right, 1024);
        EXPECT_EQ(main.m_rcWindow.bottom, 768);
        const int32_t ids[] = {1001, 1002, 1005, 1007, 1003};
        for (size_t i = 0; i < c.tops.size(); ++i) {
            const Engine::Geometry::CIntRect rc = main.GetChildByID(ids[i])->m_rcWindow;
            EXPECT_EQ(rc.left, c.nLeft) << ids[i];
            EXPECT_EQ(rc.top, c.tops[i]) << ids[i];
            EXPECT_EQ(rc.right - rc.left, 200);
            EXPECT_EQ(rc.bottom - rc.top, 50);
        }
        EXPECT_EQ((main.GetChildByID(1008)->m_nStyle & STYLE_VISIBLE), 0u);
    }
}

TEST_F(MenuProfiles, NewGravesQueueInOrderAndShowOpenedAtTheNextApplication)
{
    // Bob's last chapter showed graves 3 and 5, saved waiting for the menu; the player picks him after Ann.
    TestSupport::SSavedProfile ann;
    ann.name = "Ann";
    TestSupport::SSavedProfile bob;
    bob.name = "Bob";
    bob.pendingIds = {3, 5};
    LoadSavedMenu({ann, bob});
    ASSERT_TRUE(m_pState->GetPendingGraves().empty());
    PickProfile(1);
    ASSERT_EQ(Current(), "Bob");
    EXPECT_EQ(m_pState->GetPendingGraves(), (std::vector<Engine::CString>{"grave3", "grave5"}));
    EXPECT_TRUE(m_pState->IsGraveAnimationRunning());
    EXPECT_EQ(m_pState->GetGraveIndex(), 0);
    EXPECT_EQ(Profile().m_committedIds, (std::vector<int32_t>{3, 5}));
    EXPECT_TRUE(Profile().m_pendingIds.empty());
    // Closed graves are reset last: grave 7 posed at 0.
    EXPECT_DOUBLE_EQ(Scene().GetScene()->GetTime().dTime, 0.0);

    m_pState->ApplyProfile(&Profile());
    EXPECT_TRUE(m_pState->GetPendingGraves().empty());
    EXPECT_FALSE(m_pState->IsGraveAnimationRunning());
    // The opened graves are posed at their ends, grave 5 last.
    EXPECT_DOUBLE_EQ(Scene().GetScene()->GetTime().dTime, GetPlaceSubSceneDuration(Scene(), "grave5"));
}

// The game part keeps the achievements it unlocks (the first coin's is 501) in the profile's id lists beside the
// graves: the menu opens only the graves among them, and shows the profile again without a missing sub-scene.
TEST_F(MenuProfiles, AnAchievementsIdAmongTheNewGravesIsNoGrave)
{
    LoadMenu({"Ann"});
    // The first coin's achievement as the game part unlocks it on the active profile, then a new grave.
    Engine::CRefPtr<CPartGame> pPart(new CPartGame(&m_app, 0));
    pPart->UnlockAchievement(501);
    Profile().AddPendingId(3);
    ASSERT_EQ(Profile().m_pendingIds, (std::vector<int32_t>{501, 3}));
    ASSERT_NO_THROW(m_pState->ApplyProfile(&Profile()));
    EXPECT_EQ(m_pState->GetPendingGraves(), (std::vector<Engine::CString>{"grave3"}));
    EXPECT_EQ(Profile().m_committedIds, (std::vector<int32_t>{501, 3}));
    ASSERT_NO_THROW(m_pState->ApplyProfile(&Profile()));
    EXPECT_DOUBLE_EQ(Scene().GetScene()->GetTime().dTime, GetPlaceSubSceneDuration(Scene(), "grave3"));
}

// Ann's story was saved right after its last chapter: the menu she comes to applies her profile as it loads.
TEST_F(MenuProfiles, TheChainBreaksOnceAndTheBonusStaysUnlocked)
{
    TestSupport::SSavedProfile ann;
    ann.name = "Ann";
    ann.bFinalChapter = true;
    ann.bBonus = true;
    ann.nStoryChapterSlot = 5;
    ann.chapters = {1, 1, 1, 1, 1, 0};
    LoadSavedMenu({ann});
    CQuestProfile& profile = Profile();
    EXPECT_FALSE(profile.m_bFinalChapter);
    EXPECT_EQ(profile.m_chapters, (std::vector<int32_t>{0, 0, 0, 0, 0, 0})) << "the story starts over";
    EXPECT_EQ(profile.m_nStoryChapterSlot, 0);
    EXPECT_NE(m_pState->GetChainBreak(), 0);
    EXPECT_TRUE(Hidden("chain_locked"));
    EXPECT_FALSE(Hidden("broken_chain"));
    EXPECT_TRUE(profile.m_bBonus);
    EXPECT_EQ(ChildOf(M::DLG_EXTRAS, 1803).m_nStyle & STYLE_DISABLED, 0u);

    // The update plays the break once the fade from black is over, and then it is done.
    for (int i = 0; i < 400 && m_pState->GetChainBreak() != 0; ++i) {
        m_fNow += 0.05;
        Desktop().Tick(m_fNow, 0.05);
        m_pState->Update(m_fNow, 0.05);
    }
    ASSERT_EQ(m_pState->GetChainBreak(), 0);
    // The bonus chapter asked for, then the profile applied again.
    m_pState->PlayBonusChapter();
    ASSERT_TRUE(profile.m_bReplay);
    m_pState->ApplyProfile(&profile);
    EXPECT_FALSE(profile.m_bReplay) << "the bonus request is cleared";
    EXPECT_EQ(m_pState->GetChainBreak(), 0) << "the chain breaks only once";
    EXPECT_TRUE(Hidden("chain_locked"));
    EXPECT_TRUE(Hidden("broken_chain"));
}

TEST_F(MenuProfiles, WithoutAProfileTheGravesAreClosedAndTheChainIntact)
{
    LoadMenu();
    m_pState->ApplyProfile(nullptr);
    EXPECT_FALSE(Hidden("chain_locked"));
    EXPECT_TRUE(Hidden("broken_chain"));
    EXPECT_TRUE(m_pState->GetPendingGraves().empty());
    EXPECT_NE(ChildOf(M::DLG_EXTRAS, 1803).m_nStyle & STYLE_DISABLED, 0u);
    EXPECT_EQ(m_pState->GetChapterIndex(), 0);
    EXPECT_EQ(m_pState->GetChapterNumber(), 1);
}

TEST_F(MenuProfiles, TheChapterNumberFollowsTheOrderListAndIsSixOutsideIt)
{
    // Profiles saved at four story slots (two of them outside the order list), the player picking each in turn.
    const std::vector<std::pair<int32_t, int32_t>> cases = {{1, 4}, {4, 5}, {9, 6}, {-1, 6}};
    std::vector<TestSupport::SSavedProfile> saved(cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        saved[i].name = "Player" + std::to_string(i);
        saved[i].nStoryChapterSlot = cases[i].first;
    }
    LoadSavedMenu(saved);
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto [nIndex, nNumber] = cases[i];
        PickProfile(static_cast<int32_t>(i));
        ASSERT_EQ(Current(), saved[i].name);
        m_pState->ApplyProfile(&Profile());
        EXPECT_EQ(m_pState->GetChapterIndex(), nIndex);
        EXPECT_EQ(m_pState->GetChapterNumber(), nNumber) << nIndex;
    }
}

TEST_F(MenuProfiles, TheChapterViewMarksFollowTheDoneFlagsOrTheSavedStates)
{
    // Profiles saved at four points of the story, the player picking each in turn.
    std::vector<TestSupport::SSavedProfile> saved(4);
    saved[0].name = "Ann";
    saved[0].chapters = {0, 1, 0, 0, 0, 0};
    saved[1].name = "Bob";
    saved[1].chapters = {1, 1, 1, 1, 1, 0};
    saved[2].name = "Cy";
    saved[2].chapters = {1, 1, 1, 1, 1, 1};
    saved[3].name = "Di";
    saved[3].replaySaves = {"", "", "", "x"};
    LoadSavedMenu(saved);
    ASSERT_EQ(m_app.GetChapterOrder(), (std::vector<int32_t>{0, 3, 2, 1, 4, 5}));
    PlaceSDK::CPlaceLayer& freemode = *Scene().GetLayer("freemode")->GetLayer();
    const auto shownMarks = [&] {
        std::vector<std::string> shown;
        for (PlaceSDK::CPlaceObject* pObject : freemode.GetObjects()) {
            EXPECT_EQ(pObject->GetColor().a, 0.0f) << pObject->GetName().CStr();
            if (!pObject->HasFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN))
                shown.emplace_back(pObject->GetName().CStr());
        }
        return shown;
    };
    m_pState->PrepareChapterView();
    EXPECT_EQ(shownMarks(), std::vector<std::string>{"save2"});
    PickProfile(1);
    ASSERT_EQ(Current(), "Bob");
    m_pState->PrepareChapterView();
    EXPECT_EQ(shownMarks(), (std::vector<std::string>{"save1", "save2", "save3", "save4", "save5", "shine"}));
    PickProfile(2);
    m_pState->PrepareChapterView();
    EXPECT_EQ(shownMarks().back(), "save6") << "no shine once the bonus chapter is done";

    m_app.ReadAchievementsSetting(false);
    PickProfile(3);
    ASSERT_EQ(Current(), "Di");
    m_pState->PrepareChapterView();
    EXPECT_EQ(shownMarks(), (std::vector<std::string>{"save2", "shine"}));
}

TEST_F(MenuProfiles, TheBonusChapterStartsFromItsSlotAndItsPicturesAreFoundByName)
{
    LoadMenu({"Ann"});
    m_pState->PlayBonusChapter();
    EXPECT_TRUE(m_pState->IsStartGameRequested());
    EXPECT_TRUE(m_pState->IsStartingGame());
    EXPECT_TRUE(Profile().m_bReplay);
    EXPECT_EQ(Profile().m_nReplayChapterSlot, 5);

    auto& group = dynamic_cast<PlaceSDK::CPlaceGroupObject&>(
        Scene().GetLayer("zoom")->GetObject("chapter_6")->GetObject());
    PlaceSDK::CPlaceObject& lock = *group.GetChild(Engine::CString("pic_6_lock_off_scene"));
    m_pState->SetBonusChapterPicture(false, true);
    EXPECT_FALSE(lock.HasFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN));
    m_pState->SetBonusChapterPicture(false, false);
    EXPECT_TRUE(lock.HasFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN));
    group.GetChild(Engine::CString("pic_6_main_scene"))->SetName("other");
    EXPECT_EQ(TestSupport::ErrorOf([&] { m_pState->SetBonusChapterPicture(true, true); }),
              "Can't find child 'pic_6_main_scene' in place group object");
}

TEST(MenuSceneHelpers, NamesAlphasAndSaveTags)
{
    EXPECT_STREQ(FormatGraveName(3).CStr(), "grave3");
    for (const auto& [pName, nAt] : {std::pair{"save2", 0}, {"mySAVE", 2}, {"SaVe", 0}, {"sav", -1}, {"", -1}})
        EXPECT_EQ(FindSaveTag(pName), nAt) << pName;

    TestSupport::CPlaceBuilder place;
    place.Layer("l").Object("a").Object("b");
    place.LastObject()->SetColor({0.2f, 0.4f, 0.6f, 1.0f});
    SetLayerAlpha(*place.Layer(), 0.5f);
    const Engine::CColor color = place.LastObject()->GetColor();
    EXPECT_FLOAT_EQ(color.a, 127.0f / 255.0f) << "packed to a byte";
    EXPECT_FLOAT_EQ(color.r, 51.0f / 255.0f);
}

}  // namespace
