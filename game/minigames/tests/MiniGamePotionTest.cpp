/*
 * Runs the potion game on a place built in memory and checks how ingredients are picked, carried,
 * served to targets and struck out. A set of switches picks a variation of the place, which is
 * turned into bytes, reopened to set what the plain description leaves out, and written as game
 * content for a world that starts the game. Tests then drive it with cursor moves, releases and
 * time, and read the state back from the game's items and from the place objects themselves.
 * Content must be written before the game starts, and clicks come after the fade-in. A drop goes
 * where the cursor is, so a carried ingredient is first moved there for a frame.
 */
#include "game/minigames/MiniGamePotion.h"

#include "engine/scene/Scene.h"
#include "engine/scene/Tween.h"
#include "game/minigames/MiniGamePlaceLookup.h"
#include "game/minigames/tests/MiniGamePaintPotionFixture.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceQueries.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kPotionTestPlace = "place/chapter3/minigame_potion.place";
constexpr const char* kPotionTestSprites = "spr/chapter3/minigame_potion.spr";
constexpr const char* kPotionTestStrike = "chapter3/location_ruins/minigame_potion_line_strike_out";

// The variations of the test place. By default: the group "table" holds "herb" (two frames, sub-scene "brew" with
// intervals "1" and "2" of 1 s each) and "salt" (one frame unless asked for two; shows "steam" and hides "lid" when
// served); "root" (one frame, parent "salt") follows the group. "flask" (a square region) expects "herb"; the hidden
// group "cauldron" (child "bubbles", hidden) expects "salt", then "root".
struct SPotionTestPlace {
    // Off, it leaves out both targets and the "quest_complete" layer that holds their strokes, so
    // nothing is left to serve.
    bool bTargets = true;
    bool bRootParent = true;
    // Moves "root" from x 300 to 205. It then spans 205..245 and overlaps "salt" at 200..240, so a
    // point such as 222 lies in both.
    bool bRootOnSalt = false;
    bool bFlaskConvex = true;
    bool bFlaskParent = false;
    bool bHerbOffset = false;
    // Moves the "steam" and "lid" effects from "salt" to "herb" as well as deferring them, so that
    // one ingredient alone can cause them in either variation.
    bool bHerbDefers = false;
    bool bHerbWholeScene = false;
    bool bSaltHidesParent = true;
    // "salt" of two pictures: carried and served, it stays in sight.
    bool bSaltTwoFrames = false;
    // An empty name leaves its "PickupObject" string out of the place altogether instead of
    // writing an empty one.
    std::string cauldronFirst = "salt";
    std::string cauldronSecond = "root";
};

Content::SPlaceObject PotionTestObject(const char* pName, float x, float y, float w, float h, const char* pSprite,
                                       std::vector<std::pair<std::string, std::string>> strings)
{
    // The sprite file is named only when a sprite is given. Groups, regions and markers such as
    // "table" or "steam" pass an empty sprite and so refer to no file.
    Content::SPlaceObject object{pName, x, y, w, h, pSprite[0] != '\0' ? kPotionTestSprites : "", pSprite};
    object.strings = std::move(strings);
    return object;
}

