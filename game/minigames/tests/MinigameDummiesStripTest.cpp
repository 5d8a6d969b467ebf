#include "game/minigames/tests/MinigameDummiesFixture.h"

#include "engine/scene/Tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

using Engine::Geometry::CVector2;

class MinigameDummiesStrip : public CMinigameDummiesFixture {
protected:
    static constexpr float kStripLeftArrowX = 165.0f;
    static constexpr float kStripRightArrowX = 635.0f;
    static constexpr float kStripArrowY = 540.0f;

    void ClickRight() { ClickAt(kStripRightArrowX, kStripArrowY); }
    void ClickLeft() { ClickAt(kStripLeftArrowX, kStripArrowY); }
    float SlotX(const char* pName) const { return Slot(pName).GetPosition().x; }
};

// With four slots or fewer the arrows never scroll; with six the right arrow steps down to -2 and the left one back
// to 0, each step a 0.2 s tween. The sound plays on the press, the scroll follows the release.
TEST_F(MinigameDummiesStrip, ArrowsScrollByOneSlotWithinTheStrip)
{
    StartWigs();
    PressAt(kStripRightArrowX, kStripArrowY);
    EXPECT_EQ(WigSounds(CMinigameDummies::kScrollSound), 1);
    EXPECT_EQ(Strip().GetRightArrow()->GetState(), 2);
    EXPECT_FLOAT_EQ(Strip().GetScrollTarget(), 0.0f);
    ReleaseAt(kStripRightArrowX, kStripArrowY);
    EXPECT_FLOAT_EQ(Strip().GetScrollTarget(), -1.0f);
    ASSERT_TRUE(Strip().GetScrollTween());
    EXPECT_DOUBLE_EQ(Strip().GetScrollTween()->m_dDuration, 0.2);
    StepWigs(4);
    EXPECT_FLOAT_EQ(Strip().GetScroll(), -1.0f);
    EXPECT_FLOAT_EQ(SlotX("wig1_base"), 150.0f);

    struct SCase {
        bool bRight;
        float fTarget;
    };
    const SCase cases[] = {{true, -2.0f}, {true, -2.0f}, {false, -1.0f}, {false, 0.0f}, {false, 0.0f}};
    for (const SCase& c : cases) {
        c.bRight ? ClickRight() : ClickLeft();
        StepWigs(4);
        EXPECT_FLOAT_EQ(Strip().GetScrollTarget(), c.fTarget);
        EXPECT_FLOAT_EQ(Strip().GetScroll(), c.fTarget);
    }
    EXPECT_EQ(WigSounds(CMinigameDummies::kScrollSound), 6);

    // Four slots left: nothing scrolls.
    PlaceOwn("wig1_base");
    SettleWigs();
    PlaceOwn("wig2_base");
    SettleWigs();
    ASSERT_EQ(Strip().GetSlots().size(), 4u);
    ClickRight();
    StepWigs(4);
    EXPECT_FLOAT_EQ(Strip().GetScrollTarget(), 0.0f);
    EXPECT_FALSE(Strip().GetScrollTween());
}

// While a part flies, both arrows show their pressed frame and play the scroll sound but do not scroll.
TEST_F(MinigameDummiesStrip, ArrowsDoNotScrollDuringAFlight)
{
    StartWigs();
    Carry("wig1_base", {880.0f, 300.0f});
    ASSERT_FALSE(Strip().GetFlights().empty());
    PressAt(kStripRightArrowX, kStripArrowY);
    EXPECT_EQ(Strip().GetRightArrow()->GetState(), 2);
    ReleaseAt(kStripRightArrowX, kStripArrowY);
    PressAt(kStripLeftArrowX, kStripArrowY);
    EXPECT_EQ(Strip().GetLeftArrow()->GetState(), 2);
    ReleaseAt(kStripLeftArrowX, kStripArrowY);
    EXPECT_EQ(WigSounds(CMinigameDummies::kScrollSound), 2);
    EXPECT_FLOAT_EQ(Strip().GetScrollTarget(), 0.0f);
    SettleWigs();
    EXPECT_TRUE(Strip().GetFlights().empty());
    ClickRight();
    EXPECT_FLOAT_EQ(Strip().GetScrollTarget(), -1.0f);
}

