/*
 * Checks the music player's track list, the unlocking of achievements and the two views that show
 * them, with controls and place objects described in memory. A control test fills m_place, names
 * the layer in m_layer, has BuildLayer turn it into controls and reads their windows, texts,
 * styles and frames after the call under test. The achievement texts and the player's name hold
 * percent signs, which shows where a string is used raw and where it is formatted. What reaches
 * the platform is read from the fake services.
 */
#include "game/dialogs/achievements/Achievements.h"
#include "game/dialogs/menu/MenuButton.h"
#include "game/dialogs/menu/MenuStatic.h"
#include "game/dialogs/menu/MusicPlayerDlg.h"

#include "engine/controls/ControlsBuilder.h"
#include "engine/controls/Desktop.h"
#include "engine/controls/DesktopManager.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "game/dialogs/screens/ScreenDialogs.h"
#include "game/dialogs/tests/ScreenFixture.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceObject.h"
#include "tests/support/FakeSystemServices.h"
#include "tests/support/PlaceBuilder.h"
#include "tests/support/SavedProfiles.h"
#include "tests/support/SprWriter.h"

#include <initializer_list>
#include <memory>

namespace {

using Engine::CRefPtr;
using Engine::Controls::CBaseControl;
using Engine::Controls::STYLE_VISIBLE;

// The screens' application with the texts and settings of the music player and the achievements, a player
// profile, recorded platform services, and dialogs built from place layers by the application's builder.
class MenuContentTest : public CScreenFixture {
protected:
    // Content is opened before the profile and the services are added to the application. The DESC
    // texts hold %s, %% and %d and the name holds %s, so a name run through formatting as a
    // pattern would change the expected strings.
    void SetUp() override
    {
        Content::SScreensData data;
        for (int i = 1; i <= 5; ++i)
            data.strings.push_back({"TRACK" + std::to_string(i) + "_NAME", "Track " + std::to_string(i)});
        for (int nId : {103, 305, 320, 401}) {
            const std::string id = std::to_string(nId);
            data.strings.push_back({"ACHIEV_" + id + "_TITLE", "Title " + id});
            data.strings.push_back({"ACHIEV_" + id + "_DESC", "Well done, %s! 100%% %d"});
            data.strings.push_back({"ACHIEV_" + id + "_TASK", "Task " + id + " for %s"});
            data.strings.push_back({"ACHIEV_" + id + "_ID", "id" + id});
        }
        data.strings.push_back({"ACHIEVEMENT_EARNED", "Earned"});
        data.settings = {{"music_player_song_step", "30"}, {"music_player_name_left_margin", "7"}};
        Open(data);
        m_profile = &m_app.AddActiveProfile("50%s off");
        auto services = std::make_unique<TestSupport::CFakeSystemServices>();
        // The application takes the services over, so the bare pointer is kept for reading the
        // records and lives no longer than the application's hold on them.
        m_pServices = services.get();
        m_app.SetSystemServices(std::move(services));
    }

    // m_layer must name the layer the test filled in m_place; the tests set both to the same name
    // before calling this.
    CRefPtr<CBaseControl> BuildLayer()
    {
        return BuildLayerControls(&m_app, *m_place.File(), m_layer.c_str());
    }

    // A sprite with that many frames of 20 x 20 for the sprite file LoadSprites reads.
    void AddSprite(const std::string& name, int32_t nFrames)
    {
        m_sprites.push_back(
            {name, std::vector<Content::SImage>(static_cast<size_t>(nFrames), Content::SImage(20, 20))});
    }
    // The sprite file of the sprites added, as its own load reads it.
    void LoadSprites() { m_pSprites = TestSupport::LoadSprFile(&m_app.Graphics(), "memory", m_sprites); }

