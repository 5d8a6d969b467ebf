// The scene player over places written and read as files: each sub-scene turns a point object by its time, so the
// time each sub-scene was set to reads back from the place.

#include "game/dialogs/screens/ScenePlayer.h"

#include "engine/anim/AniPlaceObjects.h"
#include "engine/core/Archive.h"
#include "engine/core/MemFile.h"
#include "engine/scene/FloatControllers.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneSerialize.h"
#include "sdk/place/PlaceDocument.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "engine/core/FileManager.h"
#include "sdk/particles/host/GlimFileManager.h"
#include "sdk/place/PlaceFileManager.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/FakeAppContext.h"
#include "tests/support/TempDir.h"
#include "tools/content/GlimBuilder.h"
#include "tools/content/PlaceFileWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using Engine::CRefPtr;
using Engine::CString;
using Engine::Scene::CAnimatable;
using Engine::Scene::CSubScene;
using PlaceSDK::CPlaceFile;
using PlaceSDK::CPlaceObject;
using TestSupport::ErrorOf;

// Asks the reflection system for the descriptor of T and has the arena create the object from it,
// so T must be a reflected type. The pointer comes back bare; the callers below put it into a
// CRefPtr at once.
template <class T>
T* Create(Engine::Scene::CObjectArena& arena) {
    return static_cast<T*>(
        Engine::Scene::CreateObjectOfType(Engine::Reflection::DescriptorOf<T>(), {&arena, nullptr}));
}

// Each test gets its own place, read back from written bytes, and an empty player. The tests hand
// the clock and the step in themselves, so no real time passes and the results can be worked out
// beforehand.
class ScenePlayerTest : public ::testing::Test {
protected:
    // A place whose scene runs at the rate (units a second): "walk" of 4 units with the interval "Middle" over units
    // 1 to 3 animates the point "walker" and the emitter "sparks"; "run" of 6 units animates "runner" and "embers".
    // With a place-file set the emitters run "burst" of "fx/e.glim", and the place is written into the folder and
    // loaded through the set.
    static CRefPtr<CPlaceFile> MakePlace(float fRate, PlaceSDK::CPlaceFileHolder* pSet = nullptr,
                                         const TestSupport::CTempDir* pDir = nullptr) {
        // This place only serves to be written out. Without a set, the tests get a second
        // CPlaceFile loaded from its bytes, so the sub-scenes under test have been through the
        // writer and the loader.
        CRefPtr<CPlaceFile> source(new CPlaceFile("place/test.place"));
        PlaceSDK::CPlaceDocument& document = source->GetDocument();
        PlaceSDK::CPlaceLayer* pLayer = source->CreateLayer(document);
        source->AddLayer(document, pLayer, -1);
        Engine::Scene::CObjectArena& arena = source->GetSceneHolder().GetArena();
        CRefPtr<PlaceSDK::CPlaceGlimFile> pGlim;
        // Only the particle tests pass a set. Without one pGlim stays null, and the emitter
        // objects below get no runtime but can still be hidden and shown.
        if (pSet != nullptr) {
            pGlim = source->GetGlimFiles().CreateFile("fx/e.glim");
            source->GetGlimFiles().AddFile(pGlim);
        }
        Engine::Scene::CScene& scene = *source->GetScene();
        // Lengths and key times are in units, the player's clock in seconds. At a rate of 2 the 4
        // units of "walk" last 2 s and the 6 units of "run" 3 s.
        scene.GetTime().fScale = fRate;
        scene.GetTime().dEnd = 1000.0;
        const auto subScene = [&](const char* pName, double dLength) {
            CRefPtr<CSubScene> sub(Create<CSubScene>(arena));
            sub->SetSceneName(pName);
            sub->SetLength(dLength);
            scene.AddSubScene(sub.Get());
            return sub;
        };
        // Makes an object in the layer, wraps it for animation and lists the wrapper in the
        // sub-scene. The layer owns what is drawn, while the sub-scene's list decides which
        // objects a playback moves or hides.
        const auto object = [&](const char* pName, int32_t nType, CSubScene& sub) {
            CPlaceObject* pObject = PlaceSDK::CPlaceDocument::CreateObjectByType(document, nType);
            pObject->SetName(pName);
            pLayer->AddObject(pObject);
            // The runtime has to be set before the place is written, since the loaded place knows
            // its emitters only from the bytes.
            if (nType == CPlaceObject::TYPE_EMITTER && pGlim)
                static_cast<PlaceSDK::CPlaceGlimObject*>(pObject)->SetEmitter(
                    source->CreateEmitterRuntime(pGlim.Get(), "burst"));
            CRefPtr<CAnimatable> wrapper(pObject->EnsureAnimObject(&arena).Get());
            if (nType == CPlaceObject::TYPE_POINT) {
                // One degree a unit.
                CRefPtr<Engine::Scene::CLinearFloatCtrl> angle(Create<Engine::Scene::CLinearFloatCtrl>(arena));
                // Leaves the controller with just the two keys added here: the default one, on
                // which TimeOf relies as 0 degrees at time 0, and 1000 degrees at 1000. The line
                // runs far past both sub-scenes' lengths, so a playback that goes beyond its end
                // still reads back as a distinct time.
                angle->RemoveKeys(0);
                Engine::Scene::CFloatKey key;
                angle->AddKeyRecord(key);
                key.dTime = 1000.0;
                key.fValue = 1000.0f;
                angle->AddKeyRecord(key);
                // The controller is bound by the parameter's name, which makes the angle of the
                // point the one value that records the time.
                wrapper->AttachParamController(wrapper->FindParamIndex("Angle"), angle.Get());
            }
            sub.AddObject(wrapper.Get());
        };
        CRefPtr<CSubScene> walk = subScene("walk", 4.0);
        // At the usual 2 units a second, units 1 to 3 are 0.5 s to 1.5 s, the same span that
        // Interval() gives directly in seconds.
        walk->GetIntervals().push_back({CString("Middle"), 1.0, 3.0, false});
        CRefPtr<CSubScene> run = subScene("run", 6.0);
        object("walker", CPlaceObject::TYPE_POINT, *walk);
        object("sparks", CPlaceObject::TYPE_EMITTER, *walk);
        object("runner", CPlaceObject::TYPE_POINT, *run);
        object("embers", CPlaceObject::TYPE_EMITTER, *run);
        const std::vector<uint8_t> bytes = Content::WritePlaceBytes(document, scene);
        // A set needs a folder with it, as pDir is used without a check. The file manager must
        // already search that folder, because the set loads the place by its relative path.
        if (pSet != nullptr) {
            pDir->Write("place/test.place", std::string(bytes.begin(), bytes.end()));
            return pSet->LoadPlaceFile("place/test.place", false);
        }
        CRefPtr<CPlaceFile> place(new CPlaceFile("place/test.place"));
        // The archive's flag is false for reading; SaveScenes passes true to write.
        CMemFile file(bytes.data(), static_cast<int>(bytes.size()));
        CArchive ar(&file, false);
        place->Load(ar, true, false);
        place->FinishLoad(true);
        return place;
    }

