// The mini-games of loose pieces in the first chapter's folders: the mirror
// ("place/chapter1/minigame_mirror.place" with its effects "glim/chapter1/minigame-mirror.glim"), the ruins' stone
// pairs ("place/chapter1/minigame_ruins.place") and the lantern ("place/chapter1/minigame_lantern.place"), their
// sprites, their own sound parts and settings.

#include "tools/samplegame/SampleGame.h"

#include "tools/content/GlimBuilder.h"
#include "tools/content/StartupContent.h"
#include "tools/samplegame/Pictures.h"

#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace SampleGame {

namespace {

using Content::SImage;
using Content::SPlaceObject;

const char* const kOutlineSprites = "spr/chapter1/minigames_outline.spr";

SPlaceObject OutlineSprite(const std::string& name, float x, float y, float size, const std::string& sprite)
{
    SPlaceObject object{name, x, y, size, size, kOutlineSprites, sprite};
    object.pivotX = object.pivotY = 0.5f;
    return object;
}

// --- The mirror ---

// The mirror's picture, 240 x 240: a crescent moon over hills under the stars.
SImage MirrorPicture()
{
    SImage image(240, 240);
    FillGradient(image, Rgba(30, 40, 90), Rgba(90, 70, 130));
    for (const auto& [x, y] : {std::pair{30.0f, 40.0f}, {200.0f, 30.0f}, {150.0f, 70.0f}, {60.0f, 110.0f},
                               {210.0f, 120.0f}, {110.0f, 20.0f}})
        FillCircle(image, x, y, 2.5f, Rgba(255, 250, 220));
    FillCircle(image, 120.0f, 90.0f, 44.0f, Rgba(250, 236, 170));
    FillCircle(image, 140.0f, 76.0f, 40.0f, Rgba(50, 50, 100));
    FillWave(image, 170.0f, 18.0f, 200.0f, 0.1f, Rgba(40, 90, 60));
    FillWave(image, 200.0f, 10.0f, 120.0f, 0.6f, Rgba(30, 60, 40));
    return image;
}

// One quarter of the picture: loose, dimmed behind a sheen; fitted, in its own colours.
std::vector<SImage> ShardFrames(const SImage& picture, int32_t n)
{
    std::vector<SImage> frames;
    for (const bool bFitted : {false, true}) {
        SImage shard(120, 120);
        for (int32_t y = 0; y < 120; ++y)
            for (int32_t x = 0; x < 120; ++x)
                for (int32_t c = 0; c < 4; ++c)
                    shard.pixels[(static_cast<size_t>(y) * 120 + x) * 4 + c] =
                        picture.pixels[(static_cast<size_t>(y + 120 * (n / 2)) * 240 + x + 120 * (n % 2)) * 4 + c];
        if (!bFitted) {
            FillRect(shard, 0, 0, 120, 120, Rgba(220, 230, 255, 50));
            FillRect(shard, 0, 0, 120, 3, Rgba(250, 250, 255));
            FillRect(shard, 0, 117, 120, 3, Rgba(250, 250, 255));
            FillRect(shard, 0, 0, 3, 120, Rgba(250, 250, 255));
            FillRect(shard, 117, 0, 3, 120, Rgba(250, 250, 255));
        }
        frames.push_back(shard);
    }
    return frames;
}

// The frame the shards go into: gilt round a dark, empty glass with the seams of its four places.
SImage MirrorFrame()
{
    SImage image(300, 300, Rgba(170, 130, 50));
    FillRect(image, 8, 8, 284, 284, Rgba(220, 180, 80));
    FillRect(image, 22, 22, 256, 256, Rgba(120, 90, 40));
    FillRect(image, 30, 30, 240, 240, Rgba(96, 108, 130));
    FillRect(image, 148, 30, 4, 240, Rgba(150, 160, 180));
    FillRect(image, 30, 148, 240, 4, Rgba(150, 160, 180));
    return image;
}

// Four shards of a 240 x 240 mirror centred on (462, 300), scattered over four anchors of the "mirror" object, and
// its frame on the wall.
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
        pieces.push_back(OutlineSprite("shard" + std::to_string(i + 1), x, y, 120, "shard" + std::to_string(i + 1)));
        strokes.push_back(OutlineSprite("shard_stroke" + std::to_string(i + 1), x, y, 120, "shard_stroke"));
    }
    return Content::PlaceFileBytes({{"background",
                                     {{"backdrop", 0, 0, 924, 600, kOutlineSprites, "mirror_wall"},
                                      OutlineSprite("frame", 462, 300, 300, "mirror_frame"),
                                      {"bg", 0, 0, 924, 600, "", ""},
                                      {"clip", 0, 0, 924, 600, "", ""},
                                      {"rect", 20, 20, 884, 560, "", ""},
                                      {"appear_rect", 60, 60, 804, 480, "", ""},
                                      {"workspace", 0, 0, 924, 600, "", ""}}},
                                    {"masks", {mirror}},
                                    {"pieces", pieces},
                                    {"stroke", strokes}});
}

