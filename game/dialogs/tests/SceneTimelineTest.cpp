/*
 * Checks the timeline of sub-scenes that a game state carries, and helpers for poses, tween
 * groups, rectangles, index lookups and file holders. A timeline entry is added by name, takes its
 * start from the first update after that, poses its place's scene at the elapsed time and is
 * marked finished once its duration is reached; a separate call removes it. The tests drive the
 * clock by hand and read the pose back from the scene's time, which the entries of one place
 * share. The file lookups need content on disk, so they run on the screen fixture.
 */
#include "engine/app/GameState.h"
#include "engine/core/Rect.h"
#include "engine/core/ValueHelpers.h"
#include "engine/graphics/sprites/SprFileManager.h"
#include "engine/scene/Scene.h"
#include "game/dialogs/screens/SceneTimeline.h"
#include "game/dialogs/screens/ScreenFiles.h"
#include "game/dialogs/screens/ScreenView.h"
#include "game/dialogs/screens/TweenGroup.h"
#include "game/dialogs/tests/ScreenFixture.h"
#include "sdk/place/PlaceFileManager.h"
#include "tests/support/PlaceBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Engine::CRefPtr;

// A bare state that carries a timeline.
class CTimelineState : public Engine::CGameState {
public:
    // There is no application behind it and its own Update does nothing: the tests advance the
    // timeline through CSceneTimeline.
    CTimelineState() : CGameState(nullptr) {}
    void Update(double, double) override {}
    void Render() override {}
    void Load() override {}
};

// A place "place/timeline.place" whose scene runs at 4 units a second, with sub-scenes of the given lengths in
// seconds.
class CTimelinePlace {
public:
    explicit CTimelinePlace(const std::vector<std::pair<const char*, double>>& subScenes)
        : m_builder(nullptr, "place/timeline.place")
    {
        Scene().GetTime().fScale = 4.0f;
        // Lengths are stored in scene units, so 2 seconds become 8 units at this rate; the
        // durations read back are divided by it again.
        for (const auto& [pName, dSeconds] : subScenes)
            m_builder.SubScene(pName, dSeconds * 4.0);
    }
    PlaceSDK::CPlaceFile& File() const { return *m_builder.File(); }
    Engine::Scene::CScene& Scene() const { return *m_builder.File()->GetScene(); }
    // The time the scene was last posed at.
    double Pose() const { return Scene().GetTime().dTime; }

private:
    TestSupport::CPlaceBuilder m_builder;
};

std::vector<std::string> TimelineNames(const Engine::CGameState& state)
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < state.GetTimeline().size(); ++i)
        names.emplace_back(CSceneTimeline::GetEntry(state, i).GetName().CStr());
    return names;
}

TEST(SceneTimeline, AnEntryPosesItsElapsedTimeAndFinishesWithoutAPoseOnceItsDurationIsReached)
{
    CTimelinePlace place({{"walk", 2.0}});
    CRefPtr<CTimelineState> state(new CTimelineState());
    CSceneTimeline::AddEntry(*state, "walk", place.File());
    const CSceneTimelineEntry& entry = CSceneTimeline::GetEntry(*state, 0);
    EXPECT_EQ(entry.GetDuration(), 2.0);
    EXPECT_TRUE(entry.IsRestartPending());
    EXPECT_EQ(entry.GetPlaceFile(), &place.File());

    struct SStep {
        double dNow;
        double dPose;
        bool bFinished;
    };
    // The first update sets the start, so 10.0 counts as 0 elapsed. At 12.0 the 2 seconds are
    // reached: the entry is finished and the scene stays at 1.5, the last pose before the end,
    // instead of moving to 2.0.
    const SStep steps[] = {{10.0, 0.0, false}, {10.5, 0.5, false}, {11.5, 1.5, false},
                           {12.0, 1.5, true},  {13.0, 1.5, true}};
    for (const SStep& step : steps) {
        SCOPED_TRACE(step.dNow);
        CSceneTimeline::Update(*state, step.dNow);
        EXPECT_DOUBLE_EQ(place.Pose(), step.dPose);
        EXPECT_EQ(entry.IsFinished(), step.bFinished);
    }
    // A finished entry keeps its elapsed time and stays until it is removed.
    EXPECT_DOUBLE_EQ(entry.GetElapsed(), 2.0);
    EXPECT_TRUE(CSceneTimeline::HasEntry(*state, "walk"));
    // The reference taken above points at an entry of the timeline, so it is not read past this
    // call.
    CSceneTimeline::RemoveFinished(*state);
    EXPECT_TRUE(state->GetTimeline().empty());
}