    // The name must be one the place holds, since the result of the search is used unchecked.
    CPlaceObject& Object(const char* pName) const { return m_pPlace->FindObject(pName)->GetObject(); }
    // The time in seconds the point's sub-scene was last set to.
    double TimeOf(const char* pName) const {
        // The transform keeps radians. Back in degrees the angle equals the sub-scene's time in
        // units, and the rate turns that into seconds: at 2 units a second, 1 degree is unit 1, or
        // 0.5 s.
        const double fDegrees = Object(pName).GetTransform().angle * 180.0 / std::numbers::pi;
        return fDegrees / m_pPlace->GetScene()->GetTime().fScale;
    }
    // One update of the player without a list of the caller's.
    bool Update(double fNow, double fDt) {
        // Starts as true so that a false result proves that the player wrote it, rather than left
        // it alone.
        bool bReturn = true;
        m_pPlayer->Update(false, nullptr, bReturn, fNow, fDt);
        return bReturn;
    }
    // The ids in list order, which shows both which playbacks are left and that the rest kept
    // their order.
    std::vector<int32_t> Ids() const {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < m_pPlayer->GetPlaybackCount(); ++i)
            ids.push_back(m_pPlayer->GetPlayback(i)->GetId());
        return ids;
    }
    CScenePlayback& Playback(int32_t nIndex) const { return *m_pPlayer->GetPlayback(nIndex); }
    // An interval from 0.5 s to 1.5 s.
    static PlaceSDK::CSceneIntervalRef Interval() {
        // The times are in seconds, unlike those of the place's own intervals. A caller keeps the
        // result in a variable, because the options hold only a pointer to it.
        PlaceSDK::CSceneIntervalRef interval;
        interval.m_dStart = 0.5;
        interval.m_dEnd = 1.5;
        return interval;
    }

    // Two units a second, so that "walk" plays 2 s and "run" 3 s in the tests that don't make
    // their own place.
    CRefPtr<CPlaceFile> m_pPlace = MakePlace(2.0f);
    CRefPtr<CScenePlayer> m_pPlayer{new CScenePlayer()};
};

TEST_F(ScenePlayerTest, PlaybacksTakeOneMoreThanTheHighestListedId) {
    EXPECT_EQ(m_pPlayer->PlayScene("walk", *m_pPlace, false, false, 0.0, {}, 0.0), 1);
    EXPECT_EQ(m_pPlayer->PlayScene("run", *m_pPlace, false, false, 0.0, {}, 0.0), 2);
    EXPECT_EQ(m_pPlayer->GetLastId(), 2);
    // "walk" plays 2 s, "run" 3 s.
    Update(2.5, 2.5);
    // The removal of playback 1 resets the last id to -1, although playback 2, which had set it,
    // is still playing.
    EXPECT_EQ(Ids(), std::vector<int32_t>{2});
    EXPECT_EQ(m_pPlayer->GetLastId(), -1);
    // The new id comes from the list, where 2 is the highest, and not from the last id, which is
    // -1 here.
    EXPECT_EQ(m_pPlayer->PlayScene("walk", *m_pPlace, false, false, 0.0, {}, 2.5), 3);
    // PlaySceneByName hands out ids from the same sequence but doesn't touch the last id, which
    // stays at 3 from the PlayScene before it.
    EXPECT_EQ(m_pPlayer->PlaySceneByName(CScenePlayback::STATE_BACKGROUND, *m_pPlace, "walk", {}, 2.5, 1.0), 4);
    EXPECT_EQ(m_pPlayer->GetLastId(), 3);
}

