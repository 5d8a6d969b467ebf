// The trophy room: its trophy file, the clicks and their requests, ownership in the profile's bits, the medals'
// pop-in, the cost balloon's place and the room dialog's layout.

#include "engine/app/QuestProfile.h"
#include "engine/core/LocaleManager.h"
#include "game/dialogs/screens/SceneTimeline.h"
#include "game/dialogs/screens/ScreenFiles.h"
#include "game/mainmenu/TrophyRoom.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceObject.h"
#include "tests/support/SavedProfiles.h"
#include "tools/content/StartupContent.h"

#include "game/mainmenu/tests/MenuFixture.h"

namespace {

using Engine::Geometry::CMatrix23;
using Engine::Geometry::CVector2;

const char* const kRoomSprites = "spr/trophyroom.spr";

// A room of three trophies: "vase" and "lamp" overlap (the vase first), "cup" is an achievement trophy of one child
// with an outline in "stroke"; every medal stands in "bg".
std::vector<Content::SPlaceLayer> RoomFixtureLayers(bool bCupRegion = true)
{
    Content::SPlaceLayer bg{"bg", {{"workspace", 0.0f, 0.0f, 1024.0f, 768.0f, "", ""}}};
    std::vector<std::vector<int32_t>> groups;
    // There is one medal for each achievement group, named after the group's first id and set 40
    // units from the previous one. The names must keep the spelling "achivement_", by which the
    // medals are identified.
    BuildAchievementGroups(groups);
    for (size_t i = 0; i < groups.size(); ++i)
        bg.objects.push_back({"achivement_" + std::to_string(groups[i].front()), 40.0f * static_cast<float>(i), 700.0f,
                              30.0f, 30.0f, kRoomSprites, "medal"});
    // The corners are fractions of the object's box: for the cup at x 500 with width 100, the
    // region spans 500 to 600.
    const std::vector<std::pair<float, float>> square = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    const auto group = [&](const char* pName, float x, int32_t nChildren, bool bRegion) {
        Content::SPlaceObject object{pName, x, 100.0f, 100.0f, 100.0f, "", ""};
        // Without a mask the group has no region, which is how the refused cup is made.
        if (bRegion)
            object.mask = square;
        // Child 0 is the placeholder and the later ones are the trophy's pictures. So the vase has
        // one picture, the lamp two and the cup none.
        for (int32_t k = 0; k < nChildren; ++k)
            object.children.push_back({std::string(pName) + std::to_string(k), x, 100.0f, 100.0f, 100.0f, kRoomSprites,
                                       k == 0 ? "placeholder" : "vase"});
        return object;
    };
    // The order matters where regions overlap: the vase covers x 100 to 200 and the lamp 150 to
    // 250, and the earlier trophy wins between 150 and 200.
    Content::SPlaceLayer trophies{"trophies", {group("vase", 100.0f, 2, true), group("lamp", 150.0f, 3, true),
                                               group("cup", 500.0f, 1, bCupRegion)}};
    // The outline is matched to its trophy by the shared name "cup" and reaches 5 units beyond it
    // on each side.
    Content::SPlaceLayer stroke{"stroke", {{"cup", 495.0f, 95.0f, 110.0f, 110.0f, kRoomSprites, "outline"}}};
    return {bg, trophies, stroke, {"glim", {}}};
}

// The entries vary on purpose: "yes", "on" and "true" all switch anim_above on, the lamp has no
// ID, and the note element must be skipped without taking a trophy index.
const char* const kRoomFile =
    "<trophies>"
    "<trophy place_object=\"room:trophies:vase\" ID=\"7\" cost=\"5\" anim_above=\"yes\" title=\"TROPHY_VASE\" "
    "hint=\"TROPHY_VASE_HINT\"/>"
    "<note place_object=\"nothing\"/>"
    "<trophy place_object=\"room:trophies:lamp\" cost=\"40\" anim_above=\"on\" achiev=\"false\" title=\"TROPHY_LAMP\" "
    "hint=\"TROPHY_LAMP_HINT\"/>"
    "<trophy place_object=\"room:trophies:far:cup\" ID=\"9\" achiev=\"1\" anim_above=\"true\" title=\"TROPHY_CUP\" "
    "hint=\"TROPHY_CUP_HINT\"/>"
    "</trophies>";

class TrophyRoomTest : public CMenuFixture {
protected:
    // The place and trophy files are written before a test first calls Room(), which reads them
    // when it builds the room.
    void SetUp() override
    {
        OpenContent();
        m_pProfile = &m_app.AddActiveProfile();
        WritePlace(RoomFixtureLayers());
        WriteTrophies(kRoomFile);
    }
    void WritePlace(const std::vector<Content::SPlaceLayer>& layers)
    {
        // The vase, lamp and cup entries carry their trophies' names, so the name returned by
        // BuyTrophy can be used to start the matching scene.
        m_dir.Write("data/place/testroom.place",
                    Content::PlaceFileBytes(layers, {{"main", 2.0}, {"vase", 1.0}, {"lamp", 1.0}, {"cup", 1.0}}));
        // The holder is made anew after each write, so the place is read from the file just
        // written.
        m_pPlaces = MakePlaceFiles(&m_app);
        m_pPlace = GetPlaceFile(m_pPlaces.Get(), "place/testroom.place");
    }
    void WriteTrophies(const std::string& text) { m_dir.Write("data/xml/testtrophy.xml", text); }
    // The saved profile loaded in place of the fixture's new one.
    void LoadProfile(const TestSupport::SSavedProfile& saved)
    {
        m_pProfile = &TestSupport::LoadSavedProfile(m_app, m_dir.Path(), saved);
    }
    // A saved profile with the coins and the trophies of the bits owned.
    static TestSupport::SSavedProfile Saved(int32_t nCoins, std::initializer_list<int32_t> ownedBits = {})
    {
        TestSupport::SSavedProfile saved;
        saved.nCoins = nCoins;
        // A bit's number is the trophy's index in the file, not its ID: bit 0 owns the vase, whose
        // ID is 7.
        for (int32_t nBit : ownedBits)
            saved.flagBits[static_cast<size_t>(nBit)] = true;
        return saved;
    }
    CTrophyRoom& Room()
    {
        // The room is built on first use and then kept. A test that changes the trophy file or
        // wants a fresh room must set m_pRoom to null first, or the old room goes on being used.
        if (!m_pRoom)
            m_pRoom = Engine::CRefPtr<CTrophyRoom>(new CTrophyRoom(&m_app, "xml/testtrophy.xml", nullptr, m_pPlace.Get()));
        return *m_pRoom;
    }
    std::string LoadError()
    {
        // A temporary room is built here, so a failed load leaves m_pRoom untouched.
        return TestSupport::ErrorOf([&] { CTrophyRoom room(&m_app, "xml/testtrophy.xml", nullptr, m_pPlace.Get()); });
    }
    void SetText(const char* pId, const char* pText)
    {
        auto* pRecord = m_app.GetLocaleManager().GetActiveLocale()->FindRecord(pId);
        // A failed assertion returns from this helper only, and the calling test carries on.
        ASSERT_NE(pRecord, nullptr);
        const_cast<Engine::CLocaleManager::CStringRecord*>(pRecord)->m_text = pText;
    }
    // One step with the pointer at (x, y) of the room as the owner passes it, the left button as given.
    void Step(int32_t x, int32_t y, bool bDown, bool bBefore, bool bBlocked = false, double fStep = 0.1)
    {
        m_app.SetButton(0, bDown, bBefore);
        Room().Update(*m_pState, CVector2{static_cast<float>(x), static_cast<float>(y)}, bBlocked, false, fStep);
    }
    int32_t Cursor() const { return Desktop().GetCursorId(); }