std::string PotionTestPlaceBytes(const SPotionTestPlace& o)
{
    using Content::SPlaceObject;
    SPlaceObject table = PotionTestObject("table", 0, 0, 400, 200, "", {});
    // Both sets of sounds are present at once: "SceneSound" belongs to a scene played whole, the
    // numbered ones to the interval steps. Switching the scene name is therefore enough to change
    // which of them is heard.
    SPlaceObject herb = PotionTestObject(
        "herb", 100, 100, 40, 40, "two",
        {{"InventoryObject", "herb_icon"}, {"PickupSound", "pick"}, {"PutSound", "put"},
         {"Scene", o.bHerbWholeScene ? "whole" : "brew"}, {"SceneSound", "whole_snd"}, {"SceneSound1", "step1"},
         {"SceneSound2", "step2"}});
    if (o.bHerbDefers)
        herb.strings.insert(herb.strings.end(), {{"ShowPlaceObject", "steam"}, {"HidePlaceObject1", "lid"}});
    SPlaceObject salt =
        PotionTestObject("salt", 200, 100, 40, 40, o.bSaltTwoFrames ? "two" : "one",
                         {{"InventoryObject", "salt_icon"}, {"PickupSound", "pick"}, {"PutSound", "put"}});
    // The second hide names an object that is not in the place, so each serving of "salt" also
    // covers a name that cannot be found.
    if (!o.bHerbDefers)
        salt.strings.insert(salt.strings.end(), {{"ShowPlaceObject", "steam"},
                                                 {"HidePlaceObject1", "lid"},
                                                 {"HidePlaceObject2", "no_such_object"}});
    // The children are copied here, so every change to "herb" and "salt" has to be made above this
    // line. A string added to them later would not reach the place.
    table.children = {herb, salt};
    SPlaceObject root = PotionTestObject("root", o.bRootOnSalt ? 205.0f : 300.0f, 100, 40, 40, "one",
                                         {{"InventoryObject", "root_icon"}, {"PickupSound", "pick"}});
    if (o.bRootParent)
        root.strings.push_back({"Parent", "salt"});
    std::vector<SPlaceObject> bg = {PotionTestObject("workspace", 0, 0, 924, 600, "", {}),
                                    PotionTestObject("clip", 0, 0, 924, 600, "", {}), table, root};
    if (o.bTargets) {
        SPlaceObject flask = PotionTestObject(
            "flask", 400, 300, 100, 100, "", {{"QuestObject", "1"}, {"QuestStroke", "line1"}, {"PickupObject1", "herb"}});
        // Mask points are fractions of the object's size. The extra point (0.5, 0.4) lands at
        // (450, 340) in the 100 by 100 square at (400, 300) and pulls the bottom edge up into a
        // notch, which makes the outline non-convex.
        flask.mask = o.bFlaskConvex ? std::vector<std::pair<float, float>>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}
                                    : std::vector<std::pair<float, float>>{{0, 0}, {1, 0}, {1, 1}, {0.5f, 0.4f}, {0, 1}};
        // "flask" stands before "cauldron" in the layer, so here the parent is an object that
        // comes later in the place; for "root" it comes earlier.
        if (o.bFlaskParent)
            flask.strings.push_back({"Parent", "cauldron"});
        SPlaceObject cauldron = PotionTestObject("cauldron", 600, 300, 100, 100, "",
                                                 {{"QuestObject", "1"}, {"QuestStroke", "line2"}});
        if (!o.cauldronFirst.empty())
            cauldron.strings.push_back({"PickupObject1", o.cauldronFirst});
        if (!o.cauldronSecond.empty())
            cauldron.strings.push_back({"PickupObject2", o.cauldronSecond});
        SPlaceObject bubbles = PotionTestObject("bubbles", 610, 310, 20, 20, "", {});
        // Hidden is set before "bubbles" is copied into the group. Both it and the group start
        // hidden, so showing the group alone would not be enough for the child's own flag to
        // clear.
        bubbles.hidden = true;
        cauldron.children = {bubbles};
        cauldron.hidden = true;
        bg.insert(bg.end(), {flask, cauldron});
    }
    SPlaceObject steam = PotionTestObject("steam", 700, 100, 20, 20, "", {});
    steam.hidden = true;
    bg.insert(bg.end(), {steam, PotionTestObject("lid", 750, 100, 20, 20, "", {})});

    std::vector<Content::SPlaceLayer> layers = {
        {"bg", bg},
        {"objects",
         {PotionTestObject("herb_icon", 0, 0, 40, 40, "icon", {}), PotionTestObject("salt_icon", 0, 0, 40, 40, "icon", {}),
          PotionTestObject("root_icon", 0, 0, 40, 40, "icon", {})}}};
    // The stroke names match the targets' "QuestStroke" strings: "line1" for "flask" and "line2"
    // for "cauldron".
    if (o.bTargets)
        layers.push_back({"quest_complete",
                          {PotionTestObject("line1", 50, 500, 200, 10, "line", {}),
                           PotionTestObject("line2", 50, 530, 200, 10, "line", {})}});
    const std::string bytes = Content::PlaceFileBytes(layers, {{"brew", 10.0}, {"whole", 5.0}});
    // The intervals and the boolean properties are not part of the object descriptions above, so
    // the finished bytes are opened as a place again and edited there.
    return Content::EditPlaceBytes(bytes, [&](PlaceSDK::CPlaceFile& place) {
        Engine::CRefPtr<Engine::Scene::CSubScene> pBrew = PlaceSDK::FindSubScene(*place.GetScene(), "brew");
        // Five units last one second: the tests see this interval as 0 to 1 s and the next as 1 to
        // 2 s. Together they fill the 10 units of "brew", while "whole" has 5 units and no
        // intervals.
        pBrew->GetIntervals().push_back({"1", 0.0, 5.0});
        pBrew->GetIntervals().push_back({"2", 5.0, 10.0});
        PlaceSDK::CPlaceObject* pHerb = FindObjectInPlace(place, "herb");
        if (o.bHerbOffset)
            pHerb->SetBoolProperty("UsePositionOffset", true);
        if (o.bHerbDefers)
            pHerb->SetBoolProperty("DeactivateAfterAnimation", true);
        // The property is written only to turn the hiding off. Left unset, "salt" is hidden while
        // "root" is carried, which is what the default variation relies on.
        if (!o.bSaltHidesParent)
            FindObjectInPlace(place, "salt")->SetBoolProperty("HidePlaceObject", false);
        // "cauldron" is absent when the place has no targets, hence the check. "herb", "salt" and
        // "brew" are in every variation and are used without one.
        if (PlaceSDK::CPlaceObject* pCauldron = FindObjectInPlace(place, "cauldron"))
            pCauldron->SetBoolProperty("SetVisibleChilds", true);
    });
}

