// The menu's extras (the wallpaper choice and installation, the screensaver, the music player) and its trophy
// purchases.

#include "engine/app/GameConfigFile.h"
#include "engine/app/QuestProfile.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SprFileManager.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "game/dialogs/menu/MenuStatic.h"
#include "game/dialogs/screens/SceneTimeline.h"
#include "game/mainmenu/TrophyRoom.h"
#include "tests/support/FakeSystemServices.h"
#include "tests/support/SavedProfiles.h"
#include "tools/content/StartupContent.h"

#include "game/mainmenu/tests/MenuFixture.h"

namespace {

using Engine::Controls::STYLE_VISIBLE;
using M = CMainMenuState;

// Tests drive the menu by control ids: OnControlClicked starts an action, Settle lets the
// resulting commands finish, and the fake services tell what reached the desktop.
class MenuExtras : public CMenuFixture {
protected:
    // The menu over the written content, on a 1280 x 800 desktop, with the saved profile loaded.
    void LoadExtrasMenu(const TestSupport::SSavedProfile& saved = TestSupport::SSavedProfile())
    {
        // The content has to be on disk before OpenContent, and the services and the profile have
        // to be in place before the state loads. Without a profile the menu would begin by asking
        // for one.
        Content::WriteChapterData(m_dir.Path());
        Content::WriteMenuData(m_dir.Path());
        m_app.OpenContent(m_dir.File("data"));
        auto pServices = std::make_unique<TestSupport::CFakeSystemServices>();
        // The raw pointer is taken before the ownership moves to the application; it stays usable
        // as long as the application keeps these services.
        m_pServices = pServices.get();
        m_pServices->m_desktop.m_nWidth = 1280;
        m_pServices->m_desktop.m_nHeight = 800;
        m_app.SetSystemServices(std::move(pServices));
        // The application holds its own copy of the desktop mode, so the size is set in both
        // places.
        m_app.m_desktopMode = m_pServices->m_desktop;
        m_pProfile = &TestSupport::LoadSavedProfile(m_app, m_dir.Path(), saved);
        m_pState = Engine::CRefPtr<CMainMenuState>(new CMainMenuState(&m_app, true));
        m_pState->Load();
        Settle();
    }
    void Settle() { SettleCommands(); }
    CMenuDialog& Dialog(M::EDialog eDialog) const { return *m_pState->GetDialog(eDialog); }
    Engine::Controls::CBaseControl& ChildOf(M::EDialog eDialog, int32_t nId) const
    {
        return *Dialog(eDialog).GetChildByID(nId);
    }
    // Looks at the control's own style bit alone; a shown child of a hidden dialog still counts as
    // shown.
    static bool Shown(const Engine::Controls::CBaseControl& control) { return (control.m_nStyle & STYLE_VISIBLE) != 0; }
    // The cast to a reference throws if the control has another class, so a wrong layout fails the
    // test at once.
    CMenuExtrasStatic& Viewer() const { return dynamic_cast<CMenuExtrasStatic&>(ChildOf(M::DLG_EXTRAS_VIEW, 1905)); }
    // A wallpaper file of the number whose frames have the sizes.
    void WriteWallpaper(int32_t nNumber, const std::vector<std::pair<int32_t, int32_t>>& sizes)
    {
        std::vector<Content::SImage> frames;
        for (const auto& [w, h] : sizes)
            frames.emplace_back(w, h);
        // The file and the sprite inside it carry the same numbered name.
        m_dir.Write("data/spr/wallpaper" + std::to_string(nNumber) + ".spr",
                    Content::SpriteFileBytes({{"wallpaper" + std::to_string(nNumber), frames}}));
    }
    bool SetHolds(const char* pPath) const
    {
        // The search goes by file name over the state's sprite set, which tells whether a file was
        // really released and not merely forgotten by the state's own pointer.
        const CResourceFileList<Engine::Graphics::CSprFile>& files = m_pState->GetSprites()->GetList();
        for (int i = 0; i < files.GetFileCount(); ++i)
            if (files.GetAt(i)->GetFileName().Equals(pPath))
                return true;
        return false;
    }

