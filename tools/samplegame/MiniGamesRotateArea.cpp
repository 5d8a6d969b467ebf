// The two mini-games whose pieces turn: the taverna's bump board ("place/chapter4/minigame_bump.place") and the
// hunter's tower strip puzzle ("place/chapter3/minigame_puzzle.place"), with their sprite files and the sounds of
// their own parts "CMiniGameBump" and "CMiniGamePuzzle". The parts and the puzzle's setting go into the start-up
// files.

#include "tools/samplegame/Pictures.h"
#include "tools/samplegame/SampleGame.h"

#include <cmath>
#include <tuple>

namespace SampleGame {

namespace {

const float kRotatePi = 3.14159265358979323846f;

// Each sound of a part: its id and the file beside its part's others.
struct SRotateSound {
    const char* pId;
    const char* pFile;
    float frequency;
};

const SRotateSound kBumpSounds[] = {
    {"chapter4/location_taverna/minigame_bump_piece_rotate", "CMiniGameBump/rotate.wav", 740.0f},
    {"chapter4/location_taverna/minigame_bump_piece_pickup", "CMiniGameBump/pickup.wav", 523.0f},
    {"chapter4/location_taverna/minigame_bump_piece_placed_in_field", "CMiniGameBump/drop.wav", 392.0f},
    {"chapter4/location_taverna/minigame_bump_piece_placed", "CMiniGameBump/locked.wav", 988.0f}};
const SRotateSound kPuzzleSounds[] = {
    {"chapter3/location_hunter_tower/minigame_puzzle_button_pressed", "CMiniGamePuzzle/button.wav", 880.0f},
    {"chapter3/location_hunter_tower/minigame_puzzle_piece_rotate", "CMiniGamePuzzle/rotate.wav", 659.0f},
    {"chapter3/location_hunter_tower/minigame_puzzle_piece_get", "CMiniGamePuzzle/get.wav", 587.0f},
    {"chapter3/location_hunter_tower/minigame_puzzle_piece_insert", "CMiniGamePuzzle/insert.wav", 440.0f}};

template <size_t N>
std::string RotatePart(const char* pName, const SRotateSound (&sounds)[N])
{
    std::string xml = std::string("<part name=\"") + pName + "\">\n";
    for (const SRotateSound& sound : sounds)
        xml += std::string("  <sample id=\"") + sound.pId + "\" file=\"" + sound.pFile + "\"/>\n";
    return xml + "</part>\n";
}

// A quarter of a round picture, with a bright edge at its top so that its turn shows. A piece that lies turned by
// some quarter turns in the solved picture is drawn turned back by as many: laid right, every quarter shows the
// picture's centre at the board's middle and its bright edge at the top.
Content::SImage BumpPiece(int32_t nQuarter, int32_t nTurns)
{
    Content::SImage image(150, 150);
    FillGradient(image, Rgba(120, 80, 40), Rgba(70, 40, 20));
    // The corners clockwise from the top left; the quarter of cell 0 has the picture's centre at its bottom right.
    const float corners[4][2] = {{0.0f, 0.0f}, {150.0f, 0.0f}, {150.0f, 150.0f}, {0.0f, 150.0f}};
    const int32_t centreCorner[4] = {2, 3, 1, 0};
    const float* pCentre = corners[(centreCorner[nQuarter] - nTurns + 4) % 4];
    FillCircle(image, pCentre[0], pCentre[1], 120.0f, Rgba(230, 190, 90));
    FillCircle(image, pCentre[0], pCentre[1], 60.0f, Rgba(160, 40, 40));
    // The bright edge: top, right, bottom, left, clockwise.
    const int32_t edges[4][4] = {{0, 0, 150, 8}, {142, 0, 8, 150}, {0, 142, 150, 8}, {0, 0, 8, 150}};
    const int32_t* pEdge = edges[(4 - nTurns % 4) % 4];
    FillRect(image, pEdge[0], pEdge[1], pEdge[2], pEdge[3], Rgba(255, 250, 220));
    return image;
}

// One vertical strip of a striped banner, a mark at its top so that its turn shows.
Content::SImage PuzzleStrip(int32_t nStrip)
{
    Content::SImage image(100, 300);
    const uint32_t colours[] = {Rgba(60, 90, 160), Rgba(60, 140, 90), Rgba(170, 120, 50), Rgba(140, 60, 120)};
    FillGradient(image, colours[nStrip], Rgba(30, 30, 40));
    FillRect(image, 0, 20, 100, 24, Rgba(240, 230, 200));
    FillCircle(image, static_cast<float>(nStrip) * -100.0f + 200.0f, 150.0f, 160.0f, Rgba(255, 255, 255, 60), 12.0f);
    return image;
}

void WriteBump(const std::string& data)
{
    const std::string spr = "spr/minigame_bump.spr";
    Content::SImage backdrop(924, 600);
    FillGradient(backdrop, Rgba(60, 40, 30), Rgba(25, 15, 10));
    FillRect(backdrop, 455, 143, 314, 314, Rgba(20, 10, 5));
    // The board shows the finished picture faintly: a round gold plate with a red heart, its rim up.
    FillCircle(backdrop, 612.0f, 300.0f, 120.0f, Rgba(230, 190, 90, 50));
    FillCircle(backdrop, 612.0f, 300.0f, 60.0f, Rgba(160, 40, 40, 60));
    DrawGameCaption(backdrop, "Lay every piece on the board, turned right, to close the round picture.");
    Content::SImage marker(48, 48, 0);
    FillCircle(marker, 24.0f, 24.0f, 20.0f, Rgba(255, 230, 150), 5.0f);
    std::vector<Content::SSprite> sprites = {{"bump_backdrop", {backdrop}},
                                             {"rotate", {marker}},
                                             {"shadow", {Content::SImage(150, 150, Rgba(0, 0, 0, 110))}}};
    Content::SPlaceLayer objects{"objects", {}};
    for (int32_t i = 0; i < 4; ++i) {
        const std::string name = "piece" + std::to_string(i + 1);
        // The third quarter lies upside down in the solved picture, the second turned a quarter.
        const int32_t nTurns = i == 1 ? 1 : i == 2 ? 2 : 0;
        sprites.push_back({name, {BumpPiece(i, nTurns)}});
        Content::SPlaceObject piece{name, 760.0f, 40.0f + 130.0f * static_cast<float>(i), 150.0f, 150.0f, spr, name};
        piece.hidden = true;
        piece.angle = kRotatePi * 0.5f * static_cast<float>(nTurns);
        objects.objects.push_back(piece);
    }
    Content::SPlaceObject pile1{"pile1", 100.0f, 100.0f, 170.0f, 170.0f, "", ""};
    pile1.children = {{"piece1", 100.0f, 100.0f, 150.0f, 150.0f, "", ""},
                      {"piece4", 110.0f, 110.0f, 150.0f, 150.0f, "", ""}};
    Content::SPlaceObject pile2{"pile2", 100.0f, 330.0f, 170.0f, 170.0f, "", ""};
    pile2.children = {{"piece3", 100.0f, 330.0f, 150.0f, 150.0f, "", ""},
                      {"piece2", 110.0f, 340.0f, 150.0f, 150.0f, "", ""}};
    Content::SPlaceObject rotate{"rotate", 0.0f, 0.0f, 48.0f, 48.0f, spr, "rotate"};
    rotate.hidden = true;
    Content::SPlaceObject shadow{"shadow", 0.0f, 0.0f, 150.0f, 150.0f, spr, "shadow"};
    shadow.hidden = true;
    Content::WriteContentFile(data, spr, Content::SpriteFileBytes(sprites, 1024));
    Content::WriteContentFile(data, "place/chapter4/minigame_bump.place",
                              Content::PlaceFileBytes({{"bg",
                                                        {{"backdrop", 0.0f, 0.0f, 924.0f, 600.0f, spr, "bump_backdrop"},
                                                         {"map", 462.0f, 150.0f, 300.0f, 300.0f, "", ""},
                                                         // A piece let go a little off a cell still drops into it:
                                                         // the drop area reaches most of a half cell past the board.
                                                         {"map2", 392.0f, 80.0f, 440.0f, 440.0f, "", ""},
                                                         {"clip", 0.0f, 0.0f, 924.0f, 600.0f, "", ""}}},
                                                       objects,
                                                       {"button", {rotate, shadow}},
                                                       {"place", {pile1, pile2}}}));
}

void WritePuzzle(const std::string& data)
{
    const std::string spr = "spr/minigame_puzzle.spr";
    Content::SImage backdrop(924, 600);
    FillGradient(backdrop, Rgba(40, 50, 70), Rgba(15, 20, 30));
    DrawGameCaption(backdrop, "Click two strips to swap them, a button to turn one: make the banner whole.");
    Content::SImage stroke(100, 300, 0);
    for (const auto& [x, y, w, h] :
         {std::tuple{0, 0, 100, 4}, std::tuple{0, 296, 100, 4}, std::tuple{0, 0, 4, 300}, std::tuple{96, 0, 4, 300}})
        FillRect(stroke, x, y, w, h, Rgba(255, 240, 160));
    std::vector<Content::SImage> buttonFrames;
    for (uint32_t level : {150u, 210u, 255u}) {
        Content::SImage frame(48, 48, 0);
        FillCircle(frame, 24.0f, 24.0f, 20.0f, Rgba(level, level, 120));
        buttonFrames.push_back(frame);
    }
    std::vector<Content::SSprite> sprites = {{"puzzle_backdrop", {backdrop}},
                                             {"stroke", {stroke}},
                                             {"shadow", {Content::SImage(100, 300, Rgba(0, 0, 0, 110))}},
                                             {"turn_button", buttonFrames}};
    Content::SPlaceLayer starts{"objects_start", {}};
    Content::SPlaceLayer wins{"objects_win", {}};
    Content::SPlaceLayer anim{"anim", {}};
    // Solved the strips stand edge to edge from 262; shuffled they stand in the order 2, 4, 1, 3, the last upside down.
    const float startX[] = {462.0f, 262.0f, 562.0f, 362.0f};
    for (int32_t i = 0; i < 4; ++i) {
        const std::string name = "line" + std::to_string(i + 1);
        const std::string sprite = "strip" + std::to_string(i + 1);
        sprites.push_back({sprite, {PuzzleStrip(i)}});
        Content::SPlaceObject start{name, startX[i], 120.0f, 100.0f, 300.0f, spr, sprite};
        start.angle = i == 2 ? kRotatePi : 0.0f;
        starts.objects.push_back(start);
        Content::SPlaceObject win{name, 262.0f + 100.0f * static_cast<float>(i), 120.0f, 100.0f, 300.0f, spr, sprite};
        win.hidden = true;
        wins.objects.push_back(win);
        Content::SPlaceObject button{"button" + std::to_string(i + 1),
                                     288.0f + 100.0f * static_cast<float>(i),
                                     450.0f,
                                     48.0f,
                                     48.0f,
                                     spr,
                                     "turn_button"};
        button.hidden = true;
        anim.objects.push_back(button);
    }
    for (const char* pName : {"stroke", "shadow"}) {
        Content::SPlaceObject object{pName, 0.0f, 0.0f, 100.0f, 300.0f, spr, pName};
        object.hidden = true;
        anim.objects.push_back(object);
    }
    Content::WriteContentFile(data, spr, Content::SpriteFileBytes(sprites, 1024));
    Content::WriteContentFile(
        data, "place/chapter3/minigame_puzzle.place",
        Content::PlaceFileBytes({{"bg",
                                  {{"backdrop", 0.0f, 0.0f, 924.0f, 600.0f, spr, "puzzle_backdrop"},
                                   {"clip", 8.0f, 8.0f, 908.0f, 584.0f, "", ""}}},
                                 starts,
                                 wins,
                                 anim}));
}

}  // namespace

std::string RotatingMiniGameSoundParts()
{
    return RotatePart("CMiniGameBump", kBumpSounds) + RotatePart("CMiniGamePuzzle", kPuzzleSounds);
}

const std::vector<std::pair<std::string, std::string>>& RotatingMiniGameSettings()
{
    static const std::vector<std::pair<std::string, std::string>> settings = {
        {"place_chapter3_minigame_puzzle_place_selected_part_scale", "1.1"}};
    return settings;
}

void WriteRotatingMiniGames(const std::string& data)
{
    for (const auto* pSounds : {&kBumpSounds, &kPuzzleSounds})
        for (const SRotateSound& sound : *pSounds)
            Content::WriteContentFile(data, std::string("ogg/") + sound.pFile, Click(sound.frequency));
    WriteBump(data);
    WritePuzzle(data);
}

}  // namespace SampleGame
