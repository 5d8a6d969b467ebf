#include "game/minigames/tests/MinigameDummiesFixture.h"

#include "engine/scene/Tween.h"
#include "game/minigames/MiniGameTiming.h"
#include "sdk/place/PlaceFile.h"
#include "tests/support/ErrorOf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Engine::Geometry::CVector2;
using PlaceSDK::CPlaceObject;

class MinigameDummies : public CMinigameDummiesFixture {};

bool WigsHidden(const CMinigameDummies::CPart& part)
{
    return part.GetSceneObject()->GetObject().HasFlag(CPlaceObject::FLAG_HIDDEN);
}

// The board as the content gives it: the parts in icon order with their types and dummies, six slots laid out one
// icon width apart, the arrows, the dummies and the help with the one button that follows its background.
TEST_F(MinigameDummies, LoadsTheBoardStripAndHelp)
{
    StartWigs();
    CMinigameDummies& game = Wigs();
    const auto& expected = Content::MinigameDummiesParts();
    ASSERT_EQ(game.GetParts().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const CPart& part = *game.GetParts()[i];
        EXPECT_TRUE(part.GetIcon()->GetObject().GetName().Equals(expected[i].name.c_str()));
        EXPECT_EQ(part.GetPartType(), expected[i].type);
        EXPECT_STREQ(part.GetQuestObject().CStr(), expected[i].dummy.c_str());
        EXPECT_TRUE(part.IsInStrip() && !part.IsOnDummy() && !part.IsLocked() && WigsHidden(part));
        EXPECT_EQ(part.GetOutline().GetPointCount() > 0, true);
        // Slot i: left 200 + i x 100 + 50, centred in the strip's height.
        EXPECT_FLOAT_EQ(Strip().GetSlots()[i]->GetPosition().x, 250.0f + 100.0f * static_cast<float>(i));
        EXPECT_FLOAT_EQ(Strip().GetSlots()[i]->GetPosition().y, 540.0f);
        EXPECT_FLOAT_EQ(part.GetPosition().x, Strip().GetSlots()[i]->GetPosition().x);
    }
    ASSERT_EQ(game.GetDummies().size(), 3u);
    EXPECT_STREQ(game.GetDummies()[2]->GetName().CStr(), "dummy3");
    EXPECT_TRUE(game.HasClip());
    EXPECT_FLOAT_EQ(game.GetClipRect().right, 904.0f);
    EXPECT_TRUE(Strip().GetLeftArrow() && Strip().GetRightArrow());
    ASSERT_TRUE(game.GetHelpButton() && game.GetHelpPanel());
    EXPECT_STREQ(game.GetHelpButton()->GetObject()->GetObject().GetName().CStr(), "button_help");
    ASSERT_EQ(game.GetHelpPanel()->GetButtons().size(), 1u);
    EXPECT_STREQ(game.GetHelpPanel()->GetButtons()[0]->GetObject()->GetObject().GetName().CStr(), "button_close");
}