// --- The stone pairs ---

// A symbol under a stone: a red sun, a green leaf, a blue wave.
SImage RuinsSymbol(int32_t n)
{
    SImage image(60, 60, Rgba(40, 36, 30));
    if (n == 1) {
        FillCircle(image, 30.0f, 30.0f, 20.0f, Rgba(230, 70, 50));
    } else if (n == 2) {
        FillPolygon(image, {{30.0f, 6.0f}, {52.0f, 30.0f}, {30.0f, 54.0f}, {8.0f, 30.0f}}, Rgba(80, 200, 90));
    } else {
        FillWave(image, 24.0f, 6.0f, 30.0f, 0.0f, Rgba(70, 130, 240));
        FillRect(image, 0, 42, 60, 18, Rgba(40, 36, 30));
    }
    return image;
}

// A worn square stone with a crack, and the light rim it shows under the pointer.
SImage RuinsStone()
{
    SImage image(120, 120, 0);
    FillRect(image, 4, 4, 112, 112, Rgba(120, 116, 106));
    FillRect(image, 10, 10, 100, 100, Rgba(140, 136, 124));
    FillLine(image, 30.0f, 20.0f, 52.0f, 60.0f, 3.0f, Rgba(90, 86, 78));
    FillLine(image, 52.0f, 60.0f, 44.0f, 96.0f, 3.0f, Rgba(90, 86, 78));
    return image;
}

SImage RuinsStroke()
{
    SImage image(120, 120, 0);
    FillRect(image, 0, 0, 120, 120, Rgba(255, 240, 170, 200));
    FillRect(image, 6, 6, 108, 108, 0);
    return image;
}

// Three pairs of symbols under six stones in two rows, behind a lattice that lifts in one second.
std::string RuinsPlace()
{
    std::vector<SPlaceObject> symbols;
    for (int i = 0; i < 3; ++i) {
        const std::string name = "symbol" + std::to_string(i + 1);
        symbols.push_back(OutlineSprite(name, 0, 0, 60, name));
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
                                     {{"backdrop", 0, 0, 924, 600, kOutlineSprites, "ruins_wall"},
                                      {"clip", 0, 0, 924, 600, "", ""},
                                      {"lattice", 0, 0, 924, 600, "", ""},
                                      {"workspace", 0, 0, 924, 600, "", ""}}},
                                    {"parts", symbols},
                                    {"Stones", stones},
                                    {"Stroke", strokes},
                                    {"Hover", {}}},
                                   {{"lattice", 5.0}});
}

// --- The lantern ---

// The lantern's pieces, 100 x 100 each: its cap with the ring, its glass, its base with the wick; drawn at half
// strength, where each one goes.
SImage LanternPiece(int32_t n, bool bGhost)
{
    SImage image(100, 100, 0);
    const uint32_t brass = bGhost ? Rgba(230, 200, 120, 110) : Rgba(200, 150, 60);
    const uint32_t glass = bGhost ? Rgba(200, 230, 255, 80) : Rgba(200, 230, 255, 150);
    if (n == 0) {
        FillCircle(image, 50.0f, 22.0f, 16.0f, brass, 5.0f);
        FillPolygon(image, {{10.0f, 96.0f}, {50.0f, 40.0f}, {90.0f, 96.0f}}, brass);
    } else if (n == 1) {
        FillRect(image, 14, 0, 72, 100, glass);
        FillRect(image, 14, 0, 6, 100, brass);
        FillRect(image, 80, 0, 6, 100, brass);
    } else {
        FillRect(image, 8, 40, 84, 56, brass);
        FillRect(image, 44, 10, 12, 30, bGhost ? Rgba(240, 240, 230, 110) : Rgba(240, 240, 230));
        FillCircle(image, 50.0f, 8.0f, 6.0f, bGhost ? Rgba(255, 180, 60, 110) : Rgba(255, 180, 60));
    }
    if (bGhost) {
        FillRect(image, 0, 0, 100, 100, Rgba(240, 220, 150, 40));
        FillRect(image, 0, 0, 100, 3, Rgba(240, 220, 150, 200));
        FillRect(image, 0, 97, 100, 3, Rgba(240, 220, 150, 200));
        FillRect(image, 0, 0, 3, 100, Rgba(240, 220, 150, 200));
        FillRect(image, 97, 0, 3, 100, Rgba(240, 220, 150, 200));
    }
    return image;
}

