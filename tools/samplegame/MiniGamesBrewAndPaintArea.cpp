// The potion brewing game of chapter 3 and the painting game of chapter 5: their scene places, their sprites and
// their own sound parts ("CMiniGamePotion", "CMiniGamePainting"). Both play in the frame the mini-games share.

#include "tools/samplegame/SampleGame.h"

#include "engine/scene/Scene.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"
#include "tools/content/PlaceFileWriter.h"
#include "tools/content/StartupContent.h"

namespace SampleGame {

namespace {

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
                                 const std::string& sprite) {
    return Content::SPlaceObject(name, x, y, w, h, sprite.empty() ? "" : pFile, sprite);
}

// Herbs (two pictures: on the shelf, in the hand) pour into the flask over one second; the mushroom is stirred into
// the cauldron in two steps, and only once the flask is done.
std::string PotionPlace() {
    using Content::SPlaceObject;
    const std::string pickup = kPotionSounds[0].pId;
    const std::string put = kPotionSounds[1].pId;
    SPlaceObject shelf = BrewObject("shelf", 60, 80, 360, 160, kPotionSprites, "");
    SPlaceObject herbs = BrewObject("herbs", 100, 120, 64, 64, kPotionSprites, "herbs");
    herbs.strings = {{"InventoryObject", "herbs_icon"}, {"PickupSound", pickup}, {"PutSound", put},
                     {"Scene", "pour"}, {"SceneSound", kPotionSounds[2].pId}};
    SPlaceObject mushroom = BrewObject("mushroom", 240, 120, 64, 64, kPotionSprites, "mushroom");
    mushroom.strings = {{"InventoryObject", "mushroom_icon"}, {"PickupSound", pickup}, {"PutSound", put},
                        {"Scene", "stir"}, {"SceneSound1", kPotionSounds[3].pId},
                        {"SceneSound2", kPotionSounds[4].pId}};
    shelf.children = {herbs, mushroom};
    SPlaceObject flask = BrewObject("flask", 520, 300, 120, 160, kPotionSprites, "flask");
    flask.strings = {{"QuestObject", "1"}, {"QuestStroke", "line_flask"}, {"PickupObject1", "herbs"}};
    SPlaceObject cauldron = BrewObject("cauldron", 700, 320, 160, 140, kPotionSprites, "cauldron");
    cauldron.strings = {{"QuestObject", "1"}, {"QuestStroke", "line_cauldron"}, {"PickupObject1", "mushroom"},
                        {"Parent", "flask"}};
    const std::vector<Content::SPlaceLayer> layers = {
        {"bg",
         {BrewObject("backdrop", 0, 0, 924, 600, kPotionSprites, "backdrop"),
          BrewObject("workspace", 0, 0, 924, 600, kPotionSprites, ""), BrewObject("clip", 0, 0, 924, 600, "", ""),
          shelf, flask, cauldron}},
        {"objects",
         {BrewObject("herbs_icon", 0, 0, 48, 48, kPotionSprites, "herbs"),
          BrewObject("mushroom_icon", 0, 0, 48, 48, kPotionSprites, "mushroom")}},
        {"quest_complete",
         {BrewObject("line_flask", 60, 420, 240, 12, kPotionSprites, "stroke"),
          BrewObject("line_cauldron", 60, 460, 240, 12, kPotionSprites, "stroke")}}};
    return Content::EditPlaceBytes(Content::PlaceFileBytes(layers, {{"pour", 5.0}, {"stir", 10.0}}),
                                   [](PlaceSDK::CPlaceFile& place) {
                                       Engine::CRefPtr<Engine::Scene::CSubScene> pStir =
                                           PlaceSDK::FindSubScene(*place.GetScene(), "stir");
                                       pStir->GetIntervals().push_back({"1", 0.0, 5.0});
                                       pStir->GetIntervals().push_back({"2", 5.0, 10.0});
                                   });
}

// Pots of red (1), yellow (2) and blue (4); the well mixes purple (5) and green (6). The picture: a blue sky, a
// green meadow, a purple flower and a yellow sun.
std::string PaintingPlace() {
    using Content::SPlaceObject;
    std::vector<SPlaceObject> parts;
    const std::pair<const char*, int32_t> pots[] = {{"pot_red", 1}, {"pot_yellow", 2}, {"pot_blue", 4}};
    float x = 80.0f;
    for (const auto& [pName, nId] : pots) {
        parts.push_back(BrewObject(pName, x, 470, 56, 56, kPaintingSprites, pName));
        parts.back().ints = {{"CompositeColor", nId}};
        x += 80.0f;
    }
    parts.push_back(BrewObject("Palette", 360, 460, 96, 72, kPaintingSprites, "well"));
    parts.push_back(BrewObject("Glass", 500, 460, 56, 72, kPaintingSprites, "glass"));
    parts.push_back(BrewObject("Drop", 580, 490, 24, 24, kPaintingSprites, "drop"));
    const struct {
        const char* pName;
        float x, y, w, h;
        int32_t nTarget;
    } regions[] = {{"sun", 680, 60, 100, 100, 2},
                   {"flower", 200, 260, 80, 80, 5},
                   {"sky", 60, 40, 800, 180, 4},
                   {"meadow", 60, 220, 800, 200, 6}};
    // A click paints the first region under it: the sun and the flower come before the sky and the meadow.
    for (const auto& region : regions) {
        parts.push_back(BrewObject(region.pName, region.x, region.y, region.w, region.h, kPaintingSprites, "region"));
        parts.back().ints = {{"Color", region.nTarget}};
    }
    // The sun is round enough as a diamond.
    parts[parts.size() - 4].mask = {{0.5f, 0.0f}, {1.0f, 0.5f}, {0.5f, 1.0f}, {0.0f, 0.5f}};
    std::vector<SPlaceObject> colors;
    for (const int32_t nId : {1, 2, 4, 5, 6}) {
        colors.push_back(BrewObject("color" + std::to_string(nId), 0, 0, 8, 8, "", ""));
        colors.back().ints = {{"Color", nId}};
    }
    const std::vector<Content::SPlaceLayer> layers = {
        {"bg",
         {BrewObject("backdrop", 0, 0, 924, 600, kPaintingSprites, "backdrop"),
          BrewObject("workspace", 0, 0, 924, 600, "", ""), BrewObject("clip", 20, 20, 884, 420, "", "")}},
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

std::string SoundPartXml(const char* pPart, const SBrewSound* pSounds, size_t nCount) {
    std::string xml = std::string("<part name=\"") + pPart + "\">\n";
    for (size_t i = 0; i < nCount; ++i)
        xml += std::string("  <sample id=\"") + pSounds[i].pId + "\" file=\"" + pPart + "/" + pSounds[i].pFile +
               "\"/>\n";
    return xml + "</part>\n";
}

}  // namespace

std::string BrewAndPaintSoundParts() {
    return SoundPartXml("CMiniGamePotion", kPotionSounds, std::size(kPotionSounds)) +
           SoundPartXml("CMiniGamePainting", kPaintingSounds, std::size(kPaintingSounds));
}

void WriteBrewAndPaintGames(const std::string& data) {
    using Content::SImage;
    Content::WriteContentFile(
        data, kPotionSprites,
        Content::SpriteFileBytes({{"backdrop", {SImage(924, 600, 0xFF1E2A3Cu)}},
                                  {"herbs", {SImage(64, 64, 0xFF3CA03Cu), SImage(64, 64, 0xFF78DC78u)}},
                                  {"mushroom", {SImage(64, 64, 0xFF2828C8u)}},
                                  {"flask", {SImage(120, 160, 0xFFC8A050u)}},
                                  {"cauldron", {SImage(160, 140, 0xFF404040u)}},
                                  {"stroke", {SImage(240, 12, 0xFF2020E0u)}}},
                                 1024));
    Content::WriteContentFile(data, "place/chapter3/minigame_potion.place", PotionPlace());
    Content::WriteContentFile(
        data, kPaintingSprites,
        Content::SpriteFileBytes({{"backdrop", {SImage(924, 600, 0xFFB4D2E6u)}},
                                  {"pot_red", {SImage(56, 56, 0xFF1A1AD9u)}},
                                  {"pot_yellow", {SImage(56, 56, 0xFF26D9F2u)}},
                                  {"pot_blue", {SImage(56, 56, 0xFFE6591Au)}},
                                  {"well", {SImage(96, 72, 0xFFF0F0F0u), SImage(96, 72, 0xFFF0F0F0u)}},
                                  {"glass", {SImage(56, 72, 0xFFFFE0C0u), SImage(56, 72, 0xFFFFE0C0u)}},
                                  {"drop", {SImage(24, 24, 0xFFFFC080u)}},
                                  {"region", {SImage(64, 64, 0xFFFFFFFFu), SImage(64, 64, 0xFFE0F0FFu)}},
                                  {"brush", {SImage(24, 24, 0xFF204060u)}},
                                  {"paint", {SImage(16, 16, 0xFFFFFFFFu)}}},
                                 1024));
    Content::WriteContentFile(data, "place/chapter5/minigame_painting.place", PaintingPlace());
    for (const SBrewSound& sound : kPotionSounds)
        Content::WriteContentFile(data, std::string("ogg/CMiniGamePotion/") + sound.pFile, Click(sound.fTone));
    for (const SBrewSound& sound : kPaintingSounds)
        Content::WriteContentFile(data, std::string("ogg/CMiniGamePainting/") + sound.pFile, Click(sound.fTone));
}

}  // namespace SampleGame
