// The potion brewing game of chapter 3 and the painting game of chapter 5: their scene places, their sprites and
// their own sound parts ("CMiniGamePotion", "CMiniGamePainting"). Both play in the frame the mini-games share.

#include "tools/samplegame/SampleGame.h"

#include "engine/scene/Scene.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"
#include "tools/content/PlaceFileWriter.h"
#include "tools/content/SceneKeys.h"
#include "tools/content/StartupContent.h"
#include "tools/samplegame/Pictures.h"
#include "tools/samplegame/SampleFonts.h"

#include <cmath>
#include <tuple>

namespace SampleGame {

namespace {

using Content::SImage;

const char* const kPotionSprites = "spr/chapter3/minigame_potion.spr";
const char* const kPaintingSprites = "spr/chapter5/minigame_painting.spr";

// The potion's sounds (id, file under its part's folder, tone).
struct SBrewSound {
    const char* pId;
    const char* pFile;
    float fTone;
};
const SBrewSound kPotionSounds[] = {
    {"chapter3/location_ruins/minigame_potion_pickup", "pickup.wav", 660.0f},
    {"chapter3/location_ruins/minigame_potion_put", "put.wav", 440.0f},
    {"chapter3/location_ruins/minigame_potion_pour", "pour.wav", 330.0f},
    {"chapter3/location_ruins/minigame_potion_stir_1", "stir_1.wav", 392.0f},
    {"chapter3/location_ruins/minigame_potion_stir_2", "stir_2.wav", 494.0f},
    {"chapter3/location_ruins/minigame_potion_line_strike_out", "strike_out.wav", 784.0f},
};
const SBrewSound kPaintingSounds[] = {
    {"chapter5/location_forest/minigame_paints_mix", "mix.wav", 523.0f},
    {"chapter5/location_forest/minigame_paints_brush", "brush.wav", 587.0f},
};

Content::SPlaceObject BrewObject(const std::string& name, float x, float y, float w, float h, const char* pFile,
                                 const std::string& sprite)
{
    return Content::SPlaceObject(name, x, y, w, h, sprite.empty() ? "" : pFile, sprite);
}

const CSampleFont& BrewFont()
{
    static const CSampleFont font("minigame_brew", 15.0f);
    return font;
}

// --- The potion ---

// The cellar: a shelf for the ingredients, a table for the pots, and the caption.
SImage PotionBackdrop()
{
    SImage image = GameBoard(Rgba(46, 56, 70), Rgba(24, 28, 36));
    FillRect(image, 60, 184, 360, 14, Rgba(110, 76, 44));
    FillRect(image, 480, 460, 420, 20, Rgba(90, 62, 40));
    DrawGameCaption(image, "Brew the potion: click each ingredient, then its pot, as the recipe says.");
    return image;
}

// The recipe card, its two lines where their strike-outs run (at 420 and 460 of the board: 20 and 60 here).
SImage RecipeCard()
{
    SImage image(280, 110, Rgba(232, 220, 190));
    FillRect(image, 0, 0, 280, 3, Rgba(150, 120, 80));
    FillRect(image, 0, 107, 280, 3, Rgba(150, 120, 80));
    BrewFont().Draw(image, 10, 18 - BrewFont().GetLineHeight() / 2 + 6, "1. Herbs into the flask", Rgba(50, 36, 24));
    BrewFont().Draw(image, 10, 58 - BrewFont().GetLineHeight() / 2 + 6, "2. Mushroom into the pot", Rgba(50, 36, 24));
    return image;
}

// The line that strikes out a done step of the recipe: thin, so that the step's words still read under it.
SImage StrikeOut()
{
    SImage image(240, 12, 0);
    FillRect(image, 0, 5, 240, 3, Rgba(200, 30, 30));
    return image;
}

// A bundle of herbs; taken, only the string is left on the shelf.
std::vector<SImage> HerbsFrames()
{
    std::vector<SImage> frames;
    for (const bool bTaken : {false, true}) {
        SImage image(64, 64, 0);
        if (!bTaken)
            for (int32_t i = 0; i < 5; ++i)
                FillLine(image, 32.0f, 56.0f, 12.0f + 10.0f * static_cast<float>(i), 8.0f, 5.0f, Rgba(70, 170, 70));
        FillRect(image, 26, 40, 12, 6, Rgba(200, 160, 90));
        frames.push_back(image);
    }
    return frames;
}

SImage Mushroom()
{
    SImage image(64, 64, 0);
    FillRect(image, 26, 30, 12, 30, Rgba(240, 230, 210));
    FillCircle(image, 32.0f, 30.0f, 26.0f, Rgba(200, 40, 40));
    FillRect(image, 0, 30, 64, 34, 0);
    FillRect(image, 26, 30, 12, 30, Rgba(240, 230, 210));
    for (const auto& [x, y] : {std::pair{20.0f, 18.0f}, {36.0f, 12.0f}, {44.0f, 24.0f}})
        FillCircle(image, x, y, 3.5f, Rgba(250, 250, 240));
    return image;
}

// The flask, empty and then green with the herbs; the pot, dark, then brewing in two stirs.
std::vector<SImage> FlaskFrames()
{
    std::vector<SImage> frames;
    for (const bool bFull : {false, true}) {
        SImage image(120, 160, 0);
        FillRect(image, 48, 6, 24, 50, Rgba(200, 230, 250, 120));
        FillCircle(image, 60.0f, 108.0f, 50.0f, Rgba(200, 230, 250, 120));
        if (bFull)
            FillCircle(image, 60.0f, 112.0f, 42.0f, Rgba(70, 200, 90, 220));
        FillCircle(image, 60.0f, 108.0f, 50.0f, Rgba(230, 240, 250), 3.0f);
        frames.push_back(image);
    }
    return frames;
}

std::vector<SImage> CauldronFrames()
{
    // The pot fills its object, so that wherever a player sees it a drop over it lands in it: a round copper body
    // on three legs under a wide rim, and the brew across its mouth, dark, then violet, then bright and bubbling.
    std::vector<SImage> frames;
    for (const uint32_t brew : {Rgba(40, 40, 50), Rgba(110, 60, 130), Rgba(190, 90, 230)}) {
        SImage image(160, 140, 0);
        for (const float x : {36.0f, 80.0f, 124.0f})
            FillRect(image, static_cast<int32_t>(x) - 5, 116, 10, 24, Rgba(90, 56, 34));
        FillCircle(image, 80.0f, 78.0f, 60.0f, Rgba(170, 100, 56));
        FillRect(image, 4, 14, 152, 16, Rgba(200, 130, 80));
        std::vector<std::pair<float, float>> mouth;
        for (int32_t i = 0; i < 24; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / 24.0f;
            mouth.emplace_back(80.0f + 62.0f * std::cos(a), 44.0f + 14.0f * std::sin(a));
        }
        FillPolygon(image, mouth, brew);
        if (brew == Rgba(190, 90, 230))
            for (const auto& [x, y] : {std::pair{54.0f, 42.0f}, {92.0f, 48.0f}, {116.0f, 40.0f}})
                FillCircle(image, x, y, 5.0f, Rgba(240, 200, 255));
        frames.push_back(image);
    }
    return frames;
}

// Herbs (two pictures: on the shelf, in the hand) pour into the flask over one second, filling it; the mushroom
// goes into the cauldron, which brews over a second, and only once the flask is done. The recipe card under the shelf lists
// both, its lines struck out as they are done.
std::string PotionPlace()
{
    using Content::SPlaceObject;
    const std::string pickup = kPotionSounds[0].pId;
    const std::string put = kPotionSounds[1].pId;
    SPlaceObject shelf = BrewObject("shelf", 60, 80, 360, 160, kPotionSprites, "");
    SPlaceObject herbs = BrewObject("herbs", 100, 120, 64, 64, kPotionSprites, "herbs");
    herbs.strings = {{"InventoryObject", "herbs_icon"},
                     {"PickupSound", pickup},
                     {"PutSound", put},
                     {"Scene", "pour"},
                     {"SceneSound", kPotionSounds[2].pId}};
    SPlaceObject mushroom = BrewObject("mushroom", 240, 120, 64, 64, kPotionSprites, "mushroom");
    mushroom.strings = {{"InventoryObject", "mushroom_icon"},
                        {"PickupSound", pickup},
                        {"PutSound", put},
                        {"Scene", "stir"},
                        {"SceneSound", kPotionSounds[3].pId}};
    shelf.children = {herbs, mushroom};
    SPlaceObject flask = BrewObject("flask", 520, 300, 120, 160, kPotionSprites, "flask");
    flask.strings = {{"QuestObject", "1"}, {"QuestStroke", "line_flask"}, {"PickupObject1", "herbs"}};
    SPlaceObject cauldron = BrewObject("cauldron", 700, 320, 160, 140, kPotionSprites, "cauldron");
    cauldron.strings = {
        {"QuestObject", "1"}, {"QuestStroke", "line_cauldron"}, {"PickupObject1", "mushroom"}, {"Parent", "flask"}};
    const std::vector<Content::SPlaceLayer> layers = {
        {"bg",
         {BrewObject("backdrop", 0, 0, 924, 600, kPotionSprites, "backdrop"),
          BrewObject("recipe", 40, 400, 280, 110, kPotionSprites, "recipe"),
          BrewObject("workspace", 0, 0, 924, 600, kPotionSprites, ""), BrewObject("clip", 0, 0, 924, 600, "", ""),
          shelf, flask, cauldron}},
        {"objects",
         {BrewObject("herbs_icon", 0, 0, 48, 48, kPotionSprites, "herbs"),
          BrewObject("mushroom_icon", 0, 0, 48, 48, kPotionSprites, "mushroom")}},
        {"quest_complete",
         {BrewObject("line_flask", 60, 420, 240, 12, kPotionSprites, "stroke"),
          BrewObject("line_cauldron", 60, 460, 240, 12, kPotionSprites, "stroke")}}};
    // One drop of the mushroom brews the pot whole: the ingredient leaves the pointer as it lands, as a player who
    // carried it there expects.
    return Content::EditPlaceBytes(
        Content::PlaceFileBytes(layers, {{"pour", 5.0}, {"stir", 5.0}}), [](PlaceSDK::CPlaceFile& place) {
            // The pour fills the flask; the stir brews the pot through its colours.
            Content::KeyObjectParameter(place, "pour", "flask", "Frame", {{0.0, 0.0f}, {2.5, 100.0f}}, true);
            Content::KeyObjectParameter(place, "stir", "cauldron", "Frame", {{0.0, 0.0f}, {2.5, 50.0f}, {5.0, 100.0f}},
                                        true);
        });
}

// --- The painting ---

// Pots of red (1), yellow (2) and blue (4); the well mixes purple (5) and green (6). The picture: a blue sky, a
// green meadow, a yellow sun and a purple flower, each region outlined until it is painted its own colour. The sun
// and the flower are drawn over the sky and the meadow (later in the layer), whose outlines leave them out, so that
// a click on the sun paints the sun.
std::string PaintingPlace()
{
    using Content::SPlaceObject;
    std::vector<SPlaceObject> parts;
    const std::pair<const char*, int32_t> pots[] = {{"pot_red", 1}, {"pot_yellow", 2}, {"pot_blue", 4}};
    float x = 90.0f;
    for (const auto& [pName, nId] : pots) {
        parts.push_back(BrewObject(pName, x, 460, 56, 56, kPaintingSprites, pName));
        parts.back().ints = {{"CompositeColor", nId}};
        x += 80.0f;
    }
    parts.push_back(BrewObject("Palette", 360, 450, 96, 72, kPaintingSprites, "well"));
    parts.push_back(BrewObject("Glass", 500, 450, 56, 72, kPaintingSprites, "glass"));
    parts.push_back(BrewObject("Drop", 590, 480, 24, 24, kPaintingSprites, "drop"));
    const struct {
        const char* pName;
        float x, y, w, h;
        int32_t nTarget;
    } regions[] = {{"sky", 60, 50, 804, 180, 4},
                   {"meadow", 60, 230, 804, 180, 6},
                   {"sun", 680, 70, 100, 100, 2},
                   {"flower", 200, 270, 80, 80, 5}};
    for (const auto& region : regions) {
        parts.push_back(
            BrewObject(region.pName, region.x, region.y, region.w, region.h, kPaintingSprites, region.pName));
        parts.back().ints = {{"Color", region.nTarget}};
    }
    // The sky's outline runs round the sun's diamond, the meadow's round the flower's square; the sun is a diamond.
    const size_t nSky = parts.size() - 4;
    parts[nSky].mask = {{0.0f, 0.0f},       {0.8333f, 0.0f},    {0.8333f, 0.1111f}, {0.7711f, 0.3889f},
                        {0.8333f, 0.6667f}, {0.8955f, 0.3889f}, {0.8333f, 0.1111f}, {0.8333f, 0.0f},
                        {1.0f, 0.0f},       {1.0f, 1.0f},       {0.0f, 1.0f}};
    parts[nSky + 1].mask = {{0.0f, 0.0f},       {0.1741f, 0.0f},    {0.1741f, 0.2222f}, {0.1741f, 0.6667f},
                            {0.2736f, 0.6667f}, {0.2736f, 0.2222f}, {0.1741f, 0.2222f}, {0.1741f, 0.0f},
                            {1.0f, 0.0f},       {1.0f, 1.0f},       {0.0f, 1.0f}};
    parts[nSky + 2].mask = {{0.5f, 0.0f}, {1.0f, 0.5f}, {0.5f, 1.0f}, {0.0f, 0.5f}};
    std::vector<SPlaceObject> colors;
    for (const int32_t nId : {1, 2, 4, 5, 6}) {
        colors.push_back(BrewObject("color" + std::to_string(nId), 0, 0, 8, 8, "", ""));
        colors.back().ints = {{"Color", nId}};
    }
    const std::vector<Content::SPlaceLayer> layers = {
        {"bg",
         {BrewObject("backdrop", 0, 0, 924, 600, kPaintingSprites, "backdrop"),
          BrewObject("workspace", 0, 0, 924, 600, "", ""), BrewObject("clip", 0, 0, 924, 600, "", "")}},
        {"brush",
         {BrewObject("Palette", 0, 0, 24, 24, kPaintingSprites, "brush"),
          BrewObject("Palette2", 0, 0, 16, 16, kPaintingSprites, "paint")}},
        {"parts", parts},
        {"colors", colors}};
    return Content::EditPlaceBytes(Content::PlaceFileBytes(layers), [](PlaceSDK::CPlaceFile& place) {
        const Engine::CColor colours[] = {{0.85f, 0.1f, 0.1f, 1.0f},
                                          {0.95f, 0.85f, 0.15f, 1.0f},
                                          {0.2f, 0.35f, 0.9f, 1.0f},
                                          {0.6f, 0.2f, 0.7f, 1.0f},
                                          {0.2f, 0.7f, 0.25f, 1.0f}};
        const std::vector<PlaceSDK::CPlaceObject*>& objects = place.GetLayer(3)->GetObjects();
        for (size_t i = 0; i < objects.size() && i < std::size(colours); ++i)
            objects[i]->SetColor(colours[i]);
    });
}

// The finished picture in small, the model the player copies: each part in the colour it must be painted, where it
// lies on the canvas (the canvas's 804 x 360 shrunk into 172 x 92).
void DrawPaintingModel(SImage& image, int32_t left, int32_t top)
{
    FillRect(image, left, top, 180, 100, Rgba(120, 84, 50));
    const int32_t x = left + 4;
    const int32_t y = top + 4;
    const auto px = [&](float f) { return static_cast<float>(x) + f * 172.0f / 804.0f; };
    const auto py = [&](float f) { return static_cast<float>(y) + f * 92.0f / 360.0f; };
    FillRect(image, x, y, 172, 46, Rgba(80, 130, 230));
    FillRect(image, x, y + 46, 172, 46, Rgba(60, 170, 70));
    FillPolygon(image,
                {{px(670.0f), py(20.0f)}, {px(720.0f), py(70.0f)}, {px(670.0f), py(120.0f)}, {px(620.0f), py(70.0f)}},
                Rgba(250, 220, 60));
    for (int32_t k = 0; k < 5; ++k) {
        const float a = 1.2566371f * static_cast<float>(k);
        FillCircle(image, px(180.0f + 22.0f * std::cos(a)), py(260.0f + 22.0f * std::sin(a)), 4.5f, Rgba(160, 60, 190));
    }
    FillCircle(image, px(180.0f), py(260.0f), 2.5f, Rgba(250, 220, 80));
    BrewFont().DrawCentred(image, left + 90, top + 106, "The model", Rgba(40, 30, 24));
}

// The easel: a canvas in a frame, the painting table under it, the model beside the table, and the caption.
SImage PaintingBackdrop()
{
    SImage image = GameBoard(Rgba(180, 200, 214), Rgba(130, 150, 164));
    FillRect(image, 44, 36, 836, 388, Rgba(120, 84, 50));
    FillRect(image, 56, 46, 812, 368, Rgba(196, 184, 160));
    FillRect(image, 60, 436, 620, 100, Rgba(150, 110, 70));
    DrawPaintingModel(image, 712, 440);
    DrawGameCaption(image, "Click a pot, then a part of the canvas; mix on the palette, clean in the glass.");
    return image;
}

// A region of the picture: frame 0 white inside a dark outline (the paint tints the white), frame 1 its finished
// look. The shape fills the region's rectangle, or its diamond or flower.
std::vector<SImage> RegionFrames(const std::string& region, int32_t w, int32_t h)
{
    const auto shape = [&](SImage& image, uint32_t fill, uint32_t edge) {
        if (region == "sun") {
            FillPolygon(image,
                        {{w / 2.0f, 0.0f},
                         {static_cast<float>(w), h / 2.0f},
                         {w / 2.0f, static_cast<float>(h)},
                         {0.0f, h / 2.0f}},
                        edge);
            FillPolygon(image, {{w / 2.0f, 5.0f}, {w - 5.0f, h / 2.0f}, {w / 2.0f, h - 5.0f}, {5.0f, h / 2.0f}}, fill);
        } else if (region == "flower") {
            for (int32_t k = 0; k < 5; ++k) {
                const float a = 1.2566371f * static_cast<float>(k);
                FillCircle(image, w / 2.0f + 22.0f * std::cos(a), h / 2.0f + 22.0f * std::sin(a), 17.0f, edge);
            }
            for (int32_t k = 0; k < 5; ++k) {
                const float a = 1.2566371f * static_cast<float>(k);
                FillCircle(image, w / 2.0f + 22.0f * std::cos(a), h / 2.0f + 22.0f * std::sin(a), 14.0f, fill);
            }
        } else {
            FillRect(image, 0, 0, w, h, edge);
            FillRect(image, 3, 3, w - 6, h - 6, fill);
        }
    };
    SImage plain(w, h, 0);
    shape(plain, Rgba(255, 255, 255), Rgba(40, 40, 50));
    SImage finished(w, h, 0);
    if (region == "sky") {
        shape(finished, Rgba(80, 130, 230), Rgba(40, 60, 120));
        FillCircle(finished, 180.0f, 70.0f, 30.0f, Rgba(245, 245, 255));
        FillCircle(finished, 215.0f, 64.0f, 36.0f, Rgba(245, 245, 255));
        FillCircle(finished, 250.0f, 72.0f, 26.0f, Rgba(245, 245, 255));
    } else if (region == "meadow") {
        shape(finished, Rgba(60, 170, 70), Rgba(30, 90, 40));
        for (int32_t gx = 20; gx < w - 20; gx += 40)
            FillLine(finished, static_cast<float>(gx), 150.0f, static_cast<float>(gx) + 6.0f, 130.0f, 3.0f,
                     Rgba(30, 110, 40));
    } else if (region == "sun") {
        shape(finished, Rgba(250, 220, 60), Rgba(220, 150, 30));
    } else {
        shape(finished, Rgba(160, 60, 190), Rgba(90, 30, 110));
        FillCircle(finished, w / 2.0f, h / 2.0f, 10.0f, Rgba(250, 220, 80));
    }
    return {plain, finished};
}

// A paint pot of its colour.
SImage PaintPot(uint32_t paint)
{
    SImage image(56, 56, 0);
    FillRect(image, 6, 16, 44, 38, Rgba(200, 200, 205));
    FillRect(image, 4, 10, 48, 10, Rgba(120, 120, 130));
    FillRect(image, 8, 12, 40, 6, paint);
    FillRect(image, 12, 28, 32, 18, paint);
    return image;
}

// The palette with its mixing well (white; the paint mixed in it tints it), and the glass of water.
std::vector<SImage> WellFrames()
{
    SImage image(96, 72, 0);
    FillCircle(image, 48.0f, 36.0f, 34.0f, Rgba(200, 160, 110));
    FillCircle(image, 48.0f, 36.0f, 20.0f, Rgba(250, 250, 250));
    FillCircle(image, 74.0f, 18.0f, 7.0f, 0);
    return {image, image};
}

std::vector<SImage> GlassFrames()
{
    SImage image(56, 72, 0);
    FillRect(image, 6, 4, 44, 64, Rgba(200, 230, 250, 110));
    FillRect(image, 8, 30, 40, 36, Rgba(120, 170, 230, 170));
    FillRect(image, 6, 4, 3, 64, Rgba(240, 250, 255));
    FillRect(image, 47, 4, 3, 64, Rgba(240, 250, 255));
    return {image, image};
}

// A drop of water spilt beside the glass.
SImage WaterDrop()
{
    SImage image(24, 24, 0);
    FillPolygon(image, {{12.0f, 2.0f}, {18.5f, 14.0f}, {5.5f, 14.0f}}, Rgba(120, 170, 230));
    FillCircle(image, 12.0f, 15.0f, 7.0f, Rgba(120, 170, 230));
    FillCircle(image, 9.5f, 14.0f, 2.0f, Rgba(230, 245, 255));
    return image;
}

std::string SoundPartXml(const char* pPart, const SBrewSound* pSounds, size_t nCount)
{
    std::string xml = std::string("<part name=\"") + pPart + "\">\n";
    for (size_t i = 0; i < nCount; ++i)
        xml +=
            std::string("  <sample id=\"") + pSounds[i].pId + "\" file=\"" + pPart + "/" + pSounds[i].pFile + "\"/>\n";
    return xml + "</part>\n";
}

}  // namespace

std::string BrewAndPaintSoundParts()
{
    return SoundPartXml("CMiniGamePotion", kPotionSounds, std::size(kPotionSounds)) +
           SoundPartXml("CMiniGamePainting", kPaintingSounds, std::size(kPaintingSounds));
}

void WriteBrewAndPaintGames(const std::string& data)
{
    using Content::SImage;
    Content::WriteContentFile(data, kPotionSprites,
                              Content::SpriteFileBytes({{"backdrop", {PotionBackdrop()}},
                                                        {"recipe", {RecipeCard()}},
                                                        {"herbs", HerbsFrames()},
                                                        {"mushroom", {Mushroom()}},
                                                        {"flask", FlaskFrames()},
                                                        {"cauldron", CauldronFrames()},
                                                        {"stroke", {StrikeOut()}}},
                                                       1024));
    Content::WriteContentFile(data, "place/chapter3/minigame_potion.place", PotionPlace());
    std::vector<Content::SSprite> painting = {{"backdrop", {PaintingBackdrop()}},
                                              {"pot_red", {PaintPot(Rgba(217, 26, 26))}},
                                              {"pot_yellow", {PaintPot(Rgba(242, 217, 38))}},
                                              {"pot_blue", {PaintPot(Rgba(51, 89, 230))}},
                                              {"well", WellFrames()},
                                              {"glass", GlassFrames()},
                                              {"drop", {WaterDrop()}},
                                              {"brush", {SImage(24, 24, 0xFF204060u)}},
                                              {"paint", {SImage(16, 16, 0xFFFFFFFFu)}}};
    for (const auto& [pRegion, w, h] : {std::tuple{"sky", 804, 180}, std::tuple{"meadow", 804, 180},
                                        std::tuple{"sun", 100, 100}, std::tuple{"flower", 80, 80}})
        painting.push_back({pRegion, RegionFrames(pRegion, w, h)});
    Content::WriteContentFile(data, kPaintingSprites, Content::SpriteFileBytes(painting, 1024));
    Content::WriteContentFile(data, "place/chapter5/minigame_painting.place", PaintingPlace());
    for (const SBrewSound& sound : kPotionSounds)
        Content::WriteContentFile(data, std::string("ogg/CMiniGamePotion/") + sound.pFile, Click(sound.fTone));
    for (const SBrewSound& sound : kPaintingSounds)
        Content::WriteContentFile(data, std::string("ogg/CMiniGamePainting/") + sound.pFile, Click(sound.fTone));
}

}  // namespace SampleGame