    // Points at the profile used last: loading a saved profile replaces it, so the tests pass
    // *m_profile afresh after a load.
    CQuestProfile* m_profile = nullptr;
    TestSupport::CFakeSystemServices* m_pServices = nullptr;
    TestSupport::CPlaceBuilder m_place;
    std::string m_layer;
    std::vector<Content::SSprite> m_sprites;
    CRefPtr<Engine::Graphics::CSprFile> m_pSprites;
};

struct SRow {
    int32_t nName;
    int32_t nPlay;
    int32_t nPlaying;
};

TEST_F(MenuContentTest, MusicPlayerLaysOutTheRowsAndMarksTheCurrentTrack)
{
    m_place.Layer("MusicDlg");
    m_layer = "MusicDlg";
    m_place.Object("dlg").Sprite(1).At(0, 0).Size(500, 400).String("class", "CQuestMusicPlayerDlg");
    for (int32_t k = 0; k < 5; ++k) {
        // The content puts every row somewhere; only the template's place counts.
        const float y = 40.0f + 5.0f * k;
        // The ids tie a row together: 3100 + k is the name, 3200 + k the play button and 3300 + k
        // the control shown for the playing track.
        m_place.Object().Sprite(2).At(10, y).Size(200, 20).String("class", "CMenuStatic").Int("id", 3100 + k);
        m_place.Object().Sprite(1).At(220, y).Size(20, 20).String("class", "CMenuButton").Int("id", 3200 + k);
        m_place.Object().Sprite(1).At(250, y).Size(20, 20).String("class", "CMenuButton").Int("id", 3300 + k);
    }
    CRefPtr<CBaseControl> pLayer = BuildLayer();
    auto* pPlayer = Engine::DynamicCast<CQuestMusicPlayerDlg>(pLayer.Get());
    ASSERT_NE(pPlayer, nullptr);
    // The texts and settings come from the application, so a player without one throws instead of
    // laying out rows.
    EXPECT_THROW(pPlayer->BuildTrackList(0), Engine::CException);
    pPlayer->UseApplication(&m_app);

    pPlayer->BuildTrackList(2);
    for (int32_t k = 0; k < 5; ++k) {
        auto* pName = Engine::DynamicCast<CMenuStatic>(pPlayer->FindChild(3100 + k).Get());
        CBaseControl& play = *pPlayer->FindChild(3200 + k);
        CBaseControl& playing = *pPlayer->FindChild(3300 + k);
        // Row 0 ends at 40 + 20 = 60 and music_player_song_step is 30, so row 3 ends at 150, not
        // at the 75 its own place would give.
        EXPECT_EQ(pName->m_rcWindow.bottom, 60 + 30 * k) << k;
        EXPECT_EQ(pName->m_rcWindow.left, 10);
        EXPECT_EQ(play.m_rcWindow.bottom, 60 + 30 * k);
        // Rows count from 0 but the text keys from 1: row 2 reads TRACK3_NAME.
        EXPECT_EQ(std::string(pName->GetText().CStr()), "Track " + std::to_string(k + 1));
        EXPECT_EQ(pName->GetCaptionIndent(), 7);
        EXPECT_TRUE(Engine::DynamicCast<CMenuButton>(&play)->IsHoverMuted());
        EXPECT_EQ(pName->Engine::Controls::CStatic::m_nSpriteFrame, k == 2 ? 1 : 0) << k;
        EXPECT_EQ((play.m_nStyle & STYLE_VISIBLE) != 0, k != 2) << k;
        EXPECT_EQ((playing.m_nStyle & STYLE_VISIBLE) != 0, k == 2) << k;
    }
    // Again with no track: only the markers change.
    pPlayer->BuildTrackList(-1);
    for (int32_t k = 0; k < 5; ++k) {
        // Row 4 still ends at 180: a repeated call does not add the step to rows already moved.
        EXPECT_EQ(pPlayer->FindChild(3100 + k)->m_rcWindow.bottom, 60 + 30 * k);
        EXPECT_TRUE(pPlayer->FindChild(3200 + k)->m_nStyle & STYLE_VISIBLE);
        EXPECT_FALSE(pPlayer->FindChild(3300 + k)->m_nStyle & STYLE_VISIBLE);
    }
}

TEST_F(MenuContentTest, MusicPlayerStopsAtAGapAndLaysOutARowWithoutItsButtons)
{
    m_place.Layer("MusicDlg");
    m_layer = "MusicDlg";
    m_place.Object("dlg").Sprite(1).At(0, 0).Size(500, 400).String("class", "CQuestMusicPlayerDlg");
    // Id 3103 is left out, so the rows end after 3102 and 3104 must stay as it was.
    for (int32_t nId : {3100, 3101, 3102, 3104})
        m_place.Object().Sprite(1).At(10, 40).Size(200, 20).String("class", "CMenuStatic").Int("id", nId);
    // Row 1 has no playing control and row 2 no play control.
    for (int32_t nId : {3200, 3201, 3300, 3302})
        m_place.Object().Sprite(1).At(220, 40).Size(20, 20).String("class", "CMenuButton").Int("id", nId);
    CRefPtr<CBaseControl> pLayer = BuildLayer();
    auto& player = *Engine::DynamicCast<CQuestMusicPlayerDlg>(pLayer.Get());
    player.UseApplication(&m_app);
    // Moved away from where row 4 would go, its bottom at 180, so that a layout running on past
    // the gap would show.
    player.FindChild(3104)->MoveWindow(10, 300, 210, 320);
    player.BuildTrackList(1);
    EXPECT_EQ(player.FindChild(3102)->m_rcWindow.bottom, 120);
    EXPECT_EQ(std::string(player.FindChild(3102)->GetText().CStr()), "Track 3");
    EXPECT_EQ(player.FindChild(3104)->m_rcWindow.top, 300);
    EXPECT_TRUE(player.FindChild(3104)->GetText().IsEmpty());
    // Row 1 is current: its play button is hidden although the row has no playing control to take
    // its place.
    EXPECT_FALSE(player.FindChild(3201)->m_nStyle & STYLE_VISIBLE);
    EXPECT_EQ(player.FindChild(3302)->m_rcWindow.bottom, 120);
}

TEST_F(MenuContentTest, UnlockRecordsReportsAndShowsOnlyWhileAchievementsAreOn)
{
    // The ids and the notices' icon box come with the setup over the achievements place.
    m_place.Layer("notify").Object("icon").At(0, 0).Size(32, 32);
    CAchievements achievements(nullptr, &m_app, nullptr, m_place.File(), nullptr, nullptr, nullptr);
    achievements.Setup();

    // With the setting off an unlock leaves no profile entry, no pending id, no notice and no
    // report.
    m_app.ReadAchievementsSetting(false);
    achievements.Unlock(103);
    EXPECT_TRUE(m_profile->m_earnedAchievements.empty());
    EXPECT_TRUE(achievements.GetPending().empty());
    EXPECT_TRUE(achievements.GetShown().empty());
    EXPECT_TRUE(m_pServices->m_achievementReports.empty());

    m_app.ReadAchievementsSetting(true);
    achievements.Unlock(103);
    EXPECT_EQ(m_profile->m_earnedAchievements, std::vector<int32_t>{103});
    EXPECT_EQ(achievements.GetPending(), std::vector<int32_t>{103});
    ASSERT_EQ(achievements.GetShown().size(), 1u);
    EXPECT_STREQ(achievements.GetShown()[0]->GetTitle().CStr(), "Title 103");
    // The report carries the platform index 1 for id 103 and the description as stored, its %s and
    // %% unformatted.
    EXPECT_EQ(m_pServices->m_achievementReports, std::vector<std::string>{"achievement.1 1 Well done, %s! 100%% %d 0"});
    EXPECT_EQ(m_pServices->m_scriptCommands, std::vector<std::string>{"!achievement('id103')'"});

    // An earned id shows again and is listed again, but is not reported again.
    achievements.Unlock(103);
    EXPECT_EQ(achievements.GetPending(), (std::vector<int32_t>{103, 103}));
    EXPECT_EQ(achievements.GetShown().size(), 2u);
    EXPECT_EQ(m_pServices->m_achievementReports.size(), 1u);

    // Suppressed notices: the profile and the chapter list still record.
    achievements.SuppressNotices(true);
    achievements.Unlock(401);
    // 103 was unlocked twice but stands once in the profile, while the pending list keeps the
    // repeat.
    EXPECT_EQ(m_profile->m_earnedAchievements, (std::vector<int32_t>{103, 401}));
    EXPECT_EQ(achievements.GetPending().back(), 401);
    EXPECT_EQ(achievements.GetShown().size(), 2u);

    // A large touch device reports under "hd.".
    m_app.SetTouch(3);
    achievements.Unlock(305);
    // The 17 characters include the space after the 9, so an index such as 90 would not pass.
    EXPECT_EQ(m_pServices->m_achievementReports.back().substr(0, 17), "achievement.hd.9 ");
}

TEST_F(MenuContentTest, ViewIconsShowTheHighestEarnedTierAndInfoTakesTheNameAsData)
{
    std::vector<int32_t> ids;
    FillAchievementIds(ids);
    // The player, loaded from the saved profiles, has seen every achievement announced and earned the ones given.
    const auto load = [&](const std::vector<int32_t>& earned, const std::vector<int32_t>& posted) {
        TestSupport::SSavedProfile saved;
        saved.name = "50%s off";
        saved.earnedAchievements = earned;
        saved.postedAchievements = posted;
        saved.announcedAchievements = ids;
        m_profile = &TestSupport::LoadSavedProfile(m_app, m_dir.Path(), saved);
    };
    load({}, {});
    // Three frames per icon: the checks below expect 0 for an earned achievement and 1 for an
    // unearned one.
    for (int32_t nId : ids)
        AddSprite("achivement_" + std::to_string(nId), 3);
    AddSprite("posted", 1);
    LoadSprites();
    m_place.Layer("AchievDlg");
    m_layer = "AchievDlg";
    m_place.Object("dlg").Sprite(1).At(0, 0).Size(600, 400).String("class", "CQuestAchievDlg");
    // One button for each of the 18 groups; button 6 stands for the tiers 301, 303, 305, 310 and
    // 320.
    for (int32_t g = 0; g < 18; ++g)
        m_place.Object().Sprite(1).At(10.0f + 30 * g, 10).Size(20, 20).String("class", "CMenuAchievmentButton")
            .Int("id", 2221 + g);
    m_place.Object().Sprite(1).At(10, 100).Size(60, 60).String("class", "CMenuStatic").Int("id", 2101);
    m_place.Object().Sprite(0).At(80, 100).Size(200, 20).String("class", "CMenuStatic").Int("id", 2107);
    m_place.Object().Sprite(0).At(80, 130).Size(200, 60).String("class", "CMenuStatic").Int("id", 2103);
    CRefPtr<CBaseControl> pView = BuildLayer();
    const auto button = [&](int32_t g) {
        return Engine::DynamicCast<CMenuAchievmentButton>(pView->FindChild(2221 + g).Get());
    };

    BuildAchievementIcons(*m_profile, *pView, *m_pSprites);
    // With nothing earned the button offers the lowest tier of its group.
    EXPECT_EQ(button(6)->GetAchievementId(), 301);
    EXPECT_FALSE(button(6)->IsEarned());
    EXPECT_EQ(button(6)->GetIconFrame(), 1);
    load({305}, {305});
    BuildAchievementIcons(*m_profile, *pView, *m_pSprites);
    // 305 is taken although 301 and 303 were not earned: the lower tiers need not be there.
    EXPECT_EQ(button(6)->GetAchievementId(), 305);
    EXPECT_TRUE(button(6)->IsEarned());
    EXPECT_TRUE(button(6)->IsPosted());
    EXPECT_EQ(button(6)->GetIconFrame(), 0);
    load({305, 320}, {305});
    BuildAchievementIcons(*m_profile, *pView, *m_pSprites);
    EXPECT_EQ(button(6)->GetAchievementId(), 320);
    // Posted goes by the tier shown: 305 was posted, but the button now stands for 320.
    EXPECT_FALSE(button(6)->IsPosted());

    ShowAchievementInfo(m_app, 305, true, *m_profile, *pView, *m_pSprites);
    EXPECT_STREQ(pView->FindChild(2107)->GetText().CStr(), "Title 305");
    // The text's own %s takes the name and %% becomes %; the %s inside the name and the %d stay as
    // they are.
    EXPECT_STREQ(pView->FindChild(2103)->GetText().CStr(), "Well done, 50%s off! 100% %d");
    auto* pIcon = Engine::DynamicCast<CMenuStatic>(pView->FindChild(2101).Get());
    EXPECT_EQ(pIcon->GetSpriteFrame(), 0);
    EXPECT_NE(pIcon->GetSprite(), nullptr);
    ShowAchievementInfo(m_app, 320, false, *m_profile, *pView, *m_pSprites);
    // For an unearned achievement the TASK text and frame 1 replace the DESC text and frame 0.
    EXPECT_STREQ(pView->FindChild(2103)->GetText().CStr(), "Task 320 for 50%s off");
    EXPECT_EQ(pIcon->GetSpriteFrame(), 1);
}

TEST_F(MenuContentTest, TrophyRoomHidesUnearnedPicturesAndGrowsTheNewOnes)
{
    m_place.Layer("bg");
    std::vector<std::vector<int32_t>> groups;
    BuildAchievementGroups(groups);
    // A picture is named after the first id of its group, so achivement_301 is the one for 301 to
    // 320.
    for (const std::vector<int32_t>& group : groups)
        m_place.Object(("achivement_" + std::to_string(group.front())).c_str()).Sprite(1).Size(10, 10);
    TestSupport::SSavedProfile saved;
    saved.earnedAchievements = {103, 301};
    m_profile = &TestSupport::LoadSavedProfile(m_app, m_dir.Path(), saved);
    std::vector<PlaceSDK::CPlaceObject*> grown;
    // Both 103 and 301 are earned, but 301 alone is passed as new, so it alone is handed back in
    // grown.
    ShowTrophyAchievements(*m_profile, *m_place.File(), {301}, grown);
    PlaceSDK::CPlaceFile& file = *m_place.File();
    const auto object = [&](const char* pName) -> PlaceSDK::CPlaceObject& {
        return file.FindObject(pName)->GetObject();
    };
    EXPECT_FALSE(object("achivement_103").HasFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN));
    EXPECT_TRUE(object("achivement_107").HasFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN));
    EXPECT_FLOAT_EQ(object("achivement_103").GetTransform().scale.x, 1.0f);
    ASSERT_EQ(grown.size(), 1u);
    EXPECT_EQ(grown[0], &object("achivement_301"));
    // The picture is set to x scale 0 as the start of its growth; z keeps 1.
    EXPECT_FLOAT_EQ(grown[0]->GetTransform().scale.x, 0.0f);
    EXPECT_FLOAT_EQ(grown[0]->GetTransform().scale.z, 1.0f);
}

}  // namespace