// One game on the test place.
class CPotionTestWorld : public CPaintPotionHarness<CMiniGamePotion> {
public:
    // Writes the content without starting the game, for tests that expect the start to fail or
    // that watch the game before the fade-in has ended.
    void Write(const SPotionTestPlace& place, const std::vector<std::string>& sounds)
    {
        // The number of images decides how a carried ingredient looks: with two it switches to
        // frame 1, with one it is hidden at its place.
        OpenGameContent("CMiniGamePotion", kPotionTestPlace, PotionTestPlaceBytes(place), kPotionTestSprites,
                        {{"two", {Content::SImage(40, 40), Content::SImage(40, 40)}},
                         {"one", {Content::SImage(40, 40)}},
                         {"icon", {Content::SImage(40, 40)}},
                         {"line", {Content::SImage(200, 10)}}},
                        sounds);
    }
    // Returns a game that already takes clicks, because the fade-in has run. The sound list holds
    // every sound whose plays the tests count.
    CMiniGamePotion& Open(const SPotionTestPlace& place = SPotionTestPlace())
    {
        Write(place, {"pick", "put", "step1", "step2", "whole_snd", kPotionTestStrike});
        CMiniGamePotion& game = StartGame();
        FadeInGame();
        return game;
    }
    // The name must be that of an ingredient in a started game, since the result of the cast is
    // dereferenced unchecked. The same holds for targets below.
    CMiniGamePotion::CInventoryItem& Item(const char* pName)
    {
        return *Engine::DynamicCast<CMiniGamePotion::CInventoryItem>(Played().FindItem(pName));
    }
    CMiniGamePotion::CQuestTarget& Target(const char* pName)
    {
        return *Engine::DynamicCast<CMiniGamePotion::CQuestTarget>(Played().FindItem(pName));
    }
    // Reads the flag from the place object and not from a game item, so it also works for "steam",
    // "lid" and "bubbles", which are neither ingredients nor targets.
    bool Hidden(const char* pName)
    {
        return FindObjectInPlace(*Played().GetPlace(), pName)->HasFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN);
    }
    int32_t Frame(const char* pName)
    {
        return Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(FindObjectInPlace(*Played().GetPlace(), pName))
            ->GetFrame();
    }
    // Picks the ingredient at its home and carries it to the point.
    void Carry(const char* pName, float x, float y)
    {
        const Engine::Geometry::CVector2 home = Item(pName).GetHome();
        ReleaseAt(home.x, home.y);
        PointAt(x, y);
        Advance();
    }
};

