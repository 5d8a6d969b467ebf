// The gears and belts mini-game on a place of five gears and two belts, driven as the application drives it: the
// load, carrying and fixing belts with scripted presses, taking them off, the jam, the win, the gears' frames and
// the drawing.

#include "game/minigames/MiniGameGears.h"
#include "game/minigames/tests/MiniGameFixture.h"

#include "engine/graphics/QuadBatch.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "tests/support/RecordingGameGraphics.h"
#include "sdk/place/PlaceObjectKinds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr const char* kGearsTestPlace = "place/chapter4/minigame_gears.place";
constexpr const char* kGearsTestSprites = "spr/chapter4/minigame_gears.spr";

// What the test place leaves out or adds.
struct SGearsTestPlace {
    bool bMain = true;
    bool bRightDir = true;
    // "gear_d" says "Main" too, after "gear_main".
    bool bSecondMain = false;
    // "gear_a" links to "gear_d": main, a and d form a ring of links.
    bool bRing = false;
};

// Gears of 40 x 40 (sprite frames of 20 x 20, so drawn at scale 2), by their top-left corners:
//   0 gear_main (100, 100)  "Main", "Dir" 1, "Link_0" gear_a, "Link_1" gear_d
//   1 gear_a    (140, 100)  "RightDir" 1
//   2 gear_d    (100, 140)  "Link_0" gear_main; meshed with gear_a through gear_main
//   3 gear_b    (130, 170)  "RightDir" -1; its corner lies over gear_d's (130..140, 170..180)
//   4 gear_c    (300, 100)  "Enable" false, "Dir" 0
// Belts of 30 x 10 (strip frame 50 wide): belt_1 at (300, 400), belt_2 at (400, 400).
std::string GearsTestPlaceBytes(const SGearsTestPlace& spec)
{
    using Content::SPlaceObject;
    const auto gear = [](const char* pName, float x, float y) {
        return SPlaceObject(pName, x, y, 40.0f, 40.0f, kGearsTestSprites, "gear");
    };
    const auto link = [](const char* pName, const char* pTarget) {
        return SPlaceObject::SObjectLink{pName, kGearsTestPlace, "objects", pTarget};
    };
    SPlaceObject main = gear("gear_main", 100.0f, 100.0f);
    if (spec.bMain)
        main.bools = {{"Main", true}};
    main.floats = {{"Dir", 1.0f}};
    main.links = {link("Link_0", "gear_a"), link("Link_1", "gear_d")};
    SPlaceObject a = gear("gear_a", 140.0f, 100.0f);
    if (spec.bRing)
        a.links = {link("Link_0", "gear_d")};
    SPlaceObject d = gear("gear_d", 100.0f, 140.0f);
    d.links = {link("Link_0", "gear_main")};
    if (spec.bSecondMain)
        d.bools = {{"Main", true}};
    SPlaceObject b = gear("gear_b", 130.0f, 170.0f);
    if (spec.bRightDir) {
        a.floats = {{"RightDir", 1.0f}};
        b.floats = {{"RightDir", -1.0f}};
    }
    SPlaceObject c = gear("gear_c", 300.0f, 100.0f);
    c.bools = {{"Enable", false}};
    c.floats = {{"Dir", 0.0f}};
    const std::vector<Content::SPlaceLayer> layers = {
        {"bg", {{"workspace", 0.0f, 0.0f, 924.0f, 600.0f, "", ""}, {"clip", 0.0f, 0.0f, 924.0f, 556.0f, "", ""}}},
        {"objects", {main, a, d, b, c}},
        {"strapping",
         {{"belt_1", 300.0f, 400.0f, 30.0f, 10.0f, kGearsTestSprites, "belt"},
          {"belt_2", 400.0f, 400.0f, 30.0f, 10.0f, kGearsTestSprites, "belt"}}},
        {"cover", {{"cover_edge", 0.0f, 0.0f, 924.0f, 20.0f, "", ""}}}};
    return Content::PlaceFileBytes(layers);
}

std::string GearsTestSprites()
{
    return Content::SpriteFileBytes(
        {{"gear", std::vector<Content::SImage>(8, Content::SImage(20, 20))},
         {"belt", {Content::SImage(30, 10), Content::SImage(50, 10)}}});
}

