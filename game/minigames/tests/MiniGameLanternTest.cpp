#include "game/minigames/MiniGameLantern.h"
#include "game/minigames/tests/OutlineGameFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using Engine::Geometry::CVector2;

const char* const kLanternPlacedSound = "chapter4/location_in_midwife_house/minigame_midwife_lantern_part_placed";

// The lantern's scene: the clip (50, 50)-(850, 550); the pieces "frame", "pane" and "wick" (40 x 40, centred on
// (200, 200), (300, 200) and (400, 200)) with their slots centred on (600, 300), (600.01, 350) and (600, 400); the
// group "frame" holds the piece of its name, its child group "inner" the pane and the wick.
struct SLanternScene {
    int nSlots = 3;
    bool bNonGroupChild = false;
    bool bEmpty = false;
    // The group "frame" lists the pane beside its own piece.
    bool bFrameListsPane = false;
};

class CLanternWorld : public COutlineGameWorld<CMiniGameLantern> {
public:
    CMiniGameLantern& OpenLantern(const SLanternScene& scene = SLanternScene())
    {
        using Content::SPlaceObject;
        const std::string spr = "spr/chapter5/minigame_lantern.spr";
        std::vector<SPlaceObject> pieces;
        std::vector<SPlaceObject> slots;
        const char* const names[] = {"frame", "pane", "wick"};
        const float slotX[] = {600.0f, 600.01f, 600.0f};
        for (int i = 0; i < 3 && !scene.bEmpty; ++i) {
            SPlaceObject piece{names[i], 200.0f + 100.0f * static_cast<float>(i), 200, 40, 40, spr, "piece"};
            piece.pivotX = piece.pivotY = 0.5f;
            pieces.push_back(piece);
            if (i < scene.nSlots) {
                SPlaceObject slot{std::string(names[i]) + "_slot", slotX[i], 300.0f + 50.0f * static_cast<float>(i),
                                  40, 40, spr, "piece"};
                slot.pivotX = slot.pivotY = 0.5f;
                slot.hidden = true;
                slots.push_back(slot);
            }
        }
        SPlaceObject inner{"inner", 0, 0, 10, 10, "", ""};
        inner.group = true;
        inner.strings = {{"PlaceObjectName1", "pane"}, {"PlaceObjectName2", "wick"}};
        SPlaceObject frame{"frame", 0, 0, 10, 10, "", ""};
        frame.strings = {{"PlaceObjectName1", "frame"}};
        if (scene.bFrameListsPane)
            frame.strings.push_back({"PlaceObjectName2", "pane"});
        frame.children = {inner};
        if (scene.bNonGroupChild)
            frame.children.push_back({"note", 0, 0, 10, 10, "", ""});
        std::vector<Content::SPlaceLayer> layers = {{"bg", {{"clip", 50, 50, 800, 500, "", ""}}},
                                                    {"objects", pieces},
                                                    {"parts", slots},
                                                    {"logic", {{"remark", 0, 0, 10, 10, "", ""}}}};
        if (!scene.bEmpty)
            layers.back().objects.push_back(frame);

        Content::SMiniGameData data;
        data.className = "CMiniGameLantern";
        data.placeFile = "place/chapter5/minigame_lantern.place";
        data.ownSounds = {kLanternPlacedSound};
        OpenOutlineContent(data, layers, {},
                           {{spr, Content::SpriteFileBytes({{"piece", {Content::SImage(40, 40)}}})}});
        return StartOutlineGame();
    }

    CMiniGameLantern::CPart& Part(const char* pName) const
    {
        for (const auto& pPart : OutlineGame().GetParts())
            if (pPart->GetPiece()->GetObject().GetName().Equals(pName))
                return *pPart;
        throw std::runtime_error(pName);
    }
    // Grabs the piece at its centre, drags it to lie (dx, dy) from its target and lets it go.
    void DropNear(CMiniGameLantern::CPart& part, float dx, float dy)
    {
        const CVector2 grip{part.GetPosition().x + 20.0f, part.GetPosition().y + 20.0f};
        MouseInGame(grip.x, grip.y, true, false);
        StepOutline();
        // The mouse moves by whole pixels.
        const CVector2 to{std::trunc(part.GetTarget().x + dx + 20.0f), std::trunc(part.GetTarget().y + dy + 20.0f)};
        MouseInGame(to.x, to.y, true, true);
        StepOutline();
        MouseInGame(to.x, to.y, false, true);
        StepOutline();
        MouseInGame(to.x, to.y, false, false);
    }
};