TEST(SceneTimeline, HasEntryMatchesWholeNamesInTheirCaseAndOnlyANullNameFindsAnUnnamedEntry)
{
    CTimelinePlace place({{"ab", 1.0}, {"", 1.0}});
    CRefPtr<CTimelineState> state(new CTimelineState());
    CSceneTimeline::AddEntry(*state, "ab", place.File());
    struct SCase {
        const char* pName;
        bool bFound;
    };
    // A prefix, a longer name and another case miss. The null name misses too while the one entry
    // has a name; further down it finds the second entry.
    const SCase named[] = {{"ab", true}, {"a", false}, {"abc", false}, {"AB", false}, {"", false}, {nullptr, false}};
    for (const SCase& c : named)
        EXPECT_EQ(CSceneTimeline::HasEntry(*state, c.pName), c.bFound) << (c.pName ? c.pName : "(null)");

    // The unnamed sub-scene runs as a plain timer.
    CSceneTimeline::AddEntry(*state, "", place.File());
    EXPECT_TRUE(CSceneTimeline::HasEntry(*state, nullptr));
    EXPECT_FALSE(CSceneTimeline::HasEntry(*state, ""));
    CSceneTimeline::Update(*state, 3.0);
    CSceneTimeline::Update(*state, 3.5);
    EXPECT_DOUBLE_EQ(CSceneTimeline::GetEntry(*state, 1).GetElapsed(), 0.5);
}

TEST(SceneTimeline, RemoveFinishedDropsFinishedNeighboursAndKeepsTheOrderOfTheRest)
{
    CTimelinePlace place({{"short1", 1.0}, {"short2", 1.0}, {"long1", 5.0}, {"short3", 1.0}, {"long2", 5.0}});
    CRefPtr<CTimelineState> state(new CTimelineState());
    for (const char* pName : {"short1", "short2", "long1", "short3", "long2"})
        CSceneTimeline::AddEntry(*state, pName, place.File());
    // Starts the five entries at 0, so the three short ones finish together at 1.0. short1 and
    // short2 are neighbours: a removal that stepped on after erasing would skip short2.
    CSceneTimeline::Update(*state, 0.0);
    CSceneTimeline::RemoveFinished(*state);
    EXPECT_EQ(state->GetTimeline().size(), 5u);
    CSceneTimeline::Update(*state, 1.0);
    CSceneTimeline::RemoveFinished(*state);
    EXPECT_EQ(TimelineNames(*state), (std::vector<std::string>{"long1", "long2"}));
}

TEST(SceneTimeline, AMissingSubSceneThrowsAndLeavesTheTimelineAndThePoseAlone)
{
    CTimelinePlace place({{"walk", 2.0}});
    CRefPtr<CTimelineState> state(new CTimelineState());
    CSceneTimeline::AddEntry(*state, "walk", place.File());
    // Moves the scene to 2.0 first, so that a failing call that still posed it would show at the
    // end: SetSubSceneToStart would have left 0.
    SetSubSceneToEnd("walk", place.File());
    const std::string expected = "Scene 'Walk' not found in Place file 'place/timeline.place'";
    EXPECT_EQ(ErrorOf([&] { CSceneTimeline::AddEntry(*state, "Walk", place.File()); }), expected);
    EXPECT_EQ(TimelineNames(*state), std::vector<std::string>{"walk"});
    EXPECT_EQ(ErrorOf([&] { SetSubSceneToStart("Walk", place.File()); }), expected);
    EXPECT_EQ(ErrorOf([&] { SetSubSceneToEnd("Walk", place.File()); }), expected);
    EXPECT_DOUBLE_EQ(place.Pose(), 2.0);
    EXPECT_EQ(ErrorOf([&] { GetPlaceSubSceneDuration(place.File(), "run"); }),
              "Scene 'run' not found in Place file 'place/timeline.place'");
}

