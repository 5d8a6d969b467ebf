// The code lock: staggered wheels, scrolling with wrap-round, fitting parts, validation with the valve and the
// notebook hint, its save and its refusals.

#include "game/quest/QuestLogicObjectChapter3CodeLock.h"
#include "game/quest/QuestObject.h"
#include "game/quest/tests/PuzzleFixture.h"
#include "engine/scene/Scene.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/GameDoubles.h"

#include <cstdlib>

namespace PuzzleTest {
namespace {

// Builds a lock from layers of strips, views and buttons, opens it and works it with the mouse,
// one state and one step at a time. The layout shapes the place and must be settled before the
// lock opens, because the wheels, codes and buttons come from there. Click presses and releases,
// Wait lets scrolls and the valve run on, and Scroll joins the two, since a moving wheel takes no
// new step. The tests cover both ways to open: as soon as the code shows, or only after a press on
// the start button.
class CodeLockTest : public PuzzleFixture {
protected:
    // By default a strip holds 400 / 40 = 10 symbols, with indices 0 to 9, and wheels 0, 1 and 2
    // have the codes 1, 2 and 3.
    struct SLayout {
        int32_t nWheels = 3;
        bool bCodes = true;
        float fViewHeight = 40.0f;
        float fStripHeight = 400.0f;
        bool bValidate = false;
        bool bFirstInactive = false;
    };
    // Wheel i: view 40 x 40 at (100 + 100 i, 100), up button above it, down button below it, strip of the given
    // height with codes 1, 2, 3 ...; the start button 50 x 50 at (500, 300); the sub-scene "handle" with intervals
    // "1" (0 to 1 s) and "2" (1 to 3 s) at the scene's rate.
    std::string WriteLock(const SLayout& layout)
    {
        TestSupport::CPlaceBuilder place;
        place.Layer("bg");
        place.Object("clipcodes").Sprite(1).At(0, 0).Size(800, 600);
        place.Object("bg").Sprite(1).At(0, 0).Size(800, 600);
        place.Object("cliprect").Sprite(1).At(0, 0).Size(800, 600);
        place.Object("tavern_book").Sprite(1).At(0, 0).Size(1, 1);
        place.Layer("@elements");
        for (int32_t i = 0; i < layout.nWheels; ++i) {
            place.Object(("strip" + std::to_string(i)).c_str()).Sprite(1).At(0, 0).Size(40, layout.fStripHeight);
            if (layout.bCodes)
                place.Int("code", i + 1);
            if (i == 0 && layout.bFirstInactive)
                place.Bool("ActivateOnUse", false);
        }
        // Writes one object per wheel, in wheel order, with the same x in each of the three
        // layers. The points clicked in the tests depend on these positions and sizes.
        const auto Row = [&](const char* pLayer, float y, float fHeight) {
            place.Layer(pLayer);
            for (int32_t i = 0; i < layout.nWheels; ++i)
                place.Object(("o" + std::to_string(i)).c_str())
                    .Sprite(3)
                    .At(100.0f + 100.0f * static_cast<float>(i), y)
                    .Size(40, fHeight);
        };
        Row("@views", 100, layout.fViewHeight);
        Row("@buttonsup", 50, 40);
        Row("@buttonsdown", 150, 40);
        place.Layer("@buttonstart");
        place.Object("button_start").Sprite(3).At(500, 300).Size(50, 50).Bool("enableValidateButton", layout.bValidate);
        place.Layer("@other");
        place.Object("bg_clip").Sprite(1).At(0, 0).Size(10, 10);
        place.SubScene("handle", 20.0);
        const std::string path = WritePlace("lock", place);
        // The intervals are added to the place just loaded, so this has to happen before the lock
        // opens. Their times are seconds multiplied by the scene's rate. The right code plays "1"
        // for 1 s and a wrong one "2" for 2 s, which the waits of 1.2 s and 2.2 s in the
        // validation test outlast.
        Engine::Scene::CScene& scene = *m_loadedPlaces.back()->GetScene();
        const double dRate = scene.GetTime().fScale;
        Engine::CRefPtr<Engine::Scene::CSubScene> pHandle = PlaceSDK::FindSubScene(scene, "handle");
        pHandle->GetIntervals().push_back({"1", 0.0, 1.0 * dRate});
        pHandle->GetIntervals().push_back({"2", 1.0 * dRate, 3.0 * dRate});
        return path;
    }
    CQuestLogicObjectChapter3CodeLock& OpenLock() { return OpenLock(SLayout()); }
    CQuestLogicObjectChapter3CodeLock& OpenLock(const SLayout& layout)
    {
        Block("CQuestLogicObjectChapter3CodeLock", WriteLock(layout));
        TestSupport::SetString(Properties(), "SampleButtonPressed", "lock_click");
        return Open<CQuestLogicObjectChapter3CodeLock>();
    }
    // A click (release) at the point.
    void Click(float x, float y)
    {
        // The two steps take 0.1 s. The last call clears the button's earlier state, so the next
        // step does not see a second release.
        Mouse(x, y, true, false);
        Step();
        Mouse(x, y, false, true);
        Step();
        Mouse(x, y, false, false);
    }
    void Wait(double fSeconds)
    {
        // Many short steps and not one long one, so a tween can end in one update and the lock can
        // act on it in the next.
        for (double t = 0.0; t < fSeconds; t += 0.05)
            Step();
    }
    // Clicks the wheel's up button (for a positive count) or its down button that many times, each scroll run out
    // before the next click.
    void Scroll(size_t nWheel, int32_t nClicks)
    {
        // 10 in from the buttons' x: wheel 1 has its buttons at 200 and is clicked at 210.
        const float x = 110.0f + 100.0f * static_cast<float>(nWheel);
        // The 0.6 s wait lets each scroll end. Without it the next click would move nothing and
        // the index would fall short of the count.
        for (int32_t n = 0; n < std::abs(nClicks); ++n) {
            Click(x, nClicks > 0 ? 60.0f : 160.0f);
            Wait(0.6);
        }
    }
};

TEST_F(CodeLockTest, TheWheelsStartStaggeredBelowTheLastSymbol)
{
    auto& lock = OpenLock();
    ASSERT_EQ(lock.GetWheels().size(), 3u);
    // Wheel i starts at 9 - 1 - i. Each index shifts the strip up by one view height, so index 8
    // puts it at 100 - 40 * 8 = -220.
    const int32_t expected[] = {8, 7, 6};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(lock.GetWheels()[i]->GetLastIndex(), 9);
        EXPECT_EQ(lock.GetWheels()[i]->GetIndex(), expected[i]);
        EXPECT_EQ(lock.GetWheels()[i]->GetY(), 100.0f - 40.0f * static_cast<float>(expected[i]));
    }
    EXPECT_EQ(lock.GetCodes(), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_TRUE(lock.UsesHoPanel());
    EXPECT_TRUE(lock.ShowsHoPanel());
    EXPECT_TRUE(lock.IsSkippable());
    RestoreObjectFlag1(false);
    EXPECT_FALSE(lock.IsSkippable());
}

TEST_F(CodeLockTest, ScrollingPastEitherEndWrapsRound)
{
    auto& lock = OpenLock();
    CCodeLockWheel& wheel = *lock.GetWheels()[0];
    // Up from 8 past the last symbol: the first.
    Scroll(0, 2);
    ASSERT_EQ(wheel.GetIndex(), 0);
    ASSERT_EQ(wheel.GetY(), 100.0f);
    // From here the wheel is asked directly. It takes a step only at rest, so the return value
    // also shows that the scroll before has ended. Down from 0 wraps to 9 with the strip at 100 -
    // 360 = -260, and up brings both back exactly.
    ASSERT_TRUE(wheel.StepDown(m_part.GetClocks().GetGameTweens()));
    Wait(0.6);
    EXPECT_EQ(wheel.GetIndex(), 9);
    EXPECT_EQ(wheel.GetY(), 100.0f - (400.0f - 40.0f));
    ASSERT_TRUE(wheel.StepUp(m_part.GetClocks().GetGameTweens()));
    Wait(0.6);
    EXPECT_EQ(wheel.GetIndex(), 0);
    EXPECT_EQ(wheel.GetY(), 100.0f);
}

TEST_F(CodeLockTest, AClickDuringAScrollPlaysTheButtonSoundsWithoutAStep)
{
    auto& lock = OpenLock();
    Click(110, 60);
    // The index is already 9 while the strip is still on its way: it changes when the scroll
    // starts, not when it ends.
    EXPECT_EQ(lock.GetWheels()[0]->GetIndex(), 9);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"fx location:lock_click",
                                                  "fx location:chapter5/location_in_notary_office/in_notary_roller_move"}));
    Click(110, 60);
    EXPECT_EQ(lock.GetWheels()[0]->GetIndex(), 9);
    // The second click adds a single sound, the roller's, to the two of the first click.
    EXPECT_EQ(Sounds().size(), 3u);
    EXPECT_EQ(Sounds().back(), "fx location:chapter5/location_in_notary_office/in_notary_roller_move");
}