class MiniGameLantern : public ::testing::Test, public CLanternWorld {};

TEST(MiniGameLanternDrops, APieceFitsTwentyUnitsFromItsSlotAndNoFurther)
{
    const struct {
        const char* pPiece;
        float dx, dy;
        bool bPlaced;
    } cases[] = {{"frame", 12, 16, true}, {"frame", -20, 0, true}, {"frame", 12, 17, false}, {"frame", 0, 21, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pPiece) + " " + std::to_string(c.dx) + ", " + std::to_string(c.dy));
        CLanternWorld world;
        CMiniGameLantern& game = world.OpenLantern();
        world.FadeInOutline();
        CMiniGameLantern::CPart& part = world.Part(c.pPiece);
        world.DropNear(part, c.dx, c.dy);
        EXPECT_EQ(part.IsPlaced(), c.bPlaced);
        EXPECT_EQ(part.GetSlot()->GetObject().HasFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN), !c.bPlaced);
        EXPECT_EQ(world.Plays("CMiniGameLantern", kLanternPlacedSound), c.bPlaced ? 1 : 0);
        EXPECT_EQ(game.GetGroups()[0]->IsComplete(), c.bPlaced);
        if (!c.bPlaced) {
            EXPECT_EQ(part.GetPosition().x, part.GetTarget().x + c.dx);
        }
    }
}

TEST_F(MiniGameLantern, ANestedGroupOpensOnceItsParentIsComplete)
{
    CMiniGameLantern& game = OpenLantern();
    FadeInOutline();
    CMiniGameLantern::CPart& pane = Part("pane");
    CMiniGameLantern::CPart& wick = Part("wick");

    // Whole-numbered 20 units short of the slot at 600.01 lies 20.01 away and misses; on target the parent is not
    // complete yet.
    DropNear(pane, -20.0f, 0.0f);
    EXPECT_FALSE(pane.IsPlaced());
    EXPECT_FLOAT_EQ(pane.GetPosition().x, 560.0f);
    DropNear(wick, 0, 0);
    EXPECT_FALSE(wick.IsPlaced());
    EXPECT_FLOAT_EQ(wick.GetPosition().x, wick.GetTarget().x);

    DropNear(Part("frame"), 0, 0);
    ASSERT_TRUE(Part("frame").IsPlaced());
    // The same drop now fits.
    DropNear(wick, 0, 0);
    EXPECT_TRUE(wick.IsPlaced());
    EXPECT_FALSE(game.IsWon());
    // The pane's drop 20.01 away still misses, the exact one fits; the last piece wins once.
    DropNear(pane, -20.0f, 0.0f);
    EXPECT_FALSE(pane.IsPlaced());
    DropNear(pane, 0, 0);
    EXPECT_TRUE(pane.IsPlaced());
    EXPECT_TRUE(game.IsWon());
    EXPECT_TRUE(game.GetGroups()[0]->m_children[0]->IsComplete());
    StepOutline(4);
    EXPECT_EQ(Plays("minigame", "minigame_complete"), 1);
}

TEST_F(MiniGameLantern, TheGlowRisesAndFallsInAQuarterSecondEach)
{
    OpenLantern();
    FadeInOutline();
    CMiniGameLantern::CPart& frame = Part("frame");
    DropNear(frame, 0, 0);
    ASSERT_TRUE(frame.IsGlowing());
    std::vector<float> glow;
    for (int i = 0; i < 12 && frame.IsGlowing(); ++i) {
        StepOutline();
        glow.push_back(frame.GetGlow());
    }
    EXPECT_FALSE(frame.IsGlowing());
    EXPECT_FALSE(frame.GetGlowTween());
    // Up to 1 after four steps of 1/16 s, down to 0 four steps later.
    ASSERT_GE(glow.size(), 5u);
    EXPECT_FLOAT_EQ(glow[3], 1.0f);
    EXPECT_LT(glow[0], 0.5f);
    EXPECT_LE(glow.size(), 10u);
    EXPECT_FLOAT_EQ(glow.back(), 0.0f);
}