TEST(SceneTimeline, ThePosesSetASubSceneToItsLengthOverTheRateOrToZero)
{
    CTimelinePlace place({{"open", 2.5}, {"close", 1.0}});
    EXPECT_DOUBLE_EQ(GetPlaceSubSceneDuration(place.File(), "open"), 2.5);
    EXPECT_TRUE(HasPlaceSubScene(place.File(), "close"));
    EXPECT_FALSE(HasPlaceSubScene(place.File(), "Close"));
    // The sub-scene is 2.5 * 4 = 10 units long and ends at 10 / 4 = 2.5. Going to the end first
    // gives the return to 0 something to change.
    SetSubSceneToEnd("open", place.File());
    EXPECT_DOUBLE_EQ(place.Pose(), 2.5);
    SetSubSceneToStart("open", place.File());
    EXPECT_DOUBLE_EQ(place.Pose(), 0.0);
    SetSubSceneToEnd("close", place.File());
    EXPECT_DOUBLE_EQ(place.Pose(), 1.0);
}

TEST(SceneTimeline, DestroyingTheStateReleasesItsEntriesAndTheirPlaces)
{
    CTimelinePlace place({{"walk", 2.0}});
    const int32_t nBefore = place.File().GetRefCount();
    CRefPtr<CTimelineState> state(new CTimelineState());
    CSceneTimeline::AddEntry(*state, "walk", place.File());
    CSceneTimeline::AddEntry(*state, "walk", place.File());
    // Two entries of the same name are accepted, and each holds its own reference to the place.
    EXPECT_EQ(place.File().GetRefCount(), nBefore + 2);
    // This has to be a weak pointer: a counted one would keep the entry, and with it a reference
    // to the place, alive past the state.
    Engine::CWeakPtr<CSceneTimelineEntry> pEntry(&CSceneTimeline::GetEntry(*state, 0));
    state = nullptr;
    EXPECT_FALSE(pEntry.IsLive());
    EXPECT_EQ(place.File().GetRefCount(), nBefore);
}

TEST(TweenGroup, AGroupStartsAfterItsParentOrAtItsDelayAndPassesUpdatesOn)
{
    CRefPtr<CTweenGroup> root(new CTweenGroup(nullptr, 7.0));
    EXPECT_EQ(root->GetType(), CTweenGroup::GetStaticType());
    EXPECT_EQ(CTweenGroup::GetStaticType()->m_pPrimaryBase, Engine::CTweenNode::GetStaticType());
    EXPECT_EQ(root->m_dStartTime, 7.0);
    EXPECT_EQ(root->GetElapsed(), 0.0);
    root->Update(10.0, 0.5);
    CRefPtr<CTweenGroup> child(new CTweenGroup(root, 1.5));
    // The delay counts from the parent's current time, 10 + 1.5 = 11.5, and not from the parent's
    // start at 7.
    EXPECT_EQ(child->m_dStartTime, 11.5);
    EXPECT_EQ(root->GetChildren(), std::vector<Engine::CTweenNode*>{child.Get()});
    // A tween under the child runs on the root's clock: from 11 to 13.
    CRefPtr<Engine::CTweenInterval> tween(new Engine::CTweenInterval(child, 1.0, 2.0));
    // The child's own start at 11.5 plays no part: 10 + 1 = 11.
    EXPECT_EQ(tween->m_dStartTime, 11.0);
    root->Update(10.5, 0.5);
    // The child has not reached its start at 11.5 yet, but passes the update on anyway.
    EXPECT_EQ(tween->m_dCurrentTime, 10.5);
    EXPECT_FALSE(tween->IsRunning());
    root->Update(13.0, 2.5);
    // The end at 11 + 2 = 13 still counts as running.
    EXPECT_TRUE(tween->IsRunning());

    // An accumulating root adds up its steps from its start.
    CRefPtr<CTweenGroup> game(new CTweenGroup(true, 0.0));
    // The steps alone count, 0.25 + 0.25 = 0.5, although the times passed in go from 100 back to
    // 3.
    game->Advance(100.0, 0.25);
    game->Advance(3.0, 0.25);
    EXPECT_EQ(game->GetElapsed(), 0.5);
}