TEST_F(CodeLockTest, WithoutAValidateButtonTheLockOpensOnceTheCodeShowsAndNoWheelMoves)
{
    auto& lock = OpenLock();
    // Disabled, the lock lets the wheels pass the code: the first two show theirs, the third one below.
    RestoreObjectFlag1(false);
    Scroll(0, 3);
    Scroll(1, 5);
    Scroll(2, -4);
    // 8 + 3 runs past 9 to 1, 7 + 5 runs to 2, and 6 - 4 gives 2, one short of the third code.
    ASSERT_EQ(lock.GetWheels()[0]->GetIndex(), 1);
    ASSERT_EQ(lock.GetWheels()[1]->GetIndex(), 2);
    ASSERT_EQ(lock.GetWheels()[2]->GetIndex(), 2);
    ASSERT_FALSE(lock.IsCompleted());
    Click(310, 60);
    Wait(0.6);
    EXPECT_EQ(lock.GetWheels()[2]->GetIndex(), 3);
    EXPECT_FALSE(lock.IsCompleted());
    RestoreObjectFlag1(true);
    // No click is needed: once the lock is enabled, its next update finds the code showing and
    // completes it.
    Step();
    EXPECT_TRUE(lock.IsCompleted());
    EXPECT_TRUE(lock.IsCodeShown());
}