    CQuestProfile* m_pProfile = nullptr;
    Engine::CRefPtr<PlaceSDK::CPlaceFileHolder> m_pPlaces;
    Engine::CRefPtr<PlaceSDK::CPlaceFile> m_pPlace;
    Engine::CRefPtr<CTrophyRoom> m_pRoom;
};

TEST_F(TrophyRoomTest, TheFileGivesEachTrophyItsSixAttributesItsObjectsAndItsBounds)
{
    CTrophyRoom& room = Room();
    ASSERT_EQ(room.GetTrophyCount(), 3);
    const CTrophyRoom::CTrophy& vase = room.GetTrophy(0);
    EXPECT_EQ(vase.GetId(), 7);
    EXPECT_EQ(vase.GetCost(), 5);
    EXPECT_TRUE(vase.IsAboveWhileRevealing());
    EXPECT_FALSE(vase.IsAchievement());
    EXPECT_STREQ(vase.GetTitle().CStr(), "TROPHY_VASE");
    EXPECT_STREQ(vase.GetHint().CStr(), "TROPHY_VASE_HINT");
    EXPECT_EQ(vase.GetOutline(), nullptr);
    EXPECT_FLOAT_EQ(vase.GetMinX(), 100.0f);
    EXPECT_FLOAT_EQ(vase.GetMaxY(), 200.0f);
    const CTrophyRoom::CTrophy& lamp = room.GetTrophy(1);
    // A missing ID attribute reads as zero.
    EXPECT_EQ(lamp.GetId(), 0);
    EXPECT_TRUE(lamp.IsAboveWhileRevealing());
    EXPECT_FALSE(lamp.IsAchievement());
    // A four-field reference takes its last field as the object.
    const CTrophyRoom::CTrophy& cup = room.GetTrophy(2);
    EXPECT_STREQ(cup.GetObject()->GetObject().GetName().CStr(), "cup");
    EXPECT_TRUE(cup.IsAchievement());
    EXPECT_TRUE(cup.IsAboveWhileRevealing());
    ASSERT_NE(cup.GetOutline(), nullptr);
    EXPECT_STREQ(cup.GetOutline()->GetObject().GetName().CStr(), "cup");
    EXPECT_TRUE(cup.HitTest(550.0f, 150.0f));
    EXPECT_FALSE(cup.HitTest(450.0f, 150.0f));
}

TEST_F(TrophyRoomTest, ABadEntryOrFileIsRefusedWithItsReason)
{
    // The cases cover a reference with too few fields, a trophy without a place object, and text
    // that is not XML. Trophy numbers in the messages count from zero.
    const struct {
        std::string file;
        std::string error;
    } cases[] = {
        {"<trophies><trophy place_object=\"room:bg\"/></trophies>", "Incorrect place object name 'room:bg'"},
        {"<trophies><trophy place_object=\"room:trophies:vase\"/><trophy cost=\"3\"/></trophies>",
         "CTrophyRoom::Load(...) : FAILED : Trophy 1 has no place object or region"},
        {"no element at all", "CXMLFile::Parse(...) : FAILED : Can't parse xml file"},
    };
    for (const auto& c : cases) {
        WriteTrophies(c.file);
        EXPECT_EQ(LoadError(), c.error) << c.file;
    }
    // A trophy whose group carries no region cannot be hit, so it is refused too.
    WritePlace(RoomFixtureLayers(false));
    // The last case left unreadable text in the trophy file, so the good one is restored and only
    // the region is at fault. The cup is reported as trophy 2 because the note element is not
    // counted.
    WriteTrophies(kRoomFile);
    EXPECT_EQ(LoadError(), "CTrophyRoom::Load(...) : FAILED : Trophy 2 has no place object or region");
}

TEST_F(TrophyRoomTest, AClickAsksToBuyToWaitForCoinsOrForTheAchievementAndOwnedTrophiesOnlyRise)
{
    struct SCase {
        const char* pName;
        int32_t nCoins;
        bool bVaseOwned;
        int32_t x;
        const char* pCostText;
        int32_t nRequest;
        const char* pMessage;
    };
    // Having exactly the price is enough to buy, while one coin less adds the hint to the message.
    // The text with "%s" must come through unformatted, since the cost is an integer and cannot be
    // printed as a string.
    const SCase cases[] = {
        {"exactly the price", 5, false, 120, "Cost: %d", 1, "Cost: 5"},
        {"one coin less", 4, false, 120, "Cost: %d", 2, "A vase from the harbour\nCost: 5"},
        {"a stray conversion", 5, false, 120, "Cost: %s", 1, "Cost: %s"},
        {"owned", 0, true, 120, "Cost: %d", 0, ""},
        {"an achievement's", 0, false, 550, "Cost: %d", 3, ""},
    };
    for (const SCase& c : cases) {
        // Dropping the room gives each case a new one, without the hover, request or message of
        // the case before.
        m_pRoom = nullptr;
        SetText("TROPHY_COST", c.pCostText);
        LoadProfile(c.bVaseOwned ? Saved(c.nCoins, {0}) : Saved(c.nCoins));
        Room().Sync(m_pProfile);
        // A known cursor is set first, so that an owned trophy leaving it alone can be told from
        // one that changes it to 12.
        Desktop().SetCursorId(1);
        Step(c.x, 150, false, false);
        EXPECT_GT(Room().GetTrophy(c.x < 400 ? 0 : 2).GetHover(), 0.0f) << c.pName;
        EXPECT_EQ(Cursor(), c.bVaseOwned ? 1 : 12) << c.pName;
        // The press follows a step with the button up, so it counts as a new click on a trophy
        // that is already hovered.
        Step(c.x, 150, true, false);
        EXPECT_EQ(Room().GetRequest(), c.nRequest) << c.pName;
        EXPECT_STREQ(Room().GetMessage().CStr(), c.pMessage) << c.pName;
        if (c.nRequest == 1) {
            EXPECT_EQ(Room().GetSelected(), 0) << c.pName;
        }
    }
}

TEST_F(TrophyRoomTest, TheFirstTrophyUnderThePointerWinsAndTouchInputClicksOnRelease)
{
    LoadProfile(Saved(50));
    Room().Sync(m_pProfile);
    // (170, 150) lies on the vase and on the lamp.
    Step(170, 150, false, false);
    EXPECT_GT(Room().GetTrophy(0).GetHover(), 0.0f);
    EXPECT_EQ(Room().GetTrophy(1).GetHover(), 0.0f);
    // Blocked input lets the hover fall.
    Step(170, 150, false, false, true, 0.02);
    // Hover rises and falls by 2 per second: the first step of 0.1 seconds brought it to 0.2, and
    // 0.02 seconds of blocked input take off 0.04.
    EXPECT_NEAR(Room().GetTrophy(0).GetHover(), 0.16f, 1e-5f);

    m_app.SetTouch(1);
    // With touch input the press alone makes no request. The release at the same spot does.
    Step(120, 150, true, false);
    EXPECT_EQ(Room().GetRequest(), 0);
    Step(120, 150, false, true);
    EXPECT_EQ(Room().GetRequest(), 1);
}

TEST_F(TrophyRoomTest, ARevealingTrophyIsNotHoveredUntilItsSceneEnds)
{
    LoadProfile(Saved(5));
    Room().Sync(m_pProfile);
    // A click on the vase offers it.
    Step(120, 150, true, false);
    ASSERT_EQ(Room().GetRequest(), CTrophyRoom::REQUEST_BUY);
    ASSERT_EQ(Room().GetSelected(), 0);
    EXPECT_STREQ(Room().BuyTrophy().CStr(), "vase");
    // BuyTrophy only returns the scene's name. The caller has to start the scene, and while it
    // plays the trophy stays revealing and gets no hover even with the pointer on it.
    CSceneTimeline::AddEntry(*m_pState, "vase", *m_pPlace);
    Step(120, 150, false, false);
    EXPECT_TRUE(Room().GetTrophy(0).IsRevealing());
    EXPECT_EQ(Room().GetTrophy(0).GetHover(), 0.0f);
    CSceneTimeline::Update(*m_pState, 0.0);
    // The scene is run past its end and its entry removed before the next step, in which the room
    // finds the reveal over and lets the hover rise again.
    CSceneTimeline::Update(*m_pState, 2.0);
    CSceneTimeline::RemoveFinished(*m_pState);
    Step(120, 150, false, false);
    EXPECT_FALSE(Room().GetTrophy(0).IsRevealing());
    EXPECT_GT(Room().GetTrophy(0).GetHover(), 0.0f);
}

TEST_F(TrophyRoomTest, TrophyThirtyThreeIsBitOneOfTheSecondWordAndBuyingItGrowsTheSet)
{
    // Trophy 33 alone stands on the vase, where no lamp is: a click there offers it.
    std::string file = "<trophies>";
    // Trophies 0 to 32 stand on the lamp, which begins at x 150, so a click at 120 reaches only
    // trophy 33. Each costs its own index, which makes the price 33.
    for (int i = 0; i < 34; ++i)
        file += "<trophy place_object=\"room:trophies:" + std::string(i < 33 ? "lamp" : "vase") + "\" cost=\"" +
                std::to_string(i) + "\" hint=\"TROPHY_VASE_HINT\"/>";
    WriteTrophies(file + "</trophies>");
    LoadProfile(Saved(40));
    ASSERT_EQ(m_pProfile->m_flagBits.size(), static_cast<size_t>(CQuestProfile::kFlagBitCount));
    Room().Sync(m_pProfile);
    EXPECT_FALSE(Room().GetTrophy(33).IsOwned());
    Step(120, 150, true, false);
    ASSERT_EQ(Room().GetRequest(), CTrophyRoom::REQUEST_BUY);
    ASSERT_EQ(Room().GetSelected(), 33);
    EXPECT_STREQ(Room().BuyTrophy().CStr(), "vase");
    // Bit 33 lies past the set's initial size, so the purchase has to enlarge the set before
    // writing.
    ASSERT_GE(m_pProfile->m_flagBits.size(), 34u);
    EXPECT_TRUE(m_pProfile->m_flagBits[33]);
    // 33 is 32 + 1, so a purchase that lost the word number would have set bit 1 instead.
    EXPECT_FALSE(m_pProfile->m_flagBits[1]);
    // The counter holds the coins: 40 less the price of 33 leaves 7.
    EXPECT_EQ(m_pProfile->m_nSharedCounter, 7);
    EXPECT_TRUE(Room().GetTrophy(33).IsOwned());
    EXPECT_TRUE(Room().GetTrophy(33).IsRevealing());

    // Read back: bit 33 owns trophy 33 alone; bits past the set's end own nothing.
    m_pRoom = nullptr;
    // A newly built room knows ownership only from the profile, so this proves that the purchase
    // was stored there and not just in the old room.
    Room().Sync(m_pProfile);
    EXPECT_TRUE(Room().GetTrophy(33).IsOwned());
    EXPECT_FALSE(Room().GetTrophy(32).IsOwned());
    // A profile saved before the purchase holds the set's bits alone.
    LoadProfile(Saved(40));
    Room().Sync(m_pProfile);
    EXPECT_FALSE(Room().GetTrophy(33).IsOwned());
}

TEST_F(TrophyRoomTest, NewMedalsPopInOnePerSecondEachWithOneSoundAndWaitWhileHeld)
{
    TestSupport::SSavedProfile saved;
    // Three earned achievements whose medals have not been shown yet, so the first Sync queues all
    // three.
    saved.earnedAchievements = {103, 205, 401};
    LoadProfile(saved);
    Room().Sync(m_pProfile);
    ASSERT_EQ(Room().GetPopInQueue().size(), 3u);
    // The object is kept by reference because it leaves the queue later, while its scale and flags
    // are still checked at the end.
    PlaceSDK::CPlaceObject& first = *Room().GetPopInQueue()[0];
    EXPECT_STREQ(first.GetName().CStr(), "achivement_103");
    EXPECT_FLOAT_EQ(first.GetTransform().scale.x, 0.0f);
    // Already shown: a second Sync queues nothing.
    CTrophyRoom again(&m_app, "xml/testtrophy.xml", nullptr, m_pPlace.Get());
    // The first room's Sync has already marked the medals as shown in the profile, which the
    // second room shares.
    again.Sync(m_pProfile);
    EXPECT_TRUE(again.GetPopInQueue().empty());

    const int nBefore = Plays("achievements_sound");
    // The fourth argument holds the medals back: half a second passes without advancing the pop-in
    // time or playing a sound.
    Room().Update(*m_pState, CVector2{}, false, true, 0.5);
    EXPECT_EQ(Plays("achievements_sound"), nBefore);
    EXPECT_EQ(Room().GetPopInTime(), 0.0f);
    // Halfway through its second the first medal overshoots its full size, and its sound has been
    // played once.
    Room().Update(*m_pState, CVector2{}, false, false, 0.5);
    // h = -0.5: (-0.5 x 2.70158 + 1.70158) x 0.25 + 1.
    EXPECT_NEAR(first.GetTransform().scale.x, 1.0876975f, 1e-5f);
    EXPECT_NEAR(first.GetTransform().scale.y, 1.0876975f, 1e-5f);
    EXPECT_STREQ(Room().GetPendingTrophy().CStr(), "achivement_103");
    EXPECT_EQ(Plays("achievements_sound"), nBefore + 1);
    // Together with the step above this makes 3 seconds, one for each medal, so the queue ends
    // empty with three sounds in all.
    for (int i = 0; i < 5; ++i)
        Room().Update(*m_pState, CVector2{}, false, false, 0.5);
    EXPECT_FLOAT_EQ(first.GetTransform().scale.x, 1.0f);
    EXPECT_EQ(Room().GetPopInQueue().size(), 0u);
    EXPECT_EQ(Plays("achievements_sound"), nBefore + 3);
    EXPECT_FALSE(first.HasFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN));
}