// The frame a gear turning at the speed shows at the time: the sprite's 15 frames a second over its eight frames.
int32_t GearsTestFrameAt(double fTime, float fSpeed)
{
    const auto nTicks = static_cast<int64_t>(std::trunc(15.0 * fTime * static_cast<double>(fSpeed)));
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(nTicks)) % 8u);
}

class MiniGameGearsPlay : public ::testing::Test, public CMiniGameHarness {
protected:
    ~MiniGameGearsPlay() override
    {
        if (m_pGears)
            m_pGears->CloseDialogs();
        m_pGears = nullptr;
    }

    // The chapter's and the mini-game's content with the gears' place and sprites; the game made and loaded as the
    // application makes a game by its class, faded in.
    CMiniGameGears& StartGears(const SGearsTestPlace& spec = SGearsTestPlace())
    {
        Content::SMiniGameData data;
        data.className = "CMiniGameGears";
        data.placeFile = kGearsTestPlace;
        data.ownSounds = {CMiniGameGears::kBeltUseSound};
        OpenContent(data);
        Content::WriteContentFile(m_dir.File("data"), kGearsTestPlace, GearsTestPlaceBytes(spec));
        Content::WriteContentFile(m_dir.File("data"), kGearsTestSprites, GearsTestSprites());
        m_pGears = Engine::CRefPtr<CMiniGameGears>(new CMiniGameGears(&m_app));
        Engine::SMiniGameParams params = GameParams("CMiniGameGears", kGearsTestPlace);
        params.nSecondInt = 0;
        LoadGame(m_pGears, params);
        for (int i = 0; i < 100 && m_pGears->IsFadingIn(); ++i)
            StepGears();
        return *m_pGears;
    }
    void StepGears(int nSteps = 1)
    {
        for (int i = 0; i < nSteps; ++i) {
            m_fNow += kStep;
            Desktop().Tick(m_fNow, kStep);
            m_pGears->Update(m_fNow, kStep);
            m_pGears->StepUpdate(m_fNow, kStep);
        }
    }
    // The cursor at a point of the place, with a press of the button (0 left, 1 right, -1 none), for one step.
    void GearsAt(float x, float y, int32_t nButton = -1)
    {
        m_app.SetMouse(static_cast<int32_t>(x) + m_pGears->GetWindowLeft(), static_cast<int32_t>(y) + m_pGears->GetWindowTop());
        m_app.ReleaseButtons();
        if (nButton >= 0)
            m_app.SetButton(nButton, true, false);
        StepGears();
        m_app.ReleaseButtons();
    }
    CMiniGameGears::CGear& Gear(const char* pName) const
    {
        for (const auto& pGear : m_pGears->GetGears())
            if (pGear->GetObject()->GetObject().GetName().EqualsCStr(pName))
                return *pGear;
        throw std::runtime_error(pName);
    }
    CMiniGameGears::CBelt& Belt(const char* pName) const
    {
        for (const auto& pBelt : m_pGears->GetBelts())
            if (pBelt->GetObject()->GetObject().GetName().EqualsCStr(pName))
                return *pBelt;
        throw std::runtime_error(pName);
    }
    int BeltUses() { return Plays("CMiniGameGears", CMiniGameGears::kBeltUseSound); }

    Engine::CRefPtr<CMiniGameGears> m_pGears;
};

using GearsVec = Engine::Geometry::CVector2;