    TestSupport::CFakeSystemServices* m_pServices = nullptr;
    CQuestProfile* m_pProfile = nullptr;
};

TEST_F(MenuExtras, TheWallpaperFrameNearestTheDesktopsRatioIsPickedAndTiesKeepTheFirst)
{
    LoadExtrasMenu();
    struct SCase {
        const char* pName;
        std::vector<std::pair<int32_t, int32_t>> frames;
        int32_t nWidth, nHeight;
        int32_t nFrame;
    };
    // For 1680 x 1050 the ratio is 1.6. In the second case 60:36 (1.667) is 0.067 away and 64:48
    // (1.333) is 0.267 away, so frame 1 wins. In the third both frames are exactly 4:3 and frame 0
    // stays. In the last, 65521:65519 is almost 1, so the square frame 1 is nearest.
    const SCase cases[] = {
        {"16:10 among 4:3, 16:9, 16:10", {{64, 48}, {64, 36}, {64, 40}}, 1680, 1050, 2},
        {"5:3 nearer than 4:3", {{64, 48}, {60, 36}}, 1680, 1050, 1},
        {"equal ratios keep the first", {{64, 48}, {32, 24}}, 1600, 1200, 0},
        {"a later exact fit", {{64, 36}, {64, 48}}, 1024, 768, 1},
        // Terms this large overflow 32-bit cross products.
        {"a huge desktop", {{64, 48}, {64, 64}}, 65521, 65519, 1},
    };
    // Each case writes a file under its own number, so it can't be answered with the frames of the
    // case before.
    int32_t nNumber = 10;
    for (const SCase& c : cases) {
        WriteWallpaper(nNumber, c.frames);
        // Loading, picking and releasing go in this order for each case; the picked instance is
        // read before its files are released.
        m_pState->LoadWallpaperFiles(nNumber);
        Engine::Graphics::CSpriteInstance* pPicked = m_pState->PickWallpaperFrame(nNumber, c.nWidth, c.nHeight);
        ASSERT_NE(pPicked, nullptr);
        EXPECT_EQ(pPicked->m_Item.m_nFrame, c.nFrame) << c.pName;
        m_pState->ReleaseWallpaperFiles();
        ++nNumber;
    }
}

TEST_F(MenuExtras, AWallpaperIsComposedWithTheLogoSetUnderItsNameAndTheOutcomeShown)
{
    LoadExtrasMenu();
    std::vector<uint32_t> corners;
    struct SCase {
        bool bAnswer;
        int32_t nTouch;
        const char* pText;
    };
    const char* const kNotSet = "The wallpaper could not be set: this system has no desktop wallpaper setting";
    // The first two rounds differ in the desktop's answer alone and the last two in touch input
    // alone, so each comparison of the corners after the loop has a single cause.
    for (const SCase& c : {SCase{false, 0, kNotSet}, SCase{true, 0, "The wallpaper is set"},
                           SCase{true, 3, "The wallpaper is set"}}) {
        m_app.SetTouch(c.nTouch);
        m_pServices->m_bWallpaperAnswer = c.bAnswer;
        // Clearing the fake's picture keeps one left from the previous round from passing for this
        // round's result.
        m_pServices->m_wallpaper = nullptr;
        // The extras open first and the wallpaper view from there; each step is settled so that
        // the next click meets the dialog it is meant for.
        m_pState->OnControlClicked(1002);
        Settle();
        m_pState->OnControlClicked(1805);
        Settle();
        EXPECT_TRUE(Shown(Dialog(M::DLG_EXTRAS_VIEW)));
        EXPECT_TRUE(Shown(ChildOf(M::DLG_EXTRAS_VIEW, 1904)));
        // The next-picture button twice, each cross-fade run out.
        for (int i = 0; i < 2; ++i) {
            m_pState->OnControlClicked(1903);
            // The limit of 100 steps of 0.05 s gives a fade 5 s to end. One that never ends then
            // fails a check instead of hanging the test.
            for (int n = 0; n < 100 && (Viewer().IsFadeRequested() || Viewer().IsCrossFading()); ++n)
                Tick(0.05);
        }
        // Two clicks lead to index 2, counted from zero. The name given to the desktop carries
        // this index, while the file looked for below has the number 3.
        ASSERT_EQ(Viewer().GetCurrent(), 2);
        m_pState->OnControlClicked(1904);
        EXPECT_EQ(m_pServices->m_wallpaperName, "GloamTides2");
        auto* pPicture = dynamic_cast<Engine::Graphics::CBitmap*>(m_pServices->m_wallpaper.Get());
        ASSERT_NE(pPicture, nullptr);
        // Fitted to the 1280 x 800 desktop; the 16:10 frame's corner shows the logo over the picture unless touch
        // input is on (compared below).
        EXPECT_EQ(pPicture->m_Width, 1280);
        EXPECT_EQ(pPicture->m_Height, 800);
        // The first pixel is kept as one 32-bit value. It is compared with the other rounds, so no
        // particular colour is expected.
        corners.push_back(reinterpret_cast<const uint32_t*>(pPicture->m_pPixels)[0]);
        // Both files must be gone as soon as the click returns, before any command is settled, and
        // this also holds when the desktop refused the picture.
        EXPECT_FALSE(m_pState->GetWallpaperFile());
        EXPECT_FALSE(m_pState->GetWallpaperLogoFile());
        EXPECT_FALSE(SetHolds("spr/wallpaper3.spr"));
        EXPECT_FALSE(SetHolds("spr/wallpaper_logo.spr"));
        EXPECT_STREQ(ChildOf(M::DLG_INSTALL_RESULT, 2031).GetText().CStr(), c.pText);
        EXPECT_TRUE(Shown(Dialog(M::DLG_INSTALL_RESULT)));
        // Read before Settle, which would carry the command out.
        EXPECT_EQ(m_pState->GetPendingCommand(), M::CMD_INSTALL_FINISHED);
        Settle();
        // Closing the result and then leaving the extras brings the menu back to where the next
        // round's first click belongs.
        m_pState->OnControlClicked(2030);
        Settle();
        m_pState->OnControlClicked(1801);
        Settle();
    }
    // The indexed comparisons below need all three entries, so a wrong count has to stop the test
    // here.
    ASSERT_EQ(corners.size(), 3u);
    EXPECT_EQ(corners[0], corners[1]);
    EXPECT_NE(corners[2], corners[1]);
}

TEST_F(MenuExtras, TheScreensaverKeepsThePictureIndexAndReportsWhatTheDesktopAnswers)
{
    LoadExtrasMenu();
    // The refusal comes first: the index must reach the configuration even though the desktop did
    // not take the screensaver.
    for (const bool bAnswer : {false, true}) {
        m_pServices->m_bScreensaverAnswer = bAnswer;
        m_pState->OnControlClicked(1802);
        Settle();
        // The pointers are compared, so the viewer has to show the sprite's shared instance itself
        // and not a copy of it.
        EXPECT_EQ(Viewer().GetPictures(),
                  m_pState->GetExtrasSprites()->FindAnimSprite("screensavers")->GetSharedInstance());
        m_pState->OnControlClicked(1903);
        Settle();
        // One click gives index 1 in both rounds, so opening the viewer again starts from the
        // first picture.
        ASSERT_EQ(Viewer().GetCurrent(), 1);
        m_pState->OnControlClicked(1904);
        EXPECT_EQ(m_pServices->m_screensaverName, "GloamTides_TheHollowedAshwakerCE");
        EXPECT_EQ(dynamic_cast<CGameConfigFile&>(*m_app.GetConfigFile()).m_nBackgroundIndex, 1);
        EXPECT_STREQ(ChildOf(M::DLG_INSTALL_RESULT, 2031).GetText().CStr(),
                     bAnswer ? "The screensaver is set"
                             : "The screensaver could not be set: this system has no screensaver setting");
        Settle();
        m_pState->OnControlClicked(2030);
        Settle();
    }
}

TEST_F(MenuExtras, TheMusicPlayerStopsTheMenuMusicPlaysAndStopsTracksAndResumesWhereItWas)
{
    LoadExtrasMenu();
    auto* pBank = Engine::DynamicCast<Engine::Sound::CSampleBankFile>(m_app.FindSoundPart("mainmenu").Get());
    ASSERT_NE(pBank, nullptr);
    // The name is kept to tell at the end that the same music came back, not just some music.
    const Engine::CString music = WantedMusic(m_app);
    EXPECT_FALSE(music.IsEmpty());
    m_pState->OnControlClicked(1804);
    // Position and silence are checked before Settle: the click itself has to remember the place
    // and stop the music.
    EXPECT_DOUBLE_EQ(m_pState->GetRememberedMusicPosition(), pBank->GetProgress());
    EXPECT_TRUE(WantedMusic(m_app).IsEmpty());
    Settle();
    EXPECT_TRUE(Shown(Dialog(M::DLG_MUSIC_PLAYER)));
    // 3203 starts a track and 3303 takes its place while the track plays, so exactly one of the
    // two is shown at each stage below.
    EXPECT_TRUE(Shown(ChildOf(M::DLG_MUSIC_PLAYER, 3203)));
    EXPECT_FALSE(Shown(ChildOf(M::DLG_MUSIC_PLAYER, 3303)));

    m_pState->OnControlClicked(3203);
    EXPECT_NE(std::string(WantedMusic(m_app).CStr()).find("track4"), std::string::npos);
    EXPECT_FALSE(Shown(ChildOf(M::DLG_MUSIC_PLAYER, 3203)));
    EXPECT_TRUE(Shown(ChildOf(M::DLG_MUSIC_PLAYER, 3303)));
    // The click goes to 3300 although 3303 is the button shown for this track; the playing track
    // has to stop and its own start button return.
    m_pState->OnControlClicked(3300);
    EXPECT_TRUE(WantedMusic(m_app).IsEmpty());
    EXPECT_TRUE(Shown(ChildOf(M::DLG_MUSIC_PLAYER, 3203)));

    // Closing resumes the menu's music where the player found it (its start, here; the entry held another).
    ASSERT_DOUBLE_EQ(m_pState->GetRememberedMusicPosition(), 0.0);
    // The start is set to a value that the player did not remember, so a 0 afterwards can only
    // have been written by the resume.
    MenuMusic(m_app).m_fStartTime = 7.0;
    m_pState->OnControlClicked(3001);
    Settle();
    EXPECT_TRUE(WantedMusic(m_app).Equals(music));
    EXPECT_DOUBLE_EQ(MenuMusic(m_app).m_fStartTime, 0.0);
}

TEST_F(MenuExtras, BuyingWithExactlyThePriceSpendsEveryCoinAndPlaysTheTrophysScene)
{
    TestSupport::SSavedProfile saved;
    // The coins equal the vase's price, the smallest sum that buys it: 5 - 5 leaves 0, and a
    // comparison that asked for more than the price would refuse.
    saved.nCoins = 5;
    LoadExtrasMenu(saved);
    m_pState->OnControlClicked(1007);
    Settle();
    CTrophyRoom& room = *m_pState->GetTrophyRoom();
    EXPECT_EQ(room.GetProfile(), m_pProfile);
    EXPECT_TRUE(Shown(Dialog(M::DLG_TROPHY_ROOM)));
    // The vase stands at (180, 300) of the room, which the menu shows one to one on its 1024 x 768 screen.
    m_app.SetMouse(200, 350);
    // The button is down for a single update and then let go, so later updates don't see another
    // click.
    m_app.SetButton(0, true, false);
    m_pState->Update(1.0, 0.05);
    m_app.SetButton(0, false, false);
    // The click on the trophy only leaves a command; the purchase dialog's text is read after
    // Settle has run it.
    EXPECT_EQ(m_pState->GetPendingCommand(), M::CMD_SHOW_TROPHY_BUY);
    Settle();
    EXPECT_STREQ(ChildOf(M::DLG_TROPHY_BUY, 2012).GetText().CStr(), "Buy Old vase?\nCost: 5 coins");
    // The plays are counted before the purchase, so the check below measures the difference and
    // earlier sounds don't disturb it.
    const int nSounds = TestSupport::CountEffectPlays(
        Engine::DynamicCast<Engine::Sound::CSampleBankFile>(m_app.FindSoundPart("mainmenu").Get()), "trophy_buy");
    // Coins, ownership, the closing dialog, the next command and the scene are checked with no
    // Settle between, so the click has to do all of this itself.
    m_pState->OnControlClicked(2010);
    EXPECT_EQ(m_pProfile->m_nSharedCounter, 0);
    EXPECT_TRUE(m_pProfile->m_flagBits[0]);
    EXPECT_TRUE(Dialog(M::DLG_TROPHY_BUY).IsClosing());
    EXPECT_EQ(m_pState->GetPendingCommand(), M::CMD_TROPHY_BOUGHT);
    EXPECT_TRUE(CSceneTimeline::HasEntry(*m_pState, "vase"));
    EXPECT_EQ(TestSupport::CountEffectPlays(
                  Engine::DynamicCast<Engine::Sound::CSampleBankFile>(m_app.FindSoundPart("mainmenu").Get()),
                  "trophy_buy"),
              nSounds + 1);
}

TEST_F(MenuExtras, DeletingTheProfileTheRoomHoldsLeavesTheRoomWithoutCoins)
{
    TestSupport::SSavedProfile saved;
    saved.nCoins = 40;
    // The first flag makes trophy 0 owned, so the test can see the ownership vanish with the
    // profile.
    saved.flagBits[0] = true;
    LoadExtrasMenu(saved);
    // The room is prepared directly and its dialog is not opened; the test updates the room by
    // hand.
    m_pState->PrepareTrophyRoom();
    CTrophyRoom& room = *m_pState->GetTrophyRoom();
    ASSERT_EQ(room.GetProfile(), m_pProfile);
    EXPECT_TRUE(room.GetTrophy(0).IsOwned());
    // A click on the lamp (its price in hand) offers it.
    m_app.SetMouse(460, 330);
    m_app.SetButton(0, true, false);
    // With the identity matrix the mouse position is already a position in the room.
    room.Update(*m_pState, Engine::Geometry::CMatrix23::Identity(), false, false, 0.05);
    m_app.SetButton(0, false, false);
    ASSERT_EQ(room.TakeRequest(), CTrophyRoom::REQUEST_BUY);
    ASSERT_EQ(room.GetSelected(), 1);
    // The players are listed again before the click that deletes the profile. After that click
    // m_pProfile must not be followed, so the room's pointer has to be null.
    m_pState->RefillPlayers();
    m_pState->OnControlClicked(1400);
    EXPECT_EQ(room.GetProfile(), nullptr);
    EXPECT_FALSE(room.GetTrophy(0).IsOwned());
    // A click now finds no coins and no owner: the dearest trophy waits for coins.
    m_app.SetMouse(460, 330);
    m_app.SetButton(0, true, false);
    room.Update(*m_pState, Engine::Geometry::CMatrix23::Identity(), false, false, 0.05);
    // The same click that offered the lamp now reports missing coins, because the room has no
    // profile to count them from.
    EXPECT_EQ(room.GetRequest(), CTrophyRoom::REQUEST_NO_COINS);
    // The lamp offered before stays offered, and nothing is bought.
    ASSERT_EQ(room.GetSelected(), 1);
    // With the lamp still selected, the purchase itself has to notice that there is no profile;
    // its empty result means that nothing was bought.
    EXPECT_TRUE(room.BuyTrophy().IsEmpty());
}

}  // namespace