// A dummy refuses a second part of a type it holds and a type-8 part until a type-2 part (correct or wrong) sits
// there; anything else is accepted. A part taken off again no longer counts. Untyped parts match no type.
TEST(MinigameDummiesRules, CanPlaceTable)
{
    struct SCase {
        // Carried onto the dummy in this order from the strip.
        std::vector<const char*> seated;
        // The last of them is clicked off the dummy again.
        bool bTakenOff;
        const char* dummy;
        const char* candidate;
        bool bExpected;
    };
    const SCase cases[] = {
        {{}, false, "dummy1", "wig1_base", true},
        {{}, false, "dummy1", "wig1_top", false},
        {{"wig1_base"}, false, "dummy1", "wig2_base", false},
        {{"wig1_base"}, false, "dummy1", "wig1_top", true},
        {{"wig2_base"}, false, "dummy1", "wig1_top", true},
        {{"wig1_base"}, true, "dummy2", "wig2_base", true},
        {{"wig1_base"}, false, "dummy1", "wig2_under", true},
        {{"wig1_under"}, false, "dummy1", "wig2_under", true},
        {{"wig1_under"}, false, "dummy1", "wig1_top", false},
        {{"wig1_base", "wig1_top"}, false, "dummy1", "wig2_top", false},
    };
    for (const SCase& c : cases) {
        CMinigameDummiesHarness h;
        Content::SMinigameDummiesData data;
        data.untyped = {"wig1_under", "wig2_under"};
        h.StartWigs(data);
        const CVector2 on = std::string(c.dummy) == "dummy1" ? CVector2{160.0f, 200.0f} : CVector2{450.0f, 200.0f};
        CMinigameDummies::CDummy& dummy = h.Dummy(c.dummy);
        for (const char* pSeated : c.seated) {
            h.Carry(pSeated, on);
            h.SettleWigs();
            ASSERT_EQ(h.Part(pSeated).GetDummy().Get(), &dummy) << pSeated;
            ASSERT_TRUE(h.Part(pSeated).IsOnDummy()) << pSeated;
        }
        if (c.bTakenOff) {
            CMinigameDummies::CPart& last = h.Part(c.seated.back());
            h.ClickAt(last.GetPosition());
            h.SettleWigs();
            ASSERT_FALSE(last.IsOnDummy());
        }
        EXPECT_EQ(h.Wigs().CanPlace(dummy, h.Part(c.candidate)), c.bExpected)
            << (c.seated.empty() ? "-" : c.seated.back()) << (c.bTakenOff ? " (off)" : "") << " / " << c.candidate;
        EXPECT_EQ(h.Part("wig1_under").GetPartType(), CMinigameDummies::kNoType);
    }
}

// Dropped on its own dummy a part shows its scene object, locks, flashes up in 0.25 s and down in 0.25 s and
// plays the correct sound; it leaves the strip and cannot be taken off.
TEST_F(MinigameDummies, ACorrectPlacementLocksAndFlashes)
{
    StartWigs();
    CPart& part = Part("wig1_base");
    PlaceOwn("wig1_base");
    EXPECT_TRUE(part.IsOnDummy() && part.IsLocked() && !part.IsInStrip());
    EXPECT_FALSE(WigsHidden(part));
    EXPECT_EQ(part.GetDummy().Get(), &Dummy("dummy1"));
    EXPECT_FALSE(Wigs().GetDraggedPart());
    EXPECT_EQ(SlotIndex("wig1_base"), -1);
    EXPECT_FLOAT_EQ(part.GetPosition().x, Centre(part.GetSceneRect()).x);
    EXPECT_FLOAT_EQ(part.GetPosition().y, Centre(part.GetSceneRect()).y);
    EXPECT_EQ(WigSounds(CMinigameDummies::kCorrectSound), 1);
    EXPECT_EQ(WigSounds(CMinigameDummies::kWrongSound), 0);

    // The flash started in the drop step; four more steps of 1/16 s reach 0.25 s.
    EXPECT_TRUE(part.IsFlashing());
    StepWigs(4);
    EXPECT_FLOAT_EQ(part.GetFlash(), 1.0f);
    StepWigs(1);
    EXPECT_TRUE(part.IsFlashing());
    StepWigs(2);
    EXPECT_FLOAT_EQ(part.GetFlash(), 0.5f);
    StepWigs(3);
    EXPECT_FALSE(part.IsFlashing());
    EXPECT_FLOAT_EQ(part.GetFlash(), 0.0f);

    ClickAt(part.GetPosition());
    EXPECT_TRUE(part.IsLocked() && part.IsOnDummy());
    EXPECT_EQ(WigSounds(CMinigameDummies::kWrongSound), 0);
}

