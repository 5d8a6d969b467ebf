// The shelf and grid mini-games of the sample: the library's books ("CMiniGameBooks"), the castle hall's fifteen
// tiles ("CMiniGameFifteen") and the dam's maze ("CMiniGameMaze"), each with its scene place, its sprites and its own
// sound part named after its class.

#include "tools/samplegame/SampleGame.h"

#include "engine/reflection/Holders.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlacePropertyRegistry.h"
#include "sdk/place/PlacePropertyType.h"
#include "sdk/place/PlacePropertyValue.h"
#include "tools/content/PlaceFileWriter.h"
#include "tools/samplegame/Pictures.h"
#include "tools/samplegame/SampleFonts.h"

#include <algorithm>
#include <cmath>

#include <functional>
#include <utility>
#include <vector>

namespace SampleGame {

namespace {

const char* const kBooksPlace = "place/chapter2/minigame_books.place";
const char* const kBooksSprites = "spr/chapter2/minigame_books.spr";
const char* const kFifteenPlace = "place/chapter6/minigame_fifteen.place";
const char* const kFifteenSprites = "spr/chapter6/minigame_fifteen.spr";
const char* const kMazePlace = "place/chapter1/minigame_maze.place";
const char* const kMazeSprites = "spr/chapter1/minigame_maze.spr";

struct SGridGameSounds {
    const char* pClass;
    std::vector<std::pair<const char*, float>> effects;
};

const std::vector<SGridGameSounds>& GridGameSounds() {
    static const std::vector<SGridGameSounds> sounds = {
        {"CMiniGameBooks",
         {{"chapter2/location_library/minigame_books_get", 587.0f},
          {"chapter2/location_library/minigame_books_put", 392.0f},
          {"chapter2/location_library/minigame_books_rotate", 494.0f}}},
        {"CMiniGameFifteen", {{"chapter6/location_hall_of_the_castle/minigame_fifteens_part_move", 330.0f}}},
        {"CMiniGameMaze", {{"chapter1/location_dam/minigame_maze_piece_move", 262.0f}}}};
    return sounds;
}

// The file of one effect: under the class's folder, its id's last part.
std::string GridGameSoundFile(const char* pClass, const std::string& id) {
    return std::string(pClass) + "/" + id.substr(id.rfind('/') + 1) + ".wav";
}

// A number drawn centred on the point.
void GridGameNumber(Content::SImage& image, int32_t x, int32_t y, int32_t n) {
    static const CSampleFont font("minigame_grid", 12.0f);
    font.DrawCentred(image, x, y - font.GetLineHeight() / 2, std::to_string(n), kPale);
}

// The written place read back, changed where the layer writer has no words (boolean properties, angles, the
// place's own properties) and written again.
std::string GridGamePlace(const std::vector<Content::SPlaceLayer>& layers,
                          const std::function<void(PlaceSDK::CPlaceFile&)>& edit) {
    return Content::EditPlaceBytes(Content::PlaceFileBytes(layers), edit);
}

PlaceSDK::CPlaceObject& GridGameObject(PlaceSDK::CPlaceFile& place, const char* pLayer, int32_t nIndex) {
    return *place.GetLayer(pLayer)->GetLayer()->GetObject(nIndex);
}

Content::SImage GridGamePicture(int32_t w, int32_t h, uint32_t fill, uint32_t edge) {
    Content::SImage image(w, h, edge);
    FillRect(image, 3, 3, w - 6, h - 6, fill);
    return image;
}

// A game's "bg": its size and its backdrop (unless the game draws another layer for it).
Content::SPlaceLayer GridGameBackdrop(const char* pSprites) {
    Content::SPlaceLayer layer{"bg", {{"workspace", 0.0f, 0.0f, 924.0f, 600.0f, "", ""}}};
    if (pSprites != nullptr)
        layer.objects.push_back({"backdrop", 0.0f, 0.0f, 924.0f, 600.0f, pSprites, "backdrop"});
    return layer;
}

// A shelf's grid of cells of 40 pixels, five by five; the target shelf's cells bright, with a frame.
Content::SImage ShelfGrid(bool bTarget) {
    Content::SImage image(200, 200, 0);
    FillRect(image, 0, 0, 200, 200, bTarget ? Rgba(110, 84, 50, 200) : Rgba(70, 50, 34, 170));
    const uint32_t line = bTarget ? Rgba(240, 210, 130) : Rgba(130, 100, 70);
    for (int32_t i = 0; i <= 200; i += 40) {
        FillRect(image, std::min(i, 198), 0, 2, 200, line);
        FillRect(image, 0, std::min(i, 198), 200, 2, line);
    }
    return image;
}

// A book standing up (or lying, as its size says): a cover of its colour with a gilt band and a spine's lines.
Content::SImage BookPicture(int32_t w, int32_t h, uint32_t cover) {
    Content::SImage image = GridGamePicture(w, h, cover, Rgba(40, 28, 20));
    const bool bUpright = h >= w;
    for (const int32_t at : {10, (bUpright ? h : w) - 14}) {
        if (bUpright)
            FillRect(image, 3, at, w - 6, 4, Rgba(230, 200, 120));
        else
            FillRect(image, at, 3, 4, h - 6, Rgba(230, 200, 120));
    }
    if (bUpright)
        FillRect(image, w / 2 - 4, h / 2 - 8, 8, 16, Rgba(230, 200, 120));
    else
        FillRect(image, w / 2 - 8, h / 2 - 4, 16, 8, Rgba(230, 200, 120));
    return image;
}

// Two shelves of 5 x 5 cells of 40 pixels; four books on the left one, the tall one lying turned on the bottom ones.
// The game draws its layer "background": the backdrop, the two shelves' grids (the right one, where every book must
// go, marked) and the books; a held book may go anywhere in the clip.
void WriteBooks(const std::string& data) {
    Content::SImage backdrop = GameBoard(Rgba(92, 60, 36), Rgba(52, 32, 20));
    FillRect(backdrop, 130, 350, 240, 14, Rgba(60, 38, 22));
    FillRect(backdrop, 554, 350, 240, 14, Rgba(60, 38, 22));
    DrawGameCaption(backdrop, "Click a book, then its place on the right shelf; a right click turns it.");
    Content::WriteContentFile(
        data, kBooksSprites,
        Content::SpriteFileBytes({{"backdrop", {backdrop}},
                                  {"shelf", {ShelfGrid(false)}},
                                  {"target_shelf", {ShelfGrid(true)}},
                                  {"book_1x2", {BookPicture(40, 80, Rgba(150, 40, 40))}},
                                  {"book_2x1", {BookPicture(80, 40, Rgba(40, 90, 150))}},
                                  {"book_1x3", {BookPicture(40, 120, Rgba(40, 120, 60))}}},
                                 1024));
    Content::SPlaceObject left{"start_rect", 150.0f, 150.0f, 200.0f, 200.0f, "", ""};
    left.ints = {{"cellx", 5}, {"celly", 5}};
    Content::SPlaceObject right{"start_rect", 574.0f, 150.0f, 200.0f, 200.0f, "", ""};
    right.ints = {{"cellx", 5}, {"celly", 5}};
    std::vector<Content::SPlaceObject> books = {
        {"book0", 150.0f, 270.0f, 40.0f, 80.0f, kBooksSprites, "book_1x2"},
        {"book1", 190.0f, 310.0f, 80.0f, 40.0f, kBooksSprites, "book_2x1"},
        {"book2", 290.0f, 230.0f, 40.0f, 120.0f, kBooksSprites, "book_1x3"},
        {"book3", 310.0f, 270.0f, 40.0f, 80.0f, kBooksSprites, "book_1x2"}};
    books[0].ints = {{"cellx", 1}, {"celly", 2}};
    books[1].ints = {{"cellx", 2}, {"celly", 1}};
    books[2].ints = {{"cellx", 1}, {"celly", 3}};
    books[3].ints = {{"cellx", 1}, {"celly", 2}};
    std::vector<Content::SPlaceObject> rightObjects = {right};
    rightObjects.insert(rightObjects.end(), books.begin(), books.end());
    Content::WriteContentFile(
        data, kBooksPlace,
        GridGamePlace({GridGameBackdrop(nullptr),
                       {"background",
                        {{"backdrop", 0.0f, 0.0f, 924.0f, 600.0f, kBooksSprites, "backdrop"},
                         {"shelf", 150.0f, 150.0f, 200.0f, 200.0f, kBooksSprites, "shelf"},
                         {"target_shelf", 574.0f, 150.0f, 200.0f, 200.0f, kBooksSprites, "target_shelf"},
                         {"clip", 8.0f, 8.0f, 908.0f, 584.0f, "", ""}}},
                       {"left", {left}},
                       {"right", rightObjects}},
                      [](PlaceSDK::CPlaceFile& place) {
                          PlaceSDK::CPlaceObject& tall = GridGameObject(place, "right", 3);
                          // Lying on its side across three cells of the row above the bottom: centre (250, 290).
                          tall.GetTransform().position = {230.0f, 230.0f, 0.0f};
                          tall.GetTransform().angle = 1.5707964f;
                          PlaceSDK::CPlacePropertyType* pInt = PlaceSDK::GetPropertyTypeById(PlaceSDK::PROPERTY_INT);
                          for (const char* pName : {"cellsize", "cellsizey"}) {
                              place.GetDefinitions().AddSetting(pName, pInt);
                              Engine::Reflection::CValue value;
                              place.GetDocument().GetCustomProperties().SetValue(
                                  pName, pInt, Engine::Reflection::Box(value, int32_t{40}));
                          }
                      }));
}

// The picture the fifteen's top row makes: a sunset over the sea, 400 x 100; each tile shows its quarter with its
// number in the corner.
Content::SImage FifteenPicture() {
    Content::SImage image(400, 100);
    FillGradient(image, Rgba(250, 170, 80), Rgba(200, 80, 90));
    FillCircle(image, 250.0f, 70.0f, 34.0f, Rgba(255, 230, 120));
    FillWave(image, 70.0f, 6.0f, 90.0f, 0.2f, Rgba(40, 70, 130));
    FillPolygon(image, {{30.0f, 72.0f}, {80.0f, 20.0f}, {140.0f, 72.0f}}, Rgba(60, 40, 60));
    return image;
}

Content::SImage FifteenQuarter(const Content::SImage& picture, int32_t n) {
    Content::SImage tile(100, 100);
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 100; ++x)
            for (int32_t c = 0; c < 4; ++c)
                tile.pixels[(static_cast<size_t>(y) * 100 + x) * 4 + c] =
                    picture.pixels[(static_cast<size_t>(y) * 400 + x + 100 * n) * 4 + c];
    FillRect(tile, 0, 0, 100, 3, Rgba(240, 220, 160));
    FillRect(tile, 0, 97, 100, 3, Rgba(240, 220, 160));
    FillRect(tile, 0, 0, 3, 100, Rgba(240, 220, 160));
    FillRect(tile, 97, 0, 3, 100, Rgba(240, 220, 160));
    FillCircle(tile, 16.0f, 16.0f, 10.0f, Rgba(30, 24, 20, 200));
    GridGameNumber(tile, 16, 16, n + 1);
    return tile;
}

// Fifteen tiles on four by four places; the four of the top row carry the picture and must come home in its order,
// the plain grey others only make room (so that every shuffle can be solved). The backdrop shows the picture to make.
void WriteFifteen(const std::string& data) {
    std::vector<Content::SSprite> sprites;
    const Content::SImage picture = FifteenPicture();
    Content::SImage backdrop = GameBoard(Rgba(40, 40, 70), Rgba(16, 16, 30));
    FillRect(backdrop, 252, 90, 420, 420, Rgba(20, 20, 34));
    FillRect(backdrop, 24, 124, 212, 62, Rgba(240, 220, 160));
    for (int32_t n = 0; n < 4; ++n) {
        const Content::SImage quarter = FifteenQuarter(picture, n);
        for (int32_t y = 0; y < 100; y += 2)
            for (int32_t x = 0; x < 100; x += 2)
                for (int32_t c = 0; c < 3; ++c)
                    backdrop.pixels[(static_cast<size_t>(130 + y / 2) * 924 + 30 + 50 * n + x / 2) * 4 + c] =
                        quarter.pixels[(static_cast<size_t>(y) * 100 + x) * 4 + c];
    }
    DrawGameCaption(backdrop, "Drag the tiles into the gap until the top row shows the picture on the left.");
    sprites.push_back({"backdrop", {backdrop}});
    std::vector<Content::SPlaceObject> cells;
    for (int32_t i = 0; i < 15; ++i) {
        const std::string name = "tile" + std::to_string(i);
        const bool bPicture = i < 4;
        sprites.push_back({name, {bPicture ? FifteenQuarter(picture, i)
                                           : GridGamePicture(100, 100, Rgba(90, 90, 96), Rgba(140, 140, 150))}});
        Content::SPlaceObject tile{name, 262.0f + 100.0f * static_cast<float>(i % 4),
                                   100.0f + 100.0f * static_cast<float>(i / 4), 100.0f, 100.0f, kFifteenSprites, name};
        if (bPicture)
            tile.ints = {{"find", 1}};
        cells.push_back(tile);
    }
    Content::WriteContentFile(data, kFifteenSprites, Content::SpriteFileBytes(sprites, 1024));
    Content::WriteContentFile(data, kFifteenPlace,
                              Content::PlaceFileBytes({GridGameBackdrop(kFifteenSprites),
                                                       {"field", {{"field", 262.0f, 100.0f, 400.0f, 400.0f, "", ""}}},
                                                       {"cells", cells}}));
}

// Five by four places: pieces (two of them parts of the picture), empty places and walls. The walls and the places
// the two golden pieces must reach are drawn on the board; the game draws the pieces, the cover frames them.
void WriteMaze(const std::string& data) {
    static const char kMazePlan[] = "PEEWPPWEPEEEPWEPEWEP";
    Content::SImage backdrop = GameBoard(Rgba(50, 80, 90), Rgba(20, 36, 44));
    FillRect(backdrop, 212, 100, 500, 400, Rgba(30, 44, 50));
    for (int32_t x = 212; x <= 712; x += 100)
        FillRect(backdrop, std::min(x, 710), 100, 2, 400, Rgba(50, 70, 78));
    for (int32_t y = 100; y <= 500; y += 100)
        FillRect(backdrop, 212, std::min(y, 498), 500, 2, Rgba(50, 70, 78));
    DrawGameCaption(backdrop, "Drag each golden piece onto its star: pieces move only into free places.");
    Content::SImage wall = GridGamePicture(100, 100, Rgba(90, 86, 80), Rgba(50, 46, 42));
    for (int32_t y = 3; y < 97; y += 24)
        FillRect(wall, 3, y, 94, 3, Rgba(60, 56, 50));
    // A star: where a golden piece goes, and the same star on the piece.
    const auto star = [](Content::SImage& image, uint32_t color) {
        std::vector<std::pair<float, float>> points;
        for (int32_t k = 0; k < 10; ++k) {
            const float a = -1.5707964f + 3.1415927f * static_cast<float>(k) / 5.0f;
            const float r = k % 2 == 0 ? 34.0f : 14.0f;
            points.emplace_back(50.0f + r * std::cos(a), 50.0f + r * std::sin(a));
        }
        FillPolygon(image, points, color);
    };
    Content::SImage goal(100, 100, Rgba(240, 210, 90, 60));
    star(goal, Rgba(240, 210, 90, 200));
    Content::SImage golden = GridGamePicture(100, 100, Rgba(200, 170, 60), Rgba(60, 50, 40));
    star(golden, Rgba(255, 240, 180));
    Content::SImage frame(500, 400, 0);
    for (int32_t i = 0; i < 6; ++i) {
        FillRect(frame, i, i, 500 - 2 * i, 1, Rgba(200, 190, 160));
        FillRect(frame, i, 399 - i, 500 - 2 * i, 1, Rgba(200, 190, 160));
        FillRect(frame, i, i, 1, 400 - 2 * i, Rgba(200, 190, 160));
        FillRect(frame, 499 - i, i, 1, 400 - 2 * i, Rgba(200, 190, 160));
    }
    Content::WriteContentFile(data, kMazeSprites,
                              Content::SpriteFileBytes({{"backdrop", {backdrop}},
                                                        {"piece", {GridGamePicture(100, 100, Rgba(120, 110, 90),
                                                                                   Rgba(60, 50, 40))}},
                                                        {"picture", {golden}},
                                                        {"wall", {wall}},
                                                        {"goal", {goal}},
                                                        {"frame", {frame}}},
                                                       1024));
    Content::SPlaceLayer bg = GridGameBackdrop(kMazeSprites);
    std::vector<Content::SPlaceObject> cells;
    for (int32_t i = 0; i < 20; ++i) {
        const char kind = kMazePlan[i];
        const bool bPicture = i == 0 || i == 8;
        const float x = 212.0f + 100.0f * static_cast<float>(i % 5);
        const float y = 100.0f + 100.0f * static_cast<float>(i / 5);
        Content::SPlaceObject cell{"cell" + std::to_string(i), x, y, 100.0f, 100.0f,
                                   kind == 'P' ? kMazeSprites : "", kind == 'P' ? (bPicture ? "picture" : "piece") : ""};
        if (bPicture)
            cell.ints = {{"find", 1}};
        if (i == 8)
            cell.ints.emplace_back("findpos", 2);
        cells.push_back(cell);
        if (kind == 'W')
            bg.objects.push_back({"wall" + std::to_string(i), x, y, 100.0f, 100.0f, kMazeSprites, "wall"});
    }
    // The golden pieces' places: the first's own, the other's the third of the top row.
    for (const int32_t nGoal : {0, 2})
        bg.objects.push_back({"goal" + std::to_string(nGoal), 212.0f + 100.0f * static_cast<float>(nGoal), 100.0f,
                              100.0f, 100.0f, kMazeSprites, "goal"});
    Content::WriteContentFile(
        data, kMazePlace,
        GridGamePlace({bg,
                       {"field", {{"field", 212.0f, 100.0f, 500.0f, 400.0f, "", ""}}},
                       {"cells", cells},
                       {"cover", {{"frame", 212.0f, 100.0f, 500.0f, 400.0f, kMazeSprites, "frame"}}}},
                      [](PlaceSDK::CPlaceFile& place) {
                          for (int32_t i = 0; i < 20; ++i) {
                              PlaceSDK::CPlaceObject& cell = GridGameObject(place, "cells", i);
                              cell.SetBoolProperty("empty", kMazePlan[i] == 'E');
                              cell.SetBoolProperty("wall", kMazePlan[i] == 'W');
                          }
                      }));
}

}  // namespace

void WriteGridMiniGames(const std::string& data) {
    for (const SGridGameSounds& part : GridGameSounds())
        for (const auto& [id, frequency] : part.effects)
            Content::WriteContentFile(data, "ogg/" + GridGameSoundFile(part.pClass, id), Click(frequency));
    WriteBooks(data);
    WriteFifteen(data);
    WriteMaze(data);
}

std::string GridMiniGameSoundParts() {
    std::string xml;
    for (const SGridGameSounds& part : GridGameSounds()) {
        xml += std::string("<part name=\"") + part.pClass + "\">\n";
        for (const auto& [id, frequency] : part.effects)
            xml += std::string("  <sample id=\"") + id + "\" file=\"" + GridGameSoundFile(part.pClass, id) + "\"/>\n";
        xml += "</part>\n";
    }
    return xml;
}

std::string GridMiniGameSettings() { return "\n  place_chapter2_minigame_books_place_use_left_shelf_to_complete=\"0\""; }

}  // namespace SampleGame