TEST_F(MiniGameGearsPlay, TheLoadBuildsTheTrainFromTheMainGear)
{
    CMiniGameGears& game = StartGears();
    ASSERT_EQ(game.GetGears().size(), 5u);
    ASSERT_EQ(game.GetBelts().size(), 2u);
    EXPECT_EQ(game.GetMainGear().Get(), &Gear("gear_main"));
    EXPECT_TRUE(Gear("gear_main").IsMain());
    EXPECT_EQ(game.GetRequiredCount(), 2);
    const float clip[4] = {0.0f, 0.0f, 924.0f, 556.0f};
    EXPECT_TRUE(std::equal(clip, clip + 4, game.GetClipRect()));
    // Speeds by the rule along the links; everything the main gear reaches keeps its power.
    const struct {
        const char* pName;
        float fSpeed;
        bool bPowered;
    } gears[] = {{"gear_main", -1.0f, true},
                 {"gear_a", 1.0f, true},
                 {"gear_d", 1.0f, true},
                 {"gear_b", 0.0f, false},
                 {"gear_c", -1.0f, false}};
    for (const auto& g : gears) {
        EXPECT_EQ(Gear(g.pName).GetSpeed(), g.fSpeed) << g.pName;
        EXPECT_EQ(Gear(g.pName).IsPowered(), g.bPowered) << g.pName;
        EXPECT_EQ(Gear(g.pName).HasFixedPower(), g.bPowered) << g.pName;
    }
    EXPECT_FALSE(Gear("gear_c").IsEnabled());
    EXPECT_TRUE(Gear("gear_b").IsEnabled());
    EXPECT_TRUE(Gear("gear_main").IsMeshedWith(&Gear("gear_a")));
    EXPECT_TRUE(Gear("gear_d").IsMeshedWith(&Gear("gear_a")));
    EXPECT_FALSE(Gear("gear_a").IsMeshedWith(&Gear("gear_main")));
    EXPECT_EQ(Belt("belt_1").GetCentre(), (GearsVec{315.0f, 405.0f}));
    EXPECT_EQ(game.GetPlay(), CMiniGameGears::PLAY_IDLE);
    EXPECT_FALSE(game.IsWon());
}

TEST_F(MiniGameGearsPlay, TheLastGearSayingMainIsTheMainGear)
{
    CMiniGameGears& game = StartGears({true, true, true, false});
    EXPECT_EQ(game.GetMainGear().Get(), &Gear("gear_d"));
    EXPECT_FALSE(Gear("gear_main").IsMain());
    EXPECT_TRUE(Gear("gear_main").HasFixedPower() && Gear("gear_a").HasFixedPower());
    EXPECT_EQ(Gear("gear_a").GetSpeed(), 1.0f);
}

TEST_F(MiniGameGearsPlay, ARingOfThreeLinkedGearsLoadsWithEveryGearPowered)
{
    StartGears({true, true, false, true});
    for (const char* pName : {"gear_main", "gear_a", "gear_d"})
        EXPECT_TRUE(Gear(pName).IsPowered() && Gear(pName).HasFixedPower()) << pName;
    EXPECT_EQ(Gear("gear_main").GetSpeed(), -1.0f);
    EXPECT_EQ(Gear("gear_a").GetSpeed(), 1.0f);
    EXPECT_EQ(Gear("gear_d").GetSpeed(), 1.0f);
}

TEST_F(MiniGameGearsPlay, WithoutAMainGearBeltsGoOnAndOffAndNothingTurns)
{
    CMiniGameGears& game = StartGears({false, true, false, false});
    EXPECT_EQ(game.GetMainGear().Get(), nullptr);
    GearsAt(315.0f, 405.0f, 0);
    GearsAt(160.0f, 120.0f, 0);
    GearsAt(150.0f, 190.0f, 0);
    EXPECT_EQ(Belt("belt_1").GetGear(1), &Gear("gear_b"));
    GearsAt(0.0f, 0.0f);
    EXPECT_EQ(game.GetPlay(), CMiniGameGears::PLAY_IDLE);
    for (const auto& pGear : game.GetGears())
        EXPECT_FALSE(pGear->IsPowered() || pGear->IsMarkedJammed());
    GearsAt(155.0f, 155.0f, 1);
    EXPECT_EQ(Belt("belt_1").GetStretched(), 0);
    EXPECT_FALSE(Gear("gear_a").HasNeighbour(&Gear("gear_b")));
    // A carried belt is put back by a press beside every gear.
    GearsAt(315.0f, 405.0f, 0);
    GearsAt(600.0f, 300.0f, 0);
    EXPECT_EQ(game.GetPlay(), CMiniGameGears::PLAY_IDLE);
    EXPECT_EQ(Belt("belt_1").GetCentre(), (GearsVec{315.0f, 405.0f}));
    EXPECT_FALSE(game.IsWon());
}