TEST_F(ScenePlayerTest, ThePlayingTimeIsTheSubScenesLengthOverTheTimeRateCutByASmallerLimit) {
    struct SCase {
        float fRate;
        bool bLimit;
        double fLimit;
        bool bInterval;
        double fLength;
    };
    // Row by row: 4 units at 2 a second are 2 s, and the 0.5 is ignored because the limit is off;
    // at 1 a second they are 4 s; a limit of 0.5 cuts the 2 s; a limit of 3 is longer and changes
    // nothing; an interval plays its own 1 s even with a smaller limit on.
    const SCase cases[] = {
        {2.0f, false, 0.5, false, 2.0}, {1.0f, false, 0.0, false, 4.0}, {2.0f, true, 0.5, false, 0.5},
        {2.0f, true, 3.0, false, 2.0},  {2.0f, true, 0.5, true, 1.0},
    };
    for (const SCase& c : cases) {
        m_pPlace = MakePlace(c.fRate);
        m_pPlayer = new CScenePlayer();
        const PlaceSDK::CSceneIntervalRef interval = Interval();
        SScenePlayOptions options;
        options.pInterval = c.bInterval ? &interval : nullptr;
        m_pPlayer->PlayScene("walk", *m_pPlace, false, c.bLimit, c.fLimit, options, 10.0);
        const std::string label = "rate " + std::to_string(c.fRate) + " limit " + std::to_string(c.bLimit) + " " +
                                  std::to_string(c.fLimit) + " interval " + std::to_string(c.bInterval);
        EXPECT_DOUBLE_EQ(Playback(0).GetLength(), c.fLength) << label;
        // The end itself still belongs to the playback: at exactly start plus length it stays in
        // the list, and it leaves on the first update past that. Started at 10 with 2 s, it is
        // there at 12 and gone at 12.01.
        Update(10.0 + c.fLength, 0.1);
        EXPECT_EQ(m_pPlayer->GetPlaybackCount(), 1) << label;
        Update(10.0 + c.fLength + 0.01, 0.01);
        EXPECT_EQ(m_pPlayer->GetPlaybackCount(), 0) << label;
    }
}

TEST_F(ScenePlayerTest, TheSubSceneFollowsTheOwnersClockForwardOrBackwardFromItsIntervalsStart) {
    // The clock stands at 1.0 at the start, so the times read back below are differences from it
    // and not the clock itself.
    m_pPlayer->PlayScene("walk", *m_pPlace, false, false, 0.0, {}, 1.0);
    // The first frame stands at once.
    EXPECT_NEAR(TimeOf("walker"), 0.0, 1e-4);
    Update(1.5, 0.5);
    EXPECT_NEAR(TimeOf("walker"), 0.5, 1e-4);
    // "run" has no playback yet, so its point must not move with the other sub-scene.
    EXPECT_NEAR(TimeOf("runner"), 0.0, 1e-4);

    SScenePlayOptions backward;
    backward.bForward = false;
    // Backward play counts down from the length: started at 2.0 it stands at 3 s, at 2.5 it shows
    // 3 - 0.5 = 2.5 s, and at 5.0 it reaches 0.
    m_pPlayer->PlayScene("run", *m_pPlace, false, false, 0.0, backward, 2.0);
    EXPECT_NEAR(TimeOf("runner"), 3.0, 1e-4);
    Update(2.5, 0.5);
    EXPECT_NEAR(TimeOf("runner"), 2.5, 1e-4);
    // At 5.0 "run" is exactly at its end and is still updated, which is how its frame at 0 gets
    // set.
    Update(5.0, 2.5);
    EXPECT_NEAR(TimeOf("runner"), 0.0, 1e-4);

    // An interval's playback starts at the interval's start, its first frame set at its start time; an update
    // before that time sets nothing.
    const PlaceSDK::CSceneIntervalRef interval = Interval();
    SScenePlayOptions options;
    options.pInterval = &interval;
    m_pPlayer->PlayScene("walk", *m_pPlace, false, false, 0.0, options, 7.0);
    EXPECT_NEAR(TimeOf("walker"), 0.5, 1e-4);
    // The clock is a second short of the start at 7.0. Without the rule, the elapsed -1 s would
    // put the point at -0.5 s.
    Update(6.0, 1.0);
    EXPECT_NEAR(TimeOf("walker"), 0.5, 1e-4);
    // The interval's start plus the elapsed time: 0.5 + 0.25 = 0.75 s.
    Update(7.25, 1.25);
    EXPECT_NEAR(TimeOf("walker"), 0.75, 1e-4);
}

TEST_F(ScenePlayerTest, EndlessAndBackgroundPlaybacksNeverWrapNorEnd) {
    // The limit of 0.5 is on, yet an endless playback is not ended by it.
    m_pPlayer->PlayScene("walk", *m_pPlace, true, true, 0.5, {}, 0.0);
    m_pPlayer->PlaySceneByName(CScenePlayback::STATE_BACKGROUND, *m_pPlace, "run", {}, 0.0, 3.0);
    Update(7.0, 7.0);
    EXPECT_EQ(m_pPlayer->GetPlaybackCount(), 2);
    // Seven seconds are 14 units, well past the 4 of "walk" and the 6 of "run". Wrapping would
    // read back as a time within the sub-scene, and clamping as 2 s and 3 s.
    EXPECT_NEAR(TimeOf("walker"), 7.0, 1e-4);
    EXPECT_NEAR(TimeOf("runner"), 7.0, 1e-4);
}

TEST_F(ScenePlayerTest, AnUnknownSubSceneThrowsTheStartsTextAndLeavesTheListAlone) {
    m_pPlayer->PlayScene("walk", *m_pPlace, false, false, 0.0, {}, 0.0);
    // Sub-scene names are matched by case, so "Walk" is not "walk". The two ways to start a
    // playback report a missing name with different texts.
    EXPECT_EQ(ErrorOf([&] { m_pPlayer->PlayScene("Walk", *m_pPlace, false, false, 0.0, {}, 0.0); }),
              "Cant find scene 'Walk' in 'place/test.place'");
    EXPECT_EQ(ErrorOf([&] { m_pPlayer->PlaySceneByName(1, *m_pPlace, "fly", {}, 0.0, 1.0); }),
              "Scene 'fly' not found in Place file 'place/test.place'");
    // A failed start uses up no id and leaves the last id at that of the playback before it.
    EXPECT_EQ(Ids(), std::vector<int32_t>{1});
    EXPECT_EQ(m_pPlayer->GetLastId(), 1);
}

