/*
 * Plays the painting mini-game through its window input against a small picture built in memory,
 * and checks mixing, painting, winning and the brush. Place bytes are generated first, then edited
 * to add the pots' mix bits and the object colours; the test world writes them out with the
 * sprites, starts the game and steps through its fade-in. Tests then click parts by name or
 * release at a point, let time pass where a fade matters, and read the state back from the game
 * and its parts. Worlds are not shared between cases, because the well, the brush and the regions
 * keep what earlier clicks did.
 */
#include "game/minigames/MiniGamePainting.h"

#include "game/minigames/MiniGamePlaceLookup.h"
#include "game/minigames/tests/MiniGamePaintPotionFixture.h"
#include "sdk/logic/LogicBlockProperties.h"
#include "sdk/place/PlaceFile.h"

#include <gtest/gtest.h>

namespace {

// The load error expected in the winning test spells this path out in full, so the two change
// together.
constexpr const char* kPaintingTestPlace = "place/chapter5/minigame_painting.place";
constexpr const char* kPaintingTestSprites = "spr/chapter5/minigame_painting.spr";
// Both sounds go to the game as its own and are counted under the same ids: the mix sound for
// clicks on the well, the brush sound for clicks on a region.
constexpr const char* kPaintingTestMix = "chapter5/location_forest/minigame_paints_mix";
constexpr const char* kPaintingTestBrush = "chapter5/location_forest/minigame_paints_brush";

// White is also the expected tint wherever an id has no colour object and after the glass, so the
// three paints must differ from it for those checks to tell anything.
const Engine::CColor kPaintingRed{1.0f, 0.0f, 0.0f, 1.0f};
const Engine::CColor kPaintingGreen{0.0f, 1.0f, 0.0f, 1.0f};
const Engine::CColor kPaintingBlue{0.0f, 0.0f, 1.0f, 1.0f};
const Engine::CColor kPaintingWhite{1.0f, 1.0f, 1.0f, 1.0f};

// The test picture: pots 1, 2 and 4; the well "Palette", "Glass" and "Drop"; the regions "sky" (target 5),
// "hill" (target 6, overlapping the sky's lower right corner) and "sun" (target 4); colours 4 blue, 5 red (a second
// object of id 5 is black), 6 green and 10; no 12. The clip rectangle is 0..800 x 0..500.
struct SPaintingTestPlace {
    // False leaves out both objects of id 5, so mixing 1 and 4 leads to an id that the colour map
    // does not hold.
    bool bColor5 = true;
    // Drops the hill and the sun, which leaves the sky as the only part that can be a region.
    bool bOneRegion = false;
    // "sky" without its colour: no region at all.
    bool bNoRegion = false;
};

// An object given no sprite name gets no sprite file either, so the workspace, the clip and the
// colours are plain rectangles.
Content::SPlaceObject PaintingTestObject(const char* pName, float x, float y, float w, float h, const char* pSprite)
{
    return Content::SPlaceObject{pName, x, y, w, h, pSprite[0] != '\0' ? kPaintingTestSprites : "", pSprite};
}

std::string PaintingTestPlaceBytes(const SPaintingTestPlace& o)
{
    using Content::SPlaceObject;
    // The three pots must stay first and in this order: their mix bits are assigned by index
    // further down. The sky must stay last, as its colour is set through the back of the list.
    std::vector<SPlaceObject> parts = {PaintingTestObject("pot1", 100, 50, 40, 40, "part"),
                                       PaintingTestObject("pot2", 150, 50, 40, 40, "part"),
                                       PaintingTestObject("pot4", 200, 50, 40, 40, "part"),
                                       PaintingTestObject("Palette", 300, 50, 40, 40, "part"),
                                       PaintingTestObject("Glass", 400, 50, 40, 40, "part"),
                                       PaintingTestObject("Drop", 450, 50, 40, 40, "part"),
                                       PaintingTestObject("sky", 100, 200, 200, 100, "part")};
    // Works together with bOneRegion: alone it would still leave the hill and the sun as regions,
    // and the load would not be refused.
    if (!o.bNoRegion)
        parts.back().ints = {{"Color", 5}};
    if (!o.bOneRegion) {
        parts.push_back(PaintingTestObject("hill", 250, 250, 200, 100, "part"));
        parts.back().ints = {{"Color", 6}};
        parts.push_back(PaintingTestObject("sun", 500, 200, 50, 50, "part"));
        parts.back().ints = {{"Color", 4}};
        // A diamond: the sun's corners are no part of it.
        parts.back().mask = {{0.5f, 0.0f}, {1.0f, 0.5f}, {0.5f, 1.0f}, {0.0f, 0.5f}};
    }
    // The late object of id 5 follows the first one, which is what the test of the first colour
    // relies on. Five objects give four ids: 4, 5, 6 and 10.
    std::vector<std::pair<const char*, int32_t>> colors = {{"c4", 4}, {"c6", 6}, {"c10", 10}};
    if (o.bColor5)
        colors.insert(colors.end(), {{"c5", 5}, {"c5_late", 5}});
    std::vector<SPlaceObject> colorObjects;
    for (const auto& [pName, nId] : colors) {
        colorObjects.push_back(PaintingTestObject(pName, 0, 0, 10, 10, ""));
        colorObjects.back().ints = {{"Color", nId}};
    }
    // The layer order matters: the edit below fetches the parts as layer 2, counted from 0 after
    // the background and the brush. "Palette" names an object in the brush layer as well as the
    // well among the parts.
    const std::string bytes = Content::PlaceFileBytes(
        {{"bg", {PaintingTestObject("workspace", 0, 0, 924, 600, ""), PaintingTestObject("clip", 0, 0, 800, 500, "")}},
         {"brush", {PaintingTestObject("Palette", 0, 0, 20, 20, "brush"), PaintingTestObject("Palette2", 0, 0, 20, 20, "paint")}},
         {"parts", parts},
         {"colors", colorObjects}});
    return Content::EditPlaceBytes(bytes, [](PlaceSDK::CPlaceFile& place) {
        PlaceSDK::CPlaceLayer* pParts = place.GetLayer(2);
        // Each pot gets one bit: index 0 gives 1, index 1 gives 2 and index 2 gives 4, matching
        // the names pot1, pot2 and pot4. Mixed ids are sums of two bits, so 1 and 4 make 5, and 2
        // and 4 make 6.
        for (int32_t i = 0; i < 3; ++i)
            LogicSDK::SetEnumProperty(pParts->GetObject(i)->GetCustomProperties(), "CompositeColor", 1 << i,
                                      "PaintColor");
        const std::pair<const char*, Engine::CColor> colors[] = {{"c4", kPaintingBlue},
                                                                 {"c5", kPaintingRed},
                                                                 {"c5_late", {0.0f, 0.0f, 0.0f, 1.0f}},
                                                                 {"c6", kPaintingGreen},
                                                                 {"c10", {0.5f, 0.5f, 0.5f, 1.0f}}};
        // The two objects of id 5 are not found when bColor5 is false; the null check passes over
        // them.
        for (const auto& [pName, color] : colors)
            if (PlaceSDK::CPlaceObject* pObject = FindObjectInPlace(place, pName))
                pObject->SetColor(color);
    });
}

class CPaintingTestWorld : public CPaintPotionHarness<CMiniGamePainting> {
public:
    // The game belongs to the world's application, so the returned reference must not outlive the
    // world. Call it before Part or Click, which look at the game being played.
    CMiniGamePainting& Open(const SPaintingTestPlace& place = SPaintingTestPlace())
    {
        // The "part" sprite needs two images, because a region that holds its target switches to
        // frame 1.
        OpenGameContent("CMiniGamePainting", kPaintingTestPlace, PaintingTestPlaceBytes(place), kPaintingTestSprites,
                        {{"part", {Content::SImage(40, 40), Content::SImage(40, 40)}},
                         {"brush", {Content::SImage(20, 20)}},
                         {"paint", {Content::SImage(20, 20)}}},
                        {kPaintingTestMix, kPaintingTestBrush});
        CMiniGamePainting& game = StartGame();
        FadeInGame();
        return game;
    }
    // Finds a part among those the game made of the place. An unknown name throws, with the name
    // as the message, so a typing error in a test does not pass for a missed click.
    CMiniGamePainting::CPart& Part(const char* pName)
    {
        for (const auto& pPart : Played().GetParts())
            if (pPart->GetObject()->GetObject().GetName().Equals(pName))
                return *pPart;
        throw std::runtime_error(pName);
    }
    // A release at the centre of each named part, one step each.
    void Click(std::initializer_list<const char*> names)
    {
        for (const char* pName : names) {
            const CMiniGamePainting::CPart& part = Part(pName);
            // The centres avoid the overlap: the hill's is (350, 300), to the right of the sky's
            // edge at 300, so a click by name reaches the hill alone.
            ReleaseAt(static_cast<float>(part.GetRect().left + part.GetRect().right) / 2.0f,
                      static_cast<float>(part.GetRect().top + part.GetRect().bottom) / 2.0f);
        }
    }
};

// Alpha is left out of the comparison; the finished sun checks its own separately.
void ExpectPaintingColor(const Engine::CColor& actual, const Engine::CColor& expected, const char* pCase)
{
    EXPECT_FLOAT_EQ(actual.r, expected.r) << pCase;
    EXPECT_FLOAT_EQ(actual.g, expected.g) << pCase;
    EXPECT_FLOAT_EQ(actual.b, expected.b) << pCase;
}

TEST(MiniGamePaintingTest, LoadClassifiesThePartsAndKeepsTheFirstColourOfAnId)
{
    CPaintingTestWorld world;
    CMiniGamePainting& game = world.Open();
    // Wells and regions start with colour id 1, while the glass and the drop have none, shown as
    // -1. Of these parts only the sky has a target, 5, taken from its "Color" property.
    const struct {
        const char* pName;
        int32_t nKind, nColorId, nTargetId;
    } cases[] = {{"pot1", CMiniGamePainting::KIND_POT, 1, -1},   {"pot4", CMiniGamePainting::KIND_POT, 4, -1},
                 {"Palette", CMiniGamePainting::KIND_WELL, 1, -1}, {"Glass", CMiniGamePainting::KIND_GLASS, -1, -1},
                 {"Drop", CMiniGamePainting::KIND_DROP, -1, -1},   {"sky", CMiniGamePainting::KIND_REGION, 1, 5}};
    for (const auto& c : cases) {
        EXPECT_EQ(world.Part(c.pName).GetKind(), c.nKind) << c.pName;
        EXPECT_EQ(world.Part(c.pName).GetColorId(), c.nColorId) << c.pName;
        EXPECT_EQ(world.Part(c.pName).GetTargetId(), c.nTargetId) << c.pName;
    }
    EXPECT_EQ(game.GetColors().size(), 4u);
    ExpectPaintingColor(game.GetColors().at(5), kPaintingRed, "first of id 5");
    EXPECT_EQ(game.GetBrushColorId(), -1);
    EXPECT_EQ(game.GetMixState(), 0);
}

TEST(MiniGamePaintingTest, MixingOnTheWell)
{
    // Ids and tints are checked apart because they can differ: id 1 has no colour object, so a
    // brush holding it stays white. The mix state ends at 0 for an empty well, 1 with one colour
    // in it and 2 after a mix, even if the mixed id is missing from the map. The sound count
    // equals the clicks on the well, including one without a chosen colour; pots and the glass add
    // nothing.
    const struct {
        const char* pCase;
        bool bColor5;
        std::vector<const char*> clicks;
        int32_t nBrushId, nWellId, nMixState;
        Engine::CColor brush;
        int nMixSounds;
    } cases[] = {
        {"1 then 4 mix into 5", true, {"pot1", "Palette", "pot4", "Palette"}, 5, 5, 2, kPaintingRed, 2},
        {"1 then 2 never mix", true, {"pot1", "Palette", "pot2", "Palette"}, 1, 1, 1, kPaintingWhite, 2},
        {"the same pot twice", true, {"pot4", "Palette", "pot4", "Palette"}, 4, 4, 1, kPaintingBlue, 2},
        {"2 then 4 mix into 6", true, {"pot2", "Palette", "pot4", "Palette"}, 6, 6, 2, kPaintingGreen, 2},
        {"5 missing from the map", false, {"pot1", "Palette", "pot4", "Palette"}, -1, -1, 2, kPaintingWhite, 2},
        {"a mixed well gives its colour", true, {"pot1", "Palette", "pot4", "Palette", "pot2", "Palette"}, 5, 5, 2,
         kPaintingRed, 3},
        {"a well without a chosen colour", true, {"Palette"}, -1, 1, 0, kPaintingWhite, 1},
        {"the glass cleans, the id stays", true, {"pot1", "Palette", "pot4", "Palette", "Glass"}, 5, 1, 0,
         kPaintingWhite, 2},
    };
    for (const auto& c : cases) {
        // A new world for each case keeps the well's colour and the sound count of the previous
        // case out of this one.
        CPaintingTestWorld world;
        SPaintingTestPlace place;
        place.bColor5 = c.bColor5;
        CMiniGamePainting& game = world.Open(place);
        for (const char* pName : c.clicks)
            world.Click({pName});
        EXPECT_EQ(game.GetBrushColorId(), c.nBrushId) << c.pCase;
        EXPECT_EQ(world.Part("Palette").GetColorId(), c.nWellId) << c.pCase;
        EXPECT_EQ(game.GetMixState(), c.nMixState) << c.pCase;
        ExpectPaintingColor(game.GetBrushColor(), c.brush, c.pCase);
        EXPECT_EQ(world.OwnPlays(kPaintingTestMix), c.nMixSounds) << c.pCase;
    }
    {
        // After the glass every well is white again, and the colours chosen are forgotten.
        CPaintingTestWorld world;
        CMiniGamePainting& game = world.Open();
        world.Click({"pot1", "Palette", "pot4", "Palette", "Glass"});
        // The second gives the well time to finish turning white before its colour is read.
        world.AdvanceSeconds(1.0);
        ExpectPaintingColor(world.Part("Palette").GetColor(), kPaintingWhite, "glass");
        EXPECT_EQ(game.GetFirstColor(), -1);
        EXPECT_EQ(game.GetSecondColor(), -1);
        // The cleaned brush paints white under the previous id.
        world.Click({"sky"});
        ExpectPaintingColor(world.Part("sky").GetColor(), kPaintingWhite, "after the glass");
        // The id 5 is left over from the mix before the glass, so the sky takes id and tint from
        // different moments.
        EXPECT_EQ(world.Part("sky").GetColorId(), 5);
    }
}

TEST(MiniGamePaintingTest, RegionsPaintOneAtATimeAndFadeFromTheirPreviousColour)
{
    CPaintingTestWorld world;
    CMiniGamePainting& game = world.Open();
    // A pot loads the brush directly; the well is needed only for mixing.
    world.Click({"pot4"});
    // Over the sky and the hill at once: only the sky, with one brush sound.
    world.ReleaseAt(280, 280);
    // The reference is kept through the whole test, so the later checks see the same part change.
    // The point (280, 280) lies in the overlap, 250 to 300 both ways, and the sky comes first in
    // the layer.
    CMiniGamePainting::CPart& sky = world.Part("sky");
    EXPECT_EQ(sky.GetColorId(), 4);
    EXPECT_EQ(world.Part("hill").GetColorId(), 1);
    EXPECT_EQ(world.OwnPlays(kPaintingTestBrush), 1);
    EXPECT_TRUE(sky.IsFading());
    EXPECT_FLOAT_EQ(sky.GetBlend(), 0.0f);
    ExpectPaintingColor(sky.GetPreviousColor(), kPaintingWhite, "previous");
    ExpectPaintingColor(sky.GetColor(), kPaintingBlue, "new");

    // While it fades a click sounds but does not repaint.
    world.Click({"pot1"});
    world.Click({"sky"});
    // The brush already holds id 1 here, so an unchanged id 4 shows that the running fade refused
    // the paint, although the sound was played.
    EXPECT_EQ(world.OwnPlays(kPaintingTestBrush), 2);
    EXPECT_EQ(sky.GetColorId(), 4);
    // The two limits bracket the fade's length: still under way after a quarter of a second, over
    // after three quarters, apart from the two steps the clicks took.
    world.AdvanceSeconds(0.25);
    EXPECT_GT(sky.GetBlend(), 0.0f);
    EXPECT_LT(sky.GetBlend(), 1.0f);
    world.AdvanceSeconds(0.5);
    EXPECT_FALSE(sky.IsFading());
    EXPECT_FLOAT_EQ(sky.GetBlend(), 1.0f);
    // The same brush now succeeds, since the fade has ended and the sky's id 4 is not its target
    // 5.
    world.Click({"sky"});
    EXPECT_EQ(sky.GetColorId(), 1);
    ExpectPaintingColor(sky.GetPreviousColor(), kPaintingBlue, "from the last colour");

    // The sun is a diamond: its corner is outside it.
    world.Click({"pot4"});
    // The point is 3 pixels in from the corner of a 50 pixel square, 0.06 of its size both ways.
    // The diamond reaches only to where the distances from the centre add up to 0.5, and here they
    // add up to 0.88.
    world.ReleaseAt(503, 203);
    EXPECT_EQ(world.Part("sun").GetColorId(), 1);
    world.Click({"sun"});
    EXPECT_EQ(world.Part("sun").GetColorId(), 4);

    // Once it holds its target the part shows frame 1 untinted.
    world.AdvanceSeconds(0.75);
    game.Render();
    auto* pSun = Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(&world.Part("sun").GetObject()->GetObject());
    EXPECT_EQ(pSun->GetFrame(), 1);
    ExpectPaintingColor(world.Part("sun").GetColor(), kPaintingWhite, "finished");
    EXPECT_FLOAT_EQ(world.Part("sun").GetColor().a, 1.0f);
    auto* pSky = Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(&sky.GetObject()->GetObject());
    // The sky holds id 1 against its target 5, so it stays on the unfinished frame.
    EXPECT_EQ(pSky->GetFrame(), 0);
}

TEST(MiniGamePaintingTest, WonWithEveryRegionOnTargetOnceTheFadesEnd)
{
    {
        CPaintingTestWorld world;
        CMiniGamePainting& game = world.Open();
        // The glass between the two mixes is needed: a mixed well hands out its own colour, so
        // without it the hill would get 5 again instead of 6. The sun's 4 comes straight from the
        // pot.
        world.Click({"pot1", "Palette", "pot4", "Palette", "sky", "Glass", "pot2", "Palette", "pot4", "Palette",
                     "hill", "pot4", "sun"});
        EXPECT_EQ(world.Part("sky").GetColorId(), 5);
        EXPECT_EQ(world.Part("hill").GetColorId(), 6);
        EXPECT_EQ(world.Part("sun").GetColorId(), 4);
        // All three ids are already right at this point; only the fades still running hold the win
        // back.
        EXPECT_FALSE(game.IsWon());
        world.AdvanceSeconds(0.75);
        EXPECT_TRUE(game.IsWon());
    }
    {
        // A picture of one region is won once that region holds its colour.
        CPaintingTestWorld world;
        SPaintingTestPlace place;
        place.bOneRegion = true;
        CMiniGamePainting& game = world.Open(place);
        world.Click({"pot1", "Palette", "pot4", "Palette", "sky"});
        EXPECT_FALSE(game.IsWon());
        world.AdvanceSeconds(1.0);
        EXPECT_EQ(world.Part("sky").GetColorId(), 5);
        EXPECT_TRUE(game.IsWon());
    }
    {
        // A picture without a region could never be won: it is refused at load, the place named.
        CPaintingTestWorld world;
        SPaintingTestPlace place;
        // Both flags are needed to leave the picture without a region.
        place.bOneRegion = true;
        place.bNoRegion = true;
        EXPECT_EQ(TestSupport::ErrorOf([&] { world.Open(place); }),
                  "CMiniGamePainting::Load(...) : FAILED : No picture region (an object with 'Color') in layer "
                  "'parts' of place file 'place/chapter5/minigame_painting.place'");
    }
}

TEST(MiniGamePaintingTest, ThePaintOnTheBrushHidesWhenItWouldLeaveTheClip)
{
    CPaintingTestWorld world;
    CMiniGamePainting& game = world.Open();
    // The paint is 20 by 20 and the clip ends at 800 and 500. At 790 across or 490 down the
    // pointer itself is still inside, so it is the paint's extent that hides it. No colour has
    // been chosen, and the paint still shows at the first two points.
    const struct {
        float x, y;
        bool bHidden;
    } cases[] = {{100, 100, false}, {780, 480, false}, {790, 100, true}, {100, 490, true}, {-5, 100, true}};
    for (const auto& c : cases) {
        world.PointAt(c.x, c.y);
        world.Advance();
        EXPECT_EQ(game.GetPaintObject()->GetObject().HasFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN), c.bHidden)
            << c.x << "," << c.y;
    }
}

}  // namespace
