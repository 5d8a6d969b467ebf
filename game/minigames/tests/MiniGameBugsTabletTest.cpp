#include "game/minigames/MiniGameBugsTablet.h"

#include "engine/scene/Tween.h"
#include "game/minigames/tests/DirectMiniGameHarness.h"
#include "sdk/particles/GlimParticles.h"
#include "sdk/particles/host/GlimParticleFile.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "tests/support/PlaceBuilder.h"
#include "tools/content/GlimBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using Bug = CMiniGameBugsTablet::CBug;

constexpr const char* kBugsTabletPlace = "place/chapter6/minigame_bugstablet.place";
constexpr const char* kBugsTabletClass = "CMiniGameBugsTablet";
// The corridor is the sixth chapter: id 5.
constexpr int32_t kBugsTabletChapterId = 5;

// The tablet: three bugs, with their tracks
//   bug1  (100,100) right (150,100) up (150,50)                 a left turn
//   bug2  (200,100) right (250,100) down (250,150) left (200,150)  two right turns
//   bug3  (300,200) down (300.04,600.55)                        a long move whose end rounds up
// their strokes (all hidden in the place), four arrow buttons of three frames at the bottom left, and the "clip"
// of "bg". A change can add objects to a layer before the place is written, or put bug2's stroke over the left
// button.
struct SBugsTabletPlace {
    std::function<void(TestSupport::CPlaceBuilder&, const char*)> extra;
    bool bSplinePaths = true;
    bool bEmptyPath = false;
    bool bStroke2OverLeftButton = false;
};

std::string BugsTabletPlaceBytes(const SBugsTabletPlace& options)
{
    TestSupport::CPlaceBuilder place;
    const auto extra = [&](const char* pLayer) {
        if (options.extra)
            options.extra(place, pLayer);
    };
    place.Layer("bg").Object("clip").At(0.0f, 0.0f).Size(700.0f, 700.0f);
    extra("bg");

    place.Layer("bugs");
    const std::vector<std::vector<std::pair<float, float>>> tracks = {
        {{100.0f, 100.0f}, {150.0f, 100.0f}, {150.0f, 50.0f}},
        {{200.0f, 100.0f}, {250.0f, 100.0f}, {250.0f, 150.0f}, {200.0f, 150.0f}},
        {{300.0f, 200.0f}, {300.04f, 600.55f}}};
    for (size_t i = 0; i < tracks.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        place.Object(("bug" + n).c_str()).Sprite(1).At(tracks[i][0].first, tracks[i][0].second).Size(20.0f, 20.0f)
            .Pivot(0.5f, 0.5f);
        const std::string path = "path" + n;
        if (!options.bSplinePaths)
            place.Object(path.c_str()).Sprite(1);
        else if (options.bEmptyPath && i == 1)
            place.Spline(path.c_str(), {}, false).Pivot(0.0f, 0.0f);
        else
            place.Spline(path.c_str(), tracks[i], false).Pivot(0.0f, 0.0f);
    }
    extra("bugs");

    place.Layer("stroke");
    for (size_t i = 0; i < tracks.size(); ++i) {
        const bool bOverButton = options.bStroke2OverLeftButton && i == 1;
        place.Object(("stroke" + std::to_string(i + 1)).c_str())
            .Sprite(1)
            .At(bOverButton ? 60.0f : tracks[i][0].first - 15.0f, bOverButton ? 640.0f : tracks[i][0].second - 15.0f)
            .Size(30.0f, 30.0f);
        place.Last()->SetFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN, true);
    }
    extra("stroke");

    place.Layer("buttons");
    const struct {
        const char* pName;
        int32_t dx, dy;
    } buttons[] = {{"right", 1, 0}, {"left", -1, 0}, {"up", 0, -1}, {"down", 0, 1}};
    float x = 20.0f;
    for (const auto& b : buttons) {
        place.Object(b.pName).Sprite(3).At(x, 640.0f).Size(30.0f, 30.0f);
        place.Int("DirectionX", b.dx).Int("DirectionY", b.dy);
        x += 40.0f;
    }
    extra("buttons");
    const std::vector<uint8_t> bytes = place.Bytes();
    return {bytes.begin(), bytes.end()};
}