// On another dummy a part sits at the offset it has on its own and the wrong sound plays; clicking it sends it back
// into the strip with the wrong sound, flying to its slot.
TEST_F(MinigameDummies, AWrongPlacementSitsAsOnItsOwnAndComesOff)
{
    StartWigs();
    CPart& part = Part("wig1_base");
    const CVector2 own = Centre(Dummy("dummy1").GetRect());
    const CVector2 target = Centre(Dummy("dummy2").GetRect());
    const CVector2 scene = Centre(part.GetSceneRect());
    Carry("wig1_base", {450.0f, 200.0f});
    EXPECT_TRUE(part.IsOnDummy() && !part.IsLocked() && !part.IsInStrip());
    EXPECT_TRUE(WigsHidden(part));
    EXPECT_EQ(part.GetDummy().Get(), &Dummy("dummy2"));
    EXPECT_FLOAT_EQ(part.GetPosition().x, target.x - (own.x - scene.x));
    EXPECT_FLOAT_EQ(part.GetPosition().y, target.y - (own.y - scene.y));
    EXPECT_EQ(WigSounds(CMinigameDummies::kWrongSound), 1);
    EXPECT_EQ(WigSounds(CMinigameDummies::kCorrectSound), 0);
    EXPECT_TRUE(part.HitTest(part.GetPosition().x, part.GetPosition().y));
    EXPECT_FALSE(part.HitTest(part.GetPosition().x + 60.0f, part.GetPosition().y));

    ClickAt(part.GetPosition());
    EXPECT_FALSE(part.IsOnDummy());
    EXPECT_TRUE(part.IsInStrip());
    EXPECT_FALSE(part.GetDummy());
    EXPECT_EQ(WigSounds(CMinigameDummies::kWrongSound), 2);
    // Five slots left: it lands in the first slot in view.
    EXPECT_EQ(SlotIndex("wig1_base"), 0);
    EXPECT_TRUE(Slot("wig1_base").IsFlying());
    SettleWigs();
    EXPECT_FLOAT_EQ(part.GetPosition().x, 250.0f);
    EXPECT_FLOAT_EQ(part.GetPosition().y, 540.0f);
}

// Refused drops (a second part of a type, a type-8 part before a type-2 one) and drops beside the dummies fly the
// part back to its slot without a sound.
TEST_F(MinigameDummies, RefusedDropsFlyBackSilently)
{
    StartWigs();
    PlaceOwn("wig1_base");
    SettleWigs();
    struct SCase {
        const char* part;
        CVector2 to;
    };
    const SCase cases[] = {{"wig2_base", {160.0f, 200.0f}}, {"wig1_top", {450.0f, 100.0f}}, {"wig2_under", {880.0f, 300.0f}}};
    for (const SCase& c : cases) {
        CPart& part = Part(c.part);
        const CVector2 slot = Slot(c.part).GetPosition();
        Carry(c.part, c.to);
        EXPECT_FALSE(part.IsOnDummy()) << c.part;
        EXPECT_FALSE(Wigs().GetDraggedPart());
        EXPECT_TRUE(Slot(c.part).IsFlying()) << c.part;
        SettleWigs();
        EXPECT_FLOAT_EQ(part.GetPosition().x, slot.x) << c.part;
    }
    EXPECT_EQ(WigSounds(CMinigameDummies::kWrongSound), 0);
    EXPECT_EQ(WigSounds(CMinigameDummies::kCorrectSound), 1);
}

// Where "dummy2" and "dummy3" overlap, the first dummy of "quest" that holds the point and takes the part is the
// only one tried.
TEST_F(MinigameDummies, OverlappingDummiesTryTheFirstThatTakesThePart)
{
    StartWigs();
    const CVector2 overlap{550.0f, 300.0f};
    Carry("wig1_base", overlap);
    EXPECT_EQ(Part("wig1_base").GetDummy().Get(), &Dummy("dummy2"));
    SettleWigs();
    // "dummy2" now holds a type-2 part: the next type-2 part goes to "dummy3".
    Carry("wig2_base", overlap);
    EXPECT_EQ(Part("wig2_base").GetDummy().Get(), &Dummy("dummy3"));
    EXPECT_FALSE(Part("wig2_base").IsLocked());
    EXPECT_EQ(WigSounds(CMinigameDummies::kWrongSound), 2);
}