TEST(ScreenView, ShiftPointAnchorMovesTheRectangleOntoThePointAndIndexOfIntFindsTheFirst)
{
    // Left, top, right and bottom: 20 wide and 30 high, a size both moves keep while the top left
    // corner lands on the point.
    Engine::Geometry::CRect rect{10.0f, 20.0f, 30.0f, 50.0f};
    ShiftPointAnchor(rect, Engine::Geometry::CVector2(0.0f, 0.0f));
    EXPECT_EQ(rect, (Engine::Geometry::CRect{0.0f, 0.0f, 20.0f, 30.0f}));
    ShiftPointAnchor(rect, Engine::Geometry::CVector2(-5.0f, 7.5f));
    EXPECT_EQ(rect, (Engine::Geometry::CRect{-5.0f, 7.5f, 15.0f, 37.5f}));

    struct SCase {
        std::vector<int32_t> values;
        int32_t nKey;
        int32_t nIndex;
    };
    // -1 stands for not found. The last case looks for the value -1 itself and finds it at index
    // 0.
    const SCase cases[] = {{{}, 0, -1}, {{4, 7, 7, 4}, 7, 1}, {{4, 7, 7, 4}, 4, 0}, {{4, 7}, 5, -1}, {{-1}, -1, 0}};
    for (const SCase& c : cases)
        EXPECT_EQ(Engine::IndexOfInt(c.values, c.nKey), c.nIndex) << c.nKey;
}

class ScreenLookups : public CScreenFixture {};

TEST_F(ScreenLookups, FilesJoinTheCallersSetAndAMissingOneThrowsTheManagersError)
{
    Open();
    CRefPtr<PlaceSDK::CPlaceFileHolder> pPlaces = MakePlaceFiles(&m_app);
    CRefPtr<Engine::Graphics::CSprFileHolder> pSprites = MakeSprFiles(&m_app);
    ASSERT_TRUE(pPlaces && pSprites);
    CRefPtr<PlaceSDK::CPlaceFile> pPlace = GetPlaceFile(pPlaces.Get(), "place/intro_logo.place");
    ASSERT_TRUE(pPlace);
    // Asking the holder again gives the same object, so the helper loaded the file into the holder
    // it was given.
    EXPECT_EQ(pPlaces->GetPlaceFile("place/intro_logo.place").Get(), pPlace.Get());
    CRefPtr<Engine::Graphics::CSprFile> pSpr = GetSprFile(pSprites.Get(), "spr/game.spr");
    ASSERT_TRUE(pSpr);
    EXPECT_TRUE(pSprites->GetList().Contains(pSpr.Get()));

    EXPECT_EQ(ErrorOf([&] { GetPlaceFile(pPlaces.Get(), "place/missing.place"); }),
              "Unable to open .place file 'place/missing.place'");
    EXPECT_EQ(ErrorOf([&] { GetSprFile(pSprites.Get(), "spr/missing.spr"); }),
              "Unable to open .spr file 'spr/missing.spr'");
    // A failed load adds nothing: the count is still the one file from above.
    EXPECT_EQ(pPlaces->GetList().GetFileCount(), 1);
}

}  // namespace