// The spark: one burst of particles that live so many ticks of the effect clock; it dies away with them.
std::string BugsTabletGlimBytes(float fSparkLife)
{
    Content::SGlimFile file;
    Content::SGlimEmitter spark;
    spark.name = CMiniGameBugsTablet::kSparkEmitter;
    Content::SGlimLayer burst;
    burst.flags = 1;
    burst.burstCount = 4;
    burst.curves["Life"] = Content::GlimConstant(fSparkLife);
    spark.layers.push_back(burst);
    file.emitters.push_back(spark);
    const std::vector<uint8_t> bytes = Content::CGlimBuilder::Build(file);
    return {bytes.begin(), bytes.end()};
}

class CBugsTabletWorld : public CDirectMiniGameHarness {
public:
    // The tablet's files beside the mini-game's shared ones; "glim" is the spark setting's value.
    explicit CBugsTabletWorld(const SBugsTabletPlace& place = SBugsTabletPlace(), const char* pGlim = "1",
                              float fSparkLife = 0.25f)
    {
        Content::SMiniGameData data;
        data.className = kBugsTabletClass;
        data.placeFile = kBugsTabletPlace;
        data.omit = {kBugsTabletPlace};
        data.ownSounds = {CMiniGameBugsTablet::kMoveSound, CMiniGameBugsTablet::kSelectSound,
                          CMiniGameBugsTablet::kEndSound};
        data.settings = {{"place_chapter6_minigame_bugstablet_place_speed", "100.0"}};
        if (pGlim != nullptr)
            data.settings.emplace_back("place_chapter6_minigame_bugstablet_glim", pGlim);
        Content::WriteContentFile(m_dir.File("data"), kBugsTabletPlace, BugsTabletPlaceBytes(place));
        Content::WriteContentFile(m_dir.File("data"), "glim/chapter6/minigame_bugs.glim",
                                  BugsTabletGlimBytes(fSparkLife));
        OpenContent(data);
    }
    CMiniGameBugsTablet& Start()
    {
        CMiniGameBugsTablet& game = StartDirect<CMiniGameBugsTablet>(kBugsTabletClass, kBugsTabletChapterId);
        FadeInDirect();
        return game;
    }
    CMiniGameBugsTablet& Tablet() const { return dynamic_cast<CMiniGameBugsTablet&>(Direct()); }
    Bug& BugAt(size_t i) const { return *Tablet().GetBugs()[i]; }
    // The centre of a button in the game's coordinates.
    void PressButton(size_t nButton)
    {
        const PlaceSDK::CPlaceTransform& t = Tablet().GetButtons()[nButton]->GetObject()->GetObject().GetTransform();
        PressDirect(static_cast<int32_t>(t.position.x + 15.0f), static_cast<int32_t>(t.position.y + 15.0f));
        ReleaseDirect();
    }
    // A click inside the bug's stroke.
    void ClickBug(size_t i)
    {
        const Engine::Geometry::CRect& r = BugAt(i).GetStrokeRect();
        ClickDirect(static_cast<int32_t>(r.left + 5.0f), static_cast<int32_t>(r.top + 5.0f));
    }
    void StepUntilStill(const Bug& bug)
    {
        for (int i = 0; i < 200 && bug.IsMoving(); ++i)
            StepDirect();
    }
    int BugsPlays(const char* pSound) { return Plays(kBugsTabletClass, pSound); }
    bool StrokeShown(size_t i) const
    {
        return !BugAt(i).GetStrokeObject()->GetObject().HasFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN);
    }
    int32_t ButtonFrame(size_t i) const
    {
        return Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(&Tablet().GetButtons()[i]->GetObject()->GetObject())
            ->GetFrame();
    }
};

// The buttons in the place's order.
enum EBugsTabletButton : size_t { kRight = 0, kLeft = 1, kUp = 2, kDown = 3 };