TEST_F(MiniGameGearsPlay, ABeltIsCarriedFixedOnTwoGearsAndTakenOff)
{
    CMiniGameGears& game = StartGears();
    CMiniGameGears::CBelt& belt = Belt("belt_1");
    // Over a loose belt the cursor is the grab cursor, on the desktop and on the screen.
    TestSupport::CRecordingGameGraphics cursors;
    m_app.SetGameGraphics(&cursors);
    GearsAt(316.0f, 404.0f);
    EXPECT_EQ(Desktop().GetCursorId(), CMiniGameGears::kGrabCursor);
    ASSERT_FALSE(cursors.m_cursors.empty());
    EXPECT_EQ(cursors.m_cursors.back(), CMiniGameGears::kGrabCursor);
    GearsAt(600.0f, 300.0f);
    EXPECT_NE(cursors.m_cursors.back(), CMiniGameGears::kGrabCursor);
    m_app.SetGameGraphics(nullptr);

    // Picked up: carried at the cursor minus the grab offset, and drawn last.
    GearsAt(318.0f, 407.0f, 0);
    EXPECT_EQ(game.GetPlay(), CMiniGameGears::PLAY_CARRYING);
    EXPECT_EQ(game.GetDraggedBelt().Get(), &belt);
    EXPECT_EQ(game.GetBelts().back().Get(), &belt);
    GearsAt(250.0f, 300.0f);
    EXPECT_EQ(belt.GetCentre(), (GearsVec{247.0f, 298.0f}));
    // A disabled gear takes the press without effect.
    GearsAt(320.0f, 120.0f, 0);
    EXPECT_EQ(game.GetPlay(), CMiniGameGears::PLAY_CARRYING);
    EXPECT_EQ(belt.GetGear(0), nullptr);

    // The first end.
    GearsAt(160.0f, 120.0f, 0);
    EXPECT_EQ(game.GetPlay(), CMiniGameGears::PLAY_STRETCHING);
    EXPECT_EQ(belt.GetGear(0), &Gear("gear_a"));
    EXPECT_EQ(belt.GetStretched(), 1);
    EXPECT_EQ(belt.GetEndA(), (GearsVec{160.0f, 120.0f}));
    EXPECT_EQ(BeltUses(), 1);
    GearsAt(200.0f, 250.0f);
    EXPECT_EQ(belt.GetEndB(), (GearsVec{200.0f, 250.0f}));
    // Beside every gear, on its own first gear, on a gear meshed with it: nothing.
    for (const GearsVec& point : {GearsVec{700.0f, 300.0f}, GearsVec{160.0f, 120.0f}, GearsVec{120.0f, 120.0f}}) {
        GearsAt(point.x, point.y, 0);
        EXPECT_EQ(game.GetPlay(), CMiniGameGears::PLAY_STRETCHING) << point.x;
        EXPECT_EQ(belt.GetGear(1), nullptr) << point.x;
    }

    // Where gear_d (meshed with gear_a through the main gear) lies over gear_b, the press passes on to gear_b.
    GearsAt(135.0f, 175.0f, 0);
    EXPECT_EQ(game.GetPlay(), CMiniGameGears::PLAY_FIXED);
    EXPECT_EQ(belt.GetGear(1), &Gear("gear_b"));
    EXPECT_EQ(belt.GetEndB(), (GearsVec{150.0f, 190.0f}));
    EXPECT_EQ(game.GetDraggedBelt().Get(), nullptr);
    EXPECT_EQ(BeltUses(), 2);
    EXPECT_TRUE(Gear("gear_a").HasNeighbour(&Gear("gear_b")) && Gear("gear_b").HasNeighbour(&Gear("gear_a")));
    EXPECT_TRUE(Gear("gear_b").IsPowered());
    EXPECT_EQ(Gear("gear_b").GetSpeed(), 1.0f);
    EXPECT_FALSE(Gear("gear_main").IsMarkedJammed());
    GearsAt(600.0f, 300.0f);
    EXPECT_EQ(game.GetPlay(), CMiniGameGears::PLAY_IDLE);

    // A press on the strip takes it off: loose, home, the pair unlinked and gear_b without power.
    GearsAt(155.0f, 156.0f, 0);
    EXPECT_EQ(belt.GetStretched(), 0);
    EXPECT_EQ(belt.GetCentre(), (GearsVec{315.0f, 405.0f}));
    EXPECT_EQ(belt.GetGear(0), nullptr);
    EXPECT_FALSE(Gear("gear_a").HasNeighbour(&Gear("gear_b")));
    EXPECT_FALSE(Gear("gear_b").IsPowered());

    // A right press cancels a half-fixed belt and sends it home.
    GearsAt(315.0f, 405.0f, 0);
    GearsAt(160.0f, 120.0f, 0);
    GearsAt(400.0f, 300.0f, 1);
    EXPECT_EQ(game.GetPlay(), CMiniGameGears::PLAY_IDLE);
    EXPECT_EQ(belt.GetStretched(), 0);
    EXPECT_EQ(belt.GetCentre(), (GearsVec{315.0f, 405.0f}));
    EXPECT_TRUE(Gear("gear_a").GetBelts().empty());
    EXPECT_FALSE(game.IsWon());
}