TEST_F(TrophyRoomTest, TheCostBalloonHangsBelowAnUpperAnchorStandsAboveALowerOneAndStaysOnTheScreen)
{
    struct SCase {
        float x, y;
        float fScale;
        int32_t nLeft, nTop, nTip;
    };
    // The balloon is 200 by 100 on a 1024 by 768 screen and is centred on the anchor, so x 300
    // gives left 200. Left is kept within 0 to 824. With scale 1 the top is kept within 90 to 578,
    // because 768 - 90 - 100 = 578, and scale 0.5 halves the margin to 45.
    const SCase cases[] = {
        // Near the top: moved down to the margin of 90.
        {300.0f, 20.0f, 1.0f, 200, 90, CBalloonFrame::TIP_TOP},
        {300.0f, 20.0f, 0.5f, 200, 45, CBalloonFrame::TIP_TOP},
        // Halfway down it stands above the anchor.
        {300.0f, 384.0f, 1.0f, 200, 284, CBalloonFrame::TIP_BOTTOM},
        {300.0f, 383.0f, 1.0f, 200, 383, CBalloonFrame::TIP_TOP},
        // Near the edges it ends at the screen's side.
        {1000.0f, 300.0f, 1.0f, 824, 300, CBalloonFrame::TIP_TOP},
        {10.0f, 300.0f, 1.0f, 0, 300, CBalloonFrame::TIP_TOP},
        // Near the bottom it keeps the margin.
        {300.0f, 760.0f, 1.0f, 200, 578, CBalloonFrame::TIP_BOTTOM},
    };
    for (const SCase& c : cases) {
        int32_t nTip = -1;
        const Engine::Geometry::CIntRect r = CTrophyRoom::PlaceCostBalloon({c.x, c.y}, 200, 100, 1024, 768, c.fScale, nTip);
        EXPECT_EQ(r.left, c.nLeft) << c.x << "," << c.y;
        EXPECT_EQ(r.top, c.nTop) << c.x << "," << c.y;
        EXPECT_EQ(r.right - r.left, 200);
        EXPECT_EQ(r.bottom - r.top, 100);
        EXPECT_EQ(nTip, c.nTip) << c.x << "," << c.y;
    }
}