TEST(MiniGameBugsTabletLoad, BugsPathsStrokesButtonsAndSparksComeFromThePlace)
{
    CBugsTabletWorld world;
    CMiniGameBugsTablet& game = world.Start();
    ASSERT_EQ(game.GetBugs().size(), 3u);
    EXPECT_TRUE(world.BugAt(0).IsSelected());
    EXPECT_TRUE(world.StrokeShown(0));
    EXPECT_FALSE(world.BugAt(1).IsSelected());
    EXPECT_FALSE(world.StrokeShown(1));
    EXPECT_FALSE(world.StrokeShown(2));
    // The track is the path's key points in place coordinates; the bug stands at its first.
    ASSERT_EQ(world.BugAt(1).GetPointCount(), 4u);
    EXPECT_FLOAT_EQ(world.BugAt(1).GetPoint(2).x, 250.0f);
    EXPECT_FLOAT_EQ(world.BugAt(1).GetPoint(2).y, 150.0f);
    EXPECT_FLOAT_EQ(world.BugAt(0).GetPosition().x, 100.0f);
    EXPECT_EQ(world.BugAt(0).GetPointIndex(), 0u);
    EXPECT_FLOAT_EQ(world.BugAt(0).GetStrokeRect().right, 115.0f);

    ASSERT_EQ(game.GetButtons().size(), 4u);
    EXPECT_EQ(game.GetButtons()[kLeft]->GetDirectionX(), -1.0f);
    EXPECT_EQ(game.GetButtons()[kUp]->GetDirectionY(), -1.0f);
    EXPECT_EQ(world.ButtonFrame(kDown), 0);
    EXPECT_FLOAT_EQ(game.GetClipRect().right, 700.0f);
    EXPECT_TRUE(game.IsEffectEnabled());
    ASSERT_TRUE(game.GetEffectFile());
    EXPECT_STREQ(game.GetEffectFile()->GetPath().CStr(), "glim/chapter6/minigame_bugs.glim");
}

// The bugs and the buttons are counted objects of the game alone: once the game goes, so do they, a button that was
// pressed and lifted included.
TEST(MiniGameBugsTabletLoad, TheBugsAndButtonsGoWithTheGame)
{
    CBugsTabletWorld world;
    CMiniGameBugsTablet& game = world.Start();
    world.PressButton(kRight);
    std::vector<Engine::CWeakPtr<CMiniGameBugsTablet::CButton>> buttons;
    for (const auto& pButton : game.GetButtons())
        buttons.emplace_back(pButton);
    std::vector<Engine::CWeakPtr<Bug>> bugs;
    for (const auto& pBug : game.GetBugs())
        bugs.emplace_back(pBug);
    ASSERT_EQ(buttons.size(), 4u);
    ASSERT_EQ(bugs.size(), 3u);
    EXPECT_FALSE(buttons[kRight].Get()->IsPressed()) << "lifted with the release";

    world.m_app.CloseMiniGame(world.m_app.GetCurrentState().Get(), world.m_fNow, CMiniGameHarness::kStep);
    for (const auto& pButton : buttons)
        EXPECT_FALSE(pButton.IsLive());
    for (const auto& pBug : bugs)
        EXPECT_FALSE(pBug.IsLive());
}