// Among the parts the game draws, a placed part of type 2 or 8 goes on top and one of type 5 to the bottom.
TEST_F(MinigameDummies, PlacedPartsReorderTheBoard)
{
    StartWigs();
    const auto order = [&] {
        std::string names;
        for (const auto& pPart : Wigs().GetParts())
            names += std::string(pPart->GetIcon()->GetObject().GetName().CStr()) + " ";
        return names;
    };
    PlaceOwn("wig1_under");
    SettleWigs();
    EXPECT_EQ(order(), "wig1_under wig1_base wig1_top wig2_base wig2_under wig2_top ");
    PlaceOwn("wig1_base");
    SettleWigs();
    EXPECT_EQ(order(), "wig1_under wig1_top wig2_base wig2_under wig2_top wig1_base ");
    PlaceOwn("wig2_under");
    SettleWigs();
    EXPECT_EQ(order(), "wig2_under wig1_under wig1_top wig2_base wig2_top wig1_base ");
    PlaceOwn("wig1_top");
    SettleWigs();
    EXPECT_EQ(order(), "wig2_under wig1_under wig2_base wig2_top wig1_base wig1_top ");
}

// The help button opens the panel (alpha 0 to 1 in 0.2 s); while it is shown the board and the strip take no
// clicks and the cursor is the pointer only over "button_close", whose click hides it again.
TEST_F(MinigameDummies, TheHelpPanelBlocksTheBoardUntilClosed)
{
    StartWigs();
    CMinigameDummies::CHelpPanel& panel = *Wigs().GetHelpPanel();
    const auto cursorAt = [&](float x, float y) {
        Desktop().SetCursorId(1);
        PointAt(x, y);
        StepWigs();
        return Desktop().GetCursorId();
    };
    EXPECT_EQ(cursorAt(55.0f, 75.0f), 12);
    ClickAt(55.0f, 75.0f);
    EXPECT_TRUE(panel.IsShown());
    ASSERT_TRUE(panel.GetAlphaTween());
    EXPECT_DOUBLE_EQ(panel.GetAlphaTween()->m_dDuration, 0.2);
    StepWigs(4);
    EXPECT_FLOAT_EQ(panel.GetAlpha(), 1.0f);

    EXPECT_EQ(cursorAt(565.0f, 175.0f), 12);
    EXPECT_EQ(cursorAt(55.0f, 75.0f), 1);
    EXPECT_EQ(cursorAt(725.0f, 175.0f), 1);
    ClickAt(Slot("wig1_base").GetPosition());
    EXPECT_FALSE(Wigs().GetDraggedPart());
    ClickAt(635.0f, 540.0f);
    EXPECT_FLOAT_EQ(Strip().GetScrollTarget(), 0.0f);
    EXPECT_EQ(WigSounds(CMinigameDummies::kScrollSound), 0);

    ClickAt(565.0f, 175.0f);
    EXPECT_FALSE(panel.IsShown());
    StepWigs(4);
    EXPECT_FLOAT_EQ(panel.GetAlpha(), 0.0f);
    ClickAt(Slot("wig1_base").GetPosition());
    EXPECT_TRUE(Wigs().GetDraggedPart());
}

// The last correct placement shows every scene object and plays "final_action" over its length with no input
// taken; then the game is complete.
TEST_F(MinigameDummies, TheLastCorrectPlacementPlaysTheFinalActionThenCompletes)
{
    Content::SMinigameDummiesData data;
    data.finalActionLength = 5.0;
    StartWigs(data);
    for (const char* pName : {"wig1_base", "wig1_under", "wig1_top", "wig2_base", "wig2_under"}) {
        PlaceOwn(pName);
        SettleWigs();
    }
    EXPECT_FALSE(Wigs().GetFinalTween());
    // The last part is alone in the strip, in slot 0.
    ClickAt(Slot("wig2_top").GetPosition());
    const CVector2 own = Centre(Part("wig2_top").GetSceneRect());
    PressAt(own.x, own.y);
    // Every scene object is shown at the win, whatever showed it before.
    Part("wig1_base").GetSceneObject()->GetObject().SetFlag(CPlaceObject::FLAG_HIDDEN, true);
    ReleaseAt(own.x, own.y);
    ASSERT_TRUE(Wigs().GetFinalTween());
    const double fLength = SubSceneDuration(*Wigs().GetPlace()->GetScene(), "final_action");
    EXPECT_DOUBLE_EQ(Wigs().GetFinalTween()->m_dDuration, static_cast<float>(fLength));
    EXPECT_FLOAT_EQ(Wigs().GetFinalTween()->m_fTo, static_cast<float>(fLength));
    EXPECT_FALSE(Wigs().IsWon());
    for (const auto& pPart : Wigs().GetParts())
        EXPECT_FALSE(WigsHidden(*pPart));
    // No input while it plays: the help button does not open the panel.
    const int nSteps = static_cast<int>(fLength / kStep) + 1;
    ASSERT_GT(nSteps, 4);
    ClickAt(55.0f, 75.0f);
    EXPECT_FALSE(Wigs().GetHelpPanel()->IsShown());
    StepWigs(nSteps - 3);
    EXPECT_FALSE(Wigs().IsWon());
    StepWigs(1);
    EXPECT_TRUE(Wigs().IsWon());
    EXPECT_FALSE(Wigs().GetFinalTween());
    EXPECT_EQ(Plays("minigame", "minigame_complete"), 1);
}

