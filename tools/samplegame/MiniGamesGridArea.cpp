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

Content::SPlaceLayer GridGameBackdrop(const char* pSprites) {
    return {"bg", {{"workspace", 0.0f, 0.0f, 924.0f, 600.0f, "", ""}, {"backdrop", 0.0f, 0.0f, 924.0f, 600.0f,
                                                                        pSprites, "backdrop"}}};
}

// Two shelves of 5 x 5 cells of 40 pixels; four books on the left one, the tall one lying turned on the bottom ones.
void WriteBooks(const std::string& data) {
    Content::SImage backdrop(256, 160);
    FillGradient(backdrop, Rgba(92, 60, 36), Rgba(52, 32, 20));
    Content::WriteContentFile(data, kBooksSprites,
                              Content::SpriteFileBytes({{"backdrop", {backdrop}},
                                                        {"book_1x2", {GridGamePicture(40, 80, Rgba(150, 40, 40), Rgba(230, 200, 120))}},
                                                        {"book_2x1", {GridGamePicture(80, 40, Rgba(40, 90, 150), Rgba(230, 200, 120))}},
                                                        {"book_1x3", {GridGamePicture(40, 120, Rgba(40, 120, 60), Rgba(230, 200, 120))}}}));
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
        GridGamePlace({GridGameBackdrop(kBooksSprites),
                       {"background",
                        {{"shelves", 100.0f, 100.0f, 724.0f, 300.0f, kBooksSprites, "backdrop"},
                         {"clip", 100.0f, 100.0f, 724.0f, 300.0f, "", ""}}},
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

// Fifteen tiles on four by four places; the four of the top row carry the picture, in warm shades, and must come
// home, the plain grey others only make room (so that every shuffle can be solved).
void WriteFifteen(const std::string& data) {
    std::vector<Content::SSprite> sprites;
    Content::SImage backdrop(256, 160);
    FillGradient(backdrop, Rgba(40, 40, 70), Rgba(16, 16, 30));
    sprites.push_back({"backdrop", {backdrop}});
    std::vector<Content::SPlaceObject> cells;
    for (int32_t i = 0; i < 15; ++i) {
        const std::string name = "tile" + std::to_string(i);
        const bool bPicture = i < 4;
        const auto shade = static_cast<uint32_t>(150 + 30 * i);
        sprites.push_back({name, {bPicture ? GridGamePicture(100, 100, Rgba(shade, 120, 255 - shade), Rgba(240, 220, 160))
                                           : GridGamePicture(100, 100, Rgba(90, 90, 96), Rgba(140, 140, 150))}});
        Content::SPlaceObject tile{name, 262.0f + 100.0f * static_cast<float>(i % 4),
                                   100.0f + 100.0f * static_cast<float>(i / 4), 100.0f, 100.0f, kFifteenSprites, name};
        if (bPicture)
            tile.ints = {{"find", 1}};
        cells.push_back(tile);
    }
    Content::WriteContentFile(data, kFifteenSprites, Content::SpriteFileBytes(sprites));
    Content::WriteContentFile(data, kFifteenPlace,
                              Content::PlaceFileBytes({GridGameBackdrop(kFifteenSprites),
                                                       {"field", {{"field", 262.0f, 100.0f, 400.0f, 400.0f, "", ""}}},
                                                       {"cells", cells}}));
}

// Five by four places: pieces (two of them parts of the picture), empty places and walls.
void WriteMaze(const std::string& data) {
    static const char kMazePlan[] = "PEEWPPWEPEEEPWEPEWEP";
    Content::SImage backdrop(256, 160);
    FillGradient(backdrop, Rgba(50, 80, 90), Rgba(20, 36, 44));
    Content::SImage frame(64, 64, Rgba(0, 0, 0, 0));
    FillRect(frame, 0, 0, 64, 4, Rgba(200, 190, 160));
    Content::WriteContentFile(
        data, kMazeSprites,
        Content::SpriteFileBytes({{"backdrop", {backdrop}},
                                  {"piece", {GridGamePicture(100, 100, Rgba(120, 110, 90), Rgba(60, 50, 40))}},
                                  {"picture", {GridGamePicture(100, 100, Rgba(200, 170, 60), Rgba(60, 50, 40))}},
                                  {"frame", {frame}}}));
    std::vector<Content::SPlaceObject> cells;
    for (int32_t i = 0; i < 20; ++i) {
        const char kind = kMazePlan[i];
        const bool bPicture = i == 0 || i == 8;
        Content::SPlaceObject cell{"cell" + std::to_string(i), 212.0f + 100.0f * static_cast<float>(i % 5),
                                   100.0f + 100.0f * static_cast<float>(i / 5), 100.0f, 100.0f,
                                   kind == 'P' ? kMazeSprites : "", kind == 'P' ? (bPicture ? "picture" : "piece") : ""};
        if (bPicture)
            cell.ints = {{"find", 1}};
        if (i == 8)
            cell.ints.emplace_back("findpos", 2);
        cells.push_back(cell);
    }
    Content::WriteContentFile(
        data, kMazePlace,
        GridGamePlace({GridGameBackdrop(kMazeSprites),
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
