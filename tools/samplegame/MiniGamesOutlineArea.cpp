// The mini-games of loose pieces in the first chapter's folders: the mirror
// ("place/chapter1/minigame_mirror.place" with its effects "glim/chapter1/minigame-mirror.glim"), the ruins' stone
// pairs ("place/chapter1/minigame_ruins.place") and the lantern ("place/chapter1/minigame_lantern.place"), their
// sprites, their own sound parts and settings.

#include "tools/samplegame/SampleGame.h"

#include "tools/content/GlimBuilder.h"
#include "tools/content/StartupContent.h"

#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace SampleGame {

namespace {

using Content::SImage;
using Content::SPlaceObject;

// Opaque colours, red in the low byte.
constexpr uint32_t kGlass = 0xFFD8C8A0u;
constexpr uint32_t kStone = 0xFF6A7580u;
constexpr uint32_t kBrass = 0xFF30A0D0u;
constexpr uint32_t kWall = 0xFF203040u;

const char* const kOutlineSprites = "spr/chapter1/minigames_outline.spr";

SPlaceObject OutlineSprite(const std::string& name, float x, float y, float size, const char* pSprite)
{
    SPlaceObject object{name, x, y, size, size, kOutlineSprites, pSprite};
    object.pivotX = object.pivotY = 0.5f;
    return object;
}

// Four shards of a 240 x 240 mirror centred on (462, 300), scattered over four anchors of the "mirror" object.
std::string MirrorPlace()
{
    SPlaceObject mirror{"mirror", 0, 0, 924, 600, "", ""};
    mirror.mask = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    mirror.controlPoints = {{"anchor1", 0.2f, 0.25f}, {"anchor2", 0.8f, 0.25f}, {"anchor3", 0.2f, 0.75f},
                            {"anchor4", 0.8f, 0.75f}};
    std::vector<SPlaceObject> pieces;
    std::vector<SPlaceObject> strokes;
    for (int i = 0; i < 4; ++i) {
        const float x = 402.0f + 120.0f * static_cast<float>(i % 2);
        const float y = 240.0f + 120.0f * static_cast<float>(i / 2);
        pieces.push_back(OutlineSprite("shard" + std::to_string(i + 1), x, y, 120, "shard"));
        strokes.push_back(OutlineSprite("shard_stroke" + std::to_string(i + 1), x, y, 120, "shard_stroke"));
    }
    return Content::PlaceFileBytes({{"background",
                                     {{"bg", 0, 0, 924, 600, kOutlineSprites, "wall"},
                                      {"clip", 0, 0, 924, 600, "", ""},
                                      {"rect", 20, 20, 884, 560, "", ""},
                                      {"appear_rect", 60, 60, 804, 480, "", ""},
                                      {"workspace", 0, 0, 924, 600, "", ""}}},
                                    {"masks", {mirror}},
                                    {"pieces", pieces},
                                    {"stroke", strokes}});
}

// Three pairs of symbols under six stones in two rows, behind a lattice that lifts in one second.
std::string RuinsPlace()
{
    std::vector<SPlaceObject> symbols;
    for (int i = 0; i < 3; ++i) {
        const std::string name = "symbol" + std::to_string(i + 1);
        symbols.push_back(OutlineSprite(name, 0, 0, 60, name.c_str()));
    }
    std::vector<SPlaceObject> stones;
    std::vector<SPlaceObject> strokes;
    for (int j = 0; j < 6; ++j) {
        const float x = 262.0f + 200.0f * static_cast<float>(j % 3);
        const float y = 200.0f + 200.0f * static_cast<float>(j / 3);
        SPlaceObject stone = OutlineSprite("stone" + std::to_string(j + 1), x, y, 120, "stone");
        stone.controlPoints = {{"symbol", 0.5f, 0.5f}};
        stones.push_back(stone);
        strokes.push_back(OutlineSprite("stone_stroke" + std::to_string(j + 1), x, y, 120, "stone_stroke"));
    }
    // The sub-scene's length counts the scene's five units a second.
    return Content::PlaceFileBytes({{"bg",
                                     {{"wall", 0, 0, 924, 600, kOutlineSprites, "wall"},
                                      {"clip", 0, 0, 924, 600, "", ""},
                                      {"lattice", 0, 0, 924, 600, "", ""},
                                      {"workspace", 0, 0, 924, 600, "", ""}}},
                                    {"parts", symbols},
                                    {"Stones", stones},
                                    {"Stroke", strokes},
                                    {"Hover", {}}},
                                   {{"lattice", 5.0}});
}

// A lantern of a frame (the outer group) holding a glass and a wick (the inner group).
std::string LanternPlace()
{
    const char* const names[] = {"lantern_frame", "lantern_glass", "lantern_wick"};
    std::vector<SPlaceObject> pieces;
    std::vector<SPlaceObject> slots;
    for (int i = 0; i < 3; ++i) {
        pieces.push_back(OutlineSprite(names[i], 160.0f, 150.0f + 150.0f * static_cast<float>(i), 100, "brass"));
        SPlaceObject slot = OutlineSprite(std::string(names[i]) + "_slot", 600.0f,
                                          200.0f + 100.0f * static_cast<float>(i), 100, "brass");
        slot.hidden = true;
        slots.push_back(slot);
    }
    SPlaceObject inner{"lantern_inside", 0, 0, 10, 10, "", ""};
    inner.group = true;
    inner.strings = {{"PlaceObjectName1", "lantern_glass"}, {"PlaceObjectName2", "lantern_wick"}};
    SPlaceObject outer{"lantern_frame", 0, 0, 10, 10, "", ""};
    outer.strings = {{"PlaceObjectName1", "lantern_frame"}};
    outer.children = {inner};
    return Content::PlaceFileBytes({{"bg",
                                     {{"wall", 0, 0, 924, 600, kOutlineSprites, "wall"},
                                      {"clip", 20, 20, 884, 560, "", ""},
                                      {"workspace", 0, 0, 924, 600, "", ""}}},
                                    {"objects", pieces},
                                    {"parts", slots},
                                    {"logic", {outer}}});
}

// Each game's own sounds: (part, id, file under "ogg/", tone).
const std::vector<std::tuple<std::string, std::string, std::string, float>>& OutlineSounds()
{
    static const std::vector<std::tuple<std::string, std::string, std::string, float>> sounds = {
        {"CMiniGameMirror", "mirror_insert", "CMiniGameMirror/mirror_insert.wav", 784.0f},
        {"CMiniGameRad", "chapter3/location_ruins/minigame_stones_pressed", "CMiniGameRad/stones_pressed.wav", 349.0f},
        {"CMiniGameRad", "chapter3/location_ruins/minigame_stones_pair", "CMiniGameRad/stones_pair.wav", 698.0f},
        {"CMiniGameRad", "chapter3/location_ruins/minigame_stones_end_move", "CMiniGameRad/stones_end_move.wav",
         175.0f},
        {"CMiniGameLantern", "chapter4/location_in_midwife_house/minigame_midwife_lantern_part_placed",
         "CMiniGameLantern/part_placed.wav", 932.0f}};
    return sounds;
}

}  // namespace

