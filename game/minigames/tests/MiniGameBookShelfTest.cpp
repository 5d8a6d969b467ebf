/*
 * Plays the box-shelf mini-game through its harness and checks open states, tweens, sound counts
 * and the win. A list of SBookShelfBox describes the board, BookShelfPlace turns it into place
 * bytes, and StartShelf opens, starts and fades in the game before a test clicks. Clicks are
 * ignored while a box moves, so a test that needs a second click taken lets the boxes rest first.
 * The tests of random picks also call PickRandomBoxes directly, seeding the mini-games' generator
 * beforehand to make the draws repeatable.
 */
#include "game/minigames/MiniGameBookShelf.h"
#include "game/minigames/MiniGameRandom.h"
#include "game/minigames/tests/MiniGameSequenceFixture.h"

#include "engine/core/Random.h"
#include "engine/scene/Tween.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

const char* const kBookShelfMove = "chapter5/location_in_notary_office/minigame_box_move";
const char* const kBookShelfFinal = "chapter5/location_in_notary_office/minigame_box_move_final";
// The Russian text says that the number of random shelves must not exceed the number of children.
// It is compared whole, so a change of wording in the game has to be made here too.
const char* const kBookShelfGuard = "Количество рандомных полок не должно превышать количество потомков!";

// One box of a test board. Children are linked by name, and a box may name itself; nRandomCount
// reaches the place only when bRandom is set.
struct SBookShelfBox {
    SBookShelfBox(std::string sName, bool bInitOpen, bool bRandomChild = false, int32_t nCount = 0,
                  std::vector<std::string> linked = {})
        : name(std::move(sName)), bOpen(bInitOpen), bRandom(bRandomChild), nRandomCount(nCount),
          children(std::move(linked))
    {
    }
    std::string name;
    bool bOpen;
    bool bRandom;
    int32_t nRandomCount;
    std::vector<std::string> children;
};

// Boxes of 100 x 100 in a row from (100, 100), 150 apart; each box's sub-scene "<name>_anim" has "open" over its
// first second and "close" over its second; "final_action" lasts a second.
std::vector<uint8_t> BookShelfPlace(const std::vector<SBookShelfBox>& boxes, bool bBackground = true,
                                    bool bClip = true)
{
    TestSupport::CPlaceBuilder place;
    if (bBackground) {
        place.Layer("bg");
        place.Object("workspace").Sprite(0).Size(924.0f, 600.0f);
        // The clip lives in the "bg" layer, so bClip has no effect when bBackground is false.
        if (bClip)
            place.Object("clip").Sprite(0).At(10.0f, 10.0f).Size(900.0f, 580.0f);
    }
    place.Layer("objects");
    for (size_t i = 0; i < boxes.size(); ++i) {
        const SBookShelfBox& box = boxes[i];
        const std::string anim = box.name + "_anim";
        place.Object(box.name.c_str()).Sprite(0).At(100.0f + 150.0f * static_cast<float>(i), 100.0f);
        place.Size(100.0f, 100.0f);
        place.String("SubSceneName", anim.c_str()).Bool("InitOpen", box.bOpen);
        if (box.bRandom)
            place.Bool("RandomChild", true).Int("NumberOfRandomChilds", box.nRandomCount);
        // The property numbers start at 1: the first child is written as "ChildName1", the second
        // as "ChildName2".
        for (size_t n = 0; n < box.children.size(); ++n)
            place.String(("ChildName" + std::to_string(n + 1)).c_str(), box.children[n].c_str());
    }
    for (const SBookShelfBox& box : boxes) {
        const std::string anim = box.name + "_anim";
        place.SubScene(anim.c_str(), 10.0);
        // Five units of place time make one second here: the interval from 5 to 10 comes back in
        // the tween as 1 to 2.
        AddSequenceInterval(place, anim.c_str(), "open", 0.0, 5.0);
        AddSequenceInterval(place, anim.c_str(), "close", 5.0, 10.0);
    }
    place.SubScene("final_action", 5.0);
    return place.Bytes();
}

class BookShelfGame : public ::testing::Test, public CSequenceGameHarness {
protected:
    // Returns only after the fade in, so a test can click straight away.
    CMiniGameBookShelf& StartShelf(const std::vector<SBookShelfBox>& boxes)
    {
        OpenSequenceGame("CMiniGameBookShelf", BookShelfPlace(boxes), {kBookShelfMove, kBookShelfFinal}, {});
        CMiniGameBookShelf& game = StartSequenceGame<CMiniGameBookShelf>();
        FadeInGame();
        return game;
    }
    // A click in the middle of the box at the index.
    void ClickBox(size_t nIndex) { ClickAt(150.0f + 150.0f * static_cast<float>(nIndex), 150.0f); }
    bool Open(const CMiniGameBookShelf& game, size_t nIndex) const { return game.GetBoxes()[nIndex]->IsOpen(); }
    // Steps until no box moves. The limit of 100 steps ends the loop even if a box never comes to
    // rest, so callers must still check the state they rely on.
    void RestBoxes(CMiniGameBookShelf& game)
    {
        for (int i = 0; i < 100 && std::any_of(game.GetBoxes().begin(), game.GetBoxes().end(),
                                               [](const auto& pBox) { return pBox->IsMoving(); });
             ++i)
            StepGame();
    }
};