TEST_F(MiniGameGearsPlay, AJammedTrainStopsKeepsItsGlowAndTheWinComesWhenEveryRequiredGearIsRight)
{
    CMiniGameGears& game = StartGears();
    // The gears turn with the time by their speed; gear_b, without power, keeps its frame.
    StepGears(3);
    const auto frameOf = [this](const char* pName) { return Gear(pName).GetSpriteObject()->GetFrame(); };
    EXPECT_EQ(frameOf("gear_a"), GearsTestFrameAt(m_fNow, 1.0f));
    EXPECT_EQ(frameOf("gear_main"), GearsTestFrameAt(m_fNow, -1.0f));
    EXPECT_EQ(frameOf("gear_b"), 0);

    // belt_1 from the main gear onto gear_a, which meshes with it: both turn alike and the train jams.
    GearsAt(315.0f, 405.0f, 0);
    GearsAt(120.0f, 120.0f, 0);
    GearsAt(160.0f, 120.0f, 0);
    EXPECT_EQ(Gear("gear_a").GetSpeed(), -1.0f);
    for (const auto& pGear : game.GetGears())
        EXPECT_TRUE(pGear->IsMarkedJammed());
    const int32_t nFrozen = frameOf("gear_a");
    StepGears(5);
    EXPECT_EQ(frameOf("gear_a"), nFrozen);

    // belt_2 from the main gear onto gear_b: right at -1, glowing although jammed; gear_a is not right any more.
    GearsAt(415.0f, 405.0f, 0);
    GearsAt(120.0f, 120.0f, 0);
    GearsAt(150.0f, 190.0f, 0);
    EXPECT_EQ(Gear("gear_b").GetSpeed(), -1.0f);
    EXPECT_TRUE(Gear("gear_b").IsRight() && Gear("gear_b").IsMarkedJammed());
    Engine::Graphics::CQuadBatch& batch = m_app.Graphics().GetQuadBatch();
    {
        Engine::Graphics::CDrawContext context(&m_app.Graphics());
        const int32_t nBefore = batch.m_nItemCount;
        Gear("gear_b").Draw(context);
        ASSERT_EQ(batch.m_nItemCount - nBefore, 2);
        const Engine::Graphics::CDrawItem& glow = batch.m_items[static_cast<size_t>(nBefore + 1)];
        EXPECT_EQ(glow.m_nFlags & 0x200u, 0x200u);
        EXPECT_EQ(glow.m_nColor, 0xFFFFFFFFu);
        Gear("gear_a").Draw(context);
        EXPECT_EQ(batch.m_nItemCount - nBefore, 3);
        context.Flush();
    }
    GearsAt(600.0f, 300.0f);
    EXPECT_EQ(game.GetPlay(), CMiniGameGears::PLAY_IDLE);
    EXPECT_FALSE(game.IsWon());

    // belt_1 off: the jam ends, gear_a turns at +1 again and both required gears are right.
    GearsAt(140.0f, 121.0f, 0);
    EXPECT_EQ(Belt("belt_1").GetStretched(), 0);
    EXPECT_FALSE(Gear("gear_main").IsMarkedJammed());
    EXPECT_EQ(Gear("gear_a").GetSpeed(), 1.0f);
    EXPECT_EQ(game.GetPlay(), CMiniGameGears::PLAY_WON);
    EXPECT_TRUE(game.IsWon());
    // No more input.
    GearsAt(315.0f, 405.0f, 0);
    EXPECT_EQ(game.GetPlay(), CMiniGameGears::PLAY_WON);
    EXPECT_EQ(game.GetDraggedBelt().Get(), nullptr);
}