// Placing a part from an unscrolled strip slides the slots right of the gap one width left in 0.2 s; from a scrolled
// strip the strip scrolls back one slot while those slots hold their places.
TEST_F(MinigameDummiesStrip, RemovingASlotClosesTheGap)
{
    StartWigs();
    PlaceOwn("wig1_under");
    ASSERT_TRUE(Slot("wig1_top").IsSliding());
    EXPECT_FALSE(Slot("wig1_base").IsSliding());
    EXPECT_DOUBLE_EQ(Slot("wig1_top").GetSlideTween()->m_dDuration, 0.2);
    StepWigs(4);
    EXPECT_FLOAT_EQ(SlotX("wig1_top"), 350.0f);
    EXPECT_FLOAT_EQ(SlotX("wig2_top"), 650.0f);

    // Scrolled by one, "wig2_base" (index 2) is at 350 and the slots after it at 450 and 550.
    ClickRight();
    StepWigs(4);
    ASSERT_FLOAT_EQ(Strip().GetScroll(), -1.0f);
    const float fAfterGap = SlotX("wig2_under");
    PlaceOwn("wig2_base");
    EXPECT_FLOAT_EQ(Strip().GetScrollTarget(), 0.0f);
    EXPECT_TRUE(Slot("wig2_under").IsHolding() && Slot("wig2_top").IsHolding());
    EXPECT_FALSE(Slot("wig1_base").IsHolding());
    StepWigs(2);
    EXPECT_FLOAT_EQ(SlotX("wig2_under"), fAfterGap);
    EXPECT_GT(SlotX("wig1_base"), 150.0f);
    StepWigs(3);
    EXPECT_FALSE(Slot("wig2_under").IsHolding());
    EXPECT_FLOAT_EQ(SlotX("wig2_under"), fAfterGap);
    EXPECT_FLOAT_EQ(SlotX("wig1_base"), 250.0f);
}

// A part taken off a dummy while four or more slots remain lands at the first slot in view and the slots after it
// slide one width right; with fewer it is appended.
TEST_F(MinigameDummiesStrip, TakingAPartOffInsertsItsSlot)
{
    StartWigs();
    Carry("wig1_under", {450.0f, 300.0f});
    SettleWigs();
    ASSERT_EQ(Strip().GetSlots().size(), 5u);
    // Scrolled by one, the first slot in view is index 1.
    ClickRight();
    StepWigs(4);
    ASSERT_FLOAT_EQ(Strip().GetScrollTarget(), -1.0f);
    const float fBefore = SlotX("wig1_top");
    ClickAt(Part("wig1_under").GetPosition());
    EXPECT_EQ(SlotIndex("wig1_under"), 1);
    EXPECT_EQ(SlotIndex("wig1_top"), 2);
    EXPECT_TRUE(Slot("wig1_under").IsFlying());
    EXPECT_TRUE(Slot("wig1_top").IsSliding());
    EXPECT_FALSE(Slot("wig1_base").IsSliding());
    EXPECT_FLOAT_EQ(Slot("wig1_under").GetPosition().x, 250.0f);
    StepWigs(4);
    EXPECT_FLOAT_EQ(SlotX("wig1_top"), fBefore + 100.0f);
    SettleWigs();
    EXPECT_FLOAT_EQ(Part("wig1_under").GetPosition().x, 250.0f);
}

TEST_F(MinigameDummiesStrip, WithFewerThanFourSlotsATakenPartIsAppended)
{
    StartWigs();
    for (const char* pName : {"wig1_base", "wig2_base", "wig1_under"}) {
        PlaceOwn(pName);
        SettleWigs();
    }
    // Type 8 on "dummy1", which holds types 2 and 5: a wrong placement.
    Carry("wig2_top", {160.0f, 100.0f});
    SettleWigs();
    ASSERT_EQ(Part("wig2_top").GetDummy().Get(), &Dummy("dummy1"));
    ASSERT_EQ(Strip().GetSlots().size(), 2u);
    ClickAt(Part("wig2_top").GetPosition());
    EXPECT_EQ(SlotIndex("wig2_top"), 2);
    EXPECT_FLOAT_EQ(Slot("wig2_top").GetPosition().x, 450.0f);
    EXPECT_FALSE(Slot("wig1_top").IsSliding() || Slot("wig2_under").IsSliding());
}