TEST_F(ScenePlayerTest, FadeFactorsRiseAndFallOverTheFadeTime) {
    struct SCase {
        bool bEndless;
        double fAt;
        float fFactor;
    };
    // "run" lasts 3 s and fades over 1 s. The factor rises with the elapsed time and falls with
    // the time left: 0.5 at 0.5 s, 1 from 1 s to 2 s, 0.5 again at 2.5 s. An endless playback has
    // no end to fall towards, so it stays at 1 after the rise.
    const SCase cases[] = {
        {false, 0.0, 0.0f}, {false, 0.5, 0.5f}, {false, 1.0, 1.0f}, {false, 2.0, 1.0f}, {false, 2.5, 0.5f},
        {false, 3.0, 0.0f}, {true, 0.5, 0.5f},  {true, 2.5, 1.0f},  {true, 30.0, 1.0f},
    };
    for (const SCase& c : cases) {
        m_pPlayer = new CScenePlayer();
        SScenePlayOptions options;
        options.fFadeTime = 1.0f;
        m_pPlayer->PlayScene("run", *m_pPlace, c.bEndless, false, 0.0, options, 0.0);
        Update(c.fAt, c.fAt);
        EXPECT_FLOAT_EQ(Playback(0).GetFadeFactor(), c.fFactor) << "endless " << c.bEndless << " at " << c.fAt;
    }
    // Background playbacks and those without fade time draw whole.
    m_pPlayer = new CScenePlayer();
    SScenePlayOptions options;
    options.fFadeTime = 1.0f;
    // At 0.25 s the rise would give 0.25 with this fade time, so a factor of 1 shows that a
    // background playback ignores it.
    m_pPlayer->PlaySceneByName(CScenePlayback::STATE_BACKGROUND, *m_pPlace, "run", options, 0.0, 3.0);
    m_pPlayer->PlayScene("walk", *m_pPlace, false, false, 0.0, {}, 0.0);
    Update(0.25, 0.25);
    EXPECT_EQ(Playback(0).GetFadeFactor(), 1.0f);
    EXPECT_EQ(Playback(1).GetFadeFactor(), 1.0f);
}

TEST_F(ScenePlayerTest, AFadeToTheEndEndsThePlaybackOnceTheSummedStepsExceedIt) {
    for (const float fFadeTime : {1.0f, 0.0f}) {
        m_pPlayer = new CScenePlayer();
        SScenePlayOptions options;
        options.fFadeTime = fFadeTime;
        m_pPlayer->PlayScene("run", *m_pPlace, true, false, 0.0, options, 0.0);
        // At 1.5 s the rise over 1 s is done, so the factors below come from the fade to the end
        // alone.
        Update(1.5, 0.1);
        m_pPlayer->FadeSceneToEnd("run", m_pPlace.Get(), 0.5f);
        std::vector<float> factors;
        double fNow = 1.5;
        // Each step takes 0.125 s from the 0.5 s left: 0.375 / 0.5 = 0.75, then 0.5, 0.25 and 0.
        // The steps are exact in binary, which lets the factors be compared without a tolerance.
        // At exactly 0 the playback is still listed.
        for (int i = 0; i < 4; ++i) {
            fNow += 0.125;
            Update(fNow, 0.125);
            ASSERT_EQ(m_pPlayer->GetPlaybackCount(), 1) << "fade " << fFadeTime << " step " << i;
            factors.push_back(Playback(0).GetFadeFactor());
        }
        // Without a fade time of its own the playback keeps drawing whole, but the fade to the end
        // still counts down and ends it at the same step.
        const std::vector<float> expected =
            fFadeTime > 0.0f ? std::vector<float>{0.75f, 0.5f, 0.25f, 0.0f} : std::vector<float>{1, 1, 1, 1};
        EXPECT_EQ(factors, expected) << "fade " << fFadeTime;
        Update(fNow + 0.01, 0.01);
        EXPECT_EQ(m_pPlayer->GetPlaybackCount(), 0) << "fade " << fFadeTime;
    }
}

// A fade to the end over no time divided 0 by 0.
TEST_F(ScenePlayerTest, AFadeToTheEndOverNoTimeGivesTheFactorZero) {
    SScenePlayOptions options;
    options.fFadeTime = 1.0f;
    m_pPlayer->PlayScene("run", *m_pPlace, true, false, 0.0, options, 0.0);
    m_pPlayer->FadeSceneToEnd("run", m_pPlace.Get(), 0.0f);
    // The factor is already 0 before any update has run.
    EXPECT_EQ(Playback(0).GetFadeFactor(), 0.0f);
    // The clock moves on by half a second but the step is 0. The countdown goes by the steps, and
    // a sum of 0 doesn't exceed a fade of 0, so the playback stays until the next real step.
    Update(0.5, 0.0);
    EXPECT_EQ(m_pPlayer->GetPlaybackCount(), 1);
    Update(0.6, 0.1);
    EXPECT_EQ(m_pPlayer->GetPlaybackCount(), 0);
}

TEST_F(ScenePlayerTest, PlayingCountsOnceAndEndlessPlaybacksAndBlockingOnesWhenAsked) {
    // A background playback alone must not count as a scene playing, whichever sub-scene it shows.
    m_pPlayer->PlaySceneByName(CScenePlayback::STATE_BACKGROUND, *m_pPlace, "walk", {}, 0.0, 2.0);
    EXPECT_FALSE(m_pPlayer->IsScenePlaying(false));
    m_pPlayer->PlayScene("run", *m_pPlace, true, false, 0.0, {}, 0.0);
    EXPECT_TRUE(m_pPlayer->IsScenePlaying(false));
    // The endless playback doesn't block, so it counts in the plain question and not in the one
    // for blocking scenes.
    EXPECT_FALSE(m_pPlayer->IsScenePlaying(true));
    SScenePlayOptions blocking;
    blocking.bBlocks = true;
    m_pPlayer->PlayScene("walk", *m_pPlace, false, false, 0.0, blocking, 0.0);
    EXPECT_TRUE(m_pPlayer->IsScenePlaying(true));
}

