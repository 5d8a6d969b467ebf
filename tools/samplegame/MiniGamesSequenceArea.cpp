// The sequence mini-games of the sample: the box shelf, the spirit board, the piano and the lamp memory, each on its
// own scene place inside the shared frame, with its own sound part (named after its class) and its settings.

#include "tools/samplegame/SampleGame.h"

#include "tools/content/ChapterContent.h"
#include "tools/content/StartupContent.h"
#include "tools/samplegame/Pictures.h"

#include <string>
#include <utility>
#include <vector>

namespace SampleGame {

namespace {

// A plain rectangle of the scene.
Content::SPlaceObject SequenceObject(const std::string& name, float x, float y, float fWidth, float fHeight) {
    return Content::SPlaceObject(name, x, y, fWidth, fHeight, "", "");
}

// The scene's own size and its clip area, the first objects of its layer "bg".
std::vector<Content::SPlaceObject> SequenceBackground() {
    return {SequenceObject("workspace", 0.0f, 0.0f, 924.0f, 600.0f),
            SequenceObject("clip", 0.0f, 0.0f, 924.0f, 600.0f)};
}

// Four boxes, the second open; the first opens the third with it, the last is random and opens one more.
std::string BookShelfPlace() {
    Content::SPlaceLayer boxes{"objects", {}};
    std::vector<std::pair<std::string, double>> subScenes;
    std::vector<Content::SSubSceneInterval> intervals;
    for (int i = 0; i < 4; ++i) {
        const std::string name = "box" + std::to_string(i + 1);
        const float x = 120.0f + 180.0f * static_cast<float>(i);
        Content::SPlaceObject box = SequenceObject(name, x, 200.0f, 140.0f, 180.0f);
        box.bools = {{"InitOpen", i == 1}};
        box.strings = {{"SubSceneName", name + "_move"}};
        if (i == 0)
            box.strings.emplace_back("ChildName1", "box3");
        if (i == 3) {
            box.bools.emplace_back("RandomChild", true);
            box.ints = {{"NumberOfRandomChilds", 1}};
        }
        boxes.objects.push_back(box);
        subScenes.emplace_back(name + "_move", 10.0);
        intervals.push_back({name + "_move", "open", 0.0, 5.0});
        intervals.push_back({name + "_move", "close", 5.0, 10.0});
    }
    subScenes.emplace_back("final_action", 10.0);
    return Content::PlaceFileBytes({{"bg", SequenceBackground()}, boxes}, subScenes, intervals);
}

// Six symbols in a row, the pointer piece and its window.
std::string SpiritBoardPlace() {
    Content::SPlaceLayer board{"bg", SequenceBackground()};
    for (int i = 0; i < 6; ++i) {
        const float x = 120.0f + 120.0f * static_cast<float>(i);
        board.objects.push_back(SequenceObject("symbol" + std::to_string(i), x, 250.0f, 60.0f, 60.0f));
        board.objects.back().bools = {{"Symbol", true}};
    }
    board.objects.push_back(SequenceObject("cursor", 0.0f, 0.0f, 80.0f, 120.0f));
    board.objects.push_back(SequenceObject("cursor_rect", 20.0f, 20.0f, 40.0f, 40.0f));
    return Content::PlaceFileBytes({board});
}

// Seven keys, the fourth shaped by its outline; each key's press lasts a fifth of a second.
std::string PianoPlace() {
    Content::SPlaceLayer keys{"bg", SequenceBackground()};
    std::vector<std::pair<std::string, double>> subScenes;
    for (int i = 0; i < 7; ++i) {
        const float x = 150.0f + 90.0f * static_cast<float>(i);
        Content::SPlaceObject key("key" + std::to_string(i + 1), x, 150.0f, 80.0f, 300.0f, "spr/minigame_piano.spr",
                                  "piano_key");
        key.bools = {{"Tap", true}};
        if (i == 3)
            key.mask = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
        keys.objects.push_back(key);
        subScenes.emplace_back(key.name, 1.0);
    }
    return Content::PlaceFileBytes({keys}, subScenes);
}

// Four cords under four lamps, with their highlights; each cord's pull lasts half a second, "boomzzz" two.
std::string MemoryPlace() {
    Content::SPlaceLayer cords{"Objects", {}};
    Content::SPlaceLayer lamps{"Lamp", {}};
    Content::SPlaceLayer lights{"Lamp_light", {}};
    Content::SPlaceLayer strokes{"stroke", {}};
    Content::SPlaceLayer greens{"stroke_green", {}};
    Content::SPlaceLayer reds{"stroke_red", {}};
    std::vector<std::pair<std::string, double>> subScenes;
    for (int n = 1; n <= 4; ++n) {
        const float x = 130.0f + 180.0f * static_cast<float>(n - 1);
        const std::string cord = "cord" + std::to_string(n);
        cords.objects.push_back(SequenceObject("pull" + std::to_string(n), x + 30.0f, 260.0f, 20.0f, 200.0f));
        lamps.objects.push_back(SequenceObject("lamp" + std::to_string(n), x, 120.0f, 80.0f, 120.0f));
        lights.objects.push_back(SequenceObject("lamp" + std::to_string(n), x, 120.0f, 80.0f, 120.0f));
        strokes.objects.push_back(SequenceObject(cord, x + 25.0f, 255.0f, 30.0f, 210.0f));
        greens.objects.push_back(SequenceObject(cord + "_stroke_green", x + 25.0f, 255.0f, 30.0f, 210.0f));
        reds.objects.push_back(SequenceObject(cord + "_stroke_red", x + 25.0f, 255.0f, 30.0f, 210.0f));
        subScenes.emplace_back(cord, 2.5);
    }
    subScenes.emplace_back("boomzzz", 10.0);
    return Content::PlaceFileBytes({{"bg", SequenceBackground()}, cords, lamps, lights, strokes, greens, reds},
                                   subScenes);
}

// Each game's own sound part: the ids its Part plays, one tone each.
const std::vector<std::pair<std::string, std::vector<std::string>>>& SequenceSounds() {
    static const std::vector<std::pair<std::string, std::vector<std::string>>> parts = {
        {"CMiniGameBookShelf",
         {"chapter5/location_in_notary_office/minigame_box_move",
          "chapter5/location_in_notary_office/minigame_box_move_final"}},
        {"CMiniGameSpiritBoard",
         {"chapter2/location_library/minigame_spiritic_board_correct",
          "chapter2/location_library/minigame_spiritic_board_incorrect"}},
        {"CMiniGamePiano",
         {"chapter2/location_quillmere_hall/minigame_piano_sound_1",
          "chapter2/location_quillmere_hall/minigame_piano_sound_2",
          "chapter2/location_quillmere_hall/minigame_piano_sound_3",
          "chapter2/location_quillmere_hall/minigame_piano_sound_4",
          "chapter2/location_quillmere_hall/minigame_piano_sound_5",
          "chapter2/location_quillmere_hall/minigame_piano_sound_6",
          "chapter2/location_quillmere_hall/minigame_piano_sound_7"}},
        {"CMiniGameMemory",
         {"chapter4/location_taverna/minigame_bottles_sound_1", "chapter4/location_taverna/minigame_bottles_sound_2",
          "chapter4/location_taverna/minigame_bottles_sound_3", "chapter4/location_taverna/minigame_bottles_sound_4",
          "chapter4/location_taverna/minigame_bottles_explode"}}};
    return parts;
}

// The file of a sound: the part's folder and the id's last name.
std::string SequenceSoundFile(const std::string& part, const std::string& id) {
    return part + "/" + id.substr(id.rfind('/') + 1) + ".wav";
}

}  // namespace

std::string SequenceMiniGameSoundParts() {
    std::string xml;
    for (const auto& [part, ids] : SequenceSounds()) {
        xml += "<part name=\"" + part + "\">\n";
        for (const std::string& id : ids)
            xml += "  <sample id=\"" + id + "\" file=\"" + SequenceSoundFile(part, id) + "\"/>\n";
        xml += "</part>\n";
    }
    return xml;
}

std::string SequenceMiniGameSettings() {
    const std::pair<const char*, const char*> settings[] = {
        {"place_chapter1_minigame_spiritboard_place_symbol_num", "4"},
        {"place_chapter1_minigame_spiritboard_place_symbol0", "3"},
        {"place_chapter1_minigame_spiritboard_place_symbol1", "0"},
        {"place_chapter1_minigame_spiritboard_place_symbol2", "5"},
        {"place_chapter1_minigame_spiritboard_place_symbol3", "1"},
        {"place_chapter1_minigame_memory_place_sequence_play_speed", "0.4"},
        {"place_chapter1_minigame_memory_place_iterations", "3"},
        {"place_chapter1_minigame_memory_place_first_items_to_find_count", "2"},
        {"place_chapter1_minigame_memory_place_sequence_type", "0"}};
    std::string xml;
    for (const auto& [name, value] : settings)
        xml += std::string("\n  ") + name + "=\"" + value + "\"";
    return xml;
}

void WritePianoGame(const std::string& data, const std::string& placeFile) {
    Content::WriteContentFile(data, placeFile, PianoPlace());
    // An ivory key in a dark frame: what the piano's keys show.
    Content::SImage key = Content::Plate(80, 300, Rgba(240, 236, 220));
    Content::WriteContentFile(data, "spr/minigame_piano.spr", Content::SpriteFileBytes({{"piano_key", {key}}}, 512));
}

void WriteSequenceMiniGames(const std::string& data) {
    Content::WriteContentFile(data, "place/chapter1/minigame_bookshelf.place", BookShelfPlace());
    Content::WriteContentFile(data, "place/chapter1/minigame_spiritboard.place", SpiritBoardPlace());
    WritePianoGame(data, "place/chapter1/minigame_piano.place");
    Content::WriteContentFile(data, "place/chapter1/minigame_memory.place", MemoryPlace());
    float fTone = 330.0f;
    for (const auto& [part, ids] : SequenceSounds())
        for (const std::string& id : ids) {
            Content::WriteContentFile(data, "ogg/" + SequenceSoundFile(part, id), Click(fTone));
            fTone *= 1.06f;
        }
}

}  // namespace SampleGame