TEST(MiniGamePotionTest, LoadFindsChildrenFirstAndIngredientsBeforeTargets)
{
    CPotionTestWorld world;
    CMiniGamePotion& game = world.Open();
    std::vector<std::string> names;
    for (const auto& pItem : game.GetItems())
        names.emplace_back(pItem->GetObject()->GetName().CStr());
    for (const auto& pTarget : game.GetTargets())
        names.emplace_back(pTarget->GetObject()->GetName().CStr());
    EXPECT_EQ(names, (std::vector<std::string>{"herb", "salt", "root", "flask", "cauldron"}));
    EXPECT_TRUE(world.Item("herb").IsActive());
    EXPECT_TRUE(world.Item("salt").IsActive());
    // "root" has "salt" as its parent and stays inactive until "salt" has been served.
    EXPECT_FALSE(world.Item("root").IsActive());
    EXPECT_EQ(world.Item("root").GetParent().Get(), game.FindItem("salt"));
    EXPECT_EQ(world.Item("herb").GetParent().Get(), nullptr);
    // The sub-scene's two intervals are two steps of the flask; ingredients without a scene add none.
    EXPECT_EQ(world.Target("flask").GetTotalSteps(), 2);
    EXPECT_EQ(world.Item("herb").GetRemainingSteps(), 2);
    EXPECT_EQ(world.Target("cauldron").GetTotalSteps(), 0);
    EXPECT_FALSE(game.IsWon());
}

TEST(MiniGamePotionTest, TargetsNamingNoIngredientAreRefusedAtLoad)
{
    // The rows cover a name that is not in the place, a name that is there but belongs to a
    // target, and no names at all. The message gives the key that failed: with "salt" valid,
    // "nothing" is reported as 'PickupObject2', while a target without any name is reported for
    // 'PickupObject1'.
    const struct {
        const char* pFirst;
        const char* pSecond;
        const char* pMessage;
    } cases[] = {
        {"salt", "nothing", "CMiniGamePotion::Load(...) : FAILED : Target 'cauldron' has no ingredient for 'PickupObject2'"},
        {"flask", "", "CMiniGamePotion::Load(...) : FAILED : Target 'cauldron' has no ingredient for 'PickupObject1'"},
        {"", "", "CMiniGamePotion::Load(...) : FAILED : Target 'cauldron' has no ingredient for 'PickupObject1'"},
    };
    for (const auto& c : cases) {
        CPotionTestWorld world;
        SPotionTestPlace place;
        place.cauldronFirst = c.pFirst;
        place.cauldronSecond = c.pSecond;
        world.Write(place, {"pick"});
        EXPECT_EQ(TestSupport::ErrorOf([&] { world.StartGame(); }), c.pMessage) << c.pFirst << c.pSecond;
    }
}

TEST(MiniGamePotionTest, WithoutTargetsTheGameIsWonWhenTheFadeInEnds)
{
    CPotionTestWorld world;
    SPotionTestPlace place;
    place.bTargets = false;
    world.Write(place, {"pick"});
    CMiniGamePotion& game = world.StartGame();
    // One frame is not enough to win. With no targets there is nothing left to serve, yet the win
    // still waits for the fade-in.
    world.Advance();
    EXPECT_FALSE(game.IsWon());
    world.FadeInGame();
    EXPECT_TRUE(game.IsWon());
}