// The curve's middle key point goes to 0.1953125 x the flight's length beside its start, upwards for horizontal
// flights either way; a two-point curve maps by rotation and uniform scale; without a curve the flight is straight.
TEST(MinigameDummiesFlight, TheCurveIsFittedBetweenStartAndEnd)
{
    struct SCase {
        std::vector<std::pair<float, float>> curve;
        CVector2 start;
        CVector2 end;
        float t;
        CVector2 expected;
    };
    const float fBend = 400.0f * 0.1953125f;
    const std::vector<std::pair<float, float>> three = {{0.0f, 0.0f}, {50.0f, -40.0f}, {100.0f, 0.0f}};
    const std::vector<std::pair<float, float>> two = {{0.0f, 0.0f}, {100.0f, 0.0f}};
    const SCase cases[] = {
        {three, {100.0f, 300.0f}, {500.0f, 300.0f}, 0.5f, {100.0f, 300.0f - fBend}},
        {three, {500.0f, 300.0f}, {100.0f, 300.0f}, 0.5f, {500.0f, 300.0f - fBend}},
        {three, {100.0f, 100.0f}, {100.0f, 500.0f}, 0.5f, {100.0f + fBend, 100.0f}},
        {three, {100.0f, 300.0f}, {500.0f, 300.0f}, 0.0f, {100.0f, 300.0f}},
        {three, {100.0f, 300.0f}, {500.0f, 300.0f}, 1.0f, {500.0f, 300.0f}},
        {two, {100.0f, 300.0f}, {500.0f, 100.0f}, 0.5f, {300.0f, 200.0f}},
        {two, {100.0f, 300.0f}, {500.0f, 100.0f}, 0.25f, {200.0f, 250.0f}},
        {{}, {100.0f, 300.0f}, {500.0f, 100.0f}, 0.25f, {200.0f, 250.0f}},
    };
    for (const SCase& c : cases) {
        CMinigameDummiesHarness h;
        Content::SMinigameDummiesData data;
        data.flyCurve = c.curve;
        h.OpenWigs(data);
        const CVector2 p = h.Slot("wig1_base").FlightPoint(c.start, c.end, c.t);
        EXPECT_NEAR(p.x, c.expected.x, 0.01f) << c.curve.size() << " points, t " << c.t;
        EXPECT_NEAR(p.y, c.expected.y, 0.01f) << c.curve.size() << " points, t " << c.t;
    }
}

// A flight lasts 1 s and ends at its slot even when the slot slides meanwhile; a flying slot cannot be picked up,
// and the carried part's slot is left alone while the part follows the pointer.
TEST_F(MinigameDummiesStrip, FlightsEndAtTheirSlots)
{
    StartWigs();
    CPart& part = Part("wig1_top");
    ClickAt(Slot("wig1_top").GetPosition());
    ASSERT_EQ(Wigs().GetDraggedPart().Get(), &part);
    PointAt(700.0f, 300.0f);
    StepWigs();
    EXPECT_FLOAT_EQ(part.GetPosition().x, 700.0f);
    EXPECT_FLOAT_EQ(SlotX("wig1_top"), 450.0f);
    ClickAt(880.0f, 300.0f);
    ASSERT_TRUE(Slot("wig1_top").IsFlying());
    EXPECT_DOUBLE_EQ(Slot("wig1_top").GetFlightTween()->m_dDuration, 1.0);
    EXPECT_FLOAT_EQ(Slot("wig1_top").GetFlightStart().x, 880.0f);

    ClickAt(Slot("wig1_top").GetPosition());
    EXPECT_FALSE(Wigs().GetDraggedPart());

    // Placing "wig1_base" slides the flying slot one width left; the flight follows it.
    PlaceOwn("wig1_base");
    StepWigs(6);
    EXPECT_FLOAT_EQ(SlotX("wig1_top"), 350.0f);
    EXPECT_NEAR(Slot("wig1_top").GetFlightEnd().x, 350.0f, 1.0f);
    // 2 steps of the flying slot's click, 4 of the placement and 6 more: 12 of the 16 the flight lasts.
    StepWigs(4);
    EXPECT_TRUE(Slot("wig1_top").IsFlying());
    StepWigs(1);
    EXPECT_FALSE(Slot("wig1_top").IsFlying());
    EXPECT_TRUE(Strip().GetFlights().empty());
    EXPECT_NEAR(part.GetPosition().x, 350.0f, 1.0f);
    StepWigs();
    EXPECT_FLOAT_EQ(part.GetPosition().x, 350.0f);
    EXPECT_FLOAT_EQ(part.GetPosition().y, 540.0f);
}

}  // namespace