// Box "a" is linked to "c", "b" starts open and has no link, and "d" stays closed. With "d" closed
// the board is not complete after the first click, so the final action does not get in the way of
// the later ones.
TEST_F(BookShelfGame, AClickTogglesTheFirstRestingBoxAndItsChildrenWhileMovingBoxesBlockClicks)
{
    CMiniGameBookShelf& game =
        StartShelf({{"a", false, false, 0, {"c"}}, {"b", true}, {"c", false}, {"d", false}});
    EXPECT_EQ(game.GetBoxes()[0]->GetChildren(), std::vector<CMiniGameBookShelf::CBox*>{game.GetBoxes()[2].Get()});
    ClickBox(0);
    EXPECT_TRUE(Open(game, 0));
    EXPECT_TRUE(Open(game, 2));
    EXPECT_TRUE(Open(game, 1));
    EXPECT_FALSE(Open(game, 3));
    // Two boxes moved, yet the sound played once: it counts clicks taken, not boxes toggled.
    EXPECT_EQ(Plays("CMiniGameBookShelf", kBookShelfMove), 1);
    // The "open" interval from its start: 0 to 1 second.
    ASSERT_TRUE(game.GetBoxes()[0]->GetTween());
    EXPECT_FLOAT_EQ(game.GetBoxes()[0]->GetTween()->m_fFrom, 0.0f);
    EXPECT_FLOAT_EQ(game.GetBoxes()[0]->GetTween()->m_fTo, 1.0f);

    // While a box moves no click is taken, also on a resting box.
    ClickBox(3);
    EXPECT_FALSE(Open(game, 3));
    EXPECT_EQ(Plays("CMiniGameBookShelf", kBookShelfMove), 1);
    // Without this the next click would be ignored like the one before it.
    RestBoxes(game);
    // The sub-scene stands at the end of the interval.
    EXPECT_DOUBLE_EQ(game.GetPlace()->GetScene()->GetTime().dTime, 1.0);
    ClickBox(3);
    EXPECT_TRUE(Open(game, 3));
    EXPECT_EQ(Plays("CMiniGameBookShelf", kBookShelfMove), 2);
}

// The click toggles "a" from closed to open, then its child, again "a", back to closed. The second
// toggle replaces the first one's tween, which is why the "close" interval plays on a box that was
// closed all along.
TEST_F(BookShelfGame, ASelfLinkedBoxEndsInItsFormerStateReplayingThatInterval)
{
    CMiniGameBookShelf& game = StartShelf({{"a", false, false, 0, {"a"}}, {"b", false}});
    ClickBox(0);
    EXPECT_FALSE(Open(game, 0));
    ASSERT_TRUE(game.GetBoxes()[0]->GetTween());
    // The second toggle's tween: "close" from its start (1 s) to its end (2 s).
    EXPECT_FLOAT_EQ(game.GetBoxes()[0]->GetTween()->m_fFrom, 1.0f);
    EXPECT_FLOAT_EQ(game.GetBoxes()[0]->GetTween()->m_fTo, 2.0f);
}

TEST_F(BookShelfGame, RandomPicksNeverTakeTheClickedBoxOrItsChildren)
{
    for (uint32_t nSeed = 1; nSeed <= 40; ++nSeed) {
        SeedMiniGameRandom(nSeed);
        // Picks 2 from the indices 0 to 4 without 1 and 3, which leaves 0, 2 and 4. The repeated 3
        // must not count as another box.
        std::vector<int32_t> picked = CMiniGameBookShelf::PickRandomBoxes(2, 4, {1, 3, 3});
        // Sorting puts equal picks side by side, where adjacent_find can see them.
        std::sort(picked.begin(), picked.end());
        EXPECT_EQ(picked.size(), 2u);
        EXPECT_TRUE(std::adjacent_find(picked.begin(), picked.end()) == picked.end());
        for (int32_t nIndex : picked)
            EXPECT_TRUE(nIndex == 0 || nIndex == 2 || nIndex == 4) << nIndex;
    }
    // One box in all: the candidate is 0 without a draw.
    SeedMiniGameRandom(9);
    EXPECT_EQ(CMiniGameBookShelf::PickRandomBoxes(1, 0, {}), std::vector<int32_t>{0});
    // A second generator with the same seed shows whether a number was used up: the next values
    // agree only if the pick drew none.
    Engine::CRandom fresh(9);
    EXPECT_EQ(MiniGameRandom().Next(), fresh.Next());

    // In the game: the random box toggles itself, its child and one of the two others.
    CMiniGameBookShelf& game = StartShelf({{"a", false, true, 1, {"b"}}, {"b", false}, {"c", false}, {"d", false}});
    ClickBox(0);
    EXPECT_TRUE(Open(game, 0) && Open(game, 1));
    // Both boxes started closed, so differing states mean that exactly one of them was picked.
    EXPECT_NE(Open(game, 2), Open(game, 3));
}