TEST(MiniGamePotionTest, CarryingPicksAndPutsBackOnRelease)
{
    {
        // Two frames: frame 1 while carried, 0 back home; the pickup sound on every pick; a press alone picks
        // nothing.
        CPotionTestWorld world;
        CMiniGamePotion& game = world.Open();
        world.PointAt(120, 120);
        world.m_app.LeftButton(true);
        world.Advance();
        EXPECT_FALSE(world.Item("herb").IsCarried());
        world.ReleaseAt(120, 120);
        EXPECT_TRUE(world.Item("herb").IsCarried());
        EXPECT_EQ(game.GetHeld().Get(), &world.Item("herb"));
        EXPECT_EQ(world.Frame("herb"), 1);
        EXPECT_FALSE(world.Hidden("herb"));
        world.PointAt(300, 400);
        world.Advance();
        // Without the offset the centre jumps to the cursor, and the polygon moves with it.
        EXPECT_EQ(world.Item("herb").GetPosition(), (Engine::Geometry::CVector2{300, 400}));
        EXPECT_TRUE(world.Item("herb").GetPolygon().ContainsPoint(300, 400));
        world.ReleaseAt(300, 400);
        EXPECT_FALSE(world.Item("herb").IsCarried());
        EXPECT_EQ(world.Frame("herb"), 0);
        EXPECT_EQ(world.Item("herb").GetPosition(), world.Item("herb").GetHome());
        EXPECT_TRUE(world.Item("herb").GetPolygon().ContainsPoint(120, 120));
        EXPECT_EQ(game.GetHeld().Get(), nullptr);
        // This second pick brings the count to 2 and leaves the herb in hand. The next release at
        // the same point therefore puts it back, so that the one at (220, 120) can pick "salt" as
        // the third.
        world.ReleaseAt(120, 120);
        EXPECT_EQ(world.OwnPlays("pick"), 2);

        // One frame: hidden at its place while carried, shown again when put back.
        world.ReleaseAt(120, 120);
        world.ReleaseAt(220, 120);
        EXPECT_TRUE(world.Item("salt").IsCarried());
        EXPECT_TRUE(world.Hidden("salt"));
        world.ReleaseAt(300, 400);
        EXPECT_FALSE(world.Hidden("salt"));
        EXPECT_EQ(world.OwnPlays("pick"), 3);
    }
    {
        // With the offset the grabbed point stays under the cursor.
        CPotionTestWorld world;
        SPotionTestPlace place;
        place.bHerbOffset = true;
        world.Open(place);
        world.ReleaseAt(110, 105);
        world.PointAt(310, 405);
        world.Advance();
        // The grab at (110, 105) is 10 left of and 15 above the centre (120, 120). With the cursor
        // at (310, 405) the centre is at (320, 420), and the 40 by 40 polygon reaches down to 440,
        // so it holds (325, 436).
        EXPECT_EQ(world.Item("herb").GetPosition(), (Engine::Geometry::CVector2{320, 420}));
        EXPECT_TRUE(world.Item("herb").GetPolygon().ContainsPoint(325, 436));
    }
}

TEST(MiniGamePotionTest, SmallMovesLeaveThePolygonAndTheLaterOfOverlappingIngredientsIsPicked)
{
    CPotionTestWorld world;
    SPotionTestPlace place;
    place.bRootOnSalt = true;
    // Without its parent "root" is active from the start. Otherwise "salt" would be the one
    // ingredient that could be picked at this point.
    place.bRootParent = false;
    CMiniGamePotion& game = world.Open(place);
    world.ReleaseAt(222, 120);
    EXPECT_EQ(game.GetHeld().Get(), &world.Item("root"));
    EXPECT_FALSE(world.Item("salt").IsCarried());

    CMiniGamePotion::CInventoryItem& root = world.Item("root");
    // A copy of the points, so that the later moves cannot change the values they are compared
    // with.
    const std::vector<Engine::Geometry::CVector3> before = root.GetPolygon().GetPoints();
    // A shift of 0.005 is too small to move the polygon and records a zero last move. The shift of
    // 5 below does move it, and the last move then reads -5, the old position minus the new one.
    root.MoveTo({root.GetPosition().x + 0.005f, root.GetPosition().y});
    EXPECT_EQ(root.GetPolygon().GetPoints()[0].x, before[0].x);
    EXPECT_EQ(root.GetLastMove(), (Engine::Geometry::CVector2{}));
    root.MoveTo({root.GetPosition().x + 5.0f, root.GetPosition().y});
    EXPECT_FLOAT_EQ(root.GetPolygon().GetPoints()[0].x, before[0].x + 5.0f);
    EXPECT_FLOAT_EQ(root.GetLastMove().x, -5.0f);
}