// What the content may leave out: without "clip" the board is drawn unclipped; without "final_action" the last
// placement completes at once; without the help's background or its button there is no help.
TEST(MinigameDummiesContent, OptionalContentIsLeftOutSafely)
{
    {
        CMinigameDummiesHarness h;
        h.StartWigs();
        h.m_app.Graphics().ClearCalls();
        h.Wigs().Render();
        EXPECT_EQ(h.m_app.Graphics().Count("gSetScissorRect"), 1);
    }
    {
        CMinigameDummiesHarness h;
        Content::SMinigameDummiesData data;
        data.omit = {"clip"};
        h.StartWigs(data);
        EXPECT_FALSE(h.Wigs().HasClip());
        h.m_app.Graphics().ClearCalls();
        h.Wigs().Render();
        EXPECT_EQ(h.m_app.Graphics().Count("gSetScissorRect"), 0);
    }
    {
        CMinigameDummiesHarness h;
        Content::SMinigameDummiesData data;
        data.finalActionLength = -1.0;
        h.StartWigs(data);
        for (const char* pName : {"wig1_base", "wig1_under", "wig1_top", "wig2_base", "wig2_under", "wig2_top"}) {
            EXPECT_FALSE(h.Wigs().IsWon()) << pName;
            h.PlaceOwn(pName);
            h.SettleWigs();
        }
        EXPECT_TRUE(h.Wigs().IsWon());
        EXPECT_FALSE(h.Wigs().GetFinalTween());
    }
    for (const char* pLeftOut : {"dlg", "button_help", "help_panel"}) {
        CMinigameDummiesHarness h;
        Content::SMinigameDummiesData data;
        data.omit = {pLeftOut};
        if (std::string(pLeftOut) == "help_panel")
            data.omit = {"dlg", "button_close", "button_early"};
        h.StartWigs(data);
        h.ClickAt(55.0f, 75.0f);
        h.ClickAt(h.Slot("wig1_base").GetPosition());
        EXPECT_TRUE(h.Wigs().GetDraggedPart()) << pLeftOut;
        if (h.Wigs().GetHelpPanel()) {
            EXPECT_FALSE(h.Wigs().GetHelpPanel()->IsShown()) << pLeftOut;
        }
        h.Wigs().Render();
    }
}

// Content errors name what is missing.
TEST(MinigameDummiesContent, MissingContentIsReported)
{
    struct SCase {
        const char* leftOut;
        std::string error;
    };
    const std::string place = "place/chapter2/minigame_wigs.place";
    const SCase cases[] = {
        {"inventory_rect", "Can't find object 'inventory_rect' in place layer 'bg' in place file '" + place + "'"},
        {"fly_curve", "Can't find object 'fly_curve' in place layer 'bg' in place file '" + place + "'"},
        {"button_right", "Can't find object 'button_right' in place layer 'buttons' in place file '" + place + "'"},
    };
    for (const SCase& c : cases) {
        CMinigameDummiesHarness h;
        Content::SMinigameDummiesData data;
        data.omit = {c.leftOut};
        EXPECT_EQ(TestSupport::ErrorOf([&] { h.OpenWigs(data); }), c.error);
    }
}

}  // namespace