// The two playbacks that finish stand on either side of an endless one, so the update has to
// remove entries from its list without skipping or losing the one between them.
TEST_F(ScenePlayerTest, PlaybacksFinishingInOneFrameLeaveInOneUpdateReportingReturnInventory) {
    for (const bool bSecondReturns : {true, false}) {
        m_pPlayer = new CScenePlayer();
        SScenePlayOptions returning;
        returning.bReturnInventoryObject = bSecondReturns;
        SScenePlayOptions hiding;
        hiding.bHideInventory = true;
        m_pPlayer->PlayScene("walk", *m_pPlace, false, false, 0.0, hiding, 0.0);
        m_pPlayer->PlayScene("run", *m_pPlace, true, false, 0.0, {}, 0.0);
        m_pPlayer->PlayScene("walk", *m_pPlace, false, true, 1.0, returning, 0.0);
        // In the second round only the first playback carries a flag, so hiding the inventory is
        // enough by itself to make this true.
        EXPECT_TRUE(m_pPlayer->HasFlaggedScene());
        // The third playback is limited to 1 s and is exactly at its end. Nothing leaves yet, so
        // nothing is reported and the last id stands.
        EXPECT_FALSE(Update(1.0, 1.0));
        EXPECT_EQ(m_pPlayer->GetLastId(), 3);
        // By 2.5 both the 2 s playback and the one cut to 1 s are past their ends. Each is still
        // set to the clock's time before it goes, which is why the point reads 2.5 s afterwards
        // and not 2 s.
        EXPECT_EQ(Update(2.5, 1.5), bSecondReturns);
        EXPECT_EQ(Ids(), std::vector<int32_t>{2});
        EXPECT_EQ(m_pPlayer->GetLastId(), -1);
        EXPECT_FALSE(m_pPlayer->HasFlaggedScene());
        // The finished playbacks left their last frame.
        EXPECT_NEAR(TimeOf("walker"), 2.5, 1e-4);
    }
}

TEST_F(ScenePlayerTest, ACallersListGetsTheTouchedPlacesOnceEach) {
    m_pPlayer->PlayScene("walk", *m_pPlace, false, false, 0.0, {}, 0.0);
    m_pPlayer->PlayScene("run", *m_pPlace, false, false, 0.0, {}, 5.0);
    std::vector<CPlaceFile*> touched;
    bool bReturn = false;
    m_pPlayer->Update(true, &touched, bReturn, 1.0, 1.0);
    EXPECT_EQ(touched, std::vector<CPlaceFile*>{m_pPlace.Get()});
    // The list is not emptied between the calls. "walk" is past its end and "run" is under way in
    // this update, and the place they share must still stand in the list once.
    m_pPlayer->Update(true, &touched, bReturn, 6.0, 5.0);
    EXPECT_EQ(touched, std::vector<CPlaceFile*>{m_pPlace.Get()});
}

TEST_F(ScenePlayerTest, FinishPutsTheSubSceneAtItsEndAndHidesItsEmitters) {
    m_pPlayer->PlayScene("walk", *m_pPlace, false, false, 0.0, {}, 0.0);
    m_pPlayer->PlayScene("run", *m_pPlace, false, false, 0.0, {}, 0.0);
    m_pPlayer->PlaySceneByName(CScenePlayback::STATE_BACKGROUND, *m_pPlace, "run", {}, 0.0, 3.0);
    Update(0.5, 0.5);
    // Sets the sub-scenes to their ends but leaves the playbacks listed; the next update removes
    // them although the clock, at 0.6, is far from either end. The background playback is passed
    // over.
    m_pPlayer->FinishRunningScenes();
    EXPECT_NEAR(TimeOf("walker"), 2.0, 1e-4);
    EXPECT_NEAR(TimeOf("runner"), 3.0, 1e-4);
    EXPECT_TRUE(Object("sparks").HasFlag(CPlaceObject::FLAG_HIDDEN));
    EXPECT_TRUE(Object("embers").HasFlag(CPlaceObject::FLAG_HIDDEN));
    // Only emitters are hidden; a point stays visible in its last position.
    EXPECT_FALSE(Object("walker").HasFlag(CPlaceObject::FLAG_HIDDEN));
    EXPECT_EQ(m_pPlayer->GetPlaybackCount(), 3);
    Update(0.6, 0.1);
    EXPECT_EQ(m_pPlayer->GetPlaybackCount(), 1);
    EXPECT_EQ(Playback(0).GetState(), CScenePlayback::STATE_BACKGROUND);
}

TEST_F(ScenePlayerTest, RemoveRunningScenesDropsOnlyOncePlaybacksWhereTheyStand) {
    m_pPlayer->PlayScene("walk", *m_pPlace, false, false, 0.0, {}, 0.0);
    m_pPlayer->PlayScene("run", *m_pPlace, true, false, 0.0, {}, 0.0);
    m_pPlayer->PlaySceneByName(CScenePlayback::STATE_BACKGROUND, *m_pPlace, "run", {}, 0.0, 3.0);
    Update(0.5, 0.5);
    // Unlike finishing, this takes the playback out of the list at once and touches neither the
    // time nor the emitters of its sub-scene. Endless and background playbacks stay.
    m_pPlayer->RemoveRunningScenes();
    EXPECT_EQ(Ids(), (std::vector<int32_t>{2, 3}));
    EXPECT_NEAR(TimeOf("walker"), 0.5, 1e-4);
    EXPECT_FALSE(Object("sparks").HasFlag(CPlaceObject::FLAG_HIDDEN));
}