TEST(MiniGamePotionTest, ParentsGateClicksAndDropsAndHideWhileAChildIsCarried)
{
    for (const bool bHidesParent : {true, false}) {
        CPotionTestWorld world;
        SPotionTestPlace place;
        place.bFlaskParent = true;
        place.bSaltHidesParent = bHidesParent;
        // With two pictures "salt" stays in sight after being served, so any hiding seen below
        // comes from carrying its child "root".
        place.bSaltTwoFrames = true;
        world.Open(place);
        // "root" waits for "salt": no pick, no sound.
        world.ReleaseAt(320, 120);
        EXPECT_FALSE(world.Item("root").IsCarried());
        EXPECT_EQ(world.OwnPlays("pick"), 0);
        // "flask" waits for "cauldron": the herb goes home.
        world.Carry("herb", 450, 350);
        world.ReleaseAt(450, 350);
        EXPECT_FALSE(world.Item("herb").IsUsed());
        EXPECT_FALSE(world.Item("herb").IsCarried());
        EXPECT_EQ(world.Item("herb").GetPosition(), world.Item("herb").GetHome());
        EXPECT_EQ(world.OwnPlays("put"), 0);

        // Served to the cauldron, "salt" is complete (and in sight) and lets "root" be picked.
        world.Carry("salt", 650, 350);
        world.ReleaseAt(650, 350);
        ASSERT_TRUE(world.Item("salt").IsComplete());
        // "salt" must be visible before the pick, or the checks of hiding and showing it again
        // would prove nothing.
        ASSERT_FALSE(world.Hidden("salt"));
        world.ReleaseAt(320, 120);
        EXPECT_TRUE(world.Item("root").IsCarried());
        EXPECT_EQ(world.Hidden("salt"), bHidesParent);
        // Nothing lies at this point, so "root" goes home and its parent comes back into sight,
        // where it was hidden at all.
        world.ReleaseAt(100, 400);
        EXPECT_FALSE(world.Hidden("salt"));
    }
}

TEST(MiniGamePotionTest, ServingUsesTheExpectedIngredientAndEverythingElseGoesHome)
{
    CPotionTestWorld world;
    CMiniGamePotion& game = world.Open();
    // Not expected by the cauldron: home again, unused.
    world.Carry("herb", 650, 350);
    world.ReleaseAt(650, 350);
    EXPECT_FALSE(world.Item("herb").IsUsed());
    EXPECT_EQ(world.Frame("herb"), 0);
    EXPECT_EQ(world.Item("herb").GetPosition(), world.Item("herb").GetHome());

    world.Carry("salt", 650, 350);
    world.ReleaseAt(650, 350);
    EXPECT_EQ(world.OwnPlays("put"), 1);
    EXPECT_TRUE(world.Item("salt").IsComplete());
    EXPECT_FALSE(world.Item("salt").IsCarried());
    EXPECT_EQ(world.Item("salt").GetPosition(), world.Item("salt").GetHome());
    EXPECT_EQ(game.GetHeld().Get(), nullptr);
    // The target and its children show; the serve effects apply at once, a missing name is skipped.
    EXPECT_FALSE(world.Hidden("cauldron"));
    EXPECT_FALSE(world.Hidden("bubbles"));
    EXPECT_FALSE(world.Hidden("steam"));
    EXPECT_TRUE(world.Hidden("lid"));
    // The index counts from 0, so 1 means that the target now waits for "root", its
    // 'PickupObject2'.
    EXPECT_EQ(world.Target("cauldron").GetIndex(), 1);
    EXPECT_TRUE(world.Item("root").IsActive());
    // The target is done only once its last ingredient has been served too.
    world.Advance();
    EXPECT_FALSE(world.Target("cauldron").IsComplete());
    world.Carry("root", 650, 350);
    world.ReleaseAt(650, 350);
    EXPECT_TRUE(world.Item("root").IsComplete());
    world.Advance();
    EXPECT_TRUE(world.Target("cauldron").IsComplete());
}