// A lantern of a cap (the outer group) holding a glass and a base with the wick (the inner group): loose on the
// left, their places one above the other on the right, drawn faintly until each is fitted.
std::string LanternPlace()
{
    const char* const names[] = {"lantern_frame", "lantern_glass", "lantern_wick"};
    std::vector<SPlaceObject> pieces;
    std::vector<SPlaceObject> slots;
    std::vector<SPlaceObject> background = {{"backdrop", 0, 0, 924, 600, kOutlineSprites, "lantern_wall"},
                                            {"clip", 0, 0, 924, 600, "", ""},
                                            {"workspace", 0, 0, 924, 600, "", ""}};
    for (int i = 0; i < 3; ++i) {
        const std::string piece = "lantern_piece" + std::to_string(i + 1);
        pieces.push_back(OutlineSprite(names[i], 160.0f, 150.0f + 150.0f * static_cast<float>(i), 100, piece));
        const float y = 200.0f + 100.0f * static_cast<float>(i);
        SPlaceObject slot = OutlineSprite(std::string(names[i]) + "_slot", 600.0f, y, 100, piece);
        slot.hidden = true;
        slots.push_back(slot);
        background.push_back(OutlineSprite(std::string(names[i]) + "_place", 600.0f, y, 100, piece + "_place"));
    }
    SPlaceObject inner{"lantern_inside", 0, 0, 10, 10, "", ""};
    inner.group = true;
    inner.strings = {{"PlaceObjectName1", "lantern_glass"}, {"PlaceObjectName2", "lantern_wick"}};
    SPlaceObject outer{"lantern_frame", 0, 0, 10, 10, "", ""};
    outer.strings = {{"PlaceObjectName1", "lantern_frame"}};
    outer.children = {inner};
    return Content::PlaceFileBytes({{"bg", background}, {"objects", pieces}, {"parts", slots}, {"logic", {outer}}});
}

// A game's wall, with the line that tells what the game asks.
SImage OutlineWall(uint32_t top, uint32_t bottom, const std::string& caption)
{
    SImage image = GameBoard(top, bottom);
    DrawGameCaption(image, caption);
    return image;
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
    std::vector<Content::SSprite> sprites = {
        {"mirror_wall", {OutlineWall(Rgba(60, 50, 70), Rgba(30, 24, 36), "Put the mirror together: drag each shard into its place in the frame.")}},
        {"mirror_frame", {MirrorFrame()}},
        {"shard_stroke", {RuinsStroke()}},
        {"ruins_wall", {OutlineWall(Rgba(80, 76, 66), Rgba(40, 38, 32), "Find the pairs: press two stones to see the signs under them.")}},
        {"stone", {RuinsStone()}},
        {"stone_stroke", {RuinsStroke()}},
        {"lantern_wall", {OutlineWall(Rgba(50, 44, 36), Rgba(24, 20, 16), "Build the lantern: drag the cap into its place, then the glass and the base.")}}};
    const SImage picture = MirrorPicture();
    for (int32_t n = 0; n < 4; ++n)
        sprites.push_back({"shard" + std::to_string(n + 1), ShardFrames(picture, n)});
    for (int32_t n = 1; n <= 3; ++n)
        sprites.push_back({"symbol" + std::to_string(n), {RuinsSymbol(n)}});
    for (int32_t n = 0; n < 3; ++n) {
        sprites.push_back({"lantern_piece" + std::to_string(n + 1), {LanternPiece(n, false)}});
        sprites.push_back({"lantern_piece" + std::to_string(n + 1) + "_place", {LanternPiece(n, true)}});
    }
    Content::WriteContentFile(data, kOutlineSprites, Content::SpriteFileBytes(sprites, 1024));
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