// Counts the balloons the room's drawing asks for.
class CBalloonCountingRoom : public CTrophyRoom {
public:
    using CTrophyRoom::CTrophyRoom;
    // Nothing is drawn. The trophy's ID is recorded, not its index, so the cup appears as 9.
    void DrawCostBalloon(CTrophy& trophy, const CMatrix23&) override { m_drawn.push_back(trophy.GetId()); }
    std::vector<int32_t> m_drawn;
};

TEST_F(TrophyRoomTest, OnlyATrophyHoveredAtLeastOneThousandthGetsABalloon)
{
    // The test needs its own room because Room() would build the plain class, whose balloon calls
    // are not recorded.
    Engine::CRefPtr<CBalloonCountingRoom> pRoom(
        new CBalloonCountingRoom(&m_app, "xml/testtrophy.xml", nullptr, m_pPlace.Get()));
    pRoom->Sync(m_pProfile);
    // The pointer rests on the vase, then for half a thousandth of a second on the cup: the cup's hover rises to
    // 0.001 while the vase's falls from 0.0015 to about 0.0005.
    pRoom->Update(*m_pState, CVector2{120.0f, 150.0f}, false, false, 0.00075);
    pRoom->Update(*m_pState, CVector2{550.0f, 150.0f}, false, false, 0.0005);
    ASSERT_NEAR(pRoom->GetTrophy(0).GetHover(), 0.0005f, 1e-7f);
    // Compared exactly, because the threshold itself must count: 0.0005 seconds at 2 per second is
    // 0.001, and the cup gets its balloon while the vase at 0.0005 does not.
    ASSERT_EQ(pRoom->GetTrophy(2).GetHover(), 0.001f);
    pRoom->Render(1.0f, CMatrix23::Identity());
    EXPECT_EQ(pRoom->m_drawn, std::vector<int32_t>{9});
}