std::string OutlineMiniGameSoundParts()
{
    std::string xml;
    for (const char* pPart : {"CMiniGameMirror", "CMiniGameRad", "CMiniGameLantern"}) {
        xml += std::string("<part name=\"") + pPart + "\">\n";
        for (const auto& [part, id, file, fTone] : OutlineSounds())
            if (part == pPart)
                xml += "  <sample id=\"" + id + "\" file=\"" + file + "\"/>\n";
        xml += "</part>\n";
    }
    return xml;
}

const std::vector<std::pair<std::string, std::string>>& OutlineMiniGameSettings()
{
    static const std::vector<std::pair<std::string, std::string>> settings = {
        {"minigame_paper_attach_distance", "20.0"},
        {"place_chapter1_minigame_mirror_glim", "1"},
        // The second road chapter's games hall plays the mirror too.
        {"place_chapter4_minigame_mirror_glim", "1"},
        {"minigame_mirror_insert_hightlight_amp", "0.6"}};
    return settings;
}

void WriteOutlineMiniGames(const std::string& data)
{
    Content::WriteContentFile(data, "place/chapter1/minigame_mirror.place", MirrorPlace());
    Content::WriteContentFile(data, "place/chapter1/minigame_ruins.place", RuinsPlace());
    Content::WriteContentFile(data, "place/chapter1/minigame_lantern.place", LanternPlace());
    Content::WriteContentFile(
        data, kOutlineSprites,
        Content::SpriteFileBytes({{"wall", {SImage(64, 64, kWall)}},
                                  {"shard", {SImage(120, 120, 0xC0FFFFFFu), SImage(120, 120, kGlass)}},
                                  {"shard_stroke", {SImage(120, 120, 0x80FFFFFFu)}},
                                  {"symbol1", {SImage(60, 60, 0xFF2020E0u)}},
                                  {"symbol2", {SImage(60, 60, 0xFF20E020u)}},
                                  {"symbol3", {SImage(60, 60, 0xFFE02020u)}},
                                  {"stone", {SImage(120, 120, kStone)}},
                                  {"stone_stroke", {SImage(120, 120, 0x60FFFFFFu)}},
                                  {"brass", {SImage(100, 100, kBrass)}}},
                                 512));
    Content::SGlimFile glim;
    Content::SGlimEmitter insert;
    insert.name = "peace_insert";
    glim.emitters.push_back(insert);
    for (const char* pChapter : {"chapter1", "chapter4"})
        Content::WriteContentFile(data, std::string("glim/") + pChapter + "/minigame-mirror.glim",
                                  Content::Text(Content::CGlimBuilder::Build(glim)));
    for (const auto& [part, id, file, fTone] : OutlineSounds())
        Content::WriteContentFile(data, "ogg/" + file, Click(fTone));
}

}  // namespace SampleGame