TEST_F(ScenePlayerTest, UpdateSceneToEndFinishesAndDropsTheFirstMatchAtOnce) {
    m_pPlayer->PlaySceneByName(CScenePlayback::STATE_BACKGROUND, *m_pPlace, "walk", {}, 0.0, 2.0);
    m_pPlayer->PlayScene("walk", *m_pPlace, true, false, 0.0, {}, 0.0);
    m_pPlayer->PlayScene("walk", *m_pPlace, false, false, 0.0, {}, 0.0);
    Update(0.5, 0.5);
    // Playback 1 has the right name but is a background one, so the endless playback 2 is the
    // first match. It is removed without waiting for an update, and playback 3 of the same name
    // stays.
    m_pPlayer->UpdateSceneToEnd("walk", m_pPlace.Get());
    EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 3}));
    // An endless playback has no end of its own, so the sub-scene goes to its full length, 4 units
    // or 2 s.
    EXPECT_NEAR(TimeOf("walker"), 2.0, 1e-4);
    EXPECT_TRUE(Object("sparks").HasFlag(CPlaceObject::FLAG_HIDDEN));
    // Another place's, or another name's, playback is not it.
    CRefPtr<CPlaceFile> other = MakePlace(2.0f);
    // The other place was made under the same path, so a match needs the same place object and not
    // just an equal name.
    m_pPlayer->UpdateSceneToEnd("walk", other.Get());
    m_pPlayer->UpdateSceneToEnd("run", m_pPlace.Get());
    EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 3}));
}

TEST_F(ScenePlayerTest, SetSceneToEndPutsTheSubSceneAtTheEndOfItsPlayOrOfANamedIntervalWithoutAPlayback) {
    // An empty interval name means the whole sub-scene.
    m_pPlayer->SetSceneToEnd("run", *m_pPlace, "");
    EXPECT_NEAR(TimeOf("runner"), 3.0, 1e-4);
    EXPECT_TRUE(Object("embers").HasFlag(CPlaceObject::FLAG_HIDDEN));
    // The interval's end, units 3 at 2 units a second.
    m_pPlayer->SetSceneToEnd("walk", *m_pPlace, "middle");
    EXPECT_NEAR(TimeOf("walker"), 1.5, 1e-4);
    EXPECT_EQ(m_pPlayer->GetPlaybackCount(), 0);
    EXPECT_EQ(ErrorOf([&] { m_pPlayer->SetSceneToEnd("walk", *m_pPlace, "End"); }),
              "Can't find interval by name 'End' in subscene 'walk'");
}

// A sub-scene the place lacks had nothing to finish.
TEST_F(ScenePlayerTest, SetSceneToEndIgnoresASubSceneThePlaceLacks) {
    m_pPlayer->PlayScene("walk", *m_pPlace, false, false, 0.0, {}, 0.0);
    Update(0.5, 0.5);
    // ErrorOf gives an empty text when nothing was thrown. The missing sub-scene is settled before
    // the interval name matters, so the call with "middle" is quiet too.
    EXPECT_EQ(ErrorOf([&] { m_pPlayer->SetSceneToEnd("fly", *m_pPlace, ""); }), "");
    EXPECT_EQ(ErrorOf([&] { m_pPlayer->SetSceneToEnd("fly", *m_pPlace, "middle"); }), "");
    EXPECT_NEAR(TimeOf("walker"), 0.5, 1e-4);
    EXPECT_EQ(m_pPlayer->GetPlaybackCount(), 1);
}

TEST_F(ScenePlayerTest, TheCameraIsTheFirstPlaybacksThatHasOne) {
    EXPECT_EQ(m_pPlayer->GetSceneCamera(), nullptr);
    m_pPlayer->PlayScene("walk", *m_pPlace, true, false, 0.0, {}, 0.0);
    SScenePlayOptions first;
    first.pCamera = m_pPlace->FindObject("walker");
    SScenePlayOptions second;
    second.pCamera = m_pPlace->FindObject("runner");
    m_pPlayer->PlayScene("run", *m_pPlace, true, false, 0.0, first, 0.0);
    m_pPlayer->PlayScene("run", *m_pPlace, true, false, 0.0, second, 0.0);
    // The "walk" playback at the head of the list has no camera and is passed over; of the two
    // that have one, the earlier in the list wins.
    EXPECT_EQ(m_pPlayer->GetSceneCamera(), first.pCamera);
}

// --- The save of a location's playbacks ---

std::vector<uint8_t> SaveScenes(CScenePlayer& player, CPlaceFile& place) {
    CMemFile file;
    CArchive ar(&file, true);
    player.Serialize(ar, place);
    return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetSize());
}

// Errors from reading pass through to the caller, where the tests catch them with ErrorOf.
void LoadScenes(CScenePlayer& player, CPlaceFile& place, const std::vector<uint8_t>& bytes) {
    CMemFile file(bytes.data(), static_cast<int>(bytes.size()));
    CArchive ar(&file, false);
    player.Serialize(ar, place);
}