TEST_F(CodeLockTest, ABoxPartFitsTheFirstInactiveWheelUnderThePointer)
{
    SLayout layout;
    layout.bFirstInactive = true;
    auto& lock = OpenLock(layout);
    ASSERT_FALSE(lock.GetWheels()[0]->IsActive());
    const auto items = WriteItems({"box_part_1", "key"});
    std::vector<std::string> calls;
    TestSupport::CRecordingQuestObject key(&m_part, nullptr, calls);
    key.BindPlaceObject(items[1]);
    TestSupport::CRecordingQuestObject part(&m_part, nullptr, calls);
    part.BindPlaceObject(items[0]);
    // The key is tried first at the same point, so the held item is the only difference between
    // the two clicks.
    m_part.GetInventory()->TakeItem(&key);
    Click(120, 120);
    EXPECT_FALSE(lock.GetWheels()[0]->IsActive());
    m_part.GetInventory()->TakeItem(&part);
    Click(120, 120);
    EXPECT_TRUE(lock.GetWheels()[0]->IsActive());
    // The inventory was given pointers to objects on this test's stack, so it is dropped before
    // they go out of scope.
    m_part.GetWindows().SetInventory(nullptr);
}

TEST_F(CodeLockTest, TheThirdWrongValidationOpensTheNotebookAtItsPageAndCountsAgain)
{
    SLayout layout;
    layout.bValidate = true;
    Block("CQuestLogicObjectChapter3CodeLock", WriteLock(layout));
    // Must come after the place is written, whose path it uses, and before the lock opens.
    TestSupport::SetObject(Properties(), "SetNotebookPageForHint",
                           TestSupport::PlacePath(m_loadedPlaces.back()->GetPath().CStr(), "bg", {"tavern_book"}));
    auto& lock = Open<CQuestLogicObjectChapter3CodeLock>();
    m_part.GetWindows().SetNotebook(CRefPtr<CNotebook>(new CNotebook));
    m_part.GetNotebook()->AddSection("notes");
    // The wanted page is the third one of the second section, so stopping at the first section or
    // the first page would show up in the indices checked below.
    const CRefPtr<CNotebookSection> pSection = m_part.GetNotebook()->AddSection("spells");
    for (const char* pName : {"cover", "x", "tavern_book"})
        pSection->AddPage(pName);
    // The wheels stand at 8, 7 and 6, so each of these presses is wrong. The failures read 1, 2
    // and then 0, as the third one asks for the notebook and starts the count afresh.
    for (int i = 1; i <= 3; ++i) {
        Mouse(510, 310, true, false);
        Step();
        EXPECT_EQ(lock.GetFailures(), i % 3) << i;
        EXPECT_EQ(m_part.GetNotebook()->IsOpenRequested(), i == 3) << i;
        Mouse(510, 310, false, true);
        Wait(2.2);
    }
    EXPECT_EQ(m_part.GetNotebook()->GetCurrentSectionIndex(), 1);
    EXPECT_EQ(pSection->GetSpread(), 2);
    EXPECT_EQ(Sounds().back(), "fx location:chapter4/location_in_midwife_house/in_midwife_house_safe_valve_rotate");
    EXPECT_FALSE(lock.IsCompleted());

    // The right code plays the success interval; the lock is done when it ends.
    Scroll(0, 3);
    Scroll(1, 5);
    Scroll(2, -3);
    ASSERT_EQ(lock.GetWheels()[0]->GetIndex(), 1);
    ASSERT_EQ(lock.GetWheels()[1]->GetIndex(), 2);
    ASSERT_EQ(lock.GetWheels()[2]->GetIndex(), 3);
    // The wheels show the code, but with a validate button nothing follows until it is pressed.
    ASSERT_FALSE(lock.IsCompleted());
    Mouse(510, 310, true, false);
    Step();
    EXPECT_EQ(Sounds().back(),
              "fx location:chapter4/location_in_midwife_house/in_midwife_house_safe_valve_rotate_final");
    // Even after the right press, the code is not reported as shown while the valve is turning.
    EXPECT_FALSE(lock.IsCodeShown());
    Wait(1.2);
    EXPECT_TRUE(lock.IsCompleted());
}

