#include "game/minigames/MiniGameFishing.h"

#include "engine/scene/Tween.h"
#include "game/minigames/MiniGameTiming.h"
#include "game/minigames/tests/DirectMiniGameHarness.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "tests/support/PlaceBuilder.h"

#include <gtest/gtest.h>

namespace {

using Fish = CMiniGameFishing::CFish;

constexpr const char* kFishingPlace = "place/chapter3/minigame_fishing.place";
constexpr const char* kFishingClass = "CMiniGameFishing";
// The bridge is the third chapter: id 2.
constexpr int32_t kFishingChapterId = 2;

// The pond, 800 units wide ("clip" of "bg"): four mesh fish of 40 x 20 centred on their positions
//   A (100,100) ID 1, still unless given a velocity;  B (300,100) ID 1, 50 units/s;  C (500,100) no ID, -50 units/s;
//   D (110,105) no ID and no velocity, over A
// the glow "stroke" of "Stroke", and the catch "fish_action" of 2 s.
struct SFishingPlace {
    float fVelocityA = 0.0f;
    bool bFish = true;
    bool bBg = true;
    bool bClip = true;
    bool bStroke = true;
    bool bCatch = true;
};

std::string FishingPlaceBytes(const SFishingPlace& options)
{
    TestSupport::CPlaceBuilder place;
    if (options.bBg) {
        place.Layer("bg");
        if (options.bClip)
            place.Object("clip").At(0.0f, 0.0f).Size(800.0f, 300.0f);
        else
            place.Object("water").At(0.0f, 0.0f).Size(800.0f, 300.0f);
    }
    place.Layer("objects");
    struct SFishingFishSpec {
        const char* pName;
        float x, y;
        bool bVelocity;
        float fVelocity;
        bool bKind;
    };
    std::vector<SFishingFishSpec> fish;
    if (options.bFish)
        fish = {{"A", 100.0f, 100.0f, true, options.fVelocityA, true},
                {"B", 300.0f, 100.0f, true, 50.0f, true},
                {"C", 500.0f, 100.0f, true, -50.0f, false},
                {"D", 110.0f, 105.0f, false, 0.0f, false}};
    for (const SFishingFishSpec& f : fish) {
        PlaceSDK::CPlaceObject* pMesh = place.File()->CreateMeshObject(place.Document());
        pMesh->SetTypeId(PlaceSDK::CPlaceObject::TYPE_MESH);
        pMesh->SetName(f.pName);
        place.Layer()->AddObject(pMesh);
        place.At(f.x, f.y).Size(40.0f, 20.0f).Pivot(0.5f, 0.5f);
        if (f.bVelocity)
            pMesh->SetFloatProperty("Velocity", f.fVelocity);
        if (f.bKind)
            pMesh->SetIntProperty("ID", 1);
    }
    if (options.bStroke)
        place.Layer("Stroke").Object("stroke").Sprite(1).At(0.0f, 0.0f).Size(60.0f, 40.0f);
    if (options.bCatch)
        place.SubScene(CMiniGameFishing::kCatchScene, 2.0);
    const std::vector<uint8_t> bytes = place.Bytes();
    return {bytes.begin(), bytes.end()};
}

class CFishingWorld : public CDirectMiniGameHarness {
public:
    explicit CFishingWorld(const SFishingPlace& place = SFishingPlace())
    {
        Content::SMiniGameData data;
        data.className = kFishingClass;
        data.placeFile = kFishingPlace;
        data.omit = {kFishingPlace};
        data.ownSounds = {CMiniGameFishing::kClickSound, CMiniGameFishing::kPairSound, CMiniGameFishing::kNoPairSound,
                          CMiniGameFishing::kCatchSound};
        Content::WriteContentFile(m_dir.File("data"), kFishingPlace, FishingPlaceBytes(place));
        OpenContent(data);
    }
    CMiniGameFishing& Start()
    {
        CMiniGameFishing& game = StartDirect<CMiniGameFishing>(kFishingClass, kFishingChapterId);
        FadeInDirect();
        return game;
    }
    CMiniGameFishing& Pond() const { return dynamic_cast<CMiniGameFishing&>(Direct()); }
    Fish& FishAt(size_t i) const { return *Pond().GetFish()[i]; }
    // A click that lands (12 units up and left of where it is made) in the fish's upper left quarter, clear of A's
    // neighbour D.
    void ClickFish(size_t i)
    {
        const Fish& fish = FishAt(i);
        ClickDirect(static_cast<int32_t>(fish.GetCentre().x - 3.0f), static_cast<int32_t>(fish.GetCentre().y + 5.0f));
    }
    int FishingPlays(const char* pSound) { return Plays(kFishingClass, pSound); }
};

enum EFishingFish : size_t { kFishA = 0, kFishB = 1, kFishC = 2, kFishD = 3 };

TEST(MiniGameFishingLoad, FishComeFromTheObjectsLayerWithTheirVelocityAndKind)
{
    CFishingWorld world;
    CMiniGameFishing& game = world.Start();
    ASSERT_EQ(game.GetFish().size(), 4u);
    const struct {
        float fVelocity;
        int32_t nKind;
        float fCentreX;
    } expected[] = {{0.0f, 1, 100.0f}, {50.0f, 1, 300.0f}, {-50.0f, 0, 500.0f}, {0.0f, 0, 110.0f}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Fish& fish = world.FishAt(i);
        EXPECT_EQ(fish.GetVelocity(), expected[i].fVelocity);
        EXPECT_EQ(fish.GetKind(), expected[i].nKind);
        EXPECT_TRUE(fish.IsActive());
        EXPECT_EQ(fish.GetAlpha(), 1.0f);
        EXPECT_EQ(fish.GetHighlight(), 0.0f);
        EXPECT_EQ(fish.GetPlaceWidth(), 800);
    }
    EXPECT_FLOAT_EQ(world.FishAt(kFishD).GetRect().left, 90.0f);
    EXPECT_FLOAT_EQ(game.GetClipRect().right, 800.0f);
    EXPECT_FLOAT_EQ(game.GetClipRect().bottom, 300.0f);
    // The shared render texture is held while the game lives.
    EXPECT_EQ(game.GetSharedTexture().Get(), world.m_app.GetSharedObject().Get());
    // Drawing goes through the fish and the glow.
    game.BeginDraw();
    game.Render();
    game.EndDraw();
}

TEST(MiniGameFishingLoad, AMissingLayerObjectOrCatchIsReported)
{
    SFishingPlace noBg;
    noBg.bBg = false;
    SFishingPlace noClip;
    noClip.bClip = false;
    SFishingPlace noStroke;
    noStroke.bStroke = false;
    const struct {
        const SFishingPlace* pPlace;
        std::string error;
    } cases[] = {
        {&noBg, std::string("Can't find layer 'bg' in place file '") + kFishingPlace + "'"},
        {&noClip, std::string("Can't find object 'clip' in place layer 'bg' in place file '") + kFishingPlace + "'"},
        {&noStroke, std::string("Can't find layer 'Stroke' in place file '") + kFishingPlace + "'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        CFishingWorld world(*c.pPlace);
        EXPECT_EQ(TestSupport::ErrorOf([&] { world.StartDirect<CMiniGameFishing>(kFishingClass, kFishingChapterId); }),
                  c.error);
    }

    // Without fish the catch starts at the first step; without "fish_action" that start fails.
    SFishingPlace noCatch;
    noCatch.bFish = false;
    noCatch.bCatch = false;
    CFishingWorld world(noCatch);
    world.StartDirect<CMiniGameFishing>(kFishingClass, kFishingChapterId);
    EXPECT_EQ(TestSupport::ErrorOf([&] { world.StepDirect(); }),
              "Can't find child 'fish_action' in place group object");
}

TEST(MiniGameFishingMotion, FishSwimAndWrapAroundThePond)
{
    // Fish A (base 100, half width 20, in a pond 800 wide) given a velocity swims for steps of 1/16 s from the load
    // (the fish swim during the fade in too). One pond at a time: each world has the sound manager to itself.
    const struct {
        const char* pName;
        float fVelocity;
        int nSteps;
        float fExpected;
    } cases[] = {
        {"out on the left: left edge at the right border", -121.0f, 16, 720.0f},
        {"right edge exactly at 0", -120.0f, 16, -120.0f},
        {"out on the right: right edge at 0", 721.0f, 16, -120.0f},
        {"left edge exactly at the right border", 720.0f, 16, 720.0f},
        {"negative velocity swims left", -50.0f, 16, -50.0f},
        {"positive velocity swims right", 50.0f, 8, 25.0f},
        // 38 steps reach -118.75, the 39th -121.875.
        {"swimming out on the left", -50.0f, 39, 720.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        SFishingPlace place;
        place.fVelocityA = c.fVelocity;
        CFishingWorld world(place);
        world.StartDirect<CMiniGameFishing>(kFishingClass, kFishingChapterId);
        const Fish& fish = world.FishAt(kFishA);
        ASSERT_EQ(fish.GetVelocity(), c.fVelocity);
        ASSERT_EQ(fish.GetOffset().x, 0.0f);
        world.StepDirect(c.nSteps);
        EXPECT_FLOAT_EQ(fish.GetOffset().x, c.fExpected);
        EXPECT_EQ(fish.GetOffset().y, 0.0f);
    }

    // Through the game's steps: still fish stay, the others swim their way.
    CFishingWorld pond;
    pond.Start();
    const float fStartB = pond.FishAt(kFishB).GetOffset().x;
    const float fStartC = pond.FishAt(kFishC).GetOffset().x;
    pond.StepDirect(16);
    EXPECT_EQ(pond.FishAt(kFishA).GetOffset().x, 0.0f);
    EXPECT_EQ(pond.FishAt(kFishD).GetOffset().x, 0.0f);
    EXPECT_FLOAT_EQ(pond.FishAt(kFishB).GetOffset().x - fStartB, 50.0f);
    EXPECT_FLOAT_EQ(pond.FishAt(kFishC).GetOffset().x - fStartC, -50.0f);
    EXPECT_FLOAT_EQ(pond.FishAt(kFishC).GetCentre().x, 500.0f + pond.FishAt(kFishC).GetOffset().x);
}

TEST(MiniGameFishingClicks, ClicksLandToTheLowerRightAndSelectUpToTwoFish)
{
    CFishingWorld world;
    CMiniGameFishing& game = world.Start();
    Fish* pA = &world.FishAt(kFishA);
    Fish* pD = &world.FishAt(kFishD);
    // One sequence of clicks: (point, or fish B where it swims; first selection, second selection, click sounds so
    // far).
    const struct {
        const char* pName;
        int32_t x, y;
        bool bOnB;
        Fish* pFirst;
        Fish* pSecond;
        int nClicks;
    } clicks[] = {
        {"at A's top-left corner: a miss", 80, 90, false, nullptr, nullptr, 0},
        {"12 right and below it: A", 92, 102, false, pA, nullptr, 1},
        {"A again: only the sound", 92, 102, false, pA, nullptr, 2},
        {"where D lies over A: D, the later one", 125, 120, false, pA, pD, 3},
        {"while two are held: only the sound", 0, 0, true, pA, pD, 4},
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.pName);
        if (c.bOnB)
            world.ClickFish(kFishB);
        else
            world.ClickDirect(c.x, c.y);
        EXPECT_EQ(game.GetFirstSelection().Get(), c.pFirst);
        EXPECT_EQ(game.GetSecondSelection().Get(), c.pSecond);
        EXPECT_EQ(world.FishingPlays(CMiniGameFishing::kClickSound), c.nClicks);
    }
    EXPECT_TRUE(pA->GetHighlightTween());
    EXPECT_DOUBLE_EQ(pA->GetHighlightTween() ? pA->GetHighlightTween()->m_dDuration : 0.0, 0.5);
    EXPECT_FALSE(world.FishAt(kFishB).GetHighlightTween());
}

TEST(MiniGameFishingPairs, EqualKindsAreCaughtOthersLetGoAndTheCatchEndsTheGame)
{
    CFishingWorld world;
    CMiniGameFishing& game = world.Start();
    Fish& a = world.FishAt(kFishA);
    Fish& b = world.FishAt(kFishB);
    Fish& c = world.FishAt(kFishC);
    Fish& d = world.FishAt(kFishD);

    // A and D differ: judged once D's glow has fully appeared, then both glows fade out.
    world.ClickFish(kFishA);
    world.ClickDirect(125, 120);
    ASSERT_EQ(game.GetSecondSelection().Get(), &d);
    for (int i = 0; i < 20 && d.GetHighlightTween() && game.GetSecondSelection(); ++i) {
        EXPECT_EQ(world.FishingPlays(CMiniGameFishing::kNoPairSound), 0);
        world.StepDirect();
    }
    EXPECT_FALSE(game.GetFirstSelection());
    EXPECT_FALSE(game.GetSecondSelection());
    EXPECT_EQ(world.FishingPlays(CMiniGameFishing::kNoPairSound), 1);
    EXPECT_TRUE(a.IsActive());
    ASSERT_TRUE(d.GetHighlightTween());
    EXPECT_EQ(d.GetHighlightTween()->m_fTo, 0.0f);
    world.StepDirect(10);
    EXPECT_EQ(a.GetHighlight(), 0.0f);
    EXPECT_EQ(d.GetHighlight(), 0.0f);

    // A and B (kind 1) pair: they stop counting at once, swim on and fade out over 1 s.
    world.ClickFish(kFishA);
    world.ClickFish(kFishB);
    for (int i = 0; i < 20 && game.GetSecondSelection(); ++i)
        world.StepDirect();
    EXPECT_FALSE(a.IsActive());
    EXPECT_FALSE(b.IsActive());
    EXPECT_EQ(world.FishingPlays(CMiniGameFishing::kPairSound), 1);
    ASSERT_TRUE(b.GetFadeTween());
    EXPECT_DOUBLE_EQ(b.GetFadeTween()->m_dDuration, 1.0);
    const float fSwum = b.GetOffset().x;
    world.StepDirect(17);
    EXPECT_EQ(b.GetAlpha(), 0.0f);
    EXPECT_EQ(b.GetHighlight(), 0.0f);
    EXPECT_GT(b.GetOffset().x, fSwum);
    EXPECT_FALSE(game.GetCatchTween());

    // C and D (no "ID") pair too; with no active fish left the catch plays once and the game is won at its end.
    world.ClickFish(kFishC);
    world.ClickFish(kFishD);
    for (int i = 0; i < 20 && !game.GetCatchTween(); ++i)
        world.StepDirect();
    ASSERT_TRUE(game.GetCatchTween());
    EXPECT_FALSE(c.IsActive());
    EXPECT_EQ(world.FishingPlays(CMiniGameFishing::kCatchSound), 1);
    const double fLength = SubSceneDuration(*game.GetPlace()->GetScene(), CMiniGameFishing::kCatchScene);
    EXPECT_DOUBLE_EQ(game.GetCatchTween()->m_dDuration, fLength);
    int nSteps = 0;
    while (!game.IsWon() && nSteps < 200) {
        world.StepDirect();
        ++nSteps;
    }
    EXPECT_TRUE(game.IsWon());
    EXPECT_NEAR(nSteps * CMiniGameHarness::kStep, fLength, 2 * CMiniGameHarness::kStep);
    EXPECT_EQ(world.FishingPlays(CMiniGameFishing::kCatchSound), 1);

    // Closing lets the fish and the selections go.
    game.CloseDialogs();
    EXPECT_TRUE(game.GetFish().empty());
}

TEST(MiniGameFishingPairs, AnEmptyPondStartsTheCatchAtOnce)
{
    SFishingPlace empty;
    empty.bFish = false;
    CFishingWorld world(empty);
    CMiniGameFishing& game = world.StartDirect<CMiniGameFishing>(kFishingClass, kFishingChapterId);
    EXPECT_FALSE(game.GetCatchTween());
    world.StepDirect();
    EXPECT_TRUE(game.GetCatchTween());
    EXPECT_EQ(world.FishingPlays(CMiniGameFishing::kCatchSound), 1);
}

}  // namespace