TEST_F(ScenePlayerTest, SavedPlaybacksOfThePlaceComeBackWithTheirTimesFlagsIntervalAndCamera) {
    SScenePlayOptions options;
    options.bForward = false;
    options.bBlocks = true;
    options.bHideInventory = true;
    options.fFadeTime = 0.25f;
    const PlaceSDK::CSceneIntervalRef middle = Interval();
    options.pInterval = &middle;
    options.pCamera = m_pPlace->FindObject("runner");
    m_pPlayer->PlayScene("walk", *m_pPlace, true, false, 0.0, options, 1.0);
    m_pPlayer->PlaySceneByName(CScenePlayback::STATE_BACKGROUND, *m_pPlace, "run", {}, 0.0, 3.0);
    // After the update by 0.5 below, 0.25 s of this fade are left, so the save holds a countdown
    // that is partly used up.
    m_pPlayer->FadeSceneToEnd("walk", m_pPlace.Get(), 0.75f);
    // Another place's playback is not this place's to save.
    CRefPtr<CPlaceFile> pOther = MakePlace(1.0f);
    // This takes id 3 and becomes the last id. The playback is left out of the save, yet the last
    // id that goes with it is still expected back.
    m_pPlayer->PlayScene("run", *pOther, false, false, 0.0, {}, 0.0);
    Update(1.5, 0.5);
    const std::vector<uint8_t> bytes = SaveScenes(*m_pPlayer, *m_pPlace);

    CRefPtr<CScenePlayer> pLoaded(new CScenePlayer());
    // A playback of the same place that the load has to clear away; if it were kept, the count
    // would be 3.
    pLoaded->PlayScene("run", *m_pPlace, false, false, 0.0, {}, 0.0);
    LoadScenes(*pLoaded, *m_pPlace, bytes);
    ASSERT_EQ(pLoaded->GetPlaybackCount(), 2) << "the place's own playbacks are replaced";
    EXPECT_EQ(pLoaded->GetLastId(), m_pPlayer->GetLastId());
    const CScenePlayback& walk = *pLoaded->GetPlayback(0);
    const CScenePlayback& saved = Playback(0);
    EXPECT_STREQ(walk.GetName().CStr(), "walk");
    EXPECT_EQ(walk.GetState(), CScenePlayback::STATE_ENDLESS);
    EXPECT_EQ(walk.GetId(), saved.GetId());
    EXPECT_EQ(walk.GetStartTime(), 1.0);
    EXPECT_EQ(walk.GetLastUpdateTime(), 1.5);
    EXPECT_FALSE(walk.IsForward());
    EXPECT_TRUE(walk.IsBlocking());
    EXPECT_TRUE(walk.HidesInventory());
    EXPECT_TRUE(walk.IsFadingToEnd());
    EXPECT_EQ(walk.GetFadeToEndRemaining(), saved.GetFadeToEndRemaining());
    EXPECT_EQ(walk.GetFadeTime(), 0.25f);
    EXPECT_TRUE(walk.HasInterval());
    EXPECT_EQ(walk.GetInterval().m_dStart, 0.5);
    EXPECT_EQ(walk.GetInterval().m_dEnd, 1.5);
    EXPECT_EQ(walk.GetPlaceFile().Get(), m_pPlace.Get());
    EXPECT_EQ(walk.GetCamera(), m_pPlace->FindObject("runner"));
    EXPECT_EQ(pLoaded->GetPlayback(1)->GetState(), CScenePlayback::STATE_BACKGROUND);
    // The loaded playback drives its sub-scene on: backwards through the interval, 0.75 s after its start.
    bool bReturn = false;
    // Started at 1.0, the playback has run 0.75 s backward from 1.5 s, which gives 0.75 s. The
    // step uses up the last 0.25 s of the fade without exceeding it, so the fade doesn't end the
    // playback here.
    pLoaded->Update(false, nullptr, bReturn, 1.75, 0.25);
    EXPECT_NEAR(TimeOf("walker"), 0.5 + (1.0 - 0.75), 1e-4);
}

TEST_F(ScenePlayerTest, ASavedSceneOrCameraThePlaceLacksAndCutDataAreRefused) {
    m_pPlayer->PlayScene("walk", *m_pPlace, false, false, 0.0, {}, 0.0);
    SScenePlayOptions camera;
    camera.pCamera = m_pPlace->FindObject("runner");
    m_pPlayer->PlayScene("run", *m_pPlace, false, false, 0.0, camera, 0.0);
    const std::vector<uint8_t> good = SaveScenes(*m_pPlayer, *m_pPlace);

    // A place written without "walk" and "runner" is not the place the playbacks were saved against.
    CRefPtr<CPlaceFile> pBare(new CPlaceFile("place/bare.place"));
    PlaceSDK::CPlaceDocument& document = pBare->GetDocument();
    pBare->AddLayer(document, pBare->CreateLayer(document), -1);
    CRefPtr<CScenePlayer> pLoaded(new CScenePlayer());
    EXPECT_EQ(ErrorOf([&] { LoadScenes(*pLoaded, *pBare, good); }),
              "Scene 'walk' not found in Place file 'place/bare.place'");
    EXPECT_EQ(pLoaded->GetPlaybackCount(), 0);

    std::vector<uint8_t> bad = good;
    // The save begins with a four-byte count, which puts the first playback's state at offset 4.
    bad[4] = 7;  // the first playback's state
    EXPECT_EQ(ErrorOf([&] { LoadScenes(*pLoaded, *m_pPlace, bad); }),
              "CScenePlayer::Serialize(...) : FAILED : Bad saved state 7");
    std::vector<uint8_t> huge = good;
    // The count's highest byte: with the two saved playbacks it becomes 0x7f000002. The load must
    // fail on it rather than try to make that many.
    huge[3] = 0x7f;  // a count no record could fill
    EXPECT_NE(ErrorOf([&] { LoadScenes(*pLoaded, *m_pPlace, huge); }), "");
    // The cuts fall inside the count, in the middle of the records and one byte before the end, so
    // even the last field must be checked for missing data.
    for (const size_t nCut : {size_t{2}, good.size() / 2, good.size() - 1}) {
        SCOPED_TRACE(nCut);
        const std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(nCut));
        EXPECT_NE(ErrorOf([&] { LoadScenes(*pLoaded, *m_pPlace, cut); }), "");
    }
    // The same player takes the whole data after the failed loads, so none of them may leave it
    // unable to load.
    EXPECT_EQ(ErrorOf([&] { LoadScenes(*pLoaded, *m_pPlace, good); }), "");
    EXPECT_EQ(pLoaded->GetPlayback(1)->GetCamera(), camera.pCamera);
}