TEST_F(CodeLockTest, TheSaveHoldsTheElapsedTimeTheCodeShownAndEachWheelsFit)
{
    SLayout layout;
    layout.bFirstInactive = true;
    auto& lock = OpenLock(layout);
    Step(0.25);
    // The layout of the save: eight bytes of time, one byte for the code shown, then one byte per
    // wheel, 1 when it is fitted. Only the first wheel lacks its part.
    EXPECT_EQ(Save(lock), TestSupport::CByteWriter().F64(0.25).U8(0).U8(0).U8(1).U8(1).Data());
    // The first wheel fitted in play, the code not shown.
    const auto items = WriteItems({"box_part_1"});
    std::vector<std::string> calls;
    TestSupport::CRecordingQuestObject part(&m_part, nullptr, calls);
    part.BindPlaceObject(items[0]);
    m_part.GetInventory()->TakeItem(&part);
    Click(120, 120);
    Step(0.15);
    ASSERT_TRUE(lock.GetWheels()[0]->IsActive());
    ASSERT_FALSE(lock.IsCodeShown());
    // 0.25 s at first, 0.1 s for the click and 0.15 s after it.
    ASSERT_DOUBLE_EQ(lock.GetPlayTime(), 0.5);
    // A game saved with the code shown (which play reaches only by opening the lock) and the first wheel missing.
    const std::vector<uint8_t> expected = TestSupport::CByteWriter().F64(0.25).U8(1).U8(0).U8(1).U8(1).Data();
    // The load must change things in both directions: it sets the shown flag that was clear and
    // takes the part out of a wheel fitted in play.
    Load(lock, expected);
    EXPECT_TRUE(lock.IsCodeShown());
    EXPECT_FALSE(lock.GetWheels()[0]->IsActive());
    EXPECT_DOUBLE_EQ(lock.GetPlayTime(), 0.25);
    EXPECT_EQ(Save(lock), expected);
    m_part.GetWindows().SetInventory(nullptr);
    // The data ends after the first wheel's byte, so reading the second wheel's fails.
    EXPECT_EQ(TestSupport::ErrorOf([&] { Load(lock, TestSupport::CByteWriter().F64(0.5).U8(1).U8(1).Data()); }),
              "Archive serialization error: Cannot read 1 bytes, 0 readed");
}

TEST_F(CodeLockTest, ContentTheLockCannotUseIsRefused)
{
    struct SCase {
        SLayout layout;
        const char* pReason;
    };
    SLayout noCode;
    noCode.bCodes = false;
    SLayout flatView;
    flatView.fViewHeight = 0.0f;
    SLayout shortStrip;
    shortStrip.fStripHeight = 30.0f;
    SLayout crowded;
    crowded.nWheels = 3;
    crowded.fStripHeight = 120.0f;
    // 30 / 40 leaves no whole symbol. 120 / 40 gives three symbols for three wheels, which is
    // already refused: the stagger would start the third wheel at 2 - 1 - 2 = -1.
    const SCase cases[] = {
        {noCode, "element 'strip0' has no \"code\""},
        {flatView, "a view has no height"},
        {shortStrip, "a strip holds no whole symbol"},
        {crowded, "more wheels than symbols"},
    };
    for (const SCase& c : cases) {
        Block("CQuestLogicObjectChapter3CodeLock", WriteLock(c.layout));
        EXPECT_EQ(TestSupport::ErrorOf([&] { Open<CQuestLogicObjectChapter3CodeLock>(); }),
                  std::string("CQuestLogicObjectChapter3CodeLock::Init(...) : FAILED : ") + c.pReason);
    }
}

}  // namespace
}  // namespace PuzzleTest