TEST_F(TrophyRoomTest, ATrophyShowsItsPlaceholderUntilOwnedThenItsPicturesAndAOneChildGroupNothing)
{
    TestSupport::CGraphics_Null& graphics = m_app.Graphics();
    if (graphics.GetQuadBatch().GetVertexBuffer() == nullptr) {
        ASSERT_TRUE(graphics.CreateQuadBatch());
    }
    LoadProfile(Saved(40));
    Room().Sync(m_pProfile);
    // Earlier drawing calls are cleared first, so the count belongs to this one trophy.
    const auto quads = [&](CTrophyRoom::CTrophy& trophy) {
        graphics.ClearCalls();
        Room().DrawTrophy(trophy);
        return graphics.DrawnQuads().size();
    };
    // These references last through the whole test because the room is never rebuilt. Only its
    // profile changes, through Sync.
    CTrophyRoom::CTrophy& vase = Room().GetTrophy(0);
    CTrophyRoom::CTrophy& lamp = Room().GetTrophy(1);
    CTrophyRoom::CTrophy& cup = Room().GetTrophy(2);
    EXPECT_EQ(quads(vase), 1u);
    EXPECT_EQ(quads(lamp), 1u);
    // The lamp bought (a click where it stands alone), then the profile gone while its scene still plays: it
    // reveals, owned by no one.
    Step(220, 150, true, false);
    // A click at x 220 is past the vase's right edge at 200, so it selects the lamp, whose price
    // of 40 is exactly the coins held.
    ASSERT_EQ(Room().GetSelected(), 1);
    ASSERT_STREQ(Room().BuyTrophy().CStr(), "lamp");
    // Syncing with no profile clears ownership but leaves the running reveal, which separates the
    // two reasons for showing the pictures.
    Room().Sync(nullptr);
    ASSERT_TRUE(lamp.IsRevealing());
    ASSERT_FALSE(lamp.IsOwned());
    // Both of the lamp's pictures are drawn in place of its single placeholder.
    EXPECT_EQ(quads(lamp), 2u);
    // The unowned cup draws its placeholder and its outline.
    EXPECT_EQ(quads(cup), 2u);
    // The vase and the cup owned by a saved profile's trophies (the lamp's too). An achievement trophy is never
    // bought, so nothing in the game reveals the cup: the room's reveal is started by hand to hide its outline.
    LoadProfile(Saved(0, {0, 1, 2}));
    Room().Sync(m_pProfile);
    ASSERT_TRUE(vase.IsOwned());
    ASSERT_TRUE(cup.IsOwned());
    EXPECT_EQ(quads(vase), 1u);
    cup.StartRevealing();
    // An owned cup has no placeholder and no further children to draw, and the reveal hides the
    // outline, so nothing is left.
    EXPECT_EQ(quads(cup), 0u);
}