// The application double with the engine's particle manager over its null renderer.
class CAppWithParticles : public TestSupport::CFakeAppContext {
public:
    // The manager is stored in the context before InitGraphics runs, and this class owns it: the
    // destructor deletes it.
    CAppWithParticles() {
        auto* pParticles = new Engine::CGlimFileManager(&Graphics());
        m_pParticles = pParticles;
        pParticles->InitGraphics();
    }
    // The particle manager goes before the renderer lets go of its files, as in the application's own shutdown.
    ~CAppWithParticles() override {
        // Shutdown must come before the delete, and the pointer is cleared so that nothing reached
        // through the context later finds the deleted manager.
        m_pParticles->Shutdown();
        delete m_pParticles;
        m_pParticles = nullptr;
        Graphics().ReleaseSpriteFiles();
    }
};

// The emitters' particles, made by a real particle file.
class ScenePlayerParticlesTest : public ScenePlayerTest {
protected:
    ScenePlayerParticlesTest() {
        CFileManager& files = CFileManager::GetInstance();
        // The file manager is shared by the whole process, so it is reset here and again in the
        // destructor to keep folders from passing between tests.
        files.Reset();
        files.SetLooseFiles(true);
        files.GetFolders().push_back(m_dir.Path().c_str());
        // "burst" makes twenty particles on its first step that live far longer than the test.
        Content::SGlimEmitter burst;
        burst.name = "burst";
        burst.curves["Spread"] = Content::GlimConstant(0.0f);
        burst.layers.resize(1);
        burst.layers[0].curves["Life"] = Content::GlimConstant(1000.0f);
        burst.layers[0].curves["Number"] = Content::GlimConstant(20.0f);
        burst.layers[0].flags = 1;
        Content::SGlimFile glim;
        glim.emitters = {burst};
        const std::vector<uint8_t> bytes = Content::CGlimBuilder::Build(glim);
        // Has to be written before the place is loaded, because the place's emitters refer to it
        // by this path.
        m_dir.Write("fx/e.glim", std::string(bytes.begin(), bytes.end()));
        m_pSet = new PlaceSDK::CPlaceFileHolder(&m_app.Graphics());
        // Replaces the place that the base fixture made in memory. The folder, the particle file
        // and the set must all be ready by now, as MakePlace loads through them.
        m_pPlace = MakePlace(2.0f, m_pSet.Get(), &m_dir);
    }
    ~ScenePlayerParticlesTest() override {
        // The player and the place are members of the base class and would outlive m_app and
        // m_pSet, which are destroyed first. They are let go here, users before what they use,
        // while the renderer and the particle manager still exist.
        m_pPlayer = nullptr;
        m_pPlace = nullptr;
        m_pSet = nullptr;
        CFileManager::GetInstance().Reset();
    }
    // The name must be that of an emitter, since the cast is unchecked, and its place must have
    // been made with a set or there is no runtime to return.
    PlaceSDK::CPlaceEmitterRuntime& Runtime(const char* pName) const {
        return *static_cast<PlaceSDK::CPlaceGlimObject&>(Object(pName)).GetEmitter();
    }

    // The order matters: the set is made over the application's renderer, so it is declared after
    // m_app and destroyed before it.
    TestSupport::CTempDir m_dir;
    CAppWithParticles m_app;
    CRefPtr<PlaceSDK::CPlaceFileHolder> m_pSet;
};

TEST_F(ScenePlayerParticlesTest, FinishClearsTheParticlesOfTheEmittersItsSubSceneAnimates) {
    // Both emitters are stepped once directly, without the player, so that there are particles to
    // clear.
    for (const char* pName : {"sparks", "embers"})
        m_pPlace->UpdateEmitter(static_cast<PlaceSDK::CPlaceEmitterInstance&>(*m_pPlace->FindObject(pName)), true,
                                0.0f, 0.0f, false, 0.1);
    ASSERT_GT(Runtime("sparks").GetParticleCount(), 0);
    ASSERT_GT(Runtime("embers").GetParticleCount(), 0);
    m_pPlayer->PlayScene("walk", *m_pPlace, false, false, 0.0, {}, 0.0);
    m_pPlayer->UpdateSceneToEnd("walk", m_pPlace.Get());
    EXPECT_EQ(Runtime("sparks").GetParticleCount(), 0);
    EXPECT_TRUE(Object("sparks").HasFlag(CPlaceObject::FLAG_HIDDEN));
    // "embers" belongs to "run", which was not finished, so it keeps its particles and stays
    // visible.
    EXPECT_GT(Runtime("embers").GetParticleCount(), 0);
    EXPECT_FALSE(Object("embers").HasFlag(CPlaceObject::FLAG_HIDDEN));
}

TEST_F(ScenePlayerParticlesTest, TheEmittersOfTouchedPlacesRunOnlyWhenAskedAndWithoutACallersList) {
    m_pPlayer->PlayScene("walk", *m_pPlace, true, false, 0.0, {}, 0.0);
    std::vector<CPlaceFile*> touched;
    bool bReturn = false;
    // Asks for the emitters to run but also hands in a list, so the place is only entered there.
    // The update after it has no list but doesn't ask, and neither makes a particle.
    m_pPlayer->Update(true, &touched, bReturn, 0.1, 0.1);
    Update(0.2, 0.1);
    EXPECT_EQ(Runtime("sparks").GetParticleCount(), 0);
    m_pPlayer->Update(true, nullptr, bReturn, 0.3, 0.1);
    EXPECT_GT(Runtime("sparks").GetParticleCount(), 0);
}

}  // namespace