// A target is done when its last ingredient has been served whole, whatever the ingredients' scenes: one ingredient
// without a scene, and an ingredient of two scene steps before another. Each serving is a list of drops on the
// cauldron (the ingredient carried there from its home, or, when it is carried still, dropped again).
TEST(MiniGamePotionTest, ATargetIsDoneWhenItsLastIngredientIsServedWhole)
{
    const struct {
        const char* pFirst;
        const char* pSecond;
        std::vector<const char*> drops;
    } rows[] = {{"salt", "", {"salt"}}, {"herb", "salt", {"herb", "herb", "salt"}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.pFirst) + " " + row.pSecond);
        CPotionTestWorld world;
        SPotionTestPlace place;
        place.cauldronFirst = row.pFirst;
        place.cauldronSecond = row.pSecond;
        world.Open(place);
        CMiniGamePotion::CQuestTarget& cauldron = world.Target("cauldron");
        for (const char* pDrop : row.drops) {
            EXPECT_FALSE(cauldron.IsComplete()) << "before " << pDrop;
            if (!world.Item(pDrop).IsCarried())
                world.Carry(pDrop, 650, 350);
            world.ReleaseAt(650, 350);
            EXPECT_TRUE(world.Item(pDrop).IsUsed() || world.Item(pDrop).IsComplete()) << pDrop;
            // Slightly longer than the one-second step, so the scene has ended before the next
            // drop, which a running step would refuse.
            world.AdvanceSeconds(1.125);
        }
        EXPECT_TRUE(cauldron.IsComplete());
        // The index stays on the last ingredient and does not run past it: 0 with one ingredient,
        // 1 with two, even though the target is complete.
        EXPECT_EQ(cauldron.GetIndex(), row.pSecond[0] != '\0' ? 1 : 0);
    }
}

TEST(MiniGamePotionTest, AConvexTestOfANonConvexTargetFailsWithItsNames)
{
    CPotionTestWorld world;
    SPotionTestPlace place;
    place.bFlaskConvex = false;
    // The place still loads. The outline's shape matters when a drop is tested against it, and the
    // error then names the object and its layer.
    world.Open(place);
    world.Carry("herb", 450, 350);
    EXPECT_EQ(TestSupport::ErrorOf([&] { world.ReleaseAt(450, 350); }),
              "Полигон не выпуклый в 'flask', слой 'bg'");
}