TEST_F(TrophyRoomTest, TheRoomDialogPutsItsPanelsAtTheBottomAndTopCentre)
{
    // The resources and the host's place are loaded before the dialog is created, because it is
    // built from the trophy menu's place.
    m_pState->LoadResources();
    m_pHost = Engine::CRefPtr<CMenuDialogHost>(new CMenuDialogHost(m_pState.Get()));
    m_pHost->LoadPlace();
    Engine::CRefPtr<CQuestTrophyRoomDlg> pDialog =
        Create<CQuestTrophyRoomDlg>("TrophyRoomDlg", Resources().GetTrophyMenuPlace());
    ASSERT_TRUE(pDialog);
    struct SCase {
        int32_t nDevice;
        int32_t nBottomLeft;
    };
    // The same dialog is laid out again for each device value, so no position may depend on the
    // previous pass. The bottom panel is 40 wide, hence 512 - 20 when centred, and only device 1
    // moves it to 15 from the left.
    for (const SCase& c : {SCase{0, 512 - 20}, SCase{1, 15}, SCase{3, 512 - 20}}) {
        m_app.SetTouch(c.nDevice);
        pDialog->Layout();
        const Engine::Geometry::CIntRect& bottom = pDialog->GetChildByID(2006)->m_rcWindow;
        EXPECT_EQ(bottom.left, c.nBottomLeft) << c.nDevice;
        EXPECT_EQ(bottom.bottom, 768);
        EXPECT_EQ(bottom.right - bottom.left, 40);
        const Engine::Geometry::CIntRect& top = pDialog->GetChildByID(2007)->m_rcWindow;
        EXPECT_EQ(top.top, 0);
        // The top panel is centred using its own measured width, so the check holds whatever that
        // width is.
        EXPECT_EQ(top.left, 512 - (top.right - top.left) / 2);
    }
    EXPECT_EQ(pDialog->m_rcWindow.right, 1024);
    EXPECT_EQ(pDialog->m_rcWindow.bottom, 768);
}

}  // namespace