TEST_F(MiniGameLantern, InputWaitsForTheFadeAndAFreshPress)
{
    CMiniGameLantern& game = OpenLantern();
    CMiniGameLantern::CPart& pane = Part("pane");
    // Pressed while the game fades in: nothing is grabbed, also not once the fade is over while the button stays.
    MouseInGame(pane.GetPosition().x + 20.0f, pane.GetPosition().y + 20.0f, true, false);
    StepOutline();
    EXPECT_FALSE(game.IsGrabbed());
    for (int i = 0; i < 100 && game.GetFadeAlpha() < 1.0f; ++i) {
        MouseInGame(pane.GetPosition().x + 20.0f, pane.GetPosition().y + 20.0f, true, true);
        StepOutline();
    }
    StepOutline();
    EXPECT_FALSE(game.IsGrabbed() || game.IsDragging());

    // A fresh press grabs; the top-most of two overlapping pieces (the one dragged last) comes first. The wick is
    // dragged to where the pane goes next (neither fits there: the inner group is not open yet).
    CMiniGameLantern::CPart& wick = Part("wick");
    DropNear(wick, pane.GetTarget().x - wick.GetTarget().x, pane.GetTarget().y - wick.GetTarget().y);
    DropNear(pane, 0, 0);
    ASSERT_FALSE(wick.IsPlaced() || pane.IsPlaced());
    ASSERT_EQ(wick.GetPosition().x, pane.GetPosition().x);
    ASSERT_EQ(wick.GetPosition().y, pane.GetPosition().y);
    MouseInGame(wick.GetPosition().x + 20.0f, wick.GetPosition().y + 20.0f, true, false);
    StepOutline();
    EXPECT_EQ(game.GetDragged().Get(), &pane);
    EXPECT_EQ(game.GetParts().back().Get(), &pane);

    // Dragged against the clip, the corner stops on its edge, whole-numbered.
    MouseInGame(10.5f, 900.0f, true, true);
    StepOutline();
    EXPECT_EQ(pane.GetPosition().x, 50.0f);
    EXPECT_EQ(pane.GetPosition().y, 510.0f);
}

TEST(MiniGameLanternContent, LayersThatDoNotMatchAreRefused)
{
    const struct {
        const char* pWhat;
        SLanternScene scene;
        std::string error;
    } cases[] = {
        {"a slot short", {2},
         "Incorrect number of place objects. Numbers of objects must be equal for layer 'objects' and 'parts'"},
        {"a child that is no group", {3, true}, "Incompatible region type in 'note', GroupObject requested"},
        // Only "frame" goes into its group, which would wait for a second piece for ever.
        {"a top-level group listing two pieces", {3, false, false, true},
         "CMiniGameLantern::Load(...) : FAILED : Top-level group 'frame' of layer 'logic' in place file "
         "'place/chapter5/minigame_lantern.place' lists 2 pieces, but takes only pieces named 'frame'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pWhat);
        CLanternWorld world;
        EXPECT_EQ(TestSupport::ErrorOf([&] { world.OpenLantern(c.scene); }), c.error);
    }

    // Empty layers load; nothing is ever won.
    CLanternWorld world;
    SLanternScene empty;
    empty.bEmpty = true;
    CMiniGameLantern& game = world.OpenLantern(empty);
    world.FadeInOutline();
    world.ClickInGame(200, 200);
    world.StepOutline(10);
    EXPECT_TRUE(game.GetParts().empty() && game.GetGroups().empty());
    EXPECT_FALSE(game.IsWon());
}

}  // namespace