// A count must be at least 1 and at most the number of boxes left once the distinct excluded ones
// are gone. With a largest index of 3 and {0, 1, 1} excluded, two of four boxes are left: a count
// of 3 is refused and 2 is accepted.
TEST_F(BookShelfGame, RandomCountsBeyondTheBoxesLeftAreRefused)
{
    const struct {
        int32_t nCount;
        int32_t nLargest;
        std::vector<int32_t> excluded;
        bool bRefused;
    } cases[] = {{0, 3, {0}, true},    {-1, 3, {0}, true},       {1, 0, {0, 0}, true},
                 {3, 3, {0, 1, 1}, true}, {2, 3, {0, 1, 1}, false}, {3, 3, {0}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nCount);
        SeedMiniGameRandom(3);
        const std::string error =
            TestSupport::ErrorOf([&] { CMiniGameBookShelf::PickRandomBoxes(c.nCount, c.nLargest, c.excluded); });
        EXPECT_EQ(error, c.bRefused ? kBookShelfGuard : "");
    }
    // The only box, random, linked to itself, with a count of 1: the click fails instead of drawing forever.
    CMiniGameBookShelf& game = StartShelf({{"a", false, true, 1, {"a"}}});
    (void)game;
    // The same situation as the case {1, 0, {0, 0}}: the clicked box and its child are both index
    // 0, so no candidate is left.
    EXPECT_EQ(TestSupport::ErrorOf([&] { ClickBox(0); }), kBookShelfGuard);
}

TEST_F(BookShelfGame, TheFinalActionWaitsForTheLastBoxAndThenCompletes)
{
    // "b" is already open, so opening "a" completes the board with one click.
    CMiniGameBookShelf& game = StartShelf({{"a", false}, {"b", true}});
    ClickBox(0);
    EXPECT_FALSE(game.GetFinalTween());
    EXPECT_EQ(Plays("CMiniGameBookShelf", kBookShelfFinal), 0);
    // A second of movement: the final animation starts once the box has come to rest, not before.
    StepGame(15);
    EXPECT_FALSE(game.GetFinalTween());
    // A few spare steps, so the test does not depend on the exact step in which the box comes to
    // rest.
    for (int i = 0; i < 5 && !game.GetFinalTween(); ++i)
        StepGame();
    ASSERT_TRUE(game.GetFinalTween());
    EXPECT_FALSE(game.GetBoxes()[0]->IsMoving());
    EXPECT_EQ(Plays("CMiniGameBookShelf", kBookShelfFinal), 1);
    // No click while it plays.
    ClickBox(1);
    // "b" was open from the start, and a click taken would have closed it.
    EXPECT_TRUE(Open(game, 1));
    EXPECT_FALSE(game.IsWon());
    for (int i = 0; i < 40 && !game.IsWon(); ++i)
        StepGame();
    EXPECT_TRUE(game.IsWon());
    // The tween is dropped with the win, and the count below shows that the final sound was not
    // started again.
    EXPECT_FALSE(game.GetFinalTween());
    EXPECT_EQ(Plays("CMiniGameBookShelf", kBookShelfFinal), 1);
}

TEST_F(BookShelfGame, ABoardWithoutItsBackgroundOrClipFailsToLoad)
{
    const struct {
        bool bBackground;
        bool bClip;
        const char* pError;
    } cases[] = {{false, false, "Can't find layer 'bg' in place file 'place/chapter1/sequence_game.place'"},
                 {true, false,
                  "Can't find object 'clip' in place layer 'bg' in place file 'place/chapter1/sequence_game.place'"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pError);
        // Each case gets a harness of its own, because its board differs and its start is meant to
        // fail.
        CSequenceGameHarness world;
        world.OpenSequenceGame("CMiniGameBookShelf", BookShelfPlace({{"a", false}}, c.bBackground, c.bClip),
                               {kBookShelfMove, kBookShelfFinal}, {});
        // Only the start is watched for the error: opening the content has to succeed even with
        // the incomplete place.
        EXPECT_EQ(TestSupport::ErrorOf([&] { world.StartSequenceGame<CMiniGameBookShelf>(); }), c.pError);
    }
}

}  // namespace