TEST_F(MiniGameGearsPlay, APlaceWithoutRequiredGearsIsWonAtTheFirstStepOfPlay)
{
    CMiniGameGears& game = StartGears({true, false, false, false});
    EXPECT_EQ(game.GetRequiredCount(), 0);
    EXPECT_EQ(game.GetPlay(), CMiniGameGears::PLAY_WON);
    EXPECT_TRUE(game.IsWon());
}

TEST_F(MiniGameGearsPlay, BeltsDrawAlongTheirStripUnderTheGearsAndOverThemWhileCarried)
{
    CMiniGameGears& game = StartGears();
    TestSupport::CGraphics_Null& graphics = m_app.Graphics();
    if (graphics.GetQuadBatch().GetVertexBuffer() == nullptr) {
        ASSERT_TRUE(graphics.CreateQuadBatch());
    }
    const auto boxOf = [&](CMiniGameGears::CBelt& belt) {
        m_app.Graphics().ClearCalls();
        Engine::Graphics::CDrawContext context(&graphics);
        belt.Draw(context);
        const std::vector<TestSupport::SDrawnQuad> quads = m_app.Graphics().DrawnQuads();
        return quads.empty() ? TestSupport::SDrawnQuad{} : quads.back();
    };
    CMiniGameGears::CBelt& belt = Belt("belt_1");
    const auto expectBox = [](const TestSupport::SDrawnQuad& quad, float fLeft, float fTop, float fRight,
                              float fBottom) {
        EXPECT_NEAR(quad.left, fLeft, 0.01f);
        EXPECT_NEAR(quad.top, fTop, 0.01f);
        EXPECT_NEAR(quad.right, fRight, 0.01f);
        EXPECT_NEAR(quad.bottom, fBottom, 0.01f);
    };
    // Loose: frame 0 at its centre.
    expectBox(boxOf(belt), 300.0f, 400.0f, 330.0f, 410.0f);
    // Stretched from the main gear's centre (120, 120) to the cursor: frame 1 (50 wide) scaled to the length and
    // turned along the strip.
    GearsAt(318.0f, 407.0f, 0);
    GearsAt(120.0f, 120.0f, 0);
    ASSERT_EQ(game.GetPlay(), CMiniGameGears::PLAY_STRETCHING);
    GearsAt(220.0f, 120.0f);
    ASSERT_EQ(belt.GetEndB(), (GearsVec{220.0f, 120.0f}));
    expectBox(boxOf(belt), 120.0f, 115.0f, 220.0f, 125.0f);
    GearsAt(120.0f, 180.0f);
    expectBox(boxOf(belt), 115.0f, 120.0f, 125.0f, 180.0f);
    // A right press sends it home loose.
    GearsAt(400.0f, 300.0f, 1);
    ASSERT_EQ(belt.GetStretched(), 0);
    ASSERT_EQ(belt.GetCentre(), (GearsVec{315.0f, 405.0f}));

    // The gears' quads (40 high) come after a stretched belt's and before a carried one's (10 high).
    const auto beltDrawnLast = [&] {
        m_app.Graphics().ClearCalls();
        game.Render();
        const std::vector<TestSupport::SDrawnQuad> quads = m_app.Graphics().DrawnQuads();
        // Two belts, five gears and the glow of gear_a.
        EXPECT_EQ(quads.size(), 8u);
        return !quads.empty() && quads.back().bottom - quads.back().top < 20.0f;
    };
    GearsAt(315.0f, 405.0f, 0);
    EXPECT_TRUE(beltDrawnLast());
    GearsAt(160.0f, 120.0f, 0);
    GearsAt(300.0f, 300.0f);
    EXPECT_FALSE(beltDrawnLast());
}

}  // namespace