TEST(MiniGamePotionTest, ScenesPlayStepByStepAndStruckOutTargetsWin)
{
    CPotionTestWorld world;
    CMiniGamePotion& game = world.Open();
    CMiniGamePotion::CQuestTarget& flask = world.Target("flask");
    world.Carry("herb", 450, 350);
    world.ReleaseAt(450, 350);
    ASSERT_TRUE(flask.GetSceneTween());
    EXPECT_FLOAT_EQ(flask.GetSceneTween()->m_fFrom, 0.0f);
    EXPECT_FLOAT_EQ(flask.GetSceneTween()->m_fTo, 1.0f);
    EXPECT_EQ(world.OwnPlays("step1"), 1);
    EXPECT_TRUE(world.Item("herb").IsUsed());
    // A running step refuses the next drop.
    world.ReleaseAt(450, 350);
    // The sum covers both sounds, so it would show the first step starting over as well as the
    // second starting early.
    EXPECT_EQ(world.OwnPlays("step1") + world.OwnPlays("step2"), 1);
    world.AdvanceSeconds(1.125);
    EXPECT_FALSE(flask.GetSceneTween());
    EXPECT_EQ(flask.GetStepsDone(), 1);
    EXPECT_FALSE(world.Item("herb").IsUsed());
    EXPECT_TRUE(world.Item("herb").IsCarried());

    // The next interval is named after the target's steps.
    world.ReleaseAt(450, 350);
    ASSERT_TRUE(flask.GetSceneTween());
    EXPECT_FLOAT_EQ(flask.GetSceneTween()->m_fFrom, 1.0f);
    EXPECT_FLOAT_EQ(flask.GetSceneTween()->m_fTo, 2.0f);
    EXPECT_EQ(world.OwnPlays("step2"), 1);
    // Without deferring, the herb is complete as soon as its last step starts, while the flask is
    // complete only after that step has played out.
    EXPECT_TRUE(world.Item("herb").IsComplete());
    world.AdvanceSeconds(1.125);
    EXPECT_TRUE(flask.IsComplete());
    EXPECT_EQ(world.OwnPlays(kPotionTestStrike), 1);

    // The stroke grows over 1 s with easing out.
    world.AdvanceSeconds(0.5);
    EXPECT_GT(flask.GetStrikeProgress(), 0.5f);
    EXPECT_LT(flask.GetStrikeProgress(), 1.0f);
    EXPECT_EQ(world.OwnPlays(kPotionTestStrike), 1);
    // The other target can be served while the first stroke is still growing.
    world.Carry("salt", 650, 350);
    world.ReleaseAt(650, 350);
    world.Carry("root", 650, 350);
    world.ReleaseAt(650, 350);
    // Everything has been served by now, but the win waits for the strokes. The 1.25 s below leave
    // room for the one-second stroke of "cauldron", the later of the two.
    EXPECT_FALSE(game.IsWon());
    world.AdvanceSeconds(1.25);
    EXPECT_FLOAT_EQ(flask.GetStrikeProgress(), 1.0f);
    EXPECT_FLOAT_EQ(world.Target("cauldron").GetStrikeProgress(), 1.0f);
    EXPECT_TRUE(game.IsWon());
}

TEST(MiniGamePotionTest, WholeScenesAndDeferredServeEffects)
{
    {
        CPotionTestWorld world;
        SPotionTestPlace place;
        place.bHerbWholeScene = true;
        world.Open(place);
        CMiniGamePotion::CQuestTarget& flask = world.Target("flask");
        // A scene without intervals counts as one step, so a single drop plays it from start to
        // end and completes the herb.
        EXPECT_EQ(flask.GetTotalSteps(), 1);
        world.Carry("herb", 450, 350);
        world.ReleaseAt(450, 350);
        ASSERT_TRUE(flask.GetSceneTween());
        EXPECT_FLOAT_EQ(flask.GetSceneTween()->m_fTo, 1.0f);
        EXPECT_EQ(world.OwnPlays("whole_snd"), 1);
        EXPECT_TRUE(world.Item("herb").IsComplete());
        world.AdvanceSeconds(1.125);
        EXPECT_TRUE(flask.IsComplete());
    }
    {
        CPotionTestWorld world;
        SPotionTestPlace place;
        place.bHerbDefers = true;
        world.Open(place);
        world.Carry("herb", 450, 350);
        world.ReleaseAt(450, 350);
        EXPECT_TRUE(world.Hidden("steam"));
        EXPECT_FALSE(world.Hidden("lid"));
        // Here the first drop changes neither "steam" nor "lid". Both change, and the herb becomes
        // complete and inactive, after the second step has ended, whereas a herb that does not
        // defer is complete once that step begins.
        EXPECT_FALSE(world.Item("herb").IsComplete());
        // The effects wait for the end of the ingredient's last step.
        world.AdvanceSeconds(1.125);
        EXPECT_TRUE(world.Hidden("steam"));
        EXPECT_FALSE(world.Item("herb").IsComplete());
        EXPECT_TRUE(world.Item("herb").IsCarried());
        world.ReleaseAt(450, 350);
        world.AdvanceSeconds(1.125);
        EXPECT_FALSE(world.Hidden("steam"));
        EXPECT_TRUE(world.Hidden("lid"));
        EXPECT_TRUE(world.Item("herb").IsComplete());
        EXPECT_FALSE(world.Item("herb").IsActive());
    }
}

}  // namespace