TEST(MiniGameBugsTabletLoad, OddObjectsHalfDirectionsAndMissingContent)
{
    // One more object in "bugs" still makes three bugs; a button without both directions stands still.
    SBugsTabletPlace odd;
    odd.extra = [](TestSupport::CPlaceBuilder& place, const char* pLayer) {
        if (std::string(pLayer) == "bugs")
            place.Object("pebble").At(600.0f, 600.0f).Size(4.0f, 4.0f);
        if (std::string(pLayer) == "buttons")
            place.Object("half").Sprite(3).At(500.0f, 640.0f).Size(30.0f, 30.0f).Int("DirectionX", 1);
    };
    {
        CBugsTabletWorld world(odd, "0");
        CMiniGameBugsTablet& game = world.Start();
        EXPECT_EQ(game.GetBugs().size(), 3u);
        ASSERT_EQ(game.GetButtons().size(), 5u);
        EXPECT_EQ(game.GetButtons()[4]->GetDirectionX(), 0.0f);
        EXPECT_EQ(game.GetButtons()[4]->GetDirectionY(), 0.0f);
        EXPECT_FALSE(game.IsEffectEnabled());
    }

    SBugsTabletPlace noSpline;
    noSpline.bSplinePaths = false;
    SBugsTabletPlace noKeys;
    noKeys.bEmptyPath = true;
    const struct {
        const SBugsTabletPlace* pPlace;
        const char* pGlim;
        const char* pError;
    } cases[] = {
        {&noSpline, "1", "CMiniGameBugsTablet::Load(...) : FAILED : Path 'path1' has no key points"},
        {&noKeys, "1", "CMiniGameBugsTablet::Load(...) : FAILED : Path 'path2' has no key points"},
        {&odd, nullptr, "Can't find setting named 'place_chapter6_minigame_bugstablet_glim'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pError);
        CBugsTabletWorld world(*c.pPlace, c.pGlim);
        EXPECT_EQ(TestSupport::ErrorOf([&] { world.StartDirect<CMiniGameBugsTablet>(kBugsTabletClass, 5); }),
                  c.pError);
    }
}

TEST(MiniGameBugsTabletSteps, OnlyTheButtonOfTheFlooredStepStartsAMove)
{
    // bug1 stands at (100,100); its next way point (150,100) lies to the right.
    const struct {
        size_t nButton;
        bool bMoves;
    } cases[] = {{kRight, true}, {kLeft, false}, {kUp, false}, {kDown, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nButton);
        CBugsTabletWorld world;
        CMiniGameBugsTablet& game = world.Start();
        world.PressDirect(35 + 40 * static_cast<int32_t>(c.nButton), 655);
        // The press shows on the button until the release.
        EXPECT_EQ(world.ButtonFrame(c.nButton), 2);
        EXPECT_TRUE(game.GetButtons()[c.nButton]->IsPressed());
        const Bug& bug = world.BugAt(0);
        EXPECT_EQ(bug.IsMoving(), c.bMoves);
        EXPECT_EQ(bug.GetPointIndex(), c.bMoves ? 1u : 0u);
        EXPECT_EQ(world.BugsPlays(CMiniGameBugsTablet::kMoveSound), c.bMoves ? 1 : 0);
        if (c.bMoves) {
            // 50 units at 100 units a second.
            EXPECT_DOUBLE_EQ(bug.GetMoveTween()->m_dDuration, 0.5);
            EXPECT_FLOAT_EQ(bug.GetStart().x, 100.0f);
        }
        world.ReleaseDirect();
        EXPECT_EQ(world.ButtonFrame(c.nButton), 0);
        EXPECT_FALSE(game.GetButtons()[c.nButton]->IsPressed());
    }
}

TEST(MiniGameBugsTabletSteps, ClicksSelectStandingBugsAndTheSelectedBugStepsOnWhileMoving)
{
    {
        // With bug2's stroke under the left button, a press there is the button's, never the bug's.
        SBugsTabletPlace overButton;
        overButton.bStroke2OverLeftButton = true;
        CBugsTabletWorld world(overButton);
        world.Start();
        ASSERT_FLOAT_EQ(world.BugAt(1).GetStrokeRect().left, 60.0f);
        ASSERT_FLOAT_EQ(world.BugAt(1).GetStrokeRect().top, 640.0f);
        world.PressButton(kLeft);
        EXPECT_TRUE(world.BugAt(0).IsSelected());
        EXPECT_FALSE(world.BugAt(1).IsSelected());
    }

    CBugsTabletWorld world;
    CMiniGameBugsTablet& game = world.Start();
    Bug& bug1 = world.BugAt(0);
    Bug& bug2 = world.BugAt(1);

    // A hover shows frame 1 on a button that is not pressed.
    world.m_app.SetMouse(game.GetWindowLeft() + 35, game.GetWindowTop() + 655);
    world.StepDirect();
    EXPECT_EQ(world.ButtonFrame(kRight), 1);
    EXPECT_EQ(world.ButtonFrame(kLeft), 0);

    // bug1 moves right; a click on it does nothing while it moves, a click on the standing bug3 takes the
    // selection (and bug1 goes on moving).
    world.PressButton(kRight);
    ASSERT_TRUE(bug1.IsMoving());
    world.ClickBug(0);
    EXPECT_TRUE(bug1.IsSelected());
    const int nSelects = world.BugsPlays(CMiniGameBugsTablet::kSelectSound);
    world.ClickBug(2);
    EXPECT_TRUE(world.BugAt(2).IsSelected());
    EXPECT_TRUE(world.StrokeShown(2));
    EXPECT_FALSE(bug1.IsSelected());
    EXPECT_FALSE(world.StrokeShown(0));
    EXPECT_TRUE(bug1.IsMoving());
    EXPECT_EQ(world.BugsPlays(CMiniGameBugsTablet::kSelectSound), nSelects + 1);
    world.StepUntilStill(bug1);

    // bug2 (standing) is selected; its first step is right: during that move the press of its second step
    // (down) replaces the move from where the bug is.
    world.ClickBug(1);
    ASSERT_TRUE(bug2.IsSelected());
    world.PressButton(kRight);
    ASSERT_TRUE(bug2.IsMoving());
    world.StepDirect(2);
    const Engine::Geometry::CVector2 midway = bug2.GetPosition();
    EXPECT_GT(midway.x, 200.0f);
    EXPECT_LT(midway.x, 250.0f);
    const Engine::CTweenFloatAccelDecel* pFirstMove = bug2.GetMoveTween().Get();
    world.PressButton(kDown);
    EXPECT_EQ(bug2.GetPointIndex(), 2u);
    EXPECT_NE(bug2.GetMoveTween().Get(), pFirstMove);
    EXPECT_GE(bug2.GetStart().x, midway.x);
    EXPECT_LT(bug2.GetStart().x, 250.0f);
    world.StepUntilStill(bug2);
    EXPECT_FLOAT_EQ(bug2.GetPosition().x, 250.0f);
    EXPECT_FLOAT_EQ(bug2.GetPosition().y, 150.0f);
}

TEST(MiniGameBugsTabletSteps, APressWhileMovingToTheLastPointOnlyShows)
{
    CBugsTabletWorld world;
    CMiniGameBugsTablet& game = world.Start();
    Bug& bug1 = world.BugAt(0);
    world.PressButton(kRight);
    world.StepUntilStill(bug1);
    world.PressButton(kUp);
    ASSERT_EQ(bug1.GetPointIndex(), 2u);
    const Engine::CTweenFloatAccelDecel* pMove = bug1.GetMoveTween().Get();
    for (size_t nButton : {kRight, kLeft, kUp, kDown}) {
        world.PressDirect(35 + 40 * static_cast<int32_t>(nButton), 655);
        EXPECT_TRUE(game.GetButtons()[nButton]->IsPressed());
        EXPECT_EQ(bug1.GetMoveTween().Get(), pMove);
        EXPECT_EQ(bug1.GetPointIndex(), 2u);
        world.ReleaseDirect();
    }
}

// The heading of a bug after each of its moves, and while one runs.
TEST(MiniGameBugsTabletHeading, MovesFaceTheirWayThroughLeftAndRightTurns)
{
    const float kQuarter = 1.5707964f;
    const struct {
        const char* pName;
        size_t nBug;
        std::vector<size_t> buttons;
        float fAngle;
    } cases[] = {
        // Below index 2: atan2 of the step with y upwards, plus a quarter turn.
        {"right first", 0, {kRight}, kQuarter},
        {"down first", 2, {kDown}, std::atan2(200.0f - 600.6f, 300.1f - 300.0f) + kQuarter},
        // bug1 turns left from facing right to facing up.
        {"left turn", 0, {kRight, kUp}, 0.0f},
        // bug2 turns right twice: facing down, then left, past a whole half turn.
        {"right turn", 1, {kRight, kDown}, 3.1415927f},
        {"second right turn", 1, {kRight, kDown, kLeft}, static_cast<float>(-kQuarter + 6.283185307179586)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        CBugsTabletWorld world;
        world.Start();
        Bug& bug = world.BugAt(c.nBug);
        if (c.nBug != 0)
            world.ClickBug(c.nBug);
        for (size_t nButton : c.buttons) {
            world.PressButton(nButton);
            world.StepUntilStill(bug);
        }
        EXPECT_NEAR(bug.GetAngle(), c.fAngle, 1e-5f);
    }

    // Halfway through a move the angle blends from the start angle by e = (1 - g)^6.
    CBugsTabletWorld world;
    world.Start();
    Bug& bug = world.BugAt(0);
    world.PressButton(kRight);
    world.StepUntilStill(bug);
    world.PressButton(kUp);
    while (bug.GetMoveTween() && bug.GetMoveTween()->GetValue() < 0.5f)
        world.StepDirect();
    ASSERT_TRUE(bug.IsMoving());
    const float g = bug.GetMoveTween()->GetValue();
    const float e = std::pow(1.0f - g, 6.0f);
    EXPECT_NEAR(bug.GetAngle(), e * kQuarter, 1e-5f);
    EXPECT_NEAR(bug.GetPosition().y, 100.0f - 50.0f * g, 1e-3f);
}

TEST(MiniGameBugsTabletHeading, TargetsRoundUpToOneDecimal)
{
    CBugsTabletWorld world;
    world.Start();
    Bug& bug3 = world.BugAt(2);
    world.ClickBug(2);
    world.PressButton(kDown);
    world.StepUntilStill(bug3);
    EXPECT_FLOAT_EQ(bug3.GetPosition().x, 300.1f);
    EXPECT_FLOAT_EQ(bug3.GetPosition().y, 600.6f);
    EXPECT_TRUE(bug3.IsFinished());
}

TEST(MiniGameBugsTabletFinish, TheSelectedBugSparksAtHomeAndTheNextBugTakesOver)
{
    CBugsTabletWorld world;
    CMiniGameBugsTablet& game = world.Start();
    world.SetPlaying(kBugsTabletClass, CMiniGameBugsTablet::kEndSound, false);
    Bug& bug1 = world.BugAt(0);
    Bug& bug3 = world.BugAt(2);
    // bug3 sets out on its long move, then bug1 takes the selection and runs home.
    world.ClickBug(2);
    world.PressButton(kDown);
    world.ClickBug(0);
    ASSERT_TRUE(bug3.IsMoving());
    world.PressButton(kRight);
    world.StepUntilStill(bug1);
    world.PressButton(kUp);
    const int nSelects = world.BugsPlays(CMiniGameBugsTablet::kSelectSound);
    Engine::Geometry::CVector2 before = bug3.GetPosition();
    for (int i = 0; i < 40 && bug1.IsSelected(); ++i) {
        before = bug3.GetPosition();
        world.StepDirect();
    }
    ASSERT_FALSE(bug1.IsSelected());
    // The step of the arrival: the spark at the bug, the stroke hidden, the end sound, and bug3 (after it) waits.
    EXPECT_TRUE(bug1.IsFinished());
    EXPECT_FALSE(world.StrokeShown(0));
    ASSERT_EQ(game.GetEffectFile()->GetEmitterCount(), 1);
    EXPECT_FLOAT_EQ(game.GetEffectFile()->GetEmitterAt(0)->m_fX, 150.0f);
    EXPECT_FLOAT_EQ(game.GetEffectFile()->GetEmitterAt(0)->m_fY, 50.0f);
    EXPECT_EQ(world.BugsPlays(CMiniGameBugsTablet::kEndSound), 1);
    EXPECT_EQ(bug3.GetPosition().y, before.y);
    // The first unfinished bug takes the selection.
    EXPECT_TRUE(world.BugAt(1).IsSelected());
    EXPECT_TRUE(world.StrokeShown(1));
    EXPECT_EQ(world.BugsPlays(CMiniGameBugsTablet::kSelectSound), nSelects + 1);
    world.StepDirect();
    EXPECT_GT(bug3.GetPosition().y, before.y);

    // bug3 was deselected during its last move: it comes home without spark or sound.
    world.StepUntilStill(bug3);
    world.StepDirect();
    EXPECT_TRUE(bug3.IsFinished());
    EXPECT_EQ(world.BugsPlays(CMiniGameBugsTablet::kEndSound), 1);

    // Closing removes every spark.
    game.PlayBugEffect({10.0f, 10.0f}, world.m_fNow);
    game.CloseDialogs();
    EXPECT_EQ(game.GetEffectFile()->GetEmitterCount(), 0);
}

// Drives every bug home, pressing the button of each step of the selected bug.
void BugsTabletDriveHome(CBugsTabletWorld& world)
{
    CMiniGameBugsTablet& game = world.Tablet();
    for (int nGuard = 0; nGuard < 20; ++nGuard) {
        Bug* pSelected = nullptr;
        for (const auto& pBug : game.GetBugs())
            if (pBug->IsSelected())
                pSelected = pBug.Get();
        if (pSelected == nullptr)
            return;
        const auto p = pSelected->GetPoint(pSelected->GetPointIndex());
        const auto q = pSelected->GetPoint(pSelected->GetPointIndex() + 1);
        const float dx = std::floor(q.x) - std::floor(p.x);
        const float dy = std::floor(q.y) - std::floor(p.y);
        world.PressButton(dx > 0 ? kRight : dx < 0 ? kLeft : dy < 0 ? kUp : kDown);
        world.StepUntilStill(*pSelected);
        world.StepDirect();
    }
}

TEST(MiniGameBugsTabletFinish, TheWinWaitsForTheSparksAndTheEndSound)
{
    for (const char* pGlim : {"1", "0"}) {
        SCOPED_TRACE(pGlim);
        CBugsTabletWorld world(SBugsTabletPlace(), pGlim);
        CMiniGameBugsTablet& game = world.Start();
        // The end sound lasts four seconds on the game's clock: no win before its end, whatever the sound device
        // says of it.
        world.SetLength(kBugsTabletClass, CMiniGameBugsTablet::kEndSound, 4.0);
        world.SetPlaying(kBugsTabletClass, CMiniGameBugsTablet::kEndSound, false);
        BugsTabletDriveHome(world);
        for (const auto& pBug : game.GetBugs())
            ASSERT_TRUE(pBug->IsFinished());
        world.StepDirect(32);
        EXPECT_FALSE(game.IsWon());
        EXPECT_EQ(game.GetEffectFile()->GetEmitterCount(), 0);
        world.SetPlaying(kBugsTabletClass, CMiniGameBugsTablet::kEndSound, true);
        world.StepDirect(40);
        EXPECT_TRUE(game.IsWon());
    }

    // Sparks that still run hold the win too: these live three seconds, well past the end sound.
    CBugsTabletWorld world(SBugsTabletPlace(), "1", 3.0f * GlimParticles::kGlimTicksPerSecond);
    CMiniGameBugsTablet& game = world.Start();
    world.SetPlaying(kBugsTabletClass, CMiniGameBugsTablet::kEndSound, false);
    BugsTabletDriveHome(world);
    world.StepDirect(32);
    EXPECT_FALSE(game.IsWon());
    ASSERT_GT(game.GetEffectFile()->GetEmitterCount(), 0);
    for (int i = 0; i < 100 && game.GetEffectFile()->GetEmitterCount() > 0; ++i) {
        EXPECT_FALSE(game.IsWon());
        world.StepDirect();
    }
    ASSERT_EQ(game.GetEffectFile()->GetEmitterCount(), 0);
    world.StepDirect();
    EXPECT_TRUE(game.IsWon());
}

}  // namespace
