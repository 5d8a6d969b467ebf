// The main menu's resources: the five particle systems and the file sets, and the load list with its switches.

#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SprFileManager.h"
#include "sdk/particles/host/GlimParticleSystem.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceFileManager.h"

#include "game/mainmenu/tests/MenuFixture.h"

namespace {

// Checks what a main menu state holds after loading its resources: which sprite and place files
// are in its sets, which pictures stay wanted, and how the particle systems are filled. Content is
// written to a temporary folder and opened by an application before a state is made and loaded.
// The lookups read the sets through the fixture's state, so that state must be loaded first. Where
// a test varies the switches or the written files, it builds its own folder, application and state
// for each variation.
class MenuResources : public CMenuFixture {
protected:
    // The sprite set holds a file of the name.
    bool HoldsSprites(const char* pName) const
    {
        // The names are compared in full, folder included, so "spr/common.spr" does not match
        // "spr/extras_common.spr".
        const auto& list = Resources().GetSprFiles()->GetList();
        for (int i = 0; i < list.GetFileCount(); ++i)
            if (list.GetAt(i)->GetFileName().Equals(pName))
                return true;
        return false;
    }
    bool HoldsPlace(const char* pName) const
    {
        auto& list = Resources().GetPlaceFiles()->GetList();
        for (int i = 0; i < list.GetFileCount(); ++i)
            if (list.GetAt(i)->GetPath().Equals(pName))
                return true;
        return false;
    }
};

TEST_F(MenuResources, TheSwitchesDecideWhichOptionalSpriteFilesTheSetHolds)
{
    struct SCase {
        bool bAchievements;
        bool bTouch;
    };
    // All four combinations are run, so a file tied to the wrong switch, or to both together,
    // would fail in at least one of the mixed rounds.
    for (const SCase& c : {SCase{false, false}, SCase{true, false}, SCase{false, true}, SCase{true, true}}) {
        SCOPED_TRACE(testing::Message() << "achievements " << c.bAchievements << ", touch " << c.bTouch);
        TestSupport::CTempDir dir;
        TestSupport::CGameTestApp app;
        // Both switches are set before the content is opened and the resources are loaded, since
        // the load list depends on them.
        app.ReadAchievementsSetting(c.bAchievements);
        app.SetTouch(c.bTouch ? 3 : 0);
        Content::WriteChapterData(dir.Path());
        Content::WriteMenuData(dir.Path());
        app.OpenContent(dir.File("data"));
        Engine::CRefPtr<CMainMenuState> pState(new CMainMenuState(&app, false));
        pState->LoadResources();
        // The lookups go through the fixture's member, so the local state is lent to it for this
        // round.
        m_pState = pState;
        EXPECT_EQ(HoldsSprites("spr/achievments.spr"), c.bAchievements);
        EXPECT_EQ(HoldsSprites("spr/common.spr"), c.bTouch);
        // These six files do not depend on either switch and must be present in every round.
        for (const char* pName : {"spr/fonts.spr", "spr/selector.spr", "spr/trophyroom.spr", "spr/mainmenu.spr",
                                  "spr/extras.spr", "spr/extras_common.spr"})
            EXPECT_TRUE(HoldsSprites(pName)) << pName;
        // The state was built with a pointer to this round's application. The member would
        // otherwise keep it alive after the application is destroyed at the end of the round.
        m_pState = nullptr;
    }
}

TEST_F(MenuResources, LoadKeepsTheMenusFilesLetsTheExtrasImagesGoAndLingersTheSelectorEffect)
{
    OpenContent();
    m_pState->LoadResources();
    CMainMenuResources& resources = Resources();
    EXPECT_EQ(m_pState->GetOwnerRef().Get(), &resources);

    // The achievements place is expected although this test sets no switch; the place files are
    // not optional in the way the sprite files are.
    for (const char* pName : {"place/options.place", "place/mainmenu.place", "place/achievments.place",
                              "place/selector.place", "place/trophyroom.place", "place/trophymenu.place"})
        EXPECT_TRUE(HoldsPlace(pName)) << pName;
    EXPECT_TRUE(resources.GetSelectorPlace()->GetPath().Equals("place/selector.place"));
    EXPECT_TRUE(resources.GetTrophyRoomPlace()->GetPath().Equals("place/trophyroom.place"));
    EXPECT_TRUE(resources.GetTrophyMenuPlace()->GetPath().Equals("place/trophymenu.place"));
    EXPECT_TRUE(resources.GetFontSprites()->GetFileName().Equals("spr/fonts.spr"));
    EXPECT_TRUE(resources.GetSelectorSprites()->GetFileName().Equals("spr/selector.spr"));
    EXPECT_TRUE(resources.GetTrophyRoomSprites()->GetFileName().Equals("spr/trophyroom.spr"));
    EXPECT_TRUE(resources.GetExtrasCommonSprites()->GetFileName().Equals("spr/extras_common.spr"));

    // The extras' pictures are let go until a screen wants them; the others stay wanted.
    Engine::Graphics::CSprFile& extras = *resources.GetExtrasSprites();
    // An empty file would let the loop below pass without checking a single picture.
    ASSERT_GT(extras.GetImageCount(), 0);
    for (int32_t i = 0; i < extras.GetImageCount(); ++i)
        EXPECT_FALSE(extras.GetImage(i)->m_bInUse) << i;
    EXPECT_TRUE(resources.GetSelectorSprites()->GetImage(0)->m_bInUse);

    // The selector effect is the first system's file, lingering a second.
    ASSERT_NE(resources.GetSelectorEffect(), nullptr);
    EXPECT_FLOAT_EQ(resources.GetSelectorEffect()->m_fLingerTime, 1.0f);
    ASSERT_EQ(resources.GetParticles(0)->GetFileCount(), 1);
    // The same object is required, not an equal copy, so the linger time set on the effect also
    // holds for the file inside the system.
    EXPECT_EQ(resources.GetParticles(0)->GetFileAt(0).Get(), resources.GetSelectorEffect());
    for (int32_t i = 1; i < CMenuResourceSet::kParticleSystems; ++i)
        ASSERT_NE(resources.GetParticles(i), nullptr) << i;
    // The count itself is one past the last valid index, and asking for it gives null instead of
    // failing.
    EXPECT_EQ(resources.GetParticles(CMenuResourceSet::kParticleSystems), nullptr);
    EXPECT_NE(resources.GetSamples(), nullptr);
}

TEST_F(MenuResources, AMissingFileOfTheLoadListStopsTheLoadWithItsName)
{
    struct SCase {
        const char* pOmitted;
        const char* pMessage;
    };
    // One omitted file is a sprite set of the selector and the other belongs to the extras, so
    // both have to be reported by their own name and not by a general message.
    for (const SCase& c : {SCase{"spr/selector.spr", "Couldn't find spr file 'spr/selector.spr'"},
                           SCase{"spr/extras_common.spr", "Couldn't find spr file 'spr/extras_common.spr'"}}) {
        SCOPED_TRACE(c.pOmitted);
        TestSupport::CTempDir dir;
        TestSupport::CGameTestApp app;
        Content::WriteChapterData(dir.Path());
        Content::SMenuData menu;
        // Everything else is written as usual, so the omitted file is the one reason for the load
        // to stop.
        menu.omit = {c.pOmitted};
        Content::WriteMenuData(dir.Path(), menu);
        app.OpenContent(dir.File("data"));
        Engine::CRefPtr<CMainMenuState> pState(new CMainMenuState(&app, false));
        EXPECT_EQ(TestSupport::ErrorOf([&] { pState->LoadResources(); }), c.pMessage);
    }
    // A missing place or effect file stops it with the loader's message.
    TestSupport::CTempDir dir;
    TestSupport::CGameTestApp app;
    Content::WriteChapterData(dir.Path());
    Content::SMenuData menu;
    menu.omit = {"glim/selector-objects.glim"};
    Content::WriteMenuData(dir.Path(), menu);
    app.OpenContent(dir.File("data"));
    Engine::CRefPtr<CMainMenuState> pState(new CMainMenuState(&app, false));
    // Only the file name is searched for, since the rest of the wording belongs to the loader and
    // may change without breaking this test.
    EXPECT_NE(TestSupport::ErrorOf([&] { pState->LoadResources(); }).find("glim/selector-objects.glim"),
              std::string::npos);
}

}  // namespace
